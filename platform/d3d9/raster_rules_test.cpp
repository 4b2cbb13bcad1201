// The rasteriser's rules drawn through the device, each small case compared pixel by pixel with a
// picture or bytes worked out by hand from the rules in raster.h, programs.h and texels.h.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/programs.h"
#include "platform/d3d9/raster_rules_test_support.h"
#include "testing/code_blob_writer.h"

namespace d3d9::testing {
namespace {

using RasterRules = RasterRulesFixture;

// ---- Coverage ------------------------------------------------------------------------------

// Axis-aligned quads: which pixel centres (i, j) lie inside, by the top-left rule.
TEST_F(RasterRules, QuadsCoverThePixelsWhoseCentresTheyHold) {
    struct Case {
        const char* name;
        float x0, y0, x1, y1;
        int px0, py0, px1, py1;  // the covered pixels [px0, px1) x [py0, py1)
    };
    const Case cases[] = {
        // Corners shifted by -0.5: 1.5 <= i < 5.5 gives i = 2..5, 0.5 <= j < 3.5 gives 1..3.
        {"shifted by half a pixel", 1.5f, 0.5f, 5.5f, 3.5f, 2, 1, 6, 4},
        // Integer corners: centres on the left and top edges are in, on the right and bottom out.
        {"integer corners", 2.0f, 1.0f, 6.0f, 4.0f, 2, 1, 6, 4},
        // Shifted by +0.5: 2.5 <= i < 6.5 gives 3..6.
        {"shifted the other way", 2.5f, 1.5f, 6.5f, 4.5f, 3, 2, 7, 5},
        // 0.2 <= i < 3.7 gives 1..3; 0.2 <= j < 2.7 gives 1..2.
        {"fractional corners", 0.2f, 0.2f, 3.7f, 2.7f, 1, 1, 4, 3},
        // No centre inside.
        {"between centres", 2.1f, 2.1f, 2.9f, 2.9f, 0, 0, 0, 0},
        // Reaching past the target on every side: clipped to it.
        {"past the target", -3.0f, -3.0f, 11.0f, 11.0f, 0, 0, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear(kRulesBlack);
        drawTriangles(rulesQuad(c.x0, c.y0, c.x1, c.y1, 0xFF10E030u));
        expectPicture(rulesRect(c.px0, c.py0, c.px1, c.py1),
                      {{'#', 0xFF10E030u}, {'.', kRulesBlack}});
    }
}

// Four triangles around the centre point (4, 4) of the square (1, 1)-(7, 7). Many centres lie
// on shared edges and (4, 4) on all four; added together, any pixel drawn twice would show a sum.
// Owners by the top-left rule (y grows down):
// - top (1,1) (7,1) (4,4): its top edge y = 1 and its left edge x = y are in, x = 8 - y out;
// - right (7,1) (7,7) (4,4): both slanted edges are its left edges (in), x = 7 out; so it
//   owns (4, 4) and the slanted centres (6,2) (5,3) (5,5) (6,6);
// - bottom (7,7) (1,7) (4,4): x = 8 - y is its left edge (in), x = y its right (out), y = 7 out;
// - left (1,7) (1,1) (4,4): x = 1 in, both slanted edges are its right edges (out).
TEST_F(RasterRules, TrianglesAroundAPointCoverEachPixelOnce) {
    setState(D3DRS_ALPHABLENDENABLE, 1);
    setState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    setState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    clear(kRulesBlack);
    const D3DCOLOR top = 0x20400000u, right = 0x20004000u, bottom = 0x20000040u, left = 0x20404000u;
    auto v = [](float x, float y, D3DCOLOR c) {
        return RulesVertex{x, y, 0.0f, 1.0f, c, 0.0f, 0.0f};
    };
    // clang-format off
    drawTriangles({
        v(1, 1, top), v(7, 1, top), v(4, 4, top),
        v(7, 1, right), v(7, 7, right), v(4, 4, right),
        v(7, 7, bottom), v(1, 7, bottom), v(4, 4, bottom),
        v(1, 7, left), v(1, 1, left), v(4, 4, left),
    });
    // clang-format on
    expectPicture(
        {
            "........",
            ".TTTTTT.",
            ".LTTTTR.",
            ".LLTTRR.",
            ".LLLRRR.",
            ".LLBBRR.",
            ".LBBBBR.",
            "........",
        },
        {{'.', kRulesBlack}, {'T', top}, {'R', right}, {'B', bottom}, {'L', left}});
}

// Two triangles of a strip share the slanted edge (7.75, 0.5)-(0.25, 7.5), on which the centre
// (4, 4) lies exactly ((4 - 0.25) / 7.5 = (7.5 - 4) / 7). Pixels i = 1..7, j = 1..7 are inside;
// each is drawn once, so every one holds the colour added once.
TEST_F(RasterRules, StripTrianglesSharingASlantedEdgeCoverEachPixelOnce) {
    setState(D3DRS_ALPHABLENDENABLE, 1);
    setState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    setState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    clear(kRulesBlack);
    const D3DCOLOR c = 0x20202020u;
    draw(D3DPT_TRIANGLESTRIP,
         {{0.25f, 0.5f, 0, 1, c, 0, 0},
          {7.75f, 0.5f, 0, 1, c, 0, 0},
          {0.25f, 7.5f, 0, 1, c, 0, 0},
          {7.75f, 7.5f, 0, 1, c, 0, 0}},
         2);
    expectPicture(rulesRect(1, 1, 8, 8, '1'), {{'.', kRulesBlack}, {'1', c}, {'2', 0x40404040u}});
}

// Colours interpolate perspective-correctly: the left edge has rhw 1 and red 0, the right edge
// rhw 1/8 and red 247. At pixel i the screen fraction is t = k / 16 with k = 2i + 1, and
// red = 247 * (t / 8) / ((1 - t) + t / 8) = 247 k / (128 - 7k): 247/121, 741/107, 1235/93,
// 1729/79, 2223/65, 2717/51, 3211/37, 3705/23 = 2.04, 6.93, 13.28, 21.89, 34.20, 53.27, 86.78,
// 161.09. (Screen-linear interpolation would give 247 t: 15, 46, ...)
TEST_F(RasterRules, ColoursInterpolatePerspectiveCorrectly) {
    clear(kRulesBlack);
    const D3DCOLOR leftEdge = 0xFF004080u, rightEdge = 0xFFF74080u;
    const float q = 0.125f;
    drawTriangles({{-0.5f, -0.5f, 0, 1, leftEdge, 0, 0},
                   {7.5f, -0.5f, 0, q, rightEdge, 0, 0},
                   {7.5f, 7.5f, 0, q, rightEdge, 0, 0},
                   {-0.5f, -0.5f, 0, 1, leftEdge, 0, 0},
                   {7.5f, 7.5f, 0, q, rightEdge, 0, 0},
                   {-0.5f, 7.5f, 0, 1, leftEdge, 0, 0}});
    const std::uint32_t red[kRulesSize] = {2, 7, 13, 22, 34, 53, 87, 161};
    for (UINT y = 0; y < kRulesSize; ++y) {
        for (UINT x = 0; x < kRulesSize; ++x) {
            EXPECT_EQ(pixel(x, y), 0xFF004080u | red[x] << 16) << x << "," << y;
        }
    }
}

// Indexed draws: 16- and 32-bit indices, a start index and a base vertex pick the quad's
// corners out of a buffer that holds other vertices too.
TEST_F(RasterRules, IndexedQuadCoversItsRectangle) {
    const D3DCOLOR c = 0xFF3060C0u;
    // Vertices 0 and 1 lie far off the target: a triangle using either would draw elsewhere.
    std::vector<RulesVertex> vertices = {{-9, -9, 0, 1, 0xFFFFFFFFu, 0, 0},
                                         {20, 20, 0, 1, 0xFFFFFFFFu, 0, 0}};
    // Corners of pixels [2, 6) x [1, 4): TL TR BR BL.
    rulesAppend(vertices, {{1.5f, 0.5f, 0, 1, c, 0, 0},
                           {5.5f, 0.5f, 0, 1, c, 0, 0},
                           {5.5f, 3.5f, 0, 1, c, 0, 0},
                           {1.5f, 3.5f, 0, 1, c, 0, 0}});
    for (const D3DFORMAT format : {D3DFMT_INDEX16, D3DFMT_INDEX32}) {
        SCOPED_TRACE(format);
        clear(kRulesBlack);
        const std::uint32_t indices[] = {7, 7, 0, 1, 2, 0, 2, 3};  // start index 2
        const UINT size = format == D3DFMT_INDEX16 ? 2 : 4;
        IDirect3DIndexBuffer9* ib = nullptr;
        ASSERT_EQ(device->CreateIndexBuffer(8 * size, D3DUSAGE_WRITEONLY, format, D3DPOOL_MANAGED,
                                            &ib, nullptr),
                  D3D_OK);
        owned.push_back(ib);
        void* data = nullptr;
        ASSERT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
        for (int i = 0; i < 8; ++i) {
            if (size == 2) {
                const auto w = static_cast<std::uint16_t>(indices[i]);
                std::memcpy(static_cast<std::uint8_t*>(data) + i * 2, &w, 2);
            } else {
                std::memcpy(static_cast<std::uint8_t*>(data) + i * 4, &indices[i], 4);
            }
        }
        ASSERT_EQ(ib->Unlock(), D3D_OK);
        ASSERT_EQ(device->SetIndices(ib), D3D_OK);
        bindVertices(vertices);
        ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 2, 0, 4, 2, 2), D3D_OK);
        expectPicture(rulesRect(2, 1, 6, 4), {{'#', c}, {'.', kRulesBlack}});
    }
}

// ---- Clipping --------------------------------------------------------------------------------

TEST_F(RasterRules, ViewportAndScissorClipEachPixel) {
    struct Case {
        const char* name;
        D3DVIEWPORT9 viewport;
        bool scissorOn;
        RECT scissor;
        int px0, py0, px1, py1;
    };
    const Case cases[] = {
        // clang-format off
        {"scissor", {0, 0, 8, 8, 0, 1}, true, {2, 1, 6, 5}, 2, 1, 6, 5},
        {"scissor rectangle while the test is off", {0, 0, 8, 8, 0, 1}, false, {2, 1, 6, 5},
         0, 0, 8, 8},
        // x 1..5, y 2..5.
        {"viewport", {1, 2, 5, 4, 0, 1}, false, {0, 0, 8, 8}, 1, 2, 6, 6},
        // Viewport [1, 6) x [2, 6) and scissor [3, 8) x [0, 4) meet in [3, 6) x [2, 4).
        {"viewport and scissor", {1, 2, 5, 4, 0, 1}, true, {3, 0, 8, 4}, 3, 2, 6, 4},
        {"empty scissor", {0, 0, 8, 8, 0, 1}, true, {5, 5, 3, 3}, 0, 0, 0, 0},
        {"scissor past the target", {0, 0, 8, 8, 0, 1}, true, {0, 0, 100, 100}, 0, 0, 8, 8},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const D3DVIEWPORT9 whole{0, 0, kRulesSize, kRulesSize, 0, 1};
        ASSERT_EQ(device->SetViewport(&whole), D3D_OK);
        setState(D3DRS_SCISSORTESTENABLE, 0);
        clear(kRulesBlack);
        ASSERT_EQ(device->SetViewport(&c.viewport), D3D_OK);
        ASSERT_EQ(device->SetScissorRect(&c.scissor), D3D_OK);
        setState(D3DRS_SCISSORTESTENABLE, c.scissorOn ? 1 : 0);
        // A quad over the whole target; POSITIONT points are not moved by the viewport.
        drawTriangles(rulesPixelQuad(0, 0, 8, 8, 0xFFC08040u));
        expectPicture(rulesRect(c.px0, c.py0, c.px1, c.py1),
                      {{'#', 0xFFC08040u}, {'.', kRulesBlack}});
    }
}

// ---- Culling ---------------------------------------------------------------------------------

// Rows 0..3: a clockwise quad 'a' on the left, a counter-clockwise quad 'b' on the right (as
// seen on screen, y down). Rows 4..5: a strip 'c' whose first triangle is clockwise (the second
// keeps that winding); rows 6..7: a clockwise fan 'd'. D3DCULL_CW culls clockwise triangles.
TEST_F(RasterRules, CullModesDropTrianglesByWinding) {
    const D3DCOLOR a = 0xFF800000u, b = 0xFF008000u, c = 0xFF000080u, d = 0xFF808000u;
    struct Case {
        DWORD cull;
        RulesPicture picture;
    };
    const Case cases[] = {
        // clang-format off
        {D3DCULL_NONE, {"aaaabbbb", "aaaabbbb", "aaaabbbb", "aaaabbbb", "cccccccc", "cccccccc",
                        "dddddddd", "dddddddd"}},
        {D3DCULL_CW, {"....bbbb", "....bbbb", "....bbbb", "....bbbb", "........", "........",
                      "........", "........"}},
        {D3DCULL_CCW, {"aaaa....", "aaaa....", "aaaa....", "aaaa....", "cccccccc", "cccccccc",
                       "dddddddd", "dddddddd"}},
    };
    // clang-format on
    auto v = [](float x, float y, D3DCOLOR col) { return RulesVertex{x, y, 0, 1, col, 0, 0}; };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cull);
        setState(D3DRS_CULLMODE, k.cull);
        clear(kRulesBlack);
        std::vector<RulesVertex> list = rulesPixelQuad(0, 0, 4, 4, a);
        // Counter-clockwise: TL BR TR, TL BL BR.
        const float l = 3.5f, r = 7.5f, t = -0.5f, bo = 3.5f;
        rulesAppend(list,
                    {v(l, t, b), v(r, bo, b), v(r, t, b), v(l, t, b), v(l, bo, b), v(r, bo, b)});
        drawTriangles(list);
        // Strip TL TR BL BR: (TL, TR, BL) clockwise, (TR, BL, BR) reversed to (BL, TR, BR).
        draw(D3DPT_TRIANGLESTRIP,
             {v(-0.5f, 3.5f, c), v(7.5f, 3.5f, c), v(-0.5f, 5.5f, c), v(7.5f, 5.5f, c)}, 2);
        // Fan TL TR BR BL: (TL, TR, BR) and (TL, BR, BL), both clockwise.
        draw(D3DPT_TRIANGLEFAN,
             {v(-0.5f, 5.5f, d), v(7.5f, 5.5f, d), v(7.5f, 7.5f, d), v(-0.5f, 7.5f, d)}, 2);
        expectPicture(k.picture, {{'.', kRulesBlack}, {'a', a}, {'b', b}, {'c', c}, {'d', d}});
    }
}

// ---- Depth -----------------------------------------------------------------------------------

// Depth is cleared to 1/128; three bands are drawn at 1/256 (near), 1/128 (equal) and 1/64
// (far). These depths sit well inside their stored integers: D16 1/256 * 65535 = 255.996 -> 256,
// 1/128 -> 511.99 -> 512, 1/64 -> 1023.98 -> 1024; D24 1/256 * 16777215 = 65535.996 -> 65536,
// 1/128 -> 131072, 1/64 -> 262144.
TEST_F(RasterRules, DepthFunctionsCompareWithTheStoredDepth) {
    const D3DCOLOR n = 0xFF0000FFu, e = 0xFF00FF00u, f = 0xFFFF0000u;
    struct Case {
        DWORD enable, func;
        const char* row;
    };
    const Case cases[] = {
        {D3DZB_TRUE, D3DCMP_NEVER, "........"},        {D3DZB_TRUE, D3DCMP_LESS, "nnn....."},
        {D3DZB_TRUE, D3DCMP_EQUAL, "...ee..."},        {D3DZB_TRUE, D3DCMP_LESSEQUAL, "nnnee..."},
        {D3DZB_TRUE, D3DCMP_GREATER, ".....fff"},      {D3DZB_TRUE, D3DCMP_NOTEQUAL, "nnn..fff"},
        {D3DZB_TRUE, D3DCMP_GREATEREQUAL, "...eefff"}, {D3DZB_TRUE, D3DCMP_ALWAYS, "nnneefff"},
        {D3DZB_FALSE, D3DCMP_NEVER, "nnneefff"},
    };
    for (const D3DFORMAT format : {D3DFMT_D24S8, D3DFMT_D16}) {
        IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(device->CreateDepthStencilSurface(kRulesSize, kRulesSize, format,
                                                    D3DMULTISAMPLE_NONE, 0, 0, &surface, nullptr),
                  D3D_OK);
        owned.push_back(surface);
        ASSERT_EQ(device->SetDepthStencilSurface(surface), D3D_OK);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(format) + " func " + std::to_string(c.func) + " enable " +
                         std::to_string(c.enable));
            setState(D3DRS_ZENABLE, D3DZB_TRUE);
            clear(kRulesBlack, 1.0f / 128.0f);
            setState(D3DRS_ZENABLE, c.enable);
            setState(D3DRS_ZFUNC, c.func);
            std::vector<RulesVertex> bands = rulesPixelQuad(0, 0, 3, 8, n, 1.0f / 256.0f);
            rulesAppend(bands, rulesPixelQuad(3, 0, 5, 8, e, 1.0f / 128.0f));
            rulesAppend(bands, rulesPixelQuad(5, 0, 8, 8, f, 1.0f / 64.0f));
            drawTriangles(bands);
            expectPicture(RulesPicture(kRulesSize, c.row),
                          {{'.', kRulesBlack}, {'n', n}, {'e', e}, {'f', f}});
        }
    }
    ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
}

// A draw with depth writes on leaves its depth for the next draw; one with writes off does not.
TEST_F(RasterRules, DepthWritesStoreTheDepthForLaterDraws) {
    const D3DCOLOR a = 0xFF0000FFu, b = 0xFF00FF00u, c = 0xFFFF0000u;
    clear(kRulesBlack, 1.0f / 128.0f);  // D24: 131072 = 0x020000
    setState(D3DRS_ZENABLE, D3DZB_TRUE);
    setState(D3DRS_ZFUNC, D3DCMP_LESS);
    setState(D3DRS_ZWRITEENABLE, 1);
    drawTriangles(rulesPixelQuad(0, 0, 4, 8, a, 1.0f / 256.0f));  // 65536 = 0x010000
    setState(D3DRS_ZWRITEENABLE, 0);
    drawTriangles(rulesPixelQuad(4, 0, 8, 8, b, 1.0f / 256.0f));
    for (UINT y = 0; y < kRulesSize; ++y) {
        for (UINT x = 0; x < kRulesSize; ++x) {
            EXPECT_EQ(depthWord(x, y), x < 4 ? 0x01000000u : 0x02000000u) << x << "," << y;
        }
    }
    // 3/512 lies between: behind the left half, in front of the right half's cleared depth.
    drawTriangles(rulesPixelQuad(0, 0, 8, 8, c, 3.0f / 512.0f));
    expectPicture(RulesPicture(kRulesSize, "aaaacccc"), {{'a', a}, {'c', c}});
}

// Within one draw, a triangle is tested against the depth the draw's earlier triangles wrote:
// the near quad first hides the far one drawn after it, the far one first is covered.
TEST_F(RasterRules, ADrawsTrianglesTestTheDepthItsEarlierOnesWrote) {
    const D3DCOLOR nearColour = 0xFF0000FFu, farColour = 0xFF00FF00u;
    setState(D3DRS_ZENABLE, D3DZB_TRUE);
    setState(D3DRS_ZFUNC, D3DCMP_LESS);
    setState(D3DRS_ZWRITEENABLE, 1);
    for (const bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "near first" : "far first");
        clear(kRulesBlack, 1.0f);
        std::vector<RulesVertex> nearQuad = rulesPixelQuad(0, 0, 6, 8, nearColour, 1.0f / 256.0f);
        std::vector<RulesVertex> farQuad = rulesPixelQuad(2, 0, 8, 8, farColour, 1.0f / 64.0f);
        std::vector<RulesVertex> both = nearFirst ? nearQuad : farQuad;
        rulesAppend(both, nearFirst ? farQuad : nearQuad);
        drawTriangles(both);
        expectPicture(RulesPicture(kRulesSize, "nnnnnnff"), {{'n', nearColour}, {'f', farColour}});
        EXPECT_EQ(depthWord(3, 4), 0x01000000u);  // the near quad's 65536
    }
}

// ---- Stencil ---------------------------------------------------------------------------------

// The UI's mask: a first draw writes the reference with REPLACE where its alpha passes the
// alpha test (alpha >= 16), with colour writes off; the next draws test EQUAL / NOTEQUAL.
TEST_F(RasterRules, StencilMaskWrittenByOneDrawLimitsTheNext) {
    const D3DCOLOR back = 0xFF101010u, inside = 0xFF00C000u, outside = 0xFFC00000u;
    clear(back);
    setState(D3DRS_STENCILENABLE, 1);
    setState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    setState(D3DRS_STENCILREF, 1);
    setState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    setState(D3DRS_ALPHATESTENABLE, 1);
    setState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    setState(D3DRS_ALPHAREF, 16);
    setState(D3DRS_ALPHABLENDENABLE, 1);
    setState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    setState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    setState(D3DRS_COLORWRITEENABLE, 0);
    // Columns 2 and 3 alpha 0x20, column 4 alpha 0x0F (fails the alpha test), column 5 0xFF.
    std::vector<RulesVertex> mask = rulesPixelQuad(2, 2, 4, 6, 0x20FFFFFFu);
    rulesAppend(mask, rulesPixelQuad(4, 2, 5, 6, 0x0FFFFFFFu));
    rulesAppend(mask, rulesPixelQuad(5, 2, 6, 6, 0xFFFFFFFFu));
    drawTriangles(mask);
    expectAll(back);
    for (UINT y = 0; y < kRulesSize; ++y) {
        for (UINT x = 0; x < kRulesSize; ++x) {
            const bool marked = y >= 2 && y < 6 && (x == 2 || x == 3 || x == 5);
            EXPECT_EQ(stencil(x, y), marked ? 1u : 0u) << x << "," << y;
        }
    }

    setState(D3DRS_ALPHATESTENABLE, 0);
    setState(D3DRS_ALPHABLENDENABLE, 0);
    setState(D3DRS_COLORWRITEENABLE, 0xF);
    setState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    setState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    drawTriangles(rulesPixelQuad(0, 0, 8, 8, inside));
    const RulesPicture masked = {"........", "........", "..II.I..", "..II.I..",
                                 "..II.I..", "..II.I..", "........", "........"};
    expectPicture(masked, {{'.', back}, {'I', inside}});

    setState(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
    drawTriangles(rulesPixelQuad(0, 0, 8, 8, outside));
    const RulesPicture both = {"OOOOOOOO", "OOOOOOOO", "OOIIOIOO", "OOIIOIOO",
                               "OOIIOIOO", "OOIIOIOO", "OOOOOOOO", "OOOOOOOO"};
    expectPicture(both, {{'O', outside}, {'I', inside}});
}

// Stencil test (ref & mask FUNC stored & mask), the operation picked by the outcome (stencil
// fail, depth fail, pass) and the write mask, on one quad over the whole target.
TEST_F(RasterRules, StencilOperationsFollowTheTestOutcome) {
    struct Case {
        const char* name;
        DWORD start, func, ref, readMask, writeMask, failOp, zfailOp, passOp;
        bool depthFails;
        DWORD expected;
        bool drawn;
    };
    constexpr DWORD K = D3DSTENCILOP_KEEP;
    const Case cases[] = {
        {"keep", 0x5A, D3DCMP_ALWAYS, 0, 0xFF, 0xFF, K, K, D3DSTENCILOP_KEEP, false, 0x5A, true},
        {"zero", 0x5A, D3DCMP_ALWAYS, 0, 0xFF, 0xFF, K, K, D3DSTENCILOP_ZERO, false, 0x00, true},
        {"replace", 0x5A, D3DCMP_ALWAYS, 0x3C, 0xFF, 0xFF, K, K, D3DSTENCILOP_REPLACE, false, 0x3C,
         true},
        {"incrsat", 0x5A, D3DCMP_ALWAYS, 0, 0xFF, 0xFF, K, K, D3DSTENCILOP_INCRSAT, false, 0x5B,
         true},
        {"incrsat at 255", 0xFF, D3DCMP_ALWAYS, 0, 0xFF, 0xFF, K, K, D3DSTENCILOP_INCRSAT, false,
         0xFF, true},
        {"decrsat", 0x5A, D3DCMP_ALWAYS, 0, 0xFF, 0xFF, K, K, D3DSTENCILOP_DECRSAT, false, 0x59,
         true},
        {"decrsat at 0", 0x00, D3DCMP_ALWAYS, 0, 0xFF, 0xFF, K, K, D3DSTENCILOP_DECRSAT, false,
         0x00, true},
        {"invert", 0x5A, D3DCMP_ALWAYS, 0, 0xFF, 0xFF, K, K, D3DSTENCILOP_INVERT, false, 0xA5,
         true},
        {"incr wraps", 0xFF, D3DCMP_ALWAYS, 0, 0xFF, 0xFF, K, K, D3DSTENCILOP_INCR, false, 0x00,
         true},
        {"decr wraps", 0x00, D3DCMP_ALWAYS, 0, 0xFF, 0xFF, K, K, D3DSTENCILOP_DECR, false, 0xFF,
         true},
        // (0x50 & ~0x0F) | (0xAB & 0x0F) = 0x5B.
        {"replace through write mask", 0x50, D3DCMP_ALWAYS, 0xAB, 0xFF, 0x0F, K, K,
         D3DSTENCILOP_REPLACE, false, 0x5B, true},
        // ~0x5A = 0xA5; (0x5A & 0x0F) | (0xA5 & 0xF0) = 0xAA.
        {"invert through write mask", 0x5A, D3DCMP_ALWAYS, 0, 0xFF, 0xF0, K, K, D3DSTENCILOP_INVERT,
         false, 0xAA, true},
        {"stencil fails", 0x5A, D3DCMP_NEVER, 7, 0xFF, 0xFF, D3DSTENCILOP_REPLACE,
         D3DSTENCILOP_ZERO, D3DSTENCILOP_ZERO, false, 0x07, false},
        {"depth fails", 0x04, D3DCMP_ALWAYS, 0, 0xFF, 0xFF, D3DSTENCILOP_ZERO, D3DSTENCILOP_INCR,
         D3DSTENCILOP_ZERO, true, 0x05, false},
        // 0x13 & 0x0F = 3 = 0x23 & 0x0F: passes; REPLACE writes the whole reference.
        {"equal under read mask", 0x23, D3DCMP_EQUAL, 0x13, 0x0F, 0xFF, D3DSTENCILOP_ZERO, K,
         D3DSTENCILOP_REPLACE, false, 0x13, true},
        {"equal without read mask", 0x23, D3DCMP_EQUAL, 0x13, 0xFF, 0xFF, K, K,
         D3DSTENCILOP_REPLACE, false, 0x23, false},
        // The reference is on the left: 1 < 2 passes, 3 < 2 fails.
        {"less passes", 0x02, D3DCMP_LESS, 1, 0xFF, 0xFF, D3DSTENCILOP_DECR, K, D3DSTENCILOP_INCR,
         false, 0x03, true},
        {"less fails", 0x02, D3DCMP_LESS, 3, 0xFF, 0xFF, D3DSTENCILOP_DECR, K, D3DSTENCILOP_INCR,
         false, 0x01, false},
        {"greater passes", 0x02, D3DCMP_GREATER, 3, 0xFF, 0xFF, D3DSTENCILOP_DECR, K,
         D3DSTENCILOP_INCR, false, 0x03, true},
    };
    const D3DCOLOR back = 0xFF202020u, drawn = 0xFF40C0E0u;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setState(D3DRS_STENCILENABLE, 0);
        setState(D3DRS_ZENABLE, D3DZB_FALSE);
        clear(back, 1.0f / 128.0f, c.start);
        setState(D3DRS_STENCILENABLE, 1);
        setState(D3DRS_STENCILFUNC, c.func);
        setState(D3DRS_STENCILREF, c.ref);
        setState(D3DRS_STENCILMASK, c.readMask);
        setState(D3DRS_STENCILWRITEMASK, c.writeMask);
        setState(D3DRS_STENCILFAIL, c.failOp);
        setState(D3DRS_STENCILZFAIL, c.zfailOp);
        setState(D3DRS_STENCILPASS, c.passOp);
        setState(D3DRS_ZENABLE, c.depthFails ? D3DZB_TRUE : D3DZB_FALSE);
        setState(D3DRS_ZFUNC, D3DCMP_NEVER);
        drawTriangles(rulesPixelQuad(0, 0, 8, 8, drawn));
        EXPECT_EQ(stencil(3, 4), c.expected);
        EXPECT_EQ(stencil(7, 7), c.expected);
        expectAll(c.drawn ? drawn : back);
    }
    // Stencil off: operations set to change it do nothing.
    setState(D3DRS_ZENABLE, D3DZB_FALSE);
    setState(D3DRS_STENCILENABLE, 0);
    clear(back, 1.0f / 128.0f, 0x5A);
    setState(D3DRS_STENCILFUNC, D3DCMP_NEVER);
    setState(D3DRS_STENCILFAIL, D3DSTENCILOP_ZERO);
    setState(D3DRS_STENCILPASS, D3DSTENCILOP_ZERO);
    drawTriangles(rulesPixelQuad(0, 0, 8, 8, drawn));
    EXPECT_EQ(stencil(3, 4), 0x5Au);
    expectAll(drawn);
}

// Source S = 0x80FF0080 (a = 128/255, r = 1, g = 0, b = 128/255) over the cleared destination
// D = 0x4000FFC0 (a = 64/255, r = 0, g = 1, b = 192/255), with each factor pair the device layer
// and the UI set (blend words: average 0x554400, add 0x114400, subtract 0x114422, overwrite
// 0x1100, alpha clear 0, mask source 0x111144, masked alpha 0x440000, masked average 0x998800,
// masked add 0x118800, masked subtract 0x118822). Results in units of 1/255, then + 0.5 and
// truncated.
TEST_F(RasterRules, BlendFactorPairsGiveTheirBytes) {
    struct Case {
        const char* name;
        DWORD op, src, dst;
        D3DCOLOR expected;
    };
    const Case cases[] = {
        {"overwrite ONE/ZERO", D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_ZERO, 0x80FF0080u},
        {"clear ZERO/ZERO", D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_ZERO, 0x00000000u},
        // r 255*a = 128; g 255*(1-a) = 127; b (128*128 + 192*127)/255 = 159.875 -> 160;
        // a (128*128 + 64*127)/255 = 96.125 -> 96.
        {"average SRCALPHA/INVSRCALPHA", D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
         0x60807FA0u},
        // r 128; g 0 + 255; b 64.25 + 192 -> clamped 255; a 64.25 + 64 = 128.25 -> 128.
        {"add SRCALPHA/ONE", D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0x8080FFFFu},
        // dst - src: r 0 - 128 -> 0; g 255; b 192 - 64.25 = 127.75 -> 128; a 64 - 64.25 -> 0.
        {"subtract SRCALPHA/ONE", D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE,
         0x0000FF80u},
        // max per channel.
        {"mask source MAX ONE/ONE", D3DBLENDOP_MAX, D3DBLEND_ONE, D3DBLEND_ONE, 0x80FFFFC0u},
        // D * a: g 128; b 192*128/255 = 96.38 -> 96; a 64*128/255 = 32.13 -> 32.
        {"masked alpha ZERO/SRCALPHA", D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_SRCALPHA,
         0x20008060u},
        // da = 64/255: r 64; g 191; b (128*64 + 192*191)/255 = 175.94 -> 176;
        // a (128*64 + 64*191)/255 = 80.06 -> 80.
        {"masked average DESTALPHA/INVDESTALPHA", D3DBLENDOP_ADD, D3DBLEND_DESTALPHA,
         D3DBLEND_INVDESTALPHA, 0x5040BFB0u},
        // r 64; g 255; b 32.13 + 192 = 224.13 -> 224; a 32.13 + 64 = 96.13 -> 96.
        {"masked add DESTALPHA/ONE", D3DBLENDOP_ADD, D3DBLEND_DESTALPHA, D3DBLEND_ONE, 0x6040FFE0u},
        // r 0 - 64 -> 0; g 255; b 192 - 32.13 = 159.87 -> 160; a 64 - 32.13 = 31.87 -> 32.
        {"masked subtract DESTALPHA/ONE", D3DBLENDOP_REVSUBTRACT, D3DBLEND_DESTALPHA, D3DBLEND_ONE,
         0x2000FFA0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setState(D3DRS_ALPHABLENDENABLE, 0);
        clear(0x4000FFC0u);
        setState(D3DRS_ALPHABLENDENABLE, 1);
        setState(D3DRS_BLENDOP, c.op);
        setState(D3DRS_SRCBLEND, c.src);
        setState(D3DRS_DESTBLEND, c.dst);
        drawTriangles(rulesPixelQuad(0, 0, 8, 8, 0x80FF0080u));
        expectAll(c.expected);
    }
}

// Separate alpha factors count only when D3DRS_SEPARATEALPHABLENDENABLE is set; blending off
// writes the source whatever the factors.
TEST_F(RasterRules, SeparateAlphaBlendingAndBlendingOff) {
    struct Case {
        const char* name;
        DWORD enable, separate, srcAlpha, dstAlpha;
        D3DCOLOR expected;
    };
    const Case cases[] = {
        // Colour as the average case above (r 128, g 127, b 160); alpha ONE/ZERO keeps 0x80.
        {"separate ONE/ZERO", 1, 1, D3DBLEND_ONE, D3DBLEND_ZERO, 0x80807FA0u},
        // Alpha ZERO/ONE keeps the destination's 0x40.
        {"separate ZERO/ONE", 1, 1, D3DBLEND_ZERO, D3DBLEND_ONE, 0x40807FA0u},
        // Not separate: alpha blends with SRCALPHA/INVSRCALPHA too (96).
        {"separate factors while off", 1, 0, D3DBLEND_ONE, D3DBLEND_ZERO, 0x60807FA0u},
        {"blending off", 0, 1, D3DBLEND_ZERO, D3DBLEND_ONE, 0x80FF0080u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setState(D3DRS_ALPHABLENDENABLE, 0);
        clear(0x4000FFC0u);
        setState(D3DRS_ALPHABLENDENABLE, c.enable);
        setState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        setState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        setState(D3DRS_SEPARATEALPHABLENDENABLE, c.separate);
        setState(D3DRS_SRCBLENDALPHA, c.srcAlpha);
        setState(D3DRS_DESTBLENDALPHA, c.dstAlpha);
        drawTriangles(rulesPixelQuad(0, 0, 8, 8, 0x80FF0080u));
        expectAll(c.expected);
    }
}

// An X8R8G8B8 target stores alpha 255 and reads its alpha as 1: DESTALPHA/INVDESTALPHA then
// gives the source colour.
TEST_F(RasterRules, TargetWithoutAlphaReadsDestinationAlphaAsOne) {
    IDirect3DSurface9* x8 = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(kRulesSize, kRulesSize, D3DFMT_X8R8G8B8,
                                         D3DMULTISAMPLE_NONE, 0, 1, &x8, nullptr),
              D3D_OK);
    owned.push_back(x8);
    ASSERT_EQ(device->SetRenderTarget(0, x8), D3D_OK);
    clear(0x4000FFC0u);
    setState(D3DRS_ALPHABLENDENABLE, 1);
    setState(D3DRS_SRCBLEND, D3DBLEND_DESTALPHA);
    setState(D3DRS_DESTBLEND, D3DBLEND_INVDESTALPHA);
    drawTriangles(rulesPixelQuad(0, 0, 8, 8, 0x80FF0080u));
    expectPicture(RulesPicture(kRulesSize, std::string(kRulesSize, '#')), {{'#', 0xFFFF0080u}}, x8);
    ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
}

// With D3DRS_SRGBWRITEENABLE the colour (not alpha) is encoded to sRGB, 1.055 c^(1/2.4) - 0.055,
// before blending: 0x40 -> 137.21, 0x80 -> 187.85, 0xC0 -> 225.00 (out of 255).
TEST_F(RasterRules, SrgbWriteEncodesTheColourBeforeBlending) {
    struct Case {
        const char* name;
        DWORD blend;
        D3DCOLOR expected;
    };
    const Case cases[] = {
        {"written", 0, 0x4089BCE1u},
        // ONE/ONE onto 0x10203040: r 137.21 + 32 = 169.21, g 187.85 + 48 = 235.85 -> 236,
        // b 225 + 64 -> 255, a 64 + 16 = 80.
        {"added", 1, 0x50A9ECFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setState(D3DRS_SRGBWRITEENABLE, 0);
        setState(D3DRS_ALPHABLENDENABLE, 0);
        clear(0x10203040u);
        setState(D3DRS_SRGBWRITEENABLE, 1);
        setState(D3DRS_ALPHABLENDENABLE, c.blend);
        setState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        setState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        drawTriangles(rulesPixelQuad(0, 0, 8, 8, 0x404080C0u));
        expectAll(c.expected);
    }
}

// ---- Alpha test and write mask --------------------------------------------------------------

// Column i is drawn with alpha 0, 15, 16, 17, 99, 100, 101, 255; '#' marks the columns that pass.
TEST_F(RasterRules, AlphaTestComparesTheSourceAlphaByte) {
    const std::uint8_t alphas[kRulesSize] = {0, 15, 16, 17, 99, 100, 101, 255};
    struct Case {
        DWORD func, ref;
        const char* pass;
    };
    const Case cases[] = {
        // clang-format off
        {D3DCMP_NEVER, 100, "........"},   {D3DCMP_LESS, 100, "#####..."},
        {D3DCMP_EQUAL, 100, ".....#.."},   {D3DCMP_LESSEQUAL, 100, "######.."},
        {D3DCMP_GREATER, 100, "......##"}, {D3DCMP_NOTEQUAL, 100, "#####.##"},
        {D3DCMP_GREATEREQUAL, 100, ".....###"}, {D3DCMP_ALWAYS, 100, "########"},
        // The UI's references: alpha >= 16 (masks), > 1 and >= 1.
        {D3DCMP_GREATEREQUAL, 16, "..######"}, {D3DCMP_GREATER, 1, ".#######"},
        {D3DCMP_GREATEREQUAL, 1, ".#######"},
        // Only the low byte of the reference counts: 0x110 -> 0x10.
        {D3DCMP_GREATEREQUAL, 0x110, "..######"},
    };
    // clang-format on
    std::vector<RulesVertex> columns;
    for (UINT i = 0; i < kRulesSize; ++i) {
        const D3DCOLOR c = static_cast<D3DCOLOR>(alphas[i]) << 24 | 0x204060u;
        rulesAppend(columns, rulesPixelQuad(static_cast<int>(i), 0, static_cast<int>(i) + 1, 8, c));
    }
    const D3DCOLOR back = 0xFFFFFFFFu;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.func) + " ref " + std::to_string(c.ref));
        setState(D3DRS_ALPHATESTENABLE, 0);
        clear(back);
        setState(D3DRS_ALPHATESTENABLE, 1);
        setState(D3DRS_ALPHAFUNC, c.func);
        setState(D3DRS_ALPHAREF, c.ref);
        drawTriangles(columns);
        for (UINT y = 0; y < kRulesSize; ++y) {
            for (UINT x = 0; x < kRulesSize; ++x) {
                const D3DCOLOR want =
                    c.pass[x] == '#' ? (static_cast<D3DCOLOR>(alphas[x]) << 24 | 0x204060u) : back;
                EXPECT_EQ(pixel(x, y), want) << x << "," << y;
            }
        }
    }
    // Alpha test off: every column is drawn.
    setState(D3DRS_ALPHATESTENABLE, 0);
    setState(D3DRS_ALPHAFUNC, D3DCMP_NEVER);
    clear(back);
    drawTriangles(columns);
    EXPECT_EQ(pixel(0, 3), 0x00204060u);
}

// Source 0x80FF0080 over 0x4000FFC0: each channel comes from the source where its bit is set.
TEST_F(RasterRules, ColourWriteMaskKeepsTheMaskedChannels) {
    struct Case {
        DWORD mask;
        bool blend;
        D3DCOLOR expected;
    };
    const Case cases[] = {
        {0xF, false, 0x80FF0080u},
        {0x0, false, 0x4000FFC0u},
        {kRulesWriteRed | kRulesWriteGreen | kRulesWriteBlue, false, 0x40FF0080u},
        {kRulesWriteAlpha, false, 0x8000FFC0u},
        {kRulesWriteRed | kRulesWriteBlue, false, 0x40FFFF80u},
        {kRulesWriteGreen, false, 0x400000C0u},
        // Averaged colour (r 0x80, g 0x7F, b 0xA0) with the destination's alpha kept.
        {kRulesWriteRed | kRulesWriteGreen | kRulesWriteBlue, true, 0x40807FA0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.blend ? " blended" : ""));
        setState(D3DRS_COLORWRITEENABLE, 0xF);
        setState(D3DRS_ALPHABLENDENABLE, 0);
        clear(0x4000FFC0u);
        setState(D3DRS_COLORWRITEENABLE, c.mask);
        setState(D3DRS_ALPHABLENDENABLE, c.blend ? 1 : 0);
        setState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        setState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        drawTriangles(rulesPixelQuad(0, 0, 8, 8, 0x80FF0080u));
        expectAll(c.expected);
    }
}

// ---- Lines and points --------------------------------------------------------------------------

// Lines step along their major axis from the first end's pixel to the second's, the minor
// coordinate rounded to the nearest pixel; the last pixel only with D3DRS_LASTPIXEL.
TEST_F(RasterRules, LinesStepAlongTheirMajorAxis) {
    const D3DCOLOR h = 0xFF0000FFu, ve = 0xFF00FF00u, d = 0xFFFF0000u;
    const D3DCOLOR s = 0xFF00FFFFu, t = 0xFFFF00FFu, r = 0xFFFFFF00u;
    auto v = [](float x, float y, D3DCOLOR c) { return RulesVertex{x, y, 0, 1, c, 0, 0}; };
    const std::vector<RulesVertex> straight = {
        v(1, 1, h),  v(6, 1, h),   // horizontal
        v(0, 2, ve), v(0, 6, ve),  // vertical
        v(2, 3, d),  v(5, 6, d),   // diagonal
    };
    // Shallow (0,0)-(6,2): y = x/3 -> 0 0 1 1 1 2 2. Steep (7,1)-(5,7): x = 7 - (y-1)/3 ->
    // 7 7 6 6 6 5 5. Backwards (3,7)-(0,5): y = 7 - 2(3-x)/3 -> x 3: 7, 2: 6.33, 1: 5.67, 0: 5.
    const std::vector<RulesVertex> slanted = {
        v(0, 0, s), v(6, 2, s), v(7, 1, t), v(5, 7, t), v(3, 7, r), v(0, 5, r),
    };
    struct Case {
        const char* name;
        const std::vector<RulesVertex>* lines;
        DWORD lastPixel;
        RulesPicture picture;
    };
    const Case cases[] = {
        {"straight, last pixel",
         &straight,
         1,
         {"........", ".HHHHHH.", "V.......", "V.D.....", "V..D....", "V...D...", "V....D..",
          "........"}},
        {"straight, no last pixel",
         &straight,
         0,
         {"........", ".HHHHH..", "V.......", "V.D.....", "V..D....", "V...D...", "........",
          "........"}},
        {"slanted, last pixel",
         &slanted,
         1,
         {"SS......", "..SSS..T", ".....SST", "......T.", "......T.", "R.....T.", ".RR..T..",
          "...R.T.."}},
        {"slanted, no last pixel",
         &slanted,
         0,
         {"SS......", "..SSS..T", ".....S.T", "......T.", "......T.", "......T.", ".RR..T..",
          "...R...."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setState(D3DRS_LASTPIXEL, c.lastPixel);
        clear(kRulesBlack);
        draw(D3DPT_LINELIST, *c.lines, static_cast<UINT>(c.lines->size() / 2));
        expectPicture(
            c.picture,
            {{'.', kRulesBlack}, {'H', h}, {'V', ve}, {'D', d}, {'S', s}, {'T', t}, {'R', r}});
    }
}

// A strip (1,1) -> (6,1) -> (6,6) -> (1,6), added: without the last pixel each joint is drawn
// once (by the next segment); with it, the two inner joints twice and the far end once.
TEST_F(RasterRules, LineStripJointsAndLastPixel) {
    constexpr D3DCOLOR one = 0x20202020u, two = 0x40404040u;
    auto v = [](float x, float y) { return RulesVertex{x, y, 0, 1, one, 0, 0}; };
    setState(D3DRS_ALPHABLENDENABLE, 1);
    setState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    setState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    struct Case {
        DWORD lastPixel;
        RulesPicture picture;
    };
    const Case cases[] = {
        {0,
         {"........", ".111111.", "......1.", "......1.", "......1.", "......1.", "..11111.",
          "........"}},
        {1,
         {"........", ".111112.", "......1.", "......1.", "......1.", "......1.", ".111112.",
          "........"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastPixel);
        setState(D3DRS_LASTPIXEL, c.lastPixel);
        clear(kRulesBlack);
        draw(D3DPT_LINESTRIP, {v(1, 1), v(6, 1), v(6, 6), v(1, 6)}, 3);
        expectPicture(c.picture, {{'.', kRulesBlack}, {'1', one}, {'2', two}});
    }
}

// Each point is one pixel, (floor(x + 0.5), floor(y + 0.5)); points off the target draw nothing.
TEST_F(RasterRules, PointsAreSinglePixels) {
    const D3DCOLOR a = 0xFF112233u, b = 0xFF445566u, c = 0xFF778899u, e = 0xFFAABBCCu;
    clear(kRulesBlack);
    draw(D3DPT_POINTLIST,
         {
             {1.0f, 1.0f, 0, 1, a, 0, 0},
             {3.4f, 2.6f, 0, 1, b, 0, 0},             // (3, 3)
             {6.45f, 5.55f, 0, 1, c, 0, 0},           // (6, 6)
             {-0.6f, 4.0f, 0, 1, 0xFFFFFFFFu, 0, 0},  // x -1: off
             {7.4f, 0.2f, 0, 1, e, 0, 0},             // (7, 0)
             {2.0f, 7.6f, 0, 1, 0xFFFFFFFFu, 0, 0},   // y 8: off
         },
         6);
    expectPicture({".......e", ".a......", "........", "...b....", "........", "........",
                   "......c.", "........"},
                  {{'.', kRulesBlack}, {'a', a}, {'b', b}, {'c', c}, {'e', e}});
}

}  // namespace
}  // namespace d3d9::testing
