// The table paths of the code page conversions (private to them): code page 932 decoded from a
// table read once from iconv, and UTF-16 encoded as UTF-8 directly. Each answers exactly as
// iconv would, or says that it cannot tell and leaves the input to iconv.
#pragma once

#include <cstddef>

namespace win32::detail {

enum class TableAnswer {
    kDone,     // converted; 'count' units or bytes
    kInvalid,  // iconv refuses this input
    kUnknown,  // the table path cannot tell: convert through iconv
};

// Decodes 'length' bytes of code page 932 into UTF-16 units. With dest null it only counts;
// otherwise dest has room for the count a counting call answered. The table is built at the
// first call, from any thread.
TableAnswer decodeCp932(const char* source, std::size_t length, char16_t* dest, std::size_t* count);
// Encodes 'length' UTF-16 units as UTF-8 bytes; surrogates are left to iconv. With dest null
// it only counts; otherwise dest has room for the count a counting call answered.
TableAnswer encodeUtf8(const char16_t* source, std::size_t length, char* dest, std::size_t* count);

}  // namespace win32::detail
