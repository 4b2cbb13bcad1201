// The battle conditions through the manager: results, pinches, encounters, defeats, skills,
// damage and the level conditions.
#include "save/achievement/conditions_battle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "data/party/party_member.h"
#include "save/achievement/conditions_test_support.h"
#include "save/state/event_state.h"
#include "save/state/party_accessors.h"
#include "save/state/user_data_party.h"

namespace {

using conditions_test::ConditionsFixture;

// Sends battle events through the manager and reads back work, state and progress. The party is
// reset before and after each test, so levels and memberships set in one do not reach the next.
class BattleConditionTest : public ConditionsFixture {
protected:
    void SetUp() override {
        ConditionsFixture::SetUp();
        installPartySaveServices();
        setEventFlagSilently(kEventFlagCharaMaster, 0);
        resetPartyState();
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the party first, then the base fixture.
        resetPartyState();
        ConditionsFixture::TearDown();
    }
    static void battleEnd(std::int32_t result, std::int32_t pinch = 0, std::int32_t encounter = 0) {
        AchievementEvent event;
        event.setBattleEnd(result, pinch, encounter);
        dispatch(event);
    }
};

TEST_F(BattleConditionTest, ResultsCountForTheirOwnConditions) {
    // The first argument is the condition type, the braces hold Prm1 onwards, and the result is
    // the id of the new row.
    const std::int32_t all = addRow(13, {10});
    const std::int32_t won = addRow(14, {3});
    const std::int32_t lost = addRow(15, {10});
    const std::int32_t escaped = addRow(16, {10});
    const std::int32_t pinch = addRow(28, {10});
    const std::int32_t target = addRow(19, {77});
    manager();

    struct Step {
        std::int32_t result, pinch, encounter;
    };
    // Four wins, one escape and one loss. Encounter 77 comes up three times: in the escape, in the
    // loss and in the second win.
    const Step steps[] = {{0, 0, 5}, {3, 1, 77}, {2, 1, 77}, {0, 0, 77}, {0, 1, 6}, {0, 0, 7}};
    for (const Step& s : steps) battleEnd(s.result, s.pinch, s.encounter);

    EXPECT_EQ(work0(all), 6);
    EXPECT_EQ(work0(lost), 1);
    EXPECT_EQ(work0(escaped), 1);
    // The escape, the loss and the third win were pinches, so the count does not depend on the
    // result.
    EXPECT_EQ(work0(pinch), 3);
    // Three wins reach the goal of 3; the fourth is not heard once unlocked.
    EXPECT_EQ(work0(won), 3);
    EXPECT_EQ(state(won), kAchievementUnlocked);
    // Only the won battle of encounter 77 counts (the escape and loss from 77 do not).
    EXPECT_EQ(work0(target), 1);
    EXPECT_EQ(state(target), kAchievementUnlocked);
    // Stored progress is in ten-thousandths: 6 x 10000 / 10 = 6000.
    EXPECT_EQ(storedProgress(all), 6000);
}

TEST_F(BattleConditionTest, DefeatsSkillsAndDamage) {
    const std::int32_t monster = addRow(9, {40, 2});
    // -1 as the monster stands for any, so all four defeats below count.
    const std::int32_t anyMonster = addRow(9, {-1, 100});
    const std::int32_t race = addRow(10, {3, 100});
    const std::int32_t monsterKinds = addRow(11, {40, 41, 42});
    const std::int32_t raceKinds = addRow(12, {3, 4});
    const std::int32_t skill = addRow(21, {12, 100});
    const std::int32_t maxDamage = addRow(25, {500});
    const std::int32_t dealt = addRow(26, {100000});
    const std::int32_t taken = addRow(27, {100000});
    manager();

    // Pairs of monster and race.
    const std::int32_t defeats[][2] = {{40, 3}, {41, 4}, {40, 5}, {99, 3}};
    for (const auto& d : defeats) {
        AchievementEvent event;
        event.setMonsterDefeated(d[0], d[1], 0);
        dispatch(event);
    }
    EXPECT_EQ(work0(monster), 2);
    EXPECT_EQ(state(monster), kAchievementUnlocked);
    EXPECT_EQ(work0(anyMonster), 4);
    // Race 3 appears in the first and last defeats, with different monsters.
    EXPECT_EQ(work0(race), 2);
    // Monsters 40 and 41 are marked and 42 never appears; the second defeat of 40 does not add to
    // the kinds.
    EXPECT_EQ(measure(monsterKinds).current, 2);
    EXPECT_EQ(measure(monsterKinds).maximum, 3);
    EXPECT_EQ(state(raceKinds), kAchievementUnlocked);

    for (const std::int32_t s : {12, 13, 12}) {
        AchievementEvent event;
        event.setSkillUsed(s, -1);
        dispatch(event);
    }
    EXPECT_EQ(work0(skill), 2);

    // Pairs of damage and side: 0 is dealt by the party, 1 is taken by it.
    const std::int32_t hits[][2] = {{120, 0}, {499, 1}, {80, 1}, {30, 0}};
    for (const auto& h : hits) {
        AchievementEvent event;
        event.setDamage(h[0], h[1]);
        dispatch(event);
    }
    // 120 + 30 from side 0; the next total is 499 + 80 from side 1.
    EXPECT_EQ(work0(dealt), 150);
    EXPECT_EQ(work0(taken), 579);
    // The largest hit so far, 499, is one short of the 500 asked for.
    EXPECT_EQ(state(maxDamage), kAchievementOpen);
    AchievementEvent big;
    big.setDamage(500, 1);  // either side
    dispatch(big);
    EXPECT_EQ(state(maxDamage), kAchievementUnlocked);
}

TEST_F(BattleConditionTest, LevelConditionsReadThePartyRecords) {
    const std::int32_t master = addRow(17, {30});
    const std::int32_t party = addRow(18, {20});
    const std::int32_t gain = addRow(20, {10});
    manager();

    vantor::PartyMember* player = getPartyDataByChara(getPlayerCharaId());
    ASSERT_NE(player, nullptr);
    // High enough that a goal of 10 more levels runs into the cap of 99.
    player->level = 95;
    setMemberInParty(0, true);
    setMemberInParty(1, true);
    setMemberInParty(2, true);
    getPartyDataByChara(1)->level = 10;
    getPartyDataByChara(2)->level = 12;

    // The two plain level conditions read the records directly, so they are right before any event
    // is sent.
    EXPECT_EQ(measure(master).current, 95);
    EXPECT_EQ(measure(master).maximum, 30);
    // (95 + 10 + 12) / 3, truncated.
    EXPECT_EQ(measure(party).current, 39);

    // The first battle end records base 95; the goal 95 + 10 is held to 99.
    battleEnd(0);
    // work1 holds the base 95 with the top bit set as well. The pattern is built unsigned because
    // 0x80000000 does not fit a signed 32-bit value.
    EXPECT_EQ(work1(gain), static_cast<std::int32_t>(0x80000000u | 95u));
    EXPECT_EQ(measure(gain).maximum, 99);
    // One level short of the capped goal. Each level change is followed by a battle end, as the
    // condition is brought up to date by events.
    player->level = 98;
    battleEnd(0);
    EXPECT_EQ(state(gain), kAchievementOpen);
    // Four levels gained are enough here, although Prm1 asks for 10, because the goal was held to
    // 99.
    player->level = 99;
    battleEnd(0);
    EXPECT_EQ(state(gain), kAchievementUnlocked);
}

}  // namespace
