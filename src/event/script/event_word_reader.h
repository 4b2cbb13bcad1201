// Little-endian int32 words over the bytes of an event table file, for its readers: a read that
// needs more bytes than remain fails and moves nothing. Any thread (one reader per thread).
#pragma once

#include <cstddef>
#include <cstdint>

class EventWordReader {
public:
    EventWordReader(const std::uint8_t* bytes, std::size_t size) : m_bytes(bytes), m_size(size) {}

    std::size_t wordsLeft() const { return (m_size - m_position) / 4; }

    bool word(std::int32_t& out) {
        if (wordsLeft() < 1) return false;
        const std::uint8_t* p = m_bytes + m_position;
        out = static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                        std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
        m_position += 4;
        return true;
    }

    // count words into out, which the caller sized; those past the bytes are left as they are.
    void words(std::int32_t* out, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) word(out[i]);
    }

    // Moves past count words (at most to the end).
    void skipWords(std::size_t count) {
        const std::size_t left = wordsLeft();
        m_position += 4 * (count < left ? count : left);
    }

private:
    const std::uint8_t* m_bytes;
    std::size_t m_size;
    std::size_t m_position = 0;
};

// A count read from a file as a length: negative counts are empty.
inline std::size_t eventCountOf(std::int32_t value) {
    return value < 0 ? 0 : static_cast<std::size_t>(value);
}
