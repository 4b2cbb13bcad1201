// The player's options: one process-wide record of fourteen 16-bit values (volumes, screen
// adjustment, difficulty, voice language, movie volume, input effect switch, camera directions),
// saved as the "option" block of the system file by the SystemDataOption kind, and the input
// layer's switch byte that the input envelope follows. Setting the volumes applies them to the
// sound objects at once. Indices outside 0..13 read 0 and are ignored. Game thread only.
#pragma once

#include <cstdint>

constexpr std::int32_t kOptionValueCount = 14;
constexpr std::int32_t kOptionMusicVolume = 0;
constexpr std::int32_t kOptionSeVolume = 1;
constexpr std::int32_t kOptionChannel2Volume = 2;
constexpr std::int32_t kOptionVoiceVolume = 3;
constexpr std::int32_t kOptionScreenAdjustX = 4;
constexpr std::int32_t kOptionScreenAdjustY = 5;
constexpr std::int32_t kOptionDifficulty = 6;  // 0 easy, 1 normal, 2 hard, 3 despair
constexpr std::int32_t kOptionVoiceLanguage = 7;
constexpr std::int32_t kOptionMovieVolume = 8;
constexpr std::int32_t kOptionInputEffect = 9;
constexpr std::int32_t kOptionCameraVertical = 10;    // 32 bits over 10 and 11, low half first
constexpr std::int32_t kOptionCameraHorizontal = 12;  // 32 bits over 12 and 13

// A newly built record holds the defaults (the option screen builds its working copy this way).
struct SystemOptionValues {
    std::int16_t values[kOptionValueCount] = {60, 50, 50, 60, 100, 100, 1, 1, 70, 1, 0, 0, 0, 0};
};

SystemOptionValues& systemOptionValues();
std::int16_t getOptionValue(std::int32_t index);
// Stores the value only; the volume setters below also apply theirs.
void setOptionValue(std::int32_t index, std::int16_t value);

// The camera directions as 32-bit values (0 normal, 1 reverse).
std::int32_t getCameraVerticalOption();
void setCameraVerticalOption(std::int32_t value);
std::int32_t getCameraHorizontalOption();
void setCameraHorizontalOption(std::int32_t value);

// The defaults, the volumes applied, the input effect on.
void setSystemOptionDefaults();
// setSystemOptionDefaults once per run (the SystemDataOption kind's first construction).
void ensureSystemOptionDefaults();
// The option screen's "Default Settings": as the defaults, but the two screen adjustment values
// are kept.
void resetOptionsToDefaults();

// Music, sound-effect, channel-2 and voice volume, each value x 0.01, in that order.
void applyOptionVolumes();
// Store one volume and apply it at once.
void setMusicVolumeOption(std::int16_t value);
void setSeVolumeOption(std::int16_t value);
void setChannel2VolumeOption(std::int16_t value);
void setVoiceVolumeOption(std::int16_t value);

// The switch byte and the stored option together.
void setInputEffectOption(std::uint8_t value);
// The input layer's switch byte alone (1 by the defaults): the input envelope advances only while
// it is 1.
std::uint8_t getSystemOptionSwitch();
void setSystemOptionSwitch(std::uint8_t value);

// Whether option values were ever read from a system file in this run.
bool wereSystemOptionsRead();
void setSystemOptionsRead(bool read);
