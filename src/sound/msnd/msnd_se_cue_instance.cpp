// A playing cue: its start from the cue and the request, and the pass that drives its voices.
#include "sound/msnd/msnd_se_cue_instance.h"

#include <algorithm>
#include <cmath>

#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_types.h"

namespace msnd::impl::se {

namespace se_cue_instance {

// The lowest of the cut-offs that are not 0; 0 when all are.
std::uint32_t lowestCutoff(std::uint32_t a, std::uint32_t b, std::uint32_t c = 0) {
    std::uint32_t lowest = 0;
    for (const std::uint32_t v : {a, b, c}) {
        // A 0 means no cut-off, so it never wins: 0, 8000 and 5000 give 5000.
        if (v != 0 && (lowest == 0 || v < lowest)) lowest = v;
    }
    return lowest;
}

float clampPan(float v) { return std::clamp(v, -1.0f, 1.0f); }

}  // namespace se_cue_instance

// Expects the voices to be linked already, at least one per selected entry. It only records values
// and prepares voices; the first update with INST_START pending creates and submits them. On
// failure the voices prepared so far stay prepared until releaseVoices resets them.
std::int32_t CSeCueInstance::start(CSeRandom& random, const SStart& s) {
    const SSeRequest& request = *s.request;
    const SSeBankCue& bankCue = s.cue;

    groupFactor = s.groupFactor;
    handleIndex = request.index;
    volume = request.volume;
    pitch = request.pitch;
    pan = request.pan;
    cutoff = request.lowPass;
    group = request.group;
    bank = request.bank;
    cue = request.cue;
    note = request.note;
    is3D = s.is3D ? 1 : 0;
    pitchRatio = std::exp2(pitch);
    // Marks these values so that the first update sends them to the voices. Pan is marked for 2D
    // only, since the 3D branch of update sets pan on every pass.
    pending = INST_VOLUME | INST_PITCH | INST_CUTOFF;
    if (!s.is3D) pending |= INST_PAN;

    initEmitter(emitter);
    emitter.lowPassFactor = 0.0f;
    if (s.is3D) {
        emitter.minDistance = bankCue.minDistance;
        emitter.maxDistance = bankCue.maxDistance;
        emitter.lowPassFactor = bankCue.factor3D;
        emitter.scaledRadii = 1;
    }

    family = bankCue.family;
    priority = s.priority;
    // The draws share one generator with the voices prepared below, so changing their order
    // changes the results for a given generator state.
    const std::uint32_t stopTime = random.add(bankCue.stopTime, bankCue.stopRange);
    fadeIn = random.add(bankCue.fadeInTime, bankCue.fadeInRange);
    fadeOut = random.add(bankCue.fadeOutTime, bankCue.fadeOutRange);

    sendLevel = (request.flags & SE_PLAY_SEND_LEVEL) != 0 ? request.sendLevel : 1.0f;
    outputKind = s.outputKind;
    autoPan3D = (s.is3D && (request.flags & SE_PLAY_NO_3D_PAN) == 0) ? 1 : 0;

    // Note 60 is the neutral key. Note 72 gives 12 * 100 / 1200, about 1 octave up, and note 48
    // about -1; the cast to int lets lower notes go negative.
    const float transposition =
        static_cast<float>((static_cast<int>(note) - 60) * 100) * 0.00083333335f;
    CSeVoice* voice = voices;
    for (std::uint32_t i = 0; i < bankCue.entryCount; ++i) {
        // A skipped entry uses up no voice, so the selected entries fill the list from its head
        // without gaps.
        if (!s.entries.has(i)) continue;
        if (voice == nullptr) return MSND_E_PLATFORM;
        SSeBankEntry entry{};
        if (!getBankEntry(s.bank, request.cue, i, &entry)) return MSND_E_PLATFORM;
        const CSeVoice::SPrepare prepare{
            &entry,        getWaveData(s.bank, entry), s.is3D,  bankCue.flags, s.info.volume,
            transposition, request.startOffset,        stopTime};
        voice->prepare(random, prepare);
        voice = voice->nextInInstance;
    }

    if (s.is3D) {
        if ((request.flags & SE_PLAY_NO_3D_PAN) != 0) {
            emitter.panEnabled = 0;
            emitter.panX = 0.0f;
            emitter.panY = 0.0f;
        } else {
            emitter.panEnabled = 1;
        }
    }
    return MSND_OK;
}

void CSeCueInstance::update(CMsndDeviceCore& device, std::uint64_t now,
                            std::uint32_t operationSet) {
    using se_cue_instance::clampPan;
    using se_cue_instance::lowestCutoff;

    // Both flags are read before pending is cleared below. When start and stop are pending
    // together, no voice is created.
    const bool startPending = (pending & INST_START) != 0;
    const bool stopPending = (pending & INST_STOP) != 0;
    if (startPending && !stopPending) {
        for (CSeVoice* v = voices; v != nullptr; v = v->nextInInstance) {
            if (v->state() == CSeVoice::PREPARED)
                v->create(device, outputKind, autoPan3D != 0, sendLevel, operationSet);
        }
    }
    // Must precede the volume, pitch, pan and cut-off work below, which reads the emitter's
    // results.
    if (is3D != 0) device.calculateEmitter(emitter);

    const std::uint16_t bits = pending;
    pending = 0;
    if ((bits & INST_PITCH) != 0) pitchRatio = std::exp2(pitch);
    float base = volume * groupFactor;
    if (is3D != 0) base *= emitter.attenuatedVolume;

    for (CSeVoice* v = voices; v != nullptr; v = v->nextInInstance) {
        // Liveness is tested again after beginStop and after timeStep, as either may end the
        // voice.
        if (!v->isLive()) continue;

        bool stop = stopPending;
        if ((bits & INST_RESUME) != 0 && v->paused) {
            v->resume(now, operationSet);
        }
        // A stopTime of 0 means no limit. With timeMark 1000 and stopTime 500 the stop begins at
        // 1500; clearing stopTime keeps it from firing again on later passes.
        if (!v->paused && v->state() == CSeVoice::PLAYING && v->stopTime != 0 &&
            now - v->timeMark >= v->stopTime) {
            v->stopTime = 0;
            stop = true;
        }
        if (stop) v->beginStop(now, fadeOut, operationSet);
        if (!v->isLive()) continue;

        bool volumePending = (bits & INST_VOLUME) != 0;
        // The time step is skipped on the starting pass. When it returns true, a 2D voice gets its
        // volume again even without INST_VOLUME.
        if (!startPending && v->timeStep(now, operationSet)) volumePending = true;
        if (!v->isLive()) continue;

        // The product can exceed 1: a share of 0.5 at level 4 gives 2, held to 1.
        const float sendShare = std::clamp(v->sendShare * sendLevel, 0.0f, 1.0f);
        // A 3D voice gets these values on every pass because the emitter is recalculated each
        // time; a 2D voice gets only what is pending.
        if (is3D != 0) {
            v->setVolume(v->volume * v->fade.current * base, operationSet);
            v->setFrequencyRatio(v->frequencyRatio * pitchRatio * emitter.doppler, operationSet);
            if (emitter.panEnabled != 0) {
                v->setPan(emitter.panX, emitter.panY, operationSet);
            } else {
                v->setPan(clampPan(v->panX), clampPan(v->panY), operationSet);
            }
            const std::uint32_t distanceCutoff =
                emitter.lowPassCutoff > 0 ? static_cast<std::uint32_t>(emitter.lowPassCutoff) : 0;
            v->setCutoff(lowestCutoff(distanceCutoff, cutoff, v->cutoff), operationSet);
            if ((bits & INST_SEND_LEVEL) != 0) v->setSendLevel(sendShare, operationSet);
        } else {
            if (volumePending) v->setVolume(v->volume * v->fade.current * base, operationSet);
            if ((bits & INST_PITCH) != 0)
                v->setFrequencyRatio(v->frequencyRatio * pitchRatio, operationSet);
            if ((bits & INST_PAN) != 0) {
                // A fixed-pan voice ignores the instance's pan. Otherwise they add, so 0.7 and 0.6
                // make 1.3, clamped to 1.
                const float x = v->fixedPan ? v->panX : v->panX + pan;
                v->setPan(clampPan(x), clampPan(v->panY), operationSet);
            }
            if ((bits & INST_CUTOFF) != 0)
                v->setCutoff(lowestCutoff(cutoff, v->cutoff), operationSet);
            if ((bits & INST_SEND_LEVEL) != 0) v->setSendLevel(sendShare, operationSet);
        }

        // Submitted after the settings above, so the voice does not begin with stale ones.
        if (startPending) v->submit(now, fadeIn, pitchRatio, operationSet);
        // Comes last, so a cue started and paused in one pass is submitted first and then held.
        if ((bits & INST_PAUSE) != 0 && !v->paused && v->isLive()) v->pause(now, operationSet);
    }
}

bool CSeCueInstance::hasLiveVoice() const {
    for (const CSeVoice* v = voices; v != nullptr; v = v->nextInInstance)
        if (v->isLive()) return true;
    return false;
}

void CSeCueInstance::releaseVoices() {
    // Reads nextInInstance after reset, so reset must leave that link intact.
    for (CSeVoice* v = voices; v != nullptr; v = v->nextInInstance) v->reset();
}

// Uses the attenuation from the last update and leaves pending untouched, so a marked volume
// change is still sent by the next update.
void CSeCueInstance::applyVolumeNow(CMsndDeviceCore&) {
    float base = volume * groupFactor;
    if (is3D != 0) base *= emitter.attenuatedVolume;
    for (CSeVoice* v = voices; v != nullptr; v = v->nextInInstance) {
        if (v->isLive()) v->setVolume(v->volume * v->fade.current * base, 0);
    }
}

}  // namespace msnd::impl::se
