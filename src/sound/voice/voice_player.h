// The voice slots' record for runs without a device: the voice each of the three slots holds,
// and whether it plays with which output level as a test marks it (nothing plays without a
// device). The game's voice calls use it while the voice player has no device. Game thread only.
#pragma once

#include <cstdint>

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
// cannot play.
void markVoiceSlotPlaying(std::int32_t slot, bool playing);
// Sets the output level the slot's voice reports while it plays; nothing for an empty slot.
void markVoiceSlotLevel(std::int32_t slot, float level);
// Every slot empty (tests).
void clearVoiceSlots();
