// The field world's music choice and its environment loop: the map's music is chosen in one
// step and started in another; the loop follows the weather first and the map second, and
// after a weather or period change waits one second before it is chosen again.
#include "field/data/fm_data_infomation.h"
#include "field/env/environment_manager.h"
#include "field/world/field_world_hooks.h"
#include "field/world/fm_sound_core.h"
#include "field/world/fm_world.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "sound/calls/sound_calls.h"

namespace {

constexpr std::int32_t kMusicNightPeriod = 3;
constexpr float kCrossFadeSeconds = 3.0f;
constexpr float kLoopFadeSeconds = 1.0f;
constexpr float kEnvironmentWaitSeconds = 1.0f;
constexpr std::int32_t kRainLoop = 798;
constexpr std::int32_t kThunderstormLoop = 809;

const FMMapInfoRow* mapInfo(std::int32_t map) {
    const FMDataInfomation* table = FMDataInfomation::instance();
    return table != nullptr ? table->getMapInfo(map) : nullptr;
}

// The value -1 stands for no weather loop. A missing manager gives the same answer, so callers
// then turn to the map's own loop.
std::int32_t weatherLoop(const EnvironmentManager* environment) {
    return environment != nullptr ? environment->getWeatherSoundId() : -1;
}

bool environmentChanged() {
    const FMSoundCore* sound = FMSoundCore::instance();
    return sound != nullptr && sound->environmentChange;
}

// The same piece counts once: n and its first-play version n + 1.
std::int32_t pieceOf(std::int32_t music) { return isFirstPlayMusic(music) ? music + 1 : music; }

}  // namespace

// Steps 2 to 5 of the choice: the story, the period, the weekday, the work flags, first play.
std::int32_t adjustMapMusic(std::int32_t music) {
    // The period is looked up only for an incoming 4: a 0 that event 461 turns into 2 skips it,
    // and a period other than 1 or 2 leaves 4 as it is.
    if (music == 0) {
        if (isEventExecuted(461)) music = 2;
    } else if (music == 4) {
        const std::int32_t period = getTimeZone();
        if (period == 1) music = 6;
        if (period == 2) music = 8;
    }
    if (music == 13 && getCalendarDate().weekday == 4) music = 191;
    // Both numbers are tested because the weekday step may already have replaced 13. Flag 14 wins
    // over flag 15: with both at 1 on weekday 4, 13 becomes 191 and then 168.
    if (music == 13 || music == 191) {
        if (getEventFlag(14) == 1) {
            music = 168;
        } else if (getEventFlag(15) == 1) {
            music = 172;
        }
    }
    // The mark is set when the music is chosen, not when it starts, so two calls with the same
    // unplayed n give n + 1 and then n. pieceOf treats the two as equal, which keeps
    // flushPendingBgm from restarting a piece that is still playing.
    if (isFirstPlayMusic(music) && !isFirstPlayDone(music)) {
        setFirstPlayDone(music);
        music += 1;
    }
    return music;
}

void FMWorld::selectMapBgm() {
    if (const FMMapInfoRow* info = mapInfo(currentMap))
        pendingMusic = getTimeZone() == kMusicNightPeriod ? info->nightMusic : info->dayMusic;
    pendingMusic = adjustMapMusic(pendingMusic);
}

void FMWorld::flushPendingBgm() {
    if (pendingMusic == -1) return;
    const std::int32_t playing = pieceOf(getBgmNumber(0));
    const std::int32_t wanted = pieceOf(pendingMusic);
    if (playing != wanted || !isBgmPlaying(0)) {
        const FMMapInfoRow* info = mapInfo(getFieldMapId());
        // The second case needs environmentChange to be still set. stopEnvironmentSound clears it,
        // so a flush that comes after it can cross-fade only between two world map pieces.
        const bool crossFade =
            (isWorldMapBgm(playing) && isWorldMapBgm(wanted)) ||
            (environmentChanged() && info != nullptr && info->musicCrossFade != 0);
        if (crossFade) {
            crossFadeBgm(pendingMusic, kCrossFadeSeconds, 0);
        } else {
            playBgm(pendingMusic, 0, -1, -1, false, false);
        }
    }
    pendingMusic = -1;
}

void FMWorld::selectEnvironmentSound() {
    if (environmentWait || weatherLoop(m_environment) != -1) return;
    const FMMapInfoRow* info = mapInfo(currentMap);
    if (info == nullptr) return;
    const bool night = getTimeZone() == kMusicNightPeriod;
    const std::int32_t id = night ? info->nightAmbient : info->dayAmbient;
    const float volume = night ? info->nightAmbientVolume : info->dayAmbientVolume;
    if (id != -1) playEnvironmentSound(id, volume);
}

void FMWorld::playEnvironmentSound(std::int32_t id, float volume) {
    if (environmentWait) return;
    // A loop that is already current only has its volume changed. A negative id must not match
    // here, since environmentLoop is itself -1 when nothing runs; it goes on to the stop below.
    if (id >= 0 && id == environmentLoop) {
        if (environmentFade) {
            setEnvVolume(volume, kLoopFadeSeconds);
            environmentFade = false;
        } else {
            setEnvVolume(volume, 0.0f);
        }
        return;
    }
    stopEnvironmentSound();
    if (id < 0) return;
    // environmentLoop is still set here only if stopEnvironmentSound took its fading branch, as
    // the other branch resets it to -1.
    if (environmentLoop >= 0 && environmentFade) {
        setEnvVolume(volume, kLoopFadeSeconds);
        environmentFade = false;
    } else {
        setEnvStartVolume(volume);
    }
    playSe(id);
    environmentLoop = id;
}

void FMWorld::stopEnvironmentSound() {
    FMSoundCore* sound = FMSoundCore::instance();
    // The fading branch keeps environmentLoop, so the same loop can be recognised and raised again
    // after the wait. Clearing environmentChange makes one change start one wait.
    if (sound != nullptr && sound->environmentChange) {
        setEnvVolume(0.0f, kLoopFadeSeconds);
        environmentWait = true;
        sound->environmentChange = false;
    } else {
        if (environmentLoop >= 0) stopSe(environmentLoop);
        environmentLoop = -1;
    }
}

void FMWorld::tickEnvironmentSound(float dt) {
    environmentWaitTimer += dt;
    // Time adds up over calls: with a dt of 0.25 the fourth call gets past this line. Any excess
    // is dropped by the reset.
    if (environmentWaitTimer < kEnvironmentWaitSeconds) return;
    environmentWaitTimer = 0.0f;
    // This must be cleared before the choice below, because selectEnvironmentSound and
    // playEnvironmentSound both return at once while it is set.
    environmentWait = false;
    environmentFade = true;
    const std::int32_t weather = weatherLoop(m_environment);
    if (weather == -1) {
        selectEnvironmentSound();
    } else {
        playEnvironmentSound(weather, 1.0f);
    }
}

void FMWorld::refreshEnvironmentSound(bool alsoChooseMapLoop) {
    const std::int32_t weather = weatherLoop(m_environment);
    if (weather != -1) {
        if (weather == environmentLoop) environmentFade = true;
        playEnvironmentSound(weather, 1.0f);
        return;
    }
    // The weather has ended, so its loop is cut at once. Calling stopSe directly leaves
    // environmentChange untouched and starts no wait; a loop with another number plays on.
    if (environmentLoop == kRainLoop || environmentLoop == kThunderstormLoop) {
        stopSe(environmentLoop);
        environmentLoop = -1;
    }
    if (alsoChooseMapLoop) selectEnvironmentSound();
}
