// The emitters of the nested groups (kinds 3 and 8): records of the group's own emitter table
// that each emitting particle of the group drives once per step, spawning through the group's
// spawners (its list 0x92) into its child groups.
//
// An emitter is a view of its bytes inside the copied block (4-byte aligned; the owner pointer
// read and written through memcpy). The nested group's check has accepted the records an
// emitter uses. Game thread only.
#pragma once

#include <cstdint>

namespace mgfx {

struct S_BLOCK_SPANS;

// The particle that carries the emitter for the next spawn step (null: none).
void setNestedEmitterOwner(std::uint8_t* emitter, std::uint8_t* particle);
// Restart: flag bit 3 set and the emitter's shape reset.
void restartNestedEmitter(std::uint8_t* emitter);
// One spawn step of the owner's rate slot with the time step dt.
void emitFromOwner(std::uint8_t* emitter, float dt);
// The record inside [blockBegin, blockEnd), its shape, and a generator table whose entries name
// spawners among 'spawners' (the nested group's list 0x92). What the runtime writes is told to
// 'spans' (may be null).
bool checkNestedEmitter(const std::uint8_t* emitter, const std::uint8_t* blockBegin,
                        const std::uint8_t* blockEnd, const std::uint8_t* const* spawners,
                        std::uint32_t spawnerCount, S_BLOCK_SPANS* spans);

}  // namespace mgfx
