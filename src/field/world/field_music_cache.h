// The field world's two cached music-selection values, which are set to 0 whenever the music
// selections change. Provisional: the values are plain state the field world would read, and
// the resets are counted for tests; the field world itself comes later. Game thread only.
#pragma once

#include <cstdint>

struct FieldMusicCache {
    std::int32_t values[2] = {0, 0};
    std::int32_t resets = 0;  // calls of resetFieldMusicCache
};

FieldMusicCache& fieldMusicCache();
// With a field world: both values 0. Every call is counted.
void resetFieldMusicCache();
// Values 0, no reset counted (tests).
void clearFieldMusicCache();
