// The field world's frame: the update and draw orders with their skips, the HDR range around the
// stage, battle suspension, event start and end, part visibility, the program-event queue, the
// field triggers, the save point and the character reloads.
#include "field/world/fm_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "camera/camera/camera.h"
#include "camera/camera/camera_controller.h"
#include "camera/effect/effect_manager.h"
#include "camera/posteffect/post_effect_manager.h"
#include "event/services/event_area_services.h"
#include "event/trigger/event_check_table.h"
#include "event/trigger/event_trigger_groups.h"
#include "field/chara/fm_camera.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/data/marquee_table.h"
#include "field/element/fm_element_core.h"
#include "field/env/environment_manager.h"
#include "field/gimmick/gimmick_core.h"
#include "field/hud/fm_advertise_core.h"
#include "field/hud/fm_marquee_manager.h"
#include "field/hud/fm_minimap.h"
#include "field/world/current_field_map.h"
#include "field/world/field_event_services.h"
#include "field/world/fm_portal_core.h"
#include "field/world/fm_world_test_support.h"
#include "gfx/shader/shader_parameter_block.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/event_bridge_services.h"
#include "save/state/global_state.h"
#include "scene/manager/scene_manager.h"
#include "scene/stage/field_stage.h"
#include "scene/stage/map_parts.h"
#include "testing/event_check_writer.h"

namespace fm_world_test {
namespace {

// The calendar HUD as the menu area would answer for it.
class RecordingMenu : public EventMenuServices {
public:
    bool setCalendarHudShown(bool shown) override {
        calls.add(std::string("shown ") + (shown ? "1" : "0"));
        return true;
    }
    bool hasCalendarHud() override { return true; }
    // The step is dropped, so the expected line is a bare "update" whatever the frame time.
    void updateCalendarHud(float) override { calls.add("update"); }
    void setCalendarHudStyle(bool town) override {
        calls.add(std::string("style ") + (town ? "town" : "field"));
    }
    void syncCalendarHudClock() override { calls.add("sync"); }
    void refreshCalendarHudNode() override { calls.add("node"); }
    FMCallLog calls;
};

// The starts asked of the current game mode.
class RecordingBridges : public EventBridgeServices {
public:
    bool hasGameModeManager() override { return true; }
    // The request is recorded before the answer is given, so a test that sets starts to false can
    // still tell a refused start from one that was never asked for.
    bool startEvent(const EventStartParam& param) override {
        started.push_back(param.eventIndex);
        priorities.push_back(param.priority);
        return starts;
    }
    bool starts = true;  // what a start answers
    std::vector<std::int32_t> started;
    std::vector<std::int32_t> priorities;
};

// The value of a four-float parameter of the "V9E" shader.
Vector4 hdrShaderVector(const char* name) {
    // A missing shader, block or parameter gives -1 in all four floats. The tests compare with
    // values such as 1.0 or 0.5, so such a gap fails an expectation instead of reading through a
    // null pointer.
    mgfx::CShader* shader = vantor::getShaderByName("V9E");
    if (shader == nullptr || shader->ownBlock() == nullptr) return {-1, -1, -1, -1};
    const std::int32_t index = mgfx::findShaderParameterIndex(shader->ownBlock()->m_table, name);
    if (index < 0) return {-1, -1, -1, -1};
    const float* f = shader->ownBlock()->slot(static_cast<std::uint32_t>(index))->value.f;
    return {f[0], f[1], f[2], f[3]};
}

// Neither helper checks for null: the world must already have been built with its element core and
// character core.
FMElementCore& elementsOf(FMWorld& w) { return *w.elementCore(); }
FMCharacterCore& charactersOf(FMWorld& w) { return *w.elementCore()->characterCore(); }

// ---- The frame ----------------------------------------------------------------------------------

TEST_F(WorldTest, TheUpdateRunsInItsOrderAndSkipsWhatIsMissingOrStill) {
    // These twenty lines are the order of a full frame at a step of 0.5. The cases below take
    // lines out of this list or swap one, so a change in the update order is made here once.
    const std::vector<std::string> all = {
        "stage preUpdate 0.5",     "characters update 0.5",    "camera update 0.5",
        "talkCamera update 0.5",   "sound update 0.5",         "gimmicks update 0.5",
        "stage update 0.5",        "contrast update 0.5",      "pictures update 0.5",
        "calendar shown 1",        "calendar update 0.5",      "minimap update 0.5",
        "advertise update 0.5",    "tickEnvironmentSound 0.5", "gimmicks lateUpdate 0.5",
        "collectLevel update 0.5", "itemLog update 0.5",       "tweet update 0.5",
        "marquee update 0.5",      "environment update 0.5"};
    // Takes out the lines that equal an entry of gone, then swaps texts. The second list is flat,
    // old text followed by new text, so {"calendar shown 1", "calendar shown 0"} is one swap. The
    // order of the remaining lines is kept.
    auto without = [&](std::vector<std::string> gone, std::vector<std::string> replaced = {}) {
        std::vector<std::string> out;
        for (const std::string& line : all) {
            bool drop = false;
            for (const std::string& g : gone) drop = drop || line == g;
            if (!drop) out.push_back(line);
        }
        // The bound i + 1 keeps the pair reads inside the list: an empty list does nothing, and a
        // last entry without a partner is ignored.
        for (std::size_t i = 0; i + 1 < replaced.size(); i += 2)
            for (std::string& line : out)
                if (line == replaced[i]) line = replaced[i + 1];
        return out;
    };
    struct Case {
        const char* name;
        bool calendar, camera, wait;
        std::int32_t event;  // -2 none, -1 unnumbered, else numbered
        std::int32_t topState;
        std::vector<std::string> expected;
    };
    // An event without an id changes nothing in the frame. A numbered one drops four lines,
    // leaving sixteen, and still updates the calendar but tells it to hide. Top state 43 holds
    // back the marquee alone.
    const std::vector<Case> cases = {
        {"everything", true, true, true, -2, 0, all},
        {"no calendar HUD", false, true, true, -2, 0,
         without({"calendar shown 1", "calendar update 0.5"})},
        {"inactive field camera", true, false, true, -2, 0,
         without({"camera update 0.5", "talkCamera update 0.5"})},
        {"no environment wait", true, true, false, -2, 0, without({"tickEnvironmentSound 0.5"})},
        {"an event without an id", true, true, true, -1, 0, all},
        {"an event with an id", true, true, true, 5, 0,
         without({"collectLevel update 0.5", "itemLog update 0.5", "tweet update 0.5",
                  "marquee update 0.5"},
                 {"calendar shown 1", "calendar shown 0"})},
        {"top state 43", true, true, true, -2, 43, without({"marquee update 0.5"})},
    };
    RecordingMenu menu;
    ScopedEventMenuServices scopedMenu(&menu);
    registerPlain();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case's world goes before the runner changes, so no world sees its runner
        // replaced while it lives.
        world.reset();
        // A new runner for each case keeps a pushed event from running on into the next one. It
        // lives for one pass of the loop, so the link must point back at the fixture's runner
        // before the pass ends.
        EventRunner fresh(nullptr);
        link.runner = &fresh;
        if (c.event != -2) {
            EventStartParam param;
            param.eventIndex = c.event;
            ASSERT_TRUE(fresh.pushEvent(vantor::newObject<Event>(param, &fresh), 0));
        }
        FMWorld& w = makeWorld();
        EXPECT_TRUE(w.calendarHudSet == false) << "set by the first reset";
        w.calendarHudSet = c.calendar;
        // Destroying the camera is how this case makes the field camera inactive; the expected
        // frame then lacks the talk camera's update as well.
        if (!c.camera) w.fieldCamera()->destroyCamera();
        w.environmentWait = c.wait;
        // One frame moves the timer from -100 to about -99.5, far from the one second that ends
        // the wait, so the tick is logged and no loop is chosen.
        w.environmentWaitTimer = -100.0f;  // the wait goes on
        states->setCurrentStateType(c.topState);
        w.calls.clear();
        menu.calls.clear();
        EXPECT_TRUE(w.update(0.5f));
        EXPECT_EQ(w.calls.lines(), c.expected);
        if (c.calendar) {
            // An index of 0 or more is a numbered event, the same split that the expected lists
            // use: -2 and -1 both leave the calendar shown.
            const std::vector<std::string> calendar = {c.event >= 0 ? "shown 0" : "shown 1",
                                                       "update"};
            EXPECT_EQ(menu.calls.lines(), calendar);
        }
        // The world is destroyed while its runner still exists, and only then is the link put
        // back.
        world.reset();
        link.runner = runner.get();
    }
    states->setCurrentStateType(-1);
}

TEST_F(WorldTest, TheMarqueeInboxFeedsInTheFrameOutsideType43AndEmptiesAtUnload) {
    MarqueeTable* marquees = MarqueeTable::instance();
    ASSERT_NE(marquees, nullptr);
    marquees->entryOf(0) = {-1, -1, "News %s", 1};
    FMWorld& w = makeWorld();
    FMMarqueeManager* inbox = w.marquee();
    ASSERT_NE(inbox, nullptr);
    EXPECT_EQ(FMMarqueeManager::instance(), inbox);
    // Three entries make the pace visible: a frame in state 43 leaves 3, the next frame outside it
    // takes one and leaves 2, and the unload drops both.
    for (std::int32_t v = 0; v < 3; ++v) ASSERT_TRUE(inbox->post(0, v, 0));
    states->setCurrentStateType(43);
    EXPECT_TRUE(w.update(0.5f));
    EXPECT_EQ(inbox->inbox().size(), 3u) << "the recipe-idea state holds the inbox";
    states->setCurrentStateType(-1);
    EXPECT_TRUE(w.update(0.5f));
    EXPECT_EQ(inbox->inbox().size(), 2u);
    w.unload();
    EXPECT_TRUE(inbox->inbox().empty());
    // The table is a shared instance, so it is destroyed here to keep the changed entry 0 away
    // from later tests.
    MarqueeTable::destroy();
}

TEST_F(WorldTest, TheDrawSetsTheHdrRangeAroundTheStageAndTheHiddenHudSkipsTheHud) {
    RecordingMenu menu;
    ScopedEventMenuServices scopedMenu(&menu);
    FMWorld& w = enterPlain();
    w.calendarHudSet = true;
    ASSERT_GE(w.hdrParameter(), 0);
    EXPECT_TRUE(w.draw());
    const std::vector<std::string> shown = {"pictures draw 0", "stage draw",
                                            "advertise draw",  "calendar refreshNode",
                                            "minimap draw",    "characters drawTalkBalloons",
                                            "contrast draw"};
    // The pictures and the stage come before the HUD parts, and the contrast pass closes the frame
    // after them.
    EXPECT_EQ(w.calls.lines(), shown);
    // The range is written twice in a draw, 0.5 before the stage and 1 after it, so what is drawn
    // later does not inherit the stage's range.
    EXPECT_EQ(w.hdrLog.lines(), (std::vector<std::string>{"0.5", "1"}));
    EXPECT_TRUE(w.hudShownThisFrame);
    EXPECT_EQ(hdrShaderVector("HdrRangeInv").x, 1.0f) << "back to 1 after the stage";
    // The draw-pass flag comes back with a drawn HUD.
    w.drawPass = false;
    w.draw();
    EXPECT_TRUE(w.drawPass);

    forget();
    // Hiding the HUD removes the advertise, calendar, minimap and talk balloon calls but keeps
    // pictures, stage and contrast. The draw-pass flag stays false, because it is restored along
    // with a drawn HUD.
    w.hudHidden = true;
    w.drawPass = false;
    w.draw();
    EXPECT_EQ(w.calls.lines(),
              (std::vector<std::string>{"pictures draw 0", "stage draw", "contrast draw"}));
    EXPECT_FALSE(w.hudShownThisFrame);
    EXPECT_FALSE(w.drawPass);
    // A numbered event hides the HUD as well.
    forget();
    w.hudHidden = false;
    // The hidden flag was cleared just above, so the event's number alone must account for the
    // missing HUD.
    startEvent(3);
    w.draw();
    EXPECT_FALSE(w.hudShownThisFrame);
    EXPECT_EQ(linesWith(w.calls.lines(), "advertise").size(), 0u);
}

TEST_F(WorldTest, AV9EShaderWithoutAConstantTableGivesNoHdrParameter) {
    {
        // This first world shows that the parameter is found while the constant table is there, so
        // the -1 further down can be put down to the table. It is destroyed before the shader list
        // is loaded again.
        FMWorld& w = makeWorld();
        EXPECT_GE(w.hdrParameter(), 0);
        world.reset();
    }
    loadWorldShaderList(false);
    // The shader itself must exist, or the -1 below could just as well come from a missing shader.
    ASSERT_NE(vantor::getShaderByName("V9E"), nullptr);
    FMWorld& w = makeWorld();
    EXPECT_EQ(w.hdrParameter(), -1);
    // The values are still given in order; nothing is written.
    w.draw();
    // Both values are still logged in order, so a draw with parameter -1 goes through the same
    // steps without a slot to write to.
    EXPECT_EQ(w.hdrLog.lines(), (std::vector<std::string>{"0.5", "1"}));
}

// ---- Battle above the field ------------------------------------------------------------------

TEST_F(WorldTest, SuspendStopsOrFadesTheLoopAndResumeReselectsTheLightsAndTheLoop) {
    // The name contains "xEV_", which the visibility table hides from the build on; the resume
    // below is checked through this part.
    FMWorld& w = enterPlain({z64test::placementInstance("door_xEV_a", {1.0f, 0.0f, 0.0f})});
    ASSERT_EQ(w.environmentLoop, 796);
    // Without an environment change the loop stops.
    w.suspend();
    EXPECT_EQ(soundLines(), (std::vector<std::string>{"stopSe 796"}));
    EXPECT_EQ(w.environmentLoop, -1);
    EXPECT_FALSE(w.environmentWait);
    EXPECT_TRUE(elementsOf(w).calls.has("onSuspend"));

    // The lights come back: part visibility, the three character-light parameters, HDR mode 0.
    PostEffectManager postEffects;
    postEffects.setEnabled(false);
    // Mode 1 is set so that the 0 expected after the resume must have been written by it.
    postEffects.setHdrMode(1);
    link.postEffects = &postEffects;
    vantor::VNSceneManager* scene = w.stageCore()->sceneManager();
    ASSERT_NE(scene, nullptr);
    // The three lights get different values, so a parameter filled from the wrong light would
    // show.
    scene->charaLight.lightColor = {0.5f, 0.25f, 0.125f, 0.2f};
    scene->charaLight.rimLightColor = {0.1f, 0.2f, 0.3f, 0.4f};
    scene->charaLight.pointLightStrength = {0.7f, 0.0f, 0.0f, 0.0f};
    vantor::VNFieldObject* door = w.stageCore()->fieldStage()->parts().findPartByName("door_xEV_a");
    ASSERT_NE(door, nullptr);
    // Shown by hand against the table, so the part can be hidden again only if the resume applies
    // the table once more.
    door->visible = true;
    forget();
    // Emptied first, so the sky event read below must come from the resume and not from entering
    // the map.
    AchievementManager::instance().clearEvents();
    w.resume();
    EXPECT_FALSE(door->visible) << "the table applied again";
    EXPECT_EQ(postEffects.hdrMode(), 0);
    EXPECT_EQ(hdrShaderVector("atCharaLightColor").x, 0.5f);
    EXPECT_EQ(hdrShaderVector("atCharaRimLightColor").z, 0.3f);
    EXPECT_EQ(hdrShaderVector("atCharaPointLightStrength").x, 0.7f);
    EXPECT_TRUE(elementsOf(w).calls.has("onResume"));
    // The sky reapplied: its preset reported again.
    EXPECT_EQ(AchievementManager::instance().lastEvent().kind, AchievementEvent::kSkyChanged);
    EXPECT_EQ(AchievementManager::instance().lastEvent().i1(), w.environment()->skyPreset());
    // No event runs: the loop is chosen again; the sky reapplied finds it playing and keeps its
    // volume.
    EXPECT_EQ(soundLines(), (std::vector<std::string>{"setEnvStartVolume 0.3", "playSe 796",
                                                      "setEnvVolume 0.3 0"}));
    // The manager is a local of this test, so the link is cleared before it goes out of scope. The
    // second resume below runs without one.
    link.postEffects = nullptr;

    // With an environment change pending the loop fades out and the wait begins; after the
    // battle, with an event running, no loop is chosen.
    sound->environmentChange = true;
    forget();
    w.suspend();
    EXPECT_EQ(soundLines(), (std::vector<std::string>{"setEnvVolume 0 1"}));
    EXPECT_TRUE(w.environmentWait);
    // Suspending uses up the change flag, so the same change cannot begin a second fade.
    EXPECT_FALSE(sound->environmentChange);
    EXPECT_EQ(w.environmentLoop, 796) << "kept for the fade back";
    // The wait would silence the resume by itself. Ending it by hand leaves the running event as
    // the one reason why no loop starts, and an event without an id is enough for that.
    w.environmentWait = false;
    startEvent(-1);
    forget();
    w.resume();
    EXPECT_TRUE(soundLines().empty());
}

TEST_F(WorldTest, SuspendForgetsTheWeatherEffectWithoutStoppingIt) {
    FMWorld& w = enterPlain();
    w.environment()->setSky(8, false);  // day, rain
    // The handle is copied before the suspend, because the environment drops its own and the
    // effect could not be looked up afterwards.
    const std::int32_t rain = w.environment()->weatherEffect();
    ASSERT_NE(rain, -1);
    w.suspend();
    EXPECT_EQ(w.environment()->weatherEffect(), -1);
    // The effect manager still knows the handle: forgetting the weather effect clears the
    // environment's number and leaves the effect itself running.
    EXPECT_NE(effects->effectManager()->getEffect(rain), nullptr) << "still playing";
}

// ---- Events ------------------------------------------------------------------------------------

TEST_F(WorldTest, AnEventWithAnIdStopsTheLoopAndTheVoiceAtItsStart) {
    FMWorld& w = enterPlain();
    elementsOf(w).advertiseCore()->setPromptIcon(FMAdvertiseCore::kTalkPromptId, 0, -1);
    // Starting an event and telling the world about it are separate steps: onEventStart looks at
    // the event that runs, so the event has to be started first.
    startEvent(-1);
    w.onEventStart();
    EXPECT_TRUE(soundLines().empty()) << "an event without an id keeps the loop";
    EXPECT_TRUE(elementsOf(w).calls.has("onEventStart"));
    EXPECT_EQ(elementsOf(w).advertiseCore()->promptIconId(), -1) << "even the talk prompt goes";
    forget();
    startEvent(12);
    w.onEventStart();
    // The loop stops before the voice. The world also forgets the loop's number, so a later choice
    // starts it afresh instead of adjusting its volume.
    EXPECT_EQ(soundLines(), (std::vector<std::string>{"stopSe 796", "stopVoice 1"}));
    EXPECT_EQ(w.environmentLoop, -1);
}

TEST_F(WorldTest, TheEventEndResetsThePlayerCameraMusicRegistryAndMinimap) {
    FMWorld& w = enterPlain();
    FMPlayer* player = charactersOf(w).getPlayer();
    ASSERT_NE(player, nullptr);
    CameraC* controller = w.fieldCamera()->getController();
    ASSERT_NE(controller, nullptr);
    // The camera, the pending music and the minimap flag are put into states the event end must
    // change or act on. Without that, the checks below could pass with no reset at all.
    controller->setTargetId(-1);
    controller->setEnabled(false);
    w.pendingMusic = -1;
    w.minimapRefresh = true;
    w.minimap()->calls.clear();
    // The player waits from its creation on: the event left it in another motion, without
    // collision and gravity, with commands queued and the camera elsewhere.
    static_cast<void>(player->setMotion(48, -1, 0.0f, true, false));
    player->setCollisionEnabled(false);
    player->setGravityEnabled(false);
    // A command left in the player's queue would run on after the event, so the end has to empty
    // the queue.
    player->eventExec().rootQueue().push(EventCommand{0x73000003, player->charaId, 500});
    player->setYaw(0.5f);
    // The player faces 0.5 and the camera 0, so the expected 0.5 + pi, about 3.64, can come
    // neither from the old camera yaw nor from a plain copy of the player's.
    controller->setYaw(0.0f);
    w.resumeAfterEvent();
    // Motion 47 is the waiting motion. The event left 48, so the tag shows that the wait was set
    // again.
    EXPECT_EQ(player->motionTag, 47);
    EXPECT_TRUE(player->isCollisionEnabled());
    EXPECT_TRUE(player->isGravityEnabled());
    EXPECT_TRUE(player->eventExec().rootQueue().isEmpty());
    EXPECT_EQ(controller->getTargetId(), player->charaId);
    EXPECT_TRUE(controller->isEnabled());
    EXPECT_FLOAT_EQ(controller->getYaw(), 0.5f + 3.14159265f) << "behind the leader";
    EXPECT_EQ(w.pendingMusic, 20) << "map 20's day music is chosen";
    EXPECT_TRUE(w.calls.has("prepareCharaRegistry 1 1 1"));
    EXPECT_TRUE(w.minimap()->calls.has("setMap 20"));
    EXPECT_TRUE(elementsOf(w).calls.has("onEventEnd"));
    EXPECT_TRUE(charactersOf(w).calls.has("refreshTalkIcons"));
    EXPECT_TRUE(w.minimapRefresh);
    // Without the refresh flag the minimap stays.
    w.minimapRefresh = false;
    w.minimap()->calls.clear();
    w.resumeAfterEvent();
    EXPECT_FALSE(w.minimap()->calls.has("setMap 20"));
    EXPECT_TRUE(w.minimapRefresh);
}

// ---- Part visibility --------------------------------------------------------------------------

TEST_F(WorldTest, EventPartsAreHiddenAtTheBuildAndAppliedPartsRespawnThePlacedEffects) {
    // Table keys match anywhere in a part's name: "xEV_" sits inside "door_xEV_a" and is absent
    // from "rock_b", so the build hides the first part and leaves the second.
    FMWorld& w = enterPlain({z64test::placementInstance("door_xEV_a", {1.0f, 0.0f, 0.0f}),
                             z64test::placementInstance("rock_b", {2.0f, 0.0f, 0.0f})});
    vantor::VNMapPartSet& parts = w.stageCore()->fieldStage()->parts();
    vantor::VNFieldObject* door = parts.findPartByName("door_xEV_a");
    vantor::VNFieldObject* rock = parts.findPartByName("rock_b");
    ASSERT_NE(door, nullptr);
    ASSERT_NE(rock, nullptr);
    EXPECT_FALSE(door->visible);
    EXPECT_TRUE(rock->visible);
    // The hidden event parts are an ordinary table entry, present from the build with the value
    // false, so a later setPartVisibility with the same key overrides it.
    EXPECT_EQ(w.partVisibility().at("xEV_"), false);

    effects->calls.clear();
    w.setPartVisibility("xEV_", true);
    EXPECT_TRUE(door->visible);
    EXPECT_TRUE(effects->calls.has("respawnPlacedEffects"));
    // Setting one key applies the whole table again. The door keeps the value of its own key, so
    // hiding the rock leaves it visible.
    w.setPartVisibility("rock", false);
    EXPECT_FALSE(rock->visible);
    EXPECT_TRUE(door->visible);
    // The table is walked in key order: "door" comes before "xEV_", which wins.
    w.setPartVisibility("door", false);
    EXPECT_TRUE(door->visible);
    // The three keys are "door", "rock" and "xEV_"; setting "xEV_" again replaced its value and
    // added no entry.
    EXPECT_EQ(w.partVisibility().size(), 3u);
}

TEST_F(WorldTest, AMapWithoutMatchingPartsRespawnsNothing) {
    FMWorld& w = enterPlain({z64test::placementInstance("rock_b", {2.0f, 0.0f, 0.0f})});
    effects->calls.clear();
    // The table holds the key, but no part on this map has it in its name, so nothing is applied
    // and the placed effects are left alone.
    w.setPartVisibility("xEV_", true);
    EXPECT_FALSE(effects->calls.has("respawnPlacedEffects"));
    // The return value says whether a part matched. It is false here, and setPartVisibility goes
    // by the same result when it decides on the respawn.
    EXPECT_FALSE(w.applyPartVisibility());
    w.setPartVisibility("rock", false);
    EXPECT_TRUE(effects->calls.has("respawnPlacedEffects"));
}

// ---- Program events, triggers, save point -------------------------------------------------------

class WorldTriggerTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // A failed ASSERT in the base setup leaves only that function, so without this check the
        // setup would go on with a broken fixture.
        if (HasFatalFailure()) return;
        setEventBridgeServices(&bridges);
        setEventCheckSuppressed(false);
    }
    void TearDown() override {
        // The bridges object is a member of the fixture, so the registered pointer is taken back
        // before the fixture is destroyed.
        setEventBridgeServices(nullptr);
        releaseEventCheckTables();
        WorldTest::TearDown();
    }
    // Check records 0..n-1 (event i is record i).
    void loadChecks(const std::vector<z64test::EventCheckRecordSpec>& records) {
        // The file is written first and the old tables are released before new ones are created,
        // so the load reads these records and none from an earlier call. A record's place in the
        // list is the index of the event it starts.
        writeHost("Event/eventCheck/EventCheckDataAll.ecd", z64test::eventCheckFile(records));
        releaseEventCheckTables();
        ASSERT_TRUE(createEventCheckTables());
        ASSERT_TRUE(loadEventCheckTable());
    }
    RecordingBridges bridges;
};

// In the records below the program condition stands alone, while the field-map condition is
// followed by the map number it wants.
constexpr std::int32_t kProgramCondition = 0x700000BC;
constexpr std::int32_t kFieldMapCondition = 0x7000009C;

TEST_F(WorldTriggerTest, QueuedProgramEventsStartDirectlyWhenTheGroupChoosesAnother) {
    // Event 3 answers its own program check; event 1 has no program trigger.
    const z64test::EventCheckRecordSpec elsewhere =
        z64test::eventCheckRecord(5, {{kFieldMapCondition, 99}});
    // Events 0 to 2 ask for map 99, which no step of this test enters, so the trigger group does
    // not choose them. Event 3 carries the program condition and can be chosen.
    loadChecks(
        {elsewhere, elsewhere, elsewhere, z64test::eventCheckRecord(5, {{kProgramCondition}})});
    FMWorld& w = makeWorld();
    EXPECT_FALSE(w.runQueuedProgramEvent()) << "empty queue";
    w.queueProgramEvent(3);
    w.queueProgramEvent(1);
    // A number that is already waiting is not queued twice. After 3, 1, 3 the queue is {3, 1}, and
    // the first request keeps its place.
    w.queueProgramEvent(3);
    EXPECT_EQ(w.programEvents(), (std::deque<std::int32_t>{3, 1}));
    // One call takes one number from the front. For 3 the group picks event 3 itself, and the
    // single entry in started shows that no direct start follows.
    EXPECT_TRUE(w.runQueuedProgramEvent());
    EXPECT_EQ(bridges.started, (std::vector<std::int32_t>{3})) << "chosen by the group: once";
    bridges.started.clear();
    // For 1 the group finds no event, since record 1 asks for a map and not for the program, so
    // event 1 is started directly with priority 100.
    EXPECT_TRUE(w.runQueuedProgramEvent());
    EXPECT_EQ(bridges.started, (std::vector<std::int32_t>{1})) << "none chosen: started directly";
    EXPECT_EQ(bridges.priorities.back(), 100);
    EXPECT_TRUE(w.programEvents().empty());
    EXPECT_FALSE(w.runQueuedProgramEvent());
}

TEST_F(WorldTriggerTest, TheFieldTriggersRequestTheChosenEvent) {
    // Record 0 wants map 30 and record 1 wants the plain map, so the index of the started event
    // tells which map the check went by.
    loadChecks({z64test::eventCheckRecord(5, {{kFieldMapCondition, 30}}),
                z64test::eventCheckRecord(5, {{kFieldMapCondition, kPlainMap}})});
    FMWorld& w = makeWorld();
    // Checked before a map is entered: without a player the position check returns early and
    // requests no state.
    w.checkPositionEvents();
    EXPECT_EQ(states->requestCount("requestEvent"), 0) << "no player";
    registerPlain();
    ASSERT_TRUE(w.changeMap(kPlainMap));
    w.checkPositionEvents();
    ASSERT_EQ(states->requestCount("requestEvent"), 1);
    // The first argument is the chosen event's index. The bridge was asked to start the same
    // event, so the state and the event agree.
    EXPECT_EQ(states->lastRequest("requestEvent")->args, (std::vector<std::int32_t>{1, 0, 0}));
    EXPECT_EQ(bridges.started, (std::vector<std::int32_t>{1}));
    // The map in use is the override map.
    w.overrideMap = 30;
    w.checkPositionEvents();
    EXPECT_EQ(states->lastRequest("requestEvent")->args, (std::vector<std::int32_t>{0, 0, 0}));
    w.overrideMap = -1;
    // An event that does not start (its script unreadable) gets no event state: nothing would
    // end it.
    bridges.starts = false;
    bridges.started.clear();
    w.checkPositionEvents();
    EXPECT_EQ(bridges.started, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(states->requestCount("requestEvent"), 2);
}

TEST_F(WorldTest, TheSavePointHoldsTheMapFacingInDegreesAndThePositionInMetres) {
    FMWorld& w = enterPlain();
    FMCharacterCore& characters = charactersOf(w);
    // The numbers differ on each axis and one is negative, so a swapped axis or a lost sign shows
    // up in the stored values.
    characters.setPlayerPosition({2000.0f, 50.0f, -300.0f, 0.0f});
    w.storeSavePoint();
    const SavePoint stored = loadSavePoint();
    EXPECT_EQ(stored.words[0], 0) << "a field save point";
    EXPECT_EQ(stored.words[1], kPlainMap);
    float values[4];
    // Words 2 to 5 hold the raw bits of four floats, the facing and then x, y and z. They are
    // copied as bytes, since converting the integer words to float would give other numbers.
    std::memcpy(values, &stored.words[2], sizeof values);
    const FMPlayer* player = characters.getPlayer();
    ASSERT_NE(player, nullptr);
    // The facing is the player's yaw times 180 / pi, or 0 when the player has no brain, so the
    // expected value follows the same two cases.
    const float facing = player->brain != nullptr ? player->yaw() * 57.29578f : 0.0f;
    EXPECT_FLOAT_EQ(values[0], facing);
    // World units are hundredths of a metre: 2000 becomes 20, 50 becomes 0.5 and -300 becomes -3.
    EXPECT_FLOAT_EQ(values[1], 20.0f);
    EXPECT_FLOAT_EQ(values[2], 0.5f);
    EXPECT_FLOAT_EQ(values[3], -3.0f);
}

// ---- Reloads
// -------------------------------------------------------------------------------------

TEST_F(WorldTest, TheReloadsRebuildTheCharactersOfTheMapAndOfTheArea) {
    FMWorld& w = enterPlain();
    FMCharacterCore& characters = charactersOf(w);
    characters.calls.clear();
    elementsOf(w).calls.clear();
    w.reloadCharacters();
    // Symbols and people are cleared before new ones are spawned, so none of the old ones stays
    // beside its replacement. The people are placed through the element core, which is why that
    // call is looked up in its own log.
    EXPECT_EQ(characters.calls.lines(),
              (std::vector<std::string>{"removeAllEnemySymbols", "clearPeople",
                                        "spawnEnemyCandidates 0"}));
    EXPECT_TRUE(elementsOf(w).calls.has("placePeople 20"));
    // While an event runs the symbols wait.
    startEvent(-1);
    characters.calls.clear();
    w.reloadCharacters();
    EXPECT_EQ(characters.calls.lines().back(), "setEnemiesWaiting 1");

    // The area: every map of area kind 18 builds its candidates.
    characters.calls.clear();
    w.reloadCharactersOfArea();
    std::vector<std::string> expected = {"resetEnemySymbols", "clearPeople"};
    // The expected maps are read from the map table in rising order, so the list follows the
    // table's contents instead of repeating its numbers.
    for (std::int32_t map = 0; map < FMWorld::kMapCount; ++map)
        if (table->getAreaKind(map) == table->getAreaKind(kPlainMap))
            expected.push_back("buildEnemyCandidates " + std::to_string(map));
    // The candidates of all these maps are built first and spawned by one call at the end, with 1
    // where the reload of a single map passes 0.
    expected.push_back("spawnEnemyCandidates 1");
    EXPECT_EQ(characters.calls.lines(), expected);
}

// ---- The accessors ----------------------------------------------------------------------------

TEST_F(WorldTest, TheAccessorsAndTheFieldServicesAnswerFromTheWorld) {
    ScopedEventFieldServices installed(&fieldEventServices());
    // The record is shared state, so it is cleared to get the answers given without a world: -1
    // for the map and the area kind, and false for both map questions.
    clearCurrentFieldMap();
    EXPECT_EQ(getCurrentFieldMapId(), -1);
    EXPECT_EQ(getCurrentFieldAreaKind(), -1);
    EXPECT_FALSE(isCurrentFieldMapZero());
    EXPECT_FALSE(isCurrentFieldMapKind19to21());
    EXPECT_EQ(getDefaultPictureForMap(), 5) << "no world";
    EXPECT_FALSE(fieldEventServices().hasFieldWorld());
    EXPECT_FALSE(alwaysFalse());
    EXPECT_FALSE(isNoEventExecuted());

    struct Case {
        std::int32_t map;
        bool zero, town;
        std::int32_t picture;
    };
    // Map 0 is the one row that answers yes to both questions. Maps 100 and 228 are both towns but
    // differ in the default picture, so the picture does not follow from the town answer.
    const Case cases[] = {
        {-1, false, false, -1}, {0, true, true, -1},   {20, false, false, -1},
        {100, false, true, -1}, {228, false, true, 5}, {336, false, false, -1},
    };
    FMWorld& w = makeWorld();
    EXPECT_TRUE(fieldEventServices().hasFieldWorld());
    EXPECT_TRUE(fieldEventServices().isFieldWorldReady());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        // The map and its area kind are written directly without loading a map. They are separate
        // fields and have to be set together, or the accessors would mix two maps.
        w.currentMap = c.map;
        w.currentAreaKind = table->getAreaKind(c.map);
        EXPECT_EQ(getCurrentFieldMapId(), c.map);
        EXPECT_EQ(getCurrentFieldAreaKind(), table->getAreaKind(c.map));
        EXPECT_EQ(isFieldMapZero(c.map), c.zero);
        EXPECT_EQ(isCurrentFieldMapZero(), c.zero);
        EXPECT_EQ(isFieldMapKind19to21(c.map), c.town);
        EXPECT_EQ(isCurrentFieldMapKind19to21(), c.town);
        EXPECT_EQ(getDefaultPictureForMap(), c.picture);
        EXPECT_EQ(fieldEventServices().currentFieldMapId(), c.map);
        EXPECT_EQ(fieldEventServices().fieldAreaId(), table->getAreaKind(c.map));
    }
    // The override map and area kind, while set, are the ones in use.
    w.currentMap = kPlainMap;
    w.currentAreaKind = 18;
    // The overrides differ from the current pair, 0 against the plain map and 19 against 18, so
    // the answers show which pair was read. Both the free functions and the field services must go
    // by them.
    w.overrideMap = 0;
    w.overrideAreaKind = 19;
    EXPECT_EQ(getCurrentFieldMapId(), 0);
    EXPECT_EQ(getCurrentFieldAreaKind(), 19);
    EXPECT_TRUE(isCurrentFieldMapZero());
    EXPECT_TRUE(isCurrentFieldMapKind19to21());
    EXPECT_EQ(fieldEventServices().currentFieldMapId(), 0);
    EXPECT_EQ(fieldEventServices().fieldAreaId(), 19);
    w.overrideMap = -1;
    w.overrideAreaKind = -1;
    // The record must not outlive the world: once it is destroyed, the accessors answer -1 again,
    // as they did at the start.
    world.reset();
    EXPECT_FALSE(currentFieldMap().exists) << "the record goes with the world";
    EXPECT_EQ(getCurrentFieldMapId(), -1);
}

TEST_F(WorldTest, TheFieldServicesMoveTheWorldsPlayerAndChangeItsMap) {
    FMWorld& w = enterPlain();
    EventFieldServices& services = fieldEventServices();
    const float where[4] = {100.0f, 20.0f, 300.0f, 0.0f};
    // The position and the rotation go in and come back through the services, so the values read
    // show that both directions reach the same player.
    services.setPlayerPosition(where);
    float read[4] = {};
    ASSERT_TRUE(services.playerPosition(read));
    EXPECT_FLOAT_EQ(read[0], 100.0f);
    EXPECT_FLOAT_EQ(read[2], 300.0f);
    services.setPlayerRotation(1.25f);
    float rotation = 0.0f;
    ASSERT_TRUE(services.playerRotation(rotation));
    EXPECT_FLOAT_EQ(rotation, 1.25f);
    const std::int32_t id = charactersOf(w).getPlayerCharaId();
    EXPECT_TRUE(services.hasCharacter(id));
    // No character was created under 9999, so the lookup has to answer false instead of falling
    // back to the player.
    EXPECT_FALSE(services.hasCharacter(9999));
    EXPECT_TRUE(services.hasEnvironment());
    services.changeMap(0);
    EXPECT_EQ(w.currentMap, 0);
    // The step to map 0 just before was accepted. A number the world refuses must leave that map
    // in place, neither clearing it nor half changing it.
    services.changeMap(500);
    EXPECT_EQ(w.currentMap, 0) << "refused";
}

TEST_F(WorldTest, TheCurrentMapRecordFollowsThePlayerAndListsTheManagersCharacters) {
    FMWorld& w = enterPlain();
    FMCharacterCore& characters = charactersOf(w);
    ASSERT_TRUE(currentFieldMap().hasPlayer);
    EXPECT_EQ(currentFieldMap().characters,
              (std::vector<std::int32_t>{characters.getPlayerCharaId()}))
        << "written on arrival";
    // The person gets number 40 after the player already exists, so the order expected at the end
    // comes from how the list is written and not from the order of creation.
    characters.createPerson(40, 0, nullptr, {});
    characters.setPlayerPosition({250.0f, 10.0f, -75.0f, 0.0f});
    characters.setPlayerYaw(-0.5f);
    // The record is written by the frame: the new position, yaw and person show up in it after
    // this update.
    w.update(1.0f / 60.0f);
    const CurrentFieldMap& record = currentFieldMap();
    // The position is read back after the update and not taken from the values set above, since
    // the frame itself may move the player. The record must hold exactly what the character core
    // answers now.
    const Vector4 at = characters.getPlayerPosition();
    EXPECT_EQ(record.playerPosition[0], at.x);
    EXPECT_EQ(record.playerPosition[1], at.y);
    EXPECT_EQ(record.playerPosition[2], at.z);
    EXPECT_FLOAT_EQ(record.playerRotation, characters.getPlayer()->yaw());
    EXPECT_EQ(record.characters, (std::vector<std::int32_t>{40, characters.getPlayerCharaId()}))
        << "people, then the player";
}

}  // namespace
}  // namespace fm_world_test
