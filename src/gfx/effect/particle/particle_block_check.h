// The check a particle-system block passes before an effect uses it in place.
//
// A block is accepted when its size word is at least the 72-byte header and fits the bytes
// there are; its pre-roll is at most 3600 steps; its four tables and every record they reach lie
// inside it; every group passes checkParticleGroup, every spawner checkParticleSpawner, every
// emitter checkParticleEmitter and every force checkParticleForce, each 4-byte aligned in the
// block; and nothing the runtime writes (the header, a group's fixed fields, a spawner, emitter
// or force record, an emission shape, the operator, motion, rotation and region-test records)
// overlaps another such part, a table, a particle template, or the read-only data records reach
// (link tables, programs, command lists). A record may be shared by several records that reach
// it, except group records, spawners and emitters: the child groups, spawners and emitters of
// the nested groups join the rule, so each is reached from one table entry of the whole block.
// Groups may share a template, except a strip group (kinds 4, 5, 6, 9): its restart binds
// itself into the template.
// Pure function, any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mgfx {

// Where the record checks report what they reach: spans of the block that the runtime writes
// (they may not overlap anything but the same span reported again) and read-only spans (they may
// be shared, but not overlap a written span).
struct S_BLOCK_SPANS {
    virtual void written(const std::uint8_t* begin, std::uint64_t bytes) = 0;
    virtual void readOnly(const std::uint8_t* begin, std::uint64_t bytes) = 0;

protected:
    ~S_BLOCK_SPANS() = default;
};

// 'available' bytes are readable at 'block'; the block is its size word's first bytes of them.
bool checkParticleSystemBlock(const std::uint8_t* block, std::size_t available);

}  // namespace mgfx
