// The particle effect: creation from a record, cloning, the block reset, the step and fade-out,
// the pre-roll, the burst and the routing of messages to the block's lists.
#include "gfx/effect/particle/particle_effect.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "gfx/effect/particle/emission_shape.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_emitter.h"
#include "gfx/effect/particle/particle_force.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_spawner.h"
#include "gfx/effect/particle/particle_update.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"

namespace mgfx {

namespace {

// Builds, steps and tears down particle effects whose object and particle-system block share one
// allocation. Both creation paths fill a temporary head, copy it into the allocation with place,
// bring in the checked block and finish in start, which resets the block before it prepares the
// groups. A clone copies a live block instead, so it must also take shape references and clear the
// copied group state. While running, step moves the fade on first and then drives emitters, forces
// and groups in a fixed order. release runs the destructor, which gives back pools and references,
// and then frees the memory.
constexpr S_ALLOCATION_INFO kParticleEffectInfo{9, 0};
// The block offset of 128 is a multiple of 16, so the block is aligned to 16 bytes as well.
constexpr std::size_t kParticleEffectAlignment = 16;
constexpr std::uint32_t kBlockHeadBytes = sizeof(S_PARTICLE_SYSTEM);
// The fade has ended below this level.
constexpr float kFadeEnded = 1.1920929e-05f;
// Below this level emitters no longer keep the effect active.
constexpr float kFadeEmittersQuiet = 0.0011920929f;
constexpr std::uint32_t kParticleEmitterClass = 0x91;
constexpr std::uint32_t kParticleSpawnerClass = 0x92;
// onBaseMessage5 hands this number straight to the spawners; through sendMessage it is the low
// byte of the code.
constexpr std::uint32_t kParticleSpawnerEmitMessage = 5;
constexpr std::uint32_t kParticleGroupClassA = 0x93;
constexpr std::uint32_t kParticleForceClass = 0x94;
constexpr std::uint32_t kParticleGroupClassB = 0x95;
// Taken by "all", so index 255 cannot be addressed on its own.
constexpr std::uint32_t kParticleEffectAllObjects = 0xFF;

}  // namespace

// The head is copied to the very start of the memory, which lets release free the object's own
// address. Its m_system is null, so the pointer is set here, after the copy; the block bytes are
// still zero and the caller must fill them.
CParticleEffect* CParticleEffect::place(const CParticleEffect& from, std::uint32_t blockBytes,
                                        IMemoryAllocator* allocator) {
    if (allocator == nullptr) return nullptr;
    void* memory = allocator->allocateAlignedZeroed(kBlockOffset + blockBytes,
                                                    kParticleEffectAlignment, &kParticleEffectInfo);
    if (memory == nullptr) return nullptr;
    auto* effect = new (memory) CParticleEffect(from);
    effect->m_allocator = allocator;
    effect->m_system =
        reinterpret_cast<S_PARTICLE_SYSTEM*>(static_cast<std::uint8_t*>(memory) + kBlockOffset);
    return effect;
}

// With a null m_system the destructor returns early. An unchecked or partly read block has counts
// and offsets that must not be followed, so release alone would walk bad tables.
void CParticleEffect::discard() {
    m_system = nullptr;
    release();
}

// Expects a filled and checked block. When a group fails, release runs the full destructor over
// all groups, including those that were never given a pool.
CParticleEffect* CParticleEffect::start(CParticleEffect* effect, S_PARTICLE_BLOCK* particleHeap) {
    effect->m_system->owner = effect;
    effect->resetBlock();
    if (!effect->prepareGroups(particleHeap)) {
        effect->release();
        return nullptr;
    }
    return effect;
}

CParticleEffect* CParticleEffect::createFromMemory(const std::uint8_t** cursor,
                                                   std::size_t available,
                                                   IMemoryAllocator* allocator,
                                                   CEffectContainer* owner,
                                                   S_PARTICLE_BLOCK* particleHeap) {
    // The length test also keeps the subtraction in the block check below from wrapping around.
    if (cursor == nullptr || *cursor == nullptr || available < kEffectHeadBytes) return nullptr;
    CParticleEffect head(owner);
    const std::uint8_t* block = head.loadFromMemory(*cursor, allocator, particleHeap);
    if (!checkParticleSystemBlock(block, available - kEffectHeadBytes)) return nullptr;
    *cursor = block;
    // The block's first word is its whole size, this word included, so it gives both the bytes to
    // copy and the distance the cursor moves.
    std::uint32_t size = 0;
    std::memcpy(&size, block, sizeof size);
    CParticleEffect* effect = place(head, size, allocator);
    if (effect == nullptr) return nullptr;
    std::memcpy(effect->m_system, block, size);
    *cursor += size;
    return start(effect, particleHeap);
}

CParticleEffect* CParticleEffect::createFromStream(IInputStream* stream,
                                                   IMemoryAllocator* allocator,
                                                   CEffectContainer* owner,
                                                   S_PARTICLE_BLOCK* particleHeap) {
    CParticleEffect head(owner);
    if (!head.loadFromStream(stream, allocator, particleHeap)) return nullptr;
    std::uint8_t sizeBytes[4];
    if (!readEffectStream(*stream, sizeBytes, sizeof sizeBytes)) return nullptr;
    std::uint32_t size = 0;
    std::memcpy(&size, sizeBytes, sizeof size);
    // The header must fit before anything is allocated, and this keeps the subtraction for the
    // rest from wrapping: the smallest size, 72, leaves 68 bytes to read.
    if (size < kBlockHeadBytes) return nullptr;
    CParticleEffect* effect = place(head, size, allocator);
    if (effect == nullptr) return nullptr;
    auto* block = reinterpret_cast<std::uint8_t*>(effect->m_system);
    const std::uint32_t rest = size - sizeof sizeBytes;
    // The size word has already been taken from the stream, so it is put back in front; the check
    // needs the block complete.
    std::memcpy(block, sizeBytes, sizeof sizeBytes);
    if (!readEffectStream(*stream, block + sizeof sizeBytes, rest) ||
        !checkParticleSystemBlock(block, size)) {
        effect->discard();
        return nullptr;
    }
    return start(effect, particleHeap);
}

CParticleEffect::~CParticleEffect() {
    // True for the temporary heads used in creation and cloning, and for an effect given up by
    // discard; neither owns groups or references.
    if (m_system == nullptr) return;
    releaseGroups();
    dropShapeReferences();
}

// Both steps are self-relative: the table offset counts from its own field, and an entry counts
// from its own address. For groups the field is at byte 32; a value of 40 puts the table at 72,
// entry 1 at 76, and an entry value of 100 gives the record at 176. The index is not tested here,
// so callers compare it with the count first.
std::uint8_t* CParticleEffect::listRecord(std::size_t tableField, std::uint32_t i) const {
    // Through the block's bytes, not the header's field: the table lies beyond the header.
    std::uint8_t* field = reinterpret_cast<std::uint8_t*>(m_system) + tableField;
    std::int32_t table = 0;
    std::memcpy(&table, field, sizeof table);
    std::int32_t entry = 0;
    std::uint8_t* at = field + table + 4 * std::size_t{i};
    std::memcpy(&entry, at, sizeof entry);
    return at + entry;
}

CParticleGroup* CParticleEffect::group(std::uint32_t i) const {
    if (m_system == nullptr || i >= m_system->groupCount) return nullptr;
    return CParticleGroup::at(listRecord(offsetof(S_PARTICLE_SYSTEM, groupTable), i));
}

S_PARTICLE_EMITTER* CParticleEffect::emitter(std::uint32_t i) const {
    if (m_system == nullptr || i >= m_system->emitterCount) return nullptr;
    return reinterpret_cast<S_PARTICLE_EMITTER*>(
        listRecord(offsetof(S_PARTICLE_SYSTEM, emitterTable), i));
}

S_PARTICLE_SPAWNER* CParticleEffect::spawner(std::uint32_t i) const {
    if (m_system == nullptr || i >= m_system->spawnerCount) return nullptr;
    return S_PARTICLE_SPAWNER::at(listRecord(offsetof(S_PARTICLE_SYSTEM, spawnerTable), i));
}

S_PARTICLE_FORCE* CParticleEffect::force(std::uint32_t i) const {
    if (m_system == nullptr || i >= m_system->forceCount) return nullptr;
    return reinterpret_cast<S_PARTICLE_FORCE*>(
        listRecord(offsetof(S_PARTICLE_SYSTEM, forceTable), i));
}

// Needed after a byte copy only. Each distinct texture-point shape must be counted once, to match
// the single drop at the end.
void CParticleEffect::addShapeReferences() {
    // A copied shape holds its source's texture pointers without references of its own. Shapes
    // shared by emitters take theirs once.
    const std::uint32_t count = m_system->emitterCount;
    for (std::uint32_t i = 0; i < count; ++i) {
        S_PARTICLE_EMITTER* e = emitter(i);
        S_EMISSION_SHAPE* shapes[2] = {e->liveShape(), e->pristine()};
        for (std::uint32_t k = 0; k < 2; ++k) {
            S_EMISSION_SHAPE* shape = shapes[k];
            // An emitter whose live and pristine shapes are the same record counts it under the
            // first of the two only.
            if (shape == nullptr || shape->kind != EMISSION_TEXTURE_POINT ||
                (k == 1 && shape == shapes[0]))
                continue;
            bool seen = false;
            // Looks through the earlier emitters: if emitters 0 and 2 share a shape, emitter 0
            // takes the references and emitter 2 finds it here and skips it.
            for (std::uint32_t j = 0; j < i && !seen; ++j)
                seen = emitter(j)->liveShape() == shape || emitter(j)->pristine() == shape;
            if (!seen) emissionShapeOps(shape->kind).addReferences(shape);
        }
    }
}

void CParticleEffect::dropShapeReferences() {
    // Dropping clears the pointers, so a shared shape gives its references back once.
    for (std::uint32_t i = 0; i < m_system->emitterCount; ++i) {
        S_PARTICLE_EMITTER* e = emitter(i);
        for (S_EMISSION_SHAPE* shape : {e->liveShape(), e->pristine()}) {
            if (shape != nullptr) emissionShapeOps(shape->kind).dropReferences(shape);
        }
    }
}

bool CParticleEffect::prepareGroups(S_PARTICLE_BLOCK* particleHeap) {
    for (std::uint32_t i = 0; i < m_system->groupCount; ++i) {
        CParticleGroup* g = group(i);
        // allocatePool receives only the group and the allocator, so the heap has to be stored in
        // the group beforehand. A failure leaves the earlier groups prepared; the callers then
        // release the whole effect.
        g->setPointer(CParticleGroup::HEAP, particleHeap);
        if (!opsOf(g).allocatePool(g, m_allocator)) return false;
    }
    return true;
}

void CParticleEffect::releaseGroups() {
    for (std::uint32_t i = 0; i < m_system->groupCount; ++i) {
        CParticleGroup* g = group(i);
        const S_PARTICLE_GROUP_OPS& ops = opsOf(g);
        // Collision is unbound while the pool still exists, and the heap pointer is cleared only
        // once freePool has run.
        ops.setCollision(g, nullptr);
        ops.freePool(g, m_allocator);
        g->setPointer(CParticleGroup::HEAP, nullptr);
    }
}

void CParticleEffect::resetBlock() {
    S_PARTICLE_SYSTEM& s = *m_system;
    // Only state 0 is raised to 1; any other value survives a reset.
    if (s.state == 0) s.state = 1;
    for (std::uint32_t i = 0; i < s.emitterCount; ++i) emitter(i)->reset();
    for (std::uint32_t i = 0; i < s.spawnerCount; ++i) spawner(i)->reset();
    for (std::uint32_t i = 0; i < s.groupCount; ++i) reinitialiseGroup(group(i));
    for (std::uint32_t i = 0; i < s.forceCount; ++i) force(i)->resetRoot();
    s.fading = 0;
    s.fadeElapsed = 0.0f;
    s.fadeLevel = 1.0f;
    s.owner = this;
    m_prerollPending = true;
}

void CParticleEffect::reset() {
    CEffect::reset();
    resetBlock();
}

void CParticleEffect::runPendingSteps() {
    if (!m_prerollPending) return;
    // Cleared before the loop, so a second call does nothing until the next reset. The steps use
    // the block's own step length, not the caller's: 60 steps of 0.05 advance the effect by 3
    // seconds.
    m_prerollPending = false;
    const std::uint32_t steps = m_system->prerollSteps;
    const float dt = m_system->prerollStep;
    for (std::uint32_t i = 0; i < steps; ++i) step(dt);
}

void CParticleEffect::setMeshContainer(CEffectMeshContainer* mesh) {
    for (std::uint32_t i = 0; i < m_system->groupCount; ++i) {
        CParticleGroup* g = group(i);
        opsOf(g).setMeshContainer(g, mesh);
    }
}

void CParticleEffect::release() {
    // The allocator pointer is a member, so it must be read before the destructor ends the
    // object's life.
    IMemoryAllocator* allocator = m_allocator;
    void* memory = this;
    this->~CParticleEffect();
    allocator->free(memory);
}

// Does not run a pending pre-roll; the caller has to call runPendingSteps before it.
void CParticleEffect::advance(float dt) { step(dt); }

void CParticleEffect::step(float dt) {
    S_PARTICLE_SYSTEM& s = *m_system;
    if (s.fading != 0) {
        s.fadeElapsed += dt;
        // The linear level is worked out afresh from the elapsed time: with a duration of 2 and
        // 0.5 elapsed it is 0.75. The comparison also yields 0 for a zero duration, so there is no
        // division by zero.
        if (s.fadeMode == kFadeLinear) {
            s.fadeLevel = s.fadeDuration > s.fadeElapsed
                              ? (s.fadeDuration - s.fadeElapsed) / s.fadeDuration
                              : 0.0f;
        } else if (s.fadeDuration > 0.0f) {
            // Each step takes a share of the current level: with a duration of 3 and dt of 0.1 the
            // level is multiplied by 0.9. With small steps about 5 percent is left after one full
            // duration, so the fade ends later than fadeDuration suggests.
            s.fadeLevel -= s.fadeLevel * 3.0f * dt / s.fadeDuration;
        } else {
            s.fadeLevel = 0.0f;  // no time to fade in: ends at once, as a linear fade does
        }
        // At this level isActive no longer asks the emitters, so only live particles hold the end
        // back. The level stays near zero afterwards, until a reset or setFade.
        if (s.fadeLevel < kFadeEnded && !isActive()) {
            for (std::uint32_t i = 0; i < s.groupCount; ++i) releaseBorrowedBlocks(group(i));
            m_timer.flags &= ~S_EFFECT_TIMER::kActive;
            s.fading = 0;
        }
    }
    auto* block = reinterpret_cast<std::uint8_t*>(m_system);
    // Runs in the step that ends the fade too. Forces come before the groups so that particles
    // move under this step's forces, and emitters come last.
    for (std::uint32_t i = 0; i < s.emitterCount; ++i) emitter(i)->preUpdate(dt);
    for (std::uint32_t i = 0; i < s.forceCount; ++i) force(i)->updateRoot(dt, block);
    for (std::uint32_t i = 0; i < s.groupCount; ++i) updateGroup(group(i), dt, true);
    for (std::uint32_t i = 0; i < s.emitterCount; ++i) emitter(i)->update(dt, block);
}

void CParticleEffect::draw(IEffectEngine* engine, CEffectCamera* camera) {
    for (std::uint32_t i = 0; i < m_system->groupCount; ++i) {
        CParticleGroup* g = group(i);
        opsOf(g).drawParticles(g, engine, camera);
    }
}

void CParticleEffect::countParticles(std::int32_t* live, std::int32_t* capacity) {
    // The totals are not zeroed here; the caller sets them up before the call.
    for (std::uint32_t i = 0; i < m_system->groupCount; ++i)
        countGroupParticles(group(i), live, capacity);
}

std::int32_t CParticleEffect::sendMessage(std::uint32_t code, std::uintptr_t value,
                                          std::uintptr_t extra) {
    // The code packs the message number in bits 0 to 7, the class in bits 8 to 15 and the object
    // index in bits 24 to 31. For example, 0x02009205 sends message 5 to spawner 2.
    const std::uint32_t target = (code >> 8) & 0xFF;
    if (target == kEffectTargetBase) return CEffect::sendMessage(code, value, extra);
    const std::uint32_t object = code >> 24;
    const bool all = object == kParticleEffectAllObjects;
    if (target == kParticleEmitterClass) {
        // An index past the list reaches none.
        for (std::uint32_t i = all ? 0 : object; i < m_system->emitterCount; ++i) {
            // Emitters receive the whole code, while spawners and forces get just the message
            // number.
            emitter(i)->onMessage(code, value, extra);
            if (!all) break;
        }
        return 0;
    }
    if (target == kParticleSpawnerClass) {
        for (std::uint32_t i = all ? 0 : object; i < m_system->spawnerCount; ++i) {
            spawner(i)->onMessage(code & 0xFF, value);
            if (!all) break;
        }
        return 0;
    }
    if (target == kParticleForceClass) {
        for (std::uint32_t i = all ? 0 : object; i < m_system->forceCount; ++i) {
            force(i)->onMessage(code & 0xFF, value);
            if (!all) break;
        }
        return 0;
    }
    // Both group classes take the same path; the handler gets the full code and can tell them
    // apart.
    if (target != kParticleGroupClassA && target != kParticleGroupClassB) return 0;
    auto* record = reinterpret_cast<S_EFFECT_VALUE*>(value);
    if (!all) {
        CParticleGroup* g = group(object);  // null past the count: reaches nothing
        return g != nullptr ? opsOf(g).handleMessage(g, code, record, extra) : 0;
    }
    std::int32_t answer = 0;
    for (std::uint32_t i = 0; i < m_system->groupCount; ++i) {
        CParticleGroup* g = group(i);
        answer = opsOf(g).handleMessage(g, code, record, extra);
    }
    return answer;
}

std::int32_t CParticleEffect::burst(float count) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(count > 0.0f)) return 0;
    // A count of 2.7 asks each emitter for 2; a count of 0.5 becomes 0 but still reaches emit.
    const float n = std::trunc(count);
    for (std::uint32_t i = 0; i < m_system->emitterCount; ++i) emitter(i)->emit(n, 0.0f);
    return 0;
}

std::int32_t CParticleEffect::onBaseMessage5(std::uintptr_t request) {
    for (std::uint32_t i = 0; i < m_system->spawnerCount; ++i)
        spawner(i)->onMessage(kParticleSpawnerEmitMessage, request);
    return 0;
}

void CParticleEffect::stop() {
    S_PARTICLE_SYSTEM& s = *m_system;
    // A second stop during a fade must not restart its clock.
    if (s.fadeMode == 0 || s.fading != 0) return;
    s.fading = 1;
    // Picks the elapsed time that matches the present level, so the fade goes on without a jump:
    // level 0.25 with a duration of 4 starts at 3. The exponential fade works from the level
    // itself and needs no such start.
    s.fadeElapsed =
        s.fadeMode == kFadeLinear ? s.fadeDuration - s.fadeLevel * s.fadeDuration : 0.0f;
}

void CParticleEffect::setFade(float level) {
    S_PARTICLE_SYSTEM& s = *m_system;
    s.fadeLevel = level;
    // Without this the next linear step would recompute the level from the old elapsed time and
    // undo the call. Level 0.5 with a duration of 4 sets it to 2.
    if (s.fading != 0 && s.fadeMode == kFadeLinear)
        s.fadeElapsed = s.fadeDuration - s.fadeDuration * level;
}

bool CParticleEffect::isActive() {
    // Live particles count whatever the fade level is, so a faded effect stays active until they
    // are gone.
    for (std::uint32_t i = 0; i < m_system->groupCount; ++i) {
        CParticleGroup* g = group(i);
        if (opsOf(g).hasLiveParticles(g)) return true;
    }
    if (m_system->fadeLevel < kFadeEmittersQuiet) return false;
    for (std::uint32_t i = 0; i < m_system->emitterCount; ++i)
        if (emitter(i)->isEmitting(reinterpret_cast<const std::uint8_t*>(m_system))) return true;
    return false;
}

CEffect* CParticleEffect::clone(CEffectContainer* owner, IMemoryAllocator* allocator,
                                S_PARTICLE_BLOCK* particleHeap) {
    CParticleEffect head(owner);
    // Apart from the owner, only these two base members are carried into the copy.
    head.m_local = m_local;
    head.m_timer = m_timer;
    CParticleEffect* copy = place(head, m_system->size, allocator);
    if (copy == nullptr) return nullptr;
    std::memcpy(copy->m_system, m_system, m_system->size);
    S_PARTICLE_SYSTEM& s = *copy->m_system;
    // The copied bytes still name the source as owner.
    s.owner = copy;
    // Must come before anything that can fail: release drops the references of every shape, and
    // without this it would give back those of the source.
    copy->addShapeReferences();
    for (std::uint32_t i = 0; i < s.emitterCount; ++i) copy->emitter(i)->reset();
    for (std::uint32_t i = 0; i < s.spawnerCount; ++i) copy->spawner(i)->reset();
    for (std::uint32_t i = 0; i < s.groupCount; ++i) {
        CParticleGroup* g = copy->group(i);
        // The byte copy brought the source group's run-time state along. It is cleared before the
        // group is reset and given its own pool, so that the copy does not work on the source's
        // particles.
        opsOf(g).clearRuntime(g);
        reinitialiseGroup(g);
    }
    for (std::uint32_t i = 0; i < s.forceCount; ++i) copy->force(i)->resetRoot();
    s.fading = 0;
    s.fadeElapsed = 0.0f;
    s.fadeLevel = 1.0f;
    copy->m_prerollPending = true;
    if (!copy->prepareGroups(particleHeap)) {
        copy->release();
        return nullptr;
    }
    return copy;
}

}  // namespace mgfx
