// The clock services' answers for the world, field, shop and music state: the field's music
// cache and animation table, the world map's tables and the shops' tables, as the process
// entry installs them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/entry/item_world_services.h"
#include "field/data/fm_data_animation.h"
#include "field/world/current_field_map.h"
#include "field/world/field_music_cache.h"
#include "save/state/clock_services.h"
#include "save/state/field_effects.h"
#include "save/state/music_selection.h"
#include "save/state/shop_state.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/world_state.h"
#include "shop/shop_data_tables.h"
#include "worldmap/world_map_links.h"

namespace {

// The music cache, current map, world map links and shop tables outlive a single test, so they are
// emptied both before and after each one. Effects, music selections, knowledge flags and shop
// stock are not covered here; a test that changes those puts them back itself.
class WorldStateServicesTest : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        clearFieldMusicCache();
        clearCurrentFieldMap();
        clearWorldMapLinks();
        ShopDataTables::instance().clear();
    }
};

TEST_F(WorldStateServicesTest, FieldAnswersReachTheFieldArea) {
    const ScopedClockWorldServices installed;
    {
        // The new game's switch states are the switch records' defaults; without the table
        // every switch is on.
        FMDataAnimation table;
        // The table lives only in this inner block, because the checks after the closing brace
        // need it gone.
        table.load();
        const std::uint8_t defaults[kFieldEffects] = {1, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0};
        // The alternating pattern disagrees with the defaults in both directions: switch 2 starts
        // on and must go off, switch 3 starts off and must come on. A reset that wrote only one of
        // the two values would fail.
        for (std::int32_t n = 0; n < kFieldEffects; ++n) setEffectVisible(n, n % 2 == 0);
        resetFieldObjectSwitchStates();
        for (std::int32_t n = 0; n < kFieldEffects; ++n) {
            EXPECT_EQ(getFieldObjectSwitchState(n), defaults[n] != 0) << n;
            EXPECT_EQ(clockWorldServices().animationInitialVisibility(n), defaults[n]) << n;
        }
        // The new game's reset stores the same bytes and clears the animation record.
        for (std::int32_t n = 0; n < kFieldEffects; ++n) setEffectVisible(n, true);
        // A record must exist first, or the null check after the reset would prove nothing.
        setEffectAnimation(0, 1.0f, 2.0f, 3.0f, 1);
        resetFieldEffects();
        for (std::int32_t n = 0; n < kFieldEffects; ++n)
            EXPECT_EQ(fieldEffectBlock().effectVisible[n].visible, defaults[n]) << n;
        EXPECT_EQ(getEffectAnimation(0), nullptr);
        // Index 14 lies just past the fourteen listed defaults and -1 before them; both answer 1,
        // the same as having no table.
        EXPECT_EQ(clockWorldServices().animationInitialVisibility(14), 1);
        EXPECT_EQ(clockWorldServices().animationInitialVisibility(-1), 1);
    }
    // Switch 2 has default 0 in the table, so an answer of 1 shows that the table is no longer
    // consulted.
    EXPECT_EQ(clockWorldServices().animationInitialVisibility(2), 1);
    resetFieldEffects();
    EXPECT_TRUE(isEffectVisible(2));

    clearAllMusicSelections();
    setCurrentFieldMap(4, 0);
    // Both fields are primed right before the call, so the later 0 and 1 come from adding the
    // selection and not from the setup above.
    fieldMusicCache().values[0] = 6;
    fieldMusicCache().resets = 0;
    EXPECT_TRUE(addMusicSelection(1, 2, 3));
    EXPECT_EQ(fieldMusicCache().values[0], 0);
    EXPECT_EQ(fieldMusicCache().resets, 1);
    clearAllMusicSelections();
    resetFieldEffects();
}

TEST_F(WorldStateServicesTest, WorldMapAnswersReachTheWorldMapArea) {
    const ScopedClockWorldServices installed;
    ClockWorldServices& services = clockWorldServices();
    addRouteGimmickRow({6, {100, 0, 33}, -1, -1});
    std::vector<RouteGimmickCandidate> list;
    services.collectRouteGimmickCandidates(list, 6);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].tableIndex, 33);

    setGimmickKeyIndex(900, 12);
    EXPECT_EQ(services.gimmickKeyToIndex(900), 12);

    resetWorldMap();
    setWorldPointLink(3, 1, 20);
    // The flag for 20, the value linked to point 3, must be set before the point is reached; the
    // state then reads 15, not the 10 passed in.
    userDataKnowledge().fieldMap[20] = 1;
    reachWorldPointer(3, 10);
    EXPECT_EQ(getWorldPointerState(3), 15);
    // The fixture does not clear this flag, so it would otherwise leak into later tests.
    userDataKnowledge().fieldMap[20] = 0;
    resetWorldMap();
}

TEST_F(WorldStateServicesTest, ShopAnswersReachTheShopTables) {
    const ScopedClockWorldServices installed;
    ClockWorldServices& services = clockWorldServices();
    ShopDataTables& tables = ShopDataTables::instance();
    ShopGoodsDefinition goods;
    goods.shop = 1;
    goods.initialStock = 6;
    goods.state = -1;
    tables.goods = {goods, goods};
    ShopItemTemplate row;
    row.listName = "LIST";
    row.itemId = 44;
    tables.itemLists = {row};

    EXPECT_EQ(services.shopFirstRow(1), 0);
    // Compares addresses, so the goods vector must not be refilled between setup and these checks.
    EXPECT_EQ(services.shopGoods(1, 1), &tables.goods[1]);
    EXPECT_EQ(services.shopRow(2), nullptr);
    EXPECT_EQ(services.findShopItemTemplate("LIST", 44), &tables.itemLists[0]);
    std::vector<std::int32_t> items;
    services.parseShopItemList("LIST", items);
    EXPECT_EQ(items, (std::vector<std::int32_t>{44}));

    resetShopStock(1);
    EXPECT_EQ(getGoodsStock(1, 0), 6);
    EXPECT_EQ(getGoodsStock(1, 1), 6);
    // Emptying the tables first matters: with the rows still present, the last reset would store 6
    // again.
    tables.clear();
    resetShopStock(1);
}

}  // namespace
