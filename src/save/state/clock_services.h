// What the game state asks of the areas above the save data: when the clock moves, the field's
// environment, weather, music and remarks, the world map's time of day, the quest board's and
// rumors' new day, the calendar display and the last location; the field log of executed
// events; and for the achievements the field world's area and synthesis's recipe ideas and
// skills. The
// program's entry installs the areas' implementation for the run; tests install their own.
// Until then, and after a null install, the neutral services answer: no field world, no
// environment, no world map, nothing shown. Game thread only.
#pragma once

#include <cstdint>

class ClockWorldServices {
public:
    virtual ~ClockWorldServices() = default;

    // The calendar display shows the day, hour and minute; and the period's time-of-day image.
    virtual void showCalendarDateTime(std::int32_t, std::int32_t, std::int32_t) {}
    virtual void showTimeOfDayIcon(std::int32_t) {}

    // The field's environment: whether it exists, its weather (-1 none), and its advance by
    // (zone changed, days, hours, minutes, cause).
    virtual bool environmentExists() { return false; }
    virtual std::int32_t environmentWeather() { return -1; }
    virtual void advanceEnvironmentTime(bool, std::int32_t, std::int32_t, std::int32_t,
                                        std::int32_t) {}
    // Sets the field's environment-changed flag.
    virtual void setEnvironmentChanged() {}
    // The environment takes the period (applied at once when the flag is set).
    virtual void setEnvironmentTimeOfDay(std::int32_t, bool) {}
    // Whether the environment's state record exists (the field's music follows it).
    virtual bool environmentStateExists() { return false; }

    // The field world and its current map.
    virtual bool fieldWorldExists() { return false; }
    virtual std::int32_t currentFieldMapId() { return -1; }
    virtual bool isCurrentFieldMapKind19to21() { return false; }
    virtual bool isCurrentFieldMapZero() { return false; }
    virtual bool isEventRunning() { return false; }
    // The field world's current area (-1 without one).
    virtual std::int32_t currentFieldAreaIndex() { return -1; }

    // The field's reactions to a new period or weather.
    virtual void refreshEnemySymbols() {}
    // (map, old weather, new weather); true when the gathering points changed.
    virtual bool onFieldWeatherChange(std::int32_t, std::int32_t, std::int32_t) { return false; }
    virtual void updateMinimapSymbols() {}
    virtual void refreshFieldTimeOfDayObjects() {}
    virtual void selectMapBgm() {}
    virtual void flushPendingBgm() {}
    virtual void refreshMusicObjects() {}
    // The field remark log: whether it exists, and a remark of the kind for the period.
    virtual bool remarkLogExists() { return false; }
    virtual void pickTimeOfDayTweet(std::int32_t, std::int32_t) {}

    // The world map: whether its mode is active, and its time-of-day refresh.
    virtual bool isWorldMapActive() { return false; }
    virtual void refreshWorldMapTimeOfDay() {}

    // The day-change refreshes of the quest board (even days) and the rumors (odd days).
    virtual void refreshQuestBoardForNewDay() {}
    virtual void updateRumorsForNewDay() {}

    // The last location := (0, 0, 0).
    virtual void resetLastLocation() {}

    // The field log's entries tied to an event that has just been marked executed.
    virtual void onFieldLogEventExecuted(std::int32_t) {}

    // Synthesis: the recipe ideas in a learned state, and a synthesis skill's type (-1 for a
    // skill without data).
    virtual std::int32_t learnedRecipeIdeaCount() { return 0; }
    virtual std::int32_t mixSkillType(std::int32_t) { return -1; }
};

// The installed services (the neutral ones when none is installed).
ClockWorldServices& clockWorldServices();
// Installs services that outlive their use; null restores the neutral ones.
void setClockWorldServices(ClockWorldServices* services);
