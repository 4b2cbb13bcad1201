// The decode entry point a fuzz target offers its corpus replay: the payload a valid input must
// decode to (compared with the recorded <input>.expected of the corpus's valid/ folder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace z64fuzz {

// False when the input does not decode; 'out' then holds nothing meaningful.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out);

}  // namespace z64fuzz
