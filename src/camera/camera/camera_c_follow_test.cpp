// The follow kinds: the lag step, their set-up and re-target commands, the offset ease and the
// follow-dir eye curve, each with fake event characters.
#include "camera/camera/camera_c_follow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "camera/camera/camera.h"
#include "camera/camera/camera_chara.h"
#include "camera/camera_event_services.h"
#include "save/state/event_bridge_services.h"
#include "scene/curve/curve_file.h"

namespace camera_follow_test {
namespace {

constexpr float kPi = 3.14159265f;

class FakeChara : public CameraChara {
public:
    Vector4 getReferencePoint(std::int32_t kind) const override {
        Vector4 p = position;
        if (kind == 5) p.y += 150.0f;
        return p;
    }
    Vector4 getRotation() const override { return rotation; }
    float getHeading() const override { return rotation.y; }
    std::int32_t getDataRow() const override { return -1; }

    Vector4 position{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 rotation{0.0f, 0.0f, 0.0f, 0.0f};
};

class FakeCharacters : public CameraEventServices {
public:
    CameraChara* findEventCharacter(std::int32_t kind, std::int32_t id) override {
        ++lookups;
        const auto it = charas.find({kind, id});
        return it == charas.end() ? nullptr : it->second;
    }
    bool resolveEventTarget(std::int32_t kind, std::int32_t target, std::int32_t point,
                            Vector4& position, float& heading) override {
        if (kind != 4) return false;
        position = {static_cast<float>(target), static_cast<float>(point), 0.0f, 0.0f};
        heading = 0.0f;
        return true;
    }
    std::map<std::pair<std::int32_t, std::int32_t>, CameraChara*> charas;
    int lookups = 0;
};

// Answers query 0x76000008 with an angle in the answer's first float.
class CameraValueBridge : public EventBridgeServices {
public:
    GameModeQueryAnswer queryValue(const GameModeCommand& words) override {
        GameModeQueryAnswer answer;
        if (!words.empty() && words[0] == 0x76000008) {
            answer.found = true;
            answer.position[0] = angle;
        }
        return answer;
    }
    float angle = 0.0f;
};

// Easing kind 0 (linear) by its curve id.
std::int32_t linearCurve() { return vantor::getCurveEasingBase(); }

bool finite(const Vector4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

class FollowCamera : public ::testing::Test {
protected:
    void SetUp() override {
        previous = setCameraEventServices(&characters);
        first.position = {10.0f, 0.0f, 0.0f, 1.0f};
        second.position = {1000.0f, 0.0f, 0.0f, 1.0f};
        characters.charas[{1, 7}] = &first;
        characters.charas[{1, 8}] = &second;
    }
    void TearDown() override { setCameraEventServices(previous); }

    FakeCharacters characters;
    CameraEventServices* previous = nullptr;
    FakeChara first;
    FakeChara second;
    Camera camera;
};

TEST(FollowLagStep, ClosesAGapWithoutOvershootAndSnapsWithinTheThreshold) {
    // Speed 5, damping 0.8 over a 100-unit gap: velocity 4 after the first step.
    Vector4 follower{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 velocity{0.0f, 0.0f, 0.0f, 0.0f};
    const Vector4 goal{100.0f, 0.0f, 0.0f, 0.0f};
    cameraFollowLagStep(follower, goal, velocity, 5.0f, 0.8f, 5.0f);
    EXPECT_FLOAT_EQ(velocity.x, 4.0f);
    EXPECT_FLOAT_EQ(follower.x, 4.0f);
    float lastStep = 4.0f;
    bool accelerated = false;
    int steps = 1;
    while (follower.x != goal.x && steps < 200) {
        const float before = follower.x;
        cameraFollowLagStep(follower, goal, velocity, 5.0f, 0.8f, 5.0f);
        ASSERT_LE(follower.x, goal.x) << steps;
        ASSERT_GT(follower.x, before) << steps;
        if (follower.x - before > lastStep) accelerated = true;
        lastStep = follower.x - before;
        ++steps;
    }
    EXPECT_TRUE(accelerated);
    EXPECT_FLOAT_EQ(follower.x, 100.0f);
    EXPECT_LT(steps, 200);

    // Threshold 5 (hundredths): 0.04 away snaps, 0.06 away moves by the velocity.
    struct Case {
        float gap;
        float threshold;
        bool snaps;
    };
    for (const Case c : {Case{0.04f, 5.0f, true}, Case{0.06f, 5.0f, false}, Case{0.0f, 5.0f, true},
                         Case{0.0f, -1.0f, true}, Case{0.0f, 0.0f, true}}) {
        Vector4 f{0.0f, 0.0f, 0.0f, 0.0f};
        Vector4 v{0.0f, 0.0f, 0.0f, 0.0f};
        const Vector4 g{c.gap, 0.0f, 0.0f, 1.0f};
        cameraFollowLagStep(f, g, v, 5.0f, 0.8f, c.threshold);
        EXPECT_TRUE(finite(f) && finite(v)) << c.gap << " " << c.threshold;
        EXPECT_EQ(f.x == g.x && f.w == g.w, c.snaps) << c.gap << " " << c.threshold;
    }

    // A negative speed drives the follower away until the numbers run out: it lands on the goal.
    Vector4 away{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 v{0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 2000; ++i) {
        cameraFollowLagStep(away, goal, v, -150.0f, 1.0f, 5.0f);
        ASSERT_TRUE(finite(away)) << i;
    }
}

TEST_F(FollowCamera, SetUpWordsPlaceTheFollowKind) {
    CameraCFollow follow;
    // Kind 2, character (1, 7), point 5, offset (0, 100, 300), speed 5, damping 0.8,
    // threshold 5, keepEye 0, followRotation 0, rotateOffset 0.
    ASSERT_TRUE(
        follow.setupFromCommand({0x74000001, 2, 1, 7, 5, 0, 100, 300, 500, 80, 5, 0, 0, 0}));
    EXPECT_EQ(follow.charKind, 1);
    EXPECT_EQ(follow.charId, 7);
    EXPECT_EQ(follow.pointKind, 5);
    EXPECT_FLOAT_EQ(follow.offset.z, 300.0f);
    EXPECT_FLOAT_EQ(follow.speed, 5.0f);
    EXPECT_FLOAT_EQ(follow.damping, 0.8f);
    EXPECT_FLOAT_EQ(follow.threshold, 5.0f);
    EXPECT_FALSE(follow.followRotation);
    // Placed: target and anchor at the point, the eye jumps to the anchor.
    EXPECT_FLOAT_EQ(follow.target.y, 150.0f);
    EXPECT_FLOAT_EQ(follow.getPoint(0).x, 10.0f);
    EXPECT_FLOAT_EQ(follow.getPoint(0).y, 150.0f);

    // The eye lags toward anchor + offset: gap (0, 100, 300) gives velocity (0, 4, 12).
    follow.setShakeOffset({1.0f, 0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(follow.update(1.0f / 30.0f, camera));
    EXPECT_FLOAT_EQ(follow.eye.y, 154.0f);
    EXPECT_FLOAT_EQ(follow.eye.z, 12.0f);
    EXPECT_FLOAT_EQ(camera.eye[0], 11.0f);
    EXPECT_FLOAT_EQ(camera.eye[2], 12.0f);
    EXPECT_FLOAT_EQ(camera.target[0], 11.0f);
    EXPECT_FLOAT_EQ(camera.target[1], 150.0f);
    EXPECT_FLOAT_EQ(camera.up[1], 1.0f);

    // Not the set-up command, or too short to carry a character: nothing is read.
    CameraCFollow other;
    EXPECT_FALSE(other.setupFromCommand({0x74000009, 2, 1, 7}));
    EXPECT_TRUE(other.setupFromCommand({0x74000001, 2}));
    EXPECT_EQ(other.charId, 0);
    EXPECT_FLOAT_EQ(other.speed, 5.0f);
    EXPECT_TRUE(other.followRotation);
}

TEST_F(FollowCamera, RidingTheCharacterLooksAlongItsFacing) {
    CameraCFollow follow;
    first.rotation = {0.0f, kPi / 2.0f, 0.0f, 0.0f};
    // followRotation and rotateOffset on: offset (0, 0, 100) turned by the yaw.
    ASSERT_TRUE(follow.setupFromCommand({0x74000001, 2, 1, 7, 0, 0, 0, 100, 500, 80, 5, 0, 1, 1}));
    EXPECT_FLOAT_EQ(follow.getHeading(), kPi / 2.0f);
    EXPECT_NEAR(follow.target.x, 110.0f, 1e-3f);
    EXPECT_NEAR(follow.target.z, 0.0f, 1e-3f);
    ASSERT_TRUE(follow.update(0.0f, camera));
    // The eye sits on the anchor; the camera looks one unit along the facing.
    EXPECT_NEAR(camera.eye[0], 110.0f, 1e-3f);
    EXPECT_NEAR(camera.target[0], 111.0f, 1e-3f);
    EXPECT_NEAR(camera.target[2], 0.0f, 1e-3f);
}

TEST_F(FollowCamera, RetargetWithKeepEyeMovesTheTargetAndLetsTheEyeLag) {
    for (const bool keepEye : {true, false}) {
        CameraCFollow follow;
        ASSERT_TRUE(follow.setupFromCommand(
            {0x74000001, 2, 1, 7, 0, 0, 0, 0, 500, 80, 5, keepEye ? 1 : 0, 0, 0}));
        // With keepEye the set-up leaves the eye: start it on the target.
        follow.eye = follow.target;
        follow.update(0.0f, camera);
        EXPECT_FLOAT_EQ(follow.eye.x, 10.0f);
        ASSERT_TRUE(follow.executeCommand({0x74000009, 1, 8, 0, 0, 0, 0}));
        EXPECT_FLOAT_EQ(follow.target.x, 1000.0f) << keepEye;
        EXPECT_FLOAT_EQ(follow.eye.x, keepEye ? 10.0f : 1000.0f) << keepEye;
        follow.update(1.0f / 30.0f, camera);
        if (keepEye) {
            // One lag step of the 990-unit gap: 990 x 0.05 x 0.8.
            EXPECT_FLOAT_EQ(follow.eye.x, 10.0f + 39.6f);
            EXPECT_FLOAT_EQ(camera.target[0], 1000.0f);
        } else {
            EXPECT_FLOAT_EQ(follow.eye.x, 1000.0f);
        }
    }
}

TEST_F(FollowCamera, CommandsSteerTheFollowKind) {
    CameraCFollow follow;
    ASSERT_TRUE(follow.setupFromCommand({0x74000001, 2, 1, 7, 0, 0, 0, 300, 500, 80, 5, 0, 0, 0}));
    // 0x74000011 re-targets like 0x74000009.
    ASSERT_TRUE(follow.executeCommand({0x74000011, 1, 8, 5, 0, 400, 0}));
    EXPECT_EQ(follow.charId, 8);
    EXPECT_EQ(follow.pointKind, 5);
    EXPECT_FLOAT_EQ(follow.offset.y, 400.0f);
    EXPECT_FLOAT_EQ(follow.offset.z, 0.0f);
    EXPECT_FLOAT_EQ(follow.target.y, 150.0f);
    // 0x74000013: pitch and yaw of the offset in hundredths of a degree.
    ASSERT_TRUE(follow.executeCommand({0x74000013, 1500, -3000}));
    EXPECT_FLOAT_EQ(follow.rotation.x, 15.0f * kPi / 180.0f);
    EXPECT_FLOAT_EQ(follow.getHeading(), -30.0f * kPi / 180.0f);
    // 0x74000014: speed, damping, threshold (h, threshold x 100).
    ASSERT_TRUE(follow.executeCommand({0x74000014, 250, 50, 3}));
    EXPECT_FLOAT_EQ(follow.speed, 2.5f);
    EXPECT_FLOAT_EQ(follow.damping, 0.5f);
    EXPECT_FLOAT_EQ(follow.threshold, 3.0f);
    // 0x74000012 is taken and changes nothing; codes of other kinds are not taken.
    EXPECT_TRUE(follow.executeCommand({0x74000012, 99}));
    EXPECT_FALSE(follow.executeCommand({0x74000015, 3}));
    EXPECT_FALSE(follow.executeCommand({0x74000003, 4, 1, 2}));
    EXPECT_TRUE(follow.isCommandFinished(0.1f, {0x74000005}));

    // 0x7400000c eases |offset| from 400 to 800 over 1 s, linearly.
    ASSERT_TRUE(follow.executeCommand({0x7400000c, 800, 100, linearCurve()}));
    follow.update(0.5f, camera);
    EXPECT_NEAR(std::sqrt(follow.offset.x * follow.offset.x + follow.offset.y * follow.offset.y +
                          follow.offset.z * follow.offset.z),
                600.0f, 1e-2f);
    follow.update(0.5f, camera);
    follow.update(0.5f, camera);
    EXPECT_NEAR(follow.offset.y, 800.0f, 1e-2f);
    // A zero offset has no direction to rescale; with no time the length applies at once.
    ASSERT_TRUE(follow.executeCommand({0x74000011, 1, 8, 0, 0, 0, 0}));
    ASSERT_TRUE(follow.executeCommand({0x7400000c, 500, 0, linearCurve()}));
    follow.update(0.1f, camera);
    EXPECT_TRUE(finite(follow.offset) && finite(follow.eye));
    EXPECT_FLOAT_EQ(follow.offset.y, 0.0f);
}

TEST_F(FollowCamera, TheCharacterIsLookedUpEachFrameAndAMissingOneHoldsThePoint) {
    CameraCFollow follow;
    ASSERT_TRUE(follow.setupFromCommand({0x74000001, 2, 1, 7, 0, 0, 0, 0, 500, 80, 5, 0, 0, 0}));
    const int before = characters.lookups;
    follow.update(0.0f, camera);
    follow.update(0.0f, camera);
    EXPECT_EQ(characters.lookups, before + 2);
    // The character moves: the target follows on the next frame.
    first.position.x = 20.0f;
    follow.update(0.0f, camera);
    EXPECT_FLOAT_EQ(follow.target.x, 20.0f);
    // It disappears: the point stays where it was.
    characters.charas.erase({1, 7});
    follow.update(1.0f, camera);
    EXPECT_FLOAT_EQ(follow.target.x, 20.0f);
    EXPECT_FLOAT_EQ(camera.target[0], 20.0f);
    EXPECT_TRUE(finite(follow.eye));
}

TEST_F(FollowCamera, FollowDirSetUpRetargetAndEyeCurve) {
    CameraCFollowDir dir;
    EXPECT_FLOAT_EQ(dir.getPoint(0).z, 600.0f);
    first.rotation = {0.0f, kPi / 2.0f, 0.0f, 0.0f};
    // Kind 3, character (1, 7), point 0, offset (0, 0, 100), speed 3, damping 0.5,
    // threshold 10, noPlacement 0: the target goes to the point plus the turned offset.
    ASSERT_TRUE(dir.setupFromCommand({0x74000001, 3, 1, 7, 0, 0, 0, 100, 300, 50, 10, 0}));
    EXPECT_FLOAT_EQ(dir.speed, 3.0f);
    EXPECT_FLOAT_EQ(dir.damping, 0.5f);
    EXPECT_FLOAT_EQ(dir.threshold, 10.0f);
    EXPECT_NEAR(dir.target.x, 110.0f, 1e-3f);
    EXPECT_NEAR(dir.target.z, 0.0f, 1e-3f);
    // With noPlacement the target stays.
    CameraCFollowDir still;
    ASSERT_TRUE(still.setupFromCommand({0x74000001, 3, 1, 7, 0, 0, 0, 100, 300, 50, 10, 1}));
    EXPECT_FLOAT_EQ(still.target.x, 0.0f);

    // 0x74000009: the offset turned by the mode's camera value, target and desired target at
    // the new character's point, the eye curve at the event position that follows.
    CameraValueBridge bridge;
    setEventBridgeServices(&bridge);
    bridge.angle = kPi / 2.0f;
    ASSERT_TRUE(dir.executeCommand({0x74000009, 1, 8, 0, 0, 0, 100, 4, 50, 7, 0, 0, 0}));
    setEventBridgeServices(nullptr);
    EXPECT_NEAR(dir.offset.x, 100.0f, 1e-3f);
    EXPECT_NEAR(dir.offset.z, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(dir.target.x, 1000.0f);
    EXPECT_FLOAT_EQ(dir.desiredTarget.x, 1000.0f);
    EXPECT_FLOAT_EQ(dir.getPoint(0).x, 50.0f);
    EXPECT_FLOAT_EQ(dir.getPoint(0).y, 7.0f);
    // 0x74000011 only re-targets: the camera value is not asked and the eye stays.
    bridge.angle = 1.0f;
    ASSERT_TRUE(dir.executeCommand({0x74000011, 1, 7, 0, 0, 0, 100}));
    EXPECT_FLOAT_EQ(dir.offset.z, 100.0f);
    EXPECT_FLOAT_EQ(dir.getPoint(0).x, 50.0f);

    // The eye curve: 0x74000003 jumps it, 0x74000004 runs a curve, 0x74000005 waits for it.
    ASSERT_TRUE(dir.executeCommand({0x74000003, 4, 0, 0, 0, 0, 600}));
    EXPECT_FLOAT_EQ(dir.getPoint(0).z, 600.0f);
    EXPECT_TRUE(dir.isCommandFinished(0.0f, {0x74000005}));
    // To (100, 0, 600) at 100 units per second: one second.
    ASSERT_TRUE(dir.executeCommand({0x74000004, 4, 100, 0, 0, 0, 600, 0, 100}));
    EXPECT_FALSE(dir.isCommandFinished(0.0f, {0x74000005}));
    EXPECT_TRUE(dir.isCommandFinished(0.0f, {0x74000009}));
    for (int i = 0; i < 4; ++i) dir.update(0.25f, camera);
    EXPECT_FLOAT_EQ(dir.getPoint(0).x, 100.0f);
    dir.update(0.25f, camera);
    EXPECT_TRUE(dir.isCommandFinished(0.0f, {0x74000005}));
    EXPECT_FLOAT_EQ(camera.eye[0], 100.0f);
    EXPECT_FLOAT_EQ(camera.eye[2], 600.0f);
}

TEST_F(FollowCamera, FollowDirLagsTheTargetAndEasesTheDistance) {
    CameraCFollowDir dir;
    dir.takeOver({0.0f, 0.0f, 100.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(dir.getPoint(0).z, 100.0f);
    EXPECT_NEAR(dir.getHeading(), 0.0f, 1e-6f);
    // Character at (10, 0, 0) with offset zero: the target lags toward it.
    ASSERT_TRUE(dir.setupFromCommand({0x74000001, 3, 1, 7, 0, 0, 0, 0, 500, 80, 200, 1}));
    dir.target = {0.0f, 0.0f, 0.0f, 1.0f};
    dir.update(0.0f, camera);
    EXPECT_FLOAT_EQ(dir.target.x, 0.4f);
    EXPECT_FLOAT_EQ(camera.target[0], 0.4f);
    // 0x7400000c eases the eye's distance from the target to 300 over 1 s.
    ASSERT_TRUE(dir.executeCommand({0x7400000c, 300, 100, linearCurve()}));
    for (int i = 0; i < 30; ++i) dir.update(0.1f, camera);
    const Vector4 eye = dir.getPoint(0);
    const float dx = eye.x - dir.target.x;
    const float dz = eye.z - dir.target.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 300.0f, 1e-2f);
    // Eye on the target: no direction, no NaN.
    dir.takeOver(dir.target, dir.target);
    EXPECT_TRUE(std::isfinite(dir.getHeading()));
    ASSERT_TRUE(dir.executeCommand({0x7400000c, 300, 0, linearCurve()}));
    dir.update(0.1f, camera);
    EXPECT_TRUE(finite(dir.getPoint(0)));
    EXPECT_TRUE(std::isfinite(camera.eye[0]) && std::isfinite(camera.target[0]));
}

}  // namespace
}  // namespace camera_follow_test

namespace camera_follow_test {
namespace {

// Commands of the camera family with edge words, sent to the follow, follow-dir and manual kinds
// (each after its set-up): nothing they do puts a non-finite value into the camera.
TEST_F(FollowCamera, NoCommandPutsANonFiniteValueIntoTheCamera) {
    const std::int32_t edges[] = {0,    1,     -1,         100,       -100,       5,
                                  3000, -9000, 0x7fffffff, INT32_MIN, 0x7f000000, 4};
    std::uint32_t state = 12345u;
    const auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (const std::int32_t kind : {1, 2, 3}) {
        CameraC* controller = createCameraController(kind);
        ASSERT_NE(controller, nullptr);
        controller->setupFromCommand({0x74000001, kind, 1, 7, 5, 0, 100, 300, 500, 80, 5, 0, 0, 0});
        for (int i = 0; i < 1500; ++i) {
            EventCommand cmd;
            cmd.push_back(0x74000001 + static_cast<std::int32_t>(next() % 0x1f));
            const std::uint32_t words = next() % 14u;
            for (std::uint32_t w = 0; w < words; ++w) {
                const std::uint32_t pick = next();
                cmd.push_back(pick % 3u == 0u ? static_cast<std::int32_t>(pick % 2001u) - 1000
                                              : edges[pick % std::size(edges)]);
            }
            if (cmd[0] == 0x74000001) {
                if (cmd.size() > 1) cmd[1] = kind;
                controller->setupFromCommand(cmd);
            } else {
                controller->executeCommand(cmd);
            }
            controller->isCommandFinished(1.0f / 30.0f, cmd);
            controller->update(1.0f / 30.0f, camera);
            for (int c = 0; c < 3; ++c) {
                ASSERT_TRUE(std::isfinite(camera.eye[c]) && std::isfinite(camera.target[c]) &&
                            std::isfinite(camera.up[c]))
                    << "kind " << kind << " command " << i << " code " << std::hex << cmd[0];
            }
            ASSERT_TRUE(std::isfinite(controller->getHeading())) << kind << " " << i;
        }
        vantor::deleteObject(controller);
    }
}

}  // namespace
}  // namespace camera_follow_test
