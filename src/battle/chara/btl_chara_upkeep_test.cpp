// A battle character's hit points, magic points and stun gauge: a hit's loss with its reverse
// damage, sound, flinch and magic gain, the heals, the stun gauge and its halving, and the turn
// upkeep with its terms, sleep, poison and the skipped upkeep.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battle/btl_test_context.h"
#include "battle/btl_timeline_test_support.h"
#include "battle/chara/btl_chara.h"
#include "battle/chara/btl_test_chara.h"
#include "battle/damage/btl_chara_action.h"
#include "battle/hud/btl_hud_damage.h"
#include "platform/win32/win32.h"
#include "sound/calls/sound_calls.h"

namespace btl_chara_upkeep_test {
namespace {

// Checks the rules of hits, heals, stun and turn upkeep on characters whose acts and statuses each
// test sets itself. The fixture gives every test one party member and one monster with the same
// starting values; the table tests build a new context and character for each row, so that no row
// sees what another left behind. Results are read from the parameters, the numbers and tags kept
// by the HUD, the timeline cards and the recorded calls. Sounds arrive through a global hook,
// which is why their list is static and has to be cleared for each test.
std::vector<std::string>& sounds() {
    static std::vector<std::string> lines;
    return lines;
}
// The hook is a plain function and cannot reach the fixture, so it writes to the static list.
// Lines other than playSe calls are dropped, which lets a test compare the whole list.
void keepSound(const char* line) {
    const std::string text(line);
    if (text.rfind("playSe ", 0) == 0) sounds().push_back(text);
}
std::string se(std::int32_t id) { return "playSe " + std::to_string(id); }

// Finds an entry at any position and ignores repeats, so it proves that something was shown but
// not how often.
bool hasEntry(const std::vector<BtlHudShown>& shown, std::int32_t value, std::int32_t type) {
    for (const BtlHudShown& s : shown) {
        if (s.value == value && s.type == type) return true;
    }
    return false;
}

// Hit points 100 of 200, magic points 50 of 100, a full stun gauge of 100 regaining 20 % of the
// elapsed value, half the life points (no life-point state). The hit-sound flag is set, so a hit
// without its own sound plays none unless a test clears it.
class UpkeepTest : public ::testing::Test {
protected:
    // Static and given its character, so that the rows with their own context start from the same
    // values as the fixture. Maxima go through set, current values through setParam alone, which
    // leaves the base value untouched.
    static void setUp(TestActChara& c) {
        c.set(BtlChara::kMaxHp, 200);
        c.setParam(BtlChara::kHp, 100);
        c.set(BtlChara::kMaxMp, 100);
        c.setParam(BtlChara::kMp, 50);
        c.set(BtlChara::kMaxLp, 100);
        c.setParam(BtlChara::kLp, 50);
        c.set(BtlChara::kMaxStun, 100);
        c.setParam(BtlChara::kStun, 100);
        c.set(BtlChara::kStunRecovery, 20);
    }
    UpkeepTest() {
        setUp(party);
        setUp(monster);
        // Keeps random sounds, and the random draws behind them, out of the tests that are not
        // about them.
        battle.values().hitSound = true;
        sounds().clear();
        setSoundCallHook(&keepSound);
        btlLeastCallLog = &log;
    }
    // Both are global and would otherwise outlast the test, the second one pointing into the
    // destroyed log.
    ~UpkeepTest() override {
        setSoundCallHook(nullptr);
        btlLeastCallLog = nullptr;
    }
    const std::vector<BtlHudShown>& shown() const { return battle.hud.damage()->shown; }
    // The action is only there to be counted and cleared; these tests never run it.
    void queueAction(BtlChara& c) {
        c.actionQueue.push_front(std::make_unique<BtlCharaAction>(&c, 1, 0, "", 0, -1));
    }

    std::vector<std::string> log;
    // Declared before the characters, which hold its address: members are destroyed in reverse
    // order, so the context outlives them.
    TestBtlContext battle;
    TestActChara party{&battle, kBtlCharaParty};
    TestActChara monster{&battle, kBtlCharaMonster};
};

// ---- A hit's loss ----------------------------------------------------------------------------

TEST_F(UpkeepTest, ReverseDamageTakesItsShareFromMagicTheTimelineOrTheStunGauge) {
    // The last five fields are the state expected after one hit from the common starting values.
    // At 25 % in mode 0, a hit of 40 moves 10 to the magic points (50 to 40) and takes 30 hit
    // points (100 to 70).
    struct Row {
        std::int32_t percent, mode, damage;
        std::int32_t hp, mp, stun;
        bool mpShown, delayed;
    };
    const Row rows[] = {
        {100, 0, 40, 100, 10, 100, true, false},
        {100, 1, 40, 100, 50, 100, false, true},
        {100, 2, 40, 100, 50, 60, false, false},
        {25, 0, 40, 70, 40, 100, true, false},
        {25, 1, 40, 70, 50, 100, false, true},
        {150, 0, 40, 100, 0, 100, true, false},  // the whole hit and more: none of it on hit points
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.percent << " % mode " << row.mode);
        TestBtlContext b;
        TestActChara c(&b, kBtlCharaMonster);
        setUp(c);
        c.id = 3;
        // Mode 1 needs a card to delay, so the character must be on the timeline before the hit.
        btl_timeline_test::putOnTimeline(b, {&c});
        c.give(187, row.percent, row.mode);
        log.clear();
        // The hit brings its own sound, so the unset hit-sound flag of the row's new context plays
        // no part.
        c.takeHpDamage(row.damage, false, 5);
        const std::int32_t share = row.percent * row.damage / 100;
        EXPECT_EQ(c.getParam(BtlChara::kHp), row.hp);
        EXPECT_EQ(c.getParam(BtlChara::kMp), row.mp);
        EXPECT_EQ(c.getParam(BtlChara::kStun), row.stun);
        EXPECT_EQ(hasEntry(b.hud.damage()->shown, share, kBtlNumberMpDamage), row.mpShown);
        // The card starts at position 1, and the delay adds the share itself: 40 moves it to 41,
        // 10 to 11.
        EXPECT_EQ(b.timeline.ownCard(&c)->position, row.delayed ? 1 + share : 1) << "delayed";
        // Tags are kept in the same list as the numbers, with type -1.
        EXPECT_EQ(hasEntry(b.hud.damage()->shown, 58, -1), row.delayed) << "tag 58";
    }
}

TEST_F(UpkeepTest, OnlyTheFirstUnsoundedHitBetweenTwoClearingsPlaysAHitSound) {
    battle.values().hitSound = false;
    win32::srand(7);
    // The first hit draws a sound, the second is silent, the third plays its own 9 without
    // touching the flag, and the fourth is silent again.
    party.takeHpDamage(1, false, -1);
    party.takeHpDamage(1, false, -1);
    party.takeHpDamage(1, false, 9);
    party.takeHpDamage(1, false, -1);
    EXPECT_TRUE(battle.values().hitSound);
    battle.values().hitSound = false;  // the damage layer's next hit
    party.takeHpDamage(1, false, -1);
    party.takeHpDamage(1, false, -1);

    // The same seed repeats the draws. That the second sound matches the second draw shows that
    // the hits in between drew no random number.
    win32::srand(7);
    const std::int32_t first = 120 + win32::rand() % 4;
    const std::int32_t second = 120 + win32::rand() % 4;
    EXPECT_EQ(sounds(), (std::vector<std::string>{se(first), se(9), se(second)}));
    // Six hits of 1, the silent ones included.
    EXPECT_EQ(party.getParam(BtlChara::kHp), 94);
}

TEST_F(UpkeepTest, APartyMemberFlinchesOnlyWhenAskedAndStillStanding) {
    // 50 of 200 is 0.25 with the gauge still full. The next hit, 20 with an empty gauge, gives 0.1
    // and a last argument of 1.
    party.takeHpDamage(50, true, 1);
    party.setParam(BtlChara::kStun, 0);
    party.takeHpDamage(20, true, 1);
    // None of these four may reach onFlinch: the flinch is not asked for, the character is a
    // monster, the damage is 0, or the hit knocks the character out.
    party.takeHpDamage(20, false, 1);
    monster.takeHpDamage(20, true, 1);
    party.takeHpDamage(0, true, 1);
    party.takeHpDamage(500, true, 1);
    EXPECT_EQ(party.getParam(BtlChara::kHp), 0) << "never below 0";
    EXPECT_EQ(battle.calls,
              (std::vector<std::string>{"onFlinch -1 0.250000 0", "onFlinch -1 0.100000 1"}));
}

TEST_F(UpkeepTest, Act183TurnsHitPointLossIntoMagicAndMagicLossIntoHitPoints) {
    // The one act works in both directions at 50 %: 40 hit points lost give 20 magic points, and
    // 30 magic points lost give 15 hit points.
    party.give(183, 50);
    party.takeHpDamage(40, false, 1);
    EXPECT_EQ(party.getParam(BtlChara::kHp), 60);
    EXPECT_EQ(party.getParam(BtlChara::kMp), 70);
    EXPECT_TRUE(hasEntry(shown(), 20, kBtlNumberMpHeal));

    party.loseMp(30);
    EXPECT_EQ(party.getParam(BtlChara::kMp), 40);
    EXPECT_EQ(party.getParam(BtlChara::kHp), 75);
    EXPECT_TRUE(hasEntry(shown(), 15, kBtlNumberHpHeal));

    // 75 - 70 leaves 5 hit points, and the gain of 35 brings the magic points from 40 to 75.
    party.takeHpDamage(70, false, 1);
    EXPECT_EQ(party.getParam(BtlChara::kMp), 75);
    // Half of 1 is cut to 0, so only the magic point itself goes: 75 to 74.
    party.loseMp(1);  // a gain of 0 heals and shows nothing
    party.loseMp(0);
    EXPECT_EQ(party.getParam(BtlChara::kHp), 5);
    // The size is taken before the knockout, so that a number shown for a gain of nothing would be
    // noticed.
    const std::size_t before = shown().size();
    party.takeHpDamage(50, false, 1);
    EXPECT_EQ(party.getParam(BtlChara::kHp), 0);
    EXPECT_EQ(party.getParam(BtlChara::kMp), 74) << "a fallen character gains nothing";
    EXPECT_EQ(shown().size(), before);
    // Also shows that healHp raises the hit points from 0, since loseMp does not ask whether the
    // character still stands.
    party.loseMp(100);
    EXPECT_EQ(party.getParam(BtlChara::kMp), 0);
    EXPECT_EQ(party.getParam(BtlChara::kHp), 50) << "half the amount, not of the points lost";
}

TEST_F(UpkeepTest, HealingIsBlockedByStatus111WhileAliveAndClearsTheGutsMark) {
    battle.fieldActs.start(0, 5);
    battle.fieldActs.recordStatusKind(115);  // the act gathers what is healed
    party.stateFlags[kBtlFlagGutsUsed] = 1;
    party.addStatus(111, 1, 0, 0);
    // A blocked heal must leave three things alone: the hit points, the guts mark and the gathered
    // amount.
    party.healHp(50);
    EXPECT_EQ(party.getParam(BtlChara::kHp), 100);
    EXPECT_EQ(party.stateFlags[kBtlFlagGutsUsed], 1);
    EXPECT_EQ(battle.fieldActs.accumulatedValue(), 0);

    // Status 111 is still present here; only the 0 hit points let the heal through.
    party.setParam(BtlChara::kHp, 0);
    party.healHp(50);
    EXPECT_EQ(party.getParam(BtlChara::kHp), 50) << "a fallen character heals";
    EXPECT_EQ(party.stateFlags[kBtlFlagGutsUsed], 0);
    EXPECT_EQ(battle.fieldActs.accumulatedValue(), 50);

    party.removeStatus(111);
    party.healHp(500);
    EXPECT_EQ(party.getParam(BtlChara::kHp), 200);
    // 50 from before plus the 500 asked for, though only 150 fitted under the maximum.
    EXPECT_EQ(battle.fieldActs.accumulatedValue(), 550) << "the asked amount";
    party.addMp(80);
    EXPECT_EQ(party.getParam(BtlChara::kMp), 100);
}

// ---- The stun gauge --------------------------------------------------------------------------

TEST_F(UpkeepTest, AStunnedCharacterShowsTag73LosesItsQueueAndItsChoice) {
    party.id = 1;
    monster.id = 2;
    btl_timeline_test::putOnTimeline(battle, {&party, &monster});
    // Both kinds go through the same steps, because the only difference expected is the forgotten
    // choice.
    for (TestActChara* c : {&party, &monster}) {
        SCOPED_TRACE(c->getKind());
        queueAction(*c);
        c->stateFlags[kBtlFlagDefending] = 1;
        // 100 - 60 leaves 40, and a gauge that is not empty must keep the queue.
        c->damageStunGauge(60);
        EXPECT_EQ(c->getParam(BtlChara::kStun), 40);
        EXPECT_FLOAT_EQ(battle.timeline.ownCard(c)->breakRatio, 0.4f);
        EXPECT_EQ(c->queuedActions(), 1u);
        // Not halved, as the count is still 0: 40 - 60 stops at 0 and stuns.
        c->damageStunGauge(60);
        EXPECT_EQ(c->getParam(BtlChara::kStun), 0);
        EXPECT_FLOAT_EQ(battle.timeline.ownCard(c)->breakRatio, 0.0f);
        EXPECT_EQ(c->counters[kBtlCountStunCount], 1);
        EXPECT_EQ(c->stunTimer, 100);
        EXPECT_EQ(c->stateFlags[kBtlFlagDefending], 0);
        EXPECT_EQ(c->queuedActions(), 0u);
        c->damageStunGauge(60);
        EXPECT_EQ(c->counters[kBtlCountStunCount], 1) << "an empty gauge takes nothing";
    }
    EXPECT_EQ(party.forgotten, 1);
    EXPECT_EQ(monster.forgotten, 0);
    std::int32_t tags = 0;
    // Exactly one tag for each of the two characters, so the third hit on the empty gauge showed
    // none.
    for (const BtlHudShown& s : shown()) tags += s.value == 73 && s.type == -1 ? 1 : 0;
    EXPECT_EQ(tags, 2);
}

TEST_F(UpkeepTest, StunDamageIsHalvedAfterTheRefillUntilTheNextTurnStart) {
    monster.id = 2;
    btl_timeline_test::putOnTimeline(battle, {&monster});
    // Empties the gauge in one hit and sets the count that halves the later damage.
    monster.damageStunGauge(100);
    ASSERT_EQ(monster.counters[kBtlCountStunCount], 1);
    // The elapsed value of 50 does not matter here, since an empty gauge is refilled whole.
    monster.startTurn(50);
    EXPECT_EQ(monster.getParam(BtlChara::kStun), 100) << "refilled";
    EXPECT_EQ(monster.stunTimer, 0);
    EXPECT_FLOAT_EQ(battle.timeline.ownCard(&monster)->breakRatio, 1.0f);
    EXPECT_EQ(monster.counters[kBtlCountStunCount], 1) << "the gauge was empty at the start";
    // 41 / 2 is cut to 20, so 100 goes to 80; an odd amount shows the rounding.
    monster.damageStunGauge(41);
    EXPECT_EQ(monster.getParam(BtlChara::kStun), 80);

    // The gauge is above 0 at this start, so the count is cleared and the 40 below counts in full.
    monster.startTurn(50);
    EXPECT_EQ(monster.counters[kBtlCountStunCount], 0);
    EXPECT_EQ(monster.getParam(BtlChara::kStun), 90) << "80 + 50 x 20 / 100";
    monster.damageStunGauge(40);
    EXPECT_EQ(monster.getParam(BtlChara::kStun), 50);
    monster.damageStunGauge(-500);  // a heal of the gauge stops at the maximum
    EXPECT_EQ(monster.getParam(BtlChara::kStun), 100);
}

// ---- The turn upkeep -------------------------------------------------------------------------

TEST_F(UpkeepTest, HpUpkeepSumsItsTermsIntoOneChange) {
    struct Status {
        std::int32_t kind, value, value2;
    };
    // Each row starts at 100 of 200 hit points, and its hp is the value expected after one upkeep.
    // For status 82 the missing points are 100, so 10 % is 10, under the cap of 50 but above the
    // cap of 4.
    struct Row {
        const char* what;
        std::vector<Status> statuses;
        std::vector<TestActChara::Act> acts;
        std::int32_t accumulated;
        std::int32_t hp;
    };
    const Row rows[] = {
        {"nothing", {}, {}, 0, 100},
        {"status 2", {{2, 15, 0}}, {}, 0, 115},
        {"status 2 negative", {{2, -15, 0}}, {}, 0, 85},
        {"status 9 of the magic maximum", {{9, 10, 0}}, {}, 0, 110},
        {"acts 126 and 236", {}, {{126, 7, 0}, {236, 3, 0}}, 0, 110},
        {"status 81 at least 1", {{81, 0, 0}}, {}, 0, 99},
        {"status 81", {{81, 6, 0}}, {}, 0, 94},
        {"status 82 of the missing points", {{82, 10, 50}}, {}, 0, 90},
        {"status 82 capped", {{82, 10, 4}}, {}, 0, 96},
        {"status 105", {{105, 8, 0}}, {}, 0, 92},
        {"status 107", {{107, 12, 0}}, {}, 0, 112},
        {"status 115 of the gathered heals", {{115, 50, 0}}, {}, 40, 120},
        {"status 115 with nothing gathered", {{115, 50, 0}}, {}, 0, 100},
        {"terms cancelling out", {{2, 10, 0}, {81, 10, 0}}, {}, 0, 100},
        {"a loss keeps 1 hit point", {{2, -500, 0}}, {}, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TestBtlContext b;
        TestActChara c(&b, kBtlCharaMonster);
        setUp(c);
        for (const Status& s : row.statuses) c.addStatus(s.kind, s.value, s.value2, 0);
        c.acts = row.acts;
        // Sets the gathered amount directly, without any heal: 50 % of 40 adds 20 and gives 120.
        b.fieldActs.guardValue = row.accumulated;
        // The comparison works because no row with a nonzero net ends at 100 again; where the
        // terms cancel out, the upkeep must report no change.
        EXPECT_EQ(c.hpUpkeep(), row.hp != 100);
        EXPECT_EQ(c.getParam(BtlChara::kHp), row.hp);
        EXPECT_EQ(b.fieldActs.accumulatedValue(), 0);
    }
}

TEST_F(UpkeepTest, Status82AtFullHitPointsStillTakesOneUnlessItsCapIs0) {
    // With no points missing the percentage is 0 and the minimum of 1 applies. The cap of 0 then
    // overrides that minimum, the net is 0 and the upkeep returns false.
    monster.setParam(BtlChara::kHp, 200);
    monster.addStatus(82, 30, 5, 0);
    EXPECT_TRUE(monster.hpUpkeep());
    EXPECT_EQ(monster.getParam(BtlChara::kHp), 199);
    monster.removeStatus(82);
    monster.addStatus(82, 30, 0, 0);
    EXPECT_FALSE(monster.hpUpkeep());
    EXPECT_EQ(monster.getParam(BtlChara::kHp), 199);
}

TEST_F(UpkeepTest, Act289GivesOrTakesMagicEachTurn) {
    // An act with the value 0 and no act at all must behave alike, hence the separate hasAct. The
    // last two rows run past both ends: a gain stops at the maximum of 100, and a loss goes down
    // to 0, where the hit-point loss would keep 1.
    struct Row {
        std::int32_t value;
        bool hasAct;
        std::int32_t mp;
    };
    for (const Row& row : {Row{10, true, 60}, Row{-10, true, 40}, Row{0, true, 50},
                           Row{0, false, 50}, Row{80, true, 100}, Row{-80, true, 0}}) {
        SCOPED_TRACE(row.value);
        TestBtlContext b;
        TestActChara c(&b, kBtlCharaMonster);
        setUp(c);
        if (row.hasAct) c.give(289, row.value);
        EXPECT_EQ(c.mpUpkeep(), row.value != 0);
        EXPECT_EQ(c.getParam(BtlChara::kMp), row.mp);
    }
}

TEST_F(UpkeepTest, TheTurnStartTicksHealsPoisonsWakesAndReports) {
    // Gives each step of the turn start something to leave a trace on: a heal, sleep, poison, a
    // status about to run out, the defending flag and the turn damage.
    monster.addStatus(2, 10, 0, 0);
    monster.addStatus(17, 1, 0, 0);
    monster.setStatusRemaining(17, 1000);  // sleep ends whatever is left of it
    monster.addStatus(18, 4, 0, 0);
    monster.addStatus(3, 5, 0, 1);  // one turn
    monster.stateFlags[kBtlFlagDefending] = 1;
    monster.marks.turnDamage[0] = 7;
    monster.marks.turnDamage[1] = 8;
    EXPECT_TRUE(monster.startTurn(1));
    EXPECT_EQ(monster.getParam(BtlChara::kHp), 106) << "+10 upkeep, -4 poison";
    EXPECT_FALSE(monster.hasStatusKind(17));
    EXPECT_FALSE(monster.hasStatusKind(3));
    EXPECT_TRUE(monster.hasStatusKind(18));
    EXPECT_EQ(monster.stateFlags[kBtlFlagDefending], 0);
    EXPECT_EQ(monster.marks.turnDamage[0], 0);
    EXPECT_EQ(monster.marks.turnDamage[1], 0);
    EXPECT_EQ(battle.fieldActs.reports, 1);

    // Poison takes 5 % of the maximum, at most its value; it alone shows no change.
    monster.removeStatus(2);
    // Removed before it is added again, so that only the new value of 50 counts. 5 % of 200 is
    // then below it, and 106 goes to 96.
    monster.removeStatus(18);
    monster.addStatus(18, 50, 0, 0);
    EXPECT_FALSE(monster.startTurn(1));
    EXPECT_EQ(monster.getParam(BtlChara::kHp), 96);
}

TEST_F(UpkeepTest, SkipUpkeepSkipsOneTurnStart) {
    // The heal and the sleep would both show if the upkeep ran, while the defending flag and the
    // turn damage must be reset even though it is skipped.
    monster.addStatus(2, 10, 0, 0);
    monster.addStatus(17, 1, 0, 0);
    monster.stateFlags[kBtlFlagSkipUpkeep] = 1;
    monster.stateFlags[kBtlFlagDefending] = 1;
    monster.marks.turnDamage[0] = 7;
    EXPECT_FALSE(monster.startTurn(1));
    EXPECT_EQ(monster.getParam(BtlChara::kHp), 100);
    EXPECT_TRUE(monster.hasStatusKind(17));
    EXPECT_EQ(monster.stateFlags[kBtlFlagSkipUpkeep], 0);
    EXPECT_EQ(monster.stateFlags[kBtlFlagDefending], 0);
    EXPECT_EQ(monster.marks.turnDamage[0], 0);
    EXPECT_EQ(battle.fieldActs.reports, 1);

    // The mark was used up, so this start heals the 10 and ends the sleep.
    EXPECT_TRUE(monster.startTurn(1));
    EXPECT_EQ(monster.getParam(BtlChara::kHp), 110);
    EXPECT_FALSE(monster.hasStatusKind(17));
}

TEST_F(UpkeepTest, ADownCharacterHasNoUpkeep) {
    // The hit points and the alive flag are set together, as nothing here updates the flag. The
    // character has no means of revival, so tryRevive cannot raise it.
    monster.setParam(BtlChara::kHp, 0);
    monster.stateFlags[kBtlFlagAlive] = 0;
    // An empty gauge would be refilled to 100 by any recovery, so its staying at 0 shows that the
    // step was left out.
    monster.setParam(BtlChara::kStun, 0);
    monster.addStatus(2, 10, 0, 0);
    monster.addStatus(17, 1, 0, 0);
    EXPECT_FALSE(monster.startTurn(1));
    EXPECT_EQ(monster.getParam(BtlChara::kHp), 0);
    EXPECT_EQ(monster.getParam(BtlChara::kStun), 0);
    EXPECT_TRUE(monster.hasStatusKind(17));
}

}  // namespace
}  // namespace btl_chara_upkeep_test
