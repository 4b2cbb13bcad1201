// The library's 31-multiplier string hash.
#include "system/mgfx/string_hash.h"

namespace mgfx {

// Sums the bytes as signed values under growing powers of 31, counting the first byte once more
// without a weight.
std::uint32_t hashString31(const char* text, std::uint32_t limit) {
    if (text == nullptr) return 0;
    std::uint32_t hash = static_cast<std::uint32_t>(static_cast<std::int32_t>(
        static_cast<signed char>(text[0])));
    std::uint32_t weight = 31;
    for (std::uint32_t i = 0; i < limit; ++i) {
        const auto c = static_cast<std::uint32_t>(static_cast<std::int32_t>(
            static_cast<signed char>(text[i])));
        hash += c * weight;
        weight *= 31;
        // Keeps a limit longer than the text, such as 33 for "abc", from reading past the
        // terminator.
        if (c == 0) break;
    }
    return hash;
}

std::uint32_t hashString31(const char* text) { return hashString31(text, 0xFFFFFFFFu); }

}  // namespace mgfx
