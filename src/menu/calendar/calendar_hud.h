// The calendar display: the day, hour and minute it shows, the time-of-day image of the period
// and whether it is shown. Provisional: it keeps what it was last given for tests to read; its
// drawing comes with the menu. Game thread only.
#pragma once

#include <cstdint>

#include "save/state/game_clock.h"

class CalendarHud {
public:
    // The display, created on first use.
    static CalendarHud& instance();
    // The display when it was created, else null.
    static CalendarHud* existing();

    void setDateTime(std::int32_t day, std::int32_t hour, std::int32_t minute);
    // Puts the clock on a time at once: the time shown becomes `time` and the clock hand's date
    // `date` (its weekday taken from the day); the day shown stays.
    void setClock(const GameDate& date, const TimeOfDay& time);
    // The same with the pairs given as (day, weekday) and (hour, minute).
    void setClock(std::int32_t day, std::int32_t weekday, std::int32_t hour, std::int32_t minute) {
        setClock(GameDate{day, weekday}, TimeOfDay{hour, minute});
    }
    // Whether the display is drawn (shown from construction).
    bool isShown() const { return m_shown; }
    void setShown(bool shown) { m_shown = shown; }
    // Period 0..3; any other value is ignored.
    void setTimeOfDayIcon(std::int32_t period);
    // Reads the current date and time from the game clock into the display.
    void syncClock();
    // As syncClock, then the time-of-day image and the week, day and request texts.
    void syncAll();
    // One frame of the display, and its node brought up to date before the field draws it; the
    // drawing comes with the menu, so only their counts are kept.
    void update(float dt);
    void refreshCalendarNode();

    std::int32_t day() const { return m_day; }
    std::int32_t hour() const { return m_hour; }
    std::int32_t minute() const { return m_minute; }
    // The clock hand's date (0, 0 before any setClock) and how often setClock ran.
    const GameDate& handDate() const { return m_handDate; }
    std::int32_t clockSets() const { return m_clockSets; }
    // -1 before the first image.
    std::int32_t timeOfDayIcon() const { return m_icon; }
    std::int32_t dateTimeUpdates() const { return m_dateTimeUpdates; }
    // How often the week, day and request texts were refreshed (syncAll).
    std::int32_t textRefreshes() const { return m_textRefreshes; }
    std::int32_t updates() const { return m_updates; }
    std::int32_t nodeRefreshes() const { return m_nodeRefreshes; }
    // The two caption flags: set while a caption bar is faded out, clear while it shows.
    void setCaptionFlags(bool set) { m_captionFlags[0] = m_captionFlags[1] = set ? 1 : 0; }
    std::uint8_t captionFlag(int i) const { return i == 0 || i == 1 ? m_captionFlags[i] : 0; }
    // Back to the first-use state, not yet created (tests).
    void reset();

private:
    bool m_shown = true;
    std::int32_t m_day = 0;
    std::int32_t m_hour = 0;
    std::int32_t m_minute = 0;
    std::int32_t m_icon = -1;
    std::int32_t m_dateTimeUpdates = 0;
    std::int32_t m_textRefreshes = 0;
    GameDate m_handDate;
    std::int32_t m_clockSets = 0;
    std::int32_t m_updates = 0;
    std::int32_t m_nodeRefreshes = 0;
    std::uint8_t m_captionFlags[2] = {0, 0};
};
