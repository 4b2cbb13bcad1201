// The audio engine stand-in: a software mixer behind the engine, voice and callback
// interfaces the sound library calls, rendering 48000 Hz in passes of 480 frames (10 ms).
//
// Contract, in brief:
// - The engine is a COM class: CoCreateInstance(CLSID_XAudio2, ..., IID_IXAudio2) on a thread
//   that initialised COM (else CO_E_NOTINITIALIZED); then Initialize. Devices come from a list
//   tests set (xaudio2::hooks::setDevices); by default one stereo device.
// - Voices: one mastering voice, submix voices with a processing stage, source voices. A voice
//   sends only to voices of a higher stage (sources to any submix or the mastering voice); a
//   send list of null means the mastering voice. Every setter takes an operation set: 0 applies
//   now, any other id waits for CommitChanges of that id (or XAUDIO2_COMMIT_ALL), applied in
//   call order. Volumes, channel volumes and matrices hold for a whole pass (no ramp).
//   Non-finite or out-of-range values answer E_INVALIDARG and change nothing. SetOutputVoices
//   gives every send the default matrix. Submix voices run at 48000 Hz only. DestroyVoice does
//   nothing to a voice that others still send to, nor to the mastering voice while other voices
//   live; releasing the engine destroys every voice it still has.
// - Default output matrix: equal channel counts map channel to channel; a mono voice feeds the
//   destination's first two channels (its only one for a mono destination); otherwise channel i
//   feeds channel i for i below both counts.
// - A pass: engine OnProcessingPassStart; each source voice in creation order (its voice
//   callbacks, frames from its buffer queue, resampled to 48000 Hz), then each voice through its
//   effect chain (in place, 480 frames, with the effect's enabled flag and the buffer's valid
//   flag), channel volumes and volume, and its output matrix into its sends; submix voices in
//   ascending stage order (creation order within a stage); the mastering voice into the
//   capture; OnProcessingPassEnd; then the output sinks.
// - Effects of a chain run after resampling at 48000 Hz; their output channels (0 = as input)
//   give the voice's output channel count. The engine holds one reference to each effect, locks
//   it when the chain is set and unlocks and releases it when the chain is replaced or the voice
//   destroyed. A chain whose format negotiation or lock fails is refused whole (the old stays).
// - Rendering forms: manual (the default; no audio thread, renderPasses runs passes on the
//   caller's thread) and clocked (setRenderMode(Clocked) before the engine is created: the
//   engine's own thread renders one pass per 10 ms of the platform clock of platform/win32 while
//   the engine is started). On the stepped clock each step also renders the passes it made due
//   before it returns, and a pass first waits (at most 250 ms of real time) for every started
//   source voice whose last buffer announced more data to have a pass's worth queued.
// - Callbacks run on the rendering thread without the engine's lock held.
// Memory comes from the C runtime.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/crt/crt_alloc.h"
#include "platform/xaudio2/source_queue.h"
#include "platform/xaudio2/xapo.h"

namespace xaudio2 {

using UINT32 = std::uint32_t;
using UINT64 = std::uint64_t;
using BOOL = int;
using BYTE = std::uint8_t;

extern const win32::CLSID CLSID_XAudio2;
extern const IID IID_IXAudio2;

constexpr UINT32 XAUDIO2_COMMIT_NOW = 0;
constexpr UINT32 XAUDIO2_COMMIT_ALL = 0;
constexpr UINT32 XAUDIO2_DEFAULT_PROCESSOR = 0x1;
constexpr UINT32 XAUDIO2_DEFAULT_CHANNELS = 0;
constexpr UINT32 XAUDIO2_DEFAULT_SAMPLERATE = 0;
constexpr float XAUDIO2_MAX_VOLUME_LEVEL = 16777216.0f;
constexpr UINT32 XAUDIO2_SEND_USEFILTER = 0x80;

// The engine's fixed rendering rate and pass length.
constexpr UINT32 ENGINE_SAMPLE_RATE = 48000;
constexpr UINT32 PASS_FRAMES = 480;

constexpr HRESULT XAUDIO2_E_XMA_DECODER_ERROR = static_cast<HRESULT>(0x88960002u);
constexpr HRESULT XAUDIO2_E_XAPO_CREATION_FAILED = static_cast<HRESULT>(0x88960003u);
constexpr HRESULT XAUDIO2_E_DEVICE_INVALIDATED = static_cast<HRESULT>(0x88960004u);

enum XAUDIO2_DEVICE_ROLE : std::uint32_t {
    NotDefaultDevice = 0x0,
    DefaultConsoleDevice = 0x1,
    DefaultMultimediaDevice = 0x2,
    DefaultCommunicationsDevice = 0x4,
    DefaultGameDevice = 0x8,
    GlobalDefaultDevice = 0xF,
};

struct XAUDIO2_DEVICE_DETAILS {
    char16_t DeviceID[256];
    char16_t DisplayName[256];
    XAUDIO2_DEVICE_ROLE Role;
    WAVEFORMATEXTENSIBLE OutputFormat;
};

struct XAUDIO2_VOICE_DETAILS {
    UINT32 CreationFlags;
    UINT32 InputChannels;
    UINT32 InputSampleRate;
};

class IXAudio2Voice;

struct XAUDIO2_SEND_DESCRIPTOR {
    UINT32 Flags;
    IXAudio2Voice* pOutputVoice;
};
struct XAUDIO2_VOICE_SENDS {
    UINT32 SendCount;
    XAUDIO2_SEND_DESCRIPTOR* pSends;
};

struct XAUDIO2_EFFECT_DESCRIPTOR {
    IUnknown* pEffect;
    BOOL InitialState;
    UINT32 OutputChannels;
};
struct XAUDIO2_EFFECT_CHAIN {
    UINT32 EffectCount;
    XAUDIO2_EFFECT_DESCRIPTOR* pEffectDescriptors;
};

// XAUDIO2_BUFFER, XAUDIO2_BUFFER_WMA and XAUDIO2_VOICE_STATE: source_queue.h.

class IXAudio2EngineCallback {
public:
    virtual void OnProcessingPassStart() = 0;
    virtual void OnProcessingPassEnd() = 0;
    virtual void OnCriticalError(HRESULT error) = 0;

protected:
    ~IXAudio2EngineCallback() = default;
};

class IXAudio2VoiceCallback {
public:
    virtual void OnVoiceProcessingPassStart(UINT32 bytesRequired) = 0;
    virtual void OnVoiceProcessingPassEnd() = 0;
    virtual void OnStreamEnd() = 0;
    virtual void OnBufferStart(void* bufferContext) = 0;
    virtual void OnBufferEnd(void* bufferContext) = 0;
    virtual void OnLoopEnd(void* bufferContext) = 0;
    virtual void OnVoiceError(void* bufferContext, HRESULT error) = 0;

protected:
    ~IXAudio2VoiceCallback() = default;
};

class IXAudio2Voice {
public:
    virtual void GetVoiceDetails(XAUDIO2_VOICE_DETAILS* details) = 0;
    virtual HRESULT SetOutputVoices(const XAUDIO2_VOICE_SENDS* sendList) = 0;
    virtual HRESULT SetEffectChain(const XAUDIO2_EFFECT_CHAIN* effectChain) = 0;
    virtual HRESULT EnableEffect(UINT32 effectIndex, UINT32 operationSet = 0) = 0;
    virtual HRESULT DisableEffect(UINT32 effectIndex, UINT32 operationSet = 0) = 0;
    virtual void GetEffectState(UINT32 effectIndex, BOOL* enabled) = 0;
    virtual HRESULT SetEffectParameters(UINT32 effectIndex, const void* parameters, UINT32 byteSize,
                                        UINT32 operationSet = 0) = 0;
    virtual HRESULT GetEffectParameters(UINT32 effectIndex, void* parameters, UINT32 byteSize) = 0;
    virtual HRESULT SetVolume(float volume, UINT32 operationSet = 0) = 0;
    virtual void GetVolume(float* volume) = 0;
    virtual HRESULT SetChannelVolumes(UINT32 channels, const float* volumes,
                                      UINT32 operationSet = 0) = 0;
    virtual void GetChannelVolumes(UINT32 channels, float* volumes) = 0;
    // levels[destinationChannel * sourceChannels + sourceChannel]; the source channels are
    // the voice's output channels.
    virtual HRESULT SetOutputMatrix(IXAudio2Voice* destination, UINT32 sourceChannels,
                                    UINT32 destinationChannels, const float* levels,
                                    UINT32 operationSet = 0) = 0;
    virtual void GetOutputMatrix(IXAudio2Voice* destination, UINT32 sourceChannels,
                                 UINT32 destinationChannels, float* levels) = 0;
    virtual void DestroyVoice() = 0;

protected:
    ~IXAudio2Voice() = default;
};

class IXAudio2SourceVoice : public IXAudio2Voice {
public:
    virtual HRESULT Start(UINT32 flags = 0, UINT32 operationSet = 0) = 0;
    virtual HRESULT Stop(UINT32 flags = 0, UINT32 operationSet = 0) = 0;
    virtual HRESULT SubmitSourceBuffer(const XAUDIO2_BUFFER* buffer,
                                       const XAUDIO2_BUFFER_WMA* wmaBuffer = nullptr) = 0;
    virtual HRESULT FlushSourceBuffers() = 0;
    virtual void GetState(XAUDIO2_VOICE_STATE* state) = 0;
    // Clamped to [XAUDIO2_MIN_FREQ_RATIO, the voice's maximum].
    virtual HRESULT SetFrequencyRatio(float ratio, UINT32 operationSet = 0) = 0;
    virtual void GetFrequencyRatio(float* ratio) = 0;

protected:
    ~IXAudio2SourceVoice() = default;
};

class IXAudio2SubmixVoice : public IXAudio2Voice {
protected:
    ~IXAudio2SubmixVoice() = default;
};

class IXAudio2MasteringVoice : public IXAudio2Voice {
protected:
    ~IXAudio2MasteringVoice() = default;
};

class IXAudio2 : public IUnknown {
public:
    virtual HRESULT GetDeviceCount(UINT32* count) = 0;
    virtual HRESULT GetDeviceDetails(UINT32 index, XAUDIO2_DEVICE_DETAILS* details) = 0;
    virtual HRESULT Initialize(UINT32 flags = 0, UINT32 processor = XAUDIO2_DEFAULT_PROCESSOR) = 0;
    virtual HRESULT RegisterForCallbacks(IXAudio2EngineCallback* callback) = 0;
    virtual void UnregisterForCallbacks(IXAudio2EngineCallback* callback) = 0;
    virtual HRESULT CreateSourceVoice(IXAudio2SourceVoice** voice, const WAVEFORMATEX* format,
                                      UINT32 flags = 0,
                                      float maxFrequencyRatio = XAUDIO2_DEFAULT_FREQ_RATIO,
                                      IXAudio2VoiceCallback* callback = nullptr,
                                      const XAUDIO2_VOICE_SENDS* sendList = nullptr,
                                      const XAUDIO2_EFFECT_CHAIN* effectChain = nullptr) = 0;
    virtual HRESULT CreateSubmixVoice(IXAudio2SubmixVoice** voice, UINT32 inputChannels,
                                      UINT32 inputSampleRate, UINT32 flags = 0,
                                      UINT32 processingStage = 0,
                                      const XAUDIO2_VOICE_SENDS* sendList = nullptr,
                                      const XAUDIO2_EFFECT_CHAIN* effectChain = nullptr) = 0;
    virtual HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** voice,
                                         UINT32 inputChannels = XAUDIO2_DEFAULT_CHANNELS,
                                         UINT32 inputSampleRate = XAUDIO2_DEFAULT_SAMPLERATE,
                                         UINT32 flags = 0, UINT32 deviceIndex = 0,
                                         const XAUDIO2_EFFECT_CHAIN* effectChain = nullptr) = 0;
    virtual HRESULT StartEngine() = 0;
    virtual void StopEngine() = 0;
    virtual HRESULT CommitChanges(UINT32 operationSet) = 0;

protected:
    ~IXAudio2() = default;
};

// Output sinks: fed with the mastering voice's output after every pass. A sink factory
// registered here is asked once per mastering voice (with its channel count) and may answer
// null; the engine owns the sinks it gets and deletes them when the mastering voice is
// destroyed or the engine released. onPass runs on the rendering thread.
class OutputSink : public platform::CrtObject {
public:
    virtual ~OutputSink() = default;
    virtual void onPass(const float* interleaved, UINT32 frames, UINT32 channels) = 0;
};
using OutputSinkFactory = OutputSink* (*)(UINT32 channels, UINT32 sampleRate);
// Adds a factory (once per function; process-wide, thread-safe).
void registerOutputSinkFactory(OutputSinkFactory factory);
void unregisterOutputSinkFactory(OutputSinkFactory factory);

enum class RenderMode { Manual, Clocked };
// The form of engines created from now on (process-wide; Manual by default).
void setRenderMode(RenderMode mode);
RenderMode renderMode();

// Manual form: renders n passes on the caller's thread (an engine without a mastering voice,
// stopped or in the clocked form renders nothing). Answers the passes rendered.
int renderPasses(IXAudio2* engine, int passes);

// Hooks for tests. Values are copies; pointers name live objects of the engine.
namespace hooks {

struct Device {
    std::u16string id;
    std::u16string displayName;
    XAUDIO2_DEVICE_ROLE role;
    UINT32 channels;
    UINT32 channelMask;
};
// The device list of engines (read at each call); reset gives one stereo default device.
void setDevices(const std::vector<Device>& devices);

enum class Call {
    Initialize,
    CreateMasteringVoice,
    CreateSubmixVoice,
    CreateSourceVoice,
    SetEffectChain,
    SetEffectParameters,
    SetOutputMatrix,
    Start,
};
// After `skip` calls that go through, the next `count` calls answer `result` and change nothing
// (count 0 clears). Failures of CoCreateInstance go through
// win32::com_hooks::failCreateInstance(CLSID_XAudio2, ...).
void failCall(Call call, HRESULT result, int count = 1, int skip = 0);
// Calls OnCriticalError of the engine's callbacks (on the caller's thread) and stops the engine.
void raiseCriticalError(IXAudio2* engine, HRESULT error);

enum class VoiceKind { Source, Submix, Mastering };
struct SendState {
    IXAudio2Voice* voice;
    UINT32 flags;
    std::vector<float> matrix;  // [destination channel * output channels + output channel]
};
struct EffectState {
    IUnknown* effect;
    bool enabled;
    UINT32 outputChannels;
    std::vector<std::uint8_t> lastParameters;  // the last block SetEffectParameters applied
};
struct VoiceState {
    VoiceKind kind;
    UINT32 inputChannels;
    UINT32 outputChannels;  // after the effect chain
    UINT32 sampleRate;      // the source format's rate; 48000 for the others
    UINT32 stage;           // processing stage of a submix voice; 0 for the others
    UINT32 deviceIndex;     // of a mastering voice
    float volume;
    std::vector<float> channelVolumes;
    std::vector<SendState> sends;
    std::vector<EffectState> effects;
    float frequencyRatio;  // source voices
    float maxFrequencyRatio;
    bool started;
    UINT32 buffersQueued;
    UINT64 samplesPlayed;
    std::uint32_t creatingThread;  // win32::GetCurrentThreadId of the creating thread
};
// The engine's live voices in creation order.
std::vector<IXAudio2Voice*> voices(IXAudio2* engine);
VoiceState voiceState(IXAudio2Voice* voice);

// Capture of the mastering voice's output: the last `passes` passes (default 64), interleaved.
void setCapturePasses(IXAudio2* engine, UINT32 passes);
std::vector<float> capture(IXAudio2* engine);
void clearCapture(IXAudio2* engine);
UINT64 passesRendered(IXAudio2* engine);
// A tap on a voice: its output (after effects and volumes, before the matrices) of the passes
// rendered since the tap was set, at most the capture's pass count.
void tapVoice(IXAudio2Voice* voice);
std::vector<float> tap(IXAudio2Voice* voice);

// Live objects of the process: engines not yet released, voices not yet destroyed (a
// released engine destroys its voices) and effects held by voices' chains.
long liveEngines();
long liveVoices();
long liveEffects();

// Clears the failures, restores the default devices and the manual form.
void reset();

}  // namespace hooks

}  // namespace xaudio2
