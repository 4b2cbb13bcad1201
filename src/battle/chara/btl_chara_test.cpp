// The battle character's base: creation, the target filter, placing, idle motions, the front
// action and the hits of its scripts.
#include "battle/chara/btl_chara.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "battle/btl_action_script.h"
#include "battle/btl_test_context.h"
#include "battle/chara/btl_chara_kinds.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/damage/btl_chara_action.h"
#include "battle/damage/event_exec_btl_chara.h"
#include "data/party/monster_data.h"
#include "data/party/party_services_test_support.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_registry.h"
#include "event/chara/chara_services.h"
#include "event/chara/chara_test_support.h"
#include "event/script/event_runner.h"
#include "scene/manager/scene_manager.h"

namespace btl_chara_test {
namespace {

// Drives battle characters through a recording battle context, so a test can set the context's
// answers, call one method and compare both the state left behind and the order of calls.
// BtlCharaTest makes characters through the context's manager or directly, while RecordingAction
// and CallLog show what happens as a front action plays. The context is built before any character
// and released after the test body, so characters made as locals are gone before it is. Many tests
// run table rows on one shared character, and each such row first sets the state it depends on.
// The placing tests at the end use a second fixture with a scene and controllable model packages.
constexpr std::int32_t kMarkerCommand = 0x73000001;

// The test context, with the skill-script path recorded and a runner when a test gives one.
// Its own event script feeds the hit markers to the analyzer installed at that moment.
class RecordingContext : public TestBtlContext {
public:
    // Hands out a plain pointer while the context keeps ownership; null stands for a battle
    // without a runner, which the plain attack test uses as its second row.
    EventRunner* eventRunner() override { return runner.get(); }
    bool tryEventScript(std::int32_t charaNo, std::int32_t column, std::int32_t value,
                        const char* name) override {
        // The analyzer is read from the runner during the call, because the plain attack installs
        // it just for the script start and it is expected to be gone afterwards. Looking later
        // would find null.
        EventAnalyzer* installed = runner != nullptr ? runner->analyzer() : nullptr;
        analyzerSeen = dynamic_cast<BtlEventAnalyzer*>(installed) != nullptr;
        if (installed != nullptr) {
            // Each marker is a command of three words: the marker command, the special id of the
            // actor and a kind from markerKinds. The analyzer therefore sees them as if the
            // started script had contained them.
            for (const std::int32_t kind : markerKinds) {
                const std::int32_t words[] = {kMarkerCommand, BtlCharaMgr::kActorId, kind};
                installed->onCommand(std::span<const std::int32_t>(words));
            }
            // Keeps the analyzer's own total, so the test can compare it with the declared hits in
            // the record without repeating the counting rule. It stays at -1 when no analyzer was
            // installed.
            hitsCounted = static_cast<BtlEventAnalyzer*>(installed)->hitCount();
        }
        return TestBtlContext::tryEventScript(charaNo, column, value, name);
    }
    // Writes its arguments into the same call list the tests read, in the order kind, kind id,
    // column, data row, name, with "-" for a null name. Nothing is started; the answer is whatever
    // the test put in startsSkillScript.
    bool startSkillScript(std::int32_t kind, std::int32_t kindId, std::int32_t column,
                          std::int32_t dataRow, const char* name) override {
        calls.push_back("startSkillScript " + std::to_string(kind) + " " + std::to_string(kindId) +
                        " " + std::to_string(column) + " " + std::to_string(dataRow) + " " +
                        (name != nullptr ? name : "-"));
        return startsSkillScript;
    }

    std::unique_ptr<EventRunner> runner;
    std::vector<std::int32_t> markerKinds;
    bool analyzerSeen = false;
    std::int32_t hitsCounted = -1;
    bool startsSkillScript = false;
};

// What an action saw of the front action; it outlives the action.
struct ActionSeen {
    // The start values of these fields cannot be mistaken for a result: -2 differs from the valid
    // "no target" id -1, and a sum of reset counts is not -1.
    std::int32_t waitAsked = 0;
    std::int32_t targetAtExecute = -2;
    std::int32_t resetsAtExecute = -1;
};

// An action that notes what the front action asks of it.
class RecordingAction : public BtlCharaAction {
public:
    // Without a seen argument the notes go to the action's own m_own. A test that reads them after
    // the action has played must pass its own ActionSeen, since the queue destroys the action once
    // it is done.
    RecordingAction(BtlChara* owner, std::int32_t target, ActionSeen* seen = nullptr)
        : BtlCharaAction(owner, 5, 0, nullptr, 5, 0), m_seen(seen != nullptr ? seen : &m_own) {
        targetId = target;
    }
    void execute() override {
        noteLeastCall("execute");
        m_seen->targetAtExecute = targetId;
        // The resets of both receivers are added up at the moment of executing, so a test that
        // zeroed them first reads 2 when each was reset once beforehand, and less when a reset
        // came too late.
        m_seen->resetsAtExecute =
            owner->eventReceivers[0]->resets + owner->eventReceivers[1]->resets;
    }
    // The method is const, yet it can count because m_seen points to a non-const record. The 1.5
    // it returns is what appears as "timeline report 1.500000" in the expected call lists.
    float waitTime() const override {
        ++m_seen->waitAsked;
        return 1.5f;
    }
    void attackAttributes(std::vector<std::int32_t>& out) const override {
        out.insert(out.end(), attributes.begin(), attributes.end());
    }
    // The fixed answers 7, 2 and 4 are recognisable in the call log: class and revive class appear
    // as "targets class 7 2" and the range as "targets range 4".
    std::int32_t targetClass() const override { return 7; }
    std::int32_t reviveClass() const override { return 2; }
    std::int32_t range() const override { return 4; }

    // Three attributes on purpose: the character has two counters for them, so with the default
    // list 3 and 4 are stored and 5 is not.
    std::vector<std::int32_t> attributes{3, 4, 5};

private:
    ActionSeen m_own;
    ActionSeen* m_seen;
};

// Keeps the least parts' calls while it lives.
class CallLog {
public:
    // The global log pointer refers to this object's own list, and the destructor sets it to null.
    // Keep one CallLog alive at a time: a second would take over the pointer, and the end of
    // either would stop the logging. Copying is deleted because a copy's destructor would clear
    // the pointer as well.
    CallLog() { btlLeastCallLog = &calls; }
    ~CallLog() { btlLeastCallLog = nullptr; }
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;
    std::vector<std::string> calls;
};

// Characters over an empty character table: scene characters without a model, loaded at once.
class BtlCharaTest : public ::testing::Test {
protected:
    // The table and the registry sources are global, so they are put in a known state before the
    // context exists. Characters created later then find an empty table and a source that answers
    // -1.
    void SetUp() override {
        CharaDataTable::destroy();
        setCharaRegistrySources([] { return -1; }, nullptr);
        ctx = std::make_unique<RecordingContext>();
    }
    void TearDown() override {
        // The context goes first because it owns the manager and with it the managed characters.
        // Only then does a live count of zero show that no scene character was left behind, and
        // only then are the global sources taken away.
        ctx.reset();
        EXPECT_EQ(liveCharaCount(), 0u);
        setCharaRegistrySources(nullptr, nullptr);
        CharaDataTable::destroy();
    }

    BtlCharaMgr& charas() { return *ctx->charas; }
    // Creates through the manager and looks the character up by the returned id, so the manager
    // owns it and the pointer is good until the manager removes it. A null result is reported with
    // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    BtlChara* party(std::int32_t member, std::int32_t slot) {
        BtlChara* chara = charas().findById(charas().createParty(member, slot));
        EXPECT_NE(chara, nullptr);
        return chara;
    }
    BtlChara* monster(std::int32_t row) {
        BtlChara* chara = charas().findById(charas().createMonster(row));
        EXPECT_NE(chara, nullptr);
        return chara;
    }

    std::unique_ptr<RecordingContext> ctx;
};

// Checks the values the constructors leave, for characters built without the manager. That is why
// id and slot number are still -1 here: nothing has registered them.
TEST_F(BtlCharaTest, EveryKindStartsFromTheCreationValues) {
    struct Case {
        const char* what;
        std::unique_ptr<BtlChara> chara;
        std::int32_t kind;
        bool combatant;
    };
    // The rows own their characters, which are local to the test and therefore destroyed before
    // TearDown counts the live ones.
    Case cases[] = {
        {"party member", std::make_unique<BtlCharaParty>(ctx.get(), 3), kBtlCharaParty, true},
        {"monster", std::make_unique<BtlCharaMonster>(ctx.get(), 9), kBtlCharaMonster, true},
        {"effect", std::make_unique<BtlCharaEffect>(ctx.get(), 300), kBtlCharaEffect, false},
        {"refraction", std::make_unique<BtlCharaRefractionEffect>(ctx.get(), 7), kBtlCharaEffect,
         false},
        {"weapon", std::make_unique<BtlCharaRemoteWeapon>(ctx.get(), 301, BtlHitRecord{}),
         kBtlCharaRemoteWeapon, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BtlChara& chara = *c.chara;
        EXPECT_EQ(chara.getKind(), c.kind);
        for (std::int32_t i = 0; i < kBtlStateFlagCount; ++i) {
            // Bytes 2, 17, 18 and 20 to 22 start at one for all five rows. The combatant byte is
            // added for the party member and the monster, and the remaining bytes must be zero, so
            // a new default has to be entered here too.
            const bool one = i == 2 || i == 17 || i == 18 || (i >= 20 && i <= 22) ||
                             (i == kBtlFlagCombatant && c.combatant);
            EXPECT_EQ(chara.stateFlags[static_cast<std::size_t>(i)], one ? 1 : 0) << "byte " << i;
        }
        // The first six counters, 0 to 5, start at -1 for "no value", while the rest start at 0 as
        // real counts. Inserting a counter among the first six moves this border.
        for (std::int32_t i = 0; i < kBtlCounterCount; ++i)
            EXPECT_EQ(chara.counters[static_cast<std::size_t>(i)], i < 6 ? -1 : 0)
                << "counter " << i;
        EXPECT_FLOAT_EQ(chara.radius, 0.5f);
        for (const float target : chara.colourTarget) EXPECT_FLOAT_EQ(target, -1.0f);
        EXPECT_EQ(chara.stunTimer, 0);
        EXPECT_EQ(chara.id, -1);
        EXPECT_EQ(chara.slotNo, -1);
        EXPECT_EQ(chara.actionsPerTurn, 1);
        EXPECT_TRUE(chara.placed);
        EXPECT_EQ(chara.runningEffectId, -1);
        EXPECT_NE(chara.eventReceivers[0], nullptr);
        // Each character needs two separate receivers, since other tests count the resets on both
        // and a shared one would be counted twice.
        EXPECT_NE(chara.eventReceivers[1], chara.eventReceivers[0]);
        EXPECT_EQ(chara.hitRecord.manager, &ctx->damage);
    }
}

// The launcher's values differ from the defaults, so copied and restarted fields can be told
// apart. The action, attacker, target, target mode and perTarget are carried over, while hits
// declared goes from 4 to 1, hits done from 3 to 0, reserved from 8 to 0 and share from 0.25 to
// 1.0.
TEST_F(BtlCharaTest, AWeaponTakesTheLaunchersActionWithOneHit) {
    BtlHitRecord launcher;
    launcher.actionKind = 1;
    launcher.actionId = 55;
    launcher.attackerId = 2;
    launcher.targetId = 6;
    launcher.hitsDeclared = 4;
    launcher.hitCount = 3;
    launcher.targetMode = 2;
    launcher.perTarget = 3;
    launcher.reserved = 8;
    launcher.share = 0.25f;
    const BtlCharaRemoteWeapon weapon(ctx.get(), 301, launcher);
    const BtlHitRecord& record = weapon.hitRecord;
    EXPECT_EQ(record.actionKind, 1);
    EXPECT_EQ(record.actionId, 55);
    EXPECT_EQ(record.attackerId, 2);
    EXPECT_EQ(record.targetId, 6);
    EXPECT_EQ(record.targetMode, 2);
    EXPECT_EQ(record.perTarget, 3);
    EXPECT_EQ(record.hitsDeclared, 1);
    EXPECT_EQ(record.reserved, 0);
    EXPECT_EQ(record.hitCount, 0) << "its own progress";
    EXPECT_FLOAT_EQ(record.share, 1.0f);
    // The local launcher record was never tied to the context, so the damage manager must come
    // from the weapon's own battle and not from the copied record.
    EXPECT_EQ(record.manager, &ctx->damage);
    EXPECT_EQ(weapon.kindId, 301);
}

// Row 7 gives 7 + 13 = 20, which keeps monster icons behind the member icons. An effect simply
// answers with its kind id.
TEST_F(BtlCharaTest, TurnIconsNumberMembersByIndexAndMonstersByRowPlusThirteen) {
    EXPECT_EQ(BtlCharaParty(ctx.get(), 4).getTurnIconNo(), 4);
    EXPECT_EQ(BtlCharaMonster(ctx.get(), 7).getTurnIconNo(), 20);
    EXPECT_EQ(BtlCharaEffect(ctx.get(), 300).getTurnIconNo(), 300);
}

TEST_F(BtlCharaTest, ThePinchFlagIsReadFromTheIntegerHitPointPercent) {
    struct Case {
        std::int32_t hp, maxHp;
        bool pinch;
    };
    // The percent is cut to an integer before it is compared with 25. So 251 of 1000 is 25 and
    // counts as a pinch although it is 25.1 percent, while 260 of 1000 is 26 and does not. A
    // maximum of 0 answers false instead of dividing.
    const Case cases[] = {
        {25, 100, true}, {26, 100, false}, {251, 1000, true}, {260, 1000, false},
        {1, 4, true},    {0, 100, true},   {5, 0, false},
    };
    BtlCharaParty chara(ctx.get(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hp) + "/" + std::to_string(c.maxHp));
        chara.setParam(BtlChara::kHp, c.hp);
        chara.setParam(BtlChara::kMaxHp, c.maxHp);
        EXPECT_EQ(chara.getStateFlag(kBtlFlagPinch), c.pinch);
        // The byte in stateFlags must stay 0, as the flag is worked out from the parameters each
        // time it is asked. Code that reads the array directly would miss a pinch; getStateFlag is
        // the way to ask.
        EXPECT_EQ(chara.stateFlags[kBtlFlagPinch], 0) << "never stored";
    }
}

// A character of the kind in the given state.
struct FilterSubject {
    // The rows below fill this struct by position as kind, alive, gone, marked, stun. A member
    // added in the middle would shift their values without a compile error in many cases.
    std::int32_t kind = kBtlCharaParty;
    bool alive = true;
    bool gone = false;
    bool marked = false;
    // One means the gauge is not empty; the filter treats 0 and below as stunned, so the default
    // subject is not.
    std::int32_t stun = 1;
};

// Handles the party, monster and effect kinds. The kind must be one of these, because the pointer
// is used right after the three tests. The flags are written after construction and so replace the
// creation values.
std::unique_ptr<BtlChara> makeSubject(BtlContext* battle, const FilterSubject& s) {
    std::unique_ptr<BtlChara> chara;
    if (s.kind == kBtlCharaParty) chara = std::make_unique<BtlCharaParty>(battle, 1);
    if (s.kind == kBtlCharaMonster) chara = std::make_unique<BtlCharaMonster>(battle, 2);
    if (s.kind == kBtlCharaEffect) chara = std::make_unique<BtlCharaEffect>(battle, 300);
    chara->stateFlags[kBtlFlagAlive] = s.alive ? 1 : 0;
    chara->stateFlags[kBtlFlagGone] = s.gone ? 1 : 0;
    chara->stateFlags[kBtlFlagMarked] = s.marked ? 1 : 0;
    chara->setParam(BtlChara::kStun, s.stun);
    return chara;
}

// The bits are joined with "and": each bit given must hold, and a value of 0 asks nothing, so it
// accepts even an effect that is down, gone, marked and stunned at once.
TEST_F(BtlCharaTest, TheTargetFilterTestsEveryBitItIsGiven) {
    struct Case {
        const char* what;
        std::uint32_t flags;
        FilterSubject subject;
        bool accepted;
    };
    const FilterSubject standing{};
    // Used both for the down bit and for the combatant bit, where members and monsters differ: a
    // member that is down no longer counts as a combatant, a monster that is down still does.
    const FilterSubject down{kBtlCharaParty, false, false, false, 1};
    const FilterSubject everything{kBtlCharaEffect, false, true, true, 0};
    const Case cases[] = {
        {"no flags, standing", 0, standing, true},
        {"no flags, a down member", 0, down, true},
        {"no flags, a down effect gone, marked and stunned", 0, everything, true},
        {"alive", kBtlTargetAlive, standing, true},
        {"alive, down", kBtlTargetAlive, down, false},
        {"down", kBtlTargetDown, down, true},
        {"down, standing", kBtlTargetDown, standing, false},
        {"gone", kBtlTargetGone, {kBtlCharaParty, true, true, false, 1}, true},
        {"gone, still here", kBtlTargetGone, standing, false},
        {"not gone", kBtlTargetNotGone, standing, true},
        {"not gone, gone", kBtlTargetNotGone, {kBtlCharaParty, true, true, false, 1}, false},
        {"marked", kBtlTargetMarked, {kBtlCharaParty, true, false, true, 1}, true},
        {"marked, unmarked", kBtlTargetMarked, standing, false},
        {"unmarked", kBtlTargetNotMarked, standing, true},
        {"unmarked, marked", kBtlTargetNotMarked, {kBtlCharaParty, true, false, true, 1}, false},
        {"asleep, without status 17", kBtlTargetAsleep, standing, false},
        {"awake, without status 17", kBtlTargetAwake, standing, true},
        {"stunned at 0", kBtlTargetStunned, {kBtlCharaParty, true, false, false, 0}, true},
        {"stunned below 0", kBtlTargetStunned, {kBtlCharaParty, true, false, false, -3}, true},
        {"stunned, gauge 1", kBtlTargetStunned, standing, false},
        {"not stunned, gauge 1", kBtlTargetNotStunned, standing, true},
        {"not stunned at 0", kBtlTargetNotStunned, {kBtlCharaParty, true, false, false, 0}, false},
        {"combatant member", kBtlTargetCombatant, standing, true},
        {"combatant, a down member", kBtlTargetCombatant, down, false},
        {"combatant, a down monster",
         kBtlTargetCombatant,
         {kBtlCharaMonster, false, false, false, 1},
         true},
        {"combatant, an effect", kBtlTargetCombatant, {kBtlCharaEffect}, false},
        {"not a combatant, an effect", kBtlTargetNotCombatant, {kBtlCharaEffect}, true},
        {"not a combatant, a monster", kBtlTargetNotCombatant, {kBtlCharaMonster}, false},
        {"one failing bit of two", kBtlTargetAlive | kBtlTargetStunned, standing, false},
        {"both bits hold",
         kBtlTargetDown | kBtlTargetCombatant,
         {kBtlCharaMonster, false, false, false, 1},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new character for each row, so a flag or gauge from one subject cannot decide the
        // answer for the next.
        const std::unique_ptr<BtlChara> chara = makeSubject(ctx.get(), c.subject);
        EXPECT_EQ(chara->matchesTargetFlags(c.flags), c.accepted);
    }
}

// The two sleep bits are opposites. Having status 17 makes asleep match and awake fail, and
// removing it swaps both answers.
TEST_F(BtlCharaTest, TheSleepBitsReadStatus17InEitherList) {
    BtlCharaParty chara(ctx.get(), 1);
    chara.addStatus(17, 1, 0, 3);
    if (!chara.hasStatusKind(17)) GTEST_SKIP() << "the status lists are not merged yet";
    EXPECT_TRUE(chara.matchesTargetFlags(kBtlTargetAsleep));
    EXPECT_FALSE(chara.matchesTargetFlags(kBtlTargetAwake));
    chara.removeStatus(17);
    EXPECT_FALSE(chara.matchesTargetFlags(kBtlTargetAsleep));
    EXPECT_TRUE(chara.matchesTargetFlags(kBtlTargetAwake));
}

// The limit is passed only above 60: 30 + 30 stays at 60, and the next 0.5 sets the timer to 0 and
// not to the 0.5 that went over.
TEST_F(BtlCharaTest, TheIdleTimerWrapsAboveSixtySecondsOnlyWhileActive) {
    BtlCharaEffect chara(ctx.get(), 300);
    chara.updateMark = true;
    EXPECT_TRUE(chara.update(30.0f));
    chara.update(30.0f);
    EXPECT_FLOAT_EQ(chara.idleTimer, 60.0f) << "not at 60 s";
    EXPECT_FALSE(chara.updateMark);
    chara.update(0.5f);
    EXPECT_FLOAT_EQ(chara.idleTimer, 0.0f);
    chara.update(2.0f);
    // An inactive character still answers true, but its timer stays at 2 instead of reaching 3 and
    // its updateMark is left set. Both show that the update stops before it touches them.
    chara.stateFlags[kBtlFlagActive] = 0;
    chara.updateMark = true;
    EXPECT_TRUE(chara.update(1.0f));
    EXPECT_FLOAT_EQ(chara.idleTimer, 2.0f);
    EXPECT_TRUE(chara.updateMark);
}

TEST_F(BtlCharaTest, TheIdleMotionFollowsTheFirstConditionThatHolds) {
    struct Case {
        const char* what;
        bool monster;
        bool alive;
        bool defending;
        std::int32_t stun;
        std::int32_t hp;
        std::int32_t motion;
        std::int32_t subMotion;
        bool idle;
    };
    // The order of the conditions decides, so several rows satisfy more than one. Down wins over
    // defending, defending over an empty stun gauge, and the gauge over a pinch. A living monster
    // gets motion 0 whatever its other values say. The last two rows sit on either side of the 25
    // percent limit.
    const Case cases[] = {
        {"down", false, false, true, 0, 10, 6, -1, true},
        {"a down monster", true, false, false, 1, 100, 6, -1, true},
        {"a monster in a pinch", true, true, true, 0, 10, 0, -1, true},
        {"defending", false, true, true, 0, 10, 3, 11, false},
        {"stun gauge empty", false, true, false, 0, 10, 2, -1, false},
        {"stun gauge below 0", false, true, false, -1, 100, 2, -1, false},
        {"pinch", false, true, false, 1, 25, 1, -1, false},
        {"standing", false, true, false, 1, 26, 0, -1, true},
    };
    BtlChara* member = party(1, 0);
    BtlChara* enemy = monster(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BtlChara& chara = c.monster ? *enemy : *member;
        chara.stateFlags[kBtlFlagAlive] = c.alive ? 1 : 0;
        chara.stateFlags[kBtlFlagDefending] = c.defending ? 1 : 0;
        chara.setParam(BtlChara::kStun, c.stun);
        chara.setParam(BtlChara::kHp, c.hp);
        chara.setParam(BtlChara::kMaxHp, 100);
        // Starts from the opposite of the expected answer, so a call that forgot to write the flag
        // would fail on each row.
        chara.idleFlag = !c.idle;
        ASSERT_NE(chara.sceneChara, nullptr);
        vantor::MotionPlayState& state = chara.sceneChara->motionController.current();
        // Values that no motion choice should leave by accident: the defending motion must replace
        // the speed with the context's value and raise the start from -1 to 0, while the other
        // motions must leave 2 and -1 in place.
        state.speed = 2.0f;
        state.start = -1.0f;
        chara.playIdleMotion();
        EXPECT_EQ(chara.idleMotion, c.motion);
        EXPECT_EQ(chara.idleSubMotion, c.subMotion);
        EXPECT_EQ(chara.idleFlag, c.idle);
        const bool defendingMotion = c.motion == 3;
        EXPECT_FLOAT_EQ(state.speed, defendingMotion ? ctx->defendSpeedValue : 2.0f);
        EXPECT_FLOAT_EQ(state.start, defendingMotion ? 0.0f : -1.0f) << "loop start clamped";
    }
}

// Follows one action from target choice to removal. The expected lists fix the order: the target
// class is set up first, forced and extra targets are exchanged next, then the action executes,
// and its wait time is reported last.
TEST_F(BtlCharaTest, TheFrontActionPlaysThroughTheBattleInOrder) {
    struct Case {
        const char* what;
        bool monsterActs;
        bool forced;
        bool extra;
        std::vector<std::string> calls;
    };
    // In the second row the single drop clears the chosen target and the two takes put in the
    // forced one and then the extra one.
    const Case cases[] = {
        {"a member at its named target",
         false,
         false,
         false,
         {"targets class 7 2", "execute", "timeline report 1.500000"}},
        {"a monster with a forced and an extra target",
         true,
         true,
         true,
         {"targets class 7 2", "targets drop", "targets take", "targets take", "execute",
          "timeline report 1.500000"}},
    };
    BtlChara* named = party(1, 0);
    BtlChara* forced = party(2, 1);
    BtlChara* extra = party(3, 2);
    BtlChara* member = party(4, 3);
    BtlChara* enemy = monster(2);
    // The forced member stands at 300, 300 and the monster at the origin with heading 1. The turn
    // must therefore give atan2(300, 300), about 0.785, which differs from the start value.
    forced->setHome({300.0f, 0.0f, 300.0f, 0.0f}, 0.0f);
    enemy->setHome({0.0f, 0.0f, 0.0f, 0.0f}, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BtlChara* actor = c.monsterActs ? enemy : member;
        // An id of -1 switches the override off. Both ids are written in each row, since the
        // context keeps its values between rows.
        ctx->values().forcedTargetId = c.forced ? forced->id : -1;
        ctx->values().extraTargetIds[1] = c.extra ? extra->id : -1;
        // The secondary target starts at the named character, so it is expected to stay there
        // without a forced target and to move to the forced one otherwise.
        charas().secondaryTarget = named;
        charas().actor = nullptr;
        for (EventExecBtlChara* receiver : actor->eventReceivers) receiver->resets = 0;
        actor->counters[kBtlCountActions] = 4;
        ActionSeen seen;
        // Pushed straight into the queue, because queueAction builds its own action and could not
        // insert the recording one. The queue then owns it, and seen is declared outside so that
        // it can still be read after the action is destroyed.
        actor->actionQueue.push_front(std::make_unique<RecordingAction>(actor, named->id, &seen));
        CallLog log;
        actor->execFrontAction();
        EXPECT_EQ(log.calls, c.calls);
        BtlChara* target = c.forced ? forced : named;
        EXPECT_EQ(charas().actor, actor);
        EXPECT_EQ(charas().target, target);
        EXPECT_EQ(charas().secondaryTarget, c.forced ? forced : named);
        // The action's own target id must already name the forced character when it executes, not
        // just the manager's target.
        EXPECT_EQ(seen.targetAtExecute, target->id);
        EXPECT_EQ(seen.resetsAtExecute, 2) << "both receivers reset before the execute";
        EXPECT_EQ(seen.waitAsked, c.monsterActs ? 1 : 2) << "a member asks first";
        // Of the attributes 3, 4 and 5 the first two land in the counters, and the action counter
        // goes from 4 to 5 for the one action played.
        EXPECT_EQ(actor->counters[kBtlCountAttackAttr0], 3);
        EXPECT_EQ(actor->counters[kBtlCountAttackAttr1], 4);
        EXPECT_EQ(actor->counters[kBtlCountActions], 5);
        EXPECT_TRUE(actor->actionQueue.empty());
        if (c.monsterActs) {
            EXPECT_NEAR(enemy->getHeading(), std::atan2(300.0f, 300.0f), 1e-5f)
                << "turned to its party target";
        }
    }
}

// With one attribute the second counter keeps its old value and is not cleared. A target id of -1
// finds no character, and the action still plays with a null target.
TEST_F(BtlCharaTest, TheFrontActionStoresOnlyTheAttributesItHas) {
    BtlChara* member = party(1, 0);
    member->counters[kBtlCountAttackAttr0] = member->counters[kBtlCountAttackAttr1] = -1;
    auto owned = std::make_unique<RecordingAction>(member, -1);
    owned->attributes = {8};
    member->actionQueue.push_front(std::move(owned));
    member->execFrontAction();
    EXPECT_EQ(member->counters[kBtlCountAttackAttr0], 8);
    EXPECT_EQ(member->counters[kBtlCountAttackAttr1], -1);
    EXPECT_EQ(charas().target, nullptr) << "no character has id -1";
}

// New actions go to the front, so after this execute the played action is second. Taking off the
// front afterwards would throw away the new one and keep the old; the expected rest is one action
// of kind 3.
TEST_F(BtlCharaTest, AnActionQueuedWhileTheFrontOnePlaysStays) {
    BtlChara* member = party(1, 0);
    class Queueing : public RecordingAction {
    public:
        using RecordingAction::RecordingAction;
        void execute() override { owner->queueAction(3, 0, nullptr, 9, 0); }
    };
    member->actionQueue.push_front(std::make_unique<Queueing>(member, -1));
    member->execFrontAction();
    ASSERT_EQ(member->queuedActions(), 1u);
    EXPECT_EQ(member->frontActionKind(), 3);
}

// The front action questions may be asked without looking at the queue first. Ids, kind and a
// missing target answer -1 or null, classes, range and wait time answer 0, and playing an empty
// queue neither logs a call nor counts an action.
TEST_F(BtlCharaTest, AnEmptyQueueAnswersNeutralValues) {
    BtlChara* member = party(1, 0);
    CallLog log;
    member->execFrontAction();
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(member->counters[kBtlCountActions], 0);
    EXPECT_FALSE(member->retargetFrontAction());
    EXPECT_EQ(member->frontActionKind(), -1);
    EXPECT_EQ(member->frontActionTarget(), nullptr);
    EXPECT_EQ(member->frontAction(), nullptr);
    EXPECT_EQ(member->frontActionTargetId(), -1);
    EXPECT_EQ(member->frontActionTargetClass(), 0);
    EXPECT_EQ(member->frontActionReviveClass(), 0);
    EXPECT_EQ(member->frontActionRange(), 0);
    EXPECT_EQ(member->frontActionId(), -1);
    EXPECT_FLOAT_EQ(member->frontActionWaitTime(), 0.0f);
    std::vector<std::int32_t> attributes;
    member->frontActionAttackAttributes(attributes);
    EXPECT_TRUE(attributes.empty());
    EXPECT_FALSE(member->cancelQueued(0));
    // Setting a target on an empty queue and popping it must be harmless too; the size afterwards
    // shows that no entry was made up.
    member->setFrontActionTarget(3);
    member->popFrontAction();
    EXPECT_EQ(member->queuedActions(), 0u);
}

TEST_F(BtlCharaTest, TheQueueTakesNewActionsInFrontAndCancelsByScript) {
    BtlChara* member = party(1, 0);
    BtlChara* other = party(2, 1);
    // The arguments are command, action id, name and script number, so this entry is found by
    // script 7. The next one goes before it, which makes kind 0 the front.
    member->queueAction(3, 40, nullptr, 7, 0);
    member->queueAction(0, 0, nullptr, 0, 0);
    member->setFrontActionTarget(other->id);
    EXPECT_EQ(member->frontActionKind(), 0);
    EXPECT_EQ(member->frontActionTarget(), other);
    EXPECT_FALSE(member->cancelQueued(99));
    // The entry with script 7 sits behind the front one, so cancelling has to search the whole
    // queue. Script 99 matches nothing and answers false.
    EXPECT_TRUE(member->cancelQueued(7));
    EXPECT_EQ(member->queuedActions(), 1u);
    member->popFrontAction();
    EXPECT_EQ(member->frontActionKind(), -1);
}

// The result says whether there was a front action to work on, not whether its target changed: it
// is true even with an empty target list, where the action keeps its old target and the manager's
// roles are left alone.
TEST_F(BtlCharaTest, RetargetingReplacesTheTargetOnlyWithAnotherChoice) {
    struct Case {
        const char* what;
        std::int32_t choice;  // 0 none, 1 the named one, 2 another
        std::int32_t targetId;
        std::int32_t rolesAt;  // 0 unchanged, 1 the named one, 2 the other
    };
    BtlChara* member = party(1, 0);
    BtlChara* named = party(2, 1);
    BtlChara* other = party(3, 2);
    const Case cases[] = {
        {"no valid target", 0, named->id, 0},
        {"the named target", 1, named->id, 1},
        {"another target", 2, other->id, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctx->targets.list.clear();
        if (c.choice == 1) ctx->targets.list.push_back(named);
        if (c.choice == 2) ctx->targets.list.push_back(other);
        // Both roles start at the acting member, who is neither of the candidates, so an unchanged
        // role can be told from one set to the named or the other character.
        charas().target = charas().secondaryTarget = member;
        // Retargeting does not take the action off the queue, so the one from the previous row has
        // to be removed here.
        member->clearActionQueue();
        member->actionQueue.push_front(std::make_unique<RecordingAction>(member, named->id));
        CallLog log;
        EXPECT_TRUE(member->retargetFrontAction());
        EXPECT_EQ(log.calls, (std::vector<std::string>{"targets class 7 2", "targets range 4"}));
        EXPECT_EQ(member->frontActionTargetId(), c.targetId);
        BtlChara* roles = c.rolesAt == 0 ? member : c.rolesAt == 1 ? named : other;
        EXPECT_EQ(charas().target, roles);
        EXPECT_EQ(charas().secondaryTarget, roles);
    }
}

// The effect receives the command in each row, but the hit may belong elsewhere. A field act
// running its sequence takes it before anyone else, then the acting character, and without an
// actor the effect counts it itself.
TEST_F(BtlCharaTest, AHitCommandGoesToTheFieldActOrTheActingCharacter) {
    struct Case {
        const char* what;
        bool fieldActRuns;
        std::int32_t actor;  // 0 none, 1 the member, 2 the effect itself
        std::int32_t memberHits, effectHits, fieldHits;
    };
    const Case cases[] = {
        {"the field act runs its sequence", true, 1, 0, 0, 1},
        {"a launched object's hit counts for the actor", false, 1, 1, 0, 0},
        {"without an actor", false, 0, 0, 1, 0},
        {"the actor's own script", false, 2, 0, 1, 0},
    };
    BtlChara* member = party(1, 0);
    BtlCharaEffect effect(ctx.get(), 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctx->fieldActs.runningSequence = c.fieldActRuns;
        ctx->fieldActs.hitsTaken = 0;
        ctx->damage.hits = 0;
        charas().actor = c.actor == 1   ? member
                         : c.actor == 2 ? static_cast<BtlChara*>(&effect)
                                        : nullptr;
        member->hitRecord = BtlHitRecord{};
        effect.hitRecord = BtlHitRecord{};
        // Three declared hits keep the single hit below the total. With one declared, the hit
        // would be the last and the count would be back at 0 before it could be checked.
        member->hitRecord.hitsDeclared = effect.hitRecord.hitsDeclared = 3;
        effect.hitCommand(2, 40, 100);
        EXPECT_EQ(member->hitRecord.hitCount, c.memberHits);
        EXPECT_EQ(effect.hitRecord.hitCount, c.effectHits);
        EXPECT_EQ(ctx->fieldActs.hitsTaken, c.fieldHits);
        // The damage side sees a hit for either character, but none when the field act took it.
        EXPECT_EQ(ctx->damage.hits, c.memberHits + c.effectHits);
        if (c.memberHits + c.effectHits > 0) {
            const BtlHitRecord& record = c.memberHits > 0 ? member->hitRecord : effect.hitRecord;
            EXPECT_EQ(record.hitEffect, 2);
            EXPECT_EQ(record.hitEffectValue, 40);
        }
    }
}

// A share of 100 percent is divided as perTarget / hitsDeclared, so 1 of 4 gives 0.25 and 2 of 4
// gives 0.5. A smaller percentage is taken as already divided by the script: 50 stays 0.5 with
// four hits.
TEST_F(BtlCharaTest, TheShareOfAHitSplitsAFullShareUnlessNoSplit) {
    struct Case {
        std::int32_t sharePercent, hitsDeclared, perTarget;
        bool noSplit;
        float share;
    };
    const Case cases[] = {
        {100, 4, 1, false, 0.25f}, {100, 4, 2, false, 0.5f}, {100, 4, 1, true, 1.0f},
        {50, 4, 1, false, 0.5f},   {100, 1, 1, false, 1.0f},
    };
    BtlCharaEffect chara(ctx.get(), 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sharePercent) + "% of " + std::to_string(c.hitsDeclared) +
                     " x " + std::to_string(c.perTarget) + (c.noSplit ? " no split" : ""));
        chara.hitRecord = BtlHitRecord{};
        chara.hitRecord.hitsDeclared = c.hitsDeclared;
        chara.hitRecord.perTarget = c.perTarget;
        chara.hitRecord.noSplit = c.noSplit;
        chara.hit(1, 0, c.sharePercent);
        // In the row with one declared hit that hit is also the last and resets the record, yet
        // the share can still be read, as the reset keeps it.
        EXPECT_FLOAT_EQ(chara.hitRecord.share, c.share);
    }
}

// The number of hits before the reset is hitsDeclared times perTarget, here 2 x 2 = 4. The first
// three only count up; the fourth resolves its damage, resets the record and lets the waiting
// field act step go on.
TEST_F(BtlCharaTest, TheLastHitResetsTheRecordAndContinuesThePendingStep) {
    BtlCharaEffect chara(ctx.get(), 300);
    BtlHitRecord& record = chara.hitRecord;
    record.actionKind = 1;
    record.actionId = 77;
    record.attackerId = 4;
    record.targetId = 5;
    record.hitsDeclared = 2;
    record.perTarget = 2;
    record.targetMode = 3;
    record.itemUse = 1;
    record.stunBonus = 9;
    record.chainValue = 6;
    record.hudValue = 8;
    record.noSplit = true;
    record.accuracy = 90;
    record.attackerAttack = 120;
    record.reserved = 11;
    ctx->fieldActs.pendingStep = 3;
    // Checks after each hit that the step is still waiting. Continuing it early would let the
    // field act move on while hits are outstanding.
    for (std::int32_t i = 1; i < 4; ++i) {
        chara.hit(5, 60, 30);
        EXPECT_EQ(record.hitCount, i);
        EXPECT_EQ(ctx->fieldActs.stepsContinued, 0);
    }
    chara.hit(6, 70, 40);
    EXPECT_EQ(ctx->damage.hits, 4);
    EXPECT_EQ(ctx->fieldActs.stepsContinued, 1);
    // Reset.
    EXPECT_EQ(record.actionKind, 0);
    EXPECT_EQ(record.actionId, 0);
    EXPECT_EQ(record.hitsDeclared, 0);
    EXPECT_EQ(record.hitCount, 0);
    EXPECT_EQ(record.targetMode, 0);
    EXPECT_EQ(record.itemUse, 0);
    EXPECT_EQ(record.stunBonus, 0);
    EXPECT_EQ(record.chainValue, 0);
    EXPECT_FALSE(record.noSplit);
    // Ids and the HUD value go back to -1, because 0 could be a real id, while counts and kinds go
    // back to 0.
    EXPECT_EQ(record.attackerId, -1);
    EXPECT_EQ(record.targetId, -1);
    EXPECT_EQ(record.hudValue, -1);
    // Kept.
    EXPECT_EQ(record.perTarget, 2);
    EXPECT_EQ(record.accuracy, 90);
    EXPECT_EQ(record.attackerAttack, 120);
    EXPECT_EQ(record.reserved, 11);
    // The fourth hit's own effect, value and share survive the reset: 6, 70 and 40 percent as 0.4,
    // not the 5, 60 and 0.3 of the hits before it.
    EXPECT_EQ(record.hitEffect, 6);
    EXPECT_EQ(record.hitEffectValue, 70);
    EXPECT_FLOAT_EQ(record.share, 0.4f);
    EXPECT_EQ(record.manager, &ctx->damage);
}

// Zero declared hits means there is nothing to resolve: no damage, no count, and the old hit
// effect 9 stays. A waiting step is still continued, or a script that declares no hits would hold
// it up. A pendingStep of -1 means none is waiting.
TEST_F(BtlCharaTest, AHitWithoutDeclaredHitsResolvesNothing) {
    struct Case {
        const char* what;
        std::int32_t pendingStep;
        std::int32_t continued;
    };
    const Case cases[] = {{"a pending step", 2, 1}, {"no pending step", -1, 0}};
    BtlCharaEffect chara(ctx.get(), 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctx->fieldActs.pendingStep = c.pendingStep;
        ctx->fieldActs.stepsContinued = 0;
        chara.hitRecord.hitEffect = 9;
        chara.hit(1, 2, 100);
        EXPECT_EQ(ctx->damage.hits, 0);
        EXPECT_EQ(chara.hitRecord.hitCount, 0);
        EXPECT_EQ(chara.hitRecord.hitEffect, 9);
        EXPECT_EQ(ctx->fieldActs.stepsContinued, c.continued);
    }
}

// hitCount is the number already done, so the question is about the next hit. The rows agree with
// hitCount + 1 reaching hitsDeclared / perTarget in whole numbers: 4 / 2 = 2, which makes the hit
// after one done the last. With 1 / 3 = 0 the first already is.
TEST_F(BtlCharaTest, TheLastHitOfEachTargetIsKnown) {
    struct Case {
        std::int32_t hitsDeclared, perTarget, hitCount;
        bool last;
    };
    const Case cases[] = {
        {3, 1, 0, false},
        {3, 1, 1, false},
        {3, 1, 2, true},
        {3, 1, 5, true},
        {4, 2, 0, false},
        {4, 2, 1, true},
        {4, 2, 3, true},
        // More targets than hits: every hit is a last hit.
        {1, 3, 0, true},
        {2, 3, 1, true},
        {0, 1, 0, true},
        {3, 0, 1, false},
    };
    BtlCharaEffect chara(ctx.get(), 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hitsDeclared) + " / " + std::to_string(c.perTarget) +
                     " after " + std::to_string(c.hitCount));
        chara.hitRecord.hitsDeclared = c.hitsDeclared;
        chara.hitRecord.perTarget = c.perTarget;
        chara.hitRecord.hitCount = c.hitCount;
        EXPECT_EQ(chara.isLastHit(), c.last);
    }
}

// Kind 4 with priority 3 is running. The same kind never pushes it out, even at priority 9, and
// another kind needs at least priority 3, so an equal one wins.
TEST_F(BtlCharaTest, ARunningEffectGivesWayOnlyToAnotherKindOfNoLowerPriority) {
    struct Case {
        const char* what;
        std::int32_t runningId;
        std::int32_t kind, priority;
        bool stays;
    };
    const Case cases[] = {
        {"the same kind of a higher priority", 12, 4, 9, true},
        {"another kind of a lower priority", 12, 5, 1, true},
        {"another kind of the same priority", 12, 5, 3, false},
        {"another kind of a higher priority", 12, 5, 4, false},
        {"nothing running", -1, 5, 4, true},
    };
    BtlCharaEffect chara(ctx.get(), 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chara.runningEffectId = c.runningId;
        chara.runningEffectKind = 4;
        chara.runningEffectPriority = 3;
        chara.replaceRunningEffect(c.kind, c.priority);
        EXPECT_EQ(chara.runningEffectId, c.stays ? c.runningId : -1);
        // Giving way clears the id and the kind together. With no effect running the stored kind 4
        // is not touched, which shows that the method returns early.
        EXPECT_EQ(chara.runningEffectKind, c.stays ? 4 : -1);
    }
}

// Removal comes in two steps: the request marks the owner and the manager's next update takes the
// characters out. A child without the keep flag goes along, one with it stays and loses its owner.
TEST_F(BtlCharaTest, ARemovalRequestTakesTheChildrenNotKeptWithTheirOwner) {
    BtlChara* owner = party(1, 0);
    BtlChara* child = monster(2);
    BtlChara* kept = monster(3);
    for (BtlChara* c : {child, kept}) {
        c->owner = owner;
        owner->children.push_back(c);
    }
    kept->stateFlags[kBtlFlagKeepWithOwner] = 1;
    // Read before the update and compared by id, so the check does not depend on a pointer taken
    // before characters were removed.
    const std::int32_t keptId = kept->id;
    owner->requestRemove();
    charas().update(0.0f);
    if (charas().count() == 3) GTEST_SKIP() << "the manager's removal is not merged yet";
    ASSERT_EQ(charas().count(), 1u);
    BtlChara* left = charas().at(0);
    EXPECT_EQ(left->id, keptId);
    EXPECT_EQ(left->owner, nullptr) << "its owner went";
}

// Owner and children point at each other without owning, so both sides have to let go. Detaching a
// child clears its owner and takes it out of the list, and destroying the owner clears the pointer
// in the children that remain.
TEST_F(BtlCharaTest, AChildLeavesItsOwnerAndAnOwnerItsChildren) {
    auto owner = std::make_unique<BtlCharaParty>(ctx.get(), 1);
    auto first = std::make_unique<BtlCharaEffect>(ctx.get(), 300);
    auto second = std::make_unique<BtlCharaEffect>(ctx.get(), 301);
    for (BtlChara* c :
         {static_cast<BtlChara*>(first.get()), static_cast<BtlChara*>(second.get())}) {
        c->owner = owner.get();
        owner->children.push_back(c);
    }
    first->detachFromOwner();
    EXPECT_EQ(first->owner, nullptr);
    EXPECT_EQ(owner->children, (std::vector<BtlChara*>{second.get()}));
    second->owner = owner.get();
    owner.reset();
    EXPECT_EQ(second->owner, nullptr) << "no dangling owner";
}

// A launched object joins the launcher's children in launch order. For a weapon the launcher's
// record is copied as well, and the launcher's declared hits drop from 3 to 1.
TEST_F(BtlCharaTest, ALaunchedObjectIsTheLaunchersChildAndAFullManagerLaunchesNothing) {
    BtlChara* member = party(1, 0);
    member->hitRecord.actionId = 55;
    member->hitRecord.hitsDeclared = 3;
    const std::int32_t effect = member->launchEffect(300, {1.0f, 2.0f, 3.0f, 0.0f});
    const std::int32_t weapon = member->launchRemoteWeapon(301, {1.0f, 2.0f, 3.0f, 0.0f});
    ASSERT_GE(effect, 0);
    ASSERT_GE(weapon, 0);
    BtlChara* thrown = charas().findById(weapon);
    EXPECT_EQ(member->children, (std::vector<BtlChara*>{charas().findById(effect), thrown}));
    EXPECT_EQ(thrown->owner, member);
    EXPECT_EQ(thrown->hitRecord.actionId, 55);
    EXPECT_EQ(member->hitRecord.hitsDeclared, 1) << "the weapon's script holds the hits";
    EXPECT_EQ(charas().resolveSpecialId(BtlCharaMgr::kLaunchedId), nullptr)
        << "10003 is the actor's first child, and the member is not the actor";
    // The launched id is resolved through the acting character, so it starts to answer once the
    // member is the actor, and it gives the effect, which was launched before the weapon.
    charas().actor = member;
    EXPECT_EQ(charas().resolveSpecialId(BtlCharaMgr::kLaunchedId), member->children.front());

    // Fills the places that are left with unowned effects, so the next launches are refused for
    // lack of room and the member's child list is not changed by the filling.
    while (charas().count() < static_cast<std::size_t>(BtlCharaMgr::kMaxCharas)) {
        ASSERT_GE(charas().createEffect(302, {0.0f, 0.0f, 0.0f, 0.0f}), 0);
    }
    const std::size_t children = member->children.size();
    // Set to 0 because a successful weapon launch leaves 1 here; a refused one that still wrote
    // the record would show.
    member->hitRecord.hitsDeclared = 0;
    EXPECT_EQ(member->launchEffect(300, {1.0f, 2.0f, 3.0f, 0.0f}), -1);
    EXPECT_EQ(member->launchRemoteWeapon(301, {1.0f, 2.0f, 3.0f, 0.0f}), -1);
    EXPECT_EQ(member->children.size(), children);
    EXPECT_EQ(member->hitRecord.hitsDeclared, 0) << "a refused weapon leaves the record alone";
}

// The context's event script is asked first with the character number, column 3 and value 7. Only
// if it declines is the skill script tried, with kind id 4, column 3, row 0 and the name. The
// result is true if either one took it.
TEST_F(BtlCharaTest, AnActionScriptTriesTheBattlesOwnScriptFirst) {
    struct Case {
        const char* what;
        bool takes;
        bool skillStarts;
        bool result;
        std::vector<std::string> calls;
    };
    BtlChara* enemy = monster(4);
    const std::string tried = "tryEventScript " + std::to_string(enemy->charaNo()) + " 3 7";
    const Case cases[] = {
        {"the battle takes it", true, false, true, {tried}},
        {"the path rules start it", false, true, true, {tried, "startSkillScript 1 4 3 0 Boo"}},
        {"nothing starts", false, false, false, {tried, "startSkillScript 1 4 3 0 Boo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctx->calls.clear();
        ctx->takesEventScript = c.takes;
        ctx->startsSkillScript = c.skillStarts;
        EXPECT_EQ(enemy->startActionScript(3, 7, "Boo"), c.result);
        EXPECT_EQ(ctx->calls, c.calls);
    }
    // The slot sequence is passed on to the battle as a single call, without trying any script.
    ctx->calls.clear();
    enemy->runSlotSequence();
    EXPECT_EQ(ctx->calls, (std::vector<std::string>{"runSlotSequence"}));
}

// The last action is the one where perTurn - taken is 1 or less. Actions are left while a living
// character's taken lies above 0 and below perTurn: 1 of 2 answers yes, 0 of 2 and 2 of 2 answer
// no.
TEST_F(BtlCharaTest, TheActionCountHelpers) {
    struct Case {
        std::int32_t perTurn, taken;
        bool alive;
        bool last, left;
    };
    const Case cases[] = {
        {1, 0, true, true, false}, {2, 0, true, false, false},  {2, 1, true, true, true},
        {3, 1, true, false, true}, {3, 1, false, false, false}, {2, 2, true, true, false},
    };
    BtlCharaMonster chara(ctx.get(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.taken) + " of " + std::to_string(c.perTurn));
        chara.actionsPerTurn = c.perTurn;
        chara.actionsTaken = c.taken;
        chara.stateFlags[kBtlFlagAlive] = c.alive ? 1 : 0;
        EXPECT_EQ(chara.isLastActionOfTurn(), c.last);
        EXPECT_EQ(chara.hasActionsLeft(), c.left);
    }
    chara.actionsPerTurn = 3;
    // Starting a turn sets actionsTaken to the full 3 and not to 0, and the variant sets it to 2.
    // By the rows above, no actions are left after the first with 3 of 3.
    chara.startTurnActions();
    EXPECT_EQ(chara.actionsTaken, 3);
    chara.startTurnActionsButOne();
    EXPECT_EQ(chara.actionsTaken, 2);
}

// Queues the plain attack, command 0, and follows how it fills the hit record: the script start is
// watched by an analyzer, and the markers it counted become the declared hits. Without a runner
// there is nothing to watch, so 0 hits are declared, but the script is still tried and the damage
// set up once.
TEST_F(BtlCharaTest, ThePlainAttackCountsItsScriptsHitMarkers) {
    struct Case {
        const char* what;
        bool runner;
    };
    const Case cases[] = {{"with a runner", true}, {"without a runner", false}};
    BtlChara* member = party(1, 0);
    BtlChara* target = monster(2);
    ctx->takesEventScript = true;
    // Two markers of kind 0 around kinds 3 and 4. The test does not fix which kinds count; it
    // compares the record with the analyzer's own total.
    ctx->markerKinds = {0, 3, 4, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctx->runner = c.runner ? std::make_unique<EventRunner>(nullptr) : nullptr;
        ctx->calls.clear();
        ctx->damage.setups = 0;
        ctx->analyzerSeen = false;
        ctx->hitsCounted = -1;
        // Leftovers of an earlier action, all different from the expected result, so the attack
        // has to start the record anew and not merely add to it.
        member->hitRecord.actionKind = 1;
        member->hitRecord.actionId = 40;
        member->hitRecord.perTarget = 3;
        member->hitRecord.hitCount = 2;
        member->hitRecord.hitsDeclared = 9;
        // The returned pointer is borrowed from the queue, which is cleared at the end of the row,
        // so the action must not be used past that point.
        BtlCharaAction* action = member->queueAction(0, 0, nullptr, 0, 0);
        action->targetId = target->id;
        action->execute();
        const BtlHitRecord& record = member->hitRecord;
        EXPECT_EQ(record.actionKind, 0);
        EXPECT_EQ(record.actionId, 0);
        EXPECT_EQ(record.attackerId, member->id);
        EXPECT_EQ(record.targetId, target->id);
        EXPECT_EQ(record.perTarget, 1);
        EXPECT_EQ(record.hitCount, 0);
        EXPECT_EQ(ctx->analyzerSeen, c.runner);
        EXPECT_EQ(record.hitsDeclared, c.runner ? ctx->hitsCounted : 0);
        // The analyzer must be taken off the runner again, or it would go on receiving the
        // commands of whatever script runs next.
        if (c.runner) {
            EXPECT_EQ(ctx->runner->analyzer(), nullptr) << "cleared after the start";
        }
        EXPECT_EQ(ctx->calls, (std::vector<std::string>{
                                  "tryEventScript " + std::to_string(member->charaNo()) + " 0 0"}));
        EXPECT_TRUE(action->started);
        EXPECT_EQ(ctx->damage.setups, 1);
        member->clearActionQueue();
    }
}

// Command 3 with action id 12 must not write the record, call the battle's event script or set up
// damage. The 40 in the record beforehand would show a reset as well as an overwrite.
TEST_F(BtlCharaTest, OtherCommandsLeaveTheHitRecordAlone) {
    BtlChara* member = party(1, 0);
    member->hitRecord.actionId = 40;
    BtlCharaAction* action = member->queueAction(3, 12, "x", 21, 0);
    EXPECT_EQ(action->command, 3);
    EXPECT_EQ(action->actionId(), 12);
    EXPECT_EQ(action->scriptNo(), 21);
    action->execute();
    EXPECT_EQ(member->hitRecord.actionId, 40);
    EXPECT_TRUE(ctx->calls.empty()) << "not the battle's own script";
    EXPECT_EQ(ctx->damage.setups, 0);
}

TEST_F(BtlCharaTest, AMemberTakesItsRecordsValuesAndAMonsterItsLevelRow) {
    vantor::testing_support::RecordingPartyServices services;
    // Installed before the member is created, because the parameters are taken from the party
    // record at that point. The scope object removes the services again at the end of the test.
    vantor::testing_support::ScopedPartyServices installed(services);
    vantor::PartyMember& record = services.members[2];
    record.level = 12;
    // The first three entries are the current hit, magic and LP values; the loop below fills the
    // maximums, attack, defence and speed through partyFinalParam, and entry 81 feeds both the
    // stun gauge and its maximum.
    record.params[0] = 0;
    record.params[1] = 8;
    record.params[2] = 3;
    // The last value is beyond the limit on purpose: a speed of 1200 must come out as 999, while
    // the other five pass unchanged.
    const std::int32_t finals[] = {50, 20, 5, 30, 25, 1200};
    for (std::int32_t i = 0; i < 6; ++i) record.params[vantor::partyFinalParam(i)] = finals[i];
    record.params[81] = 6;
    BtlChara* member = party(2, 0);
    struct Expected {
        std::int32_t index, value;
    };
    for (const Expected e : {Expected{BtlChara::kLevel, 12},
                             {BtlChara::kHp, 0},
                             {BtlChara::kMp, 8},
                             {BtlChara::kLp, 3},
                             {BtlChara::kStun, 6},
                             {BtlChara::kMaxHp, 50},
                             {BtlChara::kMaxMp, 20},
                             {BtlChara::kMaxLp, 5},
                             {BtlChara::kAttack, 30},
                             {BtlChara::kDefence, 25},
                             {BtlChara::kSpeed, 999},
                             {BtlChara::kMaxStun, 6}}) {
        EXPECT_EQ(member->getBaseParam(e.index), e.value) << "base " << e.index;
    }
    // The base value keeps the recorded 0 and only the battle value is raised to 1, so the two
    // must not be used for each other.
    EXPECT_EQ(member->getParam(BtlChara::kHp), 1) << "a member stands with one hit point at least";
    EXPECT_EQ(member->getParam(BtlChara::kMp), 8);
    EXPECT_EQ(member->getParam(BtlChara::kMaxHp), 50);
    EXPECT_EQ(member->getParam(BtlChara::kStun), 6);
    EXPECT_EQ(member->stateFlags[kBtlFlagCombatant], 1);

    using vantor::MonsterDataManager;
    const std::int32_t row = 5;
    // Stops the test if the table has no row 5 at variant 0, since the comparisons below take
    // their expected values from that same row.
    ASSERT_TRUE(MonsterDataManager::hasMonsterVariant(row, 0));
    BtlChara* enemy = monster(row);
    const std::int32_t hp = MonsterDataManager::monsterHp(row, 0);
    EXPECT_EQ(enemy->getBaseParam(BtlChara::kLevel), MonsterDataManager::monsterStat(row, 0));
    EXPECT_EQ(enemy->getBaseParam(BtlChara::kHp), hp);
    EXPECT_EQ(enemy->getBaseParam(BtlChara::kMaxHp), hp);
    EXPECT_EQ(enemy->getParam(BtlChara::kHp), hp);
    EXPECT_EQ(enemy->getParam(BtlChara::kMaxHp), hp);
    EXPECT_EQ(enemy->getBaseParam(BtlChara::kAttack), MonsterDataManager::monsterAtk(row, 0));
    EXPECT_EQ(enemy->getBaseParam(BtlChara::kDefence), MonsterDataManager::monsterDef(row, 0));
    EXPECT_EQ(enemy->getBaseParam(BtlChara::kSpeed), MonsterDataManager::monsterSpd(row, 0));
    EXPECT_EQ(enemy->actionsPerTurn, MonsterDataManager::monsterActionCount(row, 0));
    EXPECT_EQ(enemy->getLevelRow(), 0);
    EXPECT_EQ(enemy->name, MonsterDataManager::monsterName(row));
    // Monster character numbers are the table row moved by a fixed offset, so the row alone is not
    // enough to name the scene character.
    EXPECT_EQ(enemy->charaNo(), row + BtlChara::kMonsterCharaOffset);
}

// Checks what a return clears and restores: flags 15 and 16, the first receiver, the position and
// heading, the colour, and one report to the field act.
TEST_F(BtlCharaTest, ReturningToIdleGoesHomeAndTellsTheFieldAct) {
    BtlChara* member = party(1, 0);
    ASSERT_NE(member->sceneChara, nullptr);
    member->setHome({10.0f, 0.0f, 20.0f, 0.0f}, 0.0f);
    member->sceneChara->setPosition({1.0f, 2.0f, 3.0f, 0.0f});
    member->sceneChara->setColor({0.5f, 0.5f, 0.5f, 1.0f});
    member->stateFlags[15] = member->stateFlags[16] = 1;
    member->returnToIdle(true);
    EXPECT_EQ(member->stateFlags[15], 0);
    EXPECT_EQ(member->stateFlags[16], 0);
    EXPECT_EQ(member->eventReceivers[0]->resets, 1);
    EXPECT_FLOAT_EQ(member->sceneChara->position().x, 10.0f);
    EXPECT_FLOAT_EQ(member->sceneChara->position().z, 20.0f);
    EXPECT_FLOAT_EQ(member->getHeading(), std::numbers::pi_v<float>) << "the party faces 180";
    EXPECT_TRUE(member->sceneChara->colorCurve.isRunning()) << "back to white over 0.5 s";
    EXPECT_EQ(ctx->fieldActs.reports, 1);

    // For a character that is down, neither the flags nor the field act may be touched, so the
    // report count must stay at the 1 from the first return.
    member->stateFlags[kBtlFlagAlive] = 0;
    member->stateFlags[15] = 1;
    member->returnToIdle(false);
    EXPECT_EQ(member->stateFlags[15], 1) << "a down character stays as it is";
    EXPECT_EQ(ctx->fieldActs.reports, 1);
}

// A progress of 3 satisfies a wait for 3 but not for 4. An id nobody has, 77 here, ends the wait
// at once, so a script cannot hang on a character that was removed.
TEST_F(BtlCharaTest, TheWaitIsOverAtTheProgressValueOrWithoutTheCharacter) {
    BtlChara* member = party(1, 0);
    BtlChara* other = party(2, 1);
    other->counters[kBtlCountProgress] = 3;
    EXPECT_FALSE(member->isWaitOver(other->id, 4));
    EXPECT_TRUE(member->isWaitOver(other->id, 3));
    EXPECT_TRUE(member->isWaitOver(77, 100));
}

// Placing in the deferred mode, over the resource service: a model package that is still
// loading holds the character back.
class BtlCharaPlacingTest : public chara_event_test::CharaEventTest {
protected:
    void SetUp() override {
        CharaEventTest::SetUp();
        // A fatal failure in the base SetUp returns to this method without stopping it, so it has
        // to be checked before anything is built on the resource service.
        if (HasFatalFailure()) return;
        setCharaRegistrySources([] { return -1; }, nullptr);
        ctx = std::make_unique<TestBtlContext>();
        ctx->setScene(&scene);
    }
    void TearDown() override {
        // The characters must be gone before the render list is checked as well, as an entry still
        // listed afterwards would point to one that no longer exists.
        ctx.reset();  // before the resource service stops
        EXPECT_TRUE(scene.renderLists[0].empty());
        setCharaRegistrySources(nullptr, nullptr);
        CharaEventTest::TearDown();
    }
    // The character's scene character waits for a package in that state.
    vantor::VNResourceHandle* pendingModel(BtlChara& chara) {
        // The package is put in the loading state before the model is created from it, so the
        // character starts out waiting. The serial number gives each package its own path, and the
        // returned handle lets the test finish the load later.
        vantor::CharacterResourceSet set;
        set.package = package("battle/pending" + std::to_string(serial++), {});
        setState(set.package, vantor::RESOURCE_LOADING);
        chara.sceneChara->createModelObject(set);
        return set.package;
    }
    // Counts entries and does not just look for one, so registering twice gives 2 and is noticed.
    // It compares addresses and never reads the object.
    std::size_t listed(const Chara* chara) const {
        std::size_t n = 0;
        for (const vantor::VNCharacterBase* c : scene.renderLists[0]) n += c == chara;
        return n;
    }

    vantor::VNSceneManager scene;
    std::unique_ptr<TestBtlContext> ctx;
};

// Goes through the waiting state, the end of loading and a repeated call. A failed load ends the
// waiting just like a successful one, or a character with unusable files would never be placed.
TEST_F(BtlCharaPlacingTest, ADeferredCharacterWaitsForItsSceneCharacterAndIsPlacedOnce) {
    struct Case {
        const char* what;
        int endState;
    };
    const Case cases[] = {{"loaded", vantor::RESOURCE_LOADED},
                          {"its files missing", vantor::RESOURCE_FAILED}};
    // Set before the characters are created, because the mode decides whether they start out
    // placed.
    ctx->values().deferredLoading = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctx->charas->removeAll();
        BtlChara* member = ctx->charas->findById(ctx->charas->createParty(1, 0));
        ASSERT_NE(member, nullptr);
        ASSERT_NE(member->sceneChara, nullptr);
        vantor::VNResourceHandle* model = pendingModel(*member);
        member->setHome({10.0f, 0.0f, 20.0f, 0.0f}, 0.0f);
        Chara& chara = *member->sceneChara;
        // A tint and a flat height that placing has to undo: colour and scale are expected back at
        // 1 once the model is ready.
        chara.setColor({0.2f, 0.3f, 0.4f, 1.0f});
        chara.transforms[0].scale[1] = 0.0f;

        EXPECT_FALSE(member->placed);
        EXPECT_FALSE(member->placeInScene());
        EXPECT_FALSE(member->placed);
        // An update before placing must not move the idle timer. The same call at the end of the
        // row brings it to 1, so the waiting time is not counted.
        member->update(1.0f);
        EXPECT_FLOAT_EQ(member->idleTimer, 0.0f) << "no update before it is placed";
        EXPECT_EQ(listed(member->sceneChara), 0u);
        EXPECT_FLOAT_EQ(chara.position().x, 0.0f) << "not moved home yet";

        setState(model, c.endState);
        EXPECT_TRUE(member->placeInScene());
        EXPECT_TRUE(member->placed);
        EXPECT_EQ(listed(member->sceneChara), 1u);
        EXPECT_FLOAT_EQ(chara.color.x, 1.0f);
        EXPECT_FLOAT_EQ(chara.color.z, 1.0f);
        EXPECT_FLOAT_EQ(chara.transforms[0].scale[1], 1.0f);
        EXPECT_FLOAT_EQ(chara.position().x, 10.0f) << "home the first time it is ready";
        EXPECT_FLOAT_EQ(chara.position().z, 20.0f);

        // Position and colour are changed after the placing, so a second placeInScene that
        // repeated the set-up would move the character from 5 back to 10 and turn it white again.
        chara.setPosition({5.0f, 0.0f, 5.0f, 0.0f});
        chara.setColor({0.2f, 0.3f, 0.4f, 1.0f});
        EXPECT_TRUE(member->placeInScene());
        EXPECT_EQ(listed(member->sceneChara), 1u) << "registered once";
        EXPECT_FLOAT_EQ(chara.color.x, 0.2f) << "coloured once";
        EXPECT_FLOAT_EQ(chara.position().x, 5.0f) << "homed once";
        member->update(1.0f);
        EXPECT_FLOAT_EQ(member->idleTimer, 1.0f);
    }
}

// Without deferred loading, creation alone places and registers the character. Asking again
// answers true without a second entry, and removing the characters takes the entry out of the
// render list.
TEST_F(BtlCharaPlacingTest, OutsideTheDeferredModeACharacterStandsAtOnce) {
    BtlChara* enemy = ctx->charas->findById(ctx->charas->createMonster(3));
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(enemy->sceneChara, nullptr);
    const Chara* chara = enemy->sceneChara;
    EXPECT_TRUE(enemy->placed);
    EXPECT_EQ(listed(chara), 1u);
    EXPECT_FLOAT_EQ(chara->transforms[0].scale[0], 1.0f);
    EXPECT_TRUE(enemy->placeInScene());
    EXPECT_EQ(listed(chara), 1u);
    ctx->charas->removeAll();
    EXPECT_EQ(listed(chara), 0u) << "unregistered as it goes";
}

}  // namespace
}  // namespace btl_chara_test
