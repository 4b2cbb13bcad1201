// The built-in volume meter and reverb: COM creation, formats, levels, the reverb's silence
// and tail, and the I3DL2 conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/win32/com.h"
#include "platform/xaudio2/builtin_effects.h"
#include "platform/xaudio2/xaudio2.h"
#include "platform/xaudio2/xaudio2_test_support.h"

namespace x3_effects_test {
namespace {

using namespace xaudio2;

// Creates the volume meter and the reverb as COM objects and drives them the way an audio engine
// does: set parameters, lock with formats, process one shared buffer in place, unlock, release.
// Format negotiation, levels, tails and parameter clamping are checked on the bare effects, and a
// last test repeats the reverb checks inside a real engine graph. The fixture compares the numbers
// of live effects and task memory blocks before and after each test, so every reference and every
// returned record must be given back. The reverb presets all pass through the I3DL2 conversion,
// which has a test of its own.
WAVEFORMATEX floatFormat(std::uint16_t channels, std::uint32_t rate = 48000) {
    return xaudio2_test::waveFormat(WAVE_FORMAT_IEEE_FLOAT, channels, rate, 32);
}

WAVEFORMATEXTENSIBLE extensibleFloat(std::uint16_t channels) {
    WAVEFORMATEXTENSIBLE format{};
    format.Format = floatFormat(channels);
    format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    // The bytes that follow the plain WAVEFORMATEX in the extensible record; a reader uses this to
    // know the subformat is there.
    format.Format.cbSize = 22;
    format.Samples.wValidBitsPerSample = 32;
    // 0x3 is front left plus front right; any other channel count leaves the speakers unnamed.
    format.dwChannelMask = channels == 2 ? 0x3 : 0;
    format.SubFormat = KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
    return format;
}

// COM on the test's thread and the classes registered; checks nothing is left alive.
class BuiltinEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED)));
        // Taken as a baseline instead of assuming zero, so objects left from elsewhere in the
        // process do not fail this test.
        m_liveBefore = builtin_effect_hooks::liveEffects();
        m_blocksBefore = win32::com_hooks::liveTaskBlocks();
    }
    void TearDown() override {
        win32::com_hooks::reset();
        // Compared while COM is still up. A higher count means the test missed a Release or a
        // CoTaskMemFree.
        EXPECT_EQ(builtin_effect_hooks::liveEffects(), m_liveBefore);
        EXPECT_EQ(win32::com_hooks::liveTaskBlocks(), m_blocksBefore);
        win32::CoUninitialize();
    }

    // Hands the caller one reference to release. A failed creation is recorded but does not stop
    // the test, so callers assert that the pointer is not null.
    static IXAPO* create(const win32::CLSID& clsid) {
        void* object = nullptr;
        EXPECT_EQ(win32::CoCreateInstance(clsid, nullptr, win32::CLSCTX_INPROC_SERVER, IID_IXAPO,
                                          &object),
                  win32::S_OK);
        return static_cast<IXAPO*>(object);
    }
    // QueryInterface adds a reference, so the result needs its own Release besides the effect's.
    static IXAPOParameters* parametersOf(IXAPO* effect) {
        void* object = nullptr;
        EXPECT_EQ(effect->QueryInterface(IID_IXAPOParameters, &object), win32::S_OK);
        return static_cast<IXAPOParameters*>(object);
    }
    // The formats and both parameter records are locals that end with this call, so an effect has
    // to take what it needs from them during the lock and keep no pointers.
    static HRESULT lock(IXAPO* effect, std::uint16_t in, std::uint16_t out,
                        std::uint32_t frames = 480) {
        const WAVEFORMATEX inFormat = floatFormat(in);
        const WAVEFORMATEX outFormat = floatFormat(out);
        const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS input{&inFormat, frames};
        const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS output{&outFormat, frames};
        return effect->LockForProcess(1, &input, 1, &output);
    }
    // One pass in place over `buffer`; answers the output's flags.
    static XAPO_BUFFER_FLAGS process(IXAPO* effect, std::vector<float>& buffer,
                                     std::uint32_t frames, bool valid, bool enabled = true) {
        // Input and output name the same memory, so `buffer` must have room for the wider of the
        // two sides: a reverb from 2 to 6 channels needs 6 floats per frame even though its input
        // fills only 2.
        XAPO_PROCESS_BUFFER_PARAMETERS input{
            buffer.data(), valid ? XAPO_BUFFER_VALID : XAPO_BUFFER_SILENT, frames};
        // The output starts as a copy of the input, flags included, so flags that differ from the
        // input's were written by the effect.
        XAPO_PROCESS_BUFFER_PARAMETERS output = input;
        effect->Process(1, &input, 1, &output, enabled ? 1 : 0);
        EXPECT_EQ(output.ValidFrameCount, frames);
        return output.BufferFlags;
    }

private:
    // The counts of live effects and of task memory blocks when SetUp ran; TearDown expects both
    // again.
    long m_liveBefore = 0;
    long m_blocksBefore = 0;
};

TEST_F(BuiltinEffectsTest, ComObjectsAnswerTheirInterfacesAndGoWithTheLastRelease) {
    // Both classes go through the same steps, since the interfaces and the counting should not
    // depend on which effect it is.
    for (const win32::CLSID* clsid : {&CLSID_AudioVolumeMeter, &CLSID_AudioReverb}) {
        const long before = builtin_effect_hooks::liveEffects();
        IXAPO* effect = create(*clsid);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(builtin_effect_hooks::liveEffects(), before + 1);

        void* unknown = nullptr;
        ASSERT_EQ(effect->QueryInterface(win32::IID_IUnknown, &unknown), win32::S_OK);
        // COM tells objects apart by their IUnknown pointer; here it is the same address as the
        // IXAPO one.
        EXPECT_EQ(unknown, static_cast<void*>(effect));
        IXAPOParameters* parameters = parametersOf(effect);
        ASSERT_NE(parameters, nullptr);
        // Starts out non-null so that the failed query can be seen to clear it.
        void* other = &unknown;
        EXPECT_EQ(effect->QueryInterface(win32::GUID{1, 2, 3, {}}, &other), win32::E_NOINTERFACE);
        EXPECT_EQ(other, nullptr);

        XAPO_REGISTRATION_PROPERTIES* properties = nullptr;
        ASSERT_EQ(effect->GetRegistrationProperties(&properties), win32::S_OK);
        EXPECT_TRUE(properties->clsid == *clsid);
        EXPECT_EQ(properties->MaxInputBufferCount, 1u);
        EXPECT_EQ(properties->MaxOutputBufferCount, 1u);
        EXPECT_NE(properties->FriendlyName[0], u'\0');
        // The record comes from the task allocator and belongs to the caller.
        win32::CoTaskMemFree(properties);
        // The hook stays on until it is turned off again, so it covers just the one call.
        win32::com_hooks::setTaskAllocatorFails(true);
        EXPECT_EQ(effect->GetRegistrationProperties(&properties), win32::E_OUTOFMEMORY);
        win32::com_hooks::setTaskAllocatorFails(false);

        // Three references: the creation, IUnknown and IXAPOParameters.
        EXPECT_EQ(parameters->Release(), 2u);
        EXPECT_EQ(static_cast<win32::IUnknown*>(unknown)->Release(), 1u);
        EXPECT_EQ(builtin_effect_hooks::liveEffects(), before + 1);
        // The last reference. The live count still included the effect one line up, which shows
        // that the two earlier releases did not destroy it.
        EXPECT_EQ(effect->Release(), 0u);
        EXPECT_EQ(builtin_effect_hooks::liveEffects(), before);
    }
}

TEST_F(BuiltinEffectsTest, FormatNegotiationAcceptsFloatAndSuggestsTheNearest) {
    IXAPO* meter = create(CLSID_AudioVolumeMeter);
    IXAPO* reverb = create(CLSID_AudioReverb);
    ASSERT_NE(meter, nullptr);
    ASSERT_NE(reverb, nullptr);
    const WAVEFORMATEXTENSIBLE extensible = extensibleFloat(2);
    WAVEFORMATEX noChannels = floatFormat(2);
    noChannels.nChannels = 0;
    // Stereo 32-bit float needs 2 * 4 = 8 bytes a frame, so 4 contradicts the format's other
    // fields.
    WAVEFORMATEX badAlign = floatFormat(2);
    badAlign.nBlockAlign = 4;
    struct Case {
        const char* name;
        IXAPO* effect;
        bool input;  // asks IsInputFormatSupported, else IsOutputFormatSupported
        // The format already settled on the opposite side of the effect, which the requested one
        // has to go with.
        WAVEFORMATEX other;
        WAVEFORMATEX requested;
        const WAVEFORMATEX* requestedRecord;  // when not the plain one above
        HRESULT result;
        std::uint16_t suggestedChannels;  // 0: no suggestion
        std::uint32_t suggestedRate;
    };
    // The meter needs equal channels and rate on both sides, so its suggestion follows the other
    // side: stereo asked against 6 channels suggests 6, and 44100 against 48000 suggests 48000.
    // The reverb has limits per side, so 3 inputs suggest 2 and 9 outputs suggest 8. A record with
    // no channels, or an unusable other side, is an invalid argument and gets no suggestion.
    const Case cases[] = {
        {"meter float stereo", meter, true, floatFormat(2), floatFormat(2), nullptr, win32::S_OK, 0,
         0},
        {"meter extensible float", meter, true, floatFormat(2), WAVEFORMATEX{}, &extensible.Format,
         win32::S_OK, 0, 0},
        {"meter 16-bit input", meter, true, floatFormat(2), xaudio2_test::pcm16(2, 48000), nullptr,
         XAPO_E_FORMAT_UNSUPPORTED, 2, 48000},
        {"meter channels differ", meter, true, floatFormat(6), floatFormat(2), nullptr,
         XAPO_E_FORMAT_UNSUPPORTED, 6, 48000},
        {"meter rate differs", meter, false, floatFormat(2), floatFormat(2, 44100), nullptr,
         XAPO_E_FORMAT_UNSUPPORTED, 2, 48000},
        {"meter bad block align", meter, true, floatFormat(2), badAlign, nullptr,
         XAPO_E_FORMAT_UNSUPPORTED, 2, 48000},
        {"meter no channels", meter, true, floatFormat(2), noChannels, nullptr, win32::E_INVALIDARG,
         0, 0},
        {"meter other side 16-bit", meter, false, xaudio2_test::pcm16(2, 48000), floatFormat(2),
         nullptr, win32::E_INVALIDARG, 0, 0},
        {"reverb 2 in, 6 out", reverb, true, floatFormat(6), floatFormat(2), nullptr, win32::S_OK,
         0, 0},
        {"reverb 1 in, 2 out", reverb, false, floatFormat(1), floatFormat(2), nullptr, win32::S_OK,
         0, 0},
        {"reverb 3 in", reverb, true, floatFormat(6), floatFormat(3), nullptr,
         XAPO_E_FORMAT_UNSUPPORTED, 2, 48000},
        {"reverb 9 out", reverb, false, floatFormat(2), floatFormat(9), nullptr,
         XAPO_E_FORMAT_UNSUPPORTED, 8, 48000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extensible record is longer than WAVEFORMATEX, so it goes by pointer; copying it
        // into the plain field would cut off its subformat.
        const WAVEFORMATEX* requested = c.requestedRecord ? c.requestedRecord : &c.requested;
        // The suggestion is optional: with nowhere to put it, the answer must be the same.
        EXPECT_EQ(c.input ? c.effect->IsInputFormatSupported(&c.other, requested, nullptr)
                          : c.effect->IsOutputFormatSupported(&c.other, requested, nullptr),
                  c.result);
        // Points at a real record beforehand, so a call that left the pointer alone would fail the
        // null check below.
        WAVEFORMATEX* suggestion = &noChannels;  // cleared by the call
        EXPECT_EQ(c.input ? c.effect->IsInputFormatSupported(&c.other, requested, &suggestion)
                          : c.effect->IsOutputFormatSupported(&c.other, requested, &suggestion),
                  c.result);
        if (c.suggestedChannels == 0) {
            EXPECT_EQ(suggestion, nullptr);
            continue;
        }
        ASSERT_NE(suggestion, nullptr);
        const WAVEFORMATEX expected = floatFormat(c.suggestedChannels, c.suggestedRate);
        EXPECT_EQ(std::memcmp(suggestion, &expected, sizeof expected), 0);
        // The suggestion is the caller's to free; a missed one would show in TearDown's block
        // count.
        win32::CoTaskMemFree(suggestion);
    }
    WAVEFORMATEX* suggestion = nullptr;
    const WAVEFORMATEX pcm = xaudio2_test::pcm16(2, 48000);
    const WAVEFORMATEX stereo = floatFormat(2);
    win32::com_hooks::setTaskAllocatorFails(true);
    // The same request without memory for its suggestion: the allocation failure replaces
    // XAPO_E_FORMAT_UNSUPPORTED.
    EXPECT_EQ(meter->IsInputFormatSupported(&stereo, &pcm, &suggestion), win32::E_OUTOFMEMORY);
    EXPECT_EQ(suggestion, nullptr);
    win32::com_hooks::setTaskAllocatorFails(false);

    // The lock takes what negotiation accepts, nothing else.
    EXPECT_EQ(lock(meter, 2, 2), win32::S_OK);
    EXPECT_EQ(lock(meter, 2, 6), win32::E_INVALIDARG);
    // Both sides agree here, so it is the channel count itself that is refused.
    EXPECT_EQ(lock(meter, 65, 65), win32::E_INVALIDARG);
    EXPECT_EQ(lock(meter, 2, 2, 0), win32::E_INVALIDARG);
    EXPECT_EQ(lock(reverb, 2, 6), win32::S_OK);
    EXPECT_EQ(lock(reverb, 3, 6), win32::E_INVALIDARG);
    EXPECT_EQ(lock(reverb, 2, 9), win32::E_INVALIDARG);
    // One unlock for each effect, matching the one lock that each of them accepted.
    meter->UnlockForProcess();
    reverb->UnlockForProcess();
    meter->Release();
    reverb->Release();
}

TEST_F(BuiltinEffectsTest, MeterReportsPeakAndRmsOfTheLastPassAndLeavesTheAudio) {
    IXAPO* meter = create(CLSID_AudioVolumeMeter);
    ASSERT_NE(meter, nullptr);
    IXAPOParameters* parameters = parametersOf(meter);
    ASSERT_EQ(lock(meter, 3, 3), win32::S_OK);

    // Channel 0 alternates +-1; channel 1 is -0.8 every fourth frame, else 0.2; channel 2 is 0.
    constexpr std::uint32_t kFrames = 480;
    std::vector<float> buffer(kFrames * 3);
    for (std::uint32_t f = 0; f < kFrames; ++f) {
        buffer[f * 3 + 0] = f % 2 == 0 ? 1.0f : -1.0f;
        buffer[f * 3 + 1] = f % 4 == 0 ? -0.8f : 0.2f;
        buffer[f * 3 + 2] = 0.0f;
    }
    // Kept to show that the meter only reads: it runs in place, so a write would change the audio
    // passing through.
    const std::vector<float> original = buffer;
    EXPECT_EQ(process(meter, buffer, kFrames, true), XAPO_BUFFER_VALID);
    EXPECT_EQ(buffer, original);

    VolumeMeterLevels levels{};
    parameters->GetParameters(&levels, sizeof levels);
    EXPECT_EQ(levels.ChannelCount, 3u);
    EXPECT_FLOAT_EQ(levels.PeakLevels[0], 1.0f);
    EXPECT_FLOAT_EQ(levels.RMSLevels[0], 1.0f);
    // The peak is taken from the absolute value, so -0.8 outranks the more frequent 0.2.
    EXPECT_FLOAT_EQ(levels.PeakLevels[1], 0.8f);
    // Every four frames hold one 0.64 and three 0.04 as squares: 0.76 / 4 = 0.19, whose root is
    // about 0.436.
    EXPECT_FLOAT_EQ(levels.RMSLevels[1], static_cast<float>(std::sqrt((0.64 + 3 * 0.04) / 4)));
    EXPECT_EQ(levels.PeakLevels[2], 0.0f);
    EXPECT_EQ(levels.RMSLevels[2], 0.0f);
    EXPECT_EQ(levels.PeakLevels[3], 0.0f);

    // A shorter valid part is measured alone: the first 2 frames of channel 1 are -0.8, 0.2.
    process(meter, buffer, 2, true);
    parameters->GetParameters(&levels, sizeof levels);
    EXPECT_FLOAT_EQ(levels.RMSLevels[1], static_cast<float>(std::sqrt((0.64 + 0.04) / 2)));

    // A silent buffer and a disabled meter report zeros; a wrong size writes nothing.
    for (const bool enabled : {true, false}) {
        // An audible pass comes first, so the zeros read afterwards cannot be left from an earlier
        // turn.
        process(meter, buffer, kFrames, true);
        // The flags are crossed on purpose: the enabled meter gets a silent buffer, the disabled
        // one gets real audio. Each hands on the flag it was given, so a disabled meter still lets
        // the audio through.
        EXPECT_EQ(process(meter, buffer, kFrames, !enabled, enabled),
                  enabled ? XAPO_BUFFER_SILENT : XAPO_BUFFER_VALID);
        parameters->GetParameters(&levels, sizeof levels);
        EXPECT_EQ(levels.PeakLevels[0], 0.0f);
        EXPECT_EQ(levels.RMSLevels[0], 0.0f);
    }
    VolumeMeterLevels untouched{};
    untouched.ChannelCount = 99;
    // One byte short of the record. The 99 survives only if the size is checked before anything is
    // written.
    parameters->GetParameters(&untouched, sizeof untouched - 1);
    EXPECT_EQ(untouched.ChannelCount, 99u);

    meter->UnlockForProcess();
    parameters->Release();
    meter->Release();
}

// An audible setting. Levels are in hundredths of a decibel, so a Room of -1000 is -10 dB; delays
// and decay are in seconds. Members not set stay zero.
ReverbParameters presetHall() {
    ReverbI3DL2Parameters hall{};
    hall.WetDryMix = 100.0f;
    hall.Room = -1000;
    hall.RoomHF = -500;
    hall.DecayTime = 1.5f;
    hall.DecayHFRatio = 0.6f;
    hall.Reflections = -300;
    hall.ReflectionsDelay = 0.02f;
    hall.Reverb = 200;
    hall.ReverbDelay = 0.03f;
    hall.Diffusion = 100.0f;
    hall.Density = 100.0f;
    hall.HFReference = 5000.0f;
    ReverbParameters native{};
    ReverbConvertI3DL2ToNative(&hall, &native);
    return native;
}

// The floor the sound library starts with, through the conversion.
ReverbParameters presetFloor() {
    ReverbI3DL2Parameters floor{};
    floor.WetDryMix = 100.0f;
    // The bottom of the range, -100 dB. Reflections at -9400 sit slightly above it, so silence
    // here depends on the room level being treated as off and not merely as very quiet.
    floor.Room = -10000;
    floor.DecayTime = 1.0f;
    floor.DecayHFRatio = 0.3f;
    floor.Reflections = -9400;
    floor.ReflectionsDelay = 0.02f;
    floor.Reverb = -10000;
    floor.ReverbDelay = 0.04f;
    floor.Diffusion = 100.0f;
    floor.Density = 100.0f;
    floor.HFReference = 5000.0f;
    ReverbParameters native{};
    ReverbConvertI3DL2ToNative(&floor, &native);
    return native;
}

// Compares more strictly than ==: -0.0f equals 0.0f as a float, but its bits are 0x80000000, so a
// negative zero still counts as a nonzero sample.
std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Passes of the reverb, 2 in and 6 out in place: a burst of noise in the first pass, then
// silent buffers; answers every output sample.
std::vector<float> runReverb(IXAPO* reverb, const ReverbParameters* parameters, int passes,
                             bool enabled = true) {
    IXAPOParameters* set = nullptr;
    EXPECT_EQ(reverb->QueryInterface(IID_IXAPOParameters, reinterpret_cast<void**>(&set)),
              win32::S_OK);
    // With null the reverb runs on the values it was created with.
    if (parameters != nullptr) set->SetParameters(parameters, sizeof *parameters);
    set->Release();
    const WAVEFORMATEX in = floatFormat(2);
    const WAVEFORMATEX out = floatFormat(6);
    const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS input{&in, 480};
    const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS output{&out, 480};
    EXPECT_EQ(reverb->LockForProcess(1, &input, 1, &output), win32::S_OK);
    std::vector<float> all;
    std::vector<float> buffer(480 * 6);
    // A fixed seed gives every call the same noise, so two runs can be compared byte for byte.
    std::uint32_t seed = 12345;
    for (int pass = 0; pass < passes; ++pass) {
        // Refilled before each pass, as the one before left its output here. In the first pass the
        // noise covers only the first 960 floats, so reading beyond the two input channels would
        // also bring in this huge value.
        std::fill(buffer.begin(), buffer.end(), 1e30f);  // what a silent buffer must not read
        if (pass == 0) {
            for (std::uint32_t i = 0; i < 480 * 2; ++i) {
                // A linear congruential step that wraps at 32 bits by unsigned arithmetic. The
                // upper half of the seed becomes a value from -1 to 1 in steps of 0.001: 3000 %
                // 2001 - 1000 = -1 gives -0.001.
                seed = seed * 1103515245u + 12345u;
                buffer[i] =
                    static_cast<float>(static_cast<int>(seed >> 16) % 2001 - 1000) / 1000.0f;
            }
        }
        XAPO_PROCESS_BUFFER_PARAMETERS inBuffer{
            buffer.data(), pass == 0 ? XAPO_BUFFER_VALID : XAPO_BUFFER_SILENT, 480};
        XAPO_PROCESS_BUFFER_PARAMETERS outBuffer = inBuffer;
        reverb->Process(1, &inBuffer, 1, &outBuffer, enabled ? 1 : 0);
        EXPECT_EQ(outBuffer.ValidFrameCount, 480u);
        // Keeps all six channels interleaved, 480 * 6 = 2880 floats a pass, which is the layout
        // the energy sums in the tests index.
        all.insert(all.end(), buffer.begin(), buffer.end());
    }
    reverb->UnlockForProcess();
    return all;
}

TEST_F(BuiltinEffectsTest, ReverbAtTheFloorGivesExactZeros) {
    // The room level scales everything, so it alone at the floor must silence an otherwise audible
    // hall. The next case leaves the room up and turns off both parts it feeds.
    ReverbParameters roomAtFloor = presetHall();
    roomAtFloor.RoomLevel = -10000.0f;
    ReverbParameters partsAtFloor = presetHall();
    partsAtFloor.ReflectionsLevel = -10000.0f;
    partsAtFloor.ReverbLevel = -10000.0f;
    const ReverbParameters startValues = presetFloor();
    const struct {
        const char* name;
        const ReverbParameters* parameters;
    } cases[] = {{"defaults", nullptr},
                 {"start values", &startValues},
                 {"room at floor", &roomAtFloor},
                 {"reflections and reverb at floor", &partsAtFloor}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IXAPO* reverb = create(CLSID_AudioReverb);
        ASSERT_NE(reverb, nullptr);
        // 30 passes of 10 ms are 0.3 s, well past the hall's delays of 0.02 s and 0.03 s, so late
        // output would be seen too.
        const std::vector<float> out = runReverb(reverb, c.parameters, 30);
        reverb->Release();
        std::size_t nonzero = 0;
        for (float sample : out) nonzero += bitsOf(sample) != 0 ? 1 : 0;
        EXPECT_EQ(nonzero, 0u);
    }
}

TEST_F(BuiltinEffectsTest, ReverbTailIsTheSameOnEveryRunAndDecays) {
    const ReverbParameters hall = presetHall();
    // Two separate objects, so equal output also shows that nothing carries over from one instance
    // to another.
    IXAPO* first = create(CLSID_AudioReverb);
    IXAPO* second = create(CLSID_AudioReverb);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const std::vector<float> a = runReverb(first, &hall, 150);
    const std::vector<float> b = runReverb(second, &hall, 150);
    ASSERT_EQ(a.size(), b.size());
    // Compares bytes, so even a difference in the last bit of one sample fails.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);

    // Energy per channel over passes [from, to); centre and LFE of 5.1 stay silent.
    auto energy = [&](int from, int to, int channel) {
        double sum = 0.0;
        // Starts at the first sample of pass `from` and steps one 6-channel frame at a time;
        // `channel` picks the sample inside the frame.
        for (std::size_t i = std::size_t(from) * 480 * 6; i < std::size_t(to) * 480 * 6; i += 6) {
            sum += double(a[i + channel]) * a[i + channel];
        }
        return sum;
    };
    for (int channel : {0, 1, 4, 5}) {
        SCOPED_TRACE(channel);
        EXPECT_GT(energy(10, 40, channel), 0.0);  // the tail after the burst
        // The windows lie about 1.1 s apart. A decay time of 1.5 s means 60 dB in that time, so
        // some 44 dB should be gone, while a hundredth of the energy is only 20 dB. The wide
        // margin leaves room for an uneven tail.
        EXPECT_LT(energy(120, 150, channel), energy(10, 40, channel) * 0.01);  // falls off
    }
    EXPECT_EQ(energy(0, 150, 2), 0.0);
    EXPECT_EQ(energy(0, 150, 3), 0.0);
    // Left and right tails differ; the rear pair repeats the front pair.
    EXPECT_NE(energy(10, 40, 0), energy(10, 40, 1));
    // Exact equality is fair here, because the rear samples are copies of the front ones and are
    // summed in the same order.
    EXPECT_EQ(energy(0, 150, 0), energy(0, 150, 4));

    first->Release();
    second->Release();
}

TEST_F(BuiltinEffectsTest, DisabledReverbSpreadsTheDryInputInPlace) {
    IXAPO* reverb = create(CLSID_AudioReverb);
    ASSERT_NE(reverb, nullptr);
    ASSERT_EQ(lock(reverb, 2, 6, 8), win32::S_OK);
    // The 8 input frames take the first 16 floats and the output takes all 48. Output frame 0
    // covers floats 0 to 5, where input frames 1 and 2 still lie, so spreading from the front
    // would destroy input not yet read. The distinct values per frame make that visible.
    std::vector<float> buffer(8 * 6, -7.0f);
    for (int f = 0; f < 8; ++f) {
        buffer[f * 2] = 1.0f + f;
        buffer[f * 2 + 1] = -1.0f - f;
    }
    EXPECT_EQ(process(reverb, buffer, 8, true, false), XAPO_BUFFER_VALID);
    for (int f = 0; f < 8; ++f) {
        SCOPED_TRACE(f);
        // Front pair, centre, LFE, rear pair: the dry stereo goes to both pairs, and the middle
        // two must be written as zeros over what was there.
        const float* frame = &buffer[f * 6];
        EXPECT_EQ(frame[0], 1.0f + f);
        EXPECT_EQ(frame[1], -1.0f - f);
        EXPECT_EQ(frame[2], 0.0f);
        EXPECT_EQ(frame[3], 0.0f);
        EXPECT_EQ(frame[4], 1.0f + f);
        EXPECT_EQ(frame[5], -1.0f - f);
    }
    reverb->UnlockForProcess();

    // Mono in, stereo out: both outputs carry the one input.
    ASSERT_EQ(lock(reverb, 1, 2, 4), win32::S_OK);
    // Four mono samples followed by filler that the stereo output must overwrite.
    std::vector<float> mono = {0.5f, -0.25f, 0.125f, 1.0f, 9.0f, 9.0f, 9.0f, 9.0f};
    process(reverb, mono, 4, true, false);
    EXPECT_EQ(mono, (std::vector<float>{0.5f, 0.5f, -0.25f, -0.25f, 0.125f, 0.125f, 1.0f, 1.0f}));
    reverb->UnlockForProcess();
    reverb->Release();
}

TEST_F(BuiltinEffectsTest, ResetOrADisabledPassForgetsTheTail) {
    IXAPO* reverb = create(CLSID_AudioReverb);
    ASSERT_NE(reverb, nullptr);
    IXAPOParameters* parameters = parametersOf(reverb);
    const ReverbParameters hall = presetHall();
    parameters->SetParameters(&hall, sizeof hall);
    ASSERT_EQ(lock(reverb, 2, 6), win32::S_OK);
    // Filled with 3.0 so that zeros in the result must have been written by the reverb, not found
    // there.
    std::vector<float> buffer(480 * 6, 3.0f);
    // Silence into a reverb that holds nothing is a silent buffer of zeros.
    EXPECT_EQ(process(reverb, buffer, 480, false), XAPO_BUFFER_SILENT);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0.0f), std::ptrdiff_t(buffer.size()));
    // Sends a click of one frame, runs `forget`, then adds up the energy of 20 silent passes. The
    // click's own pass is not counted, so any energy comes from what the reverb still held.
    auto tailAfter = [&](auto forget) {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        buffer[0] = 1.0f;
        buffer[1] = -1.0f;
        process(reverb, buffer, 480, true);
        forget();
        double energy = 0.0;
        for (int pass = 0; pass < 20; ++pass) {
            process(reverb, buffer, 480, false);
            for (float sample : buffer) energy += double(sample) * sample;
        }
        return energy;
    };
    // The control: with nothing done in between, the click must leave a tail, or the zeros
    // expected below would prove nothing.
    EXPECT_GT(tailAfter([] {}), 0.0);
    // The tail of a silent pass is real output.
    EXPECT_EQ(process(reverb, buffer, 480, false), XAPO_BUFFER_VALID);
    // The reverb also still holds the tail of the run before, so zero energy means Reset cleared
    // all of it, without an unlock.
    EXPECT_EQ(tailAfter([&] { reverb->Reset(); }), 0.0);
    EXPECT_EQ(process(reverb, buffer, 480, false), XAPO_BUFFER_SILENT);
    // A single disabled pass is enough to clear the reverb; enabling it again does not bring the
    // old tail back.
    EXPECT_EQ(tailAfter([&] { process(reverb, buffer, 480, false, false); }), 0.0);
    reverb->UnlockForProcess();
    parameters->Release();
    reverb->Release();
}

TEST_F(BuiltinEffectsTest, ReverbParametersAreClampedOnArrivalAndReadBack) {
    IXAPO* reverb = create(CLSID_AudioReverb);
    ASSERT_NE(reverb, nullptr);
    IXAPOParameters* parameters = parametersOf(reverb);
    ReverbParameters given = presetHall();
    // One value below its range, one above and one that is no number: they come back as 0.1, 2000
    // and 0. NaN fails every ordered comparison, so a plain min and max may let it through.
    given.DecayTime = 0.0f;
    given.ReverbLevel = 5000.0f;
    given.Diffusion = std::numeric_limits<float>::quiet_NaN();
    parameters->SetParameters(&given, sizeof given);
    ReverbParameters read{};
    parameters->GetParameters(&read, sizeof read);
    EXPECT_EQ(read.DecayTime, 0.1f);
    EXPECT_EQ(read.ReverbLevel, 2000.0f);
    EXPECT_EQ(read.Diffusion, 0.0f);
    // A value within its range is kept exactly, even with bad ones beside it in the record.
    EXPECT_EQ(read.ReflectionsLevel, -300.0f);

    // A record of the wrong size changes nothing; Initialize takes the record too.
    parameters->SetParameters(&given, sizeof given - 4);
    ReverbParameters again{};
    parameters->GetParameters(&again, sizeof again);
    EXPECT_EQ(std::memcmp(&read, &again, sizeof read), 0);
    const ReverbParameters hall = presetHall();
    EXPECT_EQ(reverb->Initialize(&hall, sizeof hall), win32::S_OK);
    // Refused for its size, and the read below still finds the hall set by the call before, so a
    // failed Initialize changes nothing.
    EXPECT_EQ(reverb->Initialize(&hall, 12), win32::E_INVALIDARG);
    parameters->GetParameters(&again, sizeof again);
    EXPECT_EQ(std::memcmp(&hall, &again, sizeof hall), 0);
    parameters->Release();
    reverb->Release();
}

TEST(ReverbConvertI3DL2ToNativeTest, CopiesLevelsExactlyAndClampsToTheDocumentedRanges) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        ReverbI3DL2Parameters in;
        ReverbParameters out;
    };
    // A value outside its range goes to the nearer end: a decay of 30 s becomes 20, and a
    // high-frequency reference of 0 becomes 20 Hz. NaN goes to the lower end, which is 0.1 for the
    // decay ratio and 0 for the reverb delay and density. In range, the integer levels become
    // floats of the same number.
    const Case cases[] = {
        {"in range",
         {100.0f, -1000, -500, 0.0f, 1.5f, 0.6f, 300, 0.02f, 200, 0.03f, 100.0f, 80.0f, 5000.0f},
         {100.0f, -1000.0f, -500.0f, 0.0f, 1.5f, 0.6f, 300.0f, 0.02f, 200.0f, 0.03f, 100.0f, 80.0f,
          5000.0f}},
        {"sound library start",
         {100.0f, -10000, 0, 0.0f, 1.0f, 0.3f, -9400, 0.02f, -10000, 0.04f, 100.0f, 100.0f,
          5000.0f},
         {100.0f, -10000.0f, 0.0f, 0.0f, 1.0f, 0.3f, -9400.0f, 0.02f, -10000.0f, 0.04f, 100.0f,
          100.0f, 5000.0f}},
        {"above the ranges",
         {150.0f, 500, 10, 11.0f, 30.0f, 3.0f, 1500, 0.5f, 2500, 0.2f, 101.0f, 200.0f, 30000.0f},
         {100.0f, 0.0f, 0.0f, 10.0f, 20.0f, 2.0f, 1000.0f, 0.3f, 2000.0f, 0.1f, 100.0f, 100.0f,
          20000.0f}},
        {"below the ranges and NaN",
         {-1.0f, -20000, -20000, -1.0f, 0.0f, nan, -20000, -0.1f, -20000, nan, -5.0f, nan, 0.0f},
         {0.0f, -10000.0f, -10000.0f, 0.0f, 0.1f, 0.1f, -10000.0f, 0.0f, -10000.0f, 0.0f, 0.0f,
          0.0f, 20.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReverbParameters out{};
        ReverbConvertI3DL2ToNative(&c.in, &out);
        EXPECT_EQ(std::memcmp(&out, &c.out, sizeof out), 0);
        // Repeats two fields of the comparison above, because a failed memcmp does not say which
        // value was wrong.
        EXPECT_EQ(out.ReflectionsLevel, c.out.ReflectionsLevel);
        EXPECT_EQ(out.DecayHFRatio, c.out.DecayHFRatio);
    }
    ReverbParameters untouched{};
    // A null source must be tolerated, and the output's zero stays.
    ReverbConvertI3DL2ToNative(nullptr, &untouched);
    EXPECT_EQ(untouched.WetDryMix, 0.0f);
}

// Hosted by the engine as the sound library hosts it: a 2-channel submix whose reverb gives 6
// channels to a 6-channel mastering voice, fed a burst from a mono source.
std::vector<float> engineReverbCapture(const ReverbParameters& parameters) {
    hooks::reset();
    IXAudio2* engine = xaudio2_test::createEngine();
    EXPECT_NE(engine, nullptr);
    if (engine == nullptr) return {};
    std::vector<float> captured;
    IXAudio2MasteringVoice* master = nullptr;
    IXAudio2SubmixVoice* submix = nullptr;
    IXAudio2SourceVoice* source = nullptr;
    void* reverb = nullptr;
    EXPECT_EQ(engine->CreateMasteringVoice(&master, 6, 48000), win32::S_OK);
    EXPECT_EQ(win32::CoCreateInstance(CLSID_AudioReverb, nullptr, win32::CLSCTX_INPROC_SERVER,
                                      win32::IID_IUnknown, &reverb),
              win32::S_OK);
    // The effect starts enabled and gives 6 channels, so the submix takes in 2 channels and sends
    // on 6.
    XAUDIO2_EFFECT_DESCRIPTOR descriptor{static_cast<IUnknown*>(reverb), 1, 6};
    const XAUDIO2_EFFECT_CHAIN chain{1, &descriptor};
    // Stage 1 places the submix after sources and submixes of stage 0. The null send list means
    // the mastering voice.
    EXPECT_EQ(engine->CreateSubmixVoice(&submix, 2, 48000, 0, 1, nullptr, &chain), win32::S_OK);
    // The voice holds its own reference to the effect, so this one is dropped at once and the
    // reverb goes when the engine destroys the voice.
    static_cast<IUnknown*>(reverb)->Release();
    if (submix != nullptr) {
        EXPECT_EQ(submix->SetEffectParameters(0, &parameters, sizeof parameters), win32::S_OK);
        XAUDIO2_SEND_DESCRIPTOR send{0, submix};
        const XAUDIO2_VOICE_SENDS sends{1, &send};
        WAVEFORMATEX format = floatFormat(1);
        // XAudio2 plays submitted audio from the caller's memory, so this vector must stay alive
        // until the passes have been rendered.
        std::vector<float> burst(480);
        for (std::size_t i = 0; i < burst.size(); ++i) burst[i] = (i % 7 == 0) ? 0.5f : -0.1f;
        EXPECT_EQ(engine->CreateSourceVoice(&source, &format, 0, 2.0f, nullptr, &sends),
                  win32::S_OK);
        XAUDIO2_BUFFER buffer{};
        // 480 mono floats are 1920 bytes, one pass of sound. The other 39 passes have no new
        // input, so what they carry is the tail.
        buffer.AudioBytes = static_cast<UINT32>(burst.size() * 4);
        buffer.pAudioData = reinterpret_cast<const std::uint8_t*>(burst.data());
        EXPECT_EQ(source->SubmitSourceBuffer(&buffer), win32::S_OK);
        EXPECT_EQ(source->Start(), win32::S_OK);
        // Capturing is armed before rendering, and the result is read before Release, as it is
        // asked for through the engine.
        hooks::setCapturePasses(engine, 40);
        EXPECT_EQ(renderPasses(engine, 40), 40);
        captured = hooks::capture(engine);
    }
    engine->Release();
    return captured;
}

TEST_F(BuiltinEffectsTest, EngineHostsTheReverbTwoInSixOut) {
    const std::vector<float> floor = engineReverbCapture(presetFloor());
    ASSERT_EQ(floor.size(), 40u * 480 * 6);
    std::size_t nonzero = 0;
    for (float sample : floor) nonzero += bitsOf(sample) != 0 ? 1 : 0;
    // The silence must stay bit-exact through the engine's mixing as well, not just at the
    // effect's own output.
    EXPECT_EQ(nonzero, 0u);

    const std::vector<float> hall = engineReverbCapture(presetHall());
    ASSERT_EQ(hall.size(), floor.size());
    double energy[6] = {};
    // The index modulo 6 is the channel, since the capture is interleaved like the mastering
    // voice's 6-channel output.
    for (std::size_t i = 0; i < hall.size(); ++i) energy[i % 6] += double(hall[i]) * hall[i];
    for (int channel : {0, 1, 4, 5}) EXPECT_GT(energy[channel], 0.0) << channel;
    EXPECT_EQ(energy[2], 0.0);
    EXPECT_EQ(energy[3], 0.0);
    // Both engines are gone by now, so each must have let go of the reverb in its submix.
    EXPECT_EQ(hooks::liveEffects(), 0);
}

}  // namespace
}  // namespace x3_effects_test
