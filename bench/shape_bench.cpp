// An 8-target blend of 20,000 vertices into a vertex stream, beside Eigen adding the same
// weighted position arrays and storing them into a strided vertex buffer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <eigen3/Eigen/Dense>
#include <vector>

#include "bench_pairs.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/shape_data.h"
#include "platform/d3d9/d3d9.h"
#include "testing/fuzz_support.h"

namespace {

// aligned_alloc wants a size that is a multiple of its alignment. 20,000 * 16 is 2,500 * 128, so a
// new count should stay a multiple of 8.
constexpr std::uint32_t kVertices = 20000;
constexpr std::uint32_t kTargets = 8;
constexpr std::uint32_t kStride = 32;
// Positions start 4 bytes into each 32-byte vertex, so vertex 2 has its position at byte 68.
constexpr std::uint32_t kOffset = 4;

// Returns four floats per vertex, the last one 0, which the caller must release with std::free.
// The values depend only on i and seed: i = 10 with seed 1 gives (0.71, 0.62, 0.45, 0).
float* benchPositions(std::uint32_t seed) {
    auto* p = static_cast<float*>(std::aligned_alloc(128, std::size_t{kVertices} * 16));
    for (std::uint32_t i = 0; i < kVertices; ++i) {
        p[4 * i] = static_cast<float>((i * 7 + seed) % 101) * 0.01f;
        p[4 * i + 1] = static_cast<float>((i * 3 + seed) % 53) * 0.02f;
        p[4 * i + 2] = static_cast<float>((i + seed * 5) % 31) * 0.03f;
        p[4 * i + 3] = 0.0f;
    }
    return p;
}

// The weights add up to 3.625 and are not normalised; the Eigen side adds the weighted targets on
// top of the base.
const float kBenchWeights[kTargets] = {0.5f, 0.25f, 0.125f, 0.75f, 0.3f, 0.6f, 0.9f, 0.2f};

void BM_ShapeBlend(benchmark::State& state) {
    z64test::BareSystem system(8u << 20);
    d3d9::setCallLogDefault(0);
    d3d9::IDirect3D9* factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
    mgfx::S_DX9_GD_CREATE_PARAM param;
    param.direct3D = factory;
    mgfx::CDX9GraphicsDevice* device = mgfx::createGraphicsDevice(&param, nullptr);
    device->setupDevice(mgfx::S_DX9_GD_DISPLAY_SETTING{}, true);
    device->getD3DDevice()->enableCallLog(0);
    std::vector<std::uint8_t> bytes(std::size_t{kVertices} * kStride, 0);
    mgfx::CDX9VertexStream* stream =
        device->createVertexStream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);

    mgfx::S_SHAPE_POSITIONS base{benchPositions(0), kVertices};
    std::vector<mgfx::S_SHAPE_POSITIONS> targets;
    for (std::uint32_t j = 0; j < kTargets; ++j)
        targets.push_back({benchPositions(j + 1), kVertices});
    mgfx::CShapePartData part;
    part.base = &base;
    part.targets = targets.data();
    part.targetCount = kTargets;
    part.bufferIndex = 0;
    part.positionOffset = kOffset;
    // Raw 8-byte-aligned storage for a table with a count and a single entry; more entries need a
    // larger array. bufferIndex 0 above selects that entry.
    std::uint64_t tableMemory[3] = {};
    auto* table = reinterpret_cast<mgfx::SShapeVertexTable*>(tableMemory);
    table->count = 1;
    (*table)[0] = {kStride, 0, stream};

    for (auto _ : state) {
        part.blend(table, kBenchWeights, kTargets);
        // Makes the compiler treat memory as read here, so the blend's stores cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);

    // part is destroyed at the closing brace, after the arrays are freed, so its pointers are
    // cleared first.
    part.base = nullptr;
    part.targets = nullptr;
    std::free(base.positions);
    for (mgfx::S_SHAPE_POSITIONS& t : targets) std::free(t.positions);
    stream->release();
    device->release();
    factory->Release();
}

void BM_EigenBlend(benchmark::State& state) {
    using Positions = Eigen::Map<const Eigen::Matrix<float, 4, Eigen::Dynamic>, Eigen::Aligned16>;
    // The 128-byte alignment from benchPositions satisfies the Aligned16 promise made by the map
    // type.
    float* base = benchPositions(0);
    std::vector<float*> targets;
    for (std::uint32_t j = 0; j < kTargets; ++j) targets.push_back(benchPositions(j + 1));
    Eigen::Matrix<float, 4, Eigen::Dynamic> sum(4, kVertices);
    std::vector<std::uint8_t> out(std::size_t{kVertices} * kStride, 0);
    for (auto _ : state) {
        // Starting again from the base keeps one pass's targets from adding to the next.
        sum = Positions(base, 4, kVertices);
        for (std::uint32_t j = 0; j < kTargets; ++j) {
            // The smallest weight is 0.125, so all eight targets pass this test and get added.
            if (kBenchWeights[j] >= 0.05f)
                sum += kBenchWeights[j] * Positions(targets[j], 4, kVertices);
        }
        for (std::uint32_t i = 0; i < kVertices; ++i) {
            // Copies x, y and z and leaves out the fourth float. Columns are contiguous in Eigen's
            // default order, so one memcpy per vertex is enough; vertex 1 fills bytes 36 to 47.
            std::memcpy(out.data() + std::size_t{i} * kStride + kOffset, sum.col(i).data(), 12);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
    std::free(base);
    for (float* t : targets) std::free(t);
}

}  // namespace

// The unit changes only how times are printed.
BENCHMARK(BM_ShapeBlend)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EigenBlend)->Unit(benchmark::kMicrosecond);
Z64_BENCH_PAIR("8-target blend of 20,000 vertices vs Eigen", "BM_ShapeBlend", "BM_EigenBlend");
