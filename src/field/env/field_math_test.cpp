// The field's vector, matrix and angle functions: product orders, copies, blends and ranges.
#include "field/env/field_math.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/win32/win32.h"

namespace field_math_test {

// A quarter turn about z (x to y) and a move by (1, 2, 3): their two products differ.
Matrix4 quarterTurnZ() { return Matrix4{{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }
Matrix4 moveBy123() { return Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}}; }

void expectVector(const Vector4& got, float x, float y, float z, float w) {
    EXPECT_EQ(got.x, x);
    EXPECT_EQ(got.y, y);
    EXPECT_EQ(got.z, z);
    EXPECT_EQ(got.w, w);
}

TEST(FieldMathMatrix, ProductsApplyTheSecondMatrixFirst) {
    const Matrix4 turn = quarterTurnZ(), move = moveBy123();
    // output = b x a: with a = turn and b = move, (1, 0, 0) is moved to (2, 2, 3), then turned.
    Matrix4 out;
    matrixMultiply(out, turn, move);
    expectVector(out.transform({1, 0, 0, 1}), -2, 2, 3, 1);
    matrixMultiplyInto(turn, out, move);
    expectVector(out.transform({1, 0, 0, 1}), -2, 2, 3, 1);
    // The other order turns first: (0, 1, 0) + (1, 2, 3).
    matrixMultiply(out, move, turn);
    expectVector(out.transform({1, 0, 0, 1}), 1, 3, 3, 1);
    matrixMultiplyInto(move, out, turn);
    expectVector(out.transform({1, 0, 0, 1}), 1, 3, 3, 1);

    // The output may be either input.
    Matrix4 a = turn;
    matrixMultiply(a, a, move);
    expectVector(a.transform({1, 0, 0, 1}), -2, 2, 3, 1);
    Matrix4 b = move;
    matrixMultiplyInto(turn, b, b);
    expectVector(b.transform({1, 0, 0, 1}), -2, 2, 3, 1);
}

TEST(FieldMathMatrix, EulerFormsAndRotationCopy) {
    Matrix4 m;
    matrixFromEulerXYZ(m, 0.3f, 0.5f, -0.2f);
    const Matrix4 r = matrixRotationXYZ(0.3f, 0.5f, -0.2f);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], r.m[i]) << i;

    Vector4 angles{9, 9, 9, 9};
    EXPECT_TRUE(matrixToEulerXYZChecked(angles, m));
    const Vector4 plain = matrixToEulerXYZ(m);
    expectVector(angles, plain.x, plain.y, plain.z, 0.0f);

    // The fourth column becomes (0, 0, 0, 1); everything else, row 3 included, is copied.
    Matrix4 source;
    for (int i = 0; i < 16; ++i) source.m[i] = static_cast<float>(i + 1);
    Matrix4 copy;
    matrixCopyRotation(copy, source);
    for (int i = 0; i < 16; ++i) {
        const float want = i == 15 ? 1.0f : (i % 4 == 3 ? 0.0f : source.m[i]);
        EXPECT_EQ(copy.m[i], want) << i;
    }
    matrixCopyRotation(source, source);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(source.m[i], copy.m[i]) << i;
}

TEST(FieldMathVector, NormalizeKeepsWAndLeavesAZeroVector) {
    Vector4 out{};
    vector3Normalize(out, {3, 0, -4, 7});
    expectVector(out, 0.6f, 0.0f, -0.8f, 7.0f);
    vector3Normalize(out, {0, 0, 0, 5});
    expectVector(out, 0, 0, 0, 5);
    Vector4 v{1e-18f, 2e-18f, -2e-18f, 2};
    vector3Normalize(v, v);
    EXPECT_NEAR(v.x, 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(v.z, -2.0f / 3.0f, 1e-6f);
    EXPECT_EQ(v.w, 2.0f);
}

TEST(FieldMathVector, ScalingBlendingAndConversions) {
    // Times the reciprocal, not a division: 1 / 3 rounds first.
    const float third = 1.0f / 3.0f;
    expectVector(vector4DivScalar({3, -6, 1, 9}, 3), 3 * third, -6 * third, third, 9 * third);
    expectVector(vector4DivScalar({1, 2, 4, 8}, 0.5f), 2, 4, 8, 16);

    Vector4 out{};
    vector4Lerp(out, {0, 10, -4, 1}, {10, 20, 4, 0}, 0.25f);
    expectVector(out, 2.5f, 12.5f, -2, 0.75f);
    vector4Lerp(out, {1, 2, 3, 4}, {5, 6, 7, 8}, 0.0f);
    expectVector(out, 1, 2, 3, 4);
    vector4Lerp(out, {1, 2, 3, 4}, {5, 6, 7, 8}, 1.0f);
    expectVector(out, 5, 6, 7, 8);
    EXPECT_EQ(lerpScalar(0.25f, 4, 8), 5.0f);  // t first, then the ends
    EXPECT_EQ(lerpScalar(2.0f, 1, 3), 5.0f);   // no clamping

    expectVector(toPoint({1, 2, 3, 0}), 1, 2, 3, 1);
    expectVector(toDirection({1, 2, 3, 1}), 1, 2, 3, 0);
    const FMRay ray = makeRay({1, 2, 3, 1}, {4, 5, 6, 1});
    expectVector(ray.start, 1, 2, 3, 0);
    expectVector(ray.end, 4, 5, 6, 0);
    const FMSphere sphere = makeSphere({7, 8, 9, 1}, 2.5f);
    expectVector(sphere.centre, 7, 8, 9, 0);
    EXPECT_EQ(sphere.radius, 2.5f);

    EXPECT_EQ(radToDeg(1.0f), 57.29578f);
    EXPECT_EQ(radToDeg(3.1415927f), 3.1415927f * 57.29578f);
    EXPECT_EQ(asinFloat(1.0f), 1.5707964f);
    EXPECT_EQ(asinFloat(0.5f), std::asin(0.5f));
    EXPECT_TRUE(std::isnan(asinFloat(1.5f)));
}

TEST(FieldMathRandom, RangeWithEqualAndSwappedBounds) {
    // Equal bounds give that value and draw nothing: the next draw is the sequence's first.
    win32::srand(5);
    const int first = win32::rand();
    win32::srand(5);
    EXPECT_EQ(randRangeF(2.0f, 2.0f), 2.0f);
    EXPECT_EQ(randRangeF(1.0f, 5.0f), 1.0f + first * vantor::kRandomUnit * (5.0f + 0.0001f - 1.0f));
    // Swapped bounds give the same draw as ordered ones.
    for (unsigned seed : {1u, 77u, 4242u}) {
        win32::srand(seed);
        const float swapped = randRangeF(5.0f, 1.0f);
        win32::srand(seed);
        EXPECT_EQ(swapped, randRangeF(1.0f, 5.0f));
        EXPECT_GE(swapped, 1.0f);
        EXPECT_LE(swapped, 5.0001f);
    }
}

}  // namespace field_math_test
