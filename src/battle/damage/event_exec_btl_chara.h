// The event-command receiver of a battle character: what a battle script's commands do to it.
//
// Provisional: until the battle character commands land it takes one command, the motion command
// (0x73000002) addressed to its character (by a special id or its character number), and plays
// the motion; scripts run and count their hit markers but move nobody. Its resets are counted.
// Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/event_exec.h"

class BtlChara;

class EventExecBtlChara : public EventExec {
public:
    static constexpr std::int32_t kMotionCommand = 0x73000002;

    explicit EventExecBtlChara(BtlChara* chara) : chara(chara) {}
    void onReset() override { ++resets; }
    bool acceptsCommand(const EventCommand& cmd) override;
    bool execute(const EventCommand& cmd) override;

    BtlChara* chara;  // not owned
    std::int32_t resets = 0;
};
