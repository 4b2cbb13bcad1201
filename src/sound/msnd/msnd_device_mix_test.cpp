// The device core's mix on the manual audio stand-in with the game's parameters (limiter,
// equaliser and meters, 8 speaker channels, a stereo device), against values computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/xaudio2/xaudio2.h"
#include "platform/xaudio2/xaudio2_test_support.h"
#include "sound/msnd/msnd_device_core.h"
#include "testing/audio_rig.h"

namespace msnd_device_mix_test {

using namespace msnd;

// Renders mono test signals through the device core and compares the captured stereo output with
// values worked out from the same samples. Each render goes through a rig that supplies the engine
// and the core, with a MonoSource feeding the core's final submix and reverb voice; whole passes
// are rendered and the interleaved left/right capture is read back. Most comparisons are exact, so
// the expected values repeat the order of the float operations. The rig must be constructed before
// the source, so that the source's voice is destroyed first.
constexpr std::uint32_t kPass = xaudio2::PASS_FRAMES;
// The fold-down factor of centre, side and back channels.
const float kFold = std::bit_cast<float>(0x3F34FDF4u);

// The order matters: the values index the send matrix of the final submix and the level arrays of
// the meters. The enum is unscoped so that it converts to those indices without a cast.
enum Channel : std::uint32_t { FL, FR, C, LFE, SL, SR, BL, BR };

// A tone of known samples: amplitude x sin over a 48-frame period.
std::vector<float> tone(std::uint32_t frames, float amplitude) {
    std::vector<float> s(frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Frame 12 is a quarter of the period, where the sine is 1, so the sample there is the
        // amplitude itself. The tests use it as a known peak.
        s[i] = amplitude * static_cast<float>(std::sin(6.283185307179586 * i / 48.0));
    }
    return s;
}

// Values spread over [-1, 1] without a pattern the filters could hide.
std::vector<float> noise(std::uint32_t frames) {
    std::vector<float> s(frames);
    std::uint32_t x = 12345;
    for (float& v : s) {
        // Unsigned arithmetic wraps modulo 2^32 by definition, and the fixed seed gives the same
        // sequence on every run.
        x = x * 1103515245u + 12345u;
        v = static_cast<float>(static_cast<std::int32_t>(x) / 2147483648.0);
    }
    return s;
}

// A mono float source routed as category 0 (final submix and reverb voice A): the samples go to
// one internal channel of the final submix, and to both reverb inputs when asked.
class MonoSource {
public:
    // Failures are recorded with EXPECT because ASSERT returns from the function and cannot be
    // used in a constructor. Callers therefore check ok() before rendering.
    MonoSource(z64test::AudioRig& rig, const std::vector<float>& samples, std::uint32_t channel,
               float toFinal, float toReverb, bool loop = false)
        : m_samples(samples) {
        xaudio2::XAUDIO2_SEND_DESCRIPTOR sends[3] = {};
        const std::uint32_t count = rig.core()->getOutputRouting(sends, 0);
        EXPECT_EQ(count, 2u);
        xaudio2::XAUDIO2_VOICE_SENDS list{count, sends};
        const xaudio2::WAVEFORMATEX format =
            xaudio2_test::waveFormat(xaudio2::WAVE_FORMAT_IEEE_FLOAT, 1, 48000, 32);
        EXPECT_EQ(rig.engine()->CreateSourceVoice(&m_voice, &format, 0, 2.0f, nullptr, &list),
                  win32::S_OK);
        if (m_voice == nullptr) return;
        // With one source channel the matrix holds one gain per destination channel, so the
        // channel number is the index. For C with toFinal 1, entry 2 is 1 and the other entries
        // stay 0.
        float finalLevels[kInternalChannels] = {};
        finalLevels[channel] = toFinal;
        EXPECT_EQ(
            m_voice->SetOutputMatrix(sends[0].pOutputVoice, 1, kInternalChannels, finalLevels),
            win32::S_OK);
        const float reverb[2] = {toReverb, toReverb};
        EXPECT_EQ(m_voice->SetOutputMatrix(sends[1].pOutputVoice, 1, 2, reverb), win32::S_OK);
        xaudio2::XAUDIO2_BUFFER buffer{};
        buffer.AudioBytes = static_cast<std::uint32_t>(m_samples.size() * sizeof(float));
        buffer.pAudioData = reinterpret_cast<const std::uint8_t*>(m_samples.data());
        // Without a loop the buffer plays once and the voice then gives silence. The tests that
        // render several times from a one-pass buffer need the loop.
        if (loop) buffer.LoopCount = xaudio2::XAUDIO2_LOOP_INFINITE;
        EXPECT_EQ(m_voice->SubmitSourceBuffer(&buffer), win32::S_OK);
        EXPECT_EQ(m_voice->Start(), win32::S_OK);
    }
    ~MonoSource() {
        if (m_voice != nullptr) m_voice->DestroyVoice();
    }
    MonoSource(const MonoSource&) = delete;
    MonoSource& operator=(const MonoSource&) = delete;
    bool ok() const { return m_voice != nullptr; }

private:
    // XAudio2 reads submitted audio in place, so this copy has to outlive the voice. The
    // destructor body destroys the voice before the members are released, and copying the object
    // is disabled because it owns that voice.
    std::vector<float> m_samples;
    xaudio2::IXAudio2SourceVoice* m_voice = nullptr;
};

// Four pass-through bands in place of the default peaking bands.
void flattenEqualizer(CMsndDeviceCore* core) {
    // Value-initialised descriptions, all fields zero, serve as the pass-through bands.
    const SFilterDesc flat[kEqBands] = {};
    ASSERT_EQ(core->setEqualizerBands(flat), MSND_OK);
}

TEST(DeviceMix, PassThroughBandsKeepTheSignalBitForBit) {
    z64test::AudioRig rig;
    ASSERT_EQ(rig.result(), 0);
    flattenEqualizer(rig.core());
    const std::vector<float> samples = noise(3 * kPass);
    MonoSource source(rig, samples, FL, 1.0f, 1.0f);
    ASSERT_TRUE(source.ok());
    ASSERT_EQ(rig.render(3), 3);
    const std::vector<float> out = rig.capture();
    ASSERT_EQ(out.size(), 2u * samples.size());
    std::uint32_t mismatches = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The left side is compared as bits, which also tells -0.0 from 0.0. The right side
        // accepts either zero. Mismatches are counted so that a failure gives one message instead
        // of one per sample.
        if (std::bit_cast<std::uint32_t>(out[2 * i]) != std::bit_cast<std::uint32_t>(samples[i]) ||
            out[2 * i + 1] != 0.0f) {
            ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(DeviceMix, InternalChannelsFoldToTheStereoDevice) {
    struct Case {
        Channel channel;
        float left, right;  // gains to the device's channels
    };
    const Case cases[] = {
        {FL, 1.0f, 0.0f},  {FR, 0.0f, 1.0f},  {C, kFold, kFold}, {LFE, 0.0f, 0.0f},
        {SL, kFold, 0.0f}, {SR, 0.0f, kFold}, {BL, kFold, 0.0f}, {BR, 0.0f, kFold},
    };
    const std::vector<float> samples = tone(2 * kPass, 0.75f);
    // A new rig for each case keeps filter, limiter and reverb state from one channel out of the
    // next.
    for (const Case& c : cases) {
        z64test::AudioRig rig;
        ASSERT_EQ(rig.result(), 0);
        flattenEqualizer(rig.core());
        // The reverb voice hears the tone too: at its floor it adds exact zeros.
        MonoSource source(rig, samples, c.channel, 1.0f, 1.0f);
        ASSERT_TRUE(source.ok());
        ASSERT_EQ(rig.render(2), 2);
        const std::vector<float> out = rig.capture();
        ASSERT_EQ(out.size(), 2u * samples.size());
        std::uint32_t mismatches = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (out[2 * i] != c.left * samples[i] || out[2 * i + 1] != c.right * samples[i]) {
                ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0u) << "internal channel " << c.channel;
        // Checks the peak against a literal, independently of tone(): for SL the left output at
        // frame 12 must be kFold * 0.75.
        EXPECT_EQ(out[2 * 12], c.left * 0.75f) << "internal channel " << c.channel;
    }
}

TEST(DeviceMix, MasterVolumeHalvesAndMuteSilencesWhileTheMeterStillHears) {
    z64test::AudioRig rig;
    ASSERT_EQ(rig.result(), 0);
    CMsndDeviceCore* core = rig.core();
    flattenEqualizer(core);
    const std::vector<float> samples = tone(kPass, 0.5f);
    MonoSource source(rig, samples, C, 1.0f, 0.0f, true);
    ASSERT_TRUE(source.ok());
    ASSERT_EQ(rig.render(1), 1);
    const std::vector<float> full = rig.capture();
    ASSERT_EQ(full.size(), 2u * kPass);
    EXPECT_EQ(full[2 * 12], kFold * 0.5f);

    ASSERT_EQ(core->setMasterVolume(0.5f), MSND_OK);
    // Empties the capture so that it holds just the next pass. The looped buffer is exactly one
    // pass long, so every pass starts at the same sample and can be compared index by index with
    // an earlier one.
    rig.clearCapture();
    ASSERT_EQ(rig.render(1), 1);
    const std::vector<float> half = rig.capture();
    ASSERT_EQ(half.size(), full.size());
    std::uint32_t mismatches = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        // Multiplying by 0.5 only lowers the exponent of a normal float, so the exact comparison
        // is fair.
        if (half[i] != full[i] * 0.5f) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u);

    SLevels reset{};
    ASSERT_EQ(core->getOutputLevelsLinear(nullptr, &reset, true), MSND_OK);
    ASSERT_EQ(core->setMasterMute(true), MSND_OK);
    rig.clearCapture();
    ASSERT_EQ(rig.render(2), 2);
    const std::vector<float> muted = rig.capture();
    ASSERT_EQ(muted.size(), 2 * full.size());
    std::uint32_t nonZero = 0;
    for (float v : muted) {
        if (v != 0.0f) ++nonZero;
    }
    EXPECT_EQ(nonZero, 0u);

    // The meter after the limiter measures the final submix, before the mastering voice.
    SLevels peaks{};
    SLevels rms{};
    ASSERT_EQ(core->getOutputLevelsLinear(&rms, &peaks, false), MSND_OK);
    for (std::uint32_t c = 0; c < kInternalChannels; ++c) {
        // The peak is the tone's own 0.5, without kFold, because the meter sits ahead of the fold
        // to stereo. The master volume and mute do not show in it either.
        EXPECT_EQ(peaks.level[c], c == C ? 0.5f : 0.0f) << c;
        if (c != C) {
            EXPECT_EQ(rms.level[c], 0.0f) << c;
        }
    }
    EXPECT_GT(rms.level[C], 0.0f);
    SLevels peaksDb{};
    ASSERT_EQ(core->getOutputLevels(nullptr, &peaksDb, true), MSND_OK);
    // A peak of 0.5 is about -6.02 dB. A silent channel reads the floor of -100 instead of minus
    // infinity.
    EXPECT_FLOAT_EQ(peaksDb.level[C], 20.0f * std::log10(0.5f));
    EXPECT_EQ(peaksDb.level[FL], -100.0f);

    // Unmuted, the stored volume holds again.
    ASSERT_EQ(core->setMasterMute(false), MSND_OK);
    rig.clearCapture();
    ASSERT_EQ(rig.render(1), 1);
    const std::vector<float> back = rig.capture();
    ASSERT_EQ(back.size(), full.size());
    EXPECT_EQ(back, half);
}

TEST(DeviceMix, MasterLimiterScalesTheFinalSubmix) {
    z64test::AudioRig rig;
    ASSERT_EQ(rig.result(), 0);
    CMsndDeviceCore* core = rig.core();
    flattenEqualizer(core);
    const SLimiterParams hard{0.0f, -6.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_EQ(core->setLimiter(&hard), MSND_OK);
    const std::vector<float> samples = tone(kPass, 1.0f);
    MonoSource source(rig, samples, C, 1.0f, 0.0f, true);
    ASSERT_TRUE(source.ok());
    ASSERT_EQ(rig.render(1), 1);

    SLimiterRecord record{};
    SLevels before{};
    ASSERT_EQ(core->getLimiter(&record, &before), MSND_OK);
    // -6 dB is a factor of 10^(-6/20) = 10^-0.3, about 0.501.
    EXPECT_NEAR(record.appliedGain, std::pow(10.0, -0.3), 1e-6);
    EXPECT_EQ(before.level[C], 0.0f);  // full scale before the limiter
    EXPECT_EQ(before.level[FL], -100.0f);

    const std::vector<float> out = rig.capture();
    ASSERT_EQ(out.size(), 2u * kPass);
    const float g = record.appliedGain;
    std::uint32_t mismatches = 0;
    for (std::uint32_t i = 0; i < kPass; ++i) {
        // The grouping follows the signal path, limiter gain first and fold second; the other
        // grouping could round differently. One gain is expected for the whole pass, from its
        // first frame.
        const float expected = kFold * (samples[i] * g);
        if (out[2 * i] != expected || out[2 * i + 1] != expected) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u);
}

// A burst of tone into reverb voice A alone, then silence: the device's output.
std::vector<float> reverbOutput(const SReverbParams* preset, int passes) {
    z64test::AudioRig rig;
    EXPECT_EQ(rig.result(), 0);
    if (rig.result() != 0) return {};
    if (preset != nullptr) {
        EXPECT_EQ(rig.core()->setReverb(preset, 1.0f), MSND_OK);
    }
    MonoSource source(rig, tone(kPass, 0.8f), FL, 0.0f, 1.0f);
    if (!source.ok()) return {};
    EXPECT_EQ(rig.render(passes), passes);
    return rig.capture();
}

TEST(DeviceMix, ReverbIsSilentAtItsFloorAndRepeatsItsTail) {
    constexpr int kPasses = 30;
    const std::vector<float> floor = reverbOutput(nullptr, kPasses);
    ASSERT_EQ(floor.size(), 2u * kPass * kPasses);
    std::uint32_t nonZero = 0;
    for (float v : floor) {
        if (v != 0.0f) ++nonZero;
    }
    EXPECT_EQ(nonZero, 0u);

    const SReverbParams hall{0.0f,   -300.0f, 1.5f,  0.8f,  -300.0f, 0.01f,
                             200.0f, 0.02f,   80.0f, 90.0f, 6000.0f};
    const std::vector<float> first = reverbOutput(&hall, kPasses);
    // The second run has its own rig, so equality shows that the reverb gives the same result from
    // a fresh start.
    const std::vector<float> second = reverbOutput(&hall, kPasses);
    ASSERT_EQ(first.size(), floor.size());
    EXPECT_EQ(first, second);
    // The tail rings on long after the burst has ended, on both sides.
    float left = 0.0f;
    float right = 0.0f;
    // Starts at the left sample of frame 20 * kPass. The burst fills only the first pass, so 19
    // silent passes have gone by.
    for (std::size_t i = 2u * kPass * 20; i < first.size(); i += 2) {
        left = std::max(left, std::fabs(first[i]));
        right = std::max(right, std::fabs(first[i + 1]));
    }
    // The threshold of 1e-4 is -80 dB relative to full scale, so a few stray tiny values do not
    // count as a tail.
    EXPECT_GT(left, 1e-4f);
    EXPECT_GT(right, 1e-4f);
}

}  // namespace msnd_device_mix_test
