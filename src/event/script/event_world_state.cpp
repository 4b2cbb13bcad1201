// The event area's process-wide return point, encounter value and field-entry flag.
#include "event/script/event_world_state.h"

namespace {
EventReturnPoint g_returnPoint;
bool g_fieldChangeRequested = false;
}  // namespace

// Kept outside the unnamed namespace because the header declares it extern: other code can write
// it directly, so logic added to setEncounterValue would not catch every change.
std::int32_t scriptedBattleStage = -1;

EventReturnPoint& eventReturnPoint() { return g_returnPoint; }
std::int32_t getEventReturnKind() { return g_returnPoint.kind; }

std::int32_t getEncounterValue() { return scriptedBattleStage; }
void setEncounterValue(std::int32_t value) { scriptedBattleStage = value; }

bool isEventFieldChangeRequested() { return g_fieldChangeRequested; }
void setEventFieldChangeRequested(bool requested) { g_fieldChangeRequested = requested; }

void resetEventWorldState() {
    // Assigning over the object keeps references from eventReturnPoint valid; they then read kind
    // 0 and fieldMapIndex -1.
    g_returnPoint = EventReturnPoint{};
    scriptedBattleStage = -1;
    g_fieldChangeRequested = false;
}
