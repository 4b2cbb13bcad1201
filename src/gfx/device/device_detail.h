// Small helpers shared by the device's own source files (not part of its interface).
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace mgfx::detail {

// Bytes of one 2D stream-set vertex.
constexpr std::uint32_t k2DVertexBytes = 28;

// Releases a Direct3D object and clears the pointer.
template <class T>
void releaseD3D(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// Caller colours hold red, green, blue, alpha in memory; D3DCOLOR holds blue first.
constexpr std::uint32_t toD3DColor(std::uint32_t rgba) {
    return (rgba & 0xFF00FF00u) | ((rgba & 0xFFu) << 16) | ((rgba >> 16) & 0xFFu);
}

struct Primitive {
    d3d9::D3DPRIMITIVETYPE type;
    std::uint32_t count;
};

// The library's primitive types 0..7 over n vertices or indices: 6 is quads through the quad
// index buffer, 7 a strip of whole quads. Count 0 for other types and too few vertices.
constexpr Primitive countPrimitives(std::uint32_t type, std::uint32_t n) {
    switch (type) {
        case 0:
            return {d3d9::D3DPT_POINTLIST, n};
        case 1:
            return {d3d9::D3DPT_LINELIST, n / 2};
        case 2:
            return {d3d9::D3DPT_LINESTRIP, n >= 1 ? n - 1 : 0};
        case 3:
            return {d3d9::D3DPT_TRIANGLELIST, n / 3};
        case 4:
            return {d3d9::D3DPT_TRIANGLESTRIP, n >= 2 ? n - 2 : 0};
        case 5:
            return {d3d9::D3DPT_TRIANGLEFAN, n >= 2 ? n - 2 : 0};
        case 6:
            return {d3d9::D3DPT_TRIANGLELIST, n / 4 * 2};
        case 7:
            return {d3d9::D3DPT_TRIANGLESTRIP, n >= 2 ? (n - 2) & ~1u : 0};
        default:
            return {d3d9::D3DPT_TRIANGLELIST, 0};
    }
}

}  // namespace mgfx::detail
