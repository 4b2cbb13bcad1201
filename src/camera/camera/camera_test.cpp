// The game camera: the frame order, the controller switch, the field-of-view curve, the screen
// set-ups and the projection to the layout space; the controller base, its kind table and what
// every kind shares; and the post-effect manager's HDR mode and glow values.
#include "camera/camera/camera.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/memory/screen.h"
#include "app/modes/core/object_heap.h"
#include "camera/camera/camera_c_manual.h"
#include "camera/camera/camera_controller.h"
#include "camera/camera/camera_quake_data.h"
#include "camera/posteffect/post_effect_glow.h"
#include "camera/posteffect/post_effect_manager.h"
#include "platform/win32/win32.h"
#include "scene/curve/curve_file.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/camera_quake_writer.h"
#include "testing/coded_file_writer.h"

namespace game_camera_test {
namespace {

constexpr float kPiF = 3.14159265f;

// A controller that records what the camera hands it and places the camera at fixed points.
class RecordingController : public CameraC {
public:
    // The kind is fixed at construction and only reported, so a test can pretend to be any kind
    // without the behaviour that goes with it.
    explicit RecordingController(std::int32_t reportedKind) : kind(reportedKind) {}

    std::int32_t getKind() const override { return kind; }
    bool handleInput(float dt, Camera& camera) override {
        log.push_back("input");
        inputDt = dt;
        inputCamera = &camera;
        return inputAnswer;
    }
    // Samples what the camera has already done this frame before placing anything, so a test can
    // tell steps that ran ahead of the controller from those that follow it.
    bool update(float dt, Camera& camera) override {
        log.push_back("update");
        updateDt = dt;
        seenShake = shakeOffset;
        seenQuakeElapsed = camera.quake()->getElapsed();
        seenFov = camera.fovY;
        // Copied element by element because the camera's own array is recomputed once this call
        // returns; a pointer to it would show the new matrix.
        for (int i = 0; i < 16; ++i) seenViewProjection[i] = camera.viewProjection[i];
        // Passing the shake on is what makes the quake visible in the camera: an eye at x 10 with
        // a shake of 5 is placed at 15.
        placeCamera(camera, eye, target, {0.0f, 1.0f, 0.0f, 0.0f}, shakeOffset);
        return updateAnswer;
    }
    // Points 0 and 1 are the eye and target that a kind switch hands to the next controller; other
    // indices go to the base, which answers zeros.
    Vector4 getPoint(std::int32_t index) const override {
        if (index == 0) return eye;
        if (index == 1) return target;
        return CameraC::getPoint(index);
    }
    // Logged so that an empty log proves a kept controller was not handed a new eye and target
    // either.
    void takeOver(const Vector4& e, const Vector4& t) override {
        log.push_back("takeOver");
        eye = e;
        target = t;
    }

    std::int32_t kind;
    std::vector<std::string> log;
    Vector4 eye{0.0f, 0.0f, -10.0f, 1.0f};
    Vector4 target{0.0f, 0.0f, 0.0f, 1.0f};
    bool updateAnswer = true;
    bool inputAnswer = true;
    // The seen and dt fields start at -1, a value no test passes in, so a call that never came
    // cannot look like a correct one.
    float updateDt = -1.0f;
    float inputDt = -1.0f;
    Camera* inputCamera = nullptr;
    Vector4 seenShake{-1.0f, -1.0f, -1.0f, -1.0f};
    float seenQuakeElapsed = -1.0f;
    float seenFov = -1.0f;
    float seenViewProjection[16] = {};
};

// Only the pure operation filled in: every other slot is the base's.
class BareController : public CameraC {
public:
    std::int32_t getKind() const override { return 77; }
};

// The camera takes the recorder over and the tests never delete it, so the returned pointer is
// borrowed: it may be used only while that controller stays on the camera.
RecordingController* adoptRecorder(Camera& camera, std::int32_t kind) {
    auto* recorder = vantor::newObject<RecordingController>(kind);
    camera.adoptController(recorder);
    return recorder;
}

// EXPECT_FLOAT_EQ allows four units in the last place, so this suits values that are set or summed
// once, not long calculations. Failures do not end the test.
void expectVector(const float* p, const Vector4& v) {
    EXPECT_FLOAT_EQ(p[0], v.x);
    EXPECT_FLOAT_EQ(p[1], v.y);
    EXPECT_FLOAT_EQ(p[2], v.z);
    EXPECT_FLOAT_EQ(p[3], v.w);
}

void expectVector(const Vector4& p, const Vector4& v) {
    // Copied into an array so that both overloads share one comparison, whatever the layout of
    // Vector4.
    const float a[4] = {p.x, p.y, p.z, p.w};
    expectVector(a, v);
}

// A curve table (easing numbers from 72) whose entry 5 rises linearly from 0 at frame 0 to 1 at
// frame 60.
bool loadRisingCurveTable() {
    tinyxml2::XMLDocument table;
    const char* text =
        "<root><CurveData id=\"curve_obj_5\"><CURVE_ENVELOPE_LINKER_DATA num=\"2\">"
        "<CURVE_ENVELOPE_DATA point=\"0\" frame=\"0\" liner=\"1\"/>"
        "<CURVE_ENVELOPE_DATA point=\"1\" frame=\"60\" liner=\"1\"/>"
        "</CURVE_ENVELOPE_LINKER_DATA></CurveData></root>";
    // A parse failure is returned rather than asserted here, so SetUp can stop the test before a
    // missing curve shows up as a wrong field of view.
    if (table.Parse(text) != tinyxml2::XML_SUCCESS) return false;
    // With 72 as the base, number 72 is easing 0, while 5 lies below it and picks the table entry.
    return vantor::loadCurveDocument(&table, 72);
}

class GameCameraTest : public z64test::RootFolderTest {
protected:
    // The curve table, easing base and random seed are shared by the whole process, so each test
    // sets them itself instead of relying on what ran before.
    void SetUp() override {
        z64test::RootFolderTest::SetUp();
        // A fixed seed makes any random draw repeat from run to run.
        win32::srand(7u);
        // Must be read before the table is loaded, because loading replaces the base; read
        // afterwards it would be 72 and TearDown would restore the wrong number.
        m_previousEasingBase = vantor::getCurveEasingBase();
        ASSERT_TRUE(loadRisingCurveTable());
    }
    // Runs even when an ASSERT has left the test early, so the global curve table, quake data and
    // screen size do not leak into the next test.
    void TearDown() override {
        releaseCameraQuakeData();
        vantor::loadCurveDocument(nullptr, m_previousEasingBase);
        vantor::releaseCurveFile();
        // The tests that loop over two back buffers end on 1920 by 1080, so the base size is put
        // back here.
        vantor::setScreenSize(vantor::kBaseScreenWidth, vantor::kBaseScreenHeight);
        z64test::RootFolderTest::TearDown();
    }
    // Quake 0 holds x at exactly 5 units (both bounds 0.05), y and z at 0.
    void loadFixedQuake() {
        z64test::QuakeWriterRecord record;
        record.id = 0;
        // Equal bounds leave no room for a random draw between them, which is why the tests can
        // expect exactly 5 and not a range.
        record.envelopes = {z64test::quakeConstant(0.05f), z64test::quakeConstant(0.05f)};
        // Adds envelopes 2 to 5, the two bounds each of y and z, which completes the six.
        for (int k = 2; k < 6; ++k) record.envelopes.push_back(z64test::quakeConstant(0.0f));
        z64test::QuakeWriterFile file;
        file.typeCount = 4;
        file.records = {record};
        const std::string text = z64test::cameraQuakeXml(file);
        z64test::writeHostFile(folder, kCameraQuakeFile,
                               std::vector<std::uint8_t>(text.begin(), text.end()));
        // An ASSERT in a helper leaves only the helper, so callers wrap this call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(loadCameraQuakeData());
    }

private:
    std::int32_t m_previousEasingBase = 0;
};

// The recorder sits in the middle of the frame: what it saw proves the earlier steps, and the
// camera's state after the call proves the later ones.
TEST_F(GameCameraTest, AFrameRunsQuakeOffsetCurveControllerThenMatrices) {
    ASSERT_NO_FATAL_FAILURE(loadFixedQuake());
    Camera camera;
    setupScreenCamera(camera);
    RecordingController* recorder = adoptRecorder(camera, 1);
    recorder->eye = {10.0f, 20.0f, -300.0f, 1.0f};
    recorder->target = {10.0f, 20.0f, 0.0f, 1.0f};
    camera.startQuake(0, 2.0f);
    camera.fovY = 0.4f;
    // Eases from the 0.4 just set to 0.8 in 1 s, so a frame of 0.25 s gives 0.4 + 0.25 * 0.4 =
    // 0.5.
    camera.startFov(0.8f, 1.0f, 72);
    float before[16];
    // The matrix from before the frame; the recorder must still see exactly these values if the
    // matrices are built last.
    for (int i = 0; i < 16; ++i) before[i] = camera.viewProjection[i];

    // False is the answer that cannot be mistaken for a plain success, so the next line shows that
    // the controller's own result is passed through.
    recorder->updateAnswer = false;
    EXPECT_FALSE(camera.update(0.25f));  // the controller's answer
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"update"}));
    EXPECT_FLOAT_EQ(recorder->updateDt, 0.25f);
    // The quake had advanced and its offset of this frame was handed over.
    EXPECT_FLOAT_EQ(recorder->seenQuakeElapsed, 0.25f);
    // The offset is 5 on x alone, since the other bounds are 0; w stays 0 because an offset is a
    // direction and not a point.
    expectVector(recorder->seenShake, {5.0f, 0.0f, 0.0f, 0.0f});
    // The curve had eased the field of view a quarter of the way.
    EXPECT_NEAR(recorder->seenFov, 0.5f, 1e-6f);
    // The matrices were still those of before; afterwards they show the controller's placement.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(recorder->seenViewProjection[i], before[i]) << i;
    // The controller's x of 10 plus the shake of 5 gives 15 for the eye and the target alike, so
    // the view shifts without turning.
    expectVector(camera.eye, {15.0f, 20.0f, -300.0f, 1.0f});
    expectVector(camera.target, {15.0f, 20.0f, 0.0f, 1.0f});
    // A second camera gets the expected placement by hand, and its matrix is the yardstick for the
    // frame's result.
    Camera reference;
    setupScreenCamera(reference);
    const float eye[4] = {15.0f, 20.0f, -300.0f, 1.0f}, at[4] = {15.0f, 20.0f, 0.0f, 1.0f};
    reference.setEye(eye);
    reference.setTarget(at);
    // Taken from the camera under test because the curve has moved it; the set-up value would give
    // another projection.
    reference.setFovY(camera.fovY);
    // The qualified call runs the base class's matrix step directly. The camera's own update would
    // do nothing here, as the reference has no controller.
    reference.mgfx::CCamera::update(true, true);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(camera.viewProjection[i], reference.viewProjection[i]) << i;

    // The input step hands dt and the camera to the controller and answers for it.
    recorder->inputAnswer = false;
    EXPECT_FALSE(camera.handleInput(0.5f));
    EXPECT_FLOAT_EQ(recorder->inputDt, 0.5f);
    EXPECT_EQ(recorder->inputCamera, &camera);
}

TEST_F(GameCameraTest, WithoutAControllerNothingRunsAndKindSevenOrOutsideChangesNothing) {
    Camera camera;
    setupScreenCamera(camera);
    // None of these words makes a controller: 7 is a gap in the table and the others lie outside 0
    // to 8.
    for (const std::int32_t kind : {7, -1, 9, 100}) camera.setControllerKind(kind);
    EXPECT_EQ(camera.controller(), nullptr);
    camera.fovY = 0.3f;
    // If the curve ran without a controller, the half second below would bring the field of view
    // to 0.6; it must stay at 0.3.
    camera.startFov(0.9f, 1.0f, 72);
    // A copy by value, since the camera's eye array is live and would always equal itself.
    const Vector4 eyeBefore{camera.eye[0], camera.eye[1], camera.eye[2], camera.eye[3]};
    EXPECT_FALSE(camera.update(0.5f));
    EXPECT_FALSE(camera.handleInput(0.5f));
    EXPECT_FLOAT_EQ(camera.fovY, 0.3f);  // nothing ran, not even the curve
    expectVector(camera.eye, eyeBefore);
    EXPECT_FALSE(camera.isControllerReady());
    // Both calls go to the controller, so with none present they must simply return.
    camera.resetControllerFov();
    camera.adjustControllerFov(0.1f, 0.2f);

    // With a controller, the same words keep it.
    RecordingController* recorder = adoptRecorder(camera, 3);
    for (const std::int32_t kind : {7, -1, 9, 100}) {
        camera.setControllerKind(kind);
        // The address is compared, not the kind, so a replacement that reports the same kind would
        // fail too.
        EXPECT_EQ(camera.controller(), recorder) << kind;
    }
    EXPECT_TRUE(recorder->log.empty());
    camera.releaseController();
    EXPECT_EQ(camera.controller(), nullptr);
}

TEST_F(GameCameraTest, TheSameKindKeepsTheControllerAndAnotherTakesOverEyeAndTarget) {
    // The first kind on a new camera starts from the kind's own defaults.
    Camera first;
    first.setControllerKind(1);
    auto* manual = dynamic_cast<CameraCManual*>(first.controller());
    ASSERT_NE(manual, nullptr);
    expectVector(manual->getPoint(0), {0.0f, 2.0f, 6.0f, 1.0f});
    // A mark on this one object: a rebuilt controller would start without it, so finding 0.25
    // afterwards shows that the same one was kept.
    manual->roll = 0.25f;
    first.setControllerKind(1);
    EXPECT_EQ(first.controller(), manual);
    EXPECT_FLOAT_EQ(manual->roll, 0.25f);

    // A controller reporting the kind asked for stays, untouched.
    Camera camera;
    setupScreenCamera(camera);
    RecordingController* recorder = adoptRecorder(camera, 4);
    recorder->eye = {1.0f, 2.0f, 3.0f, 1.0f};
    recorder->target = {4.0f, 5.0f, 9.0f, 1.0f};
    camera.setControllerKind(4);
    EXPECT_EQ(camera.controller(), recorder);
    EXPECT_TRUE(recorder->log.empty());

    // Another kind starts where the old one left the camera.
    camera.setControllerKind(1);
    auto* next = dynamic_cast<CameraCManual*>(camera.controller());
    ASSERT_NE(next, nullptr);
    // Nothing had placed the recorder's points in the camera before, so the values below can only
    // have come through the new controller. The zero time step makes it place them without any
    // movement over time.
    camera.update(0.0f);
    expectVector(camera.eye, {1.0f, 2.0f, 3.0f, 1.0f});
    expectVector(camera.target, {4.0f, 5.0f, 9.0f, 1.0f});
}

TEST_F(GameCameraTest, TheFieldOfViewCurve) {
    Camera camera;
    setupScreenCamera(camera);
    // Needed although its behaviour is not tested: without a controller an update returns before
    // the curve runs.
    adoptRecorder(camera, 1);

    // Idle: the field of view is whatever was set last.
    camera.fovY = 0.3f;
    camera.update(0.5f);
    EXPECT_FLOAT_EQ(camera.fovY, 0.3f);
    EXPECT_FALSE(camera.fov()->isRunning());

    // Easing kind 0 (id 72) from 0.4 to 0.8 over 1 s.
    camera.fovY = 0.4f;
    // The ease starts from the field of view at the time of the call, so the assignment before it
    // sets the start value. Half a second in, 0.4 + 0.5 * 0.4 = 0.6.
    camera.startFov(0.8f, 1.0f, 72);
    camera.update(0.5f);
    EXPECT_NEAR(camera.fovY, 0.6f, 1e-6f);
    camera.update(0.5f);
    EXPECT_NEAR(camera.fovY, 0.8f, 1e-6f);
    // Replaces the eased result, which is only near 0.8, so that the stricter comparison in the
    // loop detects any later write.
    camera.fovY = 0.8f;
    // The curve is still marked as running when it reaches its end and goes idle in a later
    // update, so the flag is checked only after these frames.
    for (int i = 0; i < 3; ++i) {
        camera.update(0.5f);
        EXPECT_FLOAT_EQ(camera.fovY, 0.8f);
    }
    EXPECT_FALSE(camera.fov()->isRunning());

    // Table entry 5 (0 to 1 over 60 frames) over 2 s: the keys stretch to 2 s.
    camera.fovY = 0.4f;
    // One second is half of the 2 s, which corresponds to frame 30 of 60 and a table value of 0.5,
    // so 0.6 is expected again.
    camera.startFov(0.8f, 2.0f, 5);
    camera.update(1.0f);
    EXPECT_NEAR(camera.fovY, 0.6f, 1e-5f);
    camera.update(1.0f);
    EXPECT_NEAR(camera.fovY, 0.8f, 1e-5f);
}

// Each set-up runs on both back buffers, so a value tied to 1280 by 720 would fail on the larger
// one.
TEST_F(GameCameraTest, TheThreeSetUpsOnTwoBackBuffers) {
    struct Case {
        const char* name;
        void (*setup)(Camera&);
        bool centred;
        float fov, nearPlane, farPlane;
    } cases[] = {
        {"screen", &setupScreenCamera, true, kPiF / 4.0f, 50.0f, 50000.0f},
        {"battle", &setupBattleCamera, true, kPiF / 4.0f, 10.0f, 50000.0f},
        {"field", &setupFieldCamera, false, kPiF / 8.0f, 50.0f, 100000.0f},
    };
    for (const auto& size : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        // Comes before the set-up because the camera's position and aspect follow from the
        // back-buffer size at that moment.
        vantor::setScreenSize(size.first, size.second);
        const float w = static_cast<float>(size.first), h = static_cast<float>(size.second);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(size.first));
            Camera camera;
            c.setup(camera);
            if (c.centred) {
                // At this distance half the field of view, pi/8, spans exactly half the height at
                // z = 0. For 720 that is 360 / 0.4142, about 869; for 1080 about 1304.
                expectVector(camera.eye, {w / 2, h / 2, -(h / 2) / std::tan(kPiF / 8.0f), 1.0f});
                expectVector(camera.target, {w / 2, h / 2, 0.0f, 1.0f});
            } else {
                expectVector(camera.eye, {1.0f, 1.0f, 1.0f, 1.0f});
                expectVector(camera.target, {1.0f, 1.0f, 1.0f, 1.0f});
            }
            expectVector(camera.up, {0.0f, 1.0f, 0.0f, 0.0f});
            EXPECT_FLOAT_EQ(camera.fovY, c.fov);
            EXPECT_FLOAT_EQ(camera.nearDistance, c.nearPlane);
            EXPECT_FLOAT_EQ(camera.farDistance, c.farPlane);
            EXPECT_FLOAT_EQ(camera.aspect, w / h);
            EXPECT_FLOAT_EQ(camera.roll, 0.0f);
            EXPECT_EQ(camera.controller(), nullptr);
            // The field set-up has eye and target at the same point, so it has no view direction
            // to project along.
            if (!c.centred) continue;
            // The target lands in the middle of the layout space, the top of the back buffer at
            // z = 0 on its top edge.
            const Vector4 centre = projectToScreen(camera, {w / 2, h / 2, 0.0f, 1.0f});
            // The layout space stays 1280 by 720 on either buffer: the centre (960, 540) of a 1920
            // by 1080 buffer still lands on (640, 360).
            EXPECT_NEAR(centre.x, 640.0f, 1e-3f);
            EXPECT_NEAR(centre.y, 360.0f, 1e-3f);
            // World y points up and layout y down, so the height h maps to 0 and not to 720.
            const Vector4 top = projectToScreen(camera, {w / 2, h, 0.0f, 1.0f});
            EXPECT_NEAR(top.y, 0.0f, 1e-2f);
        }
    }
}

// Covers the cases where a plain perspective divide misleads: behind the eye the sign flips and
// mirrors the point back into view, and at the eye the divisor is zero.
TEST_F(GameCameraTest, APointBehindTheEyeIsFiniteAndOffTheLayout) {
    for (const auto& size : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        vantor::setScreenSize(size.first, size.second);
        Camera camera;
        setupScreenCamera(camera);
        const Vector4 eye{camera.eye[0], camera.eye[1], camera.eye[2], 1.0f};
        const Vector4 target{camera.target[0], camera.target[1], camera.target[2], 1.0f};
        // Mirrors the target through the eye. With the eye at z -869 and the target at 0, the
        // point lies at about -1738, still on the view axis.
        const Vector4 behind{2 * eye.x - target.x, 2 * eye.y - target.y, 2 * eye.z - target.z, 1};
        // Moved off the axis, so the result does not depend on x and y being exactly central.
        const Vector4 slightlyAside{behind.x + 50.0f, behind.y - 30.0f, behind.z, 1.0f};
        for (const Vector4& p : {behind, slightlyAside, eye}) {
            const Vector4 s = projectToScreen(camera, p);
            EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z));
            // The bounds are those of the layout space for both buffer sizes, edges included.
            const bool onScreen = s.x >= 0.0f && s.x <= 1280.0f && s.y >= 0.0f && s.y <= 720.0f;
            EXPECT_FALSE(onScreen) << s.x << ", " << s.y;
        }
    }
}

// The kind asked for and the kind reported are separate columns because 6 makes a controller that
// reports 4.
TEST(GameCameraControllers, TheKindTable) {
    struct Case {
        std::int32_t asked;
        std::int32_t reported;  // -1: no controller
    } cases[] = {{0, 0}, {1, 1},  {2, 2}, {3, 3},  {4, 4},   {5, 5},
                 {6, 4}, {7, -1}, {8, 8}, {9, -1}, {-1, -1}, {1000, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // The caller owns the result and must give it back with deleteObject; null means that the
        // kind has no controller.
        CameraC* controller = createCameraController(c.asked);
        if (c.reported < 0) {
            EXPECT_EQ(controller, nullptr);
            continue;
        }
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->getKind(), c.reported);
        vantor::deleteObject(controller);
    }
    // Asking for 6 on a camera whose controller reports 4 (a 6) makes a fresh one; 4 keeps it.
    Camera camera;
    camera.setControllerKind(6);
    CameraC* six = camera.controller();
    camera.setControllerKind(4);
    // The request is compared with the reported kind, so asking for 4 finds a match in the
    // controller made for 6.
    EXPECT_EQ(camera.controller(), six);
    camera.setControllerKind(6);
    // Only presence and kind are checked after the switch; comparing addresses would prove little,
    // since a new object may reuse the old one's memory.
    ASSERT_NE(camera.controller(), nullptr);
    EXPECT_EQ(camera.controller()->getKind(), 4);
}

// Fixes what a kind inherits when it overrides nothing, so a changed default shows up here before
// it alters several kinds at once.
TEST(GameCameraControllers, EveryBaseSlotsDefault) {
    BareController base;
    Camera camera;
    setupScreenCamera(camera);
    const Vector4 eyeBefore{camera.eye[0], camera.eye[1], camera.eye[2], camera.eye[3]};
    // A kind command, which the base must decline in both command slots.
    const EventCommand command{0x74000001, 1};
    const Vector4 v{1.0f, 2.0f, 3.0f, 1.0f};
    struct Row {
        const char* slot;
        // Each call is made while the table is built, in row order, and only its outcome is
        // stored; the loop then names the slot that failed.
        bool holds;
    } rows[] = {
        {"isAlive", base.isAlive()},
        {"handleInput", base.handleInput(0.1f, camera)},
        {"handlePadControl", base.handlePadControl()},
        {"update", base.update(0.1f, camera)},
        {"isReady", base.isReady()},
        {"getPoint", base.getPoint(0).x == 0 && base.getPoint(1).y == 0 && base.getPoint(2).z == 0},
        {"getHeading", base.getHeading() == 0.0f},
        {"getFov", base.getFov() == 0.0f},
        {"getYaw", base.getYaw() == 0.0f},
        {"getPitch", base.getPitch() == 0.0f},
        {"getSpareAngle", base.getSpareAngle() == 0.0f},
        {"getDistance", base.getDistance() == 0.0f},
        {"getTargetOffset", base.getTargetOffset().x == 0 && base.getTargetOffset().w == 0},
        {"getTargetId", base.getTargetId() == -1},
        {"isEnabled", !base.isEnabled()},
        {"getUserFlag", base.getUserFlag()},
        {"isFreeCamera", !base.isFreeCamera()},
        {"setupFromCommand", !base.setupFromCommand(command)},
        {"executeCommand", !base.executeCommand(command)},
        {"isCommandFinished", base.isCommandFinished(0.1f, command)},
    };
    for (const Row& row : rows) EXPECT_TRUE(row.holds) << row.slot;
    // The setters change nothing a getter shows, and the camera stays where it was.
    base.setBasePosition(v);
    // Values that differ from the defaults, so a setter that stored one would show in the getters
    // below.
    base.takeOver(v, v);
    base.setupForMap(3);
    base.setYaw(1.0f);
    base.setPitch(1.0f);
    base.setTargetId(5);
    base.setEnabled(true);
    base.adjustFov(0.1f, 0.2f);
    base.resetFov();
    base.setUserFlag(false);
    base.setKeepYaw(true);
    base.loadMapCamera(3);
    EXPECT_EQ(base.getYaw(), 0.0f);
    EXPECT_EQ(base.getPitch(), 0.0f);
    EXPECT_EQ(base.getTargetId(), -1);
    EXPECT_FALSE(base.isEnabled());
    EXPECT_TRUE(base.getUserFlag());
    EXPECT_EQ(base.getPoint(0).x, 0.0f);
    // Also covers the update and input calls made while the table was built: neither may have
    // moved the camera.
    expectVector(camera.eye, eyeBefore);
    // The one slot with a store: the shake offset.
    base.setShakeOffset(v);
    expectVector(base.shakeOffset, v);
}

TEST(GameCameraControllers, PlaceCameraMovesEyeAndTargetByTheShake) {
    Camera camera;
    // The w values are deliberately odd: 0 and 7 for the points, 1 for up and 40 for the shake.
    // The results must still have 1 for points and 0 for the direction.
    placeCamera(camera, {1.0f, 2.0f, 3.0f, 0.0f}, {4.0f, 5.0f, 6.0f, 7.0f},
                {0.0f, 1.0f, 0.0f, 1.0f}, {10.0f, 20.0f, 30.0f, 40.0f});
    expectVector(camera.eye, {11.0f, 22.0f, 33.0f, 1.0f});
    expectVector(camera.target, {14.0f, 25.0f, 36.0f, 1.0f});
    expectVector(camera.up, {0.0f, 1.0f, 0.0f, 0.0f});
    // The new placement reaches the matrices only when they are next rebuilt, and this flag marks
    // the view as needing that.
    EXPECT_TRUE(camera.viewDirty);
}

TEST(GamePostEffectManager, KeepsItsHdrModeAndGlowValues) {
    PostEffectManager manager;
    manager.initialize();
    EXPECT_EQ(manager.hdrMode(), 0);
    // A negative mode is kept as given, neither clamped nor turned into 0.
    manager.setHdrMode(-1);
    EXPECT_EQ(manager.hdrMode(), -1);
    PostEffectGlow* glow = manager.glow();
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->isEndless());
    glow->setHdrThreshold(0.5f);
    glow->setGlowAddRate(2.0f);
    // Read through a fresh glow() call, which shows that the manager hands out the same effect
    // each time and not a copy.
    EXPECT_FLOAT_EQ(manager.glow()->hdrThreshold(), 0.5f);
    EXPECT_FLOAT_EQ(manager.glow()->glowAddRate(), 2.0f);
}

}  // namespace
}  // namespace game_camera_test

namespace game_camera_test {
namespace {

// The kinds that yield a controller. 7 is left out because it yields none and the loops assert a
// non-null result.
const std::int32_t kEveryKind[] = {0, 1, 2, 3, 4, 5, 6, 8};

TEST(GameCameraControllers, TheUserFlagIsFalseOnlyOnTheFieldKind) {
    for (const std::int32_t kind : kEveryKind) {
        CameraC* controller = createCameraController(kind);
        ASSERT_NE(controller, nullptr) << kind;
        EXPECT_EQ(controller->getUserFlag(), kind != 8) << kind;
        vantor::deleteObject(controller);
    }
}

TEST(GameCameraControllers, PointTwoOnlyOnTheFieldKind) {
    const Vector4 eye{10.0f, 20.0f, -30.0f, 1.0f};
    const Vector4 target{1.0f, 2.0f, 3.0f, 1.0f};
    const Vector4 base{7.0f, 8.0f, 9.0f, 1.0f};
    for (const std::int32_t kind : kEveryKind) {
        SCOPED_TRACE(kind);
        CameraC* controller = createCameraController(kind);
        ASSERT_NE(controller, nullptr);
        // Gives eye and target values of their own, so a kind that returned one of them for index
        // 2 would not pass as zero.
        controller->takeOver(eye, target);
        controller->setBasePosition(base);
        const Vector4 two = controller->getPoint(2);
        if (kind == 8) {
            EXPECT_FLOAT_EQ(two.x, base.x);
            EXPECT_FLOAT_EQ(two.y, base.y);
            EXPECT_FLOAT_EQ(two.z, base.z);
        } else {
            expectVector(two, {0.0f, 0.0f, 0.0f, 0.0f});
        }
        for (const std::int32_t index : {3, -1, 100})
            expectVector(controller->getPoint(index), {0.0f, 0.0f, 0.0f, 0.0f});
        vantor::deleteObject(controller);
    }
}

// Two controllers of one kind run the same frame on equal cameras, one with a shake. Whatever the
// kind does by itself cancels in the difference, leaving only the offset.
TEST(GameCameraControllers, AShakeOffsetMovesEyeAndTargetAlikeOnEveryKindThatWrites) {
    // Kinds 4, 5 and 6 place nothing without a battle scene and preset.
    const struct {
        std::int32_t kind;
        bool writes;
    } rows[] = {{0, true},  {1, true},  {2, true},  {3, true},
                {4, false}, {5, false}, {6, false}, {8, true}};
    // A different size on each axis and one negative sign, so swapped axes or a lost sign cannot
    // pass.
    const Vector4 shake{3.0f, -4.0f, 5.0f, 0.0f};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        Camera plain, shaken;
        setupScreenCamera(plain);
        setupScreenCamera(shaken);
        const Vector4 setupEye{plain.eye[0], plain.eye[1], plain.eye[2], 1.0f};
        CameraC* still = createCameraController(row.kind);
        CameraC* moved = createCameraController(row.kind);
        ASSERT_NE(still, nullptr);
        ASSERT_NE(moved, nullptr);
        moved->setShakeOffset(shake);
        // Both get the same time step, otherwise movement over time would be mixed into the
        // difference.
        still->update(1.0f / 30.0f, plain);
        moved->update(1.0f / 30.0f, shaken);
        if (row.writes) {
            for (int i = 0; i < 3; ++i) {
                const float s = i == 0 ? shake.x : i == 1 ? shake.y : shake.z;
                EXPECT_NEAR(shaken.eye[i] - plain.eye[i], s, 1e-3f) << i;
                EXPECT_NEAR(shaken.target[i] - plain.target[i], s, 1e-3f) << i;
            }
        } else {
            // The kinds that place nothing leave the set-up eye as it was, even with a shake
            // offset stored.
            expectVector(shaken.eye, setupEye);
            expectVector(plain.eye, setupEye);
        }
        vantor::deleteObject(still);
        vantor::deleteObject(moved);
    }
}

}  // namespace
}  // namespace game_camera_test
