// Tests of resource archives: recognition, inflation, entry tables and malformed files.
#include "system/files/resource_archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "system/files/data/coded_file_test_support.h"
#include "system/files/buffered_stream.h"
#include "system/files/zlib_chunk_stream.h"
#include "testing/chunk_stream_writer.h"
#include "testing/resource_archive_writer.h"

namespace vantor {
namespace {

using Bytes = std::vector<std::uint8_t>;
using z64test::ResourceItem;

Bytes concat(const std::vector<ResourceItem>& items) {
    Bytes out;
    for (const auto& item : items) out.insert(out.end(), item.data.begin(), item.data.end());
    return out;
}

Bytes cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

Bytes withWord(Bytes bytes, std::size_t offset, std::uint32_t word) {
    z64test::putWord(bytes, offset, word);
    return bytes;
}

class ResourceArchiveTest : public z64test::RootFolderTest {
protected:
    void write(const std::string& name, const Bytes& bytes) {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    // Everything the source delivers until it gives nothing more (the buffered file reads all
    // or nothing, so the tail comes byte by byte).
    static Bytes drain(mgfx::IInputStream& source) {
        Bytes out;
        std::uint8_t chunk[4096];
        while (std::uint32_t got = source.read(chunk, 0, sizeof chunk)) {
            out.insert(out.end(), chunk, chunk + got);
        }
        std::uint8_t byte = 0;
        while (source.readByte(byte) == 1) out.push_back(byte);
        return out;
    }
};

struct Case {
    const char* label;
    std::string name;
    Bytes file;
    bool opens;
    bool inflated = false;  // the source is the inflating stream
    std::uint32_t version = 0;
    std::vector<ResourceItem> items;  // expected entries (archives)
    Bytes whole;                      // expected bytes of a file that is not an archive
};

TEST_F(ResourceArchiveTest, OpensFilesByTheArchiveRules) {
    const std::vector<ResourceItem> two = {
        {"tex_a.dds", z64test::patternBytes(300, 1), 7},
        {"absent", {}, 0},
        {"mdl_b.mdl", z64test::patternBytes(30000, 2), 0},  // spans two chunks
    };
    const std::vector<ResourceItem> longNamesV0 = {
        {std::string(32, 'n'), z64test::patternBytes(40, 3)},
        {"short", z64test::patternBytes(9, 4)},
    };
    const std::vector<ResourceItem> longNamesV1 = {{std::string(48, 'm'), Bytes{1, 2, 3}}};
    const Bytes v1 = z64test::resourceArchive(two, 1);
    const Bytes v0 = z64test::resourceArchive(longNamesV0, 0);
    const Bytes empty = z64test::resourceArchive({}, 1);
    const Bytes plain = z64test::patternBytes(50000, 5);
    const Bytes entry0 = z64test::resourceArchive({{"x", Bytes(8, 9)}}, 1);
    Bytes corruptChunk = z64test::resourceChunkStream(v1);
    corruptChunk[20] ^= 0x5A;
    const Bytes tooMany =
        z64test::resourceArchive(std::vector<ResourceItem>(kResourceArchiveMaxEntries + 1), 1);

    const std::vector<Case> cases = {
        {"stored archive under .gz", "a.vantor.gz", v1, true, false, 1, two, {}},
        {"v0 stored under .gz", "b.vantor.gz", v0, true, false, 0, longNamesV0, {}},
        {"chunk stream archive",
         "c.vantor.gz",
         z64test::resourceChunkStream(v1),
         true,
         true,
         1,
         two,
         {}},
        {"plain .gz handed whole",
         "d.bin.gz",
         z64test::resourceChunkStream(plain),
         true,
         true,
         0,
         {},
         plain},
        {"not an archive, stored", "e.bin", plain, true, false, 0, {}, plain},
        {"archive tag without .vantor", "f.bin", v1, true, false, 0, {}, v1},
        {"v0 entries of 40 bytes", "g.vantor", v0, true, false, 0, longNamesV0, {}},
        {"v1 entries of 56 bytes",
         "h.vantor",
         z64test::resourceArchive(longNamesV1, 1),
         true,
         false,
         1,
         longNamesV1,
         {}},
        {"v2 stored without .gz",
         "i.vantor",
         z64test::resourceArchive(two, 2),
         true,
         false,
         2,
         two,
         {}},
        {"v2 compressed",
         "j.vantor.gz",
         z64test::resourceChunkStream(z64test::resourceArchive(two, 2)),
         true,
         true,
         2,
         two,
         {}},
        {"empty archive", "k.vantor", empty, true, false, 1, {}, {}},
        {"empty compressed archive",
         "l.vantor.gz",
         z64test::resourceChunkStream(empty),
         true,
         true,
         1,
         {},
         {}},

        {"missing file", "nothing.vantor", {}, false},
        {"header cut short", "m.vantor", cut(v1, 20), false},
        {"table cut short", "n.vantor", cut(v1, 28 + 56 + 10), false},
        {"data cut short", "o.vantor", cut(v1, v1.size() - 1), false},
        {"wrong tag", "p.vantor", withWord(v1, 0, 0x43524156), false},
        {"huge count", "q.vantor", withWord(v1, 20, 0xFFFFFFFF), false},
        {"huge count compressed", "r.vantor.gz",
         z64test::resourceChunkStream(withWord(v1, 20, 0xFFFFFFFF)), false},
        {"data not after the table", "s.vantor", withWord(v1, 16, 3 * 56 - 4), false},
        {"offsets wrap", "t.vantor", withWord(withWord(v1, 12, 0xFFFFFF00), 16, 0x100 + 196),
         false},
        {"more entries than the maximum", "tm.vantor", tooMany, false},
        {"more entries than the maximum compressed", "tm.vantor.gz",
         z64test::resourceChunkStream(tooMany), false},
        {"window passes 4 GiB", "t.vantor.gz",
         z64test::resourceChunkStream(withWord(v1, 8, 0xFFFFFF80)), false},
        {"payload beyond the file", "u.vantor", withWord(v1, 8, 0x7FFFFFFF), false},
        {"entry sizes beyond the payload", "v.vantor", withWord(entry0, 28 + 4, 9), false},
        {"truncated compressed archive", "w.vantor.gz", z64test::resourceChunkStream(cut(v1, 60)),
         false},
        {"chunk stream cut short", "x.vantor.gz", cut(z64test::resourceChunkStream(v1), 100),
         false},
        {"corrupt chunk", "y.vantor.gz", corruptChunk, false},
        {"v2 under .gz is not a chunk stream", "z.vantor.gz", z64test::resourceArchive(two, 2),
         false},
        {"gzip file is not a chunk stream", "plain.gz", z64test::gzipOf(plain), false},
        {"empty file", "zero.vantor", Bytes{}, false},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.name != "nothing.vantor") write(c.name, c.file);

        VNResourceArchiveState state;
        state.archive = isResourceArchiveName(c.name);
        state.compressed = isCompressedResourceName(c.name);
        VNBufferedFileInputStreamMemory file;
        mgfx::CZlibDecompressInputStream inflater;
        VNResourceInputStream stream;
        EXPECT_EQ(stream.tagWord(), VNResourceInputStream::kClosedTag);
        const bool opened =
            stream.open(("ROOT:" + c.name).c_str(), state, file, inflater, &heaps.defaultHeap());
        EXPECT_EQ(opened, c.opens);
        if (opened != c.opens) {
            stream.close();
            continue;
        }
        if (!c.opens) {
            EXPECT_EQ(stream.source(), nullptr);
            EXPECT_TRUE(state.entries.empty());
            EXPECT_EQ(file.getData(), nullptr);  // the file is not kept
            EXPECT_EQ(stream.read(nullptr, 0, 1), 0u);
            continue;
        }
        ASSERT_NE(stream.source(), nullptr);
        EXPECT_EQ(stream.source() == &inflater, c.inflated);
        EXPECT_EQ(state.compressed, c.inflated);

        if (!state.archive) {
            EXPECT_EQ(stream.tagWord(), 0u);
            EXPECT_EQ(stream.windowEnd(), 0u);
            EXPECT_EQ(drain(*stream.source()), c.whole);
            stream.close();
            continue;
        }
        EXPECT_EQ(stream.tagWord(), kResourceArchiveTag);
        EXPECT_EQ(state.header.version, c.version);
        ASSERT_EQ(state.entries.size(), c.items.size());
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(resourceEntryName(state.entries[i]), c.items[i].name);
            EXPECT_EQ(state.entries[i].size, c.items[i].data.size());
            EXPECT_EQ(state.entries[i].word, c.items[i].word);
            if (c.version == 0) {  // the record past the 32-byte field stays zero
                for (std::uint32_t k = kResourceArchiveNameBytesV0; k < kResourceArchiveNameBytes;
                     ++k) {
                    EXPECT_EQ(state.entries[i].name[k], 0);
                }
            }
        }
        const std::uint32_t entryBytes = c.version == 0 ? 40 : 56;
        EXPECT_EQ(stream.position(), 28 + c.items.size() * entryBytes);
        // The window covers exactly the entries' data, and the source stops where it ends.
        EXPECT_EQ(drain(stream), concat(c.items));
        EXPECT_EQ(stream.position(), stream.windowEnd());
        std::uint8_t extra = 0;
        EXPECT_EQ(stream.source()->readByte(extra), 0u);
        stream.close();
        EXPECT_EQ(stream.source(), nullptr);
        EXPECT_EQ(file.getData(), nullptr);  // closing the source closed the file
    }
}

// A consistent header for count empty entries, then zero bytes without end; counts the bytes
// it gives, as an inflating source that could deliver any amount would.
class EndlessSource : public mgfx::IInputStream {
public:
    EndlessSource(std::uint32_t version, std::uint32_t count) {
        const std::uint32_t entryBytes = version == 0 ? 40 : 56;
        const std::uint32_t words[7] = {kResourceArchiveTag, version, 0, 28,
                                        count * entryBytes,  count,   0};
        for (std::uint32_t i = 0; i < 7; ++i) z64test::putWord(m_header, i * 4, words[i]);
    }
    std::uint32_t readByte(std::uint8_t& out) override { return read(&out, 0, 1); }
    std::uint32_t read(void* buffer, std::uint32_t offset, std::uint32_t size) override {
        auto* out = static_cast<std::uint8_t*>(buffer) + offset;
        for (std::uint32_t i = 0; i < size; ++i, ++given) {
            out[i] = given < m_header.size() ? m_header[given] : 0;
        }
        return size;
    }
    std::uint64_t given = 0;

private:
    Bytes m_header;
};

TEST(ResourceArchiveCountTest, CountsAboveTheMaximumFailBeforeAnyEntryIsRead) {
    const std::uint32_t max = kResourceArchiveMaxEntries;
    const struct {
        std::uint32_t version;
        std::uint32_t count;
        bool reads;
    } cases[] = {
        {1, max, true},
        {0, max, true},
        {1, max + 1, false},
        {0, max + 1, false},
        {1, (0xFFFFFFFFu - 28) / 56, false},  // the largest table the 32-bit window allows
        {0, (0xFFFFFFFFu - 28) / 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " count " << c.count);
        EndlessSource source(c.version, c.count);
        VNResourceArchiveState state{true, true, {}, {}};
        state.entries.resize(3);  // replaced either way
        EXPECT_EQ(readResourceArchive(source, kUnknownSize, state), c.reads);
        if (c.reads) {
            EXPECT_EQ(state.entries.size(), c.count);
            EXPECT_EQ(source.given, 28 + std::uint64_t{c.count} * (c.version == 0 ? 40 : 56));
        } else {
            EXPECT_EQ(source.given, 28u);  // only the header was read
            EXPECT_TRUE(state.entries.empty());
            EXPECT_EQ(state.entries.capacity(), 0u);
        }
    }
}

TEST_F(ResourceArchiveTest, ReadsStayInsideTheWindow) {
    const Bytes data = {10, 20, 30};
    Bytes file = z64test::resourceArchive({{"one", data}}, 1);
    file.push_back(99);  // a byte past the window
    write("w.vantor", file);
    VNResourceArchiveState state{false, true, {}, {}};
    VNBufferedFileInputStreamMemory buffered;
    mgfx::CZlibDecompressInputStream inflater;
    VNResourceInputStream stream;
    ASSERT_TRUE(stream.open("ROOT:w.vantor", state, buffered, inflater));

    std::uint8_t bytes[8] = {};
    EXPECT_EQ(stream.read(bytes, 1, 2), 2u);
    EXPECT_EQ(bytes[1], 10);
    std::uint8_t last = 0;
    EXPECT_EQ(stream.readByte(last), 1u);  // the last byte of the window
    EXPECT_EQ(last, 30);
    EXPECT_EQ(stream.readByte(last), 0u);
    EXPECT_EQ(stream.read(bytes, 0, 8), 0u);
    EXPECT_EQ(stream.skip(1), 1u);  // skip is not bounded by the window
    EXPECT_EQ(stream.position(), stream.windowEnd() + 1);
}

TEST_F(ResourceArchiveTest, EntryNamesNeverPassTheirField) {
    VNResourceArchiveEntry entry;
    std::memset(entry.name, 'q', sizeof entry.name);
    EXPECT_EQ(resourceEntryName(entry).size(), kResourceArchiveNameBytes);
    entry.name[5] = 0;
    EXPECT_EQ(resourceEntryName(entry), "qqqqq");
}

}  // namespace
}  // namespace vantor
