// Engine and game objects: on the default heap with the object tag, freed where they came from.
//
// newObject<T>(args...) takes the block from heapForType(HEAP_DEFAULT) with kObjectAllocInfo when
// a default heap is registered, else from global new; it answers null when the memory is not
// there (the constructor is then not run). deleteObject(p) runs the (virtual) destructor and
// returns the block to the allocator that gave it, even if the registered heap has changed
// since: each block starts with a 16-byte prefix naming its allocator. p may point at a base
// class of a polymorphic object. Null does nothing. Threading: as the allocator behind it.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "app/memory/memory_allocator.h"

namespace vantor {

namespace object_heap_detail {

// Sits in front of every object; keeps the object 16-aligned.
struct alignas(16) Prefix {
    mgfx::IMemoryAllocator* allocator;  // null: global new
};
static_assert(sizeof(Prefix) == 16);

// Raw block of 'size' object bytes; answers the object's address or null.
void* allocateObject(std::size_t size) noexcept;
// Frees the block whose object starts at 'object'.
void freeObject(void* object) noexcept;

}  // namespace object_heap_detail

template <class T, class... Args>
T* newObject(Args&&... args) {
    static_assert(alignof(T) <= alignof(object_heap_detail::Prefix), "over-aligned object");
    void* memory = object_heap_detail::allocateObject(sizeof(T));
    if (!memory) return nullptr;
    try {
        return ::new (memory) T(std::forward<Args>(args)...);
    } catch (...) {
        object_heap_detail::freeObject(memory);
        throw;
    }
}

template <class T>
void deleteObject(T* p) {
    if (!p) return;
    void* object;
    if constexpr (std::is_polymorphic_v<T>) {
        static_assert(std::has_virtual_destructor_v<T>,
                      "delete through a base needs a virtual destructor");
        object = dynamic_cast<void*>(p);
    } else {
        object = static_cast<void*>(p);
    }
    p->~T();
    object_heap_detail::freeObject(object);
}

}  // namespace vantor
