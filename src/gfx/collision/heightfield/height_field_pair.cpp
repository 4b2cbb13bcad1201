// Height-field pair queries: the shape-centred frame over the triangles near the shape, the
// sampled penetration, and the contacts of each shape.
#include "gfx/collision/heightfield/height_field_pair.h"

#include <cmath>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/convex/collision_support_shape.h"
#include "gfx/collision/convex/polyhedron_pair.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/heightfield/height_field_query.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/mesh/mesh_closest.h"
#include "gfx/collision/mesh/mesh_overlap.h"
#include "gfx/collision/pair/box_triangle.h"
#include "gfx/collision/pair/capsule_pair.h"
#include "gfx/collision/pair/collision_feature.h"
#include "gfx/collision/pair/segment_triangle.h"
#include "gfx/collision/pair/sphere_pair.h"
#include "gfx/collision/pair/triangle_pair.h"
#include "gfx/collision/shape/collision_plane.h"
#include "gfx/collision/shape/collision_support.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace height_field_pair_detail {

// Length of the triangle buffers below. It comes from the query type, so the arrays passed to
// trianglesAround and the loop that moves the triangles share one size.
constexpr int kHfpTriangles = SHeightFieldQuery::kTriangleCount;
// The largest finite float. closestPoints starts its minimum here and penetration starts its
// maximum at the negative, so the first ordinary value replaces it.
constexpr float kHfpLargest = 3.4028235e38f;
constexpr float kHfpThird = 0.33333334f;
// w is 0 because this is a direction; adding it to a point or scaling it brings in no translation.
const Vector4 kHfpDown{0.0f, -1.0f, 0.0f, 0.0f};

// A shape's lowest points, up to four.
struct SHfpPointList {
    Vector4 points[4] = {};
    // Number of leading entries in points that are filled. The rest stay zero and must not be read
    // as real points.
    int count = 0;
};

// w is taken from a and b's w is ignored, so the argument order matters: pass the point first and
// the offset second to keep the point's own w. hfpSub3 follows the same rule.
Vector4 hfpAdd3(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w};
}
Vector4 hfpSub3(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w};
}
// Drops w to 0, so the result is an offset that can be handed to hfpAdd3 as its second argument.
Vector4 hfpScale3(const Vector4& v, float s) { return {v.x * s, v.y * s, v.z * s, 0.0f}; }
float hfpDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The mean of the three corners. The sum is scaled by a rounded third, so the result can differ
// from the exact centroid in the last bits.
Vector4 hfpTriangleCentre(const SCollisionTriangle& t) {
    const Vector4 s = hfpAdd3(hfpAdd3(t.vertices[0], t.vertices[1]), t.vertices[2]);
    return {s.x * kHfpThird, s.y * kHfpThird, s.z * kHfpThird, 0.0f};
}

// The count is clamped to 0..4 before the copy, because points has four slots: a feature of 6
// points gives its first 4, and a negative count gives an empty list.
void hfpFromFeature(SHfpPointList& out, const SCollisionFeature& feature) {
    out.count = feature.count < 0 ? 0 : (feature.count > 4 ? 4 : feature.count);
    for (int k = 0; k < out.count; ++k) out.points[k] = feature.points[k];
}

// The shapes whose description points to data need it.
bool hfpUsable(const SCollisionConvex& shape) { return shape.hullData != nullptr; }
bool hfpUsable(const SCollisionMeshInstance& shape) { return shape.meshData != nullptr; }
// An exact non-template overload wins over a template, so convex hulls and mesh instances take the
// null checks above and other shapes land here.
template <class Shape>
bool hfpUsable(const Shape&) {
    return true;
}

// Bounds, box, capsule and cylinder: the feature facing down (face corners, a side line, a
// point).
template <class Shape>
void hfpLowestPoints(SHfpPointList& out, const Shape& shape) {
    SCollisionFeature f;
    featureInDirection(shape, kHfpDown, f);
    hfpFromFeature(out, f);
}
// A sphere has a single lowest point, so support writes straight into slot 0 and no feature is
// needed.
void hfpLowestPoints(SHfpPointList& out, const SCollisionSphere& shape) {
    support(shape, kHfpDown, out.points[0]);
    out.count = 1;
}
void hfpLowestPoints(SHfpPointList& out, const SCollisionConvex& shape) {
    SCollisionFeature f;
    shape.featureInDirection(f, kHfpDown);
    hfpFromFeature(out, f);
}
void hfpLowestPoints(SHfpPointList& out, const SCollisionMeshInstance& shape) {
    // The triangle stays marked when no vertex scored (only degenerate triangles): the support
    // point alone is used then.
    SCollisionTriangle triangle;
    // NAN serves as the marker because no valid vertex coordinate equals it. It compares unequal
    // even to itself, hence the isnan test after the call.
    triangle.vertices[0].x = NAN;
    Vector4 point{0, 0, 0, 0};
    shape.supportWithTriangle(point, triangle, kHfpDown);
    if (std::isnan(triangle.vertices[0].x)) {
        out.points[0] = point;
        out.count = 1;
        return;
    }
    for (int k = 0; k < 3; ++k) {
        const Vector4& v = triangle.vertices[k];
        // The triangle's vertices are in the mesh's own space, so they go through the instance
        // matrix, with w 1 to let its translation apply. The fallback point above is used as
        // returned.
        out.points[k] = shape.matrix.transform({v.x, v.y, v.z, 1.0f});
    }
    out.count = 3;
}
// Both ends are listed whichever is lower. Readers of the list pick by height or test the points
// one by one, so the higher end does no harm.
void hfpLowestPoints(SHfpPointList& out, const SCollisionSegment& shape) {
    out.points[0] = shape.p0;
    out.points[1] = shape.p1;
    out.count = 2;
}
void hfpLowestPoints(SHfpPointList& out, const SCollisionTriangle& shape) {
    for (int k = 0; k < 3; ++k) out.points[k] = shape.vertices[k];
    out.count = 3;
}

// The centre the frame is built on.
Vector4 hfpCentre(const SCollisionAABB& s) {
    return {(s.max.x + s.min.x) * 0.5f, (s.max.y + s.min.y) * 0.5f, (s.max.z + s.min.z) * 0.5f,
            0.0f};
}
Vector4 hfpCentre(const SCollisionBox& s) { return s.centre; }
Vector4 hfpCentre(const SCollisionCapsule& s) { return s.centre; }
Vector4 hfpCentre(const SCollisionCylinder& s) { return s.centre; }
Vector4 hfpCentre(const SCollisionSphere& s) { return s.centre; }
// The translation part of the matrix, that is, the hull's local origin in the world, which need
// not be the middle of its volume. That is enough for the frame, since the same offset is taken
// off again from the results.
Vector4 hfpCentre(const SCollisionConvex& s) {
    return {s.matrix.m[12], s.matrix.m[13], s.matrix.m[14], 0.0f};
}
Vector4 hfpCentre(const SCollisionMeshInstance& s) {
    return {s.matrix.m[12], s.matrix.m[13], s.matrix.m[14], 0.0f};
}
Vector4 hfpCentre(const SCollisionSegment& s) {
    return {(s.p0.x + s.p1.x) * 0.5f, (s.p0.y + s.p1.y) * 0.5f, (s.p0.z + s.p1.z) * 0.5f, 0.0f};
}
Vector4 hfpCentre(const SCollisionTriangle& s) { return hfpTriangleCentre(s); }

// The shape moved by t (w 0).
void hfpMoveMatrix(Matrix4& m, const Vector4& t) {
    m.m[12] += t.x;
    m.m[13] += t.y;
    m.m[14] += t.z;
    m.m[15] = 1.0f;
}
// Both corners take the same offset, so the size of the bounds is unchanged and min stays below
// max.
void hfpMove(SCollisionAABB& s, const Vector4& t) {
    s.max = hfpAdd3(s.max, t);
    s.min = hfpAdd3(s.min, t);
}
void hfpMove(SCollisionBox& s, const Vector4& t) { s.centre = hfpAdd3(s.centre, t); }
void hfpMove(SCollisionCapsule& s, const Vector4& t) { s.centre = hfpAdd3(s.centre, t); }
void hfpMove(SCollisionCylinder& s, const Vector4& t) { s.centre = hfpAdd3(s.centre, t); }
void hfpMove(SCollisionSphere& s, const Vector4& t) { s.centre = hfpAdd3(s.centre, t); }
// The world bounds move with the placement so that the copy stays consistent.
void hfpMove(SCollisionConvex& s, const Vector4& t) {
    hfpMoveMatrix(s.matrix, t);
    hfpMove(s.worldBounds, t);
}
void hfpMove(SCollisionMeshInstance& s, const Vector4& t) {
    hfpMoveMatrix(s.matrix, t);
    hfpMove(s.worldBounds, t);
}
void hfpMove(SCollisionSegment& s, const Vector4& t) {
    s.p0 = hfpAdd3(s.p0, t);
    s.p1 = hfpAdd3(s.p1, t);
}
void hfpMove(SCollisionTriangle& s, const Vector4& t) { s.translate(t); }

// Closest points against one triangle: false when the two touch.
bool hfpClosest(Vector4& a, Vector4& b, const SCollisionAABB& s, const SCollisionTriangle& t) {
    return separationAABBTriangle(a, b, s, t);
}
bool hfpClosest(Vector4& a, Vector4& b, const SCollisionBox& s, const SCollisionTriangle& t) {
    return separationBoxTriangle(a, b, s, t);
}
bool hfpClosest(Vector4& a, Vector4& b, const SCollisionCapsule& s, const SCollisionTriangle& t) {
    return separationCapsuleTriangle(a, b, s, t);
}
bool hfpClosest(Vector4& a, Vector4& b, const SCollisionCylinder& s, const SCollisionTriangle& t) {
    return separationCylinderTriangle(a, b, s, t);
}
bool hfpClosest(Vector4& a, Vector4& b, const SCollisionSphere& s, const SCollisionTriangle& t) {
    return separationSphereTriangle(a, b, s, t);
}
bool hfpClosest(Vector4& a, Vector4& b, const SCollisionConvex& s, const SCollisionTriangle& t) {
    return closestPointsPolyhedronTriangle(a, b, s, t);
}
bool hfpClosest(Vector4& a, Vector4& b, const SCollisionMeshInstance& s,
                const SCollisionTriangle& t) {
    // closestPointsToMesh is given the triangle before the mesh here, so the outputs are swapped
    // too: b, the field's point, goes first and a, the mesh's point, second.
    return closestPointsToMesh(b, a, t, s);
}
bool hfpClosest(Vector4& a, Vector4& b, const SCollisionSegment& s, const SCollisionTriangle& t) {
    return separationSegmentTriangle(a, b, s, t);
}
bool hfpClosest(Vector4& a, Vector4& b, const SCollisionTriangle& s, const SCollisionTriangle& t) {
    return separationTriangleTriangle(a, b, s, t);
}

// Whether the shape reaches on or below the plane.
bool hfpHalfSpace(const SCollisionAABB& s, const Vector4& p) { return overlapAABBPlane(s, p); }
bool hfpHalfSpace(const SCollisionBox& s, const Vector4& p) { return overlapBoxPlane(s, p); }
bool hfpHalfSpace(const SCollisionCapsule& s, const Vector4& p) {
    return overlapCapsulePlane(s, p);
}
bool hfpHalfSpace(const SCollisionCylinder& s, const Vector4& p) {
    return overlapCylinderPlane(s, p);
}
bool hfpHalfSpace(const SCollisionSphere& s, const Vector4& p) { return overlapSpherePlane(s, p); }
bool hfpHalfSpace(const SCollisionConvex& s, const Vector4& p) { return overlapConvexPlane(s, p); }
bool hfpHalfSpace(const SCollisionMeshInstance& s, const Vector4& p) {
    return overlapMeshInstancePlane(s, p);
}
bool hfpHalfSpace(const SCollisionSegment& s, const Vector4& p) {
    return overlapSegmentPlane(s, p);
}
bool hfpHalfSpace(const SCollisionTriangle& s, const Vector4& p) {
    return overlapTrianglePlane(s, p);
}

// The exact test of shape against triangle, one overload per shape so that the query template can
// call it by one name.
bool hfpOverlap(const SCollisionAABB& s, const SCollisionTriangle& t) {
    return overlapAABBTriangle(s, t);
}
bool hfpOverlap(const SCollisionBox& s, const SCollisionTriangle& t) {
    return overlapBoxTriangle(s, t);
}
bool hfpOverlap(const SCollisionCapsule& s, const SCollisionTriangle& t) {
    return overlapCapsuleTriangle(s, t);
}
bool hfpOverlap(const SCollisionCylinder& s, const SCollisionTriangle& t) {
    return overlapCylinderTriangle(s, t);
}
bool hfpOverlap(const SCollisionSphere& s, const SCollisionTriangle& t) {
    return overlapSphereTriangle(s, t);
}
bool hfpOverlap(const SCollisionConvex& s, const SCollisionTriangle& t) {
    return overlapPolyhedronTriangle(s, t);
}
bool hfpOverlap(const SCollisionMeshInstance& s, const SCollisionTriangle& t) {
    return overlapsMesh(t, s);
}
bool hfpOverlap(const SCollisionSegment& s, const SCollisionTriangle& t) {
    return overlapSegmentTriangle(s, t);
}
bool hfpOverlap(const SCollisionTriangle& s, const SCollisionTriangle& t) {
    return overlapTriangleTriangle(s, t);
}

// The first of the lowest y; only a strictly lower point replaces it.
Vector4 hfpLowest(const SHfpPointList& list) {
    Vector4 best = list.points[0];
    for (int k = 1; k < list.count; ++k) {
        if (list.points[k].y < best.y) best = list.points[k];
    }
    return best;
}

// A vertex feature (kind 2) with code in bits 8-21 and w1 0.
SCollisionFeatureId hfpVertexFeature(std::uint32_t code) {
    SCollisionFeatureId id;
    id.w0 = kFeatureKindVertex | (code & 0x3FFFu) << 8;
    id.w1 = 0;
    return id;
}

// The unit direction from centre to p; straight down when they coincide.
Vector4 hfpDirection(const Vector4& centre, const Vector4& p) {
    const Vector4 d = hfpSub3(p, centre);
    const float length = std::sqrt(hfpDot3(d, d));
    // Written as a negated comparison so that a length that is not a number also takes the
    // fallback instead of being divided by.
    if (!(length > 0.0f)) return kHfpDown;
    return {d.x / length, d.y / length, d.z / length, 0.0f};
}

// Writes contact slot when p lies strictly below the surface under it.
bool hfpPointContact(SCollisionContact& contact, const CCollisionHeightFieldData& data,
                     const Vector4& p, const SCollisionFeatureId& shapeFeature) {
    SHeightFieldSurfaceInfo info;
    info.x = p.x;
    info.z = p.z;
    data.surfaceInfoAt(info);
    const float h = info.height;
    // A point exactly on the surface makes no contact, and neither does a height that is not a
    // number, since the comparison is then false.
    if (!(p.y - h < 0.0f)) return false;
    const Vector4& n = info.normal;
    contact.pointA = toPoint(p);
    // The vertical gap times n.y is the distance to the triangle's plane along its normal. With a
    // gap of 2 and normal (0.6, 0.8, 0) it is 1.6, so pointB is p moved by (0.96, 1.28, 0), which
    // lies on the plane.
    contact.pointB = toPoint(hfpAdd3(p, hfpScale3(n, (h - p.y) * n.y)));
    // The surface normal is reversed, so it runs from pointB on the surface back towards pointA on
    // the shape.
    contact.normal = {-n.x, -n.y, -n.z, 0.0f};
    contact.featureA = shapeFeature;
    contact.featureB = heightFieldFeatureId(static_cast<std::uint32_t>(info.cellId),
                                            static_cast<std::uint32_t>(info.triangleCase));
    return true;
}

// The distance between the two contact points, which here serves as the penetration depth when
// contacts are compared.
float hfpContactLength(const SCollisionContact& c) {
    return std::sqrt(distanceSquared3(c.pointA, c.pointB));
}

// Of several contacts the longest (the first on a tie) goes to slot 0; the answer is 0 or 1,
// also stored as the set's count.
int hfpReduce(SCollisionContactSet& out, int written) {
    if (written >= 2) {
        for (int k = 1; k < written; ++k) {
            if (hfpContactLength(out.contacts[k]) > hfpContactLength(out.contacts[0])) {
                out.contacts[0] = out.contacts[k];
            }
        }
        written = 1;
    }
    out.count = written;
    return written;
}

// Each candidate below the surface becomes the next contact, with the shape feature that
// feature(k, p) names; then the deepest is kept.
template <class Feature>
int hfpCandidateContacts(SCollisionContactSet& out, const CCollisionHeightFieldData& data,
                         const SHfpPointList& candidates, Feature&& feature) {
    int written = 0;
    for (int k = 0; k < candidates.count && written < 4; ++k) {
        const Vector4& p = candidates.points[k];
        // The slot advances only on a hit, so hits are packed from slot 0 however many candidates
        // miss. k is the candidate's index, not the slot's, and feature is called even for a
        // candidate that turns out to lie above the surface.
        if (hfpPointContact(out.contacts[written], data, p, feature(k, p))) ++written;
    }
    return hfpReduce(out, written);
}

// The shape's own feature at p facing away from centre, kept as a vertex of its first code.
template <class Shape, class FeatureOf>
int hfpShapeContacts(SCollisionContactSet& out, const CCollisionHeightFieldData& data,
                     const Shape& shape, const SHfpPointList& candidates, const Vector4& centre,
                     FeatureOf featureOf) {
    return hfpCandidateContacts(out, data, candidates, [&](int, const Vector4& p) {
        SCollisionFeatureId id;
        featureOf(id, shape, p, hfpDirection(centre, p));
        return hfpVertexFeature(featureIdFirst(id));
    });
}

// The surface is sampled under the sphere's lowest point only. On a miss the contact is not
// written, which lets the capsule query offer the same slot to its second end.
bool hfpSphereContact(SCollisionContact& contact, const CCollisionHeightFieldData& data,
                      const SCollisionSphere& sphere, std::uint32_t sphereIndex) {
    const Vector4& c = sphere.centre;
    Vector4 p;
    support(sphere, kHfpDown, p);
    SHeightFieldSurfaceInfo info;
    info.x = p.x;
    info.z = p.z;
    data.surfaceInfoAt(info);
    const float h = info.height;
    if (!(p.y - h < 0.0f)) return false;
    const Vector4& n = info.normal;
    const Vector4 q{p.x, h, p.z, 0.0f};
    // Both points are projected onto the line through the centre along n. With centre (0, 2, 0),
    // lowest point (0, 1, 0), height 1.5 and normal (0.6, 0.8, 0), the projections are -0.8 and
    // -0.4, giving (-0.48, 1.36, 0) and (-0.24, 1.68, 0). They are 0.4 apart: the vertical gap 0.5
    // times n.y.
    contact.pointA = toPoint(hfpAdd3(c, hfpScale3(n, hfpDot3(hfpSub3(p, c), n))));
    contact.pointB = toPoint(hfpAdd3(c, hfpScale3(n, hfpDot3(hfpSub3(q, c), n))));
    contact.normal = {-n.x, -n.y, -n.z, 0.0f};
    // The vertex code is the caller's index, which tells apart spheres that belong to one larger
    // shape, such as a capsule's two ends.
    contact.featureA = hfpVertexFeature(sphereIndex);
    contact.featureB = heightFieldFeatureId(static_cast<std::uint32_t>(info.cellId),
                                            static_cast<std::uint32_t>(info.triangleCase));
    return true;
}

}  // namespace height_field_pair_detail

namespace hfp = height_field_pair_detail;

// The shape-centred frame of one query: a copy of the shape moved so that its centre is the
// origin, the offset that did it, and the field's data. The world description is kept for the
// queries that sample the surface.
template <class Shape>
class CHeightFieldQuery {
public:
    // The copy is moved by the negated centre, so a frame point becomes a world point by
    // subtracting m_offset: with the centre at x 100 the offset is -100, and 0.5 in the frame is
    // 100.5 in the world. Floats near zero are finer as well; around 100000 their step is about
    // 0.008.
    CHeightFieldQuery(const Shape& shape, const CCollisionHeightFieldData& data)
        : m_world(&shape), m_shape(shape), m_data(&data) {
        const Vector4 centre = hfp::hfpCentre(shape);
        m_offset = {-centre.x, -centre.y, -centre.z, 0.0f};
        hfp::hfpMove(m_shape, m_offset);
    }

    // The triangles of the 3 x 3 cells under the shape's lowest point, in the frame.
    void gatherTriangles(SCollisionTriangle* out) const {
        hfp::SHfpPointList list;
        hfp::hfpLowestPoints(list, *m_world);
        const Vector4 lowest = list.count > 0 ? hfp::hfpLowest(list) : hfp::hfpCentre(*m_world);
        m_data->trianglesAround(out, lowest.x, lowest.z);
        // The triangles must get the same offset as m_shape, their planes included, since
        // overlaps() tests the moved shape against triangle.plane.
        for (int k = 0; k < hfp::kHfpTriangles; ++k) out[k].translate(m_offset);
    }

    bool closestPoints(Vector4& onShape, Vector4& onField) const {
        SCollisionTriangle triangles[hfp::kHfpTriangles];
        gatherTriangles(triangles);
        float best = hfp::kHfpLargest;
        Vector4 keptShape{0, 0, 0, 0};
        Vector4 keptField{0, 0, 0, 0};
        for (const SCollisionTriangle& triangle : triangles) {
            Vector4 a{0, 0, 0, 0};
            Vector4 b{0, 0, 0, 0};
            // One touching triangle settles the whole query: there is no separation to report, and
            // onShape and onField keep the values the caller had in them.
            if (!hfp::hfpClosest(a, b, m_shape, triangle)) return false;
            const float d = distanceSquared3(a, b);
            // Squared distances order the same way as distances, so no root is needed. On a tie
            // the earlier triangle stays.
            if (d < best) {
                best = d;
                keptShape = a;
                keptField = b;
            }
        }
        // Subtracting the offset undoes the constructor's move and brings both points back to
        // world space.
        onShape = toPoint(hfp::hfpSub3(keptShape, m_offset));
        onField = toPoint(hfp::hfpSub3(keptField, m_offset));
        return true;
    }

    bool overlaps() const {
        SCollisionTriangle triangles[hfp::kHfpTriangles];
        gatherTriangles(triangles);
        for (const SCollisionTriangle& triangle : triangles) {
            // The order matters for cost only: the plane test is first, and the triangle test runs
            // just for those planes the shape reaches.
            if (hfp::hfpHalfSpace(m_shape, triangle.plane) && hfp::hfpOverlap(m_shape, triangle)) {
                return true;
            }
        }
        return false;
    }

    // The deepest lowest point under the surface (measured along the surface normal) and its
    // projection; on the world description.
    bool penetration(Vector4& onShape, Vector4& onField, Vector4* normal) const {
        hfp::SHfpPointList list;
        hfp::hfpLowestPoints(list, *m_world);
        float deepest = -hfp::kHfpLargest;
        bool below = false;
        Vector4 kept{0, 0, 0, 0};
        Vector4 keptNormal{0, 1, 0, 0};
        for (int k = 0; k < list.count; ++k) {
            const Vector4& p = list.points[k];
            SCollisionTriangle triangle;
            const float h = m_data->triangleAndHeightAt(triangle, p.x, p.z);
            // Points on or above the surface are skipped, as are comparisons with a value that is
            // not a number.
            if (!(p.y < h)) continue;
            const Vector4 n = triangle.normal();
            // Depth is measured along the normal, so the largest vertical gap need not win: a gap
            // of 1 on a slope with n.y 0.5 counts 0.5 and loses to a gap of 0.7 on flat ground.
            const float depth = n.y * (h - p.y);
            // A depth that is not a number is never kept.
            if (depth > deepest) {
                below = true;
                deepest = depth;
                kept = p;
                keptNormal = n;
            }
        }
        // With no point below the surface the outputs, normal included, are left as they were.
        if (!below) return false;
        onShape = toPoint(kept);
        onField = toPoint(hfp::hfpAdd3(kept, hfp::hfpScale3(keptNormal, deepest)));
        // The normal is optional. It is the surface's own normal, the direction in which the shape
        // has to move by the depth to bring the kept point onto the plane.
        if (normal != nullptr) *normal = {keptNormal.x, keptNormal.y, keptNormal.z, 0.0f};
        return true;
    }

private:
    // Points at the caller's shape and does not own it, as m_data does with the field's data. Both
    // must outlive the query, which holds for the temporaries built by the form functions below.
    const Shape* m_world;
    Shape m_shape;
    Vector4 m_offset{0, 0, 0, 0};
    const CCollisionHeightFieldData* m_data;
};

// Packs a 25-bit cell index and a 4-bit triangle code: the low 24 index bits go to w0 above the
// kind byte, bit 24 to bit 0 of w1, and the code to bits 1-4. Cell 0x1000005 with code 3 adds
// 0x500 to w0 and gives w1 = 1 + 6 = 7. Higher bits of either value are dropped.
SCollisionFeatureId heightFieldFeatureId(std::uint32_t cellIndex, std::uint32_t triangleCode) {
    SCollisionFeatureId id;
    id.w0 = kFeatureKindHeightFieldCell | ((cellIndex & 0xFFFFFFu) << 8);
    id.w1 = ((cellIndex >> 24) & 1u) | ((triangleCode & 0xFu) << 1);
    return id;
}

namespace height_field_pair_detail {

// The null checks come first because building the query already dereferences the field's data. A
// false answer can therefore mean missing data as well as touching shapes, so it is no proof of
// contact.
template <class Shape>
bool hfpClosestForm(Vector4& onShape, Vector4& onField, const Shape& shape,
                    const SCollisionHeightField& field) {
    if (field.data == nullptr || !hfpUsable(shape)) return false;
    return CHeightFieldQuery<Shape>(shape, *field.data).closestPoints(onShape, onField);
}

template <class Shape>
bool hfpOverlapForm(const Shape& shape, const SCollisionHeightField& field) {
    if (field.data == nullptr || !hfpUsable(shape)) return false;
    return CHeightFieldQuery<Shape>(shape, *field.data).overlaps();
}

// Same guard as the other forms; here false means no penetration was found or there was no data to
// test.
template <class Shape>
bool hfpPenetrationForm(Vector4& onShape, Vector4& onField, const Shape& shape,
                        const SCollisionHeightField& field, Vector4* normal) {
    if (field.data == nullptr || !hfpUsable(shape)) return false;
    return CHeightFieldQuery<Shape>(shape, *field.data).penetration(onShape, onField, normal);
}

}  // namespace height_field_pair_detail

// Defines the public functions in both argument orders for one shape. In the field-first versions
// the first output is the field's point, so the names are swapped before the shared form is
// called. The field-first penetration also reverses the normal, but only after success, because on
// failure the caller's vector was never written.
#define Z64_HEIGHT_FIELD_PAIR_BODIES(Shape)                                                    \
    bool closestPointsToHeightField(Vector4& onShape, Vector4& onField, const Shape& shape,    \
                                    const SCollisionHeightField& field) {                      \
        return hfp::hfpClosestForm(onShape, onField, shape, field);                            \
    }                                                                                          \
    bool closestPointsToHeightField(Vector4& onField, Vector4& onShape,                        \
                                    const SCollisionHeightField& field, const Shape& shape) {  \
        return hfp::hfpClosestForm(onShape, onField, shape, field);                            \
    }                                                                                          \
    bool overlapsHeightField(const Shape& shape, const SCollisionHeightField& field) {         \
        return hfp::hfpOverlapForm(shape, field);                                              \
    }                                                                                          \
    bool overlapsHeightField(const SCollisionHeightField& field, const Shape& shape) {         \
        return hfp::hfpOverlapForm(shape, field);                                              \
    }                                                                                          \
    bool computeHeightFieldPenetration(Vector4& onShape, Vector4& onField, const Shape& shape, \
                                       const SCollisionHeightField& field, Vector4* normal) {  \
        return hfp::hfpPenetrationForm(onShape, onField, shape, field, normal);                \
    }                                                                                          \
    bool computeHeightFieldPenetration(Vector4& onField, Vector4& onShape,                     \
                                       const SCollisionHeightField& field, const Shape& shape, \
                                       Vector4* normal) {                                      \
        if (!hfp::hfpPenetrationForm(onShape, onField, shape, field, normal)) return false;    \
        if (normal != nullptr) negate3InPlace(*normal);                                        \
        return true;                                                                           \
    }

// A shape listed here needs its own hfpCentre, hfpMove, hfpClosest, hfpHalfSpace and hfpOverlap
// overloads, plus hfpLowestPoints unless the generic version fits it.
Z64_HEIGHT_FIELD_PAIR_BODIES(SCollisionAABB)
Z64_HEIGHT_FIELD_PAIR_BODIES(SCollisionBox)
Z64_HEIGHT_FIELD_PAIR_BODIES(SCollisionMeshInstance)
Z64_HEIGHT_FIELD_PAIR_BODIES(SCollisionCapsule)
Z64_HEIGHT_FIELD_PAIR_BODIES(SCollisionCylinder)
Z64_HEIGHT_FIELD_PAIR_BODIES(SCollisionConvex)
Z64_HEIGHT_FIELD_PAIR_BODIES(SCollisionSegment)
Z64_HEIGHT_FIELD_PAIR_BODIES(SCollisionSphere)
Z64_HEIGHT_FIELD_PAIR_BODIES(SCollisionTriangle)

#undef Z64_HEIGHT_FIELD_PAIR_BODIES

int contactBoxHeightField(SCollisionContactSet& out, const SCollisionBox& box,
                          const SCollisionHeightField& field) {
    // Leaving through hfpReduce with 0 also clears the count, so a reused contact set does not
    // keep its old one.
    if (field.data == nullptr) return hfp::hfpReduce(out, 0);
    hfp::SHfpPointList candidates;
    hfp::hfpLowestPoints(candidates, box);
    // The corners of the downward feature are the candidates. The box centre gives the outward
    // direction from which featureIdOfBox names each corner.
    return hfp::hfpShapeContacts(
        out, *field.data, box, candidates, box.centre,
        [](SCollisionFeatureId& id, const SCollisionBox& s, const Vector4& p, const Vector4& d) {
            featureIdOfBox(id, s, p, d);
        });
}

int contactCylinderHeightField(SCollisionContactSet& out, const SCollisionCylinder& cylinder,
                               const SCollisionHeightField& field) {
    if (field.data == nullptr) return hfp::hfpReduce(out, 0);
    hfp::SHfpPointList candidates;
    hfp::hfpLowestPoints(candidates, cylinder);
    return hfp::hfpShapeContacts(
        out, *field.data, cylinder, candidates, cylinder.centre,
        [](SCollisionFeatureId& id, const SCollisionCylinder& s, const Vector4& p,
           const Vector4& d) { featureIdOfCylinder(id, s, p, d); });
}

int contactTriangleHeightField(SCollisionContactSet& out, const SCollisionTriangle& triangle,
                               const SCollisionHeightField& field) {
    if (field.data == nullptr) return hfp::hfpReduce(out, 0);
    hfp::SHfpPointList candidates;
    hfp::hfpLowestPoints(candidates, triangle);
    // A triangle stores no centre, so the mean of its corners stands in for it, and the direction
    // at a corner runs outward within the triangle's own plane.
    return hfp::hfpShapeContacts(
        out, *field.data, triangle, candidates, hfp::hfpTriangleCentre(triangle),
        [](SCollisionFeatureId& id, const SCollisionTriangle& s, const Vector4& p,
           const Vector4& d) { featureIdOfTriangle(id, s, p, d); });
}

int contactPolyhedronHeightField(SCollisionContactSet& out, const SCollisionConvex& hull,
                                 const SCollisionHeightField& field) {
    if (field.data == nullptr || hull.hullData == nullptr) return hfp::hfpReduce(out, 0);
    // Unlike the other shapes, the hull is not searched straight down. The field triangle under
    // the hull's origin is looked up by x and z, and the search runs against its normal, so on a
    // slope the feature facing the slope is chosen.
    SCollisionTriangle under;
    field.data->triangleAt(under, hull.matrix.m[12], hull.matrix.m[14]);
    SCollisionFeature feature;
    std::int32_t indices[3] = {0, 0, 0};
    hull.featureInDirectionWithIndices(feature, negate3(under.normal()), indices);
    hfp::SHfpPointList candidates;
    hfp::hfpFromFeature(candidates, feature);
    // indices has three entries, and the lambda below reads indices[k] for candidate k. A
    // four-point feature therefore has to be cut to three, or the read would run past the array.
    if (candidates.count > 3) candidates.count = 3;
    return hfp::hfpCandidateContacts(out, *field.data, candidates, [&](int k, const Vector4&) {
        // The hull's own vertex index becomes the code, so no feature search from the centre is
        // needed here. The index is cut to 14 bits by hfpVertexFeature.
        return hfp::hfpVertexFeature(static_cast<std::uint32_t>(indices[k]));
    });
}

int contactSphereHeightField(SCollisionContactSet& out, const SCollisionSphere& sphere,
                             const SCollisionHeightField& field, std::uint32_t sphereIndex) {
    // The null test comes first and short-circuits, so the data is dereferenced only when present.
    const bool hit = field.data != nullptr &&
                     hfp::hfpSphereContact(out.contacts[0], *field.data, sphere, sphereIndex);
    return hfp::hfpReduce(out, hit ? 1 : 0);
}

int contactCapsuleHeightField(SCollisionContactSet& out, const SCollisionCapsule& capsule,
                              const SCollisionHeightField& field) {
    if (field.data == nullptr) return hfp::hfpReduce(out, 0);
    int written = 0;
    // The two end spheres are tested in turn, with the end number as the feature code. If end 0
    // misses, end 1 is written to slot 0; if both hit, hfpReduce keeps the deeper one. Depths 0.1
    // and 0.3 leave end 1, and equal depths leave end 0.
    for (std::uint32_t end = 0; end < 2; ++end) {
        if (hfp::hfpSphereContact(out.contacts[written], *field.data, capsule.endSphere(end != 0),
                                  end)) {
            ++written;
        }
    }
    return hfp::hfpReduce(out, written);
}

int contactMeshInstanceHeightField(SCollisionContactSet&, const SCollisionMeshInstance&,
                                   const SCollisionHeightField&) {
    return 0;
}

}  // namespace mgfx
