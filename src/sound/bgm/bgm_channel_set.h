// The music channels: 0 and 1 play the music, 2 the environment loops and stream sound effects.
// So far there is no audio behind them: the set keeps the volumes it was given. Game thread only.
#pragma once

class BgmChannelSet {
public:
    // Volume 0..1 of music channels 0 and 1.
    void setMainVolume(float volume) { m_mainVolume = volume; }
    float mainVolume() const { return m_mainVolume; }
    // Volume of channel 2.
    void setChannel2Volume(float volume) { m_channel2Volume = volume; }
    float channel2Volume() const { return m_channel2Volume; }

private:
    float m_mainVolume = 1.0f;
    float m_channel2Volume = 1.0f;
};

// The engine-global channel set.
BgmChannelSet& getBgmChannelSet();
