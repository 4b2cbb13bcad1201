// The collision world: the one process-wide owner of the collision library's allocator, the
// proxy pool and the list of spaces, and the factories of proxies, spaces, character bodies and
// shared shape data.
//
// create makes the world once (a second create answers null unless its settings name the world
// to adopt); the last release destroys it: every listed space, then the pool blocks (proxies
// still out are not visited), then the world. getCollisionWorld answers it, or null. Every
// allocation of the library comes from the world's allocator with tag 17 (world, pool, lists,
// arrays) or 28 (mesh, polyhedron and height-field data). Factories answer a proxy with one
// reference for the caller, or null when the pool gives no element; a factory that takes a
// reference on shared data gives it back then. The space list and the identifier counter are
// guarded by the world's spin lock, the pool by a spin lock of its own (factories and releases
// may run on several threads); creating and destroying the world hold the graphics system's
// lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/collision/world/collision_block_pool.h"
#include "gfx/collision/world/collision_proxy.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CCollisionCharacter;
class CCollisionConvexData;
class CCollisionHeightFieldData;
class CCollisionMeshData;
class CCollisionObjectSet;
class CCollisionSpace;
class IInputStream;
class IMemoryAllocator;
struct S_COLLISION_SPACE_DESC;
struct S_SYSTEM_CONFIG;
struct SCollisionCapsule;
struct SCollisionConvex;
struct SCollisionHeightField;
struct SCollisionHeightGrid;
struct SCollisionMeshInstance;

using CCollisionPolyhedronData = CCollisionConvexData;
using SCollisionPolyhedron = SCollisionConvex;

// Optional input of create: the allocator for a graphics system made by this call, that
// system's settings, and an existing world to adopt instead of making one.
struct SCollisionWorldSettings {
    IMemoryAllocator* allocator = nullptr;
    const S_SYSTEM_CONFIG* system = nullptr;
    CCollisionWorld* existing = nullptr;
};

class CCollisionWorld : public CResource {
public:
    static constexpr std::int32_t kWorldTag = 17;
    static constexpr std::int32_t kDataTag = 28;

    using SpaceFactory = CCollisionSpace* (*)(std::uint32_t capacity,
                                              const S_COLLISION_SPACE_DESC* settings);

    // Acquires the graphics system (allocator: the settings', else the argument), then makes
    // the world over the allocator (null: the system's), which must be safe for concurrent use.
    static CCollisionWorld* create(IMemoryAllocator* allocator, std::uint32_t spaceCapacity,
                                   const SCollisionWorldSettings* settings,
                                   std::uint32_t elementsPerBlock, bool parallel);
    // Runs destroy.
    void onFinalRelease() override;

    IMemoryAllocator* getAllocator() const { return m_allocator; }
    bool isParallel() const { return m_parallel; }
    void setBuildMeshPlanes(bool build) { m_buildMeshPlanes = build; }
    bool buildsMeshPlanes() const { return m_buildMeshPlanes; }
    // Bytes of tags 17 and 28 in the world's allocator; 0 without a world.
    static std::size_t getMemoryInUse();
    // 3, 4, .., 255, then 0xFFFF from then on.
    std::uint16_t nextIdentifier();

    // ---- spaces
    // Made and listed with one reference, the caller's: its last release destroys the space,
    // which unlists itself. The list grows to twice its count when full (to one entry when
    // empty); null when it cannot. A test factory hands out spaces with no reference.
    CCollisionSpace* createSpace(std::uint32_t capacity, const S_COLLISION_SPACE_DESC* settings);
    // Unlists the first match, keeping the order; the list's reference is not dropped.
    bool removeSpace(CCollisionSpace* space);
    std::uint32_t spaceCount() const { return m_spaceCount; }
    std::uint32_t spaceCapacity() const { return m_spaceCapacity; }
    CCollisionSpace* spaceAt(std::uint32_t i) const {
        return i < m_spaceCount ? m_spaces[i] : nullptr;
    }
    // Test seam: spaces from the factory instead of the library's own (null restores them).
    static void setSpaceFactory(SpaceFactory factory);

    // ---- proxies (orientation from the description, then the kind's pose update)
    CCollisionProxy* createBoxProxy(const SCollisionBox& box);
    CCollisionProxy* createSphereProxy(const SCollisionSphere& sphere);
    CCollisionProxy* createCylinderProxy(const SCollisionCylinder& cylinder);
    CCollisionProxy* createCapsuleProxy(const SCollisionCapsule& capsule);
    CCollisionProxy* createTriangleProxy(const SCollisionTriangle& triangle);
    // Takes a reference on the description's data (null without data).
    CCollisionProxy* createPolyhedronProxy(const SCollisionPolyhedron& polyhedron);
    // The caller's reference on the description's data passes to the proxy (kept by the
    // caller when the pool fails).
    CCollisionProxy* createPolyhedronProxyTakingData(const SCollisionPolyhedron& polyhedron);
    // Identity transform, scale 1, bounds from the data; takes a reference.
    CCollisionProxy* createPolyhedronProxyFromData(CCollisionPolyhedronData* data);
    CCollisionProxy* createMeshProxy(const SCollisionMeshInstance& instance);
    CCollisionProxy* createMeshProxyTakingData(const SCollisionMeshInstance& instance);
    // Identity transform, scale 1, flags 0, bounds from the root box; takes a reference.
    CCollisionProxy* createMeshProxyFromData(CCollisionMeshData* data);
    CCollisionProxy* createHeightFieldProxy(const SCollisionHeightField& field);
    // The description from the data's fields; takes a reference.
    CCollisionProxy* createHeightFieldProxyFromData(CCollisionHeightFieldData* data);
    // Description, kind, orientation, group bits and mask copied; a reference on the shared
    // data; no pose update, no space.
    CCollisionProxy* cloneProxy(const CCollisionProxy* proxy);
    // The proxy's destructor, then its element back to the pool.
    void releaseProxy(CCollisionProxy* proxy);
    const CCollisionBlockPool& proxyPool() const { return m_pool; }

    // A character body over an upright capsule.
    CCollisionCharacter* createCharacter(const SCollisionCapsule& capsule);

    // ---- collision data files and shared data (collision_object_set.h, collision_data_loader.h)
    CCollisionObjectSet* loadMeshData(IInputStream& stream);
    CCollisionObjectSet* loadMeshDataFromMemory(const void* bytes, std::size_t size);
    CCollisionMeshData* readMeshData(IInputStream& stream);
    CCollisionMeshData* createMeshData(const void* block, std::size_t bytes);
    CCollisionPolyhedronData* readPolyhedronData(IInputStream& stream);
    CCollisionPolyhedronData* createPolyhedronData(const void* block, std::size_t bytes);
    CCollisionHeightFieldData* loadHeightFieldData(IInputStream& stream);
    CCollisionHeightFieldData* createHeightFieldData(const void* block, std::size_t bytes);
    CCollisionHeightFieldData* createHeightFieldDataFromGrid(const SCollisionHeightGrid& grid);

    // ---- polyhedron builder (convex/polyhedron_builder.h)
    CCollisionPolyhedronData* createPrismData(std::uint32_t sides, float radius, float halfHeight,
                                              bool buildOctantLists);
    // The proxy holds the only reference on its data.
    CCollisionProxy* createPrismProxy(std::uint32_t sides, float radius, float halfHeight,
                                      bool buildOctantLists);

private:
    CCollisionWorld() = default;
    ~CCollisionWorld() override = default;
    void destroy();
    CCollisionProxy* newProxy(std::int32_t kind);
    CCollisionProxy* finishProxy(CCollisionProxy* proxy, const Vector4& orientation);

    CCollisionSpace** m_spaces = nullptr;
    std::uint32_t m_spaceCount = 0;
    std::uint32_t m_spaceCapacity = 0;
    CCollisionBlockPool m_pool;
    IMemoryAllocator* m_allocator = nullptr;
    CCollisionSpinLock m_lock;
    // Object sets are made on the loading threads while the game thread makes proxies.
    CCollisionSpinLock m_poolLock;
    std::uint32_t m_identifier = 2;
    bool m_parallel = false;
    bool m_buildMeshPlanes = false;
};

// The world, or null.
CCollisionWorld* getCollisionWorld();
bool hasCollisionWorld();
// The world's allocator, or null without a world.
IMemoryAllocator* getCollisionAllocator();

}  // namespace mgfx
