// The stream player: one stream behind a command record, carried out by a control thread of its
// own that also runs every fade on the device's pass clock (10 ms a pass), freezes fades with the
// stream and reacts to its streaming voice's state changes.
//
// It owns a reader slot (decode buffer given at create), a streaming voice and the thread.
// Results: 0, 1 busy or nothing done, the library's codes (msnd_types.h).
// Threading: any thread; callers and the control thread share the player lock, which the
// control thread releases while it opens and positions the reader, starts the voice and stops
// voice and reader. Lock order: player lock, then the reader slot's or the voice's request lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/win32/win32.h"
#include "sound/msnd/msnd_listener.h"
#include "sound/msnd/msnd_str_command.h"
#include "sound/msnd/msnd_str_fader.h"
#include "sound/msnd/msnd_str_reader.h"
#include "sound/msnd/msnd_str_reader_slot.h"
#include "sound/msnd/msnd_xa2_stream.h"

namespace msnd {

class CMsndDeviceCore;

struct SStrPlayerParams {
    std::uint32_t bufferSize;  // decode buffer
    void* buffer;
    std::uint8_t outputSelector;  // the default
};

// getStatus's record.
struct SStrPlayerStatus {
    std::uint32_t state;
    float outerVolume;
    float volume;
    float pitch;
    float buffered;           // the reader's buffered fraction
    std::uint32_t loopCount;  // remaining
    float progress;           // 0..1
    std::uint64_t samplesPlayed;
    std::uint32_t startFrame;  // the reader's actual start frame
    SStrInfo info;
};

class CMsndStrPlayer {
public:
    static constexpr std::uint32_t kEventRing = 16;
    static constexpr float kStopLevel = 0.00001f;
    static constexpr std::uint32_t kMaxStopFade = 30000;

    CMsndStrPlayer();
    ~CMsndStrPlayer();
    CMsndStrPlayer(const CMsndStrPlayer&) = delete;
    CMsndStrPlayer& operator=(const CMsndStrPlayer&) = delete;

    // -4 on any failure (everything made is destroyed); 0.
    std::int32_t create(CMsndDeviceCore* device, const SStrPlayerParams& params);
    void destroy();

    // 0 at once for a command without flags; 1 while another is pending unless 'wait' (then it
    // spins until the control thread has taken it).
    std::int32_t postCommand(const SStrCommand& command, bool wait);
    // With an emitter the stream becomes positional (gain, frequency and pan from the listener).
    std::int32_t postCommand3D(const SStrCommand& command, const SStrEmitter* emitter, bool wait);
    // Only for a positional stream (else 1): new emitter, then gain, frequency and pan.
    std::int32_t update3D(const SStrEmitter& emitter);
    void setMute(bool on);
    // -5 for a null status; level (optional) receives the voice's output level.
    std::int32_t getStatus(SStrPlayerStatus* status, float* level);
    // The state word or-ed with the play-pending word.
    std::uint32_t getState();
    // The public player's lock and unlock hooks: nothing to do.
    std::int32_t onLock() { return 0; }
    std::int32_t onUnlock() { return 0; }

    // Tests: the clock time (ms) of the control thread's last fader update, whether a command
    // is pending and the pending command's flags (0 when none).
    std::uint32_t lastUpdateTime() const { return m_lastUpdate.load(); }
    bool commandPending();
    std::uint32_t pendingFlags();

private:
    struct SVoiceEvent {
        std::uint32_t code;
        std::uint32_t value;
    };

    static unsigned threadMain(void* self);
    static void voiceCallback(std::uint32_t code, std::uint32_t value, void* user);
    void run();
    std::uint32_t now() const;
    std::int32_t post(const SStrCommand& command, const SStrEmitter* emitter, bool positional,
                      bool wait);
    // Holding the lock: waits (releasing it) until no command is pending.
    void waitUntilTaken();
    void setEmitter(const SStrEmitter& emitter);

    // The control thread's steps, lock held (msnd_str_player_apply.cpp). True on quit.
    bool takeCommands();
    void applyCommand(SStrCommand& command, std::uint32_t t);
    void play(SStrCommand& command, std::uint32_t t);
    void playCarriedOut();
    std::int32_t stop(std::uint32_t t, std::uint32_t fade, std::uint32_t curve);
    // Voice and reader stopped and released; fades at their targets. Releases the lock inside.
    void stopNow();
    void pause(std::uint32_t t, std::uint32_t fade);
    void pauseProper(std::uint32_t t);
    void resume(std::uint32_t t, std::uint32_t fade);
    void setTracks(const SStrCommand& command, std::uint32_t t);
    // True while a fade runs.
    bool updateFaders(std::uint32_t t);
    void handleVoiceEvent();
    void freezeFaders(std::uint32_t t);
    void resumeFaders(std::uint32_t t);
    void finishFades();
    bool streamRuns() const;
    float gain() const;
    void applyGain();
    void applyPitch();
    void applyAllTracks();

    CMsndDeviceCore* m_device = nullptr;
    CMsndStrReaderSlot m_slot;
    CMsndXA2Stream m_voice;
    win32::CRITICAL_SECTION m_lock;
    win32::HANDLE m_commandEvent = nullptr;
    win32::HANDLE m_thread = nullptr;
    win32::DWORD m_threadId = 0;
    SStrCommand m_pending = {};
    SStrCommand m_taken = {};  // the command being carried out (control thread)
    SEmitter3D m_emitter = {};
    SLinearFader m_outerVolume;
    SCurveFader m_curve;
    SLinearFader m_pause;
    SLinearFader m_volume;
    SLinearFader m_pitch;
    SLinearFader m_tracks[kStrTracks];
    float m_sendLevel = 0.0f;
    SFilterDesc m_filters[2] = {};
    bool m_muted = false;
    bool m_positional = false;
    win32::HANDLE m_statusSemaphore = nullptr;
    SVoiceEvent m_events[kEventRing] = {};
    std::uint32_t m_eventWrite = 0;
    std::uint32_t m_eventRead = 0;
    std::uint32_t m_state = 0;
    std::uint32_t m_playPending = 0;
    std::uint8_t m_outputSelector = 0;
    std::atomic<std::uint32_t> m_lastUpdate{0};
};

}  // namespace msnd
