// Vector and matrix helpers: quaternion branches, look-direction frames, decomposition and
// segment-sphere hits.
#include "gfx/cloth/chara/vector_helpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the vector helpers against hand-worked values and against one another. Most tests walk a
// table of cases and compare through one shared vector check, whose tolerance is zero where the
// result must be exact. The quaternion tests also send their result through the matrix form and
// rotate a vector with it, so both forms have to agree on the direction of a turn. The last test
// builds one rotation and one translation and reuses their products for the order, inverse, copy
// and rotation-part checks.
constexpr double kHelpersTestDegree = 3.14159265358979323846 / 180.0;

// The bound is inclusive, so a tolerance of 0 still passes and asks for equal values.
void helpersExpectVector(const Vector4& got, float x, float y, float z, float w, float tol) {
    EXPECT_NEAR(got.x, x, tol);
    EXPECT_NEAR(got.y, y, tol);
    EXPECT_NEAR(got.z, z, tol);
    EXPECT_NEAR(got.w, w, tol);
}

// Rotates v by the matrix of q.
Vector4 helpersRotate(const Vector4& q, const Vector4& v) {
    return matrixFromQuaternion(q).rotateVector(v);
}

TEST(VectorHelpersQuaternionFromTo, AxisCasesAndIdentity) {
    struct Case {
        Vector4 a, b, want;
    };
    // The half-turn results follow e x a, where e is the axis of a's smallest component: for a =
    // (0, 1, 0) and e = (0, 0, 1) the product is (-1, 0, 0).
    const Case cases[] = {
        {{1, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}},
        {{0.6f, 0.8f, 0, 0}, {0.6f, 0.8f, 0, 0}, {0, 0, 0, 1}},
        {{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}},   // e = (0, 0, 1)
        {{0, 1, 0, 0}, {0, -1, 0, 0}, {-1, 0, 0, 0}},  // e = (0, 0, 1)
        {{0, 0, 1, 0}, {0, 0, -1, 0}, {1, 0, 0, 0}},   // ay <= ax, az > ay: e = (0, 1, 0)
        {{2, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 0, 1}},    // dot above 1
        {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)}},
    };
    for (const Case& c : cases) {
        const Vector4 q = quaternionFromTo(c.a, c.b);
        helpersExpectVector(q, c.want.x, c.want.y, c.want.z, c.want.w, 1e-6f);
    }
    // The exact identity for a unit vector onto itself.
    const Vector4 unit{0.48f, 0.6f, 0.64f, 0};
    // The cross product of a vector with itself cancels, so an identity return is taken whichever
    // side of 1 the dot rounds to. That allows exact comparison.
    const Vector4 q = quaternionFromTo(unit, unit);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_EQ(q.w, 1.0f);
}

TEST(VectorHelpersQuaternionFromTo, OrdinaryAndHalfTurnBranchesAround178Degrees) {
    struct Case {
        double degrees;
        bool halfTurn;
    };
    // The switch lies between 177 and 178 degrees: their cosines are about -0.99863 and -0.99939,
    // and the bound is about -0.99881.
    const Case cases[] = {{30, false}, {120, false}, {177, false}, {178, true}, {179.5, true}};
    for (const Case& c : cases) {
        const Vector4 a{1, 0, 0, 0};
        const double r = c.degrees * kHelpersTestDegree;
        const Vector4 b{static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r)), 0, 0};
        const Vector4 q = quaternionFromTo(a, b);
        if (c.halfTurn) {
            // About an axis perpendicular to a: here (0, 1, 0), w 0.
            helpersExpectVector(q, 0, 1, 0, 0, 0.0f);
        } else {
            // A turn about z carrying a onto b.
            EXPECT_GT(q.w, 0.0f) << c.degrees;
            // At 177 degrees w is only about 0.026, so rounding in d + 1 is magnified by the
            // division; the tolerance here is much wider than in the axis cases.
            const Vector4 moved = helpersRotate(q, a);
            helpersExpectVector(moved, b.x, b.y, b.z, 0, 2e-3f);
            EXPECT_NEAR(q.w, std::cos(r / 2), 1e-4) << c.degrees;
        }
    }
}

TEST(VectorHelpersOrthonormalize, BothFormsRebuildFromRowsTwoOneThree) {
    Matrix4 skew = matrixRotationXYZ(0.3f, 0.2f, 0.1f);
    // Row 0 is not an input of the rebuild, so stretching it must leave no trace in the result,
    // while the change to row 1 below does feed in.
    skew.m[0] *= 3.0f;
    skew.m[4] += 0.01f;
    skew.m[12] = 7.0f;
    Matrix4 out;
    matrixOrthonormalize(out, skew);
    // The fourth entries 0, 0 and 1 equal those of skew, so both calls get the same input and the
    // results can be compared exactly.
    const Matrix4 want = matrixLookDirection({skew.m[8], skew.m[9], skew.m[10], 0},
                                             {skew.m[4], skew.m[5], skew.m[6], 0},
                                             {skew.m[12], skew.m[13], skew.m[14], 1});
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out.m[i], want.m[i]);
    // Comes last because it overwrites skew, from which the expected matrix was built.
    matrixOrthonormalize(skew);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(skew.m[i], want.m[i]);
}

TEST(VectorHelpersDecompose, RecoversEulerAnglesScalesAndTranslation) {
    // The middle angle stays within a quarter turn either way. Beyond that, another triple
    // describes the same rotation and the angles would not come back as given.
    const float cases[][9] = {
        // angles, scales, translation
        {0.3f, -0.2f, 0.1f, 1, 1, 1, 0, 0, 0},
        {1.2f, 0.7f, -2.5f, 2, 3, 4, 10, -20, 30},
        {-3.0f, 1.2f, 3.0f, 0.5f, 0.5f, 0.5f, 1, 2, 3},
        {0, 0, 0, 2, 3, 4, -1, -1, -1},
    };
    for (const auto& c : cases) {
        Matrix4 m = matrixRotationEuler(c[0], c[1], c[2]);
        // The polynomial sines leave the rotation's rows unit only to about 1e-5: each scale
        // comes back times its row's length.
        float want[3];
        for (int r = 0; r < 3; ++r) {
            const float* row = m.m + 4 * r;
            want[r] = c[3 + r] * std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
            // Scaling whole rows puts the scale before the rotation: in the second case rows 0, 1
            // and 2 grow by 2, 3 and 4.
            for (int k = 0; k < 3; ++k) m.m[4 * r + k] *= c[3 + r];
        }
        m.m[12] = c[6];
        m.m[13] = c[7];
        m.m[14] = c[8];
        m.m[3] = 0.25f;  // a stray fourth column is ignored
        Vector4 t, angles, scales;
        matrixDecompose(m, &t, &angles, &scales);
        helpersExpectVector(angles, c[0], c[1], c[2], 0, 1e-4f);
        helpersExpectVector(scales, want[0], want[1], want[2], 0, 1e-5f);
        helpersExpectVector(t, c[6], c[7], c[8], 0, 0.0f);
        m.m[3] = 0.0f;
        helpersExpectVector(matrixAxisScales(m), want[0], want[1], want[2], 1, 1e-5f);
    }
}

TEST(VectorHelpersSphere, SegmentHits) {
    struct Case {
        Vector4 s, v;
        bool hit;
        bool written;
        float t;
    };
    // First case worked through: a = 16, b = -16, c = 3, so the discriminant is 64 and the
    // crossings are 0.25 and 0.75; the smaller is the entry.
    const Case cases[] = {
        {{0, 0, -2, 1}, {0, 0, 4, 0}, true, true, 0.25f},
        {{0, 0, -2, 1}, {0, 0, 1, 0}, true, true, 1.0f},
        {{0, 2, -2, 1}, {0, 0, 4, 0}, false, false, 0},
        {{0, 0, -3, 1}, {0, 0, 1, 0}, false, true, 2.0f},  // reaches the sphere past the end
        {{0, 0, 0, 1}, {0, 0, 4, 0}, true, true, 0.25f},   // from inside: the exit
        {{0, 0, 2, 1}, {0, 0, 1, 0}, false, true, -3.0f},  // sphere behind the start
        {{0, 0, -2, 1}, {0, 0, 0, 0}, false, false, 0},    // zero delta
    };
    for (const Case& c : cases) {
        // No case produces 99, so finding it afterwards shows that t was not written.
        float t = 99.0f;
        EXPECT_EQ(segmentHitsUnitSphere(c.s, c.v, &t), c.hit);
        EXPECT_EQ(t, c.written ? c.t : 99.0f);
    }
}

TEST(VectorHelpersSmall, ConstructorsProductsAndInverse) {
    helpersExpectVector(vector4FromXYZ(1, 2, 3), 1, 2, 3, 1, 0);
    helpersExpectVector(vector4FromXYZ({1, 2, 3, 9}, 5), 1, 2, 3, 5, 0);
    helpersExpectVector(vector4FromXYZ(Vector4{1, 2, 3, 9}), 1, 2, 3, 1, 0);
    helpersExpectVector(vector4Direction(Vector4{1, 2, 3, 9}), 1, 2, 3, 0, 0);
    helpersExpectVector(vector4Scale({1, 2, 3, 4}, 2), 2, 4, 6, 8, 0);
    helpersExpectVector(*identityOrigin(), 0, 0, 0, 1, 0);

    // The w of 7 must not reach the matrix, whose last entry stays 1.
    const Matrix4 t = matrixTranslation({1, 2, 3, 7});
    helpersExpectVector(vector4Direction(t), 1, 2, 3, 0, 0);
    EXPECT_EQ(t.m[15], 1.0f);
    EXPECT_EQ(matrixTranslationRow(t), t.m + 12);

    const Matrix4 r = matrixRotationEuler(0, 0, 1.5707963f);  // x -> y
    // b x a applies b first: rotate, then translate.
    const Matrix4 rt = matrixPreMultiplied(t, r);
    helpersExpectVector(rt.transform({1, 0, 0, 1}), 1, 3, 3, 1, 1e-6f);
    // The other order translates first: (1, 0, 0) moves to (2, 2, 3), and the quarter turn then
    // gives (-2, 2, 3).
    const Matrix4 tr = matrixMultiplyAB(t, r);
    helpersExpectVector(tr.transform({1, 0, 0, 1}), -2, 2, 3, 1, 1e-6f);
    Matrix4 inPlace = t;
    matrixPreMultiply(inPlace, r);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(inPlace.m[i], rt.m[i]);

    const Matrix4 inverse = matrixInverse(rt);
    // Undoes the rotate-then-translate result above, taking (1, 3, 3) back to (1, 0, 0).
    helpersExpectVector(inverse.transform({1, 3, 3, 1}), 1, 0, 0, 1, 1e-6f);
    Matrix4 singular = matrixIdentity();
    // A zero on the diagonal makes the determinant 0, so there is no inverse and the identity is
    // expected.
    singular.m[0] = 0;
    const Matrix4 none = matrixInverse(singular);
    const Matrix4 id = matrixIdentity();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(none.m[i], id.m[i]);
    Matrix4 copy;
    matrixCopy(copy, rt);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(copy.m[i], rt.m[i]);

    const Matrix4 part = matrixRotationPart(rt);
    // Covers rows 0 to 2 only; every fourth entry is the cleared column. Row 3 is checked next.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(part.m[i], (i % 4 == 3) ? 0.0f : rt.m[i]);
    helpersExpectVector(vector4Direction(part), 0, 0, 0, 0, 0);
    // Half of 90 degrees has sine and cosine sqrt(0.5), so this quaternion is the same quarter
    // turn about z as r.
    const Matrix4 q = matrixFromQuaternion({0, 0, std::sqrt(0.5f), std::sqrt(0.5f)});
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(q.m[i], r.m[i], 1e-6f) << i;
}

}  // namespace
