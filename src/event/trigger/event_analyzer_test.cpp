// The analyzer's walk: commands cut at command words, every sequence in id order, sequence 0
// pushed for the walk and popped after it.
#include "event/trigger/event_analyzer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "event/script/event_data.h"

namespace {

class RecordingAnalyzer : public EventAnalyzer {
public:
    explicit RecordingAnalyzer(EventData& data) : m_data(data) {}
    void onCommand(std::span<const std::int32_t> words) override {
        commands.emplace_back(words.begin(), words.end());
        stackTops.push_back(m_data.sequenceStack().empty() ? -1 : m_data.sequenceStack().back());
    }
    void* resolveActor(std::int32_t) override { return nullptr; }

    std::vector<std::vector<std::int32_t>> commands;
    std::vector<std::int32_t> stackTops;

private:
    EventData& m_data;
};

constexpr std::int32_t kEnd = kEventEndWord;

TEST(EventAnalyzer, CommandsAreCutAtCommandWordsInEverySequenceInIdOrder) {
    EventData data;
    const std::int32_t later[] = {0x73000001, 5, 0, 0x72000001, 30};
    const std::int32_t leading[] = {7, 8, 0x75000002, 1, kEnd};
    const std::int32_t header[] = {1, 2};
    data.addCommandWords(20, later, 5);
    data.addCommandWords(3, leading, 5);
    data.addHeaderWords(9, header, 2);  // a sequence without command words
    data.pushSequence(3);

    RecordingAnalyzer analyzer(data);
    analyzer.analyze(data);

    const std::vector<std::vector<std::int32_t>> want = {
        {7, 8},  // a first word that is no command word starts the first command
        {0x75000002, 1},  {kEnd}, {0x73000001, 5, 0},  // sequence 20
        {0x72000001, 30}, {kEnd},                      // sequence 999, the end word alone
    };
    EXPECT_EQ(analyzer.commands, want);
    // Sequence 0 is on top of the stack while the walk runs, and gone after it.
    EXPECT_EQ(analyzer.stackTops, std::vector<std::int32_t>(want.size(), 0));
    ASSERT_EQ(data.sequenceStack().size(), 1u);
    EXPECT_EQ(data.sequenceStack().back(), 3);
}

TEST(EventAnalyzer, AnEventWithOnlyItsEndSequenceYieldsOneCommand) {
    EventData data;
    RecordingAnalyzer analyzer(data);
    analyzer.analyze(data);
    EXPECT_EQ(analyzer.commands, (std::vector<std::vector<std::int32_t>>{{kEnd}}));
    EXPECT_TRUE(data.sequenceStack().empty());
}

}  // namespace
