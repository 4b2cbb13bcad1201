// Character transform records and the matrices built from them.
#include "scene/chara/chara_matrix.h"

#include <cmath>

namespace vantor {

// Turns character transform records into row-vector matrices and takes such matrices apart again.
// A record yields its matrix from Euler angles alone or from those angles combined with a stored
// quaternion, and three records multiply into one matrix. Nothing is cached, so changed fields
// count from the next call on.
void VNCharacterMatrix::reset() {
    translation = {0, 0, 0, 0};
    rotation = {0, 0, 0, 0};
    scale[0] = scale[1] = scale[2] = 1.0f;
    scale[3] = 0.0f;
    // The stored quaternion keeps its old contents, so it has to be filled in before the mode is
    // turned on.
    quaternionMode = false;
}

Matrix4& VNCharacterMatrix::toMatrix(Matrix4& out) const {
    const float t[3] = {translation.x, translation.y, translation.z};
    if (!quaternionMode) {
        const float angles[3] = {rotation.x, rotation.y, rotation.z};
        mgfx::composeMatrixSRT(out.m, scale, angles, t);
        return out;
    }
    // The Euler rotation first, then the stored quaternion: q = stored x euler (Hamilton).
    const Vector4 e = quaternionFromEuler(rotation);
    const float* s = quaternion;
    // With h = sqrt(0.5), stored (0, 0, h, h) and e = (0, h, 0, h) give (-0.5, 0.5, 0.5, 0.5).
    const float q[4] = {
        s[3] * e.x + e.w * s[0] + (s[1] * e.z - s[2] * e.y),
        s[3] * e.y + e.w * s[1] + (s[2] * e.x - s[0] * e.z),
        s[3] * e.z + e.w * s[2] + (s[0] * e.y - s[1] * e.x),
        s[3] * e.w - (s[0] * e.x + s[1] * e.y + s[2] * e.z),
    };
    mgfx::composeScaleRotationTranslation(out.m, scale, q, t);
    return out;
}

Matrix4& composeCharacterMatrices(const VNCharacterMatrix records[3], Matrix4& out) {
    out = Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    Matrix4 m;
    for (int i = 0; i < 3; ++i) {
        records[i].toMatrix(m);
        // Each new matrix goes on the left: M0, then M1 x M0, then M2 x M1 x M0. Here out is both
        // an input and the result.
        mgfx::multiplyMatrix(out.m, m.m, out.m);
    }
    return out;
}

Vector4 quaternionFromEuler(const Vector4& angles) {
    float sx, cx, sy, cy, sz, cz;
    // A quaternion takes half angles: (pi/2, 0, 0) gives about (0.707, 0, 0, 0.707).
    fastSinCos(angles.x * 0.5f, &sx, &cx);
    fastSinCos(angles.y * 0.5f, &sy, &cy);
    fastSinCos(angles.z * 0.5f, &sz, &cz);
    return {cy * sx * cz - sy * cx * sz, sy * cx * cz + cy * sx * sz, cy * cx * sz - sy * sx * cz,
            sy * sx * sz + cy * cx * cz};
}

void decomposeMatrix(const Matrix4& m, Vector4& scale, Vector4& angles, Vector4& translation) {
    translation = {m.m[12], m.m[13], m.m[14], 0.0f};
    const auto rowLength = [&m](int row) {
        const float* r = m.m + 4 * row;
        return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    };
    // A length carries no sign, so a scale of -2 comes back as 2.
    scale = {rowLength(0), rowLength(1), rowLength(2), 0.0f};
    const Matrix4 basis = matrixLookDirection({m.m[8], m.m[9], m.m[10], 0.0f},
                                              {m.m[4], m.m[5], m.m[6], 0.0f}, translation);
    angles = matrixToEulerXYZ(basis);
}

Matrix4 matrixFromScaleQuaternion(const float scale[3], const float quaternion[4],
                                  const float translation[3]) {
    Matrix4 out;
    mgfx::composeScaleRotationTranslation(out.m, scale, quaternion, translation);
    return out;
}

Matrix4 matrixFromScaleEuler(const float scale[3], const Vector4& angles,
                             const float translation[3]) {
    const float a[3] = {angles.x, angles.y, angles.z};
    Matrix4 out;
    mgfx::composeMatrixSRT(out.m, scale, a, translation);
    return out;
}

}  // namespace vantor
