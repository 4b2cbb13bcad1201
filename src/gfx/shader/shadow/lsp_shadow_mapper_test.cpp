// The light-space perspective shadow mapper: the choice between the warped and the uniform map,
// the warp frustum, the focus box, the weighted-centre candidate, the point store, frames without
// casters, other light kinds, and casters landing inside the map.
#include "gfx/shader/shadow/lsp_shadow_mapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace lsp_shadow_mapper_test {

using mgfx::CLSPShadowMapper;
using mgfx::ShadowObjectCallback;
using mgfx::SShadowWorkBuffer;

constexpr float kPi = 3.14159265f;

// The length is not checked, so the arguments must not all be zero.
Vector4 lspUnit(float x, float y, float z) {
    const float n = std::sqrt(x * x + y * y + z * z);
    return {x / n, y / n, z / n, 0.0f};
}

float lspDot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector4 lspCross(const Vector4& a, const Vector4& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// Leaves the result undivided; callers that go through a perspective divide by w themselves. Like
// the other helpers here it calls none of the mapper's maths, so an error there cannot cancel out
// in the expected values.
Vector4 lspTimes(const Vector4& p, const Matrix4& m) {
    Vector4 r{};
    for (int c = 0; c < 4; ++c) {
        r.data()[c] = p.x * m.m[c] + p.y * m.m[4 + c] + p.z * m.m[8 + c] + p.w * m.m[12 + c];
    }
    return r;
}

// The viewer: eye, unit view direction, up, near, far, vertical field of view, aspect.
struct LspView {
    Vector4 eye;
    Vector4 dir;
    Vector4 up;
    float nearZ = 1.0f;
    float farZ = 80.0f;
    float fovY = kPi / 3.0f;
    float aspect = 1.5f;

    // Normalised because up need not be perpendicular to dir.
    Vector4 right() const {
        const Vector4 r = lspCross(up, dir);
        return lspUnit(r.x, r.y, r.z);
    }
    // The cross product of two perpendicular unit vectors already has unit length.
    Vector4 upward() const { return lspCross(dir, right()); }
    float tanY() const { return std::tan(fovY * 0.5f); }
    // Inside the viewer's frustum, worked out from the view alone.
    bool contains(const Vector4& p) const {
        // Points on the border count as inside. At depth 10 with the default 60 degrees and aspect
        // 1.5, the half width is 10 x 0.577 x 1.5 = 8.66.
        const Vector4 q{p.x - eye.x, p.y - eye.y, p.z - eye.z, 0.0f};
        const float z = lspDot(q, dir);
        return z >= nearZ && z <= farZ && std::fabs(lspDot(q, right())) <= z * tanY() * aspect &&
               std::fabs(lspDot(q, upward())) <= z * tanY();
    }
    // The offsets x and y are world units along the view's axes, not fractions of the frustum, so
    // callers scale them by depth where they want a corner.
    Vector4 at(float z, float x, float y) const {
        const Vector4 r = right();
        const Vector4 u = upward();
        return {eye.x + dir.x * z + r.x * x + u.x * y, eye.y + dir.y * z + r.y * x + u.y * y,
                eye.z + dir.z * z + r.z * x + u.z * y, 1.0f};
    }
};

void lspPlace(CLSPShadowMapper& mapper, const LspView& v, const Vector4& light) {
    mgfx::S_CAMERA& c = mapper.viewCamera;
    const float eye[4] = {v.eye.x, v.eye.y, v.eye.z, 1.0f};
    // Ten units ahead is arbitrary, as the mapper normalises the difference. The camera's view
    // matrix is not filled in, since the set-up rebuilds it.
    const float target[4] = {v.eye.x + v.dir.x * 10, v.eye.y + v.dir.y * 10, v.eye.z + v.dir.z * 10,
                             1.0f};
    const float up[4] = {v.up.x, v.up.y, v.up.z, 0.0f};
    for (int i = 0; i < 4; ++i) {
        c.eye[i] = eye[i];
        c.target[i] = target[i];
        c.up[i] = up[i];
    }
    c.nearDistance = v.nearZ;
    c.farDistance = v.farZ;
    c.fovY = v.fovY;
    c.aspect = v.aspect;
    mapper.lightKind = 1;
    mapper.lightVectorA = light;
}

// A box turned by angle about y: rows are the half axes, row 3 the centre.
Matrix4 lspBox(const Vector4& centre, float hx, float hy, float hz, float angle = 0.0f) {
    // Each row is an axis scaled by its half size. At 90 degrees the x half axis becomes (0, 0,
    // -hx) and the z half axis (hz, 0, 0).
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Matrix4{{hx * c, 0, -hx * s, 0, 0, hy, 0, 0, hz * s, 0, hz * c, 0, centre.x, centre.y,
                    centre.z, 1}};
}

Vector4 lspCorner(const Matrix4& box, int i) {
    Vector4 p{box.m[12], box.m[13], box.m[14], 1.0f};
    for (int row = 0; row < 3; ++row) {
        // Bit 4 gives the sign for row 0, bit 2 for row 1 and bit 1 for row 2, so corner 5 is +x,
        // -y, +z.
        const float sign = (i & (4 >> row)) ? 1.0f : -1.0f;
        p.x += sign * box.m[4 * row];
        p.y += sign * box.m[4 * row + 1];
        p.z += sign * box.m[4 * row + 2];
    }
    return p;
}

// Casters spread through the view with a few reaching out of it, from a fixed seed.
std::vector<Matrix4> lspCasters(const LspView& v, int count, std::uint32_t seed) {
    auto next = [&seed] {
        // Unsigned arithmetic wraps at 2^32 by definition, so the sequence is the same on every
        // platform.
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^24 give a value from 0 up to but not including 1, and a
        // float holds 24 bits exactly.
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    std::vector<Matrix4> boxes;
    for (int i = 0; i < count; ++i) {
        // Depths stay three units off both ends: with near 1 and far 80 they run from 4 to 77.
        const float z = v.nearZ + 3.0f + next() * (v.farZ - v.nearZ - 6.0f);
        const float spanX = z * v.tanY() * v.aspect;
        const float spanY = z * v.tanY();
        // Centres stay within 90 percent of the frustum's half size, but half axes of up to 1.5
        // can still push a box out of it, most easily near the eye where the frustum is narrow.
        const Vector4 centre =
            v.at(z, (next() * 2 - 1) * 0.9f * spanX, (next() * 2 - 1) * 0.9f * spanY);
        boxes.push_back(lspBox(centre, 0.2f + next() * 1.3f, 0.2f + next() * 1.3f,
                               0.2f + next() * 1.3f, next() * kPi));
    }
    return boxes;
}

// Owns the words that the work buffer points into, so the frame must outlive the callbacks and the
// finish that read the store.
struct LspFrame {
    std::vector<Matrix4> boxes;
    std::vector<std::uint32_t> words;
    SShadowWorkBuffer work;
    ShadowObjectCallback accumulate = nullptr;
    ShadowObjectCallback test = nullptr;
    bool fitted = false;
};

// One frame as the scene runs it: reset, fit to the boxes, fetch both callbacks with room for
// count objects.
void lspBegin(CLSPShadowMapper& mapper, LspFrame& frame, std::uint32_t count) {
    EXPECT_TRUE(mapper.resetBounds());
    mapper.boxArray = frame.boxes.data();
    mapper.boxCapacity = static_cast<std::uint32_t>(frame.boxes.size());
    // Set on each run because fitToBoxes puts the count back to zero.
    mapper.boxCount = mapper.boxCapacity;
    frame.fitted = mapper.fitToBoxes();
    // 200 words are 800 bytes per object, a little above the 768 the store takes, and the 64 extra
    // leave room for alignment. A test that needs a tight buffer fills words beforehand and skips
    // this.
    if (frame.words.empty()) frame.words.assign(count * 200 + 64, 0u);
    frame.work =
        SShadowWorkBuffer{frame.words.data(), 0, static_cast<std::uint32_t>(frame.words.size())};
    // Fetched after the fit, which decides between the warped and the uniform callback and whether
    // there is one at all.
    frame.accumulate = mapper.getAccumulateCallback(1, &frame.work, count);
    frame.test = mapper.getTestCallback(1);
}

// ---- The warp choice, the warp frustum and the axis matrix ---------------------------------

TEST(LspShadowMapper, ChoosesWarpBelowParallelThreshold) {
    struct Row {
        const char* what;
        float angleDegrees;  // between the view direction and the light
        bool warp;
    };
    // The threshold 0.99 lies at 8.1 degrees. 8.3 degrees has cosine 0.9895 and warps, 7.9 has
    // 0.9905 and does not. On the far side the absolute value counts: 176 degrees gives 0.998 and
    // 171.5 gives 0.989.
    const Row rows[] = {
        {"across the light", 90.0f, true},
        {"just outside 8.1 degrees", 8.3f, true},
        {"just inside 8.1 degrees", 7.9f, false},
        {"along the light", 3.0f, false},
        {"against the light", 176.0f, false},
        {"nearly against, outside", 171.5f, true},
        {"oblique", 130.0f, true},
    };
    const Vector4 light = lspUnit(0.0f, -1.0f, 0.0f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const float a = row.angleDegrees * kPi / 180.0f;
        // The dot product of this direction with the downward light is cos a, so the row's angle
        // is the angle to the light. The direction has no z part, so the up vector along z is
        // never parallel to it.
        LspView view{{0, 20, 0, 1}, lspUnit(std::sin(a), -std::cos(a), 0.0f), {0, 0, 1, 0}};
        CLSPShadowMapper mapper(nullptr, nullptr);
        lspPlace(mapper, view, light);
        LspFrame frame;
        frame.boxes = lspCasters(view, 12, 7);
        lspBegin(mapper, frame, 12);
        ASSERT_TRUE(frame.fitted);
        EXPECT_EQ(mapper.settings.useWarp != 0, row.warp);
        // Holds because both thresholds start at 0.99.
        EXPECT_EQ(mapper.settings.useClosedForm != 0, row.warp);
        // The map's view-projection shows the choice too: the warp keeps a perspective w.
        for (const Matrix4& box : frame.boxes) (void)(mapper.*frame.accumulate)(box);
        mapper.finishFit();
        ASSERT_EQ(mapper.renderMask, 1u);
        // Entries 3, 7 and 11 feed x, y and z into w. All zero means that w is the same for every
        // point, as in an orthographic map.
        const bool orthographic = mapper.lightViewProjection.m[3] == 0.0f &&
                                  mapper.lightViewProjection.m[7] == 0.0f &&
                                  mapper.lightViewProjection.m[11] == 0.0f;
        EXPECT_EQ(orthographic, !row.warp);
        if (!row.warp) continue;

        const float cosGamma = lspDot(view.dir, light);
        const float sinGamma = std::sqrt(1.0f - cosGamma * cosGamma);
        EXPECT_NEAR(mapper.settings.sinGamma, sinGamma, 1e-5f);
        // At 90 degrees with near 1 and far 80 this is 1 + 8.94 = 9.94; the rows with a smaller
        // sine get a longer distance.
        const float n = (view.nearZ + std::sqrt(view.nearZ * view.farZ)) / sinGamma;
        EXPECT_NEAR(mapper.fitter.optimalDistance, n, n * 1e-5f);
        // The frustum's nearest corner sits at the warp distance in the (moved) light frame.
        float nearest = 1e30f;
        // The eight frustum corners, worked out from the view alone: bit 1 picks the depth, bits 4
        // and 2 the sides, scaled by that depth.
        for (int i = 0; i < 8; ++i) {
            const float z = (i & 1) ? view.farZ : view.nearZ;
            const Vector4 p = view.at(z, ((i & 4) ? 1 : -1) * z * view.tanY() * view.aspect,
                                      ((i & 2) ? 1 : -1) * z * view.tanY());
            nearest = std::fmin(nearest, lspTimes(p, mapper.fitter.lightFrame).z);
        }
        // (the weighted centre may have moved the frame in x and y only)
        EXPECT_NEAR(nearest, n, n * 1e-4f);
        EXPECT_NEAR(mapper.fitter.warpNear, n, n * 1e-4f);
        // Every row here has a wider frustum along the light than the cap allows.
        EXPECT_NEAR(mapper.fitter.warpTanY, 0.0314263f, 1e-7f);
        // Entry 6 carries y into z. The axis matrix turns y into -z, so the projection's 1 / tanY
        // shows up here negated, at about -31.8.
        EXPECT_NEAR(mapper.fitter.warpMatrix.m[6], -1.0f / 0.0314263f, 1e-2f);
    }
}

TEST(LspShadowMapper, AxisMatrixAndWarpMatrix) {
    // The numbers give (-2, 3, 1, 4). Each step is exact in float, so the comparisons can demand
    // equality.
    const Vector4 out = lspTimes({2.0f, 3.0f, 5.0f, 4.0f}, mgfx::kLspAxisMatrix);
    EXPECT_EQ(out.x, -2.0f);
    EXPECT_EQ(out.y, 5.0f - 0.5f * 4.0f);
    EXPECT_EQ(out.z, 4.0f - 3.0f);
    EXPECT_EQ(out.w, 4.0f);

    // No camera, light or settings are needed: warpProjection reads just the four warp values.
    mgfx::S_LSP_FITTER fitter;
    fitter.warpTanX = 0.5f;
    fitter.warpTanY = 0.025f;
    fitter.warpNear = 10.0f;
    fitter.warpFar = 110.0f;
    const Matrix4 p = fitter.warpProjection();
    // Far / span is 110 / 100 = 1.1 and -near x far / span is -1100 / 100 = -11.
    const float expected[16] = {-1.0f / 0.5f, 0, 0, 0, 0, 1.0f / 0.025f, 0, 0, 0, 0, 1.1f, 1, 0, 0,
                                -11.0f,       0};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(p.m[i], expected[i], 1e-4f) << i;
    // Below the epsilon the ratio is 1 and x takes the y tangent.
    fitter.warpTanY = 1e-6f;
    // Both entries now come from the epsilon itself, so they differ in sign alone and compare
    // exactly.
    EXPECT_EQ(fitter.warpProjection().m[0], fitter.warpProjection().m[5] * -1.0f);
}

// ---- The focus box --------------------------------------------------------------------------

TEST(LspShadowMapper, FocusBoxCarriedBackAndLimited) {
    mgfx::S_LSP_FITTER fitter;
    fitter.warpTanX = 0.5f;
    fitter.warpTanY = 0.03f;
    fitter.warpNear = 10.0f;
    fitter.warpFar = 100.0f;
    const Matrix4 p = fitter.warpProjection();
    struct Row {
        const char* what;
        Vector4 lo, hi;          // in projection space
        Vector4 wantLo, wantHi;  // in warped space
    };
    // In the first row x from -0.5 to 0.25 is mirrored to -0.25 to 0.5, and y from -0.3 to 0.1
    // becomes depth 0.9 to 1.3. In the second, x would reach -2 to 3 and y -1.5 to 1.5, so both
    // are cut, while depth 0.6 to 1.2 passes unlimited.
    const Row rows[] = {
        {"inside the limits",
         {-0.5f, -0.3f, 0.2f, 1},
         {0.25f, 0.1f, 0.9f, 1},
         {-0.25f, -0.3f, 0.9f, 1},
         {0.5f, 0.4f, 1.3f, 1}},
        {"wider than the limits",
         {-3.0f, -0.2f, -1.0f, 1},
         {2.0f, 0.4f, 2.0f, 1},
         {-1.0f, -0.5f, 0.6f, 1},
         {1.0f, 0.5f, 1.2f, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Set again before each call, since carryFocusBack replaces the box with its warped form.
        fitter.focusMin = row.lo;
        fitter.focusMax = row.hi;
        fitter.carryFocusBack(p);
        EXPECT_FLOAT_EQ(fitter.focusMin.x, row.wantLo.x);
        EXPECT_FLOAT_EQ(fitter.focusMin.y, row.wantLo.y);
        EXPECT_FLOAT_EQ(fitter.focusMin.z, row.wantLo.z);
        EXPECT_FLOAT_EQ(fitter.focusMax.x, row.wantHi.x);
        EXPECT_FLOAT_EQ(fitter.focusMax.y, row.wantHi.y);
        EXPECT_FLOAT_EQ(fitter.focusMax.z, row.wantHi.z);
        EXPECT_EQ(fitter.focusMin.w, 1.0f);
        EXPECT_EQ(fitter.focusMax.w, 1.0f);
    }

    // The hull of the first row in light-frame space: corners project back onto the box's
    // corners, and the side towards the light (maximum y) is open.
    fitter.focusMin = rows[0].lo;
    fitter.focusMax = rows[0].hi;
    fitter.carryFocusBack(p);
    EXPECT_EQ(fitter.focusHull.planeMask, 55u);
    // 0x33 is corners 0, 1, 4 and 5, those without bit 2, which stands for the side of maximum y.
    EXPECT_EQ(fitter.focusHull.cornerMask, 0x33u);
    for (int i = 0; i < 8; ++i) {
        Vector4 q = lspTimes(fitter.focusHull.corners[i], p);
        EXPECT_NEAR(q.x / q.w, (i & 4) ? rows[0].hi.x : rows[0].lo.x, 1e-4f) << i;
        EXPECT_NEAR(q.y / q.w, (i & 2) ? rows[0].hi.y : rows[0].lo.y, 1e-4f) << i;
        EXPECT_NEAR(q.z / q.w, (i & 1) ? rows[0].hi.z : rows[0].lo.z, 1e-4f) << i;
    }
    auto inside = [&](float qx, float qy, float qz) {
        // A light-frame point that projects to (qx, qy, qz): z from the depth, then x and y.
        const float z = p.m[14] / (qz - p.m[10]);
        // Undoes the divide: projected x is p.m[0] times x over z, so x is qx times z over p.m[0],
        // and y likewise.
        const Vector4 point{qx * z / p.m[0], qy * z / p.m[5], z, 1.0f};
        for (int k = 0; k < 6; ++k) {
            // A plane outside the mask is still stored in the hull but must not take part in the
            // test.
            if (!(fitter.focusHull.planeMask & (1u << k))) continue;
            const Vector4& pl = fitter.focusHull.planes[k];
            // The planes face inwards, so a negative value is outside; the small allowance covers
            // rounding at the border.
            if (pl.x * point.x + pl.y * point.y + pl.z * point.z + pl.w < -1e-4f) return false;
        }
        return true;
    };
    // This point lies within the box on all three axes. Each one after it leaves through a single
    // side: y 5 above 0.1, y -0.5 below -0.3, x 0.4 above 0.25, x -0.6 below -0.5, depth 0.95
    // above 0.9 and depth 0.1 below 0.2.
    EXPECT_TRUE(inside(0.0f, 0.0f, 0.5f));
    EXPECT_TRUE(inside(0.0f, 5.0f, 0.5f));    // towards the light: open
    EXPECT_FALSE(inside(0.0f, -0.5f, 0.5f));  // away from the light
    EXPECT_FALSE(inside(0.4f, 0.0f, 0.5f));
    EXPECT_FALSE(inside(-0.6f, 0.0f, 0.5f));
    EXPECT_FALSE(inside(0.0f, 0.0f, 0.95f));
    EXPECT_FALSE(inside(0.0f, 0.0f, 0.1f));
}

// ---- The weighted-centre candidate ----------------------------------------------------------

struct LspCandidateCase {
    mgfx::S_CAMERA camera;
    Vector4 light{0, -1, 0, 0};
    mgfx::S_LSP_SETTINGS settings;
    Vector4 points[8];
    mgfx::S_LSP_FITTER fitter;

    // Points off to one side at several depths; the receiver box is their warped box.
    LspCandidateCase() {
        // Makes finish take the warped branch; chooseWarp never runs here.
        settings.useWarp = 1;
        // The fitter points into this object, so a case has to be used where it was built and not
        // copied.
        fitter.camera = &camera;
        fitter.light = &light;
        fitter.settings = &settings;
        // Has to come before the values below, as it empties the boxes and clears the sums and the
        // store.
        EXPECT_TRUE(fitter.reset());
        // With the identity the points are light-frame and world points at once, so the tests can
        // send them straight through the finished matrix.
        fitter.lightFrame = Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
        fitter.warpTanX = 0.6f;
        fitter.warpTanY = 0.03f;
        fitter.warpNear = 10.0f;
        fitter.warpFar = 40.0f;
        mgfx::multiplyMatrix(fitter.warpMatrix.m, fitter.warpProjection().m,
                             mgfx::kLspAxisMatrix.m);
        const float xs[2] = {4.0f, 6.0f};
        const float ys[2] = {-0.2f, 0.2f};
        const float zs[2] = {10.0f, 20.0f};
        // The member array stands in for a store from an allocator, with room for exactly the
        // eight points.
        fitter.points = points;
        fitter.pointCapacityBytes = sizeof points;
        for (int i = 0; i < 8; ++i) {
            // All combinations of two values per axis. Both x values occur equally often at each
            // depth, so the weights cancel and the weighted mean is 5 whatever the depths are.
            const Vector4 p{xs[i & 1], ys[(i >> 1) & 1], zs[(i >> 2) & 1], 1.0f};
            points[fitter.pointCount++] = p;
            const float w = 1.0f / (p.z * p.z);
            fitter.weightSums[0] += p.x * w;
            fitter.weightSums[1] += p.y * w;
            fitter.weightSums[3] += w;
            fitter.weightSums[4] += w;
            // The receiver box is measured with the unshifted warp, as accumulateWarped would have
            // left it.
            Vector4 q = lspTimes(p, fitter.warpMatrix);
            q = {q.x / q.w, q.y / q.w, q.z / q.w, 1.0f};
            fitter.receiverMin = {std::fmin(fitter.receiverMin.x, q.x),
                                  std::fmin(fitter.receiverMin.y, q.y),
                                  std::fmin(fitter.receiverMin.z, q.z), 1.0f};
            fitter.receiverMax = {std::fmax(fitter.receiverMax.x, q.x),
                                  std::fmax(fitter.receiverMax.y, q.y),
                                  std::fmax(fitter.receiverMax.z, q.z), 1.0f};
        }
        // Without it finish would return the camera's view and try no candidate.
        fitter.hit = true;
    }
};

TEST(LspShadowMapper, WeightedCentreReplacesOnlyASmallerFootprint) {
    {
        SCOPED_TRACE("smaller: taken");
        LspCandidateCase c;
        const float oldWidth = c.fitter.receiverMax.x - c.fitter.receiverMin.x;
        Matrix4 out{};
        EXPECT_TRUE(c.fitter.finish(out));
        // Centred on x = 5 (the weights are symmetric in y).
        EXPECT_NEAR(c.fitter.lightFrame.m[12], -5.0f, 1e-5f);
        EXPECT_NEAR(c.fitter.lightFrame.m[13], 0.0f, 1e-5f);
        // The points were off to one side, where the perspective spreads them further apart across
        // the depths. Centred on the axis they cover less width.
        EXPECT_LT(c.fitter.receiverMax.x - c.fitter.receiverMin.x, oldWidth);
        // Every stored point lands inside the map.
        for (const Vector4& p : c.points) {
            Vector4 q = lspTimes(p, out);
            EXPECT_LE(std::fabs(q.x / q.w), 1.0f + 1e-4f);
            EXPECT_LE(std::fabs(q.y / q.w), 1.0f + 1e-4f);
        }
    }
    {
        SCOPED_TRACE("not smaller: kept");
        LspCandidateCase c;
        // A receiver box with no extent: no candidate can be smaller.
        c.fitter.receiverMax = c.fitter.receiverMin;
        const Vector4 keptMin = c.fitter.receiverMin;
        Matrix4 out{};
        c.fitter.finish(out);
        EXPECT_EQ(c.fitter.lightFrame.m[12], 0.0f);
        EXPECT_EQ(c.fitter.receiverMin.x, keptMin.x);
        EXPECT_EQ(c.fitter.receiverMax.x, keptMin.x);
    }
    {
        SCOPED_TRACE("store overflowed: not tried");
        LspCandidateCase c;
        // All eight points are still in the store, so the flag alone must stop the attempt.
        c.fitter.pointsDropped = true;
        Matrix4 out{};
        c.fitter.finish(out);
        EXPECT_EQ(c.fitter.lightFrame.m[12], 0.0f);
    }
}

// ---- Frames without casters, other light kinds ----------------------------------------------

TEST(LspShadowMapper, NothingAccumulatedLeavesMapUnrendered) {
    const Vector4 light = lspUnit(0.2f, -1.0f, 0.1f);
    // The first direction is far from the light. The second differs from it by 0.01 in x before
    // normalising, which puts it well inside the threshold.
    const LspView views[] = {
        {{0, 10, 0, 1}, lspUnit(0, -0.3f, 1), {0, 1, 0, 0}},      // warped
        {{0, 10, 0, 1}, lspUnit(0.21f, -1, 0.1f), {0, 0, 1, 0}},  // uniform
    };
    for (const LspView& view : views) {
        for (int noBoxes = 0; noBoxes < 2; ++noBoxes) {
            CLSPShadowMapper mapper(nullptr, nullptr);
            lspPlace(mapper, view, light);
            // Starts at 1 so that the 0 expected below proves that it was written.
            mapper.renderMask = 1;
            LspFrame frame;
            if (!noBoxes) frame.boxes = lspCasters(view, 4, 3);
            lspBegin(mapper, frame, 4);
            SCOPED_TRACE(noBoxes ? "no boxes" : "casters elsewhere");
            SCOPED_TRACE(mapper.settings.useWarp ? "warped" : "uniform");
            if (noBoxes) {
                // Not armed: no callback, and the frame is finished at once.
                EXPECT_FALSE(frame.fitted);
                // lspBegin already asked for the callback, and that request finished the frame.
                // That is why finishFit is called only in the other branch.
                EXPECT_EQ(frame.accumulate, nullptr);
            } else {
                ASSERT_NE(frame.accumulate, nullptr);
                // Far beyond the far side, and far to the side: outside the focus.
                const Vector4 beyond = view.at(400.0f, 0.0f, 0.0f);
                // At depth 40 the half width of the view is about 35, so 500 is far outside the
                // focus.
                const Vector4 aside = view.at(40.0f, 500.0f, 0.0f);
                EXPECT_EQ((mapper.*frame.accumulate)(lspBox(beyond, 1, 1, 1)), 0u);
                EXPECT_EQ((mapper.*frame.accumulate)(lspBox(aside, 1, 1, 1)), 0u);
                EXPECT_EQ((mapper.*frame.test)(lspBox(aside, 1, 1, 1)), 0u);
                // A callback was handed out but accepted nothing, so hit is still false and
                // finishing must give the fallback.
                mapper.finishFit();
            }
            EXPECT_EQ(mapper.renderMask, 0u);
            // The viewer's view (axes right, up', direction), its last element 2 x far.
            const Vector4 r = view.right();
            const Vector4 u = view.upward();
            const Vector4& d = view.dir;
            // The view's axes are the columns and the last row is minus their dot products with
            // the eye. The final entry is 2 x 80 = 160 instead of the 1 of a plain view matrix.
            const float want[16] = {r.x,
                                    u.x,
                                    d.x,
                                    0,
                                    r.y,
                                    u.y,
                                    d.y,
                                    0,
                                    r.z,
                                    u.z,
                                    d.z,
                                    0,
                                    -lspDot(r, view.eye),
                                    -lspDot(u, view.eye),
                                    -lspDot(d, view.eye),
                                    2.0f * view.farZ};
            for (int i = 0; i < 16; ++i) {
                EXPECT_NEAR(mapper.lightViewProjection.m[i], want[i], 1e-4f) << i;
            }
        }
    }
}

TEST(LspShadowMapper, OnlyDirectionalLightsGetCallbacks) {
    const LspView view{{0, 10, 0, 1}, lspUnit(0, -0.3f, 1), {0, 1, 0, 0}};
    for (std::int32_t kind : {0, 2, 3, 4}) {
        SCOPED_TRACE(kind);
        CLSPShadowMapper mapper(nullptr, nullptr);
        lspPlace(mapper, view, lspUnit(0, -1, 0));
        // A directional frame first, so that a fit exists.
        LspFrame frame;
        frame.boxes = lspCasters(view, 4, 5);
        // Leaves the fitter armed, so the refusals below come from the light kind and not from a
        // missing fit.
        lspBegin(mapper, frame, 4);
        ASSERT_NE(frame.accumulate, nullptr);

        mapper.lightKind = kind;
        EXPECT_FALSE(mapper.resetBounds());
        std::vector<std::uint32_t> words(4096, 0u);
        SShadowWorkBuffer work{words.data(), 0, static_cast<std::uint32_t>(words.size())};
        EXPECT_EQ(mapper.getAccumulateCallback(kind, &work, 4), nullptr);
        EXPECT_EQ(mapper.getTestCallback(kind), nullptr);
        // The refusal must come before any store is taken.
        EXPECT_EQ(work.used, 0u);
    }
    // Kind 1 with no objects announced gets none either.
    CLSPShadowMapper mapper(nullptr, nullptr);
    lspPlace(mapper, view, lspUnit(0, -1, 0));
    LspFrame frame;
    frame.boxes = lspCasters(view, 4, 5);
    lspBegin(mapper, frame, 4);
    // This mapper is fitted and of the right kind, so the count of 0 is the sole reason for the
    // refusal.
    EXPECT_EQ(mapper.getAccumulateCallback(1, &frame.work, 0), nullptr);
}

// ---- The point store ------------------------------------------------------------------------

TEST(LspShadowMapper, PointStoreSizeThatCannotBeHadGivesNoCallback) {
    const LspView view{{0, 10, 0, 1}, lspUnit(0, -0.3f, 1), {0, 1, 0, 0}};
    // 768 x 5592406 is 512 past 2^32; 2^32 - 1 objects cannot be had either.
    for (std::uint32_t count : {5592406u, 0xffffffffu, 6u}) {
        SCOPED_TRACE(count);
        CLSPShadowMapper mapper(nullptr, nullptr);
        lspPlace(mapper, view, lspUnit(0, -1, 0));
        LspFrame frame;
        frame.boxes = lspCasters(view, 4, 5);
        // Filled before lspBegin, which otherwise sizes the buffer from the count.
        frame.words.assign(1024, 0u);  // 4 KiB: room for five objects
        lspBegin(mapper, frame, count);
        // The uniform path takes no store and would hand out a callback, so the test means
        // something only while warping.
        ASSERT_TRUE(mapper.settings.useWarp);
        EXPECT_EQ(frame.accumulate, nullptr);
        // A failed take must not use up part of the buffer.
        EXPECT_EQ(frame.work.used, 0u);
        EXPECT_EQ(mapper.fitter.points, nullptr);
    }
}

TEST(LspShadowMapper, PointStoreTakesNoPointBeyondItsCapacity) {
    const LspView view{{0, 10, 0, 1}, lspUnit(0, -0.3f, 1), {0, 1, 0, 0}};
    const Vector4 light = lspUnit(0, -1, 0);
    // Seven small casters wholly in view: eight points each, 56 in all.
    std::vector<Matrix4> casters;
    for (int i = 0; i < 7; ++i)
        casters.push_back(lspBox({8.0f, 4.0f, 12.0f + 4 * i, 1.0f}, 0.4f, 0.4f, 0.4f));

    // Room for seven objects is 336 points and holds all 56. Room for one is 48, so the last eight
    // points, a whole caster, find the store full.
    for (std::uint32_t announced : {7u, 1u}) {
        SCOPED_TRACE(announced);
        CLSPShadowMapper mapper(nullptr, nullptr);
        lspPlace(mapper, view, light);
        LspFrame frame;
        frame.boxes = casters;
        // The fit also sees a box around the whole view, so the casters sit well inside the focus.
        frame.boxes.push_back(lspBox(view.at(40.0f, 0, 0), 200, 200, 200));
        // Exactly the store, then guard words the store must not reach.
        const std::uint32_t storeWords = announced * 192;
        frame.words.assign(storeWords + 64, 0xdeadbeefu);
        lspBegin(mapper, frame, announced);
        ASSERT_NE(frame.accumulate, nullptr);
        // Casters are accepted even after the store is full: the capacity limits what is
        // remembered, not what is drawn.
        for (const Matrix4& box : casters) EXPECT_EQ((mapper.*frame.accumulate)(box), 1u);
        EXPECT_EQ(mapper.fitter.pointCount, announced == 7 ? 56u : 48u);
        EXPECT_EQ(mapper.fitter.pointsDropped, announced != 7);
        // Starts at the buffer's own used mark, so any words spent on alignment are not mistaken
        // for guard words.
        for (std::size_t i = frame.work.used; i < frame.words.size(); ++i) {
            ASSERT_EQ(frame.words[i], 0xdeadbeefu) << i;
        }
        // Copied before finishing, since finish moves the frame when it takes the weighted centre.
        const Matrix4 before = mapper.fitter.lightFrame;
        mapper.finishFit();
        EXPECT_EQ(mapper.renderMask, 1u);
        if (announced == 7) {
            // With every point stored the weighted centre is taken here...
            EXPECT_NE(mapper.fitter.lightFrame.m[12], before.m[12]);
        } else {
            // ...and skipped when points were dropped.
            for (int i = 0; i < 16; ++i) EXPECT_EQ(mapper.fitter.lightFrame.m[i], before.m[i]);
        }
    }
}

// ---- Containment ----------------------------------------------------------------------------

TEST(LspShadowMapper, CastersInViewProjectInsideTheMap) {
    struct Row {
        const char* what;
        LspView view;
        Vector4 light;
        bool warp;
    };
    // The cosine of 5 degrees is 0.996 and that of 10 degrees 0.985, on either side of 0.99.
    const float a = 5.0f * kPi / 180.0f;   // inside the threshold
    const float b = 10.0f * kPi / 180.0f;  // outside it
    const Row rows[] = {
        {"horizontal view, light straight down",
         {{0, 5, 0, 1}, lspUnit(0, 0, 1), {0, 1, 0, 0}},
         lspUnit(0, -1, 0),
         true},
        {"looking down, slanted light",
         {{3, 20, -4, 1}, lspUnit(0.3f, -0.6f, 1), {0, 1, 0, 0}},
         lspUnit(0.3f, -1, 0.2f),
         true},
        {"across a low light",
         {{0, 8, 0, 1}, lspUnit(1, -0.1f, 0), {0, 1, 0, 0}},
         lspUnit(-0.7f, -0.7f, 0.1f),
         true},
        {"10 degrees off the light",
         {{0, 40, 0, 1}, lspUnit(std::sin(b), -std::cos(b), 0), {0, 0, 1, 0}},
         lspUnit(0, -1, 0),
         true},
        {"5 degrees off the light",
         {{0, 40, 0, 1}, lspUnit(std::sin(a), -std::cos(a), 0), {0, 0, 1, 0}},
         lspUnit(0, -1, 0),
         false},
        {"5 degrees off facing the light",
         {{0, -40, 0, 1}, lspUnit(0, std::cos(a), std::sin(a)), {1, 0, 0, 0}},
         lspUnit(0, -1, 0),
         false},
        {"10 degrees off facing the light",
         {{0, -40, 0, 1}, lspUnit(0, std::cos(b), std::sin(b)), {1, 0, 0, 0}},
         lspUnit(0, -1, 0),
         true},
    };
    // Map edges are fitted to the outermost points, so rounding can put a corner slightly past
    // them.
    constexpr float kTolerance = 2e-3f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CLSPShadowMapper mapper(nullptr, nullptr);
        lspPlace(mapper, row.view, row.light);
        LspFrame frame;
        frame.boxes = lspCasters(row.view, 40, 11);
        // A ground slab reaching out of the view on every side.
        frame.boxes.push_back(lspBox(row.view.at(30.0f, 0.0f, -20.0f), 120, 2, 120));
        const std::uint32_t count = static_cast<std::uint32_t>(frame.boxes.size());
        lspBegin(mapper, frame, count);
        ASSERT_TRUE(frame.fitted);
        EXPECT_EQ(mapper.settings.useWarp != 0, row.warp);
        ASSERT_NE(frame.accumulate, nullptr);
        std::vector<bool> taken;
        for (const Matrix4& box : frame.boxes) {
            // The answers are kept because finishing needs all objects accumulated first, and the
            // checks need the finished matrix.
            taken.push_back((mapper.*frame.accumulate)(box) != 0);
        }
        mapper.finishFit();
        ASSERT_EQ(mapper.renderMask, 1u);
        int checked = 0;
        for (std::size_t k = 0; k < frame.boxes.size(); ++k) {
            bool inView = true;
            for (int i = 0; i < 8; ++i)
                inView = inView && row.view.contains(lspCorner(frame.boxes[k], i));
            // A box partly out of view is skipped: in the warped map just its clipped part is sure
            // to be covered.
            if (!inView) continue;
            EXPECT_TRUE(taken[k]) << k;
            if (!taken[k]) continue;
            ++checked;
            for (int i = 0; i < 8; ++i) {
                const Vector4 q =
                    lspTimes(lspCorner(frame.boxes[k], i), mapper.lightViewProjection);
                // Tested before the divisions; a w that is zero or negative would make the checks
                // below meaningless. In the uniform map w is 1.
                ASSERT_GT(q.w, 0.0f);
                EXPECT_LE(std::fabs(q.x / q.w), 1.0f + kTolerance) << k << " corner " << i;
                EXPECT_LE(std::fabs(q.y / q.w), 1.0f + kTolerance) << k << " corner " << i;
                // Depth runs from 0 to 1, while x and y run from -1 to 1.
                EXPECT_GE(q.z / q.w, -kTolerance) << k << " corner " << i;
                EXPECT_LE(q.z / q.w, 1.0f + kTolerance) << k << " corner " << i;
            }
        }
        // Keeps the test from passing because hardly any box was fully in view and so nothing was
        // compared.
        EXPECT_GE(checked, 10);
    }
}

}  // namespace lsp_shadow_mapper_test
