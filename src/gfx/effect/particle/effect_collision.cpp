// The particle manager table, the effect collision system and scene, their creators and the
// process-wide collision objects with the two callback records.
#include "gfx/effect/particle/effect_collision.h"

#include <new>
#include <thread>

#include "gfx/collision/world/collision_world.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

// Keeps the process-wide state of particle collision: one manager table, one collision system and
// two callback records that share a single handler. The system makes and edits proxies on a
// collision world, while each scene wraps one collision space. A space's pairs and contacts come
// back through the two records, which hand the handler the table so that it can turn a particle
// into its group. Start-up must therefore set the table and the system before a scene is made from
// a world, and shutdown unbinds the records before it lets the other two go.
constexpr S_ALLOCATION_INFO kEffectCollisionInfo{9, 0};

// Not a counted reference: acquireParticleManagerTable counts one for its caller only, and the
// table's final release sets this back to null.
CEffectParticleManagerTable* g_managerTable = nullptr;
// Owns the reference passed to setEffectCollisionSystem, which adds none of its own.
IEffectCollisionSystem* g_collisionSystem = nullptr;
CEffectCollisionHandler g_collisionHandler;

using EffectPairRecord =
    gp::LazyConcreteFunctionoid<CEffectCollisionHandler, unsigned int, CCollisionBpPair*,
                                CEffectParticleManagerTable*>;
using EffectContactRecord =
    gp::LazyConcreteFunctionoid<CEffectCollisionHandler, unsigned int, S_CE_BNP_INPUT*,
                                S_CE_BNP_OUTPUT*, CEffectParticleManagerTable*>;
// Scenes are given the addresses of these two records, so they must outlive the scenes, and one
// rebinding changes what every scene calls.
EffectPairRecord g_pairRecord;
EffectContactRecord g_contactRecord;

// The caller's allocator wins; without one the graphics system's is used, and with neither the
// answer is null, which the creators pass on as a failure.
IMemoryAllocator* ecolAllocator(IMemoryAllocator* allocator) {
    if (allocator != nullptr) return allocator;
    CDX9System* system = getSystem();
    return system != nullptr ? system->getAllocator() : nullptr;
}

// Puts the resolved allocator in front of the other constructor arguments, so T must take it first
// and keep it for ecolDestroy. Nothing is constructed when the allocator or the memory is missing.
template <class T, class... A>
T* ecolCreate(IMemoryAllocator* allocator, A&&... args) {
    allocator = ecolAllocator(allocator);
    if (allocator == nullptr) return nullptr;
    void* memory = allocator->allocateAligned(sizeof(T), alignof(T), &kEffectCollisionInfo);
    if (memory == nullptr) return nullptr;
    return new (memory) T(allocator, static_cast<A&&>(args)...);
}

// Counterpart of ecolCreate: placement new needs an explicit destructor call before the memory
// goes back. The allocator comes by value, so it is still usable after the object that held it has
// ended.
template <class T>
void ecolDestroy(T* object, IMemoryAllocator* allocator) {
    object->~T();
    allocator->free(object);
}

// Forwards to the world and to the proxies and keeps no list of what it made; whoever gets a proxy
// must hand it back through releaseProxy.
class CEffectCollisionSystem final : public IEffectCollisionSystem {
public:
    CEffectCollisionSystem(IMemoryAllocator* allocator, CCollisionWorld* world)
        : m_allocator(allocator), m_world(world) {
        m_world->addRef();
    }

    CCollisionProxy* createBoxProxy(const SCollisionBox& box) override {
        return m_world->createBoxProxy(box);
    }
    CCollisionProxy* createSphereProxy(const SCollisionSphere& sphere) override {
        return m_world->createSphereProxy(sphere);
    }
    CCollisionProxy* createCylinderProxy(const SCollisionCylinder& cylinder) override {
        return m_world->createCylinderProxy(cylinder);
    }
    CCollisionProxy* createCapsuleProxy(const SCollisionCapsule& capsule) override {
        return m_world->createCapsuleProxy(capsule);
    }
    void releaseProxy(CCollisionProxy* proxy) override {
        if (proxy != nullptr) proxy->release();
    }
    void setProxyUser(CCollisionProxy* proxy, std::int32_t group, std::int32_t mask,
                      void* user) override {
        // The class bits are 1 << 2 = 4. Group and mask arrive as signed words but are used as bit
        // sets, so a mask of -1 becomes 0xFFFFFFFF, every bit set.
        proxy->setCallbackUser(1u << kEffectCollisionGroup, static_cast<std::uint32_t>(group),
                               static_cast<std::uint32_t>(mask), user);
    }
    void setProxyPosition(CCollisionProxy* proxy, const Vector4& position) override {
        proxy->setPosition(position);
    }
    void setProxyPose(CCollisionProxy* proxy, const Vector4& position,
                      const Vector4& orientation) override {
        proxy->setPosition(position);
        proxy->setOrientation(orientation);
    }
    bool proxyInGroup(const CCollisionProxy* proxy, std::uint32_t g) override {
        return proxy->inClass(g);
    }
    void* proxyUser(const CCollisionProxy* proxy) override { return proxy->getUser(); }
    Vector4 proxyPosition(const CCollisionProxy* proxy) override { return proxy->getPosition(); }

    // The world goes last: it may be its final reference.
    void onFinalRelease() override {
        // Copied first, because ecolDestroy ends this object and m_world cannot be read
        // afterwards.
        CCollisionWorld* world = m_world;
        ecolDestroy(this, m_allocator);
        world->release();
    }

private:
    IMemoryAllocator* m_allocator;
    CCollisionWorld* m_world;
};

// Holds one reference on its space, so the space lives at least as long as the scene. A group
// stores the scene as its collision object, and particleGroupScene finds it there.
class CEffectCollisionScene final : public IEffectCollisionScene {
public:
    CEffectCollisionScene(IMemoryAllocator* allocator, CCollisionSpace* space)
        : m_allocator(allocator), m_space(space) {
        m_space->addRef();
    }

    bool addProxy(CCollisionProxy* proxy) override { return m_space->addProxy(proxy); }
    void removeProxy(CCollisionProxy* proxy) override {
        // Makes removal of a proxy that is not in the space a no-op, so dropParticleProxy need not
        // know whether it is still there.
        if (!m_space->contains(proxy)) return;
        m_space->removeProxy(proxy);
    }
    void clearProxies() override { m_space->clear(); }
    bool containsProxy(const CCollisionProxy* proxy) override { return m_space->contains(proxy); }
    bool setCallback(std::uint32_t group, std::uint32_t kind, std::uint32_t mode,
                     CollisionCallback* callback) override {
        return m_space->setCallback(group, kind, mode, callback);
    }
    void reportPair(const CCollisionBpPair& pair) override { m_space->setPairTest(pair); }
    CCollisionSpace* getSpace() override { return m_space; }

    void onFinalRelease() override {
        // Must come before ecolDestroy, since m_space belongs to the object being destroyed.
        m_space->release();
        ecolDestroy(this, m_allocator);
    }

private:
    IMemoryAllocator* m_allocator;
    CCollisionSpace* m_space;
};

}  // namespace

// ---- The particle manager table.

std::int32_t CEffectParticleManagerTable::registerGroup(CParticleGroup* group) {
    // Looking for the group first keeps it to one slot however often it registers. A new group
    // takes the lowest empty slot: with 0 to 4 taken and 2 cleared, it gets 2.
    const std::int32_t found = findGroup(group);
    if (found >= 0) return found;
    for (std::uint32_t i = 0; i < kParticleManagerSlots; ++i) {
        if (m_groups[i].load(std::memory_order_relaxed) == nullptr) {
            // The release store pairs with the acquire load in groupAt, so a callback thread that
            // sees the pointer also sees what was written to the group before it registered.
            m_groups[i].store(group, std::memory_order_release);
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::int32_t CEffectParticleManagerTable::unregisterGroup(CParticleGroup* group) {
    // An empty slot holds null, so findGroup would match one; null has to be turned away before
    // the search.
    if (group == nullptr) return 0;
    const std::int32_t found = findGroup(group);
    // 256 is one past the last slot, so it cannot be taken for a real one.
    if (found < 0) return static_cast<std::int32_t>(kParticleManagerSlots);
    m_groups[found].store(nullptr, std::memory_order_release);
    return found;
}

std::int32_t CEffectParticleManagerTable::findGroup(CParticleGroup* group) const {
    for (std::uint32_t i = 0; i < kParticleManagerSlots; ++i) {
        if (m_groups[i].load(std::memory_order_acquire) == group)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

CParticleGroup* CEffectParticleManagerTable::groupOfParticle(const std::uint8_t* particle) const {
    // A byte reaches 255 at most, so each value names one of the 256 slots; a cleared slot gives
    // null, and the handler then leaves the particle alone.
    return groupAt(particle[7]);
}

CParticleGroup* CEffectParticleManagerTable::groupAt(std::uint32_t slot) const {
    return slot < kParticleManagerSlots ? m_groups[slot].load(std::memory_order_acquire) : nullptr;
}

// Each beginUse needs one endUse, or waitIdle never returns. The count guards nothing by itself:
// lookups and registration do not test it.
void CEffectParticleManagerTable::beginUse() { m_busy.fetch_add(1, std::memory_order_acq_rel); }

void CEffectParticleManagerTable::endUse() { m_busy.fetch_sub(1, std::memory_order_acq_rel); }

void CEffectParticleManagerTable::waitIdle() const {
    while (m_busy.load(std::memory_order_acquire) > 0) std::this_thread::yield();
}

void CEffectParticleManagerTable::onFinalRelease() {
    // Cleared before the memory goes, so the next acquireParticleManagerTable builds a new table
    // instead of returning this one.
    if (g_managerTable == this) g_managerTable = nullptr;
    // Saved because the member is gone after the destructor. The destructor is private, which is
    // why this is written out here rather than left to ecolDestroy.
    IMemoryAllocator* allocator = m_allocator;
    this->~CEffectParticleManagerTable();
    allocator->free(this);
}

CEffectParticleManagerTable* acquireParticleManagerTable(IMemoryAllocator* allocator) {
    // The allocator argument counts only while there is no table; later callers share the existing
    // one whatever they pass.
    if (g_managerTable == nullptr) {
        IMemoryAllocator* from = ecolAllocator(allocator);
        if (from == nullptr) return nullptr;
        void* memory =
            from->allocateAligned(sizeof(CEffectParticleManagerTable),
                                  alignof(CEffectParticleManagerTable), &kEffectCollisionInfo);
        if (memory == nullptr) return nullptr;
        g_managerTable = new (memory) CEffectParticleManagerTable(from);
    }
    g_managerTable->addRef();
    return g_managerTable;
}

CEffectParticleManagerTable* effectParticleManagerTable() { return g_managerTable; }

// ---- Creators and the process-wide objects.

IEffectCollisionSystem* createEffectCollisionSystem(CCollisionWorld* world,
                                                    IMemoryAllocator* allocator) {
    if (world == nullptr) return nullptr;
    IEffectCollisionSystem* system = ecolCreate<CEffectCollisionSystem>(allocator, world);
    // This is the reference the caller receives and must release.
    if (system != nullptr) system->addRef();
    return system;
}

IEffectCollisionScene* createEffectCollisionScene(CCollisionSpace* space,
                                                  IMemoryAllocator* allocator) {
    if (space == nullptr) return nullptr;
    IEffectCollisionScene* scene = ecolCreate<CEffectCollisionScene>(allocator, space);
    if (scene != nullptr) scene->addRef();
    return scene;
}

IEffectCollisionScene* createEffectCollisionScene(CCollisionWorld* world, std::uint32_t capacity,
                                                  const S_COLLISION_SPACE_DESC* settings) {
    // The pair and contact records need the table to find a group, and createParticleProxy needs
    // the system, so no scene is made without both.
    if (world == nullptr || g_collisionSystem == nullptr || g_managerTable == nullptr)
        return nullptr;
    CCollisionSpace* space = world->createSpace(capacity, settings);
    if (space == nullptr) return nullptr;
    IEffectCollisionScene* scene = createEffectCollisionScene(space, nullptr);
    // The scene took its own reference in its constructor, so the one from createSpace is dropped
    // here, also when the scene could not be made.
    space->release();
    if (scene == nullptr) return nullptr;
    if (!scene->setCallback(kEffectCollisionGroup, 0, 2, &g_pairRecord) ||
        !scene->setCallback(kEffectCollisionGroup, 1, 2, &g_contactRecord)) {
        // A scene with only one of its callbacks is not handed out; releasing it gives up its hold
        // on the space too.
        scene->release();
        return nullptr;
    }
    return scene;
}

IEffectCollisionSystem* effectCollisionSystem() { return g_collisionSystem; }

void setEffectCollisionSystem(IEffectCollisionSystem* system) {
    IEffectCollisionSystem* old = g_collisionSystem;
    g_collisionSystem = system;
    // Setting the same system again must not release it. The old one goes only after the global
    // has changed, so code run by its release already finds the new one.
    if (old != nullptr && old != system) old->release();
}

CEffectCollisionHandler& effectCollisionHandler() { return g_collisionHandler; }

CollisionCallback& effectPairCallback() { return g_pairRecord; }

CollisionCallback& effectContactCallback() { return g_contactRecord; }

void bindEffectCollisionCallbacks(CEffectParticleManagerTable* table) {
    if (table == nullptr) {
        g_pairRecord.bind(nullptr, nullptr, nullptr, nullptr);
        g_contactRecord.bind(nullptr, nullptr, nullptr, nullptr, nullptr);
        return;
    }
    // The null arguments hold the places of the pair, the input and the output, which are known
    // only at the call; the table is fixed here.
    g_pairRecord.bind(&g_collisionHandler, &CEffectCollisionHandler::onPair, nullptr, table);
    g_contactRecord.bind(&g_collisionHandler, &CEffectCollisionHandler::onContact, nullptr, nullptr,
                         table);
}

void releaseEffectCollisionGlobals() {
    // Unbinding comes first so that the records no longer carry the table when it is released
    // below. Only one table reference is dropped, so other holders keep it alive.
    bindEffectCollisionCallbacks(nullptr);
    setEffectCollisionSystem(nullptr);
    if (CEffectParticleManagerTable* table = g_managerTable) table->release();
}

}  // namespace mgfx
