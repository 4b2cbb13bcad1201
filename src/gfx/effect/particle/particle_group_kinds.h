// The kind-specific operations that fill the rows of the particle groups' operation table, and
// the own parameter words of the particle-less kinds 10 and 11.
//
// Each function is called through its row (particleGroupOps) with a group of the kinds named
// beside it; none checks the kind again. Game thread only.
#pragma once

#include <cstdint>

#include "gfx/effect/particle/particle_group.h"

namespace mgfx {

// Per-particle steps (kinds 0 and 1; kind 2).
void updateSpriteParticle(CParticleGroup* group, std::uint8_t* particle, float dt);
void updateQuadParticle(CParticleGroup* group, std::uint8_t* particle, float dt);

// Messages (kinds 0 and 2; kind 1; kind 10; kind 11).
std::int32_t handleSpriteMessage(CParticleGroup* group, std::uint32_t code, S_EFFECT_VALUE* value,
                                 std::uintptr_t extra);
std::int32_t handleSpriteMessage1(CParticleGroup* group, std::uint32_t code, S_EFFECT_VALUE* value,
                                  std::uintptr_t extra);
std::int32_t handlePlainMessage10(CParticleGroup* group, std::uint32_t code, S_EFFECT_VALUE* value,
                                  std::uintptr_t extra);
std::int32_t handlePlainMessage11(CParticleGroup* group, std::uint32_t code, S_EFFECT_VALUE* value,
                                  std::uintptr_t extra);

// Parameter blocks of kinds 10 and 11: their own words between the block and the render
// description (set: block → template; get: template → block, and a zero at block byte 12 for
// kind 10, 28 for kind 11). A block spans kPlainParameterBlockBytes10 / 11 bytes; the render
// description at least kPlainTemplateBytes10 / 11 (the block check sees to it). Any other kind:
// nothing.
constexpr std::uint32_t kPlainParameterBlockBytes10 = 32;
constexpr std::uint32_t kPlainParameterBlockBytes11 = 56;
constexpr std::uint32_t kPlainTemplateBytes10 = 76;
constexpr std::uint32_t kPlainTemplateBytes11 = 100;
void setPlainParameterBlock(CParticleGroup* group, const std::uint8_t* block);
void getPlainParameterBlock(CParticleGroup* group, std::uint8_t* block);

}  // namespace mgfx
