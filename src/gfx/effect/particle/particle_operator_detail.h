// What the operator kinds and their check share: the block-list lookup that kinds 24, 25, 27 and
// 28 use to accept a record, the writable span of an emission shape and the byte conversion.
// Private to the operator files.
#pragma once

#include <cstdint>

namespace mgfx {

// The block's lists, in header order (counts at byte 8, tables at byte 24).
enum : std::uint32_t {
    OPERATOR_LIST_EMITTERS = 0,
    OPERATOR_LIST_GROUPS = 2,
    OPERATOR_LIST_FORCES = 3,
};
// The emitter words the runtime never writes (counts and references, bytes 120 to 159): the
// only place a kind 24 or 25 target reference may live.
constexpr std::uint32_t kOperatorEmitterStableBegin = 120;
constexpr std::uint32_t kOperatorEmitterStableEnd = 160;

// True when an entry of the block's list locates the record 'offset' bytes from the block's
// start; every word read lies within the block's 'blockBytes'.
bool operatorBlockListHas(const std::uint8_t* block, std::uint64_t blockBytes, std::uint32_t list,
                          std::uint64_t offset);
// An emission shape's matrix and parameters (from byte 16 to its size word), without kind 11's
// texture pointers at 80..95.
bool operatorShapeWritable(const void* shape, std::uint32_t offset, std::uint32_t width);
// The low 8 bits of v truncated toward zero (0 for a value that is not finite).
std::uint8_t operatorLowByte(float v);

}  // namespace mgfx
