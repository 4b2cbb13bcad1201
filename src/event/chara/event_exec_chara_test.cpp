// The character's event receiver: acceptance, waits and queries, the immediate field additions,
// and the time, motion, placement, rotation, scale, colour and look-at rows with their defaults,
// units and completion tests, on a scene mode of a real game-mode manager.
#include "event/chara/event_exec_chara.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "app/modes/core/event_query_result.h"
#include "app/modes/game_mode_manager.h"
#include "camera/camera_event_services.h"
#include "event/camera_services.h"
#include "event/chara/chara.h"
#include "event/chara/chara_test_support.h"
#include "event/script/event_targets.h"
#include "event/script/scene_mode_test_support.h"

namespace event_exec_chara_test {

using chara_event_test::CharaEventTest;
using chara_event_test::kTestChara;

// Radians per degree. The rotation and look rows take whole degrees while the transforms hold
// radians, so expected values are written as degrees times this, for instance 90 * kDeg = 1.5708.
constexpr float kDeg = 0.017453292f;
// Motion ids, tied to their clip names by setMotionColumn in SetUp. An id needs that entry to
// play: 145, which has none, is used below as the id outside the table.
constexpr std::int32_t kWalk = 7;
constexpr std::int32_t kRun = 8;
constexpr std::int32_t kJump = 9;
constexpr std::int32_t kOther = 9;  // character id of the target character
// Key into the scene content's points. Commands name such a point with target kind 4 followed by
// this id. It shares the value 7 with kWalk without conflict, because the two stand in different
// operand positions.
constexpr std::int32_t kPointId = 7;

// Builds a command from raw words: word 0 is the code, word 1 the character id, operands start at
// word 2. The length matters as much as the values, since a missing word selects a default that
// can differ from an explicit 0. Tests of defaults therefore shorten the list and don't pad it.
EventCommand words(std::initializer_list<std::int32_t> list) {
    EventCommand out;
    for (std::int32_t w : list) out.push_back(w);
    return out;
}

// Compares x, y and z and leaves w out, so the colour tests check w on their own. The tolerance
// absorbs rounding from the degree conversion and from the trigonometry behind yaw and direction.
void expectVec(const Vector4& got, float x, float y, float z) {
    EXPECT_NEAR(got.x, x, 1e-4f);
    EXPECT_NEAR(got.y, y, 1e-4f);
    EXPECT_NEAR(got.z, z, 1e-4f);
}

void expectVec3(const vantor::Vector3& got, float x, float y, float z) {
    EXPECT_NEAR(got.x, x, 1e-4f);
    EXPECT_NEAR(got.y, y, 1e-4f);
    EXPECT_NEAR(got.z, z, 1e-4f);
}

// Fixture with one character registered in a scene mode. Most tests call the receiver directly
// through run() and finished(); the last one goes through the scene. The manager and modes are
// owned here, while scene, chara and exec are plain pointers that stay usable only as long as what
// they point into.
class EventExecCharaTest : public CharaEventTest {
protected:
    void SetUp() override {
        CharaEventTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so the failure has to be
        // tested here before anything is built on a half-prepared base.
        if (HasFatalFailure()) return;
        setMotionColumn(kWalk, "walk");
        setMotionColumn(kRun, "run");
        setMotionColumn(kJump, "jump");
        manager = std::make_unique<GameModeManager>();
        modes = std::make_unique<scene_modes::SceneModes>(*manager, GAME_MODE_TYPE_INFO_QUEST);
        scene = modes->add(0);
        ASSERT_NE(scene, nullptr);
        chara = makeChara();
        chara->createEventExecs();
        exec = chara->currentEventExec();
        ASSERT_NE(exec, nullptr);
        // Lists the character in the scene content. The tests that look it up with
        // findEventCharacter or send commands through the scene depend on this entry; the ones
        // that call exec directly do not.
        modes->content().charas.push_back(chara);
    }
    // Takes things down in the reverse order of SetUp. The modes were built on a reference to the
    // manager, so they must go before it, and the base fixture goes last.
    void TearDown() override {
        modes.reset();
        manager.reset();
        CharaEventTest::TearDown();
    }

    // A second character answering queries of kind 1 for kOther.
    Chara* addOther() {
        // The second character gets its own receivers and its own place in the content, so
        // commands that name kind 1 and this id can read its position and rotation. The content
        // list keeps it; the fixture has no member for it.
        Chara* other = makeChara(kOther);
        other->createEventExecs();
        modes->content().charas.push_back(other);
        return other;
    }
    // Calls execute directly, passing by acceptsCommand and the queue. A row's effect is therefore
    // visible at once, and a wait row does not hold back the calls after it.
    bool run(std::initializer_list<std::int32_t> list) { return exec->execute(words(list)); }
    // Asks for completion with the same words a queued command would carry. With the default dt of
    // 0 no time passes in the question. For some rows the question itself moves the command on, as
    // the automatic loops show.
    bool finished(std::initializer_list<std::int32_t> list, float dt = 0.0f) {
        return exec->isFinished(dt, words(list));
    }
    // Fetches the current play state anew at each use, since starting another motion can change
    // which state is current. It is a writable reference: tests set finished on it to stand for a
    // motion reaching its end without advancing time.
    vantor::MotionPlayState& state() { return chara->motionController.current(); }

    std::unique_ptr<GameModeManager> manager;
    std::unique_ptr<scene_modes::SceneModes> modes;
    scene_modes::SceneTestMode* scene = nullptr;
    Chara* chara = nullptr;
    EventExecChara* exec = nullptr;
};

// ---- Acceptance, waits and queries ------------------------------------------------------------

TEST_F(EventExecCharaTest, AcceptsItsRangeLessTheRefusedCodesForItsOwnId) {
    struct Case {
        std::int32_t code;
        std::int32_t id;
        bool accepted;
    };
    // Codes on both sides of the limits: 0x73000003 and 0x73000091 are taken, 0x73000002 and
    // 0x73000092 are not. The same code with id 6 is refused, so code and id must both fit.
    // 0x7800000a is taken although it lies outside the range.
    std::vector<Case> cases = {
        {0x73000003, kTestChara, true},  {0x73000047, kTestChara, true},
        {0x7300004e, kTestChara, true},  {0x73000083, kTestChara, true},
        {0x73000085, kTestChara, true},  {0x73000091, kTestChara, true},
        {0x73000092, kTestChara, false}, {0x73000002, kTestChara, false},
        {0x73000001, kTestChara, false}, {0x73000003, 6, false},
        {0x7800000a, kTestChara, true},  {0x7800000a, 6, false},
        {0x74000003, kTestChara, false}, {0x70000003, kTestChara, false},
    };
    // Codes that lie between the two limits and are refused all the same. A plain range comparison
    // would let them through, so they are checked one by one.
    for (std::int32_t code :
         {0x7300001f, 0x73000020, 0x73000032, 0x73000048, 0x73000049, 0x7300004a, 0x7300004b,
          0x7300004c, 0x7300004d, 0x73000050, 0x73000051, 0x73000062, 0x73000069, 0x73000079,
          0x7300007c, 0x7300007f, 0x73000084})
        cases.push_back({code, kTestChara, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << " id " << std::dec << c.id);
        EXPECT_EQ(exec->acceptsCommand(words({c.code, c.id})), c.accepted);
    }
    // Without the id word nothing is taken.
    EXPECT_FALSE(exec->acceptsCommand(words({0x73000003})));

    // 0x75f00007 for this id empties the queue and its wait time and is refused; for another id
    // the queue stays.
    exec->queue.push(words({0x73000003, kTestChara, 100}));
    exec->queue.waitTime = 2.0f;
    // The answer is false for the other id and for the own id alike, so the return value does not
    // tell whether the queue was cleared. The queue and its wait time have to be read afterwards.
    EXPECT_FALSE(exec->acceptsCommand(words({0x75f00007, 6})));
    EXPECT_EQ(exec->queue.size(), 1u);
    EXPECT_FALSE(exec->acceptsCommand(words({0x75f00007, kTestChara})));
    EXPECT_TRUE(exec->queue.isEmpty());
    // A wait time of -1 means that no wait is armed. A time left standing at 2.0 would still
    // belong to the command that was just dropped.
    EXPECT_EQ(exec->queue.waitTime, -1.0f);

    // With a parent the root queue is the one cleared.
    EventExec root;
    // Makes the receiver a child of a local root. Both queues then get one command, so the test
    // can tell which of the two is emptied.
    exec->parent = &root;
    root.queue.push(words({0x73000006, kTestChara}));
    exec->queue.push(words({0x73000006, kTestChara}));
    EXPECT_FALSE(exec->acceptsCommand(words({0x75f00007, kTestChara})));
    EXPECT_TRUE(root.queue.isEmpty());
    EXPECT_EQ(exec->queue.size(), 1u);
    // root lives on this function's stack and ends before TearDown destroys the receiver, so the
    // pointer to it must not be left behind.
    exec->parent = nullptr;
}

TEST_F(EventExecCharaTest, TheCharacterWaitHoldsWhileTheQueueHasCommandsAndRaisesTheWaitFlags) {
    // The wait is recognised by its code together with the id. Another id, a missing id word or
    // another code all give false.
    EXPECT_TRUE(exec->waitsOnCommand(words({0x70000003, kTestChara})));
    EXPECT_FALSE(exec->waitsOnCommand(words({0x70000003, 6})));
    EXPECT_FALSE(exec->waitsOnCommand(words({0x70000003})));
    EXPECT_FALSE(exec->waitsOnCommand(words({0x73000006, kTestChara})));

    const EventCommand wait = words({0x70000003, kTestChara});
    // With an empty queue the character is idle and the wait flags stay at 0. This is the baseline
    // for the raised flags below.
    EXPECT_TRUE(exec->isIdle(wait));
    EXPECT_EQ(chara->getEventWait(0), 0);
    EXPECT_EQ(chara->getEventWait(1), 0);

    EventExec root;
    exec->parent = &root;
    root.queue.push(words({0x73000006, kTestChara}));
    // Other commands are idle whatever the queue holds.
    EXPECT_TRUE(exec->isIdle(words({0x73000006, kTestChara})));
    EXPECT_EQ(chara->getEventWait(0), 0);
    // The question has a side effect: when the wait has to hold, isIdle also raises the
    // character's event wait flags 0 and 1. The queue that counts is the root's, since the
    // receiver's own queue is empty here.
    EXPECT_FALSE(exec->isIdle(wait));
    EXPECT_EQ(chara->getEventWait(0), 1);
    EXPECT_EQ(chara->getEventWait(1), 1);
    bool done = false;
    // Two answers come back: the return value says that the wait belongs to this receiver, and
    // done says whether it is over. The return is true both while waiting and afterwards, so a
    // caller has to read done.
    EXPECT_TRUE(exec->queryWait(wait, done));
    EXPECT_FALSE(done);
    root.queue.clear();
    EXPECT_TRUE(exec->queryWait(wait, done));
    EXPECT_TRUE(done);
    exec->parent = nullptr;
}

TEST_F(EventExecCharaTest, AnswersTheCharacterQueryForKindsOneThreeAndFive) {
    // Runs one step past the answered kinds on both sides, 0 and 6, and over the gaps 2 and 4, so
    // a test written as a range from 1 to 5 would fail here.
    for (std::int32_t kind = 0; kind <= 6; ++kind) {
        SCOPED_TRACE(kind);
        const bool expected = kind == 1 || kind == 3 || kind == 5;
        EXPECT_EQ(isCharaQueryKind(kind), expected);
        EXPECT_EQ(exec->answersQuery(words({0x76000002, kind, kTestChara})), expected);
    }
    // A query needs all three words and the own id. Short commands are refused, not filled with
    // defaults as the action rows are.
    EXPECT_FALSE(exec->answersQuery(words({0x76000002, 1, 6})));
    EXPECT_FALSE(exec->answersQuery(words({0x76000002, 1})));
    EXPECT_FALSE(exec->answersQuery(words({0x76000002})));
    EXPECT_FALSE(exec->answersQuery(words({0x76000003, 1, kTestChara})));

    EventQueryResult result;
    EXPECT_TRUE(exec->answerQuery(words({0x76000002, 1, kTestChara}), &result));
    EXPECT_EQ(result.object, chara);
    EventQueryResult other;
    // A refused query leaves the result as it was, so object is still null. Callers can start from
    // a fresh result and test the pointer.
    EXPECT_FALSE(exec->answerQuery(words({0x76000003, 1, kTestChara}), &other));
    EXPECT_EQ(other.object, nullptr);

    // Through the manager, as the event targets ask.
    EXPECT_EQ(findEventCharacter(1, kTestChara), chara);
    EXPECT_EQ(findEventCharacter(5, kTestChara), chara);
    EXPECT_EQ(findEventCharacter(2, kTestChara), nullptr);
    EXPECT_EQ(findEventCharacter(1, 6), nullptr);
}

// ---- Immediate commands -----------------------------------------------------------------------

TEST_F(EventExecCharaTest, FieldAdditionsSetTheRotationThenPlayTheMotionAfterTheLastRotationWord) {
    motionPackage(kWalk, 5.0f);
    motionPackage(kRun, 5.0f);
    // Gives division 0 a closed range of 1 to 2 s without looping. The command below must replace
    // all of it, which would not show if the division were already open.
    divisions(kWalk)[0] = {1.0f, 2.0f, false};

    // Three refusals: no id word, another character's id, and a code that execute handles but
    // executeNow does not.
    EXPECT_FALSE(exec->executeNow(words({0x71000004})));
    EXPECT_FALSE(exec->executeNow(words({0x71000004, 6, 0, 0, 0, 0, 0, 0, 90})));
    EXPECT_FALSE(exec->executeNow(words({0x73000017, kTestChara, 10, 20, 30})));

    // All three rotation words, then motion, blend in hundredths of a second, loop.
    ASSERT_TRUE(exec->executeNow(
        words({0x71000004, kTestChara, 0, 0, 0, 0, 0, 0, 90, 180, -90, kWalk, 300, 1})));
    // Words 2 to 7 are not rotation; words 8, 9 and 10 are x, y and z in degrees. Word 11 is the
    // motion, word 12 the blend, word 13 the loop.
    expectVec(chara->transforms[0].rotation, 90 * kDeg, 180 * kDeg, -90 * kDeg);
    EXPECT_TRUE(chara->moved);
    EXPECT_EQ(chara->getCurrentMotion(), kWalk);
    EXPECT_EQ(chara->getMotionDiv(), 0);
    EXPECT_FLOAT_EQ(chara->motionController.blendDuration(), 3.0f);
    // The division's range gives way to the open range from time 0.
    EXPECT_FLOAT_EQ(state().start, -1.0f);
    EXPECT_FLOAT_EQ(state().end, -1.0f);
    EXPECT_FLOAT_EQ(state().frame, 0.0f);
    EXPECT_TRUE(state().loop);

    // Rotation words run on to word 10 and the motion follows them: with fewer words the
    // motion words are all missing.
    ASSERT_TRUE(
        exec->executeNow(words({0x71000028, kTestChara, 0, 0, 0, 0, 0, 0, 0, 0, 0, kRun, 0, 0})));
    // Here the three rotation words are 0 and kRun stands in word 11, so it is read as the motion.
    // With blend 0 the new motion starts without keeping the old one for a cross-fade.
    EXPECT_EQ(chara->getCurrentMotion(), kRun);
    EXPECT_FALSE(state().loop);
    EXPECT_EQ(chara->motionController.previous().motion, -1);  // no blend
    // The 8 stands in word 9 and is read as 8 degrees of y rotation, although it equals kRun.
    // Position alone decides what a word means, so the motion falls back to 0.
    ASSERT_TRUE(exec->executeNow(words({0x71000028, kTestChara, 0, 0, 0, 0, 0, 0, 45, 8})));
    expectVec(chara->transforms[0].rotation, 45 * kDeg, 8 * kDeg, 0.0f);
    EXPECT_EQ(chara->getCurrentMotion(), -1);  // motion 0: no clip
    // Puts kRun back, so that the next check can tell "left as it was" from "stopped".
    ASSERT_TRUE(exec->executeNow(words({0x71000028, kTestChara, 0, 0, 0, 0, 0, 0, 0, 0, 0, kRun})));

    // A motion id outside the table plays nothing.
    ASSERT_TRUE(
        exec->executeNow(words({0x71000004, kTestChara, 0, 0, 0, 0, 0, 0, 0, 30, 0, 145, 0, 1})));
    expectVec(chara->transforms[0].rotation, 0.0f, 30 * kDeg, 0.0f);
    // An id outside the table differs from motion 0: it leaves the running motion alone, while
    // motion 0 ends with no current motion (-1). The rotation is applied in both cases.
    EXPECT_EQ(chara->getCurrentMotion(), kRun);

    // Two words: rotation zero and motion 0, which has no clip.
    ASSERT_TRUE(exec->executeNow(words({0x71000004, kTestChara})));
    expectVec(chara->transforms[0].rotation, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(chara->getCurrentMotion(), -1);

    // 0x7800000a: taken and nothing done.
    chara->transforms[0].rotation.y = 1.0f;
    // The rotation was set to 1.0 just before, so a write by this command, even of zero, would
    // show.
    EXPECT_TRUE(exec->executeNow(words({0x7800000a, kTestChara, 1, 2, 3})));
    EXPECT_FLOAT_EQ(chara->transforms[0].rotation.y, 1.0f);
}

TEST_F(EventExecCharaTest, RefusedAndOutOfRangeCodesAreNotExecuted) {
    for (std::int32_t code :
         {0x7300001f, 0x73000020, 0x73000032, 0x73000048, 0x73000049, 0x7300004a, 0x7300004b,
          0x7300004c, 0x7300004d, 0x73000050, 0x73000051, 0x73000062, 0x73000069, 0x73000079,
          0x7300007c, 0x73000001, 0x73000002, 0x73000093, 0x70000003, 0x7800000a}) {
        SCOPED_TRACE(testing::Message() << std::hex << code);
        // execute refuses by itself and does not rely on acceptsCommand having run first.
        // 0x7800000a is in this list although acceptsCommand and executeNow both take it, because
        // it is not a row of execute.
        EXPECT_FALSE(exec->execute(words({code, kTestChara, 1, 2, 3})));
    }
    // An empty command has no word 0 to read a code from, and it must be refused before any word
    // is looked at.
    EXPECT_FALSE(exec->execute(EventCommand{}));
    // The handled-and-ignored codes answer true and change nothing.
    for (std::int32_t code :
         {0x73000011, 0x73000013, 0x7300001d, 0x73000025, 0x73000037, 0x73000078}) {
        SCOPED_TRACE(testing::Message() << std::hex << code);
        EXPECT_TRUE(exec->execute(words({code, kTestChara})));
        // These codes act as wait rows in the later tests: execute does nothing and the work lies
        // in isFinished. With no fade, movement or curve running they are finished at once, which
        // keeps a queue from stalling on them.
        EXPECT_TRUE(exec->isFinished(0.0f, words({code, kTestChara})));
    }
}

// ---- Time and motion ----------------------------------------------------------------------------

TEST_F(EventExecCharaTest, TimeWaitArmsTheQueueTimerOnceAndFinishesWhenItRunsOut) {
    ASSERT_TRUE(exec->dispatchStart(words({0x73000003, kTestChara, 50})));
    exec->runQueue(0.2f);
    // The time 50 is in hundredths, so 0.5 s is armed, and the same pass already takes its 0.2 s
    // off: 0.5 - 0.2 = 0.3.
    EXPECT_NEAR(exec->queue.waitTime, 0.3f, 1e-5f);
    EXPECT_EQ(exec->queue.size(), 1u);
    // Held at the head: not executed again, so the time is not re-armed.
    exec->runQueue(0.2f);
    // 0.3 - 0.2 = 0.1. Had the command been executed a second time, the timer would stand at 0.3
    // again and the queue would never get past it.
    EXPECT_NEAR(exec->queue.waitTime, 0.1f, 1e-5f);
    exec->runQueue(0.2f);
    // The third pass takes 0.2 from the remaining 0.1. The time runs out, the command leaves the
    // queue and the timer goes back to -1.
    EXPECT_TRUE(exec->queue.isEmpty());
    EXPECT_EQ(exec->queue.waitTime, -1.0f);

    // A missing time finishes at the first test.
    ASSERT_TRUE(exec->dispatchStart(words({0x73000003, kTestChara})));
    exec->runQueue(0.0f);
    EXPECT_TRUE(exec->queue.isEmpty());
}

TEST_F(EventExecCharaTest, MotionRowsPlayWithTheirBlendUnitsRangesAndLoop) {
    motionPackage(kWalk, 5.0f);
    motionPackage(kRun, 5.0f);
    motionPackage(kJump, 5.0f);
    // Two divisions with distinct ranges and opposite loop flags, so the checks can tell which one
    // was played and whether its loop flag was kept or replaced.
    divisions(kWalk)[3] = {2.0f, 3.0f, true};
    divisions(kWalk)[4] = {1.0f, 1.5f, false};
    // A leftover entry, put in so that emptying the queue can be seen. It is put back before the
    // other rows that are expected to clear it.
    chara->motionQueue.push_back({kRun, 0, 0.0f});

    // Blend 300 in frame hundredths is 0.1 s; the queue is emptied.
    ASSERT_TRUE(run({0x73000005, kTestChara, kWalk, 3, 300}));
    EXPECT_EQ(chara->getCurrentMotion(), kWalk);
    EXPECT_EQ(chara->getMotionDiv(), 3);
    // Blend units differ between rows. Here 300 means 3.00 frames, and at 30 frames a second that
    // is 0.1 s; the next row reads the same 300 as 3.00 s.
    EXPECT_FLOAT_EQ(chara->motionController.blendDuration(), 0.1f);
    EXPECT_FLOAT_EQ(state().start, 2.0f);
    EXPECT_TRUE(chara->motionQueue.empty());

    // The loop form: blend 300 in hundredths of a second is 3 s, division 0, open range.
    chara->motionQueue.push_back({kRun, 0, 0.0f});
    ASSERT_TRUE(run({0x7300000a, kTestChara, kRun, 300, 0}));
    EXPECT_EQ(chara->getCurrentMotion(), kRun);
    EXPECT_EQ(chara->getMotionDiv(), 0);
    EXPECT_FLOAT_EQ(chara->motionController.blendDuration(), 3.0f);
    // -1 for start and end stands for an open range, where the clip's own limits apply instead of
    // those of a division.
    EXPECT_FLOAT_EQ(state().start, -1.0f);
    EXPECT_FLOAT_EQ(state().end, -1.0f);
    EXPECT_FALSE(state().loop);
    EXPECT_TRUE(chara->motionQueue.empty());
    // Defaults: motion 0 (no clip) plays nothing.
    ASSERT_TRUE(run({0x73000005, kTestChara}));
    EXPECT_EQ(chara->getCurrentMotion(), -1);

    // Division range in frame hundredths; missing words leave the range open.
    ASSERT_TRUE(run({0x73000005, kTestChara, kWalk}));
    ASSERT_TRUE(run({0x73000008, kTestChara, 3000, 6000, 1}));
    // 3000 is 30.00 frames, so 30 / 30 = 1 s, and 6000 gives 2 s. The frame field is in seconds as
    // well and jumps to the new start.
    EXPECT_FLOAT_EQ(state().start, 1.0f);
    EXPECT_FLOAT_EQ(state().end, 2.0f);
    EXPECT_FLOAT_EQ(state().frame, 1.0f);
    EXPECT_TRUE(state().loop);
    ASSERT_TRUE(run({0x73000008, kTestChara}));
    EXPECT_FLOAT_EQ(state().start, -1.0f);
    EXPECT_FLOAT_EQ(state().end, -1.0f);
    // With an open range the position goes to 0 and not to the start value, which is -1 here and
    // would be no valid time.
    EXPECT_FLOAT_EQ(state().frame, 0.0f);
    EXPECT_FALSE(state().loop);

    // Another division of the current motion.
    ASSERT_TRUE(run({0x7300000d, kTestChara, 4, 1}));
    EXPECT_EQ(chara->getMotionDiv(), 4);
    EXPECT_FLOAT_EQ(state().start, 1.0f);
    EXPECT_FLOAT_EQ(state().end, 1.5f);
    // Division 4 was set up with loop false, so the true seen here comes from the command's last
    // operand.
    EXPECT_TRUE(state().loop);

    // Direct play by the controller's index: no blend, open range, loop, speed 1.
    chara->motionQueue.push_back({kRun, 0, 0.0f});
    ASSERT_TRUE(run({0x73000007, kTestChara, 1}));
    // The operand is compared with the controller's motion field and not with getCurrentMotion(),
    // because this row takes a controller index and no id from the motion table.
    EXPECT_EQ(state().motion, 1);
    EXPECT_FLOAT_EQ(state().start, -1.0f);
    EXPECT_TRUE(state().loop);
    EXPECT_FLOAT_EQ(state().speed, 1.0f);
    EXPECT_TRUE(chara->motionQueue.empty());
}

TEST_F(EventExecCharaTest, MotionSpeedDefaultsToATenthAndRewindsToTheRangeStart) {
    motionPackage(kWalk, 5.0f);
    ASSERT_TRUE(chara->playMotion(kWalk));
    struct Case {
        std::vector<std::int32_t> operands;
        float speed;
    };
    // Speeds are in hundredths: 250 gives 2.5. Zero, a negative value and a missing word all end
    // at 0.1, so this row can neither stop a motion nor play it backwards.
    const Case cases[] = {{{250}, 2.5f}, {{0}, 0.1f}, {{-50}, 0.1f}, {{}, 0.1f}};
    for (const Case& c : cases) {
        EventCommand cmd = words({0x73000009, kTestChara});
        cmd.insert(cmd.end(), c.operands.begin(), c.operands.end());
        // Start and position are set again in each round, since the row moves the position back to
        // the start and would otherwise leave nothing to see in the next round.
        state().start = 1.5f;
        state().frame = 3.0f;
        ASSERT_TRUE(exec->execute(cmd));
        EXPECT_FLOAT_EQ(state().speed, c.speed);
        EXPECT_FLOAT_EQ(state().frame, 1.5f);
    }
    state().start = -1.0f;
    state().frame = 3.0f;
    ASSERT_TRUE(run({0x73000009, kTestChara, 100}));
    // The open start of -1 is not used as a position; the rewind goes to 0 instead.
    EXPECT_FLOAT_EQ(state().frame, 0.0f);

    // The speed curve: target and factor in hundredths, from the current speed.
    ASSERT_TRUE(run({0x7300000c, kTestChara, 200, 50, 3}));
    // The curve starts at 1.0 because the row just above set the speed to 100 hundredths. Its
    // target of 200 becomes 2.0, and a missing target becomes 1.0, normal speed.
    EXPECT_FLOAT_EQ(chara->speedCurve.startValue(), 1.0f);
    EXPECT_FLOAT_EQ(chara->speedCurve.endValue(), 2.0f);
    EXPECT_EQ(chara->speedCurve.easing(), 3);
    EXPECT_TRUE(chara->speedCurve.isRunning());
    ASSERT_TRUE(run({0x7300000c, kTestChara}));
    EXPECT_FLOAT_EQ(chara->speedCurve.endValue(), 1.0f);
}

TEST_F(EventExecCharaTest, AutoLoopPlaysEachDivisionAfterThePreviousEndedUntilTheLast) {
    motionPackage(kWalk, 5.0f);
    // Each division starts at its own number in seconds, so state().start later shows which
    // division's range is in use.
    for (int d = 0; d < 5; ++d)
        divisions(kWalk)[d] = {static_cast<float>(d), static_cast<float>(d) + 0.5f, false};
    chara->motionQueue.push_back({kRun, 0, 0.0f});
    // Operands are the motion, the first division 2, the last division 4 and the blend, which is
    // in frame hundredths: 300 gives 3 frames or 0.1 s.
    const EventCommand cmd = words({0x7300000b, kTestChara, kWalk, 2, 4, 300});
    ASSERT_TRUE(exec->execute(cmd));
    EXPECT_TRUE(chara->motionQueue.empty());
    EXPECT_EQ(chara->getMotionDiv(), 2);
    EXPECT_FLOAT_EQ(chara->motionController.blendDuration(), 0.1f);
    EXPECT_FALSE(state().loop);
    // Still running: nothing moves on.
    EXPECT_FALSE(exec->isFinished(0.0f, cmd));
    EXPECT_EQ(chara->getMotionDiv(), 2);
    for (std::int32_t next : {3, 4}) {
        state().finished = true;
        // isFinished drives the sequence. When the current division has ended it starts the next
        // one and still answers false, so the command must keep being asked. Division 3 plays
        // once; division 4, the last, is started as a loop.
        EXPECT_FALSE(exec->isFinished(0.0f, cmd));
        EXPECT_EQ(chara->getCurrentMotion(), kWalk);
        EXPECT_EQ(chara->getMotionDiv(), next);
        EXPECT_FLOAT_EQ(state().start, static_cast<float>(next));
        EXPECT_EQ(state().loop, next == 4);
    }
    // True without another finished mark: the last division loops and has no end to wait for, so
    // reaching it completes the command while the motion plays on.
    EXPECT_TRUE(exec->isFinished(0.0f, cmd));

    // The same first and last division loops at once and is finished.
    ASSERT_TRUE(run({0x7300000b, kTestChara, kWalk, 1, 1}));
    EXPECT_TRUE(state().loop);
    EXPECT_TRUE(finished({0x7300000b, kTestChara, kWalk, 1, 1}));

    // The offset form moves the divisions of the current motion.
    const EventCommand offset = words({0x7300000e, kTestChara, 0, 2});
    ASSERT_TRUE(exec->execute(offset));
    EXPECT_EQ(chara->getMotionDiv(), 0);
    EXPECT_FALSE(state().loop);
    state().finished = true;
    EXPECT_FALSE(exec->isFinished(0.0f, offset));
    EXPECT_EQ(chara->getMotionDiv(), 1);
    EXPECT_FLOAT_EQ(state().start, 1.0f);
    // The single finished mark set above serves for both steps: the second call goes on to
    // division 2 without a new one. The form that names a motion was given a mark for every step
    // above.
    EXPECT_FALSE(exec->isFinished(0.0f, offset));
    EXPECT_EQ(chara->getMotionDiv(), 2);
    EXPECT_TRUE(state().loop);
    EXPECT_TRUE(exec->isFinished(0.0f, offset));
}

TEST_F(EventExecCharaTest, AutoLoopsOnACharacterThatPlaysNothingFinishAtOnce) {
    // A separate character with no motion playing and no package loaded. The fixture's chara is
    // left out, and the calls go to the new character's own receiver.
    Chara* bare = makeChara(kTestChara, -1);
    bare->createEventExecs();
    EventExecChara* bareExec = bare->currentEventExec();
    const EventCommand loop = words({0x7300000b, kTestChara, kWalk, 0, 3});
    ASSERT_TRUE(bareExec->execute(loop));
    // The sequence 0 to 3 would normally wait for three divisions to end. With nothing playing, no
    // end would ever come, so the command has to report itself finished or it would block the
    // queue.
    EXPECT_TRUE(bareExec->isFinished(0.0f, loop));
    const EventCommand offset = words({0x7300000e, kTestChara, 0, 3});
    ASSERT_TRUE(bareExec->execute(offset));
    EXPECT_TRUE(bareExec->isFinished(0.0f, offset));
}

TEST_F(EventExecCharaTest, MotionWaitEndsWithTheMotion) {
    const EventCommand wait = words({0x73000006, kTestChara});
    chara->motionQueue.push_back({kRun, 0, 0.0f});
    // Executing the wait first drops the queued motions. It therefore waits for the motion now
    // playing and not for others lined up behind it.
    ASSERT_TRUE(exec->execute(wait));
    EXPECT_TRUE(chara->motionQueue.empty());
    EXPECT_TRUE(exec->isFinished(0.0f, wait));  // no motions
    motionPackage(kWalk, 5.0f);
    ASSERT_TRUE(chara->playMotion(kWalk));
    EXPECT_FALSE(exec->isFinished(0.0f, wait));
    state().finished = true;
    EXPECT_TRUE(exec->isFinished(0.0f, wait));
}

TEST_F(EventExecCharaTest, QueueLoadAndSegmentRows) {
    motionPackage(kWalk, 5.0f);
    motionPackage(kRun, 5.0f);
    motionPackage(kJump, 5.0f);
    // Queued only once the model is ready.
    ASSERT_TRUE(run({0x73000052, kTestChara, kRun, 2, 150}));
    EXPECT_TRUE(chara->motionQueue.empty());
    // Binding a model is what makes the character active, and the same row then has an effect.
    bindModel(*chara);
    ASSERT_TRUE(chara->active);
    ASSERT_TRUE(run({0x73000052, kTestChara, kRun, 2, 150}));
    ASSERT_TRUE(run({0x73000052, kTestChara, kWalk}));
    ASSERT_EQ(chara->motionQueue.size(), 2u);
    EXPECT_EQ(chara->motionQueue[0].motion, kRun);
    EXPECT_EQ(chara->motionQueue[0].division, 2);
    // This blend is in hundredths of a second, 150 giving 1.5 s, unlike the frame hundredths of
    // the direct play row. A missing blend is 0, as is a missing division.
    EXPECT_FLOAT_EQ(chara->motionQueue[0].blend, 1.5f);
    EXPECT_EQ(chara->motionQueue[1].division, 0);
    EXPECT_FLOAT_EQ(chara->motionQueue[1].blend, 0.0f);
    // The first queued motion is already the current one, yet it still stands at the front of the
    // queue. An entry is not removed by being started.
    EXPECT_EQ(chara->getCurrentMotion(), kRun);
    ASSERT_TRUE(run({0x73000060, kTestChara, 2}));
    EXPECT_EQ(chara->queueMode, 2);
    ASSERT_TRUE(run({0x73000060, kTestChara}));
    EXPECT_EQ(chara->queueMode, 0);
    ASSERT_TRUE(run({0x73000053, kTestChara}));
    EXPECT_TRUE(chara->motionQueue.empty());

    // Loading without playing.
    EXPECT_FALSE(chara->motionController.hasMotion("c003_jump"));
    ASSERT_TRUE(run({0x7300005f, kTestChara, kJump}));
    EXPECT_TRUE(chara->motionController.hasMotion("c003_jump"));
    // Loading must not disturb what plays: the jump clip is now known to the controller while kRun
    // stays current.
    EXPECT_EQ(chara->getCurrentMotion(), kRun);

    // Segment -1 (the default) and the off row clear the segment request; 8 does nothing.
    for (const EventCommand& cmd :
         {words({0x73000074, kTestChara}), words({0x73000074, kTestChara, -1, 50, 50}),
          words({0x73000075, kTestChara})}) {
        // Set by hand in each round, so that each of the three forms has something to clear. The
        // speed and weight given with segment -1 make no difference.
        chara->motionController.overlay().active = true;
        ASSERT_TRUE(exec->execute(cmd));
        EXPECT_FALSE(chara->motionController.overlay().active);
    }
    chara->motionController.overlay().active = true;
    ASSERT_TRUE(run({0x73000074, kTestChara, 8}));
    EXPECT_TRUE(chara->motionController.overlay().active);
}

TEST_F(EventExecCharaTest, SegmentsPlayTheirFrameRangesOnTheOverlay) {
    motionPackage(kWalk, 5.0f);
    bindModel(*chara);
    // The overlay clip is 12 s long because segment 7, the latest one tested, ends at frame 360,
    // and 360 / 30 = 12 s.
    vantor::VNResourceHandle* overlay = motionPackage(kRun, 12.0f);
    overlay->addRef();
    chara->motionController.setOverlayPackage(overlay);
    // The overlay's motions become available only when the controller accepts its loaded packages,
    // so this has to come before the segment rows.
    ASSERT_TRUE(chara->motionController.acceptLoadedMotions());
    ASSERT_FALSE(chara->motionController.overlayMotions().empty());
    struct Case {
        std::vector<std::int32_t> operands;
        float position, end, speed, weight;
    };
    // Operands are the segment, the speed and the weight, the last two in hundredths with a
    // default of 1.0. Segment 1 runs from frame 54 to 88, which at 30 frames a second is 1.8 s to
    // 2.933 s; {1, 200, 50} plays it at speed 2.0 and weight 0.5.
    const Case cases[] = {
        {{1, 200, 50}, 54.0f / 30.0f, 88.0f / 30.0f, 2.0f, 0.5f},
        {{7}, 327.0f / 30.0f, 360.0f / 30.0f, 1.0f, 1.0f},
        {{0, 100}, 0.0f, 39.0f / 30.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EventCommand cmd = words({0x73000074, kTestChara});
        cmd.insert(cmd.end(), c.operands.begin(), c.operands.end());
        // Starts each round from an empty overlay, so values of the previous segment cannot
        // satisfy the checks.
        chara->motionController.overlay() = {};
        ASSERT_TRUE(exec->execute(cmd));
        const vantor::MotionOverlay& got = chara->motionController.overlay();
        EXPECT_TRUE(got.active);
        EXPECT_FLOAT_EQ(got.position, c.position);
        EXPECT_FLOAT_EQ(got.end, c.end);
        EXPECT_FLOAT_EQ(got.speed, c.speed);
        EXPECT_FLOAT_EQ(got.weight, c.weight);
    }
}

// ---- Position and movement ----------------------------------------------------------------------

TEST_F(EventExecCharaTest, PositionAndMovementRowsReadEventPositions) {
    // The movement reads its end through the camera area's services.
    vantor::EventCameraServices services;
    // Installs the services for the length of this test. It holds their address, so the services
    // object is declared first and is destroyed after it.
    ScopedCameraEventServices scoped(&services);
    modes->content().points[kPointId] = {{300.0f, 10.0f, 400.0f, 1.0f}, 0.0f};
    // A position operand is a kind, an id and a point number, followed by an optional offset of
    // three words. Kind 4 with kPointId reads the entry placed above.
    ASSERT_TRUE(run({0x73000004, kTestChara, 4, kPointId, 0}));
    expectVec(chara->position(), 300.0f, 10.0f, 400.0f);
    EXPECT_TRUE(chara->moved);
    // Kind 0 with an offset: the offset itself.
    ASSERT_TRUE(run({0x73000004, kTestChara, 0, 0, 0, 5, 6, 7}));
    expectVec(chara->position(), 5.0f, 6.0f, 7.0f);

    // Backup and restore.
    ASSERT_TRUE(run({0x7300004e, kTestChara}));
    // Moves the character away and lowers the moved flag, so the restore has to bring back both:
    // the saved position and the mark that the transform changed.
    chara->setPosition({1.0f, 1.0f, 1.0f, 1.0f});
    chara->moved = false;
    ASSERT_TRUE(run({0x7300004f, kTestChara}));
    expectVec(chara->position(), 5.0f, 6.0f, 7.0f);
    EXPECT_TRUE(chara->moved);

    // A movement to the point from the current translation, with its waits.
    const EventCommand moveWait =
        words({0x73000014, kTestChara, 4, kPointId, 0, 0, 0, 0, 0, 0, 100});
    const EventCommand wait = words({0x73000013, kTestChara});
    // The wait is asked before any movement exists and must be over, otherwise a script that waits
    // without moving would hang.
    EXPECT_TRUE(exec->isFinished(0.0f, wait));  // no movement
    ASSERT_TRUE(exec->execute(moveWait));
    MoveData* data = chara->move.getMoveData();
    ASSERT_NE(data, nullptr);
    // The start is the position left by the restore, since the command itself names just the end.
    expectVec(data->getCurrent(), 5.0f, 6.0f, 7.0f);
    expectVec(data->getEnd(), 300.0f, 10.0f, 400.0f);
    EXPECT_TRUE(data->isMoving());
    // The starting row finishes with its own movement, and the separate wait row watches the same
    // movement. Both hold as long as it runs.
    EXPECT_FALSE(exec->isFinished(0.0f, moveWait));
    EXPECT_FALSE(exec->isFinished(0.0f, wait));

    // The notice before the end, in hundredths of a second.
    const EventCommand preWait = words({0x73000015, kTestChara, 50});
    ASSERT_TRUE(exec->execute(preWait));
    EXPECT_FLOAT_EQ(data->getNoticeTime(), 0.5f);
    // Compared with the movement's own pending flag and not with a fixed answer: this wait ends
    // when the notice is given, which can be before the movement itself ends.
    EXPECT_EQ(exec->isFinished(0.0f, preWait), !data->isNoticePending());

    // A new movement replaces the old one; clearing removes it and ends the waits.
    ASSERT_TRUE(run({0x73000012, kTestChara, 0, 0, 0, 0, 0, 0, 0, 0, 100}));
    // Read again from the character, because the new movement replaced the old one and data may no
    // longer be used.
    ASSERT_NE(chara->move.getMoveData(), nullptr);
    expectVec(chara->move.getMoveData()->getEnd(), 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(run({0x73000016, kTestChara}));
    EXPECT_EQ(chara->move.getMoveData(), nullptr);
    // With the movement removed, waits that were started for it are over too. Otherwise clearing a
    // movement would leave them at the head of the queue for good.
    EXPECT_TRUE(exec->isFinished(0.0f, moveWait));
    EXPECT_TRUE(exec->isFinished(0.0f, preWait));
    ASSERT_TRUE(run({0x73000015, kTestChara, 50}));  // no movement: nothing
}

// ---- Rotation
// -------------------------------------------------------------------------------------

TEST_F(EventExecCharaTest, RotationSetRowsTakeDegreesAndTargets) {
    ASSERT_TRUE(run({0x73000017, kTestChara, 90, -45, 180}));
    expectVec(chara->transforms[0].rotation, 90 * kDeg, -45 * kDeg, 180 * kDeg);
    EXPECT_TRUE(chara->moved);
    ASSERT_TRUE(run({0x73000017, kTestChara, 30}));
    // Missing angles are set to 0; the -45 and 180 of the call before are not kept.
    expectVec(chara->transforms[0].rotation, 30 * kDeg, 0.0f, 0.0f);

    Chara* other = addOther();
    other->setPosition({100.0f, 0.0f, 100.0f, 1.0f});
    other->transforms[0].rotation = {0.1f, 0.7f, 0.2f, 0.0f};
    // Toward a placed point above and ahead on the right.
    const Vector4 placed{100.0f, 50.0f, 100.0f, 1.0f};
    modes->content().points[kPointId] = {placed, 0.0f};
    // Expected value taken from the character's own yawTo. The point lies 100 to the side and 100
    // ahead, so the yaw is atan2(100, 100) = 0.7854, and its height of 50 plays no part.
    const Vector4 yaw = chara->yawTo(placed);
    ASSERT_TRUE(run({0x73000018, kTestChara, 4, kPointId, 0}));
    expectVec(chara->transforms[0].rotation, 0.0f, 0.7853982f, 0.0f);
    expectVec(chara->transforms[0].rotation, yaw.x, yaw.y, yaw.z);
    const Vector4 direction = chara->directionTo(placed);
    // Makes sure that the direction has a pitch. Without one, the yaw row and the direction row
    // would give the same rotation and could not be told apart.
    EXPECT_NE(direction.x, 0.0f);
    ASSERT_TRUE(run({0x73000019, kTestChara, 4, kPointId, 0}));
    expectVec(chara->transforms[0].rotation, direction.x, direction.y, direction.z);

    // Copying the target's rotation: y only, or all three.
    chara->transforms[0].rotation = {0.3f, 0.4f, 0.5f, 0.0f};
    ASSERT_TRUE(run({0x73000054, kTestChara, 1, kOther, 0}));
    expectVec(chara->transforms[0].rotation, 0.3f, 0.7f, 0.5f);
    // The further operands 1, 2, 3 leave no trace in the result, which is the target's rotation as
    // it stands.
    ASSERT_TRUE(run({0x73000055, kTestChara, 1, kOther, 0, 1, 2, 3}));
    expectVec(chara->transforms[0].rotation, 0.1f, 0.7f, 0.2f);
    // A target that is not found has no rotation: zero.
    ASSERT_TRUE(run({0x73000055, kTestChara, 1, 77, 0}));
    expectVec(chara->transforms[0].rotation, 0.0f, 0.0f, 0.0f);
}

TEST_F(EventExecCharaTest, RotationCurvesTurnTheShortWayAndFinishWhenStopped) {
    const EventCommand wait = words({0x7300001d, kTestChara});
    EXPECT_TRUE(exec->isFinished(0.0f, wait));

    // 350 degrees to 10 turns by +20 degrees.
    chara->transforms[0].rotation = {0.0f, 350 * kDeg, 0.0f, 0.0f};
    ASSERT_TRUE(run({0x7300001a, kTestChara, 0, 10, 0, 50, 2}));
    // 50 hundredths is 0.5 s. From 350 to 10 degrees the plain difference is -340, so the curve
    // ends at 350 + 20 = 370. The end may pass 360, because plain interpolation toward 10 would
    // turn nearly a full circle back.
    expectVec3(chara->rotationCurve.startValue(), 0.0f, 350 * kDeg, 0.0f);
    expectVec3(chara->rotationCurve.endValue(), 0.0f, 370 * kDeg, 0.0f);
    EXPECT_EQ(chara->rotationCurve.easing(), 2);
    EXPECT_FALSE(exec->isFinished(0.0f, wait));
    // 0.25 s is half of the curve, so the wait still holds. The next 0.5 s runs past the end.
    chara->advance(0.25f);
    EXPECT_FALSE(exec->isFinished(0.0f, wait));
    chara->advance(0.5f);
    chara->advance(0.1f);  // the curve stops the frame after it reached its end
    EXPECT_TRUE(exec->isFinished(0.0f, wait));
    // The rotation stays at 370 degrees and is not brought back to 10. Code that reads it must not
    // assume a value within one turn.
    EXPECT_NEAR(chara->transforms[0].rotation.y, 370 * kDeg, 1e-4f);

    // Offsets from the current rotation: the short way, or as given.
    chara->transforms[0].rotation = {0.0f, 350 * kDeg, 0.0f, 0.0f};
    ASSERT_TRUE(run({0x73000022, kTestChara, 0, -340, 0, 100, 1}));
    // The offset -340 is the same turn as +20, so this row ends at 370. The row after it takes the
    // number as given and ends at 350 - 340 = 10, the long way round.
    expectVec3(chara->rotationCurve.endValue(), 0.0f, 370 * kDeg, 0.0f);
    EXPECT_EQ(chara->rotationCurve.easing(), 1);
    ASSERT_TRUE(run({0x73000073, kTestChara, 0, -340, 0, 100, 1}));
    expectVec3(chara->rotationCurve.endValue(), 0.0f, 10 * kDeg, 0.0f);

    // Stop, then back to zero with curve 0 over the factor.
    ASSERT_TRUE(run({0x73000021, kTestChara}));
    EXPECT_FALSE(chara->rotationCurve.isRunning());
    EXPECT_TRUE(exec->isFinished(0.0f, wait));
    ASSERT_TRUE(run({0x7300001e, kTestChara, 100, 5}));
    // Zero is reached as 360 degrees, 10 further on from 350, by the same short-way rule.
    expectVec3(chara->rotationCurve.endValue(), 0.0f, 360 * kDeg, 0.0f);
    EXPECT_EQ(chara->rotationCurve.easing(), 0);

    // Toward a target: its yaw, its direction, its copied y rotation.
    Chara* other = addOther();
    other->transforms[0].rotation = {0.0f, 1.2f, 0.0f, 0.0f};
    const Vector4 point{-50.0f, 20.0f, 80.0f, 1.0f};
    modes->content().points[kPointId] = {point, 0.0f};
    chara->transforms[0].rotation = {0.1f, 0.2f, 0.3f, 0.0f};
    // Empties the curve before the next row, so the end values checked afterwards must come from
    // that row.
    chara->rotationCurve.clearKeys();
    const Vector4 yaw = chara->yawTo(point);
    ASSERT_TRUE(run({0x7300001b, kTestChara, 4, kPointId, 0, 100, 3}));
    EXPECT_NEAR(yaw.y, std::atan2(-50.0f, 80.0f), 1e-4f);
    // The yaw is atan2(-50, 80) = -0.559. From the current 0.2 that is less than half a turn, so
    // the end is used unchanged. Pitch and roll go to 0.
    expectVec3(chara->rotationCurve.endValue(), 0.0f, yaw.y, 0.0f);
    EXPECT_EQ(chara->rotationCurve.easing(), 3);
    const Vector4 direction = chara->directionTo(point);
    chara->rotationCurve.clearKeys();
    ASSERT_TRUE(run({0x7300001c, kTestChara, 4, kPointId, 0, 100, 4}));
    expectVec3(chara->rotationCurve.endValue(), direction.x, direction.y, direction.z);
    EXPECT_EQ(chara->rotationCurve.easing(), 4);
    ASSERT_TRUE(run({0x73000056, kTestChara, 1, kOther, 0, 100, 6}));
    // Just y comes from the target; x and z keep the character's own 0.1 and 0.3, as in the row
    // that copies y at once.
    expectVec3(chara->rotationCurve.endValue(), 0.1f, 1.2f, 0.3f);
    EXPECT_EQ(chara->rotationCurve.easing(), 6);
    // The copy-all curve reads no target and turns toward the own rotation: no curve.
    chara->rotationCurve.clearKeys();
    ASSERT_TRUE(run({0x73000057, kTestChara, 100, 2}));
    EXPECT_FALSE(chara->rotationCurve.isRunning());
}

// ---- Scale and colour
// -----------------------------------------------------------------------------

TEST_F(EventExecCharaTest, ScaleRowsTakeHundredthsWithTheirDefaults) {
    ASSERT_TRUE(run({0x73000023, kTestChara, 150, 50, 200}));
    // Points into the live transform, so the later checks through s see each new scale without
    // fetching it again.
    const float* s = chara->transforms[0].scale;
    EXPECT_FLOAT_EQ(s[0], 1.5f);
    EXPECT_FLOAT_EQ(s[1], 0.5f);
    EXPECT_FLOAT_EQ(s[2], 2.0f);
    EXPECT_TRUE(chara->moved);
    ASSERT_TRUE(run({0x73000023, kTestChara, 300}));
    EXPECT_FLOAT_EQ(s[0], 3.0f);
    // In the setting row a missing axis becomes 0, not 1, so a uniform scale needs all three
    // words. The curve row defaults to 1.0 on each axis, as the end of this test shows.
    EXPECT_FLOAT_EQ(s[1], 0.0f);
    EXPECT_FLOAT_EQ(s[2], 0.0f);

    const EventCommand wait = words({0x73000025, kTestChara});
    ASSERT_TRUE(run({0x73000024, kTestChara, 200, 300, 400, 100, 4}));
    expectVec3(chara->scaleCurve.endValue(), 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(chara->scaleCurve.easing(), 4);
    EXPECT_FALSE(exec->isFinished(0.0f, wait));
    // The curve lasts 1 s and 1.5 s passes its end, but it stops on the frame after it got there,
    // hence the short second step.
    chara->advance(1.5f);
    chara->advance(0.1f);
    EXPECT_TRUE(exec->isFinished(0.0f, wait));
    EXPECT_FLOAT_EQ(s[1], 3.0f);
    ASSERT_TRUE(run({0x73000024, kTestChara}));
    expectVec3(chara->scaleCurve.endValue(), 1.0f, 1.0f, 1.0f);
}

TEST_F(EventExecCharaTest, ColourRowsTakeEighthsOfSixteenAndFadeOverHundredths) {
    // One colour of the character: its three command codes with references to the curve and value
    // they act on. The same steps run for both colours, and the references show the character's
    // live state.
    struct Channel {
        std::int32_t set, fade, wait;
        vantor::VNCurve<Vector4>& curve;
        Vector4& value;
    };
    const Channel channels[] = {
        {0x7300000f, 0x73000010, 0x73000011, chara->colorCurve, chara->color},
        {0x73000076, 0x73000077, 0x73000078, chara->colorCurve2, chara->color2},
    };
    for (const Channel& c : channels) {
        SCOPED_TRACE(testing::Message() << std::hex << c.set);
        const EventCommand wait = words({c.wait, kTestChara});
        // A fade with the default time of 1 s.
        ASSERT_TRUE(run({c.fade, kTestChara, 0, 64, 128, 256}));
        EXPECT_TRUE(c.curve.isRunning());
        // Channels are divided by 128, so 64 gives 0.5 and 256 gives 2.0. Values above 1 are kept
        // and not cut off.
        EXPECT_FLOAT_EQ(c.curve.endValue().y, 0.5f);
        EXPECT_FLOAT_EQ(c.curve.endValue().w, 2.0f);
        EXPECT_FALSE(exec->isFinished(0.0f, wait));
        chara->advance(0.5f);
        EXPECT_FALSE(exec->isFinished(0.0f, wait));
        // 0.5 + 0.6 = 1.1 s passes the default second, and the step after it lets the curve stop.
        chara->advance(0.6f);
        chara->advance(0.1f);
        EXPECT_TRUE(exec->isFinished(0.0f, wait));

        // Setting stops a running fade.
        ASSERT_TRUE(run({c.fade, kTestChara, 0, 0, 0, 0, 200, 3}));
        EXPECT_EQ(c.curve.easing(), 3);
        ASSERT_TRUE(run({c.set, kTestChara, 128, 64, 0, 32}));
        // The fade was started for 2 s and has not advanced. Were it left running, it would
        // overwrite the colour that was just set.
        EXPECT_FALSE(c.curve.isRunning());
        expectVec(c.value, 1.0f, 0.5f, 0.0f);
        EXPECT_FLOAT_EQ(c.value.w, 0.25f);
        EXPECT_TRUE(exec->isFinished(0.0f, wait));
        // A time of 0 sets at once; missing channels are 0.
        ASSERT_TRUE(run({c.fade, kTestChara, 32, 32, 32, 32, 0}));
        // An explicit time of 0 differs from a missing one: it writes the colour without starting
        // a curve, while a missing time fades over 1 s.
        EXPECT_FALSE(c.curve.isRunning());
        EXPECT_FLOAT_EQ(c.value.x, 0.25f);
        ASSERT_TRUE(run({c.set, kTestChara, 128}));
        expectVec(c.value, 1.0f, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(c.value.w, 0.0f);
    }
}

// ---- Look-at ------------------------------------------------------------------------------------

TEST_F(EventExecCharaTest, LookRowsDriveTheLookAt) {
    bindModel(*chara);
    ASSERT_TRUE(run({0x73000033, kTestChara, 10, -20, 5}));
    EXPECT_TRUE(chara->isLookActive());
    expectVec(chara->lookAngles, 10 * kDeg, -20 * kDeg, 5 * kDeg);

    // Curves toward angles, with the factor 1.0 when missing.
    const EventCommand wait = words({0x73000037, kTestChara});
    ASSERT_TRUE(run({0x73000035, kTestChara, 0, 30, 0}));
    EXPECT_TRUE(chara->isLookCurveRunning());
    expectVec3(chara->lookCurve.endValue(), 0.0f, 30 * kDeg, 0.0f);
    EXPECT_FALSE(exec->isFinished(0.0f, wait));
    // Advances just the look curve and not the whole character. The 1.1 s passes the default of 1
    // s, and the extra step stops the curve.
    chara->lookCurve.advance(1.1f);
    chara->lookCurve.advance(0.1f);
    EXPECT_TRUE(exec->isFinished(0.0f, wait));

    // Toward a position: the look angles of the target's point.
    const Vector4 placed{100.0f, 100.0f, 300.0f, 1.0f};
    modes->content().points[kPointId] = {placed, 0.0f};
    // The expected angles come from the character's own lookAnglesTo. The check that y is not 0
    // keeps the comparison from passing on an untouched rest pose.
    const Vector4 angles = chara->lookAnglesTo(placed);
    EXPECT_NE(angles.y, 0.0f);
    ASSERT_TRUE(run({0x73000034, kTestChara, 4, kPointId, 0}));
    expectVec(chara->lookAngles, angles.x, angles.y, angles.z);
    ASSERT_TRUE(run({0x73000036, kTestChara, 4, kPointId, 0, 200, 2}));
    expectVec3(chara->lookCurve.endValue(), angles.x, angles.y, angles.z);
    EXPECT_EQ(chara->lookCurve.easing(), 2);

    // Following a target: plain kind, id and point, the rest in hundredths.
    addOther();
    // After kind, id and point come the offset (100, 200, 300 giving 1, 2, 3), the gain 50 giving
    // 0.5, the damping 90 giving 0.9 and the snap 1000 giving 10.
    ASSERT_TRUE(run({0x73000038, kTestChara, 1, kOther, 3, 100, 200, 300, 50, 90, 1000}));
    EXPECT_TRUE(chara->isLookFollowing());
    EXPECT_EQ(chara->lookTargetKind, 1);
    EXPECT_EQ(chara->lookTargetId, kOther);
    EXPECT_EQ(chara->lookTargetPoint, 3);
    expectVec(chara->lookTargetOffset, 1.0f, 2.0f, 3.0f);
    EXPECT_FLOAT_EQ(chara->lookGain, 0.5f);
    EXPECT_FLOAT_EQ(chara->lookDamping, 0.9f);
    EXPECT_FLOAT_EQ(chara->lookSnap, 10.0f);

    // Clearing drops the target and turns the look back to rest.
    ASSERT_TRUE(run({0x73000039, kTestChara}));
    EXPECT_FALSE(chara->isLookFollowing());
    EXPECT_EQ(chara->lookTargetId, -1);
    // The look does not jump back: the target id becomes -1 at once, while the angles return to
    // zero along a curve, so the look stays in motion for a while after the command.
    EXPECT_TRUE(chara->isLookCurveRunning());
    expectVec3(chara->lookCurve.endValue(), 0.0f, 0.0f, 0.0f);
}

// ---- Through the manager ------------------------------------------------------------------------

TEST_F(EventExecCharaTest, CommandsReachTheReceiverThroughTheSceneModeAndQueueBehindWaits) {
    // No character has id 6, so no receiver takes the command and the scene reports it as not
    // dispatched.
    ASSERT_FALSE(scene->dispatchCommand(words({0x73000017, 6, 0, 90, 0})));
    ASSERT_TRUE(scene->dispatchCommand(words({0x73000003, kTestChara, 30})));
    ASSERT_TRUE(scene->dispatchCommand(words({0x73000017, kTestChara, 0, 90, 0})));
    EXPECT_TRUE(scene->acceptsEventCommand(words({0x73000004, kTestChara})));

    bool done = false;
    // Two commands are queued, so the wait is recognised but not done, and asking raises the
    // character's wait flag as it does on the receiver itself.
    ASSERT_TRUE(scene->queryWait(words({0x70000003, kTestChara}), done));
    EXPECT_FALSE(done);
    EXPECT_EQ(chara->getEventWait(0), 1);

    // The rotation waits behind the time wait.
    scene->runCommandQueue(0.2f);
    // 0.3 s was armed and 0.2 s has passed, so the wait still stands at the head and the rotation
    // behind it has not run.
    EXPECT_FLOAT_EQ(chara->transforms[0].rotation.y, 0.0f);
    scene->runCommandQueue(0.2f);
    // The second pass ends the wait and runs the rotation in the same pass, so no extra frame lies
    // between the two, and the queue is empty afterwards.
    EXPECT_NEAR(chara->transforms[0].rotation.y, 90 * kDeg, 1e-5f);
    EXPECT_TRUE(exec->queue.isEmpty());
    ASSERT_TRUE(scene->queryWait(words({0x70000003, kTestChara}), done));
    EXPECT_TRUE(done);

    // continueCommand takes the immediate field addition without queueing.
    ASSERT_TRUE(
        scene->continueCommand(0.0f, words({0x71000004, kTestChara, 0, 0, 0, 0, 0, 0, 0, 45, 0})));
    EXPECT_NEAR(chara->transforms[0].rotation.y, 45 * kDeg, 1e-5f);
    EXPECT_TRUE(exec->queue.isEmpty());

    // The character answers value queries through the manager.
    EXPECT_EQ(findEventCharacter(3, kTestChara), chara);
}

}  // namespace event_exec_chara_test
