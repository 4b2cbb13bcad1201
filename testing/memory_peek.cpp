// Unchecked byte reads for tests of heap fills.
#include "testing/memory_peek.h"

namespace z64test {

__attribute__((no_sanitize_address)) bool bytesAre(const void* p, std::size_t n,
                                                   std::uint8_t value) {
    const volatile std::uint8_t* b = static_cast<const volatile std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (b[i] != value) return false;
    return true;
}

}  // namespace z64test
