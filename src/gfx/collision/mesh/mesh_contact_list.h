// The contact list of the mesh contact query and its reduction to the single deepest contact,
// with the feature rules the reduction applies.
//
// A list holds 64 entries; once full, every further entry overwrites the last one. The
// reduction reads the collector's list, shape and instance and writes slot 0 and the count of a
// contact set. Everything lives on the caller's stack for one query; no allocation, any thread.
#pragma once

#include <cstdint>

#include "gfx/collision/pair/collision_contact.h"
#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

struct SCollisionConvex;
template <class Shape>
struct CMeshContactCollector;

inline constexpr std::uint32_t kMeshContactListCapacity = 64;

// One touched triangle: the triangle as the leaf assembled it (mesh frame), the point on the
// query shape and the point on the triangle (both w 0), the vertex ids in the order of the
// assembled vertices, the triangle's index and the shape's own feature (polyhedron only).
struct SMeshContactEntry {
    SCollisionTriangle triangle;
    Vector4 pointShape{0, 0, 0, 0};
    Vector4 pointMesh{0, 0, 0, 0};
    std::uint32_t vertexIds[3] = {0, 0, 0};
    std::uint32_t triangleIndex = 0;
    SCollisionFeatureId shapeFeature;
};

class CMeshContactList {
public:
    // The count grows while below 64; the entry goes to position count - 1.
    void add(const SCollisionTriangle& triangle, const Vector4& pointShape,
             const Vector4& pointMesh, const std::uint32_t vertexIds[3],
             std::uint32_t triangleIndex, const SCollisionFeatureId& shapeFeature);
    std::uint32_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    const SMeshContactEntry& operator[](std::uint32_t i) const { return m_entries[i]; }
    // The entry at count - 1; the list must not be empty.
    const SMeshContactEntry& last() const { return m_entries[m_count - 1]; }

private:
    SMeshContactEntry m_entries[kMeshContactListCapacity];
    std::uint32_t m_count = 0;
};

// Two vectors and a word per record. Append writes at count and counts up (the caller keeps
// count below 64); contains compares an address with each stored record's second vector.
class CMeshCandidateList {
public:
    struct SRecord {
        Vector4 first{0, 0, 0, 0};
        Vector4 second{0, 0, 0, 0};
        std::uint32_t word = 0;
    };

    void append(const Vector4& first, const Vector4& second, std::uint32_t word);
    void set(std::uint32_t i, const Vector4& first, const Vector4& second, std::uint32_t word);
    bool contains(const Vector4* address) const;
    std::uint32_t size() const { return m_count; }
    const SRecord& operator[](std::uint32_t i) const { return m_records[i]; }

private:
    SRecord m_records[kMeshContactListCapacity];
    std::uint32_t m_count = 0;
};

// A reduction candidate: its direction, both features and the entry it came from.
struct SMeshContactCandidate {
    Vector4 direction{0, 0, 0, 0};
    SCollisionFeatureId shapeFeature;
    SCollisionFeatureId meshFeature;
    const SMeshContactEntry* entry = nullptr;
};

// The squared distance between the entry's two points, and the orders on it.
float meshContactDepthKey(const SMeshContactCandidate& candidate);
bool meshContactShallower(const SMeshContactCandidate& a, const SMeshContactCandidate& b);
bool meshContactDeeper(const SMeshContactCandidate& a, const SMeshContactCandidate& b);
// Stable insertion sort, shallowest first; equal keys keep their order.
void sortContactCandidatesByDepth(SMeshContactCandidate* candidates, std::uint32_t count);

// Box against triangle, by the mesh side's kind: against an edge a box vertex becomes the box
// edge it names and a box face turns the mesh side into a vertex; against a vertex a box edge
// turns the mesh side into an edge and a box vertex turns it into the entry's face; against
// anything else a box edge becomes a box vertex. Edges come out lower id first.
void reconcileBoxTriangleFeatures(SCollisionFeatureId& shapeFeature,
                                  SCollisionFeatureId& meshFeature, const SMeshContactEntry& entry);
// A vertex keeps its kind and first id only, on both features.
void normaliseVertexFeatures(SCollisionFeatureId& a, SCollisionFeatureId& b);

// False, out untouched, when the list is empty. Otherwise true with out.count 1 (the deepest
// entry whose shape point lies behind its face, in world space, later of equals) or 0.
// Instantiated for box, capsule, cylinder, polyhedron, sphere and triangle.
template <class Shape>
bool reduceMeshContacts(const CMeshContactCollector<Shape>& collector, SCollisionContactSet& out);

}  // namespace mgfx
