// Particle motions and acceleration terms: how a group moves each live particle every frame
// (physics summing acceleration terms, a velocity from a vector source or a program, a position
// from a program, placement through the particle's and its emitter's matrices, and wrappers that
// add a rotation module, a velocity estimate or a matrix inverse around an inner motion).
//
// Records are used in place in the effect data: size, kind, the bound row (bytes 8 to 15;
// stored by begin and selectRow, compared, never followed), a word not read, then the kind's
// words from byte 16. Attributes are the group's field table entries; the check requires those a
// kind uses to be present in the particle record. A particle without an emitter node (attribute
// 27) is placed as if by the identity. Game thread only.
#pragma once

#include <cstdint>

#include "gfx/model/gfx_math.h"

namespace mgfx {

class CParticleGroup;
struct S_ACCELERATION_TERM;
struct S_BLOCK_SPANS;
struct S_PARTICLE_MOTION;

constexpr std::uint32_t kParticleMotionKindCount = 11;
constexpr std::uint32_t kParticleMotionRowCount = 12;  // row 11: the kind, then the hook
constexpr std::uint32_t kAccelerationTermKindCount = 17;
constexpr std::uint32_t kParticleModuleHeadBytes = 16;
// Levels of nested module records (motions, sources, rotations, terms), the outer included.
constexpr std::uint32_t kParticleModuleMaxDepth = 8;
// Steps at most this long change nothing in the physics and the velocity estimate.
constexpr float kParticleMotionMinStep = 1.1920929e-05f;

// What the module records of one group may reach, for the checks.
struct S_PARTICLE_MODULE_BOUNDS {
    const std::uint8_t* blockBegin = nullptr;
    const std::uint8_t* blockEnd = nullptr;
    const CParticleGroup* group = nullptr;  // its field table and particle size
    S_BLOCK_SPANS* spans = nullptr;         // told of every record the runtime writes; may be null
    std::uint32_t depth = 0;                // levels above this record
};

struct S_PARTICLE_MOTION_OPS {
    void (*begin)(S_PARTICLE_MOTION* motion);
    void (*apply)(S_PARTICLE_MOTION* motion, CParticleGroup* group, std::uint8_t* particle,
                  float dt);
};
extern const S_PARTICLE_MOTION_OPS g_particleMotionOps[kParticleMotionRowCount];

struct S_ACCELERATION_TERM_OPS {
    void (*begin)(S_ACCELERATION_TERM* term);
    void (*apply)(const S_ACCELERATION_TERM* term, CParticleGroup* group,
                  const std::uint8_t* particle, Vector4* force, float dt);
};
extern const S_ACCELERATION_TERM_OPS g_accelerationTermOps[kAccelerationTermKindCount];

struct S_PARTICLE_MOTION {
    std::uint32_t size;
    std::uint32_t kind;
    std::uint8_t rowBytes[8];

    // The kind's begin, then its row stored.
    void begin();
    // Row 11 when the group has a post-motion hook, else the kind's row.
    void selectRow(bool hookPresent);
    // Through the stored row: row 11 when it is stored, else the kind's.
    void apply(CParticleGroup* group, std::uint8_t* particle, float dt);
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(this); }
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(this); }
};
static_assert(sizeof(S_PARTICLE_MOTION) == kParticleModuleHeadBytes);

struct S_ACCELERATION_TERM {
    std::uint32_t size;
    std::uint32_t kind;
    std::uint8_t rowBytes[8];

    void begin();
    void apply(CParticleGroup* group, const std::uint8_t* particle, Vector4* force,
               float dt) const {
        g_accelerationTermOps[kind].apply(this, group, particle, force, dt);
    }
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(this); }
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(this); }
};
static_assert(sizeof(S_ACCELERATION_TERM) == kParticleModuleHeadBytes);

// The checks: 4-byte aligned, kind in its table, size word covering the kind's words and within
// 'available', nested and referenced records inside their parent or the block and accepted, at
// most kParticleModuleMaxDepth levels, the attributes the kind uses present, and every record
// the runtime writes told to the bounds' spans.
bool checkParticleMotion(const std::uint8_t* record, std::uint32_t available,
                         const S_PARTICLE_MODULE_BOUNDS& bounds);
bool checkAccelerationTerm(const std::uint8_t* record, std::uint32_t available,
                           const S_PARTICLE_MODULE_BOUNDS& bounds);

}  // namespace mgfx
