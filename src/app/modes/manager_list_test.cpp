// The object registry's lists, with the live game-mode managers in list 0.
#include "app/modes/manager_list.h"

#include <gtest/gtest.h>

#include "app/modes/game_mode_manager.h"

namespace {

TEST(AppObjectRegistry, ListsKeepTheirObjectsApart) {
    int a = 0;
    int b = 0;
    const std::size_t before = appObjectRegistryCount(kAppObjectClearSaveList);
    appObjectRegistryAdd(kAppObjectClearSaveList, &a);
    appObjectRegistryAdd(kAppObjectClearSaveList, &b);
    appObjectRegistryAdd(kAppObjectClearSaveList, &a);
    EXPECT_EQ(appObjectRegistryCount(kAppObjectClearSaveList), before + 3);
    EXPECT_TRUE(appObjectRegistryContains(kAppObjectClearSaveList, &a));
    EXPECT_FALSE(appObjectRegistryContains(4, &a));
    EXPECT_FALSE(appObjectRegistryContains(6, &b));

    // Removal by pointer takes one entry at a time.
    appObjectRegistryRemove(kAppObjectClearSaveList, &a);
    EXPECT_TRUE(appObjectRegistryContains(kAppObjectClearSaveList, &a));
    appObjectRegistryRemove(kAppObjectClearSaveList, &a);
    EXPECT_FALSE(appObjectRegistryContains(kAppObjectClearSaveList, &a));
    appObjectRegistryRemove(kAppObjectClearSaveList, &a);
    EXPECT_EQ(appObjectRegistryCount(kAppObjectClearSaveList), before + 1);
    appObjectRegistryRemove(kAppObjectClearSaveList, &b);
    EXPECT_EQ(appObjectRegistryCount(kAppObjectClearSaveList), before);
}

TEST(AppObjectRegistry, BadListsAndNullObjectsAreIgnored) {
    int a = 0;
    for (const int list : {-1, kAppObjectLists, 1000}) {
        SCOPED_TRACE(list);
        appObjectRegistryAdd(list, &a);
        EXPECT_FALSE(appObjectRegistryContains(list, &a));
        EXPECT_EQ(appObjectRegistryCount(list), 0u);
        appObjectRegistryRemove(list, &a);
    }
    const std::size_t before = appObjectRegistryCount(3);
    appObjectRegistryAdd(3, nullptr);
    EXPECT_EQ(appObjectRegistryCount(3), before);
    EXPECT_FALSE(appObjectRegistryContains(3, nullptr));
}

TEST(AppObjectRegistry, ListZeroHoldsTheLiveManagersOnly) {
    const std::size_t before = appObjectRegistryCount(kAppObjectManagerList);
    {
        GameModeManager outer;
        GameModeManager inner;
        EXPECT_EQ(appObjectRegistryCount(kAppObjectManagerList), before + 2);
        EXPECT_TRUE(appObjectRegistryContains(kAppObjectManagerList, &outer));
        EXPECT_EQ(currentGameModeManager(), &inner);

        // Other objects cannot enter or leave the managers' list.
        int other = 0;
        appObjectRegistryAdd(kAppObjectManagerList, &other);
        EXPECT_FALSE(appObjectRegistryContains(kAppObjectManagerList, &other));
        appObjectRegistryRemove(kAppObjectManagerList, &inner);
        EXPECT_EQ(currentGameModeManager(), &inner);
    }
    EXPECT_EQ(appObjectRegistryCount(kAppObjectManagerList), before);
}

}  // namespace
