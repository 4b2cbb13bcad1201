// The span path's plan of a draw: which pixel stage, samplers, tests and blending it runs,
// resolved once from the draw's states.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/d3d9/programs.h"
#include "platform/d3d9/raster_span.h"
#include "platform/d3d9/texels.h"

namespace d3d9::raster::detail {

namespace {

// Draws whose depth, target or pixel stage the spans do not take are turned down first; the rest
// are copied into a plan, which spanPlanQuick then classifies from the shader, stages, samplers
// and blend fields set before it. rasterSpanPrepare may add unpacked texels later, when the
// batch's items are known. A plan has to start freshly constructed, because flags such as
// needColor1 and needTex are set here but not cleared. It holds pointers to the draw's texture
// bits, sampler states and target, which must outlive it. Draws share just the switch below,
// stored by setSpanPath and loaded by rasterPlanSpans.
std::atomic<bool> spansAllowed{true};

// A colour word as floats, blue first (the order of a target's bytes).
void spanPlanUnpack(D3DCOLOR c, bool srgb, float out[4]) {
    const float* table = rasterSrgbToLinear();
    // Alpha skips the sRGB table even when the colour is decoded. 0x80FF0000 without sRGB gives
    // {0, 0, 1, 128/255}.
    const std::uint32_t b = c & 0xFFu, g = (c >> 8) & 0xFFu, r = (c >> 16) & 0xFFu, a = c >> 24;
    out[0] = srgb ? table[b] : static_cast<float>(b) / 255.0f;
    out[1] = srgb ? table[g] : static_cast<float>(g) / 255.0f;
    out[2] = srgb ? table[r] : static_cast<float>(r) / 255.0f;
    out[3] = static_cast<float>(a) / 255.0f;
}

// Anisotropic filtering counts as plain linear; every other filter value counts as point.
bool spanPlanLinear(DWORD filter) {
    return filter == D3DTEXF_LINEAR || filter == D3DTEXF_ANISOTROPIC;
}

void spanPlanSampler(const Shading& shading, DWORD index, RasterSpanSampler& out) {
    const Texture* texture = shading.textures[index];
    const Sampler& states = shading.samplers[index];
    out.states = &states;
    out.textured = false;
    // Leaving here keeps `textured` false, so the sampler gives its `constant`. The test for zero
    // levels also protects levels[0] and the unsigned levelCount - 1 below.
    if (texture == nullptr || texture->levelCount == 0 || !canDecodeTexels(texture->format)) return;
    out.textured = true;
    out.format = texture->format;
    out.argb = texture->format == D3DFMT_A8R8G8B8 || texture->format == D3DFMT_X8R8G8B8;
    out.opaque = texture->format == D3DFMT_X8R8G8B8;
    out.srgb = states.srgb != 0;
    spanPlanUnpack(states.border, out.srgb, out.border);
    out.addressU = states.addressU;
    out.addressV = states.addressV;
    out.magLinear = spanPlanLinear(states.magFilter);
    out.minLinear = spanPlanLinear(states.minFilter);
    out.lodWidth = static_cast<float>(texture->levels[0].width);
    out.lodHeight = static_cast<float>(texture->levels[0].height);
    out.levelCount = std::min(texture->levelCount, kMaxLevels);
    for (UINT i = 0; i < out.levelCount; ++i) {
        const TextureLevel& l = texture->levels[i];
        RasterSpanLevel& level = out.levels[i];
        level = RasterSpanLevel{};
        // An empty level keeps its slot with null bits, so the indices of the levels after it do
        // not shift.
        if (l.bits == nullptr || l.width == 0 || l.height == 0) continue;
        level.bits = l.bits;
        level.pitch = l.pitch;
        level.width = l.width;
        level.height = l.height;
        level.widthD = l.width;
        level.heightD = l.height;
    }
    const UINT last = out.levelCount - 1;
    // maxMipLevel is the most detailed level allowed, held to the last one there is. With 5
    // levels, a value of 7 gives first = 4; first < last is then false and the mip filter no
    // longer matters.
    const UINT first = states.maxMipLevel < last ? static_cast<UINT>(states.maxMipLevel) : last;
    out.level = first;
    // The level of detail decides between the magnifying and minifying filter, and between levels.
    // If both filters agree and there is one level to choose, each pixel reads `level` the same
    // way and the derivative work can be skipped.
    out.needsLod =
        out.magLinear != out.minLinear || (states.mipFilter != D3DTEXF_NONE && first < last);
}

// The answer has two uses: an unlisted colour op, D3DTOP_DISABLE among them, ends the stage chain,
// while an unlisted alpha op lets the current alpha pass on.
bool spanPlanModelled(DWORD op) {
    switch (op) {
        case D3DTOP_SELECTARG1:
        case D3DTOP_SELECTARG2:
        case D3DTOP_MODULATE:
        case D3DTOP_MODULATE2X:
        case D3DTOP_MODULATE4X:
        case D3DTOP_ADD:
        case D3DTOP_ADDSIGNED:
        case D3DTOP_SUBTRACT:
        case D3DTOP_BLENDDIFFUSEALPHA:
        case D3DTOP_BLENDTEXTUREALPHA:
            return true;
        default:
            return false;
    }
}

RasterSpanArg spanPlanArg(DWORD arg) {
    RasterSpanArg a;
    // The mask splits the source from its modifier bits: D3DTA_TEXTURE | D3DTA_COMPLEMENT gives
    // the texture source with complement set. A source not listed, such as D3DTA_TEMP, reads as
    // zero and does not refuse the draw.
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE:
            a.source = kRasterSpanDiffuse;
            break;
        case D3DTA_CURRENT:
            a.source = kRasterSpanCurrent;
            break;
        case D3DTA_TEXTURE:
            a.source = kRasterSpanTexture;
            break;
        case D3DTA_TFACTOR:
            a.source = kRasterSpanFactor;
            break;
        case D3DTA_SPECULAR:
            a.source = kRasterSpanSpecular;
            break;
        default:
            a.source = kRasterSpanZero;
            break;
    }
    a.replicate = (arg & D3DTA_ALPHAREPLICATE) != 0;
    a.complement = (arg & D3DTA_COMPLEMENT) != 0;
    return a;
}

void spanPlanStages(const Shading& shading, RasterSpanPlan& plan) {
    spanPlanUnpack(shading.textureFactor, false, plan.factor);
    plan.stageCount = 0;
    for (UINT i = 0; i < kStages; ++i) {
        const Stage& stage = shading.stages[i];
        // The chain ends at the first unlisted colour op, so stage i always lands in stages[i] and
        // pairs with samplers[i]. LERP would end it too, which is why rasterPlanSpans refuses LERP
        // before calling this.
        if (!spanPlanModelled(stage.colorOp)) break;
        RasterSpanStage& s = plan.stages[plan.stageCount++];
        s.colorOp = stage.colorOp;
        s.alphaOp = spanPlanModelled(stage.alphaOp) ? stage.alphaOp : 0;
        s.colorArg1 = spanPlanArg(stage.colorArg1);
        s.colorArg2 = spanPlanArg(stage.colorArg2);
        s.alphaArg1 = spanPlanArg(stage.alphaArg1);
        s.alphaArg2 = spanPlanArg(stage.alphaArg2);
        // All four arguments count, even one the op ignores, such as colorArg2 under SELECTARG1;
        // needColor1 and usesTexture may therefore be set for a value that does not reach the
        // result.
        for (const RasterSpanArg* a : {&s.colorArg1, &s.colorArg2, &s.alphaArg1, &s.alphaArg2})
            if (a->source == kRasterSpanSpecular) plan.needColor1 = true;
        // BLENDTEXTUREALPHA takes the texture's alpha as its blend factor without naming the
        // texture as an argument, so the ops are checked as well.
        s.usesTexture =
            s.colorArg1.source == kRasterSpanTexture || s.colorArg2.source == kRasterSpanTexture ||
            s.alphaArg1.source == kRasterSpanTexture || s.alphaArg2.source == kRasterSpanTexture ||
            stage.colorOp == D3DTOP_BLENDTEXTUREALPHA || stage.alphaOp == D3DTOP_BLENDTEXTUREALPHA;
        // The high half of texCoordIndex holds the coordinate generation flags and is dropped:
        // 0x00010001 gives set 1. Sets above 1 are not interpolated and become 2.
        const DWORD set = stage.texCoordIndex & 0xFFFFu;
        s.set = set < 2 ? static_cast<int>(set) : 2;
        if (s.usesTexture) {
            spanPlanSampler(shading, i, plan.samplers[i]);
            // With set 2 the stage samples one fixed point, so it asks for neither interpolated
            // coordinates nor a level of detail.
            if (s.set < 2) {
                plan.needTex[s.set] = true;
                if (plan.samplers[i].textured && plan.samplers[i].needsLod) plan.needsLod = true;
            }
        }
    }
}

// The pixel program's part of the plan; false for a program the stand-in does not know.
bool spanPlanProgram(const Shading& shading, RasterSpanPlan& plan) {
    const DWORD* words = shading.pixelProgram;
    // This has to pass before words[0] and the operand words are read.
    if (!knowsPixelProgram(words, shading.pixelProgramWords)) return false;
    DWORD sampler = kNoRegister;
    switch (words[0]) {
        case kPixelColor:
            plan.shader = RasterSpanShader::kColor;
            break;
        case kPixelCopy:
            plan.shader = RasterSpanShader::kCopy;
            sampler = words[1];
            break;
        case kPixelTextureColor:
            plan.shader = RasterSpanShader::kTextureColor;
            sampler = words[1];
            break;
        case kPixelTextureAlphaColor:
            plan.shader = RasterSpanShader::kTextureAlphaColor;
            sampler = words[1];
            break;
        case kPixel2D: {
            plan.shader = RasterSpanShader::k2D;
            float c[4];
            for (int k = 0; k < 4; ++k)
                c[k] = shading.pixelF ? shading.pixelF[std::size_t{words[1]} * 4 + k] : 0.0f;
            // Constants are stored red first and the plan is blue first, so lanes 0 and 2 swap: c
            // = {1, 0.5, 0, 1} becomes {0, 0.5, 1, 1}. Without a constant table the material is
            // all zero.
            plan.material[0] = c[2];
            plan.material[1] = c[1];
            plan.material[2] = c[0];
            plan.material[3] = c[3];
            // Without boolean constants both switches are off.
            plan.mask = shading.pixelB && shading.pixelB[words[2]] != 0;
            plan.ignoreColour = shading.pixelB && shading.pixelB[words[3]] != 0;
            plan.textured2D = words[4] != kNoRegister;
            // An untextured program leaves `sampler` at kNoRegister, and the sampler set-up after
            // the switch is skipped.
            if (plan.textured2D) sampler = words[4];
            break;
        }
        case kPixelTapSum: {
            // One tap at no offset is the 2D program's texture times a constant colour: its
            // weight times the scale. Other tap sums take the per-pixel path.
            if (words[4] != 1 || words[6] != 0) return false;
            // The tap's offset lives in the vertex constants; when there are none it counts as
            // zero.
            const float* offset =
                shading.vertexF ? shading.vertexF + std::size_t{words[2]} * 4 : nullptr;
            if (offset && (offset[0] != 0.0f || offset[1] != 0.0f)) return false;
            float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            if (words[3] != kNoRegister)
                for (int k = 0; k < 4; ++k)
                    c[k] = shading.pixelF ? shading.pixelF[std::size_t{words[3]} * 4 + k] : 0.0f;
            // The scale multiplies alpha too: weight {0.5, 0.5, 0.5, 1} with scale 2 gives {1, 1,
            // 1, 2}. The material may therefore exceed 1.
            if (words[5] != kNoRegister) {
                const float scale =
                    shading.pixelF ? shading.pixelF[std::size_t{words[5]} * 4] : 0.0f;
                for (float& x : c) x *= scale;
            }
            plan.shader = RasterSpanShader::k2D;
            plan.material[0] = c[2];
            plan.material[1] = c[1];
            plan.material[2] = c[0];
            plan.material[3] = c[3];
            plan.mask = false;
            plan.ignoreColour = true;
            plan.textured2D = true;
            sampler = words[1];
            break;
        }
        default:  // the lit programs among them: 3D draws, left to the per-pixel path
            return false;
    }
    // Whatever register the program names, its sampler is resolved into samplers[0], where the
    // fills and spanPlanQuick look for it. Programs use coordinate set 0.
    if (sampler != kNoRegister) {
        spanPlanSampler(shading, sampler, plan.samplers[0]);
        plan.needTex[0] = true;
        plan.needsLod = plan.samplers[0].textured && plan.samplers[0].needsLod;
    }
    return true;
}

// Texels unpacked for a draw at most (4 MB of floats), and at most this many per pixel the first
// batch covers.
constexpr std::size_t kSpanUnpackLimit = 262144;
constexpr std::size_t kSpanUnpackPerPixel = 2;

void spanPlanUnpackLevel(RasterSpanSampler& s, platform::CrtVector<float>& out,
                         std::int64_t pixels) {
    // Only a sampler that reads one fixed level can be unpacked, as `texels` holds a single level.
    if (!s.textured || s.needsLod || s.texels != nullptr) return;
    const RasterSpanLevel& level = s.levels[s.level];
    if (level.bits == nullptr) return;
    const std::size_t count = std::size_t{level.width} * level.height;
    // A 512 by 512 level is exactly 262144 texels and still passes the first test. A 64 by 64
    // level has 4096, so the batch must cover at least 2048 pixels; a batch of none unpacks
    // nothing.
    if (count > kSpanUnpackLimit || count > kSpanUnpackPerPixel * static_cast<std::size_t>(pixels))
        return;
    out.resize(count * 4);
    float* f = out.data();
    for (UINT y = 0; y < level.height; ++y) {
        for (UINT x = 0; x < level.width; ++x, f += 4) {
            std::uint32_t c;
            if (s.argb) {
                std::memcpy(&c, level.bits + std::size_t{y} * level.pitch + std::size_t{x} * 4, 4);
                // The top byte of X8R8G8B8 carries no alpha, so it is forced to 255 before
                // unpacking.
                if (s.opaque) c |= 0xFF000000u;
            } else {
                c = decodeTexel(s.format, level.bits, level.pitch, x, y);
            }
            // sRGB is decoded here, once per texel, so readers of `texels` must not decode again.
            spanPlanUnpack(c, s.srgb, f);
        }
    }
    // `texels` points into `out`, which the plan owns; resizing that vector later would leave the
    // pointer dangling.
    s.texels = out.data();
}

// A replicated or complemented argument is a different value from its source, so it does not
// match.
bool spanPlanIs(const RasterSpanArg& a, std::uint8_t source) {
    return a.source == source && !a.replicate && !a.complement;
}

// Whether the quick fill takes the plan, and as which 2D colour.
void spanPlanQuick(RasterSpanPlan& plan) {
    plan.quick = false;
    plan.quickSample = false;
    plan.quickMask = false;
    plan.quickIgnore = false;
    for (float& m : plan.quickMaterial) m = 1.0f;
    const RasterSpanSampler& s0 = plan.samplers[0];
    // The quick fill has no choice of level or filter per pixel, and needs a real texture to
    // sample.
    const bool sampleable = s0.textured && !s0.needsLod;
    switch (plan.shader) {
        case RasterSpanShader::kFixed: {
            if (plan.stageCount != 1) break;
            const RasterSpanStage& st = plan.stages[0];
            // Multiplication gives the same bits in either order, so both argument orders match.
            const auto textureAndDiffuse = [](const RasterSpanArg& a, const RasterSpanArg& b) {
                return (spanPlanIs(a, kRasterSpanTexture) && spanPlanIs(b, kRasterSpanDiffuse)) ||
                       (spanPlanIs(a, kRasterSpanDiffuse) && spanPlanIs(b, kRasterSpanTexture));
            };
            // Colour and alpha must both modulate, since the quick formula treats the four lanes
            // alike, and the set must be 0, the one it samples with.
            plan.quick = st.colorOp == D3DTOP_MODULATE && st.alphaOp == D3DTOP_MODULATE &&
                         st.set == 0 && textureAndDiffuse(st.colorArg1, st.colorArg2) &&
                         textureAndDiffuse(st.alphaArg1, st.alphaArg2) && sampleable;
            plan.quickSample = true;
            break;
        }
        case RasterSpanShader::kTextureColor:
            plan.quick = sampleable;
            plan.quickSample = true;
            break;
        case RasterSpanShader::kCopy:
            plan.quick = sampleable;
            plan.quickSample = true;
            plan.quickIgnore = true;
            break;
        case RasterSpanShader::kColor:
            plan.quick = true;
            break;
        case RasterSpanShader::k2D:
            plan.quick = !plan.textured2D || sampleable;
            plan.quickSample = plan.textured2D;
            plan.quickMask = plan.mask;
            plan.quickIgnore = plan.ignoreColour;
            for (int k = 0; k < 4; ++k) plan.quickMaterial[k] = plan.material[k];
            break;
        // kTextureAlphaColor ends up here with `quick` still false and goes to the general fill.
        default:
            break;
    }
    // Both the colour and the alpha half must be this pair. A draw with srcBlendAlpha set to
    // D3DBLEND_ONE becomes kOther, which does not by itself rule out the quick fill.
    const bool alphaPair =
        plan.srcBlend == D3DBLEND_SRCALPHA && plan.destBlend == D3DBLEND_INVSRCALPHA &&
        plan.blendOp == D3DBLENDOP_ADD && plan.srcBlendAlpha == D3DBLEND_SRCALPHA &&
        plan.destBlendAlpha == D3DBLEND_INVSRCALPHA && plan.blendOpAlpha == D3DBLENDOP_ADD;
    plan.quickBlend = !plan.blend ? RasterSpanQuickBlend::kOff
                      : alphaPair ? RasterSpanQuickBlend::kAlpha
                                  : RasterSpanQuickBlend::kOther;
}

}  // namespace

void rasterSpanPrepare(RasterSpanPlan& plan, const RasterItem* items, std::size_t count) {
    if (plan.prepared) return;
    // Set before measuring, so the first batch settles the matter: if it is too small, later
    // batches of the draw do not unpack either.
    plan.prepared = true;
    std::int64_t pixels = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const RasterItem& it = items[i];
        if (it.kind != RasterItemKind::kTriangle || it.maxX < it.minX || it.maxY < it.minY)
            continue;
        // The inclusive bounding box stands in for the covered pixels and overstates them: x
        // 10..19 by y 0..4 counts 50. The cast makes the product 64 bits wide.
        pixels += static_cast<std::int64_t>(it.maxX - it.minX + 1) * (it.maxY - it.minY + 1);
    }
    if (plan.shader == RasterSpanShader::kFixed) {
        for (int i = 0; i < plan.stageCount; ++i)
            if (plan.stages[i].usesTexture)
                spanPlanUnpackLevel(plan.samplers[i], plan.unpacked[i], pixels);
    } else {
        spanPlanUnpackLevel(plan.samplers[0], plan.unpacked[0], pixels);
    }
}

// Every refusal comes before the first write to `plan`, so a false return leaves it as it was.
bool rasterPlanSpans(const RasterContext& ctx, RasterSpanPlan& plan) {
#if !defined(__SSE2__)
    return false;
#endif
    // Relaxed order is enough, because no other data is published through this flag.
    if (!spansAllowed.load(std::memory_order_relaxed)) return false;
    // Depth and stencil, sRGB writes and several targets keep the per-pixel path.
    if (ctx.depthKind != RasterDepthKind::kNone || ctx.srgbWrite) return false;
    if (ctx.targetKind[0] == RasterTargetKind::kNone || ctx.writeMask[0] == 0) return false;
    // A further target whose write mask is 0 receives nothing and does not count.
    for (int t = 1; t < 4; ++t)
        if (ctx.targetKind[t] != RasterTargetKind::kNone && ctx.writeMask[t] != 0) return false;

    const Shading& shading = ctx.state->shading;
    if (shading.pixelProgram != nullptr) {
        if (!spanPlanProgram(shading, plan)) return false;
    } else {
        // Fog and LERP stages keep the per-pixel path.
        if (ctx.fog) return false;
        // This walk must stop where spanPlanStages stops. LERP is tested before spanPlanModelled,
        // which would otherwise take it for the end of the chain; a LERP beyond the real end is
        // not reached and does no harm.
        for (const Stage& stage : shading.stages) {
            if (stage.colorOp == D3DTOP_LERP) return false;
            if (!spanPlanModelled(stage.colorOp)) break;
            if (stage.alphaOp == D3DTOP_LERP) return false;
        }
        plan.shader = RasterSpanShader::kFixed;
        spanPlanStages(shading, plan);
    }

    plan.alphaTest = ctx.alphaTest;
    plan.alphaFunc = ctx.alphaFunc;
    // Only the low byte counts: 0x1FF becomes 255.
    plan.alphaRef = ctx.alphaRef & 0xFFu;
    plan.blend = ctx.blend;
    plan.srcBlend = ctx.srcBlend;
    plan.destBlend = ctx.destBlend;
    plan.blendOp = ctx.blendOp;
    plan.srcBlendAlpha = ctx.srcBlendAlpha;
    plan.destBlendAlpha = ctx.destBlendAlpha;
    plan.blendOpAlpha = ctx.blendOpAlpha;

    const Image& target = ctx.state->colour[0];
    plan.target = target.bits;
    plan.pitch = target.pitch;
    plan.opaqueTarget = ctx.targetKind[0] == RasterTargetKind::kXrgb;
    const DWORD m = ctx.writeMask[0];
    std::uint32_t written = 0;
    // Mask bits 1, 2, 4 and 8 are red, green, blue and alpha, turned into bytes of the colour
    // word. Mask 7 on an A8R8G8B8 target gives keepBits 0xFF000000.
    if (m & 1) written |= 0x00FF0000u;
    if (m & 2) written |= 0x0000FF00u;
    if (m & 4) written |= 0x000000FFu;
    // An X8R8G8B8 target counts its top byte as written whatever the mask says, so the 255 that
    // spanWrite puts there gets through; mask 7 then gives keepBits 0.
    if ((m & 8) || plan.opaqueTarget) written |= 0xFF000000u;
    plan.keepBits = ~written;
    spanPlanQuick(plan);
    return true;
}

}  // namespace d3d9::raster::detail

namespace d3d9::raster {

// The switch is read when a draw is planned, so plans already made are not affected.
void setSpanPath(bool on) { detail::spansAllowed.store(on, std::memory_order_relaxed); }

}  // namespace d3d9::raster
