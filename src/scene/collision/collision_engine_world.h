// The engine's reference to the collision world: made once at start-up with the engine's
// settings (space list of 1, 32768 proxies per pool block, parallel passes on) and released at
// shut-down, after every load that could still use it.
//
// While it is held the resource service builds collision meshes with it (the loader record of
// resource_objects.h is registered on acquire and removed on release). Game thread only.
#pragma once

namespace mgfx {
class CCollisionWorld;
class IMemoryAllocator;
}  // namespace mgfx

namespace vantor {

inline constexpr unsigned kEngineCollisionSpaceCapacity = 1;
inline constexpr unsigned kEngineCollisionProxiesPerBlock = 32768;
inline constexpr bool kEngineCollisionParallel = true;

// Makes the world over the allocator (null: the graphics system's), keeps it and registers the
// collision loader. Null when the world cannot be made (one already exists, or memory fails);
// nothing is kept then. A second call while a world is held answers the held one.
mgfx::CCollisionWorld* acquireEngineCollisionWorld(mgfx::IMemoryAllocator* allocator);
// Removes the loader and drops the engine's reference; nothing when none is held.
void releaseEngineCollisionWorld();
// The held world, or null.
mgfx::CCollisionWorld* getEngineCollisionWorld();

}  // namespace vantor
