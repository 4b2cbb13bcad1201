// Reads bytes that the sanitiser keeps poisoned (slack behind a block, freed blocks).
#pragma once

#include <cstddef>
#include <cstdint>

namespace z64test {

// True when every byte of [p, p + n) equals value; reads without sanitiser checks.
bool bytesAre(const void* p, std::size_t n, std::uint8_t value);

}  // namespace z64test
