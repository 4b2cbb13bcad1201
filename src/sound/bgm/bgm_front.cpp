// The game's sound front over the music channels, the voice player and the sound-effect player.
#include "sound/bgm/bgm_front.h"

#include <cstdarg>
#include <cstdio>

#include "sound/bgm/bgm_channel_set.h"
#include "sound/se/sound_effect_player.h"
#include "sound/voice/voice_player.h"
#include "system/files/engine_files.h"

namespace {

constexpr std::int32_t kBgmLast = 212;
constexpr std::int32_t kVoiceLast = 15999;
constexpr std::int32_t kSeRowLast = 820;
constexpr std::int32_t kSeBankRows = 128;

SoundCallHook g_soundHook = nullptr;
float g_nextSeVolume = 1.0f;
float g_sePitch = 0.0f;

__attribute__((format(printf, 1, 2))) void reportSoundCall(const char* format, ...) {
    if (g_soundHook == nullptr) return;
    char line[96];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_soundHook(line);
}

}  // namespace

void setSoundCallHook(SoundCallHook hook) { g_soundHook = hook; }

std::string bgmStreamPath(std::int32_t number) {
    if (number < 0 || number > kBgmLast) return std::string();
    char path[40];
    std::snprintf(path, sizeof path, "DISC:Sound/BGM/bgm%03d.zvs", static_cast<int>(number));
    return path;
}

void playBgm(std::int32_t number, std::int32_t channel, std::int32_t, std::int32_t, std::int32_t,
             std::int32_t) {
    reportSoundCall("playBgm %d %d", static_cast<int>(number), static_cast<int>(channel));
    if (number < 0 || number > kBgmLast) return;
    BgmChannelSet& channels = getBgmChannelSet();
    // The music on the channel goes on when it is the one asked for.
    if (channels.number(channel) == number && channels.isPlaying(channel)) return;
    const std::string path = bgmStreamPath(number);
    if (channels.hasDevice()) {
        channels.play(channel, number, false);
        channels.playPath(path.c_str(), channel);
    } else {
        channels.play(channel, number, vantor::fileExists(path.c_str()));
    }
}

void fadeInBgm(float seconds, std::int32_t channel) {
    reportSoundCall("fadeInBgm %g %d", static_cast<double>(seconds), static_cast<int>(channel));
    getBgmChannelSet().fadeIn(seconds, channel);
}

void stopBgm(float fadeSeconds, int channel) {
    reportSoundCall("stopBgm %g %d", static_cast<double>(fadeSeconds), channel);
    getBgmChannelSet().stop(fadeSeconds, channel);
}

void stopBgmNow(std::int32_t channel) {
    reportSoundCall("stopBgmNow %d", static_cast<int>(channel));
    getBgmChannelSet().stopNow(channel);
}

bool isBgmPlaying(std::int32_t channel) { return getBgmChannelSet().isPlaying(channel); }

void updateBgm(float dt) { getBgmChannelSet().update(dt); }

std::int32_t playVoice(std::int32_t number, std::int32_t slot) {
    reportSoundCall("playVoice %d %d", static_cast<int>(number), static_cast<int>(slot));
    if (number >= 0 && number <= kVoiceLast) startVoiceOnSlot(number, slot);
    return number;
}

void stopVoice(std::int32_t slot) {
    reportSoundCall("stopVoice %d", static_cast<int>(slot));
    stopVoiceOnSlot(slot);
}

bool isVoicePlaying(std::int32_t number) {
    for (std::int32_t slot = 0; slot < kVoiceSlots; ++slot) {
        if (voiceSlotNumber(slot) == number && voiceSlotPlaying(slot)) return true;
    }
    return false;
}

std::int32_t voiceNumberOnSlot(std::int32_t slot) { return voiceSlotNumber(slot); }

float voiceLevelOnSlot(std::int32_t slot) { return voiceSlotLevel(slot); }

void setVoiceSlotPlaying(std::int32_t slot, bool playing) { markVoiceSlotPlaying(slot, playing); }

void setVoiceSlotLevel(std::int32_t slot, float level) { markVoiceSlotLevel(slot, level); }

std::int32_t playSe(std::int32_t row) {
    reportSoundCall("playSe %d", static_cast<int>(row));
    // A row is the sound-effect id; its bank is the id's block of 128.
    if (row >= 0 && row <= kSeRowLast) {
        getSoundEffectPlayer().play(row, row / kSeBankRows, -1, g_nextSeVolume, g_sePitch);
    }
    g_nextSeVolume = 1.0f;
    return row;
}

void setNextSeVolume(float factor) {
    reportSoundCall("setNextSeVolume %g", static_cast<double>(factor));
    g_nextSeVolume = factor;
}

void setSePitch(float offset) {
    reportSoundCall("setSePitch %g", static_cast<double>(offset));
    g_sePitch = offset < -1.0f ? -1.0f : (offset > 1.0f ? 1.0f : offset);
}

float nextSeVolume() { return g_nextSeVolume; }

float sePitch() { return g_sePitch; }
