// The string library: format conversions and their errors, strip, lstrip, rstrip and split.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "script/api.h"
#include "script/lib/std_libs.h"
#include "script/vm.h"
#include "script/vm_test_support.h"

namespace {

// Runs small scripts against a VM that has the string functions in its root table, and compares
// what they print or the error they raise. Most tests are tables of a script call and its expected
// text, wrapped in a print and run row by row, with the call shown when a row fails. Two tests
// also run scripts through the fixture's allocation-failure helper, with the output expected of
// them. The doubled backslashes are C++ escapes that leave one for the script's own string
// literal.
class StringLibTest : public sq_test::VmFixture {
protected:
    // The base set-up goes first because the registration uses vm. A failed ASSERT here keeps the
    // test body from running.
    void SetUp() override {
        VmFixture::SetUp();
        ASSERT_TRUE(sq::registerStringLibrary(*vm, vm->rootTable()));
    }
};

// The %d rows at 0 and both integer limits pin the hand-written decimal path; the rows with flags
// or widths go through snprintf. The two len() rows take width and precision to their limit of 99:
// 99 characters plus '|' is 100, and "1." plus 99 decimals is 101. "%-+ #0d" uses all five flags
// at once, where '-' overrides '0' and '+' overrides the space.
TEST_F(StringLibTest, FormatEveryConversion) {
    const struct {
        const char* call;
        const char* printed;
    } rows[] = {
        {"format(\"plain\")", "plain"},
        {"format(\"\")", ""},
        {"format(\"%d|%i\", 42, -7)", "42|-7"},
        {"format(\"%d|%d|%d\", 0, -2147483647 - 1, 2147483647)", "0|-2147483648|2147483647"},
        {"format(\"%5d|%-5d|%05d|%+d|% d\", 42, 42, 42, 42, 42)", "   42|42   |00042|+42| 42"},
        {"format(\"%.3d\", 7)", "007"},
        {"format(\"%d\", 3.99)", "3"},
        {"format(\"%d\", -3.99)", "-3"},
        {"format(\"%o|%#o\", 8, 8)", "10|010"},
        {"format(\"%x|%X|%#x|%08X\", 255, 255, 255, 48879)", "ff|FF|0xff|0000BEEF"},
        {"format(\"%u\", -1)", "4294967295"},
        {"format(\"%x\", 0x80000000)", "80000000"},
        {"format(\"%c%c%c\", 65, 98, 33)", "Ab!"},
        {"format(\"%3c|%-3c|\", 'x', 'y')", "  x|y  |"},
        {"format(\"%f\", 1.5)", "1.500000"},
        {"format(\"%.2f|%8.3f|%-8.1f|\", 3.14159, 2.5, -1.25)", "3.14|   2.500|-1.2    |"},
        {"format(\"%f\", 0.1)", "0.100000"},
        {"format(\"%.10f\", 0.1)", "0.1000000015"},
        {"format(\"%f\", 2)", "2.000000"},
        {"format(\"%e|%E\", 12345.678, 0.00025)", "1.234568e+04|2.500000E-04"},
        {"format(\"%g|%G|%g\", 100000.0, 1.0e-10, 0.5)", "100000|1E-10|0.5"},
        {"format(\"%#g\", 1.0)", "1.00000"},
        {"format(\"%+.1e\", 1.0)", "+1.0e+00"},
        {"format(\"%s and %s\", \"one\", \"two\")", "one and two"},
        {"format(\"[%5s][%-5s][%.2s]\", \"ab\", \"ab\", \"abcdef\")", "[   ab][ab   ][ab]"},
        {"format(\"[%s]\", \"a\\0b\")", "[a]"},
        {"format(\"100%%\")", "100%"},
        {"format(\"%%d\", 5)", "%d"},
        {"format(\"%d\", 1, 2, 3)", "1"},
        {"format(\"%99d|\", 1).len()", "100"},
        {"format(\"%.99f\", 1.0).len()", "101"},
        {"format(\"%-+ #0d\", 5)", "+5"},
        {"format(\"a\\0b%d\", 1).len()", "4"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(output(std::string("print(") + row.call + ")"), row.printed) << row.call;
    }
}

TEST_F(StringLibTest, FormatLargestFloatFitsWithEveryModifier) {
    // The largest float has 39 digits before the point, so with the point and 99 decimals the text
    // is 139 characters. That is the longest number a two-digit width and precision allow, well
    // inside the converter's 512-byte room.
    char expected[512];
    std::snprintf(expected, sizeof expected, "%99.99f", 3.4028234663852886e38);
    EXPECT_EQ(output("print(format(\"%99.99f\", 3.4028234663852886e38))"), expected);
}

// A result longer than the first room grows into the VM's memory, conversions after it included.
TEST_F(StringLibTest, FormatLongResultsKeepEveryPiece) {
    // The 600-byte string takes the buffer from 256 to 1024 bytes. After "<", s and ">" 602 bytes
    // are used, and the 422 left are fewer than a number reserves, so %d grows it again to 2048.
    const char* script =
        "local s = \"\"\n"
        "for (local i = 0; i < 60; i++) s += \"0123456789\"\n"
        "local f = format(\"<%s>%d|%5.1f|%s\", s, -12, 2.5, s)\n"
        "print(f.len() + \" \" + f.slice(595, 620) + \" \" + (f.slice(612) == s))";
    // The length is 1 + 600 + 1 + 3 + 1 + 5 + 1 + 600 = 1212, so the second copy of s starts at
    // 612. The slice from 595 to 620 spans the end of the first copy, both numbers and the start
    // of the second.
    EXPECT_EQ(output(script), "1212 456789>-12|  2.5|01234567 true");
    // Here the buffer grows at each of the three conversions, to 512, 1024 and 2048 bytes, so a
    // failure can strike while it is still local and while it already owns a block. The expected
    // length is 300 + 300 + 1.
    runFailingEachAllocation(
        "local s = \"\"\n"
        "for (local i = 0; i < 30; i++) s += \"0123456789\"\n"
        "print(format(\"%s%s%d\", s, s, 7).len())",
        "601");
}

// Messages are compared whole, so a change of wording in the library must be made here too. The
// last two rows are refused by the declared types and count before the format code runs. "%100d"
// fails on its third digit, before its letter or argument is looked at.
TEST_F(StringLibTest, FormatErrors) {
    const struct {
        const char* call;
        const char* error;
    } rows[] = {
        {"format(\"%d\")", "not enough paramters for the given format string"},
        {"format(\"%d %d\", 1)", "not enough paramters for the given format string"},
        {"format(\"%d\", \"1\")", "integer expected for the specified format"},
        {"format(\"%x\", null)", "integer expected for the specified format"},
        {"format(\"%c\", true)", "integer expected for the specified format"},
        {"format(\"%f\", \"1\")", "float expected for the specified format"},
        {"format(\"%g\", [])", "float expected for the specified format"},
        {"format(\"%s\", 1)", "string expected for the specified format"},
        {"format(\"%s\", null)", "string expected for the specified format"},
        {"format(\"%q\", 1)", "invalid format"},
        {"format(\"%ld\", 1)", "invalid format"},
        {"format(\"%*d\", 1, 2)", "invalid format"},
        {"format(\"%n\", 1)", "invalid format"},
        {"format(\"%p\", 1)", "invalid format"},
        {"format(\"abc%\")", "invalid format"},
        {"format(\"%5\", 1)", "invalid format"},
        {"format(\"%5%\", 1)", "invalid format"},
        {"format(\"%100d\", 1)", "width or precision too long"},
        {"format(\"%.100f\", 1.0)", "width or precision too long"},
        {"format(\"%5.123f\", 1.0)", "width or precision too long"},
        {"format(1)", "parameter 1 has an invalid type 'integer' ; expected: 'string'"},
        {"format()", "wrong number of parameters"},
    };
    for (const auto& row : rows) {
        // A failed run is expected first, since errorText is meaningful only after an error.
        EXPECT_FALSE(run(row.call)) << row.call;
        EXPECT_EQ(errorText(), row.error) << row.call;
    }
}

// The brackets make leftover white space visible in the output. The NUL row keeps all 5 bytes
// because the NULs at both ends stop the scan before it reaches the spaces; it compares lengths,
// so no NUL has to be printed.
TEST_F(StringLibTest, StripRemovesTheSixWhiteSpaceBytes) {
    const struct {
        const char* call;
        const char* printed;
    } rows[] = {
        {"strip(\" \\t\\n\\v\\f\\rab c\\r\\f\\v\\n\\t \")", "[ab c]"},
        {"lstrip(\" \\t\\n\\v\\f\\rab c\\r\\f\\v\\n\\t \")", "[ab c\r\f\v\n\t ]"},
        {"rstrip(\" \\t\\n\\v\\f\\rab c\\r\\f\\v\\n\\t \")", "[ \t\n\v\f\rab c]"},
        {"strip(\"\")", "[]"},
        {"strip(\" \\t \")", "[]"},
        {"lstrip(\"  \")", "[]"},
        {"rstrip(\"  \")", "[]"},
        {"strip(\"abc\")", "[abc]"},
        // Other bytes, NUL included, are not white space.
        {"strip(\"\\0 a \\0\").len()", "[5]"},
        {"strip(\"\\x01z\\x01\").len()", "[3]"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(output(std::string("print(\"[\" + ") + row.call + " + \"]\")"), row.printed)
            << row.call;
    }
    // The declared parameter types reject the integer, so the strip code never sees it.
    EXPECT_FALSE(run("strip(1)"));
    EXPECT_EQ(errorText(), "parameter 1 has an invalid type 'integer' ; expected: 'string'");
}

TEST_F(StringLibTest, SplitKeepsEmptyPieces) {
    // Prints the piece count and then each piece in angle brackets, so empty pieces can be seen:
    // "a,,b" gives 3:<a><><b>. The function is put in front of each row's script.
    const std::string show =
        "function show(a) { local s = a.len() + \":\"; foreach (p in a) s += \"<\" + p + \">\"; "
        "print(s + \"\\n\") }\n";
    // The rows cover an empty subject, an empty separator set, separators at the end, and NUL as a
    // separator. Each byte of the second argument separates on its own: "1;2 3;;" with "; " gives
    // five pieces, the last two empty.
    const struct {
        const char* call;
        const char* printed;
    } rows[] = {
        {"split(\"a,,b\", \",\")", "3:<a><><b>\n"},
        {"split(\"\", \",\")", "1:<>\n"},
        {"split(\"abc\", \",\")", "1:<abc>\n"},
        {"split(\"abc\", \"\")", "1:<abc>\n"},
        {"split(\",\", \",\")", "2:<><>\n"},
        {"split(\"a b;c d\", \" ;\")", "4:<a><b><c><d>\n"},
        {"split(\"1;2 3;;\", \"; \")", "5:<1><2><3><><>\n"},
        {"split(\"x\\0y\", \"\\0\")", "2:<x><y>\n"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(output(show + "show(" + row.call + ")"), row.printed) << row.call;
    }
    // Unlike format, split takes an exact number of arguments, so leaving out the separators is an
    // error and no default applies.
    EXPECT_FALSE(run("split(\"a\")"));
    EXPECT_EQ(errorText(), "wrong number of parameters");
    EXPECT_FALSE(run("split(\"a\", 1)"));
    EXPECT_EQ(errorText(), "parameter 2 has an invalid type 'integer' ; expected: 'string'");
}

// One script covers the allocations of format, split and strip together. strip gets " x " because
// a string with nothing to remove would come back as it is, without a new string being made. The 4
// in the expected text is the number of pieces in "a,b,,c", the empty one included.
TEST_F(StringLibTest, MemoryFailuresRaiseOutOfMemory) {
    runFailingEachAllocation(
        "print(format(\"%s-%d-%5.2f|\", \"abc\", 12, 1.5) + split(\"a,b,,c\", \",\").len() + "
        "strip(\" x \"))",
        "abc-12- 1.50|4x");
}

}  // namespace
