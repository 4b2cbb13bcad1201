// Event progress of the play-through: per event its execution record, executed flag and date,
// the 151 event work flags, the done-today marker and the pending event-check marker, with the
// accessors that read and change them and their new-game resets. Event numbers outside 0..1314
// and work flags outside 0..150 are ignored by setters and answered with 0 or false by getters.
// Marking an event executed reports it to the achievements, runs the shops' stock check and
// tells the field log; changing a work flag through setEventFlag or addEventFlag reports it to
// the achievements. Game thread only.
#pragma once

#include <cstdint>
#include <span>

#include "save/state/game_clock.h"

constexpr std::int32_t kEventCount = 1315;
constexpr std::int32_t kEventWorkFlags = 151;
// Entries read from each list of areEventListsSatisfied at most.
constexpr std::int32_t kEventListMaxEntries = 127;

// Work flags this program relies on.
constexpr std::int32_t kEventFlagClear = 1;
constexpr std::int32_t kEventFlagIsTownA = 4;
constexpr std::int32_t kEventFlagCharaMaster = 5;
constexpr std::int32_t kEventFlagChapterNo = 6;
constexpr std::int32_t kEventFlagIsMainMission = 7;
constexpr std::int32_t kEventFlagPlayGo1 = 141;
constexpr std::int32_t kEventFlagSoundQuest = 150;

struct EventRecord {
    std::uint16_t execCount = 0;    // stays at 65535
    std::uint16_t battleStamp = 0;  // battle count when the event last ran (low 16 bits)
    std::uint16_t dailyRoll = 0;    // 0..100, drawn again every day
    std::uint16_t extra = 0;        // value given with the last execution
};
static_assert(sizeof(EventRecord) == 8);

// The "event" group as the save kinds write and read it.
struct EventProgress {
    EventRecord eventRecords[kEventCount];
    std::uint8_t execFlag[kEventCount];
    GameDate eventDates[kEventCount];
    std::int32_t eventFlag[kEventWorkFlags];
    std::uint8_t isDoneToday;
};

// The "event_check" group.
struct EventCheckBlock {
    std::uint8_t eventCheck;
};

EventProgress& eventProgress();
EventCheckBlock& eventCheckBlock();

bool isEventExecuted(std::int32_t event);
// True when (the start event has run, or startEvent is -1 and strict is false) and (endEvent is
// outside 0..1314, -1 included, or has not run).
bool isEventWindowOpen(std::int32_t startEvent, std::int32_t endEvent, bool strict);
// Each list ends at -1, at its end or after 127 entries. True when every required event has run
// (a required entry outside 0..1314 fails) and no forbidden event has run.
bool areEventListsSatisfied(std::span<const std::int32_t> required,
                            std::span<const std::int32_t> forbidden);
// The same over two lists of three entries (a record's required and forbidden events): an
// empty required list passes.
bool isEventConditionMet(const std::int32_t (&required)[3], const std::int32_t (&forbidden)[3]);

// setEventExecutedAt with today's date and the battle count as stamp.
void setEventExecuted(std::int32_t event, bool executed, std::int32_t extra = -1);
// When executed: the count rises (not beyond 65535), the date, the stamp and (when extra >= 0)
// the extra value are stored. Then the flag takes executed. When executed it also reports the
// event to the achievements, evaluates them all, runs the shops' stock check with no elapsed
// days and tells the field log, in that order. Clearing the flag reports nothing.
void setEventExecutedAt(std::int32_t event, bool executed, const GameDate& date, std::int32_t stamp,
                        std::int32_t extra = -1);

std::int32_t getEventExecCount(std::int32_t event);
std::int32_t getEventBattleStamp(std::int32_t event);
std::int32_t getEventDailyRoll(std::int32_t event);
std::int32_t getEventExtra(std::int32_t event);
// The date of the last execution with its weekday recomputed; {0, 0} outside.
GameDate getEventDate(std::int32_t event);
// Every event's daily roll drawn again, 0..100.
void rollEventDailyValues();

std::int32_t getEventFlag(std::int32_t flag);
// Store, then report the flag to the achievements and evaluate them all.
void setEventFlag(std::int32_t flag, std::int32_t value);
void addEventFlag(std::int32_t flag, std::int32_t delta);
// Store only.
void setEventFlagSilently(std::int32_t flag, std::int32_t value);
// The current player character (work flag 5).
std::int32_t getPlayerCharaId();

void setEventCheck();
void clearEventCheck();
std::int32_t getEventCheck();

// New game: records, flags and executed marks 0, every date Year 1 Month 1 Day 1; then work
// flags 7, 6, 4 and 141 take 1, 0, 1 and 1. The done-today marker is left alone.
void resetEventProgress();
