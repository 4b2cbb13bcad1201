// A character's transform record: translation, Euler angles (about X, then Y, then Z), scale
// and, in quaternion mode, a quaternion applied after the Euler rotation. Three records compose
// into the character's own matrix (row vectors: record 2 moves a point first, record 0 last).
#pragma once

#include "gfx/model/gfx_math.h"

namespace vantor {

class VNCharacterMatrix {
public:
    VNCharacterMatrix() { reset(); }
    virtual ~VNCharacterMatrix() = default;

    // Zero translation and angles, scale 1, quaternion mode off.
    void reset();
    Matrix4& toMatrix(Matrix4& out) const;

    Vector4 translation;
    Vector4 rotation;  // Euler angles in radians (w unused)
    float scale[4];    // x, y, z, then 0
    float quaternion[4];
    bool quaternionMode;
};

// out := M2 x M1 x M0 of the three records.
Matrix4& composeCharacterMatrices(const VNCharacterMatrix records[3], Matrix4& out);

// The quaternion (x, y, z, w) of Euler angles, the rotation matrixRotationXYZ builds.
Vector4 quaternionFromEuler(const Vector4& angles);

// Translation from the fourth row, scale from the lengths of the first three rows, Euler angles
// of the rotation rebuilt from the third row (direction) and the second (up).
void decomposeMatrix(const Matrix4& m, Vector4& scale, Vector4& angles, Vector4& translation);

// Matrix builders: scale, quaternion and translation (w 1); scale, Euler angles and translation.
Matrix4 matrixFromScaleQuaternion(const float scale[3], const float quaternion[4],
                                  const float translation[3]);
Matrix4 matrixFromScaleEuler(const float scale[3], const Vector4& angles,
                             const float translation[3]);

}  // namespace vantor
