// The timeline's build, its rounds and the walk of its turns.
#include "battle/btl_timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/memory/random.h"
#include "battle/btl_globals.h"
#include "battle/btl_timeline_test_fixture.h"
#include "battle/damage/encounter.h"
#include "battle/hud/btl_hud_burst.h"
#include "data/party/party_services_test_support.h"
#include "data/tables/skill_data.h"
#include "platform/win32/win32.h"

namespace btl_timeline_build_test {
namespace {

using btl_timeline_test::TimelineChara;
using btl_timeline_test::TimelineTest;

// Runs the real timeline inside a recording battle and checks the column it makes. The fixture's
// add() puts characters that can act into the manager, build() ranks them into cards and fillers,
// startNewRound() spaces the cards afresh and startNextTurn() moves the cursor along them. Checks
// read the column back through owners(), positions() and card(), where -1 stands for a card
// without a character. Ranking draws random numbers, so a test either keeps the speeds too far
// apart for the draw to matter or seeds the generator first.
class TimelineBuild : public TimelineTest {
protected:
    // P first in the manager, the monsters ranked M1, M2, M3, P by speeds far apart.
    void buildOneAgainstThree() {
        // The spread adds 0 to 50 to a speed, so steps of 100 settle the ranking without a seed: P
        // reaches 150 at most, while M3 starts at 200.
        p = add(kBtlCharaParty, 100, 2);
        m1 = add(kBtlCharaMonster, 400, 20);
        m2 = add(kBtlCharaMonster, 300, 21);
        m3 = add(kBtlCharaMonster, 200, 22);
        timeline.build(*battle.charas, nullptr);
    }
    TimelineChara* p = nullptr;
    TimelineChara* m1 = nullptr;
    TimelineChara* m2 = nullptr;
    TimelineChara* m3 = nullptr;
};

TEST_F(TimelineBuild, OneAgainstThreeMovesThePartyMemberUpAndFillsTheColumn) {
    buildOneAgainstThree();
    const std::int32_t f = -1;
    // By priority P comes last, yet its card stands second, right behind M1. Each of the four has
    // a filler after it, and eight more fillers bring the column to 16 cards.
    EXPECT_EQ(owners(), (std::vector<std::int32_t>{m1->id, f, p->id, f, m2->id, f, m3->id, f, f, f,
                                                   f, f, f, f, f, f}));
    std::vector<std::int32_t> expected;
    for (std::int32_t i = 0; i < 16; ++i) expected.push_back(1 + 50 * i);
    EXPECT_EQ(positions(), expected) << "eight fillers at 401 .. 751 after the four pairs";
    for (std::size_t i = 0; i < timeline.size(); ++i) {
        const BtlTimelineEntry* card = timeline.card(i);
        EXPECT_EQ(card->slot, static_cast<std::int32_t>(i));
        EXPECT_FLOAT_EQ(card->x, 100.0f);
        // The cards stand in one column at x 100, 35 apart: card 0 at y 45, card 15 at 45 + 35 *
        // 15 = 570.
        EXPECT_FLOAT_EQ(card->y, 45.0f + 35.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(card->scale, 80.0f);
        EXPECT_EQ(card->wait, 0);
    }
    EXPECT_TRUE(timeline.card(2)->partySide);
    EXPECT_FALSE(timeline.card(0)->partySide);
    EXPECT_TRUE(timeline.card(1)->partySide) << "fillers are on the party side";
    EXPECT_EQ(timeline.card(0)->portrait, 20);
    EXPECT_EQ(timeline.card(2)->portrait, 2);
    // Building shows the gauge once for each monster and leaves the party member's alone.
    for (TimelineChara* m : {m1, m2, m3}) EXPECT_EQ(m->gaugeShown, 1);
    EXPECT_EQ(p->gaugeShown, 0);
    EXPECT_EQ(battle.charas->actor, m1) << "the first card's character";
    // A build alone starts no round: the cursor is on no card, and that state counts as a finished
    // round.
    EXPECT_EQ(timeline.cursor(), BtlTimeline::kNoCursor);
    EXPECT_TRUE(timeline.isRoundOver());
    EXPECT_FALSE(timeline.isAnimating());
}

TEST_F(TimelineBuild, FlagEightRanksFirstAndEqualPrioritiesKeepTheManagersOrder) {
    TimelineChara* fast = add(kBtlCharaParty, 949, 0);
    TimelineChara* b = add(kBtlCharaParty, 0, 1);
    TimelineChara* a = add(kBtlCharaParty, 0, 2);
    b->stateFlags[8] = 1;
    a->stateFlags[8] = 1;
    // The seed only makes the run repeatable; the expected order holds for whatever number is
    // drawn.
    win32::srand(3);
    timeline.build(*battle.charas, nullptr);
    // 949 + at most 50 stays below 1000; the two at exactly 1000 keep their order.
    const std::vector<std::int32_t> column = owners();
    // Three owners with the fillers between them take the first five cards; the rest of the column
    // says nothing about the ranking.
    const std::vector<std::int32_t> real(column.begin(), column.begin() + 5);
    EXPECT_EQ(real, (std::vector<std::int32_t>{b->id, -1, a->id, -1, fast->id}));
}

TEST_F(TimelineBuild, PrioritiesAreTheSpeedPlusASeededSpreadOfZeroToFifty) {
    std::vector<TimelineChara*> charas;
    for (std::int32_t i = 0; i < 6; ++i) charas.push_back(add(kBtlCharaParty, 10 * i, i));
    charas[4]->stateFlags[8] = 1;  // no draw for this one
    // The same seed is set twice, once for this forecast and once for the build. The two agree
    // only if the build draws in the manager's order, once for each character without flag 8, and
    // nothing else draws in between. A draw can overturn the speeds: speed 0 with a draw of 50
    // beats speed 30 with a draw of 5.
    win32::srand(11);
    std::vector<std::pair<std::int32_t, std::int32_t>> expected;
    for (TimelineChara* c : charas) {
        const std::int32_t priority =
            c->stateFlags[8] ? 1000 : vantor::randomIntRange(0, 50) + c->getParam(BtlChara::kSpeed);
        expected.emplace_back(priority, c->id);
    }
    // The sort has to be stable, because two characters with equal sums stay in the manager's
    // order in the build as well.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& x, const auto& y) { return x.first > y.first; });
    win32::srand(11);
    timeline.build(*battle.charas, nullptr);
    std::vector<std::int32_t> real;
    for (std::int32_t id : owners()) {
        if (id != -1) real.push_back(id);
    }
    std::vector<std::int32_t> ids;
    for (const auto& e : expected) ids.push_back(e.second);
    EXPECT_EQ(real, ids);
}

TEST_F(TimelineBuild, SixteenOrMoreCombatantsGiveNoFillers) {
    for (std::int32_t n : {15, 16, 17}) {
        SCOPED_TRACE(n);
        // A battle of its own for each count; in the fixture's battle the characters of the
        // earlier passes would add up.
        TestBtlContext local;
        for (std::int32_t i = 0; i < n; ++i) {
            auto c = std::make_unique<TimelineChara>(&local, kBtlCharaParty);
            c->kindId = i;
            local.charas->adopt(std::move(c));
        }
        local.timeline.build(*local.charas, nullptr);
        std::int32_t fillers = 0;
        for (std::size_t i = 0; i < local.timeline.size(); ++i)
            fillers += local.timeline.card(i)->isFiller() ? 1 : 0;
        // 15 characters leave one card to fill; 16 and 17 leave none.
        EXPECT_EQ(fillers, n == 15 ? 1 : 0);
        EXPECT_EQ(local.timeline.size(), static_cast<std::size_t>(std::max(n, 16)));
        // Positions go on in steps of 50 past the sixteenth card: 751 is the last for 16 cards,
        // 801 for 17.
        EXPECT_EQ(local.timeline.card(local.timeline.size() - 1)->position,
                  1 + 50 * (static_cast<std::int32_t>(local.timeline.size()) - 1));
    }
}

TEST_F(TimelineBuild, TheEncountersTurnEventsBecomeFieldActCards) {
    p = add(kBtlCharaParty, 100, 2);
    Encounter encounter;
    // The -1 gives no card either, so four entries leave two cards, 3 and 5.
    encounter.turnEvents = {3, -1, 40, 5};  // 40 has no row
    timeline.build(*battle.charas, &encounter);
    std::vector<std::int32_t> acts;
    for (std::size_t i = 0; i < timeline.size(); ++i) {
        const BtlTimelineEntry* card = timeline.card(i);
        if (!card->fieldAct) continue;
        acts.push_back(card->eventId);
        EXPECT_TRUE(card->reserved);
        EXPECT_EQ(card->charaId, -1) << "the battle has no place character";
        // The act's row supplies both the portrait and the place in the column.
        EXPECT_EQ(card->portrait, vantor::fieldEffectRecord(card->eventId)->word3);
        EXPECT_EQ(card->position, vantor::fieldEffectRecord(card->eventId)->word1);
        EXPECT_EQ(card->action, nullptr);
    }
    EXPECT_EQ(acts, (std::vector<std::int32_t>{3, 5}));
    // The act cards carry no character, so counting for owner -1 finds both.
    EXPECT_EQ(timeline.countReserved(-1), 2);
}

TEST_F(TimelineBuild, ANewRoundSpacesTheCardsAndSortsThem) {
    buildOneAgainstThree();
    // M1's card is at 1, and the wait makes its time 121, which puts it behind P at 101 and ahead
    // of the filler at 151.
    timeline.setCommandWait(m1, 1, 120);
    // A count other than zero, so that the reset by the new round can be seen.
    battle.hud.chain()->count = 4;
    timeline.startNewRound(false);
    EXPECT_EQ(battle.hud.chain()->count, 0);
    EXPECT_EQ(timeline.cursor(), -1);
    EXPECT_TRUE(timeline.decided().empty());
    // Order before: f, P, M1 (wait 120), f, M2, f, M3, f ...; reals 1, 101, 201, 301 and
    // fillers 51, 151, 251, 351 for k < 4, then 800 k / 12.
    const std::int32_t f = -1;
    // There are 12 fillers. The fifth, k = 4, gets 800 * 4 / 12 = 266 and lands between M2 at 201
    // and M3 at 301, hence two fillers side by side there; the last, k = 11, gets 733.
    EXPECT_EQ(positions(), (std::vector<std::int32_t>{1, 51, 101, 151, 201, 251, 266, 301, 333, 351,
                                                      400, 466, 533, 600, 666, 733}));
    EXPECT_EQ(owners(), (std::vector<std::int32_t>{p->id, f, m1->id, f, m2->id, f, f, m3->id, f, f,
                                                   f, f, f, f, f, f}));
    for (std::size_t i = 0; i < timeline.size(); ++i) {
        // The wait has done its work in the order and is cleared, or it would push M1 back a
        // second time.
        EXPECT_EQ(timeline.card(i)->wait, 0);
        EXPECT_EQ(timeline.card(i)->mark, -1);
    }
}

TEST_F(TimelineBuild, TheKeepOrderFlagMovesNothing) {
    buildOneAgainstThree();
    // With a wait of 300 on P, any new spacing or cleared wait would show in the comparison below.
    timeline.setCommandWait(p, 2, 300);
    const auto before = timeline.cardInfo();
    timeline.startNewRound(true);
    const auto after = timeline.cardInfo();
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].charaId, before[i].charaId);
        EXPECT_EQ(after[i].position, before[i].position);
        EXPECT_EQ(after[i].wait, before[i].wait);
    }
    // The flag protects the cards only; the cursor and the list of decided characters start afresh
    // all the same.
    EXPECT_EQ(timeline.cursor(), -1);
    EXPECT_TRUE(timeline.decided().empty());
}

TEST_F(TimelineBuild, TheNextTurnSkipsFillersAndEndsPastTheLastCard) {
    vantor::testing_support::RecordingPartyServices services;
    vantor::testing_support::ScopedPartyServices scoped(services);
    // The player is the party member of kind 2, which is p; the turn counter word follows that
    // character's turns.
    services.player = 2;
    buildOneAgainstThree();
    // The block is global and outlives a test, so the counter is set to a known start.
    battleStateBlock[kBattleWordTurnCounter] = 0;
    timeline.startNewRound(false);
    // M1 1, f, P 101, f, M2 201, f, f, M3 301, fillers.
    std::vector<std::int32_t> cursors;
    std::vector<BtlChara*> actors;
    // Set by hand so that the start of P's turn can be seen to clear it.
    p->turnFlag = true;
    for (std::int32_t turn = 0; turn < 4; ++turn) {
        // Filled again before each turn, since a monster's turn empties it.
        battle.hud.chain()->count = 3;
        EXPECT_EQ(timeline.startNextTurn(), 0);
        cursors.push_back(timeline.cursor());
        actors.push_back(battle.charas->actor);
        if (turn == 1) {
            EXPECT_EQ(battleStateBlock[kBattleWordTurnCounter], 1) << "the player character";
            EXPECT_EQ(battle.values().turnCount, 1);
            EXPECT_EQ(battle.hud.chain()->count, 3) << "a party member keeps the chain";
            EXPECT_FALSE(p->turnFlag);
        } else {
            EXPECT_EQ(battle.hud.chain()->count, 0) << "a monster resets the chain";
        }
    }
    // The gaps are the fillers passed over: 1, 3, then 5 and 6 together.
    EXPECT_EQ(cursors, (std::vector<std::int32_t>{0, 2, 4, 7}));
    EXPECT_EQ(actors, (std::vector<BtlChara*>{m1, p, m2, m3}));
    EXPECT_EQ(battle.charas->activeChara, m3);
    // The turns of M2 and M3 came later but do not replace the last party member to act.
    EXPECT_EQ(battle.charas->lastActiveParty, p);
    EXPECT_EQ(battleStateBlock[kBattleWordTurnCounter], 1);
    EXPECT_FALSE(timeline.isRoundOver());
    EXPECT_EQ(timeline.startNextTurn(), 0) << "only fillers are left";
    std::int32_t cards = 0;
    EXPECT_TRUE(timeline.isRoundOver(&cards));
    EXPECT_EQ(cards, 16);
}

TEST_F(TimelineBuild, AFieldActCardStartsItsActAndIsParked) {
    p = add(kBtlCharaParty, 100, 2);
    Encounter encounter;
    encounter.turnEvents = {4};
    timeline.build(*battle.charas, &encounter);
    // Keeping the order leaves the act's card on the filler it took during the build.
    timeline.startNewRound(true);
    // The act's card sits at 0 on the first filler, behind P's card at 1.
    ASSERT_TRUE(timeline.card(1)->fieldAct);
    // The first turn is P's on card 0; the second reaches the act.
    EXPECT_EQ(timeline.startNextTurn(), 0);
    EXPECT_EQ(timeline.startNextTurn(), 0);
    EXPECT_EQ(timeline.cursor(), 1);
    ASSERT_NE(battle.fieldActs.act(BtlFieldActMgr::kPartySide), nullptr);
    EXPECT_EQ(battle.fieldActs.act(BtlFieldActMgr::kPartySide)->number, 4);
    // Once its act has started, the card is a filler again. It is still at index 1 under the
    // cursor, although its position now lies at the round's end.
    EXPECT_TRUE(timeline.card(1)->isFiller());
    EXPECT_EQ(timeline.card(1)->position, BtlTimeline::kRoundEnd);
}

TEST_F(TimelineBuild, UndecidedMembersAreThoseThatCanActWithoutACommand) {
    buildOneAgainstThree();
    // Added after the build, so q has no card until it is inserted.
    TimelineChara* q = add(kBtlCharaParty, 0, 3);
    timeline.insertCharaTurn(q, 0);  // on the first filler, ahead of P
    EXPECT_EQ(timeline.findUndecidedPartyMember(kBtlCharaParty), q);
    EXPECT_EQ(timeline.findUndecidedPartyMember(kBtlCharaMonster), m1);
    // A command kind of 0 is already a decision, so the search goes on to the next card in column
    // order.
    q->counters[kBtlCountCommandKind] = 0;
    EXPECT_EQ(timeline.findUndecidedPartyMember(kBtlCharaParty), p);
    p->addStatus(17, 1, 0, 5);  // asleep
    EXPECT_EQ(timeline.findUndecidedPartyMember(kBtlCharaParty), nullptr);
    m1->setParam(BtlChara::kStun, 0);
    EXPECT_EQ(timeline.findUndecidedPartyMember(kBtlCharaMonster), m2) << "stunned";
    m2->stateFlags[kBtlFlagAlive] = 0;
    EXPECT_EQ(timeline.findUndecidedPartyMember(kBtlCharaMonster), m3);
}

TEST_F(TimelineBuild, MonsterRoomEndsAtEightMinusTheLivingMonsters) {
    buildOneAgainstThree();
    EXPECT_TRUE(timeline.hasRoomForMonster()) << "3 cards below 5";
    // add() makes it a living monster, so the limit falls from 5 to 4 while the cards rise from 3
    // to 4.
    TimelineChara* m4 = add(kBtlCharaMonster, 0, 23);
    timeline.insertCharaTurn(m4, 0);
    EXPECT_FALSE(timeline.hasRoomForMonster()) << "4 cards reach 8 - 4";
    // Only the flag changes, so the fallen monster's card stays in the column: still 4 cards, but
    // 3 living monsters.
    m4->stateFlags[kBtlFlagAlive] = 0;
    EXPECT_TRUE(timeline.hasRoomForMonster()) << "4 cards below 8 - 3";
}

}  // namespace
}  // namespace btl_timeline_build_test
