// Textures of the depth formats: made with depth-stencil usage in the default pool, their
// level-0 surface taken as the device's depth target and cleared like a depth surface.
#include <gtest/gtest.h>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_test_support.h"

namespace d3d9_depth_texture_test {

using namespace d3d9;

using DepthTextureTest = d3d9::testing::DeviceTest;

// Makes textures with depth-stencil usage, then checks both sides of the rule: which format and
// pool pairs creation accepts, and what a level-0 surface can do afterwards. The path is texture,
// level surface, device depth binding, clear, and a look at the stored bits. References are
// dropped in the reverse order, binding first, so that the final count of the texture can be
// checked.
TEST_F(DepthTextureTest, EachDepthFormatsLevelZeroIsADepthTarget) {
    for (D3DFORMAT format : {D3DFMT_D24S8, D3DFMT_D24FS8, D3DFMT_D16}) {
        SCOPED_TRACE(static_cast<int>(format));
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(8, 4, 1, D3DUSAGE_DEPTHSTENCIL, format, D3DPOOL_DEFAULT,
                                        &texture, nullptr),
                  D3D_OK);
        IDirect3DSurface9* level = nullptr;
        ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
        EXPECT_EQ(level->width(), 8u);
        EXPECT_EQ(level->height(), 4u);
        ASSERT_EQ(device->SetDepthStencilSurface(level), D3D_OK);
        // D16 has no stencil bits, so the stencil flag is left out for it.
        const DWORD flags =
            format == D3DFMT_D16 ? D3DCLEAR_ZBUFFER : D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
        ASSERT_EQ(device->Clear(0, nullptr, flags, 0, 0.5f, 0), D3D_OK);
        // The pixel read is the last of the 8x4 level. Depth 0.5 times 0xFFFFFF is 8388607.5,
        // stored rounded up as 0x800000; with stencil 0 below it the word is 0x80000000.
        if (format == D3DFMT_D24S8) {
            // 24-bit depth above an 8-bit stencil.
            EXPECT_EQ(d3d9::testing::pixel32(level, 7, 3), 0x80000000u);
        }
        // The binding goes before the two releases, so nothing but the caller's reference is left
        // for the count of 0 below.
        ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
        level->Release();
        EXPECT_EQ(texture->Release(), 0u);
    }
}

TEST_F(DepthTextureTest, DepthUsageNeedsADepthFormatInTheDefaultPool) {
    struct Case {
        D3DFORMAT format;
        D3DPOOL pool;
        HRESULT expected;
    };
    // Each refused row differs from the accepted first one in a single field: the pool, then the
    // format.
    const Case cases[] = {{D3DFMT_D24S8, D3DPOOL_DEFAULT, D3D_OK},
                          {D3DFMT_D24S8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
                          {D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL}};
    for (const Case& c : cases) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_DEPTHSTENCIL, c.format, c.pool, &texture,
                                        nullptr),
                  c.expected);
        // The out pointer must be set exactly when creation succeeds.
        EXPECT_EQ(texture == nullptr, c.expected != D3D_OK);
        if (texture) texture->Release();
    }
    // A colour texture's level is no depth target.
    IDirect3DTexture9* colour = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &colour, nullptr),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(colour->GetSurfaceLevel(0, &level), D3D_OK);
    EXPECT_EQ(device->SetDepthStencilSurface(level), D3DERR_INVALIDCALL);
    level->Release();
    colour->Release();
}

}  // namespace d3d9_depth_texture_test
