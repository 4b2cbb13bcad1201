// Particle forces: vector fields in space (constant, point, dipole, line, line dipole, vortex,
// noise, swirl, and groups of child forces in an optional moving frame), optionally weighted by a
// scalar field, that the particle motions sample through their vector sources. The roots are the
// block's fourth list (message class 0x94); children are force records inside the block.
//
// A record is used in place in the effect data: size, kind (0..19; 10..19 weighted), prepared,
// a word not read, age, operator count and table, weight field, then the kind's values with
// their initial copies (restored at every reset; the force's operators animate the current
// values). checkParticleForce must accept a root and every record it reaches: group children
// are groups' entries inside the block, the tree bounded and free of cycles. Evaluation never
// writes the record. Game thread only.
#pragma once

#include <cstdint>

#include "gfx/model/gfx_math.h"

namespace mgfx {

class CEffectContainer;
struct S_EFFECT_TRANSFORM;
struct S_PARTICLE_FORCE;
struct S_BLOCK_SPANS;

constexpr std::uint32_t kParticleForceKindCount = 20;
constexpr std::uint32_t kParticleForceHeadBytes = 32;
// Levels of a force tree, the root included, and records reached.
constexpr std::uint32_t kParticleForceMaxDepth = 8;
constexpr std::uint32_t kParticleForceMaxRecords = 256;
// Octaves of the noise kinds the check admits.
constexpr std::uint32_t kParticleForceMaxOctaves = 16;

struct S_PARTICLE_FORCE_OPS {
    // The force at sample (its first four floats the position). 'frame' is the transform a group
    // uses in place of its own (a bound evaluation), or null for its own.
    void (*evaluate)(const S_PARTICLE_FORCE* force, Vector4* out, const float* sample,
                     const S_EFFECT_TRANSFORM* frame);
    void (*reset)(S_PARTICLE_FORCE* force);
    void (*update)(S_PARTICLE_FORCE* force, float dt, std::uint8_t* block);
};
extern const S_PARTICLE_FORCE_OPS g_particleForceOps[kParticleForceKindCount];

struct S_PARTICLE_FORCE {
    enum : std::uint32_t {
        SIZE = 0,
        KIND = 4,
        PREPARED = 8,
        AGE = 16,
        OPERATOR_COUNT = 20,
        OPERATOR_TABLE = 24,  // self-relative
        WEIGHT_FIELD = 28,    // self-relative, 0: none
        // Groups (kinds 0 and 10).
        TRANSFORM = 32,   // self-relative, 0: none
        ATTACHMENT = 36,  // self-relative, 0: none
        TRANSFORM_LOCKED = 40,
        CHILD_COUNT = 44,
        CHILDREN = 48,  // self-relative entries
    };

    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(this); }
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(this); }
    std::uint32_t kind() const;
    const S_PARTICLE_FORCE_OPS& operations() const { return g_particleForceOps[kind()]; }

    // The kind's evaluate; a bound evaluation gives 'frame' to a group in place of its transform.
    void evaluate(const float* sample, Vector4* out,
                  const S_EFFECT_TRANSFORM* frame = nullptr) const {
        operations().evaluate(this, out, sample, frame);
    }
    // Root operations, called by the particle-system block for its fourth list; 'block' is that
    // block (the operators' owner).
    void resetRoot();
    void updateRoot(float dt, std::uint8_t* block);
    // Class 0x94 by number: 1 the root reset, 6 (an S_EFFECT_VALUE*) a transform source; others
    // change nothing.
    void onMessage(std::uint32_t number, std::uintptr_t record);
    // A group's child: its operators read the parent and write the child.
    void updateChild(float dt, const S_PARTICLE_FORCE* parent, std::uint8_t* block);
    void attach(std::uint8_t* record);
    void reapplyAttachment();

    S_EFFECT_TRANSFORM* transform();
    const S_EFFECT_TRANSFORM* transform() const;
    std::uint32_t childCount() const;
    S_PARTICLE_FORCE* child(std::uint32_t i);
    const S_PARTICLE_FORCE* child(std::uint32_t i) const;
};

// Bytes a kind's record needs (its head, values and initial copies; a group's head and child
// count, without its entries), 0 outside the table.
std::uint32_t particleForceSize(std::uint32_t kind);

// Whether an operator of a force of this kind may write [offset, offset + width): its age and
// its current float values (never counts, masks, references or initial copies).
bool forceRecordWritable(const void* force, std::uint32_t offset, std::uint32_t width);

// True when the root at 'record' inside [blockBegin, blockEnd) and everything it reaches may be
// used: a group kind (0 or 10); every record 4-byte aligned, kind 0..19, its size word covering
// its kind's words and within the block; children inside the block, at most
// kParticleForceMaxDepth levels and kParticleForceMaxRecords records, no cycle; operators accepted
// with the force as destination and the force (a root) or its parent as source; weight fields
// accepted with the force as owner; transforms inside the block with zero run-time slots;
// attachments the block's start; octave counts at most kParticleForceMaxOctaves. Every record
// the runtime writes is told to 'spans' (may be null).
bool checkParticleForce(const std::uint8_t* record, const std::uint8_t* blockBegin,
                        const std::uint8_t* blockEnd, S_BLOCK_SPANS* spans);

}  // namespace mgfx
