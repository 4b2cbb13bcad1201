// The shop talk camera: the framing height, the move in and the return through the field camera
// controller's direct view, the controller's area logic off and back, and the events that hold
// the moves.
#include "field/chara/fm_camera_npc_talk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "app/modes/core/object_heap.h"
#include "camera/camera/camera.h"
#include "camera/camera/camera_c_field_map.h"
#include "camera/camera_field_services.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "field/chara/field_camera_services.h"
#include "field/chara/fm_camera.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/state/fm_state_core.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_world.h"

namespace fm_camera_npc_talk_test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
// In radians, as framingHeight expects.
constexpr float kFov45 = 0.78539816f;
// tan(22.5 degrees) x 150 x 0.5
constexpr float kFraming45 = 31.066017f;

// Leaves w at zero, which does no harm because expectPoint compares only x, y and z.
Vector4 sum(const Vector4& a, const Vector4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 0.0f}; }

void expectPoint(const Vector4& actual, const Vector4& expected, const char* what,
                 float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The field mode's runner, running an event while `running`.
class EventLink : public FieldModeLink {
public:
    // A null runner is how the link reports that no event can be running, so clearing the flag
    // ends the hold without finishing the event itself.
    EventRunner* eventRunner() override { return running ? &runner : nullptr; }
    void start() {
        EventStartParam param;
        param.eventIndex = 5;
        // A failed assertion returns from start at once, so running stays false unless the event
        // was really pushed.
        ASSERT_TRUE(runner.pushEvent(vantor::newObject<Event>(param, &runner), 0));
        running = true;
    }
    EventRunner runner{nullptr};
    bool running = false;
};

// Covers both signs of the height difference and both sides of the limit. At 31.5 the difference
// is just past the 31.07 framing, so a missing clamp would show as about -0.43; at -40 it would
// show as about -8.93.
TEST(FieldTalkCameraFraming, BothHeadsDropByWhatTheViewLacksAboveTheHigherOne) {
    struct Case {
        float dy;  // the person's head above the player's
        float expected;
    };
    const Case cases[] = {
        {30.0f, kFraming45 - 30.0f},   // about 1.07
        {31.5f, 0.0f},                 // a difference beyond the framing keeps both heights
        {60.0f, 0.0f},                 //
        {0.0f, kFraming45},            // level heads
        {-20.0f, kFraming45 - 20.0f},  // the person lower: the same by its size
        {-40.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(FMCameraNpcTalk::framingHeight(kFov45, c.dy), c.expected, 1e-4f) << c.dy;
    }
}

// Sets up a field world with a real camera, a registered field controller, a player and a person,
// so the tests see the talk camera's effect on the controller and not just its tweens. Each test
// starts from the same settled view, 800 from the target. SetUp runs after the members are built,
// so the world already exists when the link is installed.
class FieldTalkCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        setFieldModeLink(&link);
        talk = world.talkCamera();
        ASSERT_NE(talk, nullptr);
        ASSERT_TRUE(FMCamera::instance()->createCamera());
        // The controller must exist before setupForMap can register it with the talk camera, and
        // the camera must exist before its kind can be set.
        FMCamera::instance()->setControllerKind(8);
        controller = dynamic_cast<CameraCFieldMap*>(FMCamera::instance()->getController());
        ASSERT_NE(controller, nullptr);
        controller->setupForMap(20);
        ASSERT_EQ(talk->controller(), controller) << "the controller registers itself";
        controller->targetId = 1;
        // The expected drops are worked out for 45 degrees, so the field of view is fixed before a
        // talk reads it.
        controller->fov.jump(kFov45);
        // The view before the talk: 800 from the target, which the offset lifts by 150.
        controller->placeLookAt(eyeBefore, targetBefore, 800.0f, false, 0.0f);
        cameraFrame();
        characters = FMCharacterCore::instance();
        ASSERT_NE(characters, nullptr);
        characters->player = vantor::newObject<FMPlayer>();
        ASSERT_NE(characters->player, nullptr);
        // The expected points use these positions unchanged as head positions, so the heights 100
        // and 130 give a difference of 30, with the person 90 away along z.
        characters->player->position = {0.0f, 100.0f, 0.0f, 0.0f};
        person.position = {0.0f, 130.0f, 90.0f, 0.0f};
        // The return flag lives in the state core; without one, setting it does nothing and the
        // tests could not observe it.
        states = FMStateCore::create();
    }
    void TearDown() override {
        // Runs before the fixture's members are destroyed, so the link is no longer installed when
        // its object goes.
        FMStateCore::destroy();
        setFieldModeLink(nullptr);
    }
    // The field camera's frame, then the talk camera's, as the world runs them.
    bool frame() {
        cameraFrame();
        return talk->update(kFrame);
    }
    // Drops each frame's answer; tests that care about it call frame directly.
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }
    void cameraFrame() { ASSERT_TRUE(FMCamera::instance()->update(kFrame)); }
    // Where the controller looks: its followed point lifted by its offset.
    Vector4 lookAt() const {
        // The followed point is held without the offset, as the talk camera's saved points are, so
        // the sum gives a world point.
        return sum(controller->followPoint.current, controller->targetOffset.current);
    }

    // The eye is 480 above and 640 behind the target, and the root of 480 squared plus 640 squared
    // is 800, which matches the distance passed to placeLookAt.
    const Vector4 eyeBefore{0.0f, 580.0f, -640.0f, 1.0f};
    const Vector4 targetBefore{0.0f, 100.0f, 0.0f, 1.0f};
    // Members are destroyed in reverse order, so the world goes first, while the services and the
    // link object still exist.
    const ScopedCameraFieldServices installed{&fieldCameraServices()};
    EventLink link;
    FMWorld world;
    FMCameraNpcTalk* talk = nullptr;
    CameraCFieldMap* controller = nullptr;
    FMCharacterCore* characters = nullptr;
    FMICharacter person{7};
    FMStateCore* states = nullptr;
};

// Runs one whole talk for each height, there and back. The second round depends on the first
// having returned fully, since it expects the same saved target and distance.
TEST_F(FieldTalkCameraTest, TheTalkViewFramesBothLoweredHeadsAtTheTalkDistance) {
    struct Case {
        float personHead;
        float drop;
    };
    // 30 above the player: both drop by about 1.07; 60 above: both keep their heights.
    for (const Case& c : {Case{130.0f, kFraming45 - 30.0f}, Case{160.0f, 0.0f}}) {
        person.position.y = c.personHead;
        talk->begin(&person, 0);
        EXPECT_TRUE(talk->moving);
        EXPECT_TRUE(talk->isMoving());
        // The tween targets are relative to the offset, so it is added back before comparing with
        // world points.
        const Vector4 offset = controller->targetOffset.current;
        expectPoint(sum(talk->eyeMove.target, offset), {0.0f, 100.0f - c.drop, 0.0f, 0.0f},
                    "eye at the player's lowered head");
        expectPoint(sum(talk->targetMove.target, offset),
                    {0.0f, c.personHead - c.drop, 90.0f, 0.0f}, "target at the person's");
        expectPoint(sum(talk->savedTarget, offset), targetBefore, "the view before is kept");
        EXPECT_FLOAT_EQ(talk->savedDistance, 800.0f);
        // 15 frames are 0.25 s, half of the move. The 16 that follow bring it to 31 frames, about
        // 0.517 s, one frame more than the exact 30 so that rounding in the summed steps cannot
        // leave a tween running.
        frames(15);
        EXPECT_TRUE(talk->isMoving()) << "a quarter of a second into half a second";
        frames(16);
        EXPECT_FALSE(talk->isMoving());
        EXPECT_FALSE(talk->moving);
        expectPoint(lookAt(), {0.0f, c.personHead - c.drop, 90.0f, 0.0f}, "the camera looks there");
        EXPECT_NEAR(controller->distance.current, FMCameraNpcTalk::kTalkDistance, 1e-3f);
        // The second case is the demanding one: a rise of 60 over 90 is about 33.7 degrees,
        // steeper than the floor's 25, while the first case's 30 over 90 is only about 18.4.
        EXPECT_GE(controller->pitch.current, FMCameraNpcTalk::kPitchFloor - 1e-6f);
        // The controller keeps the view: its area logic is off.
        frames(30);
        expectPoint(lookAt(), {0.0f, c.personHead - c.drop, 90.0f, 0.0f}, "held");
        EXPECT_EQ(controller->getAreaSelection(), -1);
        EXPECT_FALSE(controller->isEnabled());
        talk->end();
        // 40 frames are about 0.67 s, enough for the 0.5 s return to arrive before the next case
        // begins.
        frames(40);
    }
}

TEST_F(FieldTalkCameraTest, TheAreaSelectionAndTrackingComeBackWhenTheReturnArrives) {
    // A selection other than -1 is needed here, or switching it off and restoring it would look
    // the same.
    controller->setAreaSelection(4);
    talk->begin(&person, 0);
    EXPECT_EQ(talk->savedSelection, 4);
    frames(40);
    // Arriving at the talk view must not count as a return: only end raises the flag, so the area
    // logic stays off for the length of the talk.
    EXPECT_FALSE(talk->returning);
    EXPECT_EQ(controller->getAreaSelection(), -1);

    talk->end();
    EXPECT_TRUE(talk->returning);
    EXPECT_TRUE(states->talkCameraReturning) << "the default state reads no pad meanwhile";
    // Halfway back the area logic must still be off; it comes back only in the frame in which the
    // tweens arrive.
    frames(15);
    EXPECT_TRUE(talk->returning);
    EXPECT_EQ(controller->getAreaSelection(), -1);
    EXPECT_FALSE(controller->isEnabled());
    frames(16);
    EXPECT_FALSE(talk->returning);
    EXPECT_FALSE(states->talkCameraReturning);
    EXPECT_EQ(controller->getAreaSelection(), 4);
    EXPECT_TRUE(controller->isEnabled());
    expectPoint(lookAt(), targetBefore, "back where it looked");
    EXPECT_NEAR(controller->distance.current, 800.0f, 1e-3f);
    const Camera* camera = FMCamera::instance()->camera();
    // The eye comes back through the controller's angles.
    expectPoint({camera->eye[0], camera->eye[1], camera->eye[2], 0.0f}, eyeBefore, "eye back",
                0.05f);
}

TEST_F(FieldTalkCameraTest, AnEventOrAQueuedProgramEventHoldsTheMoves) {
    talk->begin(&person, 0);
    // Six frames use 0.1 s, so about 0.4 s remains and the move is well under way when the hold
    // begins.
    frames(6);
    const float remaining = talk->eyeMove.remaining;
    const Vector4 held = lookAt();

    link.start();
    ASSERT_TRUE(isFieldEventRunning());
    // 60 frames are a full second, more than twice the time left, so a move that was not held
    // would have finished.
    for (int i = 0; i < 60; ++i) EXPECT_FALSE(frame());
    EXPECT_FLOAT_EQ(talk->eyeMove.remaining, remaining);
    expectPoint(lookAt(), held, "frozen while the event runs");
    link.running = false;

    // The event's hold was lifted just before, so the queued program event alone must stop the
    // moves here.
    world.queueProgramEvent(12);
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(frame());
    EXPECT_FLOAT_EQ(talk->eyeMove.remaining, remaining);
    // Running the queued event empties the queue, which the next frame needs in order to answer
    // true.
    ASSERT_TRUE(world.runQueuedProgramEvent());

    EXPECT_TRUE(frame());
    EXPECT_LT(talk->eyeMove.remaining, remaining) << "moves on once nothing holds it";
}

TEST_F(FieldTalkCameraTest, StopLeavesTheMovesWhereTheyAreAndKeepsTheFlags) {
    talk->begin(&person, 0);
    // Ten frames are a third of the 0.5 s move, so the point where it stops differs from both of
    // its ends.
    frames(10);
    const Vector4 here = talk->targetMove.current;
    talk->stop();
    EXPECT_FALSE(talk->isMoving());
    EXPECT_TRUE(talk->moving);
    expectPoint(talk->targetMove.target, here, "the target is where it stood");
    expectPoint(talk->targetMove.start, here, "so is the start");
}

// begin still records the kind and switches the area logic off, but skips startTalkView, so no
// view is saved and no tween starts.
TEST_F(FieldTalkCameraTest, AStartKindOtherThanZeroOnlyTurnsTheAreaLogicOff) {
    talk->begin(&person, 1);
    EXPECT_EQ(talk->startKind, 1);
    EXPECT_FALSE(talk->isMoving());
    EXPECT_EQ(controller->getAreaSelection(), -1);
    EXPECT_FALSE(controller->isEnabled());
}

// Uses a bare talk camera with no world or field camera. The state core is created all the same,
// so that the flag staying false shows that end did nothing, not that there was nowhere to write
// it.
TEST(FieldTalkCameraAlone, WithoutAControllerNothingMovesAndUpdateAnswersFalse) {
    FMStateCore* states = FMStateCore::create();
    FMCameraNpcTalk talk;
    FMICharacter person(7);
    talk.begin(&person, 0);
    // begin returns before it stores anything, so the person and the kind keep their initial
    // values.
    EXPECT_EQ(talk.person, nullptr);
    EXPECT_EQ(talk.startKind, -1);
    talk.end();
    EXPECT_FALSE(talk.returning);
    EXPECT_FALSE(states->talkCameraReturning);
    EXPECT_FALSE(talk.update(kFrame));
    EXPECT_FALSE(talk.isMoving());

    // Only a field camera controller is kept.
    CameraC* manual = createCameraController(1);
    ASSERT_NE(manual, nullptr);
    talk.registerController(manual);
    EXPECT_EQ(talk.controller(), nullptr);
    // The talk camera did not keep this controller, so the test deletes it without unregistering
    // it first.
    vantor::deleteObject(manual);
    FMStateCore::destroy();
}

}  // namespace
}  // namespace fm_camera_npc_talk_test
