// The end-game confirmation through a real manager: Escape opens it over the running screen
// unless a movie or an event runs, never twice; the message and the choice list it shows; and
// what decide and cancel do with the cursor where it starts and on "Yes".
#include "app/main/game_mode_factory_test_support.h"
#include "app/screens/end_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/framework/framework.h"
#include "app/modes/core/object_heap.h"
#include "app/screens/screen_mode_test_support.h"
#include "data/tables/system_messages.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "widgets/balloon/talk_message.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"
#include "widgets/choice/balloon_select_test_support.h"

namespace screens_test {
namespace {

class EndGameTest : public ScreenModeTest {
protected:
    void SetUp() override {
        ScreenModeTest::SetUp();
        if (HasFatalFailure()) return;
        balloon_select_test::copyChoiceListUi(folder);
        vantor::SystemMessageTables::destroy();
        std::vector<vantor::SystemMessage>& messages =
            vantor::SystemMessageTables::instance()->messages;
        messages.resize(EndGame::kMessage + 1);
        messages[EndGame::kMessage].balloonMode = 0;
        messages[EndGame::kMessage].text = "End the game?";
        // The screen the player was on.
        ASSERT_NE(open(GAME_MODE_TYPE_INFO_TOWNMAP), nullptr);
        runFrame();
    }
    // The message table lives on this test's heaps.
    void TearDown() override {
        manager.reset();
        vantor::SystemMessageTables::destroy();
        ScreenModeTest::TearDown();
    }

    // A tap of Escape: pressed for one frame, released the next.
    void tapEscape() {
        pressKey(dinput::DIK_ESCAPE);
        runFrame();
        releaseKey(dinput::DIK_ESCAPE);
        runFrame();
    }
    // A tap of one device button, or of the hat.
    void tapButton(int button) {
        dinput::Hardware::setButton(pad, button, true);
        runFrame();
        dinput::Hardware::setButton(pad, button, false);
        runFrame();
    }
    void tapHat(dinput::DWORD hat) {
        dinput::Hardware::setHat(pad, hat);
        runFrame();
        dinput::Hardware::setHat(pad, kHatCentred);
        runFrame();
    }
    EndGame* confirmation() const {
        return dynamic_cast<EndGame*>(manager->findMode(GAME_MODE_TYPE_INFO_EVENT_INFOMATION, 0));
    }

    vantor::VNFramework framework;
};

TEST_F(EndGameTest, EscapeOpensItOnceWithTheMessageAndTheCursorOnNo) {
    EXPECT_FALSE(isEndGameOpen());
    tapEscape();
    EndGame* open = confirmation();
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(isEndGameOpen());
    EXPECT_EQ(layout(0), "[][19][40]");
    EXPECT_EQ(open->getLayer(), 0);

    ASSERT_NE(open->message(), nullptr);
    EXPECT_EQ(open->message()->messageNumber(), EndGame::kMessage);
    ASSERT_NE(open->message()->getBalloon(), nullptr);
    ASSERT_EQ(open->message()->getBalloon()->pages().size(), 1u);
    EXPECT_EQ(open->message()->getBalloon()->pages()[0].text, "End the game?");
    EXPECT_FALSE(open->message()->getBalloon()->inputEnabled());
    BalloonSelect* list = open->choiceList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->placement(), 2);
    EXPECT_EQ(list->options(), (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(list->helpLabel(), "select");
    EXPECT_EQ(list->getCursor(), EndGame::kChoiceNo);

    // A second Escape builds nothing while it is open.
    tapEscape();
    tapEscape();
    EXPECT_EQ(confirmation(), open);
    EXPECT_EQ(layout(0), "[][19][40]");
    EXPECT_FALSE(framework.exitRequested.load());
    // Nothing happens without a press, however long.
    for (int i = 0; i < 3 * kFramesPerSecond; ++i) runFrame();
    EXPECT_EQ(confirmation(), open);
    EXPECT_EQ(open->message()->getState(), TalkMessage::STATE_SHOWING);
}

// Escape opens nothing while an event runs or a movie is in layer 0's top group; a movie in
// layer 1 does not keep it shut.
TEST_F(EndGameTest, EscapeOpensNothingDuringAnEventOrAMovieOnLayerZero) {
    struct Case {
        const char* name;
        bool event;
        int movieLayer;  // -1 none
        bool opens;
    };
    const Case cases[] = {
        {"event", true, -1, false},
        {"movie on layer 0", false, 0, false},
        {"movie on layer 1", false, 1, true},
        {"nothing", false, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventRunner* runner = manager->getEventRunner();
        if (c.event) {
            // An event built in code: listed, it runs.
            auto* event = vantor::newObject<Event>(runner);
            event->prepare();
            const std::int32_t words[] = {0x70000001, 100000, 0x7F000000};
            event->addSequence(0, words);
            event->findSequence(0);
            ASSERT_TRUE(runner->pushEvent(event, 0));
            ASSERT_TRUE(runner->isRunning());
        }
        if (c.movieLayer >= 0) {
            manager->requestPushGroup(c.movieLayer,
                                      GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_MOVIE));
            manager->processRequests();
        }
        pressKey(dinput::DIK_ESCAPE);
        vantor::clearPadLabels();
        vantor::pollInput();
        manager->preUpdate(kScreenFrame);
        if (runner->isRunning()) runner->finishCurrentEvent();
        if (c.movieLayer >= 0) {
            manager->requestRemoveType(c.movieLayer,
                                       GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_MOVIE));
        }
        manager->processRequests();
        EXPECT_EQ(confirmation() != nullptr, c.opens);
        EXPECT_EQ(isEndGameOpen(), c.opens);
        releaseKey(dinput::DIK_ESCAPE);
        runFrame();
        if (confirmation() != nullptr) {
            tapButton(kScreenCancelButton);
            ASSERT_EQ(confirmation(), nullptr);
        }
        EXPECT_EQ(layout(0), "[][19]");
    }
}

// Decide with the cursor where it starts, or cancel, closes it and the screen below goes on;
// "Yes" asks the framework to exit.
TEST_F(EndGameTest, DecideOrCancelClosesItAndYesRequestsTheExit) {
    struct Case {
        const char* name;
        dinput::DWORD hat;  // moved before the press, centred for none
        int button;
        bool exits;
    };
    const Case cases[] = {
        {"decide at once", kHatCentred, kScreenConfirmButton, false},
        {"cancel", kHatCentred, kScreenCancelButton, false},
        {"cancel on yes", kHatUp, kScreenCancelButton, false},
        {"decide on yes", kHatUp, kScreenConfirmButton, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        framework.exitRequested = 0;
        tapEscape();
        EndGame* open = confirmation();
        ASSERT_NE(open, nullptr);
        if (c.hat != kHatCentred) {
            tapHat(c.hat);
            ASSERT_EQ(confirmation(), open);
            EXPECT_EQ(open->choiceList()->getCursor(), EndGame::kChoiceYes);
            // The balloon ignores the decide button; only the list takes it.
            EXPECT_EQ(open->message()->getState(), TalkMessage::STATE_SHOWING);
        }
        dinput::Hardware::setButton(pad, c.button, true);
        runFrame();
        dinput::Hardware::setButton(pad, c.button, false);
        EXPECT_EQ(framework.exitRequested.load() != 0, c.exits);
        if (c.exits) {
            ASSERT_NE(framework.exitRequested.load(), 0);
            // The frame stopped at the exit request: nothing more runs.
            EXPECT_FALSE(manager->update(kScreenFrame));
            EXPECT_TRUE(open->isClosing());
            break;
        }
        EXPECT_EQ(confirmation(), nullptr);
        EXPECT_FALSE(isEndGameOpen());
        EXPECT_EQ(layout(0), "[][19]");
        runFrame();
    }
    // The confirmation goes with the manager.
    manager.reset();
    EXPECT_FALSE(isEndGameOpen());
}

}  // namespace
}  // namespace screens_test
