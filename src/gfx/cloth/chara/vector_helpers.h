// Vector, quaternion and matrix helpers shared by the bone chains, cloth, cameras and effects.
//
// Row-vector convention (p x M; A x B applies A first), rows 0 to 2 the axes, row 3 the
// translation. Points made here carry w = 1 and directions w = 0 unless a line says otherwise.
// Pure functions: no state, no allocation; inputs are not checked.
#pragma once

#include "gfx/model/gfx_math.h"

// The identity matrix's rows; row 3 doubles as the constant point (0, 0, 0, 1).
inline constexpr Vector4 kIdentityRows[4] = {
    {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

inline Matrix4 matrixIdentity() {
    return Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}
inline const Vector4* identityOrigin() { return &kIdentityRows[3]; }

inline Vector4 vector4FromXYZ(float x, float y, float z) { return {x, y, z, 1.0f}; }
inline Vector4 vector4FromXYZ(const Vector4& v, float w) { return {v.x, v.y, v.z, w}; }
// v with w set to 1.
inline Vector4 vector4FromXYZ(const Vector4& v) { return {v.x, v.y, v.z, 1.0f}; }
inline Vector4 vector4Direction(const Vector4& v) { return {v.x, v.y, v.z, 0.0f}; }
// Row 3 of m as a direction.
inline Vector4 vector4Direction(const Matrix4& m) { return {m.m[12], m.m[13], m.m[14], 0.0f}; }
inline Vector4 vector4Scale(const Vector4& v, float s) {
    return {v.x * s, v.y * s, v.z * s, v.w * s};
}

// Identity with row 3 = (t.x, t.y, t.z, 1).
Matrix4 matrixTranslation(const Vector4& t);
// The rotation of a unit quaternion (x, y, z, w), no translation.
Matrix4 matrixFromQuaternion(const Vector4& q);
// matrixLookDirection (gfx_math.h) of rows 2, 1 and 3.
void matrixOrthonormalize(Matrix4& m);
void matrixOrthonormalize(Matrix4& out, const Matrix4& source);
// The rotation carrying unit direction a to unit direction b (x, y, z read); opposite
// directions give a half turn about an axis perpendicular to a.
Vector4 quaternionFromTo(const Vector4& a, const Vector4& b);
// (|row 0|, |row 1|, |row 2|, 1) over x, y, z.
Vector4 matrixAxisScales(const Matrix4& m);
// Rows 0 to 2 of m (x, y, z) over the identity: no translation.
Matrix4 matrixRotationPart(const Matrix4& m);
// Translation (w 0), Euler angles (matrixToEulerXYZ) and row scales (w 0) of an affine matrix.
void matrixDecompose(const Matrix4& m, Vector4* translation, Vector4* angles, Vector4* scales);
// Whether the segment start + t delta (t in [0, 1]) meets the unit sphere at the origin. When
// the line meets the sphere, t gets the smaller crossing not behind the start (or the smaller
// one when both are); otherwise t is not written. A zero delta answers false, t not written.
bool segmentHitsUnitSphere(const Vector4& start, const Vector4& delta, float* t);

// a x b.
Matrix4 matrixMultiplyAB(const Matrix4& a, const Matrix4& b);
// b x a: a's transform after b's.
Matrix4 matrixPreMultiplied(const Matrix4& a, const Matrix4& b);
// a = b x a.
void matrixPreMultiply(Matrix4& a, const Matrix4& b);
// The general inverse; the identity when m is singular.
Matrix4 matrixInverse(const Matrix4& m);
inline void matrixCopy(Matrix4& out, const Matrix4& in) { out = in; }
// The address of row 3's first entry.
inline float* matrixTranslationRow(Matrix4& m) { return m.m + 12; }
inline const float* matrixTranslationRow(const Matrix4& m) { return m.m + 12; }
// Rotation from Euler angles in radians (matrixRotationXYZ).
inline Matrix4 matrixRotationEuler(float x, float y, float z) { return matrixRotationXYZ(x, y, z); }
