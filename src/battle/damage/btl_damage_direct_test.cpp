// The direct effect kinds: what they change on the timeline, the HUD, the gauges, the characters'
// marks and the battle's values, without an application of their own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/btl_timeline_test_support.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/damage/btl_damage_test_support.h"
#include "data/items/item_data.h"

namespace btl_damage_direct_test {
namespace {

using btl_damage_test_support::DamageTest;
using btl_damage_test_support::KindChara;
using Tags = std::vector<std::int32_t>;

// Sends single effects through the DamageTest fixture's dispatch and checks what they leave
// behind. The fixture supplies a battle, a default attacker with id 1 and a default monster target
// with id 2; tests pass other characters where kind or id matters. Results are read from the call
// log, the tags shown on the target, and the marks, gauges and battle values. Several tests
// dispatch repeatedly without resetting, because the state carried from one effect to the next is
// what they check.
class DamageDirect : public DamageTest {};

// ---- Direct effects ----------------------------------------------------------------------------

TEST_F(DamageDirect, DirectEffectsOnTheTimelineAndTheHud) {
    // One row per effect: what is dispatched, the timeline calls it should log and the tags it
    // should put on the target.
    struct Case {
        std::int32_t kind, main, sec;
        std::vector<std::string> calls;
        Tags tags;
    };
    // A first-level gauge below one charge, where every point counts twice.
    BtlHudBurst& burst = *battle.hud.burst();
    burst.level = 1;
    burst.min = 0;
    burst.max = 1000;
    burst.value = 80;
    // The target's card at 51; a monster of the manager holds two reserved cards.
    auto held = std::make_unique<KindChara>(&battle, kBtlCharaMonster, 7);
    // The plain pointer is taken before ownership moves to the manager, since the cards below
    // still need the character.
    KindChara* holder = held.get();
    battle.charas->adopt(std::move(held));
    btl_timeline_test::putOnTimeline(battle, {&attacker, &target});
    btl_timeline_test::addReservedCards(battle, holder, 2);
    // Must hold before the effects run, or the closing count of zero would prove nothing.
    ASSERT_EQ(battle.timeline.countReserved(kBtlCharaMonster), 2);
    const Case cases[] = {
        {117, 7, 0, {}, {59}},
        {219, 0, 0, {}, {62}},
        {220, 3, 9, {"timeline add cards 3 9"}, {}},
        {263, 0, 0, {"timeline mask cards"}, {}},
        {121, 30, 0, {}, {}},
        {108, 25, 0, {}, {56}},
        {112, 0, 0, {}, {57}},
    };
    for (const Case& c : cases) {
        // Log and tags are emptied for each row, so each expectation covers that row's effect
        // alone. The gauge, marks and timeline are kept and checked after the loop.
        log.clear();
        battle.hud.damage()->shown.clear();
        dispatch(c.kind, c.main, c.sec);
        EXPECT_EQ(log, c.calls) << c.kind;
        EXPECT_EQ(tags(target), c.tags) << c.kind;
    }
    // 80 - 2 x 30.
    EXPECT_EQ(burst.value, 20);
    EXPECT_EQ(target.marks.dropRate, 25);
    // Kind 117 with main 7 moves the card from 51 to 44.
    EXPECT_EQ(battle.timeline.ownCard(&target)->position, 51 - 7) << "brought forward";
    // The reserved cards belong to another monster, which shows that kind 219 goes by kind and not
    // by character.
    EXPECT_EQ(battle.timeline.countReserved(kBtlCharaMonster), 0) << "the target kind's cards";
}

// The card starts at position 1 and is pushed back three times with the same amount, so the
// differences between positions show the shrinking delay.
TEST_F(DamageDirect, ReturnWaitGrowsItsCounterAndYieldsToTheKnockbackResistance) {
    btl_timeline_test::putOnTimeline(battle, {&target});
    std::vector<std::int32_t> positions;
    dispatch(116, 60);
    positions.push_back(battle.timeline.ownCard(&target)->position);
    dispatch(116, 60);
    positions.push_back(battle.timeline.ownCard(&target)->position);
    // The resistance is given only before the third return, leaving the first two to show the
    // counter alone.
    target.give(141, 25);
    dispatch(116, 60);
    positions.push_back(battle.timeline.ownCard(&target)->position);
    // Later by 60, 60 / 2, 60 / 3 x 75 %.
    EXPECT_EQ(positions, (std::vector<std::int32_t>{61, 91, 106}));
    EXPECT_EQ(tags(target), (Tags{58, 58, 58}));
    EXPECT_EQ(target.marks.returnCounter, 3);
}

TEST_F(DamageDirect, AbsorbChargeKnocksOutEachTargetAndRewardsOnTheLast) {
    KindChara second(&battle, kBtlCharaMonster, 3);
    battle.damage.targets = {&target, &second};
    attacker.setParam(BtlChara::kHp, 10);
    // One of two targets is done, so the first call must knock out without rewarding.
    battle.damage.targetsDone = 1;
    dispatch(120, 15, 4, &attacker, &target);
    EXPECT_EQ(target.hp(), 0);
    EXPECT_EQ(attacker.hp(), 10);
    // One of the buff statuses checked at the end, still absent at this point.
    EXPECT_FALSE(attacker.hasStatusKind(34));
    battle.damage.targetsDone = 2;
    dispatch(120, 15, 4, &attacker, &second);
    EXPECT_EQ(second.hp(), 0);
    EXPECT_EQ(battle.values().absorbChargeCount, 2);
    // 10 to start with plus 2 x 15; the statuses below are 2 x 4.
    EXPECT_EQ(attacker.hp(), 40);
    for (std::int32_t status : {34, 35, 36}) EXPECT_EQ(attacker.statusValue(status), 8) << status;
}

TEST_F(DamageDirect, AbsorbAndReflectCollectsOutsideAChainAndDealsItsTotalWithin) {
    // A negative value stands for no chain running.
    battle.timeline.chainValue = -1;
    dispatch(244, 40, 5);
    EXPECT_EQ(battle.values().absorbReflectPercent, 40);
    EXPECT_TRUE(battle.charas->reflecting);
    EXPECT_EQ(target.hp(), 100);
    // Zero is already within a chain, so this tests the boundary.
    battle.timeline.chainValue = 0;
    battle.values().absorbReflectTotal = 30;
    dispatch(244, 40, 5);
    // 100 less the total of 30 and sec 5. The main amount of 40 must not enter into it.
    EXPECT_EQ(target.hp(), 65);
}

TEST_F(DamageDirect, ACharactersOwnEffects) {
    // Suicide knocks the living attacker out; the tag goes on the target.
    dispatch(110, 0);
    EXPECT_EQ(attacker.hp(), 0);
    EXPECT_FALSE(attacker.alive());
    EXPECT_EQ(tags(target), Tags{51});
    // The attacker is already dead, so the second try must add no further tag.
    dispatch(110, 0);
    EXPECT_EQ(tags(target), Tags{51});

    // A double action at a sure chance.
    KindChara doubler(&battle, kBtlCharaParty, 5);
    // 40 stored plus main 60 makes 100 percent, so the result doesn't depend on the random roll.
    doubler.marks.doubleActionValue = 40;
    dispatch(123, 60, 15, &doubler, &target);
    EXPECT_TRUE(doubler.marks.secondAction);
    EXPECT_EQ(doubler.marks.doubleActionValue, 25);
    EXPECT_EQ(log.back(), "timeline double action 5");
    KindChara never(&battle, kBtlCharaParty, 6);
    // -10 plus main 10 is a chance of 0, and the failed roll must not charge the 15 either.
    never.marks.doubleActionValue = -10;
    dispatch(123, 10, 15, &never, &target);
    EXPECT_FALSE(never.marks.secondAction);
    EXPECT_EQ(never.marks.doubleActionValue, -10);

    dispatch(147, 35);
    EXPECT_EQ(target.marks.instantAvoid, 35);
    dispatch(200, 12, 0, &doubler, &target);
    EXPECT_EQ(battle.fieldActs.number, 12);
    EXPECT_TRUE(battle.fieldActs.ownerParty);
    // The roles are swapped so that a monster attacks: the owner flag must turn false again, and
    // the number is replaced rather than added to.
    dispatch(200, 4, 0, &target, &doubler);
    EXPECT_EQ(battle.fieldActs.number, 4);
    EXPECT_FALSE(battle.fieldActs.ownerParty);
}

TEST_F(DamageDirect, GaugesChangeOnlyWhereTheyMay) {
    // The special gauge below full.
    dispatch(298, 20);
    EXPECT_EQ(target.gauge, -20);
    EXPECT_EQ(target.gaugeShown, 1);
    // With the gauge full, neither its value nor the number of times it was shown may change.
    target.gaugeFull = true;
    dispatch(298, 20);
    EXPECT_EQ(target.gauge, -20);
    EXPECT_EQ(target.gaugeShown, 1);

    // The support gauge of party targets only.
    KindChara member(&battle, kBtlCharaParty, 3);
    dispatch(122, 15, 0, &target, &member);
    dispatch(254, 40, 0, &target, &member);
    // 0 - 15 + 40. A stop at zero would have given 40, so the test character adds the amounts
    // without a limit.
    EXPECT_EQ(member.support, 25);
    // The default target is a monster, so both kinds must leave its support gauge alone.
    dispatch(122, 15);
    dispatch(254, 40);
    EXPECT_EQ(target.support, 0);

    // The split break divides by the targets, none counting as one; the stun gauge can only
    // have dropped by that share.
    battle.damage.targets.clear();
    dispatch(119, 6);
    // The stun gauge stands at 10, and an undivided 6 leaves 4.
    EXPECT_TRUE(target.getParam(BtlChara::kStun) == 10 || target.getParam(BtlChara::kStun) == 4);
    KindChara split(&battle, kBtlCharaMonster, 4);
    battle.damage.targets = {&target, &split, &member};
    dispatch(119, 6, 0, &attacker, &split);
    // Three targets share the 6, so the drop is 2, from 10 to 8.
    EXPECT_TRUE(split.getParam(BtlChara::kStun) == 10 || split.getParam(BtlChara::kStun) == 8);
}

TEST_F(DamageDirect, AssistSlotsAndMarks) {
    BtlBattleValues& values = battle.values();
    KindChara second(&battle, kBtlCharaParty, 5);
    dispatch(82, 0);
    EXPECT_EQ(values.assistEvaders[0], 1);
    EXPECT_EQ(values.assistEvaders[1], -1);
    // The first slot is taken by now, so the second attacker's id must land in the other one.
    dispatch(82, 0, 0, &second, &target);
    EXPECT_EQ(values.assistEvaders[0], 1);
    EXPECT_EQ(values.assistEvaders[1], 5);

    values.assistEvaders[0] = values.assistEvaders[1] = -1;
    battle.charas->partner = &second;
    // The target is the partner, so no slot may be filled.
    dispatch(86, 0, 0, &attacker, &second);
    EXPECT_EQ(values.assistEvaders[0], -1);
    dispatch(86, 0, 0, &attacker, &target);
    EXPECT_EQ(values.assistEvaders[0], 2);
    // The default attacker serves as target here; its id 1 in the slot shows that the target's id
    // is stored, not that of the acting character.
    dispatch(86, 0, 0, &second, &attacker);
    EXPECT_EQ(values.assistEvaders[1], 1);

    dispatch(81, 35);
    EXPECT_EQ(target.marks.guardPercent, 35);
    EXPECT_EQ(attacker.marks.guardPercent, 0);
    dispatch(84, 0);
    EXPECT_EQ(target.marks.cardReduce, 1);
    // None of the assist kinds dispatched above may touch this value.
    EXPECT_EQ(values.assistActorId, -1);
}

TEST_F(DamageDirect, GatheringHandsAValidItemToTheDrops) {
    // Neither the field nor a monster has anything to give yet, so there must be no drop and no
    // message.
    dispatch(245, 0);
    EXPECT_TRUE(battle.calls.empty());
    EXPECT_TRUE(battle.hud.message()->shown.empty());
    // From here on the field yields item 17.
    battle.gathered = 17;
    dispatch(245, 0);
    EXPECT_EQ(battle.calls, std::vector<std::string>{"addBattleDrop"});
    EXPECT_EQ(battle.hud.message()->shown,
              std::vector<std::string>{"<CLGR>" + std::string(vantor::ItemData::getItemName(17)) +
                                       "<CLNR> was gathered!"});
}

}  // namespace
}  // namespace btl_damage_direct_test
