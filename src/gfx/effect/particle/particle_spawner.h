// Particle spawners: the records of a particle-system block's second list (message class 0x92)
// that turn one birth request into particles of one target group, with the programs, shapes and
// random integers the group's spawn commands fill each new particle from.
//
// A spawner is never constructed: S_PARTICLE_SPAWNER is a view of the record's bytes inside the
// copied block (4-byte aligned; the context pointer at 144 read and written through memcpy).
// References are self-relative 32-bit offsets, 0 for none; a program reference locates a
// program record (effect_program.h), a shape reference an emission shape. The block check
// (checkParticleSpawner) has accepted every record a spawner is used with. Game thread only.
#pragma once

#include <cstdint>
#include <cstring>

#include "gfx/effect/particle/effect_program.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {

class CParticleGroup;
struct S_EFFECT_TRANSFORM;
struct S_EMISSION_SHAPE;
struct S_PARTICLE_EMITTER;

// The argument of emitter and spawner message 5 (a run-time record, never in data).
struct S_EMIT_REQUEST {
    std::uint32_t count = 0;
    std::uint32_t flags = 0;  // EMIT_REQUEST_*
    const float* first = nullptr;
    const float* second = nullptr;
};
enum : std::uint32_t {
    EMIT_REQUEST_POSITION = 1u << 0,       // first: 4 floats
    EMIT_REQUEST_MATRIX = 1u << 1,         // first: a 4x4 matrix
    EMIT_REQUEST_DIRECTION = 1u << 2,      // second: 4 floats
    EMIT_REQUEST_SECOND_MATRIX = 1u << 3,  // second: a 4x4 matrix
};

class S_PARTICLE_SPAWNER {
public:
    // Byte offsets of the record.
    enum : std::uint32_t {
        SIZE = 0,
        FLAGS = 4,  // bits 0-3 orientation mode, bit 4 inherit velocity, bit 5 reset once
        BASE_VALUE = 8,
        VALUE_RANGE = 12,
        BASE_VALUE2 = 16,
        VALUE_RANGE2 = 20,
        BASE_VALUE3 = 24,
        VALUE_RANGE3 = 28,
        TARGET_GROUP = 32,            // self-relative, required
        COUNT_PROGRAM = 36,           // program, required
        MATRIX_PROGRAM = 40,          // matrix program
        VELOCITY_SHAPE = 44,          // shape
        ROTATION_AXIS_SHAPE = 48,     // shape
        ROTATION_ANGLE_PROGRAM = 52,  // also the value of attribute 40
        SPIN_AXIS_SHAPE = 56,         // shape
        SPIN_SPEED_PROGRAM = 60,
        MASS_PROGRAM = 64,        // attribute 28
        LIFETIME_PROGRAM = 68,    // attribute 4
        VALUE29_PROGRAM = 72,     // attribute 29
        SIZE_SCALE_PROGRAM = 76,  // spawn groups 6..9 and group 0 leaf 6
        VALUE30_PROGRAM = 80,
        VALUE31_PROGRAM = 84,
        VALUE32_PROGRAM = 88,
        RED_PROGRAM = 92,  // attributes 36..39
        GREEN_PROGRAM = 96,
        BLUE_PROGRAM = 100,
        ALPHA_PROGRAM = 104,
        SYSTEM = 108,  // self-relative: the block the spawner belongs to
        INHERIT_FACTOR = 112,
        SPAWN_SCALE = 124,
        SPAWN_VELOCITY = 128,
        CONTEXT = 144,  // pointer: the emitter of the current request
        INSTANCE_COUNT = 152,
        INSTANCE_INDEX = 156,
        RECORD_BYTES = 160,
    };
    enum : std::uint32_t {
        ORIENTATION_MASK = 0xF,
        INHERIT_VELOCITY = 1u << 4,
        RESET_ONCE = 1u << 5,
    };

    static S_PARTICLE_SPAWNER* at(std::uint8_t* record) {
        return reinterpret_cast<S_PARTICLE_SPAWNER*>(record);
    }
    std::uint8_t* bytes() { return m_bytes; }
    const std::uint8_t* bytes() const { return m_bytes; }
    std::uint32_t word(std::uint32_t at) const {
        std::uint32_t v;
        std::memcpy(&v, m_bytes + at, 4);
        return v;
    }
    void setWord(std::uint32_t at, std::uint32_t v) { std::memcpy(m_bytes + at, &v, 4); }
    float real(std::uint32_t at) const {
        float v;
        std::memcpy(&v, m_bytes + at, 4);
        return v;
    }
    void setReal(std::uint32_t at, float v) { std::memcpy(m_bytes + at, &v, 4); }
    // The target of the reference at 'at', or null.
    std::uint8_t* resolve(std::uint32_t at) {
        std::int32_t offset;
        std::memcpy(&offset, m_bytes + at, 4);
        return offset == 0 ? nullptr : m_bytes + at + offset;
    }
    const std::uint8_t* resolve(std::uint32_t at) const {
        return const_cast<S_PARTICLE_SPAWNER*>(this)->resolve(at);
    }
    std::uint32_t flags() const { return word(FLAGS); }
    CParticleGroup* targetGroup();
    S_PARTICLE_EMITTER* context() const;
    void setContext(S_PARTICLE_EMITTER* emitter);

    // One request: count from the count program (random rounding of the fraction; NaN and
    // counts of 0 or less give none, counts past 2^31 saturate), then each particle through the
    // target group's spawn, with a per-instance frame when there is a matrix program (its output
    // buffer starts as the identity). Answers false when the group refused a particle (the
    // request stops there).
    bool spawn(const float* frame, const Vector4& point, const Vector4& velocity,
               S_PARTICLE_EMITTER* context, S_EFFECT_TRANSFORM* node, float timeOffset);
    // For the request the velocity shape is a point at the direction; the record itself is
    // not changed (its 32-bit reference cannot reach a shape on the stack).
    bool spawnWithDirection(const float* frame, const Vector4& direction,
                            S_PARTICLE_EMITTER* emitter);
    bool spawnWithMatrix(const float* frame, const float* matrix, S_PARTICLE_EMITTER* emitter);
    // The birth hand-off of one emitter link (built with the emitter).
    bool spawnFromEmitter(const Vector4& birthPoint, const Vector4& generated,
                          S_PARTICLE_EMITTER* emitter, const float* frame, float timeOffset);
    void reset();
    // Class 0x92 messages by number: 1 reset, 5 an S_EMIT_REQUEST* (on a temporary default
    // emitter whose transform node no particle is given), 6 an S_EFFECT_VALUE*.
    void onMessage(std::uint32_t number, std::uintptr_t argument);

    // The scalar program at the reference field 'at' with the request's context; 0 without one.
    float evaluate(std::uint32_t at);
    std::int32_t pickValue();
    std::int32_t pickValue3();
    void initialVelocity(Vector4* out, const float* frame);
    void initialSpin(Vector4* out);
    void initialRotation(float* out16);
    // The context programs of this record see when it is their context (its fixed bytes; the
    // pointer slot at CONTEXT leads to the emitter).
    S_EXPR_CONTEXT programContext() const;

private:
    std::uint8_t m_bytes[RECORD_BYTES];
};
static_assert(alignof(S_PARTICLE_SPAWNER) == 1 && sizeof(S_PARTICLE_SPAWNER) == 160);

// The check's part for one spawner record inside [blockBegin, blockEnd): the record fits, its
// target is a group of the block's group list (groups: the block's group records), its
// references lead to shapes and program records that pass their checks, and its run-time slots
// (144..159) are zero.
bool checkParticleSpawner(const std::uint8_t* record, const std::uint8_t* blockBegin,
                          const std::uint8_t* blockEnd, const std::uint8_t* const* groups,
                          std::uint32_t groupCount);

}  // namespace mgfx
