// Use-effect records, keyed reads, attribute and resistance lists, use targets and equipment
// parameters of items over a small store filled in code; rolled ranges have equal bounds.
#include "data/items/item_use_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_records.h"
#include "data/items/recipe_table.h"

namespace {

using vantor::ItemData;
using vantor::ItemInstance;
using vantor::UseEffectRecord;
using UseIdList = std::vector<std::int32_t>;

// One effect line: action, attribute, first and second range.
struct UseLine {
    // Action -1 marks the line as absent, which is what an omitted second line in setEffect relies
    // on.
    std::int32_t action = -1;
    std::int32_t attribute = -1;
    std::int32_t min = 0, max = 0, min2 = 0, max2 = 0;
};

// Items 0..159 (0 equipment, 1 a consumable), effects 0..39, traits 0..7, all empty until a
// test writes them.
class ItemUseEffectsTest : public ::testing::Test {
protected:
    // Rebuilds the global store before each test, so nothing written by one test reaches the next.
    // The records must be sized here because setEffect and setTrait index them directly.
    void SetUp() override {
        ItemData::destroy();
        ItemData::create();
        vantor::ItemData& data = vantor::itemData();
        // Large enough for item 152, which the replacement-row tests need.
        data.items.resize(160);
        data.items[0].UseType = 2;
        data.items[1].UseType = 1;
        data.effects.resize(40);
        data.traits.resize(8);
    }
    void TearDown() override {
        // TargetSpec points the recipe lookup at its own array; clearing it here keeps later tests
        // from seeing those recipes.
        vantor::setRecipeRecordsForTest(nullptr, 0);
        ItemData::destroy();
    }

    // Writes both lines each time, so calling it again for the same id also clears a second line
    // left from before. The record numbers its ranges straight through: _1 and _2 belong to the
    // first line, _3 and _4 to the second.
    static void setEffect(std::int32_t id, UseLine first, UseLine second = {}) {
        vantor::ItemEffectRecord& e = vantor::itemData().effects[static_cast<std::size_t>(id)];
        e.actTag = first.action;
        e.attributeTag = first.attribute;
        e.min_1 = first.min;
        e.max_1 = first.max;
        e.min_2 = first.min2;
        e.max_2 = first.max2;
        e.actTag2 = second.action;
        e.attributeTag2 = second.attribute;
        e.min_3 = second.min;
        e.max_3 = second.max;
        e.min_4 = second.min2;
        e.max_4 = second.max2;
    }
    // Sub-entries (kind, min, max); kind -1 leaves one absent.
    static void setTrait(std::int32_t id, std::int32_t kind, std::int32_t min, std::int32_t max,
                         std::int32_t kind2 = -1, std::int32_t min2 = 0, std::int32_t max2 = 0) {
        // Both sub-entries are overwritten, so a trait id can be reused within a loop.
        vantor::ItemTraitRecord& t = vantor::itemData().traits[static_cast<std::size_t>(id)];
        t.PotBase = kind;
        t.min = min;
        t.max = max;
        t.PotBase2 = kind2;
        t.min2 = min2;
        t.max2 = max2;
    }
    // Item 1 (not equipment) of quality 50 (factor 1.0), nothing else set.
    static ItemInstance plainItem(std::int32_t itemId = 1) {
        ItemInstance item;
        item.itemId = static_cast<std::int16_t>(itemId);
        // Factor 1.0 leaves quality-scaled actions at their written values, so tests that are not
        // about quality can use any action.
        item.quality = 50.0f;
        return item;
    }
};

bool isDefaultRecord(const UseEffectRecord& r) {
    return r.action == -1 && r.attribute == -1 && r.min == 0 && r.max == 0 && r.min2 == 0 &&
           r.max2 == 0 && r.strength == 0 && r.hitResult == -1 && r.curMin == 0 && r.curMax == 0 &&
           r.curMin2 == 0 && r.curMax2 == 0 && r.rate == 1.0f && r.reserved2 == 0 && r.side == -1 &&
           r.bias == 0 && r.spread == 0;
}

// Checks the top-up rule from zero, one and three real records.
TEST_F(ItemUseEffectsTest, DefaultRecordsFillUpToTwo) {
    std::vector<UseEffectRecord> list;
    plainItem().buildUseEffects(list, 0);
    // With no effects or traits only a single default is added, not two.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(isDefaultRecord(list[0]));

    setEffect(3, {100, 4, 1, 2, 3, 5});  // the second line is empty
    ItemInstance one = plainItem();
    // The effect sits in a later slot to show that empty slots before it leave no gap in the list.
    one.effects[2] = 3;
    one.effects[0] = -7;  // negative: empty
    list.clear();
    one.buildUseEffects(list, 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].action, 100);
    EXPECT_EQ(list[0].attribute, 4);
    EXPECT_EQ(list[0].min, 1);
    EXPECT_EQ(list[0].max, 2);
    EXPECT_EQ(list[0].min2, 3);
    EXPECT_EQ(list[0].max2, 5);
    EXPECT_EQ(list[0].strength, 100);
    EXPECT_EQ(list[0].hitResult, -1);
    EXPECT_EQ(list[0].side, -1);
    EXPECT_EQ(list[0].rate, 1.0f);
    // The one real record is followed by a default, which brings the list to two.
    EXPECT_TRUE(isDefaultRecord(list[1]));

    // Two usable entries need no default; the strength follows the quality.
    setEffect(4, {101}, {102});
    one.effects[3] = 4;
    one.quality = 100.0f;
    list.clear();
    one.buildUseEffects(list, 0);
    // One record from effect 3 and two from effect 4 already exceed two, so nothing is added.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].action, 102);
    // Quality 100 gives factor 1.25, hence 125.
    EXPECT_EQ(list[2].strength, 125);
}

TEST_F(ItemUseEffectsTest, QualityScalesTheFirstRangeOfScaledActions) {
    struct Case {
        std::int32_t action;
        float quality;
        std::int32_t min, max;
        std::int32_t expectedMin, expectedMax;
    };
    // The expected bounds show truncation: 10 x 1.25 = 12.5 becomes 12, and 10 x 0.75 = 7.5
    // becomes 7. Actions 175 and 319 each sit right beside a scaled one.
    const Case cases[] = {
        {171, 100.0f, 10, 20, 12, 25},  // scaled, factor 1.25
        {171, 100.0f, 20, 10, 12, 25},  // bounds swapped after scaling
        {171, 0.0f, 10, 20, 7, 15},     // factor 0.75
        {175, 100.0f, 10, 20, 10, 20},  // not scaled
        {318, 100.0f, -10, 20, -12, 25}, {319, 100.0f, 10, 20, 10, 20},
    };
    for (const Case& c : cases) {
        setEffect(5, {c.action, -1, c.min, c.max, 10, 20});
        ItemInstance item = plainItem();
        item.quality = c.quality;
        item.effects[0] = 5;
        std::vector<UseEffectRecord> list;
        item.buildUseEffects(list, 0);
        // The second record is the default that tops up the list.
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].min, c.expectedMin) << c.action;
        EXPECT_EQ(list[0].max, c.expectedMax) << c.action;
        EXPECT_EQ(list[0].min2, 10) << "the second range is never scaled";
        EXPECT_EQ(list[0].max2, 20);
    }

    // Records the list held before are not scaled again.
    std::vector<UseEffectRecord> list(1);
    // A scaled action is planted by hand; if the loop began at index 0 instead of where the call
    // started, its 10..20 would turn into 12..25.
    list[0].action = 171;
    list[0].min = 10;
    list[0].max = 20;
    ItemInstance item = plainItem();
    item.quality = 100.0f;
    item.buildUseEffects(list, 0);
    // The item has nothing to add, so the new record is only the default after the planted one.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].min, 10);
    EXPECT_EQ(list[0].max, 20);
}

TEST_F(ItemUseEffectsTest, QualityScaledActionList) {
    // Written out action by action rather than as ranges, so a wrong range end in the
    // implementation shows up as a mismatch.
    const std::set<std::int32_t> scaled = {
        2,   3,   4,   6,   10,  23,  24,  25,  26,  27,  28,  29,  30,  33,  34,  35,
        36,  37,  38,  39,  40,  41,  42,  55,  56,  57,  58,  59,  60,  61,  62,  63,
        64,  65,  66,  67,  69,  87,  88,  89,  91,  95,  103, 108, 128, 129, 134, 135,
        137, 138, 139, 140, 143, 144, 160, 161, 171, 172, 173, 174, 176, 177, 178, 179,
        180, 181, 185, 196, 197, 236, 241, 276, 277, 283, 284, 285, 286, 309, 310, 318};
    // The sweep runs beyond the smallest and largest listed actions, so actions wrongly treated as
    // scaled are caught as well as missing ones.
    for (std::int32_t action = -2; action <= 345; ++action) {
        EXPECT_EQ(vantor::isQualityScaledEffectKind(action), scaled.count(action) == 1) << action;
    }
}

TEST_F(ItemUseEffectsTest, BlessingForcesTheAttributeOfTheItemsOwnRecords) {
    setEffect(6, {100, 5}, {101, 6});
    setEffect(7, {102, 8});
    setTrait(1, 39, 0, 0);  // blessing
    setTrait(2, 7, 7, 7);   // grants effect 7
    // An added-attribute entry whose own attribute is -1; it covers the case where forcing has no
    // earlier value to replace.
    setEffect(8, {165, -1, 0, 12});
    ItemInstance item = plainItem();
    item.effects[1] = 6;
    item.effects[2] = 8;
    item.traits[0] = 1;
    item.traits[1] = 2;

    std::vector<UseEffectRecord> list;
    item.buildUseEffects(list, 0);
    // Two records from effect 6, one from effect 8, and one from effect 7 through the trait, in
    // that order.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].attribute, 3);
    EXPECT_EQ(list[1].attribute, 3);
    EXPECT_EQ(list[2].attribute, 3);  // an entry of attribute -1 is forced too
    EXPECT_EQ(list[3].action, 102);
    EXPECT_EQ(list[3].attribute, 8);  // granted effects keep theirs

    UseIdList attributes;
    item.collectAttributes(attributes);
    // The entries' attributes 5 and 6, the added 12 and the granted 8 are all left out once the
    // blessing is found.
    EXPECT_EQ(attributes, (UseIdList{3}));
}

TEST_F(ItemUseEffectsTest, ReplacementRowSwapsTheFirstEffect) {
    // Item 152 has variants 0..7 replacing its first effect by effects 30..37.
    setEffect(2, {100});
    setEffect(3, {101});
    setEffect(30, {130, 9});
    setEffect(31, {131});
    setTrait(1, 39, 0, 0);
    // The blessing trait is set below as well, so each case also shows whether it applies beside a
    // replacement row.
    ItemInstance item = plainItem(152);
    item.effects[0] = 2;
    item.effects[1] = 3;
    item.traits[0] = 1;

    struct Case {
        std::int32_t variant;
        UseIdList actions;
        std::int32_t firstAttribute;
    };
    // Variant 8 has no row, so the item falls back to its own effect 2 and the blessing forces
    // attribute 3 on it.
    const Case cases[] = {
        {0, {130, 101}, 9},  // the blessing forces nothing with a replacement row
        {1, {131, 101}, -1},
        {8, {100, 101}, 3},  // no row for the variant
    };
    for (const Case& c : cases) {
        std::vector<UseEffectRecord> list;
        item.buildUseEffects(list, c.variant);
        UseIdList actions;
        for (const UseEffectRecord& r : list) actions.push_back(r.action);
        EXPECT_EQ(actions, c.actions) << c.variant;
        EXPECT_EQ(list[0].attribute, c.firstAttribute) << c.variant;
    }

    // An empty first slot is not replaced.
    item.effects[0] = -1;
    std::vector<UseEffectRecord> list;
    item.buildUseEffects(list, 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].action, 101);
    EXPECT_TRUE(isDefaultRecord(list[1]));
}

// Covers each branch of readUseParam. Ranges with unequal bounds are used where a minimum must be
// read, so a roll would be likely to show; rolled actions have equal bounds and stay predictable.
TEST_F(ItemUseEffectsTest, ReadUseParamByAction) {
    setEffect(2, {164, -1, 5, 9, 3, 8}, {186, -1, 40, 50, 60, 70});
    setEffect(3, {194, -1, 7, 7, 7, 7}, {100, -1, 6, 6, 8, 8});
    // Action 196 appears here with minimum 3 and again in effect 5 with minimum 5; the later slot
    // decides, so 5 is expected.
    setEffect(4, {196, -1, 3, 9}, {195, -1, 11, 12, 13, 14});
    setEffect(5, {196, -1, 5, 9});
    ItemInstance item = plainItem();
    item.effects[0] = 2;
    item.effects[1] = 3;
    item.effects[2] = 4;
    item.effects[3] = 5;

    struct Case {
        std::int32_t action;
        std::int32_t out1, out2;
    };
    const Case cases[] = {
        {164, 5, 3},                      // both minima
        {195, 11, 13},   {186, 40, -99},  // first minimum only
        {196, 5, -99},                    // the later record wins
        {194, 1, -99},   {100, 6, 8},     // rolled in each range
        {250, -99, -99}, {-1, -99, -99},  // the default records are not read
    };
    for (const Case& c : cases) {
        // -99 occurs in none of the records, so finding it afterwards proves that the output was
        // not written.
        std::int32_t out1 = -99;
        std::int32_t out2 = -99;
        item.readUseParam(c.action, out1, out2);
        EXPECT_EQ(out1, c.out1) << c.action;
        EXPECT_EQ(out2, c.out2) << c.action;
    }
}

// The action lists and trait kinds of the 35 party parameters.
struct EquipParamRow {
    std::int32_t parameter;
    UseIdList actions;
    UseIdList traitKinds;
};

// Spells out the expected actions and trait kinds per parameter, separately from the table under
// test, so the two can be compared.
std::vector<EquipParamRow> equipParamRows() {
    std::vector<EquipParamRow> rows(35);
    for (std::int32_t p = 0; p < 35; ++p) {
        rows[static_cast<std::size_t>(p)].parameter = p;
        // Parameters 0 to 30 start with kind 7 alone and the special rows are overwritten below;
        // 31 to 34 take nothing from traits.
        if (p <= 30) rows[static_cast<std::size_t>(p)].traitKinds = {7};
    }
    // The one kind that belongs to each of the parameters 0 to 5; kinds 15, 7 and 36 are shared by
    // all six.
    const std::int32_t ownKinds[6] = {10, 11, 40, 12, 13, 14};
    for (std::int32_t p = 0; p < 6; ++p)
        rows[static_cast<std::size_t>(p)].traitKinds = {ownKinds[p], 15, 7, 36};
    // The damage bounds take nothing from traits, so the kind 7 given by the loop is removed
    // again.
    rows[6].traitKinds = {};
    rows[7].traitKinds = {};
    rows[8].traitKinds = {16, 7};
    rows[11].traitKinds = {20, 7};
    rows[13].traitKinds = {19, 7};
    rows[0].actions = {171};
    rows[1].actions = {172};
    rows[2].actions = {173};
    rows[3].actions = {174, 164, 196};
    rows[4].actions = {175, 164, 196};
    rows[5].actions = {176, 164, 196};
    rows[6].actions = {288};
    rows[7].actions = {288};
    rows[8].actions = {128};
    rows[10].actions = {129};
    rows[11].actions = {139};
    rows[14].actions = {124};
    rows[15].actions = {185};
    rows[16].actions = {138};
    rows[21].actions = {144};
    rows[22].actions = {140};
    const std::int32_t bad[8] = {33, 34, 35, 36, 37, 39, 40, 41};
    for (std::int32_t i = 0; i < 8; ++i) rows[static_cast<std::size_t>(23 + i)].actions = {bad[i]};
    rows[31].actions = {310};
    rows[32].actions = {181};
    rows[33].actions = {180};
    rows[34].actions = {246, 179};
    return rows;
}

bool useListHas(const UseIdList& list, std::int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Tests static values and bonuses, then effects, then traits for each of the 35 parameters, with
// quality at factor 1.0 so that sums can be read off directly.
TEST_F(ItemUseEffectsTest, EquipParamOverEveryParameter) {
    vantor::ItemRecord& armour = vantor::itemData().items[0];
    armour.HP = 100;
    armour.MP = 101;
    armour.LP = 102;
    armour.ATK = 103;
    armour.DEF = 104;
    armour.SPD = 105;
    armour.DamageMin = 106;
    armour.DamageMax = 107;
    // Item 1 gets the same static values as the equipment, so its lower result can only come from
    // its use type.
    vantor::itemData().items[1] = armour;
    vantor::itemData().items[1].UseType = 1;
    // Seven values for eight parameters, since 6 and 7 share the last one; the negative value
    // checks that the bonus is read as signed.
    const std::int32_t bonusBytes[7] = {1, 2, 3, 4, 5, 6, -7};
    constexpr std::int32_t kPercentBase = 300;

    // The union of all rows, so each parameter is also tried with actions that belong only to
    // others and must add nothing.
    std::set<std::int32_t> everyAction;
    const std::vector<EquipParamRow> rows = equipParamRows();
    for (const EquipParamRow& row : rows)
        everyAction.insert(row.actions.begin(), row.actions.end());
    EXPECT_EQ(vantor::equipParamActions(-1).size(), 0u);
    EXPECT_EQ(vantor::equipParamActions(35).size(), 0u);

    for (const EquipParamRow& row : rows) {
        const std::int32_t p = row.parameter;
        EXPECT_EQ(vantor::equipParamActions(p), row.actions) << p;
        // Static values and bonus bytes: equipment has both, other items only the bytes.
        const std::int32_t bonus = p <= 7 ? bonusBytes[std::min(p, 6)] : 0;
        // The item's static values were set to 100 plus the parameter number: HP 100 up to
        // DamageMax 107.
        const std::int32_t staticValue = p <= 7 ? 100 + p : 0;
        for (const std::int32_t itemId : {0, 1}) {
            ItemInstance item = plainItem(itemId);
            for (std::int32_t i = 0; i < 7; ++i)
                item.strengthenBonus[i] = static_cast<std::int8_t>(bonusBytes[i]);
            EXPECT_EQ(item.equipParam(p, kPercentBase), (itemId == 0 ? staticValue : 0) + bonus)
                << "parameter " << p << " item " << itemId;
        }
        // Effects: each action counts for the parameters that list it; the damage bonus counts
        // its first value for the minimum and its second for the maximum.
        for (const std::int32_t action : everyAction) {
            setEffect(2, {action, -1, 7, 7, 9, 9});
            ItemInstance item = plainItem();
            // The same effect in two slots must count twice.
            item.effects[1] = 2;
            item.effects[3] = 2;
            std::int32_t expected = 0;
            // Twice the first value 7 gives 14; only action 288 at parameter 7 reads the second
            // value 9 and gives 18.
            if (useListHas(row.actions, action)) expected = 2 * (action == 288 && p == 7 ? 9 : 7);
            EXPECT_EQ(item.equipParam(p, kPercentBase), expected)
                << "parameter " << p << " action " << action;
        }
        // Traits: kinds of the list add a value in range from either sub-entry; kind 7 adds what
        // the effect named by its minimum gives the parameter, kind 36 a percentage of the base.
        const std::int32_t firstAction = row.actions.empty() ? 999 : row.actions[0];
        setEffect(3, {firstAction, -1, 7, 7, 9, 9});
        setEffect(4, {firstAction, -1, 11, 11, 13, 13});
        // Tries kinds well beyond the listed ones, so a kind that wrongly feeds a parameter is
        // caught too.
        for (std::int32_t kind = 0; kind <= 62; ++kind) {
            if (kind == 7) {
                // For kind 7 the numbers are effect ids: one sub-entry names effect 3, the other
                // effect 4.
                setTrait(5, kind, 3, 3, kind, 4, 4);
            } else {
                setTrait(5, kind, 4, 4, kind, 6, 6);
            }
            ItemInstance item = plainItem();
            item.traits[2] = 5;
            std::int32_t expected = 0;
            if (useListHas(row.traitKinds, kind)) {
                if (kind == 7) {
                    // Effects 3 and 4 together give 7 + 11 = 18 from their first values, or 9 + 13
                    // = 22 from the second ones for the damage maximum.
                    expected = row.actions.empty() ? 0 : (firstAction == 288 && p == 7 ? 22 : 18);
                } else if (kind == 36) {
                    // 12 + 18 = 30, written as two divisions because each sub-entry truncates
                    // separately.
                    expected = kPercentBase * 4 / 100 + kPercentBase * 6 / 100;
                } else {
                    // The flat amounts 4 and 6 of the two sub-entries.
                    expected = 10;
                }
            }
            EXPECT_EQ(item.equipParam(p, kPercentBase), expected)
                << "parameter " << p << " trait kind " << kind;
        }
    }
}

// Shows what quality touches: static value and effect are scaled together, while the bonus of -3
// and the trait's 4 are added as they are.
TEST_F(ItemUseEffectsTest, EquipParamScalesStaticAndEffectsOnly) {
    vantor::itemData().items[0].ATK = 100;
    setEffect(2, {174, -1, 8, 8});
    setTrait(1, 12, 4, 4);
    ItemInstance item = plainItem(0);
    item.quality = 100.0f;  // factor 1.25
    item.effects[0] = 2;
    item.traits[0] = 1;
    item.traits[1] = -2;  // placeholder, skipped
    item.strengthenBonus[3] = -3;
    EXPECT_EQ(item.equipParam(3, 0), 135 - 3 + 4);  // (100 + 8) x 1.25 truncated
    EXPECT_EQ(item.equipParam(-1, 0), 0);
    EXPECT_EQ(item.equipParam(35, 0), 0);

    // The factor falls to -4.25 here, and 108 x -4.25 is exactly -459, so the result does not
    // depend on rounding.
    item.quality = -1000.0f;  // a negative factor scales into negative values
    EXPECT_EQ(item.equipParam(3, 0), -459 - 3 + 4);  // (100 + 8) x -4.25
}

TEST_F(ItemUseEffectsTest, TargetSpec) {
    // Static, because the recipe lookup is handed a pointer to it; TearDown clears that pointer.
    static vantor::RecipeRecord recipes[1]{};
    recipes[0].product = 5;
    recipes[0].targetSide = 2;
    recipes[0].targetRange = 3;
    vantor::setRecipeRecordsForTest(recipes, 1);
    // Action 282 changes the range to 1, which differs from the recipe's 3 and from the row's
    // range of 0 for variant 0.
    setEffect(2, {282, -1, 1, 1});
    setTrait(1, 7, 2, 2);

    struct Case {
        std::int32_t itemId;
        std::int32_t variant;
        bool changeRange;  // an effect, or with the trait a granted effect, of action 282
        bool byTrait;
        std::int32_t side, range;
    };
    // Side and range are looked up separately: item 152 has no recipe here, so its side stays -1
    // even when a row or a granted effect supplies a range.
    const Case cases[] = {
        {5, 0, false, false, 2, 3},      // the recipe's range without a replacement row
        {152, 0, false, false, -1, 0},   // the replacement row's range
        {152, 9, false, false, -1, -1},  // no row and no recipe
        {5, 0, true, false, 2, 1},       // the change-range effect wins
        {152, 2, true, true, -1, 1},    {7, 0, false, false, -1, -1},
    };
    for (const Case& c : cases) {
        ItemInstance item = plainItem(c.itemId);
        if (c.changeRange) {
            if (c.byTrait) {
                item.traits[0] = 1;
            } else {
                item.effects[0] = 2;
            }
        }
        // -50 is neither a valid result nor the -1 for none, so an output left unwritten would
        // fail the checks.
        std::int32_t out[2] = {-50, -50};
        std::int32_t count = 0;
        item.getTargetSpec(out, count, c.variant);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(out[0], c.side) << c.itemId << " variant " << c.variant;
        EXPECT_EQ(out[1], c.range) << c.itemId << " variant " << c.variant;
    }
}

// Each matching entry adds its second value under the key given by its first, across held and
// granted effects.
TEST_F(ItemUseEffectsTest, ApplyEffectsAddsIntoKeyedSums) {
    setEffect(2, {200, -1, 2, 2, 10, 10}, {200, -1, 2, 2, 5, 5});
    setEffect(3, {200, -1, 3, 3, 1, 1}, {201, -1, 2, 2, 100, 100});
    setTrait(1, 7, 3, 3);
    ItemInstance item = plainItem();
    item.effects[0] = 2;
    item.traits[1] = 1;
    // Key 2 starts at 4 to show that sums continue from the caller's value, and key 9 shows that
    // other keys stay as they are.
    vantor::ActionValueMap map{{2, 4}, {9, 9}};
    item.applyEffectsTo(map, 200);
    // Key 2 becomes 4 + 10 + 5 = 19 from both lines of effect 2. Key 3 is created with 1 by the
    // granted effect, whose action 201 line is ignored.
    EXPECT_EQ(map, (vantor::ActionValueMap{{2, 19}, {3, 1}, {9, 9}}));
    item.applyEffectsTo(map, -1);  // empty lines are not an action
    item.applyEffectsTo(map, 202);
    // Neither call matched an entry, so no key was added.
    EXPECT_EQ(map.size(), 3u);
}

TEST_F(ItemUseEffectsTest, AttackAttributesWithoutBlessing) {
    setEffect(2, {100, 4}, {101, 5});
    setEffect(3, {102, 6}, {165, -1, 0, 12});
    setEffect(4, {165, -1, 0, 20}, {165, -1, 0, 1});
    setTrait(1, 7, 0, 4, 17, 0, 7);  // names effect 4 by its maximum; attack 7
    setTrait(2, 17, 0, 30);          // not an attack attribute
    ItemInstance item = plainItem();
    item.effects[0] = 2;
    item.effects[1] = 3;
    item.traits[0] = 1;
    item.traits[2] = 2;
    UseIdList list;
    item.collectAttributes(list);
    // Two entry attributes at most; added attack attributes past that.
    EXPECT_EQ(list, (UseIdList{4, 5, 12, 1, 7}));

    UseIdList held{9};
    ItemInstance second = plainItem();
    second.effects[0] = 3;
    second.collectAttributes(held);
    // One place was left, so 6 is accepted here although the same effect was refused it above.
    EXPECT_EQ(held, (UseIdList{9, 6, 12}));  // the list already held one
}

TEST_F(ItemUseEffectsTest, DefenceAttributesAndResists) {
    // Its 26 does not appear in the result: the granted effect's 27 takes its place when merged.
    setEffect(2, {165, -1, 0, 26}, {150});
    // Repeats resist 150 to check that it is listed once, and action 20 to check that it is not
    // taken for a resist.
    setEffect(3, {150}, {20});
    setEffect(4, {165, -1, 0, 27}, {157});
    setTrait(1, 7, 0, 4, 17, 0, 35);  // names effect 4; immune to attacks
    setTrait(2, 17, 0, 38);           // fire drain
    ItemInstance item = plainItem();
    item.effects[0] = 2;
    item.effects[2] = 3;
    item.traits[0] = 1;

    UseIdList defences;
    item.collectDefenceAttributes(defences);
    // The resist actions leave no trace here, because this call passes no resist list.
    EXPECT_EQ(defences, (UseIdList{27, 35}));

    UseIdList attributes;
    UseIdList resists;
    item.collectAttributesAndResists(attributes, resists);
    EXPECT_EQ(attributes, (UseIdList{27, 35}));
    EXPECT_EQ(resists, (UseIdList{150, 157}));

    // The second trait is merged after the first, so 38 meets a list that already holds 27 and 35.
    item.traits[1] = 2;
    defences.clear();
    item.collectDefenceAttributes(defences);
    // 38 replaces 27 in its position and 35 stays, so merging can change an earlier element
    // instead of appending.
    EXPECT_EQ(defences, (UseIdList{38, 35}));
}

TEST_F(ItemUseEffectsTest, GrantedEffectsAsRecordsOfStrengthZero) {
    setEffect(2, {100, 4, 1, 2, 3, 4});
    // The first line is absent although it has an attribute; the second line must still be
    // collected.
    setEffect(3, {-1, 5}, {101, 6});
    setEffect(5, {102});
    setTrait(1, 7, 2, 2, 7, 3, 3);
    // Kind 6 is not the granting kind, so effect 5 is not collected through this trait.
    setTrait(2, 6, 5, 5);
    ItemInstance item = plainItem();
    // An effect the item holds itself, which collectGrantedEffects must leave out.
    item.effects[0] = 5;
    item.traits[0] = 2;
    item.traits[1] = 1;
    item.traits[2] = -2;
    std::vector<UseEffectRecord> list;
    item.collectGrantedEffects(list);
    // Only effects 2 and 3 contribute, one record each; no default record is appended here.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].action, 100);
    EXPECT_EQ(list[0].attribute, 4);
    EXPECT_EQ(list[0].max2, 4);
    EXPECT_EQ(list[0].strength, 0);
    EXPECT_EQ(list[1].action, 101);
    EXPECT_EQ(list[1].side, -1);
}

TEST_F(ItemUseEffectsTest, ResistAndTurnEffectTables) {
    UseIdList list;
    vantor::addResistAction(150, list);
    vantor::addResistAction(150, list);
    vantor::addResistAction(20, list);
    vantor::addResistAction(-1, list);
    vantor::addResistAction(157, list);
    // The second 150 is a duplicate, and 20 and -1 have no resistance index, so two actions
    // remain.
    EXPECT_EQ(list, (UseIdList{150, 157}));

    // 153 checks that the table is not one unbroken range: index 23 belongs to 157, not to the
    // action after 152.
    const std::int32_t resists[][2] = {{148, 18}, {149, 19}, {150, 20}, {151, 21},
                                       {152, 22}, {157, 23}, {153, -1}, {-1, -1}};
    for (const auto& pair : resists) EXPECT_EQ(vantor::autoResistIndex(pair[0]), pair[1]);
    // Runs past both ends of 20..34, so an off-by-one at either bound fails.
    for (std::int32_t action = -1; action <= 40; ++action) {
        const std::int32_t expected = action >= 20 && action <= 34 ? action - 20 : -1;
        EXPECT_EQ(vantor::turnEffectIndex(action), expected) << action;
    }
}

}  // namespace
