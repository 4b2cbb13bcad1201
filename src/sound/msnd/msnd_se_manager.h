// The sound-effect manager: plays numbered cues out of registered sound banks on a fixed pool of
// voices. Callers hold handles; setters only change the handle's request and mark it pending,
// and the device core's update applies the requests on its worker thread once per device
// update, then recycles the records whose sounds have ended.
//
// Invariants: the manager never allocates; it is built at the start of the caller's block
// (getCreateSize bytes) and its work area follows it. A handle id is the record's index in the
// low 16 bits and a process-wide serial (never 0) in the high 16 bits.
// Results: 0, or the library's codes (msnd_types.h); every check happens before any change.
// Threading: any thread; every operation holds the manager's lock. initialize, finalize,
// registerBank, unregisterBank, setMasterVolume and setMute take the device core's worker lock
// first and run their work on the worker (runOnSoundThread). Lock order: worker lock, manager
// lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/win32.h"
#include "sound/msnd/msnd_bank.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_public_rules.h"
#include "sound/msnd/msnd_se_engine.h"
#include "sound/msnd/msnd_se_types.h"

namespace msnd {

namespace impl::se {

// One handle record; 2D records first in the handle array, then 3D records.
struct SSeHandle {
    SSeHandle* next = nullptr;
    SSeHandle* prev = nullptr;
    std::uint32_t id = 0;  // 0 while free
    std::uint16_t state = 0;
    std::uint16_t pending = 0;  // REQ_*
    std::uint32_t updateCount = 0;
    std::uint32_t stopMode = 0;
    std::uint32_t stopFade = 0;
    SSeRequest request{};
};

// Handle record state bits.
enum : std::uint16_t {
    HANDLE_PLAYING = 0x01,
    HANDLE_PAUSED = 0x08,
    HANDLE_3D = 0x20,
    HANDLE_RETAINED = 0x40,
    HANDLE_ACTIVE = 0x80,
};

using CSeLockGuard = rules::CLockGuard;

// Test hook: the process-wide serial counter's next value (set near its wrap by tests).
void setHandleSerial(std::uint32_t value);
std::uint32_t handleSerial();

}  // namespace impl::se

class CMsndSeManager final : public IMsndDeviceClient {
public:
    static std::size_t getWorkSize(const SSeManagerParams* params);
    static std::size_t getCreateSize(const SSeManagerParams* params);
    // -5 for a null out (else out is cleared first), device or memory, or a block below
    // getCreateSize; otherwise constructs at the start of memory and initialises, undoing
    // everything on failure.
    static std::int32_t create(CMsndSeManager** out, CMsndDeviceCore* device,
                               const SSeManagerParams* params, void* memory,
                               std::size_t memorySize);
    // Finalises and destructs (null ignored); the memory stays the caller's.
    static void destroy(CMsndSeManager* manager);

    explicit CMsndSeManager(CMsndDeviceCore* device);
    ~CMsndSeManager();
    CMsndSeManager(const CMsndSeManager&) = delete;
    CMsndSeManager& operator=(const CMsndSeManager&) = delete;

    std::int32_t initialize(const SSeManagerParams* params, void* work);
    std::int32_t finalize(bool keepRegistration);
    std::int32_t getDeviceSlot() const { return m_slot; }

    std::int32_t registerBank(std::uint32_t group, std::uint32_t bank, const SSeBankPair* pair);
    std::int32_t unregisterBank(std::uint32_t group, std::uint32_t bank);
    std::int32_t getBank(std::uint32_t group, std::uint32_t bank, SSeBankPair* out);
    // The header payload pointer of the slot (0 when empty) as a pointer-sized word.
    std::int32_t getBankHeader(std::uint32_t group, std::uint32_t bank, std::uintptr_t* out);
    std::int32_t getBankOutputKind(std::uint32_t group, std::uint32_t bank, std::uint8_t* out);
    std::int32_t setBankOutputKind(std::uint32_t group, std::uint32_t bank, std::uint8_t kind);
    std::int32_t getCueLength(std::uint32_t group, std::uint32_t bank, std::uint32_t cue,
                              std::uint32_t unused, std::int32_t* out);
    std::int32_t getCueName(std::uint32_t group, std::uint32_t bank, std::uint32_t cue,
                            std::uint32_t unused, SSeCueName* record);
    std::int32_t getCueNameW(std::uint32_t group, std::uint32_t bank, std::uint32_t cue,
                             std::uint32_t unused, SSeCueNameW* record);
    std::int32_t getCueLoopFlags(std::uint32_t group, std::uint32_t bank, SSeCueState* cues,
                                 std::uint32_t count);

    std::int32_t play(std::uint32_t flags, const SSePlayParams* params, std::uint32_t* handle);
    std::int32_t play3D(std::uint32_t flags, const SSePlayParams3D* params, std::uint32_t* handle);
    std::int32_t stop(std::uint32_t handle, std::uint32_t mode, std::uint32_t fade);
    std::int32_t stopAll(std::uint32_t mode, std::uint32_t fade);
    std::int32_t stopGroup(std::uint32_t group, std::uint32_t mode, std::uint32_t fade);
    std::int32_t release(std::uint32_t handle);
    std::int32_t releaseAll();
    std::int32_t pause(std::uint32_t handle);
    std::int32_t resume(std::uint32_t handle);
    std::int32_t pauseAll();
    std::int32_t resumeAll();
    std::int32_t pauseCategory(std::uint32_t mask);
    std::int32_t resumeCategory(std::uint32_t mask);

    std::int32_t setVolume(std::uint32_t handle, float volume);
    std::int32_t setPitch(std::uint32_t handle, float pitch);
    std::int32_t setPan(std::uint32_t handle, float pan);
    std::int32_t setLowPass(std::uint32_t handle, std::uint32_t cutoff);
    std::int32_t setSendLevel(std::uint32_t handle, float level);
    std::int32_t setPosition(std::uint32_t handle, float x, float y, float z);
    std::int32_t setPositionVelocity(std::uint32_t handle, const float* position,
                                     const float* velocity);
    std::int32_t set3DParams(std::uint32_t handle, const SSe3DParams* params, std::uint32_t flags);
    std::int32_t setVolumeCategory(std::uint32_t mask, float volume);
    std::int32_t setPitchCategory(std::uint32_t mask, float pitch);
    std::int32_t setLowPassCategory(std::uint32_t mask, std::uint32_t cutoff);
    std::int32_t setSendLevelCategory(std::uint32_t mask, float level);

    std::int32_t setGroupParams(std::uint32_t group, const SSeGroupParams* params,
                                std::uint32_t flags);
    std::int32_t getGroupParams(std::uint32_t group, SSeGroupParams* out);
    std::int32_t setMasterVolume(float volume, std::uint32_t fade);
    // The current master volume as a float written into the out word.
    std::int32_t getMasterVolume(std::uint32_t* out);
    std::int32_t setMute(bool on);

    std::int32_t getState(std::uint32_t handle, std::uint32_t* out);
    std::int32_t getHandleInfo(std::uint32_t handle, SSeHandleInfo* out);
    // True with the manager locked and a cursor on the first active record; false (unlocked)
    // when none is active.
    bool lockHandles();
    bool nextHandle(SSeHandleInfo* out);
    void unlockHandles();
    std::int32_t getParams(SSeManagerParams* out);

    // The device core's hooks, on its worker thread.
    void applyRequests(int unused) override;
    void update(int unused) override;

    // Read-only views for tests and the handle walk.
    const impl::se::CSeEngine& engine() const { return m_engine; }
    const impl::se::SSeList<impl::se::SSeHandle>& activeHandles() const { return m_activeList; }
    const impl::se::SSeList<impl::se::SSeHandle>& freeHandles2D() const { return m_free2D; }
    const impl::se::SSeList<impl::se::SSeHandle>& freeHandles3D() const { return m_free3D; }

private:
    struct SJob;
    static void initializeJob(void* job);
    static void finalizeJob(void* job);
    static void registerBankJob(void* job);
    static void unregisterBankJob(void* job);
    static void masterVolumeJob(void* job);
    static void muteJob(void* job);

    bool ready() const { return m_handles != nullptr; }
    std::uint32_t handleCount() const { return m_params.handles2D + m_params.handles3D; }
    // The retained record the id names, or null.
    impl::se::SSeHandle* findHandle(std::uint32_t id);
    impl::se::SSeHandle* takeHandle(bool is3D);
    void freeHandle(impl::se::SSeHandle* record);
    // Records of a bank slot lose their pending bits.
    void dropPending(std::uint32_t group, std::uint32_t bank);
    // Returns every record that is neither starting, playing nor retained to its free list.
    void recycle();
    void fillInfo(const impl::se::SSeHandle& record, SSeHandleInfo* out) const;

    CMsndDeviceCore* m_device;
    std::int32_t m_slot = -1;
    win32::CRITICAL_SECTION m_lock;
    win32::CRITICAL_SECTION m_iterationLock;
    SSeManagerParams m_params{};
    impl::se::CSeEngine m_engine;
    impl::se::SSeList<impl::se::SSeHandle> m_free2D;
    impl::se::SSeList<impl::se::SSeHandle> m_free3D;
    impl::se::SSeList<impl::se::SSeHandle> m_activeList;
    impl::se::SSeHandle* m_handles = nullptr;
    std::uint8_t* m_scratch = nullptr;
    bool m_iterating = false;
    impl::se::SSeHandle* m_cursor = nullptr;
};

}  // namespace msnd
