// Gamma and hue curves: a value of four floats blended through three key vectors (a preset row
// of the type, or vector0..2 for any other type) over the fade clock, each component optionally
// replaced by a curve read from the command (four curve numbers; a number above 0 loads).
// Game thread only.
#pragma once

#include "camera/posteffect/post_effect_base.h"
#include "scene/curve/envelope.h"

class PostEffectToneCurve : public PostEffectBase {
public:
    PostEffectToneCurve(std::int32_t type, float time, const EventCommand* cmd,
                        std::size_t& cursor);
    const Vector4& value() const { return m_value; }

protected:
    // The key vectors of the type (vector0..2 outside the presets), and the blend of them and
    // the curves at fade fraction f into the value. hueScale multiplies the first component of
    // the keys and of its curve (1 for gamma).
    void blend(float f, const Vector4* presetKeys, std::int32_t presetCount, float hueScale);

    Vector4 m_value{0.0f, 0.0f, 0.0f, 1.0f};
    vantor::VNCurve<float> m_curves[4];
};

class PostEffectGamma : public PostEffectToneCurve {
public:
    using PostEffectToneCurve::PostEffectToneCurve;
    void initialize() override;
    void update(float dt) override;
};

class PostEffectHue : public PostEffectToneCurve {
public:
    using PostEffectToneCurve::PostEffectToneCurve;
    void initialize() override;
    void update(float dt) override;
};
