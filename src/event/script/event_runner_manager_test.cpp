// The event runner inside a real game-mode manager: events run by the manager's frame, commands
// the event leaves reaching both layers, modes deleted while they answer, the event modes opened
// by the twelve sets and closed when the period ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "camera/time/time_effect.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "event/script/event_runner_test_support.h"
#include "event/script/scripted_mode_test_support.h"
#include "event/trigger/event_end_check.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/event_bridges.h"
#include "save/state/event_state.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/event_script_writer.h"
#include "widgets/screen/button_help.h"

namespace event_runner_manager_test {

using runner_test::Lines;
using runner_test::LogMode;
using runner_test::marker;
using runner_test::Words;
using z64test::eventCommand;
using z64test::eventEnd;
using z64test::eventWords;

// Drives the runner through the manager's update and judges it by what the modes record. The
// fixture's create hook builds logging modes; each test writes small scripts into the test folder,
// starts them on the manager's runner and steps whole frames. The log shows which mode was told
// what and in which order, layout() shows the groups that remain, and created lists the modes
// built. The first test swaps the hook for scripted modes that can hold a wait open.
constexpr float kFrame = 1.0f / 60.0f;
constexpr std::int32_t kOpenSet = 0x75000002;
constexpr std::int32_t kBalloonWait = 0x75000011;
// The tests rely on two lengths: an argument of 4 outlasts the first update and is over by the
// second, and 30 outlasts one update but ends within sixty more.
constexpr std::int32_t kTimedWait = 0x70000001;

// Modes write to log through a pointer, and log is destroyed before the manager member would be,
// so the manager has to be reset in TearDown and not left to the destructor.
class RunnerManagerTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        RootFolderTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here.
        if (HasFatalFailure()) return;
        clearState();
        manager = std::make_unique<GameModeManager>();
        manager->setCreateHook([this](GameModeManager& m, const GAMEMODE_CREATE_DATA& data) {
            return build(m, data);
        });
        bridge = std::make_unique<runner_test::ManagerBridge>(*manager);
        setEventBridgeServices(bridge.get());
    }
    void TearDown() override {
        // The manager goes while the bridge is still installed, so its modes and runner are
        // destroyed with the services in place.
        manager.reset();
        setEventBridgeServices(nullptr);
        clearState();
        TimeEffect::destroyChannels();
        delete ButtonHelp::instance();
        RootFolderTest::TearDown();
    }
    // Runs on both sides of a test, so that none inherits event progress. The end check script
    // must not outlive its test, since the one set below refers to locals of the test body.
    static void clearState() {
        setEventEndCheckScript({});
        resetEventProgress();
        AchievementManager::instance().clearEvents();
    }

    // A logging mode of any type but 28 (which the factory builds none of either), tagged with
    // the next tag given, else "t<type>".
    IGameMode* build(GameModeManager& m, const GAMEMODE_CREATE_DATA& data) {
        if (data.type == GAME_MODE_TYPE_INFO_CALENDAR_GP) return nullptr;
        // Recorded after the refusal above, so the list holds only types that were accepted.
        created.push_back(data.type);
        std::string tag = "t" + std::to_string(data.type);
        if (!nextTags.empty()) {
            tag = nextTags.front();
            nextTags.erase(nextTags.begin());
        }
        auto* mode = vantor::newObject<LogMode>(&m, data.type, tag, &log);
        if (setup) setup(*mode);
        return mode;
    }
    // A logging mode on the layer: in a new group, or in the top group.
    LogMode* add(int layer, std::int32_t type, const std::string& tag, bool newGroup = true) {
        // Queued before the request, because processRequests builds the mode at once and build
        // takes the front tag.
        nextTags.push_back(tag);
        if (newGroup) {
            manager->requestAdd(layer, GAMEMODE_CREATE_DATA(type));
        } else {
            manager->requestPushGroup(layer, GAMEMODE_CREATE_DATA(type));
        }
        manager->processRequests();
        return dynamic_cast<LogMode*>(manager->topMode(layer));
    }
    // Tags of a layer's groups, bottom first, as "[a b][c]".
    std::string layout(int layer) const {
        // A group that lost its modes still prints as "[]", so one with a base mode above it gives
        // "[][base]". The cast below needs every mode to be a LogMode, which holds under the
        // fixture's hook.
        std::string out;
        for (const auto& group : manager->groups(layer)) {
            out += "[";
            for (std::size_t i = 0; i < group.size(); ++i) {
                if (i) out += " ";
                out += static_cast<LogMode*>(group[i])->tag;
            }
            out += "]";
        }
        return out;
    }
    void writeScript(const std::string& path, std::initializer_list<Words> sequences) {
        runner_test::writeScript(folder, path, sequences);
    }
    EventRunner& runner() { return *manager->getEventRunner(); }
    // The assertion only leaves this helper: after a failed update the test goes on, with the
    // failure recorded.
    void update() { ASSERT_TRUE(manager->update(kFrame)); }

    std::unique_ptr<GameModeManager> manager;
    std::unique_ptr<runner_test::ManagerBridge> bridge;
    Lines log;
    std::vector<std::int32_t> created;
    std::vector<std::string> nextTags;
    std::function<void(LogMode&)> setup;
};

TEST_F(RunnerManagerTest, TheFrameRunsAThreeCommandScriptAcrossFrames) {
    manager->setCreateHook(nullptr);
    scripted_modes::ScriptedModes modes(*manager);
    modes.define(
        GAME_MODE_TYPE_INFO_QUEST,
        [](scripted_modes::ScriptedReceiverMode& mode) {
            mode.takeCommand(marker(1), 1);
            mode.takeCommand(marker(2));
            mode.answerWait(kBalloonWait, scripted_modes::ScriptedReceiverMode::kWaitNever);
        },
        "q");
    scripted_modes::ScriptedReceiverMode* mode = modes.add(0, GAME_MODE_TYPE_INFO_QUEST);
    ASSERT_NE(mode, nullptr);
    writeScript("test/three.ebd",
                {eventWords({eventCommand(marker(1), {5}), eventCommand(kBalloonWait),
                             eventCommand(marker(2), {6}), eventEnd()})});
    ASSERT_TRUE(runner().startScriptFile(-1, "test/three.ebd", 0));
    modes.take();
    // The first frame executes marker 1 and reaches the wait; the second asks the wait again. Both
    // leave one executed command, since the wait holds marker 2 back.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        update();
        EXPECT_TRUE(runner().isRunning());
        const auto lines = modes.take();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "q:wait 0x75000011"), lines.end());
        ASSERT_EQ(mode->executed().size(), 1u);
    }
    EXPECT_EQ(mode->executed()[0], (EventCommand{marker(1), 5}));
    // The wait ends in the queue run; the next command waits for the next frame's fetch.
    mode->answerWait(kBalloonWait);
    update();
    EXPECT_TRUE(runner().isRunning());
    EXPECT_EQ(mode->executed().size(), 1u);
    // Fetches marker 2 and also meets the end word, so the event and its period finish in this
    // same frame.
    update();
    EXPECT_FALSE(runner().isRunning());
    ASSERT_EQ(mode->executed().size(), 2u);
    EXPECT_EQ(mode->executed()[1], (EventCommand{marker(2), 6}));
    const auto lines = modes.take();
    const auto finished = std::find(lines.begin(), lines.end(), "q:finished(0)");
    ASSERT_NE(finished, lines.end());
    ASSERT_NE(finished + 1, lines.end());
    EXPECT_EQ(finished[1], "q:eventsEnd");
}

// The event does not take marker 7, so it is offered to both top modes, while the lower group of
// layer 0 hears nothing, not even the notifications. The mode top1 is also deleted: the period's
// end removes one mode per type from layer 1's top group, and type 52 lies within the walked range
// 0 to 54.
TEST_F(RunnerManagerTest, ACommandTheEventLeavesReachesTheTopGroupsOfBothLayers) {
    add(0, 50, "below");
    add(0, 51, "top0");
    add(1, 52, "top1");
    writeScript("test/refused.ebd", {eventWords({eventCommand(marker(7), {1}), eventEnd()})});
    ASSERT_TRUE(runner().startScriptFile(-1, "test/refused.ebd", 0));
    update();
    EXPECT_FALSE(runner().isRunning());
    EXPECT_EQ(runner_test::linesOf(log, "below"), Lines{});
    EXPECT_EQ(runner_test::linesOf(log, "top0"),
              (Lines{"top0 eventsBegin", "top0 started(1)", "top0 cmd 73100007", "top0 finished(0)",
                     "top0 eventsEnd"}));
    EXPECT_EQ(runner_test::linesOf(log, "top1"),
              (Lines{"top1 eventsBegin", "top1 started(1)", "top1 cmd 73100007", "top1 finished(0)",
                     "top1 eventsEnd", "top1 deleted"}));
}

// The waiter gets itself deleted from inside its own answer, so nothing may touch it afterwards.
// Its lines show a single wait and the deletion, and the base mode beneath then receives marker 8.
TEST_F(RunnerManagerTest, AModeThatPopsItsGroupWhileAnsweringAWaitLeavesTheEventRunning) {
    add(0, 50, "base");
    LogMode* waiter = add(0, 51, "waiter");
    ASSERT_NE(waiter, nullptr);
    waiter->codes = {kBalloonWait};
    waiter->onWait = [](LogMode& mode) {
        mode.requestPopGroup(0);
        mode.processRequestsNow();
    };
    writeScript("test/pop.ebd",
                {eventWords({eventCommand(kBalloonWait), eventCommand(marker(8)), eventEnd()})});
    ASSERT_TRUE(runner().startScriptFile(-1, "test/pop.ebd", 0));
    log.clear();
    // Bounded, so an event stuck on the wait fails the check below and does not loop for ever.
    for (int frame = 0; frame < 3 && runner().isRunning(); ++frame) update();
    EXPECT_FALSE(runner().isRunning());
    EXPECT_EQ(layout(0), "[][base]");
    EXPECT_EQ(runner_test::linesOf(log, "waiter"),
              (Lines{"waiter wait 75000011", "waiter deleted"}));
    EXPECT_EQ(runner_test::linesOf(log, "base cmd"), (Lines{"base cmd 73100008"}));
}

// Both starts append, so a runs first and b waits behind it. The second update ends a's wait,
// finishes it with one event left, and goes on to b at once, because step returns false while
// events remain after a finish.
TEST_F(RunnerManagerTest, AnEndingSequenceItsFinishAndTheNextEventRunInOneManagerFrame) {
    add(0, 50, "m");
    writeScript("test/a.ebd", {eventWords({eventCommand(kTimedWait, {4}), eventEnd()})});
    writeScript("test/b.ebd", {eventWords({eventCommand(marker(5)), eventEnd()})});
    ASSERT_TRUE(runner().startScriptFile(-1, "test/a.ebd", 0));
    ASSERT_TRUE(runner().startScriptFile(-1, "test/b.ebd", 0));
    update();
    EXPECT_EQ(runner().eventCount(), 2u);
    log.clear();
    update();
    EXPECT_FALSE(runner().isRunning());
    EXPECT_EQ(log, (Lines{"m finished(1)", "m cmd 73100005", "m finished(0)", "m eventsEnd"}));
}

// Layer 1 holds group a below group b c d e, where b and d share a type. Closing takes the first
// mode of each type from the top group, so b, e and c go; d stays as the second of its type, a
// because of its group and z because of its layer. The follow-up round ends the same way, one
// period later.
TEST_F(RunnerManagerTest, ThePeriodEndClosesOneModePerTypeOfLayerOnesTopGroup) {
    for (bool followUp : {false, true}) {
        SCOPED_TRACE(followUp ? "follow-up" : "none");
        manager->requestClearLayer(1);
        manager->processRequests();
        add(0, GAME_MODE_TYPE_INFO_BALLOON_BUC, "z");
        add(1, GAME_MODE_TYPE_INFO_BALLOON_BUC, "a");
        add(1, GAME_MODE_TYPE_INFO_BALLOON_BUC, "b");
        add(1, GAME_MODE_TYPE_INFO_SKIP_ICON, "c", false);
        add(1, GAME_MODE_TYPE_INFO_BALLOON_BUC, "d", false);
        add(1, GAME_MODE_TYPE_INFO_MONEY_GP, "e", false);
        writeScript("test/ev.ebd", {eventWords({eventCommand(marker(1)), eventEnd()})});
        writeScript(
            "test/next.ebd",
            {eventWords({eventCommand(kTimedWait, {30}), eventCommand(marker(2)), eventEnd()})});
        int checks = 0;
        setEventEndCheckScript([&](EventRunner& r, std::int32_t) {
            EventStartParam none;
            // Only the first period end of the follow-up round starts an event. When that event
            // ends, checks is already 1 and none is returned, so the chain stops.
            if (!followUp || checks++ > 0) return none;
            r.startScriptFile(-1, "test/next.ebd", 0);
            EventStartParam started;
            started.eventIndex = 7;  // any index other than -1 tells that one was started
            return started;
        });
        ASSERT_TRUE(runner().startScriptFile(-1, "test/ev.ebd", 0));
        log.clear();
        update();
        if (followUp) {
            EXPECT_TRUE(runner().isRunning());
            // The new period takes over the open modes: nothing is closed in between, and no
            // eventsEnd comes between finished(0) and eventsBegin.
            EXPECT_EQ(layout(1), "[][a][b c d e]");
            EXPECT_EQ(runner_test::linesOf(log, "e "),
                      (Lines{"e cmd 73100001", "e finished(0)", "e eventsBegin", "e started(1)"}));
            log.clear();
            for (int frame = 0; frame < 60 && runner().isRunning(); ++frame) update();
        }
        EXPECT_FALSE(runner().isRunning());
        // Types in ascending order: the first of each goes.
        EXPECT_EQ(layout(1), "[][a][d]");
        EXPECT_EQ(layout(0), "[][z]");
        Lines deleted;
        for (const std::string& line : log)
            if (line.find(" deleted") != std::string::npos) deleted.push_back(line);
        EXPECT_EQ(deleted, (Lines{"b deleted", "e deleted", "c deleted"}));
        manager->requestClearLayer(0);
        manager->processRequests();
        log.clear();
    }
}

TEST_F(RunnerManagerTest, TheTwelveEventModeSetsOpenTheirTypesOnLayerOne) {
    struct Case {
        std::optional<std::int32_t> set;  // none: the command without its argument
        std::vector<std::int32_t> types;  // opened, in order
    };
    // Each valid set opens type 2 first. Sets -1 and 12 lie just outside 0 to 11 and open nothing,
    // as does the command without an argument.
    const Case cases[] = {
        {0, {2, 4, 5, 8, 9, 13, 10}},
        {1, {2}},
        {2, {2, 4}},
        {3, {2, 5}},
        {4, {2, 8}},
        {5, {2, 9}},
        {6, {2, 13}},
        {7, {2, 10}},
        {8, {2}},  // no mode of type 28 is built
        {9, {2, 23}},
        {10, {2, 11}},
        {11, {2, 29}},
        {-1, {}},
        {12, {}},
        {std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set ? std::to_string(*c.set) : "no argument");
        const Words open = c.set ? eventCommand(kOpenSet, {*c.set}) : eventCommand(kOpenSet);
        // The wait keeps the event alive after the set has run, so the opened modes can be
        // inspected before the period's end closes them.
        writeScript("test/set.ebd",
                    {eventWords({open, eventCommand(kTimedWait, {30}), eventEnd()})});
        created.clear();
        ASSERT_TRUE(runner().startScriptFile(-1, "test/set.ebd", 0));
        update();
        EXPECT_TRUE(runner().isRunning());
        EXPECT_EQ(created, c.types);
        // One group holds them all, so that the period end closes every one.
        std::string groups;
        // No tags are queued here, so build falls back to t plus the type: set 2 gives "[t2 t4]".
        for (std::int32_t type : c.types)
            groups += (groups.empty() ? "t" : " t") + std::to_string(type);
        EXPECT_EQ(layout(1), c.types.empty() ? "" : "[" + groups + "]");
        while (runner().isRunning()) runner().finishCurrentEvent();
        // The period's end closes every mode the set opened.
        EXPECT_EQ(layout(1), c.types.empty() ? "" : "[]");
        // The emptied group would otherwise remain and show up as "[]" in the next case's layout.
        manager->requestClearLayer(1);
        manager->processRequests();
    }
    // Set 1 over a balloon mode in layer 1's top group opens nothing more.
    add(1, GAME_MODE_TYPE_INFO_BALLOON_BUC, "balloon");
    writeScript(
        "test/again.ebd",
        {eventWords({eventCommand(kOpenSet, {1}), eventCommand(kOpenSet, {1}), eventEnd()})});
    // Cleared after add, which itself built a balloon mode; both commands must then find that one
    // and build none.
    created.clear();
    ASSERT_TRUE(runner().startScriptFile(-1, "test/again.ebd", 0));
    update();
    EXPECT_TRUE(created.empty());
}

}  // namespace event_runner_manager_test
