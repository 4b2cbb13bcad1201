// Gamma and hue curves.
#include "camera/posteffect/post_effect_tone_curve.h"

#include "camera/posteffect/post_effect_params.h"
#include "scene/curve/easing.h"

namespace {

// key0, key1, key2 per type.
constexpr Vector4 kGammaKeys[5][3] = {
    {{1, 1, 1, 1}, {3, 3, 3, 2}, {1, 1, 1, 1}},
    {{1, 1, 1, 1}, {0.1f, 0.1f, 0.1f, 1}, {0.1f, 0.1f, 0.1f, 0}},
    {{1, 1, 1, 1}, {3, 0.1f, 0.1f, 2}, {1, 1, 1, 1}},
    {{1, 1, 1, 1}, {1, 1, 0.1f, -3}, {1, 1, 1, 1}},
    {{1, 1, 1, 1}, {3, 3, 0.1f, -3}, {1, 1, 1, 1}},
};

// First component in turns.
constexpr Vector4 kHueKeys[7][3] = {
    {{0, 1, 1, 1}, {0.5f, 1, 1, 1}, {1, 1, 1, 1}},
    {{0, 0.5f, 1, 1.5f}, {0.5f, 0.3f, 1, 2}, {1, 0.5f, 1, 1.5f}},
    {{0, 1, 1, 1}, {0, 0, 0.5f, 2}, {0, 1, 1, 1}},
    {{0, 1, 1, 1}, {0, -3, 3, 1}, {0, 1, 1, 1}},
    {{0, 1, 1, 1}, {0, -3, 1, 3}, {0, 1, 1, 1}},
    {{0, 1, 1, 1}, {-0.25f, 1, 1, 1}, {-0.5f, 1, 1, 0}},
    {{0.5f, 1, 1, 0}, {0.25f, 1, 1, 1}, {0, 1, 1, 1}},
};

// Indexes x, y, z, w as an array, so the four floats must lie side by side; i must be 0 to 3.
float& component(Vector4& v, int i) { return (&v.x)[i]; }

// The curve's value at fraction f of its run.
float curveAt(const vantor::VNCurve<float>& curve, float f) {
    // The unsigned cast makes a negative easing number fail the test too, so only 0 to 30 take
    // this branch.
    if (static_cast<std::uint32_t>(curve.easing()) <= 30u) {
        const float length = curve.getLength();
        // A curve without length gives its end value, so no zero duration reaches the easing
        // function.
        const float eased =
            length > 0.0f ? vantor::evaluateEasing(curve.easing(), f * length, 0.0f, 1.0f, length)
                          : 1.0f;
        return curve.startValue() + (curve.endValue() - curve.startValue()) * eased;
    }
    return curve.evaluateAt(f);
}

}  // namespace

PostEffectToneCurve::PostEffectToneCurve(std::int32_t type, float time, const EventCommand* cmd,
                                         std::size_t& cursor)
    : PostEffectBase(type, time) {
    if (cmd == nullptr) return;
    // One number per component in x, y, z, w order, each read through the caller's cursor.
    for (vantor::VNCurve<float>& curve : m_curves) {
        std::int32_t number = 0;
        readNextArg(cmd, cursor, number);
        if (number > 0) curve.start(number, 0.0f, 1.0f, 1.0f);
    }
}

void PostEffectToneCurve::blend(float f, const Vector4* presetKeys, std::int32_t presetCount,
                                float hueScale) {
    Vector4 keys[3];
    for (int k = 0; k < 3; ++k) {
        // Three keys per type in a flat table: type 2, key 1 is element 7.
        keys[k] = m_type >= 0 && m_type < presetCount ? presetKeys[m_type * 3 + k] : m_vector[k];
        // Scales the local copy, so the preset stays in turns: 0.5 becomes 180 at a scale of 360.
        keys[k].x *= hueScale;
    }
    const float g = 2.0f * f;
    for (int i = 0; i < 4; ++i) {
        float& out = component(m_value, i);
        if (g <= 1.0f) {
            // Quick start, slow arrival at the middle key: f = 0.25 gives g = 0.5 and r = 0.75, so
            // x of gamma type 0 is 3 * 0.75 + 1 * 0.25 = 2.5.
            const float r = 1.0f - (1.0f - g) * (1.0f - g);
            out = component(keys[1], i) * r + component(keys[0], i) * (1.0f - r);
        } else {
            // Starts at 0 where r ended at 1, so the halves meet on the middle key without a jump.
            const float u = (g - 1.0f) * (g - 1.0f);
            out = component(keys[2], i) * u + component(keys[1], i) * (1.0f - u);
        }
        if (m_curves[i].isRunning()) out = curveAt(m_curves[i], f) * (i == 0 ? hueScale : 1.0f);
    }
}

void PostEffectGamma::initialize() {
    loadPostEffect("PostEffectGamma.zps");
    setPostEffectVector(*this, "f4GammaParam", m_value);
}

void PostEffectGamma::update(float dt) {
    if (isDone()) return;
    blend(advanceFade(dt), &kGammaKeys[0][0], 5, 1.0f);
    // Inverts a copy, so value() keeps the blended gamma; w goes out uninverted.
    Vector4 out = m_value;
    for (int i = 0; i < 3; ++i) {
        float& c = component(out, i);
        // Keeps the division below off zero: a component of 0 is sent as about 1000.
        if (c == 0.0f) c = 0.001f;
        c = 1.0f / c;
    }
    setPostEffectVector(*this, "f4GammaParam", out);
}

void PostEffectHue::initialize() {
    loadPostEffect("PostEffectHue.zps");
    setPostEffectVector(*this, "f4HsvParam", m_value);
}

void PostEffectHue::update(float dt) {
    if (isDone()) return;
    // The count must match the table's rows, because blend sees only a pointer to the first key.
    blend(advanceFade(dt), &kHueKeys[0][0], 7, 360.0f);
    setPostEffectVector(*this, "f4HsvParam", m_value);
}
