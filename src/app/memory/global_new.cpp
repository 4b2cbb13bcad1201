// Global new and delete of the program, routed to the default engine heap.
#include <new>

#include "app/memory/memory_allocator.h"

// A full heap answers null: the program is built with -fcheck-new, so a new-expression then
// constructs nothing and yields null, which callers test.
void* operator new(std::size_t size) { return vantor::globalAllocate(size); }
void* operator new[](std::size_t size) { return vantor::globalAllocate(size); }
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
