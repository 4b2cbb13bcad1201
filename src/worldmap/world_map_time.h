// The world map as the clock sees it: whether its mode is active, and its time-of-day refresh
// (the music of the new period). Provisional: the mode sets the flag while it exists and the
// refresh is counted; the world-map mode and its music come later. Game thread only.
#pragma once

#include <cstdint>

bool isWorldMapActive();
void setWorldMapActive(bool active);
void refreshWorldMapTimeOfDay();
std::int32_t worldMapTimeRefreshes();
// Not active, no refresh counted (tests).
void resetWorldMapTime();
