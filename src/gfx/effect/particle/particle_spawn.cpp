// Particle allocation and spawning: the group's block chain, its growth and a particle's birth.
#include "gfx/effect/particle/particle_spawn.h"

#include <cstring>
#include <limits>

#include "gfx/effect/particle/effect_random.h"
#include "gfx/effect/particle/particle_commands.h"
#include "gfx/effect/particle/particle_pool.h"

namespace mgfx {
namespace {

constexpr std::uint64_t kSpawnMaxRecords = 0xFFFF;

std::uint64_t spawnRecordCount(const CParticleGroup* group) {
    return std::uint64_t{group->word(CParticleGroup::POOL_A)} * group->word(CParticleGroup::POOL_B);
}

// a x b x particle size; saturated, so an overflowing product is refused like any huge one.
std::uint64_t spawnRequestBytes(CParticleGroup* group) {
    const std::uint64_t count = spawnRecordCount(group);
    const std::uint64_t size = group->particleSize();
    if (count != 0 && size > std::numeric_limits<std::uint64_t>::max() / count) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return count * size;
}

// a x b as a record count; 0 (refused by the pool) when no block could hold that many.
std::uint32_t spawnFixedCount(const CParticleGroup* group) {
    const std::uint64_t count = spawnRecordCount(group);
    return count > kSpawnMaxRecords ? 0 : static_cast<std::uint32_t>(count);
}

// A block from the group's storage pool with its records set up, or null; a block whose records
// cannot be set up goes straight back.
S_PARTICLE_BLOCK* spawnHeapBlock(CParticleGroup* group, bool growable) {
    const std::uint64_t bytes = spawnRequestBytes(group);
    if (bytes > std::numeric_limits<std::size_t>::max()) return nullptr;
    S_PARTICLE_BLOCK* block = requestHeapBlock(group->heap(), static_cast<std::size_t>(bytes));
    if (block == nullptr) return nullptr;
    const std::uint8_t* recordTemplate = group->renderDescription();
    const bool ready = growable ? initRecordsBySize(block, recordTemplate)
                                : initRecords(block, recordTemplate, spawnFixedCount(group));
    if (!ready) {
        freeBlock(block);
        return nullptr;
    }
    return block;
}

// The allocator whose memory holds the block (its pool head, or a standalone block's own).
IMemoryAllocator* spawnOwnerAllocator(S_PARTICLE_BLOCK* block) {
    auto* root = reinterpret_cast<std::uint8_t*>(particleBlockRoot(block));
    return reinterpret_cast<S_PARTICLE_POOL*>(root - kParticlePoolHeadSize)->allocator;
}

std::uint8_t* spawnTake(CParticleGroup* group, S_PARTICLE_BLOCK* chain) {
    S_PARTICLE_BLOCK* from = nullptr;
    std::uint8_t* particle = takeRecord(chain, &from);
    if (particle != nullptr) group->setCurrentBlock(from);
    return particle;
}

void spawnPutWord(std::uint8_t* particle, std::int32_t at, std::uint32_t value) {
    std::memcpy(particle + at, &value, sizeof value);
}

}  // namespace

S_PARTICLE_BLOCK* requestHeapBlock(S_PARTICLE_BLOCK* heap, std::size_t bytes) {
    return allocateFromPool(heap, bytes);
}

void appendBlock(S_PARTICLE_BLOCK* chain, S_PARTICLE_BLOCK* block) {
    if (chain == nullptr || block == nullptr) return;
    S_PARTICLE_BLOCK* last = chain;
    while (last->next != nullptr) last = last->next;
    last->next = block;
    block->prev = last;
    block->next = nullptr;
}

std::uint8_t* allocateParticle(CParticleGroup* group) {
    const std::uint32_t flags = group->flags();
    const bool growable = (flags & (PARTICLE_GROUP_GROW_ALLOCATOR | PARTICLE_GROUP_GROW_HEAP)) != 0;
    S_PARTICLE_BLOCK* first = group->firstBlock();
    if (first == nullptr) {
        first = spawnHeapBlock(group, growable);
        if (first == nullptr) return nullptr;
        group->setFirstBlock(first);
    }
    if (std::uint8_t* particle = spawnTake(group, first)) return particle;
    if (!growable) return nullptr;  // a full fixed pool

    S_PARTICLE_BLOCK* added = nullptr;
    if ((flags & PARTICLE_GROUP_GROW_HEAP) != 0) {
        added = spawnHeapBlock(group, true);
    } else {
        added = createStandaloneBlock(spawnOwnerAllocator(first), group->renderDescription(),
                                      spawnFixedCount(group));
    }
    if (added == nullptr) return nullptr;
    appendBlock(first, added);
    return spawnTake(group, added);
}

std::uint8_t* spawnParticle(CParticleGroup* group, S_PARTICLE_SPAWNER* spawner, const float* frame,
                            const float* point, S_EFFECT_TRANSFORM* node, float dt,
                            bool* refused) {
    const S_PARTICLE_GROUP_OPS* ops = particleGroupOps(group->kind());
    if (ops == nullptr || ops->updateParticle == nullptr) return nullptr;
    std::uint8_t* particle = allocateParticle(group);
    if (particle == nullptr) {
        if (refused != nullptr) *refused = true;
        return nullptr;
    }
    if (const std::uint8_t* list = group->resolve(CParticleGroup::SPAWN_DESCRIPTION))
        runSpawnCommands(list, group, particle, spawner, frame, point, node);

    const std::int32_t indexAt = group->fieldOffset(PARTICLE_FIELD_INDEX);
    if (indexAt >= 0) spawnPutWord(particle, indexAt, 0);

    // A particle that dies in its first step is back on the free list: nothing to hand out.
    S_PARTICLE_BLOCK* block = group->currentBlock();
    const std::uint16_t live = block->live;
    ops->updateParticle(group, particle, dt);
    if (block->live < live) return nullptr;

    if (indexAt >= 0) {
        const auto at = reinterpret_cast<std::intptr_t>(particle);
        const auto base =
            reinterpret_cast<std::intptr_t>(particleBlockRecords(group->firstBlock()));
        const auto size = static_cast<std::intptr_t>(group->particleSize());
        const std::intptr_t slot = size != 0 ? (at - base) / size : 0;
        spawnPutWord(particle, indexAt, noisePermutation(static_cast<std::int32_t>(slot & 255)));
    }
    return particle;
}

}  // namespace mgfx
