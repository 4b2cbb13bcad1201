// The damage computation: its worked examples end to end, the set-up values, the hit check, the
// per-hit percents, the item terms, the rolls and the critical decision.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/memory/random.h"
#include "battle/btl_timeline_test_support.h"
#include "battle/damage/btl_damage_compute_test_support.h"

namespace btl_damage_compute_test {
namespace {

using btl_damage_test::DamageChara;
using btl_damage_test::DamageScene;
using btl_damage_test::DamageTest;
using btl_damage_test::makeEntry;

constexpr std::int32_t kSkill = 50;  // no basic skill, no table record needed
// Starting below the 999 cap leaves room for the healing example to show as a negative loss: 500
// rises to 550, and the loss is -50. It also exceeds the largest roll in the table, 300, so no
// loss is cut short at 0 hit points.
constexpr std::int32_t kVictimHp = 500;

// ---- Worked examples ------------------------------------------------------------------------

struct Example {
    const char* what;
    std::function<void(DamageScene&)> setup;
    std::int32_t low, high;  // each hit's roll
    float rate;              // each hit's rate
    std::int32_t hits = 1;
    // Percent handed to the hit call. A share of 50 halves the rate left after the other terms, as
    // in 0.15 * 0.5.
    std::int32_t share = 100;
    // When filled, this replaces the check by roll and rate, so low, high and rate are not looked
    // at. It is indexed by hit and must hold at least as many values as hits.
    std::vector<std::int32_t> lost = {};  // exact losses per hit, when given
    // Added after the product of roll and rate has been truncated to a whole number, so the rate
    // does not scale it.
    std::int32_t flat = 0;
    bool direct = false;  // a kind the dispatch leaves to the attack handler alone
};

// Expected losses are not stored for the rolled examples. The loop seeds the generator, lets the
// hit run, seeds it again with the same number and draws the roll itself. This holds while the
// damage roll is the first draw of a hit whose bounds differ. A new draw placed ahead of it would
// break the spread examples even with correct damage.
TEST(DamageComputeExamples, EachExampleDealsWhatItsTermsGive) {
    const Example examples[] = {
        {"attack 100 against defence 100: no power term, no bonus", [](DamageScene&) {}, 100, 100,
         1.0f},
        {"116 against 100: +9 on the low bound, +3 on both, swapped",
         [](DamageScene& s) { s.a.set(BtlChara::kAttack, 116); }, 103, 112, 1.0f},
        {"a front-row party attacker with attack 50 uses 60",
         [](DamageScene& s) {
             // The front row lifts attack 50 to 60, which meets the defence of 60 exactly. The
             // difference is then 0, as in the first example, and the roll stays at 100.
             s.a.row = 0;
             s.a.set(BtlChara::kAttack, 50);
             s.t.set(BtlChara::kDefence, 60);
         },
         100, 100, 1.0f},
        {"a computed 0.1 becomes 0.15", [](DamageScene& s) { s.a.marks.rateOverride = 10; }, 100,
         100, 0.15f},
        {"the share comes after the 0.15", [](DamageScene& s) { s.a.marks.rateOverride = 10; }, 100,
         100, 0.15f * 0.5f, 1, 50},
        {"immunity after the 0.15 leaves 0 and the entry does nothing",
         [](DamageScene& s) {
             // The order of the two steps decides this result. The override gives 0.1, the lower
             // limit makes it 0.15, and immunity then turns it into 0. With the limit applied
             // last, the target would lose 15.
             s.a.marks.rateOverride = 10;
             s.battle.damage.entries[0].attribute = 0;
             s.t.defence = {35};
         },
         100, 100, 0.0f},
        {"fire against drain and double uses 1.5",
         [](DamageScene& s) {
             s.battle.damage.entries[0].attribute = 4;
             s.t.defence = {38, 28};
         },
         100, 100, 1.5f},
        {"fire against drain alone heals",
         [](DamageScene& s) {
             // Drain alone gives a negative rate: 100 * -0.5 is -50, so the target gains 50 hit
             // points. The example above adds 28 to the same drain value and turns this into a
             // loss of 150.
             s.battle.damage.entries[0].attribute = 4;
             s.t.defence = {38};
         },
         100, 100, -0.5f},
        {"target-left with 30 over three targets multiplies by 0",
         [](DamageScene& s) {
             // The second pair of values carries the 30 of this kind. The multiplier of 0 would
             // take nothing, yet the exact loss is 1, the same least loss as under a guard of 100
             // %.
             s.battle.damage.entries = {makeEntry(16, 100, 100, 30, 30)};
             s.battle.damage.targets = {&s.t, &s.ally, &s.a};
         },
         0,
         0,
         1.0f,
         1,
         100,
         {1},
         0,
         true},
        {"four hits at share 100 deal a quarter each", [](DamageScene&) {}, 100, 100, 0.25f, 4},
        {"a guard of 100 % still takes 1",
         [](DamageScene& s) { s.t.marks.guardPercent = 100; },
         0,
         0,
         1.0f,
         1,
         100,
         {1}},
        {"an accumulated 100 at share 0.25 deals 26, 26, 26, 22",
         [](DamageScene& s) {
             // The hits are uneven, so the losses are listed. Three hits of 26 take 78, and the
             // last takes the 22 that remain, which keeps the sum at 100.
             s.a.marks.accumulatedTotal = 100;
             s.a.marks.accumulatedRemainder = 100;
         },
         0,
         0,
         1.0f,
         4,
         100,
         {26, 26, 26, 22}},
        {"two items of trait levels 20 and 40 scale the first entry by 1 + 90^0.65 / 100",
         [](DamageScene& s) {
             vantor::ItemData& data = s.itemRows(2);
             DamageScene::setTrait(data.traits[0], 20, -1, 0);
             DamageScene::setTrait(data.traits[1], 40, -1, 0);
             s.a.usedItem.traits[0] = 0;
             s.a.usedItem2.traits[0] = 1;
             s.battle.values().secondItemMarker = 0;
             // Preparing the scene fills the record and the entries but does not run this step, so
             // the example calls it after the trait rows and both items are in place. 90^0.65 is
             // about 18.6, giving a factor of 1.186, and 100 becomes 118 after truncation. The
             // scale shows in the roll, while the entry's rate stays 1.0.
             s.battle.damage.setupSkillValues(&s.a, &s.t, s.a.hitRecord);
         },
         118, 118, 1.0f},
        {"two items without trait levels change nothing",
         [](DamageScene& s) {
             // Counterpart of the example above: the marker and the set-up call are the same, but
             // no trait row is assigned, so the marker alone must not change the damage.
             s.battle.values().secondItemMarker = 0;
             s.battle.damage.setupSkillValues(&s.a, &s.t, s.a.hitRecord);
         },
         100, 100, 1.0f},
        {"a critical multiplies by (125 + status 56 + act 134) / 100",
         [](DamageScene& s) {
             // The critical is flagged on the target, while both bonuses belong to the attacker.
             // 125 + 10 + 5 gives 140 %, so 100 becomes 140.
             s.t.stateFlags[kBtlFlagCritical] = 1;
             s.a.addStatus(56, 10, 0, 5);
             s.a.give(134, 5);
         },
         100, 100, (10 + 5 + 125) / 100.0f},
        {"a defending target halves", [](DamageScene& s) { s.t.stateFlags[kBtlFlagDefending] = 1; },
         100, 100, 0.5f},
        {"a party target in the back row takes 0.8",
         [](DamageScene& s) {
             s.ally.row = 1;
             // Aiming moves the record, the target list and the victim pointer together. The loop
             // reads hit points through that pointer, so changing the record alone would measure
             // the wrong character.
             s.aim(s.ally);
         },
         100, 100, 0.8f},
        {"the chain damage bonus",
         [](DamageScene&) { battleStateBlock[kBattleWordChainBonus] = 20; }, 100, 100, 1.2f},
        {"the power-sufficiency percent",
         [](DamageScene& s) { s.battle.values().mpSufficiency = 50; }, 100, 100, 0.5f},
        {"act 158 divides an item by its use count",
         [](DamageScene& s) {
             s.a.hitRecord.actionKind = 1;
             s.a.hitRecord.actionId = 300;
             s.battle.itemUses = 2;
             // The given value is 0 because the divisor comes from the use count: two uses turn
             // 100 into 50.
             s.t.give(158, 0);
         },
         100, 100, 0.5f},
        {"status 22 lowers the rate by its percent",
         [](DamageScene& s) { s.a.addStatus(22, 30, 0, 5); }, 100, 100, 70 / 100.0f},
        {"status 63 widens the roll by its spread",
         [](DamageScene& s) {
             // A wider entry, 100 to 200, shows that the spread moves both bounds: 20 gives 120 to
             // 220. The next two examples add act 294 to it: 30 + 20 gives 150 to 250, and 90 + 30
             // is held at 100, giving 200 to 300.
             s.battle.damage.entries[0].max = 200;
             s.a.addStatus(63, 20, 0, 5);
         },
         120, 220, 1.0f},
        {"act 294 and status 63 add up",
         [](DamageScene& s) {
             s.battle.damage.entries[0].max = 200;
             s.a.give(294, 30);
             s.a.addStatus(63, 20, 0, 5);
         },
         150, 250, 1.0f},
        {"the spread stops at 100",
         [](DamageScene& s) {
             s.battle.damage.entries[0].max = 200;
             s.a.give(294, 90);
             s.a.addStatus(63, 30, 0, 5);
         },
         200, 300, 1.0f},
        {"status 75 adds its flat bonus after the rate",
         [](DamageScene& s) {
             // Halving first shows where the flat bonus enters: 100 * 0.5 + 9 is 59, whereas
             // adding it before the rate would give 54.
             s.t.stateFlags[kBtlFlagDefending] = 1;
             s.t.addStatus(75, 9, 0, 5);
         },
         100,
         100,
         0.5f,
         1,
         100,
         {},
         9},
    };
    for (const Example& ex : examples) {
        for (unsigned seed : {3u, 17u, 40u}) {
            // A new scene for each seed keeps statuses, marks and hit points from carrying over.
            // Its destructor also clears the global chain bonus that one example sets.
            DamageScene s;
            s.prepare(0, kSkill, {makeEntry(0, 100, 100)}, ex.hits);
            // Runs after the preparation because the examples edit the record and entries that the
            // preparation overwrites.
            ex.setup(s);
            // Set after the example's own setup, which may have aimed at another character, and
            // once before the hits, so the losses of several hits add up on one target.
            s.victim->setParam(BtlChara::kHp, kVictimHp);
            for (std::int32_t h = 0; h < ex.hits; ++h) {
                const std::int32_t before = s.victim->getParam(BtlChara::kHp);
                win32::srand(seed + static_cast<unsigned>(h));
                if (ex.direct) {
                    s.directHit();
                } else {
                    s.a.hit(0, 0, ex.share);
                }
                const std::int32_t lost = before - s.victim->getParam(BtlChara::kHp);
                std::int32_t expected = 0;
                if (!ex.lost.empty()) {
                    expected = ex.lost[static_cast<std::size_t>(h)];
                } else {
                    win32::srand(seed + static_cast<unsigned>(h));
                    const std::int32_t roll = vantor::randomIntRange(ex.low, ex.high);
                    // The cast truncates toward zero before the flat bonus is added, matching the
                    // order in the damage computation.
                    expected =
                        static_cast<std::int32_t>(static_cast<float>(roll) * ex.rate) + ex.flat;
                }
                EXPECT_EQ(lost, expected) << ex.what << ", seed " << seed << ", hit " << h;
                if (ex.lost.empty()) {
                    EXPECT_FLOAT_EQ(s.battle.damage.entries[0].rate, ex.rate) << ex.what;
                }
            }
        }
    }
}

// ---- Set-up values --------------------------------------------------------------------------

TEST_F(DamageTest, SetupGivesThePlainAttackItsAccuracyAndTheDrainingTrait) {
    struct Row {
        std::int32_t skill, aLevel, aSpeed, tLevel, tSpeed, accuracy;
    };
    // The rows follow f = 3 * attacker level + (speed difference) / 3 - 3 * target level + 50, and
    // the accuracy is 100 + f with f not below 0. Row one: 30 + 10 - 15 + 50 = 75, so 175. Row
    // two: 3 + 0 - 90 + 50 = -37, so 100. The 7 comes from the lent skill's second effect, kind
    // 146, and is added for other skills too.
    const Row rows[] = {
        {0, 10, 30, 5, 0, 175 + 7},   // f = 30 + 10 - 15 + 50
        {0, 1, 0, 30, 0, 100 + 7},    // f = -37 below 0
        {0, 10, 0, 10, 5, 149 + 7},   // -5 / 3 truncates to -1
        {60, 10, 30, 5, 0, 100 + 7},  // another skill keeps 100
    };
    for (const Row& row : rows) {
        lendSkill(row.skill, {0, -1, 100, 100, 0, 0}, {146, -1, 7, 7, 0, 0});
        a.set(BtlChara::kLevel, row.aLevel);
        a.set(BtlChara::kSpeed, row.aSpeed);
        t.set(BtlChara::kLevel, row.tLevel);
        t.set(BtlChara::kSpeed, row.tSpeed);
        a.set(BtlChara::kAttack, 123);
        for (bool draining : {false, true}) {
            a.itemFlags.clear();
            if (draining) a.itemFlags.insert(21);
            // Set in both passes, so it is the item flag 21 and not this value that decides
            // whether the entry is turned.
            a.traitValues[21] = 40;
            // The entry list is left empty on purpose: the two entries checked below must come
            // from the lent skill record through the set-up call.
            BtlHitRecord& record = prepare(0, row.skill, {});
            battle.damage.setupAction(record);
            EXPECT_EQ(record.accuracy, row.accuracy) << "skill " << row.skill;
            EXPECT_EQ(record.attackerAttack, 123);
            ASSERT_EQ(battle.damage.entries.size(), 2u);
            const ItemEffectEntry& first = battle.damage.entries[0];
            const bool turned = draining && row.skill == 0;
            EXPECT_EQ(first.action, turned ? 1 : 0) << "skill " << row.skill;
            EXPECT_EQ(first.min2, turned ? 40 : 0);
            EXPECT_EQ(first.max2, turned ? 40 : 0);
        }
    }
}

// ---- Hit check ------------------------------------------------------------------------------

TEST_F(DamageTest, CheckHitAnswersBySkillTargetAndSelector) {
    DamageChara& evader = t;
    // High enough to avoid a hit of accuracy 200 under all the seeds tried, so the expected
    // answers need no particular draw.
    evader.set(19, 1000);
    DamageChara& hitter = ally;
    DamageChara& lucky = make(kBtlCharaMonster);
    lucky.addStatus(3, 100, 0, 5);
    struct Row {
        const char* what;
        std::int32_t actionKind, skill, entryKind, selector;
        DamageChara* target;
        // 0 means the hit lands, 1 that it is avoided, and 2 that the status-3 roll succeeded.
        // Under selector 2 the larger of the two entries' answers counts: 1 from the first and 0
        // from the empty second give 1. A selector outside 0 to 2 gives 1 even for the target that
        // would be hit.
        std::int32_t expected;
    };
    const Row rows[] = {
        {"support skills hit", 0, 20, 0, 2, &evader, 0},
        {"a skill without a hostile kind hits", 0, 60, 23, 2, &evader, 0},
        {"selector 0 takes the first entry", 0, 60, 0, 0, &evader, 1},
        {"selector 1 takes the empty second", 0, 60, 0, 1, &evader, 0},
        {"selector 2 takes the larger", 0, 60, 0, 2, &evader, 1},
        {"another selector avoids", 0, 60, 0, 5, &evader, 1},
        {"a hit target", 0, 60, 0, 0, &hitter, 0},
        {"a hit target under selector 2", 0, 60, 0, 2, &hitter, 0},
        {"a hit target under another selector", 0, 60, 0, 3, &hitter, 1},
        {"the status-3 roll", 0, 60, 0, 0, &lucky, 2},
        {"the status-3 roll under selector 2", 0, 60, 0, 2, &lucky, 2},
        {"items always hit", 1, 300, 0, 0, &evader, 0},
        {"items always hit under selector 2", 1, 300, 0, 2, &evader, 0},
    };
    for (const Row& row : rows) {
        for (unsigned seed = 1; seed <= 5; ++seed) {
            win32::srand(seed);
            if (row.actionKind == 0) lendSkill(row.skill, {row.entryKind, -1, 10, 10, 0, 0});
            BtlHitRecord& record = prepare(row.actionKind, row.skill,
                                           {makeEntry(row.entryKind, 10, 10), ItemEffectEntry{}});
            // The set-up step that computes accuracy is not run here, so the value is written by
            // hand after the preparation.
            record.accuracy = 200;
            battle.damage.targeting.selector = row.selector;
            EXPECT_EQ(battle.damage.checkHit(&a, row.target, record), row.expected) << row.what;
        }
    }
}

TEST_F(DamageTest, OnlyAResultOf1KeepsTheHitsAway) {
    for (std::int32_t result : {0, 1, 2}) {
        prepare(0, kSkill, {makeEntry(0, 100, 100)});
        // The same target serves all three results, and the loss is measured from its maximum, so
        // its hit points are refilled before each hit.
        t.setParam(BtlChara::kHp, btl_damage_test::kFullHp);
        t.marks.avoidResult = result;
        battle.hud.damage()->shown.clear();
        a.hit(0, 0, 100);
        EXPECT_EQ(hpLost(t), result == 1 ? 0 : 100) << "result " << result;
        EXPECT_EQ(a.marks.missed, result == 1);
        // The mark would otherwise stay set after result 1 and spoil the check for result 2.
        a.marks.missed = false;
    }
}

// ---- The per-hit percents -------------------------------------------------------------------

TEST_F(DamageTest, TheAttackRatePercentTakesItsTermsInOrder) {
    struct Row {
        const char* what;
        std::function<void(DamageScene&)> setup;
        std::int32_t rate;
    };
    // Both characters are level 10, so the level gap is 0: an inner fire limit of 5 admits it and
    // a limit of -1 refuses it.
    const Row rows[] = {
        {"none", [](DamageScene&) {}, 100},
        {"inner fire within its level gap", [](DamageScene& s) { s.a.give(168, 30, 5); }, 130},
        {"inner fire past its level gap", [](DamageScene& s) { s.a.give(168, 30, -1); }, 100},
        {"great battle on a strong monster",
         [](DamageScene& s) {
             s.a.give(169, 30);
             s.t.strong = true;
         },
         130},
        {"great battle on a weak one", [](DamageScene& s) { s.a.give(169, 30); }, 100},
        {"the wait proportion",
         [](DamageScene& s) {
             s.a.give(163, 10);
             btl_timeline_test::putOnTimelineInOrder(s.battle);
             s.battle.timeline.setCommandWait(&s.a, 0, 30);
         },
         109},
        {"a wait proportion of 0 is left out",
         [](DamageScene& s) {
             s.a.give(163, 0);
             btl_timeline_test::putOnTimelineInOrder(s.battle);
             s.battle.timeline.setCommandWait(&s.a, 0, 30);
         },
         100},
        {"the target's inner fire", [](DamageScene& s) { s.t.give(168, 20, 5); }, 80},
        {"the target's inner fire past its gap", [](DamageScene& s) { s.t.give(168, 20, -1); },
         100},
        {"status 46", [](DamageScene& s) { s.t.addStatus(46, 15, 0, 5); }, 85},
        {"act 133 at 25 %",
         [](DamageScene& s) {
             s.t.give(133, 10);
             // 250 of 999 is 25.02 %, which still counts as 25, so the percent is compared as a
             // whole number. The 260 in the next row is 26 % and falls outside.
             s.t.setParam(BtlChara::kHp, 250);
         },
         90},
        {"act 133 above 25 %",
         [](DamageScene& s) {
             s.t.give(133, 10);
             s.t.setParam(BtlChara::kHp, 260);
         },
         100},
        {"act 184 for an ally in a pinch",
         [](DamageScene& s) {
             // The first value names the ally whose hit points are examined; the target itself
             // stays at full health. The ally's 200 of 999 lowers the attack rate by 7.
             s.t.give(184, s.ally.id, 7);
             s.ally.setParam(BtlChara::kHp, 200);
         },
         93},
        {"act 184 for a sound ally", [](DamageScene& s) { s.t.give(184, s.ally.id, 7); }, 100},
        {"status 8's second value", [](DamageScene& s) { s.t.addStatus(8, 2, 12, 5); }, 88},
        {"act 125", [](DamageScene& s) { s.t.give(125, 5); }, 95},
        {"act 159 with a stun gauge", [](DamageScene& s) { s.t.give(159, 6); }, 94},
        {"act 159 while stunned",
         [](DamageScene& s) {
             s.t.give(159, 6);
             s.t.setParam(BtlChara::kStun, 0);
         },
         100},
        {"act 292 and status 62 on a stunned target",
         [](DamageScene& s) {
             s.a.give(292, 8);
             s.a.addStatus(62, 4, 0, 5);
             // Both bonuses need the stun gauge at 0. They are summed onto the percent: 100 + 8 +
             // 4 = 112.
             s.t.setParam(BtlChara::kStun, 0);
         },
         112},
        {"inner fire sets the percent before the others lower it",
         [](DamageScene& s) {
             // The reduction is subtracted, not multiplied: 130 - 15 is 115, while 130 * 0.85
             // would give 110.
             s.a.give(168, 30, 5);
             s.t.addStatus(46, 15, 0, 5);
         },
         115},
    };
    for (const Row& row : rows) {
        DamageScene s;
        BtlHitRecord& record = s.prepare(0, kSkill, {makeEntry(0, 100, 100)});
        row.setup(s);
        s.battle.damage.computeRates(&s.a, &s.t, record, 1.0f);
        EXPECT_EQ(s.battle.damage.work.attackRate, row.rate) << row.what;
    }
}

// Computing the rates has a side effect: it spends one use of status 8. The first value counts the
// uses and the second is the reduction, so the call must run once per hit. The last use still
// lowers the rate to 88 before the status goes, and the third call starts again from 100.
TEST_F(DamageTest, Status8LosesAUseEachHitAndGoesAt1) {
    BtlHitRecord& record = prepare(0, kSkill, {makeEntry(0, 100, 100)});
    t.addStatus(8, 2, 12, 5);
    battle.damage.computeRates(&a, &t, record, 1.0f);
    EXPECT_EQ(battle.damage.work.attackRate, 88);
    EXPECT_EQ(t.statusValue(8), 1);
    battle.damage.computeRates(&a, &t, record, 1.0f);
    EXPECT_EQ(battle.damage.work.attackRate, 88);
    EXPECT_FALSE(t.hasStatusKind(8));
    battle.damage.computeRates(&a, &t, record, 1.0f);
    EXPECT_EQ(battle.damage.work.attackRate, 100);
}

TEST_F(DamageTest, ThePowerPercentOfSkillsAndItems) {
    struct Row {
        const char* what;
        bool monsterAttacker;
        std::int32_t actionKind, id;
        std::function<void(DamageScene&, DamageChara&, DamageChara&)> setup;
        std::int32_t power;
    };
    auto p16 = [](DamageScene&, DamageChara& by, DamageChara&) {
        by.set(BtlChara::kItemPower, 30);
    };
    // Item power counts for a party member's skill outside the basic ones, which are 0 and 14 to
    // 29. Skills 14, 29 and 30 test both edges of that range. Status 104 applies to the plain
    // attack as well, giving 112.
    const Row rows[] = {
        {"a party member's skill", false, 0, 50, p16, 130},
        {"the plain attack", false, 0, 0, p16, 100},
        {"skill 14", false, 0, 14, p16, 100},
        {"skill 29", false, 0, 29, p16, 100},
        {"skill 30", false, 0, 30, p16, 130},
        {"a monster's skill", true, 0, 50, p16, 100},
        {"status 104 on a skill", false, 0, 0,
         [](DamageScene&, DamageChara& by, DamageChara&) { by.addStatus(104, 12, 0, 5); }, 112},
        {"an item with status 76, act 189 and status 80", false, 1, 300,
         [](DamageScene&, DamageChara& by, DamageChara& on) {
             by.set(BtlChara::kItemPower, 30);
             // Status 76 is read from the target, the other terms from the attacker: 100 + 30 + 5
             // + 7 - 4 = 138. Status 104 is present but must not count for an item, or the result
             // would be 150.
             on.addStatus(76, 5, 0, 5);
             by.give(189, 7);
             by.addStatus(80, 4, 0, 5);
             by.addStatus(104, 12, 0, 5);
         },
         138},
    };
    for (const Row& row : rows) {
        DamageScene s;
        DamageChara& by = row.monsterAttacker ? s.t : s.a;
        DamageChara& on = row.monsterAttacker ? s.a : s.t;
        // The record is the party attacker's even when the monster attacks; the roles come from
        // the two characters passed to the rate computation.
        BtlHitRecord& record = s.prepare(row.actionKind, row.id, {makeEntry(0, 100, 100)});
        row.setup(s, by, on);
        s.battle.damage.computeRates(&by, &on, record, 1.0f);
        EXPECT_EQ(s.battle.damage.work.power, row.power) << row.what;
    }
}

}  // namespace
}  // namespace btl_damage_compute_test
