// The gathering table: its telling rows and bounds, the entry weights, what a gathering, a
// treasure and a map's random item yield, which points of a map are placed, and the lookups
// over items and points. Rows the tests need are rewritten through the table's test seam.
#include "field/data/fm_data_collect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_queries.h"
#include "data/items/item_records.h"
#include "field/chara/collect_level.h"
#include "field/data/fm_data_collect_services.h"
#include "field/data/fm_data_infomation.h"
#include "field/env/environment_manager.h"
#include "field/world/current_field_map.h"
#include "field/gimmick/gimmick_core.h"
#include "platform/win32/win32.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_rumor.h"

namespace fm_data_collect_test {

using vantor::ItemInstance;

// Spread seeds: the generator's first draw changes little between neighbouring ones.
unsigned seedOf(unsigned n) { return n * 104729u; }

// Stands in for the quest area. A test writes a map's bonus into sums and so steers the limit of
// that map; a map without an entry answers 0, like the neutral services.
class RumorBonus : public FMDataCollectServices {
public:
    std::int32_t sumActiveArrangement(std::int32_t map) override {
        const auto found = sums.find(map);
        return found != sums.end() ? found->second : 0;
    }
    std::map<std::int32_t, std::int32_t> sums;
};

// Each test gets its own loaded table, so rewritten rows do not reach the next test. Events,
// rumors, knowledge, explore equipment, clock and the singletons are global, though, and have to
// be reset around each test. A test that needs the gimmick core or the level manager creates it
// itself; without them the table's rules still run.
class GatherTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetEventProgress();
        resetRumors();
        resetKnowledge();
        resetExploreEquipment();
        // A fixed starting period. Tests whose result depends on the period set their own.
        setTimeZone(1);
        FMCollectLevelManager::destroy();
        FMGimmickCore::destroy();
        clearCurrentFieldMap();
        vantor::ItemData::destroy();
        // Destroy and create leave fresh item data, because tests grow and overwrite its effect,
        // item and trait tables.
        vantor::ItemData::create();
        // Installs the address of a fixture member, so TearDown has to take it out again before
        // the fixture dies.
        setFMDataCollectServices(&bonus);
        info = std::make_unique<FMDataInfomation>();
        info->load();
        table = std::make_unique<FMDataCollect>();
        table->load();
    }
    void TearDown() override {
        table.reset();
        info.reset();
        // Null brings back the neutral services; otherwise the global pointer would outlive the
        // bonus object it points at.
        setFMDataCollectServices(nullptr);
        vantor::ItemData::destroy();
        clearCurrentFieldMap();
        FMGimmickCore::destroy();
        FMCollectLevelManager::destroy();
        resetExploreEquipment();
        resetKnowledge();
        resetRumors();
        resetEventProgress();
    }

    // Every point on no map and every entry in a group no point uses.
    void clearRows() {
        // Map -1 keeps a point out of lookups by the maps the tests use. The rows stay cleared
        // until load() copies the constant ones again.
        for (std::int32_t i = 0; i < kGatherPointCount; ++i) table->pointForTest(i)->map = -1;
        for (std::int32_t i = 0; i < kGatherEntryCount; ++i)
            table->entryForTest(i)->group = kUnusedGroup;
    }
    // Far above the stored groups, which end at 451, and above the groups the tests make up, so a
    // parked entry cannot slip into a roll.
    static constexpr std::int32_t kUnusedGroup = 10000;
    // Point i: one group in every period, placed by chance on any weather and period.
    GatherPoint& point(std::int32_t i, std::int32_t map, std::int32_t group, std::int32_t chance) {
        GatherPoint& p = *table->pointForTest(i);
        // Positional, so the values must follow the field order of GatherPoint; a field added in
        // the middle would shift the ones behind it. The returned reference lets a test change one
        // field in place, as in point(4, 21, 20, 100).groups[2] = -1.
        p = GatherPoint{{group, group, group, group},
                        0,
                        0,
                        -1,
                        -1,
                        -1,
                        -1,
                        2,
                        5,
                        map,
                        0.0f,
                        chance,
                        0,
                        {0, 0, 0},
                        -1,
                        {1.0f, 0.0f, 1.0f},
                        {2.0f, 2.0f, 2.0f}};
        return p;
    }
    // A guaranteed point: chance 100 with a rumor that is done.
    GatherPoint& guaranteed(std::int32_t i, std::int32_t map, std::int32_t rumor) {
        // Chance 100 alone is not enough: without a required rumor the point would go through the
        // chance rounds with the others.
        GatherPoint& p = point(i, map, 20, 100);
        p.rumor = rumor;
        // The rumor must be done, or rumorsAllow would refuse the point altogether.
        setRumorStatus(rumor, kRumorStatusDone);
        return p;
    }
    // Entry i: the item in the group with the weight; quality 50, size 2, no traits or effects.
    GatherItemEntry& entry(std::int32_t i, std::int32_t group, std::int32_t item,
                           std::int32_t weight) {
        GatherItemEntry& e = *table->entryForTest(i);
        // Also positional. Equal bounds for quality and size pin the result, so tests can compare
        // exact values; the -1 for both events keeps the entry open from the start and without
        // end.
        e = GatherItemEntry{
            group,           item, -1, 50, 50, 2, 2, 0, 0, 0, 0, 0, weight, -1, -1, -1, -1, -1,
            {-1, -1, -1, -1}};
        return e;
    }
    // Keeps only the listed points of the map placeable.
    void keepOnly(std::int32_t map, const std::vector<std::int32_t>& kept) {
        for (std::int32_t i = 0; i < kGatherPointCount; ++i) {
            GatherPoint& p = *table->pointForTest(i);
            // Chance 0 takes a point out of placement but leaves its map, groups and entries
            // alone. A point dropped by one call stays at 0 in later calls even when they list it.
            if (p.map == map && std::find(kept.begin(), kept.end(), i) == kept.end()) p.chance = 0;
        }
    }
    // The field world on the map under a sky preset (group x 6 + weather).
    void sky(std::int32_t map, std::int32_t preset) {
        setCurrentFieldMap(map, 18);
        // The preset divides into group and weather: 8 is 1 x 6 + 2, weather 2 (rain), and 10 is 1
        // x 6 + 4, weather 4 (thunderstorm). The weather number is the bit tested in a point's
        // masks, so a mask of 20 (4 + 16) covers just these two.
        environment.setSkyImmediate(preset);
        setCurrentFieldEnvironment(&environment);
    }
    // Explore unit i holds the item with one effect whose first line gives the action's value.
    static void exploreUnit(std::int32_t i, std::int32_t itemId, std::int32_t effect,
                            std::int32_t action, std::int32_t value) {
        std::vector<vantor::ItemEffectRecord>& effects = vantor::itemData().effects;
        // Grows the table only when the index lies beyond it, so effects set by an earlier call
        // keep their values.
        if (effects.size() <= static_cast<std::size_t>(effect)) effects.resize(effect + 1);
        vantor::ItemEffectRecord& record = effects[static_cast<std::size_t>(effect)];
        record.actTag = action;
        // Equal bounds leave the effect a single possible value, which lets a test expect an exact
        // bonus.
        record.min_1 = record.max_1 = value;
        ItemInstance& held = *getExploreUnit(i);
        held.itemId = static_cast<std::int16_t>(itemId);
        held.effects[0] = static_cast<std::int16_t>(effect);
    }
    // The default skip state 1 is also the state a point placed by chance receives. With a gimmick
    // core present, a second call therefore leaves out what the first one placed, unless the test
    // resets the state or recreates the core.
    std::vector<std::int32_t> select(std::int32_t map, std::int32_t skipState = 1,
                                     bool singleShot = false) {
        std::vector<std::int32_t> out;
        table->selectActivePoints(map, out, skipState, singleShot);
        return out;
    }

    RumorBonus bonus;
    EnvironmentManager environment;
    std::unique_ptr<FMDataInfomation> info;
    std::unique_ptr<FMDataCollect> table;
};

// Checks in three layers: chosen rows field by field, then ranges over all the rows, then that
// each group named by a point has entries. A changed constant row that breaks an assumption of the
// rules shows up here first.
TEST_F(GatherTest, TellingRowsAsGivenAndEveryRowWithinItsBounds) {
    struct PointRow {
        std::int32_t index, groups[4], weatherOnly, weatherNot, start, end, rumor, rumorNot;
        std::int32_t gatherMin, gatherMax, map, chance, noRespawn;
        float position[3], extent[3];
    };
    // The rows cover the different conditions. Points 1 and 2 share a spot and have opposite masks
    // of 20, so the weather decides which one appears; 10 waits for a rumor, 101 has an event
    // window and noRespawn, and 838 exists only in period 3 until rumor 289 is done.
    const PointRow points[] = {
        {0,
         {14, 14, 14, 14},
         0,
         0,
         -1,
         -1,
         -1,
         -1,
         2,
         6,
         20,
         15,
         0,
         {318.0f, 0.1f, 252.0f},
         {3, 3, 3}},
        {1,
         {15, 15, 15, 15},
         0,
         20,
         -1,
         -1,
         -1,
         -1,
         2,
         5,
         20,
         15,
         0,
         {298.98f, 0.1f, 273.83f},
         {2, 2, 2}},
        {2,
         {17, 17, 17, 17},
         20,
         0,
         -1,
         -1,
         -1,
         -1,
         2,
         5,
         20,
         15,
         0,
         {298.98f, 0.1f, 273.83f},
         {2, 2, 2}},
        {10,
         {19, 19, 19, 19},
         0,
         0,
         -1,
         -1,
         292,
         -1,
         2,
         3,
         20,
         100,
         0,
         {284.39f, 0.1f, 243.93f},
         {2, 2, 2}},
        {101,
         {68, 68, 68, 68},
         0,
         0,
         14,
         184,
         -1,
         -1,
         2,
         3,
         25,
         50,
         1,
         {161.75f, 0.1f, 132.5f},
         {3, 3, 3}},
        {838,
         {-1, -1, -1, 321},
         0,
         0,
         -1,
         -1,
         -1,
         289,
         4,
         7,
         76,
         30,
         0,
         {241.32f, 1.73f, 235.9f},
         {2.5f, 2.0f, 2.5f}},
    };
    for (const PointRow& r : points) {
        SCOPED_TRACE(r.index);
        const GatherPoint* p = table->getPoint(r.index);
        ASSERT_NE(p, nullptr);
        for (std::int32_t k = 0; k < 4; ++k) EXPECT_EQ(p->groups[k], r.groups[k]);
        EXPECT_EQ(p->weatherOnly, r.weatherOnly);
        EXPECT_EQ(p->weatherNot, r.weatherNot);
        EXPECT_EQ(p->startEvent, r.start);
        EXPECT_EQ(p->endEvent, r.end);
        EXPECT_EQ(p->rumor, r.rumor);
        EXPECT_EQ(p->rumorNot, r.rumorNot);
        EXPECT_EQ(p->gatherMin, r.gatherMin);
        EXPECT_EQ(p->gatherMax, r.gatherMax);
        EXPECT_EQ(p->map, r.map);
        EXPECT_EQ(p->chance, r.chance);
        EXPECT_EQ(p->noRespawn, r.noRespawn);
        EXPECT_EQ(p->linkedId, -1);
        for (std::int32_t k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(p->position[k], r.position[k]);
            EXPECT_FLOAT_EQ(p->extent[k], r.extent[k]);
        }
    }
    struct EntryRow {
        std::int32_t index, group, item, qMin, qMax, sMin, sMax, tMin, tMax, lMin, lMax, weight;
        std::int32_t start, fixedTrait, effects[4];
    };
    // Entries 0 and 5 give the same item at different quality and trait levels, 82 has a fixed
    // trait, 273 waits for an event, and 427 has weight 0 and preset effects.
    const EntryRow entries[] = {
        {0, 0, 42, 40, 70, 2, 2, 0, 1, 1, 6, 40, -1, -1, {-1, -1, -1, -1}},
        {5, 5, 42, 65, 95, 2, 2, 0, 1, 30, 35, 40, -1, -1, {-1, -1, -1, -1}},
        {82, 19, 0, 40, 79, 4, 4, 1, 2, 6, 20, 50, -1, 572, {-1, -1, -1, -1}},
        {273, 136, 10, 60, 79, 1, 3, 1, 2, 6, 20, 40, 341, -1, {-1, -1, -1, -1}},
        {427, 231, 511, 50, 50, 2, 2, 0, 0, 0, 0, 0, -1, -1, {1268, 1257, 1261, -1}},
    };
    for (const EntryRow& r : entries) {
        SCOPED_TRACE(r.index);
        const GatherItemEntry& e = *table->entryForTest(r.index);
        // Both arrays must list the fields in the same order and number, since std::equal walks
        // want for the length of got.
        const std::int32_t got[] = {
            e.group,   e.item,          e.qualityMin,    e.qualityMax,    e.sizeMin,
            e.sizeMax, e.traitCountMin, e.traitCountMax, e.traitLevelMin, e.traitLevelMax,
            e.weight,  e.startEvent,    e.fixedTrait};
        const std::int32_t want[] = {r.group,  r.item,  r.qMin,      r.qMax, r.sMin,
                                     r.sMax,   r.tMin,  r.tMax,      r.lMin, r.lMax,
                                     r.weight, r.start, r.fixedTrait};
        EXPECT_TRUE(std::equal(std::begin(got), std::end(got), std::begin(want)));
        EXPECT_TRUE(std::equal(std::begin(e.effects), std::end(e.effects), std::begin(r.effects)));
        EXPECT_EQ(e.uses, 0);
        EXPECT_EQ(e.endEvent, -1);
    }

    // The valid indices are 0 to 1101: one step outside at either end gives null, and the last row
    // is still reachable.
    EXPECT_EQ(table->getPoint(-1), nullptr);
    EXPECT_EQ(table->getPoint(kGatherPointCount), nullptr);
    ASSERT_NE(table->getPoint(kGatherPointCount - 1), nullptr);

    // Filled by the loop over the entries and read by the loop over the points further down, so
    // the entries have to come first.
    std::map<std::int32_t, std::int32_t> groupSizes;
    std::int32_t fixedTraits = 0;
    for (std::int32_t i = 0; i < kGatherEntryCount; ++i) {
        const GatherItemEntry& e = *table->entryForTest(i);
        SCOPED_TRACE(i);
        // The highest group, 451, is one below kGatherGroupLimit, so the limit cuts off no group
        // that has entries.
        ASSERT_TRUE(e.group >= 0 && e.group <= 451);
        ++groupSizes[e.group];
        // Together with the value of -1 below, this means no stored entry gives value to a
        // treasure; a treasure drawn from the constant rows consists of items alone.
        ASSERT_TRUE(e.item >= 0 && e.item <= 946);
        ASSERT_EQ(e.value, -1);
        ASSERT_TRUE(0 <= e.qualityMin && e.qualityMin <= e.qualityMax && e.qualityMax <= 200);
        ASSERT_TRUE(0 <= e.sizeMin && e.sizeMin <= e.sizeMax && e.sizeMax <= 4);
        ASSERT_TRUE(0 <= e.traitCountMin && e.traitCountMin <= e.traitCountMax &&
                    e.traitCountMax <= 3);
        ASSERT_TRUE(0 <= e.traitLevelMin && e.traitLevelMin <= e.traitLevelMax &&
                    e.traitLevelMax <= 120);
        ASSERT_TRUE(e.weight >= 0 && e.weight <= 100);
        ASSERT_TRUE(e.startEvent == -1 || (e.startEvent >= 341 && e.startEvent <= 343));
        ASSERT_EQ(e.spare1, -1);
        ASSERT_EQ(e.spare2, -1);
        if (e.fixedTrait != -1) ++fixedTraits;
    }
    EXPECT_EQ(fixedTraits, 15);
    for (const auto& [group, size] : groupSizes) EXPECT_LE(size, 18) << group;
    // Group 231 holds entry 427 alone. The weight test relies on this when it draws a lone entry
    // of weight 0.
    EXPECT_EQ(groupSizes[231], 1);

    for (std::int32_t i = 0; i < kGatherPointCount; ++i) {
        const GatherPoint& p = *table->getPoint(i);
        SCOPED_TRACE(i);
        for (std::int32_t g : p.groups) {
            // -1 marks a period in which the point is not placed; the other groups lie below the
            // placement limit of 452.
            ASSERT_TRUE(g == -1 || (g >= 13 && g <= 450));
            ASSERT_TRUE(g == -1 || groupSizes.count(g) == 1);  // every group yields something
        }
        ASSERT_TRUE(p.weatherOnly == 0 || p.weatherOnly == 16 || p.weatherOnly == 20);
        ASSERT_TRUE(p.weatherNot == 0 || p.weatherNot == 20);
        ASSERT_TRUE(1 <= p.gatherMin && p.gatherMin <= 5 && 2 <= p.gatherMax && p.gatherMax <= 12 &&
                    p.gatherMin <= p.gatherMax);
        ASSERT_TRUE(p.map >= 20 && p.map <= 137);
        ASSERT_TRUE(p.spareFloat == 0.0f || p.spareFloat == 20.0f);
        ASSERT_TRUE(p.chance >= 0 && p.chance <= 100);
        ASSERT_EQ(p.linkedId, -1);
        for (float x : p.extent) ASSERT_TRUE(x >= 1.4f && x <= 5.0f);
    }
}

// An item known at level 3 is drawn by its stored weight; at a lower level the weight is raised
// first. Each part fixes the knowledge of the items it compares, so that just one weight moves.
TEST_F(GatherTest, WeightsKeepTheStoredValueOnlyForItemsKnownAboveLevelTwo) {
    clearRows();
    entry(0, 60, 1, 1);
    entry(1, 60, 2, 99);
    // Item 2 stays at its stored 99 in both rounds, which leaves item 1 as the only weight that
    // changes.
    setItemKnowledge(2, 3, true);
    // Item 1 at weight 1 is taken about once in a hundred; raised by 30..100 it takes a quarter
    // to a half of the shares.
    for (const std::int32_t level : {3, 2}) {
        setItemKnowledge(1, level, true);
        std::int32_t first = 0;
        for (unsigned n = 1; n <= 200; ++n) {
            // A new seed for each draw makes the 200 samples vary while the whole count stays
            // repeatable.
            win32::srand(seedOf(n));
            std::vector<ItemInstance> out;
            ASSERT_TRUE(table->rollGatherItems(60, out, 1, false, false));
            ASSERT_EQ(out.size(), 1u);
            if (out[0].itemId == 1) ++first;
        }
        if (level == 3) {
            // At level 3 the share is 1 of 100, about 2 hits in 200 draws; the bound leaves room
            // for chance.
            EXPECT_LT(first, 10);
        } else {
            // Raised, item 1 weighs 31 to 101 beside 99. That is 31 of 130 (24 percent) up to 101
            // of 200 (50 percent), or about 48 to 101 hits in 200 draws; the bounds sit a little
            // outside.
            EXPECT_GT(first, 40);
            EXPECT_LT(first, 120);
        }
    }

    // A stored weight of 0 takes no share, even when raised: behind an entry with a weight the
    // fallback takes that entry.
    entry(2, 61, 3, 100);
    // Knowledge of item 4 is left at its reset value, so it would qualify for the raise; the
    // stored 0 has to exclude it all the same.
    entry(3, 61, 4, 0);
    setItemKnowledge(3, 3, true);
    for (unsigned n = 1; n <= 100; ++n) {
        win32::srand(seedOf(n));
        std::vector<ItemInstance> out;
        ASSERT_TRUE(table->rollGatherItems(61, out, 1, false, false));
        ASSERT_EQ(out[0].itemId, 3) << n;
    }

    // A lone entry of weight 0 is still taken (the table's entry 427), with its three effects.
    table->load();
    // The load just before restored the constant rows that clearRows had moved away. Level 0 would
    // call for a raise and level 3 keeps the weight, and the lone entry must come out either way.
    for (const std::int32_t level : {0, 3}) {
        setItemKnowledge(511, level, true);
        std::vector<ItemInstance> out;
        ASSERT_TRUE(table->rollGatherItems(231, out, 3, false, false));
        ASSERT_EQ(out.size(), 3u);
        for (const ItemInstance& item : out) {
            EXPECT_EQ(item.itemId, 511);
            EXPECT_EQ(item.effects[0], 1268);
            EXPECT_EQ(item.effects[1], 1257);
            EXPECT_EQ(item.effects[2], 1261);
            EXPECT_EQ(item.effects[3], -1);
        }
    }
    // A group without entries, and a count of 0, append nothing.
    std::vector<ItemInstance> out;
    // 452 is the first group number past the stored ones, so it has no entries.
    EXPECT_FALSE(table->rollGatherItems(452, out, 3, false, false));
    EXPECT_FALSE(table->rollGatherItems(231, out, 0, false, false));
    EXPECT_TRUE(out.empty());
}

// The range 40..70 divides into fifths of 6. Gathering level 4 draws from the top one, 40 + 4 x 6
// = 64 up to 70, and the explore equipment then adds its bonus on top.
TEST_F(GatherTest, QualityFollowsTheGatheringLevelAndTheExploreEquipment) {
    // Entry 0: item 42, quality 40..70, size 2.
    FMCollectLevelManager::create()->setLevel(4);
    exploreUnit(0, 40, 1, 330, 10);  // quality bonus 10
    exploreUnit(1, 365, 2, 224, 2);  // two more items
    for (unsigned n = 1; n <= 50; ++n) {
        win32::srand(seedOf(n));
        std::vector<ItemInstance> plain;
        // The equipment is held during this roll too; with useExplore false it must change neither
        // the count nor the quality.
        ASSERT_TRUE(table->rollGatherItems(0, plain, 1, false, false));
        ASSERT_EQ(plain.size(), 1u);
        EXPECT_GE(plain[0].quality, 64.0f);
        EXPECT_LE(plain[0].quality, 70.0f);
        EXPECT_EQ(plain[0].itemId, 42);
        EXPECT_EQ(plain[0].size, 2);

        std::vector<ItemInstance> explored;
        ASSERT_TRUE(table->rollGatherItems(0, explored, 1, true, false));
        // One item asked for plus the two from the second explore unit.
        ASSERT_EQ(explored.size(), 3u);
        for (const ItemInstance& item : explored) {
            // The bonus of 10 moves 64..70 to 74..80, past the entry's own maximum of 70: the
            // equipment is not held to the entry's range.
            EXPECT_GE(item.quality, 74.0f);
            EXPECT_LE(item.quality, 80.0f);
        }
    }
    // Level -1 draws no fifth: the quality clamps to 0.
    FMCollectLevelManager::instance()->setLevel(-1);
    std::vector<ItemInstance> out;
    ASSERT_TRUE(table->rollGatherItems(0, out, 1, false, false));
    // The entry's minimum of 40 does not hold the quality up here.
    EXPECT_EQ(out[0].quality, 0.0f);
}

TEST_F(GatherTest, TraitsComeFromTheFixedTraitOrFromThoseAllowedByLevel) {
    // Entry 82 (the only entry of group 19): one or two traits, but only trait 572 to give.
    for (unsigned n = 1; n <= 20; ++n) {
        win32::srand(seedOf(n));
        std::vector<ItemInstance> out;
        ASSERT_TRUE(table->rollGatherItems(19, out, 1, false, false));
        // Item id 0 is a real item; an empty instance has -1.
        EXPECT_EQ(out[0].itemId, 0);
        EXPECT_EQ(out[0].traits[0], 572);
        // A fixed trait is given once, even when the entry's trait count allows two; the second
        // slot stays empty.
        EXPECT_EQ(out[0].traits[1], -1);
        EXPECT_EQ(out[0].size, 4);
    }

    // Random traits: levels 10..20 (the neutral fifth is the low bound), allowed on the item.
    std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
    // The item data starts fresh, so the table is sized to reach item 7, whose kind decides which
    // traits it may carry.
    items.resize(8);
    items[7].base = vantor::traitFlagItemKind(0);
    std::vector<vantor::ItemTraitRecord>& traits = vantor::itemData().traits;
    // For the range 10..20, trait 0 (level 5) is too low and trait 4 (level 40) too high. Trait 5
    // (level 11) would fit but is barred from the item below, which leaves traits 1, 2 and 3.
    const std::int32_t levels[] = {5, 12, 15, 18, 40, 11};
    traits.resize(std::size(levels));
    for (std::size_t t = 0; t < std::size(levels); ++t) {
        traits[t].potLv = levels[t];
        traits[t].mix = t != 5;  // trait 5 may not sit on the item
    }
    clearRows();
    GatherItemEntry& e = entry(0, 70, 7, 50);
    // Asks for as many traits as remain allowed, so the result is known whichever order they are
    // drawn in.
    e.traitCountMin = e.traitCountMax = 3;
    e.traitLevelMin = 10;
    e.traitLevelMax = 20;
    e.sizeMin = 1;
    e.sizeMax = 3;
    std::set<std::int32_t> sizes;
    for (unsigned n = 1; n <= 60; ++n) {
        win32::srand(seedOf(n));
        std::vector<ItemInstance> out;
        ASSERT_TRUE(table->rollGatherItems(70, out, 1, false, false));
        std::set<std::int32_t> got(std::begin(out[0].traits), std::end(out[0].traits));
        // The set holds exactly three different ids, so a trait given twice or an unfilled slot of
        // -1 would fail here.
        EXPECT_EQ(got, (std::set<std::int32_t>{1, 2, 3}));
        sizes.insert(out[0].size);
        // The entry sets no uses of its own (0), so the item's own base and bonus uses have to add
        // up to its current uses, with at least one base use.
        EXPECT_EQ(out[0].uses, out[0].bonusUses + out[0].baseUses);
        EXPECT_GE(out[0].baseUses, 1);
    }
    // Sixty seeds have to reach both ends of the size range and the middle.
    EXPECT_EQ(sizes, (std::set<std::int32_t>{1, 2, 3}));
}

TEST_F(GatherTest, TakeAllDrawsOncePerCandidateIndependently) {
    clearRows();
    entry(0, 80, 1, 40);
    entry(1, 80, 2, 40);
    entry(2, 80, 3, 20);
    entry(3, 80, 4, 20).startEvent = 900;  // not open: no candidate
    bool repeated = false;
    for (unsigned n = 1; n <= 40; ++n) {
        win32::srand(seedOf(n));
        std::vector<ItemInstance> out;
        // The count of 9 has no effect with takeAll: three open entries mean three draws.
        ASSERT_TRUE(table->rollGatherItems(80, out, 9, false, true));
        ASSERT_EQ(out.size(), 3u);
        std::set<std::int32_t> ids;
        for (const ItemInstance& item : out) {
            EXPECT_TRUE(item.itemId >= 1 && item.itemId <= 3) << item.itemId;
            ids.insert(item.itemId);
        }
        // Each draw is made over all the candidates, so one item can come twice while another is
        // missing. Taking each entry exactly once would leave repeated false.
        if (ids.size() < 3) repeated = true;
    }
    EXPECT_TRUE(repeated);
}

// Group 50 + k holds just item 100 + k, so the id of a rolled item tells which period's group was
// used.
TEST_F(GatherTest, RollAtPointUsesTheGroupOfTheCurrentPeriod) {
    clearRows();
    GatherPoint& p = point(5, 30, 0, 50);
    for (std::int32_t k = 0; k < 4; ++k) {
        p.groups[k] = 50 + k;
        entry(k, 50 + k, 100 + k, 50);
    }
    // The entry of group 53 stays in the table, but the point no longer leads to it in period 3.
    p.groups[3] = -1;
    for (const std::int32_t period : {0, 1, 2}) {
        setTimeZone(period);
        std::vector<ItemInstance> out;
        ASSERT_TRUE(table->rollAtPoint(5, out, 2, false));
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[1].itemId, 100 + period);
    }
    setTimeZone(3);
    std::vector<ItemInstance> out;
    // No group for the period and a point outside the table both give false and leave the list
    // untouched.
    EXPECT_FALSE(table->rollAtPoint(5, out, 1, false));
    EXPECT_FALSE(table->rollAtPoint(-1, out, 1, false));
    EXPECT_FALSE(table->rollAtPoint(kGatherPointCount, out, 1, false));
    EXPECT_TRUE(out.empty());
}

TEST_F(GatherTest, RainOnMapTwentyPlacesPointTwoAndClearWeatherPointOne) {
    keepOnly(20, {0, 1, 2});
    FMGimmickCore::create();
    struct Case {
        std::int32_t preset;
        std::vector<std::int32_t> placed;
    };
    const Case cases[] = {
        {8, {0, 2}},   // rain
        {10, {0, 2}},  // thunderstorm
        {6, {0, 1}},   // clear
        {7, {0, 1}},   // cloudy
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        // A fresh core for each sky. The points placed in the last round are in state 1, which
        // select() skips by default, so they would be missing from the next one.
        FMGimmickCore::destroy();
        FMGimmickCore::create();
        // The map has to be added to the new core before its point states are read below.
        FMGimmickCore::instance()->addGatherMap(20);
        sky(20, c.preset);
        win32::srand(7);
        std::vector<std::int32_t> out = select(20);
        // Random draws settle the order of points placed by chance, so the lists are compared
        // sorted. The chance of 15 percent does not make the result uncertain: the rounds repeat
        // until the candidates or the limit run out.
        std::sort(out.begin(), out.end());
        EXPECT_EQ(out, c.placed);
        // Chance-placed points take state 1.
        for (std::int32_t i : c.placed)
            EXPECT_EQ(FMGimmickCore::instance()->getGatherPointState(20, i), 1);
    }
    // Point 10 is guaranteed once rumor 292 is done, and takes no state.
    setRumorStatus(292, kRumorStatusDone);
    FMGimmickCore::destroy();
    FMGimmickCore::create();
    FMGimmickCore::instance()->addGatherMap(20);
    // The first keepOnly set this chance to 0 because point 10 was not listed; without 100 here
    // the point would be neither guaranteed nor placed.
    table->pointForTest(10)->chance = 100;
    keepOnly(20, {0, 1, 2, 10});
    const std::vector<std::int32_t> out = select(20);
    ASSERT_FALSE(out.empty());
    // First in the list although points 0, 1 and 2 have lower indices: guaranteed points go ahead
    // of the chance rounds.
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(FMGimmickCore::instance()->getGatherPointState(20, 10), -1);
}

TEST_F(GatherTest, TheLimitStopsGuaranteedPointsInIndexOrderAndAMapWithoutARecordPlacesNothing) {
    clearRows();
    FMGimmickCore::create();
    FMGimmickCore::instance()->addGatherMap(20);
    point(3, 20, 20, 100);  // by chance, first in index order
    guaranteed(5, 20, 10);
    guaranteed(6, 20, 11);
    guaranteed(8, 20, 12);
    // Map 20 keeps 6 points; the rumor bonus is added modulo 256.
    struct Case {
        std::int32_t bonus;
        std::vector<std::int32_t> placed;
    };
    // The limit is (6 + bonus) modulo 256: 6 + 250 = 256 gives 0, 6 + 252 = 258 gives 2, and 6 - 2
    // = 4 gives the same as 254. Limit 0 still lets one guaranteed point through, since the limit
    // stops the pass only after a point was added.
    const Case cases[] = {
        {250, {5}},           // limit 0: only the first guaranteed point
        {252, {5, 6}},        // limit 2
        {253, {5, 6, 8}},     // limit 3
        {254, {5, 6, 8, 3}},  // limit 4: then the chance point
        {-2, {5, 6, 8, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bonus);
        bonus.sums[20] = c.bonus;
        // The last case places point 3 and so puts it in state 1; resetting it keeps the cases
        // independent of their order.
        FMGimmickCore::instance()->setGatherPointState(20, 3, 0);
        // Compared unsorted, because the order is part of the rule: guaranteed points by index,
        // then the chance point, although its index 3 is the lowest.
        EXPECT_EQ(select(20), c.placed);
        EXPECT_EQ(FMGimmickCore::instance()->getGatherPointState(20, 5), -1);
    }
    EXPECT_EQ(FMGimmickCore::instance()->getGatherPointState(20, 3), 1);

    // No record: limit 0 and nothing placed, not even a guaranteed point.
    for (const std::int32_t map : {-1, 336, 1000}) {
        // Reuses row 9 for each of the three maps, so every time just one point is on the map
        // under test.
        guaranteed(9, map, 13);
        // A bonus that would leave room for the point, so the empty result comes from the missing
        // record and not from the bonus.
        bonus.sums[map] = 5;
        EXPECT_TRUE(select(map).empty()) << map;
    }
}

// Each row of map 21 differs from a placeable point in one condition, so a wrong result names the
// rule that failed by its index.
TEST_F(GatherTest, PeriodGroupsSingleShotAndSkipStateLeavePointsOut) {
    clearRows();
    setTimeZone(2);
    // Map 21 keeps 6 points: room for every point that qualifies.
    point(1, 21, 13, 100);
    // 451 and 452 sit on either side of kGatherGroupLimit: the first is still placed, the second
    // counts as no group.
    point(2, 21, 451, 100);
    point(3, 21, 452, 100);
    // Index 2 is the period set above, so this point has no group now.
    point(4, 21, 20, 100).groups[2] = -1;
    point(5, 21, 20, 100).groups[1] = -1;  // another period's group does not matter
    // Matters to single-shot placement alone; in the normal placement below the point is included.
    point(6, 21, 20, 100).noRespawn = 1;
    GatherPoint& closed = point(7, 21, 20, 100);
    // Event 30 has not been executed since the reset, so the window is still closed.
    closed.startEvent = 30;
    GatherPoint& removed = point(8, 21, 20, 100);
    removed.rumorNot = 40;
    setRumorStatus(40, kRumorStatusDone);
    point(9, 21, 20, 0);

    std::vector<std::int32_t> out = select(21);
    std::sort(out.begin(), out.end());
    EXPECT_EQ(out, (std::vector<std::int32_t>{1, 2, 5, 6}));

    // Single shot: one point, never a noRespawn one, though it would be tried first.
    for (const std::int32_t i : {1, 2, 5}) table->pointForTest(i)->chance = 50;
    for (unsigned n = 1; n <= 20; ++n) {
        win32::srand(seedOf(n));
        // Limited to one point although the map has room for six. Point 6 now has the highest
        // chance, which is why its absence proves the noRespawn rule.
        const std::vector<std::int32_t> one = select(21, 1, true);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_NE(one[0], 6);
    }

    // With the gimmick core, points in the skip state stay out; others come in.
    FMGimmickCore::create();
    FMGimmickCore* core = FMGimmickCore::instance();
    core->addGatherMap(21);
    // States 2 and 1 on two points show that the skip state is compared for equality: skipping 2
    // leaves out point 1 and still admits point 2.
    core->setGatherPointState(21, 1, 2);
    core->setGatherPointState(21, 2, 1);
    out = select(21, 2);
    std::sort(out.begin(), out.end());
    EXPECT_EQ(out, (std::vector<std::int32_t>{2, 5, 6}));
    EXPECT_EQ(core->getGatherPointState(21, 2), 1);
    out = select(21, 1);  // point 2 now and the points just placed are in state 1
    // Point 1 is in state 2, so it becomes the one candidate left once state 1 is skipped.
    EXPECT_EQ(out, (std::vector<std::int32_t>{1}));
}

TEST_F(GatherTest, CandidatesGoByChanceThenIndexAndTheCycleWraps) {
    clearRows();
    // The lowest index has the lowest chance, so an order by index alone would try it first and
    // the expectations below would fail.
    point(2, 22, 20, 40);
    point(3, 22, 20, 100);
    point(4, 22, 20, 100);
    // Map 22 keeps 4; limit 1 and 2 through the bonus.
    bonus.sums[22] = 253;
    EXPECT_EQ(select(22), (std::vector<std::int32_t>{3}));
    bonus.sums[22] = 254;
    EXPECT_EQ(select(22), (std::vector<std::int32_t>{3, 4}));

    // Two points of 10 percent: the cycle goes round until both are placed; each may come
    // first, and one seed always gives the same answer.
    clearRows();
    point(2, 22, 20, 10);
    point(3, 22, 20, 10);
    bonus.sums[22] = 254;
    std::set<std::int32_t> firsts;
    for (unsigned n = 1; n <= 30; ++n) {
        win32::srand(seedOf(n));
        const std::vector<std::int32_t> out = select(22);
        // One round at 10 percent each would mostly place nothing; two points on every seed show
        // that the rounds go on.
        ASSERT_EQ(out.size(), 2u);
        firsts.insert(out[0]);
        // The same seed gives the same answer only because no gimmick core exists here: the first
        // selection leaves no point states behind to narrow the second.
        win32::srand(seedOf(n));
        EXPECT_EQ(select(22), out);
    }
    EXPECT_EQ(firsts, (std::set<std::int32_t>{2, 3}));
}

TEST_F(GatherTest, WeatherChangeMattersOnlyBetweenKindsAMaskTellsApart) {
    // Map 20 has masks of 20, bits 2 and 4. Going from 0 to 2 enters the mask and from 4 to 1
    // leaves it, whereas 0 to 1 stays outside and 2 to 4 stays inside, so the same points would be
    // placed.
    EXPECT_TRUE(table->weatherChangeMatters(20, 0, 2));
    EXPECT_TRUE(table->weatherChangeMatters(20, 4, 1));
    EXPECT_FALSE(table->weatherChangeMatters(20, 0, 1));  // clear and cloudy
    EXPECT_FALSE(table->weatherChangeMatters(20, 2, 4));  // rain and thunderstorm
    EXPECT_FALSE(table->weatherChangeMatters(20, 3, 3));
    // The stored points start at map 20, so map 0 has no mask to compare.
    EXPECT_FALSE(table->weatherChangeMatters(0, 0, 2));  // no points
    clearRows();
    // Mask 16 is bit 4 alone: it separates thunderstorm from rain, which the mask of 20 treats
    // alike, and no longer separates clear from rain.
    point(0, 40, 20, 10).weatherOnly = 16;
    EXPECT_TRUE(table->weatherChangeMatters(40, 2, 4));
    EXPECT_FALSE(table->weatherChangeMatters(40, 0, 2));
    EXPECT_TRUE(table->weatherChangeMatters(40, -1, 4));
}

TEST_F(GatherTest, TreasureGivesValuesAndItemsOfCountOneWithBothFlags) {
    clearRows();
    // Item -1 turns the entry into a value of 7; beside the equal weight of item 5, both kinds of
    // result come up.
    entry(0, 90, -1, 50).value = 7;
    entry(1, 90, 5, 50);
    // Both lists start filled, so leftovers from before the call would upset the total of 4 below.
    std::vector<TreasureItem> items(2);
    std::vector<std::int32_t> values = {1, 2};
    std::int32_t seenValues = 0;
    std::int32_t seenItems = 0;
    for (unsigned n = 1; n <= 20; ++n) {
        win32::srand(seedOf(n));
        ASSERT_TRUE(table->buildTreasure(90, items, values, 4));
        EXPECT_EQ(items.size() + values.size(), 4u);
        for (std::int32_t v : values) EXPECT_EQ(v, 7);
        for (const TreasureItem& t : items) {
            EXPECT_EQ(t.item.itemId, 5);
            EXPECT_EQ(t.item.quality, 50.0f);
            EXPECT_EQ(t.count, 1);
            EXPECT_EQ(t.spare, 0);
            EXPECT_EQ(t.flag1, 1);
            EXPECT_EQ(t.flag2, 1);
        }
        seenValues += static_cast<std::int32_t>(values.size());
        seenItems += static_cast<std::int32_t>(items.size());
    }
    // Without these two checks the loops above could pass on lists that were always empty.
    EXPECT_GT(seenValues, 0);
    EXPECT_GT(seenItems, 0);
    // No candidate or no count: false with both lists emptied.
    EXPECT_FALSE(table->buildTreasure(91, items, values, 4));
    EXPECT_TRUE(items.empty() && values.empty());
    // The previous call left the lists empty; this gives the call with count 0 something to clear.
    values.push_back(3);
    EXPECT_FALSE(table->buildTreasure(90, items, values, 0));
    EXPECT_TRUE(values.empty());
}

// What a walk from map 20's entry meets: its first gimmick, the chest about 8 m away, rolls its
// treasure group into items on every opening; point 18, within 20 m of the entry, is placed
// first on every visit, in every weather and period, and every gathering there yields.
TEST_F(GatherTest, MapTwentysChestAlwaysGivesItsItemsAndItsNearPointIsPlacedOnEveryVisit) {
    constexpr std::int32_t kPlain = 20;
    constexpr std::int32_t kNearPoint = 18;
    const float* entry = info->getMapEntry(kPlain)->entryPosition;
    // Distance on the ground plane, x and z; the height is left out.
    const auto metresFromEntry = [entry](const float* p) {
        return std::hypot(p[0] - entry[0], p[2] - entry[2]);
    };

    const FMGimmickPlacement& chest = info->getMapInfo(kPlain)->gimmicks[0];
    EXPECT_EQ(chest.kind, 44);  // FIELDMAP_GIMMICK_TYPE_ITEM_BOX_WITH_OBJ
    EXPECT_EQ(chest.keepState, 1);
    EXPECT_NEAR(metresFromEntry(chest.position), 8.0f, 1.0f);
    // Asserted before the parameters are read, since a null would crash the test instead of
    // failing it.
    ASSERT_NE(chest.paramsA, nullptr);
    const std::int32_t* p = chest.paramsA;
    EXPECT_EQ(p[0], 0);  // animation record 0
    EXPECT_TRUE(p[2] == 1 || p[2] == 2) << p[2];
    EXPECT_EQ(p[3], 0);
    EXPECT_EQ(p[4], 0);
    for (unsigned n = 1; n <= 30; ++n) {
        win32::srand(seedOf(n));
        std::vector<TreasureItem> items;
        std::vector<std::int32_t> values;
        // The chest's parameter 1 is the treasure group and parameter 2 the number of draws.
        ASSERT_TRUE(table->buildTreasure(p[1], items, values, p[2])) << n;
        EXPECT_EQ(items.size(), static_cast<std::size_t>(p[2])) << n;
        // Holds because the stored entries all name an item, so no draw can turn into a value.
        EXPECT_TRUE(values.empty()) << n;
    }

    const GatherPoint& near = *table->getPoint(kNearPoint);
    EXPECT_EQ(near.map, kPlain);
    EXPECT_LT(metresFromEntry(near.position), 20.0f);
    EXPECT_EQ(near.weatherOnly, 0);
    EXPECT_EQ(near.weatherNot, 0);
    for (const std::int32_t zone : {0, 1, 2, 3}) {
        setTimeZone(zone);
        for (const std::int32_t preset : {6, 7, 8, 10, 11}) {  // clear, cloudy, rain, storm, after
            SCOPED_TRACE(testing::Message() << "period " << zone << " sky " << preset);
            sky(kPlain, preset);
            win32::srand(seedOf(static_cast<unsigned>(zone * 16 + preset)));
            // No gimmick core exists in this test, so no states build up and each pass behaves
            // like a first visit.
            const std::vector<std::int32_t> placed = select(kPlain);
            ASSERT_FALSE(placed.empty());
            EXPECT_EQ(placed[0], kNearPoint);
            // The map's own count of 6, as no rumor bonus is set.
            EXPECT_LE(placed.size(), 6u);
            std::vector<ItemInstance> items;
            ASSERT_TRUE(table->rollAtPoint(kNearPoint, items, near.gatherMin, false));
            EXPECT_EQ(items.size(), static_cast<std::size_t>(near.gatherMin));
        }
    }
}

TEST_F(GatherTest, MapItemsComeFromTheOpenEntriesOfTheMapsOpenPoints) {
    clearRows();
    point(1, 30, 100, 20);
    // Group 101 belongs to period 3 while the clock stands at 1. Item 2 is expected all the same,
    // since these lookups go through all four groups of a point.
    point(2, 30, 100, 20).groups[3] = 101;
    point(3, 30, 103, 0);                    // chance 0: only the random map item sees it
    point(4, 30, 102, 20).startEvent = 600;  // not open yet
    point(5, 30, 104, 20).rumor = 50;        // rumor not done
    point(6, 31, 105, 20);                   // another map
    entry(0, 100, 1, 100);
    entry(1, 101, 2, 0);
    entry(2, 101, 9, 50).startEvent = 601;  // not open
    entry(3, 102, 3, 50);
    entry(4, 103, 5, 50);
    entry(5, 104, 6, 50);
    entry(6, 105, 7, 50);

    // The -5 must survive, because the call adds to the set and does not clear it first.
    std::set<std::int32_t> items = {-5};
    table->collectMapItems(items, 30);
    // Item 1 comes through group 100 and item 2 through 101, whose weight of 0 plays no part. Item
    // 9 waits for an event, 5 sits at a point of chance 0, 3 and 6 at points that are not open,
    // and 7 on another map.
    EXPECT_EQ(items, (std::set<std::int32_t>{-5, 1, 2}));

    std::vector<std::int32_t> listed;
    table->collectListedPoints(30, listed);
    EXPECT_EQ(listed, (std::vector<std::int32_t>{1, 2}));

    // Uniform over the distinct entries, weights unused.
    std::map<std::int32_t, std::int32_t> counts;
    for (unsigned n = 1; n <= 300; ++n) {
        win32::srand(seedOf(n));
        ItemInstance item(42);
        ASSERT_TRUE(table->rollMapItem(30, item));
        ++counts[item.itemId];
    }
    ASSERT_EQ(counts.size(), 3u);
    // Three entries share 300 draws, about 100 each. Counting an entry once per point and period
    // would give item 1 seven of twelve shares (175 draws) and item 2 one (25), both outside the
    // bounds.
    for (const std::int32_t id : {1, 2, 5}) {
        EXPECT_GT(counts[id], 60) << id;
        EXPECT_LT(counts[id], 140) << id;
    }

    ItemInstance item(42);
    // Map 32 has no points. The item is passed in holding id 42, so the -1 below proves that it
    // was cleared.
    EXPECT_FALSE(table->rollMapItem(32, item));
    EXPECT_EQ(item.itemId, -1);
}

TEST_F(GatherTest, AnItemIsAtAPointOnlyThroughOneOfItsGroups) {
    clearRows();
    // After the two changes the groups are -1, 41, 40 and 40: item 8 is reached through 41, item
    // 10 through 40 once its event is done, and item 9 sits in group 42, which the point does not
    // use.
    GatherPoint& p = point(7, 30, 40, 20);
    p.groups[0] = -1;
    p.groups[1] = 41;
    entry(0, 41, 8, 50);
    entry(1, 42, 9, 50);
    entry(2, 40, 10, 50).startEvent = 700;
    // The answers must stay the same in all four periods, as the question covers each group of the
    // point and not just the current one.
    for (const std::int32_t period : {0, 1, 2, 3}) {
        setTimeZone(period);
        EXPECT_TRUE(table->isItemAtPoint(7, 8));
        EXPECT_FALSE(table->isItemAtPoint(7, 9));
        EXPECT_FALSE(table->isItemAtPoint(7, 10));
    }
    // Opens the entry's window, which shows that item 10 was refused for its event and not for its
    // group.
    setEventExecuted(700, true);
    EXPECT_TRUE(table->isItemAtPoint(7, 10));
    EXPECT_FALSE(table->isItemAtPoint(-1, 8));
    EXPECT_FALSE(table->isItemAtPoint(kGatherPointCount, 8));
}

}  // namespace fm_data_collect_test
