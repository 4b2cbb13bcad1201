// Particle allocation and spawning: a group's chain of particle blocks, its growth, and the
// birth of one particle (first step and seed index).
//
// The chain starts at the group's first block. A group without one takes it from its storage
// pool at the first allocation; a full chain grows only when flag bit 8 (a block from the pool)
// or bit 7 alone (a standalone block from the allocator that owns the first block) allows it.
// Every failure answers null and leaves the chain as it was. Game thread only; the pool takes
// its own lock when its useLock word asks for it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/effect/particle/particle_group.h"

namespace mgfx {

class S_PARTICLE_SPAWNER;
struct S_EFFECT_TRANSFORM;

// A free particle of the group, now in use, or null (no block can be had, or the pool is full
// and may not grow). The group's current block becomes the block the particle came from.
std::uint8_t* allocateParticle(CParticleGroup* group);
// allocateParticle, then the group's spawn command list with {spawner, frame, point, node},
// index word 0, the kind's updateParticle with dt, and the seed index. Null when no particle can
// be had (then *refused, when given, is set true), when the kind has no row, or when the
// particle dies in that first update.
std::uint8_t* spawnParticle(CParticleGroup* group, S_PARTICLE_SPAWNER* spawner, const float* frame,
                            const float* point, S_EFFECT_TRANSFORM* node, float dt,
                            bool* refused = nullptr);
// Links block behind the last block of chain (block's prev = that block, next = null).
void appendBlock(S_PARTICLE_BLOCK* chain, S_PARTICLE_BLOCK* block);
// A block of the storage pool (any block of it) whose own part holds bytes after the block
// header, records not yet set up; null when the pool has no room.
S_PARTICLE_BLOCK* requestHeapBlock(S_PARTICLE_BLOCK* heap, std::size_t bytes);

}  // namespace mgfx
