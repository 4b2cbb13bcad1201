// Support adapters of boxes, spheres and convex hulls for the portal solver, and the lookup that
// names the hull face, edge or vertex a contact point lies on.
//
// Adapters point at descriptions they do not own, except the hull-space adapter, which embeds
// its own description (identity placement, scale 1) over shared hull data. All live on one
// query's stack; any thread, descriptions held stable.
#pragma once
#include <cstdint>
#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/convex/collision_support_shape.h"
#include "gfx/collision/pair/collision_contact.h"

namespace mgfx {

// Centre as stored; support the corner farthest along the direction (no index written); closest
// point the box's own.
class CBoxSupport : public CCollisionSupportShape {
public:
    explicit CBoxSupport(const SCollisionBox* box) : CCollisionSupportShape(box) {}
    void centre(Vector4& out) const override;
    void support(Vector4& out, const Vector4& direction, std::int32_t* featureOut) const override;
    void closestPoint(Vector4& out, const Vector4& point) const override;
};

// Support centre + direction * radius with the direction as given (not normalised).
class CSphereSupport : public CCollisionSupportShape {
public:
    explicit CSphereSupport(const SCollisionSphere* sphere) : CCollisionSupportShape(sphere) {}
    void centre(Vector4& out) const override;
    void support(Vector4& out, const Vector4& direction, std::int32_t* featureOut) const override;
    void closestPoint(Vector4& out, const Vector4& point) const override;
};

// A placed hull: centre its translation row (w 0), support its vertex farthest along a world
// direction with the vertex index, closest point its surface point.
class CPolyhedronSupport : public CCollisionSupportShape {
public:
    explicit CPolyhedronSupport(const SCollisionConvex* hull) : CCollisionSupportShape(hull) {}
    void centre(Vector4& out) const override;
    void support(Vector4& out, const Vector4& direction, std::int32_t* featureOut) const override;
    void closestPoint(Vector4& out, const Vector4& point) const override;
};

// The hull in its own space: an embedded description with the identity placement, scale 1 and
// the data's bounds.
class CPolyhedronLocalSupport : public CCollisionSupportShape {
public:
    explicit CPolyhedronLocalSupport(CCollisionConvexData* data);
    void centre(Vector4& out) const override;
    void support(Vector4& out, const Vector4& direction, std::int32_t* featureOut) const override;
    void closestPoint(Vector4& out, const Vector4& point) const override;
    const SCollisionConvex& description() const { return m_local; }

private:
    SCollisionConvex m_local;
};

// The working record of findPolyhedronFeature: the point (w 0) and unit normal (w as given) in
// hull space, the hull, and the feature slots, each starting as kind 6.
struct CPolyhedronFeatureQuery {
    enum : int {
        kMatchingFace = 0,
        kVertex = 1,
        kEdgeNearHint = 2,
        kEdge = 3,
        kLastMatchingFace = 4,
    };

    Vector4 point{0, 0, 0, 0};
    Vector4 normal{0, 0, 0, 0};
    const SCollisionConvex* hull = nullptr;
    SCollisionFeatureId hint;
    SCollisionFeatureId result;
    SCollisionFeatureId candidates[5];

    CPolyhedronFeatureQuery();
    // Copies result into candidate slot (kMatchingFace .. kLastMatchingFace); false for any
    // other slot, which stores nothing.
    bool storeCandidate(int slot);
};

// The feature of hull at a world contact point with a world normal: a face (kind 0), an edge
// (1), a vertex (2) or none (6). hint, when not null, is the caller's previous feature and is
// written back.
void findPolyhedronFeature(SCollisionFeatureId& out, const SCollisionConvex& hull,
                           const Vector4& point, const Vector4& normal, SCollisionFeatureId* hint);

}  // namespace mgfx
