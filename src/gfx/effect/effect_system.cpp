// Effect objects, the effect system, the technique masks and the collision start-up.
#include "gfx/effect/effect_system.h"

#include <new>

#include "gfx/collision/world/collision_world.h"
#include "gfx/effect/effect_data.h"
#include "gfx/effect/effect_display_list.h"
#include "gfx/effect/particle/effect_collision.h"
#include "gfx/effect/particle/effect_random.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_nested.h"
#include "gfx/effect/particle/particle_pool.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

// Tags the memory of both effect objects and effect systems.
constexpr S_ALLOCATION_INFO kEffectSystemInfo{9, 0};
// The render type of a group: the material of its template's draw header.
constexpr std::uint32_t kGroupRenderTypeOffset = 32 + DRAW_MATERIAL;

// Null unless a test sets it, and then destroyStep does nothing. The log is not owned, so it must
// outlive every destroy() that runs while it is set.
S_EFFECT_OBJECT_DESTROY_LOG* g_destroyLog = nullptr;
void destroyStep(const char* name) {
    if (g_destroyLog != nullptr) g_destroyLog->step(name);
}

// Changed and read under the system lock. createEffectSystem raises it and CEffectSystem::destroy
// lowers it; the drop to zero releases the shared collision globals.
std::uint32_t g_liveSystems = 0;
EffectTechniqueSet g_depthMask;
EffectTechniqueSet g_sceneCopyMask;

// Does nothing while there is no system, so the callers work in that state too, but without
// protection.
void lockSystem() {
    if (CDX9System* s = getSystem()) s->lockSystem();
}
void unlockSystem() {
    if (CDX9System* s = getSystem()) s->unlockSystem();
}

// The caller's allocator wins, and the system's is the fallback. The result can still be null,
// which both create functions test for.
IMemoryAllocator* systemAllocator(IMemoryAllocator* allocator) {
    if (allocator != nullptr) return allocator;
    CDX9System* s = getSystem();
    return s != nullptr ? s->getAllocator() : nullptr;
}

// Both ends are included: 17 to 28 sets twelve bits.
void setRange(EffectTechniqueSet& set, std::uint32_t first, std::uint32_t last) {
    for (std::uint32_t t = first; t <= last; ++t) set.set(t);
}

// Effects of other types fail the cast and are skipped, so fn sees only the groups of particle
// effects. It does not go into nested groups; fn has to do that itself.
template <class Fn>
void forEachGroup(const CEffectContainer& container, Fn fn) {
    for (std::uint32_t e = 0; e < container.getEffectCount(); ++e) {
        const auto* particle = dynamic_cast<const CParticleEffect*>(container.getEffect(e));
        if (particle == nullptr) continue;
        for (std::uint32_t g = 0; g < particle->groupCount(); ++g) fn(particle->group(g));
    }
}

// A nested group draws only through its children (the block check bounds their depth); any
// other group with its own render type.
void collectGroupTechniques(CParticleGroup* group, EffectTechniqueSet& set) {
    // A child may be nested as well, hence the recursion. The nested group's own render type is
    // not looked at.
    if (CParticleGroup::isNestedKind(group->kind())) {
        const std::uint32_t n = nestedChildCount(group);
        for (std::uint32_t i = 0; i < n; ++i)
            if (CParticleGroup* child = nestedChild(group, i)) collectGroupTechniques(child, set);
        return;
    }
    const std::uint8_t* description = group->renderDescription();
    if (description == nullptr) return;
    // Only the low byte is the render type: a stored 0x0305 counts as 5.
    const std::int32_t t =
        techniqueOfRenderType(drawRecordU16(description, kGroupRenderTypeOffset) & 0xFFu);
    // A render type without a technique is left out, because kNoTechnique is not a bit position.
    if (t != kNoTechnique) set.set(static_cast<std::size_t>(t));
}

}  // namespace

// ---- Effect objects -------------------------------------------------------------------------

void setEffectObjectDestroyLogForTests(S_EFFECT_OBJECT_DESTROY_LOG* log) { g_destroyLog = log; }

// The containers sit in the same memory block, directly behind the object, so the caller must have
// allocated room for them. A count of 0 still builds one container. destroy() repeats this rule,
// and the two must stay in step.
CEffectObject::CEffectObject(IMemoryAllocator* allocator, std::uint32_t count)
    : m_allocator(allocator), m_count(count) {
    auto* place = reinterpret_cast<std::uint8_t*>(this) + sizeof(CEffectObject);
    m_containers = reinterpret_cast<CEffectContainer*>(place);
    const std::uint32_t built = count != 0 ? count : 1;
    for (std::uint32_t i = 0; i < built; ++i) new (&m_containers[i]) CEffectContainer();
}

// Does not touch the containers, which were built by placement new. destroy() ends them first and
// then calls this.
CEffectObject::~CEffectObject() = default;

// Returns an object holding one reference for the caller, or null if data, allocator, memory or a
// container load fails.
CEffectObject* CEffectObject::createFromData(const CEffectData* data, IMemoryAllocator* allocator,
                                             S_PARTICLE_BLOCK* particleHeap) {
    if (data == nullptr) return nullptr;
    allocator = systemAllocator(allocator);
    if (allocator == nullptr) return nullptr;
    const std::uint32_t n = data->getContainerCount();
    // Keeps the first container, placed right at the end of the object, correctly aligned.
    static_assert(sizeof(CEffectObject) % alignof(CEffectContainer) == 0);
    const std::size_t bytes = sizeof(CEffectObject) + sizeof(CEffectContainer) * (n != 0 ? n : 1);
    void* memory = allocator->allocateAligned(bytes, alignof(std::max_align_t), &kEffectSystemInfo);
    if (memory == nullptr) return nullptr;
    auto* object = new (memory) CEffectObject(allocator, n);
    // On failure destroy() is called directly, since no reference has been taken yet. It can
    // handle a half-loaded object because the constructor has already built every container.
    if (!object->createContainers(data, particleHeap)) {
        object->destroy();
        return nullptr;
    }
    object->addRef();
    // Only the bits a file may set are kept. This assignment must stay ahead of the |= lines
    // below, or it would wipe the bits they derive from the content.
    object->m_flags = data->getObjectFlags() & EFFECT_OBJECT_FILE_FLAGS;
    std::int32_t countB = 0;
    std::int32_t countC = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const CEffectContainer& c = object->m_containers[i];
        if (c.isCollisionEnabled()) object->m_flags |= EFFECT_OBJECT_COLLISION;
        for (std::uint32_t e = 0; e < c.getEffectCount(); ++e) {
            countB += c.getEffect(e)->countB();
            countC += c.getEffect(e)->countC();
        }
    }
    // The flag records that the sum over all effects is not zero: counts of 0 and 3 set it, while
    // 0 and 0 leave it clear.
    if (countB != 0) object->m_flags |= EFFECT_OBJECT_COUNT_B;
    if (countC != 0) object->m_flags |= EFFECT_OBJECT_COUNT_C;
    return object;
}

// Stops at the first container that fails and leaves the earlier ones loaded for destroy() to
// clean up. With no containers it succeeds.
bool CEffectObject::createContainers(const CEffectData* data, S_PARTICLE_BLOCK* particleHeap) {
    for (std::uint32_t i = 0; i < m_count; ++i) {
        if (m_containers[i].loadFromMemory(data->getContainerRecord(i), m_allocator,
                                           particleHeap) == nullptr) {
            return false;
        }
    }
    return true;
}

// The new resource is referenced before the old one is released, so setting the same one again
// cannot drop its last reference. Null just clears the slot.
void CEffectObject::setTextureResource(CResource* resource) {
    if (resource != nullptr) resource->addRef();
    safeRelease(m_texture);
    m_texture = resource;
}

void CEffectObject::setMeshContainer(CEffectMeshContainer* mesh) {
    for (std::uint32_t i = 0; i < m_count; ++i) m_containers[i].setMeshContainer(mesh);
}

// countGroupParticles also wants a place for the capacity; that figure is discarded here.
std::int32_t CEffectObject::countLiveParticles() const {
    std::int32_t live = 0;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        forEachGroup(m_containers[i], [&live](CParticleGroup* group) {
            std::int32_t capacity = 0;
            countGroupParticles(group, &live, &capacity);
        });
    }
    return live;
}

// Adds to the set without clearing it, so several objects can be gathered into one. The caller
// resets it when a fresh result is needed.
void CEffectObject::collectTechniques(EffectTechniqueSet& set) const {
    for (std::uint32_t i = 0; i < m_count; ++i) {
        forEachGroup(m_containers[i],
                     [&set](CParticleGroup* group) { collectGroupTechniques(group, set); });
    }
}

void CEffectObject::onFinalRelease() { destroy(); }

void CEffectObject::destroy() {
    // Also covers the single container built for a count of 0, which the m_count loops elsewhere
    // pass over.
    const std::uint32_t built = m_count != 0 ? m_count : 1;
    destroyStep("mesh container");
    for (std::uint32_t i = 0; i < built; ++i) m_containers[i].setMeshContainer(nullptr);
    destroyStep("unlink");
    // Joins the two neighbours to each other, so the list stays whole when this object leaves its
    // middle. At either end the missing neighbour is skipped.
    if (previous != nullptr) previous->next = next;
    if (next != nullptr) next->previous = previous;
    previous = nullptr;
    next = nullptr;
    for (std::uint32_t i = 0; i < built; ++i) {
        destroyStep("collision");
        m_containers[i].setCollision(nullptr);
        destroyStep("release effects");
        m_containers[i].releaseEffects();
    }
    destroyStep("texture");
    safeRelease(m_texture);
    destroyStep("destructors");
    // Placement new needs explicit destructor calls. They come after the steps above, which still
    // use the containers.
    for (std::uint32_t i = 0; i < built; ++i) m_containers[i].~CEffectContainer();
    // Copied out because m_allocator may not be read once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CEffectObject();
    destroyStep("memory");
    // One call returns the object and its containers, as they share one block.
    allocator->free(this);
}

// ---- Technique masks ------------------------------------------------------------------------

void initEffectTechniqueMasks() {
    // Cleared first, so running this again for another effect system gives the same masks.
    g_depthMask.reset();
    setRange(g_depthMask, 17, 28);
    setRange(g_depthMask, 35, 42);
    setRange(g_depthMask, 45, 48);
    setRange(g_depthMask, 51, 54);
    setRange(g_depthMask, 77, 80);
    setRange(g_depthMask, 83, 84);
    setRange(g_depthMask, 88, 92);
    // The masks overlap: techniques 35 to 42 and 88 to 92 are in both this one and the depth mask.
    g_sceneCopyMask.reset();
    setRange(g_sceneCopyMask, 29, 42);
    setRange(g_sceneCopyMask, 73, 76);
    setRange(g_sceneCopyMask, 85, 92);
}

const EffectTechniqueSet& effectDepthMask() { return g_depthMask; }
const EffectTechniqueSet& effectSceneCopyMask() { return g_sceneCopyMask; }

// Tests against the scene copy mask only; testDepthTechniqueMask covers the depth mask.
bool testTechniqueMask(const EffectTechniqueSet& set) {
    for (std::size_t t = 0; t < 128; ++t) {
        if (set.test(t) && g_sceneCopyMask.test(t)) return true;
    }
    return false;
}

// ---- The system -----------------------------------------------------------------------------

std::uint32_t liveEffectSystemCount() {
    // The number is a snapshot and may be out of date as soon as the lock is given up.
    lockSystem();
    const std::uint32_t n = g_liveSystems;
    unlockSystem();
    return n;
}

// Needs a live effect system and a collision world, and returns false without either. It can be
// called again: parts that exist are kept and only missing ones are created.
bool initEffectCollision(IMemoryAllocator* allocator) {
    if (liveEffectSystemCount() == 0 || !hasCollisionWorld()) return false;
    if (effectCollisionSystem() == nullptr)
        setEffectCollisionSystem(createEffectCollisionSystem(getCollisionWorld(), allocator));
    // Callbacks are bound only when the table is acquired here, not when it already exists.
    if (effectParticleManagerTable() == nullptr) {
        if (CEffectParticleManagerTable* table = acquireParticleManagerTable(allocator))
            bindEffectCollisionCallbacks(table);
    }
    if (effectCollisionSystem() != nullptr && effectParticleManagerTable() != nullptr) return true;
    // All or nothing: if one of the two parts could not be made, the other is not left behind.
    releaseEffectCollisionGlobals();
    return false;
}

CEffectSystem* createEffectSystem(CDX9GraphicsDevice* device,
                                  const S_EFFECT_SYSTEM_SETTINGS* settings,
                                  IMemoryAllocator* allocator) {
    if (device == nullptr || settings == nullptr) return nullptr;
    allocator = systemAllocator(allocator);
    if (allocator == nullptr) return nullptr;
    void* memory = allocator->allocateAligned(sizeof(CEffectSystem), alignof(CEffectSystem),
                                              &kEffectSystemInfo);
    if (memory == nullptr) return nullptr;
    auto* system = new (memory) CEffectSystem();
    lockSystem();
    // Counted before the steps that can fail, because destroy() lowers the count on every path.
    // The reference and m_allocator are also set first: release() needs a reference to drop, and
    // destroy() frees through the allocator.
    ++g_liveSystems;
    unlockSystem();
    system->addRef();
    system->m_allocator = allocator;
    if (!system->m_batcher.init(device)) {
        system->release();
        return nullptr;
    }
    // A size of 0 means no heap of its own; m_heap then stays null and is passed on like that to
    // new effect objects.
    if (settings->particleHeapBytes != 0) {
        system->m_heap = createParticlePool(allocator, settings->particleHeapBytes);
        if (system->m_heap == nullptr) {
            system->release();
            return nullptr;
        }
    }
    // The result is remembered so that destroy() gives the random source back only if it was
    // obtained.
    system->m_randomHeld = acquireEffectRandom();
    initEffectTechniqueMasks();
    // The two points have 1 as their fourth component and the up direction has 0. The camera
    // starts at the origin with its target on the positive z axis, until setCamera replaces it.
    const float eye[4] = {0, 0, 0, 1};
    const float target[4] = {0, 0, 1, 1};
    const float up[4] = {0, 1, 0, 0};
    system->m_camera.setup(eye, target, up, 0.0f, 0.7853982f, 1.0f, 10.0f, 1.0f, 1.0f);
    return system;
}

void CEffectSystem::onFinalRelease() { destroy(); }

void CEffectSystem::destroy() {
    lockSystem();
    // Lowered and tested under one lock, so only one of several systems going away at once can see
    // zero.
    const bool last = --g_liveSystems == 0;
    unlockSystem();
    // Outside the lock: the table's count takes it again.
    if (last) releaseEffectCollisionGlobals();
    // Drops a display list that was begun and never ended.
    safeRelease(m_current);
    if (m_heap != nullptr) destroyParticlePool(m_heap);
    m_heap = nullptr;
    if (m_randomHeld) releaseEffectRandom();
    m_randomHeld = false;
    m_batcher.release();
    IMemoryAllocator* allocator = m_allocator;
    this->~CEffectSystem();
    allocator->free(this);
}

CDX9EffectDisplayList* CEffectSystem::createDisplayList(
    std::uint32_t bucketCount, std::uint32_t maxItems, std::uint32_t frameCount,
    IMemoryAllocator* allocator, std::uint32_t vertexCapacity, std::uint32_t extra) {
    // Zero asks for the default of four vertices per item: 100 items give 400.
    if (vertexCapacity == 0) vertexCapacity = 4 * maxItems;
    if (allocator == nullptr) allocator = m_allocator;
    return createEffectDisplayList(m_batcher.device, bucketCount, maxItems, vertexCapacity,
                                   frameCount, allocator, extra);
}

CEffectObject* CEffectSystem::createEffectObject(const CEffectData* data,
                                                 CResource* textureResource,
                                                 IMemoryAllocator* allocator) {
    CEffectObject* object = CEffectObject::createFromData(data, allocator, m_heap);
    if (object == nullptr) return nullptr;
    // The containers are given the address of this system's own camera, which is valid only as
    // long as the system lives.
    for (std::uint32_t i = 0; i < object->getContainerCount(); ++i)
        object->getContainer(i)->setContext(1, &m_camera);
    object->setTextureResource(textureResource);
    return object;
}

bool CEffectSystem::beginDisplayList(CDX9EffectDisplayList* list, const S_CAMERA* camera,
                                     const SFogRecord* sceneParameters,
                                     const CSceneContext* sceneContext) {
    if (list == nullptr || camera == nullptr) return false;
    // Started before the current list is replaced, so if it fails the earlier list stays current.
    if (!list->begin(1, *camera, sceneParameters, sceneContext)) return false;
    // Referenced before the old list is released, so beginning the list that is already current
    // does not lose it. A different current list is released without a call to its end().
    list->addRef();
    safeRelease(m_current);
    m_current = list;
    return true;
}

std::uint32_t CEffectSystem::endDisplayList() {
    if (m_current == nullptr) return 0;
    // The count is taken before the release, which may destroy the list.
    const std::uint32_t vertices = m_current->end(&m_batcher);
    safeRelease(m_current);
    return vertices;
}

// Draws the list it is given, not m_current, and returns false for null.
bool CEffectSystem::drawDisplayList(CDX9EffectDisplayList* list, IEffectShader* shader,
                                    std::uint32_t a, std::uint32_t b, const float* matrices) {
    if (list == nullptr) return false;
    return list->draw(&m_batcher, shader, a, b, matrices, 1, 1, 0);
}

void CEffectSystem::setCamera(const S_CAMERA& camera) {
    // Only the S_CAMERA part is overwritten. The dirty flags are cleared after the copy, marking
    // the view and projection that came with the camera as current.
    static_cast<S_CAMERA&>(m_camera) = camera;
    m_camera.viewDirty = false;
    m_camera.projectionDirty = false;
}

}  // namespace mgfx
