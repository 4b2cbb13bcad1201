// WIP skeleton: replaced by the spawner.
#include "gfx/effect/particle/particle_spawner.h"

namespace mgfx {

CParticleGroup* S_PARTICLE_SPAWNER::targetGroup() { return nullptr; }
S_PARTICLE_EMITTER* S_PARTICLE_SPAWNER::context() const { return nullptr; }
void S_PARTICLE_SPAWNER::setContext(S_PARTICLE_EMITTER*) {}
bool S_PARTICLE_SPAWNER::spawn(const float*, const Vector4&, const Vector4&, S_PARTICLE_EMITTER*,
                               S_EFFECT_TRANSFORM*, float) { return false; }
bool S_PARTICLE_SPAWNER::spawnWithDirection(const float*, const Vector4&, S_PARTICLE_EMITTER*) {
    return false;
}
bool S_PARTICLE_SPAWNER::spawnWithMatrix(const float*, const float*, S_PARTICLE_EMITTER*) {
    return false;
}
void S_PARTICLE_SPAWNER::reset() {}
void S_PARTICLE_SPAWNER::onMessage(std::uint32_t, std::uintptr_t) {}
float S_PARTICLE_SPAWNER::evaluate(std::uint32_t) { return 0.0f; }
std::int32_t S_PARTICLE_SPAWNER::pickValue() { return 0; }
std::int32_t S_PARTICLE_SPAWNER::pickValue3() { return 0; }
void S_PARTICLE_SPAWNER::initialVelocity(Vector4*, const float*) {}
void S_PARTICLE_SPAWNER::initialSpin(Vector4*) {}
void S_PARTICLE_SPAWNER::initialRotation(float*) {}
S_EXPR_CONTEXT S_PARTICLE_SPAWNER::programContext() const { return {}; }
bool checkParticleSpawner(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*,
                          const std::uint8_t* const*, std::uint32_t) { return false; }

}  // namespace mgfx
