// The allocator of the program's standard containers: the heap behind vantor::stdAllocator.
//
// Containers made before the heaps exist take their memory from global new; every block goes
// back to where it came from, except that a block left in a released heap is abandoned with it.
// A heap that cannot hold a request makes the container throw std::bad_alloc, as any standard
// allocator must.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace vantor {

// count bytes with {1, 0} from stdAllocator (global new when unset); null on failure.
void* stdAllocate(std::size_t bytes) noexcept;
void stdFree(void* p) noexcept;

template <class T>
class StdAllocator {
public:
    using value_type = T;

    StdAllocator() noexcept = default;
    template <class U>
    StdAllocator(const StdAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        void* p = stdAllocate(count * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { stdFree(p); }

    template <class U>
    bool operator==(const StdAllocator<U>&) const noexcept {
        return true;
    }
};

template <class T>
using Vector = std::vector<T, StdAllocator<T>>;
using String = std::basic_string<char, std::char_traits<char>, StdAllocator<char>>;

}  // namespace vantor
