// Tests of the headless context and the draw executor's basics.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gl/gl_test_support.h"

namespace gl_executor_test {
namespace {

using gl::testing::DrawScene;
using gl::testing::OwnedTexture;
using namespace d3d9;

// Texture copies kept by version go with each test: a later one may get the same addresses.
class Executor : public gl::testing::GlTest {
protected:
    void TearDown() override {
        if (gl::testing::sharedContext().executor) executor().forgetAll();
    }
};

D3DCOLOR pixelAt(const DrawScene& s, UINT x, UINT y) {
    D3DCOLOR c;
    std::memcpy(&c, &s.colour[0].bits[y * s.colour[0].pitch + x * 4], 4);
    return c;
}

// Stage 0 disabled: pixels take the vertex colour.
void diffuseOnly(DrawScene& s) {
    s.shading.stages[0].colorOp = D3DTOP_DISABLE;
    s.shading.stages[0].alphaOp = D3DTOP_DISABLE;
}

TEST(GlContext, HeadlessContextIsCoreThreeThreeOrSaysWhyNot) {
    gl::testing::SharedContext& shared = gl::testing::sharedContext();
    if (!shared.context) GTEST_SKIP() << "no headless OpenGL 3.3 context: " << shared.why;
    EXPECT_FALSE(shared.context->renderer().empty());
    EXPECT_TRUE(shared.context->makeCurrent());
}

TEST_F(Executor, QuadFillsExactlyItsRectangle) {
    DrawScene s;
    diffuseOnly(s);
    s.states[D3DRS_CULLMODE] = D3DCULL_NONE;
    s.setVertices(gl::testing::quadT(8, 4, 20, 30, 0.5f, 0xFF40C080u), gl::testing::vertexTDecl());
    s.call.primitiveCount = 2;
    ASSERT_TRUE(executor().draw(s.state(), s.call)) << executor().lastError();
    for (UINT y = 0; y < 64; ++y)
        for (UINT x = 0; x < 64; ++x) {
            const bool inside = x >= 8 && x < 20 && y >= 4 && y < 30;
            ASSERT_EQ(pixelAt(s, x, y), inside ? 0xFF40C080u : 0xFF202020u) << x << ", " << y;
        }
}

TEST_F(Executor, DepthTestKeepsTheNearerQuadAndWritesItsDepth) {
    DrawScene s;
    diffuseOnly(s);
    s.states[D3DRS_CULLMODE] = D3DCULL_NONE;
    s.states[D3DRS_ZENABLE] = D3DZB_TRUE;
    s.states[D3DRS_ZFUNC] = D3DCMP_LESS;
    // Stored depth 0.5 on the left half, 0.25 on the right; the quad at 0.375 wins on the left.
    s.setDepth(D3DFMT_D24S8, 64, 64, 0);
    for (UINT y = 0; y < 64; ++y)
        for (UINT x = 0; x < 64; ++x) {
            const std::uint32_t z = x < 32 ? 0x800000u : 0x400000u;
            const std::uint32_t word = (z << 8) | 0x5Au;
            std::memcpy(&s.depth.bits[y * s.depth.pitch + x * 4], &word, 4);
        }
    s.setVertices(gl::testing::quadT(0, 0, 64, 64, 0.375f, 0xFFFF0000u),
                  gl::testing::vertexTDecl());
    s.call.primitiveCount = 2;
    ASSERT_TRUE(executor().draw(s.state(), s.call)) << executor().lastError();
    EXPECT_EQ(pixelAt(s, 10, 10), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(s, 40, 10), 0xFF202020u);
    std::uint32_t left, rightWord;
    std::memcpy(&left, &s.depth.bits[10 * s.depth.pitch + 10 * 4], 4);
    std::memcpy(&rightWord, &s.depth.bits[10 * s.depth.pitch + 40 * 4], 4);
    EXPECT_NEAR(static_cast<double>(left >> 8), 0.375 * 16777215.0, 1.0);
    EXPECT_EQ(left & 0xFF, 0x5Au);  // stencil kept
    EXPECT_EQ(rightWord, (0x400000u << 8) | 0x5Au);
}

TEST_F(Executor, AlphaBlendMixesWithTheTarget) {
    DrawScene s;
    diffuseOnly(s);
    s.states[D3DRS_CULLMODE] = D3DCULL_NONE;
    s.states[D3DRS_ALPHABLENDENABLE] = 1;
    s.states[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
    s.states[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
    s.setColour(0, D3DFMT_A8R8G8B8, 64, 64, 0xFF0000FFu);
    s.setVertices(gl::testing::quadT(0, 0, 64, 64, 0.0f, 0x80FF0000u), gl::testing::vertexTDecl());
    s.call.primitiveCount = 2;
    ASSERT_TRUE(executor().draw(s.state(), s.call)) << executor().lastError();
    const D3DCOLOR c = pixelAt(s, 5, 5);
    // 128/255 red over blue.
    EXPECT_NEAR(static_cast<int>((c >> 16) & 0xFF), 128, 1);
    EXPECT_NEAR(static_cast<int>(c & 0xFF), 127, 1);
}

TEST_F(Executor, ProgramsAreCompiledOncePerCombination) {
    DrawScene s;
    diffuseOnly(s);
    s.setVertices(gl::testing::quadT(0, 0, 8, 8, 0.0f, 0xFFFFFFFFu), gl::testing::vertexTDecl());
    s.call.primitiveCount = 2;
    ASSERT_TRUE(executor().draw(s.state(), s.call)) << executor().lastError();
    const std::size_t after = executor().programCount();
    ASSERT_TRUE(executor().draw(s.state(), s.call));
    EXPECT_EQ(executor().programCount(), after);
    EXPECT_GE(after, 1u);
}

// A pixel shader that does not compile: the draw reports it and draws nothing, and the error is
// kept once.
TEST_F(Executor, AShaderThatDoesNotCompileDrawsNothingAndSaysWhy) {
    gl::Executor broken;
    broken.appendToPixelShadersForTest("\nthis is not GLSL;\n");
    DrawScene s;
    diffuseOnly(s);
    s.setVertices(gl::testing::quadT(0, 0, 8, 8, 0.0f, 0xFFFF0000u), gl::testing::vertexTDecl());
    s.call.primitiveCount = 2;
    const D3DCOLOR before = pixelAt(s, 3, 3);
    EXPECT_FALSE(broken.draw(s.state(), s.call));
    const std::string first = broken.lastError();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(pixelAt(s, 3, 3), before) << "a broken program drew";
    EXPECT_FALSE(broken.draw(s.state(), s.call));
    EXPECT_EQ(broken.lastError(), first);
    EXPECT_EQ(broken.programCount(), 0u);
}

// Every byte equal.
constexpr gl::testing::Tolerance kExact{0.0, 0.0, 0.0, 0.0};

// Bytes of a seeded generator (xorshift), the same for the same seed.
void seededBytes(std::vector<std::uint8_t>& bytes, std::uint32_t seed) {
    std::uint32_t x = seed * 2654435761u + 1u;
    for (std::uint8_t& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x >> 24);
    }
}

// A 64 x 64 texture of the format on unit 0 (rows pitch bytes apart, padded by padding bytes),
// drawn texel for pixel over the whole target: stage 0 modulates white, alpha is the texel's.
void texturedScene(DrawScene& s, D3DFORMAT format, UINT padding, std::uint32_t seed) {
    s.states[D3DRS_CULLMODE] = D3DCULL_NONE;
    s.setVertices(gl::testing::quadT(0, 0, 64, 64, 0.5f, 0xFFFFFFFFu), gl::testing::vertexTDecl());
    s.call.primitiveCount = 2;
    OwnedTexture& t = s.textures[0];
    t.format = format;
    OwnedTexture::Level level;
    level.width = level.height = 64;
    const bool dxt = isBlockCompressed(format);
    const UINT rowBytes = dxt ? 16 * (format == D3DFMT_DXT1 ? 8 : 16) : 64 * formatBits(format) / 8;
    level.pitch = rowBytes + padding;
    level.bits.resize(static_cast<std::size_t>(level.pitch) * (dxt ? 16 : 64));
    seededBytes(level.bits, seed);
    t.levels = {std::move(level)};
}

// The scene drawn by the software as if its texture held the bytes of the seed.
DrawScene softwareWithSeed(const DrawScene& scene, std::uint32_t seed) {
    DrawScene soft = scene;
    seededBytes(soft.textures[0].levels[0].bits, seed);
    d3d9::raster::draw(soft.state(), soft.call);
    return soft;
}

std::string differences(const DrawScene& expected, const DrawScene& drawn) {
    return gl::testing::targetDifferences(expected.colour, drawn.colour, expected.depth,
                                          drawn.depth, kExact);
}

TEST_F(Executor, TexturesOfEveryFormatSampleAsTheSoftwareDecodesThem) {
    struct Case {
        const char* name;
        D3DFORMAT format;
        UINT padding;
    };
    const Case cases[] = {
        {"A8R8G8B8", D3DFMT_A8R8G8B8, 0},
        {"A8R8G8B8, padded rows", D3DFMT_A8R8G8B8, 12},
        {"A8R8G8B8, rows not whole texels apart", D3DFMT_A8R8G8B8, 6},
        {"X8R8G8B8 (alpha bytes not 255)", D3DFMT_X8R8G8B8, 0},
        {"X8R8G8B8, rows not whole texels apart", D3DFMT_X8R8G8B8, 2},
        {"R5G6B5", D3DFMT_R5G6B5, 0},
        {"A1R5G5B5", D3DFMT_A1R5G5B5, 4},
        {"A4R4G4B4", D3DFMT_A4R4G4B4, 0},
        {"A8", D3DFMT_A8, 3},
        {"L8", D3DFMT_L8, 0},
        {"A8L8", D3DFMT_A8L8, 0},
        {"DXT1", D3DFMT_DXT1, 0},
        {"DXT3", D3DFMT_DXT3, 8},
        {"DXT5", D3DFMT_DXT5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawScene s;
        texturedScene(s, c.format, c.padding, 11);
        EXPECT_TRUE(gl::testing::compareWithSoftware(executor(), s, kExact));
    }
}

// A texture's copy is kept between draws while its version stays; the bits change between the
// draws, in place.
TEST_F(Executor, ATexturesVersionDecidesWhetherItsBitsAreReadAgain) {
    struct Case {
        const char* name;
        std::uint64_t first, second;
        bool forget;  // the bits forgotten between the draws
        bool fresh;   // the second draw shows the new bits
    };
    const Case cases[] = {
        {"a new version", 1, 2, false, true},
        {"the same version", 7, 7, false, false},
        {"version 0 (unknown)", 0, 0, false, true},
        {"the same version, the bits forgotten", 9, 9, true, true},
    };
    for (const D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_DXT5}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            DrawScene s;
            texturedScene(s, format, 0, 1);
            s.textures[0].version = c.first;
            ASSERT_TRUE(gl::testing::compareWithSoftware(executor(), s, kExact));
            std::vector<std::uint8_t>& bits = s.textures[0].levels[0].bits;
            const std::uint8_t* const before = bits.data();
            seededBytes(bits, 2);
            ASSERT_EQ(bits.data(), before);
            if (c.forget) {
                d3d9::raster::Image img;
                img.bits = bits.data();
                img.width = img.height = 64;
                img.pitch = s.textures[0].levels[0].pitch;
                img.format = format;
                EXPECT_TRUE(executor().forget(img));
            }
            s.textures[0].version = c.second;
            ASSERT_NE(differences(softwareWithSeed(s, 1), softwareWithSeed(s, 2)), "");
            const DrawScene expected = softwareWithSeed(s, c.fresh ? 2 : 1);
            ASSERT_TRUE(executor().draw(s.state(), s.call)) << executor().lastError();
            EXPECT_EQ(differences(expected, s), "");
            executor().forgetAll();
        }
    }
}

// One texture on two stages of a draw, its version unknown (read again for each): both stages
// read it, though the second read renews the copy the first bound.
TEST_F(Executor, ATextureOnTwoStagesIsReadByBoth) {
    DrawScene s;
    texturedScene(s, D3DFMT_A8R8G8B8, 0, 5);
    s.textures[0].version = 0;
    d3d9::raster::Stage& one = s.shading.stages[1];
    one.colorOp = D3DTOP_ADD;
    one.colorArg1 = D3DTA_TEXTURE;
    one.colorArg2 = D3DTA_CURRENT;
    one.alphaOp = D3DTOP_DISABLE;
    DrawScene soft = s;
    d3d9::raster::DrawState softState = soft.state();
    softState.shading.textures[1] = softState.shading.textures[0];
    d3d9::raster::draw(softState, soft.call);
    d3d9::raster::DrawState state = s.state();
    state.shading.textures[1] = state.shading.textures[0];
    ASSERT_TRUE(executor().draw(state, s.call)) << executor().lastError();
    EXPECT_EQ(differences(soft, s), "");
    // The second stage shows: without it the picture differs.
    DrawScene single = s;
    single.colour[0] = DrawScene().colour[0];
    single.shading.stages[1].colorOp = D3DTOP_DISABLE;
    d3d9::raster::draw(single.state(), single.call);
    EXPECT_NE(differences(soft, single), "");
}

// Without resident targets a draw writes the bits: a copy of a texture made of them is stale.
TEST_F(Executor, ATextureWhoseBitsADrawWroteIsReadAgain) {
    DrawScene s;
    texturedScene(s, D3DFMT_A8R8G8B8, 0, 3);
    s.textures[0].version = 4;
    ASSERT_TRUE(gl::testing::compareWithSoftware(executor(), s, kExact));
    // A draw into the texture's bits, as a render target.
    DrawScene into;
    diffuseOnly(into);
    into.states[D3DRS_CULLMODE] = D3DCULL_NONE;
    into.setVertices(gl::testing::quadT(16, 16, 48, 40, 0.5f, 0xFF10E070u),
                     gl::testing::vertexTDecl());
    into.call.primitiveCount = 2;
    d3d9::raster::DrawState state = into.state();
    OwnedTexture::Level& level = s.textures[0].levels[0];
    state.colour[0] = {level.bits.data(), level.pitch, 64, 64, D3DFMT_A8R8G8B8};
    ASSERT_TRUE(executor().draw(state, into.call)) << executor().lastError();
    EXPECT_TRUE(gl::testing::compareWithSoftware(executor(), s, kExact));
    EXPECT_EQ(level.bits[(20 * 64 + 20) * 4 + 1], 0xE0);
}

}  // namespace
}  // namespace gl_executor_test
