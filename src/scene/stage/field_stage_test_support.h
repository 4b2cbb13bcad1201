// Test fixture for the field stage: map packages made in code (a recording quadtree terrain with
// a height field, a stage shader, shared data, a pattern texture set, placement data read from a
// written placement file, a collision model and collision data), an engine shader list whose named
// shaders record their texture-of-a-kind calls, the stream-water texture, and a draw log that
// interleaves the terrain's draws with the stand-in device's calls. Builds on the scene manager's
// frame fixture (device, heaps, camera, resource service, quit flag).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "app/memory/screen.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/terrain/terrain.h"
#include "gfx/shader/terrain/terrain_display_list.h"
#include "gfx/shader/shader_parameter_block.h"
#include "platform/d3d9/d3d9.h"
#include "scene/collision/collision_scene.h"
#include "scene/manager/scene_manager_test_support.h"
#include "scene/shader_list/shader_list.h"
#include "scene/stage/field_stage.h"
#include "scene/stage/placement_test_support.h"
#include "system/files/resource_requests.h"
#include "testing/failing_allocator.h"
#include "testing/height_field_writer.h"
#include "testing/resource_package.h"
#include "testing/shader_list_writer.h"
#include "testing/test_shader.h"

namespace vantor::stage_test {

// The terrain's draws and the device's calls in the order they happened.
class StageDrawLog {
public:
    explicit StageDrawLog(mgfx::CDX9GraphicsDevice* device = nullptr) : m_device(device) {}
    void setDevice(mgfx::CDX9GraphicsDevice* device) { m_device = device; }
    // Forgets both logs.
    void clear() {
        if (m_device != nullptr) m_device->getD3DDevice()->clearCallLog();
        m_seen = 0;
        lines.clear();
    }
    // Takes in the device calls logged since the last sync, then the mark.
    void mark(const std::string& line) {
        sync();
        lines.push_back(line);
    }
    void sync() {
        if (m_device == nullptr) return;
        const std::vector<std::string> calls = m_device->getD3DDevice()->callLog();
        for (std::size_t i = m_seen; i < calls.size(); ++i) lines.push_back(calls[i]);
        m_seen = calls.size();
    }

    std::vector<std::string> lines;

private:
    mgfx::CDX9GraphicsDevice* m_device = nullptr;
    std::size_t m_seen = 0;
};

// A terrain whose draws go to a draw log: a two-level quadtree over 4 x 4 leaves of 10 centred
// on the origin, y 0..5, each leaf with a patch, and a height field.
class StageTestTerrain : public mgfx::CBlendMapTerrain {
public:
    static constexpr std::uint32_t kLeafCount = 16;
    static constexpr std::uint32_t kNodeCount = 21;
    static constexpr float kLeafSize = 10.0f;

    // One reference; with a device, vertex and index streams of 64 bytes (a terrain selects
    // only with both).
    static StageTestTerrain* create(StageDrawLog* log, mgfx::CDX9GraphicsDevice* device) {
        auto* terrain = new StageTestTerrain(log);
        terrain->addRef();
        if (device != nullptr) {
            terrain->m_vertexStream = device->createVertexStream(nullptr, 64, 0);
            terrain->m_indexStream = device->createIndexStream(nullptr, 64, 1, 0);
        }
        return terrain;
    }
    ~StageTestTerrain() override { --live; }
    void onFinalRelease() override { delete this; }

    void draw(mgfx::CDX9GraphicsDevice* device, const mgfx::CTerrainDisplayList* list,
              mgfx::CDX9Texture* texture1, mgfx::CDX9Texture* texture2) override {
        std::string line = "terrain main pass";
        if (texture1 != nullptr) line += " with screen";
        if (texture2 != nullptr) line += " and a second texture";
        record(line, device, list);
    }
    void drawWithSecondShader(mgfx::CDX9GraphicsDevice* device,
                              const mgfx::CTerrainDisplayList* list) override {
        record("terrain shadow pass", device, list);
    }
    void drawOffsetPass(mgfx::CDX9GraphicsDevice* device,
                        const mgfx::CTerrainDisplayList* list) override {
        record("terrain pre-pass", device, list);
    }

    mgfx::CCollisionHeightFieldData* field() const { return m_heightField; }

    std::vector<const mgfx::CTerrainDisplayList*> lists;  // the list of each draw
    std::vector<mgfx::CDX9Surface*> targets;              // colour target 0 during each draw
    int draws = 0;
    static inline std::atomic<int> live{0};

private:
    explicit StageTestTerrain(StageDrawLog* log) : m_log(log) {
        m_counts.nodes = kNodeCount;
        m_counts.leaves = kLeafCount;
        m_counts.patches = kLeafCount;
        m_counts.vertexBytes = 64;
        m_counts.indexBytes = 64;
        m_parameters.bytes[76] = 2;  // level count
        m_patchStore.resize(kLeafCount);
        m_patches = m_patchStore.data();
        // The root, its four children, then their sixteen leaves; child i lies at +x when bit
        // 0 is set and at +z when bit 1 is set.
        auto* bytes = m_nodeStore;
        mgfx::S_TERRAIN_NODE* root = placeNode(bytes, 0.0f, 0.0f, 20.0f, true, 0);
        bytes += mgfx::kTerrainBranchBytes;
        mgfx::S_TERRAIN_NODE* branches[4];
        for (int b = 0; b < 4; ++b) {
            branches[b] = placeNode(bytes, (b & 1) != 0 ? 10.0f : -10.0f,
                                    (b & 2) != 0 ? 10.0f : -10.0f, 10.0f, true, 0);
            root->children()[b] = branches[b];
            bytes += mgfx::kTerrainBranchBytes;
        }
        std::uint32_t patch = 0;
        for (int b = 0; b < 4; ++b) {
            for (int l = 0; l < 4; ++l) {
                const float x = branches[b]->centre[0] + ((l & 1) != 0 ? 5.0f : -5.0f);
                const float z = branches[b]->centre[2] + ((l & 2) != 0 ? 5.0f : -5.0f);
                branches[b]->children()[l] = placeNode(bytes, x, z, 5.0f, false, patch);
                m_patchStore[patch].level = 0;
                ++patch;
                bytes += mgfx::kTerrainLeafBytes;
            }
        }
        m_nodes = root;
        // Samples 10 apart from (-10, -10): (1, 1) at the origin is 8 and (2, 1) is 4.
        m_heightField = z64test::makeHeightField(2, 2, 10.0f, {0, 0, 0, 0, 8, 4, 0, 0, 0});
        if (m_heightField != nullptr) m_heightField->setOffset(10.0f, 0.0f, 10.0f);
        ++live;
    }
    static mgfx::S_TERRAIN_NODE* placeNode(unsigned char* at, float x, float z, float half,
                                           bool branch, std::uint32_t patch) {
        auto* node = new (at) mgfx::S_TERRAIN_NODE{};
        node->centre[0] = x;
        node->centre[1] = 2.5f;
        node->centre[2] = z;
        node->centre[3] = 1.0f;
        node->halfExtent[0] = half;
        node->halfExtent[1] = 2.5f;
        node->halfExtent[2] = half;
        if (branch) {
            node->flags = mgfx::S_TERRAIN_NODE::kHasChildren | mgfx::S_TERRAIN_NODE::kNoGeometry;
            for (int c = 0; c < 4; ++c) node->children()[c] = nullptr;
        } else {
            node->patchIndex = patch;
        }
        return node;
    }
    void record(const std::string& line, mgfx::CDX9GraphicsDevice* device,
                const mgfx::CTerrainDisplayList* list) {
        ++draws;
        lists.push_back(list);
        targets.push_back(device != nullptr ? device->getColorTarget(0) : nullptr);
        if (m_log != nullptr) m_log->mark(line);
    }

    StageDrawLog* m_log;
    alignas(16) unsigned char m_nodeStore[5 * mgfx::kTerrainBranchBytes +
                                          kLeafCount * mgfx::kTerrainLeafBytes] = {};
    std::vector<mgfx::S_TERRAIN_PATCH> m_patchStore;
};

// A texture set of count textures (records it owns).
class StageTestTextureSet : public mgfx::CDX9TexContext {
public:
    static StageTestTextureSet* create(std::uint32_t count) {
        auto* set = new StageTestTextureSet(count);
        set->addRef();
        return set;
    }
    ~StageTestTextureSet() override {
        m_textures = nullptr;
        m_count = 0;
        --live;
    }
    void onFinalRelease() override { delete this; }

    std::vector<mgfx::S_DX9_GD_TEXTURE> records;
    std::vector<mgfx::S_DX9_GD_TEXTURE*> pointers;
    static inline std::atomic<int> live{0};

private:
    explicit StageTestTextureSet(std::uint32_t count) : records(count), pointers(count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            records[i].width = static_cast<std::uint16_t>(16 + i);
            pointers[i] = &records[i];
        }
        m_count = count;
        m_textures = count != 0 ? pointers.data() : nullptr;
        ++live;
    }
};

// One texture-of-a-kind call.
struct StageTextureCall {
    std::uint32_t kind;
    const void* texture;
    const void* set;
};

// A shader that records its texture-of-a-kind calls and holds its "mW2Pt" matrix in storage of
// its own.
class StageTestShader : public z64test::TestShader {
public:
    // table: the parameter names (null: none). One reference.
    static StageTestShader* create(const z64test::TestShaderTable* table) {
        mgfx::SShaderCreateInfo info;
        info.ownTable = table != nullptr ? table->table() : nullptr;
        StageTestShader* shader = mgfx::createShader<StageTestShader>(info);
        if (shader != nullptr) {
            const std::int32_t matrix = shader->ownParameterIndex("mW2Pt");
            if (matrix >= 0)
                shader->ownBlock()->setDataPointer(static_cast<std::uint32_t>(matrix),
                                                   shader->matrixStorage,
                                                   sizeof shader->matrixStorage);
        }
        return shader;
    }
    void onSetParameter(std::uint32_t id, const void* value, void* resource) override {
        textureCalls.push_back({id, value, resource});
    }
    // The lighting state the shader holds, as a loaded state set would leave it.
    void holdState0(const mgfx::S_SHADER_STATE0& state) { m_state0 = state; }
    Selection selectStateSet0(const mgfx::S_SHADER_STATE0& key) override {
        selectedStates0.push_back(key);
        return z64test::TestShader::selectStateSet0(key);
    }
    // The four floats of a parameter of the own block (zeros when absent).
    std::vector<float> value(const char* name) const {
        const std::int32_t i = ownParameterIndex(name);
        const mgfx::SShaderParamSlot* slot =
            i >= 0 ? ownBlock()->slot(static_cast<std::uint32_t>(i)) : nullptr;
        if (slot == nullptr) return {0.0f, 0.0f, 0.0f, 0.0f};
        return {slot->value.f[0], slot->value.f[1], slot->value.f[2], slot->value.f[3]};
    }

    std::vector<StageTextureCall> textureCalls;
    std::vector<mgfx::S_SHADER_STATE0> selectedStates0;
    float matrixStorage[16] = {};
};

// The engine shader list's named shaders of the tests, in list order.
inline const std::vector<std::string>& stageTestShaderNames() {
    static const std::vector<std::string> names = {"MapSTD",           "MapSTD-B0",   "MapSTDS",
                                                   "MapSTDS-N",        "MGQRW",       "MapSTD-Lm",
                                                   "MapSTD_Shadow-Lm", "MapSTD-B0Lm", "MapSTD-LmT0",
                                                   "MapSTD-B0LmT0",    "MapSTD-EmLm", "Other"};
    return names;
}

// The shader list's parameter table: the pattern matrix only.
inline z64test::TestShaderTable& stageListShaderTable() {
    static z64test::TestShaderTable table({{"mW2Pt", mgfx::SHADER_PARAM_MATRIX}});
    return table;
}

// Every shader file of the list makes a recording shader.
inline mgfx::CResource* stageCreateListShader(mgfx::IInputStream*, VNResourceHandle*, std::uint32_t,
                                              const void*) {
    return StageTestShader::create(&stageListShaderTable());
}

class FieldStageTest : public scene_test::SceneFrameTest {
protected:
    static constexpr const char* kMapName = "m01";
    static constexpr const char* kMapPath = "Field/m01/m01.vantor.gz";
    static constexpr const char* kObjectPath = "Field/m01/m01_Obj.vantor.gz";

    void SetUp() override {
        SceneFrameTest::SetUp();
        if (HasFatalFailure()) return;
        setScreenSize(64, 32);
        StageTestTerrain::live = 0;
        StageTestTextureSet::live = 0;
        drawLog.setDevice(device);
        setShaderCreateCallback(SHADER_KIND_ENGINE_BASE, &stageCreateListShader);
        setShaderCreateCallback(SHADER_KIND_TOON_TWO_PASS, &stageCreateListShader);
        initShaderList();
        std::vector<z64test::ShaderListWriterEntry> entries;
        const std::vector<std::string>& names = stageTestShaderNames();
        for (std::size_t n = 0; n < names.size(); ++n) {
            z64test::ShaderListWriterEntry e;
            e.id = static_cast<std::int32_t>(n);
            e.name = names[n];
            e.file = "stage" + std::to_string(n) + ".zsb";
            writeResource("Shader/" + *e.file, names[n]);
            entries.push_back(e);
        }
        writeHost("Saves/shader/shader.xml", files_test::bytesOf(z64test::shaderListXml(entries)));
        ASSERT_TRUE(loadShaderList("Saves/shader/shader.xml", kGameShaderClassRanges));
        streamWater = StageTestTextureSet::create(1);
        streamWaterHandle = registerResource("Shader/texture/StreamWater.v9t", streamWater, 0);
        ASSERT_NE(streamWaterHandle, nullptr);
        objectPackage = z64test::registerTestPackage(kObjectPath, {});
        ASSERT_NE(objectPackage, nullptr);
    }
    void TearDown() override {
        stage.reset();
        releaseHandle(mapHandle);
        releaseHandle(streamWaterHandle);
        releaseHandle(objectPackage);
        releaseShaderList();
        setShaderCreateCallback(SHADER_KIND_ENGINE_BASE, nullptr);
        setShaderCreateCallback(SHADER_KIND_TOON_TWO_PASS, nullptr);
        setScreenSize(kBaseScreenWidth, kBaseScreenHeight);
        SceneFrameTest::TearDown();
        EXPECT_EQ(placementAllocator.live(), 0);
        EXPECT_EQ(StageTestTerrain::live.load(), 0);
        EXPECT_EQ(StageTestTextureSet::live.load(), 0);
    }

    static void releaseHandle(VNResourceHandle*& handle) {
        if (handle != nullptr) handle->release();
        handle = nullptr;
    }
    static StageTestShader* listShader(const char* name) {
        return dynamic_cast<StageTestShader*>(getShaderByName(name));
    }

    // The entries of a map package, made in code; makeEntries fills them, the test may change
    // them before registering.
    struct MapEntries {
        StageTestTerrain* terrain = nullptr;
        StageTestShader* shader = nullptr;
        StageTestTextureSet* shared = nullptr;
        StageTestTextureSet* pattern = nullptr;
        VNResourceOpl2* parts = nullptr;
        mgfx::CCollisionHeightFieldData* model = nullptr;
        VNCollisionData* mapCollision = nullptr;
        StageTestTextureSet* terrainTexture = nullptr;
        VNCollisionData* objectCollision = nullptr;
    };
    MapEntries makeEntries() {
        MapEntries e;
        e.terrain = StageTestTerrain::create(&drawLog, device);
        e.shader = StageTestShader::create(&stageShaderTable);
        e.shared = StageTestTextureSet::create(0);
        e.pattern = StageTestTextureSet::create(2);
        z64test::PlacementFile placement;
        z64test::PlacementGroup locators;
        locators.name = "no such effect";
        locators.instances = {z64test::placementInstance("a", {0.0f, 0.0f, 0.0f}),
                              z64test::placementInstance("b", {1.0f, 0.0f, 0.0f})};
        placement.effects.push_back(locators);
        e.parts = placementData(placement, &placementAllocator);
        e.model = z64test::makeHeightField(1, 1, 1.0f, {0, 0, 0, 0});
        const std::uint8_t bytes[4] = {'O', 'C', '9', 'V'};
        e.mapCollision = VNCollisionData::create(bytes, 4);
        e.terrainTexture = StageTestTextureSet::create(1);
        e.objectCollision = VNCollisionData::create(bytes, 4);
        return e;
    }
    // Registers the first count entries as the map package of kMapName (the rest are
    // released); the fixture keeps one reference until the test or tear-down drops it.
    void registerMap(const MapEntries& e, std::size_t count = 9) {
        std::vector<mgfx::CResource*> all = {e.terrain,      e.shader,         e.shared,
                                             e.pattern,      e.parts,          e.model,
                                             e.mapCollision, e.terrainTexture, e.objectCollision};
        for (std::size_t i = count; i < all.size(); ++i) {
            if (all[i] != nullptr) all[i]->release();
        }
        all.resize(count);
        mapHandle = z64test::registerTestPackage(kMapPath, all);
        ASSERT_NE(mapHandle, nullptr);
    }
    // A registered map of every entry, loaded as full or not; the manager is set up.
    MapEntries loadMap(bool full, std::size_t count = 9) {
        MapEntries e = makeEntries();
        registerMap(e, count);
        makeManager();
        stage = std::make_unique<VNFieldStage>();
        EXPECT_TRUE(stage->load(kMapName, manager.get(), &camera, device, nullptr, full));
        return e;
    }

    z64test::TestShaderTable stageShaderTable{{{"fBeginFadeShadow", mgfx::SHADER_PARAM_FLOAT},
                                               {"fEndFadeShadow", mgfx::SHADER_PARAM_FLOAT},
                                               {"atColor", mgfx::SHADER_PARAM_FLOAT4},
                                               {"mW2Pt", mgfx::SHADER_PARAM_MATRIX}}};
    z64test::FailingAllocator placementAllocator;
    StageDrawLog drawLog;
    StageTestTextureSet* streamWater = nullptr;
    VNResourceHandle* streamWaterHandle = nullptr;
    VNResourceHandle* objectPackage = nullptr;
    VNResourceHandle* mapHandle = nullptr;
    std::unique_ptr<VNFieldStage> stage;
};

}  // namespace vantor::stage_test
