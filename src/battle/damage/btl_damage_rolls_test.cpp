// The damage computation's item terms of an entry's bounds, the cap of the bonus, the value rolls
// with bias and spread, and the critical decision.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "app/memory/random.h"
#include "battle/btl_timeline_test_support.h"
#include "battle/damage/btl_damage_compute_test_support.h"

namespace btl_damage_rolls_test {
namespace {

using btl_damage_test::DamageChara;
using btl_damage_test::DamageScene;
using btl_damage_test::DamageTest;
using btl_damage_test::makeEntry;

// Passed to prepare() together with action kind 1, the item case; the skill cases pass action kind
// 0 with a skill number instead.
constexpr std::int32_t kItem = 300;

// One set of item ranges with the bounds they must produce. The entry starts at 100, so each
// expected curMin reads as 100 plus the terms of the ranges.
struct ItemRow {
    const char* what;
    std::vector<std::pair<std::int32_t, std::int32_t>> ranges;  // (trait kind, value), two a trait
    std::int32_t entryKind;
    // Runs after prepare() and before computeRates(), so its changes to the targets, the used item
    // or the statuses are what the computation sees.
    std::function<void(DamageScene&)> setup;
    std::int32_t curMin;
    // Stays 0 unless a row spells it out, so the rows without range 4 also check that their ranges
    // leave the bias alone.
    std::int32_t bias = 0;
};

TEST(DamageItemTerms, EachRangeOfTheItemMovesTheBoundsByItsTerm) {
    auto none = [](DamageScene&) {};
    // A few rows worked out: size class 2 counts as 3, so range 26 multiplies (3 * 4) and range 27
    // divides (9 / 3), giving 115. Kind 22 cuts a bonus of 150 to its cap of 100, giving 200,
    // while kind 0 lets it through to 250. On kind 23 range 32 at 40 is squared over the bound, 40
    // * 40 / 100 = 16, giving 116; at 150 it is added whole.
    const ItemRow rows[] = {
        {"range 0", {{0, 7}}, 0, none, 107},
        {"ranges 22 by rank and 28 by the levels' power",
         {{22, 5}, {28, 2}},
         0,
         [](DamageScene&) { vantor::itemData().traits[0].potLv = 30; },
         100 + 5 * 1 + 10 * 2},
        {"uses: 25 at one use, 31 by the other counters, 30 by the uses",
         {{25, 4}, {31, 2}, {30, 5}},
         0,
         [](DamageScene& s) {
             // The one use meets range 25's condition and multiplies range 30 by 1. The base and
             // bonus uses, 2 + 3 = 5, multiply range 31, so the bound is 100 + 4 + 10 + 5 = 119.
             s.a.usedItem.uses = 1;
             s.a.usedItem.baseUses = 2;
             s.a.usedItem.bonusUses = 3;
         },
         100 + 4 + 5 * 2 + 1 * 5},
        {"range 41 by the size", {{41, 2}}, 0, [](DamageScene& s) { s.a.usedItem.size = 3; }, 106},
        {"ranges 26 and 27 by a monster's size class",
         {{26, 4}, {27, 9}},
         0,
         [](DamageScene& s) { s.t.size = 2; },
         100 + 3 * 4 + 9 / 3},
        {"ranges 26 and 27 on a party member",
         {{26, 4}, {27, 9}},
         0,
         [](DamageScene& s) { s.aim(s.ally); },
         100 + 4 + 9},
        {"ranges 23 and 24 by three targets",
         {{23, 2}, {24, 7}},
         0,
         [](DamageScene& s) {
             // Three targets multiply range 23 (2 * 3 = 6) and divide range 24 (7 / 3 = 2 in
             // integers), so the bound is 108.
             s.battle.damage.targets = {&s.t, &s.ally, &s.a};
         },
         100 + 6 + 2},
        {"range 24 without targets counts one",
         {{23, 2}, {24, 7}},
         0,
         [](DamageScene& s) { s.battle.damage.targets.clear(); },
         107},
        {"ranges 34 by the equip cost and 35 by the wait",
         {{34, 2}, {35, 50}},
         0,
         [](DamageScene& s) {
             // The cost of 3 multiplies range 34 to 6, and range 35 takes 50 percent of the wait
             // of 40, which is 20, for a bound of 126.
             vantor::itemData().items[0].equipCost = 3;
             btl_timeline_test::putOnTimelineInOrder(s.battle);
             s.battle.timeline.setCommandWait(&s.a, 0, 40);
         },
         100 + 6 + 20},
        {"range 37 on a stunned target",
         {{37, 11}},
         0,
         [](DamageScene& s) { s.t.setParam(BtlChara::kStun, 0); },
         111},
        {"range 37 on a target with a gauge", {{37, 11}}, 0, none, 100},
        {"the kind's cap of 100 bounds the bonus", {{0, 150}}, 22, none, 200},
        {"without a cap", {{0, 150}}, 0, none, 250},
        {"range 32 below the bound is squared over it", {{32, 40}}, 23, none, 116},
        {"range 32 above the bound is added", {{32, 150}}, 23, none, 250},
        {"range 4 sets the bias", {{4, 30}}, 0, none, 100, 30},
        {"range 4 at most 100", {{4, 130}}, 0, none, 100, 100},
        {"range 5 raises a status kind's chance", {{5, 12}}, 34, none, 112},
        {"range 5 leaves a damage kind", {{5, 12}}, 0, none, 100},
    };
    for (const ItemRow& row : rows) {
        // A new scene for each row keeps the statuses, targets and sizes set by one row out of the
        // next.
        DamageScene s;
        vantor::ItemData& data = s.itemRows(3);
        // Packs the ranges two to a trait record: even indices fill the first slot and odd ones
        // the second. With three ranges, 0 and 1 share trait 0 and range 2 goes to trait 1.
        for (std::size_t i = 0; i < row.ranges.size(); ++i) {
            vantor::ItemTraitRecord& trait = data.traits[i / 2];
            if (i % 2 == 0) {
                DamageScene::setTrait(trait, 0, row.ranges[i].first, row.ranges[i].second);
            } else {
                trait.PotBase2 = row.ranges[i].first;
                // Equal ends give the range a single value, so the expected bound is exact.
                trait.min2 = trait.max2 = row.ranges[i].second;
            }
            // The used item refers to its traits by index into the item data; both ranges of a
            // pair write the same index.
            s.a.usedItem.traits[i / 2] = static_cast<std::int16_t>(i / 2);
        }
        s.a.usedItem.itemId = 0;
        BtlHitRecord& record = s.prepare(1, kItem, {makeEntry(row.entryKind, 100, 100)});
        row.setup(s);
        // The victim is read from the scene rather than fixed to s.t, because one row aims at the
        // ally.
        s.battle.damage.computeRates(&s.a, s.victim, record, 1.0f);
        EXPECT_EQ(s.battle.damage.entries[0].curMin, row.curMin) << row.what;
        EXPECT_EQ(s.battle.damage.entries[0].bias, row.bias) << row.what;
    }
}

TEST_F(DamageTest, SkillBonusesScaleAllFourBoundsUpToTheCap) {
    struct Row {
        // v0 and v1 are handed to give() as the act's two values. For act 198 the first is the
        // skill the bonus is keyed by and the second the percentage: 50 and 25 raise 100 to 125,
        // and 10 to 12 with the half dropped.
        std::int32_t skill, act, v0, v1, kind, curMin, curMin2;
    };
    const Row rows[] = {
        {20, 166, 30, 0, 0, 130, 13},     // all-up on a support skill
        {26, 166, 30, 0, 0, 100, 10},     // not on skill 26
        {16, 167, 40, 0, 0, 140, 14},     // defence-up on skill 16
        {18, 167, 40, 0, 0, 100, 10},     // not on 18
        {50, 198, 50, 25, 0, 125, 12},    // the fixed bonus keyed by skill 50
        {51, 198, 50, 25, 0, 100, 10},    // not on skill 51
        {50, 198, 50, 150, 22, 200, 20},  // cap 100 of kind 22
    };
    for (const Row& row : rows) {
        // The fixture's attacker is shared by all rows, so an act left over from the previous row
        // would add to this one.
        a.acts.clear();
        a.give(row.act, row.v0, row.v1);
        BtlHitRecord& record = prepare(0, row.skill, {makeEntry(row.kind, 100, 100, 10, 10)});
        battle.damage.computeRates(&a, &t, record, 1.0f);
        EXPECT_EQ(battle.damage.entries[0].curMin, row.curMin) << "skill " << row.skill;
        // The entry is made with equal minimum and maximum, so both ends of each pair must scale
        // to the same number.
        EXPECT_EQ(battle.damage.entries[0].curMax, row.curMin);
        EXPECT_EQ(battle.damage.entries[0].curMin2, row.curMin2);
        EXPECT_EQ(battle.damage.entries[0].curMax2, row.curMin2);
    }
}

TEST_F(DamageTest, RollsMoveTheLowBoundByTheBiasAndWidenByTheSpread) {
    struct Row {
        // low and high are the ends the main value should be drawn between. Bias 50 lifts the low
        // end from 100 to 150, and spread 20 then adds 20 to both ends, giving 170 to 220.
        std::int32_t kind, bias, spread, low, high;
    };
    const Row rows[] = {
        {0, 0, 0, 100, 200},   {0, 50, 0, 150, 200},   {0, 0, 20, 120, 220},
        {0, 50, 20, 170, 220}, {23, 50, 20, 100, 200},  // no flag 5: bounds as they are
    };
    for (const Row& row : rows) {
        ItemEffectEntry entry = makeEntry(row.kind, 0, 0);
        // The current bounds are written directly, as rollValues() is tested here without
        // computeRates() before it.
        entry.curMin = 100;
        entry.curMax = 200;
        entry.curMin2 = 5;
        entry.curMax2 = 9;
        entry.bias = row.bias;
        entry.spread = row.spread;
        for (unsigned seed = 1; seed <= 6; ++seed) {
            win32::srand(seed);
            // The expected values come from the same generator under the same seed, main value
            // first and secondary second. An extra draw or a swapped order in rollValues() would
            // therefore show up as a mismatch, not just a value out of range.
            const std::int32_t main = vantor::randomIntRange(row.low, row.high);
            const std::int32_t sec = vantor::randomIntRange(5, 9);
            win32::srand(seed);
            std::int32_t gotMain = 0;
            std::int32_t gotSec = 0;
            battle.damage.rollValues(entry, gotMain, gotSec);
            EXPECT_EQ(gotMain, main) << "bias " << row.bias << " spread " << row.spread;
            EXPECT_EQ(gotSec, sec);
        }
    }
}

TEST_F(DamageTest, TheFlatBonusOfTheRollsIsStatus75ForSkillsOnly) {
    // The status sits on the target for both passes, so only the action kind can make the flat
    // bonus differ.
    t.addStatus(75, 9, 0, 5);
    for (std::int32_t kind : {0, 1}) {
        // The loop variable is the action kind: 0 goes with skill 50 and expects 9, 1 goes with
        // the item and expects 0.
        BtlHitRecord& record = prepare(kind, kind == 0 ? 50 : kItem, {makeEntry(0, 100, 100)});
        battle.damage.computeRates(&a, &t, record, 1.0f);
        EXPECT_EQ(battle.damage.work.flat, kind == 0 ? 9 : 0);
    }
}

TEST_F(DamageTest, ACriticalShowsTag71OncePerHitOnTheTarget) {
    t.stateFlags[kBtlFlagCritical] = 1;
    // Two entries on one target: were the tag shown per entry, the first hit alone would count 2.
    prepare(0, 50, {makeEntry(0, 10, 10), makeEntry(0, 10, 10)}, 2);
    auto tags = [this] {
        std::int32_t n = 0;
        for (const BtlHudShown& shown : battle.hud.damage()->shown) n += shown.value == 71 ? 1 : 0;
        return n;
    };
    a.hit(0, 0, 100);
    EXPECT_EQ(tags(), 1);
    a.hit(0, 0, 100);
    EXPECT_EQ(tags(), 2);
}

// ---- The critical decision ------------------------------------------------------------------

TEST(DamageCritical, TheChanceAddsItsTermsAndAStunnedTargetIsAlwaysHit) {
    struct Row {
        const char* what;
        std::int32_t actionKind;
        std::function<void(DamageScene&)> setup;
        std::int32_t chance;
    };
    const Row rows[] = {
        {"the base 5", 0, [](DamageScene&) {}, 5},
        {"the character's rate", 0,
         [](DamageScene& s) { s.a.counters[kBtlCountCriticalBonus] = 20; }, 25},
        {"status 43", 0, [](DamageScene& s) { s.a.addStatus(43, 10, 0, 5); }, 15},
        {"a skill's race bonus", 0,
         [](DamageScene& s) {
             // The target's race equals the attacker's bonus race, so the 30 joins the base: 5 +
             // 30 = 35.
             s.t.race = 3;
             s.a.bonusRace = 3;
             s.a.bonus = 30;
         },
         35},
        {"an item's range 2 and its critical effect, no race bonus", 1,
         [](DamageScene& s) {
             vantor::ItemData& data = s.itemRows(1);
             DamageScene::setTrait(data.traits[0], 0, 2, 15);
             data.effects.resize(1);
             data.effects[0].actTag = 145;
             data.effects[0].min_1 = data.effects[0].max_1 = 6;
             s.a.usedItem.itemId = 0;
             s.a.usedItem.traits[0] = 0;
             s.a.usedItem.effects[0] = 0;
             // The same matching race bonus as in the skill row, set so that the expected 26
             // proves an item action ignores it.
             s.t.race = 3;
             s.a.bonusRace = 3;
             s.a.bonus = 30;
         },
         5 + 15 + 6},
    };
    for (const Row& row : rows) {
        for (bool stunned : {false, true}) {
            // Forty seeds compare the decision draw by draw with a plain percent roll, so a chance
            // that is off by a term has many rolls to show itself.
            for (unsigned seed = 1; seed <= 40; ++seed) {
                DamageScene s;
                row.setup(s);
                if (stunned) s.t.setParam(BtlChara::kStun, 0);
                win32::srand(seed);
                // A stunned target is critical whatever the roll would say, so the expectation
                // skips the draw.
                const bool expected = stunned || vantor::chancePercent(row.chance);
                win32::srand(seed);
                const bool got = BtlDamageMgr::decideCritical(s.a, s.t, row.actionKind, 50);
                ASSERT_EQ(got, expected) << row.what << ", seed " << seed;
                // Both characters carry the outcome in their flags, and the attacker's marks
                // record it as well; a miss must leave all three at zero or false.
                EXPECT_EQ(s.a.stateFlags[kBtlFlagCritical], got ? 1 : 0);
                EXPECT_EQ(s.t.stateFlags[kBtlFlagCritical], got ? 1 : 0);
                EXPECT_EQ(s.a.marks.scoredCritical, got);
            }
        }
    }
}

}  // namespace
}  // namespace btl_damage_rolls_test
