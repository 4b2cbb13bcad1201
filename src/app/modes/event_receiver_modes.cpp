// The list of event-receiving modes kept by the current game-mode manager.
#include "app/modes/event_receiver_modes.h"

#include <algorithm>

#include "app/framework/active_object_registry.h"
#include "app/modes/game_mode_manager.h"

void addEventReceiverMode(IGameMode* mode) {
    GameModeManager* sequence = currentSequence();
    if (sequence != nullptr && mode != nullptr) sequence->eventReceiverModes().push_back(mode);
}

void removeEventReceiverMode(const IGameMode* mode) {
    if (mode == nullptr || !ActiveObjectRegistry::exists()) return;
    for (void* entry : activeObjectRegistry().stack(kSlotGameModeManager)) {
        auto& list = static_cast<GameModeManager*>(entry)->eventReceiverModes();
        auto it = std::find(list.begin(), list.end(), mode);
        if (it != list.end()) list.erase(it);
    }
}

IGameMode* lastEventReceiverMode() {
    GameModeManager* sequence = currentSequence();
    if (sequence == nullptr || sequence->eventReceiverModes().empty()) return nullptr;
    return sequence->eventReceiverModes().back();
}
