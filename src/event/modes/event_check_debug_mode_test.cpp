// The event check menu on a real manager and pad: the missions, a mission's events with their
// states, the detail and its toggle, the mission-wide marks of buttons 3 and 10, and button 11
// running an event's post-event lists 0 and 1 as one event in front of the runner.
#include "event/modes/event_check_debug_mode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "app/input/input.h"
#include "app/input/scripted_pad_test_support.h"
#include "app/modes/core/object_heap.h"
#include "app/screens/screen_mode_test_support.h"
#include "event/script/event.h"
#include "event/script/event_index_tables.h"
#include "event/script/event_process_table.h"
#include "event/script/event_runner.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "testing/event_process_writer.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_test_support.h"

namespace event_check_debug_mode_test {

// Code page 932 bytes of the full-width space, of "未" and of "済(条件" ... ")".
const std::string kSpace = "\x81\x40";
const std::string kNotRun = "\x96\xa2";
std::string ranWith(int variant) {
    return "\x8d\xcf(\x8f\xf0\x8c\x8f" + std::to_string(variant) + ")";
}

constexpr std::int32_t kEndWord = 0x7F000000;
constexpr std::int32_t kSetFlag = 0x75000022;
constexpr std::int32_t kAddFlag = 0x75000023;
constexpr std::int32_t kFlag = 20;

// The events of a mission in index order, read from the index tables.
std::vector<std::int32_t> eventsOf(std::int32_t mission) {
    std::vector<std::int32_t> events;
    for (std::int32_t e = 0; e < kEventIndexTableCount; ++e) {
        if (getEventMission(e) == mission) events.push_back(e);
    }
    return events;
}

// The first mission with at least count events.
std::int32_t missionWithEvents(std::size_t count) {
    for (std::int32_t m = 0; m < kEventMissionCount; ++m) {
        if (eventsOf(m).size() >= count) return m;
    }
    return -1;
}

class EventCheckDebugModeTest : public screens_test::ScreenModeTest {
protected:
    void SetUp() override {
        ScreenModeTest::SetUp();
        if (HasFatalFailure()) return;
        balloon_select_test::copyChoiceListUi(folder);
        resetEventProgress();
        savedDay = getCalendarDay();
        setCalendarDay(500);
        manager->setCreateHook([](GameModeManager& m, const GAMEMODE_CREATE_DATA& data) {
            if (data.type == GAME_MODE_TYPE_INFO_DEBUG_USER_DATA)
                return static_cast<IGameMode*>(vantor::newObject<EventCheckDebugMode>(&m));
            return m.createMode(data);
        });
    }
    void TearDown() override {
        manager.reset();
        releaseEventProcessTable();
        resetEventProgress();
        setCalendarDay(savedDay);
        ScreenModeTest::TearDown();
    }

    EventCheckDebugMode* openMenu() {
        auto* mode = dynamic_cast<EventCheckDebugMode*>(open(GAME_MODE_TYPE_INFO_DEBUG_USER_DATA));
        EXPECT_NE(mode, nullptr);
        // The first frame enters the missions; the next lets the list settle.
        runFrame();
        runFrame();
        return mode;
    }
    void loadProcessLists(const std::vector<z64test::EventProcessEntrySpec>& entries) {
        writeHost("Event/eventprocess/EventProcessDataAll.epd", z64test::eventProcessFile(entries));
        ASSERT_TRUE(createEventProcessTable());
        ASSERT_TRUE(loadEventProcessTable());
    }

    // A logical pad button down for one frame, then a frame with it up.
    void tap(std::uint32_t logical) {
        const int device = scripted_pad::kDeviceButton[logical];
        dinput::Hardware::setButton(pad, device, true);
        runFrame();
        dinput::Hardware::setButton(pad, device, false);
        runFrame();
    }
    void confirm() { tap(scripted_pad::kConfirm); }
    void cancel() { tap(scripted_pad::kCancel); }
    void down(int rows) {
        for (int i = 0; i < rows; ++i) {
            dinput::Hardware::setHat(pad, screens_test::kHatDown);
            runFrame();
            dinput::Hardware::setHat(pad, screens_test::kHatCentred);
            runFrame();
        }
    }
    // Frames enough for a step change to enter its step (the toggle takes two).
    void settle() {
        for (int i = 0; i < 3; ++i) runFrame();
    }
    bool menuOpen() const {
        return manager->findModeInAllGroups(GAME_MODE_TYPE_INFO_DEBUG_USER_DATA, 2) != nullptr;
    }

    static std::string eventRow(std::int32_t event, const std::string& state) {
        return std::string(getEventIdName(event)) + kSpace + getEventTitle(event) + kSpace + state;
    }
    static std::string detailRow(std::int32_t event, bool executed, const GameDate& date) {
        char text[kDateTextSize];
        formatYearMonthDayText(date, text);
        return std::string(getEventIdName(event)) + kSpace + (executed ? "1" : "0") + kSpace + text;
    }

    std::int32_t savedDay = 0;
};

TEST_F(EventCheckDebugModeTest, NoFactoryCaseBuildsEitherDebugMode) {
    for (std::int32_t type :
         {GAME_MODE_TYPE_INFO_DEBUG_USER_DATA, GAME_MODE_TYPE_INFO_DEBUG_EVENT_FLAG}) {
        IGameMode* built = manager->createMode(GAMEMODE_CREATE_DATA(type));
        EXPECT_EQ(built, nullptr) << type;
        vantor::deleteObject(built);
    }
}

TEST_F(EventCheckDebugModeTest, MissionsListEveryMissionNameAndTitleUnderTest) {
    EventCheckDebugMode* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getType(), 43);
    EXPECT_EQ(menu->currentStep(), EventCheckDebugMode::STEP_MISSIONS);
    ASSERT_NE(menu->missionList(), nullptr);
    const std::vector<std::string>& rows = menu->missionList()->options();
    ASSERT_EQ(rows.size(), 68u);
    for (std::int32_t m = 0; m < 68; ++m) {
        EXPECT_EQ(rows[static_cast<std::size_t>(m)],
                  std::string(getMissionName(m)) + kSpace + getMissionTitle(m))
            << m;
    }
    EXPECT_EQ(rows[0].substr(0, 14), "MISSION_AA01\x81\x40");
    EXPECT_EQ(menu->missionList()->helpLabel(), "test");
    EXPECT_EQ(menu->selectedMission(), -1);
    EXPECT_EQ(menu->selectedEvent(), -1);
}

// Missions, a mission's events with their states, the detail toggled twice, then back out step
// by step, the event list's cursor restored and the menu's group popped at the end.
TEST_F(EventCheckDebugModeTest, WalksTheFourStepsAndBackOut) {
    const std::int32_t mission = missionWithEvents(8);
    ASSERT_GE(mission, 1);
    const std::vector<std::int32_t> events = eventsOf(mission);
    // Row 0 ran with list 3, row 1 with a stored -2 (the variant is signed 16 bits), row 6 has
    // not run.
    GameDate ranOn;
    ranOn.day = 123;
    setEventExecutedAt(events[0], true, ranOn, 0, 3);
    setEventExecutedAt(events[1], true, ranOn, 0, 0);
    eventProgress().eventRecords[events[1]].extra = 0xFFFE;

    EventCheckDebugMode* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    down(mission);
    EXPECT_EQ(menu->missionList()->getCursor(), mission);
    confirm();
    EXPECT_EQ(menu->currentStep(), EventCheckDebugMode::STEP_EVENTS);
    EXPECT_EQ(menu->selectedMission(), mission);
    EXPECT_EQ(menu->eventIndices(), events);
    const std::vector<std::string>& rows = menu->eventList()->options();
    ASSERT_EQ(rows.size(), events.size());
    EXPECT_EQ(rows[0], eventRow(events[0], ranWith(3)));
    EXPECT_EQ(rows[1], eventRow(events[1], ranWith(-2)));
    EXPECT_EQ(rows[6], eventRow(events[6], kNotRun));
    EXPECT_EQ(menu->eventList()->helpLabel(), "test");

    // The detail of row 6.
    down(6);
    confirm();
    settle();
    EXPECT_EQ(menu->currentStep(), EventCheckDebugMode::STEP_DETAIL);
    EXPECT_EQ(menu->selectedEvent(), events[6]);
    EXPECT_TRUE(menu->hasSavedCursor());
    // A new game stores Year 1 Month 1 Day 1 for every event.
    EXPECT_EQ(menu->detailList()->options(),
              std::vector<std::string>{
                  detailRow(events[6], false, eventProgress().eventDates[events[6]])});

    // Confirm flips the state (today's date when it runs) and shows the detail again.
    confirm();
    settle();
    EXPECT_EQ(menu->currentStep(), EventCheckDebugMode::STEP_DETAIL);
    EXPECT_TRUE(isEventExecuted(events[6]));
    EXPECT_EQ(menu->detailList()->options(),
              std::vector<std::string>{detailRow(events[6], true, getCalendarDate())});
    confirm();
    settle();
    EXPECT_FALSE(isEventExecuted(events[6]));
    EXPECT_EQ(menu->detailList()->options(),
              std::vector<std::string>{detailRow(events[6], false, getCalendarDate())});

    // Cancel: the rebuilt event list with the cursor back on row 6, the copy dropped.
    cancel();
    settle();
    EXPECT_EQ(menu->currentStep(), EventCheckDebugMode::STEP_EVENTS);
    EXPECT_EQ(menu->selectedEvent(), -1);
    EXPECT_FALSE(menu->hasSavedCursor());
    EXPECT_EQ(menu->eventList()->getCursor(), 6);
    EXPECT_EQ(menu->eventList()->options()[6], eventRow(events[6], kNotRun));
    // A second trip, from row 7, takes its copy afresh.
    down(1);
    confirm();
    settle();
    EXPECT_EQ(menu->selectedEvent(), events[7]);
    cancel();
    settle();
    EXPECT_EQ(menu->eventList()->getCursor(), 7);

    // Cancel to the missions (the list kept, cursor on the mission), then out.
    cancel();
    settle();
    EXPECT_EQ(menu->currentStep(), EventCheckDebugMode::STEP_MISSIONS);
    EXPECT_EQ(menu->missionList()->getCursor(), mission);
    EXPECT_EQ(menu->missionList()->options().size(), 68u);
    EXPECT_TRUE(menuOpen());
    cancel();
    EXPECT_FALSE(menuOpen());
}

TEST_F(EventCheckDebugModeTest, ButtonsThreeAndTenMarkOnlyTheCursorsMission) {
    const std::int32_t mission = missionWithEvents(2);
    ASSERT_GE(mission, 0);
    const std::int32_t other = mission + 1;
    const std::vector<std::int32_t> events = eventsOf(mission);
    const std::int32_t otherEvent = eventsOf(other).front();
    setEventExecuted(otherEvent, true, 9);

    EventCheckDebugMode* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    down(mission);
    tap(EventCheckDebugMode::kMarkButton);
    EXPECT_EQ(menu->currentStep(), EventCheckDebugMode::STEP_MISSIONS);
    std::int32_t executed = 0;
    for (std::int32_t e = 0; e < kEventIndexTableCount; ++e) executed += isEventExecuted(e);
    EXPECT_EQ(executed, static_cast<std::int32_t>(events.size()) + 1);
    for (std::int32_t e : events) EXPECT_TRUE(isEventExecuted(e)) << e;
    // The marks store no variant.
    EXPECT_EQ(getEventExtra(events[0]), 0);

    tap(EventCheckDebugMode::kUnmarkButton);
    for (std::int32_t e : events) EXPECT_FALSE(isEventExecuted(e)) << e;
    EXPECT_TRUE(isEventExecuted(otherEvent));
    EXPECT_EQ(getEventExtra(otherEvent), 9);

    // On the other mission, button 10 clears that one.
    down(1);
    tap(EventCheckDebugMode::kUnmarkButton);
    EXPECT_FALSE(isEventExecuted(otherEvent));
    EXPECT_EQ(menu->currentStep(), EventCheckDebugMode::STEP_MISSIONS);
}

// Button 11 on a row: the event is marked, one event holding lists 0 and 1 goes in front of the
// runner's events, the list shows the new state with the cursor on the same row; the next frame
// runs list 0 before list 1 and nothing of list 2.
TEST_F(EventCheckDebugModeTest, ButtonElevenRunsListsZeroAndOneAsOneEventInFront) {
    const std::int32_t mission = missionWithEvents(7);
    ASSERT_GE(mission, 0);
    const std::vector<std::int32_t> events = eventsOf(mission);
    const std::int32_t target = events[6];
    std::vector<z64test::EventProcessEntrySpec> entries(static_cast<std::size_t>(target) + 1);
    entries[static_cast<std::size_t>(target)] =
        z64test::eventProcessEntry({z64test::eventProcessList({kSetFlag, kFlag, 7}),
                                    z64test::eventProcessList({kAddFlag, kFlag, 5}),
                                    z64test::eventProcessList({kAddFlag, kFlag, 100})});
    loadProcessLists(entries);

    EventCheckDebugMode* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    down(mission);
    confirm();
    down(6);
    ASSERT_EQ(menu->eventList()->getCursor(), 6);

    // An event already listed, which the new one goes in front of.
    EventRunner* runner = manager->getEventRunner();
    Event* waiting = vantor::newObject<Event>(EventStartParam{}, runner);
    ASSERT_TRUE(runner->pushEvent(waiting, 0));

    // One update of the menu with the button down, the runner not yet run.
    dinput::Hardware::setButton(pad, scripted_pad::kDeviceButton[EventCheckDebugMode::kApplyButton],
                                true);
    vantor::clearPadLabels();
    vantor::pollInput();
    menu->update(screens_test::kScreenFrame);
    dinput::Hardware::setButton(pad, scripted_pad::kDeviceButton[EventCheckDebugMode::kApplyButton],
                                false);

    EXPECT_EQ(menu->selectedEvent(), target);
    EXPECT_TRUE(isEventExecuted(target));
    ASSERT_EQ(runner->eventCount(), 2u);
    Event* front = runner->currentEvent();
    ASSERT_NE(front, nullptr);
    EXPECT_NE(front, waiting);
    EXPECT_EQ(front->eventIndex(), -1);
    const EventSequenceData* sequence = front->data().sequence(0);
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->commandWords(), (std::vector<std::int32_t>{kSetFlag, kFlag, 7, kEndWord,
                                                                   kAddFlag, kFlag, 5, kEndWord}));
    EXPECT_EQ(front->data().sequenceStack(), (std::deque<std::int32_t>{0, 0}));
    EXPECT_EQ(menu->currentStep(), EventCheckDebugMode::STEP_EVENTS);
    EXPECT_EQ(menu->eventList()->getCursor(), 6);
    EXPECT_EQ(menu->eventList()->options()[6], eventRow(target, ranWith(0)));

    settle();
    EXPECT_EQ(getEventFlag(kFlag), 12);
    EXPECT_FALSE(runner->isRunning());
    EXPECT_EQ(menu->eventList()->getCursor(), 6);
}

// An event without lists still runs (each list is the end word alone).
TEST_F(EventCheckDebugModeTest, ButtonElevenWithoutListsPushesTwoEndWords) {
    loadProcessLists({});
    EventCheckDebugMode* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    confirm();
    ASSERT_EQ(menu->currentStep(), EventCheckDebugMode::STEP_EVENTS);
    const std::int32_t first = menu->eventIndices().front();
    dinput::Hardware::setButton(pad, scripted_pad::kDeviceButton[EventCheckDebugMode::kApplyButton],
                                true);
    vantor::clearPadLabels();
    vantor::pollInput();
    menu->update(screens_test::kScreenFrame);
    dinput::Hardware::setButton(pad, scripted_pad::kDeviceButton[EventCheckDebugMode::kApplyButton],
                                false);
    EXPECT_TRUE(isEventExecuted(first));
    Event* front = manager->getEventRunner()->currentEvent();
    ASSERT_NE(front, nullptr);
    ASSERT_NE(front->data().sequence(0), nullptr);
    EXPECT_EQ(front->data().sequence(0)->commandWords(),
              (std::vector<std::int32_t>{kEndWord, kEndWord}));
    settle();
    EXPECT_FALSE(manager->getEventRunner()->isRunning());
}

}  // namespace event_check_debug_mode_test
