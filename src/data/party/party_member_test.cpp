// Party members over a small item store filled in code and recording services: the stat
// recalculation as a table of scenarios, passives opened and closed by growth, experience and
// levels with the growth overflow, parameter clamps, item slots and the shared slots.
#include "data/party/party_member.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_records.h"
#include "data/items/item_services_test_support.h"
#include "data/items/item_use_effects.h"
#include "data/party/growth.h"
#include "data/party/party_data.h"
#include "data/party/party_services.h"
#include "data/party/party_services_test_support.h"
#include "data/tables/skill_data.h"
#include "platform/win32/win32.h"
#include "data/kinds/effect_kind_table.h"

namespace {

using vantor::ItemData;
using vantor::ItemInstance;
using vantor::partyBaseParam;
using vantor::partyBonusParam;
using vantor::partyFinalParam;
using vantor::PartyMember;
using vantor::testing_support::RecordingItemServices;
using vantor::testing_support::RecordingPartyServices;
using vantor::testing_support::ScopedItemServices;
using vantor::testing_support::ScopedPartyServices;

// Items of the store.
constexpr std::int32_t kPmHeavy = 1;     // equipment: DEF 5, DamageMin -1500
constexpr std::int32_t kPmTrinket = 2;   // equipment without static values
constexpr std::int32_t kPmPotion = 3;    // a battle item
// The level is set in the store's row during SetUp; sumEquipLevels is the query that reads it in
// these tests.
constexpr std::int32_t kPmLevelled = 4;  // equipment of item level 7

// Effects of the store: (action, first range, second range), both bounds equal.
enum PmEffect : std::int16_t {
    kPmBalanced,       // 194
    kPmSpecialAtk,     // 195 t 0, 30 %
    kPmSpecialDef,     // 195 t 1, 30 %
    kPmSpecialSpd,     // 195 t 2, 30 %
    kPmConvertAtkDef,  // 327: 50 % of ATK into parameter 7 (DEF)
    kPmLevelProp,      // 196: 10
    kPmParamProp,      // 164: 50 % of parameter 3 (base HP)
    kPmHpMp,           // 186: 25
    kPmDefDown,        // 175: -50
    kPmBonusExp,       // 181: 50, 310: 20 (stats 32 and 31)
    kPmAtkUp,          // 174: 12
    // Sizes both the row table and the effect store. An enumerator's value is also its effect id,
    // so new effects go above this line.
    kPmEffectCount
};

// One action with its two values, then a second action with one value; -1 in act2 means there is
// no second action.
struct PmEffectRow {
    std::int32_t act, first, second, act2, first2;
};
// Rows are matched to the enumerators by position, so the two orders must agree. A missing last
// row would still compile and be filled with zeros.
constexpr PmEffectRow kPmEffectRows[kPmEffectCount] = {
    {194, 1, 0, -1, 0},   {195, 0, 30, -1, 0},   {195, 1, 30, -1, 0}, {195, 2, 30, -1, 0},
    {327, 7, 50, -1, 0},  {196, 10, 0, -1, 0},   {164, 3, 50, -1, 0}, {186, 25, 0, -1, 0},
    {175, -50, 0, -1, 0}, {181, 50, 0, 310, 20}, {174, 12, 0, -1, 0},
};

// Base block of the scenario member: HP 30, MP 20, LP 10, ATK 15, DEF 25, SPD 35, DMG 2..4.
constexpr std::int32_t kPmBase[8] = {30, 20, 10, 15, 25, 35, 2, 4};

// Builds a filled slot with one use left. Effects past the fourth are dropped, and places not
// given keep the constructor's value.
ItemInstance pmItem(std::int32_t id, std::vector<std::int16_t> effects) {
    ItemInstance item;
    item.itemId = static_cast<std::int16_t>(id);
    item.quality = 50.0f;  // quality factor 1
    item.count = 1;
    item.uses = 1;
    for (std::size_t n = 0; n < effects.size() && n < 4; ++n) item.effects[n] = effects[n];
    return item;
}

class PartyMemberTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed gives each test the same random sequence, whatever ran before it.
        win32::srand(7);
        ItemData::destroy();
        ItemData::create();
        std::vector<vantor::ItemRecord>& rows = vantor::itemData().items;
        // Five rows for the ids 0 to 4; the named items start at 1.
        rows.resize(5);
        rows[kPmHeavy].UseType = 2;
        rows[kPmHeavy].DEF = 5;
        rows[kPmHeavy].DamageMin = -1500;
        rows[kPmTrinket].UseType = 2;
        rows[kPmPotion].UseType = 0;
        rows[kPmLevelled].UseType = 2;
        rows[kPmLevelled].level = 7;
        std::vector<vantor::ItemEffectRecord>& effects = vantor::itemData().effects;
        effects.resize(kPmEffectCount);
        for (std::size_t n = 0; n < effects.size(); ++n) {
            const PmEffectRow& row = kPmEffectRows[n];
            vantor::ItemEffectRecord& e = effects[n];
            e.actTag = row.act;
            // Equal bounds leave a draw nothing to choose, so each effect has exactly the value
            // from its row.
            e.min_1 = e.max_1 = row.first;
            e.min_2 = e.max_2 = row.second;
            e.actTag2 = row.act2;
            e.min_3 = e.max_3 = row.first2;
            e.min_4 = e.max_4 = 0;
        }
        // Emptied before every test, so growth opens or closes no skill unless a test adds
        // entries.
        vantor::getGrowthTable() = vantor::GrowthTable{};
    }
    void TearDown() override {
        // Some tests fill the table, so it is emptied again for whatever runs next. The store goes
        // too.
        vantor::getGrowthTable() = vantor::GrowthTable{};
        ItemData::destroy();
    }

    // A member without a skill list: index 9, level 1, the scenario base block.
    static PartyMember pmScenarioMember(std::int32_t index, std::int32_t level) {
        PartyMember member;
        member.index = index;
        member.level = level;
        // Fills the base values alone; the finals follow when the caller runs recalcParams. Index
        // 9 has no skill list, while the scenarios for members 1 and 2 use level 0 to keep skills
        // out.
        for (std::int32_t p = 0; p < 8; ++p) member.params[partyBaseParam(p)] = kPmBase[p];
        return member;
    }

    // A member of the party tables at a level, its level stats, no items.
    static PartyMember pmTableMember(std::int32_t index, std::int32_t level) {
        PartyMember member;
        member.index = index;
        member.level = level;
        // Puts the member exactly on the threshold of its level, so a query about the next level
        // sees the full gap.
        member.exp = PartyMember::expForLevel(level);
        for (std::int32_t n = 3; n <= 10; ++n) {
            member.params[n] = vantor::PartyDataManager::levelStat(index, level, n);
        }
        // Recalculated before restoring, because the current HP, MP and LP are filled up to the
        // final values.
        member.recalcParams();
        member.restoreAll();
        return member;
    }

    RecordingPartyServices party;
    RecordingItemServices itemServices;
    // The scopes take references to the two services above, so they must stay declared after them.
    // Destruction runs in reverse and ends the scopes first.
    ScopedPartyServices partyScope{party};
    ScopedItemServices itemScope{itemServices};
};

struct PmSlotItem {
    std::int32_t slot;
    std::int32_t item;
    std::vector<std::int16_t> effects;
};

// One run of recalcParams: who the member is, what the services answer, what it carries, and the
// outcome. Only finals that differ are listed; the others are expected at the base value, or at 0
// from stat 8 on.
struct PmScenario {
    const char* name;
    std::int32_t index;
    std::int32_t level;
    // The party index the services report as the player character; the bonus values apply when it
    // equals index.
    std::int32_t player;
    std::array<std::int32_t, 7> doll;
    // Answers of the services by bonus number, while bonusBlock is written straight into the
    // member's own bonus words.
    std::vector<std::pair<std::int32_t, std::int32_t>> bonusValues;  // (bonus value, v)
    std::vector<std::pair<std::int32_t, std::int32_t>> bonusBlock;   // (stat, v)
    std::vector<PmSlotItem> items;
    // Current HP, MP and LP before the run; expectCurrent holds the same three afterwards.
    std::array<std::int32_t, 3> current;
    std::vector<std::pair<std::int32_t, std::int32_t>> finals;  // (stat, v); others the base
    std::array<std::int32_t, 3> expectCurrent;
};

TEST_F(PartyMemberTest, RecalcScenarios) {
    // Specialising moves a cut share of the other two stats. Into DEF: 30 % of ATK 15 is 4 and of
    // SPD 35 is 10, giving 11, 25 + 14 = 39 and 25. Balancing gives each of the three their mean,
    // (15 + 25 + 35) / 3 = 25. The level case gives ATK 15 + 10 + 7 = 32, with the 7 cut from 7.5.
    const std::vector<PmScenario> scenarios = {
        {"new member with base HP 30", 9, 1, 0, {}, {}, {}, {}, {30, 20, 10}, {}, {30, 20, 10}},
        // Balance in slot 3 still wins over the specialisation of slot 2.
        {"balance skips specialisation",
         9,
         1,
         0,
         {},
         {},
         {},
         {{2, kPmTrinket, {kPmSpecialAtk}}, {3, kPmTrinket, {kPmBalanced}}},
         {30, 20, 10},
         {{3, 25}, {4, 25}, {5, 25}},
         {30, 20, 10}},
        // 25 x 30 % = 7 and 35 x 30 % = 10 (not 60 x 30 % = 18).
        {"specialise into ATK",
         9,
         1,
         0,
         {},
         {},
         {},
         {{3, kPmTrinket, {kPmSpecialAtk}}},
         {30, 20, 10},
         {{3, 32}, {4, 18}, {5, 25}},
         {30, 20, 10}},
        {"specialise into DEF",
         9,
         1,
         0,
         {},
         {},
         {},
         {{2, kPmTrinket, {kPmSpecialDef}}},
         {30, 20, 10},
         {{3, 11}, {4, 39}, {5, 25}},
         {30, 20, 10}},
        {"specialise into SPD",
         9,
         1,
         0,
         {},
         {},
         {},
         {{2, kPmTrinket, {kPmSpecialSpd}}},
         {30, 20, 10},
         {{3, 11}, {4, 18}, {5, 46}},
         {30, 20, 10}},
        // A battle item's convert: 50 % of ATK 15 is 7, moved to DEF.
        {"convert from a battle item",
         9,
         1,
         0,
         {},
         {},
         {},
         {{6, kPmPotion, {kPmConvertAtkDef}}},
         {30, 20, 10},
         {{3, 8}, {4, 32}},
         {30, 20, 10}},
        // The equipment pass adds the value 10 to ATK, DEF, SPD; then 10 x level 5 = 50 % of each
        // base.
        {"level proportion",
         9,
         5,
         0,
         {},
         {},
         {},
         {{2, kPmTrinket, {kPmLevelProp}}},
         {30, 20, 10},
         {{3, 32}, {4, 47}, {5, 62}},
         {30, 20, 10}},
        // The equipment pass adds the parameter number 3; then 50 % of parameter 3 (30) to each.
        {"parameter proportion",
         9,
         1,
         0,
         {},
         {},
         {},
         {{3, kPmTrinket, {kPmParamProp}}},
         {30, 20, 10},
         {{3, 33}, {4, 43}, {5, 53}},
         {30, 20, 10}},
        // (75 x 30 + 25 x 20) / 100 = 27, (75 x 20 + 25 x 30) / 100 = 22.
        {"HP and MP exchange",
         9,
         1,
         0,
         {},
         {},
         {},
         {{2, kPmTrinket, {kPmHpMp}}},
         {30, 20, 10},
         {{0, 27}, {1, 22}},
         {27, 20, 10}},
        // Member 1 at level 0 (no skill rows open but the basic attack).
        {"member 1 doll-making values",
         1,
         0,
         0,
         {1, 2, 3, 4, 5, 6, 7},
         {},
         {},
         {},
         {30, 20, 10},
         {{0, 31}, {1, 22}, {3, 18}, {4, 29}, {5, 40}, {6, 8}, {7, 11}},
         {30, 20, 10}},
        {"doll-making values only for member 1",
         2,
         0,
         0,
         {1, 2, 3, 4, 5, 6, 7},
         {},
         {},
         {},
         {30, 20, 10},
         {},
         {30, 20, 10}},
        {"player character's positive bonuses",
         2,
         0,
         2,
         {},
         {{4, 5}, {7, -3}, {8, 4}, {38, 9}},
         {},
         {},
         {30, 20, 10},
         {{0, 35}, {4, 29}},
         {30, 20, 10}},
        {"bonuses only for the player character",
         2,
         0,
         3,
         {},
         {{4, 5}, {8, 4}},
         {},
         {},
         {30, 20, 10},
         {},
         {30, 20, 10}},
        {"stats 31..34 end at 0",
         9,
         1,
         0,
         {},
         {},
         {{31, 5}, {33, 40}, {34, 1}},
         {{0, kPmTrinket, {kPmBonusExp}}},
         {30, 20, 10},
         {},
         {30, 20, 10}},
        // DEF 25 + (5 - 50) = -20, DMG_MIN 2 - 1500; bonus block pushes the outer bounds.
        {"lower and upper bounds",
         9,
         1,
         0,
         {},
         {},
         {{29, 1500}, {30, 150}, {11, -150}, {8, 2000}},
         {{1, kPmHeavy, {kPmDefDown}}},
         {30, 20, 10},
         {{4, 1}, {6, -999}, {29, 999}, {30, 100}, {11, -100}, {8, 999}},
         {30, 20, 10}},
        {"current values held", 9, 1, 0, {}, {}, {}, {}, {500, -5, 999}, {}, {30, 0, 10}},
        {"current HP at 0 raised to 1", 9, 1, 0, {}, {}, {}, {}, {0, 3, 4}, {}, {1, 3, 4}},
    };

    for (const PmScenario& sc : scenarios) {
        SCOPED_TRACE(sc.name);
        party.player = sc.player;
        party.doll = sc.doll;
        // The services outlive a single scenario, so bonuses of the one before must be wiped
        // before the new ones are set.
        party.bonus.fill(0);
        for (const auto& [n, v] : sc.bonusValues) party.bonus[static_cast<std::size_t>(n)] = v;
        PartyMember member = pmScenarioMember(sc.index, sc.level);
        for (const auto& [p, v] : sc.bonusBlock) member.params[partyBonusParam(p)] = v;
        for (const PmSlotItem& slot : sc.items) {
            member.items[slot.slot] = pmItem(slot.item, slot.effects);
        }
        // Set before the recalculation, which holds them to the new limits: 500 HP ends at 30, -5
        // MP at 0, and 0 HP at 1. In the exchange case HP drops to the new maximum of 27, while MP
        // stays at 20 below its maximum of 22.
        for (std::int32_t n = 0; n < 3; ++n) member.params[n] = sc.current[n];

        member.recalcParams();

        // Starts from zeros, lays the base block over the first eight stats, then the scenario's
        // own finals over both.
        std::array<std::int32_t, vantor::kPartyStats> expected{};
        for (std::int32_t p = 0; p < 8; ++p) expected[p] = kPmBase[p];
        for (const auto& [p, v] : sc.finals) expected[static_cast<std::size_t>(p)] = v;
        // Compares every stat, so a change the scenario does not list fails as well.
        for (std::int32_t p = 0; p < vantor::kPartyStats; ++p) {
            EXPECT_EQ(member.params[partyFinalParam(p)], expected[static_cast<std::size_t>(p)])
                << "stat " << p;
        }
        for (std::int32_t n = 0; n < 3; ++n) {
            EXPECT_EQ(member.params[n], sc.expectCurrent[n]) << "current " << n;
        }
        // The recalculation must leave the member's lock free.
        EXPECT_FALSE(member.lock.isHeld());
    }
}

// The change an available passive skill makes to the final stats of a member without items,
// by the rule of each entry's action; false for a skill that is no passive, draws from a range
// or reads a final stat.
bool pmPassiveDelta(const PartyMember& member, std::int32_t skill,
                    std::array<std::int64_t, vantor::kPartyStats>& delta) {
    // Cleared before the first return, so a caller never sees amounts left from another skill.
    delta.fill(0);
    const vantor::SkillRecord* record = vantor::skillRecord(skill);
    if (record == nullptr || record->type != 0) return false;
    for (const vantor::ItemEffectEntry& e : record->effects) {
        // A negative kind is an empty entry of the record, not a reason to give up on the skill.
        if (e.kind < 0) continue;
        // With unequal bounds the amount could differ from run to run, so no fixed change can be
        // expected.
        if (e.min != e.max || e.min2 != e.max2) return false;
        // One action may feed several stats, so each stat's own list of actions is searched.
        for (std::int32_t p = 0; p < vantor::kPartyStats; ++p) {
            const std::vector<std::int32_t>& list = vantor::equipParamActions(p);
            if (std::find(list.begin(), list.end(), e.kind) == list.end()) continue;
            std::int64_t& d = delta[static_cast<std::size_t>(p)];
            const std::int64_t base = member.params[partyBaseParam(p)];
            switch (e.kind) {
                case 164:
                    // The entry names a parameter by number. A final stat is rejected, since the
                    // recalculation itself changes it and the share could not be computed
                    // beforehand.
                    if (e.min < 0 || e.min >= partyFinalParam(0)) return false;
                    // The second value is a percentage: 50 of a parameter at 30 adds 15.
                    d += std::int64_t{member.params[e.min]} * e.min2 / 100;
                    break;
                case 196:
                    // Value times level, as a percentage of the stat's base: base 15 at level 5
                    // with value 10 adds 15 * 5 * 10 / 100 = 7.
                    d += base * member.level * e.min / 100;
                    break;
                case 288:
                    // This action carries two amounts: stat 6 takes the first, another stat that
                    // lists it takes the second.
                    d += p == 6 ? e.min : e.min2;
                    break;
                default:
                    d += e.min;
                    break;
            }
        }
    }
    return true;
}

// Every passive row of every member, held once in its list: a learn entry opens a row closed
// by its own rule, an overwrite entry closes an open one; the finals move by the rule's amount.
TEST_F(PartyMemberTest, PassivesOpenedOrClosedByGrowth) {
    struct Case {
        const char* name;
        std::int32_t level;
        // Rows whose own rule gives the other answer at this level are skipped, so the flip can
        // come from the growth entry alone.
        bool openByRule;
        std::int32_t kind;  // 4 opens prm1, 3 closes prm1
        // Opening a passive adds its amount to the finals, closing it takes the same amount away.
        std::int64_t sign;
    };
    const Case cases[] = {{"opened by a learn entry", 5, false, 4, 1},
                          {"closed by an overwrite entry", 20, true, 3, -1}};
    // No member is the player character, so no player bonuses mix into the finals.
    party.player = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t checked = 0;
        for (std::int32_t m = 0; m < vantor::kPartyMembers; ++m) {
            const std::int32_t rows = vantor::PartyDataManager::skillRowCount(m);
            for (std::int32_t r = 0; r < rows; ++r) {
                const std::int32_t skill = vantor::PartyDataManager::skillIdAt(m, r);
                if (vantor::PartyDataManager::skillRowOpen(m, r, c.level) != c.openByRule) continue;
                // Counts the rows that hold the skill. Growth works by skill id, so a skill held
                // twice would change two rows at once and move the finals by double the amount.
                std::int32_t held = 0;
                for (std::int32_t q = 0; q < rows; ++q) {
                    if (vantor::PartyDataManager::skillIdAt(m, q) == skill) ++held;
                }
                // The table may still hold the entry of the previous row, but its level is back at
                // 0, so it does not affect this member.
                PartyMember member = pmTableMember(m, c.level);
                std::array<std::int64_t, vantor::kPartyStats> delta{};
                if (held != 1 || !pmPassiveDelta(member, skill, delta)) continue;
                SCOPED_TRACE(m * 1000 + r);
                // Counts the rows that passed all filters; the check after the loops fails if
                // there were none, so the test cannot pass by skipping everything.
                ++checked;

                vantor::GrowthTable& table = vantor::getGrowthTable();
                table = vantor::GrowthTable{};
                vantor::GrowEntry entry;
                entry.kind = c.kind;
                entry.position = 5;
                entry.member = m;
                entry.prm1 = skill;
                entry.prm2 = -1;
                table.entries.push_back(entry);
                // The table was just emptied, so the new entry has index 0.
                table.memberEntries[m].push_back(0);

                // Not taken: nothing changes.
                const PartyMember before = member;
                // Besides the untaken entry, this shows that a second recalculation on unchanged
                // input leaves all parameters as they were.
                member.recalcParams();
                for (std::int32_t n = 0; n < vantor::kPartyParams; ++n) {
                    ASSERT_EQ(member.params[n], before.params[n]) << n;
                }
                // Level 1 at the entry's position makes it taken. It is reset right after the
                // recalculation, before any check, so the next row starts from an untaken state.
                party.growth.entryLevel[5] = 1;
                member.recalcParams();
                party.growth.entryLevel[5] = 0;
                for (std::int32_t p = 0; p < vantor::kPartyStats; ++p) {
                    // Stats from 31 up end at 0 after every recalculation, whatever a passive adds
                    // to them, so the delta is left out there.
                    const std::int64_t expected =
                        p >= 31 ? 0
                                : before.params[partyFinalParam(p)] +
                                      c.sign * delta[static_cast<std::size_t>(p)];
                    EXPECT_EQ(member.params[partyFinalParam(p)], expected) << "stat " << p;
                }
            }
        }
        EXPECT_GT(checked, 0);
    }
}

TEST_F(PartyMemberTest, InitMemberStartsFromTheInitialRow) {
    PartyMember& member = party.members[0];
    // Both marks are raised first; otherwise the zeros expected below would prove nothing.
    member.newMark = 1;
    member.joined = 1;
    member.initMember(0);
    EXPECT_EQ(member.index, 0);
    EXPECT_EQ(member.level, 1);
    EXPECT_EQ(member.exp, 0);
    // A new member counts its first level as gained, so this starts at 1, not 0.
    EXPECT_EQ(member.levelsGained, 1);
    EXPECT_EQ(member.newMark, 0);
    EXPECT_EQ(member.joined, 0);
    EXPECT_EQ(member.params[partyBaseParam(0)], 30);
    EXPECT_EQ(member.params[partyFinalParam(0)], 30);
    // Current values start at the base maxima (HP 30, MP 36, LP 20).
    EXPECT_EQ(member.params[0], 30);
    EXPECT_EQ(member.params[1], 36);
    EXPECT_EQ(member.params[2], 20);
    EXPECT_EQ(member.items[0].itemId, 576);
    EXPECT_EQ(member.items[1].itemId, 686);
    // The initial row fills slots 0 and 1; slot 2 stays empty with id -1.
    EXPECT_EQ(member.items[2].itemId, -1);
}

TEST_F(PartyMemberTest, GainExpPastTheCapFeedsTheGrowthAccumulator) {
    const std::int32_t cap20 = PartyMember::expForLevel(20);
    ASSERT_GT(cap20, 0);
    PartyMember& member = party.members[3];
    // Experience stops at the level-20 threshold and the 2345 beyond it goes to the accumulator.
    // That is less than the 2500 a growth point costs, so no point is earned yet.
    member.gainExp(cap20 + 2345);
    EXPECT_EQ(member.exp, cap20);
    // gainExp adds experience but does not raise the level; addExp does that and returns the
    // levels gained, 20 - 1 = 19.
    EXPECT_EQ(member.level, 1);
    EXPECT_EQ(party.growth.accumulator[3], 2345);
    EXPECT_EQ(party.growth.earnedPoints[3], 0);
    EXPECT_EQ(member.addExp(nullptr, false), 19);
    EXPECT_EQ(member.level, 20);

    // A cap bonus of 5 moves the cap to level 25; negative gains end at 0.
    party.bonus[2] = 5;
    // The member already stands at the level-20 threshold, so this gain goes well past the one for
    // 25 and is held there.
    member.gainExp(PartyMember::expForLevel(25));
    EXPECT_EQ(member.exp, PartyMember::expForLevel(25));
    member.gainExp(-2000000);
    EXPECT_EQ(member.exp, 0);
}

// Experience above the cap turns into points at 2500 each: 10000 gives 4 and 700000 gives 280,
// both without a rest. With a raised cap, the levels reached past 20 give one point each, so level
// 25 gives 5 and level 99 gives 79.
TEST_F(PartyMemberTest, SetLevelTable) {
    struct Case {
        const char* name;
        // Added to the base cap of 20: 5 allows level 25, and 79 allows 99.
        std::int32_t capBonus;
        std::int32_t target;
        std::int32_t level, points, accumulator;
    };
    const Case cases[] = {
        // 10000 between the level-20 and level-30 thresholds: 4 points.
        {"30 without a cap bonus", 0, 30, 20, 4, 0},
        // 700000 over the cap in full width: 280 points, nothing left.
        {"99 without a cap bonus", 0, 99, 20, 280, 0},
        // Levels past 20 give a point each.
        {"25 with a cap bonus of 5", 5, 25, 25, 5, 0},
        {"150 as 99 with the cap at 99", 79, 150, 99, 79, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh services for each case, so points and accumulator start from zero instead of
        // adding up over the table.
        RecordingPartyServices fresh;
        ScopedPartyServices scope(fresh);
        fresh.bonus[2] = c.capBonus;
        PartyMember& member = fresh.members[4];
        member.setLevel(c.target);
        EXPECT_EQ(member.level, c.level);
        // The member ends exactly on the threshold of the level it reached, with nothing carried
        // in its own experience.
        EXPECT_EQ(member.exp, PartyMember::expForLevel(c.level));
        EXPECT_EQ(fresh.growth.earnedPoints[4], c.points);
        EXPECT_EQ(fresh.growth.accumulator[4], c.accumulator);
        // setLevel also refills HP and MP; LP is not part of that query and is compared
        // separately.
        EXPECT_TRUE(member.isHpMpFull());
        EXPECT_EQ(member.params[2], member.params[partyFinalParam(2)]);
    }

    RecordingPartyServices twin;
    ScopedPartyServices scope(twin);
    // setLevel (150) leaves exactly what setLevel (99) leaves.
    twin.bonus[2] = 79;
    twin.members[5].setLevel(150);
    // The second member takes index 5 as well, so both read the same level tables; with different
    // indices the parameters could differ for that reason alone.
    twin.members[6].index = 5;
    twin.members[6].setLevel(99);
    EXPECT_EQ(twin.members[5].level, twin.members[6].level);
    EXPECT_EQ(twin.members[5].exp, twin.members[6].exp);
    // Compares the whole parameter array: current values, base, bonus and finals.
    for (std::int32_t n = 0; n < vantor::kPartyParams; ++n) {
        EXPECT_EQ(twin.members[5].params[n], twin.members[6].params[n]) << n;
    }

    // A level at or below the current one changes nothing.
    PartyMember& member = twin.members[7];
    member.setLevel(12);
    const PartyMember before = member;
    // Level 12 is the current level and 3 lies below it. Neither call may touch level, experience
    // or the count of levels gained.
    member.setLevel(12);
    member.setLevel(3);
    EXPECT_EQ(member.level, before.level);
    EXPECT_EQ(member.exp, before.exp);
    EXPECT_EQ(member.levelsGained, before.levelsGained);
}

TEST_F(PartyMemberTest, Level20AchievementOnlyForThePlayerCharacterAtExactly20) {
    struct Case {
        std::int32_t member, capBonus, target;
        bool unlocked;
    };
    // The level reached counts, not the target: 30 without a bonus stops at 20 and unlocks, while
    // 25 with a bonus of 5 goes past 20 and does not. Member 1 reaches 20 but is not the player
    // character.
    const Case cases[] = {{0, 0, 20, true},
                          {0, 0, 19, false},
                          {1, 0, 20, false},
                          {0, 5, 25, false},
                          {0, 0, 30, true}};
    for (const Case& c : cases) {
        // Packs member and target into one number, so 1020 in a failure means member 1 with target
        // 20.
        SCOPED_TRACE(c.member * 1000 + c.target);
        RecordingPartyServices fresh;
        ScopedPartyServices scope(fresh);
        fresh.player = 0;
        fresh.bonus[2] = c.capBonus;
        fresh.members[static_cast<std::size_t>(c.member)].setLevel(c.target);
        const std::vector<std::int32_t> expected =
            c.unlocked ? std::vector<std::int32_t>{34} : std::vector<std::int32_t>{};
        // Compares the whole list, so unlocking the same achievement twice would fail too.
        EXPECT_EQ(fresh.achievements, expected);
    }
}

TEST_F(PartyMemberTest, ExperienceQueries) {
    PartyMember member = pmTableMember(2, 5);
    // The member sits on the level-5 threshold, so the gap to level 6 is the whole step; one point
    // less must not be enough.
    const std::int32_t to6 = PartyMember::expForLevel(6) - member.exp;
    EXPECT_EQ(member.expToNext(), to6);
    EXPECT_FALSE(member.canLevelUp());
    EXPECT_FALSE(member.canLevelUpWith(to6 - 1));
    EXPECT_TRUE(member.canLevelUpWith(to6));
    EXPECT_EQ(member.levelsGainedWith(to6), 1);
    // From level 5 to the cap of 20 is 15. Added to the member's experience, this value would pass
    // the 32-bit maximum.
    EXPECT_EQ(member.levelsGainedWith(2147483647), 15);  // capped at 20, no overflow

    PartyMember capped = pmTableMember(2, 20);
    // At level 20 there is nothing left to earn, yet atLevelCap stays false until event 207 is
    // set.
    EXPECT_EQ(capped.expToNext(), 0);
    EXPECT_FALSE(capped.atLevelCap());
    party.events.insert(207);
    EXPECT_TRUE(capped.atLevelCap());
    // The event alone is not enough: this member is still at level 5.
    EXPECT_FALSE(member.atLevelCap());

    member.setExp(5000000);
    // setExp holds its value between 0 and 999999.
    EXPECT_EQ(member.exp, 999999);
    member.setExp(-1);
    EXPECT_EQ(member.exp, 0);
}

TEST_F(PartyMemberTest, ParametersAndTheirClamps) {
    PartyMember member = pmScenarioMember(9, 1);
    member.recalcParams();
    member.restoreAll();
    // An untouched copy, from which the later groups start, so the changes made to member below do
    // not reach them.
    const PartyMember fresh = member;

    // Valid words are 0 to 107. Outside them getParam gives -1, and setParam and addParam give 0.
    EXPECT_EQ(member.getParam(-1), -1);
    EXPECT_EQ(member.getParam(108), -1);
    EXPECT_EQ(member.setParam(108, 5), 0);
    EXPECT_EQ(member.addParam(-1, 5), 0);
    // For the current values the return is what stood there before: both checks give 30 here, but
    // setting MP to -4 returns 20 and stores 0.
    EXPECT_EQ(member.setParam(0, 500), 30);
    EXPECT_EQ(member.params[0], 30);
    EXPECT_EQ(member.setParam(1, -4), 20);
    EXPECT_EQ(member.params[1], 0);
    EXPECT_EQ(member.addParam(2, -3), 10);
    EXPECT_EQ(member.params[2], 7);
    // Word 50 is no current value: it is stored without a stat's limit, and the return is the new
    // value.
    EXPECT_EQ(member.setParam(50, 77), 77);
    EXPECT_EQ(member.params[50], 77);
    EXPECT_EQ(member.addParam(50, 2147483647), 2147483647);  // held, no overflow

    // Bonus words 38..45 only, and no recalculation.
    PartyMember bonus = fresh;
    // 46 and 37 lie just outside the bonus words on either side, so both calls must leave all
    // parameters alone.
    bonus.addBonusParam(46, 5);
    bonus.addBonusParam(37, 5);
    for (std::int32_t n = 0; n < vantor::kPartyParams; ++n) {
        EXPECT_EQ(bonus.params[n], fresh.params[n]) << n;
    }
    bonus.addBonusParam(41, 5);
    EXPECT_EQ(bonus.params[41], 5);
    // The final stat still shows the base of 15; the new bonus of 5 would show only after
    // recalcParams.
    EXPECT_EQ(bonus.params[partyFinalParam(3)], 15);

    struct Heal {
        const char* name;
        // A pointer to the member function lets one table drive all heal and set calls, since they
        // share a signature.
        void (PartyMember::*op)(std::int32_t);
        std::int32_t word, start, v, expected;
    };
    // The limits are the finals of the scenario member, HP 30, MP 20 and LP 10. HP goes no lower
    // than 1, MP no lower than 0. The LP case adds the largest 32-bit value to 5, which must be
    // held rather than wrap.
    const Heal heals[] = {
        {"healHp over", &PartyMember::healHp, 0, 10, 50, 30},
        {"healHp below 1", &PartyMember::healHp, 0, 10, -50, 1},
        {"healMp", &PartyMember::healMp, 1, 5, 7, 12},
        {"healMp below 0", &PartyMember::healMp, 1, 5, -7, 0},
        {"healLp over", &PartyMember::healLp, 2, 5, 2147483647, 10},
        {"setHp 0", &PartyMember::setHp, 0, 10, 0, 1},
        {"setHp over", &PartyMember::setHp, 0, 10, 31, 30},
        {"setMp", &PartyMember::setMp, 1, 10, -1, 0},
        {"setLp", &PartyMember::setLp, 2, 1, 9, 9},
    };
    for (const Heal& h : heals) {
        SCOPED_TRACE(h.name);
        // Each case gets its own copy, so the start value is the only difference from the fresh
        // member.
        PartyMember m = fresh;
        m.params[h.word] = h.start;
        (m.*h.op)(h.v);
        EXPECT_EQ(m.params[h.word], h.expected);
    }

    struct Damage {
        std::int32_t start;
        float x;
        std::int32_t expected;
    };
    // Final HP 30: 10 % is 3; 100 % of a member at 10 ends at 1, as does one at 0 or below.
    const Damage damages[] = {{30, 10.0f, 27}, {10, 100.0f, 1},  {0, 10.0f, 1},
                              {-5, -50.0f, 1}, {20, -50.0f, 30}, {30, 1.0e30f, 1}};
    // A negative percentage heals: 20 with -50 % gains 15 and is held at 30. A member at -5 gets
    // no healing and ends at 1. The 1.0e30 case gives an amount far beyond 32 bits and must still
    // end at 1.
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.x);
        PartyMember m = fresh;
        m.params[0] = d.start;
        m.damageHpPercent(d.x);
        EXPECT_EQ(m.params[0], d.expected);
    }

    EXPECT_TRUE(fresh.isHpMpFull());
    PartyMember low = fresh;
    low.params[1] = 3;
    // Only MP was lowered, so the HP query stays true while the combined one turns false.
    EXPECT_TRUE(low.isHpFull());
    EXPECT_FALSE(low.isHpMpFull());
    low.params[partyBaseParam(20)] = -7;
    // Copies the base as it stands: the -7 arrives in the final unchanged, without a lower bound.
    low.copyBaseToFinal();
    EXPECT_EQ(low.params[partyFinalParam(20)], -7);
    EXPECT_EQ(low.params[partyFinalParam(3)], 15);
}

TEST_F(PartyMemberTest, ItemSlotsAndTheSharedSlots) {
    PartyMember& leader = party.members[0];
    PartyMember& other = party.members[1];
    const ItemInstance sword = pmItem(kPmTrinket, {kPmAtkUp});
    const ItemInstance shared = pmItem(kPmPotion, {});
    party.shared[0] = shared;

    // Slots 9..13 name the shared slots for member 0 only.
    EXPECT_EQ(leader.getItemSlot(9), &party.shared[0]);
    // Slot 9 is shared[0] and slot 13 is shared[4], so 14 is the first number without a slot.
    EXPECT_EQ(leader.getItemSlot(13), &party.shared[4]);
    EXPECT_EQ(leader.getItemSlot(14), nullptr);
    EXPECT_EQ(leader.getItemSlot(-1), nullptr);
    EXPECT_EQ(other.getItemSlot(9), nullptr);
    EXPECT_EQ(leader.itemIdInSlot(9), kPmPotion);
    EXPECT_EQ(other.itemIdInSlot(9), -1);
    // The slot holds a potion, as the id query shows, yet this one answers false for a shared
    // slot.
    EXPECT_FALSE(leader.hasItemInSlot(9));

    // Returns the item that was there and stores the new one in the shared slot.
    const ItemInstance back = leader.setItemSlot(9, &sword);
    EXPECT_EQ(back.itemId, kPmPotion);
    EXPECT_EQ(party.shared[0].itemId, kPmTrinket);
    // Member 1 has no slot 10, so the item handed in comes straight back and nothing is stored;
    // the caller still has it.
    const ItemInstance untouched = other.setItemSlot(10, &sword);
    EXPECT_EQ(untouched.itemId, kPmTrinket);
    EXPECT_EQ(party.shared[1].itemId, -1);
    // With no slot and no item to return, the result is an empty item.
    EXPECT_EQ(other.setItemSlot(10, nullptr).itemId, -1);

    // Slot 0..8: the old item comes back by value and the stats follow.
    PartyMember member = pmScenarioMember(9, 1);
    member.recalcParams();
    EXPECT_EQ(member.setItemSlot(0, &sword).itemId, -1);
    // 15 + 12 = 27, although the test does not call recalcParams again: setting an own slot brings
    // the stats up to date.
    EXPECT_EQ(member.params[partyFinalParam(3)], 27);
    // A null item empties the slot. The old one is returned with its effects, and ATK falls back
    // to 15.
    const ItemInstance old = member.setItemSlot(0, nullptr);
    EXPECT_EQ(old.itemId, kPmTrinket);
    EXPECT_EQ(old.effects[0], kPmAtkUp);
    EXPECT_EQ(member.items[0].itemId, -1);
    EXPECT_EQ(member.params[partyFinalParam(3)], 15);
}

TEST_F(PartyMemberTest, ItemQueries) {
    PartyMember member = pmScenarioMember(9, 1);
    // Equipment goes to slots 0 and 3, potions to 5, 6 and 7 with one, zero and two uses left; the
    // later checks depend on this layout.
    member.items[0] = pmItem(kPmLevelled, {kPmAtkUp});
    member.items[3] = pmItem(kPmTrinket, {kPmHpMp});
    member.items[5] = pmItem(kPmPotion, {kPmDefDown});
    member.items[6] = pmItem(kPmPotion, {});
    member.items[6].uses = 0;
    member.items[7] = pmItem(kPmPotion, {});
    member.items[7].uses = 2;

    // Three slots hold a potion and the lowest is given.
    EXPECT_EQ(member.findItemSlot(kPmPotion), 5);
    // Empty slots have id -1, but searching for -1 must not find them.
    EXPECT_EQ(member.findItemSlot(-1), -1);
    EXPECT_TRUE(member.hasItem(kPmTrinket));
    EXPECT_FALSE(member.hasItem(kPmHeavy));
    // The effect sits on a battle item in slot 5, so the query looks beyond the equipment.
    EXPECT_TRUE(member.hasItemEffect(kPmDefDown));
    EXPECT_FALSE(member.hasItemEffect(kPmBalanced));
    EXPECT_FALSE(member.hasItemEffect(-1));
    // Only the levelled item has a level set in the store, so the sum is its 7.
    EXPECT_EQ(member.sumEquipLevels(), 7);

    // Both start at 9, so the zeros below show that the call writes its outputs even when no
    // accessory has the action.
    std::int32_t a = 9;
    std::int32_t b = 9;
    member.accessoryEffectValues(186, a, b);
    EXPECT_EQ(a, 25);
    EXPECT_EQ(b, 0);
    member.accessoryEffectValues(194, a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);

    // Reports each piece of equipment with the value 10, in slot order; the potions are not
    // reported.
    member.recordEquipmentKnowledge();
    const std::vector<std::pair<std::int32_t, std::int32_t>> known = {{kPmLevelled, 10},
                                                                      {kPmTrinket, 10}};
    EXPECT_EQ(itemServices.itemKnowledge, known);

    // Empties slot 6, whose uses are 0. Potions with one or two uses left and the equipment in
    // slot 0 remain.
    member.clearUsedUpItems();
    EXPECT_EQ(member.items[5].itemId, kPmPotion);
    EXPECT_EQ(member.items[6].itemId, -1);
    EXPECT_EQ(member.items[7].itemId, kPmPotion);
    EXPECT_EQ(member.items[0].itemId, kPmLevelled);

    member.destroyItemSlots();
    for (const ItemInstance& item : member.items) EXPECT_EQ(item.itemId, -1);
}

TEST_F(PartyMemberTest, MarksCountersCopiesAndIndices) {
    PartyMember member;
    // Returns the state before the call: not joined yet, hence false. The same call sets the new
    // mark.
    EXPECT_FALSE(member.markJoined());
    EXPECT_EQ(member.newMark, 1);
    member.setNewMark(false);
    EXPECT_TRUE(member.setJoined(true));
    EXPECT_EQ(member.newMark, 0);  // already joined: no new mark
    // Also the state before the call, so true here, although the member is no longer joined
    // afterwards.
    EXPECT_TRUE(member.setJoined(false));
    EXPECT_EQ(member.joined, 0);

    member.addFieldCounter(2147483640);
    member.addFieldCounter(10);  // would pass the maximum: dropped
    EXPECT_EQ(member.getFieldCounter(), 2147483640);
    // 2147483640 + 7 is exactly the maximum and is accepted; the 10 before it was dropped whole
    // rather than held at the limit.
    member.addFieldCounter(7);
    EXPECT_EQ(member.getFieldCounter(), 2147483647);

    // 12 names no party member, so getIndex answers -1 while rawIndex shows the stored number.
    member.index = 12;
    EXPECT_EQ(member.getIndex(), -1);
    EXPECT_EQ(member.rawIndex(), 12);
    member.level = 33;
    member.lock.acquire();
    // Copied while the lock is held: the copy must start with a free lock of its own and its own
    // spin count, while the data comes across.
    const PartyMember copy = member;
    EXPECT_FALSE(copy.lock.isHeld());
    EXPECT_EQ(copy.lock.spinCount(), 10);
    EXPECT_EQ(copy.level, 33);
    EXPECT_EQ(copy.rawIndex(), 12);
    // Releases the original, which the copy left locked.
    member.lock.release();

    // 0 and 8 are the ends of the valid range; 9 and -1 lie just outside it and become -1 in both
    // helpers.
    const std::pair<std::int32_t, std::int32_t> indices[] = {{0, 0}, {8, 8}, {9, -1}, {-1, -1}};
    for (const auto& [i, expected] : indices) {
        EXPECT_EQ(vantor::partyIndexOrNone(i), expected);
        EXPECT_EQ(vantor::partyIndexValid(i), expected);
    }
}

}  // namespace
