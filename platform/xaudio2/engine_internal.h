// Private state of the audio engine stand-in shared by its engine, voice and mixer files.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/crt/crt_alloc.h"
#include "platform/win32/win32.h"
#include "platform/xaudio2/source_queue.h"
#include "platform/xaudio2/xaudio2.h"

namespace xaudio2::detail {

using win32::E_INVALIDARG;
using win32::E_NOINTERFACE;
using win32::E_POINTER;
using win32::FAILED;
using win32::S_OK;
using win32::SUCCEEDED;

class Engine;

extern std::atomic<long> g_liveEngines;
extern std::atomic<long> g_liveVoices;
extern std::atomic<long> g_liveEffects;

// Answers the injected failure of the call, or S_OK.
HRESULT takeFailure(hooks::Call call);

// A ring of the last passes of interleaved floats.
struct PassRing {
    platform::CrtVector<float> data;
    std::size_t passFloats = 0;
    std::size_t passes = 0;
    std::size_t next = 0;
    std::size_t count = 0;

    void configure(std::size_t floatsPerPass, std::size_t passCount);
    void push(const float* pass);
    std::vector<float> read() const;
    void clear() { next = count = 0; }
};

struct HostedEffect {
    IXAPO* xapo = nullptr;
    bool enabled = true;
    UINT32 outputChannels = 0;
    platform::CrtVector<std::uint8_t> lastParameters;
};

class VoiceCore;

struct Send {
    VoiceCore* voice = nullptr;
    UINT32 flags = 0;
    platform::CrtVector<float> matrix;  // [destination channel * output channels + channel]
};

// The state of one voice; the interface objects forward to it.
class VoiceCore {
public:
    Engine* engine = nullptr;
    IXAudio2Voice* iface = nullptr;
    void (*deleteInterface)(IXAudio2Voice*) = nullptr;
    hooks::VoiceKind kind = hooks::VoiceKind::Submix;
    UINT32 inputChannels = 0;
    UINT32 outputChannels = 0;
    UINT32 sampleRate = ENGINE_SAMPLE_RATE;
    UINT32 stage = 0;
    UINT32 deviceIndex = 0;
    UINT32 flags = 0;
    std::uint32_t creatingThread = 0;
    float volume = 1.0f;
    platform::CrtVector<float> channelVolumes;
    platform::CrtVector<Send> sends;
    platform::CrtVector<HostedEffect> effects;

    // Source voices.
    SourceQueue* queue = nullptr;
    IXAudio2VoiceCallback* callback = nullptr;
    UINT32 blockAlign = 0;
    platform::CrtVector<float> sourceFrames;  // the pass's pulled frames
    bool sourceValid = false;
    SourceEventList events;

    // Submix and mastering voices: what their senders mixed into them this pass.
    platform::CrtVector<float> input;
    bool inputValid = false;
    // The pass's working buffer (room for the widest channel count of the chain).
    platform::CrtVector<float> work;

    bool tapping = false;
    PassRing tap;

    // Engine-lock-held operations.
    HRESULT setVolume(float volume, UINT32 operationSet);
    HRESULT setChannelVolumes(UINT32 channels, const float* volumes, UINT32 operationSet);
    HRESULT setOutputMatrix(IXAudio2Voice* destination, UINT32 sourceChannels,
                            UINT32 destinationChannels, const float* levels, UINT32 operationSet);
    void getOutputMatrix(IXAudio2Voice* destination, UINT32 sourceChannels,
                         UINT32 destinationChannels, float* levels);
    HRESULT setOutputVoices(const XAUDIO2_VOICE_SENDS* sendList);
    HRESULT setEffectChain(const XAUDIO2_EFFECT_CHAIN* chain);
    HRESULT setEffectEnabled(UINT32 index, bool enabled, UINT32 operationSet);
    void getEffectState(UINT32 index, BOOL* enabled);
    HRESULT setEffectParameters(UINT32 index, const void* parameters, UINT32 byteSize,
                                UINT32 operationSet);
    HRESULT getEffectParameters(UINT32 index, void* parameters, UINT32 byteSize);
    void getDetails(XAUDIO2_VOICE_DETAILS* details) const;
    void releaseEffects();
    void resizeOutput(UINT32 channels);
    // Applied forms (no checks beyond sizes).
    void applyEffectParameters(UINT32 index, const std::uint8_t* bytes, UINT32 size);
    // Stage order: sources lowest, the mastering voice highest.
    std::uint64_t rank() const;
    Send* findSend(VoiceCore* destination);
};

enum class OpKind {
    Volume,
    ChannelVolumes,
    OutputMatrix,
    EnableEffect,
    DisableEffect,
    EffectParameters,
    Start,
    Stop,
    FrequencyRatio,
};

struct PendingOp {
    UINT32 operationSet = 0;
    OpKind kind = OpKind::Volume;
    VoiceCore* voice = nullptr;
    VoiceCore* destination = nullptr;
    UINT32 index = 0;
    float value = 0.0f;
    platform::CrtVector<float> values;
    platform::CrtVector<std::uint8_t> bytes;
};

class Engine final : public IXAudio2, public platform::CrtObject {
public:
    Engine();
    ~Engine();

    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDeviceCount(UINT32* count) override;
    HRESULT GetDeviceDetails(UINT32 index, XAUDIO2_DEVICE_DETAILS* details) override;
    HRESULT Initialize(UINT32 flags, UINT32 processor) override;
    HRESULT RegisterForCallbacks(IXAudio2EngineCallback* callback) override;
    void UnregisterForCallbacks(IXAudio2EngineCallback* callback) override;
    HRESULT CreateSourceVoice(IXAudio2SourceVoice** voice, const WAVEFORMATEX* format, UINT32 flags,
                              float maxFrequencyRatio, IXAudio2VoiceCallback* callback,
                              const XAUDIO2_VOICE_SENDS* sendList,
                              const XAUDIO2_EFFECT_CHAIN* effectChain) override;
    HRESULT CreateSubmixVoice(IXAudio2SubmixVoice** voice, UINT32 inputChannels,
                              UINT32 inputSampleRate, UINT32 flags, UINT32 processingStage,
                              const XAUDIO2_VOICE_SENDS* sendList,
                              const XAUDIO2_EFFECT_CHAIN* effectChain) override;
    HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** voice, UINT32 inputChannels,
                                 UINT32 inputSampleRate, UINT32 flags, UINT32 deviceIndex,
                                 const XAUDIO2_EFFECT_CHAIN* effectChain) override;
    HRESULT StartEngine() override;
    void StopEngine() override;
    HRESULT CommitChanges(UINT32 operationSet) override;

    // Voice creation helpers and destruction (mixer lock and engine lock taken inside).
    HRESULT finishVoice(VoiceCore& core, const XAUDIO2_VOICE_SENDS* sendList,
                        const XAUDIO2_EFFECT_CHAIN* effectChain);
    void destroyVoice(VoiceCore* core, bool force);
    VoiceCore* findVoice(IXAudio2Voice* voice);
    void defer(PendingOp&& op);
    void applyOp(PendingOp& op);
    void dropOpsOf(VoiceCore* core);

    // One pass (the mixer); false when nothing can render.
    bool renderPass();
    void raiseCriticalError(HRESULT error);

    std::recursive_mutex lock;      // the engine lock: voice state
    std::recursive_mutex passLock;  // one pass at a time; voice creation and destruction
    std::atomic<long> refs{1};
    bool initialized = false;
    std::atomic<bool> started{true};
    RenderMode mode = RenderMode::Manual;
    platform::CrtVector<IXAudio2EngineCallback*> callbacks;
    platform::CrtVector<VoiceCore*> voices;  // creation order
    VoiceCore* master = nullptr;
    platform::CrtVector<PendingOp> pending;
    platform::CrtVector<OutputSink*> sinks;
    PassRing capture;
    std::size_t capturePasses = 64;
    std::atomic<UINT64> passes{0};

    // Pass scratch (touched only under passLock).
    platform::CrtVector<VoiceCore*> passSources;
    platform::CrtVector<VoiceCore*> passOrder;
    platform::CrtVector<IXAudio2EngineCallback*> passCallbacks;
    platform::CrtVector<float> masterOut;
    UINT32 masterOutChannels = 0;

    // The clocked form's thread.
    win32::HANDLE thread = nullptr;
    std::atomic<bool> quit{false};
    std::mutex clockMutex;
    std::condition_variable clockWake;  // the clock thread's wait, cut short by quit
    win32::LONGLONG clockFrequency = 0;
    win32::LONGLONG clockOrigin = 0;
    std::uint64_t clockRendered = 0;
    void restartClockNow();
    void startClockThread();
    void stopClockThread();
    void clockLoop();
    // Clocked form: renders the passes the clock has made due and not yet rendered (also when
    // stopping, releasing and destroying the mastering voice, so that every pass due is heard);
    // stopOnQuit: the clock thread's form, which ends early when asked to quit.
    void renderDuePasses(bool stopOnQuit);
    // On the stepped clock: waits (at most kFeedWaitMs of real time) until no started source
    // voice awaits data its producer announced, so that a pass does not outrun the threads that
    // feed the voices; a voice still waiting then is waived until its next buffer.
    void waitForFedSources();
    static void renderOnStep(void* engine);
    // The clock thread's wait before the next pass is due.
    win32::DWORD millisecondsToNextPass();
    void createSinks(UINT32 channels);
    void deleteSinks();
};

// Checks a float argument the way the engine's setters do.
inline bool validLevel(float value) {
    return value == value && value >= -XAUDIO2_MAX_VOLUME_LEVEL &&
           value <= XAUDIO2_MAX_VOLUME_LEVEL;
}

WAVEFORMATEX floatFormat(UINT32 channels);
Engine* asEngine(IXAudio2* engine);
// The process-wide list of live voices (for the hooks).
void registerVoice(VoiceCore* core);
void unregisterVoice(VoiceCore* core);
VoiceCore* lookupVoice(IXAudio2Voice* voice);
void setDevices(const std::vector<hooks::Device>& devices);
void setFailure(hooks::Call call, HRESULT result, int count, int skip);
void resetShared();
void defaultMatrix(UINT32 sourceChannels, UINT32 destinationChannels,
                   platform::CrtVector<float>& matrix);

}  // namespace xaudio2::detail
