// The money and skip-icon game modes, built by the factory on a real manager: the command each
// takes, what it does and their draw priorities.
#include "app/main/game_mode_factory_test_support.h"
#include "widgets/modes/money_gp_mode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "app/modes/game_mode_manager.h"
#include "save/state/user_data_money.h"
#include "ui/database/ui_database.h"
#include "ui/text/jtext.h"
#include "ui/text/ui_text.h"
#include "widgets/balloon/event_window_test_support.h"
#include "widgets/balloon/money_window.h"
#include "widgets/modes/skip_icon_gp_mode.h"

namespace {

// Drives the two modes through a real manager. The fixture prepares the money window's layout and
// the manager, add() brings a mode in at once, and the tests dispatch commands and then run the
// mode's queue by hand. Effects are checked only after that run, because dispatch leaves the
// command pending.
EventCommand moneyModeCmd(std::initializer_list<std::int32_t> words) { return EventCommand(words); }

class MoneyGpModeTest : public event_window_test::EventWindowTest {
protected:
    void SetUp() override {
        EventWindowTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the setup would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        // Written before any test adds a money mode, because that mode's constructor already makes
        // the window.
        writeMoneyWindowLayout();
        manager = std::make_unique<GameModeManager>();
    }
    void releaseServices() override {
        // The manager goes before the base class releases its services, so its teardown can still
        // use them.
        manager.reset();
        resetMoney();
        EventWindowTest::releaseServices();
    }
    IGameMode* add(std::int32_t type) {
        GAMEMODE_CREATE_DATA data;
        data.type = type;
        manager->requestAdd(1, data);
        // The request is carried out here, so the lookup has to follow it.
        manager->processRequests();
        return manager->findMode(type, 1);
    }

    std::unique_ptr<GameModeManager> manager;
};

TEST_F(MoneyGpModeTest, ShowMoneyCommandShowsAndHidesTheWindow) {
    // The cast gives null for a missing mode as well as for one of the wrong type, so the
    // assertion below covers both.
    auto* mode = dynamic_cast<MoneyGpGameMode*>(add(GAME_MODE_TYPE_INFO_MONEY_GP));
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(mode->window(), nullptr);
    EXPECT_EQ(mode->drawPriority(), 200);
    EXPECT_FALSE(mode->window()->isVisible());

    // The amount has seven digits, and the text read back is capped at 999999. No show command has
    // run yet, so this also proves that a hidden window keeps its text current.
    setMoneyBoth(1234567, 0);
    EXPECT_TRUE(mode->postUpdate(1.0f / 60.0f));
    vantor::JText* text =
        vantor::UINode::findJText(mode->window()->layout()->getRoot(), "PocketMoneyValueText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "999999");

    struct Step {
        std::initializer_list<std::int32_t> words;
        bool visible;
    };
    // Shown and hidden alternate, starting from a hidden window, so every step has to change the
    // state and none can pass on what the step before left behind.
    const Step steps[] = {
        {{MoneyGpGameMode::kCmdShowMoney, 1}, true},
        {{MoneyGpGameMode::kCmdShowMoney}, false},  // no argument hides
        {{MoneyGpGameMode::kCmdShowMoney, 7}, true},
        {{MoneyGpGameMode::kCmdShowMoney, 0}, false},
    };
    for (const Step& s : steps) {
        const EventCommand cmd = moneyModeCmd(s.words);
        EXPECT_TRUE(mode->acceptsCommand(cmd));
        EXPECT_TRUE(manager->dispatchToModes(cmd));
        mode->runCommandQueue(1.0f / 60.0f);
        EXPECT_EQ(mode->window()->isVisible(), s.visible) << s.words.size();
        EXPECT_TRUE(mode->getEventExec().isIdle(cmd));  // finished at once
    }
    EXPECT_FALSE(mode->acceptsCommand(moneyModeCmd({0x75000032})));
    EXPECT_TRUE(mode->draw());
}

TEST_F(MoneyGpModeTest, SkipIconTakesItsCommandAndChangesNothing) {
    auto* money = dynamic_cast<MoneyGpGameMode*>(add(GAME_MODE_TYPE_INFO_MONEY_GP));
    auto* skip = dynamic_cast<SkipIconGpGameMode*>(add(GAME_MODE_TYPE_INFO_SKIP_ICON));
    ASSERT_NE(money, nullptr);
    ASSERT_NE(skip, nullptr);
    EXPECT_EQ(skip->drawPriority(), 200);
    // The second word is 1, which would show the money window if its mode executed this command.
    const EventCommand cmd = moneyModeCmd({SkipIconGpGameMode::kCmdSkipIcon, 1});
    EXPECT_FALSE(money->acceptsCommand(cmd));
    EXPECT_TRUE(skip->acceptsCommand(cmd));
    EXPECT_FALSE(skip->acceptsCommand(moneyModeCmd({MoneyGpGameMode::kCmdShowMoney, 1})));
    EXPECT_TRUE(manager->dispatchToModes(cmd));
    // The command stays pending until the queue runs, even though this mode's execute does no
    // work.
    EXPECT_FALSE(skip->getEventExec().isIdle(cmd));
    skip->runCommandQueue(1.0f / 60.0f);
    EXPECT_TRUE(skip->getEventExec().isIdle(cmd));
    EXPECT_FALSE(money->window()->isVisible());
    EXPECT_TRUE(skip->preUpdate(0.1f));
    EXPECT_TRUE(skip->postUpdate(0.1f));
    EXPECT_TRUE(skip->draw());
}

}  // namespace
