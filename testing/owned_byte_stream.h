// A memory input stream over its own copy of some bytes, and a cut copy of bytes, for tests of
// readers that take a stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "system/mgfx/streams.h"

namespace z64test {

struct OwnedByteStream {
    explicit OwnedByteStream(std::vector<std::uint8_t> from) : bytes(std::move(from)) {
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    }
    std::vector<std::uint8_t> bytes;
    mgfx::CByteArrayInputStream stream;
};

// The first 'size' bytes.
inline std::vector<std::uint8_t> cutBytes(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

}  // namespace z64test
