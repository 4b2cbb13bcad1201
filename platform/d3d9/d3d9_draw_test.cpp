// Tests of the device's draws: the bindings the rasteriser sees, the NoDraw notes, the rasterise
// switch and the frames Present keeps.
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9_test_support.h"
#include "platform/d3d9/programs.h"
#include "platform/d3d9/snapshots.h"
#include "testing/code_blob_writer.h"

namespace d3d9 {
namespace {

using testing::DeviceTest;
using testing::logName;
using testing::pixel32;

// Both constants are 0xAARRGGBB. They differ in every colour channel, so a pixel that shows the
// wrong one fails its comparison. The shader test spells kDrawColour out again as the vertex bytes
// 0x33, 0x66, 0x99, 0xFF, so a change here has to be made there too.
constexpr D3DCOLOR kDrawClear = 0xFF102030u;
constexpr D3DCOLOR kDrawColour = 0xFF336699u;

// Pre-transformed vertex of the fixed-function path.
struct DrawTVertex {
    // The field order is a binary layout: position at byte 0, colour at 16, texture coordinates at
    // 20, 28 bytes in all. tDeclaration() repeats these offsets and the draws pass
    // sizeof(DrawTVertex) as the stride, so the three have to change together.
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

// Fixture that holds one reference on the back buffer and one on each object given to keep(), and
// drops them before the base class tears down. Tests can therefore leave at any ASSERT without
// releasing what they have already kept.
class DrawTest : public DeviceTest {
protected:
    // The base SetUp has to run first, since the back buffer is fetched from the device.
    // GetBackBuffer hands out a counted reference, which TearDown gives back.
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    }
    // The references go before DeviceTest::TearDown, so the fixture holds none of the device's
    // objects by then. The null test on back covers a SetUp that failed and a test that dropped
    // the buffer itself.
    void TearDown() override {
        for (IUnknown* o : made) o->Release();
        if (back) back->Release();
        DeviceTest::TearDown();
    }
    // Takes over the caller's reference without adding one, and returns the pointer with its own
    // type so that calls can be nested. An object passed here must not be released by the test as
    // well, unless it is also taken out of 'made'.
    template <class T>
    T* keep(T* object) {
        made.push_back(object);
        return object;
    }
    // Returns a buffer filled with a copy of the data and already kept, so callers may pass a
    // local array. The checks are EXPECT because Google Test's ASSERT macros only work in
    // functions that return void.
    IDirect3DVertexBuffer9* vertexBuffer(const void* data, UINT bytes) {
        IDirect3DVertexBuffer9* vb = nullptr;
        EXPECT_EQ(device->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
        void* p = nullptr;
        // A lock of offset 0 and size 0 means the whole buffer.
        EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
        std::memcpy(p, data, bytes);
        vb->Unlock();
        return keep(vb);
    }
    // The vector is taken by value so that the end marker can be appended to a private copy;
    // callers list just the real elements.
    IDirect3DVertexDeclaration9* declaration(std::vector<D3DVERTEXELEMENT9> elements) {
        elements.push_back(D3DDECL_END());
        IDirect3DVertexDeclaration9* d = nullptr;
        EXPECT_EQ(device->CreateVertexDeclaration(elements.data(), &d), D3D_OK);
        return keep(d);
    }
    IDirect3DVertexDeclaration9* tDeclaration() {
        return declaration({{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                            {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                            {0, 20, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}});
    }
    // Binds a strip quad covering pixels [left, right) x [top, bottom) of one colour, its
    // corners shifted by half a pixel; the stage passes the diffuse colour on.
    void bindColourQuad(float left, float top, float right, float bottom, D3DCOLOR colour) {
        // Direct3D 9 puts pixel centres at whole coordinates, so the shift moves the edges between
        // centres. With left 2 and right 6 the edges lie at 1.5 and 5.5 and enclose the centres 2,
        // 3, 4 and 5, which is the half-open range [2, 6). The corners run top left, top right,
        // bottom left, bottom right, as a strip needs.
        const DrawTVertex quad[4] = {{left - 0.5f, top - 0.5f, 0, 1, colour, 0, 0},
                                     {right - 0.5f, top - 0.5f, 0, 1, colour, 1, 0},
                                     {left - 0.5f, bottom - 0.5f, 0, 1, colour, 0, 1},
                                     {right - 0.5f, bottom - 0.5f, 0, 1, colour, 1, 1}};
        // Each call makes a new declaration and a new buffer, which stay alive until the kept
        // objects are released. Object numbers in the call log can therefore differ between two
        // otherwise equal calls.
        device->SetVertexDeclaration(tDeclaration());
        device->SetStreamSource(0, vertexBuffer(quad, sizeof quad), 0, sizeof(DrawTVertex));
        // SELECTARG1 with DIFFUSE replaces the stage's default, which modulates with the texture,
        // for colour and alpha alike. The states stay set on the device after the draw.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    }
    // Draws the four bound vertices as two triangles in a scene of its own. An ASSERT that fails
    // here leaves just this helper, and the calling test carries on. The draw shows up in the log
    // as DrawPrimitive(5,0,2), 5 being the value of D3DPT_TRIANGLESTRIP.
    void drawStrip() {
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
    }
    // Every pixel of the back buffer: 'inside' within [left, right) x [top, bottom), else
    // 'outside'.
    void expectRectangle(IDirect3DSurface9* s, int left, int top, int right, int bottom,
                         D3DCOLOR inside, D3DCOLOR outside) {
        // An empty rectangle such as (0, 0, 0, 0) has no inside, so the whole surface must then
        // show 'outside' and the 'inside' colour is not used. The first wrong pixel ends the
        // check, which keeps a bad frame from flooding the output.
        for (UINT y = 0; y < s->height(); ++y)
            for (UINT x = 0; x < s->width(); ++x) {
                // The coordinates are cast to int because the bounds are signed; compared as
                // unsigned, a negative bound would turn into a huge value.
                const bool in =
                    int(x) >= left && int(x) < right && int(y) >= top && int(y) < bottom;
                ASSERT_EQ(pixel32(s, x, y), in ? inside : outside) << "pixel " << x << "," << y;
            }
    }
    IDirect3DSurface9* back = nullptr;
    // Held as IUnknown because buffers, shaders, textures and constant tables share just that
    // base, and Release is all the fixture needs from them.
    std::vector<IUnknown*> made;
};

// The call log with object numbers taken out, so that two devices' logs compare.
std::vector<std::string> drawLogShape(const std::vector<std::string>& log) {
    // Works line by line and drops the digits that directly follow a '#': "SetRenderTarget(1,#12)"
    // becomes "SetRenderTarget(1,#)". Other numbers, such as the 1 here, stay and are still
    // compared.
    std::vector<std::string> out;
    for (const std::string& line : log) {
        std::string shape;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // The '#' itself is copied before the digits are skipped, so the place of an object
            // stays visible. The inner loop stops on the last digit and the outer ++i then steps
            // past it.
            shape += line[i];
            const bool numbered = line[i] == '#' && i + 1 < line.size() && line[i + 1] >= '0' &&
                                  line[i + 1] <= '9';
            if (!numbered) continue;
            while (i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9') ++i;
        }
        out.push_back(std::move(shape));
    }
    return out;
}

// Runs the same clear and draw twice on one device, first with the switch off and then on. The
// pixels must differ between the rounds while the logs agree.
TEST_F(DrawTest, FixedFunctionQuadDrawsOnlyWhenRasterising) {
    std::vector<std::string> logs[2];
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "rasterising" : "not rasterising");
        device->script().rasterize = on;
        // The log is emptied before the clear so that both rounds record the same span of calls.
        device->clearCallLog();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kDrawClear, 1.0f, 0);
        bindColourQuad(2, 1, 6, 4, kDrawColour);
        drawStrip();
        // The bool serves as the index: logs[0] is the round without rasterising, logs[1] the one
        // with it. The second round binds newly made objects, so the raw logs could differ in
        // object numbers alone; drawLogShape removes those.
        logs[on] = drawLogShape(device->callLog());
        if (on)
            expectRectangle(back, 2, 1, 6, 4, kDrawColour, kDrawClear);
        else
            expectRectangle(back, 0, 0, 0, 0, kDrawColour, kDrawClear);
    }
    EXPECT_EQ(logs[0], logs[1]) << "the switch never changes the call log";
}

TEST_F(DrawTest, IndexedTexturedDrawReadsItsIndicesVerticesAndTexture) {
    device->script().rasterize = true;
    // 2 x 2 texture, point sampled over a 4 x 4 quad: each texel covers a 2 x 2 block.
    const D3DCOLOR texels[4] = {0xFF0000FFu, 0xFF00FF00u, 0x80FF0000u, 0xFFFFFFFFu};
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(
        device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
        D3D_OK);
    keep(texture);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
    // Rows are stepped by Pitch, since a locked row may be longer than its 8 bytes of texels. For
    // i = 3 the row is 1 and the column 1, so the texel goes to byte Pitch + 4.
    for (int i = 0; i < 4; ++i)
        std::memcpy(static_cast<std::uint8_t*>(lr.pBits) + (i / 2) * lr.Pitch + (i % 2) * 4,
                    &texels[i], 4);
    texture->UnlockRect(0);
    // Vertices 2..5 hold the quad (base vertex 2); indices start at index 3.
    DrawTVertex vertices[6] = {};
    // These edges enclose the pixel centres 8 to 11 in both directions. Vertices 0 and 1 stay
    // zeroed, so a draw that left out the base vertex would pick up corners at the origin instead
    // of the quad.
    const float left = 7.5f, top = 7.5f, right = 11.5f, bottom = 11.5f;
    vertices[2] = {left, top, 0, 1, 0xFFFFFFFFu, 0, 0};
    vertices[3] = {right, top, 0, 1, 0xFFFFFFFFu, 1, 0};
    vertices[4] = {left, bottom, 0, 1, 0xFFFFFFFFu, 0, 1};
    vertices[5] = {right, bottom, 0, 1, 0xFFFFFFFFu, 1, 1};
    device->SetVertexDeclaration(tDeclaration());
    device->SetStreamSource(0, vertexBuffer(vertices, sizeof vertices), 0, sizeof(DrawTVertex));
    device->SetTexture(0, texture);
    // The argument states are left at their Direct3D 9 default, under which argument 1 is the
    // texture, so SELECTARG1 shows the texel and ignores the white vertex colour. The sampler
    // filters are likewise at their default, point.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    // The leading three 3s are a decoy that a start index of 3 skips. The rest, 0 1 2 and 2 1 3,
    // become vertices 2 3 4 and 4 3 5 once the base vertex 2 is added. Read from the front, the
    // first triangle would collapse to a single point and one half of the quad would be missing.
    const std::uint32_t indices[9] = {3, 3, 3, 0, 1, 2, 2, 1, 3};
    for (D3DFORMAT format : {D3DFMT_INDEX16, D3DFMT_INDEX32}) {
        SCOPED_TRACE(format == D3DFMT_INDEX16 ? "16-bit indices" : "32-bit indices");
        const UINT size = format == D3DFMT_INDEX16 ? 2 : 4;
        IDirect3DIndexBuffer9* ib = nullptr;
        ASSERT_EQ(device->CreateIndexBuffer(9 * size, 0, format, D3DPOOL_MANAGED, &ib, nullptr),
                  D3D_OK);
        keep(ib);
        void* p = nullptr;
        ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
        for (int i = 0; i < 9; ++i) {
            // The index values are at most 3, so narrowing them to 16 bits loses nothing. The
            // buffer must hold elements of exactly the declared size, or the draw would read the
            // two halves of one index as two.
            if (size == 2) {
                const auto v = static_cast<std::uint16_t>(indices[i]);
                std::memcpy(static_cast<std::uint8_t*>(p) + i * 2, &v, 2);
            } else {
                std::memcpy(static_cast<std::uint8_t*>(p) + i * 4, &indices[i], 4);
            }
        }
        ib->Unlock();
        device->SetIndices(ib);
        // Cleared in both rounds, so the second format cannot pass on pixels left by the first.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kDrawClear, 1.0f, 0);
        // The draw below passes 0 as the lowest index and 1 as the vertex count, although its
        // indices reach from 0 to 3.
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        // minIndex and vertexCount are hints: wrong ones change nothing.
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 2, 0, 1, 3, 2), D3D_OK);
        device->EndScene();
        for (UINT y = 0; y < back->height(); ++y)
            for (UINT x = 0; x < back->width(); ++x) {
                // The range test comes before the subtraction because x and y are unsigned and
                // would wrap below 8. Integer division then picks the texel: pixel (10, 9) gives 1
                // / 2 * 2 + 2 / 2 = 1, the green one, and pixel (11, 11) gives 2 + 1 = 3.
                D3DCOLOR want = kDrawClear;
                if (x >= 8 && x < 12 && y >= 8 && y < 12)
                    want = texels[(y - 8) / 2 * 2 + (x - 8) / 2];
                ASSERT_EQ(pixel32(back, x, y), want) << "pixel " << x << "," << y;
            }
    }
}

TEST_F(DrawTest, ShaderDrawTakesItsMatrixFromTheConstantTable) {
    device->script().rasterize = true;
    // Clip space from pixels for the 64 x 32 buffer, for row vectors: x / 32 - 1, 1 - y / 16.
    D3DXMATRIX toClip{};
    // The translation sits in row 3, as row vectors need, and y is negated because clip space
    // points up while pixel rows go down. For example x = 20.5 becomes -0.359375 and y = 9.5
    // becomes 0.40625, which the viewport maps back to 20.5 and 9.5.
    toClip.m[0][0] = 1.0f / 32;
    toClip.m[1][1] = -1.0f / 16;
    toClip.m[2][2] = 1;
    toClip.m[3][0] = -1;
    toClip.m[3][1] = 1;
    toClip.m[3][3] = 1;
    // The name in this table entry has to match the one looked up below, as the matrix reaches the
    // program through that lookup.
    const std::vector<std::uint8_t> vsBlob = z64test::codeBlobWithProgram(
        false, 3, 0, {{"mW2P", 2, 3, 3, 0, 4, 4, 4, 1}}, {kVertexTransform, 0, kNoRegister});
    const std::vector<std::uint8_t> psBlob =
        z64test::codeBlobWithProgram(true, 3, 0, {}, {kPixelColor});
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    ASSERT_EQ(device->CreateVertexShader(reinterpret_cast<const DWORD*>(vsBlob.data()),
                                         static_cast<UINT>(vsBlob.size()), &vs),
              D3D_OK);
    keep(vs);
    ASSERT_EQ(device->CreatePixelShader(reinterpret_cast<const DWORD*>(psBlob.data()),
                                        static_cast<UINT>(psBlob.size()), &ps),
              D3D_OK);
    keep(ps);
    ID3DXConstantTable* table = nullptr;
    ASSERT_EQ(D3DXGetShaderConstantTable(reinterpret_cast<const DWORD*>(vsBlob.data()),
                                         static_cast<UINT>(vsBlob.size()), &table),
              D3D_OK);
    keep(table);
    // SetMatrix writes to the device's constant registers, which do not belong to a shader object.
    // That is why it can run before SetVertexShader and still take effect in the draw.
    ASSERT_EQ(table->SetMatrix(device, table->GetConstantByName(0, "mW2P"), &toClip), D3D_OK);

    struct Vertex {
        float x, y, z, w;
        // UBYTE4N reads the bytes in memory order, red first, whereas a D3DCOLOR lies in memory
        // blue first. The bytes 33 66 99 FF therefore come out as 0xFF336699, which is
        // kDrawColour.
        std::uint8_t rgba[4];
    };
    const Vertex quad[4] = {{20.5f, 9.5f, 0.5f, 1, {0x33, 0x66, 0x99, 0xFF}},
                            {30.5f, 9.5f, 0.5f, 1, {0x33, 0x66, 0x99, 0xFF}},
                            {20.5f, 12.5f, 0.5f, 1, {0x33, 0x66, 0x99, 0xFF}},
                            {30.5f, 12.5f, 0.5f, 1, {0x33, 0x66, 0x99, 0xFF}}};
    device->SetVertexDeclaration(
        declaration({{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
                     {0, 16, D3DDECLTYPE_UBYTE4N, 0, D3DDECLUSAGE_COLOR, 0}}));
    device->SetStreamSource(0, vertexBuffer(quad, sizeof quad), 0, sizeof(Vertex));
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kDrawClear, 1.0f, 0);
    device->clearCallLog();
    drawStrip();
    // The edges 20.5 to 30.5 and 9.5 to 12.5 enclose the centres 21 to 30 and 10 to 12. A matrix
    // that was lost or transposed would not put the quad there.
    expectRectangle(back, 21, 10, 31, 13, kDrawColour, kDrawClear);
    for (const std::string& line : device->callLog())
        EXPECT_EQ(line.find("NoDraw"), std::string::npos) << line;
}

// A distinct colour for every texel of a 64 x 32 texture.
D3DCOLOR screenQuadTexel(UINT x, UINT y) {
    // Red alone identifies the column and green the row: 63 * 4 = 252 and 31 * 8 = 248 both fit in
    // a byte, so no two texels are equal. Blue can exceed a byte, (63 + 31) * 3 = 282, and is
    // masked so that it does not spill into green. Texel (3, 2) is 0xFF0C100F.
    return 0xFF000000u | (x * 4) << 16 | (y * 8) << 8 | ((x + y) * 3 & 0xFFu);
}

// The full-target quad of the post effects (positions and texture coordinates 0..1 in a strip,
// counter-clockwise, so culling is off) through the screen-quad and copy programs, over a
// 64 x 32 texture of distinct texels.
TEST_F(DrawTest, ScreenQuadCopiesItsTextureTexelForPixel) {
    device->script().rasterize = true;
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(
        device->CreateTexture(64, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
        D3D_OK);
    keep(texture);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < 32; ++y)
        for (UINT x = 0; x < 64; ++x) {
            const D3DCOLOR c = screenQuadTexel(x, y);
            std::memcpy(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &c, 4);
        }
    texture->UnlockRect(0);

    const std::vector<std::uint8_t> vsBlob = z64test::codeBlobWithProgram(
        false, 3, 0, {{"g_vPosOffset", 2, 1, 3, 0, 1, 1, 4}, {"g_vTexParam", 2, 1, 3, 1, 1, 1, 4}},
        {kVertexScreenQuad, 0, 1});
    const std::vector<std::uint8_t> psBlob = z64test::codeBlobWithProgram(
        true, 2, 0, {{"s_scene", 3, 4, 10, 0, 1, 1, 1}}, {kPixelCopy, 0});
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    ASSERT_EQ(device->CreateVertexShader(reinterpret_cast<const DWORD*>(vsBlob.data()),
                                         static_cast<UINT>(vsBlob.size()), &vs),
              D3D_OK);
    keep(vs);
    ASSERT_EQ(device->CreatePixelShader(reinterpret_cast<const DWORD*>(psBlob.data()),
                                        static_cast<UINT>(psBlob.size()), &ps),
              D3D_OK);
    keep(ps);
    const float quad[4][6] = {{0, 0, 0.5f, 1, 0, 0},
                              {0, 1, 0.5f, 1, 0, 1},
                              {1, 0, 0.5f, 1, 1, 0},
                              {1, 1, 0.5f, 1, 1, 1}};
    device->SetVertexDeclaration(
        declaration({{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
                     {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}}));
    device->SetStreamSource(0, vertexBuffer(quad, sizeof quad), 0, sizeof quad[0]);
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    device->SetTexture(0, texture);
    // Clamping matters at the border: with the default wrap mode, a linear sample at coordinate 0
    // would blend in texels from the opposite edge.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    struct QuadCase {
        const char* name;
        // Both are handed to the vertex program as they stand. In 'rect' the first pair scales the
        // texture coordinate and the second pair is then added, so {0.5, 0.5, 0.25, 0.25} selects
        // 0.25 to 0.75 in each direction.
        float offset[4], rect[4];
        DWORD filter;
        // The texel pixel (x, y) must show; nullptr: only that some pixel differs from the
        // texel of the same place.
        D3DCOLOR (*expected)(UINT x, UINT y);
    };
    // In the rectangle case pixel 5 samples at texel position 16 + 5.5 / 2 = 18.75, inside texel
    // 18, which is 16 + 5 / 2 in integers. In the last case pixel x samples at x / 64, the border
    // between texels x - 1 and x, so linear filtering averages the two.
    const QuadCase cases[] = {
        // Half a pixel back: texel centres on pixel centres, so even linear filtering copies.
        {"half-pixel offset, linear", {-0.5f / 64, -0.5f / 32, 0, 0}, {1, 1, 0, 0},
         D3DTEXF_LINEAR, screenQuadTexel},
        {"half-pixel offset, point", {-0.5f / 64, -0.5f / 32, 0, 0}, {1, 1, 0, 0},
         D3DTEXF_POINT, screenQuadTexel},
        // The middle quarter, magnified twice: pixel (x, y) shows texel (16 + x/2, 8 + y/2).
        {"texture rectangle", {-0.5f / 64, -0.5f / 32, 0, 0}, {0.5f, 0.5f, 0.25f, 0.25f},
         D3DTEXF_POINT,
         [](UINT x, UINT y) { return screenQuadTexel(16 + x / 2, 8 + y / 2); }},
        // Without the shift, linear filtering mixes neighbouring texels.
        {"no offset, linear", {0, 0, 0, 0}, {1, 1, 0, 0}, D3DTEXF_LINEAR, nullptr},
    };
    ID3DXConstantTable* table = nullptr;
    ASSERT_EQ(D3DXGetShaderConstantTable(reinterpret_cast<const DWORD*>(vsBlob.data()),
                                         static_cast<UINT>(vsBlob.size()), &table),
              D3D_OK);
    keep(table);
    for (const QuadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const D3DXVECTOR4 offset{c.offset[0], c.offset[1], c.offset[2], c.offset[3]};
        const D3DXVECTOR4 rect{c.rect[0], c.rect[1], c.rect[2], c.rect[3]};
        // Both constants are written for every case, because the device keeps the values of the
        // case before.
        ASSERT_EQ(table->SetVector(device, table->GetConstantByName(0, "g_vPosOffset"), &offset),
                  D3D_OK);
        ASSERT_EQ(table->SetVector(device, table->GetConstantByName(0, "g_vTexParam"), &rect),
                  D3D_OK);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, c.filter);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, c.filter);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kDrawClear, 1.0f, 0);
        drawStrip();
        int differing = 0;
        for (UINT y = 0; y < back->height(); ++y) {
            for (UINT x = 0; x < back->width(); ++x) {
                // A case without an expected function is compared with the plain copy, so that its
                // differences can be counted.
                const D3DCOLOR want = c.expected ? c.expected(x, y) : screenQuadTexel(x, y);
                if (pixel32(back, x, y) == want) continue;
                ++differing;
                // With an expected function this fails at the first mismatch; without one the
                // pointer is null, the assertion holds and the loop goes on counting.
                ASSERT_FALSE(c.expected) << "pixel " << x << "," << y << ": "
                                         << pixel32(back, x, y) << " not " << want;
            }
        }
        if (!c.expected) {
            EXPECT_GT(differing, 0);
        }
    }
}

TEST_F(DrawTest, UnknownProgramsAndFormatsAreNotedOnceAndUnknownProgramsDrawNothing) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "rasterising" : "not rasterising");
        // A fresh device each round: format notes are once per device.
        if (on) {
            // Everything taken from the old device has to go first, since the ASSERT on Release
            // below demands that no reference is left. The list is emptied and back set to null so
            // that TearDown does not release them a second time, even if an ASSERT ends the test
            // before the new buffer is fetched.
            for (IUnknown* o : made) o->Release();
            made.clear();
            back->Release();
            back = nullptr;
            ASSERT_EQ(device->Release(), 0u);
            D3DPRESENT_PARAMETERS p = testing::windowedParams();
            ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                        D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
                      D3D_OK);
            // The recreated device needs its log switched on here, as the comparison at the end of
            // the round reads it.
            device->enableCallLog();
            ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        }
        device->script().rasterize = on;
        const std::vector<std::uint8_t> unknown =
            z64test::codeBlobWithProgram(false, 3, 0, {}, {0x12345678u, 1, 2});
        const std::vector<std::uint8_t> empty = z64test::codeBlobWithProgram(true, 3, 0, {}, {});
        // Two shader objects made from one blob show that the note is given once for each object
        // rather than once for each program number.
        IDirect3DVertexShader9* vs[2] = {};
        for (auto*& s : vs) {
            ASSERT_EQ(device->CreateVertexShader(reinterpret_cast<const DWORD*>(unknown.data()),
                                                 static_cast<UINT>(unknown.size()), &s),
                      D3D_OK);
            keep(s);
        }
        IDirect3DPixelShader9* ps = nullptr;
        ASSERT_EQ(device->CreatePixelShader(reinterpret_cast<const DWORD*>(empty.data()),
                                            static_cast<UINT>(empty.size()), &ps),
                  D3D_OK);
        keep(ps);
        IDirect3DSurface9* target565 = nullptr;
        ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_R5G6B5, D3DMULTISAMPLE_NONE, 0, 0,
                                             &target565, nullptr),
                  D3D_OK);
        keep(target565);
        IDirect3DSurface9* depthF = nullptr;
        ASSERT_EQ(device->CreateDepthStencilSurface(64, 32, D3DFMT_D24FS8, D3DMULTISAMPLE_NONE, 0,
                                                    0, &depthF, nullptr),
                  D3D_OK);
        keep(depthF);
        // The names are taken anew in each round, because the objects and the device behind them
        // are new.
        const std::string vs0 = logName(vs[0]);
        const std::string vs1 = logName(vs[1]);
        const std::string ps0 = logName(ps);

        device->Clear(0, nullptr, D3DCLEAR_TARGET, kDrawClear, 1.0f, 0);
        bindColourQuad(2, 1, 6, 4, kDrawColour);
        device->SetVertexShader(vs[0]);
        // Emptied after the set-up calls, so that the expected list can start at the first
        // BeginScene.
        device->clearCallLog();
        drawStrip();
        drawStrip();
        // Both bound programs are now unknown and neither object has been noted, so one draw
        // yields two notes, vertex shader first.
        device->SetVertexShader(vs[1]);
        device->SetPixelShader(ps);
        drawStrip();
        // The unknown pixel shader is still bound, so this draw too leaves the target alone, but
        // it adds no note because that shader was noted before.
        device->SetVertexShader(nullptr);
        drawStrip();
        // Checks the four draws so far in one go. Reading the pixels adds nothing to the log,
        // which is why it can stand between logged calls.
        expectRectangle(back, 0, 0, 0, 0, 0, kDrawClear);
        device->SetPixelShader(nullptr);
        // The formats show up in the notes by their D3DFORMAT values, 23 for R5G6B5 and 83 for
        // D24FS8. The second of the two draws must stay without notes.
        device->SetRenderTarget(1, target565);
        device->SetDepthStencilSurface(depthF);
        drawStrip();
        drawStrip();
        // The draw with known (fixed-function) stages still draws target 0.
        if (on)
            expectRectangle(back, 2, 1, 6, 4, kDrawColour, kDrawClear);
        else
            expectRectangle(back, 0, 0, 0, 0, 0, kDrawClear);
        const std::string draw = "DrawPrimitive(5,0,2)";
        // The whole sequence is compared, so it fixes where a note stands, directly after its
        // draw, as well as its text. The same list serves both rounds: the notes do not depend on
        // the rasterise switch.
        const std::vector<std::string> expected = {
            "BeginScene",
            draw,
            "NoDraw(program 0x12345678 of " + vs0 + ")",
            "EndScene",
            "BeginScene",
            draw,
            "EndScene",
            "SetVertexShader(" + vs1 + ")",
            "SetPixelShader(" + ps0 + ")",
            "BeginScene",
            draw,
            "NoDraw(program 0x12345678 of " + vs1 + ")",
            "NoDraw(program 0x00000000 of " + ps0 + ")",
            "EndScene",
            "SetVertexShader(null)",
            "BeginScene",
            draw,
            "EndScene",
            "SetPixelShader(null)",
            "SetRenderTarget(1,#" + std::to_string(target565->id()) + ")",
            "SetDepthStencilSurface(#" + std::to_string(depthF->id()) + ")",
            "BeginScene",
            draw,
            "NoDraw(format 23)",
            "NoDraw(format 83)",
            "EndScene",
            "BeginScene",
            draw,
            "EndScene"};
        EXPECT_EQ(device->callLog(), expected);
        // Unbinds the extra target and depth surface before their references are dropped. It comes
        // after the comparison, because these calls would otherwise add lines to the log.
        device->SetRenderTarget(1, nullptr);
        device->SetDepthStencilSurface(nullptr);
    }
}

TEST_F(DrawTest, PresentKeepsTheFrameWhenRasterising) {
    UINT w = 0, h = 0;
    std::vector<std::uint8_t> bgra;
    // Not rasterising: nothing is kept.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kDrawClear, 1.0f, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The counter stands for kept frames, not for calls of Present: the call above succeeded and
    // the count is still 0.
    EXPECT_EQ(device->frames().presents(), 0u);
    EXPECT_FALSE(device->frames().lastFrame(w, h, bgra));

    device->script().rasterize = true;
    // A failed present keeps nothing.
    device->script().failNext(Op::Present);
    // The scripted failure is used up by this call, so the next Present goes through without a
    // reset.
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->frames().presents(), 0u);

    // A whole clear still pending is kept as its colour, without writing the pixels.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF405060u, 1.0f, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The clear must still be pending after Present, which shows that keeping the frame did not
    // force the colour into the surface.
    EXPECT_TRUE(back->clearPending());
    EXPECT_EQ(device->frames().presents(), 1u);
    ASSERT_TRUE(device->frames().lastFrame(w, h, bgra));
    ASSERT_EQ(w, 64u);
    ASSERT_EQ(h, 32u);
    // The kept bytes run blue, green, red, alpha, so 0xFF405060 is expected as 60 50 40 FF.
    for (std::size_t i = 0; i < bgra.size(); i += 4)
        ASSERT_EQ((std::vector<std::uint8_t>(bgra.begin() + i, bgra.begin() + i + 4)),
                  (std::vector<std::uint8_t>{0x60, 0x50, 0x40, 0xFF}))
            << "pixel " << i / 4;

    // A drawn frame is kept pixel for pixel.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kDrawClear, 1.0f, 0);
    // A small block of 3 x 2 pixels away from the centre, so that a frame kept mirrored or upside
    // down would not match.
    bindColourQuad(10, 20, 13, 22, kDrawColour);
    drawStrip();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Two, as neither the present without rasterising nor the failed one was counted.
    EXPECT_EQ(device->frames().presents(), 2u);
    ASSERT_TRUE(device->frames().lastFrame(w, h, bgra));
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x) {
            const bool in = x >= 10 && x < 13 && y >= 20 && y < 22;
            D3DCOLOR got;
            // The rows are packed without padding: pixel (11, 20) starts at byte (20 * 64 + 11) *
            // 4 = 5164. Copied into a D3DCOLOR on a little-endian machine, the four bytes read as
            // 0xAARRGGBB and compare directly with the constants.
            std::memcpy(&got, bgra.data() + (std::size_t{y} * w + x) * 4, 4);
            ASSERT_EQ(got, in ? kDrawColour : kDrawClear) << "pixel " << x << "," << y;
        }
}

}  // namespace
}  // namespace d3d9
