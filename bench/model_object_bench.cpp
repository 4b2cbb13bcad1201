// World matrices of a 128-bone skeleton: the model object's rest pose and world update beside
// glm composing the same local matrices and parent products.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "bench_pairs.h"
#include "gfx/model/model_object.h"
#include "testing/test_model_builder.h"

namespace {

// Times two ways of building the same 128 world matrices from the bone table that benchBones
// fills. One benchmark passes the table through a test model to a model object, which writes into
// a matrix array owned by the caller; the other composes each matrix inline with glm. Both count
// one item per bone, so their rates compare directly.
constexpr int kBones = 128;

// Bone k hangs on bone (k - 1) / 2: a balanced tree stored parents first.
std::vector<mgfx::S_MODEL_BONE> benchBones() {
    std::vector<mgfx::S_MODEL_BONE> bones(kBones);
    for (int k = 0; k < kBones; ++k) {
        mgfx::S_MODEL_BONE& b = bones[k];
        const float angle = 0.01f * static_cast<float>(k);
        b.scale[0] = 1.0f + 0.001f * k;
        b.scale[1] = 1.0f;
        b.scale[2] = 1.0f;
        // Bones 1 and 2 hang on bone 0, and bone 127 on bone 63. A parent's index is below its
        // child's, so one forward pass finds the parent's matrix finished.
        b.parent = k == 0 ? -1 : (k - 1) / 2;
        // The axis (0.6, 0.8, 0) has length 1, so sine and cosine of the same angle give a unit
        // quaternion without normalising.
        b.rotation[0] = std::sin(angle) * 0.6f;
        b.rotation[1] = std::sin(angle) * 0.8f;
        b.rotation[2] = 0.0f;
        b.rotation[3] = std::cos(angle);
        b.translation[0] = 0.1f * k;
        b.translation[1] = 1.0f;
        b.translation[2] = -0.05f * k;
        b.w = 1.0f;
    }
    return bones;
}

// One chain skeleton of kBones scaled bones in one segment.
z64test::TestModelData* benchModel() {
    z64test::TestSkeleton skeleton;
    skeleton.flags = 1;
    skeleton.segments = {static_cast<std::int16_t>(kBones - 1)};
    skeleton.bones = benchBones();
    z64test::TestModelSpec spec;
    spec.skeleton = skeleton;
    return z64test::TestModelData::create(spec);
}

void BM_ModelObjectWorld(benchmark::State& state) {
    z64test::TestModelData* model = benchModel();
    std::vector<Matrix4> matrices(kBones);
    mgfx::CModelObject object;
    object.setData(model, nullptr, nullptr, nullptr);
    model->release();
    // The object keeps a raw pointer, so the vector must not be resized; being declared before the
    // object, it is also destroyed after it.
    object.boneMatrices = matrices.data();
    for (auto _ : state) {
        object.updateBoneMatrices();
        object.updateWorldMatrices(nullptr);
        benchmark::DoNotOptimize(matrices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBones);
}

void BM_GlmWorld(benchmark::State& state) {
    const std::vector<mgfx::S_MODEL_BONE> bones = benchBones();
    std::vector<glm::mat4> world(kBones);
    for (auto _ : state) {
        for (int k = 0; k < kBones; ++k) {
            const mgfx::S_MODEL_BONE& b = bones[k];
            // glm's constructor takes w first, while the bone stores x, y, z, w.
            const glm::quat q(b.rotation[3], b.rotation[0], b.rotation[1], b.rotation[2]);
            glm::mat4 local = glm::mat4_cast(q);
            // Scaling the columns applies scale before rotation; column 3 then takes the
            // translation.
            local[0] *= b.scale[0];
            local[1] *= b.scale[1];
            local[2] *= b.scale[2];
            local[3] = glm::vec4(b.translation[0], b.translation[1], b.translation[2], 1.0f);
            world[k] = b.parent < 0 ? local : world[b.parent] * local;
        }
        benchmark::DoNotOptimize(world.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBones);
}

}  // namespace

BENCHMARK(BM_ModelObjectWorld);
BENCHMARK(BM_GlmWorld);
Z64_BENCH_PAIR("128-bone world matrices vs glm", "BM_ModelObjectWorld", "BM_GlmWorld");
