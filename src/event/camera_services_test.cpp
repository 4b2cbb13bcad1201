// Event positions for the cameras: resolved as event targets through the current manager.
#include "event/camera_services.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/modes/core/event_query_result.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "event/script/event_targets.h"
#include "event/script/scripted_mode_test_support.h"

namespace vantor {
namespace {

TEST(EventCameraServices, TheCamerasReaderReadsEventTargets) {
    EXPECT_EQ(&eventCameraServices(), &eventCameraServices());
    EventCameraServices services;
    const ScopedCameraEventServices installed(&services);
    programPositions().set(2, {10.0f, 20.0f, 30.0f, 0.0f});
    float heading = 0.25f;
    // Kind 6 point 5 is program position 2; the offset words are added.
    const EventCommand words{0x73000029, 6, 0, 5, 5, 0, -30};
    std::size_t cursor = 1;
    Vector4 p = readEventPosition(words, cursor, &heading);
    EXPECT_EQ(cursor, 7u);
    EXPECT_FLOAT_EQ(p.x, 15.0f);
    EXPECT_FLOAT_EQ(p.y, 20.0f);
    EXPECT_FLOAT_EQ(p.z, 0.0f);
    EXPECT_FLOAT_EQ(heading, 0.0f);
    // Two offset words are no offset, and stay unread.
    const EventCommand shortWords{0x73000029, 6, 0, 2, 5, 0};
    cursor = 1;
    p = readEventPosition(shortWords, cursor, &heading);
    EXPECT_EQ(cursor, 4u);
    EXPECT_FLOAT_EQ(p.x, 10.0f);
    // Without a manager a character is the origin, and the resolution is always known.
    Vector4 position{1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_TRUE(services.resolveEventTarget(1, 5, 3, position, heading));
    EXPECT_FLOAT_EQ(position.x, 0.0f);
    EXPECT_FLOAT_EQ(heading, 0.0f);
    // A cursor past the end reads nothing and stays.
    cursor = 40;
    p = readEventPosition(words, cursor, nullptr);
    EXPECT_EQ(cursor, 40u);
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    programPositions().clear();
}

}  // namespace
}  // namespace vantor

namespace vantor {
namespace {

// The blur's target: the event target plus the offset, turned by a placed point's facing.
TEST(EventCameraServices, BlurTargetsTurnTheirOffsetWithTheTarget) {
    auto manager = std::make_unique<GameModeManager>();
    scripted_modes::ScriptedModes modes(*manager);
    modes.define(GAME_MODE_TYPE_INFO_QUEST);
    scripted_modes::ScriptedReceiverMode* scene = modes.add(0, GAME_MODE_TYPE_INFO_QUEST);
    ASSERT_NE(scene, nullptr);
    EventPlacedPoint placed{{100.0f, 50.0f, 200.0f, 0.0f}, 1.5707964f};  // a quarter turn
    EventQueryResult answer;
    answer.object = &placed;
    scene->answerValue(0x76000018, answer);

    EventCameraServices services;
    Vector4 position{7.0f, 7.0f, 7.0f, 7.0f};
    const Vector4 offset{10.0f, 2.0f, 0.0f, 0.0f};
    struct Row {
        std::int32_t point;
        bool turned;
    };
    for (const Row& row :
         {Row{0, true}, Row{13, true}, Row{28, true}, Row{14, false}, Row{27, false}}) {
        SCOPED_TRACE(row.point);
        ASSERT_TRUE(services.blurTargetPosition(4, 5, row.point, offset, position));
        EXPECT_NEAR(position.y, 52.0f, 1e-4f);
        if (row.turned) {
            // x turns into -z under a quarter turn about y.
            EXPECT_NEAR(position.x, 100.0f, 1e-4f);
            EXPECT_NEAR(position.z, 190.0f, 1e-4f);
        } else {
            EXPECT_NEAR(position.x, 110.0f, 1e-4f);
            EXPECT_NEAR(position.z, 200.0f, 1e-4f);
        }
    }
    // Nothing is the origin plus the offset.
    ASSERT_TRUE(services.blurTargetPosition(0, 5, 0, offset, position));
    EXPECT_NEAR(position.x, 10.0f, 1e-4f);
    // The cameras' neutral services know no target.
    CameraEventServices neutral;
    EXPECT_FALSE(neutral.blurTargetPosition(1, 5, 0, offset, position));
}

}  // namespace
}  // namespace vantor

namespace vantor {
namespace {

TEST(EventCameraServices, RegisteredCharactersAnswerTheirPointsRotationAndRow) {
    EventCameraServices services;
    EXPECT_EQ(services.findEventCharacter(1, 7), nullptr);
    Chara chara(7);
    chara.setPosition({10.0f, 20.0f, 30.0f, 0.0f});
    chara.transforms[0].rotation = {0.1f, 0.2f, 0.3f, 0.0f};
    EventCameraChara* view = services.registerCharacter(1, 7, &chara, 42);
    ASSERT_NE(view, nullptr);
    view->setPointOffset(5, {0.0f, 150.0f, 0.0f, 0.0f});
    view->setPointOffset(27, {9.0f, 9.0f, 9.0f, 0.0f});  // no such point: ignored

    CameraChara* found = services.findEventCharacter(1, 7);
    ASSERT_EQ(found, view);
    EXPECT_EQ(services.findEventCharacter(2, 7), nullptr);
    EXPECT_EQ(services.findEventCharacter(1, 8), nullptr);
    struct PointCase {
        std::int32_t kind;
        float y;
    };
    for (const PointCase c : {PointCase{0, 20.0f}, PointCase{5, 170.0f}, PointCase{6, 20.0f},
                              PointCase{27, 20.0f}, PointCase{-1, 20.0f}}) {
        const Vector4 p = found->getReferencePoint(c.kind);
        EXPECT_FLOAT_EQ(p.x, 10.0f) << c.kind;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.kind;
        EXPECT_FLOAT_EQ(p.w, 1.0f) << c.kind;
    }
    // The character moves and turns: the view follows it.
    chara.setPosition({-5.0f, 0.0f, 0.0f, 0.0f});
    chara.setYaw(1.25f);
    EXPECT_FLOAT_EQ(found->getReferencePoint(5).y, 150.0f);
    EXPECT_FLOAT_EQ(found->getReferencePoint(0).x, -5.0f);
    const Vector4 r = found->getRotation();
    EXPECT_FLOAT_EQ(r.x, 0.1f);
    EXPECT_FLOAT_EQ(r.y, 1.25f);
    EXPECT_FLOAT_EQ(r.z, 0.3f);
    EXPECT_FLOAT_EQ(found->getHeading(), 1.25f);
    EXPECT_EQ(found->getDataRow(), 42);

    // Through the installed services, then gone once unregistered or replaced by null.
    {
        const ScopedCameraEventServices installed(&services);
        EXPECT_EQ(cameraEventServices().findEventCharacter(1, 7), view);
    }
    services.registerCharacter(1, 7, nullptr);
    EXPECT_EQ(services.findEventCharacter(1, 7), nullptr);
    services.registerCharacter(3, 1, &chara);
    EXPECT_EQ(services.findEventCharacter(3, 1)->getDataRow(), -1);
    services.unregisterCharacter(3, 1);
    EXPECT_EQ(services.findEventCharacter(3, 1), nullptr);
}

// Unregistered characters are those the current manager answers to query 0x76000002.
TEST(EventCameraServices, UnregisteredCharactersComeFromTheCurrentManager) {
    auto manager = std::make_unique<GameModeManager>();
    scripted_modes::ScriptedModes modes(*manager);
    modes.define(GAME_MODE_TYPE_INFO_QUEST);
    scripted_modes::ScriptedReceiverMode* scene = modes.add(0, GAME_MODE_TYPE_INFO_QUEST);
    ASSERT_NE(scene, nullptr);
    EventCameraServices services;
    EXPECT_EQ(services.findEventCharacter(1, 7), nullptr);  // nobody answers

    Chara answered(12);
    answered.setPosition({4.0f, 5.0f, 6.0f, 0.0f});
    EventQueryResult answer;
    answer.object = &answered;
    scene->answerValue(0x76000002, answer);
    CameraChara* found = services.findEventCharacter(1, 7);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(static_cast<EventCameraChara*>(found)->chara(), &answered);
    EXPECT_EQ(found->getDataRow(), 12);
    EXPECT_FLOAT_EQ(found->getReferencePoint(0).z, 6.0f);
    EXPECT_EQ(services.findEventCharacter(1, 7), found);  // the same view while it answers
    EXPECT_EQ(scene->queried().back(), (EventCommand{0x76000002, 1, 7}));

    // A registered character comes first.
    Chara registered(3);
    EventCameraChara* view = services.registerCharacter(1, 7, &registered, 3);
    EXPECT_EQ(services.findEventCharacter(1, 7), view);
    services.clearCharacters();
    scene->forget(0x76000002);
    EXPECT_EQ(services.findEventCharacter(1, 7), nullptr);
}

// Appends an event built in code to the runner (never run here). A numbered event behind an
// unnumbered one is the base without being marked executed.
void pushCameraTestEvent(EventRunner& runner, std::int32_t eventIndex) {
    EventStartParam param;
    param.eventIndex = eventIndex;
    auto* event = newObject<Event>(param, &runner);
    event->prepare();
    const std::int32_t words[] = {0x7F000000};
    event->addSequence(0, words);
    event->findSequence(0);
    EXPECT_TRUE(runner.pushEvent(event, 0));
}

TEST(EventCameraServices, CamRowsAndTheRunnersEventState) {
    EventCameraServices services;
    ASSERT_NE(CharaDataTable::instance(), nullptr);
    CharaDataTable::instance()->rows[4].camH = 180.0f;
    CharaDataTable::instance()->rows[4].camR = 45.0f;
    EXPECT_FLOAT_EQ(services.charaCamHeight(4), 180.0f);
    EXPECT_FLOAT_EQ(services.charaCamRadius(4), 45.0f);
    EXPECT_FLOAT_EQ(services.charaCamHeight(5), 0.0f);
    EXPECT_FLOAT_EQ(services.charaCamRadius(-1), 0.0f);
    EXPECT_FLOAT_EQ(services.charaCamHeight(kCharaCount), 0.0f);
    CharaDataTable::destroy();

    // No runner: nothing runs.
    EXPECT_FALSE(services.isEventRunning());
    EXPECT_FALSE(services.hasCurrentEventId());
    // Running with an id: an unnumbered event in front of a numbered base event.
    EventRunner outer(nullptr);
    pushCameraTestEvent(outer, -1);
    pushCameraTestEvent(outer, 12);
    EXPECT_TRUE(services.hasCurrentEventId());
    {
        // The innermost runner answers.
        EventRunner inner(nullptr);
        EXPECT_FALSE(services.isEventRunning());
        pushCameraTestEvent(inner, -1);
        EXPECT_TRUE(services.isEventRunning());
        EXPECT_FALSE(services.hasCurrentEventId());
        pushCameraTestEvent(inner, 12);
        EXPECT_TRUE(services.hasCurrentEventId());
        while (inner.isRunning()) inner.finishCurrentEvent();
        EXPECT_FALSE(services.isEventRunning());
        EXPECT_FALSE(services.hasCurrentEventId());
    }
    // The outer runner answers again once the inner one is gone.
    EXPECT_TRUE(services.isEventRunning());
    EXPECT_TRUE(services.hasCurrentEventId());
    while (outer.isRunning()) outer.finishCurrentEvent();
    EXPECT_FALSE(services.isEventRunning());
    EXPECT_FALSE(services.hasCurrentEventId());
}

}  // namespace
}  // namespace vantor
