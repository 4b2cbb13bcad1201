// Tests of the audio engine stand-in's engine, voice graph, operation sets, effect hosting,
// capture, rendering forms and hooks.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "platform/win32/com.h"
#include "platform/win32/win32.h"
#include "platform/xaudio2/xaudio2.h"
#include "platform/xaudio2/xaudio2_test_support.h"
#include "testing/platform_hooks.h"

namespace x1_engine_test {

using namespace xaudio2;
using win32::E_INVALIDARG;
using win32::S_OK;

// As a std::size_t this multiplies into vector sizes without sign conversions. The capture is
// interleaved stereo, so a pass adds kPass * 2 floats, and frame f has its left sample at f * 2
// and its right one at f * 2 + 1.
constexpr std::size_t kPass = PASS_FRAMES;

using xaudio2_test::createEngine;
using xaudio2_test::pcm16;

// Gives each test a running engine with a stereo mastering voice. Tests may leave their voices
// alive, because releasing the engine in TearDown destroys them, but effects and callbacks that
// live on a test's stack need more care about their lifetime.
class EngineTest : public ::testing::Test {
protected:
    // COM must be initialised on this thread before the engine can be created. A failed ASSERT
    // here makes gtest skip the test body but still run TearDown.
    void SetUp() override {
        hooks::reset();
        win32::com_hooks::reset();
        ASSERT_TRUE(win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED)));
        engine = createEngine();
        ASSERT_NE(engine, nullptr);
        ASSERT_EQ(engine->CreateMasteringVoice(&master, 2, ENGINE_SAMPLE_RATE), S_OK);
    }
    void TearDown() override {
        // The engine goes before COM is uninitialised. The null check covers a SetUp that failed
        // before it had an engine.
        if (engine != nullptr) engine->Release();
        win32::CoUninitialize();
        hooks::reset();
        // All three counts must come back to zero, so a voice or effect reference that a test
        // leaks fails that test.
        EXPECT_EQ(hooks::liveEngines(), 0);
        EXPECT_EQ(hooks::liveVoices(), 0);
        EXPECT_EQ(hooks::liveEffects(), 0);
    }

    // A started mono 16-bit 48 kHz source playing `samples`, sending where asked.
    IXAudio2SourceVoice* monoSource(const std::vector<std::int16_t>& samples,
                                    const XAUDIO2_VOICE_SENDS* sends = nullptr) {
        // This function returns a value, so it can't use ASSERT, which needs a void function. The
        // check here is an EXPECT, and callers test the pointer again before they use it.
        IXAudio2SourceVoice* voice = xaudio2_test::playMono16(engine, samples, sends);
        EXPECT_NE(voice, nullptr);
        return voice;
    }

    // Released once, by TearDown; a test that released it as well would drop a reference it
    // doesn't hold.
    IXAudio2* engine = nullptr;
    IXAudio2MasteringVoice* master = nullptr;
};

// Builds a repeatable signal in which neighbours differ, so a shifted or swapped sample shows up.
// Values stay within -16000 to 16000 and fit 16 bits: i = 0 gives -1000 * 16 = -16000, i = 1 gives
// -963 * 16 = -15408, and i = 55 wraps, since 2035 % 2001 = 34, to -966 * 16 = -15456.
std::vector<std::int16_t> knownSamples(std::size_t count) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>((static_cast<int>(i * 37) % 2001 - 1000) * 16);
    }
    return samples;
}

// Runs on a thread of its own, because COM initialisation belongs to a thread and the test needs
// one that has not done it yet.
TEST(EngineCom, CreationNeedsComOnTheCallingThreadAndLeavesNothing) {
    hooks::reset();
    std::thread([] {
        // Starts as a non-null value so that the check below proves the failed call cleared the
        // pointer.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(win32::CoCreateInstance(CLSID_XAudio2, nullptr, win32::CLSCTX_INPROC_SERVER,
                                          IID_IXAudio2, &object),
                  win32::CO_E_NOTINITIALIZED);
        EXPECT_EQ(object, nullptr);

        ASSERT_TRUE(win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED)));
        // Each injected failure is used up by one call. Nothing resets them before the last
        // createEngine, which succeeds.
        win32::com_hooks::failCreateInstance(CLSID_XAudio2, win32::E_OUTOFMEMORY);
        EXPECT_EQ(win32::CoCreateInstance(CLSID_XAudio2, nullptr, win32::CLSCTX_INPROC_SERVER,
                                          IID_IXAudio2, &object),
                  win32::E_OUTOFMEMORY);
        // Here the object can be created but its initialisation fails. A live count of zero shows
        // that the half-made engine was let go.
        hooks::failCall(hooks::Call::Initialize, win32::E_FAIL);
        EXPECT_EQ(createEngine(), nullptr);
        EXPECT_EQ(hooks::liveEngines(), 0);

        IXAudio2* engine = createEngine();
        ASSERT_NE(engine, nullptr);
        // The engine is already initialised by createEngine, so a second Initialize is refused,
        // and the engine stays alive and counted.
        EXPECT_EQ(engine->Initialize(0, XAUDIO2_DEFAULT_PROCESSOR), XAUDIO2_E_INVALID_CALL);
        EXPECT_EQ(hooks::liveEngines(), 1);
        engine->Release();
        EXPECT_EQ(hooks::liveEngines(), 0);
        win32::CoUninitialize();
    }).join();
    // Puts the COM hooks back for the tests that follow, as this test has no fixture to do it.
    win32::com_hooks::reset();
}

// Checks the default list, one stereo device, then replaces the list under the running engine,
// which reports the new devices at once without being created again.
TEST_F(EngineTest, DeviceListIsWhatTestsSet) {
    UINT32 count = 0;
    ASSERT_EQ(engine->GetDeviceCount(&count), S_OK);
    ASSERT_EQ(count, 1u);
    XAUDIO2_DEVICE_DETAILS details{};
    ASSERT_EQ(engine->GetDeviceDetails(0, &details), S_OK);
    EXPECT_EQ(details.OutputFormat.Format.nChannels, 2);
    EXPECT_EQ(details.OutputFormat.dwChannelMask, SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT);
    EXPECT_EQ(details.Role, GlobalDefaultDevice);

    hooks::setDevices({{u"dev-a", u"Front", DefaultGameDevice, 6, 0x60F},
                       {u"dev-b", u"Headset", NotDefaultDevice, 1, SPEAKER_FRONT_CENTER}});
    ASSERT_EQ(engine->GetDeviceCount(&count), S_OK);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(engine->GetDeviceDetails(1, &details), S_OK);
    EXPECT_EQ(std::u16string(details.DeviceID), u"dev-b");
    EXPECT_EQ(std::u16string(details.DisplayName), u"Headset");
    EXPECT_EQ(details.OutputFormat.Format.nChannels, 1);
    EXPECT_EQ(details.OutputFormat.Format.nSamplesPerSec, ENGINE_SAMPLE_RATE);
    EXPECT_EQ(details.OutputFormat.dwChannelMask, SPEAKER_FRONT_CENTER);
    // The list has two entries, so index 2 is the first one out of range.
    EXPECT_EQ(engine->GetDeviceDetails(2, &details), E_INVALIDARG);

    // A second mastering voice is refused; the device's channels are the default count.
    IXAudio2MasteringVoice* other = nullptr;
    EXPECT_EQ(engine->CreateMasteringVoice(&other), XAUDIO2_E_INVALID_CALL);
    EXPECT_EQ(other, nullptr);
}

// Mono 16-bit samples at volume 0.5 through a 1x8 matrix into an 8-channel submix, its 8x2
// matrix into the stereo mastering voice: every captured sample computed by hand.
TEST_F(EngineTest, KnownSamplesThroughSubmixGiveHandComputedCapture) {
    IXAudio2SubmixVoice* submix = nullptr;
    // The stage passed here is very large, and the mastering voice still comes after it, so the
    // submix can feed the output.
    ASSERT_EQ(engine->CreateSubmixVoice(&submix, 8, ENGINE_SAMPLE_RATE, 0, 0x0F000000), S_OK);
    XAUDIO2_SEND_DESCRIPTOR send{0, submix};
    XAUDIO2_VOICE_SENDS sends{1, &send};
    const std::vector<std::int16_t> samples = knownSamples(2 * kPass);
    IXAudio2SourceVoice* source = monoSource(samples, &sends);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->SetVolume(0.5f), S_OK);
    // One row for the single source channel: an entry for each of the eight submix channels. Only
    // channels 0 and 2 get signal.
    const float toSubmix[8] = {0.25f, 0, 1.0f, 0, 0, 0, 0, 0};
    ASSERT_EQ(source->SetOutputMatrix(submix, 1, 8, toSubmix), S_OK);
    // Laid out by destination, then source: the gain from source s to destination d is at d * 8 +
    // s.
    float toMaster[2 * 8] = {};
    toMaster[0 * 8 + 0] = 1.0f;   // left  <- channel 0
    toMaster[0 * 8 + 2] = 0.5f;   // left  <- channel 2 at a half
    toMaster[1 * 8 + 2] = 0.75f;  // right <- channel 2 at three quarters
    ASSERT_EQ(submix->SetOutputMatrix(master, 8, 2, toMaster), S_OK);

    // Two passes of data but three passes rendered, so the last one also checks that a source that
    // has run out gives silence.
    ASSERT_EQ(renderPasses(engine, 3), 3);
    const std::vector<float> captured = hooks::capture(engine);
    ASSERT_EQ(captured.size(), 3 * kPass * 2);
    for (std::size_t f = 0; f < 3 * kPass; ++f) {
        // Exact comparison works because the samples are small integers over a power of two and
        // the gains are short binary fractions, so nothing is rounded. The first sample, -16000,
        // gives x = -0.244140625. Left is 0.25x + 0.5x and right is 0.75x, so both are
        // -0.18310546875, reached by different routes.
        const float x = f < samples.size() ? samples[f] / 32768.0f * 0.5f : 0.0f;
        SCOPED_TRACE(f);
        ASSERT_EQ(captured[f * 2 + 0], x * 0.25f + x * 0.5f);
        ASSERT_EQ(captured[f * 2 + 1], x * 0.75f);
    }
    // The matrix is read back in the layout it was set in, so the bytes can be compared directly.
    float read[16] = {};
    submix->GetOutputMatrix(master, 8, 2, read);
    EXPECT_EQ(std::memcmp(read, toMaster, sizeof read), 0);
    EXPECT_EQ(hooks::passesRendered(engine), 3u);
}

// The later stage is created first: the pass still runs the lower stage before it, so the
// signal reaches the output in the same pass; two sources sum.
TEST_F(EngineTest, SubmixesRunInStageOrderWhateverTheCreationOrder) {
    IXAudio2SubmixVoice* upper = nullptr;
    // Stage 9 here against stage 2 for the lower voice: the stage numbers decide the order, not
    // the creation calls.
    ASSERT_EQ(engine->CreateSubmixVoice(&upper, 2, ENGINE_SAMPLE_RATE, 0, 9), S_OK);
    XAUDIO2_SEND_DESCRIPTOR toUpper{0, upper};
    XAUDIO2_VOICE_SENDS upperSends{1, &toUpper};
    IXAudio2SubmixVoice* lower = nullptr;
    ASSERT_EQ(engine->CreateSubmixVoice(&lower, 2, ENGINE_SAMPLE_RATE, 0, 2, &upperSends), S_OK);
    ASSERT_EQ(upper->SetVolume(0.5f), S_OK);
    XAUDIO2_SEND_DESCRIPTOR toLower{0, lower};
    XAUDIO2_VOICE_SENDS lowerSends{1, &toLower};
    const std::vector<std::int16_t> a(kPass, 8192);   // 0.25
    const std::vector<std::int16_t> b(kPass, -4096);  // minus an eighth of full scale
    ASSERT_NE(monoSource(a, &lowerSends), nullptr);
    ASSERT_NE(monoSource(b, &lowerSends), nullptr);
    // One pass is all the signal gets. If the upper submix ran before the lower one, it would have
    // nothing to mix yet and the capture would not hold the sum.
    ASSERT_EQ(renderPasses(engine, 1), 1);
    const std::vector<float> captured = hooks::capture(engine);
    ASSERT_EQ(captured.size(), kPass * 2);
    // The sources add up to 0.25 - 0.125 = 0.125 in the lower submix, and the upper one halves
    // that to 0.0625 on both channels.
    for (std::size_t i = 0; i < captured.size(); ++i) ASSERT_EQ(captured[i], 0.0625f) << i;
}

// With no send list a source goes to the mastering voice, and a mono source reaches both of its
// channels at full gain.
TEST_F(EngineTest, DefaultMatrixAndChannelVolumes) {
    const std::vector<std::int16_t> samples(kPass, 8192);  // 0.25
    IXAudio2SourceVoice* source = monoSource(samples);
    ASSERT_NE(source, nullptr);
    hooks::VoiceState state = hooks::voiceState(source);
    ASSERT_EQ(state.sends.size(), 1u);
    EXPECT_EQ(state.sends[0].voice, master);
    EXPECT_EQ(state.sends[0].matrix, (std::vector<float>{1.0f, 1.0f}));
    // Different gains for left and right, so swapped channels would be noticed: 0.25 * 0.5 = 0.125
    // on the left and 0.25 * 2 = 0.5 on the right.
    const float half[2] = {0.5f, 2.0f};
    ASSERT_EQ(master->SetChannelVolumes(2, half), S_OK);
    // The count must match the voice's two channels. The refused call leaves the gains set just
    // before, as the capture shows.
    EXPECT_EQ(master->SetChannelVolumes(1, half), E_INVALIDARG);
    ASSERT_EQ(renderPasses(engine, 1), 1);
    const std::vector<float> captured = hooks::capture(engine);
    ASSERT_EQ(captured.size(), kPass * 2);
    EXPECT_EQ(captured[0], 0.125f);
    EXPECT_EQ(captured[1], 0.5f);
    EXPECT_EQ(captured[kPass * 2 - 1], 0.5f);
}

TEST_F(EngineTest, OperationSetIsHeardOnlyAfterItsCommit) {
    const std::vector<std::int16_t> samples(kPass * 8, 16384);  // 0.5
    IXAudio2SourceVoice* source = monoSource(samples);
    ASSERT_NE(source, nullptr);
    const float matrix[2] = {1.0f, 0.0f};
    // Calls tagged with a set number are held until that set is committed. Set 5 takes two volumes
    // and a matrix, set 6 one more volume.
    ASSERT_EQ(source->SetVolume(0.25f, 5), S_OK);
    ASSERT_EQ(source->SetVolume(0.5f, 5), S_OK);  // later in call order: wins
    ASSERT_EQ(source->SetOutputMatrix(master, 1, 2, matrix, 5), S_OK);
    ASSERT_EQ(source->SetVolume(0.125f, 6), S_OK);
    float volume = 0.0f;
    source->GetVolume(&volume);
    // Reading back gives the value in force, not the pending one.
    EXPECT_EQ(volume, 1.0f);

    ASSERT_EQ(renderPasses(engine, 1), 1);
    ASSERT_EQ(engine->CommitChanges(4), S_OK);  // another set: nothing changes
    ASSERT_EQ(renderPasses(engine, 1), 1);
    // Set 5 applies as a whole from the next pass: 0.5 * 0.5 = 0.25 on the left, and nothing on
    // the right because of the matrix. The two passes before stay at 0.5 on both sides.
    ASSERT_EQ(engine->CommitChanges(5), S_OK);
    ASSERT_EQ(renderPasses(engine, 1), 1);
    const std::vector<float> captured = hooks::capture(engine);
    ASSERT_EQ(captured.size(), 3 * kPass * 2);
    for (std::size_t f = 0; f < 2 * kPass; ++f) {
        ASSERT_EQ(captured[f * 2], 0.5f) << f;
        ASSERT_EQ(captured[f * 2 + 1], 0.5f) << f;
    }
    for (std::size_t f = 2 * kPass; f < 3 * kPass; ++f) {
        ASSERT_EQ(captured[f * 2], 0.25f) << f;
        ASSERT_EQ(captured[f * 2 + 1], 0.0f) << f;
    }
    source->GetVolume(&volume);
    EXPECT_EQ(volume, 0.5f);
    // Commits whatever is still pending, here set 6 alone, so the volume moves from 0.5 to 0.125.
    ASSERT_EQ(engine->CommitChanges(XAUDIO2_COMMIT_ALL), S_OK);
    source->GetVolume(&volume);
    EXPECT_EQ(volume, 0.125f);
}

TEST_F(EngineTest, SendsReachOnlyHigherStages) {
    IXAudio2SubmixVoice* low = nullptr;
    IXAudio2SubmixVoice* mid = nullptr;
    IXAudio2SubmixVoice* twin = nullptr;
    IXAudio2SubmixVoice* high = nullptr;
    ASSERT_EQ(engine->CreateSubmixVoice(&low, 2, ENGINE_SAMPLE_RATE, 0, 3), S_OK);
    ASSERT_EQ(engine->CreateSubmixVoice(&mid, 2, ENGINE_SAMPLE_RATE, 0, 5), S_OK);
    ASSERT_EQ(engine->CreateSubmixVoice(&twin, 2, ENGINE_SAMPLE_RATE, 0, 5), S_OK);
    ASSERT_EQ(engine->CreateSubmixVoice(&high, 2, ENGINE_SAMPLE_RATE, 0, 6), S_OK);
    struct Case {
        IXAudio2Voice* to;
        HRESULT expected;
    };
    // The sender, mid, is at stage 5. Stage 3 is below it, and twin shares its stage, which is not
    // enough either; a voice can't send to itself. Refused targets come first, while mid still has
    // its default send.
    const Case cases[] = {{low, E_INVALIDARG},
                          {twin, E_INVALIDARG},
                          {mid, E_INVALIDARG},
                          {high, S_OK},
                          {master, S_OK}};
    for (const Case& c : cases) {
        XAUDIO2_SEND_DESCRIPTOR send{0, c.to};
        XAUDIO2_VOICE_SENDS sends{1, &send};
        EXPECT_EQ(mid->SetOutputVoices(&sends), c.expected);
        const hooks::VoiceState state = hooks::voiceState(mid);
        ASSERT_EQ(state.sends.size(), 1u);
        EXPECT_EQ(state.sends[0].voice, c.expected == S_OK ? c.to : state.sends[0].voice);
        // A refused call must leave the earlier target in place rather than drop it or take the
        // new one.
        if (c.expected != S_OK) {
            EXPECT_NE(state.sends[0].voice, c.to);
        }
    }
    // Creation with a send to a lower stage is refused and leaves no voice.
    const long live = hooks::liveVoices();
    XAUDIO2_SEND_DESCRIPTOR down{0, low};
    XAUDIO2_VOICE_SENDS downSends{1, &down};
    IXAudio2SubmixVoice* refused = nullptr;
    EXPECT_EQ(engine->CreateSubmixVoice(&refused, 2, ENGINE_SAMPLE_RATE, 0, 4, &downSends),
              E_INVALIDARG);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(hooks::liveVoices(), live);
    // A source may send to any submix; a submix with senders is not destroyed.
    const std::vector<std::int16_t> samples(kPass, 0);
    IXAudio2SourceVoice* source = monoSource(samples, &downSends);
    ASSERT_NE(source, nullptr);
    // DestroyVoice returns nothing, so the refusal shows only in the count: it stays at six with
    // the new source. Once that sender is gone the same call works and four voices are left.
    low->DestroyVoice();
    EXPECT_EQ(hooks::liveVoices(), live + 1);
    source->DestroyVoice();
    low->DestroyVoice();
    EXPECT_EQ(hooks::liveVoices(), live - 1);
    EXPECT_EQ(hooks::voiceState(mid).stage, 5u);
}

TEST_F(EngineTest, NonFiniteValuesAreRefusedAndChangeNothing) {
    const std::vector<std::int16_t> samples(kPass, 0);
    IXAudio2SourceVoice* source = monoSource(samples);
    ASSERT_NE(source, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(source->SetVolume(nan), E_INVALIDARG);
    // Checked when the call is made, not at commit, so nothing is queued in set 3 and the commit
    // of all sets further down has no bad value to apply.
    EXPECT_EQ(source->SetVolume(inf, 3), E_INVALIDARG);
    // Finite but above the permitted level, so it is refused too, not clamped.
    EXPECT_EQ(source->SetVolume(XAUDIO2_MAX_VOLUME_LEVEL * 2.0f), E_INVALIDARG);
    const float badVolumes[2] = {1.0f, nan};
    EXPECT_EQ(master->SetChannelVolumes(2, badVolumes), E_INVALIDARG);
    // The second entry is valid and differs from the default of 1. The matrix read back below is
    // still all ones, so a refused array is not applied in part.
    const float badMatrix[2] = {inf, 0.0f};
    EXPECT_EQ(source->SetOutputMatrix(master, 1, 2, badMatrix), E_INVALIDARG);
    EXPECT_EQ(source->SetFrequencyRatio(nan), E_INVALIDARG);
    EXPECT_EQ(engine->CommitChanges(XAUDIO2_COMMIT_ALL), S_OK);
    const hooks::VoiceState state = hooks::voiceState(source);
    EXPECT_EQ(state.volume, 1.0f);
    EXPECT_EQ(state.sends[0].matrix, (std::vector<float>{1.0f, 1.0f}));
    EXPECT_EQ(state.frequencyRatio, 1.0f);
    EXPECT_EQ(hooks::voiceState(master).channelVolumes, (std::vector<float>{1.0f, 1.0f}));
    // The ratio is clamped to the voice's maximum (2 by default here).
    EXPECT_EQ(source->SetFrequencyRatio(8.0f), S_OK);
    float ratio = 0.0f;
    source->GetFrequencyRatio(&ratio);
    EXPECT_EQ(ratio, 2.0f);
}

// A small effect that records what the engine does to it and doubles valid samples.
class RecordingEffect final : public IXAPO, public IXAPOParameters {
public:
    // Each interface is returned through its own cast, since the two base classes sit at different
    // addresses in the object. IUnknown is answered through IXAPO because both bases could supply
    // it. A reference is added only on success.
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (iid == IID_IXAPO || iid == win32::IID_IUnknown) {
            *out = static_cast<IXAPO*>(this);
        } else if (iid == IID_IXAPOParameters) {
            *out = static_cast<IXAPOParameters*>(this);
        } else {
            *out = nullptr;
            return win32::E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++refs); }
    // Counts but never deletes, because tests keep the effect on the stack. They must see the
    // engine's references dropped before the object goes out of scope.
    ULONG Release() override { return static_cast<ULONG>(--refs); }
    HRESULT GetRegistrationProperties(XAPO_REGISTRATION_PROPERTIES**) override {
        return win32::E_NOTIMPL;
    }
    HRESULT IsInputFormatSupported(const WAVEFORMATEX*, const WAVEFORMATEX* requested,
                                   WAVEFORMATEX**) override {
        ++inputQueries;
        // Accepts float samples only, which Process relies on when it treats the buffer as an
        // array of floats.
        return requested->wFormatTag == WAVE_FORMAT_IEEE_FLOAT ? S_OK : XAPO_E_FORMAT_UNSUPPORTED;
    }
    HRESULT IsOutputFormatSupported(const WAVEFORMATEX*, const WAVEFORMATEX* requested,
                                    WAVEFORMATEX**) override {
        ++outputQueries;
        // The default of -1 equals no channel count, so by default every output format is
        // accepted.
        return refuseChannels == requested->nChannels ? XAPO_E_FORMAT_UNSUPPORTED : S_OK;
    }
    HRESULT Initialize(const void*, std::uint32_t) override { return S_OK; }
    void Reset() override {}
    HRESULT LockForProcess(std::uint32_t inputCount,
                           const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* inputs, std::uint32_t,
                           const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* outputs) override {
        // Notes what the engine negotiated. Process needs the channel count kept here, so it must
        // come after a lock.
        ++locks;
        lockedInputChannels = inputs[0].pFormat->nChannels;
        lockedOutputChannels = outputs[0].pFormat->nChannels;
        lockedFrames = inputs[0].MaxFrameCount;
        lockedRate = inputs[0].pFormat->nSamplesPerSec;
        return inputCount == 1 ? S_OK : E_INVALIDARG;
    }
    void UnlockForProcess() override { ++unlocks; }
    void Process(std::uint32_t, const XAPO_PROCESS_BUFFER_PARAMETERS* inputs, std::uint32_t,
                 XAPO_PROCESS_BUFFER_PARAMETERS* outputs, int isEnabled) override {
        ++processCalls;
        lastEnabled = isEnabled;
        lastFlags = inputs[0].BufferFlags;
        inPlace = inputs[0].pBuffer == outputs[0].pBuffer;
        // Works directly on the input buffer, which is also the output when the engine processes
        // in place. Silent or disabled passes leave the samples alone but are still counted.
        if (isEnabled && inputs[0].BufferFlags == XAPO_BUFFER_VALID) {
            float* samples = static_cast<float*>(inputs[0].pBuffer);
            for (std::uint32_t i = 0; i < inputs[0].ValidFrameCount * lockedInputChannels; ++i) {
                samples[i] *= 2.0f;
            }
        }
        // Hands the input's flag on, so silence stays marked as silence for whatever follows.
        outputs[0].BufferFlags = inputs[0].BufferFlags;
    }
    std::uint32_t CalcInputFrames(std::uint32_t frames) override { return frames; }
    std::uint32_t CalcOutputFrames(std::uint32_t frames) override { return frames; }
    void SetParameters(const void* parameters, std::uint32_t byteSize) override {
        // Any size other than one float is ignored without an error, as the method returns
        // nothing.
        if (byteSize == sizeof(float)) std::memcpy(&parameter, parameters, sizeof(float));
    }
    void GetParameters(void* parameters, std::uint32_t byteSize) override {
        if (byteSize == sizeof(float)) std::memcpy(parameters, &parameter, sizeof(float));
    }

    // Starts at one for the test's own reference, so a value of 2 means that the engine holds one.
    std::atomic<long> refs{1};
    int inputQueries = 0;
    int outputQueries = 0;
    int locks = 0;
    int unlocks = 0;
    int processCalls = 0;
    // Neither 0 nor 1, so a Process call that never came can't be taken for a disabled one.
    int lastEnabled = -1;
    XAPO_BUFFER_FLAGS lastFlags = XAPO_BUFFER_SILENT;
    bool inPlace = false;
    std::uint32_t lockedInputChannels = 0;
    std::uint32_t lockedOutputChannels = 0;
    std::uint32_t lockedFrames = 0;
    std::uint32_t lockedRate = 0;
    int refuseChannels = -1;
    float parameter = 0.0f;
};

TEST_F(EngineTest, EffectChainIsNegotiatedLockedProcessedAndReleased) {
    RecordingEffect effect;
    // Enabled from the start, with 0 as the output channel count. The lock then reports one
    // channel, the same as the mono source.
    XAUDIO2_EFFECT_DESCRIPTOR descriptor{static_cast<IXAPO*>(&effect), 1, 0};
    XAUDIO2_EFFECT_CHAIN chain{1, &descriptor};
    const std::vector<std::int16_t> samples(kPass, 8192);  // 0.25 for one pass
    IXAudio2SourceVoice* source = monoSource(samples);
    ASSERT_NE(source, nullptr);
    // Stopped so that the next two passes don't use up its single pass of data, which is needed
    // further down.
    ASSERT_EQ(source->Stop(), S_OK);
    ASSERT_EQ(source->SetEffectChain(&chain), S_OK);
    EXPECT_EQ(effect.refs.load(), 2);  // the engine holds one reference
    EXPECT_EQ(effect.locks, 1);
    EXPECT_GE(effect.inputQueries, 1);
    EXPECT_GE(effect.outputQueries, 1);
    EXPECT_EQ(effect.lockedInputChannels, 1u);
    EXPECT_EQ(effect.lockedOutputChannels, 1u);
    EXPECT_EQ(effect.lockedFrames, kPass);
    EXPECT_EQ(effect.lockedRate, ENGINE_SAMPLE_RATE);
    EXPECT_EQ(hooks::liveEffects(), 1);

    // Stopped: processed with the silent flag; once per pass.
    ASSERT_EQ(renderPasses(engine, 2), 2);
    EXPECT_EQ(effect.processCalls, 2);
    EXPECT_EQ(effect.lastFlags, XAPO_BUFFER_SILENT);
    EXPECT_EQ(effect.lastEnabled, 1);
    EXPECT_TRUE(effect.inPlace);

    // Playing and enabled: valid and doubled in place.
    ASSERT_EQ(source->Start(), S_OK);
    // Drops the two silent passes, so index 0 is the first sample played: 0.25 doubled to 0.5.
    hooks::clearCapture(engine);
    ASSERT_EQ(renderPasses(engine, 1), 1);
    EXPECT_EQ(effect.processCalls, 3);
    EXPECT_EQ(effect.lastFlags, XAPO_BUFFER_VALID);
    std::vector<float> captured = hooks::capture(engine);
    ASSERT_EQ(captured.size(), kPass * 2);
    EXPECT_EQ(captured[0], 0.5f);

    // Disabled in operation set 2: still processed, with the enabled flag clear after commit.
    ASSERT_EQ(source->DisableEffect(0, 2), S_OK);
    BOOL enabled = 0;
    source->GetEffectState(0, &enabled);
    EXPECT_EQ(enabled, 1);
    ASSERT_EQ(engine->CommitChanges(2), S_OK);
    source->GetEffectState(0, &enabled);
    EXPECT_EQ(enabled, 0);
    ASSERT_EQ(renderPasses(engine, 1), 1);
    EXPECT_EQ(effect.processCalls, 4);
    EXPECT_EQ(effect.lastEnabled, 0);

    // Parameters go through IXAPOParameters and are read back.
    const float value = 3.5f;
    ASSERT_EQ(source->SetEffectParameters(0, &value, sizeof value), S_OK);
    float back = 0.0f;
    ASSERT_EQ(source->GetEffectParameters(0, &back, sizeof back), S_OK);
    EXPECT_EQ(back, 3.5f);
    const hooks::VoiceState state = hooks::voiceState(source);
    ASSERT_EQ(state.effects.size(), 1u);
    EXPECT_FALSE(state.effects[0].enabled);
    ASSERT_EQ(state.effects[0].lastParameters.size(), sizeof(float));
    EXPECT_EQ(std::memcmp(state.effects[0].lastParameters.data(), &value, sizeof value), 0);
    // The chain has one effect, so index 1 is out of range.
    EXPECT_EQ(source->SetEffectParameters(1, &value, sizeof value), E_INVALIDARG);
    hooks::failCall(hooks::Call::SetEffectParameters, win32::E_FAIL);
    EXPECT_EQ(source->SetEffectParameters(0, &value, sizeof value), win32::E_FAIL);

    // Destroying the voice unlocks the effect and gives its reference back, which has to happen
    // before the effect on this stack goes away.
    source->DestroyVoice();
    EXPECT_EQ(effect.unlocks, 1);
    EXPECT_EQ(effect.refs.load(), 1);
    EXPECT_EQ(hooks::liveEffects(), 0);
}

TEST_F(EngineTest, RefusedChainKeepsTheOldOneAndReleasesTheNew) {
    RecordingEffect kept;
    RecordingEffect refused;
    // Matches the stereo mastering voice, so the second effect of the bad chain turns the format
    // down.
    refused.refuseChannels = 2;
    XAUDIO2_EFFECT_DESCRIPTOR first{static_cast<IXAPO*>(&kept), 1, 0};
    XAUDIO2_EFFECT_CHAIN chain{1, &first};
    ASSERT_EQ(master->SetEffectChain(&chain), S_OK);
    XAUDIO2_EFFECT_DESCRIPTOR second[2] = {{static_cast<IXAPO*>(&kept), 1, 0},
                                           {static_cast<IXAPO*>(&refused), 1, 0}};
    XAUDIO2_EFFECT_CHAIN bad{2, second};
    EXPECT_EQ(master->SetEffectChain(&bad), XAPO_E_FORMAT_UNSUPPORTED);
    EXPECT_EQ(refused.refs.load(), 1);
    EXPECT_EQ(kept.refs.load(), 2);
    // The failed attempt leaves its locks balanced: two locks less one unlock is one, for the old
    // chain that stays in use. The references likewise return to the test's one and the engine's
    // one.
    EXPECT_EQ(kept.locks, 2);
    EXPECT_EQ(kept.unlocks, 1);
    EXPECT_EQ(hooks::voiceState(master).effects.size(), 1u);
    // Even clearing a chain can fail, and then the old effect stays. The next call goes through
    // and brings unlocks level with locks.
    hooks::failCall(hooks::Call::SetEffectChain, win32::E_FAIL);
    EXPECT_EQ(master->SetEffectChain(nullptr), win32::E_FAIL);
    EXPECT_EQ(hooks::liveEffects(), 1);
    ASSERT_EQ(master->SetEffectChain(nullptr), S_OK);
    EXPECT_EQ(kept.refs.load(), 1);
    EXPECT_EQ(kept.unlocks, 2);
}

// Engine and voice callbacks come in order on the rendering thread, without the engine's lock:
// another thread can use a voice while a callback runs.
class OrderCallbacks final : public IXAudio2EngineCallback, public IXAudio2VoiceCallback {
public:
    void OnProcessingPassStart() override { log.push_back('S'); }
    void OnProcessingPassEnd() override {
        log.push_back('E');
        // Reads the voice from a second thread and waits for it inside the callback. If the engine
        // held a lock that GetVolume needs, the join would never return and the test would hang
        // instead of failing a check.
        if (probe != nullptr) {
            std::atomic<bool> done{false};
            std::thread other([&] {
                float volume = 0.0f;
                probe->GetVolume(&volume);
                done = true;
            });
            other.join();
            probedWithoutLock = done.load();
        }
    }
    void OnCriticalError(HRESULT error) override { critical = error; }
    void OnVoiceProcessingPassStart(UINT32) override { log.push_back('s'); }
    void OnVoiceProcessingPassEnd() override { log.push_back('e'); }
    void OnStreamEnd() override { log.push_back('x'); }
    void OnBufferStart(void*) override { log.push_back('b'); }
    void OnBufferEnd(void*) override { log.push_back('d'); }
    void OnLoopEnd(void*) override { log.push_back('l'); }
    void OnVoiceError(void*, HRESULT) override { log.push_back('!'); }

    // One log for both interfaces, so the order between engine and voice callbacks can be seen,
    // not just the order within each.
    std::string log;
    IXAudio2Voice* probe = nullptr;
    bool probedWithoutLock = false;
    HRESULT critical = S_OK;
};

TEST_F(EngineTest, CallbacksInPassOrderWithoutTheEngineLock) {
    OrderCallbacks callbacks;
    ASSERT_EQ(engine->RegisterForCallbacks(&callbacks), S_OK);
    const WAVEFORMATEX format = pcm16(1, ENGINE_SAMPLE_RATE);
    IXAudio2SourceVoice* source = nullptr;
    ASSERT_EQ(engine->CreateSourceVoice(&source, &format, 0, 2.0f, &callbacks), S_OK);
    // Half a pass of data, so the buffer starts and ends and the stream ends all within the first
    // pass.
    const std::vector<std::int16_t> samples(kPass / 2, 100);
    XAUDIO2_BUFFER buffer{};
    buffer.Flags = XAUDIO2_END_OF_STREAM;
    buffer.AudioBytes = static_cast<UINT32>(samples.size() * 2);
    buffer.pAudioData = reinterpret_cast<const std::uint8_t*>(samples.data());
    ASSERT_EQ(source->SubmitSourceBuffer(&buffer), S_OK);
    ASSERT_EQ(source->Start(), S_OK);
    callbacks.probe = source;
    ASSERT_EQ(renderPasses(engine, 2), 2);
    // First pass: engine start, voice start, buffer start, buffer end, stream end, voice end,
    // engine end. The second has no data left, yet the voice's start and end calls still come,
    // giving SseE.
    EXPECT_EQ(callbacks.log, "SsbdxeESseE");
    EXPECT_TRUE(callbacks.probedWithoutLock);

    // A critical error is reported to the callback and also stops the engine, so no passes are
    // rendered until StartEngine is called.
    hooks::raiseCriticalError(engine, XAUDIO2_E_DEVICE_INVALIDATED);
    EXPECT_EQ(callbacks.critical, XAUDIO2_E_DEVICE_INVALIDATED);
    EXPECT_EQ(renderPasses(engine, 1), 0);  // the engine stopped
    ASSERT_EQ(engine->StartEngine(), S_OK);
    engine->UnregisterForCallbacks(&callbacks);
    callbacks.log.clear();
    ASSERT_EQ(renderPasses(engine, 1), 1);
    // Unregistering ends the engine callbacks only. The voice keeps the callback it was given at
    // creation, so its two letters remain.
    EXPECT_EQ(callbacks.log, "se");
}

TEST_F(EngineTest, ReadBackAndInjectedFailures) {
    const std::vector<std::int16_t> samples(kPass * 4, 0);
    IXAudio2SourceVoice* source = monoSource(samples);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->SetFrequencyRatio(1.5f), S_OK);
    ASSERT_EQ(renderPasses(engine, 1), 1);
    hooks::VoiceState state = hooks::voiceState(source);
    EXPECT_EQ(state.kind, hooks::VoiceKind::Source);
    EXPECT_EQ(state.creatingThread, win32::GetCurrentThreadId());
    EXPECT_EQ(state.frequencyRatio, 1.5f);
    EXPECT_EQ(state.maxFrequencyRatio, 2.0f);
    EXPECT_TRUE(state.started);
    EXPECT_EQ(state.buffersQueued, 1u);
    // Counted in source samples: 480 output frames at a ratio of 1.5 consume 720. The buffer holds
    // 1920, so it is still queued.
    EXPECT_EQ(state.samplesPlayed, 720u);
    // Voices are listed in creation order, the mastering voice first.
    EXPECT_EQ(hooks::voices(engine), (std::vector<IXAudio2Voice*>{master, source}));
    EXPECT_EQ(hooks::voiceState(master).kind, hooks::VoiceKind::Mastering);

    const long live = hooks::liveVoices();
    const WAVEFORMATEX format = pcm16(1, ENGINE_SAMPLE_RATE);
    IXAudio2SourceVoice* failedSource = nullptr;
    hooks::failCall(hooks::Call::CreateSourceVoice, win32::E_OUTOFMEMORY);
    EXPECT_EQ(engine->CreateSourceVoice(&failedSource, &format), win32::E_OUTOFMEMORY);
    IXAudio2SubmixVoice* failedSubmix = nullptr;
    hooks::failCall(hooks::Call::CreateSubmixVoice, win32::E_FAIL);
    EXPECT_EQ(engine->CreateSubmixVoice(&failedSubmix, 2, ENGINE_SAMPLE_RATE), win32::E_FAIL);
    const float matrix[2] = {0.5f, 0.5f};
    hooks::failCall(hooks::Call::SetOutputMatrix, win32::E_FAIL);
    EXPECT_EQ(source->SetOutputMatrix(master, 1, 2, matrix), win32::E_FAIL);
    EXPECT_EQ(hooks::voiceState(source).sends[0].matrix, (std::vector<float>{1.0f, 1.0f}));
    // Armed before Stop, which is a different call and so doesn't use it up. The failed Start must
    // leave the voice stopped.
    hooks::failCall(hooks::Call::Start, win32::E_FAIL);
    ASSERT_EQ(source->Stop(), S_OK);
    EXPECT_EQ(source->Start(), win32::E_FAIL);
    EXPECT_FALSE(hooks::voiceState(source).started);
    EXPECT_EQ(failedSource, nullptr);
    EXPECT_EQ(failedSubmix, nullptr);
    EXPECT_EQ(hooks::liveVoices(), live);

    // A failure after calls that go through: the second and third creations fail, no more.
    hooks::failCall(hooks::Call::CreateSubmixVoice, win32::E_FAIL, 2, 1);
    const HRESULT expected[] = {S_OK, win32::E_FAIL, win32::E_FAIL, S_OK};
    for (const HRESULT want : expected) {
        IXAudio2SubmixVoice* submix = nullptr;
        EXPECT_EQ(engine->CreateSubmixVoice(&submix, 2, ENGINE_SAMPLE_RATE), want);
        EXPECT_EQ(submix != nullptr, want == S_OK);
        // Destroyed at once, so the live count can be compared with the one taken before the
        // failures.
        if (submix != nullptr) submix->DestroyVoice();
    }
    EXPECT_EQ(hooks::liveVoices(), live);
}

TEST_F(EngineTest, VoiceTapAndBoundedCapture) {
    const std::vector<std::int16_t> samples(kPass * 4, 4096);  // an eighth of full scale
    IXAudio2SourceVoice* source = monoSource(samples);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->SetVolume(2.0f), S_OK);
    // The tap gives the voice's signal after its volume, 0.125 * 2 = 0.25, but before the send
    // matrix, so it is still mono.
    hooks::tapVoice(source);
    // Limits the tap as well as the capture to the latest two passes. Of three rendered, the tap
    // keeps 2 * 480 = 960 floats and the stereo capture 1920.
    hooks::setCapturePasses(engine, 2);
    ASSERT_EQ(renderPasses(engine, 3), 3);
    const std::vector<float> tapped = hooks::tap(source);
    ASSERT_EQ(tapped.size(), 2 * kPass);  // mono, the last two passes
    EXPECT_EQ(tapped.front(), 0.25f);
    EXPECT_EQ(hooks::capture(engine).size(), 2 * kPass * 2);
}

// Doesn't use the fixture, because it has to release the engine itself and look at the counts
// afterwards.
TEST(EngineRelease, ReleasingTheEngineDestroysEveryVoiceAndEffect) {
    hooks::reset();
    ASSERT_TRUE(win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED)));
    // Declared outside the block so that it outlives the engine, which holds a reference to it
    // until Release.
    RecordingEffect effect;
    {
        IXAudio2* engine = createEngine();
        ASSERT_NE(engine, nullptr);
        IXAudio2MasteringVoice* master = nullptr;
        ASSERT_EQ(engine->CreateMasteringVoice(&master), S_OK);
        XAUDIO2_EFFECT_DESCRIPTOR descriptor{static_cast<IXAPO*>(&effect), 1, 0};
        XAUDIO2_EFFECT_CHAIN chain{1, &descriptor};
        IXAudio2SubmixVoice* submix = nullptr;
        ASSERT_EQ(engine->CreateSubmixVoice(&submix, 8, ENGINE_SAMPLE_RATE, 0, 1, nullptr, &chain),
                  S_OK);
        XAUDIO2_SEND_DESCRIPTOR send{0, submix};
        XAUDIO2_VOICE_SENDS sends{1, &send};
        const WAVEFORMATEX format = pcm16(2, 24000);
        IXAudio2SourceVoice* source = nullptr;
        ASSERT_EQ(engine->CreateSourceVoice(&source, &format, 0, 2.0f, nullptr, &sends), S_OK);
        EXPECT_EQ(hooks::liveEngines(), 1);
        EXPECT_EQ(hooks::liveVoices(), 3);
        EXPECT_EQ(hooks::liveEffects(), 1);
        // The submix and the source still exist, so the call has no effect and the count stays at
        // three.
        master->DestroyVoice();  // refused while other voices exist
        EXPECT_EQ(hooks::liveVoices(), 3);
        // No voice was destroyed by hand, so this call alone has to take down the source, the
        // submix with its effect, and the mastering voice.
        engine->Release();
    }
    EXPECT_EQ(hooks::liveEngines(), 0);
    EXPECT_EQ(hooks::liveVoices(), 0);
    EXPECT_EQ(hooks::liveEffects(), 0);
    // Back to the test's own reference, with the effect unlocked exactly once.
    EXPECT_EQ(effect.refs.load(), 1);
    EXPECT_EQ(effect.unlocks, 1);
    win32::CoUninitialize();
}

}  // namespace x1_engine_test
