// The voice player's volume, the language of the voice folders and the voice number each of
// its three slots was last given. So far there is no audio behind them: the values are kept for
// the players to come and for tests. Game thread only.
#pragma once

#include <cstdint>

// The volume of the voice player's three voice slots.
void setVoicePlayerVolume(float volume);
float voicePlayerVolume();

// The language option: 0 takes the voices from "Sound/Voice", any other value from
// "Sound/EnglishVoice". The folders switch only when the language differs from the current one.
void setVoiceLanguage(std::int32_t language);
// 0 or 1: the language of the voice folders now in use (0 until set).
std::int32_t voiceLanguage();
// The root folder of the voices in use.
const char* voiceFolderRoot();
// How often the folders were switched (a setting equal to the current one switches nothing).
std::int32_t voiceFolderSwitchCount();

constexpr std::int32_t kVoiceSlots = 3;
// Starts voice `number` on slot 0..2 (other slots do nothing).
void startVoiceOnSlot(std::int32_t number, std::int32_t slot);
// The number last started on the slot; -1 before any and for a slot outside 0..2.
std::int32_t voiceSlotNumber(std::int32_t slot);
// Every slot back to -1 (tests).
void clearVoiceSlots();
