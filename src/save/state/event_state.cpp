// Event progress: executed events, their records and dates, the work flags and the markers.
#include "save/state/event_state.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "app/memory/random.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/clock_services.h"
#include "save/state/day_change_seams.h"
#include "save/state/global_state.h"

namespace {

// Holds the event progress and the event-check marker in two file-level blocks, which the
// accessors here read and write and which other code can reach by reference. Index checks guard
// the tables, so a number outside them never touches memory. Setters that report store their
// values first and notify afterwards, so code called back reads the new state. The blocks start as
// zeros; the first-day dates and starting flags appear only once resetEventProgress has run.
EventProgress g_eventProgress{};
EventCheckBlock g_eventCheckBlock{};

bool eventIndexValid(std::int32_t event) { return event >= 0 && event < kEventCount; }

bool eventFlagIndexValid(std::int32_t flag) { return flag >= 0 && flag < kEventWorkFlags; }

GameDate eventFirstDay() {
    GameDate date;
    date.setFromYmd(1, 1, 1, true);
    return date;
}

// Callers must have stored the value already. The event carries the flag's number and not its
// value.
void reportEventFlagChanged(std::int32_t flag) {
    AchievementEvent event;
    event.setEventFlagChanged(flag);
    AchievementManager::instance().dispatchEvent(event);
    AchievementManager::instance().evaluateAll();
}

}  // namespace

EventProgress& eventProgress() { return g_eventProgress; }

EventCheckBlock& eventCheckBlock() { return g_eventCheckBlock; }

bool isEventExecuted(std::int32_t event) {
    return eventIndexValid(event) && g_eventProgress.execFlag[event] != 0;
}

bool isEventWindowOpen(std::int32_t startEvent, std::int32_t endEvent, bool strict) {
    // Only -1 stands for no start event. Another number outside the table, such as -2, counts as a
    // start that has not run and keeps the window closed.
    const bool started = isEventExecuted(startEvent) || (startEvent == -1 && !strict);
    if (!started) return false;
    // Any number outside 0..1314, -1 included, has never run.
    return !isEventExecuted(endEvent);
}

bool areEventListsSatisfied(std::span<const std::int32_t> required,
                            std::span<const std::int32_t> forbidden) {
    const std::size_t requiredCount =
        std::min(required.size(), static_cast<std::size_t>(kEventListMaxEntries));
    // The index is compared with the count before the entry is read, so a list without a closing
    // -1 ends with its span. An entry outside the table has never run and therefore fails here.
    for (std::size_t i = 0; i < requiredCount && required[i] != -1; ++i) {
        if (!isEventExecuted(required[i])) return false;
    }
    const std::size_t forbiddenCount =
        std::min(forbidden.size(), static_cast<std::size_t>(kEventListMaxEntries));
    for (std::size_t i = 0; i < forbiddenCount && forbidden[i] != -1; ++i) {
        // An entry outside the table passes here, the reverse of the required list.
        if (isEventExecuted(forbidden[i])) return false;
    }
    return true;
}

bool isEventConditionMet(const std::int32_t (&required)[3], const std::int32_t (&forbidden)[3]) {
    return areEventListsSatisfied(required, forbidden);
}

void setEventExecuted(std::int32_t event, bool executed, std::int32_t extra) {
    setEventExecutedAt(event, executed, getCalendarDate(), getBattleCount(), extra);
}

void setEventExecutedAt(std::int32_t event, bool executed, const GameDate& date, std::int32_t stamp,
                        std::int32_t extra) {
    if (!eventIndexValid(event)) return;
    if (executed) {
        EventRecord& record = g_eventProgress.eventRecords[event];
        // Stops at 65535, because another increment would wrap the 16-bit count to 0.
        if (record.execCount != UINT16_MAX) ++record.execCount;
        GameDate& stored = g_eventProgress.eventDates[event];
        stored.day = date.day;
        // The caller's weekday is not used; it is derived from the day so that the two always
        // agree.
        stored.weekday = GameDate::weekdayOf(date.day);
        // Keeps the low 16 bits: a stamp of 0x12345 is stored as 0x2345.
        record.battleStamp = static_cast<std::uint16_t>(stamp);
        // A negative extra, the default, leaves the value of an earlier execution in place.
        if (extra >= 0) record.extra = static_cast<std::uint16_t>(extra);
    }
    // Set before the reports below, so that anything they call already sees the event as executed.
    g_eventProgress.execFlag[event] = executed ? 1 : 0;
    if (!executed) return;

    AchievementEvent report;
    report.setEventExecuted(event);
    AchievementManager::instance().dispatchEvent(report);
    AchievementManager::instance().evaluateAll();
    advanceShops(0);
    clockWorldServices().onFieldLogEventExecuted(event);
}

std::int32_t getEventExecCount(std::int32_t event) {
    return eventIndexValid(event) ? g_eventProgress.eventRecords[event].execCount : 0;
}

std::int32_t getEventBattleStamp(std::int32_t event) {
    return eventIndexValid(event) ? g_eventProgress.eventRecords[event].battleStamp : 0;
}

std::int32_t getEventDailyRoll(std::int32_t event) {
    return eventIndexValid(event) ? g_eventProgress.eventRecords[event].dailyRoll : 0;
}

std::int32_t getEventExtra(std::int32_t event) {
    return eventIndexValid(event) ? g_eventProgress.eventRecords[event].extra : 0;
}

GameDate getEventDate(std::int32_t event) {
    if (!eventIndexValid(event)) return GameDate{};
    // Works on a copy, so recomputing the weekday leaves the stored date as it is.
    GameDate date = g_eventProgress.eventDates[event];
    date.weekday = GameDate::weekdayOf(date.day);
    return date;
}

void rollEventDailyValues() {
    // Draws for every record, whether or not its event has run.
    for (EventRecord& record : g_eventProgress.eventRecords) {
        record.dailyRoll = static_cast<std::uint16_t>(vantor::randomIntRange(0, 100));
    }
}

std::int32_t getEventFlag(std::int32_t flag) {
    return eventFlagIndexValid(flag) ? g_eventProgress.eventFlag[flag] : 0;
}

void setEventFlag(std::int32_t flag, std::int32_t value) {
    if (!eventFlagIndexValid(flag)) return;
    g_eventProgress.eventFlag[flag] = value;
    // Reports even when the new value equals the old one.
    reportEventFlagChanged(flag);
}

void addEventFlag(std::int32_t flag, std::int32_t delta) {
    if (!eventFlagIndexValid(flag)) return;
    // Two's-complement wrap, as a 32-bit word adds.
    const std::uint32_t sum = static_cast<std::uint32_t>(g_eventProgress.eventFlag[flag]) +
                              static_cast<std::uint32_t>(delta);
    g_eventProgress.eventFlag[flag] = static_cast<std::int32_t>(sum);
    reportEventFlagChanged(flag);
}

void setEventFlagSilently(std::int32_t flag, std::int32_t value) {
    if (eventFlagIndexValid(flag)) g_eventProgress.eventFlag[flag] = value;
}

std::int32_t getPlayerCharaId() { return g_eventProgress.eventFlag[kEventFlagCharaMaster]; }

void setEventCheck() { g_eventCheckBlock.eventCheck = 1; }

void clearEventCheck() { g_eventCheckBlock.eventCheck = 0; }

std::int32_t getEventCheck() { return g_eventCheckBlock.eventCheck; }

void resetEventProgress() {
    EventProgress& p = g_eventProgress;
    // This clears the daily rolls too, so they read 0 until rollEventDailyValues runs.
    for (EventRecord& record : p.eventRecords) record = EventRecord{};
    std::memset(p.eventFlag, 0, sizeof p.eventFlag);
    std::memset(p.execFlag, 0, sizeof p.execFlag);
    // The first day has day number 360, so the dates cannot simply be zeroed like the flags.
    const GameDate first = eventFirstDay();
    for (GameDate& date : p.eventDates) date = first;
    // These must follow the memset of the flags, which would otherwise wipe them.
    p.eventFlag[kEventFlagIsMainMission] = 1;
    p.eventFlag[kEventFlagChapterNo] = 0;
    p.eventFlag[kEventFlagIsTownA] = 1;
    p.eventFlag[kEventFlagPlayGo1] = 1;
}
