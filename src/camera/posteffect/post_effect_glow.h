// The glow pass of the game's post effects: the manager's permanent glow (run before list 1 or
// 2 by the HDR mode) and kind 6, another one in a list. Screens set its HDR threshold and add
// rate when they open. It never finishes by itself. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "camera/posteffect/post_effect_base.h"

class PostEffectGlow : public PostEffectBase {
public:
    PostEffectGlow(std::int32_t type, float time, const EventCommand* cmd, std::size_t& cursor);
    void initialize() override;

    // Write "fHdrThreshold" and "fGlowAddRate" into the parameters (nothing before the shader
    // file is loaded).
    void setHdrThreshold(float value);
    void setGlowAddRate(float value);
    // The values last set.
    float hdrThreshold() const { return m_hdrThreshold; }
    float glowAddRate() const { return m_glowAddRate; }

private:
    // What the screens' settings give when they name nothing.
    float m_hdrThreshold = 0.85f;
    float m_glowAddRate = 1.0f;
};
