// Helpers the sound resources share: the allocator a creator uses, block layout and the
// graphics system's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx::sound_detail {

constexpr std::size_t kBlockAlignment = 16;
constexpr S_ALLOCATION_INFO kObjectInfo{ALLOC_TAG_OBJECT, 0};
constexpr S_ALLOCATION_INFO kBankInfo{15, 0};

constexpr std::size_t roundUp(std::size_t value, std::size_t multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

// Bytes an object takes at the start of its block, so that what follows stays aligned.
template <class T>
constexpr std::size_t objectBytes() {
    return roundUp(sizeof(T), kBlockAlignment);
}

// The given allocator, else the graphics system's; null when that is not ready to allocate.
inline IMemoryAllocator* readyAllocator(IMemoryAllocator* allocator) {
    if (allocator == nullptr) {
        CDX9System* system = getSystem();
        if (system != nullptr) allocator = system->getAllocator();
    }
    if (allocator == nullptr || allocator->getCapacity() == 0) return nullptr;
    return allocator;
}

// Holds the graphics system's lock for a scope; without a system, a lock of this library.
class SystemLock {
public:
    SystemLock() : m_system(getSystem()) {
        if (m_system != nullptr) {
            m_system->lockSystem();
        } else {
            fallback().lock();
        }
    }
    ~SystemLock() {
        if (m_system != nullptr) {
            m_system->unlockSystem();
        } else {
            fallback().unlock();
        }
    }
    SystemLock(const SystemLock&) = delete;
    SystemLock& operator=(const SystemLock&) = delete;

private:
    static std::recursive_mutex& fallback() {
        static std::recursive_mutex lock;
        return lock;
    }
    CDX9System* m_system;
};

}  // namespace mgfx::sound_detail
