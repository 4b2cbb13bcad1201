// The world map's provisional activity flag and counted time-of-day refreshes.
#include "worldmap/world_map_time.h"

namespace {
bool g_worldMapActive = false;
std::int32_t g_worldMapTimeRefreshes = 0;
}  // namespace

bool isWorldMapActive() { return g_worldMapActive; }

void setWorldMapActive(bool active) { g_worldMapActive = active; }

void refreshWorldMapTimeOfDay() { ++g_worldMapTimeRefreshes; }

std::int32_t worldMapTimeRefreshes() { return g_worldMapTimeRefreshes; }

void resetWorldMapTime() {
    g_worldMapActive = false;
    g_worldMapTimeRefreshes = 0;
}
