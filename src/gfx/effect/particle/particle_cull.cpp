// Particle culling and registration of the sprite, quad, trail and chain kinds.
#include "gfx/effect/particle/particle_cull.h"

#include "gfx/effect/effect_camera.h"

namespace mgfx {

S_CULL_VIEW makeCullView(const CEffectCamera&) { return S_CULL_VIEW{}; }
void drawSpriteParticles(CParticleGroup*, IEffectEngine*, CEffectCamera*) {}
void drawSpriteParticles1(CParticleGroup*, IEffectEngine*, CEffectCamera*) {}
void drawQuadParticles(CParticleGroup*, IEffectEngine*, CEffectCamera*) {}
void drawTrailParticles(CParticleGroup*, IEffectEngine*, CEffectCamera*) {}
void drawChainParticles(CParticleGroup*, IEffectEngine*, CEffectCamera*) {}
bool cullSprite(const S_CULL_VIEW&, const std::uint8_t*, bool, float*) { return false; }
bool cullQuad(const S_CULL_VIEW&, const std::uint8_t*, float*) { return false; }
bool cullTrail(const S_CULL_VIEW&, const std::uint8_t*, std::uint32_t, std::uint32_t,
               std::uint32_t, std::uint32_t, std::uint32_t, float*) {
    return false;
}

}  // namespace mgfx
