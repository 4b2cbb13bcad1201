// The camera's event receiver on a real game-mode manager: the families it takes, the controller
// offered every command first, the camera-level commands (kind switch, wait timer, quake, field
// of view), the immediate kind switch, the camera query, the reference rotation and the reset.
#include "camera/camera/event_exec_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/modes/core/event_query_result.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "camera/camera/camera.h"
#include "camera/camera/camera_c_manual.h"
#include "camera/camera/camera_controller.h"
#include "camera/camera/camera_quake_data.h"
#include "platform/win32/win32.h"
#include "save/state/event_bridges.h"
#include "scene/curve/curve_file.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/camera_quake_writer.h"
#include "testing/coded_file_writer.h"

namespace event_exec_camera_test {
namespace {

constexpr float kPiF = 3.14159265f;
constexpr std::int32_t kReferenceQuery = 0x76000014;

EventCommand words(std::initializer_list<std::int32_t> list) { return EventCommand(list); }

// A controller that records every offer, handles the codes it is told to and holds the waits
// it is told to.
class OfferedController : public CameraC {
public:
    explicit OfferedController(std::int32_t reportedKind) : kind(reportedKind) {}
    std::int32_t getKind() const override { return kind; }
    bool setupFromCommand(const EventCommand& cmd) override {
        setups.push_back(cmd);
        return false;
    }
    bool executeCommand(const EventCommand& cmd) override {
        offered.push_back(cmd[0]);
        rotations.push_back(eventReferenceRotation);
        for (const std::int32_t code : handles)
            if (code == cmd[0]) return true;
        return false;
    }
    bool isCommandFinished(float /*dt*/, const EventCommand& cmd) override {
        asked.push_back(cmd[0]);
        for (const std::int32_t code : holds)
            if (code == cmd[0]) return false;
        return true;
    }

    std::int32_t kind;
    std::vector<std::int32_t> handles;
    std::vector<std::int32_t> holds;
    std::vector<std::int32_t> offered;
    std::vector<std::int32_t> asked;
    std::vector<Vector4> rotations;
    std::vector<EventCommand> setups;
};

// A mode that owns a camera: commands and waits go to the camera's receiver; it answers the
// reference query with a heading (as the answer's float) and passes other queries on.
class CameraOwnerMode : public GameModeBase {
public:
    explicit CameraOwnerMode(GameModeManager* owner)
        : GameModeBase(owner, GAME_MODE_TYPE_INFO_TITLE) {}
    bool preUpdate(float) override { return true; }
    bool postUpdate(float) override { return true; }
    bool draw() override { return true; }
    bool continueCommand(float dt, const EventCommand& cmd) override {
        return camera.eventExec()->dispatchContinue(dt, cmd);
    }
    void runCommandQueue(float dt) override { camera.eventExec()->runQueue(dt); }
    bool queryWait(const EventCommand& cmd, bool& done) override {
        return camera.eventExec()->queryWait(cmd, done);
    }
    bool queryValue(const EventCommand& cmd, EventQueryResult* result) override {
        if (!cmd.empty() && cmd[0] == kReferenceQuery) {
            referenceArguments.push_back(cmd.size() >= 2 ? cmd[1] : -1);
            result->setAnswered(true);
            result->setPosition(0, heading);
            return true;
        }
        return camera.eventExec()->queryValue(cmd, result);
    }
    Camera* getCamera() override { return &camera; }

    Camera camera;
    float heading = 0.0f;
    std::vector<std::int32_t> referenceArguments;
};

// Value queries reach the manager as the program's bridge sends them.
class CameraQueryBridge : public EventBridgeServices {
public:
    explicit CameraQueryBridge(GameModeManager* manager) : m_manager(manager) {}
    bool hasGameModeManager() override { return true; }
    GameModeQueryAnswer queryValue(const GameModeCommand& query) override {
        const EventQueryResult result = m_manager->queryEvent(query);
        GameModeQueryAnswer answer;
        answer.found = result.answered();
        answer.value = result.value();
        for (int i = 0; i < 4; ++i)
            answer.position[i] = result.position(static_cast<std::size_t>(i));
        answer.object = result.object;
        return answer;
    }

private:
    GameModeManager* m_manager;
};

class CameraCommands : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        z64test::RootFolderTest::SetUp();
        win32::srand(11u);
        m_previousEasingBase = vantor::getCurveEasingBase();
        vantor::loadCurveDocument(nullptr, 72);
        manager = std::make_unique<GameModeManager>();
        manager->setCreateHook([this](GameModeManager& m, const GAMEMODE_CREATE_DATA&) {
            mode = vantor::newObject<CameraOwnerMode>(&m);
            return static_cast<IGameMode*>(mode);
        });
        manager->requestAdd(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_TITLE));
        manager->processRequests();
        ASSERT_NE(mode, nullptr);
        bridge = std::make_unique<CameraQueryBridge>(manager.get());
        setEventBridgeServices(bridge.get());
        setupScreenCamera(mode->camera);
        eventReferenceRotation = {9.0f, 9.0f, 9.0f, 9.0f};
    }
    void TearDown() override {
        setEventBridgeServices(nullptr);
        manager.reset();
        releaseCameraQuakeData();
        vantor::loadCurveDocument(nullptr, m_previousEasingBase);
        vantor::releaseCurveFile();
        z64test::RootFolderTest::TearDown();
    }

    Camera& camera() { return mode->camera; }
    EventExecCamera& receiver() { return *mode->camera.eventExec(); }
    OfferedController* adopt(std::int32_t kind) {
        auto* controller = vantor::newObject<OfferedController>(kind);
        camera().adoptController(controller);
        return controller;
    }
    // One event command as the manager's routing sends it; true when a mode took it.
    bool send(const EventCommand& cmd, float dt = 0.0f) {
        return manager->continueCommand(dt, cmd);
    }
    void frame(float dt) { mode->runCommandQueue(dt); }
    bool queued() { return !receiver().rootQueue().isEmpty(); }

    // Quake 0 shakes x by 5 units.
    void loadQuake() {
        z64test::QuakeWriterRecord record;
        record.id = 0;
        record.envelopes = {z64test::quakeConstant(0.05f), z64test::quakeConstant(0.05f)};
        for (int k = 2; k < 6; ++k) record.envelopes.push_back(z64test::quakeConstant(0.0f));
        z64test::QuakeWriterFile file;
        file.typeCount = 2;
        file.records = {record};
        const std::string text = z64test::cameraQuakeXml(file);
        z64test::writeHostFile(folder, kCameraQuakeFile,
                               std::vector<std::uint8_t>(text.begin(), text.end()));
        ASSERT_TRUE(loadCameraQuakeData());
    }

    std::unique_ptr<GameModeManager> manager;
    CameraOwnerMode* mode = nullptr;
    std::unique_ptr<CameraQueryBridge> bridge;

private:
    std::int32_t m_previousEasingBase = 0;
};

TEST_F(CameraCommands, TheFamiliesTakenWaitedOnAndAnswered) {
    struct Case {
        std::int32_t code;
        bool accepts, waits, answers;
    } cases[] = {
        {0x74000000, false, false, false}, {0x74000001, true, false, false},
        {0x7400000f, true, true, false},   {0x7400001f, true, false, false},
        {0x74000020, false, false, false}, {0x74100000, false, false, false},
        {0x74100001, true, false, false},  {0x74100018, true, true, false},
        {0x74100023, true, false, false},  {0x74100024, false, false, false},
        {0x78000002, true, false, false},  {0x70000002, false, true, false},
        {0x70000005, false, true, false},  {0x76000003, false, false, true},
        {0x76000014, false, false, false}, {0x75000010, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const EventCommand cmd = words({c.code});
        EXPECT_EQ(receiver().acceptsCommand(cmd), c.accepts);
        EXPECT_EQ(receiver().waitsOnCommand(cmd), c.waits);
        EXPECT_EQ(receiver().answersQuery(cmd), c.answers);
    }
    const EventCommand empty;
    EXPECT_FALSE(receiver().acceptsCommand(empty));
    EXPECT_FALSE(receiver().executeNow(empty));
    EXPECT_TRUE(receiver().execute(empty));
    EXPECT_TRUE(receiver().isFinished(0.1f, empty));
}

TEST_F(CameraCommands, TheControllerIsOfferedEveryCommandFirstWithTheReferenceRotationWritten) {
    OfferedController* controller = adopt(2);
    controller->handles = {0x74000018};
    mode->heading = 1.25f;
    camera().fovY = 0.5f;

    EXPECT_TRUE(send(words({0x74000018, 9000})));  // taken by the controller: fov stays
    EXPECT_FLOAT_EQ(camera().fovY, 0.5f);
    mode->heading = -0.5f;
    EXPECT_TRUE(send(words({0x74100007, 100, 0})));
    EXPECT_TRUE(send(words({0x7400001c})));
    EXPECT_EQ(controller->offered, (std::vector<std::int32_t>{0x74000018, 0x74100007, 0x7400001c}));
    ASSERT_EQ(controller->rotations.size(), 3u);
    const float headings[] = {1.25f, -0.5f, -0.5f};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(controller->rotations[i].x, 0.0f);
        EXPECT_FLOAT_EQ(controller->rotations[i].y, headings[i]);
        EXPECT_FLOAT_EQ(controller->rotations[i].z, 0.0f);
        EXPECT_FLOAT_EQ(controller->rotations[i].w, 0.0f);
    }
    EXPECT_EQ(mode->referenceArguments, (std::vector<std::int32_t>{100000, 100000, 100000}));
    EXPECT_FALSE(queued());

    // The controller's wait comes first: a code the camera does not wait on stays queued.
    controller->holds = {0x7400001c};
    EXPECT_TRUE(send(words({0x7400001c})));
    EXPECT_TRUE(queued());
    frame(0.1f);
    EXPECT_TRUE(queued());
    controller->holds.clear();
    frame(0.1f);
    EXPECT_FALSE(queued());
    EXPECT_EQ(controller->asked.back(), 0x7400001c);

    // Without an answer to the reference query the rotation is zero.
    setEventBridgeServices(nullptr);
    EXPECT_TRUE(send(words({0x7400001c})));
    EXPECT_FLOAT_EQ(eventReferenceRotation.y, 0.0f);
}

TEST_F(CameraCommands, TheKindCommandSwitchesThenRunsTheNewControllersSetUp) {
    OfferedController* field = adopt(8);
    const EventCommand sameKind = words({0x74000001, 8, 5, 6});
    EXPECT_TRUE(send(sameKind));
    EXPECT_EQ(camera().controller(), field);  // kept, set-up run with the whole command
    ASSERT_EQ(field->setups.size(), 1u);
    EXPECT_EQ(field->setups[0], sameKind);

    // Kinds that make no controller run no set-up and keep the controller.
    for (const std::int32_t kind : {7, -1, 9}) {
        EXPECT_TRUE(send(words({0x74000001, kind})));
        EXPECT_EQ(camera().controller(), field);
    }
    EXPECT_EQ(field->setups.size(), 1u);

    // Another kind: a new controller (the missing word is kind 0).
    EXPECT_TRUE(send(words({0x74000001, 1})));
    ASSERT_NE(dynamic_cast<CameraCManual*>(camera().controller()), nullptr);
    EXPECT_TRUE(send(words({0x74000001})));
    ASSERT_NE(camera().controller(), nullptr);
    EXPECT_EQ(camera().controller()->getKind(), 0);

    // A real field controller asked for its own kind keeps itself; its set-up answers false.
    camera().setControllerKind(8);
    CameraC* real = camera().controller();
    ASSERT_NE(real, nullptr);
    EXPECT_FALSE(real->setupFromCommand(sameKind));
    EXPECT_TRUE(send(sameKind));
    EXPECT_EQ(camera().controller(), real);
}

TEST_F(CameraCommands, TheImmediateKindSwitchRunsAtOnce) {
    // Even behind a command that waits.
    EXPECT_TRUE(send(words({0x74000002, 100})));
    ASSERT_TRUE(queued());
    EXPECT_TRUE(send(words({0x78000002, 1})));
    ASSERT_NE(camera().controller(), nullptr);
    EXPECT_EQ(camera().controller()->getKind(), 1);
    EXPECT_EQ(receiver().rootQueue().size(), 1u);  // only the wait
    CameraC* manual = camera().controller();
    EXPECT_TRUE(send(words({0x78000002, 7})));
    EXPECT_EQ(camera().controller(), manual);
    EXPECT_TRUE(send(words({0x78000002})));  // kind 0
    EXPECT_EQ(camera().controller()->getKind(), 0);
    // Queued instead (dispatchStart), it switches when its turn comes.
    EXPECT_TRUE(receiver().dispatchStart(words({0x78000002, 2})));
    EXPECT_EQ(camera().controller()->getKind(), 0);
    receiver().runQueue(0.5f);  // still behind the wait
    EXPECT_EQ(camera().controller()->getKind(), 0);
    receiver().runQueue(0.5f);
    EXPECT_EQ(camera().controller()->getKind(), 2);
    EXPECT_FALSE(queued());
}

TEST_F(CameraCommands, TheWaitTimer) {
    EventCommandQueue& queue = receiver().queue;
    // 0x74000002 arms once per command and counts down to -1.
    EXPECT_TRUE(send(words({0x74000002, 100}), 0.25f));
    EXPECT_TRUE(queued());
    EXPECT_FLOAT_EQ(queue.waitTime, 0.75f);
    frame(0.5f);
    EXPECT_TRUE(queued());
    EXPECT_FLOAT_EQ(queue.waitTime, 0.25f);
    frame(0.25f);
    EXPECT_FALSE(queued());
    EXPECT_FLOAT_EQ(queue.waitTime, -1.0f);
    // The next one is a fresh command: it arms again.
    EXPECT_TRUE(send(words({0x74000002, 50}), 0.0f));
    EXPECT_FLOAT_EQ(queue.waitTime, 0.5f);
    frame(0.5f);
    EXPECT_FALSE(queued());

    // 0x74100001 arms without waiting; a second does not re-arm; 0x70000002 waits on it.
    EXPECT_TRUE(send(words({0x74100001, 40})));
    EXPECT_FALSE(queued());
    EXPECT_FLOAT_EQ(queue.waitTime, 0.4f);
    EXPECT_TRUE(send(words({0x74100001, 900})));
    EXPECT_FLOAT_EQ(queue.waitTime, 0.4f);
    const EventCommand wait = words({0x70000002});
    EXPECT_FALSE(receiver().isFinished(0.3f, wait));
    EXPECT_TRUE(receiver().isFinished(0.3f, wait));
    EXPECT_FLOAT_EQ(queue.waitTime, -1.0f);
    // With nothing armed the general wait is over at once.
    EXPECT_TRUE(receiver().isFinished(0.0f, wait));

    // An armed timer is the one 0x74000002 waits on.
    EXPECT_TRUE(send(words({0x74100001, 20})));
    EXPECT_TRUE(send(words({0x74000002, 500}), 0.1f));
    EXPECT_TRUE(queued());
    frame(0.1f);
    EXPECT_FALSE(queued());
    // Without its word the wait is 0 s.
    EXPECT_TRUE(send(words({0x74000002}), 0.0f));
    EXPECT_FALSE(queued());

    // A queue emptied mid-wait (an event ended) still lets the next wait arm.
    EXPECT_TRUE(send(words({0x74000002, 100}), 0.0f));
    ASSERT_TRUE(queued());
    receiver().rootQueue().clear();
    receiver().rootQueue().setState(0, &receiver());
    EXPECT_TRUE(send(words({0x74000002, 50}), 0.0f));
    EXPECT_TRUE(queued());
    EXPECT_FLOAT_EQ(queue.waitTime, 0.5f);
}

TEST_F(CameraCommands, QuakeStartWaitAndStop) {
    ASSERT_NO_FATAL_FAILURE(loadQuake());
    camera().setControllerKind(1);
    EXPECT_TRUE(send(words({0x7400000e, 0, 100})));
    ASSERT_TRUE(camera().quake()->isActive());
    EXPECT_FLOAT_EQ(camera().quake()->getDuration(), 1.0f);
    EXPECT_TRUE(send(words({0x7400000f})));
    EXPECT_TRUE(queued());
    camera().update(0.5f);
    frame(0.5f);
    EXPECT_TRUE(queued());
    camera().update(0.6f);
    EXPECT_FALSE(camera().quake()->isActive());
    frame(0.1f);
    EXPECT_FALSE(queued());

    // A quake without a time shakes until stopped.
    EXPECT_TRUE(send(words({0x7400000e, 0})));
    EXPECT_TRUE(camera().quake()->isActive());
    camera().update(5.0f);
    EXPECT_TRUE(camera().quake()->isActive());
    EXPECT_TRUE(send(words({0x74000010})));
    EXPECT_FALSE(camera().quake()->isActive());
    EXPECT_FLOAT_EQ(camera().quake()->getDuration(), 0.0f);
    EXPECT_FLOAT_EQ(camera().quake()->getElapsed(), 0.0f);
    EXPECT_TRUE(send(words({0x7400000f})));
    EXPECT_FALSE(queued());
}

TEST_F(CameraCommands, FieldOfViewSetEaseWaitResetAndClear) {
    camera().setControllerKind(1);
    EXPECT_TRUE(send(words({0x74000018, 3000})));
    EXPECT_NEAR(camera().fovY, kPiF / 6.0f, 1e-6f);

    // An ease to 90 degrees over 1 s with easing 0; 0x74000019 stops it at 45 degrees.
    EXPECT_TRUE(send(words({0x7400001a, 9000, 100, 72})));
    camera().update(0.5f);
    EXPECT_NEAR(camera().fovY, (kPiF / 6.0f + kPiF / 2.0f) / 2.0f, 1e-5f);
    EXPECT_TRUE(send(words({0x74000019})));
    EXPECT_FLOAT_EQ(camera().fovY, kPiF / 4.0f);
    EXPECT_FALSE(camera().fov()->isRunning());
    camera().update(0.5f);
    EXPECT_FLOAT_EQ(camera().fovY, kPiF / 4.0f);

    // 0x7400001b waits until the ease has arrived.
    EXPECT_TRUE(send(words({0x7400001a, 9000, 100, 72})));
    EXPECT_TRUE(send(words({0x7400001b})));
    EXPECT_TRUE(queued());
    for (int i = 0; i < 2; ++i) {
        camera().update(0.5f);
        frame(0.5f);
        EXPECT_TRUE(queued());
    }
    EXPECT_NEAR(camera().fovY, kPiF / 2.0f, 1e-5f);
    camera().update(0.5f);  // the curve notices it has arrived
    frame(0.5f);
    EXPECT_FALSE(queued());
    camera().fovY = kPiF / 4.0f;

    // 0x7400001c leaves the field of view where the ease had it.
    EXPECT_TRUE(send(words({0x7400001a, 0, 200, 72})));
    camera().update(1.0f);
    const float halfway = camera().fovY;
    EXPECT_NEAR(halfway, kPiF / 8.0f, 1e-5f);
    EXPECT_TRUE(send(words({0x7400001c})));
    camera().update(1.0f);
    EXPECT_FLOAT_EQ(camera().fovY, halfway);

    // Missing words: 0 degrees over 0 s.
    EXPECT_TRUE(send(words({0x74000018})));
    EXPECT_FLOAT_EQ(camera().fovY, 0.0f);
    EXPECT_TRUE(send(words({0x7400001a})));
    EXPECT_TRUE(std::isfinite(camera().fovY));
}

TEST_F(CameraCommands, TheCameraQueryAndTheResetHook) {
    const EventQueryResult result = manager->queryEvent(words({0x76000003}));
    EXPECT_TRUE(result.answered());
    EXPECT_EQ(result.object, &camera());
    const GameModeQueryAnswer viaBridge = queryGameModeValue(words({0x76000003}));
    EXPECT_TRUE(viaBridge.found);
    EXPECT_EQ(viaBridge.object, &camera());
    EventQueryResult other;
    EXPECT_FALSE(receiver().answerQuery(words({0x76000001}), &other));
    EXPECT_EQ(other.object, nullptr);

    camera().fovY = 1.0f;
    receiver().onReset();
    EXPECT_FLOAT_EQ(camera().fovY, kPiF / 8.0f);
}

}  // namespace
}  // namespace event_exec_camera_test
