// Particle attribute operators: the 29 kinds.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "gfx/effect/particle/effect_program.h"
#include "gfx/effect/particle/effect_random.h"
#include "gfx/effect/particle/effect_record.h"
#include "gfx/effect/particle/emission_shape.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_force.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_operator.h"
#include "gfx/effect/particle/particle_operator_detail.h"
#include "gfx/effect/particle/value_curve.h"

namespace mgfx {
namespace {

// Word places of the kinds.
enum : std::uint32_t {
    // The payload starts at byte 16 and its layout depends on the kind, which is why several names
    // share one offset. Reading a record through another kind's name yields unrelated data.
    OP_IN = 16,
    // This word and the scale word hold offsets of fields in the destination record, not the
    // values themselves. The period, by contrast, is stored here as a float.
    OP_CURVE_LIFE = 20,
    OP_CURVE_SCALE = 24,
    OP_CURVE_PERIOD = 28,
    OP_CURVE = 32,
    OP_PROGRAM = 16,
    OP_KEY_SCALE = 20,
    OP_KEY_PERIOD = 24,
    OP_KEY_COUNT = 28,
    // Each key takes 8 bytes, its time and then its value: key 2 has its time at 32 + 16 = 48 and
    // its value at 52.
    OP_KEYS = 32,
    OP_NESTED = 16,
    OP_OWNER = 16,
};

constexpr float kOperatorTwoPi = 6.2831855f;
constexpr float kOperatorPi = 3.1415927f;
// Entry 39 of a group's field table: the particle's alpha float.
constexpr std::uint32_t kOperatorAlphaField =
    CParticleGroup::FIELD_TABLE + 4 * PARTICLE_FIELD_ALPHA;

std::uint32_t operatorKindWord(const S_PARTICLE_OPERATOR* op, std::uint32_t at) {
    return recordWord(op->bytes(), at);
}
// Field offsets are stored as signed words, while counts and the owner's place are read unsigned.
std::int32_t operatorKindSigned(const S_PARTICLE_OPERATOR* op, std::uint32_t at) {
    return static_cast<std::int32_t>(operatorKindWord(op, at));
}
float operatorKindParam(const S_PARTICLE_OPERATOR* op, std::uint32_t at) {
    return recordFloat(op->bytes(), at);
}
// A field of a record at a checked offset.
float operatorKindRead(const std::uint8_t* record, std::int32_t at) {
    return recordFloat(record, static_cast<std::uint32_t>(at));
}
void operatorKindWrite(std::uint8_t* record, std::int32_t at, float v) {
    setRecordFloat(record, static_cast<std::uint32_t>(at), v);
}
// The operator's input: the source field at 'in'.
float operatorKindInput(const S_PARTICLE_OPERATOR* op, const std::uint8_t* source) {
    return operatorKindRead(source, operatorKindSigned(op, OP_IN));
}
// The nested operator is a complete record placed inside its parent, with its own out and size,
// and it may itself hold another one. Nothing is allocated for it, so it lives exactly as long as
// the parent.
S_PARTICLE_OPERATOR* operatorKindNested(S_PARTICLE_OPERATOR* op) {
    return reinterpret_cast<S_PARTICLE_OPERATOR*>(op->bytes() + OP_NESTED);
}
const S_PARTICLE_OPERATOR* operatorKindNested(const S_PARTICLE_OPERATOR* op) {
    return reinterpret_cast<const S_PARTICLE_OPERATOR*>(op->bytes() + OP_NESTED);
}
const S_EFFECT_CURVE* operatorKindCurve(const S_PARTICLE_OPERATOR* op) {
    return embeddedEffectCurve(op->bytes(), OP_CURVE);
}
// The context carries the source record and its byte count but not the destination. A program
// therefore reaches its target only through the output buffer that the caller passes.
S_EXPR_CONTEXT operatorKindContext(const std::uint8_t* source, const S_OPERATOR_SCOPE& scope) {
    return {source, scope.sourceBytes, nullptr};
}

// x - floor(x / period) x period, the floor taken in double precision.
float operatorKindWrap(float x, float period) {
    // Floor, unlike truncation, also brings negative times into the period: with a period of 2, 5
    // becomes 5 - 2 x 2 = 1 and -0.5 becomes -0.5 + 2 = 1.5. The period divides, so it must not be
    // zero.
    const double whole = std::floor(static_cast<double>(x / period));
    return x - static_cast<float>(whole) * period;
}

// Hooks.
void operatorKindNoHook(S_PARTICLE_OPERATOR*) {}
void operatorKindNoBind(S_PARTICLE_OPERATOR*, CParticleGroup*) {}
// For kinds whose input never runs out: programs and looping curves or keys have no last moment to
// compare with.
bool operatorKindAlwaysActive(const S_PARTICLE_OPERATOR*, const std::uint8_t*, const std::uint8_t*,
                              const S_OPERATOR_SCOPE&) {
    return true;
}
void operatorKindCurveBegin(S_PARTICLE_OPERATOR* op) {
    embeddedEffectCurve(op->bytes(), OP_CURVE)->begin();
}
void operatorKindCurveEnd(S_PARTICLE_OPERATOR* op) {
    embeddedEffectCurve(op->bytes(), OP_CURVE)->end();
}
// The noise table is prepared before a program is evaluated. It is not tied to this operator, so
// the program kinds have no matching step at the end.
void operatorKindProgramBegin(S_PARTICLE_OPERATOR*) { initNoiseValueTable(0); }
// Beginning and ending pass down the chain, so a curve or program at the innermost level gets its
// own hooks run through its parents.
void operatorKindNestedBegin(S_PARTICLE_OPERATOR* op) { operatorKindNested(op)->ensureBegun(); }
void operatorKindNestedEnd(S_PARTICLE_OPERATOR* op) { operatorKindNested(op)->finish(); }

// Curve kinds 0 to 3: the age (divided by the lifetime) through the curve.
template <bool kLife, bool kScale>
void operatorKindCurveApply(S_PARTICLE_OPERATOR* op, std::uint8_t* d, const std::uint8_t* s,
                            float dt, const S_OPERATOR_SCOPE&) {
    // The input comes from the source, but the lifetime comes from the destination. The factor k
    // is applied to both the time and the step, keeping them in one unit: age 0.5 with lifetime 2
    // gives t = 0.25, and a step of 0.1 becomes 0.05.
    const float k =
        kLife ? 1.0f / operatorKindRead(d, operatorKindSigned(op, OP_CURVE_LIFE)) : 1.0f;
    const float t = operatorKindInput(op, s) * k;
    // Read before the write below, because the curve takes the target's present value as an input.
    const float previous = operatorKindRead(d, op->out);
    const S_EFFECT_CURVE* curve = operatorKindCurve(op);
    // The scale is handed to the curve here, whereas the looping kinds divide and multiply around
    // the curve themselves.
    operatorKindWrite(
        d, op->out,
        kScale
            ? curve->scaledValue(
                  previous, t, operatorKindRead(d, operatorKindSigned(op, OP_CURVE_SCALE)), dt * k)
            : curve->value(previous, t, dt * k));
}
template <bool kLife>
bool operatorKindCurveActive(const S_PARTICLE_OPERATOR* op, const std::uint8_t* d,
                             const std::uint8_t* s, const S_OPERATOR_SCOPE&) {
    // The time must be formed just as in the apply function, or the operator would be judged
    // finished at a different moment from the one its curve reaches.
    const float k =
        kLife ? 1.0f / operatorKindRead(d, operatorKindSigned(op, OP_CURVE_LIFE)) : 1.0f;
    return operatorKindCurve(op)->stillActive(operatorKindInput(op, s) * k);
}

// Curve kinds 9 to 12: the time wrapped by the period; a scale divides the previous value and
// multiplies the result.
template <bool kLife, bool kScale>
void operatorKindLoopCurveApply(S_PARTICLE_OPERATOR* op, std::uint8_t* d, const std::uint8_t* s,
                                float dt, const S_OPERATOR_SCOPE&) {
    const float k =
        kLife ? 1.0f / operatorKindRead(d, operatorKindSigned(op, OP_CURVE_LIFE)) : 1.0f;
    // Wrapping follows the division by the lifetime, so for those kinds the period is measured in
    // lifetimes: age 3 with lifetime 2 is 1.5, which a period of 1 wraps to 0.5.
    const float t =
        operatorKindWrap(operatorKindInput(op, s) * k, operatorKindParam(op, OP_CURVE_PERIOD));
    const float scale = kScale ? operatorKindRead(d, operatorKindSigned(op, OP_CURVE_SCALE)) : 1.0f;
    // The stored value already includes the scale, so it is taken out before the curve sees it and
    // put back afterwards. With a scale of 3, a stored 6 goes in as 2, and a result of 2.5 is
    // stored as 7.5.
    const float previous =
        kScale ? operatorKindRead(d, op->out) / scale : operatorKindRead(d, op->out);
    const float v = operatorKindCurve(op)->value(previous, t, dt * k);
    operatorKindWrite(d, op->out, kScale ? v * scale : v);
}

// Key kinds: the values of the keys in [a, b), walked in order up to the first key at b or later.
float operatorKindKeySum(const S_PARTICLE_OPERATOR* op, float a, float b) {
    const std::uint32_t count = operatorKindWord(op, OP_KEY_COUNT);
    float sum = 0.0f;
    // The early exit relies on keys sorted by rising time. The half-open interval gives a key on a
    // step boundary to one step only: a key at 1.0 is skipped by [0.5, 1.0) and counted by [1.0,
    // 1.5).
    for (std::uint32_t i = 0; i < count; ++i) {
        const float time = operatorKindParam(op, OP_KEYS + 8 * i);
        if (time >= b) break;
        if (time >= a) sum += operatorKindParam(op, OP_KEYS + 8 * i + 4);
    }
    return sum;
}
// A step that crosses the period is summed in two parts. With period 2, t = 3.75 and dt = 0.5, a
// is 1.75 and b is 2.25, so [1.75, 2.25) is followed by [0, 0.25). Two parts cover steps of up to
// one period.
float operatorKindLoopingKeySum(const S_PARTICLE_OPERATOR* op, float t, float dt) {
    const float period = operatorKindParam(op, OP_KEY_PERIOD);
    const float a = operatorKindWrap(t, period);
    const float b = a + dt;
    float sum = operatorKindKeySum(op, a, b);
    // When b equals the period there is no second part; a key at time 0 then belongs to the next
    // step, which starts at 0.
    if (b > period) sum += operatorKindKeySum(op, 0.0f, b - period);
    return sum;
}
template <bool kLoop, bool kScale>
void operatorKindKeyApply(S_PARTICLE_OPERATOR* op, std::uint8_t* d, const std::uint8_t* s, float dt,
                          const S_OPERATOR_SCOPE&) {
    // The sum replaces the target instead of adding to it, so the field holds what this step
    // releases and returns to 0 in a step without keys.
    const float t = operatorKindInput(op, s);
    float v = kLoop ? operatorKindLoopingKeySum(op, t, dt) : operatorKindKeySum(op, t, t + dt);
    if (kScale) v *= operatorKindRead(d, operatorKindSigned(op, OP_KEY_SCALE));
    operatorKindWrite(d, op->out, v);
}
// Without keys nothing is left to release.
bool operatorKindKeyActive(const S_PARTICLE_OPERATOR* op, const std::uint8_t*,
                           const std::uint8_t* s, const S_OPERATOR_SCOPE&) {
    const std::uint32_t count = operatorKindWord(op, OP_KEY_COUNT);
    // This test must come first: count is unsigned, and count - 1 would wrap to a huge index when
    // there are no keys.
    if (count == 0) return false;
    // Equality still counts as active because the interval includes its start: a last key exactly
    // at the present time is yet to be released.
    return operatorKindParam(op, OP_KEYS + 8 * (count - 1)) >= operatorKindInput(op, s);
}

// Program kinds. A program that does not write its output buffer leaves the target as it was
// (the scratch buffers start at zero, which adds or changes nothing).
const std::uint8_t* operatorKindProgram(const S_PARTICLE_OPERATOR* op) {
    return op->bytes() + OP_PROGRAM;
}

void operatorKindScalarProgram(S_PARTICLE_OPERATOR* op, std::uint8_t* d, const std::uint8_t* s,
                               float, const S_OPERATOR_SCOPE& scope) {
    // The result replaces the target and the step length is ignored, unlike in the rate form
    // below.
    operatorKindWrite(d, op->out,
                      evalScalarProgram(operatorKindProgram(op), operatorKindContext(s, scope)));
}
void operatorKindScalarRateProgram(S_PARTICLE_OPERATOR* op, std::uint8_t* d, const std::uint8_t* s,
                                   float dt, const S_OPERATOR_SCOPE& scope) {
    const float rate = evalScalarProgram(operatorKindProgram(op), operatorKindContext(s, scope));
    // The program yields a change per unit of time: a stored 3 with a rate of 2 and a step of 0.5
    // becomes 4.
    operatorKindWrite(d, op->out, operatorKindRead(d, op->out) + rate * dt);
}
void operatorKindVectorProgram(S_PARTICLE_OPERATOR* op, std::uint8_t* d, const std::uint8_t* s,
                               float, const S_OPERATOR_SCOPE& scope) {
    Vector4 v;
    // The buffer starts as the target's present value, so a program that writes no output causes
    // the same four floats to be stored back. Starting from zero would clear the target instead.
    std::memcpy(&v, d + op->out, sizeof v);
    evalVectorProgram(operatorKindProgram(op), operatorKindContext(s, scope), &v);
    std::memcpy(d + op->out, &v, sizeof v);
}
void operatorKindVectorRateProgram(S_PARTICLE_OPERATOR* op, std::uint8_t* d, const std::uint8_t* s,
                                   float dt, const S_OPERATOR_SCOPE& scope) {
    // Here the buffer holds a rate, so it must start at zero: without an output, 0 x dt is added
    // and the target keeps its value.
    Vector4 v{};
    evalVectorProgram(operatorKindProgram(op), operatorKindContext(s, scope), &v);
    float target[4];
    std::memcpy(target, d + op->out, sizeof target);
    const float* rate = v.data();
    for (int c = 0; c < 4; ++c) target[c] += rate[c] * dt;
    std::memcpy(d + op->out, target, sizeof target);
}
void operatorKindMatrixProgram(S_PARTICLE_OPERATOR* op, std::uint8_t* d, const std::uint8_t* s,
                               float, const S_OPERATOR_SCOPE& scope) {
    Matrix4 m;
    // Preloaded for the same reason as in the vector kind: without an output the old matrix is
    // written back.
    std::memcpy(&m, d + op->out, sizeof m);
    evalMatrixProgram(operatorKindProgram(op), operatorKindContext(s, scope), &m);
    std::memcpy(d + op->out, &m, sizeof m);
}
// M becomes M x (I + dt P), its corner kept at 1.
void operatorKindMatrixRateProgram(S_PARTICLE_OPERATOR* op, std::uint8_t* d, const std::uint8_t* s,
                                   float dt, const S_OPERATOR_SCOPE& scope) {
    Matrix4 p{};
    evalMatrixProgram(operatorKindProgram(op), operatorKindContext(s, scope), &p);
    float a[16];
    // Indices 0, 5, 10 and 15 are the diagonal, so this builds the identity plus the scaled rate.
    // A zero P leaves the identity and therefore M unchanged.
    for (int i = 0; i < 16; ++i) a[i] = (i % 5 == 0 ? 1.0f : 0.0f) + dt * p.m[i];
    // Set after the loop so that whatever the program put in P's corner has no effect on the
    // product.
    a[15] = 1.0f;
    float m[16];
    std::memcpy(m, d + op->out, sizeof m);
    // The product needs its own array: all four columns of a row read the same old row of m, which
    // writing in place would overwrite.
    float r[16];
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += m[4 * row + k] * a[4 * k + col];
            r[4 * row + col] = sum;
        }
    }
    std::memcpy(d + op->out, r, sizeof r);
}
// v becomes v + dt (v x P), P's corner taken as 0.
void operatorKindVectorMatrixProgram(S_PARTICLE_OPERATOR* op, std::uint8_t* d,
                                     const std::uint8_t* s, float dt,
                                     const S_OPERATOR_SCOPE& scope) {
    Matrix4 p{};
    evalMatrixProgram(operatorKindProgram(op), operatorKindContext(s, scope), &p);
    // With the corner cleared, the fourth component adds nothing to its own change, in line with
    // the corner forced to 1 in the matrix rate kind.
    p.m[15] = 0.0f;
    float v[4];
    std::memcpy(v, d + op->out, sizeof v);
    // Every column reads all of the old v, so the results are gathered apart. For v = (1, 0, 0,
    // 0), a first row of P of (0, 2, 0, 0) and dt = 0.5, the second component becomes 0 + 0.5 x 2
    // = 1.
    float r[4];
    for (int col = 0; col < 4; ++col) {
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) sum += v[k] * p.m[4 * k + col];
        r[col] = v[col] + dt * sum;
    }
    std::memcpy(d + op->out, r, sizeof r);
}

// Nested kinds.
bool operatorKindNestedActive(const S_PARTICLE_OPERATOR* op, const std::uint8_t* d,
                              const std::uint8_t* s, const S_OPERATOR_SCOPE& scope) {
    return operatorKindNested(op)->isActive(d, s, scope);
}
void operatorKindByteApply(S_PARTICLE_OPERATOR* op, std::uint8_t* d, const std::uint8_t* s,
                           float dt, const S_OPERATOR_SCOPE& scope) {
    // The nested operator first leaves its float in the same destination record, and the byte is
    // then derived from it. The float stays in its own field, where the next step's nested
    // operator finds it at full precision.
    S_PARTICLE_OPERATOR* nested = operatorKindNested(op);
    nested->apply(d, s, dt, scope);
    // Truncated and wrapped, not rounded or clamped: 0.5 gives 127.5 and stores 127, while 1.5
    // gives 382.5 and stores 382 - 256 = 126.
    d[op->out] = operatorLowByte(operatorKindRead(d, nested->out) * 255.0f);
}
void operatorKindAngleApply(S_PARTICLE_OPERATOR* op, std::uint8_t* d, const std::uint8_t* s,
                            float dt, const S_OPERATOR_SCOPE& scope) {
    S_PARTICLE_OPERATOR* nested = operatorKindNested(op);
    nested->apply(d, s, dt, scope);
    // Adding half a turn before taking the fraction centres the range on zero, from -pi up to pi.
    // An angle of 3 pi / 2 gives 0.75 + 0.5 = 1.25, whose fraction 0.25 maps to pi / 2 - pi = -pi
    // / 2.
    const float u = operatorKindRead(d, nested->out) / kOperatorTwoPi + 0.5f;
    // The wrapped angle goes back to the nested operator's own field, not to this operator's out,
    // so the next step continues from the wrapped value.
    operatorKindWrite(d, nested->out, (u - std::floor(u)) * kOperatorTwoPi - kOperatorPi);
}
// Row 3 of the matrix at out moves by row 'row' times the change of the nested value.
template <int kRow>
void operatorKindMatrixRowApply(S_PARTICLE_OPERATOR* op, std::uint8_t* d, const std::uint8_t* s,
                                float dt, const S_OPERATOR_SCOPE& scope) {
    S_PARTICLE_OPERATOR* nested = operatorKindNested(op);
    // This must be read before the nested operator overwrites it, as only the difference is
    // applied. Row 3 thus keeps movement from other sources instead of being set outright.
    const float before = operatorKindRead(d, nested->out);
    nested->apply(d, s, dt, scope);
    const float change = operatorKindRead(d, nested->out) - before;
    float m[16];
    std::memcpy(m, d + op->out, sizeof m);
    // With a first row of (1, 0, 0, 0), a nested value going from 3 to 5 adds 2 to element 12.
    for (int c = 0; c < 4; ++c) m[12 + c] += m[4 * kRow + c] * change;
    std::memcpy(d + op->out, m, sizeof m);
}

// Kinds 24 and 25: the record that the reference at out locates (an emission shape the check
// accepted, its reference in words the runtime never writes); nothing outside the block.
S_EMISSION_SHAPE* operatorKindShapeTarget(const S_PARTICLE_OPERATOR* op, std::uint8_t* d,
                                          const S_OPERATOR_SCOPE& scope, S_OPERATOR_SCOPE* inner) {
    if (scope.block == nullptr) return nullptr;
    std::uint8_t* field = d + op->out;
    // The reference counts from its own word and is widened as a signed number, so it can point
    // backwards. The sum is made on integers, and no pointer is formed until the place is known to
    // lie in the block.
    const auto at = reinterpret_cast<std::uintptr_t>(field) +
                    static_cast<std::uintptr_t>(static_cast<std::intptr_t>(
                        static_cast<std::int32_t>(recordWord(field, 0))));
    const auto begin = reinterpret_cast<std::uintptr_t>(scope.block);
    const std::uint32_t blockBytes = recordWord(scope.block, 0);
    // The order matters: each test keeps the unsigned subtraction after it from wrapping. The last
    // one ensures that the shape's head fits before its size and kind are read.
    if (at < begin || at - begin > blockBytes ||
        blockBytes - (at - begin) < kEmissionShapeHeadBytes)
        return nullptr;
    std::uint8_t* target = scope.block + (at - begin);
    const std::uint32_t bytes = recordWord(target, 0);
    // The claimed size must fit in what remains of the block, and the kind must be in range
    // because kind 25 uses it to look up the shape's functions. The inner scope then takes this
    // size as its destination limit.
    if (bytes > blockBytes - (at - begin) || recordKind(target) >= kEmissionShapeKindCount)
        return nullptr;
    *inner = {scope.block, scope.sourceBytes, bytes};
    return reinterpret_cast<S_EMISSION_SHAPE*>(target);
}
template <bool kDerive>
void operatorKindShapeApply(S_PARTICLE_OPERATOR* op, std::uint8_t* d, const std::uint8_t* s,
                            float dt, const S_OPERATOR_SCOPE& scope) {
    S_OPERATOR_SCOPE inner;
    S_EMISSION_SHAPE* shape = operatorKindShapeTarget(op, d, scope, &inner);
    if (shape == nullptr) return;
    operatorKindNested(op)->apply(reinterpret_cast<std::uint8_t*>(shape), s, dt, inner);
    // This follows the nested write because the derived values must reflect the new parameters.
    // Kind 24 leaves them as they are.
    if (kDerive) emissionShapeOps(shape->kind).updateDerived(shape);
}
bool operatorKindShapeActive(const S_PARTICLE_OPERATOR* op, const std::uint8_t* d,
                             const std::uint8_t* s, const S_OPERATOR_SCOPE& scope) {
    S_OPERATOR_SCOPE inner;
    // The const is dropped only to share the lookup, which reads the record and writes nothing but
    // the inner scope. If no shape is found, the operator counts as finished.
    const S_EMISSION_SHAPE* shape =
        operatorKindShapeTarget(op, const_cast<std::uint8_t*>(d), scope, &inner);
    return shape != nullptr &&
           operatorKindNested(op)->isActive(reinterpret_cast<const std::uint8_t*>(shape), s, inner);
}

// Kind 27: the alpha of the owning group's particle, faded with the block, as a byte.
void operatorKindFadeAlphaApply(S_PARTICLE_OPERATOR* op, std::uint8_t* d, const std::uint8_t*,
                                float, const S_OPERATOR_SCOPE& scope) {
    if (scope.block == nullptr) return;
    const std::uint32_t blockBytes = recordWord(scope.block, 0);
    const std::uint32_t owner = operatorKindWord(op, OP_OWNER);
    // The tests run from left to right: the header must fit before the list is read, and the owner
    // must be a listed group before its field table is used. An unbound owner is all ones, and the
    // 64-bit sum keeps a large offset from wrapping.
    if (blockBytes < sizeof(S_PARTICLE_SYSTEM) ||
        !operatorBlockListHas(scope.block, blockBytes, OPERATOR_LIST_GROUPS, owner) ||
        std::uint64_t{owner} + kOperatorAlphaField + 4 > blockBytes)
        return;
    const auto alphaAt =
        static_cast<std::int32_t>(recordWord(scope.block, owner + kOperatorAlphaField));
    // A negative entry, or a float that would pass the end of the particle, leaves the target byte
    // untouched.
    if (alphaAt < 0 ||
        std::uint64_t{static_cast<std::uint32_t>(alphaAt)} + 4 > scope.destinationBytes)
        return;
    const float fade = recordFloat(scope.block, offsetof(S_PARTICLE_SYSTEM, fadeLevel));
    // An alpha of 0.5 at a fade level of 0.5 gives 0.25 x 255 = 63.75, stored as 63.
    d[op->out] = operatorLowByte(operatorKindRead(d, alphaAt) * fade * 255.0f);
}
// Kind 27 follows the alpha and the fade level and has no course of its own to finish, so it never
// reports work left.
bool operatorKindNeverActive(const S_PARTICLE_OPERATOR*, const std::uint8_t*, const std::uint8_t*,
                             const S_OPERATOR_SCOPE&) {
    return false;
}
// The owner's place in its block (all ones when it has none).
void operatorKindFadeAlphaBind(S_PARTICLE_OPERATOR* op, CParticleGroup* owner) {
    std::uint32_t at = 0xFFFFFFFFu;
    if (owner != nullptr) {
        const std::uint8_t* system = owner->system();
        // The addresses are compared as integers since the pointers might not belong to one
        // object. The strict upper limit keeps a real offset from equalling the all-ones mark.
        const auto self = reinterpret_cast<std::uintptr_t>(owner->bytes());
        const auto base = reinterpret_cast<std::uintptr_t>(system);
        if (system != nullptr && self >= base && self - base < 0xFFFFFFFFu)
            at = static_cast<std::uint32_t>(self - base);
    }
    // An offset is stored rather than a pointer, and the apply function resolves it against the
    // block in its scope.
    setRecordWord(op->bytes(), OP_OWNER, at);
}

// Kind 28: the emitter or force whose offset from the block's start is the word at out, when
// the nested chain fits that record (checked at every use: the word is data).
std::uint8_t* operatorKindRecordTarget(const S_PARTICLE_OPERATOR* op, const std::uint8_t* d,
                                       const S_OPERATOR_SCOPE& scope, S_OPERATOR_SCOPE* inner) {
    if (scope.block == nullptr) return nullptr;
    const std::uint32_t blockBytes = recordWord(scope.block, 0);
    // Unlike the shape reference of kinds 24 and 25, this word is unsigned and counts from the
    // start of the block, not from its own position.
    const std::uint32_t at = recordWord(d, static_cast<std::uint32_t>(op->out));
    // The list that holds the offset decides which writable rule applies. It stays null when
    // neither list has it, and the word is then refused.
    bool (*writable)(const void*, std::uint32_t, std::uint32_t) = nullptr;
    if (operatorBlockListHas(scope.block, blockBytes, OPERATOR_LIST_EMITTERS, at))
        writable = emitterRecordWritable;
    else if (operatorBlockListHas(scope.block, blockBytes, OPERATOR_LIST_FORCES, at))
        writable = forceRecordWritable;
    if (writable == nullptr || blockBytes - at < 4) return nullptr;
    std::uint8_t* target = scope.block + at;
    const std::uint32_t bytes = recordWord(target, 0);
    if (bytes > blockBytes - at) return nullptr;
    // The nested chain is checked as if the target were its destination: the limit is the target's
    // own size, and the rule receives the target as its context. The source limit is unchanged
    // because the nested input still reads the original source.
    S_OPERATOR_BOUNDS bounds;
    bounds.blockBegin = scope.block;
    bounds.blockEnd = scope.block + blockBytes;
    bounds.destinationBytes = bytes;
    bounds.sourceBytes = scope.sourceBytes;
    bounds.writable = writable;
    bounds.writableContext = target;
    const S_PARTICLE_OPERATOR* nested = operatorKindNested(op);
    // This runs for both apply and the activity test, since the word may name a different record
    // each time.
    if (!checkParticleOperator(nested->bytes(), nested->size, bounds)) return nullptr;
    *inner = {scope.block, scope.sourceBytes, bytes};
    return target;
}
void operatorKindRecordApply(S_PARTICLE_OPERATOR* op, std::uint8_t* d, const std::uint8_t* s,
                             float dt, const S_OPERATOR_SCOPE& scope) {
    S_OPERATOR_SCOPE inner;
    // A word that does not resolve skips the nested operator for this step and leaves everything
    // unchanged.
    if (std::uint8_t* target = operatorKindRecordTarget(op, d, scope, &inner))
        operatorKindNested(op)->apply(target, s, dt, inner);
}
bool operatorKindRecordActive(const S_PARTICLE_OPERATOR* op, const std::uint8_t* d,
                              const std::uint8_t* s, const S_OPERATOR_SCOPE& scope) {
    S_OPERATOR_SCOPE inner;
    const std::uint8_t* target = operatorKindRecordTarget(op, d, scope, &inner);
    return target != nullptr && operatorKindNested(op)->isActive(target, s, inner);
}

// The activity test is a parameter because plain curves end with their curve while looping ones
// stay active. Both share the hooks for the embedded curve.
constexpr S_PARTICLE_OPERATOR_OPS operatorKindCurveRow(
    void (*apply)(S_PARTICLE_OPERATOR*, std::uint8_t*, const std::uint8_t*, float,
                  const S_OPERATOR_SCOPE&),
    bool (*active)(const S_PARTICLE_OPERATOR*, const std::uint8_t*, const std::uint8_t*,
                   const S_OPERATOR_SCOPE&)) {
    return {apply, active, operatorKindCurveBegin, operatorKindCurveEnd, operatorKindNoBind};
}
constexpr S_PARTICLE_OPERATOR_OPS operatorKindProgramRow(void (*apply)(
    S_PARTICLE_OPERATOR*, std::uint8_t*, const std::uint8_t*, float, const S_OPERATOR_SCOPE&)) {
    return {apply, operatorKindAlwaysActive, operatorKindProgramBegin, operatorKindNoHook,
            operatorKindNoBind};
}
constexpr S_PARTICLE_OPERATOR_OPS operatorKindKeyRow(
    void (*apply)(S_PARTICLE_OPERATOR*, std::uint8_t*, const std::uint8_t*, float,
                  const S_OPERATOR_SCOPE&),
    bool (*active)(const S_PARTICLE_OPERATOR*, const std::uint8_t*, const std::uint8_t*,
                   const S_OPERATOR_SCOPE&)) {
    return {apply, active, operatorKindNoHook, operatorKindNoHook, operatorKindNoBind};
}
// By default the nested operator judges its activity on the parent's destination. Kinds 24, 25 and
// 28 pass their own test, as their nested operator works on another record that has to be found
// first.
constexpr S_PARTICLE_OPERATOR_OPS operatorKindNestedRow(
    void (*apply)(S_PARTICLE_OPERATOR*, std::uint8_t*, const std::uint8_t*, float,
                  const S_OPERATOR_SCOPE&),
    bool (*active)(const S_PARTICLE_OPERATOR*, const std::uint8_t*, const std::uint8_t*,
                   const S_OPERATOR_SCOPE&) = operatorKindNestedActive) {
    return {apply, active, operatorKindNestedBegin, operatorKindNestedEnd, operatorKindNoBind};
}

}  // namespace

// The position in this table is the kind number, so rows must not be reordered. Kinds 7 and 8
// behave alike, and only kind 27 has a real bind step, since it alone needs to know its owning
// group.
const S_PARTICLE_OPERATOR_OPS g_particleOperatorOps[kParticleOperatorKindCount] = {
    operatorKindCurveRow(operatorKindCurveApply<false, false>,
                         operatorKindCurveActive<false>),                                       // 0
    operatorKindCurveRow(operatorKindCurveApply<true, false>, operatorKindCurveActive<true>),   // 1
    operatorKindCurveRow(operatorKindCurveApply<false, true>, operatorKindCurveActive<false>),  // 2
    operatorKindCurveRow(operatorKindCurveApply<true, true>, operatorKindCurveActive<true>),    // 3
    operatorKindProgramRow(operatorKindScalarProgram),                                          // 4
    operatorKindKeyRow(operatorKindKeyApply<false, false>, operatorKindKeyActive),              // 5
    operatorKindProgramRow(operatorKindScalarRateProgram),                                      // 6
    operatorKindNestedRow(operatorKindByteApply),                                               // 7
    operatorKindNestedRow(operatorKindByteApply),                                               // 8
    operatorKindCurveRow(operatorKindLoopCurveApply<false, false>, operatorKindAlwaysActive),   // 9
    operatorKindCurveRow(operatorKindLoopCurveApply<true, false>, operatorKindAlwaysActive),  // 10
    operatorKindCurveRow(operatorKindLoopCurveApply<false, true>, operatorKindAlwaysActive),  // 11
    operatorKindCurveRow(operatorKindLoopCurveApply<true, true>, operatorKindAlwaysActive),   // 12
    operatorKindNestedRow(operatorKindAngleApply),                                            // 13
    operatorKindKeyRow(operatorKindKeyApply<false, true>, operatorKindKeyActive),             // 14
    operatorKindKeyRow(operatorKindKeyApply<true, false>, operatorKindAlwaysActive),          // 15
    operatorKindKeyRow(operatorKindKeyApply<true, true>, operatorKindAlwaysActive),           // 16
    operatorKindProgramRow(operatorKindVectorProgram),                                        // 17
    operatorKindProgramRow(operatorKindVectorRateProgram),                                    // 18
    operatorKindProgramRow(operatorKindMatrixProgram),                                        // 19
    operatorKindProgramRow(operatorKindMatrixRateProgram),                                    // 20
    operatorKindNestedRow(operatorKindMatrixRowApply<0>),                                     // 21
    operatorKindNestedRow(operatorKindMatrixRowApply<1>),                                     // 22
    operatorKindNestedRow(operatorKindMatrixRowApply<2>),                                     // 23
    operatorKindNestedRow(operatorKindShapeApply<false>, operatorKindShapeActive),            // 24
    operatorKindNestedRow(operatorKindShapeApply<true>, operatorKindShapeActive),             // 25
    operatorKindProgramRow(operatorKindVectorMatrixProgram),                                  // 26
    {operatorKindFadeAlphaApply, operatorKindNeverActive, operatorKindNoHook, operatorKindNoHook,
     operatorKindFadeAlphaBind},                                               // 27
    operatorKindNestedRow(operatorKindRecordApply, operatorKindRecordActive),  // 28
};

}  // namespace mgfx
