// The timeline's card moves: command waits, finished actions, advances and delays, joining and
// leaving characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "battle/btl_timeline.h"
#include "battle/btl_timeline_test_fixture.h"
#include "battle/hud/btl_hud_damage.h"

namespace btl_timeline_moves_test {
namespace {

using btl_timeline_test::TimelineChara;
using btl_timeline_test::TimelineTest;

// Two party members and a monster, ranked P1, P2, M, after a new round: P1 1, f 51, P2 101,
// f 151, f 184, M 201, f 246 ... (fillers 51, 151, 251, then 800 k / 13 from k = 3).
class TimelineMoves : public TimelineTest {
protected:
    // The characters have to be added before build, which ranks those it finds in battle.charas,
    // and the round has to be started before the times above hold. The values 400, 300 and 200
    // give the ranking P1, P2, M.
    TimelineMoves() {
        p1 = add(kBtlCharaParty, 400, 0);
        p2 = add(kBtlCharaParty, 300, 1);
        m = add(kBtlCharaMonster, 200, 20);
        timeline.build(*battle.charas, nullptr);
        timeline.startNewRound(false);
    }
    // The cursor on the character's own card.
    void turnOf(const BtlChara* chara) {
        // A cursor below 0 stands on no card, so a matching actor alone does not prove that the
        // character's turn is running. Both conditions must hold before the loop ends.
        while (battle.charas->actor != chara || timeline.cursor() < 0) {
            // Without this exit a character with no turn left in the round would keep the loop
            // running forever. FAIL returns from this helper alone, so the calling test still goes
            // on with its next line.
            if (timeline.isRoundOver()) FAIL() << "no turn";
            timeline.startNextTurn();
        }
    }
    TimelineChara* p1 = nullptr;
    TimelineChara* p2 = nullptr;
    TimelineChara* m = nullptr;
};

// A card's time is its position plus its wait. Setting a wait changes the time, so the card has to
// be sorted and laid out again at once, and a party member also enters the decided list.
TEST_F(TimelineMoves, ACommandWaitMovesTheCardAheadOfEqualTimes) {
    ASSERT_EQ(owners()[2], p2->id);
    timeline.setCommandWait(p2, 3, 0);
    EXPECT_EQ(indexOf(p2), 2) << "a wait of 0 keeps the card in place";
    EXPECT_EQ(timeline.card(2)->mark, 3);
    // P1 1, f 51, P2 101, f 151, f 184, M 201: P1's time 201 equals M's.
    timeline.setCommandWait(p1, 1, 200);
    // With P1 gone from the top, f 51, P2, f 151 and f 184 take the indices 0 to 3, so P1 lands on
    // 4 and pushes M to 5.
    EXPECT_EQ(owners()[4], p1->id);
    EXPECT_EQ(owners()[5], m->id) << "ahead of the card of equal time";
    EXPECT_EQ(timeline.card(4)->wait, 200);
    EXPECT_TRUE(sorted());
    EXPECT_FLOAT_EQ(timeline.card(4)->y, 45.0f + 35.0f * 4.0f) << "laid out at its new index";
    // P2 is listed although its wait was 0: choosing a command is what counts, not the length of
    // the wait.
    EXPECT_EQ(timeline.decided(), (std::vector<BtlChara*>{p2, p1}));
    timeline.setCommandWait(m, 0, 50);
    EXPECT_EQ(timeline.decided().size(), 2u) << "monsters are not in the decided list";
}

TEST_F(TimelineMoves, TheAssistModeGivesTheChoosersLinkGroup) {
    // Pairs of assist mode and expected group. Modes 0 and 1 are taken over as the group, while -1
    // and 2 leave the 7 that was there before.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{1, 1}, {0, 0}, {-1, 7}, {2, 7}};
    for (const auto& [mode, group] : cases) {
        SCOPED_TRACE(mode);
        // Set again in each pass, because the pass before may have changed it and a kept group
        // could not be told from a stale one.
        p1->linkGroup = 7;
        m->linkGroup = 7;
        battle.help.assistMode = mode;
        timeline.setCommandWait(p1, 0, 0);
        timeline.setCommandWait(m, 0, 0);
        EXPECT_EQ(p1->linkGroup, group);
        EXPECT_EQ(m->linkGroup, 7) << "a monster keeps its group";
    }
}

TEST_F(TimelineMoves, CancellingTakesTheWaitBackAndSortsAgain) {
    p1->linkGroup = 1;
    // P2 moves to 101 + 10 = 111 and P1 to 1 + 300 = 301. Cancelling P1 must bring it back to time
    // 1 and index 0 while P2 keeps its place in the decided list.
    timeline.setCommandWait(p2, 1, 10);
    timeline.setCommandWait(p1, 2, 300);
    timeline.cancelCommand(p1);
    EXPECT_EQ(indexOf(p1), 0);
    EXPECT_EQ(timeline.card(0)->wait, 0);
    EXPECT_EQ(timeline.card(0)->mark, -1);
    EXPECT_EQ(timeline.decided(), std::vector<BtlChara*>{p2});
    EXPECT_EQ(p1->linkGroup, -1);
    EXPECT_TRUE(sorted());
}

TEST_F(TimelineMoves, AQuickActionMovesTheCardEarlierByItsShareOfTheWait) {
    struct Case {
        const char* what;
        void (*setUp)(TimelineChara&);
        bool onMonster;
        // The percentage of the wait that is saved, for example 40 of a wait of 200 is 80.
        std::int32_t q;  // 0: no quick action
    };
    // Each row prepares the actor through a captureless lambda, which converts to the plain
    // function pointer in Case. The rows cover a chance that fails, one that succeeds, and
    // conditions on the status, the gauge and the stored chance.
    const Case cases[] = {
        {"none", [](TimelineChara&) {}, false, 0},
        {"effect 191 that fails its roll", [](TimelineChara& c) { c.give(191, 0, 40); }, false, 0},
        {"effect 191", [](TimelineChara& c) { c.give(191, 100, 40); }, false, 40},
        {"status 7 adds 10", [](TimelineChara& c) { c.addStatus(7, 100, 0, 5); }, false, 35},
        {"effect 162 on a full gauge",
         [](TimelineChara& c) {
             // The gauge decides here: the same effect with the gauge not full, in the next row,
             // gives no quick action.
             c.give(162, 15);
             c.gaugeFull = true;
         },
         true, 40},
        {"effect 162 on a gauge not full", [](TimelineChara& c) { c.give(162, 15); }, true, 0},
        {"status 11 makes it 100",
         [](TimelineChara& c) {
             // The 60 is chosen so that the lowering can be seen: less the step of 15 it leaves
             // the 45 checked at the end of the loop.
             c.quickChance = 60;
             c.addStatus(11, 40, 15, 5);
         },
         false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh column for every case.
        timeline.build(*battle.charas, nullptr);
        timeline.startNewRound(false);
        // The popups pile up in the shown list, so it is emptied to let tags report this case
        // alone.
        battle.hud.damage()->shown.clear();
        TimelineChara& actor = c.onMonster ? *m : *p2;
        actor.acts.clear();
        actor.statuses.clear();
        actor.gaugeFull = false;
        actor.quickChance = 0;
        actor.lastWait = 0;  // the turn start ticks the statuses by it
        c.setUp(actor);
        // Read before the wait is set. The expected position is counted from this start and not
        // from the start plus 200 at which the turn comes up.
        const std::int32_t start = timeline.ownCard(&actor)->position;
        timeline.setCommandWait(&actor, 0, 200);
        turnOf(&actor);
        timeline.finishAction(&actor, 200);
        // For P2 at 101 with q = 40 this is 80: the position becomes 21 and the last wait 120.
        // With q = 100 it is 200, and 101 - 200 is held at 0 while the last wait becomes 0.
        const std::int32_t earlier = c.q * 200 / 100;
        EXPECT_EQ(timeline.ownCard(&actor)->position, std::max(start - earlier, 0));
        EXPECT_EQ(actor.lastWait, 200 - earlier);
        // Popup 61 is expected exactly when a quick action took place, and no other popup beside
        // it.
        EXPECT_EQ(tags(actor),
                  c.q != 0 ? std::vector<std::int32_t>{61} : std::vector<std::int32_t>{});
        if (c.q == 100) {
            EXPECT_EQ(actor.quickChance, 45) << "lowered by the step";
        }
    }
}

TEST_F(TimelineMoves, AQuickActionWithoutAWaitShowsNoPopup) {
    // The effect has a chance of 100, so its roll cannot be what stops the popup. A share of a
    // wait of 0 is 0, and with nothing saved nothing is shown.
    p2->give(191, 100, 40);
    turnOf(p2);
    timeline.finishAction(p2, 0);
    EXPECT_TRUE(tags(*p2).empty());
    EXPECT_EQ(p2->lastWait, 0);
}

TEST_F(TimelineMoves, StatusesSeventySevenAndSeventyEightTakeHitAndMagicPointsByTheWait) {
    struct Case {
        std::int32_t hp, mp, hpAfter, mpAfter;
    };
    // Status 77 at 50 % and 78 at 10 % of a last wait of 200.
    const Case cases[] = {{100, 100, 1, 80}, {30, 15, 1, 1}, {1, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        // P2 has already acted in the pass before, so a new round is needed for turnOf to reach it
        // again.
        timeline.startNewRound(false);
        battle.hud.damage()->shown.clear();
        p2->statuses.clear();
        p2->addStatus(77, 50, 0, 5);
        p2->addStatus(78, 10, 0, 5);
        p2->setParam(BtlChara::kHp, c.hp);
        p2->setParam(BtlChara::kMp, c.mp);
        p2->actionsTaken = 0;
        // The turn start ticks the statuses by the last wait. Left at 200 from the pass before, it
        // would act on the two statuses just given.
        p2->lastWait = 0;
        turnOf(p2);
        timeline.finishAction(p2, 200);
        EXPECT_EQ(p2->getParam(BtlChara::kHp), c.hpAfter);
        EXPECT_EQ(p2->getParam(BtlChara::kMp), c.mpAfter);
        std::vector<std::pair<std::int32_t, std::int32_t>> numbers;
        for (const BtlHudShown& s : battle.hud.damage()->shown) {
            // Entries of type -1 are left out so that the comparison sees the damage numbers
            // alone.
            if (s.type != -1) numbers.emplace_back(s.value, s.type);
        }
        std::vector<std::pair<std::int32_t, std::int32_t>> expected;
        // The number shows what was really lost: from 100 down to 1 it is 99, not the 100 asked
        // for. The last case starts at 1, loses nothing and shows nothing. Hit points come before
        // magic points.
        if (c.hp != c.hpAfter) expected.emplace_back(c.hp - c.hpAfter, kBtlNumberHpDamage);
        if (c.mp != c.mpAfter) expected.emplace_back(c.mp - c.mpAfter, kBtlNumberMpDamage);
        EXPECT_EQ(numbers, expected);
    }
}

TEST_F(TimelineMoves, AMultiActionMonsterKeepsItsWaitUntilItsLastAction) {
    m->actionsPerTurn = 2;
    timeline.setCommandWait(m, 1, 100);
    turnOf(m);
    // The timeline holds its cards by pointer, so this one still names the same card after
    // finishAction has moved or sorted it.
    const BtlTimelineEntry* card = timeline.ownCard(m);
    // The first of two actions raises actionsTaken to 1 but leaves the wait and the mark on the
    // card, since the turn is not over. The second one books the wait as lastWait and clears both.
    timeline.finishAction(m, 100);
    EXPECT_EQ(m->actionsTaken, 1);
    EXPECT_EQ(m->lastWait, 0) << "not its last action";
    EXPECT_EQ(card->wait, 100);
    EXPECT_EQ(card->mark, 1);
    timeline.finishAction(m, 100);
    EXPECT_EQ(m->lastWait, 100);
    EXPECT_EQ(card->wait, 0);
    EXPECT_EQ(card->mark, -1);
    EXPECT_EQ(m->gaugeAdvances, 2) << "each action on its own card";
    EXPECT_EQ(card->count, -1) << "a plain card's count drops once to -1";
}

TEST_F(TimelineMoves, DelaysStopAtTheRoundsEndAndAdvancesAtZero) {
    // 1 + 2000 lies past the end of the round, so the position is held at kRoundEnd and the card
    // goes to the last index, 15.
    timeline.delayChara(p1, 2000, true);
    EXPECT_EQ(timeline.ownCard(p1)->position, BtlTimeline::kRoundEnd);
    EXPECT_EQ(indexOf(p1), 15);
    EXPECT_FLOAT_EQ(timeline.ownCard(p1)->y, 45.0f + 35.0f * 15.0f) << "the jump laid it out";
    // 201 - 2000 would be negative and is held at 0, which puts M ahead of all other cards.
    timeline.advanceChara(m, 2000, true);
    EXPECT_EQ(timeline.ownCard(m)->position, 0);
    EXPECT_EQ(indexOf(m), 0);
    EXPECT_TRUE(sorted());
    // An advance stays ahead of a card of equal time, a delay goes past it.
    const std::int32_t p2Time = timeline.ownCard(p2)->time();
    // P1 stands at kRoundEnd, so this amount lands it exactly on P2's time of 101 and tests the
    // order of equals. M, at 0, reaches the same time two lines below by a delay of 101.
    timeline.advanceChara(p1, BtlTimeline::kRoundEnd - p2Time, false);
    EXPECT_EQ(indexOf(p1) + 1, indexOf(p2));
    timeline.delayChara(m, p2Time, false);
    EXPECT_EQ(indexOf(m), indexOf(p2) + 1);
    // Negative amounts move the other way within the same bounds.
    timeline.advanceChara(m, -5000, false);
    EXPECT_EQ(timeline.ownCard(m)->position, BtlTimeline::kRoundEnd);
    timeline.delayChara(m, -5000, false);
    EXPECT_EQ(timeline.ownCard(m)->position, 0);
    EXPECT_TRUE(sorted());
}

TEST_F(TimelineMoves, RemovingAMonsterMakesItsCardAFillerInPlace) {
    // The fields are kind, card portrait, count, extra cards, skill flag and skill value. The two
    // differ in kind and also in portrait: with the same portrait the second call would take over
    // the first call's card instead of adding one.
    static const BtlReservedAction kLeaves{2, 90, 3, 1, false, 0};
    static const BtlReservedAction kStays{1, 91, 3, 1, false, 0};
    timeline.setCommandWait(m, 0, 30);
    timeline.scheduleReservedAction(m, &kLeaves, -1, -1, 0, 0, 0, nullptr);
    timeline.scheduleReservedAction(m, &kStays, -1, -1, 0, 0, 0, nullptr);
    ASSERT_EQ(timeline.countReserved(kBtlCharaMonster), 2);
    // Taken after the scheduling, which turns two fillers into reserved cards and sorts them in,
    // so that it is M's index just before the removal.
    const std::int32_t index = indexOf(m);
    const BtlTimelineEntry* card = timeline.card(static_cast<std::size_t>(index));
    const std::int32_t position = card->position;
    timeline.removeChara(m);
    EXPECT_TRUE(card->isFiller());
    EXPECT_EQ(card->portrait, -1);
    EXPECT_EQ(timeline.card(static_cast<std::size_t>(index)), card) << "it keeps its index";
    // The wait is added into the position, 201 + 30 = 231, so the filler stands at the time the
    // monster's card had.
    EXPECT_EQ(card->position, position + 30);
    EXPECT_EQ(card->wait, 30) << "until the next round";
    EXPECT_EQ(timeline.countReserved(kBtlCharaMonster), 1) << "kinds 2 and 3 leave with it";

    const BtlTimelineEntry* own = timeline.ownCard(p1);
    timeline.removeChara(p1);
    EXPECT_EQ(timeline.ownCard(p1), own) << "a party member keeps its card";
}

TEST_F(TimelineMoves, FillersInsertionsAndTheFront) {
    // Fillers at 51, 151, 251, then 800 k / 13: 184, 246 ...
    EXPECT_EQ(timeline.findFillerAt(152)->position, 184);
    EXPECT_EQ(timeline.findFillerAt(0)->position, 51);
    // The last filler has k = 12, and 800 x 12 / 13 is cut to 738.
    EXPECT_EQ(timeline.findFillerAt(5000)->position, 738) << "failing that the last filler";
    // Adding a character after build gives it no card. It gets one from insertCharaTurn, which
    // places it at exactly 160 and not at the time of a filler.
    TimelineChara* called = add(kBtlCharaMonster, 0, 30);
    timeline.insertCharaTurn(called, 160);
    const BtlTimelineEntry* card = timeline.ownCard(called);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->position, 160);
    EXPECT_FALSE(card->partySide);
    EXPECT_EQ(card->portrait, 30);
    EXPECT_EQ(timeline.timeOfChara(called, false), 160);
    // The result 0 also fits a card at time 0, so a caller cannot tell the two apart by it.
    EXPECT_EQ(timeline.timeOfChara(called, true), 0) << "no reserved card";

    timeline.moveCharaToFront(m);
    EXPECT_EQ(indexOf(m), 0);
    EXPECT_EQ(timeline.ownCard(m)->position, 0);
    EXPECT_FLOAT_EQ(timeline.ownCard(m)->y, 45.0f);
}

TEST_F(TimelineMoves, ACalledMonsterTakesTheFirstFreeCardAfterTheRunningTurn) {
    turnOf(p2);  // time 101
    TimelineChara* called = add(kBtlCharaMonster, 0, 31);
    // The filler at 51 is free too but lies behind the running turn at 101, so the card at 151 is
    // taken, and it keeps its time.
    timeline.registerCharacter(called);
    EXPECT_EQ(timeline.ownCard(called)->position, 151);
    EXPECT_GT(indexOf(called), timeline.cursor());
    EXPECT_TRUE(sorted());
}

TEST_F(TimelineMoves, AdjacencyIsBrokenOnlyByAMonsterCardBetween) {
    // The filler at 51 already lies between the two and does not part them, nor does the order of
    // the arguments matter.
    EXPECT_TRUE(timeline.areAdjacent(p1, p2));
    EXPECT_TRUE(timeline.areAdjacent(p2, p1));
    timeline.advanceChara(m, 150, false);  // M 51, between P1 and P2
    EXPECT_FALSE(timeline.areAdjacent(p1, p2));
    EXPECT_TRUE(timeline.areAdjacent(p1, m)) << "the monster is one of the two";
}

}  // namespace
}  // namespace btl_timeline_moves_test
