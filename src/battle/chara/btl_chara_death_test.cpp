// A battle character's guts, revival, death and the reactions to a cured status: the guts roll
// and its guarantees, the revival test at the turn start, the branches of a death with the
// monster's and the party member's additions, revive, and the life points.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/btl_test_context.h"
#include "battle/btl_timeline_test_support.h"
#include "battle/chara/btl_chara.h"
#include "battle/chara/btl_chara_kinds.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/chara/btl_test_chara.h"
#include "battle/damage/btl_chara_action.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_registry.h"
#include "event/services/event_area_services.h"
#include "platform/win32/win32.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/user_data_knowledge.h"

namespace btl_chara_death_test {
namespace {

// A party member that answers a list of acts (tag, value 0).
class ActParty : public BtlCharaParty {
public:
    explicit ActParty(BtlContext* battle) : BtlCharaParty(battle, 0) {}
    // Replaces the character's own act lookup, so tryGuts() sees just what a test puts into the
    // list.
    bool hasAct(std::int32_t tag) const override {
        for (const auto& [t, v] : acts) {
            if (t == tag) return true;
        }
        return false;
    }
    // Entries of the same tag add up, as {215, 20} and {215, 5} give 25; asking for a value other
    // than number 0 gives 0.
    std::int32_t actValue(std::int32_t tag, std::int32_t which) const override {
        std::int32_t sum = 0;
        for (const auto& [t, v] : acts) sum += t == tag && which == 0 ? v : 0;
        return sum;
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> acts;
};

// Wants the whole line to match but not its position, for tests where other log lines may surround
// it.
bool has(const std::vector<std::string>& log, const std::string& line) {
    for (const std::string& l : log) {
        if (l == line) return true;
    }
    return false;
}

// ---- Guts --------------------------------------------------------------------------------------

TEST(BtlCharaGuts, GutsRollsAtMost75UnlessStatus4OrAnOverrideGuarantees) {
    // One setup of the guts sources with the percentage that tryGuts() should end up rolling.
    struct Row {
        const char* what;
        std::int32_t guts, act215;
        bool status4;
        std::int32_t override0, override1;
        std::int32_t chance;
    };
    // The rows cover the cap (200 becomes 75), the sum with the act (30 + 20 = 50) and the three
    // guarantees, which reach 100 because they are applied after the cap.
    const Row rows[] = {
        {"parameter 26 at 200 still rolls at 75", 200, 0, false, 0, 0, 75},
        {"parameter 26", 30, 0, false, 0, 0, 30},
        {"with act 215", 30, 20, false, 0, 0, 50},
        {"status 4", 0, 0, true, 0, 0, 100},
        {"the first override", 10, 0, false, 1, 0, 100},
        {"the second override", 10, 0, false, 0, 1, 100},
        {"no chance", 0, 0, false, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::int32_t survived = 0;
        for (unsigned seed = 1; seed <= 60; ++seed) {
            // Each seed needs a new character, because a successful try sets the used flag and
            // would refuse the next one.
            TestBtlContext battle;
            ActParty p(&battle);
            p.setBaseParam(BtlChara::kGuts, row.guts);
            p.setBaseParam(BtlChara::kMaxHp, 100);
            p.setBaseParam(BtlChara::kMaxLp, 100);
            p.setParam(BtlChara::kLp, 50);
            // Carries the base values into the current parameters. Hit points are never set, so
            // they stay at 0, which tryGuts() requires.
            p.recalcParams();
            if (row.act215 != 0) p.acts.push_back({215, row.act215});
            if (row.status4) p.addStatus(4, 1, 0, 0);
            p.counters[kBtlCountGutsOverride] = row.override0;
            p.counters[kBtlCountGutsOverride2] = row.override1;
            // The generator is seeded twice with the same value: the first draw predicts the
            // result, the second seeding lets tryGuts() meet that same draw. This holds as long as
            // the roll takes the next number modulo 100 and compares it with the chance.
            win32::srand(seed);
            const bool expected = win32::rand() % 100 < row.chance;
            win32::srand(seed);
            ASSERT_EQ(p.tryGuts(), expected) << "seed " << seed;
            EXPECT_EQ(p.getParam(BtlChara::kHp), expected ? 1 : 0);
            EXPECT_EQ(p.stateFlags[kBtlFlagGutsUsed], expected ? 1 : 0);
            // Meaningful for the status 4 row, where the status must be used up; the other rows
            // never had it.
            EXPECT_FALSE(p.hasStatusKind(4)) << "consumed";
            survived += expected ? 1 : 0;
        }
        if (row.chance == 100) {
            EXPECT_EQ(survived, 60);
        }
        if (row.chance == 75) {
            // Shows that the cap really leaves room to fail: a roll at 100 would pass the per-seed
            // checks of no row but would survive all 60 seeds.
            EXPECT_LT(survived, 60) << "not every roll";
        }
    }
}

// Walks one character through the two refusals, standing and already used, and shows that healing
// clears the second.
TEST(BtlCharaGuts, NoGutsWhileStandingOrOnceUsedAndHealingRestoresThem) {
    TestBtlContext battle;
    ActParty p(&battle);
    p.setBaseParam(BtlChara::kMaxHp, 100);
    p.setBaseParam(BtlChara::kMaxLp, 100);
    p.setParam(BtlChara::kLp, 50);
    p.recalcParams();
    // Makes the roll certain, so a refusal below can come only from the hit points or the used
    // flag, not from chance.
    p.counters[kBtlCountGutsOverride] = 1;
    p.setParam(BtlChara::kHp, 5);
    win32::srand(3);
    EXPECT_FALSE(p.tryGuts());
    p.setParam(BtlChara::kHp, 0);
    EXPECT_TRUE(p.tryGuts());
    p.setParam(BtlChara::kHp, 0);
    EXPECT_FALSE(p.tryGuts()) << "once until healed";
    // Healing clears the used flag. Setting the hit points directly, as the lines around do,
    // leaves it alone.
    p.healHp(10);
    p.setParam(BtlChara::kHp, 0);
    EXPECT_TRUE(p.tryGuts());

    TestActChara monster(&battle, kBtlCharaMonster);
    // The monster is down at 0 hit points with the same guarantee, so its kind is the only thing
    // left to refuse it.
    monster.counters[kBtlCountGutsOverride] = 1;
    EXPECT_FALSE(monster.tryGuts()) << "party members only";
}

// Moves one member from 50 through 95 and the upper limit down to 0, checking that statuses 30 and
// 32 are brought up to date by addLp() itself.
TEST(BtlCharaLifePoints, LifePointsStayInRangeAndTheirStateFollows) {
    TestBtlContext battle;
    ActParty p(&battle);
    p.setBaseParam(BtlChara::kMaxLp, 100);
    p.setBaseParam(BtlChara::kMaxHp, 100);
    p.setParam(BtlChara::kLp, 50);
    p.recalcParams();
    ASSERT_FALSE(p.hasStatusKind(30));
    p.addLp(45);
    EXPECT_EQ(p.getParam(BtlChara::kLp), 95);
    EXPECT_TRUE(p.hasStatusKind(30));
    // 95 + 100 would be 195 and is held at the maximum of 100.
    p.addLp(100);
    EXPECT_EQ(p.getParam(BtlChara::kLp), 100);
    // 100 - 200 is held at 0, where status 32 replaces status 30.
    p.addLp(-200);
    EXPECT_EQ(p.getParam(BtlChara::kLp), 0);
    EXPECT_TRUE(p.hasStatusKind(32));
    EXPECT_FALSE(p.hasStatusKind(30));

    TestActChara monster(&battle, kBtlCharaMonster);
    monster.setBaseParam(BtlChara::kMaxLp, 100);
    monster.recalcParams();
    monster.addLp(40);
    EXPECT_EQ(monster.getParam(BtlChara::kLp), 0) << "ignored";
}

// ---- Revival ---------------------------------------------------------------------------------

// A monster down at 0 of 200 hit points.
class ReviveTest : public ::testing::Test {
protected:
    // The call log is a global pointer, so it is set to this fixture's vector here and taken back
    // in the destructor, before the vector is destroyed.
    ReviveTest() {
        btlLeastCallLog = &log;
        c.set(BtlChara::kMaxHp, 200);
        c.setParam(BtlChara::kHp, 0);
        // The alive flag is stored apart from the hit points, so a fallen character needs both
        // set.
        c.stateFlags[kBtlFlagAlive] = 0;
    }
    ~ReviveTest() override { btlLeastCallLog = nullptr; }
    std::vector<std::string> log;
    TestBtlContext battle;
    TestActChara c{&battle, kBtlCharaMonster};
};

// A value of 0 restores nothing, yet the try still uses the status up. No revival is reported and
// the manager's target role stays empty.
TEST_F(ReviveTest, Status1OfValue0DoesNotReviveAndGoesAllTheSame) {
    c.addStatus(1, 0, 0, 0);
    EXPECT_FALSE(c.tryRevive());
    EXPECT_FALSE(c.alive());
    EXPECT_FALSE(c.hasStatusKind(1));
    EXPECT_TRUE(battle.calls.empty());
    EXPECT_EQ(battle.charas->target, nullptr);
}

// 50 percent of 200 gives 100 hit points. The revival also clears the critical flag, makes the
// character the manager's target and puts it back on the timeline.
TEST_F(ReviveTest, Status1RevivesWithItsPercentAndIsRemoved) {
    c.addStatus(1, 50, 0, 0);
    c.stateFlags[kBtlFlagCritical] = 1;
    EXPECT_TRUE(c.tryRevive());
    EXPECT_TRUE(c.alive());
    EXPECT_FALSE(c.hasStatusKind(1));
    EXPECT_EQ(c.stateFlags[kBtlFlagCritical], 0);
    EXPECT_EQ(battle.charas->target, &c);
    EXPECT_TRUE(has(log, "timeline readmit -1"));
    EXPECT_EQ(battle.calls, (std::vector<std::string>{"onRevival -1"}));
    EXPECT_EQ(c.getParam(BtlChara::kHp), 100) << "50 % of the maximum";
}

// First status 110 stops both sources and leaves status 1 unspent. Once it is gone the act is used
// first: 30 percent of 200 is 60, where status 1 would have given 100.
TEST_F(ReviveTest, Act130RevivesBeforeStatus1AndStatus110BlocksBoth) {
    c.give(130, 30);
    c.addStatus(1, 50, 0, 0);
    c.addStatus(110, 1, 0, 0);
    EXPECT_FALSE(c.tryRevive());
    EXPECT_FALSE(c.alive());
    EXPECT_TRUE(c.hasStatusKind(1));

    c.removeStatus(110);
    EXPECT_TRUE(c.tryRevive());
    EXPECT_TRUE(c.alive());
    EXPECT_TRUE(c.hasStatusKind(1)) << "the act revived";
    EXPECT_EQ(c.getParam(BtlChara::kHp), 60);
}

// The result is true for a cure as well as for a revival, so callers cannot read it as alive.
// Statuses 18 and 21 go; 34 is not among those cured.
TEST_F(ReviveTest, Status10CuresTheBadStatusesOfAnyoneNotRevived) {
    c.addStatus(10, 1, 0, 0);
    c.addStatus(18, 5, 0, 0);
    c.addStatus(21, 5, 0, 0);
    c.addStatus(34, 5, 0, 0);
    EXPECT_TRUE(c.tryRevive());
    EXPECT_FALSE(c.alive());
    EXPECT_FALSE(c.hasStatusKind(18));
    EXPECT_FALSE(c.hasStatusKind(21));
    EXPECT_TRUE(c.hasStatusKind(34));
    EXPECT_FALSE(c.tryRevive()) << "nothing left to cure";

    // A standing character with status 1 keeps it.
    c.setParam(BtlChara::kHp, 10);
    c.stateFlags[kBtlFlagAlive] = 1;
    c.addStatus(1, 50, 0, 0);
    EXPECT_FALSE(c.tryRevive());
    EXPECT_TRUE(c.hasStatusKind(1));
}

// The revival has to come first for the upkeep to find a living character: status 1 brings 100 hit
// points and status 2 adds 10, which makes 110.
TEST_F(ReviveTest, TheTurnStartRevivesThenRunsTheUpkeep) {
    c.addStatus(1, 50, 0, 0);
    c.addStatus(2, 10, 0, 0);
    EXPECT_TRUE(c.startTurn(1));
    EXPECT_TRUE(c.alive());
    EXPECT_EQ(c.getParam(BtlChara::kHp), 110);
}

// Removing status 18 is what sets off the reactions: act 283 heals 30, from 50 to 80, and act 284
// gives statuses 34 to 36 with its value 7.
TEST_F(ReviveTest, CureReactionsHealAndBuffThroughTheApplications) {
    c.setParam(BtlChara::kHp, 50);
    c.stateFlags[kBtlFlagAlive] = 1;
    c.give(283, 30);
    c.give(284, 7);
    c.addStatus(18, 5, 0, 0);
    c.stateFlags[kBtlFlagCritical] = 1;
    EXPECT_TRUE(c.removeStatus(18));
    EXPECT_EQ(c.getParam(BtlChara::kHp), 80);
    EXPECT_EQ(c.stateFlags[kBtlFlagCritical], 0);
    for (std::int32_t status : {34, 35, 36}) EXPECT_EQ(c.statusValue(status), 7) << status;

    c.addStatus(111, 1, 0, 0);
    // Called directly, since status 18 is already gone and no removal would trigger the reactions
    // again.
    c.runCureReactions();
    EXPECT_EQ(c.getParam(BtlChara::kHp), 80) << "status 111 blocks the heal";
}

// ---- Death -----------------------------------------------------------------------------------

class RecordingQuests : public EventQuestServices {
public:
    // Keeps the map and monster row in call order, so a test can check both the arguments and the
    // number of calls.
    void countDefeatedMonster(std::int32_t map, std::int32_t monsterRow) override {
        counted.emplace_back(map, monsterRow);
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> counted;
};
class FieldOnMap42 : public EventFieldServices {
public:
    // A fixed map number that must turn up again in the recorded quest count.
    std::int32_t currentFieldMapId() override { return 42; }
};

// Characters of the manager over an empty character table (scene characters without a model),
// the quest services recording, the field on map 42 and the achievements kept, not run.
class DeathTest : public ::testing::Test {
protected:
    // The battle is created last, after the character table, the registry sources and the log are
    // in place, because the characters it makes depend on them.
    void SetUp() override {
        CharaDataTable::destroy();
        setCharaRegistrySources([] { return -1; }, nullptr);
        AchievementManager& achievements = AchievementManager::instance();
        // The achievement manager is shared by the whole process, so its setting is remembered for
        // TearDown(). Clearing its events lets the tests expect exact counts.
        wasSuppressed = achievements.suppressed;
        achievements.suppressed = true;
        achievements.clearEvents();
        btlLeastCallLog = &log;
        battle = std::make_unique<TestBtlContext>();
    }
    void TearDown() override {
        // The battle goes first, while the log and the registry its characters use are still
        // installed.
        battle.reset();
        btlLeastCallLog = nullptr;
        AchievementManager::instance().suppressed = wasSuppressed;
        AchievementManager::instance().clearEvents();
        setCharaRegistrySources(nullptr, nullptr);
        CharaDataTable::destroy();
    }
    // Created through the manager, which gives the character an id and keeps it; the pointer is
    // good as long as the current battle. The check is an EXPECT because an ASSERT cannot be used
    // in a function that returns a value.
    BtlChara* monster(std::int32_t row) {
        BtlChara* chara = battle->charas->findById(battle->charas->createMonster(row));
        EXPECT_NE(chara, nullptr);
        return chara;
    }
    BtlChara* party() {
        BtlChara* chara = battle->charas->findById(battle->charas->createParty(0, 0));
        EXPECT_NE(chara, nullptr);
        return chara;
    }
    // Knocked out as the damage layer leaves it, with statuses, an action and an empty gauge.
    static void knockOut(BtlChara& c) {
        // The maximum is 30 while the gauge itself stays empty, so a later value of 30 shows that
        // die() refilled it.
        c.setBaseParam(BtlChara::kMaxStun, 30);
        c.recalcParams();
        c.setParam(BtlChara::kHp, 0);
        c.stateFlags[kBtlFlagAlive] = 0;
        // Of the three statuses added here, 1 should outlast a death while 18 and 34 should not.
        c.addStatus(1, 20, 0, 0);
        c.addStatus(18, 5, 0, 0);
        c.addStatus(34, 5, 0, 0);
        c.actionQueue.push_front(std::make_unique<BtlCharaAction>(&c, 1, 0, "", 0, -1));
        c.stunTimer = 100;
    }
    // Builds lines such as "onDeath 2", the form in which the test battle records its calls.
    std::string call(const char* what, const BtlChara* c) const {
        return std::string(what) + " " + std::to_string(c->id);
    }

    // The services are declared before the guards that install them, so they are destroyed after
    // the guards have let go of them. The log likewise outlives the battle.
    RecordingQuests quests;
    FieldOnMap42 field;
    ScopedEventQuestServices questsInstalled{&quests};
    ScopedEventFieldServices fieldInstalled{&field};
    std::vector<std::string> log;
    std::unique_ptr<TestBtlContext> battle;
    bool wasSuppressed = false;
};

// Every row starts from the same knocked-out monster. The clean-up is common to all branches; the
// calls, the third role, visibility and the other monster's fate tell the branches apart.
TEST_F(DeathTest, ADeathTakesTheFirstBranchThatApplies) {
    enum Branch { kExit, kThird, kFade, kBoss, kDeath };
    struct Row {
        const char* what;
        bool gone;
        std::int32_t row;
        bool fade, boss;
        Branch branch;
    };
    // Apart from the last, each row also meets conditions of later branches, which proves the
    // order: the gone monster is faded and the boss too, but only its exit is reported.
    const Row rows[] = {
        {"gone", true, 9, true, true, kExit},
        {"the demon lord", false, 70, true, true, kThird},
        {"faded", false, 9, true, true, kFade},
        {"the boss", false, 9, false, true, kBoss},
        {"otherwise", false, 9, false, false, kDeath},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new battle for each row, so recorded calls, roles and the timeline do not carry over.
        battle = std::make_unique<TestBtlContext>();
        BtlChara* p = party();
        BtlChara* m = monster(row.row);
        // A living bystander with 50 hit points; only the boss's death may bring it down.
        BtlChara* other = monster(5);
        other->setBaseParam(BtlChara::kMaxHp, 50);
        other->recalcParams();
        other->setParam(BtlChara::kHp, 50);
        ASSERT_NE(m->sceneChara, nullptr);
        knockOut(*m);
        m->stateFlags[kBtlFlagGone] = row.gone ? 1 : 0;
        if (row.boss) battle->boss.bossCharaNo = m->charaNo();
        btl_timeline_test::putOnTimeline(*battle);
        // Kept from before the death, because afterwards ownCard() no longer finds it, while the
        // card itself stays on as a filler.
        const BtlTimelineEntry* card = battle->timeline.ownCard(m);
        ASSERT_NE(card, nullptr);
        // Emptied on purpose, so the full gauge seen later must have been written by die().
        battle->timeline.setBreakRatio(m, 0.0f);
        log.clear();

        m->die(row.fade);
        ASSERT_EQ(m->statuses.size(), 1u) << "every status but the revival's";
        EXPECT_TRUE(m->hasStatusKind(1));
        EXPECT_EQ(m->queuedActions(), 0u);
        EXPECT_EQ(m->getParam(BtlChara::kStun), 30);
        EXPECT_EQ(m->stunTimer, 0);
        EXPECT_FLOAT_EQ(card->breakRatio, 1.0f) << "the gauge shown full";
        EXPECT_EQ(battle->timeline.ownCard(m), nullptr) << "off the timeline";
        EXPECT_TRUE(card->isFiller());

        std::vector<std::string> calls;
        // The third and the fade branch report nothing. In the boss branch the recorded death is
        // that of the other monster.
        if (row.branch == kExit) calls.push_back(call("onExit", m));
        if (row.branch == kBoss) calls.push_back(call("onDeath", other));
        if (row.branch == kDeath) calls.push_back(call("onDeath", m));
        EXPECT_EQ(battle->calls, calls);
        EXPECT_EQ(battle->charas->third == m, row.branch == kThird);
        EXPECT_EQ(m->sceneChara->visible, row.branch != kFade);
        // Fading takes only the opacity to 0; the red channel checked next stays at 1.
        EXPECT_FLOAT_EQ(m->sceneChara->color.w, row.branch == kFade ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(m->sceneChara->color.x, 1.0f);
        EXPECT_EQ(battle->fieldActs.reports, row.branch == kBoss ? 1 : 0);
        EXPECT_EQ(other->alive(), row.branch != kBoss) << "every living monster falls";
        EXPECT_EQ(other->getParam(BtlChara::kHp) == 0, row.branch == kBoss);
        EXPECT_TRUE(p->alive());
    }
}

// One ordinary death must reach knowledge, quests, achievements and treasure once each; the same
// death of a monster flagged as gone must reach none of them.
TEST_F(DeathTest, AFallenMonsterIsKnownCountedAnnouncedAndRecorded) {
    // Starts at 3 so that the rise to 10 is visible.
    setMonsterKnowledge(9, 3, true);
    battle->values().specialEncounter = true;
    BtlChara* m = monster(9);
    knockOut(*m);
    m->die(false);
    EXPECT_EQ(getMonsterKnowledge(9), 10);
    EXPECT_EQ(quests.counted, (std::vector<std::pair<std::int32_t, std::int32_t>>{{42, 9}}));
    const AchievementManager& achievements = AchievementManager::instance();
    EXPECT_EQ(achievements.dispatchedCount(), 1);
    EXPECT_EQ(achievements.lastEvent().kind, AchievementEvent::kMonsterDefeated);
    EXPECT_EQ(achievements.lastEvent().i1(), 9);
    EXPECT_EQ(achievements.lastEvent().i2(), m->getRace());
    // The 1 comes from the special encounter set above; an ordinary battle would send 0.
    EXPECT_EQ(achievements.lastEvent().i3(), 1);
    EXPECT_EQ(battle->treasure.defeated, (std::vector<std::int32_t>{m->charaNo()}));
    EXPECT_EQ(battle->calls, (std::vector<std::string>{call("onDeath", m)}));

    // A monster that left the battle is none of that.
    setMonsterKnowledge(9, 3, true);
    BtlChara* gone = monster(9);
    knockOut(*gone);
    gone->stateFlags[kBtlFlagGone] = 1;
    gone->die(false);
    // Knowledge was put back to 3 before this second death, so a value still at 3 proves it was
    // not touched.
    EXPECT_EQ(getMonsterKnowledge(9), 3);
    EXPECT_EQ(quests.counted.size(), 1u);
    EXPECT_EQ(achievements.dispatchedCount(), 1);
    EXPECT_EQ(battle->treasure.defeats, 1);
    // Knowledge is kept outside the fixture, so it is put back for the tests that follow.
    setMonsterKnowledge(9, 0, true);
}

// The party's own notice comes before the common one and does not depend on fade, while a
// monster's revival has only the common notice.
TEST_F(DeathTest, APartyMemberTellsItsDeathAndRevivalFirst) {
    auto* p = static_cast<BtlCharaParty*>(party());
    BtlChara* m = monster(9);
    knockOut(*p);
    p->choice = 3;
    // A faded death reports only the party notice; the plain death below adds the common one after
    // it. The remembered choice is dropped as well.
    p->die(true);
    EXPECT_EQ(p->rememberedChoice(), -1);
    EXPECT_EQ(battle->calls, (std::vector<std::string>{call("onPartyDeath", p)}))
        << "faded: the base tells nothing more";
    battle->calls.clear();
    p->die(false);
    EXPECT_EQ(battle->calls,
              (std::vector<std::string>{call("onPartyDeath", p), call("onDeath", p)}));

    battle->calls.clear();
    log.clear();
    p->revive();
    m->revive();
    EXPECT_EQ(battle->calls, (std::vector<std::string>{call("onPartyRevive", p),
                                                       call("onRevive", p), call("onRevive", m)}));
    EXPECT_EQ(log,
              (std::vector<std::string>{call("timeline readmit", p), call("timeline readmit", m)}));
}

}  // namespace
}  // namespace btl_chara_death_test
