// Box contact, penetration and separation, all derived from the separating-axis record.
#include "gfx/collision/pair/box_contact.h"

#include <cmath>
#include <cstdint>

#include "gfx/collision/pair/box_separation.h"
#include "gfx/collision/pair/collision_feature.h"
#include "gfx/collision/pair/segment_triangle.h"
#include "gfx/collision/shape/collision_point.h"
#include "gfx/collision/shape/collision_support.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

// A crossing of a face edge counts when the gap between the edges is this close to the normal.
constexpr float kBoxContactCrossingLow = 0.99995f;
// The absolute dot of two unit vectors passes 1 only by rounding, so this side merely leaves room
// for that. The low side admits gaps up to about 0.57 degrees off the normal.
constexpr float kBoxContactCrossingHigh = 1.00005f;

Vector4 bcAdd(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, 0.0f};
}
Vector4 bcSub(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}
Vector4 bcScale(const Vector4& a, float s) { return {a.x * s, a.y * s, a.z * s, 0.0f}; }
float bcDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector4 bcNeg(const Vector4& a) { return {-a.x, -a.y, -a.z, 0.0f}; }
// A zero vector comes back as zero instead of being divided by its length, so callers must not
// count on unit length for degenerate input. (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
Vector4 bcUnit(const Vector4& a) {
    const float l = std::sqrt(bcDot3(a, a));
    return l > 0.0f ? bcScale(a, 1.0f / l) : Vector4{a.x, a.y, a.z, 0.0f};
}
float bcClamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

SCollisionFeatureId bcFaceId(std::uint32_t bits) {
    SCollisionFeatureId id;
    setFeatureIdKind(id, kFeatureKindFace);
    setFeatureIdFace(id, bits);
    return id;
}
SCollisionFeatureId bcEdgeId(std::uint32_t first, std::uint32_t second) {
    SCollisionFeatureId id;
    setFeatureIdKind(id, kFeatureKindEdge);
    setFeatureIdFirst(id, first);
    setFeatureIdSecond(id, second);
    orderEdgeFeatureId(id);
    return id;
}
SCollisionFeatureId bcVertexId(std::uint32_t mask) {
    SCollisionFeatureId id;
    setFeatureIdKind(id, kFeatureKindVertex);
    setFeatureIdFirst(id, mask);
    return id;
}
// Keeps just the bits that all four corners share, which names the face by what its corners have
// in common. Masks 21, 28, 56 and 49 share only 16.
std::uint32_t bcCommonMask(const std::uint32_t masks[4]) {
    return masks[0] & masks[1] & masks[2] & masks[3];
}

// The box's feature facing direction; a direction that meets none (zero or NaN) gives the
// support point as a vertex without a mask.
int bcFeature(Vector4 points[4], std::uint32_t masks[4], const SCollisionBox& box,
              const Vector4& direction) {
    // Cleared first so that entries beyond the returned count do not hold stale bits.
    for (int k = 0; k < 4; ++k) masks[k] = 0;
    const int n = boxFeatureInDirection(points, masks, box, direction);
    if (n != 0) return n;
    support(box, direction, points[0]);
    points[0] = toPoint(points[0]);
    masks[0] = 0;
    return 1;
}

// The point moved onto the plane when it lies behind it (w 0).
Vector4 projectOntoFront(const Vector4& plane, const Vector4& point) {
    // Signed distance, which needs a unit normal in the plane. Points in front, or behind by no
    // more than the tolerance, keep their position.
    const float s = bcDot3(plane, point) + plane.w;
    if (s < -kCollisionSmallTolerance) return bcSub(point, bcScale(plane, s));
    return {point.x, point.y, point.z, 0.0f};
}

// Point q clamped across the face of x with normal axis k, and its projection onto the face
// plane with outward normal n.
void bcFacePoints(Vector4& onFace, Vector4& inside, const SCollisionBox& x, int k, const Vector4& n,
                  const Vector4& q) {
    const float* h = x.halfExtents.data();
    // The two axes that span the face: k = 2 gives 0 and 1.
    const int t1 = (k + 1) % 3;
    const int t2 = (k + 2) % 3;
    const Vector4 r = bcSub(q, x.centre);
    // The part along the face normal is left unclamped, so p keeps the depth of q; only the two
    // in-face coordinates are limited to the box.
    Vector4 p = bcAdd(x.centre, bcScale(x.axes[k], bcDot3(x.axes[k], r)));
    p = bcAdd(p, bcScale(x.axes[t1], bcClamp(bcDot3(x.axes[t1], r), -h[t1], h[t1])));
    p = bcAdd(p, bcScale(x.axes[t2], bcClamp(bcDot3(x.axes[t2], r), -h[t2], h[t2])));
    // Uses n and not the stored axis, so the same line reaches the face on either side of the box.
    // With centre x = 2, half extent 1 and n = +x the plane is x = 3, w is -3, and a point at x =
    // 2.5 measures -0.5 and is moved to 3.
    const Vector4 through = bcAdd(x.centre, bcScale(n, h[k]));
    const Vector4 plane{n.x, n.y, n.z, -bcDot3(n, through)};
    inside = p;
    onFace = projectOntoFront(plane, p);
}

// One contact being built: x owns the reference face or axis, y is the other box.
struct BoxContactSides {
    const SCollisionBox* x;
    const SCollisionBox* y;
    bool xIsA;
    SCollisionContact* contact;

    // The builders work in terms of x and y; this is where their results are put back into A and B
    // order. Points and features must be swapped together, or a feature would describe the wrong
    // box.
    void store(const Vector4& px, const Vector4& py, const SCollisionFeatureId& fx,
               const SCollisionFeatureId& fy) const {
        SCollisionContact& c = *contact;
        c.pointA = toPoint(xIsA ? px : py);
        c.pointB = toPoint(xIsA ? py : px);
        c.featureA = xIsA ? fx : fy;
        c.featureB = xIsA ? fy : fx;
    }
};

void vertexFaceContact(const BoxContactSides& s, const Vector4 face[4],
                       const std::uint32_t faceMasks[4], const Vector4& v, std::uint32_t vMask,
                       const Vector4& n) {
    // Any corner of the face would do, since all lie in its plane. n enters twice, so its sign
    // does not matter, but it must have unit length. A vertex at 0.7 under a face at 1 is moved by
    // 0.3.
    const Vector4 onFace = bcAdd(v, bcScale(n, bcDot3(bcSub(face[0], v), n)));
    s.store(onFace, v, bcFaceId(bcCommonMask(faceMasks)), bcVertexId(vMask));
}

void faceFaceContact(const BoxContactSides& s, int k, const Vector4& n,
                     const std::uint32_t xMasks[4], const std::uint32_t yMasks[4]) {
    Vector4 q;
    // Takes the point of y that reaches furthest into x, then limits it to the outline of the
    // reference face so that both contact points lie over that face.
    support(*s.y, bcNeg(n), q);
    Vector4 onFace, inside;
    bcFacePoints(onFace, inside, *s.x, k, n, q);
    s.store(onFace, inside, bcFaceId(bcCommonMask(xMasks)), bcFaceId(bcCommonMask(yMasks)));
}

void edgeFaceContact(const BoxContactSides& s, const Vector4 face[4],
                     const std::uint32_t faceMasks[4], const Vector4 ends[2],
                     const std::uint32_t endMasks[2], const Vector4& n) {
    // Deepest end of y's edge inside x.
    int end = -1;
    float depth = kBoxSeparationSkipped;
    Vector4 endNormal = n;
    const float facePlane = bcDot3(n, face[0]);
    for (int e = 0; e < 2; ++e) {
        if (!containsPoint(*s.x, ends[e])) continue;
        float d = bcDot3(n, ends[e]) - facePlane;
        Vector4 dn = n;
        // An end can count as contained yet measure in front of the plane, or n may point into x.
        // Folding the sign makes every depth zero or negative, and the matching normal is kept so
        // that the end can still be moved onto the plane.
        if (d > 0.0f) {
            d = -d;
            dn = bcNeg(n);
        }
        // More negative is deeper: of ends at -0.2 and -0.5 the second wins.
        if (d < depth) {
            depth = d;
            end = e;
            endNormal = dn;
        }
    }

    // Face edges that y's edge crosses, or meets along the normal.
    SCollisionSegment edge;
    edge.p0 = ends[0];
    edge.p1 = ends[1];
    Vector4 onFaceEdge[4], onEdge[4];
    float c[4];
    int crossing = -1;
    float crossingD2 = -kBoxSeparationSkipped;
    for (int k = 0; k < 4; ++k) {
        SCollisionSegment side;
        side.p0 = face[k];
        side.p1 = face[(k + 1) % 4];
        const bool apart = separationSegmentSegment(onFaceEdge[k], onEdge[k], side, edge);
        const Vector4 gap = bcSub(onFaceEdge[k], onEdge[k]);
        // Measures how well the gap lines up with the normal, ignoring its sign. Segments that
        // meet have no usable gap direction, so they count as perfectly aligned.
        c[k] = apart ? std::fabs(bcDot3(bcUnit(gap), n)) : 1.0f;
        if (!apart || (kBoxContactCrossingLow <= c[k] && c[k] <= kBoxContactCrossingHigh)) {
            const float d2 = bcDot3(gap, gap);
            // Among the accepted crossings the widest gap is kept, and on a tie the earlier edge.
            if (d2 > crossingD2) {
                crossingD2 = d2;
                crossing = k;
            }
        }
    }

    // The contained end is used when it is deeper than the widest crossing. The crossing value is
    // squared, so the depth is squared too: depth -0.5 against a squared gap of 0.16 compares 0.16
    // with 0.25 and picks the end.
    if (end >= 0 && (crossing < 0 || crossingD2 < depth * depth)) {
        const Vector4 onFace = bcAdd(ends[end], bcScale(endNormal, std::fabs(depth)));
        s.store(onFace, ends[end], bcFaceId(bcCommonMask(faceMasks)), bcVertexId(endMasks[end]));
        return;
    }
    int k = crossing;
    if (k < 0) {
        // With neither a contained end nor a crossing, the face edge whose gap is best aligned
        // with the normal is taken. The negated tests send ties to the later edge: 0.2, 0.7, 0.7,
        // 0.1 gives edge 2.
        k = c[0] < c[1] ? 1 : 0;
        if (!(c[k] > c[2])) k = 2;
        if (!(c[k] > c[3])) k = 3;
    }
    s.store(onFaceEdge[k], onEdge[k], bcEdgeId(faceMasks[k], faceMasks[(k + 1) % 4]),
            bcEdgeId(endMasks[0], endMasks[1]));
}

void edgeEdgeContact(SCollisionContact& contact, const Vector4 edgeA[2],
                     const std::uint32_t masksA[2], const Vector4 edgeB[2],
                     const std::uint32_t masksB[2]) {
    SCollisionSegment a, b;
    a.p0 = edgeA[0];
    a.p1 = edgeA[1];
    b.p0 = edgeB[0];
    b.p1 = edgeB[1];
    Vector4 pa, pb;
    // The result is not checked, because the pair of points is stored whether or not the segments
    // meet.
    separationSegmentSegment(pa, pb, a, b);
    contact.pointA = toPoint(pa);
    contact.pointB = toPoint(pb);
    contact.featureA = bcEdgeId(masksA[0], masksA[1]);
    contact.featureB = bcEdgeId(masksB[0], masksB[1]);
}

// Builds a contact whose reference is a face of x. direction must run from x towards y, which is
// why boxContact negates the centre offset when B owns the axis.
void faceContact(SBoxPairSeparation& record, SCollisionContact& contact, bool xIsA, int k,
                 const Vector4& direction) {
    const BoxContactSides s{xIsA ? record.boxA : record.boxB, xIsA ? record.boxB : record.boxA,
                            xIsA, &contact};
    Vector4 n = bcUnit(s.x->axes[k]);
    // The record gets the axis before any flip, while the contact normal below follows the chosen
    // side.
    record.normal = n;
    // Faces are numbered k for the negative side and k + 3 for the positive side. For k = 1 a
    // direction along the axis gives face 4 and bit 16, and one against it gives face 1 and bit 2.
    // The negated test also sends NaN to the negative side.
    int f = k + 3;
    if (!(bcDot3(direction, n) >= 0.0f)) {
        n = bcNeg(n);
        f = k;
    }
    contact.normal = bcNeg(n);

    const std::uint32_t faceBit = 1u << f;
    Vector4 face[4];
    std::uint32_t faceMasks[4] = {};
    // edgeFaceContact pairs face[k] with faceMasks[k] and joins k to k + 1, so points and masks
    // have to list the corners in the same order around the face.
    boxFacePoints(face, *s.x, faceBit);
    boxFaceVertices(faceBit, faceMasks);
    Vector4 yPoints[4];
    std::uint32_t yMasks[4];
    // The feature of y that faces back at x decides the builder: four points are a face, two an
    // edge, one a vertex.
    const int count = bcFeature(yPoints, yMasks, *s.y, bcNeg(n));
    if (count == 4) {
        faceFaceContact(s, k, n, faceMasks, yMasks);
    } else if (count == 2) {
        edgeFaceContact(s, face, faceMasks, yPoints, yMasks, n);
    } else {
        vertexFaceContact(s, face, faceMasks, yPoints[0], yMasks[0], n);
    }
}

// The axis of a most nearly parallel to n: the normal axis of a's face facing n.
int bcFaceAxis(const SCollisionBox& a, const Vector4& n) {
    int best = 0;
    // Starts below any absolute value, so the first axis is accepted even when its dot is 0. Equal
    // dots keep the lower index.
    float bestDot = -1.0f;
    for (int l = 0; l < 3; ++l) {
        const float d = std::fabs(bcDot3(a.axes[l], n));
        if (d > bestDot) {
            bestDot = d;
            best = l;
        }
    }
    return best;
}

// Builds a contact for an axis that is the cross product of axis i of A and axis j of B. The
// features found along that axis may still be faces or single vertices, so the builder is picked
// from both counts and not assumed to be edge against edge.
void edgeContact(SBoxPairSeparation& record, SCollisionContact& contact, int i, int j,
                 const Vector4& d) {
    const SCollisionBox& a = *record.boxA;
    const SCollisionBox& b = *record.boxB;
    Vector4 n = bcUnit(cross(a.axes[i], b.axes[j]));
    record.normal = n;
    // From here n points from A towards B, so A is searched along n and B against it.
    if (bcDot3(n, d) < 0.0f) n = bcNeg(n);
    contact.normal = bcNeg(n);

    Vector4 pa[4], pb[4];
    std::uint32_t ma[4], mb[4];
    int ca = bcFeature(pa, ma, a, n);
    int cb = bcFeature(pb, mb, b, bcNeg(n));
    const BoxContactSides onB{&b, &a, false, &contact};
    const BoxContactSides onA{&a, &b, true, &contact};
    if (ca == 4 && cb == 4) {
        // With two faces A serves as the reference, and its face axis has to be found again
        // because n came from a cross product.
        faceFaceContact(onA, bcFaceAxis(a, n), n, ma, mb);
    } else if (ca == 4 && cb == 2) {
        edgeFaceContact(onA, pa, ma, pb, mb, n);
    } else if (ca == 2 && cb == 4) {
        // Here n points out of a and so into b, the reference box. It needs no flip:
        // edgeFaceContact folds the sign of the distance, and the projection in vertexFaceContact
        // does not depend on it.
        edgeFaceContact(onB, pb, mb, pa, ma, n);
    } else if (ca == 4 && cb == 1) {
        vertexFaceContact(onA, pa, ma, pb[0], mb[0], n);
    } else if (ca == 1 && cb == 4) {
        vertexFaceContact(onB, pb, mb, pa[0], ma[0], n);
    } else {
        // Edges, or a vertex taken as an edge of zero length.
        if (ca != 2) {
            pa[1] = pa[0];
            // The mask is copied with the point, so the edge id is formed from the same vertex
            // twice and not from an unrelated entry.
            ma[1] = ma[0];
        }
        if (cb != 2) {
            pb[1] = pb[0];
            mb[1] = mb[0];
        }
        edgeEdgeContact(contact, pa, ma, pb, mb);
    }
}

// Turns a record whose test found overlap into a contact: choose the axis, let the face or edge
// builder fill points, features and a provisional normal, then settle the normal's sign. Axes 0 to
// 2 belong to A, 3 to 5 to B, and those from 6 pair one axis of each.
void boxContact(SBoxPairSeparation& record, SCollisionContact& contact, const Vector4& d) {
    record.chooseAxis();
    const int k = static_cast<int>(record.axis);
    if (k < 3) {
        faceContact(record, contact, true, k, d);
    } else if (k < 6) {
        faceContact(record, contact, false, k - 3, bcNeg(d));
    } else {
        // The pair index is read as row i and column j: axis 10 leaves 4, which is axis 1 of A
        // with axis 1 of B.
        edgeContact(record, contact, (k - 6) / 3, (k - 6) % 3, d);
    }

    const Vector4& pa = contact.pointA;
    const Vector4& pb = contact.pointB;
    const bool same = withinTolerance(pa.x, pb.x, kCollisionTolerance) &&
                      withinTolerance(pa.y, pb.y, kCollisionTolerance) &&
                      withinTolerance(pa.z, pb.z, kCollisionTolerance);
    // In an overlap A's point lies further towards B than B's point does, so their difference
    // gives the normal's side. Coinciding points carry no direction and the centres are used. For
    // unit half extents with B at x = 1.5 the points are at 1 and 0.5, so the provisional -x
    // normal becomes +x.
    const Vector4 v = same ? bcSub(record.boxB->centre, record.boxA->centre) : bcSub(pa, pb);
    if (bcDot3(v, contact.normal) < 0.0f) contact.normal = bcNeg(contact.normal);
    contact.normal.w = 0.0f;

    const std::uint32_t ka = contact.featureA.kind();
    const std::uint32_t kb = contact.featureB.kind();
    const bool kept = (ka == kFeatureKindFace && kb == kFeatureKindVertex) ||
                      (ka == kFeatureKindVertex && kb == kFeatureKindFace) ||
                      (ka == kFeatureKindEdge && kb == kFeatureKindEdge);
    if (!kept) {
        setFeatureIdKind(contact.featureA, kFeatureKindFace);
        setFeatureIdKind(contact.featureB, kFeatureKindFace);
    }
}

void facePenetrationPoints(SBoxPairSeparation& record, Vector4& pointA, Vector4& pointB, bool xIsA,
                           int k, const Vector4& d) {
    const SCollisionBox& x = xIsA ? *record.boxA : *record.boxB;
    const SCollisionBox& y = xIsA ? *record.boxB : *record.boxA;
    Vector4 n = bcUnit(x.axes[k]);
    const float nd = bcDot3(n, d);
    // Makes n point out of x towards y. Unlike in faceContact, d runs from A to B for either
    // owner, so the test is reversed when x is B.
    if ((xIsA && nd <= 0.0f) || (!xIsA && nd > 0.0f)) n = bcNeg(n);
    Vector4 q;
    support(y, bcNeg(n), q);
    Vector4 onFace, inside;
    bcFacePoints(onFace, inside, x, k, n, q);
    pointA = xIsA ? onFace : inside;
    pointB = xIsA ? inside : onFace;
    // Points from x to y, so it runs against d when B owns the face; boxPenetrationPoints turns it
    // before handing it out.
    record.normal = n;
}

// The deepest vertex or edge of the box along m: a segment (ends 0 and 1) or a point (0 == 1).
bool bcDeepestFeature(Vector4 ends[2], const SCollisionBox& box, const Vector4& m) {
    const float* h = box.halfExtents.data();
    Vector4 p = box.centre;
    int free = -1;
    for (int l = 0; l < 3; ++l) {
        const float s = bcDot3(box.axes[l], m);
        // An axis leaning towards m fixes which side of the box is deepest. One perpendicular to m
        // within the tolerance favours neither side, so the feature extends along it.
        if (std::fabs(s) > kCollisionTolerance) {
            p = bcAdd(p, bcScale(box.axes[l], s > 0.0f ? h[l] : -h[l]));
        } else {
            // If two axes are perpendicular, the later one spans the segment and the earlier one
            // stays at the box centre's coordinate.
            free = l;
        }
    }
    if (free < 0) {
        ends[0] = ends[1] = p;
        return false;
    }
    ends[0] = bcAdd(p, bcScale(box.axes[free], h[free]));
    ends[1] = bcSub(p, bcScale(box.axes[free], h[free]));
    return true;
}

void edgePenetrationPoints(SBoxPairSeparation& record, Vector4& pointA, Vector4& pointB, int i,
                           int j, const Vector4& d) {
    const SCollisionBox& a = *record.boxA;
    const SCollisionBox& b = *record.boxB;
    Vector4 n = bcUnit(cross(a.axes[i], b.axes[j]));
    // With n running from A to B, the deepest feature of A lies along n and that of B against it.
    if (bcDot3(n, d) < 0.0f) n = bcNeg(n);
    Vector4 ea[2], eb[2];
    const bool segA = bcDeepestFeature(ea, a, n);
    const bool segB = bcDeepestFeature(eb, b, bcNeg(n));
    SCollisionSegment sa, sb;
    sa.p0 = ea[0];
    sa.p1 = ea[1];
    sb.p0 = eb[0];
    sb.p1 = eb[1];
    // Two edges give their mutual nearest points. When one side is a single corner, that corner is
    // kept and the nearest point on the other's edge is found; two corners are used directly.
    if (segA && segB) {
        separationSegmentSegment(pointA, pointB, sa, sb);
    } else if (segA) {
        pointB = eb[0];
        closestPoint(sa, eb[0], pointA);
    } else if (segB) {
        pointA = ea[0];
        closestPoint(sb, ea[0], pointB);
    } else {
        pointA = ea[0];
        pointB = eb[0];
    }
    record.normal = bcNeg(n);
}

// Expects a record whose test has already found overlap, since the chosen axis is read from it.
// normal may be null.
void boxPenetrationPoints(SBoxPairSeparation& record, Vector4& pointA, Vector4& pointB,
                          const Vector4& d, Vector4* normal) {
    record.chooseAxis();
    const int k = static_cast<int>(record.axis);
    if (k < 3) {
        facePenetrationPoints(record, pointA, pointB, true, k, d);
    } else if (k < 6) {
        facePenetrationPoints(record, pointA, pointB, false, k - 3, d);
    } else {
        edgePenetrationPoints(record, pointA, pointB, (k - 6) / 3, (k - 6) % 3, d);
    }
    pointA = toPoint(pointA);
    pointB = toPoint(pointB);
    if (normal != nullptr) {
        Vector4 n = record.normal;
        // The helpers leave the record's normal with differing signs, so the caller's copy is
        // turned to run along d, from A to B.
        if (bcDot3(n, d) < 0.0f) n = bcNeg(n);
        *normal = Vector4{n.x, n.y, n.z, 0.0f};
    }
}

void aabbClosestPoints(Vector4& pointA, Vector4& pointB, const SCollisionAABB& a,
                       const SCollisionAABB& b) {
    Vector4 s;
    support(a, bcSub(b.centre(), a.centre()), s);
    // One pass is enough because the axes of aligned boxes are independent. On an axis where a is
    // 0 to 2 and b is 3 to 5, the support is 2, pointB 3 and pointA 2. Where a is 0 to 4 and b is
    // 1 to 2, the support is 0 and both points become 1.
    closestPoint(b, s, pointB);
    closestPoint(a, pointB, pointA);
    pointA = toPoint(pointA);
    pointB = toPoint(pointB);
}

void aabbPenetrationPoints(Vector4& pointA, Vector4& pointB, const SCollisionAABB& a,
                           const SCollisionAABB& b, Vector4* normal) {
    const Vector4 d = bcSub(b.centre(), a.centre());
    float o[3];
    for (int k = 0; k < 3; ++k) {
        // Overlap on an axis is half the summed sizes less the distance between centres: 0 to 4
        // against 3 to 7 gives 4 - 3 = 1.
        o[k] = ((a.max.data()[k] - a.min.data()[k]) + (b.max.data()[k] - b.min.data()[k])) / 2.0f -
               std::fabs(d.data()[k]);
    }
    // The axis of least overlap is the shortest way out. A tie between x and y goes to x, and a
    // tie with z goes to z.
    int m = o[1] < o[0] ? 1 : 0;
    const int axis = o[m] < o[2] ? m : 2;
    Vector4 v{0, 0, 0, 0};
    v.data()[axis] = o[axis];
    // v pushes b away from a; centres level on that axis leave it positive.
    if (bcDot3(v, d) < 0.0f) v = bcNeg(v);
    SCollisionAABB moved = b;
    moved.max = bcAdd(b.max, v);
    moved.min = bcAdd(b.min, v);
    moved.makeNonDegenerate();
    Vector4 onMoved;
    aabbClosestPoints(pointA, onMoved, a, moved);
    // The nearest points are found with b pushed out, then b's point is carried back by the same
    // v. For 0 to 4 against 3 to 7, the moved box starts at 4, both points land at 4, and pointB
    // returns to 3.
    pointB = toPoint(bcSub(onMoved, v));
    if (normal != nullptr) *normal = bcUnit(v);
}

void boxClosestPoints(Vector4& pointA, Vector4& pointB, const SCollisionBox& a,
                      const SCollisionBox& b) {
    Vector4 s, b1, a1, b2, a2;
    // Starts at a's support towards b and projects back and forth twice. Each projection takes the
    // nearest point on the other box, so the gap cannot grow. The last pair is returned: b2 and
    // the point of a nearest to it.
    support(a, bcSub(b.centre, a.centre), s);
    closestPoint(b, s, b1);
    closestPoint(a, b1, a1);
    closestPoint(b, a1, b2);
    closestPoint(a, b2, a2);
    pointA = toPoint(a2);
    pointB = toPoint(b2);
}

SCollisionBox bcBoxOf(const SCollisionAABB& aabb) {
    SCollisionBox box;
    box.fromAABB(aabb);
    return box;
}

}  // namespace

int contactBoxBox(SCollisionContact& contact, const SCollisionBox& boxA,
                  const SCollisionBox& boxB) {
    SBoxPairSeparation record(&boxA, &boxB);
    const Vector4 d = bcSub(boxB.centre, boxA.centre);
    // The test has to come first, as it prepares the record that boxContact reads. Without overlap
    // the contact is left untouched.
    if (!record.test(d)) return 0;
    boxContact(record, contact, d);
    return 1;
}

// Returns false and leaves the outputs alone when the boxes are apart; otherwise the optional
// normal points from A towards B.
bool penetrationBoxBox(Vector4& pointA, Vector4& pointB, const SCollisionBox& boxA,
                       const SCollisionBox& boxB, Vector4* normal) {
    SBoxPairSeparation record(&boxA, &boxB);
    const Vector4 d = bcSub(boxB.centre, boxA.centre);
    if (!record.test(d)) return false;
    boxPenetrationPoints(record, pointA, pointB, d, normal);
    return true;
}

bool penetrationBoxAABB(Vector4& pointBox, Vector4& pointAABB, const SCollisionBox& box,
                        const SCollisionAABB& aabb, Vector4* normal) {
    const SCollisionBox other = bcBoxOf(aabb);
    return penetrationBoxBox(pointBox, pointAABB, box, other, normal);
}

bool penetrationAABBBox(Vector4& pointAABB, Vector4& pointBox, const SCollisionAABB& aabb,
                        const SCollisionBox& box, Vector4* normal) {
    const SCollisionBox other = bcBoxOf(aabb);
    // The pair is run with the box first, so the points are passed in swapped order and the normal
    // comes back pointing from box to AABB. It is negated to run from the first argument to the
    // second.
    if (!penetrationBoxBox(pointBox, pointAABB, box, other, normal)) return false;
    if (normal != nullptr) *normal = bcNeg(*normal);
    return true;
}

bool penetrationAABBAABB(Vector4& pointA, Vector4& pointB, const SCollisionAABB& a,
                         const SCollisionAABB& b, Vector4* normal) {
    // The overlap check is a precondition of the helper, which uses the smallest overlap as a push
    // distance. For 0 to 1 against 3 to 4 that value would be 1 - 3 = -2.
    if (!overlapAABBAABB(a, b)) return false;
    aabbPenetrationPoints(pointA, pointB, a, b, normal);
    return true;
}

bool separationBoxBox(Vector4& pointA, Vector4& pointB, const SCollisionBox& boxA,
                      const SCollisionBox& boxB) {
    SBoxPairSeparation record(&boxA, &boxB);
    // The sense is the reverse of the penetration functions: overlap returns false with the points
    // unwritten, and only boxes that are apart get nearest points.
    if (record.test(bcSub(boxB.centre, boxA.centre))) return false;
    boxClosestPoints(pointA, pointB, boxA, boxB);
    return true;
}

bool separationBoxAABB(Vector4& pointBox, Vector4& pointAABB, const SCollisionBox& box,
                       const SCollisionAABB& aabb) {
    const SCollisionBox other = bcBoxOf(aabb);
    return separationBoxBox(pointBox, pointAABB, box, other);
}

bool separationAABBBox(Vector4& pointAABB, Vector4& pointBox, const SCollisionAABB& aabb,
                       const SCollisionBox& box) {
    const SCollisionBox other = bcBoxOf(aabb);
    // The arguments can keep their order here, since no normal is returned whose direction would
    // depend on it.
    return separationBoxBox(pointAABB, pointBox, other, box);
}

bool separationAABBAABB(Vector4& pointA, Vector4& pointB, const SCollisionAABB& a,
                        const SCollisionAABB& b) {
    if (overlapAABBAABB(a, b)) return false;
    aabbClosestPoints(pointA, pointB, a, b);
    return true;
}

}  // namespace mgfx
