// Tests of the package reader: items in entry order, compressed and plain, damaged images, files.
#include "system/files/package_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "system/mgfx/system_test_support.h"
#include "testing/chunk_stream_writer.h"
#include "testing/data_folder.h"
#include "testing/package_writer.h"

namespace mgfx {
namespace {

using Bytes = std::vector<std::uint8_t>;
using z64test::PackageEntry;

// The data of the entries that have any, in order.
std::vector<Bytes> expectedItems(const std::vector<PackageEntry>& entries) {
    std::vector<Bytes> out;
    // An entry without data yields no item: {"a", 4 bytes}, {"empty"}, {"b", 8 bytes} gives two
    // expected items, not three.
    for (const PackageEntry& e : entries)
        if (!e.data.empty()) out.push_back(e.data);
    return out;
}

// Copies the bytes out through the items' pointers, so it has to run before releasePackageItems.
std::vector<Bytes> itemBytes(const std::vector<S_PACKAGE_ITEM>& items) {
    std::vector<Bytes> out;
    for (const S_PACKAGE_ITEM& item : items) out.emplace_back(item.data, item.data + item.size);
    return out;
}

class PackageTest : public SystemFixture {};

TEST_F(PackageTest, ItemsComeInEntryOrderPlainAndCompressed) {
    // The cases run from no entries at all to data longer than 16384 bytes. In the last one the
    // header (28), three directory entries (3 * 56 = 168) and the 16188 bytes of x add up to
    // exactly 16384, so y's single byte falls just past that mark.
    const std::vector<std::vector<PackageEntry>> packages = {
        {},
        {{"a", {1, 2, 3, 4}}, {"empty", {}}, {"b", {5, 6, 7, 8, 9, 10, 11, 12}}},
        {{"one", z64test::patternBytes(1, 1), 0xDEADBEEF}},
        {{"big", z64test::patternBytes(40000, 2)}, {"small", {42}}},
        {{"x", z64test::patternBytes(16384 - 28 - 3 * 56, 3)}, {"y", {1}}, {"z", {}}},
    };
    for (bool compressed : {false, true}) {
        for (std::size_t p = 0; p < packages.size(); ++p) {
            SCOPED_TRACE(testing::Message() << "package " << p << " compressed " << compressed);
            Bytes file = compressed ? z64test::compressedPackage(packages[p])
                                    : z64test::packageImage(packages[p]);
            CPackageFile reader;
            std::vector<S_PACKAGE_ITEM> items;
            ASSERT_TRUE(reader.parsePackage(file.data(), static_cast<std::uint32_t>(file.size()),
                                            compressed, items));
            EXPECT_EQ(reader.isCompressed(), compressed);
            // The items are copies: the image may go.
            file.assign(file.size(), 0xEE);
            // The fill with 0xEE comes first because shrink_to_fit is just a request: if the
            // memory stays, an item still pointing into the image would show 0xEE instead of its
            // data.
            file.clear();
            file.shrink_to_fit();
            EXPECT_EQ(itemBytes(items), expectedItems(packages[p]));
            releasePackageItems(items);
            EXPECT_TRUE(items.empty());
        }
    }
}

// Parses broken variants of one valid image into a list that already holds an item, so a failure
// that added or dropped items would move the size away from 1.
TEST_F(PackageTest, DamagedImagesFailWithoutAddingItems) {
    const std::vector<PackageEntry> entries = {{"a", {1, 2, 3, 4}}, {"b", {}}, {"c", {9, 9}}};
    const Bytes image = z64test::packageImage(entries);
    std::vector<Bytes> damaged;
    // The cuts fall at the edges of the layout: inside the 28-byte header (0 to 27), after the
    // header with no directory (28), after one entry of three (84), after the directory with no
    // data (196), and at 201, where five of the six data bytes are left.
    for (std::size_t cut : {0u, 1u, 20u, 27u, 28u, 28u + 56u, 28u + 3u * 56u, 28u + 3u * 56u + 5u})
        damaged.emplace_back(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(cut));
    Bytes hugeCount = image;
    // Bytes 20 to 23 hold the entry count, which becomes 0xFFFFFFFF; times 56 it no longer fits in
    // 32 bits.
    hugeCount[20] = hugeCount[21] = hugeCount[22] = hugeCount[23] = 0xFF;
    damaged.push_back(hugeCount);
    Bytes hugeSize = image;
    // Entry c is number 2, its size field starts 4 bytes into the entry, and byte 3 of a
    // little-endian word is the highest: 28 + 112 + 4 + 3 = 147. The size of 2 turns into
    // 0x80000002.
    hugeSize[28 + 56 * 2 + 4 + 3] = 0x80;  // entry c claims 2 GiB
    damaged.push_back(hugeSize);
    Bytes wrappingSize = image;  // entry b's size makes the offset wrap back into the image
    // In 32 bits, adding 0xFFFFFFFF is the same as subtracting 1: the offset 4 after entry a would
    // become 3, and entry c would seem to fit.
    for (int i = 0; i < 4; ++i) wrappingSize[28 + 56 + 4 + i] = 0xFF;
    damaged.push_back(wrappingSize);

    CPackageFile reader;
    std::vector<S_PACKAGE_ITEM> items;
    const Bytes one = z64test::packageImage({{"keep", {7}}});
    ASSERT_TRUE(
        reader.parsePackage(one.data(), static_cast<std::uint32_t>(one.size()), false, items));
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        EXPECT_FALSE(reader.parsePackage(
            damaged[i].data(), static_cast<std::uint32_t>(damaged[i].size()), false, items))
            << i;
        EXPECT_EQ(items.size(), 1u) << i;
    }
    EXPECT_FALSE(reader.parsePackage(nullptr, 100, false, items));
    releasePackageItems(items);
}

TEST_F(PackageTest, DamagedCompressedPackagesFail) {
    const std::vector<PackageEntry> entries = {{"big", z64test::patternBytes(50000, 9)}};
    const Bytes good = z64test::compressedPackage(entries);
    Bytes flipped = good;
    flipped[good.size() / 2] ^= 0x40;
    const Bytes truncated(good.begin(), good.end() - 9);
    const Bytes plain = z64test::packageImage(entries);  // not a chunk stream
    // Zeros inflate to far more than 48 times their compressed size: the image is cut and the
    // entry's data lies beyond the cut.
    const Bytes zeros = z64test::compressedPackage({{"zeros", Bytes(200000, 0)}});
    // One reader and one list serve the four failures and the good parse at the end, which shows
    // that a failed parse leaves nothing behind that spoils the next.
    CPackageFile reader;
    std::vector<S_PACKAGE_ITEM> items;
    const Bytes* damaged[] = {&flipped, &truncated, &plain, &zeros};
    for (const Bytes* file : damaged) {
        EXPECT_FALSE(reader.parsePackage(file->data(), static_cast<std::uint32_t>(file->size()),
                                         true, items))
            << file - damaged[0];
        EXPECT_TRUE(items.empty());
    }
    EXPECT_FALSE(reader.parsePackage(good.data(), 0, true, items));
    ASSERT_TRUE(
        reader.parsePackage(good.data(), static_cast<std::uint32_t>(good.size()), true, items));
    EXPECT_EQ(itemBytes(items), expectedItems(entries));
    releasePackageItems(items);
}

// The expected block is the file size plus one, counted in 64 bits: 28 gives 29. A result of 0
// means refusal, so a sum that wrapped to 0 would be taken for a file that is too large.
TEST(PackageReadBlockTest, SizesCountWithoutWrapping) {
    const struct {
        std::uint64_t fileSize;
        std::uint64_t block;
    } cases[] = {
        {0, 1},
        {28, 29},
        {0xFFFFFFFEu, 0xFFFFFFFFu},
        {0xFFFFFFFFu, 0x100000000u},  // the largest image; its spare byte must not wrap to 0
        {0x100000000u, 0},            // too large for an image
        {~std::uint64_t{0}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(packageReadBlockBytes(c.fileSize), c.block) << c.fileSize;
    }
}

class PackageFileTest : public z64test::DataFolderTest {};

TEST_F(PackageFileTest, LoadsByPathCompressedWhenTheNameSaysGz) {
    const std::vector<PackageEntry> entries = {{"mesh0", z64test::patternBytes(3000, 4)},
                                               {"none", {}},
                                               {"mesh1", z64test::patternBytes(20000, 5)}};
    writeHost("pack.bin.gz", z64test::compressedPackage(entries));
    writeHost("pack.bin", z64test::packageImage(entries));
    CPackageFile reader;
    // The plain file after the compressed one: each load decides from its own name.
    for (const char* path : {"data:pack.bin.gz", "data:pack.bin", "data:pack.bin.gz"}) {
        std::vector<S_PACKAGE_ITEM> items;
        ASSERT_TRUE(reader.loadPackageFile(path, items)) << path;
        EXPECT_EQ(itemBytes(items), expectedItems(entries)) << path;
        releasePackageItems(items);
    }
    std::vector<S_PACKAGE_ITEM> items;
    // Stdout is captured around the failing load alone. The message has to show the path as the
    // caller passed it, alias included.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(reader.loadPackageFile("data:missing.bin", items));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nCould not open the file.[data:missing.bin]\n");
    // Two bytes more than the 28-byte header, with a zero count at byte 20: the load succeeds but
    // adds no items, so the empty check at the end still holds.
    writeHost("cut.bin", Bytes(30, 0));  // header says 0 entries: fine
    EXPECT_TRUE(reader.loadPackageFile("data:cut.bin", items));
    writeHost("empty.bin", Bytes{});  // shorter than a header
    EXPECT_FALSE(reader.loadPackageFile("data:empty.bin", items));
    writeHost("cut.gz", Bytes(30, 0));  // a chunk stream of nothing: too short an image
    EXPECT_FALSE(reader.loadPackageFile("data:cut.gz", items));
    EXPECT_TRUE(items.empty());
}

}  // namespace
}  // namespace mgfx
