// The kept voice volume, voice-folder language and slot numbers.
#include "sound/voice/voice_player.h"

namespace {
float g_voiceVolume = 1.0f;
std::int32_t g_voiceLanguage = 0;
std::int32_t g_voiceFolderSwitches = 0;
std::int32_t g_voiceSlots[kVoiceSlots] = {-1, -1, -1};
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
    if (slot >= 0 && slot < kVoiceSlots) g_voiceSlots[slot] = number;
}

std::int32_t voiceSlotNumber(std::int32_t slot) {
    return slot >= 0 && slot < kVoiceSlots ? g_voiceSlots[slot] : -1;
}

void clearVoiceSlots() {
    for (std::int32_t& number : g_voiceSlots) number = -1;
}
