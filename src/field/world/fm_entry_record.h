// The field entry record: the map to enter (-1 none), the facing in degrees, the position in
// metres and two further words kept with it; seven 32-bit words.
#pragma once

#include <cstdint>

struct FMEntryRecord {
    std::int32_t mapIndex = -1;
    float facing = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::int32_t word5 = 0;
    std::int32_t word6 = 0;
};
