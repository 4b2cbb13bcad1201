// One effect frame of 10,000 camera-facing sprites (render type 0) in bands of depth in front
// of a camera, about a fifth of them outside the view: each particle culled against the effect
// camera, the visible ones registered into the display list's depth buckets, and the frame's
// vertices and commands built through the effect batcher at the list's end. Beside it, a plain
// loop over the same particles: the same clip test and logarithmic key for every sprite,
// std::sort of the 10,000 keys, and the visible quads (four corners from the camera's right and
// up axes, colour and texture rectangle) written far to near into a 32-byte vertex array.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_pairs.h"
#include "gfx/device/graphics_device.h"
#include "gfx/effect/effect_camera.h"
#include "gfx/effect/effect_display_list.h"
#include "gfx/effect/particle/effect_batcher.h"
#include "gfx/effect/particle/particle_cull.h"
#include "gfx/model/camera.h"
#include "platform/d3d9/d3d9.h"
#include "testing/effect_draw_record_writer.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"

namespace {

constexpr std::uint32_t kFrameSprites = 10000;
constexpr std::uint32_t kFrameBuckets = 4096;
constexpr float kFrameNear = 1.0f;
constexpr float kFrameFar = 1000.0f;
constexpr float kFrameFovY = 0.8f;
// A particle: 32 bytes of its own, then its draw record (the cull reads both).
constexpr std::uint32_t kFrameDrawHeader = 32;
constexpr std::uint32_t kFrameParticleBytes = kFrameDrawHeader + 80;
constexpr float kFrameDepthBands[5] = {4.0f, 15.0f, 60.0f, 240.0f, 700.0f};

// The record fields the plain loop reads, as offsets in the particle.
constexpr std::uint32_t kFrameColourAt = kFrameDrawHeader + 16;
constexpr std::uint32_t kFrameAlphaAt = kFrameDrawHeader + 14;
constexpr std::uint32_t kFrameWidthAt = kFrameDrawHeader + 20;
constexpr std::uint32_t kFrameHeightAt = kFrameDrawHeader + 24;
constexpr std::uint32_t kFrameUvAt = kFrameDrawHeader + 32;
constexpr std::uint32_t kFramePositionAt = kFrameDrawHeader + 48;

// The camera at the origin looking down -z.
mgfx::S_CAMERA frameCamera() {
    mgfx::CCamera camera;
    const float eye[4] = {0, 0, 0, 1};
    const float target[4] = {0, 0, -1, 1};
    const float up[4] = {0, 1, 0, 0};
    camera.setup(eye, target, up, 0.0f, kFrameFovY, kFrameNear, kFrameFar, 1.0f, 1.0f);
    return camera;
}

// A fixed sequence in [0, 1).
struct FrameSequence {
    std::uint32_t state = 12345u;
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) * (1.0f / 16777216.0f);
    }
};

// The particles, one after another: a band of depth with some spread, a position across a
// little more than the view (and one in 50 behind the camera), a size growing with the depth,
// a colour, an alpha and one cell of a 4 x 4 texture sheet.
std::vector<std::uint8_t> frameParticles() {
    std::vector<std::uint8_t> out(std::size_t{kFrameSprites} * kFrameParticleBytes, 0);
    FrameSequence sequence;
    const float halfView = std::tan(kFrameFovY * 0.5f);
    for (std::uint32_t i = 0; i < kFrameSprites; ++i) {
        const float depth = kFrameDepthBands[i % 5] * (1.0f + 0.25f * sequence.next());
        const float x = (2.0f * sequence.next() - 1.0f) * 1.1f * halfView * depth;
        const float y = (2.0f * sequence.next() - 1.0f) * 1.1f * halfView * depth;
        const float z = i % 50 == 7 ? depth : -depth;
        z64test::EffectDrawPlan plan;
        plan.kind = 0;
        plan.material = 0;
        plan.instanceA = static_cast<std::uint8_t>(128 + i % 128);
        plan.colour = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 3),
                       static_cast<std::uint8_t>(255 - i % 256), 255};
        plan.width = depth * (0.01f + 0.02f * sequence.next());
        plan.height = plan.width;
        const float u = static_cast<float>(i % 4) * 0.25f;
        const float v = static_cast<float>(i / 4 % 4) * 0.25f;
        plan.uv = {u, v, u + 0.25f, v + 0.25f};
        const std::vector<std::uint8_t> record = z64test::effectSpriteRecord(plan, {x, y, z, 1.0f});
        std::memcpy(out.data() + std::size_t{i} * kFrameParticleBytes + kFrameDrawHeader,
                    record.data(), record.size());
    }
    return out;
}

// The culling values of the effect camera set up from the camera.
mgfx::S_CULL_VIEW frameView(const mgfx::S_CAMERA& camera) {
    mgfx::CEffectCamera effectCamera;
    effectCamera.setupFromCamera(camera);
    return mgfx::makeCullView(effectCamera);
}

float frameFloat(const std::uint8_t* p, std::uint32_t at) {
    float v;
    std::memcpy(&v, p + at, sizeof v);
    return v;
}

// The sprites the effect camera sees (counted once, outside the timing).
std::uint32_t frameVisibleCount(const std::vector<std::uint8_t>& particles,
                                const mgfx::S_CULL_VIEW& view) {
    std::uint32_t visible = 0;
    for (std::uint32_t i = 0; i < kFrameSprites; ++i) {
        float key = 0.0f;
        if (mgfx::cullSprite(view, particles.data() + std::size_t{i} * kFrameParticleBytes, false,
                             &key) &&
            key > 0.0f && key < 1.0f) {
            ++visible;
        }
    }
    return visible;
}

void frameCounters(benchmark::State& state, std::uint32_t visible) {
    state.SetItemsProcessed(static_cast<std::int64_t>(kFrameSprites) * state.iterations());
    state.counters["visible"] = visible;
}

// The stand-in device in a graphics system of its own, with its call log off.
struct FrameDevice {
    FrameDevice() {
        d3d9::setCallLogDefault(0);
        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        if (factory == nullptr) return;
        param.direct3D = factory;
        device = mgfx::createGraphicsDevice(&param, nullptr);
        if (device == nullptr) return;
        // A small windowed back buffer: nothing is drawn.
        mgfx::S_DX9_GD_DISPLAY_SETTING display;
        display.width = 64;
        display.height = 32;
        display.backBufferCount = 1;
        display.colorFormat = 1;
        display.depthWidth = 64;
        display.depthHeight = 32;
        ok = device->setupDevice(display, true);
        device->getD3DDevice()->enableCallLog(0);
    }
    ~FrameDevice() {
        if (device != nullptr) device->release();
        if (factory != nullptr) factory->Release();
    }
    FrameDevice(const FrameDevice&) = delete;
    FrameDevice& operator=(const FrameDevice&) = delete;

    z64test::BareSystem system{16u << 20};
    d3d9::IDirect3D9* factory = nullptr;
    mgfx::S_DX9_GD_CREATE_PARAM param;
    mgfx::CDX9GraphicsDevice* device = nullptr;
    bool ok = false;
};

void BM_EffectFrame(benchmark::State& state) {
    std::vector<std::uint8_t> particles = frameParticles();
    const mgfx::S_CAMERA camera = frameCamera();
    const std::uint32_t visible = frameVisibleCount(particles, frameView(camera));
    FrameDevice frameDevice;
    if (!frameDevice.ok) return state.SkipWithError("no device");
    z64test::FailingAllocator allocator;
    mgfx::CEffectBatcher batcher;  // goes before the device
    if (!batcher.init(frameDevice.device)) return state.SkipWithError("batcher refused");
    mgfx::CDX9EffectDisplayList* list = mgfx::createEffectDisplayList(
        frameDevice.device, kFrameBuckets, kFrameSprites, 4 * kFrameSprites, 2, &allocator, 0);
    if (list == nullptr) return state.SkipWithError("display list refused");
    int textureSet = 0;
    std::uint32_t vertices = 0;
    for (auto _ : state) {
        list->begin(1, camera, nullptr, nullptr);
        const mgfx::S_CULL_VIEW view = mgfx::makeCullView(list->effectCamera());
        for (std::uint32_t i = 0; i < kFrameSprites; ++i) {
            std::uint8_t* p = particles.data() + std::size_t{i} * kFrameParticleBytes;
            float key = 0.0f;
            if (mgfx::cullSprite(view, p, false, &key))
                list->registerDraw(p + kFrameDrawHeader, key, &textureSet);
        }
        vertices = list->end(&batcher);
        benchmark::DoNotOptimize(vertices);
    }
    const std::uint32_t commands = list->frame(list->currentFrame()).commandCount;
    list->release();
    if (vertices != 4 * visible || commands != visible)
        return state.SkipWithError("the frame did not hold every visible sprite");
    frameCounters(state, visible);
}

// ---- The plain loop ---------------------------------------------------------------------------

struct FrameKey {
    float key;
    std::uint32_t index;  // top bit: in view
};
constexpr std::uint32_t kFrameInView = 0x80000000u;

void BM_EffectFramePlain(benchmark::State& state) {
    const std::vector<std::uint8_t> particles = frameParticles();
    const mgfx::S_CAMERA camera = frameCamera();
    const mgfx::S_CULL_VIEW view = frameView(camera);
    const float* m = view.matrix;
    const float depthScale = 1.0f / mgfx::effectLog2(kFrameFar / kFrameNear);
    // The view is rigid: its first two columns are the camera's right and up axes.
    const float right[4] = {camera.view[0], camera.view[4], camera.view[8], 0.0f};
    const float up[4] = {camera.view[1], camera.view[5], camera.view[9], 0.0f};
    const std::uint32_t visible = frameVisibleCount(particles, view);

    std::vector<FrameKey> keys(kFrameSprites);
    std::vector<mgfx::S_EFFECT_VERTEX> vertices(4 * std::size_t{kFrameSprites});
    std::uint32_t written = 0;
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kFrameSprites; ++i) {
            const std::uint8_t* p = particles.data() + std::size_t{i} * kFrameParticleBytes;
            float c[4];
            std::memcpy(c, p + kFramePositionAt, sizeof c);
            float clip[4];
            for (int r = 0; r < 4; ++r)
                clip[r] = c[0] * m[r] + c[1] * m[4 + r] + c[2] * m[8 + r] + c[3] * m[12 + r];
            const float w = std::fabs(clip[3]);
            const float mx = std::fabs(frameFloat(p, kFrameWidthAt) * view.m11 * 0.5f);
            const float my = std::fabs(frameFloat(p, kFrameHeightAt) * view.m22 * 0.5f);
            const float key = depthScale * mgfx::effectLog2(w) + 1.0f;
            const bool in = -w < clip[2] && clip[2] < w && clip[0] + mx > -w && clip[0] - mx < w &&
                            clip[1] + my > -w && clip[1] - my < w && w > 0.0f && w < 1.0f &&
                            key >= 0.0f && key < 1.0f;
            keys[i] = {key, i | (in ? kFrameInView : 0u)};
        }
        std::sort(keys.begin(), keys.end(),
                  [](const FrameKey& a, const FrameKey& b) { return a.key > b.key; });  // far first
        mgfx::S_EFFECT_VERTEX* out = vertices.data();
        for (const FrameKey& k : keys) {
            if ((k.index & kFrameInView) == 0) continue;
            const std::uint8_t* p =
                particles.data() + std::size_t{k.index & ~kFrameInView} * kFrameParticleBytes;
            float c[4];
            std::memcpy(c, p + kFramePositionAt, sizeof c);
            float uv[4];
            std::memcpy(uv, p + kFrameUvAt, sizeof uv);
            std::uint32_t colour;
            std::memcpy(&colour, p + kFrameColourAt, sizeof colour);
            const std::uint32_t second = std::uint32_t{p[kFrameAlphaAt]} << 24;
            const float hw = frameFloat(p, kFrameWidthAt) * 0.5f;
            const float hh = frameFloat(p, kFrameHeightAt) * 0.5f;
            float corner[4][4];
            for (int a = 0; a < 4; ++a) {
                const float r = right[a] * hw, u = up[a] * hh;
                corner[0][a] = c[a] - r + u;
                corner[1][a] = c[a] - r - u;
                corner[2][a] = c[a] + r + u;
                corner[3][a] = c[a] + r - u;
            }
            const float cornerU[4] = {uv[0], uv[0], uv[2], uv[2]};
            const float cornerV[4] = {uv[1], uv[3], uv[1], uv[3]};
            for (int n = 0; n < 4; ++n) {
                out[n] = {corner[n][0], corner[n][1], corner[n][2], corner[n][3],
                          colour,       second,       cornerU[n],   cornerV[n]};
            }
            out += 4;
        }
        written = static_cast<std::uint32_t>(out - vertices.data());
        benchmark::ClobberMemory();
    }
    if (written != 4 * visible) return state.SkipWithError("the quads did not match the view");
    frameCounters(state, visible);
}

BENCHMARK(BM_EffectFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectFramePlain)->Unit(benchmark::kMicrosecond);

Z64_BENCH_PAIR("effect frame, 10000 sprites", "BM_EffectFrame", "BM_EffectFramePlain");

}  // namespace
