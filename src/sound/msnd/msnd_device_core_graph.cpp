// The device core's engine and voice graph: built and torn down on the worker thread.
#include <algorithm>
#include <new>

#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_fx_level_meter.h"

namespace msnd {

namespace core_graph {

// Builds an XAudio2 graph in which voices feed a final submix, which folds eight internal channels
// to the mastering voice's layout. A worker job runs the build, stores its result and tears down
// whatever was made if the build failed. Effects are constructed in a preallocated memory block,
// handed to a voice's chain, and then released here so that the voice's own reference remains.
// Creation runs from the mastering voice towards the sources, because a voice must exist before
// another can name it as a send target, and teardown runs the opposite way.
constexpr float kFold = 0.707f;  // 0x3F34FDF4

// Internal channels.
enum DownmixChannel : std::uint32_t { FL, FR, C, LFE, SL, SR, BL, BR };

// One nonzero cell of the output matrix. Pairs that a table leaves out stay at the zero the caller
// put there, so an omitted source is silent in that output.
struct DownmixEntry {
    std::uint32_t output;
    std::uint32_t source;
    float gain;
};

// The output channel count the device's mask accepts for t, or 2 for the stereo fold.
std::uint32_t acceptedLayout(std::uint32_t t, std::uint32_t mask) {
    // The mask must match exactly, not merely contain the right speakers. With t = 6, mask 0x3F
    // returns 6 but 0x63F returns 2, and the device's other four outputs are then left silent. The
    // result is never larger than a t of 2 or more.
    switch (t) {
        case 3:
            return mask == 0x0B ? 3 : 2;
        case 4:
            return mask == 0x33 || mask == 0x603 ? 4 : 2;
        case 5:
            return mask == 0x607 || mask == 0x37 ? 5 : 2;
        case 6:
            return mask == 0x60F || mask == 0x3F ? 6 : 2;
        case 7:
            return mask == 0x70F ? 7 : 2;
        case 8:
            return mask == 0x63F ? 8 : 2;
        default:
            return 2;
    }
}

// Fills levels[output * 8 + source] for the layout t.
void fillDownmix(std::uint32_t t, std::uint32_t outputs, float* levels) {
    // A stereo output sums one full-level front channel and three folded ones, so four full-scale
    // inputs can reach 1 + 3 * 0.707 = 3.121. LFE has no entry and is dropped.
    static constexpr DownmixEntry kStereo[] = {{0, FL, 1.0f},  {0, C, kFold}, {0, SL, kFold},
                                               {0, BL, kFold}, {1, FR, 1.0f}, {1, C, kFold},
                                               {1, SR, kFold}, {1, BR, kFold}};
    static constexpr DownmixEntry kQuad[] = {{0, FL, 1.0f}, {0, C, kFold}, {1, FR, 1.0f},
                                             {1, C, kFold}, {2, SL, 1.0f}, {2, BL, 1.0f},
                                             {3, SR, 1.0f}, {3, BR, 1.0f}};
    static constexpr DownmixEntry kFive[] = {{0, FL, 1.0f}, {1, FR, 1.0f}, {2, C, 1.0f},
                                             {3, SL, 1.0f}, {3, BL, 1.0f}, {4, SR, 1.0f},
                                             {4, BR, 1.0f}};
    static constexpr DownmixEntry kSix[] = {{0, FL, 1.0f},  {1, FR, 1.0f}, {2, C, 1.0f},
                                            {3, LFE, 1.0f}, {4, SL, 1.0f}, {4, BL, 1.0f},
                                            {5, SR, 1.0f},  {5, BR, 1.0f}};
    // Output 4 has no entry, so it stays silent and the surround pair lands on outputs 5 and 6.
    static constexpr DownmixEntry kSeven[] = {{0, FL, 1.0f},  {1, FR, 1.0f}, {2, C, 1.0f},
                                              {3, LFE, 1.0f}, {5, SL, 1.0f}, {5, BL, 1.0f},
                                              {6, SR, 1.0f},  {6, BR, 1.0f}};
    // The back pair comes before the side pair here, while the internal order has the sides first.
    // Internal channels 4 and 5 therefore go to outputs 6 and 7, and 6 and 7 go to 4 and 5.
    static constexpr DownmixEntry kEight[] = {{0, FL, 1.0f},  {1, FR, 1.0f}, {2, C, 1.0f},
                                              {3, LFE, 1.0f}, {4, BL, 1.0f}, {5, BR, 1.0f},
                                              {6, SL, 1.0f},  {7, SR, 1.0f}};
    auto put = [&](const DownmixEntry* entries, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            // Rows at or past the output count are skipped, since the matrix passed to the voice
            // has only that many rows.
            if (entries[i].output < outputs) {
                levels[entries[i].output * kInternalChannels + entries[i].source] = entries[i].gain;
            }
        }
    };
    switch (t) {
        case 2:
            put(kStereo, std::size(kStereo));
            break;
        case 3:
            put(kStereo, std::size(kStereo));
            // The third output carries LFE alone, at index 2 * 8 + 3 = 19, on top of the stereo
            // fold in the first two rows.
            if (outputs > 2) levels[2 * kInternalChannels + LFE] = 1.0f;
            break;
        case 4:
            put(kQuad, std::size(kQuad));
            break;
        case 5:
            put(kFive, std::size(kFive));
            break;
        case 6:
            put(kSix, std::size(kSix));
            break;
        case 7:
            put(kSeven, std::size(kSeven));
            break;
        default:
            put(kEight, std::size(kEight));
            break;
    }
}

// A processor in its slot of the effect memory, or null when the memory ran out.
template <typename T, typename... Args>
T* construct(void* memory, Args... args) {
    // Placement new allocates nothing, so the object lives in the effect memory. Arguments are
    // taken by value, which is why shared gains are passed as pointers.
    return memory != nullptr ? new (memory) T(args...) : nullptr;
}

}  // namespace core_graph

// Bump allocator with 16-byte alignment for both start and size. A request for 20 bytes at address
// 0x1008 skips 8 bytes, returns 0x1010 and moves the cursor 32 bytes on to 0x1030. A request that
// fails leaves the cursor where it was.
void* CMsndDeviceCore::takeEffectMemory(std::size_t size) {
    const std::size_t rounded = (size + 15) & ~std::size_t{15};
    if (m_effectCursor == nullptr) return nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(m_effectCursor);
    std::uint8_t* block = m_effectCursor + (((address + 15) & ~std::uintptr_t{15}) - address);
    // The order matters: aligning can push the block past the end, and the negative difference
    // would turn into a huge size_t and pass the size test.
    if (block > m_effectEnd || static_cast<std::size_t>(m_effectEnd - block) < rounded)
        return nullptr;
    m_effectCursor = block + rounded;
    return block;
}

// Worker entry point, with the core passed as an untyped pointer. The teardown on failure is what
// lets createEngine return early from any step without undoing the earlier ones.
void CMsndDeviceCore::createEngineJob(void* core) {
    auto* self = static_cast<CMsndDeviceCore*>(core);
    self->m_jobResult = self->createEngine();
    if (win32::FAILED(self->m_jobResult)) self->teardown();
}

void CMsndDeviceCore::teardownJob(void* core) { static_cast<CMsndDeviceCore*>(core)->teardown(); }

// Builds the graph step by step and returns the first failure. Voice pointers are set to null when
// their creation fails, because teardown destroys every voice pointer that is not null.
win32::HRESULT CMsndDeviceCore::createEngine() {
    using namespace xaudio2;
    using core_graph::construct;
    const bool meters = (m_params.flags & DEVICE_FLAG_METERS) != 0;

    if (m_engineCallback.m_event != nullptr) win32::CloseHandle(m_engineCallback.m_event);
    // Manual reset and initially unsignalled: once set, the event stays set until it is explicitly
    // reset.
    m_engineCallback.m_event = win32::CreateEventA(win32::TRUE, win32::FALSE, nullptr);
    if (m_engineCallback.m_event == nullptr) return win32::E_FAIL;

    IXAudio2* engine = nullptr;
    HRESULT hr = win32::CoCreateInstance(CLSID_XAudio2, nullptr, win32::CLSCTX_INPROC_SERVER,
                                         IID_IXAudio2, reinterpret_cast<void**>(&engine));
    // A success code with a null engine still has to count as a failure, so it is turned into
    // E_FAIL.
    if (win32::FAILED(hr) || engine == nullptr) return win32::FAILED(hr) ? hr : win32::E_FAIL;
    hr = engine->Initialize(0, XAUDIO2_DEFAULT_PROCESSOR);
    // The engine is still only a local here, out of teardown's reach, so this path must release it
    // itself.
    if (win32::FAILED(hr)) {
        engine->Release();
        return hr;
    }
    // From here on teardown releases the engine, and the calls below go through m_engine, so
    // publishing has to come first.
    publishEngine(engine);
    hr = m_engine->RegisterForCallbacks(&m_engineCallback);
    if (win32::FAILED(hr)) return hr;
    hr = m_engine->GetDeviceDetails(m_params.deviceIndex, &m_deviceDetails);
    if (win32::FAILED(hr)) return hr;

    const std::uint32_t deviceChannels = m_deviceDetails.OutputFormat.Format.nChannels;
    // A device with 12 channels gets a mastering voice with 8 inputs, which also bounds the matrix
    // rows filled below.
    const std::uint32_t masterChannels = std::min<std::uint32_t>(deviceChannels, kInternalChannels);
    hr = m_engine->CreateMasteringVoice(&m_masteringVoice, masterChannels, kEngineSampleRate, 0,
                                        m_params.deviceIndex, nullptr);
    if (win32::FAILED(hr)) {
        m_masteringVoice = nullptr;
        return hr;
    }
    m_masteringVoice->GetVoiceDetails(&m_masteringDetails);
    m_masteringVoice->SetVolume(m_masterMute ? 0.0f : m_masterVolume);

    // The null send list routes this voice to the mastering voice. Its effect chain is installed
    // later with SetEffectChain.
    hr = m_engine->CreateSubmixVoice(&m_finalSubmix, kInternalChannels, kEngineSampleRate, 0,
                                     kStageFinalSubmix, nullptr, nullptr);
    if (win32::FAILED(hr)) {
        m_finalSubmix = nullptr;
        return hr;
    }

    // Fold the eight internal channels down to the device's layout.
    const std::uint32_t mask = m_deviceDetails.OutputFormat.dwChannelMask;
    const std::uint32_t outputs = m_masteringDetails.InputChannels;
    // Both front bits are required. A mask such as 0x35 has only the left one, so the block is
    // skipped and XAudio2's default matrix stays in place.
    if ((mask & (SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT)) ==
        (SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT)) {
        std::uint32_t t = std::min(m_params.speakerChannels, outputs);
        // A mono output, or a speaker setting below 2, fails the whole build here, as even the
        // stereo fold needs two rows.
        if (t < 2 || t > kInternalChannels) return win32::E_FAIL;
        t = core_graph::acceptedLayout(t, mask);
        // Must start zeroed, because fillDownmix writes only the cells listed in its tables.
        float levels[kInternalChannels * kInternalChannels] = {};
        core_graph::fillDownmix(t, outputs, levels);
        hr = m_finalSubmix->SetOutputMatrix(m_masteringVoice, kInternalChannels, outputs, levels);
        if (win32::FAILED(hr)) return hr;
    }
    m_finalVolume = 1.0f;
    m_finalSubmix->SetVolume(m_finalVolume);

    // The master chain.
    XAUDIO2_EFFECT_DESCRIPTOR chain[4] = {};
    std::uint32_t count = 0;
    bool placed = true;
    // Returns the effect's position in the chain, which is the index SetEffectParameters expects.
    // With all three flags set the positions are 0 to 3; with the limiter alone it sits at 0. A
    // null effect clears placed and takes no position.
    auto add = [&](IXAPO* effect, std::uint32_t outputChannels) {
        if (effect == nullptr) {
            placed = false;
            return -1;
        }
        chain[count] = {effect, win32::TRUE, outputChannels};
        return static_cast<std::int32_t>(count++);
    };
    m_eqIndex = m_preLimiterMeterIndex = m_limiterIndex = m_postLimiterMeterIndex = -1;
    if ((m_params.flags & DEVICE_FLAG_EQUALIZER) != 0) {
        m_eqIndex = add(construct<CMsndFXParamEQ>(takeEffectMemory(sizeof(CMsndFXParamEQ)),
                                                  m_processorFeatures),
                        kInternalChannels);
    }
    if ((m_params.flags & DEVICE_FLAG_LIMITER) != 0) {
        // The meter ahead of the limiter exists only together with the limiter, while the one
        // after it depends on the meter flag alone.
        if (meters) {
            m_preLimiterMeterIndex =
                add(construct<CMsndFXLevelMeter>(takeEffectMemory(sizeof(CMsndFXLevelMeter)),
                                                 m_processorFeatures),
                    kInternalChannels);
        }
        m_limiterGain = 0.0f;
        m_limiterIndex =
            add(construct<CMsndFXSimpleLimiter>(takeEffectMemory(sizeof(CMsndFXSimpleLimiter)),
                                                &m_limiterGain, m_processorFeatures),
                kInternalChannels);
    }
    if (meters) {
        m_postLimiterMeterIndex =
            add(construct<CMsndFXLevelMeter>(takeEffectMemory(sizeof(CMsndFXLevelMeter)),
                                             m_processorFeatures),
                kInternalChannels);
    }
    // If any effect found no memory, no chain is installed at all, but those that were built still
    // go through the release loop.
    if (!placed) hr = win32::E_OUTOFMEMORY;
    if (placed && count != 0) {
        const XAUDIO2_EFFECT_CHAIN effects{count, chain};
        hr = m_finalSubmix->SetEffectChain(&effects);
    }
    // Drops the creation references whether or not the chain was accepted; on success the voice
    // holds its own.
    for (std::uint32_t i = 0; i < count; ++i) chain[i].pEffect->Release();
    if (win32::FAILED(hr)) return hr;

    if (m_eqIndex >= 0) {
        static constexpr float kFrequencies[kEqBands] = {100.0f, 800.0f, 2000.0f, 10000.0f};
        for (std::uint32_t b = 0; b < kEqBands; ++b)
            m_eqParams.band[b] = {kFrequencies[b], 1.0f, 1.0f};
        // The readable band settings stay in m_eqParams, while the effect is sent the
        // coefficients.
        if (!convertEqParams(m_eqParams)) return win32::E_FAIL;
        hr = m_finalSubmix->SetEffectParameters(static_cast<std::uint32_t>(m_eqIndex),
                                                &m_eqCoefficients, sizeof(m_eqCoefficients));
        if (win32::FAILED(hr)) return hr;
    }
    m_limiterParams = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    if (m_limiterIndex >= 0) {
        hr = m_finalSubmix->SetEffectParameters(static_cast<std::uint32_t>(m_limiterIndex),
                                                &m_limiterParams, sizeof(m_limiterParams));
        if (win32::FAILED(hr)) return hr;
    }
    // Covers all slots, not just the requested sends, and runs before the limiters below receive
    // the addresses of these gains.
    for (std::uint32_t k = 0; k < kMaxSendSubmixes; ++k) {
        m_sendLimiters[k] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
        m_sendGains[k] = 1.0f;
    }

    // Send submixes and the level detector.
    m_sendMeterPresent = false;
    m_sendMeterIndex = -1;
    if (m_params.sendCount > 0) {
        m_sendMeterPresent = meters;
        m_sendMeterIndex = meters ? 0 : -1;
        XAUDIO2_SEND_DESCRIPTOR toFinal{0, m_finalSubmix};
        const XAUDIO2_VOICE_SENDS finalSends{1, &toFinal};
        const std::uint32_t sends = std::min<std::uint32_t>(m_params.sendCount, kMaxSendSubmixes);
        for (std::uint32_t k = 0; k < sends; ++k) {
            XAUDIO2_EFFECT_DESCRIPTOR sendChain[2] = {};
            std::uint32_t n = 0;
            IXAPO* meter = nullptr;
            if (meters) {
                meter = construct<CMsndFXLevelMeter>(takeEffectMemory(sizeof(CMsndFXLevelMeter)),
                                                     m_processorFeatures);
                // Only effects that were built are counted in n, so the release loop below stays
                // correct when one of the two is missing.
                if (meter != nullptr) sendChain[n++] = {meter, win32::TRUE, kInternalChannels};
            }
            IXAPO* limiter =
                construct<CMsndFXSimpleLimiter>(takeEffectMemory(sizeof(CMsndFXSimpleLimiter)),
                                                &m_sendGains[k], m_processorFeatures);
            if (limiter != nullptr) sendChain[n++] = {limiter, win32::TRUE, kInternalChannels};
            if (limiter == nullptr || (meters && meter == nullptr)) {
                hr = win32::E_OUTOFMEMORY;
            } else {
                const XAUDIO2_EFFECT_CHAIN effects{n, sendChain};
                hr = m_engine->CreateSubmixVoice(&m_sendSubmix[k], kInternalChannels,
                                                 kEngineSampleRate, 0, kStageSendSubmix,
                                                 &finalSends, &effects);
            }
            for (std::uint32_t i = 0; i < n; ++i) sendChain[i].pEffect->Release();
            if (win32::FAILED(hr)) {
                m_sendSubmix[k] = nullptr;
                // Sends made in earlier rounds stay in their slots for teardown to destroy.
                return hr;
            }
        }
        m_detectorOutput = -0.0f;
        IXAPO* level = construct<CMsndFXLevelDetector>(
            takeEffectMemory(sizeof(CMsndFXLevelDetector)), &m_detectorOutput, m_processorFeatures);
        if (level == nullptr) return win32::E_OUTOFMEMORY;
        XAUDIO2_EFFECT_DESCRIPTOR detector{level, win32::TRUE, 1};
        const XAUDIO2_EFFECT_CHAIN detectorChain{1, &detector};
        // An empty list is not the same as a null one: it gives the detector no destination, where
        // null would connect it to the mastering voice.
        const XAUDIO2_VOICE_SENDS noSends{0, nullptr};
        hr = m_engine->CreateSubmixVoice(&m_detectorSubmix, 1, kEngineSampleRate, 0,
                                         kStageDetectorAndReverb, &noSends, &detectorChain);
        level->Release();
        if (win32::FAILED(hr)) {
            m_detectorSubmix = nullptr;
            return hr;
        }
        m_detectorState = {0.0f, 0.0f, 0.0f, 0};
    }

    // The reverb pair and its initial (silent) setting.
    XAUDIO2_SEND_DESCRIPTOR toA{0, m_finalSubmix};
    XAUDIO2_SEND_DESCRIPTOR toB{0, m_sendSubmix[0]};
    const XAUDIO2_VOICE_SENDS sendA{1, &toA};
    const XAUDIO2_VOICE_SENDS sendB{1, &toB};
    // Reverb B needs the first send submix as its target. With no sends that slot is null, so null
    // is passed in place of a list that names a null voice.
    hr = createReverbPair(&sendA, m_sendSubmix[0] != nullptr ? &sendB : nullptr);
    m_reverbParams = {-10000.0f, 0.0f,  1.0f,   0.5f,   -10000.0f, 0.02f,
                      -10000.0f, 0.04f, 100.0f, 100.0f, 5000.0f};
    m_reverbLevel = 1.0f;
    if (win32::FAILED(hr)) return hr;
    applyReverb(m_reverbParams, m_reverbLevel);
    return hr;
}

// Destroys senders before their targets, since XAudio2 does not destroy a voice that others still
// send to. The null checks let it run on a partly built graph and again on an empty one.
void CMsndDeviceCore::teardown() {
    destroyReverbPair();
    if (m_detectorSubmix != nullptr) m_detectorSubmix->DestroyVoice();
    m_detectorSubmix = nullptr;
    for (auto& send : m_sendSubmix) {
        if (send != nullptr) send->DestroyVoice();
        send = nullptr;
    }
    if (m_finalSubmix != nullptr) m_finalSubmix->DestroyVoice();
    m_finalSubmix = nullptr;
    if (m_masteringVoice != nullptr) m_masteringVoice->DestroyVoice();
    m_masteringVoice = nullptr;
    if (xaudio2::IXAudio2* engine = m_engine; engine != nullptr) {
        // The engine is unpublished before it is released, hence the local copy that the next two
        // calls use.
        publishEngine(nullptr);
        engine->UnregisterForCallbacks(&m_engineCallback);
        engine->Release();
    }
    // Closed last, after the callback object has been unregistered from the engine.
    if (m_engineCallback.m_event != nullptr) win32::CloseHandle(m_engineCallback.m_event);
    m_engineCallback.m_event = nullptr;
}

}  // namespace msnd
