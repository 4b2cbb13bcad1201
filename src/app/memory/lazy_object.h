// A process-wide object made on its first use: the data tables that a loading thread fills
// while the game thread may already ask for them.
//
// get() makes the object once (default heap, tag 45), whichever thread comes first; every
// caller gets that same object. destroy() frees it; the next get() makes a new one. When the
// default heap it came from stops being registered, the object is freed first. get() and
// existing() may race with each other on any threads; destroy() must not race with users of
// the object (it runs at shut-down).
#pragma once

#include <atomic>
#include <mutex>

#include "app/memory/memory_allocator.h"

namespace vantor {

class LazyObjectBase {
public:
    LazyObjectBase(const LazyObjectBase&) = delete;
    LazyObjectBase& operator=(const LazyObjectBase&) = delete;

    // Frees the object when it came from the heap (the heap retire hook).
    virtual void retire(mgfx::IMemoryAllocator* heap) = 0;

protected:
    constexpr LazyObjectBase() = default;
    ~LazyObjectBase() = default;
    // Joins the list that the heap retire hook walks (once).
    void enlist();
    // Leaves that list (the holder goes away; its object, if any, is left as it is).
    void unlist();

private:
    friend void retireLazyObjects(mgfx::IMemoryAllocator* heap);
    LazyObjectBase* m_next = nullptr;
    bool m_enlisted = false;
};

template <class T>
class LazyObject final : public LazyObjectBase {
public:
    constexpr LazyObject() = default;
    ~LazyObject() { unlist(); }

    // The object, made when none exists; null only when out of memory.
    T* get() {
        T* object = m_object.load(std::memory_order_acquire);
        if (object != nullptr) return object;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            object = m_object.load(std::memory_order_relaxed);
            if (object == nullptr) {
                object = defaultHeapNew<T>(m_heap);
                m_object.store(object, std::memory_order_release);
            }
        }
        enlist();
        return object;
    }
    // The object when it exists, else null.
    T* existing() const { return m_object.load(std::memory_order_acquire); }
    // Frees the object when it exists.
    void destroy() {
        std::lock_guard<std::mutex> hold(m_lock);
        free();
    }
    void retire(mgfx::IMemoryAllocator* heap) override {
        std::lock_guard<std::mutex> hold(m_lock);
        if (heap != nullptr && m_heap == heap) free();
    }

private:
    void free() {
        T* object = m_object.exchange(nullptr, std::memory_order_acq_rel);
        defaultHeapDestroy(object, m_heap);
        m_heap = nullptr;
    }

    std::atomic<T*> m_object{nullptr};
    mgfx::IMemoryAllocator* m_heap = nullptr;  // where the object came from
    std::mutex m_lock;                         // one maker at a time
};

}  // namespace vantor
