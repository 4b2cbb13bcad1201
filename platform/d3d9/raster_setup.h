// The rasteriser's private pieces: the draw's decoded states and the set-up primitives that the
// fill stage turns into pixels. Only the raster_*.cpp files include this.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/d3d9/raster.h"

namespace d3d9::raster::detail {

// Values interpolated in screen space (all affine there): the varyings times 1/w, 1/w and the
// depth; a fogged draw (RasterContext::fog) also the view depth times 1/w, after them.
constexpr int kAttrInvW = kVaryings;
constexpr int kAttrZ = kVaryings + 1;
constexpr int kAttrs = kVaryings + 2;
constexpr int kAttrViewDepth = kAttrs;
constexpr int kAttrsFog = kAttrs + 1;

// Screen positions snap to 1/256 pixel.
constexpr int kSubBits = 8;
constexpr std::int64_t kSub = 1 << kSubBits;
// Screen positions stay inside +-kGuard pixels (primitives reaching further are clipped there),
// so that the integer edge functions cannot overflow.
constexpr double kGuard = 2097152.0;  // 2^21
// Targets larger than this are drawn only up to it.
constexpr int kMaxTargetSide = 1 << 20;

// Integer division rounding toward minus and plus infinity (b != 0).
inline std::int64_t rasterFloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a > 0) != (b > 0))) --q;
    return q;
}
inline std::int64_t rasterCeilDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a > 0) == (b > 0))) ++q;
    return q;
}

// An unknown comparison function acts as ALWAYS.
inline bool rasterCompare(DWORD func, std::uint32_t a, std::uint32_t b) {
    switch (func) {
        case D3DCMP_NEVER:
            return false;
        case D3DCMP_LESS:
            return a < b;
        case D3DCMP_EQUAL:
            return a == b;
        case D3DCMP_LESSEQUAL:
            return a <= b;
        case D3DCMP_GREATER:
            return a > b;
        case D3DCMP_NOTEQUAL:
            return a != b;
        case D3DCMP_GREATEREQUAL:
            return a >= b;
        default:
            return true;
    }
}

// The elements of a declaration the rasteriser reads (POSITION or POSITIONT 0, COLOR 0 and 1,
// TEXCOORD 0 and 1, and for the programs that take them the skin or the instance inputs); types
// read as absent are left out.
enum RasterSlot : int {
    kRasterSlotPosition,
    kRasterSlotColor0,
    kRasterSlotColor1,
    kRasterSlotTex0,
    kRasterSlotTex1,
    kRasterSlotNormal,  // the skinned and lit programs
    kRasterSlotBlendIndices,
    kRasterSlotBlendWeights,
    kRasterSlotInstance0,  // + kInstanceBlendWeight .. kInstanceTex3
    kRasterSlots = kRasterSlotInstance0 + 4
};

struct RasterElement {
    bool present = false;
    UINT stream = 0;
    std::uint64_t offset = 0;
    BYTE type = D3DDECLTYPE_UNUSED;
    std::uint64_t size = 0;
};

struct RasterLayout {
    RasterElement slots[kRasterSlots];
    bool pretransformed = false;
    bool instanced = false;  // the instanced mesh program: the instance slots are read
    // Slots read past TEXCOORD 1 ([extraBegin, extraEnd): the program's own inputs; none for
    // other draws).
    int extraBegin = kRasterSlotNormal, extraEnd = kRasterSlotNormal;
    int weightCount = 0;  // VertexInput::weightCount
};

// The vertex number of the call's k-th vertex (its index plus the base vertex when indexed);
// false past the end of the index buffer.
inline bool rasterVertexNumber(const DrawState& state, const DrawCall& call, std::uint64_t k,
                               std::int64_t& vi) {
    if (!call.indexed) {
        vi = static_cast<std::int64_t>(call.startVertex + k);
        return true;
    }
    const std::size_t indexSize = state.index32 ? 4 : 2;
    const std::uint64_t pos = call.startIndex + k;
    if (state.indices == nullptr || pos >= state.indexBytes / indexSize) return false;
    const std::uint8_t* p = state.indices + pos * indexSize;
    std::int64_t index;
    if (state.index32) {
        std::uint32_t i32;
        std::memcpy(&i32, p, 4);
        index = i32;
    } else {
        std::uint16_t i16;
        std::memcpy(&i16, p, 2);
        index = i16;
    }
    vi = index + call.baseVertex;
    return true;
}

// The slots of the draw's declaration.
RasterLayout rasterReadLayout(const DrawState& state);
// Reads vertex vi; false when an element lies outside its stream or on an unbound stream.
bool rasterFetch(const DrawState& state, const RasterLayout& layout, std::uint64_t vi,
                 VertexInput& in);

enum class RasterTargetKind : std::uint8_t { kNone, kArgb, kXrgb };
enum class RasterDepthKind : std::uint8_t { kNone, kD24S8, kD16 };

struct RasterSpanPlan;

// The draw's render states, decoded once.
struct RasterContext {
    const DrawState* state = nullptr;
    // The span path's plan of the draw (raster_span.h); null: every pixel takes the per-pixel
    // path.
    const RasterSpanPlan* spans = nullptr;
    // Pixels drawn: [left, right) x [top, bottom).
    int left = 0, top = 0, right = 0, bottom = 0;
    RasterTargetKind targetKind[4] = {};
    DWORD writeMask[4] = {};
    RasterDepthKind depthKind = RasterDepthKind::kNone;
    bool alphaTest = false;
    DWORD alphaFunc = 0;
    DWORD alphaRef = 0;
    bool depthTest = false, depthWrite = false;
    DWORD depthFunc = 0;
    bool stencil = false;
    // Depth test on and no stencil: a pixel the depth test refuses writes nothing, whatever its
    // shading, so the fill tests depth before shading.
    bool earlyDepth = false;
    DWORD stencilFunc = 0, stencilFail = 0, stencilZFail = 0, stencilPass = 0;
    DWORD stencilRef = 0, stencilMask = 0, stencilWriteMask = 0;
    bool blend = false;
    DWORD srcBlend = 0, destBlend = 0, blendOp = 0;
    DWORD srcBlendAlpha = 0, destBlendAlpha = 0, blendOpAlpha = 0;
    bool srgbWrite = false;
    DWORD cull = 0;
    bool lastPixel = true;
    // Table fog: on for transformed vertices through the fixed-function vertex and pixel stages
    // (the only draws with a view depth); such draws take the per-pixel path.
    bool fog = false;
};

enum class RasterItemKind : std::uint8_t { kTriangle, kLine, kPoint };

// One set-up primitive. Triangles: snapped vertices (clockwise on screen), edge data and the
// attributes as a0 + d1 * l1 + d2 * l2 over the barycentric weights l1, l2 of vertices 1 and 2.
// Lines: end pixels and attributes a0 + d1 * t. Points: the pixel and a0.
struct RasterItem {
    RasterItemKind kind = RasterItemKind::kTriangle;
    bool frontFacing = true;
    bool lastPixel = true;
    int minX = 0, maxX = -1, minY = 0, maxY = -1;  // pixel bounds, inclusive, inside the context
    std::int64_t x[3] = {}, y[3] = {};             // triangles: 1/256 pixel; lines, points: pixels
    std::int64_t area = 0;
    double invArea = 0;
    double l1dx = 0, l1dy = 0, l2dx = 0, l2dy = 0;
    double a0[kAttrsFog] = {}, d1[kAttrsFog] = {}, d2[kAttrsFog] = {};  // view depth: fog only
};

// A triangle's edges 1->2, 2->0, 0->1: a pixel centre p is inside when every
// E(p) = dx (py - Ya) - dy (px - Xa) >= bias, where bias is 0 on a top or left edge (a centre on
// it is inside) and 1 elsewhere. stepX is E's change per pixel step in x.
struct RasterEdges {
    std::int64_t dx[3], dy[3], bias[3], stepX[3];
};

inline RasterEdges rasterTriangleEdges(const RasterItem& t) {
    static constexpr int kFrom[3] = {1, 2, 0};
    static constexpr int kTo[3] = {2, 0, 1};
    RasterEdges r;
    for (int k = 0; k < 3; ++k) {
        r.dx[k] = t.x[kTo[k]] - t.x[kFrom[k]];
        r.dy[k] = t.y[kTo[k]] - t.y[kFrom[k]];
        const bool topLeft = r.dy[k] < 0 || (r.dy[k] == 0 && r.dx[k] > 0);
        r.bias[k] = topLeft ? 0 : 1;
        r.stepX[k] = -r.dy[k] * kSub;
    }
    return r;
}

// Row py of a triangle: the edge values at pixel t.minX into e, and the covered pixels
// [lo, hi] (empty when lo > hi).
inline void rasterTriangleRow(const RasterItem& t, const RasterEdges& r, int py, std::int64_t e[3],
                              std::int64_t& lo, std::int64_t& hi) {
    static constexpr int kFrom[3] = {1, 2, 0};
    const std::int64_t x0 = t.minX;
    lo = x0;
    hi = t.maxX;
    for (int k = 0; k < 3; ++k) {
        const int a = kFrom[k];
        e[k] = r.dx[k] * (static_cast<std::int64_t>(py) * kSub - t.y[a]) -
               r.dy[k] * (x0 * kSub - t.x[a]);
        if (r.stepX[k] > 0)
            lo = std::max(lo, x0 + rasterCeilDiv(r.bias[k] - e[k], r.stepX[k]));
        else if (r.stepX[k] < 0)
            hi = std::min(hi, x0 + rasterFloorDiv(e[k] - r.bias[k], -r.stepX[k]));
        else if (e[k] < r.bias[k])
            hi = lo - 1;
    }
}

// Decodes the draw's states; false when nothing can be drawn.
bool rasterDecodeStates(const DrawState& state, RasterContext& ctx);
// Draws items in order, restricted to rows [rowBegin, rowEnd).
void rasterFillItems(const RasterContext& ctx, const RasterItem* items, std::size_t count,
                     int rowBegin, int rowEnd);
// Draws items, splitting large work into row bands on worker threads; the result is the same as
// rasterFillItems over all rows.
void rasterFillParallel(const RasterContext& ctx, const RasterItem* items, std::size_t count);
// sRGB bytes decoded to linear, as the samplers decode them: 256 values.
const float* rasterSrgbToLinear();

}  // namespace d3d9::raster::detail
