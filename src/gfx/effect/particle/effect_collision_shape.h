// Effect collision shapes: the record of a group's collision settings that describes its
// particles' proxy (a box, sphere, cylinder or capsule in the collision library's own form, or
// kind 4, no proxy), its five operations and the table that binds a record to them by kind.
//
// A record, little-endian and 4-byte aligned in the block: u32 size, u32 kind (0..4), the bound
// row (pointer-wide, bytes 8..15, written by bind), then the description from byte 16 (box 80
// bytes, sphere 20, cylinder and capsule 40, kind 4 one float). The operations are called only
// through the bound row. Set transform rewrites the description in place; a proxy registered
// earlier keeps the description it was made from. Game thread only.
#pragma once

#include <cstdint>
#include <cstring>

namespace mgfx {

class CCollisionProxy;
class S_EFFECT_COLLISION_SHAPE;

struct S_EFFECT_COLLISION_SHAPE_OPS {
    std::uint32_t (*sizeCount)(const S_EFFECT_COLLISION_SHAPE* shape);
    float (*size)(const S_EFFECT_COLLISION_SHAPE* shape, std::uint32_t i);
    // 16 floats, row-vector form. Returns out.
    float* (*worldMatrix)(const S_EFFECT_COLLISION_SHAPE* shape, float* out);
    void (*setTransform)(S_EFFECT_COLLISION_SHAPE* shape, const float* m);
    // A new proxy of the process-wide effect collision system from the description, or null.
    CCollisionProxy* (*registerProxy)(const S_EFFECT_COLLISION_SHAPE* shape);
};

constexpr std::uint32_t kEffectCollisionShapeKinds = 5;
// Record bytes of each kind.
constexpr std::uint32_t kEffectCollisionShapeBytes[kEffectCollisionShapeKinds] = {96, 36, 56, 56,
                                                                                  20};
extern const S_EFFECT_COLLISION_SHAPE_OPS g_effectCollisionShapeOps[kEffectCollisionShapeKinds];

class S_EFFECT_COLLISION_SHAPE {
public:
    enum : std::uint32_t { SIZE = 0, KIND = 4, OPS = 8, DESCRIPTION = 16 };

    static S_EFFECT_COLLISION_SHAPE* at(std::uint8_t* record) {
        return reinterpret_cast<S_EFFECT_COLLISION_SHAPE*>(record);
    }
    std::uint8_t* bytes() { return m_bytes; }
    const std::uint8_t* bytes() const { return m_bytes; }
    std::uint32_t size() const { return word(SIZE); }
    std::uint32_t kind() const { return word(KIND); }
    const S_EFFECT_COLLISION_SHAPE_OPS* ops() const {
        const S_EFFECT_COLLISION_SHAPE_OPS* row;
        std::memcpy(&row, m_bytes + OPS, sizeof row);
        return row;
    }
    std::uint8_t* description() { return m_bytes + DESCRIPTION; }
    const std::uint8_t* description() const { return m_bytes + DESCRIPTION; }

    // Stores the row of the record's kind. A kind outside 0..4 or a size word below the kind's
    // size is refused: false, and the row is cleared.
    bool bind();

    // Through the bound row; without one: 0, 0.0, the identity, nothing and null.
    std::uint32_t sizeCount() const;
    float sizeAt(std::uint32_t i) const;
    float* worldMatrix(float* out) const;
    void setTransform(const float* m);
    CCollisionProxy* registerProxy() const;

private:
    std::uint32_t word(std::uint32_t at) const {
        std::uint32_t v;
        std::memcpy(&v, m_bytes + at, sizeof v);
        return v;
    }
    // The view spans the largest kind; a record is as long as its kind needs.
    std::uint8_t m_bytes[96];
};
static_assert(alignof(S_EFFECT_COLLISION_SHAPE) == 1);

// The block check's part: 'available' bytes are readable at 'record'; its kind is 0..4 and its
// size word covers the kind's bytes and lies inside them (the row slot is written by bind
// before any use, so what the data holds there does not matter).
bool checkEffectCollisionShape(const std::uint8_t* record, std::uint64_t available);

}  // namespace mgfx
