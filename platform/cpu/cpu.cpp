// Processor identification over the compiler's cpuid intrinsics.
#include "platform/cpu/cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace cpu {

bool hasIdentification() {
#if defined(__x86_64__)
    return true;  // every 64-bit x86 processor has it
#elif defined(__i386__)
    return __get_cpuid_max(0, nullptr) != 0;
#else
    return false;
#endif
}

Registers identify(std::uint32_t leaf, std::uint32_t subleaf) {
    Registers r{0, 0, 0, 0};
#if defined(__x86_64__) || defined(__i386__)
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
#else
    (void)leaf;
    (void)subleaf;
#endif
    return r;
}

}  // namespace cpu
