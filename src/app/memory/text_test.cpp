// Text helpers: code pages, bounded formatting, both comparison and length paths, edits.
#include "app/memory/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/memory/cpu_info.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Code pages

// "日本語テキスト" and "ｶﾅ" (half-width) with some ASCII, in both encodings.
const char kShiftJis[] = "A\x93\xfa\x96\x7b\x8c\xea\x83\x65\x83\x4c\x83\x58\x83\x67 \xb6\xc5!";
// Same text and order as kShiftJis. The two-byte characters grow to three bytes here, and so does
// one-byte katakana: \xb6 becomes \xef\xbd\xb6.
const char kUtf8[] =
    "A\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x83\x86\xe3\x82\xad\xe3\x82\xb9\xe3\x83\x88 "
    "\xef\xbd\xb6\xef\xbe\x85!";

// Both directions are checked against fixed bytes before the round trip, because two conversions
// with matching errors could still give back their input. The ansiToUtf8 line uses the system code
// page, so it holds only where that page is 932.
TEST(CodePages, JapaneseTextRoundTripsBetweenShiftJisAndUtf8) {
    EXPECT_EQ(vantor::shiftJisToUtf8(kShiftJis), kUtf8);
    EXPECT_EQ(vantor::utf8ToShiftJis(kUtf8), kShiftJis);
    EXPECT_EQ(vantor::utf8ToShiftJis(vantor::shiftJisToUtf8(kShiftJis).c_str()), kShiftJis);
    EXPECT_EQ(vantor::ansiToUtf8(kShiftJis), kUtf8);

    EXPECT_EQ(vantor::shiftJisToUtf8(""), "");
    EXPECT_EQ(vantor::utf8ToShiftJis(""), "");
    EXPECT_EQ(vantor::utf8ToShiftJis("\xff\xfe"), "");  // not UTF-8

    // No length limit on these two.
    std::string longSjis;
    std::string longUtf8;
    // 3000 characters make 6000 bytes of code page 932 and 9000 bytes of UTF-8, both well past the
    // 2048-entry buffers that limit ansiToUtf8.
    for (int i = 0; i < 3000; ++i) {
        longSjis += "\x93\xfa";
        longUtf8 += "\xe6\x97\xa5";
    }
    EXPECT_EQ(vantor::shiftJisToUtf8(longSjis.c_str()), longUtf8);
    EXPECT_EQ(vantor::utf8ToShiftJis(longUtf8.c_str()), longSjis);
}

// ansiToUtf8 converts in two steps with a buffer for each, and either can run out first. ASCII
// text costs one unit and one byte per character, while Japanese text costs one unit and three
// bytes, so the second half of the test reaches the byte limit with the unit buffer mostly empty.
TEST(CodePages, AnsiConversionFailsBeyondItsFixedBuffers) {
    // 2047 units and a terminator fill the UTF-16 buffer exactly.
    const std::string fits(2047, 'a');
    EXPECT_EQ(vantor::ansiToUtf8(fits.c_str()), fits);
    // One character more needs 2049 units with the terminator. The answer is then empty, not the
    // text cut short.
    const std::string tooLong(2048, 'a');
    EXPECT_EQ(vantor::ansiToUtf8(tooLong.c_str()), "");

    // Few enough units, but the UTF-8 bytes (3 per character) overflow the byte buffer.
    std::string sjis;
    std::string utf8;
    // 682 characters take 682 * 3 = 2046 bytes and 2047 with the terminator, which still fits in
    // 2048. The one added below makes 683 * 3 = 2049 bytes, so the text fails although it needs
    // just 684 UTF-16 units.
    for (int i = 0; i < 682; ++i) {
        sjis += "\x93\xfa";
        utf8 += "\xe6\x97\xa5";
    }
    EXPECT_EQ(vantor::ansiToUtf8(sjis.c_str()), utf8);  // 2046 bytes and the terminator
    sjis += "\x93\xfa";
    EXPECT_EQ(vantor::ansiToUtf8(sjis.c_str()), "");
}

// Code page 932 text: digits, "." "+" "-" become full width; every two-byte character (its
// trail byte may itself look like a lead byte) and one-byte character else is kept. Each input
// is read from an allocation of its exact size, so a read past the end is caught. (\x30 to \x39
// are the digits 0 to 9.)
TEST(CodePages, FullWidthDigitsStepTwoByteCharactersWhole) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    };
    // The digits 0 to 9 map to \x82\x4f up to \x82\x58. In "\x88\x9f\x31" a scan that moved on by
    // one byte would take \x9f for a lead byte and swallow the digit \x31; stepping over the pair
    // leaves the digit to be converted. The bytes \x80, \xa0 and \xfd lie just outside the lead
    // ranges, so the digits after them must be converted too.
    const Case cases[] = {
        {"empty", "", ""},
        {"every digit", "0123456789",
         "\x82\x4f\x82\x50\x82\x51\x82\x52\x82\x53\x82\x54\x82\x55\x82\x56\x82\x57\x82\x58"},
        {"signs and point", "-12.5+0", "\x81\x7c\x82\x50\x82\x51\x81\x44\x82\x54\x81\x7b\x82\x4f"},
        {"the cart's sentence", "12 items sent.", "\x82\x50\x82\x51 items sent\x81\x44"},
        {"other one-byte characters", "a,b/c:%*=", "a,b/c:%*="},
        {"half-width katakana", "\xb6\xc5\x37", "\xb6\xc5\x82\x56"},
        {"trail byte in the lead range", "\x88\x9f\x31", "\x88\x9f\x82\x50"},
        {"lead byte 0xE0", "\xe0\x9f\x34\x35", "\xe0\x9f\x82\x53\x82\x54"},
        {"lead byte 0xFC", "\xfc\x4b\x33", "\xfc\x4b\x82\x52"},
        {"full-width digits kept", "\x82\x50\x32", "\x82\x50\x82\x51"},
        {"not lead bytes", "\x80\x31\xa0\x32\xfd\x33", "\x80\x82\x50\xa0\x82\x51\xfd\x82\x52"},
        {"a lead byte ends the text", "9\x82", "\x82\x58\x82"},
        {"only a lead byte", "\xfc", "\xfc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t size = c.text.size();
        const auto exact = std::make_unique<char[]>(size > 0 ? size : 1);
        // No terminator is copied, so the size of the view alone marks the end of the text. This
        // matters for the two cases that end in a lead byte, where looking for a trail byte would
        // read past the allocation.
        std::memcpy(exact.get(), c.text.data(), size);
        EXPECT_EQ(vantor::toFullWidthDigits(std::string_view(exact.get(), size)), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Formatting

TEST(Formatting, FormatStringKeepsAtMost511Characters) {
    EXPECT_EQ(format_string("%s:%03d", "ROOT", 7), "ROOT:007");
    const std::string exact(511, 'x');
    EXPECT_EQ(format_string("%s", exact.c_str()), exact);
    const std::string longer(700, 'y');
    EXPECT_EQ(format_string("%s", longer.c_str()), longer.substr(0, 511));
    // The 511 x's already fill the result, so both characters of "12" are dropped: the limit
    // applies to the whole formatted text, not to a single argument.
    EXPECT_EQ(format_string("%s%d", exact.c_str(), 12), exact);
}

TEST(Formatting, FixedBuffersAreFilledAndTerminatedWithinTheirSize) {
    char small[256];
    EXPECT_EQ(vantor::formatToBuffer256(small, "%s=%d", "key", 5), 5);
    EXPECT_STREQ(small, "key=5");

    // Both members are char arrays, so guard starts directly behind path with no padding. A write
    // to path[260] would land in guard[0].
    struct {
        char path[260];
        char guard[4];
    } area;
    std::memset(area.guard, 0x5A, sizeof area.guard);
    const std::string longer(300, 'p');
    // The count is the length of the uncut text, 300, while the buffer holds 259 characters and
    // the terminator. A caller detects the cut by comparing the count with the buffer size.
    EXPECT_EQ(vantor::formatToPathBuffer(area.path, "%s", longer.c_str()), 300);
    EXPECT_EQ(std::string(area.path), longer.substr(0, 259));
    EXPECT_EQ(area.guard[0], 0x5A);

    // The 256-byte buffer follows the same rule: 255 characters are kept and the last byte is the
    // terminator.
    EXPECT_EQ(vantor::formatToBuffer256(small, "%s", longer.c_str()), 300);
    EXPECT_EQ(std::strlen(small), 255u);
}

// ---------------------------------------------------------------------------------------------
// Comparison and length: both paths over one table

using CompareFn = int (*)(const char*, const char*);
using LengthFn = std::size_t (*)(const char*);

// One implementation of both functions. The name goes into failure messages, since the tests below
// run the same checks over each entry.
struct Path {
    const char* name;
    CompareFn compare;
    LengthFn length;
};

// The byte path is present on every processor. The SSE4.2 path is added only when the processor
// running the test supports it, because its instructions would otherwise end the process. The
// question goes to the processor itself and not to the stored description, so these tests don't
// depend on createCpuInfo.
std::vector<Path> availablePaths() {
    std::vector<Path> paths{
        {"bytes", &vantor::detail::compareStringsBytes, &vantor::detail::stringLengthBytes}};
    if (__builtin_cpu_supports("sse4.2")) {
        paths.push_back(
            {"sse4.2", &vantor::detail::compareStringsSse42, &vantor::detail::stringLengthSse42});
    }
    return paths;
}

TEST(StringCompare, FixedCasesOnBothPaths) {
    // The cases with \x80 and \xff separate unsigned from signed comparison: \x80 is 128 and sorts
    // above "a" (97), but as a signed char it would be -128 and sort below. The 16-character
    // strings put the terminator in the first byte of a second 16-byte block, and the 20-character
    // ones first differ at index 19, inside that block.
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"", "", 0},
        {"", "a", -1},
        {"a", "", 1},
        {"abc", "abd", -1},
        {"abd", "abc", 1},
        {"abc", "abc", 0},
        {"abc", "ab", 1},
        {"ab", "abc", -1},
        {"\x80", "a", 1},
        {"a\xff", "a\x01", 1},
        {"a\x01", "a\xff", -1},
        {"0123456789abcdef0123", "0123456789abcdef0124", -1},
        {"0123456789abcdef", "0123456789abcdef", 0},
        {"0123456789abcdefX", "0123456789abcdef", 1},
    };
    for (const Path& path : availablePaths()) {
        for (const Case& c : cases) {
            // Heap copies of exactly the string's size: no byte behind the terminator exists.
            const std::size_t la = std::strlen(c.a), lb = std::strlen(c.b);
            auto a = std::make_unique<char[]>(la + 1);
            auto b = std::make_unique<char[]>(lb + 1);
            std::memcpy(a.get(), c.a, la + 1);
            std::memcpy(b.get(), c.b, lb + 1);
            EXPECT_EQ(path.compare(a.get(), b.get()), c.expected)
                << path.name << " '" << c.a << "' '" << c.b << "'";
        }
    }
}

// Fills a 16-aligned area with bytes that are never 0, different between the two areas, so
// that anything read behind a terminator would change the answer.
struct Areas {
    // The alignment makes an offset into the area the string's distance from a 16-byte boundary.
    // The largest use is offset 31 plus 70 characters plus the terminator, 102 bytes, so filler
    // remains behind each string.
    alignas(16) char a[160];
    alignas(16) char b[160];
    Areas() {
        for (int i = 0; i < 160; ++i) {
            // Area a is filled with 0x41 to 0x5A and area b with 0xC1 to 0xDA. The ranges don't
            // overlap, so two bytes compared behind the terminators are never equal by chance.
            a[i] = static_cast<char>(0x41 + i % 26);
            b[i] = static_cast<char>(0xC1 + i % 26);
        }
    }
};

// Writes a string whose bytes depend only on their position in it, so equal lengths give equal
// strings at different offsets. The values lie in 0x20..0x7E, or 0xA0..0xFE at each third
// position: 0xA0, 0x27, 0x2E, 0xB5 and so on. None is 0, which would end the string early, and
// none is 0xFF, so a test can add 1 without wrapping to 0. The caller provides offset + length + 1
// bytes.
void placeString(char* area, std::size_t offset, std::size_t length) {
    for (std::size_t k = 0; k < length; ++k) {
        area[offset + k] = static_cast<char>(0x20 + (k * 7) % 0x5F + (k % 3 == 0 ? 0x80 : 0));
    }
    area[offset + length] = 0;
}

TEST(StringCompare, EveryLengthOffsetAndDifferencePositionAgrees) {
    for (const Path& path : availablePaths()) {
        // Lengths up to 70 reach from the empty string past four full 16-byte blocks, so
        // differences and terminators fall in first, middle and last blocks.
        for (std::size_t length = 0; length <= 70; ++length) {
            for (std::size_t offA = 0; offA < 32; ++offA) {
                // The second string has the same offset, one that is 5 further, or one that is 16
                // away. The last keeps the alignment but moves the string to the other block. For
                // offA = 30 the offsets are 30, 3 and 14.
                for (std::size_t offB : {offA, (offA + 5) % 32, (offA + 16) % 32}) {
                    Areas s;
                    placeString(s.a, offA, length);
                    placeString(s.b, offB, length);
                    const char* a = s.a + offA;
                    char* b = s.b + offB;
                    ASSERT_EQ(path.compare(a, b), 0) << path.name << length << " " << offA;
                    // A difference at each position, both ways.
                    for (std::size_t k = 0; k < length; ++k) {
                        const char saved = b[k];
                        // Raised by one through unsigned char, so b sorts above a whichever half
                        // of the byte range the value is in. For example 0x7E becomes 0x7F and
                        // 0xFE becomes 0xFF.
                        b[k] = static_cast<char>(static_cast<unsigned char>(saved) + 1);
                        ASSERT_EQ(path.compare(a, b), -1) << path.name << length << " " << k;
                        ASSERT_EQ(path.compare(b, a), 1) << path.name << length << " " << k;
                        // Restored before the next position is tried, or the earlier difference
                        // would decide that comparison.
                        b[k] = saved;
                    }
                    // b as a's prefix: one shorter.
                    if (length > 0) {
                        // The cut is not undone, as the next offset pair builds new areas.
                        b[length - 1] = 0;
                        ASSERT_EQ(path.compare(a, b), 1) << path.name << length << " " << offA;
                        ASSERT_EQ(path.compare(b, a), -1) << path.name << length << " " << offA;
                    }
                }
            }
        }
    }
}

TEST(StringLength, EveryLengthAtEveryOffsetAndExactAllocations) {
    for (const Path& path : availablePaths()) {
        for (std::size_t length = 0; length <= 70; ++length) {
            for (std::size_t offset = 0; offset < 32; ++offset) {
                Areas s;
                placeString(s.a, offset, length);
                ASSERT_EQ(path.length(s.a + offset), length) << path.name << " " << offset;
            }
            // The allocation ends with the terminator, so a 16-byte load that ran past it would
            // leave the allocation. The areas above can't show this, since they have filler behind
            // the string.
            auto exact = std::make_unique<char[]>(length + 1);
            placeString(exact.get(), 0, length);
            ASSERT_EQ(path.length(exact.get()), length) << path.name;
            // The same string ending at the end of the allocation, starting inside it.
            for (std::size_t skip = 1; skip <= length && skip < 20; ++skip) {
                ASSERT_EQ(path.length(exact.get() + skip), length - skip) << path.name;
            }
        }
    }
}

TEST(StringCompare, StringsEndingAtTheEndOfExactAllocations) {
    for (const Path& path : availablePaths()) {
        for (std::size_t length = 1; length <= 70; ++length) {
            auto a = std::make_unique<char[]>(length + 1);
            auto b = std::make_unique<char[]>(length + 1);
            // Room for length - 1 characters and their terminator. For length 1 this is the empty
            // string.
            auto prefix = std::make_unique<char[]>(length);
            placeString(a.get(), 0, length);
            placeString(b.get(), 0, length);
            placeString(prefix.get(), 0, length - 1);
            for (std::size_t skip = 0; skip < length && skip < 20; ++skip) {
                ASSERT_EQ(path.compare(a.get() + skip, b.get() + skip), 0) << path.name;
                // The first bytes differ for every skip of 1..19.
                const auto first = static_cast<unsigned char>(a[skip]);
                // With nothing skipped the strings are equal. Otherwise their first bytes decide,
                // and b always begins with 0xA0: skip 1 begins with 0x27 and answers -1, skip 3
                // begins with 0xB5 and answers 1.
                const int expected =
                    skip == 0 ? 0 : (first < static_cast<unsigned char>(b[0]) ? -1 : 1);
                ASSERT_EQ(path.compare(a.get() + skip, b.get()), expected) << path.name;
            }
            ASSERT_EQ(path.compare(a.get(), prefix.get()), 1) << path.name << length;
            ASSERT_EQ(path.compare(prefix.get(), a.get()), -1) << path.name << length;
            // Changed last, because the comparisons above need b equal to a. The difference now
            // sits directly before the terminator.
            b[length - 1] = static_cast<char>(static_cast<unsigned char>(b[length - 1]) + 1);
            ASSERT_EQ(path.compare(a.get(), b.get()), -1) << path.name << length;
            ASSERT_EQ(path.compare(b.get(), a.get()), 1) << path.name << length;
        }
    }
}

TEST(StringCompare, PublicFunctionsFollowTheStoredDescription) {
    // Clears a description that earlier code in the same process may have stored, so the first
    // checks run with none.
    vantor::destroyCpuInfo();
    EXPECT_FALSE(vantor::detail::usesSse42());
    EXPECT_EQ(vantor::compareStrings("abc", "abd"), -1);
    EXPECT_EQ(vantor::stringLength("abcde"), 5u);

    auto fake = [](std::uint32_t ecx) {
        return [ecx](std::uint32_t leaf, std::uint32_t) {
            return leaf == 0   ? vantor::CpuLeaf{1, 0, 0, 0}
                   : leaf == 1 ? vantor::CpuLeaf{0, 0, ecx, 0}
                               : vantor::CpuLeaf{0, 0, 0, 0};
        };
    };
    vantor::createCpuInfo(fake(0));
    EXPECT_FALSE(vantor::detail::usesSse42());
    EXPECT_EQ(vantor::compareStrings("abc", "abc"), 0);
    EXPECT_EQ(vantor::compareStrings("abc", "ab"), 1);
    // The real processor is asked as well: with the faked bit set, the public functions execute
    // SSE4.2 instructions for real.
    if (__builtin_cpu_supports("sse4.2")) {
        // Bit 20 of ecx in leaf 1 is the processor's SSE4.2 flag.
        vantor::createCpuInfo(fake(1u << 20));
        EXPECT_TRUE(vantor::detail::usesSse42());
        EXPECT_EQ(vantor::compareStrings("abc", "abd"), -1);
        EXPECT_EQ(vantor::compareStrings("abc", "abc"), 0);
        EXPECT_EQ(vantor::compareStrings("abc", "ab"), 1);
        EXPECT_EQ(vantor::stringLength("abcde"), 5u);
    }
    // Leaves no faked description behind for tests that run later in this process.
    vantor::destroyCpuInfo();
}

// ---------------------------------------------------------------------------------------------
// In-place edits

TEST(ReplaceAll, ReplacesEachOccurrenceWithinTheBuffer) {
    // In "banana" with "an" removed, the search goes on at the place of the removal: "banana"
    // becomes "bana" and then "ba". In "aaa" the first two letters become "b" and the single "a"
    // left over no longer matches "aa".
    struct Case {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"banana", "a", "aa", "baanaanaa"},  // the replacement is not searched again
        {"banana", "an", "", "ba"},
        {"banana", "na", "NA", "baNANA"},
        {"banana", "x", "y", "banana"},
        {"banana", "", "y", "banana"},  // empty pattern: nothing
        {"", "a", "b", ""},
        {"aaa", "aa", "b", "ba"},
    };
    for (const Case& c : cases) {
        char buffer[64];
        std::strcpy(buffer, c.text);
        EXPECT_EQ(vantor::replaceAll(buffer, sizeof buffer, c.pattern, c.replacement), buffer);
        EXPECT_STREQ(buffer, c.expected) << c.text << " " << c.pattern;
    }
}

// "banana" takes 7 bytes with its terminator and each replacement adds one, so the three need 8, 9
// and 10 bytes. A buffer of 8 therefore gets just the first, and one of 7 gets none.
TEST(ReplaceAll, StopsAtTheFirstReplacementThatWouldNotFit) {
    struct Case {
        std::size_t size;
        const char* expected;
    } cases[] = {
        {10, "baanaanaa"},  // exactly the room needed
        {9, "baanaana"},    // the third would need 10 bytes
        {8, "baanana"},
        {7, "banana"},
    };
    for (const Case& c : cases) {
        char area[16];
        // The area is larger than the size passed on, so the bytes from c.size to 15 serve as a
        // guard that must keep this value.
        std::memset(area, 0x5A, sizeof area);
        std::strcpy(area, "banana");
        vantor::replaceAll(area, c.size, "a", "aa");
        EXPECT_STREQ(area, c.expected) << c.size;
        for (std::size_t k = c.size; k < sizeof area; ++k) {
            EXPECT_EQ(area[k], 0x5A) << "written behind the buffer at " << k;
        }
    }

    // No terminator inside the given size: left alone.
    char unterminated[4] = {'a', 'a', 'a', 'a'};
    vantor::replaceAll(unterminated, sizeof unterminated, "a", "b");
    // Compared as raw bytes, since the array has no terminator for a string comparison to stop at.
    EXPECT_EQ(std::memcmp(unterminated, "aaaa", 4), 0);
}

TEST(InPlaceEdits, InsertGapAndUpperCase) {
    char buffer[16] = "abc";
    // Four bytes move by three places, so source and target overlap at buffer[3], where the old
    // terminator stood. Copying upwards from the front would overwrite it before it had been
    // moved.
    char* end = vantor::insertGap(buffer, 3);
    EXPECT_EQ(end, buffer + 3);
    EXPECT_STREQ(buffer + 3, "abc");

    EXPECT_EQ(vantor::toUpperInPlace(nullptr), -1);
    // The digits, the punctuation and the bytes from 0x80 up must stay. 0xE4 is a lower-case
    // letter in some one-byte code pages, but not in the C locale.
    char text[] = "abc-xyZ 09\x82\xa0\xe4";
    EXPECT_EQ(vantor::toUpperInPlace(text), 0);
    EXPECT_STREQ(text, "ABC-XYZ 09\x82\xa0\xe4");
}

}  // namespace
