// The stream file writers of testing/: Vorbis through vorbisfile, ".zvs" framing and scramble,
// wave chunks and sample formats, xWMA tables, and the checked-in known-answer streams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sound/msnd/msnd_zvs.h"
#include "testing/known_answer.h"
#include "testing/tone_synth.h"
#include "testing/vorbis_writer.h"
#include "testing/wave_writer.h"
#include "testing/xwma_writer.h"
#include "testing/zvs_writer.h"

namespace stream_writers_test {

using z64test::StreamBytes;

// Reads a little-endian 32-bit value; the caller must ensure that at + 4 stays within b. The top
// byte is widened to unsigned before the shift, since a byte of 0x80 or more shifted by 24 would
// not fit a signed int.
std::uint32_t word(const StreamBytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
// Little-endian as well: the bytes FE FF read as 0xFFFE.
std::uint16_t half(const StreamBytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

struct Chunk {
    // The four characters as stored, trailing space included, so the format chunk is "fmt " and
    // not "fmt".
    std::string id;
    std::size_t offset = 0;  // of the chunk data
    // The size as declared in the chunk header. It is not checked against the file, so offset +
    // size may lie past the end.
    std::uint32_t size = 0;
};

// Walks the RIFF chunks after the 12-byte header; stops at a header that does not fit.
std::vector<Chunk> walkChunks(const StreamBytes& file) {
    std::vector<Chunk> chunks;
    std::size_t at = 12;
    while (at + 8 <= file.size()) {
        Chunk c{std::string(file.begin() + static_cast<std::ptrdiff_t>(at),
                            file.begin() + static_cast<std::ptrdiff_t>(at) + 4),
                at + 8, word(file, at + 4)};
        chunks.push_back(c);
        // Chunks start at even offsets, so an odd size is followed by one pad byte that the size
        // does not count. A 3-byte chunk whose header is at 12 has its data at 20, and the next
        // header is at 20 + 3 + 1 = 24. An oversized chunk is still listed, but moves the position
        // past the end and finishes the walk.
        at = c.offset + c.size + (c.size & 1u);
    }
    return chunks;
}

// Gives the first chunk with this id, or null. The pointer refers into the caller's vector, so
// that vector must outlive it and stay unchanged; two results from one vector can be compared to
// learn which chunk comes first.
const Chunk* findChunk(const std::vector<Chunk>& chunks, const std::string& id) {
    for (const Chunk& c : chunks)
        if (c.id == id) return &c;
    return nullptr;
}

StreamBytes chunkBytes(const StreamBytes& file, const Chunk& c) {
    // Clamped, so a chunk that declares more than the file holds yields just the bytes present.
    const std::size_t end = std::min(file.size(), c.offset + c.size);
    return StreamBytes(file.begin() + static_cast<std::ptrdiff_t>(c.offset),
                       file.begin() + static_cast<std::ptrdiff_t>(end));
}

// Interleaved tone whose channel c is a sine of 300 + 150 c Hz, so that channels can be told apart.
std::vector<std::int16_t> channelTones(std::uint32_t frames, std::uint32_t rate,
                                       std::uint32_t channels) {
    std::vector<std::int16_t> out(std::size_t{frames} * channels);
    for (std::uint32_t c = 0; c < channels; ++c) {
        const std::vector<std::int16_t> tone =
            z64test::sineTone(frames, rate, 300.0 + 150.0 * c, 12000);
        // One frame holds a sample of every channel in turn: in stereo, frame 2 of channel 1 lands
        // at index 2 * 2 + 1 = 5.
        for (std::uint32_t i = 0; i < frames; ++i) out[std::size_t{i} * channels + c] = tone[i];
    }
    return out;
}

// Normalised correlation of channel c of two interleaved signals.
double correlation(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b,
                   std::uint32_t channels, std::uint32_t c) {
    double ab = 0, aa = 0, bb = 0;
    // Starts at channel c and steps a whole frame, stopping with the shorter signal. No time shift
    // is tried, so a decode that arrives late scores lower.
    for (std::size_t i = c; i < a.size() && i < b.size(); i += channels) {
        const auto x = static_cast<double>(a[i]);
        const auto y = static_cast<double>(b[i]);
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    // A silent channel scores 0 instead of dividing by zero. Otherwise the result lies in -1 to 1
    // and does not depend on loudness.
    return aa == 0 || bb == 0 ? 0 : ab / std::sqrt(aa * bb);
}

TEST(StreamWriters, VorbisToneDecodesThroughVorbisfile) {
    struct Case {
        std::uint32_t channels, rate, frames;
    };
    for (const Case& c :
         {Case{1, 44100, 5000}, Case{2, 48000, 9600}, Case{6, 48000, 4800}, Case{8, 44100, 4410}}) {
        // The trace names the failing case, as all four share the same assertions.
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate);
        const std::vector<std::int16_t> tone = channelTones(c.frames, c.rate, c.channels);
        const StreamBytes ogg = z64test::vorbisStream({c.channels, c.rate, tone, {}, 0.2f, 77});
        // A fatal check, as the memcmp below needs bytes to read.
        ASSERT_FALSE(ogg.empty());
        ASSERT_EQ(std::memcmp(ogg.data(), "OggS", 4), 0);
        const z64test::VorbisDecode d = z64test::decodeVorbis(ogg);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.channels, static_cast<int>(c.channels));
        EXPECT_EQ(d.rate, static_cast<long>(c.rate));
        // The frame count must survive exactly, even where it is no multiple of a power-of-two
        // block, such as 5000.
        EXPECT_EQ(d.totalFrames, c.frames);
        // The decode is 16-bit PCM, two bytes a sample: the six-channel case gives 4800 * 6 * 2 =
        // 57600 bytes. A wrong size ends the test before the samples are compared.
        ASSERT_EQ(d.pcm.size(), std::size_t{c.frames} * c.channels * 2);
        const std::vector<std::int16_t> decoded = z64test::pcmSamples(d.pcm);
        // Lossy: each channel follows its own tone closely, and not a neighbour's.
        for (std::uint32_t ch = 0; ch < c.channels; ++ch) {
            EXPECT_GT(correlation(tone, decoded, c.channels, ch), 0.95) << "channel " << ch;
            // Channel 0 has no channel before it to be confused with, so the mono case skips this
            // check.
            if (ch > 0) {
                // Puts the tone of channel ch - 1 in the place of channel ch and leaves the rest
                // zero, which is enough because correlation reads channel ch alone. In 0.1 s a 300
                // Hz and a 450 Hz sine make 30 and 45 whole periods, so their products sum to
                // about 0, far below the limit of 0.5. Swapped channels would instead score near
                // 1.
                std::vector<std::int16_t> shifted(tone.size());
                for (std::size_t i = 0; i + 1 < tone.size(); i += c.channels)
                    shifted[i + ch] = tone[i + ch - 1];
                EXPECT_LT(correlation(shifted, decoded, c.channels, ch), 0.5) << "channel " << ch;
            }
        }
    }
}

TEST(StreamWriters, VorbisCommentsAndSerialAreKept) {
    const std::vector<std::int16_t> tone = z64test::sineTone(4000, 44100, 440.0, 9000);
    z64test::VorbisTone t{1, 44100, tone, {"TITLE=x", "LOOP=44100"}, 0.2f, 1234};
    const StreamBytes ogg = z64test::vorbisStream(t);
    const z64test::VorbisDecode d = z64test::decodeVorbis(ogg);
    ASSERT_TRUE(d.ok);
    // Compares the whole list, so the order of the comments counts as well as their text.
    EXPECT_EQ(d.comments, (std::vector<std::string>{"TITLE=x", "LOOP=44100"}));
    // The serial sits at byte 14 of every page; the encoding repeats exactly.
    EXPECT_EQ(word(ogg, 14), 1234u);
    EXPECT_EQ(z64test::vorbisStream(t), ogg);
    // Changing nothing but the serial must change the bytes, which shows that it comes from the
    // caller.
    t.serial = 99;
    EXPECT_NE(z64test::vorbisStream(t), ogg);
    // The writer answers nine channels with an empty stream. This step comes last, as t no longer
    // describes a stream that can be written.
    t.channels = 9;
    EXPECT_TRUE(z64test::vorbisStream(t).empty());
}

TEST(StreamWriters, ZvsHeaderAndScrambledPayload) {
    const StreamBytes ogg = z64test::vorbisStream(
        {2, 48000, z64test::sineTone(4800, 48000, 440.0, 9000, 2), {}, 0.2f, 5});
    // Makes sure the payload reaches well beyond its first 256 bytes, so that both the scrambled
    // part and the unchanged rest are really compared below.
    ASSERT_GT(ogg.size(), 600u);
    z64test::ZvsFile zvs;
    zvs.payload = ogg;
    zvs.loopStart = 1200;
    // Names six speakers although the payload is stereo: the mask is written as given, not derived
    // from the stream.
    zvs.channelMask = 0x60F;
    zvs.flags = msnd::zvs::FLAG_TRACK_COUNT | msnd::zvs::FLAG_VORBIS_ORDER;
    zvs.trackCount = 3;
    const StreamBytes file = z64test::zvsFile(zvs);
    // A fixed 32-byte header, then the payload at its full length with nothing added.
    ASSERT_EQ(file.size(), 32 + ogg.size());
    EXPECT_EQ(std::memcmp(file.data(), "ZQVS", 4), 0);
    // payloadSize has not been set at this point, so the header carries the real payload length.
    EXPECT_EQ(word(file, 4), ogg.size());
    EXPECT_EQ(word(file, 8), 1200u);
    EXPECT_EQ(word(file, 12), 0x60Fu);
    // The two flags combined, written as a literal so that a changed constant in the library shows
    // up as a changed file format.
    EXPECT_EQ(word(file, 16), 0x110u);
    // The track count is a single byte; the 11 bytes after it, up to the end of the header, must
    // be zero.
    EXPECT_EQ(file[20], 3);
    for (std::size_t i = 21; i < 32; ++i) EXPECT_EQ(file[i], 0) << i;

    // Only the first 256 payload bytes are stored changed; descrambling gives the Ogg stream.
    StreamBytes payload(file.begin() + 32, file.end());
    EXPECT_NE(std::memcmp(payload.data(), ogg.data(), 4), 0);
    // Has to run before the descrambling below, which rewrites payload in place.
    EXPECT_TRUE(std::equal(payload.begin() + 256, payload.end(), ogg.begin() + 256));
    msnd::zvs::scramble(payload.data(), 0, 256);
    EXPECT_EQ(payload, ogg);
    // The helper must reach the same result from the whole file, header included; the known-answer
    // test relies on it.
    EXPECT_EQ(z64test::zvsPayload(file), ogg);

    // The same description is reused with deliberate faults: no scramble, a size field of 7 and a
    // foreign magic.
    zvs.scrambled = false;
    zvs.payloadSize = 7;
    // Stored low byte first, 0x5367674F becomes the bytes 4F 67 67 53.
    zvs.magic = 0x5367674Fu;  // "OggS"
    const StreamBytes raw = z64test::zvsFile(zvs);
    EXPECT_EQ(std::memcmp(raw.data(), "OggS", 4), 0);
    EXPECT_EQ(word(raw, 4), 7u);
    // The false size alters the header field alone; the full payload still follows at byte 32.
    EXPECT_TRUE(std::equal(ogg.begin(), ogg.end(), raw.begin() + 32));
}

TEST(StreamWriters, WaveSampleFormatsHoldTheirSamples) {
    // All sample widths derive from this one noise signal, so one index addresses the matching
    // sample in every format.
    const std::vector<std::int16_t> s16 = z64test::seededNoise(301, 3, 32767, 2);
    std::vector<std::uint8_t> s8;
    std::vector<std::int32_t> s24, s32;
    std::vector<float> sf;
    for (std::int16_t s : s16) {
        // Keeps the raw high byte without moving it to the unsigned midpoint; the test compares
        // stored bytes, not sound.
        s8.push_back(static_cast<std::uint8_t>(s >> 8));
        // The offset makes the low byte 0x7F in every sample, so a lost or swapped byte cannot go
        // unseen: s = 1 gives 127, s = 0 gives -129.
        s24.push_back(s * 256 - 129);
        // Fills the low half with 77 for the same reason. Even s = -32768 stays within 32 bits.
        s32.push_back(s * 65536 + 77);
        // Division by a power of two is exact in a float, which allows the equality test further
        // down.
        sf.push_back(static_cast<float>(s) / 32768.0f);
    }
    struct Case {
        const char* name;
        z64test::WaveFormat format;
        StreamBytes data;
    };
    z64test::WaveFormat ext{1, 2, 48000, 24};
    ext.extensible = true;
    ext.channelMask = 0x3;
    const Case cases[] = {
        {"pcm8", {1, 2, 22050, 8}, z64test::pcm8Bytes(s8)},
        {"pcm16", {1, 2, 44100, 16}, z64test::pcm16Bytes(s16)},
        {"pcm24", {1, 2, 48000, 24}, z64test::pcm24Bytes(s24)},
        {"pcm32", {1, 2, 48000, 32}, z64test::pcm32Bytes(s32)},
        {"float", {3, 2, 48000, 32}, z64test::floatBytes(sf)},
        {"extensible24", ext, z64test::pcm24Bytes(s24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        z64test::WaveFile w;
        w.format = c.format;
        w.data = c.data;
        w.leadingChunks.push_back({"junk", {1, 2, 3}, std::nullopt});  // odd: a pad byte follows
        const StreamBytes file = z64test::waveFile(w);
        ASSERT_EQ(std::memcmp(file.data(), "RIFF", 4), 0);
        ASSERT_EQ(std::memcmp(file.data() + 8, "WAVE", 4), 0);
        // The RIFF size leaves out the 8 bytes of its own id and size field.
        EXPECT_EQ(word(file, 4), file.size() - 8);
        const std::vector<Chunk> chunks = walkChunks(file);
        // The junk chunk, the format and the data. A missing pad byte after the 3-byte junk would
        // throw the walk off and fail here.
        ASSERT_EQ(chunks.size(), 3u);
        EXPECT_EQ(chunks[0].id, "junk");
        EXPECT_EQ(file[chunks[0].offset + 3], 0);  // the pad byte
        const Chunk* fmt = findChunk(chunks, "fmt ");
        const Chunk* data = findChunk(chunks, "data");
        ASSERT_TRUE(fmt && data);
        const std::uint16_t bits = c.format.bits;
        // Bytes per frame for two channels: 2 * 24 / 8 = 6, which at 48000 Hz makes 288000 bytes
        // per second.
        const auto align = static_cast<std::uint16_t>(2 * bits / 8);
        // An extensible header announces itself with 0xFFFE and moves the real tag to the start of
        // the sub-format at offset 24.
        EXPECT_EQ(half(file, fmt->offset), c.format.extensible ? 0xFFFE : c.format.tag);
        EXPECT_EQ(half(file, fmt->offset + 2), 2);
        EXPECT_EQ(word(file, fmt->offset + 4), c.format.rate);
        EXPECT_EQ(word(file, fmt->offset + 8), align * c.format.rate);
        EXPECT_EQ(half(file, fmt->offset + 12), align);
        EXPECT_EQ(half(file, fmt->offset + 14), bits);
        if (c.format.extensible) {
            // 40 bytes are the 16 common ones, a 2-byte extension size and the 22-byte extension:
            // valid bits, speaker mask and sub-format.
            ASSERT_EQ(fmt->size, 40u);
            EXPECT_EQ(half(file, fmt->offset + 16), 22);
            EXPECT_EQ(half(file, fmt->offset + 18), bits);
            EXPECT_EQ(word(file, fmt->offset + 20), 0x3u);
            EXPECT_EQ(half(file, fmt->offset + 24), c.format.tag);
        } else {
            EXPECT_EQ(fmt->size, 16u);
        }
        // Sample for sample, read back from the data chunk.
        ASSERT_EQ(data->size, s16.size() * bits / 8);
        for (std::size_t i = 0; i < s16.size(); ++i) {
            // Multiplies before dividing; sample 5 at 24 bits starts at byte 5 * 24 / 8 = 15.
            const std::size_t at = data->offset + i * bits / 8;
            switch (bits) {
                case 8:
                    ASSERT_EQ(file[at], s8[i]) << i;
                    break;
                case 16:
                    ASSERT_EQ(static_cast<std::int16_t>(half(file, at)), s16[i]) << i;
                    break;
                case 24: {
                    // Sign-extends 24 bits by moving them to the top of the word and shifting back
                    // arithmetically. The bytes 7F FF FF become 0xFFFF7F00, or -33024, and then
                    // -129.
                    const auto v = static_cast<std::int32_t>(
                                       static_cast<std::uint32_t>(file[at] | file[at + 1] << 8 |
                                                                  file[at + 2] << 16)
                                       << 8) >>
                                   8;
                    ASSERT_EQ(v, s24[i]) << i;
                    break;
                }
                default:
                    // Width alone does not tell float from 32-bit integer samples, so the tag
                    // decides.
                    if (c.format.tag == 3) {
                        float v = 0;
                        std::memcpy(&v, file.data() + at, 4);
                        ASSERT_EQ(v, sf[i]) << i;
                    } else {
                        ASSERT_EQ(static_cast<std::int32_t>(word(file, at)), s32[i]) << i;
                    }
            }
        }
    }
}

TEST(StreamWriters, WaveLoopChunkPlacementAndFaults) {
    z64test::WaveFile w = z64test::pcm16Wave(1, 44100, z64test::sineTone(101, 44100, 440, 9000));
    // The five numbers differ from one another, so fields written in the wrong place are noticed.
    w.loop = z64test::WaveLoop{2, 4, 1, 10, 60, false};
    for (bool after : {false, true}) {
        SCOPED_TRACE(after ? "after data" : "before data");
        w.loop->afterData = after;
        const StreamBytes file = z64test::waveFile(w);
        const std::vector<Chunk> chunks = walkChunks(file);
        ASSERT_EQ(chunks.size(), 3u);  // the odd "data" chunk's pad byte keeps the walk aligned
        EXPECT_EQ(chunks[after ? 1 : 2].id, "data");
        const Chunk& smpl = chunks[after ? 2 : 1];
        ASSERT_EQ(smpl.id, "smpl");
        // A 36-byte head plus one 24-byte loop record. The loop count of 2 is stored as given and
        // does not enlarge the chunk.
        ASSERT_EQ(smpl.size, 60u);
        EXPECT_EQ(word(file, smpl.offset + 28), 2u);
        EXPECT_EQ(word(file, smpl.offset + 32), 4u);
        EXPECT_EQ(word(file, smpl.offset + 40), 1u);
        // First and last sample frame of the loop.
        EXPECT_EQ(word(file, smpl.offset + 44), 10u);
        EXPECT_EQ(word(file, smpl.offset + 48), 60u);
        EXPECT_EQ(word(file, 4), file.size() - 8);
    }

    // Each fault file carries its fault where a reader looks for it.
    for (const z64test::NamedStreamFile& f : z64test::waveFaults()) {
        SCOPED_TRACE(f.name);
        const std::vector<Chunk> chunks = walkChunks(f.bytes);
        const Chunk* fmt = findChunk(chunks, "fmt ");
        const Chunk* data = findChunk(chunks, "data");
        ASSERT_TRUE(fmt && data);
        if (f.name == "zero_bits") {
            EXPECT_EQ(half(f.bytes, fmt->offset + 14), 0);
        }
        if (f.name == "block_align") {
            EXPECT_EQ(half(f.bytes, fmt->offset + 12), 3);
        }
        if (f.name == "data_past_end") {
            // Works because walkChunks keeps the declared size instead of clamping it.
            EXPECT_GT(data->offset + data->size, f.bytes.size());
        }
        if (f.name == "nine_channels") {
            EXPECT_EQ(half(f.bytes, fmt->offset + 2), 9);
        }
        if (f.name == "rate_500") {
            EXPECT_EQ(word(f.bytes, fmt->offset + 4), 500u);
        }
        if (f.name == "riff_size_small") {
            // The walk ignores the RIFF size, so the chunks are found although the header covers
            // no more than the "WAVE" id.
            EXPECT_EQ(word(f.bytes, 4), 4u);
        }
        if (f.name == "second_fmt") {
            // findChunk would return the first format chunk, so the second is looked up by
            // position.
            EXPECT_EQ(chunks[1].id, "fmt ");
        }
    }
}

TEST(StreamWriters, XwmaTableAgreesWithData) {
    z64test::XwmaFile x = z64test::xwmaStream(2, 44100, 2048, 12, 2048, 300, 4);
    // A one-byte chunk in front forces a pad byte, so every later chunk is found only if padding
    // is right.
    x.leadingChunks.push_back({"odd!", {9}, std::nullopt});
    const StreamBytes file = z64test::xwmaFile(x);
    EXPECT_EQ(std::memcmp(file.data() + 8, "XWMA", 4), 0);
    const std::vector<Chunk> chunks = walkChunks(file);
    ASSERT_EQ(chunks.size(), 4u);
    const Chunk* fmt = findChunk(chunks, "fmt ");
    const Chunk* dpds = findChunk(chunks, "dpds");
    const Chunk* data = findChunk(chunks, "data");
    ASSERT_TRUE(fmt && dpds && data);
    // 0x161 is the wave format tag of WMA version 2.
    EXPECT_EQ(half(file, fmt->offset), 0x161);
    const std::uint16_t packet = half(file, fmt->offset + 12);
    EXPECT_EQ(packet, 2048);
    ASSERT_EQ(dpds->size, 12u * 4);
    // One table entry per packet: 12 entries of 2048-byte packets require 24576 data bytes.
    EXPECT_EQ(data->size, packet * (dpds->size / 4));
    EXPECT_LE(data->offset + data->size, file.size());
    std::uint32_t previous = 0;
    for (std::uint32_t i = 0; i < 12; ++i) {
        const std::uint32_t entry = word(file, dpds->offset + 4 * i);
        // The table is cumulative, in decoded bytes at 4 a stereo 16-bit frame. Entries 0 to 10
        // each add 2048 * 4 = 8192 and the last adds 300 * 4 = 1200, ending at 90112 + 1200 =
        // 91312.
        EXPECT_EQ(entry - previous, (i == 11 ? 300u : 2048u) * 4) << i;
        previous = entry;
    }
    EXPECT_EQ(chunkBytes(file, *dpds), z64test::xwmaTableBytes(x.table));

    for (const z64test::NamedStreamFile& f : z64test::xwmaFaults()) {
        SCOPED_TRACE(f.name);
        const std::vector<Chunk> fc = walkChunks(f.bytes);
        const Chunk* ffmt = findChunk(fc, "fmt ");
        const Chunk* fdpds = findChunk(fc, "dpds");
        const Chunk* fdata = findChunk(fc, "data");
        // The data chunk is not required here: a table that claims to run past the end stops the
        // walk, and nothing behind it is listed.
        ASSERT_TRUE(ffmt && fdpds);
        if (f.name == "dpds_decreasing") {
            // Compares the fourth entry with the third.
            EXPECT_LT(word(f.bytes, fdpds->offset + 12), word(f.bytes, fdpds->offset + 8));
        }
        if (f.name == "packet_size_zero") {
            EXPECT_EQ(half(f.bytes, ffmt->offset + 12), 0);
        }
        if (f.name == "data_not_whole_packets") {
            EXPECT_NE(fdata->size, half(f.bytes, ffmt->offset + 12) * (fdpds->size / 4));
        }
        if (f.name == "data_past_end") {
            EXPECT_GT(fdata->offset + fdata->size, f.bytes.size());
        }
        if (f.name == "dpds_past_end") {
            EXPECT_GT(fdpds->offset + fdpds->size, f.bytes.size());
        }
    }
}

// The checked-in streams decode to their expected files, by our own walk and vorbisfile.
TEST(StreamWriters, KnownAnswerStreamsMatchTheirExpectedDecodes) {
    const std::filesystem::path folder = "src/sound/msnd/testdata/streams";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(z64test::sourceRoot() / folder)) {
        const std::string name = entry.path().filename().string();
        const std::string ext = entry.path().extension().string();
        // Expected files are reached through their stream, whose full name they extend: "a.wav"
        // pairs with "a.wav.expected".
        if (ext == ".expected") continue;
        SCOPED_TRACE(name);
        const StreamBytes file = z64test::readKnownAnswer(folder / name);
        const StreamBytes expected = z64test::readKnownAnswer(folder / (name + ".expected"));
        ASSERT_FALSE(file.empty());
        ASSERT_FALSE(expected.empty());
        if (ext == ".zvs" || ext == ".ogg") {
            const StreamBytes ogg = ext == ".zvs" ? z64test::zvsPayload(file) : file;
            if (ext == ".zvs") {
                EXPECT_EQ(word(file, 4), ogg.size());
            }
            const z64test::VorbisDecode d = z64test::decodeVorbis(ogg);
            ASSERT_TRUE(d.ok);
            // Byte for byte, unlike the correlation used for fresh encodes.
            EXPECT_EQ(d.pcm, expected);
            EXPECT_EQ(std::size_t(d.totalFrames) * d.channels * 2, expected.size());
        } else if (ext == ".wav") {
            const std::vector<Chunk> chunks = walkChunks(file);
            const Chunk* data = findChunk(chunks, "data");
            ASSERT_TRUE(data);
            StreamBytes samples = chunkBytes(file, *data);
            const Chunk* smpl = findChunk(chunks, "smpl");
            // Both pointers refer into the same vector, so this asks whether the loop chunk comes
            // before the data. One that follows the data leaves the samples whole.
            if (smpl && smpl < data) {
                const Chunk* fmt = findChunk(chunks, "fmt ");
                // The loop end is inclusive, hence the + 1: an end of 60 with 2-byte frames keeps
                // 61 * 2 = 122 bytes.
                samples.resize((word(file, smpl->offset + 48) + 1) * half(file, fmt->offset + 12));
            }
            EXPECT_EQ(samples, expected);
        } else if (ext == ".xwma") {
            const std::vector<Chunk> chunks = walkChunks(file);
            const Chunk* dpds = findChunk(chunks, "dpds");
            ASSERT_TRUE(dpds);
            // For xWMA the expected file holds the raw packet table, not decoded samples.
            EXPECT_EQ(chunkBytes(file, *dpds), expected);
        } else {
            ADD_FAILURE() << "unexpected file";
        }
        ++checked;
    }
    // An exact count, so a lost stream fails the test; adding one means raising this number.
    EXPECT_EQ(checked, 13);
}

}  // namespace stream_writers_test
