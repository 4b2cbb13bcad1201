// The event area's process-wide values: the one return point that lets an event leave a field
// or the world map and come back (shared by all events), the encounter value (the battle field
// number the next scripted battle uses), and the field-entry flag the field mode reads when it
// starts. They live until overwritten. Game thread only.
#pragma once

#include <cstdint>

struct EventReturnPoint {
    // 0 none, 1 a field map, 2 the world map.
    std::int32_t kind = 0;
    std::int32_t fieldMapIndex = -1;
    float position[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float rotation = 0.0f;
    // The saved world-map position pair (point, route).
    std::int32_t worldMapPosition[2] = {0, 0};
};

EventReturnPoint& eventReturnPoint();
std::int32_t getEventReturnKind();

// The encounter value: the battle field number of the next scripted battle, -1 when none is
// set. The battle reads it as scriptedBattleStage and its release sets it back to -1.
extern std::int32_t scriptedBattleStage;
std::int32_t getEncounterValue();
void setEncounterValue(std::int32_t value);

// Set by the command that replaces the field by the world map with an entry pair.
bool isEventFieldChangeRequested();
void setEventFieldChangeRequested(bool requested);

// Everything back to its start value (tests).
void resetEventWorldState();
