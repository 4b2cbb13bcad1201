// Old-film toning: desaturation, toning strength and a light and a dark colour, from a preset
// (type clamped to 0..1) or, for a negative type with a command, from its words. Game thread
// only.
#pragma once

#include "camera/posteffect/post_effect_base.h"

class PostEffectSepiaOld : public PostEffectBase {
public:
    PostEffectSepiaOld(std::int32_t type, float time, const EventCommand* cmd, std::size_t& cursor);
    void initialize() override;
    void update(float dt) override;

    float desat() const { return m_desat; }
    float toned() const { return m_toned; }
    const Vector4& lightColor() const { return m_light; }
    const Vector4& darkColor() const { return m_dark; }

private:
    float m_desat = 0.5f;
    float m_toned = 1.0f;
    Vector4 m_light{1.0f, 0.9f, 0.5f, 1.0f};
    Vector4 m_dark{0.2f, 0.05f, 0.0f, 1.0f};
};
