// The checks of motion records and acceleration terms: layout, nesting, references and the
// particle attributes each kind uses.
#include <cstdint>
#include <cstring>

#include "gfx/effect/particle/effect_program.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_force.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_motion.h"
#include "gfx/effect/particle/particle_rotation.h"
#include "gfx/effect/particle/vector_source.h"

namespace mgfx {
namespace {

// An attribute a kind uses and the bytes it spans in the particle record.
struct MotionCheckAttribute {
    // Looked up through the group's field table; a negative offset there counts as absent.
    std::uint32_t id;
    std::uint32_t bytes;
};
// The spans follow the value held: 4 bytes for a float, 16 for a vector, 64 for a 4x4 matrix. A
// wrong span here would let a field that overruns the particle record pass.
constexpr MotionCheckAttribute kMotionCheckAge{3, 4};
constexpr MotionCheckAttribute kMotionCheckWorld{6, 16};
constexpr MotionCheckAttribute kMotionCheckOrientation{7, 64};
constexpr MotionCheckAttribute kMotionCheckInverse{8, 64};
constexpr MotionCheckAttribute kMotionCheckLocal{9, 16};
constexpr MotionCheckAttribute kMotionCheckVelocity{10, 16};
constexpr MotionCheckAttribute kMotionCheckPlacement{12, 64};
constexpr MotionCheckAttribute kMotionCheckMass{28, 4};
constexpr MotionCheckAttribute kMotionCheckDrag{29, 4};
constexpr MotionCheckAttribute kMotionCheckStrength{30, 4};

// Copies the word out, so the read needs neither alignment nor a typed object there. The caller
// must already know that four bytes are readable.
std::uint32_t motionCheckWord(const std::uint8_t* at) {
    std::uint32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// True when the field exists and ends inside the particle record. The sum is made in 64 bits, so a
// huge offset cannot wrap to a small one. With a 96-byte particle, a matrix at offset 32 just fits
// (32 + 64 = 96), and one at 36 is refused.
bool motionCheckHas(const S_PARTICLE_MODULE_BOUNDS& bounds, const MotionCheckAttribute& a) {
    const std::int32_t at = bounds.group->fieldOffset(a.id);
    const std::uint32_t size = const_cast<CParticleGroup*>(bounds.group)->particleSize();
    return at >= 0 && std::uint64_t{static_cast<std::uint32_t>(at)} + a.bytes <= size;
}
template <std::size_t N>
bool motionCheckHasAll(const S_PARTICLE_MODULE_BOUNDS& bounds,
                       const MotionCheckAttribute (&attributes)[N]) {
    for (const MotionCheckAttribute& a : attributes)
        if (!motionCheckHas(bounds, a)) return false;
    return true;
}

// Bytes from 'at' to the block's end, or -1 when 'at' lies outside the block.
std::int64_t motionCheckRoom(const S_PARTICLE_MODULE_BOUNDS& bounds, const std::uint8_t* at) {
    // Compared as integers, because ordering pointers that may not belong to one array has no
    // guaranteed result. A position exactly at the end is still inside, with a room of 0.
    const auto begin = reinterpret_cast<std::uintptr_t>(bounds.blockBegin);
    const auto end = reinterpret_cast<std::uintptr_t>(bounds.blockEnd);
    const auto p = reinterpret_cast<std::uintptr_t>(at);
    if (p < begin || p > end) return -1;
    return static_cast<std::int64_t>(end - p);
}
// Saturates instead of truncating, so a room above 4 GiB becomes the largest 32-bit limit and not
// a small remainder.
std::uint32_t motionCheckClamp(std::uint64_t bytes) {
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bytes);
}

// The record's head: inside the block, aligned, a known kind, a size word covering 'least' and
// within 'available', and a level left for it. Answers the size word, 0 when refused.
std::uint32_t motionCheckHead(const std::uint8_t* record, std::uint32_t available,
                              const S_PARTICLE_MODULE_BOUNDS& bounds, std::uint32_t kindCount,
                              std::uint32_t (*least)(std::uint32_t kind)) {
    // The depth counts the levels above this record, so 7 is the last one accepted. The group is
    // tested here for the whole record; the attribute checks that follow use it without asking
    // again.
    if (record == nullptr || bounds.group == nullptr || bounds.blockBegin == nullptr ||
        bounds.blockEnd < bounds.blockBegin || bounds.depth >= kParticleModuleMaxDepth)
        return 0;
    const std::int64_t room = motionCheckRoom(bounds, record);
    if (room < 0 || reinterpret_cast<std::uintptr_t>(record) % 4 != 0) return 0;
    // The smaller limit wins: what the parent leaves or what the block still holds. The cast loses
    // nothing, as the room is below a 32-bit value at this point.
    if (static_cast<std::uint64_t>(room) < available) available = static_cast<std::uint32_t>(room);
    // Must come before the two reads below, which need the head to lie inside the limit.
    if (available < kParticleModuleHeadBytes) return 0;
    const std::uint32_t size = motionCheckWord(record);
    const std::uint32_t kind = motionCheckWord(record + 4);
    // The order matters: 'least' is asked only about kinds in the table. An accepted size is at
    // least 16, so 0 is free to mean refusal. A motion of kind 5 with a size word of 24 fails
    // here, since it needs 32.
    if (kind >= kindCount || size < least(kind) || size > available) return 0;
    return size;
}

// The bounds of a record nested one level below, or false when no level is left.
bool motionCheckChild(const S_PARTICLE_MODULE_BOUNDS& bounds, S_PARTICLE_MODULE_BOUNDS* child) {
    // Refuses before the nested record is looked at: at depth 7 the child would be at 8, one past
    // the last level. The copy keeps the block, the group and the spans, so nested records report
    // to the same receiver.
    if (bounds.depth + 1 >= kParticleModuleMaxDepth) return false;
    *child = bounds;
    child->depth = bounds.depth + 1;
    return true;
}

void motionCheckWritten(const S_PARTICLE_MODULE_BOUNDS& bounds, const std::uint8_t* record) {
    // The runtime writes the row pointer of the head only; what follows is read.
    if (bounds.spans != nullptr) bounds.spans->written(record, kParticleModuleHeadBytes);
}
void motionCheckRead(const S_PARTICLE_MODULE_BOUNDS& bounds, const std::uint8_t* at,
                     std::uint64_t bytes) {
    // Empty ranges are not reported.
    if (bounds.spans != nullptr && bytes != 0) bounds.spans->readOnly(at, bytes);
}

// A program record at 'at' inside a record of 'size' bytes.
bool motionCheckProgram(const std::uint8_t* record, std::uint32_t size, std::uint32_t at,
                        const S_PARTICLE_MODULE_BOUNDS& bounds) {
    // 'size - at' cannot wrap, because the least sizes of the program kinds reach past 'at'. The
    // program's first word is taken as the length to report only after its record was accepted.
    if (!checkEffectProgramRecord(record + at, size - at, EffectExprSection::Vector)) return false;
    motionCheckRead(bounds, record + at, motionCheckWord(record + at));
    return true;
}

bool motionCheckSource(const std::uint8_t* record, std::uint32_t size, std::uint32_t at,
                       const S_PARTICLE_MODULE_BOUNDS& bounds) {
    S_PARTICLE_MODULE_BOUNDS child;
    // The child bounds are filled by the left side before the right side uses them. Passing 'size
    // - at' keeps the source within its parent even when the block goes on behind it.
    return motionCheckChild(bounds, &child) && checkVectorSource(record + at, size - at, child);
}

// The self-relative reference at 'field': non-zero and inside the block; null otherwise.
const std::uint8_t* motionCheckReference(const std::uint8_t* field,
                                         const S_PARTICLE_MODULE_BOUNDS& bounds,
                                         std::uint32_t* room) {
    std::int32_t offset;
    std::memcpy(&offset, field, sizeof offset);
    // Zero would make the field refer to itself, so it stands for no reference and is refused by
    // the callers.
    if (offset == 0) return nullptr;
    const std::int64_t from = motionCheckRoom(bounds, field);
    // Bytes from the target to the block's end, in 64 bits so that no 32-bit offset overflows. In
    // a 300-byte block with the field 100 bytes before the end, +40 leaves 60, +120 gives -20 and
    // -250 gives 350; the last two lie outside.
    const std::int64_t toEnd = from - offset;
    if (from < 0 || toEnd < 0 || toEnd > bounds.blockEnd - bounds.blockBegin) return nullptr;
    *room = motionCheckClamp(static_cast<std::uint64_t>(toEnd));
    // Formed only once the target is known to be in the block. A target at the very end passes
    // with a room of 0 and is then refused by the head check, which wants 16 bytes.
    return field + offset;
}

// The smallest size word that covers the words the checks read at fixed places, and so the
// guarantee behind their reads and subtractions. Raise a kind's value together with any word added
// to it.
std::uint32_t motionCheckLeast(std::uint32_t kind) {
    switch (kind) {
        case 0:
            // The head and the term count; the table behind it is measured by motionCheckTerms.
            return 20;
        case 2:
        case 4:
            return kParticleModuleHeadBytes + kEffectProgramRecordHeadBytes + 4;
        case 3:
            return kParticleModuleHeadBytes;
        case 9:
            // The rotation link is at 16, while the inner motion starts at 32 and needs a head of
            // its own.
            return 32 + kParticleModuleHeadBytes;
        default:  // an embedded source or inner motion at 16
            return 2 * kParticleModuleHeadBytes;
    }
}

// The same guarantee for terms. Kinds 9 and 14 have three words at 16 (16 + 12 = 28), kind 12 has
// one, and kinds 13 and 16 keep their source at 32, behind their own words.
std::uint32_t termCheckLeast(std::uint32_t kind) {
    switch (kind) {
        case 2:
        case 10:
            return kParticleModuleHeadBytes;
        case 9:
        case 14:
            return 28;
        case 12:
            return 20;
        case 13:
        case 16:
            return 32 + kVectorSourceHeadBytes;
        case 15:
            return kParticleModuleHeadBytes + kEffectProgramRecordHeadBytes + 4;
        default:  // a vector or an embedded source at 16
            return 32;
    }
}

bool motionCheckTerms(const std::uint8_t* record, std::uint32_t size,
                      const S_PARTICLE_MODULE_BOUNDS& bounds) {
    // Widened before the multiplication: a count of 0x40000000 times 4 would be 0 in 32 bits and
    // pass the size test below.
    const std::uint64_t count = motionCheckWord(record + 16);
    if (20 + 4 * count > size) return false;
    S_PARTICLE_MODULE_BOUNDS child;
    // A level is needed only if there are terms, so physics with an empty table is accepted even
    // at the last level.
    if (count != 0 && !motionCheckChild(bounds, &child)) return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint32_t room = 0;
        // Each entry is relative to its own word, and its term may lie anywhere in the block. That
        // is why the limit is the room to the block's end and not the size of this record.
        const std::uint8_t* term = motionCheckReference(record + 20 + 4 * i, bounds, &room);
        if (term == nullptr || !checkAccelerationTerm(term, room, child)) return false;
    }
    // The count and the entries as one range: 4 + 4 x 2 = 12 bytes for two terms.
    motionCheckRead(bounds, record + 16, 4 + 4 * count);
    return true;
}

bool motionCheckInner(const std::uint8_t* record, std::uint32_t size, std::uint32_t at,
                      const S_PARTICLE_MODULE_BOUNDS& bounds) {
    S_PARTICLE_MODULE_BOUNDS child;
    // The inner motion is embedded, so it may use only what its parent has left after 'at'. This
    // call and checkParticleMotion recurse into each other; the child's depth ends the recursion.
    return motionCheckChild(bounds, &child) && checkParticleMotion(record + at, size - at, child);
}

// Unlike an inner motion, the rotation is reached by a link and may lie outside this record. Only
// the link's four bytes are reported here.
bool motionCheckRotation(const std::uint8_t* record, const S_PARTICLE_MODULE_BOUNDS& bounds) {
    S_PARTICLE_MODULE_BOUNDS child;
    std::uint32_t room = 0;
    const std::uint8_t* rotation = motionCheckReference(record + 16, bounds, &room);
    if (rotation == nullptr || !motionCheckChild(bounds, &child) ||
        !checkParticleRotation(rotation, room, child))
        return false;
    motionCheckRead(bounds, record + 16, 4);
    return true;
}

}  // namespace

bool checkParticleMotion(const std::uint8_t* record, std::uint32_t available,
                         const S_PARTICLE_MODULE_BOUNDS& bounds) {
    const std::uint32_t size =
        motionCheckHead(record, available, bounds, kParticleMotionKindCount, motionCheckLeast);
    if (size == 0) return false;
    bool ok = false;
    switch (motionCheckWord(record + 4)) {
        case 0:
            // Attributes are tested first, so a group lacking one is refused before its terms are
            // walked.
            ok = motionCheckHasAll(bounds,
                                   {kMotionCheckLocal, kMotionCheckVelocity, kMotionCheckMass}) &&
                 motionCheckTerms(record, size, bounds);
            break;
        case 1:
            ok = motionCheckHas(bounds, kMotionCheckLocal) &&
                 motionCheckSource(record, size, 16, bounds);
            break;
        case 2:
        case 4:
            ok = motionCheckHas(bounds, kMotionCheckLocal) &&
                 motionCheckProgram(record, size, 16, bounds);
            break;
        case 3:
            // Nothing beyond the head is used, so neither attributes nor further words are asked
            // for.
            ok = true;
            break;
        case 5:
        case 7:
            // The emitter node attribute is not demanded, because a particle without one is placed
            // by the identity. Kind 6 below differs in needing no placement matrix.
            ok = motionCheckHasAll(bounds,
                                   {kMotionCheckWorld, kMotionCheckLocal, kMotionCheckPlacement}) &&
                 motionCheckInner(record, size, 16, bounds);
            break;
        case 6:
            ok = motionCheckHasAll(bounds, {kMotionCheckWorld, kMotionCheckLocal}) &&
                 motionCheckInner(record, size, 16, bounds);
            break;
        case 8:
            ok = motionCheckHasAll(bounds, {kMotionCheckLocal, kMotionCheckVelocity}) &&
                 motionCheckInner(record, size, 16, bounds);
            break;
        case 9:
            // The rotation and the inner motion are siblings: both sit one level below this
            // record, and their depths do not add up.
            ok = motionCheckRotation(record, bounds) && motionCheckInner(record, size, 32, bounds);
            break;
        case 10:
            ok = motionCheckHasAll(bounds, {kMotionCheckOrientation, kMotionCheckInverse}) &&
                 motionCheckInner(record, size, 16, bounds);
            break;
        default:
            // Out-of-table kinds were refused with the head. A kind added to the count but not to
            // this switch ends here and stays refused.
            break;
    }
    // Reported last, so nested records come before the one that holds them. A refusal may follow
    // reports already made for nested records; what the spans received counts only when the
    // outermost check answers true.
    if (ok) motionCheckWritten(bounds, record);
    return ok;
}

bool checkAccelerationTerm(const std::uint8_t* record, std::uint32_t available,
                           const S_PARTICLE_MODULE_BOUNDS& bounds) {
    const std::uint32_t size =
        motionCheckHead(record, available, bounds, kAccelerationTermKindCount, termCheckLeast);
    if (size == 0) return false;
    bool ok = false;
    switch (motionCheckWord(record + 4)) {
        case 0:
            ok = motionCheckHas(bounds, kMotionCheckMass);
            // Within the record in any case, since the least size of this kind is 32.
            motionCheckRead(bounds, record + 16, 16);
            break;
        case 1:
            ok = true;
            motionCheckRead(bounds, record + 16, 16);
            break;
        case 2:
            // Both values come from the particle; the record has no words of its own to report.
            ok = motionCheckHasAll(bounds, {kMotionCheckVelocity, kMotionCheckDrag});
            break;
        case 3:
            ok = motionCheckHasAll(bounds, {kMotionCheckVelocity, kMotionCheckDrag}) &&
                 motionCheckSource(record, size, 16, bounds);
            break;
        case 4:
            ok = motionCheckHas(bounds, kMotionCheckMass) &&
                 motionCheckSource(record, size, 16, bounds);
            break;
        case 5:
            ok = motionCheckHas(bounds, kMotionCheckStrength) &&
                 motionCheckSource(record, size, 16, bounds);
            break;
        case 6:
            ok = motionCheckHasAll(bounds, {kMotionCheckVelocity, kMotionCheckStrength}) &&
                 motionCheckSource(record, size, 16, bounds);
            break;
        case 7:
            ok = motionCheckHasAll(
                     bounds, {kMotionCheckVelocity, kMotionCheckMass, kMotionCheckStrength}) &&
                 motionCheckSource(record, size, 16, bounds);
            break;
        case 8:
            ok = motionCheckSource(record, size, 16, bounds);
            break;
        case 9:
            // Octaves past the forces' limit add nothing a float holds and only cost time.
            ok = motionCheckHas(bounds, kMotionCheckAge) &&
                 motionCheckWord(record + 16) <= kParticleForceMaxOctaves;
            motionCheckRead(bounds, record + 16, 12);
            break;
        case 10:
            ok = motionCheckHasAll(bounds,
                                   {kMotionCheckVelocity, kMotionCheckMass, kMotionCheckDrag});
            break;
        case 11:
            ok = motionCheckHasAll(bounds,
                                   {kMotionCheckVelocity, kMotionCheckMass, kMotionCheckDrag}) &&
                 motionCheckSource(record, size, 16, bounds);
            break;
        case 12:
            ok = motionCheckHasAll(bounds,
                                   {kMotionCheckVelocity, kMotionCheckMass, kMotionCheckDrag});
            motionCheckRead(bounds, record + 16, 4);
            break;
        case 13:
            ok = motionCheckHasAll(bounds,
                                   {kMotionCheckVelocity, kMotionCheckMass, kMotionCheckDrag}) &&
                 motionCheckSource(record, size, 32, bounds);
            motionCheckRead(bounds, record + 16, 4);
            break;
        case 14:
            // Needs the orientation and its inverse as separate attributes; having one does not
            // stand in for the other.
            ok = motionCheckHasAll(
                bounds, {kMotionCheckOrientation, kMotionCheckInverse, kMotionCheckVelocity,
                         kMotionCheckMass, kMotionCheckDrag});
            motionCheckRead(bounds, record + 16, 12);
            break;
        case 15:
            ok = motionCheckProgram(record, size, 16, bounds);
            break;
        case 16:
            ok = motionCheckHasAll(
                     bounds, {kMotionCheckOrientation, kMotionCheckInverse, kMotionCheckVelocity,
                              kMotionCheckMass, kMotionCheckDrag}) &&
                 motionCheckSource(record, size, 32, bounds);
            motionCheckRead(bounds, record + 16, 12);
            break;
        default:
            break;
    }
    // As with motions, the head is reported only for an accepted term, while the ranges read above
    // may already have been reported for a refused one.
    if (ok) motionCheckWritten(bounds, record);
    return ok;
}

}  // namespace mgfx
