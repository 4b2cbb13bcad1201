// The runner's EVENT_END check: the trigger group's check, or a test's script in its place.
#include "event/trigger/event_end_check.h"

#include <utility>

#include "event/trigger/event_trigger_groups.h"

namespace {
EventEndCheckScript& endCheckScript() {
    static EventEndCheckScript script;
    return script;
}
}  // namespace

EventStartParam checkEventTriggerEventEnd(EventRunner& runner, std::int32_t finishedIndex) {
    if (endCheckScript()) return endCheckScript()(runner, finishedIndex);
    return checkEventTriggerEventEnd(finishedIndex, true);
}

void setEventEndCheckScript(EventEndCheckScript script) { endCheckScript() = std::move(script); }
