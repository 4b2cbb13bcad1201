// Builder of particle-system blocks: records, padding and self-relative offsets.
#include "testing/particle_block_writer.h"

namespace z64test {

std::size_t ParticleBlockWriter::reserve(std::size_t size, std::size_t alignment) {
    if (alignment == 0) alignment = 1;
    const std::size_t at = (m_bytes.size() + alignment - 1) / alignment * alignment;
    m_bytes.resize(at + size, 0);
    return at;
}

std::size_t ParticleBlockWriter::place(const std::vector<std::uint8_t>& record,
                                       std::size_t alignment) {
    const std::size_t at = reserve(record.size(), alignment);
    if (!record.empty()) std::memcpy(m_bytes.data() + at, record.data(), record.size());
    return at;
}

void ParticleBlockWriter::link(std::size_t field, std::size_t target) {
    putWord(field, static_cast<std::uint32_t>(static_cast<std::int64_t>(target) -
                                              static_cast<std::int64_t>(field)));
}

void ParticleBlockWriter::putWord(std::size_t at, std::uint32_t value) {
    if (at + 4 > m_bytes.size()) m_bytes.resize(at + 4, 0);
    for (int i = 0; i < 4; ++i) m_bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void ParticleBlockWriter::putHalf(std::size_t at, std::uint16_t value) {
    if (at + 2 > m_bytes.size()) m_bytes.resize(at + 2, 0);
    m_bytes[at] = static_cast<std::uint8_t>(value);
    m_bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void ParticleBlockWriter::putFloat(std::size_t at, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    putWord(at, bits);
}

std::uint32_t ParticleBlockWriter::word(std::size_t at) const {
    std::uint32_t v = 0;
    for (int i = 0; i < 4 && at + i < m_bytes.size(); ++i)
        v |= static_cast<std::uint32_t>(m_bytes[at + i]) << (8 * i);
    return v;
}

std::vector<std::uint8_t> emptyParticleSystemBlock() {
    ParticleBlockWriter w;
    w.reserve(kParticleSystemHeadBytes);
    w.putWord(0, static_cast<std::uint32_t>(kParticleSystemHeadBytes));
    for (std::size_t table = 24; table <= 36; table += 4) w.link(table, kParticleSystemHeadBytes);
    w.putFloat(52, 1.0f);
    return w.bytes();
}

}  // namespace z64test
