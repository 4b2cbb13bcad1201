// The engine-global music channel set: per-channel music number, play state and fades.
#include "sound/bgm/bgm_channel_set.h"

BgmChannelSet& getBgmChannelSet() {
    static BgmChannelSet channels;
    return channels;
}

void BgmChannelSet::stop(int channel, float fadeSeconds) {
    if (!valid(channel)) return;
    ++m_stopCount[channel];
    m_lastStopFade[channel] = fadeSeconds;
    Channel& c = m_channels[channel];
    if (!c.playing) return;
    if (!(fadeSeconds > 0.0f)) {
        stopNow(channel);
        return;
    }
    c.target = 0.0f;
    c.remaining = fadeSeconds;
    c.stopAtFadeEnd = true;
}

int BgmChannelSet::stopCount(int channel) const {
    return valid(channel) ? m_stopCount[channel] : 0;
}

float BgmChannelSet::lastStopFade(int channel) const {
    return valid(channel) ? m_lastStopFade[channel] : 0.0f;
}

void BgmChannelSet::play(int channel, std::int32_t number, bool audible) {
    if (!valid(channel)) return;
    Channel& c = m_channels[channel];
    c = Channel{};
    c.number = number;
    c.playing = audible;
}

void BgmChannelSet::fadeIn(int channel, float seconds) {
    if (!valid(channel)) return;
    Channel& c = m_channels[channel];
    c.stopAtFadeEnd = false;
    c.target = 1.0f;
    if (seconds > 0.0f) {
        c.level = 0.0f;
        c.remaining = seconds;
    } else {
        c.level = 1.0f;
        c.remaining = 0.0f;
    }
}

void BgmChannelSet::stopNow(int channel) {
    if (!valid(channel)) return;
    Channel& c = m_channels[channel];
    c.playing = false;
    c.stopAtFadeEnd = false;
    c.level = c.target;
    c.remaining = 0.0f;
}

void BgmChannelSet::update(float dt) {
    for (int channel = 0; channel < kChannels; ++channel) {
        Channel& c = m_channels[channel];
        if (!(c.remaining > 0.0f)) continue;
        // Linear towards the target, landing on it exactly at the end.
        if (c.remaining - dt > 0.0f) {
            c.level += (c.target - c.level) * (dt / c.remaining);
            c.remaining -= dt;
            continue;
        }
        c.level = c.target;
        c.remaining = 0.0f;
        if (c.stopAtFadeEnd) {
            c.playing = false;
            c.stopAtFadeEnd = false;
        }
    }
}

bool BgmChannelSet::isPlaying(int channel) const {
    return valid(channel) && m_channels[channel].playing;
}

std::int32_t BgmChannelSet::number(int channel) const {
    return valid(channel) ? m_channels[channel].number : -1;
}

float BgmChannelSet::fadeLevel(int channel) const {
    return valid(channel) ? m_channels[channel].level : 0.0f;
}

bool BgmChannelSet::isFading(int channel) const {
    return valid(channel) && m_channels[channel].remaining > 0.0f;
}
