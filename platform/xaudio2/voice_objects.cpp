// The audio engine stand-in's voice objects: the interfaces that forward to the voice state,
// voice creation and destruction.
#include <cmath>

#include "platform/xaudio2/engine_internal.h"

namespace xaudio2::detail {

namespace {

// The interface objects: each forwards to its voice state.
template <class Interface>
class VoiceObject : public Interface, public platform::CrtObject {
public:
    // All state lives here; the methods below only lock, check arguments and forward. The engine's
    // Create methods fill this member in before the caller gets the interface pointer.
    VoiceCore core;

    VoiceObject() {
        core.iface = this;
        // IXAudio2Voice has a protected, non-virtual destructor, so the engine cannot delete a
        // voice through it. This function remembers the concrete type: it casts down through
        // Interface to the object, whose virtual destructor also covers SourceVoiceObject.
        core.deleteInterface = [](IXAudio2Voice* voice) {
            delete static_cast<VoiceObject*>(static_cast<Interface*>(voice));
        };
    }
    virtual ~VoiceObject() = default;

    void GetVoiceDetails(XAUDIO2_VOICE_DETAILS* details) override {
        std::lock_guard<std::recursive_mutex> guard(core.engine->lock);
        core.getDetails(details);
    }
    HRESULT SetOutputVoices(const XAUDIO2_VOICE_SENDS* sendList) override {
        return core.setOutputVoices(sendList);
    }
    HRESULT SetEffectChain(const XAUDIO2_EFFECT_CHAIN* chain) override {
        // An injected failure answers before the chain is touched, so the voice keeps what it had.
        // finishVoice calls core.setEffectChain directly and so bypasses this check.
        const HRESULT failure = takeFailure(hooks::Call::SetEffectChain);
        if (FAILED(failure)) return failure;
        return core.setEffectChain(chain);
    }
    HRESULT EnableEffect(UINT32 index, UINT32 operationSet) override {
        return core.setEffectEnabled(index, true, operationSet);
    }
    HRESULT DisableEffect(UINT32 index, UINT32 operationSet) override {
        return core.setEffectEnabled(index, false, operationSet);
    }
    void GetEffectState(UINT32 index, BOOL* enabled) override {
        core.getEffectState(index, enabled);
    }
    HRESULT SetEffectParameters(UINT32 index, const void* parameters, UINT32 byteSize,
                                UINT32 operationSet) override {
        return core.setEffectParameters(index, parameters, byteSize, operationSet);
    }
    HRESULT GetEffectParameters(UINT32 index, void* parameters, UINT32 byteSize) override {
        return core.getEffectParameters(index, parameters, byteSize);
    }
    HRESULT SetVolume(float volume, UINT32 operationSet) override {
        return core.setVolume(volume, operationSet);
    }
    void GetVolume(float* volume) override {
        if (volume == nullptr) return;
        std::lock_guard<std::recursive_mutex> guard(core.engine->lock);
        *volume = core.volume;
    }
    HRESULT SetChannelVolumes(UINT32 channels, const float* volumes, UINT32 operationSet) override {
        return core.setChannelVolumes(channels, volumes, operationSet);
    }
    void GetChannelVolumes(UINT32 channels, float* volumes) override {
        if (volumes == nullptr) return;
        std::lock_guard<std::recursive_mutex> guard(core.engine->lock);
        // The count must match exactly; otherwise the caller's array is left as it was, with no
        // error to tell.
        if (channels != core.channelVolumes.size()) return;
        for (UINT32 c = 0; c < channels; ++c) volumes[c] = core.channelVolumes[c];
    }
    HRESULT SetOutputMatrix(IXAudio2Voice* destination, UINT32 sourceChannels,
                            UINT32 destinationChannels, const float* levels,
                            UINT32 operationSet) override {
        return core.setOutputMatrix(destination, sourceChannels, destinationChannels, levels,
                                    operationSet);
    }
    void GetOutputMatrix(IXAudio2Voice* destination, UINT32 sourceChannels,
                         UINT32 destinationChannels, float* levels) override {
        core.getOutputMatrix(destination, sourceChannels, destinationChannels, levels);
    }
    // Not forced, so the engine may leave the voice alive without saying so. When it does go, this
    // object is deleted inside the call, and nothing here may touch a member afterwards.
    void DestroyVoice() override { core.engine->destroyVoice(&core, false); }
};

// Adds playback to the common voice. Start, Stop and the frequency ratio go through defer and can
// wait for a commit; the buffer calls go straight to core.queue, which CreateSourceVoice attaches
// before handing the voice out.
class SourceVoiceObject final : public VoiceObject<IXAudio2SourceVoice> {
public:
    HRESULT Start(UINT32, UINT32 operationSet) override {
        const HRESULT failure = takeFailure(hooks::Call::Start);
        if (FAILED(failure)) return failure;
        return defer(OpKind::Start, operationSet, 0.0f);
    }
    HRESULT Stop(UINT32, UINT32 operationSet) override {
        return defer(OpKind::Stop, operationSet, 0.0f);
    }
    HRESULT SubmitSourceBuffer(const XAUDIO2_BUFFER* buffer,
                               const XAUDIO2_BUFFER_WMA* wma) override {
        if (buffer == nullptr) return E_INVALIDARG;
        return core.queue->submit(*buffer, wma);
    }
    HRESULT FlushSourceBuffers() override { return core.queue->flush(); }
    void GetState(XAUDIO2_VOICE_STATE* state) override {
        if (state != nullptr) core.queue->getState(state);
    }
    HRESULT SetFrequencyRatio(float ratio, UINT32 operationSet) override {
        // NaN and infinity are refused here because defer has no way to report a bad value once
        // the operation is queued.
        if (!std::isfinite(ratio)) return E_INVALIDARG;
        return defer(OpKind::FrequencyRatio, operationSet, ratio);
    }
    void GetFrequencyRatio(float* ratio) override {
        if (ratio != nullptr) *ratio = core.queue->frequencyRatio();
    }

private:
    // Set 0 applies the operation before returning; any other set, say 7, stores it until that set
    // is committed. Both answer S_OK, so the result says only that the operation was accepted.
    HRESULT defer(OpKind kind, UINT32 operationSet, float value) {
        std::lock_guard<std::recursive_mutex> guard(core.engine->lock);
        PendingOp op;
        op.operationSet = operationSet;
        op.kind = kind;
        // A raw pointer that may sit in the queue for long; destroyVoice calls dropOpsOf so that
        // no queued operation outlives its voice.
        op.voice = &core;
        op.value = value;
        if (operationSet == 0) {
            core.engine->applyOp(op);
        } else {
            core.engine->defer(std::move(op));
        }
        return S_OK;
    }
};

using SubmixVoiceObject = VoiceObject<IXAudio2SubmixVoice>;
using MasteringVoiceObject = VoiceObject<IXAudio2MasteringVoice>;

}  // namespace

HRESULT Engine::CreateSourceVoice(IXAudio2SourceVoice** voice, const WAVEFORMATEX* format,
                                  UINT32 flags, float maxFrequencyRatio,
                                  IXAudio2VoiceCallback* callback,
                                  const XAUDIO2_VOICE_SENDS* sendList,
                                  const XAUDIO2_EFFECT_CHAIN* effectChain) {
    // A null format returns before *voice is written; every later failure leaves *voice null.
    if (voice == nullptr || format == nullptr) return E_INVALIDARG;
    *voice = nullptr;
    if (!initialized) return XAUDIO2_E_INVALID_CALL;
    // Asked after the argument and state checks, so a call refused by those does not use up an
    // injected failure.
    const HRESULT failure = takeFailure(hooks::Call::CreateSourceVoice);
    if (FAILED(failure)) return failure;
    SourceVoiceObject* object = new SourceVoiceObject();
    VoiceCore& core = object->core;
    core.engine = this;
    core.kind = hooks::VoiceKind::Source;
    core.flags = flags;
    core.callback = callback;
    // The voice owns its queue through a raw pointer: the failure path below deletes it, and
    // destroyVoice does so for a finished voice.
    core.queue = new SourceQueue();
    HRESULT hr = core.queue->init(format, maxFrequencyRatio);
    if (SUCCEEDED(hr)) {
        core.inputChannels = core.queue->channels();
        core.sampleRate = core.queue->sampleRate();
        core.blockAlign = format->nBlockAlign;
        // Room for one pass of interleaved samples: a stereo format needs 2 * 480 = 960 floats.
        // The channel count is known only once the queue has accepted the format.
        core.sourceFrames.assign(static_cast<std::size_t>(core.inputChannels) * PASS_FRAMES, 0.0f);
        hr = finishVoice(core, sendList, effectChain);
    }
    // finishVoice lists the voice only after its last step that can fail, so at this point the
    // engine's list does not hold it and deleting it directly is enough.
    if (FAILED(hr)) {
        delete core.queue;
        core.queue = nullptr;
        delete object;
        return hr;
    }
    *voice = object;
    return S_OK;
}

HRESULT Engine::CreateSubmixVoice(IXAudio2SubmixVoice** voice, UINT32 inputChannels,
                                  UINT32 inputSampleRate, UINT32 flags, UINT32 processingStage,
                                  const XAUDIO2_VOICE_SENDS* sendList,
                                  const XAUDIO2_EFFECT_CHAIN* effectChain) {
    if (voice == nullptr) return E_INVALIDARG;
    *voice = nullptr;
    if (!initialized) return XAUDIO2_E_INVALID_CALL;
    if (inputChannels == 0 || inputChannels > XAUDIO2_MAX_AUDIO_CHANNELS) return E_INVALIDARG;
    // The rate must be given outright; the default value 0, which CreateMasteringVoice takes, is
    // refused here.
    if (inputSampleRate != ENGINE_SAMPLE_RATE) return E_INVALIDARG;
    const HRESULT failure = takeFailure(hooks::Call::CreateSubmixVoice);
    if (FAILED(failure)) return failure;
    SubmixVoiceObject* object = new SubmixVoiceObject();
    VoiceCore& core = object->core;
    core.engine = this;
    core.kind = hooks::VoiceKind::Submix;
    core.flags = flags;
    // Set before finishVoice, which sets up the sends: a voice may send only to voices of a higher
    // stage.
    core.stage = processingStage;
    core.inputChannels = inputChannels;
    const HRESULT hr = finishVoice(core, sendList, effectChain);
    if (FAILED(hr)) {
        delete object;
        return hr;
    }
    *voice = object;
    return S_OK;
}

HRESULT Engine::CreateMasteringVoice(IXAudio2MasteringVoice** voice, UINT32 inputChannels,
                                     UINT32 inputSampleRate, UINT32 flags, UINT32 deviceIndex,
                                     const XAUDIO2_EFFECT_CHAIN* effectChain) {
    if (voice == nullptr) return E_INVALIDARG;
    *voice = nullptr;
    if (!initialized) return XAUDIO2_E_INVALID_CALL;
    UINT32 deviceCount = 0;
    GetDeviceCount(&deviceCount);
    // With an empty device list the count is 0 and even index 0 is refused.
    if (deviceIndex >= deviceCount) return E_INVALIDARG;
    // Zero passes this test on purpose: it is XAUDIO2_DEFAULT_CHANNELS and is replaced by the
    // device's count below.
    if (inputChannels > XAUDIO2_MAX_AUDIO_CHANNELS) return E_INVALIDARG;
    if (inputSampleRate != XAUDIO2_DEFAULT_SAMPLERATE && inputSampleRate != ENGINE_SAMPLE_RATE) {
        return E_INVALIDARG;
    }
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        if (master != nullptr) return XAUDIO2_E_INVALID_CALL;
    }
    const HRESULT failure = takeFailure(hooks::Call::CreateMasteringVoice);
    if (FAILED(failure)) return failure;
    if (inputChannels == XAUDIO2_DEFAULT_CHANNELS) {
        XAUDIO2_DEVICE_DETAILS details{};
        GetDeviceDetails(deviceIndex, &details);
        inputChannels = details.OutputFormat.Format.nChannels;
        // The device's count has not been through the range test above, so it is checked here
        // before it sizes any buffer.
        if (inputChannels == 0 || inputChannels > XAUDIO2_MAX_AUDIO_CHANNELS) return E_INVALIDARG;
    }
    MasteringVoiceObject* object = new MasteringVoiceObject();
    VoiceCore& core = object->core;
    core.engine = this;
    core.kind = hooks::VoiceKind::Mastering;
    core.flags = flags;
    core.deviceIndex = deviceIndex;
    core.inputChannels = inputChannels;
    const HRESULT hr = finishVoice(core, nullptr, effectChain);
    if (FAILED(hr)) {
        delete object;
        return hr;
    }
    *voice = object;
    return S_OK;
}

// The common end of the three Create methods: sizes the buffers, connects sends and effects, then
// makes the voice visible to the engine. The caller must have set engine, kind and inputChannels,
// and deletes the voice if this fails.
HRESULT Engine::finishVoice(VoiceCore& core, const XAUDIO2_VOICE_SENDS* sendList,
                            const XAUDIO2_EFFECT_CHAIN* effectChain) {
    // passLock comes before lock, as in destroyVoice; taking them in opposite orders in two places
    // could deadlock.
    std::lock_guard<std::recursive_mutex> pass(passLock);
    std::lock_guard<std::recursive_mutex> guard(lock);
    core.creatingThread = win32::GetCurrentThreadId();
    // Without effects the output is as wide as the input. This has to stand before the sends and
    // the chain are set up, since a chain may change it.
    core.outputChannels = core.inputChannels;
    core.channelVolumes.assign(core.inputChannels, 1.0f);
    core.work.assign(static_cast<std::size_t>(core.inputChannels) * PASS_FRAMES, 0.0f);
    // A source voice takes its frames from its queue into sourceFrames, so only the other kinds
    // need a buffer to be mixed into.
    if (core.kind != hooks::VoiceKind::Source) {
        core.input.assign(static_cast<std::size_t>(core.inputChannels) * PASS_FRAMES, 0.0f);
    }
    HRESULT hr = S_OK;
    if (core.kind != hooks::VoiceKind::Mastering) {
        // The mastering voice must exist first, since it is where a null send list leads.
        if (master == nullptr) return XAUDIO2_E_INVALID_CALL;
        hr = core.setOutputVoices(sendList);
        if (FAILED(hr)) return hr;
    }
    if (effectChain != nullptr) {
        hr = core.setEffectChain(effectChain);
        if (FAILED(hr)) return hr;
    }
    // Appending keeps the list in creation order, which is also the order in which source voices
    // are rendered.
    voices.push_back(&core);
    registerVoice(&core);
    ++g_liveVoices;
    if (core.kind == hooks::VoiceKind::Mastering) {
        master = &core;
        // Read after the chain is set, because effects can change the width. With 6 output
        // channels each pass takes 6 * 480 = 2880 floats.
        masterOutChannels = core.outputChannels;
        masterOut.assign(static_cast<std::size_t>(core.outputChannels) * PASS_FRAMES, 0.0f);
        capture.configure(static_cast<std::size_t>(core.outputChannels) * PASS_FRAMES,
                          capturePasses);
        createSinks(core.outputChannels);
    }
    return S_OK;
}

// Compares addresses without following the pointer, so one that this engine does not list simply
// gives null. It takes no lock itself.
VoiceCore* Engine::findVoice(IXAudio2Voice* voice) {
    if (voice == nullptr) return nullptr;
    for (VoiceCore* core : voices) {
        if (core->iface == voice) return core;
    }
    return nullptr;
}

// Unforced, this may return with the voice untouched; forced, it skips the due passes and the
// check for dependent voices.
void Engine::destroyVoice(VoiceCore* core, bool force) {
    if (!force) {
        bool isMaster = false;
        {
            // The lock covers only this comparison and is released before renderDuePasses, so that
            // rendering does not run under it.
            std::lock_guard<std::recursive_mutex> guard(lock);
            isMaster = core == master;
        }
        if (isMaster) renderDuePasses(false);  // the sinks go with it: they get what was due
    }
    {
        std::lock_guard<std::recursive_mutex> pass(passLock);
        std::lock_guard<std::recursive_mutex> guard(lock);
        if (!force) {
            // A voice that others still send to, or a mastering voice with voices left, stays.
            for (VoiceCore* other : voices) {
                if (other == core) continue;
                if (core == master || other->findSend(core) != nullptr) return;
            }
        }
        for (std::size_t i = 0; i < voices.size(); ++i) {
            if (voices[i] == core) {
                voices.erase(voices.begin() + static_cast<std::ptrdiff_t>(i));
                unregisterVoice(core);
                --g_liveVoices;
                break;
            }
        }
        // Matters for a forced destroy, which skipped the check above: a send left behind would
        // point at a deleted voice.
        for (VoiceCore* other : voices) {
            for (std::size_t i = 0; i < other->sends.size(); ++i) {
                if (other->sends[i].voice == core) {
                    other->sends.erase(other->sends.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            }
        }
        dropOpsOf(core);
        core->releaseEffects();
        if (core == master) {
            // Clearing this lets a new mastering voice be created; until then finishVoice refuses
            // other voices.
            master = nullptr;
            deleteSinks();
        }
    }
    // Null for submix and mastering voices, where the delete does nothing.
    delete core->queue;
    core->queue = nullptr;
    // Must come last: core is a member of the object deleted here, so the pointer is dead after
    // this call.
    core->deleteInterface(core->iface);
}

}  // namespace xaudio2::detail
