// The events built in code that the runner keeps, and the character-data rows, as the widgets
// reach them through the event area's services.
#include "event/chara_model_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "event/event_runner.h"
#include "event/widget_services.h"

namespace {

// The words of the pushed event's sequence 0.
std::vector<std::int32_t> pushedWords(EventRunner& runner, std::size_t index) {
    Event& event = *runner.pushedEvents().at(index);
    EventCommand words;
    if (!event.findSequence(0) || !event.nextCommand(words)) return {};
    return std::vector<std::int32_t>(words.begin(), words.end());
}

TEST(EventsBuiltInCode, TheRunnerKeepsThemInOrderAndTheServicesBuildSequenceZero) {
    EventRunner runner(nullptr);
    vantor::EventWidgetServices services;
    const std::vector<std::int32_t> first = {0x73000058, 7, -1, -1, 5, 0x7f000000};
    const std::vector<std::int32_t> second = {0x7f000000};
    EXPECT_TRUE(services.pushEvent(&runner, first));
    EXPECT_TRUE(services.pushEvent(&runner, second));
    EXPECT_FALSE(services.pushEvent(nullptr, first));
    EXPECT_FALSE(services.pushEvent(&runner, {}));
    runner.pushEvent(nullptr);
    ASSERT_EQ(runner.pushedEvents().size(), 2u);
    EXPECT_EQ(pushedWords(runner, 0), first);
    EXPECT_EQ(pushedWords(runner, 1), second);
    EXPECT_EQ(runner.pushedStartFlags(), (std::vector<std::int32_t>{1, 1}));
    // Kept, not run: nothing runs on the runner.
    EXPECT_FALSE(runner.isRunning());
    EXPECT_EQ(runner.currentEvent(), nullptr);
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
