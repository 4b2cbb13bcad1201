// The event's party commands.
#include "event/script/event_command_groups.h"

#include "event/script/event.h"

bool executePartyCommand(Event&, const EventCommand&) { return false; }
