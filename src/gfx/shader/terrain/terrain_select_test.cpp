// Terrain detail selection over writer-made terrains on a stand-in device: the split threshold,
// detail extremes, culling placed by the terrain matrix, the child order, transition bands,
// range groups, caster boxes, coverage over random cameras, and the second-shader pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/model/camera.h"
#include "gfx/model/gfx_math.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/shader/terrain/terrain.h"
#include "gfx/shader/terrain/terrain_display_list.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/terrain_writer.h"
#include "testing/test_shader.h"

namespace terrain_select_test {

using mgfx::CTerrain;
using mgfx::CTerrainDisplayList;
using mgfx::S_TERRAIN_NODE;
using mgfx::S_TERRAIN_PATCH;

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

mgfx::S_CAMERA lookAt(float ex, float ey, float ez, float tx, float ty, float tz, float fovY = 1.2f,
                      float aspect = 1.0f, float nearDistance = 0.1f, float farDistance = 500.0f,
                      const float* up = nullptr) {
    mgfx::CCamera camera;
    const float eye[4] = {ex, ey, ez, 1};
    const float target[4] = {tx, ty, tz, 1};
    camera.setup(eye, target, up ? up : mgfx::getDefaultUpVector(), 0.0f, fovY, nearDistance,
                 farDistance, aspect, 1.0f);
    return camera;
}

// Index of a node's quadrant inside its parent's square: bit 0 +x, bit 1 +z.
int childSlot(const S_TERRAIN_NODE& node, float parentX, float parentZ) {
    return (node.centre[0] > parentX ? 1 : 0) | (node.centre[2] > parentZ ? 2 : 0);
}

// Parent of every node reached from the root.
void collectParents(const S_TERRAIN_NODE* node, const S_TERRAIN_NODE* parent,
                    std::map<const S_TERRAIN_NODE*, const S_TERRAIN_NODE*>& out) {
    if (!node) return;
    out[node] = parent;
    if (!node->hasChildren()) return;
    for (int k = 0; k < 4; ++k) collectParents(node->children()[k], node, out);
}

class TerrainSelectTest : public mgfx::testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        if (device) device->unbindAll();
        for (mgfx::CResource* r : owned) EXPECT_EQ(r->release(), 0);
        owned.clear();
        EXPECT_EQ(heap.live(), 0);
        if (manager) {
            EXPECT_EQ(manager->release(), 0);
        }
        DeviceTest::TearDown();
    }

    CTerrain* load(const z64test::TerrainPlan& plan) {
        const std::vector<std::uint8_t> bytes = z64test::terrainFile(plan);
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        CTerrain* terrain = mgfx::loadTerrainData(&stream, device, &heap, nullptr);
        if (terrain) owned.push_back(terrain);
        return terrain;
    }
    CTerrain* grid(const z64test::TerrainGridOptions& options) {
        return load(z64test::regularTerrainPlan(options));
    }
    CTerrainDisplayList* list(const CTerrain* terrain) {
        CTerrainDisplayList* l = CTerrainDisplayList::create(terrain->getLeafCount(), &heap);
        if (l) owned.push_back(l);
        return l;
    }
    z64test::TestShader* shader(const z64test::TestShaderTable* table, std::uint32_t passes,
                                std::vector<std::string>* log) {
        z64test::TestShader* s =
            z64test::TestShader::create(device, manager, &heap, table, passes, log);
        if (s) owned.push_back(s);
        return s;
    }

    // Shaders keep their tables; these outlive every shader of a test.
    const z64test::TestShaderTable scaleAndMorph{{{"scale"}, {"gMrpRng"}}};
    const z64test::TestShaderTable scaleOnly{{{"scale"}}};
    z64test::FailingAllocator heap;
    mgfx::CShaderStateManager* manager = nullptr;
    std::vector<mgfx::CResource*> owned;
};

// ---- Threshold and detail ----------------------------------------------------------------------

TEST_F(TerrainSelectTest, ThresholdFollowsTheDetailValue) {
    z64test::TerrainPlan plan = z64test::regularTerrainPlan({.levels = 3, .cellSize = 4.0f});
    CTerrain* three = load(plan);
    plan.parameters.setLevelCount(0);
    CTerrain* none = load(plan);
    ASSERT_TRUE(three && none);
    CTerrainDisplayList* l = list(three);
    ASSERT_NE(l, nullptr);
    const float fovY = 0.9f;
    const mgfx::S_CAMERA camera = lookAt(8, 20, -30, 8, 0, 8, fovY);
    const double tangent = std::tan(static_cast<double>(fovY) / 2.0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const CTerrain* terrain;
        float detail;
        double expected;
    } cases[] = {
        {three, FLT_MAX, -FLT_MAX},
        {three, 2.0f, 4.0 * 4.0 / (tangent * 4.0)},
        {three, 0.001f, 4.0 * 4.0 / (tangent * 2.0 * 0.001)},
        {none, 2.0f, 0.5 * 4.0 / (tangent * 4.0)},
        {three, 0.0f, FLT_MAX},
        {three, -0.0f, FLT_MAX},
        {three, -1.0f, FLT_MAX},
        {three, nan, FLT_MAX},
        {three, -FLT_MAX, FLT_MAX},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.terrain->buildDrawList(l, camera, nullptr, c.detail));
        EXPECT_FLOAT_EQ(l->threshold(), static_cast<float>(c.expected)) << c.detail;
    }
    EXPECT_FALSE(three->buildDrawList(nullptr, camera, nullptr, 0.0f));
}

TEST_F(TerrainSelectTest, DetailZeroListsLeavesOnlyAndTheLargestDetailSplitsNothing) {
    z64test::TerrainPlan plan =
        z64test::regularTerrainPlan({.levels = 3, .cellSize = 4.0f, .innerPatches = true});
    CTerrain* terrain = load(plan);
    plan.nodes[3].flags |= 0x4;  // the first leaf loses its geometry
    CTerrain* holed = load(plan);
    ASSERT_TRUE(terrain && holed);
    CTerrainDisplayList* l = list(terrain);
    ASSERT_NE(l, nullptr);
    // High above the 16 x 16 grid, tilted a little: every node is in view.
    const mgfx::S_CAMERA camera = lookAt(8, 60, -2, 8, 0, 8, 1.2f);

    ASSERT_TRUE(terrain->buildDrawList(l, camera, nullptr, 0.0f));
    ASSERT_EQ(l->getCount(), 16u);
    for (std::uint32_t j = 0; j < l->getCount(); ++j) {
        EXPECT_FALSE(l->getNode(j)->hasChildren());
        EXPECT_EQ(l->getPatch(j)->level, 2);
        EXPECT_LE(l->getNear(j), l->getFar(j));
    }

    // Nothing with geometry is split; the root has none, so its children are listed.
    ASSERT_TRUE(terrain->buildDrawList(l, camera, nullptr, FLT_MAX));
    ASSERT_EQ(l->getCount(), 4u);
    for (std::uint32_t j = 0; j < l->getCount(); ++j) {
        EXPECT_TRUE(l->getNode(j)->hasChildren());
        EXPECT_EQ(l->getPatch(j)->level, 1);
    }

    // A leaf with neither geometry nor children ends its visit.
    ASSERT_TRUE(holed->buildDrawList(l, camera, nullptr, 0.0f));
    EXPECT_EQ(l->getCount(), 15u);
}

TEST_F(TerrainSelectTest, ACameraKeepsTheNodesInItsFrustumPlacedByTheMatrix) {
    // Leaves of 4 over x and z from 0 to 16; the camera at x = 8 looks along +x.
    CTerrain* terrain = grid({.levels = 3, .cellSize = 4.0f});
    ASSERT_NE(terrain, nullptr);
    CTerrainDisplayList* l = list(terrain);
    ASSERT_NE(l, nullptr);
    const mgfx::S_CAMERA camera = lookAt(8, 3, 8, 100, 3, 8, 1.0f, 1.0f, 0.5f, 500.0f);

    ASSERT_TRUE(terrain->buildDrawList(l, camera, nullptr, 0.0f));
    ASSERT_GT(l->getCount(), 0u);
    for (std::uint32_t j = 0; j < l->getCount(); ++j) EXPECT_GT(l->getNode(j)->centre[0], 8.0f);
    EXPECT_EQ(l->listFlags(), 0u);

    // Moved 40 back along -x, every node is behind the camera; a rebuild starts empty.
    float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    moved[12] = -40.0f;
    ASSERT_TRUE(terrain->buildDrawList(l, camera, moved, 0.0f));
    EXPECT_EQ(l->getCount(), 0u);
    EXPECT_EQ(l->listFlags(), CTerrainDisplayList::kMatrixNotIdentity);
    EXPECT_EQ(l->terrainMatrix()[12], -40.0f);

    // Moved 40 along +x, all 16 leaves are ahead.
    moved[12] = 40.0f;
    ASSERT_TRUE(terrain->buildDrawList(l, camera, moved, 0.0f));
    EXPECT_EQ(l->getCount(), 16u);
}

TEST_F(TerrainSelectTest, ACameraLookingStraightDownGivesAZeroViewPlane) {
    CTerrain* terrain = grid({.levels = 3, .cellSize = 4.0f, .innerPatches = true});
    ASSERT_NE(terrain, nullptr);
    CTerrainDisplayList* l = list(terrain);
    ASSERT_NE(l, nullptr);
    const float up[4] = {0, 0, -1, 0};
    const mgfx::S_CAMERA camera = lookAt(8, 400, 8, 8, 0, 8, 1.2f, 1.0f, 0.1f, 1000.0f, up);
    // From this height a tilted camera keeps the coarse level; straight down splits all.
    ASSERT_TRUE(terrain->buildDrawList(l, lookAt(8, 400, -30, 8, 0, 8), nullptr, 1.0f));
    ASSERT_GT(l->getCount(), 0u);
    EXPECT_EQ(l->getPatch(0)->level, 1);

    ASSERT_TRUE(terrain->buildDrawList(l, camera, nullptr, 1.0f));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(l->viewPlane()[i], 0.0f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(l->absoluteNormal()[i], 0.0f);
    ASSERT_EQ(l->getCount(), 16u);
    for (std::uint32_t j = 0; j < l->getCount(); ++j) {
        EXPECT_EQ(l->getNear(j), 0.0f);
        EXPECT_EQ(l->getFar(j), 0.0f);
        EXPECT_FALSE(l->getNode(j)->hasChildren());
    }
}

TEST_F(TerrainSelectTest, TheQuadrantOrdersTheChildrenFrontToBack) {
    // Root over [0, 8) without geometry and four leaves.
    CTerrain* terrain = grid({.levels = 2, .cellSize = 4.0f});
    ASSERT_NE(terrain, nullptr);
    CTerrainDisplayList* l = list(terrain);
    ASSERT_NE(l, nullptr);
    const struct {
        float dx, dz;
        std::uint32_t quadrant;
        std::vector<int> order;
    } cases[] = {
        {1.0f, 0.7f, 0, {0, 1, 2, 3}},
        {-1.0f, 0.7f, 1, {1, 3, 0, 2}},
        {1.0f, -0.7f, 2, {2, 0, 3, 1}},
        {-1.0f, -0.7f, 3, {3, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        const mgfx::S_CAMERA camera =
            lookAt(4 - 40 * c.dx, 20, 4 - 40 * c.dz, 4, 0, 4, 1.2f, 1.0f, 0.1f, 500.0f);
        ASSERT_TRUE(terrain->buildDrawList(l, camera, nullptr, 0.0f));
        EXPECT_EQ(l->getQuadrant(), c.quadrant);
        std::vector<int> order;
        for (std::uint32_t j = 0; j < l->getCount(); ++j)
            order.push_back(childSlot(*l->getNode(j), 4.0f, 4.0f));
        EXPECT_EQ(order, c.order) << c.quadrant;
    }
}

// ---- Transition bands --------------------------------------------------------------------------

TEST_F(TerrainSelectTest, TransitionTypesAndTheMorphPlane) {
    CTerrain* terrain = grid({.levels = 3, .cellSize = 4.0f, .innerPatches = true});
    ASSERT_NE(terrain, nullptr);
    CTerrainDisplayList* l = list(terrain);
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(terrain->buildDrawList(l, lookAt(-20, 30, -25, 8, 0, 8), nullptr, 0.5f));
    const float t = l->threshold();
    ASSERT_GT(t, 0.0f);
    const float* plane = l->viewPlane();
    ASSERT_NE(plane[0], 0.0f);
    l->setMorphRatio(0.5f);

    // A point at a given distance along the flattened view direction.
    auto valueAt = [&](const float* morph, float distance) {
        const float x = plane[0] * (distance - plane[3]);
        const float z = plane[2] * (distance - plane[3]);
        return morph[0] * x + morph[2] * z + morph[3];
    };
    const S_TERRAIN_NODE* node = terrain->root();
    const S_TERRAIN_PATCH* patch = terrain->patches();
    const struct {
        std::uint32_t level;
        float nearScale, farScale;  // times D
        int type;
    } cases[] = {
        {1, 1.0f, 2.0f, 3},   // near at D
        {1, 1.2f, 1.1f, 3},   // near past D wins over far
        {1, 0.1f, 0.7f, 1},   // far before S = 0.75 D
        {1, 0.1f, 0.75f, 2},  // far at S
        {1, 0.9f, 0.95f, 2},  // inside the band
        {0, 0.5f, 0.6f, 1},   // level 0: D = 2T
        {2, 0.99f, 3.0f, 2},  // level 2: D = T / 2
        {33, 1.0f, 1.0f, 3},  // the shift count is taken modulo 32
    };
    for (const auto& c : cases) {
        const float d = 2.0f / static_cast<float>(1u << (c.level & 31)) * t;
        l->clear();
        ASSERT_TRUE(l->addEntry(node, patch, c.nearScale * d, c.farScale * d));
        float morph[4] = {9, 9, 9, 9};
        EXPECT_EQ(l->getTransitionType(morph, 0, c.level), c.type) << c.level << " " << c.nearScale;
        const float s = 0.75f * d;
        EXPECT_EQ(morph[1], 0.0f);
        EXPECT_NEAR(valueAt(morph, s), 0.0f, 1e-4f);
        EXPECT_NEAR(valueAt(morph, d), 1.0f, 1e-4f);
    }

    // With ratio 1 the band is empty: a zero plane, and S = D.
    l->setMorphRatio(1.0f);
    l->clear();
    ASSERT_TRUE(l->addEntry(node, patch, 0.0f, 0.5f * t));
    float morph[4] = {9, 9, 9, 9};
    EXPECT_EQ(l->getTransitionType(morph, 0, 1), 1);
    for (float v : morph) EXPECT_EQ(v, 0.0f);
}

// ---- Range groups ----------------------------------------------------------------------------

TEST_F(TerrainSelectTest, RangeGroupsByVariantAndPatchFlags) {
    CTerrain* terrain = grid({.levels = 1});
    ASSERT_NE(terrain, nullptr);
    S_TERRAIN_PATCH patch{};
    patch.firstRange = 10;
    patch.rangeCount = 9;  // o4
    patch.endB = 3;        // o6
    patch.endC = 5;        // o8
    patch.endD = 7;        // o10
    constexpr int kNone = -1;
    const struct {
        std::uint32_t variant;
        std::uint8_t flags;
        std::int32_t type;
        int first, end;  // kNone: empty
    } cases[] = {
        {0, 0, 0, kNone, kNone}, {0, 1, 2, kNone, kNone},
        {0, 2, 0, 13, 17},       {0, 3, 0, 13, 17},
        {0, 4, 0, 17, 19},       {0, 6, 1, 13, 15},
        {0, 6, 2, 15, 17},       {0, 7, 3, 17, 19},
        {0, 6, 0, kNone, kNone}, {1, 1, 0, 11, 13},
        {1, 6, 0, kNone, kNone}, {2, 0, 0, 10, 11},
        {4, 7, 3, 10, 11},       {5, 0, 0, 10, 11},
        {3, 0, 0, 11, 19},       {6, 2, 0, 13, 17},
        {6, 4, 0, kNone, kNone}, {7, 4, 0, 17, 19},
        {7, 2, 0, kNone, kNone}, {8, 6, 1, 13, 15},
        {8, 6, 2, 15, 17},       {8, 6, 3, 17, 19},
        {8, 6, 4, kNone, kNone}, {8, 6, -1, kNone, kNone},
        {8, 2, 1, kNone, kNone}, {8, 4, 3, kNone, kNone},
        {9, 7, 1, kNone, kNone}, {0xFFFFFFFF, 7, 1, kNone, kNone},
    };
    for (const auto& c : cases) {
        patch.flags = c.flags;
        std::uint32_t first = 99;
        std::uint32_t end = 99;
        terrain->selectRanges(patch, c.variant, c.type, first, end);
        if (c.first == kNone) {
            EXPECT_EQ(first, end) << c.variant << " " << int{c.flags} << " " << c.type;
        } else {
            EXPECT_EQ(first, static_cast<std::uint32_t>(c.first)) << c.variant << " " << c.type;
            EXPECT_EQ(end, static_cast<std::uint32_t>(c.end)) << c.variant << " " << c.type;
        }
    }

    // A group ending before its start is empty; no group leaves the patch's own ranges.
    patch.flags = 2;
    patch.endD = 2;
    std::uint32_t first = 0;
    std::uint32_t end = 0;
    terrain->selectRanges(patch, 6, 0, first, end);
    EXPECT_EQ(first, end);
    patch.rangeCount = 0;
    patch.endB = patch.endC = patch.endD = 0;
    for (std::uint32_t variant : {1u, 2u, 3u, 4u, 5u}) {
        patch.flags = 1;
        terrain->selectRanges(patch, variant, 0, first, end);
        EXPECT_EQ(first, end) << variant;
    }
}

// ---- Caster boxes ---------------------------------------------------------------------------

TEST_F(TerrainSelectTest, CollectNodeBoxesMapsTheUnitCubeOntoEachNodesBox) {
    CTerrain* terrain = grid({.levels = 3, .cellSize = 4.0f, .halfHeight = 2.0f});
    ASSERT_NE(terrain, nullptr);
    CTerrainDisplayList* l = list(terrain);
    ASSERT_NE(l, nullptr);
    // Scaled, turned about y and moved; the camera looks at the moved grid.
    float matrix[16];
    const float scale[3] = {2.0f, 0.5f, 1.5f};
    const float angles[3] = {0.0f, 0.6f, 0.0f};
    const float move[3] = {30.0f, -2.0f, 10.0f};
    mgfx::composeMatrixSRT(matrix, scale, angles, move);
    const float centre[4] = {8, 0, 8, 1};
    Vector4 world{};
    const Matrix4& m = *reinterpret_cast<const Matrix4*>(matrix);
    world = m.transform(*reinterpret_cast<const Vector4*>(centre));
    ASSERT_TRUE(terrain->buildDrawList(
        l, lookAt(world.x - 40, 40, world.z - 30, world.x, world.y, world.z), matrix, 0.0f));
    ASSERT_EQ(l->getCount(), 16u);

    std::vector<mgfx::SShadowCasterBox> storage(20);
    mgfx::SShadowCasterBounds collector;
    collector.boxes = storage.data();
    collector.capacity = 20;
    collector.count = 3;  // boxes already there stay
    ASSERT_TRUE(terrain->collectNodeBoxes(l, &collector));
    ASSERT_EQ(collector.count, 19u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(collector.matrix.m[i], matrix[i]);
    for (std::uint32_t j = 0; j < l->getCount(); ++j) {
        const S_TERRAIN_NODE& node = *l->getNode(j);
        const Matrix4& box = storage[3 + j];
        EXPECT_EQ(box.m[15], 1.0f);
        for (int corner = 0; corner < 8; ++corner) {
            const float s[3] = {corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f,
                                corner & 4 ? 1.0f : -1.0f};
            const Vector4 unit{s[0], s[1], s[2], 1.0f};
            const Vector4 local{node.centre[0] + s[0] * node.halfExtent[0],
                                node.centre[1] + s[1] * node.halfExtent[1],
                                node.centre[2] + s[2] * node.halfExtent[2], 1.0f};
            const Vector4 got = box.transform(unit);
            const Vector4 want = m.transform(local);
            EXPECT_NEAR(got.x, want.x, 1e-4f);
            EXPECT_NEAR(got.y, want.y, 1e-4f);
            EXPECT_NEAR(got.z, want.z, 1e-4f);
            EXPECT_NEAR(got.w, 1.0f, 1e-6f);
        }
    }

    // Without room for every entry nothing is written; a null list or collector fails.
    mgfx::SShadowCasterBounds small;
    small.boxes = storage.data();
    small.capacity = 15;
    EXPECT_FALSE(terrain->collectNodeBoxes(l, &small));
    EXPECT_EQ(small.count, 0u);
    EXPECT_EQ(small.matrix.m[12], 0.0f);
    EXPECT_FALSE(terrain->collectNodeBoxes(nullptr, &collector));
    EXPECT_FALSE(terrain->collectNodeBoxes(l, nullptr));
}

TEST_F(TerrainSelectTest, ATerrainWithoutVertexOrIndexDataLeavesTheListUntouched) {
    CTerrain* full = grid({.levels = 2, .cellSize = 4.0f});
    ASSERT_NE(full, nullptr);
    CTerrainDisplayList* l = list(full);
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(full->buildDrawList(l, lookAt(4, 30, -20, 4, 0, 4), nullptr, 0.0f));
    ASSERT_EQ(l->getCount(), 4u);
    const float threshold = l->threshold();

    for (bool dropVertices : {true, false}) {
        z64test::TerrainPlan plan = z64test::regularTerrainPlan({.levels = 2, .cellSize = 4.0f});
        plan.patches.clear();
        plan.ranges.clear();
        for (z64test::TerrainNodeRecord& n : plan.nodes) n.flags |= 0x4;
        (dropVertices ? plan.vertexData : plan.indexData).clear();
        CTerrain* bare = load(plan);
        ASSERT_NE(bare, nullptr) << dropVertices;
        EXPECT_EQ(dropVertices ? static_cast<const void*>(bare->vertexStream())
                               : static_cast<const void*>(bare->indexStream()),
                  nullptr);
        float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        moved[13] = 5.0f;
        EXPECT_TRUE(bare->buildDrawList(l, lookAt(0, 1, 0, 1, 1, 0), moved, FLT_MAX));
        EXPECT_EQ(l->getCount(), 4u);
        EXPECT_EQ(l->threshold(), threshold);
        EXPECT_EQ(l->listFlags(), 0u);
        EXPECT_EQ(l->terrainMatrix()[13], 0.0f);
        EXPECT_EQ(l->getPatch(0) - full->patches() < 4, true);
        EXPECT_FALSE(bare->buildDrawList(nullptr, lookAt(0, 1, 0, 1, 1, 0), moved, 0.0f));
    }
}

// ---- Coverage over random cameras
// ----------------------------------------------------------------

// Whether a terrain-space point lies inside the camera's frustum (in view space), with margin:
// positive margins demand the point lie well inside, negative ones allow it just outside.
bool insideView(const mgfx::S_CAMERA& camera, const float* matrix, const float* point,
                float margin) {
    const Matrix4& m = *reinterpret_cast<const Matrix4*>(matrix);
    const Matrix4& v = *reinterpret_cast<const Matrix4*>(camera.view);
    const Vector4 world = m.transform({point[0], point[1], point[2], 1.0f});
    const Vector4 view = v.transform(world);
    const float depth = -view.z;
    const float t = std::tan(camera.fovY * 0.5f);
    const float h = std::fabs(camera.aspect) * t;
    return depth >= camera.nearDistance + margin && depth <= camera.farDistance - margin &&
           std::fabs(view.x) <= depth * h - margin && std::fabs(view.y) <= depth * t - margin;
}

// Per plane of the frustum, in view space: whether some corner of the box lies on its inner side
// (with slack); the box meets the frustum only if every plane has one.
bool boxMeetsFrustum(const mgfx::S_CAMERA& camera, const float* matrix, const S_TERRAIN_NODE& n) {
    const Matrix4& m = *reinterpret_cast<const Matrix4*>(matrix);
    const Matrix4& v = *reinterpret_cast<const Matrix4*>(camera.view);
    const float t = std::tan(camera.fovY * 0.5f);
    const float h = std::fabs(camera.aspect) * t;
    const float slack = 1e-3f;
    bool inner[6] = {};
    for (int corner = 0; corner < 8; ++corner) {
        const Vector4 local{n.centre[0] + (corner & 1 ? 1 : -1) * n.halfExtent[0],
                            n.centre[1] + (corner & 2 ? 1 : -1) * n.halfExtent[1],
                            n.centre[2] + (corner & 4 ? 1 : -1) * n.halfExtent[2], 1.0f};
        const Vector4 view = v.transform(m.transform(local));
        const float depth = -view.z;
        inner[0] |= view.x >= -depth * h - slack;
        inner[1] |= view.x <= depth * h + slack;
        inner[2] |= view.y >= -depth * t - slack;
        inner[3] |= view.y <= depth * t + slack;
        inner[4] |= depth <= camera.farDistance + slack;
        inner[5] |= depth >= camera.nearDistance - slack;
    }
    return std::all_of(std::begin(inner), std::end(inner), [](bool b) { return b; });
}

TEST_F(TerrainSelectTest, EveryVisibleLeafIsCoveredOnceOverRandomCameras) {
    CTerrain* terrain =
        grid({.levels = 5, .cellSize = 2.0f, .halfHeight = 1.5f, .innerPatches = true});
    ASSERT_NE(terrain, nullptr);
    CTerrainDisplayList* l = list(terrain);
    ASSERT_NE(l, nullptr);
    std::map<const S_TERRAIN_NODE*, const S_TERRAIN_NODE*> parent;
    collectParents(terrain->root(), nullptr, parent);
    std::vector<const S_TERRAIN_NODE*> leaves;
    for (const auto& [node, up] : parent)
        if (!node->hasChildren() && node->hasGeometry()) leaves.push_back(node);
    ASSERT_EQ(leaves.size(), 256u);

    std::mt19937 random(8941);
    auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    };
    int coveredLeaves = 0;
    int listedEntries = 0;
    for (int round = 0; round < 150; ++round) {
        float matrix[16];
        std::copy(std::begin(kIdentity), std::end(kIdentity), matrix);
        if (round % 3 == 1) {
            const float scale[3] = {uniform(0.5f, 2.0f), 1.0f, uniform(0.5f, 2.0f)};
            const float angles[3] = {0.0f, uniform(-3.0f, 3.0f), 0.0f};
            const float move[3] = {uniform(-10, 10), 0.0f, uniform(-10, 10)};
            mgfx::composeMatrixSRT(matrix, scale, angles, move);
        }
        const Matrix4& m = *reinterpret_cast<const Matrix4*>(matrix);
        const Vector4 target = m.transform({uniform(0, 32), 0.0f, uniform(0, 32), 1.0f});
        const mgfx::S_CAMERA camera = lookAt(
            uniform(-30, 60), uniform(1, 60), uniform(-30, 60), target.x, target.y, target.z,
            uniform(0.4f, 1.6f), uniform(0.5f, 2.0f), uniform(0.1f, 3.0f), uniform(20.0f, 120.0f));
        const float details[] = {0.0f, FLT_MAX, uniform(0.01f, 2.0f), uniform(2.0f, 50.0f)};
        const float detail = details[round % 4];
        ASSERT_TRUE(terrain->buildDrawList(l, camera, matrix, detail));
        ASSERT_LE(l->getCount(), l->getCapacity());

        std::map<const S_TERRAIN_NODE*, int> listed;
        for (std::uint32_t j = 0; j < l->getCount(); ++j) {
            const S_TERRAIN_NODE* node = l->getNode(j);
            EXPECT_TRUE(node->hasGeometry());
            EXPECT_EQ(++listed[node], 1) << "listed twice, round " << round;
            EXPECT_TRUE(boxMeetsFrustum(camera, matrix, *node)) << "round " << round;
        }
        listedEntries += static_cast<int>(l->getCount());
        for (const S_TERRAIN_NODE* leaf : leaves) {
            bool inside = true;
            for (int corner = 0; corner < 8 && inside; ++corner) {
                const float p[3] = {leaf->centre[0] + (corner & 1 ? 1 : -1) * leaf->halfExtent[0],
                                    leaf->centre[1] + (corner & 2 ? 1 : -1) * leaf->halfExtent[1],
                                    leaf->centre[2] + (corner & 4 ? 1 : -1) * leaf->halfExtent[2]};
                inside = insideView(camera, matrix, p, 1e-2f);
            }
            if (!inside) continue;
            ++coveredLeaves;
            int covering = 0;
            for (const S_TERRAIN_NODE* n = leaf; n; n = parent[n]) covering += listed.count(n);
            EXPECT_EQ(covering, 1) << "round " << round;
        }
    }
    // The cameras did see the terrain.
    EXPECT_GT(coveredLeaves, 1000);
    EXPECT_GT(listedEntries, 1000);
}

// ---- The second-shader pass ------------------------------------------------------------------

// A grid of four leaf patches with three ranges each: the first a full strip of 4 indices,
// the other two of 3, so that a draw tells which range it came from.
z64test::TerrainPlan threeRangePlan(bool cover) {
    z64test::TerrainPlan plan =
        z64test::regularTerrainPlan({.levels = 2, .cellSize = 4.0f, .cover = cover});
    plan.materials[0].heightScale = 2.0f;
    plan.materials[0].heightOffset = 0.5f;
    std::vector<z64test::TerrainRangeRecord> ranges;
    for (z64test::TerrainPatchRecord& p : plan.patches) {
        const z64test::TerrainRangeRecord first = plan.ranges[p.firstRange];
        p.firstRange = static_cast<std::uint32_t>(ranges.size());
        p.rangeCount = 3;
        p.endB = p.endC = p.endD = 2;
        ranges.push_back(first);
        z64test::TerrainRangeRecord shorter = first;
        shorter.indexCount = 3;
        ranges.push_back(shorter);
        ranges.push_back(shorter);
    }
    plan.ranges = ranges;
    return plan;
}

// The DrawIndexedPrimitive lines the device logged.
std::vector<std::string> drawsOf(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const std::string& line : log)
        if (line.rfind("DrawIndexedPrimitive", 0) == 0) out.push_back(line);
    return out;
}

class ScriptedTechniques : public z64test::TestShader {
public:
    std::uint32_t getTechniqueCount() const override { return reported; }
    std::uint32_t reported = 1;
};

TEST_F(TerrainSelectTest, TheSecondShaderPassDrawsEachPatchsFirstRangeWithItsWorldMatrix) {
    const z64test::TerrainPlan plan = threeRangePlan(false);
    CTerrain* terrain = load(plan);
    ASSERT_NE(terrain, nullptr);
    CTerrainDisplayList* l = list(terrain);
    ASSERT_NE(l, nullptr);
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    matrix[12] = 3.0f;
    matrix[14] = 5.0f;
    ASSERT_TRUE(terrain->buildDrawList(l, lookAt(7, 30, -20, 7, 0, 9), matrix, 0.0f));
    ASSERT_EQ(l->getCount(), 4u);

    std::vector<std::string> shaderLog;
    z64test::TestShader* second = shader(&scaleAndMorph, 2, &shaderLog);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(terrain->setSecondShader(second));
    clearLog();
    terrain->drawWithSecondShader(device, l);

    std::vector<std::string> expectedCalls = {"begin"};
    std::vector<std::string> expectedDraws;
    char line[160];
    for (int pass = 0; pass < 2; ++pass) {
        expectedCalls.push_back("pass " + std::to_string(pass));
        for (std::uint32_t j = 0; j < l->getCount(); ++j) {
            float morph[4];
            l->getTransitionType(morph, j, l->getPatch(j)->level);
            std::snprintf(line, sizeof line, "commit scale=(1,2,1,0.5) gMrpRng=(%g,%g,%g,%g)",
                          static_cast<double>(morph[0]), static_cast<double>(morph[1]),
                          static_cast<double>(morph[2]), static_cast<double>(morph[3]));
            expectedCalls.push_back(line);
            const auto index = static_cast<std::size_t>(l->getPatch(j) - terrain->patches());
            const z64test::TerrainPatchRecord& p = plan.patches[index];
            const z64test::TerrainRangeRecord& r = plan.ranges[p.firstRange];
            std::snprintf(line, sizeof line, "DrawIndexedPrimitive(5,0,%u,%u,%u,%u)", r.minVertex,
                          r.vertexSpan, r.startIndex + p.indexByteOffset / 2, r.indexCount - 2);
            expectedDraws.push_back(line);
        }
        expectedCalls.push_back("end pass");
    }
    expectedCalls.push_back("end");
    expectedCalls.push_back("detach");
    EXPECT_EQ(shaderLog, expectedCalls);
    EXPECT_EQ(drawsOf(log()), expectedDraws);
    // One declaration and index binding for the whole draw; the stream moves per patch.
    EXPECT_EQ(calls("SetVertexDeclaration").size(), 1u);
    EXPECT_EQ(calls("SetIndices").size(), 1u);
    EXPECT_EQ(calls("SetStreamSource(").size(), 8u);

    // World matrix 0: the list's matrix, as three transposed rows.
    const float* world = manager->paletteStorage();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(world[4 * r + c], matrix[4 * c + r]) << r << c;
}

TEST_F(TerrainSelectTest, SecondShaderParametersReachOnlyATableThatHasThem) {
    CTerrain* blend = load(threeRangePlan(false));
    CTerrain* cover = load(threeRangePlan(true));
    ASSERT_TRUE(blend && cover);
    CTerrainDisplayList* l = list(blend);
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(blend->buildDrawList(l, lookAt(4, 30, -20, 4, 0, 4), nullptr, 0.0f));
    ASSERT_EQ(l->getCount(), 4u);

    // Only "scale": the morph plane has nowhere to go.
    std::vector<std::string> shaderLog;
    blend->setSecondShader(shader(&scaleOnly, 1, &shaderLog));
    blend->drawWithSecondShader(device, l);
    ASSERT_EQ(shaderLog.size(), 9u);
    EXPECT_EQ(shaderLog[2], "commit scale=(1,2,1,0.5)");

    // No own table: nothing written, the patches are drawn all the same.
    shaderLog.clear();
    clearLog();
    blend->setSecondShader(shader(nullptr, 1, &shaderLog));
    blend->drawWithSecondShader(device, l);
    EXPECT_EQ(shaderLog[2], "commit");
    EXPECT_EQ(drawsOf(log()).size(), 4u);

    // The cover terrain has no transition bands: "gMrpRng" keeps its value.
    shaderLog.clear();
    ASSERT_TRUE(cover->buildDrawList(l, lookAt(4, 30, -20, 4, 0, 4), nullptr, 0.0f));
    cover->setSecondShader(shader(&scaleAndMorph, 1, &shaderLog));
    cover->drawWithSecondShader(device, l);
    ASSERT_EQ(shaderLog.size(), 9u);
    EXPECT_EQ(shaderLog[2], "commit scale=(1,2,1,0.5) gMrpRng=(0,0,0,0)");
}

TEST_F(TerrainSelectTest, TheDrawStopsWhereTheShaderRefuses) {
    CTerrain* terrain = load(threeRangePlan(false));
    ASSERT_NE(terrain, nullptr);
    CTerrainDisplayList* l = list(terrain);
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(terrain->buildDrawList(l, lookAt(4, 30, -20, 4, 0, 4), nullptr, 0.0f));
    std::vector<std::string> shaderLog;

    z64test::TestShader* refusing = shader(nullptr, 1, &shaderLog);
    ASSERT_NE(refusing, nullptr);
    refusing->activateResult = false;
    terrain->setSecondShader(refusing);
    clearLog();
    terrain->drawWithSecondShader(device, l);
    EXPECT_EQ(shaderLog, std::vector<std::string>{"begin"});
    EXPECT_TRUE(drawsOf(log()).empty());

    // Technique 1 is refused: technique 0's entries are drawn, nothing is ended after it.
    mgfx::SShaderCreateInfo info;
    info.device = device;
    info.allocator = &heap;
    info.stateManager = manager;
    ScriptedTechniques* partial = mgfx::createShader<ScriptedTechniques>(info);
    ASSERT_NE(partial, nullptr);
    owned.push_back(partial);
    partial->log = &shaderLog;
    partial->reported = 2;
    terrain->setSecondShader(partial);
    shaderLog.clear();
    clearLog();
    terrain->drawWithSecondShader(device, l);
    ASSERT_EQ(shaderLog.size(), 8u);
    EXPECT_EQ(shaderLog[6], "end pass");
    EXPECT_EQ(shaderLog[7], "pass 1");
    EXPECT_EQ(drawsOf(log()).size(), 4u);

    // An empty list or no shader draws nothing.
    shaderLog.clear();
    l->clear();
    terrain->drawWithSecondShader(device, l);
    terrain->drawWithSecondShader(device, nullptr);
    terrain->setSecondShader(nullptr);
    ASSERT_TRUE(terrain->buildDrawList(l, lookAt(4, 30, -20, 4, 0, 4), nullptr, 0.0f));
    terrain->drawWithSecondShader(device, l);
    EXPECT_TRUE(shaderLog.empty());
}

}  // namespace terrain_select_test
