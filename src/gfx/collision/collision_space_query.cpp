// Collision spaces: segment and height queries and character sweeps over the members' world-space
// descriptions.
#include <algorithm>
#include <cmath>
#include <limits>

#include "gfx/collision/collision_character.h"
#include "gfx/collision/collision_geometry.h"
#include "gfx/collision/collision_space.h"
#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/convex/polyhedron_pair.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/ray/collision_ray_cast.h"
#include "gfx/collision/world/collision_proxy.h"

namespace mgfx {
namespace {

using cgeo::V3;

// Answers ray, height and sweep queries by walking the members one at a time and keeping the
// nearest result. castRay filters by group, turns the segment into a unit ray for the shape's own
// cast and maps the hit back to a fraction; heightQuery is a downward castRay. sweepFraction moves
// the character's capsule towards the members in turn: against a height field it samples the path,
// against other shapes it steps by a lower bound of the distance. Proxies without a broad-phase
// entry are skipped, while characters have no such flag.
constexpr float kSpaceNoHeight = 3.4028235e38f;
// A gap this small counts as touching. Steps shrink as a slanted surface gets near, so waiting for
// exactly 0 could use up the whole step budget.
constexpr float kSpaceContact = 1e-3f;
// When the budget runs out, sweepAgainst returns the fraction reached so far, which is still short
// of contact.
constexpr int kSpaceAdvanceSteps = 256;
constexpr std::uint32_t kSpaceMaxFieldSteps = 1u << 16;

// With mask 6, group 2 meets it (2 & 6 = 2): mode 0 drops the proxy, mode 1 keeps it.
bool spaceKeeps(std::uint32_t group, std::uint32_t mask, std::uint8_t mode) {
    if (mask == 0) return true;
    const bool meets = (group & mask) != 0;
    return mode == 0 ? !meets : meets;
}

V3 spaceV3(const Vector4& v) { return V3{v.x, v.y, v.z}; }

// The kind's cast of a world ray (unit direction) on the proxy's description. widen is added to
// a sphere's or capsule's radius; reach bounds the height-field march.
bool spaceCastShape(const CCollisionProxy& proxy, const SCollisionRay& ray, float widen,
                    float reach, Vector4& point, Vector4& normal) {
    switch (proxy.getShapeKind()) {
        case kCollisionShapeBox:
            return castRay(point, normal, proxy.description<SCollisionBox>(), ray);
        case kCollisionShapeSphere: {
            SCollisionSphere sphere = proxy.description<SCollisionSphere>();
            sphere.radius += widen;
            return castRay(point, normal, sphere, ray);
        }
        case kCollisionShapeCylinder:
            return castRay(point, normal, proxy.description<SCollisionCylinder>(), ray);
        case kCollisionShapeCapsule: {
            SCollisionCapsule capsule = proxy.description<SCollisionCapsule>();
            capsule.radius += widen;
            return castRay(point, normal, capsule, ray);
        }
        case kCollisionShapeTriangle:
            return castRay(point, normal, proxy.description<SCollisionTriangle>(), ray);
        case kCollisionShapeConvex:
            return castRay(point, normal, proxy.description<SCollisionConvex>(), ray);
        case kCollisionShapeMesh:
            return castRay(point, normal, proxy.description<SCollisionMeshInstance>(), ray);
        case kCollisionShapeHeightField: {
            // Nothing past the segment's end counts: the march need not go further. The cast
            // reads the placement from the shared data, which every proxy over it moves.
            SCollisionRayOptions options;
            options.maxLength = reach;
            return castRay(point, normal, proxy.description<SCollisionHeightField>(), ray,
                           &options);
        }
        default:
            return false;
    }
}

// The first point of start..end on the shape, as its ray cast from start answers it (from
// inside a solid: where the segment leaves it), with t in [0, 1] and the normal facing start.
// A segment of zero or non-finite length misses.
bool spaceCastSegment(const CCollisionProxy& proxy, V3 start, V3 end, float radius,
                      cgeo::Hit& hit) {
    const V3 delta = end - start;
    const float reach = cgeo::length(delta);
    if (!(reach > 0.0f) || !std::isfinite(reach)) return false;
    const V3 direction = delta * (1.0f / reach);
    SCollisionRay ray;
    ray.origin = Vector4{start.x, start.y, start.z, 1.0f};
    ray.direction = Vector4{direction.x, direction.y, direction.z, 0.0f};
    // Negative, NaN and infinite radii become 0, so a query cannot shrink a shape.
    const float widen = std::isfinite(radius) && radius > 0.0f ? radius : 0.0f;
    Vector4 point{0, 0, 0, 0};
    Vector4 normal{0, 0, 0, 0};
    if (!spaceCastShape(proxy, ray, widen, reach, point, normal)) return false;
    const V3 at = spaceV3(point);
    // The ray carries no length, so the distance is measured back here. From (0, 10, 0) to (0, 0,
    // 0) reach is 10; a hit at height 4 gives along = 6 and t = 0.6, while one at height -2 gives
    // 12 and is dropped.
    const float along = cgeo::dot(at - start, direction);
    if (!(along <= reach)) return false;
    V3 n = cgeo::normalized(spaceV3(normal));
    // Leaving a solid or meeting a back face can give a normal along the ray; it is flipped to
    // face start.
    if (cgeo::dot(n, direction) > 0.0f) n = -n;
    hit.t = std::clamp(along / reach, 0.0f, 1.0f);
    hit.normal = n;
    hit.point = at;
    return true;
}

// Mesh vertex v of the mesh's own frame placed by the instance's matrix (row vectors).
V3 spaceMeshPoint(const Matrix4& m, const Vector4& v) {
    return V3{v.x * m.m[0] + v.y * m.m[4] + v.z * m.m[8] + m.m[12],
              v.x * m.m[1] + v.y * m.m[5] + v.z * m.m[9] + m.m[13],
              v.x * m.m[2] + v.y * m.m[6] + v.z * m.m[10] + m.m[14]};
}

float spaceSegmentTriangleDistance(V3 a, V3 b, V3 v0, V3 v1, V3 v2) {
    const V3 ab = b - a;
    return cgeo::minimumOverSegment(
        [&](float t) { return cgeo::pointTriangleDistance(a + ab * t, v0, v1, v2); });
}

// A lower bound of the distance between the segment a..b and the proxy's shape, 0 on contact;
// cylinders count as their enclosing capsule. Height fields answer -1 (they are not measured
// this way).
float spaceSegmentDistance(const CCollisionProxy& proxy, V3 a, V3 b) {
    const V3 ab = b - a;
    // Stays infinite when nothing is measured, as for a mesh without triangles, and the sweep then
    // treats the shape as out of reach.
    float d = std::numeric_limits<float>::infinity();
    switch (proxy.getShapeKind()) {
        case kCollisionShapeBox: {
            const SCollisionBox& box = proxy.description<SCollisionBox>();
            cgeo::Basis axes;
            for (int i = 0; i < 3; ++i) axes.r[i] = spaceV3(box.axes[i]);
            const V3 centre = spaceV3(box.centre);
            const V3 half = spaceV3(box.halfExtents);
            d = cgeo::minimumOverSegment(
                [&](float t) { return cgeo::pointBoxDistance(a + ab * t, centre, axes, half); });
            break;
        }
        case kCollisionShapeSphere: {
            const SCollisionSphere& sphere = proxy.description<SCollisionSphere>();
            d = cgeo::segmentPointDistance(a, b, spaceV3(sphere.centre)) - sphere.radius;
            break;
        }
        case kCollisionShapeCylinder: {
            const SCollisionCylinder& c = proxy.description<SCollisionCylinder>();
            const V3 along = spaceV3(c.axis) * c.halfHeight;
            const V3 centre = spaceV3(c.centre);
            // With half height 1 and radius 0.5 the capsule reaches 1.5 along the axis where the
            // cylinder ends at 1. The result may be up to 0.5 short there but not too long, as the
            // sweep requires.
            d = cgeo::segmentSegmentDistance(a, b, centre - along, centre + along) - c.radius;
            break;
        }
        case kCollisionShapeCapsule: {
            const SCollisionCapsule& c = proxy.description<SCollisionCapsule>();
            const V3 along = spaceV3(c.axis) * c.halfLength;
            const V3 centre = spaceV3(c.centre);
            d = cgeo::segmentSegmentDistance(a, b, centre - along, centre + along) - c.radius;
            break;
        }
        case kCollisionShapeTriangle: {
            const SCollisionTriangle& t = proxy.description<SCollisionTriangle>();
            d = spaceSegmentTriangleDistance(a, b, spaceV3(t.vertices[0]), spaceV3(t.vertices[1]),
                                             spaceV3(t.vertices[2]));
            break;
        }
        case kCollisionShapeConvex: {
            const SCollisionConvex& hull = proxy.description<SCollisionConvex>();
            if (hull.hullData == nullptr) return std::numeric_limits<float>::infinity();
            SCollisionSegment segment;
            segment.p0 = Vector4{a.x, a.y, a.z, 1.0f};
            segment.p1 = Vector4{b.x, b.y, b.z, 1.0f};
            Vector4 onSegment{0, 0, 0, 0};
            Vector4 onHull{0, 0, 0, 0};
            // False: the segment meets the hull.
            if (!closestPointsSegmentPolyhedron(onSegment, onHull, segment, hull)) return 0.0f;
            d = cgeo::length(spaceV3(onSegment) - spaceV3(onHull));
            break;
        }
        case kCollisionShapeMesh: {
            const SCollisionMeshInstance& instance = proxy.description<SCollisionMeshInstance>();
            const CCollisionMeshData* mesh = instance.meshData;
            if (mesh == nullptr) return std::numeric_limits<float>::infinity();
            // Vertices go to world space first, because a scaling matrix would distort distances
            // measured in the mesh's frame. The cost of each sweep step grows with the triangle
            // count.
            for (std::uint32_t t = 0, n = mesh->triangleCount(); t < n; ++t) {
                SCollisionTriangle triangle;
                mesh->getTriangle(triangle, mesh->triangleIndices(t), instance.flipWinding != 0);
                d = std::min(d, spaceSegmentTriangleDistance(
                                    a, b, spaceMeshPoint(instance.matrix, triangle.vertices[0]),
                                    spaceMeshPoint(instance.matrix, triangle.vertices[1]),
                                    spaceMeshPoint(instance.matrix, triangle.vertices[2])));
                if (d <= 0.0f) break;
            }
            break;
        }
        default:
            // Unlisted kinds get this too; sweepAgainst then reads them as touching at the start
            // and returns 1.
            return -1.0f;
    }
    return std::max(d, 0.0f);
}

// Height field: the world height of the surface at x, z and whether x, z lies over the grid.
bool spaceFieldHeight(const SCollisionHeightField& field, float x, float z, float& height) {
    const CCollisionHeightFieldData* data = field.data;
    if (data == nullptr) return false;
    // The grid starts at minus the offset: with offsetX 8 and width 16, x = -8 gives gx = 0 and x
    // = 8 gives 16, both on the grid, while x = 8.5 gives 16.5 and is off it.
    const float gx = x + data->offsetX();
    const float gz = z + data->offsetZ();
    // NaN coordinates also fail here. height is left unset, so callers must check the result.
    if (!(gx >= 0.0f && gx <= data->width() && gz >= 0.0f && gz <= data->depth())) return false;
    height = data->heightAt(x, z) - data->offsetY();
    return true;
}

// The capsule's core segment end points and radius.
void spaceCapsuleAxis(const SCollisionCapsule& capsule, V3& a, V3& b) {
    const V3 along = spaceV3(capsule.axis) * capsule.halfLength;
    const V3 centre = spaceV3(capsule.centre);
    a = centre - along;
    b = centre + along;
}

}  // namespace

bool CCollisionSpace::castRay(SCollisionRayQuery& query) {
    query.hitProxy = nullptr;
    query.hitFraction = 1.0f;
    const V3 start = spaceV3(query.start);
    const V3 end = spaceV3(query.end);
    cgeo::Hit best;
    bool found = false;
    const auto consider = [&](CCollisionProxy* proxy) {
        if (!spaceKeeps(proxy->getGroup(), query.mask, query.filterMode)) return;
        cgeo::Hit hit;
        // The strict comparison keeps the first of two equal hits, so proxies win over characters
        // and earlier members over later ones.
        if (spaceCastSegment(*proxy, start, end, query.radius, hit) && (!found || hit.t < best.t)) {
            best = hit;
            found = true;
            // A plain pointer: no reference is added, so it is valid only while something else
            // holds the proxy.
            query.hitProxy = proxy;
        }
    };
    for (Entry& entry : m_proxies) {
        if (entry.broadPhase) consider(entry.proxy);
    }
    for (CCollisionCharacter* character : m_characters) consider(character->proxy());
    if (!found) return false;
    query.hitPoint = Vector4{best.point.x, best.point.y, best.point.z, 0.0f};
    query.hitNormal = Vector4{best.normal.x, best.normal.y, best.normal.z, 0.0f};
    query.hitFraction = best.t;
    return true;
}

float CCollisionSpace::heightQuery(float x, float z, std::uint32_t mask, float bottom, float top) {
    if (!(top - bottom > 0.0f)) return kSpaceNoHeight;
    SCollisionRayQuery query;
    query.start = Vector4{x, top, z, 0.0f};
    query.end = Vector4{x, bottom, z, 0.0f};
    query.mask = mask;
    // The query's default mode 1 would keep only the masked groups, the reverse of what is wanted
    // here.
    query.filterMode = 0;
    return castRay(query) ? query.hitPoint.y : kSpaceNoHeight;
}

float CCollisionSpace::sweepAgainst(const CCollisionProxy& body, const CCollisionProxy& other,
                                    const Vector4& motion) const {
    const V3 move = spaceV3(motion);
    const float distance = cgeo::length(move);
    if (!(distance > 0.0f) || !std::isfinite(distance)) return 1.0f;
    if (body.getShapeKind() != kCollisionShapeCapsule) return 1.0f;
    const SCollisionCapsule& capsule = body.description<SCollisionCapsule>();
    V3 a, b;
    spaceCapsuleAxis(capsule, a, b);
    const float radius = capsule.radius;

    if (other.getShapeKind() == kCollisionShapeHeightField) {
        const SCollisionHeightField& field = other.description<SCollisionHeightField>();
        if (field.data == nullptr) return 1.0f;
        // Only the lowest point is followed: the lower end of the core segment, dropped by the
        // radius. An end at height 2 with radius 0.5 gives 1.5.
        const V3 low = (a.y < b.y ? a : b) - V3{0.0f, radius, 0.0f};
        const auto gap = [&](float t) {
            const V3 p = low + move * t;
            float h = 0.0f;
            // Off the grid there is no surface, so the infinite gap lets the character move past
            // the edge.
            return spaceFieldHeight(field, p.x, p.z, h) ? p.y - h
                                                        : std::numeric_limits<float>::infinity();
        };
        if (gap(0.0f) <= 0.0f) return 1.0f;
        const float run = std::sqrt(move.x * move.x + move.z * move.z);
        // Samples lie at most a quarter cell apart unless the cap cuts in: a horizontal run of 2
        // over cells of 1 gives 8 steps. A vertical move gives 0, raised to 1, which is enough
        // because the surface height under it does not change.
        const float steps = std::ceil(run / (field.data->cellSize() * 0.25f));
        const auto n = static_cast<std::uint32_t>(std::clamp(
            std::isfinite(steps) ? steps : 1.0f, 1.0f, static_cast<float>(kSpaceMaxFieldSteps)));
        float prev = 0.0f;
        for (std::uint32_t i = 1; i <= n; ++i) {
            const float next = static_cast<float>(i) / static_cast<float>(n);
            if (gap(next) <= 0.0f) {
                // The gap is positive at lo and not at hi, and each halving keeps that, so the lo
                // returned is still above the surface. For a crossing between 0.25 and 0.375, mid
                // = 0.3125 replaces one of them, and 30 rounds bring them about as close as float
                // allows.
                float lo = prev, hi = next;
                for (int k = 0; k < 30; ++k) {
                    const float mid = 0.5f * (lo + hi);
                    if (gap(mid) <= 0.0f)
                        hi = mid;
                    else
                        lo = mid;
                }
                return lo;
            }
            prev = next;
        }
        return 1.0f;
    }

    // Conservative advancement: the distance is a lower bound, so no step passes a contact.
    const auto gap = [&](float t) {
        // The capsule is shifted, not turned, so no point of it moves further than the length of
        // the motion; dividing a gap by that length relies on this.
        const V3 shift = move * t;
        return spaceSegmentDistance(other, a + shift, b + shift) - radius;
    };
    float d = gap(0.0f);
    // Already in contact, or a NaN gap: the pair is left out so that it cannot hold the character
    // in place.
    if (!(d > kSpaceContact)) return 1.0f;
    float t = 0.0f;
    for (int i = 0; i < kSpaceAdvanceSteps; ++i) {
        // A motion of 10, radius 0.5 and a sphere's surface 4.5 straight ahead of the core give d
        // = 4 and t = 0.4; there the gap is 0 and 0.4 is returned. An infinite gap passes 1 at
        // once.
        t += d / distance;
        if (t >= 1.0f) return 1.0f;
        d = gap(t);
        if (!(d > kSpaceContact)) return t;
    }
    return t;
}

void CCollisionSpace::sweepFraction(float& fraction, CCollisionCharacter* character,
                                    const Vector4& motion) {
    fraction = 1.0f;
    if (character == nullptr) return;
    const CCollisionProxy& body = *character->proxy();
    const auto consider = [&](const CCollisionProxy& other) {
        // The moving body may itself be in the character list and must not be tested against
        // itself.
        if (&other == &body || isCollisionPairExcluded(body, other)) return;
        fraction = std::min(fraction, sweepAgainst(body, other, motion));
    };
    for (const Entry& entry : m_proxies) {
        if (entry.broadPhase) consider(*entry.proxy);
    }
    for (CCollisionCharacter* other : m_characters) consider(*other->proxy());
}

}  // namespace mgfx
