// The contact buffer collection over a mesh instance, the capsule's contact planes and sweep.
#include "gfx/collision/mesh/mesh_contact_planes.h"

#include <cmath>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/mesh_query.h"
#include "gfx/collision/pair/capsule_pair.h"
#include "gfx/collision/shape/collision_transform.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

// Collects the triangles a shape touches in a mesh instance, derives contact planes for a capsule
// and sweeps a capsule along a displacement. A query is set up by moving the shape into the mesh
// frame and taking its bounds there; the walk then hands leaves to the leaf step, which passes
// each triangle to the triangle step, and that fills the query's buffer. Buffered points and
// triangles stay in the mesh frame until the end, when collection, planes or sweep move their
// results to world space. Set-up must come before the walk, and the instance must outlive the
// query, which keeps a pointer to its matrix.
constexpr float kMeshPlanesEps = kCollisionTolerance;
// Upper limit on advances for one triangle; when it is used up, the sweep reports a hit at the
// fraction reached so far.
constexpr int kMeshPlanesSweepSteps = 5;
// Share of the full speed that must go towards the triangle for the sweep to keep advancing. It
// stops tiny closing speeds from producing huge steps.
constexpr float kMeshPlanesApproach = 0.04f;

Vector4 meshPlanesW0(const Vector4& v) { return {v.x, v.y, v.z, 0.0f}; }

float meshPlanesLength3(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The vector must not have zero length, since the division is not guarded. The caller picks w,
// which takes no part in the length.
Vector4 meshPlanesNormalize3(const Vector4& v, float w) {
    const float l = meshPlanesLength3(v);
    return {v.x / l, v.y / l, v.z / l, w};
}

float meshPlanesDot3(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// (x, y, z, 1) through the matrix, w then 0.
Vector4 meshPlanesToWorld(const Matrix4& m, const Vector4& p) {
    return meshPlanesW0(m.transform(Vector4{p.x, p.y, p.z, 1.0f}));
}

Matrix4 meshPlanesInverse(const SCollisionMeshInstance& instance) {
    Matrix4 inverse = instance.matrix;
    invertAffine(inverse.data(), instance.matrix.data());
    return inverse;
}

// ---- bounds in the mesh frame

void meshPlanesBounds(const SCollisionAABB& s, SCollisionAABB& out) {
    out.max = meshPlanesW0(s.max);
    out.min = meshPlanesW0(s.min);
}
// The polyhedron computes its own bounds, while the remaining shapes go through the template
// below. In each case w is cleared, so the corners handed to the walk carry w 0.
void meshPlanesBounds(const SCollisionConvex& s, SCollisionAABB& out) {
    s.computeBounds(out);
    out.max.w = 0.0f;
    out.min.w = 0.0f;
}
template <class Shape>
void meshPlanesBounds(const Shape& s, SCollisionAABB& out) {
    bounds(s, out);
    out.max.w = 0.0f;
    out.min.w = 0.0f;
}

// The collection's finish: the first min(capacity, count) entries moved into world space.
template <class Shape>
std::uint32_t meshPlanesFinish(const SCollisionMeshQuery<Shape>& query,
                               SCollisionMeshContact* out) {
    // The capacity limits only what is written out. With 10 buffered entries and a capacity of 4,
    // the first 4 in walk order are returned, not the deepest 4.
    const std::uint32_t n =
        query.capacity < query.buffer.count ? query.capacity : query.buffer.count;
    const Matrix4& m = *query.matrix;
    for (std::uint32_t i = 0; i < n; ++i) {
        const SCollisionMeshContact& in = query.buffer.entries[i];
        SCollisionMeshContact c;
        for (int k = 0; k < 3; ++k)
            c.triangle.vertices[k] = meshPlanesToWorld(m, in.triangle.vertices[k]);
        // The plane is rebuilt from the moved vertices, so it agrees with them in world space and
        // no plane transform is needed.
        c.triangle.plane =
            planeFromPoints(c.triangle.vertices[0], c.triangle.vertices[1], c.triangle.vertices[2]);
        c.pointOnShape = meshPlanesToWorld(m, in.pointOnShape);
        c.pointOnTriangle = meshPlanesToWorld(m, in.pointOnTriangle);
        out[i] = c;
    }
    return n;
}

template <class Shape>
std::uint32_t meshPlanesCollect(const SCollisionMeshInstance& instance, SCollisionMeshContact* out,
                                const Shape& shape, std::uint32_t capacity) {
    SCollisionMeshQuery<Shape> query;
    setUpMeshQuery(query, instance, shape, capacity);
    meshContactRootStep(query, instance);
    return meshPlanesFinish(query, out);
}

// The capsule's core segment, centre -+ axis x halfLength, w 0.
SCollisionSegment meshPlanesCore(const SCollisionCapsule& capsule, const Vector4& centre) {
    SCollisionSegment core;
    // The radius is left out, so this is the inner segment and not the capsule's full extent.
    // Centre (0, 0, 0), axis (0, 1, 0) and half length 2 give ends at y -2 and 2.
    const float h = capsule.halfLength;
    core.p0 = {centre.x - capsule.axis.x * h, centre.y - capsule.axis.y * h,
               centre.z - capsule.axis.z * h, 0.0f};
    core.p1 = {centre.x + capsule.axis.x * h, centre.y + capsule.axis.y * h,
               centre.z + capsule.axis.z * h, 0.0f};
    return core;
}

// From the capsule's witness point towards the nearest point of its core, w 0. A core of zero
// length (a ball) is its one point; the segment's parameter would be 0 / 0 there.
Vector4 meshPlanesCapsuleNormal(const SCollisionSegment& core, const Vector4& onCapsule) {
    const bool point = core.p0.x == core.p1.x && core.p0.y == core.p1.y && core.p0.z == core.p1.z;
    // The clamp makes witnesses on the round caps point at the nearer end of the core. For a core
    // from y -2 to 2, the witness (1, 0, 0) gives the normal (-1, 0, 0), pointing into the
    // capsule.
    const Vector4 r = point ? core.p0 : core.pointAtClamped(core.parameterOf(onCapsule));
    const Vector4 d{r.x - onCapsule.x, r.y - onCapsule.y, r.z - onCapsule.z, 0.0f};
    return meshPlanesNormalize3(d, 0.0f);
}

}  // namespace

void CCollisionContactBuffer::add(const SCollisionTriangle& triangle, const Vector4& onShape,
                                  const Vector4& onTriangle) {
    // Once the buffer is full the count stops and each new contact replaces the last slot, so the
    // earlier entries survive.
    if (count < kMeshContactBufferSize) ++count;
    SCollisionMeshContact& entry = entries[count - 1];
    entry.triangle = triangle;
    entry.pointOnShape = meshPlanesW0(onShape);
    entry.pointOnTriangle = meshPlanesW0(onTriangle);
}

void setUpMeshQuery(SCollisionMeshQuery<SCollisionAABB>& query,
                    const SCollisionMeshInstance& instance, const SCollisionAABB& shape,
                    std::uint32_t capacity) {
    // Bounds keep w 0 on their corners, which the instance's frame move would only turn: the
    // corners are moved as points and put back in order per axis.
    query.buffer.count = 0;
    query.capacity = capacity;
    query.matrix = &instance.matrix;
    const Matrix4 inverse = meshPlanesInverse(instance);
    const Vector4 a = inverse.transform(Vector4{shape.max.x, shape.max.y, shape.max.z, 1.0f});
    const Vector4 b = inverse.transform(Vector4{shape.min.x, shape.min.y, shape.min.z, 1.0f});
    // Turning the frame can swap which corner is larger on an axis. If the corners (2, 1, 1) and
    // (0, 0, 0) become (-1, 2, 1) and (0, 0, 0), the result is max (0, 2, 1) and min (-1, 0, 0).
    query.shape.max = {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z), 0.0f};
    query.shape.min = {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z), 0.0f};
    meshPlanesBounds(query.shape, query.bounds);
}

template <class Shape>
void setUpMeshQuery(SCollisionMeshQuery<Shape>& query, const SCollisionMeshInstance& instance,
                    const Shape& shape, std::uint32_t capacity) {
    query.buffer.count = 0;
    query.capacity = capacity;
    query.matrix = &instance.matrix;
    // The bounds below are taken from the moved shape, so this must run first; the tree is walked
    // with bounds in the mesh frame.
    instance.toLocal(query.shape, shape);
    meshPlanesBounds(query.shape, query.bounds);
}

template <class Shape>
void meshContactRootStep(SCollisionMeshQuery<Shape>& query,
                         const SCollisionMeshInstance& instance) {
    const SMeshWalkState state{&instance};
    walkMeshFromRoot(instance, query.bounds, false, [&](const SCollisionMeshNode& leaf, bool) {
        return meshContactLeafStep(query, state, leaf) != 0;
    });
}

// Does the same work as the root step but starts at a given node and uses the caller's walk state.
template <class Shape>
void meshContactNodeStep(SCollisionMeshQuery<Shape>& query, SMeshWalkState& state,
                         const SCollisionMeshNode& node) {
    walkMeshTree(state, node, query.bounds, false, [&](const SCollisionMeshNode& leaf, bool) {
        return meshContactLeafStep(query, state, leaf) != 0;
    });
}

template <class Shape>
int meshContactLeafStep(SCollisionMeshQuery<Shape>& query, const SMeshWalkState& state,
                        const SCollisionMeshNode& leaf) {
    int answer = 0;
    visitMeshLeaf(*state.instance->meshData, leaf, state.flip(),
                  [&](const SCollisionTriangle& triangle, const std::uint16_t*, std::uint32_t) {
                      // The answer is kept outside the callback so that the leaf step can return
                      // what the last visited triangle gave.
                      answer = meshContactTriangleStep(query, triangle);
                      return answer != 0;
                  });
    return answer;
}

// Both exits return 0, so the callbacks built on this step answer false for each triangle, whether
// it was touched or not and even when the buffer is full.
template <class Shape>
int meshContactTriangleStep(SCollisionMeshQuery<Shape>& query, const SCollisionTriangle& triangle) {
    Vector4 onShape{0, 0, 0, 0};
    Vector4 onTriangle{0, 0, 0, 0};
    if (!meshTrianglePenetration(onShape, onTriangle, query.shape, triangle)) return 0;
    // When the two points lie along the face normal, they are computed again against the
    // triangle's whole plane. Otherwise the points from the triangle test stand.
    if (meshAlongFaceNormal(onShape, onTriangle, triangle.plane))
        meshPlanePenetration(onShape, onTriangle, query.shape, triangle.plane);
    query.buffer.add(triangle, onShape, onTriangle);
    return 0;
}

// The step templates are defined in this source, so other sources can link only to the shapes
// instantiated below. A new shape needs a line there and one in the collect list.
#define MESH_PLANES_INSTANTIATE(Shape)                                                          \
    template void meshContactRootStep<Shape>(SCollisionMeshQuery<Shape>&,                       \
                                             const SCollisionMeshInstance&);                    \
    template void meshContactNodeStep<Shape>(SCollisionMeshQuery<Shape>&, SMeshWalkState&,      \
                                             const SCollisionMeshNode&);                        \
    template int meshContactLeafStep<Shape>(SCollisionMeshQuery<Shape>&, const SMeshWalkState&, \
                                            const SCollisionMeshNode&);                         \
    template int meshContactTriangleStep<Shape>(SCollisionMeshQuery<Shape>&,                    \
                                                const SCollisionTriangle&);
// The bounds have their own set-up.
#define MESH_PLANES_INSTANTIATE_WITH_SET_UP(Shape) \
    MESH_PLANES_INSTANTIATE(Shape)                 \
    template void setUpMeshQuery<Shape>(           \
        SCollisionMeshQuery<Shape>&, const SCollisionMeshInstance&, const Shape&, std::uint32_t);

MESH_PLANES_INSTANTIATE(SCollisionAABB)
MESH_PLANES_INSTANTIATE_WITH_SET_UP(SCollisionBox)
MESH_PLANES_INSTANTIATE_WITH_SET_UP(SCollisionCapsule)
MESH_PLANES_INSTANTIATE_WITH_SET_UP(SCollisionCylinder)
MESH_PLANES_INSTANTIATE_WITH_SET_UP(SCollisionConvex)
MESH_PLANES_INSTANTIATE_WITH_SET_UP(SCollisionSegment)
MESH_PLANES_INSTANTIATE_WITH_SET_UP(SCollisionSphere)
MESH_PLANES_INSTANTIATE_WITH_SET_UP(SCollisionTriangle)
#undef MESH_PLANES_INSTANTIATE_WITH_SET_UP
#undef MESH_PLANES_INSTANTIATE

#define MESH_PLANES_COLLECT(Shape)                                                      \
    std::uint32_t SCollisionMeshInstance::collectContacts(                              \
        SCollisionMeshContact* out, const Shape& shape, std::uint32_t capacity) const { \
        return meshPlanesCollect(*this, out, shape, capacity);                          \
    }

MESH_PLANES_COLLECT(SCollisionAABB)
MESH_PLANES_COLLECT(SCollisionBox)
MESH_PLANES_COLLECT(SCollisionCapsule)
MESH_PLANES_COLLECT(SCollisionCylinder)
MESH_PLANES_COLLECT(SCollisionConvex)
MESH_PLANES_COLLECT(SCollisionSegment)
MESH_PLANES_COLLECT(SCollisionSphere)
MESH_PLANES_COLLECT(SCollisionTriangle)
#undef MESH_PLANES_COLLECT

std::uint32_t SCollisionMeshInstance::capsuleContactPlanes(Vector4* planes,
                                                           const SCollisionCapsule& capsule) const {
    SCollisionMeshQuery<SCollisionCapsule> query;
    // The capacity of 0 does no harm: it is read only when results are copied out, and this method
    // reads the buffer directly.
    setUpMeshQuery(query, *this, capsule, 0);
    const SCollisionSegment core = meshPlanesCore(query.shape, query.shape.centre);
    meshContactRootStep(query, *this);
    // The caller's array needs room for at most kMeshContactPlanesMax planes; further buffered
    // contacts are ignored.
    const std::uint32_t n =
        query.buffer.count < kMeshContactPlanesMax ? query.buffer.count : kMeshContactPlanesMax;
    for (std::uint32_t i = 0; i < n; ++i) {
        const SCollisionMeshContact& c = query.buffer.entries[i];
        const Vector4 local = meshPlanesCapsuleNormal(core, c.pointOnShape);
        // A direction is only turned, so the instance's position must not be added to it.
        Vector4 plane = matrix.rotateVector(local);
        const Vector4 gap{c.pointOnShape.x - c.pointOnTriangle.x,
                          c.pointOnShape.y - c.pointOnTriangle.y,
                          c.pointOnShape.z - c.pointOnTriangle.z, 0.0f};
        // Here w is the negated distance between the two points and not an offset from the origin.
        // Points 0.1 apart give w -0.1.
        plane.w = -meshPlanesLength3(gap);
        planes[i] = plane;
    }
    return n;
}

// Advances the capsule towards the triangle in steps that cannot pass it: the current gap divided
// by the closing speed along that gap. On true, t is the fraction of m travelled and normal points
// from the touching point into the capsule. On false, t is 1 and normal is left unwritten.
bool sweepCapsuleTriangle(float& t, Vector4& normal, const SCollisionCapsule& capsule,
                          const Vector4& m, const SCollisionTriangle& triangle) {
    t = 0.0f;
    int steps = 0;
    SCollisionCapsule moved = capsule;
    const Vector4 c0 = capsule.centre;
    Vector4 p{c0.x, c0.y, c0.z, 1.0f};
    Vector4 q = p;
    const float speed = meshPlanesLength3(m);
    while (steps < kMeshPlanesSweepSteps) {
        // No separation means the shapes already touch, so the points come from the penetration
        // test instead. At the first step this reports a hit with t 0.
        if (!separationCapsuleTriangle(p, q, moved, triangle)) {
            penetrationCapsuleTriangle(p, q, moved, triangle, nullptr);
            break;
        }
        const Vector4 gap{q.x - p.x, q.y - p.y, q.z - p.z, 0.0f};
        const float dist = meshPlanesLength3(gap);
        // A gap this small beside the radius counts as contact, which ends the advance before the
        // steps shrink towards nothing.
        if (dist < capsule.radius * kMeshPlanesEps) break;
        // Speed along the gap, in units of m for the whole sweep. With m (10, 0, 0) and a gap of
        // (4, 0, 0) it is 10, so t grows by 4 / 10 = 0.4.
        const float v = meshPlanesDot3(gap, m) / dist;
        // A capsule that slides past or moves away gets t 1 but still leaves with true and a
        // normal. The caller's test of that normal against the motion decides whether it counts.
        if (v < speed * kMeshPlanesApproach + kMeshPlanesEps) {
            t = 1.0f;
            break;
        }
        t += dist / v;
        // The next possible touch lies beyond the end of the displacement, so this triangle cannot
        // be hit.
        if (t > 1.0f) {
            t = 1.0f;
            return false;
        }
        // The centre is computed from the start each time, so rounding does not build up over the
        // steps. The axis stays fixed, as the sweep does not turn the capsule.
        moved.centre = {c0.x + m.x * t, c0.y + m.y * t, c0.z + m.z * t, c0.w + m.w * t};
        ++steps;
    }
    const SCollisionSegment core = meshPlanesCore(capsule, moved.centre);
    normal = meshPlanesCapsuleNormal(core, p);
    return true;
}

bool SCollisionMeshInstance::sweepCapsule(float& fraction, Vector4& normal,
                                          const SCollisionCapsule& capsule,
                                          const Vector4& displacement) const {
    const Matrix4 inverse = meshPlanesInverse(*this);
    SCollisionCapsule local = capsule;
    transform(local, inverse);
    // The displacement is a direction, so it is turned into the mesh frame without the translation
    // that the capsule's centre receives.
    const Vector4 m = inverse.rotateVector(displacement);

    SCollisionAABB start;
    meshPlanesBounds(local, start);
    SCollisionCapsule end = local;
    end.centre = {local.centre.x + m.x, local.centre.y + m.y, local.centre.z + m.z,
                  local.centre.w + m.w};
    SCollisionAABB finish;
    meshPlanesBounds(end, finish);
    SCollisionAABB swept;
    // The capsule moves in a straight line without turning, so the union of its first and last
    // bounds covers the whole path. A start of -1 to 1 on x with a move of 5 ends at 4 to 6, and
    // the union is -1 to 6.
    swept.max = {std::fmax(start.max.x, finish.max.x), std::fmax(start.max.y, finish.max.y),
                 std::fmax(start.max.z, finish.max.z), 0.0f};
    swept.min = {std::fmin(start.min.x, finish.min.x), std::fmin(start.min.y, finish.min.y),
                 std::fmin(start.min.z, finish.min.z), 0.0f};

    // The union box is already in the mesh frame: it is the query shape and its own bounds.
    SCollisionMeshQuery<SCollisionAABB> query;
    query.matrix = &matrix;
    query.shape = swept;
    query.bounds = swept;
    meshContactRootStep(query, *this);

    // Starts above the largest fraction a triangle can return, so that a hit at exactly 1 can
    // still be taken.
    float best = 2.0f;
    bool hit = false;
    for (std::uint32_t i = 0; i < query.buffer.count; ++i) {
        float t = 0.0f;
        Vector4 n{0, 0, 0, 0};
        // The buffered triangle is in the mesh frame, as are the local capsule and its motion, so
        // nothing needs converting in the loop.
        if (!sweepCapsuleTriangle(t, n, local, m, query.buffer.entries[i].triangle)) continue;
        // Takes the earliest hit, and the first of equals because the comparison is strict. The
        // normal must also oppose the motion, so a capsule leaving a triangle it already touches
        // is not held back by it.
        if (best > t && meshPlanesDot3(m, n) < -kMeshPlanesEps) {
            best = t;
            normal = n;
            hit = true;
        }
    }
    if (query.buffer.count == 0) best = 1.0f;
    // If triangles were found but none counted, the start value 2 is still here and becomes 1, the
    // full displacement.
    if (best > 1.0f) best = 1.0f;
    fraction = best;
    const Vector4 world = matrix.transform(normal);
    normal = meshPlanesNormalize3(world, world.w);
    return hit;
}

}  // namespace mgfx
