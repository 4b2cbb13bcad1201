// The event bridges reaching the newest live game-mode manager through the installed services.
#include "app/entry/event_bridge_services_impl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/framework/active_object_registry.h"
#include "app/modes/core/event_query_result.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/game_mode_manager.h"
#include "app/modes/game_mode_test_support.h"
#include "event/script/event.h"
#include "event/script/event_index_tables.h"
#include "event/script/event_runner.h"
#include "save/state/event_bridges.h"
#include "save/state/event_state.h"
#include "testing/coded_file_writer.h"
#include "testing/engine_heaps.h"
#include "testing/event_script_writer.h"
#include "testing/mounted_folder.h"

namespace {

// Calls the free bridge functions and checks that they reach the newest live manager and fall back
// to empty answers without one. The fixture installs the services, and its managers create test
// modes that log what they receive under a tag. Tests add managers in order and, in one case,
// remove the newest to see the older one answer. Event scripts are written to a mounted folder, so
// starting an event goes through the real loading path.
constexpr std::int32_t kBridgeTestWait = 0x75000099;
constexpr std::int32_t kBridgeTestCommand = 0x75200002;

// A test mode that also answers the projection query with a position per actor.
class ProjectingMode : public modes_test::TestMode {
public:
    using TestMode::TestMode;
    // Codes that the base class refuses are neither answered nor logged. An accepted query is
    // logged even when it names another actor, so a test can count the misses too: with actor 5, a
    // query for 9 is recorded and returns false.
    bool queryValue(const EventCommand& cmd, EventQueryResult* result) override {
        if (!TestMode::queryValue(cmd, result)) return false;
        if (cmd.size() >= 2 && cmd[1] == actor) {
            for (int i = 0; i < 4; ++i)
                result->setPosition(static_cast<std::size_t>(i), position[i]);
        }
        queries.emplace_back(cmd.begin(), cmd.end());
        return cmd.size() >= 2 && cmd[1] == actor;
    }
    std::int32_t actor = 0;
    float position[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<std::vector<std::int32_t>> queries;
};

class EventBridgeServicesImplTest : public ::testing::Test {
protected:
    void SetUp() override { installEventBridgeServices(); }
    // The managers go first, while the log that their modes write to and the services are still
    // there.
    void TearDown() override {
        managers.clear();
        resetEventProgress();  // a started event is marked executed
        uninstallEventBridgeServices();
        TimeEffect::destroyChannels();
        // Deleting null does nothing, so this also holds for tests in which no instance exists.
        delete ButtonHelp::instance();
    }

    GameModeManager& newManager() {
        // Held by pointer so that the returned reference stays valid when the vector grows.
        // Construction alone makes the manager the current sequence.
        managers.push_back(std::make_unique<GameModeManager>());
        GameModeManager& m = *managers.back();
        // The mode takes its type and log tag from the request, and answers only the three codes
        // listed here.
        m.setCreateHook([this](GameModeManager& owner, const GAMEMODE_CREATE_DATA& data) {
            auto* mode = vantor::newObject<ProjectingMode>(&owner, data.type,
                                                           modes_test::tagOf(data.spare), &log);
            mode->codes = {kProjectActorQuery, kBridgeTestWait, kBridgeTestCommand};
            return static_cast<IGameMode*>(mode);
        });
        return m;
    }
    // Queues the request and processes it at once, then finds the new mode by its tag: id 2 is
    // logged as "m2". If no mode was created, at() throws. The cast holds because the create hook
    // makes nothing but ProjectingMode.
    ProjectingMode* addMode(GameModeManager& m, std::int32_t type, std::int32_t id) {
        m.requestAdd(0, modes_test::request(type, id));
        m.processRequests();
        return static_cast<ProjectingMode*>(log.live.at(modes_test::tagOf(id)));
    }

    // An event script whose sequence 0 waits long, at "ROOT:Event/" + name.
    void writeLongWait(const std::string& name) {
        z64test::EventScript script;
        z64test::EventScriptSequence sequence;
        // The wait is long enough for the event to count as running throughout the checks.
        sequence.commands =
            z64test::eventWords({z64test::eventCommand(0x70000001, {100000}), z64test::eventEnd()});
        script.sequences.push_back(sequence);
        z64test::writeHostFile(root->folder(), "Event/" + name, z64test::eventScriptFile(script));
    }

    // Declared first and so destroyed last, after everything that may have memory from these
    // heaps.
    z64test::ScopedEngineHeaps heaps{8u << 20};  // the script reads go through them
    modes_test::ModeLog log;
    std::unique_ptr<z64test::MountedFolder> root;  // outlives the managers
    std::vector<std::unique_ptr<GameModeManager>> managers;
};

TEST_F(EventBridgeServicesImplTest, WithoutALiveManagerEverythingIsEmpty) {
    ASSERT_TRUE(eventBridgeServicesInstalled());
    // A manager left over from elsewhere would answer and make the checks below meaningless.
    ASSERT_EQ(currentSequence(), nullptr);
    GameModeCommand words;
    words.push_back(kProjectActorQuery);
    EXPECT_FALSE(isEventRunningViaGameMode());
    EXPECT_FALSE(startEventViaGameMode(EventStartParam()));
    EXPECT_FALSE(startScriptFileViaGameMode("parts/p000.ebd"));
    EXPECT_FALSE(isCommandWaitingViaGameMode(words));
    EXPECT_FALSE(offerEventCommandViaGameMode(words));
    EXPECT_EQ(findGameModeViaManager(GAME_MODE_TYPE_INFO_FIELDMAP), nullptr);
    EXPECT_FALSE(queryGameModeValue(words).found);
    EXPECT_FALSE(isActorOnScreen(1, 4));
    const ScreenPoint p = projectActorToScreen(1, 4);
    for (float v : p.v) EXPECT_EQ(v, 0.0f);
    Event event;
    // These two return nothing; the check is that they come back without a manager to call.
    dispatchEventCommandsViaGameMode(event, 0.0f, false);
    runEventCommandViaGameMode(words, 0.0f, true);
    EXPECT_FALSE(eventBridgeServices().exitRequested());  // no framework
}

// Follows one manager pair through projection, mode lookup, waits, commands and event starts, and
// then removes the newer manager. The steps build on each other, as the event counts towards the
// end show.
TEST_F(EventBridgeServicesImplTest, TheNewestManagerAnswers) {
    GameModeManager& older = newManager();
    ProjectingMode* olderMode = addMode(older, GAME_MODE_TYPE_INFO_FIELDMAP, 1);
    // Both modes would answer for actor 5, so only the choice of manager decides which one is
    // asked.
    olderMode->actor = 5;
    GameModeManager& newer = newManager();
    ProjectingMode* mode = addMode(newer, GAME_MODE_TYPE_INFO_BATTLE, 2);
    mode->actor = 5;
    // The far corner, 1280 by 720, still counts as on screen; further down, 1280.5 does not.
    mode->position[0] = 1280.0f;
    mode->position[1] = 720.0f;
    mode->position[2] = 0.5f;
    mode->position[3] = 1.0f;
    ASSERT_EQ(currentSequence(), &newer);

    EXPECT_TRUE(isActorOnScreen(5, 4));
    const float offset[3] = {0.0f, -25.0f, 0.0f};
    // Actor 9 is asked for first and refused, so the result comes from actor 5.
    const ScreenPoint p = projectFirstActorToScreen({9, 5}, offset, 4);
    EXPECT_EQ(p.v[0], 1280.0f);
    EXPECT_EQ(p.v[1], 720.0f);
    EXPECT_EQ(p.v[3], 1.0f);
    // One query from isActorOnScreen and two from the call with two actors.
    ASSERT_EQ(mode->queries.size(), 3u);
    // The offset travels as whole hundredths: -25.0 becomes -2500.
    EXPECT_EQ(mode->queries[2], (std::vector<std::int32_t>{kProjectActorQuery, 5, 4, 0, -2500, 0}));
    EXPECT_TRUE(olderMode->queries.empty());

    mode->position[0] = 1280.5f;
    mode->position[1] = 0.0f;
    EXPECT_FALSE(isActorOnScreen(5, 4));

    EXPECT_EQ(findGameModeViaManager(GAME_MODE_TYPE_INFO_BATTLE), mode);
    // This type exists only in the older manager, and the search does not go on to it.
    EXPECT_EQ(findGameModeViaManager(GAME_MODE_TYPE_INFO_FIELDMAP), nullptr);

    GameModeCommand wait;
    wait.push_back(kBridgeTestWait);
    mode->waitDone = false;
    EXPECT_TRUE(isCommandWaitingViaGameMode(wait));
    mode->waitDone = true;
    EXPECT_FALSE(isCommandWaitingViaGameMode(wait));

    GameModeCommand send;
    send.push_back(kBridgeTestCommand);
    send.push_back(1);
    EXPECT_TRUE(offerEventCommandViaGameMode(send));
    // This code is not in the mode's list, so no mode takes the command.
    send[0] = 0x75200003;
    EXPECT_FALSE(offerEventCommandViaGameMode(send));

    // Drops the earlier calls so that the comparison sees only the one dispatch.
    log.calls.clear();
    send[0] = kBridgeTestCommand;
    runEventCommandViaGameMode(send, 0.0f, false);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"m2.dispatch"}));

    // Event 12's script and a parts script under "ROOT:Event/", each a long wait.
    root = std::make_unique<z64test::MountedFolder>("ROOT:", 4);
    ASSERT_TRUE(root->ok());
    for (const std::string& name :
         {std::string(getEventScriptPath(12)), std::string("parts/p000.ebd")})
        writeLongWait(name);

    EventRunner& runner = *newer.getEventRunner();
    EXPECT_FALSE(isEventRunningViaGameMode());
    EventStartParam param;
    param.eventIndex = 12;
    param.variant = 4;
    EXPECT_TRUE(startEventViaGameMode(param));
    EXPECT_TRUE(isEventRunningViaGameMode());
    ASSERT_EQ(runner.eventCount(), 1u);
    EXPECT_EQ(runner.currentEvent()->eventIndex(), 12);
    EXPECT_EQ(runner.currentEvent()->variant(), 4);
    // A script file runs in front (position 1), unnumbered; event 12 stays the base.
    EXPECT_TRUE(startScriptFileViaGameMode("parts/p000.ebd"));
    ASSERT_EQ(runner.eventCount(), 2u);
    EXPECT_EQ(runner.currentEvent()->eventIndex(), -1);
    EXPECT_EQ(runner.currentEventId(), 12);
    // Scripts that cannot be loaded start nothing.
    EXPECT_FALSE(startScriptFileViaGameMode("parts/missing.ebd"));
    // The file exists but holds just three bytes, so the failure comes from its content and not
    // from a missing path.
    z64test::writeHostFile(root->folder(), "Event/parts/cut.ebd",
                           std::vector<std::uint8_t>{1, 0, 0});
    EXPECT_FALSE(startScriptFileViaGameMode("parts/cut.ebd"));
    param.eventIndex = 13;  // no script
    EXPECT_FALSE(startEventViaGameMode(param));
    // The failed starts have neither added an event nor removed one of the two running.
    EXPECT_EQ(runner.eventCount(), 2u);
    EXPECT_EQ(runner.currentEventId(), 12);
    EXPECT_FALSE(older.getEventRunner()->isRunning());

    // The newer manager leaves: the older one answers.
    managers.pop_back();
    // The older manager has started no event, so the answer turns false although the newer one was
    // running two.
    EXPECT_FALSE(isEventRunningViaGameMode());
    EXPECT_EQ(findGameModeViaManager(GAME_MODE_TYPE_INFO_FIELDMAP), olderMode);
}

// Checks the queue before processing, then processes it to see the data that a mode would be built
// from.
TEST_F(EventBridgeServicesImplTest, ALibraryPageRequestLandsInTheCurrentManagersQueue) {
    // The item page of item 42.
    const std::int32_t words[4] = {0x2A00FF06, -1, -1, -1};
    EXPECT_FALSE(eventBridgeServices().requestLibraryPage(words));  // no manager

    GameModeManager& older = newManager();
    GameModeManager& newer = newManager();
    ASSERT_EQ(currentSequence(), &newer);
    EXPECT_TRUE(eventBridgeServices().requestLibraryPage(words));
    EXPECT_EQ(older.pendingRequests(0), 0u);
    // The request belongs in layer 0, so layer 1 of the same manager must stay empty.
    EXPECT_EQ(newer.pendingRequests(1), 0u);
    ASSERT_EQ(newer.pendingRequests(0), 1u);

    std::vector<GAMEMODE_CREATE_DATA> built;
    // Replaces the fixture's hook: it keeps a copy of the data and returns null, so no library
    // mode is created.
    newer.setCreateHook([&built](GameModeManager&, const GAMEMODE_CREATE_DATA& data) {
        built.push_back(data);
        return static_cast<IGameMode*>(nullptr);
    });
    newer.processRequests();
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0].type, GAME_MODE_TYPE_INFO_LIBRARY);
    ASSERT_EQ(built[0].libraryPages.size(), 1u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(built[0].libraryPages[0].words[i], words[i]) << i;
}

TEST_F(EventBridgeServicesImplTest, AnEventBuiltInCodeGoesOnTheCurrentRunnerAtItsPosition) {
    const std::vector<std::int32_t> program = {kBridgeTestCommand, 7, 0x7F000000};
    // Makes a new event on each call, because an accepted one belongs to the runner and cannot be
    // pushed again.
    auto built = [&program]() {
        Event* event = vantor::newObject<Event>(EventStartParam{-1, 1, 1, 0});
        event->addSequence(0, program);
        event->findSequence(0);
        return event;
    };
    // Nobody to take it: the caller keeps it.
    EXPECT_FALSE(pushEventViaGameMode(nullptr, 1));
    Event* orphan = built();
    EXPECT_FALSE(pushEventViaGameMode(orphan, 1));
    // The refused event is still the test's own, and is released by the counterpart of newObject.
    vantor::deleteObject(orphan);

    GameModeManager& manager = newManager();
    // Gives the command a receiver whose log can be checked at the end.
    addMode(manager, GAME_MODE_TYPE_INFO_FIELDMAP, 1);
    EventRunner& runner = *manager.getEventRunner();
    Event* first = built();
    Event* ahead = built();
    Event* behind = built();
    ASSERT_TRUE(pushEventViaGameMode(first, 0));
    ASSERT_TRUE(pushEventViaGameMode(ahead, 1));
    // Position 0 goes behind the front event, so the last one pushed does not become current.
    ASSERT_TRUE(pushEventViaGameMode(behind, 0));
    EXPECT_EQ(runner.eventCount(), 3u);
    EXPECT_EQ(runner.currentEvent(), ahead);

    // The runner runs the front event's program: its command reaches the mode.
    log.calls.clear();
    manager.runEventCommands(0.0f);
    // Searched for rather than compared with the whole list, since the mode may log other calls in
    // the same pass.
    EXPECT_NE(std::find(log.calls.begin(), log.calls.end(), "m1.continue"), log.calls.end());
}

}  // namespace
