// Private parts of the resource loading service, shared by its sources and its tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "platform/win32/win32.h"
#include "system/files/buffered_stream.h"
#include "system/files/resource_service.h"
#include "system/files/zlib_chunk_stream.h"
#include "system/mgfx/system.h"

namespace vantor {

// The standard-container allocator of the service: the default heap with tag 45, the C
// runtime when no default heap is registered.
void* resourceMapAllocate(std::size_t bytes);
void resourceMapFree(void* p) noexcept;

template <class T>
struct ResourceMapAllocator {
    using value_type = T;
    ResourceMapAllocator() noexcept = default;
    template <class U>
    ResourceMapAllocator(const ResourceMapAllocator<U>&) noexcept {}
    T* allocate(std::size_t count) {
        void* p = resourceMapAllocate(count * sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { resourceMapFree(p); }
    template <class U>
    bool operator==(const ResourceMapAllocator<U>&) const noexcept {
        return true;
    }
};

inline constexpr std::size_t kResourcePathBytes = 128;

struct LoadRequest {
    VNBufferedFileInputStreamMemory file;
    mgfx::CZlibDecompressInputStream inflater;
    char path[kResourcePathBytes] = {};
    ResourceCreateCallback callback = nullptr;
    VNResourceHandle* handle = nullptr;
    void* params = nullptr;
    std::uint32_t paramLength = 0;
};

struct ResourceChannel {
    VNResourceInputStream stream;
    int index = 0;
    mgfx::CDX9SimpleThread* thread = nullptr;
    win32::HANDLE event = nullptr;
    int capacity = 0;
    std::atomic<int> threadState{0};  // 0 not started, 1 started, 2 running
    int pending = 0;                  // under the lock; -1 asks the thread to end
    std::deque<LoadRequest*, ResourceMapAllocator<LoadRequest*>> queue;
};

using ResourceMap = std::map<std::string, VNResourceHandle, std::less<>,
                             ResourceMapAllocator<std::pair<const std::string, VNResourceHandle>>>;

struct ResourceService {
    mgfx::IMemoryAllocator* heap = nullptr;
    mgfx::CDX9CriticalSection* lock = nullptr;
    ResourceMap* map = nullptr;
    ResourceChannel channels[kResourceChannels];
    std::uint32_t idCounter = 0;
    std::atomic<bool> shutDown{false};
};

// The service while it exists (between start and the end of shut-down), else null.
ResourceService* resourceService();
void publishResourceService(ResourceService* service);

// Frees a request and everything it holds (parameter copy, inflater, buffered file).
void destroyLoadRequest(ResourceService& service, LoadRequest* request);
// The channel thread's body.
std::uint32_t resourceChannelMain(mgfx::CDX9SimpleThread* thread, void* userData);
bool isApplicationQuitting();

// The service's own access to handles, and test access to its counters.
struct ResourceServiceAccess {
    static int pending(int channel);
    static void setIdCounter(std::uint32_t counter);
    static std::size_t mapSize();

    // Releases and forgets the handle's object.
    static void dropObject(VNResourceHandle& handle);
    // Stores the callback's result and the final state (5 when the file did not open or the
    // callback marked the load failed; a failed load keeps no object).
    static void finishLoad(VNResourceHandle& handle, mgfx::CResource* object,
                           ResourceCreateCallback callback, bool opened);
    static void setState(VNResourceHandle& handle, int state);
    // The handle's map key (the file's identity, see fileKeyOf).
    static const std::string& key(const VNResourceHandle& handle);
};

}  // namespace vantor
