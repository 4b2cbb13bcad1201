// A string with a few UTF-8 operations: counting characters and reading the sequence length of
// a lead byte. Lead bytes below 0xC0 count 1, 0xC0..0xDF 2, 0xE0..0xEF 3, 0xF0..0xF7 4,
// 0xF8..0xFB 5 and 0xFC..0xFF 6.
#pragma once

#include <cstddef>
#include <string>

class StringUtf8 {
public:
    StringUtf8();
    explicit StringUtf8(const char* text);
    virtual ~StringUtf8() = default;

    // Sequence length of a lead byte; 0 for a zero byte.
    static std::size_t sequenceLength(unsigned char lead);

    // Characters up to the first zero byte, stepping by each lead byte's sequence length;
    // byteLength (when given) receives the bytes stepped over. A sequence cut by the end counts
    // as one character and stops there (never read past the string).
    std::size_t countChars(std::size_t* byteLength = nullptr) const;
    // Sequence length of the lead byte at that index; 0 for a zero byte or past the end.
    std::size_t charLengthAt(std::size_t index) const;
    // Empty for a null or empty text, else the text converted from code page 932 (a text that
    // does not convert gives the empty string).
    void assignFromShiftJis(const char* text);

    const std::string& str() const { return m_text; }
    const char* c_str() const { return m_text.c_str(); }

private:
    std::string m_text;
};
