// A random integer in one fifth of a range.
#include "field/data/random_in_fifth.h"

#include <algorithm>

#include "app/memory/random.h"

std::int32_t randomInFifth(std::int32_t a, std::int32_t b, std::int32_t k) {
    if (a == b) return a;
    const std::uint8_t index = static_cast<std::uint8_t>(k);
    if (index > 4) return -1;
    // The span in 64 bits: the full 32-bit range does not overflow.
    const float e = static_cast<float>(static_cast<std::int64_t>(b) - a) / 5.0f;
    const float fa = static_cast<float>(a);
    const float points[6] = {
        fa, fa + e, fa + 2.0f * e, fa + 3.0f * e, fa + 4.0f * e, static_cast<float>(b)};
    const float r = vantor::randomFloatRange(points[index], points[index + 1]);
    // Truncation toward zero; a draw past the 32-bit range (possible only next to its ends) is
    // held at its edge, where it answers as the true value would.
    const double held = std::clamp(static_cast<double>(r), -2147483648.0, 2147483647.0);
    const std::int32_t x = static_cast<std::int32_t>(held);
    if (x >= b) return b;
    return std::max(x, a);
}
