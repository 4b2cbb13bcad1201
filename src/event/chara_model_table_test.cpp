// The events built in code that the runner takes over, and the character-data rows, as the widgets
// reach them through the event area's services.
#include "event/chara_model_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "event/widget_services.h"

namespace {

// The command words of an event's sequence 0.
std::vector<std::int32_t> sequenceZero(const Event& event) {
    const EventSequenceData* sequence = event.data().sequence(0);
    return sequence != nullptr ? sequence->commandWords() : std::vector<std::int32_t>{};
}

TEST(EventsBuiltInCode, TheServicesBuildSequenceZeroAndPutTheEventInFront) {
    EventRunner runner(nullptr);
    vantor::EventWidgetServices services;
    const std::vector<std::int32_t> first = {0x73000058, 7, -1, -1, 5, 0x7f000000};
    const std::vector<std::int32_t> second = {0x7f000000};
    EXPECT_TRUE(services.pushEvent(&runner, first));
    EXPECT_TRUE(services.pushEvent(&runner, second));
    EXPECT_FALSE(services.pushEvent(nullptr, first));
    EXPECT_FALSE(services.pushEvent(&runner, {}));
    EXPECT_FALSE(runner.pushEvent(nullptr, 1));
    // Each goes in front of the running one (position 1), unnumbered, at sequence 0.
    ASSERT_EQ(runner.eventCount(), 2u);
    const Event& front = *runner.events()[0];
    const Event& behind = *runner.events()[1];
    EXPECT_EQ(sequenceZero(front), second);
    EXPECT_EQ(sequenceZero(behind), first);
    for (const Event* event : runner.events()) {
        EXPECT_EQ(event->eventIndex(), -1);
        EXPECT_EQ(event->runner(), &runner);
        EXPECT_EQ(event->data().sequenceStack(), (std::deque<std::int32_t>{0}));
        // Listed, not run yet: nothing fetched.
        EXPECT_EQ(event->data().sequence(0)->readPosition(), 0);
    }
    EXPECT_TRUE(runner.isRunning());
    EXPECT_EQ(runner.currentEvent(), &front);
}

TEST(CharaModelTable, RowsAreSetReplacedAndRemoved) {
    clearCharaModelIds();
    vantor::EventWidgetServices services;
    EXPECT_EQ(services.charaModelIdOf(7), -1);
    setCharaModelId(7, 12);
    setCharaModelId(8, 0);
    EXPECT_EQ(services.charaModelIdOf(7), 12);
    EXPECT_EQ(charaModelIdOf(8), 0);
    setCharaModelId(7, 3);
    EXPECT_EQ(charaModelIdOf(7), 3);
    setCharaModelId(7, -1);
    EXPECT_EQ(charaModelIdOf(7), -1);
    clearCharaModelIds();
    EXPECT_EQ(charaModelIdOf(8), -1);
}

}  // namespace
