// The voice slots' record without a device.
#include "sound/voice/voice_player.h"

namespace {

// A default-built record is the empty state: stopping a slot and clearing the table both assign
// one.
struct VoiceSlot {
    std::int32_t number = -1;
    bool playing = false;
    float level = 0.0f;
};
VoiceSlot g_voiceSlots[kVoiceSlots];

// Gives null for a slot outside 0 to kVoiceSlots - 1, so every function here tests the pointer and
// ignores or answers for a bad index.
VoiceSlot* voiceSlot(std::int32_t slot) {
    return slot >= 0 && slot < kVoiceSlots ? &g_voiceSlots[slot] : nullptr;
}
}  // namespace

void startVoiceOnSlot(std::int32_t number, std::int32_t slot) {
    // The whole record is replaced, so marks made for the earlier voice do not carry over.
    if (VoiceSlot* s = voiceSlot(slot)) *s = VoiceSlot{number, false, 0.0f};
}

void stopVoiceOnSlot(std::int32_t slot) {
    if (VoiceSlot* s = voiceSlot(slot)) *s = VoiceSlot{};
}

std::int32_t voiceSlotNumber(std::int32_t slot) {
    const VoiceSlot* s = voiceSlot(slot);
    return s != nullptr ? s->number : -1;
}

bool voiceSlotPlaying(std::int32_t slot) {
    const VoiceSlot* s = voiceSlot(slot);
    return s != nullptr && s->playing;
}

float voiceSlotLevel(std::int32_t slot) {
    const VoiceSlot* s = voiceSlot(slot);
    // A level of 0.7 marked before the voice is marked playing is kept, but reads as 0 until then.
    return s != nullptr && s->playing ? s->level : 0.0f;
}

void markVoiceSlotPlaying(std::int32_t slot, bool playing) {
    VoiceSlot* s = voiceSlot(slot);
    if (s != nullptr && s->number >= 0) s->playing = playing;
}

void markVoiceSlotLevel(std::int32_t slot, float level) {
    VoiceSlot* s = voiceSlot(slot);
    if (s != nullptr && s->number >= 0) s->level = level;
}

void clearVoiceSlots() {
    for (VoiceSlot& s : g_voiceSlots) s = VoiceSlot{};
}
