// The field acts' records: the status kinds an act gave, their removal when the act is replaced,
// the healed amounts gathered for status 115 and the application's hits.
#include "battle/btl_field_act_mgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/btl_test_context.h"
#include "battle/chara/btl_chara_mgr.h"

namespace btl_field_act_mgr_test {
namespace {

using Kinds = std::vector<std::int32_t>;

TEST(BtlFieldActMgr, AnActRecordsEachKindOnceInTheOrderFirstGiven) {
    TestBtlContext battle;
    BtlFieldActMgr& acts = battle.fieldActs;
    // With no act started there is no list to write to, and the call must simply return.
    acts.recordStatusKind(34);
    EXPECT_EQ(acts.act(BtlFieldActMgr::kPartySide), nullptr) << "nothing before any act";

    acts.start(BtlFieldActMgr::kPartySide, 7);
    // The second 34 and the second 18 are dropped, which leaves 34, 18, 115.
    for (std::int32_t kind : {34, 18, 34, 115, 18}) acts.noteStatus(kind);
    const BtlFieldActRecord* party = acts.act(BtlFieldActMgr::kPartySide);
    ASSERT_NE(party, nullptr);
    EXPECT_EQ(party->number, 7);
    EXPECT_EQ(party->kinds, (Kinds{34, 18, 115}));

    // The last act started takes the kinds.
    acts.start(BtlFieldActMgr::kOtherSide, 3);
    acts.recordStatusKind(21);
    EXPECT_EQ(acts.act(BtlFieldActMgr::kOtherSide)->kinds, Kinds{21});
    // The pointer from before is still valid, because starting the other side's act replaces only
    // that side's record.
    EXPECT_EQ(party->kinds, (Kinds{34, 18, 115}));

    // Side 2 is turned away before anything changes, so act 3 stays in place.
    acts.start(2, 9);
    EXPECT_EQ(acts.act(2), nullptr);
    EXPECT_EQ(acts.act(BtlFieldActMgr::kOtherSide)->number, 3);
}

TEST(BtlFieldActMgr, AReplacedActTakesItsKindsOffEveryFieldActList) {
    TestBtlContext battle;
    BtlCharaMgr& charas = *battle.charas;
    // One character on each side, to show that a removal reaches both.
    BtlChara* member = charas.findById(charas.createParty(0, 0));
    BtlChara* monster = charas.findById(charas.createMonster(2));
    ASSERT_NE(member, nullptr);
    ASSERT_NE(monster, nullptr);
    // Half the life points: the member's recalculations give no state of their own.
    for (BtlChara* c : {member, monster}) {
        c->setBaseParam(BtlChara::kMaxLp, 100);
        c->setParam(BtlChara::kLp, 50);
    }
    BtlFieldActMgr& acts = battle.fieldActs;
    acts.start(BtlFieldActMgr::kOtherSide, 3);

    // Puts kind 34 in the member's own list as well, so the end can tell the two lists apart.
    member->addStatus(34, 10, 0, 0);  // its own list: no act is active
    acts.start(BtlFieldActMgr::kPartySide, 7);
    acts.active = true;
    // Six calls in all, yet the act notes only 34 and 5: neither the repeated add nor the second
    // character adds an entry.
    for (BtlChara* c : {member, monster}) {
        c->addStatus(34, 10, 0, 0);
        c->addStatus(34, 10, 0, 0);
        c->addStatus(5, 10, 0, 2);
    }
    acts.active = false;
    // With active off again, 18 goes to the monster's own list and is not among the act's kinds.
    monster->addStatus(18, 10, 0, 0);
    ASSERT_EQ(acts.act(BtlFieldActMgr::kPartySide)->kinds, (Kinds{34, 5}));
    ASSERT_TRUE(member->fieldStatuses.has(34));
    ASSERT_TRUE(monster->fieldStatuses.has(5));

    // The same side starts again, which is what takes 34 and 5 off the field-act lists.
    acts.start(BtlFieldActMgr::kPartySide, 8);
    for (BtlChara* c : {member, monster}) {
        EXPECT_FALSE(c->fieldStatuses.has(34));
        EXPECT_FALSE(c->fieldStatuses.has(5));
    }
    EXPECT_TRUE(member->statuses.has(34)) << "the own list keeps the kind";
    EXPECT_TRUE(monster->statuses.has(18));
    EXPECT_EQ(acts.act(BtlFieldActMgr::kPartySide)->number, 8);
    EXPECT_TRUE(acts.act(BtlFieldActMgr::kPartySide)->kinds.empty());
    EXPECT_EQ(acts.act(BtlFieldActMgr::kOtherSide)->number, 3) << "the other side's act stays";
}

TEST(BtlFieldActMgr, HealsGatherWhileAnActGaveStatus115) {
    TestBtlContext battle;
    BtlFieldActMgr& acts = battle.fieldActs;
    // No act holds 115 yet, so the 40 is ignored.
    acts.addHealed(40);
    EXPECT_EQ(acts.accumulatedValue(), 0);

    acts.start(BtlFieldActMgr::kOtherSide, 5);
    acts.recordStatusKind(115);
    acts.addHealed(40);
    acts.start(BtlFieldActMgr::kPartySide, 2);  // without 115; the other act still counts
    acts.recordStatusKind(34);
    acts.noteHeal(10);
    // 40 from the first heal and 10 from the second, both let through by the other side's act.
    EXPECT_EQ(acts.accumulatedValue(), 50);

    // The replacement loses the 115 and the party act holds only 34, so the next 10 is ignored.
    // The 50 already gathered stays, as start does not clear it.
    acts.start(BtlFieldActMgr::kOtherSide, 6);
    acts.addHealed(10);
    EXPECT_EQ(acts.accumulatedValue(), 50);
    acts.start(BtlFieldActMgr::kPartySide, 1);
    acts.recordStatusKind(115);
    acts.addHealed(5);
    // The party act now has 115 itself, so 5 joins the 50.
    EXPECT_EQ(acts.accumulatedValue(), 55);

    acts.clearHealed();
    EXPECT_EQ(acts.accumulatedValue(), 0);
}

TEST(BtlFieldActMgr, ApplyHitRunsAHitOfTheApplicationRecord) {
    TestBtlContext battle;
    std::vector<std::string> log;
    // The global log pointer is aimed at a local vector, so it has to be cleared again before the
    // test ends.
    btlLeastCallLog = &log;
    BtlFieldActMgr& acts = battle.fieldActs;
    // Returns before counting, which is why hitsApplied ends at 2 after three calls.
    acts.applyHit();
    EXPECT_EQ(battle.damage.hits, 0) << "nothing before any act";

    acts.start(BtlFieldActMgr::kOtherSide, 12);
    acts.applyHit();
    acts.applyHit();
    btlLeastCallLog = nullptr;
    EXPECT_EQ(battle.damage.hits, 2);
    EXPECT_EQ(acts.hitsApplied, 2);
    const BtlHitRecord& r = acts.application;
    EXPECT_EQ(r.manager, &battle.damage);
    EXPECT_EQ(r.actionKind, 2);
    EXPECT_EQ(r.actionId, 12);
    // start sets neither the ids nor perTarget and targetMode, so these checks expect the values
    // of a fresh record.
    EXPECT_EQ(r.attackerId, -1);
    EXPECT_EQ(r.targetId, -1);
    EXPECT_EQ(r.hitsDeclared, 1);
    EXPECT_EQ(r.perTarget, 1);
    EXPECT_EQ(r.targetMode, 0);
    EXPECT_EQ(r.hitEffect, 0);
    EXPECT_EQ(r.hitEffectValue, 0);
    EXPECT_FLOAT_EQ(r.share, 1.0f);
}

}  // namespace
}  // namespace btl_field_act_mgr_test
