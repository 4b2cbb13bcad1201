// The title's background scene over the stage and character fixtures: the build as one call log
// with its fixed values and the environment's sky shown, a run over missing files, the sky's
// condition, the tear-down order, the character's release and rebuild and the sway.
#include "app/screens/title_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/framework/framework.h"
#include "app/memory/random.h"
#include "camera/camera/camera.h"
#include "camera/camera/camera_controller.h"
#include "camera/camera/event_exec_camera.h"
#include "camera/posteffect/post_effect_manager.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_services.h"
#include "event/chara/player_chara_list.h"
#include "field/data/fm_data_infomation.h"
#include "field/env/environment_manager.h"
#include "gfx/model/motion_data.h"
#include "gfx/shader/shader_parameter_block.h"
#include "platform/win32/win32.h"
#include "save/state/event_state.h"
#include "scene/manager/model_layer_set.h"
#include "scene/manager/scene_manager.h"
#include "scene/stage/field_stage_test_support.h"
#include "system/mgfx/streams.h"
#include "testing/coded_file_writer.h"
#include "testing/motion_file_writer.h"
#include "testing/resource_package.h"

namespace vantor::stage_test {
namespace {

// The town's three file names have to match the ones the scene's build asks for. A test that
// registers no package under the map name gets a stage whose package is in the state
// RESOURCE_FAILED, and one that writes no settings file gets the log line "settings not read".
constexpr const char* kTownMap = "Field/T01_TOWN_04/T01_TOWN_04.vantor.gz";
constexpr const char* kTownObjects = "Field/T01_TOWN_04/T01_TOWN_04_Obj.vantor.gz";
constexpr const char* kTownSettings = "Saves/field/T01_TOWN_04.xml";
constexpr float kTownMotionLength = 7.0f;  // as written; the motion reads it a little shorter

// The settings the tests write: one lamp that the title switches off, one that stays on.
constexpr const char* kTownSettingsText = R"(<scene>
  <light ambient="0.5,0.5,0.5,1">
    <param type="PARALLEL" rot="30,45,0"/>
    <param type="POINT" name="lamp_xCL_a" pos="1,0,0"/>
    <param type="POINT" name="lamp_b" pos="2,0,0"/>
  </light>
  <pattern_map area_width="7"/>
  <sphere offset="0,1,0,0" tracking_camera="false"/>
</scene>)";

// Every value of sky preset n in the presets the tests write.
float titlePresetValue(std::int32_t n) { return static_cast<float>(n + 1) * 0.01f; }

// Where a motion looping over 0..length stands after one advance by dt from its start.
float titleLoopedFrame(float dt, float length) {
    // With length 7, an advance of 300 gives fmod(293, 7) = 6. An advance of 700 gives fmod(693,
    // 7) = 0, which is returned as 7: a whole number of loops stands on the end, not on the start.
    // An advance of 0 is below the length and stays 0.
    if (dt < length) return dt;
    const float f = std::fmod(dt - length, length);
    return f > 0.0f ? f : length;
}

// Formats a float the way the call log does, so that expected lines can be compared as text. Eight
// significant digits are kept and trailing zeros dropped: 4300.0f becomes "4300".
std::string titleTestNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.8g", static_cast<double>(value));
    return text;
}

// Fixture that puts the scene's inputs in place piece by piece. A test calls just the helpers
// whose files it wants to exist (registerTown, loadFieldTable, registerSky, writeTitlePresets) and
// then build(), because the build reads them at that moment. What a test leaves out is missing for
// the scene.
class TitleSceneTest : public FieldStageTest {
protected:
    void SetUp() override {
        FieldStageTest::SetUp();
        // A fatal assertion in the base set-up returns from that function alone, so it has to be
        // looked for here before going on.
        if (HasFatalFailure()) return;
        clearCharaRegistryLog();
        // The player character is read before the flag is overwritten, so that TearDown can put it
        // back. The 2 written next is the character id that the tests then expect in the scene.
        savedPlayer = getPlayerCharaId();
        setEventFlagSilently(kEventFlagCharaMaster, 2);
    }
    void TearDown() override {
        // The scene goes first, while everything it points to still exists. Its tear-down writes
        // to log, and scene is declared before log and postEffects, so leaving it to the fixture's
        // destructor would destroy those two ahead of it.
        scene.reset();
        emptyAllCharaRegistries();
        CharaDataTable::destroy();
        clearCharaRegistryLog();
        setEventFlagSilently(kEventFlagCharaMaster, savedPlayer);
        fieldTable.reset();
        // These are the references the helpers and tests put into held; they are given back after
        // the scene that used the packages is gone.
        for (VNResourceHandle* handle : held) handle->release();
        held.clear();
        FieldStageTest::TearDown();
    }

    static mgfx::CMotionData* townMotion() {
        // The motion is written as file bytes and read back by the loader, so its length passes
        // through the file's encoding. Tests therefore compare with the length the motion
        // controller reports, not with exactly 7.
        z64test::MotionFilePlan plan;
        plan.duration = kTownMotionLength;
        plan.flags = 0x21;  // time mode 1: speed x dt
        plan.groups.resize(1);
        const std::vector<std::uint8_t> bytes = z64test::motionFile(plan);
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        return mgfx::loadMotionData(&stream, nullptr);
    }

    // The town: two mills that share a motion (no animation tag of their own) and a well.
    void registerTown() {
        // The order of the entries matters: 0 is the mill model, 1 the motion, 2 the well model.
        // The placement groups below refer to them by these numbers, so an entry added in front
        // would shift them.
        VNResourceHandle* objects = package(
            kTownObjects, {modelHandle("town/mill"), loaded("town/mill_run.v9a", townMotion()),
                           modelHandle("town/well")});
        ASSERT_NE(objects, nullptr);
        held.push_back(objects);
        z64test::PlacementFile plan;
        z64test::PlacementGroup mills =
            placementModelGroup(0, {z64test::placementInstance("mill_a", {1.0f, 0.0f, 0.0f}),
                                    z64test::placementInstance("mill_b", {2.0f, 0.0f, 0.0f})});
        // Gives both mills motion 1 of the package. The well's group leaves this word as it was,
        // which is why the build starts no motion on it.
        mills.words[z64test::kPlacementMotionWord] = 1;
        plan.objects.push_back(mills);
        plan.objects.push_back(
            placementModelGroup(2, {z64test::placementInstance("well", {3.0f, 0.0f, 0.0f})}));
        MapEntries e = makeEntries();
        // makeEntries has already filled in a parts entry; its reference is given back before the
        // plan built here takes the place.
        e.parts->release();
        e.parts = placementData(plan, &placementAllocator);
        ASSERT_NE(e.parts, nullptr);
        mapHandle = z64test::registerTestPackage(
            kTownMap, {e.terrain, e.shader, e.shared, e.pattern, e.parts, e.model, e.mapCollision,
                       e.terrainTexture, e.objectCollision});
        ASSERT_NE(mapHandle, nullptr);
    }
    // The default sky presets, every value of preset n at titlePresetValue(n).
    void writeTitlePresets() {
        // Each preset gets a value of its own in all its columns, so a value found in the scene
        // tells which preset it came from: preset 0 holds 0.01, preset 6 holds 0.07.
        std::vector<z64test::XmlRow> rows;
        for (std::int32_t n = 0; n < SkyPresetTable::kPresets; ++n) {
            z64test::XmlRow row;
            for (int v = 0; v < LightSet::kCount; ++v)
                row.emplace_back(LightSet::kColumns[v], std::to_string(titlePresetValue(n)));
            rows.push_back(row);
        }
        z64test::writeCodedFile(folder, SkyPresetTable::kDefaultFile,
                                z64test::xmlTableText(rows, "sky", "preset"));
    }
    // The field-map table; the title's map 3 names the four sky sets.
    void loadFieldTable() {
        // The table exists only from here until TearDown resets it. Without it the build makes no
        // sky at all, whereas a table whose files are missing gives a sky with empty layers.
        fieldTable.emplace();
        fieldTable->load();
    }
    // Needs loadFieldTable() first: the optional is read without a check. registerSky() depends on
    // it in the same way.
    const char* skySet(int layer) const { return fieldTable->getMapEntry(3)->skySets[layer]; }
    // The first sky set as a package of one model; the others stay missing.
    void registerSky() {
        const std::string path = std::string("Field/C_SPHERE/") + skySet(0);
        VNResourceHandle* sky =
            package(path.c_str(), {modelHandle(path + "/dome"), textureSetHandle(path + "/tex")});
        ASSERT_NE(sky, nullptr);
        held.push_back(sky);
    }
    // The log is attached before the build so that the build's own lines are caught. Calling this
    // again would destroy the earlier scene, whose tear-down lines would land in the same log.
    void build() {
        scene = std::make_unique<TitleScene>();
        scene->setCallLog(&log);
        scene->build(&postEffects);
    }
    // The characters of the scene's first list that are game characters.
    std::size_t charasInScene() const {
        // Needs a built scene. List 0 can hold objects other than game characters, so the cast
        // picks out those that are Chara instead of taking the list's size.
        const auto& list = scene->scene()->renderLists[0];
        return static_cast<std::size_t>(std::count_if(
            list.begin(), list.end(), [](auto* c) { return dynamic_cast<Chara*>(c) != nullptr; }));
    }

    std::unique_ptr<TitleScene> scene;
    std::vector<std::string> log;
    PostEffectManager postEffects;
    std::vector<VNResourceHandle*> held;
    std::int32_t savedPlayer = 0;
    std::optional<FMDataInfomation> fieldTable;
};

// Runs the build with every input present and checks it twice: first as the exact sequence of log
// lines, then by reading the values back from the objects.
TEST_F(TitleSceneTest, BuildIsOneCallLogWithTheFixedValues) {
    registerTown();
    loadFieldTable();
    registerSky();
    writeHost(kTownSettings, files_test::bytesOf(kTownSettingsText));
    writeTitlePresets();
    // Both values differ from what the build is to set, so finding the effects enabled and the HDR
    // mode 0 afterwards proves that the build wrote them.
    postEffects.setEnabled(false);
    postEffects.setHdrMode(5);
    win32::srand(1234);
    // Takes the two numbers the build will draw, then seeds again so that it draws the same ones.
    // The expression gives multiples of 100 from 0 to 9900; a draw of 1234 gives 34 * 100 = 3400.
    // Another draw inserted in the build before the mills start would shift both and fail the
    // test.
    const float advanceA = static_cast<float>(win32::rand() % 100 * 100);
    const float advanceB = static_cast<float>(win32::rand() % 100 * 100);
    win32::srand(1234);

    build();
    ASSERT_TRUE(scene->isBuilt());
    ASSERT_NE(scene->stage(), nullptr);
    // Two mills and the well. The assertion also guards the index 0 used on the next line.
    ASSERT_EQ(scene->stage()->parts().parts().size(), 3u);
    const float length = scene->stage()->parts().parts()[0]->motionController.getMotionLength(0);
    EXPECT_NEAR(length, kTownMotionLength, 1e-4f);
    const std::vector<std::string> expected = {
        "camera screen set-up",
        "camera controller kind 1",
        "camera planes 10 100000",
        "camera aspect 2",
        "camera field of view 0.40142572",
        "camera eye (4557, 97, 5401) look-at (4236, 111, 5275)",
        "scene set-up 1024",
        "post effects on, HDR mode 0",
        "character 2 (model -1): raw motion 0, motion 47 not loaded, colours (1, 1, 1) 1, at "
        "(4249, 6, 5344) yaw -2.1642082, list 0",
        "stage T01_TOWN_04 flag 1",
        "stage part 0 motion 0 from 0 to " + titleTestNumber(length) + ", advanced " +
            titleTestNumber(advanceA),
        "stage part 1 motion 0 from 0 to " + titleTestNumber(length) + ", advanced " +
            titleTestNumber(advanceB),
        std::string("sky Field/C_SPHERE/ ") + skySet(0) + " " + skySet(1) + " " + skySet(2) + " " +
            skySet(3),
        "settings read",
        "point lights xCL_ off",
        "environment applied, bound, map 3 flag 1, sky 6",
    };
    // The whole list is compared, so order counts as well as content: a line added, dropped or
    // moved in the build has to be changed here too.
    EXPECT_EQ(log, expected);

    // The camera.
    Camera* camera = scene->camera();
    // The log shows only what the build reported; from here on the same values are read from the
    // objects themselves.
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->nearDistance, 10.0f);
    EXPECT_FLOAT_EQ(camera->farDistance, 100000.0f);
    EXPECT_FLOAT_EQ(camera->aspect, 2.0f);
    EXPECT_FLOAT_EQ(camera->fovY, 0.40142572f);
    ASSERT_NE(camera->controller(), nullptr);
    EXPECT_EQ(camera->controller()->getKind(), 1);
    EXPECT_FLOAT_EQ(camera->controller()->getPoint(0).x, 4557.0f);
    EXPECT_FLOAT_EQ(camera->controller()->getPoint(1).z, 5275.0f);

    // The scene and the post effects.
    VNSceneManager* manager = scene->scene();
    EXPECT_EQ(manager->camera, camera);
    EXPECT_EQ(manager->recordCapacity, 1024);
    EXPECT_EQ(manager->postEffectManager, &postEffects);
    EXPECT_TRUE(postEffects.isEnabled());
    EXPECT_EQ(postEffects.hdrMode(), 0);

    // The character.
    Chara* chara = scene->character();
    ASSERT_NE(chara, nullptr);
    EXPECT_EQ(chara->charaId, 2);
    EXPECT_FLOAT_EQ(chara->color.w, 1.0f);
    EXPECT_FLOAT_EQ(chara->color2.x, 1.0f);
    EXPECT_FLOAT_EQ(chara->position().x, 4249.0f);
    EXPECT_FLOAT_EQ(chara->position().y, 6.0f);
    EXPECT_FLOAT_EQ(chara->position().z, 5344.0f);
    EXPECT_FLOAT_EQ(chara->yaw(), -2.1642082f);
    // One entry proves that the character was put into list 0 and not added twice.
    EXPECT_EQ(charasInScene(), 1u);
    EXPECT_EQ(scene->charaReceiver(), chara->currentEventExec());
    EXPECT_EQ(scene->cameraReceiver(), camera->eventExec());

    // The stage: both mills play motion 0 looped from the start of their own advance; the well
    // has no motion.
    VNFieldStage* stage = scene->stage();
    ASSERT_NE(stage, nullptr);
    EXPECT_TRUE(stage->isLoaded());
    EXPECT_EQ(manager->fieldStage, stage);
    const std::vector<VNFieldObject*>& parts = stage->parts().parts();
    ASSERT_EQ(parts.size(), 3u);
    // The first number drawn belongs to part 0, the second to part 1, so the mills do not turn in
    // step unless the draws agree.
    const float advances[2] = {advanceA, advanceB};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const MotionPlayState& play =
            parts[static_cast<std::size_t>(i)]->motionController.current();
        EXPECT_EQ(play.motion, 0);
        EXPECT_TRUE(play.loop);
        EXPECT_FLOAT_EQ(play.speed, 1.0f);
        EXPECT_FLOAT_EQ(play.start, 0.0f);
        EXPECT_FLOAT_EQ(play.end, length);
        // The advance can reach 9900, where neighbouring floats lie about 0.001 apart, so the
        // looped position cannot be compared more closely than this.
        EXPECT_NEAR(play.frame, titleLoopedFrame(advances[i], length), 1e-3f);
    }
    // A motion number of -1 stands for no motion playing.
    EXPECT_EQ(parts[2]->motionController.current().motion, -1);

    // The sky: the set that exists is loaded, the missing ones failed and stay empty; the
    // settings' sphere applies to it.
    VNModelLayerSet* sky = scene->sky();
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->layerCharacters[0].size(), 1u);
    for (int layer : {1, 2, 3}) {
        ASSERT_NE(sky->layerPackages[layer], nullptr);
        // A set whose file is missing still has its package object, in the failed state; only its
        // list of characters is empty.
        EXPECT_EQ(sky->layerPackages[layer]->state(), RESOURCE_FAILED);
        EXPECT_TRUE(sky->layerCharacters[layer].empty());
    }
    EXPECT_FALSE(sky->followCamera);
    // Lengths in the settings file are scaled by 100 on reading: the sphere's offset of 1 becomes
    // 100 here, and the area width of 7 becomes 700 below.
    EXPECT_FLOAT_EQ(sky->referencePosition.y, 100.0f);

    // The settings, and the "xCL_" lamp registered but off.
    EXPECT_FLOAT_EQ(stage->patternMap().areaWidth(), 700.0f);
    EXPECT_EQ(manager->lightList.directionalCount(), 1);
    // A lamp that is switched off stays in the list, so both still count, in the order of the
    // file.
    ASSERT_EQ(manager->lightList.pointCount(), 2);
    EXPECT_EQ(manager->lightList.pointLightName(0)->name, "lamp_xCL_a");
    EXPECT_FALSE(manager->lightList.pointLightName(0)->enabled);
    EXPECT_TRUE(manager->lightList.pointLightName(1)->enabled);

    // The environment: bound to the scene, on map 3 with the day's clear sky, which the next
    // update shows.
    EnvironmentManager* environment = scene->environment();
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(environment->camera(), camera);
    EXPECT_EQ(environment->sky(), sky);
    EXPECT_EQ(environment->scene(), manager);
    EXPECT_EQ(environment->mapIndex(), 3);
    EXPECT_EQ(environment->skyPreset(), EnvironmentManager::kSkyDayClear);
    // The blend starts almost finished, so the single update below is enough to bring the preset's
    // values into the scene.
    EXPECT_FLOAT_EQ(environment->blendFraction(), EnvironmentManager::kNearlyComplete);
    EXPECT_EQ(environment->partGroups().size(), 23u);
    scene->update(1.0f / 60.0f);
    // The day's clear sky is preset 6, so this is 0.07; the fog end two lines down is 0.07 * 100 =
    // 7.
    const float clear = titlePresetValue(EnvironmentManager::kSkyDayClear);
    EXPECT_FLOAT_EQ(manager->lightList.ambientLight().x, clear);
    EXPECT_FLOAT_EQ(manager->lightRegistry.findLight(0)->end, clear * 100.0f);
    EXPECT_FLOAT_EQ(sky->getLayerAlpha(0), clear) << "sphere_clear";
    // The environment's update must not switch the lamp on again after the build turned it off.
    EXPECT_FALSE(manager->lightList.pointLightName(0)->enabled) << "xCL_ hidden by day";
    EXPECT_TRUE(manager->lightList.pointLightName(1)->enabled);

    // A second build changes nothing.
    log.clear();
    // An empty log shows that the call returned before doing any work, so the pointers checked
    // above remain valid.
    scene->build(&postEffects);
    EXPECT_TRUE(log.empty());
}

// Only the field-map table is loaded. Stage, sky, settings and presets are all absent, and the
// scene has to build, run frames and tear down regardless.
TEST_F(TitleSceneTest, WithItsFilesMissingTheSceneStillRuns) {
    loadFieldTable();  // the sky's sets name files that do not exist
    build();
    ASSERT_TRUE(scene->isBuilt());
    EXPECT_NE(std::find(log.begin(), log.end(), "settings not read"), log.end());
    // The stage's package failed: a stage without terrain or parts.
    ASSERT_NE(scene->stage()->mapPackage(), nullptr);
    EXPECT_EQ(scene->stage()->mapPackage()->state(), RESOURCE_FAILED);
    EXPECT_EQ(scene->stage()->terrain(), nullptr);
    EXPECT_TRUE(scene->stage()->parts().parts().empty());
    ASSERT_NE(scene->sky(), nullptr);
    for (int layer : {0, 1, 2, 3}) {
        ASSERT_NE(scene->sky()->layerPackages[layer], nullptr);
        EXPECT_EQ(scene->sky()->layerPackages[layer]->state(), RESOURCE_FAILED);
        EXPECT_TRUE(scene->sky()->layerCharacters[layer].empty());
    }
    // The scene keeps its defaults where the settings would have spoken.
    EXPECT_EQ(scene->scene()->lightRegistry.findLight(0), nullptr);
    EXPECT_EQ(scene->scene()->lightList.pointCount(), 0);

    for (int frame = 0; frame < 3; ++frame) {
        scene->sway();
        scene->update(1.0f / 60.0f);
        scene->draw();
    }
    // Without the sky presets the environment writes nothing into the scene.
    EXPECT_EQ(scene->scene()->lightRegistry.findLight(0), nullptr);
    // The preset number is chosen even though there are no preset values to apply.
    EXPECT_EQ(scene->environment()->skyPreset(), EnvironmentManager::kSkyDayClear);
    scene->tearDown();
    EXPECT_FALSE(scene->isBuilt());
}

// The settings file is present and contains a sphere element, so the build has to cope with a
// setting that has no sky to go to.
TEST_F(TitleSceneTest, NoSkyWithoutTheFieldMapTable) {
    writeHost(kTownSettings, files_test::bytesOf(kTownSettingsText));
    build();
    ASSERT_TRUE(scene->isBuilt());
    EXPECT_EQ(scene->sky(), nullptr);
    EXPECT_NE(std::find(log.begin(), log.end(), "no sky"), log.end());
    EXPECT_EQ(scene->environment()->sky(), nullptr);
    scene->update(0.1f);
}

TEST_F(TitleSceneTest, TearDownInItsOrderLeavesNothing) {
    registerTown();
    loadFieldTable();
    registerSky();
    build();
    ASSERT_TRUE(scene->isBuilt());
    // A frame over the whole scene first.
    scene->sway();
    scene->update(1.0f / 60.0f);
    scene->draw();
    // Drops the lines of the build so that the comparison sees the tear-down alone.
    log.clear();
    scene->tearDown();
    // The order follows who points to whom. The environment holds the sky, camera and scene, so it
    // goes before them; the character leaves the scene's list while the scene still exists; the
    // scene refers to the stage, so the stage goes last.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "environment weather stopped, deleted", "sky released, deleted",
                       "stage light maps cleared", "character removed and released",
                       "camera deleted", "scene finalised, deleted", "stage released, deleted"}));
    EXPECT_FALSE(scene->isBuilt());
    EXPECT_EQ(scene->camera(), nullptr);
    EXPECT_EQ(scene->character(), nullptr);
    EXPECT_EQ(scene->stage(), nullptr);
    EXPECT_EQ(scene->sky(), nullptr);
    EXPECT_EQ(scene->environment(), nullptr);
    EXPECT_EQ(scene->charaReceiver(), nullptr);
    EXPECT_EQ(scene->cameraReceiver(), nullptr);
    EXPECT_EQ(liveCharaCount(), 0u);
    log.clear();
    // With nothing built, a second tear-down, an update and a draw have to return without a log
    // line.
    scene->tearDown();
    scene->update(0.1f);
    scene->draw();
    EXPECT_TRUE(log.empty());
}

TEST_F(TitleSceneTest, TheCharacterIsBuiltFromItsRowsAndModelPackage) {
    CharaDataTable* table = CharaDataTable::instance();
    ASSERT_NE(table, nullptr);
    // The chain runs from player character 2 to row 2, from its model 12 to base row 12, and from
    // there to the file "chara/m12/m12_model.vantor.gz". The edited rows are discarded when
    // TearDown destroys the table.
    table->rows[2].modelId = 12;
    table->rows[2].size = Vector4{1.1f, 1.2f, 1.3f, 0.0f};
    table->rows[2].high = 4.0f;
    table->baseRows[12].directory = "chara/m12";
    table->baseRows[12].fileHead = "m12";
    table->baseRows[12].model = "m12_model";
    // The package has to be registered before build(), which creates the character and looks the
    // model up by this name.
    VNResourceHandle* model = standardPackage("chara/m12/m12_model.vantor.gz", 5);
    ASSERT_NE(model, nullptr);
    held.push_back(model);

    build();
    Chara* chara = scene->character();
    ASSERT_NE(chara, nullptr);
    EXPECT_EQ(chara->modelId, 12);
    EXPECT_EQ(chara->resources.package, model);
    EXPECT_TRUE(chara->active);
    EXPECT_EQ(chara->parts.size(), 1u);
    // The row's height ends up as the y translation and its size as the scale of transform 2.
    EXPECT_FLOAT_EQ(chara->transforms[2].translation.y, 4.0f);
    EXPECT_FLOAT_EQ(chara->transforms[2].scale[2], 1.3f);
    EXPECT_FLOAT_EQ(chara->position().x, 4249.0f);
    // Six camera lines and two scene lines come first, so the character's line has index 8.
    ASSERT_GE(log.size(), 9u);
    EXPECT_EQ(log[8],
              "character 2 (model 12): raw motion 0, motion 47 not loaded, colours (1, 1, 1) 1, at "
              "(4249, 6, 5344) yaw -2.1642082, list 0");
    // Frames run over the loaded model.
    scene->update(1.0f / 30.0f);
    scene->update(1.0f / 30.0f);
    EXPECT_EQ(scene->character(), chara);
}

TEST_F(TitleSceneTest, ReleasingAndRecreatingTheCharacterLeavesOneInTheScene) {
    build();
    ASSERT_EQ(charasInScene(), 1u);
    EXPECT_EQ(scene->character()->charaId, 2);

    scene->releaseCharacter();
    EXPECT_EQ(scene->character(), nullptr);
    EXPECT_EQ(charasInScene(), 0u);
    EXPECT_EQ(liveCharaCount(), 0u);
    // The single entry comes from the release: the log was cleared in SetUp and the build added
    // nothing to it.
    EXPECT_EQ(charaRegistryLog(), std::vector<std::string>{"empty all"});

    // The costume changed meanwhile: the new character is the current player character.
    setEventFlagSilently(kEventFlagCharaMaster, 4);
    emptyAllCharaRegistries();
    // The id is read from the flag at creation, not remembered from the build, so the new
    // character is 4 and not 2.
    scene->createCharacter();
    ASSERT_NE(scene->character(), nullptr);
    EXPECT_EQ(scene->character()->charaId, 4);
    EXPECT_EQ(charasInScene(), 1u);
    // Creating again replaces the character: still one.
    scene->createCharacter();
    EXPECT_EQ(charasInScene(), 1u);
    EXPECT_EQ(liveCharaCount(), 1u);
    // One holder after two creations shows that the replaced character gave up its hold on the
    // registry.
    EXPECT_EQ(charaHolders(4), 1);
}

TEST_F(TitleSceneTest, SwayWithAFixedSeedGivesAFixedPathAndDriftsOnlyWhenCalled) {
    build();
    CameraC* controller = scene->camera()->controller();
    ASSERT_NE(controller, nullptr);
    // Taken before the sway, which turns its offset by this heading.
    const float heading = controller->getHeading();

    // Frames without sway leave the camera where it stands.
    for (int i = 0; i < 10; ++i) scene->update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(controller->getPoint(0).x, 4557.0f);
    EXPECT_FLOAT_EQ(scene->camera()->eye[0], 4557.0f);

    // The first sway from a seed: the three draws, the phases, and the offset turned by the
    // heading the view had.
    win32::srand(99);
    // The order of the draws is part of the result: the first drives phase A, the second phase B,
    // the third phase D.
    const float r1 = randomFloatRange(0.0f, 0.1f);
    const float r2 = randomFloatRange(0.0f, 1.0f);
    const float r3 = randomFloatRange(0.0f, 0.1f);
    win32::srand(99);
    scene->sway();
    // The phases start at 0, so after one call each equals its step, at most 0.1 * 0.04 = 0.004
    // radians.
    EXPECT_FLOAT_EQ(scene->phaseA(), r1 * 0.04f);
    EXPECT_FLOAT_EQ(scene->phaseD(), r3 * 0.04f);
    // The second draw moves phase B only when it is below 0.1: 0.05 gives a step of 0.002, while
    // 0.4 leaves the phase where it is.
    EXPECT_FLOAT_EQ(scene->phaseB(), r2 < 0.1f ? r2 * 0.04f : 0.0f);
    const float across = std::sin(scene->phaseA()) * 5.0f;
    // At phase 0 the cosine is 1, so the first sway already shifts the view by about 3 along the
    // heading and 4 upwards; the eye's height goes from 97 to about 101.
    const float along = std::cos(scene->phaseB()) * 3.0f;
    const Vector4 eye = controller->getPoint(0);
    const Vector4 lookAt = controller->getPoint(1);
    // Turns the offset by the heading: at heading 0 the x shift is the across part and the z shift
    // the along part. The tolerance allows for coordinates near 5000, where floats lie about
    // 0.0005 apart.
    EXPECT_NEAR(eye.x - 4557.0f, across * std::cos(heading) + along * std::sin(heading), 1e-3f);
    EXPECT_NEAR(eye.z - 5401.0f, along * std::cos(heading) - across * std::sin(heading), 1e-3f);
    EXPECT_NEAR(eye.y - 97.0f, std::cos(scene->phaseD()) * 4.0f, 1e-4f);
    // The look-at point moves by the same amount as the eye, so the view slides without turning.
    EXPECT_NEAR(lookAt.x - 4236.0f, eye.x - 4557.0f, 1e-3f);
    EXPECT_NEAR(lookAt.y - 111.0f, eye.y - 97.0f, 1e-4f);
    EXPECT_NEAR(lookAt.z - 5275.0f, eye.z - 5401.0f, 1e-3f);
    scene->update(1.0f / 60.0f);
    // The sway moves the controller's points; the camera's own eye follows with the next update.
    EXPECT_FLOAT_EQ(scene->camera()->eye[1], eye.y);

    // The same seed gives the same path in another scene.
    std::vector<Vector4> path;
    win32::srand(7);
    for (int i = 0; i < 50; ++i) {
        scene->sway();
        path.push_back(controller->getPoint(0));
    }
    TitleScene other;
    other.build(nullptr);
    ASSERT_TRUE(other.isBuilt());
    // The first scene had made one sway from seed 99 before its path began. The second repeats it
    // to bring its phases to the same values; seed 7 alone would not give the same path. Seeding
    // comes after the build so that draws made there cannot matter.
    win32::srand(99);
    other.sway();
    win32::srand(7);
    for (int i = 0; i < 50; ++i) {
        other.sway();
        const Vector4 p = other.camera()->controller()->getPoint(0);
        EXPECT_FLOAT_EQ(p.x, path[static_cast<std::size_t>(i)].x) << i;
        EXPECT_FLOAT_EQ(p.y, path[static_cast<std::size_t>(i)].y) << i;
    }
    other.tearDown();

    // The phases wrap above 2 pi and never leave 0..2 pi.
    float previousA = scene->phaseA();
    bool wrapped = false;
    // A step of phase A averages about 0.05 * 0.04 = 0.002, so 4000 calls cover about 8 radians,
    // enough to pass 2 pi once. The draws continue from seed 7, so the run repeats exactly.
    for (int i = 0; i < 4000; ++i) {
        scene->sway();
        wrapped = wrapped || scene->phaseA() < previousA;
        previousA = scene->phaseA();
        ASSERT_LE(scene->phaseA(), 6.2831855f);
        ASSERT_LE(scene->phaseB(), 6.2831855f);
        ASSERT_LE(scene->phaseD(), 6.2831855f);
        ASSERT_GE(scene->phaseA(), 0.0f);
    }
    EXPECT_TRUE(wrapped);
}

TEST_F(TitleSceneTest, NothingIsBuiltWhileTheProgramExits) {
    VNFramework framework;
    framework.exitRequested.store(1);
    // The town is registered so that the absence of a scene can only come from the exit request,
    // not from missing files.
    registerTown();
    postEffects.setHdrMode(3);
    build();
    EXPECT_FALSE(scene->isBuilt());
    EXPECT_EQ(scene->camera(), nullptr);
    // A build that ran would have set this to 0.
    EXPECT_EQ(postEffects.hdrMode(), 3);
    scene->createCharacter();
    scene->sway();
    scene->update(1.0f);
    scene->draw();
    scene->releaseCharacter();
    scene->tearDown();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(liveCharaCount(), 0u);
    // Even the release left the registries alone; with a character present it would have logged
    // "empty all".
    EXPECT_TRUE(charaRegistryLog().empty());
    EXPECT_FLOAT_EQ(scene->phaseA(), 0.0f);
}

}  // namespace
}  // namespace vantor::stage_test
