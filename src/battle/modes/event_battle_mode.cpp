// Whether the running battle's events are busy.
#include "battle/modes/event_battle_mode.h"

#include <cstddef>

#include "app/framework/active_object_registry.h"
#include "battle/btl_globals.h"
#include "battle/modes/game_mode_battle.h"
#include "event/script/event_runner.h"

// Compares the number of events on the running battle's runner with the number that counts as
// idle.
bool isBattleEventBusy() {
    const auto* battle =
        static_cast<const GameModeBattle*>(activeObjectRegistry().top(kSlotBattle));
    if (battle == nullptr) return false;
    const EventRunner* runner = battle->getEventRunner();
    if (runner == nullptr) return false;
    // With the word at 1, a single event is idle and two are busy; otherwise one is enough.
    const std::size_t idle = battleScriptVars[kBattleWordScripted] == 1 ? 1 : 0;
    return runner->eventCount() > idle;
}
