// The data file builder.
#include "testing/data_file_writer.h"

#include <bit>

namespace z64test {

// Appends values to one growing byte vector. Each writing method returns the builder, so a file is
// written as one chain of calls in layout order.
DataFileBuilder& DataFileBuilder::u8(std::uint8_t value) {
    m_data.push_back(value);
    return *this;
}

DataFileBuilder& DataFileBuilder::u32(std::uint32_t value) {
    // Shifting takes the low byte first on any host: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) m_data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
}

DataFileBuilder& DataFileBuilder::f32(float value) {
    return u32(std::bit_cast<std::uint32_t>(value));
}

DataFileBuilder& DataFileBuilder::bytes(std::span<const std::uint8_t> data) {
    m_data.insert(m_data.end(), data.begin(), data.end());
    return *this;
}

DataFileBuilder& DataFileBuilder::utf8(const std::string& text) {
    u32(static_cast<std::uint32_t>(text.size()));
    m_data.insert(m_data.end(), text.begin(), text.end());
    return *this;
}

}  // namespace z64test
