// The engine-global music channel set.
#include "sound/bgm/bgm_channel_set.h"

BgmChannelSet& getBgmChannelSet() {
    static BgmChannelSet channels;
    return channels;
}

void BgmChannelSet::stop(int channel, float fadeSeconds) {
    if (channel < 0 || channel >= kChannels) return;
    ++m_stopCount[channel];
    m_lastStopFade[channel] = fadeSeconds;
}

int BgmChannelSet::stopCount(int channel) const {
    return channel >= 0 && channel < kChannels ? m_stopCount[channel] : 0;
}

float BgmChannelSet::lastStopFade(int channel) const {
    return channel >= 0 && channel < kChannels ? m_lastStopFade[channel] : 0.0f;
}

void stopBgm(float fadeSeconds, int channel) { getBgmChannelSet().stop(channel, fadeSeconds); }
