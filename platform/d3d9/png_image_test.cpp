// PNG snapshots: round trips, repeatable bytes, and refusals that leave nothing behind.
#include "platform/d3d9/png_image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace d3d9 {
namespace {

namespace fs = std::filesystem;

// Checks writePng and readPng against real files in a fresh folder for each test, deleted again
// afterwards. The free helpers load and save raw bytes, walk the chunk framing and compute CRCs
// without calling either function, so a mistake shared by writer and reader can still show. One
// test reads a file assembled by hand; the others start from writePng and compare pixels, bytes or
// the folder's contents. The damage tests patch a valid file at fixed offsets, counting on the
// 8-byte signature being followed directly by IHDR.
class PngImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and test name keep tests that run at the same time in separate folders.
        dir_ = fs::temp_directory_path() /
               ("z64-png-" + std::to_string(::getpid()) + "-" + info->name());
        // A leftover folder with the same name must go first: create_directories answers false
        // when the folder already exists, and the ASSERT would then skip the test body.
        fs::remove_all(dir_);
        ASSERT_TRUE(fs::create_directories(dir_));
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failed clean-up through ec instead of throwing out of
        // TearDown.
        fs::remove_all(dir_, ec);
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        // Directory iteration has no specified order, so the names are sorted to compare equal to
        // a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
};

std::vector<std::uint8_t> pngTestLoad(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void pngTestSave(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Opening for output truncates, so a shorter image saved over a longer one leaves no old tail.
    // The destructor closes the stream, so the bytes are written out before the caller reads the
    // file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A 3 x 2 image, rows 16 bytes apart (4 bytes of padding that must not be written).
// Bytes per pixel in memory: B, G, R, A.
constexpr UINT kPngTestPitch = 16;
// Each row is three pixels and then four 0xEE bytes, so a writer that ignored the pitch would put
// EE pixels into the second row. The pixel 10 20 30 00 has colour under zero alpha, which shows up
// any clearing or premultiplying by alpha.
const std::vector<std::uint8_t> kPngTestPixels = {
    0x01, 0x02, 0x03, 0x04, 0x10, 0x20, 0x30, 0x00, 0xFF, 0x00, 0x80, 0xFF, 0xEE, 0xEE, 0xEE, 0xEE,
    0x00, 0x00, 0x00, 0x00, 0xFE, 0xFD, 0xFC, 0x7F, 0x55, 0xAA, 0x55, 0xAA, 0xEE, 0xEE, 0xEE, 0xEE,
};

// Bitwise CRC-32 as PNG chunks use it: the register starts as all ones and is complemented at the
// end.
std::uint32_t pngTestCrc(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0 - (c & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // applied without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Widening each byte to 32 unsigned bits before the shift keeps a first byte of 0x80 or more out
// of an int's sign bit.
std::uint32_t pngTestBe32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void pngTestPutBe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// The chunk types of a PNG file in order, or empty when its framing is broken.
std::vector<std::string> pngTestChunks(const std::vector<std::uint8_t>& f) {
    std::vector<std::string> types;
    std::size_t at = 8;
    // Twelve bytes is the smallest chunk: length, type and CRC around no data.
    while (at + 12 <= f.size()) {
        const std::uint32_t length = pngTestBe32(&f[at]);
        // The loop condition guarantees that this subtraction cannot wrap. Comparing against the
        // bytes that remain also avoids adding an untrusted length to the position.
        if (length > f.size() - at - 12) return {};
        types.emplace_back(reinterpret_cast<const char*>(&f[at + 4]), 4);
        at += 12 + length;
    }
    // Leftover bytes too few for a chunk, or a file shorter than the signature, leave the position
    // different from the size and count as broken framing.
    return at == f.size() ? types : std::vector<std::string>{};
}

// Appends a chunk with its length and CRC.
void pngTestChunk(std::vector<std::uint8_t>& f, const char* type, std::vector<std::uint8_t> data) {
    std::uint8_t word[4];
    pngTestPutBe32(word, static_cast<std::uint32_t>(data.size()));
    f.insert(f.end(), word, word + 4);
    // The CRC covers the type and data but not the length, so the start is noted after the length
    // has gone in.
    const std::size_t start = f.size();
    f.insert(f.end(), type, type + 4);
    f.insert(f.end(), data.begin(), data.end());
    pngTestPutBe32(word, pngTestCrc(&f[start], f.size() - start));
    f.insert(f.end(), word, word + 4);
}

TEST_F(PngImageTest, ReadsAFileBuiltByHand) {
    // 2 x 1 RGB, 8-bit: pixels (R, G, B) = (11, 22, 33) and (44, 55, 66) in hex, one row with
    // filter byte 0, stored uncompressed in a zlib stream (header 78 01, a final stored block of
    // 7 bytes: length 0007, its complement FFF8) ending with the Adler-32 of the 7 bytes.
    // Adler-32: a starts at 1 and adds each byte, b adds each new a. Over 00 11 22 33 44 55 66,
    // a runs 1, 12, 34, 67, AB, 100, 166 and b = 1 + 12 + 34 + 67 + AB + 100 + 166 = 3BF,
    // so the checksum is b:a = 03BF 0166.
    std::vector<std::uint8_t> f = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    pngTestChunk(f, "IHDR", {0, 0, 0, 2, 0, 0, 0, 1, 8, 2, 0, 0, 0});
    pngTestChunk(f, "IDAT",
                 {0x78, 0x01, 0x01, 0x07, 0x00, 0xF8, 0xFF, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55,
                  0x66, 0x03, 0xBF, 0x01, 0x66});
    pngTestChunk(f, "IEND", {});
    const std::string file = path("hand.png");
    pngTestSave(file, f);
    UINT width = 0;
    UINT height = 0;
    std::vector<std::uint8_t> bgra;
    ASSERT_TRUE(readPng(file.c_str(), width, height, bgra));
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 1u);
    // Memory order is B, G, R, A, so the file's 11 22 33 comes back as 33 22 11 with an alpha of
    // FF added.
    EXPECT_EQ(bgra, (std::vector<std::uint8_t>{0x33, 0x22, 0x11, 0xFF, 0x66, 0x55, 0x44, 0xFF}));
}

TEST_F(PngImageTest, RoundTripsWithAndWithoutAlpha) {
    struct Case {
        bool withAlpha;
        std::vector<std::uint8_t> expected;  // tightly packed B, G, R, A
    };
    const Case cases[] = {
        {true, {0x01, 0x02, 0x03, 0x04, 0x10, 0x20, 0x30, 0x00, 0xFF, 0x00, 0x80, 0xFF,  //
                0x00, 0x00, 0x00, 0x00, 0xFE, 0xFD, 0xFC, 0x7F, 0x55, 0xAA, 0x55, 0xAA}},
        // Without alpha the alpha bytes are dropped and read back as opaque.
        {false, {0x01, 0x02, 0x03, 0xFF, 0x10, 0x20, 0x30, 0xFF, 0xFF, 0x00, 0x80, 0xFF,  //
                 0x00, 0x00, 0x00, 0xFF, 0xFE, 0xFD, 0xFC, 0xFF, 0x55, 0xAA, 0x55, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withAlpha ? "RGBA" : "RGB");
        const std::string file = path("image.png");
        ASSERT_TRUE(
            writePng(file.c_str(), 3, 2, kPngTestPixels.data(), kPngTestPitch, c.withAlpha));
        const std::vector<std::uint8_t> bytes = pngTestLoad(file);
        // 33 bytes are the signature (8) and the whole IHDR chunk (25), which makes the indexing
        // below valid. The IHDR data starts at 16, so after two 4-byte sizes the depth is at 24
        // and the colour type at 25.
        ASSERT_GT(bytes.size(), 33u);
        EXPECT_EQ(bytes[24], 8);                    // bit depth
        EXPECT_EQ(bytes[25], c.withAlpha ? 6 : 2);  // colour type: RGBA or RGB
        UINT width = 0;
        UINT height = 0;
        std::vector<std::uint8_t> bgra;
        ASSERT_TRUE(readPng(file.c_str(), width, height, bgra));
        EXPECT_EQ(width, 3u);
        EXPECT_EQ(height, 2u);
        EXPECT_EQ(bgra, c.expected);
        EXPECT_EQ(entries(), std::vector<std::string>{"image.png"});  // no temporary left
    }
}

TEST_F(PngImageTest, SameInputGivesSameBytesWithNoExtraChunks) {
    // A larger image with a gradient, so the compressor and row filters have work to do.
    constexpr UINT kW = 97;
    constexpr UINT kH = 41;
    std::vector<std::uint8_t> pixels(kW * 4 * kH);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 7 / 5);
    for (bool withAlpha : {true, false}) {
        const std::string a = path("a.png");
        const std::string b = path("b.png");
        ASSERT_TRUE(writePng(a.c_str(), kW, kH, pixels.data(), kW * 4, withAlpha));
        ASSERT_TRUE(writePng(b.c_str(), kW, kH, pixels.data(), kW * 4, withAlpha));
        const std::vector<std::uint8_t> first = pngTestLoad(a);
        EXPECT_EQ(first, pngTestLoad(b));
        std::vector<std::string> chunks = pngTestChunks(first);
        // Broken framing gives an empty list, so this must stop the test before front() and back()
        // are called.
        ASSERT_GE(chunks.size(), 3u);
        EXPECT_EQ(chunks.front(), "IHDR");
        EXPECT_EQ(chunks.back(), "IEND");
        for (std::size_t i = 1; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i], "IDAT");
    }
}

TEST_F(PngImageTest, RewriteReplacesTheOldFile) {
    const std::string file = path("image.png");
    ASSERT_TRUE(writePng(file.c_str(), 3, 2, kPngTestPixels.data(), kPngTestPitch, false));
    // Four white opaque pixels: the second image differs from the first in width, colour and PNG
    // colour type, so old content cannot pass for new.
    const std::vector<std::uint8_t> white(4 * 4, 0xFF);
    ASSERT_TRUE(writePng(file.c_str(), 2, 2, white.data(), 8, true));
    UINT width = 0;
    UINT height = 0;
    std::vector<std::uint8_t> bgra;
    ASSERT_TRUE(readPng(file.c_str(), width, height, bgra));
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(bgra, white);
}

TEST_F(PngImageTest, FailedWritesAnswerFalseAndLeaveNothing) {
    const std::string missing = (dir_ / "no-such-folder" / "image.png").string();
    EXPECT_FALSE(writePng(missing.c_str(), 3, 2, kPngTestPixels.data(), kPngTestPitch, true));
    // A missing parent folder has to stay missing: writePng must not create it.
    EXPECT_FALSE(fs::exists(dir_ / "no-such-folder"));

    // A folder in the way: the rename fails, the temporary file goes, the folder stays.
    fs::create_directory(dir_ / "taken.png");
    const std::string taken = path("taken.png");
    EXPECT_FALSE(writePng(taken.c_str(), 3, 2, kPngTestPixels.data(), kPngTestPitch, true));
    EXPECT_TRUE(fs::is_directory(dir_ / "taken.png"));

    const std::string file = path("bad.png");
    struct Case {
        const char* what;
        const char* path;
        UINT width, height;
        const std::uint8_t* bits;
        UINT pitch;
    };
    // Each row spoils one argument of an otherwise valid call. Pitch 11 is one byte short of the 4
    // * 3 = 12 that a row needs.
    const Case cases[] = {
        {"null path", nullptr, 3, 2, kPngTestPixels.data(), kPngTestPitch},
        {"empty path", "", 3, 2, kPngTestPixels.data(), kPngTestPitch},
        {"null pixels", file.c_str(), 3, 2, nullptr, kPngTestPitch},
        {"zero width", file.c_str(), 0, 2, kPngTestPixels.data(), kPngTestPitch},
        {"zero height", file.c_str(), 3, 0, kPngTestPixels.data(), kPngTestPitch},
        {"pitch under a row", file.c_str(), 3, 2, kPngTestPixels.data(), 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(writePng(c.path, c.width, c.height, c.bits, c.pitch, true));
    }
    // One listing covers every failure above: neither bad.png nor a temporary file under another
    // name may remain.
    EXPECT_EQ(entries(), std::vector<std::string>{"taken.png"});
}

TEST_F(PngImageTest, DamagedOrUnsupportedFilesAnswerFalse) {
    const std::string good = path("good.png");
    ASSERT_TRUE(writePng(good.c_str(), 3, 2, kPngTestPixels.data(), kPngTestPitch, true));
    const std::vector<std::uint8_t> valid = pngTestLoad(good);
    // The offsets below assume a single IDAT directly after IHDR, so the layout is asserted before
    // anything is patched.
    ASSERT_EQ(pngTestChunks(valid).size(), 3u);  // IHDR, one IDAT, IEND
    const std::size_t idat = 8 + 25;             // after the signature and the IHDR chunk
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(&valid[idat + 4]), 4), "IDAT");

    // IHDR fields changed with a correct CRC, so only the reader's own checks refuse them.
    auto withHeader = [&](std::size_t offset, std::vector<std::uint8_t> field) {
        std::vector<std::uint8_t> f = valid;
        std::copy(field.begin(), field.end(), f.begin() + static_cast<std::ptrdiff_t>(offset));
        // The header's CRC sits at 8 + 4 + 4 + 13 = 29 and covers the 17 bytes from 12: the type
        // and 13 data bytes.
        pngTestPutBe32(&f[29], pngTestCrc(&f[12], 17));
        return f;
    };
    // Unlike withHeader, this leaves the stored CRC alone, so the changed byte and the checksum
    // disagree.
    auto withByte = [&](std::size_t offset, std::uint8_t value) {
        std::vector<std::uint8_t> f = valid;
        f[offset] = value;
        return f;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // The cut at idat + 14 keeps the IDAT length, type and six data bytes; dropping the last 12
    // bytes removes exactly IEND. Width 0x2001 is 8193, one past the limit. The last case sets
    // width and height together to 0x2000 = 8192, which the limit allows, so the refusal has to
    // come from image data that holds just two rows of three pixels.
    const Case cases[] = {
        {"empty file", {}},
        {"not a PNG", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}},
        {"signature only", std::vector<std::uint8_t>(valid.begin(), valid.begin() + 8)},
        {"cut in the header", std::vector<std::uint8_t>(valid.begin(), valid.begin() + 20)},
        {"cut in the image data",
         std::vector<std::uint8_t>(valid.begin(), valid.begin() + idat + 14)},
        {"no end chunk", std::vector<std::uint8_t>(valid.begin(), valid.end() - 12)},
        {"image data CRC wrong",
         withByte(idat + 10, static_cast<std::uint8_t>(valid[idat + 10] ^ 0x40))},
        {"header CRC wrong", withByte(29, static_cast<std::uint8_t>(valid[29] ^ 1))},
        {"grey", withHeader(25, {0})},
        {"palette", withHeader(25, {3})},
        {"16-bit", withHeader(24, {16})},
        {"zero width", withHeader(16, {0, 0, 0, 0})},
        {"wider than the limit", withHeader(16, {0, 0, 0x20, 0x01})},
        {"more pixels than the file can hold", withHeader(16, {0, 0, 0x20, 0, 0, 0, 0x20, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = path("damaged.png");
        pngTestSave(file, c.bytes);
        // The outputs start non-zero and non-empty, so the checks below prove that a failed read
        // clears them.
        UINT width = 7;
        UINT height = 7;
        std::vector<std::uint8_t> bgra(5, 1);
        EXPECT_FALSE(readPng(file.c_str(), width, height, bgra));
        EXPECT_EQ(width, 0u);
        EXPECT_EQ(height, 0u);
        EXPECT_TRUE(bgra.empty());
    }
    UINT width = 0;
    UINT height = 0;
    std::vector<std::uint8_t> bgra;
    EXPECT_FALSE(readPng(path("missing.png").c_str(), width, height, bgra));
    EXPECT_FALSE(readPng(nullptr, width, height, bgra));
    EXPECT_TRUE(readPng(good.c_str(), width, height, bgra));  // the untouched file still reads
}

}  // namespace
}  // namespace d3d9
