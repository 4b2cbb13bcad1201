// Tests of the headless context and the draw executor's basics.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/d3d9/pixels.h"
#include "platform/d3d9/programs.h"
#include "platform/gl/gl_test_support.h"

namespace gl_executor_test {
namespace {

using gl::testing::DrawScene;
using gl::testing::OwnedTexture;
using namespace d3d9;

// Texture copies kept by version go with each test: a later one may get the same addresses.
class Executor : public gl::testing::GlTest {
protected:
    // sharedContext().executor can be null, and then there is nothing to drop, so the pointer is
    // tested before executor() is used. The tests that reuse version numbers in a loop also forget
    // between their own cases, because this runs only once a whole test has ended.
    void TearDown() override {
        if (gl::testing::sharedContext().executor) executor().forgetAll();
    }
};

// Reads one pixel of colour target 0 from the scene's own bits. The pitch is in bytes and a pixel
// is four bytes, so with a pitch of 256 the pixel (10, 10) starts at byte 10 * 256 + 40 = 2600.
// There is no range check: x and y must lie inside the target. With resident targets the bits are
// current only after readBack.
D3DCOLOR pixelAt(const DrawScene& s, UINT x, UINT y) {
    D3DCOLOR c;
    std::memcpy(&c, &s.colour[0].bits[y * s.colour[0].pitch + x * 4], 4);
    return c;
}

// Stage 0 disabled: pixels take the vertex colour.
void diffuseOnly(DrawScene& s) {
    // Disabling stage 0 ends the whole stage cascade, so later stages do not count either.
    // typedScene calls this first and then switches stage 0 on again for texture coordinates, so
    // the order matters there.
    s.shading.stages[0].colorOp = D3DTOP_DISABLE;
    s.shading.stages[0].alphaOp = D3DTOP_DISABLE;
}

TEST(GlContext, HeadlessContextIsCoreThreeThreeOrSaysWhyNot) {
    gl::testing::SharedContext& shared = gl::testing::sharedContext();
    // A machine without the context skips instead of failing, and the reason kept in shared.why
    // goes into the test log. The context pointer is tested here because the lines below
    // dereference it.
    if (!shared.context) GTEST_SKIP() << "no headless OpenGL 3.3 context: " << shared.why;
    EXPECT_FALSE(shared.context->renderer().empty());
    EXPECT_TRUE(shared.context->makeCurrent());
}

// The rectangle is half open: columns 8 to 19 and rows 4 to 29 take the quad's colour, 12 * 26 =
// 312 pixels. Every other pixel must still hold the scene's background 0xFF202020, so an edge that
// is off by one pixel fails on either side.
TEST_F(Executor, QuadFillsExactlyItsRectangle) {
    DrawScene s;
    diffuseOnly(s);
    // With culling off the winding of the quad's triangles cannot decide whether they are drawn.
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
    // LESS lets the quad through on the left, since 0.375 < 0.5, and rejects it on the right,
    // since 0.375 is not below 0.25.
    s.states[D3DRS_ZFUNC] = D3DCMP_LESS;
    // Stored depth 0.5 on the left half, 0.25 on the right; the quad at 0.375 wins on the left.
    s.setDepth(D3DFMT_D24S8, 64, 64, 0);
    for (UINT y = 0; y < 64; ++y)
        for (UINT x = 0; x < 64; ++x) {
            // As 24-bit depths, 0x800000 of 0xFFFFFF is about 0.5 and 0x400000 about 0.25.
            const std::uint32_t z = x < 32 ? 0x800000u : 0x400000u;
            // D24S8 keeps the depth in the upper 24 bits and the stencil in the low 8, so the left
            // half holds 0x8000005A. The stencil 0x5A is a marker: a depth write that also touched
            // the stencil byte would change it.
            const std::uint32_t word = (z << 8) | 0x5Au;
            std::memcpy(&s.depth.bits[y * s.depth.pitch + x * 4], &word, 4);
        }
    s.setVertices(gl::testing::quadT(0, 0, 64, 64, 0.375f, 0xFFFF0000u),
                  gl::testing::vertexTDecl());
    s.call.primitiveCount = 2;
    ASSERT_TRUE(executor().draw(s.state(), s.call)) << executor().lastError();
    // The left pixel takes the quad's red and the right one keeps the background, which shows the
    // test going both ways in a single draw.
    EXPECT_EQ(pixelAt(s, 10, 10), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(s, 40, 10), 0xFF202020u);
    std::uint32_t left, rightWord;
    std::memcpy(&left, &s.depth.bits[10 * s.depth.pitch + 10 * 4], 4);
    std::memcpy(&rightWord, &s.depth.bits[10 * s.depth.pitch + 40 * 4], 4);
    // The shift drops the stencil. 0.375 * 16777215 is 6291455.625, so the tolerance of 1 accepts
    // the two nearest integers, 6291455 and 6291456, and nothing else.
    EXPECT_NEAR(static_cast<double>(left >> 8), 0.375 * 16777215.0, 1.0);
    EXPECT_EQ(left & 0xFF, 0x5Au);  // stencil kept
    // Where the depth test failed the whole word must be untouched, depth and stencil alike.
    EXPECT_EQ(rightWord, (0x400000u << 8) | 0x5Au);
}

TEST_F(Executor, AlphaBlendMixesWithTheTarget) {
    DrawScene s;
    diffuseOnly(s);
    s.states[D3DRS_CULLMODE] = D3DCULL_NONE;
    s.states[D3DRS_ALPHABLENDENABLE] = 1;
    s.states[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
    s.states[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
    // An opaque blue target replaces the default background, so the red and the blue of the result
    // each measure one of the two blend factors.
    s.setColour(0, D3DFMT_A8R8G8B8, 64, 64, 0xFF0000FFu);
    s.setVertices(gl::testing::quadT(0, 0, 64, 64, 0.0f, 0x80FF0000u), gl::testing::vertexTDecl());
    s.call.primitiveCount = 2;
    ASSERT_TRUE(executor().draw(s.state(), s.call)) << executor().lastError();
    const D3DCOLOR c = pixelAt(s, 5, 5);
    // 128/255 red over blue.
    EXPECT_NEAR(static_cast<int>((c >> 16) & 0xFF), 128, 1);
    // Blue keeps 255 * (1 - 128/255) = 127, and red gets 255 * 128/255 = 128. One step of
    // tolerance leaves room for rounding in the blend.
    EXPECT_NEAR(static_cast<int>(c & 0xFF), 127, 1);
}

TEST_F(Executor, ProgramsAreCompiledOncePerCombination) {
    DrawScene s;
    diffuseOnly(s);
    s.setVertices(gl::testing::quadT(0, 0, 8, 8, 0.0f, 0xFFFFFFFFu), gl::testing::vertexTDecl());
    s.call.primitiveCount = 2;
    ASSERT_TRUE(executor().draw(s.state(), s.call)) << executor().lastError();
    // The count is taken after the first draw and compared with itself later, not with 1, because
    // the shared executor may already hold programs from earlier tests.
    const std::size_t after = executor().programCount();
    ASSERT_TRUE(executor().draw(s.state(), s.call));
    EXPECT_EQ(executor().programCount(), after);
    EXPECT_GE(after, 1u);
}

// A pixel shader that does not compile: the draw reports it and draws nothing, and the error is
// kept once.
TEST_F(Executor, AShaderThatDoesNotCompileDrawsNothingAndSaysWhy) {
    // A separate executor takes the bad shader text, so the shared one goes on compiling good
    // programs for the other tests.
    gl::Executor broken;
    broken.appendToPixelShadersForTest("\nthis is not GLSL;\n");
    DrawScene s;
    diffuseOnly(s);
    s.setVertices(gl::testing::quadT(0, 0, 8, 8, 0.0f, 0xFFFF0000u), gl::testing::vertexTDecl());
    s.call.primitiveCount = 2;
    // The pixel lies inside the 8 x 8 quad, so it would turn red if the draw went ahead.
    const D3DCOLOR before = pixelAt(s, 3, 3);
    EXPECT_FALSE(broken.draw(s.state(), s.call));
    const std::string first = broken.lastError();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(pixelAt(s, 3, 3), before) << "a broken program drew";
    EXPECT_FALSE(broken.draw(s.state(), s.call));
    // The second failure must give the same text as the first. Appending to the message on each
    // attempt would make it longer here.
    EXPECT_EQ(broken.lastError(), first);
    // A program that failed to build is not counted, so programCount speaks of usable programs
    // only.
    EXPECT_EQ(broken.programCount(), 0u);
}

// Every byte equal.
constexpr gl::testing::Tolerance kExact{0.0, 0.0, 0.0, 0.0};

// Bytes of a seeded generator (xorshift), the same for the same seed.
void seededBytes(std::vector<std::uint8_t>& bytes, std::uint32_t seed) {
    // The multiplication spreads neighbouring seeds far apart, and the added 1 gives seed 0 the
    // state 1. Xorshift cannot leave a state of zero: every later byte would be zero too.
    std::uint32_t x = seed * 2654435761u + 1u;
    for (std::uint8_t& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Each step yields one byte, the top one of the state. The bytes are written into the
        // existing vector without resizing it, so its data stays at the same address, which the
        // version tests depend on.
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
    // A 64-texel row of a block-compressed format is 16 blocks of 4 texels, 8 bytes each for DXT1
    // and 16 for the others: 128 or 256 bytes. Other formats count bits per texel, so R5G6B5 gives
    // 64 * 16 / 8 = 128 bytes.
    const UINT rowBytes = dxt ? 16 * (format == D3DFMT_DXT1 ? 8 : 16) : 64 * formatBits(format) / 8;
    level.pitch = rowBytes + padding;
    // The pitch steps over one row of blocks in a compressed format, and 64 texel rows make 16 of
    // those.
    level.bits.resize(static_cast<std::size_t>(level.pitch) * (dxt ? 16 : 64));
    // The padding gets random bytes as well, so reading rows with the wrong pitch puts visibly
    // wrong texels into the picture.
    seededBytes(level.bits, seed);
    t.levels = {std::move(level)};
}

// The scene drawn by the software as if its texture held the bytes of the seed.
DrawScene softwareWithSeed(const DrawScene& scene, std::uint32_t seed) {
    // The work is done on a copy, so the caller's texture bits and targets stay as they are and
    // several seeds can be drawn from one scene. The copy also brings the target's present
    // contents along.
    DrawScene soft = scene;
    seededBytes(soft.textures[0].levels[0].bits, seed);
    d3d9::raster::draw(soft.state(), soft.call);
    return soft;
}

// Returns an empty string when colour and depth agree byte for byte, otherwise a description of
// the differences. Callers compare it with "", so a failing test prints that description.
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
    // The paddings aim at row handling. Four-byte texels with 6 or 2 bytes of padding have pitches
    // of 262 and 258, which are not whole numbers of texels, while 12 bytes are exactly three
    // texels. A8 with 3 bytes has an odd pitch of 67, and DXT3 with 8 bytes ends its block rows
    // half a block further on.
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
    // Each case draws with the bits of seed 1 under version first, rewrites the bits to seed 2,
    // and draws again under version second.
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
    // One format with plain texel rows and one stored in blocks, so both layouts that
    // texturedScene makes go through the version check.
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
            // Had the vector moved, a new address could explain a fresh read. With the address
            // unchanged, only the version or the call to forget can make the difference.
            ASSERT_EQ(bits.data(), before);
            if (c.forget) {
                // This image describes the same bits, pitch, size and format as the texture level.
                // A true result from forget says that a copy made from these bits was held.
                d3d9::raster::Image img;
                img.bits = bits.data();
                img.width = img.height = 64;
                img.pitch = s.textures[0].levels[0].pitch;
                img.format = format;
                EXPECT_TRUE(executor().forget(img));
            }
            s.textures[0].version = c.second;
            // Guards the case itself: if both seeds gave the same picture, the comparison below
            // could not tell a kept copy from a fresh one.
            ASSERT_NE(differences(softwareWithSeed(s, 1), softwareWithSeed(s, 2)), "");
            // With an unchanged version the old picture of seed 1 is the right answer, although
            // the bits already hold seed 2. The caller owes a new version, or a forget, whenever
            // it changes the bits.
            const DrawScene expected = softwareWithSeed(s, c.fresh ? 2 : 1);
            ASSERT_TRUE(executor().draw(s.state(), s.call)) << executor().lastError();
            EXPECT_EQ(differences(expected, s), "");
            // The next case may get its texture at the same address, so the copies are dropped
            // here and not only at the end of the test.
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
    // Stage 0 gives the texel itself, since it modulates white, and stage 1 adds the same texel
    // again. A channel of 100 becomes 200, and one of 200 saturates at 255.
    d3d9::raster::Stage& one = s.shading.stages[1];
    one.colorOp = D3DTOP_ADD;
    one.colorArg1 = D3DTA_TEXTURE;
    one.colorArg2 = D3DTA_CURRENT;
    one.alphaOp = D3DTOP_DISABLE;
    // The copy is taken before either side draws, so both start from the same target.
    DrawScene soft = s;
    d3d9::raster::DrawState softState = soft.state();
    // state() is adjusted afterwards so that units 0 and 1 hold the same texture pointer. That is
    // one texture bound twice, not two textures with equal bits.
    softState.shading.textures[1] = softState.shading.textures[0];
    d3d9::raster::draw(softState, soft.call);
    d3d9::raster::DrawState state = s.state();
    state.shading.textures[1] = state.shading.textures[0];
    ASSERT_TRUE(executor().draw(state, s.call)) << executor().lastError();
    EXPECT_EQ(differences(soft, s), "");
    // The second stage shows: without it the picture differs.
    DrawScene single = s;
    // s has been drawn into by now, so the one-stage picture needs a fresh background before it
    // can be compared with the software's.
    single.colour[0] = DrawScene().colour[0];
    single.shading.stages[1].colorOp = D3DTOP_DISABLE;
    d3d9::raster::draw(single.state(), single.call);
    EXPECT_NE(differences(soft, single), "");
}

// Without resident targets a draw writes the bits: a copy of a texture made of them is stale.
TEST_F(Executor, ATextureWhoseBitsADrawWroteIsReadAgain) {
    DrawScene s;
    texturedScene(s, D3DFMT_A8R8G8B8, 0, 3);
    // The version stays at 4 through the whole test. Only the executor's own draw into the bits
    // tells it that the copy is out of date.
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
    // The texture's storage is passed as colour target 0, so target and texture share one address.
    // The pitch carries over as it is because the scene was made without padding.
    state.colour[0] = {level.bits.data(), level.pitch, 64, 64, D3DFMT_A8R8G8B8};
    ASSERT_TRUE(executor().draw(state, into.call)) << executor().lastError();
    EXPECT_TRUE(gl::testing::compareWithSoftware(executor(), s, kExact));
    // Texel (20, 20) lies inside the quad, and byte 1 of a little-endian A8R8G8B8 texel is green,
    // 0xE0 in 0xFF10E070. This proves that the draw reached the bits. Without it the comparison
    // above would also succeed if nothing had been written.
    EXPECT_EQ(level.bits[(20 * 64 + 20) * 4 + 1], 0xE0);
}

// ---------------------------------------------------------------------------------------------
// Native vertices: streams and indices drawn from GL copies of the buffers

// A stream 0 of four pre-transformed corners (POSITIONT, then one element of the type at offset
// 16) covering [4, 60) x [4, 60) as a strip, each corner's element bytes given.
struct TypedCorners {
    // The element bytes follow the order of the strip: top left, top right, bottom left, bottom
    // right. An element may have at most 16 bytes, since typedScene places it in the second half
    // of a 32-byte vertex.
    BYTE type;
    std::vector<std::uint8_t> element[4];
};

// Packs a float into a 16-bit half by moving its fields. For 0.375, which is 1.5 * 2^-2, the
// exponent becomes 13 and the mantissa 0x200, giving 0x3600; 1.0 gives 0x3C00.
std::uint16_t half(float f) {
    // Values of the tests only: 0, and normal numbers exactly representable.
    if (f == 0.0f) return 0;
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    const std::uint32_t sign = (bits >> 16) & 0x8000u;
    // Takes off the float's exponent bias of 127 and adds the half's bias of 15. The result must
    // be 1 to 30 for a normal half, and nothing here checks that.
    const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127 + 15;
    // The shift by 13 cuts the 23-bit mantissa to 10 bits without rounding, so only values whose
    // low 13 bits are zero convert exactly.
    return static_cast<std::uint16_t>(sign | (exponent << 10) | ((bits >> 13) & 0x3FF));
}
// Lays the values out one after another in the machine's byte order. Integer lists must name T, as
// in bytesOf<std::uint8_t>: plain literals would deduce int and take four bytes each.
template <class T>
std::vector<std::uint8_t> bytesOf(std::initializer_list<T> values) {
    std::vector<std::uint8_t> out(values.size() * sizeof(T));
    std::size_t at = 0;
    for (T v : values) {
        std::memcpy(&out[at], &v, sizeof(T));
        at += sizeof(T);
    }
    return out;
}
// Writes each half with its low byte first, so 0.375 (0x3600) becomes 0x00, 0x36.
std::vector<std::uint8_t> halves(std::initializer_list<float> values) {
    std::vector<std::uint8_t> out;
    for (float v : values) {
        const std::uint16_t h = half(v);
        out.push_back(static_cast<std::uint8_t>(h));
        out.push_back(static_cast<std::uint8_t>(h >> 8));
    }
    return out;
}

void typedScene(DrawScene& s, const TypedCorners& c, BYTE usage) {
    diffuseOnly(s);
    if (usage == D3DDECLUSAGE_TEXCOORD) {
        // The coordinates select texels of a texture with a pattern.
        s.shading.stages[0].colorOp = D3DTOP_SELECTARG1;
        s.shading.stages[0].colorArg1 = D3DTA_TEXTURE;
        s.shading.stages[0].alphaOp = D3DTOP_SELECTARG1;
        s.shading.stages[0].alphaArg1 = D3DTA_TEXTURE;
        // Red encodes the column and green the row, so no two texels are equal and a wrong
        // coordinate shows as a wrong colour. Texel (3, 5) is 0xFF305060, its blue being (3 ^ 5) *
        // 16 = 96.
        s.setTexture(0, 16, 16, 1, [](UINT x, UINT y, UINT) {
            return 0xFF000000u | (x * 16u << 16) | (y * 16u << 8) | ((x ^ y) * 16u);
        });
    }
    s.states[D3DRS_CULLMODE] = D3DCULL_NONE;
    constexpr UINT kStride = 32;
    // Direct3D 9 has pixel centres at whole coordinates, so edges at 3.5 and 59.5 take in the
    // pixels 4 to 59 and no centre lies on an edge.
    const float corners[4][2] = {{3.5f, 3.5f}, {59.5f, 3.5f}, {3.5f, 59.5f}, {59.5f, 59.5f}};
    // Zero filling makes the bytes behind a short element defined. A fetch that reads more
    // components than the type has finds zeros there, which differ from absent values of 1.
    s.streams[0].assign(4 * kStride, 0);
    for (int v = 0; v < 4; ++v) {
        const float position[4] = {corners[v][0], corners[v][1], 0.5f, 1.0f};
        std::memcpy(&s.streams[0][v * kStride], position, 16);
        std::memcpy(&s.streams[0][v * kStride + 16], c.element[v].data(), c.element[v].size());
    }
    s.strides[0] = kStride;
    s.elements = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                  {0, 16, c.type, 0, usage, 0}};
    s.call.type = D3DPT_TRIANGLESTRIP;
    s.call.primitiveCount = 2;
}

// Every declaration type drawn from the stream's own bytes converts as the software's fetch
// does, components the type does not give taking the slot's absent values (a colour's alpha 1,
// its blue 1 past two components).
TEST_F(Executor, EveryDeclarationTypeIsFetchedNativelyAsTheSoftwareConvertsIt) {
    // The same bytes are used as colours and as texture coordinates. Besides plain fractions they
    // hold edge values: -32768, which divided by 32767 falls just below -1, the full 65535, and
    // unnormalised integers such as -3 and 7 outside the range 0 to 1. The fetched values must
    // agree there too.
    const std::vector<TypedCorners> colours = {
        {D3DDECLTYPE_FLOAT1, {bytesOf({0.25f}), bytesOf({1.0f}), bytesOf({0.5f}), bytesOf({0.0f})}},
        {D3DDECLTYPE_FLOAT2,
         {bytesOf({0.25f, 0.0f}), bytesOf({1.0f, 0.5f}), bytesOf({0.5f, 1.0f}),
          bytesOf({0.0f, 0.75f})}},
        {D3DDECLTYPE_FLOAT3,
         {bytesOf({0.25f, 0.0f, 1.0f}), bytesOf({1.0f, 0.5f, 0.0f}), bytesOf({0.5f, 1.0f, 0.25f}),
          bytesOf({0.0f, 0.75f, 0.5f})}},
        {D3DDECLTYPE_FLOAT4,
         {bytesOf({0.25f, 0.0f, 1.0f, 1.0f}), bytesOf({1.0f, 0.5f, 0.0f, 0.5f}),
          bytesOf({0.5f, 1.0f, 0.25f, 0.0f}), bytesOf({0.0f, 0.75f, 0.5f, 1.0f})}},
        {D3DDECLTYPE_D3DCOLOR,
         {bytesOf<std::uint8_t>({10, 200, 30, 255}), bytesOf<std::uint8_t>({250, 0, 128, 64}),
          bytesOf<std::uint8_t>({0, 99, 255, 0}), bytesOf<std::uint8_t>({77, 177, 7, 200})}},
        {D3DDECLTYPE_UBYTE4N,
         {bytesOf<std::uint8_t>({10, 200, 30, 255}), bytesOf<std::uint8_t>({250, 0, 128, 64}),
          bytesOf<std::uint8_t>({0, 99, 255, 0}), bytesOf<std::uint8_t>({77, 177, 7, 200})}},
        {D3DDECLTYPE_UBYTE4,
         {bytesOf<std::uint8_t>({0, 1, 0, 1}), bytesOf<std::uint8_t>({1, 0, 2, 1}),
          bytesOf<std::uint8_t>({1, 1, 0, 0}), bytesOf<std::uint8_t>({0, 0, 1, 5})}},
        {D3DDECLTYPE_SHORT2,
         {bytesOf<std::int16_t>({0, 1}), bytesOf<std::int16_t>({1, -3}),
          bytesOf<std::int16_t>({2, 0}), bytesOf<std::int16_t>({-1, 1})}},
        {D3DDECLTYPE_SHORT4,
         {bytesOf<std::int16_t>({0, 1, 1, 0}), bytesOf<std::int16_t>({1, -3, 0, 1}),
          bytesOf<std::int16_t>({2, 0, 1, 1}), bytesOf<std::int16_t>({-1, 1, 0, 7})}},
        {D3DDECLTYPE_SHORT2N,
         {bytesOf<std::int16_t>({-32768, 32767}), bytesOf<std::int16_t>({16384, -100}),
          bytesOf<std::int16_t>({30000, 0}), bytesOf<std::int16_t>({1, 20000})}},
        {D3DDECLTYPE_SHORT4N,
         {bytesOf<std::int16_t>({-32768, 32767, 5000, 32767}),
          bytesOf<std::int16_t>({16384, -100, 32767, 0}),
          bytesOf<std::int16_t>({30000, 0, 12345, 20000}),
          bytesOf<std::int16_t>({1, 20000, 0, 32767})}},
        {D3DDECLTYPE_USHORT2N,
         {bytesOf<std::uint16_t>({65535, 0}), bytesOf<std::uint16_t>({32768, 100}),
          bytesOf<std::uint16_t>({1, 60000}), bytesOf<std::uint16_t>({40000, 20000})}},
        {D3DDECLTYPE_USHORT4N,
         {bytesOf<std::uint16_t>({65535, 0, 30000, 65535}),
          bytesOf<std::uint16_t>({32768, 100, 65535, 0}),
          bytesOf<std::uint16_t>({1, 60000, 2000, 40000}),
          bytesOf<std::uint16_t>({40000, 20000, 0, 65535})}},
        {D3DDECLTYPE_FLOAT16_2,
         {halves({0.25f, 1.0f}), halves({1.0f, 0.5f}), halves({0.0f, 0.125f}),
          halves({0.75f, 0.375f})}},
        {D3DDECLTYPE_FLOAT16_4,
         {halves({0.25f, 1.0f, 0.5f, 1.0f}), halves({1.0f, 0.5f, 0.0f, 0.25f}),
          halves({0.0f, 0.125f, 1.0f, 0.5f}), halves({0.75f, 0.375f, 0.25f, 1.0f})}},
    };
    for (const BYTE usage : {D3DDECLUSAGE_COLOR, D3DDECLUSAGE_TEXCOORD}) {
        for (const TypedCorners& c : colours) {
            SCOPED_TRACE(std::string(usage == D3DDECLUSAGE_COLOR ? "colour" : "texcoord") +
                         " of type " + std::to_string(c.type));
            DrawScene s;
            typedScene(s, c, usage);
            if (usage == D3DDECLUSAGE_COLOR) {
                s.states[D3DRS_ALPHABLENDENABLE] = 1;  // alpha shows
                s.states[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
                s.states[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
            }
            // The executor can also assemble vertices itself, and the picture would match that way
            // as well. The counter has to rise by exactly one to show that the native path did the
            // work.
            const std::size_t before = executor().nativeDrawCount();
            EXPECT_TRUE(gl::testing::compareWithSoftware(executor(), s));
            EXPECT_EQ(executor().nativeDrawCount(), before + 1) << "not drawn natively";
        }
    }
}

// A grid of 5 x 5 transformed vertices over the target, with a colour each.
void gridScene(DrawScene& s) {
    diffuseOnly(s);
    s.states[D3DRS_CULLMODE] = D3DCULL_NONE;
    std::vector<gl::testing::Vertex3> grid;
    // Vertices go in row by row, so vertex number 5 * y + x sits at column x and row y. The index
    // lists of the tests below rely on this order. Vertex 12 is the middle one, at (0, 0), with
    // the colour 0xFF78783C.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            grid.push_back({-0.9f + 0.45f * x, 0.9f - 0.45f * y, 0.25f + 0.1f * x,
                            0xFF000000u | (x * 60u << 16) | (y * 60u << 8) | ((x * y * 15u) & 0xFF),
                            0, 0, 0, 0});
    s.setVertices(grid, gl::testing::vertex3Decl());
}

// Indexed and not, lists, strips and fans, 16- and 32-bit indices, base vertices: drawn
// natively where GL draws the software's primitives, else assembled, and agreeing either way.
TEST_F(Executor, PrimitivesDrawNativelyWhereGlSharesTheSoftwaresRules) {
    // An empty index list also selects the non-indexed draw. The base is added to each index, and
    // native says whether the draw must raise nativeDrawCount.
    struct Case {
        const char* name;
        D3DPRIMITIVETYPE type;
        UINT count;
        std::vector<std::uint32_t> indices;  // empty: not indexed
        bool index32;
        std::int32_t base;
        UINT start;  // the first vertex or index
        bool native;
    };
    // Rows of the grid as a strip, and a fan around vertex 12.
    const std::vector<std::uint32_t> strip = {0, 5, 1, 6, 2, 7, 3, 8, 4, 9};
    // Entry 6 comes twice to close the ring around vertex 12, so ten indices make eight triangles.
    const std::vector<std::uint32_t> fan = {12, 6, 7, 8, 13, 18, 17, 16, 11, 6};
    const std::vector<std::uint32_t> list = {0, 1, 5, 1, 6, 5, 6, 7, 11, 18, 19, 23, 24, 23, 19};
    std::vector<std::uint32_t> shifted = strip;
    // The shifted indices run from 5 to 14, and the base of -5 brings them back to the vertices 0
    // to 9 of the plain strip.
    for (std::uint32_t& i : shifted) i += 5;  // drawn with base vertex -5
    // The last four cases each step just over one limit. Nine triangles need 27 of the 25
    // vertices, index 9 plus base 16 names vertex 25 where 24 is the last, index 0 with base -1
    // names vertex -1, and a strip of nine needs 11 of the 10 indices. They must leave the native
    // count alone and still match the software.
    const Case cases[] = {
        {"list", D3DPT_TRIANGLELIST, 6, {}, false, 0, 3, true},
        {"strip", D3DPT_TRIANGLESTRIP, 8, {}, false, 0, 2, true},
        {"fan", D3DPT_TRIANGLEFAN, 5, {}, false, 0, 6, true},
        {"line list", D3DPT_LINELIST, 6, {}, false, 0, 1, true},
        {"line strip", D3DPT_LINESTRIP, 9, {}, false, 0, 4, true},
        {"points", D3DPT_POINTLIST, 20, {}, false, 0, 2, true},
        {"indexed list", D3DPT_TRIANGLELIST, 5, list, false, 0, 0, true},
        {"indexed list, 32-bit", D3DPT_TRIANGLELIST, 4, list, true, 0, 3, true},
        {"indexed strip", D3DPT_TRIANGLESTRIP, 8, strip, false, 0, 0, true},
        {"indexed strip, base vertex", D3DPT_TRIANGLESTRIP, 8, shifted, false, -5, 0, true},
        {"indexed strip from index 2", D3DPT_TRIANGLESTRIP, 6, strip, true, 5, 2, true},
        {"indexed fan", D3DPT_TRIANGLEFAN, 8, fan, false, 0, 0, true},
        {"indexed lines", D3DPT_LINESTRIP, 9, strip, false, 0, 0, true},
        {"past the last vertex", D3DPT_TRIANGLELIST, 9, {}, false, 0, 0, false},
        {"an index past the last vertex", D3DPT_TRIANGLESTRIP, 8, strip, false, 16, 0, false},
        {"a negative vertex number", D3DPT_TRIANGLESTRIP, 8, strip, false, -1, 0, false},
        {"past the last index", D3DPT_TRIANGLESTRIP, 9, strip, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawScene s;
        gridScene(s);
        s.call.type = c.type;
        s.call.primitiveCount = c.count;
        s.call.indexed = !c.indices.empty();
        if (s.call.indexed) {
            s.call.startIndex = c.start;
            s.call.baseVertex = c.base;
            s.index32 = c.index32;
            s.indices.assign(c.indices.size() * (c.index32 ? 4 : 2), 0);
            for (std::size_t i = 0; i < c.indices.size(); ++i) {
                // Wide indices are copied whole, and narrow ones are written low byte first. The
                // comma joins the two byte writes into a single statement, so both belong to the
                // else branch. The grid's indices stay below 25, so 16 bits hold them.
                if (c.index32)
                    std::memcpy(&s.indices[4 * i], &c.indices[i], 4);
                else
                    s.indices[2 * i] = static_cast<std::uint8_t>(c.indices[i]),
                                  s.indices[2 * i + 1] =
                                      static_cast<std::uint8_t>(c.indices[i] >> 8);
            }
        } else {
            s.call.startVertex = c.start;
        }
        // Lines and points: the ends and single pixels GL's rules place.
        gl::testing::Tolerance tolerance;
        // Only lines and points get the wider allowance. Triangles keep the default tolerance, so
        // a wrong triangle is not hidden by it.
        if (c.type == D3DPT_LINELIST || c.type == D3DPT_LINESTRIP || c.type == D3DPT_POINTLIST)
            tolerance.farFraction = 0.02;
        const std::size_t before = executor().nativeDrawCount();
        EXPECT_TRUE(gl::testing::compareWithSoftware(executor(), s, tolerance));
        // A case that is not native must leave the counter where it was, which shows that the
        // assembled path produced the matching picture.
        EXPECT_EQ(executor().nativeDrawCount(), before + (c.native ? 1 : 0));
    }
}

// Differences beyond the differential tests' tolerance (interpolated colours may round apart).
std::string near(const DrawScene& expected, const DrawScene& drawn) {
    return gl::testing::targetDifferences(expected.colour, drawn.colour, expected.depth,
                                          drawn.depth, gl::testing::Tolerance{});
}

// A buffer's copy is kept while its version stays; the bytes change between two draws in place.
TEST_F(Executor, ABuffersVersionDecidesWhetherItsBytesAreUploadedAgain) {
    struct Case {
        const char* name;
        bool indices;  // the index buffer changes (else the vertices)
        std::uint64_t first, second;
        bool forget;  // the buffer forgotten between the draws
        bool fresh;   // the second draw shows the new bytes
    };
    const Case cases[] = {
        {"vertices, a new version", false, 1, 2, false, true},
        {"vertices, the same version", false, 3, 3, false, false},
        {"vertices, version 0 (unknown)", false, 0, 0, false, true},
        {"vertices, the same version, forgotten", false, 4, 4, true, true},
        {"indices, a new version", true, 1, 2, false, true},
        {"indices, the same version", true, 3, 3, false, false},
        {"indices, the same version, forgotten", true, 4, 4, true, true},
    };
    // These numbers identify the two buffers to the executor, and forgetBuffer takes the same
    // numbers. They must differ, or the vertices and the indices would count as one buffer.
    constexpr std::uint64_t kVertices = 77, kIndices = 78;
    const std::vector<std::uint16_t> first = {0, 5, 1, 6, 2, 7, 3, 8, 4, 9};
    // The first list is a strip between grid rows 0 and 1, the second one between rows 2 and 3.
    // Both have ten entries, so the second fits over the first in place.
    const std::vector<std::uint16_t> second = {10, 15, 11, 16, 12, 17, 13, 18, 14, 19};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawScene s;
        gridScene(s);
        s.call.type = D3DPT_TRIANGLESTRIP;
        s.call.primitiveCount = 8;
        s.call.indexed = true;
        s.setIndices16(first);
        s.streamBuffers[0] = kVertices;
        s.indexBuffer = kIndices;
        // The buffer that the case does not change keeps version 1 for both draws, so an extra
        // upload of it would show in the counts.
        s.streamVersions[0] = c.indices ? 1 : c.first;
        s.indexVersion = c.indices ? c.first : 1;
        const std::size_t uploads = executor().bufferUploadCount();
        ASSERT_TRUE(gl::testing::compareWithSoftware(executor(), s));
        // A stream of version 0 is uploaded but not kept, so only the index copy remains and the
        // count is 1; otherwise it is 2. The upload count below rises by two in either case.
        EXPECT_EQ(executor().bufferCount(), (s.streamVersions[0] != 0 ? 1u : 0u) + 1u);
        EXPECT_EQ(executor().bufferUploadCount(), uploads + 2);
        // The change, in place: other indices, or every vertex's colour.
        const DrawScene before = s;
        const std::uint8_t* const at = c.indices ? s.indices.data() : s.streams[0].data();
        if (c.indices) {
            std::memcpy(s.indices.data(), second.data(), s.indices.size());
        } else {
            const D3DCOLOR colour = 0xFF30C0F0u;
            // The colour sits 12 bytes into a vertex, behind its three position floats. All 25
            // vertices get the same colour, so the gradient turns into a flat area.
            for (std::size_t v = 0; v < 25; ++v)
                std::memcpy(&s.streams[0][v * sizeof(gl::testing::Vertex3) + 12], &colour, 4);
        }
        // The address must be unchanged, so that only the version or the forget can lead to
        // another upload.
        ASSERT_EQ(c.indices ? s.indices.data() : s.streams[0].data(), at);
        if (c.forget) {
            EXPECT_TRUE(executor().forgetBuffer(c.indices ? kIndices : kVertices));
        }
        (c.indices ? s.indexVersion : s.streamVersions[0]) = c.second;
        // Both pictures from the background: the old bytes' and the new bytes'.
        s.colour[0] = DrawScene().colour[0];
        DrawScene oldPicture = before, newPicture = s;
        oldPicture.colour[0] = s.colour[0];
        d3d9::raster::draw(oldPicture.state(), oldPicture.call);
        d3d9::raster::draw(newPicture.state(), newPicture.call);
        // If the old and new bytes drew alike, the check on the executor's picture would pass
        // whichever bytes it had used.
        ASSERT_NE(near(oldPicture, newPicture), "") << "the change shows nothing";
        const std::size_t again = executor().bufferUploadCount();
        ASSERT_TRUE(executor().draw(s.state(), s.call)) << executor().lastError();
        EXPECT_EQ(near(c.fresh ? newPicture : oldPicture, s), "");
        // A stream of version 0 goes up again with every draw, and a versioned one only if its
        // bytes changed and the case expects them to be seen. For version 0 the total is again +
        // 1: the vertices once more, the indices from their kept copy.
        const bool vertexAgain = s.streamVersions[0] == 0 || (!c.indices && c.fresh);
        const bool indexAgain = c.indices && c.fresh;
        EXPECT_EQ(executor().bufferUploadCount(),
                  again + (vertexAgain ? 1u : 0u) + (indexAgain ? 1u : 0u));
        // The cases share both buffer numbers and some versions, so a copy left over would serve
        // the next case with old bytes. For a version 0 stream there is nothing to forget, and the
        // result is ignored.
        executor().forgetBuffer(kVertices);
        executor().forgetBuffer(kIndices);
        EXPECT_EQ(executor().bufferCount(), 0u);
    }
}

// ---------------------------------------------------------------------------------------------
// Copy draws: a resident draw that moves one texel per pixel unchanged is done as a copy of the
// texels, byte for byte the software's; anything short of that draws as a draw.

// A pre-transformed quad over the pixels [x0, x1) x [y0, y1) whose texture coordinates run
// from (u0, v0) to (u1, v1) across it (edges on the half-pixel shift).
std::vector<gl::testing::VertexT> copyQuad(float x0, float y0, float x1, float y1, float u0,
                                           float v0, float u1, float v1) {
    // quadT gives the corners coordinates of exactly 0 or 1, so comparing with 0.0f tells the left
    // edge from the right and the top from the bottom. The grey vertex colour makes a modulating
    // stage visibly darken the texels, which a plain copy would not do.
    std::vector<gl::testing::VertexT> q = gl::testing::quadT(x0, y0, x1, y1, 0.5f, 0xFF808080u);
    for (gl::testing::VertexT& v : q) {
        v.u = v.u == 0.0f ? u0 : u1;
        v.v = v.v == 0.0f ? v0 : v1;
    }
    return q;
}

TEST_F(Executor, ADrawMovingOneTexelPerPixelIsCopiedAsTheSoftwareDrawsIt) {
    // kFixed lets stage 0 shade the quad, kProgram puts the kPixelCopy program in its place, and
    // kScreenQuad adds the kVertexScreenQuad program to that and ignores the case's rectangle and
    // coordinates.
    enum class Stage { kFixed, kProgram, kScreenQuad };
    struct Case {
        const char* name;
        Stage stage;
        float x0, y0, x1, y1, u0, v0, u1, v1;  // the quad (kScreenQuad: the whole target)
        bool copied;
        // Runs after the common set-up, so it can override states that the set-up has chosen.
        std::function<void(DrawScene&)> change;
    };
    const float t = 1.0f / 64.0f;
    // A callable that does nothing is needed here, since calling an empty std::function throws.
    const auto none = [](DrawScene&) {};
    // A copy needs one texel per pixel. The second case spans 52 - 20 = 32 texels over 40 - 8 = 32
    // pixels and qualifies at any whole offset, while 64 texels over 32 pixels do not. Linear
    // filtering on texel centres returns the texel itself, but a quarter texel off it mixes two
    // neighbours 3 to 1, so that case has to be drawn.
    const Case cases[] = {
        {"whole target, stage 0 selects the texture", Stage::kFixed, 0, 0, 64, 64, 0, 0, 1, 1, true,
         none},
        {"a rectangle from elsewhere in the texture, kPixelCopy", Stage::kProgram, 8, 4, 40, 36,
         20 * t, 10 * t, 52 * t, 42 * t, true, none},
        {"the screen-quad program with the half-pixel shift", Stage::kScreenQuad, 0, 0, 64, 64, 0,
         0, 1, 1, true, none},
        {"clipped by the scissor", Stage::kFixed, 0, 0, 64, 64, 0, 0, 1, 1, true,
         [](DrawScene& s) {
             s.states[D3DRS_SCISSORTESTENABLE] = 1;
             s.scissor = {5, 7, 50, 33};
         }},
        {"linear, on texel centres", Stage::kProgram, 0, 0, 64, 64, 0, 0, 1, 1, true,
         [](DrawScene& s) {
             s.shading.samplers[0].magFilter = D3DTEXF_LINEAR;
             s.shading.samplers[0].minFilter = D3DTEXF_LINEAR;
         }},
        {"linear, a quarter texel off", Stage::kProgram, 0, 0, 64, 64, 0.25f * t, 0, 1 + 0.25f * t,
         1, false,
         [](DrawScene& s) {
             s.shading.samplers[0].magFilter = D3DTEXF_LINEAR;
             s.shading.samplers[0].minFilter = D3DTEXF_LINEAR;
         }},
        {"two texels per pixel", Stage::kFixed, 0, 0, 32, 32, 0, 0, 1, 1, false, none},
        {"past the texture's edge", Stage::kFixed, 0, 0, 64, 64, 0.5f, 0, 1.5f, 1, false, none},
        {"blended", Stage::kFixed, 0, 0, 64, 64, 0, 0, 1, 1, false,
         [](DrawScene& s) {
             s.states[D3DRS_ALPHABLENDENABLE] = 1;
             s.states[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
             s.states[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
         }},
        {"alpha not written", Stage::kFixed, 0, 0, 64, 64, 0, 0, 1, 1, false,
         [](DrawScene& s) { s.states[D3DRS_COLORWRITEENABLE] = 0x7; }},
        {"stage 0 modulates", Stage::kFixed, 0, 0, 64, 64, 0, 0, 1, 1, false,
         [](DrawScene& s) { s.shading.stages[0].colorOp = D3DTOP_MODULATE; }},
        {"culled", Stage::kFixed, 0, 0, 64, 64, 0, 0, 1, 1, false,
         [](DrawScene& s) { s.states[D3DRS_CULLMODE] = D3DCULL_CW; }},
    };
    // With resident targets the results stay in GL, so each case reads its target back before
    // comparing.
    executor().setResident(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawScene soft;
        soft.states[D3DRS_CULLMODE] = D3DCULL_NONE;
        soft.setTexture(0, 64, 64, 1, [](UINT x, UINT y, UINT) {
            // Alpha varies from texel to texel as well, so the exact comparison notices a copy
            // that loses or fills it. Texel (1, 2) is 0x3B040818.
            return static_cast<D3DCOLOR>((x * 4) << 16 | (y * 4) << 8 | ((x ^ y) * 8 & 0xFF) |
                                         ((x * 37 + y * 11) & 0xFF) << 24);
        });
        soft.shading.stages[0].colorOp = D3DTOP_SELECTARG1;
        soft.shading.stages[0].alphaOp = D3DTOP_SELECTARG1;
        if (c.stage == Stage::kScreenQuad) {
            // Half a pixel as a fraction of the 64-pixel target, -0.0078125. It goes into the
            // first two vertex constants and moves the quad in both directions.
            const float h = -0.5f / 64.0f;
            soft.vertexProgram = {kVertexScreenQuad, 0, kNoRegister};
            soft.vertexF[0] = soft.vertexF[1] = h;
            using V = gl::testing::Vertex3;
            soft.setVertices(std::vector<V>{{0, 0, 0.5f, 0, 0, 0, 0, 0},
                                            {1, 0, 0.5f, 0, 1, 0, 0, 0},
                                            {0, 1, 0.5f, 0, 0, 1, 0, 0},
                                            {1, 1, 0.5f, 0, 1, 1, 0, 0}},
                             gl::testing::vertex3Decl());
            soft.call.type = D3DPT_TRIANGLESTRIP;
        } else {
            soft.setVertices(copyQuad(c.x0, c.y0, c.x1, c.y1, c.u0, c.v0, c.u1, c.v1),
                             gl::testing::vertexTDecl());
        }
        if (c.stage != Stage::kFixed) soft.pixelProgram = {kPixelCopy, 0};
        soft.call.primitiveCount = 2;
        c.change(soft);
        // Copied before the software draws, so both sides start from the same background. The copy
        // has its own target bits, which the executor knows apart from the software's.
        DrawScene gl = soft;
        d3d9::raster::draw(soft.state(), soft.call);
        const std::size_t copies = executor().copyDrawCount();
        ASSERT_TRUE(executor().draw(gl.state(), gl.call)) << executor().lastError();
        EXPECT_EQ(executor().copyDrawCount(), copies + (c.copied ? 1u : 0u));
        // Brings the target from GL into the scene's bits. Comparing without it would look at bits
        // the draw has not written.
        ASSERT_TRUE(executor().readBack(gl.colour[0].image()));
        if (c.copied)
            EXPECT_EQ(differences(soft, gl), "");
        else
            EXPECT_EQ(
                gl::testing::targetDifferences(soft.colour, gl.colour, soft.depth, gl.depth, {}),
                "");
        // Drops the GL copies of this case's target and texture. In resident mode a later case
        // whose bits got the same address could otherwise meet the old target contents.
        executor().forgetAll();
    }
    // The mode belongs to the shared executor, and TearDown drops only the copies, so the mode is
    // set back here for the tests that read the bits directly.
    executor().setResident(false);
}

// The copied texels come from the GL copies: a resident target whose bits are stale is read
// where it is, and a clear held for the destination shows around the copied rectangle.
TEST_F(Executor, ACopyDrawReadsResidentCopiesAndKeepsAHeldClear) {
    executor().setResident(true);
    DrawScene soft;
    soft.states[D3DRS_CULLMODE] = D3DCULL_NONE;
    soft.shading.stages[0].colorOp = D3DTOP_SELECTARG1;
    soft.shading.stages[0].alphaOp = D3DTOP_SELECTARG1;
    const float t = 1.0f / 64.0f;
    // The quad covers 32 x 18 pixels and its coordinates 32 x 18 texels, so this is one texel per
    // pixel. Pixel (10, 12) takes texel (3, 5), a shift of 7 both ways, which would expose a copy
    // that ignores the source offset.
    soft.setVertices(copyQuad(10, 12, 42, 30, 3 * t, 5 * t, 35 * t, 23 * t),
                     gl::testing::vertexTDecl());
    soft.call.primitiveCount = 2;
    gl::testing::OwnedImage source;
    source.format = D3DFMT_A8R8G8B8;
    source.width = source.height = source.pitch = 64;
    // The chained assignment above left the pitch at 64 texels; a pitch counts bytes, hence 256.
    source.pitch *= 4;
    source.bits.resize(64 * 64 * 4);
    seededBytes(source.bits, 9);
    DrawScene gl = soft;
    gl::testing::OwnedImage glSource = source;
    // The upload has to come before the bits are overwritten, since it puts the good texels into
    // the GL copy. From then on that copy is the only place on this side that holds them.
    ASSERT_TRUE(executor().upload(glSource.image()));
    std::fill(glSource.bits.begin(), glSource.bits.end(), std::uint8_t{0xCD});  // stale
    const D3DCOLOR cleared = 0x80402010u;
    const RECT whole{0, 0, 64, 64};
    fillColor(soft.colour[0].bits.data(), soft.colour[0].pitch, D3DFMT_A8R8G8B8, whole, cleared);
    // The software's target is filled at once, while here the clear may wait until the draw. Both
    // then hold the same colour around the quad.
    ASSERT_TRUE(executor().clearColour(gl.colour[0].image(), cleared, nullptr));
    // Builds a draw state whose texture 0 is the given image, described as one level over the
    // image's own bits. The state points into s, and the level into img, so both must outlive the
    // draw.
    const auto over = [](gl::testing::OwnedImage& img, DrawScene& s) {
        d3d9::raster::DrawState state = s.state();
        s.textures[0].texture = {};
        s.textures[0].texture.format = img.format;
        s.textures[0].texture.levelCount = 1;
        s.textures[0].texture.version = 7;
        s.textures[0].texture.levels[0] = {img.bits.data(), img.pitch, img.width, img.height};
        state.shading.textures[0] = &s.textures[0].texture;
        return state;
    };
    d3d9::raster::draw(over(source, soft), soft.call);
    const std::size_t copies = executor().copyDrawCount();
    // Had the executor read the source's bits from memory, the rectangle would be 0xCDCDCDCD and
    // not the texels of seed 9 that the software reads.
    ASSERT_TRUE(executor().draw(over(glSource, gl), gl.call)) << executor().lastError();
    EXPECT_EQ(executor().copyDrawCount(), copies + 1);
    ASSERT_TRUE(executor().readBack(gl.colour[0].image()));
    // The comparison covers the whole target, so it checks the copied texels inside the rectangle
    // and the cleared colour outside it together.
    EXPECT_EQ(differences(soft, gl), "");
    executor().forgetAll();
    executor().setResident(false);
}

}  // namespace
}  // namespace gl_executor_test
