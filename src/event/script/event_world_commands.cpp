// The event's world commands.
#include "event/script/event_command_groups.h"

#include "event/script/event.h"

bool executeWorldCommand(Event&, const EventCommand&) { return false; }

bool worldCommandWaitDone(Event&, float, const EventCommand&, bool&) { return false; }
