// assembleVertices against raster::draw: the lists it gives, drawn as plain lists, draw the same
// bytes as the original call (strips, fans, indices, dropped primitives, culling by winding).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/raster.h"

namespace d3d9_raster_assemble_test {
namespace {

using namespace d3d9;
using namespace d3d9::raster;

// Eight packed floats, 32 bytes: kAsDecl reads the position at offset 0 and the colour at 16, so
// the field order and those offsets must change together.
struct AsVertex {
    float x, y, z, w;
    float r, g, b, a;
};
// POSITIONT marks the positions as already in screen space, which is why the test expects
// pretransformed to be set. There is no end marker, so elementCount has to say 2.
const D3DVERTEXELEMENT9 kAsDecl[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                     {0, 16, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_COLOR, 0}};

struct AsCase {
    const char* name;
    D3DPRIMITIVETYPE type;
    UINT primitiveCount;
    std::vector<std::uint16_t> indices;  // empty: not indexed
    // Counted after unrolling and after drops: a strip of 6 triangles gives 18, not the 8 vertices
    // it reads.
    std::size_t expectedVertices;
};

class RasterAssemble : public ::testing::TestWithParam<AsCase> {};

// Draws one call into a fresh 32 x 32 target cleared to zero and returns its bytes, so that two
// calls can be compared whole. The state only borrows the vertices, indices and render states,
// which all outlive the draw. Empty indices mean a plain, non-indexed call.
std::vector<std::uint8_t> drawInto(const std::vector<AsVertex>& verts, D3DPRIMITIVETYPE type,
                                   UINT count, const std::vector<std::uint16_t>& indices,
                                   DWORD cull) {
    std::vector<std::uint8_t> pixels(32 * 32 * 4, 0);
    DWORD states[D3DRS_COUNT];
    defaultRenderStates(states);
    states[D3DRS_CULLMODE] = cull;
    states[D3DRS_ALPHABLENDENABLE] = 1;  // overlaps show: each draw adds
    states[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    states[D3DRS_DESTBLEND] = D3DBLEND_ONE;
    DrawState s;
    s.renderStates = states;
    s.viewport = {0, 0, 32, 32, 0.0f, 1.0f};
    s.colour[0] = {pixels.data(), 32 * 4, 32, 32, D3DFMT_A8R8G8B8};
    s.elements = kAsDecl;
    s.elementCount = 2;
    s.streams[0] = {reinterpret_cast<const std::uint8_t*>(verts.data()),
                    verts.size() * sizeof(AsVertex), 0, sizeof(AsVertex)};
    s.shading.stages[0].colorOp = D3DTOP_DISABLE;
    s.indices = indices.empty() ? nullptr : reinterpret_cast<const std::uint8_t*>(indices.data());
    s.indexBytes = indices.size() * 2;
    DrawCall call;
    call.type = type;
    call.primitiveCount = count;
    call.indexed = !indices.empty();
    draw(s, call);
    return pixels;
}

// Unrolls the call once, then draws both the call and its unrolled lists under each cull mode and
// compares every byte of the two targets.
TEST_P(RasterAssemble, ListsDrawWhatTheCallDraws) {
    const AsCase& c = GetParam();
    // Eight vertices around a ring, colours small enough that overlaps add without saturating.
    std::vector<AsVertex> verts;
    const float xs[8] = {3.5f, 28.5f, 4.5f, 29.5f, 2.5f, 27.5f, 15.5f, 30.5f};
    const float ys[8] = {2.5f, 4.5f, 14.5f, 12.5f, 26.5f, 28.5f, 16.5f, 20.5f};
    for (int i = 0; i < 8; ++i)
        verts.push_back({xs[i], ys[i], 0.5f, 1.0f, 0.1f * (i + 1) / 8.0f, 0.05f, 0.02f, 0.1f});
    // Render states, viewport and target are left out here, unlike in drawInto: assembly needs
    // only the vertex layout, the streams and the indices.
    DrawState s;
    s.elements = kAsDecl;
    s.elementCount = 2;
    s.streams[0] = {reinterpret_cast<const std::uint8_t*>(verts.data()),
                    verts.size() * sizeof(AsVertex), 0, sizeof(AsVertex)};
    s.indices =
        c.indices.empty() ? nullptr : reinterpret_cast<const std::uint8_t*>(c.indices.data());
    s.indexBytes = c.indices.size() * 2;
    DrawCall call;
    call.type = c.type;
    call.primitiveCount = c.primitiveCount;
    call.indexed = !c.indices.empty();
    AssembledVertices out;
    assembleVertices(s, call, out);
    EXPECT_TRUE(out.pretransformed);
    // Checked apart from the pixels, since a primitive that is culled or covers nothing could go
    // missing without changing the picture.
    ASSERT_EQ(out.vertices.size(), c.expectedVertices);
    std::vector<AsVertex> lists;
    // Packs the fetched values back into the layout of kAsDecl. The positions are pre-transformed,
    // so they can go through the same declaration a second time.
    for (const VertexInput& v : out.vertices)
        lists.push_back({v.position[0], v.position[1], v.position[2], v.position[3],
                         v.varyings[kColor0], v.varyings[kColor0 + 1], v.varyings[kColor0 + 2],
                         v.varyings[kColor0 + 3]});
    const PrimitiveKind expectedKind = c.type == D3DPT_POINTLIST ? PrimitiveKind::kPoints
                                       : c.type == D3DPT_LINELIST || c.type == D3DPT_LINESTRIP
                                           ? PrimitiveKind::kLines
                                           : PrimitiveKind::kTriangles;
    ASSERT_EQ(out.kind, expectedKind);
    const D3DPRIMITIVETYPE listType = expectedKind == PrimitiveKind::kPoints  ? D3DPT_POINTLIST
                                      : expectedKind == PrimitiveKind::kLines ? D3DPT_LINELIST
                                                                              : D3DPT_TRIANGLELIST;
    // Vertices per listed primitive. Assembly appends whole primitives, so the division below
    // leaves no remainder: 18 vertices make 6 triangles.
    const UINT per = expectedKind == PrimitiveKind::kPoints  ? 1
                     : expectedKind == PrimitiveKind::kLines ? 2
                                                             : 3;
    // Without culling, a triangle with reversed winding could still fill the same pixels. The two
    // culling modes make a wrong vertex order in odd strip triangles show.
    for (DWORD cull : {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW}) {
        const auto original = drawInto(verts, c.type, c.primitiveCount, c.indices, cull);
        const auto unrolled =
            drawInto(lists, listType, static_cast<UINT>(lists.size() / per), {}, cull);
        EXPECT_EQ(original, unrolled) << c.name << ", cull " << cull;
    }
}

// The ring has 8 vertices, so a strip of 9 triangles stops after 6: the seventh needs vertex 8.
// Index 99 spoils only the second of three triangles, leaving 6 vertices. Five indices hold 3
// strip triangles, and the fourth would need a sixth index, so 9 vertices remain.
INSTANTIATE_TEST_SUITE_P(
    Calls, RasterAssemble,
    ::testing::Values(
        AsCase{"list", D3DPT_TRIANGLELIST, 2, {}, 6},
        AsCase{"strip", D3DPT_TRIANGLESTRIP, 6, {}, 18},
        AsCase{"fan", D3DPT_TRIANGLEFAN, 6, {}, 18},
        AsCase{"strip past the stream stops", D3DPT_TRIANGLESTRIP, 9, {}, 18},
        AsCase{"indexed, a bad index drops one",
               D3DPT_TRIANGLELIST,
               3,
               {0, 1, 2, 3, 99, 4, 5, 6, 7},
               6},
        AsCase{"indexed strip past the indices stops", D3DPT_TRIANGLESTRIP, 5, {7, 6, 5, 4, 3}, 9},
        AsCase{"line strip", D3DPT_LINESTRIP, 7, {}, 14},
        AsCase{"points", D3DPT_POINTLIST, 8, {}, 8}),
    [](const ::testing::TestParamInfo<AsCase>& param) {
        // Test names may not hold spaces or commas, so each such character becomes an underscore:
        // "line strip" turns into "line_strip". Case names must stay distinct after this.
        std::string n = param.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

}  // namespace
}  // namespace d3d9_raster_assemble_test
