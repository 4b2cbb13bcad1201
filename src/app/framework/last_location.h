// The game-wide last location (kind, id, flag) that the field and the clock reset. Provisional:
// a plain record; what reads it comes with the field. Game thread only.
#pragma once

#include <cstdint>

struct LastLocation {
    std::int32_t kind = -1;
    std::int32_t id = 0;
    std::int32_t flag = 0;
};

const LastLocation& lastLocation();
// (0, 0, 0) resets it.
void setLastLocation(std::int32_t kind, std::int32_t id, std::int32_t flag);
// (-1, 0, 0).
void clearLastLocation();
