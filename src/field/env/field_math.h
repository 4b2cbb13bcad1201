// Small vector, matrix and angle functions of the field, on the graphics library's types.
//
// The rotation from Euler angles (matrixRotationXYZ), its inverse (matrixToEulerXYZ) and the
// ground heading (angleYFromTo) live in gfx_math.h, so that every area gets the same values.
// Matrices are row-major in the row-vector convention (gfx_math.h). Pure functions: no state,
// no allocation; an output may be the same object as an input. Any thread.
#pragma once

#include "app/memory/random.h"
#include "gfx/model/gfx_math.h"

// Two directions (w 0): the ends of a segment.
struct FMRay {
    Vector4 start;
    Vector4 end;
};

// A centre (w 0) and a radius.
struct FMSphere {
    Vector4 centre;
    float radius;
};

// out = matrixRotationXYZ(x, y, z).
void matrixFromEulerXYZ(Matrix4& out, float x, float y, float z);
// out = matrixToEulerXYZ(m); always true.
bool matrixToEulerXYZChecked(Vector4& out, const Matrix4& m);
// All sixteen values of m, then the fourth column set to (0, 0, 0, 1); row 3 stays as copied.
void matrixCopyRotation(Matrix4& out, const Matrix4& m);
// output = b x a: b applied first, then a.
void matrixMultiplyInto(const Matrix4& a, Matrix4& output, const Matrix4& b);
// output = b x a: b applied first, then a.
void matrixMultiply(Matrix4& output, const Matrix4& a, const Matrix4& b);
// out.xyz = v.xyz / |v.xyz|, out.w = v.w. A zero length gives v unchanged rather than a
// division by zero.
void vector3Normalize(Vector4& out, const Vector4& v);
// Each of the four components times 1 / s.
Vector4 vector4DivScalar(const Vector4& v, float s);
// Each component a (1 - t) + b t.
void vector4Lerp(Vector4& out, const Vector4& a, const Vector4& b, float t);
// (1 - t) a + t b.
float lerpScalar(float t, float a, float b);
// (x, y, z, 1) and (x, y, z, 0).
Vector4 toPoint(const Vector4& v);
Vector4 toDirection(const Vector4& v);
// ((a.x, a.y, a.z, 0), (b.x, b.y, b.z, 0)).
FMRay makeRay(const Vector4& a, const Vector4& b);
// ((c.x, c.y, c.z, 0), radius).
FMSphere makeSphere(const Vector4& centre, float radius);
// x times 57.29578.
float radToDeg(float x);
// Arc sine in single precision.
float asinFloat(float x);
// A float from the bounds' lower to just past their upper (vantor::randomFloatRange): bounds in
// either order, equal bounds give that value.
inline float randRangeF(float lo, float hi) { return vantor::randomFloatRange(lo, hi); }
