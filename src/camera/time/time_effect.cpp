// Time scale and the game's time-scale channels.
#include "camera/time/time_effect.h"

#include "app/modes/core/object_heap.h"

namespace {

// A set command held back by the delay.
struct TimeEffectHeldSet {
    int channel = -1;  // -1: none
    float start = 1.0f;
    float end = 1.0f;
    float time = 1.0f;
    std::int32_t curve = 0;
    bool immediate = false;
};

// One delay and one held set serve all channels together; a channel pointer is null before
// creation or when its allocation failed.
struct TimeEffectChannels {
    TimeEffect* channel[TimeEffect::kChannelCount] = {};
    float delay = 0.0f;  // seconds; 0 when none runs
    TimeEffectHeldSet held;
};

TimeEffectChannels g_timeEffects;

// The channel object, or null for another number or without channels.
TimeEffect* timeEffectChannel(int channel) {
    if (channel < 0 || channel >= TimeEffect::kChannelCount) return nullptr;
    return g_timeEffects.channel[channel];
}

// The word starts at 0 and is in hundredths: 150 gives 1.5, -50 gives -0.5.
float timeEffectWord(const EventCommand& cmd, int index) {
    std::int32_t word = 0;
    readArgInt(cmd, index, word);
    return static_cast<float>(word) / 100.0f;
}

}  // namespace

TimeEffect::TimeEffect() = default;

TimeEffect::TimeEffect(float start, float end, float time, std::int32_t curve, bool immediate) {
    setData(start, end, time, curve, immediate);
}

void TimeEffect::setData(float start, float end, float time, std::int32_t curve, bool immediate) {
    // The start value shows at once, before any advance, even when the curve turns out not to run.
    m_scale = start;
    m_immediate = immediate;
    m_active = true;
    if (immediate) {
        // Drops the earlier curve, so a later set that selects an entry without keys cannot resume
        // it.
        m_curve.clearKeys();
    } else {
        m_curve.start(curve, start, end, time);
    }
}

void TimeEffect::advance(float dt) {
    if (m_immediate || !m_active) return;
    m_curve.advance(dt);
    // Tested after the advance, so the end value shows for one frame: 0.5 to 2.5 over 1 s in steps
    // of 0.25 reads 1.0, 1.5, 2.0, 2.5, and the fifth advance switches off.
    if (m_curve.isRunning()) {
        m_scale = m_curve.evaluate();
    } else {
        m_curve.clearKeys();
        m_active = false;
    }
}

// ---- Channels -------------------------------------------------------------------------------

void TimeEffect::createChannels() {
    // One existing channel is enough to return here, so a channel whose allocation failed stays
    // null until destroyChannels has run.
    if (channelsExist()) return;
    g_timeEffects = TimeEffectChannels{};
    for (TimeEffect*& channel : g_timeEffects.channel) channel = vantor::newObject<TimeEffect>();
}

void TimeEffect::destroyChannels() {
    for (int n = kChannelCount - 1; n >= 0; --n) {
        vantor::deleteObject(g_timeEffects.channel[n]);
        g_timeEffects.channel[n] = nullptr;
    }
    g_timeEffects = TimeEffectChannels{};
}

bool TimeEffect::channelsExist() {
    for (const TimeEffect* channel : g_timeEffects.channel) {
        if (channel != nullptr) return true;
    }
    return false;
}

float TimeEffect::getScale(int channel) {
    const TimeEffect* effect = timeEffectChannel(channel);
    return effect != nullptr && effect->m_active ? effect->m_scale : 1.0f;
}

bool TimeEffect::isActive(int channel) {
    // Must come before the lookup, which gives null both for a bad number and for an absent
    // channel; the two need different answers.
    if (channel < 0 || channel >= kChannelCount) return true;
    const TimeEffect* effect = timeEffectChannel(channel);
    return effect != nullptr && effect->m_active;
}

bool TimeEffect::isHeldImmediate(int channel) {
    const TimeEffect* effect = timeEffectChannel(channel);
    return effect != nullptr && effect->m_active && effect->m_immediate;
}

void TimeEffect::set(int channel, float start, float end, float time, std::int32_t curve,
                     bool immediate) {
    if (TimeEffect* effect = timeEffectChannel(channel))
        effect->setData(start, end, time, curve, immediate);
}

void TimeEffect::stop(int channel) {
    // Clears only the flag; scale, immediate flag and curve stay, so readers have to check
    // m_active first.
    if (TimeEffect* effect = timeEffectChannel(channel)) effect->m_active = false;
}

void TimeEffect::updateChannel(int channel, float dt) {
    TimeEffectChannels& state = g_timeEffects;
    if (state.delay > 0.0f) {
        // Every call counts the shared delay down, whatever its channel: a delay of 1.0 is used up
        // by 0.5 from channel 0 and 0.5 from channel 1.
        state.delay -= dt;
        if (state.delay <= 0.0f) {
            state.delay = 0.0f;
            if (state.held.channel >= 0) {
                const TimeEffectHeldSet& h = state.held;
                set(h.channel, h.start, h.end, h.time, h.curve, h.immediate);
                // Cleared only after set, since h refers to this same slot and would otherwise
                // lose its channel number.
                state.held.channel = -1;
            }
        }
    }
    // Runs during a delay too, so active channels keep moving; a held set just applied to this
    // channel is advanced by the full dt in the same call.
    advanceChannel(channel, dt);
}

void TimeEffect::advanceChannel(int channel, float dt) {
    if (TimeEffect* effect = timeEffectChannel(channel)) effect->advance(dt);
}

bool TimeEffect::executeCommand(const EventCommand& cmd) {
    // Guards the read of the command code below.
    if (cmd.empty()) return false;
    switch (cmd[0]) {
        case kCmdSet: {
            std::int32_t channel = 0;
            std::int32_t curve = 0;
            std::int32_t immediate = 0;
            readArgInt(cmd, 1, channel);
            readArgInt(cmd, 5, curve);
            readArgInt(cmd, 6, immediate);
            const float start = timeEffectWord(cmd, 2);
            const float end = timeEffectWord(cmd, 3);
            const float time = timeEffectWord(cmd, 4);
            if (g_timeEffects.delay > 0.0f) {
                // Overwrites whatever was held before; the command still counts as taken although
                // no channel has changed yet.
                g_timeEffects.held = {channel, start, end, time, curve, immediate != 0};
            } else {
                set(channel, start, end, time, curve, immediate != 0);
            }
            return true;
        }
        case kCmdDelay: {
            std::int32_t delay = 0;
            // Replaces the time left instead of adding to it: a word of 100 makes it 1.0 s from
            // now.
            if (readArgInt(cmd, 1, delay)) g_timeEffects.delay = static_cast<float>(delay) / 100.0f;
            return true;
        }
        // kCmdWait ends up here as well, so the caller gets false for it.
        default:
            return false;
    }
}
