// The field stage: the entries it reads from a map package, loads that stop cleanly, the
// pattern map, what a stage that is not full leaves alone, its frame, its terrain passes as a
// call log, and the shaders it clears.
#include "scene/stage/field_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/shader/pattern_map.h"
#include "gfx/shader/shader_state_manager.h"
#include "scene/stage/field_stage_test_support.h"
#include "system/files/resource_service_internal.h"

namespace vantor::stage_test {
namespace {

// The calls of a kind, in order.
std::vector<StageTextureCall> stageCallsOfKind(const StageTestShader* shader, std::uint32_t kind) {
    std::vector<StageTextureCall> out;
    for (const StageTextureCall& call : shader->textureCalls)
        if (call.kind == kind) out.push_back(call);
    return out;
}

// The lines of the log that begin with one of the prefixes.
std::vector<std::string> stageLinesOf(const std::vector<std::string>& lines,
                                      const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        for (const std::string& prefix : prefixes) {
            if (line.compare(0, prefix.size(), prefix) == 0) {
                out.push_back(line);
                break;
            }
        }
    }
    return out;
}

// ---- Pattern map -------------------------------------------------------------------------------

TEST(FieldStagePatternMap, ScrollsAtItsSpeedAndWrapsAfterAboutThirteenSeconds) {
    const float light[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    VNPatternMap map;
    map.setParams(0.0777f, 0.0333f, 5000.0f, 5000.0f);
    map.update(1.0f);  // not enabled yet: nothing moves
    EXPECT_EQ(map.offsetU(), 0.0f);
    map.setLight(light);
    ASSERT_TRUE(map.enabled());

    for (int frame = 0; frame < 60; ++frame) map.update(1.0f / 60.0f);
    EXPECT_NEAR(map.offsetU(), 0.0777f, 1e-5f);
    EXPECT_NEAR(map.offsetV(), 0.0333f, 1e-5f);

    int frame = 60;
    float previous = map.offsetU();
    while (frame < 60 * 20) {
        map.update(1.0f / 60.0f);
        ++frame;
        if (map.offsetU() < previous) break;
        previous = map.offsetU();
    }
    const float seconds = static_cast<float>(frame) / 60.0f;
    EXPECT_GT(seconds, 12.8f);
    EXPECT_LT(seconds, 13.0f);
    EXPECT_GT(previous, 0.99f);
    EXPECT_LT(map.offsetU(), 0.01f);
    EXPECT_GE(map.offsetU(), 0.0f);

    // The texture matrix is the pattern matrix of the look-down view with the height mirrored.
    float view[16];
    const float eye[3] = {0.0f, 1000.0f, 0.0f};
    const float target[3] = {0.0f, 0.0f, 0.0f};
    const float up[3] = {0.0f, 0.0f, 1.0f};
    mgfx::makeLookAt(view, eye, target, up);
    float expected[16];
    mgfx::buildPatternProjection(expected, light, view, 5000.0f, -5000.0f, map.offsetU() + 0.5f,
                                 map.offsetV() + 0.5f);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(map.getTextureMatrix().m[i], expected[i]) << i;
}

TEST(FieldStagePatternMap, ANegativeSpeedStaysAboveMinusOne) {
    const float light[4] = {0.3f, -1.0f, 0.2f, 0.0f};
    VNPatternMap map;
    map.setLight(light);
    map.setParams(-0.5f, -2.25f, 100.0f, 100.0f);
    for (int frame = 0; frame < 300; ++frame) {
        map.update(1.0f / 60.0f);
        ASSERT_GT(map.offsetU(), -1.0f) << frame;
        ASSERT_LE(map.offsetU(), 0.0f) << frame;
        ASSERT_GT(map.offsetV(), -1.0f) << frame;
        ASSERT_LE(map.offsetV(), 0.0f) << frame;
    }
    // A whole step of -1 lands on the boundary, which stays in (-1, 0].
    map.setParams(-1.0f, 0.0f, 100.0f, 100.0f);
    map.update(1.0f);
    EXPECT_GT(map.offsetU(), -1.0f);
    EXPECT_LE(map.offsetU(), 0.0f);
    // A step that is not finite starts the offset again instead of keeping a NaN.
    map.update(INFINITY);
    EXPECT_EQ(map.offsetU(), 0.0f);
}

// ---- Loading -----------------------------------------------------------------------------------

TEST_F(FieldStageTest, AFullLoadTakesEachEntryOfTheMapPackage) {
    struct Case {
        const char* what;
        std::size_t count;
        bool terrainHasTexture;
        bool dropTerrainTexture;
    };
    const Case cases[] = {
        {"eight entries: no object collision", 8, false, false},
        {"nine entries", 9, false, false},
        {"a terrain with a texture of its own keeps it", 9, true, false},
        {"entry 7 absent", 9, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapEntries e = makeEntries();
        StageTestTextureSet* own = nullptr;
        if (c.terrainHasTexture) {
            own = StageTestTextureSet::create(1);
            e.terrain->setDefaultTexture(own);
        }
        if (c.dropTerrainTexture) {
            e.terrainTexture->release();
            e.terrainTexture = nullptr;
        }
        // The stage keeps raw pointers into the package: read them while the map is held.
        registerMap(e, c.count);
        makeManager();
        // The stage shader's lighting state set is chosen again with its first count cleared.
        mgfx::S_SHADER_STATE0 held{};
        held.flags = 0x15;
        held.counts[0] = 3;
        held.counts[1] = 2;
        held.counts[2] = 1;
        held.counts[3] = 4;
        held.v5 = 7;
        e.shader->holdState0(held);
        stage = std::make_unique<VNFieldStage>();
        ASSERT_TRUE(stage->load(kMapName, manager.get(), &camera, device, nullptr, true));
        EXPECT_TRUE(stage->isLoaded());
        EXPECT_TRUE(stage->isFull());
        ASSERT_EQ(e.shader->selectedStates0.size(), 1u);
        mgfx::S_SHADER_STATE0 wanted = held;
        wanted.counts[0] = 0;
        EXPECT_EQ(std::memcmp(&e.shader->selectedStates0[0], &wanted, sizeof wanted), 0);
        EXPECT_EQ(stage->terrain(), e.terrain);
        EXPECT_EQ(stage->stageShader(), e.shader);
        EXPECT_EQ(stage->patternTextureSet(), e.pattern);
        EXPECT_EQ(stage->getCollisionModel(), e.model);
        EXPECT_EQ(stage->getMapCollision(), e.mapCollision);
        EXPECT_EQ(stage->getObjectCollision(), c.count > 8 ? e.objectCollision : nullptr);
        EXPECT_EQ(stage->terrainTexture(), e.terrainTexture);
        EXPECT_EQ(e.terrain->layerTextures(),
                  own != nullptr ? static_cast<mgfx::CDX9TexContext*>(own) : e.terrainTexture);
        // The shaders: the stage shader and the list's "MGQRW" on the terrain.
        EXPECT_EQ(e.terrain->shader(), e.shader);
        EXPECT_EQ(e.terrain->secondShader(), getShaderByName("MGQRW"));
        EXPECT_EQ(stage->terrainShadowShader(), getShaderByName("MGQRW"));
        for (int i = 0; i < VNFieldStage::kMapShaderCount; ++i)
            EXPECT_EQ(stage->mapShader(i), getShaderByName(stageTestShaderNames()[i].c_str()));
        // The placement data of entry 4 built the parts (its two locators).
        EXPECT_EQ(stage->parts().locators().size(), 2u);
        // Display lists for the terrain's leaf count and the screen textures at screen size.
        ASSERT_NE(stage->mainDisplayList(), nullptr);
        ASSERT_NE(stage->shadowDisplayList(), nullptr);
        EXPECT_EQ(stage->mainDisplayList()->getCapacity(), StageTestTerrain::kLeafCount);
        EXPECT_EQ(stage->shadowDisplayList()->getCapacity(), StageTestTerrain::kLeafCount);
        ASSERT_NE(stage->screenColorTexture(), nullptr);
        ASSERT_NE(stage->screenDepthTexture(), nullptr);
        EXPECT_EQ(stage->screenColorTexture()->m_record.width, 64);
        EXPECT_EQ(stage->screenColorTexture()->m_record.height, 32);
        EXPECT_EQ(stage->screenColorTexture()->m_record.formatCode(), 1);
        EXPECT_EQ(stage->screenDepthTexture()->m_record.formatCode(), 5);
        EXPECT_EQ(stage->screenDepthTexture()->m_record.sampler.addressing, 0);
        EXPECT_EQ(stage->screenDepthTexture()->m_record.sampler.filter, 0);
        EXPECT_EQ(stage->streamWater(), streamWaterHandle);
        // The pattern map follows the scene's first directional light.
        EXPECT_EQ(stage->patternMap().light(),
                  manager->lightList.directionalLight(0)->direction.data());
        EXPECT_FLOAT_EQ(stage->patternMap().speedU(), 0.0777f);
        EXPECT_FLOAT_EQ(stage->patternMap().speedV(), 0.0333f);
        EXPECT_FLOAT_EQ(stage->patternMap().areaWidth(), 5000.0f);
        EXPECT_FLOAT_EQ(stage->patternMap().areaHeight(), 5000.0f);

        stage->release();
        EXPECT_FALSE(stage->isLoaded());
        EXPECT_EQ(stage->terrain(), nullptr);
        EXPECT_EQ(stage->mainDisplayList(), nullptr);
        EXPECT_EQ(stage->screenColorTexture(), nullptr);
        EXPECT_EQ(stage->streamWater(), nullptr);
        releaseHandle(mapHandle);  // the package goes with its entries
        EXPECT_EQ(findLoadedResource(kMapPath), nullptr);
        EXPECT_EQ(StageTestTerrain::live.load(), 0);
        if (own != nullptr) {
            EXPECT_EQ(own->getRefCount(), 1);
            own->release();
        }
        stage.reset();
        manager.reset();
    }
}

TEST_F(FieldStageTest, EntriesOfTheWrongKindOrMissingLeaveTheirFieldsNull) {
    // Texture sets where the terrain and the stage shader belong, placement data as the pattern
    // set, and nothing from entry 4 on.
    std::vector<mgfx::CResource*> swapped = {
        StageTestTextureSet::create(1), StageTestTextureSet::create(1), nullptr,
        placementData(z64test::PlacementFile{}, &placementAllocator)};
    mapHandle = z64test::registerTestPackage(kMapPath, swapped);
    ASSERT_NE(mapHandle, nullptr);
    makeManager();
    stage = std::make_unique<VNFieldStage>();
    ASSERT_TRUE(stage->load(kMapName, manager.get(), &camera, device, nullptr, true));
    EXPECT_EQ(stage->terrain(), nullptr);
    EXPECT_EQ(stage->stageShader(), nullptr);
    EXPECT_EQ(stage->patternTextureSet(), nullptr);  // entry 3 is placement data
    EXPECT_EQ(stage->getCollisionModel(), nullptr);
    EXPECT_EQ(stage->getMapCollision(), nullptr);
    EXPECT_EQ(stage->mainDisplayList(), nullptr);
    // Every pass does nothing and the frame runs.
    stage->update(1.0f / 60.0f);
    stage->drawTerrain(device);
    stage->drawShadowCasters(device);
    mgfx::SShadowCasterBounds bounds;
    stage->addShadowCasters(bounds);
    EXPECT_EQ(stage->getHeightAt({1.0f, 2.0f, 3.0f, 0.0f}), 0.0f);
}

TEST_F(FieldStageTest, QuittingDuringTheMapPackageWaitLeavesTheStageNotLoaded) {
    MapEntries e = makeEntries();
    registerMap(e);
    makeManager();
    // The package is still loading; the quit flag rises while the load waits for it.
    ResourceServiceAccess::setState(*mapHandle, RESOURCE_LOADING);
    chara_test::gCharaQuitAfter = 3;
    stage = std::make_unique<VNFieldStage>();
    EXPECT_FALSE(stage->load(kMapName, manager.get(), &camera, device, nullptr, true));
    EXPECT_TRUE(chara_test::gCharaQuit.load());
    EXPECT_FALSE(stage->isLoaded());
    EXPECT_EQ(stage->terrain(), nullptr);
    EXPECT_EQ(stage->stageShader(), nullptr);
    EXPECT_EQ(stage->screenColorTexture(), nullptr);
    EXPECT_TRUE(stage->parts().locators().empty());
    EXPECT_EQ(e.terrain->shader(), nullptr);

    // Nothing runs on a stage that is not loaded.
    stage->update(1.0f);
    stage->drawTerrain(device);
    stage->drawShadowCasters(device);
    EXPECT_EQ(e.terrain->draws, 0);
    EXPECT_EQ(stage->patternMap().offsetU(), 0.0f);

    chara_test::gCharaQuit = false;
    ResourceServiceAccess::setState(*mapHandle, RESOURCE_LOADED);
    stage->release();
    releaseHandle(mapHandle);
    EXPECT_EQ(findLoadedResource(kMapPath), nullptr);
}

TEST_F(FieldStageTest, ANameTooLongForTheResourceServiceFailsBeforeRequestingAnything) {
    makeManager();
    stage = std::make_unique<VNFieldStage>();
    // "Field/<n>/<n>_Obj.vantor.gz" is 21 + 2n characters: 53 fits in 127, 54 does not (its map
    // package path, 125, would).
    const std::string fits(53, 'a');
    const std::string tooLong(54, 'b');
    const std::string farTooLong(300, 'c');
    const char* const names[] = {tooLong.c_str(), farTooLong.c_str(), "", nullptr};
    for (const char* name : names) {
        EXPECT_FALSE(stage->load(name, manager.get(), &camera, device, nullptr, true));
        EXPECT_FALSE(stage->isLoaded());
        EXPECT_EQ(stage->mapPackage(), nullptr);
        EXPECT_EQ(stage->streamWater(), nullptr);
    }
    const std::string longMapPath = "Field/" + tooLong + "/" + tooLong + ".vantor.gz";
    EXPECT_EQ(findLoadedResource(longMapPath.c_str()), nullptr);

    const std::string fitsPath = "Field/" + fits + "/" + fits + ".vantor.gz";
    const std::string fitsObjects = "Field/" + fits + "/" + fits + "_Obj.vantor.gz";
    ASSERT_EQ(fitsObjects.size(), 127u);
    VNResourceHandle* package = z64test::registerTestPackage(fitsPath.c_str(), {});
    VNResourceHandle* objects = z64test::registerTestPackage(fitsObjects.c_str(), {});
    EXPECT_TRUE(stage->load(fits.c_str(), manager.get(), &camera, device, nullptr, true));
    EXPECT_EQ(stage->mapPackage(), package);
    stage->release();
    releaseHandle(package);
    releaseHandle(objects);
}

TEST_F(FieldStageTest, ALoadOverAHeldMapReleasesThePreviousOne) {
    loadMap(true);
    VNResourceHandle* second = z64test::registerTestPackage("Field/m02/m02.vantor.gz", {});
    VNResourceHandle* secondObjects =
        z64test::registerTestPackage("Field/m02/m02_Obj.vantor.gz", {});
    releaseHandle(mapHandle);  // the stage's reference is the last one on the first map
    EXPECT_TRUE(stage->load("m02", manager.get(), &camera, device, nullptr, true));
    EXPECT_EQ(stage->mapPackage(), second);
    EXPECT_EQ(findLoadedResource(kMapPath), nullptr);
    EXPECT_EQ(StageTestTerrain::live.load(), 0);
    stage->release();
    releaseHandle(second);
    releaseHandle(secondObjects);
}

TEST_F(FieldStageTest, AStageThatIsNotFullNeverTouchesTheTerrainOrMakesTextures) {
    MapEntries e = makeEntries();
    registerMap(e);
    makeManager();
    const std::size_t objectsBefore = d3d9::liveObjectCount();
    const std::int32_t terrainReferences = e.terrain->getRefCount();
    stage = std::make_unique<VNFieldStage>();
    ASSERT_TRUE(stage->load(kMapName, manager.get(), &camera, device, nullptr, false));
    EXPECT_TRUE(stage->isLoaded());
    EXPECT_FALSE(stage->isFull());
    stage->update(1.0f / 60.0f);
    stage->drawTerrain(device);
    stage->drawShadowCasters(device);
    mgfx::SShadowCasterBox boxes[4];
    mgfx::SShadowCasterBounds bounds;
    bounds.capacity = 4;
    bounds.boxes = boxes;
    stage->addShadowCasters(bounds);

    EXPECT_EQ(d3d9::liveObjectCount(), objectsBefore);
    EXPECT_EQ(stage->screenColorTexture(), nullptr);
    EXPECT_EQ(stage->screenDepthTexture(), nullptr);
    EXPECT_EQ(stage->streamWater(), nullptr);
    EXPECT_EQ(stage->terrain(), nullptr);
    EXPECT_EQ(stage->mainDisplayList(), nullptr);
    EXPECT_EQ(e.terrain->draws, 0);
    EXPECT_EQ(e.terrain->shader(), nullptr);
    EXPECT_EQ(e.terrain->secondShader(), nullptr);
    EXPECT_EQ(e.terrain->layerTextures(), nullptr);
    EXPECT_EQ(e.terrain->getRefCount(), terrainReferences);
    EXPECT_EQ(bounds.count, 0u);
    EXPECT_TRUE(e.shader->textureCalls.empty());
    EXPECT_EQ(stage->getMapCollision(), nullptr);
    EXPECT_EQ(stage->patternMap().offsetU(), 0.0f);
    // It feeds the map shaders the pattern set's first texture, and builds the parts.
    EXPECT_EQ(stage->parts().locators().size(), 2u);
    for (int i = 0; i < VNFieldStage::kMapShaderCount; ++i) {
        const std::vector<StageTextureCall> calls = stageCallsOfKind(
            listShader(stageTestShaderNames()[static_cast<std::size_t>(i)].c_str()), 7);
        ASSERT_EQ(calls.size(), 1u) << i;
        EXPECT_EQ(calls[0].texture, e.pattern->pointers[0]);
        EXPECT_EQ(calls[0].set, e.pattern);
    }
    EXPECT_TRUE(listShader("MGQRW")->textureCalls.empty());
}

TEST_F(FieldStageTest, AnEmptyPatternSetGivesTheMapShadersNoTexture) {
    MapEntries e = makeEntries();
    e.pattern->release();
    e.pattern = StageTestTextureSet::create(0);
    registerMap(e);
    makeManager();
    stage = std::make_unique<VNFieldStage>();
    ASSERT_TRUE(stage->load(kMapName, manager.get(), &camera, device, nullptr, false));
    const std::vector<StageTextureCall> calls = stageCallsOfKind(listShader("MapSTDS-N"), 7);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].texture, nullptr);
    EXPECT_EQ(calls[0].set, e.pattern);
}

// ---- The frame ---------------------------------------------------------------------------------

TEST_F(FieldStageTest, UpdateScrollsThePatternIntoEveryShaderAndBuildsTheMainList) {
    MapEntries e = loadMap(true);
    ASSERT_TRUE(stage->isLoaded());
    EXPECT_EQ(stage->mainDisplayList()->getCount(), 0u);
    stage->update(0.5f);
    EXPECT_NEAR(stage->patternMap().offsetU(), 0.0777f * 0.5f, 1e-6f);
    const float* matrix = stage->patternMap().getTextureMatrix().m;

    std::vector<StageTestShader*> shaders = {e.shader};
    for (int i = 0; i < VNFieldStage::kMapShaderCount; ++i)
        shaders.push_back(listShader(stageTestShaderNames()[static_cast<std::size_t>(i)].c_str()));
    for (std::size_t s = 0; s < shaders.size(); ++s) {
        SCOPED_TRACE(s);
        const std::vector<StageTextureCall> calls = stageCallsOfKind(shaders[s], 7);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].texture, e.pattern->pointers[0]);
        EXPECT_EQ(calls[0].set, e.pattern);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(shaders[s]->matrixStorage[i], matrix[i]) << i;
    }
    EXPECT_TRUE(listShader("MGQRW")->textureCalls.empty());

    // The main list is the terrain's selection for the stage's camera (at z = -10 looking at the
    // origin) with the identity matrix and detail 0: leaves only, none of the row behind the
    // camera, some but not all; the shadow list is the same selection.
    const mgfx::CTerrainDisplayList* list = stage->mainDisplayList();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list->camera().eye[i], camera.eye[i]) << i;
    EXPECT_EQ(list->camera().fovY, camera.fovY);
    EXPECT_EQ(list->listFlags() & mgfx::CTerrainDisplayList::kMatrixNotIdentity, 0u);
    ASSERT_GT(list->getCount(), 0u);
    EXPECT_LT(list->getCount(), StageTestTerrain::kLeafCount);
    for (std::uint32_t j = 0; j < list->getCount(); ++j) {
        SCOPED_TRACE(j);
        ASSERT_NE(list->getNode(j), nullptr);
        EXPECT_FALSE(list->getNode(j)->hasChildren());
        EXPECT_EQ(list->getPatch(j), e.terrain->patches() + list->getNode(j)->patchIndex);
        EXPECT_GT(list->getNode(j)->centre[2], -10.0f);
    }
    const mgfx::CTerrainDisplayList* shadowList = stage->shadowDisplayList();
    ASSERT_EQ(shadowList->getCount(), list->getCount());
    for (std::uint32_t j = 0; j < list->getCount(); ++j)
        EXPECT_EQ(shadowList->getPatch(j), list->getPatch(j)) << j;

    // One caster box per listed node in the list's space, and the shadow pass with the shadow
    // list.
    std::vector<mgfx::SShadowCasterBox> boxes(32);
    mgfx::SShadowCasterBounds bounds;
    bounds.capacity = static_cast<std::uint32_t>(boxes.size());
    bounds.boxes = boxes.data();
    stage->addShadowCasters(bounds);
    ASSERT_EQ(bounds.count, list->getCount());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bounds.matrix.m[i], list->terrainMatrix()[i]) << i;
    const mgfx::S_TERRAIN_NODE* first = list->getNode(0);
    EXPECT_FLOAT_EQ(boxes[0].m[0], first->halfExtent[0]);
    EXPECT_FLOAT_EQ(boxes[0].m[5], first->halfExtent[1]);
    EXPECT_FLOAT_EQ(boxes[0].m[12], first->centre[0]);
    EXPECT_FLOAT_EQ(boxes[0].m[14], first->centre[2]);
    EXPECT_EQ(boxes[0].m[15], 1.0f);
    stage->drawShadowCasters(device);
    ASSERT_EQ(e.terrain->lists.size(), 1u);
    EXPECT_EQ(e.terrain->lists[0], stage->shadowDisplayList());
}

TEST_F(FieldStageTest, ColourAndShadowFadeReachTheStageShader) {
    MapEntries e = makeEntries();
    registerMap(e);
    makeManager();
    stage = std::make_unique<VNFieldStage>();
    stage->setShadowFadeBegin(30.0f);  // no shader yet: only stored
    stage->setShadowFadeEnd(90.0f);
    EXPECT_EQ(e.shader->value("fBeginFadeShadow")[0], 0.0f);
    ASSERT_TRUE(stage->load(kMapName, manager.get(), &camera, device, nullptr, true));
    // The load writes the stored values and a white colour.
    EXPECT_EQ(e.shader->value("fBeginFadeShadow")[0], 30.0f);
    EXPECT_EQ(e.shader->value("fEndFadeShadow")[0], 90.0f);
    EXPECT_EQ(e.shader->value("atColor"), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));

    stage->setShadowFadeEnd(120.0f);
    stage->setColor({0.5f, 0.25f, 0.125f, 1.0f});
    EXPECT_EQ(stage->shadowFadeEnd(), 120.0f);
    EXPECT_EQ(e.shader->value("fEndFadeShadow")[0], 120.0f);
    EXPECT_EQ(e.shader->value("atColor"), (std::vector<float>{0.5f, 0.25f, 0.125f, 1.0f}));
}

TEST_F(FieldStageTest, HeightsComeFromTheTerrainsHeightField) {
    MapEntries e = loadMap(true);
    ASSERT_NE(e.terrain->field(), nullptr);
    // The fixture's field: 8 at the origin and 4 at x = 10, between them a straight edge.
    EXPECT_FLOAT_EQ(stage->getHeightAt({0.0f, 100.0f, 0.0f, 0.0f}), 8.0f);
    EXPECT_FLOAT_EQ(stage->getHeightAt({5.0f, 0.0f, 0.0f, 0.0f}), 6.0f);
}

// ---- Terrain passes ----------------------------------------------------------------------------

TEST_F(FieldStageTest, DrawTerrainSetsStatesThenDrawsThePrePassIntoTheScreenTexturesThenTheMain) {
    MapEntries e = loadMap(true);
    stage->update(1.0f / 60.0f);
    // The opposite states first, so that each of the stage's settings reaches the device.
    mgfx::setZEnableCached(device, false);
    device->setZWriteEnable(false);
    mgfx::setAlphaBlendEnableCached(device, 0, true);
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    mgfx::CDX9Surface* sceneTarget = device->getColorTarget(0);
    drawLog.clear();
    stage->drawTerrain(device);
    drawLog.sync();
    EXPECT_EQ(device->getColorTarget(0), sceneTarget);
    device->endScene();

    // States, the push of the screen textures with its clear (mask 31: colour and depth,
    // colour 0, depth 1, stencil 0), the pre-pass, then the main pass.
    const std::vector<std::string> expected = {
        "SetRenderState(7,1)",     "SetRenderState(14,1)",         "SetRenderState(27,0)",
        "SetDepthStencilSurface(", "SetRenderTarget(0,",           "Clear(0,0x3,0x00000000,1,0)",
        "terrain pre-pass",        "terrain main pass with screen"};
    const std::vector<std::string> lines = stageLinesOf(
        drawLog.lines, {"SetRenderState(7,", "SetRenderState(14,", "SetRenderState(27,",
                        "SetRenderTarget(", "SetDepthStencilSurface(", "Clear(", "terrain"});
    ASSERT_EQ(lines.size(), expected.size()) << ::testing::PrintToString(drawLog.lines);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind(expected[i], 0), 0u) << lines[i];

    // The pre-pass draws into the screen colour texture with the main list; the pop brings the
    // scene's target back for the main pass.
    ASSERT_EQ(e.terrain->targets.size(), 2u);
    EXPECT_EQ(e.terrain->targets[0], stage->screenColorTexture()->surface(0));
    EXPECT_EQ(e.terrain->targets[1], sceneTarget);
    EXPECT_EQ(e.terrain->lists[0], stage->mainDisplayList());
    EXPECT_EQ(e.terrain->lists[1], stage->mainDisplayList());
}

TEST_F(FieldStageTest, AFailedPushSkipsOnlyThePrePass) {
    MapEntries e = loadMap(true);
    stage->update(1.0f / 60.0f);
    drawLog.clear();
    stage->drawTerrain(device);  // outside a device scene: the push fails
    drawLog.sync();
    const std::vector<std::string> lines =
        stageLinesOf(drawLog.lines, {"SetRenderTarget(", "Clear(", "terrain"});
    EXPECT_EQ(lines, (std::vector<std::string>{"terrain main pass with screen"}));
    ASSERT_EQ(e.terrain->lists.size(), 1u);
    EXPECT_EQ(e.terrain->lists[0], stage->mainDisplayList());
}

TEST_F(FieldStageTest, ClearLightMapTexturesClearsKinds17And7OnTheNamedShaders) {
    loadMap(true);
    stage->clearLightMapTextures();
    struct Case {
        const char* name;
        std::uint32_t kind;  // 0: untouched
    };
    const Case cases[] = {
        {"MapSTD-Lm", 17},     {"MapSTD_Shadow-Lm", 17}, {"MapSTD-B0Lm", 17}, {"MapSTD-LmT0", 17},
        {"MapSTD-B0LmT0", 17}, {"MapSTD-EmLm", 17},      {"MapSTD", 7},       {"MapSTD-B0", 7},
        {"MapSTDS", 7},        {"MapSTDS-N", 7},         {"MGQRW", 0},        {"Other", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StageTestShader* shader = listShader(c.name);
        ASSERT_NE(shader, nullptr);
        if (c.kind == 0) {
            EXPECT_TRUE(shader->textureCalls.empty());
            continue;
        }
        ASSERT_EQ(shader->textureCalls.size(), 1u);
        EXPECT_EQ(shader->textureCalls[0].kind, c.kind);
        EXPECT_EQ(shader->textureCalls[0].texture, nullptr);
        EXPECT_EQ(shader->textureCalls[0].set, nullptr);
    }
}

}  // namespace
}  // namespace vantor::stage_test
