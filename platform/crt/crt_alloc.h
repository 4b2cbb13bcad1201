// Memory of the platform stand-ins: what a stand-in keeps comes from the C runtime.
//
// The rule for every stand-in under platform/: its objects, its resources (surfaces, textures,
// buffers), its logs and the containers it keeps take their memory from malloc and free, never
// from global new, which the program routes to its own fixed heaps. Objects derive from
// CrtObject; kept containers use CrtAllocator (CrtVector, CrtString, CrtDeque, CrtMap);
// shared state is made with makeCrtShared. Temporary values inside one call, and values handed
// to the caller by value (a test's copy of a log), may use the standard types. Logs kept for
// tests are bounded.
// A request the C runtime cannot serve throws std::bad_alloc (the no-throw new of CrtObject
// answers null instead).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform {

inline void* crtAllocate(std::size_t bytes) {
    void* p = std::malloc(bytes != 0 ? bytes : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

template <class T>
class CrtAllocator {
public:
    using value_type = T;

    CrtAllocator() noexcept = default;
    template <class U>
    CrtAllocator(const CrtAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(crtAllocate(count * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }

    template <class U>
    bool operator==(const CrtAllocator<U>&) const noexcept {
        return true;
    }
};

template <class T>
using CrtVector = std::vector<T, CrtAllocator<T>>;
template <class T>
using CrtDeque = std::deque<T, CrtAllocator<T>>;
template <class K, class V, class Less = std::less<K>>
using CrtMap = std::map<K, V, Less, CrtAllocator<std::pair<const K, V>>>;
// Pointer and integer keys; the standard hash of a string does not take a CrtString.
template <class K, class V, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
using CrtUnorderedMap = std::unordered_map<K, V, Hash, Eq, CrtAllocator<std::pair<const K, V>>>;
template <class K, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
using CrtUnorderedSet = std::unordered_set<K, Hash, Eq, CrtAllocator<K>>;
using CrtString = std::basic_string<char, std::char_traits<char>, CrtAllocator<char>>;
using CrtWString = std::basic_string<wchar_t, std::char_traits<wchar_t>, CrtAllocator<wchar_t>>;

// shared_ptr whose object and control block live in C-runtime memory.
template <class T, class... Args>
std::shared_ptr<T> makeCrtShared(Args&&... args) {
    return std::allocate_shared<T>(CrtAllocator<T>(), std::forward<Args>(args)...);
}

// Base of stand-in objects: new and delete of the class and of its derived classes use the
// C runtime.
struct CrtObject {
    static void* operator new(std::size_t bytes) { return crtAllocate(bytes); }
    static void* operator new[](std::size_t bytes) { return crtAllocate(bytes); }
    static void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
        return std::malloc(bytes != 0 ? bytes : 1);
    }
    static void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
        return std::malloc(bytes != 0 ? bytes : 1);
    }
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void* p) noexcept { std::free(p); }
    static void operator delete[](void* p) noexcept { std::free(p); }
    static void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
    static void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
    static void operator delete(void*, void*) noexcept {}
};

}  // namespace platform
