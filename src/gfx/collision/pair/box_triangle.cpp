// Triangle against box: the separating-axis tests, the deepest axis and its contact points.
#include "gfx/collision/pair/box_triangle.h"

#include <cmath>

#include "gfx/collision/pair/segment_triangle.h"
#include "gfx/collision/ray/collision_ray.h"
#include "gfx/collision/shape/collision_point.h"
#include "gfx/collision/shape/collision_support.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

// Runs a separating-axis test of a triangle against an axis-aligned box and, when they overlap,
// turns the axis of least penetration into a pair of contact points and a normal. One axis routine
// serves both the plain overlap query and SBoxTriangleTest, whose calls must go test(),
// deepestAxis(), contact(), with the later two valid after a true result. Disjoint shapes instead
// get points from alternating closest-point steps. Oriented boxes are handled by moving a copy of
// the triangle into the box's frame and the results back to world space. The triangle-first forms
// swap the arguments and, for penetration, negate the normal.
constexpr float kBoxTriangleLowest = -3.4028235e38f;

// w is subtracted as well, so the difference of two points with equal w is a direction with w = 0.
// The dot product and length below ignore w.
Vector4 boxTriSub(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
Vector4 boxTriScale(const Vector4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
float boxTriDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float boxTriLength3(const Vector4& v) { return std::sqrt(boxTriDot3(v, v)); }

// The three box-crossed-edge axes of one edge, in the order x, y, z.
void boxTriCrossAxes(const Vector4& e, Vector4 out[3]) {
    out[0] = {0.0f, -e.z, e.y, 0.0f};
    out[1] = {e.z, 0.0f, -e.x, 0.0f};
    out[2] = {-e.y, e.x, 0.0f, 0.0f};
}

// The axes of both tests in the order edge axes, box axes, plane. With gaps null nothing is
// stored; otherwise each passing axis stores its pair and, at the end, the edges.
bool boxTriAxes(const SCollisionAABB& box, const SCollisionTriangle& triangle, float (*gaps)[2],
                Vector4* edges) {
    // Everything is taken relative to the box centre, so on any axis the box covers the symmetric
    // interval from -r to r and one radius describes it.
    const Vector4 c = box.centre();
    const Vector4 h = boxTriSub(box.max, c);
    const Vector4 u[3] = {boxTriSub(triangle.vertices[0], c), boxTriSub(triangle.vertices[1], c),
                          boxTriSub(triangle.vertices[2], c)};
    const Vector4 e[3] = {boxTriSub(u[1], u[0]), boxTriSub(u[2], u[1]), boxTriSub(u[0], u[2])};

    for (int k = 0; k < 3; ++k) {
        // The edge's own ends project alike; u0 and the vertex off the edge differ.
        const Vector4& p = u[0];
        // Edge 0 joins vertices 0 and 1, so vertex 2 is the one off it; edge 2 joins 2 and 0, so
        // vertex 1 is. For edge 1 the vertex off the edge is u0 itself, and u1 stands for the
        // edge. Two projections thus give the triangle's whole interval.
        const Vector4& q = k == 0 ? u[2] : u[1];
        const Vector4 ae = abs4(e[k]);
        // The box's radius on the three cross axes: the half extents weighted by the absolute
        // components of the axis. It carries the same unnormalised scale as the projections, so
        // the comparison below needs no square root.
        const float r[3] = {h.y * ae.z + h.z * ae.y, h.x * ae.z + h.z * ae.x,
                            h.x * ae.y + h.y * ae.x};
        Vector4 axes[3];
        boxTriCrossAxes(e[k], axes);
        for (int j = 0; j < 3; ++j) {
            const float pp = boxTriDot3(axes[j], p);
            const float qq = boxTriDot3(axes[j], q);
            const float lo = minOf(pp, qq);
            const float hi = maxOf(pp, qq);
            // Strict comparisons make touching count as overlap. A zero-length edge gives 0 for
            // the radius and both projections, so it cannot separate anything.
            if (lo > r[j] || hi < -r[j]) return false;
            if (gaps == nullptr) continue;
            // Slots 3 to 11 are grouped by box axis j, then edge k: j = 1 and k = 2 give slot 8.
            // deepestAxis and contact undo this with / 3 and % 3, so the layout has to change in
            // all three places together.
            float* pair = gaps[3 + 3 * j + k];
            // A radius this small means that the edge runs almost along the box axis, or that the
            // box has almost no extent there. The entry is marked so that no depth is derived from
            // a nearly vanishing axis.
            if (withinSymmetric(r[j], kCollisionTolerance)) {
                pair[0] = kBoxTriangleSkipped;
                pair[1] = kBoxTriangleSkipped;
            } else {
                // Both values are at most 0 once the axis has passed. Entry 1 is the depth with
                // the triangle on the positive side, entry 0 on the negative side: r = 2 with the
                // triangle on [1, 5] gives -1 and -7, so the shorter way out is 1 along the
                // positive direction.
                pair[0] = -r[j] - hi;
                pair[1] = lo - r[j];
            }
        }
    }

    // The box axes need no cross product: the triangle's coordinate range is compared with the
    // half extent, and the gaps are already true distances.
    for (int i = 0; i < 3; ++i) {
        const float lo = min3(u[0].data()[i], u[1].data()[i], u[2].data()[i]);
        const float hi = max3(u[0].data()[i], u[1].data()[i], u[2].data()[i]);
        const float extent = h.data()[i];
        if (lo > extent || hi < -extent) return false;
        if (gaps == nullptr) continue;
        gaps[i][0] = -extent - hi;
        gaps[i][1] = lo - extent;
    }

    // The corners furthest along n and against it bracket the box. If their plane distances have
    // the same sign, the whole box is on one side; a zero product means a corner touches the
    // plane, which counts as overlap.
    const Vector4 n = triangle.normal();
    Vector4 sPlus, sMinus;
    support(box, n, sPlus);
    support(box, negate3(n), sMinus);
    const float plus = planeDistance(triangle.plane, sPlus);
    const float minus = planeDistance(triangle.plane, sMinus);
    if (plus * minus > 0.0f) return false;
    if (gaps == nullptr) return true;
    // Entry 1 again belongs to the positive direction: with plus = 0.5 and minus = -3 the pair is
    // -3 and -0.5, so leaving along n is cheaper. The edges are stored last, hence a false result
    // leaves them unwritten and the gaps possibly half filled.
    gaps[12][0] = -std::fabs(minus);
    gaps[12][1] = -std::fabs(plus);
    for (int k = 0; k < 3; ++k) edges[k] = e[k];
    return true;
}

bool boxTriInsideWidened(const SCollisionAABB& box, const Vector4& p) {
    return insideSlab(box, p.x, 0) && insideSlab(box, p.y, 1) && insideSlab(box, p.z, 2);
}

}  // namespace

// A single NaN in a or c drops out, because the comparisons with it fail and another value is
// returned, while a NaN in b comes back as the result. Reordering the comparisons would change
// this.
float max3(float a, float b, float c) {
    if (a > b) return c >= a ? c : a;
    return c >= b ? c : b;
}

float min3(float a, float b, float c) {
    if (a < b) return c <= a ? c : a;
    return c <= b ? c : b;
}

// The null gaps make the axis routine return before it touches edges, so the null passed for edges
// is not written through.
bool STriangleAABBPair::overlaps() const { return boxTriAxes(*aabb, *triangle, nullptr, nullptr); }

// The box and the triangle are kept as pointers and must outlive the test. Only w of the edges is
// set here; a successful test() writes the complete edges.
SBoxTriangleTest::SBoxTriangleTest(const SCollisionAABB* box, const SCollisionTriangle* tri)
    : bounds(box), triangle(tri) {
    for (Vector4& e : edges) e.w = 0.0f;
}

// Fills separations and edges for deepestAxis; after a false result they are incomplete and must
// not be used.
bool SBoxTriangleTest::test() { return boxTriAxes(*bounds, *triangle, separations, edges); }

void SBoxTriangleTest::setSeparation(float value, int axis, int which) {
    separations[axis][which] = value;
}

// Call this once per test(): the edge separations are divided in place, and a second call would
// divide them again.
void SBoxTriangleTest::deepestAxis(Vector4& normal, float& separation, int& axis) {
    for (int k = 0; k < 3; ++k) {
        const Vector4& e = edges[k];
        const float lengths[3] = {std::sqrt(e.y * e.y + e.z * e.z),
                                  std::sqrt(e.x * e.x + e.z * e.z),
                                  std::sqrt(e.x * e.x + e.y * e.y)};
        for (int j = 0; j < 3; ++j) {
            float* pair = separations[3 + 3 * j + k];
            // Written as a negated comparison so that a length of zero and a NaN both skip the
            // division. Marked entries are left alone below so that they keep their exact marker
            // value.
            if (!(lengths[j] > 0.0f)) continue;
            for (int s = 0; s < 2; ++s) {
                if (pair[s] != kBoxTriangleSkipped) pair[s] /= lengths[j];
            }
        }
    }

    // Separations of overlapping shapes are at most 0, so the largest is the shallowest
    // penetration: -0.2 beats -0.5. The comparisons are strict, so a tie stays with the lower
    // axis, which favours the box faces, and within an axis with the positive side.
    float best = kBoxTriangleLowest;
    int chosen = 0;
    float sign = 1.0f;
    for (int i = 0; i < 13; ++i) {
        if (separations[i][1] > best) {
            best = separations[i][1];
            chosen = i;
            sign = 1.0f;
        }
        if (separations[i][0] > best) {
            best = separations[i][0];
            chosen = i;
            sign = -1.0f;
        }
    }

    Vector4 n{0, 0, 0, 0};
    if (chosen < 3) {
        n.data()[chosen] = sign;
    } else if (chosen < 12) {
        // Undoes the slot layout: chosen = 8 is edge 2 with box axis 1. The sign found above is
        // not applied to an edge axis, since the centroid check below orients it, and the normal
        // keeps its raw length.
        Vector4 axes[3];
        boxTriCrossAxes(edges[(chosen - 3) % 3], axes);
        n = axes[(chosen - 3) / 3];
    } else {
        n = boxTriScale(triangle->normal(), sign);
        n.w = 0.0f;
    }

    if (chosen >= 3) {
        // Edge and plane normals are turned to point from the box towards the triangle, the
        // direction contact relies on when it picks a box corner or edge. Face normals already
        // have it from their sign.
        const Vector4 toTriangle = boxTriSub(triangle->centroid(), bounds->centre());
        if (boxTriDot3(n, toTriangle) < 0.0f) negate3InPlace(n);
        // A normal that is nearly a box axis is taken as that face: a triangle lying parallel
        // to a face gives edge axes along the face normal, which the face contact answers
        // better.
        const bool smallX = withinSymmetric(n.x, kCollisionTolerance);
        const bool smallY = withinSymmetric(n.y, kCollisionTolerance);
        const bool smallZ = withinSymmetric(n.z, kCollisionTolerance);
        // Changing chosen sends contact down its face branch. The separation stays the one found
        // on the original axis, and the two small components are left in the normal.
        if (smallY && smallZ) {
            chosen = 0;
            n.x = signOf(n.x > 0.0f);
        } else if (smallX && smallZ) {
            chosen = 1;
            n.y = signOf(n.y > 0.0f);
        } else if (smallX && smallY) {
            chosen = 2;
            n.z = signOf(n.z > 0.0f);
        }
    }

    normal = n;
    separation = best;
    axis = chosen;
}

// Looks for a point where the triangle's outline enters the box, trying the two edges at vertex b
// before the one opposite: b = 1 gives 1-2, 1-0, 2-0. On false, point is left for the caller to
// fill.
bool SBoxTriangleTest::edgeHit(Vector4& point, int b) const {
    const int next = (b + 1) % 3;
    const int prev = (b + 2) % 3;
    const int order[3][2] = {{b, next}, {b, prev}, {next, prev}};
    for (const auto& edge : order) {
        const Vector4& from = triangle->vertices[edge[0]];
        const Vector4 d = boxTriSub(triangle->vertices[edge[1]], from);
        const float length = boxTriLength3(d);
        // An edge of zero length has no direction to cast along. For the others the direction is
        // made unit length, so hit.t is a distance that can be compared with the edge length.
        if (!(length > 0.0f)) continue;
        SCollisionRay ray;
        ray.origin = {from.x, from.y, from.z, 0.0f};
        ray.direction = {d.x / length, d.y / length, d.z / length, 0.0f};
        SCollisionSlabHit hit;
        // A hit past the far vertex is not on the triangle.
        if (intersectRayAABB(hit, *bounds, ray) && hit.t <= length) {
            point = ray.pointAt(hit.t);
            return true;
        }
    }
    return false;
}

// Expects the normal, separation and axis exactly as deepestAxis returned them: the normal points
// from box to triangle and the separation is at most 0.
void SBoxTriangleTest::contact(Vector4& outBox, Vector4& outTriangle, Vector4* normal,
                               const Vector4& axisNormal, float separation, int axis) const {
    const SCollisionAABB& box = *bounds;
    const SCollisionTriangle& tri = *triangle;
    const Vector4& n = axisNormal;
    Vector4 onBox{0, 0, 0, 0};
    Vector4 onTriangle{0, 0, 0, 0};
    if (axis < 3) {
        // The vertex furthest against n is the one deepest in the box. It may still lie outside
        // the face's sides, as when a large triangle cuts a corner, so an edge crossing is tried
        // next and finally the box point nearest to the vertex.
        const int b = supportIndex(tri, negate3(n));
        const Vector4& vertex = tri.vertices[b];
        if (boxTriInsideWidened(box, vertex)) {
            onTriangle = vertex;
        } else if (!edgeHit(onTriangle, b)) {
            closestPoint(box, vertex, onTriangle);
        }
        // The separation is negative or 0, so this moves along n out to the face. With half extent
        // 1, a vertex at x = 0.8, n = +x and separation -0.2, the box point lands at x = 1.
        onBox = boxTriSub(onTriangle, boxTriScale(n, separation));
    } else if (axis < 12) {
        SCollisionSegment boxEdge;
        for (int c = 0; c < 3; ++c) {
            const float nc = n.data()[c];
            const float hi = box.max.data()[c];
            const float lo = box.min.data()[c];
            // The component where n vanishes is the direction of the box edge, which spans the
            // full side; the others sit on the side n faces. For n = (0.6, 0, -0.8) the edge runs
            // along y at max x and min z. Normals with two small components were already turned
            // into faces by deepestAxis, so one direction is left to span.
            if (withinSymmetric(nc, kCollisionTolerance)) {
                boxEdge.p0.data()[c] = lo;
                boxEdge.p1.data()[c] = hi;
            } else {
                boxEdge.p0.data()[c] = nc > 0.0f ? hi : lo;
                boxEdge.p1.data()[c] = boxEdge.p0.data()[c];
            }
        }
        // Equal to (axis - 3) % 3, the triangle edge of this slot, and it joins vertices k and k +
        // 1 as the axis routine does.
        const int k = axis % 3;
        SCollisionSegment triEdge;
        triEdge.p0 = tri.vertices[k];
        triEdge.p1 = tri.vertices[(k + 1) % 3];
        CPairTestSegmentSegment(&boxEdge, &triEdge).separation(onBox, onTriangle, nullptr);
    } else {
        // The box corner furthest along n is the one that has passed through the plane, and its
        // projection gives the partner point. That projection uses the whole plane, not the
        // triangle's outline.
        support(box, n, onBox);
        onTriangle = tri.projectOntoPlane(onBox);
    }

    if (normal != nullptr) {
        const float length = boxTriLength3(n);
        Vector4 unit{n.x / length, n.y / length, n.z / length, 0.0f};
        // Points this close give no reliable direction, so the centres decide. In both branches
        // the normal ends up pointing from the box towards the triangle: a penetrating box point
        // lies further along it than the triangle point does.
        if (nearlyEqual3(onBox, onTriangle, kCollisionTolerance)) {
            if (boxTriDot3(unit, boxTriSub(box.centre(), tri.centroid())) > 0.0f) {
                negate3InPlace(unit);
            }
        } else if (boxTriDot3(unit, boxTriSub(onBox, onTriangle)) < 0.0f) {
            negate3InPlace(unit);
        }
        *normal = unit;
    }
    outBox = onBox;
    outTriangle = onTriangle;
}

// Overwrites the triangle, so callers pass a copy. The plane must be recomputed after the vertices
// have moved, because the plane axis and the projection in contact read it.
void triangleToBoxFrame(SCollisionTriangle& triangle, SCollisionAABB& bounds,
                        const SCollisionBox& box) {
    for (Vector4& v : triangle.vertices) v = box.worldToLocalPoint(v);
    triangle.computePlane();
    const Vector4& h = box.halfExtents;
    bounds.max = h;
    bounds.min = {-h.x, -h.y, -h.z, 0.0f};
}

// Two rounds of projecting back and forth, starting from the box centre. The number of rounds is
// fixed, and each step finds the nearest point to the previous one, so the distance does not grow
// from step to step.
void closestPointsBoundsTriangle(Vector4& outBounds, Vector4& outTriangle,
                                 const SCollisionAABB& bounds, const SCollisionTriangle& triangle) {
    Vector4 t1, b1, t2, b2;
    closestPoint(triangle, bounds.centre(), t1);
    closestPoint(bounds, t1, b1);
    closestPoint(triangle, b1, t2);
    closestPoint(bounds, t2, b2);
    b2.w = 0.0f;
    outBounds = b2;
    outTriangle = t2;
}

bool overlapAABBTriangle(const SCollisionAABB& aabb, const SCollisionTriangle& triangle) {
    return STriangleAABBPair(&aabb, &triangle).overlaps();
}

bool overlapTriangleAABB(const SCollisionTriangle& triangle, const SCollisionAABB& aabb) {
    return overlapAABBTriangle(aabb, triangle);
}

bool overlapBoxTriangle(const SCollisionBox& box, const SCollisionTriangle& triangle) {
    // The frame change rewrites the vertices, so it works on a copy and the caller's triangle
    // keeps its world coordinates.
    SCollisionTriangle local = triangle;
    SCollisionAABB bounds;
    triangleToBoxFrame(local, bounds, box);
    return overlapAABBTriangle(bounds, local);
}

bool overlapTriangleBox(const SCollisionTriangle& triangle, const SCollisionBox& box) {
    return overlapBoxTriangle(box, triangle);
}

bool separationAABBTriangle(Vector4& outAABB, Vector4& outTriangle, const SCollisionAABB& aabb,
                            const SCollisionTriangle& triangle) {
    // Overlapping shapes have no gap to report; the outputs are then left unwritten.
    if (overlapAABBTriangle(aabb, triangle)) return false;
    closestPointsBoundsTriangle(outAABB, outTriangle, aabb, triangle);
    outAABB.w = 1.0f;
    outTriangle.w = 1.0f;
    return true;
}

bool separationTriangleAABB(Vector4& outTriangle, Vector4& outAABB,
                            const SCollisionTriangle& triangle, const SCollisionAABB& aabb) {
    return separationAABBTriangle(outAABB, outTriangle, aabb, triangle);
}

bool separationBoxTriangle(Vector4& outBox, Vector4& outTriangle, const SCollisionBox& box,
                           const SCollisionTriangle& triangle) {
    SCollisionTriangle local = triangle;
    SCollisionAABB bounds;
    triangleToBoxFrame(local, bounds, box);
    // The points are first found in the box's frame and written to the outputs only on success,
    // after conversion to world space.
    Vector4 onBox, onTriangle;
    if (!separationAABBTriangle(onBox, onTriangle, bounds, local)) return false;
    outBox = toPoint(box.localToWorldPoint(onBox));
    outTriangle = toPoint(box.localToWorldPoint(onTriangle));
    return true;
}

bool separationTriangleBox(Vector4& outTriangle, Vector4& outBox,
                           const SCollisionTriangle& triangle, const SCollisionBox& box) {
    return separationBoxTriangle(outBox, outTriangle, box, triangle);
}

// On false the outputs and the normal are left as they were. The normal may be null; otherwise it
// is a unit vector pointing from the box to the triangle.
bool penetrationAABBTriangle(Vector4& outAABB, Vector4& outTriangle, const SCollisionAABB& aabb,
                             const SCollisionTriangle& triangle, Vector4* normal) {
    SBoxTriangleTest test(&aabb, &triangle);
    if (!test.test()) return false;
    Vector4 n;
    float separation = 0.0f;
    int axis = 0;
    test.deepestAxis(n, separation, axis);
    test.contact(outAABB, outTriangle, normal, n, separation, axis);
    outAABB.w = 1.0f;
    outTriangle.w = 1.0f;
    return true;
}

bool penetrationTriangleAABB(Vector4& outTriangle, Vector4& outAABB,
                             const SCollisionTriangle& triangle, const SCollisionAABB& aabb,
                             Vector4* normal) {
    if (!penetrationAABBTriangle(outAABB, outTriangle, aabb, triangle, normal)) return false;
    // The first shape is now the triangle, so the normal is reversed to point from it to the box.
    if (normal != nullptr) negate3InPlace(*normal);
    return true;
}

bool penetrationBoxTriangle(Vector4& outBox, Vector4& outTriangle, const SCollisionBox& box,
                            const SCollisionTriangle& triangle, Vector4* normal) {
    SCollisionTriangle local = triangle;
    SCollisionAABB bounds;
    triangleToBoxFrame(local, bounds, box);
    Vector4 onBox, onTriangle, n;
    // The local normal is requested only if the caller wants one; otherwise n stays unset, and the
    // check below keeps it from being read.
    if (!penetrationAABBTriangle(onBox, onTriangle, bounds, local, normal ? &n : nullptr)) {
        return false;
    }
    outBox = toPoint(box.localToWorldPoint(onBox));
    outTriangle = toPoint(box.localToWorldPoint(onTriangle));
    // The normal is converted as a direction and not as a point, since the position of the box
    // must not enter it.
    if (normal != nullptr) *normal = box.localToWorldDirection(n);
    return true;
}

bool penetrationTriangleBox(Vector4& outTriangle, Vector4& outBox,
                            const SCollisionTriangle& triangle, const SCollisionBox& box,
                            Vector4* normal) {
    if (!penetrationBoxTriangle(outBox, outTriangle, box, triangle, normal)) return false;
    if (normal != nullptr) negate3InPlace(*normal);
    return true;
}

}  // namespace mgfx
