// Manual AddressSanitizer poisoning for the heaps; no-ops unless the build defines Z64_ASAN.
//
// poison marks [p, p + n) unaddressable, unpoison makes it addressable again. Regions should
// start on an 8-byte boundary: the sanitiser tracks 8-byte granules and can only express
// "the first k bytes of a granule are addressable". Safe from any thread on disjoint regions.
#pragma once

#include <cstddef>

#if defined(Z64_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace vantor::asan {

constexpr bool enabled() {
#if defined(Z64_ASAN)
    return true;
#else
    return false;
#endif
}

inline void poison(const void* p, std::size_t n) {
#if defined(Z64_ASAN)
    __asan_poison_memory_region(p, n);
#else
    (void)p;
    (void)n;
#endif
}

inline void unpoison(const void* p, std::size_t n) {
#if defined(Z64_ASAN)
    __asan_unpoison_memory_region(p, n);
#else
    (void)p;
    (void)n;
#endif
}

}  // namespace vantor::asan
