// The engine's sound-effect player: bank sound effects on 96 plain and 32 positioned voices of
// the effect manager, one-shot settings for the next play, delayed starts, the rule that one
// sound index starts at most once per frame, and one stream sound effect at a time, read in the
// background from a packed list into a memory block and played on voice 3 of the shared
// in-memory stream player.
//
// Until initialize has been given a device, nothing plays (plays answer -1) and nothing
// allocates. Game thread only; the stream read runs on the background runner and touches only
// the data block, the data file's handle and the pending read.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sound/calls/packed_list.h"
#include "sound/msnd/msnd_listener.h"
#include "system/fs/file_system.h"
#include "system/lock/spin_lock.h"

namespace mgfx {
class CSoundDevice;
class CSoundEffectManager;
class CSoundInMemoryStreamPlayer;
class CSoundStreamset;
}  // namespace mgfx

namespace vantor {

// One bank sound-effect voice. State: 2 pending (waiting for its delay), 1 free (no manager, no
// handle, or the sound no longer plays), 3 playing (paused included).
class VNSoundBuffer {
public:
    enum : int { STATE_FREE = 1, STATE_PENDING = 2, STATE_PLAYING = 3 };

    VNSoundBuffer() = default;
    virtual ~VNSoundBuffer() = default;
    VNSoundBuffer(const VNSoundBuffer&) = delete;
    VNSoundBuffer& operator=(const VNSoundBuffer&) = delete;

    // Stores the sound (an extra of -1 becomes 0) and marks the voice pending.
    virtual void prepare(std::int32_t index, std::int32_t bank, std::int32_t extra);
    // Sends changed 3D parameters, counts the delay down and starts, frees an ended sound.
    virtual void update(float dt);
    // Plays the prepared sound; true when the library took it. The one-shot values go back to
    // their defaults either way.
    virtual bool start();

    void attach(mgfx::CSoundEffectManager* manager);
    int state() const;
    // Back to the defaults; a held handle is stopped at once and released.
    void release();
    // The pitch of the playing sound, at once.
    bool setPitchNow(float pitch);

    std::uint32_t handle() const { return m_handle; }
    std::uint8_t index() const { return m_index; }
    std::uint8_t bank() const { return m_bank; }
    std::uint8_t extra() const { return m_extra; }
    bool pending() const { return m_pending != 0; }

    // The sound's settings, copied in before prepare; delay is the seconds left before the start.
    float volume = 1.0f;
    float delay = 0.0f;
    float pitch = 0.0f;
    float pan = 0.0f;

protected:
    void resetSettings();
    // Stops and releases the held handle, if any.
    void dropHandle();
    virtual std::int32_t playRecord(std::uint32_t* handle);

    std::uint32_t m_handle = 0;
    mgfx::CSoundEffectManager* m_manager = nullptr;
    std::uint8_t m_index = 0;
    std::uint8_t m_bank = 0;
    std::uint8_t m_extra = 0;
    std::uint8_t m_pending = 0;
};

// A positioned voice: the emitter's position, velocity and distances; dirty when the position or
// the distances changed and the next update must send them.
class VNSoundBuffer3D : public VNSoundBuffer {
public:
    void update(float dt) override;
    // The values a voice takes for a new sound: position (1, 0, 0, 0), near 0, far 3, dirty.
    void resetEmitter();

    msnd::SVector4 position{1.0f, 0.0f, 0.0f, 0.0f};
    msnd::SVector4 velocity{0.0f, 0.0f, 0.0f, 0.0f};
    float nearDistance = 0.0f;
    float farDistance = 3.0f;
    std::uint8_t dirty = 0;

protected:
    std::int32_t playRecord(std::uint32_t* handle) override;
};

}  // namespace vantor

class SoundEffectPlayer {
public:
    static constexpr int kVoices = 96;
    static constexpr int k3dVoices = 32;
    // Bytes of the stream sound effect's block; an entry of this size or more is refused.
    static constexpr std::uint32_t kStreamBlockBytes = 650240;
    // The in-memory player's voice of the stream sound effect, as a mask.
    static constexpr std::uint32_t kStreamVoiceMask = 8;
    // Most 1 ms steps stopStream waits for the voice to stop.
    static constexpr int kStopWaitSteps = 500;

    SoundEffectPlayer();
    ~SoundEffectPlayer();
    SoundEffectPlayer(const SoundEffectPlayer&) = delete;
    SoundEffectPlayer& operator=(const SoundEffectPlayer&) = delete;

    // Keeps both, creates the effect manager, the stream block and its stream set. False (and
    // nothing kept) when the device or the player is missing or a resource cannot be made.
    bool initialize(mgfx::CSoundDevice* device, mgfx::CSoundInMemoryStreamPlayer* inMemoryPlayer);
    // Closes the stream data file and releases what initialize made.
    void release();
    bool isInitialized() const { return m_manager != nullptr; }

    // 0 registered (the handle written), 10 a file cannot be opened, 23 a file cannot be read as
    // a bank or the manager refuses the pair (no handle written; the file reported,
    // file_faults.h); 0 and nothing done without a manager.
    int registerBank(const char* headerPath, const char* dataPath, std::int32_t* handleOut);
    // Keeps the data path and reads the index; true when it was read. An index whose count its
    // bytes cannot hold, or a missing one, leaves the list empty and is reported.
    bool loadStreamList(const char* dataPath, const char* indexPath);

    // 2D play: the voice number 0..95, or -1 (refused in this frame, no free voice, no device).
    std::int32_t play(std::int32_t index, std::int32_t bank, std::int32_t extra);
    // 3D play at the position's x, y, z: the voice number 0..31, or -1.
    std::int32_t play3d(std::int32_t index, std::int32_t bank, std::int32_t extra,
                        const msnd::SVector4& position, float nearDistance, float farDistance);

    // Starts reading entry index of the stream list; false while a read is pending, for an
    // index outside the list or an entry of kStreamBlockBytes or more.
    bool playStream(std::int32_t index);
    // Stops voice 3 and waits (bounded) until it no longer plays; nothing while a read is
    // pending.
    void stopStream();
    bool isStreamPlaying() const;
    std::int32_t currentStream() const { return m_currentStream; }

    // Releases every busy 2D voice playing the sound index (all for a negative index).
    void stopIndex(std::int32_t index);
    // Releases 3D voice 0..31, or all for any other value.
    void stop3d(std::int32_t voice);
    void setPitchOfIndex(std::int32_t index, float pitch);

    // One-shot settings of the next play.
    void setNextVolume(float factor) { m_nextVolumeFactor = factor; }
    void setNextDelay(float seconds) { m_nextDelay = seconds; }
    // Clamped to -1..1; also the next pitch of music channel 2.
    void setNextPitch(float pitch);
    void setNextPan(float pan) { m_nextPan = pan; }
    // The sound-effect volume option.
    void setMasterVolume(float volume) { m_masterVolume = volume; }
    float masterVolume() const { return m_masterVolume; }
    void setStreamVolume(float factor) { m_streamVolumeFactor = factor; }
    // Also the next-play pan, and voice 3's pan at once.
    void setStreamPan(float pan);
    // Clamped to -1..1: the next-play pitch, and at once channel 2's and voice 3's pitch.
    void setStreamPitch(float pitch);

    // The environment loops on channel 2 of the music channels.
    void playEnvironment(const char* path);
    // Stops at once and puts the fade level back to 1.
    void stopEnvironment();
    void setEnvironmentStartVolume(float factor);
    // The next-play volume factor, the stream volume factor and channel 2's start volume.
    void setAllVolumes(float factor);
    // Channel 2's fade level to its master level x level over the seconds.
    void fadeEnvironment(float level, float seconds);
    void setEnvironmentFadeLevel(float level);
    // The environment-volume option: channel 2's master level and its player's outer volume.
    void setEnvironmentMasterLevel(float level);

    // Runs the pending stream read and start, the voices, and opens the next frame.
    void update(float dt);

    int countFreeVoices() const;
    int countFree3dVoices() const;
    vantor::VNSoundBuffer* getVoice(int voice);
    vantor::VNSoundBuffer3D* get3dVoice(int voice);
    // The sound indices started in this frame (-1 unused).
    const std::array<std::int32_t, 3>& startedThisFrame() const { return m_started; }
    const std::vector<vantor::PackedListEntry>& streamList() const { return m_streamList; }
    mgfx::CSoundEffectManager* effectManager() const { return m_manager; }

private:
    void resetNext();
    void prepareVoice(vantor::VNSoundBuffer& voice, std::int32_t index, std::int32_t bank,
                      std::int32_t extra);
    bool startedThisFrame(std::int32_t index) const;
    void markStarted(std::int32_t index);
    bool voice3Plays() const;
    // The background read of the pending entry into the block.
    static void readJob();
    void readPending();

    mgfx::CSoundDevice* m_device = nullptr;
    mgfx::CSoundEffectManager* m_manager = nullptr;
    vantor::VNSoundBuffer m_voices[kVoices];
    vantor::VNSoundBuffer3D m_voices3d[k3dVoices];
    std::int32_t m_bankCount = 0;
    float m_nextVolume = 1.0f;
    float m_nextDelay = 0.0f;
    float m_nextPitch = 0.0f;
    float m_nextPan = 0.0f;
    char m_streamPath[128] = {};
    std::vector<vantor::PackedListEntry> m_streamList;
    float m_nextVolumeFactor = 1.0f;
    float m_streamVolumeFactor = 1.0f;
    float m_masterVolume = 1.0f;
    mgfx::CSoundInMemoryStreamPlayer* m_inMemoryPlayer = nullptr;
    mgfx::FileHandle m_streamFile = 0;
    std::uint8_t* m_headerBlock = nullptr;
    std::int32_t m_currentStream = -1;
    std::uint8_t* m_dataBlock = nullptr;
    std::uint32_t m_readSize = 0;
    std::uint32_t m_readOffset = 0;
    mgfx::CSoundStreamset* m_streamSet = nullptr;
    std::uint8_t m_readPending = 0;
    std::uint8_t m_startPending = 0;
    std::uint8_t m_watching = 0;
    std::array<std::int32_t, 3> m_started{-1, -1, -1};
    vantor::SpinLock m_lock{10, 0};
};

// The engine-global player.
SoundEffectPlayer& getSoundEffectPlayer();
