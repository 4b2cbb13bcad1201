// The list of lazily made objects, freed before the default heap they live in goes away.
#include "app/memory/lazy_object.h"

#include <new>

namespace vantor {

namespace {
// Built in static storage and never destroyed: holders of static duration leave the list at
// exit, after the engine heaps are gone.
std::mutex& lazyListLock() {
    alignas(std::mutex) static unsigned char storage[sizeof(std::mutex)];
    static std::mutex* lock = new (storage) std::mutex;
    return *lock;
}
LazyObjectBase* g_lazyList = nullptr;
}  // namespace

void retireLazyObjects(mgfx::IMemoryAllocator* heap) {
    std::lock_guard<std::mutex> hold(lazyListLock());
    for (LazyObjectBase* object = g_lazyList; object != nullptr; object = object->m_next)
        object->retire(heap);
}

void LazyObjectBase::enlist() {
    std::lock_guard<std::mutex> hold(lazyListLock());
    if (m_enlisted) return;
    m_enlisted = true;
    m_next = g_lazyList;
    g_lazyList = this;
    addHeapRetireHook(&retireLazyObjects);
}

void LazyObjectBase::unlist() {
    std::lock_guard<std::mutex> hold(lazyListLock());
    if (!m_enlisted) return;
    for (LazyObjectBase** link = &g_lazyList; *link != nullptr; link = &(*link)->m_next) {
        if (*link == this) {
            *link = m_next;
            break;
        }
    }
    m_enlisted = false;
    m_next = nullptr;
}

}  // namespace vantor
