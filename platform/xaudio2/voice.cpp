// Voice state of the audio engine stand-in: volumes, sends and matrices, effect chains and the
// operation sets that defer them.
#include <cmath>
#include <cstring>

#include "platform/xaudio2/engine_internal.h"

namespace xaudio2::detail {

// Keeps a voice's levels, sends and effects, and lets a change take effect at once or wait for a
// commit. Setters check their arguments under the engine lock; with operation set 0 they write the
// state, otherwise they copy the values into a PendingOp. CommitChanges later passes matching
// operations to applyOp, which checks sizes and indexes again because the voice may have changed
// meanwhile. The effect chain decides the output channel count, and that count sizes the channel
// volumes and send matrices. Replacing sends or effects builds the new list first, so a failure
// keeps the old one.
WAVEFORMATEX floatFormat(UINT32 channels) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    format.nChannels = static_cast<std::uint16_t>(channels);
    format.nSamplesPerSec = ENGINE_SAMPLE_RATE;
    format.wBitsPerSample = 32;
    // A frame is one 4-byte float per channel, so stereo gives a block of 8 bytes.
    format.nBlockAlign = static_cast<std::uint16_t>(channels * 4);
    format.nAvgBytesPerSec = ENGINE_SAMPLE_RATE * channels * 4;
    format.cbSize = 0;
    return format;
}

// The matrix holds one row per destination channel, with sourceChannels levels in each: the level
// from s to d is at d * sourceChannels + s.
void defaultMatrix(UINT32 sourceChannels, UINT32 destinationChannels,
                   platform::CrtVector<float>& matrix) {
    matrix.assign(static_cast<std::size_t>(sourceChannels) * destinationChannels, 0.0f);
    // Mono goes at full level to the first two destination channels, so into six channels the
    // matrix is 1, 1, 0, 0, 0, 0.
    if (sourceChannels == 1 && destinationChannels != 1) {
        matrix[0] = 1.0f;
        matrix[1] = 1.0f;
        return;
    }
    const UINT32 n = sourceChannels < destinationChannels ? sourceChannels : destinationChannels;
    // Other layouts map channel i to channel i. Two into six sets entries 0 and 3; six into two
    // sets 0 and 7, and source channels 2 to 5 are not heard.
    for (UINT32 i = 0; i < n; ++i) matrix[i * sourceChannels + i] = 1.0f;
}

// Orders voices for setOutputVoices, which accepts only targets of a higher rank.
std::uint64_t VoiceCore::rank() const {
    switch (kind) {
        case hooks::VoiceKind::Source:
            return 0;
        case hooks::VoiceKind::Submix:
            // The added 1 puts a submix of stage 0 above every source voice. Widening before the
            // addition keeps the largest stage from wrapping to 0.
            return static_cast<std::uint64_t>(stage) + 1;
        case hooks::VoiceKind::Mastering:
            break;
    }
    // 2^40 lies above any stage that fits in 32 bits, so a mastering voice can be reached from
    // every source and submix.
    return std::uint64_t{1} << 40;
}

// The pointer refers into sends and is good only until that list is replaced, so callers use it
// under the lock and do not store it.
Send* VoiceCore::findSend(VoiceCore* destination) {
    for (Send& send : sends) {
        if (send.voice == destination) return &send;
    }
    return nullptr;
}

namespace {
// The send a matrix call names: the only send when destination is null. Under the engine lock.
Send* sendTo(VoiceCore& voice, IXAudio2Voice* destination) {
    // With no sends or with several, a null destination names nothing definite and the lookup
    // fails.
    if (destination == nullptr) return voice.sends.size() == 1 ? &voice.sends[0] : nullptr;
    VoiceCore* target = voice.engine->findVoice(destination);
    return target != nullptr ? voice.findSend(target) : nullptr;
}
}  // namespace

void VoiceCore::getDetails(XAUDIO2_VOICE_DETAILS* details) const {
    if (details == nullptr) return;
    details->CreationFlags = flags;
    details->InputChannels = inputChannels;
    details->InputSampleRate = sampleRate;
}

// Levels set earlier are lost here: volumes return to 1 and each matrix to its default, because
// their old sizes no longer fit the new channel count.
void VoiceCore::resizeOutput(UINT32 channels) {
    outputChannels = channels;
    channelVolumes.assign(channels, 1.0f);
    for (Send& send : sends) defaultMatrix(channels, send.voice->inputChannels, send.matrix);
}

// The value is checked before it is deferred, so the caller learns of a bad level now and applyOp
// can store it unchecked. S_OK for a deferred call means queued, not yet applied.
HRESULT VoiceCore::setVolume(float value, UINT32 operationSet) {
    if (!validLevel(value)) return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    if (operationSet != 0) {
        PendingOp op;
        op.operationSet = operationSet;
        op.kind = OpKind::Volume;
        op.voice = this;
        op.value = value;
        engine->defer(std::move(op));
        return S_OK;
    }
    volume = value;
    return S_OK;
}

HRESULT VoiceCore::setChannelVolumes(UINT32 channels, const float* volumes, UINT32 operationSet) {
    if (volumes == nullptr) return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    // Compared under the lock, since setEffectChain can change outputChannels.
    if (channels != outputChannels) return E_INVALIDARG;
    // All levels are checked before the first is stored, so a bad one in the middle does not leave
    // a half-updated set.
    for (UINT32 c = 0; c < channels; ++c) {
        if (!validLevel(volumes[c])) return E_INVALIDARG;
    }
    if (operationSet != 0) {
        PendingOp op;
        op.operationSet = operationSet;
        op.kind = OpKind::ChannelVolumes;
        op.voice = this;
        // The levels are copied, so the caller's array need not outlive the call even if the
        // commit comes much later.
        op.values.assign(volumes, volumes + channels);
        engine->defer(std::move(op));
        return S_OK;
    }
    channelVolumes.assign(volumes, volumes + channels);
    return S_OK;
}

HRESULT VoiceCore::setOutputMatrix(IXAudio2Voice* destination, UINT32 sourceChannels,
                                   UINT32 destinationChannels, const float* levels,
                                   UINT32 operationSet) {
    if (levels == nullptr) return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    Send* send = sendTo(*this, destination);
    if (send == nullptr) return E_INVALIDARG;
    // Both counts must match exactly: source channels are this voice's output after its effects,
    // destination channels the target's input.
    if (sourceChannels != outputChannels || destinationChannels != send->voice->inputChannels) {
        return E_INVALIDARG;
    }
    const std::size_t count = static_cast<std::size_t>(sourceChannels) * destinationChannels;
    for (std::size_t i = 0; i < count; ++i) {
        if (!validLevel(levels[i])) return E_INVALIDARG;
    }
    // Asked only after the arguments have passed, so argument errors take precedence. A failure
    // here returns before the matrix or the pending list changes.
    const HRESULT failure = takeFailure(hooks::Call::SetOutputMatrix);
    if (FAILED(failure)) return failure;
    if (operationSet != 0) {
        PendingOp op;
        op.operationSet = operationSet;
        op.kind = OpKind::OutputMatrix;
        op.voice = this;
        // The target voice is kept rather than the Send, because sends may be rebuilt before the
        // commit; applyOp looks the send up again.
        op.destination = send->voice;
        op.values.assign(levels, levels + count);
        engine->defer(std::move(op));
        return S_OK;
    }
    send->matrix.assign(levels, levels + count);
    return S_OK;
}

// There is no result code: when no send is found or the size differs, levels is left as the caller
// passed it.
void VoiceCore::getOutputMatrix(IXAudio2Voice* destination, UINT32 sourceChannels,
                                UINT32 destinationChannels, float* levels) {
    if (levels == nullptr) return;
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    Send* send = sendTo(*this, destination);
    if (send == nullptr ||
        send->matrix.size() != static_cast<std::size_t>(sourceChannels) * destinationChannels) {
        return;
    }
    std::memcpy(levels, send->matrix.data(), send->matrix.size() * sizeof(float));
}

// A null list and an empty list differ: null routes the voice to the mastering voice, while a
// SendCount of 0 leaves it with no sends at all.
HRESULT VoiceCore::setOutputVoices(const XAUDIO2_VOICE_SENDS* sendList) {
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    if (kind == hooks::VoiceKind::Mastering) return XAUDIO2_E_INVALID_CALL;
    platform::CrtVector<Send> next;
    if (sendList == nullptr) {
        if (engine->master == nullptr) return XAUDIO2_E_INVALID_CALL;
        Send send;
        send.voice = engine->master;
        next.push_back(std::move(send));
    } else {
        if (sendList->SendCount != 0 && sendList->pSends == nullptr) return E_INVALIDARG;
        for (UINT32 i = 0; i < sendList->SendCount; ++i) {
            // Because rank must rise strictly with each send, no chain of sends can lead back to
            // its start. Two submixes of the same stage cannot feed each other for the same
            // reason.
            VoiceCore* target = engine->findVoice(sendList->pSends[i].pOutputVoice);
            // A send reaches only a voice of a higher processing stage, once.
            if (target == nullptr || target == this || target->rank() <= rank()) {
                return E_INVALIDARG;
            }
            for (const Send& other : next) {
                if (other.voice == target) return E_INVALIDARG;
            }
            Send send;
            send.voice = target;
            send.flags = sendList->pSends[i].Flags;
            next.push_back(std::move(send));
        }
    }
    // New sends start from default levels, even to a destination the voice already had; a matrix
    // set earlier must be set again.
    for (Send& send : next) defaultMatrix(outputChannels, send.voice->inputChannels, send.matrix);
    sends = std::move(next);
    return S_OK;
}

void VoiceCore::releaseEffects() {
    for (HostedEffect& effect : effects) {
        // Each hosted effect was locked and holds one reference from QueryInterface, so both are
        // given back here, the unlock first while the object is surely alive.
        effect.xapo->UnlockForProcess();
        effect.xapo->Release();
        --g_liveEffects;
    }
    effects.clear();
}

// Negotiates the chain from the voice's input to its output, each effect taking the channel count
// the previous one produced. A null chain or one without effects removes all effects, and the
// output count falls back to inputChannels.
HRESULT VoiceCore::setEffectChain(const XAUDIO2_EFFECT_CHAIN* chain) {
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    platform::CrtVector<HostedEffect> next;
    // channels follows the signal along the chain, widest remembers the largest count on the way.
    // From mono input, effects asking for 2 and then 0 outputs run 1 to 2 and 2 to 2, since 0
    // means same as the input.
    UINT32 channels = inputChannels;
    UINT32 widest = inputChannels;
    HRESULT result = S_OK;
    const UINT32 count = chain != nullptr ? chain->EffectCount : 0;
    if (count != 0 && chain->pEffectDescriptors == nullptr) return E_INVALIDARG;
    for (UINT32 i = 0; i < count && SUCCEEDED(result); ++i) {
        const XAUDIO2_EFFECT_DESCRIPTOR& descriptor = chain->pEffectDescriptors[i];
        const UINT32 out = descriptor.OutputChannels != 0 ? descriptor.OutputChannels : channels;
        if (descriptor.pEffect == nullptr || out > XAUDIO2_MAX_AUDIO_CHANNELS) {
            result = E_INVALIDARG;
            break;
        }
        void* object = nullptr;
        result = descriptor.pEffect->QueryInterface(IID_IXAPO, &object);
        if (FAILED(result) || object == nullptr) {
            result = FAILED(result) ? result : E_NOINTERFACE;
            break;
        }
        IXAPO* xapo = static_cast<IXAPO*>(object);
        const WAVEFORMATEX inFormat = floatFormat(channels);
        const WAVEFORMATEX outFormat = floatFormat(out);
        WAVEFORMATEX* suggested = nullptr;
        HRESULT hr = xapo->IsOutputFormatSupported(&inFormat, &outFormat, &suggested);
        // A refusing effect may return a suggested format allocated for the caller. It is not
        // used, only freed; freeing null does nothing.
        win32::CoTaskMemFree(suggested);
        // Compared with S_OK rather than tested by SUCCEEDED: any other success code also counts
        // as a refusal and ends as XAPO_E_FORMAT_UNSUPPORTED below.
        if (hr == S_OK) {
            suggested = nullptr;
            hr = xapo->IsInputFormatSupported(&outFormat, &inFormat, &suggested);
            win32::CoTaskMemFree(suggested);
        }
        if (hr == S_OK) {
            const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS inLock{&inFormat, PASS_FRAMES};
            const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS outLock{&outFormat, PASS_FRAMES};
            hr = xapo->LockForProcess(1, &inLock, 1, &outLock);
            if (SUCCEEDED(hr)) {
                HostedEffect hosted;
                hosted.xapo = xapo;
                hosted.enabled = descriptor.InitialState != 0;
                hosted.outputChannels = out;
                // From here the list owns the reference and the lock. The continue skips the
                // Release further down, which is meant for an effect that was not taken in.
                next.push_back(std::move(hosted));
                ++g_liveEffects;
                channels = out;
                if (out > widest) widest = out;
                continue;
            }
        }
        // This effect is not in next, so its reference is dropped here; the rollback below handles
        // only those already hosted and locked.
        xapo->Release();
        result = FAILED(hr) ? hr : XAPO_E_FORMAT_UNSUPPORTED;
    }
    // Undoes the effects taken in so far. The voice's own effects have not been touched, so it
    // goes on with its old chain.
    if (FAILED(result)) {
        for (HostedEffect& effect : next) {
            effect.xapo->UnlockForProcess();
            effect.xapo->Release();
            --g_liveEffects;
        }
        return result;
    }
    // The old chain is given up only once the whole new one is locked, as nothing after this point
    // returns an error.
    releaseEffects();
    effects = std::move(next);
    // Sized for the widest point of the chain, not just its end, because an intermediate effect
    // may use more channels than the voice puts out.
    work.assign(
        static_cast<std::size_t>(widest > outputChannels ? widest : outputChannels) * PASS_FRAMES,
        0.0f);
    // Volumes and matrices survive an exchange of effects as long as the output channel count
    // stays the same.
    if (channels != outputChannels || channelVolumes.size() != channels) resizeOutput(channels);
    if (work.size() < static_cast<std::size_t>(channels) * PASS_FRAMES) {
        work.assign(static_cast<std::size_t>(channels) * PASS_FRAMES, 0.0f);
    }
    return S_OK;
}

HRESULT VoiceCore::setEffectEnabled(UINT32 index, bool enabled, UINT32 operationSet) {
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    // Checked for the caller's benefit; applyOp repeats the check, as a shorter chain may be in
    // place by the time of the commit.
    if (index >= effects.size()) return E_INVALIDARG;
    if (operationSet != 0) {
        PendingOp op;
        op.operationSet = operationSet;
        op.kind = enabled ? OpKind::EnableEffect : OpKind::DisableEffect;
        op.voice = this;
        op.index = index;
        engine->defer(std::move(op));
        return S_OK;
    }
    effects[index].enabled = enabled;
    return S_OK;
}

// An index outside the chain leaves *enabled unwritten.
void VoiceCore::getEffectState(UINT32 index, BOOL* enabled) {
    if (enabled == nullptr) return;
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    if (index < effects.size()) *enabled = effects[index].enabled ? 1 : 0;
}

// Shared by the immediate path and applyOp. A deferred operation has no caller left to tell, so a
// bad index or a missing parameter interface is passed over silently.
void VoiceCore::applyEffectParameters(UINT32 index, const std::uint8_t* bytes, UINT32 size) {
    if (index >= effects.size()) return;
    void* object = nullptr;
    if (FAILED(effects[index].xapo->QueryInterface(IID_IXAPOParameters, &object)) ||
        object == nullptr) {
        return;
    }
    IXAPOParameters* parameters = static_cast<IXAPOParameters*>(object);
    parameters->SetParameters(bytes, size);
    parameters->Release();
    // Keeps a copy of the bytes last handed to the effect, taken only after SetParameters has run.
    effects[index].lastParameters.assign(bytes, bytes + size);
}

HRESULT VoiceCore::setEffectParameters(UINT32 index, const void* parameters, UINT32 byteSize,
                                       UINT32 operationSet) {
    if (parameters == nullptr || byteSize == 0) return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    if (index >= effects.size()) return E_INVALIDARG;
    void* object = nullptr;
    // The interface is requested only to find out whether the effect has it, then released at
    // once. That way even a deferred call reports E_NOINTERFACE immediately.
    const HRESULT hr = effects[index].xapo->QueryInterface(IID_IXAPOParameters, &object);
    if (FAILED(hr) || object == nullptr) return FAILED(hr) ? hr : E_NOINTERFACE;
    static_cast<IXAPOParameters*>(object)->Release();
    const HRESULT failure = takeFailure(hooks::Call::SetEffectParameters);
    if (FAILED(failure)) return failure;
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(parameters);
    if (operationSet != 0) {
        PendingOp op;
        op.operationSet = operationSet;
        op.kind = OpKind::EffectParameters;
        op.voice = this;
        op.index = index;
        op.bytes.assign(bytes, bytes + byteSize);
        engine->defer(std::move(op));
        return S_OK;
    }
    applyEffectParameters(index, bytes, byteSize);
    return S_OK;
}

// Asks the effect itself rather than reading lastParameters, so parameters still waiting for a
// commit do not show up.
HRESULT VoiceCore::getEffectParameters(UINT32 index, void* parameters, UINT32 byteSize) {
    if (parameters == nullptr) return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> guard(engine->lock);
    if (index >= effects.size()) return E_INVALIDARG;
    void* object = nullptr;
    const HRESULT hr = effects[index].xapo->QueryInterface(IID_IXAPOParameters, &object);
    if (FAILED(hr) || object == nullptr) return FAILED(hr) ? hr : E_NOINTERFACE;
    IXAPOParameters* params = static_cast<IXAPOParameters*>(object);
    params->GetParameters(parameters, byteSize);
    params->Release();
    return S_OK;
}

// The setters call this with the engine lock held. Appending keeps operations in call order, so of
// two deferred volumes in one set the later one wins.
void Engine::defer(PendingOp&& op) { pending.push_back(std::move(op)); }

void Engine::applyOp(PendingOp& op) {
    VoiceCore& voice = *op.voice;
    switch (op.kind) {
        case OpKind::Volume:
            voice.volume = op.value;
            break;
        case OpKind::ChannelVolumes:
            // Levels deferred before the output channel count changed no longer fit and are
            // dropped; the same holds for a matrix whose size differs below.
            if (op.values.size() == voice.outputChannels) voice.channelVolumes = op.values;
            break;
        case OpKind::OutputMatrix: {
            Send* send = voice.findSend(op.destination);
            if (send != nullptr && send->matrix.size() == op.values.size())
                send->matrix = op.values;
            break;
        }
        case OpKind::EnableEffect:
        case OpKind::DisableEffect:
            if (op.index < voice.effects.size()) {
                // One assignment serves both kinds: it yields true for EnableEffect and false for
                // DisableEffect.
                voice.effects[op.index].enabled = op.kind == OpKind::EnableEffect;
            }
            break;
        case OpKind::EffectParameters:
            voice.applyEffectParameters(op.index, op.bytes.data(),
                                        static_cast<UINT32>(op.bytes.size()));
            break;
        case OpKind::Start:
            // Playback operations reach the voice through its queue and do nothing on a voice
            // whose queue is null.
            if (voice.queue != nullptr) voice.queue->start();
            break;
        case OpKind::Stop:
            if (voice.queue != nullptr) voice.queue->stop();
            break;
        case OpKind::FrequencyRatio:
            if (voice.queue != nullptr) voice.queue->setFrequencyRatio(op.value);
            break;
    }
}

// Applies matching operations in the order they were deferred and keeps the rest in theirs. With
// pending sets 1, 2, 1, committing 1 applies the first and third and leaves the second. Holding
// the lock throughout makes the set appear as one change to other users of that lock.
HRESULT Engine::CommitChanges(UINT32 operationSet) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    platform::CrtVector<PendingOp> kept;
    for (PendingOp& op : pending) {
        if (operationSet == XAUDIO2_COMMIT_ALL || op.operationSet == operationSet) {
            applyOp(op);
        } else {
            kept.push_back(std::move(op));
        }
    }
    pending = std::move(kept);
    return S_OK;
}

// Pending operations hold plain pointers to voices, which applyOp follows. Those naming the voice
// as target or as matrix destination must go before it is destroyed, or a later commit would use a
// dead object.
void Engine::dropOpsOf(VoiceCore* core) {
    platform::CrtVector<PendingOp> kept;
    for (PendingOp& op : pending) {
        if (op.voice != core && op.destination != core) kept.push_back(std::move(op));
    }
    pending = std::move(kept);
}

}  // namespace xaudio2::detail
