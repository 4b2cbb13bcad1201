// The immediate 2D batch: batching and the vertex ring, written bytes, pixel modes, the
// screen-space transform, 2D mode and stream sets.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/device/graphics_device.h"

namespace mgfx {
namespace {

using testing::DeviceTest;

// Copies the bytes out because a float inside the byte buffer can't be read through a cast pointer
// without breaking the aliasing rules. The caller must leave four readable bytes at p.
float floatAt(const std::uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}
std::uint32_t wordAt(const std::uint8_t* p) {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}
// Reads 16-bit indices, so i counts indices and not bytes: index 1434 lies at byte 2868.
std::uint16_t indexAt(d3d9::IDirect3DIndexBuffer9* ib, std::uint32_t i) {
    std::uint16_t v;
    std::memcpy(&v, ib->bytes() + 2 * i, 2);
    return v;
}
// Builds the "#id" form in which an object appears as an argument in the call log, so expected
// lines can be put together from live objects.
std::string name(const d3d9::IUnknown* o) { return "#" + std::to_string(o->id()); }

// Fixture for tests that add primitives, flush them and compare the logged Direct3D calls or the
// bytes left in the bound buffers. Adding alone need not draw: flushPrimitives() closes the open
// batch, so tests flush before they look at draws.
class Immediate : public DeviceTest {
protected:
    void TearDown() override {
        // A failed ASSERT leaves a test before finish(), so a scene that is still open is closed
        // here before the base class tears down.
        if (device && device->isInScene()) device->endScene();
        DeviceTest::TearDown();
    }

    // Opens a scene and 2D mode with an empty log.
    void start() {
        ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
        ASSERT_TRUE(device->begin2D());
        // Cleared last, so that the calls made by beginScene and begin2D stay out of what a test
        // compares.
        clearLog();
    }
    void finish() {
        device->end2D();
        device->endScene();
    }

    // Adds four vertices and six indices; the vertex and index numbers expected in the tests count
    // on this. A line takes two of each, a triangle three of each.
    bool quad(std::uint32_t color = 0xFFFFFFFFu) {
        const float rect[4] = {0, 0, 4, 4};
        const float uv[4] = {0, 0, 1, 1};
        return device->addQuadRect(rect, uv, color, 0.0f);
    }
    bool line() { return device->addLine(0, 0, 4, 4, 0xFFFFFFFFu, 0.0f); }
    bool triangle() {
        const float p[6] = {0, 0, 4, 0, 0, 4};
        const float uv[6] = {};
        return device->addTriangle(p, uv, 0xFFFFFFFFu, 0.0f);
    }
    // Maps a letter of a test's script to a primitive. Whatever is not L or T adds a quad.
    bool add(char op) { return op == 'L' ? line() : op == 'T' ? triangle() : quad(); }

    // The calls that begin with any of the prefixes, in order.
    std::vector<std::string> callsAny(std::initializer_list<std::string> prefixes) const {
        std::vector<std::string> out;
        for (const std::string& line : log()) {
            for (const std::string& p : prefixes) {
                if (line.compare(0, p.size(), p) == 0) {
                    out.push_back(line);
                    // One match is enough; without the break a call that fits two prefixes would
                    // be listed twice.
                    break;
                }
            }
        }
        return out;
    }

    // What Direct3D has bound now (the device keeps its own references).
    d3d9::IDirect3DVertexBuffer9* boundStream() {
        d3d9::IDirect3DVertexBuffer9* vb = nullptr;
        d3d9::UINT offset = 0, stride = 0;
        d3d()->GetStreamSource(0, &vb, &offset, &stride);
        // GetStreamSource adds a reference for the caller. Giving it back at once keeps the counts
        // balanced, but the returned pointer is then borrowed and lasts only as long as someone
        // else holds the buffer.
        if (vb) vb->Release();
        return vb;
    }
    d3d9::IDirect3DIndexBuffer9* boundIndices() {
        d3d9::IDirect3DIndexBuffer9* ib = nullptr;
        d3d()->GetIndices(&ib);
        if (ib) ib->Release();
        return ib;
    }
    d3d9::IDirect3DVertexDeclaration9* boundDeclaration() {
        d3d9::IDirect3DVertexDeclaration9* decl = nullptr;
        d3d()->GetVertexDeclaration(&decl);
        if (decl) decl->Release();
        return decl;
    }
};

// The logged arguments are primitive type (2 line list, 4 triangle list), base vertex, lowest
// vertex, vertex count, first index and primitive count. Triangles and quads share a batch, since
// both are triangle lists: "TQ" gives 3 + 4 = 7 vertices and 1 + 2 = 3 triangles. In "LQ" the line
// takes two vertices and two indices, so the quad's draw starts at vertex 2 and index 2.
TEST_F(Immediate, BatchesSplitWhereThePrimitiveTypeChanges) {
    struct Case {
        const char* ops;
        std::vector<std::string> draws;
    };
    const Case cases[] = {
        {"QQ", {"DrawIndexedPrimitive(4,0,0,8,0,4)"}},
        {"LQ", {"DrawIndexedPrimitive(2,0,0,2,0,1)", "DrawIndexedPrimitive(4,0,2,4,2,2)"}},
        {"QL", {"DrawIndexedPrimitive(4,0,0,4,0,2)", "DrawIndexedPrimitive(2,0,4,2,6,1)"}},
        {"TQ", {"DrawIndexedPrimitive(4,0,0,7,0,3)"}},
        {"LLT", {"DrawIndexedPrimitive(2,0,0,4,0,2)", "DrawIndexedPrimitive(4,0,4,3,4,1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ops);
        start();
        for (const char* op = c.ops; *op; ++op) ASSERT_TRUE(add(*op));
        device->flushPrimitives();
        EXPECT_EQ(calls("DrawIndexedPrimitive"), c.draws);
        // Compared with this case's draws alone, so the count must start over for each pass
        // through start().
        EXPECT_EQ(device->getDrawCount2D(), c.draws.size());
        device->flushPrimitives();
        EXPECT_EQ(calls("DrawIndexedPrimitive").size(), c.draws.size()) << "nothing left to draw";
        finish();
    }
}

// The numbers fit a ring of 1024 vertices. After 239 quads 956 are used and 68 remain, so the next
// batch appends; after 240 quads 960 are used and 64 remain, so it starts again at vertex 0 and
// index 0. The room is tested when a batch opens, not for each quad: a batch already open may run
// past 960, as the next test shows.
TEST_F(Immediate, TheRingRestartsWithDiscardOnceFewerThan65VerticesRemain) {
    struct Case {
        std::uint32_t quadsBefore;
        std::string firstDraw;
        std::string nextDraw;
        d3d9::DWORD nextFlags;
    };
    const Case cases[] = {
        {239, "DrawIndexedPrimitive(4,0,0,956,0,478)", "DrawIndexedPrimitive(4,0,956,4,1434,2)",
         d3d9::D3DLOCK_NOOVERWRITE},
        {240, "DrawIndexedPrimitive(4,0,0,960,0,480)", "DrawIndexedPrimitive(4,0,0,4,0,2)",
         d3d9::D3DLOCK_DISCARD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quadsBefore);
        start();
        for (std::uint32_t i = 0; i < c.quadsBefore; ++i) ASSERT_TRUE(quad());
        device->flushPrimitives();
        d3d9::IDirect3DVertexBuffer9* vb = boundStream();
        d3d9::IDirect3DIndexBuffer9* ib = boundIndices();
        ASSERT_NE(vb, nullptr);
        ASSERT_NE(ib, nullptr);
        EXPECT_EQ(vb->lastLockFlags(), d3d9::D3DLOCK_DISCARD) << "begin2D restarts the ring";
        ASSERT_TRUE(quad());
        // Checked before the flush because the lock is taken when the primitive is added.
        // NOOVERWRITE promises Direct3D that vertices of earlier draws stay untouched, which holds
        // only while appending; a restart writes over them and so needs DISCARD.
        EXPECT_EQ(vb->lastLockFlags(), c.nextFlags);
        EXPECT_EQ(ib->lastLockFlags(), c.nextFlags);
        device->flushPrimitives();
        EXPECT_EQ(calls("DrawIndexedPrimitive"),
                  (std::vector<std::string>{c.firstDraw, c.nextDraw}));
        // Indices count from the start of the buffer, as the base vertex stays 0. The 240th quad
        // starts at vertex 239 * 4 = 956 and at index 239 * 6 = 1434.
        if (c.nextFlags == d3d9::D3DLOCK_NOOVERWRITE) {
            const std::uint16_t expected[6] = {956, 958, 959, 956, 959, 957};
            for (std::uint32_t k = 0; k < 6; ++k) EXPECT_EQ(indexAt(ib, 1434 + k), expected[k]);
        }
        finish();
    }
}

// No flush comes between the quads, so the split has to come from the batch itself. The first draw
// covers 255 * 4 = 1020 vertices and 255 * 2 = 510 triangles.
TEST_F(Immediate, TwoHundredFiftySixQuadsUseAllIndicesWithoutPassingTheBufferEnd) {
    start();
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(quad()) << i;
    device->flushPrimitives();
    // 255 quads fit below the quad limit; the 256th restarts the ring: 512 triangles in all.
    EXPECT_EQ(calls("DrawIndexedPrimitive"),
              (std::vector<std::string>{"DrawIndexedPrimitive(4,0,0,1020,0,510)",
                                        "DrawIndexedPrimitive(4,0,0,4,0,2)"}));
    d3d9::IDirect3DIndexBuffer9* ib = boundIndices();
    ASSERT_NE(ib, nullptr);
    const std::uint16_t lastOfFirst[6] = {1016, 1018, 1019, 1016, 1019, 1017};
    // The 255th quad has its indices at 254 * 6 = 1524 and its first vertex at 254 * 4 = 1016. The
    // second batch wrote only indices 0 to 5, so these can still be read after the restart.
    for (std::uint32_t k = 0; k < 6; ++k) EXPECT_EQ(indexAt(ib, 1524 + k), lastOfFirst[k]);
    finish();
}

// Quad corners are moved by half a pixel (10 becomes 9.5), while line ends are written as given.
// Red and blue change places because Direct3D wants ARGB words: 0x44332211 is stored as
// 0x44112233.
TEST_F(Immediate, WritesCornersWithPixelCentresSwappedColoursAndIndices) {
    start();
    const float rect[4] = {10, 20, 30, 40};
    const float uv[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Bytes in memory red, green, blue, alpha: 0x44332211 is r 0x11, g 0x22, b 0x33, a 0x44.
    const std::uint32_t colors[4] = {0x44332211u, 0x88776655u, 0xCCBBAA99u, 0x00FFEEDDu};
    // Here the colour argument is an array with one entry per corner, in the order left-top,
    // right-top, left-bottom, right-bottom, the same order in which the vertices are written.
    ASSERT_TRUE(device->addQuadRect(rect, uv, colors, 0.5f));
    device->flushPrimitives();
    ASSERT_TRUE(device->addLine(1, 2, 3, 4, 0x000000FFu, 0x0000FF00u, 0.25f));
    device->flushPrimitives();

    d3d9::IDirect3DVertexBuffer9* vb = boundStream();
    d3d9::IDirect3DIndexBuffer9* ib = boundIndices();
    ASSERT_NE(vb, nullptr);
    ASSERT_NE(ib, nullptr);
    EXPECT_EQ(vb->lastLockFlags(), d3d9::D3DLOCK_NOOVERWRITE) << "the line appends";
    // Mirrors the written layout of 28 bytes: four floats of position, the colour word at 16 and
    // the texture coordinates at 20. The byte offsets below depend on it.
    struct Vertex {
        float x, y, z, w;
        std::uint32_t color;
        float u, v;
    };
    const Vertex expected[6] = {
        {9.5f, 19.5f, 0.5f, 1.0f, 0x44112233u, 0.25f, 0.5f},
        {29.5f, 19.5f, 0.5f, 1.0f, 0x88556677u, 0.75f, 0.5f},
        {9.5f, 39.5f, 0.5f, 1.0f, 0xCC99AABBu, 0.25f, 1.0f},
        {29.5f, 39.5f, 0.5f, 1.0f, 0x00DDEEFFu, 0.75f, 1.0f},
        {1.0f, 2.0f, 0.25f, 1.0f, 0x00FF0000u, 0.0f, 0.0f},  // lines keep their positions
        {3.0f, 4.0f, 0.25f, 1.0f, 0x0000FF00u, 0.0f, 0.0f},
    };
    for (std::uint32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const std::uint8_t* p = vb->bytes() + 28 * i;
        EXPECT_EQ(floatAt(p), expected[i].x);
        EXPECT_EQ(floatAt(p + 4), expected[i].y);
        EXPECT_EQ(floatAt(p + 8), expected[i].z);
        EXPECT_EQ(floatAt(p + 12), expected[i].w);
        EXPECT_EQ(wordAt(p + 16), expected[i].color);
        EXPECT_EQ(floatAt(p + 20), expected[i].u);
        EXPECT_EQ(floatAt(p + 24), expected[i].v);
    }
    // A quad becomes the triangles 0-2-3 and 0-3-1. The line's 4 and 5 follow directly, as both
    // primitives share one vertex numbering.
    const std::uint16_t indices[8] = {0, 2, 3, 0, 3, 1, 4, 5};
    for (std::uint32_t k = 0; k < 8; ++k) EXPECT_EQ(indexAt(ib, k), indices[k]) << k;
    finish();
}

TEST_F(Immediate, DrawQuad2DTakesItsColourAsARGB) {
    start();
    // Corners left-top, right-top, left-bottom, right-bottom; a slanted quad keeps its order.
    const float corners[8] = {8, 632, 20, 634, 9, 648, 21, 650};
    const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    ASSERT_TRUE(device->drawQuad2D(corners, uv, 0x8000FF00u, 0.0f));
    device->flushPrimitives();
    d3d9::IDirect3DVertexBuffer9* vb = boundStream();
    ASSERT_NE(vb, nullptr);
    for (std::uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const std::uint8_t* p = vb->bytes() + 28 * i;
        // The half-pixel shift applies to free corners as well: 632 is written as 631.5.
        EXPECT_EQ(floatAt(p), corners[2 * i] - 0.5f);
        EXPECT_EQ(floatAt(p + 4), corners[2 * i + 1] - 0.5f);
        EXPECT_EQ(wordAt(p + 16), 0x8000FF00u);  // Direct3D colours are ARGB words too
        EXPECT_EQ(floatAt(p + 20), uv[2 * i]);
    }
    finish();
}

TEST_F(Immediate, PixelModesSetStageZeroAndLinesDrawWithModeZero) {
    start();
    // The values expected for stage states 1 and 4, indexed by pixel mode.
    const std::pair<int, int> ops[5] = {{1, 1}, {4, 1}, {5, 1}, {4, 4}, {5, 5}};
    for (std::uint32_t mode = 0; mode < 5; ++mode) {
        SCOPED_TRACE(mode);
        device->setImmediatePixelMode(mode, nullptr);
        // Cleared after the mode is chosen, so the two states must be sent by the quad or its
        // flush. Mode 0 is no exception in the first pass.
        clearLog();
        ASSERT_TRUE(quad());
        device->flushPrimitives();
        EXPECT_EQ(calls("SetTextureStageState"),
                  (std::vector<std::string>{
                      "SetTextureStageState(0,1," + std::to_string(ops[mode].first) + ")",
                      "SetTextureStageState(0,4," + std::to_string(ops[mode].second) + ")"}));
    }
    // The five quads above used 20 vertices and 30 indices, which is where the first draw below
    // begins. A line adds only two of each, so the last quad starts at vertex 30 and index 44.
    device->setImmediatePixelMode(4, nullptr);
    clearLog();
    ASSERT_TRUE(quad());
    device->setImmediatePixelMode(3, nullptr);  // draws the quad under mode 4 first
    ASSERT_TRUE(quad());
    // The line draws with mode 0 but doesn't replace the chosen mode: the quad after it gets the
    // values of mode 3 again without another call to setImmediatePixelMode.
    ASSERT_TRUE(line());
    device->flushPrimitives();
    ASSERT_TRUE(quad());
    device->flushPrimitives();
    EXPECT_EQ(callsAny({"SetTextureStageState", "DrawIndexedPrimitive"}),
              (std::vector<std::string>{
                  "SetTextureStageState(0,1,5)",
                  "SetTextureStageState(0,4,5)",
                  "DrawIndexedPrimitive(4,0,20,4,30,2)",
                  "SetTextureStageState(0,1,4)",
                  "SetTextureStageState(0,4,4)",
                  "DrawIndexedPrimitive(4,0,24,4,36,2)",
                  "SetTextureStageState(0,1,1)",
                  "SetTextureStageState(0,4,1)",
                  "DrawIndexedPrimitive(2,0,28,2,42,1)",
                  "SetTextureStageState(0,1,4)",
                  "SetTextureStageState(0,4,4)",
                  "DrawIndexedPrimitive(4,0,30,4,44,2)",
              }));
    finish();
}

// With the full 64 by 32 area at the origin, vertices go out already transformed. Any other
// rectangle tried here uses plain positions and a world matrix that maps pixels to clip space.
TEST_F(Immediate, ViewportOffsetSelectsTheScreenTransform) {
    struct Case {
        std::int32_t rect[4];  // width, height, x, y
        bool pretransformed;
    };
    const Case cases[] = {
        {{64, 32, 0, 0}, true},
        {{32, 16, 8, 4}, false},
        {{64, 16, 0, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect[2] * 100 + c.rect[3]);
        ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
        device->getBackBuffer(0)->setRect(c.rect);
        ASSERT_TRUE(device->begin2D());
        clearLog();
        ASSERT_TRUE(quad());
        device->flushPrimitives();
        // A second batch with nothing changed, to show that declaration, matrices and states
        // aren't sent again.
        ASSERT_TRUE(quad());
        device->flushPrimitives();

        d3d9::IDirect3DVertexDeclaration9* decl = boundDeclaration();
        ASSERT_NE(decl, nullptr);
        d3d9::D3DVERTEXELEMENT9 elements[8];
        d3d9::UINT count = 8;
        ASSERT_EQ(decl->GetDeclaration(elements, &count), d3d9::D3D_OK);
        EXPECT_EQ(elements[0].Type, c.pretransformed ? 3 : 2);   // FLOAT4 or FLOAT3
        EXPECT_EQ(elements[0].Usage, c.pretransformed ? 9 : 0);  // POSITIONT or POSITION

        std::vector<std::string> expected = {"SetVertexDeclaration(" + name(decl) + ")"};
        if (!c.pretransformed) {
            const std::string identity = "[1 0 0 0|0 1 0 0|0 0 1 0|0 0 0 1]";
            char world[96];
            // Scales by 2/width and -2/height, then moves by (-1, 1). For 32 by 16 the factors are
            // 0.0625 and -0.125, so pixel (0, 0) lands on (-1, 1) and (32, 16) on (1, -1). The
            // view and projection matrices must be identity for this to hold.
            std::snprintf(world, sizeof world, "[%g 0 0 0|0 %g 0 0|0 0 1 0|-1 1 0 1]",
                          2.0 / c.rect[0], -2.0 / c.rect[1]);
            expected.insert(
                expected.end(),
                {"SetTransform(2," + identity + ")", "SetTransform(3," + identity + ")",
                 "SetTransform(256," + std::string(world) + ")", "SetRenderState(151,0)",
                 "SetRenderState(137,0)", "SetRenderState(141,1)"});
        }
        // The comma after each state number keeps longer numbers with the same digits out. The
        // other render states a draw sends are left out of the comparison.
        EXPECT_EQ(callsAny({"SetVertexDeclaration", "SetTransform", "SetRenderState(151,",
                            "SetRenderState(137,", "SetRenderState(141,"}),
                  expected)
            << "sent once for both batches";
        finish();
    }
}

TEST_F(Immediate, Begin2DIsRefusedOutsideAScene) {
    EXPECT_FALSE(device->begin2D()) << "outside a scene";
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    EXPECT_TRUE(device->begin2D());
    EXPECT_FALSE(device->begin2D()) << "already in 2D mode";
    device->end2D();
    // end2D leaves the scene open, so 2D mode can be entered again within it.
    EXPECT_TRUE(device->begin2D());
    device->endScene();
    EXPECT_FALSE(device->begin2D());
}

TEST_F(Immediate, Begin2DHoldsDepthCullAndClipOffAndEnd2DRestoresThem) {
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    // Depth, cull mode and clip mask get values that differ from those of 2D mode; otherwise the
    // restore below couldn't be told from doing nothing.
    setZEnableCached(device, true);
    device->setCullMode(3);
    device->setClipPlaneMask(2);
    clearLog();
    ASSERT_TRUE(device->begin2D());
    // Compares the whole log, so one additional call in begin2D fails the test too.
    EXPECT_EQ(log(), (std::vector<std::string>{
                         "SetRenderState(7,0)", "SetRenderState(14,0)", "SetRenderState(22,1)",
                         "SetRenderState(152,0)", "SetTextureStageState(0,2,2)",
                         "SetTextureStageState(0,3,0)", "SetTextureStageState(0,5,2)",
                         "SetTextureStageState(0,6,0)"}));
    clearLog();
    device->end2D();
    EXPECT_EQ(
        callsAny({"SetRenderState"}),
        (std::vector<std::string>{
            "SetRenderState(152," + std::to_string(CDX9GraphicsDevice::encodeClipPlanes(2)) + ")",
            "SetRenderState(7,1)", "SetRenderState(14,1)", "SetRenderState(22,3)"}));
    clearLog();
    // Setting a value the cache already holds sends nothing. Had end2D restored only the device,
    // the caches would still hold 0 and these calls would show up in the log.
    setZEnableCached(device, true);
    device->setZWriteEnable(true);
    EXPECT_TRUE(log().empty()) << "the caches hold 1 again";
    device->endScene();
}

TEST_F(Immediate, DrawStreamSetDrawsQuadsThroughTheSharedIndexBuffer) {
    d3d9::IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(
        d3d()->CreateVertexBuffer(2048 * 28, 0x208, 0, d3d9::D3DPOOL_DEFAULT, &buffer, nullptr),
        d3d9::D3D_OK);
    // The set describes a buffer the test owns. The capacity counts vertices and must match the
    // 2048 * 28 bytes created above, since the range check relies on it.
    CDX92DStreamset set;
    set.m_buffer = buffer;
    set.m_capacity = 2048;
    const std::string stream = "SetStreamSource(0," + name(buffer) + ",0,28)";
    struct Case {
        std::uint32_t primitive, start, count;
        std::vector<std::string> calls;
        d3d9::HRESULT result;
    };
    // For quads the start becomes the base vertex, so the shared indices always begin at 0: 8
    // vertices give 4 triangles. Vertices that don't complete a primitive are dropped: 5 make 2
    // lines, and 7 in the strip make 4 triangles from the first 6. An unknown type draws nothing
    // yet returns D3D_OK. 2040 + 9 = 2049 passes the capacity, while 1028 vertices fit the buffer
    // but make 257 quads.
    const Case cases[] = {
        {6, 2, 8, {stream, "SetIndices", "DrawIndexedPrimitive(4,2,0,8,0,4)"}, d3d9::D3D_OK},
        {3, 0, 9, {stream, "DrawPrimitive(4,0,3)"}, d3d9::D3D_OK},
        {7, 1, 7, {stream, "DrawPrimitive(5,1,4)"}, d3d9::D3D_OK},
        {1, 0, 5, {stream, "DrawPrimitive(2,0,2)"}, d3d9::D3D_OK},
        {9, 0, 8, {}, d3d9::D3D_OK},                 // no such type
        {3, 2040, 9, {}, d3d9::D3DERR_INVALIDCALL},  // past the buffer
        {6, 0, 1028, {}, d3d9::D3DERR_INVALIDCALL},  // more quads than indexed
    };
    start();
    std::uint32_t draws = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.primitive * 10000 + c.count);
        set.m_primitive = c.primitive;
        clearLog();
        EXPECT_EQ(device->drawStreamSet(&set, c.start, c.count), c.result);
        std::vector<std::string> got = callsAny({"SetStreamSource", "SetIndices", "Draw"});
        for (std::string& s : got) {
            // The argument names a buffer that belongs to the device, so only the fact and the
            // place of the call are compared.
            if (s.compare(0, 10, "SetIndices") == 0) s = "SetIndices";
        }
        EXPECT_EQ(got, c.calls);
        // Refused sets and unknown types must leave the 2D draw count alone.
        if (!c.calls.empty()) ++draws;
        EXPECT_EQ(device->getDrawCount2D(), draws);
        if (c.primitive == 6 && !c.calls.empty()) {
            d3d9::IDirect3DIndexBuffer9* quads = boundIndices();
            ASSERT_NE(quads, nullptr);
            EXPECT_EQ(quads->pool(), d3d9::D3DPOOL_MANAGED) << "the quad index buffer";
            // The sixth index here is 3, where an immediate quad has 1: the two quad patterns
            // differ.
            EXPECT_EQ(indexAt(quads, 5), 3);
        }
    }
    clearLog();
    // The stream set left its own buffers bound. The next immediate batch must bind the ring
    // again, or it would draw from the wrong vertices.
    ASSERT_TRUE(quad());
    device->flushPrimitives();
    EXPECT_EQ(calls("SetStreamSource").size(), 1u) << "immediate buffers bound again";
    EXPECT_NE(boundStream(), buffer);
    EXPECT_EQ(calls("SetIndices").size(), 1u);
    finish();
    buffer->Release();
}

TEST_F(Immediate, AFailedLockDropsThePrimitive) {
    start();
    for (char op : {'L', 'T', 'Q'}) {
        // Makes the next Lock fail, so each kind of primitive meets the failure as it opens a
        // batch.
        factory->script().failNext(d3d9::Op::Lock);
        EXPECT_FALSE(add(op)) << op;
    }
    // Drawn from vertex 0 and index 0: the three dropped primitives took up no room.
    ASSERT_TRUE(quad());
    device->flushPrimitives();
    EXPECT_EQ(calls("DrawIndexedPrimitive"),
              (std::vector<std::string>{"DrawIndexedPrimitive(4,0,0,4,0,2)"}));

    // The index buffer refuses: the vertex buffer is let go again.
    d3d9::IDirect3DIndexBuffer9* ib = boundIndices();
    ASSERT_NE(ib, nullptr);
    void* held = nullptr;
    // Holding this lock makes the device's own lock of the index buffer fail after it has already
    // locked the vertex buffer.
    ASSERT_EQ(ib->Lock(0, 0, &held, 0), d3d9::D3D_OK);
    EXPECT_FALSE(quad());
    EXPECT_FALSE(boundStream()->locked());
    ib->Unlock();
    ASSERT_TRUE(quad());
    device->flushPrimitives();
    // Starts at vertex 4 and index 6, right behind the first quad, so the refused one left no gap.
    EXPECT_EQ(calls("DrawIndexedPrimitive").back(), "DrawIndexedPrimitive(4,0,4,4,6,2)");
    finish();
}

}  // namespace
}  // namespace mgfx
