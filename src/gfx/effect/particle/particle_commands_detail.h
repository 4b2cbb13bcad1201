// What the command runners and the command-list check share: the attributes they name, the
// group fields the leaves read and the pair reader. Private to the command files.
#pragma once

#include <cstdint>
#include <cstring>

#include "gfx/effect/particle/particle_group.h"

namespace mgfx {

// Attributes the record groups and the check name.
enum : std::uint32_t {
    COMMAND_PACKED_COLOUR = 1,
    COMMAND_WORLD_MATRIX = 5,
    COMMAND_WORLD_POSITION = 6,
    COMMAND_ORIENTATION = 7,
    COMMAND_LOCAL_POSITION = 9,
    COMMAND_VELOCITY = 10,
    COMMAND_SPIN = 11,
    COMMAND_LOCAL_MATRIX = 12,
    COMMAND_TEMPLATE_VECTOR = 14,
    COMMAND_OFFSET_VECTOR = 15,
    COMMAND_INERTIA_VECTOR = 16,
    COMMAND_BIRTH_ORIENTATION = 18,
    COMMAND_NODE = 27,
    COMMAND_MASS = 28,
    COMMAND_START_SIZE = 33,
    COMMAND_RED = 36,
    COMMAND_PROXY = 58,
    COMMAND_SCALED_0 = 61,
    COMMAND_SCALED_1 = 62,
};

inline constexpr std::uint32_t kCommandPointerBytes = sizeof(void*);
inline constexpr std::uint32_t kCommandFrameAnimationAt = CParticleGroup::FRAME_ANIMATION;  // A
inline constexpr std::uint32_t kCommandSecondAnimationAt = 576;                             // A2, mode
inline constexpr std::uint32_t kCommandWeightCountAt = 578;
inline constexpr std::uint32_t kCommandThirdAnimationAt = 580;  // A3, the weight table
inline constexpr std::uint32_t kCommandGroupWordAt = 568;
inline constexpr std::uint32_t kCommandTransformEntriesAt = 328;
inline constexpr std::uint32_t kCommandTransformEntryBytes = 12;
inline constexpr std::uint32_t kCommandTransformFirstEntry = 332;

struct S_COMMAND_PAIR {
    std::int16_t group;
    std::int16_t index;
};

inline S_COMMAND_PAIR commandPair(const std::uint8_t* list, std::uint32_t i) {
    S_COMMAND_PAIR pair;
    std::memcpy(&pair.group, list + 4 + 4 * i, 2);
    std::memcpy(&pair.index, list + 6 + 4 * i, 2);
    return pair;
}

}  // namespace mgfx
