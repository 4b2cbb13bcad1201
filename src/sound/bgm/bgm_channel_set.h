// The music and ambience channels: physical channels 0 and 1 play the music, 2 the environment
// loops. Each channel owns one stream player of slot 0's sound device and at most one loaded
// stream set; the swap flag exchanges the roles of channels 0 and 1 (how music cross-fades).
// Fades run inside the sound library. Without a device (before initialize, or when set-up failed)
// every operation is silent and plays nothing.
//
// Channel arguments are logical: with the swap flag set, 0 and 1 exchange places. Times are
// seconds, sent as milliseconds clamped to 0..30000. The volume sent is category x track x fade
// (x the one-shot start volume at a start); the master level is the player's outer volume.
// Game thread only.
#pragma once

#include <cstdint>

namespace mgfx {
class CSoundDevice;
class CSoundStreamPlayer;
class CSoundStreamset;
}  // namespace mgfx

namespace msnd {
struct SStrPlayerStatus;
}  // namespace msnd

// One physical channel.
struct BgmChannel {
    mgfx::CSoundDevice* device = nullptr;
    mgfx::CSoundStreamPlayer* player = nullptr;
    mgfx::CSoundStreamset* streamSet = nullptr;
    std::int32_t startInFrames = 0;  // nonzero: startPosition holds a frame count's bits
    float startPosition = 0.0f;      // fraction 0..1 of the stream, one-shot
    std::int32_t current = -1;       // stream playing in the set, -1 none
    std::uint8_t paused = 0;
    std::uint8_t loaded = 0;   // a load was done and not released
    float startVolume = 1.0f;  // one-shot
    float fadeLevel = 1.0f;
    float trackVolume = 1.0f;
    float categoryVolume = 1.0f;
    float masterLevel = 1.0f;
    float pitch = 0.0f;            // -2..1, for the next start
    char path[260] = {};           // the file of the set loaded last
    std::uint8_t faultNamed = 0;   // the set's file was reported as unreadable
    std::uint8_t seenPlaying = 0;  // the last start was seen playing
};

class BgmChannelSet {
public:
    static constexpr int kChannels = 3;

    // Keeps the device, clears the swap flag, creates each channel's stream player (when it has
    // none) and applies the category volumes (0.25 on channels 0 and 1, 0.125 on channel 2) and
    // the master levels. False without a device or when a player cannot be created.
    bool initialize(mgfx::CSoundDevice* device);
    // Each channel releases its stream set and its player; the device is forgotten.
    void finalize();
    bool hasDevice() const { return m_device != nullptr; }

    void toggleSwap() { m_swap = m_swap != 0 ? 0 : 1; }
    int physicalChannel(int c) const;
    // The record of a logical channel; null outside 0..2.
    BgmChannel* channel(int c);

    // Stops the channel at once and releases its set when loaded, loads the path and starts it
    // looping. Answers c.
    int playPath(const char* path, int c);
    // Loads without starting: refused when already loaded, while the application quits
    // (vantor::isSoundQuitRequested) or without a player.
    // A missing or unreadable file still counts as loaded (the channel then stays silent).
    bool load(const char* path, int c);
    void releaseStreamSet(int c);

    void setTrackVolume(int c, float volume);
    // One-shot settings of the next start.
    void setStartVolume(float volume, int c);
    void setStartInFrames(bool inFrames, int c);
    void setStartPosition(float position, int c);
    void setPitch(float pitch, int c);

    void fadeTo(float seconds, float level, int c);
    // Fade level 0 at once, then 1 over the time.
    void fadeIn(float seconds, int c);
    void setFadeLevel(float level, int c);
    // Stops a playing stream with a fade-out; the sound library's result (0 when nothing played).
    std::int32_t stop(float seconds, int c);
    std::int32_t stopNow(int c);
    void setPaused(bool paused, int c);
    void setPitchNow(float pitch, int c);
    // False: the stream plays on to its end and stops; the next start loops again.
    void setLoop(bool loop, int c);

    // The music option: physical channels 0 and 1, no mapping.
    void setMasterLevel(float level);
    // The environment option on physical channel 2 (the sound-effect player's environment level).
    void setChannel2Volume(float level);

    // Names the file of each channel whose set could not be made, or whose start the sound
    // library gave up before it played (file_faults.h), once per load. Every frame.
    void reportUnreadableStreams();

    bool isPlaying(int c);
    // Fraction 0..1 of the stream played; 0 when nothing plays.
    float getProgress(int c);
    // The player's status; false without a player or when the library refuses.
    bool getStatus(int c, msnd::SStrPlayerStatus* status);

    // --- The record of the game's music calls without a device -------------------------------
    // Kept per physical channel for the callers that still script music without a device: the
    // music number last asked for, a scripted playing flag with its fade (advanced by update,
    // ended by stop's fade-out), and the stops asked for with the fade of the last.
    void play(int c, std::int32_t number, bool audible);
    std::int32_t number(int c) const;
    int stopCount(int c) const;
    float lastStopFade(int c) const;
    void update(float dt);
    // A fresh set: the device's players released, every record and level back to its start.
    void reset();

private:
    struct Scripted {
        std::int32_t number = -1;
        bool playing = false;
        bool stopAtFadeEnd = false;
        float level = 1.0f;
        float target = 1.0f;
        float remaining = 0.0f;
        int stops = 0;
        float lastStopFade = 0.0f;
    };
    BgmChannel* physical(int c);
    void applyVolume(BgmChannel& ch, std::uint32_t fadeMs);
    bool loadChannel(BgmChannel& ch, const char* path);
    void reportUnreadableStream(BgmChannel& ch);
    void start(BgmChannel& ch);

    mgfx::CSoundDevice* m_device = nullptr;
    BgmChannel m_channels[kChannels];
    std::uint8_t m_swap = 0;
    Scripted m_scripted[kChannels];
};

// The engine-global channel set.
BgmChannelSet& getBgmChannelSet();
