// Tests of the resource loading service: states, queues, sharing, cancel, ids and shut-down.
#include "system/files/resource_service.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "system/files/resource_service_test_support.h"

namespace vantor::resource_test {
namespace {

using ResourceService = ResourceServiceTest;

// Drives the service with real threads and files. Several tests first occupy a channel with
// holdChannel, whose request stays in its callback until gate.open is set, so that requests queued
// behind it can be counted, shared or cancelled without racing the thread. After the gate opens,
// wait or drainResourceChannel sees the loads finished, and the counts of calls, objects and map
// entries show what ran and what is left. Each handle answered is a reference the test must
// release, unless a shut-down clears the map.
TEST_F(ResourceService, HandlesPassThroughTheirStates) {
    VNResourceHandle fresh(7, 1);
    EXPECT_EQ(fresh.state(), RESOURCE_CREATED);
    EXPECT_FALSE(fresh.isLoaded());

    writeResource("b.bin", "bee");
    writeResource("d.bin", "dee");
    VNResourceHandle* held = holdChannel(1);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->state(), RESOURCE_LOADING);
    EXPECT_FALSE(held->isLoaded());

    VNResourceHandle* loaded = requestResource("b.bin", 1, &counted, nullptr, 0);
    VNResourceHandle* missing = requestResource("missing.bin", 1, &counted, nullptr, 0);
    VNResourceHandle* withdrawn = requestResource("d.bin", 1, &counted, nullptr, 0);
    for (VNResourceHandle* h : {loaded, missing, withdrawn}) {
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->state(), RESOURCE_QUEUED);
        EXPECT_EQ(h->references(), 2);  // the caller and the channel
    }
    EXPECT_FALSE(held->cancelQueued());  // loading: cannot be withdrawn
    EXPECT_TRUE(withdrawn->cancelQueued());
    EXPECT_EQ(withdrawn->state(), RESOURCE_WITHDRAWN);
    EXPECT_TRUE(withdrawn->isLoaded());
    EXPECT_EQ(withdrawn->references(), 1);
    // Four requests went in and the cancel took one out, along with the channel's reference to it.
    EXPECT_EQ(ResourceServiceAccess::pending(1), 3);
    EXPECT_EQ(withdrawn->release(), 0);

    win32::SetEvent(gate.open);
    EXPECT_EQ(held->wait(), RESOURCE_LOADED);
    EXPECT_EQ(loaded->wait(), RESOURCE_LOADED);
    EXPECT_EQ(missing->wait(), RESOURCE_FAILED);

    ASSERT_NE(held->get(), nullptr);
    EXPECT_EQ(static_cast<TestObject*>(held->get())->text, "held");
    EXPECT_EQ(held->callback(), &gated);
    EXPECT_EQ(static_cast<TestObject*>(loaded->get())->text, "bee");
    EXPECT_TRUE(missing->isLoaded());
    EXPECT_EQ(missing->get(), nullptr);
    EXPECT_EQ(gCalls.load(), 2);  // the missing and the withdrawn file ran no callback

    // No drain is needed before expecting 0: the channel sets the final state and drops its
    // reference under one lock, which the count is guarded by too.
    for (VNResourceHandle* h : {held, loaded, missing}) EXPECT_EQ(h->release(), 0);
    EXPECT_EQ(ResourceServiceAccess::mapSize(), 0u);
    EXPECT_EQ(TestObject::live.load(), 0);
    EXPECT_EQ(findLoadedResource("b.bin"), nullptr);
}

// The held request counts as well: with 62 queued ones it makes 63, which is capacity - 1 for a
// capacity of 64. The next request gets null and leaves no map entry.
TEST_F(ResourceService, FullChannelRefusesTheSixtyFourthRequest) {
    VNResourceHandle* held = holdChannel(2);
    ASSERT_NE(held, nullptr);
    std::vector<VNResourceHandle*> queued{held};
    for (int i = 1; i < 63; ++i) {
        queued.push_back(requestResource(("queued/q" + std::to_string(i) + ".bin").c_str(), 2,
                                         &counted, nullptr, 0));
        ASSERT_NE(queued.back(), nullptr) << i;
    }
    EXPECT_EQ(ResourceServiceAccess::pending(2), 63);
    EXPECT_EQ(requestResource("queued/q63.bin", 2, &counted, nullptr, 0), nullptr);
    EXPECT_EQ(findLoadedResource("queued/q63.bin"), nullptr);
    EXPECT_EQ(ResourceServiceAccess::mapSize(), 63u);

    // The bound is per channel.
    writeResource("other.bin", "x");
    VNResourceHandle* other = requestResource("other.bin", 1, &counted, nullptr, 0);
    ASSERT_NE(other, nullptr);

    win32::SetEvent(gate.open);
    EXPECT_EQ(other->wait(), RESOURCE_LOADED);
    // No files were written under the queued names, so each of these loads ends in state 5.
    for (std::size_t i = 1; i < queued.size(); ++i) EXPECT_EQ(queued[i]->wait(), RESOURCE_FAILED);
    EXPECT_EQ(held->wait(), RESOURCE_LOADED);
    for (VNResourceHandle* h : queued) h->release();
    other->release();
    EXPECT_EQ(ResourceServiceAccess::mapSize(), 0u);
}

// The key is the whole path, so equal file names in two folders stay apart, while a backslash
// spelling of the first path meets the same handle.
TEST_F(ResourceService, HandlesAreSharedByTheFullPath) {
    writeResource("a/same.bin", "first");
    writeResource("b/same.bin", "second");
    VNResourceHandle* held = holdChannel(1);
    ASSERT_NE(held, nullptr);

    VNResourceHandle* a = requestResource("a/same.bin", 1, &counted, nullptr, 0);
    VNResourceHandle* b = requestResource("b/same.bin", 1, &counted, nullptr, 0);
    // Asking with another callback does not make another resource: the queued load is shared.
    VNResourceHandle* again = requestResource("a\\same.bin", 1, &readAll, nullptr, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(again, a);
    EXPECT_EQ(a->references(), 3);  // two callers and the channel

    win32::SetEvent(gate.open);
    EXPECT_EQ(a->wait(), RESOURCE_LOADED);
    EXPECT_EQ(b->wait(), RESOURCE_LOADED);
    EXPECT_EQ(static_cast<TestObject*>(a->get())->text, "first");
    EXPECT_EQ(static_cast<TestObject*>(b->get())->text, "second");
    drainResourceChannel(1);  // the channel has dropped its references
    EXPECT_EQ(a->references(), 2);
    EXPECT_EQ(gCalls.load(), 3);  // held, a and b: the second request of a loaded nothing

    EXPECT_EQ(a->release(), 1);
    EXPECT_EQ(again->release(), 0);
    EXPECT_EQ(b->release(), 0);
    EXPECT_EQ(held->release(), 0);
    EXPECT_EQ(ResourceServiceAccess::mapSize(), 0u);
}

// Spellings of one file differ in separators, letter case and dot folders; an archive entry
// registered under the file's name shares the handle too.
TEST_F(ResourceService, EverySpellingOfOneFileSharesOneHandleAndOneLoad) {
    writeResource("Dir/Tex.bin", "tex");
    VNResourceHandle* held = holdChannel(1);
    ASSERT_NE(held, nullptr);
    std::vector<VNResourceHandle*> handles;
    // In the third spelling the single dot drops out and sub/.. cancels itself, leaving
    // DIR/tex.BIN, which differs from the first only in letter case.
    for (const char* spelling : {"Dir/Tex.bin", "dir\\TEX.bin", "DIR/./sub/../tex.BIN"}) {
        handles.push_back(requestResource(spelling, 1, &counted, nullptr, 0));
        ASSERT_NE(handles.back(), nullptr) << spelling;
        EXPECT_EQ(handles.back(), handles.front()) << spelling;
    }
    VNResourceHandle* handle = handles.front();
    EXPECT_EQ(handle->references(), 4);  // three callers and the channel
    // The name stays as the first request spelled it.
    EXPECT_EQ(handle->name(), "Dir/Tex.bin");
    VNResourceHandle* found = findLoadedResource("dir/tex.bin");
    EXPECT_EQ(found, handle);
    if (found != nullptr) found->release();
    EXPECT_EQ(findLoadedResource("dir/tex.bi"), nullptr);

    win32::SetEvent(gate.open);
    EXPECT_EQ(handle->wait(), RESOURCE_LOADED);
    drainResourceChannel(1);
    EXPECT_EQ(gCalls.load(), 2);  // the held file and this one, read once
    ASSERT_NE(handle->get(), nullptr);
    EXPECT_EQ(static_cast<TestObject*>(handle->get())->text, "tex");

    auto* entry = new TestObject("entry");
    // This is the reference registerResource takes over; as the name already exists, it is
    // released there and the object goes.
    entry->addRef();
    VNResourceHandle* registered = registerResource("DIR\\Tex.bin", entry, 1);
    EXPECT_EQ(registered, handle);
    EXPECT_EQ(TestObject::live.load(), 2);  // the entry's object went; held's and this remain
    if (registered != nullptr) registered->release();
    for (VNResourceHandle* h : handles) h->release();
    held->release();
    EXPECT_EQ(ResourceServiceAccess::mapSize(), 0u);
}

// Two callers and the channel make a count of 3. The cancel answers true because nothing is
// loading yet, but it must leave the request queued for the other caller, so the first release
// leaves 2.
TEST_F(ResourceService, CancelLeavesAnotherCallersRequestQueued) {
    writeResource("shared.bin", "s");
    VNResourceHandle* held = holdChannel(1);
    VNResourceHandle* first = requestResource("shared.bin", 1, &counted, nullptr, 0);
    VNResourceHandle* second = requestResource("shared.bin", 1, &counted, nullptr, 0);
    ASSERT_EQ(first, second);
    EXPECT_TRUE(first->cancelQueued());
    EXPECT_EQ(first->state(), RESOURCE_QUEUED);
    EXPECT_EQ(first->release(), 2);

    win32::SetEvent(gate.open);
    EXPECT_EQ(second->wait(), RESOURCE_LOADED);
    EXPECT_NE(second->get(), nullptr);
    second->release();
    held->release();
}

// The channel's reference keeps the handle alive after the caller has let go. The callback still
// runs, and the release in loadOne is then the last one, taking the object and the map entry with
// it.
TEST_F(ResourceService, CallerReleasingWhileLoadingLeavesItToTheChannel) {
    VNResourceHandle* held = holdChannel(1);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->release(), 1);  // only the channel holds it now
    win32::SetEvent(gate.open);
    // The handle may now vanish at any moment, so the test waits on the channel instead of on the
    // handle.
    drainResourceChannel(1);
    EXPECT_EQ(gCalls.load(), 1);
    EXPECT_EQ(ResourceServiceAccess::mapSize(), 0u);
    EXPECT_EQ(TestObject::live.load(), 0);  // the object built meanwhile went with the handle
}

// A registered handle is in state 4 at once and carries no channel reference, so two registrations
// of one name give a count of 2.
TEST_F(ResourceService, RegistrationSharesAnExistingName) {
    auto* first = new TestObject("one");
    first->addRef();
    auto* second = new TestObject("two");
    second->addRef();
    VNResourceHandle* a = registerResource("entry", first, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->state(), RESOURCE_LOADED);
    VNResourceHandle* b = registerResource("entry", second, 1);
    EXPECT_EQ(b, a);
    EXPECT_EQ(TestObject::live.load(), 1);  // the second object was released
    EXPECT_EQ(static_cast<TestObject*>(a->get())->text, "one");
    EXPECT_EQ(a->release(), 1);
    EXPECT_EQ(b->release(), 0);
    EXPECT_EQ(TestObject::live.load(), 0);
}

// The id is the counter plus one: 0xFFFFFFFD gives 0xFFFFFFFE, but 0xFFFFFFFE would give
// 0xFFFFFFFF and restarts at 10001 instead.
TEST_F(ResourceService, IdsCountFromOneAndWrapTo10001) {
    struct Case {
        std::uint32_t counter;
        std::uint32_t id;
    };
    const Case cases[] = {{0, 1}, {41, 42}, {0xFFFFFFFDu, 0xFFFFFFFEu}, {0xFFFFFFFEu, 10001}};
    int n = 0;
    for (const Case& c : cases) {
        ResourceServiceAccess::setIdCounter(c.counter);
        VNResourceHandle* h =
            requestResource(("id" + std::to_string(n++) + ".bin").c_str(), 0, &counted, nullptr, 0);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->id(), c.id) << c.counter;
        h->wait();
        h->release();
    }
}

// The limit covers the prefix too: "RES:" and 124 characters make 128, one too many, while 123
// make 127 and leave room for the terminator in the 128 bytes of LoadRequest::path.
TEST_F(ResourceService, RefusesBadRequests) {
    const std::string longName(124, 'n');
    EXPECT_EQ(requestResource(longName.c_str(), 1, &counted, nullptr, 0), nullptr);
    EXPECT_EQ(requestResource("x.bin", 3, &counted, nullptr, 0), nullptr);
    EXPECT_EQ(requestResource("x.bin", -1, &counted, nullptr, 0), nullptr);
    EXPECT_EQ(requestResource(nullptr, 1, &counted, nullptr, 0), nullptr);
    EXPECT_EQ(ResourceServiceAccess::mapSize(), 0u);
    // 123 characters still fit.
    VNResourceHandle* fits = requestResource(longName.substr(1).c_str(), 1, &counted, nullptr, 0);
    ASSERT_NE(fits, nullptr);
    // A missing file is no refusal: the request is accepted and its load fails later.
    EXPECT_EQ(fits->wait(), RESOURCE_FAILED);
    fits->release();
}

// The map and the queues live in the default heap: when it is full, a request is refused and
// leaves nothing behind, and once there is room again the same request works.
TEST_F(ResourceService, AFullDefaultHeapRefusesTheRequest) {
    writeResource("full.bin", "f");
    VNMemoryAllocator& heap = heaps->defaultHeap();
    constexpr mgfx::S_ALLOCATION_INFO kFillInfo{mgfx::ALLOC_TAG_OBJECT, 0};
    std::vector<void*> filler;
    // Large blocks go first and smaller ones then fill the gaps, until even 16 bytes cannot be
    // had.
    for (std::size_t size : {std::size_t{4096}, std::size_t{256}, std::size_t{16}}) {
        while (void* p = heap.allocate(size, &kFillInfo)) filler.push_back(p);
    }
    // The container allocator throws std::bad_alloc when the heap has nothing left; the caller
    // must see null instead, and no half-made entry.
    EXPECT_EQ(requestResource("full.bin", 1, &counted, nullptr, 0), nullptr);
    EXPECT_EQ(registerResource("full_registered", nullptr, 1), nullptr);
    EXPECT_EQ(ResourceServiceAccess::mapSize(), 0u);
    for (void* p : filler) heap.free(p);
    VNResourceHandle* handle = requestResource("full.bin", 1, &counted, nullptr, 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->wait(), RESOURCE_LOADED);
    handle->release();
}

TEST_F(ResourceService, NothingIsAnsweredAfterShutDown) {
    writeResource("late.bin", "l");
    shutdownResourceService();
    EXPECT_FALSE(isResourceServiceRunning());
    EXPECT_EQ(requestResource("late.bin", 1, &counted, nullptr, 0), nullptr);
    EXPECT_EQ(findLoadedResource("late.bin"), nullptr);
    auto* object = new TestObject("orphan");
    object->addRef();
    // A refused registration still consumes the reference, so the caller must not release the
    // object again.
    EXPECT_EQ(registerResource("late", object, 1), nullptr);
    EXPECT_EQ(TestObject::live.load(), 0);  // the refused object was released
    EXPECT_TRUE(wakeResourceChannels());
    // The service starts again after a shut-down.
    ASSERT_TRUE(startResourceService(system->getAllocator(), 5, 64));
    VNResourceHandle* h = requestResource("late.bin", 1, &counted, nullptr, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->wait(), RESOURCE_LOADED);
    h->release();
}

// Channel 1 cannot drain while its callback is held, so stopResourceChannel uses up its 3000
// waits, roughly 3 seconds or more, before it sets -1. The opener then frees the callback, the
// thread ends after that one load, and dismantleChannel withdraws the five queued requests. The
// test releases no handle: shut-down clears the map, and the pointers must not be used afterwards.
TEST_F(ResourceService, ShutDownStopsChannelsWithRequestsQueued) {
    mgfx::IMemoryAllocator* heap = system->getAllocator();
    VNResourceHandle* held = holdChannel(1);
    ASSERT_NE(held, nullptr);
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(
            requestResource(("left" + std::to_string(i) + ".bin").c_str(), 1, &counted, nullptr, 0),
            nullptr);
    }
    writeResource("ch2.bin", "two");
    VNResourceHandle* other = requestResource("ch2.bin", 2, &counted, nullptr, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->wait(), RESOURCE_LOADED);  // its object is still held at shut-down
    EXPECT_GT(heap->getTagUsedSize(mgfx::ALLOC_TAG_LOAD_REQUEST), 0u);

    // Lets the held callback finish only once its channel has been told to end.
    std::thread opener([this] {
        while (ResourceServiceAccess::pending(1) != -1) std::this_thread::yield();
        // The -1 cannot be missed: the thread that would clear it is still inside the callback
        // until this signal.
        win32::SetEvent(gate.open);
    });
    shutdownResourceService();
    opener.join();

    EXPECT_EQ(resourceService(), nullptr);
    // Covers both ways a request ends: finished loads free theirs in loadOne, queued ones are
    // freed in dismantleChannel.
    EXPECT_EQ(heap->getTagUsedSize(mgfx::ALLOC_TAG_LOAD_REQUEST), 0u);
    EXPECT_EQ(TestObject::live.load(), 0);
    EXPECT_EQ(gCalls.load(), 2);  // the held file and channel 2's; the queued five never ran
}

}  // namespace
}  // namespace vantor::resource_test
