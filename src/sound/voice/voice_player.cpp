// The kept voice volume and voice-folder language.
#include "sound/voice/voice_player.h"

namespace {
float g_voiceVolume = 1.0f;
std::int32_t g_voiceLanguage = 0;
std::int32_t g_voiceFolderSwitches = 0;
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
