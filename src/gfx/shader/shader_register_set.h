// Occupancy of a shader's constant registers, for fitting several parameter blocks into one
// shader.
//
// A register word holds the register file in bits 12-15 (0 booleans, 1 integers, 2 floats) and
// the register number in bits 0-11. Boolean and integer files have 32 registers, the float file
// 1024. A range that runs past its file counts as taken by test and is clipped by take and
// release; a test in any other file answers false. No lock: one owner at a time.
#pragma once

#include <cstdint>

namespace mgfx {

// Register files of a register word (bits 12-15).
enum : std::uint32_t {
    SHADER_REGISTER_BOOL = 0,
    SHADER_REGISTER_INT = 1,
    SHADER_REGISTER_FLOAT = 2,
};

constexpr std::uint16_t makeShaderRegisterWord(std::uint32_t file, std::uint32_t number) {
    return static_cast<std::uint16_t>((file << 12) | (number & 0xFFF));
}

class ShaderRegisterSet {
public:
    void clear();
    // True when any register of [word, word + count) is taken (or lies past its file).
    bool test(std::uint32_t word, std::uint32_t count) const;
    void take(std::uint32_t word, std::uint32_t count);
    void release(std::uint32_t word, std::uint32_t count);

    std::uint32_t bools = 0;
    std::uint32_t ints = 0;
    std::uint64_t floats[16] = {};

private:
    template <class Apply>
    void change(std::uint32_t word, std::uint32_t count, Apply apply);
};

}  // namespace mgfx
