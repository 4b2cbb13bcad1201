// A shader's commit for an unchanged draw and for one changed matrix, beside the same draw with
// every block dirty; and the per-item steps with commit over 1,000 items with one material,
// beside alternating materials and layouts. The stand-in device's call log is off.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "bench_pairs.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_state_manager.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"
#include "testing/shader_draw_state_writer.h"
#include "testing/shader_file_writer.h"

namespace {

using CommitSM = mgfx::CShaderStateManager;

// Builds a complete shader file in memory, so the benchmark needs no asset on disk. It has one
// technique, one vertex blob and one pixel blob; the two draw entries and two stage entries give
// runItems something to alternate between.
std::vector<std::uint8_t> commitBenchFile() {
    z64test::ShaderFilePlan plan;
    plan.name = "bench";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    // Each global takes the bit numbered by its enum value. The 1 is widened to 64 bits before the
    // shift, since a plain int would not reach the upper half of the mask.
    plan.globalMask =
        (std::uint64_t{1} << CommitSM::G_STAGE_NUM) | (std::uint64_t{1} << CommitSM::G_TEX_IDX) |
        (std::uint64_t{1} << CommitSM::G_SKIN) | (std::uint64_t{1} << CommitSM::G_MAT_IDX);
    plan.vertexCode = {z64test::codeBlob(false, 3, 0,
                                         {{"mL2W", 2, 1, 3, 0, 96, 1, 4, 96},
                                          {"mW2P", 2, 3, 3, 100, 4, 4, 4},
                                          {"cDiff", 2, 1, 3, 104, 1, 1, 4},
                                          {"cAmb", 2, 1, 3, 105, 1, 1, 4},
                                          {"nStageNum", 2, 0, 3, 106, 1, 1, 1},
                                          {"texIdx", 2, 1, 3, 107, 2, 1, 4, 2},
                                          {"bMatIdx", 2, 0, 3, 109, 1, 1, 1}})};
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, {{"cDiff", 2, 1, 3, 0, 1, 1, 4}})};
    plan.table2 = {z64test::shaderSkinEntry({0x4, 2, 32, 0})};
    plan.table3 = {z64test::shaderDrawEntry({0, 0x1111}), z64test::shaderDrawEntry({0, 0x0011})};
    plan.table4 = {z64test::shaderStageEntry({0x8, 2, 0, {}}),
                   z64test::shaderStageEntry({0x8, 1, 0, {}})};
    z64test::ShaderTechniqueRecord record;
    // Both indexes are 0 because the plan holds a single vertex blob and a single pixel blob.
    record.vertex = 0;
    record.pixel = 0;
    z64test::fillShaderTechniques(plan, record);
    return z64test::shaderFile(plan);
}

// Holds everything a commit needs, from the device up to an activated shader that has already
// committed once. Each benchmark builds one outside its timed loop and must test ok before using
// the shader.
struct CommitBench {
    CommitBench() {
        // The default is set before the device exists, and the log is switched off again on the
        // device itself once set-up has made it.
        d3d9::setCallLogDefault(0);
        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        param.direct3D = factory;
        device = mgfx::createGraphicsDevice(&param, nullptr);
        device->setupDevice(mgfx::S_DX9_GD_DISPLAY_SETTING{}, true);
        device->getD3DDevice()->enableCallLog(0);
        manager = CommitSM::getInstance(device, nullptr);
        // The bytes and the stream are locals that end with the constructor, so the loaded file
        // must not depend on them afterwards.
        const std::vector<std::uint8_t> bytes = commitBenchFile();
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        file = mgfx::loadShaderFile(&stream, &allocator, &allocator);
        mgfx::SShaderCreateInfo info;
        info.device = device;
        info.allocator = &allocator;
        info.data = file;
        info.stateManager = manager;
        shader = mgfx::createShader(info);
        textures = device->createTexContext(4, nullptr);
        // The context receives raw pointers into this object's records array. The destructor body
        // releases the context while that array still exists.
        for (std::uint32_t i = 0; i < 4; ++i) textures->m_textures[i] = &records[i];
        // The first layout has two stages and the second has one, so alternating between them
        // changes the stage count as well as the material.
        z64test::ShaderStageLayout two;
        two.stageCount = 2;
        two.records = {{0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 1, 2}};
        layouts[0] = z64test::shaderStageLayout(two);
        z64test::ShaderStageLayout one;
        one.stageCount = 1;
        one.records = {{2, 0, 0, 0, 0, 0}};
        layouts[1] = z64test::shaderStageLayout(one);
        // The && chain stops at the first null, so activate() runs only on a shader that was
        // created.
        ok = shader && textures && shader->activate();
        if (ok) {
            // This first commit takes the cost of the initial state, so BM_ShaderCommitUnchanged
            // starts timing with nothing newly set.
            shader->applySceneState(layouts[0].data(), textures, 0);
            shader->commit();
        }
    }
    ~CommitBench() {
        if (shader) {
            // The manager lets go of the shader before the shader is released, so it is not left
            // pointing at a dead object. The rest follows from user to used: the file after the
            // shader, then the manager, the device and finally the factory.
            manager->setShader(nullptr, {});
            shader->release();
        }
        if (textures) textures->release();
        if (file) file->release();
        manager->release();
        device->release();
        factory->Release();
    }
    void markEveryBlock() {
        // An index for which the manager returns null is passed over.
        for (std::uint32_t b = 0; b < CommitSM::BLOCK_COUNT; ++b)
            if (mgfx::CShaderParameterBlock* block = manager->block(b)) block->markAllDirty();
    }

    // Declared first so that it is constructed before the other members and destroyed after them;
    // both the constructor body and the destructor body run while it is alive.
    z64test::BareSystem system{16u << 20};
    z64test::FailingAllocator allocator;
    d3d9::IDirect3D9* factory = nullptr;
    mgfx::S_DX9_GD_CREATE_PARAM param;
    mgfx::CDX9GraphicsDevice* device = nullptr;
    CommitSM* manager = nullptr;
    mgfx::CShaderFile* file = nullptr;
    mgfx::CShader* shader = nullptr;
    mgfx::CDX9TexContext* textures = nullptr;
    mgfx::S_DX9_GD_TEXTURE records[4]{};
    // std::array assigns only from an array of the same length, so 200 has to match what
    // shaderStageLayout returns.
    std::array<std::uint8_t, 200> layouts[2];
    bool ok = false;
};

// The rows differ only within their first two groups of four; the last eight floats are equal.
constexpr float kBenchMaterials[2][16] = {
    {1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 1, 0, 0, 0, 1, 0, 0, 0, 1},
    {0.2f, 0.4f, 0.6f, 1, 0.3f, 0.3f, 0.3f, 1, 0, 0, 0, 1, 0, 0, 0, 1},
};
// These are the same two words, in the same order, as the draw entries in commitBenchFile. Change
// both places together.
constexpr std::uint32_t kBenchWords[2] = {0x1111, 0x0011};

void BM_ShaderCommitUnchanged(benchmark::State& state) {
    CommitBench bench;
    if (!bench.ok) return state.SkipWithError("set-up failed");
    // Nothing is set between commits, so this times a commit that finds no new state.
    // DoNotOptimize keeps the result in use so the call cannot be dropped.
    for (auto _ : state) benchmark::DoNotOptimize(bench.shader->commit());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShaderCommitUnchanged);

void BM_ShaderCommitOneMatrix(benchmark::State& state) {
    CommitBench bench;
    if (!bench.ok) return state.SkipWithError("set-up failed");
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (auto _ : state) {
        m[12] += 1.0f;
        // The setter sits inside the timed loop, so its cost is counted together with the
        // commit's. Only m[12] moves; the rest stays the identity matrix.
        bench.manager->setWorldToProjection(m);
        benchmark::DoNotOptimize(bench.shader->commit());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShaderCommitOneMatrix);

void BM_ShaderCommitEveryBlockDirty(benchmark::State& state) {
    CommitBench bench;
    if (!bench.ok) return state.SkipWithError("set-up failed");
    for (auto _ : state) {
        // Marking is timed too, so the result is the walk over the blocks plus the commit that
        // follows.
        bench.markEveryBlock();
        benchmark::DoNotOptimize(bench.shader->commit());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShaderCommitEveryBlockDirty);

// The per-item steps of a model draw and commit, over 1,000 items.
void runItems(benchmark::State& state, bool alternate) {
    // Both variants run the same four calls per item and differ only in which material, word and
    // layout they pass.
    CommitBench bench;
    if (!bench.ok) return state.SkipWithError("set-up failed");
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < 1000; ++i) {
            // When alternating, k runs 0, 1, 0, 1 and ends on 1 at item 999. The next pass starts
            // at 0, so the switch from item to item also holds across passes. Otherwise k stays 0
            // and each item repeats the one before.
            const std::uint32_t k = alternate ? (i & 1) : 0;
            bench.shader->applyModeState(2, 0, 0, 0);
            bench.shader->applyDrawStateWord(kBenchWords[k], kBenchMaterials[k]);
            bench.shader->applySceneState(bench.layouts[k].data(), bench.textures, 0);
            benchmark::DoNotOptimize(bench.shader->commit());
        }
    }
    // One pass covers 1,000 items, so 50 iterations report 50,000 and the rate is per item, not
    // per pass.
    state.SetItemsProcessed(state.iterations() * 1000);
}
// Separate functions give each variant its own registered name, which the pair below looks up.
void BM_ShaderItemsOneMaterial(benchmark::State& state) { runItems(state, false); }
void BM_ShaderItemsAlternating(benchmark::State& state) { runItems(state, true); }
BENCHMARK(BM_ShaderItemsOneMaterial);
BENCHMARK(BM_ShaderItemsAlternating);

// The every-block run is the slow side of this pair and of the next, so a change to it moves both
// ratios.
Z64_BENCH_PAIR("commit, unchanged draw vs every block dirty", "BM_ShaderCommitUnchanged",
               "BM_ShaderCommitEveryBlockDirty");
Z64_BENCH_PAIR("commit, one changed matrix vs every block dirty", "BM_ShaderCommitOneMatrix",
               "BM_ShaderCommitEveryBlockDirty");
Z64_BENCH_PAIR("1,000 items, one material vs alternating materials and layouts",
               "BM_ShaderItemsOneMaterial", "BM_ShaderItemsAlternating");

}  // namespace
