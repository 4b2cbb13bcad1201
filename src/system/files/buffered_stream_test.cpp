// The in-memory file stream: sources, bounded reads, skip and seek.
#include "system/files/buffered_stream.h"

#include <limits>
#include <string>

#include "system/files/files_test_support.h"
#include "testing/pak_writer.h"

namespace vantor::files_test {
namespace {

using z64test::pakFile;
using z64test::pakKey;
using BufferedStream = EngineFilesTest;

// Checks the in-memory stream against files whose contents are known, through reads at the exact
// edge, position changes at both ends of the 32-bit range, and files that cannot be loaded. The
// last test puts different contents under one name in a pack and on the disk, so the text read
// tells which source answered. It also compares heap use before and after, to show which blocks
// closing a stream frees. This helper reads a whole stream in one call and answers a marker text
// if the read is refused.
std::string readAll(VNBufferedFileInputStreamMemory& stream) {
    std::string text(stream.getSize(), '\0');
    if (stream.read(text.data(), 0, stream.getSize()) != stream.getSize()) return "(short)";
    return text;
}

TEST_F(BufferedStream, ReadsAreAllOrNothing) {
    writeHost("ten.bin", bytesOf("0123456789"));
    VNBufferedFileInputStreamMemory stream;
    ASSERT_TRUE(stream.open("ROOT:ten.bin", 0, 2, 0));
    EXPECT_EQ(stream.getSize(), 10u);
    EXPECT_EQ(stream.getOrigin(), 1);

    char out[16] = {};
    // The 2 shifts the target, not the source: file bytes 0 to 2 land in out[2] to out[4], and the
    // position moves from 0 to 3.
    EXPECT_EQ(stream.read(out, 2, 3), 3u);  // to buffer + offset
    EXPECT_EQ(std::string(out + 2, 3), "012");
    std::uint8_t byte = 0;
    EXPECT_EQ(stream.readByte(byte), 1u);
    EXPECT_EQ(byte, '3');
    // Position 4 plus 7 is 11, past the 10 bytes held. The refused read leaves the position at 4,
    // so the next one can still take the rest.
    EXPECT_EQ(stream.read(out, 0, 7), 0u);  // one byte more than is left
    EXPECT_EQ(stream.getPosition(), 4u);
    // 4 + 6 equals the size exactly, which is still within bounds.
    EXPECT_EQ(stream.read(out, 0, 6), 6u);  // exactly the rest
    EXPECT_EQ(std::string(out, 6), "456789");
    EXPECT_EQ(stream.readByte(byte), 0u);

    stream.close();
    EXPECT_EQ(stream.getData(), nullptr);
    EXPECT_EQ(stream.getSize(), 0u);
    EXPECT_EQ(stream.read(out, 0, 1), 0u);
}

TEST_F(BufferedStream, SkipAndSeekNeverWrapThePosition) {
    writeHost("ten.bin", bytesOf("0123456789"));
    VNBufferedFileInputStreamMemory stream;
    ASSERT_TRUE(stream.open("ROOT:ten.bin", 0, 2, 0));
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();

    // The rows cover each origin and its limits: 10 is past the last byte yet accepted, 3 - 1 from
    // the start is not computed because origin 0 ignores the position, origin 2 ignores the 77 and
    // gives 10 - 1 = 9, and the unknown origin 7 leaves 3 in place.
    const struct {
        std::uint32_t start;
        std::int32_t offset;
        int origin;
        std::uint32_t expected;
    } seeks[] = {
        {3, 10, 0, 10},           {3, -1, 0, 0}, {10, -4, 1, 6}, {3, -100, 1, 0},
        {kMax - 2, 100, 1, kMax}, {3, 77, 2, 9}, {3, 5, 7, 3},
    };
    for (const auto& s : seeks) {
        stream.setPosition(s.start);
        EXPECT_EQ(stream.seek(s.offset, s.origin), 0);
        EXPECT_EQ(stream.getPosition(), s.expected)
            << s.start << " " << s.offset << " " << s.origin;
    }

    stream.setPosition(8);
    EXPECT_EQ(stream.skip(1), 1u);
    // The position is 9 after the skip before, so only kMax - 9 is left to move.
    EXPECT_EQ(stream.skip(kMax), kMax - 9);  // saturates instead of wrapping back into the data
    EXPECT_EQ(stream.getPosition(), kMax);
    EXPECT_EQ(stream.skip(5), 0u);
    std::uint8_t byte = 0;
    EXPECT_EQ(stream.readByte(byte), 0u);

    // Never opened, so its size is 0 and seeking to the end must give 0.
    VNBufferedFileInputStreamMemory empty;
    empty.seek(0, 2);
    EXPECT_EQ(empty.getPosition(), 0u);
}

TEST_F(BufferedStream, MissingEmptyAndOversizedFilesLeaveTheStreamEmpty) {
    writeHost("empty.bin", {});
    writeHost("big.bin", Bytes(2u << 20, 1));  // larger than the 1 MiB main heap
    // Each path fails at a different step or for a different reason: no such file, a size of 0, a
    // block the heap cannot supply, and a prefix that leads to no file.
    for (const char* path : {"ROOT:absent.bin", "ROOT:empty.bin", "ROOT:big.bin", "NOPE:x"}) {
        VNBufferedFileInputStreamMemory stream;
        EXPECT_FALSE(stream.open(path, 0, 2, 0)) << path;
        EXPECT_EQ(stream.getData(), nullptr);
        std::uint8_t byte = 0;
        EXPECT_EQ(stream.readByte(byte), 0u);
    }
}

TEST_F(BufferedStream, PackedFilesComeFirstAndOnlyCopiesAreFreed) {
    writeHost("both.bin", bytesOf("from the disk"));
    const Bytes pak = pakFile({{"\\both.bin", Bytes(200000, 'p'), pakKey(1)}}, true);
    writeHost("PACK00.pak", pak);

    // Directory mode: a copy in the main heap, freed by close.
    ASSERT_TRUE(loadPackFile(0, "ROOT:PACK00.pak"));
    // Taken after the pack is loaded, so that only the stream's own block shows up in the
    // difference.
    const std::size_t before = heaps->main().getUsedSize();
    {
        VNBufferedFileInputStreamMemory stream;
        ASSERT_TRUE(stream.open("ROOT:both.bin", 0, 2, 0));
        EXPECT_EQ(stream.getOrigin(), 1);
        EXPECT_EQ(readAll(stream), std::string(200000, 'p'));
        // The limit is a little under the 200000 bytes of the file; it shows that a full copy was
        // made in the main heap.
        EXPECT_GE(heaps->main().getUsedSize(), before + 190000);
        stream.close();
        EXPECT_EQ(heaps->main().getUsedSize(), before);
    }

    // Memory mode: the stream reads the pack's own bytes and close leaves them.
    setPackMemoryHeap(&heaps->defaultHeap());
    ASSERT_TRUE(loadPackFileToMemory(0, "ROOT:PACK00.pak"));
    const std::size_t packUsed = heaps->defaultHeap().getUsedSize();
    {
        VNBufferedFileInputStreamMemory stream;
        ASSERT_TRUE(stream.open("ROOT:both.bin", 0, 2, 0));
        EXPECT_EQ(stream.getOrigin(), 0);
        EXPECT_EQ(readAll(stream), std::string(200000, 'p'));
    }
    // The stream was closed by its destructor, and the pack's heap use is unchanged: the borrowed
    // bytes were not freed.
    EXPECT_EQ(heaps->defaultHeap().getUsedSize(), packUsed);
    EXPECT_EQ(heaps->main().getUsedSize(), before);

    // Without the pack the disk answers.
    unloadPackFiles();
    // The same path now falls through to the disk and gives the other text.
    VNBufferedFileInputStreamMemory stream;
    ASSERT_TRUE(stream.open("ROOT:both.bin", 0, 2, 0));
    EXPECT_EQ(readAll(stream), "from the disk");
}

}  // namespace
}  // namespace vantor::files_test
