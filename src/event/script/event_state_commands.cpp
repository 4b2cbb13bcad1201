// The event's state commands.
#include "event/script/event_command_groups.h"

#include "event/script/event.h"

bool executeStateCommand(Event&, const EventCommand&) { return false; }
