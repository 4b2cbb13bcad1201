// The field world's event commands and requests: the five-executor chain, the light colour
// wait, the command table (lights, visibility, encounters, the effect manager's share), the
// value queries and the request polls.
#include "field/world/fm_world_event.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/framework/last_location.h"
#include "app/modes/core/event_query_result.h"
#include "camera/camera/camera.h"
#include "camera/camera/event_exec_camera.h"
#include "camera/effect/effect_manager.h"
#include "event/services/event_area_services.h"
#include "field/chara/fm_animation_core.h"
#include "field/chara/fm_camera.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_animation.h"
#include "field/data/fm_data_enemy.h"
#include "field/element/fm_element_core.h"
#include "field/world/fm_portal_core.h"
#include "field/world/fm_world.h"
#include "field/world/fm_world_test_support.h"
#include "gfx/shader/shader_parameter_block.h"
#include "mix/recipeidea/recipe_idea_state.h"
#include "save/state/game_clock.h"
#include "save/state/user_data_knowledge.h"
#include "scene/manager/scene_manager.h"
#include "widgets/screen/contrast.h"
#include "widgets/screen/ipu_manager.h"

namespace fm_world_test {
namespace {

// Encounter rows as the battle area would draw them: the key times ten, plus one.
class RecordingBattle : public EventBattleServices {
public:
    // Keeps each key so a test can see what was looked up, and returns a value from which the key
    // can be recognised: key 4 gives 41. A negative key gives -1, meaning no rows.
    std::int32_t findEncounterByKey(std::int32_t key) override {
        keys.push_back(key);
        return key < 0 ? -1 : key * 10 + 1;
    }
    std::vector<std::int32_t> keys;
};

// The same small addend that fieldPointLight puts on the cut-off, needed to reproduce its falloff.
constexpr float kEpsilon = 1.1920929e-7f;

class WorldEventTest : public WorldTest {
protected:
    // Dereferences the stage and its scene without a test, so the world must have entered a map
    // first.
    vantor::VNSceneManager& scene() { return *world->stageCore()->sceneManager(); }
    // Goes through the whole chain rather than straight to the executor. The chain returns true
    // only when the event executor or the camera took the command, so asserting the result also
    // proves that the command was taken.
    bool run(const EventCommand& cmd) { return world->dispatchContinue(0.0f, cmd); }
};

// ---- The chain ---------------------------------------------------------------------------------

TEST_F(WorldEventTest, ACommandIsOfferedToTheFiveExecutorsInOrder) {
    // The element executor has no value of its own because no row below is aimed at it.
    enum Taker { kWorld, kCamera, kContrast, kPictures, kNobody };
    struct Case {
        const char* name;
        EventCommand cmd;
        bool cameraActive;
        bool accepted;
        Taker taker;  // whose queue holds the command after dispatchStart
    };
    const std::vector<Case> cases = {
        {"a world command", {0x71000006}, true, true, kWorld},
        {"a camera command", {0x74000002, 1}, true, true, kCamera},
        {"a camera command without a camera", {0x74000002, 1}, false, false, kNobody},
        {"an overlay command",
         {ECT_CONTRAST_SET, CONTRAST_TYPE_FIELDMAP, 0, 100},
         true,
         true,
         kContrast},
        {"a picture command", {ECT_IPU_SHOW, 5}, true, true, kPictures},
        {"nobody's command", {0x12345678}, true, false, kNobody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts with a fresh world, so a command queued by the row before cannot spoil
        // the queue sizes.
        world.reset();
        FMWorld& w = makeWorld();
        // Without its camera the world leaves the camera executor out of the chain, and the same
        // command then finds no taker.
        if (!c.cameraActive) w.fieldCamera()->destroyCamera();
        // The overlay and picture rows show the difference between the two calls: acceptsCommand
        // is true for them while dispatchStart is false.
        EXPECT_EQ(w.acceptsCommand(c.cmd), c.accepted);
        // dispatchStart answers true only for the first two executors.
        EXPECT_EQ(w.dispatchStart(c.cmd), c.taker == kWorld || c.taker == kCamera);
        EXPECT_EQ(w.eventAdapter()->queue.size(), c.taker == kWorld ? 1u : 0u);
        if (c.cameraActive) {
            EXPECT_EQ(w.fieldCamera()->camera()->eventExec()->queue.size(),
                      c.taker == kCamera ? 1u : 0u);
        }
        EXPECT_EQ(w.contrast()->queue.size(), c.taker == kContrast ? 1u : 0u);
        EXPECT_EQ(w.pictureLayer()->queue.size(), c.taker == kPictures ? 1u : 0u);
        // The queues run in the chain's order and the world's commands finish at once.
        w.runQueue(0.0f);
        // A step of zero time is enough, because these commands do not wait for anything.
        EXPECT_TRUE(w.eventAdapter()->queue.isEmpty());
    }
}

TEST_F(WorldEventTest, TheLightColourWaitEndsWithTheColourCurve) {
    FMWorld& w = enterPlain();
    const EventCommand wait{0x71000024};
    EXPECT_FALSE(w.acceptsCommand(wait)) << "answered by the world, executed by nobody";
    bool done = false;
    // True means that the world answered the question; whether the wait is over is told by the
    // flag alone.
    EXPECT_TRUE(w.queryWait(wait, done));
    EXPECT_TRUE(done) << "no curve runs";
    // Red at half over 0.5 s.
    ASSERT_TRUE(run({0x71000023, 64, 0, 0, 128, 50, 0}));
    // Must be cleared by hand before each check that expects an unfinished wait, since queryWait
    // never lowers it.
    done = false;
    EXPECT_TRUE(w.queryWait(wait, done));
    EXPECT_FALSE(done);
    // Half of the 0.5 seconds has passed, so the curve still runs.
    w.stageCore()->update(0.25f);
    EXPECT_TRUE(w.queryWait(wait, done));
    EXPECT_FALSE(done);
    // The time is now 0.55 seconds, past the end, and the colour rests on its target of 64 / 128 =
    // 0.5.
    w.stageCore()->update(0.3f);
    EXPECT_FLOAT_EQ(w.stageCore()->stageColor().x, 0.5f);
    // One more update is made before the wait is expected to be over.
    w.stageCore()->update(0.1f);
    EXPECT_TRUE(w.queryWait(wait, done));
    EXPECT_TRUE(done);
    // Setting the colour at once stops a curve.
    ASSERT_TRUE(run({0x71000023, 0, 0, 0, 128, 100, 0}));
    ASSERT_TRUE(run({0x71000022, 128, 64, 0, 128}));
    // The assignment yields the variable itself, so it is cleared and passed by reference in a
    // single expression.
    EXPECT_TRUE(w.queryWait(wait, done = false));
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(w.stageCore()->stageColor().y, 0.5f);
}

// ---- The command table ----------------------------------------------------------------------

TEST_F(WorldEventTest, APointLightCommandWithOneWordTakesSlotZeroAndEveryDefault) {
    // A command reads the stage's scene, so a map must be entered before the first one runs.
    enterPlain();
    ASSERT_TRUE(run({0x71000037}));
    const vantor::VNPointLight* light = scene().lightList.pointLight(0);
    ASSERT_NE(light, nullptr);
    // The default cut-off is 0.1, and the default range is 100 * 100 = 10000. The expected falloff
    // is therefore close to 0.9 / (0.1 * 1e8) = 9e-8.
    const float c = 0.1f + kEpsilon;
    const float r2 = 10000.0f * 10000.0f;
    EXPECT_FLOAT_EQ(light->attenuation.x, 1.0f);
    EXPECT_FLOAT_EQ(light->attenuation.y, 0.01f);
    EXPECT_FLOAT_EQ(light->attenuation.z, (1.0f - c * 1.0f) / (c * r2));
    EXPECT_FLOAT_EQ(light->attenuation.w, r2);
    EXPECT_FLOAT_EQ(light->color.w, 1.0f);
    EXPECT_FLOAT_EQ(light->position.x, 0.0f);

    // Every argument: slot 3 at (1, 2, 3) m, colours in 1/128, strength 0.5, value 0.02, cut-off
    // 0.2, range 5.
    ASSERT_TRUE(run({0x71000037, 3, 100, 200, 300, 128, 64, 0, 0, 0, 128, 500, 20, 200, 500}));
    // The pointer is fetched again because this command wrote to another slot.
    light = scene().lightList.pointLight(3);
    ASSERT_NE(light, nullptr);
    const float c3 = 0.2f + kEpsilon;
    // The range word 500 is divided by 100 and multiplied by 100, which leaves 500. With cut-off
    // 0.2 and strength 0.5 the falloff is about 0.9 / (0.2 * 250000) = 1.8e-5.
    const float r3 = 500.0f * 500.0f;
    EXPECT_FLOAT_EQ(light->position.y, 2.0f);
    EXPECT_FLOAT_EQ(light->color.y, 0.5f);
    EXPECT_FLOAT_EQ(light->color2.z, 1.0f);
    EXPECT_FLOAT_EQ(light->attenuation.x, 0.5f);
    EXPECT_FLOAT_EQ(light->attenuation.y, 0.02f);
    EXPECT_FLOAT_EQ(light->attenuation.z, (1.0f - c3 * 0.5f) / (c3 * r3));
    EXPECT_FLOAT_EQ(light->attenuation.w, r3);
}

TEST_F(WorldEventTest, ALightSlotOutsideTheScenesListIsIgnored) {
    enterPlain();
    // A copy and not a pointer, so that a write to slot 7 would show up in the comparison. Slot 7
    // is the last one; 8 is the first outside.
    const vantor::VNPointLight before = *scene().lightList.pointLight(7);
    const std::int32_t pointsBefore = scene().lightList.pointCount();
    // Covers the first slot past the end, one far beyond it and a negative one.
    for (std::int32_t slot : {8, 100, -1}) {
        SCOPED_TRACE(slot);
        // The command is still taken and reported as handled; only its write is dropped.
        ASSERT_TRUE(run({0x71000037, slot, 100, 200, 300}));
        ASSERT_TRUE(run({0x7100002b, slot, 128, 0, 0, 0, 0}));
        EXPECT_EQ(scene().lightList.pointCount(), pointsBefore) << "nothing appended";
        EXPECT_FLOAT_EQ(scene().lightList.pointLight(7)->position.x, before.position.x);
    }
    // The directional list is shorter than the point light list: slot 2, valid for a point light,
    // is already outside it.
    ASSERT_TRUE(run({0x7100002b, 2, 128, 0, 0, 0, 0}));
    EXPECT_EQ(scene().lightList.directionalLight(2), nullptr) << "two directional slots";
}

TEST_F(WorldEventTest, TheDirectionalLightPointsFromPitchAndYaw) {
    enterPlain();
    struct Case {
        std::int32_t pitch, yaw;  // 1/100 degree
        float x, y, z;
    };
    // The last row combines both turns: pitch 45 degrees gives y = -0.7071, and yaw 180 degrees
    // flips z to -0.7071 while x stays at 0.
    const Case cases[] = {
        {0, 0, 0.0f, 0.0f, 1.0f},
        {9000, 0, 0.0f, -1.0f, 0.0f},
        {0, 9000, 1.0f, 0.0f, 0.0f},
        {0, -9000, -1.0f, 0.0f, 0.0f},
        {4500, 18000, 0.0f, -0.70710678f, -0.70710678f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pitch) + " " + std::to_string(c.yaw));
        ASSERT_TRUE(run({0x7100002b, 1, 128, 64, 32, c.pitch, c.yaw}));
        const vantor::VNDirectionalLight* light = scene().lightList.directionalLight(1);
        ASSERT_NE(light, nullptr);
        // Compared with a tolerance because the sine and cosine of these angles do not come out
        // exactly 0 or 1 in single precision.
        EXPECT_NEAR(light->direction.x, c.x, 1e-5f);
        EXPECT_NEAR(light->direction.y, c.y, 1e-5f);
        EXPECT_NEAR(light->direction.z, c.z, 1e-5f);
        // The green word 64 is 64 / 128 = 0.5. The command has no alpha word, so alpha is 1.
        EXPECT_FLOAT_EQ(light->color.y, 0.5f);
        EXPECT_FLOAT_EQ(light->color.w, 1.0f);
    }
}

TEST_F(WorldEventTest, TheResetsRestoreTheStoredLightsAndIgnoreSlotsBeyondThem) {
    FMWorld& w = enterPlain();
    FMPortalCore::StoredLights& stored = w.stageCore()->storedLights();
    // A single directional light and a single point light are stored, so slot 1 of either kind has
    // nothing to be restored from.
    stored.directionalColors = {{0.25f, 0.5f, 0.75f, 1.0f}};
    stored.directionalDirections = {{0.0f, -1.0f, 0.0f, 0.0f}};
    FMPortalCore::StoredLights::Point point;
    point.position = {5.0f, 6.0f, 7.0f, 1.0f};
    point.strength = 2.0f;
    point.rangeSquared = 9.0f;
    stored.points = {point};
    stored.ambient = {0.1f, 0.2f, 0.3f, 1.0f};
    stored.charaLightColor = {0.4f, 0.4f, 0.4f, 0.2f};
    stored.pointLightStrength = {0.6f, 0.0f, 0.0f, 0.0f};
    stored.extraVector1 = {1.0f, 2.0f, 3.0f, 0.0f};
    // Without this flag the restore of record 0 does nothing and the last two checks would see the
    // command's values.
    stored.hasRecord0 = true;
    stored.record0[0] = 7.0f;
    stored.record0ColorA = {0.5f, 0.5f, 0.5f, 1.0f};

    // Changed by the commands ...
    ASSERT_TRUE(run({0x7100002b, 0, 128, 128, 128, 0, 0}));
    // Slot 1 is set to white here. It must still be white after the resets, which shows that a
    // reset beyond the stored lights writes nothing.
    ASSERT_TRUE(run({0x7100002b, 1, 128, 128, 128, 0, 0}));
    ASSERT_TRUE(run({0x71000037, 0, 100}));
    ASSERT_TRUE(run({0x71000037, 1, 100}));
    ASSERT_TRUE(run({0x7100002d, 64, 64, 64}));
    EXPECT_FLOAT_EQ(scene().lightList.ambientLight().x, 0.5f);
    ASSERT_TRUE(run({0x71000033, 90, 80, 70, 10}));
    // The character light takes hundredths, so 90 is 0.9; the ambient light above takes 1/128, so
    // 64 is 0.5.
    EXPECT_FLOAT_EQ(scene().charaLight.lightColor.x, 0.9f);
    ASSERT_TRUE(run({0x71000039}));
    EXPECT_FLOAT_EQ(scene().charaLight.pointLightStrength.x, 0.3f) << "the default strength";
    ASSERT_TRUE(run({0x7100002f, 100, 200, 300}));
    EXPECT_FLOAT_EQ(w.extraLightVectors[0].z, 3.0f);
    ASSERT_TRUE(run({0x71000029, 10, 20, 30, 40, 50, 128, 0, 0, 0, 128, 0}));
    ASSERT_NE(scene().lightRegistry.findLight(0), nullptr);
    // Word 4 is 40 and gives 0.4. The second colour starts at word 9, so the 128 in word 10 is its
    // green part.
    EXPECT_FLOAT_EQ(scene().lightRegistry.findLight(0)->mieG, 0.4f);
    EXPECT_FLOAT_EQ(scene().lightRegistry.findLight(0)->rayleighColor.y, 1.0f);

    // ... and restored from what the stage stored.
    for (const EventCommand& reset :
         {EventCommand{0x7100002c, 0}, EventCommand{0x7100002c, 1}, EventCommand{0x71000038, 0},
          EventCommand{0x71000038, 1}, EventCommand{0x7100002e}, EventCommand{0x71000034},
          EventCommand{0x7100003a}, EventCommand{0x71000030}, EventCommand{0x7100002a}})
        ASSERT_TRUE(run(reset));
    // Each stored value differs from what the command wrote before, so this light can only have
    // come from the store.
    EXPECT_FLOAT_EQ(scene().lightList.directionalLight(0)->color.x, 0.25f);
    EXPECT_FLOAT_EQ(scene().lightList.directionalLight(0)->direction.y, -1.0f);
    EXPECT_FLOAT_EQ(scene().lightList.directionalLight(1)->color.x, 1.0f) << "beyond the stored";
    EXPECT_FLOAT_EQ(scene().lightList.pointLight(0)->position.y, 6.0f);
    // The stored strength goes straight into the first attenuation component, with no new
    // calculation.
    EXPECT_FLOAT_EQ(scene().lightList.pointLight(0)->attenuation.x, 2.0f);
    EXPECT_FLOAT_EQ(scene().lightList.pointLight(1)->position.x, 1.0f) << "beyond the stored";
    EXPECT_FLOAT_EQ(scene().lightList.ambientLight().z, 0.3f);
    EXPECT_FLOAT_EQ(scene().charaLight.lightColor.x, 0.4f);
    EXPECT_FLOAT_EQ(scene().charaLight.pointLightStrength.x, 0.6f);
    EXPECT_FLOAT_EQ(w.extraLightVectors[0].z, 3.0f);
    EXPECT_FLOAT_EQ(w.extraLightVectors[0].x, 1.0f);
    // The command had set 0.1 here; 7 is the first float of the stored record.
    EXPECT_FLOAT_EQ(scene().lightRegistry.findLight(0)->start, 7.0f);
    EXPECT_FLOAT_EQ(scene().lightRegistry.findLight(0)->mieColor.x, 0.5f);
}

TEST_F(WorldEventTest, TheCharacterLightCommandsReachTheShaders) {
    enterPlain();
    ASSERT_TRUE(run({0x71000035, 10, 20, 30, 40}));
    mgfx::CShader* shader = vantor::getShaderByName("V9E");
    ASSERT_NE(shader, nullptr);
    // The parameter is found by the name the command writes to, so a changed name on either side
    // makes the lookup fail and stops the test at the next assertion.
    const std::int32_t rim =
        mgfx::findShaderParameterIndex(shader->ownBlock()->m_table, "atCharaRimLightColor");
    ASSERT_GE(rim, 0);
    // Word 3 is 30, so the third component must be 0.3 in the shader's own block. The scene's copy
    // is checked separately below, because the command updates both places.
    EXPECT_FLOAT_EQ(shader->ownBlock()->slot(static_cast<std::uint32_t>(rim))->value.f[2], 0.3f);
    EXPECT_FLOAT_EQ(scene().charaLight.rimLightColor.w, 0.4f);
}

TEST_F(WorldEventTest, TheOtherCommandsOfTheTable) {
    // One part carries the tag that the visibility commands look for and the other does not.
    FMWorld& w = enterPlain({z64test::placementInstance("gate_xEV_1", {1.0f, 0.0f, 0.0f}),
                             z64test::placementInstance("wheel_3", {4.0f, 0.0f, 0.0f})});
    vantor::VNFieldObject* gate = w.stageCore()->fieldStage()->parts().findPartByName("gate_xEV_1");
    vantor::VNFieldObject* wheel = w.stageCore()->fieldStage()->parts().findPartByName("wheel_3");
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(wheel, nullptr);
    // Tagged parts start hidden, so the show command below has something to change.
    ASSERT_FALSE(gate->visible);
    ASSERT_TRUE(run({0x7100000a, 1}));
    EXPECT_TRUE(gate->visible);
    ASSERT_TRUE(run({0x71000025}));
    EXPECT_FALSE(gate->visible) << "hidden by default";

    FMCharacterCore& characters = *w.elementCore()->characterCore();
    // Drops the calls recorded while the map was entered, so that the list below holds only what
    // the two commands caused.
    characters.calls.clear();
    ASSERT_TRUE(run({0x71000006}));
    ASSERT_TRUE(run({0x7100003b, 1}));
    EXPECT_EQ(
        characters.calls.lines(),
        (std::vector<std::string>{"removeAllEnemySymbols", "clearPeople", "setEnemiesWaiting 1"}));
    // Map animation 3 holds the wheel; the command stores its values (hundredths) in the part.
    const FieldMotionDefaults record{-1, nullptr, 0.0f, 6.0f, 1.0f, 0, 0, 0, 0};
    // Ties animation number 3 to the wheel. Without this the lookup in the command finds nothing
    // and the part stays as it was.
    w.animationCore()->addAnimationParts(3, "wheel", record, w.stageCore()->fieldStage());
    // Words 2 to 4 are hundredths: 100, 250 and 200 become start 1, end 2.5 and speed 2. Word 5
    // switches the animated flag on.
    ASSERT_TRUE(run({0x71000011, 3, 100, 250, 200, 1, 0}));
    EXPECT_FLOAT_EQ(wheel->animationStart, 1.0f);
    EXPECT_FLOAT_EQ(wheel->animationEnd, 2.5f);
    EXPECT_FLOAT_EQ(wheel->animationSpeed, 2.0f);
    EXPECT_TRUE(wheel->animated);
    ASSERT_TRUE(run({0x71000011, 4, 0, 0, 100, 0, 0})) << "a number without parts";
    // With only the number given, the other values are overwritten by their defaults and do not
    // keep what the last command set.
    ASSERT_TRUE(run({0x71000011, 3}));
    EXPECT_FLOAT_EQ(wheel->animationStart, 0.0f) << "the defaults";
    EXPECT_FLOAT_EQ(wheel->animationEnd, 0.0f);
    EXPECT_FLOAT_EQ(wheel->animationSpeed, 1.0f);
    EXPECT_FALSE(wheel->animated);

    // Encounters: the group and the rows of a key, each with a repeat pass.
    RecordingBattle battle;
    // Puts the recording services in place for this test, so that the key lookup of the second
    // encounter command reaches them.
    ScopedEventBattleServices scopedBattle(&battle);
    ASSERT_TRUE(run({0x77160019, 12}));
    EXPECT_EQ(w.encounterGroup, 12);
    EXPECT_TRUE(link.repeat);
    // Lowered again so that the next check proves that the second command raises the flag by
    // itself.
    link.repeat = false;
    ASSERT_TRUE(run({0x77160002, 4}));
    // Key 4 gives 4 * 10 + 1 = 41 in the recording services.
    EXPECT_EQ(w.encounterRows, 41);
    EXPECT_TRUE(link.repeat);
    ASSERT_TRUE(run({0x7800000d}));
    // The flag belongs to the mode link; the command takes no arguments and touches nothing in the
    // world.
    EXPECT_TRUE(link.commandFlag);
    // Accepted without effect.
    for (std::int32_t code : {0x71000015, 0x7100001d, 0x71000027, 0x74300003})
        EXPECT_TRUE(run({code})) << std::hex << code;
}

// Map entry hands the stage's looping, breakable and glowing parts to the animation core; the
// world's unload forgets them with the stage.
TEST_F(WorldEventTest, TheStagesTaggedPartsReachTheAnimationCoreUntilTheStageGoes) {
    // The untagged post is there to be left out: the lists are compared whole, so it would make a
    // check fail if it were picked up.
    FMWorld& w = enterPlain({z64test::placementInstance("mill_xAM_", {1.0f, 0.0f, 0.0f}),
                             z64test::placementInstance("rock_xBK_", {2.0f, 0.0f, 0.0f}),
                             z64test::placementInstance("lamp_xGL_", {3.0f, 0.0f, 0.0f}),
                             z64test::placementInstance("post", {4.0f, 0.0f, 0.0f})});
    const vantor::VNMapPartSet& parts = w.stageCore()->fieldStage()->parts();
    FMAnimationCore* animations = w.animationCore();
    ASSERT_NE(animations, nullptr);
    EXPECT_EQ(FMAnimationCore::instance(), animations);
    using Parts = std::vector<vantor::VNFieldObject*>;
    // Compares pointers, so the core must hold the stage's own parts. That is why the lists have
    // to be emptied before the stage goes.
    EXPECT_EQ(animations->loopParts(), Parts{parts.findPartByName("mill_xAM_")});
    EXPECT_EQ(animations->breakParts(), Parts{parts.findPartByName("rock_xBK_")});
    EXPECT_EQ(animations->glowParts(), Parts{parts.findPartByName("lamp_xGL_")});

    // The animation core outlives the unload and is read again below, now without parts.
    w.unload();
    EXPECT_TRUE(animations->loopParts().empty());
    EXPECT_TRUE(animations->breakParts().empty());
    EXPECT_TRUE(animations->glowParts().empty());
}

TEST_F(WorldEventTest, AnUnknownCodeIsNotTakenButExecutesThroughTheEffectManager) {
    FMWorld& w = enterPlain();
    const EventCommand effectAdd{0x73000026, 5, 1, 12};
    // The code is in neither table, so the chain would pass this command by. It is therefore
    // handed to the executor directly below.
    EXPECT_FALSE(w.eventAdapter()->acceptsCommand(effectAdd));
    EXPECT_FALSE(FMWorldEvent::isAcceptedCode(0x12345678));
    // Falls into the default branch of execute, which passes it to the effect manager and returns
    // true whatever comes of it.
    EXPECT_TRUE(w.eventAdapter()->execute(effectAdd));
    EXPECT_EQ(effects->effectManager()->eventSlot(5), -1) << "the skipped add holds no effect";
    // The finished test is the effect manager's: commands it does not wait on are done.
    EXPECT_TRUE(w.eventAdapter()->isFinished(0.0f, {0x71000006}));
    EXPECT_TRUE(w.eventAdapter()->isFinished(0.0f, {0x73000027, 5}));
}

// ---- Value queries ---------------------------------------------------------------------------

TEST_F(WorldEventTest, ValueQueriesAnswerForCharactersThatExist) {
    FMWorld& w = enterPlain();
    FMCharacterCore& characters = *w.elementCore()->characterCore();
    const std::int32_t id = characters.getPlayerCharaId();
    characters.setPlayerPosition({300.0f, 0.0f, -200.0f, 0.0f});
    // Needed before the screen queries, which project through this camera.
    w.update(1.0f / 60.0f);  // the camera takes its place behind the player
    EventQueryResult result;
    ASSERT_TRUE(w.queryValue({0x76000001}, &result));
    EXPECT_EQ(result.object, effects->effectManager());
    // Cleared between the queries, so that values left by the last answer cannot make the next
    // check pass.
    result.init();
    ASSERT_TRUE(w.queryValue({0x7600000a, id}, &result));
    EXPECT_FLOAT_EQ(result.position(0), 300.0f);
    EXPECT_FLOAT_EQ(result.position(2), -200.0f);
    result.init();
    ASSERT_TRUE(w.queryValue({0x7600000b, id}, &result));
    // The expected value is taken from the character itself, so the check does not depend on the
    // model.
    EXPECT_FLOAT_EQ(result.position(1), characters.getPlayer()->getModelVector().y);
    // Screen positions through the game camera, the offset (hundredths) added first.
    Camera& camera = *w.fieldCamera()->camera();
    const Vector4 anchor = characters.getPlayer()->getAnchorPosition(2);
    const Vector4 plain = projectToScreen(camera, anchor);
    // Words 1000, -2000 and 3000 in the query below are hundredths and stand for this offset of
    // 10, -20 and 30.
    const Vector4 moved =
        projectToScreen(camera, {anchor.x + 10.0f, anchor.y - 20.0f, anchor.z + 30.0f, anchor.w});
    // Makes sure that the offset really moves the point on the screen; otherwise the two screen
    // queries could not be told apart.
    ASSERT_NE(plain.x, moved.x);
    result.init();
    ASSERT_TRUE(w.queryValue({0x76000009, id, 2}, &result));
    EXPECT_FLOAT_EQ(result.position(0), plain.x);
    EXPECT_FLOAT_EQ(result.position(1), plain.y);
    result.init();
    ASSERT_TRUE(w.queryValue({0x76000011, id, 2, 1000, -2000, 3000}, &result));
    EXPECT_FLOAT_EQ(result.position(0), moved.x);
    EXPECT_FLOAT_EQ(result.position(1), moved.y);
    result.init();
    EXPECT_TRUE(w.queryValue({0x76000019}, &result));
    EXPECT_TRUE(result.answered());

    // These four codes all need a character, and the id 9999 belongs to none, so the result has to
    // stay unanswered.
    for (std::int32_t code : {0x76000009, 0x76000011, 0x7600000a, 0x7600000b}) {
        result.init();
        EXPECT_FALSE(w.queryValue({code, 9999}, &result)) << std::hex << code;
        EXPECT_FALSE(result.answered());
    }
    // This code counts as a query, and the character exists, but answerQuery has no value for it
    // and returns false.
    EXPECT_FALSE(w.queryValue({0x76000012, id}, &result));
}

// ---- Polls ------------------------------------------------------------------------------------

TEST_F(WorldEventTest, UseItemRequestsPushTheirStateAndEveryPollEmptiesTheQueue) {
    FMWorld& w = makeWorld();
    struct Case {
        std::uint16_t item;
        const char* request;  // null: none
        const char* state;    // the state on top after the poll; null: none pushed
    };
    const Case cases[] = {{356, "requestUseItemUprate", "FMStateUseItemUprate"},
                          {357, "requestUseItemTent", "FMStateUseItemTent"},
                          {358, "requestUseItemReturn", "FMStateUseItemReturn"},
                          {359, "requestUseItemAliveCart", "FMStateUseItemAliveCart"},
                          {360, "requestUseItemClearDrop", "FMStateUseItemClearDrop"},
                          {361, nullptr, nullptr},
                          {0, nullptr, nullptr}};
    // An empty queue gives no request.
    EXPECT_FALSE(w.pollUseItemRequest());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The item of the row goes in first and a 356 behind it. Only the first may be acted on,
        // and the second must vanish with the queue.
        vantor::ItemInstance first;
        first.itemId = static_cast<std::int16_t>(c.item);
        vantor::ItemInstance second;
        second.itemId = 356;
        w.pushUseItemRequest(first, 77);
        w.pushUseItemRequest(second, 1);
        EXPECT_EQ(w.useItemQueue().front().userCharaId, 77);
        EXPECT_EQ(w.useItemQueue().front().count, 1);
        ASSERT_EQ(w.useItemQueue().size(), 2u);
        // Taken just before the poll, so that a row without a request can show that no state was
        // pushed.
        const std::size_t depth = states->depth();
        EXPECT_EQ(w.pollUseItemRequest(), c.request != nullptr);
        if (c.state != nullptr) {
            ASSERT_NE(states->top(), nullptr);
            EXPECT_STREQ(states->top()->className(), c.state);
        } else {
            EXPECT_EQ(states->depth(), depth);
        }
        // Holds for the items without a field use as well, because the queue is emptied before the
        // id is looked at.
        EXPECT_TRUE(w.useItemQueue().empty());
        if (c.request != nullptr) {
            EXPECT_GE(states->requestCount(c.request), 1);
        }
    }
    // The 356 queued second in each row never led to a request; the single one comes from the
    // first row.
    EXPECT_EQ(states->requestCount("requestUseItemUprate"), 1) << "361 pushed nothing";
}

TEST_F(WorldEventTest, TheHomeChecksDisarmAsTheirPollsSay) {
    FMWorld& w = makeWorld();
    ASSERT_TRUE(w.changeMap(0));
    // The present: disarmed whether or not a collect tag is due; the state gets (tag, friend).
    w.presentCheckArmed = true;
    w.presentPerson = 4;
    // No present is due, yet the poll must lower the flag all the same.
    w.presentValue = -1;
    EXPECT_FALSE(w.pollPresentReturnRequest());
    EXPECT_FALSE(w.presentCheckArmed);
    w.presentCheckArmed = true;
    w.presentValue = 2;
    EXPECT_TRUE(w.pollPresentReturnRequest());
    EXPECT_FALSE(w.presentCheckArmed);
    EXPECT_EQ(states->lastRequest("requestPresentReturn")->args, (std::vector<std::int32_t>{2, 4}));
    // The value is still 2, but the flag fell with the request, so the poll stays quiet until it
    // is armed again.
    EXPECT_FALSE(w.pollPresentReturnRequest()) << "once";
    EXPECT_EQ(states->requestCount("requestPresentReturn"), 1);
    // Auto-replenish: armed until a replenish is due.
    w.autoReplenishCheckArmed = true;
    EXPECT_FALSE(w.pollShopAutoRepRequest());
    // The opposite of the present check: nothing was due, so it goes on waiting.
    EXPECT_TRUE(w.autoReplenishCheckArmed);
    fieldWorldHooks().replenishDue = true;
    EXPECT_TRUE(w.pollShopAutoRepRequest());
    EXPECT_FALSE(w.autoReplenishCheckArmed);
    EXPECT_FALSE(w.pollShopAutoRepRequest());
    // The container: nothing to give up disarms it.
    w.containerCheckArmed = true;
    // The poll answers false here but has used up the arming, so it must be armed again for the
    // next step.
    EXPECT_FALSE(w.pollThrowContainerRequest());
    EXPECT_FALSE(w.containerCheckArmed);
    w.containerCheckArmed = true;
    fieldWorldHooks().containerItemsToGiveUp = 2;
    EXPECT_TRUE(w.pollThrowContainerRequest());
    EXPECT_EQ(states->requestCount("requestThrowContainer"), 1);
    // Recipe ideas: evaluated once per arming.
    const std::int32_t evaluations = recipeIdeaEvaluations();
    w.recipeIdeaCheckArmed = true;
    EXPECT_FALSE(w.pollRecipeIdeaLearnRequest());
    EXPECT_EQ(recipeIdeaEvaluations(), evaluations + 1);
    // No longer armed, so the count must not rise again.
    EXPECT_FALSE(w.pollRecipeIdeaLearnRequest());
    EXPECT_EQ(recipeIdeaEvaluations(), evaluations + 1);
    // The result flag alone is not enough; the check must be armed again for the poll to look at
    // it.
    fieldWorldHooks().recipeIdeaNewResult = true;
    w.recipeIdeaCheckArmed = true;
    EXPECT_TRUE(w.pollRecipeIdeaLearnRequest());
    EXPECT_EQ(states->requestCount("requestRecipeIdea"), 1);

    // Away from home the other checks stay armed; a return present due there is dropped.
    registerPlain();
    // The checks are armed after the map change, so that entering the map has no part in the
    // result.
    ASSERT_TRUE(w.changeMap(kPlainMap));
    w.presentCheckArmed = w.autoReplenishCheckArmed = w.containerCheckArmed = true;
    w.recipeIdeaCheckArmed = true;
    w.presentValue = 2;
    EXPECT_FALSE(w.pollPresentReturnRequest());
    EXPECT_FALSE(w.pollShopAutoRepRequest());
    EXPECT_FALSE(w.pollThrowContainerRequest());
    EXPECT_FALSE(w.pollRecipeIdeaLearnRequest());
    EXPECT_TRUE(w.autoReplenishCheckArmed && w.containerCheckArmed && w.recipeIdeaCheckArmed);
    // Unlike the other three, the present check is given up away from home, and the request count
    // below stays at one.
    EXPECT_FALSE(w.presentCheckArmed);
    EXPECT_EQ(states->requestCount("requestPresentReturn"), 1);
}

TEST_F(WorldEventTest, TheCalendarWaitsUntilPeriodZero) {
    struct Case {
        std::int32_t hour, minute, startHour, startMinute, hours, minutes;
    };
    // The row from 7:10 to 6:00 needs both steps: the hour difference -1 becomes 23, then one hour
    // is borrowed, giving 22 hours and 60 - 10 = 50 minutes.
    const Case cases[] = {
        {23, 30, 6, 0, 6, 30}, {5, 50, 6, 0, 0, 10},  {6, 0, 6, 0, 0, 0},
        {7, 10, 6, 0, 22, 50}, {23, 30, 5, 1, 5, 31}, {0, 0, 5, 1, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
        // Start values that no row expects, so both outputs must really be written.
        std::int32_t hours = -1;
        std::int32_t minutes = -1;
        calendarWaitUntil(c.hour, c.minute, c.startHour, c.startMinute, hours, minutes);
        EXPECT_EQ(hours, c.hours);
        EXPECT_EQ(minutes, c.minutes);
    }

    // The poll: at home, come from an ordinary place, at night.
    FMWorld& w = makeWorld();
    ASSERT_TRUE(w.changeMap(0));
    // Sets time and period separately; the poll decides by the period and uses the time only for
    // the length of the wait.
    setClockTime(23, 30);
    setTimeZone(3);
    setLastLocation(-1, 0, 0);
    EXPECT_FALSE(w.pollCalendarRequest()) << "no last location";
    // Kind 0 with map 0 is one of the excluded places, so the poll refuses although it is night.
    setLastLocation(0, 0, 0);
    EXPECT_FALSE(w.pollCalendarRequest()) << "from the town";
    setLastLocation(0, kPlainMap, 0);
    EXPECT_TRUE(w.pollCalendarRequest());
    // From 23:30 to 5:01 is 5 hours and 31 minutes, passed on after a leading 0.
    EXPECT_EQ(states->lastRequest("requestCalendarWithTime")->args,
              (std::vector<std::int32_t>{0, 5, 31}));
    setTimeZone(2);
    EXPECT_FALSE(w.pollCalendarRequest()) << "not at night";
    // The clock, the period and the last location are not part of the world object, so they are
    // put back for the tests that follow.
    setTimeZone(1);
    setClockTime(12, 0);
    setLastLocation(0, 0, 0);
}

TEST_F(WorldEventTest, TheEncounterPollRecomputesTheRowsFromThePlacementsKey) {
    FMDataEnemy enemies;
    enemies.load();
    RecordingBattle battle;
    ScopedEventBattleServices scopedBattle(&battle);
    FMWorld& w = enterPlain();
    EXPECT_FALSE(w.pollEncountRequest()) << "nothing pending";
    // A placement of map 20 in the current period.
    const std::int32_t period = getTimeZone();
    std::int32_t group = -1;
    // The group is picked from the table at run time, so the test needs no fixed row. Rows whose
    // key is negative in this period are passed over.
    for (const ::EnemyPlacement& row : kEnemyPlacementRows) {
        if (row.map == kPlainMap && row.encounterGroup[period] >= 0) {
            // A placement is found by its behaviour value, while the key for the battle rows comes
            // from its encounterGroup column.
            group = row.behaviour[period];
            break;
        }
    }
    ASSERT_GE(group, 0) << "map 20 has placements";
    const ::EnemyPlacement* placement = enemies.findPlacement(kPlainMap, period, group);
    ASSERT_NE(placement, nullptr);
    const std::int32_t key = placement->encounterGroup[period];
    w.encounterGroup = group;
    // A leftover value that the poll must replace, since a group is pending too.
    w.encounterRows = 5;
    link.repeat = false;
    EXPECT_TRUE(w.pollEncountRequest());
    // The last key looked up must be the one in the placement, not the group number.
    EXPECT_EQ(battle.keys.back(), key);
    EXPECT_EQ(states->lastRequest("requestEncount")->args,
              (std::vector<std::int32_t>{-1, -1, group, key * 10 + 1, 0, 1}));
    EXPECT_EQ(w.encounterGroup, -1);
    EXPECT_EQ(w.encounterRows, -1);
    EXPECT_TRUE(link.repeat);
    // Rows alone go as they are.
    w.encounterRows = 7;
    EXPECT_TRUE(w.pollEncountRequest());
    EXPECT_EQ(states->lastRequest("requestEncount")->args,
              (std::vector<std::int32_t>{-1, -1, -1, 7, 0, 1}));
}

TEST_F(WorldEventTest, AReadBookWaitsOnTheHomeMap) {
    FMWorld& w = makeWorld();
    ASSERT_TRUE(w.changeMap(0));
    EXPECT_FALSE(w.pollReadBookRequest());
    // State 2 is one of the two that count as waiting; number 40 lies inside the range of books
    // searched.
    ASSERT_TRUE(setBookKnowledge(40, 2, true));
    EXPECT_TRUE(w.pollReadBookRequest());
    // The argument is the constant 1, not the book's number.
    EXPECT_EQ(states->lastRequest("requestReadBook")->args, (std::vector<std::int32_t>{1}));
    registerPlain();
    ASSERT_TRUE(w.changeMap(kPlainMap));
    // Book 40 is still in state 2, so only the map can be the reason for the refusal.
    EXPECT_FALSE(w.pollReadBookRequest());
    // Book knowledge is kept outside the world, so the book is reset for later tests.
    setBookKnowledge(40, 0, true);
}

}  // namespace
}  // namespace fm_world_test
