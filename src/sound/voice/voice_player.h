// The voice player's volume, the language of the voice folders and the voice each of its three
// slots holds. So far there is no audio behind them: the values are kept for the players to come
// and for tests, and a slot's voice plays, with an output level, only as a test marks it.
// Game thread only.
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
// Starts voice `number` on slot 0..2 (other slots do nothing), in place of the voice it held;
// the new voice is not playing yet and its level is 0.
void startVoiceOnSlot(std::int32_t number, std::int32_t slot);
// Empties the slot at once: number -1, not playing, level 0. Other slots do nothing.
void stopVoiceOnSlot(std::int32_t slot);
// The number the slot holds; -1 when empty and for a slot outside 0..2.
std::int32_t voiceSlotNumber(std::int32_t slot);
// Whether the slot's voice plays; false for an empty slot and a slot outside 0..2.
bool voiceSlotPlaying(std::int32_t slot);
// The output level of the slot's voice while it plays; 0 otherwise.
float voiceSlotLevel(std::int32_t slot);
// Marks the voice of slot 0..2 as playing or stopped by itself (the number stays); an empty slot
// cannot play. Stands in for the audio device.
void markVoiceSlotPlaying(std::int32_t slot, bool playing);
// Sets the output level the slot's voice reports while it plays; nothing for an empty slot.
void markVoiceSlotLevel(std::int32_t slot, float level);
// Every slot empty (tests).
void clearVoiceSlots();
