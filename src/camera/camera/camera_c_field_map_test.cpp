// The field camera controller: stick and swing, area logic, rays, dolly, height follow, field of
// view, placement helpers and its event commands.
#include "camera/camera/camera_c_field_map.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>

#include "app/input/scripted_pad_test_support.h"
#include "app/modes/core/object_heap.h"
#include "camera/camera/camera.h"
#include "camera/camera/camera_chara.h"
#include "camera/camera/camera_map_settings.h"
#include "camera/camera_event_services.h"
#include "camera/camera_field_services.h"
#include "camera/camera_mode_services.h"
#include "save/options/system_options.h"
#include "scene/collision/collision_scene.h"
#include "testing/collision_space_fake.h"
#include "testing/collision_world_fixture.h"

namespace field_map_test {

// Drives a real Camera with its field controller against fake field, mode and event services and a
// collision space with scripted hits. A test fills the settings template and the fake characters,
// enters a map, runs camera.update with chosen times and compares the camera's eye and target or
// the controller's tweens. The controller works on a copy of the template made when a map is
// loaded, so a changed record takes effect only after setupForMap with a different map id.
constexpr float kPiF = 3.14159265f;
constexpr float kDeg = kPiF / 180.0f;
constexpr float kFrame = 1.0f / 30.0f;

// Map settings with a single record for all positions. The test changes the instance in
// FieldServices; the controller gets copies of it.
class Settings : public CameraMapSettings {
public:
    std::int32_t mapId() const override { return id; }
    std::int32_t areaCount() const override { return areas; }
    FieldCameraRecord lookup(const Vector4& /*position*/) const override { return record; }
    void boundaryBox(Vector4& min, Vector4& max) const override {
        min = boxMin;
        max = boxMax;
    }
    std::int32_t zoomMode() const override { return mode; }
    float userZoomLimit() const override { return limit; }
    bool freeCamera() const override { return free; }
    bool trackingY() const override { return tracking; }

    std::int32_t id = 0;
    std::int32_t areas = 1;
    FieldCameraRecord record;
    Vector4 boxMin{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 boxMax{0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t mode = 0;
    float limit = kDefaultUserZoomLimit;
    bool free = true;
    bool tracking = false;
};

class Chara : public CameraFieldChara {
public:
    // Kind 1 is the start of the ground ray and the other kinds give anchor2, which vertical
    // tracking reads, so the two heights can be told apart.
    Vector4 getAnchorPosition(std::int32_t kind) const override {
        return kind == 1 ? anchor1 : anchor2;
    }
    Vector4 getModelVector() const override { return rotation; }
    bool hasBrain() const override { return brain; }
    bool brainGroundFlag() const override { return ground; }

    Vector4 anchor1{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 anchor2{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 rotation{0.0f, 0.0f, 0.0f, 0.0f};
    bool brain = false;
    bool ground = false;
};

// Stands in for the field: it hands out settings copies, knows one character and remembers which
// controller registered as the talk camera.
class FieldServices : public CameraFieldServices {
public:
    const mgfx::CCamera* fieldCamera() override { return camera; }
    CameraMapSettings* createCameraSettings(std::int32_t mapId) override {
        // Counted even if the allocation fails, so tests can tell a reload from a call that kept
        // the settings.
        ++creates;
        // Copies the template as it is now; later edits to it do not reach this object. The
        // controller owns the copy and deletes it.
        Settings* made = vantor::newObject<Settings>(settings);
        if (made != nullptr) made->id = mapId;
        return made;
    }
    std::int32_t currentFieldMapId() override { return 5; }
    CameraFieldChara* findFieldCharacter(std::int32_t id) override {
        // Only id 1 exists; other ids behave like a character that has left the field.
        return id == 1 ? &chara : nullptr;
    }
    CameraFieldChara* player() override { return hasPlayer ? &playerChara : nullptr; }
    void registerTalkCamera(CameraC* controller) override { talk = controller; }
    void unregisterTalkCamera(CameraC* controller) override {
        // Only the registered controller can clear the entry, so an older one that dies late does
        // not remove its successor.
        if (talk == controller) talk = nullptr;
    }
    bool currentStateType(std::int32_t& type) override {
        type = stateType;
        // The type is written either way; false tells the caller that no state is there to ask.
        return hasState;
    }
    vantor::VNCollisionScene* collisionScene() override { return scene; }

    const mgfx::CCamera* camera = nullptr;
    Settings settings;
    int creates = 0;
    Chara chara;
    Chara playerChara;
    bool hasPlayer = false;
    CameraC* talk = nullptr;
    bool hasState = false;
    std::int32_t stateType = 0;
    vantor::VNCollisionScene* scene = nullptr;
};

class ModeServices : public CameraModeServices {
public:
    bool hasGameMode() override { return mode; }
    bool mode = false;
};

// Two separate switches, because placement reads them for different things: an event id turns the
// wall ray off, a running event stops the write-back of the distance.
class EventServices : public CameraEventServices {
public:
    bool isEventRunning() override { return running; }
    bool hasCurrentEventId() override { return withId; }
    bool running = false;
    bool withId = false;
};

// A collision space that hits per mask.
class MaskRaySpace : public z64test::RecordingCollisionSpace {
public:
    using RecordingCollisionSpace::RecordingCollisionSpace;
    bool castRay(mgfx::SCollisionBpRayQuery& query) override {
        // The base call records the ray, which is how tests can inspect space->rays; its own
        // answer is then replaced by the scripted one.
        RecordingCollisionSpace::castRay(query);
        // The query's mask picks the answer: 2 for walls, 1 for floors, 7 for the ground under the
        // character. A mask without an entry misses.
        const auto found = hits.find(query.groupMask);
        return answer(query, found != hits.end(),
                      found != hits.end() ? found->second : Vector4{0, 0, 0, 0});
    }
    std::map<std::uint32_t, Vector4> hits;
};

// The space factory is a plain function pointer and cannot carry a fixture, so the newest space is
// passed on through this static.
MaskRaySpace*& newestMaskSpace() {
    static MaskRaySpace* space = nullptr;
    return space;
}

mgfx::CCollisionSpace* makeMaskSpace(std::uint32_t capacity,
                                     const mgfx::S_COLLISION_SPACE_DESC* settings) {
    return z64test::makeTestCollisionSpace(capacity, settings, newestMaskSpace());
}

class FieldMapCameraTest : public ::testing::Test {
protected:
    // Before the scene, so that it outlives the scene's space.
    z64test::ScopedCollisionWorld collisionWorld;

    FieldMapCameraTest() {
        // The members that install the services are built before this body runs, so the controller
        // created below already finds the field and its current map id.
        services.camera = &camera;
        setupFieldCamera(camera);
        camera.setControllerKind(8);
        ctl = static_cast<CameraCFieldMap*>(camera.controller());
    }
    ~FieldMapCameraTest() override {
        // The options are global; without this reset an inverted axis would leak into the next
        // test.
        setCameraHorizontalOption(0);
        setCameraVerticalOption(0);
    }

    // A map with one area (distance 1000, look-at raised 150), the followed character 1.
    void enterMap() {
        services.settings.record.distance = 1000.0f;
        services.settings.record.targetOffset = {0.0f, 150.0f, 0.0f, 0.0f};
        services.settings.record.pitchMax = 20.0f * kDeg;
        services.settings.record.pitchMin = -20.0f * kDeg;
        ctl->setTargetId(1);
        ctl->setupForMap(5);
        // Places the camera once, so tests start with a settled eye at (0, 150, 1000) and a target
        // at (0, 150, 0).
        camera.update(kFrame);
    }
    // A scene whose rays answer the scripted hits per mask.
    MaskRaySpace* useRays() {
        mgfx::CCollisionWorld::setSpaceFactory(&makeMaskSpace);
        scene.createWorld();
        // The factory is needed only while createWorld runs; taking it out again keeps other
        // worlds on their usual space.
        mgfx::CCollisionWorld::setSpaceFactory(nullptr);
        services.scene = &scene;
        return newestMaskSpace();
    }
    Vector4 eye() const { return {camera.eye[0], camera.eye[1], camera.eye[2], 0.0f}; }
    Vector4 target() const { return {camera.target[0], camera.target[1], camera.target[2], 0.0f}; }

    // Order matters: members die in reverse, so the camera and its controller go first, while the
    // services that the controller unregisters from are still installed and the scene still
    // exists.
    FieldServices services;
    ModeServices modes;
    EventServices events;
    const ScopedCameraFieldServices installField{&services};
    const ScopedCameraModeServices installModes{&modes};
    const ScopedCameraEventServices installEvents{&events};
    vantor::VNCollisionScene scene;
    Camera camera;
    CameraCFieldMap* ctl = nullptr;
};

EventCommand words(std::initializer_list<std::int32_t> list) {
    EventCommand cmd;
    for (const std::int32_t w : list) cmd.push_back(w);
    return cmd;
}

TEST_F(FieldMapCameraTest, StartsAsThePlainOrbitAndAnswersItsOperations) {
    ASSERT_NE(ctl, nullptr);
    EXPECT_EQ(ctl->getKind(), 8);
    EXPECT_FALSE(ctl->getUserFlag());
    EXPECT_EQ(ctl->mapIdValue(), 5) << "the current field map at construction";
    EXPECT_FALSE(ctl->isFreeCamera()) << "no settings yet";
    ctl->setBasePosition({10.0f, 20.0f, 30.0f, 0.0f});
    EXPECT_FLOAT_EQ(ctl->getPoint(2).z, 30.0f);
    camera.update(kFrame);
    // Point 0 is the eye. The default distance of -1500 at yaw 0 puts it at z 30 - 1500 = -1470.
    EXPECT_FLOAT_EQ(ctl->getPoint(0).z, 30.0f - 1500.0f);
    // Point 1 is the target: followPoint y 20 plus the default offset of 150.
    EXPECT_FLOAT_EQ(ctl->getPoint(1).y, 170.0f);
    EXPECT_FLOAT_EQ(ctl->getPoint(3).x, 0.0f);
    EXPECT_FALSE(ctl->setupFromCommand(words({0x74000001, 8})));
    // The same kind again keeps the controller (command 0x74000001 with kind 8 does this).
    camera.setControllerKind(8);
    EXPECT_EQ(camera.controller(), ctl);
}

TEST_F(FieldMapCameraTest, StickTurnsByThreeDegreesPerFrameAndOptionsInvert) {
    scripted_pad::ScopedScriptedPad pad;
    enterMap();
    struct Case {
        bool fullStick;
        bool invertYaw;
        float turn;
    };
    // A light push of 0.3 must not turn at all; a full push turns 3 degrees in one frame, with the
    // sign taken from the option.
    for (const Case c : {Case{false, false, 0.0f}, Case{true, false, 3.0f * kDeg},
                         Case{true, true, -3.0f * kDeg}}) {
        setCameraHorizontalOption(c.invertYaw ? 1 : 0);
        ctl->yaw.set(0.0f);
        // Keeps the yaw just set through the next update; otherwise it would be taken from where
        // the camera stands, left over from the case before.
        ctl->setKeepYaw(true);
        camera.update(kFrame);  // the camera stands at yaw 0
        if (c.fullStick) {
            dinput::Hardware::keyDown(pad.keyboard, dinput::DIK_NUMPAD6);  // x = 1
        } else {
            dinput::Hardware::padState(pad.pad).lZ = 38;  // x = 0.3
        }
        pad.poll();
        camera.handleInput(kFrame);
        camera.update(kFrame);
        EXPECT_NEAR(ctl->getYaw(), c.turn, 1e-5f) << c.fullStick << c.invertYaw;
        // Both inputs are released and polled again, so the next case starts from a neutral stick.
        dinput::Hardware::keyUp(pad.keyboard, dinput::DIK_NUMPAD6);
        dinput::Hardware::padState(pad.pad).lZ = 0;
        pad.poll();
    }
}

TEST_F(FieldMapCameraTest, PitchInputStopsAtTheAreaLimits) {
    scripted_pad::ScopedScriptedPad pad;
    enterMap();
    for (const bool invert : {false, true}) {
        setCameraVerticalOption(invert ? 1 : 0);
        ctl->pitch.set(0.0f);
        dinput::Hardware::keyDown(pad.keyboard, dinput::DIK_NUMPAD8);  // y = 1
        // Ten frames of full stick push past the 20 degree limit, so the result shows the limit
        // and not the input.
        for (int i = 0; i < 10; ++i) {
            pad.poll();
            camera.handleInput(kFrame);
            camera.update(kFrame);
        }
        dinput::Hardware::keyUp(pad.keyboard, dinput::DIK_NUMPAD8);
        pad.poll();
        // A longer update without input lets a pitch move still under way come to rest before the
        // comparison.
        camera.update(0.2f);
        EXPECT_NEAR(ctl->getPitch(), invert ? -20.0f * kDeg : 20.0f * kDeg, 1e-5f);
    }
}

TEST_F(FieldMapCameraTest, Button9SwingsBehindThePlayerTheShortWayIn02Seconds) {
    scripted_pad::ScopedScriptedPad pad;
    enterMap();
    services.hasPlayer = true;
    struct Case {
        float start, playerYaw;
    };
    // The cases cross the wrap both ways. From 0 with the player at 2.5, behind is 5.64, reached
    // by turning -0.64; from 3 with the player at -2, behind is 1.14, a turn of -1.86; the last
    // case mirrors that one.
    for (const Case c : {Case{0.0f, 2.5f}, Case{3.0f, -2.0f}, Case{-3.0f, 2.0f}}) {
        ctl->yaw.set(c.start);
        ctl->setKeepYaw(true);
        camera.update(kFrame);
        services.playerChara.rotation.y = c.playerYaw;
        pad.press(9);
        camera.handleInput(kFrame);
        ASSERT_TRUE(ctl->yaw.isRunning()) << c.start;
        // Two updates of 0.1 s add up to the whole swing, so the tween must have stopped
        // afterwards.
        camera.update(0.1f);
        camera.update(0.1f);
        EXPECT_FALSE(ctl->yaw.isRunning());
        const float end = ctl->getYaw();
        // More than half a turn would mean that the swing went the long way round.
        EXPECT_LE(std::fabs(end - c.start), kPiF + 1e-5f) << c.start;
        const float behind = c.playerYaw + kPiF;
        // Compared modulo a full turn, since the end of the swing need not lie in the same turn as
        // the player's yaw plus pi.
        EXPECT_NEAR(std::remainder(end - behind, 2.0f * kPiF), 0.0f, 1e-5f) << c.start;
        pad.poll();  // the button is up again
    }
}

TEST_F(FieldMapCameraTest, YawSnapsToTheAreaWithoutFreeCameraAndFollowsTheCameraWithIt) {
    services.settings.record.yaw = 1.0f;
    services.settings.free = false;
    enterMap();
    ctl->setYaw(2.0f);
    // Without the free camera the record's yaw of 1 replaces the 2 set just before, within a
    // single update.
    camera.update(kFrame);
    EXPECT_FLOAT_EQ(ctl->getYaw(), 1.0f);

    services.settings.free = true;
    ctl->setupForMap(6);  // another map: the free settings
    // An event left the camera west of the look-at point: the yaw carries on from there.
    const float eyePoint[4] = {-100.0f, 150.0f, 0.0f, 1.0f};
    camera.setEye(eyePoint);
    camera.update(kFrame);
    // With a positive distance yaw 0 has the eye on +z, so an eye on -x needs a sine of -1: 270
    // degrees, held as 1.5 pi and not as -0.5 pi.
    EXPECT_NEAR(ctl->getYaw(), 1.5f * kPiF, 1e-5f);
    // Straight above the look-at point the direction is unknown: the yaw stays.
    const float above[4] = {0.0f, 900.0f, 0.0f, 1.0f};
    camera.setEye(above);
    ctl->yaw.set(0.5f);
    camera.update(kFrame);
    EXPECT_FLOAT_EQ(ctl->getYaw(), 0.5f);
    EXPECT_TRUE(std::isfinite(camera.eye[0]));
}

TEST_F(FieldMapCameraTest, AnAreaSelectionOfMinusOneLeavesTheAreaRecordsUnused) {
    services.settings.free = false;
    services.settings.record.yaw = 1.0f;
    enterMap();
    EXPECT_EQ(ctl->getAreaSelection(), 0) << "the areas apply from the start";
    ASSERT_FLOAT_EQ(ctl->getDistance(), 1000.0f);
    ctl->setAreaSelection(-1);
    // The two points are about 427 apart, but a positive distance argument wins over the measured
    // length, so the view is framed at 150.
    ctl->placeLookAt({0.0f, 300.0f, -400.0f, 0.0f}, {0.0f, 150.0f, 0.0f, 0.0f}, 150.0f, false,
                     0.0f);
    const float placedYaw = ctl->getYaw();
    // Several updates, because a single one could hide a record that creeps back in over time.
    for (int i = 0; i < 10; ++i) camera.update(kFrame);
    EXPECT_NEAR(ctl->getDistance(), 150.0f, 1e-3f) << "the direct view holds";
    EXPECT_FLOAT_EQ(ctl->getYaw(), placedYaw);
    ctl->setAreaSelection(0);
    // One update is enough for the record to take distance and yaw back.
    camera.update(kFrame);
    EXPECT_FLOAT_EQ(ctl->getDistance(), 1000.0f);
    EXPECT_FLOAT_EQ(ctl->getYaw(), 1.0f);
}

TEST_F(FieldMapCameraTest, WallsBringTheEyeInAndFloorsKeepItAbove) {
    MaskRaySpace* space = useRays();
    ASSERT_NE(space, nullptr);
    enterMap();  // eye at (0, 150, 1000), target (0, 150, 0)
    space->hits[2] = {0.0f, 150.0f, 400.0f, 0.0f};
    // Drops the rays cast while entering the map, so the indexes below belong to the next update
    // alone.
    space->rays.clear();
    camera.update(kFrame);
    EXPECT_FLOAT_EQ(camera.eye[2], 400.0f);
    ASSERT_GE(space->rays.size(), 2u);
    EXPECT_EQ(space->rays[0].mask, 2u);
    // The wall ray runs from the target outwards to the unshortened eye. Its end is still at 1000
    // because no game mode runs and the distance is not written back.
    EXPECT_FLOAT_EQ(space->rays[0].start.z, 0.0f);
    EXPECT_FLOAT_EQ(space->rays[0].end.z, 1000.0f);
    EXPECT_EQ(space->rays[1].mask, 1u);
    // The floor ray spans 500 above and below the eye's height of 150.
    EXPECT_FLOAT_EQ(space->rays[1].start.y, 650.0f);
    EXPECT_FLOAT_EQ(space->rays[1].end.y, -350.0f);

    events.withId = true;  // an event with an id: no wall ray
    camera.update(kFrame);
    EXPECT_FLOAT_EQ(camera.eye[2], 1000.0f);
    events.withId = false;
    space->hits.erase(2);

    struct Case {
        float floorY, lowerLimit, eyeY;
    };
    // A limit of 0 falls back to 60, so 120 gives 180; a limit of 100 gives 220; a floor at 0 asks
    // for only 60, and the eye stays at 150.
    for (const Case c :
         {Case{120.0f, 0.0f, 180.0f}, Case{120.0f, 100.0f, 220.0f}, Case{0.0f, 0.0f, 150.0f}}) {
        space->hits[1] = {0.0f, c.floorY, 1000.0f, 0.0f};
        services.settings.record.heightLowerLimit = c.lowerLimit;
        // The ids 220, 320 and 100 all differ, which forces a fresh copy of the record for each
        // case.
        ctl->setupForMap(100 + static_cast<int>(c.lowerLimit + c.floorY));
        camera.update(kFrame);
        EXPECT_FLOAT_EQ(camera.eye[1], c.eyeY) << c.floorY << " " << c.lowerLimit;
    }
}

TEST_F(FieldMapCameraTest, DollyPullsBackQuadraticallyWhileMovingAndReturns) {
    services.settings.free = false;  // the yaw stays put while the player walks
    services.settings.record.zoomTime = 1.0f;
    services.settings.record.zoomDistance = 100.0f;
    enterMap();
    const float dt = 0.05f;
    float x = 0.0f;
    const auto frame = [&](bool move) {
        if (move) x += 10.0f;
        ctl->setBasePosition({x, 0.0f, 0.0f, 0.0f});
        camera.update(dt);
        // The eye lies on +z from the target, so drawing both back shows up as the target's z.
        return camera.target[2];  // the pull-back, along +z here
    };
    frame(false);
    frame(false);
    // The first moving frame sets the timer to 0, the next two bring it to 0.1, and the zoom needs
    // more than 0.1.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(frame(true), 0.0f) << "not yet 0.1 s";
    float pulled = 0.0f;
    // From here each frame adds 0.05 to the amount; five frames give 0.25 of the zoom time.
    for (int i = 0; i < 5; ++i) pulled = frame(true);
    EXPECT_NEAR(pulled, 0.25f * 0.25f * 100.0f, 1e-3f);
    // Thirty more frames go well past one second, so the amount sits at its cap and the pull-back
    // at the full 100.
    for (int i = 0; i < 30; ++i) pulled = frame(true);
    EXPECT_NEAR(pulled, 100.0f, 1e-3f);
    EXPECT_NEAR(camera.eye[2] - camera.target[2], 1000.0f, 1e-3f) << "eye and target together";
    // Two seconds of standing still cover the short delay and the whole second of the way back.
    for (int i = 0; i < 40; ++i) pulled = frame(false);
    EXPECT_FLOAT_EQ(pulled, 0.0f);
}

TEST_F(FieldMapCameraTest, DollyWithoutZoomTimeOrDistanceStaysAndTheBoxRecomputesTheAmount) {
    struct Case {
        float time, distance;
    };
    services.settings.free = false;
    // Each pair has one value that is not positive. A time of 0 would otherwise be divided by, and
    // a negative distance would push the view forward.
    for (const Case c :
         {Case{0.0f, 100.0f}, Case{-1.0f, 100.0f}, Case{1.0f, 0.0f}, Case{1.0f, -5.0f}}) {
        services.settings.record.zoomTime = c.time;
        services.settings.record.zoomDistance = c.distance;
        enterMap();
        // The ids 300, 290, 210 and 205 each load the changed record, after enterMap has put map 5
        // in between.
        ctl->setupForMap(200 + static_cast<int>(c.time * 10 + c.distance));
        // Two seconds of walking would reach the full pull-back if the zoom were active.
        for (int i = 0; i < 40; ++i) {
            ctl->setBasePosition({10.0f * static_cast<float>(i), 0.0f, 0.0f, 0.0f});
            camera.update(0.05f);
        }
        EXPECT_FLOAT_EQ(camera.target[2], 0.0f) << c.time << " " << c.distance;
        EXPECT_TRUE(std::isfinite(camera.eye[0]) && std::isfinite(ctl->dolly.amount));
    }

    services.settings.record.zoomTime = 1.0f;
    services.settings.record.zoomDistance = 100.0f;
    services.settings.boxMin = {-100000.0f, 0.0f, -100000.0f, 0.0f};
    services.settings.boxMax = {100000.0f, 0.0f, 1036.0f, 0.0f};  // eye may go 36 back
    ctl->setupForMap(300);
    // Once at the face, each frame raises the amount to 0.65, which asks for 42.25; the box allows
    // 36, and the amount falls back to 0.6.
    for (int i = 0; i < 40; ++i) {
        ctl->setBasePosition({10.0f * static_cast<float>(i), 0.0f, 0.0f, 0.0f});
        camera.update(0.05f);
    }
    EXPECT_NEAR(ctl->dolly.amount, 0.6f, 1e-4f) << "sqrt(36 / 100) x 1";
}

TEST_F(FieldMapCameraTest, HeightFollowsTheGroundWithinItsLimits) {
    MaskRaySpace* space = useRays();
    services.chara.brain = true;
    services.chara.anchor1 = {0.0f, 50.0f, 0.0f, 1.0f};
    services.settings.record.followSpeed = 1.0f;
    services.settings.record.targetOffset = {0.0f, 150.0f, 0.0f, 0.0f};
    struct Case {
        bool ground;
        bool hits;
        Vector4 hit;
        float maxDeviation;
        float targetY;
    };
    // With speed 1 and dt 0.1: a hit at 40 aims for 190, so (40 + 0.2) x 0.1 = 4.02 up; a hit at
    // -30 aims for 120, so 3.02 down. The same -30 only 50 units away is raised to the base of 0,
    // which is 150 again. A deviation of 2 cuts 154.02 to 152.
    const Case cases[] = {
        {false, false, {}, 100.0f, 150.0f},                           // no ground flag
        {true, true, {500.0f, 40.0f, 0.0f, 0.0f}, 100.0f, 154.02f},   // rises toward 190
        {true, true, {500.0f, -30.0f, 0.0f, 0.0f}, 100.0f, 146.98f},  // sinks toward 120
        {true, true, {50.0f, -30.0f, 0.0f, 0.0f}, 100.0f, 150.0f},    // within 100: the base
        {true, false, {}, 100.0f, 150.0f},                            // no hit: stays
        {true, true, {500.0f, 40.0f, 0.0f, 0.0f}, 2.0f, 152.0f},      // the maximum deviation
    };
    int map = 400;
    for (const Case& c : cases) {
        services.chara.ground = c.ground;
        services.settings.record.maxDeviation = c.maxDeviation;
        space->hits.clear();
        if (c.hits) space->hits[7] = c.hit;
        ctl->setTargetId(1);  // reset: the height starts at the target
        // The previous case may have ended on the ground; without this the old landing spot and
        // base would be reused.
        ctl->heightFollow.firstGround = true;
        ctl->setupForMap(map++);
        camera.update(0.1f);
        // The reset update only snaps the height. The landing is noted in the second update, where
        // the camera's target of 150 less the offset of 150 gives a base of 0.
        EXPECT_FLOAT_EQ(camera.target[1], 150.0f) << "reset frame";
        // The ground ray is cast before the wall and floor rays, so after clearing it must be the
        // first entry.
        space->rays.clear();
        camera.update(0.1f);
        EXPECT_NEAR(camera.target[1], c.targetY, 1e-3f) << c.hit.x << " " << c.hit.y;
        EXPECT_NEAR(camera.eye[1] - camera.target[1], 0.0f, 1e-3f) << "the eye keeps its height";
        if (c.ground) {
            ASSERT_FALSE(space->rays.empty());
            EXPECT_EQ(space->rays[0].mask, 7u);
            EXPECT_FLOAT_EQ(space->rays[0].start.y, 50.0f);
            EXPECT_FLOAT_EQ(space->rays[0].end.y, -9950.0f);
        }
    }

    services.settings.tracking = true;
    services.chara.anchor2 = {0.0f, 333.0f, 0.0f, 1.0f};
    // Tracking takes anchor 2 directly, so 333 is reached in the first update without smoothing or
    // a deviation limit.
    ctl->setupForMap(map++);
    camera.update(0.1f);
    EXPECT_FLOAT_EQ(camera.target[1], 333.0f);
}

TEST_F(FieldMapCameraTest, AdjustFovBoundsAndStateTypeZeroSkipsIt) {
    struct Case {
        float base, a, b, fov, offset;
    };
    const float base = 0.39269908f;
    const float limit = 0.1431170f;
    // a asks for a view angle and b shifts an offset. The result never exceeds the base, drops at
    // most limit below it, and stays between limit and 1.5533431: base 0.2 with 0.01 asked would
    // allow 0.057 but ends at limit. The offset itself stops at -limit.
    const Case cases[] = {
        {base, 0.5f, 0.0f, base, 0.0f},
        {base, 0.3f, 0.0f, 0.3f, 0.0f},
        {base, 0.1f, 0.0f, base - limit, 0.0f},
        {base, base, -0.05f, base - 0.05f, -0.05f},
        {base, base, -0.5f, base - limit, -limit},
        {2.0f, 1.8f, 0.0f, 1.5533431f, 0.0f},
        {0.2f, 0.01f, 0.0f, limit, 0.0f},
    };
    for (const Case& c : cases) {
        // adjustFov changes the offset and leaves it behind, so each case starts from 0.
        ctl->fovOffset = 0.0f;
        ctl->baseFov.set(c.base);
        ctl->adjustFov(c.a, c.b);
        EXPECT_NEAR(ctl->getFov(), c.fov, 1e-6f) << c.base << " " << c.a << " " << c.b;
        EXPECT_NEAR(ctl->fovOffset, c.offset, 1e-6f);
    }
    ctl->resetFov();
    // 0.2 is the base of the last case, which shows that resetFov goes to baseFov and not to the
    // default.
    EXPECT_FLOAT_EQ(ctl->getFov(), 0.2f);

    services.settings.record.fov = 0.3f;
    services.hasState = true;
    services.stateType = 0;
    // Differs from the record's 0.3, so an adjustment would be visible.
    ctl->fov.set(base);
    enterMap();
    EXPECT_FLOAT_EQ(ctl->getFov(), base) << "state type 0 keeps the field of view";
    EXPECT_FLOAT_EQ(camera.fovY, base);
    services.stateType = 3;
    camera.update(kFrame);
    EXPECT_FLOAT_EQ(ctl->getFov(), 0.3f);
    // The type is still 3 here, but the service now reports that there is no state at all.
    services.hasState = false;
    ctl->fov.set(base);
    camera.update(kFrame);
    EXPECT_FLOAT_EQ(ctl->getFov(), 0.3f) << "no state core: adjusted";
}

TEST_F(FieldMapCameraTest, SetupForMapLoadsOnceRegistersAndSetsThePitch) {
    services.settings.record.lookRad = 0.3f;
    ctl->setupForMap(5);
    EXPECT_EQ(services.creates, 1);
    EXPECT_EQ(services.talk, ctl);
    EXPECT_FLOAT_EQ(ctl->getPitch(), 0.3f);
    // Unlike in enterMap, the record has no pitch limits of its own here; both end up at the pitch
    // taken from lookRad.
    EXPECT_FLOAT_EQ(ctl->pitchMax, 0.3f);
    EXPECT_FLOAT_EQ(ctl->pitchMin, 0.3f);
    ctl->setupForMap(5);
    EXPECT_EQ(services.creates, 1) << "the same map again reloads nothing";
    ctl->loadMapCamera(6);
    EXPECT_EQ(services.creates, 2);
    ASSERT_NE(ctl->settings(), nullptr);
    EXPECT_EQ(ctl->settings()->mapId(), 6);
    // Destroys the controller, whose destructor must unregister it; the field would otherwise keep
    // a dangling pointer.
    camera.releaseController();
    EXPECT_EQ(services.talk, nullptr) << "the talk camera forgets a controller that dies";
}

TEST_F(FieldMapCameraTest, DistanceTakesTheActualLengthWhenAModeRunsAndNoEvent) {
    camera.update(kFrame);
    EXPECT_FLOAT_EQ(ctl->getDistance(), -1500.0f);
    modes.mode = true;
    // A game mode alone is not enough: while an event runs, the distance it set must not be
    // overwritten.
    events.running = true;
    camera.update(kFrame);
    EXPECT_FLOAT_EQ(ctl->getDistance(), -1500.0f);
    events.running = false;
    camera.update(kFrame);
    // The measured length is never negative, so the sign of -1500 is lost.
    EXPECT_FLOAT_EQ(ctl->getDistance(), 1500.0f);
}

TEST_F(FieldMapCameraTest, SetRotationWrapsAndPlaceLookAtFramesThePoint) {
    ctl->setRotation({0.0f, 4.0f, 0.0f, 0.0f});
    // 4 lies beyond pi, so one full turn comes off and leaves about -2.28; the -7 below gains one
    // and becomes about -0.72.
    EXPECT_NEAR(ctl->getYaw(), 4.0f - 2.0f * kPiF, 1e-5f);
    EXPECT_TRUE(ctl->keepYaw);
    ctl->setRotation({0.0f, -7.0f, 0.0f, 0.0f});
    EXPECT_NEAR(ctl->getYaw(), -7.0f + 2.0f * kPiF, 1e-5f);

    // With no offset the target equals followPoint, so the placed points can be compared directly.
    ctl->targetOffset.set({0.0f, 0.0f, 0.0f, 0.0f});
    const Vector4 eyes[] = {{300.0f, 400.0f, -200.0f, 0.0f}, {-50.0f, -80.0f, 60.0f, 0.0f}};
    const Vector4 look{10.0f, 20.0f, 30.0f, 0.0f};
    for (const Vector4& e : eyes) {
        // A distance of 0 asks for the measured length, about 530 for the first eye; only then can
        // the camera land exactly on the given eye.
        ctl->placeLookAt(e, look, 0.0f, false, 0.0f);
        camera.update(kFrame);
        EXPECT_NEAR(camera.eye[0], e.x, 1e-2f);
        EXPECT_NEAR(camera.eye[1], e.y, 1e-2f);
        EXPECT_NEAR(camera.eye[2], e.z, 1e-2f);
        EXPECT_NEAR(camera.target[0], look.x, 1e-3f);
        EXPECT_NEAR(camera.target[2], look.z, 1e-3f);
    }
    // This eye lies below the look-at point, so its own pitch is under the 0.4 floor.
    ctl->placeLookAt(eyes[1], look, 250.0f, true, 0.4f);
    EXPECT_FLOAT_EQ(ctl->getDistance(), 250.0f);
    EXPECT_FLOAT_EQ(ctl->getPitch(), 0.4f) << "raised to the floor";
    // No direction can be taken from equal points: the pitch from the call before must survive and
    // the yaw must stay finite.
    ctl->placeLookAt(look, look, 0.0f, false, 0.0f);  // coinciding points
    EXPECT_FLOAT_EQ(ctl->getPitch(), 0.4f);
    EXPECT_TRUE(std::isfinite(ctl->getYaw()));
}

TEST_F(FieldMapCameraTest, FieldOfViewCommandsAndTheWaitOnEveryTween) {
    // With time 0 the angle is in place before baseFov copies it, so both read 30 degrees without
    // an update.
    EXPECT_TRUE(ctl->executeCommand(words({0x74100007, 3000, 0})));
    EXPECT_NEAR(ctl->getFov(), 30.0f * kDeg, 1e-6f);
    EXPECT_NEAR(ctl->baseFov.current, 30.0f * kDeg, 1e-6f);
    EXPECT_TRUE(ctl->executeCommand(words({0x74100007, 4000, 100})));
    EXPECT_NEAR(ctl->baseFov.current, 30.0f * kDeg, 1e-6f) << "t > 0 keeps the old value";
    camera.update(1.0f);
    EXPECT_NEAR(camera.fovY, 40.0f * kDeg, 1e-6f);

    // In order: yaw 90 degrees, roll 0, field of view 30, pitch 10, distance 800, point (1, 2, 3),
    // offset (4, 5, 6), time 0. With no time to run, the command is finished at once.
    const EventCommand now = words({0x74100015, 9000, 0, 3000, 1000, 800, 1, 2, 3, 4, 5, 6, 0});
    EXPECT_TRUE(ctl->executeCommand(now));
    EXPECT_TRUE(ctl->isCommandFinished(kFrame, now));
    EXPECT_EQ(ctl->getTargetId(), -1);
    EXPECT_NEAR(ctl->getYaw(), 90.0f * kDeg, 1e-6f);
    EXPECT_FLOAT_EQ(ctl->getDistance(), 800.0f);

    const EventCommand timed =
        words({0x74100015, 0, 500, 2000, -1000, 1200, 10, 20, 30, 0, 0, 0, 100});
    EXPECT_TRUE(ctl->executeCommand(timed));
    EXPECT_FALSE(ctl->isCommandFinished(kFrame, timed));
    // Half of the one second: the wait must still hold, both for the command itself and for the
    // separate wait 0x74100018.
    camera.update(0.5f);
    EXPECT_FALSE(ctl->isCommandFinished(kFrame, timed));
    EXPECT_FALSE(ctl->isCommandFinished(kFrame, words({0x74100018})));
    camera.update(0.5f);
    EXPECT_TRUE(ctl->isCommandFinished(kFrame, timed));
    EXPECT_NEAR(ctl->roll.current, 5.0f * kDeg, 1e-6f);
    EXPECT_NEAR(ctl->getPitch(), -10.0f * kDeg, 1e-6f);
    EXPECT_FLOAT_EQ(ctl->getPoint(2).z, 30.0f);
}

TEST_F(FieldMapCameraTest, AngleAndDistanceCommandsTweenToAbsoluteOrRelativeValues) {
    struct Case {
        std::int32_t code;
        float (*read)(const CameraCFieldMap&);
        float start;
        float end;
    };
    // Lambdas without captures convert to the plain function pointers held in Case.
    const auto yawOf = [](const CameraCFieldMap& c) { return c.yaw.current; };
    const auto rollOf = [](const CameraCFieldMap& c) { return c.roll.current; };
    const auto fovOf = [](const CameraCFieldMap& c) { return c.fov.current; };
    const auto pitchOf = [](const CameraCFieldMap& c) { return c.pitch.current; };
    const auto distanceOf = [](const CameraCFieldMap& c) { return c.distance.current; };
    const Case cases[] = {
        {0x74100003, yawOf, 0.1f, 10.0f * kDeg},
        {0x74100004, yawOf, 0.1f, 0.1f + 10.0f * kDeg},
        {0x74100005, rollOf, 0.1f, 10.0f * kDeg},
        {0x74100006, rollOf, 0.1f, 0.1f + 10.0f * kDeg},
        {0x74100009, pitchOf, 0.1f, 10.0f * kDeg},
        {0x7410000a, pitchOf, 0.1f, 0.1f + 10.0f * kDeg},
        {0x74100008, fovOf, 0.1f, 0.1f + 10.0f * kDeg},
        {0x7410000b, distanceOf, 500.0f, 1000.0f},
        {0x7410000c, distanceOf, 500.0f, 1500.0f},
    };
    for (const Case& c : cases) {
        ctl->yaw.set(c.start);
        ctl->roll.set(c.start);
        ctl->fov.set(c.start);
        ctl->baseFov.set(c.start);
        ctl->pitch.set(c.start);
        ctl->distance.set(c.start);
        // Cleared so that the check below proves that the yaw command itself sets it.
        ctl->keepYaw = false;
        const std::int32_t amount = 1000;  // 10 degrees, or 1000 units
        EXPECT_TRUE(ctl->executeCommand(words({c.code, amount, 50})));
        // Starting a timed move must not change the value before the first update.
        EXPECT_FLOAT_EQ(c.read(*ctl), c.start) << std::hex << c.code;
        ctl->update(0.25f, camera);
        // The time word 50 is half a second, so 0.25 s is halfway, and the tween is linear: a
        // relative distance from 500 to 1500 reads 1000 here.
        EXPECT_NEAR(c.read(*ctl), (c.start + c.end) / 2.0f, 1e-4f) << std::hex << c.code;
        ctl->update(0.25f, camera);
        EXPECT_NEAR(c.read(*ctl), c.end, 1e-4f) << std::hex << c.code;
        if (c.code == 0x74100003 || c.code == 0x74100004) {
            EXPECT_TRUE(ctl->keepYaw);
        }
        if (c.code == 0x74100008) {
            EXPECT_NEAR(ctl->baseFov.current, c.end, 1e-4f);
        }
    }

    services.settings.record.lookRad = 0.25f;
    ctl->setupForMap(5);
    ctl->setEnabled(true);
    ctl->pitch.set(0.0f);
    // Only the code word is sent. The pitch still jumps to the record's lookRad, although the
    // controller is switched off by the same command.
    EXPECT_TRUE(ctl->executeCommand(words({0x74100013})));
    EXPECT_FALSE(ctl->isEnabled()) << "the flag defaults to 0";
    EXPECT_FLOAT_EQ(ctl->getPitch(), 0.25f);
    EXPECT_EQ(services.creates, 1) << "the same map: nothing reloaded";
}

TEST_F(FieldMapCameraTest, PointCommandsJumpWithoutTimeAndTweenWithIt) {
    ctl->setTargetId(1);
    // Four words hold no time, so the point jumps; the fifth word in the next command, 100, makes
    // it a move of one second.
    EXPECT_TRUE(ctl->executeCommand(words({0x7410000d, 100, 200, 300})));
    EXPECT_EQ(ctl->getTargetId(), -1);
    EXPECT_FALSE(ctl->followPoint.isRunning());
    EXPECT_FLOAT_EQ(ctl->getPoint(2).y, 200.0f);
    EXPECT_TRUE(ctl->executeCommand(words({0x7410000e, 10, 0, 0, 100})));
    EXPECT_TRUE(ctl->followPoint.isRunning());
    EXPECT_FALSE(ctl->isCommandFinished(kFrame, words({0x74100002})));
    camera.update(1.0f);
    // The relative code adds 10 to the 100 set by the jump.
    EXPECT_FLOAT_EQ(ctl->getPoint(2).x, 110.0f);
    EXPECT_TRUE(ctl->isCommandFinished(kFrame, words({0x74100002})));
    EXPECT_TRUE(ctl->executeCommand(words({0x74100012, 7, 1})));
    // The id is stored without looking the character up: the fake field knows only id 1.
    EXPECT_EQ(ctl->getTargetId(), 7);
    EXPECT_TRUE(ctl->executeCommand(words({0x74100012, 7, 0})));
    EXPECT_EQ(ctl->getTargetId(), -1);
    EXPECT_FALSE(ctl->executeCommand(words({0x74100001, 100}))) << "the camera's own wait";
    EXPECT_FALSE(ctl->executeCommand(words({0x74000009})));
}

TEST_F(FieldMapCameraTest, NoCommandWordsLetANanReachTheCamera) {
    const std::int32_t values[] = {INT_MIN, -1, 0, 1, INT_MAX};
    enterMap();
    // The range runs past the handled codes on purpose; those that executeCommand refuses must
    // leave the camera unharmed too.
    for (std::int32_t code = 0x74100001; code <= 0x74100023; ++code) {
        for (const std::int32_t v : values) {
            // Lengths 1, 4, 7, 10 and 13 cut the commands at different words, so absent words read
            // as 0 and the point commands take both the jump and the timed path.
            for (std::size_t count = 1; count <= 14; count += 3) {
                EventCommand cmd;
                cmd.push_back(code);
                for (std::size_t i = 1; i < count; ++i) cmd.push_back(v);
                ctl->executeCommand(cmd);
                camera.update(kFrame);
                // The short update tests the start of a move and the long one its end. A time of
                // INT_MAX hundredths is still running after both, so unfinished moves are covered
                // as well.
                camera.update(100.0f);
                ctl->isCommandFinished(kFrame, cmd);
                for (int i = 0; i < 3; ++i) {
                    ASSERT_TRUE(std::isfinite(camera.eye[i]) && std::isfinite(camera.target[i]) &&
                                std::isfinite(camera.up[i]))
                        << std::hex << code << " " << v << " " << count;
                }
                ASSERT_TRUE(std::isfinite(camera.fovY));
                ASSERT_TRUE(std::isfinite(camera.viewProjection[0]));
                // Puts back an ordinary view at once, so extreme values do not carry into the next
                // combination and a failure names the command that caused it.
                ctl->executeCommand(words({0x74100014, 0, 0, 2250, 0, 1000, 0, 0, 0, 0, 150, 0}));
                // The command above drops the followed character, so it is set again for the next
                // round.
                ctl->setTargetId(1);
            }
        }
    }
}

}  // namespace field_map_test
