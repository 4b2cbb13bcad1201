// Code page conversions: Japanese round trips between Shift-JIS and UTF-8, length rules, errors,
// and the table paths against iconv itself over the whole code page 932 table.
#include <iconv.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/win32.h"

namespace win32 {
namespace {

// Asks for the count first, with no buffer, then converts into a string of exactly that size and
// checks that both calls agree. The byte length is passed explicitly, so no terminator is added:
// the two bytes 82 A0 in Shift-JIS give a count of 1 and a string of one unit.
std::u16string toWide(UINT codePage, const std::string& bytes) {
    int needed = MultiByteToWideChar(codePage, bytes.data(), static_cast<int>(bytes.size()),
                                     nullptr, 0);
    std::u16string out(static_cast<std::size_t>(needed), u'\0');
    // A count of 0 means failure, so a refused input comes back as an empty string. Callers notice
    // it only because they compare with a text that is not empty.
    if (needed == 0) return out;
    int written = MultiByteToWideChar(codePage, bytes.data(), static_cast<int>(bytes.size()),
                                      out.data(), needed);
    EXPECT_EQ(written, needed);
    return out;
}

// The opposite direction with the same two calls. For example, U+3042 to CP_UTF8 counts 3, so the
// string gets three bytes and the second call must report 3 as well.
std::string toBytes(UINT codePage, const std::u16string& units) {
    int needed = WideCharToMultiByte(codePage, units.data(), static_cast<int>(units.size()),
                                     nullptr, 0);
    std::string out(static_cast<std::size_t>(needed), '\0');
    if (needed == 0) return out;
    int written = WideCharToMultiByte(codePage, units.data(), static_cast<int>(units.size()),
                                      out.data(), needed);
    EXPECT_EQ(written, needed);
    return out;
}

// One text in three encodings that must stay equivalent, since the tests convert from each form
// and compare with the others. The first field only labels failures.
struct Text {
    const char* what;
    std::string shiftJis;
    std::string utf8;
    std::u16string utf16;
};

// Each entry must survive the trip in both directions. Entry 0 also serves as the known good text
// after failed conversions. A hex escape swallows every hex digit that follows it, so a plain "d"
// straight after \x5C would change the byte; that is why ASCII letters next to escapes are written
// as escapes too.
const Text kTexts[] = {
    {"kanji and kana",
     "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67",
     "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3"
     "\x83\x88",
     u"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8"},
    {"half-width katakana", "\xB6\xC0\xB6\xC5",
     "\xEF\xBD\xB6\xEF\xBE\x80\xEF\xBD\xB6\xEF\xBE\x85", u"\uFF76\uFF80\uFF76\uFF85"},
    {"0x5C as a trail byte", "\x95\x5C\x8E\xA6\x83\x5C",
     "\xE8\xA1\xA8\xE7\xA4\xBA\xE3\x82\xBD", u"\u8868\u793A\u30BD"},
    {"0x5C alone is the path separator",
     "\x43\x3A\x5C\x64\x61\x74\x61\x5C\xC3\xB7\xBD\xC4\x2E\x74\x78\x74",
     "\x43\x3A\x5C\x64\x61\x74\x61\x5C\xEF\xBE\x83\xEF\xBD\xB7\xEF\xBD\xBD\xEF\xBE\x84\x2E\x74"
     "\x78\x74",
     u"C:\\data\\\uFF83\uFF77\uFF7D\uFF84.txt"},
    {"mixed ASCII", "\x56\x65\x72\x2E\x31\x20\x82\xC5\x82\xB7",
     "\x56\x65\x72\x2E\x31\x20\xE3\x81\xA7\xE3\x81\x99", u"Ver.1 \u3067\u3059"},
    {"vendor symbols", "\x81\x60\x87\x40", "\xEF\xBD\x9E\xE2\x91\xA0", u"\uFF5E\u2460"},
};

TEST(Win32CodePage, JapaneseTextRoundTripsBetweenShiftJisAndUtf8) {
    for (const Text& t : kTexts) {
        SCOPED_TRACE(t.what);
        EXPECT_EQ(toWide(CP_SHIFT_JIS, t.shiftJis), t.utf16);
        // CP_ACP has to behave as Shift-JIS here, in both directions.
        EXPECT_EQ(toWide(CP_ACP, t.shiftJis), t.utf16);
        EXPECT_EQ(toWide(CP_UTF8, t.utf8), t.utf16);
        EXPECT_EQ(toBytes(CP_UTF8, toWide(CP_SHIFT_JIS, t.shiftJis)), t.utf8);
        EXPECT_EQ(toBytes(CP_SHIFT_JIS, toWide(CP_UTF8, t.utf8)), t.shiftJis);
        EXPECT_EQ(toBytes(CP_ACP, t.utf16), t.shiftJis);
    }
    EXPECT_EQ(GetACP(), CP_SHIFT_JIS);
}

TEST(Win32CodePage, SurrogatePairsPassThroughUtf8) {
    const std::string grin = "\xF0\x9F\x98\x80";
    // U+1F600 is one character but two units: 0x1F600 - 0x10000 = 0xF600, which splits into D83D
    // and DE00. In UTF-8 it is a single four-byte sequence, not two encoded surrogates.
    EXPECT_EQ(toWide(CP_UTF8, grin), u"\U0001F600");
    EXPECT_EQ(toBytes(CP_UTF8, u"\U0001F600"), grin);
}

// "\x82\xA0" is one hiragana letter in Shift-JIS.
TEST(Win32CodePage, LengthRulesFollowWin32) {
    const char* text = "\x82\xA0";
    // The '#' marks show which elements a call wrote, so later checks can tell an untouched
    // element from a converted one.
    char16_t out[4] = {u'#', u'#', u'#', u'#'};

    EXPECT_EQ(MultiByteToWideChar(CP_SHIFT_JIS, text, -1, nullptr, 0), 2);  // with terminator
    EXPECT_EQ(MultiByteToWideChar(CP_SHIFT_JIS, text, -1, out, 1), 0);      // too small
    // The one unit of room would have held the letter but not the terminator. The call fails as a
    // whole and leaves no partial output.
    EXPECT_EQ(out[0], u'#');
    EXPECT_EQ(MultiByteToWideChar(CP_SHIFT_JIS, text, -1, out, 2), 2);
    EXPECT_EQ(out[0], u'\u3042');
    EXPECT_EQ(out[1], u'\0');
    EXPECT_EQ(out[2], u'#');

    // The previous call stored its terminator here. The mark is put back so that the check below
    // can show that an explicit length writes none.
    out[1] = u'#';
    EXPECT_EQ(MultiByteToWideChar(CP_SHIFT_JIS, text, 2, nullptr, 0), 1);  // no terminator
    EXPECT_EQ(MultiByteToWideChar(CP_SHIFT_JIS, text, 2, out, 4), 1);
    EXPECT_EQ(out[1], u'#');

    char bytes[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(WideCharToMultiByte(CP_SHIFT_JIS, u"\u3042", -1, nullptr, 0), 3);
    // Two bytes would hold the letter, but the terminator makes it three, so nothing is written.
    EXPECT_EQ(WideCharToMultiByte(CP_SHIFT_JIS, u"\u3042", -1, bytes, 2), 0);
    EXPECT_EQ(bytes[0], '#');
    EXPECT_EQ(WideCharToMultiByte(CP_SHIFT_JIS, u"\u3042", -1, bytes, 3), 3);
    // The explicit length 3 keeps the trailing zero in the comparison; a string built from the
    // literal alone would stop before it.
    EXPECT_EQ(std::string(bytes, 3), std::string("\x82\xA0\0", 3));
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, u"\u3042", 1, nullptr, 0), 3);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, u"\u3042", 1, bytes, 4), 3);
    // Still the mark from the initialisation: no call above wrote more than three bytes, even with
    // room for four.
    EXPECT_EQ(bytes[3], '#');
}

// Every case must return 0. The buffers are large enough for "abc", so lack of room is never the
// reason.
TEST(Win32CodePage, BadArgumentsFail) {
    char16_t wide[8];
    char bytes[8];
    EXPECT_EQ(MultiByteToWideChar(1252, "abc", -1, nullptr, 0), 0);
    EXPECT_EQ(WideCharToMultiByte(1252, u"abc", -1, nullptr, 0), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, nullptr, -1, nullptr, 0), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, "abc", 0, wide, 8), 0);
    // -1 is the marker for zero-terminated text; another negative length is an error, not a second
    // way to say it.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, "abc", -2, wide, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, "abc", 3, wide, -1), 0);
    // A null output is accepted only together with size 0, which asks for the count. With a size
    // of 8 it is an error.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, "abc", 3, nullptr, 8), 0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, nullptr, -1, bytes, 8), 0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, u"abc", 0, bytes, 8), 0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, u"abc", 3, nullptr, 8), 0);
}

TEST(Win32CodePage, InvalidOrUnmappableInputFails) {
    struct Bytes {
        UINT codePage;
        std::string bytes;
    };
    const Bytes badBytes[] = {
        {CP_SHIFT_JIS, "\x41\x93"},       // lead byte cut off
        {CP_SHIFT_JIS, "\x81\x20"},       // trail byte out of range
        {CP_UTF8, "\xC3\x28"},            // missing continuation
        {CP_UTF8, "\xC0\xAF"},            // overlong '/'
        {CP_UTF8, "\xED\xA0\x80"},        // encoded surrogate
        {CP_UTF8, "\x41\xE6\x97"},        // cut off
        {CP_UTF8, "\xFF"},
    };
    for (const Bytes& b : badBytes) {
        // No buffer is passed, so the counting call itself has to find the bad bytes.
        EXPECT_EQ(MultiByteToWideChar(b.codePage, b.bytes.data(), static_cast<int>(b.bytes.size()),
                                      nullptr, 0),
                  0)
            << b.codePage << " " << b.bytes;
        // A failed conversion leaves nothing behind for the next one of the same pair.
        EXPECT_EQ(toWide(b.codePage, b.codePage == CP_UTF8 ? kTexts[0].utf8 : kTexts[0].shiftJis),
                  kTexts[0].utf16);
    }

    struct Units {
        UINT codePage;
        std::u16string units;
    };
    const Units badUnits[] = {
        {CP_UTF8, std::u16string(1, char16_t{0xD800}) + u"A"},  // lone high surrogate
        {CP_UTF8, u"A" + std::u16string(1, char16_t{0xDC00})},  // lone low surrogate
        {CP_SHIFT_JIS, std::u16string(1, char16_t{0xD800})},
        {CP_SHIFT_JIS, u"caf\u00E9"},    // not in the code page
        {CP_SHIFT_JIS, u"\U0001F600"},   // not in the code page
    };
    for (const Units& u : badUnits) {
        // Room enough for any of these inputs, so a 0 from the second call comes from the text and
        // not from the size.
        char out[16];
        EXPECT_EQ(WideCharToMultiByte(u.codePage, u.units.data(), static_cast<int>(u.units.size()),
                                      nullptr, 0),
                  0);
        EXPECT_EQ(WideCharToMultiByte(u.codePage, u.units.data(), static_cast<int>(u.units.size()),
                                      out, sizeof out),
                  0);
        // A good text must convert right after the two failures.
        EXPECT_EQ(toBytes(u.codePage, kTexts[0].utf16),
                  u.codePage == CP_UTF8 ? kTexts[0].utf8 : kTexts[0].shiftJis);
    }
}

TEST(Win32CodePage, ThreadsConvertAtTheSameTime) {
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&wrong] {
            for (int i = 0; i < 200; ++i) {
                // Each thread walks the texts from index 0 in the same order, so the threads tend
                // to use the same pair of code pages at once.
                const Text& text = kTexts[static_cast<std::size_t>(i) % std::size(kTexts)];
                if (toBytes(CP_UTF8, toWide(CP_SHIFT_JIS, text.shiftJis)) != text.utf8) ++wrong;
            }
        });
    }
    // The joins come before the count is read, and they keep it alive while the threads still
    // refer to it.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// iconv's own conversion of whole input, as the reference of the table paths: the output
// bytes, or nothing when iconv refuses the input.
class CodepageIconvReference {
public:
    // iconv_open takes the target encoding first. On failure it returns -1 cast to the handle
    // type, so callers check ok() before they convert.
    CodepageIconvReference(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~CodepageIconvReference() {
        if (ok()) iconv_close(m_cd);
    }
    // A copy would close the same descriptor twice.
    CodepageIconvReference(const CodepageIconvReference&) = delete;
    CodepageIconvReference& operator=(const CodepageIconvReference&) = delete;

    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    std::optional<std::string> convert(const char* bytes, std::size_t length) {
        // Puts the descriptor back in its initial state, so that an input refused halfway does not
        // affect the next one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // Four bytes of output per input byte, plus 16, is more than the conversions used here
        // need: a CP932 byte gives at most two, and a two-byte UTF-16 unit at most three. A
        // refusal therefore never means a full buffer.
        std::string out(length * 4 + 16, '\0');
        char* src = const_cast<char*>(bytes);
        std::size_t srcLeft = length;
        char* dst = out.data();
        std::size_t dstLeft = out.size();
        // A cut-off sequence at the end also counts as a refusal. The last call, without input,
        // flushes whatever iconv still holds.
        if (iconv(m_cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) ||
            srcLeft != 0 ||
            iconv(m_cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
            return std::nullopt;
        }
        out.resize(out.size() - dstLeft);
        return out;
    }

private:
    iconv_t m_cd;
};

// What MultiByteToWideChar answers for bytes of a code page, as UTF-16LE bytes, or nothing on
// failure. The count and the conversion must agree.
std::optional<std::string> codepageTableUnits(UINT codePage, const char* bytes, int length) {
    const int needed = MultiByteToWideChar(codePage, bytes, length, nullptr, 0);
    if (needed == 0) return std::nullopt;
    // One unit more than the size passed on; the '#' in it must survive, or the conversion wrote
    // past its limit.
    std::u16string units(static_cast<std::size_t>(needed) + 1, u'#');
    const int written = MultiByteToWideChar(codePage, bytes, length, units.data(), needed);
    EXPECT_EQ(written, needed);
    EXPECT_EQ(units.back(), u'#');
    std::string out;
    for (int i = 0; i < written; ++i) {
        // Low byte first, whatever the host's byte order, to match the reference's UTF-16LE:
        // U+3042 becomes 42 30.
        out += static_cast<char>(units[static_cast<std::size_t>(i)] & 0xFF);
        out += static_cast<char>(units[static_cast<std::size_t>(i)] >> 8);
    }
    return out;
}

// The UTF-8 counterpart, with the same guard element, which is cut off before the result is
// returned.
std::optional<std::string> codepageTableUtf8(const char16_t* units, int length) {
    const int needed = WideCharToMultiByte(CP_UTF8, units, length, nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::string out(static_cast<std::size_t>(needed) + 1, '#');
    const int written = WideCharToMultiByte(CP_UTF8, units, length, out.data(), needed);
    EXPECT_EQ(written, needed);
    EXPECT_EQ(out.back(), '#');
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::string codepageTableShow(const std::string& bytes) {
    std::string out;
    char hex[4];
    for (char c : bytes) {
        // The cast keeps bytes from 0x80 up from being sign-extended into eight digits. Two
        // digits, a space and the terminator fill the four characters exactly.
        std::snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned char>(c));
        out += hex;
    }
    return out;
}

// Every byte alone and every byte pair: the same units as iconv, and a failure exactly where
// iconv fails (bytes it refuses, a lead byte cut off, a trail byte out of range).
TEST(Win32CodePage, Cp932TableAnswersAsIconvForEveryByteAndPair) {
    CodepageIconvReference iconvCp932("UTF-16LE", "CP932");
    ASSERT_TRUE(iconvCp932.ok());
    // Counts pairs only, out of 65,536. The bounds at the end catch a reference that accepts or
    // refuses nearly everything, where agreement would prove little.
    std::size_t refused = 0;
    for (unsigned first = 0; first < 256; ++first) {
        char bytes[2] = {static_cast<char>(first), 0};
        const std::optional<std::string> single = iconvCp932.convert(bytes, 1);
        ASSERT_EQ(codepageTableUnits(CP_SHIFT_JIS, bytes, 1), single)
            << codepageTableShow(std::string(bytes, 1));
        ASSERT_EQ(codepageTableUnits(CP_ACP, bytes, 1), single);
        for (unsigned second = 0; second < 256; ++second) {
            bytes[1] = static_cast<char>(second);
            const std::optional<std::string> expected = iconvCp932.convert(bytes, 2);
            refused += expected ? 0 : 1;
            ASSERT_EQ(codepageTableUnits(CP_SHIFT_JIS, bytes, 2), expected)
                << codepageTableShow(std::string(bytes, 2));
        }
    }
    // Both answers occur in numbers (lead bytes before bytes that are no trail, bytes iconv
    // refuses, characters followed by a cut-off lead byte).
    EXPECT_GT(refused, 10000u);
    EXPECT_LT(refused, 30000u);
}

// Texts of many characters: valid ones from the table's own answers, with now and then a
// random byte that may break the text.
TEST(Win32CodePage, Cp932TableAnswersAsIconvForMixedTexts) {
    CodepageIconvReference iconvCp932("UTF-16LE", "CP932");
    ASSERT_TRUE(iconvCp932.ok());
    std::vector<std::string> characters;
    for (unsigned first = 0; first < 256; ++first) {
        const char one[1] = {static_cast<char>(first)};
        // Zero is left out because the texts are also converted with length -1, which ends at the
        // first zero.
        if (first != 0 && iconvCp932.convert(one, 1)) characters.emplace_back(one, 1);
        for (unsigned second = 0x40; second < 0x100; second += 7) {
            const char two[2] = {static_cast<char>(first), static_cast<char>(second)};
            // A pair counts as one character only if its first byte is none by itself; otherwise
            // it would be two single characters.
            if (!iconvCp932.convert(one, 1) && iconvCp932.convert(two, 2)) {
                characters.emplace_back(two, 2);
            }
        }
    }
    // This also protects the size() - 1 below, which would wrap around for an empty list.
    ASSERT_GT(characters.size(), 1000u);
    std::mt19937 random(932);
    std::uniform_int_distribution<std::size_t> pick(0, characters.size() - 1);
    // At least one piece per text, because a length of 0 is an error for MultiByteToWideChar. The
    // random byte starts at 1, again to keep zeros out.
    std::uniform_int_distribution<int> length(1, 40), byte(1, 255), roll(0, 19);
    std::size_t failures = 0;
    for (int text = 0; text < 2000; ++text) {
        std::string bytes;
        const int count = length(random);
        for (int i = 0; i < count; ++i) {
            // One piece in twenty is a random byte, about one per text at an average of 20.5
            // pieces. It does not always break the text, since it may be a valid character or
            // complete one.
            if (roll(random) == 0) {
                bytes += static_cast<char>(byte(random));
            } else {
                bytes += characters[pick(random)];
            }
        }
        const std::optional<std::string> expected = iconvCp932.convert(bytes.data(), bytes.size());
        failures += expected ? 0 : 1;
        ASSERT_EQ(codepageTableUnits(CP_SHIFT_JIS, bytes.data(), static_cast<int>(bytes.size())),
                  expected)
            << codepageTableShow(bytes);
        // With the terminator, as the text helpers convert.
        const std::optional<std::string> terminated =
            iconvCp932.convert(bytes.c_str(), bytes.size() + 1);
        // The reference was given size() + 1 bytes, so it converts the terminator too, just as
        // length -1 does. After a cut-off lead byte, both see the zero as the next byte.
        ASSERT_EQ(codepageTableUnits(CP_SHIFT_JIS, bytes.c_str(), -1), terminated);
    }
    EXPECT_GT(failures, 100u);
    EXPECT_LT(failures, 1900u);
}

// Every UTF-16 unit alone, surrogate pairs and broken pairs: the same UTF-8 as iconv.
TEST(Win32CodePage, Utf8EncodingAnswersAsIconvForEveryUnit) {
    CodepageIconvReference iconvUtf8("UTF-8", "UTF-16LE");
    ASSERT_TRUE(iconvUtf8.ok());
    const auto reference = [&](const std::u16string& units) {
        std::string bytes;
        for (char16_t u : units) {
            // Low byte first, as the descriptor was opened for UTF-16LE.
            bytes += static_cast<char>(u & 0xFF);
            bytes += static_cast<char>(u >> 8);
        }
        return iconvUtf8.convert(bytes.data(), bytes.size());
    };
    // The counter is wider than a unit; a char16_t would wrap from 0xFFFF to 0 and the loop would
    // not end.
    for (std::uint32_t unit = 0; unit < 0x10000; ++unit) {
        const std::u16string one(1, static_cast<char16_t>(unit));
        ASSERT_EQ(codepageTableUtf8(one.data(), 1), reference(one)) << std::hex << unit;
        // With neighbours, a surrogate must still be refused: U+3042 does not complete a high one,
        // nor does "a" a low one.
        const std::u16string framed = u"a" + one + u"\u3042";
        ASSERT_EQ(codepageTableUtf8(framed.data(), 3), reference(framed)) << std::hex << unit;
    }
    // Both ends of each range and a value between: D800 DC00 is U+10000, the first character that
    // needs a pair, and DBFF DFFF is U+10FFFF, the last.
    const char16_t highs[] = {0xD800, 0xD83D, 0xDBFF};
    const char16_t lows[] = {0xDC00, 0xDE00, 0xDFFF};
    for (char16_t high : highs) {
        for (char16_t low : lows) {
            // The pair alone and inside text is valid; the swapped pair and the pair split by "x"
            // are not, so both answers are compared for each combination.
            for (const std::u16string& units :
                 {std::u16string{high, low}, std::u16string{u'x', high, low, u'y'},
                  std::u16string{low, high}, std::u16string{high, u'x', low}}) {
                EXPECT_EQ(codepageTableUtf8(units.data(), static_cast<int>(units.size())),
                          reference(units));
            }
        }
    }
}

}  // namespace
}  // namespace win32
