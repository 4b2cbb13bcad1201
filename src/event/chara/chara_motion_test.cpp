// The character's motions from its data rows: divisions, loading and the package path, the
// queue modes, ids outside the motion table; the rotation, scale and toward curves; part,
// weapon and root-follow setters.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "event/chara/chara.h"
#include "event/chara/chara_test_support.h"
#include "event/chara/chara_weapon_holder.h"

namespace chara_motion_test {

using chara_event_test::CharaEventTest;
using chara_event_test::kTestModel;

// These ids are columns of the model's motion row; SetUp gives each a clip name.
constexpr std::int32_t kWalk = 7;
constexpr std::int32_t kRun = 8;
constexpr std::int32_t kJump = 9;

// Adds three named motions to the shared character fixture. Packages and divisions are left to
// each test, so a test that needs a clip must provide it before playing.
class CharaMotionTest : public CharaEventTest {
protected:
    void SetUp() override {
        CharaEventTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be
        // checked here before the data rows are used.
        if (HasFatalFailure()) return;
        setMotionColumn(kWalk, "walk");
        setMotionColumn(kRun, "run");
        setMotionColumn(kJump, "jump");
    }
    // Ends the current motion and lets the queue move on.
    static std::int32_t nextQueued(Chara& chara) {
        // Setting the flag by hand ends the motion at once, with no need to run time forward.
        chara.motionController.current().finished = true;
        chara.advanceMotionQueue();
        return chara.getCurrentMotion();
    }
};

// Follows the play state through divisions, whole clips and a range set by hand.
TEST_F(CharaMotionTest, DivisionsGiveTheRangeAndWithoutThemTheWholeClipLoops) {
    motionPackage(kWalk, 5.0f);
    motionPackage(kRun, 4.0f);
    // A reference into the row's list, so the assignment below changes the data that playMotion
    // reads.
    CharaMotionDiv& third = divisions(kWalk)[3];
    third = {2.0f, 3.0f, true};  // Div3 = (60, 90, 1)
    divisions(kWalk)[4] = {1.0f, 1.5f, false};
    Chara* chara = makeChara();

    ASSERT_TRUE(chara->playMotion(kWalk, 3, 0.2f));
    // Held by reference and read again after the later plays, so the test also relies on current()
    // naming the same record throughout.
    const vantor::MotionPlayState& state = chara->motionController.current();
    EXPECT_EQ(chara->getCurrentMotion(), kWalk);
    EXPECT_EQ(chara->getMotionDiv(), 3);
    EXPECT_STREQ(chara->motionController.getCurrentMotionName(), "c003_walk");
    EXPECT_FLOAT_EQ(state.start, 2.0f);
    EXPECT_FLOAT_EQ(state.end, 3.0f);
    EXPECT_FLOAT_EQ(state.frame, 2.0f);
    EXPECT_TRUE(state.loop);
    EXPECT_FLOAT_EQ(state.speed, 1.0f);
    // Taken from the range the controller reports after the play, here the division's start.
    EXPECT_FLOAT_EQ(chara->lastMotionTime, 2.0f);

    // Another division of the motion now playing.
    chara->setMotionDiv(4);
    EXPECT_EQ(chara->getMotionDiv(), 4);
    EXPECT_FLOAT_EQ(state.start, 1.0f);
    EXPECT_FLOAT_EQ(state.end, 1.5f);
    EXPECT_FLOAT_EQ(state.frame, 1.0f);

    // No division list: the whole clip, looping, for any division; so for a division past the
    // list's 25 entries.
    for (std::int32_t division : {0, -1}) {
        // kRun has no division list here, so even division 0, a valid index, leaves the range at
        // -1 to -1.
        ASSERT_TRUE(chara->playMotionNoBlend(kRun, division));
        EXPECT_EQ(chara->getCurrentMotion(), kRun);
        EXPECT_FLOAT_EQ(chara->motionController.current().start, -1.0f);
        EXPECT_FLOAT_EQ(chara->motionController.current().end, -1.0f);
        EXPECT_TRUE(chara->motionController.current().loop);
        // The clip's range begins at 0 although the start asked for was -1.
        EXPECT_FLOAT_EQ(chara->lastMotionTime, 0.0f);
    }
    // kWalk does have a list, but 25 is one past its last index, so the end stays at -1.
    ASSERT_TRUE(chara->playMotion(kWalk, 25, 0.0f));
    EXPECT_FLOAT_EQ(chara->motionController.current().end, -1.0f);

    // A negative start is kept as given while the frame becomes 0.
    chara->setMotionRange(-1.0f, 2.5f);
    EXPECT_FLOAT_EQ(state.start, -1.0f);
    EXPECT_FLOAT_EQ(state.frame, 0.0f);
    EXPECT_FLOAT_EQ(state.end, 2.5f);
}

// Checks the state that a successful play renews: the sound rows for the motion and the two root
// offsets.
TEST_F(CharaMotionTest, PlayCollectsTheSoundRowsAndZeroesTheRootOffsets) {
    motionPackage(kWalk, 5.0f);
    CharaDataTable* table = CharaDataTable::instance();
    CharaSoundEffectEntry mine;
    mine.modelId = kTestModel;
    mine.motionId = kWalk;
    CharaSoundEffectEntry other = mine;
    other.motionId = kRun;
    // Matching rows stand on both sides of one for another motion, so the result shows filtering
    // and order together.
    table->soundEffects = {mine, other, mine};
    Chara* chara = makeChara();
    // Set to something other than zero first; otherwise the zeroes checked below would prove
    // nothing.
    chara->rootOffset = {1.0f, 2.0f, 3.0f, 0.0f};
    chara->prevRootOffset = {1.0f, 2.0f, 3.0f, 0.0f};
    ASSERT_TRUE(chara->playMotion(kWalk));
    ASSERT_EQ(chara->soundRows.size(), 2u);
    // Compares addresses: soundRows points into the table and holds no copies, so the table's rows
    // must stay in place while a Chara uses them.
    EXPECT_EQ(chara->soundRows[0], &table->soundEffects[0]);
    EXPECT_EQ(chara->soundRows[1], &table->soundEffects[2]);
    EXPECT_FLOAT_EQ(chara->rootOffset.y, 0.0f);
    EXPECT_FLOAT_EQ(chara->prevRootOffset.x, 0.0f);
}

TEST_F(CharaMotionTest, LoadMotionBuildsThePackagePathAndWaitsUnlessTold) {
    Chara* chara = makeChara();
    // No file head, no column.
    CharaBaseRow& headless = CharaDataTable::instance()->baseRows[kTestModel + 1];
    headless.directory = "chr/c004";
    headless.motionFiles[kWalk] = "walk";
    Chara* noHead = makeChara(6, kTestModel + 1);
    EXPECT_FALSE(noHead->loadMotion(kWalk, false));
    // Motion 11 has no clip name in its column, so the load fails before a path is built.
    EXPECT_FALSE(chara->loadMotion(11, false));
    EXPECT_EQ(chara->motionClipName(11), "");
    // The head appears three times: as the folder below the directory "chr/c003", and at the front
    // of the clip name.
    EXPECT_EQ(packagePath(kWalk), "chr/c003/c003/c003_walk.vantor.gz");

    // Without waiting the clip comes in only when the controller next takes loaded motions.
    vantor::VNResourceHandle* walk = motionPackage(kWalk, 2.0f);
    // Held in the loading state, so the next call cannot find the package ready.
    setState(walk, vantor::RESOURCE_LOADING);
    // True although the clip is not in yet, because without waiting the result speaks for the
    // request alone.
    EXPECT_TRUE(chara->loadMotion(kWalk, true));
    EXPECT_FALSE(chara->motionController.hasMotion("c003_walk"));
    setState(walk, vantor::RESOURCE_LOADED);
    chara->motionController.acceptLoadedMotions();
    EXPECT_TRUE(chara->motionController.hasMotion("c003_walk"));
    // Already there: no second package.
    EXPECT_TRUE(chara->loadMotion(kWalk, false));
    // Still one motion after two loads and one accept, so the second load added nothing.
    EXPECT_EQ(chara->motionController.motions().size(), 1u);

    // Waiting: the call returns with the clip in.
    vantor::VNResourceHandle* run = motionPackage(kRun, 2.0f);
    loadLate(run, 3);
    EXPECT_TRUE(chara->loadMotion(kRun, false));
    EXPECT_TRUE(chara->motionController.hasMotion("c003_run"));
}

// Each way a play can fail, and what the motion and division read afterwards.
TEST_F(CharaMotionTest, FailedPlaysAndIdsOutsideTheTable) {
    Chara* chara = makeChara();
    motionPackage(kWalk, 2.0f);
    // A good play first, so the -1 below has to come from the failure and is not a starting value.
    ASSERT_TRUE(chara->playMotion(kWalk));
    // An empty column fails: motion -1.
    EXPECT_FALSE(chara->playMotion(11, 2, 0.0f));
    EXPECT_EQ(chara->getCurrentMotion(), -1);
    // The division is recorded before the load is tried, so it stays 2 although nothing played.
    EXPECT_EQ(chara->getMotionDiv(), 2);
    // Ids outside 0..144 name no clip: nothing plays, motion -1.
    for (std::int32_t bad : {145, 1000, -1, -7}) {
        // Played again for each id to set the motion back to a valid one; without this the -1 of
        // the previous round would satisfy the check.
        ASSERT_TRUE(chara->playMotion(kWalk));
        EXPECT_FALSE(chara->playMotion(bad, -1, 0.0f)) << bad;
        EXPECT_EQ(chara->getCurrentMotion(), -1) << bad;
        EXPECT_FALSE(chara->playMotionNoBlend(bad, 0)) << bad;
        EXPECT_FALSE(chara->loadMotion(bad, true)) << bad;
        EXPECT_FALSE(chara->hasMotionFile(bad)) << bad;
    }
    // Without a model nothing changes.
    Chara* modelless = makeChara(6, -1);
    // With model -1 startMotion returns before writing its state, so the division also stays at
    // -1, unlike the failure with motion 11.
    EXPECT_FALSE(modelless->playMotion(kWalk));
    EXPECT_EQ(modelless->getCurrentMotion(), -1);
    EXPECT_EQ(modelless->getMotionDiv(), -1);
}

TEST_F(CharaMotionTest, HasMotionFileLooksUnderRes) {
    Chara* chara = makeChara();
    EXPECT_FALSE(chara->hasMotionFile(kWalk));
    // The content does not matter, since only the file's presence is asked for.
    writeResource(packagePath(kWalk), "x");
    EXPECT_TRUE(chara->hasMotionFile(kWalk));
    EXPECT_FALSE(chara->hasMotionFile(11));
    // A clip the controller holds needs no file.
    motionPackage(kRun, 1.0f);
    // No file is written for kRun, so the true answer below comes from the controller.
    ASSERT_TRUE(chara->loadMotion(kRun, false));
    EXPECT_TRUE(chara->hasMotionFile(kRun));
}

// Runs the same two entries through each mode and compares the motion after each forced end.
TEST_F(CharaMotionTest, QueueModes) {
    motionPackage(kWalk, 1.0f);
    motionPackage(kRun, 1.0f);
    struct Case {
        std::int32_t mode;
        std::vector<std::int32_t> next;
    };
    // The queue is walk, then run. Mode 0 goes 1, 0, 1, 0; mode 1 stays at position 1; mode 2
    // plays position 1 and then starts nothing more.
    const Case cases[] = {
        {0, {kRun, kWalk, kRun, kWalk}},
        {1, {kRun, kRun, kRun}},
        {2, {kRun, kRun, kRun}},  // played once: the last motion stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A new character for each mode, so position and entries start fresh.
        Chara* chara = makeChara();
        chara->setMotionQueueMode(c.mode);
        // The first entry plays at once, and 1 reports that it started.
        EXPECT_EQ(chara->queueMotion(kWalk, -1, 0.0f), 1);
        EXPECT_EQ(chara->getCurrentMotion(), kWalk);
        EXPECT_EQ(chara->queueMotion(kRun, -1, 0.0f), 2);
        EXPECT_EQ(chara->getCurrentMotion(), kWalk);
        // Nothing moves on while the motion runs.
        chara->advanceMotionQueue();
        // The motion has not finished, so the position must not move.
        EXPECT_EQ(chara->queuePos, 0);
        for (std::int32_t expected : c.next) EXPECT_EQ(nextQueued(*chara), expected);
        if (c.mode == 2) {
            // nextQueued set the flag, and no new play followed to renew the state. This tells
            // mode 2 from mode 1, where the current motion is run as well.
            EXPECT_TRUE(chara->motionController.current().finished);
        }
        chara->clearMotionQueue();
        EXPECT_TRUE(chara->motionQueue.empty());
        // Clearing drops the entries but keeps the mode, so a queue filled later behaves the same
        // way.
        EXPECT_EQ(chara->queueMode, c.mode);
    }
    // A first entry that cannot play answers 0.
    Chara* modelless = makeChara(6, -1);
    EXPECT_EQ(modelless->queueMotion(kWalk, -1, 0.0f), 0);
    // The failed entry still counts, so this is the second; it waits and answers with the length.
    EXPECT_EQ(modelless->queueMotion(kRun, -1, 0.0f), 2);
}

TEST_F(CharaMotionTest, RotationCurvesTurnTheShortWayOrAsGiven) {
    Chara* chara = makeChara();
    chara->transforms[0].rotation = {0.0f, 3.0f, 0.0f, 0.0f};
    // The plain difference is -6; a whole turn added makes it about 0.283, so the end lies near
    // 3.283.
    chara->setRotCurve({0.0f, -3.0f, 0.0f, 0.0f}, 1.0f, 0);
    ASSERT_TRUE(chara->rotationCurve.isRunning());
    EXPECT_FLOAT_EQ(chara->rotationCurve.startValue().y, 3.0f);
    EXPECT_NEAR(chara->rotationCurve.endValue().y - 3.0f, 0.2831853f, 1e-5f);

    chara->setRotCurveWithoutSortRot({0.0f, -3.0f, 0.0f, 0.0f}, 1.0f, 0);
    // The angle is taken as given: the curve goes from 3.0 down to -3.0 instead of crossing pi.
    EXPECT_FLOAT_EQ(chara->rotationCurve.endValue().y, -3.0f);

    // The same angles start nothing.
    Chara* still = makeChara(6);
    still->transforms[0].rotation = {0.5f, 1.0f, 0.0f, 0.0f};
    still->setRotCurve({0.5f, 1.0f, 0.0f, 0.0f}, 1.0f, 0);
    still->setRotCurveWithoutSortRot({0.5f, 1.0f, 0.0f, 0.0f}, 1.0f, 0);
    EXPECT_FALSE(still->rotationCurve.isRunning());

    // Scale from the active record.
    still->setTransformSlot(2);
    still->transforms[2].scale[0] = 2.0f;
    still->setScaleCurve({4.0f, 1.0f, 1.0f, 0.0f}, 1.0f, 0);
    EXPECT_FLOAT_EQ(still->scaleCurve.startValue().x, 2.0f);
    EXPECT_FLOAT_EQ(still->scaleCurve.endValue().x, 4.0f);
}

TEST_F(CharaMotionTest, RotCurveTowardAPoint) {
    // A quarter of pi, which is 45 degrees.
    const float quarter = 0.7853982f;
    struct Case {
        Vector4 point;
        bool turns;
        float pitch, yaw;
    };
    // The first two points differ only in the sign of x and so in the sign of yaw. In the third,
    // horizontal 10 over distance 14.14 gives 0.785, which is negated for the pitch.
    const Case cases[] = {
        {{10.0f, 0.0f, 10.0f, 0.0f}, true, 0.0f, -quarter},
        {{-10.0f, 0.0f, 10.0f, 0.0f}, true, 0.0f, quarter},
        {{0.0f, -10.0f, 10.0f, 0.0f}, true, -quarter, 0.0f},
        // Half a turn goes the negative way.
        {{0.0f, 0.0f, -10.0f, 0.0f}, true, 0.0f, -3.1415927f},
        {{0.0f, 10.0f, 0.0f, 0.0f}, false, 0.0f, 0.0f},  // no horizontal distance
        {{0.0f, 0.0f, 0.0f, 0.0f}, false, 0.0f, 0.0f},   // the same place
    };
    for (const Case& c : cases) {
        // Gives each case its own number in a failure message, such as 1010 for the first and 990
        // for the second.
        SCOPED_TRACE(c.point.x + c.point.y * 10 + c.point.z * 100);
        // A new character has no curve running, so isRunning tells of this call alone.
        Chara* chara = makeChara();
        chara->setRotCurveToward(c.point, 1.0f, 0);
        ASSERT_EQ(chara->rotationCurve.isRunning(), c.turns);
        if (!c.turns) continue;
        // The rotation starts at zero, so the curve's end equals the angles worked out for the
        // point.
        EXPECT_NEAR(chara->rotationCurve.endValue().x, c.pitch, 1e-5f);
        EXPECT_NEAR(chara->rotationCurve.endValue().y, c.yaw, 1e-5f);
    }
}

TEST_F(CharaMotionTest, PartWeaponAndRootFollowSetters) {
    Chara* chara = makeChara();
    bindModel(*chara, {"arm_P_l", "arm_P_r"});
    // The pattern matches the second part only, so the first must stay visible.
    chara->setPartVisible(false, "arm_P_r");
    EXPECT_TRUE(chara->isPartVisible(0));
    EXPECT_FALSE(chara->isPartVisible(1));
    // Without a pattern the character's own visible flag changes instead of single parts.
    chara->setPartVisible(false, nullptr);
    EXPECT_FALSE(chara->visible);
    chara->setPartVisible(true, nullptr);
    EXPECT_TRUE(chara->visible);

    // Attaches the weapon holder, which then knows both its owner and the model.
    chara->setModelId(kTestModel);
    EXPECT_EQ(chara->weaponHolder->owner(), chara);
    EXPECT_EQ(chara->weaponHolder->modelId(), kTestModel);
    chara->setWeaponNo(3);
    EXPECT_EQ(chara->weaponHolder->weaponNo(), 3);
    chara->setWeaponNodesVisible(false);
    EXPECT_EQ(chara->weaponHolder->mask(), 0);
    chara->setWeaponNodeVisible(true, 2);
    // One bit for each node: node 2 sets 1 << 2, which is 0x04, on the mask emptied just before.
    EXPECT_EQ(chara->weaponHolder->mask(), 0x04);

    chara->transforms[1].translation = {1.0f, 2.0f, 3.0f, 0.0f};
    // The offset is cleared for the value 0 too, so the reset does not depend on which way the
    // flag is set.
    chara->setRootFollowOff(0);
    EXPECT_EQ(chara->rootFollowOff, 0);
    EXPECT_FLOAT_EQ(chara->transforms[1].translation.y, 0.0f);
}

}  // namespace chara_motion_test
