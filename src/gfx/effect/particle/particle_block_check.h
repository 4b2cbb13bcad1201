// The check a particle-system block passes before an effect uses it in place.
//
// A block is accepted when its size word is at least the 72-byte header and fits the bytes
// there are; its pre-roll is at most 3600 steps; its four tables and every group record they reach lie inside it; the emitter,
// spawner and force lists are empty (their records are not run yet); every group passes
// checkParticleGroup and is 4-byte aligned in the block; and nothing the runtime writes (the
// header, a group's fixed fields, a particle template) overlaps another such part or a table.
// Pure function, any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mgfx {

// 'available' bytes are readable at 'block'; the block is its size word's first bytes of them.
bool checkParticleSystemBlock(const std::uint8_t* block, std::size_t available);

}  // namespace mgfx
