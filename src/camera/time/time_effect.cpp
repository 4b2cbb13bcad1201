// The time-scale channels in their small form.
#include "camera/time/time_effect.h"

namespace {
TimeEffect* g_timeEffect = nullptr;

bool validChannel(int channel) { return channel >= 0 && channel < TimeEffect::kChannelCount; }
}  // namespace

TimeEffect* TimeEffect::create() {
    if (!g_timeEffect) g_timeEffect = new TimeEffect();
    return g_timeEffect;
}

void TimeEffect::release() {
    delete g_timeEffect;
    g_timeEffect = nullptr;
}

TimeEffect* TimeEffect::get() { return g_timeEffect; }

void TimeEffect::advance(int channel, float dt) {
    // Advanced every frame: the record keeps the most recent steps only.
    if (advanced.size() >= kKeptSteps) advanced.erase(advanced.begin());
    advanced.emplace_back(channel, dt);
}

float TimeEffect::getScale(int channel) const {
    if (!validChannel(channel) || !m_active[channel]) return 1.0f;
    return m_scale[channel];
}

bool TimeEffect::handleCommand(float, const EventCommand& cmd) {
    if (cmd.empty() || (cmd[0] != kCmdStart && cmd[0] != kCmdDelay)) return false;
    commands.push_back(cmd);
    return true;
}

bool TimeEffect::isActive(int channel) const { return !validChannel(channel) || m_active[channel]; }

void TimeEffect::setScale(int channel, float scale) {
    if (!validChannel(channel)) return;
    m_scale[channel] = scale;
    m_active[channel] = true;
}

void TimeEffect::setActive(int channel, bool active) {
    if (validChannel(channel)) m_active[channel] = active;
}
