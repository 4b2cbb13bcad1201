// One parameter block upload per draw: 2 of 44 slots changed, beside sending every slot.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_pairs.h"
#include "gfx/shader/shader_parameter_block.h"
#include "platform/d3d9/d3d9.h"

namespace {

// This count sizes the parameter table, both register maps and every fill loop, so they stay in
// step when it changes.
constexpr std::uint32_t kBenchSlots = 44;

// A 44-slot block of float4 values, each in a vertex and a pixel register, on a stand-in device
// with its call log off.
struct BlockBench {
    // The parts are built in dependency order: the table gives the block its size, and the layout
    // is bound before the first upload. The table and layout point into this object's own arrays,
    // so a copied BlockBench would still refer to the source's arrays.
    BlockBench() {
        for (std::uint32_t n = 0; n < kBenchSlots; ++n)
            params[n] = {"p", mgfx::SHADER_PARAM_VERTEX | mgfx::SHADER_PARAM_PIXEL,
                         mgfx::SHADER_PARAM_FLOAT4, 0};
        table = {nullptr, 0, kBenchSlots, params};
        // Storage is counted in 8-byte words, which also aligns the block to 8. The extra word
        // covers the remainder the division drops: 100 bytes gives 12 + 1 words, or 104 bytes.
        memory.resize(mgfx::CShaderParameterBlock::bytesFor(&table) / 8 + 1);
        block = mgfx::CShaderParameterBlock::createAt(memory.data(), &table);
        for (std::uint32_t n = 0; n < kBenchSlots; ++n)
            entries[n] = {0, static_cast<std::uint16_t>(0x2000 + 4 * n), 1};
        mgfx::SShaderRegisterLayout layout{0, kBenchSlots, kBenchSlots, entries, entries};
        block->bindRegisterLayout(layout, 0, 0, true, true);

        d3d9::setCallLogDefault(0);
        d3d = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        d3d9::D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = 64;
        p.BackBufferHeight = 32;
        p.BackBufferFormat = d3d9::D3DFMT_A8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = d3d9::D3DSWAPEFFECT_DISCARD;
        p.Windowed = 1;
        d3d->CreateDevice(0, d3d9::D3DDEVTYPE_HAL, nullptr,
                          d3d9::D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
        device->enableCallLog(0);
        target = {device, nullptr, nullptr};
        const float zero[4] = {0, 0, 0, 0};
        // The starting values are sent here so that the first upload stays outside the timed
        // loops.
        for (std::uint32_t n = 0; n < kBenchSlots; ++n) mgfx::setCachedShaderVector(block, n, zero);
        block->upload(target);
    }
    // The device goes before the object that created it. The block gets no delete because it lives
    // inside memory, which the vector frees.
    ~BlockBench() {
        device->Release();
        d3d->Release();
    }

    mgfx::SShaderParamDesc params[kBenchSlots];
    mgfx::SShaderParamTable table;
    std::vector<std::uint64_t> memory;
    mgfx::CShaderParameterBlock* block;
    mgfx::SShaderConstantMapEntry entries[kBenchSlots];
    d3d9::IDirect3D9* d3d = nullptr;
    d3d9::IDirect3DDevice9* device = nullptr;
    mgfx::SShaderUploadTarget target;
};

void BM_ShaderBlockUploadTwoDirty(benchmark::State& state) {
    BlockBench bench;
    float value = 0;
    for (auto _ : state) {
        value += 1.0f;
        const float v[4] = {value, 0, 0, 1};
        // Slots 7 and 31 map to 0x201C and 0x207C in entries; the other 42 keep the zeros from
        // set-up.
        mgfx::setCachedShaderVector(bench.block, 7, v);
        mgfx::setCachedShaderVector(bench.block, 31, v);
        bench.block->upload(bench.target);
    }
    // An item is one upload, not one slot, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShaderBlockUploadTwoDirty);

void BM_ShaderBlockUploadEverySlot(benchmark::State& state) {
    BlockBench bench;
    for (auto _ : state) {
        // No value changes here; marking alone makes the upload cover the slots again, and the
        // marking is timed with it.
        bench.block->markAllDirty();
        bench.block->upload(bench.target);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShaderBlockUploadEverySlot);

// The names are plain strings, so renaming a benchmark function means editing them here by hand.
Z64_BENCH_PAIR("block upload, 2 of 44 slots dirty vs every slot", "BM_ShaderBlockUploadTwoDirty",
               "BM_ShaderBlockUploadEverySlot");

}  // namespace
