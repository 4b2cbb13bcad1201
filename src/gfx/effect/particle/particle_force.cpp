// Particle forces: the kinds, the root and child updates and the messages.
#include "gfx/effect/particle/particle_force.h"

#include "gfx/effect/particle/effect_record.h"

namespace mgfx {
namespace {

void forceSkeletonEvaluate(const S_PARTICLE_FORCE*, Vector4* out, const float*,
                           const S_EFFECT_TRANSFORM*) {
    *out = {0.0f, 0.0f, 0.0f, 0.0f};
}
void forceSkeletonReset(S_PARTICLE_FORCE*) {}
void forceSkeletonUpdate(S_PARTICLE_FORCE*, float, std::uint8_t*) {}
constexpr S_PARTICLE_FORCE_OPS kForceSkeletonRow{forceSkeletonEvaluate, forceSkeletonReset,
                                                 forceSkeletonUpdate};

}  // namespace

const S_PARTICLE_FORCE_OPS g_particleForceOps[kParticleForceKindCount] = {
    kForceSkeletonRow, kForceSkeletonRow, kForceSkeletonRow, kForceSkeletonRow,
    kForceSkeletonRow, kForceSkeletonRow, kForceSkeletonRow, kForceSkeletonRow,
    kForceSkeletonRow, kForceSkeletonRow, kForceSkeletonRow, kForceSkeletonRow,
    kForceSkeletonRow, kForceSkeletonRow, kForceSkeletonRow, kForceSkeletonRow,
    kForceSkeletonRow, kForceSkeletonRow, kForceSkeletonRow, kForceSkeletonRow};

std::uint32_t S_PARTICLE_FORCE::kind() const { return recordWord(bytes(), KIND); }
void S_PARTICLE_FORCE::resetRoot() {}
void S_PARTICLE_FORCE::updateRoot(float, std::uint8_t*) {}
void S_PARTICLE_FORCE::onMessage(std::uint32_t, std::uintptr_t) {}
void S_PARTICLE_FORCE::updateChild(float, const S_PARTICLE_FORCE*, std::uint8_t*) {}
void S_PARTICLE_FORCE::attach(std::uint8_t*) {}
void S_PARTICLE_FORCE::reapplyAttachment() {}
S_EFFECT_TRANSFORM* S_PARTICLE_FORCE::transform() { return nullptr; }
const S_EFFECT_TRANSFORM* S_PARTICLE_FORCE::transform() const { return nullptr; }
std::uint32_t S_PARTICLE_FORCE::childCount() const { return 0; }
S_PARTICLE_FORCE* S_PARTICLE_FORCE::child(std::uint32_t) { return nullptr; }
const S_PARTICLE_FORCE* S_PARTICLE_FORCE::child(std::uint32_t) const { return nullptr; }

std::uint32_t particleForceSize(std::uint32_t) { return 0; }
bool forceRecordWritable(const void*, std::uint32_t, std::uint32_t) { return false; }

}  // namespace mgfx
