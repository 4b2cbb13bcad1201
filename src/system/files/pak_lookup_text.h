// Text steps of the pak look-up a word at a time: converting a plain name's part and hashing
// keys. Private to the pak archive.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantor::pak_text {

// Copies the part to out with every '/' made '\'. False (out partly written) when a byte is
// not printable ASCII (below 0x20 or from 0x80 on) or a component is empty, "." or ".."; a
// trailing separator is allowed. *seen tells whether the converted part holds the byte 'watch'.
bool convertPart(const char* part, std::size_t length, char* out, char watch, bool* seen);

// The hash of the name index; every byte counts.
std::uint64_t hashKey(const char* text, std::size_t length);

}  // namespace vantor::pak_text
