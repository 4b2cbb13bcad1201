// The device core's voice graph as the audio stand-in reads it back: voices, stages, sends,
// effect chains, their first parameters, and the fold-down of the internal channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/com.h"
#include "platform/xaudio2/builtin_effects.h"
#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_filter.h"
#include "sound/msnd/msnd_fx_level_meter.h"
#include "testing/audio_rig.h"

namespace msnd_core_graph_test {

using namespace msnd;
using xaudio2::hooks::VoiceKind;
using xaudio2::hooks::voiceState;

// Starts a device core on a simulated audio device, then reads the resulting voices back through
// test hooks and compares them with expected lists. Voices are identified by their position in
// creation order, so a change in that order shifts the indices used across the tests. The first
// tests check structure and initial effect parameters for several flag and send combinations. The
// later ones check the fold-down matrix, comparing bit patterns for the listed device layouts. The
// helper here leaves parameters other than flags, sends and speakers at zero.
SDeviceCoreParams graphParams(std::uint32_t flags, std::uint8_t sends, std::uint32_t speakers = 8) {
    SDeviceCoreParams p{};
    p.flags = flags;
    p.speakerChannels = speakers;
    p.sendCount = sends;
    return p;
}

// The class of an effect in a chain, by its registration record.
win32::CLSID effectClass(win32::IUnknown* effect) {
    // Stays zeroed if either query fails, so the comparison in expectGraph reports a mismatch
    // instead of crashing.
    win32::CLSID clsid{};
    void* xapo = nullptr;
    if (effect->QueryInterface(xaudio2::IID_IXAPO, &xapo) != win32::S_OK) return clsid;
    auto* object = static_cast<xaudio2::IXAPO*>(xapo);
    xaudio2::XAPO_REGISTRATION_PROPERTIES* properties = nullptr;
    if (object->GetRegistrationProperties(&properties) == win32::S_OK) {
        clsid = properties->clsid;
        // The registration record is allocated for the caller, so it is freed here once the class
        // has been copied out. The Release below balances the QueryInterface.
        win32::CoTaskMemFree(properties);
    }
    object->Release();
    return clsid;
}

// One slot of an effect chain; its position in the vector is the effect index.
struct ExpectedEffect {
    win32::CLSID clsid;
    std::uint32_t outputChannels;
};

// What one voice should look like. The name only labels failure messages.
struct ExpectedVoice {
    const char* name;
    VoiceKind kind;
    std::uint32_t inputChannels;
    std::uint32_t outputChannels;
    std::uint32_t stage;
    int sendTo;  // index in the voice list, -1 none
    std::vector<ExpectedEffect> effects;
};

// Compares the whole graph in order. The size checks are ASSERTs because the loops after them
// index both lists in step.
void expectGraph(const z64test::AudioRig& rig, const std::vector<ExpectedVoice>& expected) {
    const auto voices = xaudio2::hooks::voices(rig.engine());
    ASSERT_EQ(voices.size(), expected.size());
    for (std::size_t i = 0; i < voices.size(); ++i) {
        const ExpectedVoice& e = expected[i];
        const auto state = voiceState(voices[i]);
        EXPECT_EQ(state.kind, e.kind) << e.name;
        EXPECT_EQ(state.inputChannels, e.inputChannels) << e.name;
        EXPECT_EQ(state.outputChannels, e.outputChannels) << e.name;
        EXPECT_EQ(state.sampleRate, 48000u) << e.name;
        EXPECT_EQ(state.stage, e.stage) << e.name;
        // The mastering voice is the end of the graph, so its send list is not examined. Other
        // voices must have exactly one send, or none when sendTo is -1.
        if (e.kind != VoiceKind::Mastering) {
            ASSERT_EQ(state.sends.size(), e.sendTo < 0 ? 0u : 1u) << e.name;
            if (e.sendTo >= 0) {
                EXPECT_EQ(state.sends[0].voice, voices[static_cast<std::size_t>(e.sendTo)])
                    << e.name;
            }
        }
        ASSERT_EQ(state.effects.size(), e.effects.size()) << e.name;
        for (std::size_t k = 0; k < e.effects.size(); ++k) {
            EXPECT_TRUE(effectClass(state.effects[k].effect) == e.effects[k].clsid)
                << e.name << " effect " << k;
            EXPECT_TRUE(state.effects[k].enabled) << e.name << " effect " << k;
            EXPECT_EQ(state.effects[k].outputChannels, e.effects[k].outputChannels)
                << e.name << " effect " << k;
        }
    }
}

// Copies out the last parameter block sent to an effect. T must have exactly the size that was
// sent; otherwise the test is marked as failed and a zeroed value is returned.
template <typename T>
T lastParametersOf(xaudio2::IXAudio2Voice* voice, std::size_t effect) {
    T value{};
    const auto state = voiceState(voice);
    if (effect >= state.effects.size() ||
        state.effects[effect].lastParameters.size() != sizeof(T)) {
        ADD_FAILURE() << "no parameters of size " << sizeof(T) << " at effect " << effect;
        return value;
    }
    std::memcpy(&value, state.effects[effect].lastParameters.data(), sizeof(T));
    return value;
}

// The hooks hold global state, so it is reset on both sides of each test to keep devices and
// voices from leaking into the next.
class DeviceCoreGraph : public ::testing::Test {
protected:
    void SetUp() override { xaudio2::hooks::reset(); }
    void TearDown() override { xaudio2::hooks::reset(); }
};

// The reverb outputs 6 channels, which a send matrix then spreads over the 8 internal ones.
const ExpectedEffect kReverb{xaudio2::CLSID_AudioReverb, 6};
const ExpectedEffect kEq{CLSID_MsndParametricEqualizerAPO, 8};
const ExpectedEffect kMeter{CLSID_MsndLevelMeterAPO, 8};
const ExpectedEffect kLimiter{CLSID_MsndSimpleLimiterAPO, 8};
const ExpectedEffect kDetector{CLSID_MsndLevelDetectorAPO, 1};

// With no sends there is no first send submix, so only reverb A is built, feeding the final submix
// at index 1.
TEST_F(DeviceCoreGraph, PlainGraphWithoutEffectsOrSends) {
    z64test::AudioRig rig(graphParams(0, 0));
    ASSERT_EQ(rig.result(), MSND_OK);
    expectGraph(rig, {{"mastering", VoiceKind::Mastering, 2, 2, 0, -1, {}},
                      {"final", VoiceKind::Submix, 8, 8, 0x0F000000, 0, {}},
                      {"reverb A", VoiceKind::Submix, 2, 6, 0x08000000, 1, {kReverb}}});
}

// Uses the rig's default parameters, which switch on the equaliser, the limiter and the meters, so
// the final submix carries all four effects.
TEST_F(DeviceCoreGraph, GameGraphHasTheMasterChain) {
    z64test::AudioRig rig;
    ASSERT_EQ(rig.result(), MSND_OK);
    expectGraph(rig,
                {{"mastering", VoiceKind::Mastering, 2, 2, 0, -1, {}},
                 {"final", VoiceKind::Submix, 8, 8, 0x0F000000, 0, {kEq, kMeter, kLimiter, kMeter}},
                 {"reverb A", VoiceKind::Submix, 2, 6, 0x08000000, 1, {kReverb}}});
    const auto voices = xaudio2::hooks::voices(rig.engine());
    const auto finalState = voiceState(voices[1]);
    EXPECT_EQ(finalState.volume, 1.0f);

    // The equaliser's four default peaking bands and the neutral limiter, at their positions.
    const auto eq = lastParametersOf<SParamEQParams>(voices[1], 0);
    const float frequencies[kEqBands] = {100.0f, 800.0f, 2000.0f, 10000.0f};
    for (std::uint32_t b = 0; b < kEqBands; ++b) {
        SBiquadParams expected{};
        // The first band, stored as {100, 1, 1}, must arrive as the design for 100 / 48000 =
        // 0.00208 with arguments 0.5 and 1. The comparison is byte for byte, so the core has to
        // compute it in the same way.
        ASSERT_TRUE(designPeaking(expected, frequencies[b] / 48000.0f, 0.5f, 1.0f));
        EXPECT_EQ(std::memcmp(&eq.band[b], &expected, sizeof(expected)), 0) << "band " << b;
    }
    // The limiter is effect 2, after the equaliser at 0 and the first meter at 1.
    const auto limiter = lastParametersOf<SLimiterParams>(voices[1], 2);
    EXPECT_EQ(limiter.slope, 1.0f);
    EXPECT_EQ(limiter.thresholdDb, 0.0f);
    EXPECT_EQ(limiter.attackTime, 0.0f);
    EXPECT_EQ(limiter.releaseTime, 0.0f);
    EXPECT_EQ(limiter.outputGain, 1.0f);
    EXPECT_TRUE(finalState.effects[1].lastParameters.empty()) << "meters take no parameters";
}

// Two sends with the full master chain give seven voices. Both sends feed the final submix, the
// detector feeds nothing, and reverb B feeds send 0 at index 2.
TEST_F(DeviceCoreGraph, SendSubmixesDetectorAndBothReverbVoices) {
    z64test::AudioRig rig(graphParams(0x380000, 2));
    ASSERT_EQ(rig.result(), MSND_OK);
    expectGraph(rig,
                {{"mastering", VoiceKind::Mastering, 2, 2, 0, -1, {}},
                 {"final", VoiceKind::Submix, 8, 8, 0x0F000000, 0, {kEq, kMeter, kLimiter, kMeter}},
                 {"send 0", VoiceKind::Submix, 8, 8, 0x0A000000, 1, {kMeter, kLimiter}},
                 {"send 1", VoiceKind::Submix, 8, 8, 0x0A000000, 1, {kMeter, kLimiter}},
                 {"detector", VoiceKind::Submix, 1, 1, 0x08000000, -1, {kDetector}},
                 {"reverb A", VoiceKind::Submix, 2, 6, 0x08000000, 1, {kReverb}},
                 {"reverb B", VoiceKind::Submix, 2, 6, 0x08000000, 2, {kReverb}}});

    // The send limiter sits after the meter; without meters it is the only effect. The update
    // sends its neutral settings there.
    ASSERT_EQ(rig.core()->update(0), MSND_OK);
    const auto voices = xaudio2::hooks::voices(rig.engine());
    for (std::size_t send : {2u, 3u}) {
        const auto limiter = lastParametersOf<SLimiterParams>(voices[send], 1);
        EXPECT_EQ(limiter.slope, 1.0f);
        EXPECT_EQ(limiter.outputGain, 1.0f);
    }
    // One send without meters: the limiter moves up to effect 0 of the send, and the final submix
    // carries nothing but its own limiter.
    z64test::AudioRig plain(graphParams(DEVICE_FLAG_LIMITER, 1));
    ASSERT_EQ(plain.result(), MSND_OK);
    expectGraph(plain, {{"mastering", VoiceKind::Mastering, 2, 2, 0, -1, {}},
                        {"final", VoiceKind::Submix, 8, 8, 0x0F000000, 0, {kLimiter}},
                        {"send 0", VoiceKind::Submix, 8, 8, 0x0A000000, 1, {kLimiter}},
                        {"detector", VoiceKind::Submix, 1, 1, 0x08000000, -1, {kDetector}},
                        {"reverb A", VoiceKind::Submix, 2, 6, 0x08000000, 1, {kReverb}},
                        {"reverb B", VoiceKind::Submix, 2, 6, 0x08000000, 2, {kReverb}}});
    ASSERT_EQ(plain.core()->update(0), MSND_OK);
    EXPECT_EQ(lastParametersOf<SLimiterParams>(xaudio2::hooks::voices(plain.engine())[2], 0).slope,
              1.0f);
}

// With one send the order is mastering, final, send 0, detector, reverb A, reverb B, which puts
// the two reverbs at indices 4 and 5.
TEST_F(DeviceCoreGraph, ReverbVoicesFeedTheFrontAndBackPairsAtTheInitialSetting) {
    z64test::AudioRig rig(graphParams(0x380000, 1));
    ASSERT_EQ(rig.result(), MSND_OK);
    const auto voices = xaudio2::hooks::voices(rig.engine());
    // The initial I3DL2 setting after the public set's conversion.
    xaudio2::ReverbI3DL2Parameters i3dl2{100.0f, -10000, 0,     0.0f,   1.0f,   0.3f,   -9400,
                                         0.02f,  -10000, 0.04f, 100.0f, 100.0f, 5000.0f};
    xaudio2::ReverbParameters expected{};
    xaudio2::ReverbConvertI3DL2ToNative(&i3dl2, &expected);
    for (std::size_t r : {4u, 5u}) {
        const auto state = voiceState(voices[r]);
        ASSERT_EQ(state.sends.size(), 1u);
        const std::vector<float>& m = state.sends[0].matrix;
        ASSERT_EQ(m.size(), 48u);
        // The six reverb outputs map to internal channels 0 to 3, 6 and 7. The side pair, 4 and 5,
        // gets nothing.
        const std::uint32_t targets[6] = {0, 1, 2, 3, 6, 7};
        for (std::uint32_t out = 0; out < 6; ++out) {
            for (std::uint32_t internal = 0; internal < 8; ++internal) {
                // The matrix has one row of 6 sources for each internal channel. Reverb output 4
                // into internal channel 6 is therefore found at 6 * 6 + 4 = 40.
                EXPECT_EQ(m[internal * 6 + out], internal == targets[out] ? 1.0f : 0.0f)
                    << "voice " << r << " output " << out << " to " << internal;
            }
        }
        EXPECT_EQ(state.channelVolumes, std::vector<float>(6, 0.8f)) << "level 1.0 gives 0.8";
        const auto native = lastParametersOf<xaudio2::ReverbParameters>(voices[r], 0);
        EXPECT_EQ(std::memcmp(&native, &expected, sizeof(native)), 0) << "voice " << r;
    }
}

// ---- Fold-down of the eight internal channels ----

// Internal channels and the fold factor.
enum : std::uint32_t { FL, FR, C, LFE, SL, SR, BL, BR };
// The bit pattern of 0.707f. Matching bits rather than using a tolerance means a factor such as
// 0.7071 fails.
constexpr std::uint32_t kFoldBits = 0x3F34FDF4;

// One internal channel that contributes to an output.
struct Source {
    std::uint32_t internal;
    bool folded;  // at the fold factor rather than at full level
};

// One device and speaker setting with the matrix it should produce. Rows beyond the end of outputs
// are expected to be all zero.
struct DownmixCase {
    std::uint32_t deviceChannels;
    std::uint32_t mask;
    std::uint32_t speakers;
    std::vector<std::vector<Source>> outputs;  // per output channel; missing ones are silent
};

// LFE appears in neither row, so the stereo fold must leave it out.
const std::vector<std::vector<Source>> kStereoFold = {
    {{FL, false}, {C, true}, {SL, true}, {BL, true}},
    {{FR, false}, {C, true}, {SR, true}, {BR, true}}};

TEST_F(DeviceCoreGraph, DownmixFollowsTheDeviceMask) {
    std::vector<std::vector<Source>> stereoAndLfe = kStereoFold;
    // The three-channel layout is the stereo fold plus an output that carries LFE alone.
    stereoAndLfe.push_back({{LFE, false}});
    const std::vector<std::vector<Source>> quad = {{{FL, false}, {C, true}},
                                                   {{FR, false}, {C, true}},
                                                   {{SL, false}, {BL, false}},
                                                   {{SR, false}, {BR, false}}};
    const std::vector<std::vector<Source>> five = {{{FL, false}},
                                                   {{FR, false}},
                                                   {{C, false}},
                                                   {{SL, false}, {BL, false}},
                                                   {{SR, false}, {BR, false}}};
    const std::vector<std::vector<Source>> six = {{{FL, false}},
                                                  {{FR, false}},
                                                  {{C, false}},
                                                  {{LFE, false}},
                                                  {{SL, false}, {BL, false}},
                                                  {{SR, false}, {BR, false}}};
    // The empty fifth row expects output 4 to be silent, with the surrounds on outputs 5 and 6.
    const std::vector<std::vector<Source>> seven = {{{FL, false}},
                                                    {{FR, false}},
                                                    {{C, false}},
                                                    {{LFE, false}},
                                                    {},
                                                    {{SL, false}, {BL, false}},
                                                    {{SR, false}, {BR, false}}};
    // Back channels come before side channels on the device, the reverse of the internal order.
    const std::vector<std::vector<Source>> eight = {{{FL, false}},  {{FR, false}}, {{C, false}},
                                                    {{LFE, false}}, {{BL, false}}, {{BR, false}},
                                                    {{SL, false}},  {{SR, false}}};
    // The layout is the smaller of speakers and device channels, then dropped to 2 if the mask
    // does not fit. For {8, 0x63F, 6} that is min(6, 8) = 6, whose masks are 0x60F and 0x3F, so
    // the stereo fold applies and outputs 2 to 7 are silent.
    const DownmixCase cases[] = {
        {2, 0x3, 8, kStereoFold},
        {2, 0x3, 2, kStereoFold},
        {3, 0x0B, 8, stereoAndLfe},
        {4, 0x33, 8, quad},
        {4, 0x603, 8, quad},
        {5, 0x607, 8, five},
        {5, 0x37, 8, five},
        {6, 0x60F, 8, six},
        {6, 0x3F, 6, six},
        {7, 0x70F, 8, seven},
        {8, 0x63F, 8, eight},
        {6, 0x63F, 8, kStereoFold},  // a 5.1 device with an unlisted mask
        {8, 0x63F, 6, kStereoFold},  // t = 6 with a mask listed only for 8
        {8, 0x63F, 2, kStereoFold},
        {12, 0x63F, 8, eight},  // more device channels than internal ones
    };
    for (const DownmixCase& c : cases) {
        // The mask is printed in decimal, so 0x63F shows up as 1599 in a failure message.
        const std::string what = std::to_string(c.deviceChannels) + " channels, mask " +
                                 std::to_string(c.mask) + ", speakers " +
                                 std::to_string(c.speakers);
        // Each case gets its own rig, because the device layout is read while the graph is being
        // built.
        z64test::AudioRig rig(
            graphParams(0, 0, c.speakers),
            {{u"dev", u"Device", xaudio2::GlobalDefaultDevice, c.deviceChannels, c.mask}});
        ASSERT_EQ(rig.result(), MSND_OK) << what;
        const auto voices = xaudio2::hooks::voices(rig.engine());
        // Mirrors the core's cap on mastering channels: the 12-channel device is expected to have
        // 8.
        const std::uint32_t outputs = std::min(c.deviceChannels, 8u);
        EXPECT_EQ(voiceState(voices[0]).inputChannels, outputs) << what;
        const auto finalState = voiceState(voices[1]);
        const std::vector<float>& m = finalState.sends.at(0).matrix;
        ASSERT_EQ(m.size(), outputs * 8) << what;
        for (std::uint32_t out = 0; out < outputs; ++out) {
            for (std::uint32_t internal = 0; internal < 8; ++internal) {
                // Starts as positive zero, so a missing source must be exactly 0.0f; a negative
                // zero would fail. 0x3F800000 is the pattern of 1.0f.
                std::uint32_t bits = 0;
                if (out < c.outputs.size()) {
                    for (const Source& s : c.outputs[out]) {
                        if (s.internal == internal) bits = s.folded ? kFoldBits : 0x3F800000;
                    }
                }
                std::uint32_t actual = 0;
                // Rows are outputs and columns are internal channels, 8 to a row. LFE into output
                // 2 is at 2 * 8 + 3 = 19.
                std::memcpy(&actual, &m[out * 8 + internal], sizeof(actual));
                EXPECT_EQ(actual, bits) << what << ": output " << out << " from " << internal;
            }
        }
    }
}

// 0x35 & 0x3 is 0x1, so the core skips its own matrix. Had it applied the four-channel table,
// output 0 would also take the centre channel, and the check for zero at internal channel 2 would
// fail.
TEST_F(DeviceCoreGraph, DeviceWithoutFrontPairKeepsTheDefaultMatrix) {
    // A 4-channel device whose mask lacks front right: channel i feeds channel i.
    z64test::AudioRig rig(graphParams(0, 0),
                          {{u"dev", u"Odd", xaudio2::GlobalDefaultDevice, 4, 0x35}});
    ASSERT_EQ(rig.result(), MSND_OK);
    const auto voices = xaudio2::hooks::voices(rig.engine());
    const auto finalState = voiceState(voices[1]);
    const std::vector<float>& m = finalState.sends.at(0).matrix;
    // 4 outputs times 8 internal channels. Internal channels 4 to 7 have no matching output and
    // must be zero throughout.
    ASSERT_EQ(m.size(), 32u);
    for (std::uint32_t out = 0; out < 4; ++out) {
        for (std::uint32_t internal = 0; internal < 8; ++internal) {
            EXPECT_EQ(m[out * 8 + internal], out == internal ? 1.0f : 0.0f)
                << out << " " << internal;
        }
    }
}

}  // namespace msnd_core_graph_test
