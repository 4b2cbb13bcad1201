// Nine-slice primitives: cell layouts of the stretch and wrap kinds, margins, the colour word,
// rebuild marks and what their draws upload.
#include "scene/prim2d/prim2d_nine_slice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/prim2d/prim2d_test_support.h"

namespace vantor {
namespace {

using prim2d_test::Prim2DTest;

// A cell as the quads hold it: screen rectangle and texel range (texture 32 x 32).
struct NineSliceCell {
    float x, y, w, h;
    float u0, v0, u1, v1;  // texels
};

NineSliceCell nineSliceCellOf(const VNPrimQuads2D& quads, std::uint32_t n) {
    // Each quad owns six strip vertices. Vertex 0 is its top-left and vertex 3 its bottom-right,
    // and both stay untouched by the joins, so these two are enough to recover the cell.
    const VNPrim2DVertex* v = quads.region()->vertices() + 6 * n;
    return {v[0].x,         v[0].y,         v[3].x - v[0].x, v[3].y - v[0].y,
            v[0].u * 32.0f, v[0].v * 32.0f, v[3].u * 32.0f,  v[3].v * 32.0f};
}

void expectNineSliceCell(const VNPrimQuads2D& quads, std::uint32_t n, const NineSliceCell& want) {
    const NineSliceCell got = nineSliceCellOf(quads, n);
    EXPECT_FLOAT_EQ(got.x, want.x) << "cell " << n;
    EXPECT_FLOAT_EQ(got.y, want.y) << "cell " << n;
    EXPECT_FLOAT_EQ(got.w, want.w) << "cell " << n;
    EXPECT_FLOAT_EQ(got.h, want.h) << "cell " << n;
    EXPECT_FLOAT_EQ(got.u0, want.u0) << "cell " << n;
    EXPECT_FLOAT_EQ(got.v0, want.v0) << "cell " << n;
    EXPECT_FLOAT_EQ(got.u1, want.u1) << "cell " << n;
    EXPECT_FLOAT_EQ(got.v1, want.v1) << "cell " << n;
}

class Prim2DNineSliceTest : public Prim2DTest {
protected:
    void SetUp() override {
        Prim2DTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so this one has to
        // check before it goes on.
        if (HasFatalFailure()) return;
        texture.width = 32;
        texture.height = 32;
        // Draws need the 2D shaders to be set; without them the draw counts below would stay at 0.
        makeRoleShaders();
    }
    template <class Kind>
    void setUp(Kind& prim, float w, float h, float margin = 8.0f) {
        // The source comes first because the two size setters clamp against its margins.
        prim.setSource(0, 0, 32, 32, margin, margin, margin, margin, &texture);
        prim.setWidth(w);
        prim.setHeight(h);
    }
    mgfx::S_DX9_GD_TEXTURE texture{};
};

TEST_F(Prim2DNineSliceTest, StretchHundredByFifty) {
    VNPrim9Stretch2D stretch;
    EXPECT_EQ(stretch.getCapacity(), 0u);
    setUp(stretch, 100, 50);
    stretch.rebuild();
    ASSERT_EQ(stretch.getQuadCount(), 9u);
    EXPECT_EQ(stretch.getTexture(), &texture);
    // The columns are 8, 84 and 8 wide and the rows 8, 34 and 8 high. Both middles sample texels 8
    // to 24 whatever their size on screen.
    const NineSliceCell cells[9] = {
        {0, 0, 8, 8, 0, 0, 8, 8},    {8, 0, 84, 8, 8, 0, 24, 8},    {92, 0, 8, 8, 24, 0, 32, 8},
        {0, 8, 8, 34, 0, 8, 8, 24},  {8, 8, 84, 34, 8, 8, 24, 24},  {92, 8, 8, 34, 24, 8, 32, 24},
        {0, 42, 8, 8, 0, 24, 8, 32}, {8, 42, 84, 8, 8, 24, 24, 32}, {92, 42, 8, 8, 24, 24, 32, 32},
    };
    for (std::uint32_t i = 0; i < 9; ++i) expectNineSliceCell(stretch, i, cells[i]);
}

TEST_F(Prim2DNineSliceTest, WrapHundredByFifty) {
    VNPrim9Wrap2D wrap;
    setUp(wrap, 100, 50);
    wrap.rebuild();
    // Across, a middle of 84 needs six tiles of 16, plus two corners. Down, a middle of 34 needs
    // three tiles, plus two.
    ASSERT_EQ(wrap.getQuadCount(), 40u);  // 8 columns, 5 rows
    // Top row: corner, five full tiles, the cut tile 4 wide sampling 8 to 12, corner.
    expectNineSliceCell(wrap, 0, {0, 0, 8, 8, 0, 0, 8, 8});
    for (std::uint32_t j = 1; j <= 5; ++j)
        expectNineSliceCell(wrap, j,
                            {8 + 16.0f * static_cast<float>(j - 1), 0, 16, 8, 8, 0, 24, 8});
    expectNineSliceCell(wrap, 6, {88, 0, 4, 8, 8, 0, 12, 8});
    expectNineSliceCell(wrap, 7, {92, 0, 8, 8, 24, 0, 32, 8});
    // Rows: top 8, two full 16, the cut 2 (texels 8 to 10), bottom 8.
    expectNineSliceCell(wrap, 1 * 8 + 6, {88, 8, 4, 16, 8, 8, 12, 24});
    // Cell numbers are row * 8 + column. Row 3 starts at 8 + 16 + 16 = 40.
    expectNineSliceCell(wrap, 3 * 8 + 0, {0, 40, 8, 2, 0, 8, 8, 10});
    // This cell is cut in both directions, to 4 by 2, and its texel range shrinks by the same
    // amounts.
    expectNineSliceCell(wrap, 3 * 8 + 6, {88, 40, 4, 2, 8, 8, 12, 10});
    expectNineSliceCell(wrap, 4 * 8 + 7, {92, 42, 8, 8, 24, 24, 32, 32});
    // An exact fit ends with a full-size last tile.
    setUp(wrap, 8 + 32 + 8, 50);
    wrap.rebuild();
    // A middle of 32 gives exactly two tiles, and the last takes 32 - 16 = 16. No extra column of
    // zero width appears.
    ASSERT_EQ(wrap.getQuadCount(), 4u * 5u);
    expectNineSliceCell(wrap, 2, {24, 0, 16, 8, 8, 0, 24, 8});
}

TEST_F(Prim2DNineSliceTest, TargetsAtTheMarginsAndWithoutMargins) {
    struct Case {
        const char* what;
        float margin;
        float w, h;
        std::uint32_t stretchCells, wrapCells;
    };
    // Without margins the tile is the whole 32-texel source, so 100 by 50 needs 4 by 2 tiles. With
    // the width at the margins the middle column goes, while the height of 50 still gives three
    // stretch rows or five wrap rows.
    const Case cases[] = {
        {"width equal to left + right: no middle column", 8, 16, 50, 2 * 3, 2 * 5},
        {"width below the margins is raised to them", 8, 4, 50, 2 * 3, 2 * 5},
        {"both at the margins: corners only", 8, 16, 16, 4, 4},
        {"no margins: the middle alone (wrap: tiles)", 0, 100, 50, 1, 4 * 2},
    };
    for (const Case& c : cases) {
        VNPrim9Stretch2D stretch;
        VNPrim9Wrap2D wrap;
        setUp(stretch, c.w, c.h, c.margin);
        setUp(wrap, c.w, c.h, c.margin);
        stretch.rebuild();
        wrap.rebuild();
        EXPECT_EQ(stretch.getQuadCount(), c.stretchCells) << c.what;
        EXPECT_EQ(wrap.getQuadCount(), c.wrapCells) << c.what;
    }
    VNPrim9Stretch2D narrow;
    setUp(narrow, 4, 50);
    // The raised width is what the getter reports, not the 4 that was asked for.
    EXPECT_EQ(narrow.targetWidth(), 16.0f);
    narrow.rebuild();
    expectNineSliceCell(narrow, 1, {8, 0, 8, 8, 24, 0, 32, 8});  // the right column follows
}

TEST_F(Prim2DNineSliceTest, EveryDrawRewritesTheColourAndUploads) {
    VNPrim9Stretch2D stretch;
    setUp(stretch, 100, 50);
    // This has to follow setUp, whose setSource call puts the colour back to white.
    stretch.setVertexColor(0x80112233u);
    EXPECT_EQ(stretch.colorWord(), 0x80112233u);
    clearAll();
    stretch.draw(device);  // rebuilds first
    EXPECT_FALSE(stretch.isRebuildPending());
    ASSERT_EQ(stretch.getQuadCount(), 9u);
    EXPECT_EQ(drawCount(), 1u);
    std::vector<VNPrim2DVertex> onDevice = deviceVerticesOf(stretch);
    // Nine quads of six vertices make 54, the join vertices included.
    for (std::uint32_t i = 0; i < 54; ++i) ASSERT_EQ(onDevice[i].color, 0x80112233u) << i;

    // setAlpha changes the vertices only until the next draw.
    stretch.setAlpha(0x10);
    EXPECT_EQ(stretch.getVertexAlphaAt(5), 0x10);
    stretch.draw(device);
    // The alpha is the high byte of the colour word, so 0x80112233 brings back 0x80.
    EXPECT_EQ(stretch.getVertexAlphaAt(5), 0x80);
    EXPECT_EQ(deviceVerticesOf(stretch)[5].color, 0x80112233u);

    // A change that marks nothing still reaches the device: every draw uploads.
    stretch.setVertexUV(0, 0.5f, 0.5f);
    stretch.draw(device);
    EXPECT_EQ(deviceVerticesOf(stretch)[0].u, 0.5f);
    // The count covers the three draws made since clearAll.
    EXPECT_EQ(drawCount(), 3u);

    // A new source resets the colour to white.
    setUp(stretch, 100, 50);
    EXPECT_EQ(stretch.colorWord(), 0xFFFFFFFFu);
}

TEST_F(Prim2DNineSliceTest, AWrapPrimitiveNotRebuiltDrawsNothing) {
    VNPrim9Wrap2D wrap;
    setUp(wrap, 100, 50);
    clearAll();
    wrap.draw(device);
    EXPECT_EQ(drawCount(), 0u);
    wrap.rebuild();
    wrap.draw(device);
    EXPECT_EQ(drawCount(), 1u);
    // The 40 cells from the first rebuild are still held, but the pending mark alone is enough to
    // stop the draw.
    wrap.setWidth(60);  // changed, not rebuilt
    clearAll();
    wrap.draw(device);
    EXPECT_EQ(drawCount(), 0u);
    EXPECT_TRUE(shaderLog.empty());
    wrap.rebuild();
    EXPECT_EQ(wrap.getQuadCount(), 5u * 5u);  // middle 44: three tiles across
    wrap.rebuild();                           // nothing pending: no change
    EXPECT_EQ(wrap.getQuadCount(), 5u * 5u);
    wrap.draw(device);
    EXPECT_EQ(drawCount(), 1u);
}

TEST_F(Prim2DNineSliceTest, ARebuildWithoutATextureLeavesItEmpty) {
    VNPrim2DVertexPool* pool = getPrim2DVertexPool();
    VNPrim9Stretch2D stretch;
    VNPrim9Wrap2D wrap;
    setUp(stretch, 100, 50);
    setUp(wrap, 100, 50);
    stretch.rebuild();
    wrap.rebuild();
    // Nine stretch cells and 40 wrap cells, at six vertices each, take 294 vertices.
    EXPECT_EQ(pool->getLiveVertexCount(), (9u + 40u) * 6u);
    stretch.setSource(0, 0, 32, 32, 8, 8, 8, 8, nullptr);
    wrap.setSource(0, 0, 32, 32, 8, 8, 8, 8, nullptr);
    stretch.rebuild();
    wrap.rebuild();
    // Both had cells before, so this also shows that a rebuild without a texture gives the old
    // region back to the pool.
    EXPECT_EQ(stretch.getCapacity(), 0u);
    EXPECT_EQ(wrap.getCapacity(), 0u);
    EXPECT_EQ(pool->getLiveVertexCount(), 0u);
    clearAll();
    // The stretch kind is still marked here and rebuilds again inside draw, with the same empty
    // result.
    stretch.draw(device);
    wrap.draw(device);
    EXPECT_EQ(drawCount(), 0u);
    EXPECT_TRUE(shaderLog.empty());
}

TEST_F(Prim2DNineSliceTest, HugeTargetsStayWithinThePool) {
    VNPrim9Wrap2D wrap;
    wrap.setSource(0, 0, 3, 3, 1, 1, 1, 1, &texture);  // tiles of one texel
    wrap.setWidth(1.0e9f);
    wrap.setHeight(1.0e9f);
    wrap.rebuild();
    // Both directions stop at the limit of 20000 tiles, and with the margins added the product is
    // far beyond the pool, so no region is made.
    EXPECT_EQ(wrap.getCapacity(), 0u);
    VNPrim9Stretch2D stretch;
    setUp(stretch, 1.0e9f, 1.0e9f);
    stretch.rebuild();
    // The stretch kind never needs more than nine cells, so the target size does not affect its
    // use of the pool.
    EXPECT_EQ(stretch.getQuadCount(), 9u);
}

}  // namespace
}  // namespace vantor
