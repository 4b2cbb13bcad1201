// Scoped engine heaps for tests.
#include "testing/engine_heaps.h"

#include <cstdlib>

#include "system/mgfx/system.h"

namespace z64test {

// Builds an allocator over a malloc block for each of the two heap types and registers it, keeping
// the one registered before so that tearDown can put it back. Construction and destruction mirror
// each other.
void ScopedEngineHeaps::setUp(Heap& heap, std::int32_t type, std::size_t bytes) {
    mgfx::CDX9System* system = mgfx::getSystem();
    mgfx::CDX9CriticalSection* lock =
        system != nullptr ? mgfx::createCriticalSection(system) : nullptr;
    heap.heap = std::make_unique<vantor::VNMemoryAllocator>(lock);
    heap.block = std::malloc(bytes);
    if (heap.block != nullptr) heap.heap->setupHeap(heap.block, bytes, 16);
    heap.previous = vantor::heapForType(type);
    vantor::setHeapForType(type, heap.heap.get());
}

void ScopedEngineHeaps::tearDown(Heap& heap, std::int32_t type) {
    // The old heap is registered again before the block goes, so a lookup by type does not find an
    // allocator without memory.
    vantor::setHeapForType(type, heap.previous);
    if (heap.block != nullptr) heap.heap->releaseHeap();
    heap.heap.reset();
    std::free(heap.block);
}

ScopedEngineHeaps::ScopedEngineHeaps(std::size_t bytes) {
    setUp(m_main, vantor::HEAP_MAIN, bytes);
    setUp(m_default, vantor::HEAP_DEFAULT, bytes);
}

ScopedEngineHeaps::~ScopedEngineHeaps() {
    tearDown(m_default, vantor::HEAP_DEFAULT);
    tearDown(m_main, vantor::HEAP_MAIN);
}

}  // namespace z64test
