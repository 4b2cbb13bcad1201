// The device core: creation in the caller's block, initialisation and shutdown, the per-frame
// update on the worker, clients, master volume, output levels and the listener.
#include "sound/msnd/msnd_device_core.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

#include "sound/msnd/msnd_fx_level_meter.h"

namespace msnd {

namespace {

// The block must start on this boundary, and every slot is rounded up to it, so the core and each
// processor placed after it keep 16-byte alignment without padding at placement time.
constexpr std::size_t kCoreBlockAlign = 16;

constexpr std::size_t coreAlignUp(std::size_t size) {
    // Rounds up by adding 15 and clearing the low four bits: 20 becomes 35, then 32, while 16
    // becomes 31, then 16 again. The mask works only because the alignment is a power of two.
    return (size + kCoreBlockAlign - 1) & ~(kCoreBlockAlign - 1);
}

template <typename T>
constexpr std::size_t coreSlot() {
    static_assert(alignof(T) <= kCoreBlockAlign);
    return coreAlignUp(sizeof(T));
}

// The processors' bytes that the flags and send count select.
std::size_t coreEffectBytes(const SDeviceCoreParams& params) {
    // These sums must match what the graph takes while building its chains, because initialize
    // also derives the end of the effect memory from them. Limiter, meters and two sends, for
    // example, give three limiter slots, four meter slots and one detector slot.
    const bool meters = (params.flags & DEVICE_FLAG_METERS) != 0;
    std::size_t bytes = 0;
    if ((params.flags & DEVICE_FLAG_EQUALIZER) != 0) bytes += coreSlot<CMsndFXParamEQ>();
    if ((params.flags & DEVICE_FLAG_LIMITER) != 0) {
        bytes += coreSlot<CMsndFXSimpleLimiter>();
        // This is the meter ahead of the master limiter. Without a limiter there is just the one
        // meter counted below.
        if (meters) bytes += coreSlot<CMsndFXLevelMeter>();
    }
    if (meters) bytes += coreSlot<CMsndFXLevelMeter>();
    if (params.sendCount != 0) {
        // The clamp only bounds the size: a count of 5 is measured as 4 here, and initialize then
        // refuses it with MSND_E_INVALID_ARG.
        const std::size_t sends = std::min<std::size_t>(params.sendCount, kMaxSendSubmixes);
        bytes += sends *
                 (coreSlot<CMsndFXSimpleLimiter>() + (meters ? coreSlot<CMsndFXLevelMeter>() : 0));
        bytes += coreSlot<CMsndFXLevelDetector>();
    }
    return bytes;
}

// Full scale 1.0 gives 0 dB and 0.5 about -6 dB. The floor meets the curve, since 20 log10 of
// 0.00001 is -100, and it keeps zero away from the logarithm; a NaN fails the comparison and also
// reads as -100.
float coreLevelDb(float linear) { return linear > 0.00001f ? 20.0f * std::log10(linear) : -100.0f; }

// Carries one update's arguments to the worker and its result back. It lives on the caller's
// stack, which is sound only because the post waits for the job to finish.
struct CoreUpdateJob {
    CMsndDeviceCore* core;
    std::uint32_t mask;
    std::int32_t result;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Engine callback (the engine's audio thread)

void CMsndDeviceCore::CEngineCallback::OnProcessingPassStart() {}

void CMsndDeviceCore::CEngineCallback::OnProcessingPassEnd() {
    // The count goes up before the event is pulsed, so a thread released by the pulse already
    // reads the pass that woke it.
    win32::InterlockedIncrement(&m_passCount);
    if (m_event != nullptr) win32::PulseEvent(m_event);
}

void CMsndDeviceCore::CEngineCallback::OnCriticalError(win32::HRESULT) {
    // The error only raises a flag for others to poll through criticalError; its code is dropped,
    // and nothing is torn down on the engine's own thread.
    win32::InterlockedExchange(&m_criticalError, 1);
}

std::uint32_t CMsndDeviceCore::CEngineCallback::passCount() const {
    // The signed counter is read as unsigned, so it runs on from 0x7FFFFFFF to 0x80000000. At 10
    // ms a pass it wraps after about 497 days; unsigned differences between two readings survive
    // the wrap.
    return static_cast<std::uint32_t>(__atomic_load_n(&m_passCount, __ATOMIC_SEQ_CST));
}

bool CMsndDeviceCore::CEngineCallback::criticalError() const {
    return __atomic_load_n(&m_criticalError, __ATOMIC_SEQ_CST) != 0;
}

// ---------------------------------------------------------------------------------------------
// Creation

std::size_t CMsndDeviceCore::getRequiredMemorySize(const SDeviceCoreParams* params) {
    std::size_t bytes = coreSlot<CMsndDeviceCore>();
    if (params != nullptr) bytes += coreEffectBytes(*params);
    return bytes;
}

std::int32_t CMsndDeviceCore::create(CMsndDeviceCore** out, const SDeviceCoreParams* params,
                                     void* memory, std::size_t memorySize) {
    if (out == nullptr) return MSND_E_INVALID_ARG;
    *out = nullptr;
    if (params == nullptr || memory == nullptr) return MSND_E_INVALID_ARG;
    // Sizes come from the same params that initialize receives, so a block accepted here holds the
    // core and all the processors those params select.
    if (memorySize < getRequiredMemorySize(params)) return MSND_E_INVALID_ARG;
    if (reinterpret_cast<std::uintptr_t>(memory) % kCoreBlockAlign != 0) return MSND_E_INVALID_ARG;
    auto* core = new (memory) CMsndDeviceCore();
    const std::int32_t result =
        core->initialize(params, static_cast<std::uint8_t*>(memory) + coreSlot<CMsndDeviceCore>());
    if (result != MSND_OK) {
        // The destructor is called directly, never delete, because the block belongs to the
        // caller. *out is still null here, so a failed core is never handed out.
        core->shutdown();
        core->~CMsndDeviceCore();
        return result;
    }
    *out = core;
    return MSND_OK;
}

// The core sits at the start of the block, so the returned pointer is also the address the caller
// may free. The object behind it is already destroyed and must not be used.
CMsndDeviceCore* CMsndDeviceCore::destroy(CMsndDeviceCore* core) {
    if (core != nullptr) {
        core->shutdown();
        core->~CMsndDeviceCore();
    }
    return core;
}

// Sets up the locks and neutral effect settings only; no thread or engine exists until initialize.
// Equaliser bands start at unity gain, and the send limiters at a 0 dB threshold with unity output
// gain.
CMsndDeviceCore::CMsndDeviceCore() {
    win32::InitializeCriticalSection(&m_lock);
    win32::InitializeCriticalSection(&m_engineRefLock);
    static constexpr float kDefaultFrequencies[kEqBands] = {100.0f, 800.0f, 2000.0f, 10000.0f};
    for (std::uint32_t b = 0; b < kEqBands; ++b)
        m_eqParams.band[b] = {kDefaultFrequencies[b], 1.0f, 1.0f};
    for (auto& record : m_sendLimiters) record = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
    // The member initialiser leaves these at zero, which as a linear gain would mean silence, so
    // they start at unity until the limiters write them.
    for (float& gain : m_sendGains) gain = 1.0f;
}

CMsndDeviceCore::~CMsndDeviceCore() {
    // After destroy this is a second shutdown, and after a failed start there may be no engine at
    // all, so teardown has to cope with a core that has nothing built.
    shutdown();
    destroyReverbPair();
    // The engine callback pulses this event after each pass, so the handle is closed only once
    // shutdown has taken the engine down.
    if (m_engineCallback.m_event != nullptr) {
        win32::CloseHandle(m_engineCallback.m_event);
        m_engineCallback.m_event = nullptr;
    }
    m_worker.stop();
    // The locks go last because shutdown, called above, still enters them.
    win32::DeleteCriticalSection(&m_engineRefLock);
    win32::DeleteCriticalSection(&m_lock);
}

// ---------------------------------------------------------------------------------------------
// Initialisation, shutdown, update

std::int32_t CMsndDeviceCore::initialize(const SDeviceCoreParams* params, void* effectMemory) {
    if (params == nullptr || effectMemory == nullptr) return MSND_E_INVALID_ARG;
    // The worker's lock comes first, as in shutdown. Taking the two in opposite orders on two
    // threads could leave each waiting for the other.
    m_worker.lock();
    lock();
    std::int32_t result = MSND_OK;
    // The mastering voice marks a running core. The cleanup that stops the worker lies in the last
    // branch, so a repeated call answers MSND_E_ALREADY and leaves the running engine alone.
    if (m_masteringVoice != nullptr) {
        result = MSND_E_ALREADY;
    } else if (!m_worker.start()) {
        result = MSND_E_PLATFORM;
    } else {
        // Copied before the job is posted, because the job receives nothing but the core pointer.
        m_params = *params;
        // Bits 0 to 4 stand for MMX, 3DNow!, SSE, SSE2 and SSE3. A processor with all but 3DNow!
        // gives 1 + 4 + 8 + 16 = 29.
        m_processorFeatures = 0;
        if (win32::IsProcessorFeaturePresent(win32::PF_MMX_INSTRUCTIONS_AVAILABLE))
            m_processorFeatures |= 1u << 0;
        if (win32::IsProcessorFeaturePresent(win32::PF_3DNOW_INSTRUCTIONS_AVAILABLE))
            m_processorFeatures |= 1u << 1;
        if (win32::IsProcessorFeaturePresent(win32::PF_XMMI_INSTRUCTIONS_AVAILABLE))
            m_processorFeatures |= 1u << 2;
        if (win32::IsProcessorFeaturePresent(win32::PF_XMMI64_INSTRUCTIONS_AVAILABLE))
            m_processorFeatures |= 1u << 3;
        if (win32::IsProcessorFeaturePresent(win32::PF_SSE3_INSTRUCTIONS_AVAILABLE))
            m_processorFeatures |= 1u << 4;
        // SSE2 is required: without it the start fails before any engine is created.
        if ((m_processorFeatures & kFeatureSse2) == 0) {
            result = MSND_E_PLATFORM;
        } else if ((params->speakerChannels != 2 && params->speakerChannels != 6 &&
                    params->speakerChannels != 8) ||
                   params->sendCount > kMaxSendSubmixes) {
            result = MSND_E_INVALID_ARG;
        } else {
            // The graph hands out processor memory by moving this cursor towards the end, which is
            // computed from the params rather than from the caller's block size.
            m_effectCursor = static_cast<std::uint8_t*>(effectMemory);
            m_effectEnd = m_effectCursor + coreEffectBytes(*params);
            // This thread holds the core lock while it waits, so the job must not enter that lock:
            // it runs on another thread and both would wait forever.
            m_worker.run(&CMsndDeviceCore::createEngineJob, this);
            if (win32::FAILED(m_jobResult)) result = MSND_E_PLATFORM;
        }
        if (result == MSND_OK) {
            // Done after the engine exists, because the listener needs the device's real channel
            // count beside the requested speaker count.
            initListener(m_listener, m_params.speakerChannels,
                         m_deviceDetails.OutputFormat.Format.nChannels);
            // Numbering restarts with each engine, so the first newOperationSet after a start
            // answers 1.
            __atomic_store_n(&m_operationSet, 0, __ATOMIC_SEQ_CST);
        } else {
            // Nothing of a failed start stays behind, not even the thread.
            m_worker.stop();
        }
    }
    unlock();
    m_worker.unlock();
    return result;
}

// Can be called repeatedly and on a core that never started; it answers MSND_OK in every case.
std::int32_t CMsndDeviceCore::shutdown() {
    m_worker.lock();
    lock();
    // Clients are dropped without being told, and before the voices go, so no later update can
    // call them. They must register again after a new initialize.
    m_seManager = nullptr;
    for (auto& player : m_streamPlayers) player = nullptr;
    m_inMemoryStreamPlayer = nullptr;
    // Teardown belongs on the worker, in the apartment where the engine was created. Without a
    // worker it runs here, which covers a failed or repeated shutdown.
    if (m_worker.running()) {
        m_worker.run(&CMsndDeviceCore::teardownJob, this);
    } else {
        teardown();
    }
    // The thread stops only after teardown has run on it.
    m_worker.stop();
    unlock();
    m_worker.unlock();
    return MSND_OK;
}

std::int32_t CMsndDeviceCore::update(std::uint32_t clientMask) {
    // No lock is taken here, because the job takes the core lock on the worker. A caller already
    // holding that lock would deadlock, waiting for a worker that waits for it.
    CoreUpdateJob job{this, clientMask, MSND_E_NOT_INITIALIZED};
    m_worker.run(&CMsndDeviceCore::updateJob, &job);
    return job.result;
}

void CMsndDeviceCore::updateJob(void* argument) {
    auto& job = *static_cast<CoreUpdateJob*>(argument);
    CMsndDeviceCore& core = *job.core;
    // Held for the whole update, so clients cannot be registered or removed midway. Critical
    // sections are recursive, so a client hook may call locking core operations on this thread,
    // but it must not wait for another thread that needs this lock.
    core.lock();
    if (core.m_masteringVoice == nullptr) {
        job.result = MSND_E_NOT_INITIALIZED;
        core.unlock();
        return;
    }
    // Mask 0x1000200, for example, selects the listener and stream player 1: that player's
    // applyRequests, then the listener, then that player's update.
    const std::uint32_t mask = job.mask == 0 ? 0xFFFFFFFFu : job.mask;
    // Taking the hook as a member pointer gives both passes the same selection and the same order:
    // the first manager, stream players 0 to 3, then the in-memory player.
    auto eachClient = [&](void (IMsndDeviceClient::*hook)(int)) {
        if ((mask & UPDATE_SE_MANAGER) != 0 && core.m_seManager != nullptr)
            (core.m_seManager->*hook)(0);
        for (std::uint32_t i = 0; i < kStreamPlayerSlots; ++i) {
            if ((mask & (UPDATE_STREAM_PLAYER_0 << i)) != 0 && core.m_streamPlayers[i] != nullptr) {
                (core.m_streamPlayers[i]->*hook)(0);
            }
        }
        if ((mask & UPDATE_IN_MEMORY_STREAM_PLAYER) != 0 &&
            core.m_inMemoryStreamPlayer != nullptr) {
            (core.m_inMemoryStreamPlayer->*hook)(0);
        }
    };
    eachClient(&IMsndDeviceClient::applyRequests);
    // Sits between the passes so that requests are in before the listener is applied, and the
    // clients' update then works from the applied listener.
    if ((mask & UPDATE_LISTENER) != 0) applyListener(core.m_listener);
    eachClient(&IMsndDeviceClient::update);
    // Runs whatever the mask selects, so even an update for a single client refreshes the send
    // limiters.
    core.updateSendLimiters();
    job.result = MSND_OK;
    core.unlock();
}

void CMsndDeviceCore::runOnSoundThread(SoundComThread::Function function, void* argument) {
    // The core lock is not taken for the function; one that needs it must enter it itself, and the
    // caller must then not be holding it.
    m_worker.run(function, argument);
}

std::uint32_t CMsndDeviceCore::newOperationSet() {
    std::uint32_t value = 0;
    do {
        // The atomic increment gives concurrent callers different numbers. XAudio2 reserves both
        // skipped values: after 0xFFFFFFFE the loop passes 0xFFFFFFFF and 0 and answers 1.
        value = static_cast<std::uint32_t>(win32::InterlockedIncrement(&m_operationSet));
    } while (value == 0 || value == 0xFFFFFFFFu);
    return value;
}

// ---------------------------------------------------------------------------------------------
// Engine and device queries

xaudio2::IXAudio2* CMsndDeviceCore::getEngine() {
    win32::EnterCriticalSection(&m_engineRefLock);
    xaudio2::IXAudio2* engine = m_engine;
    // The reference is added inside the lock, so the pointer cannot be withdrawn between reading
    // it and counting it. The caller must Release it.
    if (engine != nullptr) engine->AddRef();
    win32::LeaveCriticalSection(&m_engineRefLock);
    return engine;
}

// Swaps the pointer only and leaves reference counts alone. Once null has been published,
// getEngine hands out no further references.
void CMsndDeviceCore::publishEngine(xaudio2::IXAudio2* engine) {
    win32::EnterCriticalSection(&m_engineRefLock);
    m_engine = engine;
    win32::LeaveCriticalSection(&m_engineRefLock);
}

win32::HRESULT CMsndDeviceCore::getDeviceDetails(xaudio2::XAUDIO2_DEVICE_DETAILS* details) {
    lock();
    // A core without an engine answers this even for null details, since the engine is checked
    // first.
    win32::HRESULT hr = win32::CO_E_NOTINITIALIZED;
    if (m_engine != nullptr) {
        hr = details != nullptr ? m_engine->GetDeviceDetails(m_params.deviceIndex, details)
                                : win32::E_INVALIDARG;
    }
    unlock();
    return hr;
}

std::uint32_t CMsndDeviceCore::getDeviceIndex() {
    lock();
    const std::uint32_t index = m_params.deviceIndex;
    unlock();
    return index;
}

// XAudio2 lists the default device at index 0.
bool CMsndDeviceCore::usesDefaultDevice() { return getDeviceIndex() == 0; }

// Only pOutputVoice is written, so the caller fills in the rest of each record, and the array
// needs room for three. Categories without a route of their own, or whose submix was not created,
// fall back to the final submix and the first reverb voice.
std::uint32_t CMsndDeviceCore::getOutputRouting(xaudio2::XAUDIO2_SEND_DESCRIPTOR* sends,
                                                std::uint8_t category) {
    if (sends == nullptr) return 0;
    if (category == 2) {
        sends[0].pOutputVoice = m_finalSubmix;
        sends[1].pOutputVoice = m_reverb.voice[0];
        if (m_detectorSubmix == nullptr) return 2;
        sends[2].pOutputVoice = m_detectorSubmix;
        return 3;
    }
    if (category == 3 && m_sendSubmix[0] != nullptr) {
        sends[0].pOutputVoice = m_sendSubmix[0];
        sends[1].pOutputVoice = m_reverb.voice[1];
        return 2;
    }
    // Categories 4 to 6 map to send submixes 1 to 3, without reverb. With two submixes, category 4
    // gets submix 1, while category 5 finds submix 2 null and takes the fallback.
    if (category >= 4 && category <= 6 && m_sendSubmix[category - 3] != nullptr) {
        sends[0].pOutputVoice = m_sendSubmix[category - 3];
        return 1;
    }
    sends[0].pOutputVoice = m_finalSubmix;
    sends[1].pOutputVoice = m_reverb.voice[0];
    return 2;
}

// ---------------------------------------------------------------------------------------------
// Clients

namespace {

// Takes the lowest free slot. Errors are negative, so any result from 0 up is a slot number; a
// full table answers MSND_E_ALREADY. Clients already present are not looked for.
std::int32_t coreRegisterIn(IMsndDeviceClient** slots, std::uint32_t count,
                            IMsndDeviceClient* client) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if (slots[i] == nullptr) {
            slots[i] = client;
            return static_cast<std::int32_t>(i);
        }
    }
    return MSND_E_ALREADY;
}

std::int32_t coreUnregisterFrom(IMsndDeviceClient** slots, std::uint32_t count,
                                IMsndDeviceClient* client) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if (slots[i] == client) {
            // The other slots do not move, because a stream player's slot decides its update mask
            // bit. If slot 1 of three is freed, the next registration gets 1.
            slots[i] = nullptr;
            return static_cast<std::int32_t>(i);
        }
    }
    return MSND_E_INVALID_ARG;
}

}  // namespace

// The core lock makes these wait for a running update, so once an unregister made from another
// thread returns, the worker is no longer inside that client's hooks.
#define MSND_CLIENT_OPERATION(name, op, slots, count)                                        \
    std::int32_t CMsndDeviceCore::name(IMsndDeviceClient* client) {                          \
        if (client == nullptr) return MSND_E_INVALID_ARG;                                    \
        lock();                                                                              \
        const std::int32_t result =                                                          \
            m_masteringVoice == nullptr ? MSND_E_NOT_INITIALIZED : op(slots, count, client); \
        unlock();                                                                            \
        return result;                                                                       \
    }

// The single pointers are passed as tables of one slot, so a second client is refused until the
// first has unregistered. A stream player's result i matches mask bit 0x100 << i.
MSND_CLIENT_OPERATION(registerSeManager, coreRegisterIn, &m_seManager, 1)
MSND_CLIENT_OPERATION(registerStreamPlayer, coreRegisterIn, m_streamPlayers, kStreamPlayerSlots)
MSND_CLIENT_OPERATION(registerInMemoryStreamPlayer, coreRegisterIn, &m_inMemoryStreamPlayer, 1)
MSND_CLIENT_OPERATION(unregisterSeManager, coreUnregisterFrom, &m_seManager, 1)
MSND_CLIENT_OPERATION(unregisterStreamPlayer, coreUnregisterFrom, m_streamPlayers,
                      kStreamPlayerSlots)
MSND_CLIENT_OPERATION(unregisterInMemoryStreamPlayer, coreUnregisterFrom, &m_inMemoryStreamPlayer,
                      1)

#undef MSND_CLIENT_OPERATION

// ---------------------------------------------------------------------------------------------
// Master volume and output levels

std::int32_t CMsndDeviceCore::setMasterVolume(float volume) {
    lock();
    std::int32_t result = MSND_OK;
    if (m_masteringVoice == nullptr) {
        result = MSND_E_NOT_INITIALIZED;
    } else if (!(volume >= 0.0f && volume <= 1.0f)) {
        result = MSND_E_INVALID_ARG;
    } else {
        m_masterVolume = volume;
        // While muted the new volume is only remembered: mute, then set 0.5, and the voice stays
        // at 0 until unmuting sends 0.5.
        m_masteringVoice->SetVolume(m_masterMute ? 0.0f : volume);
    }
    unlock();
    return result;
}

// Answers the remembered volume, so a muted core still reports the level it will return to.
std::int32_t CMsndDeviceCore::getMasterVolume(float* volume) {
    lock();
    std::int32_t result = MSND_OK;
    if (m_masteringVoice == nullptr) {
        result = MSND_E_NOT_INITIALIZED;
    } else if (volume == nullptr) {
        result = MSND_E_INVALID_ARG;
    } else {
        *volume = m_masterVolume;
    }
    unlock();
    return result;
}

std::int32_t CMsndDeviceCore::setMasterMute(bool on) {
    lock();
    std::int32_t result = MSND_OK;
    if (m_masteringVoice == nullptr) {
        result = MSND_E_NOT_INITIALIZED;
    } else {
        m_masterMute = on;
        m_masteringVoice->SetVolume(on ? 0.0f : m_masterVolume);
    }
    unlock();
    return result;
}

namespace {

std::int32_t coreReadOutputLevels(xaudio2::IXAudio2Voice* finalSubmix, std::int32_t meterIndex,
                                  float* heldPeaks, SLevels* rms, SLevels* peak, bool reset,
                                  bool decibels) {
    // With nothing asked for, the meter is not read and the held peaks stay as they are, even when
    // reset is set.
    if (rms == nullptr && peak == nullptr) return MSND_OK;
    // The index stays negative when the core was created without meters.
    if (meterIndex < 0 || finalSubmix == nullptr) return MSND_E_ABSENT;
    SLevelMeterResults results{};
    if (win32::FAILED(finalSubmix->GetEffectParameters(static_cast<std::uint32_t>(meterIndex),
                                                       &results, sizeof(results)))) {
        return MSND_E_PLATFORM;
    }
    auto out = [decibels](float x) { return decibels ? coreLevelDb(x) : x; };
    if (peak != nullptr) peak->reserved = 0;
    if (rms != nullptr) rms->reserved = 0;
    for (std::uint32_t c = 0; c < kInternalChannels; ++c) {
        // Peaks are held in linear form, so the decibel and linear readers share one history.
        // Meter peaks of 0.3, 0.8 and 0.5 over three reads report 0.3, 0.8 and 0.8.
        const float held = std::max(results.peak[c], heldPeaks[c]);
        // A reset takes effect after this read: the held peak is still reported now, and the next
        // read starts again from the meter's own value.
        heldPeaks[c] = reset ? 0.0f : held;
        if (peak != nullptr) peak->level[c] = out(held);
        if (rms != nullptr) rms->level[c] = out(results.rms[c]);
    }
    return MSND_OK;
}

}  // namespace

std::int32_t CMsndDeviceCore::getOutputLevels(SLevels* rms, SLevels* peak, bool reset) {
    lock();
    const std::int32_t result = m_masteringVoice == nullptr
                                    ? MSND_E_NOT_INITIALIZED
                                    : coreReadOutputLevels(m_finalSubmix, m_postLimiterMeterIndex,
                                                           m_heldPeaks, rms, peak, reset, true);
    unlock();
    return result;
}

std::int32_t CMsndDeviceCore::getOutputLevelsLinear(SLevels* rms, SLevels* peak, bool reset) {
    lock();
    const std::int32_t result = m_masteringVoice == nullptr
                                    ? MSND_E_NOT_INITIALIZED
                                    : coreReadOutputLevels(m_finalSubmix, m_postLimiterMeterIndex,
                                                           m_heldPeaks, rms, peak, reset, false);
    unlock();
    return result;
}

std::int32_t CMsndDeviceCore::getOutputPeaks(SLevels* peak, bool reset) {
    return getOutputLevels(nullptr, peak, reset);
}

// Reads without a reset, yet the meter's peaks are still folded into the held ones, so a later
// peak read does not lose them.
std::int32_t CMsndDeviceCore::getOutputRms(SLevels* rms) {
    return getOutputLevels(rms, nullptr, false);
}

// ---------------------------------------------------------------------------------------------
// Listener

#define MSND_LISTENER_OPERATION(signature, call)        \
    std::int32_t CMsndDeviceCore::signature {           \
        lock();                                         \
        std::int32_t result = MSND_E_NOT_INITIALIZED;   \
        if (m_masteringVoice != nullptr) result = call; \
        unlock();                                       \
        return result;                                  \
    }

// The msnd:: prefix is needed because inside the class these names would find the members
// themselves. Where the call answers nothing, the comma expression supplies MSND_OK.
MSND_LISTENER_OPERATION(setListener(const SListenerParams* params, std::uint32_t mask),
                        params == nullptr ? MSND_E_INVALID_ARG
                                          : msnd::setListener(m_listener, *params, mask))
MSND_LISTENER_OPERATION(getListener(SListenerParams* params),
                        (msnd::getListener(m_listener, params), MSND_OK))
MSND_LISTENER_OPERATION(setListenerFocus(float radius, float factor),
                        msnd::setListenerFocus(m_listener, radius, factor))
MSND_LISTENER_OPERATION(getListenerFocus(float* radius, float* factor),
                        (msnd::getListenerFocus(m_listener, radius, factor), MSND_OK))
MSND_LISTENER_OPERATION(setFrontBackBias(float bias), msnd::setFrontBackBias(m_listener, bias))
MSND_LISTENER_OPERATION(getFrontBackBias(float* bias),
                        (msnd::getFrontBackBias(m_listener, bias), MSND_OK))
MSND_LISTENER_OPERATION(setSpeakerAngles(float front, float rear),
                        msnd::setSpeakerAngles(m_listener, front, rear))
MSND_LISTENER_OPERATION(getSpeakerAngles(float* front, float* rear),
                        (msnd::getSpeakerAngles(m_listener, front, rear), MSND_OK))

#undef MSND_LISTENER_OPERATION

// No lock: callers read the listener on the worker during an update, while nothing changes it,
// and may hold their own lock, which comes after the core's.
void CMsndDeviceCore::calculateEmitter(SEmitter3D& emitter) {
    msnd::calculate(emitter, m_listener.state);
}

}  // namespace msnd
