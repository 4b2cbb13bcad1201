// The kept voice volume, voice-folder language and slot numbers.
#include "sound/voice/voice_player.h"

namespace {
float g_voiceVolume = 1.0f;
std::int32_t g_voiceLanguage = 0;
std::int32_t g_voiceFolderSwitches = 0;

struct VoiceSlot {
    std::int32_t number = -1;
    bool playing = false;
    float level = 0.0f;
};
VoiceSlot g_voiceSlots[kVoiceSlots];

VoiceSlot* voiceSlot(std::int32_t slot) {
    return slot >= 0 && slot < kVoiceSlots ? &g_voiceSlots[slot] : nullptr;
}
}  // namespace

void setVoicePlayerVolume(float volume) { g_voiceVolume = volume; }
float voicePlayerVolume() { return g_voiceVolume; }

void setVoiceLanguage(std::int32_t language) {
    const std::int32_t wanted = language != 0 ? 1 : 0;
    if (wanted == g_voiceLanguage) return;
    g_voiceLanguage = wanted;
    ++g_voiceFolderSwitches;
}

std::int32_t voiceLanguage() { return g_voiceLanguage; }

const char* voiceFolderRoot() {
    return g_voiceLanguage != 0 ? "Sound/EnglishVoice" : "Sound/Voice";
}

std::int32_t voiceFolderSwitchCount() { return g_voiceFolderSwitches; }

void startVoiceOnSlot(std::int32_t number, std::int32_t slot) {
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
