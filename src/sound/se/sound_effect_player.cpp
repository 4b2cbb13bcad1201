// The engine's sound-effect player, without a device yet.
#include "sound/se/sound_effect_player.h"

std::int32_t SoundEffectPlayer::play(std::int32_t id, std::int32_t bank, std::int32_t channel) {
    m_requests.push_back({id, bank, channel});
    return m_nextVoice++ & 0x7FFFFFFF;
}

SoundEffectPlayer& getSoundEffectPlayer() {
    static SoundEffectPlayer player;
    return player;
}
