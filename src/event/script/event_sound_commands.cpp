// The event's sound commands.
#include "event/script/event_command_groups.h"

#include "event/script/event.h"

bool executeSoundCommand(Event&, const EventCommand&) { return false; }
