// The Vorbis stream reader: refusals at open, loops and channel layouts from the ".zvs" header or
// a "LOOP=" comment, the payload callbacks (descrambling, seek bounds), seeking, and the decoded
// PCM through the ring and straight into voice buffers against vorbisfile's own decode.
#include "sound/msnd/msnd_vorbis_str_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sound/msnd/msnd_str_file.h"
#include "sound/msnd/msnd_str_reader_slot.h"
#include "sound/msnd/msnd_zvs.h"
#include "testing/audio_rig.h"
#include "testing/known_answer.h"
#include "testing/memory_disc_file.h"
#include "testing/stream_feed.h"
#include "testing/tone_synth.h"
#include "testing/vorbis_writer.h"
#include "testing/zvs_writer.h"

namespace vorbis_str_reader_test {

using msnd::CMsndVorbisStrReader;
using z64test::StreamBytes;

// Builds small Ogg Vorbis and ".zvs" streams, opens the reader on them as memory or disc files,
// and checks what comes out. The first helpers make tones and noise and patch single Ogg pages,
// renewing the checksum so that the decoder still takes them. Refusals, loops and formats are
// checked through the reader's getters, and the payload callbacks are called directly. The
// playback tests feed a reader slot into a voice and compare its output with vorbisfile's own
// decode. The file fixture has to outlive the reader opened on it, so each test declares it first.
constexpr std::uint32_t kRate = 48000;

// A 440 Hz sine in the given number of channels. The comments go into the stream, which is how the
// loop tests place their "LOOP=" tags.
StreamBytes toneOgg(std::uint32_t channels, std::uint32_t frames,
                    std::vector<std::string> comments = {}, int serial = 0x56525354) {
    return z64test::vorbisStream({channels, kRate,
                                  z64test::sineTone(frames, kRate, 440.0, 9000, channels),
                                  std::move(comments), 0.2f, serial});
}

// Noise fills pages fast: a second of it spans several audio pages.
StreamBytes noiseOgg(std::uint32_t frames, int serial = 0x4E534531) {
    return z64test::vorbisStream(
        {2, kRate, z64test::seededNoise(frames, 3, 20000, 2), {}, 0.8f, serial});
}

// With the default flags the stream loops, since FLAG_NO_LOOP is not set; a loop start of 0 then
// repeats all of it. The track count matters only together with FLAG_TRACK_COUNT.
StreamBytes zvsOf(const StreamBytes& ogg, std::uint32_t loopStart, std::uint32_t flags = 0,
                  std::uint32_t mask = 0, std::uint8_t tracks = 0) {
    z64test::ZvsFile z;
    z.payload = ogg;
    z.loopStart = loopStart;
    z.flags = flags;
    z.channelMask = mask;
    z.trackCount = tracks;
    return z64test::zvsFile(z);
}

// The path is relative to the source root, so stored streams and their expected PCM are found by
// bare file name.
StreamBytes knownAnswer(const std::string& name) {
    return z64test::readKnownAnswer(std::string("src/sound/msnd/testdata/streams/") + name);
}

// Ogg pages: the CRC of a page with its CRC field zeroed, and the pages' extents.
std::uint32_t oggCrc(const std::uint8_t* bytes, std::size_t count) {
    // Ogg's checksum takes the top bit first, starts at 0 and has no final inversion, so the
    // common zlib CRC-32 would give other values.
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= std::uint32_t{bytes[i]} << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// Where one page lies in the stream; the size covers its header, segment table and body.
struct OggPage {
    std::size_t offset = 0;
    std::size_t size = 0;
};

std::vector<OggPage> oggPages(const StreamBytes& ogg) {
    std::vector<OggPage> pages;
    std::size_t at = 0;
    // A page has 27 fixed header bytes, the last of which counts the segments; a table with one
    // length byte per segment follows. Two segments of 255 and 10 make 27 + 2 + 265 = 294 bytes.
    while (at + 27 <= ogg.size() && std::memcmp(ogg.data() + at, "OggS", 4) == 0) {
        const std::size_t segments = ogg[at + 26];
        std::size_t size = 27 + segments;
        // Checked before the segment table is read, so a stream cut off inside a table ends the
        // walk.
        if (at + size > ogg.size()) break;
        for (std::size_t i = 0; i < segments; ++i) size += ogg[at + 27 + i];
        pages.push_back({at, size});
        at += size;
    }
    return pages;
}

// libogg drops a page whose checksum does not match, so every patched page has to come through
// here. The field at bytes 22 to 25 must be zero while the sum is taken, and is stored low byte
// first.
void resealPage(StreamBytes& ogg, const OggPage& page) {
    std::memset(ogg.data() + page.offset + 22, 0, 4);
    const std::uint32_t crc = oggCrc(ogg.data() + page.offset, page.size);
    for (int i = 0; i < 4; ++i) ogg[page.offset + 22 + i] = static_cast<std::uint8_t>(crc >> 8 * i);
}

// The stream with the last page's granule position replaced (the total that vorbisfile reports
// when the stream has more than one audio page).
StreamBytes withLastGranule(StreamBytes ogg, std::uint64_t granule) {
    // The granule position takes bytes 6 to 13 of the page header, low byte first. The stream
    // needs at least one page.
    const OggPage last = oggPages(ogg).back();
    for (int i = 0; i < 8; ++i)
        ogg[last.offset + 6 + i] = static_cast<std::uint8_t>(granule >> 8 * i);
    resealPage(ogg, last);
    return ogg;
}

// The stream with the identification header's channel count replaced.
StreamBytes withChannelCount(StreamBytes ogg, std::uint8_t channels) {
    const OggPage first = oggPages(ogg).front();
    // The packet starts behind the fixed header and the segment table, whose length is the count
    // in byte 26.
    const std::size_t packet = first.offset + 27 + ogg[first.offset + 26];
    EXPECT_EQ(std::memcmp(ogg.data() + packet, "\x01vorbis", 7), 0);
    // The channel count follows the packet type (1 byte), "vorbis" (6) and the version (4), which
    // puts it at byte 11.
    ogg[packet + 11] = channels;
    resealPage(ogg, first);
    return ogg;
}

// A memory file that reports a size of more than 4 GiB over a small block.
class HugeMemoryFile : public msnd::CMsndStrFile {
public:
    // Only the reported size is large. Opening refuses it on that number alone, before anything
    // past the small block would be read.
    std::uint64_t getSize() const override { return (std::uint64_t{1} << 32) + 64; }
};

// None leaves the file pointer null, while Closed gives a file object that was never opened; the
// reader has to refuse both.
enum class Source { Memory, Disc, None, Closed, Huge };

// Owns the file a reader is opened on.
struct FileFixture {
    StreamBytes bytes;  // the memory file's block (exactly its size)
    std::unique_ptr<msnd::CMsndStrFile> file;

    // Takes its own copy of the content. Members go in reverse order of declaration, so the bytes
    // outlive the file opened on them.
    FileFixture(Source source, const StreamBytes& content) : bytes(content) {
        switch (source) {
            case Source::Memory:
                file = std::make_unique<msnd::CMsndStrFile>();
                EXPECT_EQ(file->openFromMemory(bytes.data(),
                                               static_cast<std::uint32_t>(bytes.size()), nullptr),
                          0);
                break;
            case Source::Huge:
                file = std::make_unique<HugeMemoryFile>();
                EXPECT_EQ(file->openFromMemory(bytes.data(),
                                               static_cast<std::uint32_t>(bytes.size()), nullptr),
                          0);
                break;
            case Source::Disc: {
                auto disc = std::make_unique<z64test::MemoryDiscFile>();
                EXPECT_EQ(disc->open(bytes), 0);
                // Kept as a base pointer; a test that casts it back to the disc type may do so
                // only for Source::Disc.
                file = std::move(disc);
                break;
            }
            case Source::Closed:
                file = std::make_unique<msnd::CMsndStrFile>();
                break;
            case Source::None:
                break;
        }
    }
};

// Each refused open must give its own result code, leave the reader unable to start, and still
// hold an open file until close.
TEST(VorbisStrReader, OpenRefusals) {
    const StreamBytes ogg = toneOgg(2, 4800);
    const StreamBytes zvs = zvsOf(ogg, 0);
    StreamBytes riff(64, 0);
    std::memcpy(riff.data(), "RIFF", 4);
    // One byte less than the 32-byte header, for both forms.
    StreamBytes shortZvs(zvs.begin(), zvs.begin() + 31);
    StreamBytes shortOgg(ogg.begin(), ogg.begin() + 31);
    StreamBytes garbageOgg(600);
    // A fixed pattern behind a valid magic passes the header check, so the refusal has to come
    // from the decoder.
    for (std::size_t i = 0; i < garbageOgg.size(); ++i)
        garbageOgg[i] = static_cast<std::uint8_t>(i * 131 + 17);
    std::memcpy(garbageOgg.data(), "OggS", 4);
    // The payload size in the header is overridden in these two: 0 in the first, 100000 bytes more
    // than the payload has in the second.
    z64test::ZvsFile emptyPayload{ogg, 0, 0, 0, 0, true, 0u, std::nullopt};
    z64test::ZvsFile pastEnd{
        ogg, 0, 0, 0, 0, true, static_cast<std::uint32_t>(ogg.size() + 100000), std::nullopt};
    StreamBytes huge(64, 0);
    std::memcpy(huge.data(), "OggS", 4);
    const std::uint64_t size = zvs.size();

    struct Case {
        const char* name;
        Source source;
        StreamBytes bytes;
        std::uint64_t offset;
        win32::HRESULT expected;
    };
    // The codes tell how far opening got. A mismatch means 32 bytes could be read but start with
    // no known magic, as at offset 1, where the magic is shifted. E_FAIL covers what cannot be
    // read, decoded or laid out, and E_UNEXPECTED the plain Ogg that is too large.
    const Case cases[] = {
        {"another magic", Source::Memory, riff, 0, msnd::kStrFormatMismatch},
        {"another magic on disc", Source::Disc, riff, 0, msnd::kStrFormatMismatch},
        {"offset inside the magic", Source::Memory, zvs, 1, msnd::kStrFormatMismatch},
        {"offset beyond the file", Source::Memory, zvs, size + 10, win32::E_FAIL},
        {"offset beyond the file on disc", Source::Disc, zvs, size + 10, win32::E_FAIL},
        {"offset at the end of the block", Source::Memory, zvs, size, win32::E_FAIL},
        {"block shorter than a header", Source::Memory, shortZvs, 0, win32::E_FAIL},
        {"plain Ogg shorter than a header", Source::Memory, shortOgg, 0, win32::E_FAIL},
        {"header past the block's end", Source::Memory, zvs, size - 31, win32::E_FAIL},
        {"truncated header on disc", Source::Disc, shortZvs, 0, win32::E_FAIL},
        {"no file", Source::None, {}, 0, win32::E_FAIL},
        {"closed file", Source::Closed, {}, 0, win32::E_FAIL},
        {"zero-size payload", Source::Memory, z64test::zvsFile(emptyPayload), 0, win32::E_FAIL},
        {"payload past the end of the block", Source::Memory, z64test::zvsFile(pastEnd), 0,
         win32::E_FAIL},
        {"payload past the end of the file", Source::Disc, z64test::zvsFile(pastEnd), 0,
         win32::E_FAIL},
        {"not a Vorbis stream", Source::Memory, garbageOgg, 0, win32::E_FAIL},
        {"nine channels in one track", Source::Memory, withChannelCount(ogg, 9), 0, win32::E_FAIL},
        {"nine channels in a .zvs of one track", Source::Memory, zvsOf(withChannelCount(ogg, 9), 0),
         0, win32::E_FAIL},
        {"total beyond 32 bits", Source::Memory,
         withLastGranule(noiseOgg(48000), (std::uint64_t{1} << 32) + 5), 0, win32::E_FAIL},
        {"plain Ogg of 4 GiB", Source::Huge, huge, 0, win32::E_UNEXPECTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileFixture f(c.source, c.bytes);
        std::vector<std::uint8_t> buffer(65536);
        CMsndVorbisStrReader reader(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        EXPECT_EQ(reader.open(f.file.get(), c.offset), c.expected);
        // After a refusal there is no open decoder, so starting has to fail whatever the reason
        // was.
        EXPECT_EQ(reader.start(0, 0), win32::E_FAIL);
        // Without an open file the reader never takes a use of it, so there is nothing to check
        // for None and Closed.
        if (f.file != nullptr && f.file->isOpen()) {
            // The file stays held until close.
            EXPECT_TRUE(f.file->isInUse());
            reader.close();
            EXPECT_FALSE(f.file->isInUse());
        }
    }
}

// No ring buffer is given, because the stream is only opened and never started.
TEST(VorbisStrReader, LoopFromHeaderOrComment) {
    constexpr std::uint32_t kTotal = 4800;
    const StreamBytes ogg = toneOgg(2, kTotal);
    struct Case {
        const char* name;
        StreamBytes bytes;
        std::uint32_t loopStart;  // expected; the loop runs to the end
        bool loops;
    };
    // The ways of not looping differ in what they leave behind: the no-loop flag keeps the
    // header's start of 1000 and only makes the length 0, while a start at or past the total is
    // itself reset to 0. "LOOP=99999999999" is clamped to the largest 32-bit value and so falls
    // into the second group.
    const Case cases[] = {
        {".zvs loop", zvsOf(ogg, 1000), 1000, true},
        {".zvs loop at frame 0", zvsOf(ogg, 0), 0, true},
        {".zvs loop of the last frame", zvsOf(ogg, kTotal - 1), kTotal - 1, true},
        {".zvs flag bit 0", zvsOf(ogg, 1000, msnd::zvs::FLAG_NO_LOOP), 1000, false},
        {".zvs flag bit 0, loop at 0", zvsOf(ogg, 0, msnd::zvs::FLAG_NO_LOOP), 0, false},
        {".zvs loop start at the total", zvsOf(ogg, kTotal), 0, false},
        {".zvs loop start past the total", zvsOf(ogg, 0xFFFFFFFFu), 0, false},
        {"Ogg without a comment", ogg, 0, false},
        {"Ogg with LOOP=44100", knownAnswer("tone_44k_mono_loop.ogg"), 44100, true},
        {"first comment that parses",
         toneOgg(2, kTotal, {"TITLE=x", "LOOP=abc", "LOOP=300", "LOOP=200"}), 300, true},
        {"LOOP= with blanks", toneOgg(2, kTotal, {"LOOP= 12"}), 12, true},
        {"lower case", toneOgg(2, kTotal, {"loop=300"}), 0, false},
        {"LOOP= at the total", toneOgg(2, kTotal, {"LOOP=4800"}), 0, false},
        {"LOOP= past 32 bits", toneOgg(2, kTotal, {"LOOP=99999999999"}), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileFixture f(Source::Memory, c.bytes);
        CMsndVorbisStrReader reader(nullptr, 0);
        ASSERT_EQ(reader.open(f.file.get(), 0), win32::S_OK);
        const std::uint32_t total = reader.getTotalFrames();
        EXPECT_EQ(reader.getLoopStart(), c.loopStart);
        // The length is in bytes and runs to the end of the stream: from 1000 of 4800 stereo
        // frames it is 3800 * 4 = 15200.
        EXPECT_EQ(reader.getLoopLength(),
                  c.loops ? (total - c.loopStart) * reader.getFrameBytes() : 0u);
        msnd::SStrInfo info{};
        reader.getInfo(&info);
        EXPECT_EQ(info.totalFrames, total);
        EXPECT_EQ(info.loopStart, c.loopStart);
        // Holds even for the cases whose stored start lies past the total.
        EXPECT_LT(info.loopStart, total);
    }
}

// Covers the mask chosen for each channel count, the track count and the channel-order flag, all
// read after opening alone.
TEST(VorbisStrReader, FormatBlockTracksAndOrder) {
    const StreamBytes stereo = toneOgg(2, 2400);
    const StreamBytes six = knownAnswer("square_48k_six.zvs");
    // An eight-channel stream whose header claims nine; it is only opened here, never played.
    const StreamBytes nine = withChannelCount(toneOgg(8, 2400), 9);
    struct Case {
        const char* name;
        StreamBytes bytes;
        std::uint16_t channels;
        std::uint32_t mask;  // 0 for the plain PCM form
        std::uint32_t tracks;
        bool vorbisOrder;
    };
    // The rows pair up around single rules. A mask is dropped for mono, replaced by the default
    // when it is 0 with six channels, and kept when the header has one. The track byte counts only
    // with its flag, and nine channels pass with mask 0 because they are split into three tracks.
    // Plain Ogg reports Vorbis order in every row, a ".zvs" only when flagged.
    const Case cases[] = {
        {"mono .zvs", zvsOf(toneOgg(1, 2400), 0), 1, 0, 1, false},
        {"mono .zvs with a mask", zvsOf(toneOgg(1, 2400), 0, 0, 0x4), 1, 0, 1, false},
        {"stereo Ogg", stereo, 2, 0, 1, true},
        {"stereo .zvs in Vorbis order", zvsOf(stereo, 0, msnd::zvs::FLAG_VORBIS_ORDER), 2, 0, 1,
         true},
        {"six channels, mask 0", six, 6, 0x60F, 1, true},
        {"six channels, own mask", zvsOf(z64test::zvsPayload(six), 0, 0, 0x3F), 6, 0x3F, 1, false},
        {"three channels", zvsOf(toneOgg(3, 2400), 0), 3, 0x7, 1, false},
        {"four channels Ogg", toneOgg(4, 2400), 4, 0x603, 1, true},
        {"five channels", zvsOf(toneOgg(5, 2400), 0), 5, 0x607, 1, false},
        {"seven channels", zvsOf(toneOgg(7, 2400), 0), 7, 0x70F, 1, false},
        {"eight channels Ogg", toneOgg(8, 2400), 8, 0x63F, 1, true},
        {"track byte 0 means two", zvsOf(stereo, 0, msnd::zvs::FLAG_TRACK_COUNT, 0, 0), 2, 0, 2,
         false},
        {"track byte 4", zvsOf(toneOgg(8, 2400), 0, msnd::zvs::FLAG_TRACK_COUNT, 0, 4), 8, 0x63F, 4,
         false},
        {"track byte without flag bit 8", zvsOf(stereo, 0, 0, 0, 5), 2, 0, 1, false},
        {"nine channels in three tracks", zvsOf(nine, 0, msnd::zvs::FLAG_TRACK_COUNT, 0, 3), 9, 0,
         3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileFixture f(Source::Memory, c.bytes);
        CMsndVorbisStrReader reader(nullptr, 0);
        ASSERT_EQ(reader.open(f.file.get(), 0), win32::S_OK);
        const xaudio2::WAVEFORMATEX* format = reader.getFormat();
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->nChannels, c.channels);
        EXPECT_EQ(format->nSamplesPerSec, kRate);
        EXPECT_EQ(format->wBitsPerSample, 16);
        EXPECT_EQ(format->nBlockAlign, c.channels * 2);
        EXPECT_EQ(format->nAvgBytesPerSec, c.channels * 2 * kRate);
        EXPECT_EQ(reader.getChannels(), c.channels);
        EXPECT_EQ(reader.getFrameBytes(), c.channels * 2u);
        EXPECT_EQ(reader.getTrackCount(), c.tracks);
        EXPECT_EQ(reader.hasVorbisOrder(), c.vorbisOrder);
        // One and two channels use the short format block, so the extended fields are not looked
        // at.
        if (c.channels <= 2) {
            EXPECT_EQ(format->wFormatTag, xaudio2::WAVE_FORMAT_PCM);
            EXPECT_EQ(format->cbSize, 0);
        } else {
            // The larger struct begins with the plain one, so the cast is valid where the tag says
            // extensible.
            const auto* ext = reinterpret_cast<const xaudio2::WAVEFORMATEXTENSIBLE*>(format);
            EXPECT_EQ(format->wFormatTag, xaudio2::WAVE_FORMAT_EXTENSIBLE);
            EXPECT_EQ(format->cbSize, 22);
            EXPECT_EQ(ext->Samples.wValidBitsPerSample, 16);
            EXPECT_EQ(ext->dwChannelMask, c.mask);
            EXPECT_TRUE(ext->SubFormat == xaudio2::KSDATAFORMAT_SUBTYPE_PCM);
        }
    }
}

// vorbisfile's callbacks: a .zvs payload reads back plain however the reads fall around byte
// 256, seeks keep inside the payload, and a closed reader's file answers EBADF.
TEST(VorbisStrReader, PayloadCallbacksDescrambleAndBound) {
    const StreamBytes ogg = toneOgg(2, 4800);
    // The longest read below goes from 250 to 1250, so the payload has to reach well past that.
    ASSERT_GT(ogg.size(), 1300u);
    const StreamBytes zvs = zvsOf(ogg, 0);
    // The stored bytes below 256 are not the plain ones, those from 256 on are.
    int changed = 0;
    // Skips the 32 header bytes to line both streams up. A few stored bytes may happen to equal
    // the plain ones, hence more than 200 rather than all 256.
    for (std::size_t i = 0; i < 256; ++i) changed += zvs[32 + i] != ogg[i];
    EXPECT_GT(changed, 200);
    EXPECT_TRUE(std::equal(ogg.begin() + 256, ogg.end(), zvs.begin() + 32 + 256));

    const ov_callbacks cb = CMsndVorbisStrReader::payloadCallbacks();
    // The same checks run for both forms: the ".zvs" bytes have to come back descrambled, the
    // plain ones unchanged, and both are compared with the plain stream.
    for (const StreamBytes* bytes : {&zvs, &ogg}) {
        // The payload sits after a lead-in that is no part of it.
        StreamBytes file(100 + bytes->size(), 0xEE);
        std::copy(bytes->begin(), bytes->end(), file.begin() + 100);
        FileFixture f(Source::Disc, file);
        CMsndVorbisStrReader reader(nullptr, 0);
        ASSERT_EQ(reader.open(f.file.get(), 100), win32::S_OK);
        // The size of the payload alone; neither the lead-in nor the ".zvs" header counts, so it
        // is the same in both rounds.
        const auto size = static_cast<std::int64_t>(ogg.size());
        // Seeks, reads up to the count and returns what arrived. The buffer has 16 spare bytes of
        // 0xCC to show a write past the end.
        auto readAt = [&](std::int64_t at, std::size_t count) {
            EXPECT_EQ(cb.seek_func(&reader, at, SEEK_SET), 0);
            StreamBytes out(count + 16, 0xCC);
            // A stale value that the callback must clear: vorbisfile would take an empty read with
            // errno set for an error instead of the end.
            errno = 12345;
            const std::size_t got = cb.read_func(out.data(), 1, count, &reader);
            EXPECT_EQ(errno, 0);
            // The position moves by the bytes delivered, not by those asked for.
            EXPECT_EQ(cb.tell_func(&reader), at + static_cast<long>(got));
            EXPECT_EQ(out[got], 0xCC);  // nothing written past what was read
            out.resize(got);
            return out;
        };
        auto plain = [&](std::size_t from, std::size_t count) {
            return StreamBytes(ogg.begin() + static_cast<std::ptrdiff_t>(from),
                               ogg.begin() + static_cast<std::ptrdiff_t>(from + count));
        };
        // The reads fall on each side of byte 256: wholly before it, across it with 255 and 256,
        // starting right on it, and across it with a long tail. Near the end, 100 bytes asked with
        // 10 left give 10, and a read at the end gives none with errno still 0.
        EXPECT_EQ(readAt(0, 200), plain(0, 200));
        EXPECT_EQ(readAt(200, 100), plain(200, 100));
        EXPECT_EQ(readAt(255, 2), plain(255, 2));
        EXPECT_EQ(readAt(256, 40), plain(256, 40));
        EXPECT_EQ(readAt(250, 1000), plain(250, 1000));
        EXPECT_EQ(readAt(size - 10, 100), plain(ogg.size() - 10, 10));
        EXPECT_TRUE(readAt(size, 100).empty());

        // One seek made from position 500, with its result and the position expected afterwards.
        struct Seek {
            std::int64_t offset;
            int origin;
            int result;
            std::int64_t position;  // after the call; from 500
        };
        // A refused seek has to leave 500 in place. From there size - 499 lands one byte past the
        // end and -501 one before the start, while the end itself is allowed. The last row uses 3,
        // which is none of the three origins.
        const Seek seeks[] = {
            {0, SEEK_SET, 0, 0},
            {size, SEEK_SET, 0, size},
            {size + 1, SEEK_SET, -1, 500},
            {-1, SEEK_SET, -1, 500},
            {-500, SEEK_CUR, 0, 0},
            {-501, SEEK_CUR, -1, 500},
            {7, SEEK_CUR, 0, 507},
            {size - 499, SEEK_CUR, -1, 500},
            {0, SEEK_END, 0, size},
            {-size, SEEK_END, 0, 0},
            {1, SEEK_END, -1, 500},
            {-size - 1, SEEK_END, -1, 500},
            {INT64_MIN, SEEK_CUR, -1, 500},
            {0, 3, -1, 500},
        };
        for (const Seek& s : seeks) {
            SCOPED_TRACE(testing::Message() << "seek " << s.offset << " from " << s.origin);
            // Every row starts from 500 again, whatever the row before did.
            ASSERT_EQ(cb.seek_func(&reader, 500, SEEK_SET), 0);
            errno = 0;
            EXPECT_EQ(cb.seek_func(&reader, s.offset, s.origin), s.result);
            EXPECT_EQ(errno, s.result == 0 ? 0 : EINVAL);
            EXPECT_EQ(cb.tell_func(&reader), s.position);
        }
        EXPECT_EQ(cb.close_func(&reader), 0);

        // Closing gives the file back, so the callbacks have nothing to read from; they must
        // report that as an error and not as an end of data.
        reader.close();
        StreamBytes out(16);
        errno = 0;
        EXPECT_EQ(cb.read_func(out.data(), 1, out.size(), &reader), 0u);
        EXPECT_EQ(errno, EBADF);
        errno = 0;
        EXPECT_EQ(cb.seek_func(&reader, 0, SEEK_SET), -1);
        EXPECT_EQ(errno, EBADF);
    }
}

// A read that fails (here: the disc file ends inside the payload's last bytes) reads nothing.
TEST(VorbisStrReader, FailedPayloadReadGivesEinval) {
    // Opening needs the whole file, so it is shortened only afterwards, behind the reader's back.
    const StreamBytes ogg = toneOgg(1, 4800);
    FileFixture f(Source::Disc, zvsOf(ogg, 0));
    CMsndVorbisStrReader reader(nullptr, 0);
    ASSERT_EQ(reader.open(f.file.get(), 0), win32::S_OK);
    // Valid because the fixture was built with Source::Disc.
    auto* disc = static_cast<z64test::MemoryDiscFile*>(f.file.get());
    StreamBytes shorter = f.bytes;
    shorter.resize(shorter.size() - 5);
    // Reopen the same file object over fewer bytes (the reader keeps its sizes).
    ASSERT_EQ(disc->close(nullptr), 0);
    ASSERT_EQ(disc->open(shorter), 0);
    const ov_callbacks cb = CMsndVorbisStrReader::payloadCallbacks();
    // 20 bytes before the payload's end. The request for 64 is cut to 20, of which the file now
    // has only 15, so the read fails as a whole.
    const auto at = static_cast<std::int64_t>(ogg.size() - 20);
    ASSERT_EQ(cb.seek_func(&reader, at, SEEK_SET), 0);
    StreamBytes out(64);
    errno = 0;
    EXPECT_EQ(cb.read_func(out.data(), 1, out.size(), &reader), 0u);
    EXPECT_EQ(errno, EINVAL);
    // The failed read has not moved the position, so the same bytes could be asked for again.
    EXPECT_EQ(cb.tell_func(&reader), at);
}

// The count of seek callbacks shows whether the decoder was moved or left where it stood.
TEST(VorbisStrReader, StartAtTheDecodersPositionDoesNotSeek) {
    for (Source source : {Source::Memory, Source::Disc}) {
        SCOPED_TRACE(source == Source::Memory ? "memory" : "disc");
        FileFixture f(source, zvsOf(toneOgg(2, 4800), 0, msnd::zvs::FLAG_NO_LOOP));
        std::vector<std::uint8_t> buffer(65536);
        CMsndVorbisStrReader reader(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        ASSERT_EQ(reader.open(f.file.get(), 0), win32::S_OK);

        // Opening makes seeks of its own, so the count is taken after it and only later ones
        // matter.
        std::uint32_t seeks = reader.seekCalls();
        ASSERT_EQ(reader.start(0, 0), win32::S_OK);
        EXPECT_EQ(reader.seekCalls(), seeks);
        EXPECT_EQ(reader.getStartFrame(), 0u);
        reader.stop();  // the ring's thread has decoded from 0 by now; the decoder moved on

        ASSERT_EQ(reader.start(1000, 0), win32::S_OK);
        // Still compared with the count taken right after opening, since the start at frame 0
        // added nothing.
        EXPECT_GT(reader.seekCalls(), seeks);
        EXPECT_EQ(reader.getRequestedStart(), 1000u);
        EXPECT_EQ(reader.getStartFrame(), 1000u);
        // Only for the memory file: it has no thread, so the decoder still stands at 1000. On disc
        // the ring's thread may already have decoded further, and a seek would be right.
        if (source == Source::Memory) {
            seeks = reader.seekCalls();
            ASSERT_EQ(reader.start(1000, 0), win32::S_OK);
            EXPECT_EQ(reader.seekCalls(), seeks);
            EXPECT_EQ(reader.getStartFrame(), 1000u);
        }
        // Past the end of the stream there is nothing to start from.
        EXPECT_EQ(reader.start(4801, 0), win32::E_FAIL);
    }
}

// A plain stereo device: the voice's own output is what the tests look at.
msnd::SDeviceCoreParams plainDevice() {
    msnd::SDeviceCoreParams params{};
    params.speakerChannels = 2;
    return params;
}

// The PCM a stream plays: its decode from the start frame, then the loop's frames once per pass.
std::vector<float> expectedOutput(const StreamBytes& pcm, std::uint32_t channels,
                                  std::uint32_t startFrame, std::uint32_t loopStart,
                                  std::uint32_t passes) {
    // The input is interleaved 16-bit PCM, so frame numbers are multiplied by the channel count to
    // index it. Starting at 5001 of 9600 with two passes from 3000 gives 4599 + 2 * 6600 = 17799
    // frames.
    const std::vector<std::int16_t> samples = z64test::pcmSamples(pcm);
    std::vector<float> out;
    auto append = [&](std::uint32_t from) {
        for (std::size_t i = std::size_t{from} * channels; i < samples.size(); ++i)
            out.push_back(static_cast<float>(samples[i]) / 32768.0f);
    };
    // The first run begins at the start frame, which may lie before or after the loop start; only
    // the later passes begin at the loop start.
    append(startFrame);
    for (std::uint32_t p = 0; p < passes; ++p) append(loopStart);
    return out;
}

// The first index where two signals differ, or -1.
long firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    // Compares just the length both have, so callers check the lengths on their own.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return -1;
}

// loopCount is what the voice is asked for and passes what should come of it; they differ for a
// stream without a loop, where 3 asked still means 0 played.
struct PlayCase {
    const char* name;
    StreamBytes bytes;
    StreamBytes pcm;  // vorbisfile's decode of the payload, up to the total
    Source source;
    std::uint32_t ringBytes;  // 0: none
    std::uint32_t startFrame;
    std::uint32_t loopCount;
    std::uint32_t passes;  // expected loop passes
    std::uint32_t loopStart;
};

// Plays the stream from its start frame into a voice and compares the voice's output with
// vorbisfile's decode, frame for frame across every buffer and loop seam.
void playAndCompare(const PlayCase& c) {
    // Needs the expected PCM from the caller, already cut to the stream's total, and checks the
    // sample values, the number of passes and the reported end position.
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.pcm.empty());
    FileFixture f(c.source, c.bytes);
    z64test::AudioRig rig(plainDevice());
    ASSERT_EQ(rig.result(), 0);
    msnd::CMsndStrReaderSlot slot;
    std::vector<std::uint8_t> ring(c.ringBytes);
    // A memory file decodes straight into the voice's buffers, so those cases run with no ring at
    // all.
    if (c.ringBytes != 0) {
        ASSERT_EQ(slot.setBuffer(ring.data(), c.ringBytes), win32::S_OK);
    }
    ASSERT_EQ(slot.openReader(f.file.get(), 0), win32::S_OK);
    ASSERT_EQ(slot.startAt(msnd::STR_POSITION_FRAMES, c.startFrame), win32::S_OK);
    const std::uint32_t channels = slot.getChannels();

    z64test::SFeedOptions options;
    options.loopCount = c.loopCount;
    options.keepOutput = true;
    const z64test::SFeedResult r = z64test::feedStream(rig, slot, options);
    EXPECT_EQ(r.voiceResult, win32::S_OK);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.loopPasses, c.passes);
    const std::vector<float> expected =
        expectedOutput(c.pcm, channels, c.startFrame, c.loopStart, c.passes);
    // The feed counts frames while the expected signal holds single samples, hence the factor.
    EXPECT_EQ(r.frames * channels, expected.size());
    // The captured output may run on after the stream, so it only has to be long enough; the
    // comparison stops at the shorter signal.
    ASSERT_GE(r.output.size(), expected.size());
    // Exact equality is intended: a 16-bit sample divided by 32768 has an exact float value, so
    // one repeated or lost frame at a seam shows up.
    EXPECT_EQ(firstDifference(r.output, expected), -1);
    ASSERT_FALSE(r.endPositions.empty());
    // The last buffer ends at the stream's total wherever playback began: 38400 bytes / 2 / 2
    // channels = 9600 frames.
    EXPECT_EQ(r.endPositions.back(), c.pcm.size() / 2 / channels);
    EXPECT_EQ(slot.releaseReader(), win32::S_OK);
    // Releasing the reader must also give up its use of the file.
    EXPECT_FALSE(f.file->isInUse());
}

TEST(VorbisStrReader, LoopsAndSeeksPlayVorbisfilesDecode) {
    const StreamBytes ogg9600 = toneOgg(2, 9600, {}, 0x11);
    const StreamBytes loopZvs = zvsOf(ogg9600, 3000);
    const StreamBytes loopOgg = toneOgg(2, 9600, {"LOOP=3000"}, 0x12);
    const StreamBytes pcm9600 = z64test::decodeVorbis(ogg9600).pcm;
    const StreamBytes pcmLoopOgg = z64test::decodeVorbis(loopOgg).pcm;
    // A ring of 16384 bytes holds 4096 stereo frames, fewer than the 9600 of the stream, so it
    // must be refilled while playing. The ring of 12002 bytes is no multiple of the 4-byte frame.
    // The two seeks start before and after the loop start at 3000.
    const PlayCase cases[] = {
        {".zvs, memory, no passes", loopZvs, pcm9600, Source::Memory, 0, 0, 0, 0, 3000},
        {".zvs, memory, two passes", loopZvs, pcm9600, Source::Memory, 0, 0, 2, 2, 3000},
        {".zvs, ring, two passes", loopZvs, pcm9600, Source::Disc, 16384, 0, 2, 2, 3000},
        {".zvs, memory, seek", loopZvs, pcm9600, Source::Memory, 0, 2500, 1, 1, 3000},
        {".zvs, ring, seek past the loop start", loopZvs, pcm9600, Source::Disc, 16384, 5001, 2, 2,
         3000},
        {"Ogg LOOP=, ring of odd size", loopOgg, pcmLoopOgg, Source::Disc, 12002, 0, 1, 1, 3000},
        {"Ogg LOOP=, memory", loopOgg, pcmLoopOgg, Source::Memory, 0, 0, 1, 1, 3000},
    };
    for (const PlayCase& c : cases) playAndCompare(c);
}

TEST(VorbisStrReader, LayoutsAndOddTotalsPlayVorbisfilesDecode) {
    const StreamBytes mono = zvsOf(toneOgg(1, 6000, {}, 0x13), 0, msnd::zvs::FLAG_NO_LOOP);
    const StreamBytes six = knownAnswer("square_48k_six.zvs");
    // Streams whose last granule promises more frames than their packets hold, or fewer.
    const StreamBytes noise = noiseOgg(12000);
    // Keeps withLastGranule() meaningful: the patched value becomes the reported total only if
    // there is more than one audio page.
    ASSERT_GT(oggPages(noise).size(), 3u);
    // The noise was made from 12000 frames, so a total of 15000 can never be reached and the
    // decoder runs dry first.
    const StreamBytes promising = withLastGranule(noise, 15000);
    // The opposite case: the packets hold more than the 7000 frames reported, and a loop from 3000
    // has to turn at 7000.
    const StreamBytes cut = zvsOf(withLastGranule(noise, 7000), 3000);

    const StreamBytes pcmMono = z64test::decodeVorbis(z64test::zvsPayload(mono)).pcm;
    const StreamBytes pcmSix = knownAnswer("square_48k_six.zvs.expected");
    const StreamBytes pcmNoise = z64test::decodeVorbis(promising).pcm;
    // Four bytes a frame: confirms that the decode really falls short of the promised 15000.
    ASSERT_LT(pcmNoise.size(), 15000u * 4);
    const z64test::VorbisDecode cutDecode = z64test::decodeVorbis(z64test::zvsPayload(cut));
    ASSERT_EQ(cutDecode.totalFrames, 7000);
    // Confirms that vorbisfile itself hands out frames past the total, which is what the reader
    // has to trim.
    ASSERT_GT(cutDecode.pcm.size(), 7000u * 4);
    // Cut to 7000 * 4 = 28000 bytes, the same place where the reader stops.
    const StreamBytes pcmCut(cutDecode.pcm.begin(), cutDecode.pcm.begin() + 7000 * 4);
    // Each unusual stream plays through the ring and from memory, since the two take different
    // paths to the voice. The mono stream is 12000 bytes, so it fits whole into its ring, and it
    // asks for three loops but has none.
    const PlayCase cases[] = {
        {"mono, whole in the ring", mono, pcmMono, Source::Disc, 65536, 0, 3, 0, 0},
        {"mono, memory, seek", mono, pcmMono, Source::Memory, 0, 4321, 0, 0, 0},
        {"six channels, ring", six, pcmSix, Source::Disc, 32768, 0, 0, 0, 0},
        {"six channels, memory", six, pcmSix, Source::Memory, 0, 0, 0, 0, 0},
        {"fewer frames than promised, ring", promising, pcmNoise, Source::Disc, 32768, 0, 0, 0, 0},
        {"fewer frames than promised, memory", promising, pcmNoise, Source::Memory, 0, 0, 0, 0, 0},
        // Frames past the total are dropped, so the loop seam is the same in both paths.
        {"more frames than promised, ring", cut, pcmCut, Source::Disc, 16384, 0, 1, 1, 3000},
        {"more frames than promised, memory", cut, pcmCut, Source::Memory, 0, 0, 1, 1, 3000},
    };
    for (const PlayCase& c : cases) playAndCompare(c);
}

// A loop start at or past the total, endlessly looped, plays once and ends rather than spinning.
TEST(VorbisStrReader, LoopStartAtOrPastTheTotalPlaysOnce) {
    const StreamBytes ogg = toneOgg(2, 4800, {}, 0x15);
    // One decode serves all cases: the stream with the tag has the same tone and serial, and a
    // comment does not change the audio.
    const StreamBytes pcm = z64test::decodeVorbis(ogg).pcm;
    struct Case {
        const char* name;
        Source source;
        StreamBytes bytes;
    };
    const Case cases[] = {
        {".zvs at the total, memory", Source::Memory, zvsOf(ogg, 4800)},
        {".zvs past the total, memory", Source::Memory, zvsOf(ogg, 4900)},
        {".zvs past the total, ring", Source::Disc, zvsOf(ogg, 4900)},
        {"LOOP= past the total, ring", Source::Disc, toneOgg(2, 4800, {"LOOP=4801"}, 0x15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileFixture f(c.source, c.bytes);
        z64test::AudioRig rig(plainDevice());
        ASSERT_EQ(rig.result(), 0);
        msnd::CMsndStrReaderSlot slot;
        // Room for 2048 of the 4800 frames, so the disc cases refill it. The memory cases set it
        // too but have no use for it.
        std::vector<std::uint8_t> ring(8192);
        ASSERT_EQ(slot.setBuffer(ring.data(), 8192), win32::S_OK);
        ASSERT_EQ(slot.openReader(f.file.get(), 0), win32::S_OK);
        // The out-of-range start must already be gone after opening; a length of 0 is how a stream
        // without a loop shows.
        EXPECT_EQ(slot.getLoopLength(), 0u);
        ASSERT_EQ(slot.startAt(msnd::STR_POSITION_FRAMES, 0), win32::S_OK);
        z64test::SFeedOptions options;
        // The largest count there is, so a loop wrongly kept could not pass by running out of
        // repeats.
        options.loopCount = 0xFFFFFFFFu;
        options.keepOutput = true;
        const z64test::SFeedResult r = z64test::feedStream(rig, slot, options);
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(r.loopPasses, 0u);
        // Exactly one run through the stream, nothing missing at the end and nothing played twice.
        EXPECT_EQ(r.frames, 4800u);
        EXPECT_EQ(firstDifference(r.output, expectedOutput(pcm, 2, 0, 0, 0)), -1);
    }
}

}  // namespace vorbis_str_reader_test
