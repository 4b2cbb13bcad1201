// The caption mode on a real manager: its registration, draw priority and updates, and the
// caption commands and the idle wait reaching its receiver through the manager.
#include "app/main/game_mode_factory_test_support.h"
#include "event/modes/event_telop_mode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>

#include "app/framework/active_object_registry.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode_manager.h"
#include "event/screen/event_telop.h"
#include "event/screen/event_telop_test_support.h"
#include "ui/node/ui_node.h"

namespace event_telop_mode_test {

// Drives a caption mode that a real manager created, both through the manager and by direct calls.
// The fixture writes the layout, adds the mode to group 1 and keeps a raw pointer to it; tests
// that need a second mode put it in group 0. postUpdate steps the tweens and runCommandQueue lets
// finished waits leave the queue, so the timing tests call the two in that order.
EventCommand telopModeCmd(std::initializer_list<std::int32_t> words) { return EventCommand(words); }

class EventTelopModeTest : public event_telop_test::TelopLayoutTest {
protected:
    void SetUp() override {
        TelopLayoutTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function; without this check the
        // rest would run on a half-built fixture.
        if (HasFatalFailure()) return;
        writeTelopLayout();
        manager = std::make_unique<GameModeManager>();
        GAMEMODE_CREATE_DATA data;
        data.type = GAME_MODE_TYPE_INFO_EVENT_TELOP;
        manager->requestAdd(1, data);
        manager->processRequests();
        // The cast gives null both for a missing mode and for one of another class, so one
        // assertion covers both.
        mode = dynamic_cast<EventTelopGameMode*>(
            manager->findMode(GAME_MODE_TYPE_INFO_EVENT_TELOP, 1));
        ASSERT_NE(mode, nullptr);
        ASSERT_NE(mode->telop(), nullptr);
    }
    // The manager is reset before the base fixture lets its services go, so that whatever its
    // modes free is freed first. `mode` must not be used after this.
    void releaseServices() override {
        manager.reset();
        TelopLayoutTest::releaseServices();
    }
    // Needs a loaded layout: without one the root is null, as the bare mode in the last test
    // shows.
    vantor::UINode* caption(const char* name) {
        return mode->telop()->layout().getRoot()->findNode(name);
    }

    std::unique_ptr<GameModeManager> manager;
    // Borrowed from the manager; it dangles once group 1 has been popped.
    EventTelopGameMode* mode = nullptr;
};

TEST_F(EventTelopModeTest, RegistersInSlotEightAndLeavesIt) {
    EXPECT_EQ(mode->getType(), GAME_MODE_TYPE_INFO_EVENT_TELOP);
    EXPECT_EQ(mode->drawPriority(), 1000);
    EXPECT_EQ(activeObjectRegistry().top(kSlotEventTelop), mode);
    // Counts the fixture's mode but not the second one, so with both gone the stack must be
    // exactly one shorter.
    const std::size_t before = activeObjectRegistry().stack(kSlotEventTelop).size();

    // A second one stacks above the first and leaves only its own entry.
    GAMEMODE_CREATE_DATA data;
    data.type = GAME_MODE_TYPE_INFO_EVENT_TELOP;
    manager->requestAdd(0, data);
    manager->processRequests();
    IGameMode* second = manager->findMode(GAME_MODE_TYPE_INFO_EVENT_TELOP, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(activeObjectRegistry().top(kSlotEventTelop), second);
    manager->requestPopGroup(0);
    manager->processRequests();
    EXPECT_EQ(activeObjectRegistry().top(kSlotEventTelop), mode);

    manager->requestPopGroup(1);
    manager->processRequests();
    EXPECT_EQ(manager->findMode(GAME_MODE_TYPE_INFO_EVENT_TELOP, 1), nullptr);
    EXPECT_EQ(activeObjectRegistry().stack(kSlotEventTelop).size(), before - 1);
    EXPECT_EQ(activeObjectRegistry().top(kSlotEventTelop), nullptr);
}

TEST_F(EventTelopModeTest, CommandsReachTheReceiverThroughTheManager) {
    // The continue form acts at once: caption 19 is the node telop00 and is current on the next
    // line. The start form below leaves the caption alone until the queue runs.
    EXPECT_TRUE(manager->continueCommand(0.0f, telopModeCmd({EventTelop::kCmdSetCaption, 19})));
    EXPECT_EQ(mode->telop()->currentCaption(), caption("telop00"));
    EXPECT_TRUE(caption("telop00")->isVisible());

    // Queued by the start form, run by the manager's queue pass.
    EXPECT_TRUE(manager->dispatchToModes(telopModeCmd({EventTelop::kCmdSetCaption, 0})));
    EXPECT_EQ(mode->telop()->currentCaption(), caption("telop00"));
    mode->runCommandQueue(0.0f);
    EXPECT_EQ(mode->telop()->currentCaption(), caption("name00"));

    // Codes of other receivers are not taken.
    for (std::int32_t code : {0x75000036, 0x7500003D, 0x75000060}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(mode->acceptsCommand(telopModeCmd({code})));
        EXPECT_FALSE(manager->continueCommand(0.0f, telopModeCmd({code, 1})));
    }
    EXPECT_TRUE(mode->acceptsCommand(telopModeCmd({EventTelop::kCmdWaitCaptionFade})));
    EXPECT_FALSE(mode->queryValue(telopModeCmd({EventTelop::kCmdSetCaption}), nullptr));
}

TEST_F(EventTelopModeTest, LateUpdateStepsTheTweenAndTheIdleWaitFollowsTheQueue) {
    const EventCommand idleWait = telopModeCmd({EventTelop::kCmdWaitIdle});
    EXPECT_TRUE(manager->queryWait(idleWait));

    ASSERT_TRUE(manager->continueCommand(0.0f, telopModeCmd({EventTelop::kCmdSetCaption, 19})));
    // The checks below show the scale: 40000 ends at x = 400 and 50 lasts two steps of 0.25, so
    // both count in hundredths.
    ASSERT_TRUE(manager->continueCommand(
        0.0f, telopModeCmd({EventTelop::kCmdMove, 0, 0, 0, 40000, 0, 0, 50})));
    // The wait is accepted but cannot end while the move runs, so it stays queued and keeps the
    // idle wait open.
    ASSERT_TRUE(manager->continueCommand(0.0f, telopModeCmd({EventTelop::kCmdWaitMove})));
    EXPECT_FALSE(manager->queryWait(idleWait));

    // The two updates before the late one leave the tween alone.
    EXPECT_TRUE(mode->preUpdate(0.25f));
    EXPECT_TRUE(mode->update(0.25f));
    EXPECT_EQ(caption("telop00")->position.x, 0.0f);
    EXPECT_TRUE(mode->postUpdate(0.25f));
    EXPECT_FLOAT_EQ(caption("telop00")->position.x, 200.0f);
    // The move is only half done, so this pass keeps the wait. The pass after the second step
    // drops it, and only then is the receiver idle.
    mode->runCommandQueue(0.25f);
    EXPECT_FALSE(manager->queryWait(idleWait));
    EXPECT_TRUE(mode->postUpdate(0.25f));
    // Compared exactly, unlike the halfway point: a finished move must stand on its target, not
    // within rounding of it.
    EXPECT_EQ(caption("telop00")->position.x, 400.0f);
    mode->runCommandQueue(0.25f);
    EXPECT_TRUE(manager->queryWait(idleWait));
    EXPECT_TRUE(mode->draw());
}

// The mode without its layout still takes and finishes every caption command.
TEST_F(EventTelopModeTest, WithoutLayoutCommandsStillFinish) {
    // The file has to go before the second mode is created, which then finds no layout.
    std::filesystem::remove(folder / EventTelop::kLayoutPath);
    GAMEMODE_CREATE_DATA data;
    data.type = GAME_MODE_TYPE_INFO_EVENT_TELOP;
    manager->requestAdd(0, data);
    manager->processRequests();
    auto* bare =
        dynamic_cast<EventTelopGameMode*>(manager->findMode(GAME_MODE_TYPE_INFO_EVENT_TELOP, 0));
    ASSERT_NE(bare, nullptr);
    // Guards against a lookup that ignores the group and returns the fixture's mode, whose layout
    // is loaded.
    ASSERT_NE(bare, mode);
    EXPECT_EQ(bare->telop()->layout().getRoot(), nullptr);
    for (const EventCommand& cmd :
         {telopModeCmd({EventTelop::kCmdSetCaption, 19}),
          telopModeCmd({EventTelop::kCmdAlphaFade, 0, 100, 50}),
          telopModeCmd({EventTelop::kCmdWaitAlpha}), telopModeCmd({EventTelop::kCmdCaptionFade}),
          telopModeCmd({EventTelop::kCmdWaitCaptionFade})}) {
        EXPECT_TRUE(bare->continueCommand(0.0f, cmd));
    }
    // Two rounds of step and queue pass give any queued wait its chance to end before the idle
    // query.
    EXPECT_TRUE(bare->postUpdate(0.25f));
    bare->runCommandQueue(0.25f);
    EXPECT_TRUE(bare->postUpdate(0.25f));
    bare->runCommandQueue(0.25f);
    // Starts false, so the true expected below must come from the receiver; the return value only
    // tells that the query was answered.
    bool done = false;
    EXPECT_TRUE(bare->queryWait(telopModeCmd({EventTelop::kCmdWaitIdle}), done));
    EXPECT_TRUE(done);
    EXPECT_TRUE(bare->draw());
}

}  // namespace event_telop_mode_test
