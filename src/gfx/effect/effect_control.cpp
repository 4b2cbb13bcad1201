// The effect classes' control surface: containers and objects read from a stream or cloned,
// the container's message entry point, object queries and flag helpers, and the effect system's
// stream, clone and begin-only entries.
#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "gfx/effect/effect_container.h"
#include "gfx/effect/effect_data.h"
#include "gfx/effect/effect_display_list.h"
#include "gfx/effect/effect_system.h"
#include "gfx/effect/particle/effect_value.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_group.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

constexpr S_ALLOCATION_INFO kControlEffectInfo{9, 0};
// Effects the stream loader makes room for at first: the count it reads cannot be trusted to
// size one allocation, so the array grows as effects arrive.
constexpr std::uint32_t kControlFirstEffectRoom = 16;

// Copied bytewise because p may be unaligned; the word is taken in the machine's own byte order.
std::uint32_t controlWordAt(const std::uint8_t* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

// Skips exactly count bytes, however the stream hands them over; false when it ends first.
bool controlSkip(IInputStream& stream, std::uint32_t count) {
    // A stream may skip less than asked: for 10 bytes it might do 4, 4 and 2. Zero progress means
    // the end, and std::min keeps a stream that reports too much from wrapping count around.
    while (count > 0) {
        const std::uint32_t done = stream.skip(count);
        if (done == 0) return false;
        count -= std::min(done, count);
    }
    return true;
}

// The result is still null when no allocator was given and no system exists, so callers check it
// before allocating.
IMemoryAllocator* controlAllocatorOr(IMemoryAllocator* allocator) {
    if (allocator != nullptr) return allocator;
    CDX9System* system = getSystem();
    return system != nullptr ? system->getAllocator() : nullptr;
}

// Query operation 6: the values handed to the record's getter (a copy: the getter cannot
// write into the container), or copied to where word 2 points.
void controlAnswerQuery(S_EFFECT_VALUE& query, const Matrix4& local) {
    float answer[16];
    std::uint32_t bytes = 0;
    // Id 0 answers the four floats from element 12, the translation row, and id 1 the whole
    // matrix. Another id returns with the record untouched. The format is set even if there is
    // neither a getter nor a target, and a getter takes precedence over the pointer.
    if (query.id == 0) {
        query.format = kEffectValueVectorFormat;
        bytes = 16;
        std::memcpy(answer, local.m + 12, bytes);
    } else if (query.id == 1) {
        query.format = kEffectValueMatrixFormat;
        bytes = 64;
        std::memcpy(answer, local.m, bytes);
    } else {
        return;
    }
    if (query.getter != nullptr) {
        query.getter(&query, answer);
    } else if (query.value.pointer != nullptr) {
        std::memcpy(const_cast<void*>(query.value.pointer), answer, bytes);
    }
}

}  // namespace

// ---- Containers -----------------------------------------------------------------------------

bool CEffectContainer::reserveEffects(std::uint32_t count, std::uint32_t& capacity) {
    // Room goes 16, 32, 64 and so on, but never above count: 40 effects get 16, then 32, then 40.
    // Doubling in 64 bits cannot wrap. The caller asks only while more effects are due, so the new
    // room always exceeds the number held.
    const std::uint64_t grown =
        capacity == 0 ? kControlFirstEffectRoom : std::uint64_t{capacity} * 2;
    const auto room = static_cast<std::uint32_t>(std::min<std::uint64_t>(grown, count));
    auto* effects = static_cast<CEffect**>(m_allocator->allocateAligned(
        sizeof(CEffect*) * room, alignof(CEffect*), &kControlEffectInfo));
    // On failure the old array stays in place, so the effects made so far remain owned and can
    // still be released.
    if (effects == nullptr) return false;
    // The pointers move before the old array is freed; on the first call there is neither anything
    // to copy nor to free.
    if (m_effectCount != 0) std::memcpy(effects, m_effects, sizeof(CEffect*) * m_effectCount);
    if (m_effects != nullptr) m_allocator->free(m_effects);
    m_effects = effects;
    capacity = room;
    return true;
}

bool CEffectContainer::loadFromStream(IInputStream* stream, IMemoryAllocator* allocator,
                                      S_PARTICLE_BLOCK* particleHeap) {
    // Has to come before m_allocator changes, because the old effects belong to the previous
    // allocator. It also brings the count to zero, on which the growth below relies. After a
    // failed load the effects already made stay in the container for its owner to release.
    releaseEffects();
    m_allocator = allocator;
    m_context[0] = this;
    if (stream == nullptr) return false;
    std::uint8_t head[kRecordHeadBytes];
    // Reading into the buffer first means a stream that ends here leaves localMatrix as it was.
    // The same buffer then serves for the count word.
    if (!readEffectStream(*stream, head, sizeof localMatrix.m)) return false;
    std::memcpy(localMatrix.m, head, sizeof localMatrix.m);
    if (!readEffectTimer(*stream, timer)) return false;
    if (!readEffectStream(*stream, head, 4)) return false;
    const std::uint32_t count = controlWordAt(head);
    // A container without effects is valid and needs no allocator, so this test precedes the one
    // for null.
    if (count == 0) return true;
    if (allocator == nullptr) return false;
    std::uint32_t capacity = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (m_effectCount == capacity && !reserveEffects(count, capacity)) return false;
        CEffect* effect = createEffectByKind(stream, allocator, this, particleHeap);
        if (effect == nullptr) return false;
        // The count rises only once the effect exists, so entries below m_effectCount are never
        // null, even after a failure halfway.
        m_effects[m_effectCount++] = effect;
    }
    return true;
}

bool CEffectContainer::cloneFrom(const CEffectContainer& from, IMemoryAllocator* allocator,
                                 S_PARTICLE_BLOCK* particleHeap) {
    // Cloning onto itself would release the very effects it is about to copy.
    if (&from == this) return false;
    releaseEffects();
    m_allocator = allocator;
    m_context[0] = this;
    // Only the matrix and the timer are taken over, elapsed time included, so the copy continues
    // at the same moment. Parent, node base, draw flags and the other context slots are not
    // copied.
    localMatrix = from.localMatrix;
    timer = from.timer;
    const std::uint32_t count = from.m_effectCount;
    if (count == 0) return true;
    if (allocator == nullptr) return false;
    // The source's count is that of effects really held, so one allocation of the exact size does,
    // unlike in the stream loader.
    m_effects = static_cast<CEffect**>(allocator->allocateAligned(
        sizeof(CEffect*) * count, alignof(CEffect*), &kControlEffectInfo));
    if (m_effects == nullptr) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        CEffect* copy = from.m_effects[i]->clone(this, allocator, particleHeap);
        if (copy == nullptr) return false;
        // Counting copies one at a time keeps a failed clone releasable: the container then holds
        // just those made before the failure.
        m_effects[m_effectCount++] = copy;
    }
    return true;
}

void CEffectContainer::handleMessage(std::uint32_t code, std::uintptr_t value,
                                     std::uintptr_t extra) {
    // A nonzero second byte marks a message for effects, with the effect index in the third byte:
    // 0x00020106 goes to effect 2, while 0x00000004 is the container's own command 4. The code is
    // passed on whole, and an index beyond the last effect is dropped silently.
    if (((code >> 8) & 0xFF) != 0) {
        const std::uint32_t index = (code >> 16) & 0xFF;
        if (index == kEffectIndexAll) {
            for (std::uint32_t i = 0; i < m_effectCount; ++i)
                m_effects[i]->sendMessage(code, value, extra);
        } else if (index < m_effectCount) {
            m_effects[index]->sendMessage(code, value, extra);
        }
        return;
    }
    switch (code & 0xFF) {
        case 0:
            setActive(value != 0);
            return;
        case 1:
            reset();
            return;
        case 2:
            // All four floats of the last row are overwritten, so the sender must supply the
            // fourth as well as x, y and z. A null pointer leaves the matrix alone.
            if (value != 0)
                std::memcpy(localMatrix.m + 12, reinterpret_cast<const void*>(value),
                            4 * sizeof(float));
            return;
        case 3:
            if (value != 0)
                std::memcpy(localMatrix.m, reinterpret_cast<const void*>(value),
                            sizeof localMatrix.m);
            return;
        case 4:
            // The argument carries the bits of a float, not a number to convert: 0x3FC00000 starts
            // with 1.5.
            start(std::bit_cast<float>(static_cast<std::uint32_t>(value)));
            return;
        case 6:
            // The value points to a query record that is written to, so it must be writable and
            // outlive the call.
            if (value != 0)
                controlAnswerQuery(*reinterpret_cast<S_EFFECT_VALUE*>(value), localMatrix);
            return;
        default:
            return;
    }
}

void CEffectContainer::reset() {
    resetEffectTimer(timer);
    for (std::uint32_t i = 0; i < m_effectCount; ++i) m_effects[i]->reset();
}

void CEffectContainer::setFade(float factor) {
    for (std::uint32_t i = 0; i < m_effectCount; ++i) m_effects[i]->setFade(factor);
}

void CEffectContainer::countParticles(std::int32_t* live, std::int32_t* capacity) const {
    // Neither total is cleared here; the caller sets both beforehand, and with no effects they
    // keep the values it gave them.
    for (std::uint32_t i = 0; i < m_effectCount; ++i) m_effects[i]->countParticles(live, capacity);
}

std::int32_t CEffectContainer::sumCountA() const {
    std::int32_t sum = 0;
    for (std::uint32_t i = 0; i < m_effectCount; ++i) sum += m_effects[i]->countA();
    return sum;
}

std::int32_t CEffectContainer::sumCountB() const {
    std::int32_t sum = 0;
    for (std::uint32_t i = 0; i < m_effectCount; ++i) sum += m_effects[i]->countB();
    return sum;
}

std::int32_t CEffectContainer::sumCountC() const {
    std::int32_t sum = 0;
    for (std::uint32_t i = 0; i < m_effectCount; ++i) sum += m_effects[i]->countC();
    return sum;
}

// ---- Effect objects -------------------------------------------------------------------------

CEffectObject* CEffectObject::allocateObject(IMemoryAllocator* allocator, std::uint32_t count) {
    static_assert(sizeof(CEffectObject) % alignof(CEffectContainer) == 0);
    const std::size_t bytes =
        sizeof(CEffectObject) + sizeof(CEffectContainer) * std::max<std::size_t>(count, 1);
    void* memory =
        allocator->allocateAligned(bytes, alignof(std::max_align_t), &kControlEffectInfo);
    if (memory == nullptr) return nullptr;
    return new (memory) CEffectObject(allocator, count);
}

CEffectObject* CEffectObject::createFromStream(IInputStream* stream, IMemoryAllocator* allocator,
                                               S_PARTICLE_BLOCK* particleHeap) {
    if (stream == nullptr) return nullptr;
    // From here on the resolved allocator is used for the object and for the effects inside its
    // containers alike.
    allocator = controlAllocatorOr(allocator);
    if (allocator == nullptr) return nullptr;
    std::uint8_t header[kEffectDataHeaderBytes];
    if (!readEffectStream(*stream, header, sizeof header) || !isEffectDataHeader(header))
        return nullptr;
    // Count is checked against the declared size before it sizes an allocation. The product is
    // formed in 64 bits so that a huge count cannot wrap, and testing total against the header
    // size first keeps the subtraction from going below zero.
    const std::uint32_t total = controlWordAt(header + 8);
    const std::uint32_t count = controlWordAt(header + 16);
    // Every container needs its offset and its record head inside the declared size.
    if (total < kEffectDataHeaderBytes ||
        std::uint64_t{count} * (4 + CEffectContainer::kRecordHeadBytes) >
            total - kEffectDataHeaderBytes) {
        return nullptr;
    }
    CEffectObject* object = allocateObject(allocator, count);
    if (object == nullptr) return nullptr;
    if (count != 0) {
        // Only the first offset is read: the records stand back to back from it.
        std::uint8_t first[4];
        bool ok = readEffectStream(*stream, first, sizeof first);
        // The first record may not start inside the offset table. One table entry is already
        // consumed, hence the extra 4 in the skip: with three containers and records right behind
        // the table, it passes over 8 bytes, the two offsets left unread.
        const std::uint64_t tableEnd = kEffectDataHeaderBytes + std::uint64_t{4} * count;
        const std::uint32_t offset = controlWordAt(first);
        ok =
            ok && offset >= tableEnd && controlSkip(*stream, offset - (kEffectDataHeaderBytes + 4));
        // Each container must consume exactly its own record, as the next one is read from
        // wherever the stream then stands.
        for (std::uint32_t i = 0; ok && i < count; ++i)
            ok = object->m_containers[i].loadFromStream(stream, allocator, particleHeap);
        if (!ok) {
            // No reference has been added yet, so the object is destroyed directly, together with
            // whatever its containers had loaded.
            object->destroy();
            return nullptr;
        }
    }
    object->setFlag4(false);
    // This reference belongs to the caller.
    object->addRef();
    std::uint16_t fileFlags = 0;
    std::memcpy(&fileFlags, header + 14, sizeof fileFlags);
    object->addFileFlags(fileFlags);
    // The collision and count flags are worked out from the loaded effects, so they need the
    // containers complete. Coming after addFileFlags, they also override what the file said about
    // those bits.
    object->updateCollisionFlag();
    object->clearFlag6();
    object->updateCountFlags();
    return object;
}

CEffectObject* CEffectObject::clone(IMemoryAllocator* allocator,
                                    S_PARTICLE_BLOCK* particleHeap) const {
    allocator = controlAllocatorOr(allocator);
    if (allocator == nullptr) return nullptr;
    CEffectObject* copy = allocateObject(allocator, m_count);
    if (copy == nullptr) return nullptr;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        // The first container that fails ends the clone; the half-filled copy has no reference yet
        // and is destroyed as a whole.
        if (!copy->m_containers[i].cloneFrom(m_containers[i], allocator, particleHeap)) {
            copy->destroy();
            return nullptr;
        }
    }
    copy->setTextureResource(m_texture);
    // Flags are copied rather than worked out again, and after the texture is set, so the copy
    // ends up with exactly the source's. The list links are not taken over.
    copy->m_flags = m_flags;
    copy->addRef();
    return copy;
}

void CEffectObject::setDrawable(bool on) {
    // 3 is the value containers are constructed with; 0 makes registerDraws skip them, though
    // registerDrawsUnchecked still draws.
    for (std::uint32_t i = 0; i < m_count; ++i) m_containers[i].drawFlags = on ? 3u : 0u;
}

bool CEffectObject::detachFrom(const IModelAttachment* attachment) {
    // Null must be turned away, since containers without a parent would match it and be reported
    // as detached.
    if (attachment == nullptr) return false;
    bool detached = false;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        CEffectContainer& c = m_containers[i];
        if (c.parent != attachment) continue;
        c.parent = nullptr;
        // The base is an offset into the nodes of the parent just dropped, so it goes back to 0
        // with it.
        c.nodeBase = 0;
        detached = true;
    }
    return detached;
}

void CEffectObject::unlink() {
    // The neighbours are joined to each other before the object forgets them. Only neighbours are
    // updated: code that keeps a pointer to the head of the list has to adjust it itself.
    if (previous != nullptr) previous->next = next;
    if (next != nullptr) next->previous = previous;
    previous = nullptr;
    next = nullptr;
}

void CEffectObject::insertAfter(CEffectObject* other) {
    // Inserting an object after itself would unlink it and then point it at itself.
    if (other == nullptr || other == this) return;
    other->unlink();
    other->previous = this;
    // next is read only after the unlink, which may have changed it. In the list A, B, C, placing
    // C after A first leaves A, B and then gives A, C, B.
    other->next = next;
    if (next != nullptr) next->previous = other;
    next = other;
}

void CEffectObject::insertBefore(CEffectObject* other) {
    if (other == nullptr || other == this) return;
    other->unlink();
    other->next = this;
    // Again read after the unlink: in A, B, C, placing A before C leaves B, C and then gives B, A,
    // C.
    other->previous = previous;
    if (previous != nullptr) previous->next = other;
    previous = other;
}

void CEffectObject::updateCollisionFlag() {
    bool collision = false;
    // One container with collision settles it. The bit is written either way, so a flag set
    // earlier is cleared when none has it.
    for (std::uint32_t i = 0; i < m_count && !collision; ++i)
        collision = m_containers[i].isCollisionEnabled();
    m_flags = setEffectBits(m_flags, EFFECT_OBJECT_COLLISION, collision);
}

void CEffectObject::updateCountFlags() {
    std::int32_t countB = 0;
    std::int32_t countC = 0;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        countB += m_containers[i].sumCountB();
        countC += m_containers[i].sumCountC();
    }
    // Just whether each total is nonzero is kept. The flags do not follow later changes, so this
    // must run again if the effects change.
    m_flags = setEffectBits(m_flags, EFFECT_OBJECT_COUNT_B, countB != 0);
    m_flags = setEffectBits(m_flags, EFFECT_OBJECT_COUNT_C, countC != 0);
}

CParticleGroup* CEffectObject::manager(std::uint32_t c, std::uint32_t e, std::uint32_t m) const {
    const CEffectContainer* container = getContainer(c);
    if (container == nullptr) return nullptr;
    // The cast gives null both for a missing effect and for one that is not a particle effect, so
    // one test covers the two cases.
    const auto* effect = dynamic_cast<const CParticleEffect*>(container->getEffect(e));
    return effect != nullptr ? effect->group(m) : nullptr;
}

std::int32_t CEffectObject::managerKind(std::uint32_t c, std::uint32_t e, std::uint32_t m) const {
    const CParticleGroup* group = manager(c, e, m);
    // -1 keeps a missing manager apart from every real kind, 0 included.
    return group != nullptr ? static_cast<std::int32_t>(group->kind()) : -1;
}

CParticleGroup* CEffectObject::findNestedManager(std::uint32_t c, std::uint32_t e,
                                                 std::uint32_t m) const {
    // manager() answers only managers of particle effects (kind 1).
    CParticleGroup* group = manager(c, e, m);
    if (group == nullptr) return nullptr;
    // A manager of another kind is treated as if it were not there, so callers need no check of
    // their own.
    return group->kind() == 3 || group->kind() == 8 ? group : nullptr;
}

// ---- The effect system ----------------------------------------------------------------------

CEffectObject* CEffectSystem::createEffectObjectFromStream(IInputStream* stream,
                                                           CResource* textureResource,
                                                           IMemoryAllocator* allocator) {
    CEffectObject* object = CEffectObject::createFromStream(stream, allocator, m_heap);
    if (object == nullptr) return nullptr;
    // Loading fills only context slot 0, so the camera is put into slot 1 here for every
    // container. It is the system's own camera, so the object depends on the system for as long as
    // it uses that slot.
    for (std::uint32_t i = 0; i < object->getContainerCount(); ++i)
        object->getContainer(i)->setContext(1, &m_camera);
    object->setTextureResource(textureResource);
    return object;
}

CEffectObject* CEffectSystem::cloneEffectObject(const CEffectObject* object,
                                                IMemoryAllocator* allocator) {
    if (object == nullptr) return nullptr;
    CEffectObject* copy = object->clone(allocator, m_heap);
    if (copy == nullptr) return nullptr;
    // cloneFrom does not copy slot 1, so the copy needs the camera set just like a freshly loaded
    // object.
    for (std::uint32_t i = 0; i < copy->getContainerCount(); ++i)
        copy->getContainer(i)->setContext(1, &m_camera);
    return copy;
}

CDX9EffectDisplayList* CEffectSystem::beginDisplayListOnly(std::uint32_t openCount,
                                                           CDX9EffectDisplayList* list,
                                                           const S_CAMERA* camera,
                                                           const SFogRecord* sceneParameters,
                                                           const CSceneContext* sceneContext) {
    if (list == nullptr || camera == nullptr) return nullptr;
    // The list itself is the success value. Null scene parameters or context are passed on
    // unchecked; only the list and the camera are required here.
    return list->begin(openCount, *camera, sceneParameters, sceneContext) ? list : nullptr;
}

bool CEffectSystem::drawDisplayListMeshes(CDX9EffectDisplayList* list, IEffectShader* shader,
                                          std::uint32_t a, std::uint32_t b, const float* matrices) {
    // The three numbers are sprites off, meshes on and sweep 0; the sprite entry below turns the
    // first two round and passes its caller's sweep.
    return drawDisplayListPasses(list, shader, a, b, matrices, 0, 1, 0);
}

bool CEffectSystem::drawDisplayListSprites(CDX9EffectDisplayList* list, IEffectShader* shader,
                                           std::uint32_t a, std::uint32_t b, const float* matrices,
                                           std::uint32_t sweep) {
    return drawDisplayListPasses(list, shader, a, b, matrices, 1, 0, sweep);
}

bool CEffectSystem::drawDisplayListPasses(CDX9EffectDisplayList* list, IEffectShader* shader,
                                          std::uint32_t a, std::uint32_t b, const float* matrices,
                                          std::uint32_t sprites, std::uint32_t meshes,
                                          std::uint32_t sweep) {
    if (list == nullptr) return false;
    // Both kinds of pass go through the system's one batcher, so they share its state.
    return list->draw(&m_batcher, shader, a, b, matrices, sprites, meshes, sweep);
}

}  // namespace mgfx
