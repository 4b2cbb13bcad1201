// The option record, its defaults and the setters that apply volumes at once.
#include "save/options/system_options.h"

#include <atomic>

#include "sound/bgm/bgm_channel_set.h"
#include "sound/se/sound_effect_player.h"
#include "sound/voice/voice_player_object.h"

namespace {

SystemOptionValues g_optionValues;
// Read by the input layer every frame on the game thread; the loading step writes its default.
std::atomic<std::uint8_t> g_optionSwitch{1};
bool g_optionDefaultsDone = false;
bool g_optionsRead = false;

bool optionIndexValid(std::int32_t index) { return index >= 0 && index < kOptionValueCount; }

float optionVolume(std::int32_t index) {
    return static_cast<float>(g_optionValues.values[index]) * 0.01f;
}

std::int32_t optionWord(std::int32_t low) {
    const auto lo = static_cast<std::uint16_t>(g_optionValues.values[low]);
    const auto hi = static_cast<std::uint16_t>(g_optionValues.values[low + 1]);
    return static_cast<std::int32_t>((std::uint32_t{hi} << 16) | lo);
}

void setOptionWord(std::int32_t low, std::int32_t value) {
    const auto word = static_cast<std::uint32_t>(value);
    g_optionValues.values[low] = static_cast<std::int16_t>(word & 0xFFFFu);
    g_optionValues.values[low + 1] = static_cast<std::int16_t>(word >> 16);
}

}  // namespace

SystemOptionValues& systemOptionValues() { return g_optionValues; }

std::int16_t getOptionValue(std::int32_t index) {
    return optionIndexValid(index) ? g_optionValues.values[index] : std::int16_t{0};
}

void setOptionValue(std::int32_t index, std::int16_t value) {
    if (optionIndexValid(index)) g_optionValues.values[index] = value;
}

std::int32_t getCameraVerticalOption() { return optionWord(kOptionCameraVertical); }
void setCameraVerticalOption(std::int32_t value) { setOptionWord(kOptionCameraVertical, value); }
std::int32_t getCameraHorizontalOption() { return optionWord(kOptionCameraHorizontal); }
void setCameraHorizontalOption(std::int32_t value) {
    setOptionWord(kOptionCameraHorizontal, value);
}

void setSystemOptionDefaults() {
    g_optionValues = SystemOptionValues{};
    applyOptionVolumes();
    g_optionValues.values[kOptionInputEffect] = 1;
    g_optionSwitch = 1;
}

void ensureSystemOptionDefaults() {
    if (g_optionDefaultsDone) return;
    g_optionDefaultsDone = true;
    setSystemOptionDefaults();
}

void resetOptionsToDefaults() {
    const std::int16_t adjustX = g_optionValues.values[kOptionScreenAdjustX];
    const std::int16_t adjustY = g_optionValues.values[kOptionScreenAdjustY];
    g_optionValues = SystemOptionValues{};
    g_optionValues.values[kOptionScreenAdjustX] = adjustX;
    g_optionValues.values[kOptionScreenAdjustY] = adjustY;
    applyOptionVolumes();
    g_optionValues.values[kOptionInputEffect] = 1;
    g_optionSwitch = 1;
}

void applyOptionVolumes() {
    getBgmChannelSet().setMasterLevel(optionVolume(kOptionMusicVolume));
    getSoundEffectPlayer().setMasterVolume(optionVolume(kOptionSeVolume));
    getSoundEffectPlayer().setEnvironmentMasterLevel(optionVolume(kOptionChannel2Volume));
    getVoicePlayer().setMasterVolume(optionVolume(kOptionVoiceVolume));
}

void setMusicVolumeOption(std::int16_t value) {
    g_optionValues.values[kOptionMusicVolume] = value;
    getBgmChannelSet().setMasterLevel(optionVolume(kOptionMusicVolume));
}

void setSeVolumeOption(std::int16_t value) {
    g_optionValues.values[kOptionSeVolume] = value;
    getSoundEffectPlayer().setMasterVolume(optionVolume(kOptionSeVolume));
}

void setChannel2VolumeOption(std::int16_t value) {
    g_optionValues.values[kOptionChannel2Volume] = value;
    getSoundEffectPlayer().setEnvironmentMasterLevel(optionVolume(kOptionChannel2Volume));
}

void setVoiceVolumeOption(std::int16_t value) {
    g_optionValues.values[kOptionVoiceVolume] = value;
    getVoicePlayer().setMasterVolume(optionVolume(kOptionVoiceVolume));
}

void setInputEffectOption(std::uint8_t value) {
    g_optionSwitch = value;
    g_optionValues.values[kOptionInputEffect] = value != 0 ? 1 : 0;
}

std::uint8_t getSystemOptionSwitch() { return g_optionSwitch.load(std::memory_order_relaxed); }
void setSystemOptionSwitch(std::uint8_t value) {
    g_optionSwitch.store(value, std::memory_order_relaxed);
}

bool wereSystemOptionsRead() { return g_optionsRead; }
void setSystemOptionsRead(bool read) { g_optionsRead = read; }
