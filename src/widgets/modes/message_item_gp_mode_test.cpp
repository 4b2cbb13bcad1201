// The item-received game mode, built by the factory on a real manager: its two hidden windows,
// the routing of commands by window id, its draw priority and its registrations.
#include "app/main/game_mode_factory_test_support.h"
#include "widgets/modes/message_item_gp_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "app/framework/active_object_registry.h"
#include "app/modes/event_receiver_modes.h"
#include "app/modes/game_mode_manager.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"
#include "widgets/balloon/event_window_test_support.h"
#include "widgets/balloon/message_item_gp.h"

namespace {

EventCommand itemModeCmd(std::initializer_list<std::int32_t> words) { return EventCommand(words); }

class MessageItemGpModeTest : public event_window_test::EventWindowTest {
protected:
    // Builds the mode the way the game does, through a request to the manager, so that the factory
    // and the registrations are tested too.
    void SetUp() override {
        EventWindowTest::SetUp();
        // A fatal assertion in the base only returns from the base's own SetUp, so without this
        // test the rest would run on a broken setup.
        if (HasFatalFailure()) return;
        // The layout has to exist before the mode is requested, since the mode's constructor makes
        // the windows.
        writeItemWindowLayout();
        manager = std::make_unique<GameModeManager>();
        GAMEMODE_CREATE_DATA data;
        data.type = GAME_MODE_TYPE_INFO_MESSAGE_ITEM_GP;
        manager->requestAdd(1, data);
        // The request is only noted until it is processed; the mode cannot be found before this
        // call.
        manager->processRequests();
        mode = dynamic_cast<MessageItemGpGameMode*>(
            manager->findMode(GAME_MODE_TYPE_INFO_MESSAGE_ITEM_GP, 1));
        ASSERT_NE(mode, nullptr);
        ASSERT_NE(mode->window(0), nullptr);
        ASSERT_NE(mode->window(1), nullptr);
    }
    void releaseServices() override {
        // Destroys the mode and its windows while the services under them still exist; the base
        // releases those next.
        manager.reset();
        EventWindowTest::releaseServices();
    }
    // The window's top layout node, whose position the position command changes.
    vantor::UINode* root(int id) const { return mode->window(id)->layout()->getRoot(); }

    std::unique_ptr<GameModeManager> manager;
    MessageItemGpGameMode* mode = nullptr;
};

TEST_F(MessageItemGpModeTest, StartsWithTwoHiddenWindowsAndDrawsAtOneThousand) {
    EXPECT_EQ(mode->getType(), GAME_MODE_TYPE_INFO_MESSAGE_ITEM_GP);
    EXPECT_EQ(mode->drawPriority(), 1000);
    EXPECT_EQ(mode->window(0)->id(), 0);
    EXPECT_EQ(mode->window(1)->id(), 1);
    // The first id past the two windows gives null and does not read beyond the array.
    EXPECT_EQ(mode->window(2), nullptr);
    EXPECT_FALSE(mode->window(0)->isShown());
    EXPECT_FALSE(mode->window(1)->isShown());
    EXPECT_TRUE(mode->preUpdate(0.1f));
    EXPECT_TRUE(mode->update(0.1f));
    EXPECT_TRUE(mode->postUpdate(0.1f));
    EXPECT_TRUE(mode->draw());
}

TEST_F(MessageItemGpModeTest, CommandsReachTheWindowOfTheirIdOnly) {
    // Gives window 0 a position of its own, so a command that reached the wrong window would show
    // up in the checks below.
    root(0)->position = {5, 6, 7, 0};
    // Positions arrive in hundredths: 64000 becomes 640 and 36000 becomes 360. This command goes
    // through the manager and the next straight to the mode, so both ways in are covered.
    EXPECT_TRUE(
        manager->dispatchToModes(itemModeCmd({MessageItemGp::kCmdPosition, 1, 64000, 36000, 0})));
    EXPECT_TRUE(mode->dispatchCommand(itemModeCmd({MessageItemGp::kCmdShow, 1, 1})));
    // Queued, not yet run.
    EXPECT_FLOAT_EQ(root(1)->position.x, 0.0f);
    // One run carries out both waiting commands, the position and then the show.
    mode->runCommandQueue(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(root(1)->position.x, 640.0f);
    EXPECT_FLOAT_EQ(root(1)->position.y, 360.0f);
    EXPECT_FLOAT_EQ(root(1)->position.z, 0.0f);
    EXPECT_TRUE(mode->window(1)->isShown());
    EXPECT_FLOAT_EQ(root(0)->position.x, 5.0f);
    EXPECT_FLOAT_EQ(root(0)->position.y, 6.0f);
    EXPECT_FALSE(mode->window(0)->isShown());

    // 0x75400003 (0) without a flag hides window 0.
    mode->window(0)->setShown(true);
    // The second way in: a continued command is queued like a dispatched one and also needs a
    // queue run to take effect.
    EXPECT_TRUE(mode->continueCommand(0.0f, itemModeCmd({MessageItemGp::kCmdShow, 0})));
    mode->runCommandQueue(1.0f / 60.0f);
    EXPECT_FALSE(mode->window(0)->isShown());
    EXPECT_TRUE(mode->window(1)->isShown());

    // Id 2, no id and other codes are taken by neither window.
    for (const EventCommand& cmd :
         {itemModeCmd({MessageItemGp::kCmdShow, 2, 1}), itemModeCmd({MessageItemGp::kCmdShow}),
          itemModeCmd({0x75000028, 0})}) {
        EXPECT_FALSE(mode->acceptsCommand(cmd));
        EXPECT_FALSE(mode->dispatchCommand(cmd));
        EXPECT_FALSE(mode->continueCommand(0.0f, cmd));
        // The manager has no other mode to offer the command to, so its refusal follows from this
        // one's.
        EXPECT_FALSE(manager->dispatchToModes(cmd));
    }
    EXPECT_TRUE(mode->acceptsCommand(itemModeCmd({MessageItemGp::kCmdItem, 1, 3})));
    bool done = false;
    // The show command is not a query, so neither kind of question gets an answer, even with a
    // valid window id.
    EXPECT_FALSE(mode->queryWait(itemModeCmd({MessageItemGp::kCmdShow, 1}), done));
    EXPECT_FALSE(mode->queryValue(itemModeCmd({MessageItemGp::kCmdShow, 0}), nullptr));
}

TEST_F(MessageItemGpModeTest, ListedAsEventReceiverAndInSlotNineWhileItLives) {
    auto& list = manager->eventReceiverModes();
    // Listed exactly once; a second entry would offer the mode each command twice.
    EXPECT_EQ(std::count(list.begin(), list.end(), static_cast<IGameMode*>(mode)), 1);
    EXPECT_EQ(lastEventReceiverMode(), mode);
    EXPECT_EQ(activeObjectRegistry().top(kSlotMessageItem), mode);
    // Removes the group the fixture put the mode in. As with adding, nothing happens until the
    // requests are processed, and from then on the fixture's mode pointer must not be used.
    manager->requestPopGroup(1);
    manager->processRequests();
    EXPECT_EQ(manager->findMode(GAME_MODE_TYPE_INFO_MESSAGE_ITEM_GP, 1), nullptr);
    // The mode's destructor has to take it off both lists; an entry left behind would point to a
    // deleted mode.
    EXPECT_TRUE(manager->eventReceiverModes().empty());
    EXPECT_EQ(lastEventReceiverMode(), nullptr);
    EXPECT_EQ(activeObjectRegistry().top(kSlotMessageItem), nullptr);
}

}  // namespace
