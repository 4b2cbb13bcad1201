// The collision world: makers of spaces, bodies, proxies and mesh data.
#include "gfx/collision/collision_world.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/world/collision_data_loader.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

// A plain pointer without synchronisation: setSpaceFactory must not run while another thread is in
// createSpace.
CCollisionWorld::SpaceFactory g_spaceFactory = nullptr;
std::atomic<bool> g_worldPresent{true};

bool worldFinite(float value) { return std::isfinite(value); }

// Turns away NaN, infinities and negative sizes. Zero passes, so a sphere of radius 0 still gets a
// proxy.
bool worldFiniteSize(float value) { return std::isfinite(value) && value >= 0.0f; }

// Lengths are kept apart from the axis: (0, 2, 0) with a half height of 3 becomes (0, 1, 0) and
// the half height stays 3.
cgeo::V3 worldAxis(const Vector4& axis) { return cgeo::normalized(cgeo::v3(axis.data())); }

// The world's loads when no graphics system is there: global new, where the world's other
// objects come from. Blocks carry their size in front; alignments up to 16.
class WorldNewAllocator final : public IMemoryAllocator {
public:
    std::size_t getLargestFreeSize() override { return 0; }
    std::size_t getTagUsedSize(std::int32_t) override { return 0; }
    // Sum of the sizes asked for, without the 16 bytes in front of each block. Relaxed order is
    // enough, as no other data is published through the counters.
    std::size_t getUsedSize() override { return m_used.load(std::memory_order_relaxed); }
    std::size_t getCapacity() override { return 0; }
    void* allocate(std::size_t size, const S_ALLOCATION_INFO* info) override {
        return allocateAligned(size, kAlignment, info);
    }
    void* allocateAligned(std::size_t size, std::size_t alignment,
                          const S_ALLOCATION_INFO*) override {
        // The second test keeps kAlignment + size from wrapping: SIZE_MAX - 8 plus 16 would come
        // out as 7 and yield a tiny block. Smaller alignments are simply served with 16.
        if (alignment > kAlignment || size > SIZE_MAX - kAlignment) return nullptr;
        void* p = ::operator new(kAlignment + size, std::align_val_t{kAlignment}, std::nothrow);
        if (p == nullptr) return nullptr;
        // A request for 100 bytes takes 116: the size goes in the front 16 and the caller gets p +
        // 16, which is still aligned to 16. getBlockSize and free step back by the same amount, so
        // the three must change together.
        std::memcpy(p, &size, sizeof size);
        m_used.fetch_add(size, std::memory_order_relaxed);
        m_blocks.fetch_add(1, std::memory_order_relaxed);
        return static_cast<std::uint8_t*>(p) + kAlignment;
    }
    void* reallocate(void* p, std::size_t size, const S_ALLOCATION_INFO* info) override {
        return reallocateAligned(p, size, kAlignment, info);
    }
    void* reallocateAligned(void* p, std::size_t size, std::size_t alignment,
                            const S_ALLOCATION_INFO* info) override {
        // Never resizes in place. When the new block cannot be had, null is returned and the old
        // block stays valid and owned by the caller; a null p makes this a plain allocation.
        void* moved = allocateAligned(size, alignment, info);
        if (moved == nullptr || p == nullptr) return moved;
        // The smaller size bounds the copy: 100 to 40 bytes copies 40, and 40 to 100 also copies
        // 40, leaving the last 60 unset.
        std::memcpy(moved, p, std::min(size, getBlockSize(p)));
        free(p);
        return moved;
    }
    void free(void* p) override {
        if (p == nullptr) return;
        // Must be read before the delete below, since the size lives inside the block being given
        // back. That delete needs the aligned form, with the same alignment as the new in
        // allocateAligned.
        const std::size_t size = getBlockSize(p);
        m_used.fetch_sub(size, std::memory_order_relaxed);
        m_blocks.fetch_sub(1, std::memory_order_relaxed);
        ::operator delete(static_cast<std::uint8_t*>(p) - kAlignment,
                          std::align_val_t{kAlignment});
    }
    std::int32_t getBlockCount() override { return m_blocks.load(std::memory_order_relaxed); }
    std::size_t getPeakUsedSize() override { return 0; }
    void resetPeakUsedSize() override {}
    std::size_t getBlockSize(const void* p) override {
        std::size_t size = 0;
        if (p != nullptr) {
            std::memcpy(&size, static_cast<const std::uint8_t*>(p) - kAlignment, sizeof size);
        }
        return size;
    }
    bool isThreadSafe() override { return true; }
    void* getBlockHeader(const void*) override { return nullptr; }

private:
    static constexpr std::size_t kAlignment = 16;
    std::atomic<std::size_t> m_used{0};
    std::atomic<std::int32_t> m_blocks{0};
};

// Asked again at each call, so two loads may get different allocators if the graphics system comes
// or goes between them. A block has to go back to the allocator it came from.
IMemoryAllocator* worldAllocator() {
    if (CDX9System* system = getSystem()) return system->getAllocator();
    static WorldNewAllocator fallback;
    return &fallback;
}

}  // namespace

CCollisionWorld* getCollisionWorld() {
    // Built on the first call and kept until the program ends; callers do not own or delete it.
    static CCollisionWorld world;
    return &world;
}

// The acquire pairs with the release in setCollisionWorldPresentForTests, so a thread that sees
// the new flag also sees what was written before it was set.
bool hasCollisionWorld() { return g_worldPresent.load(std::memory_order_acquire); }

void setCollisionWorldPresentForTests(bool present) {
    g_worldPresent.store(present, std::memory_order_release);
}

void CCollisionWorld::setSpaceFactory(SpaceFactory factory) { g_spaceFactory = factory; }

CCollisionSpace* CCollisionWorld::createSpace(std::uint32_t capacity, const float* bounds) {
    // The factory's answer is passed on untouched, null included. No reference is added here, so
    // the factory must hand out its space with the caller's reference already on it.
    if (g_spaceFactory != nullptr) return g_spaceFactory(capacity, bounds);
    CCollisionSpace* space = new (std::nothrow) CCollisionSpace();
    if (space != nullptr) space->addRef();
    return space;
}

CCollisionCharacter* CCollisionWorld::createCharacter(const SCollisionCapsule& capsule) {
    SCollisionCapsule upright = capsule;
    // Overwritten before the proxy is made, so a slanted or zero axis in the description has no
    // effect.
    upright.axis = Vector4{0.0f, 1.0f, 0.0f, 0.0f};
    CCollisionProxy* proxy = createCapsuleProxy(upright);
    if (proxy == nullptr) return nullptr;
    CCollisionCharacter* character = new (std::nothrow) CCollisionCharacter(proxy);
    if (character == nullptr) {
        // Drops the reference createCapsuleProxy gave, or the proxy would leak. On success nothing
        // is released here, and that reference lives on with the character.
        proxy->release();
        return nullptr;
    }
    character->addRef();
    return character;
}

CCollisionProxy* CCollisionWorld::createBoxProxy(const SCollisionBox& box) {
    for (int i = 0; i < 3; ++i) {
        if (!worldFiniteSize(box.halfExtents.data()[i])) return nullptr;
    }
    CCollisionProxy* proxy = new (std::nothrow) CCollisionProxy(kCollisionShapeBox);
    if (proxy == nullptr) return nullptr;
    // Unit axes leave the size to m_halfExtents alone; a scaled axis does not enlarge the box.
    for (int i = 0; i < 3; ++i) proxy->m_basis.r[i] = cgeo::normalized(cgeo::v3(box.axes[i].data()));
    proxy->m_halfExtents = cgeo::v3(box.halfExtents.data());
    proxy->addRef();
    // The position is set last, when the shape's own fields already hold their values. The w of
    // the centre is replaced by 0.
    proxy->setPosition(Vector4{box.centre.x, box.centre.y, box.centre.z, 0.0f});
    return proxy;
}

CCollisionProxy* CCollisionWorld::createSphereProxy(const SCollisionSphere& sphere) {
    if (!worldFiniteSize(sphere.radius)) return nullptr;
    CCollisionProxy* proxy = new (std::nothrow) CCollisionProxy(kCollisionShapeSphere);
    if (proxy == nullptr) return nullptr;
    proxy->m_radius = sphere.radius;
    proxy->addRef();
    proxy->setPosition(sphere.centre);
    return proxy;
}

CCollisionProxy* CCollisionWorld::createCylinderProxy(const SCollisionCylinder& cylinder) {
    if (!worldFiniteSize(cylinder.radius) || !worldFiniteSize(cylinder.halfHeight)) {
        return nullptr;
    }
    CCollisionProxy* proxy = new (std::nothrow) CCollisionProxy(kCollisionShapeCylinder);
    if (proxy == nullptr) return nullptr;
    proxy->m_axis = worldAxis(cylinder.axis);
    proxy->m_half = cylinder.halfHeight;
    proxy->m_radius = cylinder.radius;
    proxy->addRef();
    proxy->setPosition(cylinder.centre);
    return proxy;
}

CCollisionProxy* CCollisionWorld::createCapsuleProxy(const SCollisionCapsule& capsule) {
    if (!worldFiniteSize(capsule.radius) || !worldFiniteSize(capsule.halfLength)) {
        return nullptr;
    }
    CCollisionProxy* proxy = new (std::nothrow) CCollisionProxy(kCollisionShapeCapsule);
    if (proxy == nullptr) return nullptr;
    proxy->m_axis = worldAxis(capsule.axis);
    proxy->m_half = capsule.halfLength;
    proxy->m_radius = capsule.radius;
    proxy->addRef();
    proxy->setPosition(capsule.centre);
    return proxy;
}

CCollisionProxy* CCollisionWorld::createTriangleProxy(const SCollisionTriangle& triangle) {
    for (const Vector4& v : triangle.vertices) {
        if (!worldFinite(v.x) || !worldFinite(v.y) || !worldFinite(v.z)) return nullptr;
    }
    CCollisionProxy* proxy = new (std::nothrow) CCollisionProxy(kCollisionShapeTriangle);
    if (proxy == nullptr) return nullptr;
    // Corners are stored relative to the first one, which becomes the position: (5,0,0), (6,0,0),
    // (5,1,0) turn into (0,0,0), (1,0,0), (0,1,0) placed at (5,0,0).
    const cgeo::V3 first = cgeo::v3(triangle.vertices[0].data());
    for (int i = 0; i < 3; ++i)
        proxy->m_triangle[i] = cgeo::v3(triangle.vertices[i].data()) - first;
    proxy->addRef();
    proxy->setPosition(Vector4{first.x, first.y, first.z, 0.0f});
    return proxy;
}

CCollisionProxy* CCollisionWorld::createMeshProxy(const SCollisionMeshInstance& instance) {
    if (instance.meshData == nullptr) return nullptr;
    for (int i = 0; i < 16; ++i) {
        if (!worldFinite(instance.matrix.m[i])) return nullptr;
    }
    CCollisionProxy* proxy = new (std::nothrow) CCollisionProxy(kCollisionShapeMesh);
    if (proxy == nullptr) return nullptr;
    // Rows 0 to 2 are the basis, starting at elements 0, 4 and 8. Unlike the box's axes they are
    // not normalised, because their lengths carry the scale.
    for (int i = 0; i < 3; ++i) proxy->m_basis.r[i] = cgeo::v3(instance.matrix.m + 4 * i);
    proxy->m_mesh = instance.meshData;
    proxy->m_meshFlip = instance.flipWinding != 0;
    // Taken only once the proxy exists, so the null returns above leave the mesh data's count
    // unchanged.
    instance.meshData->addRef();
    proxy->addRef();
    // Row 3, elements 12 to 14, is the translation.
    const float* t = instance.matrix.m + 12;
    proxy->setPosition(Vector4{t[0], t[1], t[2], 0.0f});
    return proxy;
}

CCollisionProxy* CCollisionWorld::createHeightFieldProxy(const SCollisionHeightField& field) {
    if (field.data == nullptr) return nullptr;
    CCollisionProxy* proxy = new (std::nothrow) CCollisionProxy(kCollisionShapeHeightField);
    if (proxy == nullptr) return nullptr;
    // No position is set for this shape; the proxy keeps the one its constructor gave it.
    proxy->m_field = field.data;
    field.data->addRef();
    proxy->addRef();
    return proxy;
}

CCollisionMeshData* CCollisionWorld::loadMeshData(IInputStream& stream) {
    return readCollisionMesh(stream, worldAllocator());
}

}  // namespace mgfx
