// Frustum planes from a view-projection matrix and the oriented-box test.
#include "gfx/collision/shape/frustum.h"

#include <cmath>
#include <cstring>

namespace mgfx {

namespace {

// Column c of a row-vector matrix: the clip coordinate c of a point is dot(point, column).
void frustumColumn(const float* m, int c, float* out) {
    for (int r = 0; r < 4; ++r) out[r] = m[4 * r + c];
}

// plane = a + sign * b, over four coefficients.
void frustumCombine(SFrustumPlane& plane, const float* a, const float* b, float sign) {
    float v[4];
    for (int i = 0; i < 4; ++i) v[i] = b ? a[i] + sign * b[i] : a[i];
    plane.normal[0] = v[0];
    plane.normal[1] = v[1];
    plane.normal[2] = v[2];
    plane.d = v[3];
}

void frustumFinish(SFrustumPlane& plane, bool normalize) {
    if (normalize) {
        const float* n = plane.normal;
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length > 0.0f && std::isfinite(length)) {
            const float inv = 1.0f / length;
            for (float& c : plane.normal) c *= inv;
            plane.d *= inv;
        }
    }
    plane.signBits = (plane.normal[0] < 0.0f ? 1u : 0u) | (plane.normal[1] < 0.0f ? 2u : 0u) |
                     (plane.normal[2] < 0.0f ? 4u : 0u);
}

}  // namespace

void CFrustum::setFromMatrix(const float* viewProjection, bool reversedDepth,
                             std::uint32_t option) {
    float x[4], y[4], z[4], w[4];
    frustumColumn(viewProjection, 0, x);
    frustumColumn(viewProjection, 1, y);
    frustumColumn(viewProjection, 2, z);
    frustumColumn(viewProjection, 3, w);
    frustumCombine(m_planes[kLeft], w, x, 1.0f);
    frustumCombine(m_planes[kRight], w, x, -1.0f);
    frustumCombine(m_planes[kBottom], w, y, 1.0f);
    frustumCombine(m_planes[kTop], w, y, -1.0f);
    // Depth 0 <= z <= w: the z = 0 side is the near plane unless the depth is reversed.
    frustumCombine(m_planes[reversedDepth ? kFar : kNear], z, nullptr, 0.0f);
    frustumCombine(m_planes[reversedDepth ? kNear : kFar], w, z, -1.0f);
    for (SFrustumPlane& plane : m_planes) frustumFinish(plane, (option & kNormalize) != 0);
}

bool CFrustum::intersectsShape(const SCollisionBox& box) const {
    for (const SFrustumPlane& plane : m_planes) {
        const float* n = plane.normal;
        const float* c = box.centre.data();
        float reach = 0.0f;
        for (int axis = 0; axis < 3; ++axis) {
            const float* a = box.axes[axis].data();
            reach += std::fabs(box.halfExtents.data()[axis]) *
                     std::fabs(n[0] * a[0] + n[1] * a[1] + n[2] * a[2]);
        }
        const float distance = n[0] * c[0] + n[1] * c[1] + n[2] * c[2] + plane.d;
        // Wholly on the outer side of one plane: outside.
        if (distance + reach < 0.0f) return false;
    }
    return true;
}

}  // namespace mgfx
