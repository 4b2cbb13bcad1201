// Value curves: a particle attribute as a function of its age, twelve kinds (one or two ramps,
// linear or smoothstep, or an implicit damped approach that needs the previous value and the
// time step), each a row of five operations, and the curve embedded in another record.
//
// A record is used in place in the effect data: size, kind, a word not read, the begun flag, then
// the parameters p0..p3 (kinds 0 to 2) or p0..p6 (kinds 3 to 11) from byte 16. checkEffectCurve
// must accept a record before the operations see it; they trust its kind. A zero or negative rate
// or width is a data error that gives non-finite values, never a trap. Pure functions of their
// arguments apart from the begun flag; any thread, one record at a time.
#pragma once

#include <cstdint>

namespace mgfx {

struct S_EFFECT_CURVE;

constexpr std::uint32_t kEffectCurveKindCount = 12;
constexpr std::uint32_t kEffectCurveHeadBytes = 16;
// The still-active test's margin above 0.
constexpr float kEffectCurveEpsilon = 0.0011920929f;

enum : std::uint32_t {
    EFFECT_CURVE_LINEAR = 0,
    EFFECT_CURVE_DAMPED = 1,
    EFFECT_CURVE_SMOOTH = 2,
    EFFECT_CURVE_LINEAR_LINEAR = 3,
    EFFECT_CURVE_LINEAR_DAMPED = 4,
    EFFECT_CURVE_LINEAR_SMOOTH = 5,
    EFFECT_CURVE_DAMPED_LINEAR = 6,
    EFFECT_CURVE_DAMPED_DAMPED = 7,
    EFFECT_CURVE_DAMPED_SMOOTH = 8,
    EFFECT_CURVE_SMOOTH_LINEAR = 9,
    EFFECT_CURVE_SMOOTH_DAMPED = 10,
    EFFECT_CURVE_SMOOTH_SMOOTH = 11,
};

// A kind's five operations, in table order. Scaled value is value with every value parameter
// (base, amplitudes, start value, targets) multiplied by scale.
struct S_EFFECT_CURVE_OPS {
    float (*value)(const S_EFFECT_CURVE* curve, float previous, float t, float dt);
    float (*scaledValue)(const S_EFFECT_CURVE* curve, float previous, float t, float scale,
                         float dt);
    bool (*stillActive)(const S_EFFECT_CURVE* curve, float t);
    void (*beginHook)(S_EFFECT_CURVE* curve);
    void (*endHook)(S_EFFECT_CURVE* curve);
};

extern const S_EFFECT_CURVE_OPS g_effectCurveOps[kEffectCurveKindCount];

// Bytes a kind's record needs (32 for kinds 0 to 2, 44 for 3 to 11), 0 outside the table.
std::uint32_t effectCurveSize(std::uint32_t kind);

struct S_EFFECT_CURVE {
    std::uint32_t size;
    std::uint32_t kind;
    std::uint32_t unused;
    std::uint32_t begun;  // any non-zero value counts as set
    float p[7];           // kinds 0 to 2 have only p0..p3

    const S_EFFECT_CURVE_OPS& operations() const { return g_effectCurveOps[kind]; }
    float value(float previous, float t, float dt) const {
        return operations().value(this, previous, t, dt);
    }
    float scaledValue(float previous, float t, float scale, float dt) const {
        return operations().scaledValue(this, previous, t, scale, dt);
    }
    bool stillActive(float t) const { return operations().stillActive(this, t); }
    // When the flag is clear: set it and call the kind's begin hook.
    void begin();
    // When the flag is set: call the kind's end hook and clear it.
    void end();
};
static_assert(sizeof(S_EFFECT_CURVE) == 44);

// True when a record of 'available' bytes may be used: 4-byte aligned, kind 0..11, size word at
// least the kind's size and within 'available'.
bool checkEffectCurve(const void* record, std::uint32_t available);

// The curve embedded at byte 'at' of another record (an operator's, for one).
inline S_EFFECT_CURVE* embeddedEffectCurve(std::uint8_t* record, std::uint32_t at) {
    return reinterpret_cast<S_EFFECT_CURVE*>(record + at);
}
inline const S_EFFECT_CURVE* embeddedEffectCurve(const std::uint8_t* record, std::uint32_t at) {
    return reinterpret_cast<const S_EFFECT_CURVE*>(record + at);
}
inline float embeddedCurveValue(const std::uint8_t* record, std::uint32_t at, float previous,
                                float t, float dt) {
    return embeddedEffectCurve(record, at)->value(previous, t, dt);
}
// True when the curve at 'at' lies inside the parent's 'parentBytes' and passes checkEffectCurve
// within them.
bool checkEmbeddedEffectCurve(const void* parent, std::uint32_t parentBytes, std::uint32_t at);

}  // namespace mgfx
