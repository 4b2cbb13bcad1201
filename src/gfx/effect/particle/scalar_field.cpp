// Falloffs and scalar fields: the kinds' rows, binding, and the record checks.
#include "gfx/effect/particle/scalar_field.h"

#include <cmath>
#include <cstring>

#include "gfx/effect/particle/effect_program.h"
#include "gfx/effect/particle/effect_record.h"

namespace mgfx {

namespace {

// Field words by kind: point (4), axis and plane (5, 6), time (7).
constexpr std::uint32_t kFieldCentreAt = 16;
// The same bytes mean different things by kind: byte 32 is the point field's local centre but the
// direction of an axis or plane, and byte 48 is an attachment offset or the start of the matrix.
// An offset may be used only once the kind is known.
constexpr std::uint32_t kFieldLocalCentreAt = 32;
constexpr std::uint32_t kFieldAttachmentAt = 48;
constexpr std::uint32_t kFieldDirectionAt = 32;
constexpr std::uint32_t kFieldMatrixAt = 48;
constexpr std::uint32_t kFieldPointAttachmentAt = 112;
constexpr std::uint32_t kFieldDirectionAttachmentAt = 116;
// Shares byte 16 with the centre, which a time field does not have.
constexpr std::uint32_t kFieldCurrentAt = 16;
constexpr std::uint32_t kFieldReferenceTimeAt = 20;
// Indexed by kind. A zero marks the four combinators, which carry no falloff; for the others the
// falloff record is embedded in the field record at this offset.
constexpr std::uint32_t kFieldFalloffAt[kEffectFieldKindCount] = {0, 0, 0, 0, 64, 128, 128, 32};
// The bytes each falloff kind reads; kind 5 needs a program record head and one word.
constexpr std::uint32_t kFalloffMinBytes[kEffectFalloffKindCount] = {
    24, 24, 24, 24, 24, kEffectFalloffHeadBytes + kEffectProgramRecordHeadBytes + 4};

inline std::uint8_t* fieldBytes(S_EFFECT_FIELD* f) { return reinterpret_cast<std::uint8_t*>(f); }
inline const std::uint8_t* fieldBytes(const S_EFFECT_FIELD* f) {
    return reinterpret_cast<const std::uint8_t*>(f);
}
// Copied rather than cast, because the record check guarantees only 4-byte alignment.
inline Vector4 fieldVector(const std::uint8_t* at) {
    Vector4 v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
inline void setFieldVector(std::uint8_t* at, const Vector4& v) { std::memcpy(at, &v, sizeof v); }
// Offsets are signed: attachments use zero or less for "none", and child references may point
// backwards.
inline std::int32_t fieldInt(const std::uint8_t* record, std::uint32_t at) {
    return static_cast<std::int32_t>(recordWord(record, at));
}

// The stored pointer is only compared, never followed, so whatever bytes a freshly loaded record
// holds there merely read as "not bound" unless they equal the expected row.
template <class Ops, class Record>
const Ops* boundRow(const Record* record, const Ops* row) {
    const Ops* stored = nullptr;
    std::memcpy(&stored, record->opsBytes, sizeof stored);
    return stored == row ? row : nullptr;
}
// A null row marks the record as unbound, since it matches no real row.
template <class Record>
void storeRow(Record* record, const void* row) {
    static_assert(sizeof row <= sizeof record->opsBytes);
    std::memcpy(record->opsBytes, &row, sizeof row);
}

// --- Falloffs, with d = x - r ----------------------------------------------------------------

inline float falloffSmooth(float u) { return u * u * (3.0f - 2.0f * u); }

// The radius itself is already outside: x equal to it gives 0.
float falloffStep(const S_EFFECT_FALLOFF* f, float x) { return x < f->radius ? 1.0f : 0.0f; }
// With radius 2 and width 4, x = 3 gives 1 - 1/4 = 0.75, and from x = 6 on the result is 0. The
// division runs only when d is below the width, so a zero width yields 0 without dividing.
float falloffLinear(const S_EFFECT_FALLOFF* f, float x) {
    if (x < f->radius) return 1.0f;
    const float d = x - f->radius;
    return d < f->width ? 1.0f - d / f->width : 0.0f;
}
// Has no cut-off: one width past the radius the value is about 0.37, and it goes on shrinking from
// there.
float falloffExponential(const S_EFFECT_FALLOFF* f, float x) {
    if (x < f->radius) return 1.0f;
    return std::exp(-(x - f->radius) / f->width);
}
// The linear ramp put through the smoothing curve, which flattens both ends. A quarter of the
// width past the radius, u is 0.75 and the result 0.5625 x 1.5 = 0.84375.
float falloffSmoothStep(const S_EFFECT_FALLOFF* f, float x) {
    if (x < f->radius) return 1.0f;
    const float d = x - f->radius;
    return d < f->width ? falloffSmooth(1.0f - d / f->width) : 0.0f;
}
// Falls to one half at one width past the radius and to a quarter at three widths.
float falloffInverse(const S_EFFECT_FALLOFF* f, float x) {
    if (x < f->radius) return 1.0f;
    return f->width / (x - f->radius + f->width);
}
// The program reads x from a one-float context.
float falloffProgram(const S_EFFECT_FALLOFF* f, float x) {
    // The context refers to this local cell, so it is valid only during the evaluation. No radius
    // shortcut applies here: the program sees each x, negative ones included.
    float cell[1] = {x};
    const S_EXPR_CONTEXT context{reinterpret_cast<const std::uint8_t*>(cell), sizeof cell, nullptr};
    return evalScalarProgram(reinterpret_cast<const std::uint8_t*>(f) + kEffectFalloffHeadBytes,
                             context);
}
// Fills the hook slots, so that binding and ending can call through the row without a null test.
void falloffNoHook(S_EFFECT_FALLOFF*) {}

// --- Combinators -----------------------------------------------------------------------------

float fieldProduct(const S_EFFECT_FIELD* f, const Vector4& sample) {
    // Starting from 1 makes a product without children neutral.
    float product = 1.0f;
    const std::uint32_t n = f->childCount();
    for (std::uint32_t i = 0; i < n; ++i) {
        product *= f->child(i)->evaluate(sample);
        // A zero settles the result, so the remaining children are not evaluated, and a later
        // infinity cannot turn the product into NaN.
        if (product == 0.0f) return product;
    }
    return product;
}
// Compares magnitudes but returns the signed value: children 0.5 and -0.8 give -0.8. On a tie the
// earlier child wins, and without children the result is 0.
float fieldLargest(const S_EFFECT_FIELD* f, const Vector4& sample) {
    const std::uint32_t n = f->childCount();
    if (n == 0) return 0.0f;
    float current = f->child(0)->evaluate(sample);
    for (std::uint32_t i = 1; i < n; ++i) {
        const float v = f->child(i)->evaluate(sample);
        if (std::fabs(v) > std::fabs(current)) current = v;
    }
    return current;
}
// Same comparison the other way round, so 0.5 and -0.2 give -0.2. The loop stops at zero because
// no magnitude is smaller.
float fieldSmallest(const S_EFFECT_FIELD* f, const Vector4& sample) {
    const std::uint32_t n = f->childCount();
    if (n == 0) return 0.0f;
    float current = f->child(0)->evaluate(sample);
    for (std::uint32_t i = 1; i < n && current != 0.0f; ++i) {
        const float v = f->child(i)->evaluate(sample);
        if (std::fabs(v) < std::fabs(current)) current = v;
    }
    return current;
}
// No children: 0 / 0.
float fieldMean(const S_EFFECT_FIELD* f, const Vector4& sample) {
    const std::uint32_t n = f->childCount();
    float sum = 0.0f;
    for (std::uint32_t i = 0; i < n; ++i) sum += f->child(i)->evaluate(sample);
    return sum / static_cast<float>(n);
}
void fieldUpdateChildren(S_EFFECT_FIELD* f, const std::uint8_t* owner) {
    const std::uint32_t n = f->childCount();
    for (std::uint32_t i = 0; i < n; ++i) f->child(i)->update(owner);
}
// Goes through bind rather than the begin operation, so each child also gets its own row stored
// and can later be ended.
void fieldBeginChildren(S_EFFECT_FIELD* f, const std::uint8_t* owner) {
    const std::uint32_t n = f->childCount();
    for (std::uint32_t i = 0; i < n; ++i) f->child(i)->bind(owner);
}
void fieldEndChildren(S_EFFECT_FIELD* f) {
    const std::uint32_t n = f->childCount();
    for (std::uint32_t i = 0; i < n; ++i) f->child(i)->end();
}

// --- Point field ------------------------------------------------------------------------------

float fieldPoint(const S_EFFECT_FIELD* f, const Vector4& s) {
    // Only x, y and z count for the distance; w is ignored.
    const Vector4 c = f->centre();
    const float dx = s.x - c.x;
    const float dy = s.y - c.y;
    const float dz = s.z - c.z;
    return f->falloff()->evaluate(std::sqrt(dx * dx + dy * dy + dz * dz));
}
void fieldPointUpdate(S_EFFECT_FIELD* f, const std::uint8_t* owner) {
    std::uint8_t* r = fieldBytes(f);
    const std::int32_t at = fieldInt(r, kFieldAttachmentAt);
    // Without an attachment the centre keeps the value it was given at binding.
    if (at <= 0) return;
    const Vector4 a = fieldVector(owner + at);
    const Vector4 l = fieldVector(r + kFieldLocalCentreAt);
    // Computed from the untouched local centre each time, so repeated updates follow the owner
    // without adding up.
    setFieldVector(r + kFieldCentreAt, {a.x + l.x, a.y + l.y, a.z + l.z, a.w + l.w});
}
// Leaves the centre valid either way, from the owner or from the local centre, so the field can be
// evaluated before its first update.
void fieldPointBegin(S_EFFECT_FIELD* f, const std::uint8_t* owner) {
    std::uint8_t* r = fieldBytes(f);
    if (fieldInt(r, kFieldAttachmentAt) > 0) {
        fieldPointUpdate(f, owner);
    } else {
        std::memmove(r + kFieldCentreAt, r + kFieldLocalCentreAt, sizeof(Vector4));
    }
    f->falloff()->bind();
}
// Puts the local centre back, so that no owner position remains in the record.
void fieldPointEnd(S_EFFECT_FIELD* f) {
    std::uint8_t* r = fieldBytes(f);
    std::memmove(r + kFieldCentreAt, r + kFieldLocalCentreAt, sizeof(Vector4));
    f->falloff()->end();
}

// --- Axis and plane fields ---------------------------------------------------------------------

float fieldAxis(const S_EFFECT_FIELD* f, const Vector4& s) {
    const Vector4 c = f->centre();
    const Vector4 n = f->direction();
    const float dx = s.x - c.x;
    const float dy = s.y - c.y;
    const float dz = s.z - c.z;
    // v is the part of the offset along the axis; subtracting it leaves the perpendicular part.
    // With the centre at the origin, direction (0, 0, 1) and sample (3, 4, 9), v is 9 and the
    // distance 5. This relies on a direction of unit length, as nothing here normalises it.
    const float v = n.x * dx + n.y * dy + n.z * dz;
    const float px = dx - v * n.x;
    const float py = dy - v * n.y;
    const float pz = dz - v * n.z;
    return f->falloff()->evaluate(std::sqrt(px * px + py * py + pz * pz));
}
// The signed distance from the plane: every point behind it has x < r.
float fieldPlane(const S_EFFECT_FIELD* f, const Vector4& s) {
    const Vector4 c = f->centre();
    const Vector4 n = f->direction();
    return f->falloff()->evaluate(n.x * (s.x - c.x) + n.y * (s.y - c.y) + n.z * (s.z - c.z));
}
// The matrix is stored row after row, 16 floats, so row 3 starts 48 bytes in.
inline float fieldMatrixAt(const std::uint8_t* r, int row, int column) {
    return recordFloat(r, kFieldMatrixAt + 4 * static_cast<std::uint32_t>(4 * row + column));
}
// Recomputes the centre and the direction independently of each other; whichever has no attachment
// is left as it is. Vectors multiply the matrix from the left, so the fourth row acts as the
// translation, scaled by the point's w.
void fieldLineUpdate(S_EFFECT_FIELD* f, const std::uint8_t* owner) {
    std::uint8_t* r = fieldBytes(f);
    const std::int32_t pointAt = fieldInt(r, kFieldPointAttachmentAt);
    if (pointAt > 0) {
        const Vector4 p = fieldVector(owner + pointAt);
        float c[4];
        for (int j = 0; j < 4; ++j) {
            c[j] = p.x * fieldMatrixAt(r, 0, j) + p.y * fieldMatrixAt(r, 1, j) +
                   p.z * fieldMatrixAt(r, 2, j) + p.w * fieldMatrixAt(r, 3, j);
        }
        setFieldVector(r + kFieldCentreAt, {c[0], c[1], c[2], c[3]});
    }
    const std::int32_t directionAt = fieldInt(r, kFieldDirectionAttachmentAt);
    if (directionAt > 0) {
        const Vector4 q = fieldVector(owner + directionAt);
        float d[3];
        for (int j = 0; j < 3; ++j) {
            // The fourth row is left out because a direction must not be translated; the owner's w
            // is passed through unchanged.
            d[j] = q.x * fieldMatrixAt(r, 0, j) + q.y * fieldMatrixAt(r, 1, j) +
                   q.z * fieldMatrixAt(r, 2, j);
        }
        setFieldVector(r + kFieldDirectionAt, {d[0], d[1], d[2], q.w});
    }
}
// Row 3 of the matrix, which is what the transform makes of the local origin (0, 0, 0, 1).
inline void fieldLineRestPoint(std::uint8_t* r) {
    std::memmove(r + kFieldCentreAt, r + kFieldMatrixAt + 48, sizeof(Vector4));
}
// Row 1 of the matrix, so an unattached axis or plane points along the transformed local y axis.
inline void fieldLineRestDirection(std::uint8_t* r) {
    std::memmove(r + kFieldDirectionAt, r + kFieldMatrixAt + 16, sizeof(Vector4));
}
// The update fills in what is attached and the rest values cover what is not, so both vectors are
// set whichever combination the record has.
void fieldLineBegin(S_EFFECT_FIELD* f, const std::uint8_t* owner) {
    std::uint8_t* r = fieldBytes(f);
    fieldLineUpdate(f, owner);
    if (fieldInt(r, kFieldPointAttachmentAt) <= 0) fieldLineRestPoint(r);
    if (fieldInt(r, kFieldDirectionAttachmentAt) <= 0) fieldLineRestDirection(r);
    f->falloff()->bind();
}
void fieldLineEnd(S_EFFECT_FIELD* f) {
    std::uint8_t* r = fieldBytes(f);
    fieldLineRestPoint(r);
    fieldLineRestDirection(r);
    f->falloff()->end();
}

// --- Time field --------------------------------------------------------------------------------

float fieldTime(const S_EFFECT_FIELD* f, const Vector4&) { return f->currentValue(); }
// The distance in time is absolute: with a reference of 2, elapsed times 1.5 and 2.5 both give x =
// 0.5. The result is stored, and fieldTime returns it for any sample until the next update. The
// owner is read without a condition, so it must reach past its time word.
void fieldTimeUpdate(S_EFFECT_FIELD* f, const std::uint8_t* owner) {
    std::uint8_t* r = fieldBytes(f);
    const float elapsed = recordFloat(owner, kEffectFieldOwnerTimeAt);
    const float x = std::fabs(elapsed - recordFloat(r, kFieldReferenceTimeAt));
    setRecordFloat(r, kFieldCurrentAt, f->falloff()->evaluate(x));
}
// The falloff is bound first because the update evaluates it straight away.
void fieldTimeBegin(S_EFFECT_FIELD* f, const std::uint8_t* owner) {
    f->falloff()->bind();
    fieldTimeUpdate(f, owner);
}
void fieldTimeEnd(S_EFFECT_FIELD* f) { f->falloff()->end(); }

// --- Checks ------------------------------------------------------------------------------------

struct FieldCheckSpan {
    std::uintptr_t begin;
    std::uintptr_t end;
};
// One state serves the whole recursion. The record counter includes repeat visits while spans hold
// distinct ranges, so the limit on records also keeps the span array within bounds.
struct FieldCheckState {
    const S_EFFECT_FIELD_BOUNDS& bounds;
    std::uint32_t records = 0;
    std::uint32_t spanCount = 0;
    FieldCheckSpan spans[kEffectFieldMaxRecords]{};
};

// False when [begin, end) overlaps a record already reached other than itself.
bool fieldCheckClaim(FieldCheckState& state, std::uintptr_t begin, std::uintptr_t end) {
    for (std::uint32_t i = 0; i < state.spanCount; ++i) {
        const FieldCheckSpan& s = state.spans[i];
        // The same range again is accepted, so two parents may share a child; ranges that overlap
        // only in part are refused, such as [100, 140) and [120, 160).
        if (s.begin == begin && s.end == end) return true;
        if (begin < s.end && s.begin < end) return false;
    }
    state.spans[state.spanCount++] = {begin, end};
    return true;
}

bool fieldCheckAttachment(const std::uint8_t* r, std::uint32_t at, std::uint32_t ownerBytes) {
    const std::int32_t offset = fieldInt(r, at);
    // The sum is done in 64 bits so that it cannot wrap. With an owner of 128 bytes, offset 112
    // passes and 116 does not.
    return offset <= 0 || std::uint64_t(offset) + sizeof(Vector4) <= ownerBytes;
}

bool fieldCheckRecord(FieldCheckState& state, std::uintptr_t address, std::uint64_t available,
                      std::uint32_t depth) {
    const auto blockBegin = reinterpret_cast<std::uintptr_t>(state.bounds.blockBegin);
    const auto blockEnd = reinterpret_cast<std::uintptr_t>(state.bounds.blockEnd);
    // These limits also end a cycle of references: the claim accepts a record met before, but the
    // recursion then runs into the depth or record limit and fails.
    if (depth >= kEffectFieldMaxDepth || state.records >= kEffectFieldMaxRecords) return false;
    ++state.records;
    if (address % 4 != 0 || address < blockBegin || address >= blockEnd) return false;
    // The size must fit what the caller offers and what is left of the block, whichever is
    // smaller. The head has to fit too before its size and kind are read.
    if (blockEnd - address < available) available = blockEnd - address;
    if (available < kEffectFieldHeadBytes) return false;
    const auto* r = reinterpret_cast<const std::uint8_t*>(address);
    const std::uint32_t size = recordWord(r, 0);
    const std::uint32_t kind = recordKind(r);
    if (kind >= kEffectFieldKindCount || size < kEffectFieldHeadBytes || size > available) {
        return false;
    }
    if (!fieldCheckClaim(state, address, address + size)) return false;

    if (kind <= EFFECT_FIELD_MEAN) {
        if (size < kEffectFieldChildrenAt) return false;
        const std::uint32_t n = recordWord(r, kEffectFieldChildCountAt);
        // In 32 bits a count of 0x40000000 times 4 would wrap to 0 and pass; the 64-bit product
        // does not.
        if (kEffectFieldChildrenAt + 4 * std::uint64_t{n} > size) return false;
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t at = kEffectFieldChildrenAt + 4 * i;
            // The offset counts from the address of its own word, not from the start of the
            // record, and may be negative.
            const std::int32_t offset = fieldInt(r, at);
            if (offset == 0) return false;
            // In integers: the target may lie outside every object.
            const std::uintptr_t child = address + at + static_cast<std::uintptr_t>(offset);
            if (child < blockBegin || child >= blockEnd) return false;
            if (!fieldCheckRecord(state, child, blockEnd - child, depth + 1)) return false;
        }
        return true;
    }

    const std::uint32_t falloffAt = kFieldFalloffAt[kind];
    // The size comparison comes first so that the subtraction cannot underflow.
    if (size < falloffAt || !checkEffectFalloff(r + falloffAt, size - falloffAt)) return false;
    const std::uint32_t ownerBytes = state.bounds.ownerBytes;
    switch (kind) {
        case EFFECT_FIELD_POINT:
            return fieldCheckAttachment(r, kFieldAttachmentAt, ownerBytes);
        case EFFECT_FIELD_AXIS:
        case EFFECT_FIELD_PLANE:
            return fieldCheckAttachment(r, kFieldPointAttachmentAt, ownerBytes) &&
                   fieldCheckAttachment(r, kFieldDirectionAttachmentAt, ownerBytes);
        default:
            // Combinators have already returned and the kind is in range, so only the time field
            // gets here; its update reads one float from the owner.
            return ownerBytes >= kEffectFieldOwnerTimeAt + 4;
    }
}

}  // namespace

// The rows stand in kind order, as in kFalloffMinBytes, with the program at index 5. A new kind
// needs an entry in both tables.
const S_EFFECT_FALLOFF_OPS g_effectFalloffOps[kEffectFalloffKindCount] = {
    {falloffStep, falloffNoHook, falloffNoHook},
    {falloffLinear, falloffNoHook, falloffNoHook},
    {falloffExponential, falloffNoHook, falloffNoHook},
    {falloffSmoothStep, falloffNoHook, falloffNoHook},
    {falloffInverse, falloffNoHook, falloffNoHook},
    {falloffProgram, falloffNoHook, falloffNoHook},
};

// Rows follow the same kind order as kFieldFalloffAt. Axis and plane differ only in how they
// evaluate, and the combinators share the functions that walk the children.
const S_EFFECT_FIELD_OPS g_effectFieldOps[kEffectFieldKindCount] = {
    {fieldProduct, fieldUpdateChildren, fieldBeginChildren, fieldEndChildren},
    {fieldLargest, fieldUpdateChildren, fieldBeginChildren, fieldEndChildren},
    {fieldSmallest, fieldUpdateChildren, fieldBeginChildren, fieldEndChildren},
    {fieldMean, fieldUpdateChildren, fieldBeginChildren, fieldEndChildren},
    {fieldPoint, fieldPointUpdate, fieldPointBegin, fieldPointEnd},
    {fieldAxis, fieldLineUpdate, fieldLineBegin, fieldLineEnd},
    {fieldPlane, fieldLineUpdate, fieldLineBegin, fieldLineEnd},
    {fieldTime, fieldTimeUpdate, fieldTimeBegin, fieldTimeEnd},
};

const S_EFFECT_FALLOFF_OPS* S_EFFECT_FALLOFF::boundOperations() const {
    return boundRow(this, &operations());
}

// Binding twice is harmless to the state, since a falloff that already holds its row returns at
// once.
void S_EFFECT_FALLOFF::bind() {
    if (boundOperations() != nullptr) return;
    operations().beginHook(this);
    storeRow(this, &operations());
}

void S_EFFECT_FALLOFF::end() {
    operations().endHook(this);
    storeRow(this, nullptr);
}

const S_EFFECT_FIELD_OPS* S_EFFECT_FIELD::boundOperations() const {
    return boundRow(this, &operations());
}

// Has no early return, so binding again runs begin again and takes the attachments from the new
// owner.
void S_EFFECT_FIELD::bind(const std::uint8_t* owner) {
    operations().begin(this, owner);
    storeRow(this, &operations());
}

void S_EFFECT_FIELD::end() {
    // A child shared by two parents is ended twice; the second call finds no row and does nothing.
    if (boundOperations() == nullptr) return;
    operations().end(this);
    storeRow(this, nullptr);
}

// Other kinds use that word for their own data, so they report no children instead of reading it.
std::uint32_t S_EFFECT_FIELD::childCount() const {
    return kind <= EFFECT_FIELD_MEAN ? recordWord(fieldBytes(this), kEffectFieldChildCountAt) : 0;
}

// The index is not tested here; it has to be below childCount().
S_EFFECT_FIELD* S_EFFECT_FIELD::child(std::uint32_t i) {
    return reinterpret_cast<S_EFFECT_FIELD*>(
        resolveReference(fieldBytes(this) + kEffectFieldChildrenAt + 4 * i));
}

const S_EFFECT_FIELD* S_EFFECT_FIELD::child(std::uint32_t i) const {
    return const_cast<S_EFFECT_FIELD*>(this)->child(i);
}

// Null for combinators, so callers need to know the kind before using the result.
S_EFFECT_FALLOFF* S_EFFECT_FIELD::falloff() {
    const std::uint32_t at = effectFieldFalloffAt(kind);
    return at == 0 ? nullptr : reinterpret_cast<S_EFFECT_FALLOFF*>(fieldBytes(this) + at);
}

const S_EFFECT_FALLOFF* S_EFFECT_FIELD::falloff() const {
    return const_cast<S_EFFECT_FIELD*>(this)->falloff();
}

// Meaningful for point, axis and plane fields once bound; a time field keeps its current value in
// these bytes.
Vector4 S_EFFECT_FIELD::centre() const { return fieldVector(fieldBytes(this) + kFieldCentreAt); }

Vector4 S_EFFECT_FIELD::direction() const {
    return fieldVector(fieldBytes(this) + kFieldDirectionAt);
}

float S_EFFECT_FIELD::currentValue() const {
    return recordFloat(fieldBytes(this), kFieldCurrentAt);
}

// An unknown kind gives 0, the same answer as a kind without a falloff.
std::uint32_t effectFieldFalloffAt(std::uint32_t kind) {
    return kind < kEffectFieldKindCount ? kFieldFalloffAt[kind] : 0;
}

bool checkEffectFalloff(const void* record, std::uint32_t available) {
    if (record == nullptr || reinterpret_cast<std::uintptr_t>(record) % 4 != 0) return false;
    if (available < kEffectFalloffHeadBytes) return false;
    const auto* r = static_cast<const std::uint8_t*>(record);
    const std::uint32_t size = recordWord(r, 0);
    const std::uint32_t kind = recordKind(r);
    if (kind >= kEffectFalloffKindCount) return false;
    // The size must cover what the kind reads and also fit the space on offer; the program check
    // below can then work with the declared size alone.
    if (size < kFalloffMinBytes[kind] || size > available) return false;
    if (kind != EFFECT_FALLOFF_PROGRAM) return true;
    return checkEffectProgramRecord(r + kEffectFalloffHeadBytes, size - kEffectFalloffHeadBytes,
                                    EffectExprSection::Scalar);
}

bool checkEffectField(const void* record, std::uint32_t available,
                      const S_EFFECT_FIELD_BOUNDS& bounds) {
    if (record == nullptr || bounds.blockBegin == nullptr || bounds.blockEnd < bounds.blockBegin) {
        // A null end with a non-null begin is refused as well, since it compares below the begin.
        return false;
    }
    FieldCheckState state{bounds};
    // The search starts at depth 0 with an empty span list, and the record's own address is tested
    // against the block in there, like that of a child.
    return fieldCheckRecord(state, reinterpret_cast<std::uintptr_t>(record), available, 0);
}

}  // namespace mgfx
