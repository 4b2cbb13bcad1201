// Particle region tests: reset, update, the per-particle test and its five actions.
#include "gfx/effect/particle/particle_region.h"

#include "gfx/effect/particle/particle_motion.h"

namespace mgfx {
namespace {

void regionSkeletonAction(S_PARTICLE_REGION_TEST*, CParticleGroup*, std::uint8_t*, const float*) {}

}  // namespace

const RegionTestAction g_regionTestActions[kRegionTestActionCount] = {
    regionSkeletonAction, regionSkeletonAction, regionSkeletonAction, regionSkeletonAction,
    regionSkeletonAction};

void S_PARTICLE_REGION_TEST::reset(const CEffectContainer*) {}
void S_PARTICLE_REGION_TEST::update(const CEffectContainer*, float) {}
void S_PARTICLE_REGION_TEST::testParticle(CParticleGroup*, std::uint8_t*) {}

bool checkParticleRegionTest(const std::uint8_t*, std::uint32_t, const S_PARTICLE_MODULE_BOUNDS&) {
    return false;
}

}  // namespace mgfx
