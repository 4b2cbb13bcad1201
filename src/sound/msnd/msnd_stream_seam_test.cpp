// What a streaming voice puts into the mix, frame for frame against vorbisfile's own decode of the
// same payload: across every buffer seam, across the loop seam, after a seek, from disc and from
// memory, and resampled by the engine's linear interpolation for a 44.1 kHz stream.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/com.h"
#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_str_file.h"
#include "sound/msnd/msnd_str_reader_slot.h"
#include "sound/msnd/msnd_xa2_stream.h"
#include "sound/msnd/msnd_zvs.h"
#include "testing/audio_rig.h"
#include "testing/memory_disc_file.h"
#include "testing/platform_hooks.h"
#include "testing/tone_synth.h"
#include "testing/vorbis_writer.h"
#include "testing/zvs_writer.h"

namespace msnd_stream_seam_test {

using namespace msnd;
using z64test::StreamBytes;

constexpr std::uint32_t kFrames = 42000;  // over five voice buffers
constexpr std::uint32_t kLoopStart = 30000;
constexpr std::uint32_t kPass = xaudio2::PASS_FRAMES;
constexpr std::uint32_t kBufferFrames = CMsndXA2Stream::kBufferBytes / 4;  // 16-bit stereo
constexpr std::uint32_t kDecodeBytes = 128 * 1024;

// Left a sine, right another sine under seeded noise: the channels differ and no stretch of the
// signal repeats, so a skipped, repeated or swapped frame shows.
std::vector<std::int16_t> toneSamples(std::uint32_t frames, std::uint32_t rate) {
    const std::vector<std::int16_t> left = z64test::sineTone(frames, rate, 440.0, 9000);
    const std::vector<std::int16_t> right = z64test::sineTone(frames, rate, 660.0, 7000);
    const std::vector<std::int16_t> noise = z64test::seededNoise(frames, 77, 2000);
    std::vector<std::int16_t> out(std::size_t{frames} * 2);
    for (std::uint32_t i = 0; i < frames; ++i) {
        out[std::size_t{i} * 2] = left[i];
        out[std::size_t{i} * 2 + 1] = static_cast<std::int16_t>(right[i] + noise[i]);
    }
    return out;
}

// A stream file and the float frames vorbisfile decodes from its payload (s / 32768, as the
// engine converts 16-bit samples).
struct Stream {
    StreamBytes file;
    std::vector<float> frames;  // interleaved stereo
    std::uint32_t total = 0;
};

Stream makeStream(std::uint32_t rate, bool zvs) {
    z64test::VorbisTone tone;
    tone.rate = rate;
    tone.samples = toneSamples(kFrames, rate);
    if (!zvs) tone.comments = {"LOOP=" + std::to_string(kLoopStart)};
    const StreamBytes ogg = z64test::vorbisStream(tone);
    Stream s;
    if (zvs) {
        z64test::ZvsFile file;
        file.payload = ogg;
        file.loopStart = kLoopStart;
        s.file = z64test::zvsFile(file);
    } else {
        s.file = ogg;
    }
    const z64test::VorbisDecode decode =
        z64test::decodeVorbis(zvs ? z64test::zvsPayload(s.file) : s.file);
    EXPECT_TRUE(decode.ok);
    EXPECT_EQ(decode.channels, 2);
    EXPECT_EQ(decode.rate, static_cast<long>(rate));
    for (const std::int16_t v : z64test::pcmSamples(decode.pcm))
        s.frames.push_back(static_cast<float>(v) / 32768.0f);
    s.total = static_cast<std::uint32_t>(decode.totalFrames);
    EXPECT_EQ(s.frames.size(), std::size_t{s.total} * 2);
    return s;
}

const Stream& zvs48() {
    static const Stream s = makeStream(48000, true);
    return s;
}
const Stream& ogg48() {
    static const Stream s = makeStream(48000, false);
    return s;
}
const Stream& ogg44() {
    static const Stream s = makeStream(44100, false);
    return s;
}

// The frames a stream plays from 'start': to the end, then 'loops' times from the loop start.
std::vector<float> playOrder(const Stream& s, std::uint32_t start, std::uint32_t loops) {
    std::vector<float> out(s.frames.begin() + std::ptrdiff_t{start} * 2, s.frames.end());
    for (std::uint32_t i = 0; i < loops; ++i)
        out.insert(out.end(), s.frames.begin() + std::ptrdiff_t{kLoopStart} * 2, s.frames.end());
    return out;
}

// The engine's resampling of interleaved stereo at 'rate' to 48 kHz, ratio 1: the source read
// at a 32-bit fixed-point phase, linear interpolation towards the next frame (silence after the
// last), nothing once the source has run out.
std::vector<float> resampled(const std::vector<float>& in, std::uint32_t rate) {
    constexpr std::uint64_t kOne = std::uint64_t{1} << 32;
    const double step = static_cast<double>(rate) / 48000.0 * static_cast<double>(1.0f);
    const auto phaseStep = static_cast<std::uint64_t>(std::llround(step * 4294967296.0));
    const std::size_t frames = in.size() / 2;
    std::vector<float> out;
    std::size_t pos = 0;
    std::uint64_t phase = 0;
    while (pos < frames) {
        for (std::size_t c = 0; c < 2; ++c) {
            const float current = in[pos * 2 + c];
            if (phase == 0) {
                out.push_back(current);
            } else {
                const float next = pos + 1 < frames ? in[(pos + 1) * 2 + c] : 0.0f;
                const auto t = static_cast<float>(static_cast<double>(phase) / 4294967296.0);
                out.push_back(current + (next - current) * t);
            }
        }
        phase += phaseStep;
        while (phase >= kOne) {
            phase -= kOne;
            ++pos;
        }
    }
    return out;
}

// Expects the capture to hold 'want' from its first frame, then silence.
void expectCapture(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_GE(got.size(), want.size() + kPass * 2) << "too few passes rendered";
    for (std::size_t i = 0; i < got.size(); ++i) {
        const float expected = i < want.size() ? want[i] : 0.0f;
        if (got[i] != expected) {
            const std::size_t frame = i / 2;
            FAIL() << "frame " << frame << " (voice buffer " << frame / kBufferFrames << ", frame "
                   << frame % kBufferFrames << " in it), channel " << i % 2 << ": " << got[i]
                   << " instead of " << expected << " (of " << want.size() / 2 << " frames)";
        }
    }
}

struct Play {
    StreamBytes bytes;
    bool disc = false;
    std::uint32_t start = 0;
    std::uint32_t loops = 0;
    std::size_t outputFrames = 0;  // what the stream should put into the mix
    // Nonzero: the stream first plays this many passes from frame 0, is stopped and started
    // again at 'start' (the capture then holds what follows the seek).
    int passesBeforeSeek = 0;
};

// COM on the test thread and a stereo device without effects: a stereo voice reaches the capture
// at gain 1, so the capture holds the voice's samples exactly.
class StreamSeamTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_com = win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED));
        ASSERT_TRUE(m_com);
    }
    void TearDown() override {
        if (m_com) win32::CoUninitialize();
    }

    static SDeviceCoreParams stereoParams() {
        SDeviceCoreParams params{};
        params.speakerChannels = 2;
        return params;
    }

    // Plays the stream through a streaming voice with every pass fed; answers the capture.
    static std::vector<float> play(const Play& p) {
        const int passes = static_cast<int>(p.outputFrames / kPass) + 3;
        CMsndStrFile memory;
        z64test::MemoryDiscFile disc;
        std::vector<std::uint8_t> decode(kDecodeBytes);
        CMsndStrReaderSlot slot;
        z64test::AudioRig rig(stereoParams());
        EXPECT_EQ(rig.result(), MSND_OK);
        CMsndXA2Stream stream;
        if (p.disc) {
            EXPECT_EQ(disc.open(p.bytes), MSND_STRFILE_OK);
        } else {
            EXPECT_EQ(memory.openFromMemory(p.bytes.data(),
                                            static_cast<std::uint32_t>(p.bytes.size()), nullptr),
                      MSND_STRFILE_OK);
        }
        EXPECT_EQ(slot.setBuffer(decode.data(), kDecodeBytes), win32::S_OK);
        EXPECT_EQ(slot.openReader(p.disc ? static_cast<CMsndStrFile*>(&disc) : &memory, 0),
                  win32::S_OK);
        xaudio2::hooks::setCapturePasses(rig.engine(), static_cast<std::uint32_t>(passes));
        EXPECT_EQ(stream.initialize(rig.core()), win32::S_OK);
        if (p.passesBeforeSeek != 0) {
            EXPECT_EQ(slot.startAt(STR_POSITION_FRAMES, 0), win32::S_OK);
            EXPECT_TRUE(z64test::eventually([&] { return slot.isReady(); }));
            EXPECT_EQ(stream.start(&slot, 0, 1.0f, 1.0f, p.loops, 0, 0), win32::S_OK);
            EXPECT_EQ(rig.renderFed(p.passesBeforeSeek, {{&stream, &slot}}), p.passesBeforeSeek);
            stream.stop();
            EXPECT_EQ(stream.getStatus(nullptr, nullptr, nullptr, nullptr), STR_STREAM_STOPPED);
            rig.clearCapture();
        }
        EXPECT_EQ(slot.startAt(STR_POSITION_FRAMES, p.start), win32::S_OK);
        EXPECT_TRUE(z64test::eventually([&] { return slot.isReady(); }));
        EXPECT_EQ(stream.start(&slot, 0, 1.0f, 1.0f, p.loops, 0, 0), win32::S_OK);
        EXPECT_EQ(rig.renderFed(passes, {{&stream, &slot}}), passes);
        std::vector<float> captured = rig.capture();
        stream.shutdown();
        return captured;
    }

private:
    bool m_com = false;
};

TEST_F(StreamSeamTest, ZvsPlaysItsDecodeAcrossEveryBufferSeam) {
    const Stream& s = zvs48();
    ASSERT_GT(s.total, 5 * kBufferFrames);  // every seam of the four buffers, one twice
    for (const bool disc : {false, true}) {
        SCOPED_TRACE(disc ? "disc" : "memory");
        const std::vector<float> want = playOrder(s, 0, 0);
        expectCapture(play({s.file, disc, 0, 0, want.size() / 2}), want);
    }
}

TEST_F(StreamSeamTest, LoopSeamThreeTimesFromDiscAndMemory) {
    struct Case {
        const char* label;
        const Stream& stream;
        bool disc;
    };
    const Case cases[] = {{"zvs in memory", zvs48(), false},
                          {"zvs on disc", zvs48(), true},
                          {"ogg in memory", ogg48(), false},
                          {"ogg on disc", ogg48(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<float> want = playOrder(c.stream, 0, 3);
        expectCapture(play({c.stream.file, c.disc, 0, 3, want.size() / 2}), want);
    }
}

TEST_F(StreamSeamTest, SeekStartsAtTheFrame) {
    struct Case {
        const char* label;
        const Stream& stream;
        bool disc;
        std::uint32_t start;
        std::uint32_t loops;
    };
    const Case cases[] = {{"zvs in memory", zvs48(), false, 12345, 1},
                          {"zvs on disc", zvs48(), true, 12345, 1},
                          {"ogg on disc, past the loop start", ogg48(), true, 33333, 1},
                          {"ogg in memory, the last frame", ogg48(), false, kFrames - 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<float> want = playOrder(c.stream, c.start, c.loops);
        expectCapture(play({c.stream.file, c.disc, c.start, c.loops, want.size() / 2}), want);
    }
    // Seeking while playing: stopped after three and a half buffers, started again elsewhere.
    for (const bool disc : {false, true}) {
        SCOPED_TRACE(disc ? "seek while playing, disc" : "seek while playing, memory");
        const std::vector<float> want = playOrder(ogg48(), 4321, 1);
        expectCapture(play({ogg48().file, disc, 4321, 1, want.size() / 2, 60}), want);
    }
}

TEST_F(StreamSeamTest, Stream44kMatchesTheEnginesInterpolation) {
    const Stream& s = ogg44();
    for (const bool disc : {false, true}) {
        SCOPED_TRACE(disc ? "disc" : "memory");
        const std::vector<float> want = resampled(playOrder(s, 0, 1), 44100);
        expectCapture(play({s.file, disc, 0, 1, want.size() / 2}), want);
    }
}

}  // namespace msnd_stream_seam_test
