// The in-game calendar, clock, day change and play time.
#include "save/state/game_clock.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "data/party/party_member.h"
#include "data/party/party_services.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/clock_services.h"
#include "save/state/day_change_seams.h"
#include "save/state/event_state.h"
#include "save/state/user_data_party.h"
#include "system/mgfx/system.h"

namespace {

// Keeps the date, time, current and previous period and play time as shared state that the
// functions below read and change. In advanceClock the new period, time and date are stored first,
// then the calendar display, the daily rolls, the day change and finally the environment and field
// follow, so later steps find the new values in place. Play time runs apart from this, by adding
// the real time elapsed since a stored reference reading.
GameDate g_clockDate;
TimeOfDay g_clockTime{12, 0};
std::int32_t g_clockZone = 1;
std::int32_t g_clockPreviousZone = 0;
std::int32_t g_playSeconds = 0;
double g_playReference = 0.0;

constexpr std::int64_t kClockInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kClockInt32Min = std::numeric_limits<std::int32_t>::min();
// Beyond this many days a day's 25 % heal fills any sane maximum; the cap keeps the product in
// range.
constexpr std::int64_t kClockHealDaysCap = 1000;
constexpr std::int64_t kMaxDailySteps = 3600;

std::int32_t clockClampInt32(std::int64_t v) {
    // Sums are formed in 64 bits and narrowed here, so an extreme argument ends at the int32 limit
    // instead of overflowing.
    return static_cast<std::int32_t>(std::clamp(v, kClockInt32Min, kClockInt32Max));
}

// Seconds of the engine's high-resolution timer.
double clockNowSeconds() {
    const mgfx::CDX9System* system = mgfx::getSystem();
    std::int64_t frequency = system != nullptr ? system->getCounterFrequency() : 1000;
    // The frequency is a divisor, so zero or a negative value is replaced as if no system existed.
    if (frequency <= 0) frequency = 1000;
    return static_cast<double>(mgfx::getTimerTicks()) / static_cast<double>(frequency);
}

// (h1, m1) <= (h2, m2) as pairs.
bool clockPairNotAfter(std::int32_t h1, std::int32_t m1, std::int32_t h2, std::int32_t m2) {
    return h1 < h2 || (h1 == h2 && m1 <= m2);
}

bool clockPairWithin(std::int32_t h, std::int32_t m, std::int32_t h0, std::int32_t m0,
                     std::int32_t h1, std::int32_t m1) {
    // Both ends are included, so adjoining ranges must start one minute after the previous one
    // ends.
    return clockPairNotAfter(h0, m0, h, m) && clockPairNotAfter(h, m, h1, m1);
}

// Maximum HP and MP (final parameters 73 and 74) to current HP and MP (0 and 1), 25 % of the
// maximum per day, rounded up.
void clockRestoreParty(std::int32_t days) {
    const std::int64_t n = std::min<std::int64_t>(days, kClockHealDaysCap);
    constexpr std::int32_t kPairs[2][2] = {{73, 0}, {74, 1}};
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) {
        vantor::PartyMember* member = getPartyData(i);
        // A slot without a member is skipped, and the remaining slots are still healed.
        if (member == nullptr) continue;
        for (const auto& pair : kPairs) {
            const std::int64_t maximum = member->params[pair[0]];
            std::int64_t current = member->params[pair[1]];
            if (current == maximum) continue;
            // Adding 99 before the division rounds up: with a maximum of 130 and one day, (3250 +
            // 99) / 100 gives 33 rather than 32.
            current += (n * maximum * 25 + 99) / 100;
            if (current > maximum) current = maximum;
            member->params[pair[1]] = clockClampInt32(current);
        }
    }
}

void clockDaysPassed(std::int32_t n) {
    AchievementEvent event;
    event.setDaysPassed(n);
    AchievementManager::instance().dispatchEvent(event);
}

void clockZoneChanged(std::int32_t cause) {
    ClockWorldServices& world = clockWorldServices();
    // The period is read once here; setTimeZone must already have run, since the previous period
    // is also used below.
    const std::int32_t period = g_clockZone;
    if (world.fieldWorldExists())
        world.setEnvironmentTimeOfDay(period, cause != kClockFieldMapChange);
    world.showTimeOfDayIcon(period);

    world.refreshFieldTimeOfDayObjects();
    if (world.fieldWorldExists() && world.environmentStateExists() &&
        (g_clockPreviousZone == 2 || g_clockPreviousZone == 3)) {
        world.setEnvironmentChanged();
        world.selectMapBgm();
        // During an event the chosen music is left pending rather than started over the event.
        if (!world.isEventRunning()) world.flushPendingBgm();
        world.refreshMusicObjects();
    }

    if (world.remarkLogExists() && !world.isCurrentFieldMapKind19to21()) {
        world.pickTimeOfDayTweet(7, period);
    }

    if (world.isCurrentFieldMapZero()) world.resetLastLocation();
}

}  // namespace

void GameDate::addDays(std::int32_t n) {
    // The sum is widened before it is limited, so neither a large advance nor a large step back
    // can overflow.
    day = clockClampInt32(std::max<std::int64_t>(0, static_cast<std::int64_t>(day) + n));
    weekday = static_cast<std::int32_t>((static_cast<std::int64_t>(weekday) + n) % 5);
}

std::int32_t GameDate::weekdayOf(std::int32_t d) { return d % 5; }

void GameDate::setFromYmd(std::int32_t year, std::int32_t month, std::int32_t dayOfMonth,
                          bool withWeekday) {
    std::int64_t y = year;
    // A year begins with month 4, so months 1 to 3 lie at its end and need 360 days more. Day 0 of
    // month 4 means the last day of month 3 and is treated alike: year 1, month 4, day 0 gives 120
    // + 720 - 391 = 449, which reads back as month 3, day 30.
    if (month < 4 || (month == 4 && dayOfMonth <= 0)) y += 1;
    const std::int64_t d = static_cast<std::int64_t>(dayOfMonth) +
                           static_cast<std::int64_t>(month) * 30 + y * 360 - 391;
    // A date before Year 1 Month 4 Day 1 of year 0 has no day number: day 0.
    day = clockClampInt32(std::max<std::int64_t>(0, d));
    if (withWeekday) weekday = weekdayOf(day);
}

std::int32_t GameDate::month() const { return (day / 30) % 12 + 1; }

std::int32_t GameDate::dayOfMonth() const { return day % 30 + 1; }

// Day numbers count from month 1, so the year goes up at month 4 and not at a multiple of 360: day
// 449 is still year 1, day 450 is year 2.
std::int32_t GameDate::year() const { return day / 360 + (month() >= 4 ? 1 : 0); }

std::int32_t GameDate::daysUntilDayOfMonth(const GameDate& date, std::int32_t d) {
    // Both sides count from 0 within the month. From the 20th to the 5th this is 5 - 1 - 19 = -15,
    // and adding 30 gives 15 days.
    std::int64_t r = static_cast<std::int64_t>(d) - 1 - date.day % 30;
    if (r < 0) r += 30;
    return clockClampInt32(r);
}

void formatMonthDayText(const GameDate& date, char* out) {
    std::snprintf(out, kDateTextSize, "%2d Month %2d Day", date.month(), date.dayOfMonth());
}

void formatYearMonthDayText(const GameDate& date, char* out) {
    std::snprintf(out, kDateTextSize, "%2d Year %2d Month %2d Day", date.year(), date.month(),
                  date.dayOfMonth());
}

TimeOfDay TimeOfDay::difference(const TimeOfDay& time, std::int32_t h, std::int32_t m) {
    const std::int64_t now = static_cast<std::int64_t>(time.hour) * 60 + time.minute;
    const std::int64_t then = static_cast<std::int64_t>(h) * 60 + m;
    // Example: at 1:30 with an earlier reading of 23:00, 90 - 1380 is -1290, which becomes 150
    // minutes, or 2:30.
    std::int64_t d = (now - then) % 1440;
    // Within one day: a time later in the day than 'time' was read the day before.
    if (d < 0) d += 1440;
    return TimeOfDay{static_cast<std::int32_t>(d / 60), static_cast<std::int32_t>(d % 60)};
}

TimeOfDay TimeOfDay::sum(const TimeOfDay& time, std::int32_t h, std::int32_t m) {
    std::int64_t minute = static_cast<std::int64_t>(time.minute) + m;
    std::int64_t carry = 0;
    // Example: 23:50 plus 0:20 makes 70 minutes, so 10 remain and one hour is carried; hour 24
    // then wraps to 0.
    if (minute >= 60) {
        minute -= 60;
        carry = 1;
    }
    std::int64_t hour = static_cast<std::int64_t>(time.hour) + h + carry;
    if (hour >= 24) hour -= 24;
    return TimeOfDay{clockClampInt32(hour), clockClampInt32(minute)};
}

std::int32_t getCalendarDay() { return g_clockDate.day; }

GameDate getCalendarDate() { return g_clockDate; }

void setCalendarDay(std::int32_t d) {
    g_clockDate.day = d;
    g_clockDate.weekday = GameDate::weekdayOf(d);
}

void setCalendarDate(std::int32_t year, std::int32_t month, std::int32_t dayOfMonth) {
    g_clockDate.setFromYmd(year, month, dayOfMonth, true);
}

TimeOfDay getClockTime() { return g_clockTime; }

// The period keeps its old value, so the next advanceClock compares against that and may report a
// change of period even for a small step.
void setClockTime(std::int32_t hour, std::int32_t minute) { g_clockTime = TimeOfDay{hour, minute}; }

void resetClockTime() { g_clockTime = TimeOfDay{0, 0}; }

std::int32_t timeZoneOf(std::int32_t hour, std::int32_t minute) {
    // Bounds are inclusive to the minute: 5:00 is still period 3, 5:01 is period 0, and 10:00 is
    // its last minute.
    if (clockPairWithin(hour, minute, 5, 1, 10, 0)) return 0;
    if (clockPairWithin(hour, minute, 10, 1, 17, 0)) return 1;
    if (clockPairWithin(hour, minute, 17, 1, 20, 0)) return 2;
    return 3;
}

std::int32_t getTimeZone() { return g_clockZone; }

std::int32_t getPreviousTimeZone() { return g_clockPreviousZone; }

void setTimeZone(std::int32_t p) {
    // The old period must be saved before it is overwritten. Setting the same period again makes
    // both equal, which callers read as no change.
    g_clockPreviousZone = g_clockZone;
    g_clockZone = p;
}

void advanceClock(std::int32_t days, std::int32_t hours, std::int32_t minutes, std::int32_t cause) {
    std::int64_t m = static_cast<std::int64_t>(g_clockTime.minute) + minutes;
    if (m < 0) m += 60;
    // Whole hours carry out of the minutes and whole days out of the hours: 22:50 plus 3 hours 20
    // minutes gives 70 minutes and 26 hours, so 2:10 with one day added.
    std::int64_t h = static_cast<std::int64_t>(g_clockTime.hour) + m / 60 + hours;
    if (h < 0) h += 24;
    const std::int32_t newHour = static_cast<std::int32_t>(h % 24);
    const std::int32_t newMinute = static_cast<std::int32_t>(m % 60);
    const std::int32_t n = clockClampInt32(static_cast<std::int64_t>(days) + h / 24);

    setTimeZone(timeZoneOf(newHour, newMinute));
    // Taken right after setTimeZone, while the saved pair still describes this step.
    const bool zoneChanged = g_clockPreviousZone != g_clockZone;
    g_clockTime = TimeOfDay{newHour, newMinute};
    // The date has to move before applyDayChange, which reads the new day number and weekday.
    g_clockDate.addDays(n);

    ClockWorldServices& world = clockWorldServices();
    world.showCalendarDateTime(g_clockDate.day, newHour, newMinute);

    // Past a few hundred days nothing more changes (the friendship gains reach their caps and
    // only the last day's rolls are kept), so a huge count from a script does not loop for hours.
    const std::int64_t dailySteps = std::min<std::int64_t>(n, kMaxDailySteps);
    // With n at zero or below the loop does not run, so a change within one day rolls nothing.
    for (std::int64_t i = 0; i < dailySteps; ++i) {
        rollEventDailyValues();
        gainDailyFriendship();
    }

    applyDayChange(n, zoneChanged, cause);

    // Both start equal, so without an environment no weather change is reported.
    std::int32_t oldWeather = -1;
    std::int32_t newWeather = -1;
    if (world.environmentExists()) {
        oldWeather = world.environmentWeather();
        // The environment gets the amounts as passed in, not the carried day count n; the weather
        // is read on both sides of this call to detect a change.
        world.advanceEnvironmentTime(zoneChanged, days, hours, minutes, cause);
        newWeather = world.environmentWeather();
    }
    const bool weatherChanged = oldWeather != newWeather;
    if (zoneChanged && world.isWorldMapActive()) world.refreshWorldMapTimeOfDay();
    if (weatherChanged) world.setEnvironmentChanged();
    if (!world.isCurrentFieldMapKind19to21() && (zoneChanged || weatherChanged)) {
        world.refreshEnemySymbols();
        // The weather handler is called only for a real change, and the minimap is updated only if
        // that handler returns true.
        if (weatherChanged &&
            world.onFieldWeatherChange(world.currentFieldMapId(), oldWeather, newWeather)) {
            world.updateMinimapSymbols();
        }
    }
}

void applyDayChange(std::int32_t n, bool zoneChanged, std::int32_t cause) {
    if (n > 0) {
        if (cause == kClockGeneral || cause == kClockEventCommand) clockRestoreParty(n);
        advanceShops(n);
        advanceRumorDelays(n);
        // Parity is taken once, from the day arrived at: going from day 4 to day 7 gives one rumor
        // update and no quest board refresh.
        if (g_clockDate.day % 2 == 0) {
            clockWorldServices().refreshQuestBoardForNewDay();
        } else {
            clockWorldServices().updateRumorsForNewDay();
        }
        if (g_clockDate.weekday == 0) clearBgmIntroPlayed();
        clockDaysPassed(n);
    }
    // This stands outside the day block because a period can change without a new day; it comes
    // last, after the day's work is done.
    if (zoneChanged) clockZoneChanged(cause);
}

std::int32_t getPlaySeconds() { return g_playSeconds; }

void setPlaySeconds(std::int32_t seconds) { g_playSeconds = seconds; }

void updatePlayTime() {
    const double now = clockNowSeconds();
    const double elapsed = now - g_playReference;
    // A timer that went back adds nothing; the total stops at the largest count.
    if (elapsed > 0.0) {
        // The size is tested before the cast, because converting a double too large for the
        // integer type is undefined. The addition is then done in 64 bits and capped below.
        const std::int64_t total = elapsed >= static_cast<double>(kClockInt32Max)
                                       ? kClockInt32Max
                                       : g_playSeconds + static_cast<std::int64_t>(elapsed);
        g_playSeconds = static_cast<std::int32_t>(std::min(total, kClockInt32Max));
    }
    // The reference moves even when nothing was added, so after a timer that went back, counting
    // resumes from the new reading.
    g_playReference = now;
}

void resetPlayTime() {
    g_playSeconds = 0;
    g_playReference = clockNowSeconds();
}

// Without this, the next updatePlayTime would add the time since the old reference to a total set
// by setPlaySeconds.
void restartPlayClock() { g_playReference = clockNowSeconds(); }

void resetCalendar() {
    g_clockDate = GameDate{};
    g_clockTime = TimeOfDay{12, 0};
    // Only the stored periods change here; the field's reactions to a new period are not run.
    setTimeZone(timeZoneOf(12, 0));
}
