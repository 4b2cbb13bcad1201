// The EVENT_END trigger check the runner makes when an event period's last event has finished:
// the EVENT_END group chooses a follow-up event for the finished one and starts it on the current
// manager's runner. Tests can script the answer in its place. Game thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "event/script/event.h"

class EventRunner;

// The start record of the event the check started (eventIndex -1: none started).
EventStartParam checkEventTriggerEventEnd(EventRunner& runner, std::int32_t finishedIndex);

// Tests: the check's answer (it may start an event on the runner itself); an empty function
// restores the trigger group's check.
using EventEndCheckScript = std::function<EventStartParam(EventRunner&, std::int32_t)>;
void setEventEndCheckScript(EventEndCheckScript script);
