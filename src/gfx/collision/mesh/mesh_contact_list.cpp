// The contact list, the candidate list, the depth order and the reduction with its feature
// rules.
#include "gfx/collision/mesh/mesh_contact_list.h"

#include <cmath>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/mesh/mesh_contact.h"
#include "gfx/collision/pair/collision_feature.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

// Stores touched triangles in a fixed buffer and boils them down to one contact for a shape
// against a mesh. The reduction walks the stored entries in the mesh frame, drops those whose
// shape point is not behind the face, names the touched feature on both sides, sorts the rest by
// depth and moves the deepest pair of points into world space. Candidates only point at their
// entries, so the list must stay unchanged until the contact is written. The candidate list is a
// separate bounded store that the reduction does not use.
void CMeshContactList::add(const SCollisionTriangle& triangle, const Vector4& pointShape,
                           const Vector4& pointMesh, const std::uint32_t vertexIds[3],
                           std::uint32_t triangleIndex, const SCollisionFeatureId& shapeFeature) {
    if (m_count < kMeshContactListCapacity) ++m_count;
    SMeshContactEntry& entry = m_entries[m_count - 1];
    entry.triangle = triangle;
    entry.pointShape = Vector4{pointShape.x, pointShape.y, pointShape.z, 0.0f};
    entry.pointMesh = Vector4{pointMesh.x, pointMesh.y, pointMesh.z, 0.0f};
    for (int i = 0; i < 3; ++i) entry.vertexIds[i] = vertexIds[i];
    entry.triangleIndex = triangleIndex;
    entry.shapeFeature = shapeFeature;
}

void CMeshCandidateList::append(const Vector4& first, const Vector4& second, std::uint32_t word) {
    // A full list drops the new record, unlike the contact list, which overwrites its last one.
    // The test has to come before the count grows, because set ignores a bad index silently and
    // the count would then pass the end of the array.
    if (m_count >= kMeshContactListCapacity) return;
    set(m_count, first, second, word);
    ++m_count;
}

void CMeshCandidateList::set(std::uint32_t i, const Vector4& first, const Vector4& second,
                             std::uint32_t word) {
    // Any slot below the capacity may be written, even one past the count. Such a record stays
    // outside size and contains, and append overwrites it when the count gets there.
    if (i >= kMeshContactListCapacity) return;
    m_records[i] = SRecord{first, second, word};
}

// Compares identity, not value: a copy of a stored vector is not found, only the address of the
// second vector inside a counted record.
bool CMeshCandidateList::contains(const Vector4* address) const {
    for (std::uint32_t i = 0; i < m_count; ++i)
        if (&m_records[i].second == address) return true;
    return false;
}

// The square orders pairs just as the distance would, without a root. Points (0, 0, 0) and (0,
// -0.2, 0) give the key 0.04.
float meshContactDepthKey(const SMeshContactCandidate& candidate) {
    return distanceSquared3(candidate.entry->pointShape, candidate.entry->pointMesh);
}
bool meshContactShallower(const SMeshContactCandidate& a, const SMeshContactCandidate& b) {
    return meshContactDepthKey(a) < meshContactDepthKey(b);
}
bool meshContactDeeper(const SMeshContactCandidate& a, const SMeshContactCandidate& b) {
    return meshContactDepthKey(b) < meshContactDepthKey(a);
}

void sortContactCandidatesByDepth(SMeshContactCandidate* candidates, std::uint32_t count) {
    for (std::uint32_t i = 1; i < count; ++i) {
        const SMeshContactCandidate moving = candidates[i];
        std::uint32_t j = i;
        // The strict comparison keeps the sort stable. Keys 0.04, 0.01, 0.04 become 0.01, 0.04,
        // 0.04: the second entry moves to the front, and the third stops at once because it is not
        // smaller than its equal.
        while (j > 0 && meshContactShallower(moving, candidates[j - 1])) {
            candidates[j] = candidates[j - 1];
            --j;
        }
        candidates[j] = moving;
    }
}

// Brings the two kinds into a pair that fits together: edge with edge, or a vertex on one side
// with a face on the other. Pairs that already fit, such as two edges, pass through unchanged.
void reconcileBoxTriangleFeatures(SCollisionFeatureId& shapeFeature,
                                  SCollisionFeatureId& meshFeature,
                                  const SMeshContactEntry& entry) {
    const std::uint32_t box = shapeFeature.kind();
    const std::uint32_t mesh = meshFeature.kind();
    if (mesh == kFeatureKindEdge) {
        if (box == kFeatureKindVertex) {
            // A box vertex id names the edge to its neighbour as its second code.
            setFeatureIdKind(shapeFeature, kFeatureKindEdge);
            orderEdgeFeatureId(shapeFeature);
        } else if (box == kFeatureKindFace) {
            setFeatureIdKind(meshFeature, kFeatureKindVertex);
        }
    } else if (mesh == kFeatureKindVertex) {
        if (box == kFeatureKindEdge) {
            // Only the kind changes before the two ids are ordered, so the vertex id must still
            // hold its second id here. That is why trimming has to wait until after this step.
            setFeatureIdKind(meshFeature, kFeatureKindEdge);
            orderEdgeFeatureId(meshFeature);
        } else if (box == kFeatureKindVertex) {
            setFeatureIdKind(meshFeature, kFeatureKindFace);
            // The face is named by the triangle's index, so the vertex that was found on the mesh
            // side is given up.
            setFeatureIdFace(meshFeature, entry.triangleIndex);
        }
    } else if (box == kFeatureKindEdge) {
        setFeatureIdKind(shapeFeature, kFeatureKindVertex);
    }
}

void normaliseVertexFeatures(SCollisionFeatureId& a, SCollisionFeatureId& b) {
    trimVertexFeatureId(a);
    trimVertexFeatureId(b);
}

namespace {

// The shape's own feature at the entry's point, facing direction.
void meshReduceShapeFeature(SCollisionFeatureId& out, const SCollisionBox& shape,
                            const SMeshContactEntry& entry, const Vector4& direction) {
    featureIdOfBox(out, shape, entry.pointShape, direction);
}
void meshReduceShapeFeature(SCollisionFeatureId& out, const SCollisionCapsule& shape,
                            const SMeshContactEntry& entry, const Vector4& direction) {
    featureIdOfCapsule(out, shape, entry.pointShape, direction);
}
void meshReduceShapeFeature(SCollisionFeatureId& out, const SCollisionCylinder& shape,
                            const SMeshContactEntry& entry, const Vector4& direction) {
    featureIdOfCylinder(out, shape, entry.pointShape, direction);
}
void meshReduceShapeFeature(SCollisionFeatureId& out, const SCollisionSphere&,
                            const SMeshContactEntry&, const Vector4&) {
    featureIdOfSphere(out);
}
void meshReduceShapeFeature(SCollisionFeatureId& out, const SCollisionTriangle& shape,
                            const SMeshContactEntry& entry, const Vector4& direction) {
    featureIdOfTriangle(out, shape, entry.pointShape, direction);
}
// The polyhedron's feature was recorded when the entry was added, so it is copied and the
// direction is not needed.
void meshReduceShapeFeature(SCollisionFeatureId& out, const SCollisionConvex&,
                            const SMeshContactEntry& entry, const Vector4&) {
    out = entry.shapeFeature;
}

void meshReduceRules(SCollisionFeatureId& shape, SCollisionFeatureId& mesh,
                     const SMeshContactEntry& entry, const SCollisionBox&) {
    // Reconciling comes first. It may need a vertex's second id to build an edge, and it may turn
    // an edge into a vertex whose leftover second id the trimming then removes.
    reconcileBoxTriangleFeatures(shape, mesh, entry);
    normaliseVertexFeatures(shape, mesh);
}
// Chosen for each shape but the box, whose plain overload is the better match. These shapes keep
// their kinds as found and only have vertices trimmed.
template <class Shape>
void meshReduceRules(SCollisionFeatureId& shape, SCollisionFeatureId& mesh,
                     const SMeshContactEntry&, const Shape&) {
    normaliseVertexFeatures(shape, mesh);
}

// From the shape's point away from the triangle's: the face normal when the two coincide.
Vector4 meshReduceDirection(const SMeshContactEntry& entry) {
    const Vector4& p = entry.pointShape;
    const Vector4& q = entry.pointMesh;
    // Points this close give no usable direction, and dividing by their distance could divide by
    // zero.
    if (nearlyEqual3(p, q, kCollisionTolerance)) return entry.triangle.normal();
    const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    return Vector4{dx / length, dy / length, dz / length, p.w - q.w};
}

Vector4 meshReduceToWorld(const Matrix4& m, const Vector4& p) {
    return m.transform(Vector4{p.x, p.y, p.z, 1.0f});
}

}  // namespace

template <class Shape>
bool reduceMeshContacts(const CMeshContactCollector<Shape>& collector, SCollisionContactSet& out) {
    const CMeshContactList& list = collector.list;
    if (list.empty()) return false;
    SMeshContactCandidate candidates[kMeshContactListCapacity];
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        const SMeshContactEntry& entry = list[i];
        const Vector4 direction = meshReduceDirection(entry);
        const Vector4& n = entry.triangle.plane;
        // Keeps an entry only if its direction does not point out of the face. With the face
        // normal (0, 1, 0), direction (0, -1, 0) gives -1 and stays, while (0, 1, 0) gives 1 and
        // goes. The negated form also drops a result that is not a number.
        if (!(n.x * direction.x + n.y * direction.y + n.z * direction.z <= 0.0f)) continue;
        SMeshContactCandidate& c = candidates[count++];
        c = SMeshContactCandidate{};
        c.direction = direction;
        c.entry = &entry;
        classifyTriangleFeature(c.meshFeature, entry, entry.pointMesh);
        meshReduceShapeFeature(c.shapeFeature, collector.shape, entry, direction);
        meshReduceRules(c.shapeFeature, c.meshFeature, entry, collector.shape);
    }
    // Here the list had entries but none passed the face test, so the caller gets true with an
    // empty set, which differs from false for an empty list.
    if (count == 0) {
        out.count = 0;
        return true;
    }
    sortContactCandidatesByDepth(candidates, count);
    const SMeshContactCandidate& deepest = candidates[count - 1];
    const Matrix4& m = collector.instance->matrix;
    SCollisionContact& contact = out.contacts[0];
    contact.pointA = meshReduceToWorld(m, deepest.entry->pointShape);
    contact.pointB = meshReduceToWorld(m, deepest.entry->pointMesh);
    // The normal is taken from the world points, not from the candidate's direction, which is in
    // the mesh frame. It runs from the mesh point to the shape point.
    const Vector4 d{contact.pointA.x - contact.pointB.x, contact.pointA.y - contact.pointB.y,
                    contact.pointA.z - contact.pointB.z, 0.0f};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    contact.normal = Vector4{d.x / length, d.y / length, d.z / length, 0.0f};
    contact.featureA = deepest.shapeFeature;
    contact.featureB = deepest.meshFeature;
    out.count = 1;
    return true;
}

// The template body is visible only here, so each shape that other sources reduce needs its own
// instantiation.
template bool reduceMeshContacts<SCollisionBox>(const CMeshContactCollector<SCollisionBox>&,
                                                SCollisionContactSet&);
template bool reduceMeshContacts<SCollisionCapsule>(const CMeshContactCollector<SCollisionCapsule>&,
                                                    SCollisionContactSet&);
template bool reduceMeshContacts<SCollisionCylinder>(
    const CMeshContactCollector<SCollisionCylinder>&, SCollisionContactSet&);
template bool reduceMeshContacts<SCollisionConvex>(const CMeshContactCollector<SCollisionConvex>&,
                                                   SCollisionContactSet&);
template bool reduceMeshContacts<SCollisionSphere>(const CMeshContactCollector<SCollisionSphere>&,
                                                   SCollisionContactSet&);
template bool reduceMeshContacts<SCollisionTriangle>(
    const CMeshContactCollector<SCollisionTriangle>&, SCollisionContactSet&);

}  // namespace mgfx
