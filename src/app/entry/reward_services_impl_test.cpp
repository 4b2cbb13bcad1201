// The reward services over the item templates and the field's gimmick manager: installed and
// removed, a gift template's item (also through a gift bundle), and the gimmick refresh only
// while a manager exists.
#include "app/entry/reward_services_impl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_records.h"
#include "field/gimmick/gimmick_core.h"
#include "platform/win32/win32.h"
#include "save/achievement/reward_bundles.h"
#include "save/achievement/reward_services.h"
#include "save/state/user_data_item.h"

namespace {

TEST(RewardServicesImpl, InstallsAndAnswersFromTheTemplatesAndTheField) {
    EXPECT_FALSE(rewardServicesInstalled());
    {
        ScopedRewardServices scope;
        ASSERT_TRUE(rewardServicesInstalled());
        win32::srand(3);
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        vantor::itemData().items.resize(947);

        std::vector<vantor::ItemInstance> items;
        std::vector<std::int32_t> books;
        ASSERT_TRUE(rewardServices().giveTemplateItem(0, items, books));
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].itemId, 42);
        EXPECT_TRUE(books.empty());
        EXPECT_FALSE(rewardServices().giveTemplateItem(78, items, books));
        EXPECT_EQ(items.size(), 1u);
        vantor::ItemData::destroy();

        FMGimmickCore::destroy();
        rewardServices().refreshAllGimmicks();  // no manager: nothing to refresh
        FMGimmickCore::create();
        rewardServices().refreshAllGimmicks();
        EXPECT_EQ(FMGimmickCore::instance()->refreshCount(), 1);
        EXPECT_EQ(FMGimmickCore::instance()->lastRefreshGroup(), -1);
        FMGimmickCore::destroy();
    }
    EXPECT_FALSE(rewardServicesInstalled());
}

TEST(RewardServicesImpl, AGiftBundleGivesTheTemplatesItem) {
    ScopedRewardServices scope;
    win32::srand(5);
    vantor::ItemData::destroy();
    vantor::ItemData::create();
    vantor::itemData().items.resize(947);
    resetItemBlock();
    giveGiftBundle(0);  // template 0: item 42
    EXPECT_EQ(vantor::itemContainer().countItemId(42), 1);
    giveGiftBundle(78);
    EXPECT_EQ(vantor::itemContainer().usedCount(), 1);
    resetItemBlock();
    vantor::ItemData::destroy();
}

}  // namespace
