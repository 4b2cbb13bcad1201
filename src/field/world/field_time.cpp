// The field's provisional clock state and counted calls.
#include "field/world/field_time.h"

#include "field/chara/fm_character_core.h"
#include "field/env/environment_manager.h"
#include "field/gimmick/gimmick_core.h"
#include "field/hud/fm_tweet.h"
#include "field/world/current_field_map.h"
#include "field/world/fm_sound_core.h"
#include "field/world/fm_world.h"
#include "save/state/party_accessors.h"

namespace {
// Passes the clock's calls on to whichever field singletons exist and records them in one shared
// state. Counters and arguments are stored before a receiver is looked up, so the record is the
// same with or without one. Singletons are looked up anew on every call and no pointer is kept, so
// the parts may come and go between calls. The two environment queries leave the state alone.
FieldTimeState g_fieldTimeState;
}  // namespace

FieldTimeState& fieldTimeState() { return g_fieldTimeState; }

void resetFieldTimeState() { g_fieldTimeState = FieldTimeState{}; }

bool environmentExists() { return EnvironmentManager::instance() != nullptr; }

void advanceEnvironmentTime(bool zoneChanged, std::int32_t days, std::int32_t hours,
                            std::int32_t minutes, std::int32_t cause) {
    FieldTimeState& s = g_fieldTimeState;
    ++s.environmentAdvances;
    // The flag shares the integer array with the amounts, so it is stored as 1 or 0. The amounts
    // are kept as passed: a call with -1 hours and 500 minutes leaves -1 in slot 2 and 500 in slot
    // 3.
    s.lastAdvance[0] = zoneChanged ? 1 : 0;
    s.lastAdvance[1] = days;
    s.lastAdvance[2] = hours;
    s.lastAdvance[3] = minutes;
    s.lastAdvance[4] = cause;
    if (EnvironmentManager* environment = EnvironmentManager::instance())
        environment->passTime(zoneChanged, days, hours, minutes, cause);
}

std::int32_t environmentWeather() {
    const EnvironmentManager* environment = EnvironmentManager::instance();
    // Kind 0 is a real weather (clear), so 0 could not stand for a missing environment.
    return environment != nullptr ? environment->weatherKind() : -1;
}

void setEnvironmentChanged() {
    g_fieldTimeState.environmentChanged = true;
    // The sound core keeps its own copy of the flag: resetFieldTimeState lowers only the local
    // one.
    if (FMSoundCore* sound = FMSoundCore::instance()) sound->environmentChange = true;
}

void setEnvironmentTimeOfDay(std::int32_t period, bool notify) {
    g_fieldTimeState.period = period;
    g_fieldTimeState.periodAppliedAtOnce = notify;
    if (EnvironmentManager* environment = EnvironmentManager::instance())
        environment->setTimeZone(period, notify);
}

void refreshEnemySymbols() {
    ++g_fieldTimeState.enemySymbolRefreshes;
    FMCharacterCore* characters = FMCharacterCore::instance();
    if (characters != nullptr && !isCurrentFieldMapKind19to21())
        characters->refreshEnemySymbols(false);
}

bool onFieldWeatherChange(std::int32_t map, std::int32_t oldWeather, std::int32_t newWeather) {
    FieldTimeState& s = g_fieldTimeState;
    ++s.weatherChanges;
    s.lastWeatherChange[0] = map;
    s.lastWeatherChange[1] = oldWeather;
    s.lastWeatherChange[2] = newWeather;
    if (FMGimmickCore* gimmicks = FMGimmickCore::instance())
        return gimmicks->respawnGatherPoints(map, oldWeather, newWeather);
    // Reached only without a gimmick core; after a state reset the flag is false, so the caller
    // then hears of no change.
    return s.weatherHandlerChanges;
}

void updateMinimapSymbols() {
    ++g_fieldTimeState.minimapRefreshes;
    if (FMWorld* world = FMWorld::instance()) world->updateMinimapSymbols();
}

void refreshFieldTimeOfDayObjects() {
    ++g_fieldTimeState.timeOfDayObjectRefreshes;
    if (FMGimmickCore* gimmicks = FMGimmickCore::instance()) gimmicks->onTimePassed();
}

void selectMapBgm() {
    ++g_fieldTimeState.bgmSelections;
    if (FMWorld* world = FMWorld::instance()) world->selectMapBgm();
}

void flushPendingBgm() {
    ++g_fieldTimeState.bgmFlushes;
    if (FMWorld* world = FMWorld::instance()) world->flushPendingBgm();
}

// The loop fades out (the environment changed) and is chosen again after the world's wait.
void refreshMusicObjects() {
    ++g_fieldTimeState.musicObjectRefreshes;
    if (FMWorld* world = FMWorld::instance()) world->stopEnvironmentSound();
}

void pickTimeOfDayTweet(std::int32_t kind, std::int32_t period) {
    ++g_fieldTimeState.remarkPicks;
    g_fieldTimeState.lastRemarkKind = kind;
    g_fieldTimeState.lastRemarkPeriod = period;
    FMTweet* tweet = FMTweet::instance();
    // Kind and period are already recorded here, and the party is not asked for its members when
    // nobody can show the remark.
    if (tweet == nullptr) return;
    // The array starts without values, so it has to be filled before the remark call gets it.
    std::int32_t members[FMTweet::kFormationSlots];
    getFormationMembers(members);
    // The result is dropped: remarkPicks counts the attempts, not their outcome.
    static_cast<void>(tweet->showRemarkByKey(kind, members, period));
}
