// Tests of the five effect processors, driven pass by pass through Process, and of their SIMD
// and scalar forms against each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "sound/msnd/msnd_fx_biquad.h"
#include "sound/msnd/msnd_fx_level_detector.h"
#include "sound/msnd/msnd_fx_level_meter.h"
#include "sound/msnd/msnd_fx_simple_limiter.h"

namespace msnd_fx_test {

using namespace msnd;
using namespace xaudio2;

// Builds each effect in a block of its own, locks it to one float format, pushes interleaved
// sample vectors through Process in place, then checks the samples, the published gain or level,
// and the results read back. Tests make a signal with sineOn, constant or noise, give parameters
// through Rig::set and call Rig::pass once per pass. The effects carry state from pass to pass, so
// the order and number of those calls is part of what is tested. A feature word of 0 picks the
// scalar form and kFeatureSse2 the SIMD form. At 48000 Hz a pass of 480 frames lasts 10 ms, which
// the tests with attack, release or hold times count on.
constexpr std::uint32_t kFrames = 480;

// An effect in a block of exactly its size, locked for float samples of `channels` channels.
template <class T>
class Rig {
public:
    // The arguments go straight to the effect's constructor; for the limiter and detector the
    // first is the address of a float that must outlive the rig, since passes write to it.
    template <class... Args>
    explicit Rig(std::uint16_t channels, Args... args)
        : m_memory(::operator new (sizeof(T), std::align_val_t{alignof(T)})),
          fx(new (m_memory) T(args...)),
          channels(channels) {
        m_format.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
        m_format.nChannels = channels;
        m_format.nSamplesPerSec = 48000;
        m_format.wBitsPerSample = 32;
        // Four bytes per float sample: 8 channels give 32 bytes a frame, and so 1536000 bytes a
        // second below.
        m_format.nBlockAlign = static_cast<std::uint16_t>(4 * channels);
        m_format.nAvgBytesPerSec = m_format.nBlockAlign * 48000u;
        // One lock description serves input and output because the effects run in place. Its frame
        // count is the largest pass allowed, so a test may pass fewer than 480 frames but not
        // more.
        const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS lock{&m_format, kFrames};
        // A non-fatal check, as gtest's fatal ones return from the function and cannot be used in
        // a constructor.
        EXPECT_EQ(fx->LockForProcess(1, &lock, 1, &lock), win32::S_OK);
    }
    // The rig owns the block. The effect is unlocked, then released, and the memory goes last,
    // with the same alignment it was allocated with.
    ~Rig() {
        fx->UnlockForProcess();
        fx->Release();
        ::operator delete (m_memory, std::align_val_t{alignof(T)});
    }
    // A copy would release the effect and free the block twice. Arrays of rigs still work, because
    // each element is built in place from a temporary expression.
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // One pass over the samples in place (frames = samples / channels).
    void pass(std::vector<float>& samples, bool valid = true, bool enabled = true) {
        // The frame count comes from the vector's size, so 960 floats on 2 channels make a pass of
        // 480 frames. With valid false the buffer is only flagged silent; its samples are still
        // whatever the vector holds.
        XAPO_PROCESS_BUFFER_PARAMETERS buffer{
            samples.data(), valid ? XAPO_BUFFER_VALID : XAPO_BUFFER_SILENT,
            static_cast<std::uint32_t>(samples.size() / channels)};
        // Input and output are the same descriptor, so the result replaces the caller's samples.
        // Tests that need the input afterwards keep a copy.
        fx->Process(1, &buffer, 1, &buffer, enabled ? 1 : 0);
    }
    // The size sent is that of P, so P must be exactly the effect's own parameter block. Tests
    // pass temporaries, which end with the call.
    template <class P>
    void set(const P& params) {
        fx->SetParameters(&params, sizeof(params));
    }

private:
    // Declared before fx because members are initialised in declaration order: the block must
    // exist when the effect is constructed in it.
    void* m_memory;
    WAVEFORMATEX m_format{};

public:
    T* fx;
    std::uint16_t channels;
};

// A full-scale 1 kHz sine on one channel of an interleaved pass (ten whole periods).
std::vector<float> sineOn(std::uint32_t channels, std::uint32_t channel, float amplitude = 1.0f) {
    // Every other channel stays at exact zero, so tests can tell whether a channel leaks into its
    // neighbours.
    std::vector<float> s(std::size_t{kFrames} * channels, 0.0f);
    for (std::uint32_t f = 0; f < kFrames; ++f) {
        // One period is 48 frames, so frame 12 falls on the crest and frame 36 on the trough. The
        // peak is therefore the amplitude itself, which lets tests compare peaks for equality.
        s[std::size_t{f} * channels + channel] =
            amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * f / 48.0));
    }
    return s;
}

std::vector<float> constant(std::uint32_t channels, float value, std::uint32_t frames = kFrames) {
    return std::vector<float>(std::size_t{frames} * channels, value);
}

// Deterministic noise in [-1, 1), with a few exact zeros.
std::vector<float> noise(std::uint32_t channels, std::uint32_t frames, std::uint32_t seed) {
    std::vector<float> s(std::size_t{frames} * channels);
    // Unsigned arithmetic wraps, so a seed gives the same sequence on every run. Channels and
    // frames only decide how much of it is taken.
    std::uint32_t x = seed * 2654435761u + 1;
    for (float& v : s) {
        x = x * 1664525u + 1013904223u;
        // Reads the 32 bits as signed and divides by 2^31: 0x40000000 becomes 0.5 and 0x80000000
        // becomes -1.
        v = static_cast<float>(static_cast<std::int32_t>(x)) / 2147483648.0f;
        // Tests the generator's top byte, not the value, so about one sample in 256 turns to zero;
        // those samples would otherwise lie between 0.0546875 and 0.0625.
        if ((x >> 24) == 7) v = 0.0f;
    }
    return s;
}

TEST(MsndFx, RegistrationOfEachClass) {
    float out = 0.0f;
    struct Case {
        // Borrowed from the rigs below, which stay alive until the test ends.
        IXAPO* fx;
        GUID clsid;
        std::u16string name;
    };
    Rig<CMsndFXLevelMeter> meter(8, 0u);
    Rig<CMsndFXSimpleLimiter> limiter(2, &out, 0u);
    Rig<CMsndFXLevelDetector> detector(2, &out, 0u);
    Rig<CMsndFXParamEQ> eq(2, 0u);
    Rig<CMsndFXBiquadFilter> filter(1, 0u);
    const Case cases[] = {
        {meter.fx, CLSID_MsndLevelMeterAPO, u"MsndLevelMeterAPO"},
        {limiter.fx, CLSID_MsndSimpleLimiterAPO, u"MsndSimpleLimiterAPO"},
        {detector.fx, CLSID_MsndLevelDetectorAPO, u"MsndLevelDetectorAPO"},
        {eq.fx, CLSID_MsndParametricEqualizerAPO, u"MsndParametricEqualizerAPO"},
        {filter.fx, CLSID_MsndBiquadFilterAPO, u"MsndBiquadFilterAPO"},
    };
    for (const Case& c : cases) {
        XAPO_REGISTRATION_PROPERTIES* props = nullptr;
        // Fatal, because the checks after it read through props.
        ASSERT_EQ(c.fx->GetRegistrationProperties(&props), win32::S_OK);
        EXPECT_EQ(props->clsid, c.clsid);
        EXPECT_EQ(std::u16string(props->FriendlyName), c.name);
        EXPECT_EQ(props->MajorVersion, 1u);
        EXPECT_EQ(props->MinorVersion, 0u);
        EXPECT_EQ(props->Flags, 0x3Fu);
        EXPECT_EQ(props->MinInputBufferCount, 1u);
        EXPECT_EQ(props->MaxInputBufferCount, 1u);
        EXPECT_EQ(props->MinOutputBufferCount, 1u);
        EXPECT_EQ(props->MaxOutputBufferCount, 1u);
        // The call allocates the record and the caller frees it, once per effect. The checks above
        // are non-fatal, so a mismatch still reaches this line.
        win32::CoTaskMemFree(props);
    }
}

TEST(MsndFx, MeterPeakAndRmsOfASineOnChannelZero) {
    for (std::uint32_t features : {0u, kFeatureSse2}) {
        Rig<CMsndFXLevelMeter> rig(8, features);
        const std::vector<float> sine = sineOn(8, 0);
        // Thirty passes fill the whole averaging ring; with fewer, the empty entries would pull
        // the RMS below that of the sine.
        for (int i = 0; i < 30; ++i) {
            std::vector<float> s = sine;
            rig.pass(s);
            EXPECT_EQ(s, sine);  // the meter leaves the samples
        }
        SLevelMeterResults r{};
        rig.fx->GetParameters(&r, sizeof(r));
        EXPECT_EQ(r.peak[0], 1.0f);
        // The pass holds whole periods, so its mean square is 0.5 and the RMS is the root of that.
        // The peak needs no tolerance, as one sample sits exactly on the crest.
        EXPECT_NEAR(r.rms[0], 0.70710678f, 1e-4f);
        for (int c = 1; c < 8; ++c) {
            EXPECT_EQ(r.peak[c], 0.0f);
            EXPECT_EQ(r.rms[c], 0.0f);
        }
        EXPECT_EQ(r.channels, 8u);
    }
}

TEST(MsndFx, MeterRmsAveragesThirtyPassesAndDisabledPassesLeaveIt) {
    Rig<CMsndFXLevelMeter> rig(8, kFeatureSse2);
    // A constant 0.5 has a mean square of 0.25, so one loud pass among 29 empty entries reads
    // about 0.0913.
    std::vector<float> loud = constant(8, 0.5f);
    rig.pass(loud);
    SLevelMeterResults r{};
    rig.fx->GetParameters(&r, sizeof(r));
    // One pass of mean square 0.25 in a ring of 30.
    EXPECT_FLOAT_EQ(r.rms[3], std::sqrt(0.25f * 0.033333335f));
    std::vector<float> silent = constant(8, 0.0f);
    rig.pass(silent, false, false);  // disabled: nothing measured, no results
    SLevelMeterResults again{};
    rig.fx->GetParameters(&again, sizeof(again));
    // Compares the whole record byte for byte, so neither the peaks nor the RMS values may move
    // during a disabled pass.
    EXPECT_EQ(std::memcmp(&again, &r, sizeof(r)), 0);
    // One loud and 29 silent passes make exactly 30 entries, so the loud one is still the oldest
    // in the ring. Had the disabled pass taken an entry, the loud one would be gone already and
    // the next check would fail.
    for (int i = 0; i < 29; ++i) rig.pass(silent, false);
    rig.fx->GetParameters(&r, sizeof(r));
    EXPECT_GT(r.rms[3], 0.0f);
    rig.pass(silent, false);  // the loud entry leaves the ring
    rig.fx->GetParameters(&r, sizeof(r));
    // Exact zero: once the loud entry is gone, no rounding residue of it may remain in the
    // average.
    EXPECT_EQ(r.rms[3], 0.0f);
}

// The read does not clear the peak itself; the first pass after a read starts a new one. Passes of
// 0.8 and 0.1 read 0.8, one more pass of 0.1 reads 0.1, and a further read with no pass between
// still gives 0.1, not 0.
TEST(MsndFx, MeterHeldPeakOverTwoReads) {
    Rig<CMsndFXLevelMeter> rig(8, 0u);
    std::vector<float> loud = sineOn(8, 2, 0.8f);
    std::vector<float> quiet = sineOn(8, 2, 0.1f);
    rig.pass(loud);
    rig.pass(quiet);
    SLevelMeterResults r{};
    rig.fx->GetParameters(&r, sizeof(r));
    EXPECT_FLOAT_EQ(r.peak[2], 0.8f);  // held since the previous read
    rig.pass(quiet);
    rig.fx->GetParameters(&r, sizeof(r));
    EXPECT_FLOAT_EQ(r.peak[2], 0.1f);  // restarted by the read
    rig.fx->GetParameters(&r, sizeof(r));
    EXPECT_FLOAT_EQ(r.peak[2], 0.1f);  // no pass since: the same results
}

TEST(MsndFx, MeterOnMoreThanEightChannelsMeasuresTheFirstEight) {
    for (std::uint32_t features : {0u, kFeatureSse2}) {
        Rig<CMsndFXLevelMeter> rig(12, features);
        std::vector<float> s(std::size_t{kFrames} * 12);
        for (std::uint32_t f = 0; f < kFrames; ++f) {
            // Channels 8 to 11 are louder than the measured ones, so a sample taken from the wrong
            // channel would lift a peak to 0.9. The value 0.25 is exact in binary, which allows
            // the equality check on the peak.
            for (std::uint32_t c = 0; c < 12; ++c) s[f * 12 + c] = c < 8 ? 0.25f : 0.9f;
        }
        for (int i = 0; i < 30; ++i) {
            std::vector<float> copy = s;
            rig.pass(copy);
        }
        SLevelMeterResults r{};
        rig.fx->GetParameters(&r, sizeof(r));
        EXPECT_EQ(r.channels, 8u);
        for (int c = 0; c < 8; ++c) {
            EXPECT_EQ(r.peak[c], 0.25f) << c;
            EXPECT_NEAR(r.rms[c], 0.25f, 1e-5f) << c;
        }
    }
}

TEST(MsndFx, LimiterAtMinusSixDecibelsScalesAFullScaleBlock) {
    // No gain is negative here, so -1 shows whether the pass stored anything.
    float applied = -1.0f;
    Rig<CMsndFXSimpleLimiter> rig(2, &applied, kFeatureSse2);
    rig.set(SLimiterParams{0.0f, -6.0f, 0.0f, 0.0f, 1.0f});
    const std::vector<float> sine = sineOn(2, 1);
    std::vector<float> s = sine;
    // Zero attack time takes the gain to its target in this one pass. The peak is 0 dB, 6 dB over
    // the threshold, and slope 0 removes all of it: 10^(-6/20) is about 0.501187.
    rig.pass(s);
    EXPECT_NEAR(applied, 0.501187f, 1e-5f);
    EXPECT_EQ(applied, std::pow(10.0f, -6.0f * 0.05f));
    // The same gain applies to the whole block, with no ramp inside it, so each sample is exactly
    // the input times the published value.
    for (std::size_t i = 0; i < s.size(); ++i) ASSERT_EQ(s[i], sine[i] * applied) << i;

    // Disabled: unity gain reported and the samples left; enabled again, the gain starts at 1.
    rig.pass(s, true, false);
    EXPECT_EQ(applied, 1.0f);
}

TEST(MsndFx, LimiterReleaseMovesATenthOfTheWayEachPass) {
    float applied = 0.0f;
    Rig<CMsndFXSimpleLimiter> rig(1, &applied, 0u);
    // A threshold that halves a full-scale block, instant attack, 0.2 s release.
    const float halving = 20.0f * std::log10(0.5f);
    rig.set(SLimiterParams{0.0f, halving, 0.0f, 0.2f, 1.0f});
    std::vector<float> loud = sineOn(1, 0);
    rig.pass(loud);
    EXPECT_NEAR(applied, 0.5f, 1e-5f);
    float gain = applied;
    for (int i = 0; i < 5; ++i) {
        std::vector<float> quiet = sineOn(1, 0, 0.01f);
        // The peak of 0.01 is far below the threshold, so the target is 1 and the remaining
        // distance shrinks by a tenth each pass: the gain goes 0.5, 0.55, 0.595 and so on, to
        // about 0.7048 after five.
        rig.pass(quiet);
        EXPECT_NEAR(1.0f - applied, 0.9f * (1.0f - gain), 1e-5f) << i;
        gain = applied;
    }
    // Attack 0.1 s: a fifth of the way down each pass.
    rig.set(SLimiterParams{0.0f, halving, 0.1f, 0.2f, 1.0f});
    std::vector<float> again = sineOn(1, 0);
    rig.pass(again);
    // The target is 0.5 again. From about 0.7048 the distance is 0.2048, a fifth of it is 0.041,
    // and the gain lands near 0.6638. The step starts from the gain the release had reached, so
    // changing parameters does not reset it.
    EXPECT_NEAR(gain - applied, 0.2f * (gain - 0.5f), 1e-5f);
}

TEST(MsndFx, LimiterOutputGainAndSilence) {
    float applied = -1.0f;
    Rig<CMsndFXSimpleLimiter> rig(2, &applied, kFeatureSse2);
    // Parameters start zeroed: output gain 0 silences.
    std::vector<float> s = sineOn(2, 0);
    rig.pass(s);
    // The published value includes the output gain, so it is 0 here and not the limiter's own
    // gain.
    EXPECT_EQ(applied, 0.0f);
    // Negative samples times zero give negative zeros, which compare equal to zero.
    EXPECT_EQ(s, constant(2, 0.0f));
    // Slope 1 never limits; output gain 1 leaves the samples.
    rig.set(SLimiterParams{1.0f, -40.0f, 0.0f, 0.0f, 1.0f});
    // The earlier pass zeroed s, so the sine is made again.
    s = sineOn(2, 0);
    rig.pass(s);
    EXPECT_EQ(applied, 1.0f);
    EXPECT_EQ(s, sineOn(2, 0));
}

// The sign of the level carries the state: positive while active, negative once inactive, with the
// magnitude still the pass peak. With these parameters the loud pass and the next four read
// positive, and the fifth quiet one reads -0.1.
TEST(MsndFx, DetectorHoldsFourPassesThenReportsInactive) {
    float level = 0.0f;
    Rig<CMsndFXLevelDetector> rig(2, &level, kFeatureSse2);
    rig.set(SLevelDetectorParams{0.5f, 0.05f});
    std::vector<float> loud = sineOn(2, 1, 0.8f);
    rig.pass(loud);
    EXPECT_FLOAT_EQ(level, 0.8f);
    for (int i = 1; i <= 4; ++i) {
        std::vector<float> quiet = sineOn(2, 0, 0.1f);
        rig.pass(quiet);
        EXPECT_FLOAT_EQ(level, 0.1f) << "pass " << i;
    }
    std::vector<float> quiet = sineOn(2, 0, 0.1f);
    rig.pass(quiet);
    EXPECT_FLOAT_EQ(level, -0.1f);
    std::vector<float> silent = constant(2, 0.0f);
    rig.pass(silent, false);
    EXPECT_EQ(level, 0.0f);
    // Zero and negative zero compare equal, so only the sign bit shows that the detector is
    // inactive.
    EXPECT_TRUE(std::signbit(level));
    // Disabled: negative zero, and the hold starts again from nothing.
    rig.pass(loud);
    EXPECT_FLOAT_EQ(level, 0.8f);
    // The loud pass before this would hold the detector active for the next quiet one. The
    // disabled pass drops that hold, so the quiet pass below reads negative at once.
    rig.pass(loud, true, false);
    EXPECT_TRUE(std::signbit(level));
    rig.pass(quiet);
    EXPECT_FLOAT_EQ(level, -0.1f);
}

TEST(MsndFx, BiquadBlockDisabledLeavesSamplesAndClearsMemory) {
    Rig<CMsndFXBiquadFilter> rig(2, 0u);
    const SBiquadParams on{1, 0.5f, 0.25f, 0.125f, 0.5f, -0.25f};
    SBiquadParams off = on;
    off.enabled = 0;
    const std::vector<float> input = noise(2, 64, 3);

    // What a fresh filter makes of the input.
    Rig<CMsndFXBiquadFilter> fresh(2, 0u);
    // The fresh filter starts from zeroed memory, so its output is what the other filter must give
    // whenever its own memory has been cleared.
    fresh.set(on);
    std::vector<float> expected = input;
    fresh.pass(expected);
    // Makes sure the filter changes the noise; otherwise the later comparisons would prove
    // nothing.
    EXPECT_NE(expected, input);

    rig.set(on);
    std::vector<float> warm = noise(2, 64, 4);
    // Leaves other noise in the filter's memory. If the disabled block kept it, the first frames
    // after switching back on would differ from the fresh filter's.
    rig.pass(warm);
    rig.set(off);
    std::vector<float> s = input;
    rig.pass(s);
    EXPECT_EQ(s, input);
    rig.set(on);
    s = input;
    rig.pass(s);
    EXPECT_EQ(s, expected);

    // A silent buffer and a disabled effect clear the memory too.
    for (bool enabled : {true, false}) {
        std::vector<float> w = noise(2, 64, 5);
        rig.pass(w);
        std::vector<float> silent = constant(2, 0.0f, 64);
        // One cause at a time: the first round is a silent buffer on an enabled effect, the second
        // a valid buffer on a disabled one.
        rig.pass(silent, !enabled, enabled);
        s = input;
        rig.pass(s);
        EXPECT_EQ(s, expected) << enabled;
    }
}

TEST(MsndFx, EqualiserRunsEnabledBandsInOrder) {
    Rig<CMsndFXParamEQ> rig(6, kFeatureSse2);
    SParamEQParams p{};
    // Four flat bands pass the samples bit for bit.
    for (SBiquadParams& b : p.band) b = SBiquadParams{1, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    rig.set(p);
    const std::vector<float> input = noise(6, kFrames, 9);
    std::vector<float> s = input;
    rig.pass(s);
    EXPECT_EQ(s, input);

    // Gains of bands 1 and 3 multiply; bands 0 and 2 are off whatever their coefficients.
    p.band[0] = SBiquadParams{0, 8.0f, 1.0f, 1.0f, 0.5f, 0.5f};
    p.band[1] = SBiquadParams{1, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f};
    p.band[2] = SBiquadParams{0, 3.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    p.band[3] = SBiquadParams{1, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f};
    rig.set(p);
    s = input;
    rig.pass(s);
    // Both factors are powers of two, so the product is exact. A band running while off would show
    // as a gain of 3 or 8.
    for (std::size_t i = 0; i < s.size(); ++i) ASSERT_EQ(s[i], input[i] * 0.5f * 0.25f) << i;
}

// The kernel as written out: y = b0 x + b1 x1 + b2 x2 + a1n y1 + a2n y2 per channel.
void referenceBiquad(std::vector<float>& s, std::uint32_t channels, const SBiquadParams& p,
                     std::vector<float>& state) {
    // New elements are zero on the first call; later calls with the same channel count change
    // nothing, so the memory carries over from pass to pass as it does in the effect.
    state.resize(4 * channels);
    for (std::size_t f = 0; f < s.size() / channels; ++f) {
        for (std::uint32_t c = 0; c < channels; ++c) {
            // Per channel: the last two inputs, newest first, then the last two outputs, newest
            // first.
            float* m = &state[4 * c];
            const float x = s[f * channels + c];
            // The feedback terms are added, so a1n and a2n already carry their sign. With b0 0.5,
            // b1 0.25 and a1n 0.5, an input of 1 then 0 from empty memory gives 0.5, then 0.25 +
            // 0.25 = 0.5. Results are compared exactly, so the order of the sums matters.
            const float y = p.b0 * x + p.b1 * m[0] + p.b2 * m[1] + p.a1n * m[2] + p.a2n * m[3];
            s[f * channels + c] = y;
            // The older value moves first; the other way round both slots would hold the new
            // input.
            m[1] = m[0];
            m[0] = x;
            m[3] = m[2];
            m[2] = y;
        }
    }
}

TEST(MsndFx, SimdAndScalarFormsAgreeExactly) {
    const SBiquadParams lowPass{1, 0.0200834f, 0.0401667f, 0.0200834f, 1.5610181f, -0.6413515f};
    const SBiquadParams peaking{1, 1.0412f, -1.9121f, 0.8843f, 1.9121f, -0.9255f};
    // Band 2 stays zeroed and so disabled, which puts a gap in the middle of the chain.
    SParamEQParams eq{};
    eq.band[0] = lowPass;
    eq.band[1] = peaking;
    eq.band[3] = SBiquadParams{1, 0.9f, -0.3f, 0.1f, 0.2f, -0.05f};
    // The lengths 37 and 1 are not multiples of four and leave a remainder after whole groups of
    // four; the last full pass shows that the memory was left right by the short ones.
    const std::uint32_t frameCounts[] = {kFrames, 37, 1, kFrames};

    // Covers widths below, at and above four, the meter's limit of eight, and 13, one more than
    // the biquads process.
    for (std::uint32_t channels : {1u, 2u, 3u, 4u, 6u, 8u, 12u, 13u}) {
        SCOPED_TRACE(channels);
        const auto ch = static_cast<std::uint16_t>(channels);
        float gain[2] = {};
        float level[2] = {};
        Rig<CMsndFXBiquadFilter> filter[2] = {Rig<CMsndFXBiquadFilter>(ch, kFeatureSse2),
                                              Rig<CMsndFXBiquadFilter>(ch, 0u)};
        Rig<CMsndFXParamEQ> equaliser[2] = {Rig<CMsndFXParamEQ>(ch, kFeatureSse2),
                                            Rig<CMsndFXParamEQ>(ch, 0u)};
        Rig<CMsndFXLevelMeter> meter[2] = {Rig<CMsndFXLevelMeter>(ch, kFeatureSse2),
                                           Rig<CMsndFXLevelMeter>(ch, 0u)};
        Rig<CMsndFXSimpleLimiter> limiter[2] = {
            Rig<CMsndFXSimpleLimiter>(ch, &gain[0], kFeatureSse2),
            Rig<CMsndFXSimpleLimiter>(ch, &gain[1], 0u)};
        Rig<CMsndFXLevelDetector> detector[2] = {
            Rig<CMsndFXLevelDetector>(ch, &level[0], kFeatureSse2),
            Rig<CMsndFXLevelDetector>(ch, &level[1], 0u)};
        // Index 0 is the SIMD form and index 1 the scalar one throughout.
        for (int form = 0; form < 2; ++form) {
            filter[form].set(lowPass);
            equaliser[form].set(eq);
            limiter[form].set(SLimiterParams{0.25f, -12.0f, 0.05f, 0.3f, 0.9f});
            detector[form].set(SLevelDetectorParams{0.7f, 0.03f});
        }
        std::vector<float> referenceState;
        std::uint32_t seed = 1;
        for (std::uint32_t frames : frameCounts) {
            const std::vector<float> input = noise(channels, frames, seed++);
            std::vector<float> out[2][4];
            SLevelMeterResults results[2]{};
            for (int form = 0; form < 2; ++form) {
                out[form][0] = input;
                filter[form].pass(out[form][0]);
                out[form][1] = input;
                equaliser[form].pass(out[form][1]);
                out[form][2] = input;
                meter[form].pass(out[form][2]);
                // Reading after each pass restarts the held peak, so every pass is compared on its
                // own peak.
                meter[form].fx->GetParameters(&results[form], sizeof(results[form]));
                out[form][3] = input;
                limiter[form].pass(out[form][3]);
                // The detector's samples are not compared, only its level, hence the throwaway
                // copy.
                std::vector<float> d = input;
                detector[form].pass(d);
            }
            for (int k = 0; k < 4; ++k) {
                // Compares bytes, so even a zero of the other sign counts as a difference.
                ASSERT_EQ(std::memcmp(out[0][k].data(), out[1][k].data(), input.size() * 4), 0)
                    << "processor " << k << ", " << frames << " frames";
            }
            EXPECT_EQ(std::memcmp(&results[0], &results[1], sizeof(results[0])), 0);
            EXPECT_EQ(results[0].channels, std::min(channels, 8u));
            EXPECT_EQ(std::memcmp(&gain[0], &gain[1], 4), 0);
            EXPECT_EQ(std::memcmp(&level[0], &level[1], 4), 0);

            if (channels > 12) {
                EXPECT_EQ(out[0][0], input);  // too many channels: unchanged
                EXPECT_EQ(out[0][1], input);
            } else {
                std::vector<float> expected = input;
                referenceBiquad(expected, channels, lowPass, referenceState);
                // Checking the SIMD output is enough, as the bytes of both forms were found equal
                // above.
                EXPECT_EQ(out[0][0], expected);
            }
        }
    }
}

}  // namespace msnd_fx_test
