// The public stream player: one long stream (music, environment loops) on one stream player.
// Its operations only fill a request block under the player's lock; the device core's update
// (on its worker thread) posts the block as one command.
//
// Invariants: built at the start of the caller's block (getCreateSize bytes; the work area is
// empty). Results: 0, or the library's codes (msnd_types.h); every check happens before any
// change. Threading: any thread; every operation holds the player's lock; initialize and
// finalize also take its second lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/win32.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_str_command.h"
#include "sound/msnd/msnd_str_player.h"

namespace msnd {

class CMsndStrFile;

struct SStreamPlayParams {
    std::uint32_t options;  // the command's play options
    std::uint8_t outputSelector;
    std::uint32_t startPosition;  // u32, or a float's bits for a fraction
    std::uint32_t fadeInTime;     // 0..30000
    std::uint32_t fadeInCurve;
    float volume;              // 0..1
    float pitch;               // -2..1
    float sendLevel;           // 0..1
    std::uint32_t cutoff;      // 0..24000
    std::int32_t loopCount;    // -1 endless, 0 none
    std::uint32_t trackCount;  // 0..6
    const SStrTrackVolume* tracks;
};

class CMsndStreamPlayer final : public IMsndDeviceClient {
public:
    static constexpr std::uint32_t kMaxLocks = 255;
    static constexpr std::uint32_t UNLOCK_RESET = 0x80;

    static std::size_t getWorkSize(const SStrPlayerParams* params);  // 0
    static std::size_t getCreateSize(const SStrPlayerParams* params);
    static std::int32_t create(CMsndStreamPlayer** out, CMsndDeviceCore* device,
                               const SStrPlayerParams* params, void* memory,
                               std::size_t memorySize);
    static void destroy(CMsndStreamPlayer* player);

    explicit CMsndStreamPlayer(CMsndDeviceCore* device);
    ~CMsndStreamPlayer();
    CMsndStreamPlayer(const CMsndStreamPlayer&) = delete;
    CMsndStreamPlayer& operator=(const CMsndStreamPlayer&) = delete;

    std::int32_t initialize(const SStrPlayerParams* params, void* work);
    std::int32_t finalize(bool keepRegistration);
    std::int32_t getDeviceSlot() const { return m_slot; }

    std::int32_t play(CMsndStrFile* file, std::uint32_t offset, const SStreamPlayParams* params);
    std::int32_t playSimple(CMsndStrFile* file, std::uint32_t offset, bool loop,
                            std::uint32_t fadeInTime, std::uint32_t fadeInCurve);
    std::int32_t stop(std::uint32_t fade, std::uint32_t curve);
    std::int32_t pause(std::uint32_t fade);
    std::int32_t resume(std::uint32_t fade);
    std::int32_t setVolume(float volume, std::uint32_t fade);
    std::int32_t setPitch(float pitch, std::uint32_t fade);
    std::int32_t setOuterVolume(float volume, std::uint32_t fade);
    std::int32_t setSendLevel(float level);
    std::int32_t setTrackVolumes(std::uint32_t count, const SStrTrackVolume* tracks,
                                 std::uint32_t fade);
    // rows x columns levels, row by row.
    std::int32_t setOutputMatrix(std::uint32_t columns, std::uint32_t rows, const float* levels);
    std::int32_t setFilter(std::uint32_t index, const SFilterDesc* desc);
    std::int32_t setFilters(std::uint32_t count, const SFilterDesc* descs);
    std::int32_t setLowPass(std::uint32_t hertz);
    std::int32_t setHighPass(std::uint32_t hertz);
    std::int32_t setLoop(bool loop);
    std::int32_t setMute(bool on);
    std::uint32_t getState();
    std::int32_t getStatus(SStrPlayerStatus* status);
    std::int32_t lock();
    std::int32_t unlock(std::uint32_t flags);
    // Through a temporary reader slot; the player is not touched.
    static std::int32_t getFileInfo(CMsndStrFile* file, std::uint32_t offset, SStrInfo* info);

    // The device core's hooks, on its worker thread.
    void applyRequests(int unused) override;  // nothing
    void update(int unused) override;         // posts the pending request block

    // Tests.
    CMsndStrPlayer& streamPlayer() { return m_player; }

private:
    CMsndDeviceCore* m_device;
    std::int32_t m_slot = -1;
    win32::CRITICAL_SECTION m_lock;
    win32::CRITICAL_SECTION m_lifeLock;
    CMsndStrPlayer m_player;
    bool m_initialized = false;
    SStrCommand m_request = {};  // the request block
    // Setter values waiting for the next play (flags: which were given).
    std::uint32_t m_setterFlags = 0;
    float m_setterVolume = 1.0f;
    float m_setterPitch = 0.0f;
    float m_setterSendLevel = 0.0f;
    std::uint32_t m_setterTrackMask = 0;
    float m_setterTracks[kStrTracks] = {};
    std::uint32_t m_lockCount = 0;
    // Calls of the stream player's lock and unlock hooks (read by tests).
    std::uint32_t m_lockHookCalls = 0;
    std::uint32_t m_unlockHookCalls = 0;

    void releasePendingPlay();
    std::uint32_t pendingState() const;

    friend struct CMsndStreamPlayerTestAccess;
};

}  // namespace msnd
