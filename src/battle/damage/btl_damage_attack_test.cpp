// The attack-damage kinds (their terms, the power terms, absorbing, accumulating, the follow-up
// and the drains) and what a hit leaves on its target afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "battle/btl_timeline_test_support.h"
#include "battle/damage/btl_damage_compute_test_support.h"
#include "save/achievement/achievement_manager.h"

namespace btl_damage_attack_test {
namespace {

using btl_damage_test::DamageChara;
using btl_damage_test::DamageScene;
using btl_damage_test::DamageTest;
using btl_damage_test::makeEntry;

// Row "another skill" of the trait 38 test relies on this id standing outside the basic skills,
// which get a follow-up.
constexpr std::int32_t kSkill = 50;

// Each entry has equal bounds of 100, so no roll can blur the result and the loss shows the kind's
// term alone. A term of 70, for example, costs exactly 70 hit points.
TEST(DamageKindTerms, EachKindTermChangesBothBounds) {
    struct Row {
        const char* what;
        std::int32_t kind, sec;
        std::function<void(DamageScene&)> setup;
        std::int32_t damage;
    };
    auto none = [](DamageScene&) {};
    const Row rows[] = {
        {"bad statuses counted over the four ranges", 8, 0,
         [](DamageScene& s) {
             // All six must count: 6 x 100 gives the expected 600. A status that fell out of the
             // counted ranges would take 100 off the loss.
             for (std::int32_t k : {17, 18, 39, 70, 90, 50}) s.t.addStatus(k, 1, 0, 5);
         },
         600},
        {"time left by the chain value", 9, 10,
         [](DamageScene& s) { s.battle.timeline.chainValue = 3; }, 70},
        {"time left without a chain", 9, 10, none, 100},
        {"cost over: int(50^0.8)", 11, 50, none, 122},
        {"cost over capped by the magic points", 11, 50,
         [](DamageScene& s) { s.a.setParam(BtlChara::kMp, 10); }, 106},
        {"hit points left: 999 x 20 / 333", 13, 20,
         [](DamageScene& s) { s.t.setParam(BtlChara::kHp, 333); }, 160},
        {"hit points left, the bound itself", 13, 50,
         [](DamageScene& s) { s.t.setParam(BtlChara::kHp, 400); }, 200},
        {"splash over four targets", 14, 0,
         [](DamageScene& s) {
             // The same target stands in the list four times, since the term divides by the length
             // of the list and not by distinct targets: 100 / 4 = 25.
             s.battle.damage.targets = {&s.t, &s.t, &s.t, &s.t};
         },
         25},
        {"splash without targets counts one", 14, 0,
         [](DamageScene& s) { s.battle.damage.targets.clear(); }, 100},
        {"time cards", 15, 5,
         [](DamageScene& s) {
             // The timeline is filled before the reserved cards are added. The three cards at 5
             // each then give 100 + 15 = 115.
             btl_timeline_test::putOnTimelineInOrder(s.battle);
             btl_timeline_test::addReservedCards(s.battle, &s.a, 3);
         },
         115},
        {"targets left: 2 x 30 / 100 is 0, at least 1", 16, 30,
         [](DamageScene& s) {
             // Three targets count as two, the one being hit left out. The factor 2 x 30 / 100
             // falls to 0, and the damage is then held at 1.
             s.battle.damage.targets = {&s.t, &s.ally, &s.a};
         },
         1},
        {"targets left: 4 x 50 / 100 is 2", 16, 50,
         [](DamageScene& s) {
             // Repeated targets count here too: five in the list leave four, and 4 x 50 / 100 = 2
             // doubles the 100.
             s.battle.damage.targets = {&s.t, &s.ally, &s.a, &s.t, &s.ally};
         },
         200},
        {"size left on a monster of class 2", 17, 0, [](DamageScene& s) { s.t.size = 2; }, 125},
        {"size left on a party member", 17, 0, [](DamageScene& s) { s.aim(s.ally); }, 75},
        {"damage over time: int(sqrt(10 x 10 x 10)) = 31", 20, 10,
         [](DamageScene& s) { s.t.dot = 10; }, 131},
        {"ailments left", 278, 0,
         [](DamageScene& s) {
             // Three ailments multiply the 100 to 300. The next row has none, and its product of 0
             // is raised to 1.
             for (std::int32_t k : {17, 18, 19}) s.t.addStatus(k, 1, 0, 5);
         },
         300},
        {"no ailments left: at least 1", 278, 0, none, 1},
    };
    for (const Row& row : rows) {
        DamageScene s;
        s.prepare(0, kSkill, {makeEntry(row.kind, 100, 100, row.sec, row.sec)});
        // The setup comes after prepare because rows replace the target list or aim at another
        // target, which must be the last word before the hit.
        row.setup(s);
        // Read after the setup, as a row may have changed the hit points (333, 400) or the victim
        // itself. Measuring from full hit points would count that change as damage.
        const std::int32_t before = s.victim->getParam(BtlChara::kHp);
        s.directHit();
        EXPECT_EQ(before - s.victim->getParam(BtlChara::kHp), row.damage) << row.what;
    }
}

// The smaller of the two power terms is a fifth of the difference in these rows: 16 / 5 = 3 and
// 200 / 5 = 40. With attack ahead it goes to the lower bound. With defence ahead both are
// subtracted and trade places, so 116 against 100 gives 103 to 112, and 100 against 116 gives 88
// to 97.
TEST(DamagePowerTerms, AttackAndDefenceMoveTheBoundsBothWaysAndSwap) {
    struct Row {
        const char* what;
        std::int32_t actionKind, kind, atk, def, low, high;
    };
    // The row that ignores a defence of 200 gives 120 to 159, as if the defence were 0: a lead of
    // 100 adds 20 to the lower bound. With the defence counted, the same 100 is a deficit and the
    // upper bound drops to 80.
    const Row rows[] = {
        {"equal", 0, 0, 100, 100, 100, 100},
        {"116 against 100", 0, 0, 116, 100, 103, 112},
        {"100 against 116", 0, 0, 100, 116, 88, 97},
        {"105 against 100", 0, 0, 105, 100, 101, 104},
        {"300 against 100", 0, 0, 300, 100, 140, 209},
        {"ignoring a defence of 200", 0, 18, 100, 200, 120, 159},
        {"a defence of 200", 0, 0, 100, 200, 41, 80},
        {"5 against 300: at least 1", 0, 0, 5, 300, 1, 41},
        {"an item has no power term", 1, 0, 300, 100, 100, 100},
    };
    for (const Row& row : rows) {
        DamageScene s;
        s.prepare(row.actionKind, row.actionKind == 0 ? kSkill : 300,
                  {makeEntry(row.kind, 100, 100)});
        // Attack and defence are set after prepare, so the row's numbers are the ones in force
        // when the hit runs.
        s.a.set(BtlChara::kAttack, row.atk);
        s.t.set(BtlChara::kDefence, row.def);
        s.directHit();
        // The bounds are checked instead of the lost hit points, because the loss is a roll
        // between them and would differ from run to run.
        EXPECT_EQ(s.battle.damage.entries[0].curMin, row.low) << row.what;
        EXPECT_EQ(s.battle.damage.entries[0].curMax, row.high) << row.what;
    }
}

// For an item the entry's values act as percentages of the item's damage columns: 50 percent of 40
// and of 60 gives 20 and 30.
TEST_F(DamageTest, AnItemTakesItsBoundsFromItsDamageColumns) {
    vantor::ItemData& data = itemRows(1);
    data.items[0].DamageMin = 40;
    data.items[0].DamageMax = 60;
    a.usedItem.itemId = 0;
    prepare(1, 300, {makeEntry(0, 50, 50)});
    directHit();
    EXPECT_EQ(battle.damage.entries[0].curMin, 20);
    EXPECT_EQ(battle.damage.entries[0].curMax, 30);
}

// Of 100 damage to a party member, 30 percent goes to the store and 70 reaches the hit points. The
// member is also noted as a reflect target.
TEST_F(DamageTest, TheAbsorbStoreTakesItsPartFromPartyTargetsOnly) {
    battle.values().absorbReflectPercent = 30;
    prepare(0, kSkill, {makeEntry(0, 100, 100)});
    aim(ally);
    a.hit(0, 0, 100);
    EXPECT_EQ(hpLost(ally), 70);
    EXPECT_EQ(battle.values().absorbReflectTotal, 30);
    ASSERT_EQ(battle.charas->reflectTargets.size(), 1u);
    EXPECT_EQ(battle.charas->reflectTargets[0], &ally);
    prepare(0, kSkill, {makeEntry(0, 100, 100)});
    aim(t);
    a.hit(0, 0, 100);
    EXPECT_EQ(hpLost(t), 100);
    // The total still holds the 30 of the first hit: the monster took its full 100 and added
    // nothing.
    EXPECT_EQ(battle.values().absorbReflectTotal, 30);
    battle.values().absorbReflectPercent = 0;
    prepare(0, kSkill, {makeEntry(0, 100, 100)});
    aim(ally);
    a.hit(0, 0, 100);
    // The loss runs on from the first hit, 70 + 100 = 170, so with the percent at 0 the whole
    // damage goes through.
    EXPECT_EQ(hpLost(ally), 170);
}

TEST_F(DamageTest, AccumulatingCollectsTheDamageAndLaterHitsDrawItDown) {
    BtlHitRecord& record = prepare(0, kSkill, {makeEntry(0, 100, 100)});
    // In this mode the damage of both targets is summed in the attacker's marks, 100 + 100 = 200,
    // and neither target loses hit points.
    record.targetMode = 2;
    battle.damage.targets = {&t, &ally};
    a.hit(0, 0, 100);
    EXPECT_EQ(a.marks.accumulatedTotal, 200);
    EXPECT_EQ(a.marks.accumulatedRemainder, 200);
    EXPECT_EQ(hpLost(t), 0);
    EXPECT_EQ(hpLost(ally), 0);
    // The collected 200 outlives the new prepare. Two hits are declared, so each one draws on half
    // of the total.
    prepare(0, kSkill, {makeEntry(0, 100, 100)}, 2);
    a.hit(0, 0, 100);
    EXPECT_EQ(hpLost(t), 101);  // int(200 x 0.5) + 1
    // The second hit would ask for 101 again, but the remainder is only 200 - 101 = 99. The draw
    // stops there, so the sum of the hits never passes the collected total.
    a.hit(0, 0, 100);
    EXPECT_EQ(hpLost(t), 200);  // the 99 left
    EXPECT_EQ(a.marks.accumulatedRemainder, 0);
}

// The follow-up is a percentage of the main damage, dealt on top of it: 50 percent of 100 makes
// 150. In the last row 10 percent of 5 falls to 0 and is raised to 1, hence 6.
TEST(DamageFollowUp, Trait38FollowsThePartysBasicSkills) {
    struct Row {
        const char* what;
        bool party;
        std::int32_t skill, value, main, lost;
    };
    const Row rows[] = {
        {"the plain attack", true, 0, 50, 100, 150},
        {"skill 29", true, 29, 50, 100, 150},
        {"another skill", true, kSkill, 50, 100, 100},
        {"a monster", false, 0, 50, 100, 100},
        {"at least 1", true, 0, 10, 5, 6},
    };
    for (const Row& row : rows) {
        DamageScene s;
        // A party row sends the first party member against the monster, a monster row sends the
        // monster against the ally, so attacker and target are of opposite kinds in both.
        DamageChara& by = row.party ? s.a : s.t;
        DamageChara& on = row.party ? s.t : s.ally;
        by.traitValues[38] = row.value;
        by.set(BtlChara::kRangeLow, row.main);
        by.set(BtlChara::kRangeHigh, row.main);
        s.prepare(0, row.skill, {makeEntry(0, 100, 100)});
        BtlHitRecord& record = by.hitRecord;
        // The prepared record sits on the first party member. It is copied to whoever attacks in
        // this row, and both ids are then rewritten, as they would otherwise name the wrong pair.
        record = s.a.hitRecord;
        record.attackerId = by.id;
        record.targetId = on.id;
        // The target list has to agree with the rewritten target id, since it too was filled for
        // the default pair.
        s.battle.damage.targets = {&on};
        by.hit(0, 0, 100);
        EXPECT_EQ(btl_damage_test::kFullHp - on.getParam(BtlChara::kHp), row.lost) << row.what;
    }
}

// Only one drain applies to a hit. In the second row the entry's 40 percent and the attacker's 25
// are both present, and the attacker regains 40, not 65.
TEST_F(DamageTest, TheDrainsHealTheAttackerByTheirPercent) {
    struct Row {
        const char* what;
        std::int32_t actionKind, kind, drain, hp, healed;
    };
    const Row rows[] = {
        {"reduce by its secondary", 0, 1, 0, 500, 40},
        {"reduce, not P21 too", 0, 1, 25, 500, 40},
        {"P21 on a skill", 0, 0, 25, 500, 25},
        {"no P21 on an item", 1, 0, 25, 500, 0},
        {"a fallen attacker drains nothing", 0, 1, 25, 0, 0},
    };
    for (const Row& row : rows) {
        prepare(row.actionKind, row.actionKind == 0 ? kSkill : 300,
                {makeEntry(row.kind, 100, 100, 40, 40)});
        a.set(BtlChara::kDrain, row.drain);
        // The attacker starts below full so that the healing has room to show. The last row starts
        // at 0, and a fallen attacker must stay there.
        a.setParam(BtlChara::kHp, row.hp);
        // The fixture lives through all rows, so the target is filled up again. Without this the
        // loss would grow by 100 per row and the check for exactly 100 would fail.
        t.setParam(BtlChara::kHp, btl_damage_test::kFullHp);
        directHit();
        EXPECT_EQ(hpLost(t), 100) << row.what;
        EXPECT_EQ(a.getParam(BtlChara::kHp) - row.hp, row.healed) << row.what;
    }
}

// ---- After a target's entries ---------------------------------------------------------------

TEST_F(DamageTest, TheTrackerCarriesOverTheHitsAndClearsAtTheLast) {
    // Three hits are declared, so each deals a third: the tracker goes 33, 66, and then back to 0
    // once the last hit is done.
    prepare(0, kSkill, {makeEntry(0, 100, 100)}, 3);
    a.hit(0, 0, 100);  // a third each
    EXPECT_EQ(t.marks.damageTracker, 33);
    a.hit(0, 0, 100);
    EXPECT_EQ(t.marks.damageTracker, 66);
    a.hit(0, 0, 100);
    EXPECT_EQ(t.marks.damageTracker, 0);

    // In phase 2 the tracker is kept although the only declared hit was also the last one.
    battle.values().phase = 2;
    prepare(0, kSkill, {makeEntry(0, 100, 100)});
    a.hit(0, 0, 100);
    EXPECT_EQ(t.marks.damageTracker, 100);
    // Phase and tracker are put back by hand, as the next part of the test works on the same
    // fixture and expects to start from 0.
    battle.values().phase = 0;
    t.marks.damageTracker = 0;

    // A re-aimed hit reloads the skill's own entries.
    lendSkill(kSkill, {0, -1, 100, 100, 0, 0});
    battle.values().reaimFlag = 1;
    // A value other than the full 100 serves as a probe: it can only still be 50 at the end if
    // nothing reset it on the way.
    battle.values().mpSufficiency = 50;
    prepare(0, kSkill, {makeEntry(0, 100, 100)});
    a.hit(0, 0, 100);
    EXPECT_EQ(battle.values().reaimFlag, 2);
    EXPECT_EQ(t.marks.damageTracker, 0);
    EXPECT_EQ(battle.values().mpSufficiency, 50);  // stopped before the last-hit upkeep
}

// The full drop is 6 from act 127, 4 from status 14 and 3 from the record's bonus, 13 in all.
// Between members of one kind only the bonus of 3 is left.
TEST(DamageAfterTarget, TheStunGaugeDropsByTheAttackersTermsAndTheBonus) {
    struct Row {
        const char* what;
        bool sameKind;
        bool stunned;
        std::int32_t stunDamage;
    };
    const Row rows[] = {
        {"acts 127, status 14 and the bonus", false, false, 6 + 4 + 3},
        {"only the bonus between equal kinds", true, false, 3},
        {"none on a stunned target", false, true, -1},
    };
    for (const Row& row : rows) {
        DamageScene s;
        BtlHitRecord& record = s.prepare(0, kSkill, {makeEntry(0, 100, 100)});
        record.stunBonus = 3;
        s.a.give(127, 6);
        s.a.addStatus(14, 4, 0, 5);
        // Aiming comes before the stun step below, which works on the victim and so has to see the
        // final one.
        if (row.sameKind) s.aim(s.ally);
        if (row.stunned) s.victim->setParam(BtlChara::kStun, 0);
        s.a.hit(0, 0, 100);
        // The value -1 stands for no stun damage at all, so a stunned target differs from one
        // whose terms add up to 0.
        EXPECT_EQ(s.battle.damage.work.stunDamage, row.stunDamage) << row.what;
    }
}

// The guard flag ends cleared in every row, so the flinch count is what tells them apart: a plain
// hit gives 1, and a guard, a counter, no damage or hitting oneself gives 0.
TEST(DamageAfterTarget, AGuardIsClearedElseTheTargetFlinches) {
    struct Row {
        const char* what;
        std::function<void(DamageScene&)> setup;
        bool guardAfter;
        std::int32_t flinches;
    };
    const Row rows[] = {
        {"a hit target flinches", [](DamageScene&) {}, false, 1},
        {"a guard is cleared instead", [](DamageScene& s) { s.t.stateFlags[kBtlFlagGuard] = 1; },
         false, 0},
        {"a counter holder stands", [](DamageScene& s) { s.t.marks.counterPercent = 50; }, false,
         0},
        {"no damage ran",
         [](DamageScene& s) {
             // Attribute 0 against this defence entry keeps the damage from running, and a target
             // that took none does not flinch.
             s.battle.damage.entries[0].attribute = 0;
             s.t.defence = {35};
         },
         false, 0},
        {"hitting oneself", [](DamageScene& s) { s.aim(s.a); }, false, 0},
    };
    for (const Row& row : rows) {
        DamageScene s;
        s.prepare(0, kSkill, {makeEntry(0, 100, 100)});
        row.setup(s);
        s.a.hit(0, 0, 100);
        EXPECT_EQ(s.victim->stateFlags[kBtlFlagGuard] != 0, row.guardAfter) << row.what;
        EXPECT_EQ(s.victim->marks.flinches, row.flinches) << row.what;
    }
}

TEST(DamageAfterTarget, AKnockOutNotesTheOpponentAndARevivalReadmits) {
    struct Row {
        const char* what;
        bool monsterAttacker;
        bool sameKind;
        bool killed;
        // An attackerId of 0 here does not name a character: it means that the attacker's own id
        // is expected. With -1 no id may be noted.
        std::int32_t kind, attackerId;
    };
    const Row rows[] = {
        {"a party member fells a monster", false, false, true, 1, 0},
        {"a monster fells a party member", true, false, true, 0, -1},
        {"a friend's hit", false, true, false, -1, -1},
    };
    for (const Row& row : rows) {
        DamageScene s;
        DamageChara& by = row.monsterAttacker ? s.t : s.a;
        // A same-kind row always hits the ally, so the attacker must be the party member there.
        // Otherwise the monster hits the ally and the party member hits the monster.
        DamageChara& on = row.sameKind ? s.ally : (row.monsterAttacker ? s.ally : s.t);
        s.prepare(0, kSkill, {makeEntry(0, 100, 100)});
        by.hitRecord = s.a.hitRecord;
        by.hitRecord.attackerId = by.id;
        by.hitRecord.targetId = on.id;
        s.battle.damage.targets = {&on};
        // 50 hit points against a damage of 100 make sure that the single hit fells the target.
        on.setParam(BtlChara::kHp, 50);
        by.hit(0, 0, 100);
        EXPECT_FALSE(on.alive()) << row.what;
        EXPECT_EQ(on.deaths, 1) << row.what;
        EXPECT_EQ(on.marks.killedByOpponent, row.killed) << row.what;
        EXPECT_EQ(s.battle.values().lastDefeatedKind, row.kind) << row.what;
        EXPECT_EQ(s.battle.values().lastKnockOutAttackerId, row.attackerId == 0 ? by.id : -1)
            << row.what;
    }

    // The revival is tested without a hit: afterTarget is called directly, with the state that a
    // hit would have left set by hand.
    DamageScene s;
    BtlHitRecord& record = s.prepare(0, kSkill, {});
    s.t.stateFlags[kBtlFlagAlive] = 0;
    s.t.setParam(BtlChara::kHp, 300);
    // The target counted as fallen before, yet has 300 hit points now. That combination makes
    // afterTarget raise the alive flag and count one revival and no death.
    s.battle.damage.work.aliveBefore = false;
    s.battle.damage.work.hpBefore = 300;
    s.battle.damage.afterTarget(&s.a, &s.t, record);
    EXPECT_TRUE(s.t.alive());
    EXPECT_EQ(s.t.revivals, 1);
    EXPECT_EQ(s.t.deaths, 0);
}

TEST_F(DamageTest, TheCardReduceMarkTellsTheTimeline) {
    std::vector<std::string> log;
    btlLeastCallLog = &log;
    const std::string call = "timeline reduce card " + std::to_string(t.id);
    prepare(0, kSkill, {makeEntry(0, 100, 100)});
    a.hit(0, 0, 100);
    // The first hit runs without the mark and must log no such call. The log is not emptied in
    // between, so this zero is what ties the later count of 1 to the second hit.
    EXPECT_EQ(std::count(log.begin(), log.end(), call), 0);
    t.marks.cardReduce = 1;
    prepare(0, kSkill, {makeEntry(0, 100, 100)});
    a.hit(0, 0, 100);
    EXPECT_EQ(std::count(log.begin(), log.end(), call), 1);
}

TEST(DamageAfterTarget, ABreakAndAWeakHitDispatchTheirEvents) {
    struct Row {
        const char* what;
        std::function<void(DamageScene&)> setup;
        std::vector<std::int32_t> kinds;
    };
    // The weakness is set on the current victim, so a row that aims elsewhere has to aim first and
    // call this second.
    auto weak = [](DamageScene& s) {
        s.battle.damage.entries[0].attribute = 4;
        s.victim->defence = {28};
    };
    const Row rows[] = {
        {"a plain hit", [](DamageScene&) {}, {}},
        {"a stunned target", [](DamageScene& s) { s.t.setParam(BtlChara::kStun, 0); }, {5}},
        {"a weakness of a monster", weak, {7}},
        {"a weakness of a party member",
         [weak](DamageScene& s) {
             s.aim(s.ally);
             weak(s);
         },
         {}},
        {"both",
         [weak](DamageScene& s) {
             weak(s);
             s.t.setParam(BtlChara::kStun, 0);
         },
         {5, 7}},
        {"no damage taken",
         [](DamageScene& s) {
             s.t.setParam(BtlChara::kStun, 0);
             s.battle.damage.entries[0].attribute = 0;
             s.t.defence = {35};
         },
         {}},
    };
    // The manager is one shared instance, so events of an earlier row would be counted again
    // unless it is cleared before each hit.
    AchievementManager& manager = AchievementManager::instance();
    for (const Row& row : rows) {
        DamageScene s;
        s.prepare(0, kSkill, {makeEntry(0, 100, 100)});
        row.setup(s);
        manager.clearEvents();
        s.a.hit(0, 0, 100);
        // A hit-point loss shows itself with a damage event (kind 8) before the hit's own.
        const bool damaged = std::string(row.what) != "no damage taken";
        EXPECT_EQ(manager.dispatchedCount(),
                  static_cast<std::int32_t>(row.kinds.size()) + (damaged ? 1 : 0))
            << row.what;
        // The last event also pins down the order: when a stunned target is hit at its weakness,
        // kind 5 comes first and kind 7 last. With no event since the clearing the kind reads -1.
        EXPECT_EQ(manager.lastEvent().kind,
                  !row.kinds.empty() ? row.kinds.back()
                                     : (damaged ? AchievementEvent::kDamage : -1))
            << row.what;
    }
}

TEST_F(DamageTest, BurstPointsGoToTheGaugeWithTheItemsRange55) {
    // A third-level gauge from one charge up: every point counts once and none is clamped away.
    BtlHudBurst& burst = *battle.hud.burst();
    burst.level = 3;
    burst.min = 1000;
    burst.max = 3000;
    burst.value = 1000;
    prepare(0, kSkill, {makeEntry(0, 100, 100)});
    a.hit(0, 0, 100);
    // The expected points come from the attacker's own burstPoints, so the test checks how they
    // reach the gauge and not their amount.
    const std::int32_t skillPoints =
        a.burstPoints(0, kBtlCharaParty, kBtlCharaMonster, 1.0f, 1, false, 0);
    ASSERT_GT(skillPoints, 0);
    // Below 1000 points the gauge stays under its maximum of 3000, so clamping cannot hide a wrong
    // sum.
    ASSERT_LT(skillPoints, 1000);
    EXPECT_EQ(burst.value, 1000 + skillPoints);

    vantor::ItemData& data = itemRows(1);
    // The item's trait row holds range 55 with the value 4, which two declared hits turn into 8
    // extra points.
    DamageScene::setTrait(data.traits[0], 0, 55, 4);
    a.usedItem.traits[0] = 0;
    burst.value = 1000;
    prepare(1, 300, {makeEntry(0, 100, 100)}, 2);
    a.hit(0, 0, 100);
    a.hit(0, 0, 100);
    // One addition after the last of the two declared hits, with the item's range for each.
    EXPECT_EQ(burst.value, 1000 + skillPoints + 2 * 4);
}

}  // namespace
}  // namespace btl_damage_attack_test
