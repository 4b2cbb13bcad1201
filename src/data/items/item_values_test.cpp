// Item values over small stores filled in code: quality and price factors, prices with trait
// terms, rank bounds, category values by size, and the effect and trait sums.
#include "data/items/item_values.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "app/memory/random.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "platform/win32/win32.h"

namespace {

using vantor::ItemData;
using vantor::ItemInstance;

// A fresh store in each test.
class ItemValuesTest : public ::testing::Test {
protected:
    // Destroying first clears a store that earlier code may have left, so create() starts from
    // nothing.
    void SetUp() override {
        ItemData::destroy();
        ItemData::create();
    }
    void TearDown() override { ItemData::destroy(); }

    // Grows the table until the id has a row. A later call with a higher id may reallocate the
    // vector and leave earlier references dangling, so the tests call this again for each field
    // and do not keep the result.
    static vantor::ItemTraitRecord& trait(std::int32_t id) {
        std::vector<vantor::ItemTraitRecord>& traits = vantor::itemData().traits;
        if (traits.size() <= static_cast<std::size_t>(id)) traits.resize(id + 1);
        return traits[id];
    }
    // Works like trait() for the effect table, with the same limit on how long the reference stays
    // valid.
    static vantor::ItemEffectRecord& effect(std::int32_t id) {
        std::vector<vantor::ItemEffectRecord>& effects = vantor::itemData().effects;
        if (effects.size() <= static_cast<std::size_t>(id)) effects.resize(id + 1);
        return effects[id];
    }
    // An empty record made item id with the quality, traits and effects given (-1 for none).
    static ItemInstance record(std::int32_t id, float quality,
                               std::vector<std::int16_t> traitSlots = {},
                               std::vector<std::int16_t> effectSlots = {}) {
        ItemInstance item;
        item.itemId = static_cast<std::int16_t>(id);
        item.quality = quality;
        // Values past the third trait or the fourth effect are dropped, and slots not given keep
        // their defaults.
        for (std::size_t n = 0; n < traitSlots.size() && n < 3; ++n) item.traits[n] = traitSlots[n];
        for (std::size_t n = 0; n < effectSlots.size() && n < 4; ++n)
            item.effects[n] = effectSlots[n];
        return item;
    }
};

// Runs without the fixture because these functions work on plain numbers and read no store.
TEST(ItemValueFactorsTest, QualityAndPriceFactors) {
    struct FactorCase {
        float quality, effect, price;
    };
    // 100 is the last quality on the linear branch. At 110 the root is sqrt(100) = 10, which gives
    // 135 / 100 for the effect and 1 + 0.1 for the price.
    const FactorCase cases[] = {
        {0.0f, 0.75f, 0.5f},
        {50.0f, 1.0f, 0.75f},
        {100.0f, 1.25f, 1.0f},
        {110.0f, 1.35f, 1.1f},
        {200.0f, (std::sqrt(1000.0f) + 125.0f) / 100.0f, std::sqrt(1000.0f) / 100.0f + 1.0f},
    };
    for (const FactorCase& c : cases) {
        EXPECT_FLOAT_EQ(vantor::qualityFactor(c.quality), c.effect) << c.quality;
        EXPECT_FLOAT_EQ(vantor::qualityFactor(123, c.quality), c.effect) << c.quality;
        EXPECT_FLOAT_EQ(vantor::qualityPriceFactor(c.quality), c.price) << c.quality;
    }
    // sqrt(8990) is about 94.8, so the factor is about 219.8 / 100.
    EXPECT_NEAR(vantor::qualityFactor(999.0f), 2.198f, 0.001f);

    struct PriceValueCase {
        std::int32_t value;
        float quality;
        std::int32_t expected;
    };
    // At quality 999 the price factor is about 1.95, which pushes both 32-bit limits out of range.
    const PriceValueCase values[] = {
        {100, 50.0f, 75},
        {100, 110.0f, 110},
        {100, 0.0f, 50},
        {7, 50.0f, 5},  // 5.25 truncated
        {-100, 50.0f, -75},
        {INT_MAX, 999.0f, INT_MAX},  // saturates instead of overflowing
        {INT_MIN, 999.0f, INT_MIN},
        {100, std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const PriceValueCase& c : values) {
        EXPECT_EQ(vantor::qualityPriceValue(c.value, c.quality), c.expected)
            << c.value << " at " << c.quality;
    }

    const float sizes[] = {0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f};
    for (std::int32_t size = 0; size < 9; ++size) {
        EXPECT_FLOAT_EQ(vantor::itemSizeFactor(size), sizes[size]) << size;
    }
    // Sizes outside the table take the nearest end.
    EXPECT_FLOAT_EQ(vantor::itemSizeFactor(-1), 0.8f);
    EXPECT_FLOAT_EQ(vantor::itemSizeFactor(9), 1.6f);

    struct PercentCase {
        std::int32_t a, b, expected;
    };
    // 75 x 110 / 100 is 82.5 and truncates to 82. A b of -100 cancels the value, and INT_MAX
    // doubled has to saturate.
    const PercentCase percents[] = {
        {75, 10, 82}, {75, -100, 0}, {-50, 10, -55}, {0, 500, 0}, {INT_MAX, 100, INT_MAX},
    };
    for (const PercentCase& c : percents) {
        EXPECT_EQ(vantor::addPercent(c.a, c.b), c.expected) << c.a << " " << c.b;
    }
}

TEST_F(ItemValuesTest, PricesWithTraitTerms) {
    std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
    // Rows exist for ids 0 to 4 only, so id 6 in the cases below has no row behind it.
    items.resize(5);
    items[1].cost = 100;
    items[2].cost = 0;
    items[3].cost = -5;
    // At quality 999 the base already saturates at INT_MAX; the added trait term then has to be
    // summed in 64 bits and clamped again.
    items[4].cost = 2000000000;
    trait(0).PotBase = 8;  // price + base x 50 / 100
    trait(0).max = 50;
    trait(0).min = 1;       // the maximum counts, not a roll
    trait(1).PotBase2 = 9;  // price + 20
    trait(1).max2 = 20;
    trait(2).potLv = -10;  // level 10: price x 110 / 100
    trait(3).PotBase = 8;
    // Base 75 gives a term of 75 x -1000 / 100 = -750, far enough below zero to reach the floor of
    // 1.
    trait(3).max = -1000;
    // This trait fills both sub-entries with different kinds: 5 flat plus 100 percent of base 75
    // makes 80, so the price is 155.
    trait(4).PotBase = 9;
    trait(4).max = 5;
    trait(4).PotBase2 = 8;
    trait(4).max2 = 100;
    // Levels 3 and -4 have opposite signs, so a sum of magnitudes (7) can be told from a signed
    // sum (-1).
    trait(5).potLv = 3;
    trait(6).potLv = -4;

    struct PriceCase {
        const char* what;
        ItemInstance item;
        std::int32_t computed, price;
    };
    // Most rows use cost 100 at quality 50, where the factor 0.75 makes the base 75. The negative
    // cost is the one row where the two results differ: computePrice() passes -5 through and
    // price() returns 0.
    const PriceCase cases[] = {
        {"cost 100 at quality 50", record(1, 50.0f), 75, 75},
        {"with an add-price trait of max 50", record(1, 50.0f, {0}), 112, 112},
        {"with an add-price-real trait", record(1, 50.0f, {1}), 95, 95},
        {"with a level 10 trait", record(1, 50.0f, {2}), 82, 82},
        {"all three", record(1, 50.0f, {0, 1, 2}), 139, 139},
        {"both sub-entries", record(1, 50.0f, {4}), 155, 155},
        {"placeholder slots", record(1, 50.0f, {-2, -1, 0}), 112, 112},
        {"unknown traits count nothing", record(1, 50.0f, {733, 99, -3}), 75, 75},
        {"quality 110", record(1, 110.0f), 110, 110},
        {"below zero becomes 1", record(1, 50.0f, {3}), 1, 1},
        {"cost 0", record(2, 50.0f, {1}), 0, 0},
        {"negative cost", record(3, 50.0f, {1}), -5, 0},
        {"empty record", record(-1, 50.0f), 0, 0},
        {"item past the rows", record(6, 50.0f), 0, 0},
        {"item outside the ids", record(947, 50.0f), 0, 0},
        {"large cost saturates", record(4, 999.0f, {0}), INT_MAX, INT_MAX},
    };
    for (const PriceCase& c : cases) {
        EXPECT_EQ(c.item.computePrice(), c.computed) << c.what;
        EXPECT_EQ(c.item.price(), c.price) << c.what;
    }

    EXPECT_EQ(record(1, 50.0f, {5, 6, -1}).sumTraitLevelsAbs(), 7);
    EXPECT_EQ(record(1, 50.0f, {-2, 733, -1}).sumTraitLevelsAbs(), 0);
    struct TermCase {
        std::int32_t trait, base, expected;
    };
    // Trait 2 has a level but no price sub-entry, so its term is 0; the level acts only through
    // computePrice().
    const TermCase terms[] = {
        {0, 75, 37}, {1, 75, 20}, {4, 75, 80}, {2, 75, 0}, {733, 75, 0}, {-1, 75, 0},
    };
    for (const TermCase& c : terms) {
        EXPECT_EQ(vantor::traitPriceTerm(c.trait, c.base), c.expected) << c.trait;
    }
}

// Quality 0 adds nothing to the rank value, so in those rows the best trait level stands alone and
// can be placed exactly on a bound and one above it.
TEST_F(ItemValuesTest, RankBounds) {
    // Trait n + 1 has level n for 0..101; trait 0 level -50.
    trait(0).potLv = -50;
    for (std::int32_t level = 0; level <= 101; ++level) trait(level + 1).potLv = level;
    // Maps a level to the id of the trait that carries it, in the 16-bit type of a slot.
    const auto lv = [](std::int32_t level) { return static_cast<std::int16_t>(level + 1); };

    struct RankCase {
        const char* what;
        float quality;
        std::vector<std::int16_t> traits;
        std::int32_t rank;
    };
    // The power is truncated before the level is added: 30 gives about 21.4, so 21 + 5 = 26, and
    // 25 gives about 18.1, so 18. The NaN row shows quality counting as 0 while the trait's 30
    // still earns rank 1. The huge quality saturates to INT_MAX and ends in the top rank.
    const RankCase cases[] = {
        {"quality 999", 999.0f, {}, 5},
        {"quality 30 + level 5 = 26", 30.0f, {lv(5)}, 1},
        {"quality 25 (18) + 2 = 20", 25.0f, {lv(2)}, 0},
        {"quality 25 (18) + 3 = 21", 25.0f, {lv(3)}, 1},
        {"quality 29 truncates to 20", 29.0f, {}, 0},
        {"quality 167 truncates to 100", 167.0f, {}, 4},
        {"20", 0.0f, {lv(20)}, 0},
        {"21", 0.0f, {lv(21)}, 1},
        {"40", 0.0f, {lv(40)}, 1},
        {"41", 0.0f, {lv(41)}, 2},
        {"60", 0.0f, {lv(60)}, 2},
        {"61", 0.0f, {lv(61)}, 3},
        {"80", 0.0f, {lv(80)}, 3},
        {"81", 0.0f, {lv(81)}, 4},
        {"100", 0.0f, {lv(100)}, 4},
        {"101", 0.0f, {lv(101)}, 5},
        {"the best trait counts", 25.0f, {lv(3), lv(9), -1}, 1},
        {"only the best, not the sum", 0.0f, {lv(15), lv(15), lv(15)}, 0},
        {"negative levels never win", 30.0f, {0}, 1},
        {"negative levels never lower", 0.0f, {0, -2, 733}, 0},
        {"NaN quality", std::numeric_limits<float>::quiet_NaN(), {lv(30)}, 1},
        {"negative quality", -10.0f, {}, 0},
        {"huge quality", 3.0e38f, {}, 5},
    };
    for (const RankCase& c : cases) {
        EXPECT_EQ(record(1, c.quality, c.traits).rank(), c.rank) << c.what;
    }
}

TEST_F(ItemValuesTest, CategoryValuesAddMatchesAndScaleBySize) {
    std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
    items.resize(2);
    vantor::ItemRecord& bomb = items[1];
    // Category 4 stands in two slots, so both of its amounts count: 10 + 30 = 40.
    bomb.category_00 = 4;
    bomb.category_01 = 7;
    bomb.category_02 = 4;
    // The amount of 40 in this slot belongs to category -1 and must not show up under 4, 5 or 7.
    bomb.category_03 = -1;
    bomb.reasonable_00 = 10;
    bomb.reasonable_01 = 21;
    bomb.reasonable_02 = 30;
    bomb.reasonable_03 = 40;
    // Effect 0 adds 15 and 5 to category 4; effect 1 adds 100 to category 7, and an entry of
    // another action names category 4 without adding.
    effect(0).actTag = 338;
    effect(0).max_1 = 4;
    // The minimum differs from the maximum to show that the amount is the maximum, 15, and not a
    // roll between them.
    effect(0).min_2 = 1;
    effect(0).max_2 = 15;
    effect(0).actTag2 = 339;
    effect(0).max_3 = 4;
    effect(0).max_4 = 5;
    effect(1).actTag = 338;
    effect(1).max_1 = 7;
    effect(1).max_2 = 100;
    effect(1).actTag2 = 12;
    effect(1).max_3 = 4;
    // The amount is large so that counting this entry by mistake would be plain in the result.
    effect(1).max_4 = 1000;

    struct CategoryCase {
        const char* what;
        std::int32_t id, category, size;
        std::vector<std::int16_t> effects;
        std::int32_t expected;
    };
    // With effect 0 in a slot, category 4 comes to 40 + 15 + 5 = 60, and the size rows scale that
    // to 48, 54 and 96. Category 7 comes to 21 + 100 = 121. Item -1 has no record, so only the 20
    // from the effect remains.
    const CategoryCase cases[] = {
        {"two matching categories", 1, 4, 2, {}, 40},
        {"one matching category", 1, 7, 2, {}, 21},
        {"no match", 1, 5, 2, {0, 1}, 0},
        {"with effects", 1, 4, 2, {0, -1, 1, -1}, 60},
        {"effect of category 7", 1, 7, 2, {0, -1, 1, -1}, 121},
        {"size 0: x 0.8", 1, 4, 0, {0, -1, 1, -1}, 48},
        {"size 1: x 0.9", 1, 4, 1, {0, -1, 1, -1}, 54},
        {"size 8: x 1.6", 1, 4, 8, {0, -1, 1, -1}, 96},
        {"size above 8 counts as 8", 1, 4, 12, {0}, 96},
        {"21 x 0.9 truncated", 1, 7, 1, {}, 18},
        {"empty record: effects only", -1, 4, 2, {0}, 20},
        {"unknown effects add nothing", 1, 4, 2, {2, 1481, -5}, 40},
    };
    for (const CategoryCase& c : cases) {
        ItemInstance item = record(c.id, 50.0f, {}, c.effects);
        // record() sets no size, so it is filled in here before the value is read.
        item.size = static_cast<std::int16_t>(c.size);
        EXPECT_EQ(item.categoryValue(c.category), c.expected) << c.what;
    }
}

TEST_F(ItemValuesTest, EffectSumsOverSlotsAndGrantedEffects) {
    effect(2).actTag = 50;
    // Equal minimum and maximum make each roll certain, so exact sums can be expected. Mode 0
    // reads the first pair of an entry and mode 1 the second: 10 + 7 = 17 and 3 + 4 = 7.
    effect(2).min_1 = effect(2).max_1 = 10;
    effect(2).min_2 = effect(2).max_2 = 3;
    effect(2).actTag2 = 50;
    effect(2).min_3 = effect(2).max_3 = 7;
    effect(2).min_4 = effect(2).max_4 = 4;
    effect(3).actTag = 51;
    effect(3).min_1 = effect(3).max_1 = 1000;
    effect(4).actTag = 60;
    // The bounds are stored high to low, while the expected draws below use randomIntRange(1,
    // 100), so the roll has to give the same result for either order.
    effect(4).min_1 = 100;
    effect(4).max_1 = 1;
    // Trait 0 grants effect 2 through its first sub-entry and nothing through its second; trait
    // 1's sub-entry is of another kind.
    trait(0).PotBase = 7;
    trait(0).min = trait(0).max = 2;
    trait(0).PotBase2 = 7;
    trait(0).min2 = trait(0).max2 = -1;
    trait(1).PotBase = 6;
    // The value names effect 2 as trait 0 does, so only the kind of the sub-entry keeps it from
    // being granted.
    trait(1).min = trait(1).max = 2;

    struct SumCase {
        const char* what;
        std::vector<std::int16_t> traits, effects;
        std::int32_t action, mode, expected;
    };
    // Effect 2 both in a slot and granted by trait 0 counts twice, 17 + 17 = 34. With no effect
    // slots filled, the granted effect still gives 7 in mode 1.
    const SumCase cases[] = {
        {"two entries, mode 0", {}, {2}, 50, 0, 17},
        {"two entries, mode 1", {}, {2}, 50, 1, 7},
        {"mode 2", {}, {2}, 50, 2, 0},
        {"another action", {}, {2, 3}, 51, 0, 1000},
        {"granted by a trait", {0, 1, -2}, {2, 3}, 50, 0, 34},
        {"granted only", {0}, {}, 50, 1, 7},
        {"other kinds grant nothing", {1, -1, 733}, {}, 50, 0, 0},
        {"empty and unknown slots", {}, {-1, 1481, -7}, 50, 0, 0},
    };
    for (const SumCase& c : cases) {
        EXPECT_EQ(record(-1, 50.0f, c.traits, c.effects).sumEffectParam(c.action, c.mode),
                  c.expected)
            << c.what;
    }
    EXPECT_EQ(vantor::effectActionSum(2, 50, 0), 17);
    EXPECT_EQ(vantor::effectActionSum(2, 51, 0), 0);
    // Effect 5 lies past the last row filled here, and -1 is no id; both give 0 through the null
    // record.
    EXPECT_EQ(vantor::effectActionSum(5, 50, 0), 0);
    EXPECT_EQ(vantor::effectActionSum(-1, 50, 0), 0);

    // A range is rolled anew in each call, on the shared generator.
    const ItemInstance ranged = record(-1, 50.0f, {}, {4, 4});
    for (unsigned seed : {3u, 808u, 31337u}) {
        // The draws are taken by hand first; seeding again with the same value replays the
        // sequence for the call under test. Any extra draw inside sumEffectParam() would shift the
        // sequence and break the match.
        win32::srand(seed);
        const std::int32_t first = vantor::randomIntRange(1, 100);
        const std::int32_t second = vantor::randomIntRange(1, 100);
        win32::srand(seed);
        EXPECT_EQ(ranged.sumEffectParam(60, 0), first + second) << seed;
        win32::srand(seed);
        // One effect with one matching entry uses only the first draw.
        EXPECT_EQ(vantor::effectActionSum(4, 60, 0), first) << seed;
    }
}

TEST_F(ItemValuesTest, SelectSumsKeyedBySelector) {
    // Both entries carry selector 2, so their mode-1 values add up to 30 + 12 = 42.
    effect(5).actTag = 70;
    effect(5).min_1 = effect(5).max_1 = 2;
    effect(5).min_2 = effect(5).max_2 = 30;
    effect(5).actTag2 = 70;
    effect(5).min_3 = effect(5).max_3 = 2;
    effect(5).min_4 = effect(5).max_4 = 12;
    effect(6).actTag = 70;
    effect(6).min_1 = effect(6).max_1 = 1;
    effect(6).min_2 = effect(6).max_2 = 9;
    effect(6).actTag2 = 70;
    // Selector 4 is stored in the entry but lies outside 0 to 3, so asking for it must give 0 and
    // not 500.
    effect(6).min_3 = effect(6).max_3 = 4;
    effect(6).min_4 = effect(6).max_4 = 500;

    struct SelectCase {
        std::int32_t effect, action, selector, expected;
    };
    const SelectCase cases[] = {
        {5, 70, 2, 42}, {5, 70, 1, 0},  {6, 70, 1, 9},    {6, 70, 4, 0},  // selectors 0..3 only
        {5, 71, 2, 0},  {5, 70, -1, 0}, {1481, 70, 2, 0}, {-1, 70, 2, 0},
    };
    for (const SelectCase& c : cases) {
        EXPECT_EQ(vantor::effectActionSelectSum(c.effect, c.action, c.selector), c.expected)
            << c.effect << " " << c.action << " " << c.selector;
    }
    // Effect 5 sits in two slots and counts in each, 42 + 42 = 84, while selector 1 finds only the
    // 9 of effect 6.
    const ItemInstance item = record(-1, 50.0f, {}, {5, -1, 6, 5});
    EXPECT_EQ(vantor::effectActionSelectSum(item, 70, 2), 84);
    EXPECT_EQ(vantor::effectActionSelectSum(item, 70, 1), 9);
    EXPECT_EQ(vantor::effectActionSelectSum(item, 70, 0), 0);
    // The item version has no range check of its own; the 0 comes from the check in each
    // per-effect call.
    EXPECT_EQ(vantor::effectActionSelectSum(item, 70, 4), 0);
}

}  // namespace
