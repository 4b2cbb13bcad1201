// Coded data files and whole-file reads through a "ROOT:" folder.
#include "system/files/data/coded_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "app/memory/byte_buffer.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"

namespace {

using z64test::CodedHeader;
using Bytes = std::vector<std::uint8_t>;

// Exercises the coded loaders and the plain whole-file readers end to end: a test writes real
// files into the host folder the fixture mounts as "ROOT:" and reads them back through the alias.
// Buffers and counts are often filled with marker values before a call, so that the checks can
// tell untouched, cleared and overwritten memory apart. What happens to the output on failure
// differs from function to function, and much of the code here pins those differences down.
constexpr std::uint32_t kSlack = 0x40000;

// Repeats a 14-character row; the modulus of 14 keeps the literal's terminating zero out of the
// data.
Bytes textBytes(std::size_t n) {
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>("<Row id=\"7\"/>\n"[i % 14]);
    return out;
}

// Repeatable noise from a linear congruential generator: the same seed gives the same bytes. Bits
// 16 to 23 are taken because the lowest bits of such a generator repeat after very few steps.
Bytes noisyBytes(std::size_t n, std::uint32_t seed) {
    Bytes out(n);
    for (auto& b : out) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    return out;
}

// Rounds up to a multiple of 16: 3000 gives 3008, 3008 stays. The sum is formed in 64 bits and
// narrowed last.
std::uint32_t round16(std::uint64_t n) { return static_cast<std::uint32_t>((n + 15) & ~15ull); }

class CodedFileTest : public z64test::RootFolderTest {
protected:
    // Keeps the block's capacity in the fixture, since the buffer itself is gone when the caller
    // compares sizes.
    Bytes loadExpectingSuccess(const std::string& name, std::uint32_t slack = kSlack) {
        ByteBuffer buffer;
        EXPECT_TRUE(vantor::loadCodedFile(("ROOT:" + name).c_str(), buffer, slack));
        capacity = buffer.getCapacity();
        return Bytes(buffer.getData(), buffer.getData() + buffer.getLength());
    }
    std::uint32_t capacity = 0;
};

// The decoded bytes come back, in a block sized by the header's decoded size when a version-2
// header gives one of 1024 or more, else by slack + 8 x the coded size.
TEST_F(CodedFileTest, LoadsEveryHeaderFormIntoABufferOfTheEstimatedSize) {
    // headerSized says which sizing rule applies. The 500-byte case has a version-2 header too,
    // but lies below the 1024 limit and so takes the slack rule.
    struct Case {
        CodedHeader header;
        std::size_t size;
        bool headerSized;
    } cases[] = {
        {CodedHeader::None, 3000, false},      {CodedHeader::Version1, 3000, false},
        {CodedHeader::Version2, 3000, true},   {CodedHeader::Version2, 500, false},
        {CodedHeader::Version2, 100003, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        const Bytes data = c.size > 10000 ? noisyBytes(c.size, 9) : textBytes(c.size);
        const std::string name = "Saves/item/data" + std::to_string(index++) + ".xml";
        const Bytes file = z64test::writeCodedFile(folder, name, data, c.header);
        EXPECT_EQ(loadExpectingSuccess(name), data);
        // The coded file is read into the same block it is decoded in, so a header-sized block
        // must hold the larger of the two: 3000 decoded bytes give 3008 as long as the coded file
        // is no larger. By the slack rule a coded file of 200 bytes would give 262144 + 1600 =
        // 263744.
        const std::uint32_t expected = c.headerSized
                                           ? round16(std::max<std::size_t>(c.size, file.size()))
                                           : round16(kSlack + 8ull * file.size());
        EXPECT_EQ(capacity, expected);
    }
}

TEST_F(CodedFileTest, MissingFileLeavesTheBufferUntouched) {
    ByteBuffer buffer;
    ASSERT_TRUE(buffer.setLength(32, 0x5A));
    const std::uint8_t* before = buffer.getData();
    EXPECT_FALSE(vantor::loadCodedFile("ROOT:Saves/none.xml", buffer, kSlack));
    // Comparing the pointer shows that the block was not even reallocated, which equal contents
    // alone would not.
    EXPECT_EQ(buffer.getData(), before);
    EXPECT_EQ(buffer.getLength(), 32u);
    EXPECT_EQ(buffer.getData()[31], 0x5A);
    // The plain name without ".e" is not what is looked for.
    z64test::writeHostFile(folder, "Saves/plain.xml", textBytes(40));
    EXPECT_FALSE(vantor::loadCodedFile("ROOT:Saves/plain.xml", buffer, kSlack));
    EXPECT_EQ(buffer.getLength(), 32u);
}

// Damaged files fail cleanly with an empty buffer; the sanitiser watches every byte touched.
TEST_F(CodedFileTest, DamagedFilesFailWithAnEmptyBuffer) {
    const Bytes data = textBytes(5000);
    const Bytes good = z64test::codedFile(data, CodedHeader::Version2, 77);
    const Bytes zeros(20000, 0);
    struct Case {
        const char* what;
        Bytes file;
        std::uint32_t slack;
    };
    std::vector<Case> cases;
    // The first three cases damage a valid file: 20 bytes lost at the end, all but the first 16
    // bytes lost, and one bit changed in the middle.
    cases.push_back({"truncated", Bytes(good.begin(), good.end() - 20), kSlack});
    cases.push_back({"cut to the header", Bytes(good.begin(), good.begin() + 16), kSlack});
    Bytes flipped = good;
    flipped[flipped.size() / 2] ^= 0x40;
    cases.push_back({"flipped byte", flipped, kSlack});
    Bytes understated = good;  // header claims 2000 decoded bytes: the room is too small
    // The size is stored high byte first: 00 00 07 D0 is 2000. That is above 1024, so it sets the
    // room, and 5000 decoded bytes must not be written into it.
    understated[4] = 0, understated[5] = 0, understated[6] = 0x07, understated[7] = 0xD0;
    cases.push_back({"understated header", understated, kSlack});
    // With no header and a slack of 0 the room is 8 x the coded size, so the 20000 zeros overflow
    // it when they code to less than about 2500 bytes.
    cases.push_back({"beyond the slack", z64test::codedFile(zeros, CodedHeader::None, 5), 0});
    cases.push_back({"not coded", textBytes(64), kSlack});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z64test::writeHostFile(folder, "bad.xml.e", c.file);
        ByteBuffer buffer;
        // Starts with a length of 8, so that a length of 0 afterwards proves the failed load
        // emptied the buffer.
        ASSERT_TRUE(buffer.setLength(8, 1));
        EXPECT_FALSE(vantor::loadCodedFile("ROOT:bad.xml", buffer, c.slack));
        EXPECT_EQ(buffer.getLength(), 0u);
    }
    // The understated file decodes when the header does not bound it.
    z64test::writeHostFile(folder, "ok.xml.e", good);
    // The undamaged source of the cut and altered cases still loads, so those failures come from
    // the damage and not from the data.
    EXPECT_EQ(loadExpectingSuccess("ok.xml"), data);
}

TEST_F(CodedFileTest, FixedBufferDecodesWithinItsCapacity) {
    const Bytes data = textBytes(3000);
    const Bytes file = z64test::writeCodedFile(folder, "fixed.xml", data, CodedHeader::Version1);
    struct Case {
        std::uint32_t capacity;
        // Ample room, an exact fit, one byte short of the decoded size, and one byte short of the
        // coded file, which then cannot even be read in.
        bool ok;
    } cases[] = {{4096, true},
                 {3000, true},
                 {2999, false},
                 {static_cast<std::uint32_t>(file.size()) - 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        Bytes buffer(c.capacity + 32, 0xEE);  // 32 guard bytes behind the capacity
        std::uint32_t decoded = 123;
        EXPECT_EQ(vantor::loadCodedFileFixed("ROOT:fixed.xml", buffer.data(), c.capacity, &decoded),
                  c.ok);
        if (c.ok) {
            EXPECT_EQ(decoded, data.size());
            EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin()));
        } else {
            EXPECT_EQ(decoded, 0u);
            // The whole capacity must be zero after a failure, so neither coded input nor a partly
            // decoded result stays behind for the caller.
            EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + c.capacity,
                                    [](std::uint8_t b) { return b == 0; }));
        }
        EXPECT_TRUE(std::all_of(buffer.begin() + c.capacity, buffer.end(),
                                [](std::uint8_t b) { return b == 0xEE; }));
    }
    std::uint32_t decoded = 5;
    Bytes buffer(64);
    EXPECT_FALSE(vantor::loadCodedFileFixed("ROOT:missing.xml", buffer.data(), 64, &decoded));
    EXPECT_EQ(decoded, 0u);
}

TEST_F(CodedFileTest, VectorFormMatchesTheBufferForm) {
    const Bytes data = textBytes(2000);
    z64test::writeCodedFile(folder, "v.xml", data, CodedHeader::None);
    Bytes out = {1, 2, 3};
    EXPECT_TRUE(vantor::loadCodedFileToVector("ROOT:v.xml", out, kSlack));
    EXPECT_EQ(out, data);
    out = {1, 2, 3};
    // A failed load keeps the vector's old contents, unlike readFileToVector, which empties it.
    EXPECT_FALSE(vantor::loadCodedFileToVector("ROOT:w.xml", out, kSlack));
    EXPECT_EQ(out, (Bytes{1, 2, 3}));
}

TEST_F(CodedFileTest, WholeFileReads) {
    const Bytes bytes = noisyBytes(777, 3);
    z64test::writeHostFile(folder, "whole.bin", bytes);
    z64test::writeHostFile(folder, "empty.bin", {});

    EXPECT_EQ(vantor::getFileSize("ROOT:whole.bin"), 777u);
    // An empty file and a missing one both answer 0, so the size alone cannot tell them apart;
    // isFileReadable below can.
    EXPECT_EQ(vantor::getFileSize("ROOT:empty.bin"), 0u);
    EXPECT_EQ(vantor::getFileSize("ROOT:none.bin"), 0u);

    // One request, cut at the end of the file or at the capacity.
    Bytes room(1000, 0xEE);
    std::uint32_t count = 0;
    EXPECT_TRUE(vantor::readWholeFile("ROOT:whole.bin", room.data(), 1000, &count));
    EXPECT_EQ(count, 777u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), room.begin()));
    EXPECT_EQ(room[777], 0xEE);
    // Refilled because the first read left file data at index 100, which would hide whether the
    // second one stopped at its capacity.
    std::fill(room.begin(), room.end(), 0xEE);
    EXPECT_TRUE(vantor::readWholeFile("ROOT:whole.bin", room.data(), 100, &count));
    EXPECT_EQ(count, 100u);
    EXPECT_EQ(room[100], 0xEE);
    EXPECT_FALSE(vantor::readWholeFile("ROOT:none.bin", room.data(), 100, &count));
    // The count is 100 from the read before, so 0 here shows that a failed open resets it.
    EXPECT_EQ(count, 0u);

    ByteBuffer buffer;
    EXPECT_TRUE(vantor::readFileToBuffer("ROOT:whole.bin", buffer));
    EXPECT_EQ(Bytes(buffer.getData(), buffer.getData() + buffer.getLength()), bytes);
    EXPECT_TRUE(vantor::readFileToBuffer("ROOT:empty.bin", buffer));
    EXPECT_EQ(buffer.getLength(), 0u);
    EXPECT_FALSE(vantor::readFileToBuffer("ROOT:none.bin", buffer));

    Bytes vector(5, 1);
    EXPECT_TRUE(vantor::readFileToVector("ROOT:whole.bin", vector));
    EXPECT_EQ(vector, bytes);
    EXPECT_FALSE(vantor::readFileToVector("ROOT:none.bin", vector));
    // The vector held 777 bytes from the read above; failure drops them instead of leaving stale
    // data.
    EXPECT_TRUE(vector.empty());

    EXPECT_TRUE(vantor::isFileReadable("ROOT:whole.bin"));
    EXPECT_TRUE(vantor::isFileReadable("ROOT:empty.bin"));
    EXPECT_FALSE(vantor::isFileReadable("ROOT:none.bin"));
}

// A size beyond 32 bits cannot be read: the size answers 0 and the loads fail without reading.
TEST_F(CodedFileTest, SizeBeyond32BitsIsUnreadable) {
    const std::filesystem::path huge = folder / "huge.xml.e";
    { std::ofstream(huge, std::ios::binary) << "x"; }
    std::error_code error;
    // Cut to 32 bits this size would be 16, a believable small file that fits the 256-byte buffer
    // below; only a check on the full 64-bit size refuses it.
    std::filesystem::resize_file(huge, (1ull << 32) + 16, error);  // sparse
    if (error) GTEST_SKIP() << "no sparse file: " << error.message();
    EXPECT_EQ(vantor::getFileSize("ROOT:huge.xml.e"), 0u);
    ByteBuffer buffer;
    EXPECT_FALSE(vantor::loadCodedFile("ROOT:huge.xml", buffer, kSlack));
    Bytes fixed(256);
    std::uint32_t decoded = 0;
    EXPECT_FALSE(vantor::loadCodedFileFixed("ROOT:huge.xml", fixed.data(), 256, &decoded));
}

}  // namespace
