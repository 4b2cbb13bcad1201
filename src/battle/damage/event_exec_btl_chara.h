// The event-command receiver of a battle character: the character commands of the battle's
// scripts (the 0x73 group) and the hit-record command 0x78000008 addressed to its character
// number, their completion tests, and the marker wait 0x70000004.
//
// Word 0 is the code, word 1 the character number, the arguments follow; a missing argument takes
// its default. Angles are whole degrees, times and rates hundredths. The effect commands of the
// 0x73000029 family run on the scene character's own receiver with their slot word moved into
// this character's slots. An inactive character takes nothing. Its resets are counted.
// Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/event_exec.h"

class BtlChara;

// The state bytes the hit markers raise: the script has finished, the hit script is done (the
// marker wait 0x70000004 waits for it). Both are cleared before each action and at each return to
// idle.
inline constexpr std::int32_t kBtlFlagScriptFinished = 15;
inline constexpr std::int32_t kBtlFlagHitScriptDone = 16;

class EventExecBtlChara : public EventExec {
public:
    static constexpr std::int32_t kMarkerCommand = 0x73000001;
    static constexpr std::int32_t kMotionCommand = 0x73000002;
    static constexpr std::int32_t kHitRecordCommand = 0x78000008;
    static constexpr std::int32_t kMarkerWait = 0x70000004;
    // A negative slot word of an effect command names the character's own slot: its id + this.
    static constexpr std::int32_t kOwnSlotOffset = 30;
    // The display flags 0x73000050 sets.
    static constexpr std::int32_t kDisplayFlagCount = 32;

    explicit EventExecBtlChara(BtlChara* chara) : chara(chara) {}
    void onReset() override { ++resets; }
    // A code of the table whose word 1 is the character's number.
    bool acceptsCommand(const EventCommand& cmd) override;
    // 0x70000004 addressed to the character.
    bool waitsOnCommand(const EventCommand& cmd) override;
    // Runs one command of the table; false for a code it does not handle.
    bool execute(const EventCommand& cmd) override;
    // The effect waits ask the scene character's receiver, 0x73000049 the character's own wait;
    // everything else is finished at once.
    bool isFinished(float dt, const EventCommand& cmd) override;
    // 0x70000004 once the hit script is done; everything else at once.
    bool isIdle(const EventCommand& cmd) override;

    // Whether the code is one of the table's.
    static bool handles(std::int32_t code);
    // Whether the code is an effect command that runs on the scene character's receiver.
    static bool isModelCommand(std::int32_t code);
    // The command with its slot word (word 2) moved: the slot base added when it is 0 or more or
    // missing, the character's id + 30 when it is negative.
    EventCommand modelCommand(const EventCommand& cmd) const;

    BtlChara* chara;  // not owned
    // The first effect slot of the character's scripts.
    std::int32_t slotBase = 0;
    std::int32_t resets = 0;
};
