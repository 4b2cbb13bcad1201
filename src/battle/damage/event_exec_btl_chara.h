// The event-command receiver of a battle character: what a battle script's commands do to it.
//
// Provisional: it takes no command yet, until the battle character commands land; scripts run
// and count their hit markers but move nobody. Its resets are counted. Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/event_exec.h"

class BtlChara;

class EventExecBtlChara : public EventExec {
public:
    explicit EventExecBtlChara(BtlChara* chara) : chara(chara) {}
    void onReset() override { ++resets; }
    BtlChara* chara;  // not owned
    std::int32_t resets = 0;
};
