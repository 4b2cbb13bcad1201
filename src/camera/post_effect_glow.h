// The permanent glow pass of the game's post effects: its HDR threshold and its add rate, which
// screens set when they open.
//
// Provisional: the two values are kept; the glow's post-effect file and its parameter writes
// come with the game's post-effect kinds. Game thread only.
#pragma once

#include "scene/posteffect/post_effect_manager.h"

class PostEffectGlow : public vantor::VNPostEffectObject {
public:
    // Endless: the glow never finishes.
    PostEffectGlow() : vantor::VNPostEffectObject(-1.0f) {}

    void setHdrThreshold(float value) { m_hdrThreshold = value; }
    void setGlowAddRate(float value) { m_glowAddRate = value; }
    float hdrThreshold() const { return m_hdrThreshold; }
    float glowAddRate() const { return m_glowAddRate; }

private:
    // What the screens' settings give when they name nothing.
    float m_hdrThreshold = 0.85f;
    float m_glowAddRate = 1.0f;
};
