// The emitters of the nested groups (kinds 3 and 8): records of the group's own emitter table
// that each emitting particle of the group drives once per step, spawning through the group's
// spawners (its list 0x92) into its child groups.
//
// An emitter is a view of its bytes inside the copied block (4-byte aligned; the owner pointer
// read and written through memcpy). The nested group's check has accepted the records an
// emitter uses. Game thread only.
#pragma once

#include <cstdint>

struct Vector4;

namespace mgfx {

class S_PARTICLE_SPAWNER;
struct S_BLOCK_SPANS;

// Byte offsets and flags of the record, and the owner particle's places it reads.
enum : std::uint32_t {
    NESTED_EMITTER_FLAGS = 4,
    NESTED_EMITTER_GENERATOR_COUNT = 8,
    NESTED_EMITTER_RATE_SLOT = 12,        // index of the owner's rate slot (kind-3 owners)
    NESTED_EMITTER_SHAPE = 16,            // self-relative: an emission shape
    NESTED_EMITTER_GENERATOR_TABLE = 20,  // self-relative: entries naming spawners
    NESTED_EMITTER_GROUP = 28,            // self-relative: the nested group holding it
    NESTED_EMITTER_OWNER = 32,            // pointer: the carrying particle
    NESTED_EMITTER_RECORD_BYTES = 40,

    NESTED_EMITTER_RATE_MODE_MASK = 7,  // 1 rate x dt, 2 rate x dt x measure, else rate
    NESTED_EMITTER_RESTARTED = 1u << 3,
    NESTED_EMITTER_FADE = 1u << 5,         // count x the effect's fade level
    NESTED_EMITTER_SPREAD = 1u << 6,       // spawns spread over the step, moved back
    NESTED_EMITTER_SHAPE_FRAME = 1u << 7,  // frame: the shape's matrix with unit axes
    NESTED_EMITTER_FRAME_TIME = 1u << 8,   // the step's time passed on
    NESTED_EMITTER_KIND8_OWNER = 1u << 9,  // the owner is a particle of kind 8

    // Owner particles: rate slots of 12 bytes (a word, the rate, the carry), the motion matrix
    // (16 floats, inside the source record) and the source record.
    NESTED_OWNER_RATE_SLOT_BYTES = 12,
    NESTED_OWNER_RATE_SLOTS3 = 332,
    NESTED_OWNER_RATE_SLOT8 = 368,
    NESTED_OWNER_MOTION3 = 240,
    NESTED_OWNER_MOTION8 = 288,
    NESTED_OWNER_SOURCE3 = 96,
    NESTED_OWNER_SOURCE8 = 144,
    NESTED_OWNER_SOURCE_BYTES = 224,
};

// The particle that carries the emitter for the next spawn step (null: none).
void setNestedEmitterOwner(std::uint8_t* emitter, std::uint8_t* particle);
// Restart: flag bit 3 set and the emitter's shape reset.
void restartNestedEmitter(std::uint8_t* emitter);
// One spawn step of the owner's rate slot with the time step dt: the count (saturating; NaN gives
// none; at most 65535 spawns) with the slot's carry, then each spawn handed to every generator in
// table order. Nothing without an owner. Ends once every generator's group has refused a
// particle in it.
void emitFromOwner(std::uint8_t* emitter, float dt);
// One spawn of one generator: the frame from the reference R oriented towards the sample, the
// velocity from the sample through the owner's motion matrix, the owner's size factor as the
// generator's spawn scale (1.0 again after), then the generator's spawn at the spawn position
// with the owner's source record as the transform node. False when the generator's group refused
// a particle.
bool buildEmission(S_PARTICLE_SPAWNER* generator, const Vector4& spawnPosition,
                   const Vector4& sample, std::uint8_t* emitter, const float* reference,
                   float time);
// out.xyz := p.xyz - n.xyz (n . p), out.w := p.w (n of unit length).
void projectOntoPlane(Vector4* out, const Vector4& normal, const Vector4& point);

// The record inside [blockBegin, blockEnd), its shape, and a generator table whose entries name
// spawners among 'spawners' (the nested group's list 0x92); its group reference names
// 'ownerGroup' (the nested group of kind 'ownerKind', 3 or 8, that holds it), and the owner's
// slots it reads lie inside a particle record of 'ownerParticleBytes'. What the runtime writes
// is told to 'spans' (may be null).
bool checkNestedEmitter(const std::uint8_t* emitter, const std::uint8_t* blockBegin,
                        const std::uint8_t* blockEnd, const std::uint8_t* const* spawners,
                        std::uint32_t spawnerCount, const std::uint8_t* ownerGroup,
                        std::uint32_t ownerKind, std::uint32_t ownerParticleBytes,
                        S_BLOCK_SPANS* spans);

}  // namespace mgfx
