// Text helpers: code-page conversion, bounded formatting, comparison, length and in-place edits.
//
// Strings are zero-terminated bytes. compareStrings and stringLength take a 16-byte path when
// the stored processor description offers SSE4.2 (byte paths otherwise, and when no
// description exists); both paths answer the same and never read outside the memory that
// holds the string. Every function may be called from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Formats into a 512-byte buffer; a longer result is cut to its first 511 characters.
std::string format_string(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace vantor {

// Code page 932 -> UTF-8 and back, through UTF-16, without length limit. Invalid input
// answers the empty string.
std::string shiftJisToUtf8(const char* text);
std::string utf8ToShiftJis(const char* text);
// The system code page -> UTF-8 through buffers of 2048 UTF-16 units and 2048 bytes; input
// too long for them, or invalid, answers the empty string.
std::string ansiToUtf8(const char* text);
// A copy of code page 932 text with each one-byte digit, ".", "+" and "-" in its full-width
// code page 932 form. Two-byte characters (lead bytes 0x81..0x9F and 0xE0..0xFC) are stepped
// whole and kept, as are the other one-byte characters and half-width katakana; a lead byte
// that ends the text is kept as it stands.
std::string toFullWidthDigits(std::string_view text);

// Bounded formatting into the caller's buffer (always terminated); answers vsnprintf's count,
// which is 256 / 260 or more when the text was cut.
int formatToBuffer256(char (&buffer)[256], const char* format, ...)
    __attribute__((format(printf, 2, 3)));
int formatToPathBuffer(char (&buffer)[260], const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// -1, 0 or 1 as a sorts below, equal to or above b, bytes compared as unsigned values.
int compareStrings(const char* a, const char* b);
// Bytes before the terminator.
std::size_t stringLength(const char* s);

// In place, inside a buffer of bufferSize bytes: replaces each occurrence of a non-empty
// pattern, searching on after each inserted replacement. An occurrence whose replacement would
// not fit (text and terminator beyond bufferSize) is left and replacing stops there. A buffer
// with no terminator inside bufferSize is left alone. Answers buffer.
char* replaceAll(char* buffer, std::size_t bufferSize, const char* pattern,
                 const char* replacement);
// Moves the string with its terminator n bytes towards the end (the caller has the room);
// answers s + n.
char* insertGap(char* s, std::size_t n);
// Turns the C locale's lower-case letters upper case; -1 for null, else 0.
int toUpperInPlace(char* s);

namespace detail {
// The two paths behind compareStrings and stringLength; the 16-byte ones need SSE4.2.
int compareStringsBytes(const char* a, const char* b);
int compareStringsSse42(const char* a, const char* b);
std::size_t stringLengthBytes(const char* s);
std::size_t stringLengthSse42(const char* s);
// True when the public functions take the 16-byte paths.
bool usesSse42();
}  // namespace detail

}  // namespace vantor
