// Event targets through a real game-mode manager: a scene mode whose characters answer for
// themselves, and a scripted mode for the answers no character gives.
#include "event/script/event_targets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/modes/core/event_query_result.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "camera/camera/camera.h"
#include "camera/camera/camera_controller.h"
#include "event/chara/chara.h"
#include "event/chara/chara_test_support.h"
#include "event/script/event_runner.h"
#include "event/script/scene_mode_test_support.h"
#include "event/script/scripted_mode_test_support.h"

namespace event_targets_test {

using scripted_modes::ScriptedReceiverMode;

constexpr float kQuarter = 1.5707964f;

// A controller whose point i is (i, 10 i, 100 i).
class PointController : public CameraC {
public:
    Vector4 getPoint(std::int32_t index) const override {
        const float i = static_cast<float>(index);
        return {i, 10.0f * i, 100.0f * i, 1.0f};
    }
    std::int32_t getKind() const override { return 1; }
};

EventQueryResult objectAnswer(void* object) {
    EventQueryResult result;
    result.object = object;
    return result;
}

EventQueryResult floatAnswer(float value) {
    EventQueryResult result;
    result.setPosition(0, value);
    return result;
}

class EventTargetsTest : public chara_event_test::CharaEventTest {
protected:
    void SetUp() override {
        CharaEventTest::SetUp();
        if (HasFatalFailure()) return;
        programPositions().clear();
        manager = std::make_unique<GameModeManager>();
        modes = std::make_unique<scripted_modes::ScriptedModes>(*manager);
        modes->define(GAME_MODE_TYPE_INFO_QUEST, {}, "scene");
        scene = modes->add(0, GAME_MODE_TYPE_INFO_QUEST);
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override {
        modes.reset();
        manager.reset();
        programPositions().clear();
        CharaEventTest::TearDown();
    }

    std::unique_ptr<GameModeManager> manager;
    std::unique_ptr<scripted_modes::ScriptedModes> modes;
    ScriptedReceiverMode* scene = nullptr;
};

void expectNear(const Vector4& got, float x, float y, float z) {
    EXPECT_NEAR(got.x, x, 1e-3f);
    EXPECT_NEAR(got.y, y, 1e-3f);
    EXPECT_NEAR(got.z, z, 1e-3f);
}

// Point 28 names no reference point: the character's world position.
constexpr int kWorldPoint = 28;

// Kinds whose answer only a scripted mode gives here: the camera (kind 2) and a kind outside
// 0..6, which asks 0x76000002 with its own kind (no character receiver answers that).
TEST_F(EventTargetsTest, TheCameraAndUnknownKindsResolveThroughScriptedAnswers) {
    Chara* chara = makeChara();
    chara->setPosition({10.0f, 20.0f, 30.0f, 0.0f});
    chara->transforms[0].rotation = {0.0f, 0.5f, 0.0f, 0.0f};
    scene->answerValue(0x76000002, objectAnswer(chara));
    Camera camera;
    camera.adoptController(vantor::newObject<PointController>());
    scene->answerValue(0x76000003, objectAnswer(&camera));

    Vector4 rotation{-1.0f, -1.0f, -1.0f, -1.0f};
    Vector4 p = resolveEventPosition(2, 1, 3, &rotation);
    expectNear(p, 3.0f, 30.0f, 300.0f);
    EXPECT_EQ(rotation.y, -1.0f);  // the camera gives no rotation
    p = resolveEventPosition(9, 1, kWorldPoint, &rotation);
    expectNear(p, 10.0f, 20.0f, 30.0f);
    EXPECT_FLOAT_EQ(rotation.y, 0.5f);
    EXPECT_EQ(scene->queried(), (std::vector<EventCommand>{{0x76000003, 1}, {0x76000002, 9, 1}}));
}

TEST_F(EventTargetsTest, QueriesCarryTheirOperandsToTheCurrentManager) {
    Chara* chara = makeChara();
    scene->answerValue(0x76000002, objectAnswer(chara));
    EXPECT_EQ(findEventCharacter(3, 42), chara);
    scene->answerValue(0x76000014, floatAnswer(12.5f));
    const float value = 2.5f;
    EXPECT_EQ(queryEventValue(&value), 12.5f);
    EXPECT_EQ(queryEventValue(nullptr), 12.5f);
    EXPECT_EQ(getEventCameraValue(), 0.0f);  // nobody answers 0x76000008
    EXPECT_EQ(scene->queried(), (std::vector<EventCommand>{
                                    {0x76000002, 3, 42}, {0x76000014, 250}, {0x76000014, 100000}}));
}

// The scene mode of the program's shape: characters answer 0x76000002 through their own active
// receivers, the scene answers objects, placed points and the camera angle.
class SceneTargetsTest : public chara_event_test::CharaEventTest {
protected:
    void SetUp() override {
        CharaEventTest::SetUp();
        if (HasFatalFailure()) return;
        programPositions().clear();
        manager = std::make_unique<GameModeManager>();
        modes = std::make_unique<scene_modes::SceneModes>(*manager, GAME_MODE_TYPE_INFO_QUEST);
        ASSERT_NE(modes->add(0), nullptr);
    }
    void TearDown() override {
        modes.reset();
        manager.reset();
        programPositions().clear();
        CharaEventTest::TearDown();
    }
    // A character of the id in the scene at the position, turned by yaw.
    Chara* sceneChara(std::int32_t id, const Vector4& position, float yaw) {
        Chara* chara = makeChara(id);
        chara->createEventExecs();
        chara->setPosition(position);
        chara->transforms[0].rotation = {0.0f, yaw, 0.0f, 0.0f};
        modes->content().charas.push_back(chara);
        return chara;
    }

    std::unique_ptr<GameModeManager> manager;
    std::unique_ptr<scene_modes::SceneModes> modes;
};

TEST_F(SceneTargetsTest, KindsResolveThroughTheCharactersAndTheScene) {
    sceneChara(11, {10.0f, 20.0f, 30.0f, 0.0f}, 0.5f);
    Chara* carried = sceneChara(12, {-5.0f, 0.0f, 7.0f, 0.0f}, 0.25f);
    modes->content().objects[4] = EventSceneObject{carried};
    modes->content().points[1] = EventPlacedPoint{{300.0f, 0.0f, 400.0f, 1.0f}, kQuarter};
    programPositions().set(0, {1.0f, 1.0f, 1.0f, 0.0f});
    programPositions().set(2, {3.0f, 3.0f, 3.0f, 0.0f});
    programPositions().set(3, {9.0f, 9.0f, 9.0f, 0.0f});

    struct Case {
        int kind, id, point;
        Vector4 position;
        bool rotated;
        float rotationY;
    };
    const Case cases[] = {
        {0, 11, 5, {0.0f, 0.0f, 0.0f, 0.0f}, false, 0.0f},
        {1, 11, kWorldPoint, {10.0f, 20.0f, 30.0f, 1.0f}, true, 0.5f},
        {5, 12, kWorldPoint, {-5.0f, 0.0f, 7.0f, 1.0f}, true, 0.25f},
        {3, 4, kWorldPoint, {-5.0f, 0.0f, 7.0f, 1.0f}, true, 0.25f},
        {4, 1, 0, {300.0f, 0.0f, 400.0f, 1.0f}, true, kQuarter},
        {6, 0, 7, {3.0f, 3.0f, 3.0f, 0.0f}, false, 0.0f},   // clamped to 2, never 3
        {6, 0, -3, {1.0f, 1.0f, 1.0f, 0.0f}, false, 0.0f},  // clamped to 0
        // Nobody of the id, an object or point the scene lacks, and a kind no character
        // answers: the origin, rotation untouched.
        {1, 13, kWorldPoint, {0.0f, 0.0f, 0.0f, 0.0f}, false, 0.0f},
        {3, 5, kWorldPoint, {0.0f, 0.0f, 0.0f, 0.0f}, false, 0.0f},
        {4, 2, 0, {0.0f, 0.0f, 0.0f, 0.0f}, false, 0.0f},
        {9, 11, kWorldPoint, {0.0f, 0.0f, 0.0f, 0.0f}, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << c.kind << " id " << c.id << " point " << c.point);
        Vector4 rotation{-1.0f, -1.0f, -1.0f, -1.0f};
        const Vector4 p = resolveEventPosition(c.kind, c.id, c.point, &rotation);
        expectNear(p, c.position.x, c.position.y, c.position.z);
        EXPECT_EQ(p.w, c.position.w);
        if (c.rotated) {
            EXPECT_FLOAT_EQ(rotation.y, c.rotationY);
        } else {
            EXPECT_EQ(rotation.y, -1.0f);  // left untouched
        }
    }
    EXPECT_EQ(findEventCharacter(3, 12), carried);  // kind 3 is a character kind too
}

TEST_F(SceneTargetsTest, OffsetsTurnWithTheTargetsAngle) {
    modes->content().points[1] = EventPlacedPoint{{300.0f, 0.0f, 400.0f, 0.0f}, kQuarter};
    sceneChara(11, {10.0f, 0.0f, 10.0f, 0.0f}, 0.0f);
    modes->content().hasCameraValue = true;
    modes->content().cameraValue = kQuarter;

    float angle = -1.0f;
    // A placed point facing a quarter turn: (100, 0, 0) ends 100 along -z.
    Vector4 p = resolveEventPositionWithOffset(4, 1, 0, {100.0f, 0.0f, 0.0f, 0.0f}, &angle);
    expectNear(p, 300.0f, 0.0f, 300.0f);
    EXPECT_FLOAT_EQ(angle, kQuarter);

    // A character turns by the camera's angle, except at points 14..27.
    p = resolveEventPositionWithOffset(1, 11, kWorldPoint, {100.0f, 5.0f, 0.0f, 0.0f}, &angle);
    expectNear(p, 10.0f, 5.0f, -90.0f);
    EXPECT_FLOAT_EQ(angle, kQuarter);
    p = resolveEventPositionWithOffset(1, 11, 20, {100.0f, 5.0f, 0.0f, 0.0f}, &angle);
    const Vector4 atTwenty = resolveEventPosition(1, 11, 20, nullptr);
    expectNear(p, atTwenty.x + 100.0f, atTwenty.y + 5.0f, atTwenty.z);
    EXPECT_EQ(angle, 0.0f);

    // Nothing and program positions never turn.
    p = resolveEventPositionWithOffset(0, 9, 9, {1.0f, 2.0f, 3.0f, 0.0f}, &angle);
    expectNear(p, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(angle, 0.0f);
    p = resolveEventPositionWithOffset(6, 0, 0, {1.0f, 2.0f, 3.0f, 0.0f}, &angle);
    expectNear(p, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(angle, 0.0f);
    // The scene answered the point and, for the character outside 14..27, the camera angle.
    EXPECT_EQ(modes->content().queried, (std::vector<EventCommand>{{0x76000018, 1}, {0x76000008}}));
}

TEST_F(SceneTargetsTest, ReadersTakeOnlyTheWordsThatExist) {
    modes->content().points[1] = EventPlacedPoint{{300.0f, 0.0f, 400.0f, 0.0f}, kQuarter};

    struct Case {
        EventCommand words;
        int start;
        int end;
        Vector4 position;
    };
    const Case cases[] = {
        // Whole target and offset.
        {{0x7300001, 4, 1, 0, 100, 0, 0, 77}, 1, 7, {300.0f, 0.0f, 300.0f, 0.0f}},
        // Only kind and id: point 0, zero offset, cursor after the id.
        {{0x7300001, 4, 1}, 1, 3, {300.0f, 0.0f, 400.0f, 0.0f}},
        // Two offset words are no offset, and the cursor stays before them.
        {{0x7300001, 0, 0, 0, 5, 6}, 1, 4, {0.0f, 0.0f, 0.0f, 0.0f}},
        // A cursor past the end reads an empty target.
        {{0x7300001}, 5, 5, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "words " << c.words.size() << " from " << c.start);
        int cursor = c.start;
        const Vector4 p = readEventPosition(c.words, cursor, nullptr);
        EXPECT_EQ(cursor, c.end);
        expectNear(p, c.position.x, c.position.y, c.position.z);
    }

    const EventCommand words{4, 1, 0, 100, 0, 0, 55};
    int cursor = 0;
    const Vector4 rotation = readEventRotation(words, cursor);
    EXPECT_EQ(cursor, 6);
    EXPECT_FLOAT_EQ(rotation.y, kQuarter);
    cursor = 0;
    EXPECT_EQ(readEventRotation(EventCommand{0, 0, 0}, cursor).y, 0.0f);
    EXPECT_EQ(cursor, 3);
}

TEST_F(SceneTargetsTest, AnAttachedCharacterGivesItsParentsRotation) {
    Chara* parent = sceneChara(11, {0.0f, 0.0f, 0.0f, 0.0f}, 1.25f);
    Chara* child = sceneChara(12, {0.0f, 0.0f, 0.0f, 0.0f}, -2.0f);
    child->parent = parent;
    int cursor = 0;
    EXPECT_FLOAT_EQ(readEventRotation(EventCommand{1, 12, 0}, cursor).y, 1.25f);
    cursor = 0;
    EXPECT_FLOAT_EQ(readEventRotation(EventCommand{1, 11, 0}, cursor).y, 1.25f);
    child->parent = nullptr;
    cursor = 0;
    EXPECT_FLOAT_EQ(readEventRotation(EventCommand{1, 12, 0}, cursor).y, -2.0f);
}

// Without a manager every query answers nothing and every target is the origin.
TEST(EventTargetsNoManagerTest, EveryTargetIsTheOriginPlusItsOffset) {
    ASSERT_EQ(getRunningEventRunner(), nullptr);
    EXPECT_EQ(findEventCharacter(1, 601), nullptr);
    EXPECT_EQ(getEventCamera(0), nullptr);
    EXPECT_EQ(findEventObject(0), nullptr);
    EXPECT_EQ(findEventPoint(0), nullptr);
    EXPECT_EQ(getEventCameraValue(), 0.0f);
    EXPECT_EQ(queryEventValue(nullptr), 0.0f);
    for (int kind = -1; kind <= 7; ++kind) {
        if (kind == 6) continue;
        SCOPED_TRACE(kind);
        float angle = -1.0f;
        const Vector4 p =
            resolveEventPositionWithOffset(kind, 3, 0, {4.0f, 5.0f, 6.0f, 0.0f}, &angle);
        expectNear(p, 4.0f, 5.0f, 6.0f);
        EXPECT_EQ(angle, 0.0f);
    }
}

TEST(EventTargetsNoManagerTest, ProgramPositionsKeepFourSlots) {
    ProgramPositions positions;
    positions.set(3, {4.0f, 0.0f, 0.0f, 0.0f});
    positions.set(4, {5.0f, 0.0f, 0.0f, 0.0f});  // ignored
    positions.set(-1, {6.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(positions.get(3).x, 4.0f);
    EXPECT_EQ(positions.get(4).x, 0.0f);
    EXPECT_EQ(positions.forTarget(3).x, 0.0f);  // targets reach only 0..2
}

}  // namespace event_targets_test
