// The game-wide last location (kind 0 field map, 1 world-map point; id; flag) that the field and
// the clock set and reset, and the entry kind of the field map's next start. Not saved. Game
// thread only.
#pragma once

#include <cstdint>

struct LastLocation {
    std::int32_t kind = -1;
    std::int32_t id = 0;
    std::int32_t flag = 0;
};

const LastLocation& lastLocation();
void getLastLocation(std::int32_t& kind, std::int32_t& id, std::int32_t& flag);
// (0, 0, 0) resets it.
void setLastLocation(std::int32_t kind, std::int32_t id, std::int32_t flag);
// (-1, 0, 0).
void clearLastLocation();

// The field map's next entry kind: 0 none or a normal entry, 1 a new game's start, 2 set by the
// field once started, 3 the entry after loading clear data.
void setFieldEntryKind(std::int32_t kind);
std::int32_t getFieldEntryKind();
