// A hook that sees every command of an event's script before the event runs: the runner hands
// each event it starts or pushes to its analyzer, which walks the event's sequences and reports
// each command to onCommand. A command is cut from a sequence's words: it starts at a word in
// 0x70000001..0x7F000001 (or at the sequence's first word) and runs up to the next such word or
// the sequence's end. Game thread only.
#pragma once

#include <cstdint>
#include <span>

class EventData;

class EventAnalyzer {
public:
    virtual ~EventAnalyzer() = default;

    // One command's words; they live only for the call.
    virtual void onCommand(std::span<const std::int32_t> /*words*/) {}
    // The object an actor id stands for, or null.
    virtual void* resolveActor(std::int32_t actorId) = 0;

    // Pushes sequence 0, reports the commands of every sequence in id order, pops it again.
    void analyze(EventData& data);
};
