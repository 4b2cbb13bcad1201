// Particle command lists: the (group, index) pairs a particle group keeps in its data, run
// forward through the spawn command groups for every newborn particle and backward through the
// record command groups over a record the group hands over.
//
// A list is a u32 count and count pairs of little-endian i16 (group, index). checkCommandList
// has accepted a group's list before either runner reads it. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mgfx {

class CParticleGroup;
class S_PARTICLE_SPAWNER;
struct S_EFFECT_TRANSFORM;

// What the spawn commands of one birth read.
struct S_SPAWN_INFO {
    S_PARTICLE_SPAWNER* spawner = nullptr;
    const float* frame = nullptr;     // 4x4, row vectors
    const float* position = nullptr;  // 4 floats
    S_EFFECT_TRANSFORM* node = nullptr;  // the emitter's transform node, or null
};

void runSpawnCommands(const std::uint8_t* list, CParticleGroup* group, std::uint8_t* particle,
                      S_PARTICLE_SPAWNER* spawner, const float* frame, const float* position,
                      S_EFFECT_TRANSFORM* node);
void runRecordCommands(const std::uint8_t* list, CParticleGroup* group, std::uint8_t* record);

// True when the list of 'available' bytes at 'list' is one the runners may read for this group
// record: its pairs fit, every group lies in 0..19 and every index in its leaf table, and what
// the leaves touch exists in the group's records.
bool checkCommandList(const std::uint8_t* list, std::size_t available,
                      const CParticleGroup* group);

}  // namespace mgfx
