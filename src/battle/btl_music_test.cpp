// The battle music by music kind and level difference.
#include "battle/btl_music.h"

#include <gtest/gtest.h>

namespace btl_music_test {
namespace {

// Runs one table of kinds and differences through the chooser, with both sides of each kind 0
// threshold: 5 and 4, 0 and -1, -3 and -4.
TEST(BattleMusicTest, TheKindAndTheLevelDifferenceChooseTheMusicAndTheTension) {
    const struct {
        std::int32_t kind, difference, music, tension;
    } cases[] = {
        {0, 9, 45, 0},  {0, 5, 45, 0},  {0, 4, 46, 1},  {0, 0, 46, 1},   {0, -1, 47, 2},
        {0, -3, 47, 2}, {0, -4, 48, 2}, {0, -40, 48, 2}, {1, 0, 50, 0},  {4, -9, 50, 0},
        {5, 9, 50, 0},  {3, 0, 49, 0},  {2, 0, -1, 0},  {6, 0, -1, 0},   {-1, 0, -1, 0},
    };
    // Kinds 2, 6 and -1 expect the default choice; the printed kind and difference identify a
    // failing row.
    for (const auto& c : cases) {
        const BattleMusicChoice choice = chooseBattleMusic(c.kind, c.difference);
        EXPECT_EQ(choice.music, c.music) << c.kind << " " << c.difference;
        EXPECT_EQ(choice.tension, c.tension) << c.kind << " " << c.difference;
    }
}

}  // namespace
}  // namespace btl_music_test
