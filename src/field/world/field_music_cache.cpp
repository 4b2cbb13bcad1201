// The field world's cached music-selection values.
#include "field/world/field_music_cache.h"

#include "field/world/current_field_map.h"

namespace {
// One shared instance stands behind the accessor, the reset and the clear.
FieldMusicCache g_fieldMusicCache;
}  // namespace

FieldMusicCache& fieldMusicCache() { return g_fieldMusicCache; }

void resetFieldMusicCache() {
    // Counted before the map check, so a reset that leaves the values alone still counts.
    ++g_fieldMusicCache.resets;
    if (!currentFieldMap().exists) return;
    g_fieldMusicCache.values[0] = 0;
    g_fieldMusicCache.values[1] = 0;
}

void clearFieldMusicCache() { g_fieldMusicCache = FieldMusicCache{}; }
