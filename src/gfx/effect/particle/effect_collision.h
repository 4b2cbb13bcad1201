// Particle collision: the particle manager table that turns a particle back into its group, the
// effect collision system (the factory and accessor of particle proxies on the collision world),
// the effect collision scene (one collision space per colliding group), the handler whose two
// callbacks answer the space's pairs and contacts, and the group side: a colliding group's
// particles own proxies in its scene from spawn to death.
//
// Globals: the table and the collision system exist from the effect collision start-up
// (initEffectCollision) until the last effect system goes; the two callback records bind the
// handler to the table then. A group with collision settings registers in the table when it
// gets a collision scene and leaves it when its collision is unbound; every particle of it
// carries the group's slot in byte 7 and its proxy at attribute 58, the proxy's user value
// being the particle record.
//
// Threads: the handler's callbacks may run on worker threads, several at once; they read the
// table without a lock and write only the particle of their contact (its proxy through the
// proxy's spin lock). Everything else runs on the game thread; the table's busy count and
// waitIdle let it wait for the callbacks before it changes the table.
#pragma once

#include <atomic>
#include <cstdint>

#include "gfx/collision/collision_callback.h"
#include "gfx/collision/space/collision_space.h"
#include "gfx/collision/shape/collision_shape.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CCollisionWorld;
class CParticleGroup;
class IMemoryAllocator;
class S_EFFECT_COLLISION_SHAPE;

constexpr std::uint32_t kParticleManagerSlots = 256;
// The callback group of particle proxies (their class bits are 1 << 2).
constexpr std::uint32_t kEffectCollisionGroup = 2;

class CEffectParticleManagerTable : public CSafeResource {
public:
    // The slot already holding the group, else the first empty slot (which takes it), else -1.
    std::int32_t registerGroup(CParticleGroup* group);
    // Clears the group's slot and answers it; 256 when the group is not in the table, 0 for
    // null.
    std::int32_t unregisterGroup(CParticleGroup* group);
    std::int32_t findGroup(CParticleGroup* group) const;
    // The group in the slot byte 7 of the particle names.
    CParticleGroup* groupOfParticle(const std::uint8_t* particle) const;
    CParticleGroup* groupAt(std::uint32_t slot) const;
    void beginUse();
    void endUse();
    // Yields the thread until no user is active.
    void waitIdle() const;
    std::int32_t busy() const { return m_busy.load(std::memory_order_acquire); }

    void onFinalRelease() override;

private:
    friend CEffectParticleManagerTable* acquireParticleManagerTable(IMemoryAllocator* allocator);
    explicit CEffectParticleManagerTable(IMemoryAllocator* allocator) : m_allocator(allocator) {}
    ~CEffectParticleManagerTable() override = default;

    std::atomic<CParticleGroup*> m_groups[kParticleManagerSlots] = {};
    std::atomic<std::int32_t> m_busy{0};
    IMemoryAllocator* m_allocator;
};

// The process-wide table, made on first use (from the allocator, or the graphics system's when
// null; allocation tag 9), with one more reference for the caller; null when memory fails. Its
// last release clears the process-wide pointer and frees it.
CEffectParticleManagerTable* acquireParticleManagerTable(IMemoryAllocator* allocator);
// The process-wide table, or null (no reference taken).
CEffectParticleManagerTable* effectParticleManagerTable();

class IEffectCollisionSystem : public CResource {
public:
    virtual CCollisionProxy* createBoxProxy(const SCollisionBox& box) = 0;
    virtual CCollisionProxy* createSphereProxy(const SCollisionSphere& sphere) = 0;
    virtual CCollisionProxy* createCylinderProxy(const SCollisionCylinder& cylinder) = 0;
    virtual CCollisionProxy* createCapsuleProxy(const SCollisionCapsule& capsule) = 0;
    // Drops one reference (the proxy goes at zero).
    virtual void releaseProxy(CCollisionProxy* proxy) = 0;
    // Class bits 1 << kEffectCollisionGroup, group bits, mask and user value in one step.
    virtual void setProxyUser(CCollisionProxy* proxy, std::int32_t group, std::int32_t mask,
                              void* user) = 0;
    virtual void setProxyPosition(CCollisionProxy* proxy, const Vector4& position) = 0;
    // Position, then orientation.
    virtual void setProxyPose(CCollisionProxy* proxy, const Vector4& position,
                              const Vector4& orientation) = 0;
    virtual bool proxyInGroup(const CCollisionProxy* proxy, std::uint32_t g) = 0;
    virtual void* proxyUser(const CCollisionProxy* proxy) = 0;
    // The centre of its shape.
    virtual Vector4 proxyPosition(const CCollisionProxy* proxy) = 0;
};

class IEffectCollisionScene : public CResource {
public:
    virtual bool addProxy(CCollisionProxy* proxy) = 0;
    virtual void removeProxy(CCollisionProxy* proxy) = 0;
    virtual void clearProxies() = 0;
    virtual bool containsProxy(const CCollisionProxy* proxy) = 0;
    virtual bool setCallback(std::uint32_t group, std::uint32_t kind, std::uint32_t mode,
                             CollisionCallback* callback) = 0;
    virtual void reportPair(const CCollisionBpPair& pair) = 0;
    virtual CCollisionSpace* getSpace() = 0;
};

// Null for a null world or space or when memory fails; one reference, the allocator (the
// graphics system's when null; tag 9) taking the memory back at the last release. The system
// holds a reference on its world, the scene one on its space.
IEffectCollisionSystem* createEffectCollisionSystem(CCollisionWorld* world,
                                                    IMemoryAllocator* allocator);
IEffectCollisionScene* createEffectCollisionScene(CCollisionSpace* space,
                                                  IMemoryAllocator* allocator);
// A group's scene as the effect system makes it: a new space of the world (capacity and settings
// as CCollisionWorld::createSpace takes them) in a scene that has the two callback records for
// group 2 in mode 2 (the pair callback as kind 0, the contact callback as kind 1). Null unless
// the table and the collision system exist, or when a part cannot be made.
IEffectCollisionScene* createEffectCollisionScene(CCollisionWorld* world, std::uint32_t capacity,
                                                  const S_COLLISION_SPACE_DESC* settings);

// The process-wide collision system, or null; set releases the one it replaces.
IEffectCollisionSystem* effectCollisionSystem();
void setEffectCollisionSystem(IEffectCollisionSystem* system);

class CEffectCollisionHandler {
public:
    // The group of the pair's particle reports (first proxy, second proxy, 0, 1) to its scene.
    // Answers 0.
    unsigned int onPair(CCollisionBpPair* pair, CEffectParticleManagerTable* table);
    // A touching contact gets the group's response (0 nothing, 1 the particle dies, 2 bounce,
    // 3 push out) and then the group's contact callback: true. No touch: true, nothing done.
    // Any other mode (and a particle that has no group): false, no callback.
    unsigned int onContact(S_CE_BNP_INPUT* input, S_CE_BNP_OUTPUT* output,
                           CEffectParticleManagerTable* table);
};
CEffectCollisionHandler& effectCollisionHandler();

// The two callback records, bound to the handler with the table as their last argument by
// bindEffectCollisionCallbacks (null: they answer 0 without touching anything).
CollisionCallback& effectPairCallback();
CollisionCallback& effectContactCallback();
void bindEffectCollisionCallbacks(CEffectParticleManagerTable* table);
// Releases the collision system and the table (the last reference of the table frees it) and
// unbinds the callback records.
void releaseEffectCollisionGlobals();

// ---- The group side.

// A group's contact callback (group, particle, input, output), called after its response.
using ParticleContactCallback = void (*)(CParticleGroup* group, std::uint8_t* particle,
                                         const S_CE_BNP_INPUT* input,
                                         const S_CE_BNP_OUTPUT* output);
void setParticleContactCallback(CParticleGroup* group, ParticleContactCallback callback);
ParticleContactCallback particleContactCallback(const CParticleGroup* group);

// The group's collision object when it is an effect collision scene, else null.
IEffectCollisionScene* particleGroupScene(CParticleGroup* group);
// The shape record behind the group's collision settings (byte 16), or null.
S_EFFECT_COLLISION_SHAPE* particleCollisionShape(CParticleGroup* group);
// The group registers in the table (its slot at byte 344; -1 without a table or room).
void registerGroupCollision(CParticleGroup* group);
// Every particle's proxy is dropped; remove: the group also leaves the table (slot -1).
void unbindGroupCollision(CParticleGroup* group, bool remove);
// A registered group with a scene, a proxy attribute and a bound shape: the particle gets its
// proxy (slot in byte 7, user value the particle, group and mask from bytes 424 and 432,
// attributes 59 and 60 from the settings' third and fourth words) in the group's scene.
void createParticleProxy(CParticleGroup* group, std::uint8_t* particle);
// The particle's proxy leaves the scene and is released; the attribute is cleared.
void dropParticleProxy(CParticleGroup* group, std::uint8_t* particle);

}  // namespace mgfx
