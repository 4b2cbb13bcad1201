// The support mapping of mesh instances: a best-first descent of the mesh's box tree.
#include <cmath>

#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/shape/collision_support.h"

namespace mgfx {

namespace {

// Answers support queries on a mesh instance by turning the world direction into the mesh frame,
// searching the box tree there and bringing the winning vertex back to world space. Child boxes
// are ranked by a key, and a box is opened only when it leads the ranking; opening replaces its
// key with the best score found inside. Both support methods share this search and differ only in
// whether the winning triangle is loaded too.
constexpr float kMeshSupportLowest = -3.4028235e38f;

float meshSupportDot3(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Needs a nonzero xyz, since it divides by its length; w is carried over unscaled. (3, 0, 4, 0)
// becomes (0.6, 0, 0.8, 0).
Vector4 meshSupportUnit(const Vector4& d) {
    const float length = std::sqrt(meshSupportDot3(d, d));
    return {d.x / length, d.y / length, d.z / length, d.w};
}

// Stable: an entry moves before another only when its key is strictly larger.
void meshSupportSort(SCollisionMeshSupportEntry* entries, std::uint32_t count) {
    // Insertion sort suits the descent: after the first sort only the front entry changes, so
    // later calls just sink that one entry.
    for (std::uint32_t i = 1; i < count; ++i) {
        const SCollisionMeshSupportEntry moving = entries[i];
        std::uint32_t j = i;
        while (j > 0 && meshSupportKeyGreater(moving, entries[j - 1])) {
            entries[j] = entries[j - 1];
            --j;
        }
        entries[j] = moving;
    }
}

// The vertex (w 1) and triangle of the best score below the root, the root's own leaf included.
SCollisionMeshSupportEntry meshSupportFromRoot(const SCollisionMeshInstance& instance,
                                               const Vector4& d) {
    Matrix4 inverse{};
    inverse.m[0] = inverse.m[5] = inverse.m[10] = inverse.m[15] = 1.0f;
    instance.inverseMatrix(inverse);
    // Normalising after the rotation keeps any scale in the inverse matrix out of the keys and
    // scores.
    const Vector4 local = meshSupportUnit(inverse.rotateVector(d));
    const SCollisionMeshNode* root = instance.meshData->rootNode();
    // The descent starts at the children of the node it is given, so a root that is itself a leaf
    // is scanned here instead.
    if (!root->isLeaf()) return meshSupportDescend(instance, *root, local);
    SCollisionMeshSupportLeaf record;
    record.direction = meshSupportUnit(local);
    meshSupportScanLeaf(instance, *root, record);
    SCollisionMeshSupportEntry result;
    result.key = record.bestScore;
    result.point = {record.best.x, record.best.y, record.best.z, 1.0f};
    result.triangle = record.triangle;
    return result;
}

Vector4 meshSupportToWorld(const SCollisionMeshInstance& instance, const Vector4& local) {
    // w 1 makes the instance's translation count; the result is then handed out with w 0.
    Vector4 p = instance.matrix.transform({local.x, local.y, local.z, 1.0f});
    p.w = 0.0f;
    return p;
}

}  // namespace

float meshSupportTriangleScore(const SCollisionTriangle& triangle, const Vector4& d,
                               Vector4& vertex) {
    vertex = triangle.vertices[supportIndex(triangle, d)];
    return meshSupportDot3(vertex, d) / std::sqrt(meshSupportDot3(vertex, vertex));
}

// For bounds from (-1, -1, -1) to (2, 3, 4) and d (0, 1, 0) the key is 3, the reach of the box's
// far side.
float meshSupportNodeKey(const SCollisionMeshNode& node, const Vector4& d, Vector4& point) {
    support(node.bounds, d, point);
    return meshSupportDot3(point, d);
}

bool meshSupportKeyGreater(const SCollisionMeshSupportEntry& a,
                           const SCollisionMeshSupportEntry& b) {
    return a.key > b.key;
}

void meshSupportScanLeaf(const SCollisionMeshInstance& instance, const SCollisionMeshNode& leaf,
                         SCollisionMeshSupportLeaf& record) {
    const bool flip = instance.flipWinding != 0;
    for (std::uint32_t i = 0; i < leaf.triangleCount; ++i) {
        // The index counts over the whole mesh, not the leaf, so supportWithTriangle can load the
        // winner later without knowing its leaf.
        const std::uint32_t index = static_cast<std::uint32_t>(leaf.firstTriangle) + i;
        SCollisionTriangle triangle;
        instance.meshData->leafTriangle(triangle, index, flip);
        Vector4 vertex;
        const float score = meshSupportTriangleScore(triangle, record.direction, vertex);
        // Strictly greater, so the first triangle in leaf order keeps a tie.
        if (score > record.bestScore) {
            record.bestScore = score;
            record.best = vertex;
            record.triangle = index;
        }
    }
}

SCollisionMeshSupportEntry meshSupportDescend(const SCollisionMeshInstance& instance,
                                              const SCollisionMeshNode& node, const Vector4& d) {
    SCollisionMeshSupportEntry entries[kCollisionMeshMaxChildren];
    std::uint32_t count =
        node.childCount < kCollisionMeshMaxChildren ? node.childCount : kCollisionMeshMaxChildren;
    for (std::uint32_t i = 0; i < count; ++i) {
        entries[i].node = node.child(i);
        entries[i].key = meshSupportNodeKey(*entries[i].node, d, entries[i].point);
    }
    meshSupportSort(entries, count);
    // A null node marks an entry already opened, so the loop ends once such an entry leads. With
    // keys 9, 7, 2: 9 opens to 5, which drops 2; 7 now leads and opens to 6, which drops 5; 6 is
    // returned.
    while (count > 0 && entries[0].node != nullptr) {
        SCollisionMeshSupportEntry& first = entries[0];
        if (first.node->isLeaf()) {
            SCollisionMeshSupportLeaf record;
            record.direction = meshSupportUnit(d);
            meshSupportScanLeaf(instance, *first.node, record);
            first.key = record.bestScore;
            first.point = {record.best.x, record.best.y, record.best.z, 1.0f};
            first.triangle = record.triangle;
        } else {
            const SCollisionMeshSupportEntry below = meshSupportDescend(instance, *first.node, d);
            first.key = below.key;
            first.point = below.point;
            first.triangle = below.triangle;
        }
        first.node = nullptr;
        // Children whose key falls below the new best cannot hold a better vertex.
        for (std::uint32_t i = 1; i < count; ++i) {
            // Stopping at the first smaller key relies on entries 1 onward still being in
            // descending order. Equal keys stay, but the stable sort leaves the opened entry ahead
            // of them.
            if (entries[i].key < first.key) {
                count = i;
                break;
            }
        }
        meshSupportSort(entries, count);
    }
    // Reached only when the node has no children, because the trimming above never goes below one
    // entry.
    if (count == 0) {
        SCollisionMeshSupportEntry none;
        none.key = kMeshSupportLowest;
        none.point = {0.0f, 0.0f, 0.0f, 1.0f};
        return none;
    }
    return entries[0];
}

Vector4& SCollisionMeshInstance::support(Vector4& out, const Vector4& d) const {
    out = meshSupportToWorld(*this, meshSupportFromRoot(*this, d).point);
    return out;
}

Vector4& SCollisionMeshInstance::supportWithTriangle(Vector4& out, SCollisionTriangle& triangle,
                                                     const Vector4& d) const {
    // The search finishes before out is written, so out and d may be the same vector.
    const SCollisionMeshSupportEntry best = meshSupportFromRoot(*this, d);
    out = meshSupportToWorld(*this, best.point);
    // With no winning triangle the caller's triangle stays as it was. Otherwise it is loaded in
    // the mesh frame, unlike out, with the same winding flag as the scan used.
    if (best.triangle != kMeshSupportNoTriangle) {
        meshData->leafTriangle(triangle, best.triangle, flipWinding != 0);
    }
    return out;
}

}  // namespace mgfx
