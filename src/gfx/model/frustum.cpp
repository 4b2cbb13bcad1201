// Frustum planes from a view-projection matrix and the oriented-box test.
#include "gfx/model/frustum.h"

#include <cmath>
#include <cstring>

namespace mgfx {

namespace {

// Column c of a row-vector matrix: the clip coordinate c of a point is dot(point, column).
void frustumColumn(const float* m, int c, float* out) {
    // Row-major storage puts column c at every fourth float, so c = 3 reads m[3], m[7], m[11] and
    // m[15].
    for (int r = 0; r < 4; ++r) out[r] = m[4 * r + c];
}

// plane = a + sign * b, over four coefficients.
void frustumCombine(SFrustumPlane& plane, const float* a, const float* b, float sign) {
    float v[4];
    // A null b makes the plane a plain copy of a and leaves sign unread; setFromMatrix uses that
    // for the side where clip z alone must be non-negative.
    for (int i = 0; i < 4; ++i) v[i] = b ? a[i] + sign * b[i] : a[i];
    plane.normal[0] = v[0];
    plane.normal[1] = v[1];
    plane.normal[2] = v[2];
    plane.d = v[3];
}

// d is scaled together with the normal, so the plane stays where it was and its value at a point
// becomes a true distance.
void frustumFinish(SFrustumPlane& plane, bool normalize) {
    if (normalize) {
        const float* n = plane.normal;
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A normal of zero or non-finite length stays unscaled, because dividing by it would fill
        // the plane with infinities or NaN.
        if (length > 0.0f && std::isfinite(length)) {
            const float inv = 1.0f / length;
            for (float& c : plane.normal) c *= inv;
            plane.d *= inv;
        }
    }
    // One bit per negative component: normal (-1, 0, -2) gives 1 | 4 = 5. Zero and negative zero
    // leave their bit clear.
    plane.signBits = (plane.normal[0] < 0.0f ? 1u : 0u) | (plane.normal[1] < 0.0f ? 2u : 0u) |
                     (plane.normal[2] < 0.0f ? 4u : 0u);
}

}  // namespace

// The byte counts come from the members, so each input must hold at least as many floats;
// rotationRows is read as consecutive rows including their fourth entries.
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
    // The conversion yields a unit quaternion only for exactly orthonormal rows, so the length is
    // divided out to absorb rounding drift in the stored rotation.
    const float length =
        std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2] + out[3] * out[3]);
    for (int i = 0; i < 4; ++i) out[i] /= length;
}

// Replaces the axes only; centre and half extents stay. q has to be unit length, since the
// conversion does not normalise it and other lengths would give axes that are not a rotation.
void SCollisionBox::setOrientation(const float* q) {
    float m[16];
    rotationMatrixFromQuaternion(m, q);
    for (int r = 0; r < 3; ++r) {
        std::memcpy(rotation[r], m + 4 * r, sizeof rotation[r]);
        rotation[r][3] = 0.0f;
    }
}

// Each branch divides by four times a component known to be large, which keeps the quotients
// accurate. A half turn about x, diagonal (1, -1, -1), has trace -1 and takes the second branch: s
// = 4 and the result is (1, 0, 0, 0).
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
        // Ties end here because the tests above are strict. A third of a turn about (1, 1, 1) has
        // m01 = m12 = m20 = 1 and a zero diagonal: s = 2 and all four components are 0.5.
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
    // All entries are computed before the copy, so out may overlap q. For a quarter turn about z,
    // z = w = 0.7071, row 0 becomes (0, 1, 0): x turns towards y.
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

void CFrustum::setFromMatrix(const float* viewProjection, bool reversedDepth,
                             std::uint32_t option) {
    float x[4], y[4], z[4], w[4];
    frustumColumn(viewProjection, 0, x);
    frustumColumn(viewProjection, 1, y);
    frustumColumn(viewProjection, 2, z);
    frustumColumn(viewProjection, 3, w);
    // A point is inside when -w <= x <= w, which splits into w + x >= 0 and w - x >= 0. Every
    // plane built here is therefore non-negative on its inner side, as intersectsShape expects.
    frustumCombine(m_planes[kLeft], w, x, 1.0f);
    frustumCombine(m_planes[kRight], w, x, -1.0f);
    frustumCombine(m_planes[kBottom], w, y, 1.0f);
    frustumCombine(m_planes[kTop], w, y, -1.0f);
    // Depth 0 <= z <= w: the z = 0 side is the near plane unless the depth is reversed.
    frustumCombine(m_planes[reversedDepth ? kFar : kNear], z, nullptr, 0.0f);
    // Reversed depth only swaps which slot holds which half-space; the enclosed volume, and so the
    // answer of intersectsShape, stays the same.
    frustumCombine(m_planes[reversedDepth ? kNear : kFar], w, z, -1.0f);
    for (SFrustumPlane& plane : m_planes) frustumFinish(plane, (option & kNormalize) != 0);
}

bool CFrustum::intersectsShape(const SCollisionBox& box) const {
    for (const SFrustumPlane& plane : m_planes) {
        const float* n = plane.normal;
        const float* c = box.centre;
        // reach is the box's half-size measured along the plane normal. With unrotated half
        // extents (1, 2, 3) and normal (0, 1, 0) it is 2, so a centre at distance -1.5 still
        // touches the inside while one at -2.5 does not. Planes that were not normalised work too,
        // as reach and distance scale alike.
        float reach = 0.0f;
        for (int axis = 0; axis < 3; ++axis) {
            const float* a = box.rotation[axis];
            reach += std::fabs(box.halfExtents[axis]) *
                     std::fabs(n[0] * a[0] + n[1] * a[1] + n[2] * a[2]);
        }
        const float distance = n[0] * c[0] + n[1] * c[1] + n[2] * c[2] + plane.d;
        // Wholly on the outer side of one plane: outside.
        if (distance + reach < 0.0f) return false;
    }
    // This is a conservative answer: a box beyond a corner, outside the volume but not wholly
    // behind any single plane, also gets true.
    return true;
}

}  // namespace mgfx
