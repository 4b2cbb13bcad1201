// The rasteriser's private pieces: the draw's decoded states and the set-up primitives that the
// fill stage turns into pixels. Only the raster_*.cpp files include this.
#pragma once

#include <cstdint>

#include "platform/d3d9/raster.h"

namespace d3d9::raster::detail {

// Values interpolated in screen space (all affine there): the varyings times 1/w, 1/w and the
// depth.
constexpr int kAttrInvW = kVaryings;
constexpr int kAttrZ = kVaryings + 1;
constexpr int kAttrs = kVaryings + 2;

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

// The elements of a declaration the rasteriser reads (POSITION or POSITIONT 0, COLOR 0 and 1,
// TEXCOORD 0 and 1); types read as absent are left out.
enum RasterSlot : int {
    kRasterSlotPosition,
    kRasterSlotColor0,
    kRasterSlotColor1,
    kRasterSlotTex0,
    kRasterSlotTex1,
    kRasterSlots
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
};

// The slots of the draw's declaration.
RasterLayout rasterReadLayout(const DrawState& state);
// Reads vertex vi; false when an element lies outside its stream or on an unbound stream.
bool rasterFetch(const DrawState& state, const RasterLayout& layout, std::uint64_t vi,
                 VertexInput& in);

enum class RasterTargetKind : std::uint8_t { kNone, kArgb, kXrgb };
enum class RasterDepthKind : std::uint8_t { kNone, kD24S8, kD16 };

// The draw's render states, decoded once.
struct RasterContext {
    const DrawState* state = nullptr;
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
    DWORD stencilFunc = 0, stencilFail = 0, stencilZFail = 0, stencilPass = 0;
    DWORD stencilRef = 0, stencilMask = 0, stencilWriteMask = 0;
    bool blend = false;
    DWORD srcBlend = 0, destBlend = 0, blendOp = 0;
    DWORD srcBlendAlpha = 0, destBlendAlpha = 0, blendOpAlpha = 0;
    bool srgbWrite = false;
    DWORD cull = 0;
    bool lastPixel = true;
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
    double a0[kAttrs] = {}, d1[kAttrs] = {}, d2[kAttrs] = {};
};

// Decodes the draw's states; false when nothing can be drawn.
bool rasterDecodeStates(const DrawState& state, RasterContext& ctx);
// Draws items in order, restricted to rows [rowBegin, rowEnd).
void rasterFillItems(const RasterContext& ctx, const RasterItem* items, std::size_t count,
                     int rowBegin, int rowEnd);
// Draws items, splitting large work into row bands on worker threads; the result is the same as
// rasterFillItems over all rows.
void rasterFillParallel(const RasterContext& ctx, const RasterItem* items, std::size_t count);
// Whether large work may use the worker threads (on by default); tests compare both ways.
void rasterAllowBands(bool allow);

}  // namespace d3d9::raster::detail
