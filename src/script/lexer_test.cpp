// Tables of source text and the tokens, values, positions or error the lexer gives for them.
#include "lexer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "memory.h"

namespace script_lexer_test {
namespace {

using sq::Token;

// Feeds source text through a reader into a real Lexer and compares what comes out with tables.
// lexerTestRun() is the common path: it calls next() until End or Error, copies each token into a
// LexerTestResult and on the way checks rules that hold for any source, such as the repeated End
// or Error and the NUL after the text. The tests then compare kinds, values, bytes and positions.
// The out-of-memory test drives the lexer by itself, with an allocator that starts to refuse after
// a set number of requests.
struct LexerTestSource {
    std::vector<int> chars;
    std::size_t at = 0;
};

// Keeps answering 0 once the characters are used up, without moving the index. The elements are
// ints so that a test can also hand over values no byte can hold, such as 0x141 or -1.
int lexerTestRead(void* user) {
    auto* source = static_cast<LexerTestSource*>(user);
    return source->at < source->chars.size() ? source->chars[source->at++] : 0;
}

// A copy of all that the lexer tells about one token. The text has to be copied because its buffer
// is only valid until the next call of next(). Values that do not belong to the kind are 0 or
// empty, as next() resets them.
struct LexerTestToken {
    Token kind;
    int line;
    int column;
    bool newline;
    std::int32_t integer;
    float real;
    std::string text;
};

// Either the error fields or the end fields are filled in, depending on how the scan stopped; the
// others keep their zeros. Tokens found before an error are kept.
struct LexerTestResult {
    std::vector<LexerTestToken> tokens;  // End or Error not included
    std::string error;                   // empty when the text ended cleanly
    int errorLine = 0;
    int errorColumn = 0;
    int endLine = 0;
    int endColumn = 0;
};

LexerTestResult lexerTestRun(const std::vector<int>& chars) {
    sq::Memory memory;
    LexerTestSource source{chars, 0};
    // The block below ends the lexer's life before the memory is asked for its outstanding bytes;
    // otherwise the text buffer would still be counted.
    LexerTestResult result;
    {
        sq::Lexer lexer(memory, lexerTestRead, &source);
        for (;;) {
            const Token kind = lexer.next();
            // The answer of next() and the stored kind must agree on every path, the saved second
            // dot included.
            EXPECT_EQ(kind, lexer.token());
            if (kind == Token::Error) {
                result.error = lexer.error().message;
                result.errorLine = lexer.error().line;
                result.errorColumn = lexer.error().column;
                EXPECT_EQ(lexer.next(), Token::Error);  // the first error stops the scan
                break;
            }
            if (kind == Token::End) {
                // Read before the extra next() below, which must answer End again.
                result.endLine = lexer.line();
                result.endColumn = lexer.column();
                EXPECT_EQ(lexer.next(), Token::End);
                break;
            }
            // The text must be followed by a NUL for every kind. Where textSize() is 0 this looks
            // at the first byte of "".
            EXPECT_EQ(lexer.text()[lexer.textSize()], '\0');
            // The comparison relies on the operators being the last group of the Token enum.
            // Identifiers, keywords and strings are left out because they do carry text.
            if (kind == Token::Integer || kind == Token::Float || kind >= Token::Not) {
                EXPECT_STREQ(lexer.text(), "");
            }
            result.tokens.push_back({kind, lexer.line(), lexer.column(), lexer.newlineBefore(),
                                     lexer.integer(), lexer.real(),
                                     std::string(lexer.text(), lexer.textSize())});
        }
    }
    // A lexer must give back all it took, whether the scan ended well or with an error.
    EXPECT_EQ(memory.outstandingBytes(), 0u);
    return result;
}

LexerTestResult lexerTestRun(const std::string& text) {
    std::vector<int> chars;
    // The cast matters where char is signed: the byte 0xE9 would otherwise arrive as -23, and a
    // negative value ends the text.
    for (char c : text) chars.push_back(static_cast<unsigned char>(c));
    return lexerTestRun(chars);
}

// Reduces a result to its kinds, so that a whole token sequence can be compared in one step.
std::vector<Token> lexerTestKinds(const LexerTestResult& result) {
    std::vector<Token> kinds;
    for (const LexerTestToken& t : result.tokens) kinds.push_back(t.kind);
    return kinds;
}

TEST(ScriptLexerTest, IntegerLiterals) {
    struct Case {
        std::string source;
        std::int32_t value;
    };
    // Decimal values clamp at 2147483647, hex and octal keep their low 32 bits. "0400000000001" is
    // 4 * 8^11 + 1; the first part is 2^35 and drops out, which leaves 1. Character constants are
    // signed bytes, so '\x80' is -128.
    const Case cases[] = {
        {"0", 0},
        {"7", 7},
        {"123", 123},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999999999999999999", 2147483647},
        {"0x1F", 31},
        {"0XfF", 255},
        {"0x7fffffff", 2147483647},
        {"0xFFFFFFFF", -1},
        {"0x80000000", std::numeric_limits<std::int32_t>::min()},
        {"0x123456789", 0x23456789},
        {"0753", 491},
        {"00", 0},
        {"017777777777", 2147483647},
        {"037777777777", -1},
        {"0400000000001", 1},
        {"'A'", 65},
        {"'0'", 48},
        {"'\\xE9'", -23},
        {"'\xE9'", -23},
        {"'\\x7F'", 127},
        {"'\\x80'", -128},
        {"'\\n'", 10},
        {"'\\0'", 0},
        {"'\\''", 39},
        {"'\"'", 34},
        {"' '", 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const LexerTestResult r = lexerTestRun(c.source);
        EXPECT_EQ(r.error, "");
        // An ASSERT, since the lines after it read tokens[0].
        ASSERT_EQ(r.tokens.size(), 1u);
        EXPECT_EQ(r.tokens[0].kind, Token::Integer);
        EXPECT_EQ(r.tokens[0].integer, c.value);
        EXPECT_EQ(r.tokens[0].column, 1);
        // The end lies one column past the last character, which shows that the single token used
        // up the whole source. This works because none of the sources holds a line feed.
        EXPECT_EQ(r.endColumn, static_cast<int>(c.source.size()) + 1);
    }
}

// The lexer has no negative literals: the minus is a token of its own at column 1, and the digits
// after it clamp from 2147483648 to 2147483647 before anything could negate them.
TEST(ScriptLexerTest, MinimumIntegerIsNegatedClamp) {
    const LexerTestResult r = lexerTestRun("-2147483648");
    ASSERT_EQ(r.tokens.size(), 2u);
    EXPECT_EQ(r.tokens[0].kind, Token::Minus);
    EXPECT_EQ(r.tokens[1].kind, Token::Integer);
    EXPECT_EQ(r.tokens[1].integer, 2147483647);
    EXPECT_EQ(r.tokens[1].column, 2);
}

TEST(ScriptLexerTest, FloatLiterals) {
    struct Case {
        std::string source;
        float value;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The rows for infinity and zero take different ways. "1.e39" and "1.e-50" fit a double and
    // change only on the step to float; "1.e400" and "0.000001e-400" are outside the double range
    // and are settled by counting digits. "0.e99999" must stay zero in spite of its exponent.
    const Case cases[] = {
        {"1.5", 1.5f},
        {"1.", 1.0f},
        {"0.", 0.0f},
        {"1.e2", 100.0f},
        {"1.5e-3", 0.0015f},
        {"2.5E+2", 250.0f},
        {"100000.e-5", 1.0f},
        {"0.1", 0.1f},
        {"3.14159265358979", 3.14159265f},
        {"16777217.", 16777216.0f},  // the nearest float
        // Exactly 1 + 2^-24 plus a little: the nearest double is the midpoint 1 + 2^-24, which
        // rounds to even (1.0); direct rounding to float would have given 1 + 2^-23.
        {"1.00000005960464477539062500001", 1.0f},
        {"1.e39", inf},
        {"1.e400", inf},
        {"123456.e99999999999", inf},
        {"1.e-50", 0.0f},
        {"0.000001e-400", 0.0f},
        {"0.e99999", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const LexerTestResult r = lexerTestRun(c.source);
        EXPECT_EQ(r.error, "");
        ASSERT_EQ(r.tokens.size(), 1u);
        EXPECT_EQ(r.tokens[0].kind, Token::Float);
        // Exact equality is meant here: the result must be the very float the table names, and
        // infinity compares equal to itself.
        EXPECT_EQ(r.tokens[0].real, c.value);
        // The digits collected for the conversion must not show through text().
        EXPECT_EQ(r.tokens[0].text, "");
        EXPECT_EQ(r.endColumn, static_cast<int>(c.source.size()) + 1);
    }
}

TEST(ScriptLexerTest, NumberBoundaries) {
    // ".5" is a dot and then 5; a number ends at the first character that cannot continue it.
    const LexerTestResult dot = lexerTestRun(".5");
    EXPECT_EQ(lexerTestKinds(dot), (std::vector<Token>{Token::Dot, Token::Integer}));
    EXPECT_EQ(dot.tokens[1].integer, 5);
    EXPECT_EQ(dot.tokens[1].column, 2);

    // Each literal is followed directly by a character that cannot belong to it. The 'g' ends the
    // hex number after 0x1, and the '.' after 0753 is a Dot because an octal number does not turn
    // into a float.
    const LexerTestResult mixed = lexerTestRun("12abc 0x1g 0753.x 1.5x");
    EXPECT_EQ(lexerTestKinds(mixed),
              (std::vector<Token>{Token::Integer, Token::Identifier, Token::Integer,
                                  Token::Identifier, Token::Integer, Token::Dot, Token::Identifier,
                                  Token::Float, Token::Identifier}));
    EXPECT_EQ(mixed.tokens[0].integer, 12);
    EXPECT_EQ(mixed.tokens[1].text, "abc");
    EXPECT_EQ(mixed.tokens[2].integer, 1);
    EXPECT_EQ(mixed.tokens[3].text, "g");
    EXPECT_EQ(mixed.tokens[4].integer, 491);
    EXPECT_EQ(mixed.tokens[7].real, 1.5f);
    // The x stands at column 22, since "1.5x" starts at column 19. The split leaves no column out.
    EXPECT_EQ(mixed.tokens[8].column, 22);
}

TEST(ScriptLexerTest, LiteralErrors) {
    struct Case {
        std::string source;
        const char* message;
        int line;
        int column;
    };
    const Case cases[] = {
        // numbers
        {"0x", "expected hex number", 1, 3},
        {"a = 0xg", "expected hex number", 1, 7},
        {"08", "invalid octal number", 1, 2},
        {"x\n  0759", "invalid octal number", 2, 6},
        {"1e6", "invalid numeric format", 1, 2},
        {"12E6", "invalid numeric format", 1, 3},
        {"1.2.3", "invalid numeric format", 1, 4},
        {"1..2", "invalid numeric format", 1, 3},
        {"1.5e", "invalid numeric format", 1, 5},
        {"1.5e+", "invalid numeric format", 1, 6},
        {"1.5e3.2", "invalid numeric format", 1, 6},
        // character constants
        {"''", "empty constant", 1, 2},
        {"x = 'ab'", "constant too long", 1, 7},
        {"'\\n\\t'", "constant too long", 1, 4},
        {"'a", "unfinished string", 1, 3},
        {"'\n'", "newline in a constant", 1, 2},
        // strings
        {"\"ab\ncd\"", "newline in a constant", 1, 4},
        {"x\n\t\"abc", "unfinished string", 2, 6},
        {"\"ab\\", "unfinished string", 1, 5},
        {"@\"abc\n", "unfinished string", 2, 1},
        {"\"\\q\"", "unrecognised escaper char", 1, 3},
        {"\"ok\\X41\"", "unrecognised escaper char", 1, 5},
        {"\"\\xg\"", "hexadecimal number expected", 1, 4},
        {"\"\\x\"", "hexadecimal number expected", 1, 4},
        // comments and stray characters
        {"a /* b\n c", "missing \"*/\" in comment", 2, 3},
        {"/*/", "missing \"*/\" in comment", 1, 4},
        {"#comment", "unexpected character", 1, 1},
        {"a\n  # b", "unexpected character", 2, 3},
        {"x = \xC3\xA9", "unexpected character", 1, 5},
        {"\x80", "unexpected character", 1, 1},
        {"a $ b", "unexpected character", 1, 3},
        {"a ` b", "unexpected character", 1, 3},
        {"a \\ b", "unexpected character", 1, 3},
        {"@x", "unexpected character", 1, 1},
        {"a\x01", "unexpected character", 1, 2},
        {"x\r\ny\r\n $", "unexpected character", 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const LexerTestResult r = lexerTestRun(c.source);
        // The error is a std::string, so this compares the characters of the message and not
        // pointers.
        EXPECT_EQ(r.error, c.message);
        EXPECT_EQ(r.errorLine, c.line);
        EXPECT_EQ(r.errorColumn, c.column);
    }
}

TEST(ScriptLexerTest, StringLiterals) {
    struct Case {
        std::string source;
        std::string bytes;
    };
    // The doubled backslashes are for the C++ compiler; the lexer sees one. Expected bytes that
    // contain a NUL are built with an explicit length, as a std::string made from a plain literal
    // stops there. For "\x41424" four digits make 0x4142, whose low byte is 'B', and the last 4 is
    // an ordinary character.
    const Case cases[] = {
        {"\"\"", ""},
        {"\"abc\"", "abc"},
        {"\"\\t\\a\\b\\n\\r\\v\\f\\\\\\\"\\'\"", "\t\a\b\n\r\v\f\\\"'"},
        {"\"a\\0b\"", std::string("a\0b", 3)},
        {"\"\\0\"", std::string(1, '\0')},
        {"\"\\x41\"", "A"},
        {"\"\\x4\"", "\x04"},
        {"\"\\x141\"", "A"},
        {"\"\\x4142\"", "B"},
        {"\"\\x41424\"", "B4"},
        {"\"\\xe9\\xFF\"", "\xE9\xFF"},
        {"\"\\x0z\"", std::string("\0z", 2)},
        {"\"caf\xC3\xA9\"", "caf\xC3\xA9"},
        {"\"a'b\"", "a'b"},
        {"\"// not /* a comment\"", "// not /* a comment"},
        {"\"a\rb\"", "a\rb"},
        {"@\"\"", ""},
        {"@\"a\"\"b\"", "a\"b"},
        {"@\"\"\"\"", "\""},
        {"@\"line1\nline2\r\n\"", "line1\nline2\r\n"},
        {"@\"\\n\\x41\"", "\\n\\x41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const LexerTestResult r = lexerTestRun(c.source);
        EXPECT_EQ(r.error, "");
        ASSERT_EQ(r.tokens.size(), 1u);
        EXPECT_EQ(r.tokens[0].kind, Token::String);
        // Compares the length as well as the bytes, so a NUL inside the string and what follows it
        // both count.
        EXPECT_EQ(r.tokens[0].text, c.bytes);
    }
}

TEST(ScriptLexerTest, StringsAreNotJoinedAndKeepTheirPositions) {
    const LexerTestResult r = lexerTestRun("\"a\" \"b\"\n@\"x\ny\" z");
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.tokens.size(), 4u);
    EXPECT_EQ(r.tokens[0].text, "a");
    EXPECT_EQ(r.tokens[1].text, "b");
    EXPECT_EQ(r.tokens[1].column, 5);
    EXPECT_EQ(r.tokens[2].text, "x\ny");
    EXPECT_EQ(r.tokens[2].line, 2);
    EXPECT_EQ(r.tokens[2].column, 1);
    // The line feed inside the verbatim string moves the position but is not white space.
    EXPECT_EQ(r.tokens[3].line, 3);
    EXPECT_EQ(r.tokens[3].column, 4);
    EXPECT_FALSE(r.tokens[3].newline);
}

TEST(ScriptLexerTest, Comments) {
    const LexerTestResult r = lexerTestRun("a /* x\n y */ b // c */\nc /* */ d /* * / ** */e/**/");
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.tokens.size(), 5u);
    const char* names[] = {"a", "b", "c", "d", "e"};
    const int lines[] = {1, 2, 3, 3, 3};
    const int columns[] = {1, 7, 1, 9, 23};
    // The b counts as following a line feed because there is one inside the comment before it; the
    // c because of the one that ends the line comment.
    const bool newlines[] = {false, true, true, false, false};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.tokens[i].kind, Token::Identifier);
        EXPECT_EQ(r.tokens[i].text, names[i]);
        EXPECT_EQ(r.tokens[i].line, lines[i]);
        EXPECT_EQ(r.tokens[i].column, columns[i]);
        EXPECT_EQ(r.tokens[i].newline, newlines[i]);
    }
    // Comments do not nest; a byte of 0x80 or more is fine inside them.
    const LexerTestResult nested = lexerTestRun("/* /* \xFF */ x */");
    EXPECT_EQ(lexerTestKinds(nested),
              (std::vector<Token>{Token::Identifier, Token::Star, Token::Slash}));
    // The end of the text may close a line comment without an error, while a block comment needs
    // its end mark.
    const LexerTestResult lineEnd = lexerTestRun("// \xE9 only a comment");
    EXPECT_EQ(lineEnd.error, "");
    EXPECT_TRUE(lineEnd.tokens.empty());
}

TEST(ScriptLexerTest, EveryOperatorLongestFirst) {
    // The spaces let each operator stand alone, so this checks that every one is known. How they
    // split without spaces is checked in the next test.
    const LexerTestResult r = lexerTestRun(
        "! != || == && <= >= < > + += - -= * *= / /= % %= ++ -- <- = & ^ | ~ >> << >>> ? : :: "
        ". ... , ; ( ) [ ] { } </ />");
    const std::vector<Token> expected = {
        Token::Not,           Token::NotEqual,      Token::OrOr,
        Token::EqualEqual,    Token::AndAnd,        Token::LessEqual,
        Token::GreaterEqual,  Token::Less,          Token::Greater,
        Token::Plus,          Token::PlusAssign,    Token::Minus,
        Token::MinusAssign,   Token::Star,          Token::StarAssign,
        Token::Slash,         Token::SlashAssign,   Token::Percent,
        Token::PercentAssign, Token::PlusPlus,      Token::MinusMinus,
        Token::NewSlot,       Token::Assign,        Token::Ampersand,
        Token::Caret,         Token::Pipe,          Token::Tilde,
        Token::ShiftRight,    Token::ShiftLeft,     Token::UnsignedShiftRight,
        Token::Question,      Token::Colon,         Token::DoubleColon,
        Token::Dot,           Token::Ellipsis,      Token::Comma,
        Token::Semicolon,     Token::LeftParen,     Token::RightParen,
        Token::LeftBracket,   Token::RightBracket,  Token::LeftBrace,
        Token::RightBrace,    Token::AttributeOpen, Token::AttributeClose,
    };
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(lexerTestKinds(r), expected);
    // Each operator's text lexes back to it.
    for (Token t : expected) {
        SCOPED_TRACE(sq::tokenText(t));
        // The way back also checks tokenText(): an entry out of step with the enum would give the
        // text of another operator, which would lex to another kind.
        const LexerTestResult one = lexerTestRun(std::string(sq::tokenText(t)));
        EXPECT_EQ(lexerTestKinds(one), std::vector<Token>{t});
    }
}

TEST(ScriptLexerTest, OperatorsWithoutSpaces) {
    struct Case {
        std::string source;
        std::vector<Token> kinds;
    };
    const Token id = Token::Identifier;
    const Token num = Token::Integer;
    // Operators are read from left to right, taking the longest one each time. "a---b" is
    // therefore "--" and "-", and "...." is an Ellipsis and a Dot. There is no token for "<<=", so
    // it splits into ShiftLeft and Assign.
    const Case cases[] = {
        {"a<-1", {id, Token::NewSlot, num}},
        {"a< -1", {id, Token::Less, Token::Minus, num}},
        {"a</b", {id, Token::AttributeOpen, id}},
        {"a/>b", {id, Token::AttributeClose, id}},
        {"a<<=b", {id, Token::ShiftLeft, Token::Assign, id}},
        {"a>>=b", {id, Token::ShiftRight, Token::Assign, id}},
        {"a>>>=b", {id, Token::UnsignedShiftRight, Token::Assign, id}},
        {"a>>>>b", {id, Token::UnsignedShiftRight, Token::Greater, id}},
        {"a&=b", {id, Token::Ampersand, Token::Assign, id}},
        {"a<=>b", {id, Token::LessEqual, Token::Greater, id}},
        {"a---b", {id, Token::MinusMinus, Token::Minus, id}},
        {"a+++b", {id, Token::PlusPlus, Token::Plus, id}},
        {"::a::b", {Token::DoubleColon, id, Token::DoubleColon, id}},
        {"a:::b", {id, Token::DoubleColon, Token::Colon, id}},
        {"f(...)", {id, Token::LeftParen, Token::Ellipsis, Token::RightParen}},
        {"a..b", {id, Token::Dot, Token::Dot, id}},
        {"....", {Token::Ellipsis, Token::Dot}},
        {"a!==b", {id, Token::NotEqual, Token::Assign, id}},
        {"a===b", {id, Token::EqualEqual, Token::Assign, id}},
        {"a|||b", {id, Token::OrOr, Token::Pipe, id}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const LexerTestResult r = lexerTestRun(c.source);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(lexerTestKinds(r), c.kinds);
    }
    // ".." gives two dots, each at its own column.
    const LexerTestResult dots = lexerTestRun("a..\nb");
    ASSERT_EQ(dots.tokens.size(), 4u);
    EXPECT_EQ(dots.tokens[1].column, 2);
    EXPECT_EQ(dots.tokens[2].column, 3);
    EXPECT_FALSE(dots.tokens[2].newline);
    EXPECT_TRUE(dots.tokens[3].newline);
    EXPECT_EQ(dots.tokens[3].line, 2);
}

TEST(ScriptLexerTest, KeywordsAndIdentifiers) {
    // Written out again instead of taken from the lexer's own table, so that a wrong pairing there
    // is noticed.
    const std::vector<std::pair<std::string, Token>> keywords = {
        {"break", Token::Break},
        {"case", Token::Case},
        {"catch", Token::Catch},
        {"class", Token::Class},
        {"clone", Token::Clone},
        {"constructor", Token::Constructor},
        {"const", Token::Const},
        {"continue", Token::Continue},
        {"default", Token::Default},
        {"delegate", Token::Delegate},
        {"delete", Token::Delete},
        {"do", Token::Do},
        {"else", Token::Else},
        {"enum", Token::Enum},
        {"extends", Token::Extends},
        {"false", Token::False},
        {"for", Token::For},
        {"foreach", Token::Foreach},
        {"function", Token::Function},
        {"if", Token::If},
        {"in", Token::In},
        {"instanceof", Token::Instanceof},
        {"local", Token::Local},
        {"null", Token::Null},
        {"parent", Token::Parent},
        {"resume", Token::Resume},
        {"return", Token::Return},
        {"static", Token::Static},
        {"switch", Token::Switch},
        {"this", Token::This},
        {"throw", Token::Throw},
        {"true", Token::True},
        {"try", Token::Try},
        {"typeof", Token::Typeof},
        {"vargc", Token::Vargc},
        {"vargv", Token::Vargv},
        {"while", Token::While},
        {"yield", Token::Yield},
    };
    for (const auto& [text, kind] : keywords) {
        SCOPED_TRACE(text);
        const LexerTestResult r = lexerTestRun(text);
        EXPECT_EQ(lexerTestKinds(r), std::vector<Token>{kind});
        // The lookup by text and the lookup by enum distance must agree; an entry placed out of
        // order fails here although it still lexes to the right kind.
        EXPECT_EQ(std::string(sq::tokenText(kind)), text);
    }
    // Near misses of keywords: other case ("NULL"), a keyword with more letters ("whiles") and one
    // cut short ("fo"). Names such as "base" and "__LINE__" get no kind of their own either.
    const char* identifiers[] = {"base",     "rawcall", "__LINE__",     "__FILE__",
                                 "Delegate", "NULL",    "whiles",       "fo",
                                 "_",        "_x1",     "constructors", "a9_Z"};
    for (const char* text : identifiers) {
        SCOPED_TRACE(text);
        const LexerTestResult r = lexerTestRun(std::string(text));
        ASSERT_EQ(lexerTestKinds(r), std::vector<Token>{Token::Identifier});
        EXPECT_EQ(r.tokens[0].text, text);
    }
    // Long enough to make the text buffer grow several times. The x after it is at 5000 + 1 + 1 =
    // 5002, so no column is lost on the way.
    const std::string longName(5000, 'q');
    const LexerTestResult r = lexerTestRun(longName + " x");
    ASSERT_EQ(r.tokens.size(), 2u);
    EXPECT_EQ(r.tokens[0].text, longName);
    EXPECT_EQ(r.tokens[1].column, 5002);
}

TEST(ScriptLexerTest, PositionsAndLineFeeds) {
    const std::string lf = "local x = 10\n\tfoo(x)\n\n  return \"s\"\n";
    const LexerTestResult r = lexerTestRun(lf);
    ASSERT_EQ(r.error, "");
    struct Expected {
        Token kind;
        int line;
        int column;
        bool newline;
    };
    const Expected expected[] = {
        {Token::Local, 1, 1, false},      {Token::Identifier, 1, 7, false},
        {Token::Assign, 1, 9, false},     {Token::Integer, 1, 11, false},
        {Token::Identifier, 2, 2, true},  {Token::LeftParen, 2, 5, false},
        {Token::Identifier, 2, 6, false}, {Token::RightParen, 2, 7, false},
        {Token::Return, 4, 3, true},      {Token::String, 4, 10, false},
    };
    ASSERT_EQ(r.tokens.size(), std::size(expected));
    for (std::size_t i = 0; i < r.tokens.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.tokens[i].kind, expected[i].kind);
        EXPECT_EQ(r.tokens[i].line, expected[i].line);
        EXPECT_EQ(r.tokens[i].column, expected[i].column);
        EXPECT_EQ(r.tokens[i].newline, expected[i].newline);
    }
    EXPECT_EQ(r.endLine, 5);
    EXPECT_EQ(r.endColumn, 1);

    // The same text with CR LF line ends: the same lines; a CR is one more column at a line end.
    std::string crlf;
    for (char c : lf) {
        // The extra CR goes in front of each line feed, behind the last token of its line, so the
        // columns of the tokens do not change.
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    const LexerTestResult w = lexerTestRun(crlf);
    // The sizes must match before the loop indexes both results with the same i.
    ASSERT_EQ(w.tokens.size(), r.tokens.size());
    for (std::size_t i = 0; i < r.tokens.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w.tokens[i].kind, r.tokens[i].kind);
        EXPECT_EQ(w.tokens[i].line, r.tokens[i].line);
        EXPECT_EQ(w.tokens[i].column, r.tokens[i].column);
        EXPECT_EQ(w.tokens[i].newline, r.tokens[i].newline);
    }
    EXPECT_EQ(w.endLine, 5);

    // White space: CR, tab, vertical tab, form feed, space; only the line feed starts a line.
    const LexerTestResult space = lexerTestRun("a\r\t\v\f b");
    ASSERT_EQ(space.tokens.size(), 2u);
    EXPECT_EQ(space.tokens[1].line, 1);
    // Five characters of white space and a control of its own kind each take one column: a is at
    // 1, the gap fills 2 to 6, and the b is at 7.
    EXPECT_EQ(space.tokens[1].column, 7);
    EXPECT_FALSE(space.tokens[1].newline);

    // With no text the first read already finds the end, and the position must still be 1:1.
    const LexerTestResult empty = lexerTestRun("");
    EXPECT_TRUE(empty.tokens.empty());
    EXPECT_EQ(empty.endLine, 1);
    EXPECT_EQ(empty.endColumn, 1);
}

TEST(ScriptLexerTest, ReaderValues) {
    // A NUL byte ends the text; nothing after it is seen.
    const LexerTestResult nul = lexerTestRun(std::string("a \0 $", 5));
    EXPECT_EQ(nul.error, "");
    EXPECT_EQ(lexerTestKinds(nul), std::vector<Token>{Token::Identifier});
    // The a and the space take columns 1 and 2, and the NUL at column 3 is where the text ends.
    // The explicit length above is what carries the NUL and the rest into the string.
    EXPECT_EQ(nul.endColumn, 3);

    // Values above 255 are their low 8 bits and never end the text, even when those bits are 0.
    const LexerTestResult wide =
        lexerTestRun(std::vector<int>{'"', 0x141, 0x100, 0x1E9, '"', ' ', 0x178, '=', 0x131});
    ASSERT_EQ(wide.error, "");
    // The low bytes spell a string of three bytes, then x, = and 1. The 0x100 inside the quotes is
    // stored as a NUL byte and does not cut the string short.
    ASSERT_EQ(wide.tokens.size(), 4u);
    EXPECT_EQ(wide.tokens[0].text, std::string("A\0\xE9", 3));
    EXPECT_EQ(wide.tokens[1].text, "x");
    EXPECT_EQ(wide.tokens[1].column, 7);
    EXPECT_EQ(wide.tokens[3].integer, 1);

    // Outside a string the byte 0 begins no token, so 0x200 is an error at column 2 and the b is
    // not reached.
    const LexerTestResult wideNul = lexerTestRun(std::vector<int>{'a', 0x200, 'b'});
    EXPECT_EQ(wideNul.error, "unexpected character");
    EXPECT_EQ(wideNul.errorColumn, 2);

    // A negative answer ends the text like 0.
    const LexerTestResult negative = lexerTestRun(std::vector<int>{'a', -1, '$'});
    EXPECT_EQ(negative.error, "");
    EXPECT_EQ(lexerTestKinds(negative), std::vector<Token>{Token::Identifier});
}

// Fails every request once `allowed` requests have been answered.
struct LexerTestFailing {
    std::size_t allowed = 0;
    // Counts refused requests as well, and is shared by allocation and reallocation, so one limit
    // covers both.
    std::size_t calls = 0;
};

void* lexerTestAllocate(void* user, std::size_t size) {
    auto* f = static_cast<LexerTestFailing*>(user);
    return f->calls++ < f->allowed ? std::malloc(size) : nullptr;
}

// A refusal must leave the old block alone, as realloc does when it fails; the block stays with
// its owner, who still has to free it.
void* lexerTestReallocate(void* user, void* block, std::size_t, std::size_t size) {
    auto* f = static_cast<LexerTestFailing*>(user);
    return f->calls++ < f->allowed ? std::realloc(block, size) : nullptr;
}

void lexerTestFree(void*, void* block, std::size_t) { std::free(block); }

TEST(ScriptLexerTest, OutOfMemoryIsAnErrorWithoutLeak) {
    // Eight tokens: local, name, =, the string, +, 1.5, + and the long identifier. The 300 and 100
    // characters are there to make the text buffer ask for memory more than once.
    const std::string text = "local name = \"" + std::string(300, 's') + "\" + 1.5 + " +
                             std::string(100, 'i') + " // end";
    std::size_t needed = 0;
    // Starts with no request allowed and permits one more each round, so every request of the scan
    // gets its turn to be the first that fails. The loop ends with the round that needs no
    // refusal.
    for (std::size_t allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        LexerTestFailing failing{allowed, 0};
        // Built anew for each round, so neither the count nor the bytes of an earlier failure
        // carry over.
        sq::Memory memory(
            sq::Allocator{&failing, lexerTestAllocate, lexerTestReallocate, lexerTestFree});
        LexerTestSource source;
        for (char c : text) source.chars.push_back(static_cast<unsigned char>(c));
        bool failed = false;
        {
            sq::Lexer lexer(memory, lexerTestRead, &source);
            std::size_t tokens = 0;
            for (;;) {
                const Token t = lexer.next();
                if (t == Token::End) break;
                if (t == Token::Error) {
                    EXPECT_STREQ(lexer.error().message, "out of memory");
                    EXPECT_EQ(lexer.error().line, 1);
                    failed = true;
                    break;
                }
                ++tokens;
            }
            if (!failed) {
                // The round without a failure must give the full result, so that a token lost
                // quietly does not pass as success.
                EXPECT_EQ(tokens, 8u);
            }
        }
        // Checked after failed rounds as well: what had been allocated before the refusal must
        // have been returned.
        EXPECT_EQ(memory.outstandingBytes(), 0u);
        if (!failed) {
            needed = allowed;
            break;
        }
        // Keeps the test from running forever if the scan were to fail however much is allowed.
        ASSERT_LT(allowed, 100u);
    }
    // At least one round must have failed; otherwise the lexer asked for no memory and the test
    // showed nothing.
    EXPECT_GT(needed, 0u);
}

// Besides the words for value kinds, this picks the edges of the tables: Break and Yield are the
// first and last keyword, AttributeClose is the last operator. A table too short or shifted shows
// up there.
TEST(ScriptLexerTest, TokenTextNamesValueKinds) {
    EXPECT_STREQ(sq::tokenText(Token::Identifier), "identifier");
    EXPECT_STREQ(sq::tokenText(Token::String), "string");
    EXPECT_STREQ(sq::tokenText(Token::End), "end of input");
    EXPECT_STREQ(sq::tokenText(Token::RightParen), ")");
    EXPECT_STREQ(sq::tokenText(Token::AttributeClose), "/>");
    EXPECT_STREQ(sq::tokenText(Token::Break), "break");
    EXPECT_STREQ(sq::tokenText(Token::Yield), "yield");
}

}  // namespace
}  // namespace script_lexer_test
