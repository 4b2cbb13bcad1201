// The sound library's root object: the audio engine, its fixed voice graph (mastering voice,
// final submix with the master effects, send submixes, level-detector submix, reverb pair), the
// 3D listener, the worker thread the engine lives on, and the clients it updates each frame.
//
// Invariants:
// - The core never allocates: it is constructed at the start of the caller's block and its
//   effect processors after it, in creation order (getRequiredMemorySize gives the bytes).
// - Initialised means the mastering voice exists. Engine creation, the update and the teardown
//   run on the worker thread, in its own COM apartment.
// - Eight internal channels: front left, front right, centre, low frequency, side left, side
//   right, back left, back right.
//
// Threading: every operation takes the core lock for its whole duration unless it says
// otherwise; those that post to the worker take the worker's lock first. Lock order: worker
// lock, core lock, a client's own lock. Setters call the voices on the caller's thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/win32.h"
#include "platform/xaudio2/builtin_effects.h"
#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_fx_biquad.h"
#include "sound/msnd/msnd_fx_level_detector.h"
#include "sound/msnd/msnd_fx_simple_limiter.h"
#include "sound/msnd/msnd_listener.h"
#include "sound/msnd/msnd_sound_com_thread.h"
#include "sound/msnd/msnd_types.h"

namespace msnd {

// Creation flags.
enum : std::uint32_t {
    DEVICE_FLAG_LIMITER = 0x80000,
    DEVICE_FLAG_EQUALIZER = 0x100000,
    DEVICE_FLAG_METERS = 0x200000,
};

constexpr std::uint32_t kInternalChannels = 8;
constexpr std::uint32_t kMaxSendSubmixes = 4;
constexpr std::uint32_t kStreamPlayerSlots = 4;
constexpr std::uint32_t kEngineSampleRate = 48000;

// Processing stages of the graph.
constexpr std::uint32_t kStageFinalSubmix = 0x0F000000;
constexpr std::uint32_t kStageSendSubmix = 0x0A000000;
constexpr std::uint32_t kStageDetectorAndReverb = 0x08000000;

// Client mask bits of update (0 means all).
enum : std::uint32_t {
    UPDATE_SE_MANAGER = 0x1,
    UPDATE_STREAM_PLAYER_0 = 0x100,  // players 0..3: bits 8..11
    UPDATE_IN_MEMORY_STREAM_PLAYER = 0x10000,
    UPDATE_LISTENER = 0x1000000,
};

struct SDeviceCoreParams {
    std::uint32_t flags;  // DEVICE_FLAG_*; other bits ignored
    std::uint32_t deviceIndex;
    std::uint32_t speakerChannels;  // 2, 6 or 8
    std::uint32_t reserved;
    std::uint8_t sendCount;  // 0..4
};

// Levels per internal channel: decibels (20 log10 x, -100 at or below 0.00001) or linear.
struct SLevels {
    std::uint32_t reserved;  // written as 0
    float level[kInternalChannels];
};

// The master equaliser's parametric settings.
struct SEqBand {
    float frequency;  // Hz
    float gain;       // linear
    float bandwidth;
};
struct SEqParams {
    SEqBand band[kEqBands];
};

// A limiter read back (the master's and the send submixes'): the parameters and the gain the
// limiter applied in its last pass. setSendLimiter ignores appliedGain.
struct SLimiterRecord {
    float slope;
    float thresholdDb;
    float attackTime;
    float releaseTime;
    float outputGain;
    float appliedGain;
};

struct SLevelDetectorState {
    float thresholdDb;
    float holdTime;       // seconds
    float levelDb;        // read only
    std::uint8_t active;  // read only
};

// The reverb in the units of the I3DL2 record (millibels, seconds, percent, hertz).
struct SReverbParams {
    float room;
    float roomHF;
    float decayTime;
    float decayHFRatio;
    float reflections;
    float reflectionsDelay;
    float reverb;
    float reverbDelay;
    float diffusion;
    float density;
    float hfReference;
};

// What the core calls on its clients during update, on the worker thread. The argument is
// unused.
class IMsndDeviceClient {
public:
    virtual void applyRequests(int unused) = 0;  // before the listener
    virtual void update(int unused) = 0;         // after it

protected:
    ~IMsndDeviceClient() = default;
};

class CMsndDeviceCore {
public:
    // The engine callback: counts finished passes (the library's clock, 10 ms a pass) and
    // pulses its manual-reset event after each; notes a critical error.
    class CEngineCallback : public xaudio2::IXAudio2EngineCallback {
    public:
        void OnProcessingPassStart() override;
        void OnProcessingPassEnd() override;
        void OnCriticalError(win32::HRESULT error) override;

        std::uint32_t passCount() const;
        win32::HANDLE passEvent() const { return m_event; }
        bool criticalError() const;

    private:
        friend class CMsndDeviceCore;
        win32::HANDLE m_event = nullptr;
        volatile win32::LONG m_passCount = 0;
        volatile win32::LONG m_criticalError = 0;
    };

    // The reverb voices and what was last sent to them.
    struct SReverbPair {
        xaudio2::IXAudio2SubmixVoice* voice[2] = {};
        xaudio2::ReverbParameters native{};
        bool enabled = false;
        float volume = 0.0f;
    };

    // Bytes for the core and the processors its flags and send count select; no lock.
    static std::size_t getRequiredMemorySize(const SDeviceCoreParams* params);
    // -5 for a null out (else out is cleared first), params or memory, a block smaller than
    // getRequiredMemorySize or not aligned to 16 bytes; otherwise constructs and initialises
    // the core at the start of memory, undoing everything on failure.
    static std::int32_t create(CMsndDeviceCore** out, const SDeviceCoreParams* params, void* memory,
                               std::size_t memorySize);
    // Shuts down and destructs (null ignored); the memory stays the caller's. Answers core.
    static CMsndDeviceCore* destroy(CMsndDeviceCore* core);

    CMsndDeviceCore();
    ~CMsndDeviceCore();
    CMsndDeviceCore(const CMsndDeviceCore&) = delete;
    CMsndDeviceCore& operator=(const CMsndDeviceCore&) = delete;

    std::int32_t initialize(const SDeviceCoreParams* params, void* effectMemory);
    std::int32_t shutdown();
    // On the worker: clients' applyRequests, the listener (bit 24), clients' update, the send
    // limiters. -1 when not initialised.
    std::int32_t update(std::uint32_t clientMask);
    // Posts and waits; without a worker thread calls it on the caller's thread.
    void runOnSoundThread(SoundComThread::Function function, void* argument);

    // The engine with one reference added, or null. Takes only the engine's own small lock, so
    // voice threads may call it while the worker's update holds the core lock.
    xaudio2::IXAudio2* getEngine();
    win32::HRESULT getDeviceDetails(xaudio2::XAUDIO2_DEVICE_DETAILS* details);
    std::uint32_t getDeviceIndex();
    bool usesDefaultDevice();
    // Fills the output voices of up to 3 send records for a new source voice of the category
    // and answers the number of sends; no lock.
    std::uint32_t getOutputRouting(xaudio2::XAUDIO2_SEND_DESCRIPTOR* sends, std::uint8_t category);

    // Slot number, or -5 null, -1 not initialised, -2 no free slot.
    std::int32_t registerSeManager(IMsndDeviceClient* client);
    std::int32_t registerStreamPlayer(IMsndDeviceClient* client);
    std::int32_t registerInMemoryStreamPlayer(IMsndDeviceClient* client);
    // Freed slot number, or -5 null or not registered, -1 not initialised.
    std::int32_t unregisterSeManager(IMsndDeviceClient* client);
    std::int32_t unregisterStreamPlayer(IMsndDeviceClient* client);
    std::int32_t unregisterInMemoryStreamPlayer(IMsndDeviceClient* client);

    std::int32_t setMasterVolume(float volume);
    std::int32_t getMasterVolume(float* volume);
    std::int32_t setMasterMute(bool on);
    // Levels of the meter after the master limiter; peaks held across reads unless reset.
    std::int32_t getOutputLevels(SLevels* rms, SLevels* peak, bool reset);
    std::int32_t getOutputLevelsLinear(SLevels* rms, SLevels* peak, bool reset);
    std::int32_t getOutputPeaks(SLevels* peak, bool reset);
    std::int32_t getOutputRms(SLevels* rms);

    // Master equaliser (-3 when created without it).
    std::int32_t setEqualizerBands(const SFilterDesc* bands);  // four bands
    std::int32_t getEqualizerBands(SFilterDesc* bands);        // four bands, null allowed
    std::int32_t setEqualizer(const SEqParams* params, bool enable);
    std::int32_t getEqualizer(SEqParams* params, bool* enabled);
    std::int32_t enableEqualizer(bool on);
    std::int32_t isEqualizerEnabled(bool* enabled);

    // Master limiter (-3 when created without it).
    std::int32_t setLimiter(const SLimiterParams* params, bool enable);
    std::int32_t setLimiter(const SLimiterParams* params);  // enables
    std::int32_t getLimiter(SLimiterRecord* record, SLevels* peaks, bool* enabled);
    std::int32_t getLimiter(SLimiterRecord* record, SLevels* peaks);
    std::int32_t enableLimiter(bool on);
    std::int32_t isLimiterEnabled(bool* enabled);

    // Send submixes and the level detector.
    std::int32_t setSendLimiter(std::uint8_t index, const SLimiterRecord* record);
    std::int32_t getSendSubmixState(std::uint8_t index, SLimiterRecord* record, SLevels* peaks);
    std::int32_t setLevelDetector(const SLevelDetectorState* state);
    std::int32_t getLevelDetector(SLevelDetectorState* state);

    // Reverb.
    std::int32_t setReverb(const SReverbParams* params, float level);
    std::int32_t getReverb(SReverbParams* params, float* level);
    std::int32_t enableReverb(bool on);
    std::int32_t isReverbEnabled(bool* enabled);

    // 3D listener (msnd_listener.h), under the core lock.
    std::int32_t setListener(const SListenerParams* params, std::uint32_t mask);
    std::int32_t getListener(SListenerParams* params);
    std::int32_t setListenerFocus(float radius, float factor);
    std::int32_t getListenerFocus(float* radius, float* factor);
    std::int32_t setFrontBackBias(float bias);
    std::int32_t getFrontBackBias(float* bias);
    std::int32_t setSpeakerAngles(float front, float rear);
    std::int32_t getSpeakerAngles(float* front, float* rear);
    // Fills the emitter's outputs from the listener state.
    void calculateEmitter(SEmitter3D& emitter);

    // For the library's own objects.
    SoundComThread& worker() { return m_worker; }
    CEngineCallback& engineCallback() { return m_engineCallback; }
    std::uint32_t processorFeatures() const { return m_processorFeatures; }
    // A fresh operation-set number, never 0 nor 0xFFFFFFFF.
    std::uint32_t newOperationSet();
    void lock() { win32::EnterCriticalSection(&m_lock); }
    void unlock() { win32::LeaveCriticalSection(&m_lock); }

private:
    // Engine creation and teardown, on the worker (msnd_device_core_graph.cpp).
    win32::HRESULT createEngine();
    void teardown();
    static void createEngineJob(void* core);
    static void teardownJob(void* core);
    static void updateJob(void* job);
    // Places a processor in the effect memory (creation order).
    void* takeEffectMemory(std::size_t size);

    // Master-effect internals shared by the graph and the update (msnd_device_core_reverb.cpp;
    // readMeterPeaksDb sits with the public controls in msnd_device_core_effects.cpp).
    // The parametric settings clamped and designed into m_eqCoefficients; false when a band
    // cannot be designed.
    bool convertEqParams(const SEqParams& params);
    // Creates voice A (sending to sendA) and, when sendB is given, voice B; on failure destroys
    // both and answers the HRESULT.
    win32::HRESULT createReverbPair(const xaudio2::XAUDIO2_VOICE_SENDS* sendA,
                                    const xaudio2::XAUDIO2_VOICE_SENDS* sendB);
    void destroyReverbPair();
    // Stores the volume and sends it (0 while disabled) to both voices' six channels.
    win32::HRESULT setReverbVolume(float volume, std::uint32_t operationSet);
    // Steps 1 to 6 of a reverb change: native parameters to both voices and the volume, all in
    // one committed operation set. -4 on a failed platform call.
    std::int32_t applyReverb(const SReverbParams& params, float level);
    // The send limiters' parameters for this update (ducking while the detector holds).
    void updateSendLimiters();
    // Peaks of a meter's results in dB, or -100 everywhere when it cannot be read.
    void readMeterPeaksDb(xaudio2::IXAudio2Voice* voice, std::int32_t effectIndex, SLevels* peaks);

    // Positions of the master effects in the final submix's chain (-1 absent), and the send
    // chains' meter position and presence (the send limiter's index is the presence flag).
    std::int32_t m_eqIndex = -1;
    std::int32_t m_preLimiterMeterIndex = -1;
    std::int32_t m_limiterIndex = -1;
    std::int32_t m_postLimiterMeterIndex = -1;
    std::int32_t m_sendMeterIndex = -1;
    bool m_sendMeterPresent = false;

    SListener3D m_listener;
    win32::CRITICAL_SECTION m_lock;
    // Guards only the engine pointer's publication: getEngine runs on voice threads while the
    // worker's update holds m_lock and may wait for those threads.
    win32::CRITICAL_SECTION m_engineRefLock;
    void publishEngine(xaudio2::IXAudio2* engine);
    SDeviceCoreParams m_params{};
    std::uint32_t m_processorFeatures = 0;
    xaudio2::IXAudio2* m_engine = nullptr;
    SoundComThread m_worker;

    xaudio2::IXAudio2MasteringVoice* m_masteringVoice = nullptr;
    xaudio2::IXAudio2SubmixVoice* m_finalSubmix = nullptr;
    xaudio2::IXAudio2SubmixVoice* m_detectorSubmix = nullptr;
    xaudio2::IXAudio2SubmixVoice* m_sendSubmix[kMaxSendSubmixes] = {};
    CEngineCallback m_engineCallback;
    SReverbPair m_reverb;

    bool m_masterMute = false;
    float m_masterVolume = 1.0f;
    float m_finalVolume = 1.0f;
    SReverbParams m_reverbParams{};
    float m_reverbLevel = 0.0f;

    xaudio2::XAUDIO2_DEVICE_DETAILS m_deviceDetails{};
    xaudio2::XAUDIO2_VOICE_DETAILS m_masteringDetails{};

    float m_heldPeaks[kInternalChannels] = {};
    SEqParams m_eqParams{};
    SFilterDesc m_eqBands[kEqBands] = {};
    SParamEQParams m_eqCoefficients{};
    SLimiterParams m_limiterParams{1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    float m_limiterGain = 1.0f;  // written by the limiter on the audio thread
    SLevelDetectorState m_detectorState{};
    SLimiterRecord m_sendLimiters[kMaxSendSubmixes] = {};
    SLevelDetectorParams m_detectorNative{};
    float m_detectorOutput = -0.0f;            // written by the detector on the audio thread
    float m_sendGains[kMaxSendSubmixes] = {};  // written by the send limiters
    volatile win32::LONG m_operationSet = 0;

    IMsndDeviceClient* m_seManager = nullptr;
    IMsndDeviceClient* m_streamPlayers[kStreamPlayerSlots] = {};
    IMsndDeviceClient* m_inMemoryStreamPlayer = nullptr;

    // The effect memory while the chains are built: next free byte and the end.
    std::uint8_t* m_effectCursor = nullptr;
    std::uint8_t* m_effectEnd = nullptr;
    win32::HRESULT m_jobResult = 0;
};

}  // namespace msnd
