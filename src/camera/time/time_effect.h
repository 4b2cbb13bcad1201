// The time-scale channels (0 all, 1 characters, 2 camera) in the small form the game-mode manager
// calls: a scale and an active flag per channel that a test sets, and a record of the calls.
//
// One instance between create and release; get answers null otherwise. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/modes/core/event_exec.h"

class TimeEffect {
public:
    static constexpr int kChannelCount = 3;
    static constexpr std::int32_t kCmdStart = 0x7500000B;
    static constexpr std::int32_t kCmdDelay = 0x75000040;

    static TimeEffect* create();
    static void release();
    static TimeEffect* get();
    // The application's set-up (at initialise) and release (at finalise) of the channels: create
    // and release under the names it calls.
    static TimeEffect* createChannels() { return create(); }
    static void destroyChannels() { release(); }

    void advance(int channel, float dt);
    // The channel's scale while active, else 1.0.
    float getScale(int channel) const;
    // Takes the start and delay commands.
    bool handleCommand(float dt, const EventCommand& cmd);
    // Any channel number other than 0, 1, 2 answers true.
    bool isActive(int channel) const;

    // ---- State a test sets ------------------------------------------------------------------
    void setScale(int channel, float scale);  // makes the channel active
    void setActive(int channel, bool active);

    // ---- What it was asked ------------------------------------------------------------------
    static constexpr std::size_t kKeptSteps = 256;
    std::vector<std::pair<int, float>> advanced;  // (channel, dt), the last kKeptSteps
    std::vector<EventCommand> commands;           // commands it took

private:
    TimeEffect() = default;
    float m_scale[kChannelCount] = {1.0f, 1.0f, 1.0f};
    bool m_active[kChannelCount] = {false, false, false};
};
