// The contract between the OpenGL back end's draw executor and its two GLSL generators: the
// vertex attributes the executor feeds, the values passed from the vertex to the pixel stage,
// the uniforms it sets, and the functions each generator writes. Sources are GLSL 3.30 core
// bodies without a #version line or a main(); the executor adds both. Plain functions; any
// thread (no GL call is made here).
#pragma once

#include <cstddef>
#include <string>

#include "platform/d3d9/raster.h"

namespace gl {

// Vertex attributes: the software rasteriser's VertexInput of each vertex, read by GL from the
// device's streams in their declaration types (converted as the software's fetch converts) or,
// where GL cannot read them so, fetched on the CPU by the software's rules and fed as floats.
// The prelude turns GL's inputs into these values before the body runs: components a stream's
// type does not give, and absent elements, take VertexInput's absent values.
//   layout(location = 0) in vec4 a_position;       // VertexInput::position
//   layout(location = 1) in vec4 a_color0;         // varyings[kColor0..]
//   layout(location = 2) in vec4 a_color1;         // varyings[kColor1..]
//   layout(location = 3) in vec4 a_tex0;           // varyings[kTex0..]
//   layout(location = 4) in vec4 a_tex1;           // varyings[kTex1..]
//   layout(location = 5..8) in vec4 a_instance0..3;  // instance[kInstance*]
//   layout(location = 9) in vec4 a_normal;
//   layout(location = 10) in vec4 a_blendIndices;
//   layout(location = 11) in vec4 a_blendWeights;
//   layout(location = 12) in float a_weightCount;
constexpr int kAttributeCount = 13;

// Register files, as the device holds them, in uniform blocks (std140; 16384 bytes each, the
// least block size GL 3.3 guarantees):
//   layout(std140) uniform VertexF { vec4 vsF[1024]; };
//   layout(std140) uniform PixelF { vec4 psF[1024]; };
//   uniform ivec4 vsI[32]; uniform int vsB[32]; uniform ivec4 psI[32]; uniform int psB[32];
// Fixed-function values (matrices as in the convention at the end of this block):
//   uniform mat4 u_world, u_view, u_projection;
//   uniform vec4 u_textureFactor;                 // D3DCOLOR as r, g, b, a in byte / 255
//   uniform vec4 u_fog;                           // start, end, density, unused
//   uniform vec4 u_fogColor;                      // as u_textureFactor
// Samplers 0..15 (units 0..15), every level decoded to RGBA8 (r, g, b, a as the software's
// decodeTexel gives them). The pixel body is written for the states of the samplers it samples
// (addressing, filters, mipmapping, sRGB, texture present: see glsl_sample.cpp for which are
// read by GL's own sampling and which emulated over texelFetch); what varies within those, the
// executor sets per draw: the sampler object of each unit (wrap modes, NEAREST or LINEAR, the
// border colour), the texture or, for a sampler decoding sRGB read by GL, an SRGB8_ALPHA8 view
// of it (BodyOptions::srgbViews), and
//   uniform sampler2D s_tex0 .. s_tex15;
//   uniform ivec4 u_sampB[16];  // mipFilter, maxMipLevel, srgb, levelCount (0: absent texture)
//   uniform vec4 u_border[16];  // the border colour, r, g, b, a, decoded as the software does
//                               // (from sRGB where the sampler decodes it), for the emulation
// The executor declares all of the above in a prelude ahead of the generated bodies; a body
// uses what it needs.
//
// Matrices: a D3DMATRIX m is uploaded with glUniformMatrix4fv(transpose GL_FALSE) from its 16
// floats in row order (_11, _12, ... _44): GLSL's column i is m's row i, and the software's row
// vector times matrix, p x m, is `M * p` in GLSL.

// What the executor offers the pixel bodies' sampling.
struct BodyOptions {
    // It binds an sRGB view of a texture for a sampler that decodes sRGB, so that GL's own
    // sampling may read it (else such samplers are emulated).
    bool srgbViews = false;
};

// The vertex body defines
//   void z64_vertex(out vec4 clip, out vec4 c0, out vec4 c1, out vec4 t0, out vec4 t1,
//                   out float viewDepth);
// giving what shadeVertex gives: the clip-space position (before the viewport), the four
// varying sets and the view depth (0 for programs). Empty when shadeVertex would not run the
// bound program (knowsVertexProgram false): the draw draws nothing.
std::string vertexBody(const d3d9::raster::Shading& shading);

// The pixel body defines
//   bool z64_pixel(vec4 c0, vec4 c1, vec4 t0, vec4 t1, vec2 dtx0, vec2 dty0, vec2 dtx1,
//                  vec2 dty1, bool front, out vec4 color);
// giving what shadePixel gives (false: discarded; color not yet clamped) for a PixelInput of
// these varyings (c0..t1 as interpolated, the body clamping where shadePixel does), dtx/dty each
// texture set's (u, v) change per pixel step in x and y (the executor passes dFdx and dFdy),
// for the level choice. And
//   vec4 z64_fog(vec4 color, float viewDepth);
// shadeFog's table fog (identity when the shading's fog is not active).
// Empty when shadePixel would not run the bound program or a stage operation is unknown.
std::string pixelBody(const d3d9::raster::Shading& shading, const BodyOptions& options = {});

// The part of a draw's shading that the bodies' texts depend on (programs' words, stage states,
// fog mode, the states of the samplers the pixel body samples), for caching compiled programs:
// equal keys (of equal options) give equal bodies.
std::string shadingKey(const d3d9::raster::Shading& shading, const BodyOptions& options = {});

}  // namespace gl
