// The particle effect (kind 1): an effect and its particle-system block in one allocation.
//
// The block is the effect record's kind block, copied byte for byte 128 bytes behind the start
// of the effect's allocation (tag 9) and used in place. The effect runs the block header's fade
// state (fade-out, fade level, the end of the fade clearing the effect's active bit); the
// block's lists of emitters, spawners, particle groups and forces are not run yet, so nothing
// of the block is alive or emitting. The block header's 32-bit owner word cannot hold a pointer
// on 64 bits and is left as read: the effect keeps the block pointer instead. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/effect/particle/effect.h"

namespace mgfx {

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
    float fadeLevel;  // 1.0 while not fading
    std::uint32_t owner;
    std::uint32_t cloneCleared;  // cleared by clone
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

    // Reads the head and the block from an effect record, behind its kind word. The memory form
    // trusts that the record fits (the caller has checked it) and moves the cursor behind the
    // block; both refuse a block smaller than its header and give null on a short read or a
    // failed allocation, leaving nothing allocated.
    static CParticleEffect* createFromMemory(const std::uint8_t** cursor,
                                             IMemoryAllocator* allocator, CEffectContainer* owner,
                                             S_PARTICLE_BLOCK* particleHeap);
    static CParticleEffect* createFromStream(IInputStream* stream, IMemoryAllocator* allocator,
                                             CEffectContainer* owner,
                                             S_PARTICLE_BLOCK* particleHeap);

    ~CParticleEffect() override = default;
    // Base reset, then the block's.
    void reset() override;
    void setMeshContainer(CEffectMeshContainer*) override {}
    void release() override;
    // The fade-out step.
    void advance(float dt) override;
    // Target class 0x80 to the base operations; every other message is dropped (answer 0).
    std::int32_t sendMessage(std::uint32_t code, std::uintptr_t value,
                             std::uintptr_t extra) override;
    // Begins the fade-out (nothing without a fade mode or when already fading).
    void stop() override;
    // Sets the fade level; a running linear fade continues from it.
    void setFade(float level) override;
    // True while a particle group has live particles or, fade level permitting, an emitter
    // emits: never while the lists are not run.
    bool isActive() override;
    CEffect* clone(CEffectContainer* owner, IMemoryAllocator* allocator,
                   S_PARTICLE_BLOCK* particleHeap) override;

    const std::uint8_t* block() const { return reinterpret_cast<const std::uint8_t*>(m_system); }
    std::uint32_t blockSize() const { return m_system->size; }

private:
    explicit CParticleEffect(CEffectContainer* owner) : CEffect(kEffectKindParticle, owner) {}
    CParticleEffect(const CParticleEffect&) = default;

    // n + 128 bytes from the allocator with this effect copied to their start; null on failure.
    static CParticleEffect* place(const CParticleEffect& from, std::uint32_t blockBytes,
                                  IMemoryAllocator* allocator);
    void resetBlock();

    S_PARTICLE_SYSTEM* m_system = nullptr;
};

static_assert(sizeof(CParticleEffect) <= CParticleEffect::kBlockOffset);

}  // namespace mgfx
