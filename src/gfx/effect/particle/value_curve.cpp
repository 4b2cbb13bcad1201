// Value curves: the twelve kinds' value, scaled value and still-active operations, and the checks.
#include "gfx/effect/particle/value_curve.h"

#include <cstring>

namespace mgfx {

namespace {

inline float curveClamp01(float v) {
    if (v <= 0.0f) return 0.0f;
    if (v >= 1.0f) return 1.0f;
    return v;
}
inline float curveSmooth(float u) { return u * u * (3.0f - 2.0f * u); }
inline float curveMin1(float u) { return u < 1.0f ? u : 1.0f; }
// One implicit step of an exponential approach toward the target.
inline float curveDamp(float v, float target, float k, float h) {
    return (v - target) / (k * h + 1.0f) + target;
}

// Where a damped phase that starts at 'start' begins: the step that contains the start begins
// from the start value and covers only the part after it; before the start the start value is
// the answer (done).
struct CurvePhase {
    float v;
    float step;
    bool done;
};
inline CurvePhase curveStart(float previous, float t, float dt, float start, float startValue) {
    const float h = t - start;
    if (dt >= h) return {startValue, h, h <= 0.0f};
    return {previous, dt, false};
}

// The ramps of the one- and two-ramp kinds.
inline float curveLinearRamp(const float* p, float t) { return curveClamp01(p[1] * t + p[0]); }
inline float curveSmoothRamp(const float* p, float t) { return curveSmooth(curveLinearRamp(p, t)); }
inline float curveSecondLinear(const float* p, float t) { return curveClamp01(p[3] * t + p[2]); }
inline float curveSecondSmooth(const float* p, float t) {
    return curveSmooth(curveSecondLinear(p, t));
}

// --- Scaled values; value is scaled value with scale 1 (a product by 1 is exact) ------------

// Kinds 0 and 2: o1, k1, base, amp.
template <float (*Ramp)(const float*, float)>
float curveOneRamp(const S_EFFECT_CURVE* c, float, float t, float s, float) {
    return c->p[2] * s + c->p[3] * s * Ramp(c->p, t);
}

// Kind 1: t0, k1, y0, target.
float curveDamped(const S_EFFECT_CURVE* c, float previous, float t, float s, float dt) {
    const CurvePhase phase = curveStart(previous, t, dt, c->p[0], c->p[2] * s);
    if (phase.done) return phase.v;
    return curveDamp(phase.v, c->p[3] * s, c->p[1], phase.step);
}

// Kinds 3, 5, 9, 11: o1, k1, o2, k2, base, a1, a2.
template <float (*First)(const float*, float), float (*Second)(const float*, float)>
float curveTwoRamps(const S_EFFECT_CURVE* c, float, float t, float s, float) {
    return c->p[4] * s + c->p[5] * s * First(c->p, t) + c->p[6] * s * Second(c->p, t);
}

// Kinds 4 and 10: o1, k1, t1, k2, base, a1, second target; the ramp until t1, then damped.
template <float (*First)(const float*, float)>
float curveRampThenDamped(const S_EFFECT_CURVE* c, float previous, float t, float s, float dt) {
    const float ramp = c->p[4] * s + c->p[5] * s * First(c->p, t);
    const CurvePhase phase = curveStart(previous, t, dt, c->p[2], ramp);
    if (phase.done) return phase.v;
    return curveDamp(phase.v, c->p[6] * s, c->p[3], phase.step);
}

// Kinds 6 and 8: t0, k1, o2, k2, y0, first target, a2. The start rule comes first; then, once the
// second ramp k2 t + o2 is above 0, the ramp from the first target; until then the damped step.
template <float (*Shape)(float)>
float curveDampedThenRamp(const S_EFFECT_CURVE* c, float previous, float t, float s, float dt) {
    const CurvePhase phase = curveStart(previous, t, dt, c->p[0], c->p[4] * s);
    if (phase.done) return phase.v;
    const float u = c->p[3] * t + c->p[2];
    if (u > 0.0f) return c->p[5] * s + c->p[6] * s * Shape(curveMin1(u));
    return curveDamp(phase.v, c->p[5] * s, c->p[1], phase.step);
}
inline float curveIdentity(float u) { return u; }

// Kind 7: t0, k1, t1, k2, y0, first target, second target. The step that contains t1 takes the
// first phase over its whole length, then the second over the part after t1.
float curveDampedDamped(const S_EFFECT_CURVE* c, float previous, float t, float s, float dt) {
    CurvePhase phase = curveStart(previous, t, dt, c->p[0], c->p[4] * s);
    if (phase.done) return phase.v;
    const float h2 = t - c->p[2];
    if (phase.step >= h2) {
        phase.v = curveDamp(phase.v, c->p[5] * s, c->p[1], phase.step);
        if (h2 <= 0.0f) return phase.v;
        phase.step = h2;
    }
    return curveDamp(phase.v, c->p[6] * s, c->p[3], phase.step);
}

template <float (*Scaled)(const S_EFFECT_CURVE*, float, float, float, float)>
float curveValue(const S_EFFECT_CURVE* c, float previous, float t, float dt) {
    return Scaled(c, previous, t, 1.0f, dt);
}

// --- Still active --------------------------------------------------------------------------

bool curveOneRampActive(const S_EFFECT_CURVE* c, float t) {
    return c->p[1] * t + c->p[0] < 1.0f || c->p[2] + c->p[3] > kEffectCurveEpsilon;
}
// Eight time constants after the start.
bool curveDampedActive(const S_EFFECT_CURVE* c, float t) {
    return t < 8.0f / c->p[1] + c->p[0] || c->p[3] > kEffectCurveEpsilon;
}
bool curveTwoRampActive(const S_EFFECT_CURVE* c, float t) {
    return c->p[3] * t + c->p[2] < 1.0f || c->p[4] + c->p[5] + c->p[6] > kEffectCurveEpsilon;
}
bool curveSecondDampedActive(const S_EFFECT_CURVE* c, float t) {
    return t < 8.0f / c->p[3] + c->p[2] || c->p[6] > kEffectCurveEpsilon;
}

void curveNoHook(S_EFFECT_CURVE*) {}

template <float (*Scaled)(const S_EFFECT_CURVE*, float, float, float, float),
          bool (*Active)(const S_EFFECT_CURVE*, float)>
constexpr S_EFFECT_CURVE_OPS curveRow() {
    return {curveValue<Scaled>, Scaled, Active, curveNoHook, curveNoHook};
}

constexpr std::uint32_t kCurveSizes[kEffectCurveKindCount] = {32, 32, 32, 44, 44, 44,
                                                              44, 44, 44, 44, 44, 44};

}  // namespace

const S_EFFECT_CURVE_OPS g_effectCurveOps[kEffectCurveKindCount] = {
    curveRow<curveOneRamp<curveLinearRamp>, curveOneRampActive>(),
    curveRow<curveDamped, curveDampedActive>(),
    curveRow<curveOneRamp<curveSmoothRamp>, curveOneRampActive>(),
    curveRow<curveTwoRamps<curveLinearRamp, curveSecondLinear>, curveTwoRampActive>(),
    curveRow<curveRampThenDamped<curveLinearRamp>, curveSecondDampedActive>(),
    curveRow<curveTwoRamps<curveLinearRamp, curveSecondSmooth>, curveTwoRampActive>(),
    curveRow<curveDampedThenRamp<curveIdentity>, curveTwoRampActive>(),
    curveRow<curveDampedDamped, curveSecondDampedActive>(),
    curveRow<curveDampedThenRamp<curveSmooth>, curveTwoRampActive>(),
    curveRow<curveTwoRamps<curveSmoothRamp, curveSecondLinear>, curveTwoRampActive>(),
    curveRow<curveRampThenDamped<curveSmoothRamp>, curveSecondDampedActive>(),
    curveRow<curveTwoRamps<curveSmoothRamp, curveSecondSmooth>, curveTwoRampActive>(),
};

std::uint32_t effectCurveSize(std::uint32_t kind) {
    return kind < kEffectCurveKindCount ? kCurveSizes[kind] : 0;
}

void S_EFFECT_CURVE::begin() {
    if (begun != 0) return;
    begun = 1;
    operations().beginHook(this);
}

void S_EFFECT_CURVE::end() {
    if (begun == 0) return;
    operations().endHook(this);
    begun = 0;
}

bool checkEffectCurve(const void* record, std::uint32_t available) {
    if (record == nullptr || reinterpret_cast<std::uintptr_t>(record) % 4 != 0) return false;
    if (available < kEffectCurveHeadBytes) return false;
    std::uint32_t size = 0;
    std::uint32_t kind = 0;
    std::memcpy(&size, record, 4);
    std::memcpy(&kind, static_cast<const std::uint8_t*>(record) + 4, 4);
    if (kind >= kEffectCurveKindCount) return false;
    return size >= kCurveSizes[kind] && size <= available;
}

bool checkEmbeddedEffectCurve(const void* parent, std::uint32_t parentBytes, std::uint32_t at) {
    if (parent == nullptr || at > parentBytes) return false;
    return checkEffectCurve(static_cast<const std::uint8_t*>(parent) + at, parentBytes - at);
}

}  // namespace mgfx
