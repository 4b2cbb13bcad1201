// Ray casts over mesh instances, convex hulls and height fields.
#include "gfx/collision/ray/collision_ray_many.h"

#include <cmath>
#include <cstdint>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/shape/collision_transform.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {
namespace {

constexpr float kRayManyFar = 3.4028235e38f;
// A march of more steps than this is refused (the cast misses): each step is a height lookup. A
// ray across the largest grid (65,535 cells a side) takes fewer unless it climbs far more than
// the grid is wide.
constexpr float kRayManyMaxSteps = 131072.0f;

thread_local std::uint64_t g_rayManyHeightLookups = 0;

bool rayManyFinite(const Vector4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

float rayManyLengthSquared(const Vector4& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

Vector4 rayManyNormalized3(const Vector4& v) {
    const float inverse = 1.0f / std::sqrt(rayManyLengthSquared(v));
    return {v.x * inverse, v.y * inverse, v.z * inverse, v.w};
}

Vector4 rayManyAlong(const Vector4& p, const Vector4& d, float t) {
    return {p.x + d.x * t, p.y + d.y * t, p.z + d.z * t, p.w + d.w * t};
}

// The local point (w 1) and normal (w 0) placed by matrix; false when either is not finite.
bool rayManyToWorld(Vector4& point, Vector4& normal, const Matrix4& matrix,
                    const Vector4& localPoint, const Vector4& localNormal) {
    const Vector4 p = matrix.transform({localPoint.x, localPoint.y, localPoint.z, 1.0f});
    Vector4 n = matrix.transform({localNormal.x, localNormal.y, localNormal.z, 0.0f});
    n = rayManyNormalized3(n);
    n.w = 0.0f;
    if (!rayManyFinite(p) || !rayManyFinite(n)) return false;
    point = p;
    normal = n;
    return true;
}

// A triangle hit that can be reported: intersectRayTriangle's point finite, the triangle's
// normal finite and not zero, and both still finite once placed by matrix (when there is one).
// The full casts and the yes-or-no forms count the same triangles.
bool rayManyTriangleHit(Vector4& point, const SCollisionTriangle& triangle,
                        const SCollisionRay& ray, const Matrix4* matrix) {
    if (!intersectRayTriangle(point, triangle, ray) || !rayManyFinite(point)) return false;
    const Vector4 n{triangle.plane.x, triangle.plane.y, triangle.plane.z, 0.0f};
    if (!rayManyFinite(n) || !(rayManyLengthSquared(n) > 0.0f)) return false;
    if (matrix == nullptr) return true;
    Vector4 placedPoint;
    Vector4 placedNormal;
    return rayManyToWorld(placedPoint, placedNormal, *matrix, point, n);
}

// The ray moved into a placed shape's frame; false when the placement cannot be inverted.
bool rayManyToLocal(SCollisionRay& local, const Matrix4& matrix, const SCollisionRay& ray) {
    Matrix4 inverse{};
    const float* m = matrix.data();
    const float d = m[0] * (m[5] * m[10] - m[6] * m[9]) + m[4] * (m[2] * m[9] - m[1] * m[10]) +
                    m[8] * (m[1] * m[6] - m[2] * m[5]);
    if (d == 0.0f || !std::isfinite(d)) return false;
    invertAffine(inverse.data(), matrix.data());
    local = ray;
    transform(local, inverse);
    return rayManyFinite(local.origin) && rayManyFinite(local.direction);
}

// Mesh walk ---------------------------------------------------------------------------------

struct SRayManyMeshWalk {
    const SCollisionMeshInstance* instance = nullptr;
    SCollisionRay ray;
    Vector4 bestPoint{0, 0, 0, 0};
    Vector4 bestNormal{0, 0, 0, 0};
    float bestDistance = kRayManyFar;
    bool found = false;
    bool cull = false;
    bool stopAtFirst = false;
    bool stop = false;
};

bool rayManyBoxHit(const SCollisionAABB& box, const SCollisionRay& ray) {
    SCollisionSlabHit slab;
    return intersectRayAABB(slab, box, ray);
}

void rayManyTestLeaf(SRayManyMeshWalk& walk, const SCollisionMeshNode& leaf) {
    const CCollisionMeshData& data = *walk.instance->meshData;
    const bool flip = walk.instance->flipWinding != 0;
    const Vector4& d = walk.ray.direction;
    for (std::uint32_t i = 0; i < leaf.triangleCount; ++i) {
        SCollisionTriangle triangle;
        data.leafTriangle(triangle, static_cast<std::uint32_t>(leaf.firstTriangle) + i, flip);
        const Vector4& plane = triangle.plane;
        if (walk.cull && plane.x * d.x + plane.y * d.y + plane.z * d.z > 0.0f) continue;
        Vector4 point;
        if (!rayManyTriangleHit(point, triangle, walk.ray, &walk.instance->matrix)) continue;
        point.w = 1.0f;
        const Vector4 offset{point.x - walk.ray.origin.x, point.y - walk.ray.origin.y,
                             point.z - walk.ray.origin.z, 0.0f};
        const float distance = rayManyLengthSquared(offset);
        // Ties keep the earlier hit; a distance that does not compare is no candidate.
        if (walk.bestDistance > distance) {
            walk.bestDistance = distance;
            walk.bestPoint = point;
            walk.bestNormal = {plane.x, plane.y, plane.z, 0.0f};
            walk.found = true;
            if (walk.stopAtFirst) {
                walk.stop = true;
                return;
            }
        }
    }
}

// 1: an interior node whose box the ray crosses; 2: the walk stops; 0 otherwise.
int rayManyVisit(SRayManyMeshWalk& walk, const SCollisionMeshNode& node) {
    if (!rayManyBoxHit(node.bounds, walk.ray)) return 0;
    if (!node.isLeaf()) return 1;
    rayManyTestLeaf(walk, node);
    return walk.stop ? 2 : 0;
}

// Leaf children at once, interior children after the last child, in order. The tree is checked
// at load to have at most 8 children per node and at most 64 levels.
void rayManyChildPass(SRayManyMeshWalk& walk, const SCollisionMeshNode& node) {
    const SCollisionMeshNode* remembered[kCollisionMeshMaxChildren];
    std::uint32_t count = 0;
    const std::uint32_t children =
        node.childCount < kCollisionMeshMaxChildren ? node.childCount : kCollisionMeshMaxChildren;
    for (std::uint32_t i = 0; i < children; ++i) {
        const SCollisionMeshNode& child = *node.child(i);
        if (rayManyVisit(walk, child) == 1) remembered[count++] = &child;
        if (walk.stop) return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        rayManyChildPass(walk, *remembered[i]);
        if (walk.stop) return;
    }
}

bool rayManyWalkMesh(SRayManyMeshWalk& walk, const SCollisionMeshInstance& instance,
                     const SCollisionRay& ray) {
    if (!isRayUsable(ray) || instance.meshData == nullptr) return false;
    walk.instance = &instance;
    if (!rayManyToLocal(walk.ray, instance.matrix, ray)) return false;
    const SCollisionMeshNode& root = *instance.meshData->rootNode();
    if (rayManyVisit(walk, root) == 1) rayManyChildPass(walk, root);
    return walk.found;
}

// Convex walk -------------------------------------------------------------------------------

// The first face the local ray hits among those facing it (outside origin) or turned away
// (inside origin).
bool rayManyConvexFace(Vector4& point, Vector4& normal, const SCollisionConvex& convex,
                       const SCollisionRay& local, bool inside) {
    bool hit = false;
    const Vector4& d = local.direction;
    convex.hullData->walkFaces(
        -1, [&](const SCollisionTriangle& triangle, const std::uint16_t*, std::uint32_t) {
            const Vector4& plane = triangle.plane;
            const bool away = plane.x * d.x + plane.y * d.y + plane.z * d.z > 0.0f;
            if (away != inside) return true;
            Vector4 p;
            if (!rayManyTriangleHit(p, triangle, local, &convex.matrix)) return true;
            point = {p.x, p.y, p.z, 1.0f};
            normal = {plane.x, plane.y, plane.z, 0.0f};
            hit = true;
            return false;
        });
    return hit;
}

// Height-field march ------------------------------------------------------------------------

// Grid and world coordinates of a height field: grid = world + offsets.
Vector4 rayManyWorldToGrid(const CCollisionHeightFieldData& data, const Vector4& p) {
    return {p.x + data.offsetX(), p.y + data.offsetY(), p.z + data.offsetZ(), p.w};
}
Vector4 rayManyGridToWorld(const CCollisionHeightFieldData& data, const Vector4& p) {
    return {p.x - data.offsetX(), p.y - data.offsetY(), p.z - data.offsetZ(), p.w};
}

struct SRayManyGridWalk {
    const CCollisionHeightFieldData* data = nullptr;
    SCollisionRay ray;  // grid space
    float maxLength = 0.0f;
    SHeightFieldCell from{0, 0};
    SHeightFieldCell to{0, 0};
};

// On or under the surface; p in grid space (the surface height is a grid height).
bool rayManyBelow(const CCollisionHeightFieldData& data, const Vector4& p) {
    ++g_rayManyHeightLookups;
    const float worldX = p.x - data.offsetX();
    const float worldZ = p.z - data.offsetZ();
    return p.y <= data.heightAt(worldX, worldZ);
}

// Steps 1 to 6 up to the cell rectangle of the march's last step; false when the ray misses
// the grid box or the march cannot be counted.
bool rayManyMarch(SRayManyGridWalk& walk, const SCollisionHeightField& field,
                  const SCollisionRay& ray, const SCollisionRayOptions* options) {
    if (!isRayUsable(ray) || field.data == nullptr) return false;
    const CCollisionHeightFieldData& data = *field.data;
    walk.data = &data;
    walk.ray = ray;
    walk.ray.origin = rayManyWorldToGrid(data, ray.origin);
    walk.maxLength = options != nullptr ? options->maxLength : 0.0f;
    const Vector4& origin = walk.ray.origin;
    const Vector4& d = walk.ray.direction;

    SCollisionAABB box;
    box.set({data.width(), data.maxHeight() + 1.0f, data.depth(), 0.0f},
            {0.0f, data.minHeight() - 1.0f, 0.0f, 0.0f});

    Vector4 start;
    Vector4 end;
    SCollisionSlabHit slab;
    if (insideSlab(box, origin.x, 0) && insideSlab(box, origin.y, 1) &&
        insideSlab(box, origin.z, 2)) {
        // The exit of the widened box: an origin just outside the box itself would otherwise
        // get the entry, and the march would end where it begins.
        SCollisionAABB widened = box;
        for (int i = 0; i < 3; ++i) {
            widened.max.data()[i] += kCollisionTolerance;
            widened.min.data()[i] -= kCollisionTolerance;
        }
        start = origin;
        end = intersectRayAABB(slab, widened, walk.ray) ? rayManyAlong(origin, d, slab.t) : origin;
    } else {
        if (!intersectRayAABB(slab, box, walk.ray)) return false;
        start = rayManyAlong(origin, d, slab.t);
        start.w = 1.0f;
        const Vector4 diagonal{box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z,
                               0.0f};
        const Vector4 beyond =
            rayManyAlong(start, d, 2.0f * std::sqrt(rayManyLengthSquared(diagonal)));
        SCollisionRay back;
        back.origin = beyond;
        back.direction = {-d.x, -d.y, -d.z, d.w};
        end = intersectRayAABB(slab, box, back) ? rayManyAlong(beyond, back.direction, slab.t)
                                                : beyond;
    }
    const Vector4 span{end.x - start.x, end.y - start.y, end.z - start.z, 0.0f};
    float length = std::sqrt(rayManyLengthSquared(span));
    if (walk.maxLength > 0.0f && length > walk.maxLength) {
        end = rayManyAlong(start, d, walk.maxLength);
        const Vector4 limited{end.x - start.x, end.y - start.y, end.z - start.z, 0.0f};
        length = std::sqrt(rayManyLengthSquared(limited));
    }

    const float cellSize = data.cellSize();
    const float quotient = length / cellSize;
    if (!(quotient >= 0.0f && quotient < kRayManyMaxSteps) || !rayManyFinite(start) ||
        !rayManyFinite(end)) {
        return false;
    }
    const std::uint32_t n = static_cast<std::uint32_t>(quotient) + 2u;
    Vector4 p = start;
    Vector4 previous = p;
    const bool below0 = rayManyBelow(data, p);
    for (std::uint32_t u = 1; u < n; ++u) {
        previous = p;
        p = u == n - 1 ? end : rayManyAlong(p, d, cellSize);
        if (rayManyBelow(data, p) != below0) break;
    }
    walk.from = data.cellAt(previous.x, previous.z);
    walk.to = data.cellAt(p.x, p.z);
    return true;
}

// The nearest (or, with stopAtFirst, the first) hit of the grid ray among the triangles of the
// march's cell rectangle, in world space with w 1.
bool rayManyCells(Vector4& point, Vector4& normal, const SRayManyGridWalk& walk, bool stopAtFirst) {
    const CCollisionHeightFieldData& data = *walk.data;
    const std::uint32_t r0 = walk.from.row < walk.to.row ? walk.from.row : walk.to.row;
    const std::uint32_t r1 = walk.from.row < walk.to.row ? walk.to.row : walk.from.row;
    const std::uint32_t c0 = walk.from.column < walk.to.column ? walk.from.column : walk.to.column;
    const std::uint32_t c1 = walk.from.column < walk.to.column ? walk.to.column : walk.from.column;
    const Vector4& origin = walk.ray.origin;
    float best = kRayManyFar;
    Vector4 bestPoint{0, 0, 0, 0};
    Vector4 bestNormal{0, 0, 0, 0};
    bool found = false;
    for (std::uint32_t r = r0; r <= r1; ++r) {
        for (std::uint32_t c = c0; c <= c1; ++c) {
            SCollisionTriangle triangles[2];
            data.getCellTriangles(triangles, c, r);
            for (const SCollisionTriangle& triangle : triangles) {
                Vector4 p;
                if (!rayManyTriangleHit(p, triangle, walk.ray, nullptr)) continue;
                if (!rayManyFinite(rayManyGridToWorld(data, p))) continue;
                const Vector4 offset{p.x - origin.x, p.y - origin.y, p.z - origin.z, 0.0f};
                const float distance = rayManyLengthSquared(offset);
                if (!(distance < best)) continue;
                best = distance;
                bestPoint = p;
                bestNormal = {triangle.plane.x, triangle.plane.y, triangle.plane.z, 0.0f};
                found = true;
                if (stopAtFirst) break;
            }
            if (found && stopAtFirst) break;
        }
        if (found && stopAtFirst) break;
    }
    if (!found) return false;
    Vector4 world = rayManyGridToWorld(data, bestPoint);
    world.w = 1.0f;
    if (!rayManyFinite(world)) return false;
    point = world;
    normal = bestNormal;
    return true;
}

}  // namespace

std::uint64_t heightFieldCastLookups() { return g_rayManyHeightLookups; }

bool castRayMesh(Vector4& point, Vector4& normal, const SCollisionMeshInstance& instance,
                 const SCollisionRay& ray, const SCollisionRayOptions* options) {
    SRayManyMeshWalk walk;
    walk.cull = options != nullptr && options->cullBackFaces != 0;
    if (!rayManyWalkMesh(walk, instance, ray)) return false;
    return rayManyToWorld(point, normal, instance.matrix, walk.bestPoint, walk.bestNormal);
}

bool rayHitsMesh(const SCollisionMeshInstance& instance, const SCollisionRay& ray,
                 bool cullBackFaces) {
    SRayManyMeshWalk walk;
    walk.cull = cullBackFaces;
    walk.stopAtFirst = true;
    return rayManyWalkMesh(walk, instance, ray);
}

bool castRayConvex(Vector4& point, Vector4& normal, const SCollisionConvex& convex,
                   const SCollisionRay& ray) {
    if (!isRayUsable(ray) || convex.hullData == nullptr) return false;
    const bool inside = convex.containsPoint(ray.origin);
    SCollisionRay local;
    if (!rayManyToLocal(local, convex.matrix, ray)) return false;
    Vector4 localPoint;
    Vector4 localNormal;
    if (!rayManyConvexFace(localPoint, localNormal, convex, local, inside)) return false;
    return rayManyToWorld(point, normal, convex.matrix, localPoint, localNormal);
}

bool rayHitsConvex(const SCollisionConvex& convex, const SCollisionRay& ray) {
    if (!isRayUsable(ray) || convex.hullData == nullptr) return false;
    SCollisionRay local;
    if (!rayManyToLocal(local, convex.matrix, ray)) return false;
    if (convex.containsPoint(ray.origin)) return true;
    Vector4 localPoint;
    Vector4 localNormal;
    return rayManyConvexFace(localPoint, localNormal, convex, local, false);
}

bool castRayHeightField(Vector4& point, Vector4& normal, const SCollisionHeightField& field,
                        const SCollisionRay& ray, const SCollisionRayOptions* options) {
    SRayManyGridWalk walk;
    if (!rayManyMarch(walk, field, ray, options)) return false;
    return rayManyCells(point, normal, walk, false);
}

bool rayHitsHeightField(const SCollisionHeightField& field, const SCollisionRay& ray,
                        const SCollisionRayOptions* options) {
    SRayManyGridWalk walk;
    if (!rayManyMarch(walk, field, ray, options)) return false;
    Vector4 point;
    Vector4 normal;
    return rayManyCells(point, normal, walk, true);
}

}  // namespace mgfx
