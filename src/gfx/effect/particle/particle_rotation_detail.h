// Private helpers of the rotation modules and torque terms: record words, particle attributes
// and the small 3x3 products both families share. Not for use outside them.
#pragma once

#include <cstdint>
#include <cstring>

#include "gfx/effect/particle/particle_group.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {

struct S_EFFECT_TRANSFORM;

namespace particle_rotation_detail {

// Attributes the two families read and write.
enum : std::uint32_t {
    ROTATION_FIELD_TIME = 3,
    ROTATION_FIELD_WORLD = 5,
    ROTATION_FIELD_ORIENTATION = 7,
    ROTATION_FIELD_INERTIA_FRAME = 8,
    ROTATION_FIELD_VELOCITY = 10,
    ROTATION_FIELD_ANGULAR_VELOCITY = 11,
    ROTATION_FIELD_LOCAL = 12,
    ROTATION_FIELD_PIVOT = 15,
    ROTATION_FIELD_INERTIA = 16,
    ROTATION_FIELD_BIRTH = 18,
    ROTATION_FIELD_NODE = 27,
};

// Directions and axes shorter than this (squared) are skipped.
constexpr float kRotationEpsilon = 1.1920929e-05f;

inline std::uint32_t rotationWord(const std::uint8_t* record, std::uint32_t at) {
    std::uint32_t v;
    std::memcpy(&v, record + at, 4);
    return v;
}
inline std::int32_t rotationSignedWord(const std::uint8_t* record, std::uint32_t at) {
    return static_cast<std::int32_t>(rotationWord(record, at));
}
inline float rotationFloat(const std::uint8_t* record, std::uint32_t at) {
    float v;
    std::memcpy(&v, record + at, 4);
    return v;
}
inline Vector4 rotationVector(const std::uint8_t* record, std::uint32_t at) {
    Vector4 v;
    std::memcpy(&v, record + at, sizeof v);
    return v;
}

// The attribute's bytes in the particle, or null when the group has none.
inline std::uint8_t* rotationField(CParticleGroup* group, std::uint8_t* particle, std::uint32_t k) {
    const std::int32_t offset = group->fieldOffset(k);
    return offset < 0 ? nullptr : particle + offset;
}
inline const std::uint8_t* rotationField(CParticleGroup* group, const std::uint8_t* particle,
                                         std::uint32_t k) {
    const std::int32_t offset = group->fieldOffset(k);
    return offset < 0 ? nullptr : particle + offset;
}

inline Matrix4 rotationLoadMatrix(const std::uint8_t* at) {
    Matrix4 m;
    std::memcpy(m.m, at, sizeof m.m);
    return m;
}
inline void rotationStoreMatrix(std::uint8_t* at, const Matrix4& m) {
    std::memcpy(at, m.m, sizeof m.m);
}
inline Vector4 rotationLoadVector(const std::uint8_t* at) {
    Vector4 v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
inline void rotationStoreVector(std::uint8_t* at, const Vector4& v) {
    std::memcpy(at, &v, sizeof v);
}

// The particle float at offset s, or 1 for a negative s.
inline float rotationParticleFloat(const std::uint8_t* particle, std::int32_t s) {
    if (s < 0) return 1.0f;
    float v;
    std::memcpy(&v, particle + s, 4);
    return v;
}

// The node of attribute 27, or null (absent attribute or null pointer).
inline const S_EFFECT_TRANSFORM* rotationNode(CParticleGroup* group, const std::uint8_t* particle) {
    return particleNode(group, particle);
}

inline float rotationDot3(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
// (v.x, v.y, v.z) x m's upper 3x3 (row vector times matrix) into out[0..2]; out may be v.
inline void rotationRowTimes3x3(float* out, const float* v, const float* m) {
    const float x = v[0] * m[0] + v[1] * m[4] + v[2] * m[8];
    const float y = v[0] * m[1] + v[1] * m[5] + v[2] * m[9];
    const float z = v[0] * m[2] + v[1] * m[6] + v[2] * m[10];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

}  // namespace particle_rotation_detail
}  // namespace mgfx
