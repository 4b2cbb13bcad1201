// The check a particle-system block passes before an effect uses it in place.
//
// A block is accepted when its size word is at least the 72-byte header and fits the bytes
// there are; its pre-roll is at most 3600 steps; its four tables and every record they reach lie
// inside it; the force list is empty (forces are not run yet); every group passes
// checkParticleGroup, every spawner checkParticleSpawner and every emitter checkParticleEmitter,
// each 4-byte aligned in the block; and nothing the runtime writes (the header, a group's fixed
// fields, a spawner or emitter record, an emission shape) overlaps another such part, a table,
// a particle template, or the read-only data records reach (link tables, programs, command
// lists). A shape, template, program or command list may be shared by several records.
// Pure function, any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mgfx {

// 'available' bytes are readable at 'block'; the block is its size word's first bytes of them.
bool checkParticleSystemBlock(const std::uint8_t* block, std::size_t available);

}  // namespace mgfx
