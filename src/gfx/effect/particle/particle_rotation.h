// Particle rotation modules and torque terms: how a particle's orientation turns (integrating
// an angular velocity rigidly with an inertia and a sum of torque terms, or from a vector source
// or a program; facing a direction or the velocity) and how its world matrix is composed from
// the orientation, a local offset, its emitter's node and a pivot.
//
// Records are used in place in the effect data: size, kind, the bound row (bytes 8 to 15; stored
// by begin, compared, never followed), a word not read, then the kind's words from byte 16.
// Attributes are the group's field table entries; the check requires those a kind uses. A
// singular inertia leaves the angular velocity unchanged for that step. Game thread only.
#pragma once

#include <cstdint>

#include "gfx/model/gfx_math.h"

namespace mgfx {

class CParticleGroup;
struct S_PARTICLE_MODULE_BOUNDS;
struct S_PARTICLE_ROTATION;
struct S_TORQUE_TERM;

constexpr std::uint32_t kParticleRotationKindCount = 19;
constexpr std::uint32_t kTorqueTermKindCount = 12;

struct S_PARTICLE_ROTATION_OPS {
    void (*begin)(S_PARTICLE_ROTATION* rotation);
    void (*apply)(const S_PARTICLE_ROTATION* rotation, CParticleGroup* group,
                  std::uint8_t* particle, float dt);
};
extern const S_PARTICLE_ROTATION_OPS g_particleRotationOps[kParticleRotationKindCount];

struct S_TORQUE_TERM_OPS {
    void (*begin)(S_TORQUE_TERM* term);
    void (*evaluate)(const S_TORQUE_TERM* term, CParticleGroup* group,
                     const std::uint8_t* particle, Vector4* sum, float dt);
};
extern const S_TORQUE_TERM_OPS g_torqueTermOps[kTorqueTermKindCount];

struct S_PARTICLE_ROTATION {
    std::uint32_t size;
    std::uint32_t kind;
    std::uint8_t rowBytes[8];

    void begin();
    void apply(CParticleGroup* group, std::uint8_t* particle, float dt) const {
        g_particleRotationOps[kind].apply(this, group, particle, dt);
    }
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(this); }
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(this); }
};

struct S_TORQUE_TERM {
    std::uint32_t size;
    std::uint32_t kind;
    std::uint8_t rowBytes[8];

    void begin();
    void evaluate(CParticleGroup* group, const std::uint8_t* particle, Vector4* sum,
                  float dt) const {
        g_torqueTermOps[kind].evaluate(this, group, particle, sum, dt);
    }
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(this); }
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(this); }
};

// R's first three rows turned by the rotation about w x dt with an angle of atan |w dt|; nothing
// when |w dt| is 0. R is a 4x4 of row vectors.
void integrateOrientation(float* r, const Vector4& w, float dt);

// As checkParticleMotion (particle_motion.h), for the two families.
bool checkParticleRotation(const std::uint8_t* record, std::uint32_t available,
                           const S_PARTICLE_MODULE_BOUNDS& bounds);
bool checkTorqueTerm(const std::uint8_t* record, std::uint32_t available,
                     const S_PARTICLE_MODULE_BOUNDS& bounds);

}  // namespace mgfx
