// A mesh triangle seen as a prism for the portal solver: the triangle itself as the front face
// and the triangle moved back by twice the thickness against its normal as the back face.
//
// The adapter points at a record it does not own; the record outlives every solver call that
// uses it. Both live on one query's stack; any thread.
#pragma once

#include <cstdint>

#include "gfx/collision/convex/collision_support_shape.h"
#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

// The triangle (vertices and plane, the normal pointing out of the front face) and the
// thickness.
struct SCollisionThickTriangle {
    SCollisionTriangle triangle;
    float thickness = 0.0f;

    // The three points as vertices (w 0), the plane recomputed from them.
    void set(const Vector4& v0, const Vector4& v1, const Vector4& v2, float thick);
    // The vertices' mean less normal x thickness; w the mean of the vertices' w.
    void centre(Vector4& out) const;
    // The triangle's support vertex, moved back by 2 x thickness along -normal when d points
    // behind the face (d . -normal > 0); w unchanged. d is used as given.
    void support(Vector4& out, const Vector4& d) const;
};

class CThickTriangleSupport : public CCollisionSupportShape {
public:
    explicit CThickTriangleSupport(const SCollisionThickTriangle* thick)
        : CCollisionSupportShape(thick) {}
    void centre(Vector4& out) const override;
    // featureOut is never written.
    void support(Vector4& out, const Vector4& direction, std::int32_t* featureOut) const override;
    // The nearest point of the triangle itself; the thickness plays no part.
    void closestPoint(Vector4& out, const Vector4& point) const override;
};

}  // namespace mgfx
