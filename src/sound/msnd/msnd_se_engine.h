// The worker-thread side of the sound-effect manager: bank groups and their slots, the fixed
// pools of cue instances and voices, cue starts under instance, family and group limits with
// priority stealing and the cue's selection mode, the master fader and mute, and the update pass.
//
// Invariants: nothing is allocated after setup; every record lives in the caller's work area
// (instances, voices, groups, then the bank slots of all groups), linked in intrusive lists.
// Engine time is the device's pass counter x 10 ms.
// Threading: the device's worker thread only (through the manager's post-and-wait, or from its
// applyRequests and update), except setGroupParams/getGroupParams, which the manager calls under
// its own lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sound/msnd/msnd_bank.h"
#include "sound/msnd/msnd_se_cue_instance.h"
#include "sound/msnd/msnd_se_types.h"
#include "sound/msnd/msnd_se_voice.h"

namespace msnd {
class CMsndDeviceCore;
}

namespace msnd::impl::se {

struct SSeGroup {
    std::uint8_t index = 0;
    std::uint8_t priority = 0;     // 0..100
    std::uint8_t voiceLimit = 0;   // 0 = none
    std::uint8_t activeCount = 0;  // saturates at 255
    float volume = 1.0f;
    float masterFactor = 1.0f;  // master volume, 0 while muted
    std::uint32_t dirty = 0;
    struct SSeBankSlot* slots = nullptr;
    std::uint32_t slotCount = 0;
};

struct SSeBankSlot {
    SSeBankPair pair{};
    std::uint8_t lastChoice[kSeCueNames];  // 255 = nothing chosen yet
    std::uint8_t outputKind = 1;
};

// An intrusive doubly linked list of records with next and prev members.
template <class T>
struct SSeList {
    T* head = nullptr;
    T* tail = nullptr;
    std::uint32_t count = 0;

    void pushBack(T* item) {
        item->next = nullptr;
        item->prev = tail;
        if (tail != nullptr) {
            tail->next = item;
        } else {
            head = item;
        }
        tail = item;
        ++count;
    }
    void remove(T* item) {
        if (item->prev != nullptr) {
            item->prev->next = item->next;
        } else {
            head = item->next;
        }
        if (item->next != nullptr) {
            item->next->prev = item->prev;
        } else {
            tail = item->prev;
        }
        item->next = item->prev = nullptr;
        --count;
    }
    T* popFront() {
        T* item = head;
        if (item != nullptr) remove(item);
        return item;
    }
    void clear() {
        head = tail = nullptr;
        count = 0;
    }
};

class CSeEngine {
public:
    CSeEngine() = default;
    ~CSeEngine();
    CSeEngine(const CSeEngine&) = delete;
    CSeEngine& operator=(const CSeEngine&) = delete;

    // Bytes of the engine's area for the parameters, a multiple of 16; 0 for parameters that
    // setup refuses.
    static std::size_t getWorkSize(const SSeManagerParams& params);
    // MSND_E_INVALID_ARG for groups 0 or over 64, banks per group 0 or over 16, voices 0 or over
    // 128, or a null device or work area. The work area must be getWorkSize bytes, 16-aligned.
    std::int32_t setup(CMsndDeviceCore* device, const SSeManagerParams& params, void* work);
    // Every voice reset and destroyed, every instance stopped, lists and counts cleared.
    void shutdown();

    std::int32_t registerBank(std::uint32_t group, std::uint32_t bank, const SSeBankPair* pair);
    std::int32_t unregisterBank(std::uint32_t group, std::uint32_t bank);

    // A start: 0 (also when a limit gives it up), MSND_E_INVALID_ARG, MSND_E_PLATFORM.
    std::int32_t start(const SSeRequest& request, bool is3D);
    // A handle's pending change bits (REQ_* within REQ_CHANGES) onto its playing instances.
    void applyChanges(const SSeRequest& request, std::uint16_t pending);
    // Marks the request's instances for stopping with the stop mode (SE_STOP_*) and fade.
    void stop(const SSeRequest& request, std::uint32_t mode, std::uint32_t fade);

    std::int32_t setMasterVolume(float volume, std::uint32_t fadeMs);
    float getMasterVolume() const { return m_fader.current; }
    void setMute(bool on);
    std::int32_t setGroupParams(std::uint32_t group, const SSeGroupParams& params,
                                std::uint32_t flags);
    std::int32_t getGroupParams(std::uint32_t group, SSeGroupParams* params) const;

    // Queries; MSND_E_INVALID_ARG for a group, slot or cue out of range (and as each says).
    std::int32_t getBank(std::uint32_t group, std::uint32_t bank, SSeBankPair* out) const;
    std::int32_t getBankOutputKind(std::uint32_t group, std::uint32_t bank,
                                   std::uint8_t* out) const;
    std::int32_t setBankOutputKind(std::uint32_t group, std::uint32_t bank, std::uint8_t kind);
    // Empty slot or missing cue: MSND_E_INVALID_ARG.
    std::int32_t getCueLength(std::uint32_t group, std::uint32_t bank, std::uint32_t cue,
                              std::int32_t* milliseconds) const;
    // The cue's name ("" without a name block or for cue 128 and above) and family; false for
    // a missing group, slot or cue.
    bool getCueName(std::uint32_t group, std::uint32_t bank, std::uint32_t cue, const char** name,
                    std::uint8_t* family) const;
    // 255 no cue, 1 looping without a stop time, 0 otherwise.
    std::uint8_t getCueLoopFlag(std::uint32_t group, std::uint32_t bank, std::uint32_t cue) const;

    // One pass: fader, dirty groups, a new operation set, every instance's update, the reap,
    // the commit. 0.
    std::int32_t update();
    // Sets scratch[handleIndex] = 1 for every active instance with a live voice.
    void markLiveHandles(std::uint8_t* scratch, std::uint32_t count) const;

    std::uint64_t now() const;
    CSeRandom& random() { return m_random; }
    std::uint32_t groupCount() const { return m_groupCount; }
    std::uint32_t voiceCount() const { return m_voiceCount; }
    std::uint32_t activeInstances() const { return m_active.count; }
    // Head oldest, tail newest.
    const SSeList<CSeCueInstance>& activeList() const { return m_active; }
    std::uint32_t freeVoices() const { return m_freeVoices.count; }
    const SSeGroup* group(std::uint32_t index) const {
        return index < m_groupCount ? &m_groups[index] : nullptr;
    }

private:
    // An instance's voices reset and returned, the instance back on the free list (the caller
    // adjusts the group's count).
    void releaseInstance(CSeCueInstance* inst);
    // Counts recomputed; every active instance updated once more, those without a live voice
    // released.
    void reap(std::uint64_t time, std::uint32_t operationSet);
    // The device's next pass: its event in 20 ms slices, at most 100 ms.
    void waitForNextPass();
    std::uint8_t chooseVariation(SSeBankSlot& slot, std::uint32_t cue, std::uint32_t mode,
                                 std::uint32_t choices);
    // The instance (or family) limit: the limit-th newest match and every older one are marked
    // for stopping, or the start is given up for a keep cue.
    void markForStopping(const SSeRequest& request, const SSeBankCue& cue, bool family,
                         std::uint32_t limit, bool* givenUp);
    bool freeVoicesFor(std::uint32_t needed, std::uint32_t priority, bool keep);
    void updateMasterFactors();

    CMsndDeviceCore* m_device = nullptr;
    CSeCueInstance* m_instances = nullptr;
    CSeVoice* m_voices = nullptr;
    SSeGroup* m_groups = nullptr;
    std::uint32_t m_voiceCount = 0;
    std::uint32_t m_groupCount = 0;
    std::uint8_t m_mute = 0;
    CSeRandom m_random;
    struct SFader {
        std::uint32_t duration = 0;  // ms
        std::uint64_t startTime = 0;
        float from = 1.0f;
        float to = 1.0f;
        float current = 1.0f;
        bool restart = true;
    } m_fader;
    SSeList<CSeCueInstance> m_freeInstances;
    SSeList<CSeCueInstance> m_active;  // head oldest, tail newest
    SSeList<CSeVoice> m_freeVoices;
};

}  // namespace msnd::impl::se
