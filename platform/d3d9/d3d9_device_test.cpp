// Tests of the Direct3D 9 stand-in's device: clears and copies on real bytes, the call log,
// scripted loss and reset, scripted creation failures.
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9_test_support.h"

namespace d3d9 {
namespace {

using testing::DeviceTest;
using testing::logName;
using testing::pixel32;

// Drives the device through its public calls and checks the results in surface bytes, in the call
// log and in reference counts. The surface tests fill or clear a target, copy it and compare
// single pixels; the others cover logging, default states, loss and reset, and the factory's
// checks. Failures are scripted through the Script object of the factory or device before the call
// that is to fail. Reference counts matter throughout: bindings and getters hold references, so
// tests unbind and release before they expect a count of 0 or a successful Reset.
class SurfaceDeviceTest : public DeviceTest {
protected:
    // The caller owns the one reference returned. EXPECT is used because gtest's ASSERT macros
    // cannot stand in a function that returns a value, so a failed creation is reported and the
    // test runs on with s. The target is made not lockable; tests read it through bytes(), pixel32
    // or a system-memory copy.
    IDirect3DSurface9* makeTarget(UINT w, UINT h, D3DFORMAT f = D3DFMT_A8R8G8B8) {
        IDirect3DSurface9* s = nullptr;
        EXPECT_EQ(device->CreateRenderTarget(w, h, f, D3DMULTISAMPLE_NONE, 0, 0, &s, nullptr),
                  D3D_OK);
        return s;
    }
    // A system-memory surface serves as the destination of GetRenderTargetData, and as a surface
    // that StretchRect must refuse. The caller owns the reference here too.
    IDirect3DSurface9* makeSystem(UINT w, UINT h, D3DFORMAT f = D3DFMT_A8R8G8B8) {
        IDirect3DSurface9* s = nullptr;
        EXPECT_EQ(device->CreateOffscreenPlainSurface(w, h, f, D3DPOOL_SYSTEMMEM, &s, nullptr),
                  D3D_OK);
        return s;
    }
};

TEST_F(SurfaceDeviceTest, ClearOfARectangleReadsBackThroughTheSystemCopy) {
    IDirect3DSurface9* rt = makeTarget(6, 4);
    IDirect3DSurface9* copy = makeSystem(6, 4);
    // Binding target 0 also sets the viewport to the whole 6x4 target, so the clear without
    // rectangles reaches all 24 pixels.
    ASSERT_EQ(device->SetRenderTarget(0, rt), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0), D3D_OK);
    const RECT rects[] = {{1, 1, 3, 3}, {5, 3, 9, 9}};  // the second is clipped to the target
    ASSERT_EQ(device->Clear(2, rects, D3DCLEAR_TARGET, 0x80AABBCCu, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(rt, copy), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 6; ++x) {
            // Right and bottom edges are exclusive: {1,1,3,3} covers columns 1 and 2 of rows 1 and
            // 2, and {5,3,9,9} is cut down to the single pixel (5,3). Five pixels change in all.
            bool inside = (x >= 1 && x < 3 && y >= 1 && y < 3) || (x == 5 && y == 3);
            std::uint32_t v;
            // Rows are stepped by Pitch, not by width times 4, because a locked surface may pad
            // its rows.
            std::memcpy(&v, static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
            EXPECT_EQ(v, inside ? 0x80AABBCCu : 0xFF102030u) << x << "," << y;
        }
    copy->UnlockRect();
    // The count is not checked here, since rt is still bound as target 0.
    rt->Release();
    copy->Release();
}

// Narrows the clear step by step, first by the viewport and then by the scissor rectangle, and
// reads the 16-bit pixels after each step. Each clear uses another primary colour, so a pixel
// tells which clear reached it last.
TEST_F(SurfaceDeviceTest, ClearKeepsToTheViewportAndConvertsTheColour) {
    IDirect3DSurface9* rt = makeTarget(4, 4, D3DFMT_R5G6B5);
    ASSERT_EQ(device->SetRenderTarget(0, rt), D3D_OK);
    // X 2, Y 0, width 2, height 4: columns 2 and 3 over the full height. It must come after
    // SetRenderTarget, which would set the viewport back to the whole target.
    D3DVIEWPORT9 vp{2, 0, 2, 4, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&vp), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK);
    // Reads one 16-bit pixel straight from the surface's bytes; the target was not made lockable.
    auto at = [&](UINT x, UINT y) {
        std::uint16_t v;
        std::memcpy(&v, rt->bytes() + y * rt->pitch() + x * 2, 2);
        return v;
    };
    // Column 1 lies left of the viewport and still holds the 0 the surface was created with.
    EXPECT_EQ(at(1, 2), 0);
    // Full red in 5-6-5 is 31 << 11, which is 0xF800; the alpha byte of the clear colour has no
    // place in this format.
    EXPECT_EQ(at(2, 2), 0xF800);
    EXPECT_EQ(at(3, 3), 0xF800);
    // The scissor rectangle limits a clear only while the scissor test is on.
    RECT scissor{0, 1, 4, 2};
    ASSERT_EQ(device->SetScissorRect(&scissor), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), D3D_OK);
    // Row 2 is below the scissor rectangle, yet it turns blue (0x001F) because the scissor test is
    // still off.
    EXPECT_EQ(at(2, 2), 0x001F);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), D3D_OK);
    // With the test on, the clear covers the overlap of viewport and scissor: columns 2 and 3 of
    // row 1. Full green is 63 << 5, or 0x07E0, while (2,2) keeps the earlier blue.
    EXPECT_EQ(at(2, 1), 0x07E0);
    EXPECT_EQ(at(2, 2), 0x001F);
    EXPECT_EQ(at(0, 1), 0) << "outside the viewport";
    // No depth surface is bound: a depth clear is refused.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    rt->Release();
}

// Depth sits in the upper 24 bits and stencil in the low byte, so each clear must write its own
// part and leave the other alone. Three clears in a row show this, each building on the word the
// previous one left.
TEST_F(SurfaceDeviceTest, DepthAndStencilClearSeparately) {
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(64, 32, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, 0,
                                                &depth, nullptr),
              D3D_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 7), D3D_OK);
    // Depth 1.0 gives 0xFFFFFF in the upper bits, and stencil 7 gives the low byte.
    EXPECT_EQ(pixel32(depth, 10, 10), 0xFFFFFF07u);
    // The stencil value is cut to its eight bits, 0x1FF becoming 0xFF. The depth argument 0.0 must
    // be ignored because its flag is not set.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 0.0f, 0x1FF), D3D_OK);
    EXPECT_EQ(pixel32(depth, 63, 31), 0xFFFFFFFFu);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0), D3D_OK);
    // Now the reverse: depth falls to 0 and the stencil byte 0xFF stays, although the call passes
    // stencil 0.
    EXPECT_EQ(pixel32(depth, 0, 0), 0x000000FFu);
    // A depth above 1.0 is refused, not clamped.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.5f, 0), D3DERR_INVALIDCALL);
    device->SetDepthStencilSurface(nullptr);
    depth->Release();
}

// Checks a scaled copy and a 1:1 copy first, then a row of refusals that each break one rule, and
// last that no call left a reference behind.
TEST_F(SurfaceDeviceTest, StretchRectCopiesAndScalesWithPointSampling) {
    IDirect3DSurface9* src = makeTarget(4, 2);
    IDirect3DSurface9* dst = makeTarget(8, 8);
    for (UINT y = 0; y < 2; ++y)
        for (UINT x = 0; x < 4; ++x) {
            // Each source pixel holds its own position, y in the second byte and x in the lowest,
            // so a copied pixel shows where it came from.
            std::uint32_t v = 0xFF000000u | (y << 8) | x;
            std::memcpy(src->bytes() + y * src->pitch() + x * 4, &v, 4);
        }
    // Whole source doubled into the top-left 8x4 of the destination.
    RECT to{0, 0, 8, 4};
    // A null source rectangle means the whole surface. At a scale of two, destination (5,3) takes
    // source (2,1), which is 0xFF000102.
    ASSERT_EQ(device->StretchRect(src, nullptr, dst, &to, D3DTEXF_POINT), D3D_OK);
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 8; ++x)
            EXPECT_EQ(pixel32(dst, x, y), 0xFF000000u | ((y / 2) << 8) | (x / 2)) << x << "," << y;
    EXPECT_EQ(pixel32(dst, 0, 4), 0u) << "outside the destination rectangle";
    // One pixel copied 1:1 to another place.
    RECT from{3, 1, 4, 2}, one{6, 7, 7, 8};
    ASSERT_EQ(device->StretchRect(src, &from, dst, &one, D3DTEXF_NONE), D3D_OK);
    // The 1x1 rectangle starts at column 3 of row 1, so its value is 0xFF000103. Row 7 lies below
    // the area written by the first copy.
    EXPECT_EQ(pixel32(dst, 6, 7), 0xFF000103u);

    IDirect3DSurface9* sys = makeSystem(4, 2);
    IDirect3DSurface9* other = makeTarget(4, 2, D3DFMT_R5G6B5);
    // Usage 0 in the default pool: the format and size match the source, so the missing
    // render-target usage is the reason for the refusal.
    IDirect3DTexture9* plainTex = nullptr;
    ASSERT_EQ(
        device->CreateTexture(4, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &plainTex, nullptr),
        D3D_OK);
    IDirect3DSurface9* texLevel = nullptr;
    plainTex->GetSurfaceLevel(0, &texLevel);
    // One column wider than the 4-pixel source. A rectangle past the edge is refused here, whereas
    // Clear clips its rectangles.
    RECT outside{0, 0, 5, 2};
    EXPECT_EQ(device->StretchRect(src, nullptr, sys, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL)
        << "system-memory destination";
    EXPECT_EQ(device->StretchRect(src, nullptr, other, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL)
        << "format differs";
    EXPECT_EQ(device->StretchRect(src, nullptr, texLevel, nullptr, D3DTEXF_POINT),
              D3DERR_INVALIDCALL)
        << "level of a texture that is not a render target";
    EXPECT_EQ(device->StretchRect(src, &outside, dst, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
    // Source and destination may not be the same surface.
    EXPECT_EQ(device->StretchRect(src, nullptr, src, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
    // The level is released before its texture, because the texture is expected to reach 0 in the
    // loop.
    texLevel->Release();
    for (IUnknown* o : std::initializer_list<IUnknown*>{src, dst, sys, other, plainTex})
        EXPECT_EQ(o->Release(), 0u);
}

// What a movie presenter does: a lockable default-pool plain surface of the video's format
// filled by the decoder, copied whole into level 0 of a render-target texture.
TEST_F(SurfaceDeviceTest, StretchRectFromAPlainSurfaceIntoARenderTargetTextureLevel) {
    IDirect3DSurface9* frame = nullptr;
    // Unlike the targets above, this surface is filled through LockRect, so its pool and kind must
    // allow locking.
    ASSERT_EQ(device->CreateOffscreenPlainSurface(3, 2, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &frame,
                                                  nullptr),
              D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(frame->LockRect(&lr, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < 2; ++y)
        for (UINT x = 0; x < 3; ++x) {
            // Position is coded into the value again: pixel (2,1) holds 0x00102042. The unused top
            // byte stays 0, and the comparison below expects it to be copied as it is.
            const std::uint32_t v = 0x00102030u + y * 0x10 + x;
            std::memcpy(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &v, 4);
        }
    // StretchRect wants neither surface locked, so the unlock has to come first.
    ASSERT_EQ(frame->UnlockRect(), D3D_OK);
    IDirect3DTexture9* texture = nullptr;
    // Without render-target usage the level would be refused as a destination, as the previous
    // test shows.
    ASSERT_EQ(device->CreateTexture(3, 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                    D3DPOOL_DEFAULT, &texture, nullptr),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    ASSERT_EQ(device->StretchRect(frame, nullptr, level, nullptr, D3DTEXF_NONE), D3D_OK);
    for (UINT y = 0; y < 2; ++y)
        for (UINT x = 0; x < 3; ++x) EXPECT_EQ(pixel32(level, x, y), 0x00102030u + y * 0x10 + x);
    level->Release();
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(frame->Release(), 0u);
}

// The same readback as for a plain target, but through a texture level. After that come the
// refusals of GetRenderTargetData and the one direction in which a multisampled surface may be
// stretched.
TEST_F(SurfaceDeviceTest, RenderTargetTextureReadsBackThroughGetRenderTargetData) {
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                    D3DPOOL_DEFAULT, &tex, nullptr),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(tex->GetSurfaceLevel(0, &level), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00123456u, 1.0f, 0), D3D_OK);
    IDirect3DSurface9* sys = makeSystem(8, 8, D3DFMT_X8R8G8B8);
    ASSERT_EQ(device->GetRenderTargetData(level, sys), D3D_OK);
    // The top byte of the clear colour, 0x00, comes back unchanged even though the format does not
    // use it.
    EXPECT_EQ(pixel32(sys, 7, 7), 0x00123456u);

    IDirect3DSurface9* small = makeSystem(4, 4, D3DFMT_X8R8G8B8);
    IDirect3DSurface9* ms = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, 0, 0, &ms,
                                         nullptr),
              D3D_OK);
    // Format and kinds are right here; 4x4 against 8x8 is the sole mismatch.
    EXPECT_EQ(device->GetRenderTargetData(level, small), D3DERR_INVALIDCALL) << "size differs";
    EXPECT_EQ(device->GetRenderTargetData(ms, sys), D3DERR_INVALIDCALL) << "multisampled";
    EXPECT_EQ(device->GetRenderTargetData(sys, sys), D3DERR_INVALIDCALL) << "not a target";
    // The multisampled target resolves through StretchRect into a plain one.
    IDirect3DSurface9* plain = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &plain,
                                         nullptr),
              D3D_OK);
    EXPECT_EQ(device->StretchRect(ms, nullptr, plain, nullptr, D3DTEXF_POINT), D3D_OK);
    // The reverse of the resolve, from plain into multisampled, is refused.
    EXPECT_EQ(device->StretchRect(plain, nullptr, ms, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);

    // Target 0 cannot be null, so the back buffer is bound again to push the texture's level out.
    // Otherwise the device's binding would keep the texture from reaching 0 below.
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    device->SetRenderTarget(0, back);
    back->Release();
    level->Release();
    for (IUnknown* o : std::initializer_list<IUnknown*>{tex, sys, small, ms, plain})
        EXPECT_EQ(o->Release(), 0u);
}

// Makes a fixed series of calls and compares the whole log with the expected text. Refused calls
// are logged like accepted ones, and the getter in the series leaves no line. Afterwards the bound
// objects are read back and unbound, so that their counts can be checked.
TEST_F(DeviceTest, CallLogRecordsStatesBindingsAndDraws) {
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    // 112 bytes hold four vertices of the 28-byte stride set below; the 12 index bytes hold six
    // 16-bit indices, enough for the two triangles of the indexed draw.
    ASSERT_EQ(device->CreateVertexBuffer(112, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr),
              D3D_OK);
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, 2, 0, 0, 0}, {0, 12, 4, 0, 10, 0}, D3DDECL_END()};
    IDirect3DVertexDeclaration9* decl = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &decl), D3D_OK);
    // Drops whatever the log holds so far, the creations above included, so that the comparison
    // starts with SetRenderState.
    device->clearCallLog();

    // The names are taken while the objects live; they stand in the log in place of the pointers.
    const std::string vbName = logName(vb);
    const std::string ibName = logName(ib);
    const std::string declName = logName(decl);
    EXPECT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
    EXPECT_EQ(device->SetSamplerState(1, 5, 2), D3D_OK);
    EXPECT_EQ(device->SetTextureStageState(0, 1, 4), D3D_OK);
    EXPECT_EQ(device->SetVertexDeclaration(decl), D3D_OK);
    EXPECT_EQ(device->SetStreamSource(0, vb, 0, 28), D3D_OK);
    // Stream 0 keeps its frequency of 1, so this setting alone does not turn the draw below into
    // an instanced one. The log writes the value in hex, flag and divisor together.
    EXPECT_EQ(device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1), D3D_OK);
    EXPECT_EQ(device->SetIndices(ib), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL)
        << "outside a scene";
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    // Scenes do not nest: the second BeginScene is refused and the first stays open, so the draw
    // after it works.
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    device->BeginScene();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL)
        << "inside a scene";
    device->EndScene();
    DWORD value = 0;
    EXPECT_EQ(device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value), D3D_OK);
    EXPECT_EQ(value, 1u);

    // The refused DrawPrimitive, the second BeginScene and the Present inside a scene each have a
    // line. GetRenderState has none.
    const std::vector<std::string> expected = {
        "SetRenderState(27,1)",
        "SetSamplerState(1,5,2)",
        "SetTextureStageState(0,1,4)",
        "SetVertexDeclaration(" + declName + ")",
        "SetStreamSource(0," + vbName + ",0,28)",
        "SetStreamSourceFreq(1,0x80000001)",
        "SetIndices(" + ibName + ")",
        "DrawPrimitive(4,0,1)",
        "BeginScene",
        "BeginScene",
        "DrawIndexedPrimitive(4,0,0,4,0,2)",
        "EndScene",
        "Present",
        "BeginScene",
        "Present",
        "EndScene",
    };
    EXPECT_EQ(device->callLog(), expected);

    device->clearCallLog();
    // Two entries off the diagonal pattern fix the order of the text: rows are parted by bars, and
    // m[3][1] appears second in the last group.
    D3DMATRIX m{};
    m.m[0][0] = 2.0f;
    m.m[3][1] = -0.5f;
    device->SetTransform(256, &m);
    device->SetSoftwareVertexProcessing(1);
    // ASSERT, because the next line reads element 0, which must exist.
    ASSERT_EQ(device->callLog().size(), 2u);
    EXPECT_EQ(device->callLog()[0], "SetTransform(256,[2 0 0 0|0 0 0 0|0 0 0 0|0 -0.5 0 0])");
    EXPECT_EQ(device->SetSoftwareVertexProcessing(1), D3DERR_INVALIDCALL)
        << "only a mixed-processing device switches";

    D3DVERTEXELEMENT9 back[3];
    UINT count = 0;
    // A null array asks for the number of elements alone. The count includes the end marker, hence
    // 3 for two real elements, and it sizes the second call.
    ASSERT_EQ(decl->GetDeclaration(nullptr, &count), D3D_OK);
    EXPECT_EQ(count, 3u);
    ASSERT_EQ(decl->GetDeclaration(back, &count), D3D_OK);
    EXPECT_EQ(back[1].Offset, 12);
    EXPECT_EQ(back[2].Stream, 0xFF);
    IDirect3DVertexBuffer9* boundVb = nullptr;
    // offset starts at 1 so that the expected 0 proves the getter wrote it.
    UINT offset = 1, stride = 0;
    ASSERT_EQ(device->GetStreamSource(0, &boundVb, &offset, &stride), D3D_OK);
    EXPECT_EQ(boundVb, vb);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(stride, 28u);
    IDirect3DIndexBuffer9* boundIb = nullptr;
    ASSERT_EQ(device->GetIndices(&boundIb), D3D_OK);
    EXPECT_EQ(boundIb, ib);
    IDirect3DVertexDeclaration9* boundDecl = nullptr;
    ASSERT_EQ(device->GetVertexDeclaration(&boundDecl), D3D_OK);
    EXPECT_EQ(boundDecl, decl);
    // Each getter added a reference, which is given back here; the bindings hold their own until
    // they are set to null below.
    boundVb->Release();
    boundIb->Release();
    boundDecl->Release();
    device->SetVertexDeclaration(nullptr);
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    for (IUnknown* o : std::initializer_list<IUnknown*>{vb, ib, decl}) EXPECT_EQ(o->Release(), 0u);
}

// Works without the fixture, since the starting state of the log is itself under test. The log is
// a ring: when full, the oldest line makes way for the new one.
TEST(D3d9CallLog, OffByDefaultAndARingOfTheLastLinesWhenOn) {
    // The process-wide setting must be off at this point, or the empty log expected below would
    // say nothing.
    ASSERT_EQ(callLogDefault(), 0u);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS p = testing::windowedParams();
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &device), D3D_OK);
    for (int i = 0; i < 100; ++i) device->SetRenderState(D3DRS_ZENABLE, 1);
    EXPECT_TRUE(device->callLog().empty()) << "the program never turns the log on";

    device->enableCallLog(3);
    // Values 0 to 9 are set, and with room for three lines those for 7, 8 and 9 remain. The first
    // number in each line is the state, ZENABLE.
    for (DWORD i = 0; i < 10; ++i) device->SetRenderState(D3DRS_ZENABLE, i);
    EXPECT_EQ(device->callLog(),
              (std::vector<std::string>{"SetRenderState(7,7)", "SetRenderState(7,8)",
                                        "SetRenderState(7,9)"}));
    device->enableCallLog(1);
    // Shrinking a log that is in use keeps its newest line.
    EXPECT_EQ(device->callLog(), (std::vector<std::string>{"SetRenderState(7,9)"}));
    device->enableCallLog(0);
    // Made with the log off, so this Present must leave no trace; the older line is gone as well.
    device->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(device->callLog().empty());
    EXPECT_EQ(device->Release(), 0u);

    // The process-wide setting reaches devices made afterwards; enabling without a size keeps
    // the standard number of lines.
    setCallLogDefault(2);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &device), D3D_OK);
    // Put back at once so that later tests start with the log off. The device made a line earlier
    // keeps its size of 2, which is why BeginScene has dropped out of the three calls below.
    setCallLogDefault(0);
    device->BeginScene();
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(device->callLog(), (std::vector<std::string>{"EndScene", "Present"}));
    device->enableCallLog();
    // Ten calls more than the log holds, so its size must stop at the limit. No scene is open,
    // which does not matter, as refused calls are logged too.
    for (std::size_t i = 0; i < kCallLogLines + 10; ++i) device->EndScene();
    EXPECT_EQ(device->callLog().size(), kCallLogLines);
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
}

// Render states a real device starts with; every state not listed starts at 0.
struct DefaultState {
    // Used as an index into an array of D3DRS_COUNT entries, so a state in the table must lie
    // below that count.
    D3DRENDERSTATETYPE state;
    DWORD value;
};
// ZENABLE is left out on purpose: its start value depends on the automatic depth surface and is
// passed to the check below. POINTSIZE holds a float as its bit pattern, 0x3F800000 being 1.0.
const DefaultState kDefaultRenderStates[] = {
    {D3DRS_FILLMODE, 3},
    {D3DRS_SHADEMODE, 2},
    {D3DRS_ZWRITEENABLE, 1},
    {D3DRS_LASTPIXEL, 1},
    {D3DRS_SRCBLEND, 2},
    {D3DRS_DESTBLEND, 1},
    {D3DRS_CULLMODE, 3},
    {D3DRS_ZFUNC, 4},
    {D3DRS_ALPHAFUNC, 8},
    {D3DRS_STENCILFAIL, 1},
    {D3DRS_STENCILZFAIL, 1},
    {D3DRS_STENCILPASS, 1},
    {D3DRS_STENCILFUNC, 8},
    {D3DRS_STENCILMASK, 0xFFFFFFFFu},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu},
    {D3DRS_CLIPPING, 1},
    {D3DRS_LIGHTING, 1},
    {D3DRS_COLORVERTEX, 1},
    {D3DRS_POINTSIZE, 0x3F800000u},
    {D3DRS_MULTISAMPLEANTIALIAS, 1},
    {D3DRS_COLORWRITEENABLE, 0xF},
    {D3DRS_BLENDOP, 1},
    {D3DRS_COLORWRITEENABLE1, 0xF},
    {D3DRS_COLORWRITEENABLE2, 0xF},
    {D3DRS_COLORWRITEENABLE3, 0xF},
    {D3DRS_SRCBLENDALPHA, 2},
    {D3DRS_DESTBLENDALPHA, 1},
    {D3DRS_BLENDOPALPHA, 1},
};

// Every render, sampler and stage state and the three transforms hold their defaults; ZENABLE
// follows the automatic depth surface.
void expectDefaultStates(IDirect3DDevice9* device, DWORD zenable) {
    // Starts with zeros, lays the table over them and sets ZENABLE last. The loop then covers each
    // state number below the count, so a state missing from the table is checked against 0.
    DWORD expected[D3DRS_COUNT] = {};
    for (const DefaultState& d : kDefaultRenderStates) expected[d.state] = d.value;
    expected[D3DRS_ZENABLE] = zenable;
    for (D3DRENDERSTATETYPE s = 0; s < D3DRS_COUNT; ++s) {
        // A start value that matches no default, so a getter that answers D3D_OK without writing
        // is caught.
        DWORD value = 0xDEADu;
        // An ASSERT that fails in this helper ends the helper alone; the calling test goes on with
        // its next statement.
        ASSERT_EQ(device->GetRenderState(s, &value), D3D_OK);
        EXPECT_EQ(value, expected[s]) << "render state " << s;
    }
    // Sampler states 1..13: address U, V, W wrap (1), filters point, point, none; the rest 0.
    const DWORD sampler[14] = {0, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    // All 16 kept samplers must agree, with state 0, which has no default of its own, reading as
    // 0.
    for (DWORD i = 0; i < 16; ++i)
        for (DWORD t = 0; t < 14; ++t) {
            DWORD value = 0xDEADu;
            ASSERT_EQ(device->GetSamplerState(i, t, &value), D3D_OK);
            EXPECT_EQ(value, sampler[t]) << "sampler " << i << " state " << t;
        }
    for (DWORD i = 0; i < 8; ++i) {
        DWORD stage[33] = {};
        // Stage 0 starts active and stages 1 to 7 disabled, so with untouched states the chain of
        // stages ends after the first.
        stage[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        stage[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        stage[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        stage[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        stage[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        stage[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage starts with the texture coordinate set of its own number, so this default
        // differs from stage to stage.
        stage[D3DTSS_TEXCOORDINDEX] = i;
        stage[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        stage[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        for (DWORD t = 0; t < 33; ++t) {
            DWORD value = 0xDEADu;
            ASSERT_EQ(device->GetTextureStageState(i, t, &value), D3D_OK);
            EXPECT_EQ(value, stage[t]) << "stage " << i << " state " << t;
        }
    }
    for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) {
        // Zeros here, so the ones expected on the diagonal must come from the getter.
        D3DMATRIX m{};
        ASSERT_EQ(device->GetTransform(t, &m), D3D_OK);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(m.m[r][c], r == c ? 1.0f : 0.0f) << "transform " << t;
    }
}

// Changes one state of each kind, checks the getters and the limits of what is kept, then resets
// three times: once failing, once with a depth surface and once without.
TEST_F(DeviceTest, StatesStartAtTheDefaultsAndResetRestoresThem) {
    SCOPED_TRACE("made without a depth surface");
    expectDefaultStates(device, D3DZB_FALSE);

    D3DMATRIX view{};
    // Sixteen different values, 1 to 16 row by row, so a transposed or partly copied matrix cannot
    // pass the comparison.
    for (int i = 0; i < 16; ++i) view.m[i / 4][i % 4] = float(i + 1);
    device->clearCallLog();
    EXPECT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    EXPECT_EQ(device->SetSamplerState(3, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), D3D_OK);
    EXPECT_EQ(device->SetTextureStageState(7, D3DTSS_COLOROP, D3DTOP_ADD), D3D_OK);
    EXPECT_EQ(device->SetTransform(D3DTS_VIEW, &view), D3D_OK);
    DWORD value = 0;
    EXPECT_EQ(device->GetRenderState(D3DRS_CULLMODE, &value), D3D_OK);
    EXPECT_EQ(value, D3DCULL_NONE);
    EXPECT_EQ(device->GetSamplerState(3, D3DSAMP_MAGFILTER, &value), D3D_OK);
    EXPECT_EQ(value, D3DTEXF_LINEAR);
    EXPECT_EQ(device->GetTextureStageState(7, D3DTSS_COLOROP, &value), D3D_OK);
    EXPECT_EQ(value, D3DTOP_ADD);
    D3DMATRIX got{};
    EXPECT_EQ(device->GetTransform(D3DTS_VIEW, &got), D3D_OK);
    EXPECT_EQ(std::memcmp(&got, &view, sizeof got), 0);
    // Past the kept ranges: the setters answer as before and keep nothing.
    EXPECT_EQ(device->SetSamplerState(16, D3DSAMP_MAGFILTER, 2), D3D_OK);
    // States 0 to 13 are kept, so 14 is the first one past the end. The setter still answers
    // D3D_OK, while the matching getter below refuses.
    EXPECT_EQ(device->SetSamplerState(0, 14, 2), D3D_OK);
    EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_ADD), D3D_OK);
    // Stages have two limits: 8 is accepted without being kept, while 16 is refused outright.
    EXPECT_EQ(device->SetTextureStageState(16, D3DTSS_COLOROP, D3DTOP_ADD), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTransform(17, &view), D3D_OK);
    EXPECT_EQ(device->GetSamplerState(16, D3DSAMP_MAGFILTER, &value), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetSamplerState(0, 14, &value), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetTextureStageState(8, D3DTSS_COLOROP, &value), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetTransform(17, &got), D3DERR_INVALIDCALL);
    // Sampler and state are within range here, so the null pointer is what gets refused.
    EXPECT_EQ(device->GetSamplerState(0, 1, nullptr), D3DERR_INVALIDCALL);
    // Four setters within the kept ranges and five past them, the refused stage 16 included; the
    // getters add no lines.
    EXPECT_EQ(device->callLog().size(), 9u) << "the setters log as before";

    // A failed Reset keeps the states; a good one restores the defaults, with the new depth
    // setting.
    D3DPRESENT_PARAMETERS p = testing::windowedParams();
    p.EnableAutoDepthStencil = 1;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    // The scripted failure is used up by one call, so the second Reset with the same parameters
    // succeeds.
    device->script().failNext(Op::Reset);
    ASSERT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
    // CULLMODE still has the changed value, so a Reset that fails must not have touched the states
    // before giving up.
    EXPECT_EQ(device->GetRenderState(D3DRS_CULLMODE, &value), D3D_OK);
    EXPECT_EQ(value, D3DCULL_NONE);
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    {
        // The block ends this trace before the next Reset, so its text does not appear in failures
        // of the last check.
        SCOPED_TRACE("reset with a depth surface");
        expectDefaultStates(device, D3DZB_TRUE);
    }
    // Shows that ZENABLE follows the parameters of the latest Reset and is not left on from the
    // one before.
    p.EnableAutoDepthStencil = 0;
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    SCOPED_TRACE("reset without");
    expectDefaultStates(device, D3DZB_FALSE);
}

// The creation path of the same rule: ZENABLE is already on when CreateDevice returns, with no
// Reset in between. D16 is used here and D24S8 in the reset test.
TEST(D3d9Device, MadeWithADepthSurfaceStartsWithTheDepthTestOn) {
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS p = testing::windowedParams();
    p.EnableAutoDepthStencil = 1;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                                &device),
              D3D_OK);
    expectDefaultStates(device, D3DZB_TRUE);
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
}

// Walks the device through lost, not reset and working again. TestCooperativeLevel is the call
// that counts the scripted answers down; Present and Reset report the loss without using one up.
TEST_F(DeviceTest, LossSequenceEndsWithAReset) {
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    // Two lost answers: the first and second TestCooperativeLevel calls after this line take them,
    // and from the third on the device asks for a reset.
    device->scriptLoss(2);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS p = testing::windowedParams(32, 16);
    // One lost answer is still outstanding, so Reset itself reports the loss, and the next
    // TestCooperativeLevel still finds it.
    EXPECT_EQ(device->Reset(&p), D3DERR_DEVICELOST) << "not resettable yet";
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Asked again to show that waiting does not end this state; a successful Reset does.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    // A failed reset keeps the device waiting for another one.
    device->script().failNext(Op::Reset);
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    // The new back buffer has the 32x16 of the parameters, so Reset made it anew and did not keep
    // the old one.
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    EXPECT_EQ(back->width(), 32u);
    EXPECT_EQ(back->height(), 16u);
    back->Release();
}

// A Reset must find no caller's reference on a default-pool object. The render target blocks the
// first try and the back buffer the second, while the managed texture never does, even though it
// is bound.
TEST_F(DeviceTest, ResetRefusesWhileDefaultPoolObjectsAreHeld) {
    IDirect3DSurface9* rt = nullptr;
    IDirect3DTexture9* managed = nullptr;
    ASSERT_EQ(
        device->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &rt, nullptr),
        D3D_OK);
    ASSERT_EQ(
        device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr),
        D3D_OK);
    device->SetTexture(0, managed);
    D3DPRESENT_PARAMETERS p = testing::windowedParams();
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
    // The device was not lost before, but the refused Reset leaves it waiting for a successful
    // one.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    rt->Release();

    IDirect3DSurface9* back = nullptr;
    // The getter adds a reference to a buffer the device owns, and that alone is enough to block
    // the next Reset.
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL) << "a back buffer is still held";
    back->Release();
    EXPECT_EQ(device->Reset(&p), D3D_OK);
    // Reset dropped the bindings; the managed texture survives with the caller's reference.
    EXPECT_EQ(managed->Release(), 0u);
}

// Covers what CreateDevice refuses, what it fills in, and who keeps whom alive. The factory's
// script supplies two adapters, so numbers 0 and 1 are valid and 2 is the first that is not.
TEST(D3d9Factory, DeviceCreationChecksAndScriptedFailure) {
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    d3d->script().adapterCount = 2;
    EXPECT_EQ(d3d->GetAdapterCount(), 2u);
    EXPECT_NE(d3d->GetAdapterMonitor(0), nullptr);
    EXPECT_NE(d3d->GetAdapterMonitor(1), nullptr);
    EXPECT_NE(d3d->GetAdapterMonitor(0), d3d->GetAdapterMonitor(1));
    EXPECT_EQ(d3d->GetAdapterMonitor(2), nullptr);
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS p = testing::windowedParams();
    // The code given here is the one CreateDevice answers; without one, the scripted Reset
    // failures elsewhere in these tests answer D3DERR_INVALIDCALL.
    d3d->script().failNext(Op::CreateDevice, D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &device), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(d3d->CreateDevice(2, D3DDEVTYPE_HAL, nullptr, 0, &p, &device), D3DERR_INVALIDCALL);

    // Each case is a name for the failure message and a change to otherwise good parameters. The
    // lambdas capture nothing, so they convert to plain function pointers.
    struct Bad {
        const char* what;
        void (*change)(D3DPRESENT_PARAMETERS&);
    };
    const Bad bad[] = {
        {"copy with two buffers",
         [](D3DPRESENT_PARAMETERS& q) {
             // The copy swap effect allows a single back buffer.
             q.SwapEffect = D3DSWAPEFFECT_COPY;
             q.BackBufferCount = 2;
         }},
        {"depth colour format", [](D3DPRESENT_PARAMETERS& q) { q.BackBufferFormat = D3DFMT_D16; }},
        {"multisample without discard",
         [](D3DPRESENT_PARAMETERS& q) {
             q.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES;
             q.SwapEffect = D3DSWAPEFFECT_COPY;
         }},
        {"four back buffers", [](D3DPRESENT_PARAMETERS& q) { q.BackBufferCount = 4; }},
    };
    for (const Bad& b : bad) {
        // Fresh parameters for each case, so that one change cannot carry over into the next.
        D3DPRESENT_PARAMETERS q = testing::windowedParams();
        b.change(q);
        EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &q, &device), D3DERR_INVALIDCALL)
            << b.what;
        EXPECT_EQ(device, nullptr);
    }

    // Zero sizes take the display mode; the answered parameters say so. The device holds the
    // factory until it goes.
    D3DPRESENT_PARAMETERS q = testing::windowedParams(0, 0);
    q.BackBufferCount = 0;
    q.EnableAutoDepthStencil = 1;
    q.AutoDepthStencilFormat = D3DFMT_D24S8;
    ASSERT_EQ(d3d->CreateDevice(1, D3DDEVTYPE_HAL, nullptr, 0, &q, &device), D3D_OK);
    // The caller's structure is written back: width 0 became the mode's 1280, and a back-buffer
    // count of 0 became 1.
    EXPECT_EQ(q.BackBufferWidth, 1280u);
    EXPECT_EQ(q.BackBufferCount, 1u);
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    EXPECT_EQ(depth->width(), 1280u);
    // The automatic depth surface outlives its binding, as the usual save-and-restore expects.
    ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
    // The remaining reference is the device's own on its automatic depth surface. Unbinding
    // removed the binding's share, not that one.
    EXPECT_EQ(depth->Release(), 1u);
    // The caller's reference to the depth surface is gone by now, so nothing in the default pool
    // stands in the way.
    EXPECT_EQ(device->Reset(&q), D3D_OK);
    // The caller gives up the factory first; the count of 1 is the device's hold on it, which goes
    // with the device.
    EXPECT_EQ(d3d->Release(), 1u);
    EXPECT_EQ(device->Release(), 0u);
}

// The script is changed before the factory is asked, and each answer below must reflect it. A
// device made from the same factory obeys the changed caps too.
TEST(D3d9Factory, CapsAndFormatChecksFollowTheScript) {
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    d3d->script().caps.NumSimultaneousRTs = 1;
    d3d->script().unsupportedFormats = {D3DFMT_A16B16G16R16F};
    d3d->script().srgbWriteSupported = false;
    d3d->script().maxMultiSample = D3DMULTISAMPLE_2_SAMPLES;
    D3DCAPS9 caps{};
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.NumSimultaneousRTs, 1u);
    EXPECT_TRUE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_SEPARATEALPHABLEND);
    // Fixes the adapter, device type and display format, leaving the three arguments that vary.
    const auto check = [&](DWORD usage, D3DRESOURCETYPE type, D3DFORMAT f) {
        return d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, usage, type, f);
    };
    EXPECT_EQ(check(D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8), D3D_OK);
    EXPECT_EQ(check(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_D24S8), D3D_OK);
    EXPECT_EQ(check(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(check(D3DUSAGE_RENDERTARGET, D3DRTYPE_CUBETEXTURE, D3DFMT_A16B16G16R16F),
              D3DERR_NOTAVAILABLE);
    // The same format and type passed above without the sRGB query, so the extra flag is what
    // makes this fail.
    EXPECT_EQ(
        check(D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_SRGBWRITE, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
        D3DERR_NOTAVAILABLE);
    DWORD quality = 0;
    // The scripted limit is inclusive: two samples pass, and four do not.
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, 1,
                                              D3DMULTISAMPLE_2_SAMPLES, &quality),
              D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, 1,
                                              D3DMULTISAMPLE_4_SAMPLES, &quality),
              D3DERR_NOTAVAILABLE);
    d3d->script().displayModeFails = true;
    D3DDISPLAYMODE mode{};
    EXPECT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3DERR_INVALIDCALL);

    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS p = testing::windowedParams();
    // Creation must succeed although the display mode query has been scripted to fail.
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &device), D3D_OK);
    IDirect3DSurface9* rt = nullptr;
    ASSERT_EQ(
        device->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &rt, nullptr),
        D3D_OK);
    // Index 1 would be the second target, and the scripted caps allow one. The surface itself is a
    // valid target.
    EXPECT_EQ(device->SetRenderTarget(1, rt), D3DERR_INVALIDCALL) << "one target only";
    rt->Release();
    device->Release();
    d3d->Release();
}

// The Ex interface differs from the plain one in two ways checked here: it answers the query for
// its own interface, and its reset tolerates default-pool objects that are still held.
TEST(D3d9Factory, ExDeviceAnswersItsInterface) {
    IDirect3D9Ex* ex = nullptr;
    ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &ex), D3D_OK);
    IDirect3DDevice9Ex* device = nullptr;
    D3DPRESENT_PARAMETERS p = testing::windowedParams();
    ASSERT_EQ(ex->CreateDeviceEx(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, &p,
                                 nullptr, &device),
              D3D_OK);
    void* out = nullptr;
    ASSERT_EQ(device->QueryInterface(IID::Device9Ex, &out), D3D_OK);
    EXPECT_EQ(out, static_cast<void*>(device));
    // Gives back the reference QueryInterface added; the device lives on with the one from its
    // creation.
    device->Release();
    // Accepted because the device was made with mixed vertex processing. The device in the
    // call-log test refuses the same call.
    EXPECT_EQ(device->SetSoftwareVertexProcessing(1), D3D_OK);
    IDirect3DSurface9* rt = nullptr;
    ASSERT_EQ(
        device->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &rt, nullptr),
        D3D_OK);
    // With rt still held, the plain device's Reset would be refused, as the test of held objects
    // shows.
    EXPECT_EQ(device->ResetEx(&p, nullptr), D3D_OK) << "default-pool objects survive a reset";
    rt->Release();
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(ex->Release(), 0u);
}

}  // namespace
}  // namespace d3d9
