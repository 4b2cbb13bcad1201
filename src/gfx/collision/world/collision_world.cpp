// The collision world: creation and destruction, the space list, identifiers and the proxy
// factories over the pool.
#include "gfx/collision/world/collision_world.h"

#include <cmath>
#include <cstring>
#include <new>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/space/collision_character.h"
#include "gfx/collision/space/collision_space.h"
#include "gfx/collision/world/collision_proxy_ops.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

// The one current world. create sets it and destroy clears it, both under the system lock, while
// the getters below read it without a lock.
CCollisionWorld* g_world = nullptr;
// Null selects CCollisionSpace::create. A replacement affects only later createSpace calls, and it
// must hand back a space with no reference, as createSpace adds the first one.
CCollisionWorld::SpaceFactory g_spaceFactory = nullptr;

constexpr std::size_t kWorldAlignment = 16;

bool worldFinite(float value) { return std::isfinite(value); }
// Zero passes, so flat boxes and zero-radius shapes are accepted. Negative, infinite and NaN sizes
// are refused.
bool worldFiniteSize(float value) { return std::isfinite(value) && value >= 0.0f; }

// Leaves w unchecked, so a vector whose fourth component is not finite still passes.
bool worldFiniteVector(const Vector4& v) {
    return worldFinite(v.x) && worldFinite(v.y) && worldFinite(v.z);
}

// The system lock for the span of a scope (none without a system).
class WorldSystemLock {
public:
    explicit WorldSystemLock(CDX9System* system) : m_system(system) {
        if (m_system != nullptr) m_system->lockSystem();
    }
    // Tests the same pointer as the constructor, so lock and unlock stay paired. The system must
    // outlive the scope, which is why create and destroy release it only after the braced block
    // ends.
    ~WorldSystemLock() {
        if (m_system != nullptr) m_system->unlockSystem();
    }
    // A copy would unlock the system a second time.
    WorldSystemLock(const WorldSystemLock&) = delete;
    WorldSystemLock& operator=(const WorldSystemLock&) = delete;

private:
    CDX9System* m_system;
};

Vector4 worldIdentity() { return Vector4{0.0f, 0.0f, 0.0f, 1.0f}; }

}  // namespace

CCollisionWorld* getCollisionWorld() { return g_world; }

bool hasCollisionWorld() { return g_world != nullptr; }

IMemoryAllocator* getCollisionAllocator() {
    return g_world != nullptr ? g_world->getAllocator() : nullptr;
}

void CCollisionWorld::setSpaceFactory(SpaceFactory factory) { g_spaceFactory = factory; }

// ---------------------------------------------------------------- life

CCollisionWorld* CCollisionWorld::create(IMemoryAllocator* allocator, std::uint32_t spaceCapacity,
                                         const SCollisionWorldSettings* settings,
                                         std::uint32_t elementsPerBlock, bool parallel) {
    // The settings' allocator takes precedence for the system only. The world's own heap is chosen
    // separately below, from the allocator argument first and then from the system.
    IMemoryAllocator* systemAllocator =
        settings != nullptr && settings->allocator != nullptr ? settings->allocator : allocator;
    CDX9System* system =
        createSystem(systemAllocator, settings != nullptr ? settings->system : nullptr);
    if (system == nullptr) return nullptr;

    CCollisionWorld* world = nullptr;
    // createSystem hands over one reference. Only a newly built world keeps it, to be given back
    // in destroy; the other paths that reach the end release it there.
    bool keepSystemReference = false;
    {
        WorldSystemLock hold(system);
        if (settings != nullptr && settings->existing != nullptr) {
            // The adopted world already holds its system reference.
            g_world = settings->existing;
            // This reference belongs to the caller, who releases an adopted world just like a
            // created one.
            g_world->addRef();
            world = g_world;
        } else if (g_world == nullptr) {
            IMemoryAllocator* heap = allocator != nullptr ? allocator : system->getAllocator();
            const S_ALLOCATION_INFO info{kWorldTag, 0};
            // A heap that is not thread-safe is treated like a failed allocation, so create
            // returns null.
            void* memory = heap != nullptr && heap->isThreadSafe()
                               ? heap->allocateAligned(sizeof(CCollisionWorld), kWorldAlignment,
                                                       &info)
                               : nullptr;
            if (memory != nullptr) {
                world = new (memory) CCollisionWorld();
                world->m_allocator = heap;
                world->addRef();
                // Published before the pool and the list exist, because destroy tears down the
                // space list only while g_world is set, and a failed setup below goes through
                // destroy too.
                g_world = world;
                keepSystemReference = true;
                bool ready = world->m_pool.initialize(heap, sizeof(CCollisionProxy),
                                                      elementsPerBlock);
                // A capacity of 0 allocates no list here; createSpace then makes it on demand.
                if (ready && spaceCapacity > 0) {
                    world->m_spaces = static_cast<CCollisionSpace**>(heap->allocateAligned(
                        sizeof(CCollisionSpace*) * spaceCapacity, kWorldAlignment, &info));
                    ready = world->m_spaces != nullptr;
                    if (ready) world->m_spaceCapacity = spaceCapacity;
                }
                if (!ready) {
                    // The destroy gives the system reference back.
                    world->release();
                    // Returns past the system->release() at the end on purpose: destroy has
                    // already dropped that reference, and a second release would unbalance the
                    // count.
                    return nullptr;
                }
                world->m_parallel = parallel;
            }
        }
    }
    if (!keepSystemReference) system->release();
    return world;
}

void CCollisionWorld::onFinalRelease() { destroy(); }

void CCollisionWorld::destroy() {
    // Fetched up front and held in a local, because the world's members are gone by the time the
    // system is released at the end.
    CDX9System* system = getSystem();
    {
        WorldSystemLock hold(system);
        if (g_world != nullptr) {
            // Each space unlists itself while it is destroyed: walk a copy.
            const std::uint32_t count = m_spaceCount;
            CCollisionSpace** copy = nullptr;
            if (count > 0) {
                const S_ALLOCATION_INFO info{kWorldTag, 0};
                copy = static_cast<CCollisionSpace**>(
                    m_allocator->allocate(sizeof(CCollisionSpace*) * count, &info));
            }
            if (copy != nullptr) {
                std::memcpy(copy, m_spaces, sizeof(CCollisionSpace*) * count);
                for (std::uint32_t i = 0; i < count; ++i) copy[i]->onFinalRelease();
                m_allocator->free(copy);
            } else {
                // No room for the copy: the newest first, so the list only shrinks at its end.
                while (m_spaceCount > 0) m_spaces[m_spaceCount - 1]->onFinalRelease();
            }
            m_allocator->free(m_spaces);
            m_spaces = nullptr;
            m_spaceCount = 0;
            m_spaceCapacity = 0;
        }
        m_pool.releaseAll();
        // Copied out of the member because the destructor runs before the memory is freed, and
        // m_allocator cannot be read after it.
        IMemoryAllocator* heap = m_allocator;
        if (g_world == this) g_world = nullptr;
        this->~CCollisionWorld();
        heap->free(this);
    }
    if (system != nullptr) system->release();
}

std::size_t CCollisionWorld::getMemoryInUse() {
    IMemoryAllocator* heap = getCollisionAllocator();
    if (heap == nullptr) return 0;
    return heap->getTagUsedSize(kWorldTag) + heap->getTagUsedSize(kDataTag);
}

// Counts up under m_lock and never takes a number back. With the counter at 254 the call returns
// 255; from then on the counter stays put and each call returns 0xFFFF, which callers must treat
// as "none left".
std::uint16_t CCollisionWorld::nextIdentifier() {
    m_lock.lock();
    std::uint16_t id = 0xFFFF;
    if (m_identifier < 255) id = static_cast<std::uint16_t>(++m_identifier);
    m_lock.unlock();
    return id;
}

// ---------------------------------------------------------------- spaces

CCollisionSpace* CCollisionWorld::createSpace(std::uint32_t capacity,
                                              const S_COLLISION_SPACE_DESC* settings) {
    // Made with no reference: the list's one is the caller's, and the last release unlists it.
    CCollisionSpace* space = g_spaceFactory != nullptr
                                 ? g_spaceFactory(capacity, settings)
                                 : CCollisionSpace::create(capacity, settings);
    if (space == nullptr) return nullptr;
    m_lock.lock();
    bool listed = true;
    if (m_spaceCount == m_spaceCapacity) {
        // Doubles the list, starting from one slot: 0, 1, 2, 4, 8. The new pointer goes to a local
        // first, so a failed reallocation leaves the old list and its capacity in place.
        const std::uint32_t grown = m_spaceCount == 0 ? 1 : m_spaceCount * 2;
        const S_ALLOCATION_INFO info{kWorldTag, 0};
        void* moved = m_allocator->reallocateAligned(
            m_spaces, sizeof(CCollisionSpace*) * grown, kWorldAlignment, &info);
        if (moved == nullptr) {
            listed = false;
        } else {
            m_spaces = static_cast<CCollisionSpace**>(moved);
            m_spaceCapacity = grown;
        }
    }
    if (listed) {
        m_spaces[m_spaceCount++] = space;
        space->addRef();
    }
    m_lock.unlock();
    if (!listed) {
        // The space has no reference yet, so it is destroyed directly instead of through release.
        // m_lock is already free at this point, since a space unlists itself while it is destroyed
        // and removeSpace takes that lock.
        space->onFinalRelease();
        return nullptr;
    }
    return space;
}

// Closes the gap so the rest keep their order: removing A from A, B, C leaves B, C and a count of
// 2. It neither releases the space nor shrinks the list, and returns false for a space that is not
// listed.
bool CCollisionWorld::removeSpace(CCollisionSpace* space) {
    m_lock.lock();
    bool found = false;
    for (std::uint32_t i = 0; i < m_spaceCount; ++i) {
        if (m_spaces[i] != space) continue;
        for (std::uint32_t j = i + 1; j < m_spaceCount; ++j) m_spaces[j - 1] = m_spaces[j];
        --m_spaceCount;
        found = true;
        break;
    }
    m_lock.unlock();
    return found;
}

// ---------------------------------------------------------------- proxies

CCollisionProxy* CCollisionWorld::newProxy(std::int32_t kind) {
    m_poolLock.lock();
    void* element = m_pool.allocate();
    m_poolLock.unlock();
    if (element == nullptr) return nullptr;
    auto* proxy = new (element) CCollisionProxy();
    proxy->initialize(kind);
    return proxy;
}

CCollisionProxy* CCollisionWorld::finishProxy(CCollisionProxy* proxy, const Vector4& orientation) {
    proxy->setOrientation(orientation);
    return proxy;
}

void CCollisionWorld::releaseProxy(CCollisionProxy* proxy) {
    if (proxy == nullptr) return;
    // Destroyed before the element returns to the pool. In the other order another thread could be
    // given the same element while the destructor still runs on it.
    proxy->~CCollisionProxy();
    m_poolLock.lock();
    m_pool.free(proxy);
    m_poolLock.unlock();
}

CCollisionProxy* CCollisionWorld::createBoxProxy(const SCollisionBox& box) {
    // Inputs are checked before an element is taken, so a refusal has nothing to undo. The other
    // factories keep this order.
    for (int i = 0; i < 3; ++i) {
        if (!worldFiniteSize(box.halfExtents.data()[i])) return nullptr;
    }
    if (!worldFiniteVector(box.centre)) return nullptr;
    CCollisionProxy* proxy = newProxy(kCollisionShapeBox);
    if (proxy == nullptr) return nullptr;
    proxy->description<SCollisionBox>() = box;
    return finishProxy(proxy, box.orientation());
}

CCollisionProxy* CCollisionWorld::createSphereProxy(const SCollisionSphere& sphere) {
    if (!worldFiniteSize(sphere.radius) || !worldFiniteVector(sphere.centre)) return nullptr;
    CCollisionProxy* proxy = newProxy(kCollisionShapeSphere);
    if (proxy == nullptr) return nullptr;
    proxy->description<SCollisionSphere>() = sphere;
    return finishProxy(proxy, worldIdentity());
}

CCollisionProxy* CCollisionWorld::createCylinderProxy(const SCollisionCylinder& cylinder) {
    if (!worldFiniteSize(cylinder.radius) || !worldFiniteSize(cylinder.halfHeight) ||
        !worldFiniteVector(cylinder.centre)) {
        return nullptr;
    }
    CCollisionProxy* proxy = newProxy(kCollisionShapeCylinder);
    if (proxy == nullptr) return nullptr;
    proxy->description<SCollisionCylinder>() = cylinder;
    return finishProxy(proxy, cylinder.orientation());
}

CCollisionProxy* CCollisionWorld::createCapsuleProxy(const SCollisionCapsule& capsule) {
    if (!worldFiniteSize(capsule.radius) || !worldFiniteSize(capsule.halfLength) ||
        !worldFiniteVector(capsule.centre)) {
        return nullptr;
    }
    CCollisionProxy* proxy = newProxy(kCollisionShapeCapsule);
    if (proxy == nullptr) return nullptr;
    proxy->description<SCollisionCapsule>() = capsule;
    return finishProxy(proxy, capsule.orientation());
}

CCollisionProxy* CCollisionWorld::createTriangleProxy(const SCollisionTriangle& triangle) {
    for (const Vector4& v : triangle.vertices) {
        if (!worldFiniteVector(v)) return nullptr;
    }
    CCollisionProxy* proxy = newProxy(kCollisionShapeTriangle);
    if (proxy == nullptr) return nullptr;
    SCollisionTriangle& stored = proxy->description<SCollisionTriangle>();
    stored = triangle;
    // The plane is computed on the stored copy, as the argument is const, and the orientation is
    // read only afterwards. Only finite vertices are required, so coinciding ones get this far.
    stored.computePlane();
    return finishProxy(proxy, stored.orientation());
}

CCollisionProxy* CCollisionWorld::createPolyhedronProxy(const SCollisionPolyhedron& polyhedron) {
    if (polyhedron.hullData == nullptr) return nullptr;
    // The proxy needs its own reference, and the call below takes one over without adding any. If
    // that call fails, the reference is dropped again and the caller's count is unchanged.
    polyhedron.hullData->addRef();
    CCollisionProxy* proxy = createPolyhedronProxyTakingData(polyhedron);
    if (proxy == nullptr) polyhedron.hullData->release();
    return proxy;
}

// On success the proxy takes over the reference the caller holds. On null nothing was taken, and
// the caller must still release it.
CCollisionProxy* CCollisionWorld::createPolyhedronProxyTakingData(
    const SCollisionPolyhedron& polyhedron) {
    if (polyhedron.hullData == nullptr) return nullptr;
    CCollisionProxy* proxy = newProxy(kCollisionShapeConvex);
    if (proxy == nullptr) return nullptr;
    proxy->description<SCollisionConvex>() = polyhedron;
    return finishProxy(proxy, polyhedron.orientation());
}

CCollisionProxy* CCollisionWorld::createPolyhedronProxyFromData(CCollisionPolyhedronData* data) {
    if (data == nullptr) return nullptr;
    SCollisionConvex polyhedron;
    polyhedron.hullData = data;
    polyhedron.scale = 1.0f;
    // Bounds depend on the data and the scale, so both are set first. The caller keeps its own
    // reference, because createPolyhedronProxy adds another for the proxy.
    polyhedron.computeBounds(polyhedron.worldBounds);
    return createPolyhedronProxy(polyhedron);
}

CCollisionProxy* CCollisionWorld::createMeshProxy(const SCollisionMeshInstance& instance) {
    if (instance.meshData == nullptr) return nullptr;
    instance.meshData->addRef();
    CCollisionProxy* proxy = createMeshProxyTakingData(instance);
    if (proxy == nullptr) instance.meshData->release();
    return proxy;
}

CCollisionProxy* CCollisionWorld::createMeshProxyTakingData(const SCollisionMeshInstance& instance) {
    if (instance.meshData == nullptr) return nullptr;
    // Checks all the matrix elements, so one NaN or infinity refuses the mesh. The caller keeps
    // its reference in that case as well.
    for (float value : instance.matrix.m) {
        if (!worldFinite(value)) return nullptr;
    }
    CCollisionProxy* proxy = newProxy(kCollisionShapeMesh);
    if (proxy == nullptr) return nullptr;
    proxy->description<SCollisionMeshInstance>() = instance;
    return finishProxy(proxy, instance.orientation());
}

CCollisionProxy* CCollisionWorld::createMeshProxyFromData(CCollisionMeshData* data) {
    if (data == nullptr) return nullptr;
    SCollisionMeshInstance instance;
    instance.matrix = Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    instance.scale = 1.0f;
    instance.meshData = data;
    instance.computeBounds(instance.worldBounds);
    return createMeshProxy(instance);
}

CCollisionProxy* CCollisionWorld::createHeightFieldProxy(const SCollisionHeightField& field) {
    if (field.data == nullptr) return nullptr;
    field.data->addRef();
    CCollisionProxy* proxy = newProxy(kCollisionShapeHeightField);
    if (proxy == nullptr) {
        field.data->release();
        return nullptr;
    }
    proxy->description<SCollisionHeightField>() = field;
    return finishProxy(proxy, worldIdentity());
}

CCollisionProxy* CCollisionWorld::createHeightFieldProxyFromData(CCollisionHeightFieldData* data) {
    if (data == nullptr) return nullptr;
    SCollisionHeightField field;
    field.data = data;
    field.refresh();
    return createHeightFieldProxy(field);
}

CCollisionProxy* CCollisionWorld::cloneProxy(const CCollisionProxy* proxy) {
    if (proxy == nullptr) return nullptr;
    CCollisionProxy* clone = newProxy(proxy->getShapeKind());
    if (clone == nullptr) return nullptr;
    // A raw byte copy; it fits because the clone was made with the same shape kind. Pointers to
    // shared data are copied without being counted, which the switch below makes up for.
    std::memcpy(clone->m_description, proxy->m_description, proxy->getDescriptionSize());
    for (int i = 0; i < 4; ++i) clone->m_orientation[i] = proxy->m_orientation[i];
    clone->m_group = proxy->m_group;
    clone->m_mask = proxy->m_mask;
    // Each proxy of these kinds holds one reference on its data. Without the extra one, releasing
    // the original could leave the clone pointing at freed data. A new kind with counted data
    // needs a case here.
    switch (clone->getShapeKind()) {
        case kCollisionShapeConvex:
            clone->description<SCollisionConvex>().hullData->addRef();
            break;
        case kCollisionShapeMesh:
            clone->description<SCollisionMeshInstance>().meshData->addRef();
            break;
        case kCollisionShapeHeightField:
            clone->description<SCollisionHeightField>().data->addRef();
            break;
        default:
            break;
    }
    return clone;
}

CCollisionCharacter* CCollisionWorld::createCharacter(const SCollisionCapsule& capsule) {
    const S_ALLOCATION_INFO info{kWorldTag, 0};
    // Allocated before the proxy, so a failure at either step is undone with at most one free.
    void* memory = m_allocator->allocateAligned(sizeof(CCollisionCharacter), 128, &info);
    if (memory == nullptr) return nullptr;
    SCollisionCapsule upright = capsule;
    // Whatever axis the caller gave is replaced by +Y, on a copy. Radius, half length and centre
    // are kept and checked by createCapsuleProxy.
    upright.axis = Vector4{0.0f, 1.0f, 0.0f, 0.0f};
    CCollisionProxy* proxy = createCapsuleProxy(upright);
    if (proxy == nullptr) {
        m_allocator->free(memory);
        return nullptr;
    }
    CCollisionCharacter* character = new (memory) CCollisionCharacter(proxy, m_allocator);
    character->addRef();
    return character;
}

}  // namespace mgfx
