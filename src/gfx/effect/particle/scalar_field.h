// Falloffs and scalar fields: a distance turned into a weight (six falloff kinds) and a weight at
// a point in space (combinators of child fields; around a point, an axis or a plane; from the
// owner's time), each kind a row of operations. The forces use a field as their weight.
//
// Records are used in place in the effect data: size, kind, the bound row (bytes 8 to 15, any
// value in the file), then the kind's words from byte 16. A falloff holds radius and width, or
// (kind 5) a scalar program record at byte 16. A combinator holds a child count at 16 and that
// many self-relative references to child fields; the other fields embed a falloff. The checks
// must accept a record (with its children, owner and block) before the operations see it; they
// trust kinds, children and attachment offsets. Rows are chosen by kind: the stored row pointer
// is compared, never followed. The field tree stays within kEffectFieldMaxDepth levels and
// kEffectFieldMaxRecords records reached, so evaluation never recurses without end. A zero or
// negative radius or width gives non-finite values, never a trap. Single-threaded (falloff
// kind 5 evaluates a program, which uses the process-wide registers).
#pragma once

#include <cstdint>

#include "gfx/model/gfx_math.h"

namespace mgfx {

struct S_EFFECT_FALLOFF;
struct S_EFFECT_FIELD;

constexpr std::uint32_t kEffectFalloffKindCount = 6;
constexpr std::uint32_t kEffectFieldKindCount = 8;
constexpr std::uint32_t kEffectFalloffHeadBytes = 16;
constexpr std::uint32_t kEffectFalloffBytes = 24;  // kinds 0 to 4
constexpr std::uint32_t kEffectFieldHeadBytes = 16;
// Combinators: the count word, then the references.
constexpr std::uint32_t kEffectFieldChildCountAt = 16;
constexpr std::uint32_t kEffectFieldChildrenAt = 20;
// The owner's elapsed time, read by the time field.
constexpr std::uint32_t kEffectFieldOwnerTimeAt = 16;
// Levels of a field tree, the root's included, and records reached, counted with repeats.
constexpr std::uint32_t kEffectFieldMaxDepth = 16;
constexpr std::uint32_t kEffectFieldMaxRecords = 256;

enum : std::uint32_t {
    EFFECT_FALLOFF_STEP = 0,
    EFFECT_FALLOFF_LINEAR = 1,
    EFFECT_FALLOFF_EXPONENTIAL = 2,
    EFFECT_FALLOFF_SMOOTH = 3,
    EFFECT_FALLOFF_INVERSE = 4,
    EFFECT_FALLOFF_PROGRAM = 5,
};

enum : std::uint32_t {
    EFFECT_FIELD_PRODUCT = 0,
    EFFECT_FIELD_LARGEST = 1,
    EFFECT_FIELD_SMALLEST = 2,
    EFFECT_FIELD_MEAN = 3,
    EFFECT_FIELD_POINT = 4,
    EFFECT_FIELD_AXIS = 5,
    EFFECT_FIELD_PLANE = 6,
    EFFECT_FIELD_TIME = 7,
};

struct S_EFFECT_FALLOFF_OPS {
    float (*evaluate)(const S_EFFECT_FALLOFF* falloff, float x);
    void (*beginHook)(S_EFFECT_FALLOFF* falloff);
    void (*endHook)(S_EFFECT_FALLOFF* falloff);
};
// The owner is the record the field weighs (a force): its attachment data at the field's
// offsets and its elapsed time at byte 16. A sample's first four floats are the position.
struct S_EFFECT_FIELD_OPS {
    float (*evaluate)(const S_EFFECT_FIELD* field, const Vector4& sample);
    void (*update)(S_EFFECT_FIELD* field, const std::uint8_t* owner);
    void (*begin)(S_EFFECT_FIELD* field, const std::uint8_t* owner);
    void (*end)(S_EFFECT_FIELD* field);
};

extern const S_EFFECT_FALLOFF_OPS g_effectFalloffOps[kEffectFalloffKindCount];
extern const S_EFFECT_FIELD_OPS g_effectFieldOps[kEffectFieldKindCount];

struct S_EFFECT_FALLOFF {
    std::uint32_t size;
    std::uint32_t kind;
    std::uint8_t opsBytes[8];  // the bound row, or null
    float radius;
    float width;

    const S_EFFECT_FALLOFF_OPS& operations() const { return g_effectFalloffOps[kind]; }
    float evaluate(float x) const { return operations().evaluate(this, x); }
    // The stored row when it is the row of the record's kind, else null.
    const S_EFFECT_FALLOFF_OPS* boundOperations() const;
    // When not yet bound: the kind's begin hook, then the row stored.
    void bind();
    // The kind's end hook, then the row cleared.
    void end();
};
static_assert(sizeof(S_EFFECT_FALLOFF) == kEffectFalloffBytes);

struct S_EFFECT_FIELD {
    std::uint32_t size;
    std::uint32_t kind;
    std::uint8_t opsBytes[8];  // the bound row, or null

    const S_EFFECT_FIELD_OPS& operations() const { return g_effectFieldOps[kind]; }
    float evaluate(const Vector4& sample) const { return operations().evaluate(this, sample); }
    void update(const std::uint8_t* owner) { operations().update(this, owner); }
    const S_EFFECT_FIELD_OPS* boundOperations() const;
    // The kind's begin with the owner (binding the children or the falloff), then the row stored.
    void bind(const std::uint8_t* owner);
    // When bound: the kind's end (ending the children or the falloff), then the row cleared.
    void end();

    // A combinator's children.
    std::uint32_t childCount() const;
    S_EFFECT_FIELD* child(std::uint32_t i);
    const S_EFFECT_FIELD* child(std::uint32_t i) const;
    // The embedded falloff of kinds 4 to 7 (null for a combinator).
    S_EFFECT_FALLOFF* falloff();
    const S_EFFECT_FALLOFF* falloff() const;
    // The runtime values: centre (kinds 4 to 6), direction (5, 6), current value (7).
    Vector4 centre() const;
    Vector4 direction() const;
    float currentValue() const;
};
static_assert(sizeof(S_EFFECT_FIELD) == kEffectFieldHeadBytes);

// Where a kind embeds its falloff (64, 128, 128, 32 for kinds 4 to 7), 0 for the combinators
// and outside the table.
std::uint32_t effectFieldFalloffAt(std::uint32_t kind);

// True when a falloff of 'available' bytes may be used: 4-byte aligned, kind 0..5, size word at
// least the kind's and within 'available'; kind 5's program record at byte 16 passes the scalar
// program check within the falloff.
bool checkEffectFalloff(const void* record, std::uint32_t available);

// The bytes a field tree may use: the block its references may lead into, and the owner's size.
struct S_EFFECT_FIELD_BOUNDS {
    const std::uint8_t* blockBegin = nullptr;
    const std::uint8_t* blockEnd = nullptr;
    std::uint32_t ownerBytes = 0;
};
// True when a field of 'available' bytes and everything it reaches may be used: the field lies
// inside the block; kinds 0..7; each record 4-byte aligned, its size word covering its kind's
// words (a combinator's whole child list) and within its bytes; each embedded falloff inside its
// field and accepted; each child a non-zero reference to a record inside the block; positive
// attachment offsets whose 16 bytes (the time field: the elapsed time) lie inside the owner; at
// most kEffectFieldMaxDepth levels and kEffectFieldMaxRecords records (a cycle exceeds both);
// no two records reached overlapping unless they are the same record, so that no record's
// runtime writes change another's words.
bool checkEffectField(const void* record, std::uint32_t available,
                      const S_EFFECT_FIELD_BOUNDS& bounds);

}  // namespace mgfx
