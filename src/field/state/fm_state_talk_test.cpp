// The talk states and the talk request: which people the request turns into what, the begin of
// the three variants, the talk events around the talk, the turn and its command lists, the
// counters' screens, the after-talk step, the balloon's draw and the destructors.
#include "field/state/fm_state_talk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/input/scripted_pad_test_support.h"
#include "app/modes/core/object_heap.h"
#include "camera/camera/camera_c_field_map.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "event/services/event_area_services.h"
#include "event/trigger/event_check_table.h"
#include "event/trigger/event_trigger_groups.h"
#include "field/chara/fm_camera_npc_talk.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_npc.h"
#include "field/chara/fm_player.h"
#include "field/element/fm_element_core.h"
#include "field/element/fm_people_data_test_support.h"
#include "field/hud/fm_advertise_core.h"
#include "field/hud/fm_minimap.h"
#include "field/script/fm_brain.h"
#include "field/state/fm_state_core.h"
#include "field/state/fm_state_shop.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "field/world/fm_sound_core.h"
#include "field/world/fm_world_test_support.h"
#include "mix/recipeidea/recipe_idea_state.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/event_bridge_services.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "sound/calls/sound_calls.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/event_check_writer.h"
#include "widgets/balloon/balloon.h"

namespace fm_state_talk_test {
namespace {

using Data = fm_people_data_test::ScopedPeopleData;
using Lines = std::vector<std::string>;
using Words = std::vector<std::int32_t>;

constexpr float kFrame = 1.0f / 60.0f;
// The one person these tests talk to. Its id is the 5 in the expected traces and the second word
// of the expected commands.
constexpr std::int32_t kPerson = 5;
constexpr std::int32_t kTalkBefore = 0x700000A8;
constexpr std::int32_t kTalkAfter = 0x700000A9;
constexpr std::int32_t kElsewhere = 0x7000009C;  // a field-map trigger of no map here
constexpr std::int32_t kEnd = 0x7f000000;
constexpr float kDegree = 0.017453292f;

// What the talk did, in order: its trace, the voice calls, the calendar HUD, the screens, the
// command lists and what the probes below report.
Lines& callLog() {
    static Lines lines;
    return lines;
}
// The limit keeps a test that logs in every frame from growing the log without end.
void logLine(const std::string& line) {
    if (callLog().size() < 4096) callLog().push_back(line);
}
// rfind at position 0 asks whether the line starts with the text. Other field traces are dropped,
// because many tests compare the whole log.
void keepTrace(const std::string& line) {
    if (line.rfind("field talk", 0) == 0 || line.rfind("field state", 0) == 0) logLine(line);
}
// Keeps only the voice calls, for the same exact comparisons.
void keepSound(const char* line) {
    if (std::string(line).find("Voice") != std::string::npos) logLine(line);
}
// Eight digits without a prefix, so the word 0x7300000b is logged as "7300000b".
std::string hex(std::int32_t word) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(word));
    return text;
}

// The current game mode as the talk sees it: the events it is asked to start.
class RecordingBridges : public EventBridgeServices {
public:
    bool hasGameModeManager() override { return true; }
    // The event is recorded even when the start is refused, so a test can tell an event that was
    // asked for and failed from one that was not chosen.
    bool startEvent(const EventStartParam& param) override {
        started.push_back(param.eventIndex);
        return starts;
    }
    bool starts = true;
    std::vector<std::int32_t> started;
};

// The field mode: the screens asked for (open until the test closes them), the command lists.
class RecordingLink : public FieldModeLink {
public:
    EventRunner* eventRunner() override { return runner; }
    // Counts the mode as open from the request until the test takes it out of open. The sound flag
    // is read at this very moment, which shows whether a counter turns the field sounds off before
    // or after its request.
    void requestModeNow(const FieldModeRequest& request) override {
        requests.push_back(request);
        const FMSoundCore* sound = FMSoundCore::instance();
        soundsOnAtRequest.push_back(sound != nullptr && sound->isEnabled());
        open.insert(request.type);
        logLine("request " + std::to_string(request.type) + " layer " +
                std::to_string(request.layer));
    }
    bool hasMode(std::int32_t type) override { return open.count(type) != 0; }
    // Nothing is carried out: the lists are only kept, so a person's command queue stays as the
    // test left it and a turn step can end in the frame it starts.
    void executeCommand(const std::vector<std::int32_t>& words) override {
        commands.push_back(words);
        logLine("commands " + hex(words.empty() ? 0 : words.front()));
    }
    // Not owned. Null for most tests; one test points it at a runner of its own to have an event
    // running.
    EventRunner* runner = nullptr;
    std::set<std::int32_t> open;
    std::vector<FieldModeRequest> requests;
    std::vector<bool> soundsOnAtRequest;
    std::vector<Words> commands;
};

// Turns the calendar calls into log lines, so their place among the traces can be checked.
class RecordingMenu : public EventMenuServices {
public:
    bool setCalendarHudShown(bool shown) override {
        logLine(shown ? "calendar shown" : "calendar hidden");
        return true;
    }
};

// The person's brain: its look-at's end (with whether the brains were paused by then) and its
// replacement.
class ProbeBrain : public FMIBrain {
public:
    explicit ProbeBrain(FMICharacter* owner) : FMIBrain(owner) {}
    ~ProbeBrain() override { logLine("person brain replaced"); }
    void onTalkEnd() override {
        logLine("endLookAt paused " + std::to_string(halted));
        // The override does not call the base version, so it clears the talking byte itself.
        talking = 0;
    }
};

class ProbePlayer : public FMPlayer {
public:
    // Logs and then passes on to the real player, so the motion still changes. The states'
    // changeMotion calls show up here.
    bool setMotion(std::int32_t tag, std::int32_t variant, float blend, bool loop,
                   bool force) override {
        logLine("player motion " + std::to_string(tag));
        return FMPlayer::setMotion(tag, variant, blend, loop, force);
    }
};

// Sets up the parts of the field a talk needs without making an FMWorld: the people, the sounds
// and the player are members, and frame() moves the talk camera in the world's place.
class FieldTalkStateTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        RootFolderTest::SetUp();
        // A fatal failure inside the base set-up ends only that function, so it has to be asked
        // for here before going on.
        if (HasFatalFailure()) return;
        pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
        callLog().clear();
        setFieldTraceHook(&keepTrace);
        setSoundCallHook(&keepSound);
        setFieldModeLink(&link);
        setEventMenuServices(&menu);
        resetEventProgress();
        setCalendarDay(0);
        setEventCheckSuppressed(false);
        setEventBridgeServices(&bridges);
        AchievementManager& achievements = AchievementManager::instance();
        // Kept so that TearDown can put the flag back, since the manager is shared with other
        // tests.
        wasSuppressed = achievements.suppressed;
        achievements.suppressed = true;
        achievements.clearEvents();
        // An empty table, so no talk event is chosen unless a test loads records of its own.
        loadChecks({});
        sound.setEnabled(true);
        player = vantor::newObject<ProbePlayer>();
        ASSERT_NE(player, nullptr);
        player->charaId = 1;
        player->adoptBrain(vantor::newObject<FMIBrain>(player));
        // From here the character core has the player, and the fixture's pointer is only a view of
        // it.
        elements.characterCore()->player = player;
        // Made last, when the services, the hooks and the player its states use are in place.
        states = FMStateCore::create();
        ASSERT_NE(states, nullptr);
    }
    void TearDown() override {
        // The states go first: the destructor of a talk still on the stack sends commands and
        // traces, which need the link and the hooks taken away below.
        FMStateCore::destroy();
        AchievementManager::instance().suppressed = wasSuppressed;
        AchievementManager::instance().clearEvents();
        setEventBridgeServices(nullptr);
        releaseEventCheckTables();
        resetEventProgress();
        setEventMenuServices(nullptr);
        setFieldModeLink(nullptr);
        setSoundCallHook(nullptr);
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
        // The tables loaded before are released first, so a test can change its records between
        // two cases.
        releaseEventCheckTables();
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(createEventCheckTables());
        ASSERT_TRUE(loadEventCheckTable());
    }
    // One record that answers the given trigger for kPerson. With closeFlag set the talk is
    // removed after the event instead of going on.
    static z64test::EventCheckRecordSpec check(std::int32_t trigger, bool endsTalk = false) {
        z64test::EventCheckRecordSpec record = z64test::eventCheckRecord(5, {{trigger, kPerson}});
        record.closeFlag = endsTalk ? 1 : 0;
        return record;
    }

    // A talkable person of the talk kind with a chain of the given lines, standing at the
    // origin facing +z with the probe brain; questGroup gives its first message a delivery.
    FMNpc* personWith(const std::vector<std::string>& lines, std::int32_t talkKind = -1,
                      std::int32_t questGroup = -1) {
        std::vector<FieldNpcMessage> messages;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The message ids count up from 700 and each names the next: three lines give 700, 701
            // and 702, and the last one's link is -1. Only the first carries the quest group, so
            // message 700 is the linked record the tests look for.
            const auto id = static_cast<std::int32_t>(700 + i);
            messages.push_back(Data::message(id, i + 1 < lines.size() ? id + 1 : -1, lines[i],
                                             i == 0 ? questGroup : -1));
            data->addMessage(messages.back());
        }
        FieldNpcData entry =
            Data::person(kPerson, messages.empty() ? FieldNpcMessage{} : messages.front());
        entry.isTalk = 1;
        entry.eCallTag = talkKind;
        // Comes back as the 48 in the expected restore lists, where the person returns to its idle
        // motion.
        entry.waitMotionTag = 48;
        data->addPerson(entry);
        // The entry just added is the last placement. The person keeps a pointer to it, so the
        // people have to be cleared before the data behind them goes.
        const FMDataNpcManager& manager = data->apply();
        auto* person = vantor::newObject<FMNpc>(kPerson, kMotionFWait, kBrainKindNpc, 0, -1,
                                                &manager.placements().back());
        // An ASSERT cannot be used in a function that returns a value, so the check is an EXPECT
        // followed by an early return.
        EXPECT_NE(person, nullptr);
        if (person == nullptr) return nullptr;
        // The probe takes the place of the brain the person was made with, so the log shows when
        // begin replaces it in turn.
        person->adoptBrain(vantor::newObject<ProbeBrain>(person));
        person->motionTag = kMotionFWait;
        elements.characterCore()->addPerson(person);
        return person;
    }
    // One frame of the state stack: the pad (pressing decide when asked), input, the talk
    // camera (as the field world moves it before the states' steps), update, draw.
    void frame(bool press = false, float dt = kFrame) {
        if (press) {
            pad->press();
        } else {
            pad->poll();
        }
        states->input(dt);
        if (camera != nullptr) camera->update(dt);
        states->update(dt);
        states->draw();
    }
    // Null when the stack is empty or another kind of state, such as an event, is on top. The shop
    // and quest counters are found too, as they derive from the talk state.
    FMStateTalk* talkOnTop() const { return dynamic_cast<FMStateTalk*>(states->top()); }
    // Frames until the stack is empty, pressing decide whenever the balloon waits for it; the
    // number of presses.
    int talkThrough(int limit = 600) {
        // Stops at an event state, because nothing here ends an event by itself; the limit keeps a
        // stuck talk from running forever. Decide is pressed only when the speech step's balloon
        // waits for it, so the count equals the pages turned.
        int presses = 0;
        for (int i = 0; i < limit && states->depth() > 0 &&
                        states->getCurrentStateType() != FMStateCore::kTypeEvent;
             ++i) {
            const FMStateTalk* talk = talkOnTop();
            const Balloon* balloon = talk != nullptr ? talk->balloon() : nullptr;
            const bool waiting = balloon != nullptr && talk->step() == FMStateTalk::kStepSpeech &&
                                 balloon->isWaitingForButton();
            if (waiting) ++presses;
            frame(waiting);
        }
        return presses;
    }
    // The talk camera on a field camera controller, moved by frame().
    void useCamera() {
        camera = std::make_unique<FMCameraNpcTalk>();
        camera->setController(&controller);
        // A known starting value: the talk camera changes the selection to -1 while it is in use,
        // and 0 shows that it has given the view back.
        controller.setAreaSelection(0);
    }
    // No people, and the people data empty again.
    void resetPeople() {
        // The people go first, because their placements point into the data. The old data is
        // dropped before the new one is made, since a plain assignment would have both alive for a
        // moment.
        elements.characterCore()->clearPeople();
        data.reset();
        data = std::make_unique<Data>();
    }
    // The player placed relative to the person at the origin (centimetres).
    void placePlayer(float x, float y, float z) { player->setPosition({x, y, z, 0.0f}); }

    std::unique_ptr<scripted_pad::ScopedScriptedPad> pad;
    RecordingBridges bridges;
    RecordingLink link;
    RecordingMenu menu;
    FMSoundCore sound;
    // Declared before elements and therefore destroyed after it, as the people held there point
    // into this data.
    std::unique_ptr<Data> data = std::make_unique<Data>();
    FMElementCore elements;
    CameraCFieldMap controller;
    // Declared after the controller it points to, so it is destroyed before it.
    std::unique_ptr<FMCameraNpcTalk> camera;
    ProbePlayer* player = nullptr;  // the character core's
    FMStateCore* states = nullptr;
    bool wasSuppressed = false;
};

// ---- the request

TEST_F(FieldTalkStateTest, RequestsPushNothingForWhoCannotTalk) {
    FMCharacterCore& characters = *elements.characterCore();
    states->requestTalk(kPerson);
    EXPECT_EQ(states->depth(), 0u) << "no such person";
    characters.addPerson(
        vantor::newObject<FMNpc>(kPerson, kMotionFWait, kBrainKindNpc, 0, -1, nullptr));
    states->requestTalk(kPerson);
    EXPECT_EQ(states->depth(), 0u) << "a person without its record";
    // Removes the person without a record, because personWith adds another one with the same id.
    characters.clearPeople();

    FMNpc* person = personWith({"hush"});
    ASSERT_NE(person, nullptr);
    // The placement is const for the person, so a changed copy is hung on it for one request. The
    // original pointer is put back before the copy goes out of scope.
    FieldNpcData record = *person->placement;
    record.isTalk = 0;
    const FieldNpcData* own = person->placement;
    person->placement = &record;
    states->requestTalk(kPerson);
    EXPECT_EQ(states->depth(), 0u) << "a person that cannot be talked to";
    person->placement = own;
    // The state alone makes the queue count as running; no command is put into it.
    person->event.queue.state = 1;
    states->requestTalk(kPerson);
    EXPECT_EQ(states->depth(), 0u) << "a person running its commands";
    person->event.queue.state = 0;
    states->requestTalk(kPerson);
    EXPECT_EQ(states->depth(), 1u) << "the same person free again";
    // Refused requests are counted too: five were made and one pushed a state.
    EXPECT_EQ(states->requestCount("requestTalk"), 5);
}

TEST_F(FieldTalkStateTest, TheRequestGoesByTheTalkKind) {
    struct Case {
        std::int32_t kind;
        const char* className;
        std::int32_t type;
    };
    // The kinds 0, 3 and 6 are all shops, 7 and 8 have a counter each, and both 9 and -1 end in
    // the plain talk.
    const Case cases[] = {
        {0, "FMStateShop", FMStateCore::kTypeShop},
        {3, "FMStateShop", FMStateCore::kTypeShop},
        {6, "FMStateShop", FMStateCore::kTypeShop},
        {7, "FMStateQuest", FMStateCore::kTypeQuest},
        {8, "FMStateDollmake", FMStateCore::kTypeDollmake},
        {9, "FMStateTalk", FMStateCore::kTypeTalk},
        {-1, "FMStateTalk", FMStateCore::kTypeTalk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        personWith({"hello"}, c.kind);
        states->requestTalk(kPerson);
        ASSERT_EQ(states->depth(), 1u);
        EXPECT_STREQ(states->top()->className(), c.className);
        EXPECT_EQ(states->getCurrentStateType(), c.type);
        // The person's id is compared only when the state on top is a talk state, which the test
        // does not demand of each kind.
        if (const FMStateTalk* talk = talkOnTop()) {
            EXPECT_EQ(talk->npcId(), kPerson);
        }
        // The state is removed while its person still exists, so its destructor runs in full
        // before the people are cleared.
        states->popTop();
        resetPeople();
    }
}

// ---- begin

TEST_F(FieldTalkStateTest, BeginOfTheThreeVariantsInOrder) {
    struct Case {
        const char* name;
        void (FMStateCore::*request)(std::int32_t);
        Lines log;
        bool delivery;
    };
    // The order begin keeps: the player's waiting motion (47), then the end of the person's
    // call-out with the brains already paused (the 1), then the event brain in place of the probe.
    const Lines talk{"field talk 5 begin", "player motion 47", "endLookAt paused 1",
                     "person brain replaced"};
    Lines counter = talk;
    // The counters add their own two steps behind the talk's begin.
    counter.insert(counter.end(), {"stopVoice 1", "calendar hidden"});
    Lines shop = counter, quest = counter;
    // The push is traced last, which shows that begin has run in full before the stack reports the
    // new state.
    shop.push_back("field state push FMStateShop 38");
    quest.push_back("field state push FMStateQuest 35");
    Lines plain = talk;
    plain.push_back("field state push FMStateTalk 41");
    const Case cases[] = {
        {"talk", &FMStateCore::requestTalk, plain, true},
        {"shop", &FMStateCore::requestShop, shop, false},
        {"quest", &FMStateCore::requestQuest, quest, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FMNpc* person = personWith({"hello"});
        ASSERT_NE(person, nullptr);
        // A mark on the old brain, by which the check below sees that setBrain hands the word on
        // to the event brain.
        person->brain->setCustomParam(77);
        FMAdvertiseCore* advertise = elements.advertiseCore();
        ASSERT_NE(advertise, nullptr);
        advertise->setPromptIcon(FMAdvertiseCore::kTalkPromptId, 0, -1);
        // The set-up may log as well, so the log is emptied right before the request and then
        // compared as a whole.
        callLog().clear();
        (states->*c.request)(kPerson);
        EXPECT_EQ(callLog(), c.log);
        const FMStateTalk* state = talkOnTop();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->deliveryAllowed(), c.delivery);
        EXPECT_FALSE(state->noTurn());
        EXPECT_TRUE(state->turnAllowed());
        EXPECT_NE(dynamic_cast<FMBrainEvent*>(person->brain), nullptr) << "the event brain";
        EXPECT_EQ(person->brain->getCustomParam(), 77) << "the old brain's word carried over";
        EXPECT_EQ(player->brain->halted, 1) << "brains paused";
        EXPECT_EQ(advertise->promptIconId(), -1) << "the talk prompt put away";
        states->popTop();
        resetPeople();
    }
}

TEST_F(FieldTalkStateTest, APersonKeepingItsPoseOrAModelThatCannotTurnKeepsItsBrain) {
    struct Case {
        std::uint8_t fixedPose;
        std::uint8_t modelNoTurn;
        bool noTurn;
        bool turnAllowed;
    };
    // The fixed pose sets noTurn and the model's flag clears turnAllowed. Either one alone is
    // enough to keep the probe brain, and the third case has both.
    const Case cases[] = {{1, 0, true, true}, {0, 1, false, false}, {1, 1, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fixedPose) + " " + std::to_string(c.modelNoTurn));
        FMNpc* person = personWith({"hello"});
        ASSERT_NE(person, nullptr);
        person->fixedPose = c.fixedPose;
        person->modelNoTurn = c.modelNoTurn;
        // Straight ahead of the person, where one free to turn would get the small turn, so the
        // empty command list below is due to the flags alone.
        placePlayer(0.0f, 0.0f, 100.0f);
        callLog().clear();
        states->requestTalk(kPerson);
        const FMStateTalk* talk = talkOnTop();
        ASSERT_NE(talk, nullptr);
        EXPECT_EQ(talk->noTurn(), c.noTurn);
        EXPECT_EQ(talk->turnAllowed(), c.turnAllowed);
        EXPECT_NE(dynamic_cast<ProbeBrain*>(person->brain), nullptr) << "no event brain";
        EXPECT_EQ(talkThrough(), 1);
        // Neither turn nor restore; the page builder is given the person's id only with noTurn.
        EXPECT_TRUE(link.commands.empty());
        // The person is marked as talked to even though nothing had to be restored.
        EXPECT_EQ(person->talked, 1);
        Lines turns;
        for (const std::string& line : callLog())
            if (line.find("turn") != std::string::npos || line.find("restore") != std::string::npos)
                turns.push_back(line);
        EXPECT_EQ(turns, Lines{"field talk 5 turn none"});
        resetPeople();
    }
}

TEST_F(FieldTalkStateTest, WithNoTurnThePageBuilderIsGivenThePersonsId) {
    FMNpc* person = personWith({"hello"});
    ASSERT_NE(person, nullptr);
    person->fixedPose = 1;
    states->requestTalk(kPerson);
    // Without a turn the speech is the third step to run: talk-before, facing, speech.
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_NE(talkOnTop(), nullptr);
    EXPECT_EQ(talkOnTop()->step(), FMStateTalk::kStepSpeech);
    EXPECT_EQ(talkOnTop()->pageKey(), kPerson);
    states->popTop();
    resetPeople();
    personWith({"hello"});
    states->requestTalk(kPerson);
    // One frame more than above, because this person gets the small turn first. The recording link
    // runs no commands, so the queue is empty and the turn takes a single frame.
    for (int i = 0; i < 4; ++i) frame();
    ASSERT_EQ(talkOnTop()->step(), FMStateTalk::kStepSpeech);
    EXPECT_EQ(talkOnTop()->pageKey(), -1);
}

// ---- the pages and the talk events

TEST_F(FieldTalkStateTest, ThreePagesTurnByDecideAndTheLastClosesTheBalloonAndTheState) {
    personWith({"one", "two", "three"});
    // Straight ahead: a yaw of 0 still goes through the small turn.
    placePlayer(0.0f, 0.0f, 100.0f);
    states->requestTalk(kPerson);
    ASSERT_EQ(states->depth(), 1u);
    callLog().clear();
    EXPECT_EQ(talkThrough(), 3);
    EXPECT_EQ(states->depth(), 0u) << "the last page closed the talk";
    // The order that matters: the turn before the pages, the restore after the end.
    Lines talkLines;
    for (const std::string& line : callLog())
        if (line.rfind("field", 0) == 0) talkLines.push_back(line);
    // The restore follows the finished line because it is sent by the destructor, after the stack
    // has decided to remove the state.
    EXPECT_EQ(talkLines, (Lines{"field talk 5 turn small", "field talk 5 page 0",
                                "field talk 5 page 1", "field talk 5 page 2", "field talk 5 end",
                                "field state finished FMStateTalk 41", "field talk 5 restore"}));
    EXPECT_EQ(bridges.started, std::vector<std::int32_t>{}) << "no talk event";
}

// A person calling out to the leader stops when the leader talks to it: its own balloon goes
// and only the talk's pages show.
TEST_F(FieldTalkStateTest, TheTalkEndsThePersonsCallOut) {
    FMNpc* person = personWith({"one", "two"});
    ASSERT_NE(person, nullptr);
    // A real brain instead of the probe, whose onTalkEnd only logs and clears a byte, so the
    // person's own end of the call-out runs here.
    person->setBrain(kBrainKindNpc, true);
    ASSERT_NE(person->brain, nullptr);
    FMCharacterCore* characters = elements.characterCore();
    characters->openTalkBalloon(kPerson);
    // Set by hand, as no frame has run in which the brain could have started the call-out itself.
    person->brain->talking = 1;
    ASSERT_EQ(characters->talkBalloons.count(kPerson), 1u);

    states->requestTalk(kPerson);
    ASSERT_EQ(states->depth(), 1u);
    EXPECT_EQ(characters->talkBalloons.count(kPerson), 0u) << "the call-out stayed open";
    EXPECT_EQ(talkThrough(), 2);
}

TEST_F(FieldTalkStateTest, ATalkBeforeEventThatKeepsTheTalkIsFollowedByThePagesAndTheAfterEvent) {
    // Event 1 comes before the talk with the person, event 2 after it.
    loadChecks({check(kElsewhere), check(kTalkBefore), check(kTalkAfter)});
    personWith({"one", "two"});
    states->requestTalk(kPerson);
    frame();
    // Record 0 waits for kElsewhere and does not match, so the talk-before event has index 1 and
    // the talk-after event index 2.
    EXPECT_EQ(bridges.started, std::vector<std::int32_t>{1});
    ASSERT_EQ(states->getCurrentStateType(), FMStateCore::kTypeEvent);
    EXPECT_EQ(states->lastRequest("requestEvent")->args, (std::vector<std::int32_t>{1, 0, 0}));
    // With the event on top the talk gets no update, however many frames pass.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(states->depth(), 2u) << "the talk waits below the event";

    states->popTop();  // the event has ended
    ASSERT_NE(talkOnTop(), nullptr);
    // The facing step was already chosen in the frame that started the event, so the talk goes on
    // from there and does not ask for the talk-before event again.
    EXPECT_EQ(talkOnTop()->pendingStep(), FMStateTalk::kStepFacing);
    callLog().clear();
    EXPECT_EQ(talkThrough(), 2) << "the talk goes on with its pages";
    EXPECT_EQ(bridges.started, (std::vector<std::int32_t>{1, 2}));
    ASSERT_EQ(states->getCurrentStateType(), FMStateCore::kTypeEvent);
    // The finished flag alone does not remove the talk: it lies below the event and leaves the
    // stack after its next update on top.
    EXPECT_EQ(states->depth(), 2u) << "finished, but below the after event";
    EXPECT_NE(std::find(callLog().begin(), callLog().end(), "field talk 5 page 1"),
              callLog().end());
    states->popTop();
    callLog().clear();
    frame();
    EXPECT_EQ(states->depth(), 0u) << "removed after its update on top";
    EXPECT_EQ(callLog().front(), "field state finished FMStateTalk 41");
}

TEST_F(FieldTalkStateTest, ATalkBeforeEventThatEndsTheTalkLeavesNoBalloonShopOrCameraReturn) {
    // The second record has its closing flag set, which is the only difference from a talk that
    // goes on after its event.
    loadChecks({check(kElsewhere), check(kTalkBefore, true)});
    useCamera();
    for (const bool shop : {false, true}) {
        SCOPED_TRACE(shop ? "shop" : "talk");
        // Kind 0 makes the same person a shop. The quest group gives it a linked record, so a talk
        // that wrongly went on would have something to show.
        personWith({"one"}, shop ? 0 : -1, 5);
        states->requestTalk(kPerson);
        frame();
        ASSERT_EQ(states->getCurrentStateType(), FMStateCore::kTypeEvent);
        EXPECT_TRUE(talkOnTop() == nullptr);
        // The shop starts its camera only when no talk-before event has begun.
        EXPECT_EQ(camera->person, nullptr) << "no camera for a talk with an event";
        states->popTop();
        callLog().clear();
        frame();
        EXPECT_EQ(states->depth(), 0u);
        ASSERT_FALSE(callLog().empty());
        // "abandoned" instead of "finished": the stack removed the state without letting it run to
        // its after step.
        EXPECT_EQ(callLog().front(), std::string("field state abandoned ") +
                                         (shop ? "FMStateShop 38" : "FMStateTalk 41"));
        // A turn, a page or a screen request in the log would mean that one of the later steps had
        // still run.
        for (const std::string& line : callLog()) {
            EXPECT_EQ(line.find("turn"), std::string::npos) << line;
            EXPECT_EQ(line.find("page"), std::string::npos) << line;
            EXPECT_EQ(line.find("request"), std::string::npos) << line;
        }
        EXPECT_TRUE(link.requests.empty());
        EXPECT_FALSE(camera->returning);
        EXPECT_FALSE(states->talkCameraReturning);
        resetPeople();
    }
}

TEST_F(FieldTalkStateTest, AChosenEventThatDoesNotStartLeavesTheTalkToItsPages) {
    loadChecks({check(kElsewhere), check(kTalkBefore), check(kTalkAfter)});
    // startEvent now records the event and answers false, so the talk takes the same way as with
    // no event.
    bridges.starts = false;
    personWith({"only"});
    states->requestTalk(kPerson);
    EXPECT_EQ(talkThrough(), 1);
    EXPECT_EQ(states->depth(), 0u);
    // Both events were asked for at their places in the talk, and neither held it up.
    EXPECT_EQ(bridges.started, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(states->requestCount("requestEvent"), 0) << "no event state waits for nothing";
}

TEST_F(FieldTalkStateTest, APersonWhoseRecordGivesNoPagesEndsTheTalkAtOnce) {
    // The record is another person's, and the person has no entry of its own today.
    FieldNpcData entry = Data::person(kPerson + 1, Data::message(700, -1, "not mine"));
    entry.isTalk = 1;
    data->addPerson(entry);
    const FMDataNpcManager& manager = data->apply();
    // The person has id 5 but points to the record of person 6, so the page builder finds nothing
    // for it to say.
    elements.characterCore()->addPerson(vantor::newObject<FMNpc>(
        kPerson, kMotionFWait, kBrainKindNpc, 0, -1, &manager.placements().back()));
    states->requestTalk(kPerson);
    // One frame each for the talk-before step, the facing, the speech that finds no pages, and the
    // after step.
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(states->depth(), 0u);
    Lines talkLines;
    for (const std::string& line : callLog())
        if (line.rfind("field", 0) == 0) talkLines.push_back(line);
    // No page line appears, yet the restore does: the placement can be talked to and begin had
    // given the person its event brain.
    EXPECT_EQ(talkLines, (Lines{"field talk 5 begin", "field state push FMStateTalk 41",
                                "field talk 5 turn none", "field talk 5 end",
                                "field state finished FMStateTalk 41", "field talk 5 restore"}));
}

// ---- the turn

TEST(FieldTalkTurn, TheAnglesChooseTheTurn) {
    struct Case {
        const char* name;
        float yaw;
        bool entryFlag;
        std::int32_t step;
    };
    // Both sides of the limit are tried: exactly 55 degrees is small even with the flag set, and
    // from 55.01 on the flag decides between the large turn and none.
    const Case cases[] = {
        {"straight ahead", 0.0f, false, FMStateTalk::kStepSmallTurn},
        {"exactly 55 degrees", FMStateTalk::kSmallTurnLimit, false, FMStateTalk::kStepSmallTurn},
        {"exactly -55 degrees", -FMStateTalk::kSmallTurnLimit, true, FMStateTalk::kStepSmallTurn},
        {"55.01 degrees", 55.01f * kDegree, false, FMStateTalk::kStepLargeTurn},
        {"-55.01 degrees", -55.01f * kDegree, false, FMStateTalk::kStepLargeTurn},
        {"55.01 degrees, the entry turns not", 55.01f * kDegree, true, FMStateTalk::kStepSpeech},
        {"behind", 3.1f, true, FMStateTalk::kStepSpeech},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FMStateTalk::turnStepFor(c.yaw, c.entryFlag), c.step) << c.name;
    }

    struct Yaw {
        Vector4 player;
        float facing;
        float yaw;
    };
    // The yaw grows from +z toward +x. A player at (100, 0, 100) is as far ahead as aside, which
    // gives 45 degrees, and once the person itself faces +x a player at x = 100 is straight ahead.
    const Yaw yaws[] = {
        {{0.0f, 0.0f, 100.0f, 0.0f}, 0.0f, 0.0f},
        {{100.0f, 0.0f, 0.0f, 0.0f}, 0.0f, 90.0f * kDegree},
        {{-100.0f, 0.0f, 0.0f, 0.0f}, 0.0f, -90.0f * kDegree},
        {{100.0f, 0.0f, 100.0f, 0.0f}, 0.0f, 45.0f * kDegree},
        {{100.0f, 0.0f, 0.0f, 0.0f}, 90.0f * kDegree, 0.0f},  // the person faces +x
        {{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, 0.0f},               // one place: no angle
    };
    for (const Yaw& y : yaws) {
        EXPECT_NEAR(FMStateTalk::yawToward({0.0f, 0.0f, 0.0f, 0.0f}, y.facing, y.player), y.yaw,
                    1e-4f)
            << y.player.x << " " << y.player.z << " facing " << y.facing;
    }

    struct Pitch {
        float personHead;
        float playerHead;
        float pitch;
    };
    // The heights are set against the fixed distance of 100: 30 gives atan(0.3), and 200 gives
    // atan(2), about 63 degrees, which lies past the limit of 35.
    const Pitch pitches[] = {
        {0.0f, 0.0f, 0.0f},
        {30.0f, 0.0f, 0.29145679f},   // atan(0.3): looking up
        {0.0f, 30.0f, -0.29145679f},  // looking down
        {200.0f, 0.0f, FMStateTalk::kPitchLimit},
        {0.0f, 200.0f, -FMStateTalk::kPitchLimit},
    };
    for (const Pitch& p : pitches) {
        EXPECT_NEAR(FMStateTalk::pitchToward(p.personHead, p.playerHead), p.pitch, 1e-5f)
            << p.personHead << " " << p.playerHead;
    }
    // Compared exactly and not within a tolerance, because a limited pitch is the constant itself
    // and not a computed value.
    EXPECT_EQ(FMStateTalk::pitchToward(500.0f, 0.0f), FMStateTalk::kPitchLimit) << "exactly";
}

// The person stands at the origin facing +z; where the player stands and what the person does
// decide the list sent.
TEST_F(FieldTalkStateTest, TheTurnListsAreSentWordForWord) {
    struct Case {
        const char* name;
        Vector4 player;
        std::int32_t personMotion;
        std::int32_t entryTalkMotion;
        std::uint8_t entryTurnFlag;
        std::vector<Words> lists;
    };
    // The words 26 and 16 are the angles cut to whole degrees: 50 aside at 100 ahead is atan(0.5)
    // or 26.57, and 30 in height is atan(0.3) or 16.70. The mirrored place gives -26 and -16. A
    // person seated or in another motion keeps the 26, but its pitch is 0.
    const Case cases[] = {
        // 26.57 degrees aside, the player's head 30 below: pitch 16.70 degrees.
        {"small, standing",
         {50.0f, -30.0f, 100.0f, 0.0f},
         kMotionFWait,
         -1,
         0,
         {{0x7300000b, 5, 52, 1, 1, 30, 0x73000035, 5, 16, 26, 0, 40, 1, 0x73000037, 5, 0x70000003,
           5, kEnd}}},
        {"small, the entry's talk motion, looking down to the player",
         {-50.0f, 30.0f, 100.0f, 0.0f},
         kMotionFWait,
         60,
         0,
         {{0x7300000b, 5, 60, 1, 1, 30, 0x73000035, 5, -16, -26, 0, 40, 1, 0x73000037, 5,
           0x70000003, 5, kEnd}}},
        {"small, seated",
         {50.0f, -30.0f, 100.0f, 0.0f},
         FMStateTalk::kMotionSitDown,
         60,
         0,
         {{0x7300000b, 5, 51, 0, 0, 30, 0x73000035, 5, 0, 26, 0, 40, 1, 0x73000037, 5, 0x70000003,
           5, kEnd}}},
        {"small, in another motion",
         {50.0f, -30.0f, 100.0f, 0.0f},
         60,
         -1,
         0,
         {{0x7300000b, 5, 52, 1, 1, 30, 0x73000035, 5, 0, 26, 0, 40, 1, 0x73000037, 5, 0x70000003,
           5, kEnd}}},
        {"large",
         {100.0f, 0.0f, 0.0f, 0.0f},
         kMotionFWait,
         -1,
         0,
         {{0x73000005, 5,          52, 0,  10,         0x7300001b, 5,          3,  1,  1,
           0,          0,          0,  30, 1,          0x7300000b, 5,          52, 1,  1,
           20,         0x73000003, 5,  15, 0x70000003, 5,          0x70000001, 5,  15, kEnd}}},
        {"large, seated",
         {0.0f, 0.0f, -100.0f, 0.0f},
         FMStateTalk::kMotionSitDown,
         -1,
         0,
         {{0x73000005, 5,          52, 0,  10,         0x7300001b, 5,          3,  1,  1,
           0,          0,          0,  30, 1,          0x7300000b, 5,          51, 0,  0,
           20,         0x73000003, 5,  15, 0x70000003, 5,          0x70000001, 5,  15, kEnd}}},
        {"none: the entry turns not", {100.0f, 0.0f, 0.0f, 0.0f}, kMotionFWait, -1, 1, {}},
    };
    // In the last list the first 5 is the person and the second is kBrainKindDefault, which
    // happens to have the same value. The 48 is the idle motion given by personWith.
    const std::vector<Words> restore{{0x73000035, 5, 0, 0, 0, 40, 1, kEnd},
                                     {0x73000037, 5, kEnd},
                                     {0x7300000b, 5, 48, 0, 0, 30, kEnd},
                                     {0x73000003, 5, 30, kEnd},
                                     {0x71000009, 5, 5, kEnd}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FMNpc* person = personWith({"one"});
        ASSERT_NE(person, nullptr);
        // The entry is changed in place, so the talk, which looks up the entry by itself, reads
        // the new motion and flag too.
        FieldNpcData* entry = const_cast<FieldNpcData*>(person->placement);
        entry->talkMotionTag = c.entryTalkMotion;
        entry->noLookFlag = c.entryTurnFlag;
        person->motionTag = c.personMotion;
        placePlayer(c.player.x, c.player.y, c.player.z);
        link.commands.clear();
        states->requestTalk(kPerson);
        // Talk-before, facing, turn and speech take a frame each. The case without a turn reaches
        // the speech in the third frame and stays there.
        for (int i = 0; i < 4; ++i) frame();
        ASSERT_NE(talkOnTop(), nullptr);
        EXPECT_EQ(talkOnTop()->step(), FMStateTalk::kStepSpeech);
        EXPECT_EQ(link.commands, c.lists);
        // Emptied between the two comparisons, so the turn's list is not counted among those sent
        // when the state is destroyed.
        link.commands.clear();
        states->popTop();
        EXPECT_EQ(link.commands, restore) << "the restore lists at the end";
        resetPeople();
    }
}

TEST_F(FieldTalkStateTest, TheTurnsWaitForThePersonsCommandQueue) {
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "large" : "small");
        FMNpc* person = personWith({"one"});
        ASSERT_NE(person, nullptr);
        // At 100 to the side the angle is 90 degrees and the turn is large; at 100 ahead it is 0
        // and the turn is small.
        placePlayer(large ? 100.0f : 0.0f, 0.0f, large ? 0.0f : 100.0f);
        // No one works off this command in the test, so the person's queue stays filled until it
        // is cleared below.
        person->event.queue.push(EventCommand{0x73000003, kPerson, 15});
        states->requestTalk(kPerson);
        // The turn step is entered in the third frame, and two more frames must not move it on.
        // With an empty queue the speech would have begun by the fourth.
        for (int i = 0; i < 5; ++i) frame();
        ASSERT_NE(talkOnTop(), nullptr);
        EXPECT_EQ(talkOnTop()->step(),
                  large ? FMStateTalk::kStepLargeTurn : FMStateTalk::kStepSmallTurn);
        person->event.queue.clear();
        frame();
        EXPECT_EQ(talkOnTop()->pendingStep(), FMStateTalk::kStepSpeech);
        states->popTop();
        resetPeople();
    }
}

// ---- the counters

TEST_F(FieldTalkStateTest, TheShopWaitsForTheCameraMovesStartedOnlyWithoutAnEvent) {
    useCamera();
    personWith({"welcome"}, 0);
    placePlayer(0.0f, 0.0f, 100.0f);
    states->requestTalk(kPerson);
    FMStateTalk* shop = talkOnTop();
    ASSERT_NE(shop, nullptr);
    frame();
    EXPECT_EQ(camera->person, elements.characterCore()->findPerson(kPerson));
    EXPECT_TRUE(camera->isMoving());
    // The talk camera has taken over from the field camera, whose selection was 0 before.
    EXPECT_EQ(controller.getAreaSelection(), -1);
    int frames = 1;
    while (camera->isMoving() && frames < 100) {
        // The shop stays in its first step as long as the camera moves, so the person is not
        // turned before the view is in place.
        EXPECT_EQ(shop->pendingStep(), FMStateTalk::kStepTalkBefore) << frames;
        frame();
        ++frames;
    }
    // Half a second at 60 frames a second is 30 frames, and one more starts the moves. The
    // tolerance of one frame allows for the rounding of the summed frame times.
    EXPECT_NEAR(frames, 31, 1) << "0.5 s of moves";
    EXPECT_EQ(shop->pendingStep(), FMStateTalk::kStepFacing) << "on as the moves ended";
}

TEST_F(FieldTalkStateTest, TheCountersOpenTheirScreensWithTheLinkedRecordAndWait) {
    struct Case {
        std::int32_t kind;
        std::int32_t type;
        std::int32_t layer;
        FieldModeRequest::Form form;
        std::int32_t shopId;
    };
    // The shop is opened with the person's id as its shop id, the quest counter without one. Both
    // are handed the person's linked record.
    const Case cases[] = {
        {2, 18, FieldModeRequest::kOwnLayer, FieldModeRequest::kSetShop, kPerson},
        {7, 33, 0, FieldModeRequest::kTypeConstructor, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        FMNpc* person = personWith({"welcome"}, c.kind, 9);
        ASSERT_NE(person, nullptr);
        const FieldNpcMessage* linked = FMStateTalk::linkedRecordOf(person);
        ASSERT_NE(linked, nullptr);
        EXPECT_EQ(linked->mesTag, 700);
        sound.setEnabled(true);
        link.requests.clear();
        link.soundsOnAtRequest.clear();
        states->requestTalk(kPerson);
        // At most four frames: talk-before, facing, turn, and the step that opens the screen. No
        // talk camera is set up here, so the shop does not wait for one.
        for (int i = 0; i < 4 && link.requests.empty(); ++i) frame();
        ASSERT_EQ(link.requests.size(), 1u);
        const FieldModeRequest& r = link.requests.front();
        EXPECT_EQ(r.type, c.type);
        EXPECT_EQ(r.layer, c.layer);
        EXPECT_EQ(r.form, c.form);
        EXPECT_EQ(r.shopId, c.shopId);
        // The record travels as its address in an integer, so equality here means the very same
        // record and not one with the same contents.
        EXPECT_EQ(r.subject, reinterpret_cast<std::intptr_t>(linked));
        // The sounds were still on when the request came in and are off right after it, so the
        // counter turns them off only once its screen has been asked for.
        EXPECT_EQ(link.soundsOnAtRequest, std::vector<bool>{true}) << "carried out, then";
        EXPECT_FALSE(sound.isEnabled()) << "the field sounds off";
        const FMStateTalk* counter = talkOnTop();
        ASSERT_NE(counter, nullptr);
        EXPECT_TRUE(counter->drawsBalloon()) << "the empty balloon of the screen step";
        // The shop's synthesis screen keeps it waiting too.
        link.open.erase(c.type);
        link.open.insert(21);
        frame();
        ASSERT_EQ(talkOnTop(), counter);
        // Mode 21 alone holds the shop in its screen step. The quest counter waits for its own
        // mode only and has already gone on to the after step.
        EXPECT_EQ(counter->pendingStep(),
                  c.type == 18 ? FMStateTalk::kStepSpeech : FMStateTalk::kStepAfter);
        if (c.type == 18) {
            frame();
            EXPECT_EQ(counter->pendingStep(), FMStateTalk::kStepSpeech) << "still waiting";
        }
        link.open.clear();
        // One frame notices that the screen has closed and the next runs the after step, which
        // removes the state.
        for (int i = 0; i < 3 && states->depth() > 0; ++i) frame();
        EXPECT_EQ(states->depth(), 0u);
        EXPECT_EQ(states->requestCount("requestNpcDelivery"), 0) << "a counter never delivers";
        resetPeople();
    }
    EXPECT_EQ(player->costumeRefreshes, 2) << "the costume read after each screen";
}

// ---- after the talk

TEST_F(FieldTalkStateTest, AfterAPlainTalkComesTheAfterEventElseTheDelivery) {
    struct Case {
        const char* name;
        std::int32_t questGroup;
        bool afterEvent;
        std::int32_t deliveries;
    };
    const Case cases[] = {
        {"a delivery entry", 9, false, 1},
        {"a delivery entry and an after event", 9, true, 0},
        {"no delivery entry", -1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is loaded in both cases, because the records of the case before would
        // otherwise stay in force.
        if (c.afterEvent)
            loadChecks({check(kElsewhere), check(kTalkAfter)});
        else
            loadChecks({});
        personWith({"one"}, -1, c.questGroup);
        // The state core adds up its requests over the whole test, so each case compares the
        // difference.
        const std::int32_t before = states->requestCount("requestNpcDelivery");
        const std::int32_t events = states->requestCount("requestEvent");
        states->requestTalk(kPerson);
        // Ends when the stack is empty or an after event is on top, whichever comes first.
        talkThrough(200);
        EXPECT_EQ(states->requestCount("requestNpcDelivery") - before, c.deliveries);
        if (c.deliveries > 0) {
            // The delivery is asked for with message 700, the first of the chain and the one that
            // carries the quest group.
            EXPECT_EQ(states->lastRequest("requestNpcDelivery")->args, Words{700});
        }
        EXPECT_EQ(states->requestCount("requestEvent") - events, c.afterEvent ? 1 : 0);
        while (states->depth() > 0) states->popTop();
        resetPeople();
    }
    EXPECT_EQ(player->costumeRefreshes, 0) << "a plain talk keeps the costume";
}

TEST_F(FieldTalkStateTest, AnAfterEventThatEndsTheTalkRemovesItBeforeItsNextUpdate) {
    loadChecks({check(kElsewhere), check(kTalkAfter, true)});
    personWith({"one"});
    states->requestTalk(kPerson);
    talkThrough(200);
    // The talk has run its after step and now lies below the event it started.
    ASSERT_EQ(states->depth(), 2u);
    states->popTop();
    callLog().clear();
    frame();
    EXPECT_EQ(states->depth(), 0u);
    // With an event that lets the talk go on this line would read "finished"; the closing flag has
    // the state removed before it gets another update.
    EXPECT_EQ(callLog().front(), "field state abandoned FMStateTalk 41");
}

// ---- draw

TEST_F(FieldTalkStateTest, TheBalloonIsDrawnOnlyWhileTheSpeechStepRuns) {
    personWith({"one", "two"});
    placePlayer(0.0f, 0.0f, 100.0f);
    states->requestTalk(kPerson);
    std::vector<std::int32_t> drawnIn;
    std::vector<std::int32_t> notDrawnIn;
    for (int i = 0; i < 600 && states->depth() > 0; ++i) {
        const FMStateTalk* talk = talkOnTop();
        const bool waiting =
            talk->step() == FMStateTalk::kStepSpeech && talk->balloon()->isWaitingForButton();
        frame(waiting);
        // The state has just been destroyed in this frame, so there is no step left to read.
        if (states->depth() == 0) break;
        (talkOnTop()->drawsBalloon() ? drawnIn : notDrawnIn).push_back(talkOnTop()->step());
    }
    ASSERT_FALSE(drawnIn.empty());
    EXPECT_EQ(std::set<std::int32_t>(drawnIn.begin(), drawnIn.end()),
              std::set<std::int32_t>{FMStateTalk::kStepSpeech});
    // The after step is missing from the set on purpose: the frame that runs it also removes the
    // state, so it cannot be seen from outside.
    EXPECT_EQ(std::set<std::int32_t>(notDrawnIn.begin(), notDrawnIn.end()),
              (std::set<std::int32_t>{FMStateTalk::kStepTalkBefore, FMStateTalk::kStepFacing,
                                      FMStateTalk::kStepSmallTurn}));
}

// ---- the destructors

TEST_F(FieldTalkStateTest, TheShopsCameraReturnsOnlyWithoutTalkEventOrRunningEvent) {
    useCamera();
    struct Case {
        const char* name;
        bool afterEvent;
        bool eventRuns;
        bool returns;
    };
    const Case cases[] = {
        {"plain", false, false, true},
        {"an after event asked for", true, false, false},
        {"an event running", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.afterEvent)
            loadChecks({check(kElsewhere), check(kTalkAfter)});
        else
            loadChecks({});
        // The camera and the state core are shared by the three cases, so the marks of the case
        // before are cleared.
        camera->returning = false;
        states->talkCameraReturning = false;
        personWith({"welcome"}, 0);
        placePlayer(0.0f, 0.0f, 100.0f);
        states->requestTalk(kPerson);
        // The camera's moves take about 31 frames and the steps up to the screen a few more, so 60
        // are enough.
        for (int i = 0; i < 60 && link.requests.empty(); ++i) frame();
        ASSERT_FALSE(link.requests.empty());
        link.requests.clear();
        // The screen counts as closed from here on, which lets the shop go on to its after step.
        link.open.clear();
        auto runner = std::make_unique<EventRunner>(nullptr);
        link.runner = runner.get();
        if (c.eventRuns) {
            EventStartParam param;
            param.eventIndex = 3;
            // A running event is enough to keep the camera from returning, even one that has
            // nothing to do with this talk.
            ASSERT_TRUE(runner->pushEvent(vantor::newObject<Event>(param, runner.get()), 0));
        }
        std::int32_t ideas = recipeIdeaEvaluations();
        callLog().clear();
        for (int i = 0; i < 10 && states->depth() > 0; ++i) {
            if (states->getCurrentStateType() == FMStateCore::kTypeEvent) {
                states->popTop();
                // The count starts again once the event has gone, so only what the shop's removal
                // adds is measured.
                ideas = recipeIdeaEvaluations();
            }
            if (states->depth() > 0) frame();
        }
        EXPECT_EQ(states->depth(), 0u);
        EXPECT_EQ(camera->returning, c.returns);
        EXPECT_EQ(states->talkCameraReturning, c.returns);
        // The shop's own destructor runs first and then that of the talk state below it, and each
        // evaluates the ideas once.
        EXPECT_EQ(recipeIdeaEvaluations() - ideas, 2) << "the shop's and the talk's";
        EXPECT_NE(std::find(callLog().begin(), callLog().end(), "calendar shown"), callLog().end());
        // The link only points to the runner, so the pointer is cleared before the runner is
        // destroyed.
        link.runner = nullptr;
        runner.reset();
        resetPeople();
    }
}

TEST_F(FieldTalkStateTest, TheRoadOfOneShopTalkFrameByFrame) {
    useCamera();
    personWith({"welcome"}, 0, 9);
    placePlayer(0.0f, 0.0f, 100.0f);
    states->requestTalk(kPerson);
    EXPECT_EQ(callLog(), (Lines{"field talk 5 begin", "player motion 47", "endLookAt paused 1",
                                "person brain replaced", "stopVoice 1", "calendar hidden",
                                "field state push FMStateShop 38"}));
    struct Frame {
        const char* what;
        std::int32_t pending;  // the step after the frame; -1 the state gone
        Lines log;
    };
    ASSERT_NE(FMStateTalk::linkedRecordOf(elements.characterCore()->findPerson(kPerson)), nullptr);
    // One entry a frame, with what the frame must log. In the last one the shop's destructor comes
    // first and shows the calendar; the talk's destructor then sends its five restore lists and
    // deletes the balloon, whose voice stops last.
    const Frame road[] = {
        {"step 0 starts the camera", 0, {}},
        {"the camera moves", 0, {}},
        {"the camera arrived", 1, {}},
        {"step 1 faces and chooses", 2, {"player motion 52", "field talk 5 turn small"}},
        {"step 2 turns the person", 4, {"commands 7300000b"}},
        {"step 4 opens the shop", 4, {"request 18 layer -1"}},
        {"the shop is open", 4, {}},
        {"the shop has closed", 5, {}},
        {"step 5 ends the talk",
         -1,
         {"field talk 5 end", "field state finished FMStateShop 38", "calendar shown",
          "field talk 5 restore", "commands 73000035", "commands 73000037", "commands 7300000b",
          "commands 73000003", "commands 71000009", "stopVoice 0"}},  // the balloon's voice
    };
    for (const Frame& f : road) {
        SCOPED_TRACE(f.what);
        callLog().clear();
        // The screen is closed just before this entry's frame, so the shop notices it in that
        // frame.
        if (std::string(f.what) == "the shop has closed") link.open.clear();
        // With frames of a quarter of a second the camera's half second takes two frames after the
        // one that starts it, which keeps the table short.
        frame(false, 0.25f);
        EXPECT_EQ(callLog(), f.log);
        const FMStateTalk* shop = talkOnTop();
        EXPECT_EQ(shop != nullptr ? shop->pendingStep() : -1, f.pending);
    }
    EXPECT_EQ(player->costumeRefreshes, 1);
    EXPECT_EQ(elements.characterCore()->findPerson(kPerson)->talked, 1);
    EXPECT_TRUE(states->talkCameraReturning) << "the camera goes back";
    EXPECT_EQ(player->brain->halted, 0) << "brains resumed";
    camera->update(0.5f);
    EXPECT_FALSE(states->talkCameraReturning) << "and arrives";
    // The selection set in useCamera is back, so the field camera has its view again.
    EXPECT_EQ(controller.getAreaSelection(), 0);
}

// ---- over a field world

class FieldCounterWorldTest : public fm_world_test::WorldTest {
protected:
    // A person without a people record (nothing to restore) in the world's character core.
    FMNpc* addPerson(FMWorld& w) {
        auto* person =
            vantor::newObject<FMNpc>(kPerson, kMotionFWait, kBrainKindNpc, 0, -1, nullptr);
        EXPECT_NE(person, nullptr);
        w.elementCore()->characterCore()->addPerson(person);
        return person;
    }
    static bool noted(const FMWorld& w, const std::string& line) {
        // Held in a local variable, so both ends of the search surely belong to the same list.
        const Lines lines = w.calls.lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(FieldCounterWorldTest, TheCountersPutTheMinimapAndTheCalendarAwayAndBack) {
    FMWorld& w = makeWorld();
    w.currentMap = fm_world_test::kPlainMap;
    w.calendarHudSet = true;
    FMMinimap* minimap = w.minimap();
    ASSERT_NE(minimap, nullptr);
    addPerson(w);
    for (const bool quest : {false, true}) {
        SCOPED_TRACE(quest ? "quest" : "shop");
        // Set again in each round, so the second counter also starts from a visible minimap.
        minimap->setShown(true);
        ASSERT_TRUE(minimap->isShown());
        if (quest) {
            // The counters are asked for directly, because requestTalk refuses a person without a
            // record.
            states->requestQuest(kPerson);
        } else {
            states->requestShop(kPerson);
        }
        EXPECT_FALSE(minimap->isShown());
        EXPECT_TRUE(w.talkHudHidden);
        // Drops the calls noted so far, so a line found afterwards can only come from the step in
        // between.
        forget();
        // The world sets the calendar in its own update, so hiding it once would not last. Its
        // update has to respect talkHudHidden.
        w.update(kFrame);
        EXPECT_TRUE(noted(w, "calendar shown 0")) << "the world keeps the calendar hidden";
        forget();
        states->popTop();
        EXPECT_TRUE(minimap->isShown());
        EXPECT_FALSE(w.talkHudHidden);
        EXPECT_TRUE(noted(w, "calendar style field")) << "shown again for the map";
        forget();
        w.update(kFrame);
        EXPECT_TRUE(noted(w, "calendar shown 1"));
    }
}

TEST_F(FieldCounterWorldTest, QueuedWorldEventsKeepTheCameraFromReturning) {
    FMWorld& w = makeWorld();
    CameraCFieldMap controller;
    ASSERT_NE(w.talkCamera(), nullptr);
    w.talkCamera()->setController(&controller);
    addPerson(w);
    // The round with a queued event comes second, because the test does not empty the queue
    // afterwards.
    for (const bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "queued" : "none");
        w.talkCamera()->returning = false;
        states->talkCameraReturning = false;
        states->requestShop(kPerson);
        states->update(kFrame);  // step 0 starts the camera
        if (queued) w.queueProgramEvent(7);
        // The destructor makes the choice here, so no after step is needed: the state is removed
        // right after the frame that started the camera.
        states->popTop();
        EXPECT_EQ(w.talkCamera()->returning, !queued);
        EXPECT_EQ(states->talkCameraReturning, !queued);
    }
    // The controller is local to this test and the world lives longer, so the camera must let go
    // of it before the function ends.
    w.talkCamera()->setController(nullptr);
}

TEST_F(FieldCounterWorldTest, OnTownMapsThePersonsFixedPoseDoesNotHoldTheTurn) {
    FMWorld& w = makeWorld();
    FMNpc* person = addPerson(w);
    ASSERT_NE(person, nullptr);
    person->fixedPose = 1;
    // The town is searched for by its kind and not named, taking the first map from 1 on whose
    // kind is 19 to 21. The test fails if there is none.
    std::int32_t town = -1;
    for (std::int32_t map = 1; map < FMWorld::kMapCount && town == -1; ++map)
        if (FMDataInfomation::isFieldMapKind19to21(map)) town = map;
    ASSERT_NE(town, -1);
    // The plain map has to be of another kind, or both rounds would test the same branch.
    ASSERT_FALSE(FMDataInfomation::isFieldMapKind19to21(fm_world_test::kPlainMap));
    for (const std::int32_t map : {fm_world_test::kPlainMap, town}) {
        w.overrideMap = map;
        states->requestShop(kPerson);
        const auto* shop = dynamic_cast<const FMStateTalk*>(states->top());
        ASSERT_NE(shop, nullptr);
        // begin has already decided this when the request returns, so no frame is run. On the town
        // map the fixed pose of 1 is ignored and noTurn stays false.
        EXPECT_EQ(shop->noTurn(), map != town) << map;
        states->popTop();
    }
    w.overrideMap = -1;
}

}  // namespace
}  // namespace fm_state_talk_test
