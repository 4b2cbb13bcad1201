// The field animation table and the field world's music cache.
#include "field/data/field_animation_table.h"

#include <gtest/gtest.h>

#include "field/world/current_field_map.h"
#include "field/world/field_music_cache.h"

namespace {

// Checks that an animation entry can be read only after it was set at a valid index and until the
// table is cleared, and that a music cache reset zeroes the values only while a current field map
// is set. Both tests work on global state, so they clear it at their start and end.
TEST(FieldAnimationTable, EntriesExistOnlyOnceSet) {
    clearAnimationTable();
    EXPECT_EQ(getAnimationTableEntry(3), nullptr);
    setAnimationTableEntry(3, FieldAnimationEntry{0});
    setAnimationTableEntry(14, FieldAnimationEntry{0});  // ignored
    ASSERT_NE(getAnimationTableEntry(3), nullptr);
    EXPECT_EQ(getAnimationTableEntry(3)->initialVisible, 0);
    EXPECT_EQ(getAnimationTableEntry(14), nullptr);
    EXPECT_EQ(getAnimationTableEntry(-1), nullptr);
    clearAnimationTable();
    EXPECT_EQ(getAnimationTableEntry(3), nullptr);
}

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
    // The reset without a map is counted too, so two calls give 2.
    EXPECT_EQ(fieldMusicCache().resets, 2);
    clearCurrentFieldMap();
    clearFieldMusicCache();
}

}  // namespace
