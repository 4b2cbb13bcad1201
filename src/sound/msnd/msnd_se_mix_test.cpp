// The sound-effect manager's mix read from the capture of a device core with no master effects
// and a stereo device: fades, pans, loop seams, cue volume and note, and 3D distance, against
// values computed here from the bank's samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/xaudio2/decode.h"
#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_bank.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_se_manager.h"
#include "sound/msnd/msnd_types.h"
#include "testing/audio_rig.h"
#include "testing/sound_bank_writer.h"
#include "testing/tone_synth.h"

namespace msnd_se_mix_test {

using namespace msnd;

constexpr std::uint32_t kPass = xaudio2::PASS_FRAMES;
constexpr std::uint32_t kRate = 48000;  // the engine's rate: the source plays sample for sample
constexpr double kQuarterPi = 0.78539816339744831;
// Room for float rounding in the levels; a pass off by one changes a fade level by 1/30.
constexpr float kTolerance = 2e-6f;

// Flags 0 and a stereo device: only the mastering voice's fold-down of the eight internal
// channels lies between a voice's main-mix rows and the capture.
SDeviceCoreParams stereoParams() {
    SDeviceCoreParams params{};
    params.flags = 0;
    params.deviceIndex = 0;
    params.speakerChannels = 2;
    params.sendCount = 0;
    return params;
}

// The fold-down factor of the side channels onto the stereo device's own side.
const float kSideFold = std::bit_cast<float>(0x3F34FDF4u);

// A mono wave's (left, right) gains at the capture for its two-axis pan (x left to right, y
// front to back): equal power across and along, the front pair to the device's front channels,
// the side pair folded down onto the same sides. At y = -1 that is the plain pan of the front
// pair: cos and sin of (x + 1) pi / 4.
struct PanGains {
    float left;
    float right;
};
PanGains panGains(float x, float y) {
    const double across = (static_cast<double>(x) + 1.0) * kQuarterPi;
    const double along = (static_cast<double>(y) + 1.0) * kQuarterPi;
    const double spread = std::cos(along) + static_cast<double>(kSideFold) * std::sin(along);
    return {static_cast<float>(std::cos(across) * spread),
            static_cast<float>(std::sin(across) * spread)};
}

float sampleValue(std::int16_t s) { return static_cast<float>(s) / 32768.0f; }

// A device core, a manager in a block of exactly its size and one bank in group 0, slot 0.
class SeMixRig {
public:
    explicit SeMixRig(const z64test::SoundBank& bank)
        : m_rig(stereoParams()), m_payloads(z64test::soundBankPayloads(bank)) {
        if (m_rig.result() != MSND_OK) return;
        const SSeManagerParams params{0, 1, 1, 8, 8, 8};
        m_size = CMsndSeManager::getCreateSize(&params);
        m_block = new (std::align_val_t{16}) std::uint8_t[m_size];
        m_result = CMsndSeManager::create(&m_manager, m_rig.core(), &params, m_block, m_size);
        if (m_result != MSND_OK) return;
        m_pair = {m_payloads.header.data(), m_payloads.data.data(),
                  static_cast<std::uint32_t>(m_payloads.header.size()),
                  static_cast<std::uint32_t>(m_payloads.data.size())};
        m_result = m_manager->registerBank(0, 0, &m_pair);
    }
    ~SeMixRig() {
        CMsndSeManager::destroy(m_manager);
        if (m_block != nullptr) ::operator delete[](m_block, std::align_val_t{16});
    }
    SeMixRig(const SeMixRig&) = delete;
    SeMixRig& operator=(const SeMixRig&) = delete;

    bool ok() const { return m_rig.result() == MSND_OK && m_result == MSND_OK; }
    CMsndSeManager* manager() const { return m_manager; }
    CMsndDeviceCore* core() const { return m_rig.core(); }

    // Device updates, each followed by one rendered pass; the passes' capture, interleaved.
    std::vector<float> run(int passes) {
        std::vector<float> out;
        for (int i = 0; i < passes; ++i) {
            m_rig.clearCapture();
            core()->update(0);
            if (m_rig.render(1) != 1) return {};
            const std::vector<float> pass = m_rig.capture();
            out.insert(out.end(), pass.begin(), pass.end());
        }
        return out;
    }

private:
    z64test::AudioRig m_rig;
    z64test::SoundBankPayloads m_payloads;
    SSeBankPair m_pair{};
    std::uint8_t* m_block = nullptr;
    std::size_t m_size = 0;
    CMsndSeManager* m_manager = nullptr;
    std::int32_t m_result = MSND_E_NOT_INITIALIZED;
};

SSePlayParams playParams(std::uint8_t cue, std::uint8_t note = 60, float volume = 1.0f,
                         float pan = 0.0f) {
    SSePlayParams p{};
    p.group = 0;
    p.bank = 0;
    p.cue = cue;
    p.note = note;
    p.volume = volume;
    p.pitch = 0.0f;
    p.sendLevel = 0.0f;
    p.lowPass = 0;
    p.category = 1;
    p.outputKind = 0;
    p.startOffset = 0;
    p.pan = pan;
    return p;
}

z64test::SoundBankEntry monoEntry(const std::vector<std::int16_t>& samples) {
    z64test::SoundBankEntry e;
    e.sampleRate = kRate;
    e.samples = samples;
    return e;
}

z64test::SoundBank oneCueBank(const z64test::SoundBankCue& cue, float bankVolume = 1.0f) {
    z64test::SoundBank bank;
    bank.volume = bankVolume;
    bank.cues = {cue};
    return bank;
}

// Compares frames [first, first + count) of the capture with source(frame) x gain per channel;
// answers the frames that differ and reports the first.
template <typename Source>
std::uint32_t mismatchedFrames(const std::vector<float>& capture, std::uint32_t first,
                               std::uint32_t count, Source source, PanGains gain,
                               const char* what) {
    std::uint32_t bad = 0;
    for (std::uint32_t f = first; f < first + count; ++f) {
        if (2u * f + 1 >= capture.size()) return bad + (first + count - f);
        const float s = source(f);
        const float l = s * gain.left;
        const float r = s * gain.right;
        if (std::abs(capture[2 * f] - l) > kTolerance ||
            std::abs(capture[2 * f + 1] - r) > kTolerance) {
            if (bad == 0) {
                ADD_FAILURE() << what << ": frame " << f << " gives (" << capture[2 * f] << ", "
                              << capture[2 * f + 1] << "), expected (" << l << ", " << r << ")";
            }
            ++bad;
        }
    }
    return bad;
}

// ---------------------------------------------------------------------------------------------

TEST(SeMix, LinearFadeInThenTheCuesFadeOutEndsBelowTheFloor) {
    // A looping 480 Hz sine of 4800 frames: whole periods, so frame f of the capture plays
    // sample f mod 4800.
    const std::vector<std::int16_t> sine = z64test::sineTone(4800, kRate, 480.0, 16000);
    z64test::SoundBankCue cue;
    cue.flags = SE_CUE_LOOP;
    cue.fadeInTime = 300;
    cue.fadeOutTime = 200;
    z64test::SoundBankEntry e = monoEntry(sine);
    e.flags = SE_ENTRY_LOOP;
    cue.entries = {e};
    SeMixRig rig(oneCueBank(cue));
    ASSERT_TRUE(rig.ok());
    CMsndSeManager* m = rig.manager();
    const SSePlayParams params = playParams(0);
    std::uint32_t handle = 0;
    ASSERT_EQ(m->play(0, &params, &handle), MSND_OK);

    const PanGains centre = panGains(0.0f, 0.0f);
    const auto wave = [&](std::uint32_t frame) { return sampleValue(sine[frame % 4800]); };

    // The start's update is at elapsed 0; the update before pass k is k x 10 ms into the fade.
    const int fadeInPasses = 36;
    const std::vector<float> in = rig.run(fadeInPasses);
    ASSERT_EQ(in.size(), 2u * kPass * fadeInPasses);
    for (int k = 0; k < fadeInPasses; ++k) {
        const float level = std::min(1.0f, 0.0f + (1.0f - 0.0f) * (10.0f * k) / 300.0f);
        EXPECT_EQ(mismatchedFrames(
                      in, k * kPass, kPass, [&](std::uint32_t f) { return wave(f) * level; },
                      centre, "fade-in"),
                  0u)
            << "pass " << k << " at level " << level;
    }
    std::uint32_t state = 0;
    ASSERT_EQ(m->getState(handle, &state), MSND_OK);
    EXPECT_EQ(state, SE_STATE_PLAYING);

    // Neither stop bit: the cue's own fade-out of 200 ms from the full level. The stop's
    // update is at elapsed 0; at 200 ms the level reaches 0 and the voice stops in that pass.
    ASSERT_EQ(m->stop(handle, 0, 0), MSND_OK);
    const std::uint32_t played = fadeInPasses * kPass;
    const int fadeOutPasses = 24;
    const std::vector<float> out = rig.run(fadeOutPasses);
    ASSERT_EQ(out.size(), 2u * kPass * fadeOutPasses);
    for (int j = 0; j < fadeOutPasses; ++j) {
        const float level = j < 20 ? 1.0f + (0.0f - 1.0f) * (10.0f * j) / 200.0f : 0.0f;
        EXPECT_EQ(
            mismatchedFrames(
                out, j * kPass, kPass, [&](std::uint32_t f) { return wave(played + f) * level; },
                centre, "fade-out"),
            0u)
            << "pass " << j << " at level " << level;
    }
    ASSERT_EQ(m->getState(handle, &state), MSND_OK);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(m->engine().activeInstances(), 0u);
    EXPECT_EQ(m->release(handle), MSND_OK);
}

TEST(SeMix, StopModesFadeFromTheFullLevelOrSilenceInTheStopsPass) {
    const std::vector<std::int16_t> sine = z64test::sineTone(4800, kRate, 480.0, 16000);
    z64test::SoundBankCue cue;
    cue.flags = SE_CUE_LOOP;
    cue.fadeOutTime = 500;  // never used: every case names its own fade
    z64test::SoundBankEntry e = monoEntry(sine);
    e.flags = SE_ENTRY_LOOP;
    cue.entries = {e};
    struct StopCase {
        std::uint32_t mode;
        std::uint32_t fade;
        int audiblePasses;  // passes after the stop's update that still sound
    };
    const StopCase cases[] = {{SE_STOP_FADE, 150, 15}, {SE_STOP_FADE, 0, 0}, {SE_STOP_NOW, 150, 0}};
    for (const StopCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " fade " << c.fade);
        SeMixRig rig(oneCueBank(cue));
        ASSERT_TRUE(rig.ok());
        const SSePlayParams params = playParams(0);
        std::uint32_t handle = 0;
        ASSERT_EQ(rig.manager()->play(0, &params, &handle), MSND_OK);
        const std::vector<float> before = rig.run(2);
        const auto wave = [&](std::uint32_t frame) { return sampleValue(sine[frame % 4800]); };
        EXPECT_EQ(mismatchedFrames(before, 0, 2 * kPass, wave, panGains(0.0f, 0.0f), "before"), 0u);
        ASSERT_EQ(rig.manager()->stop(handle, c.mode, c.fade), MSND_OK);
        const int passes = c.audiblePasses + 3;
        const std::vector<float> after = rig.run(passes);
        ASSERT_EQ(after.size(), 2u * kPass * passes);
        for (int j = 0; j < passes; ++j) {
            const float level =
                j < c.audiblePasses ? 1.0f - (10.0f * j) / static_cast<float>(c.fade) : 0.0f;
            EXPECT_EQ(mismatchedFrames(
                          after, j * kPass, kPass,
                          [&](std::uint32_t f) { return wave(2 * kPass + f) * level; },
                          panGains(0.0f, 0.0f), "after the stop"),
                      0u)
                << "pass " << j;
        }
        std::uint32_t state = SE_STATE_PLAYING;
        ASSERT_EQ(rig.manager()->getState(handle, &state), MSND_OK);
        EXPECT_EQ(state, 0u);
    }
}

TEST(SeMix, PanReachesLeftAndRightAtEqualPowerGains) {
    const std::vector<std::int16_t> square = z64test::squareTone(2 * kPass, kRate, 300.0, 12000);
    struct PanCase {
        float x;      // the request's pan
        float waveY;  // the entry's pan along the front-back axis
    };
    // Front row: the wave's plain equal-power pan; then the centre spread over the front and
    // side pairs, and the back.
    const PanCase cases[] = {{-1.0f, -1.0f}, {0.0f, -1.0f}, {1.0f, -1.0f},
                             {0.0f, 0.0f},   {-1.0f, 1.0f}, {0.5f, 0.0f}};
    for (const PanCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.waveY);
        z64test::SoundBankCue cue;
        z64test::SoundBankEntry e = monoEntry(square);
        e.panY = c.waveY;
        cue.entries = {e};
        SeMixRig rig(oneCueBank(cue));
        ASSERT_TRUE(rig.ok());
        const SSePlayParams params = playParams(0, 60, 1.0f, c.x);
        ASSERT_EQ(rig.manager()->play(0, &params, nullptr), MSND_OK);
        const std::vector<float> capture = rig.run(2);
        const PanGains gains = panGains(c.x, c.waveY);
        EXPECT_EQ(mismatchedFrames(
                      capture, 0, 2 * kPass,
                      [&](std::uint32_t f) { return sampleValue(square[f]); }, gains, "pan"),
                  0u);
        if (c.waveY == -1.0f) {
            // The front pair alone: exactly cos and sin of the pan angle, and at the hard sides
            // (practically) nothing on the other channel.
            const float s = sampleValue(square[3]);
            const double angle = (static_cast<double>(c.x) + 1.0) * kQuarterPi;
            EXPECT_NEAR(capture[2 * 3], s * std::cos(angle), 1e-6);
            EXPECT_NEAR(capture[2 * 3 + 1], s * std::sin(angle), 1e-6);
            if (c.x == 0.0f) {
                EXPECT_NEAR(capture[2 * 3], s * 0.70710678, 1e-6);
            }
        }
    }
}

// One looping mono wave of 1000 frames, loop start 300: the capture holds the wave once, then
// its loop region at each seam.
struct LoopCase {
    const char* name;
    std::uint8_t kind;
};

TEST(SeMix, LoopingWaveRepeatsItsLoopRegionAtEverySeam) {
    constexpr std::uint32_t kLength = 1000;
    constexpr std::uint32_t kLoopStart = 300;
    constexpr std::uint32_t kLoop = kLength - kLoopStart;
    constexpr std::uint32_t kLoops = 3;
    constexpr std::uint32_t kFrames = kLength + kLoops * kLoop;  // 3100
    constexpr int kPasses = (kFrames + kPass - 1) / kPass;

    for (const LoopCase c : {LoopCase{"pcm", 0}, LoopCase{"adpcm", 1}}) {
        SCOPED_TRACE(c.name);
        const std::vector<std::int16_t> samples =
            c.kind == 0 ? z64test::seededNoise(kLength, 99, 20000)
                        : z64test::sineTone(kLength, kRate, 480.0, 12000);
        z64test::SoundBankEntry e = monoEntry(samples);
        e.kind = c.kind;
        e.blockSize = 256;  // 500 frames a block: two whole blocks
        e.flags = SE_ENTRY_LOOP;
        e.loopStart = kLoopStart;
        z64test::SoundBankCue cue;
        cue.flags = SE_CUE_LOOP;
        cue.entries = {e};

        // What the platform plays: the samples, or their ADPCM decoding.
        std::vector<std::int16_t> played = samples;
        if (c.kind == 1) {
            const z64test::BankBytes encoded = z64test::encodeMsAdpcm(samples, 1, 256);
            SSeBankEntry entry{};
            entry.kind = 1;
            entry.channels = 1;
            entry.sampleRate = kRate;
            entry.blockSize = 256;
            entry.samplesPerBlock = z64test::adpcmSamplesPerBlock(256, 1);
            SSeWaveFormat format{};
            ASSERT_TRUE(buildWaveFormat(entry, &format));
            xaudio2::SourceFormat source;
            ASSERT_EQ(xaudio2::describeSourceFormat(&format.ex, &source), 0);
            ASSERT_EQ(encoded.size(), 512u);
            played.assign(1000, 0);
            for (std::uint32_t b = 0; b < 2; ++b) {
                ASSERT_EQ(xaudio2::decodeAdpcmBlock(source, encoded.data() + 256 * b, 256,
                                                    played.data() + 500 * b),
                          500u);
            }
            // The decoding stays within the codec's error of the sine.
            std::int32_t worst = 0;
            for (std::uint32_t i = 0; i < kLength; ++i)
                worst = std::max(worst, std::abs(std::int32_t{played[i]} - samples[i]));
            EXPECT_LE(worst, 160);
        }

        SeMixRig rig(oneCueBank(cue));
        ASSERT_TRUE(rig.ok());
        const SSePlayParams params = playParams(0);
        ASSERT_EQ(rig.manager()->play(0, &params, nullptr), MSND_OK);
        const std::vector<float> capture = rig.run(kPasses);
        ASSERT_GE(capture.size(), 2u * kFrames);

        const auto expected = [&](std::uint32_t f) {
            const std::uint32_t at = f < kLength ? f : kLoopStart + (f - kLength) % kLoop;
            return sampleValue(played[at]);
        };
        EXPECT_EQ(mismatchedFrames(capture, 0, kFrames, expected, panGains(0.0f, 0.0f), "loop"),
                  0u);
        // Each seam repeats the first pass through the loop region bit for bit.
        std::uint32_t differ = 0;
        for (std::uint32_t loop = 0; loop < kLoops; ++loop) {
            for (std::uint32_t i = 0; i < kLoop; ++i) {
                const std::size_t at = 2 * (kLength + loop * kLoop + i);
                const std::size_t first = 2 * (kLoopStart + i);
                if (std::bit_cast<std::uint32_t>(capture[at]) !=
                        std::bit_cast<std::uint32_t>(capture[first]) ||
                    std::bit_cast<std::uint32_t>(capture[at + 1]) !=
                        std::bit_cast<std::uint32_t>(capture[first + 1])) {
                    ++differ;
                }
            }
        }
        EXPECT_EQ(differ, 0u);
    }
}

TEST(SeMix, CueVolumeAndNoteGiveTheLevelAndFrequencyRatio) {
    // A click every 64 frames: at note 72 the capture clicks every 32 frames.
    const std::vector<std::int16_t> clicks = z64test::clickTrain(8 * kPass, 64, 20000);
    z64test::SoundBankCue cue;
    z64test::SoundBankEntry e = monoEntry(clicks);
    e.volume = 0.8f;
    cue.entries = {e};
    struct NoteCase {
        std::uint8_t note;
        std::uint32_t step;  // source frames per capture frame
    };
    for (const NoteCase c : {NoteCase{60, 1}, NoteCase{72, 2}}) {
        SCOPED_TRACE(int{c.note});
        SeMixRig rig(oneCueBank(cue, 0.5f));
        ASSERT_TRUE(rig.ok());
        const SSePlayParams params = playParams(0, c.note, 0.5f);
        ASSERT_EQ(rig.manager()->play(0, &params, nullptr), MSND_OK);
        const std::vector<float> capture = rig.run(3);
        // Wave volume (entry 0.8 x bank 0.5) x request volume 0.5.
        const float level = 0.8f * 0.5f * 0.5f;
        EXPECT_EQ(mismatchedFrames(
                      capture, 0, 3 * kPass,
                      [&](std::uint32_t f) { return sampleValue(clicks[f * c.step]) * level; },
                      panGains(0.0f, 0.0f), "note"),
                  0u);
        std::uint32_t clickCount = 0;
        for (std::uint32_t f = 0; f < 3 * kPass; ++f) {
            if (capture[2 * f] > 0.05f) ++clickCount;
        }
        const std::uint32_t period = 64 / c.step;
        EXPECT_EQ(clickCount, (3 * kPass + period - 1) / period);
    }
}

TEST(SeMix, ThreeDimensionalSoundAtTenTimesTheMinimumDistanceHasATenthOfTheLevel) {
    const std::vector<std::int16_t> sine = z64test::sineTone(4 * kPass, kRate, 480.0, 16000);
    z64test::SoundBankCue cue;
    cue.minDistance = 1.0f;
    cue.maxDistance = 100.0f;
    cue.factor3D = 0.0f;  // no distance low-pass
    cue.entries = {monoEntry(sine)};

    // Pass 1 of the capture with the sound straight ahead at each distance.
    const auto straightAhead = [&](float distance) {
        SeMixRig rig(oneCueBank(cue));
        EXPECT_TRUE(rig.ok());
        if (!rig.ok()) return std::vector<float>{};
        SListenerParams listener{};
        listener.position = {0.0f, 0.0f, 0.0f, 0.0f};
        listener.velocity = {0.0f, 0.0f, 0.0f, 0.0f};
        listener.front = {0.0f, 0.0f, -1.0f, 0.0f};
        listener.top = {0.0f, 1.0f, 0.0f, 0.0f};
        listener.unitScale = 1.0f;
        listener.rolloffScale = 1.0f;
        listener.dopplerScale = 1.0f;
        EXPECT_EQ(rig.core()->setListener(&listener, LISTENER_ALL), MSND_OK);
        SSePlayParams3D p{};
        p.cue = 0;
        p.note = 60;
        p.volume = 1.0f;
        p.category = 1;
        p.position = {0.0f, 0.0f, -distance, 0.0f};
        p.velocity = {0.0f, 0.0f, 0.0f, 0.0f};
        std::uint32_t handle = 0;
        EXPECT_EQ(rig.manager()->play3D(0, &p, &handle), MSND_OK);
        const std::vector<float> capture = rig.run(2);
        if (capture.size() != 4u * kPass) return std::vector<float>{};
        return std::vector<float>(capture.begin() + 2 * kPass, capture.end());
    };
    const std::vector<float> near = straightAhead(1.0f);
    const std::vector<float> far = straightAhead(10.0f);
    ASSERT_EQ(near.size(), 2u * kPass);
    ASSERT_EQ(far.size(), 2u * kPass);
    float peak = 0.0f;
    std::uint32_t bad = 0;
    for (std::size_t i = 0; i < near.size(); ++i) {
        peak = std::max(peak, std::abs(near[i]));
        if (std::abs(far[i] - near[i] * 0.1f) > kTolerance) ++bad;
    }
    EXPECT_EQ(bad, 0u);
    // Straight ahead both channels carry the sine, in step with its samples at one gain.
    const float gain = near[2 * 12] / sampleValue(sine[kPass + 12]);
    EXPECT_GT(peak, 0.3f);
    EXPECT_GT(gain, 0.3f);
    EXPECT_EQ(mismatchedFrames(
                  near, 0, kPass, [&](std::uint32_t f) { return sampleValue(sine[kPass + f]); },
                  PanGains{gain, gain}, "distance 1"),
              0u);
}

}  // namespace msnd_se_mix_test
