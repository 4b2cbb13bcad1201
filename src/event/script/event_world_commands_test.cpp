// The event's world commands run from writer-made scripts on a real game-mode manager's runner,
// with fake field, world-map, battle and doll-making services: return points and their waits,
// scripted battles, the field sky, the costume, the system save and the runner's script flag.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/framework/active_object_registry.h"
#include "app/framework/battle_request.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "camera/time/time_effect.h"
#include "event/script/event.h"
#include "event/script/event_command_groups.h"
#include "event/script/event_runner.h"
#include "event/script/event_runner_test_support.h"
#include "event/script/event_world_state.h"
#include "event/script/scripted_mode_test_support.h"
#include "event/services/event_area_services.h"
#include "event/services/running_mode_test_support.h"
#include "save/image/save_data_hooks.h"
#include "save/image/save_data_manager.h"
#include "save/image/system_data.h"
#include "save/state/event_bridges.h"
#include "save/state/event_state.h"
#include "save/state/world_state.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/event_script_writer.h"
#include "widgets/screen/button_help.h"

namespace event_world_commands_test {

using runner_test::Lines;
using runner_test::Words;
using scripted_modes::ScriptedLog;
using scripted_modes::ScriptedReceiverMode;
using z64test::eventCommand;

// Plays small scripts on a real manager's runner, frame by frame, and compares what the fakes
// recorded with the expected lines. The fakes log calls in order, so a comparison checks sequence
// as well as values. The manager's create hook notes the data of each new mode and builds a
// scripted mode in its place. System data, the world map block, event flags, the return point and
// the battle request outlive a test, so SetUp saves or resets them and TearDown puts them back.
// Some tests call executeWorldCommand directly, to see its result or to use a runner without an
// owner.
constexpr float kFrame = 1.0f / 60.0f;
// The command file keeps its opcodes in an unnamed namespace, out of reach from here, so a change
// there has to be repeated in these copies.
constexpr std::int32_t kLeave = 0x75000087;
constexpr std::int32_t kComeBack = 0x75000088;
constexpr std::int32_t kLeaveWait = 0x7500008A;
constexpr std::int32_t kSystemSave = 0x7500009C;
constexpr std::int32_t kSaveWait = 0x7500009D;
constexpr std::int32_t kSaveStart = 0x75200001;
constexpr std::int32_t kSaveEnded = 0x75200002;
constexpr std::int32_t kScriptFlag = 0x75000085;
constexpr std::int32_t kOverlayQuery = 0x7600001A;
constexpr std::int32_t kTimedWait = 0x70000001;
// Types 0 and 12 are the ones the return commands request. Type 10 is used for modes that only
// receive commands or answer queries.
constexpr std::int32_t kFieldType = 0;
constexpr std::int32_t kWorldMapType = 12;
constexpr std::int32_t kReceiverType = 10;

// Must match the list in the command file: an opcode added only there would not be covered by the
// inert test.
const std::vector<std::int32_t> kInert = {
    0x75000025, 0x7500003E, 0x75000047, 0x75000048, 0x7500005D, 0x7500005F,
    0x75000060, 0x75000063, 0x7500006B, 0x75000078, 0x7500008D, 0x7500008E,
    0x7500008F, 0x75400008, 0x75400009, 0x7540000A, 0x75F10001,
};

// Builds a command in memory, for tests that call executeWorldCommand without a script file.
EventCommand commandOf(std::initializer_list<std::int32_t> words) {
    EventCommand cmd;
    cmd.assign(words.begin(), words.end());
    return cmd;
}

std::string num(float value) {
    char text[32];
    // %g drops trailing zeros, so 1.5f reads "1.5" and -2.0f reads "-2", which is how the expected
    // lines spell them.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// ---- Fakes --------------------------------------------------------------------------------------

class FakeField : public EventFieldServices {
public:
    bool hasFieldWorld() override { return world; }
    // Without a world the answer is -1, whatever map holds.
    std::int32_t currentFieldMapId() override { return world ? map : -1; }
    bool isFieldWorldReady() override { return ready; }
    void changeMap(std::int32_t index) override {
        calls.push_back("changeMap " + std::to_string(index));
        // Keeps the fake consistent: after a change, currentFieldMapId answers with the new map.
        map = index;
    }
    // Fills the output even without a world and reports the lack of one through the result.
    bool playerPosition(float (&out)[4]) override {
        for (int i = 0; i < 4; ++i) out[i] = position[i];
        return world;
    }
    void setPlayerPosition(const float (&in)[4]) override {
        calls.push_back("position " + num(in[0]) + " " + num(in[1]) + " " + num(in[2]) + " " +
                        num(in[3]));
    }
    bool playerRotation(float& out) override {
        out = rotation;
        return world;
    }
    void setPlayerRotation(float value) override { calls.push_back("rotation " + num(value)); }
    bool hasEnvironment() override { return environment; }
    std::int32_t skyPreset() override { return preset; }
    void setSky(std::int32_t value, bool now) override {
        calls.push_back("sky " + std::to_string(value) + (now ? " now" : " later"));
        // The next sky command starts from this preset, so a test that wants a fixed starting
        // point has to set it again.
        preset = value;
    }
    void holdWeather(std::int32_t value) override {
        calls.push_back("hold " + std::to_string(value));
    }
    void refreshEffects() override { calls.push_back("refresh"); }

    // World and environment are off by default, so sky commands do nothing until a test turns both
    // on.
    bool world = false;
    bool ready = true;
    bool environment = false;
    std::int32_t map = -1;
    float position[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float rotation = 0.0f;
    std::int32_t preset = -1;
    Lines calls;
};

class FakeWorldMap : public EventWorldMapServices {
public:
    std::int32_t linkedFieldMap(std::int32_t point) override {
        auto it = links.find(point);
        // A point without a link gives -1 rather than a valid-looking map 0.
        return it == links.end() ? -1 : it->second;
    }
    std::map<std::int32_t, std::int32_t> links;
};

// Records what it is given; the entry and placement rules are the battle's own.
class FakeBattle : public EventBattleServices {
public:
    void addEventBattleEntry(std::int32_t id) override {
        calls.push_back("entry " + std::to_string(id));
    }
    void addEventBattlePlacement(std::int32_t id, float x, float y, bool flag) override {
        // The bool prints as 1 or 0, so operands 4, 150, -225, 1 are logged as "placement 4 1.5
        // -2.25 1".
        calls.push_back("placement " + std::to_string(id) + " " + num(x) + " " + num(y) + " " +
                        std::to_string(flag));
    }
    void setEventBattleLayout(std::int32_t value) override {
        calls.push_back("layout " + std::to_string(value));
    }
    void startEventBattle(bool a, bool b) override {
        calls.push_back("start " + std::to_string(a) + " " + std::to_string(b));
    }
    Lines calls;
};

class FakeDollMake : public EventDollMakeServices {
public:
    std::int32_t costumeOfSlot(std::int32_t slot) override {
        auto it = slots.find(slot);
        // An empty slot answers -1, which is not the event costume, so the command would go ahead
        // and put it on.
        return it == slots.end() ? -1 : it->second;
    }
    void setCostumeOfSlot(std::int32_t slot, std::int32_t costume) override {
        calls.push_back("set " + std::to_string(slot) + " " + std::to_string(costume));
        // Remembering the costume is what lets a second command in the same script find it already
        // worn.
        slots[slot] = costume;
    }
    void refreshCostumeCharacters() override { calls.push_back("refresh"); }
    void recheckCostumeUnlocks(std::int32_t kind, std::int32_t value) override {
        calls.push_back("recheck " + std::to_string(kind) + " " + std::to_string(value));
    }
    std::map<std::int32_t, std::int32_t> slots;
    Lines calls;
};

// The system file kept in memory.
class FakeSaveHooks : public SaveDataHooks {
public:
    // Counts the attempt before deciding its result, so a failing write shows up in writes too.
    std::int32_t writeSystemFile(SaveImagePair& pair) override {
        ++writes;
        if (fails || pair.system == nullptr) return -1;
        return 0;
    }
    int writes = 0;
    bool fails = false;
};

// ---- Fixture ------------------------------------------------------------------------------------

class WorldCommandTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        RootFolderTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be checked here before going on.
        if (HasFatalFailure()) return;
        // The system data's first construction sets its defaults; have it happen before the test.
        ensureSystemDataDefaults();
        // Copied before the memset below wipes the record, since TearDown restores the shared
        // record from this copy.
        savedSystem = std::make_unique<SystemDataRecord>(systemDataRecord());
        std::memset(&systemDataRecord(), 0, sizeof(SystemDataRecord));
        savedWorld = std::make_unique<WorldMapBlock>(worldMapBlock());
        resetEventWorldState();
        resetEventProgress();
        clearBattleRequestKind();
        clearSaveResultFlags();
        setSaveDataHooks(&saveHooks);

        manager = std::make_unique<GameModeManager>();
        // Stands in for real mode creation: requests made by a command end up in created, in
        // order. The setup function is called as each mode is built, so a test must assign it
        // before it calls add.
        manager->setCreateHook([this](GameModeManager& m, const GAMEMODE_CREATE_DATA& data) {
            created.push_back(data);
            auto* mode = vantor::newObject<ScriptedReceiverMode>(&m, data.type, log);
            if (mode && setup) setup(*mode);
            return static_cast<IGameMode*>(mode);
        });
        bridge = std::make_unique<runner_test::ManagerBridge>(*manager);
        setEventBridgeServices(bridge.get());
    }
    void TearDown() override {
        // The manager goes first, while the bridge and the save hooks are still installed, because
        // destroying its modes and events may still call them.
        manager.reset();
        created.clear();
        bridge.reset();
        setEventBridgeServices(nullptr);
        setSaveDataHooks(nullptr);
        clearSaveResultFlags();
        resetEventWorldState();
        resetEventProgress();
        clearBattleRequestKind();
        clearBattleRequestFlag();
        // These pointers are null when SetUp stopped early, and then there is nothing to restore.
        if (savedSystem) systemDataRecord() = *savedSystem;
        if (savedWorld) worldMapBlock() = *savedWorld;
        TimeEffect::destroyChannels();
        delete ButtonHelp::instance();
        RootFolderTest::TearDown();
    }

    EventRunner& runner() { return *manager->getEventRunner(); }
    bool running() { return runner().isRunning(); }
    // A fatal assertion inside this helper leaves only the helper, so the calling test carries on
    // after a failed update.
    void frame() { ASSERT_TRUE(manager->update(kFrame)); }

    // Starts a script whose sequence 0 holds the commands, then an end word.
    void start(const std::vector<Words>& commands, std::int32_t eventIndex = -1) {
        // The counter gives each script of a test its own file name, so a later start does not
        // share a file with an earlier one.
        const std::string path = "test/world" + std::to_string(scripts++) + ".ebd";
        runner_test::writeCommandScript(folder, path, commands);
        ASSERT_TRUE(runner().startScriptFile(eventIndex, path.c_str(), 0));
    }
    // Starts the script and runs frames until it has ended.
    void run(const std::vector<Words>& commands, std::int32_t eventIndex = -1) {
        start(commands, eventIndex);
        // The limit of ten frames turns a script that never ends into a failed assertion instead
        // of a hang.
        for (int i = 0; i < 10 && running(); ++i) frame();
        ASSERT_FALSE(running());
    }
    // A scripted mode of the type added as a new group of the layer.
    ScriptedReceiverMode* add(int layer, std::int32_t type) {
        manager->requestAdd(layer, GAMEMODE_CREATE_DATA(type));
        // The mode can be found only once the queued request is processed. Creating it also adds
        // an entry to created, which is why tests clear that list after calling add.
        manager->processRequests();
        return dynamic_cast<ScriptedReceiverMode*>(manager->findMode(type, layer));
    }
    // The types of the layer's groups, bottom first.
    std::vector<std::vector<std::int32_t>> layout(int layer) const {
        std::vector<std::vector<std::int32_t>> out;
        for (const GameModeManager::Group& group : manager->groups(layer)) {
            // A group without modes still gets an entry, so it appears as {} in the expected
            // layouts.
            out.emplace_back();
            for (IGameMode* mode : group) out.back().push_back(mode->getType());
        }
        return out;
    }

    FakeField field;
    FakeWorldMap worldMap;
    FakeBattle battle;
    FakeDollMake doll;
    FakeSaveHooks saveHooks;
    // Members are destroyed in reverse order, so each installer goes before the fake it points to.
    // Keep these below the fakes.
    ScopedEventFieldServices fieldInstalled{&field};
    ScopedEventWorldMapServices worldMapInstalled{&worldMap};
    ScopedEventBattleServices battleInstalled{&battle};
    ScopedEventDollMakeServices dollInstalled{&doll};

    std::unique_ptr<SystemDataRecord> savedSystem;
    std::unique_ptr<WorldMapBlock> savedWorld;
    std::unique_ptr<GameModeManager> manager;
    std::unique_ptr<runner_test::ManagerBridge> bridge;
    // The create hook hands this same log to each scripted mode, so one list collects the lines of
    // them all.
    std::shared_ptr<ScriptedLog> log = std::make_shared<ScriptedLog>();
    std::function<void(ScriptedReceiverMode&)> setup;
    std::vector<GAMEMODE_CREATE_DATA> created;
    int scripts = 0;
};

// ---- Return points ------------------------------------------------------------------------------

TEST_F(WorldCommandTest, FieldReturnPointStoresThePlaceWaitsAndComesBack) {
    // With field mode marked as running, kLeave picks kind 1 even though a world map mode sits in
    // layer 0.
    const ScopedRunningMode fieldMode(kSlotFieldMode);
    field.world = true;
    field.map = 12;
    const float place[4] = {1.5f, -2.0f, 3.25f, 1.0f};
    std::memcpy(field.position, place, sizeof place);
    field.rotation = 0.75f;

    // Both commands hold while a world map is in layer 0, then while the field world is not
    // ready; only the first stores the place.
    for (std::int32_t op : {kLeaveWait, kLeave}) {
        SCOPED_TRACE(op);
        ASSERT_NE(add(0, kWorldMapType), nullptr);
        // Adding the world map mode went through the create hook as well. Clearing here leaves
        // only what the command itself requests.
        created.clear();
        field.ready = false;
        start({eventCommand(op)});
        // Three frames follow: in the first the world map is still in the layer, in the second it
        // is gone but the field is not ready, and in the third both conditions hold and the script
        // ends.
        frame();
        EXPECT_TRUE(running());
        manager->popGroup(0);
        frame();
        EXPECT_TRUE(running());
        field.ready = true;
        frame();
        EXPECT_FALSE(running());
        EXPECT_TRUE(created.empty());
        const EventReturnPoint& point = eventReturnPoint();
        if (op == kLeaveWait) {
            EXPECT_EQ(point.kind, 0);
            // -1 is what the reset in SetUp left, so the waiting form stored no map.
            EXPECT_EQ(point.fieldMapIndex, -1);
            continue;
        }
        EXPECT_EQ(point.kind, 1);
        EXPECT_EQ(point.fieldMapIndex, 12);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(point.position[i], place[i]);
        EXPECT_EQ(point.rotation, 0.75f);
    }
    // Leaving only reads from the field, so no setter has been logged by either command.
    EXPECT_TRUE(field.calls.empty());

    struct Case {
        std::int32_t mapNow;
        Lines calls;
    };
    // From map 20 the player is first moved to map 12, then placed and turned. On map 12 the
    // change is left out.
    const Case cases[] = {
        {20, {"changeMap 12", "position 1.5 -2 3.25 1", "rotation 0.75"}},
        {12, {"position 1.5 -2 3.25 1", "rotation 0.75"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mapNow);
        // Coming back clears the kind but keeps the stored place, so setting the kind again is
        // enough to reuse that place for the next case.
        eventReturnPoint().kind = 1;
        field.map = c.mapNow;
        field.calls.clear();
        run({eventCommand(kComeBack)});
        EXPECT_EQ(field.calls, c.calls);
        EXPECT_EQ(eventReturnPoint().kind, 0);
    }
    EXPECT_TRUE(created.empty());
}

TEST_F(WorldCommandTest, WorldMapReturnPointGoesToTheLinkedFieldAndBackToTheSavedPosition) {
    const ScopedRunningMode worldMapMode(kSlotWorldMap);
    setWorldMapCharaLocation({31, 4});
    // The linked map 77 has to reach the new field mode, while route 4 only has to survive until
    // the way back.
    worldMap.links[31] = 77;
    ASSERT_NE(add(0, kWorldMapType), nullptr);
    created.clear();
    // The field world the new field mode builds is not ready at first.
    field.ready = false;

    start({eventCommand(kLeave)});
    frame();
    // The field mode has been created by now, but the event still holds because its world is not
    // ready.
    EXPECT_TRUE(running());
    const EventReturnPoint& point = eventReturnPoint();
    EXPECT_EQ(point.kind, 2);
    EXPECT_EQ(point.worldMapPosition[0], 31);
    EXPECT_EQ(point.worldMapPosition[1], 4);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].type, kFieldType);
    EXPECT_EQ(created[0].fieldEntry.mapIndex, 77);
    // The field replaced the world map's group.
    EXPECT_EQ(layout(0), (std::vector<std::vector<std::int32_t>>{{}, {kFieldType}}));
    field.ready = true;
    frame();
    EXPECT_FALSE(running());

    // The pair saved when leaving is restored, not the user data's current one.
    created.clear();
    // Another position is set before returning, so taking the current pair instead of the stored
    // one would show as {2, 9}.
    setWorldMapCharaLocation({2, 9});
    run({eventCommand(kComeBack)});
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].type, kWorldMapType);
    EXPECT_EQ(created[0].worldPoint, (IntPair{31, 4}));
    // The command fills in only the position pair, and these two values stay at -1.
    EXPECT_EQ(created[0].worldValueA, -1);
    EXPECT_EQ(created[0].worldValueB, -1);
    // Layer 0 shows an empty bottom group even after a single add. One group above it therefore
    // means the field's group was replaced, not covered.
    EXPECT_EQ(layout(0), (std::vector<std::vector<std::int32_t>>{{}, {kWorldMapType}}));
    // point refers to the shared return point, so it shows the cleared kind without being fetched
    // again.
    EXPECT_EQ(point.kind, 0);
    EXPECT_TRUE(field.calls.empty());
}

TEST_F(WorldCommandTest, TheKindFollowsTheRunningModeElseTheOneStoredBefore) {
    setWorldMapCharaLocation({5, 6});
    worldMap.links[5] = 40;
    field.world = true;
    field.map = 3;
    // kindBefore is stored ahead of the command, and kind is what must be there afterwards.
    // fieldMap is 3 where the field branch ran and -1 where it did not, and requests counts the
    // modes created.
    struct Case {
        const char* name;
        bool fieldRuns;
        bool worldMapRuns;
        std::int32_t kindBefore;
        std::int32_t kind;
        std::int32_t fieldMap;
        std::size_t requests;
    };
    const Case cases[] = {
        {"both run: the field", true, true, 2, 1, 3, 0},
        {"the world map", false, true, 1, 2, -1, 1},
        {"neither: kind 2 stored", false, false, 2, 2, -1, 1},
        {"neither: kind 1 stored", false, false, 1, 1, 3, 0},
        {"neither: none stored", false, false, 0, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the map index back to -1 and the position pair to 0, so each case shows which
        // branch ran.
        resetEventWorldState();
        eventReturnPoint().kind = c.kindBefore;
        created.clear();
        // Held by pointer so that a case can mark either mode, both or none as running. The marks
        // end with each pass of the loop.
        std::unique_ptr<ScopedRunningMode> fieldMode;
        std::unique_ptr<ScopedRunningMode> worldMapMode;
        if (c.fieldRuns) fieldMode = std::make_unique<ScopedRunningMode>(kSlotFieldMode);
        if (c.worldMapRuns) worldMapMode = std::make_unique<ScopedRunningMode>(kSlotWorldMap);
        run({eventCommand(kLeave)});
        EXPECT_EQ(eventReturnPoint().kind, c.kind);
        EXPECT_EQ(eventReturnPoint().fieldMapIndex, c.fieldMap);
        // 5 is the point set at the top, and 0 means the world map branch stored nothing.
        EXPECT_EQ(eventReturnPoint().worldMapPosition[0], c.kind == 2 ? 5 : 0);
        EXPECT_EQ(created.size(), c.requests);
        // Removes the field mode that a world map case created, so it does not carry over into the
        // next case.
        manager->requestClearLayer(0);
        manager->processRequests();
    }
}

TEST_F(WorldCommandTest, ComingBackWithoutAReturnPointChangesNothing) {
    const ScopedRunningMode fieldMode(kSlotFieldMode);
    // The field is on map 20 with its world present, so acting on an empty return point would
    // leave a logged call.
    field.world = true;
    field.map = 20;
    ASSERT_NE(add(0, kWorldMapType), nullptr);
    created.clear();
    run({eventCommand(kComeBack)});
    EXPECT_TRUE(field.calls.empty());
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(layout(0), (std::vector<std::vector<std::int32_t>>{{}, {kWorldMapType}}));
    const EventReturnPoint& point = eventReturnPoint();
    EXPECT_EQ(point.kind, 0);
    EXPECT_EQ(point.fieldMapIndex, -1);
}

TEST_F(WorldCommandTest, WithoutAManagerTheReturnRequestAndTheSaveAreSkipped) {
    const ScopedRunningMode worldMapMode(kSlotWorldMap);
    setWorldMapCharaLocation({8, 1});
    worldMap.links[8] = 50;
    setClearDataSaved(true);
    // Flag 5 is the probe for the merge: its 9 reaches the system data only when the unlocks are
    // merged.
    setEventFlagSilently(5, 9);
    // The runner exists but has no owner, so both the mode request and the save stop at their
    // owner check.
    EventRunner lone(nullptr);
    Event event(EventStartParam{}, &lone);
    EXPECT_TRUE(executeWorldCommand(event, commandOf({kLeave})));
    // The return point is stored before the request is made, so the kind is 2 although no mode was
    // created.
    EXPECT_EQ(eventReturnPoint().kind, 2);
    EXPECT_TRUE(created.empty());
    EXPECT_TRUE(executeWorldCommand(event, commandOf({kSystemSave})));
    // The merge runs ahead of the owner check, so the data changes in memory while the file stays
    // unwritten.
    EXPECT_EQ(systemDataRecord().eventFlag[5], 9);
    EXPECT_EQ(event.saveManager(), nullptr);
    EXPECT_EQ(saveHooks.writes, 0);
}

// ---- Scripted battles ---------------------------------------------------------------------------

TEST_F(WorldCommandTest, ScriptedBattleCommandsPassTheirValuesOn) {
    // Starts at 1 so that the reset at the end of the script is visible.
    setBattleRequestKind(1);
    // Covers full, short and empty operand lists. A missing operand counts as 0, so {5} places
    // entry 5 at 0 0 without the flag, and any non-zero word counts as true, so {0, 7} logs "start
    // 0 1". Negative values pass through unchanged.
    run({eventCommand(0x75000074, {9}), eventCommand(0x75000075, {3}),
         eventCommand(0x75000075, {-1}), eventCommand(0x75000075),
         eventCommand(0x75000076, {4, 150, -225, 1}), eventCommand(0x75000076, {5}),
         eventCommand(0x75000077, {2}), eventCommand(0x75000077, {-1}),
         eventCommand(0x7500006D, {1, 0}), eventCommand(0x7500006D, {0, 7}),
         eventCommand(0x7500006D), eventCommand(0x75000084)});
    EXPECT_EQ(getEncounterValue(), 9);
    EXPECT_EQ(battle.calls, (Lines{"entry 3", "entry -1", "entry 0", "placement 4 1.5 -2.25 1",
                                   "placement 5 0 0 0", "layout 2", "layout -1", "start 1 0",
                                   "start 0 1", "start 0 0"}));
    EXPECT_EQ(getBattleRequestKind(), 0);
    // A kind of 0 also raises the companion flag.
    EXPECT_TRUE(getBattleRequestFlag());

    // Without an operand the value goes to 0 instead of staying at 9.
    run({eventCommand(0x75000074)});
    EXPECT_EQ(getEncounterValue(), 0);
}

// ---- The field sky ------------------------------------------------------------------------------

TEST_F(WorldCommandTest, SkyCommandsSetGroupTimesSixPlusWeatherOnlyWithAWorldAndAnEnvironment) {
    // Worked from preset 14: weather 4 gives 2 * 6 + 4 = 16, group 3 gives 3 * 6 + 2 = 20, and a
    // missing group gives 0 * 6 + 2 = 2. From -1 the other half counts as 0, so group 1 gives 6
    // and weather 3 gives 3.
    struct Case {
        const char* name;
        bool world;
        bool environment;
        std::int32_t preset;
        Words command;
        Lines calls;
    };
    // Preset 14: group 2, weather 2.
    const Case cases[] = {
        {"no field world", false, true, 14, eventCommand(0x75000099, {4}), {}},
        {"no environment", true, false, 14, eventCommand(0x75000099, {4}), {}},
        {"no field world: held", false, true, 14, eventCommand(0x7500009E, {1}), {}},
        {"weather", true, true, 14, eventCommand(0x75000099, {4}), {"sky 16 now"}},
        {"weather default", true, true, 14, eventCommand(0x75000099), {"sky 12 now"}},
        {"second weather form", true, true, 14, eventCommand(0x7716001A, {5}), {"sky 17 now"}},
        {"second form without weather", true, true, 14, eventCommand(0x7716001A), {}},
        {"group", true, true, 14, eventCommand(0x7500009A, {3}), {"sky 20 now"}},
        {"group default", true, true, 14, eventCommand(0x7500009A), {"sky 2 now"}},
        {"held weather",
         true,
         true,
         14,
         eventCommand(0x7500009E, {1}),
         {"sky 13 now", "hold 13", "refresh"}},
        {"no preset yet: group", true, true, -1, eventCommand(0x7500009A, {1}), {"sky 6 now"}},
        {"no preset yet: weather", true, true, -1, eventCommand(0x75000099, {3}), {"sky 3 now"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field.world = c.world;
        field.environment = c.environment;
        // The fake's setSky overwrites the preset, so each case has to set its own starting value.
        field.preset = c.preset;
        field.calls.clear();
        run({c.command});
        EXPECT_EQ(field.calls, c.calls);
    }
}

// ---- Costume ------------------------------------------------------------------------------------

TEST_F(WorldCommandTest, CostumeCommandPutsCostumeOneOnOnceAndOpensTheDressingRoom) {
    // Slot 0 begins with another costume, so the first command has something to change. The second
    // finds costume 1 there and adds no calls.
    doll.slots[0] = 4;
    setCostumeOpen(0);
    run({eventCommand(0x7500009B), eventCommand(0x7500009B)}, 7);
    // The 7 is the event index given to run, passed on to the unlock recheck.
    EXPECT_EQ(doll.calls, (Lines{"set 0 1", "refresh", "recheck 3 7"}));
    EXPECT_EQ(isCostumeOpen(), 1);

    // Already worn: nothing at all.
    doll.calls.clear();
    // Closed again so that a 0 afterwards proves the early return skipped the opening too.
    setCostumeOpen(0);
    run({eventCommand(0x7500009B)}, 7);
    EXPECT_TRUE(doll.calls.empty());
    EXPECT_EQ(isCostumeOpen(), 0);
}

// ---- System save --------------------------------------------------------------------------------

TEST_F(WorldCommandTest, SystemSaveMergesTheUnlocksOnlyForClearData) {
    // saved and merged are the expected results. The middle case uses 2 for the flag, since any
    // non-zero value counts and not just 1.
    struct Case {
        const char* name;
        bool savedBefore;
        std::int32_t workFlag1;
        bool saved;
        bool merged;
    };
    const Case cases[] = {
        {"no clear data, flag 1 clear", false, 0, false, false},
        {"flag 1 set: clear data now", false, 2, true, true},
        {"clear data saved before", true, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a 9 merged by an earlier case would still be in the record and pass for a
        // merge in the current one.
        std::memset(&systemDataRecord(), 0, sizeof(SystemDataRecord));
        setClearDataSaved(c.savedBefore);
        setEventFlagSilently(1, c.workFlag1);
        setEventFlagSilently(5, 9);
        run({eventCommand(kSystemSave), eventCommand(kSaveWait)});
        EXPECT_EQ(isClearDataSaved(), c.saved);
        EXPECT_EQ(systemDataRecord().eventFlag[5], c.merged ? 9 : 0);
        // The system file is written either way.
        EXPECT_EQ(saveHooks.writes, 1);
        saveHooks.writes = 0;
    }
}

TEST_F(WorldCommandTest, SystemSaveWritesTheFileAndTellsTheModesItsStartAndEnd) {
    // Assigned before add, because the create hook calls it while building the mode. Taking both
    // commands makes the start and the end of the save show up in executed.
    setup = [](ScriptedReceiverMode& m) {
        m.takeCommand(kSaveStart);
        m.takeCommand(kSaveEnded);
    };
    ScriptedReceiverMode* mode = add(0, kReceiverType);
    ASSERT_NE(mode, nullptr);

    // The timed wait keeps the event alive after the save command, so its save manager can still
    // be inspected.
    start({eventCommand(kSystemSave), eventCommand(kTimedWait, {100})});
    frame();
    ASSERT_TRUE(running());
    EXPECT_EQ(saveHooks.writes, 1);
    Event* event = runner().currentEvent();
    ASSERT_NE(event, nullptr);
    EXPECT_NE(event->saveManager(), nullptr);
    // Commands sent to the mode are queued, and executed lists them once the queue has been run.
    mode->runCommandQueue(0.0f);
    ASSERT_EQ(mode->executed().size(), 1u);
    EXPECT_EQ(Words(mode->executed()[0].begin(), mode->executed()[0].end()),
              (Words{kSaveStart, 1, 2, 50}));
    // 120 frames of 1/60 second allow two seconds for the timed wait, and a script still running
    // after that fails the test.
    for (int i = 0; i < 120 && running(); ++i) frame();
    ASSERT_FALSE(running());

    // With the save wait the written save ends the event and the modes hear of it.
    mode->clearExecuted();
    run({eventCommand(kSystemSave), eventCommand(kSaveWait)});
    mode->runCommandQueue(0.0f);
    std::vector<Words> seen;
    for (const EventCommand& cmd : mode->executed()) seen.emplace_back(cmd.begin(), cmd.end());
    // The list must match exactly, so it also shows that the first script, which had no save wait,
    // left no end command in the queue.
    EXPECT_EQ(seen, (std::vector<Words>{{kSaveStart, 1, 2, 50}, {kSaveEnded, 1}}));
    // One write for each of the two scripts.
    EXPECT_EQ(saveHooks.writes, 2);
}

TEST_F(WorldCommandTest, ASystemSaveThatCannotStartIsDroppedSoItsWaitEnds) {
    setup = [](ScriptedReceiverMode& m) {
        m.takeCommand(kSaveStart);
        m.takeCommand(kSaveEnded);
    };
    ScriptedReceiverMode* mode = add(0, kReceiverType);
    ASSERT_NE(mode, nullptr);
    // The failed write makes saveSystem return non-zero, on which the command removes the save
    // manager from the event.
    saveHooks.fails = true;
    start({eventCommand(kSystemSave), eventCommand(kSaveWait)});
    // One frame is enough, because the save wait does not hold once the event has no save manager.
    frame();
    EXPECT_FALSE(running());
    // The write was attempted once and not retried.
    EXPECT_EQ(saveHooks.writes, 1);
    mode->runCommandQueue(0.0f);
    // No start was announced, since the command returns before it builds that message, and no end
    // either.
    EXPECT_TRUE(mode->executed().empty());
}

// ---- The runner's script flag -------------------------------------------------------------------

TEST_F(WorldCommandTest, ScriptFlagIsSetWhileItsOverlayAnswers) {
    // The flag is on before any event runs, and the checks after each script rely on that as the
    // resting state.
    ASSERT_TRUE(runner().scriptFlag());
    // No overlay answers: the command goes past the event to the modes.
    start({eventCommand(kScriptFlag, {0}), eventCommand(kTimedWait, {100})});
    frame();
    ASSERT_TRUE(running());
    EXPECT_TRUE(runner().scriptFlag());
    for (int i = 0; i < 120 && running(); ++i) frame();

    // From here on a mode answers the overlay query, so the same command now reaches the runner's
    // flag.
    setup = [](ScriptedReceiverMode& m) { m.answerValue(kOverlayQuery, EventQueryResult()); };
    ASSERT_NE(add(0, kReceiverType), nullptr);
    // The second 0 shows that the flag can be cleared again after an event that set it to 1.
    for (std::int32_t flag : {0, 1, 0}) {
        SCOPED_TRACE(flag);
        // The timed wait keeps the event running so that the flag can be read before the end of
        // the event sets it back.
        start({eventCommand(kScriptFlag, {flag}), eventCommand(kTimedWait, {100})});
        frame();
        ASSERT_TRUE(running());
        EXPECT_EQ(runner().scriptFlag(), flag != 0);
        for (int i = 0; i < 120 && running(); ++i) frame();
        ASSERT_FALSE(running());
        // The end of the event period sets it back.
        EXPECT_TRUE(runner().scriptFlag());
    }
}

// ---- The accepted commands without effect -------------------------------------------------------

TEST_F(WorldCommandTest, TheInertCommandsAreTakenAndDoNothing) {
    // Field, environment, preset and costume slot are set so that a field or costume command run
    // by mistake would leave a trace in the fakes.
    const ScopedRunningMode fieldMode(kSlotFieldMode);
    field.world = true;
    field.environment = true;
    field.preset = 14;
    doll.slots[0] = 0;
    // A mode that would take every one of them if the event let them through.
    setup = [](ScriptedReceiverMode& m) {
        for (std::int32_t op : kInert) m.takeCommand(op);
    };
    ASSERT_NE(add(0, kReceiverType), nullptr);
    created.clear();
    log->clear();

    std::vector<Words> commands;
    // The operands are non-zero, so an opcode that did read them would not be hidden by default
    // values of 0.
    for (std::int32_t op : kInert) commands.push_back(eventCommand(op, {1, 2, 3}));
    start(commands);
    // None of these commands waits, so the whole list and the end word pass in a single frame.
    frame();
    EXPECT_FALSE(running());
    // rfind from position 0 can match only at the start of the line, so this checks that no line
    // begins with "accept".
    for (const std::string& line : *log) EXPECT_EQ(line.rfind("accept", 0), std::string::npos);
    EXPECT_TRUE(field.calls.empty());
    EXPECT_TRUE(doll.calls.empty());
    EXPECT_TRUE(battle.calls.empty());
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(eventReturnPoint().kind, 0);

    // The group answers only for its own opcodes.
    Event event(EventStartParam{}, &runner());
    for (std::int32_t op : kInert) EXPECT_TRUE(executeWorldCommand(event, commandOf({op})));
    // Near misses of the handled codes, such as 0x75000024 just below 0x75000025 and 0x7540000B
    // just above 0x7540000A. Each must be refused, so the group cannot be widened to ranges.
    for (std::int32_t op : {0x75000024, 0x75000049, 0x75000073, 0x75000086, 0x7500008B, 0x7500008C,
                            0x75000096, 0x7540000B, 0x75F10002, 0x77160019}) {
        SCOPED_TRACE(op);
        EXPECT_FALSE(executeWorldCommand(event, commandOf({op, 1})));
    }
    // An empty command has no opcode to read and must be refused before word 0 is touched.
    EXPECT_FALSE(executeWorldCommand(event, EventCommand()));
}

}  // namespace event_world_commands_test
