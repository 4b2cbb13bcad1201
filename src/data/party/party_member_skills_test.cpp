// A member's skill queries: availability through growth and the row rule, the reduced MP cost,
// and the equipment part of the action sums, traits and attribute lists (a member without a skill
// list isolates it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_records.h"
#include "data/items/item_use_effects.h"
#include "data/items/item_values.h"
#include "data/party/growth.h"
#include "data/party/party_data.h"
#include "data/party/party_member.h"
#include "data/party/party_services_test_support.h"

namespace {

using vantor::ItemInstance;
using vantor::PartyMember;

// Growth entries for member 0 on a copy of the table, restored afterwards.
class PartySkillsGrowthTest : public ::testing::Test {
protected:
    // The growth table is shared by the whole test program, so the copy taken before a test
    // empties it is what later tests get back.
    void SetUp() override { saved_ = vantor::getGrowthTable(); }
    void TearDown() override { vantor::getGrowthTable() = saved_; }

    // Adds one entry for member 0 and sets its level. The level decides whether the entry counts
    // as taken: addEntry(4, 7, variant, -1, 0) creates an entry that is present but not taken.
    void addEntry(std::int32_t kind, std::int32_t position, std::int32_t prm1, std::int32_t prm2,
                  std::int32_t level) {
        vantor::GrowthTable& table = vantor::getGrowthTable();
        vantor::GrowEntry entry;
        entry.kind = kind;
        entry.position = position;
        entry.member = 0;
        entry.prm1 = prm1;
        entry.prm2 = prm2;
        entry.maxLevel = 1;
        // The index is read before the entry is pushed, when size() still equals the place the
        // entry will get. With the two lines swapped it would point one past the entry.
        table.memberEntries[0].push_back(static_cast<std::int32_t>(table.entries.size()));
        table.entries.push_back(entry);
        // Levels live in the services under the entry's position, not in the table, so a test can
        // take an entry later by writing entryLevel[position].
        services_.growth.entryLevel[position] = static_cast<std::int8_t>(level);
    }

    vantor::GrowthTable saved_;
    vantor::testing_support::RecordingPartyServices services_;
    // Built from services_, so it must be declared after it; members are destroyed in reverse
    // order, which keeps services_ alive until the scope has ended.
    vantor::testing_support::ScopedPartyServices scoped_{services_};
};

TEST_F(PartySkillsGrowthTest, AvailabilityFollowsGrowthThenRowRule) {
    // With no entries at all, growth decides nothing and the first checks see the row rule alone.
    vantor::getGrowthTable() = vantor::GrowthTable{};
    PartyMember member;
    member.index = 0;
    const std::int32_t variant = member.skillIdAt(3);
    const std::int32_t command = member.skillIdAt(2);
    // Row 3 must hold a real skill: the growth entries below name it by id, and -1 stands for no
    // skill.
    ASSERT_GE(variant, 0);

    // At level 0 row 0 is open and row 2 still closed; the loop then shows row 2 open from level 1
    // and row 3 closed up to 99.
    member.level = 0;
    EXPECT_FALSE(member.isSkillAvailable(2));
    EXPECT_TRUE(member.isSkillAvailable(0));
    for (const std::int32_t level : {1, 20, 99}) {
        member.level = level;
        EXPECT_TRUE(member.isSkillAvailable(2));
        EXPECT_FALSE(member.isSkillAvailable(3));
    }

    // An entry not taken decides nothing; a taken kind-4 entry opens the variant.
    addEntry(4, 7, variant, -1, 0);
    EXPECT_FALSE(member.isSkillAvailable(3));
    services_.growth.entryLevel[7] = 1;
    // Back to level 1, so the only change since the loop's first pass is the taken entry, and that
    // is what opens row 3.
    member.level = 1;
    EXPECT_TRUE(member.isSkillAvailable(3));

    // A taken kind-3 entry closes the command it replaces even above its learn level.
    addEntry(3, 8, command, variant, 1);
    // The row rule had row 2 open at 1, 20 and 99, so a closed row at 50 can come only from the
    // entry. Row 3 stays open through the earlier one.
    member.level = 50;
    EXPECT_FALSE(member.isSkillAvailable(2));
    EXPECT_TRUE(member.isSkillAvailable(3));

    EXPECT_FALSE(member.isSkillAvailable(-1));
    // The list has 46 rows, 0 to 45, so 46 is the first number past its end.
    EXPECT_FALSE(member.isSkillAvailable(46));
}

TEST_F(PartySkillsGrowthTest, CollectSkillsListsTheAvailableRowsInOrder) {
    vantor::getGrowthTable() = vantor::GrowthTable{};
    PartyMember member;
    member.index = 0;
    const std::int32_t variant = member.skillIdAt(3);
    member.level = 1;
    std::vector<std::int32_t> low;
    member.collectSkills(low);
    std::vector<std::int32_t> expected;
    // Rebuilds the expected list row by row, which fixes the order as well as the contents.
    for (std::int32_t r = 0; member.isSkillRowValid(r); ++r) {
        if (member.isSkillAvailable(r)) expected.push_back(member.skillIdAt(r));
    }
    EXPECT_EQ(low, expected);
    // Row 3 is closed at level 1, and a count of 0 also shows that no other available row lists
    // the same skill.
    EXPECT_EQ(std::count(low.begin(), low.end(), variant), 0);
    // Appends, and a taken growth entry adds its skill.
    addEntry(4, 7, variant, -1, 1);
    // The -5 is no skill; finding it still in front shows that collectSkills appends.
    std::vector<std::int32_t> grown = {-5};
    member.collectSkills(grown);
    ASSERT_FALSE(grown.empty());
    EXPECT_EQ(grown.front(), -5);
    EXPECT_EQ(std::count(grown.begin(), grown.end(), variant), 1);
    // Two more than before: the -5 and the skill the growth entry opened.
    EXPECT_EQ(grown.size(), low.size() + 2);

    PartyMember stranger;
    // Index 9 names no member with a skill list, so the row count is 0 and the loop adds nothing.
    stranger.index = 9;
    std::vector<std::int32_t> none;
    stranger.collectSkills(none);
    EXPECT_TRUE(none.empty());
}

TEST(PartySkillsRows, RowQueries) {
    PartyMember member;
    member.index = 4;
    EXPECT_TRUE(member.isSkillRowValid(0));
    EXPECT_TRUE(member.isSkillRowValid(45));
    EXPECT_FALSE(member.isSkillRowValid(46));
    EXPECT_FALSE(member.isSkillRowValid(-1));
    EXPECT_EQ(member.skillIdAt(46), -1);
    for (std::int32_t r = 0; r < 46; ++r) {
        EXPECT_EQ(member.skillIdAt(r), vantor::PartyDataManager::skillIdAt(4, r));
        // The first row that holds the skill.
        const std::int32_t first = member.skillRowOf(member.skillIdAt(r));
        // Not an equality, since a skill may sit in several rows; the next check makes sure the
        // earlier row really holds the same skill.
        EXPECT_LE(first, r);
        EXPECT_EQ(member.skillIdAt(first), member.skillIdAt(r));
    }
    // Rows past the end read as -1, yet searching for -1 finds none, because the search stops at
    // the row count.
    EXPECT_EQ(member.skillRowOf(-1), -1);
    EXPECT_EQ(member.skillRowOf(724), -1);

    // Runs past both ends of the list on purpose: isCommandRow gives true for -2 and for 46, since
    // it does not check that the row exists.
    for (std::int32_t r = -2; r < 50; ++r) {
        const bool notCommand = r == 0 || (r >= 14 && r <= 29);
        EXPECT_EQ(PartyMember::isCommandRow(r), !notCommand) << r;
    }

    // Without rows each query ends in its neutral value: -1 for ids, 0 for costs, times and
    // values, false for availability.
    PartyMember stranger;
    stranger.index = 9;
    EXPECT_FALSE(stranger.isSkillRowValid(0));
    EXPECT_EQ(stranger.skillIdAt(0), -1);
    EXPECT_EQ(stranger.skillMpCost(2), 0);
    EXPECT_EQ(stranger.rowWaitTime(2), 0);
    EXPECT_FALSE(stranger.isSkillAvailable(0));
    EXPECT_EQ(stranger.firstSkillWithAction(165), -1);
    EXPECT_EQ(stranger.firstSkillActionValue(165, 0), 0);
}

// Traits 0..3 and effects 0..3 with fixed ranges, so no value depends on a draw.
class PartySkillsItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Destroyed before it is created, so that no rows from another test remain in the shared
        // store.
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        vantor::ItemData& data = vantor::itemData();
        data.traits.resize(4);
        setTrait(0, 19, 20, 20);  // skill cost -20 %
        setTrait(1, 19, 150, 150);
        setTrait(2, 12, 5, 5);
        // Two sub-entries of the same kind, 10 and 5, so this trait counts as 15 and shows that
        // both are summed.
        data.traits[3].PotBase = 19;
        data.traits[3].min = 10;
        data.traits[3].max = 10;
        data.traits[3].PotBase2 = 19;
        data.traits[3].min2 = 5;
        data.traits[3].max2 = 5;

        data.effects.resize(4);
        setEffect(0, 171, 10, 10, 0, 0);  // quality-scaled HP
        setEffect(1, 1, 3, 3, 4, 4);      // not scaled; keyed: key 3 gives 4
        setEffect(2, 1, 2, 2, 9, 9);      // keyed: key 2 gives 9
        setEffect(3, 165, 5, 20, 0, 0);   // adds attribute 20
    }
    void TearDown() override { vantor::ItemData::destroy(); }

    // Fills the first sub-entry and leaves the second as the record's constructor set it.
    void setTrait(std::int32_t t, std::int32_t kind, std::int32_t min, std::int32_t max) {
        vantor::ItemTraitRecord& trait = vantor::itemData().traits[t];
        trait.PotBase = kind;
        trait.min = min;
        trait.max = max;
    }
    // Equal bounds make a value fixed. Effect 3 is the exception with 5 to 20: the attribute is
    // read from its upper bound, so its value is 20.
    void setEffect(std::int32_t e, std::int32_t act, std::int32_t min1, std::int32_t max1,
                   std::int32_t min2, std::int32_t max2) {
        vantor::ItemEffectRecord& effect = vantor::itemData().effects[e];
        effect.actTag = act;
        effect.min_1 = min1;
        effect.max_1 = max1;
        effect.min_2 = min2;
        effect.max_2 = max2;
    }
    // Builds a filled slot with one trait and one effect, -1 meaning none. The id 5 only has to be
    // non-negative; the fixture sets up no item row for it.
    static ItemInstance item(float quality, std::int32_t trait, std::int32_t effect) {
        ItemInstance record;
        record.itemId = 5;
        record.count = 1;
        record.quality = quality;
        record.traits[0] = static_cast<std::int16_t>(trait);
        record.effects[0] = static_cast<std::int16_t>(effect);
        return record;
    }

    vantor::testing_support::RecordingPartyServices services_;
    vantor::testing_support::ScopedPartyServices scoped_{services_};
};

TEST_F(PartySkillsItemTest, MpCostReducedByTraitsAndPlayerBonus) {
    // Makes member 0 the player character, so the bonus applies to it. The bonus is still 0, and
    // the four checks below show the plain costs.
    services_.player = 0;
    PartyMember member;
    member.index = 0;
    EXPECT_EQ(member.skillMpCost(2), 7);
    EXPECT_EQ(member.skillMpCost(5), 40);
    EXPECT_EQ(member.skillMpCost(0), 0);
    EXPECT_EQ(member.skillMpCost(46), 0);

    struct Case {
        std::int32_t trait;  // in the weapon slot, -1 none
        std::int32_t bonus16;
        std::int32_t row;
        std::int32_t expected;
    };
    // Last cases traced: 40 - 3 = 37 without a trait; 5 - 10 = -5 ends at 0; (100 - 150) * 40 /
    // 100 = -20 ends at 0.
    const Case cases[] = {
        {0, 0, 2, 5},                   // 80 % of 7, truncated
        {0, 0, 5, 32},                  // 80 % of 40
        {3, 0, 5, 34},                  // both sub-entries: 15 %
        {0, 3, 2, 2},                   // then the player's bonus
        {-1, 3, 5, 37}, {0, 10, 2, 0},  // never below 0
        {1, 0, 5, 0},                   // a reduction above 100 %
        {2, 0, 5, 40},                  // another trait kind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trait << " " << c.bonus16 << " " << c.row);
        // Both the bonus and the slot are set anew for every case, so none inherits from the one
        // before.
        services_.bonus[16] = c.bonus16;
        member.items[0] = c.trait >= 0 ? item(50.0f, c.trait, -1) : ItemInstance();
        EXPECT_EQ(member.skillMpCost(c.row), c.expected);
    }

    // Another member does not get the player's bonus; a battle item's traits do not count.
    services_.bonus[16] = 3;
    PartyMember other;
    other.index = 2;
    // The plain cost is 8; with the player's bonus of 3 it would be 5.
    EXPECT_EQ(other.skillMpCost(2), 8);
    other.items[4] = item(50.0f, 0, -1);
    EXPECT_EQ(other.skillMpCost(2), 8);
    // Slot 3 is the last that counts, slot 4 above the first that does not. Now 80 * 8 / 100 =
    // 6.4, cut to 6.
    other.items[3] = item(50.0f, 0, -1);
    EXPECT_EQ(other.skillMpCost(2), 6);
    EXPECT_EQ(other.sumTraitValue(19), 20);
    EXPECT_EQ(other.sumTraitValue(12), 0);
}

TEST_F(PartySkillsItemTest, EquipmentPartOfSumsAndChecks) {
    PartyMember member;
    member.index = 9;  // no skill list: only the equipment counts
    member.items[0] = item(100.0f, 2, 0);
    member.items[2] = item(100.0f, -1, 1);
    member.items[3] = item(50.0f, -1, 2);
    member.items[6] = item(100.0f, -1, 0);  // a battle item: only the slot 0..8 checks see it

    // The expected sums rest on these two facts: action 171 is multiplied by the quality factor,
    // action 1 is not.
    ASSERT_TRUE(vantor::isQualityScaledEffectKind(171));
    ASSERT_FALSE(vantor::isQualityScaledEffectKind(1));
    // 12.5 is cut to 12. The item in slot 6 has the same effect; if it counted, the sum would be
    // 24.
    EXPECT_EQ(member.sumActionValue(171, 0), 12);  // 10 x 1.25
    EXPECT_EQ(member.sumActionValue(171, 1), 0);
    EXPECT_EQ(member.sumActionValue(1, 0), 5);  // 3 + 2, unscaled
    // The second values: 4 from slot 2 and 9 from slot 3.
    EXPECT_EQ(member.sumActionValue(1, 1), 13);
    // The key is compared with an effect's first value and the second is what it gives. Keys 0 and
    // 4 match neither effect.
    EXPECT_EQ(member.sumActionValueKeyed(1, 2), 9);
    EXPECT_EQ(member.sumActionValueKeyed(1, 3), 4);
    EXPECT_EQ(member.sumActionValueKeyed(1, 0), 0);
    EXPECT_EQ(member.sumActionValueKeyed(1, 4), 0);

    // Key 3 starts at 1 and gains 4, key 2 is new with 9, and key 8 is left alone.
    vantor::ActionValueMap maps{{3, 1}, {8, 1}};
    member.collectActionMaps(maps, 1);
    EXPECT_EQ(maps, (vantor::ActionValueMap{{2, 9}, {3, 5}, {8, 1}}));

    EXPECT_EQ(member.sumTraitValue(12), 5);
    EXPECT_TRUE(member.hasAction(171));
    EXPECT_TRUE(member.itemsHaveAction(171));
    EXPECT_FALSE(member.skillsHaveAction(171));
    EXPECT_FALSE(member.hasAction(165));
    EXPECT_TRUE(member.hasTrait(2));
    EXPECT_FALSE(member.hasTrait(0));
    EXPECT_TRUE(member.itemsHaveTraitKind(12));
    EXPECT_FALSE(member.itemsHaveTraitKind(19));

    // Only slots 0..3 feed the sums; slots 4..8 still answer the checks.
    member.items[0].clear();
    // Trait 0 and effect 3 now sit in slot 7 alone, and effect 0 in slot 6 alone, so sums and
    // checks must disagree from here on.
    member.items[7] = item(50.0f, 0, 3);
    EXPECT_EQ(member.sumActionValue(171, 0), 0);
    EXPECT_EQ(member.sumTraitValue(19), 0);
    EXPECT_TRUE(member.itemsHaveAction(171));
    EXPECT_TRUE(member.hasAction(165));
    EXPECT_TRUE(member.hasTrait(0));
    EXPECT_TRUE(member.itemsHaveTraitKind(19));
}

TEST_F(PartySkillsItemTest, AttributeListsFromEquipment) {
    PartyMember member;
    member.index = 9;
    // The 4 is there to tell the two collectors apart: the attack list keeps it, the defence list
    // drops it.
    std::vector<std::int32_t> list{4};
    member.collectAttackAttributes(list);
    EXPECT_EQ(list, (std::vector<std::int32_t>{4}));  // appended to, not emptied
    member.collectDefenceAttributes(list);
    EXPECT_TRUE(list.empty());
    // Filled again, because an empty list could not show that collectTurnEffects clears it.
    list = {1, 2};
    member.collectTurnEffects(list);
    EXPECT_TRUE(list.empty());

    // An attribute above 17 is a defence attribute, mapped through the turn-effect table.
    member.items[1] = item(50.0f, -1, 3);
    // The same effect in slot 5 must add nothing, as that slot lies outside the four equipment
    // slots.
    member.items[5] = item(50.0f, -1, 3);
    member.collectAttackAttributes(list);
    EXPECT_TRUE(list.empty());
    member.collectDefenceAttributes(list);
    // Attribute 20 goes to the defence list and was absent from the attack list above.
    EXPECT_EQ(list, (std::vector<std::int32_t>{20}));
    member.collectTurnEffects(list);
    EXPECT_EQ(list, (std::vector<std::int32_t>{vantor::turnEffectIndex(20)}));

    std::vector<vantor::UseEffectRecord> granted;
    member.collectEquipGrantedEffects(granted);
    // The list started empty and stays so: the worn effect adds an attribute but grants no use
    // effect.
    EXPECT_TRUE(granted.empty());
}

}  // namespace
