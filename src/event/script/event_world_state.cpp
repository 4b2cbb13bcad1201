// The event area's process-wide return point, encounter value and field-entry flag.
#include "event/script/event_world_state.h"

namespace {
EventReturnPoint g_returnPoint;
std::int32_t g_encounterValue = -1;
bool g_fieldChangeRequested = false;
}  // namespace

EventReturnPoint& eventReturnPoint() { return g_returnPoint; }
std::int32_t getEventReturnKind() { return g_returnPoint.kind; }

std::int32_t getEncounterValue() { return g_encounterValue; }
void setEncounterValue(std::int32_t value) { g_encounterValue = value; }

bool isEventFieldChangeRequested() { return g_fieldChangeRequested; }
void setEventFieldChangeRequested(bool requested) { g_fieldChangeRequested = requested; }

void resetEventWorldState() {
    g_returnPoint = EventReturnPoint{};
    g_encounterValue = -1;
    g_fieldChangeRequested = false;
}
