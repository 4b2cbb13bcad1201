// The pak archive: both modes, key combining, the name index and malformed directories.
#include "system/files/pak_archive.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "system/files/files_test_support.h"
#include "testing/pak_writer.h"

namespace vantor::files_test {
namespace {

using z64test::PakEntry;
using z64test::pakFile;
using z64test::pakKey;

// Steps of 7, cut to a byte: counting(3, 1) is 1, 8, 15. Since 7 is odd, a value comes back only
// after 256 bytes, so shifted data shows up in a comparison.
Bytes counting(std::size_t size, std::uint8_t start) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(start + i * 7);
    return bytes;
}

std::vector<PakEntry> sampleEntries() {
    // The order matters: the test of malformed directories patches entry 0 (odd.bin) and entry 1
    // (model.bin) by position. The names start with a backslash because keyOf leaves one after
    // cutting the root directory.
    return {
        {"\\odd.bin", counting(21, 1), pakKey(1)},  // one byte past a whole key
        {"\\Data\\Win32\\model.bin", counting(300, 9), pakKey(2)},
        {"\\empty.bin", {}, pakKey(3)},
        {"\\\x83\x65\x83\x58\x83\x67.txt", counting(5, 200), pakKey(4)},  // Shift-JIS name
    };
}

class PakArchive : public EngineFilesTest {
protected:
    // Writes the archive and opens it in the mode; the heap for memory mode is the default one.
    bool openPak(VNPakArchive& archive, const Bytes& bytes, int mode) {
        writeHost("test.pak", bytes);
        return archive.open(mode, "ROOT:test.pak", &heaps->defaultHeap());
    }

    // The entry's bytes as read (freed when streamed).
    std::optional<Bytes> readEntry(VNPakArchive& archive, const char* name) {
        // A marker rather than 0: read() must leave the size untouched for an absent entry, and 0
        // could be mistaken for an empty one.
        std::uint32_t size = 0xDEADu;
        void* data = archive.read(name, &size);
        if (data == nullptr) {
            EXPECT_EQ(size, 0xDEADu);
            return std::nullopt;
        }
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        Bytes out(bytes, bytes + size);
        // Streamed reads hand the caller a block of the main heap. In memory mode the data lies
        // inside the archive's own block, which close() frees as a whole.
        if (archive.mode() == 1) heaps->main().free(data);
        return out;
    }
};

TEST_F(PakArchive, EntriesReadBackInBothModesCombinedOrNot) {
    const auto entries = sampleEntries();
    for (int mode : {0, 1}) {
        for (bool combined : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " combined " << combined);
            VNPakArchive archive;
            ASSERT_TRUE(openPak(archive, pakFile(entries, combined), mode));
            EXPECT_TRUE(archive.isOpen());
            EXPECT_EQ(archive.mode(), mode);
            EXPECT_EQ(archive.entryCount(), entries.size());
            for (const PakEntry& entry : entries) {
                const std::string path = "ROOT:" + entry.name.substr(1);
                EXPECT_EQ(archive.getSize(path.c_str()), entry.data.size()) << entry.name;
                // For empty.bin this must be an optional that holds zero bytes, which differs from
                // the nullopt of an absent entry.
                EXPECT_EQ(readEntry(archive, path.c_str()), entry.data) << entry.name;
            }
            EXPECT_EQ(readEntry(archive, "ROOT:absent.bin"), std::nullopt);
            EXPECT_EQ(archive.getSize("ROOT:absent.bin"), 0u);
            archive.close();
            EXPECT_FALSE(archive.isOpen());
            EXPECT_EQ(readEntry(archive, "ROOT:odd.bin"), std::nullopt);
        }
    }
}

TEST_F(PakArchive, KeyCombiningRunsByteWiseOverTheKey) {
    const Bytes data = counting(21, 1);
    const auto key = pakKey(1);
    const Bytes file = pakFile({{"\\odd.bin", data, key}}, true);
    // With a single entry in the directory, the place where entry 1 would start is the end of the
    // directory, and so the first data byte.
    const std::size_t start = z64test::pakEntryAt(1);
    for (std::size_t i = 0; i < data.size(); ++i) {
        EXPECT_EQ(file[start + i], data[i] ^ key[i % 20]) << i;  // byte 20 takes key[0]
    }
    // Memory mode restores in place once: a second read sees the same plain bytes.
    VNPakArchive archive;
    ASSERT_TRUE(openPak(archive, file, 0));
    std::uint32_t size = 0;
    const void* first = archive.read("ROOT:odd.bin", &size);
    const void* second = archive.read("ROOT:odd.bin", &size);
    ASSERT_NE(first, nullptr);
    // Equal pointers show that the data was restored in place. The bytes are compared after the
    // second read, because a repeated XOR would have combined them again.
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::memcmp(second, data.data(), data.size()), 0);
}

TEST_F(PakArchive, NamesAreFoundRelativeAliasedOrUnderTheRootDirectory) {
    VNPakArchive archive;
    ASSERT_TRUE(openPak(archive, pakFile(sampleEntries(), false), 1));
    const std::string native = root + "\\Data\\Win32\\model.bin";
    for (const char* name :
         {"ROOT:Data/Win32/model.bin", "RES:model.bin", "Data\\Win32\\model.bin", native.c_str()}) {
        EXPECT_EQ(archive.getSize(name), 300u) << name;
    }
    EXPECT_EQ(VNPakArchive::keyOf("RES:model.bin"), "\\Data\\Win32\\model.bin");

    // Fragments are made native too: an alias names the entries under its folder.
    std::vector<std::string> list{"kept"};
    // The list already holds an element, to show that matches are appended and earlier contents
    // stay.
    archive.findMatching("RES:", list);
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "\\Data\\Win32\\model.bin"}));
    list.clear();
    archive.findMatching("ROOT:", list);
    EXPECT_EQ(list.size(), 4u);
}

TEST_F(PakArchive, TheLaterOfTwoEqualNamesWins) {
    VNPakArchive archive;
    ASSERT_TRUE(openPak(archive,
                        pakFile({{"\\twin.bin", counting(3, 1), pakKey(1)},
                                 {"\\twin.bin", counting(4, 50), pakKey(2)}},
                                true),
                        0));
    // The twins differ in length, bytes and key, so this shows both which entry won and that its
    // own key restored the data.
    EXPECT_EQ(readEntry(archive, "ROOT:twin.bin"), counting(4, 50));
}

TEST(PakArchiveIndex, BucketsStayInRangeForHighBytes) {
    // In "\x81x\x81" the signed codes are -127, 120 and -127, which sum to -134; the remainder is
    // -6, and adding 128 gives 122. In "a" the first, middle and last byte are the same one, so 97
    // counts three times.
    const struct {
        std::string key;
        std::size_t bucket;
    } cases[] = {
        {"", 0},
        {"a", (97 * 3) % 128},
        {"abc", (99 + 98 + 97) % 128},
        {"\xff\xff\xff", 125},  // -3 made non-negative
        {"\x81x\x81", (-127 - 127 + 120 + 256) % 128},
        {"\x80\x80\x80", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(VNPakArchive::bucketOf(c.key), c.bucket) << c.key;
}

// Directories that do not fit the file: open fails, or the entry is left out; nothing is read
// outside the file in either mode.
TEST_F(PakArchive, MalformedDirectoriesAreRefusedBeforeTheBytesAreTouched) {
    const auto entries = sampleEntries();
    const Bytes good = pakFile(entries, true);
    const std::size_t first = z64test::pakEntryAt(0);
    const std::size_t second = z64test::pakEntryAt(1);
    using Patch = void (*)(Bytes&, std::size_t, std::size_t);
    // Each patch gets the positions of entries 0 and 1. A bad count or header must fail the open;
    // a bad entry must drop out alone. firstFound tells whether odd.bin, entry 0, can still be
    // read afterwards.
    const struct {
        const char* what;
        Patch patch;
        bool opens;
        bool firstFound;
    } cases[] = {
        {"count past the end",
         [](Bytes& b, std::size_t, std::size_t) { z64test::putPakWord(b, 4, 0x01000000u); }, false,
         false},
        {"directory one entry past the end",
         [](Bytes& b, std::size_t, std::size_t) {
             // The quotient is the largest number of entries that fits behind the header, so one
             // more is the smallest count that must be refused.
             z64test::putPakWord(b, 4, static_cast<std::uint32_t>((b.size() - 16) / 160 + 1));
         },
         false, false},
        {"truncated header", [](Bytes& b, std::size_t, std::size_t) { b.resize(15); }, false,
         false},
        {"empty file", [](Bytes& b, std::size_t, std::size_t) { b.clear(); }, false, false},
        {"data past the end",
         [](Bytes& b, std::size_t f, std::size_t) {
             z64test::putPakWord(b, f + z64test::kPakSizeField, 10000);
         },
         true, false},
        {"offset wraps",
         [](Bytes& b, std::size_t f, std::size_t) {
             z64test::putPakWord(b, f + z64test::kPakOffsetField, 0xFFFFFFF0u);
         },
         true, false},
        {"name without terminator",
         [](Bytes& b, std::size_t f, std::size_t) {
             for (std::size_t i = 0; i < 128; ++i) {
                 // Stored names are combined, so 'n' is XORed with the key byte that open will
                 // apply. Restoring then yields 128 times 'n' and no zero byte.
                 b[f + i] = static_cast<std::uint8_t>('n' ^ b[f + z64test::kPakKeyField + i % 20]);
             }
         },
         true, false},
        {"other entry broken",
         [](Bytes& b, std::size_t, std::size_t s) {
             z64test::putPakWord(b, s + z64test::kPakSizeField, 0xFFFFFFFFu);
         },
         true, true},
    };
    for (int mode : {0, 1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", mode " << mode);
            Bytes bytes = good;
            c.patch(bytes, first, second);
            VNPakArchive archive;
            ASSERT_EQ(openPak(archive, bytes, mode), c.opens);
            EXPECT_EQ(archive.isOpen(), c.opens);
            if (!c.opens) continue;
            EXPECT_EQ(readEntry(archive, "ROOT:odd.bin").has_value(), c.firstFound);
            std::vector<std::string> list;
            // The empty fragment matches any accepted name, so the length of the list counts the
            // accepted entries: three of four in each case that opens.
            archive.findMatching("", list);
            EXPECT_EQ(list.size(), entries.size() - 1);  // the broken entry is not listed
            EXPECT_EQ(readEntry(archive, "ROOT:empty.bin"), Bytes{});
        }
    }
}

TEST_F(PakArchive, MemoryModeFallsBackToStreamedWithoutRoom) {
    const Bytes big = pakFile({{"\\big.bin", counting(2u << 20, 3), pakKey(7)}}, true);
    VNPakArchive archive;
    ASSERT_TRUE(openPak(archive, big, 0));  // larger than the 1 MiB default heap
    EXPECT_EQ(archive.mode(), 1);
    writeHost("small.pak", pakFile(sampleEntries(), false));
    ASSERT_TRUE(archive.open(0, "ROOT:small.pak", nullptr));  // no heap at all
    EXPECT_EQ(archive.mode(), 1);
    // open closes the archive before it looks at the path, so the small archive loaded above is
    // gone even though this open fails.
    EXPECT_FALSE(archive.open(0, "ROOT:absent.pak", &heaps->defaultHeap()));
    EXPECT_FALSE(archive.isOpen());
}

TEST_F(PakArchive, AnIndexTheContainerHeapCannotHoldFailsOpen) {
    std::vector<PakEntry> many;
    for (std::uint32_t i = 0; i < 2000; ++i)
        many.push_back({"\\many\\" + std::to_string(i) + ".bin", counting(1, 1), pakKey(i)});
    writeHost("many.pak", pakFile(many, false));

    // A 64 KiB heap behind the standard containers: neither the 320 KB streamed directory nor
    // the index of 2000 names fits.
    void* block = std::malloc(64u << 10);
    ASSERT_NE(block, nullptr);
    // The container allocator is shared by code outside this test, so it is put back before the
    // small heap is released; later containers must not draw on that heap.
    mgfx::IMemoryAllocator* const previous = stdAllocator;
    {
        VNMemoryAllocator small(nullptr);
        small.setupHeap(block, 64u << 10, 1);
        setStdAllocator(&small);
        VNPakArchive archive;
        EXPECT_FALSE(archive.open(1, "ROOT:many.pak"));
        EXPECT_FALSE(archive.isOpen());
        const std::size_t freeBefore = heaps->defaultHeap().getLargestFreeSize();
        // Memory mode needs no copy of the directory, so this open gets as far as the index: 2000
        // accepted marks, 4096 slots of 8 bytes (32768) and 36890 bytes of name records make
        // 71658, more than the 65536 of the heap.
        EXPECT_FALSE(archive.open(0, "ROOT:many.pak", &heaps->defaultHeap()));
        EXPECT_FALSE(archive.isOpen());
        EXPECT_EQ(heaps->defaultHeap().getLargestFreeSize(), freeBefore) << "block given back";
        setStdAllocator(previous);
        small.releaseHeap();
    }
    std::free(block);

    VNPakArchive archive;
    // The same file opens with the usual allocator, so the failures above came from the lack of
    // room and not from the file.
    ASSERT_TRUE(archive.open(1, "ROOT:many.pak"));
    EXPECT_EQ(archive.getSize("ROOT:many\\1999.bin"), 1u);
}

TEST_F(PakArchive, AStreamedEntryThatCannotBeReadIsAbsent) {
    VNPakArchive archive;
    ASSERT_TRUE(openPak(archive, pakFile(sampleEntries(), true), 1));
    // Position 4 is the end of the four directory entries, so ten of odd.bin's 21 data bytes
    // remain. The index is in memory and still finds the name; the short read is what makes the
    // entry absent.
    std::filesystem::resize_file(folder / "test.pak", z64test::pakEntryAt(4) + 10);
    EXPECT_EQ(readEntry(archive, "ROOT:odd.bin"), std::nullopt);  // truncated: short read
    std::filesystem::remove(folder / "test.pak");
    // Reading zero bytes from an open file counts as success, so an empty entry is absent here
    // just because the file cannot be opened again.
    EXPECT_EQ(readEntry(archive, "ROOT:empty.bin"), std::nullopt);  // gone: no second open
}

}  // namespace
}  // namespace vantor::files_test
