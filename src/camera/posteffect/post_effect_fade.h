// Fades to and from a colour (PostEffectFade) and colour tints (PostEffectColor). A type picks a
// preset (clamped to the presets); a negative type with a command reads start r, g, b, a and end
// r, g, b, a as colour words where 128 is 1.0. Game thread only.
#pragma once

#include "camera/posteffect/post_effect_base.h"

class PostEffectFade : public PostEffectBase {
public:
    PostEffectFade(std::int32_t type, float time, const EventCommand* cmd, std::size_t& cursor);
    void initialize() override;
    void update(float dt) override;

    const Vector4& startColor() const { return m_start; }
    const Vector4& endColor() const { return m_end; }
    float rate() const { return m_rate; }

private:
    Vector4 m_start{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_end{0.0f, 0.0f, 0.0f, 1.0f};
    float m_rate = 0.0f;
};

class PostEffectColor : public PostEffectBase {
public:
    PostEffectColor(std::int32_t type, float time, const EventCommand* cmd, std::size_t& cursor);
    void initialize() override;
    void update(float dt) override;

    const Vector4& startColor() const { return m_start; }
    const Vector4& endColor() const { return m_end; }
    const Vector4& currentColor() const { return m_current; }

private:
    Vector4 m_current{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_start{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_end{0.0f, 0.0f, 0.0f, 1.0f};
};

// Four colour words (128 = 1.0) from the cursor on; a missing word keeps 128.
Vector4 readPostEffectColor(const EventCommand* cmd, std::size_t& cursor);
