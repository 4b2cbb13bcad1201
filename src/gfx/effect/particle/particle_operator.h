// Particle attribute operators: the records that drive one field of a particle, an emitter or a
// force over time (a value curve of an input field, a program, timed keys, nested forms), each
// kind a row of five operations.
//
// A record is used in place in the effect data: size, kind, out (the target field's offset in
// the destination), the begun flag, then the kind's words from byte 16 (an embedded curve at 32,
// a program at 28, keys at 32 or a nested operator at 16). Every apply names a destination
// (written; out, life and scale are read from it) and a source (in and program contexts are read
// from it), and its scope: the particle-system block that owns the list (kind 27's owner and
// kind 28's target are offsets from the block's start, checked when used, so nothing follows an
// address taken from the data) and the two records' sizes. checkParticleOperator must accept a
// record before the operations see it. Single-threaded (the program kinds use the process-wide
// registers).
#pragma once

#include <cstdint>

namespace mgfx {

class CParticleGroup;
struct S_BLOCK_SPANS;
struct S_PARTICLE_OPERATOR;

constexpr std::uint32_t kParticleOperatorKindCount = 29;
constexpr std::uint32_t kParticleOperatorHeadBytes = 16;
// Levels of nested operators, the outer one included.
constexpr std::uint32_t kParticleOperatorMaxDepth = 8;

// What an apply may reach besides its two records: the owning particle-system block (its first
// word is its size; null: kinds 27 and 28 do nothing) and the bytes of the source and the
// destination (the program kinds read no further into the source; kind 27 reads no further into
// the destination).
struct S_OPERATOR_SCOPE {
    std::uint8_t* block = nullptr;
    std::uint32_t sourceBytes = 0;
    std::uint32_t destinationBytes = 0;
};

// The five operations of a kind, in table order.
struct S_PARTICLE_OPERATOR_OPS {
    void (*apply)(S_PARTICLE_OPERATOR* op, std::uint8_t* destination, const std::uint8_t* source,
                  float dt, const S_OPERATOR_SCOPE& scope);
    bool (*isActive)(const S_PARTICLE_OPERATOR* op, const std::uint8_t* destination,
                     const std::uint8_t* source, const S_OPERATOR_SCOPE& scope);
    void (*begin)(S_PARTICLE_OPERATOR* op);
    void (*end)(S_PARTICLE_OPERATOR* op);
    void (*bind)(S_PARTICLE_OPERATOR* op, CParticleGroup* owner);
};
extern const S_PARTICLE_OPERATOR_OPS g_particleOperatorOps[kParticleOperatorKindCount];

struct S_PARTICLE_OPERATOR {
    std::uint32_t size;
    std::uint32_t kind;
    std::int32_t out;
    std::uint32_t begun;

    const S_PARTICLE_OPERATOR_OPS& operations() const { return g_particleOperatorOps[kind]; }
    void apply(std::uint8_t* destination, const std::uint8_t* source, float dt,
               const S_OPERATOR_SCOPE& scope) {
        operations().apply(this, destination, source, dt, scope);
    }
    bool isActive(const std::uint8_t* destination, const std::uint8_t* source,
                  const S_OPERATOR_SCOPE& scope) const {
        return operations().isActive(this, destination, source, scope);
    }
    void bind(CParticleGroup* owner) { operations().bind(this, owner); }
    // When not begun: the flag set, then the kind's begin.
    void ensureBegun();
    // When begun: the kind's end, then the flag cleared.
    void finish();

    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(this); }
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(this); }
};
static_assert(sizeof(S_PARTICLE_OPERATOR) == kParticleOperatorHeadBytes);

// An owner's operator table: 'count' self-relative entries at 'table' (null: none).
S_PARTICLE_OPERATOR* operatorAt(std::uint8_t* table, std::uint32_t i);
// Over a list in table order: ensureBegun on each (and bind with the group when one is given);
// apply to one destination; true when an operator whose out lies in [outBegin, outEnd) answers
// true to isActive.
void beginOperators(std::uint8_t* table, std::uint32_t count, CParticleGroup* bindTo);
void applyOperators(std::uint8_t* table, std::uint32_t count, std::uint8_t* destination,
                    const std::uint8_t* source, float dt, const S_OPERATOR_SCOPE& scope);
bool anyOperatorActive(std::uint8_t* table, std::uint32_t count, std::int32_t outBegin,
                       std::int32_t outEnd, const std::uint8_t* destination,
                       const std::uint8_t* source, const S_OPERATOR_SCOPE& scope);

// What the records an operator list reaches may touch, for the check.
struct S_OPERATOR_BOUNDS {
    const std::uint8_t* blockBegin = nullptr;
    const std::uint8_t* blockEnd = nullptr;
    // The destination and source records' bytes (a particle record: the group's particle size).
    std::uint32_t destinationBytes = 0;
    std::uint32_t sourceBytes = 0;
    // The destination inside the block (an emitter, a force), or null (a particle): kinds 24
    // and 25 need one.
    const std::uint8_t* destination = nullptr;
    // True when the list belongs to a particle group (kind 27 needs one: only groups bind).
    bool group = false;
    // Whether the destination's bytes [offset, offset + width) may be written by an operator
    // (not a pointer, count or reference the runtime follows).
    bool (*writable)(const void* context, std::uint32_t offset, std::uint32_t width) = nullptr;
    const void* writableContext = nullptr;
    // Told of every record the list reaches that the runtime writes (operator records, kind 24
    // and 25 targets) and the read-only records (operator tables); may be null.
    S_BLOCK_SPANS* spans = nullptr;
};

// True when the operator of 'available' bytes may be used with the bounds: 4-byte aligned, kind
// 0..28, its size word within 'available' and covering the kind's words, every offset it reads
// or writes (with the width the kind reads or writes) inside the destination or source and
// written only where 'writable' allows, nested operators inside their parent and at most
// kParticleOperatorMaxDepth deep, key counts backed by the bytes, embedded curves and programs
// accepted, and kind 24 and 25 targets emission shapes inside the block.
bool checkParticleOperator(const std::uint8_t* op, std::uint32_t available,
                           const S_OPERATOR_BOUNDS& bounds);
// The same for a table of 'count' self-relative entries at 'table' (inside the block) and every
// operator they locate.
bool checkOperatorTable(const std::uint8_t* table, std::uint32_t count,
                        const S_OPERATOR_BOUNDS& bounds);

// Writable spans of the destinations the runtime knows: a particle record of the group (its
// fields past the pool's record header, except the pointer fields), an emitter (its elapsed time,
// parameters, rate and carry).
bool particleRecordWritable(const void* group, std::uint32_t offset, std::uint32_t width);
bool emitterRecordWritable(const void* emitter, std::uint32_t offset, std::uint32_t width);

}  // namespace mgfx
