// The field log's provisional record of executed events.
#include "field/world/field_log.h"

namespace {
FieldLogCalls g_fieldLogCalls;
}  // namespace

void onFieldLogEventExecuted(std::int32_t event) {
    ++g_fieldLogCalls.eventsExecuted;
    g_fieldLogCalls.lastEvent = event;
}

const FieldLogCalls& fieldLogCalls() { return g_fieldLogCalls; }

void resetFieldLogCalls() { g_fieldLogCalls = FieldLogCalls{}; }
