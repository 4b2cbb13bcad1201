// The cube shadow mapper: the focus region about the light, the per-face objects and depth
// ranges, the face matrices and the six passes into the cube texture.
#include "gfx/shader/shadow/cube_shadow_mapper.h"

#include <algorithm>
#include <cmath>

#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {

namespace cube_shadow_detail {

// Slots of the cube mapper's block: "sbias", then "vLit".
constexpr std::uint32_t kBiasSlot = 0;
constexpr std::uint32_t kLightSlot = 1;
// The receiver's table-0 flag that asks for its constants to be committed at once.
constexpr std::uint32_t kImmediateCommit = 0x400;

// Per face: the axis it looks along, the sign of that axis and its up vector.
struct FaceFrame {
    int axis;
    float sign;
    Vector4 up;
};
// The index is also the cube texture's surface number and the bit in the face masks, so the order
// must match the kFace bits. Entry 4 looks along -z and entry 5 along +z.
constexpr FaceFrame kFaceFrames[CCubeShadowMapper::kFaces] = {
    {0, 1.0f, {0, 1, 0, 0}},   {0, -1.0f, {0, 1, 0, 0}}, {1, 1.0f, {0, 0, 1, 0}},
    {1, -1.0f, {0, 0, -1, 0}}, {2, -1.0f, {0, 1, 0, 0}}, {2, 1.0f, {0, 1, 0, 0}},
};

Vector4 cross(const Vector4& a, const Vector4& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

float dot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The negated test catches a NaN length as well as zero. Both give the zero vector instead of a
// division that spreads NaN.
Vector4 normalize3(const Vector4& v) {
    const float length = std::sqrt(dot3(v, v));
    if (!(length > 0.0f)) return {0, 0, 0, 0};
    return {v.x / length, v.y / length, v.z / length, 0.0f};
}

// The light view of a face: columns X = up x look, Y = look x X and look, from the eye.
Matrix4 faceView(std::uint32_t face, const Vector4& eye) {
    const FaceFrame& frame = kFaceFrames[face];
    Vector4 look{0, 0, 0, 0};
    look.data()[frame.axis] = frame.sign;
    // For face 0, look is (1, 0, 0) and up (0, 1, 0), which gives x = (0, 0, -1) and y = (0, 1,
    // 0). With the light at (2, 3, 4), the point (5, 3, 4) gets view depth 5 - 2 = 3.
    const Vector4 x = normalize3(cross(frame.up, look));
    const Vector4 y = normalize3(cross(look, x));
    return Matrix4{{x.x, y.x, look.x, 0, x.y, y.y, look.y, 0, x.z, y.z, look.z, 0, -dot3(x, eye),
                    -dot3(y, eye), -dot3(look, eye), 1}};
}

// The viewer's frustum as a hull, from the camera record.
void viewerFrustumHull(S_SHADOW_HULL& hull, const S_CAMERA& camera) {
    const Vector4 eye{camera.eye[0], camera.eye[1], camera.eye[2], 1.0f};
    const Vector4 dir =
        normalize3({camera.target[0] - camera.eye[0], camera.target[1] - camera.eye[1],
                    camera.target[2] - camera.eye[2], 0.0f});
    const Vector4 up{camera.up[0], camera.up[1], camera.up[2], 0.0f};
    S_SHADOW_CAMERA_FRAME frame;
    makeCameraFrame(frame, dir, up, eye);
    // Half the vertical extent at distance 1; the aspect widens it to the horizontal one. The
    // angle is in radians, so fovY = 1 gives about 0.546.
    const float tanY = std::tan(camera.fovY * 0.5f);
    makeFrustumHull(hull, frame, camera.nearDistance, camera.farDistance, camera.aspect * tanY,
                    tanY);
}

// The box's axis-aligned extent about the light: centre - light -+ the absolute half axes.
void boxAboutLight(const Matrix4& box, const Vector4& light, float lo[3], float hi[3]) {
    const float centre[3] = {box.m[12] - light.x, box.m[13] - light.y, box.m[14] - light.z};
    for (int k = 0; k < 3; ++k) {
        // The sum of absolute half axes is the tight extent of a rotated box too: axes (1, 1, 0),
        // (-1, 1, 0) and (0, 0, 1) reach 2 in x. With the centre at x = 5 and the light at 2, x
        // runs from 1 to 5.
        const float reach = std::fabs(box.m[k]) + std::fabs(box.m[4 + k]) + std::fabs(box.m[8 + k]);
        lo[k] = centre[k] - reach;
        hi[k] = centre[k] + reach;
    }
}

bool isCubeLightKind(std::int32_t kind) { return kind == 2 || kind == 3; }

}  // namespace cube_shadow_detail

CCubeShadowMapper::CCubeShadowMapper(IMemoryAllocator* allocator, CShaderParameterBlock* block)
    : CShadowMapper(allocator, block) {
    passCount = kFaces;
    // All six bits are set, 0x3F, so each face is cleared once before its first use even if
    // nothing is drawn into it.
    dirtyMask = (1u << kFaces) - 1;
    for (Matrix4& m : faceMatrices) m = Matrix4{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
}

CCubeShadowMapper::~CCubeShadowMapper() { safeRelease(cubeTexture); }

void CCubeShadowMapper::setCubeShadowTarget(CDX9CubeTexture* texture, CDX9Surface* companion) {
    // The new references are taken before the old ones are dropped, so passing the texture already
    // held cannot free it in between.
    if (texture) texture->addRef();
    if (companion) companion->addRef();
    safeRelease(cubeTexture);
    safeRelease(companionSurfaces[0]);
    cubeTexture = texture;
    companionSurfaces[0] = companion;
    // The faces of the new texture hold nothing known: none counts as drawn until the next
    // finishFit, and all are due for a clear.
    renderMask = 0;
    dirtyMask = (1u << passCount) - 1;
}

// A flat texture cannot hold six faces, so it is always refused; targets come in through
// setCubeShadowTarget.
bool CCubeShadowMapper::setShadowTarget(CDX9Texture*, CDX9Surface*, std::int32_t) { return false; }

bool CCubeShadowMapper::resetBounds() {
    // Inverted extremes, so the first point or caster replaces them in the min and max steps. The
    // bounds are emptied even when the light kind is refused. With no focus faces set,
    // classifyObject returns 0 until fitToBoxes has run.
    cubeBounds.focusMin = {3.3e33f, 3.3e33f, 3.3e33f, 1.0f};
    cubeBounds.focusMax = {-3.3e33f, -3.3e33f, -3.3e33f, 1.0f};
    for (std::uint32_t face = 0; face < kFaces; ++face) {
        cubeBounds.faceNear[face] = 3.4028235e+38f;
        cubeBounds.faceFar[face] = 1.1754944e-38f;
    }
    cubeBounds.focusFaceMask = 0;
    cubeBounds.accFaceMask = 0;
    return cube_shadow_detail::isCubeLightKind(lightKind);
}

bool CCubeShadowMapper::fitToBoxes() {
    if (!cube_shadow_detail::isCubeLightKind(lightKind)) return false;
    S_CUBE_SHADOW_BOUNDS& b = cubeBounds;
    // Takes the magnitude, so a negative range of -5 counts as 5.
    float range = std::sqrt(lightRange * lightRange);
    if (!(range >= 0.0f)) range = 0.0f;  // a NaN range reaches no face
    b.lightPosition = {lightVectorA.x, lightVectorA.y, lightVectorA.z, 1.0f};

    S_SHADOW_HULL frustum;
    cube_shadow_detail::viewerFrustumHull(frustum, viewCamera);
    bool found = false;
    for (std::uint32_t i = 0; boxArray != nullptr && i < boxCount; ++i) {
        S_SHADOW_HULL box;
        makeBoxHull(box, boxArray[i]);
        Vector4 points[S_SHADOW_HULL::kMaxPoints];
        // Only the part of each box that the viewer sees widens the focus region. A box outside
        // the frustum gives no points and changes nothing.
        const std::uint32_t n = clipHullByHull(frustum, box, points);
        for (std::uint32_t p = 0; p < n; ++p) {
            for (int k = 0; k < 3; ++k) {
                b.focusMin.data()[k] = std::min(b.focusMin.data()[k], points[p].data()[k]);
                b.focusMax.data()[k] = std::max(b.focusMax.data()[k], points[p].data()[k]);
            }
        }
        found = found || n > 0;
    }
    // The boxes are used up, so the caller has to fill the array again for the next fit.
    boxCount = 0;

    // About the light, within its range: each side the box reaches enables that face.
    static constexpr std::uint32_t kMinusBits[3] = {kFaceMinusX, kFaceMinusY, kFaceMinusZ};
    static constexpr std::uint32_t kPlusBits[3] = {kFacePlusX, kFacePlusY, kFacePlusZ};
    b.focusFaceMask = 0;
    b.farLimit = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float light = b.lightPosition.data()[k];
        // With the light at x = 10, a range of 20 and a focus from x = 4 to 50, lo is -6 and hi is
        // 40 clamped to 20, so both x faces are enabled. If no point was found, the inverted
        // extremes give lo = range and hi = -range, and no face is enabled.
        const float lo = std::clamp(b.focusMin.data()[k] - light, -range, range);
        const float hi = std::clamp(b.focusMax.data()[k] - light, -range, range);
        b.relativeMin.data()[k] = lo;
        b.relativeMax.data()[k] = hi;
        if (lo < 0.0f) b.focusFaceMask |= kMinusBits[k];
        if (hi > 0.0f) b.focusFaceMask |= kPlusBits[k];
        b.farLimit = std::max({b.farLimit, std::fabs(lo), std::fabs(hi)});
    }
    b.farLimit = std::min(b.farLimit, range);
    return found;
}

// Serves both callbacks. The returned mask depends only on the focus region and the box; the depth
// ranges are written only when accumulate is set.
std::uint32_t CCubeShadowMapper::classifyObject(const Matrix4& box, bool accumulate) {
    S_CUBE_SHADOW_BOUNDS& b = cubeBounds;
    if (b.focusFaceMask == 0) return 0;
    float lo[3];
    float hi[3];
    cube_shadow_detail::boxAboutLight(box, b.lightPosition, lo, hi);

    // Wholly beyond the focus region on a side the light looks at: no shadow falls on it.
    for (std::uint32_t face = 0; face < kFaces; ++face) {
        if (!(b.focusFaceMask & (1u << face))) continue;
        const int a = cube_shadow_detail::kFaceFrames[face].axis;
        // On an enabled plus side relativeMax is positive, so no line from the light to a focus
        // point goes past it. A box starting at 7 when the focus ends at 5 therefore cannot shade
        // anything there, and is dropped for every face, not just this one.
        const bool beyond = cube_shadow_detail::kFaceFrames[face].sign > 0.0f
                                ? lo[a] > b.relativeMax.data()[a]
                                : hi[a] < b.relativeMin.data()[a];
        if (beyond) return 0;
    }

    std::uint32_t hit = 0;
    float nearest = 0.0f;
    for (std::uint32_t face = 0; face < kFaces; ++face) {
        if (!(b.focusFaceMask & (1u << face))) continue;
        const int a = cube_shadow_detail::kFaceFrames[face].axis;
        const bool plus = cube_shadow_detail::kFaceFrames[face].sign > 0.0f;
        // Depth along the look direction. A minus face mirrors the extent: lo = -6 and hi = -2
        // become near 2 and far 6.
        const float forwardNear = plus ? lo[a] : -hi[a];
        const float forwardFar = plus ? hi[a] : -lo[a];
        if (!(forwardFar > 0.0f)) continue;
        bool inside = true;
        for (int s = 0; s < 3 && inside; ++s) {
            if (s == a) continue;
            // A face sees 90 degrees, so at depth d it spans -d to d. The test uses the width at
            // the box's far end and may accept a box that just misses the face, but does not lose
            // one that touches it.
            inside = lo[s] <= forwardFar && hi[s] >= -forwardFar;
        }
        if (!inside) continue;
        // A box around the light has a negative near depth, which is raised to the minimum here.
        const float objectNear = std::max(forwardNear, b.minimumNear);
        if (accumulate) {
            b.faceNear[face] = std::min(b.faceNear[face], objectNear);
            b.faceFar[face] = std::max(b.faceFar[face], forwardFar);
            // Holds the depths of the latest object only. Faces outside the returned mask keep an
            // earlier object's value, so read it together with the mask.
            faceDepths[face] = objectNear;
            // hit is still 0 at the first face, which starts the minimum; it must therefore be
            // updated after this line.
            nearest = hit ? std::min(nearest, objectNear) : objectNear;
        }
        hit |= 1u << face;
    }
    if (accumulate && hit) {
        b.accFaceMask |= hit;
        lastDepth = nearest;
    }
    return hit;
}

std::uint32_t CCubeShadowMapper::accumulateObject(const Matrix4& box) {
    return classifyObject(box, true);
}

std::uint32_t CCubeShadowMapper::testObject(const Matrix4& box) {
    return classifyObject(box, false);
}

ShadowObjectCallback CCubeShadowMapper::getAccumulateCallback(std::int32_t kind, SShadowWorkBuffer*,
                                                              std::uint32_t) {
    if (!cube_shadow_detail::isCubeLightKind(kind) ||
        !cube_shadow_detail::isCubeLightKind(lightKind))
        return nullptr;
    // With no focus face there are no casters to gather, so the fit is closed at once. Otherwise
    // renderMask would keep the faces of the previous fit.
    if (cubeBounds.focusFaceMask == 0) {
        finishFit();
        return nullptr;
    }
    return static_cast<ShadowObjectCallback>(&CCubeShadowMapper::accumulateObject);
}

ShadowObjectCallback CCubeShadowMapper::getTestCallback(std::int32_t kind) {
    if (!cube_shadow_detail::isCubeLightKind(kind) ||
        !cube_shadow_detail::isCubeLightKind(lightKind) || cubeBounds.focusFaceMask == 0)
        return nullptr;
    return static_cast<ShadowObjectCallback>(&CCubeShadowMapper::testObject);
}

void CCubeShadowMapper::finishFit() {
    const S_CUBE_SHADOW_BOUNDS& b = cubeBounds;
    std::uint32_t drawn = 0;
    float nearMin = 0.0f;
    float farMax = 0.0f;
    for (std::uint32_t face = 0; face < kFaces; ++face) {
        if (!(b.accFaceMask & (1u << face))) continue;
        const float nearZ = std::max(b.minimumNear, b.faceNear[face]);
        const float farZ = std::min(b.faceFar[face], b.farLimit);
        // Casters wholly past the far limit leave no depth range: the face keeps its matrix.
        if (!(farZ > nearZ)) continue;
        // Depth runs from 0 at nearZ to 1 at farZ: for 1 and 5 the terms are 1.25 and -1.25, so z
        // = 5 gives (6.25 - 1.25) / 5 = 1. The unit scales make a 90 degree view, and the -1
        // mirrors x.
        const Matrix4 projection{{-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, farZ / (farZ - nearZ), 1, 0, 0,
                                  nearZ * farZ / (nearZ - farZ), 0}};
        const Matrix4 view = cube_shadow_detail::faceView(face, b.lightPosition);
        multiplyMatrix(faceMatrices[face].m, view.m, projection.m);
        nearMin = drawn ? std::min(nearMin, nearZ) : nearZ;
        farMax = drawn ? std::max(farMax, farZ) : farZ;
        drawn |= 1u << face;
    }
    if (drawn) {
        farMax = std::min(farMax, b.farLimit);
        // The corner of a cube reaching farMax on each axis lies sqrt(3) * farMax away, so
        // distances from nearMin to that corner map to 0 to 1. For 1 and 5, f is about 0.131.
        // farMax exceeds nearMin whenever a face is drawn, so the divisor is positive.
        const float f = 1.0f / (std::sqrt(3.0f) * farMax - nearMin);
        const Vector4& p = b.lightPosition;
        lightViewProjection = Matrix4{
            {f, 0, 0, 0, 0, f, 0, 0, 0, 0, f, 0, -f * p.x, -f * p.y, -f * p.z, -f * nearMin}};
        lightLookup[0] = {-p.x, -p.y, -p.z, f};
        lightLookup[1] = {-f * nearMin, 0, 0, 0};
    }
    // When no face is drawn this becomes 0, while the matrices and lookup rows keep their earlier
    // values.
    renderMask = drawn;
}

bool CCubeShadowMapper::beginShadowPass(CDX9GraphicsDevice* device, std::uint32_t face) {
    CShaderStateManager* state = CShaderStateManager::instance();
    if (face >= passCount || face >= kFaces || !device || !cubeTexture || !state) return false;
    CDX9Surface* surface = cubeTexture->surface(face);
    if (!surface) return false;

    const std::uint32_t mask = 1u << face;
    const std::uint32_t clear = dirtyMask & mask;
    const std::uint32_t render = renderMask & mask;
    // A face drawn now stays dirty, so it is cleared next time. Once it has no casters it is
    // cleared one last time, its bit drops, and later calls return before touching the device.
    dirtyMask = (dirtyMask & ~mask) | render;
    if (!clear && !render) return false;

    // The cube may still be bound for sampling from the last frame, and Direct3D 9 does not allow
    // a texture to be read while it is the render target.
    for (std::uint32_t stage = 0; stage < 16; ++stage) device->setTextureStage(stage, nullptr);
    if (!device->pushRenderTargets(&surface, companionSurfaces[0], 1, true, clear ? clearFlags : 0u,
                                   0xFFFFFFFFu, 1.0f, 0))
        return false;
    // The push was needed for the clear alone. It is popped here because a caller who gets false
    // must not call endShadowPass.
    if (!render) {
        device->popRenderTargets();
        return false;
    }

    if (CShaderParameterBlock* block = parameterBlock()) {
        const SShaderParamSlot* biasSlot = block->slot(cube_shadow_detail::kBiasSlot);
        float bias[4] = {kDefaultBias[0], kDefaultBias[1], kDefaultBias[2], kDefaultBias[3]};
        // Values already stored inline in the slot win over the defaults. The third is replaced in
        // either case by this fit's depth offset, the same number receivers get in lightLookup.
        if (biasSlot && biasSlot->storage == SHADER_STORAGE_INLINE) {
            for (int i = 0; i < 4; ++i) bias[i] = biasSlot->value.f[i];
        }
        bias[2] = lightLookup[1].x;
        setCachedShaderVector(block, cube_shadow_detail::kBiasSlot, bias);
        setCachedShaderVector(block, cube_shadow_detail::kLightSlot, lightLookup[0].data());
    }
    state->setWorldToProjection(faceMatrices[face].m);
    return true;
}

// Call it only after beginShadowPass returned true, since it pops the targets pushed there.
void CCubeShadowMapper::endShadowPass(CDX9GraphicsDevice* device) {
    if (CShaderStateManager* state = CShaderStateManager::instance())
        state->setWorldToProjection(viewCamera.viewProjection);
    if (device) device->popRenderTargets();
}

void CCubeShadowMapper::applyToReceiver(CShader* receiver) {
    CShaderStateManager* state = receiver && receiver->stateManager()
                                     ? receiver->stateManager()
                                     : CShaderStateManager::instance();
    if (!state) return;
    CShaderParameterBlock* global = state->block(CShaderStateManager::BLOCK_GLOBAL);
    if (!global) return;
    // A width of 0 would divide by zero, so the size constants are then left as they were.
    if (cubeTexture && cubeTexture->m_record.width != 0) {
        const float w = cubeTexture->m_record.width;
        const float size[4] = {1.0f / w, 1.0f / w, w, w};
        const float taps[4] = {-1.5f / w, -1.5f / w, 2.0f / w, 2.0f / w};
        setCachedShaderVector(global, CShaderStateManager::G_SCSM, size);
        setCachedShaderVector(global, CShaderStateManager::G_SCSM2, taps);
    }
    state->setShadowMatrices(lightViewProjection.m, 1);
    global->setDataPointer(CShaderStateManager::G_CBW2S, lightLookup, sizeof lightLookup);
    // finishFit rewrites lightLookup in place at the same address, so both rows are marked on each
    // call.
    markShaderConstantsDirty(global, CShaderStateManager::G_CBW2S, 0, 2);
    // Without a receiver, the matrix and lookup rows are still set for the shared state; only the
    // per-shader part is left out.
    if (!receiver) return;
    if ((receiver->state0().v8 & 1) && receiver->state0().v9 == 8) {
        const float f = depthScale();
        // The radius is divided by the depth scale, and a scale of 0 gives no radius instead of
        // infinity. Only row 2 changes, so only that row is marked below.
        filterOffsets[2] = {0, 0, f != 0.0f ? filterRadius / f : 0.0f, 0};
        global->setDataPointer(CShaderStateManager::G_LPLANE, filterOffsets, sizeof filterOffsets);
        markShaderConstantsDirty(global, CShaderStateManager::G_LPLANE, 2, 1);
        state->setShadowSampleCount(sampleCount);
    }
    if (receiver->state0().flags & cube_shadow_detail::kImmediateCommit) state->commit();
}

}  // namespace mgfx
