// The shadow mappers' convex-geometry toolkit and their per-light-kind bounds: hexahedra (the
// viewer's frustum, caster boxes), their clipped intersection, growing a light-space box, the
// light view and the mirrored orthographic and perspective projections.
//
// Matrices are row-major in the row-vector convention (gfx/model/gfx_math.h). A box is given as a
// matrix: rows 0-2 are its half-axis vectors and row 3 its centre (the unit box [-1, 1]^3 placed
// by it); corner i takes the plus side of row 0, 1, 2 when bit 2, 1, 0 of i is set. Pure
// functions; any thread.
#pragma once

#include <cstdint>

#include "gfx/model/gfx_math.h"

namespace mgfx {

// A convex hexahedron. Plane k holds (normal, -normal . point); p is inside when
// plane . (p, 1) >= 0. Plane k has mask bit 1 << k; the edges are the corner pairs of kEdges.
struct S_SHADOW_HULL {
    static constexpr std::uint32_t kMaxPoints = 48;
    static constexpr std::uint8_t kEdges[12][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {4, 5}, {6, 7},
                                                   {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

    Vector4 corners[8];
    Vector4 planes[6];
    std::uint32_t planeMask = 63;
    std::uint32_t edgeMask = 4095;
    std::uint32_t cornerMask = 255;
};

// The viewer's frame: the unit view direction, right = normalize(up x dir), up' = normalize(dir
// x right), and the eye.
struct S_SHADOW_CAMERA_FRAME {
    Vector4 dir;
    Vector4 right;
    Vector4 up;
    Vector4 eye;
};

// Directional light (kind 1): the focus box from the fit and the box of the accepted objects,
// both in light space (reset to +3.3e33 / -3.3e33, w = 1).
struct S_SHADOW_BOUNDS_DIRECTIONAL {
    Vector4 fitMin, fitMax;
    Vector4 accMin, accMax;
    bool fitValid = false;
    bool accValid = false;
    Matrix4 lightFrame;  // the rotation and translation of the light view, for the callbacks
    float depthSpan = 0.0f;
};

// Point light (kind 2).
struct S_SHADOW_BOUNDS_POINT {
    float fitTanX = 0.0f, fitTanY = 0.0f, fitNear = 0.0f, fitFar = 0.0f;
    float accTanX = 0.0f, accTanY = 0.0f, accNear = 0.0f, accFar = 0.0f;
    float minimumNear = 1e-05f;
    bool fitValid = false;
    bool accValid = false;
    float depthSpan = 0.0f;
};

// Spot light (kind 3).
struct S_SHADOW_BOUNDS_SPOT {
    float fitTanX = 0.0f, fitTanY = 0.0f, fitNear = 0.0f, fitFar = 0.0f;
    float accTanX = 0.0f, accTanY = 0.0f, accNear = 0.0f, accFar = 0.0f;
    float coneTan = 0.0f;
    bool fitValid = false;
    bool accValid = false;
    float depthSpan = 0.0f;
};

// The light view looking along l from eye: columns X = normalize(up x l), Y = normalize(l x X),
// l; translation row (-X.eye, -Y.eye, -l.eye, 1). Up is (0, 1, 0), or (0, 0, 1) when |l.y| lies
// in [0.9988079, 1.0011921].
void makeLightView(Matrix4& out, const Vector4& l, const Vector4& eye);
// The up vector makeLightView uses for l.
Vector4 shadowLightUp(const Vector4& l);
void makeCameraFrame(S_SHADOW_CAMERA_FRAME& out, const Vector4& viewDir, const Vector4& up,
                     const Vector4& eye);
void makeFrustumHull(S_SHADOW_HULL& out, const S_SHADOW_CAMERA_FRAME& frame, float nearZ,
                     float farZ, float tanX, float tanY);
void makeBoxHull(S_SHADOW_HULL& out, const Matrix4& box);
// The points of the convex intersection of a and b, at most S_SHADOW_HULL::kMaxPoints (the rest
// are dropped); returns the count. When every enabled corner of one hull lies inside the other,
// only the corners found so far are returned.
std::uint32_t clipHullByHull(const S_SHADOW_HULL& a, const S_SHADOW_HULL& b, Vector4* points);
// Widens [boxMin, boxMax] by the points transformed by lightView (w forced to 1).
void growBox(Vector4& boxMin, Vector4& boxMax, const Vector4* points, std::uint32_t count,
             const Matrix4& lightView);
// x mirrored; a depth range of at most 1.1920929e-05 becomes 0.01. Writes nothing and returns
// false when a half size is at most 1.1920929e-05 in magnitude.
bool makeOrtho(Matrix4& out, float halfWidth, float halfHeight, float nearZ, float farZ);
// x mirrored.
void makePerspective(Matrix4& out, float tanX, float tanY, float nearZ, float farZ);

}  // namespace mgfx
