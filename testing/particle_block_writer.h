// Builder of particle-system blocks and of the records inside them, for tests, fuzz corpora and
// sample data.
//
// A block is position independent: every reference inside it is a self-relative signed 32-bit
// offset (target = address of the offset field + value). The builder appends records at chosen
// alignments and patches offsets between them; record families add their own helpers beside it
// (particle_shape_records.h, particle_frame_records.h). Functions keep no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace z64test {

class ParticleBlockWriter {
public:
    // Appends a record at the next multiple of alignment (zero padding); answers its offset.
    std::size_t place(const std::vector<std::uint8_t>& record, std::size_t alignment = 4);
    // Zero bytes, likewise.
    std::size_t reserve(std::size_t size, std::size_t alignment = 4);
    // Writes target - field as a signed 32-bit word at field.
    void link(std::size_t field, std::size_t target);
    void putWord(std::size_t at, std::uint32_t value);
    void putHalf(std::size_t at, std::uint16_t value);
    void putFloat(std::size_t at, float value);
    std::uint32_t word(std::size_t at) const;
    std::size_t size() const { return m_bytes.size(); }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    std::vector<std::uint8_t>& bytes() { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// The particle-system block header (72 bytes).
constexpr std::size_t kParticleSystemHeadBytes = 72;

// A block of four empty lists: size 72, state 0, counts 0, every table offset pointing at the
// block's end, no fade-out, fade level 1.0, no pre-roll.
std::vector<std::uint8_t> emptyParticleSystemBlock();

}  // namespace z64test
