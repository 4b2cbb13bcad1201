// Portal refinement on the difference B - A of two support adapters.
#include "gfx/collision/convex/convex_portal_solver.h"

#include <cmath>

#include "gfx/collision/convex/collision_support_shape.h"
#include "gfx/collision/shape/collision_point.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

// Support steps closer than this along the normal mean the portal has reached the surface.
constexpr float kPortalSolverConvergence = 0.0002f;

// w is subtracted too, so the difference of two points with w 1 is a direction with w 0.
inline Vector4 portalSub(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline Vector4 portalAdd(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline Vector4 portalScale(const Vector4& a, float s) {
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}
inline float portalDot(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// x, y and z over their length, w 0.
inline Vector4 portalNormalised(const Vector4& a) {
    const float length = std::sqrt(portalDot(a, a));
    return {a.x / length, a.y / length, a.z / length, 0.0f};
}
// Tests each component, not the length. A NaN component makes it return false, so NaN needs its
// own test.
inline bool portalNearZero(const Vector4& a, float tolerance) {
    return -tolerance < a.x && a.x < tolerance && -tolerance < a.y && a.y < tolerance &&
           -tolerance < a.z && a.z < tolerance;
}

}  // namespace

CConvexPortalSolver::CConvexPortalSolver(const CCollisionSupportShape& a,
                                         const CCollisionSupportShape& b) {
    bind(a, b);
}

// Only the addresses are kept, so both adapters must outlive the solver. Slot 0 is the interior
// point, slots 1 to 3 the portal and slot 4 the newest probe. Queries may move slot 0, and only
// bind sets it back to the centres.
void CConvexPortalSolver::bind(const CCollisionSupportShape& a, const CCollisionSupportShape& b) {
    adapterA = &a;
    adapterB = &b;
    a.centre(onA[0]);
    b.centre(onB[0]);
    v[0] = portalSub(onB[0], onA[0]);
    for (int i = 0; i < 5; ++i) {
        featureA[i] = -1;
        featureB[i] = -1;
    }
    // Coincident centres: any interior point off the origin gives the first probe a direction.
    if (portalNearZero(v[0], kCollisionTolerance)) v[0] = Vector4{0.00001f, 0.0f, 0.0f, 0.0f};
}

void CConvexPortalSolver::supportInto(int slot, const Vector4& n) {
    const Vector4 d{n.x, n.y, n.z, 0.0f};
    const Vector4 minusD{-n.x, -n.y, -n.z, 0.0f};
    // The farthest point of B - A along n is B's farthest point along n minus A's farthest point
    // against n, so A is probed with the opposite sign.
    adapterA->support(onA[slot], minusD, &featureA[slot]);
    adapterB->support(onB[slot], d, &featureB[slot]);
    v[slot] = portalSub(onB[slot], onA[slot]);
}

void CConvexPortalSolver::copySlot(int to, int from) {
    v[to] = v[from];
    onA[to] = onA[from];
    onB[to] = onB[from];
    featureA[to] = featureA[from];
    featureB[to] = featureB[from];
}

// copySlot overwrites slot i, so its five values are saved first.
void CConvexPortalSolver::swapSlots(int i, int j) {
    const Vector4 tv = v[i], ta = onA[i], tb = onB[i];
    const std::int32_t fa = featureA[i], fb = featureB[i];
    copySlot(i, j);
    v[j] = tv;
    onA[j] = ta;
    onB[j] = tb;
    featureA[j] = fa;
    featureB[j] = fb;
}

// Finds three support points whose triangle is crossed by the ray from v[0] through the origin.
// Miss means a probe found a direction in which B - A does not get past the origin; mere touching,
// a dot of 0, counts as a miss.
CConvexPortalSolver::EDiscovery CConvexPortalSolver::discoverPortal() {
    normal = portalNormalised(Vector4{-v[0].x, -v[0].y, -v[0].z, 0.0f});
    supportInto(1, normal);
    if (portalDot(v[1], normal) <= 0.0f) return EDiscovery::Miss;

    normal = cross(v[1], v[0]);
    if (portalNearZero(normal, kCollisionTolerance)) {
        // The origin lies on the line through v[0] and v[1].
        hit = 1;
        return EDiscovery::Found;
    }
    normal = portalNormalised(normal);
    supportInto(2, normal);
    if (portalDot(v[2], normal) <= 0.0f) return EDiscovery::Miss;

    normal = portalNormalised(cross(portalSub(v[1], v[0]), portalSub(v[2], v[0])));
    // The plane normal must face the origin. Swapping slots 1 and 2 reverses the winding, so
    // negating normal matches what the new order would give.
    if (portalDot(normal, v[0]) > 0.0f) {
        swapSlots(1, 2);
        normal = Vector4{-normal.x, -normal.y, -normal.z, normal.w};
    }

    for (int i = 0; i < kMaxIterations; ++i) {
        supportInto(3, normal);
        if (portalDot(v[3], normal) <= 0.0f) return EDiscovery::Miss;
        // A negative triple product puts the origin outside the side plane through v[0], v[1] and
        // v[3]; v[3] then replaces v[2], and the next probe goes to that side.
        if (portalDot(v[0], cross(v[1], v[3])) < 0.0f) {
            copySlot(2, 3);
        } else if (portalDot(v[0], cross(v[3], v[2])) < 0.0f) {
            copySlot(1, 3);
        } else {
            return EDiscovery::Found;
        }
        normal = portalNormalised(cross(portalSub(v[1], v[0]), portalSub(v[2], v[0])));
    }
    // At the cap slot 3 equals the slot it was last copied to, so the portal has no area and
    // computePortalNormal will return false.
    return EDiscovery::Found;
}

bool CConvexPortalSolver::computePortalNormal() {
    normal = cross(portalSub(v[2], v[1]), portalSub(v[3], v[1]));
    if (portalNearZero(normal, kCollisionSmallTolerance) || hasNaN4(normal)) return false;
    normal = portalNormalised(normal);
    // normal points away from v[0]. A dot of 0 or more puts the origin on the inner side of the
    // portal, so the shapes overlap. hit then stays set for the rest of the attempt.
    if (hit == 0 && portalDot(normal, v[1]) >= 0.0f) hit = 1;
    return true;
}

// True means stop: either the origin lies on or beyond the support plane, or the surface is at
// most 0.0002 past the portal. A step from 1.0 to 1.00015 stops, one to 1.001 goes on.
bool CConvexPortalSolver::expandPortal() {
    supportInto(4, normal);
    if (portalDot(v[4], normal) <= 0.0f) return true;
    return portalDot(normal, portalSub(v[4], v[3])) <= kPortalSolverConvergence;
}

// v[4] splits the portal in three, and the signs show which part the ray crosses. With v[1]
// positive and v[2] negative it passes between those two, so v[4] replaces v[3]. Replacing in
// place keeps the winding.
void CConvexPortalSolver::choosePortal() {
    const Vector4 t = cross(v[4], v[0]);
    if (portalDot(v[1], t) > 0.0f) {
        copySlot(portalDot(v[2], t) > 0.0f ? 1 : 3, 4);
    } else {
        copySlot(portalDot(v[3], t) > 0.0f ? 2 : 1, 4);
    }
}

bool CConvexPortalSolver::originInsidePortal() const {
    SCollisionTriangle portal;
    for (int i = 0; i < 3; ++i)
        portal.vertices[i] = Vector4{v[i + 1].x, v[i + 1].y, v[i + 1].z, 0.0f};
    portal.plane = planeFromPoints(portal.vertices[0], portal.vertices[1], portal.vertices[2]);
    return containsProjectedPoint(portal, Vector4{0.0f, 0.0f, 0.0f, 0.0f});
}

void CConvexPortalSolver::moveInteriorPoint() {
    const float d = portalDot(normal, v[0]);
    // Puts the interior point on the line through the origin along normal: with normal (0, 1, 0),
    // (0.3, -2, 0.1) becomes (0, -2, 0). onB[0] follows so that v stays onB - onA.
    v[0] = portalScale(normal, d);
    onB[0] = portalAdd(v[0], onA[0]);
}

bool CConvexPortalSolver::recentre() {
    if (originInsidePortal()) return true;
    moveInteriorPoint();
    return false;
}

void CConvexPortalSolver::computeContact(Vector4* outNormal) {
    const float depth = portalDot(normal, v[4]);
    const Vector4 s = portalScale(normal, depth);
    // Shifting A by the depth brings the portal plane to the origin, where the two surfaces just
    // touch. This overwrites the slots.
    for (int i = 0; i < 4; ++i) {
        onA[i] = portalAdd(onA[i], s);
        v[i] = portalSub(onB[i], onA[i]);
    }
    // Each weight is a signed volume opposite its vertex, giving the origin's position in the
    // tetrahedron. If the sum is not positive, only the portal triangle is weighted.
    float b0 = portalDot(cross(v[1], v[2]), v[3]);
    float b1 = portalDot(v[0], cross(v[3], v[2]));
    float b2 = portalDot(cross(v[0], v[1]), v[3]);
    float b3 = portalDot(v[0], cross(v[2], v[1]));
    float sum = b0 + b1 + b2 + b3;
    if (sum <= 0.0f) {
        b0 = 0.0f;
        b1 = portalDot(normal, cross(v[2], v[3]));
        b2 = portalDot(normal, cross(v[3], v[1]));
        b3 = portalDot(normal, cross(v[1], v[2]));
        sum = b1 + b2 + b3;
    }
    if (!(std::fabs(sum) > 0.0f)) {
        // A flat portal has no weights: take its centroid rather than divide by zero.
        b0 = 0.0f;
        b1 = b2 = b3 = 1.0f;
        sum = 3.0f;
    }
    Vector4 p = portalScale(onA[0], b0);
    p = portalAdd(p, portalScale(onA[1], b1));
    p = portalAdd(p, portalScale(onA[2], b2));
    p = portalAdd(p, portalScale(onA[3], b3));
    pointB = Vector4{p.x / sum, p.y / sum, p.z / sum, p.w / sum};
    // The weighted point was taken on the shifted A, so undoing the shift gives A's own point; the
    // two end up exactly s apart.
    pointA = portalSub(pointB, s);
    if (outNormal) *outNormal = Vector4{-normal.x, -normal.y, -normal.z, 0.0f};
}

bool CConvexPortalSolver::overlap() {
    for (int attempt = 0; attempt < kMaxIterations; ++attempt) {
        hit = 0;
        if (discoverPortal() == EDiscovery::Miss) return false;
        if (hit) return true;
        bool degenerate = false;
        for (int i = 0; i < kMaxIterations; ++i) {
            if (!computePortalNormal()) {
                degenerate = true;
                break;
            }
            // Enclosure is proof enough here, so the portal is not pushed on to the surface. Once
            // past this line, a stop from expandPortal can only mean apart.
            if (hit) return true;
            if (expandPortal()) return false;
            choosePortal();
        }
        if (!degenerate) return hit != 0;
    }
    return hit != 0;
}

bool CConvexPortalSolver::penetration(Vector4* outNormal) {
    for (int attempt = 0; attempt < kMaxIterations; ++attempt) {
        hit = 0;
        if (discoverPortal() == EDiscovery::Miss) return false;
        if (hit) {
            // The origin lies on the centre line, so the first support pair is the answer. With
            // centres at x 0 and 1 and radii of 1, pointA is at x 1, pointB at x 0 and the normal
            // is +x.
            pointA = onA[1];
            pointB = onB[1];
            if (outNormal) {
                const Vector4 d = portalSub(onA[1], onB[1]);
                if (withinSymmetric(d.x, kCollisionTolerance) &&
                    withinSymmetric(d.y, kCollisionTolerance) &&
                    withinSymmetric(d.z, kCollisionTolerance)) {
                    *outNormal = Vector4{0.0f, 1.0f, 0.0f, 0.0f};
                } else {
                    const float length = std::sqrt(portalDot(d, d));
                    *outNormal = Vector4{d.x / length, d.y / length, d.z / length, d.w};
                }
            }
            return true;
        }
        bool restart = false;
        for (int i = 0; i < kMaxIterations && !restart; ++i) {
            if (!computePortalNormal()) {
                restart = true;
                break;
            }
            if (expandPortal()) {
                if (!hit) return false;
                if (originInsidePortal()) {
                    computeContact(outNormal);
                    return true;
                }
                // The surface was reached, but the origin projects outside the portal. Restarting
                // with the interior point on the portal normal aims the ray straight at that face.
                moveInteriorPoint();
                restart = true;
                break;
            }
            choosePortal();
        }
        if (!restart) {
            // The iteration cap was reached: the contact comes from the current portal and is
            // written before hit decides the result.
            computeContact(outNormal);
            return hit != 0;
        }
    }
    normal = portalNormalised(normal);
    computeContact(outNormal);
    return hit != 0;
}

bool CConvexPortalSolver::separation() {
    if (overlap()) return false;
    // Relies on overlap leaving its last probe direction in normal, roughly from B towards A, so
    // this picks a point on B's near side.
    adapterB->support(onB[4], Vector4{normal.x, normal.y, normal.z, 0.0f}, &featureB[4]);
    adapterA->closestPoint(pointA, onB[4]);
    // Each round moves both points to the nearest place on the other shape, so the gap cannot
    // grow. Three rounds give an approximation, not an exact minimum.
    for (int i = 0; i < 3; ++i) {
        adapterB->closestPoint(pointB, pointA);
        adapterA->closestPoint(pointA, pointB);
    }
    return true;
}

}  // namespace mgfx
