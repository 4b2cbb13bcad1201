// A coordinator's frame sort of 10,000 draw headers in 128 depth buckets (linking and counting
// the records, then finish) beside std::stable_sort of the same headers by (partition, key,
// depth), built from the same records.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bench_pairs.h"
#include "gfx/scene/coordinator.h"
#include "testing/failing_allocator.h"
#include "testing/test_model_builder.h"

namespace {

// Random bucket numbers run from 0 to kCoordBenchBuckets - 1, the same count given to init(), so
// indexing the bucket heads stays in range.
constexpr std::uint32_t kCoordBenchBuckets = 128;
constexpr std::uint32_t kCoordBenchHeaders = 10000;
constexpr std::uint32_t kCoordBenchPerModel = 4;  // two main-pass, two second-pass headers
// 10,000 / 4 = 2,500 records. The header count must stay a multiple of kCoordBenchPerModel, or the
// total checked after the run no longer matches.
constexpr std::uint32_t kCoordBenchRecords = kCoordBenchHeaders / kCoordBenchPerModel;
constexpr std::uint32_t kCoordBenchModels = 16;

struct CoordBenchScene {
    CoordBenchScene() {
        // The fixed seed makes each run of one build sort the same scene.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> offset(0, 63);
        for (std::uint32_t m = 0; m < kCoordBenchModels; ++m) {
            const auto o = [&] { return static_cast<std::int16_t>(offset(random)); };
            models.push_back(
                std::make_unique<z64test::TestModel>(z64test::simpleModel({o(), o()}, {o(), o()})));
        }
        std::uniform_int_distribution<std::uint32_t> pick(0, kCoordBenchModels - 1);
        std::uniform_int_distribution<std::uint32_t> bucket(0, kCoordBenchBuckets - 1);
        std::uniform_int_distribution<int> mode(0, 9);
        records.resize(kCoordBenchRecords);
        buckets.resize(kCoordBenchRecords);
        modes.resize(kCoordBenchRecords);
        for (std::uint32_t i = 0; i < kCoordBenchRecords; ++i) {
            mgfx::S_SG_MODEL_RECORD& r = records[i];
            r = mgfx::S_SG_MODEL_RECORD{};
            // The record keeps a raw pointer into a TestModel. The models sit behind unique_ptr,
            // so growth of the models vector does not move them.
            r.model = &models[pick(random)]->object();
            r.shaderNumber = 8;
            r.boneRows = 3;
            const int m = mode(random);  // mostly split, a few all-second and all-main
            // Of the ten draws, 0 gives mode 1 (all second pass), 1 gives mode 2 (all main pass)
            // and 2 to 9 give mode 0 (split).
            modes[i] = static_cast<std::int16_t>(m == 0 ? 1 : m == 1 ? 2 : 0);
            buckets[i] = bucket(random);
        }
    }
    std::vector<std::unique_ptr<z64test::TestModel>> models;
    std::vector<mgfx::S_SG_MODEL_RECORD> records;
    // Buckets and modes are kept beside the records because the coordinator loop rewrites the
    // records' mode, depthKey and next. The stable sort reads these arrays instead, so its input
    // does not depend on which benchmark ran first.
    std::vector<std::uint32_t> buckets;
    std::vector<std::int16_t> modes;
};

CoordBenchScene& coordBenchScene() {
    static CoordBenchScene scene;
    return scene;
}

void BM_CoordinatorFinish(benchmark::State& state) {
    CoordBenchScene& s = coordBenchScene();
    z64test::FailingAllocator allocator;
    mgfx::CSceneCoordinatorTemplate<mgfx::SPrimSetEntry> c;
    // Set up once, outside the timed loop, with room for exactly the headers and records of one
    // frame.
    if (!c.init(&allocator, kCoordBenchBuckets, kCoordBenchHeaders, kCoordBenchRecords)) {
        state.SkipWithError("init failed");
        return;
    }
    for (auto _ : state) {
        c.begin(nullptr);
        mgfx::S_SG_MODEL_RECORD** heads = c.buckets();
        for (std::uint32_t i = 0; i < kCoordBenchRecords; ++i) {
            mgfx::S_SG_MODEL_RECORD& r = s.records[i];
            r.mode = s.modes[i];
            r.depthKey = static_cast<float>(s.buckets[i]) * c.depthScale();
            // Each record is pushed at the front of its bucket's chain, so a chain runs in reverse
            // record order: if records 5 and 9 share a bucket, the head is 9 and its next is 5.
            // This relies on begin() leaving the heads empty, since the same records are linked
            // again on each pass.
            r.next = heads[s.buckets[i]];
            heads[s.buckets[i]] = &r;
            c.countRecord(r);
        }
        c.finish();
        benchmark::DoNotOptimize(c.entries());
        benchmark::ClobberMemory();
    }
    // Checked once, on the totals left by the last frame.
    if (c.mainTotal() + c.secondTotal() != kCoordBenchHeaders) state.SkipWithError("lost headers");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCoordBenchHeaders);
}
BENCHMARK(BM_CoordinatorFinish);

struct CoordBenchItem {
    std::uint32_t partition;
    std::int32_t key;
    std::int32_t depth;  // the second partition sorts far first
    const mgfx::S_MODEL_MESH* header;
    const mgfx::S_SG_MODEL_RECORD* record;
};

void BM_StableSortHeaders(benchmark::State& state) {
    CoordBenchScene& s = coordBenchScene();
    std::vector<CoordBenchItem> items;
    // clear() keeps this capacity, so refilling the items does not reallocate inside the timed
    // loop.
    items.reserve(kCoordBenchHeaders);
    for (auto _ : state) {
        items.clear();
        for (std::uint32_t i = 0; i < kCoordBenchRecords; ++i) {
            const mgfx::S_SG_MODEL_RECORD& r = s.records[i];
            const mgfx::S_MODEL_MESH_GROUP* g =
                mgfx::modelDrawHeaders(*r.model, r.caster != 0, r.materialIndex);
            const std::uint32_t n = g->listOne + g->listTwo;
            const auto bucket = static_cast<std::int32_t>(s.buckets[i]);
            for (std::uint32_t h = 0; h < n; ++h) {
                // In split mode the first listOne headers go to partition 0 and the rest to
                // partition 1: with listOne 2 and listTwo 2, headers 0 and 1 are main pass, 2 and
                // 3 second pass.
                const std::uint32_t partition = s.modes[i] == 1   ? 1
                                                : s.modes[i] == 2 ? 0
                                                                  : (h >= g->listOne ? 1 : 0);
                const mgfx::S_MODEL_MESH* header = g->meshes()[h];
                items.push_back({partition, header->shaderOffset() + r.shaderNumber,
                                 partition ? -bucket : bucket, header, &r});
            }
        }
        // Partition 1 stores the negated bucket, so with equal keys bucket 9 (-9) comes before
        // bucket 5 (-5). Full ties keep record order.
        std::stable_sort(items.begin(), items.end(),
                         [](const CoordBenchItem& a, const CoordBenchItem& b) {
                             if (a.partition != b.partition) return a.partition < b.partition;
                             if (a.key != b.key) return a.key < b.key;
                             return a.depth < b.depth;
                         });
        benchmark::DoNotOptimize(items.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCoordBenchHeaders);
}
BENCHMARK(BM_StableSortHeaders);

Z64_BENCH_PAIR("coordinator sort of 10,000 headers", "BM_CoordinatorFinish",
               "BM_StableSortHeaders");

}  // namespace
