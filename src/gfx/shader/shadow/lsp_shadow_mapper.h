// The light-space perspective shadow mapper: the engine's mapper for the scene's directional
// light, which warps its light camera towards the viewer unless the view runs nearly along the
// light. Only light kind 1 is handled: for other kinds resetBounds answers false and no callback
// is handed out.
//
// The fitter (S_LSP_FITTER) and its settings (S_LSP_SETTINGS) are plain records so that a mapper
// with several fitters (one per cascade) can drive them the same way: reset, set-up and fit, the
// per-object callbacks, then finish. The fitter refers to a camera record, a light direction and
// the settings; it keeps the frame's points in a store taken from the caller's frame allocator
// and never writes past it. Drawing thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/shader/shadow/shadow_geometry.h"
#include "gfx/shader/shadow/shadow_mapper.h"

namespace mgfx {

// Applied after the warp projection: (x, y, z, w) becomes (-x, z - 0.5 w, w - y, w).
inline constexpr Matrix4 kLspAxisMatrix{{-1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, -0.5f, 1, 1}};
// The largest tangent of the warp frustum along the light: tan(0.03141592815518379).
inline constexpr float kLspMaxWarpTanY = 0.031426265835762024f;
// Bytes of point store per object: 48 points of 16 bytes.
inline constexpr std::size_t kLspStoreBytesPerObject = 768;

struct S_LSP_SETTINGS {
    // The warp is used when |cos gamma| < parallelThreshold, cos gamma = view dir . light.
    float parallelThreshold = 0.99f;
    float closedFormThreshold = 0.99f;
    std::uint8_t focusMode = 0;  // 0: clipped boxes with the weighted centre (the only mode)
    std::uint8_t useOptimalDistance = 1;
    std::uint8_t useWarp = 0;        // this frame's threshold tests
    std::uint8_t useClosedForm = 0;  //
    float sinGamma = 0.0f;           // set while useWarp
    S_SHADOW_CAMERA_FRAME viewFrame{};
    std::uint8_t trailingFlag = 0;

    // cos gamma from the camera's view direction and the light direction: sets useWarp,
    // useClosedForm and (with the warp) sinGamma.
    void chooseWarp(const S_CAMERA& camera, const Vector4& light);
};

struct S_LSP_FITTER {
    Matrix4 lightFrame{};    // the warp's (or the uniform map's) light-space view
    Matrix4 warpMatrix{};    // warp projection x kLspAxisMatrix
    Matrix4 inverseFrame{};  // the inverse of lightFrame
    // focusBox: the region the callbacks cull against; receiverBox: the accepted objects.
    Vector4 focusMin{}, focusMax{};
    Vector4 receiverMin{}, receiverMax{};
    S_SHADOW_HULL focusHull{};
    float warpTanX = 0.0f;
    float warpTanY = 0.0f;
    float warpNear = 3.3e33f;
    float warpFar = -3.3e33f;
    Vector4 viewPlane{};  // the warp axis as a plane through the eye
    S_CAMERA* camera = nullptr;
    const Vector4* light = nullptr;  // direction, w 0
    S_LSP_SETTINGS* settings = nullptr;
    // The frame's point store (light-frame points); taken per frame by takePointStore.
    Vector4* points = nullptr;
    std::uint32_t pointCount = 0;
    std::size_t pointCapacityBytes = 0;
    // A point found the store full this frame: finish then tries no weighted centre.
    bool pointsDropped = false;
    float optimalDistance = 0.0f;
    // sum x/z^2, sum y/z^2, 0, sum 1/z^2, sum 1/z^2 over the accepted points.
    float weightSums[5] = {};
    bool armed = false;
    bool hit = false;
    float minDepth = 3.4028235e+38f;

    // Clears the boxes, flags, sums and the point store; false (nothing done) without a camera,
    // light or settings.
    bool reset();
    // Uniform map: the view frame, the camera's view matrix rebuilt from it, the light view.
    void setupUniform();
    // The focus box in light-frame space from the boxes clipped by the viewer's frustum; arms the
    // fitter and answers true when any point was found.
    bool fitUniform(const Matrix4* boxes, std::uint32_t count);
    // Warped map: the view frame and view matrix as above, the light frame along the warp axis.
    void setupWarp();
    // The warp frustum and matrix, then the focus box in warped space and the focus hull carried
    // back into light-frame space; arms the fitter when any point was found.
    bool fitWarp(const Matrix4* boxes, std::uint32_t count);
    // The warp projection built from warpTanX, warpTanY, warpNear and warpFar (x mirrored).
    Matrix4 warpProjection() const;
    // From a focus box in projection space: the focus hull in light-frame space (the side
    // towards the light left open), then the box in warpMatrix space, x limited to [-1, 1] and
    // y to [-0.5, 0.5].
    void carryFocusBack(const Matrix4& projection);
    // Takes room for count objects' points from the frame allocator; false (no store) when that
    // many bytes cannot be had.
    bool takePointStore(SShadowWorkBuffer* frameAllocator, std::uint32_t count);
    std::size_t pointCapacity() const { return pointCapacityBytes / sizeof(Vector4); }

    // The per-object tests. The accumulate forms grow the receiver box (the warped one also
    // stores the points and their weights) and set hit; all write the object's nearest depth
    // into depth when they accept it.
    bool accumulateWarped(const Matrix4& box, float& depth);
    bool testWarped(const Matrix4& box, float& depth) const;
    bool accumulateUniform(const Matrix4& box, float& depth);
    bool testUniform(const Matrix4& box, float& depth) const;

    // Builds the light view-projection into out: the camera's view with its last element
    // 2 x far when nothing was hit, out kept when the box is degenerate. Answers hit.
    bool finish(Matrix4& out);
};

class CLSPShadowMapper : public CShadowMapper {
public:
    CLSPShadowMapper(IMemoryAllocator* allocator, CShaderParameterBlock* block);

    bool fitToBoxes() override;
    void finishFit() override;
    ShadowObjectCallback getAccumulateCallback(std::int32_t kind, SShadowWorkBuffer* frameAllocator,
                                               std::uint32_t count) override;
    ShadowObjectCallback getTestCallback(std::int32_t kind) override;
    bool resetBounds() override;

    // The callbacks handed out (non-zero: the object lies in the light volume).
    std::uint32_t accumulateWarped(const Matrix4& box);
    std::uint32_t accumulateUniform(const Matrix4& box);
    std::uint32_t testWarped(const Matrix4& box);
    std::uint32_t testUniform(const Matrix4& box);

    S_LSP_FITTER fitter;
    S_LSP_SETTINGS settings;
};

}  // namespace mgfx
