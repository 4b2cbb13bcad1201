// Private to the allocator sources: the block header, rounding helpers and callback notices.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/mgfx/allocator.h"

namespace mgfx {

// Offsets are from the start of the caller's block; 0 means none.
struct CMemoryAllocator::Header {
    std::uint32_t prev;   // physical predecessor, 0 for the first block
    std::int32_t size;    // payload bytes: positive free, negated allocated
    std::uint32_t word0;  // free: previous in bin; allocated: info tag
    std::uint32_t word1;  // free: next in bin; allocated: info flags
};

namespace detail {

// Sizes are signed 32-bit, so only the first 2 GiB of a larger block are managed.
constexpr std::size_t kMaxBlockBytes = 0x7FFFFFFF;
constexpr unsigned kMaxGranuleShift = 24;

constexpr std::uint64_t roundUp(std::uint64_t value, std::uint64_t granule) {
    return (value + granule - 1) / granule * granule;
}

// Bytes from address up to the next multiple of alignment (0 when already aligned).
constexpr std::uint64_t gapTo(std::uintptr_t address, std::size_t alignment) {
    const std::uint64_t rest = address % alignment;
    return rest == 0 ? 0 : alignment - rest;
}

// Tell the installed callback, when there is one.
void notifyAllocateFailed(std::size_t size, const S_ALLOCATION_INFO* info);
void notifyAllocateAlignedFailed(std::size_t size, std::size_t alignment,
                                 const S_ALLOCATION_INFO* info);
void notifyReallocateFailed(void* p, std::size_t size, const S_ALLOCATION_INFO* info);
void notifyReallocateAlignedFailed(void* p, std::size_t size, std::size_t alignment,
                                   const S_ALLOCATION_INFO* info);

}  // namespace detail
}  // namespace mgfx
