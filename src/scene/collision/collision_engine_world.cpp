// The engine's collision world and the resource service's collision loader over it.
#include "scene/collision/collision_engine_world.h"

#include <atomic>

#include "gfx/collision/world/collision_object_set.h"
#include "gfx/collision/world/collision_world.h"
#include "system/files/resource_objects.h"
#include "system/mgfx/streams.h"

namespace vantor {
namespace {

// Read by the request and channel threads.
std::atomic<mgfx::CCollisionWorld*> g_engineCollisionWorld{nullptr};

// The loader hands this pointer out as the world a request is made for; engineWorldLoadMesh later
// compares it with the world held at that moment.
void* engineWorldForRequests() { return g_engineCollisionWorld.load(std::memory_order_acquire); }

// A block made for an earlier world (or none) builds nothing.
mgfx::CResource* engineWorldLoadMesh(void* world, mgfx::IInputStream* stream) {
    mgfx::CCollisionWorld* held = g_engineCollisionWorld.load(std::memory_order_acquire);
    // The caller's world is only compared, never followed, and the load goes through held. A block
    // that carries the pointer of a world no longer held therefore gets null.
    if (world == nullptr || stream == nullptr || world != held) return nullptr;
    return held->loadMeshData(*stream);
}

constexpr VNCollisionLoader kEngineCollisionLoader{&engineWorldForRequests, &engineWorldLoadMesh};

}  // namespace

mgfx::CCollisionWorld* acquireEngineCollisionWorld(mgfx::IMemoryAllocator* allocator) {
    // A repeated call takes no further reference and ignores its allocator, so one
    // releaseEngineCollisionWorld undoes any number of calls.
    if (mgfx::CCollisionWorld* held = g_engineCollisionWorld.load(std::memory_order_acquire))
        return held;
    mgfx::CCollisionWorld* world =
        mgfx::CCollisionWorld::create(allocator, kEngineCollisionSpaceCapacity, nullptr,
                                      kEngineCollisionProxiesPerBlock, kEngineCollisionParallel);
    if (world == nullptr) return nullptr;
    // The world is stored before the loader is registered, so a request that comes through the
    // loader already finds it.
    g_engineCollisionWorld.store(world, std::memory_order_release);
    setCollisionLoader(&kEngineCollisionLoader);
    return world;
}

void releaseEngineCollisionWorld() {
    mgfx::CCollisionWorld* world = g_engineCollisionWorld.load(std::memory_order_acquire);
    if (world == nullptr) return;
    // Undoes acquire in reverse: the loader goes first, then the pointer, then the reference. A
    // loader that someone else has registered since stays in place.
    if (getCollisionLoader() == &kEngineCollisionLoader) setCollisionLoader(nullptr);
    g_engineCollisionWorld.store(nullptr, std::memory_order_release);
    world->release();
}

mgfx::CCollisionWorld* getEngineCollisionWorld() {
    return g_engineCollisionWorld.load(std::memory_order_acquire);
}

}  // namespace vantor
