// The descriptions of the collision shapes: the plain records a proxy owns and the queries
// read, and their shape-kind numbers.
//
// Plain data; no locks.
#pragma once

#include <cstdint>

#include "gfx/model/gfx_math.h"

namespace mgfx {

enum ECollisionShapeKind : std::int32_t {
    kCollisionShapeBox = 0,
    kCollisionShapeSphere = 1,
    kCollisionShapeCylinder = 2,
    kCollisionShapeCapsule = 3,
    kCollisionShapeTriangle = 4,
    kCollisionShapeConvex = 5,
    kCollisionShapeMesh = 6,
    kCollisionShapeHeightField = 7,
};

struct SCollisionAABB;
struct SCollisionSphere;
struct SCollisionSegment;
struct SCollisionRay;

// An oriented box: centre, three axis rows (the images of the local unit axes) and the half
// extent along each axis, all with w 0.
struct SCollisionBox {
    Vector4 centre{0, 0, 0, 0};
    Vector4 axes[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    Vector4 halfExtents{0, 0, 0, 0};

    // axes points to three rows. Every vector is stored with w 0.
    void set(const Vector4& centrePoint, const Vector4* axisRows, const Vector4& extents);
    void setFromAxes(const Vector4& centrePoint, const Vector4& axisX, const Vector4& axisY,
                     const Vector4& axisZ, const Vector4& extents);
    void setFromRotation(const Vector4& centrePoint, const Vector4& rotation,
                         const Vector4& extents);
    void fromAABB(const SCollisionAABB& box);
    // The quaternion of the axis rows, divided by its length.
    Vector4 orientation() const;
    // The axis rows become the rows of q's rotation (w 0); q is used as given.
    void setOrientation(const Vector4& q);
    // Half extents above 0, axes within 0.0011920929 of orthogonal and of unit length.
    bool isValid() const;
    Vector4 localToWorldPoint(const Vector4& v) const;  // w is the centre's
    Vector4 worldToLocalPoint(const Vector4& p) const;
    Vector4 localToWorldDirection(const Vector4& v) const;
    Vector4 worldToLocalDirection(const Vector4& v) const;
    // The box in its own frame: max = halfExtents, min = -halfExtents, w 0, non-degenerate.
    SCollisionAABB localBounds() const;
};

// The quaternion (x, y, z, w) of the rotation in the upper 3 x 3 of m (16 floats, row-vector
// form), by the trace method, not normalised; m is not normalised first. Returns out.
float* quaternionFromRotationMatrix(float* out, const float* m);
// The rotation of q (x, y, z, w, used as given) in 16 floats, row-vector form, with the
// fourth row (0, 0, 0, 1). Returns out.
float* rotationMatrixFromQuaternion(float* out, const float* q);

// The segment p0..p1.
struct SCollisionSegment {
    Vector4 p0{0, 0, 0, 0};
    Vector4 p1{0, 0, 0, 0};

    // (p1 - p0) normalised over x, y, z; w = p1.w - p0.w.
    Vector4 direction() const;
    float length() const;
    Vector4 midpoint() const;
    // 0 at p0, 1 at p1, not clamped.
    float parameterOf(const Vector4& p) const;
    // p0 below 0, p1 above 1, else the interpolation.
    Vector4 pointAtClamped(float t) const;
    Vector4 lerp(float t) const;
    Vector4 orientation() const;
    // Origin p0 and the unit direction towards p1, both w 0.
    SCollisionRay toRay() const;
    // p0 and p1 as points (w 1).
    void endPoints(Vector4& start, Vector4& end) const;
};

// origin + t direction for t >= 0; direction of unit length.
struct SCollisionRay {
    Vector4 origin{0, 0, 0, 0};
    Vector4 direction{0, 1, 0, 0};

    Vector4 pointAt(float t) const;
};

// The largest and the smallest corner; min < max on every axis.
struct SCollisionAABB {
    Vector4 max{0, 0, 0, 0};
    Vector4 min{0, 0, 0, 0};

    // Copies both with w 0, then makeNonDegenerate.
    void set(const Vector4& maxCorner, const Vector4& minCorner);
    // Lowers min by 0.0011920929 on each of x, y, z where it equals max exactly.
    void makeNonDegenerate();
    Vector4 centre() const;
    // (max - min) 0.5 on all four components.
    Vector4 halfExtent() const;
};

// The orientation of a cylinder, capsule or segment is the normalised shortest-arc rotation
// from +Y onto its axis (quaternionFromTo's half turn when the axis is -Y); setOrientation
// makes the axis the image of +Y (row 1 of the quaternion's rotation, w 0), keeping centre,
// length and radius.
struct SCollisionSphere {
    Vector4 centre{0, 0, 0, 0};
    float radius = 0.0f;
};
struct SCollisionCylinder {
    Vector4 centre{0, 0, 0, 0};
    Vector4 axis{0, 1, 0, 0};
    float halfHeight = 0.0f;
    float radius = 0.0f;

    void set(const Vector4& centrePoint, const Vector4& unitAxis, float h, float r);
    // Radius unchanged; p0 = p1 gives non-finite results.
    void setFromSegment(const SCollisionSegment& segment, float r);
    Vector4 orientation() const;
    void setOrientation(const Vector4& q);
    Vector4 endPoint(bool positive) const;
    SCollisionSegment coreSegment() const;
    // The outward plane of one cap.
    Vector4 capPlane(bool positive) const;
};
struct SCollisionCapsule {
    Vector4 centre{0, 0, 0, 0};
    Vector4 axis{0, 1, 0, 0};
    float halfLength = 0.0f;
    float radius = 0.0f;

    void set(const Vector4& centrePoint, const Vector4& unitAxis, float h, float r);
    void setFromSegment(const SCollisionSegment& segment, float r);
    Vector4 orientation() const;
    void setOrientation(const Vector4& q);
    Vector4 endPoint(bool positive) const;
    SCollisionSegment coreSegment() const;
    SCollisionSphere endSphere(bool positive) const;
};

// Three vertices (w 0) and their plane: unit normal of (V1 - V0) x (V2 - V0), d = -n . V0.
// Front faces are counter-clockwise seen from the side the normal points to.
struct SCollisionTriangle {
    Vector4 vertices[3] = {};
    Vector4 plane{0, 0, 0, 0};

    // plane = (normal, -normal . V0), the normal used as given.
    void set(const Vector4& v0, const Vector4& v1, const Vector4& v2, const Vector4& normal);
    // The points as vertices (w 0), then computePlane.
    void setFromPoints(const Vector4& p0, const Vector4& p1, const Vector4& p2);
    void computePlane();
    // False when the plane through the points has a NaN or a normal within 0.0011920929 of 0.
    static bool isValidTriangle(const Vector4& p0, const Vector4& p1, const Vector4& p2);
    // The quaternion of the frame (X = n x e, Y = n, Z = e, e from the centroid to V0).
    Vector4 orientation() const;
    // Turns the vertices about the centroid so that orientation becomes q, then computePlane.
    void setOrientation(const Vector4& q);
    Vector4 centroid() const;
    // Vertices += t; the plane moves with them.
    void translate(const Vector4& t);
    // About the centroid, per axis; the plane is left as it was.
    void scaleAboutCentroid(const Vector4& s);
    SCollisionSegment edge(int i) const;
    // Unnormalised, each pointing from its edge into the triangle.
    void edgeNormals(Vector4 out[3]) const;
    Vector4 normal() const { return {plane.x, plane.y, plane.z, 0.0f}; }
    Vector4 projectOntoPlane(const Vector4& p) const;
    bool isInFront(const Vector4& p) const;
};

static_assert(sizeof(SCollisionBox) == 80 && sizeof(SCollisionSphere) == 20 &&
              sizeof(SCollisionCylinder) == 40 && sizeof(SCollisionCapsule) == 40 &&
              sizeof(SCollisionTriangle) == 64 && sizeof(SCollisionSegment) == 32 &&
              sizeof(SCollisionRay) == 32 && sizeof(SCollisionAABB) == 32);

}  // namespace mgfx
