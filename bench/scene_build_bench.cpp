// The scene manager's render-list build of 1,000 drawables (1,024 model records with their
// parts) into the coordinators, on the calling thread and on OpenMP workers, beside std::sort of
// the same records by (kind, depth).
//
// The build does more than the sort: it also culls every drawable against the frustum, poses
// its skeleton (16 bones, rest pose and world matrices) and measures its depth before the
// coordinators' bucket insertion and counting sort; the peer only orders the records.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bench_pairs.h"
#include "gfx/model/camera.h"
#include "gfx/model/model_object.h"
#include "gfx/scene/coordinator.h"
#include "scene/chara/chara_base.h"
#include "scene/manager/scene_manager.h"
#include "testing/engine_heaps.h"
#include "testing/test_model_builder.h"

namespace {

constexpr std::uint32_t kSceneBenchDrawables = 1000;
constexpr std::uint32_t kSceneBenchRecords = 1024;  // drawables plus their visible parts
constexpr std::uint32_t kSceneBenchKinds = 10;
constexpr std::uint16_t kSceneBenchBones = 16;
constexpr std::uint32_t kSceneBenchModels = 4;
constexpr std::uint32_t kSceneBenchMaxWorkers = 4;
// Records per kind, each within its coordinator's room (two draw headers per record).
constexpr std::uint32_t kSceneBenchQuota[kSceneBenchKinds] = {26,  26,  26, 26, 13,
                                                              409, 409, 50, 26, 13};

using SceneBenchCoordinator = mgfx::CSceneCoordinatorTemplate<mgfx::SPrimSetEntry>;

// A drawable that plays a motion: its skeleton is posed in every build.
class SceneBenchDrawable : public vantor::VNCharacterBase {
public:
    explicit SceneBenchDrawable(mgfx::CModelData* data) : m_bones(kSceneBenchBones) {
        m_object.setData(data, nullptr, nullptr, nullptr);
        m_object.boneMatrices = m_bones.data();
        model = &m_object;
        active = true;
    }
    ~SceneBenchDrawable() override {
        // The models are ours, not the character's.
        for (vantor::CharacterPart& part : parts) part.model = nullptr;
        parts.clear();
        model = nullptr;
        m_object.releaseData();
        for (auto& object : m_partObjects) object->releaseData();
    }
    void updateBones(float frame) override {
        moved = true;
        VNCharacterBase::updateBones(frame);
    }
    void addPart(mgfx::CModelData* data, std::int32_t kind) {
        m_partObjects.push_back(std::make_unique<mgfx::CModelObject>());
        m_partObjects.back()->setData(data, nullptr, nullptr, nullptr);
        vantor::CharacterPart part;
        part.model = m_partObjects.back().get();
        part.coordinatorKind = kind;
        parts.push_back(part);
    }

private:
    mgfx::CModelObject m_object;
    std::vector<Matrix4> m_bones;
    std::vector<std::unique_ptr<mgfx::CModelObject>> m_partObjects;
};

// What the peer sorts: one model record's kind and depth, and its model.
struct SceneBenchSortItem {
    std::int32_t kind;
    float depth;
    const mgfx::CModelObject* model;
};

// Engine heaps, a camera looking down +z and the drawables, spread 12 to 90 units deep inside
// the frustum (each one still tested against it), registered in random order in render list 0.
struct SceneBenchWorld {
    SceneBenchWorld() {
        const float eye[4] = {0.0f, 0.0f, -10.0f, 1.0f};
        const float target[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        camera.setup(eye, target, up, 0.0f, 1.0f, 0.1f, 100.0f, 1.0f, 1.0f);
        manager.setup(&camera, static_cast<std::int32_t>(kSceneBenchRecords));

        const std::int16_t offsets[kSceneBenchModels][2] = {{0, 1}, {2, 3}, {4, 4}, {1, 5}};
        for (const auto& pair : offsets) {
            z64test::TestModelSpec spec = z64test::simpleModel({pair[0]}, {pair[1]});
            z64test::TestSkeleton skeleton =
                z64test::chainSkeleton(kSceneBenchBones, kSceneBenchBones);
            skeleton.segments = {static_cast<std::int16_t>(kSceneBenchBones - 1)};
            for (mgfx::S_MODEL_BONE& bone : skeleton.bones) bone.translation[1] = 1.0f;
            spec.skeleton = skeleton;
            models.push_back(z64test::TestModelData::create(spec));
        }

        // One kind per record, shuffled: the first 1,000 go to the drawables, the rest to parts.
        std::vector<std::int32_t> kinds;
        for (std::uint32_t k = 0; k < kSceneBenchKinds; ++k) {
            kinds.insert(kinds.end(), kSceneBenchQuota[k], static_cast<std::int32_t>(k));
        }
        std::mt19937 random(30);
        std::shuffle(kinds.begin(), kinds.end(), random);
        std::uniform_real_distribution<float> depth(2.0f, 80.0f);
        std::uniform_real_distribution<float> spread(-0.35f, 0.35f);
        std::uniform_int_distribution<std::uint32_t> pick(0, kSceneBenchModels - 1);
        std::uniform_int_distribution<int> chance(0, 9);
        for (std::uint32_t i = 0; i < kSceneBenchDrawables; ++i) {
            auto drawable = std::make_unique<SceneBenchDrawable>(models[pick(random)]);
            const float z = depth(random);
            const float reach = (z + 10.0f) * 0.546f;  // tan(0.5): half the view at that depth
            Vector4& at = drawable->transforms[0].translation;
            at.x = spread(random) * reach;
            at.y = spread(random) * reach;
            at.z = z;
            drawable->bounds.centre = {at.x, at.y, at.z, 0.0f};
            drawable->bounds.axes[0][0] = 1.0f;
            drawable->bounds.axes[1][1] = 1.0f;
            drawable->bounds.axes[2][2] = 1.0f;
            drawable->bounds.halfExtents = {1.0f, 1.0f, 1.0f, 0.0f};
            drawable->cullFlags = 1;
            drawable->coordinatorKind = kinds[i];
            drawable->shaderNumber = static_cast<std::int16_t>(8 * (i % 3));
            if (chance(random) == 0) drawable->color.w = 0.5f;  // all to the second partition
            drawables.push_back(std::move(drawable));
        }
        for (std::uint32_t i = kSceneBenchDrawables; i < kSceneBenchRecords; ++i) {
            drawables[i - kSceneBenchDrawables]->addPart(models[pick(random)], kinds[i]);
        }
        for (auto& drawable : drawables) manager.addObject(drawable.get(), 0);
    }
    ~SceneBenchWorld() {
        manager.renderLists[0].clear();
        drawables.clear();
        for (z64test::TestModelData* data : models) {
            if (data != nullptr) data->release();
        }
    }
    SceneBenchWorld(const SceneBenchWorld&) = delete;
    SceneBenchWorld& operator=(const SceneBenchWorld&) = delete;

    // Whether every record reached a coordinator, with both its draw headers.
    bool complete() {
        std::uint32_t sets = 0;
        std::uint32_t entries = 0;
        for (std::uint32_t j = 0; j < kSceneBenchKinds; ++j) {
            auto* c = dynamic_cast<SceneBenchCoordinator*>(manager.coordinators[j]);
            if (c == nullptr) return false;
            sets += c->primSetCount();
            entries += c->mainTotal() + c->secondTotal();
        }
        return sets == kSceneBenchRecords && entries == 2 * kSceneBenchRecords;
    }

    // The records of the last build, in list order.
    std::vector<SceneBenchSortItem> records() const {
        std::vector<SceneBenchSortItem> items;
        items.reserve(kSceneBenchRecords);
        for (const auto& drawable : drawables) {
            items.push_back({drawable->coordinatorKind, drawable->viewDepth, drawable->model});
            for (const vantor::CharacterPart& part : drawable->parts) {
                items.push_back({part.coordinatorKind, drawable->viewDepth, part.model});
            }
        }
        return items;
    }

    z64test::ScopedEngineHeaps heaps{16u << 20};
    mgfx::CCamera camera;
    vantor::VNSceneManager manager;
    std::vector<z64test::TestModelData*> models;
    std::vector<std::unique_ptr<SceneBenchDrawable>> drawables;
};

// Runs every worker of a job on the OpenMP team.
void sceneBenchOmpRun(void*, std::uint32_t count, void (*work)(void*, std::uint32_t),
                      void* context) {
    const int threads = static_cast<int>(count);
#pragma omp parallel num_threads(threads)
    work(context, static_cast<std::uint32_t>(omp_get_thread_num()));
}

std::uint32_t sceneBenchWorkerCount() {
    return std::min<std::uint32_t>(static_cast<std::uint32_t>(std::max(omp_get_max_threads(), 1)),
                                   kSceneBenchMaxWorkers);
}

void sceneBenchBuild(benchmark::State& state, bool openMp) {
    SceneBenchWorld world;
    if (openMp) {
        // The workers must agree with the calling thread.
        world.manager.buildRenderLists();
        std::vector<std::uint32_t> buckets;
        for (const auto& drawable : world.drawables) buckets.push_back(drawable->depthBucket);
        world.manager.workers.run = &sceneBenchOmpRun;
        world.manager.workers.count = sceneBenchWorkerCount();
        world.manager.buildRenderLists();
        for (std::size_t i = 0; i < buckets.size(); ++i) {
            if (world.drawables[i]->depthBucket != buckets[i]) {
                state.SkipWithError("workers disagree with the calling thread");
                return;
            }
        }
        state.counters["workers"] = static_cast<double>(world.manager.workers.count);
    }
    for (auto _ : state) {
        world.manager.buildRenderLists();
        benchmark::ClobberMemory();
    }
    if (!world.complete()) state.SkipWithError("records lost");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSceneBenchRecords);
}

void BM_SceneBuildCallingThread(benchmark::State& state) { sceneBenchBuild(state, false); }
BENCHMARK(BM_SceneBuildCallingThread)->UseRealTime();

void BM_SceneBuildOpenMp(benchmark::State& state) { sceneBenchBuild(state, true); }
BENCHMARK(BM_SceneBuildOpenMp)->UseRealTime();

void BM_StdSortKindDepth(benchmark::State& state) {
    std::vector<SceneBenchSortItem> source;
    {
        SceneBenchWorld world;
        world.manager.buildRenderLists();
        source = world.records();
    }
    if (source.size() != kSceneBenchRecords) {
        state.SkipWithError("wrong record count");
        return;
    }
    std::vector<SceneBenchSortItem> items(source.size());
    for (auto _ : state) {
        std::copy(source.begin(), source.end(), items.begin());
        std::sort(items.begin(), items.end(),
                  [](const SceneBenchSortItem& a, const SceneBenchSortItem& b) {
                      if (a.kind != b.kind) return a.kind < b.kind;
                      return a.depth < b.depth;
                  });
        benchmark::DoNotOptimize(items.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSceneBenchRecords);
}
BENCHMARK(BM_StdSortKindDepth)->UseRealTime();

Z64_BENCH_PAIR("render-list build of 1,000 drawables, calling thread",
               "BM_SceneBuildCallingThread/real_time", "BM_StdSortKindDepth/real_time");
Z64_BENCH_PAIR("render-list build of 1,000 drawables, OpenMP workers",
               "BM_SceneBuildOpenMp/real_time", "BM_StdSortKindDepth/real_time");

}  // namespace
