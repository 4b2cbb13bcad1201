// The title's town stage of sample-data/: its packages load through the resource service with
// the graphics library's loaders (the terrain of entry 0 with its height field, the terrain
// shader, the terrain texture), the field stage builds its parts and locators from them, and a
// scene frame draws the terrain: caster boxes to the mapper, the shadow pass with "MGQRW", the
// pre-pass into the screen textures, the main pass.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "gfx/scene/scene_context.h"
#include "gfx/services/shadow_map.h"
#include "gfx/shader/shader_factory.h"
#include "gfx/shader/shader_parameter_block.h"
#include "gfx/shader/shader_state_manager.h"
#include "gfx/shader/shadow/lsp_shadow_mapper.h"
#include "gfx/shader/terrain_shader.h"
#include "scene/stage/field_stage_test_support.h"
#include "scene/stage/sample_stage_test_support.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_opl2.h"
#include "testing/known_answer.h"
#include "testing/resource_archive_writer.h"
#include "testing/terrain_writer.h"

namespace vantor::stage_sample_test {

using stage_test::SampleDataStageTest;

constexpr const char* kTown = "T01_TOWN_04";
constexpr std::uint32_t kTownLeaves = 4;
constexpr std::int32_t kTerrainShadowEntry = 33;
// One object group per prop kind; twelve props placed.
constexpr std::size_t kTownPropKinds = 8;
constexpr std::size_t kTownProps = 12;

// The placement's groups: each names its own model and collision mesh of the object package (six
// entries a kind) and no light map; every instance stands on the ground in front of the title's
// camera (eye (4557, 97, 5401), towards (4236, 111, 5275), 23 degrees high at 16:9, so about 20
// degrees to either side): between 600 and 3600 units ahead, the houses (the first two groups)
// at most 25 degrees off the view, so that part of each shows, every smaller prop within 20.
void expectThePropsStandInTheTitleView(const VNResourceOpl2& placement) {
    const double eye[2] = {4557.0, 5401.0};
    const double view[2] = {4236.0 - eye[0], 5275.0 - eye[1]};
    const double viewLength = std::hypot(view[0], view[1]);
    std::uint32_t group = 0;
    for (const VNResourceOpl2::Group& g : placement.objectGroups()) {
        SCOPED_TRACE(g.name);
        EXPECT_EQ(g.words[0], 6 * group);
        EXPECT_EQ(g.words[3], 6 * group + 3);
        EXPECT_EQ(g.words[5], 0xFFFFFFFFu);
        ASSERT_FALSE(g.instances.empty());
        for (const VNResourceOpl2::Instance& instance : g.instances) {
            SCOPED_TRACE(instance.name);
            EXPECT_FLOAT_EQ(opl2Float(instance.words[1]), 6.0f);
            const double to[2] = {opl2Float(instance.words[0]) - eye[0],
                                  opl2Float(instance.words[2]) - eye[1]};
            const double ahead = (to[0] * view[0] + to[1] * view[1]) / viewLength;
            const double across = std::fabs(to[0] * view[1] - to[1] * view[0]) / viewLength;
            const double degrees = std::atan2(across, ahead) * 180.0 / 3.14159265358979;
            EXPECT_GT(ahead, 600.0);
            EXPECT_LT(ahead, 3600.0);
            EXPECT_LT(degrees, group < 2 ? 25.0 : 20.0);
        }
        ++group;
    }
}

// The mapper the scene draws its shadow passes with, marking the boxes it fits and its passes
// (with the shader that drew last) in the draw log.
class StageMarkedMapper : public mgfx::CLSPShadowMapper {
public:
    StageMarkedMapper(mgfx::IMemoryAllocator* allocator, mgfx::CShaderParameterBlock* block)
        : CLSPShadowMapper(allocator, block) {}
    void onFinalRelease() override {}

    bool fitToBoxes() override {
        log->mark("fit " + std::to_string(boxCount) + " boxes");
        return CLSPShadowMapper::fitToBoxes();
    }
    // Only model casters set the render mask, and the test has none: pass 0 runs as if one
    // were in view.
    void finishFit() override {
        CLSPShadowMapper::finishFit();
        renderMask |= 1u;
    }
    bool beginShadowPass(mgfx::CDX9GraphicsDevice* device, std::uint32_t pass) override {
        const bool begun = CLSPShadowMapper::beginShadowPass(device, pass);
        log->mark(std::string("shadow pass ") + (begun ? "begin" : "refused"));
        return begun;
    }
    void endShadowPass(mgfx::CDX9GraphicsDevice* device) override {
        const mgfx::CShader* last = stateManager->currentShader();
        log->mark(std::string("shadow pass end, last shader ") +
                  (last != nullptr && last == terrainShadow ? "MGQRW" : "other"));
        CLSPShadowMapper::endShadowPass(device);
    }

    stage_test::StageDrawLog* log = nullptr;
    const mgfx::CShaderStateManager* stateManager = nullptr;
    const mgfx::CShader* terrainShadow = nullptr;
};

// Index of the first line at or after from that starts with text; lines.size() when none.
std::size_t stageFind(const std::vector<std::string>& lines, const std::string& text,
                      std::size_t from) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind(text, 0) == 0) return i;
    return lines.size();
}

// Lines in [from, to) that start with text.
std::size_t stageCount(const std::vector<std::string>& lines, const std::string& text,
                       std::size_t from, std::size_t to) {
    std::size_t n = 0;
    for (std::size_t i = from; i < to && i < lines.size(); ++i)
        if (lines[i].rfind(text, 0) == 0) ++n;
    return n;
}

class SampleStageTest : public SampleDataStageTest {
protected:
    void SetUp() override {
        SampleDataStageTest::SetUp();
        if (HasFatalFailure()) return;
        writeSamplePackages(kTown, withMapPackage);
        if (HasFatalFailure()) return;
        registerStageLoaders();
    }
    void TearDown() override {
        stage.reset();
        manager.reset();
        releaseShaderList();
        setShadowMapper(nullptr);
        mgfx::currentShadowMapperSlot() = nullptr;
        if (mapper) mapper->setShadowTarget(nullptr, nullptr, 0);
        mgfx::safeRelease(shadowMap);
        mgfx::safeRelease(shadowDepth);
        mapper.reset();
        setShaderCreateCallback(SHADER_KIND_SHADOW_MAP, nullptr);
        releaseStageLoaders();
        SampleDataStageTest::TearDown();
        EXPECT_EQ(mapperAllocator.live(), 0);
    }

    // The engine's mapper on a 64 x 64 map, then a shader list whose entry 33 is the sample's
    // "MGQRW" made by the shader library for that mapper.
    void installMapperAndTerrainShadowShader() {
        const mgfx::SShaderParamTable* table = mgfx::CShadowMapper::defaultParameterTable();
        const std::size_t blockBytes = mgfx::CShaderParameterBlock::bytesFor(table);
        ASSERT_GT(blockBytes, 0u);
        mapperBlock.resize((blockBytes + 15) / 16);
        mgfx::CShaderParameterBlock* block =
            mgfx::CShaderParameterBlock::createAt(mapperBlock.data(), table);
        mapper = std::make_unique<StageMarkedMapper>(&mapperAllocator, block);
        mapper->mapperType = 1;
        mapper->log = &drawLog;
        mapper->stateManager = stateManager;
        shadowMap = device->createTexture(64, 64, 1, mgfx::FORMAT_A8R8G8B8, 0, 0);
        shadowDepth = device->createSurface(64, 64, mgfx::FORMAT_D24S8, 0, 0, true);
        ASSERT_NE(shadowMap, nullptr);
        ASSERT_NE(shadowDepth, nullptr);
        ASSERT_TRUE(mapper->setShadowTarget(shadowMap, shadowDepth, 0));
        setShadowMapper(mapper.get());

        const std::vector<std::uint8_t> file =
            z64test::readKnownAnswer("sample-data/Data/Win32/Shader/mgqrw.zsb");
        ASSERT_FALSE(file.empty());
        writeResource("Shader/mgqrw.zsb", file);
        std::vector<z64test::ShaderListWriterEntry> entries(kTerrainShadowEntry + 1);
        entries[kTerrainShadowEntry].name = "MGQRW";
        entries[kTerrainShadowEntry].file = "mgqrw.zsb";
        writeHost("Saves/shader/terrain.xml", files_test::bytesOf(z64test::shaderListXml(entries)));
        setShaderCreateCallback(SHADER_KIND_SHADOW_MAP, &createShadowMapShaderResource);
        releaseShaderList();
        initShaderList();
        ASSERT_TRUE(loadShaderList("Saves/shader/terrain.xml", kGameShaderClassRanges));
        ASSERT_NE(getShaderByName("MGQRW"), nullptr);
        mapper->terrainShadow = getShaderByName("MGQRW");
    }

    // The title's camera: from (4557, 97, 5401) towards (4236, 111, 5275), 23 degrees.
    void lookAtTheTown() {
        const float eye[4] = {4557.0f, 97.0f, 5401.0f, 1.0f};
        const float target[4] = {4236.0f, 111.0f, 5275.0f, 1.0f};
        const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        camera.setup(eye, target, up, 0.0f, 0.40142572f, 10.0f, 100000.0f, 2.0f, 1.0f);
    }

    bool withMapPackage = true;
    std::unique_ptr<StageMarkedMapper> mapper;
    z64test::FailingAllocator mapperAllocator;
    struct alignas(16) BlockChunk {
        unsigned char bytes[16];
    };
    std::vector<BlockChunk> mapperBlock;
    mgfx::CDX9Texture* shadowMap = nullptr;
    mgfx::CDX9Surface* shadowDepth = nullptr;
};

TEST_F(SampleStageTest, TheTownLoadsItsTerrainShaderPlacementPartsAndLocators) {
    makeManager();
    for (bool full : {false, true}) {
        SCOPED_TRACE(full);
        stage = std::make_unique<VNFieldStage>();
        ASSERT_TRUE(stage->load(kTown, manager.get(), &camera, device, nullptr, full));
        VNResourceHandle* package = stage->mapPackage();
        ASSERT_NE(package, nullptr);
        ASSERT_EQ(package->subHandles().size(), 8u);
        // Entry 0: a blend-map terrain of two levels with its height field, flat at 6.
        ASSERT_NE(package->subHandles()[0], nullptr);
        auto* terrain = dynamic_cast<mgfx::CBlendMapTerrain*>(package->subHandles()[0]->get());
        ASSERT_NE(terrain, nullptr);
        EXPECT_EQ(terrain->getLeafCount(), kTownLeaves);
        EXPECT_EQ(terrain->parameters().levelCount(), 2);
        ASSERT_NE(terrain->heightField(), nullptr);
        EXPECT_EQ(stage->terrain(), full ? terrain : nullptr);
        EXPECT_FLOAT_EQ(stage->getHeightAt({4249.0f, 50.0f, 5344.0f, 0.0f}), full ? 6.0f : 0.0f);
        // The terrain shader, both texture sets, the placement data and the terrain texture.
        ASSERT_NE(package->subHandles()[1], nullptr);
        auto* shader = dynamic_cast<VNTerrainShader*>(package->subHandles()[1]->get());
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(stage->stageShader(), full ? shader : nullptr);
        EXPECT_NE(stage->patternTextureSet(), nullptr);
        ASSERT_NE(package->subHandles()[7], nullptr);
        auto* ground = dynamic_cast<mgfx::CDX9TexContext*>(package->subHandles()[7]->get());
        ASSERT_NE(ground, nullptr);
        // A full stage hands the terrain its shaders and its texture; the other leaves it.
        EXPECT_EQ(terrain->shader(), full ? shader : nullptr);
        EXPECT_EQ(terrain->layerTextures(), full ? ground : nullptr);
        EXPECT_EQ(terrain->secondShader(), full ? getShaderByName("MGQRW") : nullptr);
        if (full) {
            ASSERT_NE(stage->mainDisplayList(), nullptr);
            EXPECT_EQ(stage->mainDisplayList()->getCapacity(), kTownLeaves);
        }
        ASSERT_NE(package->subHandles()[4], nullptr);
        const auto* placement = dynamic_cast<VNResourceOpl2*>(package->subHandles()[4]->get());
        ASSERT_NE(placement, nullptr);
        EXPECT_EQ(placement->objectGroupCount(), kTownPropKinds);
        EXPECT_EQ(placement->effectGroupCount(), 1u);
        expectThePropsStandInTheTitleView(*placement);

        // Every prop is a model of the object package, casting a shadow, without a light map.
        ASSERT_EQ(stage->parts().parts().size(), kTownProps);
        for (const VNFieldObject* prop : stage->parts().parts()) {
            ASSERT_NE(prop->resources.models[0], nullptr);
            EXPECT_NE(prop->resources.models[0]->get(), nullptr);
            EXPECT_NE(prop->model, nullptr);
            EXPECT_EQ(prop->lightMap, nullptr);
            EXPECT_TRUE(prop->castsShadow);
        }
        EXPECT_FLOAT_EQ(stage->parts().parts()[0]->transforms[0].translation.y, 6.0f);
        EXPECT_NE(stage->parts().findPartByPattern("T01_houseB"), nullptr);
        EXPECT_NE(stage->parts().findPartByPattern("T01_cauldronA"), nullptr);
        // One torch; no effect pack is loaded, so it has no effect number.
        ASSERT_EQ(stage->parts().locators().size(), 1u);
        EXPECT_EQ(stage->parts().locators()[0].name, "T01_torchA");
        EXPECT_EQ(stage->parts().locators()[0].effectNumber, -1);

        stage->update(1.0f / 60.0f);
        stage->removePartsFromScene(manager.get());
        stage.reset();
    }
}

TEST_F(SampleStageTest, AFrameOfTheTownDrawsItsTerrainInEveryPass) {
    installMapperAndTerrainShadowShader();
    if (HasFatalFailure()) return;
    lookAtTheTown();
    VNSceneManager& m = makeManager();
    ASSERT_NE(m.scene, nullptr);
    m.shadowCasterCapacity = 16;
    const float light[8] = {0.3f, -1.0f, 0.2f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    m.sceneContext->setDirectionalLights(1, light);
    stage = std::make_unique<VNFieldStage>();
    ASSERT_TRUE(stage->load(kTown, &m, &camera, device, nullptr, true));
    m.fieldStage = stage.get();
    mgfx::CBlendMapTerrain* terrain = stage->terrain();
    ASSERT_NE(terrain, nullptr);
    ASSERT_EQ(terrain->secondShader(), getShaderByName("MGQRW"));

    stage->update(1.0f / 60.0f);
    const std::uint32_t listed = stage->mainDisplayList()->getCount();
    ASSERT_GT(listed, 0u) << "the camera sees no ground";
    ASSERT_EQ(stage->shadowDisplayList()->getCount(), listed);
    m.update(1.0f / 60.0f);
    drawLog.clear();
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    drawLog.mark("scene draw");
    m.draw(device);
    drawLog.mark("scene drawn");
    device->endScene();
    const std::vector<std::string>& lines = drawLog.lines;
    ASSERT_LT(lines.size(), d3d9::kCallLogLines);

    // The caster boxes: one per listed patch, the viewer's, and at most one per prop.
    const std::size_t fit = stageFind(lines, "fit ", 0);
    ASSERT_LT(fit, lines.size()) << ::testing::PrintToString(lines);
    const unsigned long boxes = std::stoul(lines[fit].substr(4));
    EXPECT_GE(boxes, listed + 1);
    EXPECT_LE(boxes, listed + 1 + kTownProps);
    // The shadow pass draws the shadow list's first ranges with "MGQRW".
    const std::size_t begin = stageFind(lines, "shadow pass begin", 0);
    ASSERT_LT(begin, lines.size()) << ::testing::PrintToString(lines);
    const std::size_t end = stageFind(lines, "shadow pass end", begin);
    ASSERT_LT(end, lines.size());
    EXPECT_EQ(lines[end], "shadow pass end, last shader MGQRW");
    EXPECT_EQ(stageCount(lines, "DrawIndexedPrimitive(", begin, end), listed);
    // Then the pre-pass between the push of the screen textures (with its clear) and the pop,
    // then the main pass; each draws one range per patch in each of the shader's two passes.
    const std::size_t push = stageFind(lines, "SetRenderTarget(0,", end);
    ASSERT_LT(push, lines.size());
    const std::size_t clear = stageFind(lines, "Clear(", push);
    const std::size_t pop = stageFind(lines, "SetRenderTarget(0,", push + 1);
    ASSERT_LT(pop, lines.size());
    EXPECT_LT(clear, pop);
    EXPECT_EQ(stageCount(lines, "DrawIndexedPrimitive(", push, pop), 2 * listed);
    const std::size_t drawn = stageFind(lines, "scene drawn", pop);
    EXPECT_EQ(stageCount(lines, "DrawIndexedPrimitive(", pop, drawn), 2 * listed);

    m.fieldStage = nullptr;
    stage->removePartsFromScene(&m);
}

TEST_F(SampleStageTest, ADamagedTerrainEntryLeavesTheStageWithoutTerrain) {
    // A map package of its own: a terrain file cut short (one case a count too large), the
    // town's texture as the terrain texture.
    struct Case {
        const char* what;
        std::uint32_t cut;
        std::optional<std::uint32_t> leaves;
    };
    const Case cases[] = {{"cut inside the head", 0, std::nullopt},
                          {"one leaf too many", 0, 5u},
                          {"cut inside the index data", 9, std::nullopt}};
    // The stand-in's objects after the first case (which keeps what the device makes once);
    // each later case leaves the same count.
    std::optional<std::size_t> objects;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z64test::TerrainGridOptions grid;
        grid.levels = 2;
        z64test::TerrainPlan plan = z64test::regularTerrainPlan(grid);
        std::vector<std::uint8_t> terrain = z64test::terrainFile(plan);
        if (c.cut != 0) {
            plan.cutBytes = c.cut;
            terrain = z64test::terrainFile(plan);
        } else if (c.leaves) {
            plan.counts.leaves = c.leaves;
            terrain = z64test::terrainFile(plan);
        } else {
            terrain.resize(20);
        }
        const std::vector<z64test::ResourceItem> items = {
            {"terrain", terrain}, {"shader", {}}, {"shared", {}},    {"pattern", {}},
            {"placement", {}},    {"model", {}},  {"collision", {}}, {"ground", {}}};
        writeResource("Field/cut/cut.vantor.gz",
                      z64test::resourceChunkStream(z64test::resourceArchive(items)));
        writeResource("Field/cut/cut_Obj.vantor.gz",
                      z64test::resourceChunkStream(z64test::resourceArchive({})));
        VNSceneManager& m = makeManager();
        stage = std::make_unique<VNFieldStage>();
        ASSERT_TRUE(stage->load("cut", &m, &camera, device, nullptr, true));
        ASSERT_NE(stage->mapPackage(), nullptr);
        EXPECT_EQ(stage->terrain(), nullptr);
        ASSERT_FALSE(stage->mapPackage()->subHandles().empty());
        const VNResourceHandle* entry = stage->mapPackage()->subHandles()[0];
        EXPECT_TRUE(entry == nullptr || entry->get() == nullptr);
        m.fieldStage = stage.get();
        stage->update(1.0f / 60.0f);
        m.update(1.0f / 60.0f);
        ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
        m.draw(device);
        device->endScene();
        m.fieldStage = nullptr;
        stage.reset();
        manager.reset();
        EXPECT_EQ(findLoadedResource("Field/cut/cut.vantor.gz"), nullptr);
        if (!objects) objects = d3d9::liveObjectCount();
        EXPECT_EQ(d3d9::liveObjectCount(), *objects);
    }
}

// The town's map package is not there: its request fails.
class SampleStageWithoutMapTest : public SampleStageTest {
protected:
    SampleStageWithoutMapTest() { withMapPackage = false; }
};

TEST_F(SampleStageWithoutMapTest, TheStageHasNoTerrainAndTheSceneRunsOverIt) {
    VNSceneManager& m = makeManager();
    stage = std::make_unique<VNFieldStage>();
    stage->load(kTown, &m, &camera, device, nullptr, true);
    ASSERT_NE(stage->mapPackage(), nullptr);
    EXPECT_EQ(stage->mapPackage()->state(), RESOURCE_FAILED);
    EXPECT_EQ(stage->terrain(), nullptr);
    EXPECT_EQ(stage->mainDisplayList(), nullptr);
    EXPECT_TRUE(stage->parts().parts().empty());
    m.fieldStage = stage.get();
    drawLog.clear();
    stage->update(1.0f / 60.0f);
    m.update(1.0f / 60.0f);
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    m.draw(device);
    device->endScene();
    drawLog.sync();
    EXPECT_EQ(stageFind(drawLog.lines, "DrawIndexedPrimitive(", 0), drawLog.lines.size());
    m.fieldStage = nullptr;
}

// The town's terrain drawn by a scene frame on the rasterising stand-in from the title's camera:
// the ground shows the two tones of the town's ground texture (entry 7) lit by the scene's one
// light (no ambient light, no shadow map) and nothing else, and the sky above stays the clear
// colour.
TEST_F(SampleStageTest, TheTitleCameraSeesTheGroundTextureBelowTheClearColour) {
    factory->script().rasterize = true;
    const float eye[4] = {4557.0f, 97.0f, 5401.0f, 1.0f};
    const float target[4] = {4236.0f, 111.0f, 5275.0f, 1.0f};
    const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    camera.setup(eye, target, up, 0.0f, 0.40142572f, 10.0f, 100000.0f, 2.0f, 1.0f);
    VNSceneManager& m = makeManager();
    const float light[8] = {0.3f, -1.0f, 0.2f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    m.sceneContext->setDirectionalLights(1, light);
    stage = std::make_unique<VNFieldStage>();
    ASSERT_TRUE(stage->load(kTown, &m, &camera, device, nullptr, true));
    ASSERT_NE(stage->terrain(), nullptr);
    m.fieldStage = stage.get();
    stage->update(1.0f / 60.0f);
    m.update(1.0f / 60.0f);
    // The scene manager hands its camera to the scene's view record, which the terrain shader
    // projects with.
    ASSERT_TRUE(device->beginScene(15, 0xFF102030u, 1.0f, 0));
    m.draw(device);
    device->endScene();
    m.fieldStage = nullptr;
    stage->removePartsFromScene(&m);

    constexpr unsigned kWidth = 64;
    constexpr unsigned kHeight = 32;
    std::vector<std::uint8_t> rgb(std::size_t{kWidth} * kHeight * 3);
    ASSERT_TRUE(device->captureBackBuffer(rgb.data()));
    // The ground texture's tones (red, green, blue) times the light on the flat ground, the
    // cosine between the up normal and the light, as captured (within a step of rounding).
    const float lambert = 1.0f / std::sqrt(0.3f * 0.3f + 1.0f + 0.2f * 0.2f);
    auto lit = [lambert](std::uint32_t tone) {
        std::uint32_t out = 0;
        for (int shift : {16, 8, 0})
            out |= static_cast<std::uint32_t>(
                       std::lround(static_cast<float>((tone >> shift) & 0xFF) * lambert))
                   << shift;
        return out;
    };
    auto near = [](std::uint32_t a, std::uint32_t b) {
        for (int shift : {16, 8, 0}) {
            const int d =
                static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (d < -1 || d > 1) return false;
        }
        return true;
    };
    const std::uint32_t kLight = lit(0x488030), kDark = lit(0x607028);
    unsigned lightTone = 0, darkTone = 0;
    std::uint32_t clear = 0;
    std::map<std::uint32_t, unsigned> counts;
    std::vector<unsigned> groundRows(kHeight, 0);
    for (unsigned y = 0; y < kHeight; ++y) {
        for (unsigned x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = &rgb[3 * (y * kWidth + x)];
            const std::uint32_t c = (std::uint32_t{p[0]} << 16) | (p[1] << 8) | p[2];
            if (y == kHeight - 1 && x == 0) clear = c;
            ++counts[c];
            if (near(c, kLight)) ++lightTone;
            if (near(c, kDark)) ++darkTone;
            if (near(c, kLight) || near(c, kDark)) ++groundRows[y];
        }
    }
    // The top row (the last captured) is sky: one colour, which is no ground colour.
    EXPECT_FALSE(near(clear, kLight));
    EXPECT_FALSE(near(clear, kDark));
    EXPECT_EQ(counts.size(), 3u) << "colours besides the ground's two and the clear colour";
    EXPECT_EQ(lightTone + darkTone + counts[clear], kWidth * kHeight);
    EXPECT_GT(lightTone, 0u);
    EXPECT_GT(darkTone, 0u);
    // Captured rows run bottom first: the ground fills the bottom rows and none of the top.
    EXPECT_EQ(groundRows[0], kWidth);
    EXPECT_EQ(groundRows[kHeight - 1], 0u);
    EXPECT_GT(lightTone + darkTone, kWidth * kHeight / 4);
}

}  // namespace vantor::stage_sample_test
