// The reader slot: its decode buffer, the format probe and the readers it builds in place, the
// information query, start positions in each unit, and the neutral answers without a reader.
#include "sound/msnd/msnd_str_reader_slot.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sound/msnd/msnd_str_file.h"
#include "sound/msnd/msnd_vorbis_str_reader.h"
#include "sound/msnd/msnd_wav_str_reader.h"
#include "sound/msnd/msnd_wma_str_reader.h"
#include "testing/memory_disc_file.h"
#include "testing/tone_synth.h"
#include "testing/vorbis_writer.h"
#include "testing/wave_writer.h"
#include "testing/xwma_writer.h"
#include "testing/zvs_writer.h"

namespace msnd_str_reader_slot_test {

using namespace msnd;
using z64test::StreamBytes;

// 16-bit stereo at 44.1 kHz, 'frames' long, looping from frame 1000 to its end.
StreamBytes loopingWave(std::uint32_t frames) {
    z64test::WaveFile file =
        z64test::pcm16Wave(2, 44100, z64test::sineTone(frames, 44100, 440.0, 8000, 2));
    z64test::WaveLoop loop;
    loop.start = 1000;
    loop.end = frames - 1;
    file.loop = loop;
    return z64test::waveFile(file);
}

// A short plain wave file: 16-bit mono at 48 kHz.
StreamBytes shortWave(std::uint32_t frames) {
    return z64test::waveFile(
        z64test::pcm16Wave(1, 48000, z64test::sineTone(frames, 48000, 1000.0, 5000)));
}

StreamBytes zvsStream() {
    z64test::VorbisTone tone;
    tone.samples = z64test::sineTone(9600, 48000, 500.0, 9000, 2);
    z64test::ZvsFile file;
    file.payload = z64test::vorbisStream(tone);
    file.loopStart = 4800;
    return z64test::zvsFile(file);
}

StreamBytes xwmaStream() {
    return z64test::xwmaFile(z64test::xwmaStream(2, 48000, 2048, 6, 2048, 1000));
}

// A memory stream file over bytes the test keeps alive.
class MemoryFile {
public:
    explicit MemoryFile(StreamBytes bytes) : m_bytes(std::move(bytes)) {
        EXPECT_EQ(m_file.openFromMemory(m_bytes.data(), static_cast<std::uint32_t>(m_bytes.size()),
                                        nullptr),
                  MSND_STRFILE_OK);
    }
    CMsndStrFile* get() { return &m_file; }
    CMsndStrFile* operator->() { return &m_file; }

private:
    StreamBytes m_bytes;
    CMsndStrFile m_file;
};

class StrReaderSlotTest : public ::testing::Test {
protected:
    std::vector<std::uint8_t> m_buffer = std::vector<std::uint8_t>(128 * 1024);
    std::uint32_t bufferSize() const { return static_cast<std::uint32_t>(m_buffer.size()); }
};

TEST_F(StrReaderSlotTest, BufferRules) {
    // Files outlive the slot whose reader holds them.
    MemoryFile file(shortWave(4800));
    z64test::MemoryDiscFile disc;
    ASSERT_EQ(disc.open(shortWave(4800)), MSND_STRFILE_OK);
    CMsndStrReaderSlot slot;
    EXPECT_EQ(slot.setBuffer(m_buffer.data(), 0), win32::E_INVALIDARG);
    EXPECT_EQ(slot.setBuffer(nullptr, 1234), win32::S_OK);  // clears
    EXPECT_EQ(slot.setBuffer(m_buffer.data(), bufferSize()), win32::S_OK);

    // While a reader exists the buffer stays; after its release it may change.
    ASSERT_EQ(slot.openReader(file.get(), 0), win32::S_OK);
    EXPECT_EQ(slot.setBuffer(nullptr, 0), win32::E_FAIL);
    EXPECT_EQ(slot.setBuffer(m_buffer.data(), 1024), win32::E_FAIL);
    EXPECT_EQ(slot.releaseReader(), win32::S_OK);
    EXPECT_EQ(slot.releaseReader(), win32::S_FALSE);
    EXPECT_EQ(slot.setBuffer(nullptr, 0), win32::S_OK);

    // The buffer cleared: a disc file can no longer be opened, a memory file still can.
    EXPECT_EQ(slot.openReader(&disc, 0), win32::E_FAIL);
    EXPECT_EQ(slot.reader(), nullptr);
    EXPECT_FALSE(disc.isInUse());
    EXPECT_EQ(slot.openReader(file.get(), 0), win32::S_OK);
    ASSERT_EQ(slot.releaseReader(), win32::S_OK);
    ASSERT_EQ(slot.setBuffer(m_buffer.data(), bufferSize()), win32::S_OK);
    EXPECT_EQ(slot.openReader(&disc, 0), win32::S_OK);
    EXPECT_TRUE(disc.isInUse());
}

// Which reader the first bytes call for, from memory and from disc.
TEST_F(StrReaderSlotTest, OpenBuildsTheReaderTheBytesCallFor) {
    enum Kind { Vorbis, Wave, Wma };
    z64test::VorbisTone tone;
    tone.samples = z64test::sineTone(4800, 48000, 700.0, 9000, 2);
    struct Case {
        const char* label;
        StreamBytes bytes;
        Kind kind;
    };
    const Case cases[] = {{"zvs", zvsStream(), Vorbis},
                          {"ogg", z64test::vorbisStream(tone), Vorbis},
                          {"wave", loopingWave(6000), Wave},
                          {"xwma", xwmaStream(), Wma}};
    for (const Case& c : cases) {
        for (const bool memory : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.label << (memory ? " in memory" : " on disc"));
            MemoryFile inMemory(c.bytes);
            z64test::MemoryDiscFile disc;
            ASSERT_EQ(disc.open(c.bytes), MSND_STRFILE_OK);
            CMsndStrReaderSlot slot;
            ASSERT_EQ(slot.setBuffer(m_buffer.data(), bufferSize()), win32::S_OK);
            CMsndStrFile* file = memory ? inMemory.get() : &disc;
            ASSERT_EQ(slot.openReader(file, 0), win32::S_OK);
            ASSERT_NE(slot.reader(), nullptr);
            EXPECT_EQ(dynamic_cast<CMsndVorbisStrReader*>(slot.reader()) != nullptr,
                      c.kind == Vorbis);
            EXPECT_EQ(dynamic_cast<CMsndWavStrReader*>(slot.reader()) != nullptr, c.kind == Wave);
            EXPECT_EQ(dynamic_cast<CMsndWmaStrReader*>(slot.reader()) != nullptr, c.kind == Wma);
            EXPECT_EQ(slot.isMemory(), memory);
            EXPECT_TRUE(file->isInUse());
            // Opening again replaces the reader; the first one's use is given back.
            ASSERT_EQ(slot.openReader(file, 0), win32::S_OK);
            ASSERT_EQ(slot.releaseReader(), win32::S_OK);
            EXPECT_FALSE(file->isInUse());
        }
    }
}

TEST_F(StrReaderSlotTest, OpenRefusals) {
    MemoryFile good(shortWave(4800));
    CMsndStrReaderSlot slot;
    ASSERT_EQ(slot.setBuffer(m_buffer.data(), bufferSize()), win32::S_OK);
    EXPECT_EQ(slot.openReader(nullptr, 0), win32::E_FAIL);
    CMsndStrFile closed;
    EXPECT_EQ(slot.openReader(&closed, 0), win32::E_FAIL);

    StreamBytes riffOnly = shortWave(100);
    std::memcpy(riffOnly.data() + 8, "AVIX", 4);
    StreamBytes junk(1000, 0x5A);
    const StreamBytes* unrecognised[] = {&riffOnly, &junk};
    for (const StreamBytes* bytes : unrecognised) {
        MemoryFile file(*bytes);
        EXPECT_EQ(slot.openReader(file.get(), 0), win32::E_FAIL);
        EXPECT_EQ(slot.reader(), nullptr);
        EXPECT_FALSE(file->isInUse());
    }

    // A recognised magic whose reader refuses the rest: the reader's answer, no reader kept,
    // the file not held, and an earlier reader gone as well.
    ASSERT_EQ(slot.openReader(good.get(), 0), win32::S_OK);
    StreamBytes badZvs(64, 0);
    std::memcpy(badZvs.data(), "ZQVS", 4);
    MemoryFile bad(badZvs);
    EXPECT_LT(slot.openReader(bad.get(), 0), 0);
    EXPECT_EQ(slot.reader(), nullptr);
    EXPECT_FALSE(bad->isInUse());
    EXPECT_FALSE(good->isInUse());
}

// The probe reads 256 bytes from disc; a memory block is judged on the bytes it has from the
// offset, and nothing lies at or past its end.
TEST_F(StrReaderSlotTest, ProbeLooksOnlyAtTheBytesThereAre) {
    const StreamBytes tiny = shortWave(40);  // 44 + 80 bytes
    ASSERT_LT(tiny.size(), 256u);
    // 300 bytes before the stream; 'longer' has 256 bytes after its end.
    StreamBytes padded(300 + tiny.size(), 0);
    StreamBytes longer(padded.size() + 256, 0);
    for (std::size_t i = 0; i < tiny.size(); ++i) padded[300 + i] = longer[300 + i] = tiny[i];

    struct Case {
        const char* label;
        const StreamBytes* bytes;
        bool memory;
        std::uint64_t offset;
        bool found;
    };
    const Case cases[] = {
        {"short block in memory", &tiny, true, 0, true},
        {"short file on disc", &tiny, false, 0, false},
        {"at an offset in memory", &padded, true, 300, true},
        {"at an offset on disc, short", &padded, false, 300, false},
        {"at an offset on disc, 256 bytes there", &longer, false, 300, true},
        {"offset at the end of the block", &padded, true, 424, false},
        {"offset past the end of the block", &padded, true, 100000, false},
        {"offset at the end of the file", &padded, false, 424, false},
        {"offset past 32 bits", &padded, true, 0x100000000ull + 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MemoryFile inMemory(*c.bytes);
        z64test::MemoryDiscFile disc;
        ASSERT_EQ(disc.open(*c.bytes), MSND_STRFILE_OK);
        CMsndStrReaderSlot slot;
        ASSERT_EQ(slot.setBuffer(m_buffer.data(), bufferSize()), win32::S_OK);
        CMsndStrFile* file = c.memory ? inMemory.get() : &disc;
        SStrInfo info;
        std::memset(&info, 0xCD, sizeof(info));
        EXPECT_EQ(slot.probe(&info, file, c.offset), c.found);
        if (c.found) {
            EXPECT_EQ(info.channels, 1);
            EXPECT_EQ(info.sampleRate, 48000u);
            EXPECT_EQ(info.totalFrames, 40u);
        } else {
            const SStrInfo zero{};
            EXPECT_EQ(std::memcmp(&info, &zero, sizeof(info)), 0);
        }
        EXPECT_EQ(slot.reader(), nullptr);
        EXPECT_FALSE(file->isInUse());
        EXPECT_EQ(slot.openReader(file, c.offset), c.found ? win32::S_OK : win32::E_FAIL);
    }
}

TEST_F(StrReaderSlotTest, ProbeDescribesAndLeavesNothingBehind) {
    MemoryFile wave(loopingWave(6000));
    z64test::MemoryDiscFile disc;
    ASSERT_EQ(disc.open(loopingWave(6000)), MSND_STRFILE_OK);
    CMsndStrReaderSlot slot;  // no buffer, as for the public information query
    for (CMsndStrFile* file : {wave.get(), static_cast<CMsndStrFile*>(&disc)}) {
        SStrInfo info;
        std::memset(&info, 0xCD, sizeof(info));
        ASSERT_TRUE(slot.probe(&info, file, 0));
        EXPECT_EQ(info.reserved, 0);
        EXPECT_EQ(info.channels, 2);
        EXPECT_EQ(info.marker, 255);
        EXPECT_EQ(info.sampleRate, 44100u);
        EXPECT_EQ(info.totalFrames, 6000u);
        EXPECT_EQ(info.loopStart, 1000u);
        EXPECT_EQ(info.lastFrame, 5999u);
        EXPECT_EQ(slot.reader(), nullptr);
        EXPECT_FALSE(file->isInUse());
    }
    SStrInfo info;
    ASSERT_TRUE(slot.probe(&info, wave.get(), 0));
    ASSERT_TRUE(slot.probe(nullptr, wave.get(), 0));

    // Not while a reader is there; the reader's own information instead.
    ASSERT_EQ(slot.openReader(wave.get(), 0), win32::S_OK);
    std::memset(&info, 0xCD, sizeof(info));
    EXPECT_FALSE(slot.probe(&info, wave.get(), 0));
    const SStrInfo zero{};
    EXPECT_EQ(std::memcmp(&info, &zero, sizeof(info)), 0);
    ASSERT_TRUE(slot.getInfo(&info));
    EXPECT_EQ(info.totalFrames, 6000u);
    EXPECT_EQ(info.loopStart, 1000u);
    EXPECT_EQ(info.marker, 255);
    EXPECT_FALSE(slot.probe(&info, nullptr, 0));
}

// Start positions in frames, milliseconds (64-bit product) and fractions of the whole.
TEST_F(StrReaderSlotTest, StartAtEachUnit) {
    // 8-bit mono at 1000 Hz, long enough that rate x milliseconds passes 32 bits.
    constexpr std::uint32_t kTotal = 4'400'000;
    z64test::WaveFile big;
    big.format.channels = 1;
    big.format.rate = 1000;
    big.format.bits = 8;
    big.data.assign(kTotal, 0x80);
    MemoryFile file(z64test::waveFile(big));
    CMsndStrReaderSlot slot;
    ASSERT_EQ(slot.openReader(file.get(), 0), win32::S_OK);
    ASSERT_EQ(slot.getTotalFrames(), kTotal);

    auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    struct Case {
        const char* label;
        std::uint32_t mode;
        std::uint32_t value;
        win32::HRESULT result;
        std::uint32_t frame;
    };
    const Case cases[] = {
        {"frames", STR_POSITION_FRAMES, 1234, win32::S_OK, 1234},
        {"last frame", STR_POSITION_FRAMES, kTotal - 1, win32::S_OK, kTotal - 1},
        {"the total", STR_POSITION_FRAMES, kTotal, win32::E_INVALIDARG, 0},
        {"beyond", STR_POSITION_FRAMES, 0xFFFFFFFFu, win32::E_INVALIDARG, 0},
        {"milliseconds", STR_POSITION_MILLISECONDS, 2500, win32::S_OK, 2500},
        {"milliseconds past 32 bits", STR_POSITION_MILLISECONDS, 4'300'000, win32::S_OK, 4'300'000},
        {"milliseconds at the total", STR_POSITION_MILLISECONDS, kTotal, win32::E_INVALIDARG, 0},
        {"half", STR_POSITION_FRACTION, bits(0.5f), win32::S_OK, kTotal / 2},
        {"a third, truncated", STR_POSITION_FRACTION, bits(1.0f / 3.0f), win32::S_OK,
         static_cast<std::uint32_t>(static_cast<double>(1.0f / 3.0f) * kTotal)},
        {"zero", STR_POSITION_FRACTION, bits(0.0f), win32::S_OK, 0},
        {"the whole", STR_POSITION_FRACTION, bits(1.0f), win32::E_INVALIDARG, 0},
        {"negative", STR_POSITION_FRACTION, bits(-0.25f), win32::E_INVALIDARG, 0},
        {"not a number", STR_POSITION_FRACTION, 0x7FC00000u, win32::E_INVALIDARG, 0},
        {"other mode", 3, 0, win32::E_INVALIDARG, 0},
    };
    std::uint32_t lastFrame = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(slot.startAt(c.mode, c.value), c.result);
        if (c.result == win32::S_OK) lastFrame = c.frame;
        // A refusal leaves the earlier start as it was.
        EXPECT_EQ(slot.getRequestedStart(), lastFrame);
        EXPECT_EQ(slot.reader()->getStartFrame(), lastFrame);
    }
    // 1/3 as a float is a little above a third: truncation, not rounding.
    EXPECT_EQ(static_cast<std::uint32_t>(static_cast<double>(1.0f / 3.0f) * kTotal), 1466666u);
    EXPECT_EQ(slot.getLoopStart(), 0u);
}

TEST_F(StrReaderSlotTest, StartKeepsTheLoopAndStopsTheReader) {
    z64test::MemoryDiscFile disc;
    ASSERT_EQ(disc.open(loopingWave(60000)), MSND_STRFILE_OK);
    CMsndStrReaderSlot slot;
    ASSERT_EQ(slot.setBuffer(m_buffer.data(), bufferSize()), win32::S_OK);
    ASSERT_EQ(slot.openReader(&disc, 0), win32::S_OK);
    ASSERT_EQ(slot.startAt(STR_POSITION_FRAMES, 30000), win32::S_OK);
    EXPECT_EQ(slot.getLoopStart(), 1000u);
    EXPECT_TRUE(slot.reader()->hasThread());
    EXPECT_EQ(slot.stopReader(), win32::S_OK);
    EXPECT_FALSE(slot.reader()->hasThread());
    EXPECT_EQ(slot.reader()->state(), STR_READER_IDLE);
    ASSERT_EQ(slot.startAt(STR_POSITION_MILLISECONDS, 1000), win32::S_OK);
    EXPECT_EQ(slot.getRequestedStart(), 44100u);
    EXPECT_TRUE(slot.reader()->hasThread());
    // Releasing the reader stops its thread and gives the file back.
    EXPECT_EQ(slot.releaseReader(), win32::S_OK);
    EXPECT_FALSE(disc.isInUse());
}

TEST_F(StrReaderSlotTest, ForwardingWithAndWithoutReader) {
    MemoryFile wave(loopingWave(6000));
    CMsndStrReaderSlot slot;
    std::uint8_t bytes[4096];
    SStrBufferDesc desc{};
    desc.clear();
    std::uint32_t loops = 1;
    SStrInfo info;
    std::memset(&info, 0xCD, sizeof(info));

    EXPECT_EQ(slot.getFormat(), nullptr);
    EXPECT_EQ(slot.getLoopLength(), 0u);
    EXPECT_EQ(slot.getLoopStart(), 0u);
    EXPECT_EQ(slot.getChannels(), 0u);
    EXPECT_EQ(slot.getTotalFrames(), 0u);
    EXPECT_EQ(slot.getTrackCount(), 0u);
    EXPECT_EQ(slot.getRequestedStart(), 0u);
    EXPECT_FALSE(slot.isMemory());
    EXPECT_FALSE(slot.hasVorbisOrder());
    EXPECT_TRUE(slot.isReady());
    EXPECT_EQ(slot.submit(nullptr, bytes, sizeof(bytes), &desc, &loops), win32::E_FAIL);
    EXPECT_EQ(slot.submitWhole(nullptr, &desc), win32::E_FAIL);
    EXPECT_EQ(slot.startAt(STR_POSITION_FRAMES, 0), win32::E_FAIL);
    EXPECT_EQ(slot.stopReader(), win32::E_FAIL);
    EXPECT_EQ(slot.releaseReader(), win32::S_FALSE);
    EXPECT_FALSE(slot.getInfo(&info));
    const SStrInfo zero{};
    EXPECT_EQ(std::memcmp(&info, &zero, sizeof(info)), 0);
    slot.wake();
    EXPECT_EQ(desc.state.load(), STR_BUFFER_FREE);
    EXPECT_EQ(loops, 1u);

    // With a reader: its answers.
    ASSERT_EQ(slot.openReader(wave.get(), 0), win32::S_OK);
    ASSERT_NE(slot.getFormat(), nullptr);
    EXPECT_EQ(slot.getFormat()->nChannels, 2);
    EXPECT_EQ(slot.getFormat()->nSamplesPerSec, 44100u);
    EXPECT_NE(slot.getLoopLength(), 0u);
    EXPECT_EQ(slot.getLoopStart(), 1000u);
    EXPECT_EQ(slot.getChannels(), 2u);
    EXPECT_EQ(slot.getTotalFrames(), 6000u);
    EXPECT_EQ(slot.getTrackCount(), 1u);
    EXPECT_TRUE(slot.isMemory());
    EXPECT_FALSE(slot.hasVorbisOrder());
    EXPECT_TRUE(slot.isReady());
    EXPECT_TRUE(slot.getInfo(&info));
    EXPECT_EQ(info.totalFrames, 6000u);
    // A submit without a voice takes nothing.
    ASSERT_EQ(slot.startAt(STR_POSITION_FRAMES, 0), win32::S_OK);
    EXPECT_EQ(slot.submit(nullptr, bytes, sizeof(bytes), &desc, &loops), win32::S_FALSE);
    EXPECT_EQ(desc.state.load(), STR_BUFFER_FREE);
    EXPECT_EQ(loops, 1u);
}

// The slot destroys its reader with it; readers come and go without keeping a use.
TEST_F(StrReaderSlotTest, DestructionReleasesTheReader) {
    z64test::MemoryDiscFile disc;
    ASSERT_EQ(disc.open(zvsStream()), MSND_STRFILE_OK);
    {
        CMsndStrReaderSlot slot;
        ASSERT_EQ(slot.setBuffer(m_buffer.data(), bufferSize()), win32::S_OK);
        for (int i = 0; i < 5; ++i) {
            ASSERT_EQ(slot.openReader(&disc, 0), win32::S_OK);
            ASSERT_EQ(slot.startAt(STR_POSITION_FRAMES, static_cast<std::uint32_t>(i) * 100),
                      win32::S_OK);
        }
        EXPECT_TRUE(disc.isInUse());
    }
    EXPECT_FALSE(disc.isInUse());
}

}  // namespace msnd_str_reader_slot_test
