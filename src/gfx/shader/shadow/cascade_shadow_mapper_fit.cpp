// The cascaded mapper's fitting: one light-space perspective fitter per cascade between its
// splits, the per-object callbacks over the armed cascades, and each cascade's projection.
#include <algorithm>
#include <cmath>
#include <limits>

#include "gfx/shader/shadow/cascade_shadow_mapper.h"

namespace mgfx {

namespace cascade_fit_impl {

// Fits each cascade to its slice of the viewer's depth, offers objects to the cascades that found
// something to fit, and turns the result into matrices and split terms. A frame runs resetBounds,
// fitToBoxes, the accumulate callback for each object, then finishFit. fitToBoxes arms cascades in
// activeMask, accepted objects collect in hitMask, and finishFit publishes that as renderMask for
// drawing and receivers. The fitters read the camera and settings through pointers, so both are
// prepared per cascade just before each fit.
constexpr Matrix4 kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
// Clip space to shadow-texture space, without the half-texel offset.
constexpr Matrix4 kTextureScaleBias{{0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1}};

Matrix4 multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    multiplyMatrix(out.m, a.m, b.m);
    return out;
}

}  // namespace cascade_fit_impl

namespace cfit = cascade_fit_impl;

bool CCascadeLSPShadowMapper::invertMatrix(Matrix4& out, const Matrix4& m) {
    // Gauss-Jordan elimination with partial pivoting, in double precision.
    double a[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m.m[4 * r + c];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        // Only an exactly zero pivot counts as singular; a nearly singular matrix is still
        // inverted, with large values.
        if (a[pivot][c] == 0.0) return false;
        if (pivot != c)
            for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[pivot][k]);
        const double inv = 1.0 / a[c][c];
        for (int k = 0; k < 8; ++k) a[c][k] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == c || a[r][c] == 0.0) continue;
            const double f = a[r][c];
            for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
        }
    }
    // out is written only after success and m is no longer read, so both may be the same matrix.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m[4 * r + c] = static_cast<float>(a[r][c + 4]);
    return true;
}

bool CCascadeLSPShadowMapper::resetBounds() {
    activeMask = 0;
    hitMask = 0;
    if (lightKind != 1) return false;
    bool ok = true;
    // reset() stands left of && so that it runs for each cascade even after an earlier one failed.
    for (std::uint32_t i = 0; i < cascadeCount; ++i) ok = fitters[i].reset() && ok;
    return ok;
}

bool CCascadeLSPShadowMapper::fitToBoxes() {
    activeMask = 0;
    if (lightKind == 1) {
        // Has to see the viewer's full depth range, so it runs before the loop narrows near and
        // far.
        settings.chooseWarp(viewCamera, lightVectorA);
        const std::uint32_t count = boxArray ? boxCount : 0;
        const float ownNear = viewCamera.nearDistance;
        const float ownFar = viewCamera.farDistance;
        for (std::uint32_t i = 0; i < cascadeCount; ++i) {
            const float nearZ = i == 0 ? ownNear : splitDistances[i - 1];
            const float farZ = splitDistances[i];
            // The fitter reads these through its camera pointer. With near 1 and splits 10 and 40,
            // cascade 0 is fitted over 1..10 and cascade 1 over 10..40; the viewer's own range is
            // put back after the loop.
            viewCamera.nearDistance = nearZ;
            viewCamera.farDistance = farZ;
            cascadeSettings[i] = settings;
            cascadeSettings[i].useWarp = settings.useWarp && farZ > nearZ ? 1 : 0;
            S_LSP_FITTER& f = fitters[i];
            if (!f.camera || !f.light || !f.settings) continue;
            bool found;
            if (cascadeSettings[i].useWarp) {
                f.setupWarp();
                found = f.fitWarp(boxArray, count);
            } else {
                f.setupUniform();
                found = f.fitUniform(boxArray, count);
            }
            if (found) activeMask |= 1u << i;
        }
        viewCamera.nearDistance = ownNear;
        viewCamera.farDistance = ownFar;
    }
    // The boxes are used up by the fit, so the next frame starts with an empty list.
    boxCount = 0;
    return activeMask != 0;
}

// ---- Callbacks ---------------------------------------------------------------------------------

ShadowObjectCallback CCascadeLSPShadowMapper::getAccumulateCallback(
    std::int32_t kind, SShadowWorkBuffer* frameAllocator, std::uint32_t count) {
    if (kind != 1 || count == 0) return nullptr;
    if (activeMask == 0) {
        // No object will be offered, so the matrices, split terms and masks are brought up to date
        // now.
        finishFit();
        return nullptr;
    }
    bool anyWarped = false;
    for (std::uint32_t i = 0; i < cascadeCount; ++i)
        anyWarped |= (activeMask & (1u << i)) && cascadeSettings[i].useWarp;
    if (anyWarped) {
        // One store for every cascade, split evenly; sized without wrap-around.
        const std::size_t perCascade = std::size_t{count} * kPointsPerObject;
        const std::size_t limit = std::numeric_limits<std::size_t>::max() / sizeof(Vector4);
        if (!frameAllocator || perCascade > (limit - 16) / kMaxCascades) return nullptr;
        auto* store = static_cast<Vector4*>(
            frameAllocator->take(perCascade * cascadeCount * sizeof(Vector4), 16));
        if (!store) return nullptr;
        for (std::uint32_t i = 0; i < cascadeCount; ++i) {
            S_LSP_FITTER& f = fitters[i];
            // For 100 objects each cascade gets 4800 points, so cascade 1 starts at 4800. Uniform
            // cascades get a share too, which keeps the offset a plain multiple of the index.
            f.points = store + perCascade * i;
            f.pointCount = 0;
            f.pointCapacityBytes = perCascade * sizeof(Vector4);
            f.pointsDropped = false;
        }
    }
    // The pointer is cast to the base type, so it must be called on a mapper of this class.
    return static_cast<ShadowObjectCallback>(&CCascadeLSPShadowMapper::accumulateObject);
}

ShadowObjectCallback CCascadeLSPShadowMapper::getTestCallback(std::int32_t kind) {
    if (kind != 1) return nullptr;
    return static_cast<ShadowObjectCallback>(&CCascadeLSPShadowMapper::testObject);
}

std::uint32_t CCascadeLSPShadowMapper::accumulateObject(const Matrix4& box) {
    return offerObject(box, true);
}

std::uint32_t CCascadeLSPShadowMapper::testObject(const Matrix4& box) {
    return offerObject(box, false);
}

std::uint32_t CCascadeLSPShadowMapper::offerObject(const Matrix4& box, bool store) {
    std::uint32_t taken = 0;
    float nearest = std::numeric_limits<float>::max();
    for (std::uint32_t i = 0; i < cascadeCount; ++i) {
        if (!(activeMask & (1u << i))) continue;
        S_LSP_FITTER& f = fitters[i];
        const bool warped = cascadeSettings[i].useWarp != 0;
        float depth = 0.0f;
        bool accepted;
        if (store)
            accepted = warped ? f.accumulateWarped(box, depth) : f.accumulateUniform(box, depth);
        else
            accepted = warped ? f.testWarped(box, depth) : f.testUniform(box, depth);
        if (!accepted) continue;
        // A cascade that refuses the object keeps its earlier depth, so only entries named in the
        // returned mask belong to this object.
        cascadeDepths[i] = depth;
        nearest = std::min(nearest, depth);
        taken |= 1u << i;
    }
    // Objects accepted at depths 5 and 12 give 5. If all cascades refuse, lastDepth keeps its old
    // value.
    if (taken) lastDepth = nearest;
    // Bits only accumulate here, and a test adds none; without resetBounds, last frame's hits
    // would be drawn again.
    if (store) hitMask |= taken;
    return taken;
}

// ---- Projection --------------------------------------------------------------------------------

void CCascadeLSPShadowMapper::finishFit() {
    for (std::uint32_t i = 0; i < cascadeCount; ++i) {
        // Runs for cascades without hits too, since cascade 0's matrix is needed below even when
        // nothing was drawn into it.
        if (fitters[i].camera && fitters[i].settings) fitters[i].finish(cascadeMatrices[i]);
    }

    // The viewer's depth beyond split 0, as a row over cascade 0's shadow-texture position.
    const Matrix4 shadow0 = cfit::multiply(cascadeMatrices[0], cfit::kTextureScaleBias);
    Matrix4 inverse = cfit::kIdentity;
    if (invertMatrix(inverse, shadow0)) {
        const float d[4] = {viewCamera.view[2], viewCamera.view[6], viewCamera.view[10],
                            viewCamera.view[14] - splitDistances[0]};
        // Each term is a row of the inverse times the depth row, so the dot product with an
        // undivided shadow position gives viewer depth minus split 0: depth 25 with split 10 gives
        // 15. A singular matrix leaves the previous vector in place.
        float* out = splitVector.data();
        for (int r = 0; r < 4; ++r)
            out[r] = inverse.m[4 * r] * d[0] + inverse.m[4 * r + 1] * d[1] +
                     inverse.m[4 * r + 2] * d[2] + inverse.m[4 * r + 3] * d[3];
    }
    // Boundaries on the same scale as splitVector: splits 10, 40, 100 and 250 give 30, 90 and 240.
    splitOffsets = {splitDistances[1] - splitDistances[0], splitDistances[2] - splitDistances[0],
                    splitDistances[3] - splitDistances[0], 0};

    renderMask = hitMask;
    // After a full set of passes dirtyMask holds the cascades drawn last time, so an equal mask
    // means the tiles still fit. Going from 0b11 to 0b01 lays them out again and gives cascade 0
    // the whole atlas.
    if (renderMask != dirtyMask) layoutTiles(renderMask);
    depthRowsDirty = 1;
    boxCount = 0;
}

}  // namespace mgfx
