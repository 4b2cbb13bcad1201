// Terrain selection: buildDrawList over a 16,384-leaf terrain for a camera moving across it,
// beside testing every leaf's box against the same six frustum planes with glm.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "bench_pairs.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/camera.h"
#include "gfx/model/gfx_math.h"
#include "gfx/shader/terrain/terrain.h"
#include "gfx/shader/terrain/terrain_display_list.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"
#include "testing/terrain_writer.h"

namespace terrain_bench {

// Compares two ways of finding the terrain leaves a camera can see. A scene built once holds the
// loaded terrain, a display list, 64 cameras on a circle and a flat copy of the leaf boxes. One
// benchmark asks the terrain to fill the list; the other derives six planes from the same camera
// and tests the flat boxes one by one. Both step through the cameras in the same order and report
// the average number of leaves kept, so their selections can be compared as well as their speed.
constexpr std::uint32_t kTerrainBenchLevels = 8;  // leaves at depth 7: 4^7 of them
constexpr float kTerrainBenchCell = 1.0f;
constexpr int kTerrainBenchCameras = 64;

// A stand-in device, the terrain on it, a list for every leaf and the camera path.
struct TerrainBenchScene {
    TerrainBenchScene() {
        // Set before the device is created, and switched off again on the device itself below, so
        // that logging calls does not weigh on the timing.
        d3d9::setCallLogDefault(0);
        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        param.direct3D = factory;
        device = mgfx::createGraphicsDevice(&param, nullptr);
        device->setupDevice(mgfx::S_DX9_GD_DISPLAY_SETTING{}, true);
        device->getD3DDevice()->enableCallLog(0);
        const std::vector<std::uint8_t> bytes = z64test::terrainFile(z64test::regularTerrainPlan(
            {.levels = kTerrainBenchLevels, .cellSize = kTerrainBenchCell, .halfHeight = 2.0f}));
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        terrain = mgfx::loadTerrainData(&stream, device, &allocator, nullptr);
        // Room for every leaf, so even a view of the whole terrain fits. If loading fails the list
        // stays null, which is what both benchmarks test before they run.
        if (terrain) list = mgfx::CTerrainDisplayList::create(terrain->getLeafCount(), &allocator);
        if (terrain) collectLeaves(terrain->root());

        // Circling the middle of the 128 x 128 grid at height 25, looking ahead and down.
        const float side = kTerrainBenchCell * static_cast<float>(1u << (kTerrainBenchLevels - 1));
        for (int k = 0; k < kTerrainBenchCameras; ++k) {
            // For k = 0 the angle is 0: the eye is at (104, 25, 64) and the target at (104, 0,
            // 94), 30 units along the tangent and 25 down. For k = 16, a quarter turn on, they are
            // at (64, 25, 104) and (34, 0, 104).
            const float a = 6.2831855f * static_cast<float>(k) / kTerrainBenchCameras;
            const float eye[4] = {side * 0.5f + 40.0f * std::cos(a), 25.0f,
                                  side * 0.5f + 40.0f * std::sin(a), 1.0f};
            const float target[4] = {eye[0] - 30.0f * std::sin(a), 0.0f,
                                     eye[2] + 30.0f * std::cos(a), 1.0f};
            mgfx::CCamera camera;
            camera.setup(eye, target, mgfx::getDefaultUpVector(), 0.0f, 1.0f, 0.5f, 150.0f,
                         16.0f / 9.0f, 1.0f);
            cameras.push_back(camera);
        }
    }
    ~TerrainBenchScene() {
        // List and terrain were made with the allocator and the device, so they go first; the
        // device follows, and the factory that it was created from comes last.
        if (list) list->release();
        if (terrain) terrain->release();
        device->unbindAll();
        device->release();
        factory->Release();
    }
    // Walks the tree depth first and stores only nodes without children. Centres and extents are
    // pushed together, so one index serves both. The 1 in the fourth component lets a plain dot
    // product with a plane include its distance term.
    void collectLeaves(const mgfx::S_TERRAIN_NODE* node) {
        if (node == nullptr) return;
        if (!node->hasChildren()) {
            centres.emplace_back(node->centre[0], node->centre[1], node->centre[2], 1.0f);
            extents.emplace_back(node->halfExtent[0], node->halfExtent[1], node->halfExtent[2]);
            return;
        }
        for (int k = 0; k < 4; ++k) collectLeaves(node->children()[k]);
    }

    // System and allocator are declared first, so they are ready before the constructor body uses
    // them and outlast the releases in the destructor.
    z64test::BareSystem system{16u << 20};
    z64test::FailingAllocator allocator;
    d3d9::IDirect3D9* factory = nullptr;
    mgfx::S_DX9_GD_CREATE_PARAM param;
    mgfx::CDX9GraphicsDevice* device = nullptr;
    mgfx::CTerrain* terrain = nullptr;
    mgfx::CTerrainDisplayList* list = nullptr;
    std::vector<mgfx::S_CAMERA> cameras;
    std::vector<glm::vec4> centres;
    std::vector<glm::vec3> extents;
};

TerrainBenchScene& terrainBenchScene() {
    static TerrainBenchScene scene;
    return scene;
}

void BM_TerrainBuildDrawList(benchmark::State& state) {
    TerrainBenchScene& scene = terrainBenchScene();
    if (scene.list == nullptr) {
        state.SkipWithError("the terrain did not load");
        return;
    }
    int k = 0;
    std::uint64_t listed = 0;
    for (auto _ : state) {
        scene.terrain->buildDrawList(scene.list, scene.cameras[static_cast<std::size_t>(k)],
                                     nullptr, 0.0f);
        listed += scene.list->getCount();
        k = (k + 1) % kTerrainBenchCameras;
    }
    // Average leaves listed per iteration. The iteration count need not be a multiple of 64, so
    // some cameras may weigh slightly more than others.
    state.counters["listed"] =
        static_cast<double>(listed) / static_cast<double>(state.iterations());
    // Counts the terrain's leaves, not those visited or listed, to match the measure of the glm
    // side.
    state.SetItemsProcessed(state.iterations() *
                            static_cast<std::int64_t>(scene.terrain->getLeafCount()));
}
BENCHMARK(BM_TerrainBuildDrawList);

// The planes from the camera's view and projection as glm matrices (the row-vector matrices
// read as glm's column-major column-vector form), then every leaf box against all six.
void BM_GlmLeafBoxesAgainstPlanes(benchmark::State& state) {
    TerrainBenchScene& scene = terrainBenchScene();
    if (scene.list == nullptr) {
        state.SkipWithError("the terrain did not load");
        return;
    }
    int k = 0;
    std::uint64_t listed = 0;
    const std::size_t leaves = scene.centres.size();
    for (auto _ : state) {
        const mgfx::S_CAMERA& camera = scene.cameras[static_cast<std::size_t>(k)];
        const glm::mat4 view = glm::make_mat4(camera.view);
        // Half-extents of the view at distance 1. With t = 0.5 and an aspect of 16/9, h is about
        // 0.889, s1 about 0.747 and s2 about 0.894; s1 and s2 bring the side normals to unit
        // length.
        const float t = std::tan(camera.fovY * 0.5f);
        const float h = std::fabs(camera.aspect) * t;
        const float s1 = 1.0f / std::sqrt(h * h + 1.0f);
        const float s2 = 1.0f / std::sqrt(t * t + 1.0f);
        // The view looks down negative z and the normals point inwards. At z = -10 with a near
        // distance of 0.5 the last plane gives 10 - 0.5 = 9.5, which is inside.
        const glm::vec4 viewPlanes[6] = {
            {s1, 0, -s1 * h, 0},  {-s1, 0, -s1 * h, 0},          {0, s2, -s2 * t, 0},
            {0, -s2, -s2 * t, 0}, {0, 0, 1, camera.farDistance}, {0, 0, -1, -camera.nearDistance},
        };
        glm::vec4 planes[6];
        glm::vec3 absNormals[6];
        for (int p = 0; p < 6; ++p) {
            // Moving six planes into world space once per camera saves transforming every leaf box
            // into view space.
            planes[p] = viewPlanes[p] * view;  // the plane times the transposed row-vector view
            absNormals[p] = glm::abs(glm::vec3(planes[p]));
        }
        std::uint32_t visible = 0;
        for (std::size_t i = 0; i < leaves; ++i) {
            bool outside = false;
            // The absolute normal times the half-extents is the box's reach towards the plane.
            // Normal (0.6, 0, -0.8) and extents (0.5, 2, 0.5) reach 0.7: a centre at -0.5 gives
            // 0.2 and stays, one at -0.9 gives -0.2 and is out. The first plane that rejects a box
            // ends its tests. A box near a corner of the view may pass all six while still lying
            // outside.
            for (int p = 0; p < 6 && !outside; ++p)
                outside = glm::dot(planes[p], scene.centres[i]) +
                              glm::dot(absNormals[p], scene.extents[i]) <=
                          0.0f;
            visible += outside ? 0u : 1u;
        }
        benchmark::DoNotOptimize(visible);
        listed += visible;
        k = (k + 1) % kTerrainBenchCameras;
    }
    state.counters["listed"] =
        static_cast<double>(listed) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(leaves));
}
BENCHMARK(BM_GlmLeafBoxesAgainstPlanes);

Z64_BENCH_PAIR("terrain selection, 16384 leaves, moving camera", "BM_TerrainBuildDrawList",
               "BM_GlmLeafBoxesAgainstPlanes");

}  // namespace terrain_bench
