// The wave stream reader: every sample format played exactly through the ring and straight from
// memory, the "smpl" loop rules and loop passes, the decode buffer's minimum, the whole-data
// buffer of memory files, and each refused file.
#include "sound/msnd/msnd_wav_str_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_source_voice.h"
#include "sound/msnd/msnd_str_file.h"
#include "sound/msnd/msnd_str_reader_slot.h"
#include "testing/audio_rig.h"
#include "testing/known_answer.h"
#include "testing/memory_disc_file.h"
#include "testing/platform_hooks.h"
#include "testing/stream_feed.h"
#include "testing/tone_synth.h"
#include "testing/wave_writer.h"

namespace wav_str_reader_test {

using z64test::StreamBytes;
using z64test::WaveFile;
using z64test::WaveFormat;
using z64test::WaveLoop;

// Loop count for the case whose stream must never report an end, however many buffers are taken
// from it.
constexpr std::uint32_t kEndless = 0xFFFFFFFFu;

// A stream over bytes: a memory block, or the same bytes behind a disc file (ring and thread).
class Stream {
public:
    // The prefix bytes shift the wave away from offset 0. With a prefix of 37 the RIFF header
    // stands at byte 37, so a reader that forgets to add its open offset to a position reads 0xA5
    // filler instead of the header. The bytes must be complete before either open call, because
    // both files are opened over m_bytes.
    Stream(StreamBytes bytes, bool disc, std::size_t prefix = 0) : m_bytes(std::move(bytes)) {
        m_bytes.insert(m_bytes.begin(), prefix, 0xA5);
        if (disc) {
            auto file = std::make_unique<z64test::MemoryDiscFile>();
            EXPECT_EQ(file->open(m_bytes), 0);
            m_file = std::move(file);
        } else {
            m_file = std::make_unique<msnd::CMsndStrFile>();
            EXPECT_EQ(m_file->openFromMemory(m_bytes.data(),
                                             static_cast<std::uint32_t>(m_bytes.size()), nullptr),
                      0);
        }
    }
    msnd::CMsndStrFile* file() const { return m_file.get(); }

private:
    // Declared before m_file, so the bytes are destroyed after the file that was opened over them.
    StreamBytes m_bytes;
    std::unique_ptr<msnd::CMsndStrFile> m_file;
};

// A slot with a decode buffer, opened on a stream.
struct Opened {
    // Only records what openReader answered and asserts nothing, so a test can check a refusal as
    // well as a success. A bufferBytes of 0 leaves the slot without a decode buffer. The prefix is
    // handed on as the open offset, which keeps it equal to the filler that Stream put in front.
    Opened(StreamBytes bytes, bool disc, std::uint32_t bufferBytes = 1u << 19,
           std::size_t prefix = 0)
        : stream(std::move(bytes), disc, prefix), buffer(bufferBytes) {
        if (bufferBytes != 0) slot.setBuffer(buffer.data(), bufferBytes);
        result = slot.openReader(stream.file(), prefix);
    }
    // The member order matters: members are destroyed in reverse, so the slot, whose reader may
    // run a thread, goes before the decode buffer and the file it was given.
    Stream stream;
    std::vector<std::uint8_t> buffer;
    msnd::CMsndStrReaderSlot slot;
    win32::HRESULT result = win32::E_FAIL;
};

// Interleaved samples of a format and the floats the engine makes of them (sample s of 16 bits
// as s / 32768), from the same 16-bit noise.
struct Samples {
    StreamBytes bytes;
    std::vector<float> floats;
};

// Builds the file bytes and the expected floats side by side from one noise value at a time, so
// both lists stay in the same interleaved order. The floats are chosen to be exact, which lets
// expectOutput compare with equality and no tolerance.
Samples samplesOf(const WaveFormat& f, std::uint32_t frames, std::uint32_t seed) {
    Samples out;
    // Float needs its own case before the bit widths, because float and integer data can both be
    // 32 bits wide.
    const bool isFloat = f.tag == 3;
    std::vector<std::uint8_t> s8;
    std::vector<std::int16_t> s16;
    std::vector<std::int32_t> s32;
    std::vector<float> sf;
    for (std::int16_t s : z64test::seededNoise(frames, seed, 32767, f.channels)) {
        // The added 1/1048576 is 1/32 of a 16-bit step. The sum still fits the 24-bit mantissa of
        // a float, so nothing is rounded.
        if (isFloat) {
            // Below the 16-bit grid, so float data is not just 16-bit data.
            sf.push_back(static_cast<float>(s) / 32768.0f + 1.0f / 1048576.0f);
            out.floats.push_back(sf.back());
        } else if (f.bits == 8) {
            // 8-bit wave samples are unsigned with silence at 128. For s = 1000 the shift gives 3,
            // the byte is 131 and the float is 3/128; for s = -1 it gives -1, byte 127 and -1/128.
            s8.push_back(static_cast<std::uint8_t>((s >> 8) + 128));
            out.floats.push_back(static_cast<float>(s >> 8) / 128.0f);
        } else if (f.bits == 16) {
            s16.push_back(s);
            out.floats.push_back(static_cast<float>(s) / 32768.0f);
        } else if (f.bits == 24) {
            // Fills the low byte too, so a reader that drops it is noticed. For s = 1000 this is
            // 256000 + 232 = 256232; for s = -1 it is -256 + 255 = -1. The result stays within 24
            // bits, which a float holds exactly.
            const std::int32_t v = s * 256 + (s & 0xFF);
            s32.push_back(v);
            out.floats.push_back(static_cast<float>(v) / 8388608.0f);
        } else {
            // The constant puts bits below the upper 16. A 32-bit value can need more digits than
            // a float has, so the division is done in double, where it is exact, and the value is
            // rounded just once, by the cast to float.
            const std::int32_t v = s * 65536 + 12345;
            s32.push_back(v);
            out.floats.push_back(static_cast<float>(static_cast<double>(v) / 2147483648.0));
        }
    }
    // Only the list that matches the format was filled above; this packs that one into file bytes.
    if (isFloat) {
        out.bytes = z64test::floatBytes(sf);
    } else if (f.bits == 8) {
        out.bytes = z64test::pcm8Bytes(s8);
    } else if (f.bits == 16) {
        out.bytes = z64test::pcm16Bytes(s16);
    } else if (f.bits == 24) {
        out.bytes = z64test::pcm24Bytes(s32);
    } else {
        out.bytes = z64test::pcm32Bytes(s32);
    }
    return out;
}

// The played output begins with exactly the expected samples and is silent after them.
void expectOutput(const z64test::SFeedResult& r, const std::vector<float>& expected) {
    EXPECT_TRUE(r.ended);
    ASSERT_GE(r.output.size(), expected.size());
    // Stops at the first difference, so that one shifted sample gives one message and not
    // thousands.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (r.output[i] != expected[i]) {
            ADD_FAILURE() << "sample " << i << ": " << r.output[i] << " instead of " << expected[i];
            return;
        }
    }
    // The output may be longer than the stream, but only with zeros: a repeated buffer or a stale
    // piece of the ring would show up here.
    for (std::size_t i = expected.size(); i < r.output.size(); ++i) {
        if (r.output[i] != 0.0f) {
            ADD_FAILURE() << "sound after the end at sample " << i;
            return;
        }
    }
}

// Feeds the slot through a voice and keeps the output for expectOutput. The defaults play the
// stream once without loop passes, in buffers of 32 KB.
z64test::SFeedResult play(z64test::AudioRig& rig, msnd::CMsndStrReaderSlot& slot,
                          std::uint32_t loopCount = 0, std::uint32_t bufferBytes = 32768) {
    z64test::SFeedOptions options;
    options.loopCount = loopCount;
    options.bufferBytes = bufferBytes;
    options.keepOutput = true;
    options.maxPasses = 2000;
    return z64test::feedStream(rig, slot, options);
}

// The bytes of every buffer the slot submits (to a voice that is not started) up to the last.
StreamBytes submittedBytes(z64test::AudioRig& rig, msnd::CMsndStrReaderSlot& slot,
                           std::uint32_t loopCount = 0) {
    // 32 buffers of 16384 bytes bound what this can collect to 524288 bytes, so a stream that
    // never marks a last buffer still ends the loop.
    constexpr std::uint32_t kBuffers = 32;
    constexpr std::uint32_t kBytes = 16384;
    msnd::CMsndSourceVoice voice;
    EXPECT_EQ(voice.create(rig.core(), slot.getFormat(), 0, false, 1, 1.0f, 0, 0, 2.0f, nullptr, 0,
                           false, 0),
              0);
    // Each submit gets its own piece of memory and its own descriptor. The voice is never started
    // and keeps what is queued, so nothing may be reused or freed before voice.destroy().
    std::vector<std::uint8_t> buffers(kBuffers * kBytes);
    msnd::SStrBufferDesc descs[kBuffers] = {};
    const std::uint32_t frameBytes = slot.getFormat()->nBlockAlign;
    StreamBytes out;
    for (std::uint32_t i = 0; i < kBuffers; ++i) {
        std::uint8_t* data = buffers.data() + i * kBytes;
        win32::HRESULT r = win32::S_FALSE;
        // S_FALSE means that the data is not there yet, which happens while the ring's thread is
        // still reading. The same buffer is then offered again until the answer is a success or an
        // error.
        z64test::eventually([&] {
            r = slot.submit(&voice, data, kBytes, &descs[i], &loopCount);
            return r != win32::S_FALSE;
        });
        // Also reached with S_FALSE, when the waiting above gave up.
        if (r != win32::S_OK) {
            ADD_FAILURE() << "submit " << i << " answered " << r;
            break;
        }
        // Reads back the caller's buffer and not the voice, so the reader has to place the bytes
        // there for memory files as well. Only frames times the frame size counts, as the last
        // buffer is usually not full.
        out.insert(out.end(), data, data + descs[i].frames * frameBytes);
        if ((descs[i].flags & msnd::STR_BUFFER_LAST) != 0) break;
    }
    voice.destroy();
    return out;
}

// Every sample format at 48 kHz, so that the voice's output is the file's samples themselves;
// buffers of 8 KB put many seams into the stream, and a ring of half a second wraps.
void playEveryFormat(bool disc) {
    // Six channels with a mask of six set bits, one bit for each channel.
    WaveFormat ext6{1, 6, 48000, 16};
    ext6.extensible = true;
    ext6.channelMask = 0x60F;
    WaveFormat extFloat{3, 2, 48000, 32};
    extFloat.extensible = true;
    extFloat.channelMask = 0x3;
    WaveFormat floatField{3, 2, 48000, 32};
    floatField.extensionField = true;
    const WaveFormat formats[] = {{1, 1, 48000, 8},
                                  {1, 2, 48000, 16},
                                  {1, 2, 48000, 24},
                                  {1, 1, 48000, 32},
                                  {3, 2, 48000, 32},
                                  floatField,
                                  ext6,
                                  extFloat};
    // Eleven frames more than the 24000 that half a second holds at 48 kHz. The data therefore
    // never fits the decode buffer at once, and the ring has to wrap to deliver the tail.
    constexpr std::uint32_t kFrames = 24011;
    z64test::AudioRig rig;
    ASSERT_EQ(rig.result(), 0);
    std::uint32_t seed = 1;
    for (const WaveFormat& f : formats) {
        SCOPED_TRACE(testing::Message()
                     << (f.extensible ? "extensible " : "") << "tag " << f.tag << ", " << f.bits
                     << " bits, " << f.channels << " channels");
        // A new seed for each format, so samples left over from the format before cannot pass as
        // the right ones.
        const Samples s = samplesOf(f, kFrames, seed++);
        WaveFile w;
        w.format = f;
        w.data = s.bytes;
        w.leadingChunks.push_back({"LIST", {1, 2, 3}, std::nullopt});  // odd, padded, skipped
        w.middleChunks.push_back({"fact", {0, 0, 0, 0}, std::nullopt});
        // Bytes, worked from left to right: 16-bit stereo gives 2 * 16 / 8 = 4 bytes a frame,
        // times 48000, halved to 96000.
        const std::uint32_t halfSecond = f.channels * f.bits / 8 * f.rate / 2;
        // The odd prefix of 37 places the wave at an odd offset, so no position in the file may be
        // assumed to be aligned.
        Opened o(z64test::waveFile(w), disc, halfSecond, 37);
        ASSERT_EQ(o.result, 0);
        EXPECT_EQ(o.slot.getTotalFrames(), kFrames);
        EXPECT_EQ(o.slot.getChannels(), f.channels);
        EXPECT_EQ(o.slot.getLoopLength(), 0u);
        ASSERT_EQ(o.slot.startAt(msnd::STR_POSITION_FRAMES, 0), 0);
        EXPECT_EQ(o.slot.reader()->hasThread(), disc);
        if (disc) {
            // The thread cannot have finished: nothing has been consumed yet, and eleven frames
            // found no room in the ring.
            EXPECT_EQ(o.slot.reader()->state(), msnd::STR_READER_STREAMING);
        }
        const z64test::SFeedResult r = play(rig, o.slot, 0, 8192);
        EXPECT_EQ(r.frames, kFrames);
        // The smallest case is 8-bit mono, where 24011 bytes in buffers of 8192 take three
        // buffers. The wider formats take more.
        EXPECT_GE(r.buffers, 3u);
        expectOutput(r, s.floats);
    }
}

TEST(WavStrReader, EverySampleFormatPlaysItsSamplesExactlyFromMemory) { playEveryFormat(false); }

TEST(WavStrReader, EverySampleFormatPlaysItsSamplesExactlyThroughTheRing) { playEveryFormat(true); }

TEST(WavStrReader, KnownAnswerFilesSubmitTheirExpectedBytes) {
    const std::filesystem::path folder = "src/sound/msnd/testdata/streams";
    // Each name stands for a pair: the wave file, and the same name with ".expected" added, which
    // holds the bytes that one pass without loops must submit.
    const char* names[] = {
        "pcm8_mono_22k.wav",    "pcm16_stereo_44k_loop.wav", "pcm16_stereo_44k_smpl_after.wav",
        "pcm24_stereo_48k.wav", "pcm32_mono_48k.wav",        "float_stereo_48k.wav",
        "ext_six_48k.wav"};
    z64test::AudioRig rig;
    ASSERT_EQ(rig.result(), 0);
    for (const char* name : names) {
        const StreamBytes file = z64test::readKnownAnswer(folder / name);
        const StreamBytes expected =
            z64test::readKnownAnswer(folder / (std::string(name) + ".expected"));
        // Without these two checks a pair of missing files could compare as equal, empty against
        // empty.
        ASSERT_FALSE(file.empty());
        ASSERT_FALSE(expected.empty());
        for (bool disc : {false, true}) {
            SCOPED_TRACE(testing::Message() << name << (disc ? " disc" : " memory"));
            Opened o(file, disc);
            ASSERT_EQ(o.result, 0);
            ASSERT_EQ(o.slot.startAt(msnd::STR_POSITION_FRAMES, 0), 0);
            // One expected file serves both kinds of stream, so the ring and the memory path must
            // give identical bytes.
            EXPECT_EQ(submittedBytes(rig, o.slot), expected);
        }
    }
}

// 1000 frames of 16-bit mono noise at 48 kHz with a "smpl" chunk.
WaveFile loopFile(const WaveLoop& loop, std::uint32_t frames = 1000) {
    // The noise has a fixed seed, so two files built with different loops still carry the same
    // samples and their output can be compared.
    WaveFile w = z64test::pcm16Wave(1, 48000, z64test::seededNoise(frames, 5, 30000));
    w.loop = loop;
    return w;
}

TEST(WavStrReader, SamplerChunkRules) {
    struct Case {
        const char* name;
        WaveLoop loop;
        std::uint32_t total, loopStart, loopLength;
    };
    // The loop fields are the record count, the sampler data size, the loop type, the start, the
    // end, and whether the chunk follows the data. The end names the last frame that plays: 100 to
    // 499 is 499 - 100 + 1 = 400 frames, and the total shrinks to 500. An end of 1000 in 1000
    // frames is taken as 999. Chunks the reader does not use leave the total alone and give no
    // loop.
    const Case cases[] = {
        {"forward loop to the end", {1, 0, 0, 100, 999}, 1000, 100, 900},
        {"end equal to the total", {1, 0, 0, 100, 1000}, 1000, 100, 900},
        {"end in the middle cuts", {1, 0, 0, 100, 499}, 500, 100, 400},
        {"one-frame loop at the start", {1, 0, 0, 0, 0}, 1, 0, 1},
        {"smpl after data", {1, 0, 0, 100, 499, true}, 1000, 0, 0},
        {"alternating", {1, 0, 1, 100, 499}, 1000, 0, 0},
        {"sampler data", {1, 4, 0, 100, 499}, 1000, 0, 0},
        {"no loop records", {0, 0, 0, 100, 499}, 1000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened o(z64test::waveFile(loopFile(c.loop)), false);
        ASSERT_EQ(o.result, 0);
        EXPECT_EQ(o.slot.getTotalFrames(), c.total);
        EXPECT_EQ(o.slot.getLoopStart(), c.loopStart);
        EXPECT_EQ(o.slot.getLoopLength(), c.loopLength);
        // Two bytes per frame. A loop end that cuts the total cuts the data size with it, so a
        // total of 500 frames means 1000 bytes.
        EXPECT_EQ(o.slot.reader()->getDataBytes(), c.total * 2u);
    }
}

TEST(WavStrReader, LoopEndAtTheTotalPlaysAsTheLastFrame) {
    z64test::AudioRig rig;
    ASSERT_EQ(rig.result(), 0);
    Opened atTotal(z64test::waveFile(loopFile({1, 0, 0, 300, 1000})), false);
    Opened atLast(z64test::waveFile(loopFile({1, 0, 0, 300, 999})), false);
    ASSERT_EQ(atTotal.result, 0);
    ASSERT_EQ(atLast.result, 0);
    ASSERT_EQ(atTotal.slot.startAt(msnd::STR_POSITION_FRAMES, 0), 0);
    ASSERT_EQ(atLast.slot.startAt(msnd::STR_POSITION_FRAMES, 0), 0);
    const StreamBytes a = submittedBytes(rig, atTotal.slot, 3);
    // The first pass plays all 1000 frames, then frames 300 to 999 repeat three times: 1000 + 3 *
    // 700 = 3100 frames, or 6200 bytes.
    EXPECT_EQ(a.size(), (1000u + 3 * 700u) * 2);
    // The loop ends differ by one, yet the bytes must be the same. Without the clamp, the end at
    // 1000 would ask for a frame that the data does not have.
    EXPECT_EQ(a, submittedBytes(rig, atLast.slot, 3));
}

TEST(WavStrReader, LoopEndInTheMiddleCutsOffWhatFollows) {
    z64test::AudioRig rig;
    ASSERT_EQ(rig.result(), 0);
    // The file holds 60000 bytes, but only frames 0 to 599 may be heard. The long tail gives a
    // reader that ignores the cut plenty of wrong data to submit.
    const WaveFile w = loopFile({1, 0, 0, 100, 599}, 30000);
    for (bool disc : {false, true}) {
        SCOPED_TRACE(disc ? "disc" : "memory");
        Opened o(z64test::waveFile(w), disc);
        ASSERT_EQ(o.result, 0);
        ASSERT_EQ(o.slot.startAt(msnd::STR_POSITION_FRAMES, 0), 0);
        // The loop count is 0 here, so the cut has to work even when the loop is never repeated.
        const StreamBytes played = submittedBytes(rig, o.slot);
        EXPECT_EQ(played, StreamBytes(w.data.begin(), w.data.begin() + 600 * 2));
    }
}

// Loop passes continue with the loop start right after the loop end, sample for sample, through
// the ring (whose content wraps many times) and straight from memory.
TEST(WavStrReader, LoopPassesRepeatTheLoopThenEnd) {
    // The first pass is 20000 frames and each further pass 15000, so two passes make 50000 frames.
    // The other 10000 frames of the file lie behind the loop end and must not appear.
    constexpr std::uint32_t kLoopStart = 5000, kLoopEnd = 19999, kPasses = 2;
    const WaveFile w = loopFile({1, 0, 0, kLoopStart, kLoopEnd}, 30000);
    std::vector<float> expected;
    const auto* s = reinterpret_cast<const std::int16_t*>(w.data.data());
    // Takes both ends as inclusive, like the loop record itself, so the same constants serve here
    // and in the file.
    auto append = [&](std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t i = from; i <= to; ++i)
            expected.push_back(static_cast<float>(s[i]) / 32768.0f);
    };
    append(0, kLoopEnd);
    for (std::uint32_t p = 0; p < kPasses; ++p) append(kLoopStart, kLoopEnd);

    z64test::AudioRig rig;
    ASSERT_EQ(rig.result(), 0);
    for (bool disc : {false, true}) {
        SCOPED_TRACE(disc ? "ring" : "memory");
        // 48000 bytes are exactly half a second of 16-bit mono at 48 kHz, the least a ring may
        // have. The 100000 bytes that play go through it more than twice.
        Opened o(z64test::waveFile(w), disc, 48000);
        ASSERT_EQ(o.result, 0);
        ASSERT_EQ(o.slot.startAt(msnd::STR_POSITION_FRAMES, 0), 0);
        if (disc) {
            // One pass of 40000 bytes would fit the buffer, but a looped stream is not done after
            // one pass, so the thread must still be streaming.
            EXPECT_EQ(o.slot.reader()->state(), msnd::STR_READER_STREAMING);
        }
        const z64test::SFeedResult r = play(rig, o.slot, kPasses);
        EXPECT_EQ(r.frames, expected.size());
        // Deliberately a lower bound, as this check is shared by the ring and the memory path and
        // the two cut their buffers differently.
        EXPECT_GE(r.loopPasses, 1u);
        ASSERT_FALSE(r.endPositions.empty());
        // An end position is the frame after the last one played, here 20000, and it counts in the
        // file and not in the 50000 frames that were heard.
        EXPECT_EQ(r.endPositions.back(), kLoopEnd + 1);
        expectOutput(r, expected);
    }
    // Endless passes never end the stream.
    for (bool disc : {false, true}) {
        SCOPED_TRACE(disc ? "ring, endless" : "memory, endless");
        Opened o(z64test::waveFile(w), disc, 48000);
        ASSERT_EQ(o.slot.startAt(msnd::STR_POSITION_FRAMES, 0), 0);
        z64test::SFeedOptions options;
        options.loopCount = kEndless;
        // An endless stream gives the feed no end to stop at, so the number of buffers stops it.
        options.maxBuffers = 6;
        options.maxPasses = 100;
        const z64test::SFeedResult r = z64test::feedStream(rig, o.slot, options);
        EXPECT_FALSE(r.ended);
        EXPECT_EQ(r.buffers, 6u);
        // Straight from memory every buffer after the first ends at the loop end.
        if (!disc) {
            EXPECT_EQ(r.loopPasses, 5u);
        }
    }
}

TEST(WavStrReader, StartAtAFrameSkipsTheFramesBeforeIt) {
    const WaveFile w = z64test::pcm16Wave(2, 48000, z64test::seededNoise(9000, 8, 30000, 2));
    const auto* s = reinterpret_cast<const std::int16_t*>(w.data.data());
    std::vector<float> expected;
    // Sample indices and not frames: with two channels frame 4321 begins at index 8642, and 9358
    // samples remain up to index 18000.
    for (std::size_t i = 2 * 4321; i < 2 * 9000; ++i) expected.push_back(s[i] / 32768.0f);
    z64test::AudioRig rig;
    ASSERT_EQ(rig.result(), 0);
    for (bool disc : {false, true}) {
        SCOPED_TRACE(disc ? "disc" : "memory");
        Opened o(z64test::waveFile(w), disc);
        ASSERT_EQ(o.slot.startAt(msnd::STR_POSITION_FRAMES, 4321), 0);
        EXPECT_EQ(o.slot.reader()->getStartFrame(), 4321u);
        const z64test::SFeedResult r = play(rig, o.slot);
        // Only 4679 frames are left, so the stream must also end earlier and not run on to 9000
        // frames.
        EXPECT_EQ(r.frames, 9000u - 4321u);
        expectOutput(r, expected);
    }
}

// The ring must hold half a second: 44.1 kHz stereo 16-bit needs 88,200 bytes.
TEST(WavStrReader, DecodeBufferHoldsHalfASecond) {
    const StreamBytes file =
        z64test::waveFile(z64test::pcm16Wave(2, 44100, z64test::seededNoise(1000, 3, 9000, 2)));
    {
        // One byte below the minimum. Opening still succeeds, since it needs no ring; the start is
        // what refuses, and it must do so without leaving a thread behind.
        Opened o(file, true, 88199);
        ASSERT_EQ(o.result, 0);
        EXPECT_EQ(o.slot.startAt(msnd::STR_POSITION_FRAMES, 0), win32::E_FAIL);
        EXPECT_FALSE(o.slot.reader()->hasThread());
    }
    {
        Opened o(file, true, 88200);
        ASSERT_EQ(o.result, 0);
        ASSERT_EQ(o.slot.startAt(msnd::STR_POSITION_FRAMES, 0), 0);
        // The rest of the data fits: the ring is exactly that rest, decoded once.
        EXPECT_EQ(o.slot.reader()->getRingSize(), 4000u);
        // The thread fills the ring on its own time, so the finished state is waited for and not
        // expected at once.
        EXPECT_TRUE(z64test::eventually(
            [&] { return o.slot.reader()->state() == msnd::STR_READER_FINISHED; }));
    }
    {
        Opened o(file, false, 0);  // a memory file needs no decode buffer
        ASSERT_EQ(o.result, 0);
        EXPECT_EQ(o.slot.startAt(msnd::STR_POSITION_FRAMES, 0), 0);
        EXPECT_FALSE(o.slot.reader()->hasThread());
    }
}

TEST(WavStrReader, SubmitWholeCoversTheDataFromTheStartFrame) {
    WaveFile w = z64test::pcm16Wave(2, 48000, z64test::seededNoise(5000, 4, 30000, 2));
    // The chunk of 13 bytes has an odd size and needs a pad byte. It moves the data, so the data
    // position has to come from the chunk walk and not from a fixed header size.
    w.middleChunks.push_back({"junk", StreamBytes(13, 7), std::nullopt});
    const StreamBytes file = z64test::waveFile(w);
    const auto* s = reinterpret_cast<const std::int16_t*>(w.data.data());
    z64test::AudioRig rig;
    ASSERT_EQ(rig.result(), 0);

    // No decode buffer at all: the one buffer must point into the file's own memory.
    Opened o(file, false, 0, 11);
    ASSERT_EQ(o.result, 0);
    ASSERT_EQ(o.slot.startAt(msnd::STR_POSITION_FRAMES, 1234), 0);
    msnd::SStrBufferDesc desc = {};
    // Without a voice the answer is S_FALSE, which is no error, and the descriptor stays free, so
    // the call can be repeated with the same one.
    EXPECT_EQ(o.slot.submitWhole(nullptr, &desc), win32::S_FALSE);
    EXPECT_EQ(desc.state.load(), msnd::STR_BUFFER_FREE);

    msnd::CMsndSourceVoice voice;
    ASSERT_EQ(voice.create(rig.core(), o.slot.getFormat(), 0, false, 1, 1.0f, 0, 0, 2.0f, nullptr,
                           0, false, 0),
              0);
    ASSERT_EQ(o.slot.submitWhole(&voice, &desc), 0);
    EXPECT_EQ(desc.state.load(), msnd::STR_BUFFER_SUBMITTED);
    // The single buffer is also the last one. It holds 5000 - 1234 = 3766 frames, and its end
    // position is the total of the file, not the number of frames it plays.
    EXPECT_EQ(desc.flags, msnd::STR_BUFFER_LAST);
    EXPECT_EQ(desc.frames, 5000u - 1234u);
    EXPECT_EQ(desc.endPosition, 5000u);
    // The one buffer plays the data from the start frame, sample for sample.
    xaudio2::hooks::tapVoice(voice.voice());
    ASSERT_EQ(voice.voice()->Start(0, 0), 0);
    rig.render(9);
    const std::vector<float> out = xaudio2::hooks::tap(voice.voice());
    ASSERT_GE(out.size(), 2u * (5000 - 1234));
    // Compares both channels: output sample i must be file sample 2468 + i, because frame 1234 of
    // a stereo file begins at index 2468.
    for (std::size_t i = 0; i < 2u * (5000 - 1234); ++i) {
        ASSERT_EQ(out[i], s[2 * 1234 + i] / 32768.0f) << "sample " << i;
    }
    EXPECT_EQ(out[2 * (5000 - 1234)], 0.0f);
    voice.destroy();

    // A disc file declines.
    Opened disc(file, true);
    ASSERT_EQ(disc.slot.startAt(msnd::STR_POSITION_FRAMES, 0), 0);
    msnd::CMsndSourceVoice discVoice;
    ASSERT_EQ(discVoice.create(rig.core(), disc.slot.getFormat(), 0, false, 1, 1.0f, 0, 0, 2.0f,
                               nullptr, 0, false, 0),
              0);
    msnd::SStrBufferDesc discDesc = {};
    // Even with a usable voice and a started reader, a file that is not in memory has no single
    // block to hand over. The answer is S_FALSE and the descriptor is untouched.
    EXPECT_EQ(disc.slot.submitWhole(&discVoice, &discDesc), win32::S_FALSE);
    EXPECT_EQ(discDesc.state.load(), msnd::STR_BUFFER_FREE);
    discVoice.destroy();
}

// ---- refusals ----

StreamBytes word(std::uint32_t v) {
    // Lowest byte first, as RIFF stores its numbers: 0x11223344 becomes 44 33 22 11.
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

// Lays the chunk body out by hand, so that its size can be wrong. 28 zero bytes come first, then
// the loop count at byte 28, the sampler data size at 32, and one loop record from 36 with its
// type at 40, start at 44 and end at 48. Together that is 60 bytes.
StreamBytes samplerBody(const WaveLoop& l, std::size_t size = 60) {
    StreamBytes out(28, 0);
    for (std::uint32_t v : {l.loopCount, l.samplerDataSize, 0u, l.type, l.start, l.end, 0u, 0u}) {
        const StreamBytes b = word(v);
        out.insert(out.end(), b.begin(), b.end());
    }
    // A size of 59 takes the last byte off the loop record, while the loop count still promises a
    // whole one.
    out.resize(size, 0);
    return out;
}

// One file and the exact answer expected from open. A result of 0 marks a file that must be
// accepted.
struct Refusal {
    std::string name;
    StreamBytes bytes;
    win32::HRESULT result;
};

std::vector<Refusal> refusals() {
    const WaveFormat mono{1, 1, 48000, 16};
    const StreamBytes fmt = z64test::waveFormatBlock(mono);
    const StreamBytes data = z64test::pcm16Bytes(z64test::seededNoise(256, 6, 9000));
    const z64test::RiffChunk fmtChunk{"fmt ", fmt, std::nullopt};
    const z64test::RiffChunk dataChunk{"data", data, std::nullopt};
    // The optional size replaces the one in the RIFF header, while the chunks are written as
    // given. This makes headers that claim too little or too much.
    auto riff = [](std::vector<z64test::RiffChunk> chunks,
                   std::optional<std::uint32_t> size = std::nullopt) {
        return z64test::riffFile("WAVE", chunks, size);
    };
    auto withFormat = [&](const WaveFormat& f, StreamBytes d = {}) {
        WaveFile w;
        w.format = f;
        w.data = d.empty() ? data : d;
        return z64test::waveFile(w);
    };
    // Overwrites two bytes of an otherwise good format block, low byte first. Offset 16 is the
    // extension size and offset 24 the start of the sub-format. A block too short for the offset
    // is lengthened with zeros first.
    auto patchedFormat = [&](std::size_t at, std::uint16_t value, WaveFormat f) {
        StreamBytes block = z64test::waveFormatBlock(f);
        if (block.size() < at + 2) block.resize(at + 2, 0);
        block[at] = static_cast<std::uint8_t>(value);
        block[at + 1] = static_cast<std::uint8_t>(value >> 8);
        return riff({{"fmt ", block, std::nullopt}, dataChunk});
    };
    WaveFormat ext{1, 2, 48000, 16};
    ext.extensible = true;

    std::vector<Refusal> out;
    // E_FAIL stands for a broken structure: chunks missing, repeated, out of order or running past
    // the end. E_UNEXPECTED stands for a file whose chunks can be read but whose format or loop is
    // not accepted.
    const win32::HRESULT F = win32::E_FAIL, U = win32::E_UNEXPECTED;
    StreamBytes rifx = riff({fmtChunk, dataChunk});
    std::memcpy(rifx.data(), "RIFX", 4);
    out.push_back({"not RIFF", rifx, msnd::kStrFormatMismatch});
    // Eleven bytes are one short of the twelve of a RIFF header. These bytes begin with the wrong
    // id as well, so the case also fixes that a short file is a failure and not a format mismatch.
    out.push_back(
        {"shorter than the RIFF header", StreamBytes(rifx.begin(), rifx.begin() + 11), F});
    // The RIFF size counts the four bytes of "WAVE" and at least one chunk header of eight, so 11
    // is one too few.
    out.push_back({"RIFF size without a chunk", riff({fmtChunk, dataChunk}, 11), F});
    out.push_back({"RIFF size beyond the file, no data", riff({fmtChunk}, 4000), F});
    out.push_back({"no fmt", riff({dataChunk}), F});
    out.push_back({"fmt after data", riff({dataChunk, fmtChunk}), F});
    // 40 bytes is the size of an extensible format block. 42 is the next even size, so the chunk
    // is refused for its length and padding plays no part.
    StreamBytes fmt42 = fmt;
    fmt42.resize(42, 0);
    out.push_back({"fmt over 40 bytes", riff({{"fmt ", fmt42, std::nullopt}, dataChunk}), F});
    const StreamBytes smpl = samplerBody({1, 0, 0, 10, 20});
    out.push_back(
        {"second smpl",
         riff({fmtChunk, {"smpl", smpl, std::nullopt}, {"smpl", smpl, std::nullopt}, dataChunk}),
         F});
    out.push_back(
        {"smpl of 59 bytes",
         riff({fmtChunk, {"smpl", samplerBody({1, 0, 0, 10, 20}, 59), std::nullopt}, dataChunk}),
         F});
    out.push_back({"no data", riff({fmtChunk, {"junk", {1, 2}, std::nullopt}}), F});
    // A chunk size near 4 GiB jumps past the RIFF end, or into bytes the file does not have.
    const z64test::RiffChunk huge{"junk", {1, 2, 3, 4}, 0xFFFFFFF0u};
    // Added in 32 bits, a body at position 44 plus 0xFFFFFFF0 would wrap round to 28 and lead the
    // walk back into the file.
    out.push_back({"huge chunk", riff({fmtChunk, huge, dataChunk}), F});
    out.push_back({"huge chunk, huge RIFF", riff({fmtChunk, huge, dataChunk}, 0xFFFFFFFFu), F});
    // The data is 512 bytes and the chunk claims 513, the smallest overrun there is.
    out.push_back({"data past the file end",
                   riff({fmtChunk, {"data", data, static_cast<std::uint32_t>(data.size() + 1)}}),
                   F});
    WaveFormat f = mono;
    f.tag = 2;
    out.push_back({"tag 2", withFormat(f), U});
    out.push_back({"PCM with an extension", patchedFormat(16, 2, mono), U});
    // An extensible format needs an extension of 22 bytes, so 20 leaves the sub-format incomplete.
    out.push_back({"extensible with extension 20", patchedFormat(16, 20, ext), U});
    out.push_back({"extensible sub-format 2", patchedFormat(24, 2, ext), U});
    f = mono;
    f.bits = 12;
    out.push_back({"12 bits", withFormat(f), U});
    f = mono;
    f.bits = 0;
    // The block align is set by hand so that it looks right for the file, which leaves the bit
    // width as the fault to be found. The case with 0 channels does the same.
    f.blockAlign = 2;
    out.push_back({"0 bits, block align 2", withFormat(f), U});
    f = {3, 1, 48000, 24};
    out.push_back({"float of 24 bits", withFormat(f), U});
    f = mono;
    f.blockAlign = 4;
    out.push_back({"block align of two frames", withFormat(f), U});
    f = mono;
    f.channels = 0;
    f.blockAlign = 2;
    out.push_back({"0 channels", withFormat(f), U});
    f = mono;
    f.rate = 999;
    // 999 and 200001 lie just outside the accepted rates; 1000 and 200000 are checked as accepted
    // further down.
    out.push_back({"999 Hz", withFormat(f), U});
    f.rate = 200001;
    out.push_back({"200001 Hz", withFormat(f), U});
    auto looped = [&](const WaveLoop& l) {
        WaveFile w;
        w.format = mono;
        w.data = data;
        w.loop = l;
        return z64test::waveFile(w);
    };
    // The data has 256 frames, so the last possible start is 255.
    out.push_back({"loop start at the total", looped({1, 0, 0, 256, 256}), U});
    // An end of 256 equals the total and would be taken as the last frame, so 257 is the first end
    // that is refused.
    out.push_back({"loop end past the total", looped({1, 0, 0, 10, 257}), U});
    // Start 20 with end 19 is a loop of no frames, since the end is inclusive.
    out.push_back({"loop end before start", looped({1, 0, 0, 20, 19}), U});

    // Accepted at the limits.
    f = mono;
    f.rate = 1000;
    out.push_back({"1000 Hz", withFormat(f), 0});
    f.rate = 200000;
    out.push_back({"200000 Hz", withFormat(f), 0});
    f = {3, 8, 48000, 32};
    out.push_back({"8 channels of float", withFormat(f), 0});
    out.push_back({"extensible PCM", withFormat(ext), 0});

    // The writer's fault files.
    const std::map<std::string, win32::HRESULT> faults = {
        {"zero_bits", U},     {"block_align", U},       {"data_past_end", F},
        {"nine_channels", U}, {"rate_500", U},          {"adpcm_tag", U},
        {"float_16_bits", U}, {"loop_beyond_total", U}, {"loop_end_before_start", U},
        {"second_fmt", F},    {"riff_size_small", F},   {"not_wave", msnd::kStrFormatMismatch},
    };
    for (const z64test::NamedStreamFile& file : z64test::waveFaults()) {
        const auto it = faults.find(file.name);
        // Every fault file needs its expected answer in the map. A new one without an entry fails
        // the test and is not skipped silently.
        if (it == faults.end()) {
            ADD_FAILURE() << "no expectation for " << file.name;
            continue;
        }
        out.push_back({file.name, file.bytes, it->second});
    }
    return out;
}

TEST(WavStrReader, RefusedFiles) {
    for (const Refusal& c : refusals()) {
        for (bool disc : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (disc ? " (disc)" : " (memory)"));
            Stream stream(c.bytes, disc, 5);
            // The reader has no decode buffer: open only reads and checks the headers, so the
            // answers must be the same for disc and memory files without one.
            msnd::CMsndWavStrReader reader(nullptr, 0);
            EXPECT_EQ(reader.open(stream.file(), 5), c.result);
            if (c.result == 0) {
                EXPECT_TRUE(stream.file()->isInUse());
                EXPECT_NE(reader.getFormat(), nullptr);
                reader.close();
            } else {
                // Nothing is kept of a refused file.
                EXPECT_EQ(reader.getFormat(), nullptr);
                EXPECT_EQ(reader.getTotalFrames(), 0u);
            }
            // Holds for both outcomes. An accepted file was released by close(), while a refused
            // one must have been released by open() itself, as nothing else is called for it.
            EXPECT_FALSE(stream.file()->isInUse());
        }
    }
}

TEST(WavStrReader, StartRefusesPositionsOutsideTheData) {
    const StreamBytes file =
        z64test::waveFile(z64test::pcm16Wave(1, 48000, z64test::seededNoise(100, 9, 9000)));
    Stream stream(file, false);
    msnd::CMsndWavStrReader reader(nullptr, 0);
    EXPECT_EQ(reader.start(0, 0), win32::E_FAIL);  // not open
    ASSERT_EQ(reader.open(stream.file(), 0), 0);
    // The frames run from 0 to 99, so 100 is the first position refused and 99 the last one
    // accepted.
    EXPECT_EQ(reader.start(100, 0), win32::E_FAIL);
    EXPECT_EQ(reader.start(99, 0), 0);
    EXPECT_EQ(reader.getRequestedStart(), 99u);
    // Not a voice buffer's worth of 10 ms.
    std::uint8_t buffer[958];
    msnd::SStrBufferDesc desc = {};
    std::uint32_t loops = 0;
    EXPECT_EQ(reader.submit(nullptr, buffer, sizeof(buffer), &desc, &loops), win32::E_FAIL);
}

}  // namespace wav_str_reader_test
