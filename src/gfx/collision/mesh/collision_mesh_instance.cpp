// Mesh instances: bounds, orientation and scale, frame moves and the point-inside descent.
#include "gfx/collision/mesh/collision_mesh_instance.h"

#include <cmath>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/shape/collision_transform.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

// Equal to the largest number of children a loaded node may have, so every interior child of a
// node finds a place.
constexpr std::uint32_t kMeshInstRemembered = 8;

Matrix4 meshInstIdentity() {
    Matrix4 m{};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    return m;
}

// The inverse of the instance's matrix; identity when that matrix is singular.
Matrix4 meshInstInverse(const SCollisionMeshInstance& instance) {
    // Filled in beforehand because this is the value that must remain when the inversion gives no
    // result.
    Matrix4 inverse = meshInstIdentity();
    instance.inverseMatrix(inverse);
    return inverse;
}

bool meshInstInsideWidened(const SCollisionAABB& box, const Vector4& p) {
    // All three axes must hold the point; its fourth number is not looked at.
    return insideSlab(box, p.x, 0) && insideSlab(box, p.y, 1) && insideSlab(box, p.z, 2);
}

// The plane of one leaf triangle by the leaf-triangle rule.
Vector4 meshInstLeafPlane(const CCollisionMeshData& data, std::uint32_t triangle, bool flip) {
    // The stored planes belong to the unflipped winding, so a flipped instance negates all four
    // numbers: (0, 1, 0, -3) turns into (0, -1, 0, 3). Without a table the plane is taken from the
    // triangle, which is read with the flip already applied.
    if (const Vector4* planes = data.planes()) {
        const Vector4& p = planes[triangle];
        return flip ? Vector4{-p.x, -p.y, -p.z, -p.w} : p;
    }
    SCollisionTriangle t;
    data.getTriangle(t, data.triangleIndices(triangle), flip);
    return t.plane;
}

// Leaf children first; the interior children whose widened box holds p after them, in order.
bool meshInstDescend(const SCollisionMeshInstance& instance, const SCollisionMeshNode& node,
                     const Vector4& p) {
    // Holding interior children back means that a hit in any leaf child ends the search before a
    // subtree is entered. The array lives on the stack once per level of the descent.
    const SCollisionMeshNode* remembered[kMeshInstRemembered];
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < node.childCount; ++i) {
        const SCollisionMeshNode* child = node.child(i);
        // Cleared for each child, because the step sets it only on a hit.
        bool inside = false;
        const int step = instance.containsPointStep(p, *child, inside);
        if (step == 2 && inside) return true;
        if (step == 1 && count < kMeshInstRemembered) remembered[count++] = child;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (meshInstDescend(instance, *remembered[i], p)) return true;
    }
    return false;
}

}  // namespace

void SCollisionMeshInstance::computeBounds(SCollisionAABB& out) const {
    placedBounds(meshData->rootNode()->bounds, matrix, out);
}

Vector4 SCollisionMeshInstance::halfSize() const {
    // Measured on the freshly placed box, so the result changes when the instance turns and does
    // not depend on the stored world bounds.
    SCollisionAABB box;
    computeBounds(box);
    return box.halfExtent();
}

Vector4 SCollisionMeshInstance::orientation() const { return placementOrientation(matrix, scale); }

// Unlike the hull's, the quaternion is made unit first.
void SCollisionMeshInstance::setOrientation(const Vector4& q) {
    // The quaternion must not be all zero, since its length is the divisor. As an example, (0, 0,
    // 0, 2) has length 2 and becomes (0, 0, 0, 1).
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    setPlacementOrientation(matrix, scale, {q.x / length, q.y / length, q.z / length, q.w / length});
}

void SCollisionMeshInstance::scaleBy(const Vector4& s) { scalePlacement(matrix, scale, s); }

// The translation of the matrix, which is where the mesh's own origin lies and not necessarily the
// middle of its bounds.
Vector4 SCollisionMeshInstance::centre() const {
    return {matrix.m[12], matrix.m[13], matrix.m[14], 0.0f};
}

// Moves the instance and leaves turn and scale alone. The stored world bounds are not brought up
// to date here; computeBounds gives the new box.
void SCollisionMeshInstance::setCentre(const Vector4& p) {
    matrix.m[12] = p.x;
    matrix.m[13] = p.y;
    matrix.m[14] = p.z;
    matrix.m[15] = 1.0f;
}

// Puts the placement back to the mesh's own frame. The mesh data stays attached, and of the world
// bounds only the fourth numbers are cleared.
void SCollisionMeshInstance::reset() {
    matrix = meshInstIdentity();
    worldBounds.max.w = 0.0f;
    worldBounds.min.w = 0.0f;
    scale = 1.0f;
    flipWinding = 0;
}

void SCollisionMeshInstance::inverseMatrix(Matrix4& out) const {
    invertAffine(out.data(), matrix.data());
}

Vector4 SCollisionMeshInstance::directionToLocal(const Vector4& d) const {
    // The inverse is worked out again on every call, here and in the conversions below, so it can
    // never lag behind a changed matrix.
    return meshInstInverse(*this).rotateVector(d);
}

void SCollisionMeshInstance::toLocal(SCollisionAABB& out, const SCollisionAABB& in) const {
    // The copy comes first because the transform works in place; the input is left as it was.
    out = in;
    transform(out, meshInstInverse(*this));
}

void SCollisionMeshInstance::toLocal(SCollisionBox& out, const SCollisionBox& in) const {
    out = in;
    transform(out, meshInstInverse(*this));
}

void SCollisionMeshInstance::toLocal(SCollisionCapsule& out, const SCollisionCapsule& in) const {
    out = in;
    transform(out, meshInstInverse(*this));
}

void SCollisionMeshInstance::toLocal(SCollisionCylinder& out, const SCollisionCylinder& in) const {
    out = in;
    transform(out, meshInstInverse(*this));
}

void SCollisionMeshInstance::toLocal(SCollisionSegment& out, const SCollisionSegment& in) const {
    out = in;
    transform(out, meshInstInverse(*this));
}

void SCollisionMeshInstance::toLocal(SCollisionSphere& out, const SCollisionSphere& in) const {
    out = in;
    transform(out, meshInstInverse(*this));
}

void SCollisionMeshInstance::toLocal(SCollisionTriangle& out, const SCollisionTriangle& in) const {
    out = in;
    transform(out, meshInstInverse(*this));
}

void SCollisionMeshInstance::toLocal(SCollisionConvex& out, const SCollisionConvex& in) const {
    out = in;
    const Matrix4 inverse = meshInstInverse(*this);
    // A hull carries its own matrix, so its points are not touched: the inverse is combined with
    // that matrix, hull placement first and the way into the mesh's frame second.
    multiplyMatrix(out.matrix.data(), in.matrix.data(), inverse.data());
}

void SCollisionMeshInstance::toWorld(SCollisionBox& out, const SCollisionBox& in) const {
    out = in;
    transform(out, matrix);
}

// The point has to be in the mesh's own frame already, as it is compared with the node bounds
// directly. A root that is a leaf skips the box test and is decided by its triangles alone.
bool SCollisionMeshInstance::containsPoint(const Vector4& p) const {
    const SCollisionMeshNode* root = meshData->rootNode();
    if (root->isLeaf()) return isBehindLeafTriangles(p, *root);
    if (!meshInstInsideWidened(root->bounds, p)) return false;
    return meshInstDescend(*this, *root, p);
}

// Takes the leaf as a cell closed by its triangles' planes: one plane with the point in front is
// enough to rule it out. A point exactly on a plane still counts as inside, so for (0, 1, 0, -3) a
// height of 3 gives 0 and passes, while 4 gives 1 and fails.
bool SCollisionMeshInstance::isBehindLeafTriangles(const Vector4& p,
                                                   const SCollisionMeshNode& leaf) const {
    // An empty leaf bounds no cell.
    if (leaf.triangleCount == 0) return false;
    const bool flip = flipWinding != 0;
    for (std::uint32_t i = 0; i < leaf.triangleCount; ++i) {
        const std::uint32_t triangle = static_cast<std::uint32_t>(leaf.firstTriangle) + i;
        if (planeDistance(meshInstLeafPlane(*meshData, triangle, flip), p) > 0.0f) return false;
    }
    return true;
}

int SCollisionMeshInstance::containsPointStep(const Vector4& p, const SCollisionMeshNode& node,
                                              bool& inside) const {
    // Returns 2 for a leaf that holds the point, 1 for an interior node worth entering and 0 for a
    // node to skip. The flag is written only along with 2, so the caller sets it to false
    // beforehand.
    if (node.isLeaf()) {
        if (!isBehindLeafTriangles(p, node)) return 0;
        inside = true;
        return 2;
    }
    return meshInstInsideWidened(node.bounds, p) ? 1 : 0;
}

}  // namespace mgfx
