// The public multi-voice stream player: short streams held in memory on one to four voices,
// chosen by a voice mask and addressed by handles (voice index in the low 8 bits, a serial in the
// upper 24). Operations fill the voices' requests; the device core's updates turn them into the
// group's commands and refresh the voices' states.
//
// Invariants: built at the start of the caller's block (getCreateSize bytes); its work area is
// one voice record per voice and the group's memory. Results: 0, or the library's codes; every
// check happens before any change; per-voice operations give -5 for an unknown or stale handle
// and their mask forms 0. Threading: any thread; every operation holds the player's lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/win32.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_listener.h"
#include "sound/msnd/msnd_str_group.h"

namespace msnd {

class CMsndStrFile;

struct SInMemoryStreamPlayerParams {
    std::uint32_t reserved;
    std::uint32_t voiceCount;  // 1..4
    std::uint32_t bufferSize;  // the group's decode buffers (0: the default)
    std::uint8_t outputSelector;
};

struct SInMemoryStreamPlayParams {
    SStrPlayParams play;
    float pan;  // -1..1
};

struct SInMemoryStreamPlayParams3D {
    SStrPlayParams play;
    SVector4 position;
    SVector4 velocity;
    float minDistance;
    float maxDistance;
};

// set3DParams flags.
enum : std::uint32_t {
    STREAM_3D_POSITION = 0x1,
    STREAM_3D_VELOCITY = 0x2,
    STREAM_3D_MIN_DISTANCE = 0x4,
    STREAM_3D_MAX_DISTANCE = 0x8,
};

class CMsndInMemoryStreamPlayer final : public IMsndDeviceClient {
public:
    static constexpr std::uint32_t kMaxVoices = 4;

    static std::size_t getWorkSize(const SInMemoryStreamPlayerParams* params);
    static std::size_t getCreateSize(const SInMemoryStreamPlayerParams* params);
    static std::int32_t create(CMsndInMemoryStreamPlayer** out, CMsndDeviceCore* device,
                               const SInMemoryStreamPlayerParams* params, void* memory,
                               std::size_t memorySize);
    static void destroy(CMsndInMemoryStreamPlayer* player);

    explicit CMsndInMemoryStreamPlayer(CMsndDeviceCore* device);
    ~CMsndInMemoryStreamPlayer();
    CMsndInMemoryStreamPlayer(const CMsndInMemoryStreamPlayer&) = delete;
    CMsndInMemoryStreamPlayer& operator=(const CMsndInMemoryStreamPlayer&) = delete;

    std::int32_t initialize(const SInMemoryStreamPlayerParams* params, void* work);
    std::int32_t finalize(bool keepRegistration);
    std::int32_t getDeviceSlot() const { return m_slot; }

    // mask: bit n allows voice n, 0 allows all.
    std::int32_t play(std::uint32_t mask, CMsndStrFile* file, std::uint32_t offset,
                      const SInMemoryStreamPlayParams* params, std::uint32_t* handle);
    std::int32_t play3D(std::uint32_t mask, CMsndStrFile* file, std::uint32_t offset,
                        const SInMemoryStreamPlayParams3D* params, std::uint32_t* handle);

    std::int32_t setSendLevel(std::uint32_t handle, float level);
    // flags: STREAM_3D_* (the distances only together).
    std::int32_t set3DParams(std::uint32_t handle, const SStrEmitter* params, std::uint32_t flags);
    std::int32_t setFilter(std::uint32_t handle, std::uint32_t index, const SFilterDesc* desc);
    std::int32_t setFilters(std::uint32_t handle, std::uint32_t count, const SFilterDesc* descs);
    std::int32_t setLowPass(std::uint32_t handle, std::uint32_t hertz);
    std::int32_t setHighPass(std::uint32_t handle, std::uint32_t hertz);
    std::int32_t setPan(std::uint32_t handle, float pan);
    std::int32_t setPitch(std::uint32_t handle, float pitch, std::uint32_t fade);
    std::int32_t setVolume(std::uint32_t handle, float volume, std::uint32_t fade);
    std::int32_t setPaused(std::uint32_t handle, bool paused, std::uint32_t fade);
    std::int32_t stop(std::uint32_t handle, std::uint32_t fade, std::uint32_t curve);
    // Mask forms: every active voice the mask allows; 0.
    std::int32_t setSendLevelMask(std::uint32_t mask, float level);
    std::int32_t set3DParamsMask(std::uint32_t mask, const SStrEmitter* params,
                                 std::uint32_t flags);
    std::int32_t setFilterMask(std::uint32_t mask, std::uint32_t index, const SFilterDesc* desc);
    std::int32_t setFiltersMask(std::uint32_t mask, std::uint32_t count, const SFilterDesc* descs);
    std::int32_t setLowPassMask(std::uint32_t mask, std::uint32_t hertz);
    std::int32_t setHighPassMask(std::uint32_t mask, std::uint32_t hertz);
    std::int32_t setPanMask(std::uint32_t mask, float pan);
    std::int32_t setPitchMask(std::uint32_t mask, float pitch, std::uint32_t fade);
    std::int32_t setVolumeMask(std::uint32_t mask, float volume, std::uint32_t fade);
    std::int32_t setPausedMask(std::uint32_t mask, bool paused, std::uint32_t fade);
    std::int32_t stopMask(std::uint32_t mask, std::uint32_t fade, std::uint32_t curve);

    std::int32_t setMasterVolume(float volume, std::uint32_t fade);
    std::int32_t setMute(bool on);
    std::int32_t getVoiceInfo(std::uint32_t voice, SStreamVoiceInfo* info, float* level);
    std::int32_t getVoiceInfoByHandle(std::uint32_t handle, SStreamVoiceInfo* info, float* level);

    // The device core's hooks, on its worker thread.
    void applyRequests(int unused) override;  // the group's update over the voice list
    void update(int unused) override;         // posts, refreshes states, retires idle voices

    // Tests.
    CMsndStrGroup& group() { return m_group; }
    const SStrVoice* voice(std::uint32_t index) const {
        return index < m_voiceCount ? &m_voices[index] : nullptr;
    }

private:
    struct SJob;
    static void initializeJob(void* job);
    static void finalizeJob(void* job);

    bool ready() const { return m_voices != nullptr; }
    // The voice the whole id names, or null.
    SStrVoice* findVoice(std::uint32_t handle);
    // The mask's voices (0: all) among those that exist.
    std::uint32_t allowedVoices(std::uint32_t mask) const;
    // The lowest allowed idle voice, else the allowed voice started first; null for none.
    SStrVoice* chooseVoice(std::uint32_t mask);
    void unlinkVoice(SStrVoice& voice);
    void appendVoice(SStrVoice& voice);  // to the tail of the active list
    // The request on the handle's voice while it is active; -5 for an unknown or stale handle
    // or a voice of the other kind (is3D: positional only; is2D: plain only).
    template <typename Request>
    std::int32_t onHandle(std::uint32_t handle, bool is3D, bool is2D, Request request);
    template <typename Request>
    std::int32_t onMask(std::uint32_t mask, bool is3D, bool is2D, Request request);
    // Refreshes the voice's state from its stream and fills the record; null zeroes it (-5).
    std::int32_t fillInfo(SStrVoice* voice, SStreamVoiceInfo* info, float* level);

    CMsndDeviceCore* m_device;
    std::int32_t m_slot = -1;
    win32::CRITICAL_SECTION m_lock;
    SInMemoryStreamPlayerParams m_params = {};
    std::uint32_t m_voiceCount = 0;
    SStrVoice* m_voices = nullptr;
    SStrVoice* m_active = nullptr;  // in order of start
    CMsndStrGroup m_group;
};

}  // namespace msnd
