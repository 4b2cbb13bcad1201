// Global new and delete of the program, routed to the default engine heap.
#include <new>

#include "app/memory/memory_allocator.h"

// The throwing forms never answer null: a request the full heap cannot serve is taken from the
// C runtime and counted (std::bad_alloc when that fails too). The no-throw forms answer null
// when the heap is full; code whose answer to a full heap is null uses them.
void* operator new(std::size_t size) { return vantor::globalAllocateOrFallback(size); }
void* operator new[](std::size_t size) { return vantor::globalAllocateOrFallback(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return vantor::globalAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return vantor::globalAllocate(size);
}
void operator delete(void* p) noexcept { vantor::globalFree(p); }
void operator delete[](void* p) noexcept { vantor::globalFree(p); }
void operator delete(void* p, std::size_t) noexcept { vantor::globalFree(p); }
void operator delete[](void* p, std::size_t) noexcept { vantor::globalFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { vantor::globalFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { vantor::globalFree(p); }
