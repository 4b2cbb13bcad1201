// Register occupancy bits: one word per small file, sixteen 64-bit words for the float file.
#include "gfx/shader/shader_register_set.h"

namespace mgfx {

namespace {

constexpr std::uint32_t kRegisterSetFloatCount = 1024;

// Bits [first, first + count) of a 64-bit word; count 1..64, first + count <= 64.
std::uint64_t registerSetBits(std::uint32_t first, std::uint32_t count) {
    std::uint64_t ones = count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
    return ones << first;
}

// Calls fn(word index, bits) over the words a float range covers; the range is clipped.
template <class Fn>
void registerSetFloatWords(std::uint32_t number, std::uint32_t count, Fn fn) {
    std::uint32_t end = number + count;
    if (end > kRegisterSetFloatCount || end < number) end = kRegisterSetFloatCount;
    while (number < end) {
        std::uint32_t bit = number & 63;
        std::uint32_t n = end - number < 64 - bit ? end - number : 64 - bit;
        if (fn(number >> 6, registerSetBits(bit, n))) return;
        number += n;
    }
}

}  // namespace

void ShaderRegisterSet::clear() {
    bools = 0;
    ints = 0;
    for (std::uint64_t& w : floats) w = 0;
}

bool ShaderRegisterSet::test(std::uint32_t word, std::uint32_t count) const {
    std::uint32_t file = (word >> 12) & 0xF;
    std::uint32_t number = word & 0xFFF;
    if (count == 0) return false;
    if (file == SHADER_REGISTER_BOOL || file == SHADER_REGISTER_INT) {
        if (number >= 32 || count > 32 - number) return true;
        std::uint32_t bits = static_cast<std::uint32_t>(registerSetBits(number, count));
        return ((file == SHADER_REGISTER_BOOL ? bools : ints) & bits) != 0;
    }
    if (file != SHADER_REGISTER_FLOAT) return false;
    if (number >= kRegisterSetFloatCount || count > kRegisterSetFloatCount - number) return true;
    bool taken = false;
    registerSetFloatWords(number, count, [&](std::uint32_t i, std::uint64_t bits) {
        taken = (floats[i] & bits) != 0;
        return taken;
    });
    return taken;
}

void ShaderRegisterSet::take(std::uint32_t word, std::uint32_t count) {
    change(word, count, [](std::uint64_t& w, std::uint64_t bits) { w |= bits; });
}

void ShaderRegisterSet::release(std::uint32_t word, std::uint32_t count) {
    change(word, count, [](std::uint64_t& w, std::uint64_t bits) { w &= ~bits; });
}

// Applies apply(word, bits) to the bits of the range, clipped to its file.
template <class Apply>
void ShaderRegisterSet::change(std::uint32_t word, std::uint32_t count, Apply apply) {
    std::uint32_t file = (word >> 12) & 0xF;
    std::uint32_t number = word & 0xFFF;
    if (count == 0) return;
    if (file == SHADER_REGISTER_BOOL || file == SHADER_REGISTER_INT) {
        if (number >= 32) return;
        if (count > 32 - number) count = 32 - number;
        std::uint64_t small = file == SHADER_REGISTER_BOOL ? bools : ints;
        apply(small, registerSetBits(number, count));
        (file == SHADER_REGISTER_BOOL ? bools : ints) = static_cast<std::uint32_t>(small);
    } else if (file == SHADER_REGISTER_FLOAT) {
        registerSetFloatWords(number, count, [&](std::uint32_t i, std::uint64_t bits) {
            apply(floats[i], bits);
            return false;
        });
    }
}

}  // namespace mgfx
