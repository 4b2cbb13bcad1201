// The field data tables made at start-up answer the request record's map lookup: a field
// request for a map takes its entry row's position, an index that is no map keeps the empty
// entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "field/data/fm_data_infomation.h"
#include "field/data/fm_data_manager.h"

namespace {

class FieldMapLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FMDataManager::create());
        setFieldMapLookup(&FMDataInfomation::getDefaultEntryPlacement);
    }
    void TearDown() override {
        setFieldMapLookup(nullptr);
        FMDataManager::destroy();
    }
};

TEST_F(FieldMapLookupTest, AFieldRequestTakesItsMapsEntryPlacement) {
    ASSERT_NE(FMDataInfomation::instance(), nullptr);
    const FMMapEntryRow* town = FMDataInfomation::instance()->getMapEntry(3);
    ASSERT_NE(town, nullptr);
    GAMEMODE_CREATE_DATA data;
    data.fieldEntry.mode = 4;
    data.setFieldMap(3);
    EXPECT_EQ(data.type, GAME_MODE_TYPE_INFO_FIELDMAP);
    EXPECT_EQ(data.fieldEntry.mapIndex, 3);
    std::int32_t expected[5] = {0, 0, 0, 0, 0};
    std::memcpy(&expected[1], town->entryPosition, sizeof town->entryPosition);
    for (int n = 0; n < 5; ++n) EXPECT_EQ(data.fieldEntry.words[n], expected[n]) << n;
    EXPECT_EQ(data.fieldEntry.mode, 0);
}

TEST_F(FieldMapLookupTest, AnIndexThatIsNoMapKeepsTheEmptyEntry) {
    ASSERT_EQ(FMDataInfomation::instance()->getMapEntry(kFieldMapCount), nullptr);
    GAMEMODE_CREATE_DATA data;
    data.setFieldMap(kFieldMapCount);
    EXPECT_EQ(data.type, GAME_MODE_TYPE_INFO_FIELDMAP);
    EXPECT_EQ(data.fieldEntry.mapIndex, kFieldMapCount);
    for (int n = 0; n < 5; ++n) EXPECT_EQ(data.fieldEntry.words[n], 0) << n;
    EXPECT_EQ(data.fieldEntry.mode, 0);
}

}  // namespace
