// The encounter lookup by key: a random row among those with the key, -1 for none, and the same
// answer through the event area's battle services.
#include "battle/encounter.h"

#include <gtest/gtest.h>

#include <set>

#include "battle/event_battle.h"
#include "platform/win32/win32.h"

namespace {

class EncounterLookup : public ::testing::Test {
protected:
    void TearDown() override { Encounter::clearRows(); }
};

TEST_F(EncounterLookup, NoRowWithTheKeyAnswersMinusOne) {
    EXPECT_EQ(Encounter::findByKey(3), -1) << "no rows";
    Encounter::setRows({1, 2, 2, 4});
    EXPECT_EQ(Encounter::rowCount(), 4);
    EXPECT_EQ(Encounter::findByKey(3), -1);
    EXPECT_EQ(Encounter::findByKey(-1), -1);
    EXPECT_EQ(battleEventServices().findEncounterByKey(3), -1);
}

TEST_F(EncounterLookup, ARandomRowAmongThoseWithTheKey) {
    Encounter::setRows({7, 2, 7, 9, 7});
    EXPECT_EQ(Encounter::findByKey(9), 3) << "the only row";
    win32::srand(1);
    std::set<std::int32_t> seen;
    for (int draw = 0; draw < 200; ++draw) {
        const std::int32_t row = Encounter::findByKey(7);
        ASSERT_TRUE(row == 0 || row == 2 || row == 4) << row;
        seen.insert(row);
    }
    EXPECT_EQ(seen, (std::set<std::int32_t>{0, 2, 4})) << "every row with the key comes up";

    // One draw of the generator per lookup: the same seed gives the same rows.
    win32::srand(5);
    const std::int32_t first = Encounter::findByKey(7);
    const std::int32_t second = battleEventServices().findEncounterByKey(7);
    win32::srand(5);
    EXPECT_EQ(Encounter::findByKey(7), first);
    EXPECT_EQ(Encounter::findByKey(7), second);
}

TEST_F(EncounterLookup, TheTablesRowsAreKeyedByTheirIndex) {
    Encounter::useTableKeys();
    EXPECT_EQ(Encounter::rowCount(), Encounter::kTableRows);
    for (const std::int32_t key : {0, 173, 316, Encounter::kTableRows - 1})
        EXPECT_EQ(Encounter::findByKey(key), key);
    EXPECT_EQ(Encounter::findByKey(Encounter::kTableRows), -1);
    EXPECT_EQ(Encounter::findByKey(-1), -1);
}

}  // namespace
