// The game character: construction, the frame's advance with time scale, movement and curves,
// the post-bone steps in order with the motion-frame sounds, the world matrix and its look turn,
// part groups, reset and the attachment redo and rebuild.
#include "event/chara/chara.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/framework/active_object_registry.h"
#include "app/modes/core/object_heap.h"
#include "camera/effect/effect_base.h"
#include "camera/time/time_effect.h"
#include "event/chara/chara_bones.h"
#include "event/chara/chara_test_support.h"
#include "event/chara/chara_weapon_holder.h"
#include "platform/win32/win32.h"
#include "sound/calls/sound_calls.h"
#include "testing/effect_base_writer.h"

namespace chara_actor_test {

using chara_event_test::CharaEventTest;

// Radians per degree. The rotation tests state angles in degrees and multiply by this, so 350
// becomes about 6.109.
constexpr float kDeg = 0.017453292f;

// The sound hook is a plain function pointer with no room for context, so it finds the running
// test's log through this global. SetUp points it at the fixture's member and TearDown sets it
// back to null, which the writers check before they append.
std::vector<std::string>* g_log = nullptr;
void keepLine(const char* line) {
    if (g_log != nullptr) g_log->emplace_back(line);
}

// A movement whose place, motion and heading the test sets.
class ScriptedMove : public MoveData {
public:
    ScriptedMove(const Vector4& at, const Vector4& heading, bool headingValid) {
        m_current = at;
        m_moving = 1;
        m_lookMode = MOVE_LOOK_Y;
        m_heading = heading;
        m_headingValid = headingValid ? 1 : 0;
    }
    // The place stays where the constructor put it whatever the step, so an expected position does
    // not depend on the frame time.
    void update(float dt) override { lastDt = dt; }
    float lastDt = -1.0f;
};

// Logs the steps that tell the post-bone order.
class LoggingChara : public Chara {
public:
    using Chara::Chara;
    // Logs first and then forwards to the base, so the tint still changes and a test can check
    // both the order and the resulting colour.
    void setColor(const Vector4& value) override {
        if (g_log != nullptr) g_log->push_back("colour");
        Chara::setColor(value);
    }
    // Replaces the base step instead of extending it. It copies record 1 and the first part's
    // visibility at the moment it is called, because later post-bone steps overwrite record 1 and
    // the final state alone could not show the order.
    void updateFaceLookUV() override {
        if (g_log != nullptr) g_log->push_back("face");
        record1AtFace = transforms[1].translation;
        firstPartShownAtFace = isPartVisible(0);
    }
    Vector4 record1AtFace{};
    bool firstPartShownAtFace = true;
};

// Casts away const so that a test can plant a value in the model's own bone matrix. The post-bone
// steps then read that value as if the animation had produced it.
Matrix4* writableBone(Chara& chara, std::int32_t bone) {
    return const_cast<Matrix4*>(chara.getBoneMatrix(bone));
}

class CharaActorTest : public CharaEventTest {
protected:
    void SetUp() override {
        CharaEventTest::SetUp();
        g_log = &log;
        setSoundCallHook(&keepLine);
        // A fixed seed makes the play-chance and pitch draws of the sound rows repeatable from run
        // to run. TearDown seeds again so that draws made here do not shift those of a later test.
        win32::srand(1);
    }
    void TearDown() override {
        // The hook goes first, so the pitch and volume calls below are not logged. Those two are
        // global sound state, put back to 0 and 1 so that a row's values cannot carry over into
        // another test.
        setSoundCallHook(nullptr);
        g_log = nullptr;
        setSePitch(0.0f);
        setNextSeVolume(1.0f);
        win32::srand(1);
        activeObjectRegistry().effectBaseStorage().clear();
        CharaEventTest::TearDown();
    }
    LoggingChara* makeLogging(std::int32_t charaId = chara_event_test::kTestChara) {
        // The fixture's list owns the object through a Chara pointer. The downcast on the next
        // line is valid because the element just appended was created as a LoggingChara.
        charas.push_back(std::make_unique<LoggingChara>(charaId));
        auto* chara = static_cast<LoggingChara*>(charas.back().get());
        chara->modelId = chara_event_test::kTestModel;
        return chara;
    }
    // Lines of the sound calls that play.
    std::vector<std::string> plays() const {
        std::vector<std::string> out;
        for (const std::string& line : log) {
            // rfind with position 0 is a prefix test. It matches both "playSe" and "playSeAt"
            // lines and drops "setSePitch" and "setNextSeVolume", which merely prepare a play.
            if (line.rfind("playSe", 0) == 0) out.push_back(line);
        }
        return out;
    }
    // One effect-base row of 60 frames placed at (100, 200, 300), coloured (255, 0, 0, 255).
    void loadTransformRow() {
        z64test::EffectBaseWriterRow row;
        row.position[0] = 100;
        row.position[1] = 200;
        row.position[2] = 300;
        // Scale is stored in hundredths, so 200 arrives in record 1 as 2.0. The place is divided
        // by 100 in the same way when it is applied.
        row.scale[0] = 200;
        row.colour[1] = 0;
        row.colour[2] = 0;
        z64test::EffectBaseWriterFile file;
        file.rows = {row};
        writeHost(kEffectBaseFile, z64test::effectBaseFile(file));
        ASSERT_TRUE(loadEffectBaseTable());
        ASSERT_EQ(effectBaseRowCount(), 1);
    }

    std::vector<std::string> log;
};

// Uses no fixture, so construction, the creation of the receivers and an idle step have to work
// without the resource service or data tables being set up first.
TEST(CharaActorPlain, ConstructionDefaultsAndReceivers) {
    Chara chara(12);
    EXPECT_EQ(chara.charaId, 12);
    EXPECT_EQ(chara.rowCharaId, 12);
    EXPECT_EQ(chara.modelId, -1);
    EXPECT_EQ(chara.motionState[0], -1);
    EXPECT_EQ(chara.motionState[1], -1);
    EXPECT_EQ(chara.lookBone, -1);
    EXPECT_EQ(chara.rootBone, -1);
    EXPECT_EQ(chara.faceLookBones[0], -1);
    EXPECT_EQ(chara.rootFollowOff, 1);
    EXPECT_EQ(chara.transformSlot, 0);
    EXPECT_EQ(chara.attachmentsReady, 0);
    EXPECT_EQ(chara.queueMode, 0);
    EXPECT_EQ(chara.speedCurve.easing(), -1);
    EXPECT_GE(chara.soundRows.capacity(), 32u);
    for (std::int32_t g = 0; g < kCharaPartGroupCount; ++g) EXPECT_EQ(chara.partSelection[g], -1);
    EXPECT_EQ(chara.transformEffect, nullptr);
    EXPECT_EQ(chara.timeScaleEffect, nullptr);
    ASSERT_NE(chara.weaponHolder, nullptr);
    EXPECT_EQ(chara.weaponHolder->owner(), nullptr);
    EXPECT_EQ(chara.weaponHolder->modelId(), -1);
    EXPECT_EQ(chara.weaponHolder->mask(), 0xFF);
    ASSERT_NE(chara.boneChains, nullptr);
    EXPECT_EQ(chara.boneChains->size(), 0u);
    ASSERT_NE(chara.boneOffsets, nullptr);

    EXPECT_EQ(chara.currentEventExec(), nullptr);
    // Both waits start at 1 so that the sum checked below proves that creating the receivers
    // clears them: it falls from 2 to 0.
    chara.eventWait[0] = chara.eventWait[1] = 1;
    chara.createEventExecs();
    ASSERT_NE(chara.eventExecs[0], nullptr);
    ASSERT_NE(chara.eventExecs[1], nullptr);
    EXPECT_NE(chara.eventExecs[0], chara.eventExecs[1]);
    EXPECT_EQ(chara.eventExecs[0]->chara, &chara);
    EXPECT_EQ(chara.eventExecs[1]->chara, &chara);
    EXPECT_EQ(chara.eventWait[0] + chara.eventWait[1], 0);
    EXPECT_EQ(chara.currentEventExec(), chara.eventExecs[0]);
    // The current receiver is looked up by this index on each call, so changing the number is
    // enough to switch receivers.
    chara.activeExec = 1;
    EXPECT_EQ(chara.currentEventExec(), chara.eventExecs[1]);
    // The receivers take no command yet.
    EventCommand cmd;
    cmd.push_back(0x74000003);
    // A refused command must also not be left in the queue, which the next line checks.
    EXPECT_FALSE(chara.eventExecs[0]->dispatchStart(cmd));
    EXPECT_TRUE(chara.eventExecs[0]->queue.isEmpty());

    // Without resources a step changes nothing and needs no scene.
    chara.step(0.5f);
    EXPECT_FALSE(chara.active);
}

TEST_F(CharaActorTest, TimeScaleSparesTheInheritedPartAndScalesCurvesAndSpeed) {
    Chara* chara = makeChara();
    chara->setTimeScaleCurve(0.5f, 0.5f, 1.0f, 0, true);
    ASSERT_NE(chara->timeScaleEffect, nullptr);
    chara->fadeColor({0.0f, 0.0f, 0.0f, 0.0f}, 1.0f, 0);
    // The slot is chosen before the rotation and scale curves are set, so they write record 1.
    // Record 0 must keep rotation 0 and scale 1, which is checked after the step.
    chara->setTransformSlot(1);
    chara->setRotCurve({0.0f, 1.0f, 0.0f, 0.0f}, 1.0f, 0);
    chara->setScaleCurve({3.0f, 3.0f, 3.0f, 0.0f}, 1.0f, 0);
    chara->motionController.current().speed = 1.0f;
    chara->setMotionSpeedCurve(3.0f, 1.0f, 0);

    // A constant scale of 0.5 turns the 0.5 s step into 0.25 s for the scaled curves. Rotation
    // goes from 0 to 1 and reaches 0.25, scale goes from 1 to 3 and reaches 1 + 2 * 0.25 = 1.5,
    // and motion speed does the same. The tint runs from 1 to 0 on unscaled time and reaches 0.5.
    chara->advance(0.5f);
    // The colour curve ran the whole half second, the rest a quarter of a second.
    EXPECT_NEAR(chara->color.x, 0.5f, 1e-5f);
    EXPECT_NEAR(chara->transforms[1].rotation.y, 0.25f, 1e-5f);
    EXPECT_NEAR(chara->transforms[1].scale[0], 1.5f, 1e-5f);
    EXPECT_FLOAT_EQ(chara->transforms[0].rotation.y, 0.0f);
    EXPECT_FLOAT_EQ(chara->transforms[0].scale[0], 1.0f);
    EXPECT_NEAR(chara->motionController.current().speed, 1.5f, 1e-5f);
    EXPECT_TRUE(chara->moved);

    // A curve of value 1 removes the time scale.
    chara->setTimeScaleCurve(1.0f, 1.0f, 1.0f, 0, true);
    EXPECT_EQ(chara->timeScaleEffect, nullptr);
    // Starting at 1 is not enough to drop the effect: this curve ends at 2, so it has to be kept.
    chara->setTimeScaleCurve(1.0f, 2.0f, 1.0f, 0, false);
    EXPECT_NE(chara->timeScaleEffect, nullptr);
}

TEST_F(CharaActorTest, MovementPlacesTheSlotAndTurnsTheShortWayAt500DegreesASecond) {
    Chara* chara = makeChara();
    chara->transforms[0].rotation.y = 350.0f * kDeg;
    chara->move.setMoveData(
        new ScriptedMove({10.0f, 0.0f, 20.0f, 0.0f}, {0.0f, 10.0f * kDeg, 0.0f, 0.0f}, true));
    // One call takes the place from the movement, starts the turn towards its heading and already
    // runs that turn for the same 0.02 s.
    chara->advance(0.02f);
    EXPECT_FLOAT_EQ(chara->transforms[0].translation.x, 10.0f);
    EXPECT_FLOAT_EQ(chara->transforms[0].translation.z, 20.0f);
    ASSERT_TRUE(chara->rotationCurve.isRunning());
    // Going from 350 to 10 degrees directly would be a turn of -340. The end value is lifted to
    // 370 instead, so the curve covers +20 degrees and may end above a full circle.
    const float turn = chara->rotationCurve.endValue().y - chara->rotationCurve.startValue().y;
    EXPECT_NEAR(turn, 20.0f * kDeg, 1e-4f);
    // 500 degrees a second is 8.726646 radians a second, so 20 degrees take 0.04 s. After 0.02 s
    // the angle is 360 degrees, and it is not wrapped back to 0.
    EXPECT_NEAR(chara->rotationCurve.getLength(), 20.0f * kDeg / 8.726646f, 1e-5f);
    // Half of the 0.04 s turn has run in the same frame.
    EXPECT_NEAR(chara->transforms[0].rotation.y, 360.0f * kDeg, 1e-4f);

    // Without a heading only the place follows.
    Chara* other = makeChara(6);
    // The movement writes the record of the selected slot, so record 2 follows and record 0 stays
    // at the origin.
    other->setTransformSlot(2);
    other->move.setMoveData(new ScriptedMove({1.0f, 2.0f, 3.0f, 0.0f}, {}, false));
    other->advance(0.02f);
    EXPECT_FLOAT_EQ(other->transforms[2].translation.y, 2.0f);
    EXPECT_FLOAT_EQ(other->transforms[0].translation.y, 0.0f);
    EXPECT_FALSE(other->rotationCurve.isRunning());
}

// The order proved here is transform effect with its colour, part tracks, face look, root follow,
// then motion sounds. The snapshots taken in the face step separate what ran before it from what
// ran after.
TEST_F(CharaActorTest, PostBoneStepsRunInOrder) {
    loadTransformRow();
    LoggingChara* chara = makeLogging();
    bindModel(*chara, {"hat_P_a"});
    ASSERT_EQ(chara->parts.size(), 1u);

    // A part track that reads bone 1, which this frame says "hidden".
    auto* track = vantor::newObject<vantor::VNPartSwitch>();
    track->init();
    track->bone = 1;
    ASSERT_EQ(track->bind(chara, "hat_P_a"), 0);
    chara->partTracks[0].push_back(track);
    writableBone(*chara, 1)->m[0] = 0.2f;

    chara->setTransformEffect(0, 0);
    ASSERT_NE(chara->transformEffect, nullptr);
    // A second effect with the same arguments, advanced by the same 0.1 s, supplies the expected
    // place. The test therefore does not repeat the effect's own interpolation.
    EffectBase reference(0, 0);
    reference.update(0.1f);
    float place[4];
    reference.evaluate(place, 0);

    chara->rootBone = 2;
    // Zero switches root following on; a new character starts with 1. The root matrix is copied
    // before the step because getBoneMatrix points into the live model.
    chara->rootFollowOff = 0;
    const Matrix4 root = *chara->getBoneMatrix(2);

    CharaSoundEffectEntry row;
    // Sound frames count 30 to the second, so frame 3 is 0.1 s and lies before the motion time of
    // 0.2 s set below.
    row.frame = 3.0f;
    row.seId = 17;
    row.randPlayRate = 100;
    chara->soundRows = {&row};
    chara->motionController.current().frame = 0.2f;

    log.clear();
    chara->postUpdateBones(0.1f);

    EXPECT_FALSE(chara->firstPartShownAtFace);
    EXPECT_FLOAT_EQ(chara->record1AtFace.x, place[0] * 0.01f);
    EXPECT_FLOAT_EQ(chara->record1AtFace.y, place[1] * 0.01f);
    // Root follow runs after the face step and replaces the translation of record 1 with the
    // negated place of the root bone. The effect's scale of 2 survives, so just the translation is
    // overwritten.
    EXPECT_FLOAT_EQ(chara->transforms[1].translation.x, -root.m[12]);
    EXPECT_FLOAT_EQ(chara->transforms[1].translation.y, -root.m[13]);
    EXPECT_FLOAT_EQ(chara->transforms[1].scale[0], 2.0f);
    EXPECT_FLOAT_EQ(chara->color.y, 0.0f);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "colour");
    EXPECT_EQ(log[1], "face");
    EXPECT_EQ(log.back(), "playSe 17");
}

TEST_F(CharaActorTest, AStoppedTransformEffectIsCleared) {
    loadTransformRow();
    LoggingChara* chara = makeLogging();
    chara->setTransformEffect(0, 0);
    // Puts the effect on its last frame without running through the 60 before it. It takes two
    // post-bone steps to clear: the first still applies the last frame, the second finds the
    // effect stopped.
    chara->transformEffect->jumpToEnd();
    // The last frame is answered once more, then the effect has stopped.
    chara->postUpdateBones(0.1f);
    ASSERT_NE(chara->transformEffect, nullptr);
    EXPECT_FLOAT_EQ(chara->transforms[1].scale[0], 2.0f);
    chara->postUpdateBones(0.1f);
    // Dropping the effect also restores what it had driven: record 1 returns to translation 0 and
    // scale 1, and the tint to white. Otherwise the character would stay frozen in the last
    // frame's pose.
    EXPECT_EQ(chara->transformEffect, nullptr);
    EXPECT_FLOAT_EQ(chara->transforms[1].translation.x, 0.0f);
    EXPECT_FLOAT_EQ(chara->transforms[1].scale[0], 1.0f);
    EXPECT_FLOAT_EQ(chara->color.y, 1.0f);
}

TEST_F(CharaActorTest, SoundWindowsFireByRangeAndWrap) {
    Chara* chara = makeChara();
    // Start and end bound the motion's loop. A current time below the previous one means a wrap,
    // and the sound window is then split at these two values.
    chara->motionController.current().start = 1.0f;
    chara->motionController.current().end = 3.0f;
    // Frames at 30 a second: 3.0 s (the end), 1.0 s (the start), 2.9 s, 1.1 s, 2.0 s.
    std::vector<CharaSoundEffectEntry> rows(5);
    const float frames[5] = {90.0f, 30.0f, 87.0f, 33.0f, 60.0f};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].frame = frames[i];
        rows[i].seId = static_cast<std::int32_t>(i);
        rows[i].randPlayRate = 100;
        chara->soundRows.push_back(&rows[i]);
    }
    struct Case {
        float previous, current;
        std::vector<std::string> fired;
    };
    const Case cases[] = {
        // Wrapped from 2.9 to 1.1: (2.9, end] and [start, 1.1).
        {2.9f, 1.1f, {"playSe 0", "playSe 1"}},
        // Not wrapped: [previous, current).
        {1.0f, 1.1f, {"playSe 1"}},
        {1.1f, 2.9f, {"playSe 3", "playSe 4"}},
        {2.0f, 2.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.previous);
        log.clear();
        // The previous time is planted by hand for each case, and the step must then store the
        // current time, as the last check confirms. The case from 2.0 to 2.0 gives an empty
        // window, so a motion standing still on a sound frame does not repeat the sound.
        chara->lastMotionTime = c.previous;
        chara->motionController.current().frame = c.current;
        chara->postUpdateBones(0.0f);
        EXPECT_EQ(plays(), c.fired);
        EXPECT_FLOAT_EQ(chara->lastMotionTime, c.current);
    }
    // A hidden character plays nothing.
    log.clear();
    // This is the window from 1.0 to 1.1 that fired a sound above, so visibility is the one thing
    // that can silence it.
    chara->visible = false;
    chara->lastMotionTime = 1.0f;
    chara->motionController.current().frame = 1.1f;
    chara->postUpdateBones(0.0f);
    EXPECT_TRUE(plays().empty());
}

TEST_F(CharaActorTest, SoundChanceAndPositionedRows) {
    Chara* chara = makeChara();
    chara->setPosition({4249.0f, 6.0f, 5344.0f, 0.0f});
    CharaSoundEffectEntry never;
    never.seId = 1;
    never.randPlayRate = 0;
    CharaSoundEffectEntry always;
    always.seId = 2;
    always.randPlayRate = 100;
    always.volume = 0.5f;
    always.randPitch = {-0.25f, 0.25f, 0.0f, 0.0f};
    chara->soundRows = {&never, &always};
    int played = 0;
    for (int i = 0; i < 50; ++i) {
        log.clear();
        // Each step moves the previous time up to 0.5. Without this reset the second pass would
        // have an empty window and play nothing.
        chara->lastMotionTime = 0.0f;
        chara->motionController.current().frame = 0.5f;
        chara->postUpdateBones(0.0f);
        const std::vector<std::string> lines = plays();
        played += static_cast<int>(lines.size());
        for (const std::string& line : lines) EXPECT_EQ(line, "playSe 2");
    }
    // A rate of 0 never passes the draw and 100 passes it each time, so 50 rounds give exactly 50
    // plays, each from the second row.
    EXPECT_EQ(played, 50);
    // The volume and a pitch in the row's range come before the play.
    ASSERT_EQ(log.size(), 3u);
    float pitch = 9.0f;
    ASSERT_EQ(std::sscanf(log[0].c_str(), "setSePitch %f", &pitch), 1) << log[0];
    EXPECT_GE(pitch, -0.25f);
    EXPECT_LE(pitch, 0.25f);
    EXPECT_EQ(log[1], "setNextSeVolume 0.5");

    CharaSoundEffectEntry placed = always;
    placed.seId = 3;
    placed.is3DSE = true;
    placed.maxDistance = 5000.0f;
    placed.minDistance = 100.0f;
    chara->soundRows = {&placed};
    log.clear();
    chara->lastMotionTime = 0.0f;
    // The motion time is still 0.5 from the loop above, so resetting the previous time opens the
    // same window again. The positioned call takes the character's place along with the row's far
    // and near distances.
    chara->postUpdateBones(0.0f);
    EXPECT_EQ(plays(), std::vector<std::string>{"playSeAt 3 4249 6 5344 far 5000 near 100"});
}

TEST_F(CharaActorTest, LookTurnOfTheWorldMatrix) {
    Chara* plain = makeChara();
    Chara* looking = makeChara(6);
    bindModel(*plain);
    bindModel(*looking);
    // The two characters differ in their look settings alone, so the plain one gives the unturned
    // pose to compare with.
    looking->lookActive = 1;
    looking->lookBone = 1;
    looking->lookAngles = {0.0f, 0.3f, 0.0f, 0.0f};
    plain->updateWorldMatrix();
    looking->updateWorldMatrix();
    // Rotated a quarter turn about z and a half about y, the look turns the bone about x.
    const Matrix4& turned = *looking->getBoneMatrix(1);
    const Matrix4& rest = *plain->getBoneMatrix(1);
    EXPECT_NEAR(rest.m[5], 1.0f, 1e-6f);
    // A look angle of 0.3 shows as about 0.955 on the diagonal and 0.296 beside it. The bone's
    // translation is unchanged, so the turn is about the bone's own origin.
    EXPECT_NEAR(turned.m[5], std::cos(0.3f), 1e-4f);
    EXPECT_NEAR(turned.m[6], std::sin(0.3f), 1e-4f);
    EXPECT_NEAR(turned.m[0], 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(turned.m[13], rest.m[13]);

    // Look-bone mode leaves the turn to the post-bone step; no look bone, no turn.
    for (auto [mode, bone] : {std::pair{1, 1}, std::pair{0, -1}}) {
        Chara* other = makeChara(7);
        bindModel(*other);
        other->lookActive = 1;
        other->lookBoneMode = static_cast<std::uint8_t>(mode);
        other->lookBone = bone;
        other->lookAngles = {0.0f, 0.3f, 0.0f, 0.0f};
        other->updateWorldMatrix();
        EXPECT_NEAR(other->getBoneMatrix(1)->m[5], 1.0f, 1e-6f) << mode;
    }
}

TEST_F(CharaActorTest, WithoutBonesThisFrameOnlyChildrenForceTheWorldMatrix) {
    Chara* chara = makeChara();
    bindModel(*chara);
    // Uses up the bones computed by the update inside bindModel. Nothing updates the model after
    // this, so the next pass finds no fresh bones and must leave the bone and attach matrices as
    // they are, despite the new place and look.
    chara->updateWorldMatrix();
    chara->lookActive = 1;
    chara->lookBone = 1;
    chara->lookAngles = {0.0f, 0.3f, 0.0f, 0.0f};
    chara->transforms[0].translation = {5.0f, 0.0f, 0.0f, 0.0f};
    ASSERT_FALSE(chara->worldDirty);
    std::vector<Matrix4> before;
    for (int b = 0; b < 4; ++b) before.push_back(*chara->getBoneMatrix(b));
    const Matrix4 attach = chara->attachMatrix;

    chara->updateWorldMatrix();
    for (int b = 0; b < 4; ++b) {
        for (int i = 0; i < 16; ++i) EXPECT_EQ(chara->getBoneMatrix(b)->m[i], before[b].m[i]);
    }
    for (int i = 0; i < 16; ++i) EXPECT_EQ(chara->attachMatrix.m[i], attach.m[i]);

    // A child makes the model compute its bones now.
    Chara* child = makeChara(6);
    chara->children.push_back(child);
    chara->updateWorldMatrix();
    EXPECT_FLOAT_EQ(chara->getBoneMatrix(0)->m[12], 5.0f);
    EXPECT_NEAR(chara->getBoneMatrix(1)->m[5], std::cos(0.3f), 1e-4f);
    // The child was put in the list by hand and its own parent pointer was never set, so the list
    // is emptied by hand as well.
    chara->children.clear();
}

TEST_F(CharaActorTest, AChildOnABoneTakesItsWorldFromTheParentsPass) {
    Chara* holder = makeChara();
    Chara* rider = makeChara(6);
    bindModel(*holder);
    bindModel(*rider);
    rider->attachToParent(holder, 1);
    // The bone attachment is made through the call above, while the list entry and the parent
    // pointer are set here by hand. The parent's pass finds the child through this list.
    holder->children.push_back(rider);
    rider->parent = holder;
    rider->transforms[0].translation = {1.0f, 0.0f, 0.0f, 0.0f};

    // Its own pass leaves a child to the parent's.
    rider->updateWorldMatrix();
    EXPECT_TRUE(rider->worldDirty);
    holder->updateWorldMatrix();
    const Matrix4& node = *holder->getBoneMatrix(1);
    EXPECT_FLOAT_EQ(rider->attachMatrix.m[12], 1.0f + node.m[12]);
    EXPECT_FLOAT_EQ(rider->attachMatrix.m[13], node.m[13]);
    EXPECT_FALSE(rider->worldDirty);
    EXPECT_FLOAT_EQ(rider->getBoneMatrix(0)->m[12], 1.0f + node.m[12]);
    // The rider's root bone sits one unit above its attach matrix, so this shows that the parent's
    // pass refreshed the child's bones and not just its matrix.
    EXPECT_FLOAT_EQ(rider->getBoneMatrix(0)->m[13], node.m[13] + 1.0f);

    // Without bones computed this frame the child is left as it is.
    rider->transforms[0].translation.x = 4.0f;
    holder->updateWorldMatrix();
    EXPECT_FLOAT_EQ(rider->attachMatrix.m[12], 1.0f + node.m[12]);
    // Leaving keeps the world place in record 0.
    holder->removeChild(rider);
    EXPECT_EQ(rider->parent, nullptr);
    EXPECT_EQ(rider->vantor::VNCharacterBase::parent, nullptr);
    EXPECT_FLOAT_EQ(rider->transforms[0].translation.y, node.m[13]);
    EXPECT_TRUE(holder->children.empty());
}

TEST_F(CharaActorTest, PartGroupsKeepOneVariantAmongTheirOwnRows) {
    Chara* chara = makeChara();
    bindModel(*chara, {"hat_P_0", "hat_P_1", "x_P_other", "hat_P_2"});
    std::vector<CharaPartsEntry>& rows =
        CharaDataTable::instance()->parts[chara_event_test::kTestModel];
    const auto entry = [](std::int32_t group, const char* node) {
        CharaPartsEntry e;
        e.modelId = chara_event_test::kTestModel;
        e.groupNo = group;
        e.nodes[0] = node;
        return e;
    };
    // The row of group 2 stands between the rows of group 1 on purpose. A selection counts within
    // its own group, so index 1 of group 1 means hat_P_1 and not the second row of the table.
    rows = {entry(1, "hat_P_0"), entry(2, "x_P_other"), entry(1, "hat_P_1"), entry(1, "hat_P_2")};

    chara->setPartGroupSelection(1, 1);
    chara->setPartGroupSelection(32, 0);
    // A group number outside the array, such as -1, must be ignored rather than written. The
    // getter answers -1, the value for no selection, when asked for a group out of range.
    chara->setPartGroupSelection(-1, 0);
    EXPECT_EQ(chara->getPartGroupSelection(1), 1);
    EXPECT_EQ(chara->getPartGroupSelection(40), -1);
    chara->applyPartStates();
    EXPECT_FALSE(chara->isPartVisible(0));
    EXPECT_TRUE(chara->isPartVisible(1));
    EXPECT_TRUE(chara->isPartVisible(2));
    EXPECT_FALSE(chara->isPartVisible(3));

    // A hidden part is not shown by a later selection.
    chara->setPartGroupSelection(1, 0);
    chara->applyPartStates();
    EXPECT_FALSE(chara->isPartVisible(0));
    EXPECT_FALSE(chara->isPartVisible(1));
    EXPECT_FALSE(chara->isPartVisible(3));
    EXPECT_TRUE(chara->isPartVisible(2));
}

TEST_F(CharaActorTest, ResetClearsTheStayButKeepsModelIdentitiesAndReceivers) {
    Chara* holder = makeChara(6);
    Chara* chara = makeChara();
    Chara* rider = makeChara(7);
    bindModel(*chara);
    chara->createEventExecs();
    // Kept to compare addresses after the reset: the receiver must be the same object, not a new
    // one in its place.
    EventExecChara* exec = chara->eventExecs[0];
    holder->children.push_back(chara);
    chara->parent = holder;
    chara->children.push_back(rider);
    rider->parent = chara;
    chara->attachmentsReady = 1;
    chara->visible = false;
    chara->setPartGroupSelection(4, 2);
    chara->setTimeScaleCurve(2.0f, 2.0f, 1.0f, 0, true);
    chara->setTransformEffect(0, 0);
    chara->transforms[2].translation = {0.0f, 80.0f, 0.0f, 0.0f};
    chara->transforms[2].scale[0] = 1.2f;
    chara->transforms[0].rotation.y = 1.0f;
    chara->move.setMoveData(new ScriptedMove({}, {}, false));
    chara->setRotCurve({0.0f, 2.0f, 0.0f, 0.0f}, 1.0f, 0);
    chara->setScaleCurve({2.0f, 2.0f, 2.0f, 0.0f}, 1.0f, 0);
    chara->fadeColor({0.0f, 0.0f, 0.0f, 0.0f}, 1.0f, 0);
    chara->setMotionSpeedCurve(2.0f, 1.0f, 0);
    chara->motionQueue.push_back({1, -1, 0.0f});
    CharaSoundEffectEntry row;
    chara->soundRows = {&row};
    chara->eventWait[1] = 1;
    chara->activeExec = 1;
    chara->rootFollowOff = 0;
    chara->queueMode = 2;

    // The character is in the middle of a chain here, so the reset has to leave its holder's list
    // and also let its own rider go.
    chara->reset();
    EXPECT_TRUE(holder->children.empty());
    EXPECT_TRUE(chara->children.empty());
    EXPECT_EQ(rider->parent, nullptr);
    EXPECT_EQ(chara->attachmentsReady, 0);
    EXPECT_TRUE(chara->visible);
    EXPECT_EQ(chara->getPartGroupSelection(4), -1);
    EXPECT_EQ(chara->timeScaleEffect, nullptr);
    EXPECT_EQ(chara->transformEffect, nullptr);
    const vantor::VNCharacterMatrix& fixed = chara->transforms[2];
    EXPECT_FLOAT_EQ(fixed.translation.y, 0.0f);
    EXPECT_FLOAT_EQ(fixed.scale[0], 1.0f);
    EXPECT_FLOAT_EQ(chara->transforms[0].rotation.y, 0.0f);
    EXPECT_FALSE(chara->moved);
    EXPECT_EQ(chara->move.getMoveData(), nullptr);
    EXPECT_FALSE(chara->rotationCurve.isRunning());
    EXPECT_FALSE(chara->scaleCurve.isRunning());
    EXPECT_FALSE(chara->colorCurve.isRunning());
    EXPECT_FALSE(chara->speedCurve.isRunning());
    EXPECT_TRUE(chara->motionQueue.empty());
    // The queued motions are dropped but the queue mode is kept, unlike the other settings changed
    // above.
    EXPECT_EQ(chara->queueMode, 2);
    EXPECT_TRUE(chara->soundRows.empty());
    EXPECT_EQ(chara->eventWait[1], 0);
    EXPECT_EQ(chara->activeExec, 0);
    EXPECT_EQ(chara->rootFollowOff, 1);
    // What stays.
    EXPECT_EQ(chara->eventExecs[0], exec);
    EXPECT_EQ(chara->charaId, chara_event_test::kTestChara);
    EXPECT_EQ(chara->modelId, chara_event_test::kTestModel);
    EXPECT_TRUE(chara->active);
}

TEST_F(CharaActorTest, RedoAttachmentsChecksItsRange) {
    Chara* chara = makeChara();
    chara->attachmentsReady = 1;
    chara->transforms[0].translation.x = 3.0f;
    // An accepted range satisfies 0 <= from < to <= 4. These pairs break it by being empty,
    // passing the end, starting below zero and running backwards. A refusal must come before
    // anything is changed, hence the checks on the flag and the place.
    for (auto [from, to] : {std::pair{2, 2}, std::pair{0, 5}, std::pair{-1, 2}, std::pair{3, 1}}) {
        EXPECT_FALSE(chara->redoAttachments(from, to, 9)) << from << " " << to;
        EXPECT_FALSE(chara->rebuildAttachments(from, to, 9)) << from << " " << to;
        EXPECT_EQ(chara->attachmentsReady, 1);
        EXPECT_FLOAT_EQ(chara->transforms[0].translation.x, 3.0f);
    }
    // Set up: reset and set up again.
    EXPECT_TRUE(chara->redoAttachments(0, 4, 0));
    EXPECT_EQ(chara->attachmentsReady, 1);
    EXPECT_FLOAT_EQ(chara->transforms[0].translation.x, 0.0f);
    // Not set up: nothing to redo.
    Chara* fresh = makeChara(6);
    fresh->transforms[0].translation.x = 3.0f;
    // The range is valid, so the answer is true although nothing was set up and nothing is
    // touched. resetAttachments, by contrast, answers false when there was nothing to reset.
    EXPECT_TRUE(fresh->redoAttachments(1, 2, 0));
    EXPECT_EQ(fresh->attachmentsReady, 0);
    EXPECT_FLOAT_EQ(fresh->transforms[0].translation.x, 3.0f);
    EXPECT_FALSE(fresh->resetAttachments(0, 1, true));
}

TEST_F(CharaActorTest, RebuildAttachmentsKeepsPlacementReferenceAndRunningColour) {
    // Set before the attachments are set up, because record 2 takes its scale from this row: the y
    // size of 3 is the scale expected after the rebuild.
    CharaDataTable::instance()->rows[chara_event_test::kTestChara].size = {2.0f, 3.0f, 4.0f, 0.0f};
    for (bool running : {false, true}) {
        SCOPED_TRACE(running);
        LoggingChara* chara = makeLogging();
        chara->setupAttachments();
        chara->setPosition({1.0f, 2.0f, 3.0f, 0.0f});
        chara->transforms[0].rotation = {0.0f, 0.5f, 0.0f, 0.0f};
        chara->referencePosition = {7.0f, 8.0f, 9.0f, 1.0f};
        chara->color = {0.3f, 0.3f, 0.3f, 0.8f};
        if (running) chara->fadeColor({0.3f, 0.3f, 0.3f, 0.0f}, 1.0f, 0);
        // A step of zero length applies the running fade at its start, so the alpha is still 0.8.
        // The log is cleared afterwards so that it holds just the colour calls made by the
        // rebuild.
        chara->advance(0.0f);
        log.clear();

        EXPECT_TRUE(chara->rebuildAttachments(0, 1, 0));
        EXPECT_EQ(chara->attachmentsReady, 1);
        // A rebuild carries place, rotation and reference position across the reset, where
        // redoAttachments puts record 0 back to the origin.
        EXPECT_FLOAT_EQ(chara->transforms[0].translation.z, 3.0f);
        EXPECT_FLOAT_EQ(chara->transforms[0].rotation.y, 0.5f);
        EXPECT_FLOAT_EQ(chara->referencePosition.y, 8.0f);
        EXPECT_NEAR(chara->transforms[2].rotation.x, -1.5707964f, 1e-6f);
        EXPECT_FLOAT_EQ(chara->transforms[2].scale[1], 3.0f);
        EXPECT_FLOAT_EQ(chara->color.w, 0.8f);
        // With no fade running, the rebuild restores the tint through one setColor call. With a
        // fade running it makes no such call and leaves the colour to the curve.
        EXPECT_EQ(log, running ? std::vector<std::string>{} : std::vector<std::string>{"colour"});
    }
}

}  // namespace chara_actor_test
