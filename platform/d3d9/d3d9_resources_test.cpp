// Tests of the Direct3D 9 stand-in's resources: sizes, pitches, locks and reference counts.
#include <cstring>

#include "platform/d3d9/d3d9_test_support.h"

namespace d3d9 {
namespace {

using testing::DeviceTest;

// Creates one managed texture per format and checks the pitch that LockRect reports. The factory
// and device are made by hand here because the test runs without the DeviceTest fixture.
TEST(D3d9Formats, PitchesFollowFormatAndWidth) {
    struct Case {
        D3DFORMAT format;
        // pitch is the expected step between rows and bytes the size of the whole image, pitch
        // times rows. For the DXT formats a row is a row of 4x4 blocks, not of pixels.
        UINT width, height, pitch, bytes;
    };
    // Uncompressed rows are rounded up to four bytes: three R5G6B5 pixels take 6 bytes and give a
    // pitch of 8. DXT sizes round up to whole blocks: 10x10 DXT1 is 3 blocks of 8 bytes across and
    // 3 block rows, so 24 and 72, and a 1x1 DXT3 image still fills one 16-byte block.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 5, 3, 20, 60}, {D3DFMT_R5G6B5, 3, 2, 8, 16},
        {D3DFMT_A8, 5, 1, 8, 8},         {D3DFMT_A32B32G32R32F, 2, 2, 32, 64},
        {D3DFMT_DXT1, 10, 10, 24, 72},   {D3DFMT_DXT5, 4, 4, 16, 16},
        {D3DFMT_DXT3, 1, 1, 16, 16},     {D3DFMT_A16B16G16R16F, 3, 1, 24, 24},
    };
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p = testing::windowedParams();
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &device), D3D_OK);
    for (const Case& c : cases) {
        // The cases share the same assertions, so the trace puts the format into a failure message
        // to tell them apart.
        SCOPED_TRACE(c.format);
        IDirect3DTexture9* tex = nullptr;
        ASSERT_EQ(device->CreateTexture(c.width, c.height, 1, 0, c.format, D3DPOOL_MANAGED, &tex,
                                        nullptr),
                  D3D_OK);
        D3DLOCKED_RECT lr{};
        ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
        // Pitch is a signed field while the table holds a UINT, hence the cast before comparing.
        EXPECT_EQ(lr.Pitch, static_cast<std::int32_t>(c.pitch));
        // The whole image is writable (the sanitiser catches an overrun).
        std::memset(lr.pBits, 0xAB, c.bytes);
        EXPECT_EQ(tex->UnlockRect(0), D3D_OK);
        tex->Release();
    }
    device->Release();
    d3d->Release();
}

// A level count of 0 asks for the full chain. The longer side decides its length: 16, 8, 4, 2, 1
// makes five levels, while the height reaches 1 at level 2 and is held there instead of falling to
// 0.
TEST_F(DeviceTest, MipChainHalvesDownToOne) {
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr),
              D3D_OK);
    ASSERT_EQ(tex->GetLevelCount(), 5u);
    const UINT widths[] = {16, 8, 4, 2, 1}, heights[] = {4, 2, 1, 1, 1};
    for (UINT i = 0; i < 5; ++i) {
        D3DSURFACE_DESC d{};
        ASSERT_EQ(tex->GetLevelDesc(i, &d), D3D_OK);
        EXPECT_EQ(d.Width, widths[i]);
        EXPECT_EQ(d.Height, heights[i]);
    }
    D3DSURFACE_DESC d{};
    // Levels run from 0 to 4, so index 5 is the first one past the end and is refused.
    EXPECT_EQ(tex->GetLevelDesc(5, &d), D3DERR_INVALIDCALL);
    tex->Release();
}

// Checks where a partial lock points, that locks and unlocks must pair up, and that a rectangle
// has to be non-empty and inside the surface.
TEST_F(DeviceTest, LockRectOffsetsIntoTheImageAndRefusesABadRect) {
    IDirect3DSurface9* s = nullptr;
    ASSERT_EQ(
        device->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &s, nullptr),
        D3D_OK);
    // RECT order is left, top, right, bottom, so this is the 2x2 area that starts at column 2, row
    // 3.
    RECT r{2, 3, 4, 5};
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(s->LockRect(&lr, &r, 0), D3D_OK);
    // Eight pixels of 4 bytes make a pitch of 32, so the pointer lies 3 * 32 + 2 * 4 = 104 bytes
    // into the image.
    EXPECT_EQ(static_cast<std::uint8_t*>(lr.pBits), s->bytes() + 3 * 32 + 2 * 4);
    EXPECT_EQ(s->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL) << "locked twice";
    EXPECT_EQ(s->UnlockRect(), D3D_OK);
    EXPECT_EQ(s->UnlockRect(), D3DERR_INVALIDCALL) << "not locked";
    // In turn: right edge 9 on a surface 8 wide, zero width, a negative left edge, and bottom edge
    // 9 on a height of 8. The surface is unlocked by now, so each refusal comes from the rectangle
    // and not from a lock still held.
    const RECT bad[] = {{0, 0, 9, 1}, {4, 0, 4, 1}, {-1, 0, 1, 1}, {0, 7, 1, 9}};
    for (const RECT& b : bad) EXPECT_EQ(s->LockRect(&lr, &b, 0), D3DERR_INVALIDCALL);
    s->Release();
}

// Five resources of the same size differ in kind, pool, usage or the lockable argument, so the
// outcome of LockRect can be put down to those alone.
TEST_F(DeviceTest, LockRulesFollowPoolAndUsage) {
    IDirect3DSurface9* rt = nullptr;
    IDirect3DSurface9* lockableRt = nullptr;
    IDirect3DSurface9* depth = nullptr;
    IDirect3DTexture9* defaultTex = nullptr;
    IDirect3DTexture9* dynamicTex = nullptr;
    ASSERT_EQ(
        device->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &rt, nullptr),
        D3D_OK);
    // The same render target as above except for the lockable argument, 1 instead of 0, which is
    // what lets the lock below succeed.
    ASSERT_EQ(device->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 1,
                                         &lockableRt, nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateDepthStencilSurface(4, 4, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, 0,
                                                &depth, nullptr),
              D3D_OK);
    ASSERT_EQ(
        device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &defaultTex, nullptr),
        D3D_OK);
    ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    &dynamicTex, nullptr),
              D3D_OK);
    D3DLOCKED_RECT lr{};
    EXPECT_EQ(rt->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(depth->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);
    // A default-pool texture without D3DUSAGE_DYNAMIC refuses the lock; its dynamic twin accepts
    // it below, here with D3DLOCK_DISCARD.
    EXPECT_EQ(defaultTex->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(lockableRt->LockRect(&lr, nullptr, 0), D3D_OK);
    EXPECT_EQ(lockableRt->UnlockRect(), D3D_OK);
    EXPECT_EQ(dynamicTex->LockRect(0, &lr, nullptr, D3DLOCK_DISCARD), D3D_OK);
    EXPECT_EQ(dynamicTex->UnlockRect(0), D3D_OK);
    // Release is virtual, so surfaces and textures can share one loop through IUnknown. A count of
    // 0 shows that neither the refused nor the completed locks left a reference behind.
    for (IUnknown* o :
         std::initializer_list<IUnknown*>{rt, lockableRt, depth, defaultTex, dynamicTex})
        EXPECT_EQ(o->Release(), 0u);
}

// Writes one face of one level and reads a different face of the same level, which would show the
// bytes too if the two shared storage or the face index were wrong.
TEST_F(DeviceTest, CubeFacesAreSeparateImages) {
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr),
              D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Y, 1, &lr, nullptr, 0), D3D_OK);
    // Level 1 of a cube with edge 4 has edge 2: 2 pixels of 4 bytes give a pitch of 8, and two
    // rows give the 16 bytes filled next.
    EXPECT_EQ(lr.Pitch, 8);
    std::memset(lr.pBits, 0x5A, 16);
    ASSERT_EQ(cube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Y, 1), D3D_OK);
    IDirect3DSurface9* face = nullptr;
    IDirect3DSurface9* other = nullptr;
    ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Y, 1, &face), D3D_OK);
    ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_Y, 1, &other), D3D_OK);
    // Byte 15 is the last of the 16 written. The other face still reads 0 there because resource
    // bytes start zeroed.
    EXPECT_EQ(face->bytes()[15], 0x5A);
    EXPECT_EQ(other->bytes()[15], 0);
    EXPECT_EQ(face->width(), 2u);
    // The cube was made with two levels, so level 2 is refused.
    EXPECT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_X, 2, &other), D3DERR_INVALIDCALL);
    face->Release();
    // Fetches the face again, so that other is a good pointer whatever the refused call stored in
    // it. This adds a second reference to the one taken earlier, hence the two releases below;
    // with either missing, the final count of the cube would not be 0.
    EXPECT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_Y, 1, &other), D3D_OK);
    other->Release();
    other->Release();
    EXPECT_EQ(cube->Release(), 0u);
}

// A 3x2x4 volume of 4-byte pixels has rows of 12 bytes and slices of 2 * 12 = 24, so all four
// slices take 96 bytes.
TEST_F(DeviceTest, LockBoxGivesRowAndSlicePitch) {
    IDirect3DVolumeTexture9* vol = nullptr;
    ASSERT_EQ(
        device->CreateVolumeTexture(3, 2, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &vol, nullptr),
        D3D_OK);
    D3DLOCKED_BOX whole{};
    ASSERT_EQ(vol->LockBox(0, &whole, nullptr, 0), D3D_OK);
    EXPECT_EQ(whole.RowPitch, 12);
    EXPECT_EQ(whole.SlicePitch, 24);
    std::memset(whole.pBits, 0, 96);
    ASSERT_EQ(vol->UnlockBox(0), D3D_OK);
    // D3DBOX order is left, top, right, bottom, front, back: the box starts at column 1, row 1,
    // slice 2.
    D3DBOX box{1, 1, 3, 2, 2, 4};
    D3DLOCKED_BOX part{};
    ASSERT_EQ(vol->LockBox(0, &part, &box, 0), D3D_OK);
    // The offset is 48 + 12 + 4 = 64 bytes. whole.pBits comes from a lock already ended and serves
    // only as a base address, so the check relies on the level's bytes staying in place between
    // locks.
    EXPECT_EQ(static_cast<std::uint8_t*>(part.pBits) - static_cast<std::uint8_t*>(whole.pBits),
              2 * 24 + 1 * 12 + 1 * 4);
    ASSERT_EQ(vol->UnlockBox(0), D3D_OK);
    // Back edge 5 lies beyond the depth of 4; the other edges fit, so the depth alone causes the
    // refusal.
    D3DBOX outside{0, 0, 3, 2, 0, 5};
    EXPECT_EQ(vol->LockBox(0, &part, &outside, 0), D3DERR_INVALIDCALL);
    vol->Release();
}

// Covers the range rules of Lock on a 280-byte vertex buffer, then the format and pool rules for
// creating an index buffer.
TEST_F(DeviceTest, BufferLockCoversTheAskedRangeOnly) {
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(280, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                         D3DPOOL_DEFAULT, &vb, nullptr),
              D3D_OK);
    void* p = nullptr;
    // Size 0 means up to the end, so a lock at offset 28 covers 280 - 28 = 252 bytes, the amount
    // written below.
    ASSERT_EQ(vb->Lock(28, 0, &p, D3DLOCK_NOOVERWRITE), D3D_OK);
    EXPECT_EQ(static_cast<std::uint8_t*>(p), vb->bytes() + 28);
    std::memset(p, 1, 252);
    EXPECT_EQ(vb->lastLockFlags(), D3DLOCK_NOOVERWRITE);
    EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3DERR_INVALIDCALL) << "locked twice";
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    // 200 + 81 = 281 is one byte too many. An offset of 281 is refused as well even with size 0,
    // whereas offset 280 is still accepted.
    EXPECT_EQ(vb->Lock(200, 81, &p, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Lock(281, 0, &p, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Lock(280, 0, &p, 0), D3D_OK) << "empty range at the end";
    vb->Unlock();
    vb->Release();

    IDirect3DIndexBuffer9* ib = nullptr;
    // A colour format is no index format, so creation fails and the pointer stays null.
    EXPECT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &ib, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(ib, nullptr);
    // The format is valid this time; the refusal comes from asking for dynamic usage in the
    // managed pool.
    EXPECT_EQ(device->CreateIndexBuffer(12, D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib,
                                        nullptr),
              D3DERR_INVALIDCALL);
    ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr),
              D3D_OK);
    EXPECT_EQ(ib->size(), 12u);
    EXPECT_EQ(ib->format(), D3DFMT_INDEX16);
    ib->Release();
}

TEST_F(DeviceTest, ScriptedLockFailureLocksNothing) {
    IDirect3DTexture9* tex = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr),
              D3D_OK);
    // The count of 2 is shared by both kinds of resource: the texture lock uses up the first
    // failure and the index buffer lock the second.
    device->script().failNext(Op::Lock, D3DERR_INVALIDCALL, 2);
    D3DLOCKED_RECT lr{};
    // Starts as a non-null address so that the null check below proves the failed Lock cleared it.
    void* p = &lr;
    EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(ib->Lock(0, 0, &p, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(tex->UnlockRect(0), D3DERR_INVALIDCALL) << "the failed lock left it unlocked";
    EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK) << "the script ran out";
    tex->UnlockRect(0);
    tex->Release();
    ib->Release();
}

// Each round scripts one failure for a kind of creation, then checks that the call returns the
// scripted code and hands out no object.
TEST_F(DeviceTest, ScriptedCreationFailuresCreateNothing) {
    struct Case {
        Op op;
        HRESULT hr;
    };
    for (const Case c :
         {Case{Op::CreateTexture, D3DERR_OUTOFVIDEOMEMORY}, Case{Op::CreateSurface, E_OUTOFMEMORY},
          Case{Op::CreateBuffer, D3DERR_INVALIDCALL}}) {
        device->script().failNext(c.op, c.hr);
        IDirect3DTexture9* tex = nullptr;
        IDirect3DCubeTexture9* cube = nullptr;
        IDirect3DSurface9* surface = nullptr;
        IDirect3DVertexBuffer9* vb = nullptr;
        HRESULT first = D3D_OK;
        switch (c.op) {
            case Op::CreateTexture:
                first = device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex,
                                              nullptr);
                EXPECT_EQ(tex, nullptr);
                // The single failure was spent on the call above, so the next texture creation, a
                // cube this time, goes through.
                EXPECT_EQ(device->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                    &cube, nullptr),
                          D3D_OK);
                cube->Release();
                break;
            case Op::CreateSurface:
                first = device->CreateDepthStencilSurface(4, 4, D3DFMT_D24S8, D3DMULTISAMPLE_NONE,
                                                          0, 0, &surface, nullptr);
                EXPECT_EQ(surface, nullptr);
                break;
            default:
                first = device->CreateVertexBuffer(16, 0, 0, D3DPOOL_MANAGED, &vb, nullptr);
                EXPECT_EQ(vb, nullptr);
                break;
        }
        EXPECT_EQ(first, c.hr);
    }
    // Nothing is left alive in the default pool, so a reset goes through.
    D3DPRESENT_PARAMETERS p = testing::windowedParams();
    EXPECT_EQ(device->Reset(&p), D3D_OK);
}

// The texture and its level share one count: 1 from creation, 2 after GetSurfaceLevel, 3 after
// AddRef. The releases below bring it down again.
TEST_F(DeviceTest, SurfacesOfATextureCountWithIt) {
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr),
              D3D_OK);
    IDirect3DSurface9* level1 = nullptr;
    ASSERT_EQ(tex->GetSurfaceLevel(1, &level1), D3D_OK);
    EXPECT_EQ(tex->AddRef(), 3u);
    EXPECT_EQ(tex->Release(), 2u);
    // Releasing the texture first leaves the level (and its texture) alive.
    EXPECT_EQ(tex->Release(), 1u);
    EXPECT_EQ(level1->width(), 4u);
    // The last reference is given up through the surface, which takes the count to 0 and frees the
    // texture with its levels; neither pointer may be used afterwards.
    EXPECT_EQ(level1->Release(), 0u);
}

// Binding adds the device's own reference, so the caller's Release leaves 1 instead of 0.
TEST_F(DeviceTest, BindingsHoldAReferenceUntilReplaced) {
    IDirect3DTexture9* tex = nullptr;
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateVertexBuffer(28, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    device->SetTexture(3, tex);
    device->SetStreamSource(0, vb, 0, 28);
    EXPECT_EQ(tex->Release(), 1u);
    EXPECT_EQ(vb->Release(), 1u);
    // The objects are still usable through the bindings, then freed when unbound.
    EXPECT_EQ(tex->GetLevelCount(), 1u);
    // Unbinding drops the last reference to each object, so tex and vb dangle from here on.
    device->SetTexture(3, nullptr);
    device->SetStreamSource(0, nullptr, 0, 0);

    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    IDirect3DSurface9* rt0 = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &rt0), D3D_OK);
    EXPECT_EQ(rt0, back);
    // The device, render target 0, GetBackBuffer and GetRenderTarget hold four references, and
    // this AddRef makes the fifth. The three releases below give back the caller's share and leave
    // the device's two.
    EXPECT_EQ(back->AddRef(), 5u) << "device, render target 0 and two callers";
    back->Release();
    back->Release();
    rt0->Release();
}

TEST(D3d9Factory, QueryInterfaceAnswersExOnlyForAnExFactory) {
    IDirect3D9* plain = Direct3DCreate9(D3D_SDK_VERSION);
    IDirect3D9Ex* ex = nullptr;
    ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &ex), D3D_OK);
    void* out = nullptr;
    EXPECT_EQ(plain->QueryInterface(IID::Direct3D9Ex, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // Asks through the base pointer, as a caller would who does not know which kind of factory it
    // holds.
    IDirect3D9* asPlain = ex;
    ASSERT_EQ(asPlain->QueryInterface(IID::Direct3D9Ex, &out), D3D_OK);
    EXPECT_EQ(out, static_cast<void*>(ex));
    // The successful query added a reference, so ex needs two releases while plain, whose query
    // was refused, needs one.
    EXPECT_EQ(ex->Release(), 1u);
    EXPECT_EQ(ex->Release(), 0u);
    EXPECT_EQ(plain->Release(), 0u);

    // One scripted failure makes the next creation return null even with the right version. The
    // call after it fails for its version number, and the last one shows that the factory works
    // again.
    failNextDirect3DCreate(1);
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
    EXPECT_EQ(Direct3DCreate9(31), nullptr) << "wrong version";
    IDirect3D9* again = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(again, nullptr);
    again->Release();
}

}  // namespace
}  // namespace d3d9
