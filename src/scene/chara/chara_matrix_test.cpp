// Character transform records: record matrices, their composition, Euler quaternions and
// decomposition.
#include "scene/chara/chara_matrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the record matrices against hand-worked points and against matrixRotationXYZ, which
// serves as the reference for rotations. The cases build up from single records to composed ones,
// then cover the quaternion conversion, decomposition and the two free builders. A tolerance of 0
// marks results that must match exactly, and small tolerances mark those that pass through
// approximated sines or square roots.
constexpr float kCharaMatrixPi = 3.14159265f;

// A tolerance of 0 demands equal entries, though 0 and -0 still count as equal. The entry number
// in the message is 4 * row + column.
void charaMatrixExpectNear(const Matrix4& got, const Matrix4& want, float tolerance) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], want.m[i], tolerance) << "entry " << i;
}

Matrix4 charaMatrixIdentity() { return Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

TEST(CharaMatrixRecord, DefaultsAndResetComposeToIdentity) {
    vantor::VNCharacterMatrix records[3];
    Matrix4 out;
    // Filling out with 7 first shows that composition starts from its own identity and does not
    // depend on what the caller left there.
    for (float& v : out.m) v = 7.0f;
    EXPECT_EQ(&vantor::composeCharacterMatrices(records, out), &out);
    charaMatrixExpectNear(out, charaMatrixIdentity(), 0.0f);

    // Record 1 is changed in every part that reset restores, so a field it skipped would show up
    // in the composed matrix or in the two direct checks.
    records[1].translation = {4, 5, 6, 0};
    records[1].rotation = {0.5f, 0.5f, 0.5f, 0};
    records[1].scale[0] = 3.0f;
    records[1].quaternionMode = true;
    records[1].reset();
    EXPECT_FALSE(records[1].quaternionMode);
    EXPECT_EQ(records[1].scale[3], 0.0f);
    vantor::composeCharacterMatrices(records, out);
    charaMatrixExpectNear(out, charaMatrixIdentity(), 0.0f);
}

TEST(CharaMatrixRecord, RecordsApplyTwoThenOneThenZero) {
    vantor::VNCharacterMatrix records[3];
    records[0].translation = {1, 2, 3, 0};
    // A quarter turn about y carries (1, 0, 0) to (0, 0, -1). Record 0 then adds (1, 2, 3), which
    // gives (1, 2, 2).
    records[1].rotation = {0, kCharaMatrixPi / 2, 0, 0};
    Matrix4 out;
    vantor::composeCharacterMatrices(records, out);
    Vector4 p = out.transform({1, 0, 0, 1});
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.y, 2.0f, 1e-6f);
    EXPECT_NEAR(p.z, 2.0f, 1e-6f);
    EXPECT_NEAR(p.w, 1.0f, 1e-6f);

    // Record 2 scales before record 1 turns: x doubled, then carried onto -z.
    records[2].scale[0] = 2.0f;
    // Now x = 1 becomes 2, the turn makes it (0, 0, -2), and record 0 moves it to (1, 2, 1).
    // Scaling after the turn would have left z at 2.
    vantor::composeCharacterMatrices(records, out);
    p = out.transform({1, 0, 0, 1});
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.y, 2.0f, 1e-6f);
    EXPECT_NEAR(p.z, 1.0f, 1e-6f);

    // A scale in record 0 doubles x of the whole matrix, the translation stays.
    vantor::VNCharacterMatrix scaled[3];
    scaled[0].scale[0] = 2.0f;
    scaled[0].translation = {1, 2, 3, 0};
    // Records 1 and 2 are identity, so the result is record 0's own matrix. Its scale acts before
    // its translation, which is why the fourth row stays 1, 2, 3.
    vantor::composeCharacterMatrices(scaled, out);
    const Matrix4 want{{2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}};
    charaMatrixExpectNear(out, want, 0.0f);
}

TEST(CharaMatrixRecord, EulerModeIsScaledRotationRowsWithTranslation) {
    vantor::VNCharacterMatrix r;
    // The 99 in w must not reach the matrix: entry 15 is still expected to be 1.
    r.translation = {5, -6, 7, 99};
    r.rotation = {0.3f, -0.7f, 1.1f, 0};
    r.scale[0] = 2;
    r.scale[1] = 3;
    r.scale[2] = 4;
    Matrix4 m;
    r.toMatrix(m);
    const Matrix4 rot = matrixRotationXYZ(0.3f, -0.7f, 1.1f);
    Matrix4 want = rot;
    for (int row = 0; row < 3; ++row) {
        // With row vectors the scale is the leftmost factor, so each scale multiplies a whole row
        // and not a column.
        for (int c = 0; c < 3; ++c) want.m[4 * row + c] *= r.scale[row];
    }
    want.m[12] = 5;
    want.m[13] = -6;
    want.m[14] = 7;
    want.m[15] = 1;
    charaMatrixExpectNear(m, want, 0.0f);
}

TEST(CharaMatrixRecord, QuaternionModeAppliesEulerFirstThenTheQuaternion) {
    // No rotation and the identity quaternion: the Euler matrix.
    vantor::VNCharacterMatrix euler;
    euler.translation = {1, 2, 3, 0};
    euler.scale[1] = 2.0f;
    vantor::VNCharacterMatrix quat = euler;
    quat.quaternionMode = true;
    quat.quaternion[0] = quat.quaternion[1] = quat.quaternion[2] = 0.0f;
    quat.quaternion[3] = 1.0f;
    Matrix4 a;
    Matrix4 b;
    // Two matrices are needed because toMatrix returns a reference to its argument. With one
    // shared matrix the comparison would be of that matrix with itself.
    charaMatrixExpectNear(quat.toMatrix(b), euler.toMatrix(a), 0.0f);

    // With angles and the identity quaternion: still the Euler matrix.
    const Vector4 angleCases[] = {{0.3f, -0.7f, 1.1f, 0}, {-2.5f, 1.2f, 3.0f, 0}, {0, 0, 2, 0}};
    for (const Vector4& angles : angleCases) {
        euler.rotation = angles;
        quat.rotation = angles;
        // The two modes reach the rotation by different routes, one through sines of half angles,
        // so they agree only within a small tolerance.
        charaMatrixExpectNear(quat.toMatrix(b), euler.toMatrix(a), 6e-5f);
    }

    // The stored quaternion turns after the Euler rotation: a quarter turn about z after a
    // quarter turn about y carries (1, 0, 0) to (0, 0, -1) and keeps it there.
    vantor::VNCharacterMatrix r;
    r.quaternionMode = true;
    r.rotation = {0, kCharaMatrixPi / 2, 0, 0};
    // A quarter turn has a half angle of 45 degrees, whose sine and cosine are both sqrt(0.5).
    const float h = std::sqrt(0.5f);
    r.quaternion[0] = 0;
    r.quaternion[1] = 0;
    r.quaternion[2] = h;
    r.quaternion[3] = h;
    r.toMatrix(a);
    // This point tells the two orders apart: with the z turn first it would end at (0, 1, 0).
    Vector4 p = a.transform({1, 0, 0, 1});
    EXPECT_NEAR(p.x, 0.0f, 3e-5f);
    EXPECT_NEAR(p.y, 0.0f, 3e-5f);
    EXPECT_NEAR(p.z, -1.0f, 3e-5f);
    // (0, 1, 0) is untouched by the y turn, then carried by z onto (-1, 0, 0).
    p = a.transform({0, 1, 0, 1});
    EXPECT_NEAR(p.x, -1.0f, 3e-5f);
    EXPECT_NEAR(p.y, 0.0f, 3e-5f);
    EXPECT_NEAR(p.z, 0.0f, 3e-5f);
}

TEST(CharaMatrixQuaternion, FromEulerMatchesTheRotationMatrix) {
    const Vector4 cases[] = {{0, 0, 0, 0},           {kCharaMatrixPi / 2, 0, 0, 0},
                             {0, 1.0f, 0, 0},        {0, 0, -2.0f, 0},
                             {0.3f, -0.7f, 1.1f, 0}, {-2.5f, 1.2f, 3.0f, 0}};
    for (const Vector4& angles : cases) {
        // The quaternion is judged by the matrix it builds, since q and -q stand for the same
        // rotation and comparing components would depend on the sign.
        const Vector4 q = vantor::quaternionFromEuler(angles);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 4e-5f);
        const float s[3] = {1, 1, 1};
        const float t[3] = {0, 0, 0};
        // Passing &q.x treats the vector as four consecutive floats, so the members must lie in
        // the order x, y, z, w.
        const Matrix4 got = vantor::matrixFromScaleQuaternion(s, &q.x, t);
        charaMatrixExpectNear(got, matrixRotationXYZ(angles.x, angles.y, angles.z), 6e-5f);
    }
    const Vector4 zero = vantor::quaternionFromEuler({0, 0, 0, 0});
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    // Zero angles must give the exact identity quaternion, with no rounding allowed.
    EXPECT_EQ(zero.w, 1.0f);
}

TEST(CharaMatrixDecompose, RoundTripsScaleAnglesAndTranslation) {
    struct Case {
        float scale[3];
        Vector4 angles;
        float t[3];
    };
    // The cases cover the identity, uneven and uniform scales, and angles close to half a turn. In
    // the last one y is a quarter turn, where x and z turn about the same axis and cannot be told
    // apart.
    const Case cases[] = {
        {{1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0}},
        {{2, 3, 4}, {0.3f, -0.7f, 1.1f, 0}, {10, -20, 30}},
        {{0.5f, 0.5f, 0.5f}, {-3.0f, 1.2f, 3.0f, 0}, {1, 2, 3}},
        {{1, 2, 1}, {1.2f, 0.7f, -2.5f, 0}, {-1, -1, -1}},
        {{1, 1, 3}, {0.4f, kCharaMatrixPi / 2, 0.3f, 0}, {0, 5, 0}},  // gimbal lock
    };
    for (const Case& c : cases) {
        const Matrix4 m = vantor::matrixFromScaleEuler(c.scale, c.angles, c.t);
        EXPECT_EQ(m.m[15], 1.0f);
        Vector4 scale;
        Vector4 angles;
        Vector4 translation;
        vantor::decomposeMatrix(m, scale, angles, translation);
        // Each scale times its rotation row's length: the polynomial sines leave rows unit
        // only to about 1e-5.
        const Matrix4 unit = matrixRotationXYZ(c.angles.x, c.angles.y, c.angles.z);
        for (int r = 0; r < 3; ++r) {
            const float* row = unit.m + 4 * r;
            const float length = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
            EXPECT_NEAR((&scale.x)[r], c.scale[r] * length, 1e-5f) << r;
        }
        // Translation is copied straight from the fourth row, so it is compared exactly.
        EXPECT_EQ(translation.x, c.t[0]);
        EXPECT_EQ(translation.y, c.t[1]);
        EXPECT_EQ(translation.z, c.t[2]);
        EXPECT_EQ(translation.w, 0.0f);
        // The angles rebuild the same rotation (angle triples are not unique).
        const Matrix4 rebuilt = vantor::matrixFromScaleEuler(c.scale, angles, c.t);
        charaMatrixExpectNear(rebuilt, m, 1e-4f);
    }
}

TEST(CharaMatrixBuilders, ScaleQuaternionTranslation) {
    const float s[3] = {2, 3, 4};
    const float h = std::sqrt(0.5f);
    const float q[4] = {0, 0, h, h};  // a quarter turn about z
    const float t[3] = {7, 8, 9};
    const Matrix4 m = vantor::matrixFromScaleQuaternion(s, q, t);
    // The turn makes the x row (0, 1, 0) and the y row (-1, 0, 0). Scales 2 and 3 then give (0, 2,
    // 0) and (-3, 0, 0), and the z row only grows to 4.
    const Matrix4 want{{0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 7, 8, 9, 1}};
    charaMatrixExpectNear(m, want, 1e-6f);
}

}  // namespace
