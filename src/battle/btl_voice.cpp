// The battle voices' slot counter.
#include "battle/btl_voice.h"

#include "sound/calls/sound_calls.h"

namespace {

// Gives each battle voice the next of three slots from one shared counter, which a negative number
// leaves unchanged.
std::int32_t g_voiceSlot = 0;

}  // namespace

std::int32_t playBattleVoice(std::int32_t number) {
    if (number < 0) return -1;
    playVoice(number, g_voiceSlot);
    g_voiceSlot = (g_voiceSlot + 1) % 3;
    return number;
}

std::int32_t battleVoiceSlot() { return g_voiceSlot; }
