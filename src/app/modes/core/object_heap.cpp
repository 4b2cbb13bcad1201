// Block handling behind newObject and deleteObject.
#include "app/modes/core/object_heap.h"

namespace vantor::object_heap_detail {

void* allocateObject(std::size_t size) noexcept {
    if (size > static_cast<std::size_t>(-1) - sizeof(Prefix)) return nullptr;
    const std::size_t total = size + sizeof(Prefix);
    mgfx::IMemoryAllocator* heap = nullptr;
    // Both sources give 16-aligned blocks, the prefix's alignment.
    void* block = defaultHeapAllocate(total, heap);
    if (!block) return nullptr;
    auto* prefix = ::new (block) Prefix{heap};
    return prefix + 1;
}

void freeObject(void* object) noexcept {
    if (!object) return;
    Prefix* prefix = static_cast<Prefix*>(object) - 1;
    mgfx::IMemoryAllocator* heap = prefix->allocator;
    prefix->~Prefix();
    defaultHeapFree(prefix, heap);
}

}  // namespace vantor::object_heap_detail
