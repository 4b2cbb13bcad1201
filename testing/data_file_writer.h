// Builder of binary data files (the DataFileStream layout) in memory, for tests and fuzz
// corpora: little-endian values, strings as a 32-bit byte count and the UTF-8 bytes.
// One object per file being built; no shared state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace z64test {

class DataFileBuilder {
public:
    DataFileBuilder& u8(std::uint8_t value);
    DataFileBuilder& u32(std::uint32_t value);
    DataFileBuilder& f32(float value);
    DataFileBuilder& bytes(std::span<const std::uint8_t> data);
    // The text as it is (UTF-8) behind its byte count.
    DataFileBuilder& utf8(const std::string& text);
    const std::vector<std::uint8_t>& data() const { return m_data; }

private:
    std::vector<std::uint8_t> m_data;
};

}  // namespace z64test
