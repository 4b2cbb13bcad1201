// Code page 932 to UTF-8 for text layout: one table of every byte and byte pair, made once from
// the program's own conversion, so that a layout converts in one pass into storage it keeps.
#pragma once

#include <string>

namespace vantor {

// Converts a zero-terminated code page 932 text into out, reusing out's storage. The answer is
// always shiftJisToUtf8's: the empty string for invalid input or null. The table is made at
// the first call, from any thread.
void jtextShiftJisToUtf8(const char* text, std::string& out);

}  // namespace vantor
