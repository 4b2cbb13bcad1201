// Tests of the zlib chunk stream: order across workers, damaged and truncated streams, skipping.
#include "system/files/zlib_chunk_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "system/mgfx/system.h"
#include "system/mgfx/system_test_support.h"
#include "testing/chunk_stream_writer.h"
#include "testing/failing_allocator.h"

namespace mgfx {
namespace {

using Bytes = std::vector<std::uint8_t>;
using z64test::chunkStream;
using z64test::chunkStreamOf;
using z64test::patternBytes;
using z64test::zlibStream;

// A byte source that hands out at most 'piece' bytes per read and counts its closes.
class SourceStream : public IInputStream {
public:
    explicit SourceStream(const Bytes& bytes, std::uint32_t piece = 0xFFFFFFFFu) : m_piece(piece) {
        m_bytes.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    }
    void close() override { ++closes; }
    std::uint32_t skip(std::uint32_t count) override { return m_bytes.skip(count); }
    std::uint32_t readByte(std::uint8_t& out) override { return m_bytes.readByte(out); }
    std::uint32_t read(void* buffer, std::uint32_t offset, std::uint32_t size) override {
        return m_bytes.read(buffer, offset, std::min(size, m_piece));
    }
    std::uint32_t position() const { return m_bytes.getPosition(); }
    int closes = 0;

private:
    CByteArrayInputStream m_bytes;
    std::uint32_t m_piece;
};

// Reads everything in pieces of 'piece' bytes.
Bytes readAll(CZlibDecompressInputStream& stream, std::uint32_t piece) {
    Bytes out;
    Bytes buffer(piece);
    for (;;) {
        const std::uint32_t n = stream.read(buffer.data(), 0, piece);
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
        if (n == 0) return out;
    }
}

Bytes slice(const Bytes& data, std::size_t from, std::size_t to) {
    return Bytes(data.begin() + static_cast<std::ptrdiff_t>(from),
                 data.begin() + static_cast<std::ptrdiff_t>(std::min(to, data.size())));
}

class ChunkStreamTest : public SystemFixture {};

// ---- round trips

struct RoundTrip {
    std::uint32_t size, chunkSize, workers, piece;
};

TEST_F(ChunkStreamTest, DeliversTheChunksInOrderAcrossWorkers) {
    const RoundTrip cases[] = {
        {0, 64, 1, 16},
        {1, 64, 2, 16},
        {63, 64, 2, 7},
        {64, 64, 2, 64},
        {65, 64, 3, 1},
        {192, 64, 3, 100},
        {199, 64, 2, 3},
        {5000, 100, 4, 333},
        {16384, 16384, 1, 4096},
        {16385, 16384, 2, 20000},
        {3 * 20480, 20480, 2, 9999},
        {70000, 4096, 3, 70000},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " chunk " << c.chunkSize
                                        << " workers " << c.workers << " piece " << c.piece);
        const Bytes data = patternBytes(c.size, c.size + c.workers);
        const Bytes file = chunkStream(data, c.chunkSize);
        SourceStream source(file, 1000);  // the source gives short reads
        CZlibDecompressInputStream stream;
        ASSERT_TRUE(stream.open(std::max(c.chunkSize, 20480u), c.workers, nullptr));
        ASSERT_TRUE(stream.attach(&source, c.chunkSize));
        EXPECT_EQ(readAll(stream, c.piece), data);
        EXPECT_FALSE(stream.failed());
        std::uint8_t byte = 0;
        EXPECT_EQ(stream.readByte(byte), 0u);
        EXPECT_EQ(source.position(), file.size());  // the 0 word was read, nothing beyond it
    }
}

TEST_F(ChunkStreamTest, IncompressibleAndStoredChunksOfTheMaximumSizeFit) {
    Bytes noise(3 * 20480 + 5);
    std::uint32_t state = 7;
    for (auto& b : noise)
        b = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 16);
    for (int level : {0, 9}) {
        const Bytes file = chunkStream(noise, 20480, true, level);
        SourceStream source(file);
        CZlibDecompressInputStream stream;
        ASSERT_TRUE(stream.open(20480, 2, nullptr));
        ASSERT_TRUE(stream.attach(&source, 20480));
        EXPECT_EQ(readAll(stream, 4096), noise) << level;
        EXPECT_FALSE(stream.failed());
    }
}

TEST_F(ChunkStreamTest, StreamsCanBeAttachedAgainAndClosingClosesTheSource) {
    const Bytes first = patternBytes(300, 1);
    const Bytes second = patternBytes(500, 2);
    const Bytes file1 = chunkStream(first, 128);
    const Bytes file2 = chunkStream(second, 128);
    SourceStream source1(file1);
    SourceStream source2(file2);
    CZlibDecompressInputStream stream;
    ASSERT_TRUE(stream.open(128, 2, nullptr));
    ASSERT_TRUE(stream.attach(&source1, 128));
    Bytes part(100);
    ASSERT_EQ(stream.read(part.data(), 0, 100), 100u);
    ASSERT_TRUE(stream.attach(&source2, 128));  // detaches and closes the first source
    EXPECT_EQ(source1.closes, 1);
    EXPECT_EQ(readAll(stream, 77), second);
    stream.close();
    EXPECT_EQ(source2.closes, 1);
    EXPECT_FALSE(stream.isAttached());
    std::uint8_t byte = 0;
    EXPECT_EQ(stream.read(&byte, 0, 1), 0u);
    stream.close();  // nothing attached: the source is not closed twice
    EXPECT_EQ(source2.closes, 1);
}

TEST_F(ChunkStreamTest, AttachAndOpenRefuseWhatTheyCannotServe) {
    const Bytes file = chunkStream(patternBytes(100, 3), 64);
    SourceStream source(file);
    const Bytes shortWord = {1, 0};
    SourceStream empty(shortWord);
    const Bytes terminator = chunkStreamOf({});
    SourceStream none(terminator);
    CZlibDecompressInputStream stream;         // after the sources: it closes them when destroyed
    EXPECT_FALSE(stream.attach(&source, 64));  // not opened
    EXPECT_FALSE(stream.open(64, 0, nullptr));
    EXPECT_FALSE(stream.open(0, 1, nullptr));
    ASSERT_TRUE(stream.open(64, 1, nullptr));
    EXPECT_FALSE(stream.attach(&source, 65));  // above the maximum
    EXPECT_FALSE(stream.attach(&source, 0));
    EXPECT_FALSE(stream.attach(nullptr, 64));
    EXPECT_FALSE(stream.attach(&empty, 64));
    EXPECT_FALSE(stream.isAttached());
    // An empty stream (just the 0 word) attaches and delivers nothing, without failing.
    ASSERT_TRUE(stream.attach(&none, 64));
    std::uint8_t byte = 0;
    EXPECT_EQ(stream.read(&byte, 0, 1), 0u);
    EXPECT_FALSE(stream.failed());
}

TEST_F(ChunkStreamTest, TheBlockComesFromTheAllocatorWithItsTagAndGoesBack) {
    z64test::FailingAllocator allocator;
    {
        CZlibDecompressInputStream stream;
        ASSERT_TRUE(stream.open(20000, 2, &allocator));
        ASSERT_EQ(allocator.requests(), 1);
        EXPECT_EQ(allocator.getTagUsedSize(ALLOC_TAG_CHUNK_STREAM),
                  CZlibDecompressInputStream::getRequiredStreamMemory(20000, 2));
        EXPECT_EQ(allocator.getUsedSize(), allocator.getTagUsedSize(ALLOC_TAG_CHUNK_STREAM));
        // Buffers: 20000 rounded to 16 = 20000; x 1.2 = 24000, rounded to 16 = 24000.
        EXPECT_EQ(CZlibDecompressInputStream::getBufferMemory(20000, 2), 2u * (20000 + 24000));
        EXPECT_EQ(CZlibDecompressInputStream::getBufferMemory(20001, 1), 20016u + 24032u);
        EXPECT_GT(CZlibDecompressInputStream::getRequiredStreamMemory(20000, 2),
                  CZlibDecompressInputStream::getBufferMemory(20000, 2) + 128);
        ASSERT_TRUE(stream.open(64, 1, &allocator));  // a second open frees the first block
        EXPECT_EQ(allocator.requests(), 2);
        EXPECT_EQ(allocator.live(), 1);
    }
    EXPECT_EQ(allocator.live(), 0);
    allocator.failAt(allocator.requests());
    CZlibDecompressInputStream stream;
    EXPECT_FALSE(stream.open(20480, 2, &allocator));
    EXPECT_FALSE(stream.isOpen());
    EXPECT_EQ(allocator.live(), 0);
}

// ---- damaged and truncated streams

struct Damage {
    const char* name;
    Bytes (*make)(const std::vector<Bytes>& chunks);
    std::size_t goodChunks;  // chunks delivered before the damage
};

TEST_F(ChunkStreamTest, DamageFailsTheStreamAfterTheGoodChunks) {
    constexpr std::uint32_t kChunk = 256;
    const Bytes data = patternBytes(4 * kChunk - 10, 11);
    std::vector<Bytes> chunks;
    for (std::size_t at = 0; at < data.size(); at += kChunk) {
        chunks.push_back(zlibStream(slice(data, at, at + kChunk)));
    }
    const Damage cases[] = {
        {"checksum of chunk 2",
         [](const std::vector<Bytes>& c) {
             auto copy = c;
             copy[2].back() ^= 0x55;
             return chunkStreamOf(copy);
         },
         2},
        {"deflate data of chunk 1",
         [](const std::vector<Bytes>& c) {
             auto copy = c;
             for (std::size_t i = 2; i < copy[1].size(); i += 3) copy[1][i] ^= 0xA5;
             return chunkStreamOf(copy);
         },
         1},
        {"chunk 1 short of the chunk size",
         [](const std::vector<Bytes>& c) {
             auto copy = c;
             copy[1] = zlibStream(patternBytes(kChunk - 1, 5));
             return chunkStreamOf(copy);
         },
         1},
        {"chunk 0 longer than the chunk size",
         [](const std::vector<Bytes>& c) {
             auto copy = c;
             copy[0] = zlibStream(patternBytes(kChunk + 1, 5));
             return chunkStreamOf(copy);
         },
         0},
        {"chunk 3 cut short in the source",
         [](const std::vector<Bytes>& c) {
             Bytes file = chunkStreamOf(c);
             file.resize(file.size() - 4 - c[3].size() / 2);
             return file;
         },
         3},
        {"no 0 word after the last chunk",
         [](const std::vector<Bytes>& c) { return chunkStreamOf(c, false); }, 3},
        {"length word of chunk 2 cut",
         [](const std::vector<Bytes>& c) {
             Bytes file = chunkStreamOf({c[0], c[1]}, false);
             file.push_back(9);  // chunk 1 is read with the word behind it
             return file;
         },
         1},
        {"length of chunk 1 beyond the input buffer",
         [](const std::vector<Bytes>& c) {
             Bytes file = chunkStreamOf(c);
             const std::size_t at = 4 + c[0].size();
             file[at] = 0xF0;
             file[at + 1] = 0xFF;
             return file;
         },
         1},
        {"garbage chunk 0",
         [](const std::vector<Bytes>&) { return chunkStreamOf({Bytes(40, 0x77)}); }, 0},
    };
    for (const Damage& d : cases) {
        for (std::uint32_t workers : {1u, 3u}) {
            SCOPED_TRACE(testing::Message() << d.name << ", workers " << workers);
            const Bytes file = d.make(chunks);
            SourceStream source(file);
            CZlibDecompressInputStream stream;
            ASSERT_TRUE(stream.open(kChunk, workers, nullptr));
            ASSERT_TRUE(stream.attach(&source, kChunk));
            EXPECT_EQ(readAll(stream, 100), slice(data, 0, d.goodChunks * kChunk));
            EXPECT_TRUE(stream.failed());
            std::uint8_t byte = 0;
            EXPECT_EQ(stream.readByte(byte), 0u);
            EXPECT_EQ(stream.skip(10), 0u);
        }
    }
}

// ---- skipping

struct SkipCase {
    std::uint32_t workers, firstRead, skip;
};

TEST_F(ChunkStreamTest, SkipContinuesAtTheRightByte) {
    constexpr std::uint32_t kChunk = 128;
    const Bytes data = patternBytes(40 * kChunk + 50, 21);
    const Bytes file = chunkStream(data, kChunk);
    const SkipCase cases[] = {
        {1, 0, 1},          {1, 0, kChunk},          {1, 5, kChunk},
        {1, 5, 3 * kChunk}, {1, 0, 10 * kChunk + 3}, {2, 0, 2 * kChunk},
        {2, 7, 3 * kChunk}, {2, 0, 3 * kChunk + 1},  {3, 100, 20 * kChunk},
        {3, 0, 4 * kChunk}, {4, 1, 39 * kChunk},     {2, 0, 0},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "workers " << c.workers << " first " << c.firstRead << " skip " << c.skip);
        SourceStream source(file);
        CZlibDecompressInputStream stream;
        ASSERT_TRUE(stream.open(kChunk, c.workers, nullptr));
        ASSERT_TRUE(stream.attach(&source, kChunk));
        Bytes first(c.firstRead);
        ASSERT_EQ(stream.read(first.data(), 0, c.firstRead), c.firstRead);
        EXPECT_EQ(stream.skip(c.skip), c.skip);
        EXPECT_EQ(readAll(stream, 1000), slice(data, c.firstRead + c.skip, data.size()));
        EXPECT_FALSE(stream.failed());
    }
}

TEST_F(ChunkStreamTest, SkipToTheEndAndATruncatedSkipFail) {
    constexpr std::uint32_t kChunk = 64;
    const Bytes data = patternBytes(10 * kChunk, 4);
    const Bytes file = chunkStream(data, kChunk);
    {
        SourceStream source(file);
        CZlibDecompressInputStream stream;
        ASSERT_TRUE(stream.open(kChunk, 2, nullptr));
        ASSERT_TRUE(stream.attach(&source, kChunk));
        EXPECT_EQ(stream.skip(static_cast<std::uint32_t>(data.size())), data.size());
        std::uint8_t byte = 0;
        EXPECT_EQ(stream.readByte(byte), 0u);
        EXPECT_FALSE(stream.failed());
    }
    {
        // The source ends inside a chunk that skip passes over without inflating it.
        const Bytes cut = slice(file, 0, file.size() / 2 + 3);
        SourceStream source(cut);
        CZlibDecompressInputStream stream;
        ASSERT_TRUE(stream.open(kChunk, 1, nullptr));
        ASSERT_TRUE(stream.attach(&source, kChunk));
        EXPECT_LT(stream.skip(static_cast<std::uint32_t>(data.size())), data.size());
        EXPECT_TRUE(stream.failed());
        std::uint8_t byte = 0;
        EXPECT_EQ(stream.readByte(byte), 0u);
    }
}

// ---- one-shot chunks

TEST_F(ChunkStreamTest, InflateChunkAndSkipChunksCheckWhatTheyRead) {
    const Bytes a = patternBytes(1000, 1);
    const Bytes b = patternBytes(500, 2);
    const Bytes file = chunkStreamOf({zlibStream(a), zlibStream(b)});
    SourceStream source(file);
    Bytes work(CZlibDecompressInputStream::getWorkAreaSize(1000));
    EXPECT_EQ(work.size(), 1200u + 10240u);
    Bytes out(1000);
    std::uint32_t size = 1000;
    std::uint32_t bytes = 0;
    ASSERT_TRUE(CZlibDecompressInputStream::inflateChunk(out.data(), &size, &source, &bytes,
                                                         work.data(), work.size()));
    EXPECT_EQ(out, a);
    EXPECT_EQ(size, 1000u);
    // Too little room for chunk 1: refused.
    size = 499;
    EXPECT_FALSE(CZlibDecompressInputStream::inflateChunk(out.data(), &size, &source, &bytes,
                                                          work.data(), work.size()));
    size = 7;
    ASSERT_TRUE(CZlibDecompressInputStream::inflateChunk(out.data(), &size, &source, &bytes,
                                                         work.data(), work.size()));
    EXPECT_EQ(size, 0u);  // the 0 word
    EXPECT_EQ(bytes, file.size());

    // A work area that cannot hold the compressed chunk, or leaves no arena.
    for (std::uint32_t area : {10u, static_cast<std::uint32_t>(zlibStream(a).size() + 100)}) {
        SourceStream again(file);
        size = 1000;
        bytes = 0;
        EXPECT_FALSE(CZlibDecompressInputStream::inflateChunk(out.data(), &size, &again, &bytes,
                                                              work.data(), area))
            << area;
    }

    SourceStream skipping(file);
    bytes = 0;
    EXPECT_EQ(CZlibDecompressInputStream::skipChunks(2, &skipping, &bytes), 2);
    EXPECT_EQ(bytes, file.size() - 4);
    EXPECT_EQ(CZlibDecompressInputStream::skipChunks(1, &skipping, &bytes), 0);  // the 0 word
    const Bytes cut = slice(file, 0, file.size() - 10);
    SourceStream truncated(cut);
    bytes = 0;
    EXPECT_EQ(CZlibDecompressInputStream::skipChunks(3, &truncated, &bytes), -1);
    EXPECT_EQ(CZlibDecompressInputStream::getWorkAreaSize(0xFFFFFFFFu), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace mgfx
