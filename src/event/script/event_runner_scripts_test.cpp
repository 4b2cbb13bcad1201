// Scripts of the earlier command families run by a real game-mode manager until their waits end:
// the event balloon mode opened, shown, waited on and closed by a decide press, and reloaded when
// it already exists; a time-scale curve; a post-effect fade.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/main/game_mode_factory_test_support.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "camera/posteffect/post_effect_manager.h"
#include "camera/posteffect/post_effect_test_support.h"
#include "camera/time/time_effect.h"
#include "event/script/event.h"
#include "event/script/event_index_tables.h"
#include "event/script/event_process_table.h"
#include "event/script/event_runner.h"
#include "event/script/event_runner_test_support.h"
#include "event/widget_services.h"
#include "save/image/system_data.h"
#include "save/state/event_bridges.h"
#include "save/state/event_state.h"
#include "scene/curve/curve_test_support.h"
#include "testing/curve_file_writer.h"
#include "testing/engine_heaps.h"
#include "testing/event_message_writer.h"
#include "testing/event_script_writer.h"
#include "widgets/balloon/b3_balloon.h"
#include "widgets/modes/balloon_buc_mode.h"
#include "widgets/balloon/balloon_fixture_test_support.h"
#include "widgets/screen/button_help.h"

namespace event_runner_scripts_test {

using runner_test::Words;
using z64test::eventCommand;
using z64test::eventEnd;
using z64test::eventWords;

// One manager step. An effect of 0.2 s takes about 12 of these, which is where the frame windows
// of the time-scale and post-effect tests come from.
constexpr float kFrame = 1.0f / 60.0f;
// The argument picks the set. In these scripts 1 and 8 bring up the balloon mode, while 12, -1 and
// a missing argument open nothing.
constexpr std::int32_t kOpenSet = 0x75000002;
constexpr std::int32_t kShowPage = 0x75000010;
constexpr std::int32_t kBalloonWait = 0x75000011;
constexpr std::int32_t kTimedWait = 0x70000001;
constexpr std::int32_t kPartsScript = 0x77000003;
// One index names both the event's script path and its message file, so the messages written in
// SetUp belong to the event the tests start.
constexpr std::int32_t kBalloonEvent = 1;

// ---- The event balloon mode -----------------------------------------------------------------

class RunnerBalloonTest : public balloon_fixture::BalloonWidgetTest {
protected:
    // Prepares everything an event start reads from outside: zeroed system data, cleared progress,
    // registered services and the message file. The manager is built before the bridge, which is
    // constructed on a reference to it.
    void SetUp() override {
        BalloonWidgetTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so the failure has to be
        // asked for here or the rest would run on a half-built fixture.
        if (HasFatalFailure()) return;
        writeLetterboxLayout();
        // The record is shared by the whole process. A full copy is kept before it is zeroed, so
        // that TearDown can put back what other tests expect.
        savedSystem = std::make_unique<SystemDataRecord>(systemDataRecord());
        std::memset(&systemDataRecord(), 0, sizeof(SystemDataRecord));
        setWidgetEventServices(&eventServices);
        resetEventProgress();
        manager = std::make_unique<GameModeManager>();
        bridge = std::make_unique<runner_test::ManagerBridge>(*manager);
        setEventBridgeServices(bridge.get());
        // Both records carry the same leading values and differ only in their text, so a page can
        // be told by its text alone.
        std::vector<z64test::EventMessageRecord> records;
        for (const char* text : {"First line of ours", "Second line of ours"})
            records.push_back(z64test::eventMessageRecord(0, -1, -1, -1, 0, text));
        runner_test::writeHostFile(folder / "Event" / getEventMessagePath(kBalloonEvent),
                                   z64test::eventMessageFile(records));
    }
    void TearDown() override {
        manager.reset();
        bridge.reset();
        releaseEventProcessTable();
        resetEventProgress();
        // The copy is missing when SetUp returned early. The global record was not zeroed then
        // either, and there is nothing to restore.
        if (savedSystem) systemDataRecord() = *savedSystem;
        delete ButtonHelp::instance();
        BalloonWidgetTest::TearDown();
    }

    EventRunner& runner() { return *manager->getEventRunner(); }
    // Null means that layer 1 holds no such mode, since a dynamic_cast of null gives null. The
    // tests read it as "the mode has closed".
    BalloonBucMode* balloonMode() {
        return dynamic_cast<BalloonBucMode*>(manager->findMode(GAME_MODE_TYPE_INFO_BALLOON_BUC, 1));
    }
    // Adds up every group of layer 1, so a second mode is noticed whichever group it lands in.
    // Comparing pointers alone would miss a duplicate opened beside the first.
    std::size_t layerOneModes() const {
        std::size_t count = 0;
        for (const auto& group : manager->groups(1)) count += group.size();
        return count;
    }
    // One frame: the pad polled (pressing decide when asked), then the manager.
    void frame(bool press = false) {
        // The pad is driven exactly once per frame, by one call or the other. A press therefore
        // belongs to a single frame, and the next plain frame polls again.
        if (press) {
            pad->press();
        } else {
            pad->poll();
        }
        // A failed assertion leaves only this helper and the test goes on, which is one reason why
        // the loops around frame() carry a frame limit.
        ASSERT_TRUE(manager->update(kFrame));
    }
    // Keeps page order, so one comparison with kFileTexts checks the number of pages, their order
    // and their wording.
    static std::vector<std::string> texts(const Balloon& balloon) {
        std::vector<std::string> out;
        for (const BalloonMessage& page : balloon.pages()) out.push_back(page.text);
        return out;
    }

    // Declared ahead of the manager, so the heaps are set up before it is and are still there when
    // the members are destroyed in reverse order.
    z64test::ScopedEngineHeaps modeHeaps;
    // SetUp registers the address of this member, so it has to live as long as the test body runs.
    vantor::EventWidgetServices eventServices;
    std::unique_ptr<SystemDataRecord> savedSystem;
    std::unique_ptr<GameModeManager> manager;
    std::unique_ptr<runner_test::ManagerBridge> bridge;
};

// Must match the texts SetUp writes to the message file, in the same order. Change both together.
const std::vector<std::string> kFileTexts = {"First line of ours", "Second line of ours"};

// Reuse is shown by three things at once: the same mode pointer, an unchanged number of modes on
// the layer, and pages that come from the file again.
TEST_F(RunnerBalloonTest, SetOneOverABalloonModeResetsItAndReloadsTheBaseEventsMessages) {
    GAMEMODE_CREATE_DATA data(GAME_MODE_TYPE_INFO_BALLOON_BUC);
    // The mode starts with a text that is not in the message file, so the later comparison can
    // only succeed if the pages were really reloaded.
    data.balloonLines.push_back(page(0, 0, "given one"));
    manager->requestAdd(1, data);
    manager->processRequests();
    BalloonBucMode* mode = balloonMode();
    ASSERT_NE(mode, nullptr);
    B3Balloon& balloon = *mode->getBalloon();
    ASSERT_EQ(texts(balloon), std::vector<std::string>{"given one"});
    // The balloon is brought out of idle first. Otherwise the idle state expected after the
    // event's open command would prove no reset.
    balloon.setPageRange(0, 0);
    balloon.showPage(0, true);
    ASSERT_NE(balloon.getState(), Balloon::STATE_IDLE);
    const std::size_t modes = layerOneModes();

    // Parts script 14 opens set 1 again while it runs in front of the event.
    runner_test::writeScript(
        folder, "parts/BSP_EV_BUCMODE_ON.ebd",
        {eventWords({eventCommand(kOpenSet, {1}), eventCommand(kTimedWait, {10}), eventEnd()})});
    // The timed waits hold each event in the list for some frames. Without the first, the parts
    // script could start in the same frame as the open command, and the two reloads could not be
    // checked apart.
    runner_test::writeScript(
        folder, getEventScriptPath(kBalloonEvent),
        {eventWords({eventCommand(kOpenSet, {1}), eventCommand(kTimedWait, {10}),
                     eventCommand(kPartsScript, {14}), eventCommand(kTimedWait, {10}),
                     eventEnd()})});
    ASSERT_TRUE(runner().startEventByIndex(kBalloonEvent, 0));
    frame();
    EXPECT_EQ(balloonMode(), mode);
    EXPECT_EQ(layerOneModes(), modes);
    EXPECT_EQ(balloon.getState(), Balloon::STATE_IDLE);
    EXPECT_EQ(texts(balloon), kFileTexts);

    // Spoils the pages by hand. The file's texts are already loaded at this point, so without this
    // the check after the second open would pass even if nothing had been reloaded.
    balloon.setMessageList({page(0, 0, "changed")});
    for (int i = 0; i < 30 && runner().eventCount() < 2u; ++i) frame();
    ASSERT_EQ(runner().eventCount(), 2u);
    // The front event is the parts script, which has no index of its own (-1). The texts expected
    // below are those of event 1, so the messages are looked up through the base event.
    EXPECT_EQ(runner().currentEvent()->eventIndex(), -1);
    EXPECT_EQ(balloonMode(), mode);
    EXPECT_EQ(layerOneModes(), modes);
    EXPECT_EQ(texts(balloon), kFileTexts);

    // The mode was added by the test and not by the script, yet it is expected to be gone once the
    // last event has finished.
    for (int i = 0; i < 60 && runner().isRunning(); ++i) frame();
    EXPECT_FALSE(runner().isRunning());
    EXPECT_EQ(balloonMode(), nullptr);
}

TEST_F(RunnerBalloonTest, SetEightOpensTheBalloonModeOnlyAndOtherSetsNothing) {
    for (const Words& open : {eventCommand(kOpenSet, {8}), eventCommand(kOpenSet, {12}),
                              eventCommand(kOpenSet, {-1}), eventCommand(kOpenSet)}) {
        // Word 0 is the command and word 1 its argument. -100 labels the case without an argument,
        // being none of the values tried here.
        SCOPED_TRACE(open.size() > 1 ? open[1] : -100);
        // The same path is rewritten in each pass, before the start that reads it.
        runner_test::writeScript(folder, "test/set.ebd",
                                 {eventWords({open, eventCommand(kTimedWait, {20}), eventEnd()})});
        ASSERT_TRUE(runner().startScriptFile(-1, "test/set.ebd", 0));
        frame();
        ASSERT_TRUE(runner().isRunning());
        const bool opens = open.size() > 1 && open[1] == 8;
        // An absolute count works here because this test adds no mode of its own: 1 means the
        // balloon mode is alone on the layer.
        EXPECT_EQ(layerOneModes(), opens ? 1u : 0u);
        EXPECT_EQ(balloonMode() != nullptr, opens);
        for (int i = 0; i < 60 && runner().isRunning(); ++i) frame();
        // The layer has to be empty again before the next pass, or a leftover mode would be
        // counted against the following set.
        EXPECT_EQ(layerOneModes(), 0u);
    }
}

TEST_F(RunnerBalloonTest, TheEventShowsItsLineAndWaitsUntilDecideClosesTheBalloon) {
    // The balloon wait takes no argument and no time. What ends it is the balloon closing, so the
    // script stays on it until the press further down.
    runner_test::writeScript(folder, getEventScriptPath(kBalloonEvent),
                             {eventWords({eventCommand(kOpenSet, {1}), eventCommand(kShowPage, {0}),
                                          eventCommand(kBalloonWait), eventEnd()})});
    ASSERT_TRUE(runner().startEventByIndex(kBalloonEvent, 0));
    frame();
    ASSERT_TRUE(runner().isRunning());
    BalloonBucMode* mode = balloonMode();
    ASSERT_NE(mode, nullptr);
    B3Balloon& balloon = *mode->getBalloon();
    EXPECT_EQ(texts(balloon), kFileTexts);
    // The event keeps the mode while it waits.
    for (int i = 0; i < 120 && runner().isRunning() && !balloon.isWaitingForButton(); ++i) frame();
    // The loop above can also stop because the event ended or 120 frames passed. These two
    // assertions make sure it stopped at the button wait.
    ASSERT_TRUE(runner().isRunning());
    ASSERT_TRUE(balloon.isWaitingForButton());
    EXPECT_EQ(texts(balloon).at(0), kFileTexts[0]);
    EXPECT_EQ(balloon.getCurrentPageIndex(), 0);
    // Ten frames without a press must change nothing, which rules out a wait that simply runs out.
    for (int i = 0; i < 10; ++i) frame();
    ASSERT_TRUE(runner().isRunning());

    // A single pressed frame is enough. The plain frames after it give the balloon time to close
    // and the event time to finish.
    frame(true);
    for (int i = 0; i < 120 && runner().isRunning(); ++i) frame();
    EXPECT_FALSE(runner().isRunning());
    EXPECT_EQ(balloonMode(), nullptr);
}

// ---- Time scale ----------------------------------------------------------------------------

constexpr std::int32_t kLinearEasing = 72;  // easing function 0 of the curve table loaded

class RunnerTimeScaleTest : public vantor::testing::CurveFolderTest {
protected:
    // The easing number in the script refers to the curve table, so the table is loaded before the
    // channels are created and any curve can start.
    void SetUp() override {
        CurveFolderTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(loadText(z64test::curveFileXml({})));
        TimeEffect::createChannels();
        manager = std::make_unique<GameModeManager>();
        bridge = std::make_unique<runner_test::ManagerBridge>(*manager);
        setEventBridgeServices(bridge.get());
    }
    // The bridge object itself lives until the fixture is destroyed. Unregistering it here means
    // the global pointer is cleared while its target still exists.
    void TearDown() override {
        manager.reset();
        setEventBridgeServices(nullptr);
        TimeEffect::destroyChannels();
        delete ButtonHelp::instance();
        CurveFolderTest::TearDown();
    }

    std::unique_ptr<GameModeManager> manager;
    std::unique_ptr<runner_test::ManagerBridge> bridge;
};

TEST_F(RunnerTimeScaleTest, TheWaitOnAChannelEndsWhenItsCurveHasRun) {
    // Channel 0 from 1.0 to 0.5 over 0.2 s, then its wait.
    runner_test::writeScript(
        folder, "test/time.ebd",
        {eventWords({eventCommand(TimeEffect::kCmdSet, {0, 100, 50, 20, kLinearEasing, 0}),
                     eventCommand(TimeEffect::kCmdWait, {0}), eventEnd()})});
    // Values are in hundredths: 100 and 50 are the scales 1.0 and 0.5, and 20 is 0.2 s.
    EventRunner& runner = *manager->getEventRunner();
    ASSERT_TRUE(runner.startScriptFile(-1, "test/time.ebd", 0));
    // Three frames are 0.05 s, about a quarter of the curve: late enough for the scale to have
    // left 1.0, early enough for the wait to hold.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(manager->update(kFrame));
    EXPECT_TRUE(runner.isRunning());
    EXPECT_TRUE(TimeEffect::isActive(0));
    EXPECT_LT(TimeEffect::getScale(0), 1.0f);
    // Starts at 3 to include the frames already run, so the bounds below count from the start of
    // the script.
    int frames = 3;
    while (runner.isRunning() && frames < 120) {
        ASSERT_TRUE(manager->update(kFrame));
        ++frames;
    }
    EXPECT_FALSE(runner.isRunning());
    EXPECT_FALSE(TimeEffect::isActive(0));
    // The curve is nominally 12 frames long. Fewer than 8 would mean the wait let go early, more
    // than 30 that it hung on after the curve; the loop's 120 only stops a wait that never ends.
    EXPECT_GE(frames, 8);
    EXPECT_LE(frames, 30);
}

// ---- Post effects --------------------------------------------------------------------------

class RunnerPostEffectTest : public post_effect_test::PostEffectKindTest {
protected:
    // The manager and bridge are made in the test body, so both may still be empty here if loading
    // the pack failed. Resetting an empty pointer does nothing.
    void TearDown() override {
        manager.reset();
        setEventBridgeServices(nullptr);
        delete ButtonHelp::instance();
        PostEffectKindTest::TearDown();
    }

    z64test::ScopedEngineHeaps modeHeaps;
    std::unique_ptr<GameModeManager> manager;
    std::unique_ptr<runner_test::ManagerBridge> bridge;
};

TEST_F(RunnerPostEffectTest, TheWaitOnAFadeEndsWhenTheListsAreEmpty) {
    // The effect pack is loaded before the manager is built, which is why this fixture creates the
    // manager in the test and not in a SetUp.
    loadPack({{"PostEffectBase.zps", {}},
              {"PostEffectAlphaBlendCsCd.zps", {}},
              {"PostEffectFade.zps", {{"fColorRate", 1}, {"f4StartColor", 4}, {"f4EndColor", 4}}}});
    manager = std::make_unique<GameModeManager>();
    bridge = std::make_unique<runner_test::ManagerBridge>(*manager);
    setEventBridgeServices(bridge.get());
    PostEffectManager& effects = *manager->getPostEffectManager();
    // A fade (kind 0, type 0) of 0.2 s on list 1, then its wait.
    runner_test::writeScript(
        folder, "test/fade.ebd",
        {eventWords({eventCommand(PostEffectManager::kCmdSetPostEffect, {0, 0, 20, 0}),
                     eventCommand(PostEffectManager::kCmdWaitPostEffect), eventEnd()})});
    EventRunner& runner = *manager->getEventRunner();
    ASSERT_TRUE(runner.startScriptFile(-1, "test/fade.ebd", 0));
    // At 0.05 s of 0.2 s the fade must still be listed, otherwise the wait below would have
    // nothing to wait for.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(manager->update(kFrame));
    EXPECT_TRUE(runner.isRunning());
    EXPECT_EQ(effects.list(1).size(), 1u);
    int frames = 3;
    while (runner.isRunning() && frames < 120) {
        ASSERT_TRUE(manager->update(kFrame));
        ++frames;
    }
    EXPECT_FALSE(runner.isRunning());
    // The event's end and the empty lists are checked together: a wait that let go while the fade
    // was still listed would fail here.
    EXPECT_TRUE(effects.isEmpty());
    EXPECT_GE(frames, 8);
    EXPECT_LE(frames, 30);
}

}  // namespace event_runner_scripts_test
