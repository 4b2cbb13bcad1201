// The xWMA stream reader: the chunk walk and its refusals, the packet table in a memory file, in
// the decode buffer or absent (information probe), the packet ring, and packets played on the
// audio stand-in (which plays xWMA as silence timed by each buffer's packet table).
#include "sound/msnd/msnd_wma_str_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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
#include "testing/xwma_writer.h"

namespace msnd_wma_str_reader_test {

using namespace msnd;
using z64test::StreamBytes;
using z64test::XwmaFile;

constexpr std::uint32_t kDecodeBuffer = 128 * 1024;

std::uint32_t word(const StreamBytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

enum class Backing { Memory, Disc };
const char* nameOf(Backing b) { return b == Backing::Memory ? "memory" : "disc"; }

// An open stream file over the bytes: a memory block (kind 2) or a disc file (kind 3).
class TestFile {
public:
    TestFile(Backing backing, StreamBytes bytes) : m_bytes(std::move(bytes)) {
        if (backing == Backing::Memory) {
            m_file = std::make_unique<CMsndStrFile>();
            m_file->openFromMemory(m_bytes.data(), static_cast<std::uint32_t>(m_bytes.size()),
                                   nullptr);
        } else {
            auto disc = std::make_unique<z64test::MemoryDiscFile>();
            disc->open(m_bytes);
            m_file = std::move(disc);
        }
    }
    CMsndStrFile* get() const { return m_file.get(); }

private:
    StreamBytes m_bytes;
    std::unique_ptr<CMsndStrFile> m_file;
};

// A 16-bit stream whose packets decode to the given frame counts.
XwmaFile packetsOf(std::uint16_t channels, std::uint32_t rate, std::uint16_t packetSize,
                   const std::vector<std::uint32_t>& frames) {
    XwmaFile f = z64test::xwmaStream(channels, rate, packetSize,
                                     static_cast<std::uint32_t>(frames.size()), 1, 1, 3);
    f.table.clear();
    std::uint32_t total = 0;
    for (std::uint32_t n : frames) {
        total += n * 2u * channels;
        f.table.push_back(total);
    }
    return f;
}

// A slot with a decode buffer of 'bufferBytes' (none for 0).
struct BufferedSlot {
    explicit BufferedSlot(std::uint32_t bufferBytes = kDecodeBuffer) : buffer(bufferBytes) {
        if (bufferBytes != 0) slot.setBuffer(buffer.data(), bufferBytes);
    }
    std::vector<std::uint8_t> buffer;
    CMsndStrReaderSlot slot;
};

// A started source voice of the slot's format on a rig, fed one buffer at a time.
class PacketVoice {
public:
    PacketVoice(z64test::AudioRig& rig, CMsndStrReaderSlot& slot) : m_rig(rig) {
        m_result = m_voice.create(rig.core(), slot.getFormat(), 0, false, 1, 1.0f, 0, 0, 2.0f,
                                  nullptr, 0, false, 0);
        if (m_result >= 0) m_result = m_voice.voice()->Start(0, 0);
    }
    ~PacketVoice() { m_voice.destroy(); }
    PacketVoice(const PacketVoice&) = delete;
    PacketVoice& operator=(const PacketVoice&) = delete;

    win32::HRESULT result() const { return m_result; }
    CMsndSourceVoice* get() { return &m_voice; }
    xaudio2::XAUDIO2_VOICE_STATE state() {
        xaudio2::XAUDIO2_VOICE_STATE s{};
        m_voice.voice()->GetState(&s);
        return s;
    }
    // Renders until every queued buffer has ended (bounded).
    bool playOut() {
        for (int i = 0; i < 2000 && state().BuffersQueued != 0; ++i) m_rig.render(1);
        return state().BuffersQueued == 0;
    }

private:
    z64test::AudioRig& m_rig;
    CMsndSourceVoice m_voice;
    win32::HRESULT m_result = 0;
};

// Submits through the slot, waiting (bounded) while a reader thread has not decoded enough.
win32::HRESULT submitReady(CMsndStrReaderSlot& slot, CMsndSourceVoice* voice,
                           std::vector<std::uint8_t>& buffer, SStrBufferDesc* desc,
                           std::uint32_t* loopCount = nullptr) {
    win32::HRESULT r = win32::S_FALSE;
    z64test::eventually([&] {
        r = slot.submit(voice, buffer.data(), static_cast<std::uint32_t>(buffer.size()), desc,
                        loopCount);
        return r != win32::S_FALSE;
    });
    return r;
}

msnd::SDeviceCoreParams stereoDevice() {
    msnd::SDeviceCoreParams p{};
    p.speakerChannels = 2;
    return p;
}

// --- Opening ---------------------------------------------------------------------------------

TEST(XwmaStreamReader, DescribesKnownAnswerFilesFromMemoryDiscAndProbe) {
    struct Known {
        const char* name;
        std::uint16_t tag;
        std::uint8_t channels;
        std::uint32_t rate;
        std::uint16_t packetSize;
    };
    const std::string folder = "src/sound/msnd/testdata/streams/";
    for (const Known& k : {Known{"stereo_44k.xwma", 0x161, 2, 44100, 2048},
                           Known{"mono_48k_ext.xwma", 0xFFFE, 1, 48000, 1024}}) {
        SCOPED_TRACE(k.name);
        const StreamBytes bytes = z64test::readKnownAnswer(folder + k.name);
        const StreamBytes table = z64test::readKnownAnswer(folder + k.name + ".expected");
        ASSERT_GE(table.size(), 4u);
        const std::uint32_t total = word(table, table.size() - 4) / (2u * k.channels);

        auto expectInfo = [&](const SStrInfo& info) {
            EXPECT_EQ(info.channels, k.channels);
            EXPECT_EQ(info.marker, 255);
            EXPECT_EQ(info.sampleRate, k.rate);
            EXPECT_EQ(info.totalFrames, total);
            EXPECT_EQ(info.loopStart, 0u);
            EXPECT_EQ(info.lastFrame, total - 1);
        };
        for (Backing backing : {Backing::Memory, Backing::Disc}) {
            SCOPED_TRACE(nameOf(backing));
            TestFile file(backing, bytes);
            BufferedSlot s;
            ASSERT_EQ(s.slot.openReader(file.get(), 0), win32::S_OK);
            SStrInfo info{};
            ASSERT_TRUE(s.slot.getInfo(&info));
            expectInfo(info);
            const xaudio2::WAVEFORMATEX* format = s.slot.getFormat();
            ASSERT_NE(format, nullptr);
            EXPECT_EQ(format->wFormatTag, k.tag);
            EXPECT_EQ(format->nBlockAlign, k.packetSize);
            EXPECT_EQ(s.slot.getLoopLength(), 0u);
            EXPECT_EQ(s.slot.reader()->getDataBytes(), std::uint64_t{total} * 2 * k.channels);
            // A disc file's table is read into the start of the decode buffer.
            if (backing == Backing::Disc) {
                EXPECT_EQ(std::memcmp(s.buffer.data(), table.data(), table.size()), 0);
            }
            EXPECT_TRUE(file.get()->isInUse());
            EXPECT_EQ(s.slot.releaseReader(), win32::S_OK);
            EXPECT_FALSE(file.get()->isInUse());

            // The information probe of a slot without a buffer.
            CMsndStrReaderSlot bare;
            SStrInfo probed{};
            EXPECT_TRUE(bare.probe(&probed, file.get(), 0));
            expectInfo(probed);
            EXPECT_FALSE(file.get()->isInUse());
        }

        // Without a buffer a disc file's reader opens and describes, but has no table to start.
        TestFile disc(Backing::Disc, bytes);
        CMsndWmaStrReader reader(nullptr, 0);
        ASSERT_EQ(reader.open(disc.get(), 0), win32::S_OK);
        EXPECT_EQ(reader.getTotalFrames(), total);
        EXPECT_EQ(reader.start(0, 0), win32::E_FAIL);
        std::vector<std::uint8_t> out(32768);
        SStrBufferDesc desc{};
        std::uint32_t loops = 0;
        EXPECT_EQ(reader.submit(nullptr, out.data(), 32768, &desc, &loops), win32::E_FAIL);
        reader.close();
        EXPECT_FALSE(disc.get()->isInUse());
    }
}

// Each file the reader must refuse, with the result for a memory file, a disc file with a decode
// buffer and a disc file without one (the probe, which reads only the table's last entries).
TEST(XwmaStreamReader, RefusesMalformedFiles) {
    struct Case {
        std::string name;
        StreamBytes bytes;
        win32::HRESULT result;
        std::optional<win32::HRESULT> probeResult;
    };
    std::vector<Case> cases;
    const XwmaFile good = z64test::xwmaStream(2, 44100, 2048, 8, 2048, 700);
    for (const z64test::NamedStreamFile& f : z64test::xwmaFaults()) {
        win32::HRESULT want = win32::E_UNEXPECTED;
        std::optional<win32::HRESULT> probe;
        if (f.name == "data_past_end" || f.name == "dpds_past_end" ||
            f.name == "dpds_size_not_words")
            want = win32::E_FAIL;
        if (f.name == "not_xwma") want = kStrFormatMismatch;
        // Entries 2 and 3 swapped: only a reader that holds the table sees them.
        if (f.name == "dpds_decreasing") probe = win32::S_OK;
        cases.push_back({f.name, f.bytes, want, probe});
    }
    auto add = [&cases](const char* name, const XwmaFile& f, win32::HRESULT want) {
        cases.push_back({name, z64test::xwmaFile(f), want, std::nullopt});
    };
    XwmaFile f = good;
    f.table.back() = f.table[f.table.size() - 2] - 1;
    add("last entry below the one before", f, win32::E_UNEXPECTED);
    f = good;
    f.leadingChunks.push_back({"fmt ", z64test::waveFormatBlock(good.format), std::nullopt});
    add("second fmt", f, win32::E_FAIL);
    f = good;
    f.leadingChunks.push_back({"dpds", z64test::xwmaTableBytes(good.table), std::nullopt});
    add("second dpds", f, win32::E_FAIL);
    f = good;
    f.leadingChunks.push_back({"dpds", {}, std::nullopt});
    add("empty dpds", f, win32::E_FAIL);
    f = good;
    f.leadingChunks.push_back({"fmt ", StreamBytes(42, 0), std::nullopt});
    add("fmt over 40 bytes", f, win32::E_FAIL);
    f = good;
    f.format.rate = 999;
    add("999 Hz", f, win32::E_UNEXPECTED);
    f = good;
    f.format.rate = 200001;
    add("200001 Hz", f, win32::E_UNEXPECTED);
    f = good;
    f.format.channels = 0;
    add("no channels", f, win32::E_UNEXPECTED);
    f = good;
    f.format.extensible = true;
    f.format.tag = 1;  // sub-format PCM
    add("extensible PCM", f, win32::E_UNEXPECTED);
    f = good;
    f.riffSize = 11;
    add("RIFF size without a chunk", f, win32::E_FAIL);

    auto riffOf = [](std::vector<z64test::RiffChunk> chunks,
                     std::optional<std::uint32_t> riffSize = std::nullopt) {
        return z64test::riffFile("XWMA", chunks, riffSize);
    };
    const z64test::RiffChunk fmt{"fmt ", z64test::waveFormatBlock(good.format), std::nullopt};
    const z64test::RiffChunk dpds{"dpds", z64test::xwmaTableBytes(good.table), std::nullopt};
    const z64test::RiffChunk data{"data", good.data, std::nullopt};
    cases.push_back({"no fmt", riffOf({dpds, data}), win32::E_FAIL, {}});
    cases.push_back({"no dpds", riffOf({fmt, data}), win32::E_FAIL, {}});
    cases.push_back({"no data", riffOf({fmt, dpds}), win32::E_FAIL, {}});
    cases.push_back({"dpds after data", riffOf({fmt, data, dpds}), win32::E_FAIL, {}});
    // The RIFF size promises chunks the file does not have.
    cases.push_back(
        {"chunk header past the end", riffOf({fmt, dpds}, 1u << 20), win32::E_FAIL, {}});
    StreamBytes shortFile = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'X', 'W', 'M'};
    cases.push_back({"eleven bytes", shortFile, win32::E_FAIL, {}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(mode == 0 ? "memory" : mode == 1 ? "disc" : "probe");
            TestFile file(mode == 0 ? Backing::Memory : Backing::Disc, c.bytes);
            std::vector<std::uint8_t> buffer(mode == 1 ? kDecodeBuffer : 0);
            CMsndWmaStrReader reader(buffer.empty() ? nullptr : buffer.data(),
                                     static_cast<std::uint32_t>(buffer.size()));
            const win32::HRESULT want = mode == 2 ? c.probeResult.value_or(c.result) : c.result;
            EXPECT_EQ(reader.open(file.get(), 0), want);
            reader.close();
            EXPECT_FALSE(file.get()->isInUse());
        }
    }

    // A good file at an offset inside a larger block, and a disc file whose table fills the
    // decode buffer.
    StreamBytes padded(6, 0xEE);
    const StreamBytes goodBytes = z64test::xwmaFile(good);
    padded.insert(padded.end(), goodBytes.begin(), goodBytes.end());
    TestFile memory(Backing::Memory, padded);
    CMsndWmaStrReader atOffset(nullptr, 0);
    EXPECT_EQ(atOffset.open(memory.get(), 6), win32::S_OK);
    EXPECT_EQ(atOffset.getTotalFrames(), good.table.back() / 4);
    EXPECT_EQ(atOffset.open(memory.get(), 7), kStrFormatMismatch);
    TestFile disc(Backing::Disc, goodBytes);
    std::vector<std::uint8_t> tableSized(good.table.size() * 4);
    CMsndWmaStrReader tight(tableSized.data(), static_cast<std::uint32_t>(tableSized.size()));
    EXPECT_EQ(tight.open(disc.get(), 0), win32::E_FAIL);
    CMsndStrFile closed;
    EXPECT_EQ(tight.open(&closed, 0), win32::E_FAIL);
}

// --- Starting and the ring -------------------------------------------------------------------

TEST(XwmaStreamReader, RingFollowsTheTableInWholePackets) {
    struct Case {
        const char* name;
        std::uint32_t packets;
        std::uint32_t bufferBytes;
        std::uint32_t startFrame;
        win32::HRESULT result;
        std::uint32_t ringBytes;
        std::int32_t state;
    };
    const std::uint32_t room100 = kDecodeBuffer - 400;
    const Case cases[] = {
        {"128 KB, 100 packets", 100, kDecodeBuffer, 0, win32::S_OK, room100 / 2048 * 2048,
         STR_READER_STREAMING},
        {"128 KB, 40 packets fit", 40, kDecodeBuffer, 0, win32::S_OK, 40 * 2048, STR_READER_WHOLE},
        {"the rest from packet 90 fits", 100, kDecodeBuffer, 90 * 1024 + 5, win32::S_OK, 10 * 2048,
         STR_READER_WHOLE},
        {"room for 16 packets", 100, 400 + 16 * 2048, 0, win32::S_OK, 16 * 2048,
         STR_READER_STREAMING},
        {"room for 16 packets less a byte", 100, 400 + 16 * 2048 - 1, 0, win32::E_FAIL, 0,
         STR_READER_IDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stereo packets of 1024 frames (4096 decoded bytes).
        const XwmaFile x = z64test::xwmaStream(2, 44100, 2048, c.packets, 1024, 1024, 5);
        TestFile file(Backing::Disc, z64test::xwmaFile(x));
        BufferedSlot s(c.bufferBytes);
        ASSERT_EQ(s.slot.openReader(file.get(), 0), win32::S_OK);
        EXPECT_EQ(s.slot.startAt(STR_POSITION_FRAMES, c.startFrame), c.result);
        EXPECT_EQ(s.slot.reader()->getRingSize(), c.ringBytes);
        EXPECT_EQ(s.slot.reader()->hasThread(), c.result == win32::S_OK);
        CMsndStrReaderBase* reader = s.slot.reader();
        if (c.state == STR_READER_WHOLE) {
            // The rest is read once: the thread fills the ring and finishes.
            const std::int32_t state = reader->state();
            EXPECT_TRUE(state == STR_READER_WHOLE || state == STR_READER_FINISHED) << state;
            EXPECT_TRUE(
                z64test::eventually([&] { return reader->state() == STR_READER_FINISHED; }));
            EXPECT_EQ(reader->getAvailable(), c.ringBytes);
        } else {
            EXPECT_EQ(reader->state(), c.state);
        }
    }
}

// A long disc stream streams through its ring and delivers what the memory file delivers, and
// the ring never touches the table before it.
TEST(XwmaStreamReader, DiscStreamPlaysAsTheMemoryFileDoes) {
    const XwmaFile x = z64test::xwmaStream(2, 48000, 2048, 100, 512, 300, 8);
    const StreamBytes bytes = z64test::xwmaFile(x);
    const StreamBytes table = z64test::xwmaTableBytes(x.table);
    std::vector<z64test::SFeedResult> results;
    for (Backing backing : {Backing::Memory, Backing::Disc}) {
        SCOPED_TRACE(nameOf(backing));
        z64test::AudioRig rig(stereoDevice());
        TestFile file(backing, bytes);
        BufferedSlot s;
        ASSERT_EQ(s.slot.openReader(file.get(), 0), win32::S_OK);
        ASSERT_EQ(s.slot.startAt(STR_POSITION_FRAMES, 0), win32::S_OK);
        if (backing == Backing::Disc) {
            ASSERT_EQ(s.slot.reader()->state(), STR_READER_STREAMING);
        }
        const z64test::SFeedResult r = z64test::feedStream(rig, s.slot);
        EXPECT_EQ(r.voiceResult, win32::S_OK);
        EXPECT_EQ(r.lastResult, win32::S_OK);
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(r.buffers, 100u);
        EXPECT_EQ(r.frames, 99u * 512 + 300);
        if (backing == Backing::Disc) {
            EXPECT_EQ(std::memcmp(s.buffer.data(), table.data(), table.size()), 0);
        }
        results.push_back(r);
    }
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].endPositions, results[1].endPositions);
}

// --- Submitting packets ----------------------------------------------------------------------

// Packets of 1000, 1500, 700, 1200 and 900 frames (48 kHz stereo); a start inside a packet
// submits that whole packet and plays it from the start frame on.
TEST(XwmaStreamReader, StartInsidePacketSkipsTheFramesBeforeIt) {
    const std::vector<std::uint32_t> frames = {1000, 1500, 700, 1200, 900};
    const XwmaFile x = packetsOf(2, 48000, 1024, frames);
    struct Case {
        std::uint32_t start;
        std::uint32_t packet;  // the packet submitted first
        std::uint32_t frames;  // frames it plays
        std::uint32_t end;     // stream position after it
    };
    const Case cases[] = {{0, 0, 1000, 1000},    {999, 0, 1, 1000},  {1000, 1, 1500, 2500},
                          {1200, 1, 1300, 2500}, {3199, 2, 1, 3200}, {4399, 3, 1, 4400},
                          {4400, 4, 900, 5300},  {5299, 4, 1, 5300}};
    for (Backing backing : {Backing::Memory, Backing::Disc}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << nameOf(backing) << " start " << c.start);
            z64test::AudioRig rig(stereoDevice());
            TestFile file(backing, z64test::xwmaFile(x));
            BufferedSlot s;
            ASSERT_EQ(s.slot.openReader(file.get(), 0), win32::S_OK);
            ASSERT_EQ(s.slot.startAt(STR_POSITION_FRAMES, c.start), win32::S_OK);
            EXPECT_EQ(s.slot.reader()->getStartFrame(), c.start);
            PacketVoice voice(rig, s.slot);
            ASSERT_EQ(voice.result(), win32::S_OK);
            std::vector<std::uint8_t> out(32768);
            SStrBufferDesc desc{};
            ASSERT_EQ(submitReady(s.slot, voice.get(), out, &desc), win32::S_OK);
            EXPECT_EQ(desc.state.load(), STR_BUFFER_SUBMITTED);
            EXPECT_EQ(desc.packetCount, 1);
            EXPECT_EQ(desc.decodedBytes, frames[c.packet] * 4);
            EXPECT_EQ(desc.frames, c.frames);
            EXPECT_EQ(desc.endPosition, c.end);
            const bool last = c.packet + 1 == frames.size();
            EXPECT_EQ(desc.flags, last ? STR_BUFFER_LAST : 0);
            // Through the ring the buffer holds the packet's bytes as they lie in the file.
            if (backing == Backing::Disc) {
                EXPECT_EQ(std::memcmp(out.data(), x.data.data() + c.packet * 1024, 1024), 0);
            }
            ASSERT_TRUE(voice.playOut());
            // The engine counts the frames played; a stream end sets its count back to 0.
            EXPECT_EQ(voice.state().SamplesPlayed, last ? 0u : c.frames);
        }
    }
    // A start at the total frames is no frame of the stream.
    TestFile file(Backing::Memory, z64test::xwmaFile(x));
    CMsndWmaStrReader reader(nullptr, 0);
    ASSERT_EQ(reader.open(file.get(), 0), win32::S_OK);
    EXPECT_EQ(reader.start(5300, 0), win32::E_FAIL);
    EXPECT_EQ(reader.start(5299, 0), win32::S_OK);
}

// Every packet plays its own decoded frames: the engine's sample count grows by exactly the
// frames of each packet's table entry, through the ring as from memory.
TEST(XwmaStreamReader, SamplesPlayedAdvanceByEachPacketsFrames) {
    const std::vector<std::uint32_t> frames = {480, 2000, 1, 777, 1500, 1024, 333};
    const XwmaFile x = packetsOf(2, 48000, 512, frames);
    for (Backing backing : {Backing::Memory, Backing::Disc}) {
        SCOPED_TRACE(nameOf(backing));
        z64test::AudioRig rig(stereoDevice());
        TestFile file(backing, z64test::xwmaFile(x));
        BufferedSlot s;
        ASSERT_EQ(s.slot.openReader(file.get(), 0), win32::S_OK);
        ASSERT_EQ(s.slot.startAt(STR_POSITION_FRAMES, 0), win32::S_OK);
        PacketVoice voice(rig, s.slot);
        ASSERT_EQ(voice.result(), win32::S_OK);
        std::vector<std::uint8_t> out(32768);
        std::uint64_t played = 0;
        for (std::size_t p = 0; p < frames.size(); ++p) {
            SCOPED_TRACE(testing::Message() << "packet " << p);
            SStrBufferDesc desc{};
            ASSERT_EQ(submitReady(s.slot, voice.get(), out, &desc), win32::S_OK);
            played += frames[p];
            EXPECT_EQ(desc.frames, frames[p]);
            EXPECT_EQ(desc.decodedBytes, frames[p] * 4);
            EXPECT_EQ(desc.endPosition, played);
            const bool last = p + 1 == frames.size();
            EXPECT_EQ((desc.flags & STR_BUFFER_LAST) != 0, last);
            EXPECT_EQ(voice.state().BuffersQueued, 1u);
            ASSERT_TRUE(voice.playOut());
            EXPECT_EQ(voice.state().SamplesPlayed, last ? 0 : played);
        }
        // Nothing follows the last packet.
        SStrBufferDesc after{};
        EXPECT_EQ(s.slot.submit(voice.get(), out.data(), 32768, &after, nullptr), win32::E_FAIL);
        EXPECT_EQ(after.state.load(), STR_BUFFER_FREE);
    }
}

TEST(XwmaStreamReader, LoopCountHasNoEffect) {
    const XwmaFile x = z64test::xwmaStream(1, 48000, 1024, 12, 2048, 100, 2);
    const std::uint32_t total = 11 * 2048 + 100;
    for (Backing backing : {Backing::Memory, Backing::Disc}) {
        for (std::uint32_t loops : {0u, 3u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(testing::Message() << nameOf(backing) << " loops " << loops);
            z64test::AudioRig rig(stereoDevice());
            TestFile file(backing, z64test::xwmaFile(x));
            BufferedSlot s;
            ASSERT_EQ(s.slot.openReader(file.get(), 0), win32::S_OK);
            EXPECT_EQ(s.slot.getLoopLength(), 0u);
            EXPECT_EQ(s.slot.getLoopStart(), 0u);
            ASSERT_EQ(s.slot.startAt(STR_POSITION_FRAMES, 0), win32::S_OK);
            z64test::SFeedOptions options;
            options.loopCount = loops;
            const z64test::SFeedResult r = z64test::feedStream(rig, s.slot, options);
            EXPECT_TRUE(r.ended);
            EXPECT_EQ(r.loopPasses, 0u);
            EXPECT_EQ(r.buffers, 12u);
            EXPECT_EQ(r.frames, total);
            ASSERT_FALSE(r.endPositions.empty());
            EXPECT_EQ(r.endPositions.back(), total);

            // The count given to a submit is left as it was.
            ASSERT_EQ(s.slot.startAt(STR_POSITION_FRAMES, 0), win32::S_OK);
            PacketVoice voice(rig, s.slot);
            std::vector<std::uint8_t> out(32768);
            SStrBufferDesc desc{};
            std::uint32_t count = loops;
            ASSERT_EQ(submitReady(s.slot, voice.get(), out, &desc, &count), win32::S_OK);
            EXPECT_EQ(count, loops);
            EXPECT_EQ(desc.flags & STR_BUFFER_LOOP_PASSED, 0);
        }
    }
}

TEST(XwmaStreamReader, SubmitNeedsAWholePacketAndKeepsItWithoutAVoice) {
    const XwmaFile x = z64test::xwmaStream(2, 48000, 2048, 6, 1000, 1000, 4);
    for (Backing backing : {Backing::Memory, Backing::Disc}) {
        SCOPED_TRACE(nameOf(backing));
        z64test::AudioRig rig(stereoDevice());
        TestFile file(backing, z64test::xwmaFile(x));
        BufferedSlot s;
        ASSERT_EQ(s.slot.openReader(file.get(), 0), win32::S_OK);
        std::vector<std::uint8_t> out(2048);
        SStrBufferDesc desc{};
        PacketVoice voice(rig, s.slot);
        // A disc file is read only once started.
        if (backing == Backing::Disc) {
            EXPECT_EQ(s.slot.submit(voice.get(), out.data(), 2048, &desc, nullptr), win32::E_FAIL);
        }
        ASSERT_EQ(s.slot.startAt(STR_POSITION_FRAMES, 0), win32::S_OK);
        EXPECT_EQ(s.slot.submit(voice.get(), out.data(), 2047, &desc, nullptr), win32::E_FAIL);
        EXPECT_EQ(s.slot.submit(nullptr, out.data(), 2048, &desc, nullptr), win32::S_FALSE);
        // The packet refused for want of a voice is the one submitted next.
        ASSERT_EQ(submitReady(s.slot, voice.get(), out, &desc), win32::S_OK);
        EXPECT_EQ(desc.endPosition, 1000u);
        EXPECT_EQ(desc.frames, 1000u);
    }
}

TEST(XwmaStreamReader, WholeSubmitCoversTheDataOfAMemoryFile) {
    XwmaFile x = z64test::xwmaStream(2, 48000, 1024, 10, 1500, 600, 6);
    x.format.extensionField = false;  // a 16-byte "fmt ": the table lies at byte 44
    const std::uint32_t total = 9 * 1500 + 600;
    z64test::AudioRig rig(stereoDevice());
    for (std::uint32_t start : {0u, 1499u, 4000u}) {
        SCOPED_TRACE(testing::Message() << "start " << start);
        TestFile file(Backing::Memory, z64test::xwmaFile(x));
        CMsndStrReaderSlot slot;
        ASSERT_EQ(slot.openReader(file.get(), 0), win32::S_OK);
        ASSERT_EQ(slot.startAt(STR_POSITION_FRAMES, start), win32::S_OK);
        PacketVoice voice(rig, slot);
        ASSERT_EQ(voice.result(), win32::S_OK);
        SStrBufferDesc desc{};
        ASSERT_EQ(slot.submitWhole(voice.get(), &desc), win32::S_OK);
        EXPECT_EQ(desc.flags, STR_BUFFER_LAST);
        EXPECT_EQ(desc.frames, total - start);
        EXPECT_EQ(desc.endPosition, total);
        // The engine plays the rest from the start frame: one pass before its end it has played
        // exactly the passes' frames.
        const std::uint32_t passes = (total - start) / 480;
        rig.render(static_cast<int>(passes));
        EXPECT_EQ(voice.state().SamplesPlayed, std::uint64_t{passes} * 480);
        EXPECT_EQ(voice.state().BuffersQueued, 1u);
        ASSERT_TRUE(voice.playOut());
        EXPECT_EQ(voice.state().SamplesPlayed, 0u);
    }

    // A disc file and a table at an address the engine cannot read as words are declined.
    TestFile disc(Backing::Disc, z64test::xwmaFile(x));
    BufferedSlot discSlot;
    ASSERT_EQ(discSlot.slot.openReader(disc.get(), 0), win32::S_OK);
    ASSERT_EQ(discSlot.slot.startAt(STR_POSITION_FRAMES, 0), win32::S_OK);
    PacketVoice discVoice(rig, discSlot.slot);
    SStrBufferDesc desc{};
    EXPECT_EQ(discSlot.slot.submitWhole(discVoice.get(), &desc), win32::S_FALSE);
    x.format.extensionField = true;  // 18 bytes: the table lies at byte 46
    TestFile odd(Backing::Memory, z64test::xwmaFile(x));
    CMsndStrReaderSlot oddSlot;
    ASSERT_EQ(oddSlot.openReader(odd.get(), 0), win32::S_OK);
    ASSERT_EQ(oddSlot.startAt(STR_POSITION_FRAMES, 0), win32::S_OK);
    PacketVoice oddVoice(rig, oddSlot);
    EXPECT_EQ(oddSlot.submitWhole(oddVoice.get(), &desc), win32::S_FALSE);
    EXPECT_EQ(desc.state.load(), STR_BUFFER_FREE);
}

// A disc file whose reads fail from some offset on.
class FailingDiscFile : public z64test::MemoryDiscFile {
public:
    explicit FailingDiscFile(std::uint64_t limit) : m_limit(limit) {}
    std::int32_t read(void* buffer, std::uint32_t byteCount, std::uint64_t offset,
                      std::uint32_t* lastError) override {
        if (offset + byteCount > m_limit) return MSND_STRFILE_E_READ_FAILED;
        return MemoryDiscFile::read(buffer, byteCount, offset, lastError);
    }

private:
    std::uint64_t m_limit;
};

// A read that fails ends the data: what was read plays, then submit fails instead of waiting.
TEST(XwmaStreamReader, FailedReadEndsTheStream) {
    const XwmaFile x = z64test::xwmaStream(2, 48000, 2048, 100, 512, 512, 3);
    const StreamBytes bytes = z64test::xwmaFile(x);
    // The first 40 packets can be read; the ring holds 16.
    FailingDiscFile file(bytes.size() - 60 * 2048);
    file.open(bytes);
    z64test::AudioRig rig(stereoDevice());
    BufferedSlot s(400 + 16 * 2048);
    ASSERT_EQ(s.slot.openReader(&file, 0), win32::S_OK);
    ASSERT_EQ(s.slot.startAt(STR_POSITION_FRAMES, 0), win32::S_OK);
    const z64test::SFeedResult r = z64test::feedStream(rig, s.slot);
    EXPECT_EQ(r.lastResult, win32::E_FAIL);
    EXPECT_FALSE(r.ended);
    EXPECT_GE(r.buffers, 16u);
    EXPECT_LE(r.buffers, 40u);
    EXPECT_EQ(s.slot.reader()->state(), STR_READER_FINISHED);
}

}  // namespace msnd_wma_str_reader_test
