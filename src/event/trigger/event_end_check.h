// The EVENT_END trigger check the runner makes when an event period's last event has finished:
// it chooses a follow-up event for the finished one and starts it. Provisional: the trigger
// groups come later, so the check chooses nothing unless a test scripts its answer. Game thread
// only.
#pragma once

#include <cstdint>
#include <functional>

#include "event/script/event.h"

class EventRunner;

// The start record of the event the check started (eventIndex -1: none started).
EventStartParam checkEventTriggerEventEnd(EventRunner& runner, std::int32_t finishedIndex);

// Tests: the check's answer (it may start an event on the runner itself); an empty function
// restores the check that chooses nothing.
using EventEndCheckScript = std::function<EventStartParam(EventRunner&, std::int32_t)>;
void setEventEndCheckScript(EventEndCheckScript script);
