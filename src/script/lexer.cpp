// The script lexer: characters from a reader to tokens, values and positions.
#include "lexer.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

namespace sq {

namespace {

// Turns the reader's characters into tokens one at a time, with a single character of lookahead in
// m_current. next() resets the values and calls scan(), which skips white space and comments,
// records the token's position and picks a scanner by the first character. The scanners consume
// input through advance(), collect bytes in m_text through pushText() and close them with
// finishText(). Failures go through fail(), so a helper that answers false has already stored
// message and position. tokenText() goes the other way, from kind to text, by indexing the two
// tables below.
struct LexerKeyword {
    const char* text;
    Token token;
};

// Entries stand in the order of the Token enum from Break to Yield, because tokenText() indexes
// this table by the distance from Token::Break. A new keyword must go to the same place in both
// lists, or the names of the keywords after it shift.
constexpr LexerKeyword kLexerKeywords[] = {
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

// Same rule as for the keywords: entry 0 belongs to Token::Not and the rest follow the enum, so
// Token::NotEqual, one further on, finds "!=". scan() does not read this table; it spells out the
// operators itself.
constexpr const char* kLexerOperatorTexts[] = {
    "!", "!=", "||", "==", "&&",  "<=", ">=", "<", ">", "+", "+=", "-", "-=", "*",  "*=",
    "/", "/=", "%",  "%=", "++",  "--", "<-", "=", "&", "^", "|",  "~", ">>", "<<", ">>>",
    "?", ":",  "::", ".",  "...", ",",  ";",  "(", ")", "[", "]",  "{", "}",  "</", "/>",
};

// A static array, since LexerError keeps only the pointer to its message.
constexpr const char kLexerOutOfMemory[] = "out of memory";

// These tests take an int so that the end mark -1 can be passed straight in; it fails all of them,
// which is what ends the scanning loops at the end of the text.
bool lexerIsDigit(int c) { return c >= '0' && c <= '9'; }
bool lexerIsOctal(int c) { return c >= '0' && c <= '7'; }
// ASCII letters and the underscore only, whatever the locale; a byte of 0x80 or more cannot be
// part of an identifier.
bool lexerIsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
// Answers 0 to 15, or -1 for anything else, so callers use "< 0" as the test for "not a hex
// digit".
int lexerHexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The float of a literal "digits.digits[e[+-]digits]": nearest double, then nearest float.
float lexerParseFloat(const char* text, std::size_t size) {
    double value = 0.0;
    const std::from_chars_result r =
        std::from_chars(text, text + size, value, std::chars_format::general);
    // On result_out_of_range from_chars leaves value untouched, so the 0.0 there does not tell too
    // large from too small. The digit count further down decides that.
    if (r.ec != std::errc::result_out_of_range) {
        // Round to nearest float without an out-of-range conversion: from half an ulp above the
        // largest float on, the nearest is infinity.
        if (value >= 0x1.ffffffp127) return std::numeric_limits<float>::infinity();
        // Values between the largest float and the half-ulp limit still round down to the largest
        // float, for example 3.4028235e38. They are answered here because converting a double
        // outside the float range is undefined.
        if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::max();
        return static_cast<float>(value);
    }
    // Out of the double range: huge (infinity) when the value is at least 1, else tiny (zero).
    std::size_t i = 0;
    // "123456." gives 6. "0.000001" gives -5: the five zeros after the point each take one off
    // before the 1 is met.
    long long magnitude = 0;  // the value lies in [10^(magnitude-1), 10^magnitude)
    bool nonZero = false;
    bool fraction = false;
    // Stops at a lower-case 'e' only; scanNumber() stores that letter for 'E' too.
    for (; i < size && text[i] != 'e'; ++i) {
        if (text[i] == '.') {
            fraction = true;
        } else if (!fraction) {
            // Leading zeros of the integer part add nothing to the magnitude; from the first other
            // digit on, zeros count as well.
            if (nonZero || text[i] != '0') {
                nonZero = true;
                ++magnitude;
            }
        } else if (!nonZero) {
            if (text[i] != '0') {
                nonZero = true;
            } else {
                --magnitude;
            }
        }
    }
    // A zero stays zero whatever its exponent. Without this line "0.e99999" would reach the last
    // line with 0 + 99999 and come out as infinity.
    if (!nonZero) return 0.0f;
    long long exponent = 0;
    if (i < size) {
        ++i;
        bool negative = false;
        if (i < size && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        for (; i < size; ++i) {
            // Further digits are dropped once the exponent has reached 1000000000. It therefore
            // stays below 10^10 and cannot overflow, while its sign and hugeness, which are all
            // that matter here, are kept.
            if (exponent < 1000000000) exponent = exponent * 10 + (text[i] - '0');
        }
        if (negative) exponent = -exponent;
    }
    // A sum above 0 means the value is at least 1. "123456.e99999999999" has 6 plus a huge
    // exponent and gives infinity; "0.000001e-400" has -5 - 400 and gives zero.
    return magnitude + exponent > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
}

}  // namespace

// The value kinds, End and Error have no entry in the tables and are answered by the switch. What
// is left is a keyword or an operator, told apart by its place before or after Token::Not. The
// answers are string constants, so they need no release.
const char* tokenText(Token token) {
    switch (token) {
        case Token::End:
            return "end of input";
        case Token::Error:
            return "error";
        case Token::Identifier:
            return "identifier";
        case Token::Integer:
            return "integer";
        case Token::Float:
            return "float";
        case Token::String:
            return "string";
        default:
            break;
    }
    const int index = static_cast<int>(token);
    const int firstKeyword = static_cast<int>(Token::Break);
    const int firstOperator = static_cast<int>(Token::Not);
    if (index < firstOperator) return kLexerKeywords[index - firstKeyword].text;
    return kLexerOperatorTexts[index - firstOperator];
}

// The reader is called from here already, so it and its user data must be ready before the lexer
// is built.
Lexer::Lexer(Memory& memory, Reader reader, void* user)
    : m_reader(reader), m_user(user), m_text(memory) {
    m_current = -2;  // nothing read yet: the first advance() keeps the position at 1:1
    advance();
}

// Steps over the current character: the position moves according to the character being left, then
// the next one is read. A line feed thus belongs to the line it ends, and the character after it
// is at column 1.
void Lexer::advance() {
    // Once the end is reached the reader is not called again and the position stays put.
    if (m_current == -1) return;
    // The counters stop at their maximum rather than overflow on endless input.
    if (m_current == '\n') {
        if (m_line < std::numeric_limits<int>::max()) ++m_line;
        m_column = 1;
    } else if (m_current != -2 && m_column < std::numeric_limits<int>::max()) {
        ++m_column;
    }
    // A null reader acts as an empty text.
    const int c = m_reader != nullptr ? m_reader(m_user) : 0;
    // The end test comes before the mask: 0x200 becomes the byte 0, an ordinary character, while a
    // plain 0 ends the text. Bytes are kept as 0 to 255, so 0xFF is not confused with the end mark
    // -1.
    m_current = c <= 0 ? -1 : (c & 0xFF);
}

// Answers Token::Error so that a scanner can return the call directly. The message pointer is
// stored as it is and must stay valid as long as the lexer. Clearing m_textSize makes text()
// answer "" instead of a half-collected token.
Token Lexer::fail(const char* message, int line, int column) {
    m_error.message = message;
    m_error.line = line;
    m_error.column = column;
    m_token = Token::Error;
    m_textSize = 0;
    return m_token;
}

// False means that fail() has already recorded the error; the caller only has to stop.
bool Lexer::pushText(char c) {
    if (!m_text.push(c)) {
        fail(kLexerOutOfMemory, m_line, m_column);
        return false;
    }
    return true;
}

// The size is taken before the NUL goes in, so textSize() leaves it out. Call it once, after the
// token's last pushText(). Numbers skip it, which leaves m_textSize at 0 and text() at "".
bool Lexer::finishText() {
    m_textSize = m_text.size();
    if (!m_text.push('\0')) {
        m_textSize = 0;
        fail(kLexerOutOfMemory, m_line, m_column);
        return false;
    }
    return true;
}

Token Lexer::next() {
    if (m_token == Token::Error) return m_token;
    // m_token starts out as End, so without m_started the first call would answer End before
    // scanning anything.
    if (m_started && m_token == Token::End) return m_token;
    m_started = true;
    m_text.clear();
    m_textSize = 0;
    m_integer = 0;
    m_real = 0.0f;
    // The second dot of a ".." was consumed together with the first, so it is answered from the
    // saved position without touching the input. Nothing can lie between the two dots, hence no
    // newline.
    if (m_pendingDot) {
        m_pendingDot = false;
        m_newlineBefore = false;
        m_tokenLine = m_pendingLine;
        m_tokenColumn = m_pendingColumn;
        m_token = Token::Dot;
        return m_token;
    }
    m_newlineBefore = false;
    m_token = scan();
    return m_token;
}

bool Lexer::skipBlockComment() {
    // At the '*' of "/*".
    advance();
    for (;;) {
        if (m_current == -1) {
            fail("missing \"*/\" in comment", m_line, m_column);
            return false;
        }
        // A comment that spans lines separates tokens like a line break does, so it sets the flag
        // that newlineBefore() answers.
        if (m_current == '\n') m_newlineBefore = true;
        if (m_current == '*') {
            advance();
            if (m_current == '/') {
                advance();
                return true;
            }
            continue;
        }
        advance();
    }
}

// A "continue" inside the switches restarts this loop, so any mix of white space and comments is
// passed before a token is answered.
Token Lexer::scan() {
    for (;;) {
        // White space and comments.
        switch (m_current) {
            case '\n':
                m_newlineBefore = true;
                advance();
                continue;
            case ' ':
            case '\t':
            case '\r':
            case '\v':
            case '\f':
                advance();
                continue;
            default:
                break;
        }
        // Taken anew after each comment. When the text ends here, this is the position that line()
        // and column() give for End.
        m_tokenLine = m_line;
        m_tokenColumn = m_column;
        const int c = m_current;
        if (c == -1) return Token::End;
        // Identifiers and numbers are scanned with their first character still current; the other
        // scanners are entered after it has been consumed.
        if (lexerIsLetter(c)) return scanIdentifier();
        if (lexerIsDigit(c)) return scanNumber();
        // From here on c is the first character and m_current the second, so the cases below can
        // test for longer operators before settling for the short one.
        advance();
        switch (c) {
            case '/':
                if (m_current == '*') {
                    if (!skipBlockComment()) return Token::Error;
                    continue;
                }
                if (m_current == '/') {
                    while (m_current != '\n' && m_current != -1) advance();
                    // The line feed is left in place for the top of the loop, which then sets
                    // m_newlineBefore.
                    continue;
                }
                if (m_current == '=') {
                    advance();
                    return Token::SlashAssign;
                }
                if (m_current == '>') {
                    advance();
                    return Token::AttributeClose;
                }
                return Token::Slash;
            case '!':
                if (m_current == '=') {
                    advance();
                    return Token::NotEqual;
                }
                return Token::Not;
            case '|':
                if (m_current == '|') {
                    advance();
                    return Token::OrOr;
                }
                return Token::Pipe;
            case '&':
                if (m_current == '&') {
                    advance();
                    return Token::AndAnd;
                }
                return Token::Ampersand;
            case '=':
                if (m_current == '=') {
                    advance();
                    return Token::EqualEqual;
                }
                return Token::Assign;
            // The longer form wins regardless of meaning: "a<-1" is a NewSlot and 1, and a space
            // is needed to get Less and Minus.
            case '<':
                switch (m_current) {
                    case '=':
                        advance();
                        return Token::LessEqual;
                    case '-':
                        advance();
                        return Token::NewSlot;
                    case '<':
                        advance();
                        return Token::ShiftLeft;
                    case '/':
                        advance();
                        return Token::AttributeOpen;
                    default:
                        return Token::Less;
                }
            case '>':
                if (m_current == '=') {
                    advance();
                    return Token::GreaterEqual;
                }
                if (m_current == '>') {
                    advance();
                    if (m_current == '>') {
                        advance();
                        return Token::UnsignedShiftRight;
                    }
                    return Token::ShiftRight;
                }
                return Token::Greater;
            case '+':
                if (m_current == '+') {
                    advance();
                    return Token::PlusPlus;
                }
                if (m_current == '=') {
                    advance();
                    return Token::PlusAssign;
                }
                return Token::Plus;
            case '-':
                if (m_current == '-') {
                    advance();
                    return Token::MinusMinus;
                }
                if (m_current == '=') {
                    advance();
                    return Token::MinusAssign;
                }
                return Token::Minus;
            case '*':
                if (m_current == '=') {
                    advance();
                    return Token::StarAssign;
                }
                return Token::Star;
            case '%':
                if (m_current == '=') {
                    advance();
                    return Token::PercentAssign;
                }
                return Token::Percent;
            case ':':
                if (m_current == ':') {
                    advance();
                    return Token::DoubleColon;
                }
                return Token::Colon;
            case '.':
                if (m_current == '.') {
                    // Saved before advance() moves on. If no third dot follows, the second cannot
                    // be put back into the reader, so it is kept for the next call of next():
                    // "a..b" answers a Dot at column 2 and then one at column 3.
                    const int secondLine = m_line;
                    const int secondColumn = m_column;
                    advance();
                    if (m_current == '.') {
                        advance();
                        return Token::Ellipsis;
                    }
                    m_pendingDot = true;
                    m_pendingLine = secondLine;
                    m_pendingColumn = secondColumn;
                }
                return Token::Dot;
            case '^':
                return Token::Caret;
            case '~':
                return Token::Tilde;
            case '?':
                return Token::Question;
            case ',':
                return Token::Comma;
            case ';':
                return Token::Semicolon;
            case '(':
                return Token::LeftParen;
            case ')':
                return Token::RightParen;
            case '[':
                return Token::LeftBracket;
            case ']':
                return Token::RightBracket;
            case '{':
                return Token::LeftBrace;
            case '}':
                return Token::RightBrace;
            case '"':
                return scanString(false);
            case '\'':
                return scanCharacter();
            case '@':
                if (m_current == '"') {
                    advance();
                    return scanString(true);
                }
                // An '@' without a quote right after it ends at the error below, reported at the
                // '@' itself.
                break;
            default:
                break;
        }
        return fail("unexpected character", m_tokenLine, m_tokenColumn);
    }
}

Token Lexer::scanIdentifier() {
    while (lexerIsLetter(m_current) || lexerIsDigit(m_current)) {
        if (!pushText(static_cast<char>(m_current))) return Token::Error;
        advance();
    }
    if (!finishText()) return Token::Error;
    for (const LexerKeyword& keyword : kLexerKeywords) {
        // The lengths are compared first, so "constructors" does not match "constructor" and
        // memcmp stays within the keyword. Case counts: "NULL" is an identifier. Keywords keep
        // their bytes in text() too.
        if (std::strlen(keyword.text) == m_textSize &&
            std::memcmp(keyword.text, m_text.data(), m_textSize) == 0) {
            return keyword.token;
        }
    }
    return Token::Identifier;
}

Token Lexer::scanNumber() {
    const int first = m_current;
    advance();
    if (first == '0' && (m_current == 'x' || m_current == 'X')) {
        advance();
        if (lexerHexValue(m_current) < 0) return fail("expected hex number", m_line, m_column);
        std::uint32_t value = 0;
        while (lexerHexValue(m_current) >= 0) {
            // Digits beyond 32 bits push the upper ones out: 0x123456789 leaves 0x23456789. The
            // unsigned type makes that shift well defined, and 0xFFFFFFFF then becomes -1.
            value = (value << 4) | static_cast<std::uint32_t>(lexerHexValue(m_current));
            advance();
        }
        m_integer = static_cast<std::int32_t>(value);
        return Token::Integer;
    }
    // Only a zero with another digit after it starts an octal number; "0" and "0." take the
    // decimal path. 0753 is 7*64 + 5*8 + 3 = 491.
    if (first == '0' && lexerIsDigit(m_current)) {
        std::uint32_t value = 0;
        while (lexerIsDigit(m_current)) {
            if (!lexerIsOctal(m_current)) return fail("invalid octal number", m_line, m_column);
            value = (value << 3) | static_cast<std::uint32_t>(m_current - '0');
            advance();
        }
        m_integer = static_cast<std::int32_t>(value);
        return Token::Integer;
    }

    // Decimal integer, or a float when a '.' follows the digits. The text is kept for the float.
    if (!pushText(static_cast<char>(first))) return Token::Error;
    std::int64_t value = first - '0';
    while (lexerIsDigit(m_current)) {
        value = value * 10 + (m_current - '0');
        // Decimal numbers clamp where hex and octal wrap. The clamp at each digit also keeps the
        // 64-bit product from overflowing. The text still receives every digit, so a long float
        // loses nothing by it.
        if (value > std::numeric_limits<std::int32_t>::max()) {
            value = std::numeric_limits<std::int32_t>::max();
        }
        if (!pushText(static_cast<char>(m_current))) return Token::Error;
        advance();
    }
    // An exponent is accepted only after a '.', so "1e6" fails at the 'e' while "1.e6" is a float.
    if (m_current == 'e' || m_current == 'E') {
        return fail("invalid numeric format", m_line, m_column);
    }
    if (m_current != '.') {
        m_integer = static_cast<std::int32_t>(value);
        return Token::Integer;
    }
    if (!pushText('.')) return Token::Error;
    advance();
    while (lexerIsDigit(m_current)) {
        if (!pushText(static_cast<char>(m_current))) return Token::Error;
        advance();
    }
    if (m_current == 'e' || m_current == 'E') {
        if (!pushText('e')) return Token::Error;
        advance();
        if (m_current == '+' || m_current == '-') {
            if (!pushText(static_cast<char>(m_current))) return Token::Error;
            advance();
        }
        if (!lexerIsDigit(m_current)) return fail("invalid numeric format", m_line, m_column);
        while (lexerIsDigit(m_current)) {
            if (!pushText(static_cast<char>(m_current))) return Token::Error;
            advance();
        }
    }
    // A second '.' fails here, so "1..2" is not read as two numbers. Any other character simply
    // ends the literal: "1.5x" is a float and an identifier.
    if (m_current == '.') return fail("invalid numeric format", m_line, m_column);
    m_real = lexerParseFloat(m_text.data(), m_text.size());
    m_text.clear();
    return Token::Float;
}

Token Lexer::scanString(bool verbatim) {
    // Just past the opening delimiter.
    for (;;) {
        if (m_current == -1) return fail("unfinished string", m_line, m_column);
        const char c = static_cast<char>(m_current);
        if (verbatim) {
            // In a verbatim string only the quote is special. After one quote a second is looked
            // for: @"a""b" stores a single quote between a and b, and the advance() below then
            // passes the second.
            if (c == '"') {
                advance();
                if (m_current != '"') break;  // "" stands for one "
            }
            if (!pushText(c)) return Token::Error;
            advance();
            continue;
        }
        // Only the line feed is refused; a carriage return is stored like any other byte.
        if (c == '\n') return fail("newline in a constant", m_line, m_column);
        if (c == '"') {
            advance();
            break;
        }
        if (c != '\\') {
            if (!pushText(c)) return Token::Error;
            advance();
            continue;
        }
        advance();
        char escaped = 0;
        if (!readEscape(escaped)) return Token::Error;
        if (!pushText(escaped)) return Token::Error;
    }
    if (!finishText()) return Token::Error;
    return Token::String;
}

// On success the whole escape is consumed and m_current is the character after it. On failure the
// error has been recorded and out must not be used.
bool Lexer::readEscape(char& out) {
    // At the character after the backslash.
    switch (m_current) {
        case 't':
            out = '\t';
            break;
        case 'a':
            out = '\a';
            break;
        case 'b':
            out = '\b';
            break;
        case 'n':
            out = '\n';
            break;
        case 'r':
            out = '\r';
            break;
        case 'v':
            out = '\v';
            break;
        case 'f':
            out = '\f';
            break;
        // Takes one character, so digits after "\0" are ordinary text and not an octal code.
        case '0':
            out = '\0';
            break;
        case '\\':
            out = '\\';
            break;
        case '"':
            out = '"';
            break;
        case '\'':
            out = '\'';
            break;
        case 'x': {
            advance();
            if (lexerHexValue(m_current) < 0) {
                fail("hexadecimal number expected", m_line, m_column);
                return false;
            }
            unsigned value = 0;
            // At most four digits are taken and the low byte is kept: "\x4142" gives 0x42, and in
            // "\x41424" the last 4 is plain text.
            for (int digits = 0; digits < 4 && lexerHexValue(m_current) >= 0; ++digits) {
                value = (value << 4) | static_cast<unsigned>(lexerHexValue(m_current));
                advance();
            }
            out = static_cast<char>(value & 0xFF);
            return true;
        }
        case -1:
            fail("unfinished string", m_line, m_column);
            return false;
        default:
            fail("unrecognised escaper char", m_line, m_column);
            return false;
    }
    advance();
    return true;
}

Token Lexer::scanCharacter() {
    // Just past the opening quote. A second character fails at once, at its position.
    bool haveOne = false;
    for (;;) {
        if (m_current == -1) return fail("unfinished string", m_line, m_column);
        if (m_current == '\n') return fail("newline in a constant", m_line, m_column);
        if (m_current == '\'') break;
        if (haveOne) return fail("constant too long", m_line, m_column);
        char c = static_cast<char>(m_current);
        advance();
        if (c == '\\' && !readEscape(c)) return Token::Error;
        // The byte is read as signed: '\xE9' is 233 - 256 = -23.
        m_integer = static_cast<std::int8_t>(static_cast<unsigned char>(c));
        haveOne = true;
    }
    if (!haveOne) return fail("empty constant", m_line, m_column);
    advance();
    return Token::Integer;
}

}  // namespace sq
