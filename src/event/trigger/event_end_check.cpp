// The EVENT_END check, choosing nothing until the trigger groups come.
#include "event/trigger/event_end_check.h"

#include <utility>

namespace {
EventEndCheckScript& endCheckScript() {
    static EventEndCheckScript script;
    return script;
}
}  // namespace

EventStartParam checkEventTriggerEventEnd(EventRunner& runner, std::int32_t finishedIndex) {
    if (endCheckScript()) return endCheckScript()(runner, finishedIndex);
    return EventStartParam{};
}

void setEventEndCheckScript(EventEndCheckScript script) { endCheckScript() = std::move(script); }
