// The parts of the GLSL pixel bodies that glsl_pixel.cpp, glsl_sample.cpp and glsl_key.cpp
// share: the sampler states a body is compiled for, and the writer of the sampling helpers and
// of the expressions that call them. Only those files and the executor include this.
#pragma once

#include <string>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/raster.h"
#include "platform/gl/glsl_interface.h"

namespace gl::detail {

// What a body's sampling of one sampler is compiled for (the rest, the level count, maxMipLevel
// and the border colour, are uniforms; addressing and filters of a GL-sampled unit live in its
// sampler object).
struct SampleState {
    bool present = false;  // a texture the executor binds (samplePresent)
    bool magLinear = false, minLinear = false;
    bool mip = false;            // a mip filter other than NONE
    bool srgb = false;           // texels decode from sRGB
    bool alphaSwizzled = false;  // X8R8G8B8: GL reads alpha 1, the border colour's too
    bool srgbViews = false;      // BodyOptions::srgbViews
    d3d9::DWORD addressU = d3d9::D3DTADDRESS_WRAP, addressV = d3d9::D3DTADDRESS_WRAP;
};

// Whether the executor binds a texture for t: one of a format it decodes with a level 0.
bool samplePresent(const d3d9::raster::Texture* t);
bool sampleLinear(d3d9::DWORD filter);
SampleState sampleState(const d3d9::raster::Shading& shading, d3d9::DWORD s,
                        const BodyOptions& options);
// Whether GL's own filtering reads the sampler (else texelFetch emulates it): for a sample at
// level of detail 0 from level 0 (level0), or any sample.
bool sampleNative(const SampleState& state, bool level0);
// Appends what of the state the helpers' text depends on.
void sampleKey(std::string& key, const SampleState& state);

// Writes a body's sampling: the expressions ask for per-sampler helpers, which helpers() then
// defines (names z64p_*), besides the clamps every body has.
class PixelSamples {
public:
    PixelSamples(const d3d9::raster::Shading& shading, const BodyOptions& options);
    // Sampler s at coordinate set `set` of z64_pixel's parameters (t0 or t1 with their rates;
    // sets past 1 read (0, 0) at level of detail 0), as shadeSampleAt samples.
    std::string at(d3d9::DWORD s, d3d9::DWORD set);
    // The level of detail of sampler s at coordinate set 0 or 1 ("0.0" when nothing reads it).
    std::string lod(d3d9::DWORD s, d3d9::DWORD set);
    // Sampler s at the vec2 expression uv and the level of detail expression lod.
    std::string withLod(d3d9::DWORD s, const std::string& uv, const std::string& lod);
    // Sampler s at uv, level of detail 0, from level 0 whatever maxMipLevel says.
    std::string level0(d3d9::DWORD s, const std::string& uv);
    // The helpers' definitions for what was asked so far.
    std::string helpers() const;

private:
    SampleState states_[d3d9::raster::kSamplers];
    unsigned general_ = 0, atLevel0_ = 0, lod_ = 0;  // per sampler bits
};

// The samplers the pixel body of this shading samples (bit s for sampler s); what shadingKey
// keys their states by.
unsigned pixelSamplersUsed(const d3d9::raster::Shading& shading);
// A byte of a colour as the software decodes it: byte / 255, or from sRGB to linear.
float sampleDecode(unsigned byte, bool srgb);
// A GLSL float literal that reads back as exactly x.
std::string pixelFloat(float x);

}  // namespace gl::detail
