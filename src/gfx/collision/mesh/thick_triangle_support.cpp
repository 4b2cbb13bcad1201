// The thick-triangle prism: centre, support and nearest point.
#include "gfx/collision/mesh/thick_triangle_support.h"

#include "gfx/collision/shape/collision_point.h"
#include "gfx/collision/shape/collision_support.h"

namespace mgfx {

// Answers centre, support and nearest-point queries for a triangle given depth behind its face.
// The adapter's overrides fetch the described record and forward to it, keeping no state of their
// own here. A record has to be filled by set first, because centre and support read the plane
// normal derived there from the three vertices.
void SCollisionThickTriangle::set(const Vector4& v0, const Vector4& v1, const Vector4& v2,
                                  float thick) {
    triangle.setFromPoints(v0, v1, v2);
    thickness = thick;
}

void SCollisionThickTriangle::centre(Vector4& out) const {
    constexpr float kThird = 0.33333334f;
    const Vector4* v = triangle.vertices;
    const Vector4& n = triangle.plane;
    // One thickness back is halfway to the back face: with thickness 0.5 the faces are 1.0 apart
    // and the centre sits 0.5 behind the front.
    out.x = (v[0].x + v[1].x + v[2].x) * kThird - n.x * thickness;
    out.y = (v[0].y + v[1].y + v[2].y) * kThird - n.y * thickness;
    out.z = (v[0].z + v[1].z + v[2].z) * kThird - n.z * thickness;
    out.w = (v[0].w + v[1].w + v[2].w) * kThird;
}

void SCollisionThickTriangle::support(Vector4& out, const Vector4& d) const {
    Vector4 p;
    mgfx::support(triangle, d, p);
    const Vector4& n = triangle.plane;
    // Both faces have the same outline, so one vertex search serves both and only the sign along
    // the normal picks the face. A direction lying in the plane gives 0 and stays on the front.
    const float behind = -(d.x * n.x + d.y * n.y + d.z * n.z);
    if (behind > 0.0f) {
        const float push = 2.0f * thickness;
        p.x -= n.x * push;
        p.y -= n.y * push;
        p.z -= n.z * push;
    }
    out = p;
}

void CThickTriangleSupport::centre(Vector4& out) const {
    described<SCollisionThickTriangle>().centre(out);
}

void CThickTriangleSupport::support(Vector4& out, const Vector4& direction, std::int32_t*) const {
    described<SCollisionThickTriangle>().support(out, direction);
}

void CThickTriangleSupport::closestPoint(Vector4& out, const Vector4& point) const {
    Vector4 p;
    mgfx::closestPoint(described<SCollisionThickTriangle>().triangle, point, p);
    out = p;
}

}  // namespace mgfx
