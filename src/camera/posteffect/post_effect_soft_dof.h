// The soft depth of field (kind 17): blurs what lies away from a focus length with a hexagonal
// bokeh. Every frame it feeds the shader the scene depth, the followed camera's field of view and
// clip distances, an aperture and an eye-to-target focus length that a curve moves over time.
// Without a camera it writes no focus parameters. Game thread only.
#pragma once

#include "camera/posteffect/post_effect_base.h"
#include "scene/curve/envelope.h"

class PostEffectSoftDOF : public PostEffectBase {
public:
    static constexpr const char* kShaderFile = "PostEffectDOF.zps";
    static constexpr float kHexInclination = 15.0f;
    static constexpr float kHexScale = 0.15f;

    // With a command: aperture /100, curve number, start and end length (world units) and time
    // factor /100. Without one: aperture 1.0 and the curve numbered by type at a constant 1.0.
    PostEffectSoftDOF(std::int32_t type, float time, const EventCommand* cmd, std::size_t& cursor);
    void initialize() override;
    void update(float dt) override;

    // Restarts the focus length: a curve-table entry, or easing number - 72 over timeFactor s.
    void setFocusCurve(std::int32_t curve, float start, float end, float timeFactor);
    // The camera must outlive the effect; null follows none.
    void setCamera(const mgfx::CCamera* camera) { m_camera = camera; }

    const mgfx::CCamera* camera() const { return m_camera; }
    float aperture() const { return m_aperture; }
    const vantor::VNCurve<float>& focusCurve() const { return m_focus; }

private:
    const mgfx::CCamera* m_camera = nullptr;
    vantor::VNCurve<float> m_focus;
    float m_aperture = 0.0f;
};
