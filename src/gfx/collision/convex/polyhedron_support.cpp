// Box, sphere and hull support adapters, and the lookup of the hull feature under a contact point.
#include "gfx/collision/convex/polyhedron_support.h"

#include <cmath>

#include "gfx/collision/pair/collision_feature.h"
#include "gfx/collision/shape/collision_point.h"
#include "gfx/collision/shape/collision_support.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

// An edge counts as perpendicular to the normal up to this |unit(e) . n|.
constexpr float kPolyhedronSupportEdgeLevel = 0.0016f;

// w takes no part, so a plane can be passed directly and only its normal counts.
float polyhedronSupportDot3(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector4 polyhedronSupportSub3(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}

// v / |v| over x, y, z with w 0; a zero vector stays zero.
Vector4 polyhedronSupportUnit3(const Vector4& v) {
    const float length = std::sqrt(polyhedronSupportDot3(v, v));
    // Written as a negated comparison so that a NaN length also gives the zero vector instead of
    // spreading into later tests.
    if (!(length > 0.0f)) return {0.0f, 0.0f, 0.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length, 0.0f};
}

// Both bounds are inclusive, and a NaN value fails, so a NaN plane distance makes the visit skip
// that face.
bool polyhedronSupportWithin(float value, float tolerance) {
    return -tolerance <= value && value <= tolerance;
}

void polyhedronSupportSetFace(SCollisionFeatureId& id, std::uint32_t face) {
    setFeatureIdKind(id, kFeatureKindFace);
    setFeatureIdFace(id, face);
}

// The pair is stored in the order given; classify sorts it for edges and leaves it in corner order
// for vertices.
void polyhedronSupportSetPair(SCollisionFeatureId& id, std::uint32_t kind, std::uint32_t first,
                              std::uint32_t second) {
    setFeatureIdKind(id, kind);
    setFeatureIdFirst(id, first);
    setFeatureIdSecond(id, second);
}

bool polyhedronSupportIsNone(const SCollisionFeatureId& id) {
    return id.kind() == kFeatureKindNone;
}

// The visit of one face: classifies the point on it and files the result by the hint's kind.
// False stops the walk.
struct CPolyhedronFeatureVisit {
    // Held by reference, so the const visitor, and any copy of it, writes to the one record its
    // creator reads after the walk.
    CPolyhedronFeatureQuery& query;
    bool allFaces;

    // True when the triangle contains the point and its plane normal agrees with the query normal.
    // Success overwrites result with the face, even if classify had just put an edge or vertex
    // there, and refreshes the last-matching slot; failure leaves both untouched.
    bool matches(const SCollisionTriangle& triangle, std::uint32_t face) const {
        if (!containsPoint(triangle, query.point)) return false;
        if (!nearlyEqual3(triangle.plane, query.normal, kCollisionTolerance)) return false;
        polyhedronSupportSetFace(query.result, face);
        query.candidates[CPolyhedronFeatureQuery::kLastMatchingFace] = query.result;
        return true;
    }

    // Vertex or edge of the face under the point into result; face kept otherwise.
    void classify(const SCollisionTriangle& triangle, const std::uint16_t* indices) const {
        const Vector4& p = query.point;
        // Corners and edges are tested in turn (corner 0, edge 0-1, corner 1, edge 1-2, corner 2,
        // edge 2-0) and the first hit ends the search, so the order of a face's corners affects
        // the outcome.
        for (int i = 0; i < 3; ++i) {
            const int j = i == 2 ? 0 : i + 1;
            const Vector4& vi = triangle.vertices[i];
            if (nearlyEqual3(p, vi, kCollisionTolerance)) {
                // The second index is the next corner around the face, unsorted: with corners 4,
                // 7, 9, a point at the last one gives (9, 4).
                polyhedronSupportSetPair(query.result, kFeatureKindVertex, indices[i], indices[j]);
                return;
            }
            const Vector4 e = polyhedronSupportSub3(triangle.vertices[j], vi);
            // The limit allows an edge to tilt about 0.09 degrees out of the plane perpendicular
            // to the normal. Steeper edges are passed over even when the point lies on them.
            if (!(std::fabs(polyhedronSupportDot3(polyhedronSupportUnit3(e), query.normal)) <=
                  kPolyhedronSupportEdgeLevel)) {
                continue;
            }
            // The cross product lies in the face plane at right angles to the edge, so the dot
            // product below is the sideways distance from the edge's line. Its sign is irrelevant
            // because the tolerance test is symmetric.
            const Vector4 across = polyhedronSupportUnit3(cross(triangle.plane, e));
            if (polyhedronSupportWithin(polyhedronSupportDot3(polyhedronSupportSub3(p, vi), across),
                                        kCollisionTolerance)) {
                // Smaller index first, so two faces that run along a shared edge in opposite
                // directions, 4 to 7 and 7 to 4, both report (4, 7).
                const std::uint32_t a = indices[i], b = indices[j];
                polyhedronSupportSetPair(query.result, kFeatureKindEdge, a < b ? a : b,
                                         a < b ? b : a);
                return;
            }
        }
    }

    bool operator()(const SCollisionTriangle& triangle, const std::uint16_t* indices,
                    std::uint32_t face) const {
        // In the full walk, faces whose normal points away from the point, as seen from the hull's
        // origin, are dropped early.
        if (allFaces && polyhedronSupportDot3(query.point, triangle.plane) < 0.0f) return true;
        if (!polyhedronSupportWithin(planeDistance(triangle.plane, query.point),
                                     kCollisionTolerance)) {
            return true;
        }
        // Each face near the point starts over as a plain face, so an edge or vertex left by an
        // earlier face cannot be taken for this one's.
        polyhedronSupportSetFace(query.result, face);
        classify(triangle, indices);
        const std::uint32_t kind = query.result.kind();
        const bool pointFeature = kind == kFeatureKindEdge || kind == kFeatureKindVertex;
        switch (query.hint.kind()) {
            case kFeatureKindNone:
                // Without a hint, the first edge, vertex or matching face ends the walk. Otherwise
                // this face stays in result until another face near the point replaces it.
                return !(pointFeature || matches(triangle, face));
            case kFeatureKindFace:
                // With a face hint, a matching face outranks the edge or vertex found on it. The
                // walk goes on regardless, because a later face may still fill a better slot.
                if (matches(triangle, face)) {
                    query.storeCandidate(CPolyhedronFeatureQuery::kMatchingFace);
                } else if (kind == kFeatureKindEdge) {
                    query.storeCandidate(CPolyhedronFeatureQuery::kEdge);
                } else if (kind == kFeatureKindVertex) {
                    query.storeCandidate(CPolyhedronFeatureQuery::kVertex);
                }
                return true;
            default:
                if (pointFeature) {
                    // A vertex counts as its edge to the face's next vertex.
                    setFeatureIdKind(query.result, kFeatureKindEdge);
                    // With an edge or vertex hint the edge is kept in its own slot, which ranks
                    // ahead of the last matching face, so a face that later stops the walk does
                    // not displace it.
                    query.storeCandidate(CPolyhedronFeatureQuery::kEdgeNearHint);
                    if (query.hint.kind() != kFeatureKindEdge) {
                        // Only the working hint changes here; the caller sees a vertex hint turned
                        // into an edge hint when the lookup ends.
                        setFeatureIdKind(query.hint, kFeatureKindEdge);
                    }
                    return true;
                }
                return !matches(triangle, face);
        }
    }
};

}  // namespace

// --- box ---

void CBoxSupport::centre(Vector4& out) const {
    // w is copied as stored, whereas the hull adapters set it to 0.
    out = described<SCollisionBox>().centre;
}

void CBoxSupport::support(Vector4& out, const Vector4& direction, std::int32_t*) const {
    Vector4 p;
    // The qualifier is needed because the member of the same name hides the free function. Going
    // through a local means out is written only after the call, so it may be the same object as
    // direction.
    mgfx::support(described<SCollisionBox>(), direction, p);
    out = p;
}

void CBoxSupport::closestPoint(Vector4& out, const Vector4& point) const {
    Vector4 p;
    mgfx::closestPoint(described<SCollisionBox>(), point, p);
    out = p;
}

// --- sphere ---

void CSphereSupport::centre(Vector4& out) const {
    out = described<SCollisionSphere>().centre;
}

// The index argument is ignored, so a caller's variable keeps its previous value.
void CSphereSupport::support(Vector4& out, const Vector4& direction, std::int32_t*) const {
    Vector4 p;
    mgfx::support(described<SCollisionSphere>(), direction, p);
    out = p;
}

void CSphereSupport::closestPoint(Vector4& out, const Vector4& point) const {
    Vector4 p;
    mgfx::closestPoint(described<SCollisionSphere>(), point, p);
    out = p;
}

// --- placed hull ---

void CPolyhedronSupport::centre(Vector4& out) const {
    const Matrix4& m = described<SCollisionConvex>().matrix;
    out = Vector4{m.m[12], m.m[13], m.m[14], 0.0f};
}

void CPolyhedronSupport::support(Vector4& out, const Vector4& direction,
                                 std::int32_t* featureOut) const {
    Vector4 p;
    // The description takes the world direction and reports the vertex index itself, so no
    // conversion to hull space is done here.
    described<SCollisionConvex>().support(p, direction, featureOut);
    out = p;
}

void CPolyhedronSupport::closestPoint(Vector4& out, const Vector4& point) const {
    Vector4 p;
    described<SCollisionConvex>().closestPoint(p, point);
    out = p;
}

// --- hull in its own space ---

CPolyhedronLocalSupport::CPolyhedronLocalSupport(CCollisionConvexData* data)
    : CCollisionSupportShape(&m_local) {
    // The base received the address of m_local before that member was constructed, so the
    // description must not be read through it until this call has filled it.
    m_local.initLocal(data);
}

void CPolyhedronLocalSupport::centre(Vector4& out) const {
    out = Vector4{m_local.matrix.m[12], m_local.matrix.m[13], m_local.matrix.m[14], 0.0f};
}

void CPolyhedronLocalSupport::support(Vector4& out, const Vector4& direction,
                                      std::int32_t* featureOut) const {
    // The hull data is queried directly, with no matrix applied, so direction must already be in
    // hull space, and so is the vertex returned. A null featureOut is accepted.
    const std::uint32_t i = m_local.hullData->supportIndex(direction);
    out = m_local.hullData->vertex(i);
    if (featureOut != nullptr) *featureOut = static_cast<std::int32_t>(i);
}

void CPolyhedronLocalSupport::closestPoint(Vector4& out, const Vector4& point) const {
    Vector4 p;
    m_local.closestPoint(p, point);
    out = p;
}

// --- feature lookup ---

CPolyhedronFeatureQuery::CPolyhedronFeatureQuery() {
    setFeatureIdKind(hint, kFeatureKindNone);
    setFeatureIdKind(result, kFeatureKindNone);
    // The final choice takes the first slot that is not none, so each slot must start empty or an
    // unfilled one would be picked.
    for (SCollisionFeatureId& id : candidates) setFeatureIdKind(id, kFeatureKindNone);
}

bool CPolyhedronFeatureQuery::storeCandidate(int slot) {
    if (slot < kMatchingFace || slot > kLastMatchingFace) return false;
    candidates[slot] = result;
    return true;
}

// Moves the contact into hull space, lets the visitor collect features, then, if a hint was given,
// picks by slot rank. For a point on an edge shared by faces A and B with A's normal, a face hint
// yields A, while an edge hint yields the edge if it is met before the walk stops. out and hint
// must be different objects, as hint is written last.
void findPolyhedronFeature(SCollisionFeatureId& out, const SCollisionConvex& hull,
                           const Vector4& point, const Vector4& normal, SCollisionFeatureId* hint) {
    CPolyhedronFeatureQuery query;
    query.hull = &hull;
    Matrix4 inverse{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    hull.inverseMatrix(inverse);
    // w is 1 so that the translation applies, and is cleared afterwards to keep it out of later
    // vector work.
    query.point = inverse.transform(Vector4{point.x, point.y, point.z, 1.0f});
    query.point.w = 0.0f;
    // Normalised again because the comparison with face normals needs unit length, whatever the
    // inverse does to it. This clears w, so the caller's value is put back next.
    query.normal = polyhedronSupportUnit3(inverse.rotateVector(normal));
    query.normal.w = normal.w;
    if (hint != nullptr) query.hint = *hint;
    // A hint of kind 6 names no previous feature: the lookup runs as without one.
    const bool hinted = !polyhedronSupportIsNone(query.hint);

    const CCollisionConvexData& data = *hull.hullData;
    if (data.hasFaceOctants()) {
        // Here the octant narrows the faces, so the visitor's own facing test is switched off.
        data.forEachFaceInOctant(query.point, CPolyhedronFeatureVisit{query, false});
    } else {
        data.forEachFace(CPolyhedronFeatureVisit{query, true});
    }

    if (hinted) {
        const SCollisionFeatureId* chosen = nullptr;
        // Slot order is the ranking: matching face, vertex, edge near the hint, edge, last
        // matching face. The winner replaces whatever the last visited face left in result.
        for (const SCollisionFeatureId& candidate : query.candidates) {
            if (!polyhedronSupportIsNone(candidate)) {
                chosen = &candidate;
                break;
            }
        }
        if (chosen != nullptr) {
            query.result = *chosen;
        } else {
            Vector4 surface;
            std::int32_t face = 0;
            // With a hint but no candidate, the face of the closest surface point is used, so a
            // hinted lookup ends with a feature. This call takes the world point, not the
            // hull-space one. Without a hint there is no such fallback, and the result stays none
            // if no visited face was near the point.
            hull.closestPoint(surface, point, &face);
            polyhedronSupportSetFace(query.result, static_cast<std::uint32_t>(face));
        }
    }
    out = query.result;
    // The hint is not set to the feature found; a caller wanting that for its next lookup must
    // copy out itself.
    if (hint != nullptr) *hint = query.hint;
}

}  // namespace mgfx
