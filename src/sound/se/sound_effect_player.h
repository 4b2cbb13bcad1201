// The engine's player of bank sound effects. So far it has no sound device behind it: it keeps
// the latest requests it was given and the volume it was set to (for the screens that play
// cursor sounds and for tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class SoundEffectPlayer {
public:
    struct Request {
        std::int32_t id;
        std::int32_t bank;
        std::int32_t channel;
        float volume = 1.0f;  // factor of this one play
        float pitch = 0.0f;   // offset, -1..1
    };

    // Plays sound effect id of the bank with a volume factor and pitch offset; answers a voice
    // handle, or -1 when nothing plays.
    std::int32_t play(std::int32_t id, std::int32_t bank, std::int32_t channel,
                      float volume = 1.0f, float pitch = 0.0f);

    // The most recent requests, oldest first (at most kKeptRequests).
    static constexpr std::size_t kKeptRequests = 256;
    const std::vector<Request>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

    // The sound-effect volume (1 until set).
    void setVolume(float volume) { m_volume = volume; }
    float volume() const { return m_volume; }

private:
    std::vector<Request> m_requests;
    float m_volume = 1.0f;
    std::uint32_t m_nextVoice = 0;
};

// The engine-global player.
SoundEffectPlayer& getSoundEffectPlayer();
