// Vector sources: one vec4 for one particle of one group, from particle forces sampled at its
// local or world position (turned into the source or particle frame), or from a shared slot,
// optionally plus an inner source. Used by the particle motions, acceleration terms, rotation
// modules and torque terms.
//
// A record is used in place in the effect data: size, kind (0..20), the bound row (bytes 8 to
// 15; stored by begin, compared, never followed: evaluation dispatches by kind), then a force
// reference, a force list (firstEnd, secondEnd, listCount, entries) or a slot with an optional
// inner source. The source object is the transform node of the particle's emitter (attribute 27);
// a particle without one uses the identity. A bound evaluation hands that node to the force as
// its frame and writes nothing. checkVectorSource must accept a record first. Game thread only.
#pragma once

#include <cstdint>

#include "gfx/model/gfx_math.h"

namespace mgfx {

class CParticleGroup;
struct S_PARTICLE_MODULE_BOUNDS;
struct S_VECTOR_SOURCE;

constexpr std::uint32_t kVectorSourceKindCount = 21;
constexpr std::uint32_t kVectorSourceHeadBytes = 16;
constexpr std::uint32_t kSharedVectorSlotCount = 4;

struct S_VECTOR_SOURCE_OPS {
    void (*begin)(S_VECTOR_SOURCE* source);
    void (*evaluate)(const S_VECTOR_SOURCE* source, CParticleGroup* group,
                     const std::uint8_t* particle, Vector4* out);
};
extern const S_VECTOR_SOURCE_OPS g_vectorSourceOps[kVectorSourceKindCount];
// Process-wide; zero, and nothing writes them.
extern Vector4 g_sharedVectorSlots[kSharedVectorSlotCount];

struct S_VECTOR_SOURCE {
    std::uint32_t size;
    std::uint32_t kind;
    std::uint8_t rowBytes[8];  // the bound row, or any value in the file

    const S_VECTOR_SOURCE_OPS& operations() const { return g_vectorSourceOps[kind]; }
    // The kind's begin, then the row stored.
    void begin();
    void evaluate(CParticleGroup* group, const std::uint8_t* particle, Vector4* out) const {
        operations().evaluate(this, group, particle, out);
    }
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(this); }
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(this); }
};
static_assert(sizeof(S_VECTOR_SOURCE) == kVectorSourceHeadBytes);

// True when a source of 'available' bytes and every force it reaches may be used with the
// group: 4-byte aligned, kind 0..20, size word covering the kind's words, force references and
// list entries inside the block and accepted by checkParticleForce, firstEnd <= secondEnd <=
// listCount, form C with at least firstEnd + 1 entries, the inner source inside its parent, and
// the attributes the kind reads present in the particle record.
bool checkVectorSource(const std::uint8_t* record, std::uint32_t available,
                       const S_PARTICLE_MODULE_BOUNDS& bounds);

}  // namespace mgfx
