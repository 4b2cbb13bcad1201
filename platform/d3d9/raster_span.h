// The rasteriser's span path: the common states of the 2D and UI draws resolved once per draw,
// then a triangle's rows filled pixel after pixel with SSE2. Each pixel runs the very arithmetic
// of the per-pixel path (raster_fill.cpp, shading.cpp) in the same order and precision, lane by
// lane, so the bytes are the same; states it does not take (depth or stencil, sRGB writes, more
// than one target, unknown programs) leave the draw to the per-pixel path. Colours travel as
// four floats in the order of a target's bytes: blue, green, red, alpha.
// Only the raster_*.cpp files include this.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/crt/crt_alloc.h"
#include "platform/d3d9/raster_setup.h"

namespace d3d9::raster::detail {

// A texture level as one sampler reads it.
struct RasterSpanLevel {
    const std::uint8_t* bits = nullptr;  // null: the level samples as (0, 0, 0, 1)
    UINT pitch = 0, width = 0, height = 0;
    double widthD = 0, heightD = 0;
};

// A sampler with its texture. A sampler without a texture it can read gives `constant`.
struct RasterSpanSampler {
    bool textured = false;
    alignas(16) float constant[4] = {0, 0, 0, 1};
    alignas(16) float border[4] = {};  // unpacked as the texels are (sRGB decoded when asked)
    D3DFORMAT format = D3DFMT_UNKNOWN;
    bool argb = false;    // A8R8G8B8 or X8R8G8B8: read in place
    bool opaque = false;  // X8R8G8B8: alpha 255
    bool srgb = false;
    DWORD addressU = D3DTADDRESS_WRAP, addressV = D3DTADDRESS_WRAP;
    bool magLinear = false, minLinear = false;
    // Whether the level of detail changes the result (the filter or the level it picks).
    bool needsLod = false;
    UINT level = 0;  // the level read when the level of detail does not matter
    UINT levelCount = 0;
    const Sampler* states = nullptr;
    float lodWidth = 0, lodHeight = 0;  // level 0's size
    RasterSpanLevel levels[kMaxLevels];
    // The texels of `level` unpacked (four floats each, row after row), when the draw is worth
    // it; null otherwise.
    const float* texels = nullptr;
};

// An argument of a texture stage.
struct RasterSpanArg {
    std::uint8_t source = 0;  // kRasterSpanDiffuse ..
    bool replicate = false, complement = false;
};
enum : std::uint8_t {
    kRasterSpanDiffuse,
    kRasterSpanCurrent,
    kRasterSpanTexture,
    kRasterSpanFactor,
    kRasterSpanSpecular,
    kRasterSpanZero,
    kRasterSpanSources
};

struct RasterSpanStage {
    DWORD colorOp = 0;
    DWORD alphaOp = 0;  // 0: the current alpha passes on
    RasterSpanArg colorArg1, colorArg2, alphaArg1, alphaArg2;
    bool usesTexture = false;
    int set = 0;  // texture coordinate set; 2: none (samples at (0, 0))
};

enum class RasterSpanShader : std::uint8_t {
    kFixed,
    kColor,
    kCopy,
    kTextureColor,
    kTextureAlphaColor,
    k2D
};

// Blending of the quick fill (raster_span_quick.cpp): none, SRCALPHA / INVSRCALPHA with ADD
// for colour and alpha, any other.
enum class RasterSpanQuickBlend : std::uint8_t { kOff, kAlpha, kOther };

// Made in C-runtime memory for each draw (it is some kilobytes, and draws run on small stacks).
struct RasterSpanPlan : platform::CrtObject {
    RasterSpanShader shader = RasterSpanShader::kFixed;
    // The quick fill runs every pixel stage it takes as the 2D program's colour: clamp((t * c) *
    // quickMaterial), t the sample of samplers[0] at set 0 (1 when quickSample is off; with
    // quickMask its colour 1), c the clamped colour (1 with quickIgnore). A MODULATE stage of
    // TEXTURE and DIFFUSE and the texture-colour program are (t * c) * 1, the copy program
    // (t * 1) * 1, the colour program (1 * c) * 1.
    bool quick = false;
    bool quickSample = false;
    bool quickMask = false, quickIgnore = false;
    alignas(16) float quickMaterial[4] = {1, 1, 1, 1};
    RasterSpanQuickBlend quickBlend = RasterSpanQuickBlend::kOther;
    // Fixed-function stages, in order, up to the first disabled one; stage i reads sampler i.
    int stageCount = 0;
    RasterSpanStage stages[kStages];
    alignas(16) float factor[4] = {};  // the texture factor
    // Programs read sampler 0 of this plan (the program's own sampler).
    RasterSpanSampler samplers[kStages];
    // The 2D program.
    alignas(16) float material[4] = {};
    bool mask = false, ignoreColour = false, textured2D = false;
    // Interpolated values read.
    bool needColor1 = false;
    bool needTex[2] = {};
    bool needsLod = false;
    // Tests and output.
    bool alphaTest = false;
    DWORD alphaFunc = 0;
    std::uint32_t alphaRef = 0;
    bool blend = false;
    DWORD srcBlend = 0, destBlend = 0, blendOp = 0;
    DWORD srcBlendAlpha = 0, destBlendAlpha = 0, blendOpAlpha = 0;
    std::uint8_t* target = nullptr;
    UINT pitch = 0;
    bool opaqueTarget = false;   // X8R8G8B8: alpha reads 1 and writes 255
    std::uint32_t keepBits = 0;  // bytes the write mask leaves as they are
    // Unpacked texels of the samplers (RasterSpanSampler::texels) and whether they were
    // considered.
    platform::CrtVector<float> unpacked[kStages];
    bool prepared = false;
};

// A triangle's rows from y0 down, as rasterTriangleRow gives them: the edge values step by
// whole numbers from row to row, and each sloping edge's bound steps as a quotient and
// remainder, so no row divides.
class RasterSpanRows {
public:
    RasterSpanRows(const RasterItem& t, const RasterEdges& edges, int y0) : r_(edges) {
        static constexpr int kFrom[3] = {1, 2, 0};
        const std::int64_t x0 = t.minX;
        x0_ = x0;
        lo_ = x0;
        hi_ = t.maxX;
        for (int k = 0; k < 3; ++k) {
            const int a = kFrom[k];
            e_[k] = r_.dx[k] * (static_cast<std::int64_t>(y0) * kSub - t.y[a]) -
                    r_.dy[k] * (x0 * kSub - t.x[a]);
            rowStep_[k] = r_.dx[k] * kSub;
            if (r_.stepX[k] == 0) {
                // A horizontal edge: all of the row or none of it.
                if (r_.dx[k] != 0)
                    varying_[count_++] = {k, 0, 0, 0, 0, 0};
                else if (e_[k] < r_.bias[k])
                    hi_ = lo_ - 1;
                continue;
            }
            // The bound is x0 + q with q = ceil(n / s) (stepX > 0: n = bias - e, s = stepX) or
            // q = floor(n / s) (stepX < 0: n = e - bias, s = -stepX); n then changes by -step
            // (or +step) per row.
            const bool left = r_.stepX[k] > 0;
            const std::int64_t n = left ? r_.bias[k] - e_[k] : e_[k] - r_.bias[k];
            const std::int64_t s = left ? r_.stepX[k] : -r_.stepX[k];
            if (r_.dx[k] == 0) {
                // A vertical edge: the same bound on every row.
                if (left)
                    lo_ = std::max(lo_, x0 + rasterCeilDiv(n, s));
                else
                    hi_ = std::min(hi_, x0 + rasterFloorDiv(n, s));
                continue;
            }
            Sloping& v = varying_[count_++];
            v.k = k;
            v.s = s;
            if (left) {
                // n = q s - r, 0 <= r < s; per row n -= D with D = qd s + rd, 0 <= rd < s.
                v.q = rasterCeilDiv(n, s);
                v.r = v.q * s - n;
                v.qd = rasterFloorDiv(rowStep_[k], s);
                v.rd = rowStep_[k] - v.qd * s;
            } else {
                // n = q s + r, 0 <= r < s; per row n += D with D = qd s + rd, 0 <= rd < s.
                v.q = rasterFloorDiv(n, s);
                v.r = n - v.q * s;
                v.qd = rasterFloorDiv(rowStep_[k], s);
                v.rd = rowStep_[k] - v.qd * s;
            }
        }
    }

    // The current row's edge values at pixel t.minX and its covered pixels [lo, hi]; then steps
    // to the next row.
    void next(std::int64_t e[3], std::int64_t& lo, std::int64_t& hi) {
        lo = lo_;
        hi = hi_;
        for (int i = 0; i < count_; ++i) {
            Sloping& v = varying_[i];
            const int k = v.k;
            if (v.s == 0) {
                if (e_[k] < r_.bias[k]) hi = lo - 1;
            } else if (r_.stepX[k] > 0) {
                lo = std::max(lo, x0_ + v.q);
                v.q -= v.qd;
                v.r += v.rd;
                if (v.r >= v.s) {
                    v.r -= v.s;
                    v.q -= 1;
                }
            } else {
                hi = std::min(hi, x0_ + v.q);
                v.q += v.qd;
                v.r += v.rd;
                if (v.r >= v.s) {
                    v.r -= v.s;
                    v.q += 1;
                }
            }
        }
        for (int k = 0; k < 3; ++k) {
            e[k] = e_[k];
            e_[k] += rowStep_[k];
        }
    }

private:
    struct Sloping {
        int k;
        std::int64_t s, q, r, qd, rd;
    };
    const RasterEdges& r_;
    std::int64_t x0_ = 0, lo_ = 0, hi_ = -1;
    std::int64_t e_[3] = {}, rowStep_[3] = {};
    Sloping varying_[3] = {};
    int count_ = 0;
};

// Resolves the draw's states into a plan; false when the span path does not take them.
bool rasterPlanSpans(const RasterContext& ctx, RasterSpanPlan& plan);
// Readies the plan for a batch of items before it fills: unpacks the texels of small textures
// when the batch covers enough pixels to pay for it. Once per draw; the calling thread only.
void rasterSpanPrepare(RasterSpanPlan& plan, const RasterItem* items, std::size_t count);
// The quick fill of a triangle's rows [y0, y1]: false (nothing drawn) when the plan or the
// triangle needs the general span fill.
bool rasterSpanQuickTriangle(const RasterSpanPlan& plan, const RasterItem& t, int y0, int y1);
// Fills rows [y0, y1] of a triangle through ctx.spans; true when the quick fill took it.
bool rasterSpanTriangle(const RasterContext& ctx, const RasterItem& t, int y0, int y1);
// Triangle fills (one per triangle and row band) the quick and the general span fills ran since
// the process started, so that tests can tell which fill drew; rasterSpanCount adds a band's.
struct RasterSpanCounts {
    std::uint64_t quick = 0, general = 0;
};
RasterSpanCounts rasterSpanCounts();
void rasterSpanCount(std::uint64_t quick, std::uint64_t general);

}  // namespace d3d9::raster::detail
