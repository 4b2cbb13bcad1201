// Particle rotation modules and torque terms: the kinds, the shared integration and the checks.
#include "gfx/effect/particle/particle_rotation.h"

#include "gfx/effect/particle/particle_motion.h"

namespace mgfx {
namespace {

void rotationSkeletonBegin(S_PARTICLE_ROTATION*) {}
void rotationSkeletonApply(const S_PARTICLE_ROTATION*, CParticleGroup*, std::uint8_t*, float) {}
constexpr S_PARTICLE_ROTATION_OPS kRotationSkeletonRow{rotationSkeletonBegin,
                                                       rotationSkeletonApply};
void torqueSkeletonBegin(S_TORQUE_TERM*) {}
void torqueSkeletonEvaluate(const S_TORQUE_TERM*, CParticleGroup*, const std::uint8_t*, Vector4*,
                            float) {}
constexpr S_TORQUE_TERM_OPS kTorqueSkeletonRow{torqueSkeletonBegin, torqueSkeletonEvaluate};

}  // namespace

const S_PARTICLE_ROTATION_OPS g_particleRotationOps[kParticleRotationKindCount] = {
    kRotationSkeletonRow, kRotationSkeletonRow, kRotationSkeletonRow, kRotationSkeletonRow,
    kRotationSkeletonRow, kRotationSkeletonRow, kRotationSkeletonRow, kRotationSkeletonRow,
    kRotationSkeletonRow, kRotationSkeletonRow, kRotationSkeletonRow, kRotationSkeletonRow,
    kRotationSkeletonRow, kRotationSkeletonRow, kRotationSkeletonRow, kRotationSkeletonRow,
    kRotationSkeletonRow, kRotationSkeletonRow, kRotationSkeletonRow};
const S_TORQUE_TERM_OPS g_torqueTermOps[kTorqueTermKindCount] = {
    kTorqueSkeletonRow, kTorqueSkeletonRow, kTorqueSkeletonRow, kTorqueSkeletonRow,
    kTorqueSkeletonRow, kTorqueSkeletonRow, kTorqueSkeletonRow, kTorqueSkeletonRow,
    kTorqueSkeletonRow, kTorqueSkeletonRow, kTorqueSkeletonRow, kTorqueSkeletonRow};

void S_PARTICLE_ROTATION::begin() {}
void S_TORQUE_TERM::begin() {}
void integrateOrientation(float*, const Vector4&, float) {}

bool checkParticleRotation(const std::uint8_t*, std::uint32_t, const S_PARTICLE_MODULE_BOUNDS&) {
    return false;
}
bool checkTorqueTerm(const std::uint8_t*, std::uint32_t, const S_PARTICLE_MODULE_BOUNDS&) {
    return false;
}

}  // namespace mgfx
