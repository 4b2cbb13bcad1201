// The character's event receiver: the event commands addressed to one Chara reach it. Word 1 of
// every command it takes is the character id; operands start at word 2 and a missing word takes
// its default (every later one too). Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/event_exec.h"

class Chara;

inline constexpr std::int32_t kCharaWaitCommand = 0x70000003;
inline constexpr std::int32_t kCharaQuery = 0x76000002;

// Kinds 1, 3 and 5 of a target or query name a character.
bool isCharaQueryKind(std::int32_t kind);

class EventExecChara : public EventExec {
public:
    explicit EventExecChara(Chara* owner) : chara(owner) {}

    // 0x73000003..0x73000091 (less the refused codes) and 0x7800000a addressed to the character;
    // 0x75f00007 addressed to it clears the command queue and is refused.
    bool acceptsCommand(const EventCommand& cmd) override;
    // The character wait 0x70000003 addressed to it.
    bool waitsOnCommand(const EventCommand& cmd) override;
    // Query 0x76000002 of a character kind and this id.
    bool answersQuery(const EventCommand& cmd) override;
    // The field character additions 0x71000004 / 0x71000028 (rotation, then a motion) and
    // 0x7800000a, at once.
    bool executeNow(const EventCommand& cmd) override;
    // Runs a character command once; false outside 0x73000003..0x73000092 and for the codes it
    // does not handle.
    bool execute(const EventCommand& cmd) override;
    // The completion test of the command; codes without one are finished at once.
    bool isFinished(float dt, const EventCommand& cmd) override;
    // Query 0x76000002: the Chara into the result.
    bool answerQuery(const EventCommand& cmd, EventQueryResult* result) override;
    // The character wait: while the command queue is not empty, both event-wait flags of the
    // Chara are raised and the answer is false.
    bool isIdle(const EventCommand& cmd) override;

    Chara* chara;  // not owned
};
