// The field log's side of executed events. Provisional: it counts the events it is told of and
// keeps the last one; the log entries themselves come with the field states. Game thread only.
#pragma once

#include <cstdint>

struct FieldLogCalls {
    std::int32_t eventsExecuted = 0;
    std::int32_t lastEvent = -1;
};

// The field log entries tied to the event are brought up to date.
void onFieldLogEventExecuted(std::int32_t event);
const FieldLogCalls& fieldLogCalls();
// Forgets the calls (tests).
void resetFieldLogCalls();
