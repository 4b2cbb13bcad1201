// Vectors, matrices and quaternions of the graphics library and the game.
//
// Matrices are 16 floats, row-major, in the row-vector convention: a point p becomes p x M,
// rows 0 to 2 are the axes, row 3 the translation, and A x B applies A first. Quaternions are
// x, y, z, w. Angles are radians. Every function here is pure: no state, no allocation, no
// failure; an output may be the same array as an input only where a line says so.
#pragma once

struct Vector4 {
    float x, y, z, w;

    float* data() { return &x; }
    const float* data() const { return &x; }
};

struct Matrix4 {
    float m[16];

    float* data() { return m; }
    const float* data() const { return m; }
    float& operator()(int row, int column) { return m[4 * row + column]; }
    float operator()(int row, int column) const { return m[4 * row + column]; }

    // (v.x, v.y, v.z) through the upper 3 x 3; w kept.
    Vector4 rotateVector(const Vector4& v) const;
    // The full row-vector product over four components.
    Vector4 transform(const Vector4& v) const;
};

static_assert(sizeof(Vector4) == 16 && sizeof(Matrix4) == 64);

namespace mgfx {

// Rotation of quaternion q with translation t in row 3. Returns out.
float* composeRotationTranslation(float* out, const float* q, const float* t);
// As above with rows 0, 1, 2 scaled by s.x, s.y, s.z (scale before rotation). Returns out.
float* composeScaleRotationTranslation(float* out, const float* s, const float* q, const float* t);
// out's upper 3 x 3 = b's x a's; entries 3, 7, 11, 12, 13, 14 zero, 15 one. out may be b.
float* multiplyRotationParts(float* out, const float* a, const float* b);
// Inverse of an affine matrix; out untouched when the upper 3 x 3 is singular (determinant 0).
// out may be m. Returns out. Inline: it is called per bone, per query and per shape.
inline float* invertAffine(float* out, const float* m) {
    const float m00 = m[0], m01 = m[1], m02 = m[2];
    const float m10 = m[4], m11 = m[5], m12 = m[6];
    const float m20 = m[8], m21 = m[9], m22 = m[10];
    // Cofactors of the first column, then the determinant expanded along it.
    const float c00 = m11 * m22 - m12 * m21;
    const float c10 = m02 * m21 - m01 * m22;
    const float c20 = m01 * m12 - m02 * m11;
    const float d = m00 * c00 + m10 * c10 + m20 * c20;
    if (d == 0.0f) return out;
    const float inv = 1.0f / d;
    const float i00 = c00 * inv, i01 = c10 * inv, i02 = c20 * inv;
    const float i10 = (m12 * m20 - m10 * m22) * inv;
    const float i11 = (m00 * m22 - m02 * m20) * inv;
    const float i12 = (m02 * m10 - m00 * m12) * inv;
    const float i20 = (m10 * m21 - m11 * m20) * inv;
    const float i21 = (m01 * m20 - m00 * m21) * inv;
    const float i22 = (m00 * m11 - m01 * m10) * inv;
    const float tx = m[12], ty = m[13], tz = m[14];
    out[0] = i00;
    out[1] = i01;
    out[2] = i02;
    out[3] = 0.0f;
    out[4] = i10;
    out[5] = i11;
    out[6] = i12;
    out[7] = 0.0f;
    out[8] = i20;
    out[9] = i21;
    out[10] = i22;
    out[11] = 0.0f;
    out[12] = -(tx * i00 + ty * i10 + tz * i20);
    out[13] = -(tx * i01 + ty * i11 + tz * i21);
    out[14] = -(tx * i02 + ty * i12 + tz * i22);
    out[15] = 1.0f;
    return out;
}
// Inverse of an affine matrix whose three axis rows are mutually orthogonal (rotation with
// scale per axis): each axis row divided by its squared length and transposed, the translation
// mapped back. out untouched when an axis row has length 0. out may be m. Returns out.
inline float* invertOrthogonalAffine(float* out, const float* m) {
    float inverse[3][3];
    for (int row = 0; row < 3; ++row) {
        const float* a = m + 4 * row;
        const float lengthSquared = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
        if (lengthSquared == 0.0f) return out;
        for (int c = 0; c < 3; ++c) inverse[c][row] = a[c] / lengthSquared;
    }
    const float tx = m[12], ty = m[13], tz = m[14];
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) out[4 * row + c] = inverse[row][c];
        out[4 * row + 3] = 0.0f;
    }
    for (int c = 0; c < 3; ++c)
        out[12 + c] = -(tx * inverse[0][c] + ty * inverse[1][c] + tz * inverse[2][c]);
    out[15] = 1.0f;
    return out;
}
// The cross product of the 3-vectors a and b; out may be a or b. Returns out.
inline float* cross3(float* out, const float* a, const float* b) {
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
    return out;
}
// out = a x b; out may be a or b. Returns out. Inline, so that loops over bones keep their rows
// in registers.
inline float* multiplyMatrix(float* out, const float* a, const float* b) {
    float r[16];
    for (int row = 0; row < 4; ++row) {
        const float a0 = a[4 * row], a1 = a[4 * row + 1], a2 = a[4 * row + 2], a3 = a[4 * row + 3];
        for (int c = 0; c < 4; ++c) {
            r[4 * row + c] = a0 * b[c] + a1 * b[4 + c] + a2 * b[8 + c] + a3 * b[12 + c];
        }
    }
    for (int i = 0; i < 16; ++i) out[i] = r[i];
    return out;
}
// The scale matrix diag(scale[0], scale[1], scale[2], 1), zero elsewhere (scale's fourth entry
// is not read). Returns out.
inline float* matrix4Scale(float* out, const float* scale) {
    for (int i = 0; i < 16; ++i) out[i] = 0.0f;
    out[0] = scale[0];
    out[5] = scale[1];
    out[10] = scale[2];
    out[15] = 1.0f;
    return out;
}
// Cosine by range reduction and short polynomials; exactly 1 at 0, even in x, within 2e-5 of
// the true cosine for |angle| <= 20. Angles above 65536 are first reduced by a floating
// remainder; infinite or NaN angles give NaN.
float fastCos(float angle);
// The library's constant up vector (0, 1, 0, 0).
const float* getDefaultUpVector();

}  // namespace mgfx

namespace mgfx {

// The single-precision constants of fastSinCos: 2 pi, pi and pi / 2 as floats, the two points
// where the polynomials change over, and the floats nearest 1/120 and 1/720.
inline constexpr float kFastTwoPi = 6.2831855f;
inline constexpr float kFastPi = 3.1415927f;
inline constexpr float kFastHalfPi = 1.5707964f;
inline constexpr float kFastLowSplit = 0.6683185f;
inline constexpr float kFastHighSplit = 0.9083185f;
inline constexpr float kFastOver120 = 0.008333334f;
inline constexpr float kFastOver720 = 0.0013888889f;
// Below this magnitude the angle is reduced by repeated subtraction of kFastTwoPi (at most 163
// rounds); from it on by one exact floating remainder.
inline constexpr float kFastReduceBound = 1024.0f;

}  // namespace mgfx

// Sine and cosine in single precision: the angle is reduced into [0, pi / 2) and the sixth-degree
// Taylor polynomials are taken of it or of pi / 2 minus it, whichever is nearer 0. An angle of 0
// gives (0, 1) exactly; within 1.4e-5 of the true values for |angle| <= 20; an infinite or NaN
// angle gives NaN for both. Bounded time for every input.
void fastSinCos(float angle, float* sine, float* cosine);
// Sine in single precision: the angle is reduced into [0, pi / 2] and the fifth-degree sine
// polynomial is taken of it below 0.6683185, the sixth-degree cosine polynomial of pi / 2 minus
// it from there on. Exactly 0 at 0, odd in x. Angles above 65536 are first reduced by a floating
// remainder; infinite or NaN angles give NaN. Bounded time for every input.
float fastSin(float angle);
// out = m x R with R the rotation of matrixRotationXYZ(angles.x, angles.y, angles.z) (w ignored)
// built from fastSinCos; out's fourth column is m's. out may be m.
void rotateMatrixEuler(Matrix4& out, const Matrix4& m, const Vector4& angles);
// Each of the four components times 0.017453292 (degrees to radians).
Vector4 toRadians4(const Vector4& degrees);
// From a (t = 0) to b (t = 1) along the shorter arc, not normalised. out may be a or b.
// t = 0 gives a and t = 1 gives b (or -b) exactly. For unit inputs with |a . b| < 0.9 each
// component is within 2e-5 of the true slerp (the sines come from fastSinCos); above, a linear
// blend whose direction is within 2 milliradians of the true slerp's.
float* quatSlerpFast(float* out, const float* a, const float* b, float t);
// Rotation from Euler angles, sines and cosines from fastSinCos (so that every caller gets the
// same bits): rows (cz cy, sz cy, -sy), (sx sy cz - cx sz, sx sy sz + cx cz, sx cy),
// (cx sy cz + sx sz, cx sy sz - sx cz, cx cy), row 3 (0, 0, 0, 1). (0, 0, 0) is the identity.
Matrix4 matrixRotationXYZ(float x, float y, float z);
// Rotations about one axis with the C library's sine and cosine, the single-axis forms of
// matrixRotationXYZ (which equals matrixRotationX(x) x matrixRotationY(y) x makeRotationZ(z) to
// within fastSinCos's error, not bit for bit). About x: rows (1, 0, 0),
// (0, c, s), (0, -s, c); about y: rows (c, 0, -s), (0, 1, 0), (s, 0, c); about z: rows
// (c, s, 0), (-s, c, 0), (0, 0, 1); last row (0, 0, 0, 1).
Matrix4 matrixRotationX(float angle);
Matrix4 matrixRotationY(float angle);
// The heading in the xz plane from one point to another: the fallback when the xz distance is 0;
// else, with (dx, dz) made unit, exactly -pi/2 (dz > 0) or pi/2 (dz < 0) when dx is 0, exactly
// 0 (dx > 0) or pi (dx < 0) when dz is 0, otherwise atan2(-dz, dx).
float angleYFromTo(const Vector4& from, const Vector4& to, float fallback);
Matrix4 makeRotationZ(float angle);
// The Euler angles (x, y, z; w 0) of a rotation made by matrixRotationXYZ, y = asin(-m02) in
// [-pi/2, pi/2] (m02 limited to [-1, 1]). Within 1.19e-5 of the poles (|m02| >= 0.9999881) y is
// exactly +-pi/2, z is 0 and x = atan2(-m21, m11) carries the whole remaining turn. Otherwise
// z = atan2(m01, m00) and x = atan2(m12, m22); when m12^2 + m22^2 <= 0.0011920929, x comes from
// m10 and m20 with z's sine and cosine instead. Where m11, m00 or m22 is within 1.1920929e-5
// of 0, the atan2 over it is +-pi/2 by the sign of its first argument (0 counts as positive).
Vector4 matrixToEulerXYZ(const Matrix4& m);
// The direction angles from one point to another: (pitch, yaw, 0, 0) with pitch
// atan2(-dy, horizontal length) and yaw atan2(dx, dz). Zero when every difference is below
// 0.0011920929; (1.5707964, 0, 0, 0) when only the horizontal ones are, above or below alike.
Vector4 getDirAll(const Vector4& from, const Vector4& to);
// Row 2 the unit direction, row 0 the unit (up x direction), row 1 = row 2 x row 0, row 3 the
// position with w 1. A zero direction gives +z; an up vector parallel to the direction gives
// some unit x perpendicular to it.
Matrix4 matrixLookDirection(const Vector4& direction, const Vector4& up, const Vector4& position);

namespace mgfx {

// matrixRotationXYZ(angles[0], angles[1], angles[2]) with rows 0, 1, 2 scaled by scale[0],
// scale[1], scale[2] (scale before rotation) and row 3 (t[0], t[1], t[2], 1). Returns out.
float* composeMatrixSRT(float* out, const float* scale, const float* angles, const float* t);

}  // namespace mgfx
