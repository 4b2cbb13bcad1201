// The reward services over the item templates and the field's gimmick core: installed and
// removed, a gift template's item (also through a gift bundle), and the gimmick refresh, a
// rebuild of the current map from the stored states while a core exists.
#include "app/entry/reward_services_impl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_records.h"
#include "field/data/fm_data_gimmick.h"
#include "field/data/fm_data_infomation.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "field/world/current_field_map.h"
#include "platform/win32/win32.h"
#include "save/achievement/reward_bundles.h"
#include "save/achievement/reward_services.h"
#include "save/state/field_state.h"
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
        rewardServices().refreshAllGimmicks();  // no core: nothing to rebuild
    }
    EXPECT_FALSE(rewardServicesInstalled());
}

// The refresh rebuilds the current map's gimmicks from the user data: a box stored as opened
// after it was placed comes back open.
TEST(RewardServicesImpl, TheGimmickRefreshRebuildsTheCurrentMapFromTheStoredStates) {
    constexpr std::int32_t kMap = 21;
    constexpr std::int32_t kParams[5] = {-1, 0, 0, 0, 0};
    // clang-format off
    const FMGimmickPlacement placements[] = {
        {0, -1, 0.0f, 100, {0.0f, 0.0f, 0.0f}, {-1.0f, -1.0f, -1.0f}, -1, -1, -1, -1, 0, 1, 0, 0,
         kParams, nullptr, nullptr, nullptr, -1, 0},
        {-1, -1, 0.0f, 0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -1, -1, -1, -1, 0, 0, 0, 0,
         nullptr, nullptr, nullptr, nullptr, -1, 0}};
    // clang-format on
    ScopedRewardServices scope;
    resetFieldMap();
    FMDataGimmick kinds;
    kinds.load();
    FMDataInfomation information;
    information.load();
    information.mapInfoForTest(kMap)->gimmicks = placements;
    setCurrentFieldMap(kMap, information.getAreaKind(kMap));
    FMGimmickCore::destroy();
    FMGimmickCore::create();
    FMGimmickCore* core = FMGimmickCore::instance();
    core->createMapGimmicks(kMap);
    ASSERT_TRUE(core->activateMap(kMap, -1));
    ASSERT_NE(core->findGimmick(0), nullptr);
    EXPECT_EQ(core->findGimmick(0)->state, 0);
    EXPECT_TRUE(core->findGimmick(0)->isActive());

    setFieldGimmick(kMap, 0, 0, 1, 2, 0);  // opened: inactive, shown, state 2
    rewardServices().refreshAllGimmicks();
    ASSERT_NE(core->findGimmick(0), nullptr);
    EXPECT_EQ(core->findGimmick(0)->state, 2);
    EXPECT_FALSE(core->findGimmick(0)->isActive());

    FMGimmickCore::destroy();
    clearCurrentFieldMap();
    resetFieldMap();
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
