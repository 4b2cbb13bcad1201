// The script lexer: turns the characters of a reader into tokens with their values and positions.
//
// A reader returns the next character, 0 at the end of the text; a value above 255 stands for its
// low 8 bits (a negative value also ends the text). Lines and columns count from 1; every byte
// advances the column, a line feed starts the next line. The first error ends the scan: next()
// answers Token::Error from then on and error() tells the message and where it was found.
//
// String and identifier bytes live in a buffer from the lexer's Memory and stay valid until the
// next call of next(). One lexer is used by one thread at a time; it holds no shared state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "memory.h"

namespace sq {

// Next character of the source, 0 at the end.
using Reader = int (*)(void* user);

enum class Token : std::uint8_t {
    End,         // end of the text
    Error,       // the scan failed; see Lexer::error()
    Identifier,  // text() is the name
    Integer,     // integer()
    Float,       // real()
    String,      // text() / textSize(): the bytes of "..." or @"...", NUL bytes included

    // Keywords.
    Break,
    Case,
    Catch,
    Class,
    Clone,
    Constructor,
    Const,
    Continue,
    Default,
    Delegate,
    Delete,
    Do,
    Else,
    Enum,
    Extends,
    False,
    For,
    Foreach,
    Function,
    If,
    In,
    Instanceof,
    Local,
    Null,
    Parent,
    Resume,
    Return,
    Static,
    Switch,
    This,
    Throw,
    True,
    Try,
    Typeof,
    Vargc,
    Vargv,
    While,
    Yield,

    // Operators and punctuation.
    Not,                 // !
    NotEqual,            // !=
    OrOr,                // ||
    EqualEqual,          // ==
    AndAnd,              // &&
    LessEqual,           // <=
    GreaterEqual,        // >=
    Less,                // <
    Greater,             // >
    Plus,                // +
    PlusAssign,          // +=
    Minus,               // -
    MinusAssign,         // -=
    Star,                // *
    StarAssign,          // *=
    Slash,               // /
    SlashAssign,         // /=
    Percent,             // %
    PercentAssign,       // %=
    PlusPlus,            // ++
    MinusMinus,          // --
    NewSlot,             // <-
    Assign,              // =
    Ampersand,           // &
    Caret,               // ^
    Pipe,                // |
    Tilde,               // ~
    ShiftRight,          // >>
    ShiftLeft,           // <<
    UnsignedShiftRight,  // >>>
    Question,            // ?
    Colon,               // :
    DoubleColon,         // ::
    Dot,                 // .
    Ellipsis,            // ...
    Comma,               // ,
    Semicolon,           // ;
    LeftParen,           // (
    RightParen,          // )
    LeftBracket,         // [
    RightBracket,        // ]
    LeftBrace,           // {
    RightBrace,          // }
    AttributeOpen,       // </
    AttributeClose,      // />
};

// The token as written in source ("while", "<-", ")"); for the value kinds a word: "identifier",
// "integer", "float", "string", "end of input", "error".
const char* tokenText(Token token);

struct LexerError {
    const char* message = nullptr;  // static text; null while there is no error
    int line = 0;
    int column = 0;
};

class Lexer {
public:
    // Reads the first character at once; the first next() answers the first token.
    Lexer(Memory& memory, Reader reader, void* user);
    Lexer(const Lexer&) = delete;
    Lexer& operator=(const Lexer&) = delete;

    // Scans the next token and answers its kind (also token()). After End or Error it answers the
    // same again.
    Token next();

    Token token() const { return m_token; }
    // Position of the current token's first character; for End, where the next character would
    // have been.
    int line() const { return m_tokenLine; }
    int column() const { return m_tokenColumn; }
    // A line feed (in white space or a comment) came between the previous token and this one.
    bool newlineBefore() const { return m_newlineBefore; }

    std::int32_t integer() const { return m_integer; }
    float real() const { return m_real; }
    // Identifier, keyword or string bytes, followed by a NUL that textSize() does not count; ""
    // for the other kinds.
    const char* text() const { return m_textSize > 0 ? m_text.data() : ""; }
    std::size_t textSize() const { return m_textSize; }

    const LexerError& error() const { return m_error; }

private:
    void advance();
    Token fail(const char* message, int line, int column);
    Token scan();
    Token scanIdentifier();
    Token scanNumber();
    Token scanString(bool verbatim);
    Token scanCharacter();
    bool readEscape(char& out);
    bool skipBlockComment();
    bool pushText(char c);
    bool finishText();

    Reader m_reader;
    void* m_user;
    int m_current = -1;  // the character at (m_line, m_column), -1 at the end
    int m_line = 1;
    int m_column = 1;

    Token m_token = Token::End;
    bool m_started = false;
    int m_tokenLine = 1;
    int m_tokenColumn = 1;
    bool m_newlineBefore = false;
    bool m_pendingDot = false;  // ".." gives two dots; the second waits here
    int m_pendingLine = 0;
    int m_pendingColumn = 0;

    std::int32_t m_integer = 0;
    float m_real = 0.0f;
    Vector<char> m_text;
    std::size_t m_textSize = 0;

    LexerError m_error;
};

}  // namespace sq
