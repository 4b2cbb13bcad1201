// The cascaded light-space perspective shadow mapper: the viewer's depth range split into up to
// four cascades, each fitted by its own warping fitter and drawn into its own tile of one atlas
// texture. Directional light (kind 1) only. Drawing thread only.
//
// The owner sets the cascade count (setCascadeCount, 1 to 4, default 2) and the far distance of
// each cascade (setSplitDistances, all 0 at first); cascade i covers [split i - 1, split i],
// cascade 0 starting at the viewer's near. A cascade whose far split is not beyond its near is
// fitted uniformly. Every tile keeps a one-texel border that is never drawn.
#pragma once

#include <cstdint>

#include "gfx/shader/shadow/lsp_shadow_mapper.h"

namespace mgfx {

class CShaderStateManager;

class CCascadeLSPShadowMapper : public CShadowMapper {
public:
    static constexpr std::uint32_t kMaxCascades = 4;
    static constexpr std::uint32_t kPointsPerObject = S_SHADOW_HULL::kMaxPoints;

    // A tile of the atlas in texels.
    struct STileRect {
        std::int32_t x, y, width, height;
    };

    CCascadeLSPShadowMapper(IMemoryAllocator* allocator, CShaderParameterBlock* block);

    // ---- Operations ------------------------------------------------------------------------
    // The base binding, then the whole atlas laid out for cascadeCount tiles; masks reset.
    bool setShadowTarget(CDX9Texture* texture, CDX9Surface* companion,
                         std::int32_t unused) override;
    bool reservedA(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {
        return false;
    }
    // Fits every cascade between its splits; true when any cascade found focus points.
    bool fitToBoxes() override;
    // Each cascade's matrix, the split terms, renderMask and the atlas of the rendered cascades.
    void finishFit() override;
    // Kind 1 only: the callback that offers an object to every armed cascade and answers the
    // mask of cascades that took it. With the warp the point store (48 points per object per
    // cascade) comes from frameAllocator; none when it does not fit.
    ShadowObjectCallback getAccumulateCallback(std::int32_t kind, SShadowWorkBuffer* frameAllocator,
                                               std::uint32_t count) override;
    ShadowObjectCallback getTestCallback(std::int32_t kind) override;
    // Pass i draws cascade i into its tile; the atlas is cleared on pass 0 only.
    bool beginShadowPass(CDX9GraphicsDevice* device, std::uint32_t pass) override;
    void endShadowPass(CDX9GraphicsDevice* device) override;
    // Kind 1 only: resets every cascade's fitter and both cascade masks.
    bool resetBounds() override;
    // applyReceiverState with the receiver's state manager (else the shared one), its shadow
    // mode, its shadow-receiving flag and its immediate-commit flag (mode 0 without a receiver).
    void applyToReceiver(CShader* receiver) override;
    // The matrix of a cascade: cascade 0's, or a rendered cascade's; diag(0, 0, 0, 1) else.
    virtual Matrix4 getCascadeMatrix(std::uint32_t index) const;

    // ---- Non-virtual -----------------------------------------------------------------------
    // Clamped to 1..4; the pass count follows, every pass is cleared again and the atlas is laid
    // out anew.
    void setCascadeCount(std::uint32_t count);
    // The far distance of cascades 0 .. count - 1 (at most 4 values; the others are kept).
    void setSplitDistances(const float* distances, std::uint32_t count);
    // How many cascades a receiver in shadow mode 0..18 samples (1 for other modes).
    static std::uint32_t sampledCascadeCount(std::uint32_t shadowMode);
    // The receiver parameters for a receiver in the given shadow mode: vectors 27 and 28, the
    // cascades' shadow matrices, the split terms, the tile rectangles (33) and, for modes above
    // 3 of a receiving shader, the depth rows (mode 9, 37) or the filter block (29). Returns the
    // number of cascades sampled.
    std::uint32_t applyReceiverState(CShaderStateManager& state, std::uint32_t shadowMode,
                                     bool receivesShadows, bool immediateCommit);
    // Lays out n tiles over the bound texture (or the fallback size) and stores them for the
    // cascades of 'cascades' in order (every other cascade gets (0, 0, 1, 1)); then the texture
    // rectangles. False, nothing changed, without a size.
    bool layoutTiles(std::uint32_t cascades);
    // The columns and rows of an atlas of n tiles over width x height.
    static void tileGrid(std::uint32_t n, std::int32_t width, std::int32_t height,
                         std::uint32_t& columns, std::uint32_t& rows);

    // ---- Fields ----------------------------------------------------------------------------
    Matrix4 cascadeMatrices[kMaxCascades] = {};
    Vector4 splitVector{};
    Vector4 splitOffsets{};
    Vector4 cascadeTexRects[kMaxCascades] = {};  // scale x, scale y, offset x, offset y
    S_LSP_SETTINGS settings;  // this frame's threshold tests, shared by the cascades
    // Each cascade's copy of the settings, with the warp off when that cascade was fitted
    // uniformly, so that its callbacks and projection follow its own fit.
    S_LSP_SETTINGS cascadeSettings[kMaxCascades];
    S_LSP_FITTER fitters[kMaxCascades];
    float splitDistances[kMaxCascades] = {};
    std::uint32_t cascadeCount = 2;
    std::uint32_t activeMask = 0;
    std::uint32_t hitMask = 0;
    float cascadeDepths[kMaxCascades] = {};  // the nearest depth per cascade of the last object
    STileRect tileRects[kMaxCascades] = {};
    std::int16_t currentCascade = -1;
    bool sharedTargetMode = false;
    bool separateTextureMode = false;
    // Receiver blocks: two filter vectors per cascade, then the light direction per cascade;
    // the depth rows, two per cascade.
    Vector4 receiverFilter[12] = {};
    Vector4 receiverDepthRows[2 * kMaxCascades] = {};

    // The general inverse; false (out untouched) when m is singular.
    static bool invertMatrix(Matrix4& out, const Matrix4& m);

private:
    std::uint32_t allCascadeBits() const { return (1u << cascadeCount) - 1u; }
    bool textureSize(std::int32_t& width, std::int32_t& height) const;
    void computeTexRects(std::int32_t width, std::int32_t height);
    std::uint32_t offerObject(const Matrix4& box, bool store);
    std::uint32_t accumulateObject(const Matrix4& box);
    std::uint32_t testObject(const Matrix4& box);
};

}  // namespace mgfx
