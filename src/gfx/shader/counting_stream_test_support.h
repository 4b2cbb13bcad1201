// A byte stream for tests that counts every read and skip taken from it.
#pragma once

#include <cstdint>
#include <vector>

#include "system/mgfx/streams.h"

namespace mgfx::testing {

class CountingInputStream : public CByteArrayInputStream {
public:
    explicit CountingInputStream(const std::vector<std::uint8_t>& bytes) {
        setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    }
    std::uint32_t readByte(std::uint8_t& out) override {
        ++calls;
        return CByteArrayInputStream::readByte(out);
    }
    std::uint32_t read(void* buffer, std::uint32_t offset, std::uint32_t size) override {
        ++calls;
        return CByteArrayInputStream::read(buffer, offset, size);
    }
    std::uint32_t skip(std::uint32_t count) override {
        ++calls;
        return CByteArrayInputStream::skip(count);
    }
    int calls = 0;
};

}  // namespace mgfx::testing
