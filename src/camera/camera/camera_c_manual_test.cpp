// The manual and debug controllers: the manual kind's curves, roll, distance and their commands
// and waits; the debug kind's pad steering, damping, set-up and hand-over.
#include "camera/camera/camera_c_manual.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/input/scripted_pad_test_support.h"
#include "app/memory/screen.h"
#include "camera/camera/camera.h"
#include "camera/camera/camera_c_debug.h"
#include "camera/camera_event_services.h"
#include "scene/curve/curve_file.h"

namespace camera_manual_test {
namespace {

// Drives the two controllers through their public calls with chosen time steps and compares the
// result with numbers that can be worked out by hand. In the manual tests a command sets up a
// curve, update advances it by dt and places the camera, and isCommandFinished then answers for
// the matching wait code. Order matters inside a test, because later checks start from the eye,
// target and roll that earlier ones left. The event position resolver and the screen size are
// global, so the fixture and the damping test put them back.
constexpr float kPi = 3.14159265f;

// Event positions of kind 4: (target, point, 0) plus the offset words.
class PlacedPoints : public CameraEventServices {
public:
    // Turns the two ids straight into coordinates, so that a command's words can be read as a
    // place: target 5 and point 6 give (5, 6, 0), and offset words 0, 0, 100 then make it (5, 6,
    // 100). A kind other than 4 answers false and leaves both outputs untouched.
    bool resolveEventTarget(std::int32_t kind, std::int32_t target, std::int32_t point,
                            Vector4& position, float& heading) override {
        if (kind != 4) return false;
        position = {static_cast<float>(target), static_cast<float>(point), 0.0f, 0.0f};
        heading = 0.0f;
        return true;
    }
};

// The halfway checks below depend on this easing being linear: a roll from 0 to 90 degrees must
// read 45 at half its time.
std::int32_t linearCurve() { return vantor::getCurveEasingBase(); }

bool finiteVector(const Vector4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// Each test gets a new fixture object, so the camera and the controller start from their
// constructed state and nothing carries over between tests.
class ManualCamera : public ::testing::Test {
protected:
    // The global then refers to a member of this fixture, so TearDown must restore the former
    // resolver before the fixture is destroyed.
    void SetUp() override { previous = setCameraEventServices(&points); }
    void TearDown() override { setCameraEventServices(previous); }

    // Puts eye and target at -7, a value that the default curves do not produce, so a camera that
    // was placed by mistake shows up in the next check.
    void markCamera() {
        const float marker[4] = {-7.0f, -7.0f, -7.0f, 1.0f};
        camera.setEye(marker);
        camera.setTarget(marker);
    }

    PlacedPoints points;
    CameraEventServices* previous = nullptr;
    Camera camera;
    CameraCManual manual;
};

TEST_F(ManualCamera, StillCurvesPlaceTheCameraAndMissingCurvesLeaveIt) {
    // The offset is added to eye and target alike: the default eye (0, 2, 6) becomes (1, 2, 6) and
    // the target (1, 0, 0), which shifts the view without turning it.
    manual.setShakeOffset({1.0f, 0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(manual.update(0.1f, camera));
    EXPECT_FLOAT_EQ(camera.eye[0], 1.0f);
    EXPECT_FLOAT_EQ(camera.eye[1], 2.0f);
    EXPECT_FLOAT_EQ(camera.eye[2], 6.0f);
    EXPECT_FLOAT_EQ(camera.eye[3], 1.0f);
    EXPECT_FLOAT_EQ(camera.target[0], 1.0f);
    EXPECT_FLOAT_EQ(camera.target[2], 0.0f);
    EXPECT_FLOAT_EQ(camera.up[1], 1.0f);
    EXPECT_TRUE(camera.viewDirty);

    // Without a curve on either Move, or on both, the camera stays where it was.
    for (const int missing : {0, 1, 2}) {
        CameraCManual bare;
        // Case 0 takes away the eye curve, case 1 the target curve and case 2 both, so one
        // remaining curve must not be enough to place the camera.
        if (missing != 1) bare.eyeMove.setMoveData(nullptr);
        if (missing != 0) bare.targetMove.setMoveData(nullptr);
        markCamera();
        // The answer stays true even though nothing is placed, so callers cannot use it to tell
        // whether the camera moved.
        EXPECT_TRUE(bare.update(0.1f, camera)) << missing;
        EXPECT_FLOAT_EQ(camera.eye[0], -7.0f) << missing;
        EXPECT_FLOAT_EQ(camera.target[2], -7.0f) << missing;
    }
}

TEST_F(ManualCamera, TakeOverPointsAndHeading) {
    struct Case {
        Vector4 eye;
        Vector4 target;
        float heading;
    };
    // Straight along -z clamps at 0.999999; across the view is pi/2; coinciding points too.
    const Case cases[] = {
        {{0.0f, 0.0f, 10.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, std::acos(0.999999f)},
        {{0.0f, 0.0f, -10.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, std::acos(-0.999999f)},
        {{10.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, kPi / 2.0f},
        {{0.0f, 10.0f, 10.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, kPi / 4.0f},
        {{3.0f, 3.0f, 3.0f, 1.0f}, {3.0f, 3.0f, 3.0f, 1.0f}, kPi / 2.0f},
    };
    // One controller runs through all the cases, so each hand-over must fully replace the points
    // and curves of the one before. The heading is an unsigned angle that includes tilt: from (0,
    // 10, 10) to the origin the dot with -z is 10 / 14.142 = 0.7071, hence pi/4.
    for (const Case& c : cases) {
        manual.takeOver(c.eye, c.target);
        EXPECT_FLOAT_EQ(manual.getPoint(0).x, c.eye.x);
        EXPECT_FLOAT_EQ(manual.getPoint(1).z, c.target.z);
        EXPECT_NEAR(manual.getHeading(), c.heading, 1e-5f) << c.eye.x << " " << c.eye.z;
        // The curves are checked besides the placed points, because the next update reads the
        // curves and would move the camera back if they still held the old place.
        EXPECT_FLOAT_EQ(manual.eyeMove.getMoveData()->getCurrent().z, c.eye.z);
        EXPECT_FLOAT_EQ(manual.targetMove.getMoveData()->getCurrent().x, c.target.x);
        EXPECT_FALSE(manual.eyeMove.getMoveData()->isMoving());
    }
    // The last case left eye and target at 3, so a 0 here shows that index 2 answers neither of
    // them.
    EXPECT_FLOAT_EQ(manual.getPoint(2).x, 0.0f);
    manual.setBasePosition({4.0f, 5.0f, 6.0f, 0.0f});
    // A step of 0 places the camera from the curves without advancing them. The eye follows the
    // new base position while the target keeps the 3 of the last hand-over.
    manual.update(0.0f, camera);
    EXPECT_FLOAT_EQ(camera.eye[0], 4.0f);
    EXPECT_FLOAT_EQ(camera.target[0], 3.0f);
}

TEST_F(ManualCamera, RollAndDistanceCurvesAndTheirWaits) {
    manual.takeOver({0.0f, 0.0f, 10.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
    // Roll 0 to 90 degrees over 1 s; the up vector turns about the view axis.
    ASSERT_TRUE(manual.executeCommand({0x7400000a, 0, 90, 100, linearCurve()}));
    // A wait code is accepted by executeCommand like any other, but whether the wait is over is
    // asked separately through isCommandFinished.
    ASSERT_TRUE(manual.executeCommand({0x7400000b}));
    EXPECT_FALSE(manual.isCommandFinished(0.0f, {0x7400000b}));
    manual.update(0.5f, camera);
    // Half of 90 degrees is pi/4, and a positive roll tips the up vector towards -x: (-0.7071,
    // 0.7071) here and (-1, 0) at the full 90 degrees.
    EXPECT_NEAR(manual.roll, kPi / 4.0f, 1e-5f);
    EXPECT_NEAR(camera.up[0], -std::sin(kPi / 4.0f), 1e-5f);
    EXPECT_NEAR(camera.up[1], std::cos(kPi / 4.0f), 1e-5f);
    manual.update(0.5f, camera);
    // The extra step goes clearly past the 1 s end, so the wait check does not hang on two halves
    // adding up to the exact end time. The roll must hold its final value there.
    manual.update(0.1f, camera);
    EXPECT_TRUE(manual.isCommandFinished(0.0f, {0x7400000b}));
    EXPECT_NEAR(manual.roll, kPi / 2.0f, 1e-5f);
    EXPECT_NEAR(camera.up[0], -1.0f, 1e-5f);

    // Distance 10 to 2000 over 1 s along the view; 0x7400000d waits for it.
    ASSERT_TRUE(manual.executeCommand({0x7400000c, 2000, 100, linearCurve()}));
    EXPECT_FALSE(manual.isCommandFinished(0.0f, {0x7400000d}));
    manual.update(0.5f, camera);
    // Halfway between 10 and 2000 is 1005. The target is the origin and the view runs along z, so
    // the distance can be read directly as the eye's z.
    EXPECT_NEAR(camera.eye[2], 1005.0f, 1e-2f);
    EXPECT_NEAR(manual.getPoint(0).z, 1005.0f, 1e-2f);
    manual.update(0.5f, camera);
    manual.update(0.1f, camera);
    EXPECT_TRUE(manual.isCommandFinished(0.0f, {0x7400000d}));
    // The eased distance also has to reach the eye curve. Otherwise the eye would return to z = 10
    // once the distance curve is done.
    EXPECT_NEAR(manual.eyeMove.getMoveData()->getCurrent().z, 2000.0f, 1e-2f);

    // Without a time the roll and the distance are there at once.
    ASSERT_TRUE(manual.executeCommand({0x7400000a, 0, 30, 0, linearCurve()}));
    ASSERT_TRUE(manual.executeCommand({0x7400000c, 50, 0}));
    // No update has run since the two commands, so a time of 0 must end the wait immediately.
    EXPECT_TRUE(manual.isCommandFinished(0.0f, {0x7400000b}));
    manual.update(0.1f, camera);
    EXPECT_NEAR(manual.roll, kPi / 6.0f, 1e-5f);
    EXPECT_NEAR(camera.eye[2], 50.0f, 1e-3f);

    // Eye on the target: the distance has no direction and nothing turns NaN.
    manual.takeOver({1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
    // The distance moves the eye along the line from target to eye, and that line has length 0
    // here. Normalising it without a guard would divide by zero and spread NaN into the eye and
    // the up vector.
    ASSERT_TRUE(manual.executeCommand({0x7400000c, 300, 100, linearCurve()}));
    ASSERT_TRUE(manual.executeCommand({0x7400000a, 0, 45, 100, linearCurve()}));
    manual.update(0.5f, camera);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isfinite(camera.eye[i]) && std::isfinite(camera.up[i])) << i;
    }
    EXPECT_TRUE(finiteVector(manual.getPoint(0)));
}

TEST_F(ManualCamera, CurveCommandsMoveEyeAndTargetAndWait) {
    // 0x74000009: target then eye.
    ASSERT_TRUE(manual.executeCommand({0x74000009, 4, 1, 2, 0, 0, 0, 4, 5, 6, 0, 0, 100}));
    manual.update(0.0f, camera);
    EXPECT_FLOAT_EQ(camera.target[0], 1.0f);
    EXPECT_FLOAT_EQ(camera.target[1], 2.0f);
    EXPECT_FLOAT_EQ(camera.eye[0], 5.0f);
    EXPECT_FLOAT_EQ(camera.eye[2], 100.0f);
    // 0x74000003 and 0x74000006 jump.
    ASSERT_TRUE(manual.executeCommand({0x74000003, 4, 0, 0, 0, 0, 200}));
    ASSERT_TRUE(manual.executeCommand({0x74000006, 4, 0, 0, 0, 0, 0}));
    manual.update(0.0f, camera);
    EXPECT_FLOAT_EQ(camera.eye[2], 200.0f);
    EXPECT_FLOAT_EQ(camera.target[0], 0.0f);

    // 0x74000004: the eye runs to (0, 0, 400) at 100 units per second (2 s), 0x74000005 waits.
    ASSERT_TRUE(manual.executeCommand({0x74000004, 4, 0, 0, 0, 0, 400, 0, 100}));
    ASSERT_TRUE(manual.executeCommand({0x74000005}));
    EXPECT_FALSE(manual.isCommandFinished(0.0f, {0x74000005}));
    // The target curve is still, so its own wait is already over while the eye runs: the two waits
    // are independent.
    EXPECT_TRUE(manual.isCommandFinished(0.0f, {0x74000008}));
    // 0x7400001e: notice at 0.5 s left; the wait ends once that much is left.
    ASSERT_TRUE(manual.executeCommand({0x7400001e, 50}));
    EXPECT_FALSE(manual.isCommandFinished(0.0f, {0x7400001e}));
    // After 1 s the eye is at 200 + 100 = 300 with 1 s left, more than the notice of 0.5 s.
    // Another 0.5 s leaves exactly 0.5 s, which already counts as reached.
    manual.update(1.0f, camera);
    EXPECT_FLOAT_EQ(camera.eye[2], 300.0f);
    EXPECT_FALSE(manual.isCommandFinished(0.0f, {0x7400001e}));
    manual.update(0.5f, camera);
    EXPECT_TRUE(manual.isCommandFinished(0.0f, {0x7400001e}));
    // The notice only ends its own wait; the full wait goes on until the run is over.
    EXPECT_FALSE(manual.isCommandFinished(0.0f, {0x74000005}));

    // 0x7400001d: both curves stop where they are.
    ASSERT_TRUE(manual.executeCommand({0x7400001d}));
    // Stopping ends the wait although the eye has not arrived. It stays at 350, where 1.5 s of the
    // run had brought it, instead of jumping to 400.
    EXPECT_TRUE(manual.isCommandFinished(0.0f, {0x74000005}));
    manual.update(1.0f, camera);
    EXPECT_FLOAT_EQ(camera.eye[2], 350.0f);

    // 0x74000007 with 0x74000008 and 0x7400001f on the target.
    ASSERT_TRUE(manual.executeCommand({0x74000007, 4, 100, 0, 0, 0, 0, 0, 100}));
    ASSERT_TRUE(manual.executeCommand({0x7400001f, 20}));
    EXPECT_FALSE(manual.isCommandFinished(0.0f, {0x74000008}));
    EXPECT_FALSE(manual.isCommandFinished(0.0f, {0x7400001f}));
    manual.update(0.9f, camera);
    EXPECT_TRUE(manual.isCommandFinished(0.0f, {0x7400001f}));
    // This brings the total to 1.1 s, past the end of the run, and the target must rest at 100
    // without overshooting.
    manual.update(0.2f, camera);
    manual.update(0.0f, camera);
    EXPECT_TRUE(manual.isCommandFinished(0.0f, {0x74000008}));
    EXPECT_FLOAT_EQ(camera.target[0], 100.0f);

    // Codes of other kinds are not taken; an empty command neither.
    EXPECT_FALSE(manual.executeCommand({0x74000013, 100, 100}));
    // The preset camera takes this code, so the manual one has to refuse it even though its number
    // lies close to its own.
    EXPECT_FALSE(manual.executeCommand({0x74000015, 3}));
    EXPECT_FALSE(manual.executeCommand({}));
    // Short commands read their defaults and never past the end.
    EXPECT_TRUE(manual.executeCommand({0x74000009}));
    EXPECT_TRUE(manual.executeCommand({0x74000004}));
    EXPECT_TRUE(manual.executeCommand({0x7400000a}));
    manual.update(0.1f, camera);
    // The bare codes above ran without arguments, so this shows that their defaults leave a usable
    // eye position.
    EXPECT_TRUE(finiteVector(manual.getPoint(0)));
}

// ---- Debug --------------------------------------------------------------------------------------

TEST(DebugCamera, TakeOverOrbitsTheTarget) {
    CameraCDebug debug;
    EXPECT_EQ(debug.getKind(), 0);
    debug.takeOver({0.0f, 300.0f, 400.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
    // The distance is the full length of the offset, sqrt(300 * 300 + 400 * 400) = 500. The
    // heading is 0 because the eye has no sideways offset from the target.
    EXPECT_FLOAT_EQ(debug.distance, 500.0f);
    EXPECT_FLOAT_EQ(debug.getHeading(), 0.0f);
    EXPECT_NEAR(debug.pitch, std::acos(500.0f / std::sqrt(500.0f * 500.0f + 300.0f * 300.0f)),
                1e-6f);
    EXPECT_FLOAT_EQ(debug.getPoint(1).w, 1.0f);

    // The eye lies 95 to the +x side of a target at x = 5, which is a heading of pi/2. Orbiting
    // the target at 95 must lead back to 5 + 95 = 100, so a hand-over does not make the picture
    // jump.
    debug.takeOver({100.0f, 0.0f, 0.0f, 1.0f}, {5.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(debug.getHeading(), kPi / 2.0f);
    EXPECT_FLOAT_EQ(debug.pitch, 0.0f);
    EXPECT_FLOAT_EQ(debug.getPoint(1).x, 5.0f);
    EXPECT_NEAR(debug.getPoint(0).x, 100.0f, 1e-3f);
    EXPECT_NEAR(debug.getPoint(0).z, 0.0f, 1e-3f);

    // Coinciding points: no NaN.
    debug.takeOver({1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_FLOAT_EQ(debug.distance, 0.0f);
    EXPECT_TRUE(std::isfinite(debug.pitch) && std::isfinite(debug.yaw));
}

TEST(DebugCamera, VelocitiesDampAndTheSetUpFollowsTheMode) {
    // The screen size is global and decides the expected aspect. The test uses only EXPECT checks,
    // so a failed one still reaches the restoring call at the end.
    vantor::setScreenSize(1920, 1080);
    Camera camera;
    camera.setFovY(0.5f);
    CameraCDebug debug;
    debug.inputYaw = 1.0f;
    debug.inputTranslation = {10.0f, 0.0f, 0.0f, 0.0f};
    // With a step of 1 s, velocity and movement share the same numbers: (0 + 1) * 0.8 = 0.8 for
    // the yaw and (0 + 10) * 0.8 = 8 for the position.
    debug.update(1.0f, camera);
    EXPECT_FLOAT_EQ(debug.yawVelocity, 0.8f);
    EXPECT_FLOAT_EQ(debug.yaw, 0.8f);
    EXPECT_FLOAT_EQ(debug.position.x, 8.0f);
    debug.inputYaw = 0.0f;
    debug.inputTranslation = {0.0f, 0.0f, 0.0f, 0.0f};
    // Without input the motion fades instead of stopping: the velocity falls to 0.8 * 0.8 = 0.64
    // and the yaw reaches 0.8 + 0.64 = 1.44. The position gains 6.4 and comes to 14.4.
    debug.update(1.0f, camera);
    EXPECT_FLOAT_EQ(debug.yawVelocity, 0.64f);
    EXPECT_FLOAT_EQ(debug.yaw, 1.44f);
    EXPECT_FLOAT_EQ(debug.position.x, 14.4f);

    // Perspective: near 0.5, far 50000, the back buffer's aspect, the camera's field of view;
    // the eye orbits the position at the distance.
    EXPECT_FLOAT_EQ(camera.nearDistance, 0.5f);
    EXPECT_FLOAT_EQ(camera.farDistance, 50000.0f);
    EXPECT_FLOAT_EQ(camera.aspect, 1920.0f / 1080.0f);
    EXPECT_FLOAT_EQ(camera.fovY, 0.5f);
    EXPECT_EQ(camera.flags & mgfx::CCamera::kOrthographic, 0u);
    EXPECT_FLOAT_EQ(camera.target[0], 14.4f);
    // The yaw is 1.44 and the distance 600, so the eye lies on a circle around the position, with
    // the sine on x and the cosine on z.
    EXPECT_NEAR(camera.eye[0], 14.4f + 600.0f * std::sin(1.44f), 1e-2f);
    EXPECT_NEAR(camera.eye[2], 600.0f * std::cos(1.44f), 1e-2f);
    // Orthographic: near -100, far 100, aspect 1; the shake moves eye and target alike.
    debug.perspective = false;
    debug.roll = kPi / 2.0f;
    debug.setShakeOffset({0.0f, 3.0f, 0.0f, 0.0f});
    // A step of 0 applies the new mode, roll and shake while the remaining velocity moves nothing.
    debug.update(0.0f, camera);
    EXPECT_FLOAT_EQ(camera.nearDistance, -100.0f);
    EXPECT_FLOAT_EQ(camera.farDistance, 100.0f);
    EXPECT_FLOAT_EQ(camera.aspect, 1.0f);
    EXPECT_NE(camera.flags & mgfx::CCamera::kOrthographic, 0u);
    EXPECT_FLOAT_EQ(camera.target[1], 3.0f);
    EXPECT_FLOAT_EQ(camera.eye[1], 3.0f);
    EXPECT_NEAR(camera.up[0], -1.0f, 1e-6f);
    vantor::setScreenSize(vantor::kBaseScreenWidth, vantor::kBaseScreenHeight);
}

TEST(DebugCamera, PadScalingByButtonsThreeAndZero) {
    scripted_pad::ScopedScriptedPad pad;
    dinput::Hardware::padState(pad.pad).lX = 64;  // left stick x
    dinput::Hardware::padState(pad.pad).lZ = 64;  // right stick x: camera axis 1
    CameraCDebug debug;
    struct Case {
        int button;  // pressed this frame, -1 none
        float scale;
    };
    for (const Case c : {Case{-1, 1.0f}, Case{3, 5.0f}, Case{0, 0.2f}}) {
        if (c.button < 0) {
            pad.poll();
        } else {
            pad.press(static_cast<std::uint32_t>(c.button));
        }
        // The expected values come from the same pad readings that the camera uses, so only its
        // scaling is tested here. The checks for above 0 matter: with a resting stick, 0 would
        // equal 0 under any scale.
        float x = 0.0f;
        float y = 0.0f;
        vantor::getPadStickLeft(&x, &y, nullptr, 0.25f);
        ASSERT_GT(x, 0.0f);
        const float pitchAxis = vantor::getCameraRotationInput(1);
        ASSERT_GT(pitchAxis, 0.0f);
        EXPECT_TRUE(debug.handlePadControl());
        // The full speed of 100 becomes 500 with button 3 and 20 with button 0, and the pitch
        // input takes the same factor.
        EXPECT_NEAR(debug.inputTranslation.x, c.scale * 100.0f * x, 1e-4f) << c.button;
        EXPECT_NEAR(debug.inputTranslation.z, -c.scale * 100.0f * y, 1e-4f) << c.button;
        EXPECT_NEAR(debug.inputPitch, c.scale * pitchAxis, 1e-6f) << c.button;
        EXPECT_FLOAT_EQ(debug.inputTranslation.y, 0.0f);
    }
    // Button 5 held lifts, 4 and 5 together cancel; the move turns with the yaw.
    dinput::Hardware::padState(pad.pad).lX = 0;
    dinput::Hardware::setButton(pad.pad, scripted_pad::kDeviceButton[5], true);
    pad.poll();
    debug.handlePadControl();
    EXPECT_FLOAT_EQ(debug.inputTranslation.y, 100.0f);
    dinput::Hardware::setButton(pad.pad, scripted_pad::kDeviceButton[4], true);
    pad.poll();
    debug.handlePadControl();
    EXPECT_FLOAT_EQ(debug.inputTranslation.y, 0.0f);
    // Both buttons are released again so that the last check sees movement from the stick alone.
    dinput::Hardware::setButton(pad.pad, scripted_pad::kDeviceButton[4], false);
    dinput::Hardware::setButton(pad.pad, scripted_pad::kDeviceButton[5], false);
    dinput::Hardware::padState(pad.pad).lX = 64;
    debug.yaw = kPi / 2.0f;
    pad.poll();
    float x = 0.0f;
    float y = 0.0f;
    vantor::getPadStickLeft(&x, &y, nullptr, 0.25f);
    debug.handlePadControl();
    EXPECT_NEAR(debug.inputTranslation.x, 0.0f, 1e-3f);
    // At a yaw of pi/2 the camera's right points along -z, so a push to the right gives x = 0 and
    // z = -100 times the stick value.
    EXPECT_NEAR(debug.inputTranslation.z, -100.0f * x, 1e-3f);
}

}  // namespace
}  // namespace camera_manual_test
