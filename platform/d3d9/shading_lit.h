// The lit programs of programs.h (shading_lit.cpp), and the sampling they share with the other
// programs (shading.cpp). Only the shading*.cpp files include this.
#pragma once

#include <cstddef>

#include "platform/d3d9/raster.h"

namespace d3d9::raster::detail {

// Samples sampler s at coordinate set `set` (sets past 1 read as (0, 0)) with the level of
// detail of that set's coordinates.
void shadeSampleAt(const Shading& shading, const PixelInput& in, DWORD s, DWORD set, float out[4]);

// Whether the words are a kVertexSkinned, kVertexSkinnedDepth or kVertexLit program with its
// parameters in range.
bool shadeKnowsLitVertex(const DWORD* words, std::size_t count);
// Whether the words are a kPixelLitTexture or kPixelLitTextureShadow program in range.
bool shadeKnowsLitPixel(const DWORD* words, std::size_t count);
// The programs on a vertex or a pixel; their words checked by the two above.
void shadeLitVertex(const Shading& shading, const VertexInput& in, VertexOutput& out);
void shadeLitPixel(const Shading& shading, const PixelInput& in, float color[4]);

}  // namespace d3d9::raster::detail
