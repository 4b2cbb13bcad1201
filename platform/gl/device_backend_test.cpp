// The OpenGL back end behind a real device: frames drawn through it agree with the software's,
// its context moves between drawing threads at presents, and a failure falls back to the
// software once, saying so.
#include "platform/gl/device_backend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_device.h"
#include "platform/d3d9/d3d9_test_support.h"
#include "platform/d3d9/draw_backend.h"
#include "platform/d3d9/snapshots.h"
#include "testing/golden_image.h"

namespace gl_device_backend_test {
namespace {

using namespace d3d9;

constexpr UINT kWidth = 64, kHeight = 32;

// The layout has to match the declaration made in Scene: position at byte 0, colour at 16, texture
// coordinates at 20, 28 bytes in all, which is also the stride that quad() passes.
struct TVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

// A device with its objects; made with whatever back end is installed.
class Scene {
public:
    // The back end has to be installed or removed before a Scene is built, which is why software()
    // and the tests call setDrawBackend first.
    Scene() {
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p = d3d9::testing::windowedParams(kWidth, kHeight);
        EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
                  D3D_OK);
        device->script().rasterize = true;
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
            {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
            {0, 20, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
            D3DDECL_END()};
        EXPECT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
        EXPECT_EQ(device->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET,
                                        D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &targetTexture, nullptr),
                  D3D_OK);
        EXPECT_EQ(device->CreateDepthStencilSurface(kWidth, kHeight, D3DFMT_D24S8,
                                                    D3DMULTISAMPLE_NONE, 0, 0, &depth,
                                                    nullptr),
                  D3D_OK);
        // Half the target's size each way, 32 by 16, and created lockable (the 1), because
        // smallBytes() reads it through LockRect.
        EXPECT_EQ(device->CreateRenderTarget(kWidth / 2, kHeight / 2, D3DFMT_A8R8G8B8,
                                             D3DMULTISAMPLE_NONE, 0, 1, &small, nullptr),
                  D3D_OK);
        EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    }
    // The device goes after everything made from it, and its count must then be 0: a reference
    // left behind by a test or by the device shows up as a failure here. The null checks cover
    // objects whose creation failed.
    ~Scene() {
        // A bound stream keeps a reference to its vertex buffer, so it is unbound before the
        // buffers are released.
        if (device) device->SetStreamSource(0, nullptr, 0, 0);
        for (IUnknown* o : buffers) o->Release();
        for (IUnknown* o : std::initializer_list<IUnknown*>{back, small, depth, targetTexture,
                                                             declaration})
            if (o) o->Release();
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) d3d->Release();
    }

    // Corners are moved by half a pixel because Direct3D 9 puts pixel centres at whole
    // coordinates: l = 4 and r = 40 become 3.5 and 39.5, which covers exactly the columns 4 to 39.
    // c0 colours the top left and bottom right corners, c1 the other two.
    void quad(float l, float t, float r, float b, float z, D3DCOLOR c0, D3DCOLOR c1) {
        const TVertex v[4] = {{l - 0.5f, t - 0.5f, z, 1, c0, 0, 0},
                              {r - 0.5f, t - 0.5f, z, 1, c1, 1, 0},
                              {l - 0.5f, b - 0.5f, z, 1, c1, 0, 1},
                              {r - 0.5f, b - 0.5f, z, 1, c0, 1, 1}};
        IDirect3DVertexBuffer9* vb = nullptr;
        ASSERT_EQ(device->CreateVertexBuffer(sizeof v, 0, 0, D3DPOOL_MANAGED, &vb, nullptr),
                  D3D_OK);
        // Kept before the lock is tried, so that the destructor releases the buffer even when the
        // next assertion leaves the function. Each quad has a buffer of its own, which lets a test
        // compare bufferCopies() with buffers.size().
        buffers.push_back(vb);
        void* p = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
        std::memcpy(p, v, sizeof v);
        vb->Unlock();
        device->SetStreamSource(0, vb, 0, sizeof(TVertex));
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }

    // One frame: an off-screen pass with depth into the texture, the back buffer partly
    // cleared and drawn sampling that texture, a scaled copy, and the present.
    void frame(int k) {
        // k changes the clear colour and the left edge of the first quad, so successive frames
        // differ and a stale picture does not pass for a new one. For k = 1 the clear is
        // 0xFF000041 and the edge is at 5.
        IDirect3DSurface9* level = nullptr;
        targetTexture->GetSurfaceLevel(0, &level);
        device->SetRenderTarget(0, level);
        device->SetDepthStencilSurface(depth);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL,
                      0xFF000040u + static_cast<D3DCOLOR>(k), 1.0f, 0);
        device->BeginScene();
        device->SetVertexDeclaration(declaration);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        device->SetRenderState(D3DRS_ZENABLE, 1);
        device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        quad(4.0f + k, 4, 40, 28, 0.5f, 0xFFFF0000u, 0xFF00FF00u);
        // Its depth of 0.7 fails LESSEQUAL against the 0.5 already stored, so for k = 0 the first
        // quad stays visible in columns 20 to 39 of rows 4 to 19. Without a working depth test the
        // second would cover it there.
        quad(20, 0, 60, 20, 0.7f, 0xFF0000FFu, 0xFFFFFF00u);  // behind the first
        device->EndScene();
        level->Release();

        device->SetRenderTarget(0, back);
        device->SetDepthStencilSurface(nullptr);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040u, 1.0f, 0);
        const RECT rect{8, 8, 24, 16};
        // Only columns 8 to 23 of rows 8 to 15 change, since a rectangle's right and bottom are
        // exclusive; the rest keeps the full clear before it.
        device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFFC0C0C0u, 1.0f, 0);
        device->BeginScene();
        device->SetRenderState(D3DRS_ZENABLE, 0);
        device->SetTexture(0, targetTexture);
        // The off-screen picture is multiplied by the quad's colour, white at two corners and mid
        // grey at the others, so an error in either the texture or the interpolation reaches the
        // presented frame.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        quad(16, 4, 62, 30, 0.0f, 0xFFFFFFFFu, 0xFF808080u);
        // The texture is the render target again in the next frame, so it must not stay bound for
        // sampling.
        device->SetTexture(0, nullptr);
        device->EndScene();
        const RECT from{0, 0, kWidth, kHeight};
        IDirect3DSurface9* level2 = nullptr;
        targetTexture->GetSurfaceLevel(0, &level2);
        // A null destination rectangle means the whole of the small surface, so the 64 by 32
        // picture is halved each way with point sampling.
        device->StretchRect(level2, &from, small, nullptr, D3DTEXF_POINT);
        level2->Release();
        // Ends the frame and, with the back end installed, lets the context go, so that another
        // thread may draw the next one.
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }

    std::vector<std::uint8_t> presented() {
        UINT w = 0, h = 0;
        std::vector<std::uint8_t> bgra;
        EXPECT_TRUE(device->frames().lastFrame(w, h, bgra));
        return bgra;
    }
    std::vector<std::uint8_t> smallBytes() {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(small->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<std::uint8_t> out;
        // Copied row by row because the pitch may be larger than the 128 bytes of pixels in a row;
        // the result is 16 packed rows, 2048 bytes.
        for (UINT y = 0; y < kHeight / 2; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch;
            out.insert(out.end(), row, row + kWidth / 2 * 4);
        }
        small->UnlockRect();
        return out;
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DTexture9* targetTexture = nullptr;
    IDirect3DSurface9* depth = nullptr;
    IDirect3DSurface9* small = nullptr;
    IDirect3DSurface9* back = nullptr;
    // Holds one reference to each buffer. A test that releases them itself has to clear the list,
    // or the destructor would release them again.
    std::vector<IDirect3DVertexBuffer9*> buffers;
};

// Used where GL drew one of the two pictures and its rounding may differ a little. Where the
// software drew both, the tests ask for equal bytes instead.
void expectClose(const std::vector<std::uint8_t>& expected,
                 const std::vector<std::uint8_t>& actual, const char* what) {
    ASSERT_EQ(expected.size(), actual.size()) << what;
    const z64test::GoldenDistance d = z64test::goldenDistance(expected, actual, 8);
    EXPECT_LE(d.meanPerChannel, 1.0) << what;
    EXPECT_LE(d.farShare, 0.005) << what;
}

class DeviceBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        backend = gl::DeviceBackend::create(&why);
        if (!backend) GTEST_SKIP() << "no headless OpenGL 3.3 context: " << why;
    }
    // setDrawBackend was given a bare pointer, so the back end is uninstalled before the fixture
    // destroys it.
    void TearDown() override { d3d9::setDrawBackend(nullptr); }

    // The frames and the copy the software draws, without a back end.
    void software(int frames, std::vector<std::uint8_t>& shown, std::vector<std::uint8_t>& copy) {
        // Leaves no back end installed, so each test installs its own after calling this.
        d3d9::setDrawBackend(nullptr);
        Scene scene;
        for (int k = 0; k < frames; ++k) scene.frame(k);
        shown = scene.presented();
        copy = scene.smallBytes();
    }

    std::unique_ptr<gl::DeviceBackend> backend;
};

TEST_F(DeviceBackendTest, FramesAgreeWithTheSoftwareAcrossPresentsAndThreads) {
    std::vector<std::uint8_t> shown, copy;
    software(3, shown, copy);
    d3d9::setDrawBackend(backend.get());
    {
        Scene scene;
        scene.frame(0);
        const std::size_t firstDraws = backend->draws();
        EXPECT_GT(firstDraws, 0u);
        // The next frame on another thread: the present let the context go.
        std::thread other([&] { scene.frame(1); });
        // Joined before the next frame, so the frames never overlap and each thread finds the
        // context free.
        other.join();
        EXPECT_GT(backend->draws(), firstDraws);
        scene.frame(2);
        expectClose(shown, scene.presented(), "presented frame");
        expectClose(copy, scene.smallBytes(), "scaled copy");
    }
    EXPECT_FALSE(backend->failed());
}

// The quads' vertex buffers are drawn from copies in GL; a freed buffer's copy goes before the
// next call uses GL, and the frames still agree.
TEST_F(DeviceBackendTest, AFreedBuffersCopyIsDropped) {
    std::vector<std::uint8_t> shown, copy;
    software(2, shown, copy);
    d3d9::setDrawBackend(backend.get());
    Scene scene;
    scene.frame(0);
    const std::size_t held = backend->bufferCopies();
    // One copy for each quad drawn: frame() draws three, each from its own buffer.
    EXPECT_EQ(held, scene.buffers.size());
    scene.device->SetStreamSource(0, nullptr, 0, 0);
    for (IDirect3DVertexBuffer9* vb : scene.buffers) vb->Release();
    scene.buffers.clear();
    // The releases have only queued the drops, and bufferCopies() does not carry them out.
    EXPECT_EQ(backend->bufferCopies(), held) << "dropped only when GL is next used";
    scene.frame(1);
    // The frame's first use of GL forgets the three old copies, then its three new quads add
    // theirs; without the drop the count would be six.
    EXPECT_EQ(backend->bufferCopies(), scene.buffers.size());
    expectClose(shown, scene.presented(), "presented frame");
    EXPECT_FALSE(backend->failed());
}

TEST_F(DeviceBackendTest, AThreadWithoutTheContextIsRefusedAndTheSoftwareDraws) {
    std::vector<std::uint8_t> shown, copy;
    software(1, shown, copy);
    d3d9::setDrawBackend(backend.get());
    Scene held;
    // Draws without a present: this thread keeps the context.
    held.device->SetRenderTarget(0, held.small);
    held.device->BeginScene();
    held.quad(0, 0, 8, 8, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu);
    held.device->EndScene();
    const std::size_t before = backend->draws();
    std::vector<std::uint8_t> otherShown, otherCopy;
    std::thread other([&] {
        Scene scene;
        scene.frame(0);
        otherShown = scene.presented();
        otherCopy = scene.smallBytes();
    });
    other.join();
    // A refused draw leaves the counter alone, so an equal count shows that nothing of the other
    // thread's frame was drawn through GL.
    EXPECT_EQ(backend->draws(), before);
    EXPECT_EQ(otherShown, shown);
    EXPECT_EQ(otherCopy, copy);
    // Lets the context go from this thread before the scene is taken down.
    held.device->Present(nullptr, nullptr, nullptr, nullptr);
}

TEST_F(DeviceBackendTest, AShaderThatDoesNotCompileStopsItOnceAndTheSoftwareDraws) {
    std::vector<std::uint8_t> shown, copy;
    software(2, shown, copy);
    // Added before the first draw, so the first pixel shader compiled already contains it. The
    // hook binds the context here, and the presented() after it frees the context again.
    backend->appendToPixelShadersForTest("this is not GLSL");
    backend->presented();
    d3d9::setDrawBackend(backend.get());
    ::testing::internal::CaptureStderr();
    {
        Scene scene;
        scene.frame(0);
        scene.frame(1);
        // Equal bytes, not merely close ones: no draw succeeded in GL. The clear ahead of the
        // first draw may still have gone through it, and has to come back exactly for the software
        // to draw on.
        EXPECT_EQ(scene.presented(), shown);
        EXPECT_EQ(scene.smallBytes(), copy);
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(backend->failed());
    const std::string line = "the OpenGL renderer stopped";
    const std::size_t at = said.find(line);
    ASSERT_NE(at, std::string::npos) << said;
    // A second search from just past the first hit finds nothing, so six attempted draws over two
    // frames gave one message.
    EXPECT_EQ(said.find(line, at + 1), std::string::npos) << said;
}

}  // namespace
}  // namespace gl_device_backend_test
