// Particle attribute operators: the 29 kinds.
#include "gfx/effect/particle/particle_operator.h"

namespace mgfx {
namespace {

void operatorSkeletonApply(S_PARTICLE_OPERATOR*, std::uint8_t*, const std::uint8_t*, float,
                           std::uint8_t*) {}
bool operatorSkeletonActive(const S_PARTICLE_OPERATOR*, const std::uint8_t*, const std::uint8_t*,
                            const std::uint8_t*) {
    return false;
}
void operatorSkeletonHook(S_PARTICLE_OPERATOR*) {}
void operatorSkeletonBind(S_PARTICLE_OPERATOR*, CParticleGroup*) {}

constexpr S_PARTICLE_OPERATOR_OPS kOperatorSkeletonRow{operatorSkeletonApply,
                                                       operatorSkeletonActive,
                                                       operatorSkeletonHook, operatorSkeletonHook,
                                                       operatorSkeletonBind};

}  // namespace

const S_PARTICLE_OPERATOR_OPS g_particleOperatorOps[kParticleOperatorKindCount] = {
    kOperatorSkeletonRow, kOperatorSkeletonRow, kOperatorSkeletonRow, kOperatorSkeletonRow,
    kOperatorSkeletonRow, kOperatorSkeletonRow, kOperatorSkeletonRow, kOperatorSkeletonRow,
    kOperatorSkeletonRow, kOperatorSkeletonRow, kOperatorSkeletonRow, kOperatorSkeletonRow,
    kOperatorSkeletonRow, kOperatorSkeletonRow, kOperatorSkeletonRow, kOperatorSkeletonRow,
    kOperatorSkeletonRow, kOperatorSkeletonRow, kOperatorSkeletonRow, kOperatorSkeletonRow,
    kOperatorSkeletonRow, kOperatorSkeletonRow, kOperatorSkeletonRow, kOperatorSkeletonRow,
    kOperatorSkeletonRow, kOperatorSkeletonRow, kOperatorSkeletonRow, kOperatorSkeletonRow,
    kOperatorSkeletonRow};

}  // namespace mgfx
