// Data codec: hand-made vectors, writer round trips, and damaged input failing cleanly.
#include "system/files/data/codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "testing/codec_writer.h"
#include "testing/platform_hooks.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using z64test::CodedHeader;

// Bits written as '0'/'1' (spaces ignored), the last byte filled with 1 bits.
Bytes bits(std::string_view text) {
    // The first character ends up in the highest bit, since each put shifts the earlier bits up.
    // "010" becomes 01011111, or 0x5F: three given bits and five 1 bits of fill. Text whose bit
    // count is a multiple of eight, empty text included, gets no fill, because n is already 0.
    Bytes out;
    int n = 0;
    std::uint8_t byte = 0;
    auto put = [&](int b) {
        byte = static_cast<std::uint8_t>(byte << 1 | b);
        if (++n == 8) {
            out.push_back(byte);
            byte = 0;
            n = 0;
        }
    };
    for (char c : text)
        if (c == '0' || c == '1') put(c - '0');
    while (n != 0) put(1);
    return out;
}

Bytes be32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A container written by hand: decoded size, then each block behind its size.
Bytes container(std::uint32_t decoded, const Bytes& ops, const Bytes& literals,
                const Bytes& extras) {
    // The op size counts the whole gamma block, including its own four count bytes, so callers
    // pass ops with be32(count) already in front. Seven code bits behind a count make an op block
    // of 5 bytes.
    return cat({be32(decoded), be32(static_cast<std::uint32_t>(ops.size())), ops,
                be32(static_cast<std::uint32_t>(literals.size())), literals,
                be32(static_cast<std::uint32_t>(extras.size())), extras});
}

Bytes randomBytes(std::size_t n, std::uint32_t seed) {
    // The C++ standard fixes the output sequence of mt19937, so a seed gives the same bytes on
    // every platform and a failing case can be repeated.
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

// Table-like text: a small vocabulary and numbers, compressible but not trivially.
Bytes tableText(std::size_t n, std::uint32_t seed) {
    static const char* const words[] = {"<row id=\"", "name", "\" value=\"", "monster",
                                        "\"/>\n",     "flag", "item_",       "quest"};
    std::mt19937 rng(seed);
    std::string s;
    // The loop may run past n by part of a word or number; the resize below cuts the text to
    // exactly n bytes, possibly in the middle of a word.
    while (s.size() < n) {
        s += words[rng() % 8];
        s += std::to_string(rng() % 1000);
    }
    s.resize(n);
    return text(s);
}

// Values 0..255 once each, then every third value: no byte repeats within 7 and no pair repeats.
Bytes unmatchable(std::size_t n) {
    Bytes out;
    // From index 256 on, the cast keeps the low byte of the product. unmatchable(300) therefore
    // ends with 0, 3, 6 and so on up to 43 * 3 = 129.
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(static_cast<std::uint8_t>(i < 256 ? i : (i - 256) * 3));
    return out;
}

struct Sample {
    std::string name;
    Bytes data;
};

std::vector<Sample> samples() {
    std::vector<Sample> out = {
        {"empty", {}},
        {"one byte", {0x5A}},
        {"all values", unmatchable(256)},
        {"run of 300", Bytes(300, 'x')},
        {"zeros 5000", Bytes(5000, 0)},
        {"random 5000", randomBytes(5000, 7)},
        {"text", tableText(6000, 3)},
        {"literal run 300", unmatchable(300)},
    };
    // Plain lengths just below, at and just above 2048 and 4096. The length doubles as the seed,
    // so the texts are not prefixes of one another.
    for (std::size_t n : {2045u, 2046u, 2047u, 2048u, 2049u, 4095u, 4096u, 4097u})
        out.push_back({"table " + std::to_string(n), tableText(n, static_cast<std::uint32_t>(n))});
    return out;
}

// The codec takes its temporary buffers from the default heap, so tests that reach it need this
// fixture. GoogleTest builds a new fixture for each test, which gives each one a fresh heap of 1
// MiB.
class CodecTest : public ::testing::Test {
protected:
    z64test::ScopedDefaultHeap heap{1u << 20};
};

// The token kinds of an op stream, operands skipped.
Bytes tokenKinds(const Bytes& ops) {
    // Operand symbols per token, indexed by token value. Tokens 4 and 5 take their low distance
    // byte from the literal block and token 7 its length from the extra block, so those bytes are
    // not counted here. For {7, 7, 5, 1, 9} the kinds are 7, 7, 5: the 1 and the 9 are skipped as
    // operands of token 5.
    static constexpr int kOperands[8] = {0, 0, 1, 2, 1, 2, 1, 0};
    Bytes kinds;
    for (std::size_t i = 0; i < ops.size(); i += 1 + kOperands[ops[i] & 7]) kinds.push_back(ops[i]);
    return kinds;
}

// ---- Gamma code ----

struct GammaCase {
    // The base is the byte that gets the shortest code, since byte x is coded as v = (x - base +
    // 1) mod 256 and x = base gives v = 1.
    std::uint8_t base;
    Bytes symbols;
    const char* code;
};

TEST_F(CodecTest, GammaHandVectors) {
    // A nonzero v is written as floor(log2 v) zeros followed by v in binary, whose leading 1 ends
    // the zero run: 4 is 00 then 100. Eight zeros stand for v = 0, as no byte value needs more
    // than seven. With base 200, byte 198 gives -1 mod 256 = 255, hence seven zeros and eight
    // ones. The single-symbol cases reach each bit width from 1 to 8.
    const GammaCase cases[] = {
        {1, {1}, "1"},
        {1, {2}, "010"},
        {1, {0}, "00000000"},  // v = 0: the escape
        {1, {1, 2, 0}, "1 010 00000000"},
        {1, {4}, "00 100"},
        {1, {8}, "000 1000"},
        {1, {16}, "0000 10000"},
        {1, {31}, "0000 11111"},
        {1, {32}, "00000 100000"},
        {1, {64}, "000000 1000000"},
        {1, {128}, "0000000 10000000"},
        {1, {255}, "0000000 11111111"},
        {0, {0, 255}, "1 00000000"},  // base 0: byte 0 is v = 1, byte 255 the escape
        {0, {127}, "0000000 10000000"},
        {200, {200, 199, 198}, "1 00000000 0000000 11111111"},
    };
    for (const GammaCase& c : cases) {
        SCOPED_TRACE(c.code);
        const Bytes block = cat({be32(static_cast<std::uint32_t>(c.symbols.size())), bits(c.code)});
        // The writer is held against the hand-written bits first, because later tests use
        // gammaBlock as the reference for the codec.
        EXPECT_EQ(z64test::gammaBlock(c.symbols, c.base), block);

        Bytes buffer = c.symbols;
        // The 0xEE fill makes untouched bytes recognizable: a codec that cleared or wrote too far
        // would change it.
        buffer.resize(64, 0xEE);
        ASSERT_EQ(vantor::gammaEncode(buffer.data(), static_cast<std::uint32_t>(c.symbols.size()),
                                      64, c.base),
                  static_cast<std::int32_t>(block.size()));
        EXPECT_TRUE(std::equal(block.begin(), block.end(), buffer.begin()));

        // Decoding starts from the hand-written block and not from the encoder's output, so a
        // mistake shared by encoder and decoder cannot cancel itself out.
        buffer = block;
        buffer.resize(64, 0xEE);
        ASSERT_EQ(vantor::gammaDecode(buffer.data(), static_cast<std::uint32_t>(block.size()), 64,
                                      c.base),
                  static_cast<std::int32_t>(c.symbols.size()));
        EXPECT_TRUE(std::equal(c.symbols.begin(), c.symbols.end(), buffer.begin()));
        // Block bytes behind the symbols are cleared; bytes behind the block are not touched.
        for (std::size_t i = c.symbols.size(); i < block.size(); ++i) EXPECT_EQ(buffer[i], 0);
        // The first byte behind both the block and the symbols. In these cases a block has at
        // least 5 bytes and at most 3 symbols, so this is the byte right behind the block.
        EXPECT_EQ(buffer[std::max(block.size(), c.symbols.size())], 0xEE);
    }
}

TEST_F(CodecTest, GammaRoundTripsEveryValueForAnyBase) {
    // Each byte value occurs once, so for any base the codes cover all of v = 0..255, the escape
    // included. The size is the same for each base: 3339 code bits fill 418 bytes, and the count
    // word makes it 422. The block outgrows its 256 symbols in the same buffer.
    const Bytes values = unmatchable(256);
    for (int base : {0, 1, 77, 255}) {
        SCOPED_TRACE(base);
        const auto b = static_cast<std::uint8_t>(base);
        Bytes buffer = values;
        buffer.resize(1024);
        const std::int32_t size = vantor::gammaEncode(buffer.data(), 256, 1024, b);
        const Bytes written = z64test::gammaBlock(values, b);
        ASSERT_EQ(size, static_cast<std::int32_t>(written.size()));
        EXPECT_TRUE(std::equal(written.begin(), written.end(), buffer.begin()));
        ASSERT_EQ(vantor::gammaDecode(buffer.data(), static_cast<std::uint32_t>(size), 1024, b),
                  256);
        EXPECT_TRUE(std::equal(values.begin(), values.end(), buffer.begin()));
    }
}

TEST_F(CodecTest, GammaRejectsWhatItCannotBack) {
    const Bytes valid = z64test::gammaBlock(tableText(200, 1), 1);
    // The last byte of a block holds at least one bit of a code, because fill bits are added just
    // to complete a started byte. Dropping even that single byte leaves the last symbol
    // incomplete; lengths 0 to 3 cut the count word itself.
    for (std::size_t n = 0; n < valid.size(); ++n) {
        Bytes prefix(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(n));
        prefix.resize(256, 0xEE);
        const Bytes before = prefix;
        EXPECT_EQ(vantor::gammaDecode(prefix.data(), static_cast<std::uint32_t>(n), 256, 1),
                  vantor::kCodecFailed)
            << n;
        EXPECT_EQ(prefix, before);
    }
    struct Bad {
        const char* what;
        Bytes block;
        std::uint32_t capacity;
    };
    // Each block breaks one limit. Fill bits read as codes for v = 1, so bits("1") backs eight
    // symbols and a count of 9 is the first that fails. Twenty symbols do fit the 32 one bits, but
    // not the capacity of 16. The byte 0x01 announces an eight-bit value after seven zeros and
    // then ends. The last block has 5 bytes against a capacity of 4.
    const Bad bad[] = {
        {"count beyond the bits", cat({be32(9), bits("1")}), 64},
        {"huge count", cat({be32(0xFFFFFFFF), Bytes(8, 0xFF)}), 64},
        {"count beyond capacity", cat({be32(20), Bytes(4, 0xFF)}), 16},
        {"code cut short", cat({be32(1), Bytes{0x01}}), 64},
        {"block beyond capacity", cat({be32(1), bits("1")}), 4},
    };
    for (const Bad& b : bad) {
        Bytes buffer = b.block;
        buffer.resize(64);
        EXPECT_EQ(vantor::gammaDecode(buffer.data(), static_cast<std::uint32_t>(b.block.size()),
                                      b.capacity, 1),
                  vantor::kCodecFailed)
            << b.what;
    }
    Bytes symbols(100, 0);  // 100 escapes need 104 bytes
    EXPECT_EQ(vantor::gammaEncode(symbols.data(), 100, 100, 1), vantor::kCodecFailed);
    // The refusal must come before anything is written to the caller's buffer, or the symbols
    // would be lost.
    EXPECT_EQ(symbols, Bytes(100, 0));
}

TEST_F(CodecTest, TemporariesNeedTheDefaultHeap) {
    // A valid block, so that the missing heap is the one reason to fail: 50 symbols of v = 3 take
    // 150 bits, 19 bytes, behind the count word.
    const Bytes block = z64test::gammaBlock(Bytes(50, 3), 1);
    Bytes buffer = block;
    buffer.resize(64);
    vantor::setHeapForType(vantor::HEAP_DEFAULT, nullptr);
    EXPECT_EQ(vantor::gammaDecode(buffer.data(), static_cast<std::uint32_t>(block.size()), 64, 1),
              vantor::kCodecFailed);
    // The heap has to be back before the next part, or the decode there would fail for want of a
    // heap and say nothing about a full one.
    vantor::setHeapForType(vantor::HEAP_DEFAULT, &heap.heap());

    // A full heap fails the same way.
    const Bytes file = z64test::codedFile(tableText(3000, 5), CodedHeader::Version2, 1);
    std::vector<void*> taken;
    const mgfx::S_ALLOCATION_INFO info{45, 0};
    // Fills the heap from coarse to fine: blocks of 1 MiB, 64 KiB, 4096, 256 and 16 bytes, each
    // size taken until allocate answers null. This leaves no gap that could serve a temporary
    // buffer.
    for (std::size_t size = 1u << 20; size >= 16; size /= 16)
        while (void* p = heap.heap().allocate(size, &info)) taken.push_back(p);
    buffer = file;
    buffer.resize(8192);
    EXPECT_FALSE(vantor::decodeCodedData(buffer.data(), static_cast<std::uint32_t>(file.size()),
                                         8192, nullptr));
    // Unlike gammaDecode, the whole-file decoder clears the full capacity on failure, so the coded
    // input is gone and has to be copied in again below.
    EXPECT_EQ(buffer, Bytes(8192, 0));
    // Once the blocks are given back, the same file decodes with the same capacity, which shows
    // that the full heap caused the failure.
    for (void* p : taken) heap.heap().free(p);
    buffer = file;
    buffer.resize(8192);
    EXPECT_TRUE(vantor::decodeCodedData(buffer.data(), static_cast<std::uint32_t>(file.size()),
                                        8192, nullptr));
}

// ---- LZ container ----

TEST_F(CodecTest, LzHandVectors) {
    // 269 is the longest run token 7 can name: 14 plus an extra byte of 255. The values restart at
    // 251, so bytes 11 to 13 hold 11, 12, 13. A copy at position 269 with distance 258 reads from
    // 11, which is what farCopy appends.
    Bytes long269(269);
    for (std::size_t i = 0; i < long269.size(); ++i)
        long269[i] = static_cast<std::uint8_t>(i % 251);
    Bytes farCopy = long269;
    farCopy.insert(farCopy.end(), long269.begin() + 11, long269.begin() + 14);
    struct Case {
        const char* what;
        Bytes container;
        Bytes decoded;
    };
    // The field f is the distance minus the length plus 1, and the length operand is stored less
    // 1. In "abab" the symbols 3, 1, 1 mean f = 1 and length 2, so the distance is 1 + 2 - 1 = 2.
    // Token 5 splits f into a high operand and a low byte among the literals: 1 and 0 give 256,
    // and with length 3 the distance is 258. Token 6 adds 8 to its operand and token 7 adds 14 to
    // its extra byte.
    const Case cases[] = {
        // Literals a, b; token 3 with f 1 and length 2 (distance 2).
        {"abab", container(4, cat({be32(5), bits("1 1 011 1 1")}), text("ab"), {}), text("abab")},
        // Token 6 with operand 0 (the escape) for 8 literals; token 2 distance 1; token 4 of
        // length 3 with f 5 from the literals (distance 7); token 7 of 14 literals; token 3
        // with f 2, length 2 (distance 3); a literal.
        {"tokens 1 to 4, 6, 7",
         container(29, cat({be32(11), bits("00110 00000000 010 1 00100 010 00111 011 010 1 1")}),
                   cat({text("ABCDEFGH"), Bytes{5}, text("abcdefghijklmnz")}), Bytes{0}),
         text("ABCDEFGHHCDEabcdefghijklmnlmz")},
        // Token 7 of 269 literals; token 5 with f 256, length 3 (distance 258).
        {"tokens 5, 7",
         container(272, cat({be32(4), bits("00111 00101 1 010")}), cat({long269, Bytes{0}}),
                   Bytes{255}),
         farCopy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes buffer = c.container;
        // No room to spare: the capacity is just what the larger of the two forms needs. The eight
        // bytes added behind it are a guard area that the decoder is not told about.
        const auto capacity =
            static_cast<std::uint32_t>(std::max(c.container.size(), c.decoded.size()));
        buffer.resize(capacity + 8, 0xEE);
        ASSERT_EQ(vantor::lzDecode(buffer.data(), static_cast<std::uint32_t>(c.container.size()),
                                   capacity),
                  static_cast<std::int32_t>(c.decoded.size()));
        EXPECT_TRUE(std::equal(c.decoded.begin(), c.decoded.end(), buffer.begin()));
        for (std::size_t i = c.decoded.size(); i < c.container.size(); ++i) EXPECT_EQ(buffer[i], 0);
        EXPECT_EQ(buffer[capacity], 0xEE);
    }
    // The compressor makes the first one itself.
    EXPECT_EQ(z64test::lzCompress(text("abab")), cases[0].container);
}

TEST_F(CodecTest, LzWriterFollowsTheTokenRules) {
    // A run of equal bytes: one literal, then copies only.
    const z64test::LzStreams run = z64test::lzTokens(Bytes(300, 'x'));
    const Bytes kinds = tokenKinds(run.ops);
    // An assertion that ends the test, because kinds[0] and begin() + 1 below need at least one
    // token.
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds[0], 1);
    EXPECT_TRUE(
        std::all_of(kinds.begin() + 1, kinds.end(), [](int k) { return k >= 2 && k <= 5; }));
    // One literal for the first 'x', plus one low distance byte for each token 4 or 5, since those
    // bytes share the literal block.
    EXPECT_EQ(run.literals.size(),
              1 + static_cast<std::size_t>(std::count_if(kinds.begin(), kinds.end(),
                                                         [](int k) { return k == 4 || k == 5; })));
    EXPECT_TRUE(run.extras.empty());

    // 300 literals then a match: token 7 of 269, token 7 of 31, then token 5 (f 291, length
    // 10). At the end of the input the last 31 stay single literals.
    Bytes input = unmatchable(300);
    input.insert(input.end(), input.begin(), input.begin() + 10);
    z64test::LzStreams s = z64test::lzTokens(input);
    // The match of length 10 lies 300 bytes back, so f = 300 - 10 + 1 = 291. It is split into the
    // operand 1 and the literal byte 35, and the length is stored as 9. The extra bytes 255 and 17
    // stand for runs of 269 and 31, together the 300 literals.
    EXPECT_EQ(s.ops, (Bytes{7, 7, 5, 1, 9}));
    EXPECT_EQ(s.extras, (Bytes{255, 17}));
    // 300 literals from the input and the low byte of f behind them.
    ASSERT_EQ(s.literals.size(), 301u);
    EXPECT_EQ(s.literals.back(), 291 % 256);
    s = z64test::lzTokens(unmatchable(300));
    Bytes expected{7};
    expected.insert(expected.end(), 31, 1);
    EXPECT_EQ(s.ops, expected);

    // Eight literals stay single tokens; nine become token 6 with operand 1.
    s = z64test::lzTokens(text("ABCDEFGHABC"));
    // "ABC" repeats at distance 8 with length 3, so f = 8 - 3 + 1 = 6 and the stored length is 2.
    // One more letter in front moves the distance to 9 and f to 7.
    EXPECT_EQ(s.ops, (Bytes{1, 1, 1, 1, 1, 1, 1, 1, 3, 6, 2}));
    s = z64test::lzTokens(text("ABCDEFGHIABC"));
    EXPECT_EQ(s.ops, (Bytes{6, 1, 3, 7, 2}));

    // Field 255: token 4 with the distance byte in the literal block.
    input = {'Q', 'R'};
    // Adds the other 254 values after Q and R, so the pair returns at distance 256. With length 2
    // this gives f = 256 - 2 + 1 = 255, the largest value that fits one byte. The 256 literals in
    // front need the extra byte 242.
    for (int v = 0; v < 256; ++v)
        if (v != 'Q' && v != 'R') input.push_back(static_cast<std::uint8_t>(v));
    input.insert(input.end(), {'Q', 'R'});
    s = z64test::lzTokens(input);
    EXPECT_EQ(s.ops, (Bytes{7, 4, 1}));
    EXPECT_EQ(s.extras, Bytes{256 - 14});
    EXPECT_EQ(s.literals.back(), 255);

    // Code lengths: the escape, then 2 floor(log2 i) + 1.
    EXPECT_EQ(z64test::lzCodeLength(0), 9);
    EXPECT_EQ(z64test::lzCodeLength(1), 1);
    EXPECT_EQ(z64test::lzCodeLength(3), 3);
    // 31 and 32 lie on either side of a power of two, where the code grows by two bits: 2 * 4 + 1
    // = 9 and 2 * 5 + 1 = 11.
    EXPECT_EQ(z64test::lzCodeLength(31), 9);
    EXPECT_EQ(z64test::lzCodeLength(32), 11);
    EXPECT_EQ(z64test::lzCodeLength(255), 15);
}

TEST_F(CodecTest, LzRoundTrips) {
    for (const Sample& sample : samples()) {
        SCOPED_TRACE(sample.name);
        const Bytes packed = z64test::lzCompress(sample.data);
        // Container and output share one buffer, so the capacity must hold the larger of them: the
        // container for data that does not compress, the decoded bytes for data such as the zero
        // run.
        const auto capacity =
            static_cast<std::uint32_t>(std::max(packed.size(), sample.data.size()));
        Bytes buffer = packed;
        buffer.resize(capacity);
        ASSERT_EQ(
            vantor::lzDecode(buffer.data(), static_cast<std::uint32_t>(packed.size()), capacity),
            static_cast<std::int32_t>(sample.data.size()));
        EXPECT_TRUE(std::equal(sample.data.begin(), sample.data.end(), buffer.begin()));
    }
}

TEST_F(CodecTest, LzRejectsMalformedContainers) {
    // A gamma block with a single token 1, that is, one literal. The cases below reuse it where
    // the fault lies outside the op stream.
    const Bytes lit1 = cat({be32(1), bits("1")});
    struct Case {
        const char* what;
        Bytes container;
        std::uint32_t capacity;
    };
    // Apart from the named fault, the cases supply what the tokens ask for. The extra block case
    // has its 14 literals, so the absent length byte is what stops it. Seven bits 0001000 decode
    // to token 8, one past the known ones. The last container is 21 bytes long but names an op
    // block of 500, which would still lie inside the capacity of 600: block sizes have to be
    // checked against the container and not against the buffer.
    const Case cases[] = {
        {"copy before the start", container(1, cat({be32(2), bits("010 1")}), {}, {}), 64},
        {"distance 0", container(2, cat({be32(3), bits("1 010 00000000")}), {'a'}, {}), 64},
        {"write beyond the decoded size", container(1, cat({be32(2), bits("1 1")}), {'a', 'b'}, {}),
         64},
        {"short of the decoded size", container(2, lit1, {'a'}, {}), 64},
        {"literal block used up", container(2, cat({be32(2), bits("1 1")}), {'a'}, {}), 64},
        {"extra block used up", container(14, cat({be32(1), bits("00111")}), Bytes(14, 'a'), {}),
         64},
        {"operand missing", container(4, cat({be32(3), bits("1 1 011")}), {'a', 'b'}, {}), 64},
        {"unknown token", container(1, cat({be32(1), bits("0001000")}), {'a'}, {}), 64},
        {"token 0", container(1, cat({be32(1), bits("00000000")}), {'a'}, {}), 64},
        {"op block shorter than its count", container(1, be32(1), {'a'}, {}), 64},
        {"decoded size beyond capacity", container(65, lit1, {'a'}, {}), 64},
        {"block size beyond the container", cat({be32(1), be32(500), lit1, Bytes(8, 0)}), 600},
    };
    for (const Case& c : cases) {
        Bytes buffer = c.container;
        buffer.resize(std::max<std::size_t>(c.capacity, c.container.size()), 0xEE);
        const Bytes before = buffer;
        EXPECT_EQ(vantor::lzDecode(buffer.data(), static_cast<std::uint32_t>(c.container.size()),
                                   c.capacity),
                  vantor::kCodecFailed)
            << c.what;
        // The whole buffer is compared, so output written before the fault was found must not show
        // up in it.
        EXPECT_EQ(buffer, before) << c.what;
    }

    // Every prefix of a valid container fails; random damage never escapes the buffer.
    const Bytes data = tableText(700, 9);
    const Bytes valid = z64test::lzCompress(data);
    for (std::size_t n = 0; n < valid.size(); ++n) {
        Bytes buffer(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(n));
        buffer.resize(1024);
        EXPECT_EQ(vantor::lzDecode(buffer.data(), static_cast<std::uint32_t>(n), 1024),
                  vantor::kCodecFailed)
            << n;
    }
    // The check is an upper bound, which a failure value of -1 meets as well. A random byte may
    // equal the one it replaces, so the loop does not demand a failure.
    std::mt19937 rng(11);
    for (int i = 0; i < 300; ++i) {
        Bytes buffer = valid;
        buffer[rng() % buffer.size()] = static_cast<std::uint8_t>(rng());
        const std::int32_t size =
            vantor::lzDecode(buffer.data(), static_cast<std::uint32_t>(valid.size()),
                             static_cast<std::uint32_t>(buffer.size()));
        EXPECT_LE(size, static_cast<std::int32_t>(buffer.size()));
    }
}

// ---- Rank stage ----

TEST_F(CodecTest, RankHandVector) {
    // a twice; of the single values the higher byte comes first: table a, c, b.
    const Bytes block = {3, 'a', 'c', 'b', 0, 0, 0, 4, 0, 2, 1, 0};
    // Ranks are positions in the table a, c, b, so "abca" becomes 0, 2, 1, 0. The block takes 1 +
    // 3 + 4 + 4 = 12 bytes.
    EXPECT_EQ(z64test::rankBlock(text("abca")), block);
    Bytes buffer = text("abca");
    buffer.resize(16, 0xEE);
    ASSERT_EQ(vantor::rankEncode(buffer.data(), 4, 16), 12);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), buffer.begin()));
    ASSERT_EQ(vantor::rankDecode(buffer.data(), 12), 4);
    // Decoding pulls the data to the front and clears the n + 5 = 8 bytes this frees. The last
    // four bytes lie behind the block and keep their fill.
    EXPECT_EQ(buffer, cat({text("abca"), Bytes(8, 0), Bytes(4, 0xEE)}));
}

TEST_F(CodecTest, RankRoundTrips) {
    const Bytes inputs[] = {{}, {7}, unmatchable(256), randomBytes(3000, 4), tableText(3000, 2)};
    for (const Bytes& input : inputs) {
        SCOPED_TRACE(input.size());
        const Bytes block = z64test::rankBlock(input);
        Bytes buffer = input;
        // 261 is the largest growth a rank block can cause: a table of 256 values, its count byte
        // and the length word.
        buffer.resize(input.size() + 261);
        const std::int32_t size =
            vantor::rankEncode(buffer.data(), static_cast<std::uint32_t>(input.size()),
                               static_cast<std::uint32_t>(buffer.size()));
        ASSERT_EQ(size, static_cast<std::int32_t>(block.size()));
        EXPECT_TRUE(std::equal(block.begin(), block.end(), buffer.begin()));
        ASSERT_EQ(vantor::rankDecode(buffer.data(), static_cast<std::uint32_t>(size)),
                  static_cast<std::int32_t>(input.size()));
        EXPECT_TRUE(std::equal(input.begin(), input.end(), buffer.begin()));
    }
    // An empty input gets a table of one value: a count byte of 0 means 256.
    EXPECT_EQ(z64test::rankBlock({}), (Bytes{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(z64test::rankBlock(unmatchable(256))[0], 0);
}

TEST_F(CodecTest, RankRejectsBadBlocks) {
    struct Case {
        const char* what;
        Bytes block;
    };
    // With a table of two values the valid ranks are 0 and 1, so rank 2 is the first one refused.
    // The second block promises three data bytes and holds two. In the third, a count byte of 0
    // asks for 256 table values where three follow.
    const Case cases[] = {
        {"rank beyond the table", {2, 'a', 'b', 0, 0, 0, 2, 0, 2}},
        {"length beyond the block", {1, 'a', 0, 0, 0, 3, 0, 0}},
        {"table beyond the block", {0, 1, 2, 3}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        // The buffer is exactly as long as the block, so there is no slack behind it. For the
        // empty block data() may be null, and the decoder has to cope with that and a size of 0.
        Bytes buffer = c.block;
        EXPECT_EQ(vantor::rankDecode(buffer.data(), static_cast<std::uint32_t>(c.block.size())),
                  vantor::kCodecFailed)
            << c.what;
        EXPECT_EQ(buffer, c.block) << c.what;
    }
    Bytes buffer = text("abcd");
    buffer.resize(12);
    EXPECT_EQ(vantor::rankEncode(buffer.data(), 4, 12), vantor::kCodecFailed);  // needs 13
    EXPECT_EQ(buffer, cat({text("abcd"), Bytes(8, 0)}));
}

// ---- Coded data files ----

Bytes decodeFile(const Bytes& file, std::uint32_t capacity, bool* ok, std::uint32_t* size) {
    // The capacity must be at least the file size. A smaller one would cut the buffer here while
    // the call below still names the full coded size. The whole buffer is returned so that callers
    // can inspect the bytes behind the data.
    Bytes buffer = file;
    buffer.resize(capacity, 0xEE);
    *ok = vantor::decodeCodedData(buffer.data(), static_cast<std::uint32_t>(file.size()), capacity,
                                  size);
    return buffer;
}

TEST_F(CodecTest, CodedFilesRoundTripWithEitherHeader) {
    std::uint32_t seed = 1;
    for (const Sample& sample : samples()) {
        for (CodedHeader header :
             {CodedHeader::None, CodedHeader::Version1, CodedHeader::Version2}) {
            SCOPED_TRACE(sample.name + " header " + std::to_string(static_cast<int>(header)));
            const Bytes file = z64test::codedFile(sample.data, header, seed++);
            const std::size_t headerBytes = header == CodedHeader::None ? 0 : 16;
            // Bodies are padded to a multiple of 16 bytes, with or without a header in front.
            EXPECT_EQ((file.size() - headerBytes) % 16, 0u);
            // Of the two headers, version 2 alone yields a decoded size. Without a header the
            // first word belongs to the body, which must not read as 2, so the answer is 0 there
            // too.
            EXPECT_EQ(
                vantor::readCodedVersion(file.data(), static_cast<std::uint32_t>(file.size())),
                header == CodedHeader::Version2 ? sample.data.size() : 0u);
            // The 32 spare bytes leave room for the untouched fill byte that is checked behind
            // both forms.
            const auto capacity =
                static_cast<std::uint32_t>(std::max(file.size(), sample.data.size()) + 32);
            bool ok = false;
            std::uint32_t size = 0;
            const Bytes out = decodeFile(file, capacity, &ok, &size);
            ASSERT_TRUE(ok);
            ASSERT_EQ(size, sample.data.size());
            EXPECT_TRUE(std::equal(sample.data.begin(), sample.data.end(), out.begin()));
            // Nothing of the coded form survives; the caller's bytes behind it are untouched.
            for (std::size_t i = size; i < file.size(); ++i) ASSERT_EQ(out[i], 0) << i;
            EXPECT_EQ(out[std::max<std::size_t>(size, file.size())], 0xEE);
        }
    }
}

TEST_F(CodecTest, BodiesAroundTheBlockLength) {
    // Collects the body lengths that really occur. Steps of 4 bytes are finer than the padding to
    // 16, and random data hardly changes in size when packed, so the lengths climb through 2048
    // without skipping it.
    std::set<std::size_t> bodies;
    for (std::size_t n = 1900; n <= 2060; n += 4) {
        const Bytes data = randomBytes(n, static_cast<std::uint32_t>(n));
        for (CodedHeader header : {CodedHeader::None, CodedHeader::Version1}) {
            const Bytes file = z64test::codedFile(data, header, static_cast<std::uint32_t>(n));
            bodies.insert(file.size() - (header == CodedHeader::None ? 0 : 16));
            bool ok = false;
            std::uint32_t size = 0;
            const Bytes out = decodeFile(file, static_cast<std::uint32_t>(file.size()), &ok, &size);
            ASSERT_TRUE(ok) << n;
            EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin())) << n;
        }
    }
    // Without these three checks a change in packing or padding could move all bodies to one side
    // of 2048, and the test would still pass without reaching that length.
    EXPECT_LT(*bodies.begin(), 2048u);
    EXPECT_TRUE(bodies.count(2048));
    EXPECT_GT(*bodies.rbegin(), 2048u);
}

TEST_F(CodecTest, DamagedCodedFilesFailAndClearTheBuffer) {
    for (CodedHeader header : {CodedHeader::None, CodedHeader::Version1, CodedHeader::Version2}) {
        SCOPED_TRACE(static_cast<int>(header));
        const Bytes data = tableText(3000, 21);
        const Bytes file = z64test::codedFile(data, header, 99);
        const auto capacity = static_cast<std::uint32_t>(data.size() + 64);
        // Starting values that a failed call must replace or preserve: ok has to turn false, while
        // size has to keep its value through all the failures below.
        bool ok = true;
        std::uint32_t size = 12345;
        // Tries each of the first 64 lengths, where the header and the start of the body lie, then
        // moves in steps of 37 to keep the loop short.
        for (std::size_t n = 0; n < file.size(); n += (n < 64 ? 1 : 37)) {
            Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
            const Bytes out = decodeFile(prefix, capacity, &ok, &size);
            ASSERT_FALSE(ok) << n;
            ASSERT_EQ(out, Bytes(capacity, 0)) << n;
        }
        std::mt19937 rng(5);
        // Damage is placed behind the 16 header bytes when there is a header, so this loop demands
        // failure for changes in the body alone.
        const std::size_t first = header == CodedHeader::None ? 0 : 16;
        for (int i = 0; i < 100; ++i) {
            Bytes damaged = file;
            // The mask lies between 1 and 255 and is never 0, so the byte really changes and each
            // round has to fail.
            damaged[first + rng() % (file.size() - first)] ^=
                static_cast<std::uint8_t>(1 + rng() % 255);
            const Bytes out = decodeFile(damaged, capacity, &ok, &size);
            ASSERT_FALSE(ok) << i;
            ASSERT_EQ(out, Bytes(capacity, 0)) << i;
        }
        EXPECT_EQ(size, 12345u);  // failures leave the out word alone

        // A capacity too small for the decoded data is a failure, not an overrun.
        const auto tight = static_cast<std::uint32_t>(std::max(file.size(), data.size() - 1));
        Bytes buffer = file;
        buffer.resize(tight + 16, 0xEE);
        EXPECT_FALSE(vantor::decodeCodedData(buffer.data(), static_cast<std::uint32_t>(file.size()),
                                             tight, &size));
        EXPECT_EQ(buffer, cat({Bytes(tight, 0), Bytes(16, 0xEE)}));
    }
    // A coded size beyond the capacity, and a header word on a too short file.
    Bytes buffer = z64test::codedFile(text("abc"), CodedHeader::None, 3);
    EXPECT_FALSE(vantor::decodeCodedData(buffer.data(), static_cast<std::uint32_t>(buffer.size()),
                                         static_cast<std::uint32_t>(buffer.size() - 1), nullptr));
    // The first word reads as a version 1 header, but the 12 bytes are fewer than the 16 such a
    // header takes.
    buffer = cat({be32(1), Bytes(8, 0)});
    EXPECT_FALSE(vantor::decodeCodedData(buffer.data(), 12, 12, nullptr));
    EXPECT_FALSE(vantor::decodeCodedData(nullptr, 0, 0, nullptr));
}

TEST_F(CodecTest, HeaderlessBodiesNeverStartWithAHeaderWord) {
    // With this seed a 64-byte body, sealed as if behind a header, starts with the word 1. Below
    // 2048 bytes both forms are transformed alike, so only the seed step tells them apart.
    constexpr std::uint32_t kHeaderWordSeed = 0x323B8EDA;
    const Bytes packed = z64test::lzCompress(text("hello, hello"));
    Bytes body = packed;
    body.resize(64);
    // The flag says a header will follow although none is written. That switches off the seed
    // stepping and lets the body start with the word 1.
    ASSERT_TRUE(vantor::sealEnvelope(body.data(), static_cast<std::uint32_t>(packed.size()), 64,
                                     kHeaderWordSeed, true));
    EXPECT_EQ(Bytes(body.begin(), body.begin() + 4), be32(1));
    bool ok = false;
    std::uint32_t size = 0;
    decodeFile(body, 64, &ok, &size);
    EXPECT_FALSE(ok);  // read as a header, so what follows is no body

    body = packed;
    body.resize(64);
    // Same payload, length and seed as before; the flag alone differs. The seed is stepped, and
    // the decoder finds the stepped one in the body's seed word.
    ASSERT_TRUE(vantor::sealEnvelope(body.data(), static_cast<std::uint32_t>(packed.size()), 64,
                                     kHeaderWordSeed, false));
    EXPECT_NE(Bytes(body.begin(), body.begin() + 4), be32(1));
    EXPECT_NE(Bytes(body.begin(), body.begin() + 4), be32(2));
    const Bytes out = decodeFile(body, 64, &ok, &size);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + size), text("hello, hello"));

    // The system data takes its seed from the timer: the same seed there.
    z64test::ManualClock clock(1000);
    clock.set(kHeaderWordSeed);
    // The 7 text bytes and 57 zeros make an image of 64 bytes, so its body has the length for
    // which this seed gives the word 1.
    Bytes image = cat({text("options"), Bytes(57, 0)});
    ASSERT_TRUE(vantor::codeSystemData(image.data(), 64, 1));
    EXPECT_NE(Bytes(image.begin(), image.begin() + 4), be32(1));
    ASSERT_TRUE(vantor::codeSystemData(image.data(), 64, 0));
    EXPECT_EQ(image, cat({text("options"), Bytes(57, 0)}));
    // 52 + 13 = 65 bytes do not fit a body of 64; 51 would be the longest payload.
    EXPECT_FALSE(vantor::sealEnvelope(body.data(), 52, 64, 1, false));  // needs 13 behind
}

TEST_F(CodecTest, CodedHeaderWords) {
    // Seven payload bytes and 16 spare ones make 23, the exact capacity a header needs here. A
    // length of 8 would need 24 and is refused below.
    Bytes buffer = cat({text("payload"), Bytes(16, 0xEE)});
    ASSERT_TRUE(vantor::writeCodedHeader(buffer.data(), 7, 23, 100000));
    EXPECT_EQ(buffer, cat({be32(2), be32(100000), be32(0), be32(0), text("payload")}));
    EXPECT_EQ(vantor::readCodedVersion(buffer.data(), 23), 100000u);
    EXPECT_EQ(vantor::readCodedVersion(buffer.data(), 15), 0u);
    EXPECT_FALSE(vantor::writeCodedHeader(buffer.data(), 8, 23, 1));
    // Turns the low byte of the version word from 2 to 1. The size word is still 100000, but it
    // counts for version 2 alone.
    buffer[3] = 1;
    EXPECT_EQ(vantor::readCodedVersion(buffer.data(), 23), 0u);
}

// ---- System save data ----

Bytes optionImage() {
    // Mostly zeros with a few islands: text near the start, 71 separate 0xFF bytes from 2000 to
    // 2210, and a lone byte at 40000. The data therefore ends at 40001, with zeros from there to
    // the end of the image.
    Bytes image(51200, 0);
    const Bytes options = tableText(900, 8);
    std::copy(options.begin(), options.end(), image.begin() + 16);
    for (std::size_t i = 2000; i < 2213; i += 3) image[i] = 0xFF;  // heard-music bits
    image[40000] = 7;
    return image;
}

TEST_F(CodecTest, SystemDataRoundTrips) {
    z64test::ManualClock clock(1000);
    // The extremes around the option image: one with no data at all, and one whose last byte is
    // set, so that it has no trailing zeros.
    const Bytes images[] = {Bytes(51200, 0), optionImage(), cat({Bytes(51199, 0), Bytes{1}})};
    std::uint32_t tick = 5000;
    for (const Bytes& original : images) {
        // A new tick for each image gives each its own seed. The writer below gets the same tick,
        // without which the two images could not match.
        clock.set(++tick);
        Bytes image = original;
        ASSERT_TRUE(vantor::codeSystemData(image.data(), 51200, 1));
        // The game's encoder and the writer agree byte for byte on the same seed.
        EXPECT_EQ(image, z64test::systemImage(original, 51200, tick));
        ASSERT_TRUE(vantor::codeSystemData(image.data(), 51200, 0));
        EXPECT_EQ(image, original);
    }
}

TEST_F(CodecTest, SystemDataFailures) {
    // Data that cannot fit its own image is refused and left as it was.
    const Bytes noise = randomBytes(4096, 12);
    Bytes image = noise;
    EXPECT_FALSE(vantor::codeSystemData(image.data(), 4096, 1));
    EXPECT_EQ(image, noise);
    EXPECT_TRUE(z64test::systemImage(noise, 4096, 1).empty());

    const Bytes coded = z64test::systemImage(optionImage(), 51200, 77);
    std::mt19937 rng(3);
    for (int i = 0; i < 20; ++i) {
        image = coded;
        // The body fills the whole image, zero run included, so damage at any position has to be
        // noticed. The mask is never 0, so the byte does change.
        image[rng() % image.size()] ^= static_cast<std::uint8_t>(1 + rng() % 255);
        EXPECT_FALSE(vantor::codeSystemData(image.data(), 51200, 0));
        EXPECT_EQ(image, Bytes(51200, 0));
    }
    image = coded;
    // 16 bytes less than the image. The decoder takes the check and seed words from the end it is
    // given, and there it finds other bytes.
    EXPECT_FALSE(vantor::codeSystemData(image.data(), 51184, 0));  // the trailer cut off
    EXPECT_FALSE(vantor::codeSystemData(nullptr, 0, 0));
}

// ---- Byte order and trimming ----

TEST(CodecByteOrder, SwapsAndTrim) {
    struct Case {
        bool halves;
        std::uint32_t length;
        std::uint32_t size;
        Bytes expected;
    };
    // Values equal to their position plus 1, so an expected result shows directly where each byte
    // came from.
    const Bytes in = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const Case cases[] = {
        {false, 2, 4, {2, 1}},
        {false, 6, 4, {4, 3, 2, 1, 5, 6}},
        {false, 8, 2, {2, 1, 4, 3, 6, 5, 8, 7}},
        {false, 3, 8, {3, 2, 1}},
        {false, 1, 4, {1}},
        {false, 4, 1, {1, 2, 3, 4}},
        {false, 4, 0, {1, 2, 3, 4}},
        {true, 8, 4, {5, 6, 7, 8, 1, 2, 3, 4}},
        {true, 12, 4, {5, 6, 7, 8, 1, 2, 3, 4, 9, 10, 11, 12}},
        {true, 4, 1, {2, 1, 4, 3}},
        {true, 2, 4, {1, 2}},
        {true, 4, 4, {1, 2, 3, 4}},
        {true, 1, 1, {1}},
        {true, 4, 0, {1, 2, 3, 4}},
    };
    // Worked results: 6 bytes with element size 4 hold one whole element, so 5 and 6 stay. For 3
    // bytes with size 8 the width drops to 3 and all are reversed. Halves of 4 in 12 bytes make
    // one chunk of 8, and the last 4 bytes stay.
    for (const Case& c : cases) {
        // Holds exactly c.length bytes, so a tail treated as a full element would reach past the
        // vector.
        Bytes buffer(in.begin(), in.begin() + c.length);
        if (c.halves)
            vantor::swapElementHalves(buffer.data(), c.length, c.size);
        else
            vantor::swapElementBytes(buffer.data(), c.length, c.size);
        EXPECT_EQ(buffer, c.expected) << c.halves << " " << c.length << " " << c.size;
    }
    const Bytes zeros = {1, 0, 2, 0, 0};
    // The zero between 1 and 2 is kept because trimming works from the end and stops at the first
    // nonzero byte. A range of zeros alone gives 0.
    EXPECT_EQ(vantor::trimTrailingZeros(zeros.data(), 5), 3u);
    EXPECT_EQ(vantor::trimTrailingZeros(zeros.data(), 2), 1u);
    EXPECT_EQ(vantor::trimTrailingZeros(zeros.data() + 3, 2), 0u);
}

}  // namespace
