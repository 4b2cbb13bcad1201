// One playing cue: what it took from the cue and the request, its 3D emitter, its chain of
// voices, and the update that turns volumes, pitches, pans, filters, sends, fades, pauses and
// stops into calls on the voices' platform source voices.
//
// Threading: the engine's worker thread only. The engine owns the lists the instance is in and
// reads and writes its fields directly.
#pragma once

#include <cstdint>

#include "sound/msnd/msnd_bank.h"
#include "sound/msnd/msnd_listener.h"
#include "sound/msnd/msnd_se_types.h"
#include "sound/msnd/msnd_se_voice.h"

namespace msnd {
class CMsndDeviceCore;
}

namespace msnd::impl::se {

class CSeCueInstance {
public:
    // What the engine hands a start.
    struct SStart {
        SSeBankPair bank;      // the slot's payloads
        SSeBankInfo info;      // the bank header's fields
        SSeBankCue cue;        // the cue's record
        SSeEntryMask entries;  // which entries play, one voice each (chained in entry order)
        float groupFactor;     // the group's master factor x group volume
        const SSeRequest* request;
        bool is3D;
        std::uint8_t outputKind;
        std::uint16_t priority;
    };

    // Engine lists (free instances or active instances).
    CSeCueInstance* next = nullptr;
    CSeCueInstance* prev = nullptr;

    SEmitter3D emitter{};
    std::uint32_t index = 0;
    CSeVoice* voices = nullptr;  // chained through CSeVoice::nextInInstance
    std::uint32_t fadeIn = 0;    // ms, drawn at start
    std::uint32_t fadeOut = 0;
    std::uint8_t group = 0;
    std::uint8_t bank = 0;
    std::uint8_t cue = 0;
    std::uint8_t note = 0;
    std::uint32_t handleIndex = 0;
    float groupFactor = 1.0f;
    float pitchRatio = 1.0f;
    float volume = 1.0f;  // the request's
    float pitch = 0.0f;
    float pan = 0.0f;
    std::uint32_t cutoff = 0;
    float sendLevel = 1.0f;
    std::uint16_t priority = 0;
    std::uint16_t pending = 0;  // INST_*
    std::uint8_t family = 0;
    std::uint8_t is3D = 0;
    std::uint8_t outputKind = 1;
    std::uint8_t autoPan3D = 0;

    // Takes the fields of the cue and the request, draws the instance's and each voice's values
    // from the generator in their fixed order and prepares the chained voices. MSND_E_PLATFORM
    // when the chain has fewer voices than the entries that play.
    std::int32_t start(CSeRandom& random, const SStart& start);
    // One pass: creation, 3D calculation, pending changes, timing, submission, pauses, stops.
    // Operation set 0 applies every call at once.
    void update(CMsndDeviceCore& device, std::uint64_t now, std::uint32_t operationSet);
    bool hasLiveVoice() const;
    // Every voice of the chain reset (the engine returns them to its free list).
    void releaseVoices();
    // Every live voice's volume set again from the current factors, at once (mute).
    void applyVolumeNow(CMsndDeviceCore& device);
};

}  // namespace msnd::impl::se
