// The calendar over the field: the question and its answers, the menu's request in both modes,
// the sleep event after a change of the clock, the field sounds, and the question without its
// choice group.
#include "field/state/fm_state_calendar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/framework/framework.h"
#include "app/framework/last_location.h"
#include "app/framework/now_loading.h"
#include "app/input/scripted_pad_test_support.h"
#include "data/tables/system_messages.h"
#include "event/trigger/event_check_table.h"
#include "event/trigger/event_trigger_groups.h"
#include "field/state/fm_state_gimmick_test_support.h"
#include "field/world/field_trace.h"
#include "field/world/fm_world_test_support.h"
#include "platform/win32/win32.h"
#include "save/state/event_bridge_services.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "testing/balloon_select_writer.h"
#include "testing/event_check_writer.h"
#include "ui/text/jtext_test_support.h"
#include "widgets/balloon/talk_message.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"
#include "widgets/choice/balloon_select_test_support.h"

namespace fm_state_calendar_test {
namespace {

using Lines = std::vector<std::string>;
using fm_state_gimmick_test_support::BottomState;
using fm_state_gimmick_test_support::QuietIndicator;
using fm_state_gimmick_test_support::StartingBridges;

constexpr float kFrame = 1.0f / 60.0f;
// The condition put in the fixture's third event record, which makes that record the one the sleep
// trigger finds.
constexpr std::int32_t kSleepMix = 0x700000BB;
constexpr std::int32_t kGimmick = 12;

// Static storage because the trace hook is a plain function pointer and cannot carry the fixture
// along. The lines outlive a test, so SetUp clears them.
Lines& traceLines() {
    static Lines lines;
    return lines;
}
void keepTrace(const std::string& line) {
    // rfind with position 0 matches only at the start of the line, so traces of other parts of the
    // field are dropped. The cap of 256 bounds the list if a state should trace every frame.
    if (line.rfind("field calendar", 0) == 0 && traceLines().size() < 256)
        traceLines().push_back(line);
}
// Not cleared by SetUp: the test that installs the hook empties it for each of its cases.
Lines& debugLines() {
    static Lines lines;
    return lines;
}
void keepDebug(const char* text) {
    if (debugLines().size() < 256) debugLines().emplace_back(text != nullptr ? text : "");
}

// The field mode as the state sees it: each request kept with whether the field sounds were on;
// its screen stays open until the test closes it.
class CalendarLink : public fm_world_test::RecordingLink {
public:
    // The type counts as open as soon as this returns, so updateMenu finds the menu open at its
    // first poll. The sound flag is sampled inside the call, which would show sounds switched off
    // just before the request; a missing sound core is kept as off.
    void requestModeNow(const FieldModeRequest& request) override {
        requests.push_back(request);
        const FMSoundCore* sound = FMSoundCore::instance();
        soundsOnAtRequest.push_back(sound != nullptr && sound->isEnabled());
        open.insert(request.type);
    }
    // Answers from `open` alone, so a test closes the menu by clearing that set.
    bool hasMode(std::int32_t type) override { return open.count(type) != 0; }

    std::set<std::int32_t> open;
    std::vector<FieldModeRequest> requests;
    // Parallel to `requests`: one entry per request, in the same order. A test that reads it over
    // several cases has to clear both.
    std::vector<bool> soundsOnAtRequest;
};

// Runs the calendar state on a real state stack and world, with a scripted pad for the player and
// CalendarLink in place of the field mode. A bottom state lies under the calendar, so depth 2
// means the calendar is running, depth 1 that it has left, and an event started by it comes on
// top. The cases in one test share this fixture, so each loop resets the requests, the started
// events or the clock that it checks. What the state did is read from the link, the bridges, the
// trace lines and the logged list calls.
class CalendarTest : public fm_world_test::WorldTest {
protected:
    // Before any graphics system exists, so that no indicator thread starts.
    CalendarTest() { framework.setNowLoadingDrawer(indicator); }
    ~CalendarTest() override { framework.setNowLoadingDrawer(nullptr); }

    void SetUp() override {
        WorldTest::SetUp();
        // A failed ASSERT in the base's SetUp returns from that function only, so it has to be
        // checked before going on.
        if (HasFatalFailure()) return;
        setFieldModeLink(&link);
        link.runner = runner.get();
        setEventBridgeServices(&bridges);
        resetEventProgress();
        setEventCheckSuppressed(false);
        // Day 3 at 10:00 is the starting point the clock cases are written against.
        setCalendarDay(3);
        setClockTime(10, 0);
        // Event 2 answers the sleep trigger; its record would end the state that asked.
        z64test::EventCheckRecordSpec answering = z64test::eventCheckRecord(5, {{kSleepMix}});
        answering.closeFlag = 1;
        const z64test::EventCheckRecordSpec idle = z64test::eventCheckRecord(5, {{0x700000C9}});
        // The two idle records come first so that the answering one has index 2, which cannot be
        // mistaken for a zero default. The file must be written before the tables are loaded
        // below.
        writeFile("Event/eventCheck/EventCheckDataAll.ecd",
                  z64test::eventCheckFile({idle, idle, answering}));
        // Drops whatever tables exist, so that the load reads the file just written.
        releaseEventCheckTables();
        ASSERT_TRUE(createEventCheckTables());
        ASSERT_TRUE(loadEventCheckTable());
        // The two empty groups hold places 1 and 2, so that the calendar's entries land at index
        // 3, the value of kChoiceGroup.
        choiceGroups({{"Yes", "No"}, {}, {}, {"Open the calendar", "Not now"}});
        // The table lives on the fixture's heaps: made here, gone before them.
        vantor::SystemMessageTables::destroy();
        std::vector<vantor::SystemMessage>& messages =
            vantor::SystemMessageTables::instance()->messages;
        // The message number is the index into this vector, so 542 elements are needed for number
        // 541 to exist.
        messages.resize(FMStateCalendar::kQuestionMessage + 1);
        messages[FMStateCalendar::kQuestionMessage].text = "Look at the calendar?";
        balloon_select_test::copyChoiceListUi(folder);
        pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
        makeWorld();
        sound->setEnabled(true);
        // Gives the stack its depth of 1 before any calendar is requested.
        states->pushBegun(new BottomState());
        forget();
        traceLines().clear();
        // The hooks go in last, so that the trace and call lists start with what the test itself
        // does.
        setFieldTraceHook(&keepTrace);
        setBalloonCallLog(&listCalls);
    }
    // The hooks are removed first, so that nothing is logged while the rest is taken down. The
    // states are destroyed before the pad, the choice groups and the message tables they may still
    // use.
    void TearDown() override {
        setBalloonCallLog(nullptr);
        setFieldTraceHook(nullptr);
        FMStateCore::destroy();
        // destroy leaves `states` pointing at a dead object, so a fresh core is made before the
        // base's TearDown runs.
        states = FMStateCore::create();
        pad.reset();
        resetBalloonSelectData();
        vantor::SystemMessageTables::destroy();
        releaseEventCheckTables();
        resetEventProgress();
        setLastLocation(0, 0, 0);
        setEventBridgeServices(nullptr);
        WorldTest::TearDown();
    }

    // Creates the missing folders below the fixture's folder and replaces a file of the same name,
    // which lets a test swap the choice groups halfway.
    void writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::filesystem::path file = folder / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // The loaded groups are reset first, so that the load takes the new file. The ASSERT leaves
    // only this helper; the calling test goes on after a failure.
    void choiceGroups(const std::vector<std::vector<std::string>>& groups) {
        writeFile("Event/balloonsel/balloonseldata.bsb", z64test::balloonSelectGroupsFile(groups));
        resetBalloonSelectData();
        ASSERT_TRUE(loadBalloonSelectData());
    }

    // A frame with the logical button pressed (0: none).
    void frame(std::uint32_t button = 0) {
        // Samples the pad exactly once per frame, by press or by poll, before the states read it.
        if (button != 0)
            pad->press(button);
        else
            pad->poll();
        states->input(kFrame);
        states->update(kFrame);
        states->draw();
    }
    // The cursor one entry down.
    void cursorDown() {
        // DirectInput gives the hat in hundredths of a degree clockwise from up, so 18000 is down
        // and all bits set is centred. The hat is centred right after the poll, so this frame
        // still sees it down and the closing frame() sees it let go, which makes one cursor move.
        dinput::Hardware::setHat(pad->pad, 18000);
        pad->poll();
        dinput::Hardware::setHat(pad->pad, 0xFFFFFFFFu);
        states->input(kFrame);
        states->update(kFrame);
        states->draw();
        frame();
    }
    // Null when another state, such as a started event, is on top. It is looked up anew at every
    // use because the state is deleted when it leaves.
    const FMStateCalendar* calendar() const {
        return dynamic_cast<const FMStateCalendar*>(states->top());
    }
    // Frames (at most 6) until the menu is asked for; false when it is not.
    bool framesUntilMenu() {
        // Stops early when the depth is no longer 2, as after a declined question. The caller must
        // have cleared link.requests, or an older request would count at once.
        for (int i = 0; i < 6 && link.requests.empty() && states->depth() == 2; ++i) frame();
        return !link.requests.empty();
    }
    // The menu closes; the frames until the state has left (at most 5).
    int framesToLeave() {
        // Counts from 1: a result of 1 means the state left in the first frame after the menu
        // closed, and -1 that it was still there after five.
        link.open.clear();
        for (int n = 1; n <= 5; ++n) {
            frame();
            if (states->depth() == 1) return n;
        }
        return -1;
    }

    QuietIndicator* indicator = new QuietIndicator();  // the framework's
    vantor::VNFramework framework;
    CalendarLink link;
    StartingBridges bridges;
    vantor::jtext_test::ScopedAsciiFontTables fonts;
    std::unique_ptr<scripted_pad::ScopedScriptedPad> pad;
    Lines listCalls;
};

// ---- The question -------------------------------------------------------------------------

TEST_F(CalendarTest, TheQuestionAsksAndOnlyTheFirstEntryOpensTheMenu) {
    struct Case {
        const char* name;
        bool down;             // the cursor moved to the second entry first
        std::uint32_t button;  // decide or cancel
        bool opens;
    };
    const Case cases[] = {
        {"the first entry", false, scripted_pad::kConfirm, true},
        {"the second entry", true, scripted_pad::kConfirm, false},
        {"cancel", false, scripted_pad::kCancel, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases run on one fixture, so the requests, the started events and the clock are put
        // back before the state takes its baseline.
        link.requests.clear();
        bridges.started.clear();
        setClockTime(10, 0);
        states->requestCalendar(kGimmick);
        ASSERT_EQ(states->depth(), 2u);
        ASSERT_NE(calendar(), nullptr);
        EXPECT_EQ(calendar()->type(), FMStateCore::kTypeCalendar);
        EXPECT_EQ(calendar()->gimmickId, kGimmick);
        const TalkMessage* question = calendar()->question();
        const BalloonSelect* list = calendar()->choiceList();
        ASSERT_NE(question, nullptr);
        ASSERT_NE(list, nullptr);
        // Lets the step be entered and the list become ready before its contents are read and a
        // button is pressed.
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_EQ(question->messageNumber(), FMStateCalendar::kQuestionMessage);
        EXPECT_EQ(list->options(), (Lines{"Open the calendar", "Not now"}));
        EXPECT_EQ(list->placement(), BalloonSelect::PLACE_BALLOON);
        if (c.down) cursorDown();

        // Time passes while the question is open: a declined question still runs nothing.
        setClockTime(11, 30);
        frame(c.button);
        if (!c.opens) {
            // Cleared after the deciding press, so that setActive calls from setting up the list
            // are not taken for the one in enterDeclined.
            listCalls.clear();
            int deactivated = -1;
            int left = -1;
            for (int n = 1; n <= 4 && left == -1; ++n) {
                // Only calls logged during this frame are searched, so `deactivated` is the number
                // of the first frame that switched the list off.
                const std::size_t before = listCalls.size();
                frame();
                for (std::size_t i = before; i < listCalls.size(); ++i)
                    if (listCalls[i] == "BalloonSelect::setActive" && deactivated == -1)
                        deactivated = n;
                if (states->depth() == 1) left = n;
            }
            ASSERT_NE(deactivated, -1);
            // Equal numbers mean the state left in the very frame in which enterDeclined started
            // the closing.
            EXPECT_EQ(left, deactivated) << "the closing balloon is not waited for";
            EXPECT_TRUE(link.requests.empty());
            EXPECT_TRUE(bridges.started.empty());
            continue;
        }
        ASSERT_TRUE(framesUntilMenu());
        ASSERT_EQ(link.requests.size(), 1u);
        const FieldModeRequest& r = link.requests.front();
        EXPECT_EQ(r.type, FMStateCalendar::kCalendarMenuMode);
        EXPECT_EQ(r.layer, 0);
        EXPECT_EQ(r.form, FieldModeRequest::kSetCalendarMenu);
        EXPECT_FALSE(r.ownGroup);
        EXPECT_EQ(r.variant, FMStateCalendar::kAskedVariant);
        EXPECT_EQ(r.calendar[0], 0);
        EXPECT_EQ(r.calendar[1], 0);
        EXPECT_EQ(r.calendar[2], 0);
        // Only the field is drawn below the menu now.
        ASSERT_NE(calendar(), nullptr);
        EXPECT_EQ(calendar()->choiceList(), nullptr);
        ASSERT_NE(calendar()->question(), nullptr);
        EXPECT_TRUE(calendar()->question()->isReleased());
        frame();
        // The menu is requested on entering the step, so another frame with it open must not add a
        // second request.
        EXPECT_EQ(link.requests.size(), 1u);
        EXPECT_EQ(states->depth(), 2u) << "waits while the menu is open";
        // Back to the time kept at begin, which takes the trigger out of this case; the next test
        // covers the changed clock.
        setClockTime(10, 0);
        // In the first frame updateMenu sees the menu closed; in the second the state ends.
        EXPECT_EQ(framesToLeave(), 2);
        EXPECT_TRUE(bridges.started.empty());
    }
}

TEST_F(CalendarTest, ARunSeesTheQuestionTheChoiceTheMenuAndTheTrigger) {
    states->requestCalendar(kGimmick);
    for (int i = 0; i < 3; ++i) frame();
    frame(scripted_pad::kConfirm);
    ASSERT_TRUE(framesUntilMenu());
    // One minute past the 10:00 kept at begin, the smallest change that runs the trigger.
    setClockTime(10, 1);
    link.open.clear();
    frame();
    frame();
    // After the variant come the three calendar words, zeros here because the asked menu has no
    // target. The last number is the index of the answering record.
    EXPECT_EQ(traceLines(), (Lines{"field calendar ask 541 group 3", "field calendar choice 0",
                                   "field calendar menu variant 0 0 0 0",
                                   "field calendar sleep trigger event 2"}));
}

// ---- The menu and the sleep event -----------------------------------------------------------

TEST_F(CalendarTest, OnlyAChangedDayOrClockRunsTheSleepEventWhichNeverEndsTheState) {
    struct Case {
        const char* name;
        bool direct;
        std::int32_t day, hour, minute;  // when the menu closes
        bool runs;
    };
    // Each changed case moves a single part of the day and time, so dropping any one comparison in
    // enterAfterMenu would make a case fail.
    const Case cases[] = {
        {"asked, unchanged", false, 3, 10, 0, false},
        {"asked, a minute later", false, 3, 10, 1, true},
        {"asked, an hour later", false, 3, 11, 0, true},
        {"asked, the next day at the same time", false, 4, 10, 0, true},
        {"direct, unchanged", true, 3, 10, 0, false},
        {"direct, a minute later", true, 3, 10, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link.requests.clear();
        bridges.started.clear();
        // The previous case left its own day and time behind; they are reset before the request
        // because begin takes the baseline.
        setCalendarDay(3);
        setClockTime(10, 0);
        if (c.direct) {
            states->requestCalendarWithTime(0, 7, 30);
        } else {
            states->requestCalendar(kGimmick);
            for (int i = 0; i < 3; ++i) frame();
            frame(scripted_pad::kConfirm);
        }
        ASSERT_TRUE(framesUntilMenu());
        // Set while the menu is still open, as the menu itself would do, so the change is there
        // when the closing is noticed.
        setCalendarDay(c.day);
        setClockTime(c.hour, c.minute);
        link.open.clear();
        // This frame only lets updateMenu notice the closed menu; the comparison shows its effect
        // in the next one. That is why the unchanged case needs one more frame here, two in all.
        frame();
        if (!c.runs) {
            EXPECT_EQ(framesToLeave(), 1);
            EXPECT_TRUE(bridges.started.empty());
            continue;
        }
        frame();
        EXPECT_EQ(bridges.started, std::vector<std::int32_t>{2});
        ASSERT_EQ(states->getCurrentStateType(), FMStateCore::kTypeEvent);
        // Index 0 is the bottom state and index 2 the event, so the calendar waits at index 1.
        const FMIState* below = states->at(1);
        ASSERT_NE(below, nullptr);
        EXPECT_EQ(below->type(), FMStateCore::kTypeCalendar);
        EXPECT_EQ(below->eventId, 2);
        // The record has closeFlag 1, so a false here shows that the state overrides the record.
        EXPECT_FALSE(below->abandoned) << "the event's record would end it";
        // Ends the event by hand. The calendar is on top again and must leave in the next frame
        // without starting the event a second time.
        states->popTop();
        frame();
        EXPECT_EQ(states->depth(), 1u);
        EXPECT_EQ(bridges.started.size(), 1u);
    }
}

TEST_F(CalendarTest, TheEveningPollOpensTheMenuAtOnceWithItsTimeTargetAndNoQuestion) {
    world->currentMap = 0;
    setClockTime(23, 30);
    setTimeZone(3);
    setLastLocation(0, fm_world_test::kPlainMap, 0);
    // The request comes from the world here, not from the test, so the target checked below is the
    // one the world worked out: 0, 5 and 31.
    ASSERT_TRUE(world->pollCalendarRequest());
    ASSERT_NE(calendar(), nullptr);
    EXPECT_EQ(calendar()->type(), FMStateCore::kTypeCalendar);
    EXPECT_TRUE(calendar()->direct);
    EXPECT_EQ(calendar()->question(), nullptr);
    EXPECT_EQ(calendar()->choiceList(), nullptr);
    frame();
    // A single frame is enough, as there is no question to answer first.
    ASSERT_EQ(link.requests.size(), 1u);
    const FieldModeRequest& r = link.requests.front();
    EXPECT_EQ(r.type, FMStateCalendar::kCalendarMenuMode);
    EXPECT_EQ(r.layer, 0);
    EXPECT_EQ(r.form, FieldModeRequest::kSetCalendarMenu);
    EXPECT_EQ(r.variant, FMStateCalendar::kDirectVariant);
    EXPECT_EQ(r.calendar[0], 0);
    EXPECT_EQ(r.calendar[1], 5);
    EXPECT_EQ(r.calendar[2], 31);
    EXPECT_EQ(calendar()->question(), nullptr);
    EXPECT_EQ(calendar()->choiceList(), nullptr);
    EXPECT_TRUE(listCalls.empty()) << "no choice list was made";
    EXPECT_EQ(traceLines(), Lines{"field calendar menu variant 2 0 5 31"});
}

TEST_F(CalendarTest, TheFieldSoundsAreLeftAsTheyAre) {
    for (const bool direct : {false, true}) {
        for (const bool on : {true, false}) {
            SCOPED_TRACE(std::string(direct ? "direct" : "asked") + (on ? ", on" : ", off"));
            link.requests.clear();
            link.soundsOnAtRequest.clear();
            // Set before the request, so that a state which switched the sounds either way would
            // be caught by one of the two values.
            sound->setEnabled(on);
            if (direct) {
                states->requestCalendarWithTime(0, 7, 30);
            } else {
                states->requestCalendar(kGimmick);
                for (int i = 0; i < 3; ++i) frame();
                frame(scripted_pad::kConfirm);
            }
            ASSERT_TRUE(framesUntilMenu());
            ASSERT_EQ(link.soundsOnAtRequest.size(), 1u);
            // The flag is checked at three moments: during the request, while the menu is open and
            // after the state has left. Switching the sounds off and back on would pass the last
            // check but not the first two.
            EXPECT_EQ(link.soundsOnAtRequest.front(), on);
            EXPECT_EQ(sound->isEnabled(), on);
            // Any positive count means the state has left; the exact number of frames is checked
            // in the first test.
            EXPECT_GT(framesToLeave(), 0);
            EXPECT_EQ(sound->isEnabled(), on);
        }
    }
}

// ---- Without the choice group ---------------------------------------------------------------

TEST_F(CalendarTest, WithoutItsChoiceGroupTheQuestionOffersNothingAndCancelEndsIt) {
    struct Case {
        const char* name;
        bool file;  // a choice-groups file without group 3, else none at all
    };
    const Case cases[] = {{"a file without group 3", true}, {"no file", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file) {
            // Three groups have the indexes 0 to 2, so group 3 lies past the end.
            choiceGroups({{"Yes", "No"}, {"A"}, {"B"}});
        } else {
            // Both SetUp and the first case wrote this file. The groups already loaded are reset
            // too, or they would still be offered without it.
            std::filesystem::remove(folder / "Event/balloonsel/balloonseldata.bsb");
            resetBalloonSelectData();
            EXPECT_FALSE(loadBalloonSelectData());
        }
        link.requests.clear();
        debugLines().clear();
        // Installed just for the frames in which the question opens, which is where the message is
        // expected.
        win32::setDebugOutputHook(&keepDebug);
        states->requestCalendar(kGimmick);
        for (int i = 0; i < 3; ++i) frame();
        win32::setDebugOutputHook(nullptr);
        ASSERT_NE(calendar(), nullptr);
        ASSERT_NE(calendar()->choiceList(), nullptr);
        EXPECT_EQ(calendar()->choiceList()->getOptionCount(), 0u);
        // Exactly one line: it is printed on entering the step, not repeated by each of the three
        // frames.
        EXPECT_EQ(fm_world_test::linesWith(debugLines(), "choice group 3").size(), 1u);

        // With no options the list reports no decision, so confirm leaves the calendar where it
        // is.
        frame(scripted_pad::kConfirm);
        frame();
        EXPECT_EQ(states->depth(), 2u) << "nothing to decide";
        // The list reports no cancel either; updateAsk reads this press from the pad. The frame
        // after it lets the declined step end the state.
        frame(scripted_pad::kCancel);
        frame();
        EXPECT_EQ(states->depth(), 1u);
        EXPECT_TRUE(link.requests.empty());
    }
}

}  // namespace
}  // namespace fm_state_calendar_test
