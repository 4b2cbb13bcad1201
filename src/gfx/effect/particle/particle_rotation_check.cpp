// The checks of the rotation modules and torque terms: words, nested records, attributes.
#include <cstdint>
#include <initializer_list>

#include "gfx/effect/particle/effect_program.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_force.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_motion.h"
#include "gfx/effect/particle/particle_rotation.h"
#include "gfx/effect/particle/particle_rotation_detail.h"
#include "gfx/effect/particle/vector_source.h"

namespace mgfx {
namespace {

using namespace particle_rotation_detail;

// Entries of one term table the check admits (tables reach tables, so this bounds the work).
constexpr std::uint32_t kRotationCheckMaxTerms = 64;

// Hands on what nested records report, except what lies inside the enclosing record (already
// reported as a whole).
class CRotationCheckSpans final : public S_BLOCK_SPANS {
public:
    // Keeps the start as an integer so that later comparisons against unrelated pointers are plain
    // arithmetic. The next receiver may be null, in which case reports are dropped.
    CRotationCheckSpans(S_BLOCK_SPANS* next, const std::uint8_t* begin, std::uint64_t bytes)
        : m_next(next), m_begin(reinterpret_cast<std::uintptr_t>(begin)), m_bytes(bytes) {}
    // A nested record embedded in the enclosing one is swallowed here, because the enclosing check
    // reports its whole size once it succeeds. A record reached through a table elsewhere in the
    // block passes through.
    void written(const std::uint8_t* begin, std::uint64_t bytes) override {
        if (m_next != nullptr && !inside(begin, bytes)) m_next->written(begin, bytes);
    }
    void readOnly(const std::uint8_t* begin, std::uint64_t bytes) override {
        if (m_next != nullptr && !inside(begin, bytes)) m_next->readOnly(begin, bytes);
    }

private:
    // The order of the tests keeps the unsigned subtractions from wrapping: each difference is
    // formed only after it is known not to be negative. With a start of 1000 and 64 bytes, a span
    // of 32 bytes at 1032 is inside (32 <= 64 - 32), while 40 bytes at 1032 is not and gets handed
    // on.
    bool inside(const std::uint8_t* begin, std::uint64_t bytes) const {
        const auto at = reinterpret_cast<std::uintptr_t>(begin);
        return at >= m_begin && at - m_begin <= m_bytes && bytes <= m_bytes - (at - m_begin);
    }
    S_BLOCK_SPANS* m_next;
    std::uintptr_t m_begin;
    std::uint64_t m_bytes;
};

// What one record's check shares with its nested records.
struct RotationCheck {
    const std::uint8_t* record;
    // The size word as accepted by rotationCheckHead, so it never exceeds the bytes available;
    // later offsets are tested against it.
    std::uint32_t size;
    std::uint32_t kind;
    std::uint32_t particleBytes;
    // Held by reference, so a RotationCheck must not outlive the bounds passed to the public check
    // that built it.
    const S_PARTICLE_MODULE_BOUNDS& bounds;
};

// The common head: alignment, depth, kind and size word. false when refused.
bool rotationCheckHead(const std::uint8_t* record, std::uint32_t available,
                       const S_PARTICLE_MODULE_BOUNDS& bounds, std::uint32_t kindCount,
                       std::uint32_t& kind, std::uint32_t& size, std::uint32_t& particleBytes) {
    if (record == nullptr || bounds.group == nullptr) return false;
    // Null and alignment are settled before anything is read, and the available bytes before the
    // size and kind words are loaded.
    if (reinterpret_cast<std::uintptr_t>(record) % 4 != 0) return false;
    // Records can nest and table entries may point backwards, so this depth limit is what ends a
    // chain that leads back to itself.
    if (bounds.depth >= kParticleModuleMaxDepth) return false;
    if (available < kParticleModuleHeadBytes) return false;
    size = rotationWord(record, 0);
    kind = rotationWord(record, 4);
    // The kind later indexes an operations table without a further test, so it must be below the
    // family's count. Bounding size by available lets the rest of the check compare against size
    // alone.
    if (kind >= kindCount || size < kParticleModuleHeadBytes || size > available) return false;
    // The cast is needed because bounds holds the group as const while particleSize is called on a
    // non-const group.
    particleBytes = const_cast<CParticleGroup*>(bounds.group)->particleSize();
    return true;
}

// Attribute k present with 'width' bytes inside the particle record.
bool rotationCheckField(const RotationCheck& c, std::uint32_t k, std::uint32_t width) {
    // A negative offset means the group lacks the attribute. The sum is made in 64 bits so it
    // cannot wrap: in a 64-byte particle, offset 48 with width 16 passes and offset 52 gives 68
    // and is refused.
    const std::int32_t offset = c.bounds.group->fieldOffset(k);
    return offset >= 0 &&
           std::uint64_t{static_cast<std::uint32_t>(offset)} + width <= c.particleBytes;
}
// Requires every listed attribute, each with the width its users load: 64 bytes for a 4x4 matrix,
// 16 for a vector, 12 for the inertia. Anything else counts as one 4-byte word, which suits the
// time. The node pointer must not be listed here, since 4 bytes may be less than a pointer;
// rotationCheckNode handles it.
bool rotationCheckFields(const RotationCheck& c, std::initializer_list<std::uint32_t> fields) {
    for (const std::uint32_t k : fields) {
        std::uint32_t width = 4;
        switch (k) {
            case ROTATION_FIELD_WORLD:
            case ROTATION_FIELD_ORIENTATION:
            case ROTATION_FIELD_INERTIA_FRAME:
            case ROTATION_FIELD_LOCAL:
            case ROTATION_FIELD_BIRTH:
                width = 64;
                break;
            case ROTATION_FIELD_VELOCITY:
            case ROTATION_FIELD_ANGULAR_VELOCITY:
            case ROTATION_FIELD_PIVOT:
                width = 16;
                break;
            case ROTATION_FIELD_INERTIA:
                width = 12;
                break;
            default:
                break;
        }
        if (!rotationCheckField(c, k, width)) return false;
    }
    return true;
}
// The node pointer may be absent; present, it lies inside the particle record.
bool rotationCheckNode(const RotationCheck& c) {
    // Absence is accepted because rotationNode yields null for it.
    return c.bounds.group->fieldOffset(ROTATION_FIELD_NODE) < 0 ||
           rotationCheckField(c, ROTATION_FIELD_NODE, sizeof(void*));
}
// The particle float at 'at': negative, or 4 bytes inside the particle record.
bool rotationCheckParticleFloat(const RotationCheck& c, std::uint32_t at) {
    // A negative offset is valid and makes rotationParticleFloat return 1. Otherwise the 4 bytes
    // must fit: in a 64-byte particle 60 is the last accepted offset. Alignment is not required,
    // as the value is read by memcpy.
    const std::int32_t s = rotationSignedWord(c.record, at);
    return s < 0 || std::uint64_t{static_cast<std::uint32_t>(s)} + 4 <= c.particleBytes;
}

using RotationNestedCheck = bool (*)(const std::uint8_t* record, std::uint32_t available,
                                     const S_PARTICLE_MODULE_BOUNDS& bounds);

// The record embedded at 'at' (inside the size word), one level down.
bool rotationCheckEmbedded(const RotationCheck& c, std::uint32_t at, RotationNestedCheck check) {
    // The size test keeps c.size - at from wrapping below zero.
    if (c.bounds.depth + 1 >= kParticleModuleMaxDepth || c.size < at) return false;
    // This filter lives on the stack and inner.spans points at it, so the nested check may use it
    // only during the call.
    CRotationCheckSpans spans(c.bounds.spans, c.record, c.size);
    S_PARTICLE_MODULE_BOUNDS inner = c.bounds;
    inner.spans = &spans;
    inner.depth = c.bounds.depth + 1;
    // The child gets only what remains of this record, so its size word cannot claim bytes beyond
    // its parent.
    return check(c.record + at, c.size - at, inner);
}

// 'count' self-relative entries from 'at' (inside the size word), each a record inside the
// block, one level down.
bool rotationCheckTable(const RotationCheck& c, std::uint32_t countAt, RotationNestedCheck check) {
    // The count word itself is in bounds because the kind's minimum size includes it: 20 bytes for
    // a count at 16, 36 for one at 32.
    const std::uint32_t count = rotationWord(c.record, countAt);
    const std::uint32_t tableAt = countAt + 4;
    // Testing count first keeps 4u * count small. With the count at 16 the entries start at 20, so
    // three entries need a size of at least 32.
    if (count > kRotationCheckMaxTerms || std::uint64_t{tableAt} + 4u * count > c.size)
        return false;
    // An empty table passes before the depth and block tests, so it is allowed at the deepest
    // level and without block bounds.
    if (count == 0) return true;
    if (c.bounds.depth + 1 >= kParticleModuleMaxDepth) return false;
    const auto blockBegin = reinterpret_cast<std::uintptr_t>(c.bounds.blockBegin);
    const auto blockEnd = reinterpret_cast<std::uintptr_t>(c.bounds.blockEnd);
    const auto recordAt = reinterpret_cast<std::uintptr_t>(c.record);
    // Establishes that this record lies wholly in the block, in an order that keeps each
    // subtraction valid. The target arithmetic below depends on it.
    if (c.bounds.blockBegin == nullptr || blockEnd < blockBegin || recordAt < blockBegin ||
        recordAt - blockBegin > blockEnd - blockBegin || c.size > blockEnd - recordAt)
        return false;
    CRotationCheckSpans spans(c.bounds.spans, c.record, c.size);
    S_PARTICLE_MODULE_BOUNDS inner = c.bounds;
    inner.spans = &spans;
    inner.depth = c.bounds.depth + 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t field = tableAt + 4 * i;
        const std::int32_t offset = rotationSignedWord(c.record, field);
        // A zero offset would make the entry point at itself.
        if (offset == 0) return false;
        // The target as an offset from the block's start.
        const std::int64_t target =
            static_cast<std::int64_t>(recordAt - blockBegin) + field + offset;
        const auto blockBytes = static_cast<std::int64_t>(blockEnd - blockBegin);
        // Offsets count from the entry, not from the record, and may be negative. For a record 256
        // bytes into the block, entry 1 of a table at 20 sits at 24, and an offset of 40 gives 256
        // + 24 + 40 = 320. The target must leave room for a record head before the block's end.
        if (target < 0 || target + static_cast<std::int64_t>(kParticleModuleHeadBytes) > blockBytes)
            return false;
        const std::int64_t available = blockBytes - target;
        // The target may extend to the block's end, not just to the end of this record. The
        // remaining length is clamped because the check takes 32 bits.
        if (!check(c.bounds.blockBegin + target,
                   available > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(available),
                   inner))
            return false;
    }
    return true;
}

// The subtraction cannot wrap, since the minimum size of each kind that calls this already covers
// the 16 bytes before the program.
bool rotationCheckProgram(const RotationCheck& c, EffectExprSection section) {
    return checkEffectProgramRecord(c.record + 16, c.size - 16, section);
}

// Bytes a kind's own words take (nested records checked on their own).
std::uint32_t rotationKindBytes(std::uint32_t kind) {
    // These minimums must cover every word rotationCheckKind reads directly, because it runs after
    // them and does not test again. Kinds 6 and 7 need 20 bytes for their selector bytes at 16 to
    // 18.
    switch (kind) {
        case 1:
        case 13:
        case 6:
        case 7:
            return 20;
        case 2:
        case 3:
        case 14:
        case 15:
            return 32 + kVectorSourceHeadBytes;
        case 4:
        case 5:
            return 16 + kEffectProgramRecordHeadBytes;
        case 0:
            return 16;
        default:  // a child at 16
            return 16 + kParticleModuleHeadBytes;
    }
}
std::uint32_t torqueKindBytes(std::uint32_t kind) {
    // The same contract as rotationKindBytes, for torqueCheckKind. The default covers kinds 3, 4,
    // 5, 6 and 11, so a new kind without a source at 32 needs its own case.
    switch (kind) {
        case 0:
        case 1:
        case 2:
            return 32;
        case 7:
            return 28;
        case 8:
            return 16 + kEffectProgramRecordHeadBytes;
        case 9:
            return 36;
        case 10:
            return 32 + kParticleModuleHeadBytes;
        default:  // a source at 32
            return 32 + kVectorSourceHeadBytes;
    }
}

// Expects the size to have passed rotationKindBytes. Attributes are tested before nested records,
// so a missing attribute refuses the record without descending.
bool rotationCheckKind(const RotationCheck& c) {
    switch (c.kind) {
        case 0:
            return true;
        case 1:
        case 13:
            return rotationCheckFields(c,
                                       {ROTATION_FIELD_ORIENTATION, ROTATION_FIELD_INERTIA_FRAME,
                                        ROTATION_FIELD_ANGULAR_VELOCITY, ROTATION_FIELD_INERTIA}) &&
                   rotationCheckTable(c, 16, checkTorqueTerm);
        case 2:
        case 14:
            // Unlike kinds 3 and 15, these carry a particle float offset at 16.
            return rotationCheckFields(c, {ROTATION_FIELD_ORIENTATION}) &&
                   rotationCheckParticleFloat(c, 16) &&
                   rotationCheckEmbedded(c, 32, checkVectorSource);
        case 3:
        case 15:
            return rotationCheckFields(c, {ROTATION_FIELD_ORIENTATION}) &&
                   rotationCheckEmbedded(c, 32, checkVectorSource);
        case 4:
            return rotationCheckFields(c, {ROTATION_FIELD_ORIENTATION}) &&
                   rotationCheckProgram(c, EffectExprSection::Vector);
        case 5:
            return rotationCheckFields(c, {ROTATION_FIELD_ORIENTATION}) &&
                   rotationCheckProgram(c, EffectExprSection::Matrix);
        case 6:
        case 7:
            // Three one-byte selectors, each limited to 0 to 2; the fourth byte of the word is not
            // examined.
            if (c.record[16] > 2 || c.record[17] > 2 || c.record[18] > 2) return false;
            return rotationCheckFields(c, {ROTATION_FIELD_ORIENTATION, ROTATION_FIELD_VELOCITY});
        default:
            break;
    }
    // The composing kinds: their attributes, then the child at 16.
    bool fields = false;
    switch (c.kind) {
        case 8:
            fields = rotationCheckFields(
                c, {ROTATION_FIELD_WORLD, ROTATION_FIELD_ORIENTATION, ROTATION_FIELD_LOCAL});
            break;
        case 9:
            fields = rotationCheckFields(c, {ROTATION_FIELD_WORLD, ROTATION_FIELD_ORIENTATION}) &&
                     rotationCheckNode(c);
            break;
        case 10:
            fields = rotationCheckFields(c, {ROTATION_FIELD_WORLD, ROTATION_FIELD_ORIENTATION,
                                             ROTATION_FIELD_LOCAL}) &&
                     rotationCheckNode(c);
            break;
        case 11:
        case 12:
            fields = rotationCheckFields(c, {ROTATION_FIELD_WORLD, ROTATION_FIELD_PIVOT});
            break;
        case 16:
            fields = rotationCheckFields(c, {ROTATION_FIELD_WORLD, ROTATION_FIELD_ORIENTATION});
            break;
        case 17:
            fields = rotationCheckFields(c, {ROTATION_FIELD_WORLD, ROTATION_FIELD_BIRTH});
            break;
        case 18:
            fields = rotationCheckFields(c, {ROTATION_FIELD_WORLD, ROTATION_FIELD_BIRTH}) &&
                     rotationCheckNode(c);
            break;
        // A kind added to the table count but not given a case here is refused.
        default:
            return false;
    }
    // The child may itself be a composing kind, so these can be stacked up to the depth limit. Its
    // own attributes are checked by its own call.
    return fields && rotationCheckEmbedded(c, 16, checkParticleRotation);
}

bool torqueCheckKind(const RotationCheck& c) {
    switch (c.kind) {
        case 0:
            return true;
        case 1:
            return rotationCheckFields(c, {ROTATION_FIELD_ORIENTATION});
        case 2:
            return rotationCheckFields(c, {ROTATION_FIELD_ORIENTATION, ROTATION_FIELD_INERTIA_FRAME,
                                           ROTATION_FIELD_ANGULAR_VELOCITY});
        case 3:
        case 5:
            return rotationCheckEmbedded(c, 32, checkVectorSource);
        case 4:
            return rotationCheckFields(c, {ROTATION_FIELD_ORIENTATION, ROTATION_FIELD_INERTIA_FRAME,
                                           ROTATION_FIELD_ANGULAR_VELOCITY}) &&
                   rotationCheckEmbedded(c, 32, checkVectorSource);
        case 6:
        case 11:
            return rotationCheckFields(c, {ROTATION_FIELD_ORIENTATION}) &&
                   rotationCheckEmbedded(c, 32, checkVectorSource);
        case 7:
            // The word at 16 is an octave count, capped by the limit shared with the particle
            // forces.
            return rotationWord(c.record, 16) <= kParticleForceMaxOctaves &&
                   rotationCheckFields(c, {ROTATION_FIELD_TIME});
        case 8:
            return rotationCheckProgram(c, EffectExprSection::Vector);
        case 9:
            // The table's entries are acceleration terms, not torque terms, so their records
            // follow that family's check.
            return rotationCheckFields(c, {ROTATION_FIELD_ORIENTATION}) &&
                   rotationCheckTable(c, 32, checkAccelerationTerm);
        case 10:
            // Wraps another torque term, which makes this check recursive through
            // rotationCheckEmbedded.
            return rotationCheckParticleFloat(c, 16) &&
                   rotationCheckEmbedded(c, 32, checkTorqueTerm);
        default:
            return false;
    }
}

}  // namespace

bool checkParticleRotation(const std::uint8_t* record, std::uint32_t available,
                           const S_PARTICLE_MODULE_BOUNDS& bounds) {
    std::uint32_t kind = 0, size = 0, particleBytes = 0;
    // The head must succeed first: only then are kind and size filled in for the minimum size
    // test.
    if (!rotationCheckHead(record, available, bounds, kParticleRotationKindCount, kind, size,
                           particleBytes) ||
        size < rotationKindBytes(kind))
        return false;
    if (!rotationCheckKind(RotationCheck{record, size, kind, particleBytes, bounds})) return false;
    // The whole record is reported as written because begin stores the bound row inside it. This
    // comes last, after nested records have reported, so a false result can follow reports already
    // made and those spans are then incomplete.
    if (bounds.spans != nullptr) bounds.spans->written(record, size);
    return true;
}

bool checkTorqueTerm(const std::uint8_t* record, std::uint32_t available,
                     const S_PARTICLE_MODULE_BOUNDS& bounds) {
    std::uint32_t kind = 0, size = 0, particleBytes = 0;
    // Same sequence as checkParticleRotation, with the torque family's own kind count and minimum
    // sizes; a kind number valid in one family may be out of range in the other, as 12 is here.
    if (!rotationCheckHead(record, available, bounds, kTorqueTermKindCount, kind, size,
                           particleBytes) ||
        size < torqueKindBytes(kind))
        return false;
    if (!torqueCheckKind(RotationCheck{record, size, kind, particleBytes, bounds})) return false;
    if (bounds.spans != nullptr) bounds.spans->written(record, size);
    return true;
}

}  // namespace mgfx
