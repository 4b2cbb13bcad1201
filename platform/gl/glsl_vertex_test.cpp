// Tests of the vertex bodies and the shading key: which programs get a body, the register
// constants a body reads, and which changes of a shading change its key.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/d3d9/program_bench_test_support.h"
#include "platform/d3d9/programs.h"
#include "platform/d3d9/raster.h"
#include "platform/gl/executor_impl.h"
#include "platform/gl/gl_test_support.h"
#include "platform/gl/glsl_interface.h"

namespace gl_vertex_test {
namespace {

using namespace d3d9;
using d3d9::testing::ProgramBench;
// Stands for an optional register left out. The generator compares a word with it before writing a
// subscript, which is why the transform case below checks that 4294967295 does not turn up in the
// body.
constexpr DWORD kNone = kNoRegister;

// Binds the words to a fresh bench and generates the body from it, so nothing carries over between
// cases. Words the software does not run come back as an empty string rather than an error, so
// callers have to check for that themselves.
std::string bodyOf(const std::vector<DWORD>& words) {
    ProgramBench bench;
    bench.vertexProgram(words);
    return gl::vertexBody(bench.shading);
}

// ---------------------------------------------------------------------------------------------
// Bodies

struct UnknownCase {
    const char* name;
    // The program id followed by its parameter words, in the order the generator indexes them:
    // words[0] is the id.
    std::vector<DWORD> words;
};

// Checks the two gates together: knowsVertexProgram must refuse the words, and vertexBody must
// then return an empty string. The generator indexes words without looking at their count, so this
// refusal is what keeps it from reading parameters that are not there.
TEST(GlslVertexBody, ProgramsTheSoftwareDoesNotRunGetNoBody) {
    using namespace d3d9;
    // The range cases sit one register past the limit. A matrix takes four registers, so 1021
    // would need c1021..c1024; a palette entry takes three, so 1022 would need c1022..c1024. The
    // lit colours are five registers (one directional, four point), so 1020 already runs to c1024,
    // while the fog and scroll words name a single register and go wrong at 1024.
    const UnknownCase cases[] = {
        {"unknown id", {0x5A56FFFFu}},
        {"a pixel program's id", {kPixelColor}},
        {"transform without its palette word", {kVertexTransform, 0}},
        {"transform matrix past c1023", {kVertexTransform, 1021, kNone}},
        {"transform palette past c1023", {kVertexTransform, 0, 1022}},
        {"depth with a word too many", {kVertexTransformDepth, 0, kNone, 0}},
        {"scroll register past c1023", {kVertexTransformScroll, 0, kNone, 1024}},
        {"screen quad offset none", {kVertexScreenQuad, kNone, kNone}},
        {"pass-through with a parameter", {kVertexPassThrough, 0}},
        {"instanced matrix none", {kVertexInstancedMesh, kNone}},
        {"skinned palette past c1023", {kVertexSkinned, 0, 1022}},
        {"skinned depth matrix past c1023", {kVertexSkinnedDepth, 1021, 4}},
        {"lit skin word 2", {kVertexLit, 0, 4, 2, 10, 11, 15, 20, 24, 25, kNone, kNone}},
        {"lit colours past c1023", {kVertexLit, 0, 4, 1, 10, 11, 1020, 20, 24, 25, kNone, kNone}},
        {"lit fog past c1023", {kVertexLit, 0, 4, 1, 10, 11, 15, 20, 24, 25, 1024, kNone}},
        {"lit shadow matrix past c1023",
         {kVertexLit, 0, 4, 0, 10, 11, 15, 20, 24, 25, kNone, 1021}},
    };
    for (const UnknownCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramBench bench;
        bench.vertexProgram(c.words);
        // Checked first, and fatally: if the software did accept the words, an empty body would
        // mean something else, namely a program the generator has no case for.
        ASSERT_FALSE(d3d9::raster::knowsVertexProgram(bench.shading.vertexProgram,
                                                      bench.shading.vertexProgramWords));
        EXPECT_EQ(gl::vertexBody(bench.shading), "");
    }
    // A bound program of no words is no program either.
    ProgramBench bench;
    // A valid id on purpose, so that the word count of 0 is the one reason for refusal.
    const DWORD word = kVertexPassThrough;
    // The pointer is not null, so vertexBody does not fall back to the fixed-function stage; it
    // goes on to the word check and gives nothing.
    bench.shading.vertexProgram = &word;
    bench.shading.vertexProgramWords = 0;
    EXPECT_EQ(gl::vertexBody(bench.shading), "");
}

// Each program's body reads its own registers (as constants) and writes what the program
// writes; `absent` names what it must not touch.
struct BodyCase {
    const char* name;
    std::vector<DWORD> words;
    // Texts that must occur somewhere in the body. The search covers the helpers in front of
    // z64_vertex as well as the function itself.
    std::vector<const char*> present;
    // Texts that must not occur. Naming the register just after a range catches a loop that runs
    // one too far: a matrix at c8 reads vsF[8] to vsF[11], so vsF[12] is listed here.
    std::vector<const char*> absent;
};

// Searches the generated text without compiling it, so it pins the register numbers but not the
// validity of the GLSL; the compile test further down covers that.
TEST(GlslVertexBody, EachProgramReadsItsRegistersAsConstants) {
    using namespace d3d9;
    // The lit case shows how the ranges follow from the words: positions from 11 end at vsF[14],
    // colours from 15 at vsF[19], attenuations from 20 at vsF[23], and the shadow matrix from 30
    // at vsF[33]. A blended palette appears as the sum "100 + 3 * int(index)" because the bone is
    // known only when the shader runs, whereas a rigid one is written out as vsF[100] to vsF[102].
    const BodyCase cases[] = {
        {"transform",
         {kVertexTransform, 8, kNone},
         {"vsF[8]", "vsF[11]", "clip = "},
         {"vsF[12]", "vsF[7]", "t0.x =", "t1 = vec4(", "4294967295"}},
        {"transform with a palette entry",
         {kVertexTransform, 8, 20},
         {"vsF[8]", "vsF[11]", "vsF[20]", "vsF[22]"},
         {"vsF[23]", "t1 = vec4("}},
        {"depth", {kVertexTransformDepth, 4, kNone}, {"vsF[4]", "vsF[7]", "t1 = vec4(clip.z"}, {}},
        {"scroll", {kVertexTransformScroll, 0, 30, 40}, {"vsF[30]", "vsF[32]", "vsF[40].x"}, {}},
        {"screen quad", {kVertexScreenQuad, 5, 6}, {"vsF[5]", "vsF[6]", "t0.x ="}, {"vsF[7]"}},
        {"screen quad without a rectangle", {kVertexScreenQuad, 5, kNone}, {"vsF[5]"}, {"t0.x ="}},
        {"pass-through", {kVertexPassThrough}, {"clip = a_position"}, {"vsF["}},
        {"instanced mesh",
         {kVertexInstancedMesh, 12},
         {"vsF[12]", "vsF[15]", "a_instance0", "a_instance2", "a_instance3", "/ 4096.0"},
         {"vsF[16]"}},
        {"skinned",
         {kVertexSkinned, 0, 100},
         {"vsF[3]", "100 + 3 * int(index)", "a_blendWeights", "a_weightCount"},
         {"a_normal", "c0 = vec4("}},
        {"skinned depth", {kVertexSkinnedDepth, 0, 100}, {"t1 = vec4(clip.z"}, {"a_normal"}},
        {"lit, skinned, fog and shadow",
         {kVertexLit, 0, 100, 1, 10, 11, 15, 20, 24, 25, 26, 30},
         {"a_blendWeights", "a_normal", "vsF[10]", "vsF[14]", "vsF[15]", "vsF[19]", "vsF[23]",
          "vsF[24]", "vsF[25]", "vsF[26]", "vsF[30]", "vsF[33]", "c1.a ="},
         {"vsF[34]"}},
        {"lit, rigid, no fog or shadow",
         {kVertexLit, 0, 100, 0, 10, 11, 15, 20, 24, 25, kNone, kNone},
         {"vsF[100]", "vsF[102]", "a_normal"},
         {"a_blendWeights", "c1.a =", "t1 = vec4(", "vsF[103]"}},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = bodyOf(c.words);
        // Fatal because an empty body would pass all the absent checks below without proving
        // anything.
        ASSERT_NE(body.find("void z64_vertex(out vec4 clip"), std::string::npos) << body;
        for (const char* text : c.present) EXPECT_NE(body.find(text), std::string::npos) << text;
        for (const char* text : c.absent) EXPECT_EQ(body.find(text), std::string::npos) << text;
    }
}

// A bench with no vertex program bound has a null program pointer, which is what selects the
// fixed-function body.
TEST(GlslVertexBody, FixedFunctionStageChainsTheMatricesAndKeepsTheViewDepth) {
    ProgramBench bench;
    const std::string body = gl::vertexBody(bench.shading);
    for (const char* text : {"u_world", "u_view", "u_projection", "viewDepth = view.z"})
        EXPECT_NE(body.find(text), std::string::npos) << text;
    // The fixed-function matrices arrive as their own uniforms, so this body has no business with
    // the program register array.
    EXPECT_EQ(body.find("vsF["), std::string::npos);
    // Programs give no view depth.
    EXPECT_NE(bodyOf({d3d9::kVertexPassThrough}).find("viewDepth = 0.0"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Keys

// A shading with a vertex program and the fixed-function pixel stage running two stages.
struct KeyBench {
    // Public so that a test can change the shading after construction and then ask for the key
    // again.
    ProgramBench bench;
    // Stage 1 and table fog are switched on so that both take part in the key. A test that
    // disables stage 1 or the fog, or enables stage 2, therefore makes a real change.
    KeyBench() {
        bench.vertexProgram({d3d9::kVertexTransform, 0, kNone});
        bench.shading.stages[1].colorOp = D3DTOP_ADD;
        bench.shading.stages[1].alphaOp = D3DTOP_SELECTARG2;
        bench.shading.fog.enabled = true;
        bench.shading.fog.tableMode = D3DFOG_LINEAR;
    }
    // Computed from the current shading on each call, not stored, so it reflects changes made
    // since construction.
    std::string key() const { return gl::shadingKey(bench.shading); }
};

// These values reach the shader as uniforms or GL state. If one of them entered the key, changing
// a matrix or a fog colour would ask for a new program although the source stays the same.
TEST(GlslShadingKey, UniformValuesLeaveTheKeyAlone) {
    const KeyBench a;
    KeyBench b;
    // The same words in another buffer, other register values, matrices, fog numbers, texture
    // factor and sampler states.
    b.bench.vertexProgram({d3d9::kVertexTransform, 0, kNone});
    // Changes the content of c0, which the transform reads. The body holds the register's number,
    // not its value, so the key stays put.
    b.bench.vc(0, 2.0f, 3.0f, 4.0f, 5.0f);
    b.bench.shading.world.m[0][0] = 3.0f;
    b.bench.shading.fog.start = 5.0f;
    b.bench.shading.fog.color = 0xFF123456u;
    b.bench.shading.textureFactor = 0x80808080u;
    // No texture is bound here, so sampler 0's filter and sRGB state do not matter. With a texture
    // bound the same two changes do alter the key, as the sampler test below expects.
    b.bench.shading.samplers[0].minFilter = D3DTEXF_LINEAR;
    b.bench.shading.samplers[0].srgb = 1;
    EXPECT_EQ(a.key(), b.key());
    // Stages past the first disabled one do not run.
    b.bench.shading.stages[3].colorOp = D3DTOP_MODULATE;
    EXPECT_EQ(a.key(), b.key());
}

// One-texel textures the key tests bind, of a format (UNKNOWN: one the executor cannot decode,
// which samples as absent).
const d3d9::raster::Texture* keyTexture(D3DFORMAT format) {
    // Static because the textures keep a pointer to it after this function returns.
    static const std::uint32_t texel = 0xFF808080u;
    // Static so that the returned pointer stays valid for as long as a shading refers to it. There
    // is one slot per kind of format, so textures of two kinds can be bound at once without
    // overwriting each other.
    static d3d9::raster::Texture textures[3];
    // A8R8G8B8 takes slot 0, X8R8G8B8 slot 1 and any other format slot 2. Two different formats
    // that both land in slot 2 would share it, and the later call would change the earlier
    // texture.
    const int i = format == D3DFMT_A8R8G8B8 ? 0 : format == D3DFMT_X8R8G8B8 ? 1 : 2;
    d3d9::raster::Texture& t = textures[i];
    t.format = format;
    t.levelCount = 1;
    t.levels[0] = {reinterpret_cast<const std::uint8_t*>(&texel), 4, 1, 1};
    return &t;
}

// The key's samplers: the states the sampling helpers are written for count, for the samplers
// the body samples; what GL's sampler object or a uniform carries does not.
TEST(GlslShadingKey, SamplersCountByWhatTheirHelpersAreWrittenFor) {
    using d3d9::raster::Shading;
    struct SamplerChange {
        const char* name;
        bool srgb;  // the base samples sampler 0 with sRGB decoding (emulated)
        // Applied to a newly built bench, so the changes of one case do not leak into the next.
        std::function<void(Shading&)> change;
        // Whether the key must differ from that of an unchanged bench with the same srgb setting.
        // False is as strict as true: the keys must then be equal.
        bool changesKey;
    };
    // The same state can count or not depending on who does the sampling. Addressing is left to
    // GL's sampler object in the plain cases and stays out of the key, but once sRGB decoding is
    // emulated the helper's source contains the addressing, so there it counts.
    const SamplerChange changes[] = {
        {"no texture", false, [](Shading& s) { s.textures[0] = nullptr; }, true},
        {"a texture of a format not decoded", false,
         [](Shading& s) { s.textures[0] = keyTexture(D3DFMT_UNKNOWN); }, true},
        {"linear magnification", false,
         [](Shading& s) { s.samplers[0].magFilter = D3DTEXF_LINEAR; }, true},
        {"linear minification", false, [](Shading& s) { s.samplers[0].minFilter = D3DTEXF_LINEAR; },
         true},
        {"a mip filter", false, [](Shading& s) { s.samplers[0].mipFilter = D3DTEXF_POINT; }, true},
        {"sRGB", false, [](Shading& s) { s.samplers[0].srgb = 1; }, true},
        {"stage 1's sampler linear", false,
         [](Shading& s) { s.samplers[1].magFilter = s.samplers[1].minFilter = D3DTEXF_LINEAR; },
         true},
        {"GL-sampled: addressing", false,
         [](Shading& s) { s.samplers[0].addressU = s.samplers[0].addressV = D3DTADDRESS_BORDER; },
         false},
        {"GL-sampled: border colour and maxMipLevel", false,
         [](Shading& s) {
             s.samplers[0].border = 0x12345678u;
             s.samplers[0].maxMipLevel = 3;
         },
         false},
        {"GL-sampled: X8R8G8B8 without a border", false,
         [](Shading& s) { s.textures[0] = keyTexture(D3DFMT_X8R8G8B8); }, false},
        {"GL-sampled: anisotropic for linear", false,
         [](Shading& s) {
             // The later assignment wins: sampler 1 ends with anisotropic magnification and linear
             // minification, and sampler 0 is linear both ways.
             s.samplers[1].magFilter = s.samplers[1].minFilter = D3DTEXF_LINEAR;
             s.samplers[0].magFilter = s.samplers[0].minFilter = D3DTEXF_LINEAR;
             s.samplers[1].magFilter = D3DTEXF_ANISOTROPIC;
         },
         true},  // against the point base; the pair below holds it against linear
        {"emulated: addressing", true,
         [](Shading& s) { s.samplers[0].addressV = D3DTADDRESS_MIRROR; }, true},
        {"emulated: mirror once reads as wrap", true,
         [](Shading& s) { s.samplers[0].addressU = 5; }, false},
        {"emulated: border colour", true, [](Shading& s) { s.samplers[0].border = 0x80FF0000u; },
         false},
        {"an unused sampler's states and texture", false,
         [](Shading& s) {
             // The texture is bound too, so the case shows that being read by a running stage, not
             // merely being bound, is what makes a sampler count.
             s.samplers[9].srgb = 1;  // past the stages
             s.samplers[9].magFilter = D3DTEXF_LINEAR;
             s.textures[9] = keyTexture(D3DFMT_A8R8G8B8);
         },
         false},
    };
    // Binds a texture to samplers 0 and 1 because KeyBench runs stages 0 and 1; a sampler without
    // a texture would hide the effect of its states.
    const auto bench = [](bool srgb) {
        KeyBench b;
        b.bench.shading.textures[0] = b.bench.shading.textures[1] = keyTexture(D3DFMT_A8R8G8B8);
        b.bench.shading.samplers[0].srgb = srgb ? 1 : 0;
        return b;
    };
    for (const SamplerChange& c : changes) {
        SCOPED_TRACE(c.name);
        KeyBench changed = bench(c.srgb);
        c.change(changed.bench.shading);
        // The reference is rebuilt with the same srgb flag, which leaves the case's change as the
        // one difference. Comparing the inequality with the flag tests both directions in a single
        // line.
        EXPECT_EQ(changed.key() != bench(c.srgb).key(), c.changesKey);
    }
    // Anisotropic reads as linear.
    KeyBench linear = bench(false), anisotropic = bench(false);
    linear.bench.shading.samplers[0].magFilter = D3DTEXF_LINEAR;
    anisotropic.bench.shading.samplers[0].magFilter = D3DTEXF_ANISOTROPIC;
    EXPECT_EQ(linear.key(), anisotropic.key());
}

struct KeyChange {
    const char* name;
    // Receives the shading for plain state and the bench for binding programs; most cases use one
    // and ignore the other.
    std::function<void(d3d9::raster::Shading&, ProgramBench&)> change;
};

TEST(GlslShadingKey, WhatTheBodiesDependOnChangesTheKey) {
    using d3d9::raster::Shading;
    // Each entry alters something that ends up in the generated source. If the key missed one of
    // them, two shadings needing different shaders would share a key, and a lookup by key could
    // return the wrong program.
    const KeyChange changes[] = {
        {"vertex register word",
         [](Shading&, ProgramBench& b) {
             // Moves the matrix from c0..c3 to c4..c7. The subscripts are written into the source
             // as constants, so the same program id with another register word needs another
             // shader.
             b.vertexProgram({d3d9::kVertexTransform, 4, kNone});
         }},
        {"vertex program id",
         [](Shading&, ProgramBench& b) {
             b.vertexProgram({d3d9::kVertexTransformDepth, 0, kNone});
         }},
        {"fixed-function vertex stage",
         [](Shading& s, ProgramBench&) { s.vertexProgram = nullptr; }},
        {"vertex program of no words", [](Shading& s, ProgramBench&) { s.vertexProgramWords = 0; }},
        {"pixel program", [](Shading&, ProgramBench& b) { b.pixelProgram({d3d9::kPixelColor}); }},
        {"stage 0 colour operation",
         [](Shading& s, ProgramBench&) { s.stages[0].colorOp = D3DTOP_MODULATE2X; }},
        {"stage 0 colour argument 1",
         [](Shading& s, ProgramBench&) { s.stages[0].colorArg1 = D3DTA_DIFFUSE; }},
        {"stage 0 colour argument 2",
         [](Shading& s, ProgramBench&) { s.stages[0].colorArg2 = D3DTA_TFACTOR; }},
        {"stage 0 colour argument 0",
         [](Shading& s, ProgramBench&) { s.stages[0].colorArg0 = D3DTA_SPECULAR; }},
        {"stage 0 alpha operation",
         [](Shading& s, ProgramBench&) { s.stages[0].alphaOp = D3DTOP_MODULATE; }},
        {"stage 0 alpha argument 1",
         [](Shading& s, ProgramBench&) {
             s.stages[0].alphaArg1 = D3DTA_TEXTURE | D3DTA_COMPLEMENT;
         }},
        {"stage 0 alpha argument 2",
         [](Shading& s, ProgramBench&) { s.stages[0].alphaArg2 = D3DTA_DIFFUSE; }},
        {"stage 0 alpha argument 0",
         [](Shading& s, ProgramBench&) { s.stages[0].alphaArg0 = D3DTA_TEXTURE; }},
        {"stage 0 coordinate set",
         [](Shading& s, ProgramBench&) { s.stages[0].texCoordIndex = 1; }},
        {"stage 1 disabled",
         [](Shading& s, ProgramBench&) { s.stages[1].colorOp = D3DTOP_DISABLE; }},
        {"stage 2 enabled", [](Shading& s, ProgramBench&) { s.stages[2].colorOp = D3DTOP_ADD; }},
        {"fog disabled", [](Shading& s, ProgramBench&) { s.fog.enabled = false; }},
        {"fog mode", [](Shading& s, ProgramBench&) { s.fog.tableMode = D3DFOG_EXP2; }},
    };
    // Taken once from an untouched bench; the loop compares every changed key with this string.
    const std::string base = KeyBench().key();
    for (const KeyChange& c : changes) {
        SCOPED_TRACE(c.name);
        // Built anew in each round so that changes do not pile up: a leftover from an earlier case
        // would make a later one pass for the wrong reason.
        KeyBench changed;
        c.change(changed.bench.shading, changed.bench);
        EXPECT_NE(changed.key(), base);
    }
}

// A bound pixel program takes the place of the texture stages, so an operation set on stage 0 must
// not split the key. The program's own words still count, as the second half shows with copy 0
// against copy 1.
TEST(GlslShadingKey, StagesDoNotCountUnderAPixelProgram) {
    KeyBench a, b;
    a.bench.pixelProgram({d3d9::kPixelCopy, 0});
    b.bench.pixelProgram({d3d9::kPixelCopy, 0});
    b.bench.shading.stages[0].colorOp = D3DTOP_SUBTRACT;
    EXPECT_EQ(a.key(), b.key());
    b.bench.pixelProgram({d3d9::kPixelCopy, 1});
    EXPECT_NE(a.key(), b.key());
}

// Over shadings that differ in what the bodies read and in uniform values alike: equal keys
// always come with equal vertex and pixel bodies.
TEST(GlslShadingKey, EqualKeysGiveEqualBodies) {
    // An empty list stands for the fixed-function stage: the loop below then binds no program at
    // all.
    const std::vector<std::vector<DWORD>> vertexPrograms = {
        {}, {kVertexTransform, 0, kNone}, {kVertexTransform, 4, kNone}, {kVertexSkinned, 0, 8}};
    const std::vector<std::vector<DWORD>> pixelPrograms = {
        {}, {kPixelColor}, {kPixelCopy, 0}, {kPixelCopy, 1}, {kPixel2D, 3, 0, 1, 0}};
    // Applied after the loop has disabled stage 1 and up, so a set that wants stage 1 has to
    // enable it itself.
    const std::function<void(d3d9::raster::Shading&)> stageSets[] = {
        [](d3d9::raster::Shading&) {},
        [](d3d9::raster::Shading& s) {
            s.stages[1].colorOp = D3DTOP_ADD;
            s.stages[1].colorArg1 = D3DTA_TFACTOR;
        },
        [](d3d9::raster::Shading& s) {
            // LERP is a three-argument operation, so this set brings colour argument 0 into the
            // pixel body, which the two-argument operations do not use.
            s.stages[0].colorOp = D3DTOP_LERP;
            s.stages[0].colorArg0 = D3DTA_TEXTURE;
        },
    };
    // Samplers 0 and 1: bound or not, with states GL samples and states it does not.
    const std::function<void(d3d9::raster::Shading&)> samplerSets[] = {
        [](d3d9::raster::Shading&) {},
        [](d3d9::raster::Shading& s) { s.textures[0] = keyTexture(D3DFMT_A8R8G8B8); },
        [](d3d9::raster::Shading& s) {
            s.textures[0] = keyTexture(D3DFMT_A8R8G8B8);
            s.samplers[0].addressU = D3DTADDRESS_CLAMP;
            s.samplers[0].maxMipLevel = 2;
        },
        [](d3d9::raster::Shading& s) {
            s.textures[0] = s.textures[1] = keyTexture(D3DFMT_A8R8G8B8);
            s.samplers[0].magFilter = s.samplers[0].minFilter = D3DTEXF_LINEAR;
            s.samplers[1].mipFilter = D3DTEXF_LINEAR;
        },
        [](d3d9::raster::Shading& s) {
            s.textures[0] = keyTexture(D3DFMT_A8R8G8B8);
            s.samplers[0].magFilter = D3DTEXF_LINEAR;  // switches filter with lod
        },
        [](d3d9::raster::Shading& s) {
            s.textures[0] = keyTexture(D3DFMT_A8R8G8B8);
            s.samplers[0].srgb = 1;
            s.samplers[0].addressU = s.samplers[0].addressV = D3DTADDRESS_BORDER;
        },
        [](d3d9::raster::Shading& s) {
            s.textures[0] = keyTexture(D3DFMT_A8R8G8B8);
            // Differs from the set before it by the border colour alone. That colour is a uniform
            // even when sampling is emulated, so the two sets should yield equal keys and feed the
            // equal-pair side of the test.
            s.samplers[0].srgb = 1;
            s.samplers[0].border = 0xFF00FF00u;
            s.samplers[0].addressU = s.samplers[0].addressV = D3DTADDRESS_BORDER;
        },
        [](d3d9::raster::Shading& s) {
            s.textures[0] = keyTexture(D3DFMT_X8R8G8B8);
            s.samplers[0].addressV = D3DTADDRESS_BORDER;
        },
    };
    // Variants that only change what the bodies take as uniforms or never run.
    const std::function<void(ProgramBench&)> variants[] = {
        [](ProgramBench&) {},
        [](ProgramBench& b) {
            // Register values, a boolean, a matrix cell and the texture factor all reach the
            // shader as data, so this variant should share its key with the unchanged one.
            b.vc(0, 1, 2, 3, 4);
            b.pc(3, 0.5f, 0.5f, 0.5f, 1);
            b.bools[0] = 1;
            b.shading.world.m[3][0] = 2.0f;
            b.shading.textureFactor = 0x12345678u;
        },
        [](ProgramBench& b) {
            b.shading.stages[4].colorOp = D3DTOP_SUBTRACT;
            // Runs after the sampler set and overwrites its magnification filter. Where sampler 0
            // has a texture this may well give a new key, which the test permits: it demands equal
            // bodies for equal keys, not equal keys for every variant.
            b.shading.samplers[0].magFilter = D3DTEXF_LINEAR;
            b.shading.fog.start = 3.0f;
            b.shading.fog.color = 0xFF00FF00u;
        },
    };
    struct Entry {
        std::string key, vertex, pixel;
    };
    // One entry per combination: 4 vertex programs x 5 pixel programs x 3 stage sets x 2 fog
    // settings x 8 sampler sets x 3 variants = 2880, which makes 4,145,760 pairs to compare below.
    // Another list entry multiplies the first figure and grows the second with its square.
    std::vector<Entry> entries;
    for (const auto& vp : vertexPrograms)
        for (const auto& pp : pixelPrograms)
            for (const auto& stages : stageSets)
                for (const auto& fogOn : {false, true})
                    for (const auto& samplers : samplerSets)
                        for (const auto& variant : variants) {
                            ProgramBench b;
                            if (!vp.empty()) b.vertexProgram(vp);
                            if (!pp.empty()) b.pixelProgram(pp);
                            // Starts at 1 so that stage 0 keeps the bench's own settings. This
                            // must come before the stage set, or it would switch off the stage 1
                            // that a set has just enabled.
                            for (UINT i = 1; i < d3d9::raster::kStages; ++i)
                                b.shading.stages[i].colorOp = D3DTOP_DISABLE;
                            stages(b.shading);
                            b.shading.fog.enabled = fogOn;
                            // Set even when fog is off, so the fog-off entries carry a table mode
                            // that has no effect.
                            b.shading.fog.tableMode = D3DFOG_EXP;
                            samplers(b.shading);
                            // Last, so that a variant's values win over those of the stage, fog
                            // and sampler settings.
                            variant(b);
                            // Key and both bodies come from the same unchanged shading, and the
                            // strings own their text, so the entry may outlive the bench.
                            entries.push_back({gl::shadingKey(b.shading), gl::vertexBody(b.shading),
                                               gl::pixelBody(b.shading)});
                        }
    std::size_t equalPairs = 0, distinctPairs = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            if (entries[i].key != entries[j].key) {
                // Nothing is demanded of pairs with different keys: two keys may lead to the same
                // body, which costs a duplicate shader but not a wrong picture.
                ++distinctPairs;
                continue;
            }
            ++equalPairs;
            // Fatal, so the first mismatch ends the test instead of printing one for each of the
            // millions of pairs. The shared key is printed to show which states it failed to tell
            // apart.
            ASSERT_EQ(entries[i].vertex, entries[j].vertex) << entries[i].key;
            ASSERT_EQ(entries[i].pixel, entries[j].pixel) << entries[i].key;
        }
    // Guards against a test that proves nothing. A key holding every value would leave no equal
    // pairs to check, and a constant key would leave no distinct ones.
    EXPECT_GT(equalPairs, 0u);
    EXPECT_GT(distinctPairs, 0u);
}

// ---------------------------------------------------------------------------------------------
// Compiling

// The executor's declarations of the contract (glsl_interface.h), and a main that uses every
// output.
constexpr const char* kContractMain = R"(
out vec4 v_sum;
void main() {
    vec4 clip, c0, c1, t0, t1;
    float viewDepth;
    z64_vertex(clip, c0, c1, t0, t1, viewDepth);
    gl_Position = clip;
    v_sum = c0 + c1 + t0 + t1 + vec4(viewDepth);
}
)";

class GlslVertexCompile : public gl::testing::GlTest {};

TEST_F(GlslVertexCompile, EveryBodyCompilesAgainstTheContract) {
    // Covers both sides of the generator's choices: with and without a palette entry or texture
    // rectangle, blended and rigid skin, fog and shadow present and absent. The empty list is the
    // fixed-function stage.
    const std::vector<std::vector<DWORD>> programs = {
        {},
        {kVertexTransform, 8, kNone},
        {kVertexTransform, 8, 20},
        {kVertexTransformDepth, 4, 30},
        {kVertexTransformScroll, 0, kNone, 40},
        {kVertexScreenQuad, 5, 6},
        {kVertexScreenQuad, 5, kNone},
        {kVertexPassThrough},
        {kVertexInstancedMesh, 12},
        {kVertexSkinned, 0, 100},
        {kVertexSkinnedDepth, 0, 100},
        {kVertexLit, 0, 100, 1, 10, 11, 15, 20, 24, 25, 26, 30},
        {kVertexLit, 0, 100, 0, 10, 11, 15, 20, 24, 25, kNone, kNone},
    };
    for (const std::vector<DWORD>& words : programs) {
        ProgramBench bench;
        if (!words.empty()) bench.vertexProgram(words);
        // The order matters because GLSL wants names declared before use: first the attributes and
        // uniforms, then the body that reads them, then the main that calls z64_vertex.
        const std::string source =
            gl::detail::execVertexDeclarations() + gl::vertexBody(bench.shading) + kContractMain;
        // Puts the whole source in the failure output, so that the positions in the compiler's log
        // can be looked up.
        SCOPED_TRACE(source);
        const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
        // Points into source, which has to stay alive until glShaderSource has copied the text.
        // The null length argument there means that the string ends at its zero byte.
        const char* text = source.c_str();
        glShaderSource(shader, 1, &text, nullptr);
        // Compiled but not linked, so this checks the vertex source alone and not its fit with a
        // fragment shader.
        glCompileShader(shader);
        GLint ok = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        // Zeroed so that it prints as an empty string if GL writes no log; a longer log is cut to
        // fit the buffer.
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        EXPECT_EQ(ok, GL_TRUE) << log;
        glDeleteShader(shader);
    }
}

// ---------------------------------------------------------------------------------------------
// Differential: each vertex program drawn through the software and through GL

using gl::testing::DrawCase;
using gl::testing::DrawScene;
using gl::testing::Vertex3;

// Writes one register as four consecutive floats: register 1015 fills vertexF[4060] to
// vertexF[4063]. There is no range check, so r has to lie inside the scene's array.
void setVc(DrawScene& scene, std::size_t r, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    for (std::size_t k = 0; k < 4; ++k) scene.vertexF[r * 4 + k] = v[k];
}
// The same layout for the pixel program's registers.
void setPc(DrawScene& scene, std::size_t r, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    for (std::size_t k = 0; k < 4; ++k) scene.pixelF[r * 4 + k] = v[k];
}

// A perspective matrix in c[m..m+3] (columns): clip = (0.9x, 0.9y, 0.5z + 0.5, 1.2 + 0.3z + 0.2x).
void setPerspective(DrawScene& scene, std::size_t m) {
    // Each register is a column, so clip component k is the dot product of the position with c[m +
    // k]. For the quad's corner (0.9, 0.85, 0.9) that gives x = 0.81, z = 0.95 and w = 0.18 + 0.27
    // + 1.2 = 1.65.
    setVc(scene, m, 0.9f, 0.0f, 0.0f, 0.0f);
    setVc(scene, m + 1, 0.0f, 0.9f, 0.0f, 0.0f);
    setVc(scene, m + 2, 0.0f, 0.0f, 0.5f, 0.5f);
    // Makes w vary over the tilted quad, from 0.84 at its first corner to 1.65 at its last. With a
    // constant w, an error in perspective interpolation would not show.
    setVc(scene, m + 3, 0.2f, 0.0f, 0.3f, 1.2f);
}

// A quad of two triangles over most of the clip square, z varying, a colour per corner.
std::vector<Vertex3> tiltedQuad() {
    const Vertex3 a{-0.9f, -0.8f, -0.6f, 0xFFFF2010u, 0.0f, 0.0f, 0.0f, 0.0f};
    const Vertex3 b{0.85f, -0.9f, 0.2f, 0xFF20E040u, 1.0f, 0.0f, 1.0f, 0.0f};
    const Vertex3 c{-0.8f, 0.9f, 0.4f, 0x802040FFu, 0.0f, 1.0f, 0.0f, 1.0f};
    const Vertex3 d{0.9f, 0.85f, 0.9f, 0xC0F0F0F0u, 1.0f, 1.0f, 1.0f, 1.0f};
    // Two triangles that share the edge b-c and wind the same way.
    return {a, b, c, b, d, c};
}

// An 8 x 8 texture on sampler 0 whose texels all differ.
void setGradient(DrawScene& scene) {
    scene.setTexture(0, 8, 8, 1, [](UINT x, UINT y, UINT) {
        // Red follows x and green follows y, from 16 to 240 in steps of 32, and blue mixes the
        // two. Texel (3, 5) has red 112, green 176 and blue 6 * 32 = 192, so a shifted, swapped or
        // mirrored coordinate changes the picture.
        return D3DCOLOR(0xFF000000u | (x * 32u + 16u) << 16 | (y * 32u + 16u) << 8 |
                        ((x ^ y) * 32u));
    });
}

// Puts the matrix at c0..c3, so the program passed in must name matrix register 0. Any further
// registers, such as a palette entry or a scroll offset, are left to the caller.
void transformQuad(DrawScene& scene, std::vector<DWORD> program, std::vector<DWORD> pixel) {
    scene.setVertices(tiltedQuad(), gl::testing::vertex3Decl());
    scene.vertexProgram = std::move(program);
    scene.pixelProgram = std::move(pixel);
    scene.call.primitiveCount = 2;
    setPerspective(scene, 0);
}

// A skinned vertex: four influences (indices as SHORT4, so that one can be negative), a normal.
struct SkinVertex {
    float x, y, z;
    float weights[4];
    std::int16_t indices[4];
    float normal[3];
    D3DCOLOR colour;
};
// 12 + 16 + 8 + 12 + 4 bytes. skinDecl gives its offsets as plain numbers, so a new field or
// padding would make the attributes read the wrong bytes; this stops the build instead.
static_assert(sizeof(SkinVertex) == 52);

std::vector<D3DVERTEXELEMENT9> skinDecl() {
    return {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
            {0, 12, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_BLENDWEIGHT, 0},
            {0, 28, D3DDECLTYPE_SHORT4, 0, D3DDECLUSAGE_BLENDINDICES, 0},
            {0, 36, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
            {0, 48, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0}};
}

// The palette at c1015 (kPalette): bone 0 the identity, bone 1 a turn about z with a shift, bone
// 2 (the last whose rows fit, c1021..c1023) a scale with a shift. Index -1 (which would read the
// rows at c1012, set far off) and index 3 (rows past c1023) add nothing; some weights sum past 1.
constexpr DWORD kPalette = 1015;
void skinQuad(DrawScene& scene, std::vector<DWORD> program, std::vector<DWORD> pixel) {
    // The first vertex has weights 0.7, 0.3, 0.5 and 0.5, but index -1 fails the sign test and
    // index 3 gives base 1015 + 9 = 1024, above 1021, so just 0.7 and 0.3 count. The last vertex
    // keeps 0.5 + 0.4 = 0.9, which is not scaled back to 1. Its zero normal exercises the branch
    // that skips the division by the length, and the third vertex's normal is far from unit
    // length.
    const std::vector<SkinVertex> v = {
        {-0.8f, -0.8f, -0.5f, {0.7f, 0.3f, 0.5f, 0.5f}, {0, 1, -1, 3}, {0, 0, -1}, 0xFFFF4020u},
        {0.8f, -0.8f, 0.0f, {1, 0, 0, 0}, {1, 0, 0, 0}, {0.6f, 0, -0.8f}, 0xFF40FF20u},
        {-0.8f, 0.8f, 0.3f, {0.5f, 0.5f, 0, 0}, {2, 0, 0, 0}, {-0.3f, 0.4f, -2}, 0xFF2040FFu},
        {0.8f, 0.8f, 0.6f, {0.5f, 0.4f, 1, 1}, {1, 2, 3, -1}, {0, 0, 0}, 0xFFF0F0F0u},
    };
    scene.setVertices(std::vector<SkinVertex>{v[0], v[1], v[2], v[1], v[3], v[2]}, skinDecl());
    scene.vertexProgram = std::move(program);
    scene.pixelProgram = std::move(pixel);
    scene.call.primitiveCount = 2;
    setPerspective(scene, 0);
    // The decoy rows c1012..c1014, where index -1 would land (1015 - 3). They are large, so
    // reading them by mistake would throw the vertex well out of place.
    for (std::size_t r = kPalette - 3; r < kPalette; ++r) setVc(scene, r, 5, 4, 3, 2);
    // Three registers per bone, each a row whose fourth number is the shift, since the position is
    // extended with 1. Bone 1 thus gives x' = 0.8x - 0.6y + 0.1.
    setVc(scene, kPalette, 1, 0, 0, 0);
    setVc(scene, kPalette + 1, 0, 1, 0, 0);
    setVc(scene, kPalette + 2, 0, 0, 1, 0);
    setVc(scene, kPalette + 3, 0.8f, -0.6f, 0, 0.1f);
    setVc(scene, kPalette + 4, 0.6f, 0.8f, 0, -0.1f);
    setVc(scene, kPalette + 5, 0, 0, 1, 0.05f);
    setVc(scene, kPalette + 6, 0.5f, 0, 0, 0.2f);
    setVc(scene, kPalette + 7, 0, 0.5f, 0, 0.1f);
    setVc(scene, kPalette + 8, 0, 0, 0.5f, 0.3f);
}

// The lit program's lights: a directional light, point lights 0 and 1 (1 with a short range),
// point light 2 with no falloff (adds nothing) and 3 black; ambient, material and fog amount.
void setLights(DrawScene& scene) {
    // Not of unit length (about 1.16), so the program's own normalising is exercised. The light
    // counts by the negated dot product with the normal, so surfaces facing against this direction
    // are the lit ones.
    setVc(scene, 10, 0.3f, -0.5f, 1.0f, 0.0f);  // direction
    setVc(scene, 11, 0.5f, 0.5f, -1.0f, 0.0f);  // point positions
    setVc(scene, 12, -0.5f, 0.0f, -0.5f, 0.0f);
    setVc(scene, 13, 0.0f, 0.0f, -1.0f, 0.0f);
    setVc(scene, 14, 0.0f, -0.5f, -1.0f, 0.0f);
    setVc(scene, 15, 0.6f, 0.5f, 0.4f, 0.0f);  // directional colour
    // The point colours follow the directional one directly, because the program reads light i's
    // colour from the colour register + 1 + i.
    setVc(scene, 16, 0.8f, 0.2f, 0.1f, 0.0f);  // point colours
    setVc(scene, 17, 0.1f, 0.6f, 0.2f, 0.0f);
    setVc(scene, 18, 1.0f, 1.0f, 1.0f, 0.0f);
    setVc(scene, 19, 0.0f, 0.0f, 0.0f, 0.0f);
    // x + y * distance is the divisor and w the largest squared distance reached. Light 0 at
    // distance 2 is divided by 0.5 + 0.8 * 2 = 2.1 and is in range, since 4 <= 9. Light 1 stops at
    // a squared distance of 0.8, about 0.89 away.
    setVc(scene, 20, 0.5f, 0.8f, 0.0f, 9.0f);  // attenuations
    setVc(scene, 21, 1.0f, 0.5f, 0.0f, 0.8f);
    // The divisor is 0 at any distance, so the program must leave this light out before dividing;
    // otherwise its white colour would turn into an infinity or a NaN.
    setVc(scene, 22, 0.0f, 0.0f, 0.0f, 9.0f);
    setVc(scene, 23, 1.0f, 0.0f, 0.0f, 9.0f);
    setVc(scene, 24, 0.1f, 0.1f, 0.15f, 0.0f);  // ambient
    setVc(scene, 25, 0.9f, 0.8f, 1.0f, 0.75f);  // material
    // The amount is w * 0.9 - 0.8 clamped to 0..1: a clip w of 1.2 gives 0.28, a w below about
    // 0.89 gives 0, and one of 2 or more gives 1.
    setVc(scene, 26, 0.9f, -0.8f, 0.0f, 0.0f);  // fog amount from clip w
    setPc(scene, 0, 0.2f, 0.3f, 0.9f, 1.0f);    // fog colour
    // The shadow map's texture matrix (columns): (0.3x + 0.2y + 0.5, 1, 0, 1).
    setVc(scene, 30, 0.3f, 0.2f, 0.0f, 0.5f);
    setVc(scene, 31, 0.0f, 0.0f, 0.0f, 1.0f);
    setVc(scene, 32, 0.0f, 0.0f, 0.0f, 0.0f);
    setVc(scene, 33, 0.0f, 0.0f, 0.0f, 1.0f);
}

// The instanced mesh: a quad on stream 0, one placement record read at stride 0 on stream 1.
struct MeshVertex {
    float x, y, z, u, v;
};
struct InstanceRecord {
    // The rows of a 3 x 4 placement matrix with the shift in the fourth column, laid out as the
    // program's dot products expect.
    float rows[3][4];
    // One colour channel per word, in its low byte. 0xAB20 arrives through SHORT4 as -21728;
    // masking with 0xFFFF restores the bits, and masking with 0xFF leaves 0x20, which is 32 / 255.
    std::uint16_t colour[4];
    // Texture offset in the first two words and extent in the last two, in units of 1/4096. With
    // 512 and 2048, u runs from 0.125 to (512 + 2048) / 4096 = 0.625.
    std::uint16_t rect[4];
};
// 48 + 8 + 8 bytes; the stream 1 offsets 0, 16, 32, 48 and 56 in the declaration below rely on it.
static_assert(sizeof(InstanceRecord) == 64);

void instancedMesh(DrawScene& scene) {
    const MeshVertex a{-0.8f, -0.8f, 0.2f, 0, 0}, b{0.8f, -0.8f, 0.2f, 1, 0},
        c{-0.8f, 0.8f, 0.2f, 0, 1}, d{0.8f, 0.8f, 0.2f, 1, 1};
    // Stream 1's elements carry the record under borrowed usages: the three rows as blend weight,
    // blend indices and binormal, the colour words as the second colour, and the rectangle as
    // texture coordinate 3.
    scene.setVertices(std::vector<MeshVertex>{a, b, c, b, d, c},
                      {{1, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_BLENDWEIGHT, 0},
                       {1, 16, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_BLENDINDICES, 0},
                       {1, 32, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_BINORMAL, 0},
                       {1, 48, D3DDECLTYPE_SHORT4, 0, D3DDECLUSAGE_COLOR, 1},
                       {1, 56, D3DDECLTYPE_SHORT4, 0, D3DDECLUSAGE_TEXCOORD, 3},
                       {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                       {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}});
    // Turned, stretched and moved; colour words with high bytes set (signed as SHORT4).
    const InstanceRecord record{{{1.1f, 0.3f, 0, -0.1f}, {-0.2f, 1.0f, 0, 0.05f}, {0, 0, 1, 0.3f}},
                                {0xAB20, 0xCD90, 0xEF60, 0x01FF},
                                {512, 1024, 2048, 3072}};
    // The stream holds raw bytes, so it is sized to exactly one record and filled by copying.
    scene.streams[1].resize(sizeof record);
    std::memcpy(scene.streams[1].data(), &record, sizeof record);
    // With stride 0 all six vertices read that one record. A stride of 64 would send the second
    // vertex past the end of the stream.
    scene.strides[1] = 0;
    scene.vertexProgram = {kVertexInstancedMesh, 4};
    scene.pixelProgram = {kPixelTextureColor, 0};
    scene.call.primitiveCount = 2;
    // The identity in c4..c7, the matrix the program names, so the clip position is the placed
    // position itself with w = 1.
    setVc(scene, 4, 1, 0, 0, 0);
    setVc(scene, 5, 0, 1, 0, 0);
    setVc(scene, 6, 0, 0, 1, 0);
    setVc(scene, 7, 0, 0, 0, 1);
    setGradient(scene);
}

// A clip-space position of four floats and a colour, for the pass-through program.
struct ClipVertex {
    float x, y, z, w;
    D3DCOLOR colour;
};

class GlslVertexDifferential : public gl::testing::GlTest {};

TEST_F(GlslVertexDifferential, EachVertexProgramAgreesWithTheSoftware) {
    std::vector<DrawCase> cases = {
        {"fixed-function stage with linear fog",
         [](DrawScene& s) {
             s.setVertices(tiltedQuad(), gl::testing::vertex3Decl());
             s.call.primitiveCount = 2;
             // World: a turn about y; view: 3 ahead; projection: perspective, near 1, far 10.
             s.shading.world.m[0][0] = 0.8f;
             s.shading.world.m[0][2] = -0.6f;
             s.shading.world.m[2][0] = 0.6f;
             s.shading.world.m[2][2] = 0.8f;
             s.shading.view.m[3][2] = 3.0f;
             // Cleared first so that w comes from the view depth alone through m[2][3]; an entry
             // left in the last column would be added to it.
             s.shading.projection = D3DMATRIX{};
             s.shading.projection.m[0][0] = 1.5f;
             s.shading.projection.m[1][1] = 1.5f;
             // With near 1 and far 10 the factor is far / (far - near) = 10/9. Depth 1 gives 10/9
             // - 10/9 = 0, and depth 10 gives 100/9 - 10/9 = 10, which divided by w = 10 is 1.
             s.shading.projection.m[2][2] = 10.0f / 9.0f;
             s.shading.projection.m[2][3] = 1.0f;
             s.shading.projection.m[3][2] = -10.0f / 9.0f;
             s.shading.stages[0].colorOp = D3DTOP_SELECTARG1;
             s.shading.stages[0].colorArg1 = D3DTA_DIFFUSE;
             s.shading.stages[0].alphaArg1 = D3DTA_DIFFUSE;
             s.shading.fog.enabled = true;
             s.shading.fog.tableMode = D3DFOG_LINEAR;
             s.shading.fog.color = 0xFF8040C0u;
             // Chosen to put the quad on the ramp: its corners lie at view depths from about 2.65
             // to 3.8, so the fog runs from light at the nearest corner to full at the farthest.
             s.shading.fog.start = 2.4f;
             s.shading.fog.end = 3.8f;
         }},
        {"transform",
         [](DrawScene& s) {
             transformQuad(s, {kVertexTransform, 0, kNone}, {kPixelColor});
         }},
        {"transform with a palette entry",
         [](DrawScene& s) {
             transformQuad(s, {kVertexTransform, 0, 20}, {kPixelColor});
             // The palette entry's three rows, applied before the matrix. They sit clear of
             // c0..c3, which transformQuad has already filled.
             setVc(s, 20, 0.8f, -0.6f, 0.0f, 0.1f);
             setVc(s, 21, 0.6f, 0.8f, 0.0f, -0.05f);
             setVc(s, 22, 0.0f, 0.1f, 0.9f, 0.1f);
         }},
        {"transform depth",
         [](DrawScene& s) {
             transformQuad(s, {kVertexTransformDepth, 0, kNone}, {kPixelDepthGrey, kNone});
         }},
        {"transform scroll",
         [](DrawScene& s) {
             transformQuad(s, {kVertexTransformScroll, 0, kNone, 40}, {kPixelCopy, 0});
             // The program adds x and y alone; the 5s in z and w would shift the texture visibly
             // if they were picked up by mistake.
             setVc(s, 40, 0.3f, -0.2f, 5.0f, 5.0f);
             setGradient(s);
         }},
        {"screen quad",
         [](DrawScene& s) {
             // Corners in screen units from 0 to 1 with y pointing down. The program turns them
             // into clip space by 2x - 1 and 1 - 2y.
             const Vertex3 a{0, 0, 0.5f, 0xFFFFFFFFu, 0, 0, 0, 0},
                 b{1, 0, 0.5f, 0xFFFFFFFFu, 1, 0, 0, 0}, c{0, 1, 0.5f, 0xFFFFFFFFu, 0, 1, 0, 0},
                 d{1, 1, 0.5f, 0xFFFFFFFFu, 1, 1, 0, 0};
             s.setVertices(std::vector<Vertex3>{a, b, c, b, d, c}, gl::testing::vertex3Decl());
             s.vertexProgram = {kVertexScreenQuad, 5, 6};
             s.pixelProgram = {kPixelCopy, 0};
             s.call.primitiveCount = 2;
             // Shifts by half of 1/64 of the screen: x = 0 becomes 2 * -0.0078125 - 1 = -1.015625
             // in clip space.
             setVc(s, 5, -0.5f / 64.0f, -0.5f / 64.0f, 0.0f, 0.0f);
             // Scale in the first two numbers, offset in the last two: u runs from 0.1 to 1.6,
             // past the texture's edge, and v from 0.2 to 0.95.
             setVc(s, 6, 1.5f, 0.75f, 0.1f, 0.2f);
             setGradient(s);
         }},
        {"pass-through",
         [](DrawScene& s) {
             // The three corners have different w, so the divide is still exercised although the
             // program does no arithmetic: the second lands at (1.6 / 2, -1.2 / 2) = (0.8, -0.6).
             const ClipVertex a{-0.9f, -0.9f, 0.1f, 1.0f, 0xFFFF0000u},
                 b{1.6f, -1.2f, 0.5f, 2.0f, 0xFF00FF00u}, c{-0.5f, 0.7f, 0.3f, 1.2f, 0x800000FFu};
             s.setVertices(std::vector<ClipVertex>{a, b, c},
                           {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
                            {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0}});
             s.vertexProgram = {kVertexPassThrough};
             s.pixelProgram = {kPixelColor};
             s.call.primitiveCount = 1;
         }},
        {"instanced mesh", instancedMesh},
        {"skinned",
         [](DrawScene& s) {
             skinQuad(s, {kVertexSkinned, 0, kPalette}, {kPixelColor});
         }},
        {"skinned depth",
         [](DrawScene& s) {
             skinQuad(s, {kVertexSkinnedDepth, 0, kPalette}, {kPixelDepthGrey, kNone});
         }},
        {"lit, skinned, lights and fog",
         [](DrawScene& s) {
             // The words in order: matrix, palette, the blend switch, then the registers that
             // setLights fills (direction 10, positions 11, colours 15, attenuations 20, ambient
             // 24, material 25, fog 26), and no shadow matrix.
             skinQuad(s, {kVertexLit, 0, kPalette, 1, 10, 11, 15, 20, 24, 25, 26, kNone},
                      {kPixelLitTexture, kNone, 0});
             setLights(s);
         }},
        {"lit, rigid, lights without fog",
         [](DrawScene& s) {
             // With the blend switch at 0 the palette word names one bone's rows directly.
             // kPalette + 3 is c1018, bone 1, so the quad is turned and shifted as a whole and the
             // vertices' weights and indices go unused.
             skinQuad(s, {kVertexLit, 0, kPalette + 3, 0, 10, 11, 15, 20, 24, 25, kNone, kNone},
                      {kPixelLitTexture, kNone, kNone});
             setLights(s);
         }},
        {"lit, shadow coordinates",
         [](DrawScene& s) {
             // The shadow word 30 makes the program write t1 from the matrix in c30..c33, and the
             // depth-grey pixel program is used in place of the lit one to draw from it.
             skinQuad(s, {kVertexLit, 0, kPalette + 3, 0, 10, 11, 15, 20, 24, 25, 26, 30},
                      {kPixelDepthGrey, kNone});
             setLights(s);
         }},
    };
    // Both windings draw: the quads show the programs, not the cull rule.
    for (DrawCase& c : cases)
        c.build = [build = c.build](DrawScene& s) {
            // Set before the case's own build, so a case could still choose another cull mode. The
            // old build is captured by value; a reference to c.build would make the new function
            // call itself.
            s.states[D3DRS_CULLMODE] = D3DCULL_NONE;
            build(s);
        };
    // Runs after the wrapping loop, which changes the cases in place, so each scene is built with
    // culling off.
    gl::testing::expectCasesAgree(executor(), cases);
}

}  // namespace
}  // namespace gl_vertex_test
