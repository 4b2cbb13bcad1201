// Event progress: the window and list tests, marking events executed with what it reports and in
// which order, the work flags, the daily roll and the new-game reset.
#include "save/state/event_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/win32/win32.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/clock_services.h"
#include "save/state/day_change_seams.h"
#include "save/state/game_clock.h"
#include "save/state/global_state.h"
#include "save/state/seam_call_log.h"

namespace {

// Notes the field-log call in the seam call log, so that its place in the order shows.
class EventStateFieldLog : public ClockWorldServices {
public:
    // The entry stands in the same log as the achievement and shop calls, so one list shows the
    // order of all of them.
    void onFieldLogEventExecuted(std::int32_t event) override { recordSeamCall("fieldLog", event); }
};

class EventStateTest : public ::testing::Test {
protected:
    // The progress, calendar and logs are global, so each test clears what earlier code left
    // before it installs its own field log.
    void SetUp() override {
        clear();
        setClockWorldServices(&fieldLog);
    }
    void TearDown() override {
        // Detached while fieldLog still exists, since the fixture destroys that member after
        // TearDown.
        setClockWorldServices(nullptr);
        clear();
    }
    // The seam call log is cleared last, so entries written by the resets before it are dropped as
    // well. The done-today marker is not covered, because resetEventProgress leaves it alone.
    static void clear() {
        resetEventProgress();
        clearEventCheck();
        resetGlobalBlock();
        resetCalendar();
        AchievementManager::instance().clearEvents();
        clearDayChangeSeamLog();
        clearSeamCalls();
    }
    // Turns each logged call into its name and value, such as "fieldLog 12", so comparing one list
    // checks calls, arguments and order together.
    static std::vector<std::string> callNames() {
        std::vector<std::string> names;
        for (const SeamCall& call : seamCalls()) {
            std::string name = call.name;
            name += ' ';
            name += std::to_string(call.value);
            names.push_back(name);
        }
        return names;
    }
    // Needs both achievement counters at 0 and an empty call log, so a shop or field-log call
    // counts as a report too.
    static bool nothingReported() {
        return AchievementManager::instance().dispatchedCount() == 0 &&
               AchievementManager::instance().evaluationCount() == 0 && seamCalls().empty();
    }

    EventStateFieldLog fieldLog;
};

TEST_F(EventStateTest, WindowOpensAfterTheStartAndClosesAfterTheEnd) {
    setEventExecuted(10, true);
    setEventExecuted(20, true);
    // 1314 is the last number in the table, so the cases can set it against 1315 just outside.
    setEventExecuted(1314, true);
    struct Case {
        std::int32_t start, end;
        bool strict, open;
    };
    const Case cases[] = {
        {-1, -1, false, true},     // no start without strict
        {-1, -1, true, false},     // no start with strict
        {-1, 5, true, false},      // strict closes before the end is looked at
        {-1, 5, false, true},      // end not run
        {10, 20, false, false},    // start and end both run
        {10, 11, true, true},      // strict matters only for -1
        {11, -1, false, false},    // start not run
        {-1, 1314, false, false},  // end run
        {10, 1315, false, true},   // an end outside 0..1314 never ran
        {10, -7, false, true},    {1315, -1, false, false},  // a start outside never ran
        {-2, -1, false, false},                              // only -1 stands for no start
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isEventWindowOpen(c.start, c.end, c.strict), c.open)
            << c.start << " " << c.end << " " << c.strict;
    }
}

TEST_F(EventStateTest, ListsNeedEveryRequiredEventRunAndNoForbiddenOne) {
    // Events 3 and 4 have run and all others have not, so 5, 6 and 7 serve as events that never
    // ran.
    setEventExecuted(3, true);
    setEventExecuted(4, true);
    struct Case {
        std::vector<std::int32_t> required, forbidden;
        bool satisfied;
    };
    const Case cases[] = {
        {{-1}, {-1}, true},
        {{}, {}, true},
        {{3, 4, -1}, {5, -1}, true},
        {{3, 5, -1}, {-1}, false},
        {{3, -1, 5}, {-1}, true},      // entries after the end are not read
        {{-1, 5}, {-1, 3}, true},      // a first -1 imposes nothing
        {{3}, {6}, true},              // a list may end with the span
        {{-1}, {7, 4, -1}, false},     // a forbidden event has run
        {{3, 1315, -1}, {-1}, false},  // a required entry outside 0..1314
        {{3, -2, -1}, {-1}, false},
        {{-1}, {1315, -2, 9999, -1}, true},  // forbidden entries outside never ran
    };
    for (const Case& c : cases) {
        EXPECT_EQ(areEventListsSatisfied(c.required, c.forbidden), c.satisfied)
            << (c.required.empty() ? -1 : c.required[0]) << " "
            << (c.forbidden.empty() ? -1 : c.forbidden[0]);
    }

    // No list is read beyond 127 entries.
    std::vector<std::int32_t> longList(130, 3);
    // Index 127 is the 128th entry and the first one not read, so an event that has not run does
    // no harm there. At index 126, the last one read, the same event makes the list fail.
    longList[127] = 5;
    EXPECT_TRUE(areEventListsSatisfied(longList, {}));
    longList[126] = 5;
    EXPECT_FALSE(areEventListsSatisfied(longList, {}));
    std::vector<std::int32_t> longForbidden(130, 5);
    // Event 3 has run and would fail the forbidden list, but index 128 lies beyond the limit.
    longForbidden[128] = 3;
    EXPECT_TRUE(areEventListsSatisfied({}, longForbidden));
}

TEST_F(EventStateTest, ARecordsThreeEntryListsNeedTheirRequiredEventsAndNoForbiddenOne) {
    // Event 0 is a real event, so a 0 in a list is a requirement and not an empty slot.
    setEventExecuted(0, true);
    setEventExecuted(3, true);
    struct Case {
        std::int32_t required[3], forbidden[3];
        bool met;
    };
    // In the case with entries after a -1, the required 4 has not run and the forbidden 3 has, so
    // reading either one would turn the result to false.
    const Case cases[] = {
        {{-1, -1, -1}, {-1, -1, -1}, true},  // empty lists
        {{0, 3, -1}, {-1, -1, -1}, true},   {{0, 4, -1}, {-1, -1, -1}, false},
        {{0, -1, 4}, {-1, 4, 3}, true},  // each list ends at its first -1
        {{-1, -1, -1}, {4, 3, -1}, false},  {{1315, -1, -1}, {-1, -1, -1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isEventConditionMet(c.required, c.forbidden), c.met)
            << c.required[0] << " " << c.required[1] << " / " << c.forbidden[0];
    }
}

TEST_F(EventStateTest, MarkingExecutedStoresTheRecordAndReportsInOrder) {
    GameDate date;
    date.day = 457;
    date.weekday = 4;  // wrong on purpose: the stored weekday is recomputed
    // The stamp needs 17 bits, so the stored value shows that the top one is cut off: 0x12345
    // becomes 0x2345.
    setEventExecutedAt(12, true, date, 0x12345, 9);

    EXPECT_TRUE(isEventExecuted(12));
    EXPECT_EQ(getEventExecCount(12), 1);
    EXPECT_EQ(getEventBattleStamp(12), 0x2345);
    EXPECT_EQ(getEventExtra(12), 9);
    // Read straight from the block, because getEventDate recomputes the weekday and would hide a
    // wrong stored one. The weekdays expected in these tests fit the day number modulo 5: 457
    // gives 2, 123 gives 3 and 360 gives 0.
    EXPECT_EQ(eventProgress().eventDates[12].day, 457);
    EXPECT_EQ(eventProgress().eventDates[12].weekday, 2);
    EXPECT_EQ(getEventDate(12).weekday, 2);

    // The number after dispatchEvent is 25 for an executed event and 26 for a changed work flag,
    // as the work flag test shows. The 0 after advanceShops is the number of elapsed days.
    EXPECT_EQ(callNames(), (std::vector<std::string>{"dispatchEvent 25", "evaluateAll 0",
                                                     "advanceShops 0", "fieldLog 12"}));
    EXPECT_EQ(AchievementManager::instance().lastEvent().kind, AchievementEvent::kEventExecuted);
    EXPECT_EQ(AchievementManager::instance().lastEvent().p1, 12);
    EXPECT_EQ(dayChangeSeamLog().lastShopDays, 0);

    // Again without an extra value: the count rises, the extra value stays.
    date.day = 500;
    setEventExecutedAt(12, true, date, 7);
    EXPECT_EQ(getEventExecCount(12), 2);
    EXPECT_EQ(getEventExtra(12), 9);
    EXPECT_EQ(getEventBattleStamp(12), 7);
    EXPECT_EQ(getEventDate(12).day, 500);
    // The second execution is reported like the first, although the flag was already set.
    EXPECT_EQ(AchievementManager::instance().dispatchedCount(), 2);
    EXPECT_EQ(AchievementManager::instance().evaluationCount(), 2);
}

TEST_F(EventStateTest, TheCountStaysAt65535WhileDateAndStampMove) {
    // Written directly into the block, which puts the count at its ceiling without 65535
    // executions.
    eventProgress().eventRecords[40].execCount = 65535;
    GameDate date;
    date.day = 33;
    setEventExecutedAt(40, true, date, 21);
    EXPECT_EQ(getEventExecCount(40), 65535);
    EXPECT_EQ(getEventDate(40).day, 33);
    EXPECT_EQ(getEventBattleStamp(40), 21);
}

TEST_F(EventStateTest, ClearingTheFlagChangesNothingElseAndReportsNothing) {
    GameDate date;
    date.day = 90;
    setEventExecutedAt(8, true, date, 3, 4);
    // Drops the calls made by the setup above, so that the checks below see only what clearing the
    // flag does.
    clearSeamCalls();
    AchievementManager::instance().clearEvents();
    clearDayChangeSeamLog();

    // The extra value 99 is given on purpose, and this overload also passes today's date and the
    // battle count. None of them may replace the stored 4, 90 and 3.
    setEventExecuted(8, false, 99);
    EXPECT_FALSE(isEventExecuted(8));
    EXPECT_EQ(getEventExecCount(8), 1);
    EXPECT_EQ(getEventBattleStamp(8), 3);
    EXPECT_EQ(getEventExtra(8), 4);
    EXPECT_EQ(getEventDate(8).day, 90);
    EXPECT_TRUE(nothingReported());
    EXPECT_EQ(dayChangeSeamLog().shopAdvances, 0);
}

TEST_F(EventStateTest, TodayAndTheBattleCountStampAnExecution) {
    setCalendarDay(123);
    // 70000 does not fit in 16 bits, so the stamp becomes 70000 - 65536 = 4464.
    addBattleCount(70000);
    setEventExecuted(0, true, 2);
    EXPECT_EQ(getEventDate(0).day, 123);
    EXPECT_EQ(getEventDate(0).weekday, 3);
    EXPECT_EQ(getEventBattleStamp(0), 70000 & 0xFFFF);
    EXPECT_EQ(getEventExtra(0), 2);
}

TEST_F(EventStateTest, EventsOutsideTheTableAreIgnored) {
    // Gives event 0 a visible count, so that a number wrongly clamped to the start of the table
    // would show in the last check.
    eventProgress().eventRecords[0].execCount = 5;
    // Takes the first number on each side of the table and one far below it.
    for (const std::int32_t e : {-1, 1315, -100}) {
        setEventExecuted(e, true, 3);
        EXPECT_FALSE(isEventExecuted(e)) << e;
        EXPECT_EQ(getEventExecCount(e), 0) << e;
        EXPECT_EQ(getEventBattleStamp(e), 0) << e;
        EXPECT_EQ(getEventDailyRoll(e), 0) << e;
        EXPECT_EQ(getEventExtra(e), 0) << e;
        EXPECT_EQ(getEventDate(e).day, 0) << e;
        EXPECT_EQ(getEventDate(e).weekday, 0) << e;
    }
    EXPECT_TRUE(nothingReported());
    EXPECT_EQ(getEventExecCount(0), 5);
}

TEST_F(EventStateTest, WorkFlagsReportChangesUnlessSilentAndIgnoreIndexOutside) {
    // 150 is the last valid work flag. The add below takes it from 6 to -4, which shows that
    // negative values are kept.
    setEventFlag(150, 6);
    EXPECT_EQ(getEventFlag(150), 6);
    EXPECT_EQ(AchievementManager::instance().lastEvent().kind, AchievementEvent::kEventFlagChanged);
    EXPECT_EQ(AchievementManager::instance().lastEvent().p1, 150);
    addEventFlag(150, -10);
    EXPECT_EQ(getEventFlag(150), -4);
    // Each of the two changes gives its own dispatch followed by its own evaluation; they are not
    // gathered into one.
    EXPECT_EQ(callNames(), (std::vector<std::string>{"dispatchEvent 26", "evaluateAll 0",
                                                     "dispatchEvent 26", "evaluateAll 0"}));

    // Empties the logs, so that nothingReported speaks only of the silent setter.
    clear();
    setEventFlagSilently(kEventFlagCharaMaster, 1);
    EXPECT_EQ(getPlayerCharaId(), 1);
    EXPECT_TRUE(nothingReported());

    // An add past the top wraps as a 32-bit word does.
    setEventFlagSilently(3, std::numeric_limits<std::int32_t>::max());
    addEventFlag(3, 1);
    EXPECT_EQ(getEventFlag(3), std::numeric_limits<std::int32_t>::min());

    clear();
    // The whole array is copied and compared afterwards, so a write that landed on some valid flag
    // would be noticed as well.
    const std::vector<std::int32_t> before(eventProgress().eventFlag,
                                           eventProgress().eventFlag + kEventWorkFlags);
    for (const std::int32_t i : {151, -1}) {
        setEventFlag(i, 9);
        addEventFlag(i, 9);
        setEventFlagSilently(i, 9);
        EXPECT_EQ(getEventFlag(i), 0) << i;
    }
    EXPECT_EQ(std::vector<std::int32_t>(eventProgress().eventFlag,
                                        eventProgress().eventFlag + kEventWorkFlags),
              before);
    EXPECT_TRUE(nothingReported());
}

TEST_F(EventStateTest, TheDailyRollDrawsEveryEventFromZeroToOneHundred) {
    // A fixed seed makes the draws repeatable, so the checks for 0 and 100 do not pass on one run
    // and fail on the next. With 1315 draws over 101 values, each value comes up about 13 times on
    // average.
    win32::srand(17);
    rollEventDailyValues();
    bool sawZero = false;
    bool sawHundred = false;
    std::vector<std::int32_t> first;
    for (std::int32_t e = 0; e < kEventCount; ++e) {
        const std::int32_t roll = getEventDailyRoll(e);
        ASSERT_GE(roll, 0) << e;
        ASSERT_LE(roll, 100) << e;
        sawZero = sawZero || roll == 0;
        sawHundred = sawHundred || roll == 100;
        first.push_back(roll);
    }
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(sawHundred);
    rollEventDailyValues();
    std::int32_t changed = 0;
    // Adds 1 for each event whose roll differs from the first round. Two rolls agree about once in
    // 101 times, so far more than the 657 asked for should differ.
    for (std::int32_t e = 0; e < kEventCount; ++e) changed += getEventDailyRoll(e) != first[e];
    EXPECT_GT(changed, kEventCount / 2);
}

TEST_F(EventStateTest, TheEventCheckMarker) {
    // The fixture has cleared the marker, so this reads the cleared state before the first set.
    EXPECT_EQ(getEventCheck(), 0);
    setEventCheck();
    EXPECT_EQ(getEventCheck(), 1);
    clearEventCheck();
    EXPECT_EQ(getEventCheck(), 0);
}

TEST_F(EventStateTest, NewGameResetGivesFirstDaysAndTheStartingFlags) {
    EventProgress& p = eventProgress();
    // Every field is filled with something other than its reset value, so a field the reset missed
    // would keep its old content and fail below.
    for (EventRecord& record : p.eventRecords) record = EventRecord{9, 9, 9, 9};
    std::memset(p.execFlag, 1, sizeof p.execFlag);
    for (std::int32_t& flag : p.eventFlag) flag = 77;
    for (GameDate& date : p.eventDates) date = GameDate{5, 0};
    // Set to 1 because the reset must leave this marker alone, which a marker already at 0 could
    // not show.
    p.isDoneToday = 1;

    resetEventProgress();
    for (std::int32_t e = 0; e < kEventCount; ++e) {
        ASSERT_FALSE(isEventExecuted(e)) << e;
        ASSERT_EQ(p.eventRecords[e].execCount, 0) << e;
        ASSERT_EQ(p.eventRecords[e].battleStamp, 0) << e;
        ASSERT_EQ(p.eventRecords[e].dailyRoll, 0) << e;
        ASSERT_EQ(p.eventRecords[e].extra, 0) << e;
        ASSERT_EQ(p.eventDates[e].day, 360) << e;
        ASSERT_EQ(p.eventDates[e].weekday, 0) << e;
    }
    for (std::int32_t i = 0; i < kEventWorkFlags; ++i) {
        // Flag 6, the chapter number, needs no case of its own because its starting value is 0
        // like the rest.
        std::int32_t expected = 0;
        if (i == kEventFlagIsMainMission || i == kEventFlagIsTownA || i == kEventFlagPlayGo1) {
            expected = 1;
        }
        EXPECT_EQ(getEventFlag(i), expected) << i;
    }
    EXPECT_EQ(p.isDoneToday, 1);
    // Put back by hand, since the fixture's clear does not touch this marker and the 1 would carry
    // over into later tests.
    p.isDoneToday = 0;
}

}  // namespace
