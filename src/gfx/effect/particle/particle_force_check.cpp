// Particle forces: the record sizes, the operators' writable words and the check of a root and
// the tree it reaches.
#include <cstddef>
#include <cstring>

#include "gfx/effect/particle/effect_record.h"
#include "gfx/effect/particle/effect_transform.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_force.h"
#include "gfx/effect/particle/particle_operator.h"
#include "gfx/effect/particle/scalar_field.h"

namespace mgfx {
namespace {

// Decides whether a root force and the tree below it can be used in place, before anything is run
// on them. checkParticleForce admits only a group as root, then forceCheckRecord descends depth
// first, settling a record's size before it reads the words that size covers. A ForceCheckWalk
// passed by reference carries the block's range, the record count and the path from the root.
// forceRecordWritable goes to the operator check as the callback that limits what operators may
// write. Spans are told during the walk, so a tree refused late has already had some told.
constexpr std::uint32_t kForceCheckOctaves = 104;
constexpr std::uint32_t kForceCheckSource1 = offsetof(S_EFFECT_TRANSFORM, source1Bytes);
constexpr std::uint32_t kForceCheckSourceBytes = 16;

// By base kind (0..9): the record's bytes.
constexpr std::uint32_t kForceCheckSizes[10] = {48, 64, 80, 112, 112, 144, 112, 120, 120, 128};

// By base kind: the current float values an operator may write, as [begin, end) pairs.
struct ForceCheckSpan {
    // Half open; a row's unused pairs are zero-filled, so begin equals end and the lookup skips
    // them.
    std::uint32_t begin;
    std::uint32_t end;
};
// The gaps keep operators off the other words: for a point, 48..64 and 72..80 stay closed, and for
// noise the word at 44.
constexpr ForceCheckSpan kForceCheckValues[10][3] = {
    {},                               // group: nothing past the age
    {{32, 48}},                       // constant v
    {{32, 48}, {64, 72}},             // point c; r, k
    {{32, 64}, {96, 104}},            // dipole c, m; r, k
    {{32, 64}, {96, 104}},            // line c, a; q, k
    {{32, 80}, {128, 136}},           // line dipole c, a, m; q, k
    {{32, 64}, {96, 104}},            // vortex
    {{32, 44}, {48, 64}, {96, 104}},  // noise scales, offsets; A, st
    {{32, 44}, {48, 64}, {96, 104}},  // noise 4D
    {{32, 64}, {96, 112}},            // swirl c, a; q, ks, kr, ka
};

bool forceCheckIsGroup(std::uint32_t kind) { return kind == 0 || kind == 10; }
// The remainder covers the weighted twins too: 7, 8, 17 and 18.
bool forceCheckIsNoise(std::uint32_t kind) { return kind % 10 == 7 || kind % 10 == 8; }

struct ForceCheckWalk {
    const std::uint8_t* begin;
    const std::uint8_t* end;
    S_BLOCK_SPANS* spans;
    // Counts visits, not distinct records, so a child shared by two entries counts twice.
    std::uint32_t records = 0;
    // The records on the path from the root, for the cycle test.
    const std::uint8_t* path[kParticleForceMaxDepth] = {};
};

void forceCheckWritten(ForceCheckWalk& walk, const std::uint8_t* at, std::uint64_t bytes) {
    if (walk.spans != nullptr) walk.spans->written(at, bytes);
}

// The target of the self-relative field, or null when it is 0 or leaves the block.
const std::uint8_t* forceCheckTarget(const ForceCheckWalk& walk, const std::uint8_t* field) {
    const auto offset = static_cast<std::int32_t>(recordWord(field, 0));
    if (offset == 0) return nullptr;
    // Added in 64 bits, so a large offset cannot wrap back into the block. A field at 48 holding
    // -48 gives 0, the block's first byte.
    const std::int64_t at = (field - walk.begin) + std::int64_t{offset};
    if (at < 0 || at >= walk.end - walk.begin) return nullptr;
    return walk.begin + at;
}

// Every record of an accepted field tree, told as written (binding and updates write them).
void forceCheckFieldSpans(ForceCheckWalk& walk, const S_EFFECT_FIELD* root) {
    if (walk.spans == nullptr) return;
    struct Entry {
        const S_EFFECT_FIELD* field;
        std::uint32_t depth;
    };
    Entry stack[kEffectFieldMaxRecords];
    std::uint32_t top = 0;
    std::uint32_t reached = 0;
    stack[top++] = {root, 1};
    // Both bounds are needed: 'top' keeps the pushes inside the array, 'reached' ends the loop
    // when shared children would make it visit records again and again.
    while (top > 0 && reached < kEffectFieldMaxRecords) {
        const Entry e = stack[--top];
        ++reached;
        walk.spans->written(reinterpret_cast<const std::uint8_t*>(e.field), e.field->size);
        if (e.depth >= kEffectFieldMaxDepth) continue;
        for (std::uint32_t i = 0; i < e.field->childCount() && top < kEffectFieldMaxRecords; ++i)
            stack[top++] = {e.field->child(i), e.depth + 1};
    }
}

// The parent is the source of this record's operators; depth is 1 for the root.
bool forceCheckRecord(ForceCheckWalk& walk, const std::uint8_t* record, const std::uint8_t* parent,
                      std::uint32_t depth) {
    if (record == nullptr || record < walk.begin || record >= walk.end) return false;
    // Eight bytes cover the size and kind words, which are read before the size is known to be
    // good.
    if ((record - walk.begin) % 4 != 0 || walk.end - record < 8) return false;
    // The depth test has to come before the path is written, since depth - 1 indexes an array of
    // kParticleForceMaxDepth entries.
    if (depth > kParticleForceMaxDepth || ++walk.records > kParticleForceMaxRecords) return false;
    // Only ancestors are compared: meeting one again is a cycle, while siblings may share a child.
    for (std::uint32_t i = 0; i + 1 < depth; ++i)
        if (walk.path[i] == record) return false;
    walk.path[depth - 1] = record;

    const std::uint32_t kind = recordWord(record, S_PARTICLE_FORCE::KIND);
    const std::uint32_t least = particleForceSize(kind);
    if (least == 0) return false;
    const std::uint64_t available = static_cast<std::uint64_t>(walk.end - record);
    const std::uint32_t bytes = recordWord(record, S_PARTICLE_FORCE::SIZE);
    if (bytes < least || bytes > available) return false;
    const bool group = forceCheckIsGroup(kind);
    // Readable only now: a group's least size, 48, covers the count at 44.
    const std::uint64_t children = group ? recordWord(record, S_PARTICLE_FORCE::CHILD_COUNT) : 0;
    // In 64 bits: a count of 0x40000000 would give 4 * count = 0 in 32 bits and pass the size
    // test.
    const std::uint64_t used = least + 4 * children;
    if (bytes < used) return false;

    const std::uint32_t operators = recordWord(record, S_PARTICLE_FORCE::OPERATOR_COUNT);
    if (operators != 0) {
        const std::uint8_t* table =
            forceCheckTarget(walk, record + S_PARTICLE_FORCE::OPERATOR_TABLE);
        if (table == nullptr ||
            static_cast<std::uint64_t>(walk.end - table) < 4 * std::uint64_t{operators})
            return false;
        S_OPERATOR_BOUNDS bounds;
        bounds.blockBegin = walk.begin;
        bounds.blockEnd = walk.end;
        bounds.destinationBytes = bytes;
        // The parent's size word was already checked, by its own visit or, for a root, just above.
        bounds.sourceBytes = recordWord(parent, S_PARTICLE_FORCE::SIZE);
        bounds.destination = record;
        bounds.group = false;
        bounds.writable = forceRecordWritable;
        bounds.writableContext = record;
        bounds.spans = walk.spans;
        if (!checkOperatorTable(table, operators, bounds)) return false;
    }

    // Tested for unweighted kinds too, so a stray link in a kind 2 record is refused.
    if (recordWord(record, S_PARTICLE_FORCE::WEIGHT_FIELD) != 0) {
        const std::uint8_t* field = forceCheckTarget(walk, record + S_PARTICLE_FORCE::WEIGHT_FIELD);
        if (field == nullptr) return false;
        S_EFFECT_FIELD_BOUNDS bounds;
        bounds.blockBegin = walk.begin;
        bounds.blockEnd = walk.end;
        bounds.ownerBytes = bytes;
        if (!checkEffectField(field, static_cast<std::uint32_t>(walk.end - field), bounds))
            return false;
        // Only after acceptance, because the span walk follows child links without testing them.
        forceCheckFieldSpans(walk, reinterpret_cast<const S_EFFECT_FIELD*>(field));
    }

    if (forceCheckIsNoise(kind) &&
        recordWord(record, kForceCheckOctaves) > kParticleForceMaxOctaves)
        return false;

    // The head, the values and (groups) the child entries.
    forceCheckWritten(walk, record, used);
    if (!group) return true;

    if (recordWord(record, S_PARTICLE_FORCE::TRANSFORM) != 0) {
        const std::uint8_t* t = forceCheckTarget(walk, record + S_PARTICLE_FORCE::TRANSFORM);
        if (t == nullptr || (t - walk.begin) % 4 != 0 || walk.end - t < kEffectTransformBytes)
            return false;
        static const std::uint8_t kZero[kForceCheckSourceBytes] = {};
        // The source words must be zero in the data; the runtime fills them in later.
        if (std::memcmp(t + kForceCheckSource1, kZero, sizeof kZero) != 0) return false;
        forceCheckWritten(walk, t, kEffectTransformBytes);
    }
    // The attachment is the block itself, whose effect pointer only the runtime writes.
    const std::uint8_t* attachmentField = record + S_PARTICLE_FORCE::ATTACHMENT;
    const auto attachment = static_cast<std::int32_t>(recordWord(attachmentField, 0));
    // The offset counts from the field itself: with a record at 256 the field is at 292, and only
    // -292 or 0 passes.
    if (attachment != 0 && (attachmentField - walk.begin) + std::int64_t{attachment} != 0)
        return false;

    for (std::uint64_t i = 0; i < children; ++i) {
        const std::uint8_t* child =
            forceCheckTarget(walk, record + S_PARTICLE_FORCE::CHILDREN + 4 * i);
        // A zero or outside entry arrives as null and is refused, so every counted entry must lead
        // to a record.
        if (!forceCheckRecord(walk, child, record, depth + 1)) return false;
    }
    return true;
}

}  // namespace

std::uint32_t particleForceSize(std::uint32_t kind) {
    return kind < kParticleForceKindCount ? kForceCheckSizes[kind % 10] : 0;
}

bool forceRecordWritable(const void* force, std::uint32_t offset, std::uint32_t width) {
    if (force == nullptr) return false;
    const std::uint32_t kind =
        recordWord(static_cast<const std::uint8_t*>(force), S_PARTICLE_FORCE::KIND);
    if (kind >= kParticleForceKindCount) return false;
    const std::uint64_t begin = offset;
    // Summed in 64 bits, so an offset near the top of the range cannot wrap to a small end.
    const std::uint64_t end = begin + width;
    if (begin >= S_PARTICLE_FORCE::AGE && end <= S_PARTICLE_FORCE::AGE + 4) return true;
    // The whole write must fit one span: for kind 7, eight bytes at 40 would run over the word at
    // 44 and are refused.
    for (const ForceCheckSpan& s : kForceCheckValues[kind % 10])
        if (s.end > s.begin && begin >= s.begin && end <= s.end) return true;
    return false;
}

bool checkParticleForce(const std::uint8_t* record, const std::uint8_t* blockBegin,
                        const std::uint8_t* blockEnd, S_BLOCK_SPANS* spans) {
    // Makes the kind word readable for the root test that follows; the walk repeats the range
    // tests for each record.
    if (record == nullptr || blockBegin == nullptr || blockEnd <= blockBegin ||
        record < blockBegin || record >= blockEnd || blockEnd - record < 8)
        return false;
    if (!forceCheckIsGroup(recordWord(record, S_PARTICLE_FORCE::KIND))) return false;
    ForceCheckWalk walk{blockBegin, blockEnd, spans};
    // The root is passed as its own parent, so its operators are checked as reading the root
    // itself.
    return forceCheckRecord(walk, record, record, 1);
}

}  // namespace mgfx
