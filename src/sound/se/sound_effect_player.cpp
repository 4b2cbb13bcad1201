// The engine's sound-effect player, without a device yet.
#include "sound/se/sound_effect_player.h"

std::int32_t SoundEffectPlayer::play(std::int32_t id, std::int32_t bank, std::int32_t channel,
                                     float volume, float pitch) {
    // Only the latest requests are kept, so a long run does not grow the list.
    if (m_requests.size() >= kKeptRequests) m_requests.erase(m_requests.begin());
    m_requests.push_back({id, bank, channel, volume, pitch});
    return static_cast<std::int32_t>(m_nextVoice++ & 0x7FFFFFFFu);
}

SoundEffectPlayer& getSoundEffectPlayer() {
    static SoundEffectPlayer player;
    return player;
}
