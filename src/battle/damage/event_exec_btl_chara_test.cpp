// The battle character's event receiver: the command table, its hits, the marker wait, the
// completion tests, the manager's routing and its value queries.
#include "battle/damage/event_exec_btl_chara.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/modes/core/event_query_result.h"
#include "app/modes/core/object_heap.h"
#include "battle/btl_test_context.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/chara/btl_chara_kinds.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_registry.h"
#include "event/chara/chara_services.h"
#include "event/chara/event_exec_chara.h"

namespace event_exec_btl_chara_test {
namespace {

// Exercises the battle character's receiver on characters created by a test context's manager.
// Most commands go through the manager's dispatch and queues, as a script's would, and the tests
// then read the state they leave; some call the receiver directly to test one answer alone. The
// fixture's second monster shares the first one's number, which makes the order of routing
// visible. Where the forwarded words matter, a logging receiver replaces the scene character's
// own. Characters live for a whole test, so the table loops reset the state that one case could
// hand to the next.
constexpr float kDeg = 0.017453292f;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr std::int32_t kMarker = 0x73000001;
constexpr std::int32_t kMonsterRow = 5;
// Word 1 of a case that runs on an effect the member launched.
constexpr std::int32_t kOnEffect = -100;

// A scene receiver that notes the commands it runs and tests, and answers finished as told.
class LoggedModel : public EventExecChara {
public:
    explicit LoggedModel(Chara* owner) : EventExecChara(owner) {}
    bool execute(const EventCommand& cmd) override {
        // The words are copied into a plain vector, so they outlive the command and compare
        // directly with an expected list.
        ran.emplace_back(cmd.begin(), cmd.end());
        return true;
    }
    // The time step is ignored; the answer depends only on the flag the test sets.
    bool isFinished(float, const EventCommand& cmd) override {
        asked.emplace_back(cmd.begin(), cmd.end());
        return finished;
    }
    std::vector<std::vector<std::int32_t>> ran;
    std::vector<std::vector<std::int32_t>> asked;
    // Starts false, so a forwarded wait stays in its queue until a test says otherwise.
    bool finished = false;
};

// A member, two monsters of the same row (one character number) and an effect the member
// launched; the member acts on the first monster. Scene characters without a model.
class EventExecBtlCharaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The data table and the registry sources are put into a known state before the context
        // makes any character.
        CharaDataTable::destroy();
        setCharaRegistrySources([] { return -1; }, nullptr);
        ctx = std::make_unique<TestBtlContext>();
        // The manager hands out ids, so each character is looked up again for its pointer.
        member = mgr().findById(mgr().createParty(1, 0));
        // Created before the twin, which puts it ahead in the manager's list; the routing tests
        // depend on that order.
        monster = mgr().findById(mgr().createMonster(kMonsterRow));
        twin = mgr().findById(mgr().createMonster(kMonsterRow));
        ASSERT_NE(member, nullptr);
        ASSERT_NE(monster, nullptr);
        ASSERT_NE(twin, nullptr);
        for (BtlChara* c : {member, monster, twin}) {
            ASSERT_NE(c->sceneChara, nullptr);
            // Base and current values are set together, and 1000 HP leaves ample room for the
            // 100-damage entry of declareHits.
            c->setBaseParam(BtlChara::kMaxHp, 1000);
            c->setParam(BtlChara::kMaxHp, 1000);
            c->setBaseParam(BtlChara::kHp, 1000);
            c->setParam(BtlChara::kHp, 1000);
            c->setParam(BtlChara::kStun, 10);
        }
        // The routing tests mean nothing unless both monsters answer to one number.
        ASSERT_EQ(monster->charaNo(), twin->charaNo());
        mgr().actor = member;
        mgr().target = monster;
    }
    void TearDown() override {
        // The context goes first, since its characters must be gone before the live count can be
        // expected to be 0. The fixture's raw pointers are dangling from here on.
        ctx.reset();
        EXPECT_EQ(liveCharaCount(), 0u);
        setCharaRegistrySources(nullptr, nullptr);
        CharaDataTable::destroy();
    }

    BtlCharaMgr& mgr() { return *ctx->charas; }
    // The command through the manager and the character queues, as a script's.
    bool run(std::vector<std::int32_t> words) {
        // A local copy is needed because dispatch may replace special ids inside the command.
        EventCommand cmd(words.begin(), words.end());
        const bool taken = mgr().dispatchEventCommand(cmd);
        // The queues run with a time step of 0, so immediate commands have taken effect on return,
        // while anything timed has not advanced.
        mgr().runQueue(0.0f);
        // The result says only that some character took the command, not that it has finished.
        return taken;
    }
    // Puts a logging receiver in place of the scene character's first one and makes it the active
    // one, so that forwarded effect commands arrive there. The old receiver is deleted first,
    // because overwriting its pointer would lose it.
    LoggedModel* logModel(BtlChara& c) {
        Chara* scene = c.sceneChara;
        vantor::deleteObject(scene->eventExecs[0]);
        auto* model = vantor::newObject<LoggedModel>(scene);
        scene->eventExecs[0] = model;
        scene->activeExec = 0;
        return model;
    }
    // The plain attack of the member on the first monster, with one entry of 100 damage.
    void declareHits(std::int32_t hits) {
        BtlHitRecord& record = member->hitRecord;
        record.actionKind = 0;
        record.actionId = 0;
        record.attackerId = member->id;
        record.targetId = monster->id;
        record.hitsDeclared = hits;
        // No hit has landed yet, so the next marker is the first of the declared number.
        record.hitCount = 0;
        record.perTarget = 1;
        ItemEffectEntry entry;
        entry.action = 0;
        // Equal bounds leave no spread in the base damage.
        entry.min = entry.max = 100;
        ctx->damage.entries = {entry};
        ctx->damage.targets = {monster};
    }
    // Sends one value query and checks whether it was answered. With expectAnswer false the
    // returned record is of no interest.
    EventQueryResult query(std::vector<std::int32_t> words, bool expectAnswer = true) {
        EventQueryResult result;
        EXPECT_EQ(mgr().queryValue(EventCommand(words.begin(), words.end()), &result),
                  expectAnswer);
        return result;
    }

    std::unique_ptr<TestBtlContext> ctx;
    // These three belong to the manager; a test that removes one has to stop using its pointer.
    BtlChara* member = nullptr;
    BtlChara* monster = nullptr;
    BtlChara* twin = nullptr;
};

TEST_F(EventExecBtlCharaTest, TheCommandTable) {
    const std::int32_t m = member->charaNo();
    const std::int32_t mid = member->id;
    // before prepares the state and check reads it after the command has run. Both capture by
    // reference, so they see the loop's current values.
    struct Case {
        const char* what;
        std::vector<std::int32_t> words;
        std::function<void()> before;
        std::function<void()> check;
    };
    const auto none = [] {};
    BtlCharaEffect* launched = nullptr;
    // The order matters in places: the stance case leaves 6, so the next one expecting 0 proves
    // that a missing word writes its default instead of leaving the value alone.
    const Case cases[] = {
        {"a marker without arguments is a hit of share 0",
         {kMarker, m},
         [&] { declareHits(2); },
         [&] {
             // Two hits were declared, so the record is still open after this one and its fields
             // can be read.
             EXPECT_EQ(member->hitRecord.hitCount, 1);
             EXPECT_FLOAT_EQ(member->hitRecord.share, 0.0f);
             EXPECT_EQ(member->hitRecord.hitEffect, 0);
         }},
        {"marker sub 1 finishes the script",
         {kMarker, m, 1},
         none,
         [&] { EXPECT_EQ(member->stateFlags[kBtlFlagScriptFinished], 1); }},
        {"marker sub 2 ends the hit script",
         {kMarker, m, 2},
         none,
         [&] { EXPECT_EQ(member->stateFlags[kBtlFlagHitScriptDone], 1); }},
        {"marker sub 4 hits on the owner, not the actor",
         {kMarker, kOnEffect, 4, 3, 9, 100},
         [&] {
             declareHits(2);
             // Makes the actor someone other than the owner, so a hit found on the member can only
             // have come through the owner link.
             mgr().actor = monster;
         },
         [&] {
             EXPECT_EQ(member->hitRecord.hitCount, 1);
             // Words 3 and 4 of the marker, 3 and 9, arrive as the effect and its value.
             EXPECT_EQ(member->hitRecord.hitEffect, 3);
             EXPECT_EQ(member->hitRecord.hitEffectValue, 9);
             EXPECT_EQ(ctx->damage.hits, 1);
         }},
        {"a motion at a rate",
         {0x73000002, m, 4, 150},
         none,
         [&] { EXPECT_FLOAT_EQ(member->sceneChara->motionController.current().speed, 1.5f); }},
        {"a motion without words plays at rate 0",
         {0x73000002, m},
         [&] { member->sceneChara->motionController.setSpeed(1.0f); },
         [&] { EXPECT_FLOAT_EQ(member->sceneChara->motionController.current().speed, 0.0f); }},
        {"a position: the origin and an offset",
         {0x73000004, m, 0, 0, 0, 10, 20, 30},
         none,
         [&] {
             // Exact comparison works because these small whole numbers are exact in a float.
             const Vector4& p = member->sceneChara->transforms[0].translation;
             EXPECT_EQ(p.x, 10.0f);
             EXPECT_EQ(p.y, 20.0f);
             EXPECT_EQ(p.z, 30.0f);
         }},
        {"a turn from the character's rotation",
         {0x73000017, m, 0, 90},
         [&] { member->launchRotation[1] = 1.0f; },
         [&] {
             // The launch rotation's 1.0 plus 90 degrees gives about 2.5708, so the command adds
             // to the base rather than replacing it.
             EXPECT_FLOAT_EQ(member->sceneChara->transforms[0].rotation.y, 1.0f + 90 * kDeg);
             EXPECT_EQ(member->sceneChara->transforms[0].rotation.x, 0.0f);
         }},
        {"a turn without angles is the character's rotation",
         {0x73000017, m},
         [&] { member->launchRotation[1] = 0.5f; },
         [&] { EXPECT_FLOAT_EQ(member->sceneChara->transforms[0].rotation.y, 0.5f); }},
        {"a turn over time",
         {0x7300001a, monster->charaNo(), 0, 90, 0, 50, 0},
         [&] {
             // Starts from zero so that the 90-degree end differs from the current rotation.
             monster->sceneChara->transforms[0].rotation = {0.0f, 0.0f, 0.0f, 0.0f};
         },
         [&] {
             // The time word 50 means 0.5 and the queue ran with a step of 0, so the curve has
             // started but not ended.
             EXPECT_TRUE(monster->sceneChara->rotationCurve.isRunning());
             EXPECT_FLOAT_EQ(monster->sceneChara->rotationCurve.endValue().y, 90 * kDeg);
         }},
        {"the stance", {0x73000048, m, 6}, none, [&] { EXPECT_EQ(member->stance, 6); }},
        {"the stance without a value",
         {0x73000048, m},
         none,
         [&] { EXPECT_EQ(member->stance, 0); }},
        {"a display flag on",
         {0x73000050, m, 3, 1},
         none,
         [&] { EXPECT_EQ(member->displayFlags, 0x8u); }},
        {"a display flag off",
         {0x73000050, m, 3, 0},
         [&] { member->displayFlags = 0x9u; },
         [&] { EXPECT_EQ(member->displayFlags, 0x1u); }},
        {"a flag off the table",
         {0x73000050, m, 40, 1},
         none,
         [&] { EXPECT_EQ(member->displayFlags, 0u); }},
        {"the idle motion",
         {0x73000051, m},
         [&] { member->idleMotion = -1; },
         [&] { EXPECT_EQ(member->idleMotion, 0); }},
        {"the program rotation of a member",
         {0x73000069, m},
         none,
         [&] { EXPECT_FLOAT_EQ(member->launchRotation[1], kPi); }},
        {"the program rotation of a monster",
         {0x73000069, monster->charaNo()},
         [&] { monster->launchRotation[1] = 2.0f; },
         [&] { EXPECT_EQ(monster->launchRotation[1], 0.0f); }},
        {"the battle's signal",
         {0x73000079, m, 4, 5},
         none,
         [&] { EXPECT_EQ(ctx->calls.back(), "characterSignal " + std::to_string(mid) + " 4 5"); }},
        {"the signal without values",
         {0x73000079, m},
         none,
         [&] { EXPECT_EQ(ctx->calls.back(), "characterSignal " + std::to_string(mid) + " 0 0"); }},
        {"the hit record",
         {0x78000008, m, 1, 157, monster->id},
         [&] { member->hitRecord.hitCount = 3; },
         [&] {
             // Words 2 to 4 fill kind, action and target, while the attacker is the member's own
             // id. The count set to 3 beforehand must be back at 0.
             const BtlHitRecord& r = member->hitRecord;
             EXPECT_EQ(r.actionKind, 1);
             EXPECT_EQ(r.actionId, 157);
             EXPECT_EQ(r.attackerId, mid);
             EXPECT_EQ(r.targetId, monster->id);
             EXPECT_EQ(r.hitsDeclared, 1);
             EXPECT_EQ(r.hitCount, 0);
         }},
        {"the hit record without words",
         {0x78000008, m},
         [&] { member->hitRecord.actionKind = 2; },
         [&] {
             // The kind was 2 before, so 0 shows that missing words overwrite the old record.
             const BtlHitRecord& r = member->hitRecord;
             EXPECT_EQ(r.actionKind, 0);
             EXPECT_EQ(r.actionId, 0);
             EXPECT_EQ(r.attackerId, mid);
             EXPECT_EQ(r.targetId, 0);
             EXPECT_EQ(r.hitsDeclared, 1);
         }},
        {"the character wait does nothing", {0x73000049, m, -1, 0}, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case; a byte left raised by an earlier marker would let a later check
        // pass without its command working.
        member->stateFlags[kBtlFlagScriptFinished] = member->stateFlags[kBtlFlagHitScriptDone] = 0;
        member->displayFlags = 0;
        member->launchRotation[1] = 0.0f;
        // The owner case makes a monster the actor, so the member is put back each time.
        mgr().actor = member;
        ctx->damage.hits = 0;
        launched = nullptr;
        c.before();
        // The effect's number exists only after the launch, so this case is built here and handed
        // straight to the effect's receiver, past the manager's routing.
        if (c.words[1] == kOnEffect) {
            // Sub 4 runs on an effect the member launched.
            launched = static_cast<BtlCharaEffect*>(
                mgr().findById(member->launchEffect(300, {0.0f, 0.0f, 0.0f, 0.0f})));
            ASSERT_NE(launched, nullptr);
            std::vector<std::int32_t> words = c.words;
            // Replaces the placeholder in a copy, as the case itself is const.
            words[1] = launched->charaNo();
            EXPECT_TRUE(
                launched->eventReceivers[0]->execute(EventCommand(words.begin(), words.end())));
            // The effect is removed before the check, which reads only the owner's record and the
            // hit count.
            mgr().remove(launched);
        } else {
            EXPECT_TRUE(run(c.words));
        }
        c.check();
    }
    // Codes outside the table are not handled.
    EventExecBtlChara& own = *member->eventReceivers[0];
    // Each code lies just outside a handled one: 0x73000000 below the marker, 0x73000003 above the
    // motion, 0x73000047 below the stance, 0x7300004e above the weapon launch and 0x78000007 below
    // the hit record.
    for (std::int32_t code : {0x73000003, 0x73000000, 0x73000047, 0x7300004e, 0x78000007}) {
        SCOPED_TRACE(code);
        const EventCommand cmd{code, m, 0};
        EXPECT_FALSE(own.accepts(cmd));
        // Execute must refuse these by itself, since it can be called without the acceptance test.
        EXPECT_FALSE(own.execute(cmd));
    }
}

TEST_F(EventExecBtlCharaTest, AcceptsOnlyItsNumberWhileActive) {
    EventExecBtlChara& own = *member->eventReceivers[0];
    const std::int32_t m = member->charaNo();
    EXPECT_TRUE(own.accepts({0x73000048, m, 1}));
    EXPECT_TRUE(own.accepts({0x78000008, m}));
    EXPECT_FALSE(own.accepts({0x73000048, m + 1, 1}));
    // Special ids are turned into numbers by the manager; the receiver knows only its own number.
    EXPECT_FALSE(own.accepts({0x73000048, BtlCharaMgr::kActorId, 1}));
    // Without word 1 there is no number to compare.
    EXPECT_FALSE(own.accepts({0x73000048}));
    // The marker wait is asked about through waitsOnCommand and never run as a command.
    EXPECT_FALSE(own.accepts({0x70000004, m}));
    // The command refused next is the one accepted at the start, so the flag alone makes the
    // difference.
    member->stateFlags[kBtlFlagActive] = 0;
    EXPECT_FALSE(own.accepts({0x73000048, m, 1}));
    // The queries of the slots without a role answer nothing.
    EventQueryResult result;
    EXPECT_FALSE(own.queryValue({0x76000008}, &result));
    EXPECT_FALSE(own.executeNow({0x73000048, m, 1}));
}

TEST_F(EventExecBtlCharaTest, LaunchesEffectsAndWeaponsWithAndWithoutTheirPlacementAndSlot) {
    const std::int32_t m = member->charaNo();
    // A position and a yaw away from zero make a child placed at its launcher distinguishable from
    // one placed at the origin.
    member->sceneChara->setPosition({5.0f, 0.0f, 7.0f, 0.0f});
    member->sceneChara->transforms[0].rotation = {0.0f, 1.25f, 0.0f, 0.0f};
    member->hitRecord.actionKind = 1;
    member->hitRecord.actionId = 44;
    member->hitRecord.attackerId = member->id;
    member->hitRecord.targetId = monster->id;
    // Two landed hits on the launcher let the weapon check show that its own count starts again at
    // 0.
    member->hitRecord.hitCount = 2;
    struct Case {
        std::int32_t code;
        std::vector<std::int32_t> args;
        bool placed;        // at the launcher's position with its rotation
        std::int32_t slot;  // the manager slot it lands in, -1 none
    };
    // Slots 59 and 60 are the two sides of the table's end: the first is stored, the second
    // ignored. The negative and very large slots must be ignored too, and so must the extra word 9
    // of one weapon case.
    const Case cases[] = {
        {0x7300004a, {300}, true, -1},
        {0x7300004a, {300, 1, 5}, false, 5},
        {0x7300004a, {300, 0, 59}, true, 59},
        {0x7300004a, {300, 0, 60}, true, -1},
        {0x7300004a, {300, 0, -7}, true, -1},
        {0x7300004d, {301}, true, -1},
        {0x7300004d, {301, 1, 0, 9}, false, 0},
        {0x7300004d, {301, 0, 60}, true, -1},
        {0x7300004d, {301, 0, 1000000}, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.args.size()));
        // Emptied so that an occupied slot can only come from this launch.
        mgr().slots.fill(nullptr);
        // New characters are appended, so the old count is also the index of the child about to be
        // made.
        const std::size_t before = mgr().count();
        std::vector<std::int32_t> words{c.code, m};
        words.insert(words.end(), c.args.begin(), c.args.end());
        ASSERT_TRUE(run(words));
        ASSERT_EQ(mgr().count(), before + 1);
        BtlChara* child = mgr().at(before);
        EXPECT_EQ(child->owner, member);
        // The children stay alive from case to case, so the newest is the last one.
        EXPECT_EQ(member->children.back(), child);
        EXPECT_EQ(child->getKind(), c.code == 0x7300004a ? kBtlCharaEffect : kBtlCharaRemoteWeapon);
        const Vector4 at = child->sceneChara->position();
        EXPECT_EQ(at.x, c.placed ? 5.0f : 0.0f);
        EXPECT_EQ(at.z, c.placed ? 7.0f : 0.0f);
        EXPECT_EQ(child->sceneChara->transforms[0].rotation.y, c.placed ? 1.25f : 0.0f);
        // The launcher's rotation also becomes the child's base for its own later turns.
        EXPECT_EQ(child->launchRotation[1], c.placed ? 1.25f : 0.0f);
        // The whole table is compared, which catches a launch that lands in a wrong slot as well
        // as one that is lost.
        for (std::int32_t i = 0; i < BtlCharaMgr::kEventSlotCount; ++i)
            EXPECT_EQ(mgr().slots[static_cast<std::size_t>(i)], i == c.slot ? child : nullptr) << i;
        if (c.code == 0x7300004d) {
            // A weapon carries on its launcher's action, attacker and target, but with one hit of
            // its own declared and none landed.
            const BtlHitRecord& r = child->hitRecord;
            EXPECT_EQ(r.actionKind, 1);
            EXPECT_EQ(r.actionId, 44);
            EXPECT_EQ(r.attackerId, member->id);
            EXPECT_EQ(r.targetId, monster->id);
            EXPECT_EQ(r.hitsDeclared, 1);
            EXPECT_EQ(r.hitCount, 0);
        }
    }
    // A child detaches itself; a removal takes it with its remaining siblings.
    BtlChara* first = member->children.front();
    // The command names the child's number, not the launcher's: the child lets go of its owner.
    ASSERT_TRUE(run({0x7300004b, first->charaNo(), 0}));
    EXPECT_EQ(first->owner, nullptr);
    // Nine cases launched nine children, and one has just left.
    EXPECT_EQ(member->children.size(), 8u);
    // Saved now, because the member cannot be read after its removal.
    const std::int32_t memberId = member->id;
    ASSERT_TRUE(run({0x7300004c, m}));
    // The command only requests the removal; this update carries it out.
    mgr().update(0.0f);
    // The object is gone, so the fixture's pointer is cleared.
    member = nullptr;
    // Three characters plus nine children made twelve; the member and its eight remaining children
    // are gone, leaving the two monsters and the detached child.
    EXPECT_EQ(mgr().count(), 3u);
    EXPECT_EQ(mgr().findById(first->id), first);
    EXPECT_EQ(mgr().findById(memberId), nullptr);
}

TEST_F(EventExecBtlCharaTest, EffectCommandsRunInTheCharactersSlots) {
    LoggedModel* model = logModel(*monster);
    // A base other than 0 makes a missing shift show up.
    monster->eventReceivers[0]->slotBase = 7;
    const std::int32_t n = monster->charaNo();
    // The 30 is the receiver's kOwnSlotOffset.
    const std::int32_t own = monster->id + 30;
    struct Case {
        std::vector<std::int32_t> words;
        std::int32_t slot;  // word 2 as the scene receiver sees it
    };
    // Slot 5 becomes 5 + 7 = 12 and a missing slot becomes 0 + 7 = 7, while -1 and -5 both end in
    // the character's own slot.
    const Case cases[] = {
        {{0x73000029, n, -1, 1, 2}, own},
        {{0x73000029, n, -5}, own},
        {{0x73000029, n, 0}, 7},
        {{0x73000029, n, 5, 1}, 12},
        {{0x73000029, n}, 7},
        {{0x7300002c, n, -1, 30}, own},
        {{0x7300002d, n, 2}, 9},
        {{0x7300002e, n, -1}, own},
        {{0x73000071, n, 3}, 10},
        {{0x73000026, n, 4, 0, 12}, 11},
        {{0x73000028, n, -1}, own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.words[0]) + " " + std::to_string(c.words.size()));
        model->ran.clear();
        // The twin has the same number: the first in the list takes it.
        EventCommand cmd(c.words.begin(), c.words.end());
        ASSERT_TRUE(mgr().dispatchEventCommand(cmd));
        // Only the first monster's queue is run, so a command that went to the twin would leave
        // the log empty.
        monster->eventReceivers[0]->runQueue(0.0f);
        // A wait left running is dropped for the next case.
        EventCommandQueue& queue = monster->eventReceivers[0]->rootQueue();
        // The logging receiver answers unfinished, so a wait such as 0x7300002c would otherwise
        // stay at the front and block the next case. State and runner are reset with it, so that
        // the queue does not go on with the dropped command.
        queue.clear();
        queue.state = 0;
        queue.runner = nullptr;
        ASSERT_EQ(model->ran.size(), 1u);
        std::vector<std::int32_t> expected = c.words;
        // A two-word command reaches the scene receiver with a slot word added.
        if (expected.size() < 3) expected.push_back(0);
        expected[2] = c.slot;
        EXPECT_EQ(model->ran[0], expected);
    }
}

TEST_F(EventExecBtlCharaTest, TheFinishedTests) {
    LoggedModel* model = logModel(*monster);
    EventExecBtlChara& own = *monster->eventReceivers[0];
    const std::int32_t n = monster->charaNo();
    const std::int32_t slot = monster->id + 30;
    // The effect waits ask the scene receiver in the character's slots.
    for (std::int32_t code : {0x73000027, 0x73000028, 0x7300002a, 0x7300002b, 0x7300002c}) {
        SCOPED_TRACE(code);
        model->asked.clear();
        model->finished = false;
        // The same question is asked twice with opposite answers set, showing that the scene
        // receiver's answer is passed on unchanged.
        EXPECT_FALSE(own.isFinished(0.1f, {code, n, -1}));
        model->finished = true;
        EXPECT_TRUE(own.isFinished(0.1f, {code, n, -1}));
        ASSERT_EQ(model->asked.size(), 2u);
        // The question carries the moved slot, as the command did when it ran.
        EXPECT_EQ(model->asked[0], (std::vector<std::int32_t>{code, n, slot}));
    }
    // The effect commands without a wait, and everything else, are finished at once.
    model->asked.clear();
    // With the model answering unfinished, any of these codes that wrongly asked it would fail.
    model->finished = false;
    for (std::int32_t code : {0x73000029, 0x7300002d, 0x7300002e, 0x73000071, 0x73000026,
                              0x73000002, 0x7300004a, 0x78000008}) {
        EXPECT_TRUE(own.isFinished(0.1f, {code, n, -1})) << code;
    }
    EXPECT_TRUE(model->asked.empty());
    // 0x73000049: the wait (id, value) of the character; (-1, 0) when missing.
    twin->counters[kBtlCountProgress] = 3;
    EXPECT_TRUE(own.isFinished(0.0f, {0x73000049, n}));
    EXPECT_TRUE(own.isFinished(0.0f, {0x73000049, n, twin->id, 3}));
    EXPECT_FALSE(own.isFinished(0.0f, {0x73000049, n, twin->id, 4}));
    EXPECT_FALSE(own.isFinished(0.0f, {0x73000049, n, twin->id, 4, 9}));
    // No character has id 91, and a wait on nobody is over at once.
    EXPECT_TRUE(own.isFinished(0.0f, {0x73000049, n, 91, 4}));
    // A script's character wait holds its queue until then.
    EventCommand wait{0x73000049, n, twin->id, 4};
    ASSERT_TRUE(mgr().dispatchEventCommand(wait));
    mgr().runQueue(0.0f);
    // The wait has run but is not finished, so it keeps its place in the queue.
    EXPECT_EQ(own.rootQueue().size(), 1u);
    // Reaching the awaited value lets the next run drop the command.
    twin->counters[kBtlCountProgress] = 4;
    mgr().runQueue(0.0f);
    EXPECT_TRUE(own.rootQueue().isEmpty());
}

TEST_F(EventExecBtlCharaTest, FourMarkersOfFullShareDealFourQuartersAndAHalfShareHalfTheRate) {
    const std::int32_t m = member->charaNo();
    struct Case {
        std::vector<std::int32_t> shares;
        std::vector<float> rates;
    };
    // A full share takes one part of the four declared hits, 0.25, while share 50 is used directly
    // as 0.5. The second row's rates thus add up to 1.25, or 125 damage, and leave 775 of 900 HP.
    const Case cases[] = {
        {{100, 100, 100, 100}, {0.25f, 0.25f, 0.25f, 0.25f}},
        {{100, 50, 100, 100}, {0.25f, 0.5f, 0.25f, 0.25f}},
    };
    // A damage range of 100 % and attack equal to defence: the plain attack's 100 at full rate.
    const auto fix = [](BtlChara& c, std::int32_t index, std::int32_t value) {
        c.setBaseParam(index, value);
        c.setParam(index, value);
    };
    // Low and high are equal, so the damage range adds no randomness.
    fix(*member, BtlChara::kRangeLow, 100);
    fix(*member, BtlChara::kRangeHigh, 100);
    fix(*member, BtlChara::kAttack, 10);
    fix(*monster, BtlChara::kDefence, 10);
    fix(*monster, BtlChara::kMaxHp, 900);
    for (const Case& c : cases) {
        // Declared anew for each case, because the fourth hit closes the record.
        declareHits(4);
        monster->setParam(BtlChara::kHp, 900);
        std::int32_t hp = 900;
        for (std::size_t i = 0; i < c.shares.size(); ++i) {
            SCOPED_TRACE(std::to_string(c.shares[1]) + " hit " + std::to_string(i));
            // Marked by special id: the manager turns it into the member's number.
            ASSERT_TRUE(run({kMarker, BtlCharaMgr::kActorId, 0, 0, 0, c.shares[i]}));
            // The rate is read after each marker, since the entry is written again by the next
            // one.
            EXPECT_FLOAT_EQ(ctx->damage.entries[0].rate, c.rates[i]);
            // 100 times 0.25 or 0.5 is exact in a float, so the cast drops nothing.
            hp -= static_cast<std::int32_t>(100.0f * c.rates[i]);
            EXPECT_EQ(monster->getParam(BtlChara::kHp), hp);
        }
        EXPECT_EQ(ctx->damage.hits, static_cast<std::int32_t>(c.shares.size()));
        // The last hit closed the action.
        EXPECT_EQ(member->hitRecord.hitsDeclared, 0);
        EXPECT_EQ(member->hitRecord.attackerId, -1);
        // The context's hit counter runs on between cases and would read 8 after the second.
        ctx->damage.hits = 0;
    }
    // Without declared hits a marker changes nothing.
    declareHits(0);
    // The marker below carries effect 2, so an 8 that survives shows that the record was not
    // touched.
    member->hitRecord.hitEffect = 8;
    monster->setParam(BtlChara::kHp, 1000);
    ASSERT_TRUE(run({kMarker, m, 0, 2, 3, 100}));
    EXPECT_EQ(ctx->damage.hits, 0);
    EXPECT_EQ(monster->getParam(BtlChara::kHp), 1000);
    EXPECT_EQ(member->hitRecord.hitCount, 0);
    EXPECT_EQ(member->hitRecord.hitEffect, 8);
    // The attacker is still set, so the marker did not close the record either.
    EXPECT_EQ(member->hitRecord.attackerId, member->id);
}

TEST_F(EventExecBtlCharaTest, TheMarkerWaitHoldsUntilTheHitScriptIsDone) {
    // The manager's answer, as the game modes ask it (done starts false).
    const auto done = [this] {
        // Starts false so that a true result must have been written by the manager.
        bool answer = false;
        EXPECT_TRUE(mgr().queryWait({0x70000004, BtlCharaMgr::kActorId}, answer));
        return answer;
    };
    EXPECT_FALSE(done());
    // Other markers leave it waiting, and so does another character's.
    ASSERT_TRUE(run({kMarker, BtlCharaMgr::kActorId, 1}));
    ASSERT_TRUE(run({kMarker, BtlCharaMgr::kActorId, 3}));
    ASSERT_TRUE(run({kMarker, monster->charaNo(), 2}));
    EXPECT_FALSE(done());
    ASSERT_TRUE(run({kMarker, BtlCharaMgr::kActorId, 2}));
    EXPECT_TRUE(done());
    // The next action starts it over.
    mgr().activeChara = member;
    mgr().resetForAction();
    EXPECT_FALSE(done());
    // A wait nobody is named by is not answered.
    bool answer = false;
    // No character has the number 77, so the query itself is refused, which differs from an answer
    // of not done.
    EXPECT_FALSE(mgr().queryWait({0x70000004, 77}, answer));
}

TEST_F(EventExecBtlCharaTest, RoutesTheHitRecordToTheActorFirstAndTheCharaCommandsBySpecialId) {
    // The twin acts: 10000 becomes its number, 10001 in word 4 the target's id, and the twin
    // (after the first monster in the list) takes it.
    mgr().actor = twin;
    mgr().target = member;
    EventCommand record{0x78000008, BtlCharaMgr::kActorId, 0, 12, BtlCharaMgr::kTargetId};
    ASSERT_TRUE(mgr().dispatchEventCommand(record));
    // Dispatch rewrites the caller's command in place, which is why these commands are named
    // variables.
    EXPECT_EQ(record[1], twin->charaNo());
    EXPECT_EQ(record[4], member->id);
    mgr().runQueue(0.0f);
    EXPECT_EQ(twin->hitRecord.actionId, 12);
    EXPECT_EQ(twin->hitRecord.targetId, member->id);
    EXPECT_EQ(twin->hitRecord.attackerId, twin->id);
    // The monster shares the twin's number but must not have run the command as well.
    EXPECT_EQ(monster->hitRecord.actionId, 0);
    // 10001 in word 1 stays and nobody of that number is there; 10000 in word 4 stays.
    EventCommand other{0x78000008, BtlCharaMgr::kTargetId, 0, 13, BtlCharaMgr::kActorId};
    // For the hit record each special id is replaced only in its own place: the actor in word 1,
    // the target in word 4.
    EXPECT_FALSE(mgr().dispatchEventCommand(other));
    EXPECT_EQ(other[1], BtlCharaMgr::kTargetId);
    EXPECT_EQ(other[4], BtlCharaMgr::kActorId);
    // Without an actor nothing is replaced.
    mgr().actor = nullptr;
    EventCommand lone{0x78000008, BtlCharaMgr::kActorId, 0, 13, BtlCharaMgr::kTargetId};
    EXPECT_FALSE(mgr().dispatchEventCommand(lone));
    EXPECT_EQ(lone[1], BtlCharaMgr::kActorId);

    // The character group by special id: the named twin, by number the first of the row.
    mgr().target = twin;
    // A special id reaches the twin although the monster with the same number comes first in the
    // list.
    ASSERT_TRUE(run({0x73000048, BtlCharaMgr::kTargetId, 4}));
    EXPECT_EQ(twin->stance, 4);
    EXPECT_EQ(monster->stance, 0);
    // The twin's plain number no longer tells the two apart, so the first in the list takes it.
    ASSERT_TRUE(run({0x73000048, twin->charaNo(), 5}));
    EXPECT_EQ(monster->stance, 5);
    EXPECT_EQ(twin->stance, 4);
    mgr().slots[3] = twin;
    // The first slot id plus 3 names whoever stands in manager slot 3.
    ASSERT_TRUE(run({0x73000048, BtlCharaMgr::kFirstEventSlotId + 3, 6}));
    EXPECT_EQ(twin->stance, 6);
    // A named character that refuses (inactive) leaves it to the list.
    twin->stateFlags[kBtlFlagActive] = 0;
    // The target id still becomes the twin's number. The twin refuses it, and the search by number
    // then finds the active monster.
    ASSERT_TRUE(run({0x73000048, BtlCharaMgr::kTargetId, 7}));
    EXPECT_EQ(monster->stance, 7);
    EXPECT_EQ(twin->stance, 6);
}

TEST_F(EventExecBtlCharaTest, AnswersTheValueQueries) {
    member->sceneChara->setPosition({0.0f, 0.0f, 0.0f, 0.0f});
    // The member's yaw of 0.75 and the effect's of -0.5 differ, so each answer shows whose facing
    // was used.
    member->sceneChara->setYaw(0.75f);
    BtlChara* effect = mgr().findById(member->launchEffect(300, {0.0f, 0.0f, 0.0f, 0.0f}));
    ASSERT_NE(effect, nullptr);
    effect->sceneChara->setYaw(-0.5f);
    mgr().third = twin;
    struct Case {
        const char* what;
        Vector4 target;  // the target's position
        float angle;
    };
    // The angle is measured from the z axis towards x and ignores height: (3, 9, 0) gives pi/2 and
    // (-1, 0, -1) gives -3 pi/4. With no horizontal distance there is no direction, and the facing
    // is the answer.
    const Case angles[] = {
        {"straight ahead", {0.0f, 0.0f, 5.0f, 0.0f}, 0.0f},
        {"to the right", {3.0f, 9.0f, 0.0f, 0.0f}, kPi / 2},
        {"to the left", {-3.0f, 0.0f, 0.0f, 0.0f}, -kPi / 2},
        {"behind, left", {-1.0f, 0.0f, -1.0f, 0.0f}, -3 * kPi / 4},
        {"behind", {0.0f, 0.0f, -2.0f, 0.0f}, kPi},
        {"at the same spot: the actor's facing", {0.0f, 4.0f, 0.0f, 0.0f}, 0.75f},
    };
    for (const Case& c : angles) {
        SCOPED_TRACE(c.what);
        monster->sceneChara->setPosition(c.target);
        // The tolerance allows for rounding in the angle computation.
        EXPECT_NEAR(query({0x76000008}).position(0), c.angle, 1e-5f);
    }
    // The facing: the actor's own, or its owner's when it has one.
    EXPECT_FLOAT_EQ(query({0x76000014}).position(0), 0.75f);
    mgr().actor = effect;
    // The actor is now the effect, which has an owner, so the member's 0.75 is returned and not
    // -0.5.
    EXPECT_FLOAT_EQ(query({0x76000014}).position(0), 0.75f);
    // The direction is measured from the actor itself: here at the target's spot.
    EXPECT_FLOAT_EQ(query({0x76000008}).position(0), -0.5f);
    mgr().actor = member;

    const std::int32_t effectNo = effect->charaNo();
    EXPECT_EQ(query({0x76000002, 1, monster->id}).object, monster->sceneChara);
    // No character has id 91, so there is no object to answer with.
    query({0x76000002, 1, 91}, false);
    EXPECT_EQ(query({0x76000004}).list,
              (std::vector<std::int32_t>{BtlCharaMgr::kActorId, BtlCharaMgr::kTargetId,
                                         BtlCharaMgr::kThirdId, BtlCharaMgr::kLaunchedId}));
    // From id to character number; an unknown id gives -1.
    EXPECT_EQ(query({0x76000005, twin->id}).value(), twin->charaNo());
    EXPECT_EQ(query({0x76000005, 91}).value(), -1);
    // The special id of the launched character gives the effect's number, while values that name
    // nobody, 10005 and 42, come back unchanged.
    EXPECT_EQ(query({0x76000006, BtlCharaMgr::kLaunchedId}).value(), effectNo);
    EXPECT_EQ(query({0x76000006, 10005}).value(), 10005);
    EXPECT_EQ(query({0x76000006, 42}).value(), 42);
    // The opposite direction: a special id or a number gives the character's id, and -1 when
    // nobody matches.
    EXPECT_EQ(query({0x76000007, BtlCharaMgr::kThirdId}).value(), twin->id);
    EXPECT_EQ(query({0x76000007, effectNo}).value(), effect->id);
    EXPECT_EQ(query({0x76000007, 10005}).value(), -1);
    // Without an actor the direction and facing are not answered; nor without a record.
    mgr().actor = nullptr;
    query({0x76000008}, false);
    query({0x76000014}, false);
    EXPECT_FALSE(mgr().queryValue({0x76000007, 0}, nullptr));
    // Other queries go to the characters' receivers: nobody answers this one.
    query({0x76000003, 0}, false);
}

}  // namespace
}  // namespace event_exec_btl_chara_test
