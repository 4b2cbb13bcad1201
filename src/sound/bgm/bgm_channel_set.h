// The music channels: 0 and 1 play the music, 2 the environment loops and stream sound effects.
// So far there is no audio behind them: each channel keeps the music number it was given,
// whether it plays, its fade level and the fade under way; the set keeps the volumes it was
// given and counts the stops it was asked for. Game thread only.
#pragma once

#include <cstdint>

class BgmChannelSet {
public:
    // Volume 0..1 of music channels 0 and 1.
    void setMainVolume(float volume) { m_mainVolume = volume; }
    float mainVolume() const { return m_mainVolume; }
    // Volume of channel 2.
    void setChannel2Volume(float volume) { m_channel2Volume = volume; }
    float channel2Volume() const { return m_channel2Volume; }

    static constexpr int kChannels = 3;
    // Stops the music of a channel (0..2; others ignored) with a fade-out over the seconds: the
    // fade level falls to 0 and the channel stops at its end (at once when not positive).
    void stop(int channel, float fadeSeconds);
    // How many stops a channel was asked for, and the fade of the last (0 before any).
    int stopCount(int channel) const;
    float lastStopFade(int channel) const;

    // Starts music `number` on the channel (others ignored), at fade level 1; it plays only
    // when `audible` (its stream file exists), but the number is recorded either way.
    void play(int channel, std::int32_t number, bool audible);
    // Fade level 0 at once, then up to 1 over the seconds (at once when not positive); a
    // fade-out under way is called off.
    void fadeIn(int channel, float seconds);
    // Stops at once; the recorded number stays.
    void stopNow(int channel);
    // Runs the fades; a channel whose fade-out ends stops.
    void update(float dt);

    // True while the channel plays, a fade-out included.
    bool isPlaying(int channel) const;
    // The music last started on the channel, -1 before any.
    std::int32_t number(int channel) const;
    // 0..1; 1 until a fade changes it.
    float fadeLevel(int channel) const;
    // True while a fade in or out runs.
    bool isFading(int channel) const;
    // Back to the state of a fresh set (volumes and counters included; tests).
    void reset() { *this = BgmChannelSet{}; }

private:
    struct Channel {
        std::int32_t number = -1;
        bool playing = false;
        bool stopAtFadeEnd = false;
        float level = 1.0f;
        float target = 1.0f;
        float remaining = 0.0f;
    };
    static bool valid(int channel) { return channel >= 0 && channel < kChannels; }

    Channel m_channels[kChannels];
    int m_stopCount[kChannels] = {};
    float m_lastStopFade[kChannels] = {};
    float m_mainVolume = 1.0f;
    float m_channel2Volume = 1.0f;
};

// The engine-global channel set.
BgmChannelSet& getBgmChannelSet();

// Stops the music of a channel of the global set with a fade-out (reported to the sound front's
// call hook, bgm_front.h).
void stopBgm(float fadeSeconds, int channel);
