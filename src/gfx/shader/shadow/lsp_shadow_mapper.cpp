// The light-space perspective shadow mapper: the warp and uniform fits, the per-object callbacks
// and the light view-projection.
#include "gfx/shader/shadow/lsp_shadow_mapper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace mgfx {

namespace lsp_shadow {

// Floor for the divisors in this code: w in project and footprint, light-frame depth, the warp
// tangents, the depth span and the sine. A value at or below it is skipped or replaced, which
// keeps infinities out of the matrices.
constexpr float kEpsilon = 1.1920929e-05f;
// Starting bound for running minima and maxima. A box starts with its minimum at +kEmpty and its
// maximum at -kEmpty, so the first real point replaces both.
constexpr float kEmpty = 3.3e33f;

// Ignores w, so a point (w 1) and a direction (w 0) can be mixed, as in the -dot3(axis, eye)
// translations below.
inline float dot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vector4 cross3(const Vector4& a, const Vector4& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// Unit length with w 0; a zero (or non-finite) vector becomes zero.
inline Vector4 normalize3(const Vector4& v) {
    const float length = std::sqrt(dot3(v, v));
    // The negated comparison also catches NaN, and the second test catches a sum of squares that
    // overflowed to infinity. Callers then get a zero vector instead of NaN in a matrix.
    if (!(length > 0.0f) || !std::isfinite(length)) return {0.0f, 0.0f, 0.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length, 0.0f};
}

// Row vector times matrix over four components.
inline Vector4 mul(const Vector4& v, const Matrix4& m) {
    // Rows 0 to 2 hold the axes and row 3 the translation, so w 1 moves a point and w 0 leaves a
    // direction unmoved.
    const float* r = m.m;
    return {v.x * r[0] + v.y * r[4] + v.z * r[8] + v.w * r[12],
            v.x * r[1] + v.y * r[5] + v.z * r[9] + v.w * r[13],
            v.x * r[2] + v.y * r[6] + v.z * r[10] + v.w * r[14],
            v.x * r[3] + v.y * r[7] + v.z * r[11] + v.w * r[15]};
}

// p (w 1) through m, divided by w when |w| is above the epsilon.
inline Vector4 project(const Vector4& p, const Matrix4& m) {
    // The caller's w is ignored and taken as 1. Through warpMatrix the resulting w is the point's
    // light-frame z, so the divide below is the perspective one.
    Vector4 h = mul({p.x, p.y, p.z, 1.0f}, m);
    if (std::fabs(h.w) > kEpsilon) {
        h.x /= h.w;
        h.y /= h.w;
        h.z /= h.w;
        h.w = 1.0f;
    }
    // When w was too small the undivided values come back, still carrying that w.
    return h;
}

// With row vectors the left factor acts first: product(lightFrame, warpMatrix) goes into the light
// frame, then warps. Swapping the arguments gives a different transform.
inline Matrix4 product(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    multiplyMatrix(out.m, a.m, b.m);
    return out;
}

inline Matrix4 translation(float x, float y, float z) {
    return Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}};
}

// An empty box is inverted, so overlaps answers false against it whatever the other range is.
inline void resetBox(Vector4& boxMin, Vector4& boxMax) {
    boxMin = {kEmpty, kEmpty, kEmpty, 1.0f};
    boxMax = {-kEmpty, -kEmpty, -kEmpty, 1.0f};
}

// Grows x, y and z and leaves w at 1. A NaN coordinate loses both comparisons and leaves the box
// as it was.
inline void growPoint(Vector4& boxMin, Vector4& boxMax, const Vector4& p) {
    boxMin.x = std::min(boxMin.x, p.x);
    boxMin.y = std::min(boxMin.y, p.y);
    boxMin.z = std::min(boxMin.z, p.z);
    boxMax.x = std::max(boxMax.x, p.x);
    boxMax.y = std::max(boxMax.y, p.y);
    boxMax.z = std::max(boxMax.z, p.z);
}

// Strict overlap of two ranges: the larger minimum below the smaller maximum.
inline bool overlaps(float minA, float maxA, float minB, float maxB) {
    // Ranges that merely touch do not overlap: [0, 1] and [1, 2] give 1 < 1. A range of zero width
    // never overlaps either, so a box that is flat in x or y is rejected by the callbacks' tests.
    return std::max(minA, minB) < std::min(maxA, maxB);
}

// A view along dir from eye with the given up: columns X = normalize(up x dir), Y = normalize(dir
// x X), dir; translation row (-X.eye, -Y.eye, -dir.eye, 1).
inline Matrix4 lookAlong(const Vector4& dir, const Vector4& up, const Vector4& eye) {
    // For dir (0, 0, 1) and up (0, 1, 0) this gives X (1, 0, 0) and then Y (0, 1, 0). An up
    // parallel to dir would make both columns zero, so callers pass one that is not.
    const Vector4 x = normalize3(cross3(up, dir));
    const Vector4 y = normalize3(cross3(dir, x));
    return Matrix4{{x.x, y.x, dir.x, 0.0f, x.y, y.y, dir.y, 0.0f, x.z, y.z, dir.z, 0.0f,
                    -dot3(x, eye), -dot3(y, eye), -dot3(dir, eye), 1.0f}};
}

inline Vector4 cameraEye(const S_CAMERA& camera) {
    return {camera.eye[0], camera.eye[1], camera.eye[2], 1.0f};
}

// The distance to the target does not matter, as the difference is normalised. A target equal to
// the eye gives the zero vector.
inline Vector4 cameraViewDir(const S_CAMERA& camera) {
    return normalize3({camera.target[0] - camera.eye[0], camera.target[1] - camera.eye[1],
                       camera.target[2] - camera.eye[2], 0.0f});
}

// The viewer's frame from its direction, up vector and eye (an up along the view is replaced by
// another axis so that the frame stays finite), and the camera's view matrix rebuilt from it.
void rebuildViewFrame(S_LSP_SETTINGS& settings, S_CAMERA& camera) {
    const Vector4 dir = cameraViewDir(camera);
    const Vector4 eye = cameraEye(camera);
    Vector4 up{camera.up[0], camera.up[1], camera.up[2], 0.0f};
    // The normalised cross product has squared length of about 1 or exactly 0, so 0.5 tells the
    // two apart. It is 0 for an up that is zero or parallel to dir; one that is merely close to
    // dir still passes.
    if (dot3(normalize3(cross3(up, dir)), normalize3(cross3(up, dir))) < 0.5f) {
        // The Y axis serves unless dir itself leans on it. With |dir.y| at 0.9 or more, |dir.z| is
        // at most about 0.44, so Z cannot be parallel to dir.
        up = std::fabs(dir.y) < 0.9f ? Vector4{0, 1, 0, 0} : Vector4{0, 0, 1, 0};
    }
    makeCameraFrame(settings.viewFrame, dir, up, eye);
    const S_SHADOW_CAMERA_FRAME& f = settings.viewFrame;
    const Matrix4 view{{f.right.x, f.up.x, f.dir.x, 0.0f, f.right.y, f.up.y, f.dir.y, 0.0f,
                        f.right.z, f.up.z, f.dir.z, 0.0f, -dot3(f.right, eye), -dot3(f.up, eye),
                        -dot3(f.dir, eye), 1.0f}};
    // finish copies this matrix out when no object was hit, so it has to be rebuilt before then,
    // on the warped and the uniform path alike.
    std::copy(view.m, view.m + 16, camera.view);
}

void frustumHull(S_SHADOW_HULL& hull, const S_LSP_SETTINGS& settings, const S_CAMERA& camera) {
    // fovY is the full vertical angle, hence the half. With 60 degrees and aspect 1.5 the half
    // tangents are about 0.577 vertically and 0.866 horizontally.
    const float tanY = std::tan(camera.fovY * 0.5f);
    makeFrustumHull(hull, settings.viewFrame, camera.nearDistance, camera.farDistance,
                    camera.aspect * tanY, tanY);
}

// The object's light-space box: the transformed centre +- the absolute projections of its
// half axes.
void lightSpaceBox(const Matrix4& box, const Matrix4& frame, Vector4& boxMin, Vector4& boxMax) {
    // The frame is affine, so the centre needs no divide by w.
    const Vector4 centre = mul({box.m[12], box.m[13], box.m[14], 1.0f}, frame);
    float reach[3] = {0.0f, 0.0f, 0.0f};
    for (int row = 0; row < 3; ++row) {
        // Half axes go through with w 0, so the frame's translation does not reach them. Their
        // absolute values add up: half axes of 2 and 3 turned by 45 degrees reach 2 x 0.707 + 3 x
        // 0.707 = 3.54 along the light's x.
        const Vector4 axis =
            mul({box.m[4 * row], box.m[4 * row + 1], box.m[4 * row + 2], 0.0f}, frame);
        reach[0] += std::fabs(axis.x);
        reach[1] += std::fabs(axis.y);
        reach[2] += std::fabs(axis.z);
    }
    boxMin = {centre.x - reach[0], centre.y - reach[1], centre.z - reach[2], 1.0f};
    boxMax = {centre.x + reach[0], centre.y + reach[1], centre.z + reach[2], 1.0f};
}

// The object's box (its matrix times the light frame) clipped by the focus hull, and the box of
// those points in warped space. False when nothing is left or the focus box rejects it.
bool clipWarped(const S_LSP_FITTER& fitter, const Matrix4& box, Vector4* points,
                std::uint32_t& count, Vector4& warpedMin, Vector4& warpedMax) {
    // The object is brought into light-frame space because carryFocusBack left the focus hull
    // there. Clipping comes before the warp, so points cut off by the hull are never divided by
    // their depth. The caller's array must hold S_SHADOW_HULL::kMaxPoints points.
    S_SHADOW_HULL hull;
    makeBoxHull(hull, product(box, fitter.lightFrame));
    count = clipHullByHull(hull, fitter.focusHull, points);
    if (count == 0) return false;
    resetBox(warpedMin, warpedMax);
    for (std::uint32_t i = 0; i < count; ++i) {
        growPoint(warpedMin, warpedMax, project(points[i], fitter.warpMatrix));
    }
    // Depth is checked against the far limit alone. An object nearer to the light than the focus
    // box is accepted, since it can still cast a shadow into it.
    return warpedMin.z < fitter.focusMax.z &&
           overlaps(warpedMin.x, warpedMax.x, fitter.focusMin.x, fitter.focusMax.x) &&
           overlaps(warpedMin.y, warpedMax.y, fitter.focusMin.y, fitter.focusMax.y);
}

bool acceptsUniform(const S_LSP_FITTER& fitter, const Matrix4& box, Vector4& boxMin,
                    Vector4& boxMax) {
    // The same rule as in clipWarped, but on the object's whole box: nothing is clipped, and the
    // box is written even when the answer is false.
    lightSpaceBox(box, fitter.lightFrame, boxMin, boxMax);
    return boxMin.z < fitter.focusMax.z &&
           overlaps(boxMin.x, boxMax.x, fitter.focusMin.x, fitter.focusMax.x) &&
           overlaps(boxMin.y, boxMax.y, fitter.focusMin.y, fitter.focusMax.y);
}

// The footprint of a warped box through the inverse warp projection (entries 00, 11, 23, 33).
float footprint(const Vector4& boxMin, const Vector4& boxMax, const float inverse[4]) {
    // Adding 0.5 undoes the shift of the axis matrix, and w comes out as 1 / z at the box's
    // farthest depth. Dividing by it scales the two extents to light-frame lengths there. With
    // near 10 and far 110, boxMax.y 0.5 gives w = 1 / 110.
    const float w = (boxMax.y + 0.5f) * inverse[2] + inverse[3];
    // A w that is tiny or NaN ranks the box as the largest possible, so as a candidate it cannot
    // win the strict comparison in finish.
    if (!(std::fabs(w) > kEpsilon)) return std::numeric_limits<float>::max();
    const float a = (boxMax.x - boxMin.x) * inverse[0] / w;
    const float b = (boxMax.z - boxMin.z) * inverse[1] / w;
    return a * a + b * b;
}

// Writes the orthographic light view-projection of the box through m; out kept when the box is
// degenerate.
void orthoOver(Matrix4& out, const Matrix4& m, float halfWidth, float halfHeight, float nearZ,
               float farZ) {
    // Written as a negation so that a NaN extent is refused along with a zero or inverted one.
    if (!(halfWidth > 0.0f && halfHeight > 0.0f && nearZ < farZ)) return;
    // Starting from the identity gives the entries defined values before makeOrtho is called.
    Matrix4 ortho{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    makeOrtho(ortho, halfWidth, halfHeight, nearZ, farZ);
    out = product(m, ortho);
}

}  // namespace lsp_shadow

// ---- Settings ------------------------------------------------------------------------------

void S_LSP_SETTINGS::chooseWarp(const S_CAMERA& camera, const Vector4& light) {
    // The light must have unit length for this to be a cosine.
    const float cosGamma = lsp_shadow::dot3(lsp_shadow::cameraViewDir(camera), light);
    const float a = std::fabs(cosGamma);
    // The sign is dropped, so looking along the light and looking against it both turn the warp
    // off. With the threshold at 0.99, 8.3 degrees (cosine 0.9895) warps and 7.9 degrees (0.9905)
    // does not.
    useWarp = parallelThreshold > a ? 1 : 0;
    useClosedForm = closedFormThreshold > a ? 1 : 0;
    // A threshold below 1 keeps the root's argument positive: at 0.99 the sine is at least about
    // 0.14. fitWarp divides by it. On a uniform frame the old value stays.
    if (useWarp) sinGamma = std::sqrt(1.0f - cosGamma * cosGamma);
}

// ---- Fitter --------------------------------------------------------------------------------

bool S_LSP_FITTER::reset() {
    // Tested before anything is written, so a refused reset leaves the last frame's state whole.
    if (camera == nullptr || light == nullptr || settings == nullptr) return false;
    lsp_shadow::resetBox(focusMin, focusMax);
    lsp_shadow::resetBox(receiverMin, receiverMax);
    armed = false;
    hit = false;
    for (float& s : weightSums) s = 0.0f;
    // The store lives in last frame's allocator: nothing is written to it until it is taken
    // again.
    points = nullptr;
    pointCount = 0;
    pointCapacityBytes = 0;
    pointsDropped = false;
    minDepth = 3.4028235e+38f;
    return true;
}

// Has to run before fitUniform, which reads both the view frame and the light frame set here.
void S_LSP_FITTER::setupUniform() {
    lsp_shadow::rebuildViewFrame(*settings, *camera);
    makeLightView(lightFrame, *light, lsp_shadow::cameraEye(*camera));
    invertAffine(inverseFrame.m, lightFrame.m);
}

// Here the frustum hull and the boxes are both in world space. What survives the clip is handed to
// growBox with lightFrame, so a huge ground slab adds just its visible part to the focus box.
bool S_LSP_FITTER::fitUniform(const Matrix4* boxes, std::uint32_t count) {
    lsp_shadow::frustumHull(focusHull, *settings, *camera);
    lsp_shadow::resetBox(focusMin, focusMax);
    bool found = false;
    Vector4 clipped[S_SHADOW_HULL::kMaxPoints];
    for (std::uint32_t i = 0; boxes != nullptr && i < count; ++i) {
        S_SHADOW_HULL hull;
        makeBoxHull(hull, boxes[i]);
        const std::uint32_t n = clipHullByHull(hull, focusHull, clipped);
        if (n == 0) continue;
        growBox(focusMin, focusMax, clipped, n, lightFrame);
        found = true;
    }
    // getAccumulateCallback hands out nothing while this is false and finishes the frame at once
    // instead.
    armed = found;
    return found;
}

void S_LSP_FITTER::setupWarp() {
    lsp_shadow::rebuildViewFrame(*settings, *camera);
    const Vector4 dir = settings->viewFrame.dir;
    const Vector4 l{light->x, light->y, light->z, 0.0f};
    const float cosGamma = lsp_shadow::dot3(dir, l);
    // The view direction minus its part along the light, so the warp axis is perpendicular to the
    // light. For dir (0, -0.6, 0.8) and light (0, -1, 0) the cosine is 0.6 and the axis (0, 0, 1).
    // A view parallel to the light would leave nothing to normalise, and chooseWarp sends such
    // views to the uniform map.
    const Vector4 axis = lsp_shadow::normalize3(
        {dir.x - l.x * cosGamma, dir.y - l.y * cosGamma, dir.z - l.z * cosGamma, 0.0f});
    const Vector4 eye = lsp_shadow::cameraEye(*camera);
    // The up vector is the reversed light, so light-frame y grows towards the light and z runs
    // along the warp axis. The open side of the focus hull and the depth of the final map both
    // depend on this.
    lightFrame = lsp_shadow::lookAlong(axis, {-l.x, -l.y, -l.z, 0.0f}, eye);
    invertAffine(inverseFrame.m, lightFrame.m);
    viewPlane = {axis.x, axis.y, axis.z, -lsp_shadow::dot3(axis, eye)};
}

Matrix4 S_LSP_FITTER::warpProjection() const {
    // Both quotients fall back when the y tangent is too small: the tangent to the epsilon and the
    // ratio to 1. Otherwise ratio x tanY is simply warpTanX.
    const float tanY = std::fabs(warpTanY) > lsp_shadow::kEpsilon ? warpTanY : lsp_shadow::kEpsilon;
    const float ratio = std::fabs(warpTanY) > lsp_shadow::kEpsilon ? warpTanX / warpTanY : 1.0f;
    float span = warpFar - warpNear;
    // A near and a far that coincide get a small span in place of a division by zero.
    if (!(std::fabs(span) > lsp_shadow::kEpsilon)) span = 0.01f;
    // Depth runs from 0 at warpNear to 1 at warpFar, and w is z. With 10 and 110 the entries are
    // 1.1 and -11: z 10 gives (11 - 11) / 10 = 0 and z 110 gives (121 - 11) / 110 = 1. The
    // negative x is turned back by kLspAxisMatrix.
    return Matrix4{{-1.0f / (ratio * tanY), 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / tanY, 0.0f, 0.0f, 0.0f,
                    0.0f, warpFar / span, 1.0f, 0.0f, 0.0f, -warpNear * warpFar / span, 0.0f}};
}

// Needs the light frame from setupWarp and the sine from chooseWarp. The order inside matters as
// well: move the frame, measure the tangents, build the projection, then collect the focus box.
bool S_LSP_FITTER::fitWarp(const Matrix4* boxes, std::uint32_t count) {
    lsp_shadow::frustumHull(focusHull, *settings, *camera);

    // The frustum's nearest point in the light frame moves to the warp distance.
    float nearestZ = lsp_shadow::kEmpty;
    for (const Vector4& corner : focusHull.corners) {
        nearestZ = std::min(nearestZ, lsp_shadow::mul(corner, lightFrame).z);
    }
    const float zn = camera->nearDistance;
    const float zf = camera->farDistance;
    const float sinGamma = std::max(settings->sinGamma, lsp_shadow::kEpsilon);
    // With near 1, far 100 and a sine of 1 the distance is 1 + 10 = 11; a sine of 0.5 doubles it
    // to 22. The closer the view runs to the light, the farther back the centre of projection lies
    // and the weaker the warp gets.
    optimalDistance = (zn + std::sqrt(std::max(zn * zf, 0.0f))) / sinGamma;
    // The shift is on the right, so it acts along the light frame's own z. A nearest corner at 3
    // and a distance of 11 move the frame by 8, which puts the frustum at positive z.
    lightFrame = lsp_shadow::product(
        lightFrame, lsp_shadow::translation(0.0f, 0.0f, optimalDistance - nearestZ));
    invertAffine(inverseFrame.m, lightFrame.m);

    warpTanX = 0.0f;
    warpTanY = 0.0f;
    warpNear = lsp_shadow::kEmpty;
    warpFar = -lsp_shadow::kEmpty;
    // The frustum is measured again in the moved frame. Taking absolute values makes the warp
    // frustum symmetric about the axis.
    for (const Vector4& corner : focusHull.corners) {
        const Vector4 p = lsp_shadow::mul(corner, lightFrame);
        if (std::fabs(p.z) > lsp_shadow::kEpsilon) {
            warpTanX = std::max(warpTanX, std::fabs(p.x / p.z));
            warpTanY = std::max(warpTanY, std::fabs(p.y / p.z));
        }
        warpNear = std::min(warpNear, p.z);
        warpFar = std::max(warpFar, p.z);
    }
    // Capped before the projection is built from it. The cap does not cut objects off: points
    // beyond it project outside [-1, 1] in y, and that axis becomes the map's depth, which
    // carryFocusBack does not limit.
    warpTanY = std::min(warpTanY, kLspMaxWarpTanY);
    const Matrix4 projection = warpProjection();
    warpMatrix = lsp_shadow::product(projection, kLspAxisMatrix);

    // The focus box is collected without the axis matrix, as carryFocusBack inverts the bare
    // projection and swaps the axes itself.
    const Matrix4 toWarp = lsp_shadow::product(lightFrame, projection);
    lsp_shadow::resetBox(focusMin, focusMax);
    bool found = false;
    Vector4 clipped[S_SHADOW_HULL::kMaxPoints];
    for (std::uint32_t i = 0; boxes != nullptr && i < count; ++i) {
        S_SHADOW_HULL hull;
        // Boxes and focus hull are still both in world space here. carryFocusBack replaces the
        // hull, so it can run only after the last of these clips.
        makeBoxHull(hull, boxes[i]);
        const std::uint32_t n = clipHullByHull(hull, focusHull, clipped);
        for (std::uint32_t k = 0; k < n; ++k)
            lsp_shadow::growPoint(focusMin, focusMax, lsp_shadow::project(clipped[k], toWarp));
        found = found || n > 0;
    }
    armed = found;
    // Without points the focus box stays empty and the callbacks accept nothing.
    if (found) carryFocusBack(projection);
    return found;
}

void S_LSP_FITTER::carryFocusBack(const Matrix4& projection) {
    // Copies, because focusMin and focusMax are overwritten at the end.
    const Vector4 lo = focusMin;
    const Vector4 hi = focusMax;
    // The inverse of the projection: 1 / m00, 1 / m11, and z from m22 and m32 (w = 1 / z).
    const float* p = projection.m;
    // Bit 4 of the corner number picks x, bit 2 picks y and bit 1 picks z.
    for (int i = 0; i < 8; ++i) {
        const Vector4 q{(i & 4) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 1) ? hi.z : lo.z, 1.0f};
        // Projected depth is p[10] + p[14] / z, solved here for z. With near 10 and far 110 a
        // depth of 0.5 gives -11 / (0.5 - 1.1) = 18.3. A zero denominator would be a point at
        // infinity and is set to z 0.
        const float denominator = q.z - p[10];
        const float z = std::fabs(denominator) > 0.0f ? p[14] / denominator : 0.0f;
        focusHull.corners[i] = {q.x * z / p[0], q.y * z / p[5], z, 1.0f};
    }
    // Planes on the box's sides, carried back through the transpose of the projection.
    const Vector4 sides[6] = {{1, 0, 0, -lo.x}, {-1, 0, 0, hi.x}, {0, 1, 0, -lo.y},
                              {0, -1, 0, hi.y}, {0, 0, 1, -lo.z}, {0, 0, -1, hi.z}};
    // The planes face inwards: a point inside gives a value of zero or more. The divide by w may
    // be left out because w is z, which is positive in front of the warp's centre and so keeps the
    // sign.
    for (int k = 0; k < 6; ++k) {
        const Vector4& s = sides[k];
        Vector4 plane{p[0] * s.x + p[1] * s.y + p[2] * s.z + p[3] * s.w,
                      p[4] * s.x + p[5] * s.y + p[6] * s.z + p[7] * s.w,
                      p[8] * s.x + p[9] * s.y + p[10] * s.z + p[11] * s.w,
                      p[12] * s.x + p[13] * s.y + p[14] * s.z + p[15] * s.w};
        // Unit normals make a plane's value a true light-frame distance. A plane without a normal
        // is stored as it is.
        const float length = std::sqrt(lsp_shadow::dot3(plane, plane));
        if (length > 0.0f) {
            plane = {plane.x / length, plane.y / length, plane.z / length, plane.w / length};
        }
        focusHull.planes[k] = plane;
    }
    // The side towards the light stays open: casters between the light and the focus region
    // still shadow it. Corners and edges on that side drop out with it.
    focusHull.planeMask = 55;
    // Gives the three planes that meet at a corner, numbered as in sides: minimum x, maximum x,
    // minimum y and so on. The mask 55 is binary 110111, so plane 3, the maximum y, is the one
    // switched off.
    auto cornerPlanes = [](int i) {
        return (1u << ((i & 4) ? 1 : 0)) | (1u << ((i & 2) ? 3 : 2)) | (1u << ((i & 1) ? 5 : 4));
    };
    focusHull.cornerMask = 0;
    for (int i = 0; i < 8; ++i) {
        // A corner stays when all three of its planes are active. That drops 2, 3, 6 and 7 and
        // leaves 0x33.
        if ((cornerPlanes(i) & ~focusHull.planeMask) == 0) focusHull.cornerMask |= 1u << i;
    }
    focusHull.edgeMask = 0;
    for (int e = 0; e < 12; ++e) {
        const std::uint32_t shared =
            cornerPlanes(S_SHADOW_HULL::kEdges[e][0]) & cornerPlanes(S_SHADOW_HULL::kEdges[e][1]);
        // An edge needs just the planes that both its ends share. One running towards the light
        // shares an x and a z plane, so it stays although one of its ends was dropped.
        if ((shared & ~focusHull.planeMask) == 0) focusHull.edgeMask |= 1u << e;
    }
    // The box in warpMatrix space: x -> -x, y -> z - 0.5, z -> 1 - y.
    focusMin = {std::max(-hi.x, -1.0f), std::max(lo.z - 0.5f, -0.5f), 1.0f - hi.y, 1.0f};
    // Negating x and y swaps their ends: hi.y of 0.1 becomes the smallest z, 0.9. Depth along the
    // light is not limited here.
    focusMax = {std::min(-lo.x, 1.0f), std::min(hi.z - 0.5f, 0.5f), 1.0f - lo.y, 1.0f};
}

bool S_LSP_FITTER::takePointStore(SShadowWorkBuffer* frameAllocator, std::uint32_t count) {
    // Cleared first, so a failed take leaves no store behind.
    points = nullptr;
    pointCount = 0;
    pointCapacityBytes = 0;
    pointsDropped = false;
    if (frameAllocator == nullptr || count == 0) return false;
    // Sized in size_t, which holds every 32-bit count times the per-object bytes.
    static_assert(std::numeric_limits<std::size_t>::max() / kLspStoreBytesPerObject >
                  std::numeric_limits<std::uint32_t>::max());
    const std::size_t bytes = static_cast<std::size_t>(count) * kLspStoreBytesPerObject;
    void* store = frameAllocator->take(bytes, 16);
    if (store == nullptr) return false;
    // The memory stays the allocator's and is not freed here. Its content is undefined beyond
    // pointCount.
    points = static_cast<Vector4*>(store);
    pointCapacityBytes = bytes;
    return true;
}

bool S_LSP_FITTER::accumulateWarped(const Matrix4& box, float& depth) {
    Vector4 clipped[S_SHADOW_HULL::kMaxPoints];
    std::uint32_t count = 0;
    Vector4 warpedMin, warpedMax;
    if (!lsp_shadow::clipWarped(*this, box, clipped, count, warpedMin, warpedMax)) return false;
    // One capacity shared by the frame's objects; an object is not held to a 48-point share.
    const std::size_t capacity = points != nullptr ? pointCapacity() : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const Vector4& p = clipped[i];
        if (pointCount < capacity) {
            points[pointCount++] = p;
        } else {
            // A point without room still counts in the sums and in the receiver box, so the map
            // keeps covering its object. What is lost is the weighted-centre attempt in finish.
            pointsDropped = true;
        }
        if (std::fabs(p.z) > lsp_shadow::kEpsilon) {
            // Near points weigh more. With x 4 at depth 10 and x 6 at depth 20 the weights are
            // 0.01 and 0.0025, and the weighted mean is 0.055 / 0.0125 = 4.4 rather than 5.
            const float inverseSquare = 1.0f / (p.z * p.z);
            weightSums[0] += p.x * inverseSquare;
            weightSums[1] += p.y * inverseSquare;
            weightSums[3] += inverseSquare;
            weightSums[4] += inverseSquare;
        }
    }
    lsp_shadow::growPoint(receiverMin, receiverMax, warpedMin);
    lsp_shadow::growPoint(receiverMin, receiverMax, warpedMax);
    depth = warpedMin.z;
    hit = true;
    return true;
}

// Takes the same decision as accumulateWarped but throws the clipped points away and changes
// nothing in the fitter.
bool S_LSP_FITTER::testWarped(const Matrix4& box, float& depth) const {
    Vector4 clipped[S_SHADOW_HULL::kMaxPoints];
    std::uint32_t count = 0;
    Vector4 warpedMin, warpedMax;
    if (!lsp_shadow::clipWarped(*this, box, clipped, count, warpedMin, warpedMax)) return false;
    depth = warpedMin.z;
    return true;
}

// The receiver box grows by the whole object, including what lies outside the focus box; finish
// cuts it back.
bool S_LSP_FITTER::accumulateUniform(const Matrix4& box, float& depth) {
    Vector4 boxMin, boxMax;
    if (!lsp_shadow::acceptsUniform(*this, box, boxMin, boxMax)) return false;
    lsp_shadow::growPoint(receiverMin, receiverMax, boxMin);
    lsp_shadow::growPoint(receiverMin, receiverMax, boxMax);
    depth = boxMin.z;
    hit = true;
    return true;
}

bool S_LSP_FITTER::testUniform(const Matrix4& box, float& depth) const {
    Vector4 boxMin, boxMax;
    if (!lsp_shadow::acceptsUniform(*this, box, boxMin, boxMax)) return false;
    depth = boxMin.z;
    return true;
}

bool S_LSP_FITTER::finish(Matrix4& out) {
    // reset clears hit and an accepted object sets it.
    if (!hit) {
        std::copy(camera->view, camera->view + 16, out.m);
        out.m[15] = 2.0f * camera->farDistance;
        return false;
    }
    if (!settings->useWarp) {
        const float x0 = std::max(focusMin.x, receiverMin.x);
        // The inner max keeps the range from inverting. Ranges that miss each other give zero
        // width, and orthoOver then leaves out alone.
        const float x1 = std::max(x0, std::min(focusMax.x, receiverMax.x));
        const float y0 = std::max(focusMin.y, receiverMin.y);
        const float y1 = std::max(y0, std::min(focusMax.y, receiverMax.y));
        // The near end is not limited by the focus box, so casters between the light and the focus
        // region stay within the depth range.
        const float z0 = receiverMin.z;
        const float z1 = std::max(z0, std::min(focusMax.z, receiverMax.z));
        // makeOrtho takes half sizes, so the box must be centred first: x from 2 to 6 shifts by -4
        // and has a half width of 2. Depth is not shifted, so z0 and z1 serve as they are.
        lightFrame = lsp_shadow::product(
            lightFrame, lsp_shadow::translation(-(x0 + x1) * 0.5f, -(y0 + y1) * 0.5f, 0.0f));
        lsp_shadow::orthoOver(out, lightFrame, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f, z0, z1);
        minDepth = 3.4028235e+38f;
        return true;
    }
    if (weightSums[3] > 0.0f && !pointsDropped && points != nullptr) {
        // Saved before the loop, which divides weightSums[3] itself and would otherwise change the
        // divisor halfway.
        const float total = weightSums[3];
        for (float& s : weightSums) s /= total;
        // Moves the weighted centre onto the warp axis before the perspective. Depth does not
        // change, so the warp's near and far still hold and warpMatrix can be reused.
        const Matrix4 shift = lsp_shadow::translation(-weightSums[0], -weightSums[1], 0.0f);
        const Matrix4 shiftedWarp = lsp_shadow::product(shift, warpMatrix);
        Vector4 candidateMin, candidateMax;
        lsp_shadow::resetBox(candidateMin, candidateMax);
        for (std::uint32_t i = 0; i < pointCount; ++i) {
            lsp_shadow::growPoint(candidateMin, candidateMax,
                                  lsp_shadow::project(points[i], shiftedWarp));
        }
        // Entries 00, 11, 23 and 33 of the inverse warp projection.
        const Matrix4 projection = warpProjection();
        // From depth = m[10] + m[14] / z follows 1 / z = (depth - m[10]) / m[14], which gives the
        // last two entries.
        const float inverse[4] = {1.0f / projection.m[0], 1.0f / projection.m[5],
                                  1.0f / projection.m[14], -projection.m[10] / projection.m[14]};
        // Strictly smaller, so a tie keeps the unshifted frame.
        if (pointCount > 0 && lsp_shadow::footprint(candidateMin, candidateMax, inverse) <
                                  lsp_shadow::footprint(receiverMin, receiverMax, inverse)) {
            receiverMin = candidateMin;
            receiverMax = candidateMax;
            // The box was measured in the shifted frame, so box and frame have to change together.
            lightFrame = lsp_shadow::product(lightFrame, shift);
        }
    }
    // The centring comes after the warp. It adds the offset times w, which after the divide is the
    // same offset at every depth.
    const Matrix4 m =
        lsp_shadow::product(lsp_shadow::product(lightFrame, warpMatrix),
                            lsp_shadow::translation(-(receiverMin.x + receiverMax.x) * 0.5f,
                                                    -(receiverMin.y + receiverMax.y) * 0.5f, 0.0f));
    lsp_shadow::orthoOver(out, m, (receiverMax.x - receiverMin.x) * 0.5f,
                          (receiverMax.y - receiverMin.y) * 0.5f, receiverMin.z, receiverMax.z);
    return true;
}

// ---- Mapper --------------------------------------------------------------------------------

CLSPShadowMapper::CLSPShadowMapper(IMemoryAllocator* allocator, CShaderParameterBlock* block)
    : CShadowMapper(allocator, block) {
    // The fitter points at this mapper's own members, so a copied mapper's fitter would still
    // refer to the source object.
    fitter.camera = &viewCamera;
    fitter.light = &lightVectorA;
    fitter.settings = &settings;
    lsp_shadow::resetBox(fitter.focusMin, fitter.focusMax);
    lsp_shadow::resetBox(fitter.receiverMin, fitter.receiverMax);
}

bool CLSPShadowMapper::resetBounds() {
    // For other light kinds the fitter keeps what the last directional frame left in it.
    if (lightKind != 1) return false;
    return fitter.reset();
}

bool CLSPShadowMapper::fitToBoxes() {
    bool found = false;
    if (lightKind == 1 && fitter.camera != nullptr && fitter.settings != nullptr) {
        // Comes first, because useWarp picks the path and the warp fit needs this frame's sine.
        settings.chooseWarp(viewCamera, lightVectorA);
        const std::uint32_t count = boxArray != nullptr ? boxCount : 0;
        if (settings.useWarp) {
            fitter.setupWarp();
            found = fitter.fitWarp(boxArray, count);
        } else {
            fitter.setupUniform();
            found = fitter.fitUniform(boxArray, count);
        }
    }
    // The boxes are used up whatever the light kind or the result, so the count must be set again
    // before the next fit.
    boxCount = 0;
    return found;
}

void CLSPShadowMapper::finishFit() {
    if (lightKind == 1) {
        // With nothing hit the matrix is still written, with the camera's view, but the mask tells
        // that there is no map to render.
        renderMask = fitter.finish(lightViewProjection) ? 1u : 0u;
        depthRowsDirty = 1;
    } else {
        renderMask = 0;
    }
    boxCount = 0;
}

ShadowObjectCallback CLSPShadowMapper::getAccumulateCallback(std::int32_t kind,
                                                             SShadowWorkBuffer* frameAllocator,
                                                             std::uint32_t count) {
    if (kind != 1 || count == 0) return nullptr;
    if (!fitter.armed) {
        // Nothing can be accumulated in this frame, so the fallback matrix and a zero renderMask
        // are written now; the caller gets no callback to run.
        finishFit();
        return nullptr;
    }
    if (settings.useWarp) {
        // Without a store there is no callback either, and unlike above the frame is not finished
        // here.
        if (!fitter.takePointStore(frameAllocator, count)) return nullptr;
        // The cast turns a member of this class into the common callback type, so the result may
        // be called only on a CLSPShadowMapper.
        return static_cast<ShadowObjectCallback>(&CLSPShadowMapper::accumulateWarped);
    }
    return static_cast<ShadowObjectCallback>(&CLSPShadowMapper::accumulateUniform);
}

ShadowObjectCallback CLSPShadowMapper::getTestCallback(std::int32_t kind) {
    // No check of armed is needed: after a fit that found nothing the focus box is empty and the
    // test functions reject everything.
    if (kind != 1) return nullptr;
    return settings.useWarp ? static_cast<ShadowObjectCallback>(&CLSPShadowMapper::testWarped)
                            : static_cast<ShadowObjectCallback>(&CLSPShadowMapper::testUniform);
}

// lastDepth changes when the object is accepted; after a 0 it still holds an earlier object's
// depth.
std::uint32_t CLSPShadowMapper::accumulateWarped(const Matrix4& box) {
    return fitter.accumulateWarped(box, lastDepth) ? 1u : 0u;
}

std::uint32_t CLSPShadowMapper::accumulateUniform(const Matrix4& box) {
    return fitter.accumulateUniform(box, lastDepth) ? 1u : 0u;
}

// Shares lastDepth with the accumulate callbacks, so the depth has to be read before the next call
// of either kind.
std::uint32_t CLSPShadowMapper::testWarped(const Matrix4& box) {
    return fitter.testWarped(box, lastDepth) ? 1u : 0u;
}

std::uint32_t CLSPShadowMapper::testUniform(const Matrix4& box) {
    return fitter.testUniform(box, lastDepth) ? 1u : 0u;
}

}  // namespace mgfx
