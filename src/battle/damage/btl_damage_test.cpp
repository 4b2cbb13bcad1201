// The damage applications: the protocol, hit-point damage with guard, counter store and the
// avenger status, the magic-point and poison losses and the damage kinds, heals with their blocks
// and bonuses, and buffs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/damage/btl_damage_test_support.h"

namespace btl_damage_test {
namespace {

using btl_damage_test_support::DamageTest;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class DamageApplications : public DamageTest {};
using btl_damage_test_support::KindChara;
using Numbers = std::vector<std::pair<std::int32_t, std::int32_t>>;
using Tags = std::vector<std::int32_t>;

// ---- The protocol ------------------------------------------------------------------------------

class Recorded : public BtlDamage {
public:
    // Takes no manager, since the steps only write their names to the caller's list. That list
    // must outlive the object.
    explicit Recorded(std::vector<std::string>* steps) : BtlDamage(nullptr), m_steps(steps) {}
    void before() override { m_steps->push_back("before"); }
    void apply() override { m_steps->push_back("apply"); }
    void show() override { m_steps->push_back("show"); }
    void react() override { m_steps->push_back("react"); }

private:
    std::vector<std::string>* m_steps;
};

TEST(DamageProtocol, BeforeApplyShowReactEachButApplyBehindItsFlag) {
    // The three flags given to the damage and the steps expected from them. apply() has no flag,
    // so it remains even when all three are off.
    struct Case {
        bool before, show, react;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {true, true, true, {"before", "apply", "show", "react"}},
        {false, true, true, {"apply", "show", "react"}},
        {true, false, true, {"before", "apply", "react"}},
        {true, true, false, {"before", "apply", "show"}},
        {false, false, false, {"apply"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> steps;
        Recorded damage(&steps);
        // All flags start on, so a damage that nobody adjusts runs all four steps.
        EXPECT_TRUE(damage.beforeFlag && damage.showFlag && damage.reactFlag);
        damage.beforeFlag = c.before;
        damage.showFlag = c.show;
        damage.reactFlag = c.react;
        damage.run();
        EXPECT_EQ(steps, c.steps);
    }
}

// ---- Hit-point damage --------------------------------------------------------------------------

TEST_F(DamageApplications, HitPointDamageAppliesShowsChainsReportsAndReacts) {
    BtlDamageHp damage(&battle.damage, &attacker, &target, 25, 7, 4, true);
    damage.run();
    EXPECT_EQ(target.hp(), 75);
    EXPECT_TRUE(target.marks.wasHit);
    // The target is neither asleep nor stunned, so these counters must not move although the hit
    // itself is marked.
    EXPECT_EQ(target.marks.sleepHits, 0);
    EXPECT_EQ(target.marks.stunnedHits, 0);
    ASSERT_EQ(battle.hud.damage()->shown.size(), 1u);
    const BtlHudShown& shown = battle.hud.damage()->shown[0];
    EXPECT_EQ(shown.charaId, 2);
    EXPECT_EQ(shown.value, 25);
    EXPECT_EQ(shown.type, 0);
    EXPECT_EQ(shown.colour, 4);
    EXPECT_EQ(battle.hud.chain()->count, 1);
    EXPECT_EQ(battle.hud.chain()->total, 25);
    const AchievementManager& achievements = AchievementManager::instance();
    EXPECT_EQ(achievements.dispatchedCount(), 1);
    EXPECT_EQ(achievements.lastEvent().kind, AchievementEvent::kDamage);
    EXPECT_EQ(achievements.lastEvent().i1(), 25);
    EXPECT_EQ(achievements.lastEvent().i2(), kBtlCharaParty);
    // The entry names the struck character and then the constructor's last argument, so true is
    // logged as 1.
    EXPECT_EQ(battle.calls, std::vector<std::string>{"playHitReaction 2 1"});
}

TEST_F(DamageApplications, GuardLowersTheAmountToAtLeastOneAndACounterStoresIt) {
    struct Case {
        // dealt is the amount after the guard. Guard 25 turns 40 into 30, guard 50 turns 41 into
        // 20 with the half dropped, and guard 100 would leave 0 but is raised to 1, as are amounts
        // of 0 and -9.
        std::int32_t guard, counter, amount, dealt;
    };
    const Case cases[] = {{0, 0, 40, 40}, {25, 0, 40, 30}, {100, 0, 40, 1},
                          {0, 0, 0, 1},   {0, 0, -9, 1},   {50, 20, 41, 20}};
    for (const Case& c : cases) {
        KindChara t(&battle, kBtlCharaMonster, 3);
        t.marks.guardPercent = c.guard;
        t.marks.counterPercent = c.counter;
        // A store that already holds 5 shows that the counter adds to it instead of replacing it:
        // the last case ends at 5 + 20 = 25.
        t.marks.storedDamage = 5;
        BtlDamageHp damage(&battle.damage, &attacker, &t, c.amount, -1, 0, false);
        // Checked before run(), because the guard and the counter's store are already settled when
        // the damage is built.
        EXPECT_EQ(damage.amount, c.dealt) << c.guard << " " << c.amount;
        EXPECT_EQ(t.marks.storedDamage, c.counter > 0 ? 5 + c.dealt : 5);
        damage.run();
        EXPECT_EQ(t.hp(), 100 - c.dealt);
    }
}

TEST_F(DamageApplications, HitsCountSleepAndStunAndANumberlessTargetStillChains) {
    target.addStatus(17, 1, 0, 0);
    // Setting this parameter to 0 is what makes the target count as stunned.
    target.setParam(BtlChara::kStun, 0);
    // Hides the numbers over the target only; the chain must still count both hits.
    target.marks.showsNumbers = false;
    BtlDamageHp(&battle.damage, &attacker, &target, 10, -1, 0, false).run();
    BtlDamageHp(&battle.damage, &attacker, &target, 10, -1, 0, true).run();
    EXPECT_EQ(target.marks.sleepHits, 2);
    EXPECT_EQ(target.marks.stunnedHits, 2);
    EXPECT_TRUE(numbers(target).empty());
    EXPECT_EQ(battle.hud.chain()->count, 2);
    EXPECT_EQ(battle.calls,
              (std::vector<std::string>{"playHitReaction 2 0", "playHitReaction 2 1"}));

    // An effect character is hurt but reports no achievement.
    KindChara effect(&battle, kBtlCharaEffect, 3);
    BtlDamageHp(&battle.damage, &attacker, &effect, 10, -1, 0, true).run();
    EXPECT_EQ(effect.hp(), 90);
    // Still the two events of the earlier hits, so the one on the effect character added none.
    EXPECT_EQ(AchievementManager::instance().dispatchedCount(), 2);
}

TEST_F(DamageApplications, TheAvengerStatusDealsItsStoreBackAndStoresWhatItTakes) {
    // The attacker's store of 50 at 40 % adds a hit of 20 and empties.
    attacker.addStatus(114, 40, 0, 0);
    attacker.marks.storedDamage = 50;
    BtlDamageHp(&battle.damage, &attacker, &target, 10, -1, 2, true).run();
    // The stored part is 50 * 40 / 100 = 20, and with the hit's own 10 the target drops from 100
    // to 70.
    EXPECT_EQ(target.hp(), 70);
    EXPECT_EQ(attacker.marks.storedDamage, 0);
    // The extra hit appears first, so it runs before the number of the original one is shown.
    EXPECT_EQ(numbers(target), (Numbers{{20, 0}, {10, 0}}));

    // With an empty store nothing more.
    BtlDamageHp(&battle.damage, &attacker, &target, 10, -1, 2, true).run();
    EXPECT_EQ(target.hp(), 60);

    // A target holding the status stores what it takes.
    KindChara avenger(&battle, kBtlCharaMonster, 3);
    avenger.addStatus(114, 40, 0, 0);
    BtlDamageHp(&battle.damage, &attacker, &avenger, 15, -1, 0, true).run();
    BtlDamageHp(&battle.damage, &attacker, &avenger, 5, -1, 0, true).run();
    // The store takes the full damage, 15 + 5; the status's percentage applies only when it is
    // paid back.
    EXPECT_EQ(avenger.marks.storedDamage, 20);
    // A store of 2 at 40 % is 0: nothing dealt, the store kept.
    KindChara small(&battle, kBtlCharaMonster, 4);
    small.addStatus(114, 40, 0, 0);
    small.marks.storedDamage = 2;
    BtlDamageHp(&battle.damage, &small, &target, 5, -1, 0, true).run();
    // 2 * 40 / 100 is 0 in integers. The store is emptied only when it really deals something, so
    // small amounts keep gathering.
    EXPECT_EQ(small.marks.storedDamage, 2);
    EXPECT_EQ(target.hp(), 55);
    // The buff of the status clears the store.
    dispatch(302, 30, 1, &attacker, &avenger);
    // Kind 302 maps to status 114, and applying that buff resets the store of 20.
    EXPECT_EQ(avenger.marks.storedDamage, 0);
}

TEST_F(DamageApplications, WithoutItsShowFlagADamageChangesTheCharactersAndShowsNothing) {
    attacker.addStatus(114, 50, 0, 0);
    attacker.marks.storedDamage = 20;
    BtlDamageHp hp(&battle.damage, &attacker, &target, 30, -1, 0, true);
    hp.showFlag = false;
    hp.run();
    // The store pays 20 * 50 / 100 = 10 on top of the 30. The extra hit has to follow the flag as
    // well, or the check for an empty display at the end would fail.
    EXPECT_EQ(target.hp(), 60);
    BtlDamageRecoveryHp heal(&battle.damage, &target, 5);
    heal.showFlag = false;
    heal.run();
    BtlDamageBuff buff(&battle.damage, &attacker, &target, 55, 10, 0, 0);
    buff.showFlag = false;
    buff.run();
    // Kind 34 is the poison bit, which gives status 18. A chance of 100 keeps the outcome from
    // depending on the random numbers.
    BtlDamageStatus status(&battle.damage, &attacker, &target, 34, 100, 5);
    status.showFlag = false;
    status.run();
    EXPECT_EQ(target.hp(), 65);
    EXPECT_EQ(target.statusValue(34), 10);
    EXPECT_EQ(target.statusValue(18), 5);
    EXPECT_TRUE(shownNothing());
    EXPECT_EQ(battle.hud.chain()->count, 0);
    // Reporting to the achievements goes with showing, so it is silent too, although hit points
    // were lost.
    EXPECT_EQ(AchievementManager::instance().dispatchedCount(), 0);
}

TEST_F(DamageApplications, MagicAndPoisonLosses) {
    BtlDamageMp(&battle.damage, &attacker, &target, 20, -1, 0, true).run();
    EXPECT_EQ(target.mp(), 30);
    // The second number of each pair is the display type: 1 for magic points here, 0 for hit
    // points, and 3 for heals further down.
    EXPECT_EQ(numbers(target), (Numbers{{20, 1}}));

    // Poison never leaves less than 1 and shows as hit-point damage.
    target.setParam(BtlChara::kHp, 8);
    BtlDamageHpPoison poison(&battle.damage, &attacker, &target, 30, -1, 0, true);
    poison.run();
    // The amount is cut down to what the target can lose, 8 - 1 = 7, so the number displayed
    // matches the real loss.
    EXPECT_EQ(poison.amount, 7);
    EXPECT_EQ(target.hp(), 1);
    // Poison is not a hit, unlike the damage of BtlDamageHp.
    EXPECT_FALSE(target.marks.wasHit);
    BtlDamageHpPoison(&battle.damage, &attacker, &target, 30, -1, 0, true).run();
    EXPECT_EQ(target.hp(), 1);
    // The second poison found the target at 1 and had nothing to take, so it added no number.
    EXPECT_EQ(numbers(target), (Numbers{{20, 1}, {7, 0}}));

    BtlDamageMpPoison(&battle.damage, &attacker, &target, 10, -1, 0, true).run();
    EXPECT_EQ(target.mp(), 20);
    // Magic-point poison takes its 10 but shows no number, so the count stays at two.
    EXPECT_EQ(numbers(target).size(), 2u);
}

TEST_F(DamageApplications, DamageKindsBuildTheirAmountsWithRateAndFlat) {
    // Stays at 3 for the whole test. It is added after the rate and is not scaled by it: the first
    // damage is 10 + 3 = 13, where scaling the sum would give 11.
    battle.damage.work.flat = 3;
    battle.damage.work.voiceRow = 9;
    // Fixed: int(20 x 0.5) + 3.
    dispatch(2, 20, 0, &attacker, &target, 0.5f);
    EXPECT_EQ(target.hp(), 87);
    // Percent of the maximum: int(100 x 10 / 100 x 1.5) + 3.
    dispatch(3, 10, 0, &attacker, &target, 1.5f);
    // The target's hit points carry over from one dispatch to the next: 87 - 18 = 69, and the turn
    // damage of 23 then leaves 46. Inserting a step changes every later expectation.
    EXPECT_EQ(target.hp(), 69);
    // Turn damage: (4 actions x 25 + 100) x 10 / 100 + 3.
    attacker.counters[kBtlCountActions] = 4;
    dispatch(7, 10, 25);
    EXPECT_EQ(target.hp(), 46);
    EXPECT_TRUE(battle.damage.work.damageRan);
    // Magic: int(50 x 20 / 100) + 3, then 4 + 3.
    dispatch(4, 20, 0);
    EXPECT_EQ(target.mp(), 37);
    dispatch(5, 4, 0);
    EXPECT_EQ(target.mp(), 30);
    // Self cost: int(100 x 30 / 100) + 3 from the attacker's own hit points.
    battle.calls.clear();
    dispatch(6, 30, 0);
    // This kind turns on its user: the attacker loses 33 of 100 and plays the reaction, while the
    // target is left out. The call list was cleared first because the earlier kinds logged
    // reactions of their own.
    EXPECT_EQ(attacker.hp(), 67);
    EXPECT_EQ(numbers(attacker), (Numbers{{33, 0}}));
    EXPECT_EQ(battle.calls, std::vector<std::string>{"playHitReaction 1 1"});
}

// ---- Heals -------------------------------------------------------------------------------------

TEST_F(DamageApplications, HealsAtLeastOneBlockedByTheirStatusesAndDamagingUnderCurse) {
    target.setParam(BtlChara::kHp, 40);
    // A heal of 0 is raised to 1, just as damage is.
    BtlDamageRecoveryHp(&battle.damage, &target, 0).run();
    EXPECT_EQ(target.hp(), 41);
    EXPECT_EQ(numbers(target), (Numbers{{1, 3}}));

    // A status and the hit points at which it blocks. 110 blocks only at 0, which is why its row
    // starts with a fallen character.
    struct Block {
        std::int32_t status;
        std::int32_t hp;
    };
    // Invalid heal, no revival while down, anti-heal.
    for (const Block b : {Block{111, 40}, Block{110, 0}, Block{23, 40}}) {
        KindChara t(&battle, kBtlCharaMonster, 3);
        t.setParam(BtlChara::kHp, b.hp);
        t.addStatus(b.status, 1, 0, 0);
        BtlDamageRecoveryHp heal(&battle.damage, &t, 30);
        // A blocked heal is 0 and not the usual minimum of 1, and this is decided when the heal is
        // built.
        EXPECT_EQ(heal.amount, 0) << b.status;
        heal.run();
        EXPECT_EQ(t.hp(), b.hp) << b.status;
    }
    // Status 110 alone does not block a standing target.
    KindChara standing(&battle, kBtlCharaMonster, 4);
    standing.setParam(BtlChara::kHp, 40);
    // The counterpart of the second block row: the same status with 40 hit points left lets the
    // full 30 through.
    standing.addStatus(110, 1, 0, 0);
    EXPECT_EQ(BtlDamageRecoveryHp(&battle.damage, &standing, 30).amount, 30);

    KindChara cursed(&battle, kBtlCharaMonster, 5);
    // Under status 20 a heal takes its amount away instead: 100 - 50 leaves 50, and the following
    // 80 stops at 0.
    cursed.addStatus(20, 1, 0, 0);
    BtlDamageRecoveryHp(&battle.damage, &cursed, 50).run();
    EXPECT_EQ(cursed.hp(), 50);
    BtlDamageRecoveryHp(&battle.damage, &cursed, 80).run();
    EXPECT_EQ(cursed.hp(), 0);
    cursed.setParam(BtlChara::kMp, 10);
    BtlDamageRecoveryMp(&battle.damage, &cursed, 30).run();
    EXPECT_EQ(cursed.mp(), 0);
}

TEST_F(DamageApplications, HealBonusesAndTheReactiveEffects) {
    target.setParam(BtlChara::kHp, 10);
    target.addStatus(59, 50, 0, 0);
    BtlDamageRecoveryHp(&battle.damage, &target, 20).run();
    // Status 59 at 50 percent makes the 20 a heal of 30, so 10 becomes 40.
    EXPECT_EQ(target.hp(), 40);

    // The burst bonus only for a monster with a full gauge.
    KindChara monster(&battle, kBtlCharaMonster, 3);
    monster.setParam(BtlChara::kHp, 10);
    monster.give(162, 25);
    // These heals are only built and never run, so the character's hit points stay the same
    // between the two checks.
    EXPECT_EQ(BtlDamageRecoveryHp(&battle.damage, &monster, 20).amount, 20);
    monster.gaugeFull = true;
    // Act 162 at 25 percent adds 5 to the 20 once the gauge is full. The party member below meets
    // both conditions and still gets just 20.
    EXPECT_EQ(BtlDamageRecoveryHp(&battle.damage, &monster, 20).amount, 25);
    KindChara member(&battle, kBtlCharaParty, 4);
    member.gaugeFull = true;
    member.give(162, 25);
    EXPECT_EQ(BtlDamageRecoveryHp(&battle.damage, &member, 20).amount, 20);

    // The reactive cure and heal run as the heal is built, before it applies.
    KindChara reactive(&battle, kBtlCharaParty, 5);
    reactive.setParam(BtlChara::kHp, 10);
    reactive.addStatus(18, 5, 0, 0);
    // Act 285 brings the cure and act 286 the extra heal of 7.
    reactive.give(285, 1);
    reactive.give(286, 7);
    BtlDamageRecoveryHpWithEff heal(&battle.damage, &reactive, 20);
    EXPECT_FALSE(reactive.hasStatusKind(18));
    // 10 + 7 from the extra heal alone; the main 20 arrives with run() and makes it 37.
    EXPECT_EQ(reactive.hp(), 17);
    heal.run();
    EXPECT_EQ(reactive.hp(), 37);
    // The general cure tag, for a cure kind that is neither of the two cancel kinds.
    EXPECT_EQ(tags(reactive), Tags{10});
    EXPECT_EQ(numbers(reactive), (Numbers{{7, 3}, {20, 3}}));
}

// ---- Buffs -------------------------------------------------------------------------------------

TEST_F(DamageApplications, ABuffOfNothingAddsAndShowsNothing) {
    // With both values 0 apply() returns before addStatus(), so not even the trade is marked.
    BtlDamageBuff(&battle.damage, &attacker, &target, 55, 0, 0, 3).run();
    EXPECT_TRUE(target.statuses.empty());
    EXPECT_TRUE(shownNothing());
    EXPECT_FALSE(target.marks.buffTraded);
    // Only a second value: added, no tag.
    BtlDamageBuff(&battle.damage, &attacker, &target, 21, 0, 4, 0).run();
    // Kind 21 gives status 81. The second value alone is enough for apply(), while show() looks
    // only at the amount and stays silent.
    EXPECT_TRUE(target.hasStatusKind(81));
    EXPECT_TRUE(shownNothing());
    // A kind without a status adds nothing.
    BtlDamageBuff(&battle.damage, &attacker, &target, 262, 5, 0, 0).run();
    // Kind 262 has no row in the buff table, so its status is -1 and the count stays at the one
    // from before.
    EXPECT_EQ(target.statuses.size(), 1u);
    // Set by the buff with only a second value, which shows that such a buff counts as traded.
    EXPECT_TRUE(target.marks.buffTraded);
    // Within one side nothing is traded.
    KindChara giver(&battle, kBtlCharaParty, 3);
    KindChara ally(&battle, kBtlCharaParty, 4);
    BtlDamageBuff(&battle.damage, &giver, &ally, 55, 5, 0, 0).run();
    // The buff itself works as usual between two party characters; just the marks depend on the
    // sides.
    EXPECT_EQ(ally.statusValue(34), 5);
    EXPECT_FALSE(ally.marks.buffTraded);
    EXPECT_FALSE(giver.marks.buffTraded);
}

TEST_F(DamageApplications, RaisedMaximumHitPointsHealALivingTarget) {
    target.setParam(BtlChara::kHp, 50);
    dispatch(95, 20);
    // Kind 95 adds status 42, and the 20 is also healed: 50 + 20. Tag 46 is the one for a positive
    // amount.
    EXPECT_EQ(target.hp(), 70);
    EXPECT_EQ(tags(target), Tags{46});
    KindChara fallen(&battle, kBtlCharaMonster, 3);
    fallen.down();
    dispatch(95, 20, 0, &attacker, &fallen);
    // The status may be added to a fallen character, but the heal must not bring it back.
    EXPECT_EQ(fallen.hp(), 0);
}

}  // namespace
}  // namespace btl_damage_test
