// The caption mode: its registration and the forwarding to its receiver.
#include "event/screen/event_telop_mode.h"

#include "app/framework/active_object_registry.h"

EventTelopGameMode::EventTelopGameMode(GameModeManager* manager)
    : GameModeBase(manager, GAME_MODE_TYPE_INFO_EVENT_TELOP) {
    activeObjectRegistry().push(kSlotEventTelop, this);
}

EventTelopGameMode::~EventTelopGameMode() { activeObjectRegistry().remove(kSlotEventTelop, this); }
