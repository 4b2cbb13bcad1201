// A 1280 x 720 frame of 2,000 textured, alpha-blended quads drawn through the Direct3D stand-in
// with rasterising on (Clear, draws, Present per iteration), in pixels per second: beside a plain
// memset of the same back buffer's bytes; beside the same frame through the rasteriser's
// per-pixel path alone (the span path makes the difference); on one thread beside pixman
// compositing the same quads (OVER, bilinear, the quad's alpha as a solid mask). Then the golden
// text and menu screens, recorded from a run of the program (raster_bench_screens.h) and drawn
// from their recorded draws, beside the same through the per-pixel path alone.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_pairs.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/raster.h"
#include "raster_bench_screens.h"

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

// A quad of the frame: the pixels it covers and its colour.
struct RasterBenchQuad {
    std::uint32_t x, y, w, h, colour;
};

// The device, its texture and the quads' vertices, set up as the 2D path sets its state.
struct RasterBenchScene {
    std::vector<RasterBenchQuad> quads;
    std::vector<std::uint32_t> texels;  // the texture's A8R8G8B8 words, row by row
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
                texels.push_back(texel);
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
            quads.push_back({x, y, w, h, colour});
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

// Frames until the state ends; false (with the state skipped) when one fails or draws nothing.
bool rasterBenchFrames(benchmark::State& state, RasterBenchScene& scene) {
    if (!scene.ready) {
        state.SkipWithError("the stand-in device could not be set up");
        return false;
    }
    for (auto _ : state) {
        if (!scene.frame()) {
            state.SkipWithError("a frame call failed");
            return false;
        }
    }
    if (!scene.drew()) {
        state.SkipWithError("the frame drew nothing: is rasterising on?");
        return false;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(scene.coveredPixels));
    state.counters["pixels/frame"] = static_cast<double>(scene.coveredPixels);
    return true;
}

void BM_RasterFrame(benchmark::State& state) {
    RasterBenchScene scene;
    rasterBenchFrames(state, scene);
}

// Today's frame before the span path: every pixel through the per-pixel path, on the workers.
void BM_RasterFramePerPixel(benchmark::State& state) {
    RasterBenchScene scene;
    d3d9::raster::setSpanPath(false);
    rasterBenchFrames(state, scene);
    d3d9::raster::setSpanPath(true);
}

void BM_RasterFrameOneThread(benchmark::State& state) {
    RasterBenchScene scene;
    d3d9::raster::setWorkerThreads(false);
    rasterBenchFrames(state, scene);
    d3d9::raster::setWorkerThreads(true);
}

// The same frame composited by pixman on one thread: the clear, then each quad's texture scaled
// onto its rectangle (bilinear, edges clamped) OVER the frame through a solid mask of the quad's
// alpha. pixman works on premultiplied colours, so its texture is the premultiplied one; the
// quad's colour tint, which pixman has no operator for, is left out of its work.
void BM_PixmanFrame(benchmark::State& state) {
    RasterBenchScene scene;
    if (!scene.ready) {
        state.SkipWithError("the scene could not be set up");
        return;
    }
    std::vector<std::uint32_t> premultiplied(scene.texels.size());
    for (std::size_t i = 0; i < scene.texels.size(); ++i) {
        const std::uint32_t t = scene.texels[i], a = t >> 24;
        const auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        premultiplied[i] =
            a << 24 | mul((t >> 16) & 0xFF) << 16 | mul((t >> 8) & 0xFF) << 8 | mul(t & 0xFF);
    }
    std::vector<std::uint32_t> frame(std::size_t{kRasterBenchWidth} * kRasterBenchHeight);
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kRasterBenchWidth, kRasterBenchHeight,
                                 frame.data(), static_cast<int>(kRasterBenchWidth * 4));
    pixman_image_t* texture =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kRasterBenchTexture, kRasterBenchTexture,
                                 premultiplied.data(), static_cast<int>(kRasterBenchTexture * 4));
    pixman_image_set_filter(texture, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(texture, PIXMAN_REPEAT_PAD);
    std::vector<pixman_image_t*> masks;
    std::vector<pixman_transform_t> scales(scene.quads.size());
    for (std::size_t i = 0; i < scene.quads.size(); ++i) {
        const RasterBenchQuad& q = scene.quads[i];
        const auto alpha = static_cast<std::uint16_t>((q.colour >> 24) * 257);
        const pixman_color_t colour{alpha, alpha, alpha, alpha};
        masks.push_back(pixman_image_create_solid_fill(&colour));
        pixman_transform_init_scale(&scales[i],
                                    pixman_double_to_fixed(double{kRasterBenchTexture} / q.w),
                                    pixman_double_to_fixed(double{kRasterBenchTexture} / q.h));
    }
    for (auto _ : state) {
        pixman_fill(frame.data(), static_cast<int>(kRasterBenchWidth), 32, 0, 0,
                    static_cast<int>(kRasterBenchWidth), static_cast<int>(kRasterBenchHeight),
                    kClearColour);
        for (std::size_t i = 0; i < scene.quads.size(); ++i) {
            const RasterBenchQuad& q = scene.quads[i];
            pixman_image_set_transform(texture, &scales[i]);
            pixman_image_composite32(PIXMAN_OP_OVER, texture, masks[i], target, 0, 0, 0, 0,
                                     static_cast<std::int32_t>(q.x), static_cast<std::int32_t>(q.y),
                                     static_cast<std::int32_t>(q.w),
                                     static_cast<std::int32_t>(q.h));
        }
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    const bool drew =
        frame[std::size_t{scene.probeY} * kRasterBenchWidth + scene.probeX] != kClearColour;
    for (pixman_image_t* mask : masks) pixman_image_unref(mask);
    pixman_image_unref(texture);
    pixman_image_unref(target);
    if (!drew) {
        state.SkipWithError("pixman drew nothing");
        return;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(scene.coveredPixels));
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

// A golden screen (0: text, 1: menu) drawn from its recorded draws: the cleared frame, then
// every draw through the rasteriser, in pixels of the frame per second.
void BM_RasterScreen(benchmark::State& state) {
    const auto& screens = z64bench_raster::benchScreens();
    const auto& screen = screens[static_cast<std::size_t>(state.range(0))];
    if (!screen.problem.empty()) {
        state.SkipWithError((screen.name + ": " + screen.problem).c_str());
        return;
    }
    d3d9::raster::setSpanPath(state.range(1) != 0);
    std::vector<std::uint8_t> frame;
    for (auto _ : state) {
        screen.replay(frame);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    d3d9::raster::setSpanPath(true);
    state.SetLabel(screen.name + ", " + std::to_string(screen.draws.size()) + " draws");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(screen.pixels));
}

}  // namespace

BENCHMARK(BM_RasterFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RasterMemset)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RasterFramePerPixel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RasterFrameOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixmanFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
// Arguments: the screen (0 text, 1 menu), the span path (1 on, 0 off: the per-pixel path).
BENCHMARK(BM_RasterScreen)
    ->ArgNames({"screen", "spans"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
Z64_BENCH_PAIR("1280 x 720 frame of 2,000 blended textured quads (pixels/s) vs memset",
               "BM_RasterFrame/real_time", "BM_RasterMemset/real_time");
Z64_BENCH_PAIR("the same frame vs the per-pixel path alone (goal 8)", "BM_RasterFrame/real_time",
               "BM_RasterFramePerPixel/real_time");
Z64_BENCH_PAIR("the same frame on one thread vs pixman OVER, bilinear (goal 0.5)",
               "BM_RasterFrameOneThread/real_time", "BM_PixmanFrame/real_time");
Z64_BENCH_PAIR("golden text screen (goal 4 ms) vs the per-pixel path alone",
               "BM_RasterScreen/screen:0/spans:1/real_time",
               "BM_RasterScreen/screen:0/spans:0/real_time");
Z64_BENCH_PAIR("golden menu screen (goal 4 ms) vs the per-pixel path alone",
               "BM_RasterScreen/screen:1/spans:1/real_time",
               "BM_RasterScreen/screen:1/spans:0/real_time");
