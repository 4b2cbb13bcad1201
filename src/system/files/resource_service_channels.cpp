// The loading channels of the resource service: start-up, shut-down, waking and the threads.
#include <algorithm>

#include "system/files/resource_service.h"
#include "system/files/resource_service_internal.h"

namespace vantor {
namespace {

// Runs the three loading threads and the start and stop of the service around them. Each thread
// sleeps on its event, pops requests under the resource lock and loads them one by one outside it.
// The pending count covers the queued requests and the one being loaded; -1 in it asks the thread
// to end. Shut-down must refuse new requests, join the threads, unpublish the service and only
// then free it, since the threads use it until they end.
constexpr const char* kThreadName = "S_IO_RSC_LOAD_CHANNEL::pThread";
constexpr unsigned kThreadStack = 0x10000;
constexpr int kDrainWaits = 3000;

// The count is a plain int shared with the channel thread, hence the lock; the answer may be out
// of date once the lock is dropped.
int pendingOf(ResourceService& service, int channel) {
    mgfx::CScopedLock guard(service.lock);
    return service.channels[channel].pending;
}

// After the thread has ended: withdraws what is still queued, then frees the channel's parts.
void dismantleChannel(ResourceService& service, ResourceChannel& channel) {
    {
        mgfx::CScopedLock guard(service.lock);
        while (!channel.queue.empty()) {
            LoadRequest* request = channel.queue.front();
            channel.queue.pop_front();
            VNResourceHandle* handle = request->handle;
            destroyLoadRequest(service, request);
            // Set before the release, which may destroy the handle.
            ResourceServiceAccess::setState(*handle, RESOURCE_WITHDRAWN);
            handle->release();  // the channel's reference
        }
        channel.pending = 0;
    }
    channel.stream.close();
    if (channel.thread != nullptr) {
        channel.thread->release();
        channel.thread = nullptr;
    }
    if (channel.event != nullptr) {
        win32::CloseHandle(channel.event);
        channel.event = nullptr;
    }
}

// Frees a service whose threads have all ended.
void destroyService(ResourceService* service) {
    for (ResourceChannel& channel : service->channels) dismantleChannel(*service, channel);
    {
        mgfx::CScopedLock guard(service->lock);
        // Destroying a handle does not release m_object, so the objects must be dropped before the
        // map goes.
        for (auto& [name, handle] : *service->map) ResourceServiceAccess::dropObject(handle);
    }
    delete service->map;
    service->map = nullptr;
    mgfx::CDX9CriticalSection* lock = service->lock;
    delete service;
    lock->release();
}

// Runs on the channel thread without the lock during the read and the callback. A file that cannot
// be opened skips the callback and ends in state 5; a damaged stream also ends there, even if the
// callback built an object. The request is freed last because finishLoad still needs its callback,
// and the handle must not be touched after its release.
void loadOne(ResourceService& service, ResourceChannel& channel, LoadRequest* request) {
    VNResourceHandle* handle = request->handle;
    const bool opened = channel.stream.open(request->path, handle->archive(), request->file,
                                            request->inflater, service.heap);
    mgfx::CResource* object = nullptr;
    bool whole = opened;
    if (opened) {
        if (request->callback != nullptr) {
            object = request->callback(channel.stream.source(), handle, request->paramLength,
                                       request->params);
        }
        // What the callback made of a stream that ended early is not the file: the load fails.
        whole = !channel.stream.damaged();
        channel.stream.close();
    }
    {
        // One step for callers: whoever sees the final state and takes the lock finds the
        // channel's reference already gone.
        mgfx::CScopedLock guard(service.lock);
        ResourceServiceAccess::finishLoad(*handle, object, request->callback, whole);
        handle->release();  // the channel's; destroys a handle its callers have already dropped
    }
    destroyLoadRequest(service, request);
}

}  // namespace

// The outer loop waits for a wake, the inner one works through the queue. With three requests
// pending, the passes bring the count to 2, 1 and 0; the fourth pass finds 0 and goes back to
// waiting.
std::uint32_t resourceChannelMain(mgfx::CDX9SimpleThread*, void* userData) {
    auto& channel = *static_cast<ResourceChannel*>(userData);
    // Valid for the thread's whole life: the service is published before the thread starts and
    // freed after it is joined.
    ResourceService& service = *resourceService();
    channel.threadState.store(1);
    bool running = true;
    while (running && !isApplicationQuitting()) {
        win32::WaitForSingleObject(channel.event, win32::INFINITE);
        channel.threadState.store(2);
        for (;;) {
            LoadRequest* request = nullptr;
            {
                mgfx::CScopedLock guard(service.lock);
                // Tested before the queue, so that requests still queued at a stop are left for
                // dismantleChannel to withdraw.
                if (channel.pending < 0) {
                    running = false;
                    break;
                }
                if (channel.pending == 0) break;
                if (isApplicationQuitting()) {
                    channel.pending = 0;
                    running = false;
                    break;
                }
                if (channel.queue.empty()) break;
                request = channel.queue.front();
                channel.queue.pop_front();
                ResourceServiceAccess::setState(*request->handle, RESOURCE_LOADING);
            }
            loadOne(service, channel, request);
            {
                mgfx::CScopedLock guard(service.lock);
                // A stop asked meanwhile (-1) is kept so that the loop ends.
                if (channel.pending > 0) --channel.pending;
            }
            win32::Sleep(0);
        }
    }
    mgfx::CScopedLock guard(service.lock);
    channel.pending = 0;
    return 0;
}

bool startResourceService(mgfx::IMemoryAllocator* heap, int priorityBase, int capacity) {
    mgfx::CDX9System* system = mgfx::getSystem();
    if (system == nullptr || resourceService() != nullptr) return false;
    system->lockSystem();
    auto* service = new (std::nothrow) ResourceService();
    mgfx::CDX9CriticalSection* lock = service ? mgfx::createCriticalSection(system) : nullptr;
    ResourceMap* map = lock ? new (std::nothrow) ResourceMap() : nullptr;
    if (map == nullptr) {
        if (lock != nullptr) lock->release();
        delete service;
        system->unlockSystem();
        return false;
    }
    service->heap = heap != nullptr ? heap : system->getAllocator();
    service->lock = lock;
    service->map = map;
    publishResourceService(service);

    bool ok = true;
    for (int i = 0; i < kResourceChannels && ok; ++i) {
        ResourceChannel& channel = service->channels[i];
        channel.index = i;
        channel.capacity = capacity;
        channel.event = win32::CreateEventA(win32::FALSE, win32::FALSE, nullptr);
        // A base of 5 gives 3, 4 and 5; a base of 0 gives -2, -1 and 0, all clamped to 0.
        const int priority = std::clamp(priorityBase + i - 2, 0, 6);
        channel.thread = channel.event ? system->createThread(&resourceChannelMain, &channel,
                                                              kThreadStack, priority, kThreadName)
                                       : nullptr;
        if (channel.thread == nullptr) {
            ok = false;
            break;
        }
        channel.thread->start();
        // The system lock is given up around each sleep, so other threads can take it during the
        // wait.
        while (channel.threadState.load() == 0 && !isApplicationQuitting()) {
            system->unlockSystem();
            win32::Sleep(1);
            system->lockSystem();
        }
    }
    system->unlockSystem();
    // Also undoes a partial start: stopResourceChannel skips a channel without a thread, and
    // dismantleChannel accepts a null thread or event.
    if (!ok) shutdownResourceService();
    return ok;
}

void shutdownResourceService() {
    ResourceService* service = resourceService();
    if (service == nullptr) return;
    // The system lock is not held while threads are joined: a loading thread may need it.
    {
        mgfx::CScopedLock guard(service->lock);
        service->shutDown.store(true);
    }
    // Must come before the service is unpublished: stopResourceChannel finds it through
    // resourceService() and would otherwise return without joining.
    stopResourceChannels();
    publishResourceService(nullptr);
    destroyService(service);
}

bool isResourceServiceRunning() {
    ResourceService* service = resourceService();
    return service != nullptr && !service->shutDown.load();
}

void stopResourceChannels() {
    for (int i = 0; i < kResourceChannels; ++i) stopResourceChannel(i);
}

// Lets the work run down, then overwrites the count with -1 and signals the event in case the
// thread is asleep. The join has no time limit, so a callback still running is waited for.
void stopResourceChannel(int index) {
    ResourceService* service = resourceService();
    if (service == nullptr || index < 0 || index >= kResourceChannels) return;
    ResourceChannel& channel = service->channels[index];
    if (channel.thread == nullptr) return;
    for (int i = 0; i < kDrainWaits && pendingOf(*service, index) > 0; ++i) {
        if (isApplicationQuitting()) break;
        win32::Sleep(1);
    }
    {
        mgfx::CScopedLock guard(service->lock);
        channel.pending = -1;
    }
    win32::SetEvent(channel.event);
    channel.thread->join();
}

bool wakeResourceChannels() {
    ResourceService* service = resourceService();
    if (service == nullptr) return true;
    for (int i = 0; i < kResourceChannels; ++i) {
        if (!wakeResourceChannel(i)) return false;
    }
    return true;
}

// A count of 0, the stop mark -1, an absent service and a bad index all answer true, so loops
// waiting for true can end.
bool wakeResourceChannel(int index) {
    ResourceService* service = resourceService();
    if (service == nullptr || index < 0 || index >= kResourceChannels) return true;
    ResourceChannel& channel = service->channels[index];
    if (pendingOf(*service, index) <= 0) return true;
    win32::SetEvent(channel.event);
    return false;
}

// The count falls only after loadOne has released the handle and freed the request, so at 0 the
// channel holds neither.
void drainResourceChannel(int index) {
    ResourceService* service = resourceService();
    if (service == nullptr || index < 0 || index >= kResourceChannels) return;
    while (!service->shutDown.load() && !wakeResourceChannel(index)) win32::Sleep(1);
}

}  // namespace vantor
