// The 2D primitives without drawing: the vertex, colour words, the colour and alpha setters,
// quad strips and their joins, renewed quads, fans, lines, regions and bounds.
#include "scene/prim2d/prim2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "scene/prim2d/prim2d_test_support.h"

namespace vantor {
namespace {

using prim2d_test::Prim2DTest;

TEST(Prim2DVertexLayout, TwentyEightBytesInDeviceOrder) {
    // Four position floats, one 32-bit colour and two texture floats add up to 28, so there is no
    // padding. The byte comparisons of whole vertices further down rely on that.
    EXPECT_EQ(sizeof(VNPrim2DVertex), 28u);
    EXPECT_EQ(offsetof(VNPrim2DVertex, x), 0u);
    EXPECT_EQ(offsetof(VNPrim2DVertex, w), 12u);
    EXPECT_EQ(offsetof(VNPrim2DVertex, color), 16u);
    EXPECT_EQ(offsetof(VNPrim2DVertex, u), 20u);
    EXPECT_EQ(offsetof(VNPrim2DVertex, v), 24u);
}

TEST(Prim2DColorWords, WordsAndFloats) {
    struct Case {
        std::uint32_t word;
        float r, g, b, a;
    };
    // Reading the last word from its low byte up gives red 0x00, green 0x40 = 64, blue 0xFF and
    // alpha 0x80 = 128. Each byte is scaled by 0.003921569, about 1/255.
    const Case cases[] = {
        {0xFFFFFFFFu, 1.0f, 1.0f, 1.0f, 1.0f},
        {0x00000000u, 0.0f, 0.0f, 0.0f, 0.0f},
        {0x000000FFu, 1.0f, 0.0f, 0.0f, 0.0f},  // red in the low byte
        {0xFF000000u, 0.0f, 0.0f, 0.0f, 1.0f},  // alpha in the high byte
        {0x80FF4000u, 0.0f, 64 * 0.003921569f, 1.0f, 128 * 0.003921569f},
    };
    for (const Case& c : cases) {
        float f[4];
        colorWordToFloats(c.word, f);
        EXPECT_FLOAT_EQ(f[0], c.r) << std::hex << c.word;
        EXPECT_FLOAT_EQ(f[1], c.g) << std::hex << c.word;
        EXPECT_FLOAT_EQ(f[2], c.b) << std::hex << c.word;
        EXPECT_FLOAT_EQ(f[3], c.a) << std::hex << c.word;
        // The conversion back truncates, so the scaled floats must not fall below the byte they
        // came from.
        EXPECT_EQ(floatsToColorWord(f), c.word) << std::hex << c.word;
    }
    // Every byte survives the round trip in every position.
    for (std::uint32_t b = 0; b < 256; ++b) {
        for (int shift = 0; shift < 32; shift += 8) {
            float f[4];
            colorWordToFloats(b << shift, f);
            ASSERT_EQ(floatsToColorWord(f), b << shift) << b << " at " << shift;
        }
    }
    // Back to bytes truncates, and values outside 0..1 are held to the byte range.
    const float edge[4] = {0.999f, -0.5f, 2.0f, 0.5f};
    // Scaled by 255, 0.999 gives 254.7 and so 0xFE, -0.5 is held at 0x00, 2.0 at 0xFF, and 0.5
    // gives 127.5 and so 0x7F. Red goes into the low byte, so the word reads in reverse order.
    EXPECT_EQ(floatsToColorWord(edge), 0x7FFF00FEu);
}

TEST_F(Prim2DTest, MaterialAndBoldColorsConvertThroughWords) {
    VNPrimSprite2D sprite;
    EXPECT_EQ(sprite.getMaterialColor(), 0xFFFFFFFFu);
    EXPECT_EQ(sprite.getBoldColor(), 0xFF000000u);
    sprite.setMaterialColor(0x80402010u);
    // The stored form is floats in the order red, green, blue, alpha: the low byte 0x10 is 16 and
    // the high byte 0x80 is 128.
    EXPECT_FLOAT_EQ(sprite.materialColor()[0], 16 * 0.003921569f);
    EXPECT_FLOAT_EQ(sprite.materialColor()[3], 128 * 0.003921569f);
    EXPECT_EQ(sprite.getMaterialColor(), 0x80402010u);
    sprite.setBoldColor(0x01020304u);
    EXPECT_EQ(sprite.getBoldColor(), 0x01020304u);
}

TEST_F(Prim2DTest, ColorAndAlphaSettersReturnEarlyOnVertexZero) {
    VNPrimQuads2D quads(2, nullptr);
    // Two quads of six vertices each.
    ASSERT_EQ(quads.getCapacity(), 12u);
    quads.setCornerColor(0, 1, 0x11223344u);  // vertex 1 differs from vertex 0
    quads.setVertexAlphaAt(7, 0x10);          // and vertex 7's alpha
    struct Case {
        const char* what;
        bool alpha;
        std::uint32_t value;
        std::uint32_t vertex1, vertex7;  // colours afterwards
        bool dirty;
    };
    // The setters compare the new value with vertex 0 only. A match returns at once, so vertices 1
    // and 7 keep their different values and nothing is marked for upload. The cases share one
    // primitive, and each starts from the state the one before left.
    const Case cases[] = {
        {"colour equal to vertex 0", false, 0xFFFFFFFFu, 0x11223344u, 0x10FFFFFFu, false},
        {"alpha equal to vertex 0", true, 0xFF, 0x11223344u, 0x10FFFFFFu, false},
        {"new alpha", true, 0x80, 0x80223344u, 0x80FFFFFFu, true},
        {"new colour", false, 0x12345678u, 0x12345678u, 0x12345678u, true},
    };
    for (const Case& c : cases) {
        quads.draw(device);  // uploads: clean (no 2D shader is set, so nothing is drawn)
        ASSERT_FALSE(quads.isDirty()) << c.what;
        if (c.alpha)
            quads.setAlpha(static_cast<std::uint8_t>(c.value));
        else
            quads.setVertexColor(c.value);
        // In the third case only the high byte changes, so 0x11223344 becomes 0x80223344. The
        // fourth replaces the whole word.
        EXPECT_EQ(quads.getVertexColorAt(1), c.vertex1) << c.what;
        EXPECT_EQ(quads.getVertexColorAt(7), c.vertex7) << c.what;
        EXPECT_EQ(quads.isDirty(), c.dirty) << c.what;
    }
}

TEST_F(Prim2DTest, QuadStripsWriteTheJoinVertex) {
    VNPrimQuads2D quads(3, nullptr);
    ASSERT_EQ(quads.getQuadCount(), 3u);
    for (std::uint32_t n = 0; n < 3; ++n) {
        // The quads start at 0, 10 and 20 but are 4 wide, so the gaps between them would be filled
        // with visible triangles if the strip were not joined properly.
        const float x = 10.0f * static_cast<float>(n);
        quads.setQuadPosSize(n, x, 1.0f, 0.5f, 4.0f, 2.0f);
        quads.setQuadUV(n, 0.1f * static_cast<float>(n), 0.0f, 0.5f, 1.0f);
    }
    // Setting the last quad takes the used count to its end, 3 * 6.
    EXPECT_EQ(quads.getUsedCount(), 18u);
    struct Expect {
        std::uint32_t vertex;
        float x, y, u, v;
    };
    // Vertex 4 repeats vertex 3, and vertex 5 repeats the next quad's first vertex, 6. Every strip
    // triangle that spans the gap therefore has two equal corners and covers no area. The last
    // quad has no successor, so its vertex 17 stays at its own bottom-right.
    const Expect in[] = {
        {0, 0, 1, 0.0f, 0},   {1, 4, 1, 0.5f, 0},   {2, 0, 3, 0.0f, 1},
        {3, 4, 3, 0.5f, 1},   {4, 4, 3, 0.5f, 1},   {5, 10, 1, 0.1f, 0},  // join: quad 1's top-left
        {6, 10, 1, 0.1f, 0},  {11, 20, 1, 0.2f, 0},                       // join: quad 2's top-left
        {12, 20, 1, 0.2f, 0}, {17, 24, 3, 0.5f, 1},  // the last quad keeps its bottom-right
    };
    for (const Expect& e : in) {
        float p[4];
        quads.getVertexPosition(e.vertex, p);
        EXPECT_FLOAT_EQ(p[0], e.x) << e.vertex;
        EXPECT_FLOAT_EQ(p[1], e.y) << e.vertex;
        EXPECT_FLOAT_EQ(p[2], 0.5f) << e.vertex;
        EXPECT_FLOAT_EQ(p[3], 1.0f) << e.vertex;
        const VNPrim2DVertex& v = quads.region()->vertices()[e.vertex];
        EXPECT_FLOAT_EQ(v.u, e.u) << e.vertex;
        EXPECT_FLOAT_EQ(v.v, e.v) << e.vertex;
    }

    // Out of order: quad 0 set again after quad 1 puts its bottom-right back into vertex 5,
    // and the strip now has a stray triangle (3, 4, 5 fine; 4, 5, 6 and 5, 6, 7 not joined).
    quads.setQuadPosSize(0, 100.0f, 100.0f, 0.0f, 4.0f, 2.0f);
    float p5[4];
    quads.getVertexPosition(5, p5);
    // Quad 0 now ends at 100 + 4 and 100 + 2, and vertex 5 holds that corner instead of quad 1's
    // top-left.
    EXPECT_FLOAT_EQ(p5[0], 104.0f);
    EXPECT_FLOAT_EQ(p5[1], 102.0f);
    float p6[4];
    quads.getVertexPosition(6, p6);
    EXPECT_FLOAT_EQ(p6[0], 10.0f);  // quad 1's top-left is no longer doubled

    // Corner colours and quad colours leave the join alone.
    quads.setQuadColor(1, 0xFF00FF00u);
    quads.setCornerColor(2, 0, 0xFF0000FFu);
    quads.setCornerColor(2, 7, 0xFFFF0000u);
    // Vertex 5 belongs to quad 0 even when it holds quad 1's position, so colouring quad 1 reaches
    // vertices 6 to 11 and leaves this one white.
    EXPECT_EQ(quads.getVertexColorAt(5), 0xFFFFFFFFu);
    EXPECT_EQ(quads.getVertexColorAt(6), 0xFF00FF00u);
    EXPECT_EQ(quads.getVertexColorAt(11), 0xFF00FF00u);
    // Corner 0 of quad 2 is vertex 12 alone, so its neighbour 13 stays white.
    EXPECT_EQ(quads.getVertexColorAt(12), 0xFF0000FFu);
    EXPECT_EQ(quads.getVertexColorAt(13), 0xFFFFFFFFu);
    // Corner 7 covers the bottom-right vertex and the two repeats after it, so the tail of the
    // quad has one colour.
    for (std::uint32_t v = 15; v < 18; ++v) EXPECT_EQ(quads.getVertexColorAt(v), 0xFFFF0000u);

    // Quads past the count are ignored.
    quads.setQuadPosSize(3, 1, 1, 1, 1, 1);
    quads.setQuadColor(3, 0);
    // The used count would have grown if either call had written anything.
    EXPECT_EQ(quads.getUsedCount(), 18u);
}

// A renewed primitive keeps the vertices its owner rewrites and is otherwise a new one of the
// same count: the tail zero and white, nothing used, the draw settings of a new primitive.
TEST_F(Prim2DTest, RenewedQuadsAreNewQuadsOfTheSameCount) {
    mgfx::S_DX9_GD_TEXTURE textureRecord{};
    mgfx::S_DX9_GD_TEXTURE* texture = &textureRecord;
    // The four values keep nothing, a part, everything, and more than the primitive has.
    for (std::uint32_t kept : {0u, 2u, 5u, 9u}) {
        SCOPED_TRACE(kept);
        VNPrimQuads2D quads(5, nullptr);
        for (std::uint32_t n = 0; n < 5; ++n) {
            quads.setQuadPosSize(n, static_cast<float>(n), 2.0f, 0.5f, 3.0f, 4.0f);
            quads.setQuadUV(n, 0.25f, 0.5f, 0.75f, 1.0f);
            quads.setQuadColor(n, 0x11223344u);
        }
        quads.setVertexColor(0xFF0000FFu);
        // From here to the shader name the draw settings are written, so that the comparison with
        // a new primitive can show whether renewQuads resets them.
        for (int i = 0; i < 16; ++i) quads.worldMatrix[i] = static_cast<float>(i);
        quads.visible = false;
        quads.dropShadow = true;
        quads.boldSize = 2.0f;
        quads.magFilter = 2;
        quads.minFilter = 0;
        quads.shaderMode = 1;
        quads.addressU = quads.addressV = 3;
        quads.maskFlag = true;
        quads.setBlendMode(0x00112233u);
        quads.setCullMode(3);
        quads.setMaterialColor(0x80404040u);
        quads.setBoldColor(0x8000FF00u);
        quads.setIgnoreVertexColor(true);
        quads.setShaderName("other");
        // The vertices are copied out first because renewing changes the region behind the
        // pointer.
        std::vector<VNPrim2DVertex> before(quads.region()->vertices(),
                                           quads.region()->vertices() + 30);

        quads.renewQuads(kept, texture);
        // The reference is built with the same count and texture, so the expected defaults come
        // from the constructor and are not repeated in the test.
        VNPrimQuads2D fresh(5, texture);
        // Keeping 9 of 5 quads is held to 5, which is 30 vertices and so the whole region.
        const std::uint32_t keptVertices = std::min(kept, 5u) * 6;
        for (std::uint32_t v = 0; v < 30; ++v) {
            const VNPrim2DVertex& a = quads.region()->vertices()[v];
            // Kept vertices are compared with the copy, position and colour included; the ones
            // after them must match those of a new primitive.
            const VNPrim2DVertex& b = v < keptVertices ? before[v] : fresh.region()->vertices()[v];
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "vertex " << v;
        }
        EXPECT_EQ(quads.getQuadCount(), 5u);
        // The kept vertices are still in memory but no longer count as used. The owner has to
        // write them again before they matter for the bounds.
        EXPECT_EQ(quads.getUsedCount(), 0u);
        EXPECT_TRUE(quads.isDirty());
        EXPECT_EQ(quads.getTexture(), texture);
        EXPECT_EQ(std::memcmp(quads.worldMatrix, fresh.worldMatrix, sizeof fresh.worldMatrix), 0);
        EXPECT_EQ(quads.visible, fresh.visible);
        EXPECT_EQ(quads.dropShadow, fresh.dropShadow);
        EXPECT_EQ(quads.boldSize, fresh.boldSize);
        EXPECT_EQ(quads.magFilter, fresh.magFilter);
        EXPECT_EQ(quads.minFilter, fresh.minFilter);
        EXPECT_EQ(quads.shaderMode, fresh.shaderMode);
        EXPECT_EQ(quads.addressU, fresh.addressU);
        EXPECT_EQ(quads.addressV, fresh.addressV);
        EXPECT_EQ(quads.maskFlag, fresh.maskFlag);
        EXPECT_EQ(quads.getBlendMode(), fresh.getBlendMode());
        EXPECT_EQ(quads.getCullMode(), fresh.getCullMode());
        EXPECT_EQ(std::memcmp(quads.materialColor(), fresh.materialColor(), 4 * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(quads.boldColor(), fresh.boldColor(), 4 * sizeof(float)), 0);
        EXPECT_EQ(quads.getIgnoreVertexColor(), fresh.getIgnoreVertexColor());
        EXPECT_EQ(quads.getShaderName(), fresh.getShaderName());
    }
}

TEST_F(Prim2DTest, SpritesAndLinesPlaceTheirVertices) {
    VNPrimSprite2D sprite;
    // The pool's shared declaration: position, colour bytes, texture coordinates.
    ASSERT_EQ(sprite.declaration(), getPrim2DVertexPool()->declaration());
    mgfx::S_DX9_GD_VERTEX_ELEMENT elements[16] = {};
    ASSERT_EQ(sprite.declaration()->getElements(elements), 3);
    // These are the byte offsets of x, color and u in the vertex, as the layout test checks them.
    // If the struct changes, the declaration has to change with it.
    const std::uint16_t offsets[3] = {0, 16, 20};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(elements[i].stream, 0u) << i;
        EXPECT_EQ(elements[i].offset, offsets[i]) << i;
        EXPECT_EQ(elements[i].usageIndex, 0u) << i;
    }
    EXPECT_EQ(sprite.getPrimitiveType(), VNPrimBase2D::PRIM_TRIANGLE_STRIP);
    EXPECT_EQ(sprite.getCapacity(), 4u);
    EXPECT_EQ(sprite.getVertexColorAt(3), 0xFFFFFFFFu);
    sprite.setRect(2, 3, 0.25f, 10, 20);
    sprite.setUV(0.1f, 0.2f, 0.3f, 0.4f);
    // The rows follow strip order: top-left, top-right, bottom-left, bottom-right. The far edges
    // are 2 + 10 and 3 + 20, while the texture values are taken as two corners and not as a size.
    const float want[4][4] = {
        {2, 3, 0.1f, 0.2f}, {12, 3, 0.3f, 0.2f}, {2, 23, 0.1f, 0.4f}, {12, 23, 0.3f, 0.4f}};
    for (std::uint32_t i = 0; i < 4; ++i) {
        const VNPrim2DVertex& v = sprite.region()->vertices()[i];
        EXPECT_EQ(v.x, want[i][0]) << i;
        EXPECT_EQ(v.y, want[i][1]) << i;
        EXPECT_EQ(v.z, 0.25f) << i;
        EXPECT_EQ(v.w, 1.0f) << i;
        EXPECT_EQ(v.u, want[i][2]) << i;
        EXPECT_EQ(v.v, want[i][3]) << i;
    }

    VNPrimLines2D lines(3);
    EXPECT_EQ(lines.getPrimitiveType(), VNPrimBase2D::PRIM_LINE_LIST);
    // Each line takes two vertices of its own, because a line list shares none between lines.
    EXPECT_EQ(lines.getCapacity(), 6u);
    EXPECT_EQ(lines.getLineCount(), 3u);
    const float a[3] = {1, 2, 3};
    const float b[3] = {4, 5, 6};
    lines.setLine(1, a, b);
    lines.setLineColor(1, 0x01020304u);
    EXPECT_EQ(lines.getUsedCount(), 4u);
    float p[4];
    lines.getVertexPosition(2, p);
    EXPECT_EQ(p[0], 1.0f);
    lines.getVertexPosition(3, p);
    EXPECT_EQ(p[2], 6.0f);
    EXPECT_EQ(lines.getVertexColorAt(1), 0xFFFFFFFFu);
    EXPECT_EQ(lines.getVertexColorAt(2), 0x01020304u);
    EXPECT_EQ(lines.getVertexColorAt(3), 0x01020304u);
    lines.setLine(3, a, b);  // past the count
    EXPECT_EQ(lines.getUsedCount(), 4u);

    VNPrimLines2D empty;
    VNPrimQuads2D emptyQuads;
    // Without a count no region is requested, so callers that read region() have to expect null.
    EXPECT_EQ(empty.getCapacity(), 0u);
    EXPECT_EQ(emptyQuads.getCapacity(), 0u);
    EXPECT_EQ(empty.region(), nullptr);
}

TEST_F(Prim2DTest, FanStartsAtTheTopAndRunsClockwise) {
    VNPrimFan2D fan;
    EXPECT_EQ(fan.getPrimitiveType(), VNPrimBase2D::PRIM_TRIANGLE_FAN);
    // The default of 64 segments needs one vertex each on the rim and one for the centre.
    EXPECT_EQ(fan.getCapacity(), 65u);
    EXPECT_EQ(fan.segments(), 64);
    EXPECT_EQ(fan.radius(), 10.0f);

    const float centre[4] = {100.0f, 50.0f, 0.5f, 1.0f};
    const float start = 0.3f;
    const float sweep = 4.0f;
    fan.setShape(centre, 20.0f, 4.0f, 6.0f, 64.0f, 32.0f, 64, start, sweep);
    EXPECT_EQ(fan.getCapacity(), 65u);
    EXPECT_EQ(fan.getUsedCount(), 65u);
    EXPECT_TRUE(fan.isDirty());
    const VNPrim2DVertex* v = fan.region()->vertices();
    EXPECT_EQ(v[0].x, 100.0f);
    EXPECT_EQ(v[0].y, 50.0f);
    EXPECT_EQ(v[0].z, 0.5f);
    // The texture position of the centre is the offset plus the radius, divided by the texture
    // size: 24 / 64 across and 26 / 32 down. The fan thus samples a circle inside a square that
    // starts at the offset.
    EXPECT_FLOAT_EQ(v[0].u, (4.0f + 20.0f) / 64.0f);
    EXPECT_FLOAT_EQ(v[0].v, (6.0f + 20.0f) / 32.0f);
    // First and last rim vertex exactly at start and start + sweep; rim at z 0.
    const float ends[2][2] = {{start, 1.0f}, {start + sweep, 64.0f}};
    for (const auto& e : ends) {
        const VNPrim2DVertex& r = v[static_cast<int>(e[1])];
        EXPECT_EQ(r.x, 100.0f + 20.0f * std::sin(e[0]));
        // Screen y grows downwards, so the cosine is subtracted to make angle 0 point up.
        EXPECT_EQ(r.y, 50.0f + -20.0f * std::cos(e[0]));
        // Only the centre takes the given depth of 0.5.
        EXPECT_EQ(r.z, 0.0f);
        EXPECT_FLOAT_EQ(r.u, (4.0f + 20.0f * std::sin(e[0]) + 20.0f) / 64.0f);
    }
    for (std::uint32_t i = 0; i < 65; ++i) EXPECT_EQ(v[i].color, 0xFFFFFFFFu) << i;

    // Angle 0 points up (negative y) and a positive sweep runs clockwise (towards +x).
    fan.setShape(centre, 10.0f, 0, 0, 1, 1, 4, 0.0f, 3.0f * 1.5707964f);
    // Four segments make four rim vertices and three steps, so a sweep of three quarter turns puts
    // them exactly a quarter turn apart.
    EXPECT_EQ(fan.getCapacity(), 5u);
    struct Rim {
        std::uint32_t vertex;
        float dx, dy;
    };
    const Rim rims[] = {{1, 0, -10}, {2, 10, 0}, {3, 0, 10}, {4, -10, 0}};
    // The pointer is fetched again because the new segment count gave the fan another region.
    v = fan.region()->vertices();
    for (const Rim& r : rims) {
        // A tolerance is needed here, since the sine and cosine of a rounded multiple of pi are
        // not exactly 0.
        EXPECT_NEAR(v[r.vertex].x - 100.0f, r.dx, 1e-4) << r.vertex;
        EXPECT_NEAR(v[r.vertex].y - 50.0f, r.dy, 1e-4) << r.vertex;
    }

    // One segment: a single rim vertex at the start angle.
    fan.setShape(centre, 10.0f, 0, 0, 1, 1, 1, 0.5f, 2.0f);
    // With one rim vertex there is no step to divide the sweep by, so the sweep of 2.0 has no
    // effect.
    ASSERT_EQ(fan.getCapacity(), 2u);
    v = fan.region()->vertices();
    EXPECT_EQ(v[1].x, 100.0f + 10.0f * std::sin(0.5f));
    EXPECT_EQ(v[1].y, 50.0f - 10.0f * std::cos(0.5f));
}

TEST_F(Prim2DTest, FanRadiusKeepsTheRegionSegmentsReallocateIt) {
    VNPrim2DVertexPool* pool = getPrim2DVertexPool();
    VNPrimFan2D fan;
    const float centre[4] = {0, 0, 0, 1};
    fan.setShape(centre, 10.0f, 0, 0, 1, 1, 64, 0, 1);
    const std::uint32_t first = fan.region()->firstVertex();
    // The used count is where the next region will begin, which the later checks build on.
    const std::uint32_t used = pool->getUsedVertexCount();
    fan.setShape(centre, 25.0f, 0, 0, 1, 1, 64, 0, 1);
    // An unchanged segment count rewrites the vertices in place, so a fan can change its radius
    // often without using up the pool.
    EXPECT_EQ(fan.region()->firstVertex(), first);
    EXPECT_EQ(pool->getUsedVertexCount(), used);
    // The sweep starts at angle 0, so the first rim vertex is straight above the centre by the new
    // radius.
    EXPECT_EQ(fan.region()->vertices()[1].y, -25.0f);

    fan.setShape(centre, 25.0f, 0, 0, 1, 1, 32, 0, 1);
    EXPECT_EQ(fan.getCapacity(), 33u);
    EXPECT_EQ(fan.region()->firstVertex(), used);  // a new region after the old one
    EXPECT_EQ(pool->getUsedVertexCount(), used + 33);
    // The 65 vertices given up still count as used but not as live. Only the 33 of the new region
    // are live.
    EXPECT_EQ(pool->getLiveVertexCount(), 33u);
}

TEST_F(Prim2DTest, Bounds) {
    struct Case {
        const char* what;
        std::vector<std::array<float, 3>> points;  // set at vertices 0, 1, ...
        bool region;
        float px, py, pz, w, h;
    };
    // In the last case x runs from -1 to 5 and y from -4 to 9, which gives the size 6 by 13. The
    // depth of 0.5 is that of vertex 0.
    const Case cases[] = {
        {"no region", {}, false, 0, 0, 0, 0, 0},
        {"region, nothing used: empty at vertex 0", {}, true, 0, 0, 0, 0, 0},
        {"one vertex", {{5, 6, 0.5f}}, true, 5, 6, 0.5f, 0, 0},
        {"extremes of the used vertices",
         {{5, 6, 0.5f}, {-1, 9, 2}, {3, -4, 7}},
         true,
         -1,
         -4,
         0.5f,
         6,
         13},
    };
    for (const Case& c : cases) {
        VNPrimQuads2D quads;
        // The quads start without a region, so the first case tests a primitive that owns none.
        if (c.region) quads.setQuadCount(1, nullptr);
        for (std::size_t i = 0; i < c.points.size(); ++i)
            quads.setVertexPosition(static_cast<std::uint32_t>(i), c.points[i][0], c.points[i][1],
                                    c.points[i][2]);
        // The outputs start at 9 so that a value getBounds failed to write would show, even where
        // 0 is expected.
        float pos[4] = {9, 9, 9, 9};
        float size[2] = {9, 9};
        quads.getBounds(pos, size);
        EXPECT_EQ(pos[0], c.px) << c.what;
        EXPECT_EQ(pos[1], c.py) << c.what;
        EXPECT_EQ(pos[2], c.pz) << c.what;
        EXPECT_EQ(pos[3], 0.0f) << c.what;
        EXPECT_EQ(size[0], c.w) << c.what;
        EXPECT_EQ(size[1], c.h) << c.what;
    }
    // Unused vertices (beyond the used count) do not count.
    VNPrimSprite2D sprite;
    sprite.setVertexPosition(0, 1, 1, 0);
    float pos[4];
    float size[2];
    sprite.getBounds(pos, size);
    // The sprite has four vertices, but only one was written. If the other three counted, the box
    // would stretch from 1 back to their untouched positions.
    EXPECT_EQ(size[0], 0.0f);
    EXPECT_EQ(sprite.getUsedCount(), 1u);
}

TEST_F(Prim2DTest, RegionsComeFromTheDefaultHeapAndGoBack) {
    VNPrim2DVertexPool* pool = getPrim2DVertexPool();
    // The heap's block count is taken before the first region, so the check at the end finds a
    // block that was not returned.
    const std::int32_t before = heaps.defaultHeap().getBlockCount();
    {
        VNPrimQuads2D quads(4, nullptr);
        EXPECT_TRUE(heaps.defaultHeap().owns(quads.region()));
        EXPECT_EQ(pool->getLiveVertexCount(), 24u);
        // Re-sizing without a release first does not leave the old region in the pool.
        quads.setQuadCount(2, nullptr);
        // Only the two new quads are live. The 24 vertices of the first region were given back by
        // setQuadCount itself.
        EXPECT_EQ(pool->getLiveVertexCount(), 12u);
        quads.release();
        EXPECT_EQ(quads.getCapacity(), 0u);
        EXPECT_EQ(quads.getUsedCount(), 0u);
        EXPECT_EQ(pool->getLiveVertexCount(), 0u);
        // This region is left in place on purpose of the check below: the destructor has to return
        // it when the scope ends.
        quads.setQuadCount(1, nullptr);
    }
    EXPECT_EQ(pool->getLiveVertexCount(), 0u);
    EXPECT_EQ(heaps.defaultHeap().getBlockCount(), before);
}

TEST_F(Prim2DTest, ARefusedRegionLeavesCapacityZero) {
    // One quad more than the whole buffer can hold is refused even when the pool is empty.
    VNPrimQuads2D big(VNPrim2DVertexPool::kCapacity / 6 + 1, nullptr);  // more than the buffer
    EXPECT_EQ(big.getCapacity(), 0u);
    EXPECT_EQ(big.region(), nullptr);
    // The setters have no vertices to write to now, so they must leave the used count at 0 and not
    // touch memory.
    big.setQuadPosSize(0, 1, 1, 1, 1, 1);
    big.setVertexColor(0x12345678u);
    EXPECT_EQ(big.getUsedCount(), 0u);
    float pos[4];
    float size[2];
    big.getBounds(pos, size);
    // The bounds of a refused primitive are those of one that never had a region.
    EXPECT_EQ(pos[0], 0.0f);

    VNPrimQuads2D most(16000, nullptr);  // 96,000 vertices fit
    EXPECT_EQ(most.getCapacity(), 96000u);
    VNPrimLines2D more(4000);  // 8,000 more do not
    // A request is met whole or not at all: the remaining space is not handed out as a smaller
    // region.
    EXPECT_EQ(more.getCapacity(), 0u);
    // Neither refused primitive takes anything from the pool.
    EXPECT_EQ(getPrim2DVertexPool()->getLiveVertexCount(), 96000u);
    // With the shaders in place, the missing draws can only come from the empty primitives.
    makeRoleShaders();
    clearAll();
    big.draw(device);
    more.draw(device);
    EXPECT_EQ(drawCount(), 0u);
    EXPECT_TRUE(shaderLog.empty());
}

}  // namespace
}  // namespace vantor
