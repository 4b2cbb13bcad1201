// Item queries over small stores filled in code: item, effect and trait fields with the neutral
// answers for ids outside the table or past the rows read, trait draws, traits by level, books,
// the recipe of an item and the kind tables.
#include "data/items/item_queries.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/memory/random.h"
#include "data/items/item_builtin_tables.h"
#include "data/items/item_data.h"
#include "data/items/item_services_test_support.h"
#include "data/items/recipe_table.h"
#include "platform/win32/win32.h"

namespace {

using vantor::ItemData;

// A fresh store and the built-in recipe table in each test.
class ItemQueriesTest : public ::testing::Test {
protected:
    // Passing null and 0 puts the built-in recipe table back, and the destroy before the create
    // drops a store left by earlier code, so no rows reach the next test.
    void SetUp() override {
        vantor::setRecipeRecordsForTest(nullptr, 0);
        ItemData::destroy();
        ItemData::create();
    }
    // gtest also runs this after a failed ASSERT has ended the test body early, so records
    // installed by RecipeOfAnItem don't stay in place for later tests.
    void TearDown() override {
        vantor::setRecipeRecordsForTest(nullptr, 0);
        ItemData::destroy();
    }

    // Items 0..2: 0 unused, 1 a sword, 2 a recovery item every member could equip by its flags.
    static void fillItems() {
        // The store must exist by now, which SetUp sees to. Tests that don't call this start
        // without item rows and size the table themselves.
        std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
        // Three rows make 3 the first id past the rows read, although ids up to 946 are within the
        // table's bounds. The resize comes before the row references below, because growing the
        // vector later could leave them dangling.
        items.resize(3);
        vantor::ItemRecord& sword = items[1];
        sword.ItemName = "Sword";
        sword.base = 10;
        sword.level = 12;
        sword.cost = 300;
        sword.UseType = 2;
        // Category 4 sits in slots 0 and 2 with different reasonable values, 10 and 30, so a
        // lookup that doesn't stop at the first match gives the wrong number.
        sword.category_00 = 4;
        sword.category_01 = 7;
        sword.category_02 = 4;
        sword.category_03 = -1;
        sword.reasonable_00 = 10;
        sword.reasonable_01 = 20;
        sword.reasonable_02 = 30;
        // The empty slot 3 still carries a value. Asking for category -1 must give 0, and an
        // answer of 40 would mean that the empty slot was matched.
        sword.reasonable_03 = 40;
        // Two members with a gap between them, one of them the last, show a shifted or shortened
        // mapping from member number to flag.
        sword.PC01 = true;
        sword.PC08 = true;
        // The eight parameters hold 1..8 in query order, so parameter p must read p + 1 and two
        // swapped fields show up at once.
        sword.HP = 1;
        sword.MP = 2;
        sword.LP = 3;
        sword.ATK = 4;
        sword.DEF = 5;
        sword.SPD = 6;
        sword.DamageMin = 7;
        sword.DamageMax = 8;
        sword.DOLL_TENDENCY_WISE = 21;
        sword.DOLL_TENDENCY_CUTE = 22;
        sword.DOLL_TENDENCY_BRAVE = 23;
        sword.DOLL_TENDENCY_FOOL = 24;
        vantor::ItemRecord& drink = items[2];
        drink.ItemName = "Drink";
        drink.base = 3;
        drink.UseType = 0;
        // With all nine flags set, a refusal for this item can come only from its not being
        // equipment.
        drink.PC00 = drink.PC01 = drink.PC02 = drink.PC03 = drink.PC04 = drink.PC05 = drink.PC06 =
            drink.PC07 = drink.PC08 = true;
    }
};

// Ids outside the tables or past the rows read (3 items, 2 effects, traits as each test reads).
constexpr std::int32_t kQueryBadItems[] = {-1, 3, 946, 947, INT_MIN, INT_MAX};

// One row of a query table. The call is kept as a function and runs when the row is checked, so it
// sees the store as it is then; the 64-bit result holds the bool and 32-bit answers alike.
struct ItemQueryCase {
    const char* what;
    std::function<std::int64_t()> got;
    std::int64_t expected;
};

// EXPECT lets the remaining rows run after a mismatch, and the label tells which row failed.
void runItemQueryCases(const std::vector<ItemQueryCase>& cases) {
    for (const ItemQueryCase& c : cases) EXPECT_EQ(c.got(), c.expected) << c.what;
}

TEST_F(ItemQueriesTest, ItemFieldsOfARowRead) {
    fillItems();
    EXPECT_STREQ(ItemData::getItemName(1), "Sword");
    // The neutral answers differ by query: a category slot or parameter outside its range gives
    // -1, while a tendency or equip member outside gives 0.
    std::vector<ItemQueryCase> cases = {
        {"base", [] { return ItemData::getItemBase(1); }, 10},
        {"level", [] { return ItemData::getItemLevel(1); }, 12},
        {"cost", [] { return ItemData::getItemCost(1); }, 300},
        {"use type", [] { return ItemData::getItemUseType(1); }, 2},
        {"category slot 1", [] { return ItemData::getItemCategory(1, 1); }, 7},
        {"category slot 3 empty", [] { return ItemData::getItemCategory(1, 3); }, -1},
        {"category slot 4", [] { return ItemData::getItemCategory(1, 4); }, -1},
        {"category slot -1", [] { return ItemData::getItemCategory(1, -1); }, -1},
        {"reasonable of 4: first slot", [] { return ItemData::getCategoryReasonable(1, 4); }, 10},
        {"reasonable of 7", [] { return ItemData::getCategoryReasonable(1, 7); }, 20},
        {"reasonable of 5: none", [] { return ItemData::getCategoryReasonable(1, 5); }, 0},
        {"reasonable of -1: none", [] { return ItemData::getCategoryReasonable(1, -1); }, 0},
        {"param 8", [] { return ItemData::getItemParam(1, 8); }, -1},
        {"param -1", [] { return ItemData::getItemParam(1, -1); }, -1},
        {"tendency 4", [] { return ItemData::getDollTendency(1, 4); }, 0},
        {"tendency -1", [] { return ItemData::getDollTendency(1, -1); }, 0},
        {"equip member 9", [] { return ItemData::canCharaEquip(1, 9); }, 0},
        {"equip member -1", [] { return ItemData::canCharaEquip(1, -1); }, 0},
    };
    for (std::int32_t p = 0; p < 8; ++p) {
        EXPECT_EQ(ItemData::getItemParam(1, p), p + 1) << "param " << p;
    }
    for (std::int32_t t = 0; t < 4; ++t) {
        EXPECT_EQ(ItemData::getDollTendency(1, t), 21 + t) << "tendency " << t;
    }
    runItemQueryCases(cases);
    // Members 0..8 are the whole range; 9 and -1 are covered by the table above.
    for (std::int32_t member = 0; member < 9; ++member) {
        EXPECT_EQ(ItemData::canCharaEquip(1, member), member == 1 || member == 8) << member;
        // Not equipment: no member, whatever the flags.
        EXPECT_FALSE(ItemData::canCharaEquip(2, member)) << member;
    }

    // The lookup answers twice, by its return value and through the slot argument, and both are
    // checked.
    struct FindCase {
        std::int32_t item, category;
        bool found;
        std::int32_t slot;
    };
    // Slot 4, one past the last real slot 0..3, is what a failed lookup reports. Category 4 is
    // found at slot 0, not at its second place in slot 2.
    const FindCase finds[] = {
        {1, 4, true, 0},   {1, 7, true, 1},   {1, 5, false, 4},
        {1, -1, false, 4},  // slot 3 is empty, not category -1
        {3, 4, false, 4},  {-1, 4, false, 4}, {947, 4, false, 4},
    };
    for (const FindCase& f : finds) {
        // -7 is not an expected slot in any row, so a lookup that fails without writing its out
        // argument is caught.
        std::int32_t slot = -7;
        EXPECT_EQ(ItemData::findItemCategory(f.item, f.category, slot), f.found)
            << f.item << " " << f.category;
        EXPECT_EQ(slot, f.slot) << f.item << " " << f.category;
    }
}

// Every lookup from an item id checks it: the neutral answer outside 0..946 or past the rows
// read, never a row.
TEST_F(ItemQueriesTest, ItemIdsOutsideTheRowsGiveNeutralAnswers) {
    // The rows are filled so that the neutral answers below come from the id check and not from an
    // empty store.
    fillItems();
    // The ids cover both kinds of miss: 3 and 946 are within 0..946 but past the three rows, while
    // 947, the negative ids and INT_MAX lie outside the table.
    for (std::int32_t item : kQueryBadItems) {
        EXPECT_STREQ(ItemData::getItemName(item), "") << item;
        // Base and use type answer -1 because 0 is a real value there, as in the drink's use type.
        // Parameter 8 stays -1 even for a bad item, whereas parameters 0 and 7 give 0, so a bad
        // parameter number outweighs a bad id.
        const ItemQueryCase cases[] = {
            {"base", [item] { return ItemData::getItemBase(item); }, -1},
            {"level", [item] { return ItemData::getItemLevel(item); }, 0},
            {"cost", [item] { return ItemData::getItemCost(item); }, 0},
            {"use type", [item] { return ItemData::getItemUseType(item); }, -1},
            {"category", [item] { return ItemData::getItemCategory(item, 0); }, -1},
            {"reasonable", [item] { return ItemData::getCategoryReasonable(item, 4); }, 0},
            {"category value", [item] { return vantor::itemCategoryValue(4, item); }, 0},
            {"param", [item] { return ItemData::getItemParam(item, 0); }, 0},
            {"param 7", [item] { return ItemData::getItemParam(item, 7); }, 0},
            {"param 8", [item] { return ItemData::getItemParam(item, 8); }, -1},
            {"tendency", [item] { return ItemData::getDollTendency(item, 0); }, 0},
            {"equip", [item] { return ItemData::canCharaEquip(item, 1); }, 0},
            {"book", [item] { return ItemData::findBookByItem(item); }, -1},
            {"recipe uses", [item] { return vantor::recipeUsesOfItem(item); }, 0},
            {"recipe side", [item] { return vantor::recipeValue3OfItem(item); }, -1},
            {"recipe range", [item] { return vantor::recipeValue4OfItem(item); }, -1},
            {"recipe wait", [item] { return vantor::recipeWaitOfItem(item); }, 0},
        };
        for (const ItemQueryCase& c : cases)
            EXPECT_EQ(c.got(), c.expected) << c.what << " " << item;
    }
    // An empty store answers the same for a valid id.
    ItemData::destroy();
    // Item 1 had a row until the destroy, so "Sword", level 12 or parameter value 4 here would
    // mean that old data is still being read.
    EXPECT_STREQ(ItemData::getItemName(1), "");
    EXPECT_EQ(ItemData::getItemLevel(1), 0);
    EXPECT_EQ(ItemData::getItemParam(1, 3), 0);
}

TEST_F(ItemQueriesTest, EffectAndTraitNamesAndLevels) {
    std::vector<vantor::ItemEffectRecord>& effects = vantor::itemData().effects;
    effects.resize(2);
    effects[1].ItemEffectName = "Burn";
    std::vector<vantor::ItemTraitRecord>& traits = vantor::itemData().traits;
    traits.resize(3);
    traits[0].PotName = "Sharp";
    // The sign of a stored level is dropped: -3 reads as 3.
    traits[0].potLv = -3;
    traits[1].potLv = 40;
    // INT_MIN has no positive counterpart in 32 bits, so plain negation would overflow; the
    // expected answer is INT_MAX.
    traits[2].potLv = INT_MIN;

    EXPECT_STREQ(ItemData::getEffectName(1), "Burn");
    EXPECT_STREQ(ItemData::getTraitName(0), "Sharp");
    EXPECT_EQ(ItemData::getTraitLevel(0), 3);
    EXPECT_EQ(ItemData::getTraitLevel(1), 40);
    EXPECT_EQ(ItemData::getTraitLevel(2), INT_MAX);
    // With three rows, 3 and 732 are ids within the bounds but without a row, and 733 is the first
    // id outside them.
    for (std::int32_t trait : {-1, 3, 732, 733, INT_MIN, INT_MAX}) {
        EXPECT_STREQ(ItemData::getTraitName(trait), "") << trait;
        EXPECT_EQ(ItemData::getTraitLevel(trait), 0) << trait;
        EXPECT_FALSE(ItemData::traitHasParam(trait, 0, 0)) << trait;
        EXPECT_EQ(ItemData::sumTraitParam(trait, 0), 0) << trait;
        EXPECT_EQ(vantor::traitGrantedEffect(trait, 0), 0) << trait;
    }
    for (std::int32_t effect : {-1, 2, 1480, 1481, INT_MIN, INT_MAX}) {
        EXPECT_STREQ(ItemData::getEffectName(effect), "") << effect;
    }
}

TEST_F(ItemQueriesTest, TraitSubEntriesDrawInTheirRanges) {
    std::vector<vantor::ItemTraitRecord>& traits = vantor::itemData().traits;
    // Trait 0 has equal min and max in both sub-entries, which fixes its draws and allows exact
    // results. Trait 1 has real ranges and needs the seeded comparison further down.
    traits.resize(3);
    traits[0].PotBase = 7;
    traits[0].min = traits[0].max = 2;
    traits[0].PotBase2 = 3;
    traits[0].min2 = traits[0].max2 = 5;
    traits[1].PotBase = 7;
    traits[1].min = 1;
    traits[1].max = 10;
    // Both sub-entries of trait 1 are of kind 7, so sumTraitParam has to add two draws, one from
    // 1..10 and one from 40..90.
    traits[1].PotBase2 = 7;
    traits[1].min2 = 40;
    traits[1].max2 = 90;
    // traits[2]: both sub-entries absent (kind -1, range -1..-1).

    EXPECT_EQ(ItemData::sumTraitParam(0, 7), 2);
    EXPECT_EQ(ItemData::sumTraitParam(0, 3), 5);
    EXPECT_EQ(ItemData::sumTraitParam(0, 9), 0);
    // Absent sub-entries are stored as kind -1, so a query for kind -1 must not match them; if it
    // did, the two -1 ranges would add up to -2.
    EXPECT_EQ(ItemData::sumTraitParam(2, -1), 0);
    EXPECT_EQ(vantor::traitGrantedEffect(0, 1), 5);
    EXPECT_EQ(vantor::traitGrantedEffect(0, 2), 0);
    EXPECT_EQ(vantor::traitGrantedEffect(0, -1), 0);

    // Sub-entry 0 draws first, then sub-entry 1, on the shared generator.
    for (unsigned seed : {1u, 99u, 4242u}) {
        // The expected values are drawn first, then the same seed is set again so that the query
        // replays the same sequence. Drawing in the other order would pair the random numbers with
        // the wrong ranges.
        win32::srand(seed);
        const std::int32_t first = vantor::randomIntRange(1, 10);
        const std::int32_t second = vantor::randomIntRange(40, 90);
        win32::srand(seed);
        EXPECT_EQ(ItemData::sumTraitParam(1, 7), first + second) << seed;
        win32::srand(seed);
        EXPECT_EQ(vantor::traitGrantedEffect(1, 0), first) << seed;
        win32::srand(seed);
        // Asking for sub-entry 1 alone must use the first number after the seed. A draw spent on
        // sub-entry 0 beforehand would shift the result.
        const std::int32_t wide = vantor::randomIntRange(40, 90);
        win32::srand(seed);
        EXPECT_EQ(vantor::traitGrantedEffect(1, 1), wide) << seed;
    }

    struct HasCase {
        std::int32_t trait, kind, entry;
        bool has;
    };
    // The kind is compared with the one sub-entry named: trait 0 has kind 7 in entry 0 and kind 3
    // in entry 1, and swapping them gives false. Kind -1 doesn't match the absent entries of trait
    // 2.
    const HasCase hasCases[] = {
        {0, 7, 0, true},  {0, 7, 1, false},  {0, 3, 0, false},  {0, 3, 1, true},
        {0, 7, 2, false}, {0, 7, -1, false}, {2, -1, 0, false}, {2, -1, 1, false},
    };
    for (const HasCase& c : hasCases) {
        EXPECT_EQ(ItemData::traitHasParam(c.trait, c.kind, c.entry), c.has)
            << c.trait << " " << c.kind << " " << c.entry;
    }
}

struct TraitLevelCase {
    const char* what;
    std::int32_t item, low, high;
    bool filter;
    std::vector<std::int32_t> expected;
};

TEST_F(ItemQueriesTest, CollectTraitsByLevelClampsAndFilters) {
    // Item 0 is a weapon (kind 10, the wep column); item 1 a material (kind 0, the mat column).
    std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
    items.resize(2);
    items[0].base = 10;
    items[1].base = 0;
    std::vector<vantor::ItemTraitRecord>& traits = vantor::itemData().traits;
    // The levels 253..256 stand on both sides of the clamps at 254 and 255. Trait 5, at -3, lies
    // in the raw range -5..0 but must stay out once low is clamped to 0.
    const std::int32_t levels[] = {253, 254, 255, 256, 100, -3, 254, 0};
    traits.resize(std::size(levels));
    for (std::size_t n = 0; n < std::size(levels); ++n) {
        traits[n].potLv = levels[n];
        traits[n].mat = true;
    }
    // Trait 6 is the one trait allowed on weapons and the one not allowed on materials, so the two
    // filtered rows split 1, 2 and 6 between them.
    traits[6].mat = false;
    traits[6].wep = true;

    // Low is clamped first, then high is held to low..255. So 300..999 becomes 254..255 and takes
    // traits 1, 2 and 6, while 300..100 becomes 254..254 and takes 1 and 6. Item -1 means no item
    // and switches the filter off, but an item id without a row lets no trait through.
    const TraitLevelCase cases[] = {
        {"low 300 high 999: 254..255", -1, 300, 999, false, {1, 2, 6}},
        {"low 300 high 100: 254 only", -1, 300, 100, false, {1, 6}},
        {"negative low: from 0", -1, -5, 0, false, {7}},
        {"one level", -1, 100, 100, false, {4}},
        {"high below low: low only", -1, 253, 7, false, {0}},
        {"filter on a weapon", 0, 254, 255, true, {6}},
        {"filter on a material", 1, 254, 255, true, {1, 2}},
        {"filter without an item", -1, 254, 255, true, {1, 2, 6}},
        {"filter clear", 0, 254, 255, false, {1, 2, 6}},
        {"filter on an unknown item", 947, 0, 255, true, {}},
        {"filter on an item past the rows", 2, 0, 255, true, {}},
    };
    for (const TraitLevelCase& c : cases) {
        // The list starts with foreign entries to prove that the call replaces its contents and
        // doesn't append.
        std::vector<std::int32_t> list = {99, 98};
        ItemData::collectTraitsByLevel(list, c.item, c.low, c.high, c.filter);
        EXPECT_EQ(list, c.expected) << c.what;
    }
    // Only the rows read count.
    traits.resize(2);
    std::vector<std::int32_t> list;
    ItemData::collectTraitsByLevel(list, -1, 0, 255, false);
    // Traits 0 and 1 have levels 253 and 254, so both remaining rows fall in 0..255; ids 2..7 must
    // be gone.
    EXPECT_EQ(list, (std::vector<std::int32_t>{0, 1}));
}

TEST_F(ItemQueriesTest, TraitNamesHideUnknownTraits) {
    vantor::testing_support::RecordingItemServices services;
    // Declared after the services object, the guard is destroyed before it, so the object outlives
    // its installation. Keep this order.
    vantor::testing_support::ScopedItemServices installed(services);
    std::vector<vantor::ItemTraitRecord>& traits = vantor::itemData().traits;
    traits.resize(3);
    traits[0].PotName = "Sharp";
    traits[1].PotName = "Heavy";
    traits[2].PotName = "Bright";
    // Traits 3, 733 and -1 are given knowledge 10 but have no row, so their empty names can come
    // only from the id check.
    services.traitLevels = {{0, 1}, {1, 0}, {2, 10}, {3, 10}, {733, 10}, {-1, 10}};

    EXPECT_STREQ(vantor::traitName(0), "Sharp");
    // The threshold is 1: trait 0 at knowledge 1 shows its name, and trait 1 at 0 is hidden.
    EXPECT_STREQ(vantor::traitName(1), "????");
    EXPECT_STREQ(vantor::traitName(2), "Bright");
    // Past the rows read and outside 0..732: empty, whatever the knowledge.
    for (std::int32_t trait : {3, 732, 733, -1, INT_MIN, INT_MAX}) {
        EXPECT_STREQ(vantor::traitName(trait), "") << trait;
    }
    // Knowledge is read on each call, so lowering it hides a name that was shown a moment ago.
    services.traitLevels[0] = 0;
    EXPECT_STREQ(vantor::traitName(0), "????");
}

TEST_F(ItemQueriesTest, CollectTraitsByLevelKnowledgeLimit) {
    vantor::testing_support::RecordingItemServices services;
    vantor::testing_support::ScopedItemServices installed(services);
    std::vector<vantor::ItemTraitRecord>& traits = vantor::itemData().traits;
    traits.resize(4);
    // Equal levels put all four traits inside 0..255, which leaves the knowledge limit as the one
    // thing that decides.
    for (vantor::ItemTraitRecord& record : traits) record.potLv = 10;
    services.traitLevels = {{0, 0}, {1, 1}, {2, 5}, {3, 10}};

    struct LimitCase {
        std::int32_t limit;
        std::vector<std::int32_t> expected;
    };
    // A limit keeps the traits whose knowledge is strictly below it: 5 keeps knowledge 0 and 1 but
    // drops trait 2 at exactly 5, and 6 lets it in. Limit 0 therefore keeps nothing, and a
    // negative limit means no limit.
    const LimitCase cases[] = {
        {-1, {0, 1, 2, 3}}, {-5, {0, 1, 2, 3}}, {0, {}},         {1, {0}},
        {5, {0, 1}},        {6, {0, 1, 2}},     {10, {0, 1, 2}}, {11, {0, 1, 2, 3}},
    };
    for (const LimitCase& c : cases) {
        std::vector<std::int32_t> list = {77};
        ItemData::collectTraitsByLevel(list, -1, 0, 255, false, c.limit);
        EXPECT_EQ(list, c.expected) << "limit " << c.limit;
    }
}

// A row holds the state of the services, then the arguments of the call, then the bounds and fifth
// expected to reach the services, and last the resulting list.
struct GatherCase {
    const char* what;
    bool keeper;
    std::int32_t level, fifthAnswer;
    std::int32_t item, low, high, wanted;
    bool filter;
    std::int32_t callLow, callHigh, callFifth;
    std::vector<std::int32_t> expected;
};

TEST_F(ItemQueriesTest, CollectTraitsForGatherTwoPasses) {
    // Item 0 is a weapon; trait 6 is the only one allowed on it.
    std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
    items.resize(1);
    items[0].base = 10;
    std::vector<vantor::ItemTraitRecord>& traits = vantor::itemData().traits;
    // With m = 50 and high = 60 the second pass covers 45..65. The levels 45 and 65 test that both
    // ends are included, 44 and 66 that nothing beyond them is.
    const std::int32_t levels[] = {50, 60, 46, 45, 70, 44, 49, 65, 66};
    traits.resize(std::size(levels));
    for (std::size_t n = 0; n < std::size(levels); ++n) traits[n].potLv = levels[n];
    traits[6].wep = true;

    // With m = 50 the first pass over 50..60 finds traits 0 and 1. If 3 are wanted, the second
    // pass over 45..65 appends 0, 1, 2, 3, 6 and 7, so the first two appear twice; duplicates are
    // kept. Wanted 0x102 counts as 2 and stops after the first pass, 0x103 counts as 3. A keeper
    // at level 0 passes on 0, so fifth 1 stands for a missing keeper and is not a minimum.
    const GatherCase cases[] = {
        {"enough in the first pass", true, 3, 50, -1, 40, 60, 2, false, 40, 60, 3, {0, 1}},
        {"second pass at gathering level 3",
         true,
         3,
         50,
         -1,
         40,
         60,
         3,
         false,
         40,
         60,
         3,
         {0, 1, 0, 1, 2, 3, 6, 7}},
        {"wanted counts its low 8 bits", true, 3, 50, -1, 40, 60, 0x102, false, 40, 60, 3, {0, 1}},
        {"wanted 0x103",
         true,
         3,
         50,
         -1,
         40,
         60,
         0x103,
         false,
         40,
         60,
         3,
         {0, 1, 0, 1, 2, 3, 6, 7}},
        {"no keeper: fifth 1", false, 4, 50, -1, 40, 60, 1, false, 40, 60, 1, {0, 1}},
        {"bounds clamped", true, 0, 60, -1, -20, 999, 1, false, 0, 255, 0, {1, 4, 7, 8}},
        {"high raised to low", true, 2, -1, -1, 300, 10, 1, false, 254, 254, 2, {}},
        {"filtered on a weapon", true, 3, 50, 0, 40, 60, 1, true, 40, 60, 3, {6}},
        {"filter without an item", true, 3, 50, -1, 40, 60, 2, true, 40, 60, 3, {0, 1}},
        {"filtered, one in the first pass", true, 3, 45, 0, 40, 60, 1, true, 40, 60, 3, {6}},
        {"filtered, twice", true, 3, 45, 0, 40, 60, 2, true, 40, 60, 3, {6, 6}},
    };
    for (const GatherCase& c : cases) {
        // New services for each row start with an empty call record, which the count of one below
        // depends on.
        vantor::testing_support::RecordingItemServices services;
        vantor::testing_support::ScopedItemServices installed(services);
        services.hasCollectLevel = c.keeper;
        services.collectLevel = c.level;
        services.fifthAnswer = c.fifthAnswer;
        std::vector<std::int32_t> list = {99};
        vantor::pickTraitCandidates(list, c.item, c.low, c.high, c.wanted, c.filter);
        EXPECT_EQ(list, c.expected) << c.what;
        // Exactly one call means that the second pass reuses m and doesn't draw again. ASSERT is
        // needed because the next lines index the first record.
        ASSERT_EQ(services.fifthCalls.size(), 1u) << c.what;
        EXPECT_EQ(services.fifthCalls[0].a, c.callLow) << c.what;
        EXPECT_EQ(services.fifthCalls[0].b, c.callHigh) << c.what;
        EXPECT_EQ(services.fifthCalls[0].k, c.callFifth) << c.what;
    }
    // Without services the neutral answer is the low bound.
    std::vector<std::int32_t> list;
    // The guards of the loop are gone by now. With m = 65 the range 65..70 holds traits 4, 7 and
    // 8, which is enough for one wanted, so there is no second pass.
    vantor::pickTraitCandidates(list, -1, 65, 70, 1, false);
    EXPECT_EQ(list, (std::vector<std::int32_t>{4, 7, 8}));
}

TEST_F(ItemQueriesTest, BookNames) {
    std::vector<vantor::ItemBookRecord>& books = vantor::itemData().books;
    // Row 0 stays unnamed on purpose: a row without a name gives an empty string, while a missing
    // row gives null.
    books.resize(2);
    books[1].BookName = "Basics";
    EXPECT_STREQ(ItemData::getBookName(1), "Basics");
    EXPECT_STREQ(ItemData::getBookName(0), "");
    // Unlike item and trait names, a book name can be null, so callers have to check it before
    // using the text.
    for (std::int32_t book : {-1, 2, 98, 99, INT_MIN}) {
        EXPECT_EQ(ItemData::getBookName(book), nullptr) << book;
    }
}

vantor::RecipeRecord queriesTestRecipe(std::int32_t product) {
    // The values are given by position, so a field added to or moved within RecipeRecord changes
    // what they mean here.
    vantor::RecipeRecord r{product, 1, 0, 1, 0, 0, 0, 1, 0, 3.0f, 0, 0, {}};
    // Each line starts without an ingredient, so a test sets just the lines it needs and untouched
    // ones add nothing to the material total.
    for (vantor::RecipeLine& line : r.lines) {
        line = {0, -1, 1, -1, {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}};
    }
    return r;
}

TEST_F(ItemQueriesTest, RecipeOfAnItem) {
    std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
    items.resize(6);
    items[4].ItemName = "Ore";
    items[5].ItemName = "Bomb";
    // Product 9 lies past the six item rows, which makes a recipe that exists but whose product
    // has no name.
    vantor::RecipeRecord records[2] = {queriesTestRecipe(5), queriesTestRecipe(9)};
    records[0].uses = 3;
    records[0].targetSide = 2;
    records[0].targetRange = 3;
    records[0].wait = 40;
    records[0].lines[0].ingredient = 4;
    records[0].lines[0].count = 2;
    records[0].lines[1].count = 7;  // no ingredient: counts 0
    records[0].lines[2].byCategory = 1;
    records[0].lines[2].ingredient = 12;
    records[0].lines[2].count = 3;
    vantor::setRecipeRecordsForTest(records, 2);

    // Item 4 is an ingredient of recipe 0 but not a product, so it must get the neutral answers:
    // the lookup goes by product alone.
    const ItemQueryCase cases[] = {
        {"uses", [] { return vantor::recipeUsesOfItem(5); }, 3},
        {"side", [] { return vantor::recipeValue3OfItem(5); }, 2},
        {"range", [] { return vantor::recipeValue4OfItem(5); }, 3},
        {"wait", [] { return vantor::recipeWaitOfItem(5); }, 40},
        // A material: no recipe makes it.
        {"material uses", [] { return vantor::recipeUsesOfItem(4); }, 0},
        {"material side", [] { return vantor::recipeValue3OfItem(4); }, -1},
        {"material range", [] { return vantor::recipeValue4OfItem(4); }, -1},
        {"material wait", [] { return vantor::recipeWaitOfItem(4); }, 0},
        {"material total", [] { return vantor::recipeMaterialTotal(0); }, 5},
        {"empty lines total", [] { return vantor::recipeMaterialTotal(1); }, 0},
        {"missing recipe total", [] { return vantor::recipeMaterialTotal(2); }, 0},
        {"negative recipe total", [] { return vantor::recipeMaterialTotal(-1); }, 0},
    };
    runItemQueryCases(std::vector<ItemQueryCase>(std::begin(cases), std::end(cases)));
    EXPECT_STREQ(vantor::recipeProductName(0), "Bomb");
    EXPECT_EQ(vantor::recipeProductName(1), nullptr);  // product 9 is past the rows read
    EXPECT_EQ(vantor::recipeProductName(2), nullptr);
    EXPECT_EQ(vantor::recipeProductName(-1), nullptr);

    // In the built-in table too, an item no recipe makes has no uses.
    vantor::setRecipeRecordsForTest(nullptr, 0);
    std::int32_t material = -1;
    // Takes the first item without a recipe from the table itself, so the test doesn't depend on a
    // particular item id.
    for (std::int32_t item = 0; item < ItemData::kItems && material < 0; ++item) {
        if (vantor::recipeIndexOfItem(item) < 0) material = item;
    }
    // Without this check a failed search would pass on -1, which also gives 0 uses and would prove
    // nothing.
    ASSERT_GE(material, 0);
    EXPECT_EQ(vantor::recipeUsesOfItem(material), 0);
    // Goes from recipe 0 to its product and back, and must arrive at the same number of uses.
    EXPECT_EQ(vantor::recipeUsesOfItem(vantor::recipeProductItem(0)), vantor::recipeUses(0));
}

TEST_F(ItemQueriesTest, CategoryAndKindTables) {
    // Indexed by kind. Kinds 6, 7 and 9 have no library group, so -1 is a valid answer inside the
    // range as well.
    const std::int32_t groups[] = {0, 1, 2, 3, 9, 10, -1, -1, 8, -1, 4, 5, 6, 7};
    // The loop runs one step past each end of the range; the test of inside keeps groups from
    // being indexed there.
    for (std::int32_t kind = -1; kind <= vantor::kItemKindCount; ++kind) {
        const bool inside = kind >= 0 && kind < vantor::kItemKindCount;
        EXPECT_EQ(vantor::itemKindLibraryGroup(kind), inside ? groups[kind] : -1) << kind;
    }
    // Each flag column stands for the kind that the trait records' own flag rule allows.
    bool vantor::ItemKindFlags::*const columns[] = {
        &vantor::ItemKindFlags::mix,    &vantor::ItemKindFlags::atk,
        &vantor::ItemKindFlags::heal,   &vantor::ItemKindFlags::supEne,
        &vantor::ItemKindFlags::supPar, &vantor::ItemKindFlags::wep,
        &vantor::ItemKindFlags::arm,    &vantor::ItemKindFlags::acc,
        &vantor::ItemKindFlags::mat,    &vantor::ItemKindFlags::etc,
    };
    // In the same order as the columns above. Columns 1 and 3 (atk and supEne) both stand for kind
    // 2, so a kind can't be turned back into a single column.
    const std::int32_t kinds[] = {1, 2, 3, 2, 4, 10, 11, 12, 0, 5};
    for (std::int32_t column = 0; column < 10; ++column) {
        EXPECT_EQ(vantor::traitFlagItemKind(column), kinds[column]) << column;
        // A new flags object for each column keeps the flags set earlier from allowing the kind in
        // its place.
        vantor::ItemKindFlags flags;
        flags.*columns[column] = true;
        EXPECT_TRUE(flags.allowsKind(vantor::traitFlagItemKind(column))) << column;
    }
    EXPECT_EQ(vantor::traitFlagItemKind(-1), -1);
    EXPECT_EQ(vantor::traitFlagItemKind(10), -1);

    EXPECT_STREQ(vantor::itemCategoryNameChecked(0), vantor::itemCategoryName(0));
    // 29 is the last category and must have a name; 30 is the first one outside and gives null.
    EXPECT_NE(vantor::itemCategoryNameChecked(29), nullptr);
    EXPECT_EQ(vantor::itemCategoryNameChecked(30), nullptr);
    EXPECT_EQ(vantor::itemCategoryNameChecked(-1), nullptr);
    // Differing arguments, INT_MAX among them, show that the answer doesn't depend on the input.
    EXPECT_EQ(vantor::stubMinusOne(0), -1);
    EXPECT_EQ(vantor::stubMinusOne(INT_MAX), -1);
    EXPECT_FALSE(vantor::stubFalse(0, 0));
    EXPECT_FALSE(vantor::stubFalse(1, -1));
}

}  // namespace
