// The settings a collision space is created with.
#pragma once

#include <cstdint>

namespace mgfx {

class IMemoryAllocator;

// Space settings: capacity (raised to the creation argument), growth of the proxy array, first
// capacity and growth of a job queue, the broad phase's and the job queues' allocators (null:
// the world's), the two slab counts and four words the space does not read.
struct S_COLLISION_SPACE_DESC {
    std::uint32_t capacity = 32;
    std::uint32_t growth = 0;
    std::uint32_t jobCapacity = 0;
    std::uint32_t jobGrowth = 0;
    IMemoryAllocator* broadPhaseAllocator = nullptr;
    IMemoryAllocator* jobAllocator = nullptr;
    std::uint32_t primarySlabs = 8;
    std::uint32_t secondarySlabs = 4;
    std::uint32_t unread[4] = {3, 3, 0, 0};
};

}  // namespace mgfx
