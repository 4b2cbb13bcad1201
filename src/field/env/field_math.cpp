// Small vector, matrix and angle functions of the field.
#include "field/env/field_math.h"

#include <cmath>

void matrixFromEulerXYZ(Matrix4& out, float x, float y, float z) {
    out = matrixRotationXYZ(x, y, z);
}

bool matrixToEulerXYZChecked(Vector4& out, const Matrix4& m) {
    out = matrixToEulerXYZ(m);
    return true;
}

void matrixCopyRotation(Matrix4& out, const Matrix4& m) {
    // The whole copy comes first and the column is overwritten afterwards, which also works when
    // out and m are the same matrix.
    out = m;
    out.m[3] = 0.0f;
    out.m[7] = 0.0f;
    out.m[11] = 0.0f;
    out.m[15] = 1.0f;
}

void matrixMultiplyInto(const Matrix4& a, Matrix4& output, const Matrix4& b) {
    // The operands go in swapped: multiplyMatrix takes the matrix applied first as its first
    // input, and here that is b.
    mgfx::multiplyMatrix(output.m, b.m, a.m);
}

void matrixMultiply(Matrix4& output, const Matrix4& a, const Matrix4& b) {
    mgfx::multiplyMatrix(output.m, b.m, a.m);
}

void vector3Normalize(Vector4& out, const Vector4& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Callers never pass a zero vector; should one come, keep it rather than make NaNs.
    if (length == 0.0f) {
        out = v;
        return;
    }
    // The result is built in full before it is assigned, so out may be v. (3, 0, -4, 7) has length
    // 5 and gives (0.6, 0, -0.8, 7).
    out = {v.x / length, v.y / length, v.z / length, v.w};
}

Vector4 vector4DivScalar(const Vector4& v, float s) {
    // Multiplying by a rounded reciprocal can differ in the last bit from dividing each component.
    // A zero s is not caught and gives infinities or NaNs.
    const float inverse = 1.0f / s;
    return {v.x * inverse, v.y * inverse, v.z * inverse, v.w * inverse};
}

void vector4Lerp(Vector4& out, const Vector4& a, const Vector4& b, float t) {
    const float u = 1.0f - t;
    // t is not clamped, so values outside 0 to 1 extrapolate.
    out = {a.x * u + b.x * t, a.y * u + b.y * t, a.z * u + b.z * t, a.w * u + b.w * t};
}

float lerpScalar(float t, float a, float b) { return (1.0f - t) * a + t * b; }

Vector4 toPoint(const Vector4& v) { return {v.x, v.y, v.z, 1.0f}; }

Vector4 toDirection(const Vector4& v) { return {v.x, v.y, v.z, 0.0f}; }

FMRay makeRay(const Vector4& a, const Vector4& b) { return {toDirection(a), toDirection(b)}; }

FMSphere makeSphere(const Vector4& centre, float radius) { return {toDirection(centre), radius}; }

float radToDeg(float x) { return x * 57.29578f; }

// An input outside -1 to 1 gives NaN.
float asinFloat(float x) { return std::asin(x); }
