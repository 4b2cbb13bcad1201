// The enemy placements: the record range, the map lists and the compiled-in records.
#include "field/data/fm_data_enemy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(FMDataEnemy, PlacementsAnswerInRangeAndListByMap) {
    FMDataEnemy::resetPlacements();
    ASSERT_NE(FMDataEnemy::getPlacement(0), nullptr);
    ASSERT_NE(FMDataEnemy::getPlacement(684), nullptr);
    EXPECT_EQ(FMDataEnemy::getPlacement(685), nullptr);
    EXPECT_EQ(FMDataEnemy::getPlacement(-1), nullptr);

    // The compiled-in records: map 1 holds ids 0 and 1, the last id sits on map 5.
    const vantor::EnemyPlacement* first = FMDataEnemy::getPlacement(0);
    EXPECT_EQ(first->words[kPlacementWordMap], 1);
    EXPECT_EQ(first->words[kPlacementWordGroup], 0);
    EXPECT_EQ(first->words[kPlacementWordEvent], -1);
    std::vector<std::int32_t> ids{99};
    enemyPlacementsOfMap(1, ids);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{99, 0, 1}));
    ids.clear();
    enemyPlacementsOfMap(5, ids);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{684}));
    ids.clear();
    enemyPlacementsOfMap(335, ids);
    EXPECT_TRUE(ids.empty());
    // An empty record has every word -1.
    for (const std::int32_t word : FMDataEnemy::getPlacement(400)->words) EXPECT_EQ(word, -1);

    // A record set through the seam joins its map's list; out-of-range ids are ignored.
    vantor::EnemyPlacement record = emptyEnemyPlacement();
    record.words[kPlacementWordMap] = 335;
    FMDataEnemy::setPlacement(300, record);
    FMDataEnemy::setPlacement(685, record);
    FMDataEnemy::setPlacement(-1, record);
    enemyPlacementsOfMap(335, ids);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{300}));

    FMDataEnemy::resetPlacements();
    ids.clear();
    enemyPlacementsOfMap(335, ids);
    EXPECT_TRUE(ids.empty());
}

}  // namespace
