// Test hooks of the audio engine stand-in: devices, failures, read-back, capture and counts.
#include "platform/xaudio2/engine_internal.h"

namespace xaudio2::hooks {

using detail::Engine;
using detail::VoiceCore;

// Lets test code steer the engine and read back what it did. Requests on process-wide state go
// straight to the detail functions, while the others resolve the interface pointer to its engine
// or voice core first. Voice hooks go through lockVoice, which leaves the engine lock held in the
// caller's guard, so the copying that follows sees no half-finished pass. Results are copies the
// caller owns, and a null engine or a voice that is not live gives an empty or default result.
void setDevices(const std::vector<Device>& devices) { detail::setDevices(devices); }

void failCall(Call call, HRESULT result, int count, int skip) {
    detail::setFailure(call, result, count, skip);
}

void raiseCriticalError(IXAudio2* engine, HRESULT error) {
    if (engine != nullptr) detail::asEngine(engine)->raiseCriticalError(error);
}

std::vector<IXAudio2Voice*> voices(IXAudio2* engine) {
    std::vector<IXAudio2Voice*> out;
    if (engine == nullptr) return out;
    Engine* e = detail::asEngine(engine);
    std::lock_guard<std::recursive_mutex> guard(e->lock);
    // Interface pointers go out, not cores. A voice may be destroyed once the lock is released, so
    // the other hooks look the pointer up again before using it.
    for (VoiceCore* core : e->voices) out.push_back(core->iface);
    return out;
}

namespace {

// The voice's core with its engine's lock held, or null (and no lock) when the voice is not
// live. The lookup is repeated under the lock: a voice destroyed meanwhile is gone from the
// list before its core is freed, and that needs the same lock.
VoiceCore* lockVoice(IXAudio2Voice* voice, std::unique_lock<std::recursive_mutex>& lock) {
    VoiceCore* core = detail::lookupVoice(voice);
    if (core == nullptr) return nullptr;
    lock = std::unique_lock<std::recursive_mutex>(core->engine->lock);
    if (detail::lookupVoice(voice) != core) {
        // Unlocked by hand because the lock lives in the caller's guard and would otherwise stay
        // held until that guard leaves scope.
        lock.unlock();
        return nullptr;
    }
    return core;
}

}  // namespace

VoiceState voiceState(IXAudio2Voice* voice) {
    VoiceState state{};
    std::unique_lock<std::recursive_mutex> guard;
    VoiceCore* core = lockVoice(voice, guard);
    if (core == nullptr) return state;
    state.kind = core->kind;
    state.inputChannels = core->inputChannels;
    state.outputChannels = core->outputChannels;
    state.sampleRate = core->sampleRate;
    state.stage = core->stage;
    state.deviceIndex = core->deviceIndex;
    state.volume = core->volume;
    state.channelVolumes.assign(core->channelVolumes.begin(), core->channelVolumes.end());
    for (const detail::Send& send : core->sends) {
        // The destination is named by its interface pointer, so a test can compare it with what
        // voices() returned.
        state.sends.push_back(
            SendState{send.voice->iface, send.flags,
                      std::vector<float>(send.matrix.begin(), send.matrix.end())});
    }
    for (const detail::HostedEffect& effect : core->effects) {
        state.effects.push_back(EffectState{
            effect.xapo, effect.enabled, effect.outputChannels,
            std::vector<std::uint8_t>(effect.lastParameters.begin(), effect.lastParameters.end())});
    }
    state.creatingThread = core->creatingThread;
    // A voice without a queue keeps the initial values of the playback fields below.
    if (core->queue != nullptr) {
        state.frequencyRatio = core->queue->frequencyRatio();
        state.maxFrequencyRatio = core->queue->maxFrequencyRatio();
        state.started = core->queue->started();
        XAUDIO2_VOICE_STATE queued{};
        core->queue->getState(&queued);
        state.buffersQueued = queued.BuffersQueued;
        state.samplesPlayed = queued.SamplesPlayed;
    }
    return state;
}

void setCapturePasses(IXAudio2* engine, UINT32 passes) {
    if (engine == nullptr) return;
    Engine* e = detail::asEngine(engine);
    // passLock comes before the engine lock, the same order as in renderPass; the reverse could
    // deadlock with a pass in progress.
    std::lock_guard<std::recursive_mutex> pass(e->passLock);
    std::lock_guard<std::recursive_mutex> guard(e->lock);
    // Kept for later rings too: tapVoice and renderPass size theirs from it.
    e->capturePasses = passes;
    e->capture.configure(e->capture.passFloats, passes);
    for (VoiceCore* core : e->voices) {
        if (core->tapping) core->tap.configure(core->tap.passFloats, passes);
    }
}

std::vector<float> capture(IXAudio2* engine) {
    if (engine == nullptr) return {};
    Engine* e = detail::asEngine(engine);
    std::lock_guard<std::recursive_mutex> guard(e->lock);
    return e->capture.read();
}

void clearCapture(IXAudio2* engine) {
    if (engine == nullptr) return;
    Engine* e = detail::asEngine(engine);
    std::lock_guard<std::recursive_mutex> guard(e->lock);
    e->capture.clear();
}

UINT64 passesRendered(IXAudio2* engine) {
    // The counter is atomic, so no lock is needed. It rises before the pass's end callbacks and
    // sinks run.
    return engine == nullptr ? 0 : detail::asEngine(engine)->passes.load();
}

void tapVoice(IXAudio2Voice* voice) {
    std::unique_lock<std::recursive_mutex> guard;
    VoiceCore* core = lockVoice(voice, guard);
    if (core == nullptr) return;
    core->tapping = true;
    // One ring entry is a whole pass: with 480 frames, a stereo voice takes 960 floats.
    // processVoice pushes only while the voice's output has exactly this size.
    core->tap.configure(static_cast<std::size_t>(core->outputChannels) * PASS_FRAMES,
                        core->engine->capturePasses);
}

std::vector<float> tap(IXAudio2Voice* voice) {
    std::unique_lock<std::recursive_mutex> guard;
    VoiceCore* core = lockVoice(voice, guard);
    if (core == nullptr) return {};
    return core->tap.read();
}

long liveEngines() { return detail::g_liveEngines.load(); }
long liveVoices() { return detail::g_liveVoices.load(); }
long liveEffects() { return detail::g_liveEffects.load(); }

void reset() { detail::resetShared(); }

}  // namespace xaudio2::hooks
