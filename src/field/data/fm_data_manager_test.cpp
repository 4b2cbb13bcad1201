// The field data tables holder: making it fills the field-map records (map 3 with the title's
// four sky sets), freeing it forgets them; the default entry placement of a map.
#include "field/data/fm_data_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "field/data/fm_data_infomation.h"

namespace {

class FMDataManagerTest : public ::testing::Test {
protected:
    void SetUp() override { FMDataManager::destroy(); }
    void TearDown() override {
        FMDataManager::destroy();
        FMDataInfomation::clearRecords();
    }
};

TEST_F(FMDataManagerTest, MakingTheHolderFillsTheRecordsAndFreeingItForgetsThem) {
    EXPECT_EQ(FMDataManager::instance(), nullptr);
    EXPECT_EQ(FMDataInfomation::recordCount(), 0);
    ASSERT_TRUE(FMDataManager::create());
    FMDataManager* holder = FMDataManager::instance();
    ASSERT_NE(holder, nullptr);
    EXPECT_GE(FMDataInfomation::recordCount(), 4);  // the title's sky needs four records

    const FMDataInfomationRecord* town = FMDataInfomation::getRecord(3);
    ASSERT_NE(town, nullptr);
    for (const std::string& sky : town->skySets) EXPECT_FALSE(sky.empty());
    EXPECT_FALSE(town->name.empty());
    EXPECT_FALSE(town->entryName.empty());

    // A second creation keeps the holder and its records.
    FMDataInfomation::setRecord(9, FMDataInfomationRecord{"Mill"});
    EXPECT_TRUE(FMDataManager::create());
    EXPECT_EQ(FMDataManager::instance(), holder);
    EXPECT_NE(FMDataInfomation::getRecord(9), nullptr);

    FMDataManager::destroy();
    EXPECT_EQ(FMDataManager::instance(), nullptr);
    EXPECT_EQ(FMDataInfomation::recordCount(), 0);
    FMDataManager::destroy();  // nothing left
}

TEST_F(FMDataManagerTest, TheDefaultEntryPlacementIsTheEntryPositionsWords) {
    FMDataInfomationRecord record;
    record.entryPosition[0] = 12.5f;
    record.entryPosition[1] = -0.75f;
    record.entryPosition[2] = 300.0f;
    FMDataInfomation::setRecord(7, record);

    std::int32_t placement[3] = {1, 2, 3};
    ASSERT_TRUE(FMDataInfomation::getDefaultEntryPlacement(7, placement));
    for (int n = 0; n < 3; ++n) {
        std::int32_t expected;
        std::memcpy(&expected, &record.entryPosition[n], sizeof expected);
        EXPECT_EQ(placement[n], expected) << n;
    }
    // No record, or no map: nothing written.
    const std::int32_t kept[3] = {4, 5, 6};
    for (const std::int32_t map : {8, -1, 336}) {
        std::int32_t words[3] = {4, 5, 6};
        EXPECT_FALSE(FMDataInfomation::getDefaultEntryPlacement(map, words)) << map;
        EXPECT_EQ(std::memcmp(words, kept, sizeof kept), 0) << map;
    }
}

}  // namespace
