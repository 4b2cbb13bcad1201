// The effect kinds that work out amounts or change the battle's cast: heals, full recovery,
// buffs, drains, summons, mode shifts, escapes, gifts and the assists on the attacker.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "battle/btl_timeline_test_support.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/damage/btl_damage_test_support.h"
#include "save/state/game_clock.h"

namespace btl_damage_kinds_values_test {
namespace {

using btl_damage_test_support::DamageTest;
using btl_damage_test_support::KindChara;

// Runs effect kinds one at a time through dispatch and checks what each leaves on the attacker,
// the target, the timeline and the HUD. The fixture supplies the battle, the hit record and a
// default attacker and target, which a dispatch without characters uses. Tags and numbers shown
// pile up within a test, so a later expectation also lists what earlier dispatches showed, unless
// the record is cleared in between. Tests therefore take a fresh KindChara where an earlier status
// or number would blur the result.
class DamageKindValues : public DamageTest {};

// ---- Heals -------------------------------------------------------------------------------------

TEST_F(DamageKindValues, HealKindsWorkOutTheirAmounts) {
    struct Case {
        const char* name;
        std::int32_t kind, main, sec, hp, chain, hour;
        float rate;
        std::int32_t healed;
    };
    // Every case starts at 40 of 100 hit points, so even the largest heal (48) stays below the
    // maximum and no clamp can hide a wrong amount. Compare takes the larger of the main value and
    // sec percent of the maximum: 30 against 20 gives 30, 10 against 20 gives 20. The inverse heal
    // is 5 + 20 x 60 / 100 = 17, as 60 of the 100 hit points are lost. Time of day gives 24 + 24 x
    // (12 - d) / 12 for d hours between sec and the clock: d = 3 gives 42, and 20 hours wrap to d
    // = 4 and give 40.
    const Case cases[] = {
        {"plain, by the rate", 23, 30, 0, 40, -1, 0, 0.5f, 15},
        {"by the attacker's attack", 26, 50, 0, 40, -1, 0, 1.0f, 20},
        {"time left without a chain", 27, 40, 3, 40, -1, 0, 1.0f, 25},
        {"time left with chain 2", 27, 40, 3, 40, 2, 0, 1.0f, 34},
        {"compare: the main value", 28, 30, 20, 40, -1, 0, 1.0f, 30},
        {"compare: the share of the maximum", 28, 10, 20, 40, -1, 0, 1.0f, 20},
        {"inverse to the hit points", 30, 5, 20, 40, -1, 0, 1.0f, 17},
        {"time of day, the same hour", 309, 24, 6, 40, -1, 6, 1.0f, 48},
        {"time of day, 3 hours off", 309, 24, 9, 40, -1, 6, 1.0f, 42},
        {"time of day, 20 hours off wraps to 4", 309, 24, 22, 40, -1, 2, 1.0f, 40},
        {"time of day, 12 hours off", 309, 24, 18, 40, -1, 6, 1.0f, 24},
    };
    // The clock is set through free functions and outlives the fixture, so its time is kept here
    // and put back after the loop; otherwise later tests would run at the last case's hour.
    const TimeOfDay kept = getClockTime();
    for (const Case& c : cases) {
        KindChara t(&battle, kBtlCharaMonster, 3);
        t.setParam(BtlChara::kHp, c.hp);
        battle.timeline.chainValue = c.chain;
        setClockTime(c.hour, 0);
        dispatch(c.kind, c.main, c.sec, &attacker, &t, c.rate);
        EXPECT_EQ(t.hp(), c.hp + c.healed) << c.name;
        // The second number of each pair tells the kinds of number apart: 3 goes with hit points,
        // 4 with magic points further down.
        EXPECT_EQ(numbers(t), (std::vector<std::pair<std::int32_t, std::int32_t>>{{c.healed, 3}}))
            << c.name;
        // The next case builds another character with id 3, so numbers left in the record could be
        // taken for its own.
        battle.hud.damage()->shown.clear();
    }
    setClockTime(kept.hour, kept.minute);

    // Unite: up to the highest hit points among the targets, without the rate.
    KindChara high(&battle, kBtlCharaParty, 4);
    // The target has to climb by 55, from 35 to 90. If the rate of 0.25 were applied, it would
    // gain only 13 and stop at 48, so the check tells the two apart.
    high.setParam(BtlChara::kHp, 90);
    target.setParam(BtlChara::kHp, 35);
    battle.damage.targets = {&high, &target};
    dispatch(31, 0, 0, &attacker, &target, 0.25f);
    EXPECT_EQ(target.hp(), 90);

    // Magic points by the rate; the stun heal shows its tag.
    attacker.setParam(BtlChara::kMp, 10);
    // The attacker is its own target here: 30 x 0.5 = 15 on top of 10 magic points gives 25.
    dispatch(24, 30, 0, &attacker, &attacker, 0.5f);
    EXPECT_EQ(attacker.mp(), 25);
    EXPECT_EQ(numbers(attacker), (std::vector<std::pair<std::int32_t, std::int32_t>>{{15, 4}}));
    dispatch(32, 3);
    EXPECT_EQ(tags(target), std::vector<std::int32_t>{1});
}

TEST_F(DamageKindValues, FullRecoveryOnlyForTheNamedCharacters) {
    // Makes the target character 7, the id that the kind's two values are compared with.
    target.loadSceneChara(7, 0);
    target.setParam(BtlChara::kHp, 10);
    target.setParam(BtlChara::kMp, 0);
    target.addStatus(18, 5, 0, 0);
    // Neither 3 nor 4 is 7, so nothing is recovered and only tag 69 appears, the same tag the
    // damage manager shows for an avoided hit.
    dispatch(227, 3, 4);
    EXPECT_EQ(target.hp(), 10);
    EXPECT_EQ(tags(target), std::vector<std::int32_t>{69});
    // The second value matches this time. One match is enough: hit points and magic points fill up
    // and status 18 goes.
    dispatch(227, 3, 7);
    EXPECT_EQ(target.hp(), 100);
    EXPECT_EQ(target.mp(), 50);
    EXPECT_FALSE(target.hasStatusKind(18));
    EXPECT_EQ(tags(target), (std::vector<std::int32_t>{69, 10}));
    // The numbers shown are a fixed 999 each and not the amounts regained, which are 90 hit points
    // and 50 magic points.
    EXPECT_EQ(numbers(target),
              (std::vector<std::pair<std::int32_t, std::int32_t>>{{999, 3}, {999, 4}}));
}

// ---- Buffs -------------------------------------------------------------------------------------

TEST_F(DamageKindValues, AllUpAndAllDownGiveThreeStatusesEach) {
    // One dispatch adds all three statuses and sets buffTraded on both sides, on the giver as well
    // as on the receiver.
    dispatch(58, 10, 2);
    EXPECT_EQ(target.statusValue(34), 10);
    EXPECT_EQ(target.statusValue(35), 10);
    EXPECT_EQ(target.statusValue(36), 10);
    EXPECT_EQ(tags(target), (std::vector<std::int32_t>{13, 15, 17}));
    EXPECT_TRUE(target.marks.buffTraded);
    EXPECT_TRUE(attacker.marks.buffTraded);

    // The lowering kind takes a positive 10 and stores -10, in statuses of its own (66..68) and
    // not as negative values of 34..36. The attacker serves as target so that the tags of the
    // first half stay out of its list.
    dispatch(63, 10, 2, &attacker, &attacker);
    EXPECT_EQ(attacker.statusValue(66), -10);
    EXPECT_EQ(attacker.statusValue(67), -10);
    EXPECT_EQ(attacker.statusValue(68), -10);
    EXPECT_EQ(tags(attacker), (std::vector<std::int32_t>{14, 16, 18}));
}

TEST_F(DamageKindValues, BuffKindsBuildTheirAmounts) {
    // Damage over time: the value and its second value.
    dispatch(22, 7, 3);
    EXPECT_EQ(target.statusValue(82), 7);
    EXPECT_EQ(target.statusValue2(82), 3);
    // Negative kinds negate.
    dispatch(96, 20);
    EXPECT_EQ(target.statusValue(42), -20);
    // Tag 0 comes from the damage over time dispatched before, tag 47 from this kind; the list is
    // in the order shown.
    EXPECT_EQ(tags(target), (std::vector<std::int32_t>{0, 47}));
    // The self buff lands on the attacker.
    dispatch(69, 5, 1);
    EXPECT_EQ(attacker.statusValue(103), 5);
    EXPECT_FALSE(target.hasStatusKind(103));
    EXPECT_EQ(tags(attacker), std::vector<std::int32_t>{28});
    // Value buffs take the second value as value2.
    dispatch(118, 2, 40);
    EXPECT_EQ(target.statusValue(8), 2);
    EXPECT_EQ(target.statusValue2(8), 40);

    // Race strength: any race (main < 0) or the target's own.
    target.race = 3;
    // Race 2 against a target of race 3 gives no status at all, which must be checked before the
    // matching dispatch adds it.
    dispatch(201, 2, 15);
    EXPECT_FALSE(target.hasStatusKind(104));
    dispatch(201, 3, 15);
    EXPECT_EQ(target.statusValue(104), 15);
    // A new character is needed because the target already holds status 104 from the matching
    // race.
    KindChara any(&battle, kBtlCharaMonster, 3);
    dispatch(201, -1, 9, &attacker, &any);
    EXPECT_EQ(any.statusValue(104), 9);

    // A share of defence (main 9); mains other than 8..10 give nothing.
    KindChara p(&battle, kBtlCharaMonster, 4);
    // Main 9 picks defence and fills status 35 with the share. The dispatches with 7 and 11, just
    // outside the range on each side, go to the same character, so a slip at either bound would
    // show up in status 34 or 36 or change the 15.
    dispatch(208, 9, 50, &attacker, &p);
    dispatch(208, 7, 50, &attacker, &p);
    dispatch(208, 11, 50, &attacker, &p);
    EXPECT_EQ(p.statusValue(35), 15);
    EXPECT_FALSE(p.hasStatusKind(34));
    EXPECT_FALSE(p.hasStatusKind(36));

    // The timeline's cards.
    btl_timeline_test::putOnTimeline(battle);
    // The amount is main times the number of reserved cards: 3 x 4 = 12.
    btl_timeline_test::addReservedCards(battle, &attacker, 4);
    dispatch(210, 3);
    EXPECT_EQ(target.statusValue(57), 12);
}

TEST_F(DamageKindValues, LevelByHitPointRatioAndByLivingPartyMembers) {
    // At half its hit points: 100 x 10 / 50 = 20, capped by the second value.
    target.setParam(BtlChara::kHp, 50);
    dispatch(241, 10, 15);
    for (std::int32_t status : {34, 35, 36}) EXPECT_EQ(target.statusValue(status), 15) << status;
    KindChara uncapped(&battle, kBtlCharaMonster, 3);
    uncapped.setParam(BtlChara::kHp, 50);
    // The same ratio with a cap of 99 leaves the full 20, which shows that the 15 above came from
    // the cap and not from the formula.
    dispatch(241, 10, 99, &attacker, &uncapped);
    EXPECT_EQ(uncapped.statusValue(34), 20);
    // Without hit points (revived by the same action): no buff and no fault.
    KindChara fallen(&battle, kBtlCharaMonster, 4);
    fallen.down();
    // The formula divides by the current hit points, so at 0 the kind has to stop before the
    // division. No tag may appear either.
    dispatch(241, 10, 15, &attacker, &fallen);
    EXPECT_TRUE(fallen.statuses.empty());
    EXPECT_TRUE(tags(fallen).empty());

    // Two living party members, one down: n = 2 for a party attacker, 0 for a monster.
    BtlCharaMgr& charas = *battle.charas;
    // The fixture's own attacker is not in the character manager and does not count. The members
    // created here do, the third being marked as not alive.
    charas.findById(charas.createParty(0, 0))->stateFlags[kBtlFlagAlive] = 1;
    charas.findById(charas.createParty(1, 1))->stateFlags[kBtlFlagAlive] = 1;
    charas.findById(charas.createParty(2, 2))->stateFlags[kBtlFlagAlive] = 0;
    KindChara buffed(&battle, kBtlCharaMonster, 5);
    // 150 x 2 / 100 = 3, given to statuses 34 and 36 but not to 35.
    dispatch(243, 150, 0, &attacker, &buffed);
    EXPECT_EQ(buffed.statusValue(34), 3);
    EXPECT_FALSE(buffed.hasStatusKind(35));
    EXPECT_EQ(buffed.statusValue(36), 3);
    KindChara byMonster(&battle, kBtlCharaMonster, 6);
    // With n = 0 the amount is 0, and then no status is added, not even one with value 0.
    dispatch(243, 150, 0, &target, &byMonster);
    EXPECT_TRUE(byMonster.statuses.empty());
}

TEST_F(DamageKindValues, InvalidBuffZeroesTheListedBuffsAndBlocksDrains) {
    // Status 109 is the block; only the target holds it, so the attacker can serve as the
    // unblocked comparison below.
    target.addStatus(109, 1, 0, 0);
    dispatch(55, 10);  // 34: zeroed
    dispatch(60, 10);  // 66: zeroed
    dispatch(92, 10);  // 46: not listed
    EXPECT_FALSE(target.hasStatusKind(34));
    EXPECT_FALSE(target.hasStatusKind(66));
    EXPECT_EQ(target.statusValue(46), 10);
    // Only the buff that kept its amount shows its tag; the two zeroed ones show nothing.
    EXPECT_EQ(tags(target), std::vector<std::int32_t>{43});
    // Over every buff kind: attack, defence, speed, maximum hit points and their lowered kinds
    // (statuses 34..42, 60, 66..73) are zeroed, the others keep their amount.
    const std::set<std::int32_t> zeroed = {55, 56, 57, 95, 96, 305, 60, 61, 62};
    // Going through every kind up to 318 catches a kind wrongly added to or dropped from the
    // blocked ones, which a few samples would miss.
    for (std::int32_t kind = 0; kind <= 318; ++kind) {
        // Passes over kinds without a buff status and kinds that have one but are handled by
        // another class, since the constructor below is only meant for BtlDamageBuff kinds.
        if (buffStatusOfKind(kind) < 0 ||
            BtlDamageMgr::handlerClassOf(kind) != std::string("BtlDamageBuff"))
            continue;
        // Only the constructor is exercised: the block already acts on the amount there, before
        // the application runs, so no status piles up on the target over the loop.
        BtlDamageBuff buff(&battle.damage, &attacker, &target, kind, 10, 0, 0);
        EXPECT_EQ(buff.amount, zeroed.count(kind) != 0 ? 0 : 10) << kind;
        // Same kind and value on a character without status 109: the amount has to stay 10 for
        // zeroed kinds too.
        BtlDamageBuff unblocked(&battle.damage, &attacker, &attacker, kind, 10, 0, 0);
        EXPECT_EQ(unblocked.amount, 10) << kind;
    }

    // A blocked drain must fail on both sides. If only the loss were stopped, the attacker would
    // gain from nothing, so its statuses are checked along with the target's.
    for (std::int32_t kind : {87, 88, 89, 90, 91}) dispatch(kind, 5);
    for (std::int32_t status : {85, 86, 87, 88, 94, 95, 96, 97}) {
        EXPECT_FALSE(target.hasStatusKind(status)) << status;
        EXPECT_FALSE(attacker.hasStatusKind(status)) << status;
    }
    EXPECT_EQ(tags(target), std::vector<std::int32_t>{43});
}

TEST_F(DamageKindValues, DrainsPairTheTargetsLossesWithTheAttackersGains) {
    struct Case {
        std::int32_t kind;
        // One pair for each status moved; kind 90 moves three at once and is the one that shows no
        // tag.
        std::vector<std::pair<std::int32_t, std::int32_t>>
            losses;  // target status, attacker status
        std::vector<std::int32_t> tag;
    };
    const Case cases[] = {
        {87, {{95, 86}}, {38}}, {88, {{96, 87}}, {39}},
        {89, {{97, 88}}, {40}}, {90, {{95, 86}, {96, 87}, {97, 88}}, {}},
        {91, {{94, 85}}, {41}},
    };
    for (const Case& c : cases) {
        KindChara from(&battle, kBtlCharaParty, 5);
        KindChara to(&battle, kBtlCharaMonster, 6);
        dispatch(c.kind, 8, 0, &from, &to);
        std::int32_t statuses = 0;
        for (const auto& [loss, gain] : c.losses) {
            EXPECT_EQ(to.statusValue(loss), -8) << c.kind;
            EXPECT_EQ(from.statusValue(gain), 8) << c.kind;
            ++statuses;
        }
        // The sizes make sure that the kind added the listed statuses and no others; the loop
        // above would not notice an extra one.
        EXPECT_EQ(to.statuses.size(), static_cast<std::size_t>(statuses)) << c.kind;
        EXPECT_EQ(from.statuses.size(), static_cast<std::size_t>(statuses)) << c.kind;
        EXPECT_EQ(tags(to), c.tag) << c.kind;
        battle.hud.damage()->shown.clear();
    }
}

// ---- Summons, mode shifts, escapes -------------------------------------------------------------

TEST_F(DamageKindValues, SummonsByTheSkillCreateThroughTheirPathAndRunTheirEvent) {
    BtlCharaMgr& charas = *battle.charas;
    btl_timeline_test::putOnTimeline(battle);
    // Lets the battle grant a place for the creation; switching it off further down stands for a
    // refusal.
    battle.summonPlace = true;
    record.actionId = 253;
    dispatch(104, 5, 9);
    // Stops the test here if nobody was created, because at(0) is dereferenced next.
    ASSERT_EQ(charas.count(), 1u);
    BtlChara* first = charas.at(0);
    EXPECT_EQ(first->kindId, 5);
    record.actionId = 378;
    // Set only for the second skill, whose summon has to stand at this place: home.x must be 50.
    battle.summonPosition = {50.0f, 0.0f, -80.0f, 0.0f};
    dispatch(104, 6, 9);
    ASSERT_EQ(charas.count(), 2u);
    BtlChara* second = charas.at(1);
    EXPECT_EQ(second->kindId, 6);
    EXPECT_FLOAT_EQ(second->home.x, 50.0f);
    // The skill decides the event: 253 runs 364 and 378 runs 381, each with the id of the
    // character just created.
    EXPECT_EQ(battle.calls,
              (std::vector<std::string>{"runBattleEvent 364 " + std::to_string(first->id),
                                        "runBattleEvent 381 " + std::to_string(second->id)}));
    // Each called monster took a free card.
    EXPECT_NE(battle.timeline.ownCard(first), nullptr);
    EXPECT_NE(battle.timeline.ownCard(second), nullptr);
    EXPECT_EQ(battle.values().summonCount, 2);
    EXPECT_EQ(tags(attacker), (std::vector<std::int32_t>{53, 53}));

    // Any other skill, and a refused creation, call nobody.
    record.actionId = 254;
    // The place is still granted here, so it is the skill id 254 alone that prevents the summon.
    dispatch(104, 5, 9);
    record.actionId = 378;
    battle.summonPlace = false;
    dispatch(104, 5, 9);
    EXPECT_EQ(charas.count(), 2u);
    EXPECT_EQ(battle.calls.size(), 2u);
    EXPECT_EQ(battle.values().summonCount, 2);
}

TEST_F(DamageKindValues, ModeShiftsAndTheEscapeFromBattle) {
    // Kind 105 sets the mode to 3 and kind 106 adds to it, 3 + 2 = 5. Kind 109 sets it again and
    // takes leftBattle from its second value, so a 0 there also clears a flag set before.
    dispatch(105, 3);
    EXPECT_EQ(attacker.marks.mode, 3);
    dispatch(106, 2);
    EXPECT_EQ(attacker.marks.mode, 5);
    dispatch(109, 4, 1);
    EXPECT_EQ(attacker.marks.mode, 4);
    EXPECT_TRUE(attacker.marks.leftBattle);
    dispatch(109, 1, 0);
    EXPECT_EQ(attacker.marks.mode, 1);
    EXPECT_FALSE(attacker.marks.leftBattle);
    EXPECT_EQ(tags(attacker), (std::vector<std::int32_t>{54, 54, 54, 54}));
    EXPECT_EQ(target.marks.mode, 0);
}

TEST_F(DamageKindValues, RunawayRemovesAnUnmarkedMonsterAndOtherwiseSetsTheEscapeFlag) {
    BtlCharaMgr& charas = *battle.charas;
    BtlChara* monster = charas.findById(charas.createMonster(3));
    BtlChara* marked = charas.findById(charas.createMonster(4));
    marked->setStateFlag(kBtlFlagMarked, true);
    // The id is kept because the update below destroys the monster; after that only a lookup by id
    // may be used, not the pointer.
    const std::int32_t id = monster->id;
    btl_timeline_test::putOnTimelineInOrder(battle);
    // Fetched before the escape, since the card is no longer the monster's afterwards. The card
    // stays in place and turns into a filler.
    const BtlTimelineEntry* card = battle.timeline.ownCard(monster);
    ASSERT_NE(card, nullptr);
    dispatch(107, 0, 0, monster, &target);
    EXPECT_TRUE(monster->marks.leftBattle);
    EXPECT_FALSE(charas.escapeFlag());
    EXPECT_EQ(tags(*monster), std::vector<std::int32_t>{55});
    EXPECT_TRUE(card->isFiller()) << "off the timeline";
    EXPECT_NE(battle.timeline.ownCard(marked), nullptr);
    // The removal takes effect in update, so the marks and tags of the monster are read before
    // this call.
    charas.update(0.0f);
    EXPECT_EQ(charas.findById(id), nullptr);
    EXPECT_EQ(charas.count(), 1u);

    dispatch(107, 0, 0, marked, &target);
    EXPECT_TRUE(charas.escapeFlag());
    EXPECT_TRUE(marked->marks.leftBattle);
    // The marked monster stays in the manager after the update; it sets the escape flag for the
    // battle instead of being removed by itself.
    charas.update(0.0f);
    EXPECT_EQ(charas.count(), 1u);

    // Clears the escape flag left by the marked monster; otherwise the check after the next
    // dispatch would pass whatever the kind did.
    resetBattleStateBlock();
    dispatch(107, 0);
    EXPECT_TRUE(charas.escapeFlag());
    EXPECT_TRUE(attacker.marks.leftBattle);
}

TEST_F(DamageKindValues, GiftAndAssistsOnTheAttacker) {
    dispatch(111, 12, 2);
    EXPECT_EQ(attacker.marks.gifts, 1);
    // The assists mark the attacker, although a target is passed as with any other kind.
    dispatch(80, 40);
    EXPECT_EQ(attacker.marks.guardPercent, 40);
    EXPECT_EQ(battle.values().assistActorId, attacker.id);
    KindChara helper(&battle, kBtlCharaParty, 7);
    // A second assist replaces the first as assistActorId, so the helper's id 7 takes over. The
    // counterPercent set here is what applyEffects looks at when it turns an entry of kind 85 into
    // a dealt counter.
    dispatch(85, 30, 0, &helper, &target);
    EXPECT_EQ(helper.marks.counterPercent, 30);
    EXPECT_EQ(battle.values().assistActorId, 7);
    EXPECT_EQ(target.marks.guardPercent, 0);
    EXPECT_EQ(target.marks.counterPercent, 0);
    EXPECT_TRUE(shownNothing());
}

}  // namespace
}  // namespace btl_damage_kinds_values_test
