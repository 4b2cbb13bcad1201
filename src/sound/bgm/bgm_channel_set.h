// The music channels: 0 and 1 play the music, 2 the environment loops and stream sound effects.
// So far there is no audio behind them: the set keeps the volumes it was given and counts the
// stops it was asked for. Game thread only.
#pragma once

class BgmChannelSet {
public:
    // Volume 0..1 of music channels 0 and 1.
    void setMainVolume(float volume) { m_mainVolume = volume; }
    float mainVolume() const { return m_mainVolume; }
    // Volume of channel 2.
    void setChannel2Volume(float volume) { m_channel2Volume = volume; }
    float channel2Volume() const { return m_channel2Volume; }

    static constexpr int kChannels = 3;
    // Stops the music of a channel (0..2; others ignored) with a fade-out over the seconds.
    void stop(int channel, float fadeSeconds);
    // How many stops a channel was asked for, and the fade of the last (0 before any).
    int stopCount(int channel) const;
    float lastStopFade(int channel) const;

private:
    int m_stopCount[kChannels] = {};
    float m_lastStopFade[kChannels] = {};
    float m_mainVolume = 1.0f;
    float m_channel2Volume = 1.0f;
};

// The engine-global channel set.
BgmChannelSet& getBgmChannelSet();

// Stops the music of a channel of the global set with a fade-out.
void stopBgm(float fadeSeconds, int channel);
