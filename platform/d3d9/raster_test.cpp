// The rasteriser's own rules, through raster::draw on small images: fill convention, strip and fan
// winding, clipping, bounds of buffers and targets, hostile coordinates.
#include "platform/d3d9/raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/d3d9/raster_setup.h"

namespace d3d9::raster {
namespace {

struct RtVertex {
    float x, y, z, w;  // POSITIONT: pixels, depth, 1/w; POSITION: clip space
    std::uint32_t color;
};

constexpr std::uint8_t kRtGuard = 0xCD;
constexpr std::size_t kRtGuardBytes = 64;
constexpr std::uint32_t kRtRed = 0xFF100000u;  // red 16 per draw: a pixel's red / 16 counts draws

class RasterCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        states_.assign(D3DRS_COUNT, 0);
        defaultRenderStates(states_.data());
        states_[D3DRS_CULLMODE] = D3DCULL_NONE;
        state_.renderStates = states_.data();
        state_.shading.stages[0].colorOp = D3DTOP_DISABLE;  // the diffuse colour
        for (int i = 0; i < 4; ++i) {
            state_.shading.world.m[i][i] = 1;
            state_.shading.view.m[i][i] = 1;
            state_.shading.projection.m[i][i] = 1;
        }
        makeTarget(8, 8);
    }

    // A colour target with guard bytes before and after and padding at the end of each row.
    void makeTarget(UINT width, UINT height, UINT padding = 12) {
        const UINT pitch = width * 4 + padding;
        memory_.assign(kRtGuardBytes * 2 + static_cast<std::size_t>(pitch) * height, kRtGuard);
        for (UINT y = 0; y < height; ++y)
            std::memset(&memory_[kRtGuardBytes + y * pitch], 0, width * 4);
        state_.colour[0] =
            Image{memory_.data() + kRtGuardBytes, pitch, width, height, D3DFMT_A8R8G8B8};
        state_.viewport = D3DVIEWPORT9{0, 0, width, height, 0.0f, 1.0f};
    }
    void makeDepth16() {
        const Image& c = state_.colour[0];
        depth_.assign(static_cast<std::size_t>(c.width) * c.height, 0xFFFF);
        state_.depth = Image{reinterpret_cast<std::uint8_t*>(depth_.data()), c.width * 2, c.width,
                             c.height, D3DFMT_D16};
    }

    bool guardsIntact() const {
        const Image& c = state_.colour[0];
        for (std::size_t i = 0; i < memory_.size(); ++i) {
            const std::size_t at = i - kRtGuardBytes;
            const bool inside = i >= kRtGuardBytes &&
                                at < static_cast<std::size_t>(c.pitch) * c.height &&
                                at % c.pitch < c.width * 4;
            if (!inside && memory_[i] != kRtGuard) return false;
        }
        return true;
    }

    std::uint32_t pixel(int x, int y) const {
        const std::uint8_t* p = state_.colour[0].bits + y * state_.colour[0].pitch + x * 4;
        return static_cast<std::uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
    }
    // Times each pixel was drawn, with additive blending of kRtRed, as rows of digits.
    std::string coverage() const {
        std::string s;
        for (UINT y = 0; y < state_.colour[0].height; ++y) {
            for (UINT x = 0; x < state_.colour[0].width; ++x)
                s += static_cast<char>(
                    '0' + ((pixel(static_cast<int>(x), static_cast<int>(y)) >> 16) & 0xFF) / 16);
            s += '\n';
        }
        return s;
    }
    // The rectangle [x0, x1) x [y0, y1) drawn once, as coverage() shows it.
    std::string rect(int x0, int y0, int x1, int y1) const {
        std::string s;
        for (int y = 0; y < static_cast<int>(state_.colour[0].height); ++y) {
            for (int x = 0; x < static_cast<int>(state_.colour[0].width); ++x)
                s += (x >= x0 && x < x1 && y >= y0 && y < y1) ? '1' : '0';
            s += '\n';
        }
        return s;
    }

    void additive() {
        states_[D3DRS_ALPHABLENDENABLE] = 1;
        states_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
        states_[D3DRS_DESTBLEND] = D3DBLEND_ONE;
    }

    // Binds vertices (exactly their bytes) and draws.
    void drawVertices(const std::vector<RtVertex>& v, D3DPRIMITIVETYPE type, UINT count,
                      bool pretransformed = true) {
        elements_[0] = {
            0,
            0,
            D3DDECLTYPE_FLOAT4,
            0,
            static_cast<BYTE>(pretransformed ? D3DDECLUSAGE_POSITIONT : D3DDECLUSAGE_POSITION),
            0};
        elements_[1] = {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0};
        state_.elements = elements_;
        state_.elementCount = 2;
        vertexBytes_.resize(v.size() * sizeof(RtVertex));
        if (!v.empty()) std::memcpy(vertexBytes_.data(), v.data(), vertexBytes_.size());
        // A buffer of exactly the vertices' bytes, so that a read past it is an error.
        exact_.reset(new std::uint8_t[vertexBytes_.size() + (vertexBytes_.empty() ? 1 : 0)]);
        if (!vertexBytes_.empty())
            std::memcpy(exact_.get(), vertexBytes_.data(), vertexBytes_.size());
        state_.streams[0] = Stream{exact_.get(), vertexBytes_.size(), 0, sizeof(RtVertex)};
        DrawCall call;
        call.type = type;
        call.primitiveCount = count;
        call_ = call;
        draw(state_, call);
    }
    void drawIndexed(const std::vector<RtVertex>& v, const std::vector<std::uint16_t>& indices,
                     UINT count, std::int32_t baseVertex = 0) {
        indexCopy_.reset(new std::uint16_t[indices.size() + 1]);
        std::memcpy(indexCopy_.get(), indices.data(), indices.size() * 2);
        state_.indices = reinterpret_cast<const std::uint8_t*>(indexCopy_.get());
        state_.indexBytes = indices.size() * 2;
        state_.index32 = false;
        drawVertices(v, D3DPT_TRIANGLELIST, 0);  // binds the stream
        DrawCall call;
        call.type = D3DPT_TRIANGLELIST;
        call.primitiveCount = count;
        call.indexed = true;
        call.baseVertex = baseVertex;
        draw(state_, call);
    }

    std::vector<DWORD> states_;
    DrawState state_;
    DrawCall call_;
    D3DVERTEXELEMENT9 elements_[2] = {};
    std::vector<std::uint8_t> memory_, vertexBytes_;
    std::vector<std::uint16_t> depth_;
    std::unique_ptr<std::uint8_t[]> exact_;
    std::unique_ptr<std::uint16_t[]> indexCopy_;
};

RtVertex rtV(float x, float y, std::uint32_t color = kRtRed, float z = 0.5f, float w = 1.0f) {
    return RtVertex{x, y, z, w, color};
}

// Two triangles sharing a diagonal cover each pixel of the quad once. A pixel centre (i, j) is
// inside [x0, x1) x [y0, y1) when x0 <= i < x1 and y0 <= j < y1 (left and top edges inside, right
// and bottom outside), and each centre on the diagonal belongs to exactly one triangle.
TEST_F(RasterCoreTest, SharedEdgesCoverEachPixelOnce) {
    struct Case {
        float x0, y0, x1, y1;
        bool otherDiagonal;
        int px0, py0, px1, py1;  // worked by hand from the rule above
    };
    const Case cases[] = {
        {-0.5f, -0.5f, 5.5f, 3.5f, false, 0, 0, 6, 4},  // half-pixel shifted: exactly the rectangle
        {0, 0, 4, 4, false, 0, 0, 4, 4},  // diagonal through centres (1,1), (2,2), (3,3)
        {0, 0, 4, 4, true, 0, 0, 4, 4},   // diagonal through (3,1), (2,2), (1,3)
        {1, 2, 7, 6, false, 1, 2, 7, 6},  // centres on all four edges
        {0.25f, 0.75f, 6.5f, 5.0f, true, 1, 1, 7,
         5},  // ceil(0.25) = 1, ceil(0.75) = 1, ceil(6.5) = 7
        {2.5f, 2.5f, 3.5f, 3.5f, false, 3, 3, 4, 4},  // one pixel
        {2.1f, 2.1f, 2.9f, 2.9f, false, 0, 0, 0, 0},  // no centre inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1
                                          << " " << c.otherDiagonal);
        SetUp();
        additive();
        const RtVertex tl = rtV(c.x0, c.y0), tr = rtV(c.x1, c.y0), bl = rtV(c.x0, c.y1),
                       br = rtV(c.x1, c.y1);
        // Each triangle in both windings, drawn separately; the order does not matter.
        const std::vector<RtVertex> tris = c.otherDiagonal
                                               ? std::vector<RtVertex>{tl, tr, bl, tr, br, bl}
                                               : std::vector<RtVertex>{tl, tr, br, tl, bl, br};
        drawVertices(tris, D3DPT_TRIANGLELIST, 2);
        EXPECT_EQ(coverage(), rect(c.px0, c.py0, c.px1, c.py1));
        EXPECT_TRUE(guardsIntact());
    }
}

// Strips reverse their odd triangles, fans keep one winding: a quad given clockwise on screen
// (the front face) survives culling of counter-clockwise faces whole and vanishes under culling
// of clockwise ones.
TEST_F(RasterCoreTest, StripsAndFansKeepOneWinding) {
    // Strip v0 (1,1), v1 (5,1), v2 (1,5), v3 (5,5): triangle 0 goes top-left, top-right,
    // bottom-left (clockwise on a y-down screen); triangle 1 is v1, v2, v3 as given, which is
    // counter-clockwise, and drawn as v2, v1, v3: clockwise. Fan centre (1,1) through (5,1),
    // (5,5), (1,5): both triangles clockwise.
    const std::vector<RtVertex> strip = {rtV(1, 1), rtV(5, 1), rtV(1, 5), rtV(5, 5)};
    const std::vector<RtVertex> fan = {rtV(1, 1), rtV(5, 1), rtV(5, 5), rtV(1, 5)};
    struct Case {
        const std::vector<RtVertex>* v;
        D3DPRIMITIVETYPE type;
        DWORD cull;
        bool drawn;
    };
    const Case cases[] = {
        {&strip, D3DPT_TRIANGLESTRIP, D3DCULL_CCW, true},
        {&strip, D3DPT_TRIANGLESTRIP, D3DCULL_CW, false},
        {&strip, D3DPT_TRIANGLESTRIP, D3DCULL_NONE, true},
        {&fan, D3DPT_TRIANGLEFAN, D3DCULL_CCW, true},
        {&fan, D3DPT_TRIANGLEFAN, D3DCULL_CW, false},
        {&strip, D3DPT_TRIANGLESTRIP, 99, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " cull " << c.cull);
        SetUp();
        additive();
        states_[D3DRS_CULLMODE] = c.cull;
        drawVertices(*c.v, c.type, 2);
        EXPECT_EQ(coverage(), c.drawn ? rect(1, 1, 5, 5) : rect(0, 0, 0, 0));
    }
    // Reversing the strip's vertex order turns both triangles counter-clockwise.
    SetUp();
    additive();
    states_[D3DRS_CULLMODE] = D3DCULL_CCW;
    drawVertices({rtV(1, 1), rtV(1, 5), rtV(5, 1), rtV(5, 5)}, D3DPT_TRIANGLESTRIP, 2);
    EXPECT_EQ(coverage(), rect(0, 0, 0, 0));
}

// A triangle crossing the near plane draws only where 0 <= z. Clip space with w = 1 and z = x:
// screen x = (1 + x) * 4 on an 8-wide viewport, so the visible part starts at screen x 4 (z = 0
// exactly on the centres of column 4, which the new left edge keeps) and the far plane z = w
// cuts at x = 1, the viewport's right side. The triangle (-1,-1) (3,-1) (-1,3) covers x + y <= 2,
// every centre of the viewport. Depth is z: column i stores round((i / 4 - 1) * 65535).
TEST_F(RasterCoreTest, NearPlaneClipsToTheVisiblePart) {
    makeDepth16();
    additive();
    states_[D3DRS_ZENABLE] = D3DZB_TRUE;
    states_[D3DRS_ZFUNC] = D3DCMP_ALWAYS;
    drawVertices({{-1, -1, -1, 1, kRtRed}, {3, -1, 3, 1, kRtRed}, {-1, 3, -1, 1, kRtRed}},
                 D3DPT_TRIANGLELIST, 1, false);
    EXPECT_EQ(coverage(), rect(4, 0, 8, 8));
    const std::uint16_t expected[8] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 16384, 32768, 49151};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(depth_[y * 8 + x], expected[x]) << x << "," << y;

    // Wholly behind the near plane, or wholly past the far plane: nothing.
    SetUp();
    additive();
    drawVertices({{-1, -1, -0.5f, 1, kRtRed}, {3, -1, -0.1f, 1, kRtRed}, {-1, 3, -2, 1, kRtRed}},
                 D3DPT_TRIANGLELIST, 1, false);
    drawVertices({{-1, -1, 1.5f, 1, kRtRed}, {3, -1, 1.1f, 1, kRtRed}, {-1, 3, 2, 1, kRtRed}},
                 D3DPT_TRIANGLELIST, 1, false);
    EXPECT_EQ(coverage(), rect(0, 0, 0, 0));
}

// Colours interpolate perspective-correctly. An edge from clip (-1, y, 0, 1) to (3, y, 0, 3)
// spans screen x 0..8 (x / w = -1 and 1); the screen point at x = 4 (x / w = 0) lies at
// t = 1/4 of the way in clip space (x = -1 + 4t over w = 1 + 2t gives 0), so a red channel
// running 0 -> 1 along it reads 0.25 there: byte 64 (63.75 + 0.5 truncated), where an affine
// interpolation would give 128.
TEST_F(RasterCoreTest, ColoursInterpolateWithPerspective) {
    // A quad whose left edge has w = 1 and right edge w = 3; red 0 on the left, 255 on the right.
    const std::vector<RtVertex> quad = {{-1, 1, 0, 1, 0xFF000000u},  {3, 3, 0, 3, 0xFFFF0000u},
                                        {-1, -1, 0, 1, 0xFF000000u}, {3, 3, 0, 3, 0xFFFF0000u},
                                        {3, -3, 0, 3, 0xFFFF0000u},  {-1, -1, 0, 1, 0xFF000000u}};
    drawVertices(quad, D3DPT_TRIANGLELIST, 2, false);
    for (int y = 0; y < 8; ++y) EXPECT_EQ((pixel(4, y) >> 16) & 0xFF, 64u) << y;
    // Screen x = 1 (x / w = -0.75): -1 + 4t = -0.75 (1 + 2t), t = 1/22: 11.6 + 0.5 -> 12.
    // Screen x = 5 (x / w = 0.25): -1 + 4t = 0.25 (1 + 2t), t = 1.25 / 3.5: 91.07 + 0.5 -> 91
    // (affine: 159).
    EXPECT_EQ((pixel(1, 3) >> 16) & 0xFF, 12u);
    EXPECT_EQ((pixel(5, 6) >> 16) & 0xFF, 91u);
    EXPECT_EQ((pixel(0, 0) >> 16) & 0xFF, 0u);
}

// A primitive with an index past the vertices, a negative vertex number or an index past the
// index buffer is dropped; the others draw. Vertices sit in a buffer of exactly their bytes.
TEST_F(RasterCoreTest, OutOfRangeVerticesAndIndicesDropThePrimitive) {
    // Triangle k (vertices 3k..3k+2) covers exactly pixel (2k, 0): corners (c - 0.5, -0.5),
    // (c + 1, -0.5), (c - 0.5, 1) hold the centre (c, 0) (0.5 + 0.5 < 1.5 from the corner) and
    // no other centre (the next ones sum to 2).
    std::vector<RtVertex> v;
    for (int k = 0; k < 4; ++k) {
        const float c = static_cast<float>(2 * k);
        v.push_back(rtV(c - 0.5f, -0.5f));
        v.push_back(rtV(c + 1, -0.5f));
        v.push_back(rtV(c - 0.5f, 1));
    }
    struct Case {
        std::vector<std::uint16_t> indices;
        UINT count;
        std::int32_t base;
        const char* row0;  // draws per pixel of row 0
    };
    const Case cases[] = {
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 4, 0, "10101010"},
        {{0, 1, 2, 3, 4, 5, 6, 12, 8, 9, 10, 11}, 4, 0, "10100010"},  // 12: one past the vertices
        {{0, 1, 2, 3, 4, 0xFFFF, 6, 7, 8, 9, 10, 11}, 4, 0, "10001010"},  // far past them
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 5, 0, "10101010"},  // the 5th is past the indices
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 4, 0, "10101000"},      // the 4th lacks an index
        {{0, 1, 2, 3, 4, 5}, 2, -3, "10000000"},                     // base -3: -3..-1, then 0..2
        {{0, 1, 2}, 1, 9, "00000010"},                               // base 9: vertices 9..11
        {{0, 1, 2}, 1, 10, "00000000"},                              // base 10: vertex 12
    };
    for (const Case& c : cases) {
        SetUp();
        additive();
        drawIndexed(v, c.indices, c.count, c.base);
        std::string row0;
        for (int x = 0; x < 8; ++x)
            row0 += static_cast<char>('0' + ((pixel(x, 0) >> 16) & 0xFF) / 16);
        EXPECT_EQ(row0, c.row0) << ::testing::PrintToString(c.indices) << " base " << c.base;
        EXPECT_EQ(coverage().substr(9), rect(0, 0, 0, 0).substr(9));  // rows 1.. untouched
        EXPECT_TRUE(guardsIntact());
    }
}

// Indices whose vertices share a slot of the vertex cache (0, 64, 128) still draw their own
// vertices: the triangle (-0.5, -0.5) (3.5, -0.5) (-0.5, 3.5) covers the centres with
// x + y < 3 (x + y = 3 lies on its hypotenuse, a right edge: outside). Every other vertex sits
// far off the target.
TEST_F(RasterCoreTest, IndicesSharingACacheSlotKeepTheirOwnVertices) {
    std::vector<RtVertex> v(130, rtV(-100, -100));
    v[0] = rtV(-0.5f, -0.5f);
    v[64] = rtV(3.5f, -0.5f);
    v[128] = rtV(-0.5f, 3.5f);
    additive();
    drawIndexed(v, {0, 64, 128}, 1);
    std::string expected = rect(0, 0, 0, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x + y < 3; ++x) expected[static_cast<std::size_t>(y * 9 + x)] = '1';
    EXPECT_EQ(coverage(), expected);
}

// Without indices, primitives past the last whole vertex are dropped; a stream offset or stride
// that puts an element past the buffer drops the vertex; an unbound stream draws nothing.
TEST_F(RasterCoreTest, VerticesPastTheStreamAreNotRead) {
    const std::vector<RtVertex> quad = {rtV(-0.5f, -0.5f), rtV(3.5f, -0.5f), rtV(3.5f, 1.5f),
                                        rtV(-0.5f, -0.5f), rtV(3.5f, 1.5f),  rtV(-0.5f, 1.5f)};
    additive();
    drawVertices(quad, D3DPT_TRIANGLELIST, 1000000);  // two whole triangles, then none
    EXPECT_EQ(coverage(), rect(0, 0, 4, 2));

    // Offset by 4 bytes: the sixth vertex's colour ends 4 bytes past the buffer, so the second
    // triangle is dropped. The first reads each vertex shifted by one float (y, z, w, colour as
    // position) and draws somewhere; only the buffer's bounds matter here.
    SetUp();
    drawVertices(quad, D3DPT_TRIANGLELIST, 0);
    state_.streams[0].offset = 4;
    DrawCall call;
    call.type = D3DPT_TRIANGLELIST;
    call.primitiveCount = 2;
    call.startVertex = 3;  // only the second triangle
    draw(state_, call);
    EXPECT_EQ(coverage(), rect(0, 0, 0, 0));

    // A stride larger than the buffer: only vertex 0 can be read.
    state_.streams[0].offset = 0;
    state_.streams[0].stride = 0x80000000u;
    call.startVertex = 0;
    draw(state_, call);
    EXPECT_EQ(coverage(), rect(0, 0, 0, 0));

    // A stream the declaration names but nothing binds.
    state_.streams[0] = Stream{};
    draw(state_, call);
    elements_[1].Stream = 20;
    state_.streams[0] = Stream{exact_.get(), vertexBytes_.size(), 0, sizeof(RtVertex)};
    draw(state_, call);
    EXPECT_EQ(coverage(), rect(0, 0, 0, 0));
    EXPECT_TRUE(guardsIntact());

    // Stride 0: every vertex is vertex 0, and a count of 2^32 - 1 returns promptly. Triangles
    // have no area; points pile onto one pixel (red saturates at 255).
    SetUp();
    additive();
    drawVertices({rtV(2, 3)}, D3DPT_POINTLIST, 0);
    state_.streams[0].stride = 0;
    call = DrawCall{};
    call.primitiveCount = 0xFFFFFFFFu;
    for (D3DPRIMITIVETYPE type :
         {D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN, D3DPT_POINTLIST}) {
        call.type = type;
        draw(state_, call);
    }
    EXPECT_EQ(pixel(2, 3), 0xFFFF0000u);
    EXPECT_EQ(coverage().substr(0, 27), rect(0, 0, 0, 0).substr(0, 27));  // rows 0..2
}

// Primitives far larger than the target, or with non-finite coordinates, neither crash nor write
// outside it. Huge triangles that cover the target still cover all of it: clipping them to the
// guard band keeps what lies inside.
TEST_F(RasterCoreTest, HugeAndNonFiniteCoordinatesStayInside) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::vector<RtVertex> v;
        bool pretransformed;
        bool coversAll;
    };
    const Case cases[] = {
        {{rtV(-1e7f, -1e7f), rtV(3e7f, -1e7f), rtV(-1e7f, 3e7f)}, true, true},
        {{rtV(-1e30f, -1e30f), rtV(3e30f, -1e30f), rtV(-1e30f, 3e30f)}, true, true},
        {{rtV(-3e38f, -3e38f), rtV(3e38f, -3e38f), rtV(-3e38f, 3e38f)},
         true,
         false},  // hypotenuse at x + y = 0
        {{{-1e7f, -1e7f, 0.5f, 1, kRtRed},
          {3e7f, -1e7f, 0.5f, 1, kRtRed},
          {-1e7f, 3e7f, 0.5f, 1, kRtRed}},
         false,
         true},
        {{{-1, 1, 0, 1e-10f, kRtRed}, {3, 1, 0, 1e-10f, kRtRed}, {-1, -3, 0, 1e-10f, kRtRed}},
         false,
         true},
        {{rtV(nan, 0), rtV(8, 0), rtV(0, 8)}, true, false},
        {{rtV(0, 0), rtV(inf, 0), rtV(0, 8)}, true, false},
        {{rtV(0, 0), rtV(8, 0), rtV(0, -inf)}, true, false},
        {{rtV(0, 0, kRtRed, nan), rtV(8, 0), rtV(0, 8)}, true, false},
        {{{0, 0, 0.5f, nan, kRtRed}, {1, 0, 0.5f, 1, kRtRed}, {0, 1, 0.5f, 1, kRtRed}},
         false,
         false},
        {{{inf, 0, 0.5f, 1, kRtRed}, {1, 0, 0.5f, 1, kRtRed}, {0, 1, 0.5f, 1, kRtRed}},
         false,
         false},
        {{{0, 0, 0, 0, kRtRed}, {1, 0, 0, 0, kRtRed}, {0, 1, 0, 0, kRtRed}},
         false,
         false},  // w = 0
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        SetUp();
        makeTarget(9, 7, 20);
        additive();
        drawVertices(c.v, D3DPT_TRIANGLELIST, 1, c.pretransformed);
        drawVertices(c.v, D3DPT_LINESTRIP, 2, c.pretransformed);
        drawVertices(c.v, D3DPT_POINTLIST, 3, c.pretransformed);
        EXPECT_TRUE(guardsIntact());
        if (c.coversAll) {
            SetUp();
            makeTarget(9, 7, 20);
            additive();
            drawVertices(c.v, D3DPT_TRIANGLELIST, 1, c.pretransformed);
            EXPECT_EQ(coverage(), rect(0, 0, 9, 7));
        }
    }
    // A non-finite 1/w of a POSITIONT vertex interpolates as 1: the triangle still draws.
    SetUp();
    additive();
    drawVertices({rtV(-0.5f, -0.5f, kRtRed, 0.5f, nan), rtV(8.5f, -0.5f), rtV(-0.5f, 8.5f)},
                 D3DPT_TRIANGLELIST, 1);
    // Red 16 added to black; alpha 1 * 1 + 0 * 1.
    EXPECT_EQ(pixel(0, 0), 0xFF100000u);
    EXPECT_EQ(pixel(7, 7), 0u);  // beyond the hypotenuse x + y = 8
}

// Lines step along their major axis from the first end's pixel; the last pixel draws only with
// D3DRS_LASTPIXEL. From (0, 0) to (4, 2): minor y = round half up of k * 2 / 4 for k = 0..4:
// 0, 1 (0.5 rounds up), 1, 2 (1.5), 2.
TEST_F(RasterCoreTest, LinesStepAlongTheMajorAxis) {
    struct Case {
        RtVertex a, b;
        DWORD lastPixel;
        std::vector<std::pair<int, int>> pixels;
    };
    const Case cases[] = {
        {rtV(0, 0), rtV(4, 0), 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {rtV(0, 0), rtV(4, 0), 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {rtV(0.4f, 0.4f),
         rtV(4.2f, 1.6f),
         1,
         {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},  // ends round to (0,0), (4,2)
        {rtV(4, 2),
         rtV(0, 0),
         0,
         {{4, 2}, {3, 2}, {2, 1}, {1, 1}}},  // k * -2 / 4: 0, -0.5 -> 0, -1, -1.5 -> -1
        {rtV(1, 6),
         rtV(2, 1),
         0,
         {{1, 6}, {1, 5}, {1, 4}, {2, 3}, {2, 2}}},  // y major: x = 1 + round(k / 5)
        {rtV(-5, 3),
         rtV(20, 3),
         0,
         {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}}},
        {rtV(3, 3), rtV(3, 3), 0, {}},
        {rtV(3, 3), rtV(3, 3), 1, {{3, 3}}},
    };
    for (const Case& c : cases) {
        SetUp();
        additive();
        states_[D3DRS_LASTPIXEL] = c.lastPixel;
        drawVertices({c.a, c.b}, D3DPT_LINELIST, 1);
        std::string expected(rect(0, 0, 0, 0));
        for (const auto& [x, y] : c.pixels) expected[static_cast<std::size_t>(y * 9 + x)] = '1';
        EXPECT_EQ(coverage(), expected) << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
    }
}

// Large draws fill in row bands on worker threads; the bytes equal a fill on one thread, also
// while another thread draws into its own target at the same time.
TEST_F(RasterCoreTest, RowBandsGiveTheSameBytesAsOneThread) {
    struct Scene {
        std::vector<std::uint8_t> colour;
        std::vector<std::uint32_t> depth;
    };
    std::vector<RtVertex> tris;
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    // Small triangles wandering over the target and a little past its sides.
    for (int i = 0; i < 600; ++i) {
        const std::uint32_t colour =
            (next(256) << 24) | (next(256) << 16) | (next(256) << 8) | next(256);
        const float cx = static_cast<float>((i * 7) % 230) - 15,
                    cy = static_cast<float>((i * 13) % 180) - 15;
        tris.push_back(RtVertex{cx + static_cast<float>(next(400)) / 10 - 20,
                                cy + static_cast<float>(next(400)) / 10 - 20,
                                static_cast<float>(next(1000)) / 1000,
                                0.5f + static_cast<float>(next(100)) / 50, colour});
    }
    const auto drawScene = [&](DrawState state, std::vector<DWORD> states, Scene& out) {
        out.colour.assign(200 * 150 * 4, 0x40);
        out.depth.assign(200 * 150, 0xFFFFFF00u);
        state.renderStates = states.data();
        state.colour[0] = Image{out.colour.data(), 800, 200, 150, D3DFMT_A8R8G8B8};
        state.depth =
            Image{reinterpret_cast<std::uint8_t*>(out.depth.data()), 800, 200, 150, D3DFMT_D24S8};
        state.viewport = D3DVIEWPORT9{0, 0, 200, 150, 0.0f, 1.0f};
        std::vector<std::uint8_t> bytes(tris.size() * sizeof(RtVertex));
        std::memcpy(bytes.data(), tris.data(), bytes.size());
        state.streams[0] = Stream{bytes.data(), bytes.size(), 0, sizeof(RtVertex)};
        for (D3DPRIMITIVETYPE type :
             {D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_LINESTRIP, D3DPT_POINTLIST}) {
            DrawCall call;
            call.type = type;
            call.primitiveCount = type == D3DPT_TRIANGLELIST ? 200 : 598;
            draw(state, call);
        }
        // A batch reaching only the lower rows: bands start at its top row, not the target's.
        std::vector<RtVertex> low(tris.begin(), tris.begin() + 300);
        for (RtVertex& v : low) v.y = 110 + static_cast<float>(static_cast<int>(v.y) % 30);
        bytes.resize(low.size() * sizeof(RtVertex));
        std::memcpy(bytes.data(), low.data(), bytes.size());
        state.streams[0] = Stream{bytes.data(), bytes.size(), 0, sizeof(RtVertex)};
        DrawCall call;
        call.primitiveCount = 100;
        draw(state, call);
    };
    drawVertices({}, D3DPT_TRIANGLELIST, 0);  // the declaration
    additive();
    states_[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
    states_[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
    states_[D3DRS_ZENABLE] = D3DZB_TRUE;
    states_[D3DRS_STENCILENABLE] = 1;
    states_[D3DRS_STENCILPASS] = D3DSTENCILOP_INCR;
    states_[D3DRS_STENCILZFAIL] = D3DSTENCILOP_DECRSAT;

    Scene serial, banded, other;
    setWorkerThreads(false);
    drawScene(state_, states_, serial);
    setWorkerThreads(true);
    std::thread second([&] { drawScene(state_, states_, other); });
    drawScene(state_, states_, banded);
    second.join();
    EXPECT_TRUE(serial.colour == banded.colour);
    EXPECT_TRUE(serial.depth == banded.depth);
    EXPECT_TRUE(serial.colour == other.colour);
    EXPECT_TRUE(serial.depth == other.depth);
    // The scene did draw: most pixels changed, and stencil counts went past one.
    int changed = 0, counted = 0;
    for (std::size_t i = 0; i < serial.depth.size(); ++i) {
        changed += serial.depth[i] != 0xFFFFFF00u;
        counted += (serial.depth[i] & 0xFF) > 1;
    }
    EXPECT_GT(changed, 200 * 150 / 2);
    EXPECT_GT(counted, 500);
}

}  // namespace
}  // namespace d3d9::raster
