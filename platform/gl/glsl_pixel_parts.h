// The parts of the GLSL pixel bodies that glsl_pixel.cpp and glsl_sample.cpp share: the sampling
// helpers (the software's sampleTexture over texelFetch) and the expressions that call them.
// Only those two files include this.
#pragma once

#include <string>

#include "platform/d3d9/d3d9.h"

namespace gl::detail {

// GLSL helpers of every pixel body (names z64p_*): clamps, the byte tables, texel addressing,
// filtering, level choice and the level of detail.
std::string pixelSampleHelpers();
// A GLSL expression for sampler s at coordinate set `set` of z64_pixel's parameters (t0 or t1
// with their rates; sets past 1 read (0, 0) at level of detail 0), as shadeSampleAt samples.
std::string pixelSampleAt(d3d9::DWORD s, d3d9::DWORD set);
// A GLSL float literal that reads back as exactly x.
std::string pixelFloat(float x);

}  // namespace gl::detail
