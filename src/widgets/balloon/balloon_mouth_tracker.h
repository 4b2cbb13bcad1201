// Follows the three voice slots and opens or closes the talk expression of the characters that
// speak with each voice: started while the voice is audible, ended while it is silent. The
// commands go out through the talk-acting player set by the event balloon. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class BalloonActing;

class BalloonMouthTracker {
public:
    static constexpr std::int32_t kChannelCount = 3;
    static constexpr std::size_t kSampleCount = 5;
    // Mouth states of an entry.
    static constexpr std::int32_t MOUTH_TALKING = 0;
    static constexpr std::int32_t MOUTH_LOUD = 1;
    static constexpr std::int32_t MOUTH_CLOSED = 2;
    static constexpr std::int32_t MOUTH_STARTED = 3;
    // The mean level above which a voice is audible, and above which it is loud.
    static constexpr float kSilentLevel = 0.005f;
    static constexpr float kLoudLevel = 10000.0f;

    // One channel: its characters with their mouth states, the voice it follows and the talk
    // expression it plays.
    struct Channel {
        std::vector<std::pair<std::int32_t, std::int32_t>> entries;
        std::int32_t voice = -1;
        std::int32_t expression = -1;
        std::array<float, kSampleCount> samples{};
        std::int32_t sampleIndex = 0;
    };

    BalloonMouthTracker() = default;
    // Stops the three channels.
    ~BalloonMouthTracker();
    BalloonMouthTracker(const BalloonMouthTracker&) = delete;
    BalloonMouthTracker& operator=(const BalloonMouthTracker&) = delete;

    // Stops the channel, then takes the record when it has a voice and at least one entry.
    // Channels outside 0..2 are ignored.
    void start(std::int32_t channel, const Channel& record);
    // Ends the expression of every entry and empties the channel.
    void stop(std::int32_t channel);
    // Stops the first channel following the voice.
    void stopByVoice(std::int32_t voice);
    // Empties the three channels without commands.
    void reset();
    // Once per frame: samples each channel's voice level and opens or closes the mouths.
    void update();

    void setActing(BalloonActing* acting) { m_acting = acting; }
    BalloonActing* acting() const { return m_acting; }
    const Channel& channel(std::int32_t index) const {
        return m_channels[static_cast<std::size_t>(index)];
    }

private:
    void playAll(const Channel& ch, bool start);
    static void clear(Channel& ch);

    std::array<Channel, kChannelCount> m_channels;
    BalloonActing* m_acting = nullptr;
};
