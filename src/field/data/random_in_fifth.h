// A random integer drawn from one fifth of a range, the fifth chosen by the gathering level.
// Draws from the calling thread's C runtime generator.
#pragma once

#include <cstdint>

// a when a equals b; -1 when k (taken as an unsigned byte) is above 4; otherwise a random
// integer in fifth k of [a, b] (single precision, truncated toward zero), clamped to a..b.
std::int32_t randomInFifth(std::int32_t a, std::int32_t b, std::int32_t k);
