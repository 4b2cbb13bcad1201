// The event's screen commands.
#include "event/script/event_command_groups.h"

#include "event/script/event.h"

bool executeScreenCommand(Event&, const EventCommand&) { return false; }

bool screenCommandWaitDone(Event&, float, const EventCommand&, bool&) { return false; }
