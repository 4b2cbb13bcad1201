// The device core's master-effect operations, read back from the voices of the audio stand-in:
// equaliser bands and parametric settings, master limiter, send limiters with the level
// detector's ducking, and the reverb pair's controls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/xaudio2/builtin_effects.h"
#include "platform/xaudio2/xaudio2.h"
#include "platform/xaudio2/xaudio2_test_support.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_filter.h"
#include "testing/audio_rig.h"

namespace msnd_core_effects_test {

using namespace msnd;
using xaudio2::hooks::voiceState;

// Compares false with everything, itself included, so it slips past range tests that look only for
// values too low or too high.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Chain positions of the final submix with equaliser, limiter and meters.
constexpr std::uint32_t kEqEffect = 0;
// The chain positions hold for graphs built with the rig's own parameters or the default flags of
// withSends. A test that passes other flags cannot rely on them.
constexpr std::uint32_t kLimiterEffect = 2;
// A send submix with meters: the meter, then its limiter.
constexpr std::uint32_t kSendLimiterEffect = 1;

// Starts from the rig's usual parameters and replaces only the flags and the number of send
// submixes. The default flags give a graph with send meters and a level detector; flags of 0 give
// one without equaliser or limiter.
SDeviceCoreParams withSends(std::uint8_t sendCount, std::uint32_t flags = 0x380000) {
    SDeviceCoreParams p = z64test::AudioRig::gameParams();
    p.flags = flags;
    p.sendCount = sendCount;
    return p;
}

// The graph's voices, found through the core's own routing.
struct Graph {
    // Null means that the routing did not lead to such a voice. Tests that depend on the detector,
    // a send or the second reverb voice assert it first.
    xaudio2::IXAudio2Voice* finalSubmix = nullptr;
    xaudio2::IXAudio2Voice* reverbA = nullptr;
    xaudio2::IXAudio2Voice* reverbB = nullptr;
    xaudio2::IXAudio2Voice* detector = nullptr;
    xaudio2::IXAudio2Voice* send0 = nullptr;
};

// Recognises voices by where categories are routed. Category 0 leads to the final submix and then
// the first reverb voice; category 2 has a third destination only when there is a detector;
// category 3 leads to send 0 and the second reverb voice when sends exist. A change to the core's
// routing order must be followed here.
Graph graphOf(CMsndDeviceCore* core) {
    Graph g;
    xaudio2::XAUDIO2_SEND_DESCRIPTOR sends[3] = {};
    core->getOutputRouting(sends, 0);
    g.finalSubmix = sends[0].pOutputVoice;
    g.reverbA = sends[1].pOutputVoice;
    // The array is reused between calls, so the returned count is what tells fresh entries from
    // those left by the previous call.
    if (core->getOutputRouting(sends, 2) == 3) g.detector = sends[2].pOutputVoice;
    // A first destination equal to the final submix means that the category bypasses the sends, so
    // neither send0 nor reverbB can be taken from it.
    if (core->getOutputRouting(sends, 3) == 2 && sends[0].pOutputVoice != g.finalSubmix) {
        g.send0 = sends[0].pOutputVoice;
        g.reverbB = sends[1].pOutputVoice;
    }
    return g;
}

// Returns the parameter block last given to one effect of a voice, read as a T. On a wrong
// position or a size mismatch it records a failure and returns a zeroed value, so the caller's own
// checks still run without reading beyond the data.
template <class T>
T lastParameters(xaudio2::IXAudio2Voice* voice, std::uint32_t effect) {
    // Kept as a local because the bytes reference below points into it.
    const xaudio2::hooks::VoiceState state = voiceState(voice);
    T value{};
    if (effect >= state.effects.size()) {
        // ADD_FAILURE is used because the fatal ASSERT macros need a function that returns void.
        ADD_FAILURE() << "no effect " << effect;
        return value;
    }
    const std::vector<std::uint8_t>& bytes = state.effects[effect].lastParameters;
    EXPECT_EQ(bytes.size(), sizeof(T));
    if (bytes.size() == sizeof(T)) std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
}

// Allows a few units of rounding in the coefficients, since the test works out Q and the frequency
// ratio itself and need not match the core to the last bit. The enabled field must match exactly.
void expectBlocksEqual(const SBiquadParams& actual, const SBiquadParams& expected, int band) {
    EXPECT_EQ(actual.enabled, expected.enabled) << "band " << band;
    EXPECT_FLOAT_EQ(actual.b0, expected.b0) << "band " << band;
    EXPECT_FLOAT_EQ(actual.b1, expected.b1) << "band " << band;
    EXPECT_FLOAT_EQ(actual.b2, expected.b2) << "band " << band;
    EXPECT_FLOAT_EQ(actual.a1n, expected.a1n) << "band " << band;
    EXPECT_FLOAT_EQ(actual.a2n, expected.a2n) << "band " << band;
}

bool sameBytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    return a == b;
}

// ---- Equaliser ----

TEST(DeviceCoreEqualizer, ParametricBandsAreClampedAndDesignedAsPeakingBands) {
    z64test::AudioRig rig;
    ASSERT_EQ(rig.result(), 0);
    const Graph g = graphOf(rig.core());

    struct Case {
        SEqBand given;
        // The expected values imply the accepted ranges: 20 to 20000 for frequency, 0.126 to 7.94
        // for gain and 0.1 to 2 for bandwidth.
        float frequency, gain, bandwidth;  // after clamping
    };
    // The first band lies above all three ranges, the second below all three, the third inside
    // them. The fourth sits exactly on the upper limits and must come through unchanged.
    const Case cases[kEqBands] = {
        {{50000.0f, 100.0f, 5.0f}, 20000.0f, 7.94f, 2.0f},
        {{5.0f, 0.001f, 0.01f}, 20.0f, 0.126f, 0.1f},
        {{1000.0f, 2.0f, 0.5f}, 1000.0f, 2.0f, 0.5f},
        {{20000.0f, 7.94f, 2.0f}, 20000.0f, 7.94f, 2.0f},
    };
    SEqParams params{};
    for (std::uint32_t i = 0; i < kEqBands; ++i) params.band[i] = cases[i].given;
    ASSERT_EQ(rig.core()->setEqualizer(&params, true), MSND_OK);

    const auto sent = lastParameters<SParamEQParams>(g.finalSubmix, kEqEffect);
    for (std::uint32_t i = 0; i < kEqBands; ++i) {
        const Case& c = cases[i];
        // Bandwidth becomes Q with the gain taken into account. For the third band, gain 2 and
        // bandwidth 0.5 give 1 / (2 * 1.414 * 0.5), about 0.707.
        const float q = 1.0f / (2.0f * std::sqrt(c.gain) * c.bandwidth);
        SBiquadParams expected{};
        // The design works on the frequency as a fraction of the 48000 Hz sample rate: 1000 Hz
        // goes in as about 0.0208.
        ASSERT_TRUE(designPeaking(expected, c.frequency / 48000.0f, q, c.gain));
        expectBlocksEqual(sent.band[i], expected, static_cast<int>(i));
    }

    // Read back as given, and the enable request reaches the effect.
    SEqParams read{};
    bool enabled = false;
    ASSERT_EQ(rig.core()->getEqualizer(&read, &enabled), MSND_OK);
    // Compared with what was given, not with the clamped values, so the first band must read back
    // as 50000, 100 and 5.
    EXPECT_EQ(std::memcmp(&read, &params, sizeof(params)), 0);
    EXPECT_TRUE(enabled);
    // The line before checks the core's answer; this one looks at the voice, so a wrong answer
    // from the core cannot hide a switch that did not happen.
    EXPECT_TRUE(voiceState(g.finalSubmix).effects[kEqEffect].enabled);

    // No settings: only the switch.
    ASSERT_EQ(rig.core()->setEqualizer(nullptr, false), MSND_OK);
    // The flag starts true from the step before, so this shows that null settings still carry the
    // switch through.
    EXPECT_FALSE(voiceState(g.finalSubmix).effects[kEqEffect].enabled);
    ASSERT_EQ(rig.core()->isEqualizerEnabled(&enabled), MSND_OK);
    EXPECT_FALSE(enabled);
    ASSERT_EQ(rig.core()->enableEqualizer(true), MSND_OK);
    EXPECT_TRUE(voiceState(g.finalSubmix).effects[kEqEffect].enabled);
    EXPECT_EQ(rig.core()->getEqualizer(nullptr, nullptr), MSND_OK);
}

TEST(DeviceCoreEqualizer, BandsAreSentWholeOrNotAtAll) {
    z64test::AudioRig rig;
    ASSERT_EQ(rig.result(), 0);
    const Graph g = graphOf(rig.core());

    // The four types differ, so a band designed into the wrong position would show.
    const SFilterDesc good[kEqBands] = {
        {1, 1000.0f, 0.7f, 1.0f},   // low-pass
        {8, 500.0f, 2.0f, 3.0f},    // peaking
        {0, 0.0f, 0.0f, 0.0f},      // pass-through
        {10, 8000.0f, 0.0f, 0.0f},  // uses the frequency only
    };
    ASSERT_EQ(rig.core()->setEqualizerBands(good), MSND_OK);
    const auto sent = lastParameters<SParamEQParams>(g.finalSubmix, kEqEffect);
    for (std::uint32_t i = 0; i < kEqBands; ++i) {
        SBiquadParams expected{};
        ASSERT_TRUE(designFilter(expected, good[i]));
        // Exact bytes can be demanded here because test and core run the same designFilter on the
        // same input, unlike the parametric bands above.
        EXPECT_EQ(std::memcmp(&sent.band[i], &expected, sizeof(expected)), 0) << "band " << i;
    }
    SFilterDesc read[kEqBands] = {};
    ASSERT_EQ(rig.core()->getEqualizerBands(read), MSND_OK);
    EXPECT_EQ(std::memcmp(read, good, sizeof(good)), 0);

    // Each refused set leaves both the effect's block and the kept bands as they were.
    const std::vector<std::uint8_t> before =
        voiceState(g.finalSubmix).effects[kEqEffect].lastParameters;
    struct Refused {
        std::uint32_t band;
        SFilterDesc desc;
    };
    // One faulty band is placed among three good ones, at a different position in each entry. With
    // the fault in band 3, bands 0 to 2 have been designed already when the set is refused, which
    // is the case where a partly written block could escape.
    const Refused refused[] = {
        {3, {16, 1000.0f, 1.0f, 1.0f}},  // no such type
        {0, {1, 19.9f, 1.0f, 1.0f}},     // below the band
        {2, {8, 1000.0f, 1.0f, 10.1f}},  // gain too large
        {1, {2, kNaN, 1.0f, 1.0f}},      // not a frequency
    };
    for (const Refused& r : refused) {
        SFilterDesc bands[kEqBands] = {good[0], good[1], good[2], good[3]};
        bands[r.band] = r.desc;
        EXPECT_EQ(rig.core()->setEqualizerBands(bands), MSND_E_INVALID_ARG)
            << "type " << r.desc.type;
        // Covers the effect's side; the read-back after it covers the core's side. The two are
        // stored separately, so both need a look.
        EXPECT_TRUE(sameBytes(voiceState(g.finalSubmix).effects[kEqEffect].lastParameters, before));
        ASSERT_EQ(rig.core()->getEqualizerBands(read), MSND_OK);
        EXPECT_EQ(std::memcmp(read, good, sizeof(good)), 0);
    }
    EXPECT_EQ(rig.core()->setEqualizerBands(nullptr), MSND_E_INVALID_ARG);

    // A failed send keeps the previous bands.
    const SFilterDesc flat[kEqBands] = {};
    // Makes the platform call itself fail, with bands that are valid, so the design succeeds and
    // only the send goes wrong.
    xaudio2::hooks::failCall(xaudio2::hooks::Call::SetEffectParameters, win32::E_FAIL);
    EXPECT_EQ(rig.core()->setEqualizerBands(flat), MSND_E_PLATFORM);
    // Lifts the failure again; the send of the flat bands further down has to reach the voice.
    xaudio2::hooks::failCall(xaudio2::hooks::Call::SetEffectParameters, win32::S_OK, 0);
    ASSERT_EQ(rig.core()->getEqualizerBands(read), MSND_OK);
    EXPECT_EQ(std::memcmp(read, good, sizeof(good)), 0);

    // Four pass-through bands: each block is the identity.
    ASSERT_EQ(rig.core()->setEqualizerBands(flat), MSND_OK);
    const auto identity = lastParameters<SParamEQParams>(g.finalSubmix, kEqEffect);
    // Pass-through is a running filter, not a disabled one: enabled stays 1, b0 is 1 and the other
    // coefficients are 0, so the output equals the input.
    for (const SBiquadParams& b : identity.band) {
        EXPECT_EQ(b.enabled, 1u);
        EXPECT_EQ(b.b0, 1.0f);
        EXPECT_EQ(b.b1, 0.0f);
        EXPECT_EQ(b.b2, 0.0f);
        EXPECT_EQ(b.a1n, 0.0f);
        EXPECT_EQ(b.a2n, 0.0f);
    }
    EXPECT_EQ(rig.core()->getEqualizerBands(nullptr), MSND_OK);
}

// ---- Absent effects and an uninitialised core ----

TEST(DeviceCoreEffects, OperationsOnEffectsTheGraphLacks) {
    // No master effects and no send submixes.
    z64test::AudioRig rig(withSends(0, 0));
    ASSERT_EQ(rig.result(), 0);
    CMsndDeviceCore* core = rig.core();
    SEqParams eq{};
    SFilterDesc bands[kEqBands] = {};
    // The settings here and below are valid. setSendLimiter and setLevelDetector judge their
    // arguments before they look for the submix, so a bad value would give MSND_E_INVALID_ARG and
    // hide the answer wanted.
    SLimiterParams limiter{1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    SLimiterRecord record{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
    SLevelDetectorState detector{-20.0f, 0.1f, 0.0f, 0};
    SLevels levels{};
    bool on = false;

    EXPECT_EQ(core->setEqualizerBands(bands), MSND_E_ABSENT);
    EXPECT_EQ(core->getEqualizerBands(bands), MSND_E_ABSENT);
    EXPECT_EQ(core->setEqualizer(&eq, true), MSND_E_ABSENT);
    EXPECT_EQ(core->getEqualizer(&eq, &on), MSND_E_ABSENT);
    EXPECT_EQ(core->enableEqualizer(true), MSND_E_ABSENT);
    EXPECT_EQ(core->isEqualizerEnabled(&on), MSND_E_ABSENT);
    EXPECT_EQ(core->setLimiter(&limiter, true), MSND_E_ABSENT);
    EXPECT_EQ(core->setLimiter(&limiter), MSND_E_ABSENT);
    EXPECT_EQ(core->getLimiter(&record, &levels, &on), MSND_E_ABSENT);
    EXPECT_EQ(core->getLimiter(&record, &levels), MSND_E_ABSENT);
    EXPECT_EQ(core->enableLimiter(true), MSND_E_ABSENT);
    EXPECT_EQ(core->isLimiterEnabled(&on), MSND_E_ABSENT);
    EXPECT_EQ(core->setLevelDetector(&detector), MSND_E_ABSENT);
    EXPECT_EQ(core->getLevelDetector(&detector), MSND_E_ABSENT);
    // Indexes 0 to 3 are within range though no submix was built, hence absent. Index 4 is beyond
    // the arrays and is an argument error even in this graph.
    for (std::uint8_t i = 0; i < 4; ++i) {
        EXPECT_EQ(core->setSendLimiter(i, &record), MSND_E_ABSENT) << int{i};
        EXPECT_EQ(core->getSendSubmixState(i, &record, &levels), MSND_E_ABSENT) << int{i};
    }
    EXPECT_EQ(core->setSendLimiter(4, &record), MSND_E_INVALID_ARG);
    EXPECT_EQ(core->getSendSubmixState(4, &record, &levels), MSND_E_INVALID_ARG);
    // The reverb pair is always there.
    EXPECT_EQ(core->isReverbEnabled(&on), MSND_OK);
    // The variable was false until now and the calls that answered absent left it alone, so the
    // true comes from isReverbEnabled. The reverb starts out enabled.
    EXPECT_TRUE(on);
}

TEST(DeviceCoreEffects, UninitialisedCoreAnswersNotInitialised) {
    xaudio2::hooks::reset();
    {
        // Built directly rather than through the rig, so nothing initialises it. The inner block
        // ends its life before the hooks are reset again.
        CMsndDeviceCore core;
        SEqParams eq{};
        SFilterDesc bands[kEqBands] = {};
        SLimiterParams limiter{1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
        SLimiterRecord record{};
        SLevelDetectorState detector{};
        SReverbParams reverb{};
        SLevels levels{};
        bool on = false;
        float level = 0.0f;
        // A braced list is evaluated from left to right, so the calls run in the order written and
        // the number in a failure message identifies the operation.
        const std::int32_t results[] = {
            core.setEqualizerBands(bands),    core.getEqualizerBands(bands),
            core.setEqualizer(&eq, true),     core.getEqualizer(&eq, &on),
            core.enableEqualizer(true),       core.isEqualizerEnabled(&on),
            core.setLimiter(&limiter, true),  core.getLimiter(&record, &levels, &on),
            core.enableLimiter(false),        core.isLimiterEnabled(&on),
            core.setSendLimiter(0, &record),  core.getSendSubmixState(0, &record, &levels),
            core.setLevelDetector(&detector), core.getLevelDetector(&detector),
            core.setReverb(&reverb, 0.5f),    core.getReverb(&reverb, &level),
            core.enableReverb(true),          core.isReverbEnabled(&on),
        };
        for (std::size_t i = 0; i < std::size(results); ++i) {
            // The zeroed and valid arguments alike must give this code, because the test of the
            // mastering voice stands ahead of the other checks in these methods.
            EXPECT_EQ(results[i], MSND_E_NOT_INITIALIZED) << "operation " << i;
        }
    }
    xaudio2::hooks::reset();
}

// ---- Master limiter ----

TEST(DeviceCoreLimiter, SettingsAreStoredSentAndReadBack) {
    z64test::AudioRig rig;
    ASSERT_EQ(rig.result(), 0);
    const Graph g = graphOf(rig.core());
    CMsndDeviceCore* core = rig.core();

    // Five different values, so two fields swapped on the way to the effect or back would be
    // noticed.
    const SLimiterParams params{0.25f, -6.0f, 0.01f, 0.2f, 0.9f};
    // Settings given together with enable false must still be sent; the switch concerns only
    // whether the effect runs.
    ASSERT_EQ(core->setLimiter(&params, false), MSND_OK);
    const auto sent = lastParameters<SLimiterParams>(g.finalSubmix, kLimiterEffect);
    // The whole structure is compared because it goes to the effect without conversion, decibel
    // threshold included.
    EXPECT_EQ(std::memcmp(&sent, &params, sizeof(params)), 0);
    EXPECT_FALSE(voiceState(g.finalSubmix).effects[kLimiterEffect].enabled);

    // A silent pass through the disabled limiter applies gain 1; the meter before it hears
    // nothing.
    ASSERT_EQ(rig.render(1), 1);
    SLimiterRecord record{};
    SLevels peaks{};
    // Preset to the opposite of the expected answer, so a call that forgot to write it would fail
    // the check below.
    bool enabled = true;
    ASSERT_EQ(core->getLimiter(&record, &peaks, &enabled), MSND_OK);
    EXPECT_EQ(record.slope, 0.25f);
    EXPECT_EQ(record.thresholdDb, -6.0f);
    EXPECT_EQ(record.attackTime, 0.01f);
    EXPECT_EQ(record.releaseTime, 0.2f);
    EXPECT_EQ(record.outputGain, 0.9f);
    // This field comes from the running effect and was not part of the settings, which is why a
    // pass had to be rendered first.
    EXPECT_EQ(record.appliedGain, 1.0f);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(peaks.reserved, 0u);
    for (float p : peaks.level) EXPECT_EQ(p, -100.0f);

    // The short form always enables.
    ASSERT_EQ(core->setLimiter(&params), MSND_OK);
    EXPECT_TRUE(voiceState(g.finalSubmix).effects[kLimiterEffect].enabled);
    ASSERT_EQ(core->isLimiterEnabled(&enabled), MSND_OK);
    EXPECT_TRUE(enabled);
    // Switched off again so that the refused sets below, which all ask for enable, have something
    // to disturb.
    ASSERT_EQ(core->enableLimiter(false), MSND_OK);
    ASSERT_EQ(core->isLimiterEnabled(&enabled), MSND_OK);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(core->getLimiter(nullptr, nullptr), MSND_OK);

    // Settings that would put NaN or infinity into the mix are refused and change nothing.
    const float inf = std::numeric_limits<float>::infinity();
    // Each entry spoils one field, and together the five entries cover slope, threshold, attack,
    // release and output gain.
    const SLimiterParams refused[] = {
        {kNaN, -6.0f, 0.0f, 0.0f, 1.0f}, {0.0f, kNaN, 0.0f, 0.0f, 1.0f},
        {0.0f, -6.0f, kNaN, 0.0f, 1.0f}, {0.0f, -6.0f, 0.0f, inf, 1.0f},
        {0.0f, -6.0f, 0.0f, 0.0f, inf},
    };
    for (const SLimiterParams& r : refused) {
        EXPECT_EQ(core->setLimiter(&r, true), MSND_E_INVALID_ARG);
    }
    ASSERT_EQ(core->getLimiter(&record, nullptr, &enabled), MSND_OK);
    EXPECT_EQ(record.slope, 0.25f);
    // The refused calls passed true, yet the limiter is still off: the refusal comes before the
    // switch.
    EXPECT_FALSE(enabled);
    const auto kept = lastParameters<SLimiterParams>(g.finalSubmix, kLimiterEffect);
    EXPECT_EQ(std::memcmp(&kept, &params, sizeof(params)), 0);

    // A failed send is reported.
    xaudio2::hooks::failCall(xaudio2::hooks::Call::SetEffectParameters, win32::E_FAIL);
    // The settings are valid here, so the answer can only stem from the failing platform call.
    EXPECT_EQ(core->setLimiter(&params, true), MSND_E_PLATFORM);
    xaudio2::hooks::failCall(xaudio2::hooks::Call::SetEffectParameters, win32::S_OK, 0);
}

// ---- Send submixes and the level detector ----

TEST(DeviceCoreSends, SendLimitersAndDetectorSettings) {
    // Two of the four possible sends are built, which makes room for both kinds of bad index: 2 is
    // in range but missing, 4 is out of range.
    z64test::AudioRig rig(withSends(2));
    ASSERT_EQ(rig.result(), 0);
    CMsndDeviceCore* core = rig.core();
    const Graph g = graphOf(core);
    ASSERT_NE(g.detector, nullptr);
    ASSERT_NE(g.send0, nullptr);

    // The last value, 123, is a marker in the applied-gain field. It is accepted and must not come
    // back.
    const SLimiterRecord record{0.5f, -12.0f, 0.01f, 0.1f, 0.8f, 123.0f};
    EXPECT_EQ(core->setSendLimiter(1, &record), MSND_OK);
    EXPECT_EQ(core->setSendLimiter(2, &record), MSND_E_ABSENT);
    EXPECT_EQ(core->setSendLimiter(4, &record), MSND_E_INVALID_ARG);
    EXPECT_EQ(core->setSendLimiter(0, nullptr), MSND_E_INVALID_ARG);
    // Aimed at send 0, whose record is read further down, so a refused record that was stored
    // anyway would show there as a NaN slope.
    const SLimiterRecord nanRecord{kNaN, -12.0f, 0.0f, 0.0f, 1.0f, 1.0f};
    EXPECT_EQ(core->setSendLimiter(0, &nanRecord), MSND_E_INVALID_ARG);

    SLimiterRecord read{};
    SLevels peaks{};
    ASSERT_EQ(core->getSendSubmixState(1, &read, &peaks), MSND_OK);
    EXPECT_EQ(read.slope, 0.5f);
    EXPECT_EQ(read.thresholdDb, -12.0f);
    EXPECT_EQ(read.attackTime, 0.01f);
    EXPECT_EQ(read.releaseTime, 0.1f);
    EXPECT_EQ(read.outputGain, 0.8f);
    EXPECT_EQ(read.appliedGain, 1.0f);  // the applied gain, not the value given
    for (float p : peaks.level) EXPECT_EQ(p, -100.0f);
    // Send 0 keeps its initial record.
    ASSERT_EQ(core->getSendSubmixState(0, &read, nullptr), MSND_OK);
    EXPECT_EQ(read.slope, 1.0f);
    // Slope and output gain of 1 are the starting values of a send that nobody has configured. The
    // valid record went to send 1 and must not have spilled over.
    EXPECT_EQ(read.outputGain, 1.0f);
    EXPECT_EQ(core->getSendSubmixState(2, &read, &peaks), MSND_E_ABSENT);
    EXPECT_EQ(core->getSendSubmixState(0, nullptr, &peaks), MSND_E_INVALID_ARG);

    // The detector gets the linear threshold and the hold; the level it reports comes from the
    // effect, whatever was given.
    const SLevelDetectorState state{-20.0f, 0.05f, 7.0f, 1};
    // Compared with the platform's S_OK because setLevelDetector hands back the HRESULT of the
    // send.
    ASSERT_EQ(core->setLevelDetector(&state), win32::S_OK);
    const auto native = lastParameters<SLevelDetectorParams>(g.detector, 0);
    // 10 to the power -20 * 0.05 is 0.1, within the rounding of pow. The hold time is copied, so
    // the next check can be exact.
    EXPECT_FLOAT_EQ(native.threshold, 0.1f);
    EXPECT_EQ(native.holdTime, 0.05f);
    SLevelDetectorState readState{};
    ASSERT_EQ(core->getLevelDetector(&readState), MSND_OK);
    EXPECT_EQ(readState.thresholdDb, -20.0f);
    EXPECT_EQ(readState.holdTime, 0.05f);
    EXPECT_EQ(readState.levelDb, -100.0f);  // negative zero before any pass
    // The state given above claimed level 7 and active 1. Both are ignored: the sign bit of the
    // effect's negative zero says inactive.
    EXPECT_EQ(readState.active, 0);

    EXPECT_EQ(core->setLevelDetector(nullptr), MSND_E_INVALID_ARG);
    EXPECT_EQ(core->getLevelDetector(nullptr), MSND_E_INVALID_ARG);
    const SLevelDetectorState nanState{kNaN, 0.05f, 0.0f, 0};
    EXPECT_EQ(core->setLevelDetector(&nanState), MSND_E_INVALID_ARG);
    ASSERT_EQ(core->getLevelDetector(&readState), MSND_OK);
    // The NaN was refused before anything was stored, so the earlier threshold is still there.
    EXPECT_EQ(readState.thresholdDb, -20.0f);

    // The platform's answer is the result.
    xaudio2::hooks::failCall(xaudio2::hooks::Call::SetEffectParameters, win32::E_FAIL);
    // The very code that was injected, not MSND_E_PLATFORM as the equaliser and limiter would
    // answer.
    EXPECT_EQ(core->setLevelDetector(&state), win32::E_FAIL);
    xaudio2::hooks::failCall(xaudio2::hooks::Call::SetEffectParameters, win32::S_OK, 0);
}

// A looping mono float tone on the rig's engine, routed as the core routes a category.
class ToneSource {
public:
    // Builds one pass of samples, creates a voice with the sends the core gives for the category,
    // then queues the samples as an endless loop and starts it.
    ToneSource(z64test::AudioRig& rig, std::uint8_t category, float amplitude) {
        m_samples.resize(xaudio2::PASS_FRAMES);
        for (std::uint32_t i = 0; i < xaudio2::PASS_FRAMES; ++i) {
            // One period lasts 48 samples, which is 1000 Hz at 48000. Sample 12 falls on the
            // crest, so the peak equals the amplitude itself and the detector's level can be
            // predicted.
            m_samples[i] = amplitude * static_cast<float>(std::sin(6.283185307179586 * i / 48.0));
        }
        xaudio2::XAUDIO2_SEND_DESCRIPTOR sends[3] = {};
        xaudio2::XAUDIO2_VOICE_SENDS list{rig.core()->getOutputRouting(sends, category), sends};
        const xaudio2::WAVEFORMATEX format =
            xaudio2_test::waveFormat(xaudio2::WAVE_FORMAT_IEEE_FLOAT, 1, 48000, 32);
        // A constructor cannot use the fatal ASSERT macros, so a failure leaves m_voice null and
        // the test must check voice() before going on.
        EXPECT_EQ(rig.engine()->CreateSourceVoice(&m_voice, &format, 0, 2.0f, nullptr, &list),
                  win32::S_OK);
        if (m_voice == nullptr) return;
        xaudio2::XAUDIO2_BUFFER buffer{};
        buffer.AudioBytes = static_cast<std::uint32_t>(m_samples.size() * sizeof(float));
        // XAudio2 reads the samples in place and does not copy them, so m_samples must stay alive
        // and unmoved while the voice exists.
        buffer.pAudioData = reinterpret_cast<const std::uint8_t*>(m_samples.data());
        buffer.LoopCount = xaudio2::XAUDIO2_LOOP_INFINITE;
        EXPECT_EQ(m_voice->SubmitSourceBuffer(&buffer), win32::S_OK);
        EXPECT_EQ(m_voice->Start(), win32::S_OK);
    }
    // The voice is destroyed in the destructor's body, before the members go, so it is gone by the
    // time the sample memory is freed.
    ~ToneSource() {
        if (m_voice != nullptr) m_voice->DestroyVoice();
    }
    // A copy would hold the same voice and destroy it a second time.
    ToneSource(const ToneSource&) = delete;
    ToneSource& operator=(const ToneSource&) = delete;
    xaudio2::IXAudio2SourceVoice* voice() const { return m_voice; }

private:
    std::vector<float> m_samples;
    xaudio2::IXAudio2SourceVoice* m_voice = nullptr;
};

TEST(DeviceCoreSends, DetectorDucksTheSendLimitersWhileItHolds) {
    z64test::AudioRig rig(withSends(2));
    ASSERT_EQ(rig.result(), 0);
    CMsndDeviceCore* core = rig.core();
    const Graph g = graphOf(core);
    ASSERT_NE(g.send0, nullptr);
    // Meter and limiter, in that order, make the limiter position used by sentSlope below valid.
    ASSERT_EQ(voiceState(g.send0).effects.size(), 2u);
    xaudio2::XAUDIO2_SEND_DESCRIPTOR sends[3] = {};
    // Category 4 leads to the second send, which graphOf does not look up. The check after it
    // makes sure that this is a real send and not the final submix.
    core->getOutputRouting(sends, 4);
    xaudio2::IXAudio2Voice* send1 = sends[0].pOutputVoice;
    ASSERT_NE(send1, g.finalSubmix);

    // The two slopes, 0.25 and 0, differ from each other and from the 1 sent while nothing ducks,
    // so each reading tells which record was used and whether ducking was on.
    const SLimiterRecord duck0{0.25f, -12.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    const SLimiterRecord duck1{0.0f, -3.0f, 0.01f, 0.5f, 0.7f, 0.0f};
    ASSERT_EQ(core->setSendLimiter(0, &duck0), MSND_OK);
    ASSERT_EQ(core->setSendLimiter(1, &duck1), MSND_OK);
    // -40 dB is 0.01 linear, far below the tone's peak of 0.5, so the tone is certain to trip the
    // detector.
    const SLevelDetectorState state{-40.0f, 0.05f, 0.0f, 0};
    ASSERT_EQ(core->setLevelDetector(&state), win32::S_OK);

    // Reads the slope last sent to a limiter. It changes only when update sends new parameters, so
    // each step below calls update before looking.
    auto sentSlope = [&](xaudio2::IXAudio2Voice* voice) {
        return lastParameters<SLimiterParams>(voice, kSendLimiterEffect).slope;
    };
    // Nothing heard yet: the detector's output is negative and the slopes are 1.
    ASSERT_EQ(core->update(0), MSND_OK);
    EXPECT_EQ(sentSlope(g.send0), 1.0f);
    EXPECT_EQ(sentSlope(send1), 1.0f);
    // Ducking replaces the slope alone; threshold, attack, release and output gain go out as
    // recorded even while the detector is inactive.
    const auto sent1 = lastParameters<SLimiterParams>(send1, kSendLimiterEffect);
    EXPECT_EQ(sent1.thresholdDb, -3.0f);
    EXPECT_EQ(sent1.attackTime, 0.01f);
    EXPECT_EQ(sent1.releaseTime, 0.5f);
    EXPECT_EQ(sent1.outputGain, 0.7f);

    {
        // Category 2 is the one whose routing includes the detector, as graphOf relies on. The
        // tone is what the detector hears, while the ducking falls on the two sends.
        ToneSource tone(rig, 2, 0.5f);
        ASSERT_NE(tone.voice(), nullptr);
        ASSERT_EQ(rig.render(1), 1);
        SLevelDetectorState heard{};
        ASSERT_EQ(core->getLevelDetector(&heard), MSND_OK);
        EXPECT_EQ(heard.active, 1);
        // An amplitude of 0.5 is about -6.02 dB. The tolerance covers rounding in the samples and
        // in the logarithm.
        EXPECT_NEAR(heard.levelDb, 20.0 * std::log10(0.5), 1e-4);
        ASSERT_EQ(core->update(0), MSND_OK);
        EXPECT_EQ(sentSlope(g.send0), 0.25f);
        EXPECT_EQ(sentSlope(send1), 0.0f);
        // The voice is stopped here and destroyed at the end of the block, so the passes that
        // follow are silent and the hold time starts to run out.
        ASSERT_EQ(tone.voice()->Stop(), win32::S_OK);
    }
    // Hold 0.05 s: still active for four silent passes, inactive from the fifth.
    ASSERT_EQ(rig.render(4), 4);
    ASSERT_EQ(core->update(0), MSND_OK);
    // Checked on the last pass inside the hold, so a hold that ended a pass too early would fail
    // here. The single pass rendered next checks the other side of the edge.
    EXPECT_EQ(sentSlope(g.send0), 0.25f);
    ASSERT_EQ(rig.render(1), 1);
    SLevelDetectorState quiet{};
    ASSERT_EQ(core->getLevelDetector(&quiet), MSND_OK);
    EXPECT_EQ(quiet.active, 0);
    ASSERT_EQ(core->update(0), MSND_OK);
    EXPECT_EQ(sentSlope(g.send0), 1.0f);
    // Send 1 had been ducked to 0, so both sends have to return to 1 once the detector lets go.
    EXPECT_EQ(sentSlope(send1), 1.0f);
}

// ---- Reverb ----

SReverbParams floorPreset() {
    // These are also the settings a new core starts with, which the next test but one compares
    // byte by byte. Room, reflections and reverb levels are at -10000.
    return SReverbParams{-10000.0f, 0.0f,  1.0f,   0.5f,   -10000.0f, 0.02f,
                         -10000.0f, 0.04f, 100.0f, 100.0f, 5000.0f};
}

TEST(DeviceCoreReverb, ParametersReachBothVoicesInOneCommittedSet) {
    z64test::AudioRig rig(withSends(1));
    ASSERT_EQ(rig.result(), 0);
    CMsndDeviceCore* core = rig.core();
    const Graph g = graphOf(core);
    ASSERT_NE(g.reverbB, nullptr);

    struct Case {
        float reflections;
        float expectedReflections;
    };
    // The pairs fit one rule: drop the fraction, add 600, cap at 1000. So -300.9 becomes -300 and
    // then 300, where adding first would give 299. 400 lands exactly on the cap, 800 would be 1400
    // and is held at 1000, and -10000 gives -9400.
    const Case cases[] = {{-300.0f, 300.0f},
                          {800.0f, 1000.0f},
                          {-10000.0f, -9400.0f},
                          {-300.9f, 300.0f},
                          {400.0f, 1000.0f}};
    for (const Case& c : cases) {
        SReverbParams p{-1000.7f, -100.2f, 2.5f,  0.5f,  c.reflections, 0.03f,
                        -500.0f,  0.05f,   80.0f, 60.0f, 4000.0f};
        // Taking a number advances the core's counter. If this call gives 7, setReverb uses 8 and
        // the check below receives 9, hence the 2.
        const std::uint32_t before = core->newOperationSet();
        ASSERT_EQ(core->setReverb(&p, 1.0f), MSND_OK);
        // One operation set taken, and committed: the voices show the change.
        EXPECT_EQ(core->newOperationSet(), before + 2);
        for (xaudio2::IXAudio2Voice* voice : {g.reverbA, g.reverbB}) {
            const auto n = lastParameters<xaudio2::ReverbParameters>(voice, 0);
            EXPECT_EQ(n.ReflectionsLevel, c.expectedReflections) << c.reflections;
            EXPECT_EQ(n.WetDryMix, 100.0f);
            // -1000.7 is cut towards zero rather than rounded, which would give -1001. The next
            // field likewise turns -100.2 into -100.
            EXPECT_EQ(n.RoomLevel, -1000.0f);
            EXPECT_EQ(n.RoomHFLevel, -100.0f);
            EXPECT_EQ(n.RoomRolloffFactor, 0.0f);
            EXPECT_EQ(n.DecayTime, 2.5f);
            // Given as 0.5 and expected as 0.3, so this setting is converted on the way; the
            // comparison allows for the rounding.
            EXPECT_FLOAT_EQ(n.DecayHFRatio, 0.3f);
            EXPECT_EQ(n.ReflectionsDelay, 0.03f);
            EXPECT_EQ(n.ReverbLevel, -500.0f);
            EXPECT_EQ(n.ReverbDelay, 0.05f);
            EXPECT_EQ(n.Diffusion, 80.0f);
            EXPECT_EQ(n.Density, 60.0f);
            EXPECT_EQ(n.HFReference, 4000.0f);
            const xaudio2::hooks::VoiceState s = voiceState(voice);
            ASSERT_EQ(s.channelVolumes.size(), 6u);
            // A public level of 1 arrives as a channel volume of 0.8, and the last test shows 0.5
            // arriving as 0.4, so the level is scaled by 0.8.
            for (float v : s.channelVolumes) EXPECT_EQ(v, 0.8f);
        }
        SReverbParams read{};
        float level = 0.0f;
        ASSERT_EQ(core->getReverb(&read, &level), MSND_OK);
        // The read-back has the fractions that were cut for the voices, because getReverb returns
        // the caller's own values.
        EXPECT_EQ(std::memcmp(&read, &p, sizeof(p)), 0);
        EXPECT_EQ(level, 1.0f);
    }
}

TEST(DeviceCoreReverb, RefusedOrFailedChangesKeepThePublicSettings) {
    z64test::AudioRig rig(withSends(1));
    ASSERT_EQ(rig.result(), 0);
    CMsndDeviceCore* core = rig.core();
    const Graph g = graphOf(core);

    SReverbParams start{};
    float startLevel = 0.0f;
    ASSERT_EQ(core->getReverb(&start, &startLevel), MSND_OK);
    const SReverbParams floor = floorPreset();
    // Fixes the starting point: the core begins with the floor preset at full level, which the
    // checks after the failures compare against.
    EXPECT_EQ(std::memcmp(&start, &floor, sizeof(floor)), 0);
    EXPECT_EQ(startLevel, 1.0f);
    const std::vector<std::uint8_t> before = voiceState(g.reverbA).effects[0].lastParameters;

    SReverbParams p = floor;
    // Differs from the current settings, so if a refused or failed change leaked through, the
    // bytes would no longer match.
    p.room = -2000.0f;
    // Just below 0, just above 1, and a NaN that only a range test written to accept can catch.
    for (float level : {-0.01f, 1.01f, kNaN}) {
        EXPECT_EQ(core->setReverb(&p, level), MSND_E_INVALID_ARG) << level;
    }
    EXPECT_EQ(core->setReverb(nullptr, 0.5f), MSND_E_INVALID_ARG);
    EXPECT_TRUE(sameBytes(voiceState(g.reverbA).effects[0].lastParameters, before));

    // A failed send: the public settings stay, nothing is heard of the pending set.
    xaudio2::hooks::failCall(xaudio2::hooks::Call::SetEffectParameters, win32::E_FAIL);
    EXPECT_EQ(core->setReverb(&p, 0.5f), MSND_E_PLATFORM);
    xaudio2::hooks::failCall(xaudio2::hooks::Call::SetEffectParameters, win32::S_OK, 0);
    SReverbParams read{};
    float level = 0.0f;
    ASSERT_EQ(core->getReverb(&read, &level), MSND_OK);
    EXPECT_EQ(std::memcmp(&read, &floor, sizeof(floor)), 0);
    EXPECT_EQ(level, 1.0f);
    EXPECT_TRUE(sameBytes(voiceState(g.reverbA).effects[0].lastParameters, before));
    // Level 0.5 would have brought the volume to 0.4. It stays at 0.8, so volume and parameters
    // are both untouched by the failed change.
    for (float v : voiceState(g.reverbA).channelVolumes) EXPECT_EQ(v, 0.8f);
}

TEST(DeviceCoreReverb, DisabledReverbKeepsItsVolumeForLater) {
    z64test::AudioRig rig(withSends(1));
    ASSERT_EQ(rig.result(), 0);
    CMsndDeviceCore* core = rig.core();
    const Graph g = graphOf(core);
    // Checks both reverb voices at once for channel volume and effect switch. The ASSERT inside
    // ends only the lambda, not the test, though the failure is still recorded.
    auto expectVoices = [&](float volume, bool effectOn) {
        for (xaudio2::IXAudio2Voice* voice : {g.reverbA, g.reverbB}) {
            const xaudio2::hooks::VoiceState s = voiceState(voice);
            ASSERT_EQ(s.channelVolumes.size(), 6u);
            for (float v : s.channelVolumes) EXPECT_EQ(v, volume);
            EXPECT_EQ(s.effects.at(0).enabled, effectOn);
        }
    };

    ASSERT_EQ(core->enableReverb(false), MSND_OK);
    bool on = true;
    ASSERT_EQ(core->isReverbEnabled(&on), MSND_OK);
    EXPECT_FALSE(on);
    // Off means two things together: the effect is disabled and the channel volumes are 0.
    expectVoices(0.0f, false);

    SReverbParams p = floorPreset();
    p.room = -1500.0f;
    // Accepted although the reverb is off. The new level is stored and can be read back, but the
    // volumes must stay at 0 until the reverb is enabled.
    ASSERT_EQ(core->setReverb(&p, 0.5f), MSND_OK);
    expectVoices(0.0f, false);
    float level = 0.0f;
    ASSERT_EQ(core->getReverb(nullptr, &level), MSND_OK);
    EXPECT_EQ(level, 0.5f);

    ASSERT_EQ(core->enableReverb(true), MSND_OK);
    ASSERT_EQ(core->isReverbEnabled(&on), MSND_OK);
    EXPECT_TRUE(on);
    // 0.5 * 0.8 is 0.4, the level set while the reverb was off, not the 0.8 from before. Enabling
    // brings back the kept volume with no second setReverb.
    expectVoices(0.4f, true);
    EXPECT_EQ(core->isReverbEnabled(nullptr), MSND_OK);
}

}  // namespace msnd_core_effects_test
