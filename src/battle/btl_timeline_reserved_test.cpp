// The timeline's reserved cards, the reserved action at the cursor, the link effects, the help
// candidates and the card marks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battle/btl_globals.h"
#include "battle/btl_timeline.h"
#include "battle/btl_timeline_test_fixture.h"
#include "battle/damage/btl_chara_action.h"

namespace btl_timeline_reserved_test {
namespace {

using btl_timeline_test::TimelineChara;
using btl_timeline_test::TimelineTest;

// Party member P and monster M ranked P, M; after a new round P 1, f 51, M 101, f 151, then
// fillers at 800 k / 14 from k = 2.
class TimelineReserved : public TimelineTest {
protected:
    // As the column is built here, a character added later in a test counts for the manager at
    // once but has no card until insertCharaTurn gives it one.
    TimelineReserved() {
        p = add(kBtlCharaParty, 400, 0);
        m = add(kBtlCharaMonster, 200, 20);
        timeline.build(*battle.charas, nullptr);
        timeline.startNewRound(false);
    }
    // Lists the owner's reserved cards in column order, so the first is the earliest. The pointers
    // stay good across sorting and can be compared between two calls.
    std::vector<const BtlTimelineEntry*> reservedOf(const BtlChara* owner) const {
        std::vector<const BtlTimelineEntry*> out;
        for (std::size_t i = 0; i < timeline.size(); ++i) {
            const BtlTimelineEntry* card = timeline.card(i);
            if (card->reserved && card->charaId == owner->id) out.push_back(card);
        }
        return out;
    }
    void toCard(const BtlTimelineEntry* card) {
        // The test for a negative cursor has to come first: cast to std::size_t, -1 would become a
        // huge index.
        while (timeline.cursor() < 0 ||
               timeline.card(static_cast<std::size_t>(timeline.cursor())) != card) {
            // Ends the walk when the round holds no such turn. FAIL leaves this helper only, and
            // the test itself continues.
            if (timeline.isRoundOver()) FAIL() << "no such turn";
            timeline.startNextTurn();
        }
    }
    TimelineChara* p = nullptr;
    TimelineChara* m = nullptr;
};

TEST_F(TimelineReserved, NewCardsSitAtEvenSharesOfTheOwnersTime) {
    // Kind 1, portrait 90, count 2, one extra card, a skill with the value 7. The kind matters
    // further down: a kind other than 0 is what lets the second call find these cards again.
    static const BtlReservedAction kAction{1, 90, 2, 1, true, 7};
    timeline.setCommandWait(p, 0, 300);  // T = 301
    vantor::ItemInstance item;
    item.itemId = 12;
    // The bonuses are 1 for the count and 2 for the cards, so 2 + 1 = 3 is the count and 1 + 2 = 3
    // the number of cards.
    timeline.scheduleReservedAction(p, &kAction, 44, 5, 9, 1, 2, &item);
    const auto cards = reservedOf(p);
    ASSERT_EQ(cards.size(), 3u) << "one extra card and two of the bonus";
    std::vector<std::int32_t> at;
    for (const BtlTimelineEntry* card : cards) {
        at.push_back(card->position);
        EXPECT_EQ(card->portrait, 90);
        EXPECT_EQ(card->count, 3) << "the bonus and the action's count";
        EXPECT_EQ(card->eventId, 44);
        EXPECT_EQ(card->secondValue, 5);
        EXPECT_EQ(card->value, 9);
        EXPECT_EQ(card->item.itemId, 12);
        EXPECT_TRUE(card->partySide);
        EXPECT_EQ(card->action, &kAction);
    }
    // The exact shares are 75.25, 150.5 and 225.75, and the integer division cuts them.
    EXPECT_EQ(at, (std::vector<std::int32_t>{75, 150, 225})) << "301 k / 4";
    EXPECT_TRUE(sorted());
    // Of several reserved cards the earliest gives the time, while the owner's own card keeps 301.
    EXPECT_EQ(timeline.timeOfChara(p, true), 75);
    EXPECT_EQ(timeline.timeOfChara(p, false), 301);

    // Again: the three cards that show the portrait are taken in place, nothing new.
    timeline.scheduleReservedAction(p, &kAction, 45, 6, 0, 0, 2, nullptr);
    const auto again = reservedOf(p);
    // Compares the card pointers and their order, which shows that the same cards were refilled
    // and not replaced by equal ones.
    EXPECT_EQ(again, cards);
    for (const BtlTimelineEntry* card : again) {
        EXPECT_EQ(card->eventId, 45);
        // This call has no count bonus, so the action's own 2 replaces the 3 from before.
        EXPECT_EQ(card->count, 2);
        EXPECT_EQ(card->item.itemId, -1) << "cleared without an item";
    }
}

TEST_F(TimelineReserved, NothingIsScheduledWithoutCountOrCards) {
    static const BtlReservedAction kNone{0, 91, 0, 0, false, 0};
    static const BtlReservedAction kForever{0, 92, -1, 1, false, 0};
    // Three cards are asked for, but the count is 0 + 0, and that alone stops the call. The next
    // call has it the other way round, with a count of 2 and no card.
    timeline.scheduleReservedAction(p, &kNone, -1, -1, 0, 0, 3, nullptr);
    // A kind of -1 counts the reserved cards of all owners.
    EXPECT_EQ(timeline.countReserved(-1), 0) << "a count of 0";
    timeline.scheduleReservedAction(p, &kNone, -1, -1, 0, 2, 0, nullptr);
    EXPECT_EQ(timeline.countReserved(-1), 0) << "no card";
    // If the bonus were added, -1 + 5 would leave a count of 4.
    timeline.scheduleReservedAction(p, &kForever, -1, -1, 0, 5, 0, nullptr);
    ASSERT_EQ(reservedOf(p).size(), 1u);
    EXPECT_EQ(reservedOf(p)[0]->count, -1) << "a negative count takes no bonus";
}

TEST_F(TimelineReserved, TheReservedLimitsAndDroppingTheLast) {
    // Party owners: max(0, 8 - living monsters) = 7 with one monster; others 5.
    static const BtlReservedAction kAction{0, 93, 1, 0, false, 0};
    // The action has kind 0, so no call takes over the cards of an earlier one though the portrait
    // is the same, and it has no extra cards, so the card bonus alone is the number added. That
    // allows filling up to one below the limit and then to it.
    timeline.scheduleReservedAction(p, &kAction, -1, -1, 0, 0, 6, nullptr);
    EXPECT_FALSE(timeline.isReservedFull(kBtlCharaParty));
    timeline.scheduleReservedAction(p, &kAction, -1, -1, 0, 0, 1, nullptr);
    EXPECT_TRUE(timeline.isReservedFull(kBtlCharaParty));
    timeline.scheduleReservedAction(m, &kAction, -1, -1, 0, 0, 4, nullptr);
    EXPECT_FALSE(timeline.isReservedFull(kBtlCharaMonster));
    timeline.scheduleReservedAction(m, &kAction, -1, -1, 0, 0, 1, nullptr);
    EXPECT_TRUE(timeline.isReservedFull(kBtlCharaMonster));
    // Full: each new card first drops the last one of the kind.
    timeline.scheduleReservedAction(m, &kAction, -1, -1, 0, 0, 2, nullptr);
    EXPECT_EQ(timeline.countReserved(kBtlCharaMonster), 5);
    EXPECT_EQ(timeline.countReserved(kBtlCharaParty), 7);
    EXPECT_EQ(timeline.countReserved(-1), 12);
    // With eight living monsters a party owner has no room at all.
    for (std::int32_t i = 0; i < 7; ++i) add(kBtlCharaMonster, 0, 21 + i);
    // The limit is now 8 - 8 = 0, and the count of 7 is already past it. The new monsters matter
    // although they have no card, because the limit counts the living ones and not the column.
    EXPECT_TRUE(timeline.isReservedFull(kBtlCharaParty));

    // The loop ends by itself, since each call that returns true has turned one more card back
    // into a filler.
    while (timeline.dropLastReserved(kBtlCharaMonster)) {
    }
    EXPECT_EQ(timeline.countReserved(kBtlCharaMonster), 0);
    EXPECT_FALSE(timeline.dropLastReserved(kBtlCharaMonster));
    timeline.clearReservedOfKind(-1);
    EXPECT_EQ(timeline.countReserved(-1), 0);
}

TEST_F(TimelineReserved, CountsStayWithinZeroToNine) {
    static const BtlReservedAction kAction{0, 94, 3, 0, false, 0};
    timeline.scheduleReservedAction(p, &kAction, -1, -1, 0, 0, 2, nullptr);
    // 3 + 20 = 23 is held at 9, and 9 - 30 = -21 is then held at 0.
    timeline.addReservedCount(20, p);
    for (const BtlTimelineEntry* card : reservedOf(p)) EXPECT_EQ(card->count, 9);
    timeline.addReservedCount(-30, p);
    // Had the cards been parked at 0, reservedOf would no longer list them. A count of 0 set this
    // way leaves them reserved.
    for (const BtlTimelineEntry* card : reservedOf(p)) EXPECT_EQ(card->count, 0);
    timeline.addReservedCount(4, m);
    for (const BtlTimelineEntry* card : reservedOf(p)) EXPECT_EQ(card->count, 0) << "not its own";
}

TEST_F(TimelineReserved, AReservedTurnLeavesOneActionAndCountsDownToItsParking) {
    static const BtlReservedAction kAction{1, 95, 2, 1, true, 7};
    timeline.scheduleReservedAction(p, &kAction, 44, -1, 0, 0, 0, nullptr);
    const BtlTimelineEntry* card = reservedOf(p).at(0);
    // Three actions a turn would let the owner act three times on the reserved card. The start of
    // the turn therefore sets actionsTaken to 3 - 1 = 2.
    p->actionsPerTurn = 3;
    // Set beforehand so that its clearing by the turn start can be seen.
    p->turnFlag = true;
    toCard(card);
    EXPECT_EQ(p->actionsTaken, 2) << "exactly one action left";
    EXPECT_EQ(timeline.runningReservedId(), 2);
    EXPECT_EQ(timeline.runningReservedCard(), card);
    EXPECT_FALSE(p->turnFlag);
    EXPECT_TRUE(timeline.currentIsPendingReserved());
    // The count of 2 falls to 1, so the card stays reserved for the next round.
    timeline.finishAction(p, 100);
    EXPECT_EQ(card->count, 1);
    EXPECT_TRUE(card->reserved);

    // The next round reaches it again; at 0 it is parked and forgotten.
    timeline.startNewRound(true);
    toCard(card);
    // The count reaches 0 here. The card is parked at the end of the round as a filler, and the
    // timeline drops its pointer to the running card, which would otherwise name a filler.
    timeline.finishAction(p, 100);
    EXPECT_TRUE(card->isFiller());
    EXPECT_EQ(card->position, BtlTimeline::kRoundEnd);
    EXPECT_EQ(timeline.runningReservedCard(), nullptr);
}

TEST_F(TimelineReserved, TheReservedActionAtTheCursorIsQueuedOnItsOwner) {
    // One action for each way through startReservedAction: a skill, an item, and kind 3, whose
    // owner decides for itself.
    static const BtlReservedAction kSkill{1, 96, 1, 1, true, 7};
    static const BtlReservedAction kItem{1, 97, 1, 1, false, 8};
    static const BtlReservedAction kOwnTurn{3, 98, 1, 1, false, 0};
    battle.targets.list = {m};

    toCard(timeline.ownCard(p));
    // A leftover value other than 0 and 1 shows that the word is cleared even when the call
    // returns false at once.
    battleStateBlock[kBattleWordReservedTurn] = 5;
    EXPECT_FALSE(timeline.startReservedAction()) << "an own card";
    EXPECT_EQ(battleStateBlock[kBattleWordReservedTurn], 0);

    timeline.scheduleReservedAction(p, &kSkill, 44, 3, 0, 0, 0, nullptr);
    toCard(reservedOf(p).at(0));
    EXPECT_TRUE(timeline.startReservedAction());
    EXPECT_EQ(battleStateBlock[kBattleWordReservedTurn], 1);
    ASSERT_NE(p->frontAction(), nullptr);
    EXPECT_EQ(p->frontAction()->command, 4);
    // The command's argument is the event id 44 of the card, and its script argument is the skill
    // value 7 of the action.
    EXPECT_EQ(p->frontAction()->argument, 44);
    EXPECT_EQ(p->frontAction()->scriptArg, 7);
    EXPECT_EQ(p->frontAction()->targetId, m->id);
    // The target found is written in two places, the command and the character manager.
    EXPECT_EQ(battle.charas->target, m);

    timeline.startNewRound(false);
    // The skill card is removed first so that reservedOf(p).at(0) is sure to be the item card. The
    // new round lets toCard reach turns that the cursor has already passed.
    timeline.clearReservedOfKind(-1);
    vantor::ItemInstance item;
    item.itemId = 30;
    timeline.scheduleReservedAction(p, &kItem, 44, 3, 0, 0, 0, &item);
    toCard(reservedOf(p).at(0));
    EXPECT_TRUE(timeline.startReservedAction());
    EXPECT_EQ(p->frontAction()->command, 1);
    // The card holds the event id 44 as well, but an item on the card takes precedence over it.
    EXPECT_EQ(p->frontAction()->argument, -1) << "an item's command takes no parameter";
    EXPECT_EQ(p->usedItem.itemId, 30);

    timeline.startNewRound(false);
    timeline.clearReservedOfKind(-1);
    timeline.scheduleReservedAction(m, &kOwnTurn, -1, -1, 0, 0, 0, nullptr);
    toCard(reservedOf(m).at(0));
    EXPECT_FALSE(timeline.currentIsPendingReserved());
    EXPECT_FALSE(timeline.startReservedAction());
    EXPECT_EQ(m->thoughts, 1) << "a kind-3 card is the owner's own choice";
    // The word is 1 although the call returned false: it tells that the turn belongs to a reserved
    // card, not that a command was queued.
    EXPECT_EQ(battleStateBlock[kBattleWordReservedTurn], 1);
}

TEST_F(TimelineReserved, LinksJoinChosenMembersOfOneGroup) {
    TimelineChara* q = add(kBtlCharaParty, 0, 1);
    TimelineChara* r = add(kBtlCharaParty, 0, 2);
    // The column now runs P 1, M 101, q 151, r 251. As q stands later than P, the link starts at q
    // and is kept under q's slot number.
    timeline.insertCharaTurn(q, 151);
    timeline.insertCharaTurn(r, 251);
    p->home = {0.0f, 0.0f, 0.0f, 0.0f};
    q->home = {0.0f, 0.0f, 170.0f, 0.0f};
    p->slotNo = 0;
    q->slotNo = 1;
    r->slotNo = 2;
    // Any command kind other than -1 counts as a chosen command, 0 included.
    for (TimelineChara* c : {p, q, r}) c->counters[kBtlCountCommandKind] = 0;
    p->linkGroup = 1;
    q->linkGroup = 1;
    // r is the sole member of group 0, so it finds no partner and no second effect is spawned.
    r->linkGroup = 0;
    timeline.showLinks();
    EXPECT_EQ(battle.calls, (std::vector<std::string>{"spawnLinkEffect 1 1.000000"}))
        << "distance 170: scale (170 - 70) x 0.01";
    EXPECT_EQ(timeline.linkEffect(1), 100) << "kept by the later member's position";
    timeline.clearLinkEffects();
    EXPECT_EQ(battle.calls.back(), "removeLinkEffect 100");
    EXPECT_EQ(timeline.linkEffect(1), -1);

    // The effects were already removed above, so showLinks has no handle to clear, and an empty
    // call list means that nothing was spawned either.
    battle.calls.clear();
    q->counters[kBtlCountCommandKind] = -1;  // no command: q starts no link, p none before it
    timeline.showLinks();
    EXPECT_TRUE(battle.calls.empty());
}

TEST_F(TimelineReserved, HelpCandidatesAreAtMostNPerGroupFromTheEnd) {
    std::vector<TimelineChara*> members;
    for (std::int32_t i = 0; i < 4; ++i) {
        TimelineChara* c = add(kBtlCharaParty, 0, 1 + i);
        // The members stand at 151, 251, 351 and 451 with the groups 0, 1, 0, 1, all of them after
        // P.
        timeline.insertCharaTurn(c, 151 + 100 * i);
        c->linkGroup = i % 2;
        members.push_back(c);
    }
    p->linkGroup = 0;
    members[2]->counters[kBtlCountCommandKind] = 0;  // has chosen
    std::vector<BtlChara*> group0;
    std::vector<BtlChara*> group1;
    // From the end: members[3] fills group 1, members[2] is passed over, members[1] finds its
    // group full at n = 1, and members[0] fills group 0.
    timeline.collectHelpCandidates(p, group0, group1, 1);
    EXPECT_EQ(group0, std::vector<BtlChara*>{members[0]}) << "members[2] has chosen, p asks";
    EXPECT_EQ(group1, std::vector<BtlChara*>{members[3]});
    // The lists must be emptied by the caller, because the method appends to them and counts what
    // is already there.
    group0.clear();
    group1.clear();
    // With nullptr nobody is left out as the one who asks, so P appears too, last in its group
    // because its card is the first of the column.
    timeline.collectHelpCandidates(nullptr, group0, group1, 5);
    EXPECT_EQ(group0, (std::vector<BtlChara*>{members[0], p}));
    EXPECT_EQ(group1, (std::vector<BtlChara*>{members[3], members[1]}));
}

TEST_F(TimelineReserved, MarksGaugesHighlightsAndHiding) {
    timeline.setBreakRatio(p, 0.5f);
    timeline.setMonsterGauge(m, 0.25f);
    EXPECT_FLOAT_EQ(timeline.ownCard(p)->breakRatio, 0.5f);
    EXPECT_FLOAT_EQ(timeline.ownCard(m)->gaugeRatio, 0.25f);
    // Clearing the mark sets the ratio back to 1, not to 0.
    timeline.clearBreakMark(timeline.ownCard(p));
    EXPECT_FLOAT_EQ(timeline.ownCard(p)->breakRatio, 1.0f);
    // The highlight goes to the cards of the listed targets and not to that of the character
    // passed first.
    timeline.highlightTargets(p, {m});
    EXPECT_EQ(timeline.highlightFlag(), 1);
    EXPECT_TRUE(timeline.ownCard(m)->highlighted);
    EXPECT_FALSE(timeline.ownCard(p)->highlighted);
    timeline.clearHighlights();
    EXPECT_EQ(timeline.highlightFlag(), 0);
    EXPECT_FALSE(timeline.ownCard(m)->highlighted);
    // M does have a card, as ownCard shows just above, so a null result from findOwnCard does not
    // mean that a character is missing from the column.
    EXPECT_EQ(timeline.findOwnCard(m), nullptr) << "looked up for party members only";
    EXPECT_EQ(timeline.findOwnCard(p), timeline.ownCard(p));
    timeline.hideAllCards();
    EXPECT_TRUE(timeline.hidden());
}

}  // namespace
}  // namespace btl_timeline_reserved_test
