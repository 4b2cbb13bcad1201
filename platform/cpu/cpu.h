// The processor identification instruction. On processors without it every leaf reads as zero.
#pragma once

#include <cstdint>

namespace cpu {

struct Registers {
    std::uint32_t eax, ebx, ecx, edx;
};

// True when the identification instruction exists (the flags register's bit 21 toggles).
bool hasIdentification();

// Runs leaf 'leaf' with sub-leaf 'subleaf'.
Registers identify(std::uint32_t leaf, std::uint32_t subleaf);

}  // namespace cpu
