// The group side of particle collision: registration in the manager table, the particles'
// proxies from spawn to death, and the group's contact callback.
#include <cstring>

#include "gfx/effect/particle/effect_collision.h"
#include "gfx/effect/particle/effect_collision_shape.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_pool.h"

namespace mgfx {
namespace {

// Run-time word of the group record: its contact callback (cleared by clearRuntime, refused in
// data by the block check).
constexpr std::uint32_t kGroupContactCallback = 440;
// Byte offsets into the collision settings: words three and four, with the shape record directly
// behind them.
constexpr std::uint32_t kSettingsRestitution = 8;
constexpr std::uint32_t kSettingsFriction = 12;
constexpr std::uint32_t kSettingsShape = 16;

// Copies the pointer out of the raw particle record, which need not be aligned for a pointer at
// that offset.
CCollisionProxy* groupCollisionHandle(const std::uint8_t* particle, std::int32_t at) {
    CCollisionProxy* handle;
    std::memcpy(&handle, particle + at, sizeof handle);
    return handle;
}

void groupCollisionSetHandle(std::uint8_t* particle, std::int32_t at, CCollisionProxy* handle) {
    std::memcpy(particle + at, &handle, sizeof handle);
}

void groupCollisionRelease(CCollisionProxy* proxy) {
    // Without the process-wide system (released with the last effect system) the proxy still
    // goes: its user value is a particle record that is about to be reused.
    if (IEffectCollisionSystem* system = effectCollisionSystem()) {
        system->releaseProxy(proxy);
    } else {
        proxy->release();
    }
}

}  // namespace

void setParticleContactCallback(CParticleGroup* group, ParticleContactCallback callback) {
    // Null switches the callback off, as onContact tests the pointer before it calls.
    group->setPointer(kGroupContactCallback, reinterpret_cast<const void*>(callback));
}

ParticleContactCallback particleContactCallback(const CParticleGroup* group) {
    return reinterpret_cast<ParticleContactCallback>(group->pointer<void>(kGroupContactCallback));
}

IEffectCollisionScene* particleGroupScene(CParticleGroup* group) {
    // The slot may hold another kind of collision object, or nothing; the cast gives null for
    // both, and callers take that as having no scene.
    return dynamic_cast<IEffectCollisionScene*>(
        group->pointer<CResource>(CParticleGroup::COLLISION_OBJECT));
}

S_EFFECT_COLLISION_SHAPE* particleCollisionShape(CParticleGroup* group) {
    const S_PARTICLE_GROUP_OPS* ops = particleGroupOps(group->kind());
    // Null when the group's kind has no operations or the group has no settings; the shape is then
    // null as well, and createParticleProxy makes no proxy.
    std::uint8_t* settings = ops != nullptr ? ops->getCollisionDescriptor(group) : nullptr;
    return settings != nullptr ? S_EFFECT_COLLISION_SHAPE::at(settings + kSettingsShape) : nullptr;
}

void registerGroupCollision(CParticleGroup* group) {
    CEffectParticleManagerTable* table = effectParticleManagerTable();
    const std::int32_t slot = table != nullptr ? table->registerGroup(group) : -1;
    // The word is unsigned, so -1 is stored as 0xFFFFFFFF and reads back as -1 through signedWord.
    group->setWord(CParticleGroup::REGISTRATION, static_cast<std::uint32_t>(slot));
}

// Walks the used list of each block, so it reaches the live particles only. It needs the group's
// collision object still in place, because dropParticleProxy takes the proxies out of that scene.
void unbindGroupCollision(CParticleGroup* group, bool remove) {
    if (group->pointer<CResource>(CParticleGroup::COLLISION_OBJECT) != nullptr &&
        group->fieldOffset(PARTICLE_FIELD_HANDLE) >= 0) {
        for (S_PARTICLE_BLOCK* block = group->firstBlock(); block != nullptr; block = block->next) {
            for (std::uint8_t* p = block->usedList; p != nullptr;) {
                std::uint8_t* next;
                // The link is read before the drop, so the walk does not depend on the record
                // afterwards.
                std::memcpy(&next, p + kParticleRecordNextOffset, sizeof next);
                dropParticleProxy(group, p);
                p = next;
            }
        }
    }
    // Without remove the group keeps its slot, and later particles can get proxies again without a
    // new registration.
    if (!remove) return;
    if (group->signedWord(CParticleGroup::REGISTRATION) != -1) {
        // The table may already be gone; the group's slot word is reset below either way.
        if (CEffectParticleManagerTable* table = effectParticleManagerTable())
            table->unregisterGroup(group);
    }
    group->setWord(CParticleGroup::REGISTRATION, ~0u);
}

// Quietly does nothing when any requirement is missing. The particle must not own a proxy yet,
// because the handle is overwritten without a look at the old one.
void createParticleProxy(CParticleGroup* group, std::uint8_t* particle) {
    const std::int32_t handleAt = group->fieldOffset(PARTICLE_FIELD_HANDLE);
    const std::int32_t slot = group->signedWord(CParticleGroup::REGISTRATION);
    IEffectCollisionSystem* system = effectCollisionSystem();
    // A group outside the table would send its contacts to another group's slot.
    if (handleAt < 0 || slot < 0 || slot >= static_cast<std::int32_t>(kParticleManagerSlots) ||
        system == nullptr) {
        return;
    }
    IEffectCollisionScene* scene = particleGroupScene(group);
    if (scene == nullptr) return;
    S_EFFECT_COLLISION_SHAPE* shape = particleCollisionShape(group);
    if (shape == nullptr) return;
    CCollisionProxy* proxy = shape->registerProxy();
    if (proxy == nullptr) return;
    // The range check above makes the slot fit a byte. groupOfParticle reads it on each pair and
    // contact, so it has to be set before the proxy enters the scene.
    particle[7] = static_cast<std::uint8_t>(slot);
    system->setProxyUser(proxy, group->signedWord(CParticleGroup::COLLISION_GROUP),
                         group->signedWord(CParticleGroup::COLLISION_MASK), particle);
    // From here the particle owns the proxy's reference, until dropParticleProxy gives it back.
    groupCollisionSetHandle(particle, handleAt, proxy);
    // Steps back from the shape to the start of the settings that contain it: a shape at byte 16
    // leads to byte 0, and the restitution is then read at byte 8.
    const std::uint8_t* settings = shape->bytes() - kSettingsShape;
    if (const std::int32_t at = group->fieldOffset(PARTICLE_FIELD_DESCRIPTOR3); at >= 0)
        std::memcpy(particle + at, settings + kSettingsRestitution, 4);
    if (const std::int32_t at = group->fieldOffset(PARTICLE_FIELD_DESCRIPTOR4); at >= 0)
        std::memcpy(particle + at, settings + kSettingsFriction, 4);
    // Comes last, so that a pair or contact from the scene finds the slot, user value, handle and
    // response values already filled in.
    scene->addProxy(proxy);
}

void dropParticleProxy(CParticleGroup* group, std::uint8_t* particle) {
    const std::int32_t at = group->fieldOffset(PARTICLE_FIELD_HANDLE);
    if (at < 0) return;
    CCollisionProxy* handle = groupCollisionHandle(particle, at);
    if (handle == nullptr) return;
    // The proxy leaves the scene before its reference is given up, while the pointer is still good
    // for the lookup.
    if (IEffectCollisionScene* scene = particleGroupScene(group)) scene->removeProxy(handle);
    groupCollisionRelease(handle);
    // A null handle makes a second drop of the same particle return early instead of releasing
    // twice.
    groupCollisionSetHandle(particle, at, nullptr);
}

}  // namespace mgfx
