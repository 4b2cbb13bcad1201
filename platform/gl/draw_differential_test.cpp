// The per-draw differential test: each case drawn by the software rasteriser and by the GL
// executor on two copies of its targets, agreeing within gl::testing::Tolerance (mean absolute
// difference at most 1/255 per channel, at most 0.5% of pixels off by more than 8/255).
#include <gtest/gtest.h>

#include "platform/gl/gl_test_support.h"

namespace gl_draw_differential_test {
namespace {

using gl::testing::DrawCase;
using gl::testing::DrawScene;
using gl::testing::quadT;
using gl::testing::VertexT;
using gl::testing::vertexTDecl;
using namespace d3d9;

class DrawDifferential : public gl::testing::GlTest {};

// A pre-transformed triangle pair with a colour per corner and a perspective-looking rhw.
std::vector<VertexT> shadedQuadT(float z0, float z1) {
    // Two triangles that share the diagonal through identical vertices, so the seam has the same
    // values on both sides. Depth is z0 at the top left and bottom right and z1 at the other
    // corners; the rhw of 1, 0.5 and 0.25 makes the interpolation of colour differ from a linear
    // one.
    return {
        {3.5f, 2.5f, z0, 1.0f, 0xFFFF0000u, 0, 0},   {60.5f, 6.5f, z1, 0.5f, 0x8000FF00u, 1, 0},
        {5.5f, 58.5f, z1, 0.25f, 0x400000FFu, 0, 1}, {60.5f, 6.5f, z1, 0.5f, 0x8000FF00u, 1, 0},
        {62.5f, 61.5f, z0, 1.0f, 0xFFFFFFFFu, 1, 1}, {5.5f, 58.5f, z1, 0.25f, 0x400000FFu, 0, 1}};
}

// Stage 0 disabled: the diffuse colour, so that every case draws colours.
void fill(DrawScene& s) {
    s.shading.stages[0].colorOp = D3DTOP_DISABLE;
    s.shading.stages[0].alphaOp = D3DTOP_DISABLE;
    s.states[D3DRS_CULLMODE] = D3DCULL_NONE;
    // The depths run from 0.2 to 0.8 so that they cross the 0.5 stored by the depth and stencil
    // cases: part of the quad passes and part fails.
    s.setVertices(shadedQuadT(0.2f, 0.8f), vertexTDecl());
    s.call.primitiveCount = 2;
}

// The parameters are captured by value because the builder runs after this function has returned.
// The target's alpha of 0x80 lies between 0 and 1, so a factor that reads destination alpha gives
// a result of its own.
DrawCase blendCase(const char* name, DWORD src, DWORD dst, DWORD op) {
    return {name, [src, dst, op](DrawScene& s) {
                fill(s);
                s.setColour(0, D3DFMT_A8R8G8B8, 64, 64, 0x80306090u);
                s.states[D3DRS_ALPHABLENDENABLE] = 1;
                s.states[D3DRS_SRCBLEND] = src;
                s.states[D3DRS_DESTBLEND] = dst;
                s.states[D3DRS_BLENDOP] = op;
            }};
}

DrawCase depthCase(const char* name, DWORD func, D3DFORMAT format) {
    return {name, [func, format](DrawScene& s) {
                fill(s);
                // About half depth in both formats. In D24S8 the upper 24 bits, 0x800000, are the
                // depth and the low byte, 0x33, is a stencil value that a depth-only draw must
                // leave as it is.
                s.setDepth(format, 64, 64, format == D3DFMT_D16 ? 0x8000u : 0x80000000u | 0x33u);
                s.states[D3DRS_ZENABLE] = D3DZB_TRUE;
                s.states[D3DRS_ZFUNC] = func;
            }};
}

// The reference 0x60 lies between the two stored values. With LESS the test asks whether 0x60 is
// below the stencil: rows 0 to 31 hold 0x40 and fail, so INCR makes them 0x41 where the quad
// covers them; rows from 32 on hold 0x80 and pass, becoming 0x60 by REPLACE, or 0x7F by INVERT
// where the depth test fails.
DrawCase stencilCase(const char* name, DWORD func, DWORD pass, DWORD fail) {
    return {name, [func, pass, fail](DrawScene& s) {
                fill(s);
                s.setDepth(D3DFMT_D24S8, 64, 64, 0x80000000u | 0x40u);
                // The byte written is the lowest of the little-endian word, the stencil, so the
                // depth above it stays 0x800000.
                for (UINT y = 0; y < 64; ++y)  // stencil 0x40 above row 32, 0x80 below
                    for (UINT x = 0; x < 64; ++x)
                        if (y >= 32) s.depth.bits[y * s.depth.pitch + x * 4] = 0x80;
                s.states[D3DRS_STENCILENABLE] = 1;
                s.states[D3DRS_STENCILFUNC] = func;
                s.states[D3DRS_STENCILREF] = 0x60;
                s.states[D3DRS_STENCILPASS] = pass;
                s.states[D3DRS_STENCILFAIL] = fail;
                s.states[D3DRS_ZENABLE] = D3DZB_TRUE;
                s.states[D3DRS_ZFUNC] = D3DCMP_LESS;
                s.states[D3DRS_STENCILZFAIL] = D3DSTENCILOP_INVERT;
            }};
}

// The shaded quad's alpha runs from 0x40 to 0xFF; the reference sits at a corner's 0x80.
DrawCase alphaCase(const char* name, DWORD func) {
    return {name, [func](DrawScene& s) {
                fill(s);
                s.states[D3DRS_ALPHATESTENABLE] = 1;
                s.states[D3DRS_ALPHAFUNC] = func;
                s.states[D3DRS_ALPHAREF] = 0x180;  // the low byte, 0x80, counts
            }};
}

std::vector<DrawCase> executorCases() {
    return {
        {"pre-transformed colours", fill},
        {"texture modulate",
         [](DrawScene& s) {
             // fill() disables stage 0, so the stage has to be set again after it, not before.
             fill(s);
             s.shading.stages[0] = d3d9::raster::Stage{};  // MODULATE texture and diffuse
             // A checkerboard of single texels with alphas 0xFF and 0x80, so that neighbouring
             // texels differ in every channel and a wrong texel choice shows.
             s.setTexture(0, 8, 8, 1, [](UINT x, UINT y, UINT) {
                 return ((x ^ y) & 1) ? 0xFFE0C040u : 0x80204080u;
             });
         }},
        {"transformed, fixed-function with a projection",
         [](DrawScene& s) {
             // fill() is not used here, as it would set pre-transformed vertices; these go through
             // the matrices and the viewport.
             s.states[D3DRS_CULLMODE] = D3DCULL_NONE;
             std::vector<gl::testing::Vertex3> v = {{-0.9f, -0.8f, 0.3f, 0xFFFF8000u, 0, 0, 0, 0},
                                                    {0.8f, -0.9f, 0.6f, 0xFF00FF80u, 1, 0, 0, 0},
                                                    {0.1f, 0.9f, 0.9f, 0xFF8000FFu, 0, 1, 0, 0}};
             s.setVertices(v, gl::testing::vertex3Decl());
             // An offset viewport smaller than the target, with a depth range of 0.1 to 0.9, so
             // that its origin, size and depth range all affect the result.
             s.viewport = {4, 6, 50, 40, 0.1f, 0.9f};
             s.call.primitiveCount = 1;
         }},
        {"fog, linear",
         [](DrawScene& s) {
             s.states[D3DRS_CULLMODE] = D3DCULL_NONE;
             std::vector<gl::testing::Vertex3> v = {{-1.0f, -1.0f, 0.1f, 0xFFFFFFFFu, 0, 0, 0, 0},
                                                    {1.0f, -1.0f, 0.9f, 0xFFFFFFFFu, 1, 0, 0, 0},
                                                    {-1.0f, 1.0f, 0.5f, 0xFFFFFFFFu, 0, 1, 0, 0}};
             s.setVertices(v, gl::testing::vertex3Decl());
             // Fog needs transformed vertices, since the executor leaves it out for
             // pre-transformed ones. With start 0 and end 1 the linear factor is 1 minus the
             // depth: at a depth of 0.9 a tenth of the white remains and the rest is fog colour.
             s.shading.fog.enabled = true;
             s.shading.fog.tableMode = D3DFOG_LINEAR;
             s.shading.fog.color = 0xFF004080u;
             s.shading.fog.start = 0.0f;
             s.shading.fog.end = 1.0f;
             s.call.primitiveCount = 1;
         }},
        blendCase("blend src alpha, inv src alpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
                  D3DBLENDOP_ADD),
        blendCase("blend one, one (add)", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD),
        blendCase("blend dest colour, zero", D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD),
        blendCase("blend subtract", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT),
        blendCase("blend max", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MAX),
        blendCase("blend dest alpha", D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA, D3DBLENDOP_ADD),
        {"blend separate alpha",
         [](DrawScene& s) {
             blendCase("", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD).build(s);
             // Alpha factors ZERO and ONE keep the destination's alpha of 0x80 while the colours
             // blend as usual.
             s.states[D3DRS_SEPARATEALPHABLENDENABLE] = 1;
             s.states[D3DRS_SRCBLENDALPHA] = D3DBLEND_ZERO;
             s.states[D3DRS_DESTBLENDALPHA] = D3DBLEND_ONE;
         }},
        {"blend onto X8R8G8B8 reads alpha 1",
         [](DrawScene& s) {
             blendCase("", D3DBLEND_DESTALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD).build(s);
             // Replaces the target that blendCase set, so it comes after the build. The stored
             // alpha 0x10 must be ignored: with destination alpha read as 1 the source colour
             // arrives whole, while reading 0x10 would leave about a sixteenth of it.
             s.setColour(0, D3DFMT_X8R8G8B8, 64, 64, 0x10306090u);
         }},
        depthCase("depth less, D24S8", D3DCMP_LESS, D3DFMT_D24S8),
        depthCase("depth greater equal, D24S8", D3DCMP_GREATEREQUAL, D3DFMT_D24S8),
        depthCase("depth less, D16", D3DCMP_LESS, D3DFMT_D16),
        depthCase("depth always, D16", D3DCMP_ALWAYS, D3DFMT_D16),
        stencilCase("stencil less, replace", D3DCMP_LESS, D3DSTENCILOP_REPLACE, D3DSTENCILOP_INCR),
        stencilCase("stencil not equal, decrement saturated", D3DCMP_NOTEQUAL, D3DSTENCILOP_DECRSAT,
                    D3DSTENCILOP_ZERO),
        alphaCase("alpha test less", D3DCMP_LESS),
        alphaCase("alpha test equal", D3DCMP_EQUAL),
        alphaCase("alpha test less equal", D3DCMP_LESSEQUAL),
        alphaCase("alpha test greater", D3DCMP_GREATER),
        alphaCase("alpha test not equal", D3DCMP_NOTEQUAL),
        alphaCase("alpha test greater equal", D3DCMP_GREATEREQUAL),
        alphaCase("alpha test always", D3DCMP_ALWAYS),
        alphaCase("alpha test of an unknown function passes", 9),
        {"sRGB write",
         [](DrawScene& s) {
             fill(s);
             s.states[D3DRS_SRGBWRITEENABLE] = 1;
         }},
        {"sRGB write after the alpha test, blended",
         [](DrawScene& s) {
             blendCase("", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD).build(s);
             // This build runs fill() again, which does not touch the blend states, so both sets
             // of states hold together.
             alphaCase("", D3DCMP_GREATEREQUAL).build(s);
             s.states[D3DRS_SRGBWRITEENABLE] = 1;
         }},
        {"scissor",
         [](DrawScene& s) {
             fill(s);
             s.states[D3DRS_SCISSORTESTENABLE] = 1;
             // Right and bottom are exclusive: columns 10 to 40 and rows 12 to 36 may be drawn.
             s.scissor = {10, 12, 41, 37};
         }},
        {"cull clockwise keeps the counter-clockwise triangle",
         [](DrawScene& s) {
             fill(s);
             s.states[D3DRS_CULLMODE] = D3DCULL_CW;
             std::vector<VertexT> v = shadedQuadT(0.5f, 0.5f);
             std::swap(v[4], v[5]);  // the second triangle turned counter-clockwise
             s.setVertices(v, vertexTDecl());
         }},
        {"cull counter-clockwise",
         [](DrawScene& s) {
             fill(s);
             s.states[D3DRS_CULLMODE] = D3DCULL_CCW;
             std::vector<VertexT> v = shadedQuadT(0.5f, 0.5f);
             // With the second triangle turned, this mode removes it and keeps the first, the
             // reverse of the case before.
             std::swap(v[4], v[5]);
             s.setVertices(v, vertexTDecl());
         }},
        {"triangle strip and colour write mask on two targets",
         [](DrawScene& s) {
             fill(s);
             std::vector<VertexT> q = quadT(6, 6, 50, 44, 0.5f, 0xFF80FF40u);
             // Four entries of the six-vertex list make a strip of two triangles, so the primitive
             // count of 2 from fill() still fits.
             s.setVertices(std::vector<VertexT>{q[0], q[1], q[2], q[4]}, vertexTDecl());
             s.call.type = D3DPT_TRIANGLESTRIP;
             s.setColour(1, D3DFMT_A8R8G8B8, 64, 64, 0x11223344u);
             // The second target starts as 0x11223344, so its green 0x33 and blue 0x44 have to
             // survive the draw.
             s.states[D3DRS_COLORWRITEENABLE1] = 0x9;  // red and alpha
         }},
    };
}

// NEVER keeps every pixel, depth included, as the software does.
TEST_F(DrawDifferential, AlphaTestNeverDrawsNothing) {
    DrawScene s;
    alphaCase("", D3DCMP_NEVER).build(s);
    // The stored depth is the farthest value, so the quad would pass the depth test; only the
    // alpha test keeps its pixels from being written.
    s.setDepth(D3DFMT_D24S8, 64, 64, 0xFFFFFF00u);
    s.states[D3DRS_ZENABLE] = D3DZB_TRUE;
    // Copied before the comparison, so that the scene's colour and depth can be checked byte for
    // byte and not just within the tolerance.
    const DrawScene before = s;
    EXPECT_TRUE(gl::testing::compareWithSoftware(executor(), s, {}, false));
    EXPECT_EQ(s.colour[0].bits, before.colour[0].bits);
    EXPECT_EQ(s.depth.bits, before.depth.bits);
}

TEST_F(DrawDifferential, ExecutorCasesAgreeWithTheSoftware) {
    gl::testing::expectCasesAgree(executor(), executorCases());
}

}  // namespace
}  // namespace gl_draw_differential_test
