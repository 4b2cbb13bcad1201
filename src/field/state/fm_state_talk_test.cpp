// The least talk state and the talk request: a person's pages turned by the decide button, the
// talk events before and after, and which people the request turns into what.
#include "field/state/fm_state_talk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/input/scripted_pad_test_support.h"
#include "app/modes/core/object_heap.h"
#include "camera/camera/camera_c_field_map.h"
#include "event/trigger/event_check_table.h"
#include "event/trigger/event_trigger_groups.h"
#include "field/chara/fm_camera_npc_talk.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_npc.h"
#include "field/element/fm_element_core.h"
#include "field/element/fm_people_data_test_support.h"
#include "field/script/fm_brain.h"
#include "field/state/fm_state_core.h"
#include "field/world/field_trace.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/event_bridge_services.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/event_check_writer.h"
#include "widgets/balloon/balloon.h"

namespace fm_state_talk_test {
namespace {

using Data = fm_people_data_test::ScopedPeopleData;
using Lines = std::vector<std::string>;

constexpr float kFrame = 1.0f / 60.0f;
constexpr std::int32_t kPerson = 5;
constexpr std::int32_t kTalkBefore = 0x700000A8;
constexpr std::int32_t kTalkAfter = 0x700000A9;
constexpr std::int32_t kElsewhere = 0x7000009C;  // a field-map trigger of no map here

Lines& traceLines() {
    static Lines lines;
    return lines;
}
void keepTrace(const std::string& line) {
    if (line.rfind("field talk", 0) == 0 || line.rfind("field state", 0) == 0)
        traceLines().push_back(line);
}

// The current game mode as the talk sees it: the events it is asked to start.
class RecordingBridges : public EventBridgeServices {
public:
    bool hasGameModeManager() override { return true; }
    bool startEvent(const EventStartParam& param) override {
        started.push_back(param.eventIndex);
        return starts;
    }
    bool starts = true;
    std::vector<std::int32_t> started;
};

class FieldTalkStateTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        RootFolderTest::SetUp();
        if (HasFatalFailure()) return;
        pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
        traceLines().clear();
        setFieldTraceHook(&keepTrace);
        resetEventProgress();
        setCalendarDay(0);
        setEventCheckSuppressed(false);
        setEventBridgeServices(&bridges);
        AchievementManager& achievements = AchievementManager::instance();
        wasSuppressed = achievements.suppressed;
        achievements.suppressed = true;
        achievements.clearEvents();
        loadChecks({});
        states = FMStateCore::create();
        ASSERT_NE(states, nullptr);
    }
    void TearDown() override {
        FMStateCore::destroy();
        AchievementManager::instance().suppressed = wasSuppressed;
        AchievementManager::instance().clearEvents();
        setEventBridgeServices(nullptr);
        releaseEventCheckTables();
        resetEventProgress();
        setFieldTraceHook(nullptr);
        pad.reset();
        RootFolderTest::TearDown();
    }

    // Check records 0..n-1: event i is record i.
    void loadChecks(const std::vector<z64test::EventCheckRecordSpec>& records) {
        const std::filesystem::path file =
            folder / "Event" / "eventCheck" / "EventCheckDataAll.ecd";
        std::filesystem::create_directories(file.parent_path());
        const std::vector<std::uint8_t> bytes = z64test::eventCheckFile(records);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        releaseEventCheckTables();
        ASSERT_TRUE(createEventCheckTables());
        ASSERT_TRUE(loadEventCheckTable());
    }
    static z64test::EventCheckRecordSpec check(std::int32_t trigger) {
        return z64test::eventCheckRecord(5, {{trigger, kPerson}});
    }

    // A talkable person of the talk kind with a chain of the given lines.
    FMNpc* personWith(const std::vector<std::string>& lines, std::int32_t talkKind = -1) {
        std::vector<FieldNpcMessage> messages;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto id = static_cast<std::int32_t>(700 + i);
            messages.push_back(Data::message(id, i + 1 < lines.size() ? id + 1 : -1, lines[i]));
            data.addMessage(messages.back());
        }
        FieldNpcData entry =
            Data::person(kPerson, messages.empty() ? FieldNpcMessage{} : messages.front());
        entry.isTalk = 1;
        entry.eCallTag = talkKind;
        data.addPerson(entry);
        const FMDataNpcManager& manager = data.apply();
        auto* person = vantor::newObject<FMNpc>(kPerson, kMotionFWait, kBrainKindNpc, 0, -1,
                                                &manager.placements().back());
        EXPECT_NE(person, nullptr);
        elements.characterCore()->addPerson(person);
        return person;
    }
    // One frame of the state stack: the pad (pressing decide when asked), input, update, draw.
    void frame(bool press = false) {
        if (press) {
            pad->press();
        } else {
            pad->poll();
        }
        states->input(kFrame);
        states->update(kFrame);
        states->draw();
    }
    // The talk state on top, else null.
    FMStateTalk* talkOnTop() const { return dynamic_cast<FMStateTalk*>(states->top()); }
    // Frames until the stack is empty, pressing decide whenever the balloon waits for it; the
    // number of presses.
    int talkThrough(int limit = 600) {
        int presses = 0;
        for (int i = 0; i < limit && states->depth() > 0; ++i) {
            const FMStateTalk* talk = talkOnTop();
            const Balloon* balloon = talk != nullptr ? talk->balloon() : nullptr;
            const bool waiting = balloon != nullptr &&
                                 talk->step() == FMStateTalk::Step::kBalloon &&
                                 balloon->isWaitingForButton();
            if (waiting) ++presses;
            frame(waiting);
        }
        return presses;
    }

    std::unique_ptr<scripted_pad::ScopedScriptedPad> pad;
    RecordingBridges bridges;
    Data data;
    FMElementCore elements;
    FMStateCore* states = nullptr;
    bool wasSuppressed = false;
};

TEST_F(FieldTalkStateTest, ThreePagesTurnByDecideAndTheLastClosesTheBalloonAndTheState) {
    personWith({"one", "two", "three"});
    states->requestTalk(kPerson);
    ASSERT_EQ(states->depth(), 1u);
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeTalk);

    const int presses = talkThrough();
    EXPECT_EQ(presses, 3);
    EXPECT_EQ(states->depth(), 0u) << "the last page closed the talk";
    EXPECT_EQ(traceLines(),
              (Lines{"field talk 5 begin", "field state push FMStateTalk 41", "field talk 5 page 0",
                     "field talk 5 page 1", "field talk 5 page 2", "field talk 5 end",
                     "field state finished FMStateTalk 41"}));
    EXPECT_EQ(bridges.started, std::vector<std::int32_t>{}) << "no talk event";
}

// A person calling out to the leader stops when the leader talks to it: its own balloon goes
// and only the talk's pages show.
TEST_F(FieldTalkStateTest, TheTalkEndsThePersonsCallOut) {
    FMNpc* person = personWith({"one", "two"});
    ASSERT_NE(person, nullptr);
    if (person->brain == nullptr) person->setBrain(kBrainKindNpc, true);
    ASSERT_NE(person->brain, nullptr);
    FMCharacterCore* characters = elements.characterCore();
    characters->openTalkBalloon(kPerson);
    person->brain->talking = 1;
    ASSERT_EQ(characters->talkBalloons.count(kPerson), 1u);

    states->requestTalk(kPerson);
    ASSERT_EQ(states->depth(), 1u);
    frame();
    EXPECT_EQ(characters->talkBalloons.count(kPerson), 0u) << "the call-out stayed open";
    EXPECT_EQ(person->brain->talking, 0);
    EXPECT_EQ(talkThrough(), 2);
}

TEST_F(FieldTalkStateTest, ATalkEventBeforeTakesThePlaceOfThePagesAndTheAfterEventFollows) {
    // Event 1 comes before the talk with the person, event 2 after it.
    loadChecks({check(kElsewhere), check(kTalkBefore), check(kTalkAfter)});
    personWith({"one", "two"});
    states->requestTalk(kPerson);
    frame();
    EXPECT_EQ(bridges.started, std::vector<std::int32_t>{1});
    ASSERT_EQ(states->getCurrentStateType(), FMStateCore::kTypeEvent);
    EXPECT_EQ(states->lastRequest("requestEvent")->args, (std::vector<std::int32_t>{1, 0, 0}));
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(states->depth(), 2u) << "the talk waits below the event";

    states->popTop();  // the event has ended
    frame();
    EXPECT_EQ(bridges.started, (std::vector<std::int32_t>{1, 2}));
    ASSERT_EQ(states->getCurrentStateType(), FMStateCore::kTypeEvent);
    EXPECT_EQ(states->depth(), 2u) << "finished, but below the after event";
    states->popTop();
    frame();
    EXPECT_EQ(states->depth(), 0u);
    EXPECT_EQ(traceLines(),
              (Lines{"field talk 5 begin", "field state push FMStateTalk 41",
                     "field state push FMStateEvent 8", "field state popped FMStateEvent 8",
                     "field talk 5 end", "field state push FMStateEvent 8",
                     "field state popped FMStateEvent 8", "field state finished FMStateTalk 41"}));
}

TEST_F(FieldTalkStateTest, AChosenEventThatDoesNotStartLeavesTheTalkToItsPages) {
    loadChecks({check(kElsewhere), check(kTalkBefore), check(kTalkAfter)});
    bridges.starts = false;
    personWith({"only"});
    states->requestTalk(kPerson);
    EXPECT_EQ(talkThrough(), 1);
    EXPECT_EQ(states->depth(), 0u);
    EXPECT_EQ(bridges.started, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(states->requestCount("requestEvent"), 0) << "no event state waits for nothing";
}

TEST_F(FieldTalkStateTest, APersonWhoseRecordGivesNoPagesEndsTheTalkAtOnce) {
    // The record is another person's, and the person has no entry of its own today.
    FieldNpcData entry = Data::person(kPerson + 1, Data::message(700, -1, "not mine"));
    entry.isTalk = 1;
    data.addPerson(entry);
    const FMDataNpcManager& manager = data.apply();
    elements.characterCore()->addPerson(vantor::newObject<FMNpc>(
        kPerson, kMotionFWait, kBrainKindNpc, 0, -1, &manager.placements().back()));
    states->requestTalk(kPerson);
    frame();
    EXPECT_EQ(states->depth(), 0u);
    EXPECT_EQ(traceLines(), (Lines{"field talk 5 begin", "field state push FMStateTalk 41",
                                   "field talk 5 end", "field state finished FMStateTalk 41"}));
}

TEST_F(FieldTalkStateTest, TheRequestGoesByTheTalkKindAndPushesNothingForWhoCannotTalk) {
    FMCameraNpcTalk camera;
    CameraCFieldMap controller;
    camera.setController(&controller);
    FMCharacterCore& characters = *elements.characterCore();

    states->requestTalk(kPerson);
    EXPECT_EQ(states->depth(), 0u) << "no such person";
    characters.addPerson(
        vantor::newObject<FMNpc>(kPerson, kMotionFWait, kBrainKindNpc, 0, -1, nullptr));
    states->requestTalk(kPerson);
    EXPECT_EQ(states->depth(), 0u) << "a person without its record";
    characters.clearPeople();
    FMNpc* silent = personWith({"hush"});
    FieldNpcData record = *silent->placement;
    record.isTalk = 0;
    silent->placement = &record;
    states->requestTalk(kPerson);
    EXPECT_EQ(states->depth(), 0u) << "a person that cannot be talked to";
    EXPECT_EQ(states->requestCount("requestTalk"), 3);
    characters.clearPeople();

    struct Case {
        std::int32_t kind;
        const char* request;  // null: the talk state
        std::vector<std::int32_t> args;
    };
    const Case cases[] = {
        {0, "requestShop", {kPerson}},
        {6, "requestShop", {kPerson}},
        {7, "requestQuest", {kPerson}},
        {8, "requestDollmake", {}},
        {9, nullptr, {}},
        {-1, nullptr, {}},
    };
    for (const Case& c : cases) {
        FMNpc* person = personWith({"hello"}, c.kind);
        const std::int32_t before = c.request != nullptr ? states->requestCount(c.request) : 0;
        states->talkCameraReturning = false;
        camera.returning = false;
        controller.setAreaSelection(0);
        controller.setEnabled(true);
        states->requestTalk(kPerson);
        if (c.request == nullptr) {
            EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeTalk) << c.kind;
            EXPECT_EQ(talkOnTop()->npcId(), kPerson);
            states->popTop();
        } else if (c.kind == 8) {
            // Doll making is a state of its own.
            EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeDollmake);
            EXPECT_EQ(states->requestCount(c.request), before + 1);
            states->popTop();
        } else {
            EXPECT_EQ(states->depth(), 0u) << c.kind;
            EXPECT_EQ(states->requestCount(c.request), before + 1) << c.kind;
            EXPECT_EQ(states->lastRequest(c.request)->args, c.args) << c.kind;
        }
        // A shop talk begins the talk camera at the person and ends it at once.
        const bool shop = c.kind >= 0 && c.kind <= 6;
        EXPECT_EQ(camera.returning, shop) << c.kind;
        EXPECT_EQ(states->talkCameraReturning, shop) << c.kind;
        EXPECT_EQ(controller.getAreaSelection(), shop ? -1 : 0) << c.kind;
        if (shop) {
            EXPECT_EQ(camera.person, person);
        }
        characters.clearPeople();
    }
}

}  // namespace
}  // namespace fm_state_talk_test
