// The field's side of the clock: its environment (weather, period, changed flag), map music and
// time-of-day objects, enemy symbols, minimap and time-of-day remarks. Every call is counted;
// the environment calls reach the live environment (EnvironmentManager::instance: passTime on an
// advance, setTimeZone on a change of period), the music choice and start, the environment
// loop's fade and the minimap symbols go to the field world while one exists, the changed flag
// to its sound core, the weather change and the change of period to the gimmick core while one
// exists, the enemy symbols' refresh to the character manager while one exists and the map is not
// of area kind 19 to 21. Provisional: the time-of-day objects and the remarks are plain state
// that tests set; they come with the field. Game thread only.
#pragma once

#include <cstdint>

struct FieldTimeState {
    // Set by the field world (tests set them).
    bool weatherHandlerChanges = false;  // what the weather handler reports
    bool eventRunning = false;
    bool remarkLogExists = false;

    // Kept by the calls.
    bool environmentChanged = false;
    std::int32_t period = -1;
    bool periodAppliedAtOnce = false;
    std::int32_t environmentAdvances = 0;
    std::int32_t lastAdvance[5] = {0, 0, 0, 0, 0};  // zone changed, days, hours, minutes, cause
    std::int32_t enemySymbolRefreshes = 0;
    std::int32_t weatherChanges = 0;
    std::int32_t lastWeatherChange[3] = {-1, -1, -1};  // map, old weather, new weather
    std::int32_t minimapRefreshes = 0;
    std::int32_t timeOfDayObjectRefreshes = 0;
    std::int32_t bgmSelections = 0;
    std::int32_t bgmFlushes = 0;
    std::int32_t musicObjectRefreshes = 0;
    std::int32_t remarkPicks = 0;
    std::int32_t lastRemarkKind = -1;
    std::int32_t lastRemarkPeriod = -1;
};

FieldTimeState& fieldTimeState();
// Back to a field without environment and with no calls counted.
void resetFieldTimeState();

// Whether an environment lives (the field's, the title's or the world map's).
bool environmentExists();
// The environment counts the time off its weather (EnvironmentManager::passTime).
void advanceEnvironmentTime(bool zoneChanged, std::int32_t days, std::int32_t hours,
                            std::int32_t minutes, std::int32_t cause);
// The environment's weather kind; -1 without one.
std::int32_t environmentWeather();
void setEnvironmentChanged();
// The environment takes the period's preset (EnvironmentManager::setTimeZone); notify also
// chooses the map's loop again.
void setEnvironmentTimeOfDay(std::int32_t period, bool notify);
void refreshEnemySymbols();
// The gathering points follow the new weather (the gimmick core's respawn while one exists, else
// what the weather handler reports); true when something changed.
bool onFieldWeatherChange(std::int32_t map, std::int32_t oldWeather, std::int32_t newWeather);
void updateMinimapSymbols();
// The change of period: the gimmick core's pickups refilled and gathering points revived.
void refreshFieldTimeOfDayObjects();
// The map music for the period is chosen and queued, then played; the music-dependent objects
// (the environment loop fades out and waits).
void selectMapBgm();
void flushPendingBgm();
void refreshMusicObjects();
// A remark of the kind for the period by a member of the formation.
void pickTimeOfDayTweet(std::int32_t kind, std::int32_t period);
