// The per-kind ray-cast entry points and the closest points of the primitives to a ray.
#include "gfx/collision/ray/collision_ray_cast.h"

#include <cmath>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/ray/collision_ray_many.h"
#include "gfx/collision/shape/collision_point.h"
#include "gfx/collision/shape/collision_support.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {
namespace {

// These helpers carry w along with x, y, z: a point minus a point gives w 0, and a point plus a
// direction keeps w 1, so origins can be shifted by scaled directions without repairing w
// afterwards.
Vector4 rayCastAdd(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
Vector4 rayCastSub(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
Vector4 rayCastScale(const Vector4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
// Leaves w out, so the lengths and angles built on it come out the same for points and for
// directions.
float rayCastDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float rayCastLength2(const Vector4& v) { return rayCastDot3(v, v); }
// x, y, z divided by their length, w 0.
Vector4 rayCastUnit3(const Vector4& v) {
    // The length must not be zero, as nothing here guards the division. For example (3, 0, 4, 1)
    // has length 5 and gives (0.6, 0, 0.8, 0).
    const float l = std::sqrt(rayCastLength2(v));
    return {v.x / l, v.y / l, v.z / l, 0.0f};
}
bool rayCastFinite3(const Vector4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Writes the hit only when it is one: w 1, and never a point that is not finite.
bool rayCastAnswer(Vector4& point, Vector4& normal, const Vector4& p, const Vector4& n) {
    // The test comes before either output is written, so a hit whose coordinates overflowed turns
    // into a miss and the caller's point and normal stay as they were.
    if (!rayCastFinite3(p)) return false;
    point = toPoint(p);
    normal = n;
    return true;
}

// o + d t on x, y, z.
bool rayCastSlabAnswer(Vector4& point, Vector4& normal, const SCollisionSlabHit& hit,
                       const SCollisionRay& ray) {
    // The slab tests give only a ray parameter, so the point is built here and then passes the
    // same finite check as the other kinds.
    return rayCastAnswer(point, normal, ray.pointAt(hit.t), hit.normal);
}

// p0 (1 - s) + p1 s on all four components, w then 1.
Vector4 rayCastSegmentPoint(const SCollisionSegment& segment, float s) {
    // The weights add up to 1: s 0 gives p0, s 1 gives p1, and s 0.25 gives three quarters of p0
    // plus one quarter of p1.
    return toPoint(rayCastAdd(rayCastScale(segment.p0, 1.0f - s), rayCastScale(segment.p1, s)));
}

// Capsules and cylinders: the shape's own closest point to the ray point nearest its core.
template <class Shape>
void rayCastClosestRound(Vector4& point, float& t, const Shape& shape, const SCollisionRay& ray) {
    float s = 0.0f;
    float u = 0.0f;
    closestSegmentRayParameters(s, u, shape.coreSegment(), ray);
    // s has done its work once the parameters are solved; only u matters from here. The ray point
    // is picked by its nearness to the core segment, and the shape is then asked for its closest
    // point to that. The returned t therefore belongs to the ray point at u, not to the point on
    // the shape.
    Vector4 p;
    closestPoint(shape, ray.pointAt(u), p);
    point = toPoint(p);
    t = u;
}

}  // namespace

bool castRay(Vector4& point, Vector4& normal, const SCollisionAABB& box, const SCollisionRay& ray,
             const SCollisionRayOptions*) {
    // The pattern of the castRay overloads: refuse an unusable ray, run the shape's own test into
    // locals, and let rayCastAnswer do the only write to the outputs. The options parameter is
    // unnamed for the kinds that do not read it.
    if (!isRayUsable(ray)) return false;
    SCollisionSlabHit hit;
    if (!intersectRayAABB(hit, box, ray)) return false;
    return rayCastSlabAnswer(point, normal, hit, ray);
}

bool castRay(Vector4& point, Vector4& normal, const SCollisionBox& box, const SCollisionRay& ray,
             const SCollisionRayOptions*) {
    if (!isRayUsable(ray)) return false;
    SCollisionSlabHit hit;
    if (!intersectRayBox(hit, box, ray)) return false;
    return rayCastSlabAnswer(point, normal, hit, ray);
}

bool castRay(Vector4& point, Vector4& normal, const SCollisionSphere& sphere,
             const SCollisionRay& ray, const SCollisionRayOptions*) {
    if (!isRayUsable(ray)) return false;
    Vector4 p;
    Vector4 n;
    if (!castRaySphere(p, n, sphere, ray)) return false;
    return rayCastAnswer(point, normal, p, n);
}

bool castRay(Vector4& point, Vector4& normal, const SCollisionCylinder& cylinder,
             const SCollisionRay& ray, const SCollisionRayOptions*) {
    if (!isRayUsable(ray)) return false;
    SCollisionRayHit hit;
    if (!castRayCylinder(hit, cylinder, ray)) return false;
    return rayCastAnswer(point, normal, hit.point, hit.normal);
}

bool castRay(Vector4& point, Vector4& normal, const SCollisionCapsule& capsule,
             const SCollisionRay& ray, const SCollisionRayOptions*) {
    if (!isRayUsable(ray)) return false;
    SCollisionRayHit hit;
    if (!castRayCapsule(hit, capsule, ray)) return false;
    return rayCastAnswer(point, normal, hit.point, hit.normal);
}

bool castRay(Vector4& point, Vector4& normal, const SCollisionTriangle& triangle,
             const SCollisionRay& ray, const SCollisionRayOptions*) {
    if (!isRayUsable(ray)) return false;
    Vector4 p;
    if (!intersectRayTriangle(p, triangle, ray)) return false;
    // The normal comes from the triangle alone and the intersection is two-sided, so a ray that
    // arrives from behind gets a normal that is not turned towards it.
    return rayCastAnswer(point, normal, p, triangle.normal());
}

bool castRay(Vector4& point, Vector4& normal, const SCollisionConvex& convex,
             const SCollisionRay& ray, const SCollisionRayOptions*) {
    // An instance without hull data is a miss, decided before the convex cast is called.
    if (!isRayUsable(ray) || convex.hullData == nullptr) return false;
    Vector4 p;
    Vector4 n;
    if (!castRayConvex(p, n, convex, ray)) return false;
    return rayCastAnswer(point, normal, p, n);
}

bool castRay(Vector4& point, Vector4& normal, const SCollisionMeshInstance& instance,
             const SCollisionRay& ray, const SCollisionRayOptions* options) {
    if (!isRayUsable(ray) || instance.meshData == nullptr) return false;
    Vector4 p;
    Vector4 n;
    // The options pointer goes on unchanged and may be null, so the mesh cast receives the
    // caller's choice, or the lack of one, as it stands.
    if (!castRayMesh(p, n, instance, ray, options)) return false;
    return rayCastAnswer(point, normal, p, n);
}

bool castRay(Vector4& point, Vector4& normal, const SCollisionHeightField& field,
             const SCollisionRay& ray, const SCollisionRayOptions* options) {
    if (!isRayUsable(ray) || field.data == nullptr) return false;
    Vector4 p;
    Vector4 n;
    if (!castRayHeightField(p, n, field, ray, options)) return false;
    return rayCastAnswer(point, normal, p, n);
}

// The rayHits forms return the test's answer directly. They build no output point, so the finite
// check in rayCastAnswer takes no part here.
bool rayHits(const SCollisionAABB& box, const SCollisionRay& ray, const SCollisionRayOptions*) {
    SCollisionSlabHit hit;
    return isRayUsable(ray) && intersectRayAABB(hit, box, ray);
}

bool rayHits(const SCollisionBox& box, const SCollisionRay& ray, const SCollisionRayOptions*) {
    SCollisionSlabHit hit;
    return isRayUsable(ray) && intersectRayBox(hit, box, ray);
}

bool rayHits(const SCollisionSphere& sphere, const SCollisionRay& ray,
             const SCollisionRayOptions*) {
    return isRayUsable(ray) && rayHitsSphere(sphere, ray);
}

bool rayHits(const SCollisionCylinder& cylinder, const SCollisionRay& ray,
             const SCollisionRayOptions*) {
    // The flags are scratch space that the call needs and nobody reads afterwards. The ray is not
    // tested here because, by the header's contract, rayHitsCylinder itself answers a miss for an
    // unusable one; the capsule form below relies on the same.
    SCollisionRayHit flags;
    return rayHitsCylinder(flags, cylinder, ray);
}

bool rayHits(const SCollisionCapsule& capsule, const SCollisionRay& ray,
             const SCollisionRayOptions*) {
    SCollisionRayHit flags;
    return rayHitsCapsule(flags, capsule, ray);
}

bool rayHits(const SCollisionTriangle& triangle, const SCollisionRay& ray,
             const SCollisionRayOptions*) {
    Vector4 p;
    return isRayUsable(ray) && intersectRayTriangle(p, triangle, ray);
}

bool rayHits(const SCollisionConvex& convex, const SCollisionRay& ray,
             const SCollisionRayOptions*) {
    return isRayUsable(ray) && convex.hullData != nullptr && rayHitsConvex(convex, ray);
}

bool rayHits(const SCollisionMeshInstance& instance, const SCollisionRay& ray,
             const SCollisionRayOptions* options) {
    // Null options mean no culling. The mesh test takes a plain flag, whereas the height-field
    // form below hands over the whole options pointer.
    const bool cull = options != nullptr && options->cullBackFaces != 0;
    return isRayUsable(ray) && instance.meshData != nullptr && rayHitsMesh(instance, ray, cull);
}

bool rayHits(const SCollisionHeightField& field, const SCollisionRay& ray,
             const SCollisionRayOptions* options) {
    return isRayUsable(ray) && field.data != nullptr && rayHitsHeightField(field, ray, options);
}

void closestPlaneRay(Vector4& point, float& t, const Vector4& plane, const SCollisionRay& ray) {
    const Vector4& o = ray.origin;
    const float h = planeDistance(plane, o);
    // An origin already on the plane is returned as it is, not projected, with t 0. Handling it
    // first also means that h is clearly positive or negative in the sign test below.
    if (withinSymmetric(h, kCollisionTolerance)) {
        point = toPoint(o);
        t = 0.0f;
        return;
    }
    // The direction has w 0, so the plane's d drops out and w is the rate at which the signed
    // distance changes along the ray.
    const float w = dot4(plane, ray.direction);
    // Opposite signs mean that the ray heads towards the plane, and the tolerance keeps a nearly
    // parallel ray from dividing by a tiny w. With h 3 and w -0.5 the ray meets the plane at t 6.
    if (std::fabs(w) > kCollisionTolerance && w * h < 0.0f) {
        const Vector4 p = ray.pointAt(std::fabs(h / w));
        point = toPoint(p);
        t = std::sqrt(rayCastLength2(rayCastSub(p, o)));
        return;
    }
    // Parallel or heading away: the origin's projection.
    point = {o.x - h * plane.x, o.y - h * plane.y, o.z - h * plane.z, 1.0f};
    t = 0.0f;
}

void closestSegmentRay(Vector4& point, float& t, const SCollisionSegment& segment,
                       const SCollisionRay& ray) {
    float s = 0.0f;
    // t is written straight into the caller's output; s is needed only to place the point on the
    // segment.
    closestSegmentRayParameters(s, t, segment, ray);
    point = rayCastSegmentPoint(segment, s);
}

void closestCapsuleRay(Vector4& point, float& t, const SCollisionCapsule& capsule,
                       const SCollisionRay& ray) {
    rayCastClosestRound(point, t, capsule, ray);
}

void closestCylinderRay(Vector4& point, float& t, const SCollisionCylinder& cylinder,
                        const SCollisionRay& ray) {
    rayCastClosestRound(point, t, cylinder, ray);
}

void closestSphereRay(Vector4& point, float& t, const SCollisionSphere& sphere,
                      const SCollisionRay& ray) {
    Vector4 q;
    // Two steps: q is the ray's closest point to the centre, and p is the sphere's closest point
    // to q. t is the distance from the origin to q, so it is never negative and does not measure
    // the way to p.
    closestPoint(ray, sphere.centre, q);
    Vector4 p;
    closestPoint(sphere, q, p);
    point = toPoint(p);
    t = std::sqrt(rayCastLength2(rayCastSub(q, ray.origin)));
}

void closestTriangleRay(Vector4& point, float& t, const SCollisionTriangle& triangle,
                        const SCollisionRay& ray) {
    Vector4 p;
    float onPlane = 0.0f;
    closestPlaneRay(p, onPlane, triangle.plane, ray);
    // If the plane's answer lies within the triangle it is final, whether it came from a crossing
    // or from projecting the origin. Otherwise the closest point must lie on an edge, and the
    // three edges are compared below.
    if (containsPoint(triangle, Vector4{p.x, p.y, p.z, 0.0f})) {
        point = p;
        t = onPlane;
        return;
    }
    Vector4 edgePoints[3];
    float edgeT[3];
    Vector4 distances{0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        // The modulo closes the loop: edge 2 runs from vertex 2 back to vertex 0.
        const SCollisionSegment edge{triangle.vertices[i], triangle.vertices[(i + 1) % 3]};
        float s = 0.0f;
        closestSegmentRayParameters(s, edgeT[i], edge, ray);
        edgePoints[i] = rayCastSegmentPoint(edge, s);
        // Squared gaps are enough for finding the smallest, so no square root is taken.
        distances.data()[i] = rayCastLength2(rayCastSub(edgePoints[i], ray.pointAt(edgeT[i])));
    }
    const int best = indexOfSmallest3(distances);
    point = edgePoints[best];
    t = edgeT[best];
}

void closestBoxRay(Vector4& point, float& t, const SCollisionBox& box, const SCollisionRay& ray) {
    const Vector4& h = box.halfExtents;
    // k is the box's full diagonal, the greatest distance between two of its points; half extents
    // (1, 2, 2) give 6. Moving an inside origin by k along a unit direction therefore takes it to
    // the surface or beyond.
    const float k = 2.0f * std::sqrt(rayCastLength2(h));
    const Vector4& d = ray.direction;

    const bool inside = containsPoint(box, ray.origin);
    // engaged means that the ray starts inside or hits the box. It decides how the first pair of
    // points is found, and whether the working origin is pushed out and t measured again at the
    // end.
    bool engaged = inside;
    if (!inside) {
        SCollisionSlabHit hit;
        engaged = intersectRayBox(hit, box, ray);
    }
    // From inside, a working origin behind the box, so that the face lookup sees it from out.
    SCollisionRay work = ray;
    if (inside) work.origin = rayCastSub(ray.origin, rayCastScale(d, k));

    Vector4 onBox;
    Vector4 onRay;
    if (engaged) {
        // For an engaged ray the search starts from the working origin's closest box point; for a
        // passing ray it starts from the ray point closest to the centre. Both leave a pair whose
        // difference shows which side of the box faces the ray.
        closestPoint(box, work.origin, onBox);
        closestPoint(work, onBox, onRay);
    } else {
        closestPoint(work, box.centre, onRay);
        closestPoint(box, onRay, onBox);
    }

    Vector4 n = rayCastSub(onRay, onBox);
    const float tol = kCollisionTolerance;
    // When the pair coincides, the difference gives no direction, so the line from the centre to
    // the ray point is used. If that runs along the ray, the axis of the thinnest side replaces
    // it. For an axis-aligned box at the origin with half extents (3, 2, 1) and a ray from (-5, 0,
    // 0) towards +x, both points are (-3, 0, 0), along is 1 and n becomes axes[2].
    if (-tol < n.x && n.x < tol && -tol < n.y && n.y < tol && -tol < n.z && n.z < tol) {
        n = rayCastSub(onRay, box.centre);
        const float along = std::fabs(rayCastDot3(rayCastUnit3(negate3(n)), d));
        if (along >= 1.0f - tol && along <= 1.0f + tol) n = box.axes[indexOfSmallest3(h)];
    }
    n = rayCastUnit3(n);
    // Pushes the ray out by a full diagonal on the side n points to, so the triangles below are
    // approached from outside the chosen face. A passing ray is left where it is.
    if (engaged) work.origin = rayCastAdd(work.origin, rayCastScale(n, k));

    SCollisionFeature face;
    featureInDirection(box, n, face);
    SCollisionTriangle first;
    SCollisionTriangle second;
    // The four-cornered face is split along the diagonal from points[0] to points[2], and both
    // halves go through the triangle routine.
    first.setFromPoints(face.points[0], face.points[1], face.points[2]);
    second.setFromPoints(face.points[2], face.points[3], face.points[0]);

    Vector4 p1;
    Vector4 p2;
    float t1 = 0.0f;
    float t2 = 0.0f;
    closestTriangleRay(p1, t1, first, work);
    closestTriangleRay(p2, t2, second, work);
    // Gaps are measured against the working ray, the one both answers were computed for. On a tie
    // the second triangle is kept.
    const bool keepFirst = rayCastLength2(rayCastSub(p2, work.pointAt(t2))) >
                           rayCastLength2(rayCastSub(p1, work.pointAt(t1)));
    const Vector4 p = keepFirst ? p1 : p2;
    float kept = keepFirst ? t1 : t2;
    // The working origin was moved: measure from the caller's.
    if (engaged) kept = rayCastDot3(d, rayCastSub(p, ray.origin));
    // The chosen point can project behind the caller's origin, where the ray does not exist, so t
    // stops at 0.
    if (kept < 0.0f) kept = 0.0f;
    point = toPoint(p);
    t = kept;
}

void closestAABBRay(Vector4& point, float& t, const SCollisionAABB& box, const SCollisionRay& ray) {
    // The box is turned into an oriented one first, so both kinds share the same face selection
    // and the same rules for t.
    SCollisionBox oriented;
    oriented.fromAABB(box);
    closestBoxRay(point, t, oriented, ray);
}

}  // namespace mgfx
