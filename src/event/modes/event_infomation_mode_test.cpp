// The event flag overlay on a real manager and pad: button 4 shows and hides it, also while an
// event runs; its line follows a new running event index (not a new variant of the same one, not
// an event without index), with its colour and place under "parent"; its draw priority.
#include "event/modes/event_infomation_mode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/input/scripted_pad_test_support.h"
#include "app/modes/core/object_heap.h"
#include "app/screens/screen_mode_test_support.h"
#include "event/script/event.h"
#include "event/script/event_index_tables.h"
#include "event/script/event_runner.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"

namespace event_infomation_mode_test {

constexpr std::int32_t kTimedWait = 0x70000001;
constexpr std::int32_t kEndWord = 0x7F000000;

class EventInfomationModeTest : public screens_test::ScreenModeTest {
protected:
    void SetUp() override {
        ScreenModeTest::SetUp();
        if (HasFatalFailure()) return;
        manager->setCreateHook([](GameModeManager& m, const GAMEMODE_CREATE_DATA& data) {
            if (data.type == GAME_MODE_TYPE_INFO_DEBUG_EVENT_FLAG)
                return static_cast<IGameMode*>(vantor::newObject<EventInfomationMode>(&m));
            return m.createMode(data);
        });
        overlay = dynamic_cast<EventInfomationMode*>(open(GAME_MODE_TYPE_INFO_DEBUG_EVENT_FLAG));
        ASSERT_NE(overlay, nullptr);
    }

    void tapToggle() {
        const int device = scripted_pad::kDeviceButton[EventInfomationMode::kToggleButton];
        dinput::Hardware::setButton(pad, device, true);
        runFrame();
        dinput::Hardware::setButton(pad, device, false);
        runFrame();
    }
    // An event put in front of the runner's list that waits 100 s, so it runs through the frames.
    void startEvent(std::int32_t index, std::int32_t variant) {
        EventStartParam param;
        param.eventIndex = index;
        param.variant = variant;
        EventRunner* runner = manager->getEventRunner();
        Event* event = vantor::newObject<Event>(param, runner);
        ASSERT_NE(event, nullptr);
        const std::int32_t wait[] = {kTimedWait, 10000, kEndWord};
        event->addSequence(0, wait);
        event->findSequence(0);
        ASSERT_TRUE(runner->pushEvent(event, 1));
    }
    vantor::UINode* parentNode() const {
        vantor::UINode* root = overlay->layout()->getRoot();
        return root != nullptr ? root->findNode("parent") : nullptr;
    }
    // The text under "parent"; empty when there is none.
    std::string shownLine() const {
        vantor::UINode* parent = parentNode();
        if (parent == nullptr || parent->getChildCount() != 1) return "";
        vantor::UIText* text = parent->getFirstChild()->asText();
        return text != nullptr ? text->getJText()->text() : "";
    }

    EventInfomationMode* overlay = nullptr;
};

TEST_F(EventInfomationModeTest, ButtonFourTogglesItAndItDrawsAboveEverything) {
    EXPECT_EQ(overlay->getType(), 41);
    EXPECT_STREQ(overlay->getName(), "GAME_MODE_TYPE_INFO_DEBUG_EVENT_FLAG");
    EXPECT_EQ(overlay->drawPriority(), 32766);
    EXPECT_TRUE(manager->isDebugModeActive(0));
    EXPECT_FALSE(overlay->isVisible());
    tapToggle();
    EXPECT_TRUE(overlay->isVisible());
    // Also while an event runs (when the manager skips the pre-update of layer 0).
    startEvent(5, 1);
    tapToggle();
    EXPECT_FALSE(overlay->isVisible());
    tapToggle();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(manager->getEventRunner()->isRunning());
    // Frames without the button change nothing.
    runFrame();
    runFrame();
    EXPECT_TRUE(overlay->isVisible());
    tapToggle();
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(EventInfomationModeTest, TheLineFollowsANewRunningEventIndex) {
    ASSERT_NE(parentNode(), nullptr);
    // Without a running event nothing is shown.
    runFrame();
    EXPECT_EQ(overlay->textNode(), nullptr);
    EXPECT_EQ(overlay->shownIndex(), -1);
    EXPECT_EQ(parentNode()->getChildCount(), 0);

    startEvent(12, 3);
    runFrame();
    const std::string first = std::string(getEventIdName(12)) + " CondNo:3";
    EXPECT_EQ(shownLine(), first);
    EXPECT_EQ(overlay->shownText(), first);
    EXPECT_EQ(overlay->shownIndex(), 12);
    vantor::UIText* node = overlay->textNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getParent(), parentNode());
    EXPECT_EQ(node->position.x, 20.0f);
    EXPECT_EQ(node->position.y, 50.0f);
    EXPECT_EQ(node->color.a, 0xFF);
    EXPECT_EQ(node->color.r, 0x80);
    EXPECT_EQ(node->color.g, 0xF0);
    EXPECT_EQ(node->color.b, 0xFF);

    // The same index with another variant, and an event without index, leave the line.
    startEvent(12, 7);
    runFrame();
    startEvent(-1, 5);
    runFrame();
    EXPECT_EQ(shownLine(), first);
    EXPECT_EQ(overlay->shownIndex(), 12);

    // A new index replaces the line; the variant prints signed.
    startEvent(1314, -4);
    runFrame();
    EXPECT_EQ(shownLine(), std::string(getEventIdName(1314)) + " CondNo:-4");
    EXPECT_EQ(overlay->shownIndex(), 1314);
    EXPECT_EQ(parentNode()->getChildCount(), 1);
    EXPECT_EQ(overlay->layout()->nodeCount(), 3u);

    // Back to index 12 (now a change again).
    startEvent(12, 2);
    runFrame();
    EXPECT_EQ(shownLine(), std::string(getEventIdName(12)) + " CondNo:2");

    // Shown and drawn; the line stays while the event runs.
    tapToggle();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(manager->getEventRunner()->isRunning());
    EXPECT_EQ(shownLine(), std::string(getEventIdName(12)) + " CondNo:2");
    EXPECT_EQ(overlay->shownIndex(), 12);
}

}  // namespace event_infomation_mode_test
