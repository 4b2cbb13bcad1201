// The item record over a small store filled in code: defaults and their bytes, comparison, slot
// operations, setting an item, size, shape, uses, names, colour, trait sums and actions, the mark,
// recipe effects and the save byte order.
#include "data/items/item_instance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "app/memory/random.h"
#include "data/items/item_data.h"
#include "data/items/item_records.h"
#include "data/items/item_services_test_support.h"
#include "data/items/recipe_table.h"
#include "platform/win32/win32.h"

namespace {

using vantor::ItemData;
using vantor::ItemInstance;
using InstanceBytes56 = std::vector<unsigned char>;

// Copies the record's raw memory, so comparisons also see bytes that no field assignment has
// touched. It reads kSavedSize bytes straight from the object, which ties the record's in-memory
// layout to its saved layout.
InstanceBytes56 instanceBytes(const ItemInstance& item) {
    InstanceBytes56 bytes(ItemInstance::kSavedSize);
    std::memcpy(bytes.data(), &item, bytes.size());
    return bytes;
}

// Value-initialises the record, then marks its lines and steps as absent with -1. A zeroed
// ingredient or step would name entry 0, so a test that fills two lines would otherwise get
// real-looking data in the others.
vantor::RecipeRecord instanceRecipe(std::int32_t product, std::int32_t uses) {
    vantor::RecipeRecord recipe{};
    recipe.product = product;
    recipe.uses = uses;
    for (vantor::RecipeLine& line : recipe.lines) {
        line.ingredient = -1;
        line.word3 = -1;
        for (vantor::RecipeStep& step : line.steps) step = {-1, -1};
    }
    return recipe;
}

// Items 0..3, effects 0..3, traits 0..5, one quality-name and size-name type, two name
// conventions and two recipes (products 2 and 3).
class ItemInstanceTest : public ::testing::Test {
protected:
    // Builds the store afresh for each test, since tests such as the shape one edit rows in place.
    // The destroy call comes first so that rows left by an earlier user of the store cannot leak
    // in.
    void SetUp() override {
        ItemData::destroy();
        ItemData::create();
        vantor::ItemData& data = vantor::itemData();

        // Only ids 0 to 3 have rows. Tests use ids such as 500, 900 and 2000 to reach the paths
        // for an id without a row.
        data.items.resize(4);
        vantor::ItemRecord& stone = data.items[0];
        stone.base = 0;
        stone.shapeType = 26;
        stone.baseSize = 1;
        stone.qualityName = 0;
        stone.sizeName = 0;
        stone.color = 2;
        stone.equipCost = 7;
        stone.category_00 = 3;
        stone.category_02 = 5;
        vantor::ItemRecord& drink = data.items[1];
        drink.base = 3;
        drink.shapeType = -1;
        drink.baseSize = 4;
        drink.color = 1;
        vantor::ItemRecord& bomb = data.items[2];
        bomb.base = 2;
        bomb.shapeType = 7;
        bomb.baseSize = 2;
        data.items[3].shapeType = 28;

        data.effects.resize(4);
        // An effect has two tag slots: actTag takes its value from max_1 and actTag2 from max_3.
        // Effects 0 and 3 carry tag 340 in different slots, and effects 0 and 1 do the same with
        // tag 338, so a lookup that reads just one slot fails.
        data.effects[0].actTag = 338;  // adds category 12
        data.effects[0].max_1 = 12;
        data.effects[0].actTag2 = 340;  // colour 3
        data.effects[0].max_3 = 3;
        data.effects[1].HitSE = 44;
        data.effects[1].actTag = 100;
        data.effects[1].actTag2 = 338;
        data.effects[1].max_3 = 20;
        data.effects[2].HitSE = 55;
        data.effects[2].actTag2 = 200;
        data.effects[3].actTag = 340;
        data.effects[3].max_1 = 4;

        data.traits.resize(6);
        // Each entry is kind, minimum, maximum. Kind 42 changes the size and kind 6 the uses, so
        // trait 0 gives size +2 and uses +3. Equal bounds keep the results fixed without seeding
        // the random generator.
        setTrait(0, 10, {42, 2, 2}, {6, 3, 3});
        data.traits[0].changeGraphicsTag = 5;
        setTrait(1, 30, {30, 0, 0}, {-1, -1, -1});
        setTrait(2, 20, {6, 1, 1}, {6, 2, 2});      // both sub-entries add uses
        setTrait(3, -50, {-1, -1, -1}, {7, 2, 2});  // grants effect 2
        data.traits[3].changeGraphicsTag = 0;
        // Large negative bonuses drive size and uses below their lower limits: size 2 - 20 must
        // end at 0, and uses 3 - 10 must end at 1.
        setTrait(4, 5, {42, -20, -20}, {6, -10, -10});
        // The one trait here with real ranges, both of them for size. Tests that roll it have to
        // seed the generator first.
        setTrait(5, 40, {42, 1, 3}, {42, 4, 6});

        data.defaultTraitRows.resize(3);
        data.defaultTraitRows[0] = {0, -1, -1};
        // The gap in the middle is deliberate data: item 2 must receive 1, -1, 2 in exactly these
        // slots, not packed to the front.
        data.defaultTraitRows[2] = {1, -1, 2};

        data.qualityNameTypeRows.resize(1);
        // Five names followed by the lowest quality for each. A quality equal to a bound already
        // takes that name: 40 is "Mid", 39.9 is still "Low".
        data.qualityNameTypeRows[0] = {"Low", "Mid", "High", "Top", "Max", 0, 40, 80, 120, 200};
        data.sizeNameTypeRows.resize(1);
        // Nine names, one for each size from 0 to 8, the range to which getSize clamps.
        data.sizeNameTypeRows[0] = {"S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8"};
        data.nameConventionRows = {{"Big ", " A"}, {"Red ", " B"}};

        // Recipe 0 makes item 2: line 2 has no ingredient but a step-0 effect.
        recipes[0] = instanceRecipe(2, 3);
        recipes[0].lines[0].ingredient = 54;
        recipes[0].lines[0].steps[0] = {10, 50};
        recipes[0].lines[0].steps[1] = {11, 999};
        recipes[0].lines[1].byCategory = 1;
        recipes[0].lines[1].ingredient = 8;
        recipes[0].lines[1].steps[0] = {-1, 30};
        recipes[0].lines[1].steps[1] = {12, 999};
        recipes[0].lines[2].steps[0] = {13, 999};
        // Recipe 1 makes item 3 with sixteen present steps 100..115.
        recipes[1] = instanceRecipe(3, 0);
        for (std::int32_t line = 0; line < 4; ++line) {
            recipes[1].lines[line].ingredient = line;
            for (std::int32_t step = 0; step < 4; ++step) {
                recipes[1].lines[line].steps[step] = {100 + 4 * line + step, 10 * (step + 1)};
            }
        }
        vantor::setRecipeRecordsForTest(recipes, 2);
    }
    void TearDown() override {
        // Detaches the table from the fixture's array while that array still exists; the fixture
        // object, and recipes with it, is destroyed after TearDown returns.
        vantor::setRecipeRecordsForTest(nullptr, 0);
        ItemData::destroy();
    }

    struct Entry {
        std::int32_t kind, min, max;
    };
    // Writes just the level and the two sub-entries, so changeGraphicsTag has to be set
    // separately. The traits vector must already be large enough, because the row is indexed
    // without a bounds check.
    static void setTrait(std::int32_t id, std::int32_t level, Entry first, Entry second) {
        vantor::ItemTraitRecord& trait = vantor::itemData().traits[static_cast<std::size_t>(id)];
        trait.potLv = level;
        trait.PotBase = first.kind;
        trait.min = first.min;
        trait.max = first.max;
        trait.PotBase2 = second.kind;
        trait.min2 = second.min;
        trait.max2 = second.max;
    }
    // Assigns the id and traits directly instead of calling setItem, so size, shape, uses and
    // quality keep their constructor defaults. A test that depends on those must set them or call
    // recalcUses. Unusual ids such as -2 go in unchanged.
    static ItemInstance withTraits(std::int16_t item, std::int16_t a, std::int16_t b,
                                   std::int16_t c) {
        ItemInstance record;
        record.itemId = item;
        record.traits[0] = a;
        record.traits[1] = b;
        record.traits[2] = c;
        return record;
    }

    vantor::RecipeRecord recipes[2];
    // Takes part only while a test holds a ScopedItemServices on it. Google Test creates a new
    // fixture for each test, so the recorded calls start empty.
    vantor::testing_support::RecordingItemServices services;
};

TEST_F(ItemInstanceTest, ConstructorAndClearSetDefaultsAndLeaveTheTailBytes) {
    const InstanceBytes56 expected = {
        0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,  // serial, id, quality
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,              // traits
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // effects
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // +22..+33
        0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,                          // count .. suffix
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                    // +42..+50
        0xAB, 0xAB, 0xAB, 0xAB, 0xAB};                                           // +51..+55
    // Must hold before the buffers are compared, because the table above describes every byte of
    // the record.
    ASSERT_EQ(expected.size(), ItemInstance::kSavedSize);

    alignas(ItemInstance) unsigned char buffer[ItemInstance::kSavedSize];
    // Construction over a known fill shows which bytes the constructor writes: bytes 0 to 50 get
    // defaults, while the last five still read 0xAB.
    std::memset(buffer, 0xAB, sizeof buffer);
    ItemInstance* item = new (buffer) ItemInstance;
    EXPECT_EQ(instanceBytes(*item), expected);

    // Dirties exactly the 51 bytes that clear has to restore and leaves the 0xAB tail alone. The
    // same expected table then proves both that clear resets the fields and that it does not touch
    // the tail.
    std::memset(buffer, 0x5C, 51);
    EXPECT_EQ(item->clear(), 0);
    EXPECT_EQ(instanceBytes(*item), expected);
}

TEST_F(ItemInstanceTest, EqualsIgnoresSerialAndCountOnly) {
    ItemInstance base(2);
    // The constructor does not write these two bytes, yet equals compares them. Fixed non-zero
    // values make the result predictable and let the last two cases change them to 0.
    base.kept51[0] = 1;
    base.kept51[1] = 2;
    ASSERT_TRUE(base.equals(base));

    // Each change is applied to a new copy of the base record, so a case differs from it in one
    // field only and a failure names that field.
    struct Case {
        const char* what;
        void (*change)(ItemInstance&);
        bool equal;
    };
    const Case cases[] = {
        {"serial", [](ItemInstance& r) { r.serial = 77; }, true},
        {"count", [](ItemInstance& r) { r.count = 9; }, true},
        {"+53", [](ItemInstance& r) { r.unused53[1] = 0x42; }, true},
        {"itemId", [](ItemInstance& r) { r.itemId = 1; }, false},
        {"quality", [](ItemInstance& r) { r.quality = 50.5f; }, false},
        {"trait 2", [](ItemInstance& r) { r.traits[2] = 4; }, false},
        {"effect 3", [](ItemInstance& r) { r.effects[3] = 1; }, false},
        {"size", [](ItemInstance& r) { ++r.size; }, false},
        {"shape", [](ItemInstance& r) { r.shapeMask ^= 0x0080; }, false},
        {"uses", [](ItemInstance& r) { ++r.uses; }, false},
        {"baseUses", [](ItemInstance& r) { ++r.baseUses; }, false},
        {"bonusUses", [](ItemInstance& r) { ++r.bonusUses; }, false},
        {"strengthen", [](ItemInstance& r) { ++r.strengthenCount; }, false},
        {"+36", [](ItemInstance& r) { r.word36 = 0; }, false},
        {"prefix", [](ItemInstance& r) { r.namePrefix = 0; }, false},
        {"suffix", [](ItemInstance& r) { r.nameSuffix = 1; }, false},
        {"+48", [](ItemInstance& r) { r.strengthenBonus[6] = 1; }, false},
        {"mark", [](ItemInstance& r) { r.mark = 1; }, false},
        {"new", [](ItemInstance& r) { r.newSign = 1; }, false},
        {"+51", [](ItemInstance& r) { r.kept51[0] = 0; }, false},
        {"+52", [](ItemInstance& r) { r.kept51[1] = 0; }, false},
    };
    for (const Case& c : cases) {
        ItemInstance other = base;
        c.change(other);
        // Compared in both directions, since equality has to be symmetric.
        EXPECT_EQ(base.equals(other), c.equal) << c.what;
        EXPECT_EQ(other.equals(base), c.equal) << c.what;
    }

    // Quality is compared as a float, not as bytes. NaN never equals itself, so such a record
    // differs even from itself, where a byte comparison would call it equal.
    ItemInstance nan = base;
    nan.quality = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(nan.equals(nan));
    EXPECT_FALSE(nan.equals(base));

    // A constructed record and a cleared one match only through equal +51/+52.
    alignas(ItemInstance) unsigned char first[ItemInstance::kSavedSize];
    alignas(ItemInstance) unsigned char second[ItemInstance::kSavedSize];
    // The same fill in both buffers gives the two records equal +51 and +52 bytes, which neither
    // construction nor clear overwrites.
    std::memset(first, 0x11, sizeof first);
    std::memset(second, 0x11, sizeof second);
    ItemInstance* fresh = new (first) ItemInstance;
    ItemInstance* cleared = new (second) ItemInstance(2);
    cleared->clear();
    EXPECT_TRUE(fresh->equals(*cleared));
    // Clearing does not reset this byte, so 0x12 against 0x11 still makes two otherwise default
    // records unequal.
    cleared->kept51[1] = 0x12;
    cleared->clear();
    EXPECT_FALSE(fresh->equals(*cleared));
}

TEST_F(ItemInstanceTest, SlotOperations) {
    ItemInstance item;
    // addEffect returns the slot that holds the effect: the existing one if it is already there,
    // else the first free one. Starting from 5, the ids 6, 7 and 8 fill slots 1 to 3, and a
    // repeated 6 returns 1 again. With the slots full, 9 returns 4, one past the end, and nothing
    // is written.
    item.effects[0] = 5;
    EXPECT_EQ(item.addEffect(5), 0);
    EXPECT_EQ(item.addEffect(6), 1);
    EXPECT_EQ(item.addEffect(7), 2);
    EXPECT_EQ(item.addEffect(6), 1);
    EXPECT_EQ(item.addEffect(8), 3);
    EXPECT_EQ(item.addEffect(9), 4);
    EXPECT_EQ(item.effects[1], 6);
    EXPECT_EQ(item.effects[3], 8);
    EXPECT_EQ(item.nthEffect(3), 8);
    EXPECT_EQ(item.nthEffect(4), -1);

    // A -2 placeholder is not a free slot.
    ItemInstance traits = withTraits(0, -2, 4, -1);
    // 4 is found in slot 1 and 3 takes the -1 in slot 2. No free slot is left for 5, so the result
    // is 3, the number of slots.
    EXPECT_EQ(traits.addTrait(4), 1);
    EXPECT_EQ(traits.addTrait(3), 2);
    EXPECT_EQ(traits.addTrait(5), 3);
    EXPECT_EQ(traits.traits[0], -2);

    // Knowledge rises only for a written, non-negative trait.
    vantor::testing_support::ScopedItemServices scope(services);
    // Trait 2 is already present, so it raises nothing. 4 goes into slot 1 and is raised by 10; -5
    // takes slot 2 but is negative; 1 finds no room. Of the two direct slot writes, only the one
    // with trait 3 raises knowledge.
    ItemInstance known = withTraits(0, 2, -1, -1);
    known.addTraitKnown(2);
    known.addTraitKnown(4);
    known.addTraitKnown(-5);
    known.addTraitKnown(1);
    known.setTraitSlot(0, -1);
    known.setTraitSlot(0, 3);
    using Raised = std::vector<std::pair<std::int32_t, std::int32_t>>;
    EXPECT_EQ(services.potentialRaises, (Raised{{4, 10}, {3, 10}}));
    EXPECT_EQ(known.traits[0], 3);
    EXPECT_EQ(known.traits[1], 4);
    EXPECT_EQ(known.traits[2], -5);
}

TEST_F(ItemInstanceTest, SetItemKeepsSerialBonusUsesMarkAndNames) {
    ItemInstance item;
    item.serial = 321;
    item.bonusUses = 4;
    item.mark = 1;
    item.namePrefix = 1;
    item.effects[0] = 3;
    item.count = 7;
    // The fields set above split into two groups. The effects and the count are reset, to -1 and
    // 1, while the serial, bonus uses, mark and prefix survive. Bonus uses must survive because
    // uses is rebuilt from them: 9 + 4 = 13.
    item.setItem(2);
    EXPECT_EQ(item.serial, 321);
    EXPECT_EQ(item.itemId, 2);
    EXPECT_EQ(item.count, 1);
    EXPECT_EQ(item.traits[0], 1);
    EXPECT_EQ(item.traits[1], -1);
    EXPECT_EQ(item.traits[2], 2);
    for (const std::int16_t e : item.effects) EXPECT_EQ(e, -1);
    EXPECT_EQ(item.quality, 50.0f);
    EXPECT_EQ(item.size, 2);
    EXPECT_EQ(item.shapeMask, 0x9200);  // right column, moved left
    // Recipe uses 3, trait 2 adds 1 + 2 once for each of its two use sub-entries.
    EXPECT_EQ(item.baseUses, 9);
    EXPECT_EQ(item.uses, 13);
    EXPECT_EQ(item.mark, 1);
    EXPECT_EQ(item.namePrefix, 1);

    // Without rows: traits and size stay, uses count 1.
    ItemInstance unknown = withTraits(0, 4, -1, -1);
    unknown.size = 3;
    unknown.setItem(900);
    EXPECT_EQ(unknown.itemId, 900);
    EXPECT_EQ(unknown.traits[0], 4);
    EXPECT_EQ(unknown.size, 3);
    EXPECT_EQ(unknown.baseUses, 1);
    EXPECT_EQ(unknown.uses, 1);

    // Constructing from an id gives the defaults and then the item's row. The size field holds the
    // plain base size 1; trait 0's +2 is not stored there but added whenever getSize is called.
    const ItemInstance made(0);
    EXPECT_EQ(made.serial, -1);
    EXPECT_EQ(made.traits[0], 0);
    EXPECT_EQ(made.size, 1);
}

TEST_F(ItemInstanceTest, SizeAddsTraitBonusesClamped) {
    struct Case {
        std::int16_t size, a, b, c;
        std::int32_t expected;
    };
    // Bonuses count once for each slot, even for a repeated trait: 3 + 2 + 2 = 7. Clamping to 0..8
    // comes after the sum, so 7 + 4 gives 8 and 2 - 20 gives 0. Traits -2 and 900 have no row and
    // add nothing.
    const Case cases[] = {
        {3, -1, -1, -1, 3},  {3, 0, -1, -1, 5}, {3, -2, -2, -2, 3},  {3, 0, 0, 1, 7},
        {7, 0, 0, -1, 8},    {2, 4, -1, -1, 0}, {3, 900, -1, -1, 3}, {-3, -1, -1, -1, 0},
        {12, -1, -1, -1, 8}, {0, 3, 2, 1, 0},
    };
    for (const Case& c : cases) {
        ItemInstance item = withTraits(0, c.a, c.b, c.c);
        item.size = c.size;
        EXPECT_EQ(item.getSize(), c.expected) << c.size << " " << c.a << " " << c.b << " " << c.c;
    }

    // Two size sub-entries: the trait's rolled sum (1..3 + 4..6) counts once for each.
    for (unsigned seed : {3u, 17u, 2024u}) {
        // Seeding again with the same value replays the same sequence, so getSize must use as many
        // draws as the four made here by hand. An extra or missing roll would change the result.
        win32::srand(seed);
        const std::int32_t first = vantor::randomIntRange(1, 3) + vantor::randomIntRange(4, 6);
        const std::int32_t second = vantor::randomIntRange(1, 3) + vantor::randomIntRange(4, 6);
        win32::srand(seed);
        ItemInstance item = withTraits(0, 5, -1, -1);
        // The two rolled sums total 10 to 18, so a start of -12 gives -2 to 6. The upper clamp at
        // 8 can therefore never hide a wrong sum.
        item.size = -12;
        EXPECT_EQ(item.getSize(), std::clamp(first + second - 12, 0, 8)) << seed;
    }
}

TEST_F(ItemInstanceTest, ShapeMaskMovesThePatternToTheTopLeft) {
    struct Case {
        std::int16_t item;
        std::int32_t shapeType;
        std::int16_t size;
        std::uint16_t mask;
    };
    // The mask is a 3 by 3 grid read row by row, with cell 0 in the top bit, so cell n is bit 15 -
    // n. 0x8C00 is thus cells 0, 4 and 5. The pattern moves as a whole until it touches the top
    // row and the left column, and its gaps stay as they are.
    const Case cases[] = {
        {0, 26, 0, 0x8000},                      // last row, right column only
        {0, 26, 1, 0xC000},                      // last row, two right cells
        {0, 26, 2, 0x8C00},                      // first row empty: rows move up
        {0, 7, 3, 0x4B00},                       // right column and last row: one column left
        {0, 2, 8, 0xFF80},                       // all nine cells
        {0, 28, 1, 0xD800},  {0, 0, 2, 0x9800},  // cells 0, 3, 4 stay
        {1, -1, 4, 0x0000},                      // no shape type
        {-1, 0, 4, 0x0000},                      // empty record
        {500, 0, 4, 0x0000},                     // no row
        {0, 29, 4, 0x0000},                      // no threshold row
    };
    for (const Case& c : cases) {
        // Only item 0's row is edited. The ids -1 and 500 have no row to index, and item 1 already
        // has shape type -1 from SetUp.
        if (c.item == 0) vantor::itemData().items[0].shapeType = c.shapeType;
        ItemInstance item = withTraits(c.item, -1, -1, -1);
        item.size = c.size;
        // A stale mask shows that updateShape always overwrites it, even where the result is an
        // empty 0.
        item.shapeMask = 0x1234;
        item.updateShape();
        EXPECT_EQ(item.shapeMask, c.mask) << c.item << " " << c.shapeType << " " << c.size;
    }
}

TEST_F(ItemInstanceTest, BaseUsesAndRecalc) {
    struct Case {
        std::int16_t item, a, b, c;
        std::int32_t expected;
    };
    // The total is the recipe's uses plus the trait bonuses, with 1 as the lowest result. For item
    // 2 with traits 0 and 2 it is 3 + 3 + 6 = 12. The empty record ignores its traits: three times
    // trait 0 would otherwise give 9.
    const Case cases[] = {
        {-1, 0, 0, 0, 1},                       // empty record
        {0, -1, -1, -1, 1},                     // no recipe, no traits
        {0, 0, -2, -1, 3},                      // trait 0 adds 3; -2 adds nothing
        {2, -1, -1, -1, 3},                     // recipe uses
        {2, 0, 2, -1, 12},  {2, 4, -1, -1, 1},  // 3 - 10 is not positive
    };
    for (const Case& c : cases) {
        const ItemInstance item = withTraits(c.item, c.a, c.b, c.c);
        EXPECT_EQ(item.baseUsesValue(), c.expected) << c.item << " " << c.a << " " << c.b;
    }

    ItemInstance item = withTraits(2, 0, -1, -1);
    item.bonusUses = 2;
    item.size = 2;
    // Refreshes the shape as well as the uses. Base uses are 3 from the recipe plus 3 from trait
    // 0, and the 2 bonus uses bring the total to 8.
    item.recalcUses();
    EXPECT_EQ(item.baseUses, 6);
    EXPECT_EQ(item.uses, 8);
    EXPECT_EQ(item.shapeMask, 0x5B00);  // size 4 with trait 0's bonus
}

TEST_F(ItemInstanceTest, NegativeTwoTraitAddsNothing) {
    ItemInstance placeholder = withTraits(0, -2, -2, -2);
    ItemInstance empty = withTraits(0, -1, -1, -1);
    placeholder.size = empty.size = 4;
    EXPECT_EQ(placeholder.getSize(), 4);
    EXPECT_EQ(placeholder.baseUsesValue(), empty.baseUsesValue());
    EXPECT_EQ(placeholder.sumTraitLevels(), 0);
    EXPECT_EQ(placeholder.sumTraitRange(42, true), 0);
    // -1 marks an empty sub-entry, so asking for it as an action must not match.
    EXPECT_FALSE(placeholder.hasTraitAction(-1));
    std::vector<std::int32_t> looks;
    placeholder.collectChangeGraphics(looks);
    EXPECT_TRUE(looks.empty());
    // Installed for allTraitsKnown, which takes trait knowledge from the services. No levels are
    // recorded there, so the result is true only if -2 slots are skipped.
    vantor::testing_support::ScopedItemServices scope(services);
    EXPECT_TRUE(placeholder.allTraitsKnown());
}

TEST_F(ItemInstanceTest, NamesFromTheirRows) {
    struct Case {
        float quality;
        const char* name;
    };
    // Out-of-range qualities still get a name: one below the first bound takes the first, and one
    // above the last bound takes the last.
    const Case cases[] = {{0.0f, "Low"},   {39.9f, "Low"},  {40.0f, "Mid"}, {80.0f, "High"},
                          {199.9f, "Top"}, {999.0f, "Max"}, {-5.0f, "Low"}};
    ItemInstance item = withTraits(0, 0, -1, -1);
    for (const Case& c : cases) {
        item.quality = c.quality;
        EXPECT_STREQ(item.getQualityName(), c.name) << c.quality;
    }
    item.size = 3;
    EXPECT_STREQ(item.getSizeName(), "S5");  // trait 0 adds 2
    // Prefix and suffix are separate row indices, so one item can mix two conventions. With two
    // rows, -1 and 2 both fall outside and give an empty string, not null.
    item.namePrefix = 1;
    item.nameSuffix = 0;
    EXPECT_STREQ(item.getNamePrefix(), "Red ");
    EXPECT_STREQ(item.getNameSuffix(), " A");
    item.namePrefix = -1;
    item.nameSuffix = 2;
    EXPECT_STREQ(item.getNamePrefix(), "");
    EXPECT_STREQ(item.getNameSuffix(), "");

    const ItemInstance unknown = withTraits(947, -1, -1, -1);
    EXPECT_STREQ(unknown.getQualityName(), "");
    EXPECT_STREQ(unknown.getSizeName(), "");
    EXPECT_STREQ(withTraits(1, -1, -1, -1).getQualityName(), "");  // item without a type row
}

TEST_F(ItemInstanceTest, ColourSoundCostAndCategories) {
    ItemInstance item = withTraits(0, 0, 3, -1);
    EXPECT_EQ(item.getColor(), 2);
    // Trait 3 grants effect 2, which has sound 55, yet the result is -1: hitSound looks only at
    // the item's own effect slots. hasEffectAction, by contrast, does count granted effects.
    EXPECT_EQ(item.hitSound(), -1);
    EXPECT_EQ(item.equipCost(), 7);
    // Slot order decides, not effect id. Effect 2 has no colour, so effect 3 in slot 1 supplies 4
    // before effect 0 can supply 3. The sound comes from effect 2 in slot 0.
    item.effects[0] = 2;
    item.effects[1] = 3;
    item.effects[2] = 0;
    item.effects[3] = 1;
    EXPECT_EQ(item.getColor(), 4);  // effect 3 comes before effect 0
    EXPECT_EQ(item.hitSound(), 55);
    // The 99 shows that results are appended and the caller's entries kept. The item's own
    // categories come first, then those of its effects in slot order.
    std::vector<std::int32_t> categories = {99};
    item.collectCategories(categories);
    EXPECT_EQ(categories, (std::vector<std::int32_t>{99, 3, 5, 12, 20}));
    std::vector<std::int32_t> looks;
    item.collectChangeGraphics(looks);
    // A graphics tag of 0 is a real value and must be collected, so code may not treat it as
    // "none".
    EXPECT_EQ(looks, (std::vector<std::int32_t>{5, 0}));
    for (const std::int32_t category : {3, 5, 12, 20}) EXPECT_TRUE(item.isInCategory(category));
    EXPECT_FALSE(item.isInCategory(4));
    EXPECT_FALSE(item.isInCategory(-1));  // empty category slots match nothing

    item.effects[1] = 1480;  // no row read
    // Neither -5 nor 1480 has a row, so the search passes over both slots. Effect 0 then gives
    // colour 3, and effect 1 gives sound 44.
    item.effects[0] = -5;
    EXPECT_EQ(item.getColor(), 3);
    EXPECT_EQ(item.hitSound(), 44);

    ItemInstance unknown = item;
    unknown.itemId = 2000;
    // Without an item row the colour is -1, although effect 0 could still supply 3. Categories
    // behave differently: below, the effects still add 12 and 20 for an empty record.
    EXPECT_EQ(unknown.getColor(), -1);
    EXPECT_EQ(unknown.equipCost(), 0);
    unknown.itemId = -1;
    EXPECT_EQ(unknown.equipCost(), 0);
    categories.clear();
    unknown.collectCategories(categories);
    EXPECT_EQ(categories, (std::vector<std::int32_t>{12, 20}));
}

TEST_F(ItemInstanceTest, TraitLevelsAndRanges) {
    const ItemInstance item = withTraits(0, 5, 3, 2);
    EXPECT_EQ(item.sumTraitLevels(), 40 - 50 + 20);
    // With true, the middle of each range is used and nothing is rolled: 2 for 1..3 and 5 for
    // 4..6.
    EXPECT_EQ(item.sumTraitRange(42, true), 2 + 5);
    // Each matching sub-entry adds its own value once, 1 + 2 = 3. Size and uses bonuses count
    // differently: there the same trait's sum is added once for each matching sub-entry, giving 6.
    EXPECT_EQ(item.sumTraitRange(6, true), 3);
    EXPECT_EQ(item.sumTraitRange(7, false), 2);  // equal bounds
    EXPECT_EQ(item.sumTraitRange(30, true), 0);
    // Trait 3's first sub-entry has kind -1, but that marks it empty, so it does not contribute
    // its -1 values.
    EXPECT_EQ(item.sumTraitRange(-1, true), 0);
    for (unsigned seed : {5u, 77u}) {
        win32::srand(seed);
        // The draws are separate statements in sub-entry order, the order in which sumTraitRange
        // has to roll them for the sums to agree.
        const std::int32_t first = vantor::randomIntRange(1, 3);
        const std::int32_t second = vantor::randomIntRange(4, 6);
        win32::srand(seed);
        EXPECT_EQ(item.sumTraitRange(42, false), first + second) << seed;
    }
}

TEST_F(ItemInstanceTest, MarkNeedsATraitAboveTheAlchemyLevel) {
    vantor::testing_support::ScopedItemServices scope(services);
    struct Case {
        std::int16_t a, b, c;
        std::int32_t alchemy;
        std::uint8_t value;
        bool force;
        std::uint8_t mark;
    };
    // The highest level among the three slots is compared with the alchemy level, and it must be
    // strictly greater. Levels are not summed: 30 and 10 against 30 leave the mark at 0. Force
    // skips the check and stores the value as given.
    const Case cases[] = {
        {1, 0, -1, 29, 1, false, 1},    // 30 > 29
        {1, 0, -1, 30, 1, false, 0},    // not above
        {3, 3, 3, -60, 1, false, 1},    // -50 > -60
        {3, -1, -1, -10, 1, false, 1},  // a missing trait counts 0
        {3, 3, 3, -50, 1, false, 0},   {-1, -1, -1, 0, 1, false, 0}, {-1, -1, -1, 0, 2, true, 2},
    };
    for (const Case& c : cases) {
        services.alchemy = c.alchemy;
        ItemInstance item = withTraits(0, c.a, c.b, c.c);
        item.setMark(c.value, c.force);
        EXPECT_EQ(item.mark, c.mark) << c.a << " " << c.alchemy;
    }
    services.alchemy = 100;
    ItemInstance marked = withTraits(0, -1, -1, -1);
    marked.mark = 1;
    // Setting 0 needs no qualifying trait, so a mark can be removed at any alchemy level.
    marked.setMark(0, false);
    EXPECT_EQ(marked.mark, 0);
}

TEST_F(ItemInstanceTest, TraitAndEffectActionsAndUses) {
    vantor::testing_support::ScopedItemServices scope(services);
    ItemInstance item = withTraits(0, 3, -2, 0);
    EXPECT_TRUE(item.hasTraitAction(7));
    EXPECT_TRUE(item.hasTraitAction(6));
    EXPECT_FALSE(item.hasTraitAction(30));
    EXPECT_TRUE(item.hasEffectAction(200));  // granted by trait 3
    EXPECT_FALSE(item.hasEffectAction(100));
    EXPECT_FALSE(item.hasEffectAction(-1));
    item.effects[2] = 1;
    EXPECT_TRUE(item.hasEffectAction(100));
    EXPECT_TRUE(item.hasEffectAction(338));

    item.uses = 3;
    item.consumeUse();
    EXPECT_EQ(item.uses, 2);
    // Trait 1 has kind 30, which makes consumeUse drop the remaining 2 uses straight to 0 instead
    // of 1.
    item.traits[1] = 1;  // forced last use
    item.consumeUse();
    EXPECT_EQ(item.uses, 0);

    // Pairs of trait and level for traits 3 and 1. Trait 0 in the last slot has none, so the
    // answer is false until it gets level 1, which is enough.
    services.traitLevels = {{3, 1}, {1, 2}};
    EXPECT_FALSE(item.allTraitsKnown());
    services.traitLevels[0] = 1;
    EXPECT_TRUE(item.allTraitsKnown());
    item.traits[2] = 4;
    EXPECT_FALSE(item.allTraitsKnown());
}

TEST_F(ItemInstanceTest, RecipeEffectsAndTheirKnowledge) {
    vantor::testing_support::ScopedItemServices scope(services);
    ItemInstance item = withTraits(2, -1, -1, -1);
    item.effects[3] = 9;
    item.setRecipeEffects();
    EXPECT_EQ(item.effects[0], 10);
    EXPECT_EQ(item.effects[1], -1);
    EXPECT_EQ(item.effects[2], 13);
    EXPECT_EQ(item.effects[3], -1);

    // No recipe makes item 0, so its effects stay as they are and no knowledge is recorded.
    ItemInstance plain = withTraits(0, -1, -1, -1);
    plain.effects[0] = 4;
    plain.setRecipeEffects();
    EXPECT_EQ(plain.effects[0], 4);
    plain.registerEffectsKnown();
    EXPECT_TRUE(services.recipeFound.empty());

    // Entries are recipe index and position among the present steps. Effects 10, 11, 12 and 13 are
    // numbered 0 to 3 because the -1 step is not counted, so slots holding 10, 12 and 13 report 0,
    // 2 and 3.
    item.effects[1] = 12;
    item.effects[3] = 50;  // not a step of the recipe
    item.registerEffectsKnown();
    using Found = std::vector<std::pair<std::int32_t, std::int32_t>>;
    EXPECT_EQ(services.recipeFound, (Found{{0, 0}, {0, 2}, {0, 3}}));

    services.recipeFound.clear();
    ItemInstance many = withTraits(3, -1, -1, -1);
    // Positions are limited to 9: effect 113 is at 13 but reported as 9, the same as 109, which
    // really is at 9. Reports follow the item's slot order and duplicates are kept.
    many.effects[0] = 113;
    many.effects[1] = 102;
    many.effects[2] = 109;
    many.registerEffectsKnown();
    EXPECT_EQ(services.recipeFound, (Found{{1, 9}, {1, 2}, {1, 9}}));
}

TEST_F(ItemInstanceTest, SavedByteOrder) {
    ItemInstance item;
    const InstanceBytes56 memory = {
        0x02, 0x01, 0x04, 0x03, 0x44, 0x43, 0x42, 0x41, 0x06, 0x05, 0x08, 0x07, 0x0A, 0x09,
        0x0C, 0x0B, 0x0E, 0x0D, 0x10, 0x0F, 0x12, 0x11, 0x14, 0x13, 0x16, 0x15, 0x18, 0x17,
        0x1A, 0x19, 0x1C, 0x1B, 0x1E, 0x1D, 0x20, 0x1F, 0x22, 0x21, 0x24, 0x23, 0x26, 0x25,
        0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34};
    const InstanceBytes56 version2 = {
        0x01, 0x02, 0x03, 0x04, 0x41, 0x42, 0x43, 0x44, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
        0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
        0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26,
        0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34};
    const InstanceBytes56 version1 = {
        0x02, 0x01, 0x04, 0x03, 0x42, 0x41, 0x44, 0x43, 0x06, 0x05, 0x08, 0x07, 0x0A, 0x09,
        0x0C, 0x0B, 0x0E, 0x0D, 0x10, 0x0F, 0x12, 0x11, 0x14, 0x13, 0x16, 0x15, 0x18, 0x17,
        0x1A, 0x19, 0x1C, 0x1B, 0x1E, 0x1D, 0x20, 0x1F, 0x22, 0x21, 0x24, 0x23, 0x26, 0x25,
        0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34};
    // Fills the whole record, tail included, so every byte has a known value. The cast to void*
    // states that overwriting a class object bytewise is intended.
    std::memcpy(static_cast<void*>(&item), memory.data(), memory.size());
    // Confirms that the host stores the low byte first, which the tables rely on.
    ASSERT_EQ(item.serial, 0x0102);
    ASSERT_EQ(item.nameSuffix, 0x2526);

    struct Case {
        std::int32_t width;
        const InstanceBytes56* swapped;
    };
    // Width 1 reverses the bytes of each two-byte field and of the four-byte quality. Width 2 only
    // exchanges the two halves of quality. Other widths change nothing, and the single-byte fields
    // from +42 on stay put in all cases.
    const Case cases[] = {{1, &version2}, {2, &version1}, {0, &memory}, {4, &memory}};
    for (const Case& c : cases) {
        ItemInstance copy = item;
        copy.fixSavedByteOrder(c.width);
        EXPECT_EQ(instanceBytes(copy), *c.swapped) << c.width;
        // The conversion is its own inverse, so a second call with the same width must restore the
        // original bytes.
        copy.fixSavedByteOrder(c.width);
        EXPECT_EQ(instanceBytes(copy), memory) << c.width;
    }
}

}  // namespace
