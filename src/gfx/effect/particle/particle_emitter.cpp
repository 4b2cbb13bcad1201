// WIP skeleton: replaced by the emitter.
#include "gfx/effect/particle/particle_emitter.h"

#include "gfx/effect/particle/particle_spawner.h"

namespace mgfx {

S_EMISSION_SHAPE* S_PARTICLE_EMITTER::liveShape() { return nullptr; }
S_EMISSION_SHAPE* S_PARTICLE_EMITTER::pristine() { return nullptr; }
S_PARTICLE_SPAWNER* S_PARTICLE_EMITTER::link(std::uint32_t) { return nullptr; }
std::uint8_t* S_PARTICLE_EMITTER::attachmentRecord() { return nullptr; }
CEffectContainer* S_PARTICLE_EMITTER::attachmentContainer() { return nullptr; }
void S_PARTICLE_EMITTER::reset() {}
void S_PARTICLE_EMITTER::preUpdate(float) {}
void S_PARTICLE_EMITTER::update(float) {}
void S_PARTICLE_EMITTER::emit(float, float) {}
bool S_PARTICLE_EMITTER::isEmitting() { return false; }
void S_PARTICLE_EMITTER::onMessage(std::uint32_t, std::uintptr_t, std::uintptr_t) {}
void S_PARTICLE_EMITTER::velocityAt(Vector4*, const Vector4&) const {}
S_EXPR_CONTEXT S_PARTICLE_EMITTER::programContext() const { return {}; }
void S_PARTICLE_EMITTER::initDefault(void*) {}
bool S_PARTICLE_SPAWNER::spawnFromEmitter(const Vector4&, const Vector4&, S_PARTICLE_EMITTER*,
                                          const float*, float) { return false; }
bool checkParticleEmitter(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*,
                          const std::uint8_t* const*, std::uint32_t) { return false; }

}  // namespace mgfx
