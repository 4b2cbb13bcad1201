// The field world's music cache: its reset needs a field world.
#include "field/world/field_music_cache.h"

#include <gtest/gtest.h>

#include "field/world/current_field_map.h"

namespace field_music_cache_test {

// Drives the shared cache through one reset without a current map and one with it, reading values
// and count through the accessor.
TEST(FieldMusicCache, ResetClearsTheValuesOnlyWithAFieldWorld) {
    clearFieldMusicCache();
    clearCurrentFieldMap();
    fieldMusicCache().values[0] = 4;
    resetFieldMusicCache();
    EXPECT_EQ(fieldMusicCache().values[0], 4);
    setCurrentFieldMap(12, 0);
    fieldMusicCache().values[1] = 9;
    resetFieldMusicCache();
    EXPECT_EQ(fieldMusicCache().values[0], 0);
    EXPECT_EQ(fieldMusicCache().values[1], 0);
    // Both calls count, the first one too, although it left the 4 in place.
    EXPECT_EQ(fieldMusicCache().resets, 2);
    clearCurrentFieldMap();
    clearFieldMusicCache();
}

}  // namespace field_music_cache_test
