// Mesh particles (group kind 7): each particle draws one sub-mesh of the effect's mesh container,
// placed by the particle's own 4x4 matrix and chosen every frame from the group's frame table by
// distance, by a per-particle number or by (relative) age.
//
// The group holds one reference on its container (under the graphics system's lock, as every
// safe resource counts); a cloned block takes one more, and freeing the pool gives it back. A
// visible particle is registered with the chosen sub-mesh as the registration's extra (0 for
// none) and keeps the chosen number + 1 at its byte 144 for inspection (nothing reads it back).
// Game thread only.
#pragma once

#include <cstdint>

namespace mgfx {

// Byte offsets of a kind-7 group record.
enum : std::uint32_t {
    MESH_GROUP_BOX_SCALE = 560,      // 4 floats: width, height and depth factors (and one unused)
    MESH_GROUP_FRAME_MODE = 576,     // u16, 0 to 5
    MESH_GROUP_FRAME_COUNT = 578,    // u16 n; 0 draws nothing
    MESH_GROUP_THRESHOLDS = 580,     // self-relative: n floats, ascending
    MESH_GROUP_FRAME_NUMBERS = 584,  // self-relative: n u32, sub-mesh numbers
    MESH_GROUP_CONTAINER = 592,      // pointer (run time), zero in data
    MESH_GROUP_RECORD_BYTES = 600,
};

// Frame modes.
enum : std::uint16_t {
    MESH_FRAME_BY_DISTANCE = 0,
    MESH_FRAME_FIXED = 1,
    MESH_FRAME_BY_AGE = 2,
    MESH_FRAME_BY_AGE_OFFSET = 3,
    MESH_FRAME_BY_LIFE = 4,
    MESH_FRAME_BY_LIFE_OFFSET = 5,
};

// Byte offsets of a kind-7 particle (its draw record, a mesh instance, starts at byte 32).
enum : std::uint32_t {
    MESH_PARTICLE_WIDTH = 52,
    MESH_PARTICLE_HEIGHT = 56,
    MESH_PARTICLE_DEPTH = 60,
    MESH_PARTICLE_RECT = 64,              // the UV rectangle the frame animation writes
    MESH_PARTICLE_MATRIX = 80,            // 4x4, rows x axis, y axis, z axis, position
    MESH_PARTICLE_CHOSEN = 144,           // u32: the chosen sub-mesh number + 1, 0 for none
    MESH_PARTICLE_FRAME_PARAMETER = 156,  // u32 slot (mode 1) or float time offset (3, 5)
    MESH_PARTICLE_FRAME_STATE = 160,      // the frame animation's state (16 bytes)
    MESH_PARTICLE_BYTES = 176,            // the least particle record
};

// The depth key's upper clamp.
constexpr float kMeshKeyLimit = 0.9999881f;  // 0x3F7FFF38

}  // namespace mgfx
