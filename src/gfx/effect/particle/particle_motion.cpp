// Particle motions and acceleration terms: the kinds, the rows and their checks.
#include "gfx/effect/particle/particle_motion.h"

namespace mgfx {
namespace {

void motionSkeletonBegin(S_PARTICLE_MOTION*) {}
void motionSkeletonApply(S_PARTICLE_MOTION*, CParticleGroup*, std::uint8_t*, float) {}
constexpr S_PARTICLE_MOTION_OPS kMotionSkeletonRow{motionSkeletonBegin, motionSkeletonApply};
void termSkeletonBegin(S_ACCELERATION_TERM*) {}
void termSkeletonApply(const S_ACCELERATION_TERM*, CParticleGroup*, const std::uint8_t*,
                       Vector4*, float) {}
constexpr S_ACCELERATION_TERM_OPS kTermSkeletonRow{termSkeletonBegin, termSkeletonApply};

}  // namespace

const S_PARTICLE_MOTION_OPS g_particleMotionOps[kParticleMotionRowCount] = {
    kMotionSkeletonRow, kMotionSkeletonRow, kMotionSkeletonRow, kMotionSkeletonRow,
    kMotionSkeletonRow, kMotionSkeletonRow, kMotionSkeletonRow, kMotionSkeletonRow,
    kMotionSkeletonRow, kMotionSkeletonRow, kMotionSkeletonRow, kMotionSkeletonRow};
const S_ACCELERATION_TERM_OPS g_accelerationTermOps[kAccelerationTermKindCount] = {
    kTermSkeletonRow, kTermSkeletonRow, kTermSkeletonRow, kTermSkeletonRow, kTermSkeletonRow,
    kTermSkeletonRow, kTermSkeletonRow, kTermSkeletonRow, kTermSkeletonRow, kTermSkeletonRow,
    kTermSkeletonRow, kTermSkeletonRow, kTermSkeletonRow, kTermSkeletonRow, kTermSkeletonRow,
    kTermSkeletonRow, kTermSkeletonRow};

void S_PARTICLE_MOTION::begin() {}
void S_PARTICLE_MOTION::selectRow(bool) {}
void S_PARTICLE_MOTION::apply(CParticleGroup*, std::uint8_t*, float) {}
void S_ACCELERATION_TERM::begin() {}

bool checkParticleMotion(const std::uint8_t*, std::uint32_t, const S_PARTICLE_MODULE_BOUNDS&) {
    return false;
}
bool checkAccelerationTerm(const std::uint8_t*, std::uint32_t, const S_PARTICLE_MODULE_BOUNDS&) {
    return false;
}

}  // namespace mgfx
