// Time scale: a factor held constant or run along a float curve, and the game's three channels of
// it (0 every game mode, 1 the characters, 2 the cameras) that event scripts set and wait on.
//
// A TimeEffect is in effect only while active: an immediate set holds its start value until the
// next set or stop; a curve set runs from start to end and switches itself off once the curve has
// stopped. A character may own one of its own.
//
// The channels live between createChannels and destroyChannels; without them every channel reads
// a scale of 1.0 and is not active. A delay (0x75000040) holds back set commands until it has run
// out; of the sets given during a delay only the last is applied. Channel numbers other than 0, 1
// and 2 are accepted and ignored. Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/event_exec.h"
#include "scene/curve/envelope.h"

class TimeEffect {
public:
    static constexpr int kChannelCount = 3;
    static constexpr std::int32_t kCmdSet = 0x7500000B;
    static constexpr std::int32_t kCmdWait = 0x7500000C;
    static constexpr std::int32_t kCmdDelay = 0x75000040;

    // Scale 1.0, neither immediate nor active, no curve.
    TimeEffect();
    // Then setData with these values.
    TimeEffect(float start, float end, float time, std::int32_t curve, bool immediate);
    TimeEffect(const TimeEffect&) = delete;
    TimeEffect& operator=(const TimeEffect&) = delete;

    // Scale := start and active. immediate holds it; otherwise the curve selection (a curve-table
    // entry with key times scaled by time, or an easing function over time seconds) runs from
    // start to end. A table entry without keys keeps the curve loaded before.
    void setData(float start, float end, float time, std::int32_t curve, bool immediate);
    // Runs the curve by dt while active and not immediate; switches off once it has stopped.
    void advance(float dt);

    float scale() const { return m_scale; }
    bool immediate() const { return m_immediate; }
    bool active() const { return m_active; }

    // ---- Channels ---------------------------------------------------------------------------
    // Makes the three channels (default heap, object tag) with a clear delay; nothing when they
    // exist already.
    static void createChannels();
    // Deletes channels 2, 1, 0 and clears the delay and the held set.
    static void destroyChannels();
    static bool channelsExist();

    // The channel's scale while active, else 1.0 (also for other numbers).
    static float getScale(int channel);
    // The channel's active flag (false without channels); true for other numbers.
    static bool isActive(int channel);
    // True while the channel is active from an immediate set: it stays so until the next set.
    static bool isHeldImmediate(int channel);
    static void set(int channel, float start, float end, float time, std::int32_t curve,
                    bool immediate);
    // The channel reads 1.0 again.
    static void stop(int channel);
    // Runs the delay by dt (applying the held set when it runs out), then advanceChannel.
    static void updateChannel(int channel, float dt);
    // Advances the channel's curve by dt; the delay is left alone.
    static void advanceChannel(int channel, float dt);
    // Takes 0x7500000B (set: channel, start x100, end x100, time x100, curve, immediate; missing
    // words read 0) and 0x75000040 (delay x100; without its word nothing changes). Any other code
    // is not taken. Reads no word past the command's end.
    static bool executeCommand(const EventCommand& cmd);

private:
    vantor::VNCurve<float> m_curve;
    float m_scale = 1.0f;
    bool m_immediate = false;
    bool m_active = false;
};
