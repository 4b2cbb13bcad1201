// The cascaded mapper's atlas, passes and receiver parameters.
#include "gfx/shader/shadow/cascade_shadow_mapper.h"

#include <algorithm>
#include <bit>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_file.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {

namespace cascade_mapper_impl {

// Packs up to four directional-light cascades into tiles of one texture, draws each in its own
// pass and gives receivers the matrices and rectangles to sample them. The fit leaves
// cascadeMatrices and renderMask, which the passes and the receiver parameters then read.
// renderMask names the cascades that took objects, while dirtyMask tracks tiles whose earlier
// contents are still to be cleared. The texture rectangles depend on renderMask, so it has to be
// set before layoutTiles runs. Passes run in ascending order from 0, since that pass does the
// clearing.
constexpr Matrix4 kEmptyMatrix{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
// Clip space to shadow-texture space, without the half-texel offset.
constexpr Matrix4 kTextureScaleBias{{0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1}};
// Indexed by shadow mode and not monotonic: mode 8 gives 4, mode 9 gives 2 and mode 12 gives 1.
constexpr std::uint8_t kSampledCascades[19] = {1, 1, 1, 1, 1, 1, 2, 3, 4, 2,
                                               3, 4, 1, 2, 3, 4, 2, 3, 4};

Matrix4 multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    multiplyMatrix(out.m, a.m, b.m);
    return out;
}

}  // namespace cascade_mapper_impl

namespace cmap = cascade_mapper_impl;

CCascadeLSPShadowMapper::CCascadeLSPShadowMapper(IMemoryAllocator* allocator,
                                                 CShaderParameterBlock* block)
    : CShadowMapper(allocator, block) {
    passCount = cascadeCount;
    // All ones makes the first pass 0 clear the texture, and cannot equal a four-bit hit mask, so
    // the first finishFit lays out the tiles.
    dirtyMask = 0xFFFFFFFFu;
    renderMask = 0;
    for (Matrix4& m : cascadeMatrices) m = cmap::kEmptyMatrix;
    for (std::uint32_t i = 0; i < kMaxCascades; ++i) {
        // The fitters point into this object and see later changes to the camera, the light and
        // their own settings slot. A copied mapper would still have fitters aimed at the
        // original's members.
        fitters[i].camera = &viewCamera;
        fitters[i].light = &lightVectorA;
        fitters[i].settings = &cascadeSettings[i];
    }
}

// ---- Atlas -------------------------------------------------------------------------------------

void CCascadeLSPShadowMapper::tileGrid(std::uint32_t n, std::int32_t width, std::int32_t height,
                                       std::uint32_t& columns, std::uint32_t& rows) {
    columns = 1;
    rows = 1;
    if (n == 2 || n == 3) {
        // The strip runs along the longer side: three tiles over 2048 x 1024 become three columns
        // of 682 texels. A square texture is split into rows.
        if (height < width)
            columns = n;
        else
            rows = n;
    } else if (n == 4) {
        // Compare the smaller tile side of the three shapes; ties keep 2 x 2.
        const std::int32_t wide = std::min(width / 4, height);
        const std::int32_t tall = std::min(width, height / 4);
        const std::int32_t square = std::min(width / 2, height / 2);
        // Starts from one column of four. At 2048 x 512 the smaller sides are wide 512, tall 128,
        // square 256, so four columns win; at 1024 x 1024 they are 256, 256, 512 and 2 x 2 stays;
        // at 512 x 2048 the column of four stays.
        rows = 4;
        if (wide >= tall || square >= tall) {
            columns = 2;
            rows = 2;
            if (tall < wide && square < wide) {
                columns = 4;
                rows = 1;
            }
        }
    }
}

bool CCascadeLSPShadowMapper::textureSize(std::int32_t& width, std::int32_t& height) const {
    width = fallbackWidth;
    height = fallbackHeight;
    // A bound texture overrides the fallback even when its own size is not positive; the result is
    // then false, and layoutTiles stops before touching a rectangle.
    if (const CDX9Texture* texture = shadowTextures[0]) {
        width = texture->m_record.width;
        height = texture->m_record.height;
    }
    return width > 0 && height > 0;
}

bool CCascadeLSPShadowMapper::layoutTiles(std::uint32_t cascades) {
    std::int32_t width = 0, height = 0;
    if (!textureSize(width, height)) return false;
    cascades &= allCascadeBits();
    std::uint32_t columns = 1, rows = 1;
    tileGrid(static_cast<std::uint32_t>(std::popcount(cascades)), width, height, columns, rows);
    const std::int32_t tw = width / static_cast<std::int32_t>(columns);
    const std::int32_t th = height / static_cast<std::int32_t>(rows);
    // Counts only the selected cascades, so tiles are handed out without gaps: with mask 0b101,
    // cascade 2 gets the second tile.
    std::uint32_t tile = 0;
    for (std::uint32_t i = 0; i < kMaxCascades; ++i) {
        if (!(cascades & (1u << i))) {
            tileRects[i] = {0, 0, 1, 1};
            continue;
        }
        const auto c = static_cast<std::int32_t>(tile % columns);
        const auto r = static_cast<std::int32_t>(tile / columns);
        // The origin steps over the one-texel border and the size loses both edges. Two tiles over
        // 2048 x 1024 give {1, 1, 1022, 1022} and {1025, 1, 1022, 1022}.
        tileRects[i] = {1 + c * tw, 1 + r * th, tw - 2, th - 2};
        ++tile;
    }
    computeTexRects(width, height);
    return true;
}

void CCascadeLSPShadowMapper::computeTexRects(std::int32_t width, std::int32_t height) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    for (std::uint32_t i = 0; i < kMaxCascades; ++i) {
        if (i >= cascadeCount) {
            cascadeTexRects[i] = {};
            continue;
        }
        const STileRect& t = tileRects[i];
        const bool previousRendered = i > 0 && (renderMask & (1u << (i - 1)));
        const bool nextRendered = i + 1 < cascadeCount && (renderMask & (1u << (i + 1)));
        std::int32_t span = t.height + 2;
        if (i > 0) span = t.height + 1 + (previousRendered ? 0 : 1);
        std::int32_t top = t.y - 1;
        if (nextRendered) {
            span -= 1;
            top = t.y;
        }
        // The half texel is added here because kTextureScaleBias leaves it out.
        cascadeTexRects[i] = {static_cast<float>(t.width + 2) / w, static_cast<float>(span) / h,
                              static_cast<float>(t.x - 1) / w + 0.5f / w,
                              static_cast<float>(top) / h + 0.5f / h};
    }
}

bool CCascadeLSPShadowMapper::setShadowTarget(CDX9Texture* texture, CDX9Surface* companion,
                                              std::int32_t unused) {
    CShadowMapper::setShadowTarget(texture, companion, unused);
    separateTextureMode = false;
    // The new texture has to be cleared before use, and the full mask forces that on the next pass
    // 0. renderMask is zeroed first because layoutTiles reads it through computeTexRects.
    dirtyMask = 0xFFFFFFFFu;
    renderMask = 0;
    layoutTiles(allCascadeBits());
    return true;
}

void CCascadeLSPShadowMapper::setCascadeCount(std::uint32_t count) {
    if (count < 1) count = 1;
    if (count > kMaxCascades) count = kMaxCascades;
    cascadeCount = count;
    passCount = count;
    dirtyMask = 0xFFFFFFFFu;
    renderMask = 0;
    // Bits of the old count must not survive into the new one; until the next fitToBoxes no
    // cascade is armed and objects are refused.
    activeMask = 0;
    hitMask = 0;
    layoutTiles(allCascadeBits());
}

void CCascadeLSPShadowMapper::setSplitDistances(const float* distances, std::uint32_t count) {
    if (!distances) return;
    // The order of the values is not checked. They take effect at the next fitToBoxes and
    // finishFit.
    for (std::uint32_t i = 0; i < count && i < kMaxCascades; ++i) splitDistances[i] = distances[i];
}

Matrix4 CCascadeLSPShadowMapper::getCascadeMatrix(std::uint32_t index) const {
    if (index >= kMaxCascades) return cmap::kEmptyMatrix;
    if (index == 0 || (renderMask & (1u << index))) return cascadeMatrices[index];
    return cmap::kEmptyMatrix;
}

// ---- Passes ------------------------------------------------------------------------------------

bool CCascadeLSPShadowMapper::beginShadowPass(CDX9GraphicsDevice* device, std::uint32_t pass) {
    // With both masks empty there is nothing to draw and nothing left over to clear, so the target
    // is not touched.
    if ((dirtyMask | renderMask) == 0 || pass >= cascadeCount || pass >= kMaxCascades) return false;
    CDX9Texture* texture = shadowTextures[0];
    CShaderStateManager* state = CShaderStateManager::instance();
    if (!device || !texture || !state) return false;
    CDX9Surface* surface = texture->surface(0);
    if (!surface) return false;

    const std::uint32_t bit = 1u << pass;
    const bool clear = pass == 0 && dirtyMask != 0;
    // Once each pass has run, dirtyMask equals the set drawn this frame, which the next frame must
    // clear. With two cascades, a full mask and renderMask 0b01, pass 0 leaves 0b11 and pass 1
    // leaves 0b01. The clear decision is taken above, before this overwrites the mask.
    dirtyMask = (allCascadeBits() & ~bit & dirtyMask) | (renderMask & bit);
    const bool render = (renderMask & bit) != 0;

    // Direct3D 9 does not allow a texture to be sampled while it is the render target, so the
    // stages are emptied before the push.
    for (std::uint32_t stage = 0; stage < 16; ++stage) device->setTextureStage(stage, nullptr);
    const float clearDepth = device->getCachedViewportMaxZ();
    CDX9Surface* companion = companionSurfaces[0];
    if (depthTextureMode) {
        const bool pushed =
            companion ? device->pushRenderTargets(&companion, surface, 1, true,
                                                  clear ? clearFlags : 0u, 0, clearDepth, 0)
                      : device->pushDepthTarget(surface, true, clear ? (clearFlags & ~15u) : 0u,
                                                clearDepth, 0);
        if (!pushed) return false;
    } else {
        if (!device->pushRenderTargets(&surface, companion, 1, true, clear ? clearFlags : 0u,
                                       0x00FFFFFFu, clearDepth, 0))
            return false;
    }
    // An undrawn cascade still gets this far so that pass 0 can clear. The push is undone here,
    // before any device state is saved or changed.
    if (!render) {
        device->popRenderTargets();
        return false;
    }

    // The masks keep one bit per render target and are read before the setters below change the
    // device's cached values.
    savedColorWrite = 0;
    savedAlphaWrite = 0;
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (device->getCachedColorWriteRGB(i)) savedColorWrite |= std::uint8_t(1u << i);
        if (device->getCachedColorWriteAlpha(i)) savedAlphaWrite |= std::uint8_t(1u << i);
    }
    if (depthTextureMode) {
        savedSlopeScaleBias = device->getCachedSlopeScaleDepthBias();
        savedDepthBias = device->getCachedDepthBias();
        savedAlphaFunction = static_cast<std::int32_t>(device->getCachedAlphaFunc());
        savedAlphaReference = static_cast<std::int32_t>(device->getCachedAlphaRef());
        savedDepthBiasEnable = device->getCachedDepthBiasEnable() != 0;
        const Vector4 b = bias();
        device->setDepthBiasEnable(true);
        device->setDepthBias(b.x * 2.0f, b.y);
        // Scales w to the 0..255 range of an alpha reference and truncates: 0.5 gives 127, and
        // values above 1 stay at 255.
        const float reference = std::min(std::max(b.w * 255.0f, 0.0f), 255.0f);
        device->setAlphaTest(4, static_cast<std::uint32_t>(reference));
        device->setColorWriteEnable(0, false, false);
    } else {
        device->setColorWriteEnable(0, true, true);
    }

    // The tile with its border, less the row shared with a drawn neighbour above or below.
    const STileRect& t = tileRects[pass];
    std::int32_t top = t.y - 1;
    std::int32_t height = t.height + 2;
    if (pass > 0 && (renderMask & (bit >> 1))) {
        top += 1;
        height -= 1;
    }
    if (pass + 1 < cascadeCount && (renderMask & (bit << 1))) height -= 1;
    device->setViewportRect(t.x - 1, top, t.width + 2, height);
    device->setScissorTestEnable(true);
    // Right and bottom are exclusive, so tile {1, 1, 1022, 1022} ends at 1023. The viewport
    // reaches into the border, but the scissor keeps draws out of it.
    device->setScissorRect(t.x, t.y, t.x + t.width, t.y + t.height);

    state->setWorldToProjection(cascadeMatrices[pass].m);
    currentCascade = static_cast<std::int16_t>(pass);
    return true;
}

void CCascadeLSPShadowMapper::endShadowPass(CDX9GraphicsDevice* device) {
    currentCascade = -1;
    CShadowMapper::endShadowPass(device);
}

// ---- Receivers ---------------------------------------------------------------------------------

std::uint32_t CCascadeLSPShadowMapper::sampledCascadeCount(std::uint32_t shadowMode) {
    // sizeof equals the number of entries because each is one byte; a wider element type would let
    // modes past the end through.
    return shadowMode < sizeof cmap::kSampledCascades ? cmap::kSampledCascades[shadowMode] : 1u;
}

void CCascadeLSPShadowMapper::applyToReceiver(CShader* receiver) {
    CShaderStateManager* state = receiver && receiver->stateManager()
                                     ? receiver->stateManager()
                                     : CShaderStateManager::instance();
    if (!state) return;
    if (!receiver) {
        applyReceiverState(*state, 0, false, false);
        return;
    }
    const S_SHADER_STATE0& s0 = receiver->state0();
    applyReceiverState(*state, s0.v9, (s0.v8 & 1) != 0, (s0.flags & 0x400) != 0);
}

std::uint32_t CCascadeLSPShadowMapper::applyReceiverState(CShaderStateManager& state,
                                                          std::uint32_t shadowMode,
                                                          bool receivesShadows,
                                                          bool immediateCommit) {
    using SM = CShaderStateManager;
    // A mode may ask for more cascades than exist: mode 8 wants 4, but with a count of 2 it
    // samples 2.
    const std::uint32_t sampled = std::min(sampledCascadeCount(shadowMode), cascadeCount);
    CShaderParameterBlock* global = state.block(SM::BLOCK_GLOBAL);

    if (const CDX9Texture* texture = receiverTextures[0]) {
        const float w = texture->m_record.width;
        const float h = texture->m_record.height;
        if (global && w > 0 && h > 0) {
            const float size[4] = {1.0f / w, 1.0f / h, w, h};
            // Offsets of -1.5 and 2 texels in texture coordinates; for a width of 1024, about
            // -0.00146 and 0.00195. Without a texture or a size, both vectors keep their last
            // values.
            const float steps[4] = {-1.5f / w, -1.5f / h, 2.0f / w, 2.0f / h};
            setCachedShaderVector(global, SM::G_SCSM, size);
            setCachedShaderVector(global, SM::G_SCSM2, steps);
        }
    }

    Matrix4 shadow[kMaxCascades];
    for (std::uint32_t i = 0; i < kMaxCascades; ++i) {
        // A cascade that drew nothing sends each position to the origin instead of into a tile
        // that belongs to another cascade.
        shadow[i] = (i == 0 || (renderMask & (1u << i)))
                        ? cmap::multiply(cascadeMatrices[i], cmap::kTextureScaleBias)
                        : cmap::kEmptyMatrix;
    }
    state.setShadowMatrices(shadow[0].m, cascadeCount);

    if (global) {
        setCachedShaderVector(global, SM::G_S2VZ, splitVector.data());
        // splitVector alone gives the depth beyond split 0, enough to tell cascade 0 from cascade
        // 1. The further boundaries matter only from three cascades on.
        if (sampled > 2) setCachedShaderVector(global, SM::G_SMDF, splitOffsets.data());
        global->setDataPointer(SM::G_SMOF, cascadeTexRects, sizeof cascadeTexRects);
        markShaderConstantsDirty(global, SM::G_SMOF, 0, kMaxCascades);
    }

    if (global && receivesShadows && shadowMode > 3) {
        if (shadowMode == 9) {
            if (depthRowsDirty) {
                // computeDepthRows leaves its result in depthRow0 and depthRow1, so the mapper's
                // own rows are set aside and put back. The rows are reused until finishFit raises
                // depthRowsDirty again.
                const Vector4 keep0 = depthRow0, keep1 = depthRow1;
                for (std::uint32_t i = 0; i < cascadeCount; ++i) {
                    computeDepthRows(shadow[i]);
                    receiverDepthRows[2 * i] = depthRow0;
                    receiverDepthRows[2 * i + 1] = depthRow1;
                }
                depthRow0 = keep0;
                depthRow1 = keep1;
                depthRowsDirty = 0;
            }
            global->setDataPointer(SM::G_S2LZ, receiverDepthRows, sizeof receiverDepthRows);
            markShaderConstantsDirty(global, SM::G_S2LZ, 0, 2 * sampled);
            state.setShadowDepthScale(getDepthScale());
        } else {
            for (std::uint32_t i = 0; i < cascadeCount; ++i) {
                receiverFilter[2 * i] = shadow[i].transform(filterU);
                receiverFilter[2 * i + 1] = shadow[i].transform(filterV);
            }
            if (shadowMode == 8) {
                for (std::uint32_t i = 0; i < cascadeCount; ++i) {
                    Matrix4 inverse;
                    // The light directions sit behind the eight filter vectors. An undrawn
                    // cascade's matrix is singular, so its entry becomes zero.
                    receiverFilter[2 * kMaxCascades + i] =
                        invertMatrix(inverse, shadow[i]) ? inverse.transform(lightDirectionCopy)
                                                         : Vector4{0, 0, 0, 0};
                }
            }
            global->setDataPointer(SM::G_LPLANE, receiverFilter, sizeof receiverFilter);
            markShaderConstantsDirty(global, SM::G_LPLANE, 0, 2 * sampled);
            if (shadowMode == 8) {
                // The second range starts at 8 whatever the count, so with three sampled cascades
                // vectors 0 to 5 and 8 to 10 are marked.
                markShaderConstantsDirty(global, SM::G_LPLANE, 2 * kMaxCascades, sampled);
                state.setShadowSampleCount(sampleCount);
            }
        }
    }
    // Comes last so that the commit includes the parameters set above.
    if (immediateCommit) state.commit();
    return sampled;
}

}  // namespace mgfx
