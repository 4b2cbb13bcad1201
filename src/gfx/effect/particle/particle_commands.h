// Particle command lists: the (group, index) pairs a particle group keeps in its data, run
// forward through the spawn command groups for every newborn particle and backward through the
// record command groups over a record the group hands over.
//
// A list is a u32 count and count pairs of little-endian i16 (group, index). checkCommandList
// has accepted a group's list before either runner reads it. A leaf writes an attribute only
// where the group's field table places it (the groups 4, 5, 11, 15 and 17 require theirs), and a
// step that reads an absent attribute is left out. The index of groups 4 and 17 is not read, so
// any value passes; every other group's index lies in its leaf table. The record runner has no
// operation for groups 18 and 19 and skips them. Game thread only.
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
    const float* frame = nullptr;        // 4x4, row vectors
    const float* position = nullptr;     // 4 floats
    S_EFFECT_TRANSFORM* node = nullptr;  // the emitter's transform node, or null
};

// Runs the list forward, pair 0 first; nothing without a spawner, a frame and a position.
void runSpawnCommands(const std::uint8_t* list, CParticleGroup* group, std::uint8_t* particle,
                      S_PARTICLE_SPAWNER* spawner, const float* frame, const float* position,
                      S_EFFECT_TRANSFORM* node);
// Runs the list backward, the last pair first, over a record of the group's particle size.
void runRecordCommands(const std::uint8_t* list, CParticleGroup* group, std::uint8_t* record);

// True when the list of 'available' bytes at 'list' is one the runners may read for the group
// record inside [blockBegin, blockEnd): its template lies in the block, its pairs fit, every group
// lies in 0..19 and every index in its leaf table, the attributes a leaf touches fit the particle
// record (and the template, where it reads them there), the fixed particle bytes of groups 0 and 16
// fit the record and the template, and the group fields and frame animations they read exist. Pure.
bool checkCommandList(const std::uint8_t* list, std::size_t available, const CParticleGroup* group,
                      const std::uint8_t* blockBegin, const std::uint8_t* blockEnd);

// The command groups by number.
using SpawnCommandGroup = void (*)(CParticleGroup* group, std::uint8_t* particle,
                                   const S_SPAWN_INFO& info, std::int32_t index);
using RecordCommandGroup = void (*)(CParticleGroup* group, std::uint8_t* record,
                                    std::int32_t index);
constexpr std::uint32_t kSpawnCommandGroupCount = 20;
constexpr std::uint32_t kRecordCommandGroupCount = 18;
extern const SpawnCommandGroup g_spawnCommandGroups[kSpawnCommandGroupCount];
extern const RecordCommandGroup g_recordCommandGroups[kRecordCommandGroupCount];

// Entry k: the partner attribute of attribute k, -1 for none (groups 12 to 15).
constexpr std::uint32_t kParticleAttributePairCount = 76;
extern const std::int8_t g_particleAttributePairs[kParticleAttributePairCount];

// Lookups on a weight table of 'count' floats. frameTableStart: i = trunc(count x), 0 when
// i <= 0 (NaN too), else entry min(i, count) - 1. frameTablePick: from the last entry down, the
// first k whose entry exceeds what is left of x (each smaller entry is taken off x); count - 1
// when none does.
float frameTableStart(const float* weights, std::uint32_t count, float x);
std::int32_t frameTablePick(const float* weights, std::uint32_t count, float x);

// The transform area of a particle record set up from the source record (the template), with
// 'value' in word 320 and the source's entries (count at word 328, 12 bytes each from 332).
void initParticleTransform(std::uint8_t* record, const std::uint8_t* source, std::uint32_t value);
// out's bytes (blue, green, red, alpha) := base's bytes times the spawner's colour programs,
// each product clamped to 0..255 and truncated (NaN: 0).
void spawnColour(std::uint8_t* out, const std::uint8_t* base, const S_SPAWN_INFO& info);
// The spawner's initial rotation into the orientation (when it is its own attribute) and,
// through the birth frame, the birth position and the node, into the world matrix.
void spawnOrientation(CParticleGroup* group, std::uint8_t* particle, const S_SPAWN_INFO& info);
// Transposed 3x3, fourth column (0, 0, 0, 1), fourth row -(m's row 3 x the transposed 3x3).
// out may be m. Returns out.
float* rigidInverse(float* out, const float* m);
// Groups 12 to 15 of both runners: attribute 'index' and its partner in the pair table, one
// copied over the other (toPartner: the partner is written), 'bytes' of them or, with 'invert',
// the rigid inverse of the 4x4. Nothing when either is absent or 'index' has no partner.
void copyPartnerAttribute(const CParticleGroup* group, std::uint8_t* record, std::int32_t index,
                          std::uint32_t bytes, bool invert, bool toPartner);

}  // namespace mgfx
