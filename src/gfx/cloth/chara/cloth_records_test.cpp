// The keyed cloth record list: registration under keys, duplicates, a full list, removal by key.
#include "gfx/cloth/chara/cloth_records.h"

#include <gtest/gtest.h>

namespace {

using mgfx::CClothRecordList;

TEST(ClothRecordList, RemovingAKeyDropsOnlyItsEntriesAndKeepsTheOthersInOrder) {
    int a = 0, b = 0, c = 0;
    CClothRecordList list;
    EXPECT_TRUE(list.registerClothRecord(&a, 1));
    EXPECT_TRUE(list.registerClothRecord(&b, 2));
    EXPECT_TRUE(list.registerClothRecord(&c, 1));
    EXPECT_TRUE(list.registerClothRecord(&a, 2));  // the same record under another key
    EXPECT_TRUE(list.registerClothRecord(&a, 1));  // already there: kept once
    EXPECT_EQ(list.clothRecordCount(), 4u);

    list.removeClothRecords(1);
    EXPECT_EQ(list.clothRecordCount(), 2u);
    EXPECT_FALSE(list.hasClothRecord(&a, 1));
    EXPECT_FALSE(list.hasClothRecord(&c, 1));
    EXPECT_TRUE(list.hasClothRecord(&b, 2));
    EXPECT_TRUE(list.hasClothRecord(&a, 2));

    list.removeClothRecords(7);  // no entry of that key
    EXPECT_EQ(list.clothRecordCount(), 2u);
    list.removeClothRecords(2);
    EXPECT_EQ(list.clothRecordCount(), 0u);
}

TEST(ClothRecordList, ANullRecordOrAFullListIsRefusedAndRemovalMakesRoom) {
    CClothRecordList list;
    EXPECT_FALSE(list.registerClothRecord(nullptr, 1));
    EXPECT_EQ(list.clothRecordCount(), 0u);

    int records[CClothRecordList::kClothRecordCapacity + 1] = {};
    for (std::uint32_t i = 0; i < CClothRecordList::kClothRecordCapacity; ++i) {
        EXPECT_TRUE(list.registerClothRecord(&records[i], static_cast<std::int32_t>(i % 2)));
    }
    const int* last = &records[CClothRecordList::kClothRecordCapacity];
    EXPECT_FALSE(list.registerClothRecord(last, 0));
    EXPECT_FALSE(list.hasClothRecord(last, 0));
    // Re-registering a kept entry still answers true on a full list.
    EXPECT_TRUE(list.registerClothRecord(&records[0], 0));

    list.removeClothRecords(1);
    EXPECT_EQ(list.clothRecordCount(), CClothRecordList::kClothRecordCapacity / 2);
    EXPECT_TRUE(list.registerClothRecord(last, 0));
    EXPECT_TRUE(list.hasClothRecord(last, 0));
}

}  // namespace
