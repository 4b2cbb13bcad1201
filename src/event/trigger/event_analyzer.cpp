// The walk of an event's sequences that reports each command.
#include "event/trigger/event_analyzer.h"

#include <vector>

#include "event/script/event_data.h"

namespace {

// Cuts each sequence's words into commands in one reused buffer, so the span handed to onCommand
// is overwritten once the call returns.
bool isCommandWord(std::int32_t word) { return word >= 0x70000001 && word <= 0x7F000001; }

}  // namespace

void EventAnalyzer::analyze(EventData& data) {
    data.pushSequence(0);
    std::vector<std::int32_t> command;
    for (const auto& [id, sequence] : data.sequences()) {
        if (sequence == nullptr) continue;
        const std::vector<std::int32_t>& words = sequence->commandWords();
        // Past this check words[0] exists, so a reported command has at least one word, even if
        // that word is a plain operand.
        if (words.empty()) continue;
        command.assign(1, words[0]);
        for (std::size_t i = 1; i < words.size(); ++i) {
            if (isCommandWord(words[i])) {
                onCommand(command);
                command.assign(1, words[i]);
            } else {
                command.push_back(words[i]);
            }
        }
        onCommand(command);
    }
    data.popSequence();
}
