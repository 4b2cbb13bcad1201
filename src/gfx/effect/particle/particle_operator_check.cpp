// Particle attribute operators: the record check and the writable spans of their destinations.
#include <cstdint>
#include <cstring>

#include "gfx/effect/particle/effect_program.h"
#include "gfx/effect/particle/effect_record.h"
#include "gfx/effect/particle/emission_shape.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_operator.h"
#include "gfx/effect/particle/particle_operator_detail.h"
#include "gfx/effect/particle/particle_pool.h"
#include "gfx/effect/particle/value_curve.h"

namespace mgfx {
namespace {

// The smallest record of a family: the head and the words its kinds read before their
// embedded parts.
constexpr std::uint32_t kOperatorCheckCurveAt = 32;
constexpr std::uint32_t kOperatorCheckKeysAt = 32;
constexpr std::uint32_t kOperatorCheckProgramAt = 16;
// A nested operator starts right after its parent's head, so its own out word lies at parent byte
// 24.
constexpr std::uint32_t kOperatorCheckNestedAt = 16;
// The head and one more word, at bytes 16 to 19.
constexpr std::uint32_t kOperatorCheckOwnerBytes = 20;
// An emitter's rate, parameters, elapsed time and carry lie in [8, 120).
constexpr std::uint32_t kOperatorCheckEmitterWritableBegin = 8;
// Exclusive: a 4-byte write at 116 is the last that fits.
constexpr std::uint32_t kOperatorCheckEmitterWritableEnd = 120;

// Kinds of one family share a record layout, so one branch of operatorCheckRecord handles their
// size and offset tests.
enum class OperatorFamily { Curve, Program, Keys, Nested, Owner };

// Kinds 7, 8, 13, 21 to 25 and 28 reach the default. A kind past the table would too, so
// operatorCheckRecord refuses those before it calls this.
OperatorFamily operatorCheckFamily(std::uint32_t kind) {
    switch (kind) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 9:
        case 10:
        case 11:
        case 12:
            return OperatorFamily::Curve;
        case 4:
        case 6:
        case 17:
        case 18:
        case 19:
        case 20:
        case 26:
            return OperatorFamily::Program;
        case 5:
        case 14:
        case 15:
        case 16:
            return OperatorFamily::Keys;
        case 27:
            return OperatorFamily::Owner;
        default:
            return OperatorFamily::Nested;
    }
}

// Called for program kinds only; 19, 20 and 26 fall through to the matrix section.
EffectExprSection operatorCheckSection(std::uint32_t kind) {
    if (kind == 4 || kind == 6) return EffectExprSection::Scalar;
    if (kind == 17 || kind == 18) return EffectExprSection::Vector;
    return EffectExprSection::Matrix;
}

// Bytes of out a program kind writes.
std::uint32_t operatorCheckProgramWidth(std::uint32_t kind) {
    if (kind == 4 || kind == 6) return 4;
    // Kind 26 is checked against the matrix section like 19 and 20, yet its output is 16 bytes,
    // not 64.
    if (kind == 17 || kind == 18 || kind == 26) return 16;
    return 64;
}

// Offsets are read as signed so that a word such as 0xFFFFFFFC becomes -4 and fails the range
// tests instead of passing as a large position.
std::int32_t operatorCheckSigned(const std::uint8_t* op, std::uint32_t at) {
    return static_cast<std::int32_t>(recordWord(op, at));
}

// A float-aligned (or byte) field of 'width' bytes at 'at' inside 'bytes'.
bool operatorCheckInside(std::int32_t at, std::uint32_t width, std::uint32_t bytes,
                         bool aligned = true) {
    // The sum is taken in 64 bits so a large offset cannot wrap. With 16 bytes and a width of 4,
    // offset 12 passes and 16 fails.
    return at >= 0 && (!aligned || at % 4 == 0) && static_cast<std::uint64_t>(at) + width <= bytes;
}

// What one level of the check knows: the bounds of the list, and whether its destination is
// known (the chain of kind 28 reaches a record found only at run time, checked there).
struct S_OPERATOR_CHECK_LEVEL {
    // Held by reference: the bounds must outlive the level, which the callers ensure by keeping
    // both on the stack for the call.
    const S_OPERATOR_BOUNDS& bounds;
    bool destinationKnown;
    // 0 for the outermost operator, one more for each nested record.
    std::uint32_t depth;

    // With an unknown destination there is no size to test against, so the offset is accepted here
    // and left to the check at use.
    bool reads(std::int32_t at, std::uint32_t width, bool aligned = true) const {
        return !destinationKnown ||
               operatorCheckInside(at, width, bounds.destinationBytes, aligned);
    }
    // A known destination without a writable callback refuses every write. The range test comes
    // first, so the callback never receives a negative offset turned into a huge unsigned one.
    bool writes(std::int32_t at, std::uint32_t width, bool aligned = true) const {
        if (!destinationKnown) return true;
        return operatorCheckInside(at, width, bounds.destinationBytes, aligned) &&
               bounds.writable != nullptr &&
               bounds.writable(bounds.writableContext, static_cast<std::uint32_t>(at), width);
    }
    // Tested even when the destination is unknown, because the source record stays the same
    // through the whole chain.
    bool readsSource(std::int32_t at) const {
        return operatorCheckInside(at, 4, bounds.sourceBytes);
    }
};

// Declared ahead because the check is mutually recursive: a record checks its nested record
// through operatorCheckNested, which comes back here.
bool operatorCheckRecord(const std::uint8_t* op, std::uint64_t available,
                         const S_OPERATOR_CHECK_LEVEL& level);

// The nested record at 16 within the parent's size word, one level deeper.
bool operatorCheckNested(const std::uint8_t* op, std::uint32_t size,
                         const S_OPERATOR_BOUNDS& bounds, bool destinationKnown,
                         std::uint32_t depth) {
    const S_OPERATOR_CHECK_LEVEL inner{bounds, destinationKnown, depth + 1};
    // The caller must already have checked that size covers both heads, or this subtraction would
    // wrap to a huge length. Passing the remainder as the available bytes keeps the nested record
    // inside its parent.
    return operatorCheckRecord(op + kOperatorCheckNestedAt, size - kOperatorCheckNestedAt, inner);
}

// Kinds 24 and 25: the destination is one of the block's emitters, the reference at out lies in
// its words the runtime never writes, and it locates an emission shape inside the block; the
// nested chain writes only the shape's matrix and parameters.
bool operatorCheckShapeTarget(const std::uint8_t* op, std::uint32_t size,
                              const S_OPERATOR_CHECK_LEVEL& level) {
    const S_OPERATOR_BOUNDS& b = level.bounds;
    // An unknown destination is refused too, so these kinds cannot sit below a kind 28.
    if (!level.destinationKnown || b.destination == nullptr || b.blockBegin == nullptr ||
        b.destination < b.blockBegin || b.destination >= b.blockEnd)
        return false;
    const auto blockBytes = static_cast<std::uint64_t>(b.blockEnd - b.blockBegin);
    const auto destinationAt = static_cast<std::uint64_t>(b.destination - b.blockBegin);
    // Lying inside the block is not enough: the destination must be exactly where an entry of the
    // block's emitter list points.
    if (!operatorBlockListHas(b.blockBegin, blockBytes, OPERATOR_LIST_EMITTERS, destinationAt))
        return false;
    const std::int32_t out = operatorCheckSigned(op, 8);
    // The reference has to stay as it was when checked, since the shape found through it now is
    // the one whose bounds are verified. That is why out is limited to the stable words.
    if (out < static_cast<std::int32_t>(kOperatorEmitterStableBegin) || out % 4 != 0 ||
        out + 4 > static_cast<std::int32_t>(kOperatorEmitterStableEnd) || !level.reads(out, 4))
        return false;
    // The reference counts from its own position: a word at block offset 500 holding 100 locates a
    // shape at 600.
    const std::int64_t target = static_cast<std::int64_t>(destinationAt) + out +
                                operatorCheckSigned(b.destination, static_cast<std::uint32_t>(out));
    if (target < 0 || target % 4 != 0 || static_cast<std::uint64_t>(target) >= blockBytes)
        return false;
    const std::uint8_t* shape = b.blockBegin + target;
    const std::uint64_t rest = blockBytes - static_cast<std::uint64_t>(target);
    // The shape must be accepted before its size word serves as the destination size below. The
    // remaining length is capped because the parameter has 32 bits.
    if (!checkEmissionShape(shape,
                            rest > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(rest)))
        return false;
    const std::uint32_t shapeBytes = recordWord(shape, 0);
    // From here down the destination is the shape, so size and write rule are replaced while the
    // source bounds and spans carry over. The null destination makes a further kind 24 or 25 in
    // the chain fail, and the cleared group flag does the same for kind 27.
    S_OPERATOR_BOUNDS inner = b;
    inner.destinationBytes = shapeBytes;
    inner.destination = nullptr;
    inner.group = false;
    inner.writable = operatorShapeWritable;
    inner.writableContext = shape;
    if (!operatorCheckNested(op, size, inner, true, level.depth)) return false;
    // Reported only once the nested chain has passed.
    if (b.spans != nullptr) b.spans->written(shape, shapeBytes);
    return true;
}

bool operatorCheckRecord(const std::uint8_t* op, std::uint64_t available,
                         const S_OPERATOR_CHECK_LEVEL& level) {
    const S_OPERATOR_BOUNDS& b = level.bounds;
    // Depths 0 to 7 pass, which gives the eight levels allowed. The head's 16 bytes must be
    // available before its words are read.
    if (op == nullptr || level.depth >= kParticleOperatorMaxDepth ||
        available < kParticleOperatorHeadBytes)
        return false;
    const bool inBlock = b.blockBegin != nullptr && op >= b.blockBegin && op < b.blockEnd;
    // Inside a block, alignment is measured from the block's start, so the answer does not depend
    // on where the block was loaded; a record outside is judged by its address.
    const auto place = inBlock ? static_cast<std::uintptr_t>(op - b.blockBegin)
                               : reinterpret_cast<std::uintptr_t>(op);
    if (place % 4 != 0) return false;
    const std::uint32_t size = recordWord(op, 0);
    const std::uint32_t kind = recordWord(op, 4);
    const std::int32_t out = operatorCheckSigned(op, 8);
    // Every later subtraction from size relies on this lower bound, and every read within size
    // relies on the upper one.
    if (size < kParticleOperatorHeadBytes || size > available || kind >= kParticleOperatorKindCount)
        return false;

    switch (operatorCheckFamily(kind)) {
        case OperatorFamily::Curve: {
            // The size test runs first, so the words at 16, 20 and 24 are known to be present when
            // they are read.
            if (size < kOperatorCheckCurveAt || !level.readsSource(operatorCheckSigned(op, 16)))
                return false;
            // Only the kinds that use a life or scale field have its offset checked: kind 12 needs
            // both, kind 10 life, kind 11 scale, and kinds 0 and 9 neither.
            const bool life = kind == 1 || kind == 3 || kind == 10 || kind == 12;
            const bool scale = kind == 2 || kind == 3 || kind == 11 || kind == 12;
            if (life && !level.reads(operatorCheckSigned(op, 20), 4)) return false;
            if (scale && !level.reads(operatorCheckSigned(op, 24), 4)) return false;
            return level.writes(out, 4) &&
                   checkEmbeddedEffectCurve(op, size, kOperatorCheckCurveAt);
        }
        case OperatorFamily::Program:
            // Program records follow the head directly, and the size check above guarantees the
            // remainder is not negative.
            return level.writes(out, operatorCheckProgramWidth(kind)) &&
                   checkEffectProgramRecord(op + kOperatorCheckProgramAt,
                                            size - kOperatorCheckProgramAt,
                                            operatorCheckSection(kind));
        case OperatorFamily::Keys: {
            if (size < kOperatorCheckKeysAt) return false;
            const std::uint64_t keys = recordWord(op, 28);
            // Each key takes 8 bytes, so a record of 64 bytes holds at most 4. Dividing the room,
            // rather than multiplying the count, leaves nothing to overflow.
            if (keys > (size - kOperatorCheckKeysAt) / 8) return false;
            // Kinds 14 and 16 also read a destination field named by the word at 20; for kinds 5
            // and 15 that word is not checked.
            if ((kind == 14 || kind == 16) && !level.reads(operatorCheckSigned(op, 20), 4))
                return false;
            return level.readsSource(operatorCheckSigned(op, 16)) && level.writes(out, 4);
        }
        case OperatorFamily::Owner:
            // Only a group binds its operators.
            return b.group && size >= kOperatorCheckOwnerBytes && level.writes(out, 1, false);
        case OperatorFamily::Nested:
            break;
    }

    // At least 32 bytes, which also makes the nested out word readable in the next statement.
    if (size < kOperatorCheckNestedAt + kParticleOperatorHeadBytes) return false;
    const std::int32_t nestedOut = operatorCheckSigned(op + kOperatorCheckNestedAt, 8);
    switch (kind) {
        case 7:
        case 8:
            // The result is a single byte, so out needs no alignment, whereas the nested
            // operator's field is read as a whole 4-byte value.
            if (!level.writes(out, 1, false) || !level.reads(nestedOut, 4)) return false;
            break;
        case 13:
            // Only the nested out is tested for this kind; its own out word is not checked.
            if (!level.writes(nestedOut, 4)) return false;
            break;
        case 21:
        case 22:
        case 23:
            // Out receives 64 bytes, and the nested operator's 4-byte field is read from the same
            // destination.
            if (!level.writes(out, 64) || !level.reads(nestedOut, 4)) return false;
            break;
        case 24:
        case 25:
            return operatorCheckShapeTarget(op, size, level);
        case 28: {
            // Out is only read here, as the word that leads to the target, so it needs to lie
            // inside the destination but need not be writable.
            if (!level.reads(out, 4)) return false;
            // The target is found and its fields checked at every use.
            S_OPERATOR_BOUNDS inner = b;
            inner.destinationBytes = 0;
            inner.destination = nullptr;
            inner.group = false;
            inner.writable = nullptr;
            inner.writableContext = nullptr;
            // Passing false makes the destination tests below accept any offset, while sizes,
            // depth, key counts, curves, programs and source offsets are still checked. Kinds 24,
            // 25 and 27 are refused further down the chain.
            return operatorCheckNested(op, size, inner, false, level.depth);
        }
        // Each kind that the family switch leaves to Nested has a case above. A new kind added to
        // the table ends here and is refused until it gets its own case.
        default:
            return false;
    }
    // Reached by kinds 7, 8, 13 and 21 to 23, whose nested operator works on the same destination
    // and source as its parent.
    return operatorCheckNested(op, size, b, level.destinationKnown, level.depth);
}

bool operatorCheckOverlaps(std::uint64_t begin, std::uint64_t end, std::int32_t field,
                           std::uint32_t width) {
    // A negative offset counts as a field the record does not have, so nothing can overlap it.
    if (field < 0) return false;
    const auto at = static_cast<std::uint64_t>(field);
    // Both ranges are half-open. Against a field at 48 of width 16, a write of [44, 48) is clear,
    // while [44, 52) overlaps.
    return begin < at + width && at < end;
}

}  // namespace

bool checkParticleOperator(const std::uint8_t* op, std::uint32_t available,
                           const S_OPERATOR_BOUNDS& bounds) {
    const S_OPERATOR_CHECK_LEVEL level{bounds, true, 0};
    if (!operatorCheckRecord(op, available, level)) return false;
    // One span covers the nested records as well, since they lie within the outer size.
    if (bounds.spans != nullptr) bounds.spans->written(op, recordWord(op, 0));
    return true;
}

bool checkOperatorTable(const std::uint8_t* table, std::uint32_t count,
                        const S_OPERATOR_BOUNDS& bounds) {
    // An empty list passes before the table is looked at, so null is allowed with a count of 0.
    if (count == 0) return true;
    if (table == nullptr || bounds.blockBegin == nullptr || table < bounds.blockBegin ||
        table >= bounds.blockEnd)
        return false;
    const auto blockBytes = static_cast<std::uint64_t>(bounds.blockEnd - bounds.blockBegin);
    const auto at = static_cast<std::uint64_t>(table - bounds.blockBegin);
    if (at % 4 != 0 || at + 4 * std::uint64_t{count} > blockBytes) return false;
    // Reported before the operators are checked, so a list that is refused further on has already
    // reported its table and any operators accepted before the failure.
    if (bounds.spans != nullptr) bounds.spans->readOnly(table, 4 * std::uint64_t{count});
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t entry = at + 4 * std::uint64_t{i};
        const std::int32_t link =
            operatorCheckSigned(bounds.blockBegin, static_cast<std::uint32_t>(entry));
        const std::int64_t target = static_cast<std::int64_t>(entry) + link;
        // A link of 0 would locate the entry itself and is refused. An entry at 40 holding 24
        // locates the operator at 64.
        if (link == 0 || target < 0 || static_cast<std::uint64_t>(target) >= blockBytes)
            return false;
        const std::uint64_t rest = blockBytes - static_cast<std::uint64_t>(target);
        // The operator may use everything up to the block's end, capped to 32 bits; its own size
        // word then narrows that.
        if (!checkParticleOperator(
                bounds.blockBegin + target,
                rest > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(rest), bounds))
            return false;
    }
    return true;
}

bool particleRecordWritable(const void* group, std::uint32_t offset, std::uint32_t width) {
    if (group == nullptr) return false;
    // The const is cast away only because the accessor takes a mutable pointer; the group is just
    // queried here.
    CParticleGroup* g = CParticleGroup::at(static_cast<std::uint8_t*>(const_cast<void*>(group)));
    const std::uint64_t end = std::uint64_t{offset} + width;
    if (offset < kParticleRecordHeaderSize || end > g->particleSize()) return false;
    // The source and collision-handle pointers.
    constexpr std::uint32_t kPointerBytes = 8;
    // The strip kinds' draw callback and its context (particle bytes 48 to 63).
    const std::uint32_t kind = g->kind();
    constexpr std::int32_t kCallbackAt = 48;
    // Both pointers are tested as one range, bytes 48 to 63. For other kinds these bytes are open
    // to operators.
    if ((kind == 4 || kind == 5 || kind == 6 || kind == 9) &&
        operatorCheckOverlaps(offset, end, kCallbackAt, 2 * kPointerBytes))
        return false;
    // A chain particle's head (particle bytes 200 to 207).
    constexpr std::int32_t kChainHeadAt = 200;
    // Kind 9 has this range closed in addition to the callback range above.
    if (kind == 9 && operatorCheckOverlaps(offset, end, kChainHeadAt, kPointerBytes)) return false;
    // These offsets depend on the group. If one is negative, the overlap test answers false and
    // that field restricts nothing.
    return !operatorCheckOverlaps(offset, end, g->fieldOffset(PARTICLE_FIELD_SOURCE),
                                  kPointerBytes) &&
           !operatorCheckOverlaps(offset, end, g->fieldOffset(PARTICLE_FIELD_HANDLE),
                                  kPointerBytes);
}

bool emitterRecordWritable(const void* emitter, std::uint32_t offset, std::uint32_t width) {
    const std::uint64_t end = std::uint64_t{offset} + width;
    // The range is the same for every emitter, so the record is only tested for null and never
    // read. A width of 16 at 104 ends at 120 and passes; at 108 it is refused.
    return emitter != nullptr && offset >= kOperatorCheckEmitterWritableBegin &&
           end <= kOperatorCheckEmitterWritableEnd;
}

}  // namespace mgfx
