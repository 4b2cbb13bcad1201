// The particle effect (kind 1): an effect and its particle-system block in one allocation.
//
// The block is the effect record's kind block, checked (checkParticleSystemBlock), copied byte
// for byte 128 bytes behind the start of the effect's allocation (tag 9) and used in place. The
// block header holds the fade state and the owner pointer (bytes 56..63); its particle groups
// take their particle blocks from the storage pool each keeps and from the effect's allocator.
// Emitters hand their births to the block's spawners, which create particles in the groups;
// forces are updated before the groups move their particles. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/effect/particle/effect.h"

namespace mgfx {

class CParticleEffect;
class CParticleGroup;
class S_PARTICLE_SPAWNER;
struct S_PARTICLE_EMITTER;
struct S_PARTICLE_FORCE;

// The header of a particle-system block (the block's first 72 bytes).
struct S_PARTICLE_SYSTEM {
    std::uint32_t size;  // the whole block, this word included
    std::uint32_t state;
    std::uint32_t emitterCount;
    std::uint32_t spawnerCount;
    std::uint32_t groupCount;
    std::uint32_t forceCount;
    // Self-relative offsets of the four tables.
    std::int32_t emitterTable;
    std::int32_t spawnerTable;
    std::int32_t groupTable;
    std::int32_t forceTable;
    std::uint16_t fading;    // 1 while the fade-out runs
    std::uint16_t fadeMode;  // 0 none, 1 linear, other values exponential
    float fadeDuration;
    float fadeElapsed;
    float fadeLevel;         // 1.0 while not fading
    CParticleEffect* owner;  // 8 bytes on 64 bits: covers the word a clone clears at 60
    std::uint32_t prerollSteps;
    float prerollStep;
};
static_assert(sizeof(S_PARTICLE_SYSTEM) == 72 && offsetof(S_PARTICLE_SYSTEM, fading) == 40 &&
              offsetof(S_PARTICLE_SYSTEM, owner) == 56);

class CParticleEffect final : public CEffect {
public:
    // The block's place behind the start of the allocation.
    static constexpr std::size_t kBlockOffset = 128;
    static constexpr std::uint32_t kFadeLinear = 1;

    // Reads the head and the block from an effect record, behind its kind word; 'available'
    // bytes may be read at the cursor. The block must pass the check (within the available
    // bytes; a stream must deliver exactly its size); then the block is reset and every group
    // prepared with particleHeap. Null on a short read, a refused block, a failed allocation or
    // a group that cannot be prepared, leaving nothing allocated. On success the memory form
    // moves the cursor behind the block.
    static CParticleEffect* createFromMemory(const std::uint8_t** cursor, std::size_t available,
                                             IMemoryAllocator* allocator, CEffectContainer* owner,
                                             S_PARTICLE_BLOCK* particleHeap);
    static CParticleEffect* createFromStream(IInputStream* stream, IMemoryAllocator* allocator,
                                             CEffectContainer* owner,
                                             S_PARTICLE_BLOCK* particleHeap);

    // Releases the groups (collision unbound, pools freed) and the texture references of the
    // emitters' shapes.
    ~CParticleEffect() override;
    // Base reset, then the block's (emitters, spawners, groups); the pre-roll runs again on the
    // next update.
    void reset() override;
    // The pre-roll: prerollSteps steps of prerollStep seconds, once after creation or a reset.
    void runPendingSteps() override;
    // To every group.
    void setMeshContainer(CEffectMeshContainer* mesh) override;
    void release() override;
    // One step: the fade-out, the emitters' pre-update, every group's update, then the emitters'
    // update (particles born in it first move in the next step).
    void advance(float dt) override;
    // Every group's particles, to the engine.
    void draw(IEffectEngine* engine, CEffectCamera* camera) override;
    void countParticles(std::int32_t* live, std::int32_t* capacity) override;
    // Class 0x80 to the base operations; 0x91 to the emitters, 0x92 to the spawners (by message
    // number), 0x93 and 0x95 to the groups, answering the last group's answer (object index
    // 0xFF: all in table order; an index past the list reaches none); every other class is
    // dropped (0).
    std::int32_t sendMessage(std::uint32_t code, std::uintptr_t value,
                             std::uintptr_t extra) override;
    // The burst (base message 4): count > 0 truncated, emitted by every emitter at once (each
    // adding its pending fraction); nothing for count <= 0.
    std::int32_t burst(float count) override;
    // Base message 5: the argument (an S_EMIT_REQUEST*) to every spawner as its message 5.
    std::int32_t onBaseMessage5(std::uintptr_t request) override;
    // Begins the fade-out (nothing without a fade mode or when already fading).
    void stop() override;
    // Sets the fade level; a running linear fade continues from it.
    void setFade(float level) override;
    // True while a particle group has live particles; otherwise, unless the fade level is below
    // 0.0011920929, while an emitter is emitting.
    bool isActive() override;
    // A copy for another container: the block copied, its emitters and spawners reset, its
    // groups re-bound and reset, the fade back at level 1, the groups prepared with
    // particleHeap; null on failure.
    CEffect* clone(CEffectContainer* owner, IMemoryAllocator* allocator,
                   S_PARTICLE_BLOCK* particleHeap) override;

    const std::uint8_t* block() const { return reinterpret_cast<const std::uint8_t*>(m_system); }
    std::uint32_t blockSize() const { return m_system->size; }
    std::uint32_t groupCount() const { return m_system->groupCount; }
    std::uint32_t emitterCount() const { return m_system->emitterCount; }
    std::uint32_t spawnerCount() const { return m_system->spawnerCount; }
    // Object i of a list in table order, or null past the count.
    CParticleGroup* group(std::uint32_t i) const;
    S_PARTICLE_EMITTER* emitter(std::uint32_t i) const;
    S_PARTICLE_SPAWNER* spawner(std::uint32_t i) const;
    S_PARTICLE_FORCE* force(std::uint32_t i) const;
    // True until the pre-roll of this start has run.
    bool prerollPending() const { return m_prerollPending; }

private:
    explicit CParticleEffect(CEffectContainer* owner) : CEffect(kEffectKindParticle, owner) {}
    CParticleEffect(const CParticleEffect&) = default;

    // n + 128 bytes from the allocator with this effect copied to their start; null on failure.
    static CParticleEffect* place(const CParticleEffect& from, std::uint32_t blockBytes,
                                  IMemoryAllocator* allocator);
    // Gives the allocation back without touching the block (not reset yet).
    void discard();
    // Owner, block reset, then every group prepared; null (the effect released) on failure.
    static CParticleEffect* start(CParticleEffect* effect, S_PARTICLE_BLOCK* particleHeap);
    bool prepareGroups(S_PARTICLE_BLOCK* particleHeap);
    // The record of table entry i of the table whose offset field is at 'tableField'.
    std::uint8_t* listRecord(std::size_t tableField, std::uint32_t i) const;
    // Every emitter shape's texture references, once per record: taken after a copy, dropped
    // at the end.
    void addShapeReferences();
    void dropShapeReferences();
    void releaseGroups();
    void resetBlock();
    void step(float dt);

    bool m_prerollPending = true;
    S_PARTICLE_SYSTEM* m_system = nullptr;
};

static_assert(sizeof(CParticleEffect) <= CParticleEffect::kBlockOffset);

}  // namespace mgfx
