// The light-space perspective mapper's warped accumulate callback over one frame of caster
// boxes, beside the same corner transforms and warped bounds done with glm.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <random>
#include <vector>

#include "bench_pairs.h"
#include "gfx/shader/shadow/lsp_shadow_mapper.h"

namespace shadow_bench {

// Sets the number of boxes, the size of the word buffer and the item counts of both benchmarks.
constexpr int kShadowBenchBoxes = 10000;

// A viewer looking across a light from above, and boxes spread through its view.
struct ShadowBenchScene {
    mgfx::CLSPShadowMapper mapper{nullptr, nullptr};
    std::vector<Matrix4> boxes;
    std::vector<std::uint32_t> words;
    bool warped = false;

    ShadowBenchScene() : boxes(kShadowBenchBoxes) {
        mgfx::S_CAMERA& c = mapper.viewCamera;
        const float eye[3] = {0.0f, 12.0f, 0.0f};
        const float dir[3] = {0.0f, -0.3f, 1.0f};
        for (int i = 0; i < 3; ++i) {
            c.eye[i] = eye[i];
            // The target lies along dir from the eye, here at (0, 9, 10). dir is not unit length,
            // so the distance is about 10.44 rather than 10.
            c.target[i] = eye[i] + dir[i] * 10.0f;
        }
        c.nearDistance = 1.0f;
        c.farDistance = 200.0f;
        c.fovY = 1.0f;
        c.aspect = 16.0f / 9.0f;
        mapper.lightKind = 1;
        // n is the length of (0.2, -1, 0.1), about 1.025, so the stored light vector has unit
        // length.
        const float n = std::sqrt(0.2f * 0.2f + 1.0f + 0.1f * 0.1f);
        mapper.lightVectorA = {0.2f / n, -1.0f / n, 0.1f / n, 0.0f};

        // The fixed seed gives the same boxes on every run with one standard library. Another
        // library may turn the same generator output into different floats, so accepted counts
        // need not match between toolchains.
        std::mt19937 rng(88);
        std::uniform_real_distribution<float> along(5.0f, 190.0f);
        std::uniform_real_distribution<float> side(-0.8f, 0.8f);
        std::uniform_real_distribution<float> size(0.3f, 2.0f);
        std::uniform_real_distribution<float> turn(0.0f, 3.14159265f);
        // This is the tangent of half of fovY, which is 1.0 above; change the two together or the
        // spread no longer fits the view.
        const float tanY = std::tan(0.5f);
        for (Matrix4& box : boxes) {
            const float z = along(rng);
            // Along the view, then across it (right is x, up' leans with the view).
            const float x = side(rng) * z * tanY * c.aspect;
            const float y = side(rng) * z * tanY;
            const float cy = eye[1] + z * dir[1] / std::sqrt(1.09f) + y;
            const float cz = eye[2] + z * dir[2] / std::sqrt(1.09f);
            const float a = turn(rng);
            const float hx = size(rng), hy = size(rng), hz = size(rng);
            // Scales a cube reaching from -1 to 1, turns it about the y axis and moves it, with
            // the translation in the last row. With a = 0 and half sizes 2, 1 and 0.5, corner (1,
            // 1, 1) lands at (x + 2, cy + 1, cz + 0.5).
            box = Matrix4{{hx * std::cos(a), 0, -hx * std::sin(a), 0, 0, hy, 0, 0, hz * std::sin(a),
                           0, hz * std::cos(a), 0, x, cy, cz, 1}};
        }
        // The fit sees every box, as the scene's frame does.
        std::vector<Matrix4> fitBoxes = boxes;
        mapper.resetBounds();
        // The mapper gets a writable pointer to the copy, so whatever the fit does to the array,
        // the boxes both benchmarks read stay as generated.
        mapper.boxArray = fitBoxes.data();
        mapper.boxCapacity = static_cast<std::uint32_t>(fitBoxes.size());
        mapper.boxCount = mapper.boxCapacity;
        mapper.fitToBoxes();
        // fitBoxes ends with this constructor, so the pointer is cleared rather than left
        // dangling.
        mapper.boxArray = nullptr;
        // Read after the fit, so it reflects the settings as the fit left them.
        warped = mapper.settings.useWarp != 0;
        // 192 words per box plus 64 makes 1,920,064 words, allocated once so that the timed loop
        // does no allocation for them.
        words.assign(kShadowBenchBoxes * 192 + 64, 0u);
    }
};

// The scene is built and fitted on the first call and then shared, so both benchmarks use the same
// boxes, light frame and warp.
ShadowBenchScene& shadowBenchScene() {
    static ShadowBenchScene scene;
    return scene;
}

void BM_LspWarpedAccumulate(benchmark::State& state) {
    ShadowBenchScene& scene = shadowBenchScene();
    if (!scene.warped) {
        state.SkipWithError("the scene does not warp");
        return;
    }
    std::uint32_t taken = 0;
    for (auto _ : state) {
        // Each pass starts a new work record over the same memory, so passes do not pile up in the
        // buffer.
        mgfx::SShadowWorkBuffer work{scene.words.data(), 0,
                                     static_cast<std::uint32_t>(scene.words.size())};
        // Fetching the callback is timed, but only once per 10,000 boxes. It is a pointer to
        // member, so it is called on the mapper that supplied it.
        const mgfx::ShadowObjectCallback accumulate =
            scene.mapper.getAccumulateCallback(1, &work, kShadowBenchBoxes);
        if (accumulate == nullptr) {
            state.SkipWithError("no callback");
            return;
        }
        taken = 0;
        for (const Matrix4& box : scene.boxes) taken += (scene.mapper.*accumulate)(box);
        benchmark::DoNotOptimize(taken);
    }
    // Holds the count from the last pass, since taken restarts at 0 each time. Compare it with the
    // glm run's counter to see whether both accept similar numbers.
    state.counters["accepted"] = static_cast<double>(taken);
    state.SetItemsProcessed(state.iterations() * kShadowBenchBoxes);
}
BENCHMARK(BM_LspWarpedAccumulate);

// The corners of each box through its matrix and the light frame, then the warp with the
// divide, their bounds and the overlap test against the focus box. The same bytes read as glm's
// column-major, column-vector form are the row-vector matrices.
void BM_GlmWarpedCornerBounds(benchmark::State& state) {
    ShadowBenchScene& scene = shadowBenchScene();
    const glm::mat4 frame = glm::make_mat4(scene.mapper.fitter.lightFrame.m);
    const glm::mat4 warp = glm::make_mat4(scene.mapper.fitter.warpMatrix.m);
    std::vector<glm::mat4> boxes;
    // The boxes are converted before timing, so the loop measures only the arithmetic.
    for (const Matrix4& box : scene.boxes) boxes.push_back(glm::make_mat4(box.m));
    const glm::vec3 focusMin(scene.mapper.fitter.focusMin.x, scene.mapper.fitter.focusMin.y,
                             scene.mapper.fitter.focusMin.z);
    const glm::vec3 focusMax(scene.mapper.fitter.focusMax.x, scene.mapper.fitter.focusMax.y,
                             scene.mapper.fitter.focusMax.z);
    std::uint32_t taken = 0;
    for (auto _ : state) {
        taken = 0;
        for (const glm::mat4& box : boxes) {
            // In column-vector form the right-hand matrix applies first: the box, then the light
            // frame. The product is formed once and shared by the eight corners.
            const glm::mat4 inFrame = frame * box;
            // The bounds start inverted, so the first corner replaces both.
            glm::vec3 lo(3.3e33f);
            glm::vec3 hi(-3.3e33f);
            for (int i = 0; i < 8; ++i) {
                // Each bit of i picks the sign on one axis: i = 5 is binary 101 and gives (1, -1,
                // 1).
                const glm::vec4 local((i & 4) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f,
                                      (i & 1) ? 1.0f : -1.0f, 1.0f);
                const glm::vec4 h = warp * (inFrame * local);
                // w can differ from corner to corner, so the divide has to come before the minimum
                // and maximum.
                const glm::vec3 q = glm::vec3(h) / h.w;
                lo = glm::min(lo, q);
                hi = glm::max(hi, q);
            }
            // In z only the far side is tested, so a box wholly below focusMin.z can still pass.
            // In x and y the overlap must be more than a touch: 0.2 to 0.6 against -1 to 0.5
            // passes as 0.2 < 0.5, while a box starting at 0.5 fails.
            const bool accept = lo.z < focusMax.z &&
                                glm::max(lo.x, focusMin.x) < glm::min(hi.x, focusMax.x) &&
                                glm::max(lo.y, focusMin.y) < glm::min(hi.y, focusMax.y);
            taken += accept ? 1u : 0u;
        }
        benchmark::DoNotOptimize(taken);
    }
    state.counters["accepted"] = static_cast<double>(taken);
    state.SetItemsProcessed(state.iterations() * kShadowBenchBoxes);
}
BENCHMARK(BM_GlmWarpedCornerBounds);

Z64_BENCH_PAIR("warped caster accumulate, 10000 boxes in one frame", "BM_LspWarpedAccumulate",
               "BM_GlmWarpedCornerBounds");

}  // namespace shadow_bench
