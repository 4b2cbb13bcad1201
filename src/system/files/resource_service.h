// The resource loading service: shared, reference-counted handles loaded by three channel threads.
//
// A request returns at once a handle shared by everyone who asks for the same file ("RES:" +
// name resolved to its native path, letter case and separators aside: fileKeyOf), archive
// entries registered under their names included; a loading channel later reads the file
// through the archive reader and runs the creation callback on its own thread. The last
// release destroys the object, the sub-handles and the map entry.
// Handle states: 1 created, 6 queued, 3 loading, 4 loaded (also registered sub-resources),
// 5 failed, 0 withdrawn. 1, 3 and 6 count as still loading.
// Threading: one recursive resource lock guards the map, every reference count, the queues and
// the pending counts; callbacks and file reads run outside it. The state word is atomic, so
// state queries and get need no lock; get and the sub-handles are meaningful once the state is
// final. A handle pointer stays valid until its last release; nothing may be used after
// shutdownResourceService.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "system/files/resource_archive.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/resource.h"
#include "system/mgfx/streams.h"

namespace vantor {

class VNResourceHandle;

// Builds the object of a loaded file from its stream (positioned after the archive table for
// archives). Answers the object (one reference, handed to the handle) or null.
using ResourceCreateCallback = mgfx::CResource* (*)(mgfx::IInputStream* stream,
                                                    VNResourceHandle* handle,
                                                    std::uint32_t paramLength, const void* params);

enum ResourceState : std::int32_t {
    RESOURCE_WITHDRAWN = 0,
    RESOURCE_CREATED = 1,
    RESOURCE_LOADING = 3,
    RESOURCE_LOADED = 4,
    RESOURCE_FAILED = 5,
    RESOURCE_QUEUED = 6,
};

inline constexpr int kResourceChannels = 3;

class VNResourceHandle {
public:
    VNResourceHandle() = default;
    VNResourceHandle(std::uint32_t id, int channel) : m_id(id), m_channel(channel) {}
    VNResourceHandle(const VNResourceHandle&) = delete;
    VNResourceHandle& operator=(const VNResourceHandle&) = delete;

    void addRef();
    // Drops one reference; answers the count left. At 0 releases the sub-handles and the
    // object and erases the map entry (the handle is gone then).
    int release();
    // Drops one reference; releases the object when the count reaches 0 or force is set. The
    // map entry stays.
    int forceRelease(bool force);

    // The object built by the creation callback; null for archives, failures and while loading.
    mgfx::CResource* get() const { return m_object.load(std::memory_order_acquire); }
    // False while loading (and wakes the channels); true for loaded, failed and withdrawn.
    bool isLoaded() const;
    // Waits until the state is final (or the application quits); answers the last state seen.
    int wait() const;
    // True when the request is not loading: withdrawn from its queue (state 0) when this caller
    // is its only holder, else left alone. False while a channel is loading it.
    bool cancelQueued();

    int state() const { return m_state.load(std::memory_order_acquire); }
    std::uint32_t id() const { return m_id; }
    int channel() const { return m_channel; }
    // The reference count, read under the resource lock.
    int references() const;
    const std::string& name() const { return m_name; }
    ResourceCreateCallback callback() const { return m_callback; }
    VNResourceArchiveState& archive() { return m_archive; }
    const VNResourceArchiveState& archive() const { return m_archive; }
    // One slot per entry a callback handled, in push order (null for a skipped entry).
    std::vector<VNResourceHandle*>& subHandles() { return m_subHandles; }
    const std::vector<VNResourceHandle*>& subHandles() const { return m_subHandles; }
    // A callback whose kind cannot be built marks the load failed (final state 5).
    void failLoad() { m_loadFailed = true; }

private:
    friend struct ResourceServiceAccess;
    friend VNResourceHandle* requestResource(const char*, int, ResourceCreateCallback, const void*,
                                             std::uint32_t);
    friend VNResourceHandle* findLoadedResource(const char*);
    friend VNResourceHandle* registerResource(const char*, mgfx::CResource*, int);
    int m_references = 0;
    std::atomic<std::int32_t> m_state{RESOURCE_CREATED};
    std::atomic<mgfx::CResource*> m_object{nullptr};
    std::uint32_t m_id = 0;
    int m_channel = 0;
    ResourceCreateCallback m_callback = nullptr;
    std::string m_name;
    std::string m_key;  // the map key: the file's identity under "RES:"
    VNResourceArchiveState m_archive;
    std::vector<VNResourceHandle*> m_subHandles;
    bool m_loadFailed = false;  // channel thread only
};

// ---- the service

// Creates the map, the resource lock and the three channel threads (channel i at thread
// priority index priorityBase + i - 2, clamped to 0..6); requests are allocated from heap.
// Waits until each thread has started. False, with nothing left running, when there is no
// graphics system, the service already runs, or a thread or lock cannot be had.
bool startResourceService(mgfx::IMemoryAllocator* heap, int priorityBase, int capacity);
// Refuses every later request, stops the channels (each drained for at most 3000 waits of
// 1 ms), withdraws what is still queued, releases every object and deletes the map.
void shutdownResourceService();
bool isResourceServiceRunning();
void stopResourceChannels();
void stopResourceChannel(int channel);
// Wakes the first channel with pending requests and answers false; true when all are idle.
bool wakeResourceChannels();
// Wakes one channel; true when it had nothing pending.
bool wakeResourceChannel(int channel);
// Wakes the channel every 1 ms until it has nothing pending or the service is shut down.
void drainResourceChannel(int channel);

// Answers true when the application is quitting: waits return at once and channel threads end.
using ResourceQuitQuery = bool (*)();
void setResourceQuitQuery(ResourceQuitQuery query);

// ---- requests and lookups

// The handle of the name (relative to "RES:") with one more reference for the caller; a new
// name is queued on the channel (0..2). Null after shut-down, for a bad channel, a path over
// 127 characters, or when the channel already holds capacity - 1 pending requests.
VNResourceHandle* requestResource(const char* name, int channel, ResourceCreateCallback callback,
                                  const void* params, std::uint32_t paramLength);
// The entry of this file (as requestResource keys it) with one more reference; null when
// absent or shut down.
VNResourceHandle* findLoadedResource(const char* name);
// For creation callbacks: a loaded handle (state 4) holding object under the name; a name
// already present keeps its handle (one more reference) and object is released instead.
// Null after shut-down (object released).
VNResourceHandle* registerResource(const char* name, mgfx::CResource* object, int channel);

}  // namespace vantor
