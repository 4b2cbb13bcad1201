// The processor identification instruction (on processors without it every leaf reads as
// zero), and the spin-wait hint.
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

// The spin-wait hint: tells the processor the thread is waiting on memory another one writes.
inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace cpu
