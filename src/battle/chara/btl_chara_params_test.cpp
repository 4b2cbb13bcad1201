// The battle character's parameters and statuses: the recalculation with its caps and
// life-point states, the turn and time-of-day acts, the status operations and the character's
// side of a hit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/btl_test_context.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/chara/btl_test_chara.h"
#include "data/tables/skill_data.h"
#include "platform/win32/win32.h"
#include "save/state/game_clock.h"

namespace btl_chara_params_test {
namespace {

constexpr std::int32_t kNone = -1;

// Counts records rather than asking whether the kind is present, so a state added twice shows up.
std::int32_t countKind(const BtlStatusList& list, std::int32_t kind) {
    std::int32_t n = 0;
    for (std::size_t i = 0; i < list.size(); ++i) n += list.at(i)->kind == kind ? 1 : 0;
    return n;
}

// The life-point state the character holds: 30, 31, 32 or kNone; -2 for more than one.
std::int32_t lifePointState(const BtlChara& c) {
    std::int32_t state = kNone;
    for (std::int32_t kind : {30, 31, 32}) {
        if (!c.hasStatusKind(kind)) continue;
        if (state != kNone) return -2;
        state = kind;
    }
    return state;
}

// Gives the tests one party member and one monster with equal values in a shared battle, so that
// differences between the two come from their kind.
class CharaParamsTest : public ::testing::Test {
protected:
    // Middling values, half the life points.
    static void setUp(TestActChara& c) {
        c.set(BtlChara::kLevel, 5);
        c.set(BtlChara::kMaxHp, 100);
        // Hit and life points are set through setParam because recalcParams keeps their current
        // values instead of taking them from the base.
        c.setParam(BtlChara::kHp, 100);
        c.set(BtlChara::kMaxLp, 100);
        // Half of the maximum lies between the low and high bands, so the party member starts with
        // no state and a factor of 1.
        c.setParam(BtlChara::kLp, 50);
        c.set(BtlChara::kAttack, 100);
        c.set(BtlChara::kDefence, 80);
        c.set(BtlChara::kSpeed, 30);
        c.set(BtlChara::kRangeLow, 50);
        c.set(BtlChara::kRangeHigh, 60);
        c.set(BtlChara::kMaxStun, 10);
    }
    CharaParamsTest() {
        setUp(party);
        setUp(monster);
    }
    // Clears the global log pointer, which a test may have aimed at a local vector, so the next
    // test does not write through it.
    ~CharaParamsTest() override { btlLeastCallLog = nullptr; }

    // Declared before the characters because both take its address: members are built in this
    // order and destroyed in reverse.
    TestBtlContext battle;
    TestActChara party{&battle, kBtlCharaParty};
    TestActChara monster{&battle, kBtlCharaMonster};
};

// ---- Recalculation ----------------------------------------------------------------------------

TEST_F(CharaParamsTest, LifePointStatesFollowTheIntegerPercent) {
    struct Row {
        std::int32_t lp;
        std::int32_t state;
    };
    // Of a maximum of 200.
    const Row rows[] = {{200, 30}, {180, 30}, {179, kNone}, {52, kNone}, {51, 31},
                        {50, 31},  {22, 31},  {21, 32},     {20, 32},    {0, 32}};
    // Each life-point value is reached from each earlier state, so the transitions are tested as
    // well as the thresholds. The values straddle them: 180 and 179 around 90 percent, 52 and 51
    // around 25, 22 and 21 around 10.
    for (const Row& row : rows) {
        for (std::int32_t before : {kNone, 30, 31, 32}) {
            // A new battle and character for each pair keep the state of one pair from leaking
            // into the next.
            TestBtlContext b;
            TestActChara c(&b, kBtlCharaParty);
            setUp(c);
            c.set(BtlChara::kMaxLp, 200);
            const std::int32_t lpFor[] = {100, 200, 40, 10};  // no state, 30, 31, 32
            // States 30, 31 and 32 map to indexes 1, 2 and 3. Of 200 life points these are 100, 20
            // and 5 percent, and index 0 is 50 percent.
            c.setParam(BtlChara::kLp, lpFor[before == kNone ? 0 : before - 29]);
            c.recalcParams();
            // Makes sure the starting state was really reached; otherwise the transition below
            // would prove nothing.
            ASSERT_EQ(lifePointState(c), before);
            c.setParam(BtlChara::kLp, row.lp);
            c.recalcParams();
            EXPECT_EQ(lifePointState(c), row.state) << "lp " << row.lp << " after " << before;
            if (row.state != kNone) {
                EXPECT_EQ(countKind(c.statuses, row.state), 1) << "one record of the state";
            }
        }
    }
    // Only party members have them.
    monster.setParam(BtlChara::kLp, 5);
    // Five of 100 life points would be critical for a party member.
    monster.recalcParams();
    EXPECT_EQ(lifePointState(monster), kNone);
}

TEST_F(CharaParamsTest, TheRunThatGivesAStateGoesOnFromTheNestedRunsValues) {
    party.setParam(BtlChara::kLp, 90);
    party.recalcParams();
    ASSERT_EQ(lifePointState(party), 30);
    // The nested run multiplied by 1.1, and this run once more.
    EXPECT_EQ(party.getParam(BtlChara::kAttack), 121);
    EXPECT_EQ(party.getParam(BtlChara::kRangeHigh), 72);
    // The state is already held, so no nested run takes place, and starting again from the base
    // applies the factor once.
    party.recalcParams();
    EXPECT_EQ(party.getParam(BtlChara::kAttack), 110);
    EXPECT_EQ(party.getParam(BtlChara::kRangeHigh), 66);
    party.setParam(BtlChara::kLp, 50);
    // At half the life points the state is removed, and the attack is back at its base value.
    party.recalcParams();
    EXPECT_EQ(party.getParam(BtlChara::kAttack), 100);
}

TEST_F(CharaParamsTest, AStateGoesToTheFieldActListWhileAnActIsActive) {
    // The act is started and then marked active, since placeStatus chooses the list by the active
    // state.
    battle.fieldActs.start(BtlFieldActMgr::kPartySide, 4);
    battle.fieldActs.active = true;
    party.setParam(BtlChara::kLp, 5);
    party.recalcParams();
    EXPECT_TRUE(party.fieldStatuses.has(32));
    EXPECT_FALSE(party.statuses.has(32));
    EXPECT_EQ(battle.fieldActs.act(BtlFieldActMgr::kPartySide)->kinds,
              std::vector<std::int32_t>{32});
}

TEST_F(CharaParamsTest, AMemberWithoutMaximumLifePointsTakesTheRatioOverOne) {
    // This character skips setUp, so its maximum life points are 0. The ratio divides by 1
    // instead, gives 0 percent and so the critical state; the floors then raise the maximum, level
    // and attack to 1.
    TestActChara empty(&battle, kBtlCharaParty);
    empty.recalcParams();
    EXPECT_EQ(lifePointState(empty), 32);
    EXPECT_EQ(empty.getParam(BtlChara::kMaxLp), 1);
    EXPECT_EQ(empty.getParam(BtlChara::kLevel), 1);
    EXPECT_EQ(empty.getParam(BtlChara::kAttack), 1);
}

TEST_F(CharaParamsTest, StateMultipliersOfEntries8To12) {
    // Added to the lists directly, because a monster gets no life-point state from the
    // recalculation. One state goes in each list to show that both are read and that the high one
    // wins.
    monster.statuses.add(30, 0, 0, 0);
    monster.fieldStatuses.add(31, 0, 0, 0);
    EXPECT_EQ(monster.getParam(BtlChara::kAttack), 110);
    EXPECT_EQ(monster.getParam(BtlChara::kDefence), 88);
    EXPECT_EQ(monster.getParam(BtlChara::kSpeed), 33);
    EXPECT_EQ(monster.getParam(BtlChara::kRangeLow), 55);
    EXPECT_EQ(monster.getParam(BtlChara::kRangeHigh), 66);
    // The stun maximum lies outside the scaled entries and keeps its value.
    EXPECT_EQ(monster.getParam(BtlChara::kMaxStun), 10);
    // With the high state gone, the low one in the field list takes over with a quarter: 30
    // becomes 7.5 and is cut to 7, and 50 becomes 12.5 and is cut to 12.
    monster.removeStatus(30);
    EXPECT_EQ(monster.getParam(BtlChara::kAttack), 25);
    EXPECT_EQ(monster.getParam(BtlChara::kDefence), 20);
    EXPECT_EQ(monster.getParam(BtlChara::kSpeed), 7);
    EXPECT_EQ(monster.getParam(BtlChara::kRangeLow), 12);
    EXPECT_EQ(monster.getParam(BtlChara::kRangeHigh), 15);
}

TEST_F(CharaParamsTest, CapsAndClamps) {
    struct Row {
        std::int32_t kind;
        std::int32_t maximum;
        std::int32_t capped;
    };
    // The effect row shows that the higher cap belongs to monsters alone. The rows with -5 and 0
    // test the floor of 1.
    const Row rows[] = {
        {kBtlCharaMonster, 2000000, 999999},
        {kBtlCharaMonster, 500000, 500000},
        {kBtlCharaMonster, -5, 1},
        {kBtlCharaParty, 5000, 999},
        {kBtlCharaParty, 0, 1},
        {kBtlCharaEffect, 5000, 999},
    };
    for (const Row& row : rows) {
        TestActChara c(&battle, row.kind);
        setUp(c);
        for (std::int32_t i : {BtlChara::kMaxHp, BtlChara::kMaxMp, BtlChara::kMaxLp})
            c.set(i, row.maximum);
        c.setParam(BtlChara::kLp, row.capped / 2);
        c.recalcParams();
        for (std::int32_t i : {BtlChara::kMaxHp, BtlChara::kMaxMp, BtlChara::kMaxLp})
            EXPECT_EQ(c.getParam(i), row.capped) << "kind " << row.kind << " entry " << i;
        // The cap is applied to the current half only; the base keeps the uncapped number.
        EXPECT_EQ(c.getBaseParam(BtlChara::kMaxHp), row.maximum);
    }

    // From here a single run tests the remaining limits, with each entry set outside its range.
    monster.set(BtlChara::kLevel, 0);
    monster.setParam(BtlChara::kHp, 150);
    monster.setParam(BtlChara::kMp, -5);
    monster.set(BtlChara::kMaxStun, -3);
    monster.setParam(BtlChara::kStun, 5);
    monster.set(BtlChara::kAttack, 0);
    monster.set(BtlChara::kDefence, 5000);
    monster.set(BtlChara::kSpeed, -3);
    monster.recalcParams();
    EXPECT_EQ(monster.getParam(BtlChara::kLevel), 1);
    EXPECT_EQ(monster.getParam(BtlChara::kHp), 100);
    EXPECT_EQ(monster.getParam(BtlChara::kMp), 0);
    EXPECT_EQ(monster.getParam(BtlChara::kStun), 0) << "the upper bound -3 first, then 0";
    EXPECT_EQ(monster.getParam(BtlChara::kAttack), 1);
    // Attack, defence and speed stop at 999 even for a monster, whose maxima may go far higher.
    EXPECT_EQ(monster.getParam(BtlChara::kDefence), 999);
    EXPECT_EQ(monster.getParam(BtlChara::kSpeed), 1);
}

TEST_F(CharaParamsTest, Status42AddsItsPercentToMaximumHitPoints) {
    monster.set(BtlChara::kMaxHp, 400);
    // Half of 400 is added, giving 600. No recalculation is called here, since adding the status
    // does it.
    monster.addStatus(42, 50, 0, 0);
    EXPECT_EQ(monster.getParam(BtlChara::kMaxHp), 600);
    // The status is still held, so the sum would be 1350000 and the monster cap cuts it.
    monster.set(BtlChara::kMaxHp, 900000);
    monster.recalcParams();
    EXPECT_EQ(monster.getParam(BtlChara::kMaxHp), 999999);
    party.addStatus(42, 50, 0, 0);
    EXPECT_EQ(party.getParam(BtlChara::kMaxHp), 150);
}

TEST_F(CharaParamsTest, TimeGrowthActsInItsPeriodOnly) {
    // The period is global state, so it is saved here and put back at the end for the tests that
    // follow.
    const std::int32_t zone = getTimeZone();
    // The second argument is the period and the third the percentage, so period 1 has no growth.
    monster.give(291, 2, 50);
    monster.give(291, 3, 20);
    struct Row {
        std::int32_t zone;
        std::int32_t attack, defence, speed;
    };
    // Period 1 comes between the two with growth to show that nothing carries over: attack goes
    // from 150 back to 100 before it reaches 120.
    for (const Row& row : {Row{2, 150, 120, 45}, Row{1, 100, 80, 30}, Row{3, 120, 96, 36}}) {
        setTimeZone(row.zone);
        monster.recalcParams();
        EXPECT_EQ(monster.getParam(BtlChara::kAttack), row.attack) << "period " << row.zone;
        EXPECT_EQ(monster.getParam(BtlChara::kDefence), row.defence) << "period " << row.zone;
        EXPECT_EQ(monster.getParam(BtlChara::kSpeed), row.speed) << "period " << row.zone;
        // The range entries take no part in the period growth.
        EXPECT_EQ(monster.getParam(BtlChara::kRangeLow), 50);
    }
    setTimeZone(zone);
}

TEST_F(CharaParamsTest, TurnProportionalActs) {
    monster.recalcParams();
    struct Row {
        std::vector<TestActChara::Act> acts;
        std::int32_t turns;
        std::int32_t attack;
    };
    // Each act lists its number, then its first and second value. The row with both acts gives 143
    // because the second works on the raised value: 130 plus 30 / 3 = 10 percent of it. Turns 0
    // and 1 agree, as the divisor is at least 1.
    const Row rows[] = {
        {{{160, 10, 50}}, 3, 130},  // b 30
        {{{160, 10, 50}}, 7, 150},  // b 70, held to 50
        {{{161, 30, 0}}, 0, 130},
        {{{161, 30, 0}}, 1, 130},
        {{{161, 30, 0}}, 4, 107},
        {{{160, 10, 50}, {161, 30, 0}}, 3, 143},
        {{}, 3, 100},
    };
    for (const Row& row : rows) {
        // Replacing the acts needs no recalculation, since getBattleParam works them out on each
        // read.
        monster.acts = row.acts;
        battle.values().turnCount = row.turns;
        EXPECT_EQ(monster.getBattleParam(BtlChara::kAttack), row.attack) << "turns " << row.turns;
        EXPECT_EQ(monster.getBattleParam(BtlChara::kRangeLow), 50);
    }
    // Ten percent over five turns is half of each value, 40 for defence and 15 for speed, both
    // below the limit of 50 points.
    monster.acts = {{160, 10, 50}};
    battle.values().turnCount = 5;
    EXPECT_EQ(monster.getBattleParam(BtlChara::kDefence), 120);
    EXPECT_EQ(monster.getBattleParam(BtlChara::kSpeed), 45);
}

// ---- Statuses ---------------------------------------------------------------------------------

TEST_F(CharaParamsTest, TheSealDropsAPreparedItemOrSkill) {
    struct Row {
        std::int32_t kind;
        std::int32_t status;
        std::int32_t command;
        bool drops;
    };
    // Status 24 drops commands 4 and 1 and leaves 0 and 2 queued. The last row has a droppable
    // command but another status, so nothing is dropped.
    const Row rows[] = {
        {kBtlCharaParty, 24, 4, true},    {kBtlCharaParty, 24, 1, true},
        {kBtlCharaParty, 24, 0, false},   {kBtlCharaMonster, 24, 4, true},
        {kBtlCharaMonster, 24, 2, false}, {kBtlCharaParty, 18, 4, false},
    };
    for (const Row& row : rows) {
        TestActChara c(&battle, row.kind);
        setUp(c);
        // Two actions are queued to tell clearing the queue from removing one entry. The one
        // queued last stands at the front and decides, as the first has command 0 in all rows.
        c.queueAction(0, 0, "", 0, 0);
        c.queueAction(row.command, 0, "", 0, 0);
        std::vector<std::string> log;
        btlLeastCallLog = &log;
        c.addStatus(row.status, 10, 0, 0);
        // Detached before the checks, because the log lives only in this loop pass.
        btlLeastCallLog = nullptr;
        EXPECT_TRUE(c.statuses.has(row.status));
        EXPECT_EQ(log, row.drops ? std::vector<std::string>{"timeline drop card"}
                                 : std::vector<std::string>{})
            << "kind " << row.kind << " command " << row.command;
        // A drop empties the queue, the older action included.
        EXPECT_EQ(c.queuedActions(), row.drops ? 0u : 2u);
        // A monster loses its queue too, but only a party member has a choice to forget.
        EXPECT_EQ(c.forgotten, row.drops && row.kind == kBtlCharaParty ? 1 : 0);
    }
}

TEST_F(CharaParamsTest, StatusesGoToTheFieldActListWhileAnActIsActive) {
    battle.fieldActs.start(BtlFieldActMgr::kOtherSide, 9);
    battle.fieldActs.active = true;
    monster.addStatus(34, 10, 0, 0);
    // The act ends between the two additions, so the first status lands in the field list and the
    // second in the own list.
    battle.fieldActs.active = false;
    monster.addStatus(18, 10, 0, 0);
    EXPECT_TRUE(monster.fieldStatuses.has(34));
    EXPECT_TRUE(monster.statuses.has(18));
    EXPECT_FALSE(monster.statuses.has(34));
    EXPECT_EQ(monster.getParam(BtlChara::kAttack), 110);
    EXPECT_EQ(battle.fieldActs.act(BtlFieldActMgr::kOtherSide)->kinds,
              std::vector<std::int32_t>{34});

    EXPECT_FALSE(monster.removeStatus(34)) << "removeStatus reads the own list";
    EXPECT_TRUE(monster.removeFieldStatus(34));
    // Taking status 34 out of the field list also takes its 10 points off the attack, without an
    // explicit recalculation.
    EXPECT_EQ(monster.getParam(BtlChara::kAttack), 100);
    monster.setStatusRemaining(18, 1);
    // Index 0 is status 18, because 34 never entered the own list.
    EXPECT_EQ(monster.statuses.at(0)->turnsLeft, 1);
}

TEST_F(CharaParamsTest, ResistsStatus) {
    struct Row {
        std::int32_t act;
        std::int32_t resist;
    };
    // Each row pairs an act with the one that should resist it; act 35 has none and yields only to
    // the general resistance.
    const Row rows[] = {{33, 149}, {34, 148}, {35, kNone}, {36, 150},  {37, 151},
                        {39, 153}, {40, 154}, {41, 155},   {100, 152}, {310, 295}};
    for (const Row& row : rows) {
        monster.acts.clear();
        EXPECT_FALSE(monster.resistsStatus(row.act)) << "act " << row.act;
        // Gives a resistance that belongs to another act, switching to 149 when the row's own is
        // 148, so a lookup that accepted any resistance would fail.
        monster.give(row.resist == 148 ? 149 : 148, 1);  // another resistance does nothing
        EXPECT_FALSE(monster.resistsStatus(row.act)) << "act " << row.act;
        if (row.resist != kNone) {
            monster.give(row.resist, 1);
            EXPECT_TRUE(monster.resistsStatus(row.act)) << "act " << row.act;
        }
        // The list is replaced, so the general resistance has to work without the specific one.
        monster.acts = {{157, 1, 0}};
        EXPECT_TRUE(monster.resistsStatus(row.act)) << "act " << row.act << " against 157";
    }
    monster.acts = {{157, 1, 0}, {156, 1, 0}};
    // These acts have no row in the table, so even the general resistance does not cover them.
    for (std::int32_t act : {38, 42, 0, 311}) EXPECT_FALSE(monster.resistsStatus(act));
}

TEST_F(CharaParamsTest, CountsBadStatusKindsOverBothLists) {
    struct Row {
        std::vector<std::int32_t> own;
        std::vector<std::int32_t> field;
        std::int32_t count;
    };
    // Kinds 16 and 29 lie just outside the counted range, 17 and 28 on its ends. In the third row
    // 17 is in both lists and counts once, and the last row fills the whole range from 17 to 28.
    const Row rows[] = {
        {{16, 29, 30}, {}, 0},
        {{17, 28}, {}, 2},
        {{17}, {17, 18}, 2},
        {{17, 18, 19, 20, 21, 22}, {23, 24, 25, 26, 27, 28}, 12},
    };
    for (const Row& row : rows) {
        TestActChara c(&battle, kBtlCharaMonster);
        for (std::int32_t k : row.own) c.statuses.add(k, 1, 0, 0);
        // Adding to the field list directly avoids the need for an active act.
        for (std::int32_t k : row.field) c.fieldStatuses.add(k, 1, 0, 0);
        EXPECT_EQ(c.countBadStatuses(), row.count);
    }
}

TEST_F(CharaParamsTest, CollectAttributesShiftsAndAppends) {
    using List = std::vector<std::int32_t>;
    List list{20, 21, 23, 26, 29, 32, 5};
    monster.collectAttributes(list);
    EXPECT_EQ(list, (List{20, 21, 23, 26, 29, 32, 5})) << "no status, no change";

    // A negative value moves each halving attribute to the next number. The 21 already in the list
    // stays, so two entries of 21 result, and 5 belongs to no pair.
    monster.addStatus(84, -5, 0, 0);
    monster.collectAttributes(list);
    EXPECT_EQ(list, (List{21, 21, 24, 27, 30, 33, 5}));

    // The old status goes first, so that only the positive value decides the direction.
    monster.removeStatus(84);
    monster.addStatus(84, 5, 0, 0);
    // Here the 20 is already a halving attribute and the 22 lies between two pairs, so both must
    // stay as they are.
    list = {21, 24, 27, 30, 33, 20, 22};
    monster.collectAttributes(list);
    EXPECT_EQ(list, (List{20, 23, 26, 29, 32, 20, 22}));

    monster.removeStatus(84);
    monster.addStatus(15, 40, 0, 3);
    list = {5};
    monster.collectAttributes(list);
    // The second call finds 40 already in the list and must not add it again.
    monster.collectAttributes(list);
    EXPECT_EQ(list, (List{5, 40}));
}

// ---- A hit ------------------------------------------------------------------------------------

class HitTest : public CharaParamsTest {
protected:
    HitTest() {
        // Both characters are created in the battle's manager, because act 184 looks them up there
        // by number. The fixture keeps plain pointers and does not delete them.
        BtlCharaMgr& charas = *battle.charas;
        pinched = charas.findById(charas.createParty(1, 1));
        healthy = charas.findById(charas.createMonster(3));
        for (BtlChara* c : {pinched, healthy}) {
            c->setParam(BtlChara::kMaxHp, 100);
            c->setParam(BtlChara::kHp, 90);
        }
        // Exactly 25 percent, the highest value that still counts as a pinch.
        pinched->setParam(BtlChara::kHp, 25);
    }
    // The checks are here because gtest's fatal assertions need a function returning void and
    // cannot be used in a constructor.
    void SetUp() override {
        ASSERT_NE(pinched, nullptr);
        ASSERT_NE(healthy, nullptr);
        // Act 184 names characters by number, so equal numbers would mix the entry that should
        // count with the one that should not.
        ASSERT_NE(pinched->charaNo(), healthy->charaNo());
        ASSERT_TRUE(pinched->inPinch());
    }
    // The evade results of n tries against the draws a chance of p gives from the seed.
    static void expectDraws(const BtlChara& c, const BtlHitQuery& hit, std::int32_t p) {
        // Seeding twice with the same number lets the raw draws be compared with the results one
        // by one. It works only if each try uses a single draw, so the character must not hold
        // status 3.
        win32::srand(17);
        std::vector<std::int32_t> got;
        for (int i = 0; i < 200; ++i) got.push_back(c.evades(hit));
        win32::srand(17);
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(got[i], win32::rand() % 100 < p ? 0 : 1) << "try " << i << " p " << p;
    }

    BtlChara* pinched = nullptr;
    BtlChara* healthy = nullptr;
};

TEST_F(HitTest, TheStatus3RollComesFirst) {
    monster.addStatus(3, 40, 0, 2);
    monster.set(BtlChara::kEvasion, 30);
    win32::srand(5);
    std::vector<std::int32_t> got;
    for (int i = 0; i < 200; ++i) got.push_back(monster.evades(BtlHitQuery{100, 0}));
    win32::srand(5);
    for (int i = 0; i < 200; ++i) {
        std::int32_t expected = 2;
        // The second number is drawn only when the status roll fails, just as in evades; an extra
        // or missing draw would shift all later tries. The 70 is accuracy 100 less evasion 30.
        if (win32::rand() % 100 >= 40) expected = win32::rand() % 100 < 70 ? 0 : 1;
        ASSERT_EQ(got[i], expected) << "try " << i;
    }
}

TEST_F(HitTest, AccuracyAboveAHundredAndTheAssistGuardAlwaysHit) {
    win32::srand(3);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(monster.evades(BtlHitQuery{150, 0}), 0);
    monster.set(BtlChara::kEvasion, 60);
    // 40 less 60 is below zero, yet a first effect of 80 forces a certain hit. The neighbouring 79
    // has no such effect, so its chance is 0.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(monster.evades(BtlHitQuery{40, 80}), 0);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(monster.evades(BtlHitQuery{40, 79}), 1);
}

TEST_F(HitTest, TheChanceToBeHitAddsItsTerms) {
    // 100 + blind 7 - hit penalty 4 - evasion 30 = 73.
    monster.addStatus(21, 7, 0, 0);
    monster.counters[kBtlCountHitPenalty] = 4;
    monster.set(BtlChara::kEvasion, 30);
    expectDraws(monster, {100, 0}, 73);

    // Pinch terms: act 133 in a pinch, act 184 for each pinched character named.
    monster.give(133, 11);
    expectDraws(monster, {100, 0}, 73);
    monster.setParam(BtlChara::kHp, 25);
    expectDraws(monster, {100, 0}, 62);
    monster.give(184, pinched->charaNo(), 13);
    // The value of 1000 would push the chance to 0 if a healthy character or an unknown number
    // were counted. Only the pinched one takes off its 13, leaving 49.
    monster.give(184, healthy->charaNo(), 1000);
    monster.give(184, 9999, 1000);
    expectDraws(monster, {100, 0}, 49);
    monster.give(184, pinched->charaNo(), 100);
    // Taking off 100 more would make the chance negative, so it is held at 0.
    expectDraws(monster, {100, 0}, 0);
}

TEST_F(HitTest, AdjustAccuracyAddsItsTerms) {
    party.addStatus(21, 7, 0, 0);
    party.addStatus(16, 19, 0, 0);
    party.give(133, 11);
    party.give(184, pinched->charaNo(), 13);
    party.give(184, healthy->charaNo(), 1000);
    party.give(143, 17);
    // Full hit points leave out act 133, while act 184 depends on the other character's pinch and
    // already counts. Blindness is subtracted here, unlike in evades.
    EXPECT_EQ(party.adjustAccuracy(100), 100 - 7 + 13 + 17 + 19);
    party.setParam(BtlChara::kHp, 20);
    EXPECT_EQ(party.adjustAccuracy(100), 100 - 7 + 11 + 13 + 17 + 19);
}

// A skill whose second entry is of kind 145 for the test: the table holds none.
class LentCriticalEntry {
public:
    // Copies the skill's record, changes its second entry and hands the table the address of the
    // copy. The skill must have a record, and the change lasts as long as this object.
    LentCriticalEntry(std::int32_t skill, std::int32_t value)
        : m_skill(skill), m_record(*vantor::skillRecord(skill)) {
        m_record.effects[1] = {145, -1, value, value, value, value};
        vantor::setSkillRecordForTest(skill, &m_record);
    }
    ~LentCriticalEntry() { vantor::setSkillRecordForTest(m_skill, nullptr); }
    // The table holds the address of this object's own record, so a copy would restore the entry
    // while the other object still relies on it.
    LentCriticalEntry(const LentCriticalEntry&) = delete;
    LentCriticalEntry& operator=(const LentCriticalEntry&) = delete;

private:
    std::int32_t m_skill;
    vantor::SkillRecord m_record;
};

// Searches for a skill with or without a flagged action whose second entry is free, so that
// lending one overwrites nothing. A flagged skill must also have its first entry in use. The
// result is -1 if none fits.
std::int32_t findSkill(bool flagged) {
    for (std::int32_t s = 0; s < vantor::kSkills; ++s) {
        const vantor::SkillRecord* r = vantor::skillRecord(s);
        if (r != nullptr && vantor::skillHasFlaggedAction(s) == flagged &&
            r->effects[1].kind == -1 && (!flagged || r->effects[0].kind != -1))
            return s;
    }
    return -1;
}

TEST_F(HitTest, CriticalRate) {
    const std::int32_t flagged = findSkill(true);
    const std::int32_t plain = findSkill(false);
    ASSERT_NE(flagged, -1);
    ASSERT_NE(plain, -1);
    // Both get the same acts, status and hit points, so the differing rates come from their kinds.
    for (TestActChara* c : {&party, &monster}) {
        c->counters[kBtlCountCriticalBonus] = 4;
        c->setParam(BtlChara::kHp, 20);
        c->give(133, 6);
        c->give(184, pinched->charaNo(), 8);
        c->give(184, healthy->charaNo(), 1000);
        c->give(247, 3);
        c->give(135, 2);
        c->addStatus(43, 9, 0, 0);
    }
    // The pinch terms are the party's.
    EXPECT_EQ(party.getCriticalRate(true, 0), 4 + 6 + 8);
    // The monster is in a pinch and holds both pinch acts, yet only its counter of 4 counts.
    EXPECT_EQ(monster.getCriticalRate(true, 0), 4);

    party.skill = plain;
    monster.skill = plain;
    // A skill without a flagged action adds neither the bonuses nor the flat 5, so the rate equals
    // the base one.
    EXPECT_EQ(party.getCriticalRate(false, 0), 18);
    EXPECT_EQ(monster.getCriticalRate(false, 0), 4);
    party.skill = flagged;
    monster.skill = flagged;
    EXPECT_EQ(party.getCriticalRate(false, 0), 18 + 3 + 2 + 9 + 5);
    EXPECT_EQ(monster.getCriticalRate(false, 0), 4 + 3 + 2 + 9 + 5);
    {
        // The lent entry ends with this block, and the table is restored when it closes.
        LentCriticalEntry lent(flagged, 12);
        EXPECT_EQ(party.getCriticalRate(false, 0), 18 + 3 + 2 + 9 + 5 + 12);
        // The base rate returns before the skill is read, so the lent 12 does not show.
        EXPECT_EQ(party.getCriticalRate(true, 0), 18);
    }

    TestActChara effect(&battle, kBtlCharaEffect);
    effect.counters[kBtlCountCriticalBonus] = 4;
    effect.skill = flagged;
    // A character that is neither party nor monster has a rate of 0, even with a counter of 4 and
    // a flagged skill.
    EXPECT_EQ(effect.getCriticalRate(false, 0), 0);
}

TEST_F(CharaParamsTest, BurstPoints) {
    struct Row {
        std::int32_t chain, attacker, target;
        float product;
        std::int32_t targets;
        bool trackerEmpty;
        std::int32_t gauge;
        std::int32_t points;
    };
    // Chosen so that no product lies near a whole number.
    const Row rows[] = {
        {1, kBtlCharaParty, kBtlCharaParty, 2.0f, 3, true, 40, 50},
        {0, kBtlCharaMonster, kBtlCharaEffect, 1.0f, 1, false, 0, 50},
        {0, kBtlCharaParty, kBtlCharaMonster, 1.0f, 2, false, 0, 63 + 7},  // 25 x 2.54
        {0, kBtlCharaEffect, kBtlCharaMonster, 1.0f, 2, false, 3, 63 + 7 + 3},
        {1, kBtlCharaParty, kBtlCharaMonster, 1.5f, 2, false, 0, 158 + 7},       // 50 x 3.175
        {1, kBtlCharaMonster, kBtlCharaMonster, 0.5f, 3, true, 0, 45 + 7},       // 25 x 1.8375
        {1, kBtlCharaMonster, kBtlCharaMonster, 1.0001f, 1, false, 0, 128 + 7},  // 25 x 5.15
        {1, kBtlCharaParty, kBtlCharaMonster, 0.75f, 0, true, 0, 93 + 7},        // 50 x 1.875
        {1, kBtlCharaParty, kBtlCharaMonster, 1.0f, 4, false, 0, 81 + 7},        // 50 x 1.63
        {1, kBtlCharaParty, kBtlCharaMonster, 0.9f, 1, true, 0, 193 + 7},        // 50 x 3.8625
        {0, kBtlCharaParty, kBtlCharaMonster, 0.25f, 5, true, 0, 32 + 7},        // 25 x 1.3125
        {2, kBtlCharaMonster, kBtlCharaMonster, 1.0f, 1, false, 3, 0 + 7 + 3},
    };
    // This is the 7 added in the rows with a monster as target.
    monster.give(132, 7);
    for (const Row& row : rows) {
        EXPECT_EQ(monster.burstPoints(row.chain, row.attacker, row.target, row.product, row.targets,
                                      row.trackerEmpty, row.gauge),
                  row.points)
            << "chain " << row.chain << " attacker " << row.attacker << " targets " << row.targets
            << " product " << row.product;
    }
}

}  // namespace
}  // namespace btl_chara_params_test
