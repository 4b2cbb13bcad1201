// Tests of the pixel bodies: which programs and stage chains get a body, the registers a body
// reads, and per-program and per-stage-operation draws through GL against the software.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/d3d9/program_bench_test_support.h"
#include "platform/d3d9/programs.h"
#include "platform/d3d9/raster.h"
#include "platform/gl/gl_test_support.h"
#include "platform/gl/glsl_interface.h"

namespace gl_pixel_test {
namespace {

using namespace d3d9;
using d3d9::testing::ProgramBench;
using gl::testing::DrawCase;
using gl::testing::DrawScene;
constexpr DWORD kNone = kNoRegister;

// A 1 x 1 texture, bound on every sampler of a shading whose body's text is looked at (an
// absent texture's samples are constants).
void bindEverySampler(raster::Shading& shading) {
    // Static because the texture points at this texel and the shadings keep a pointer to the
    // texture after the function returns.
    static const D3DCOLOR texel = 0xFF808080u;
    static const raster::Texture texture = [] {
        raster::Texture t;
        t.format = D3DFMT_A8R8G8B8;
        t.levelCount = 1;
        t.levels[0] = {reinterpret_cast<const std::uint8_t*>(&texel), 4, 1, 1};
        return t;
    }();
    for (const raster::Texture*& t : shading.textures) t = &texture;
}

std::string pixelBodyOf(const std::vector<DWORD>& words) {
    ProgramBench bench;
    bench.pixelProgram(words);
    // Without this the text would hold constants where the tests look for sampler names.
    bindEverySampler(bench.shading);
    return gl::pixelBody(bench.shading);
}

bool definesBoth(const std::string& body) {
    return body.find("bool z64_pixel(") != std::string::npos &&
           body.find("vec4 z64_fog(") != std::string::npos;
}

// ---------------------------------------------------------------------------------------------
// Bodies

struct WordsCase {
    const char* name;
    std::vector<DWORD> words;
};

TEST(GlslPixelBody, ProgramsTheSoftwareDoesNotRunGetNoBody) {
    // The lists sit just past the limits. Four offsets from c1023 need two registers, the second
    // being c1024; 8 mirrored pairs make 2 * 8 + 1 = 17 taps, one more than the 16 that are
    // allowed, though the word itself is only 8.
    const WordsCase cases[] = {
        {"unknown id", {0x5A50FFFFu}},
        {"a vertex program's id", {kVertexPassThrough}},
        {"colour with a parameter", {kPixelColor, 0}},
        {"copy sampler 16", {kPixelCopy, 16}},
        {"texture colour without its sampler", {kPixelTextureColor}},
        {"2D material past c1023", {kPixel2D, 1024, 0, 1, kNone}},
        {"2D bool register 32", {kPixel2D, 0, 32, 1, kNone}},
        {"alpha rate register past c1023", {kPixelTextureAlphaRate, 0, 1024}},
        {"blend rate a word short", {kPixelBlendRate, 0, 1}},
        {"depth grey sampler 16", {kPixelDepthGrey, 16}},
        {"tap sum of no taps", {kPixelTapSum, 0, 0, kNone, 0, kNone, 0}},
        {"tap sum of 17 taps", {kPixelTapSum, 0, 0, kNone, 17, kNone, 0}},
        {"mirrored tap sum of 8 pairs", {kPixelTapSum, 0, 0, kNone, 8, kNone, 1}},
        {"tap sum mirror word 2", {kPixelTapSum, 0, 0, kNone, 2, kNone, 2}},
        {"tap sum offsets past c1023", {kPixelTapSum, 0, 1023, kNone, 4, kNone, 0}},
        {"lit fog past c1023", {kPixelLitTexture, 0, 1024}},
        {"lit shadow without its bias", {kPixelLitTextureShadow, 0, kNone, 1}},
        {"lit shadow map sampler none", {kPixelLitTextureShadow, 0, kNone, kNone, 0}},
    };
    for (const WordsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops the test if the software does accept the words, as an empty body would then prove
        // nothing.
        ASSERT_FALSE(raster::knowsPixelProgram(c.words.data(), c.words.size()));
        EXPECT_TRUE(pixelBodyOf(c.words).empty());
    }
    ProgramBench none;  // a program of no words
    // A valid id with a length of 0, so only the length can be the reason for the refusal. It is
    // static because the shading holds just a pointer to it.
    static const DWORD word = kPixelColor;
    none.shading.pixelProgram = &word;
    none.shading.pixelProgramWords = 0;
    EXPECT_TRUE(gl::pixelBody(none.shading).empty());
}

TEST(GlslPixelBody, EveryProgramGetsBothFunctionsAndItsRegisters) {
    struct Reads {
        const char* name;
        std::vector<DWORD> words;
        // Pieces of text that must occur in the body; an empty list leaves only the check for the
        // two functions.
        std::vector<std::string> names;  // what the body must read
    };
    // The register numbers differ within a case, so a mixed-up word shows. In the tap sum, three
    // taps with weights from c30 end at psF[32]; mirrored with n = 2, the equal weight is 1/5,
    // printed as the float nearest to 0.2.
    const Reads cases[] = {
        {"colour", {kPixelColor}, {}},
        {"texture colour", {kPixelTextureColor, 3}, {"z64p_sample3(t0.xy", "s_tex3"}},
        {"texture alpha colour", {kPixelTextureAlphaColor, 4}, {"s_tex4"}},
        {"copy", {kPixelCopy, 15}, {"s_tex15"}},
        {"2D", {kPixel2D, 7, 2, 3, 5}, {"psF[7]", "psB[2]", "psB[3]", "s_tex5"}},
        {"2D untextured", {kPixel2D, 7, 2, 3, kNone}, {"psF[7]"}},
        {"alpha rate", {kPixelTextureAlphaRate, 1, 9}, {"s_tex1", "psF[9]"}},
        {"blend rate", {kPixelBlendRate, 7, 9, 11}, {"psF[7]", "psF[9]", "psF[11]"}},
        {"depth grey", {kPixelDepthGrey, kNone}, {"t1.x / t1.y"}},
        {"tap sum a word short", {kPixelTapSum, 2, 20, 30, 3, 40}, {}},
        {"tap sum",
         {kPixelTapSum, 2, 20, 30, 3, 40, 0},
         {"s_tex2", "vsF[20].xy", "vsF[20].zw", "vsF[21].xy", "psF[32]", "psF[40]"}},
        {"mirrored tap sum",
         {kPixelTapSum, 2, 20, kNone, 2, kNone, 1},
         {"-vsF[20].zw", "vec4(2.000000030e-01)"}},
        {"lit", {kPixelLitTexture, 6, 12}, {"s_tex6", "psF[12]"}},
        {"lit shadow",
         {kPixelLitTextureShadow, kNone, kNone, 7, 13},
         {"z64p_sample0_7(vec2(su, sv))", "psF[13]"}},
    };
    for (const Reads& c : cases) {
        SCOPED_TRACE(c.name);
        // The software's own check decides what to expect, so the list may also hold words that it
        // refuses, such as the tap sum that is a word short.
        const bool known = raster::knowsPixelProgram(c.words.data(), c.words.size());
        const std::string body = pixelBodyOf(c.words);
        EXPECT_EQ(known, !body.empty());
        if (!known) continue;
        EXPECT_TRUE(definesBoth(body));
        for (const std::string& name : c.names)
            EXPECT_NE(body.find(name), std::string::npos) << name;
    }
}

TEST(GlslPixelBody, StageChainsRunUpToTheFirstDisable) {
    const DWORD unknownOp = 9;  // D3DTOP_ADDSIGNED2X: not run by the software
    // The cases below rest on this value being unknown, so the test stops if that ever changes.
    ASSERT_FALSE(raster::knowsStageOperation(unknownOp));
    struct StageCase {
        const char* name;
        std::function<void(raster::Shading&)> set;
        bool body;
    };
    const StageCase cases[] = {
        {"defaults", [](raster::Shading&) {}, true},
        {"stage 0 disabled", [](raster::Shading& s) { s.stages[0].colorOp = D3DTOP_DISABLE; },
         true},
        {"unknown colour op", [&](raster::Shading& s) { s.stages[0].colorOp = unknownOp; }, false},
        {"unknown alpha op", [&](raster::Shading& s) { s.stages[0].alphaOp = unknownOp; }, false},
        {"unknown op on stage 1",
         [&](raster::Shading& s) {
             s.stages[1].colorOp = D3DTOP_ADD;
             // The colour operation is a known one, so that the alpha operation alone causes the
             // refusal.
             s.stages[1].alphaOp = unknownOp;
         },
         false},
        {"unknown op past a disabled stage",
         [&](raster::Shading& s) {
             s.stages[1].colorOp = D3DTOP_DISABLE;
             // Stage 2 is never reached, so its operation must not cost the shading its body.
             s.stages[2].colorOp = unknownOp;
         },
         true},
    };
    for (const StageCase& c : cases) {
        SCOPED_TRACE(c.name);
        raster::Shading shading;
        // Stages 1 and up start disabled, so that a case runs only the stages it switches on
        // itself.
        for (UINT i = 1; i < raster::kStages; ++i)
            shading.stages[i].colorOp = shading.stages[i].alphaOp = D3DTOP_DISABLE;
        c.set(shading);
        const std::string body = gl::pixelBody(shading);
        EXPECT_EQ(c.body, !body.empty());
        if (c.body) {
            EXPECT_TRUE(definesBoth(body));
        }
    }
    // Stage 1 samples its own sampler at its own coordinate set.
    raster::Shading two;
    // A default stage runs and reads its texture; with coordinate index 1 its sample has to name
    // t1 and not t0.
    two.stages[1] = raster::Stage{};
    two.stages[1].texCoordIndex = 1;
    for (UINT i = 2; i < raster::kStages; ++i) two.stages[i].colorOp = D3DTOP_DISABLE;
    bindEverySampler(two);
    const std::string body = gl::pixelBody(two);
    EXPECT_NE(body.find("z64p_sample1(t1.xy"), std::string::npos);
    // Sampler 2 does have a texture here, so a missing s_tex2 shows that stage 2 was not written
    // at all.
    EXPECT_EQ(body.find("s_tex2"), std::string::npos);
}

TEST(GlslPixelBody, FogFollowsTheTableMode) {
    const auto bodyWith = [](bool enabled, DWORD mode) {
        raster::Shading s;
        s.fog.enabled = enabled;
        s.fog.tableMode = mode;
        return gl::pixelBody(s);
    };
    const std::string off = bodyWith(false, D3DFOG_LINEAR);
    // Fog switched off and fog without a table mode must give the very same text, whatever the
    // other setting says.
    EXPECT_EQ(off, bodyWith(true, D3DFOG_NONE));
    EXPECT_EQ(off.find("u_fogColor"), std::string::npos);
    for (DWORD mode : {D3DFOG_EXP, D3DFOG_EXP2, D3DFOG_LINEAR}) {
        const std::string on = bodyWith(true, mode);
        EXPECT_NE(on, off);
        EXPECT_NE(on.find("u_fogColor"), std::string::npos);
    }
    // Both bodies name u_fogColor, so only comparing the texts tells the two formulas apart.
    EXPECT_NE(bodyWith(true, D3DFOG_EXP), bodyWith(true, D3DFOG_EXP2));
}

// ---------------------------------------------------------------------------------------------
// Draws through GL against the software

// A pre-transformed vertex with both colours and both coordinate sets.
struct PixelVertex {
    // The members' order and sizes must match the offsets declared in drawQuad: 0, 16, 20, 24 and
    // 32, with 48 bytes in all.
    float x, y, z, rhw;
    D3DCOLOR c0, c1;
    float u, v;
    float t1[4];
};

// A 64 x 64 quad over the whole target; corners top-left, top-right, bottom-left, bottom-right.
struct Quad {
    // By default colour 0 is white, colour 1 is zero and the texture spans the quad once, so a
    // case sets only what it is about.
    D3DCOLOR c0[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    D3DCOLOR c1[4] = {};
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    float t1[4][4] = {};
};

void drawQuad(DrawScene& scene, const Quad& q) {
    // Direct3D 9 puts pixel centres at whole coordinates, so edges at -0.5 and 63.5 cover exactly
    // 64 pixels. Pixel i then reads u at (i + 0.5) / 64 of the way from u0 to u1.
    const float x[4] = {-0.5f, 63.5f, -0.5f, 63.5f}, y[4] = {-0.5f, -0.5f, 63.5f, 63.5f};
    const float u[4] = {q.u0, q.u1, q.u0, q.u1}, v[4] = {q.v0, q.v0, q.v1, q.v1};
    std::vector<PixelVertex> corners;
    for (int k = 0; k < 4; ++k) {
        // An rhw of 1 at every corner makes the interpolation linear across the screen, without
        // perspective.
        PixelVertex p{x[k], y[k], 0.5f, 1.0f, q.c0[k], q.c1[k], u[k], v[k], {}};
        std::memcpy(p.t1, q.t1[k], sizeof p.t1);
        corners.push_back(p);
    }
    // Triangles 0 1 2 and 1 3 2 share a diagonal and wind the same way, so culling cannot treat
    // them differently.
    scene.setVertices(std::vector<PixelVertex>{corners[0], corners[1], corners[2], corners[1],
                                               corners[3], corners[2]},
                      {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                       {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                       {0, 20, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 1},
                       {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                       {0, 32, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 1}});
    scene.call.type = D3DPT_TRIANGLELIST;
    scene.call.primitiveCount = 2;
}

// Distinct texels: every channel (alpha too) changes from texel to texel and level to level.
D3DCOLOR texelAt(UINT x, UINT y, UINT level) {
    // The factors are odd, so a step of one texel always changes each byte, even after the mask
    // wraps it. Texel (1, 0) of level 0 has red 37, green 34, blue 19 and alpha 73; on level 1 its
    // red is 108 and its blue 120.
    const UINT r = (x * 37 + y * 11 + level * 71) & 0xFFu, g = (x * 5 + y * 43 + 29) & 0xFFu;
    const UINT b = (x * 19 + y * 3 + level * 101) & 0xFFu, a = (x * 13 + y * 29 + 60) & 0xFFu;
    return a << 24 | r << 16 | g << 8 | b;
}

Quad gradient() {
    // Alpha differs from corner to corner in both colours. That of colour 1 runs from 0 at the top
    // left to 1 at the bottom right, which takes the lit programs from no fog to full fog.
    Quad q;
    q.c0[0] = 0xFF2040E0u;
    q.c0[1] = 0x80E04020u;
    q.c0[2] = 0xC040E080u;
    q.c0[3] = 0x20FFFF00u;
    q.c1[0] = 0x00FF0000u;
    q.c1[1] = 0x4000FF00u;
    q.c1[2] = 0x800000FFu;
    q.c1[3] = 0xFF808080u;
    return q;
}

// A pixel program over the gradient, an 8 x 8 texture on sampler s magnified by the filter.
void pixelProgramOver(DrawScene& scene, std::vector<DWORD> words, DWORD s = 0,
                      DWORD filter = D3DTEXF_POINT) {
    scene.pixelProgram = std::move(words);
    // Eight texels over 64 pixels are 8 pixels a texel, so the magnification filter is the one
    // used. The sampler s has to be the one the words name, or the program reads an unbound
    // sampler.
    scene.setTexture(static_cast<int>(s), 8, 8, 1, texelAt);
    scene.shading.samplers[s].magFilter = scene.shading.samplers[s].minFilter = filter;
    // Cases that need other corners or a second coordinate set call drawQuad again afterwards with
    // their own quad.
    drawQuad(scene, gradient());
}

void pc(DrawScene& scene, std::size_t r, float x, float y, float z, float w) {
    // Registers lie one after another as four floats each: c7 takes floats 28 to 31.
    const float v[4] = {x, y, z, w};
    std::memcpy(&scene.pixelF[r * 4], v, sizeof v);
}
void vc(DrawScene& scene, std::size_t r, float x, float y, float z, float w) {
    // The vertex file matters to a pixel program only through the tap sum, which reads its offsets
    // there.
    const float v[4] = {x, y, z, w};
    std::memcpy(&scene.vertexF[r * 4], v, sizeof v);
}

// Sampling: copy through sampler 0 under the given states and coordinate range (of a texture
// of the format, A8R8G8B8 or X8R8G8B8).
DrawCase sampling(const char* name, UINT size, UINT levels, float u0, float u1,
                  std::function<void(raster::Sampler&)> set, D3DFORMAT format = D3DFMT_A8R8G8B8) {
    // Captured by value because the case is run later, when the parameters of this function are
    // gone.
    return {name, [=](DrawScene& scene) {
                scene.pixelProgram = {kPixelCopy, 0};
                scene.setTexture(0, size, size, levels, texelAt);
                // Changed after the texels are written, so both formats are tested on the same
                // bytes and differ only in how alpha is read.
                scene.textures[0].format = format;
                set(scene.shading.samplers[0]);
                Quad q;
                // One range serves both axes, so a range of -1.5 to 1.5 leaves the texture on all
                // four sides.
                q.u0 = q.v0 = u0;
                q.u1 = q.v1 = u1;
                drawQuad(scene, q);
            }};
}

class GlslPixelDraw : public gl::testing::GlTest {};

TEST_F(GlslPixelDraw, SamplingAgreesWithTheSoftware) {
    // Coordinates start a little off the texel edges, so that point sampling never sits on one.
    const float a = 0.0013f, b = 1.0013f;
    // The offset matters most at 128 texels: pixel i would land on texel coordinate 2i + 1,
    // exactly on an edge, and 0.0013 moves it by about 0.17 of a texel. The case that starts at
    // 0.0 gives up this offset on purpose, to test which texel an edge belongs to.
    const std::vector<DrawCase> cases = {
        sampling("point magnified", 8, 1, a, b, [](raster::Sampler&) {}),
        sampling("linear magnified", 8, 1, a, b,
                 [](raster::Sampler& s) { s.magFilter = D3DTEXF_LINEAR; }),
        sampling("anisotropic reads as linear", 8, 1, a, b,
                 [](raster::Sampler& s) { s.magFilter = D3DTEXF_ANISOTROPIC; }),
        sampling("point minified without mip levels", 128, 1, a, b, [](raster::Sampler&) {}),
        sampling("linear minified", 128, 1, a, b,
                 [](raster::Sampler& s) { s.minFilter = D3DTEXF_LINEAR; }),
        sampling("nearest level of four (lod 1.58)", 128, 4, a, 1.5f + a,
                 [](raster::Sampler& s) { s.mipFilter = D3DTEXF_POINT; }),
        sampling("linear within the nearest level", 256, 5, a, 1.5f + a,
                 [](raster::Sampler& s) {
                     // 256 texels times 1.5 over 64 pixels are 6 texels a pixel, a level of detail
                     // of 2.58, so level 3 is the nearest; the minification filter then blends
                     // within that level.
                     s.mipFilter = D3DTEXF_LINEAR;
                     s.minFilter = D3DTEXF_LINEAR;
                 }),
        sampling("maxMipLevel holds the detail back", 256, 5, a, b,
                 [](raster::Sampler& s) {
                     s.mipFilter = D3DTEXF_POINT;
                     // Four texels a pixel ask for level 2, but level 3 is the finest one allowed,
                     // so level 3 is read.
                     s.maxMipLevel = 3;
                 }),
        sampling("past the last level", 256, 2, a, b,
                 [](raster::Sampler& s) { s.mipFilter = D3DTEXF_POINT; }),
        sampling("wrap", 8, 1, -1.5f + a, 1.5f + a, [](raster::Sampler&) {}),
        sampling("mirror", 8, 1, -1.5f + a, 1.5f + a,
                 [](raster::Sampler& s) { s.addressU = s.addressV = D3DTADDRESS_MIRROR; }),
        sampling("clamp", 8, 1, -1.5f + a, 1.5f + a,
                 [](raster::Sampler& s) { s.addressU = s.addressV = D3DTADDRESS_CLAMP; }),
        sampling("border", 8, 1, -1.5f + a, 1.5f + a,
                 [](raster::Sampler& s) {
                     s.addressU = s.addressV = D3DTADDRESS_BORDER;
                     // The border's alpha of 0x80 makes a body that loses the border's alpha show
                     // up.
                     s.border = 0x80C03010u;
                 }),
        sampling("linear border, mirror across", 8, 1, -0.5f + a, 1.5f + a,
                 [](raster::Sampler& s) {
                     // The axes get different modes, so exchanging them changes the picture.
                     s.addressU = D3DTADDRESS_BORDER;
                     s.addressV = D3DTADDRESS_MIRROR;
                     s.border = 0x40FF8000u;
                     s.magFilter = D3DTEXF_LINEAR;
                 }),
        sampling("mirror once reads as wrap", 8, 1, -1.5f + a, 1.5f + a,
                 [](raster::Sampler& s) { s.addressU = s.addressV = 5; }),
        sampling("sRGB point", 8, 1, a, b, [](raster::Sampler& s) { s.srgb = 1; }),
        sampling("sRGB linear with a border", 8, 1, -0.5f + a, 1.5f + a,
                 [](raster::Sampler& s) {
                     s.srgb = 1;
                     s.magFilter = D3DTEXF_LINEAR;
                     s.addressU = s.addressV = D3DTADDRESS_BORDER;
                     s.border = 0xFF3080C0u;
                 }),
        // Each address mode under both filters, read by GL's own sampling and by the emulation
        // (sRGB, and filters that switch with the level of detail, are emulated).
        sampling("linear wrap", 8, 1, -1.5f + a, 1.5f + a,
                 [](raster::Sampler& s) { s.magFilter = s.minFilter = D3DTEXF_LINEAR; }),
        sampling("linear mirror", 8, 1, -1.5f + a, 1.5f + a,
                 [](raster::Sampler& s) {
                     s.magFilter = s.minFilter = D3DTEXF_LINEAR;
                     s.addressU = s.addressV = D3DTADDRESS_MIRROR;
                 }),
        sampling("linear clamp", 8, 1, -1.5f + a, 1.5f + a,
                 [](raster::Sampler& s) {
                     s.magFilter = s.minFilter = D3DTEXF_LINEAR;
                     s.addressU = s.addressV = D3DTADDRESS_CLAMP;
                 }),
        sampling("linear border", 8, 1, -1.5f + a, 1.5f + a,
                 [](raster::Sampler& s) {
                     s.magFilter = s.minFilter = D3DTEXF_LINEAR;
                     s.addressU = s.addressV = D3DTADDRESS_BORDER;
                     s.border = 0xC0208040u;
                 }),
        sampling("linear mirror once reads as wrap", 8, 1, -1.5f + a, 1.5f + a,
                 [](raster::Sampler& s) {
                     s.magFilter = s.minFilter = D3DTEXF_LINEAR;
                     s.addressU = s.addressV = 5;
                 }),
        sampling("point exactly on texel edges takes the upper texel", 128, 1, 0.0f, 1.0f,
                 [](raster::Sampler&) {}),
        sampling("linear magnified, point minified: magnifies linearly", 8, 1, a, b,
                 [](raster::Sampler& s) { s.magFilter = D3DTEXF_LINEAR; }),
        sampling("point magnified, linear minified: minifies linearly", 128, 1, a, b,
                 [](raster::Sampler& s) { s.minFilter = D3DTEXF_LINEAR; }),
        sampling("linear magnified, point minified: minifies by point", 128, 1, a, b,
                 [](raster::Sampler& s) { s.magFilter = D3DTEXF_LINEAR; }),
        sampling("point, mipmapped, wrapped, maxMipLevel 1", 256, 5, -1.0f + a, 2.0f + a,
                 [](raster::Sampler& s) {
                     s.mipFilter = D3DTEXF_POINT;
                     // Here the limit has no effect: 3 * 256 / 64 = 12 texels a pixel give a level
                     // of detail of 3.58, so level 4 is read, which is coarser than level 1
                     // anyway.
                     s.maxMipLevel = 1;
                 }),
        sampling("sRGB point mirror", 8, 1, -1.5f + a, 1.5f + a,
                 [](raster::Sampler& s) {
                     s.srgb = 1;
                     s.addressU = s.addressV = D3DTADDRESS_MIRROR;
                 }),
        sampling("sRGB linear wrap, mipmapped", 128, 4, -1.0f + a, 1.5f + a,
                 [](raster::Sampler& s) {
                     s.srgb = 1;
                     s.magFilter = s.minFilter = D3DTEXF_LINEAR;
                     // 2.5 * 128 / 64 = 5 texels a pixel give a level of detail of 2.32, so level
                     // 2 is read through the emulated linear filter.
                     s.mipFilter = D3DTEXF_POINT;
                 }),
        sampling("X8R8G8B8 reads alpha 1 but the border's own", 8, 1, -0.5f + a, 1.5f + a,
                 [](raster::Sampler& s) {
                     s.magFilter = s.minFilter = D3DTEXF_LINEAR;
                     // Only the u axis meets the border. Across its edge the linear filter blends
                     // the texels' alpha of 1 with the border's 0x40, so a border alpha read as 1
                     // would show.
                     s.addressU = D3DTADDRESS_BORDER;
                     s.border = 0x40FF8000u;
                 },
                 D3DFMT_X8R8G8B8),
        sampling("X8R8G8B8 wrapped", 8, 1, -0.5f + a, 1.5f + a,
                 [](raster::Sampler& s) { s.magFilter = s.minFilter = D3DTEXF_LINEAR; },
                 D3DFMT_X8R8G8B8),
        {"absent texture reads (0, 0, 0, 1)",
         [](DrawScene& scene) {
             // Nothing is bound on sampler 2, so the result comes from the constant for an absent
             // texture.
             scene.pixelProgram = {kPixelCopy, 2};
             drawQuad(scene, Quad{});
         }},
    };
    gl::testing::expectCasesAgree(executor(), cases);
}

TEST_F(GlslPixelDraw, EveryPixelProgramAgreesWithTheSoftware) {
    const std::vector<DrawCase> cases = {
        {"colour", [](DrawScene& s) { pixelProgramOver(s, {kPixelColor}); }},
        {"texture colour",
         [](DrawScene& s) {
             // A sampler other than 0 shows that the number in the words reaches the shader.
             pixelProgramOver(s, {kPixelTextureColor, 3}, 3);
         }},
        {"texture alpha colour",
         [](DrawScene& s) {
             pixelProgramOver(s, {kPixelTextureAlphaColor, 1}, 1, D3DTEXF_LINEAR);
         }},
        {"copy",
         [](DrawScene& s) {
             pixelProgramOver(s, {kPixelCopy, 15}, 15);
         }},
        {"2D textured",
         [](DrawScene& s) {
             pixelProgramOver(s, {kPixel2D, 7, 2, 3, 4}, 4, D3DTEXF_LINEAR);
             // Each channel gets its own factor, so exchanged channels would show.
             pc(s, 7, 0.9f, 0.6f, 0.8f, 0.7f);
         }},
        {"2D mask and ignore",
         [](DrawScene& s) {
             pixelProgramOver(s, {kPixel2D, 7, 2, 3, 4}, 4);
             pc(s, 7, 0.2f, 0.9f, 0.5f, 1.0f);
             // With both flags set the vertex colour and the texel's rgb become 1, which leaves
             // the material's 0.2, 0.9, 0.5 with the texture's alpha.
             s.pixelB[2] = s.pixelB[3] = 1;
         }},
        {"2D untextured",
         [](DrawScene& s) {
             pixelProgramOver(s, {kPixel2D, 7, 2, 3, kNone});
             pc(s, 7, 1.0f, 0.5f, 0.25f, 0.75f);
         }},
        {"texture alpha rate",
         [](DrawScene& s) {
             pixelProgramOver(s, {kPixelTextureAlphaRate, 0, 9});
             // Alpha products above 1 / 1.7, about 0.59, reach the clamp, and smaller ones are
             // only scaled.
             pc(s, 9, 1.7f, 0.0f, 0.0f, 0.0f);
         }},
        {"blend rate",
         [](DrawScene& s) {
             pixelProgramOver(s, {kPixelBlendRate, 7, 9, 11});
             // The blue ends lie outside 0..1 on purpose: -0.2 + 1.6 * 0.35 = 0.36, whereas
             // clamping the registers first would give 0.35.
             pc(s, 7, 0.1f, 0.9f, -0.2f, 0.5f);
             pc(s, 9, 0.8f, 0.2f, 1.4f, 1.0f);
             pc(s, 11, 0.35f, 0.0f, 0.0f, 0.0f);
         }},
        {"depth grey with the alpha of a sampler",
         [](DrawScene& s) {
             pixelProgramOver(s, {kPixelDepthGrey, 0});
             Quad q;
             // Divided by 1, 1.5, 2 and 2.5 these give 0.1, 0.6, -0.15 and 0.96 at the corners, so
             // one corner is clamped to 0. The varying divisor also shows whether the division is
             // done for each pixel.
             const float z[4] = {0.1f, 0.9f, -0.3f, 2.4f};
             for (int k = 0; k < 4; ++k) {
                 q.t1[k][0] = z[k];
                 q.t1[k][1] = 1.0f + 0.5f * static_cast<float>(k);
             }
             drawQuad(s, q);
         }},
        {"depth grey untextured",
         [](DrawScene& s) {
             pixelProgramOver(s, {kPixelDepthGrey, kNone});
             Quad q;
             for (int k = 0; k < 4; ++k) {
                 q.t1[k][0] = 0.25f * static_cast<float>(k);
                 // A divisor of 1 leaves the greys 0, 0.25, 0.5 and 0.75 at the corners; with no
                 // sampler, alpha is 1.
                 q.t1[k][1] = 1.0f;
             }
             drawQuad(s, q);
         }},
        {"tap sum of weighted taps",
         [](DrawScene& s) {
             pixelProgramOver(s, {kPixelTapSum, 2, 20, 30, 3, 40, 0}, 2, D3DTEXF_LINEAR);
             // Taps 0 and 1 share this register: no offset, then 1/16, half a texel of the 8 x 8
             // texture. Tap 2 uses only the xy of the next one.
             vc(s, 20, 0.0f, 0.0f, 1.0f / 16.0f, 0.0f);
             vc(s, 21, -0.03f, 0.07f, 0.0f, 0.0f);
             // The weights differ by channel and add up to 0.95 in red and 0.9 in the others; with
             // the scale of 0.9 the sum stays below 1, so saturation hides no difference.
             pc(s, 30, 0.5f, 0.4f, 0.3f, 0.6f);
             pc(s, 31, 0.25f, 0.3f, 0.2f, 0.2f);
             pc(s, 32, 0.2f, 0.2f, 0.4f, 0.1f);
             pc(s, 40, 0.9f, 0.0f, 0.0f, 0.0f);
         }},
        {"mirrored tap sum of equal weights",
         [](DrawScene& s) {
             pixelProgramOver(s, {kPixelTapSum, 2, 20, kNone, 2, kNone, 1}, 2, D3DTEXF_LINEAR);
             // Two pairs, one along each axis: with the centre they make a cross of five taps at a
             // weight of 0.2 each.
             vc(s, 20, 0.1f, 0.0f, 0.0f, 0.13f);
         }},
        {"lit texture with fog",
         [](DrawScene& s) {
             pixelProgramOver(s, {kPixelLitTexture, 6, 12}, 6, D3DTEXF_LINEAR);
             // The register's alpha takes no part: the fog amount comes from colour 1 of the
             // gradient, and only rgb is fogged.
             pc(s, 12, 0.3f, 0.5f, 0.9f, 0.0f);
         }},
        {"lit untextured without fog",
         [](DrawScene& s) {
             // With neither texture nor fog the result is the clamped vertex colour itself.
             pixelProgramOver(s, {kPixelLitTexture, kNone, kNone});
         }},
        {"lit shadow",
         [](DrawScene& s) {
             // Texture on sampler 0, fog colour in c12, shadow map on sampler 7 and bias in c13.
             pixelProgramOver(s, {kPixelLitTextureShadow, 0, 12, 7, 13}, 0);
             pc(s, 12, 0.3f, 0.5f, 0.9f, 0.0f);
             pc(s, 13, 0.02f, 0.0f, 0.0f, 0.0f);
             // The caster's depth rises across the map; the receiver's across the other axis.
             s.setTexture(7, 16, 16, 1,
                          [](UINT x, UINT, UINT) { return 0xFF000000u | (x * 16 + 8) << 16; });
             // The gradient's colour 1 is not zero, so taking it away in shadow is visible.
             Quad q = gradient();
             // x runs from -0.2 to 1.2, so strips at the left and right fall outside the map and
             // must stay lit.
             const float x[4] = {-0.2f, 1.2f, -0.2f, 1.2f}, y[4] = {0.05f, 0.05f, 0.95f, 0.95f};
             // Depth grows down the quad. In the map's column 8 the caster is 136 / 255 = 0.533,
             // so with the bias of 0.02 the shadow starts at a depth of about 0.553.
             const float z[4] = {0.0f, 0.0f, 1.0f, 1.0f};
             for (int k = 0; k < 4; ++k) {
                 // Scaled by 2 and divided by a w of 2, the coordinates come out unchanged; a body
                 // that skipped the division would miss the map's values.
                 q.t1[k][0] = x[k] * 2.0f;
                 q.t1[k][1] = y[k] * 2.0f;
                 q.t1[k][2] = z[k] * 2.0f;
                 q.t1[k][3] = 2.0f;
             }
             drawQuad(s, q);
         }},
    };
    gl::testing::expectCasesAgree(executor(), cases);
}

// One stage's colour and alpha operations with their arguments (argument 0 for LERP).
struct StageOps {
    DWORD colorOp, alphaOp;
    // Colour and alpha use the same arguments, so a case varies only the two operations between
    // them.
    DWORD arg1 = D3DTA_TEXTURE, arg2 = D3DTA_CURRENT, arg0 = D3DTA_CURRENT;
};

// A fixed-function case of a family of operations: stage i runs ops[i] on its texture (an
// 8 x 8 texture of distinct texels on sampler i, linear) and the current colour; the texture
// factor is set.
DrawCase stages(const char* name, std::vector<StageOps> ops) {
    return {name, [=](DrawScene& scene) {
                for (std::size_t i = 0; i < ops.size(); ++i) {
                    raster::Stage& st = scene.shading.stages[i];
                    st.colorOp = ops[i].colorOp;
                    st.alphaOp = ops[i].alphaOp;
                    st.colorArg1 = st.alphaArg1 = ops[i].arg1;
                    st.colorArg2 = st.alphaArg2 = ops[i].arg2;
                    st.colorArg0 = st.alphaArg0 = ops[i].arg0;
                    scene.setTexture(static_cast<int>(i), 8, 8, 1, [i](UINT x, UINT y, UINT) {
                        // Each stage's texture is shifted by three texels and takes its own level
                        // in the formula, so sampling the wrong unit changes the result: red at
                        // (0, 0) is 0 on stage 0 and 3 * 37 + 71 = 182 on stage 1.
                        return texelAt(x + static_cast<UINT>(i) * 3, y, static_cast<UINT>(i));
                    });
                    scene.shading.samplers[i].magFilter = D3DTEXF_LINEAR;
                }
                // Four different channel values, alpha among them, keep swizzles and the
                // replicated alpha of the factor apart.
                scene.shading.textureFactor = 0x9040C0E0u;
                drawQuad(scene, gradient());
            }};
}

TEST_F(GlslPixelDraw, EveryStageOperationAgreesWithTheSoftware) {
    const DWORD tex = D3DTA_TEXTURE, cur = D3DTA_CURRENT, dif = D3DTA_DIFFUSE;
    const DWORD spe = D3DTA_SPECULAR, tf = D3DTA_TFACTOR;
    const DWORD rep = D3DTA_ALPHAREPLICATE, com = D3DTA_COMPLEMENT;
    // Colour and alpha are given different operations in most stages, and between them the cases
    // run each operation of pixelOperate in both places. Argument 7 matches none of the sources
    // listed in pixelArgument and reads as zeros, so adding it keeps the current colour.
    std::vector<DrawCase> cases = {
        stages("selections", {{D3DTOP_SELECTARG1, D3DTOP_SELECTARG2, tex, dif},
                              {D3DTOP_SELECTARG2, D3DTOP_SELECTARG1, spe, cur}}),
        stages("modulations", {{D3DTOP_MODULATE, D3DTOP_MODULATE2X, tex, dif},
                               {D3DTOP_MODULATE2X, D3DTOP_MODULATE4X, tex, cur},
                               {D3DTOP_MODULATE4X, D3DTOP_MODULATE, tf, cur}}),
        stages("sums", {{D3DTOP_ADD, D3DTOP_SUBTRACT, tex, dif},
                        {D3DTOP_ADDSIGNED, D3DTOP_ADD, tex, cur},
                        {D3DTOP_SUBTRACT, D3DTOP_ADDSIGNED, spe, cur}}),
        stages("blends by alpha", {{D3DTOP_BLENDDIFFUSEALPHA, D3DTOP_BLENDTEXTUREALPHA, tex, spe},
                                   {D3DTOP_BLENDTEXTUREALPHA, D3DTOP_BLENDDIFFUSEALPHA, tf, cur}}),
        stages("lerps by argument 0", {{D3DTOP_LERP, D3DTOP_LERP, tex, dif, tf},
                                       {D3DTOP_LERP, D3DTOP_LERP, tf, spe, cur},
                                       {D3DTOP_LERP, D3DTOP_MODULATE, cur, tf, tex | rep}}),
        stages("modifiers and an argument not listed",
               {{D3DTOP_MODULATE, D3DTOP_ADD, tex | com, dif | rep},
                {D3DTOP_ADD, D3DTOP_SUBTRACT, tex | rep | com, spe | com},
                {D3DTOP_ADD, D3DTOP_ADD, 7, cur}}),
        stages("alpha disabled passes the current alpha on",
               {{D3DTOP_MODULATE, D3DTOP_SELECTARG1, tex, dif},
                {D3DTOP_MODULATE2X, D3DTOP_DISABLE, tex, cur}}),
        {"stage 0 disabled: diffuse",
         [](DrawScene& s) {
             // The chain ends before it starts, and what remains is the value that current is
             // given first.
             s.shading.stages[0].colorOp = D3DTOP_DISABLE;
             drawQuad(s, gradient());
         }},
        {"no texture bound reads (0, 0, 0, 1)",
         [](DrawScene& s) {
             s.shading.stages[0].colorOp = D3DTOP_ADD;
             s.shading.stages[0].alphaOp = D3DTOP_ADD;
             s.shading.stages[0].alphaArg2 = D3DTA_DIFFUSE;
             drawQuad(s, gradient());
         }},
        {"two stages: stage 1 on coordinate set 1, alpha passed on",
         [](DrawScene& s) {
             s.setTexture(0, 8, 8, 1, texelAt);
             // Swapping x and y makes this texture differ from that of stage 0 in content as well
             // as size.
             s.setTexture(1, 16, 16, 1, [](UINT x, UINT y, UINT) { return texelAt(y, x, 3); });
             s.shading.samplers[1].magFilter = D3DTEXF_LINEAR;
             raster::Stage& one = s.shading.stages[1];
             one.colorOp = D3DTOP_MODULATE2X;
             one.colorArg1 = D3DTA_TEXTURE;
             one.colorArg2 = D3DTA_CURRENT;
             // The pixel's alpha must therefore be the one stage 0 left.
             one.alphaOp = D3DTOP_DISABLE;
             one.texCoordIndex = 1;
             Quad q = gradient();
             // Some of these lie outside 0..1, so the second set is also tested with wrapped
             // coordinates.
             const float u[4] = {0.1f, 0.7f, -0.4f, 1.3f};
             for (int k = 0; k < 4; ++k) {
                 q.t1[k][0] = u[k];
                 q.t1[k][1] = 0.8f - 0.3f * static_cast<float>(k);
             }
             drawQuad(s, q);
         }},
        {"a coordinate set past 1 reads (0, 0)",
         [](DrawScene& s) {
             s.setTexture(0, 8, 8, 1, texelAt);
             // Every pixel samples the same point at level of detail 0, so only the diffuse colour
             // can vary over the quad.
             s.shading.stages[0].texCoordIndex = 2;
             drawQuad(s, gradient());
         }},
        {"stage 2 after a disabled stage 1 is not run",
         [](DrawScene& s) {
             s.setTexture(0, 8, 8, 1, texelAt);
             s.shading.stages[2].colorOp = D3DTOP_ADD;
             // The texture factor would change the picture if stage 2 were run after all.
             s.shading.stages[2].colorArg1 = D3DTA_TFACTOR;
             drawQuad(s, gradient());
         }},
    };
    gl::testing::expectCasesAgree(executor(), cases);
}

// Table fog: the fixed-function vertex stage (identity matrices) gives view depth z, which runs
// across the quad from 0.05 to 0.95.
DrawCase tableFog(const char* name, DWORD mode, float start, float end, float density) {
    return {name, [=](DrawScene& scene) {
                scene.shading.fog.enabled = true;
                scene.shading.fog.tableMode = mode;
                scene.shading.fog.color = 0xFF3060C0u;
                scene.shading.fog.start = start;
                scene.shading.fog.end = end;
                scene.shading.fog.density = density;
                scene.states[D3DRS_FOGENABLE] = 1;
                // Mode and colour are given both in the shading and as device states, and the two
                // must describe the same fog.
                scene.states[D3DRS_FOGTABLEMODE] = mode;
                scene.states[D3DRS_FOGCOLOR] = 0xFF3060C0u;
                // Depth changes from left to right only, so each column of pixels has one fog
                // factor.
                const float zs[4] = {0.05f, 0.95f, 0.05f, 0.95f};
                const float xs[4] = {-1.0f, 1.0f, -1.0f, 1.0f}, ys[4] = {1.0f, 1.0f, -1.0f, -1.0f};
                std::vector<gl::testing::Vertex3> v;
                for (int k : {0, 1, 2, 1, 3, 2})
                    v.push_back({xs[k], ys[k], zs[k], gradient().c0[k], 0.0f, 0.0f, 0.0f, 0.0f});
                scene.setVertices(v, gl::testing::vertex3Decl());
                // The stage passes the diffuse colour through, so fog is the only other thing that
                // changes the picture.
                scene.shading.stages[0].colorOp = D3DTOP_SELECTARG1;
                scene.shading.stages[0].colorArg1 = D3DTA_DIFFUSE;
                scene.shading.stages[0].alphaArg1 = D3DTA_DIFFUSE;
                // The winding of these corners, given with y upwards, then does not matter.
                scene.states[D3DRS_CULLMODE] = D3DCULL_NONE;
                scene.call.type = D3DPT_TRIANGLELIST;
                scene.call.primitiveCount = 2;
            }};
}

TEST_F(GlslPixelDraw, TableFogAgreesWithTheSoftware) {
    // The depths reach past both ends of the linear range: at 0.05 the factor is 1.25, clamped to
    // 1, and at 0.95 it is -0.25, clamped to 0. The empty range turns into a step at 0.5. At 0.95
    // exp leaves about 0.09 of the colour and exp2 about 0.07.
    const std::vector<DrawCase> cases = {
        tableFog("linear", D3DFOG_LINEAR, 0.2f, 0.8f, 1.0f),
        tableFog("linear of an empty range", D3DFOG_LINEAR, 0.5f, 0.5f, 1.0f),
        tableFog("exp", D3DFOG_EXP, 0.0f, 1.0f, 2.5f),
        tableFog("exp2", D3DFOG_EXP2, 0.0f, 1.0f, 1.7f),
    };
    gl::testing::expectCasesAgree(executor(), cases);
}

}  // namespace
}  // namespace gl_pixel_test
