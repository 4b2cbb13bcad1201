// The glow pass of the game's post effects.
#include "camera/posteffect/post_effect_glow.h"

#include "camera/posteffect/post_effect_params.h"

// Loads the glow shader and passes two settings on to it; each setter stores its value before
// writing, so the getters answer even when no shader file is loaded.
PostEffectGlow::PostEffectGlow(std::int32_t type, float time, const EventCommand*, std::size_t&)
    : PostEffectBase(type, time) {}

void PostEffectGlow::initialize() { loadPostEffect("PostEffectGlow.zps"); }

void PostEffectGlow::setHdrThreshold(float value) {
    m_hdrThreshold = value;
    setPostEffectFloat(*this, "fHdrThreshold", value);
}

void PostEffectGlow::setGlowAddRate(float value) {
    m_glowAddRate = value;
    setPostEffectFloat(*this, "fGlowAddRate", value);
}
