// The resource loading service: start and shut-down, requests, lookups, registrations, handles.
#include "system/files/resource_service.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "app/memory/memory_allocator.h"
#include "system/files/file_cache.h"
#include "system/files/resource_service_internal.h"

namespace vantor {
namespace {

constexpr mgfx::S_ALLOCATION_INFO kMapInfo{mgfx::ALLOC_TAG_OBJECT, 0};
constexpr mgfx::S_ALLOCATION_INFO kRequestInfo{mgfx::ALLOC_TAG_LOAD_REQUEST, 0};
constexpr mgfx::S_ALLOCATION_INFO kParamInfo{mgfx::ALLOC_TAG_CHUNK_STREAM, 0};

// Null means that no service is running. The functions below check for this before they touch the
// lock or a handle.
std::atomic<ResourceService*> g_service{nullptr};
std::atomic<ResourceQuitQuery> g_quitQuery{nullptr};

// The three states from which a load can still go on. Any other state counts as final for wait()
// and isLoaded().
bool stillLoading(int state) {
    return state == RESOURCE_CREATED || state == RESOURCE_LOADING || state == RESOURCE_QUEUED;
}

// The name as the handle keeps it: '/' separators.
std::string nameOf(const char* name) {
    std::string text = name;
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// The map key: the identity of the file under "RES:", shared by every spelling of its name.
std::string keyOf(const char* name) { return fileKeyOf((std::string("RES:") + name).c_str()); }

// Splits at '/' only, so the text must have been through nameOf() first: "dir/a.bin" gives
// "a.bin", and a name without a slash comes back whole. The view points into the argument and must
// not outlive it.
std::string_view fileNameOf(std::string_view key) {
    const std::size_t slash = key.find_last_of('/');
    return slash == std::string_view::npos ? key : key.substr(slash + 1);
}

// Ids count from 1 and wrap to 10001 after 0xFFFFFFFE.
std::uint32_t nextId(ResourceService& service) {
    // 0 and 0xFFFFFFFF are never handed out: 0xFFFFFFFD steps to 0xFFFFFFFE, and from there the
    // next id is 10001.
    service.idCounter = service.idCounter < 0xFFFFFFFEu ? service.idCounter + 1 : 10001u;
    return service.idCounter;
}

// Under the lock: the count has reached 0.
void destroyHandle(ResourceService& service, VNResourceHandle* handle) {
    // The list is moved out first, so the handle no longer refers to its entries while they are
    // being released. Each release() takes the service lock again on this thread, so that lock has
    // to be recursive.
    std::vector<VNResourceHandle*> subs = std::move(handle->subHandles());
    for (VNResourceHandle* sub : subs) {
        if (sub != nullptr) sub->release();
    }
    ResourceServiceAccess::dropObject(*handle);
    ResourceMap& map = *service.map;
    auto it = map.find(ResourceServiceAccess::key(*handle));
    // The key normally finds the entry. If it leads nowhere or to another handle, the map is
    // searched by address, so that no other handle's entry is erased.
    if (it == map.end() || &it->second != handle) {
        it = std::find_if(map.begin(), map.end(),
                          [handle](const auto& entry) { return &entry.second == handle; });
    }
    // Must come last: the handle lives inside the map entry, and erasing the entry destroys it.
    if (it != map.end()) map.erase(it);
}

}  // namespace

// Uses the default heap once there is one and the global operator new before that. The two sources
// are told apart again in resourceMapFree. The global fallback answers null on failure and does
// not throw.
void* resourceMapAllocate(std::size_t bytes) {
    if (mgfx::IMemoryAllocator* heap = heapForType(HEAP_DEFAULT)) {
        return heap->allocate(bytes, &kMapInfo);
    }
    return ::operator new(bytes, std::nothrow);
}

void resourceMapFree(void* p) noexcept {
    if (p == nullptr) return;
    if (mgfx::IMemoryAllocator* heap = heapForType(HEAP_DEFAULT)) {
        // A block may date from before the heap existed, so a VNMemoryAllocator is asked whether
        // it owns the pointer, and a block it does not own goes to the global operator delete.
        // Another allocator type cannot be asked and is taken to be the owner.
        if (auto* owned = dynamic_cast<VNMemoryAllocator*>(heap);
            owned == nullptr || owned->owns(p)) {
            heap->free(p);
            return;
        }
    }
    ::operator delete(p);
}

ResourceService* resourceService() { return g_service.load(std::memory_order_acquire); }

void publishResourceService(ResourceService* service) {
    g_service.store(service, std::memory_order_release);
}

// Without a query installed the answer is false, and wait() then runs until the load ends.
bool isApplicationQuitting() {
    ResourceQuitQuery query = g_quitQuery.load(std::memory_order_acquire);
    return query != nullptr && query();
}

void setResourceQuitQuery(ResourceQuitQuery query) {
    g_quitQuery.store(query, std::memory_order_release);
}

// Accepts null and requests without parameters, so error paths can call it at any stage. The
// parameter block goes first because its pointer is stored in the request. The destructor is
// called by hand since the request was built with placement new in heap memory.
void destroyLoadRequest(ResourceService& service, LoadRequest* request) {
    if (request == nullptr) return;
    if (request->params != nullptr) service.heap->free(request->params);
    request->~LoadRequest();
    service.heap->free(request);
}

// ---- test access

int ResourceServiceAccess::pending(int channel) {
    ResourceService* service = resourceService();
    if (service == nullptr || channel < 0 || channel >= kResourceChannels) return 0;
    mgfx::CScopedLock guard(service->lock);
    return service->channels[channel].pending;
}

void ResourceServiceAccess::setIdCounter(std::uint32_t counter) {
    if (ResourceService* service = resourceService()) {
        mgfx::CScopedLock guard(service->lock);
        service->idCounter = counter;
    }
}

std::size_t ResourceServiceAccess::mapSize() {
    ResourceService* service = resourceService();
    if (service == nullptr) return 0;
    mgfx::CScopedLock guard(service->lock);
    return service->map->size();
}

// The exchange leaves null behind, so the object is released once even if forceRelease() and the
// final release() both get here.
void ResourceServiceAccess::dropObject(VNResourceHandle& handle) {
    if (mgfx::CResource* object = handle.m_object.exchange(nullptr)) object->release();
}

// Settles a load and consumes the object reference: it is either stored in the handle or released
// on failure. An opened file still counts as failed if the handle's failure flag is set. An opened
// file without an object ends as loaded, with its callback left unset, which is what archives
// show.
void ResourceServiceAccess::finishLoad(VNResourceHandle& handle, mgfx::CResource* object,
                                       ResourceCreateCallback callback, bool opened) {
    int final = opened ? RESOURCE_LOADED : RESOURCE_FAILED;
    if (opened && handle.m_loadFailed) final = RESOURCE_FAILED;
    if (final == RESOURCE_FAILED) {
        if (object != nullptr) object->release();
    } else if (object != nullptr) {
        handle.m_callback = callback;
        handle.m_object.store(object, std::memory_order_release);
    }
    // Stored after the callback and the object, so a thread that reads the loaded state with
    // acquire ordering also sees both of them.
    handle.m_state.store(final, std::memory_order_release);
}

const std::string& ResourceServiceAccess::key(const VNResourceHandle& handle) {
    return handle.m_key;
}

void ResourceServiceAccess::setState(VNResourceHandle& handle, int state) {
    handle.m_state.store(state, std::memory_order_release);
}

// ---- handles

void VNResourceHandle::addRef() {
    // The handle lives in the service's map, so without a service this returns before touching any
    // member. release() and forceRelease() do the same.
    ResourceService* service = resourceService();
    if (service == nullptr) return;
    mgfx::CScopedLock guard(service->lock);
    ++m_references;
}

int VNResourceHandle::release() {
    ResourceService* service = resourceService();
    if (service == nullptr) return 0;
    mgfx::CScopedLock guard(service->lock);
    const int left = --m_references;
    // At 0 the map entry, and this handle with it, is gone. Only the local count may be used
    // afterwards.
    if (left == 0) destroyHandle(*service, this);
    return left;
}

// Gives up the object but not the handle: the map entry stays even when the count reaches 0. With
// force set, the object goes although other references remain.
int VNResourceHandle::forceRelease(bool force) {
    ResourceService* service = resourceService();
    if (service == nullptr) return 0;
    mgfx::CScopedLock guard(service->lock);
    const int left = --m_references;
    if (left <= 0 || force) ResourceServiceAccess::dropObject(*this);
    return left;
}

int VNResourceHandle::references() const {
    ResourceService* service = resourceService();
    if (service == nullptr) return m_references;
    mgfx::CScopedLock guard(service->lock);
    return m_references;
}

// Tells whether loading has ended, not whether it worked: a failed or withdrawn handle also
// answers true. A handle still loading wakes the channels, so polling helps the load along.
bool VNResourceHandle::isLoaded() const {
    if (!stillLoading(state())) return true;
    wakeResourceChannels();
    return false;
}

// Polls about once a millisecond and wakes the channels on each pass. If the application is
// quitting it stops early, so the result can still be one of the loading states and callers must
// check it.
int VNResourceHandle::wait() const {
    int seen = state();
    while (stillLoading(seen)) {
        wakeResourceChannels();
        if (isApplicationQuitting()) break;
        win32::Sleep(1);
        seen = state();
    }
    return seen;
}

// Answers true when the caller need not wait: the load is over, the request was withdrawn, or it
// is left to another caller. False means that it is still under way or that the service is
// shutting down.
bool VNResourceHandle::cancelQueued() {
    if (stillLoading(state())) wakeResourceChannels();
    ResourceService* service = resourceService();
    if (service == nullptr) return !stillLoading(state());
    mgfx::CScopedLock guard(service->lock);
    const int current = state();
    if (current != RESOURCE_QUEUED) return !stillLoading(current);
    if (service->shutDown.load()) return false;
    // Another caller still wants the file: leave the request queued for it.
    if (m_references > 2) return true;
    ResourceChannel& channel = service->channels[m_channel];
    auto it = std::find_if(channel.queue.begin(), channel.queue.end(),
                           [this](const LoadRequest* request) { return request->handle == this; });
    if (it == channel.queue.end()) return false;
    LoadRequest* request = *it;
    channel.queue.erase(it);
    // The queue entry and the pending count change together under the lock, because the count
    // decides whether new requests are accepted.
    --channel.pending;
    m_state.store(RESOURCE_WITHDRAWN, std::memory_order_release);
    destroyLoadRequest(*service, request);
    release();  // the channel's reference; the caller's remains
    return true;
}

// ---- requests, lookups and registrations

VNResourceHandle* requestResource(const char* name, int channel, ResourceCreateCallback callback,
                                  const void* params, std::uint32_t paramLength) {
    ResourceService* service = resourceService();
    if (service == nullptr || name == nullptr || channel < 0 || channel >= kResourceChannels) {
        return nullptr;
    }
    // The key is built before the lock is taken, which keeps the string work out of the locked
    // section.
    std::string key = keyOf(name);
    mgfx::CScopedLock guard(service->lock);
    if (service->shutDown.load()) return nullptr;
    ResourceMap& map = *service->map;
    // A known name only gains a reference. The channel, callback and parameters of this call go
    // unused, whatever state the handle is in.
    if (auto it = map.find(key); it != map.end()) {
        ++it->second.m_references;
        return &it->second;
    }
    const std::size_t nameLength = std::strlen(name);
    // The path needs 4 bytes for the prefix, the name and a terminating zero, so the longest
    // accepted name is kResourcePathBytes - 5 characters.
    if (4 + nameLength >= kResourcePathBytes) return nullptr;
    // With a capacity of 8, a request is accepted while 0 to 6 are pending and refused once 7 are.
    ResourceChannel& lane = service->channels[channel];
    // Refused before anything is built: capacity - 1 requests may be pending.
    if (lane.pending < 0 || lane.pending >= lane.capacity - 1) return nullptr;

    void* memory = service->heap->allocate(sizeof(LoadRequest), &kRequestInfo);
    if (memory == nullptr) return nullptr;
    auto* request = new (memory) LoadRequest();
    std::memcpy(request->path, "RES:", 4);
    std::memcpy(request->path + 4, name, nameLength + 1);
    request->callback = callback;
    if (params != nullptr && paramLength != 0) {
        // The request owns a copy of the block, since the caller's is often a local that is gone
        // before the load runs.
        request->params = service->heap->allocateZeroed(paramLength, &kParamInfo);
        if (request->params == nullptr) {
            destroyLoadRequest(*service, request);
            return nullptr;
        }
        std::memcpy(request->params, params, paramLength);
        request->paramLength = paramLength;
    }

    // The map and the queues take their memory from the default heap: a full heap refuses the
    // request.
    ResourceMap::iterator it;
    // Tells which step threw. If try_emplace failed there is no entry to erase and the iterator
    // must not be used; if push_back failed, the new entry has to go again.
    bool entered = false;
    try {
        it = map.try_emplace(key, nextId(*service), channel).first;
        entered = true;
        lane.queue.push_back(request);
    } catch (const std::bad_alloc&) {
        if (entered) map.erase(it);
        destroyLoadRequest(*service, request);
        return nullptr;
    }
    // The request and the callers keep this address, so the map type must not move its elements
    // when others are added or erased.
    VNResourceHandle& handle = it->second;
    handle.m_references = 1;
    handle.m_name = nameOf(name);
    const std::string_view file = fileNameOf(handle.m_name);
    handle.m_archive.archive = isResourceArchiveName(file);
    handle.m_archive.compressed = isCompressedResourceName(file);
    // Moved only now, because try_emplace above needed the key. destroyHandle() later finds the
    // entry through this copy.
    handle.m_key = std::move(key);
    handle.m_state.store(RESOURCE_QUEUED, std::memory_order_release);
    // Set after queueing but still under the lock, so code that takes the lock to read the queue
    // never sees a request without its handle.
    request->handle = &handle;
    ++lane.pending;
    win32::SetEvent(lane.event);
    ++handle.m_references;  // the caller's; the first is the channel's
    return &handle;
}

// Returns the entry in whatever state it is, even queued or failed, and never starts a load. A
// handle that is found gains a reference which the caller must release.
VNResourceHandle* findLoadedResource(const char* name) {
    ResourceService* service = resourceService();
    if (service == nullptr || name == nullptr) return nullptr;
    const std::string key = keyOf(name);
    mgfx::CScopedLock guard(service->lock);
    if (service->shutDown.load()) return nullptr;
    auto it = service->map->find(key);
    if (it == service->map->end()) return nullptr;
    ++it->second.m_references;
    return &it->second;
}

// Takes over the caller's reference to the object on every path. If the name is already known, the
// new object is released and the existing handle is returned with its own object.
VNResourceHandle* registerResource(const char* name, mgfx::CResource* object, int channel) {
    ResourceService* service = resourceService();
    if (service == nullptr || name == nullptr) {
        if (object != nullptr) object->release();
        return nullptr;
    }
    std::string key = keyOf(name);
    mgfx::CScopedLock guard(service->lock);
    if (service->shutDown.load()) {
        if (object != nullptr) object->release();
        return nullptr;
    }
    ResourceMap& map = *service->map;
    if (auto it = map.find(key); it != map.end()) {
        if (object != nullptr) object->release();
        ++it->second.m_references;
        return &it->second;
    }
    ResourceMap::iterator it;
    try {
        it = map.try_emplace(key, nextId(*service), channel).first;
    } catch (const std::bad_alloc&) {
        if (object != nullptr) object->release();
        return nullptr;
    }
    VNResourceHandle& handle = it->second;
    // A single reference, the caller's: no channel takes part, so nothing else has to let go of
    // the handle.
    handle.m_references = 1;
    handle.m_name = nameOf(name);
    handle.m_archive.compressed = isCompressedResourceName(handle.m_name);
    handle.m_key = std::move(key);
    handle.m_object.store(object, std::memory_order_release);
    handle.m_state.store(RESOURCE_LOADED, std::memory_order_release);
    return &handle;
}

}  // namespace vantor
