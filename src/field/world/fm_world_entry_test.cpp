// The field world's map entry as call logs: a new map in its steps, re-entries with and without
// an event, the shortcut map's forced rebuild, the home map's checks, the suppressed music
// choice, the empty map, the camera behind the player, the refused map indices and the party
// panel's map rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "camera/camera/camera.h"
#include "camera/camera/camera_controller.h"
#include "data/party/friendship.h"
#include "data/party/party_services.h"
#include "field/chara/fm_camera.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/element/fm_element_core.h"
#include "field/env/effect_placement.h"
#include "field/env/environment_manager.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "field/hud/fm_advertise_core.h"
#include "field/state/fm_state_core.h"
#include "field/world/current_field_map.h"
#include "field/world/field_trace.h"
#include "field/world/fm_portal_core.h"
#include "field/world/fm_world.h"
#include "field/world/fm_world_test_support.h"
#include "testing/ui_layout_writer.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"

namespace fm_world_test {
namespace {

// Static storage because keepTrace is handed over as a plain function and has no fixture to write
// to. The lines therefore outlive a test, and SetUp has to empty them.
std::vector<std::string>& traceLines() {
    static std::vector<std::string> lines;
    return lines;
}
void keepTrace(const std::string& line) { traceLines().push_back(line); }

class WorldEntryTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        traceLines().clear();
        // Installed after the base set-up and after the clearing, so a test's trace begins with
        // what its own body makes the world do.
        setFieldTraceHook(&keepTrace);
    }
    void TearDown() override {
        // Taken out before the base tear-down, so nothing traced while the world goes away reaches
        // the list.
        setFieldTraceHook(nullptr);
        WorldTest::TearDown();
    }
    // This and gimmicks() dereference world without a check, so a test calls them only after
    // makeWorld or enterPlain.
    FMCharacterCore& characters() { return *world->elementCore()->characterCore(); }
    FMGimmickCore& gimmicks() { return *world->elementCore()->gimmickCore(); }
    // Marks the map's gathering states: the mark lasts until the map's gimmicks are built anew.
    void markGatherStates() { gimmicks().setGatherPointState(kPlainMap, kMarkPoint, 2); }
    // Reads back the value 2 at the invented point. While the gimmicks are kept it is still there;
    // once they are built anew the point no longer answers 2, so the helper tells a rebuild from a
    // kept map.
    bool gatherStatesMarked() { return gimmicks().getGatherPointState(kPlainMap, kMarkPoint) == 2; }
    static constexpr std::int32_t kMarkPoint = 5000;  // no gathering point has it
    // Empties the logs between two entries so that the next expectations speak of the second entry
    // alone. An empty stage or character log afterwards proves that the part was not touched. This
    // body leaves the trace lines as they are.
    void forgetParts() {
        forget();
        characters().calls.clear();
        effects->calls.clear();
        world->stageCore()->calls.clear();
    }
};

// Compares the whole log in order, so a missing, added or swapped step fails. The order carries
// meaning: the old map is unloaded before the new one is loaded, the environment is bound after
// the stage and camera exist, and the camera goes behind a player who already stands at the entry.
TEST_F(WorldEntryTest, ANewMapIsBuiltInItsSteps) {
    registerPlain();
    FMWorld& w = makeWorld();
    // Drops whatever making the world logged, so that the list starts with changeMap's first step.
    w.calls.clear();
    ASSERT_TRUE(w.changeMap(kPlainMap));
    // The numbers on the right are the entry's step numbers; a line without one belongs to the
    // step above it. Steps 1, 4, 7, 17 and 22 have no line in this log. A new step must be added
    // here at its exact place.
    const std::vector<std::string> steps = {
        "people select 20",                // 2
        "gimmicks saveCurrentMapStates",   // 3
        "unload",                          // 5: the reset
        "reset",                           //
        "clearHomeFlags",                  // 6
        "rebuildCharaRegistry",            // 8
        "area 18",                         // 9
        "camera setControllerKind 8",      // 10
        "stage loadMap 20",                //    the build
        "achievement field entered",       //
        "camera setupForMap 20",           // 11
        "environment bind and setMap 20",  // 12
        "characters enemy candidates 20",  // 13
        "advertise setMap 20",             //
        "shader lists refreshed",          // 14
        "player at 20",                    // 15
        "camera behind the player",        // 16
        "effects and gimmicks of 20",      // 18
        "enemies and people of 20",        //
        "last field entry",                //
        "animations of 20",                // 19
        "stage prefetchPackages",          //
        "sound loadMapSounds 20",          // 20
        "selectMapBgm",                    // 21
        "map known 20",                    // 23
        "party field-entry refresh",       //
        "arrival",                         // 24
        "minimap rebuild 20",              // 25
        "calendar style field",            //
        "repeat pass",                     // 26
        "loading kick",                    // 27
    };
    EXPECT_EQ(w.calls.lines(), steps);
    // The trace gives the entry as 20 0 10 in metres; the player's position further down is the
    // same spot times 100.
    EXPECT_EQ(traceLines(), (std::vector<std::string>{"field enter map 20 at 20 0 10",
                                                      "field banner \"Near Town 1\""}));
    EXPECT_EQ(link.calls.lines(),
              (std::vector<std::string>{"requestFixedStep", "setRepeatPass 1"}));
    EXPECT_TRUE(states->skipNormalInput);

    // The parts reached.
    EXPECT_EQ(w.currentMap, kPlainMap);
    EXPECT_EQ(w.currentAreaKind, 18);
    EXPECT_EQ(w.stageCore()->loadedMap(), kPlainMap);
    // The map's gimmicks are built in placement order, placed, and the map has its gathering
    // states.
    const std::vector<FMGimmick*>* built = gimmicks().getMapList(kPlainMap);
    ASSERT_NE(built, nullptr);
    const FMGimmickPlacement* placements = table->getMapInfo(kPlainMap)->gimmicks;
    ASSERT_NE(placements, nullptr);
    // The placement table carries no length: a row of kind -1 ends it. The count is the number of
    // rows before that one.
    std::size_t count = 0;
    while (placements[count].kind != -1) ++count;
    // At least, not exactly, as many: gimmicks beyond the placed ones are allowed and are not
    // compared. The assertion also keeps the loop below from indexing past the list.
    ASSERT_GE(built->size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        // A placed gimmick's id is its row in the placement table, so inserting a row shifts the
        // ids of those behind it.
        EXPECT_EQ((*built)[i]->id, static_cast<std::int32_t>(i));
        EXPECT_EQ((*built)[i]->kind, placements[i].kind);
    }
    EXPECT_FALSE(gimmicks().activeList().empty());
    // Setting the mark and reading it back shows that the map has states at all. The re-entry
    // tests rely on this: if the mark never took, "not marked" would hold there without any
    // rebuild.
    markGatherStates();
    EXPECT_TRUE(gatherStatesMarked());
    EXPECT_TRUE(characters().calls.has("spawnEnemyCandidates 1"));
    EXPECT_TRUE(w.elementCore()->calls.has("placePeople 20"));
    EXPECT_TRUE(effects->calls.has("spawnPlacedEffects"));
    EXPECT_TRUE(sound->calls.has("loadMapSounds 20"));
    // The environment bound to the field's camera, sky and scene, on the map.
    const EnvironmentManager* environment = w.environment();
    // These compare pointers: the environment must work on the very objects the field owns, not on
    // others with equal contents.
    EXPECT_EQ(environment->camera(), w.fieldCamera()->camera());
    EXPECT_EQ(environment->sky(), w.stageCore()->sky());
    EXPECT_EQ(environment->scene(), w.stageCore()->sceneManager());
    EXPECT_EQ(environment->mapIndex(), kPlainMap);
    EXPECT_EQ(environment->partGroups().size(), 23u);
    EXPECT_EQ(w.pendingMusic, 20);
    EXPECT_EQ(soundLines(),
              (std::vector<std::string>{"stopVoice 1", "setEnvStartVolume 0.3", "playSe 796"}));
    // The loop kept by the world is the sound effect started in the lines above, 796.
    EXPECT_EQ(w.environmentLoop, 796);
    // The player stands at the entry in centimetres; the record follows the world.
    FMPlayer* player = characters().getPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_FLOAT_EQ(player->getPosition().x, 2000.0f);
    EXPECT_FLOAT_EQ(player->getPosition().z, 1000.0f);
    // The current-map record is held apart from the world's own currentMap, so both ways of
    // reading it are checked against the same map.
    EXPECT_EQ(getCurrentFieldMapId(), kPlainMap);
    EXPECT_EQ(currentFieldMap().mapIndex, kPlainMap);
    EXPECT_TRUE(fieldWorldHooks().hasLastFieldEntry);
    EXPECT_EQ(fieldWorldHooks().lastFieldEntry.mapIndex, kPlainMap);
}

// Entering the current map again skips the unload, the reset, the stage load and the environment
// set-up. Characters, gimmicks and effects are cleared and made again, and the steps from the map
// sounds on run as for a new map.
TEST_F(WorldEntryTest, AReEntryWithoutAnEventRebuildsCharactersGimmicksAndEffectsOnly) {
    FMWorld& w = enterPlain();
    forgetParts();
    markGatherStates();
    // What the environment's map set-up would read again.
    w.environment()->placements()->placements.resize(3);
    FMEntryRecord entry;
    entry.mapIndex = kPlainMap;
    // One metre, expected below as 100 centimetres; it differs from the first entry's 20, so the
    // player must really have been moved.
    entry.x = 1.0f;
    ASSERT_TRUE(w.enterMap(entry));
    const std::vector<std::string> steps = {
        "people select 20",
        "gimmicks saveCurrentMapStates",
        "same map: characters, gimmicks and effects cleared",
        "player at 20",
        "camera behind the player",
        "effects and gimmicks of 20",
        "enemies and people of 20",
        "last field entry",
        "sound loadMapSounds 20",
        "selectMapBgm",
        "map known 20",
        "party field-entry refresh",
        "arrival",
        "minimap rebuild 20",
        "calendar style field",
        "repeat pass",
        "loading kick",
    };
    EXPECT_EQ(w.calls.lines(), steps);
    EXPECT_TRUE(characters().calls.has("removeAllEnemySymbols"));
    EXPECT_TRUE(characters().calls.has("clearPeople"));
    EXPECT_FALSE(gatherStatesMarked()) << "the gimmicks built anew";
    ASSERT_NE(gimmicks().getMapList(kPlainMap), nullptr);
    EXPECT_FALSE(gimmicks().activeList().empty());
    EXPECT_TRUE(effects->calls.has("killAllTracked"));
    EXPECT_TRUE(w.stageCore()->calls.lines().empty()) << "the stage stays";
    EXPECT_EQ(w.environment()->placements()->placements.size(), 3u) << "the environment stays";
    EXPECT_FLOAT_EQ(characters().getPlayer()->getPosition().x, 100.0f);
}

// While an event runs, nothing is cleared or spawned: compared with the re-entry above, the lines
// for effects, gimmicks, enemies, people, last field entry, known map and party refresh are gone,
// and "sound disabled" is added.
TEST_F(WorldEntryTest, AReEntryDuringAnEventOnlyMovesThePlayerAndTheCamera) {
    FMWorld& w = enterPlain();
    // Started after the first entry, which has to build the map normally, and before the logs are
    // emptied, so that its own calls stay out of the list.
    startEvent(-1);
    forgetParts();
    markGatherStates();
    FMEntryRecord entry;
    entry.mapIndex = kPlainMap;
    ASSERT_TRUE(w.enterMap(entry));
    const std::vector<std::string> steps = {
        "people select 20",
        "gimmicks saveCurrentMapStates",
        "same map during an event",
        "player at 20",
        "camera behind the player",
        "sound loadMapSounds 20",
        "selectMapBgm",
        "sound disabled",
        "arrival",
        "minimap rebuild 20",
        "calendar style field",
        "repeat pass",
        "loading kick",
    };
    EXPECT_EQ(w.calls.lines(), steps);
    EXPECT_FALSE(characters().calls.has("removeAllEnemySymbols"));
    EXPECT_TRUE(gatherStatesMarked()) << "the gimmicks stay";
    EXPECT_FALSE(sound->isEnabled());
}

// Three entries of map 228: the first builds it, the second finds it in use and keeps it, the
// third rebuilds it because of the flag. The reset counter ends at 3, so the entry that kept the
// map counts as well.
TEST_F(WorldEntryTest, TheShortcutFlagRebuildsTheShortcutMapInUse) {
    FMWorld& w = makeWorld();
    ASSERT_TRUE(w.changeMap(228));
    EXPECT_EQ(fieldWorldHooks().map228Resets, 1);
    forgetParts();
    ASSERT_TRUE(w.changeMap(228));
    EXPECT_FALSE(w.calls.has("reset")) << "the same map without the flag";
    w.rebuild = true;
    forgetParts();
    ASSERT_TRUE(w.changeMap(228));
    EXPECT_TRUE(w.calls.has("reset"));
    EXPECT_TRUE(w.calls.has("stage loadMap 228"));
    EXPECT_TRUE(w.calls.has("area 21")) << "the flag renews the area as well";
    // The entry consumes the flag; left set, it would force a rebuild on later entries too.
    EXPECT_FALSE(w.rebuild);
    EXPECT_EQ(fieldWorldHooks().map228Resets, 3);
}

// The friendship rules' view of the save data: friend 4 was given a present long ago and is
// due a return present.
class DueFriendServices : public vantor::PartySaveServices {
public:
    float friendshipPoint(std::int32_t f) override { return f == kFriend ? 40.0f : 0.0f; }
    bool isFriendGiftPresented(std::int32_t f) override { return f == kFriend; }
    // Day 0 for whichever friend is asked; with calendarDay at 10, ten days have passed since the
    // present.
    std::int32_t friendGiftDay(std::int32_t) override { return 0; }
    std::int32_t returnGiftDay() override { return -1; }
    std::int32_t calendarDay() override { return 10; }
    std::int32_t timeZone() override { return 0; }
    static constexpr std::int32_t kFriend = 4;
    static constexpr std::int32_t kTag = 77;
};

// Adds to the entry fixture one friend who is due a return present. Tests on the plain
// WorldEntryTest have no such friend, which is why the home test can expect the present check to
// stay unarmed.
class WorldReturnPresentTest : public WorldEntryTest {
protected:
    void SetUp() override {
        WorldEntryTest::SetUp();
        // Thrown away first so that instance() starts from fresh data and no rows changed by
        // another test remain.
        vantor::FriendshipData::destroy();
        vantor::FriendReturnRow& row =
            *vantor::FriendshipData::instance().friendReturnRow(DueFriendServices::kFriend);
        // Only the first slot carries tag 77. The others hold tag 0 and 1000 in place of 10, so a
        // pick from a wrong slot would show up as a different presentValue.
        row[0] = {DueFriendServices::kTag, 10, 100, 0};
        for (std::size_t i = 1; i < row.size(); ++i) row[i] = {0, 1000, 100, 0};
        vantor::setPartySaveServices(&friends);
    }
    void TearDown() override {
        // The registered pointer leads to the fixture's own member, so it is withdrawn before the
        // fixture, and friends with it, is destroyed.
        vantor::setPartySaveServices(nullptr);
        vantor::FriendshipData::destroy();
        WorldEntryTest::TearDown();
    }
    DueFriendServices friends;
};

// Map 0 is home. The second arrival re-enters the map already in use, so the checks hang on the
// arrival itself and not on the map being built.
TEST_F(WorldEntryTest, EveryArrivalHomeArmsTheChecks) {
    FMWorld& w = makeWorld();
    ASSERT_TRUE(w.changeMap(0));
    EXPECT_TRUE(w.containerCheckArmed);
    EXPECT_TRUE(w.autoReplenishCheckArmed);
    EXPECT_TRUE(w.recipeIdeaCheckArmed);
    EXPECT_FALSE(w.presentCheckArmed) << "no friend is due a return present";
    EXPECT_EQ(w.presentValue, -1);
    EXPECT_EQ(fieldWorldHooks().homeCounter, 10);
    EXPECT_EQ(fieldWorldHooks().homeSlotRestores, 1);
    EXPECT_EQ(fieldWorldHooks().partyFieldEntryRefreshes, 0) << "not on the home map";

    // Cleared by hand, so that the true values below can only come from the second arrival.
    w.containerCheckArmed = w.autoReplenishCheckArmed = w.recipeIdeaCheckArmed = false;
    // A waiting program event does not hold back these three checks, unlike the return present's
    // pick in the next test.
    w.queueProgramEvent(40);
    ASSERT_TRUE(w.changeMap(0));
    EXPECT_TRUE(w.containerCheckArmed);
    EXPECT_TRUE(w.autoReplenishCheckArmed);
    EXPECT_TRUE(w.recipeIdeaCheckArmed);
    EXPECT_EQ(fieldWorldHooks().homeSlotRestores, 2);
    // Leaving home disarms nothing.
    registerPlain();
    ASSERT_TRUE(w.changeMap(kPlainMap));
    EXPECT_TRUE(w.containerCheckArmed);
}

// The pick happens on entry to whichever map; the first poll afterwards uses it up. On map 20 that
// poll answers false and drops the pick, on map 0 it pushes the state. Either way
// presentCheckArmed is down afterwards, so one entry gives at most one request.
TEST_F(WorldReturnPresentTest, EveryEntryPicksTheReturnPresentAndOnlyMapZerosFirstPollGivesIt) {
    FMWorld& w = makeWorld();
    registerPlain();
    // Due on entering another map: picked there, dropped by the first poll.
    ASSERT_TRUE(w.changeMap(kPlainMap));
    EXPECT_TRUE(w.presentCheckArmed);
    EXPECT_EQ(w.presentPerson, DueFriendServices::kFriend);
    EXPECT_EQ(w.presentValue, DueFriendServices::kTag);
    EXPECT_NE(
        std::find(traceLines().begin(), traceLines().end(), "field present return due 4 tag 77"),
        traceLines().end());
    EXPECT_FALSE(w.pollPresentReturnRequest());
    EXPECT_FALSE(w.presentCheckArmed);
    EXPECT_EQ(states->depth(), 0u);
    EXPECT_EQ(states->requestCount("requestPresentReturn"), 0);

    // Entered on map 0: the first poll pushes the state with (tag, friend), the next nothing.
    ASSERT_TRUE(w.changeMap(0));
    ASSERT_TRUE(w.presentCheckArmed);
    EXPECT_TRUE(w.pollPresentReturnRequest());
    EXPECT_FALSE(w.pollPresentReturnRequest());
    ASSERT_NE(states->lastRequest("requestPresentReturn"), nullptr);
    // The arguments go tag first, then friend: 77, 4. The trace line names them the other way
    // round.
    EXPECT_EQ(states->lastRequest("requestPresentReturn")->args,
              (std::vector<std::int32_t>{DueFriendServices::kTag, DueFriendServices::kFriend}));
    EXPECT_EQ(states->requestCount("requestPresentReturn"), 1);
    ASSERT_EQ(states->depth(), 1u);
    EXPECT_STREQ(states->top()->className(), "FMStatePresentReturn");
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeNormal);

    // A queued program event keeps the pick off.
    w.presentValue = -1;
    w.queueProgramEvent(40);
    ASSERT_TRUE(w.changeMap(0));
    EXPECT_FALSE(w.presentCheckArmed);
    EXPECT_EQ(w.presentValue, -1);
    EXPECT_FALSE(w.pollPresentReturnRequest());
}

TEST_F(WorldEntryTest, TheKeepMusicCommandSuppressesOneMusicChoice) {
    FMWorld& w = enterPlain();
    // A marker in place of the 20 left by the first entry: if it is still -1 after the command, no
    // music was chosen.
    w.pendingMusic = -1;
    EXPECT_TRUE(w.dispatchContinue(0.0f, EventCommand{0x7100000c, kPlainMap}));
    EXPECT_EQ(w.pendingMusic, -1) << "the music that plays goes on";
    EXPECT_FALSE(w.calls.has("selectMapBgm"));
    EXPECT_TRUE(w.chooseMusic) << "for one entry only";
    w.calls.clear();
    // The ordinary map command on the same map chooses music again, so the suppression did not
    // outlast the entry before it.
    EXPECT_TRUE(w.dispatchContinue(0.0f, EventCommand{0x71000002, kPlainMap}));
    EXPECT_EQ(w.pendingMusic, 20);
    EXPECT_TRUE(w.calls.has("selectMapBgm"));
}

TEST_F(WorldEntryTest, MapMinusOneOnlyKicksTheLoadingIndicator) {
    FMWorld& w = makeWorld();
    w.calls.clear();
    // A default record has map -1 and position 0 0 0, as the trace line shows. enterMap accepts
    // that index, while changeMap refuses it.
    FMEntryRecord none;
    ASSERT_TRUE(w.enterMap(none));
    EXPECT_EQ(w.calls.lines(), (std::vector<std::string>{"loading kick"}));
    EXPECT_EQ(traceLines(), (std::vector<std::string>{"field enter map -1 at 0 0 0"}));
    EXPECT_EQ(w.currentMap, -1);
    EXPECT_TRUE(link.calls.lines().empty());
}

// With a map in use, index -1 means staying there: the record's position and facing still apply,
// 24 and -2 metres becoming 2400 and -200 centimetres.
TEST_F(WorldEntryTest, MapMinusOneOnAMapMovesOnlyThePlayerAndTheCamera) {
    FMWorld& w = enterPlain();
    forgetParts();
    FMEntryRecord spot;
    spot.mapIndex = -1;
    spot.facing = 90.0f;
    spot.x = 24.0f;
    spot.z = -2.0f;
    ASSERT_TRUE(w.enterMap(spot));
    EXPECT_EQ(w.currentMap, kPlainMap);
    const Vector4 at = characters().getPlayerPosition();
    EXPECT_FLOAT_EQ(at.x, 2400.0f);
    EXPECT_FLOAT_EQ(at.z, -200.0f);
    const float pi = 3.14159265358979f;
    // Facing 90 degrees is 0.5 pi; half a turn more puts the camera at 1.5 pi.
    EXPECT_NEAR(w.fieldCamera()->getController()->getYaw(), 1.5f * pi, 1e-4f) << "behind it";
    EXPECT_TRUE(w.stageCore()->calls.lines().empty()) << "the map is not loaded again";
    EXPECT_FALSE(w.calls.has("same map: characters, gimmicks and effects cleared"));
}

TEST_F(WorldEntryTest, TheCameraYawIsThePlayersPlusPiWrappedOnce) {
    struct Case {
        float facing;  // degrees
        float yaw;     // radians
    };
    const float pi = 3.14159265358979f;
    const Case cases[] = {
        {0.0f, pi},
        {90.0f, 1.5f * pi},
        {270.0f, 0.5f * pi},  // 2.5 pi, one turn less
        {-300.0f, pi - 300.0f / 180.0f * pi},
        {-600.0f, -600.0f / 180.0f * pi + 3.0f * pi},  // one turn more
        {-900.0f, -900.0f / 180.0f * pi + 3.0f * pi},  // still below: wrapped once only
    };
    FMWorld& w = enterPlain();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facing);
        FMEntryRecord entry;
        entry.mapIndex = kPlainMap;
        entry.facing = c.facing;
        ASSERT_TRUE(w.enterMap(entry));
        CameraC* controller = w.fieldCamera()->getController();
        ASSERT_NE(controller, nullptr);
        EXPECT_NEAR(controller->getYaw(), c.yaw, 1e-4f);
        // Each entry must also leave the controller following the player, or the yaw would be
        // right around the wrong target.
        EXPECT_EQ(controller->getTargetId(), characters().getPlayerCharaId());
    }
}

// The index is checked before the first step: even the people selection, which opens an ordinary
// entry, is missing from the log. The list takes both -1 and 336 as refused, next to values
// further out.
TEST_F(WorldEntryTest, AMapIndexOutsideTheTablesChangesNothing) {
    FMWorld& w = enterPlain();
    for (std::int32_t map : {-1, -7, 336, 1000}) {
        SCOPED_TRACE(map);
        forgetParts();
        EXPECT_FALSE(w.changeMap(map));
        EXPECT_EQ(w.calls.lines(),
                  (std::vector<std::string>{"changeMap refused " + std::to_string(map)}));
        EXPECT_EQ(w.currentMap, kPlainMap);
        EXPECT_TRUE(w.stageCore()->calls.lines().empty());
        EXPECT_TRUE(characters().calls.lines().empty());
    }
    // Through the event command as well.
    forgetParts();
    // The command answers true although the map is refused, so its result does not tell whether
    // the map changed.
    EXPECT_TRUE(w.dispatchContinue(0.0f, EventCommand{0x71000002, 400}));
    EXPECT_EQ(w.currentMap, kPlainMap);
    EXPECT_TRUE(characters().calls.lines().empty());
    // A command without a map argument leaves the current map in place too.
    EXPECT_TRUE(w.dispatchContinue(0.0f, EventCommand{0x71000002}));
    EXPECT_EQ(w.currentMap, kPlainMap);
}

// The party panel shows on every entry but those of map 0 and of area kinds 19 to 21.
TEST_F(WorldEntryTest, ThePartyPanelIsHiddenOnTheHomeMapAndOnAreaKinds19To21) {
    using Element = z64test::UILayoutElement;
    // The nesting has to give the path top/lp_list/member0, which the loop looks up below the
    // root.
    const Element panel{"node", {{"name", "member0"}}, {}};
    const Element layout{"root",
                         {},
                         {{"image", {{"name", "lpbg"}}, {}},
                          {"node", {{"name", "top"}}, {{"node", {{"name", "lp_list"}}, {panel}}}}}};
    // Written before makeWorld, so that the file is there whenever the world's parts come to load
    // the panel.
    writeHost(FMAdvertiseCore::kMemberStatusLayoutPath,
              files_test::bytesOf(z64test::uiLayoutXml(layout)));
    registerPlain();
    FMWorld& w = makeWorld();
    const FMAdvertiseCore* hud = w.elementCore()->advertiseCore();
    ASSERT_NE(hud, nullptr);
    struct Case {
        std::int32_t map;
        std::int32_t kind;  // written into the map table before the entry
        bool shown;
    };
    // Each entry changes the panel's state but the first.
    const Case cases[] = {{kPlainMap, 18, true}, {0, 19, false},        {kPlainMap, 18, true},
                          {3, 19, false},        {kPlainMap, 18, true}, {3, 20, false},
                          {kPlainMap, 18, true}, {228, 21, false},      {3, 22, true},
                          {0, 18, false},        {kPlainMap, 18, true}};
    // No two neighbouring cases share a map, so each takes the full new-map path. Map 3 is hidden
    // with kinds 19 and 20 and shown with 22, so there the kind decides; map 0 is hidden even with
    // kind 18, which shows the panel on the plain map.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.map) + " of kind " + std::to_string(c.kind));
        FMMapInfoRow* info = table->mapInfoForTest(c.map);
        ASSERT_NE(info, nullptr);
        // Changed in the shared table before the entry reads it. The value stays in the row
        // afterwards, which is why each case writes its own kind, including the plain map's 18.
        info->areaKind = c.kind;
        ASSERT_TRUE(w.changeMap(c.map));
        ASSERT_NE(hud->memberStatusLayout(), nullptr);
        vantor::UINode* root = hud->memberStatusLayout()->getRoot();
        ASSERT_NE(root, nullptr) << "the panel layout did not load";
        ASSERT_NE(root->findNode("top/lp_list/member0"), nullptr);
        // The rule switches the layout's root, which hides the whole panel at once; the member
        // node is only looked up to show that the layout was really read.
        EXPECT_EQ(root->isVisible(), c.shown);
    }
}

}  // namespace
}  // namespace fm_world_test
