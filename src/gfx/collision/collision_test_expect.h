// Test support: component-wise checks of vectors and a triangle from three points, shared by the
// collision tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "gfx/collision/shape/collision_shape.h"
#include "gfx/model/gfx_math.h"

// x, y, z and w each within tol; what is added to every failure.
inline void collisionExpectNear4(const Vector4& got, const Vector4& want, float tol,
                                 const std::string& what = {}) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
    EXPECT_NEAR(got.w, want.w, tol) << what;
}

// x, y and z within tol; w is not compared.
inline void collisionExpectNear3(const Vector4& got, const Vector4& want, float tol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// All four components exactly equal.
inline void collisionExpectSame4(const Vector4& got, const Vector4& want) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
    EXPECT_EQ(got.w, want.w);
}

inline mgfx::SCollisionTriangle collisionTestTriangle(const Vector4& a, const Vector4& b,
                                                      const Vector4& c) {
    mgfx::SCollisionTriangle t;
    t.setFromPoints(a, b, c);
    return t;
}
