// The box description's members and the quaternion of a rotation.
#include "gfx/collision/shape/collision_shape.h"

#include <cmath>
#include <cstring>

namespace mgfx {

void SCollisionBox::set(const float* centrePoint, const float* rotationRows, const float* extents) {
    std::memcpy(centre, centrePoint, sizeof centre);
    std::memcpy(rotation, rotationRows, sizeof rotation);
    std::memcpy(halfExtents, extents, sizeof halfExtents);
}

void SCollisionBox::orientation(float* out) const {
    float m[16] = {};
    for (int r = 0; r < 3; ++r) std::memcpy(m + 4 * r, rotation[r], sizeof rotation[r]);
    m[15] = 1.0f;
    quaternionFromRotationMatrix(out, m);
    const float length =
        std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2] + out[3] * out[3]);
    for (int i = 0; i < 4; ++i) out[i] /= length;
}

void SCollisionBox::setOrientation(const float* q) {
    float m[16];
    rotationMatrixFromQuaternion(m, q);
    for (int r = 0; r < 3; ++r) {
        std::memcpy(rotation[r], m + 4 * r, sizeof rotation[r]);
        rotation[r][3] = 0.0f;
    }
}

float* quaternionFromRotationMatrix(float* out, const float* m) {
    const float m00 = m[0], m01 = m[1], m02 = m[2];
    const float m10 = m[4], m11 = m[5], m12 = m[6];
    const float m20 = m[8], m21 = m[9], m22 = m[10];
    const float trace = m00 + m11 + m22;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;  // 4w
        out[0] = (m12 - m21) / s;
        out[1] = (m20 - m02) / s;
        out[2] = (m01 - m10) / s;
        out[3] = 0.25f * s;
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;  // 4x
        out[0] = 0.25f * s;
        out[1] = (m01 + m10) / s;
        out[2] = (m20 + m02) / s;
        out[3] = (m12 - m21) / s;
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;  // 4y
        out[0] = (m01 + m10) / s;
        out[1] = 0.25f * s;
        out[2] = (m12 + m21) / s;
        out[3] = (m20 - m02) / s;
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;  // 4z
        out[0] = (m20 + m02) / s;
        out[1] = (m12 + m21) / s;
        out[2] = 0.25f * s;
        out[3] = (m01 - m10) / s;
    }
    return out;
}

float* rotationMatrixFromQuaternion(float* out, const float* q) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float rows[16] = {1.0f - 2.0f * y * y - 2.0f * z * z,
                            2.0f * x * y + 2.0f * w * z,
                            2.0f * x * z - 2.0f * w * y,
                            0.0f,
                            2.0f * x * y - 2.0f * w * z,
                            1.0f - 2.0f * z * z - 2.0f * x * x,
                            2.0f * y * z + 2.0f * w * x,
                            0.0f,
                            2.0f * x * z + 2.0f * w * y,
                            2.0f * y * z - 2.0f * w * x,
                            1.0f - 2.0f * x * x - 2.0f * y * y,
                            0.0f,
                            0.0f,
                            0.0f,
                            0.0f,
                            1.0f};
    std::memcpy(out, rows, sizeof rows);
    return out;
}

}  // namespace mgfx
