// Engine heaps for tests: a main and a default heap registered for the scope.
//
// Each heap has a block of its own from the C runtime. When a graphics system exists at
// construction the heaps take critical sections from it (they may then be shared by threads)
// and must be destroyed before the system goes; without one they take no lock.
// The previously registered heaps come back at the end of the scope.
#pragma once

#include <cstddef>
#include <memory>

#include "app/memory/memory_allocator.h"

namespace z64test {

class ScopedEngineHeaps {
public:
    explicit ScopedEngineHeaps(std::size_t bytes = 8u << 20);
    ~ScopedEngineHeaps();
    ScopedEngineHeaps(const ScopedEngineHeaps&) = delete;
    ScopedEngineHeaps& operator=(const ScopedEngineHeaps&) = delete;

    vantor::VNMemoryAllocator& main() { return *m_main.heap; }
    vantor::VNMemoryAllocator& defaultHeap() { return *m_default.heap; }

private:
    struct Heap {
        std::unique_ptr<vantor::VNMemoryAllocator> heap;
        void* block = nullptr;
        mgfx::IMemoryAllocator* previous = nullptr;
    };
    static void setUp(Heap& heap, std::int32_t type, std::size_t bytes);
    static void tearDown(Heap& heap, std::int32_t type);

    Heap m_main;
    Heap m_default;
};

}  // namespace z64test
