// A 1280 x 720 frame of 2,000 textured, alpha-blended quads drawn through the Direct3D stand-in
// with rasterising on (Clear, draws, Present per iteration), in pixels per second beside a plain
// memset of the same back buffer's bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_pairs.h"
#include "platform/d3d9/d3d9.h"

namespace {

constexpr d3d9::UINT kRasterBenchWidth = 1280;
constexpr d3d9::UINT kRasterBenchHeight = 720;
constexpr std::uint32_t kRasterBenchQuads = 2000;
constexpr d3d9::UINT kRasterBenchTexture = 64;
constexpr d3d9::UINT kRasterBenchStride = 28;  // x, y, z, rhw, colour, u, v
constexpr d3d9::D3DCOLOR kClearColour = 0xFF203040u;

// A fixed-seed generator, so that every run draws the same quads.
struct RasterBenchRandom {
    std::uint32_t state = 12345u;
    std::uint32_t next(std::uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

void rasterBenchVertex(std::uint8_t* at, float x, float y, std::uint32_t colour, float u, float v) {
    const float position[4] = {x, y, 0.5f, 1.0f};
    std::memcpy(at, position, 16);
    std::memcpy(at + 16, &colour, 4);
    std::memcpy(at + 20, &u, 4);
    std::memcpy(at + 24, &v, 4);
}

// The device, its texture and the quads' vertices, set up as the 2D path sets its state.
struct RasterBenchScene {
    d3d9::IDirect3D9* factory = nullptr;
    d3d9::IDirect3DDevice9* device = nullptr;
    d3d9::IDirect3DTexture9* texture = nullptr;
    d3d9::IDirect3DVertexBuffer9* vertices = nullptr;
    d3d9::IDirect3DVertexDeclaration9* declaration = nullptr;
    std::uint64_t coveredPixels = 0;    // per frame, counting overlaps
    d3d9::UINT probeX = 0, probeY = 0;  // a pixel the last quad covers
    bool ready = false;

    RasterBenchScene() {
        d3d9::setCallLogDefault(0);
        d3d9::setRasterizeDefault(true);
        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        d3d9::setRasterizeDefault(false);
        if (!factory) return;
        d3d9::D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = kRasterBenchWidth;
        p.BackBufferHeight = kRasterBenchHeight;
        p.BackBufferFormat = d3d9::D3DFMT_A8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = d3d9::D3DSWAPEFFECT_DISCARD;
        p.Windowed = 1;
        if (factory->CreateDevice(0, d3d9::D3DDEVTYPE_HAL, nullptr,
                                  d3d9::D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                                  &device) != d3d9::D3D_OK) {
            return;
        }
        ready = makeTexture() && makeQuads() && setStates();
    }
    ~RasterBenchScene() {
        if (declaration) declaration->Release();
        if (vertices) vertices->Release();
        if (texture) texture->Release();
        if (device) device->Release();
        if (factory) factory->Release();
    }
    RasterBenchScene(const RasterBenchScene&) = delete;
    RasterBenchScene& operator=(const RasterBenchScene&) = delete;

    bool makeTexture() {
        if (device->CreateTexture(kRasterBenchTexture, kRasterBenchTexture, 1, 0,
                                  d3d9::D3DFMT_A8R8G8B8, d3d9::D3DPOOL_MANAGED, &texture,
                                  nullptr) != d3d9::D3D_OK) {
            return false;
        }
        d3d9::D3DLOCKED_RECT locked{};
        if (texture->LockRect(0, &locked, nullptr, 0) != d3d9::D3D_OK) return false;
        for (d3d9::UINT y = 0; y < kRasterBenchTexture; ++y) {
            auto* row = static_cast<std::uint8_t*>(locked.pBits) + std::size_t{y} * locked.Pitch;
            for (d3d9::UINT x = 0; x < kRasterBenchTexture; ++x) {
                const std::uint32_t texel = (((x ^ y) & 8u) != 0 ? 0xFFu : 0x60u) << 24 |
                                            (x * 4) << 16 | (y * 4) << 8 | ((x + y) * 2 & 0xFFu);
                std::memcpy(row + 4 * x, &texel, 4);
            }
        }
        return texture->UnlockRect(0) == d3d9::D3D_OK;
    }

    // Quads of 16..79 pixels a side, inside the frame; corners shifted by half a pixel so that
    // each covers exactly its rectangle.
    bool makeQuads() {
        const d3d9::UINT bytes = kRasterBenchQuads * 6 * kRasterBenchStride;
        if (device->CreateVertexBuffer(bytes, d3d9::D3DUSAGE_WRITEONLY, 0, d3d9::D3DPOOL_MANAGED,
                                       &vertices, nullptr) != d3d9::D3D_OK) {
            return false;
        }
        void* data = nullptr;
        if (vertices->Lock(0, 0, &data, 0) != d3d9::D3D_OK) return false;
        auto* at = static_cast<std::uint8_t*>(data);
        RasterBenchRandom random;
        for (std::uint32_t q = 0; q < kRasterBenchQuads; ++q) {
            const std::uint32_t w = 16 + random.next(64);
            const std::uint32_t h = 16 + random.next(64);
            const std::uint32_t x = random.next(kRasterBenchWidth - w + 1);
            const std::uint32_t y = random.next(kRasterBenchHeight - h + 1);
            const std::uint32_t colour = (0x40u + random.next(0xC0)) << 24 | random.next(1u << 24);
            coveredPixels += std::uint64_t{w} * h;
            probeX = x + w / 2;
            probeY = y + h / 2;
            const float x0 = static_cast<float>(x) - 0.5f, y0 = static_cast<float>(y) - 0.5f;
            const float x1 = x0 + static_cast<float>(w), y1 = y0 + static_cast<float>(h);
            const float corners[6][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x0, y1, 0, 1},
                                         {x0, y1, 0, 1}, {x1, y0, 1, 0}, {x1, y1, 1, 1}};
            for (const auto& c : corners) {
                rasterBenchVertex(at, c[0], c[1], colour, c[2], c[3]);
                at += kRasterBenchStride;
            }
        }
        return vertices->Unlock() == d3d9::D3D_OK;
    }

    bool setStates() {
        const d3d9::D3DVERTEXELEMENT9 elements[] = {
            {0, 0, d3d9::D3DDECLTYPE_FLOAT4, 0, d3d9::D3DDECLUSAGE_POSITIONT, 0},
            {0, 16, d3d9::D3DDECLTYPE_D3DCOLOR, 0, d3d9::D3DDECLUSAGE_COLOR, 0},
            {0, 20, d3d9::D3DDECLTYPE_FLOAT2, 0, d3d9::D3DDECLUSAGE_TEXCOORD, 0},
            d3d9::D3DDECL_END()};
        if (device->CreateVertexDeclaration(elements, &declaration) != d3d9::D3D_OK) return false;
        bool ok = device->SetVertexDeclaration(declaration) == d3d9::D3D_OK;
        ok &= device->SetStreamSource(0, vertices, 0, kRasterBenchStride) == d3d9::D3D_OK;
        ok &= device->SetTexture(0, texture) == d3d9::D3D_OK;
        const std::pair<d3d9::D3DRENDERSTATETYPE, d3d9::DWORD> states[] = {
            {d3d9::D3DRS_ZENABLE, 0},
            {d3d9::D3DRS_CULLMODE, d3d9::D3DCULL_NONE},
            {d3d9::D3DRS_ALPHATESTENABLE, 0},
            {d3d9::D3DRS_STENCILENABLE, 0},
            {d3d9::D3DRS_SCISSORTESTENABLE, 0},
            {d3d9::D3DRS_COLORWRITEENABLE, 0xF},
            {d3d9::D3DRS_ALPHABLENDENABLE, 1},
            {d3d9::D3DRS_SRCBLEND, d3d9::D3DBLEND_SRCALPHA},
            {d3d9::D3DRS_DESTBLEND, d3d9::D3DBLEND_INVSRCALPHA},
            {d3d9::D3DRS_BLENDOP, d3d9::D3DBLENDOP_ADD}};
        for (const auto& [state, value] : states)
            ok &= device->SetRenderState(state, value) == d3d9::D3D_OK;
        const std::pair<d3d9::D3DTEXTURESTAGESTATETYPE, d3d9::DWORD> stage[] = {
            {d3d9::D3DTSS_COLOROP, d3d9::D3DTOP_MODULATE},
            {d3d9::D3DTSS_COLORARG1, d3d9::D3DTA_TEXTURE},
            {d3d9::D3DTSS_COLORARG2, d3d9::D3DTA_DIFFUSE},
            {d3d9::D3DTSS_ALPHAOP, d3d9::D3DTOP_MODULATE},
            {d3d9::D3DTSS_ALPHAARG1, d3d9::D3DTA_TEXTURE},
            {d3d9::D3DTSS_ALPHAARG2, d3d9::D3DTA_DIFFUSE}};
        for (const auto& [type, value] : stage)
            ok &= device->SetTextureStageState(0, type, value) == d3d9::D3D_OK;
        ok &= device->SetTextureStageState(1, d3d9::D3DTSS_COLOROP, d3d9::D3DTOP_DISABLE) ==
              d3d9::D3D_OK;
        ok &= device->SetSamplerState(0, d3d9::D3DSAMP_MINFILTER, d3d9::D3DTEXF_LINEAR) ==
              d3d9::D3D_OK;
        ok &= device->SetSamplerState(0, d3d9::D3DSAMP_MAGFILTER, d3d9::D3DTEXF_LINEAR) ==
              d3d9::D3D_OK;
        ok &= device->SetSamplerState(0, d3d9::D3DSAMP_ADDRESSU, d3d9::D3DTADDRESS_CLAMP) ==
              d3d9::D3D_OK;
        ok &= device->SetSamplerState(0, d3d9::D3DSAMP_ADDRESSV, d3d9::D3DTADDRESS_CLAMP) ==
              d3d9::D3D_OK;
        return ok;
    }

    // Whether the back buffer shows more than the clear colour where the last quad lies.
    bool drew() {
        d3d9::IDirect3DSurface9* back = nullptr;
        if (device->GetBackBuffer(0, 0, d3d9::D3DBACKBUFFER_TYPE_MONO, &back) != d3d9::D3D_OK)
            return false;
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, back->bytes() + std::size_t{probeY} * back->pitch() + 4 * probeX, 4);
        back->Release();
        return pixel != kClearColour;
    }

    bool frame() {
        bool ok =
            device->Clear(0, nullptr, d3d9::D3DCLEAR_TARGET, kClearColour, 1.0f, 0) == d3d9::D3D_OK;
        ok &= device->BeginScene() == d3d9::D3D_OK;
        ok &= device->DrawPrimitive(d3d9::D3DPT_TRIANGLELIST, 0, kRasterBenchQuads * 2) ==
              d3d9::D3D_OK;
        ok &= device->EndScene() == d3d9::D3D_OK;
        ok &= device->Present(nullptr, nullptr, nullptr, nullptr) == d3d9::D3D_OK;
        return ok;
    }
};

void BM_RasterFrame(benchmark::State& state) {
    RasterBenchScene scene;
    if (!scene.ready) {
        state.SkipWithError("the stand-in device could not be set up");
        return;
    }
    bool framesOk = true;
    for (auto _ : state) {
        if (!scene.frame()) {
            state.SkipWithError("a frame call failed");
            framesOk = false;
            break;
        }
    }
    if (!framesOk) return;
    if (!scene.drew()) {
        state.SkipWithError("the frame drew nothing: is rasterising on?");
        return;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(scene.coveredPixels));
    state.counters["pixels/frame"] = static_cast<double>(scene.coveredPixels);
}

void BM_RasterMemset(benchmark::State& state) {
    RasterBenchScene scene;
    d3d9::IDirect3DSurface9* back = nullptr;
    if (!scene.ready ||
        scene.device->GetBackBuffer(0, 0, d3d9::D3DBACKBUFFER_TYPE_MONO, &back) != d3d9::D3D_OK) {
        state.SkipWithError("the stand-in device could not be set up");
        return;
    }
    std::uint8_t* bits = back->bytes();
    const std::size_t bytes = std::size_t{back->pitch()} * back->height();
    for (auto _ : state) {
        std::memset(bits, 0x40, bytes);
        benchmark::DoNotOptimize(bits);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRasterBenchWidth *
                            kRasterBenchHeight);
    back->Release();
}

}  // namespace

BENCHMARK(BM_RasterFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RasterMemset)->Unit(benchmark::kMicrosecond)->UseRealTime();
Z64_BENCH_PAIR("1280 x 720 frame of 2,000 blended textured quads (pixels/s) vs memset",
               "BM_RasterFrame/real_time", "BM_RasterMemset/real_time");
