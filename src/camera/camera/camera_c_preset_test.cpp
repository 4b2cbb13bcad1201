// The preset camera (preset views, the fit, the transition modes, hand-over) and the two battle
// kinds (start values, points, heading, commands, the cross-fade on creation).
#include "camera/camera/camera_c_preset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "app/memory/screen.h"
#include "app/modes/core/object_heap.h"
#include "camera/camera/camera.h"
#include "camera/camera/camera_battle_scene.h"
#include "camera/camera/camera_c_battle.h"
#include "camera/camera/camera_chara.h"
#include "camera/camera_event_services.h"
#include "camera/camera_mode_services.h"

namespace preset_test {

// Angles below are written in degrees and multiplied by this, since the cameras hold radians.
constexpr float kDeg = 3.14159265f / 180.0f;

// An actor that never moves or turns. Only reference point 0 carries its position, which is the
// one PresetFitter::measureActor asks for; any other kind gives the origin.
class Actor : public CameraChara {
public:
    Actor(Vector4 p, std::int32_t row) : position(p), dataRow(row) {}
    Vector4 getReferencePoint(std::int32_t kind) const override {
        return kind == 0 ? position : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    }
    Vector4 getRotation() const override { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    float getHeading() const override { return 0.0f; }
    std::int32_t getDataRow() const override { return dataRow; }
    Vector4 position;
    std::int32_t dataRow;
};

// A scene filled in by hand. It holds plain pointers and owns no actor, so the actors must live as
// long as a preset may still measure them. A side or group that was not set reads as null or
// empty.
class Scene : public CameraBattleScene {
public:
    CameraChara* firstActor(std::int32_t side) const override {
        return side == 0 ? first0 : side == 1 ? first1 : nullptr;
    }
    std::int32_t groupSize(std::int32_t group) const override {
        // find is used because the method is const and an unknown group must count as empty, not
        // be inserted. With size 0 the loop in measureGroup never runs.
        auto it = groups.find(group);
        return it == groups.end() ? 0 : static_cast<std::int32_t>(it->second.size());
    }
    CameraChara* groupActor(std::int32_t group, std::int32_t index) const override {
        auto it = groups.find(group);
        // The sign test comes before the cast to size_t; a negative index would otherwise turn
        // into a huge one.
        if (it == groups.end() || index < 0 ||
            index >= static_cast<std::int32_t>(it->second.size()))
            return nullptr;
        return it->second[static_cast<std::size_t>(index)];
    }
    // Side 0 chose group 6, so flag 0x40 measures group 6 and 0x80 measures group 7; for side 1
    // the two are swapped.
    std::int32_t sideGroup(std::int32_t side) const override { return side == 0 ? 6 : 7; }
    // Null unless a test sets hasInfo, which leaves a preset with the view from its own table.
    const CameraBattleSceneInfo* sceneInfo() const override { return hasInfo ? &info : nullptr; }

    // A null first actor is allowed: measureActor returns at once and adds nothing to the extents.
    CameraChara* first0 = nullptr;
    CameraChara* first1 = nullptr;
    std::map<std::int32_t, std::vector<CameraChara*>> groups;
    CameraBattleSceneInfo info;
    bool hasInfo = false;
};

// Row 1: 150 high, 40 wide; other rows 0.
class Rows : public CameraEventServices {
public:
    float charaCamHeight(std::int32_t row) override { return row == 1 ? 150.0f : 0.0f; }
    float charaCamRadius(std::int32_t row) override { return row == 1 ? 40.0f : 0.0f; }
};

// Records each post-effect request as {kind, first, seconds}, so a test can count the fades and
// compare a whole request in one step.
class Fades : public CameraModeServices {
public:
    bool hasGameMode() override { return true; }
    void requestPostEffect(std::int32_t kind, std::int32_t first, float seconds) override {
        calls.push_back({static_cast<float>(kind), static_cast<float>(first), seconds});
    }
    std::vector<std::vector<float>> calls;
};

// The six camera points of an actor of row 1.
std::vector<Vector4> actorPoints(const Vector4& p) {
    // Has to match what measureActor derives from Rows: the origin, the top at 150, and four
    // points at half height 75, each 40 away along x or z. If either side changes, the framing
    // tests compare against the wrong points.
    return {p,
            {p.x, p.y + 150.0f, p.z, 1.0f},
            {p.x + 40.0f, p.y + 75.0f, p.z, 1.0f},
            {p.x - 40.0f, p.y + 75.0f, p.z, 1.0f},
            {p.x, p.y + 75.0f, p.z + 40.0f, 1.0f},
            {p.x, p.y + 75.0f, p.z - 40.0f, 1.0f}};
}

// Leaves w out, so points with w 0 and w 1 can be compared directly.
float gap(const Vector4& a, const Vector4& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// Reads four floats, so the array passed in needs a fourth element even where only x, y and z
// matter.
bool finiteVector(const float* v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) && std::isfinite(v[3]);
}

// Gives every test the same scene, one actor per group, and installs both services for the test's
// lifetime. Each service is declared before the scope that points to it, so the scope is destroyed
// first and never refers to a dead object.
class PresetCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pixel limits in the framing test, 1280 and 720, rest on this size.
        vantor::setScreenSize(1280, 720);
        setupBattleCamera(camera);
        scene.first0 = &a0;
        scene.first1 = &a1;
        scene.groups[5] = {&g5};
        scene.groups[20] = {&g20};
        scene.groups[6] = {&g6};
        scene.groups[7] = {&g7};
    }
    void TearDown() override {
        // The screen size outlives the fixture, so it is put back for the tests that run
        // afterwards.
        vantor::setScreenSize(vantor::kBaseScreenWidth, vantor::kBaseScreenHeight);
    }

    Rows rows;
    ScopedCameraEventServices eventScope{&rows};
    Fades fades;
    ScopedCameraModeServices modeScope{&fades};
    Camera camera;
    Scene scene;
    Actor a0{{-300.0f, 0.0f, 0.0f, 1.0f}, 1};
    Actor a1{{300.0f, 0.0f, -100.0f, 1.0f}, 1};
    Actor g5{{0.0f, 0.0f, 250.0f, 1.0f}, 1};
    // g20 and g7 stand 5000 away from the origin. If a preset measured one of them by mistake, the
    // frame would grow far beyond the actors it should show.
    Actor g20{{5000.0f, 0.0f, 0.0f, 1.0f}, 1};
    Actor g6{{-150.0f, 0.0f, -400.0f, 1.0f}, 1};
    Actor g7{{0.0f, 0.0f, -5000.0f, 1.0f}, 1};
};

TEST_F(PresetCameraTest, StartsWithItsInitialValues) {
    CameraCPreset preset;
    EXPECT_EQ(preset.getKind(), 4);
    EXPECT_EQ(preset.presetId, 11);
    EXPECT_EQ(preset.transitionMode, 4);
    EXPECT_FLOAT_EQ(preset.transitionTime, 1.0f);
    EXPECT_FLOAT_EQ(preset.rotation.x, -0.16757f);
    EXPECT_FLOAT_EQ(preset.getHeading(), -0.85972f);
    EXPECT_FLOAT_EQ(preset.base.y, 200.0f);
    EXPECT_FLOAT_EQ(preset.viewOffset.z, 200.0f);
    EXPECT_FLOAT_EQ(preset.pitchEase.current, 15.0f * kDeg);
    EXPECT_FLOAT_EQ(preset.yawEase.rate, 30.0f * kDeg);
    EXPECT_FLOAT_EQ(preset.approach.current.z, 600.0f);
    // Point 1 lies 500 ahead of base along the view; others are zero.
    const Vector4 eye = preset.getPoint(0);
    const Vector4 ahead = preset.getPoint(1);
    // 500 times the length of the view row, which the polynomial sines leave unit only to ~1e-5.
    const Matrix4 view = matrixRotationXYZ(preset.rotation.x, preset.rotation.y, preset.rotation.z);
    // Measures the third row of the rotation matrix, the view axis. At a distance of 500 a length
    // error of 1e-5 already gives 0.005, more than the 1e-3 allowed below, so the expected
    // distance is scaled by the real length.
    const float rowLength = gap({view.m[8], view.m[9], view.m[10], 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(gap(eye, ahead), 500.0f * rowLength, 1e-3f);
    EXPECT_LT(ahead.y, eye.y);  // negative pitch looks down
    EXPECT_FLOAT_EQ(preset.getPoint(2).x, 0.0f);
}

TEST_F(PresetCameraTest, SetPresetWithTheActiveId) {
    struct Case {
        std::int32_t id;
        std::int32_t modeAfter;
    };
    // 2, 6 and 16 change nothing; any other id only switches to the instant mode 4.
    for (const Case c :
         {Case{2, 7}, Case{6, 7}, Case{16, 7}, Case{3, 4}, Case{9, 4}, Case{23, 4}}) {
        CameraCPreset preset;
        // The first call makes the id active. The lines after it plant a mode, a time, a rotation
        // and an extra point, so that the second call shows exactly what it touches.
        preset.setPreset(c.id);
        // The last argument is in hundredths of a second: 300 gives the 3.0 checked below.
        preset.executeCommand({0x74000017, 7, 300});
        preset.rotation = {0.5f, 0.25f, 0.0f, 0.0f};
        preset.points.push_back({1.0f, 2.0f, 3.0f, 0.0f});
        const std::size_t pointCount = preset.points.size();
        preset.setPreset(c.id);
        EXPECT_EQ(preset.transitionMode, c.modeAfter) << c.id;
        EXPECT_EQ(preset.presetId, c.id);
        EXPECT_FLOAT_EQ(preset.transitionTime, 3.0f) << c.id;
        EXPECT_FLOAT_EQ(preset.rotation.x, 0.5f) << c.id;
        EXPECT_EQ(preset.points.size(), pointCount) << c.id;
    }
}

TEST_F(PresetCameraTest, PresetTable) {
    struct Case {
        std::int32_t id;
        float pitch, yaw;  // degrees
        Vector4 offset;
        bool baseCleared;
        std::int32_t mode;
        float spinDegrees;
        std::size_t points;
    };
    const Case cases[] = {
        {2, -6.0f, 140.0f, {-35.0f, 9.0f, -48.0f, 0.0f}, true, 4, 10.0f, 1},
        {3, -15.0f, -49.0f, {50.0f, 10.0f, 400.0f, 0.0f}, true, 4, 0.0f, 0},
        {4, -13.5f, -10.3f, {0.0f, 41.0f, 180.0f, 0.0f}, true, 4, 0.0f, 0},
        {5, -13.5f, -10.3f, {0.0f, 41.0f, 180.0f, 0.0f}, true, 4, 0.0f, 0},
        {6, -20.0f, -10.0f, {0.0f, 0.0f, 1000.0f, 0.0f}, true, 4, 5.0f, 1},
        {13, -13.5f, -10.3f, {0.0f, 41.0f, 180.0f, 0.0f}, false, 4, 0.0f, 0},
        {16, -13.5f, -10.3f, {0.0f, 41.0f, 180.0f, 0.0f}, false, 4, 0.0f, 0},
        {23, -30.0f, 180.0f, {0.0f, 0.0f, 300.0f, 0.0f}, false, 1, 0.0f, 0},
        {24, -30.0f, 180.0f, {0.0f, 0.0f, 300.0f, 0.0f}, false, 1, 0.0f, 0},
        {9, -13.5f, -10.3f, {0.0f, 41.0f, 180.0f, 0.0f}, false, 5, 0.0f, 0},
    };
    for (const Case& c : cases) {
        CameraCPreset preset;
        // A base that is not zero tells presets that clear it from those that keep it: x ends as 0
        // or stays 7.
        preset.base = {7.0f, 8.0f, 9.0f, 0.0f};
        // Set beforehand because only 23 and 24 of these ids put it back to 0, which makes their
        // timed approach start from the beginning.
        preset.transitionStarted = 1;
        preset.setPreset(c.id);
        EXPECT_EQ(preset.presetId, c.id);
        EXPECT_NEAR(preset.rotation.x, c.pitch * kDeg, 1e-6f) << c.id;
        EXPECT_NEAR(preset.rotation.y, c.yaw * kDeg, 1e-6f) << c.id;
        EXPECT_FLOAT_EQ(preset.viewOffset.x, c.offset.x) << c.id;
        EXPECT_FLOAT_EQ(preset.viewOffset.y, c.offset.y) << c.id;
        EXPECT_FLOAT_EQ(preset.viewOffset.z, c.offset.z) << c.id;
        EXPECT_FLOAT_EQ(preset.base.x, c.baseCleared ? 0.0f : 7.0f) << c.id;
        EXPECT_EQ(preset.transitionMode, c.mode) << c.id;
        EXPECT_NEAR(preset.rotationSpeed.y, c.spinDegrees * kDeg, 1e-6f) << c.id;
        EXPECT_EQ(preset.points.size(), c.points) << c.id;
        EXPECT_FLOAT_EQ(preset.transitionTime, 0.25f);
        EXPECT_EQ(preset.dirty, 1);
        EXPECT_EQ(preset.transitionStarted, c.id >= 23 ? 0 : 1) << c.id;
    }
    // Written out again instead of read from the fit's table, so a change to either one fails
    // here. For example, 0x14 for id 9 is 0x4 plus 0x10: the first actor of side 1 and group 6.
    const std::uint32_t flags[25] = {0x0,  0x0, 0x1,  0x880,  0x808,  0x1008, 0x800, 0x1003, 0x1002,
                                     0x14, 0x4, 0x8,  0x10,   0x1020, 0x1,    0x5,   0x8,    0x10,
                                     0x10, 0x8, 0x40, 0x1010, 0x6000, 0x4,    0x4};
    for (std::int32_t id = 0; id < 25; ++id) EXPECT_EQ(CameraCPreset::presetFlags(id), flags[id]);
    // Ids outside 0 to 24 give no flags instead of reading past the table.
    EXPECT_EQ(CameraCPreset::presetFlags(25), 0u);
    EXPECT_EQ(CameraCPreset::presetFlags(-1), 0u);
}

TEST_F(PresetCameraTest, SceneInfoGivesViewAndItsLockGives13) {
    scene.hasInfo = true;
    scene.info.viewOffset = {1.0f, 2.0f, 3.0f, 0.0f};
    scene.info.rotation = {0.1f, 0.2f, 0.0f, 0.0f};
    CameraCPreset preset;
    // The scene has to be set before setPreset, which reads the scene's view at that moment; the
    // values are checked without any update.
    preset.setBattleScene(&scene, nullptr);
    preset.setPreset(9);
    EXPECT_EQ(preset.presetId, 9);
    EXPECT_FLOAT_EQ(preset.viewOffset.z, 3.0f);
    EXPECT_FLOAT_EQ(preset.rotation.y, 0.2f);
    // With the lock set, the requested id is replaced by 13 and the mode becomes the instant 4.
    // Ids 2 and 6 are exempt and stay as requested.
    scene.info.lock = 1;
    for (const std::int32_t id : {3, 9, 23}) {
        CameraCPreset locked;
        locked.setBattleScene(&scene, nullptr);
        locked.setPreset(id);
        EXPECT_EQ(locked.presetId, 13) << id;
        EXPECT_EQ(locked.transitionMode, 4) << id;
    }
    for (const std::int32_t id : {2, 6}) {
        CameraCPreset locked;
        locked.setBattleScene(&scene, nullptr);
        locked.setPreset(id);
        EXPECT_EQ(locked.presetId, id);
    }
}

TEST_F(PresetCameraTest, InactivePresetOrNoSceneLeavesTheCamera) {
    const float eye[4] = {camera.eye[0], camera.eye[1], camera.eye[2], camera.eye[3]};
    struct Case {
        std::int32_t id;
        bool withScene;
        float dt;
    };
    // Ids 0 and 1 select nothing, -1 lies outside the table, and the last two cases lack a scene
    // or any elapsed time. In each one update must return false before it writes to the camera or
    // asks for a fade.
    for (const Case c : {Case{0, true, 0.1f}, Case{1, true, 0.1f}, Case{-1, true, 0.1f},
                         Case{9, false, 0.1f}, Case{9, true, 0.0f}}) {
        CameraCPreset preset;
        if (c.withScene) preset.setBattleScene(&scene, nullptr);
        preset.setPreset(c.id);
        EXPECT_FALSE(preset.update(c.dt, camera)) << c.id;
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(camera.eye[i], eye[i]) << c.id;
    }
    EXPECT_TRUE(fades.calls.empty());
}

TEST_F(PresetCameraTest, NewIdCrossFadesAndCuts) {
    CameraCPreset preset;
    preset.setBattleScene(&scene, nullptr);
    preset.setPreset(9);
    ASSERT_EQ(preset.transitionMode, 5);
    ASSERT_TRUE(preset.update(1.0f / 30.0f, camera));
    ASSERT_EQ(fades.calls.size(), 1u);
    EXPECT_EQ(fades.calls[0], (std::vector<float>{3.0f, 0.0f, 0.25f}));
    // Mode 5 hides a jump behind the fade, so base is already at the fitted eye after one frame.
    EXPECT_FLOAT_EQ(preset.base.x, preset.fitted.x);
    EXPECT_FLOAT_EQ(preset.base.z, preset.fitted.z);
    EXPECT_FLOAT_EQ(camera.eye[0], preset.base.x);
    // The framing holds: the next frame fits to the same eye and fades no more.
    preset.update(1.0f / 30.0f, camera);
    // Seen from the fitted eye, the centre shift and the distance cancel viewOffset, so fit
    // returns the same place again. Without that property the camera would drift by the offset on
    // each frame.
    EXPECT_EQ(fades.calls.size(), 1u);
}

// The selected actors end inside the view, the binding ones on its edge; the others (far away)
// take no part.
TEST_F(PresetCameraTest, FitFramesTheActorsThePresetSelects) {
    struct Case {
        std::int32_t id;
        std::vector<const Actor*> selected;
        bool origin;
    };
    scene.hasInfo = true;  // no view offset: the fit is tight
    // Replaces the preset's own angles. Turning about two axes makes the fit work in view space;
    // with no rotation a mix-up of world and view axes could go unnoticed.
    scene.info.rotation = {-10.0f * kDeg, 20.0f * kDeg, 0.0f, 0.0f};
    for (const Case& c : {Case{7, {&a0, &g5}, true}, Case{9, {&a1, &g6}, false}}) {
        CameraCPreset preset;
        preset.setBattleScene(&scene, nullptr);
        preset.setPreset(c.id);
        ASSERT_TRUE(preset.update(0.1f, camera));
        std::vector<Vector4> expected;
        for (const Actor* a : c.selected) {
            for (const Vector4& p : actorPoints(a->position)) expected.push_back(p);
        }
        if (c.origin) expected.push_back({0.0f, 0.0f, 0.0f, 1.0f});
        // The limits start inverted, so the first projected point replaces all four.
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const Vector4& p : expected) {
            const Vector4 s = projectToScreen(camera, p);
            EXPECT_GE(s.x, -0.5f) << c.id;
            EXPECT_LE(s.x, 1280.5f) << c.id;
            EXPECT_GE(s.y, -0.5f) << c.id;
            EXPECT_LE(s.y, 720.5f) << c.id;
            minX = std::fmin(minX, s.x);
            maxX = std::fmax(maxX, s.x);
            minY = std::fmin(minY, s.y);
            maxY = std::fmax(maxY, s.y);
        }
        // One pair of opposite edges is touched.
        const bool wide = std::fabs(minX) < 1.0f && std::fabs(maxX - 1280.0f) < 1.0f;
        const bool tall = std::fabs(minY) < 1.0f && std::fabs(maxY - 720.0f) < 1.0f;
        // The fit backs away by the larger of the two distances that width and height need. If
        // backH is -500 and backV is -300, the eye moves back 500: the width then touches both
        // edges and the height has room to spare. Which axis is tight depends on the actors, so
        // either may pass.
        EXPECT_TRUE(wide || tall) << c.id << " " << minX << " " << maxX << " " << minY << " "
                                  << maxY;
        // Each extent remembers the world point that set it. An actor that was not selected but
        // pushed an edge outward would show up here as a point outside the expected list.
        for (const Vector4* q : {&preset.extents.rightPoint, &preset.extents.leftPoint,
                                 &preset.extents.topPoint, &preset.extents.bottomPoint}) {
            bool found = false;
            for (const Vector4& p : expected) found = found || gap(p, *q) < 1e-3f;
            EXPECT_TRUE(found) << c.id;
        }
    }
    // Preset 2 measures only the first actor of side 0.
    CameraCPreset two;
    two.setBattleScene(&scene, nullptr);
    two.setPreset(2);
    two.update(0.1f, camera);
    const std::vector<Vector4> own = actorPoints(a0.position);
    for (const Vector4* q : {&two.extents.rightPoint, &two.extents.leftPoint, &two.extents.topPoint,
                             &two.extents.bottomPoint}) {
        bool found = false;
        for (const Vector4& p : own) found = found || gap(p, *q) < 1e-3f;
        EXPECT_TRUE(found);
    }
}

TEST_F(PresetCameraTest, NothingToFrameOrNoFieldOfViewKeepsBase) {
    CameraCPreset preset;
    // Has no first actors and no groups, so both flags of preset 9 lead to nothing being measured.
    Scene empty;
    preset.setBattleScene(&empty, nullptr);
    preset.setPreset(9);  // side 1 and group 6: neither exists
    preset.base = {10.0f, 20.0f, 30.0f, 0.0f};
    ASSERT_TRUE(preset.update(0.1f, camera));
    EXPECT_FALSE(preset.extents.measured);
    // The starting value is far below any real measurement, so the first point measured replaces
    // it; finding it unchanged proves that no point was pushed.
    EXPECT_FLOAT_EQ(preset.extents.right, -1000000.0f);
    EXPECT_FLOAT_EQ(camera.eye[2], 30.0f);
    // Preset 9 uses the fading mode 5, yet with nothing to frame there is no cut to hide and no
    // request is made.
    EXPECT_TRUE(fades.calls.empty());
    // fit accepts only angles strictly between 0 and pi. Its test is a negated range, so NaN, for
    // which every comparison is false, is turned away as well.
    for (const float fov : {0.0f, 3.14159265f, -1.0f, NAN}) {
        CameraCPreset blind;
        blind.setBattleScene(&scene, nullptr);
        blind.setPreset(9);
        blind.base = {1.0f, 2.0f, 3.0f, 0.0f};
        camera.setFovY(fov);
        ASSERT_TRUE(blind.update(0.1f, camera));
        EXPECT_FLOAT_EQ(blind.base.z, 3.0f) << fov;
        EXPECT_TRUE(finiteVector(camera.eye) && finiteVector(camera.target)) << fov;
    }
}

TEST_F(PresetCameraTest, Preset23ApproachesLinearlyOverAQuarterSecond) {
    CameraCPreset preset;
    preset.setBattleScene(&scene, nullptr);
    preset.setPreset(23);
    const Vector4 start = preset.base;
    // The fitted eye does not depend on where base stands, because moving base shifts the extents
    // by the same amount. The goal computed here therefore still holds while update moves base.
    const Vector4 goal = preset.fit(camera.fovY, camera.aspect);
    const float whole = gap(start, goal);
    // Guards against an empty test: with start and goal close together, any kind of movement would
    // pass.
    ASSERT_GT(whole, 10.0f);
    for (int frame = 1; frame <= 4; ++frame) {
        preset.update(0.05f, camera);
        // Each frame covers 0.05 of 0.25 seconds, a fifth of the whole way, so frame 3 has to be
        // at 0.6.
        EXPECT_NEAR(gap(start, preset.base), whole * 0.2f * static_cast<float>(frame),
                    whole * 1e-3f)
            << frame;
    }
    preset.update(0.05f, camera);
    EXPECT_LT(gap(preset.base, goal), whole * 1e-3f);
}

TEST_F(PresetCameraTest, TransitionModesTable) {
    struct Case {
        std::int32_t mode;
        float fraction;  // of the way from base to the fitted eye after one 0.1 s frame
        std::size_t fadesAsked;
    };
    // With a time of 0.5 s, one 0.1 s frame is a fraction of 0.2. Modes 1 and 7 move base by just
    // that, mode 3 by its square 0.04, and mode 2 has not moved yet. Modes 4, 5, 6, 8 and 12
    // arrive at once, and of these only 5 and 6 ask for a fade. The -1 marks mode 0, which goes by
    // speed and not by fraction.
    const Case cases[] = {{0, -1.0f, 0}, {1, 0.2f, 0}, {2, 0.0f, 0}, {3, 0.04f, 0}, {4, 1.0f, 0},
                          {5, 1.0f, 1},  {6, 1.0f, 1}, {7, 0.2f, 0}, {8, 1.0f, 0},  {12, 1.0f, 0}};
    for (const Case& c : cases) {
        // The recorder is shared by all cases, so it is emptied to count only this one's requests.
        fades.calls.clear();
        CameraCPreset preset;
        preset.setBattleScene(&scene, nullptr);
        preset.setPreset(9);
        preset.executeCommand({0x74000017, c.mode, 50});
        preset.transitionStarted = 0;
        // Some modes move from their own stored position. The approach starts out with z 600, so
        // without this line it would set off from somewhere other than base.
        preset.approach.current = preset.spring.current = preset.base;
        preset.approach.rate = 30.0f;
        const Vector4 start = preset.base;
        const Vector4 goal = preset.fit(camera.fovY, camera.aspect);
        const float whole = gap(start, goal);
        // Keeps the expected results apart: above 100 units, mode 3 moves more than 4 and modes 1
        // and 7 more than 20, against the 3 of mode 0.
        ASSERT_GT(whole, 100.0f);
        preset.update(0.1f, camera);
        // Mode 0 moves by its rate: 30 per second.
        const float expected = c.fraction < 0.0f ? 3.0f : whole * c.fraction;
        EXPECT_NEAR(gap(start, preset.base), expected, 1e-2f + whole * 1e-4f) << c.mode;
        EXPECT_NEAR(camera.eye[0], preset.base.x, 1e-3f) << c.mode;
        ASSERT_EQ(fades.calls.size(), c.fadesAsked) << c.mode;
        if (c.fadesAsked == 1) {
            EXPECT_FLOAT_EQ(fades.calls[0][2], 0.5f);
        }
    }
}

TEST_F(PresetCameraTest, Mode7EasesTheViewTowardItsGoals) {
    CameraCPreset preset;
    preset.setBattleScene(&scene, nullptr);
    preset.setPreset(9);
    preset.executeCommand({0x74000017, 7, 100});
    preset.transitionStarted = 0;
    preset.rotation = {0.0f, 0.0f, 0.0f, 0.0f};
    preset.viewOffset.z = 100.0f;
    // The third component is the goal for viewOffset.z, not a roll angle.
    preset.rotationGoal = {-0.5f, 1.0f, 300.0f, 0.0f};
    preset.update(0.25f, camera);
    preset.update(0.25f, camera);
    // Half of the one second has passed and the view has come a quarter of the way, 0.5 squared:
    // -0.5 x 0.25 = -0.125, 1.0 x 0.25 = 0.25, and 100 + 200 x 0.25 = 150.
    EXPECT_NEAR(preset.rotation.x, -0.125f, 1e-5f);
    EXPECT_NEAR(preset.rotation.y, 0.25f, 1e-5f);
    EXPECT_NEAR(preset.viewOffset.z, 150.0f, 1e-3f);
}

// A time of 0 must not lead to a division that leaves inf or NaN in the eye; both timed modes go
// straight to the fitted eye instead.
TEST_F(PresetCameraTest, ZeroTransitionTimeArrivesAtOnce) {
    for (const std::int32_t mode : {1, 7}) {
        CameraCPreset preset;
        preset.setBattleScene(&scene, nullptr);
        preset.setPreset(9);
        preset.executeCommand({0x74000017, mode, 0});
        preset.transitionStarted = 0;
        ASSERT_TRUE(preset.update(0.1f, camera));
        EXPECT_LT(gap(preset.base, preset.fitted), 1e-3f) << mode;
        EXPECT_TRUE(finiteVector(camera.eye) && finiteVector(camera.target)) << mode;
    }
}

TEST_F(PresetCameraTest, TakeOverAndCommands) {
    struct Case {
        Vector4 eye, target;
        float yaw, pitch, length;
    };
    // Yaw and pitch come from eye minus target. In the first case (100, 50, 100) gives 45 degrees
    // of yaw, a downward pitch and a length of 150. The second looks up from below, so its pitch
    // is positive. In the third both points coincide, which has to give zeros.
    const Case cases[] = {
        {{100.0f, 50.0f, 100.0f, 1.0f},
         {0.0f, 0.0f, 0.0f, 1.0f},
         45.0f * kDeg,
         -std::atan2(50.0f, std::sqrt(20000.0f)),
         150.0f},
        {{0.0f, 0.0f, -10.0f, 1.0f},
         {0.0f, 10.0f, 0.0f, 1.0f},
         180.0f * kDeg,
         -std::atan2(-10.0f, 10.0f),
         std::sqrt(200.0f)},
        {{5.0f, 5.0f, 5.0f, 1.0f}, {5.0f, 5.0f, 5.0f, 1.0f}, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        CameraCPreset preset;
        preset.takeOver(c.eye, c.target);
        EXPECT_FLOAT_EQ(preset.base.x, c.eye.x);
        EXPECT_NEAR(preset.rotation.y, c.yaw, 1e-5f);
        EXPECT_NEAR(preset.rotation.x, c.pitch, 1e-5f);
        EXPECT_FLOAT_EQ(preset.rotation.z, 0.0f);
        EXPECT_NEAR(preset.viewOffset.z, c.length, 1e-4f);
        // A length of 0 has no direction and would divide by zero below.
        if (c.length > 0.0f) {
            // The view points from the eye at the target.
            const Vector4 ahead = preset.getPoint(1);
            for (int i = 0; i < 3; ++i) {
                const float want = (c.target.data()[i] - c.eye.data()[i]) / c.length * 500.0f;
                EXPECT_NEAR(ahead.data()[i] - c.eye.data()[i], want, 1e-2f);
            }
        }
    }
    CameraCPreset preset;
    // Cleared so that the command can be seen to set it again.
    preset.dirty = 0;
    EXPECT_TRUE(preset.executeCommand({0x74000016, 10, -20}));
    EXPECT_NEAR(preset.rotation.x, 10.0f * kDeg, 1e-6f);
    EXPECT_NEAR(preset.rotation.y, -20.0f * kDeg, 1e-6f);
    EXPECT_FLOAT_EQ(preset.rotation.z, 0.0f);
    EXPECT_EQ(preset.dirty, 1);
    EXPECT_TRUE(preset.executeCommand({0x74000017, 3}));
    EXPECT_EQ(preset.transitionMode, 3);
    // No time was passed, and the result is 1 second, the value a new preset also starts with.
    EXPECT_FLOAT_EQ(preset.transitionTime, 1.0f);
    EXPECT_TRUE(preset.executeCommand({0x74000015}));
    // Id 0 selects nothing, so this command switches the preset off: update then returns false and
    // leaves the camera alone.
    EXPECT_EQ(preset.presetId, 0);
    EXPECT_FALSE(preset.executeCommand({0x74000012, 1}));
    EXPECT_FALSE(preset.executeCommand({}));
}

TEST_F(PresetCameraTest, BattlePlayerOrbitHeadingAndCommands) {
    CameraCBattlePlayer player;
    // Creating the controller is enough to request the cross-fade; no update has run yet.
    ASSERT_EQ(fades.calls.size(), 1u);
    EXPECT_EQ(fades.calls[0], (std::vector<float>{3.0f, 0.0f, 0.25f}));
    EXPECT_EQ(player.getKind(), 5);
    const Vector4 eye = player.getPoint(0);
    // The eye circles the origin at distance 4, raised by 20 degrees and turned by 90, which puts
    // it on the x axis side with z 0.
    EXPECT_NEAR(eye.x, 4.0f * std::cos(20.0f * kDeg), 1e-5f);
    EXPECT_NEAR(eye.y, 4.0f * std::sin(20.0f * kDeg), 1e-5f);
    EXPECT_NEAR(eye.z, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(gap(player.getPoint(1), {0.0f, 0.0f, 0.0f, 0.0f}), 0.0f);
    EXPECT_FLOAT_EQ(player.getPoint(2).y, 0.0f);
    EXPECT_NEAR(player.getHeading(), 90.0f * kDeg, 1e-6f);

    EXPECT_TRUE(player.executeCommand({0x74000013, 1500, -3000}));
    // Arguments are hundredths of a degree, so -3000 is a yaw offset of -30. The heading takes
    // only half of it: 90 - 15 = 75.
    EXPECT_NEAR(player.getHeading(), 75.0f * kDeg, 1e-5f);
    EXPECT_NEAR(player.yawOffset.value, -30.0f * kDeg, 1e-6f);
    EXPECT_NEAR(player.pitchOffset.value, 15.0f * kDeg, 1e-6f);
    // The orbit takes the whole offsets: 35 degrees up, 60 degrees round.
    const Vector4 turned = player.getPoint(0);
    float s35, c35, s60, c60;
    fastSinCos(35.0f * kDeg, &s35, &c35);
    fastSinCos(60.0f * kDeg, &s60, &c60);
    EXPECT_NEAR(turned.y, 4.0f * s35, 1e-5f);
    EXPECT_NEAR(turned.x, 4.0f * c35 * s60, 1e-5f);
    EXPECT_TRUE(player.executeCommand({0x74000013, 0, 3000}));
    // A new command replaces the old offsets. Added to the earlier -30, this +30 would leave the
    // heading at 90 instead of 105.
    EXPECT_NEAR(player.getHeading(), 105.0f * kDeg, 1e-5f);

    EXPECT_TRUE(player.executeCommand({0x74000012, 250}));
    // This value is taken as it is, without the scaling by 100 used for the angles, and a command
    // without an argument resets it to 0.
    EXPECT_FLOAT_EQ(player.third.value, 250.0f);
    EXPECT_TRUE(player.executeCommand({0x74000012}));
    EXPECT_FLOAT_EQ(player.third.value, 0.0f);
    for (const std::int32_t code : {0x74000009, 0x74000011, 0x74000014}) {
        EXPECT_TRUE(player.executeCommand({code, 1, 2, 3}));
    }
    for (const std::int32_t code : {0x7400000a, 0x7400000e, 0x74000010, 0x74000015}) {
        EXPECT_FALSE(player.executeCommand({code, 1}));
    }
    EXPECT_TRUE(player.setupFromCommand({0x74000001, 5}));
    EXPECT_FALSE(player.setupFromCommand({0x74000015}));
    EXPECT_TRUE(player.isCommandFinished(0.1f, {0x74000013}));
}

TEST_F(PresetCameraTest, BattlePlayer2StartValues) {
    CameraCBattlePlayer2 player;
    EXPECT_TRUE(fades.calls.empty());
    EXPECT_EQ(player.getKind(), 4);
    // The flags of preset 22, 0x6000, match none of the bits that fit tests, so this preset
    // measures nothing by itself.
    EXPECT_EQ(player.presetId, 22);
    EXPECT_EQ(player.transitionMode, 6);
    EXPECT_FLOAT_EQ(player.transitionTime, 0.25f);
    EXPECT_EQ(player.dirty, 1);
    EXPECT_EQ(player.keepDirty, 0);
    EXPECT_FLOAT_EQ(player.approach.rate, 5.0f);
    EXPECT_FLOAT_EQ(gap(player.viewOffset, {0.0f, 0.0f, 0.0f, 0.0f}), 0.0f);
    EXPECT_FLOAT_EQ(player.pitchEase.current, 30.0f * kDeg);
    EXPECT_FLOAT_EQ(player.pitchEase.rate, 30.0f * kDeg);
    EXPECT_FLOAT_EQ(player.yawEase.target, 90.0f * kDeg);
    EXPECT_FLOAT_EQ(player.yawEase.rate, 30.0f * kDeg);
    EXPECT_FLOAT_EQ(player.extraA.value, 15.0f * kDeg);
    EXPECT_FLOAT_EQ(player.extraC.value, 45.0f);
    EXPECT_FLOAT_EQ(player.extraSpringA.current, 15.0f * kDeg);
    EXPECT_FLOAT_EQ(player.extraEase.current, 2.0f);
    EXPECT_FLOAT_EQ(player.extraEase.rate, 1.0f);
}

TEST_F(PresetCameraTest, NeitherBattleUpdateMovesTheCamera) {
    const float eye[4] = {camera.eye[0], camera.eye[1], camera.eye[2], camera.eye[3]};
    const float target[3] = {camera.target[0], camera.target[1], camera.target[2]};
    CameraCBattlePlayer player;
    // A shake offset that is not zero shows that this update does not pass it on to the camera
    // either.
    player.setShakeOffset({5.0f, 5.0f, 5.0f, 0.0f});
    EXPECT_TRUE(player.update(0.1f, camera));
    CameraCBattlePlayer2 second;
    EXPECT_FALSE(second.update(0.1f, camera));  // no scene
    second.setBattleScene(&scene, nullptr);
    EXPECT_TRUE(second.update(0.1f, camera));
    // Preset 1 has no flags and counts as inactive, so update returns false even though a scene is
    // set.
    second.setPreset(1);
    EXPECT_FALSE(second.update(0.1f, camera));
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(camera.eye[i], eye[i]);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(camera.target[i], target[i]);
    EXPECT_TRUE(player.handlePadControl());
    EXPECT_TRUE(second.handlePadControl());
}

TEST_F(PresetCameraTest, FactoryCreatesTheBattleKinds) {
    CameraC* five = createCameraController(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(fades.calls.size(), 1u);
    CameraC* six = createCameraController(6);
    ASSERT_NE(six, nullptr);
    // The number passed to the factory is not the kind reported: 6 creates a controller that
    // answers 4, like the plain preset camera. Only the cast below tells the two apart.
    EXPECT_EQ(six->getKind(), 4);
    EXPECT_NE(dynamic_cast<CameraCBattlePlayer2*>(six), nullptr);
    // Still the single request made by the first controller; creating the second one asks for no
    // fade.
    EXPECT_EQ(fades.calls.size(), 1u);
    // The caller owns what the factory returns and hands it back through deleteObject, not through
    // a plain delete.
    vantor::deleteObject(five);
    vantor::deleteObject(six);
}

}  // namespace preset_test
