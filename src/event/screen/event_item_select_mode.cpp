// The event item selection mode: its registration, commands and grading.
#include "event/screen/event_item_select_mode.h"

#include "app/framework/active_object_registry.h"

EventItemSelectGameMode::EventItemSelectGameMode(GameModeManager* manager)
    : EventExecGameModeBase(manager, GAME_MODE_TYPE_INFO_EVENT_ITEM_SELECT) {
    activeObjectRegistry().push(kSlotEventItemSelect, this);
}

EventItemSelectGameMode::~EventItemSelectGameMode() {
    activeObjectRegistry().remove(kSlotEventItemSelect, this);
}
