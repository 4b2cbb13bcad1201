// The enemy group table: a group holds a monster when one of its rows names it.
#include "event/enemy_group.h"

#include <gtest/gtest.h>

namespace {

TEST(EnemyGroup, AGroupHoldsTheMonstersOfItsRows) {
    resetEnemyGroupRows();
    EXPECT_TRUE(enemyGroupHasMonster(0, 0));
    EXPECT_TRUE(enemyGroupHasMonster(0, 1));
    EXPECT_TRUE(enemyGroupHasMonster(2, 1));
    EXPECT_FALSE(enemyGroupHasMonster(1, 1));
    EXPECT_FALSE(enemyGroupHasMonster(-1, 0));

    // The word places count: a row with the monster in another word does not match.
    EnemyGroupRow other = makeEnemyGroupRow(7, -1);
    other.words[4] = 9;
    setEnemyGroupRows({makeEnemyGroupRow(7, 20), other});
    EXPECT_TRUE(enemyGroupHasMonster(7, 20));
    EXPECT_FALSE(enemyGroupHasMonster(7, 9));
    EXPECT_FALSE(enemyGroupHasMonster(0, 0));
    EXPECT_EQ(enemyGroupRows().size(), 2u);

    setEnemyGroupRows({});
    EXPECT_FALSE(enemyGroupHasMonster(7, 20));
    resetEnemyGroupRows();
    EXPECT_TRUE(enemyGroupHasMonster(3, 4));
}

}  // namespace
