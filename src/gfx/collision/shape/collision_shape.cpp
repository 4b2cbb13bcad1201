// The shape descriptions' members, the plane of three points and the quaternion of a rotation.
#include "gfx/collision/shape/collision_shape.h"

#include <cmath>
#include <cstring>

#include "gfx/cloth/chara/vector_helpers.h"
#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

// The limits are 1 minus and plus kCollisionTolerance, so an axis may be off in length by as much
// as a cosine may be off zero in isValid.
constexpr float kShapeAxisLengthLow = 0.9988079f;
constexpr float kShapeAxisLengthHigh = 1.0011921f;
constexpr float kShapeThird = 0.33333334f;

// Used for positions as well as directions: the setters store w 0, so sums and differences of
// stored vectors keep w at 0.
Vector4 shapeDirection(const Vector4& v) { return {v.x, v.y, v.z, 0.0f}; }
Vector4 shapeAdd(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
Vector4 shapeSub(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
Vector4 shapeScale(const Vector4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
float shapeDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float shapeLength3(const Vector4& v) { return std::sqrt(shapeDot3(v, v)); }

Vector4 shapeNormalized4(const Vector4& q) {
    // All four components count here, unlike in shapeLength3. A zero quaternion would divide by
    // zero.
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

// The normalised quaternion of three rows (x, y, z read).
Vector4 shapeRowsQuaternion(const Vector4& r0, const Vector4& r1, const Vector4& r2) {
    // The rows fill the upper 3x3 part of a row-major 4x4 matrix; the last row and column are
    // those of the identity.
    const float m[16] = {r0.x, r0.y, r0.z, 0, r1.x, r1.y, r1.z, 0, r2.x, r2.y, r2.z, 0, 0, 0, 0, 1};
    Vector4 q;
    quaternionFromRotationMatrix(q.data(), m);
    return shapeNormalized4(q);
}

// Row r of the rotation of q, w 0.
Vector4 shapeRotationRow(const Vector4& q, int r) {
    float m[16];
    rotationMatrixFromQuaternion(m, q.data());
    return {m[4 * r], m[4 * r + 1], m[4 * r + 2], 0.0f};
}

// The shortest-arc turn of +Y onto the axis, normalised. The axis is made unit first so that
// a slightly long axis still gives a rotation.
Vector4 shapeAxisOrientation(const Vector4& axis) {
    // The axis must not be zero, as its length is the divisor.
    const float length = shapeLength3(axis);
    const Vector4 unit{axis.x / length, axis.y / length, axis.z / length, 0.0f};
    return shapeNormalized4(quaternionFromTo(Vector4{0, 1, 0, 0}, unit));
}

// Centre, unit axis and half length of a segment.
void shapeFromSegment(const SCollisionSegment& segment, Vector4& centre, Vector4& axis, float& h) {
    centre = shapeDirection(shapeScale(shapeAdd(segment.p0, segment.p1), 0.5f));
    // Measured from the centre to p1, so the axis points from p0 towards p1. The ends (0, 0, 0)
    // and (0, 2, 0) give centre (0, 1, 0), half length 1 and axis +Y.
    const Vector4 half = shapeDirection(shapeSub(segment.p1, centre));
    h = shapeLength3(half);
    // The two ends must differ: with h 0 the axis would be 0/0.
    axis = Vector4{half.x / h, half.y / h, half.z / h, 0.0f};
}

Vector4 shapeEndPoint(const Vector4& centre, const Vector4& axis, float h, bool positive) {
    return shapeAdd(centre, shapeScale(axis, signOf(positive) * h));
}

SCollisionSegment shapeCore(const Vector4& centre, const Vector4& axis, float h) {
    // The negative end comes first, so the segment parameter grows along the axis from 0 to 1.
    return {shapeDirection(shapeEndPoint(centre, axis, h, false)),
            shapeDirection(shapeEndPoint(centre, axis, h, true))};
}

}  // namespace

Vector4 planeFromPoints(const Vector4& p0, const Vector4& p1, const Vector4& p2) {
    // The normal follows the winding: (0, 0), (1, 0), (0, 1) in the xy plane gives +z. Swapping
    // two points flips it.
    Vector4 n = cross(shapeSub(p1, p0), shapeSub(p2, p0));
    float lengthSquared = shapeDot3(n, n);
    // Edges of 1e-12 give a normal near 1e-24 whose square, 1e-48, is below the smallest float and
    // becomes 0; the division below would then fail.
    if (lengthSquared < 1e-30f && lengthSquared == lengthSquared) {
        // Squares of a tiny normal underflow: scale it up before taking the length.
        const float largest = maxOf(std::fabs(n.x), maxOf(std::fabs(n.y), std::fabs(n.z)));
        // Collinear or equal points end here with a zero plane instead of NaNs; isValidTriangle
        // recognises them by it.
        if (largest == 0.0f) return Vector4{0, 0, 0, 0};
        n = Vector4{n.x / largest, n.y / largest, n.z / largest, 0.0f};
        // The length has to be taken again from the scaled normal, whose largest component is now
        // 1 or -1.
        lengthSquared = shapeDot3(n, n);
    }
    const float length = std::sqrt(lengthSquared);
    n = Vector4{n.x / length, n.y / length, n.z / length, 0.0f};
    return planeFromNormalAndPoint(n, p0);
}

bool insideSlab(const SCollisionAABB& box, float x, int axis) {
    // Both comparisons are strict against the widened limits, and a NaN fails them. With a maximum
    // of 1, 1.001 is inside and 1.002 is not.
    return box.min.data()[axis] - kCollisionTolerance < x &&
           x < box.max.data()[axis] + kCollisionTolerance;
}

void SCollisionBox::set(const Vector4& centrePoint, const Vector4* axisRows,
                        const Vector4& extents) {
    centre = shapeDirection(centrePoint);
    // The axes are stored as given, without normalising; isValid is the place that checks them.
    for (int i = 0; i < 3; ++i) axes[i] = shapeDirection(axisRows[i]);
    halfExtents = shapeDirection(extents);
}

void SCollisionBox::setFromAxes(const Vector4& centrePoint, const Vector4& axisX,
                                const Vector4& axisY, const Vector4& axisZ,
                                const Vector4& extents) {
    const Vector4 rows[3] = {axisX, axisY, axisZ};
    set(centrePoint, rows, extents);
}

void SCollisionBox::setFromRotation(const Vector4& centrePoint, const Vector4& rotation,
                                    const Vector4& extents) {
    centre = shapeDirection(centrePoint);
    halfExtents = shapeDirection(extents);
    // Fills the axes only, so its order relative to the two assignments above does not matter.
    setOrientation(rotation);
}

void SCollisionBox::fromAABB(const SCollisionAABB& box) {
    // For max (3, 4, 5) and min (1, 0, 1) the centre is (2, 2, 3) and the half extents, taken from
    // it to max, are (1, 2, 2).
    centre = shapeScale(shapeAdd(box.max, box.min), 0.5f);
    halfExtents = shapeSub(box.max, centre);
    axes[0] = Vector4{1, 0, 0, 0};
    axes[1] = Vector4{0, 1, 0, 0};
    axes[2] = Vector4{0, 0, 1, 0};
}

Vector4 SCollisionBox::orientation() const {
    // Meaningful for orthonormal, right-handed axes, since a quaternion cannot express a mirrored
    // frame.
    return shapeRowsQuaternion(axes[0], axes[1], axes[2]);
}

void SCollisionBox::setOrientation(const Vector4& q) {
    // Each axis is a row of the rotation matrix, which is where the rotation sends x, y and z. q
    // has to be unit, because the matrix formula does not normalise it.
    for (int r = 0; r < 3; ++r) axes[r] = shapeRotationRow(q, r);
}

bool SCollisionBox::isValid() const {
    // Written so that a NaN fails every test.
    if (!(halfExtents.x > 0.0f && halfExtents.y > 0.0f && halfExtents.z > 0.0f)) return false;
    // The pairs 0-1, 1-2 and 2-0 cover each pair of axes once. Handedness is not examined, so a
    // mirrored set of axes passes.
    for (int i = 0; i < 3; ++i) {
        const float length = shapeLength3(axes[i]);
        if (!(length >= kShapeAxisLengthLow && length <= kShapeAxisLengthHigh)) return false;
        const float cosine = shapeDot3(axes[i], axes[(i + 1) % 3]);
        if (!(std::fabs(cosine) <= kCollisionTolerance)) return false;
    }
    return true;
}

Vector4 SCollisionBox::localToWorldPoint(const Vector4& v) const {
    Vector4 p = shapeAdd(centre, localToWorldDirection(v));
    p.w = centre.w;
    return p;
}

Vector4 SCollisionBox::worldToLocalPoint(const Vector4& p) const {
    // The centre is removed first, then the rest is measured along the axes. This undoes
    // localToWorldPoint only for orthonormal axes.
    return worldToLocalDirection(shapeSub(p, centre));
}

Vector4 SCollisionBox::localToWorldDirection(const Vector4& v) const {
    // A row vector times the matrix of axes: each local component scales its own axis.
    const Vector4 r = shapeAdd(shapeAdd(shapeScale(axes[0], v.x), shapeScale(axes[1], v.y)),
                               shapeScale(axes[2], v.z));
    return shapeDirection(r);
}

Vector4 SCollisionBox::worldToLocalDirection(const Vector4& v) const {
    // Dot products with the axes are a multiplication by the transpose, which equals the inverse
    // for a pure rotation and saves computing one.
    return {shapeDot3(v, axes[0]), shapeDot3(v, axes[1]), shapeDot3(v, axes[2]), 0.0f};
}

SCollisionAABB SCollisionBox::localBounds() const {
    SCollisionAABB local;
    local.max = shapeDirection(halfExtents);
    local.min = {-halfExtents.x, -halfExtents.y, -halfExtents.z, 0.0f};
    // A flat box gets a little thickness below its plane; a half extent of 0 compares equal to its
    // negative, so the case is caught.
    local.makeNonDegenerate();
    return local;
}

void SCollisionCylinder::set(const Vector4& centrePoint, const Vector4& unitAxis, float h,
                             float r) {
    centre = shapeDirection(centrePoint);
    // The axis is expected to have unit length already; the end points and the axial split of the
    // point queries depend on it.
    axis = shapeDirection(unitAxis);
    halfHeight = h;
    radius = r;
}

void SCollisionCylinder::setFromSegment(const SCollisionSegment& segment, float) {
    shapeFromSegment(segment, centre, axis, halfHeight);
}

Vector4 SCollisionCylinder::orientation() const { return shapeAxisOrientation(axis); }

// Row 1 is where the rotation sends +Y, the counterpart of orientation(), which turns +Y onto the
// axis. A turn about the axis itself is lost, as the shape looks the same after it.
void SCollisionCylinder::setOrientation(const Vector4& q) { axis = shapeRotationRow(q, 1); }

Vector4 SCollisionCylinder::endPoint(bool positive) const {
    return shapeEndPoint(centre, axis, halfHeight, positive);
}

SCollisionSegment SCollisionCylinder::coreSegment() const {
    return shapeCore(centre, axis, halfHeight);
}

Vector4 SCollisionCylinder::capPlane(bool positive) const {
    // The normal points out of the cylinder at both ends: for the axis +Y and half height 1 the
    // lower cap has the normal (0, -1, 0) through (0, -1, 0).
    const Vector4 n = shapeDirection(shapeScale(axis, signOf(positive)));
    return planeFromNormalAndPoint(n, endPoint(positive));
}

void SCollisionCapsule::set(const Vector4& centrePoint, const Vector4& unitAxis, float h, float r) {
    centre = shapeDirection(centrePoint);
    axis = shapeDirection(unitAxis);
    // Half the core only; the rounded ends add one radius beyond it on either side.
    halfLength = h;
    radius = r;
}

void SCollisionCapsule::setFromSegment(const SCollisionSegment& segment, float) {
    shapeFromSegment(segment, centre, axis, halfLength);
}

Vector4 SCollisionCapsule::orientation() const { return shapeAxisOrientation(axis); }

void SCollisionCapsule::setOrientation(const Vector4& q) { axis = shapeRotationRow(q, 1); }

Vector4 SCollisionCapsule::endPoint(bool positive) const {
    return shapeEndPoint(centre, axis, halfLength, positive);
}

SCollisionSegment SCollisionCapsule::coreSegment() const {
    return shapeCore(centre, axis, halfLength);
}

SCollisionSphere SCollisionCapsule::endSphere(bool positive) const {
    return {shapeDirection(endPoint(positive)), radius};
}

void SCollisionTriangle::set(const Vector4& v0, const Vector4& v1, const Vector4& v2,
                             const Vector4& normal) {
    vertices[0] = shapeDirection(v0);
    vertices[1] = shapeDirection(v1);
    vertices[2] = shapeDirection(v2);
    // The normal is taken from the caller, not from the winding. It should be unit length and
    // agree with the vertex order, because insideEdges derives its outward directions from it.
    plane = planeFromNormalAndPoint(normal, vertices[0]);
}

void SCollisionTriangle::setFromPoints(const Vector4& p0, const Vector4& p1, const Vector4& p2) {
    vertices[0] = shapeDirection(p0);
    vertices[1] = shapeDirection(p1);
    vertices[2] = shapeDirection(p2);
    computePlane();
}

void SCollisionTriangle::computePlane() {
    // The plane is a stored copy of what the vertices say, so code that writes vertices directly
    // calls this before asking plane questions.
    plane = planeFromPoints(vertices[0], vertices[1], vertices[2]);
}

bool SCollisionTriangle::isValidTriangle(const Vector4& p0, const Vector4& p1, const Vector4& p2) {
    // The resulting normal is either unit length or zero, so the tolerance below only tells these
    // two apart, and a very small triangle still counts as valid.
    const Vector4 p = planeFromPoints(p0, p1, p2);
    if (hasNaN4(p)) return false;
    // A zero normal (collinear points) counts as no plane.
    return !(std::fabs(p.x) < kCollisionTolerance && std::fabs(p.y) < kCollisionTolerance &&
             std::fabs(p.z) < kCollisionTolerance);
}

Vector4 SCollisionTriangle::orientation() const {
    const Vector4 c = centroid();
    const Vector4 toFirst = shapeDirection(shapeSub(vertices[0], c));
    const float length = shapeLength3(toFirst);
    const Vector4 e{toFirst.x / length, toFirst.y / length, toFirst.z / length, 0.0f};
    const Vector4 n = normal();
    // The frame is right-handed: the normal serves as y, the direction from the centroid to the
    // first vertex as z, and their cross product as x. The first vertex must lie away from the
    // centroid to give a direction.
    return shapeRowsQuaternion(cross(n, e), n, e);
}

void SCollisionTriangle::setOrientation(const Vector4& q) {
    // Both the present orientation and the centroid depend on the vertices, so they are read
    // before the loop moves any.
    const Vector4 p = orientation();
    const Vector4 c = centroid();
    // The turn from p to q: p's inverse first, then q (row vectors).
    const Vector4 r{q.x * p.w - q.w * p.x - q.y * p.z + q.z * p.y,
                    q.y * p.w - q.w * p.y - q.z * p.x + q.x * p.z,
                    q.z * p.w - q.w * p.z - q.x * p.y + q.y * p.x,
                    q.w * p.w + q.x * p.x + q.y * p.y + q.z * p.z};
    float m[16];
    // If q equals the present orientation, r is (0, 0, 0, 1) and the matrix is the identity, so
    // the vertices stay in place.
    rotationMatrixFromQuaternion(m, r.data());
    for (Vector4& v : vertices) {
        const Vector4 d = shapeSub(v, c);
        // Turned about the centroid; the vertex keeps its w.
        v = Vector4{c.x + d.x * m[0] + d.y * m[4] + d.z * m[8],
                    c.y + d.x * m[1] + d.y * m[5] + d.z * m[9],
                    c.z + d.x * m[2] + d.y * m[6] + d.z * m[10], v.w};
    }
    // The turn changes the normal, so the plane is rebuilt once the three vertices are final.
    computePlane();
}

Vector4 SCollisionTriangle::centroid() const {
    return shapeScale(shapeAdd(vertices[2], shapeAdd(vertices[0], vertices[1])), kShapeThird);
}

void SCollisionTriangle::translate(const Vector4& t) {
    // w is added too, so t needs w 0 for the vertices to keep theirs.
    for (Vector4& v : vertices) v = shapeAdd(v, t);
    // Shifting leaves the normal alone, so the plane can be moved without a new cross product.
    plane = translatePlane(plane, t);
}

void SCollisionTriangle::scaleAboutCentroid(const Vector4& s) {
    // Taken once before the loop; computed again inside it, the centre would drift as vertices
    // move.
    const Vector4 c = centroid();
    for (Vector4& v : vertices) {
        v.x = (v.x - c.x) * s.x + c.x;
        v.y = (v.y - c.y) * s.y + c.y;
        v.z = (v.z - c.z) * s.z + c.z;
    }
}

SCollisionSegment SCollisionTriangle::edge(int i) const {
    // i runs from 0 to 2, and the remainder closes the loop: edge 2 goes from vertex 2 back to
    // vertex 0.
    return {shapeDirection(vertices[i]), shapeDirection(vertices[(i + 1) % 3])};
}

void SCollisionTriangle::edgeNormals(Vector4 out[3]) const {
    const Vector4 n = normal();
    // Normal cross edge points into the triangle, the reverse of the vector in insideEdges: (0, 0,
    // 1) with (1, 0, 0) gives (0, 1, 0). The length is that of the edge, not 1.
    for (int i = 0; i < 3; ++i) out[i] = cross(n, shapeSub(vertices[(i + 1) % 3], vertices[i]));
}

Vector4 SCollisionTriangle::projectOntoPlane(const Vector4& p) const {
    // The qualifier is needed: inside the class the plain name finds this member and hides the
    // free function.
    return mgfx::projectOntoPlane(p, plane);
}

bool SCollisionTriangle::isInFront(const Vector4& p) const {
    // A point exactly on the plane is not in front.
    return planeDistance(plane, p) > 0.0f;
}

Vector4 SCollisionSegment::direction() const {
    const Vector4 d = shapeSub(p1, p0);
    const float length = shapeLength3(d);
    // Only x, y and z are divided; w stays the plain difference, and toRay clears it.
    return {d.x / length, d.y / length, d.z / length, d.w};
}

float SCollisionSegment::length() const { return shapeLength3(shapeSub(p1, p0)); }

Vector4 SCollisionSegment::midpoint() const { return shapeScale(shapeAdd(p0, p1), 0.5f); }

float SCollisionSegment::parameterOf(const Vector4& p) const {
    const float inverse = 1.0f / length();
    const Vector4 u = shapeScale(shapeSub(p1, p0), inverse);
    // One inverse makes u a unit vector and the other turns the distance into a fraction of the
    // length. For a segment of length 2 and p 0.5 along it, this is 0.5 · 0.5 = 0.25. The result
    // is not clamped.
    return shapeDot3(u, shapeSub(p, p0)) * inverse;
}

Vector4 SCollisionSegment::pointAtClamped(float t) const {
    // Outside the range the stored end is returned untouched, so no rounding enters there.
    if (t < 0.0f) return p0;
    if (t > 1.0f) return p1;
    return lerp(t);
}

Vector4 SCollisionSegment::lerp(float t) const {
    // This weighted form gives p0 at 0 and p1 at 1 without the rounding of p0 + t · (p1 - p0).
    return shapeAdd(shapeScale(p0, 1.0f - t), shapeScale(p1, t));
}

Vector4 SCollisionSegment::orientation() const {
    return shapeNormalized4(quaternionFromTo(Vector4{0, 1, 0, 0}, direction()));
}

SCollisionRay SCollisionSegment::toRay() const {
    SCollisionRay ray;
    ray.origin = shapeDirection(p0);
    // The direction has unit length, so the ray's parameter is a distance, whereas the segment's
    // is a fraction.
    ray.direction = shapeDirection(direction());
    return ray;
}

void SCollisionSegment::endPoints(Vector4& start, Vector4& end) const {
    // w is 1 here, unlike the w 0 of the stored shapes, so a 4x4 matrix would apply its
    // translation to these points.
    start = {p0.x, p0.y, p0.z, 1.0f};
    end = {p1.x, p1.y, p1.z, 1.0f};
}

// t is not limited, and a negative value lies behind the origin; closestPoint tests for that
// before calling.
Vector4 SCollisionRay::pointAt(float t) const { return shapeAdd(origin, shapeScale(direction, t)); }

void SCollisionAABB::set(const Vector4& maxCorner, const Vector4& minCorner) {
    max = shapeDirection(maxCorner);
    min = shapeDirection(minCorner);
    // Runs after both corners are stored, as it compares them. The maximum corner is the first
    // argument, which is easy to swap by mistake.
    makeNonDegenerate();
}

void SCollisionAABB::makeNonDegenerate() {
    for (int i = 0; i < 3; ++i) {
        // Only exact equality is treated, and only the minimum moves, so the max face stays where
        // the caller put it.
        if (min.data()[i] == max.data()[i]) min.data()[i] -= kCollisionTolerance;
    }
}

Vector4 SCollisionAABB::centre() const { return shapeScale(shapeAdd(max, min), 0.5f); }

Vector4 SCollisionAABB::halfExtent() const {
    return {(max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f, (max.z - min.z) * 0.5f,
            (max.w - min.w) * 0.5f};
}

float* quaternionFromRotationMatrix(float* out, const float* m) {
    // The entries are copied before out is written, so the two arrays may overlap. The fourth row
    // and column are not read.
    const float m00 = m[0], m01 = m[1], m02 = m[2];
    const float m10 = m[4], m11 = m[5], m12 = m[6];
    const float m20 = m[8], m21 = m[9], m22 = m[10];
    const float trace = m00 + m11 + m22;
    // Each branch divides by four times a component that is not small. The trace is 4w² - 1, so a
    // positive one means w above 0.5 in size; otherwise the largest of x, y and z is at least 0.5.
    // A half turn about x has the diagonal 1, -1, -1 and w 0: the first formula would divide by
    // zero, the second gives s 4 and x 1.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;  // 4w
        out[0] = (m12 - m21) / s;
        out[1] = (m20 - m02) / s;
        out[2] = (m01 - m10) / s;
        out[3] = 0.25f * s;
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;  // 4x
        out[0] = 0.25f * s;
        out[1] = (m01 + m10) / s;
        out[2] = (m20 + m02) / s;
        out[3] = (m12 - m21) / s;
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;  // 4y
        out[0] = (m01 + m10) / s;
        out[1] = 0.25f * s;
        out[2] = (m12 + m21) / s;
        out[3] = (m20 - m02) / s;
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;  // 4z
        out[0] = (m20 + m02) / s;
        out[1] = (m12 + m21) / s;
        out[2] = 0.25f * s;
        out[3] = (m01 - m10) / s;
    }
    return out;
}

float* rotationMatrixFromQuaternion(float* out, const float* q) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // Laid out for row vectors: row 0 is the image of +X. A quarter turn about z has z and w √½,
    // so row 0 is (0, 1, 0). Each term is a product of two components, so q and -q give the same
    // matrix.
    const float rows[16] = {1.0f - 2.0f * y * y - 2.0f * z * z,
                            2.0f * x * y + 2.0f * w * z,
                            2.0f * x * z - 2.0f * w * y,
                            0.0f,
                            2.0f * x * y - 2.0f * w * z,
                            1.0f - 2.0f * z * z - 2.0f * x * x,
                            2.0f * y * z + 2.0f * w * x,
                            0.0f,
                            2.0f * x * z + 2.0f * w * y,
                            2.0f * y * z - 2.0f * w * x,
                            1.0f - 2.0f * x * x - 2.0f * y * y,
                            0.0f,
                            0.0f,
                            0.0f,
                            0.0f,
                            1.0f};
    // The rows are finished before they are copied, so out may overlap q.
    std::memcpy(out, rows, sizeof rows);
    return out;
}

}  // namespace mgfx
