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

// An oriented box: centre, three axis rows (unit length for a true box) and the half extent
// along each axis.
struct SCollisionBox {
    float centre[4] = {0, 0, 0, 1};
    float rotation[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    float halfExtents[4] = {0, 0, 0, 0};

    // centre: four floats; rotation: three rows of four floats; halfExtents: four floats.
    void set(const float* centrePoint, const float* rotationRows, const float* extents);
    // out (x, y, z, w): the quaternion of the axis rows, divided by its length.
    void orientation(float* out) const;
    // The axis rows become the rows of q's rotation (w 0); q is used as given.
    void setOrientation(const float* q);
};

// The quaternion (x, y, z, w) of the rotation in the upper 3 x 3 of m (16 floats, row-vector
// form), by the trace method, not normalised; m is not normalised first. Returns out.
float* quaternionFromRotationMatrix(float* out, const float* m);
// The rotation of q (x, y, z, w, used as given) in 16 floats, row-vector form, with the
// fourth row (0, 0, 0, 1). Returns out.
float* rotationMatrixFromQuaternion(float* out, const float* q);

// The other descriptions. Axes need not be unit
// length; a zero axis means (0, 1, 0). The orientation of a cylinder or capsule is the
// normalised shortest-arc rotation from +Y to its axis (the opposite of +Y: a half turn about
// -X); setOrientation makes the axis the image of +Y (row 1 of the quaternion's rotation, w 0),
// keeping centre, length and radius.
struct SCollisionSphere {
    Vector4 centre{0, 0, 0, 0};
    float radius = 0.0f;
};
struct SCollisionCylinder {
    Vector4 centre{0, 0, 0, 0};
    Vector4 axis{0, 1, 0, 0};
    float halfHeight = 0.0f;
    float radius = 0.0f;

    Vector4 orientation() const;
    void setOrientation(const Vector4& q);
};
struct SCollisionCapsule {
    Vector4 centre{0, 0, 0, 0};
    Vector4 axis{0, 1, 0, 0};
    float halfSegment = 0.0f;
    float radius = 0.0f;

    Vector4 orientation() const;
    void setOrientation(const Vector4& q);
};
struct SCollisionTriangle {
    Vector4 vertices[3] = {};
    Vector4 plane{0, 0, 0, 0};  // unit normal and distance; set fills it
    void set(const Vector4& a, const Vector4& b, const Vector4& c);
};
}  // namespace mgfx
