// Writer of nested particle groups (kinds 3 and 8) inside a particle-system block, with their
// emitters, spawners, child groups and forces, for tests, fuzz corpora and sample data, and the
// sample fireworks effect's block.
//
// A nested group is a group plan of kind 3 (572-byte record) or 8 (584) whose kind records are
// placed behind it: its child groups (any plans, nested ones through nestedGroupPlan again),
// its spawners (each targeting one child), its emitters (particle_nested_emitter_records.h,
// their generators naming its spawners), its forces, each list with its table, the counts at
// 536..548 and the tables linked at 552..564; kind 8's texture animation linked at 580. Every
// count, link and child entry can be written wrong on request. Pure bytes; functions keep no
// state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "testing/particle_group_records.h"
#include "testing/particle_nested_emitter_records.h"
#include "testing/particle_spawner_records.h"

namespace z64test {

// Kind 3's particle: the world matrix at 32, the source record at 96 (224 bytes), the age at
// 320 (the source is set up while it is 0), the lifetime at 324, the rate slot count at 328 and
// a 12-byte slot per emitter from 332 (initial rate, rate, carry).
enum : std::int32_t {
    kNested3WorldAt = 32,
    kNested3PositionAt = 80,  // the world matrix's row 3
    kNested3SourceAt = 96,
    kNested3AgeAt = 320,
    kNested3LifetimeAt = 324,
    kNested3SlotCountAt = 328,
    kNested3SlotsAt = 332,
};
// Kind 8's particle: the draw header at 32 (colour at 48, width at 52), the world matrix at 64,
// the frame state at 128 (its age at 140, the particle's age), the source record at 144 and the
// one rate slot at 368.
enum : std::int32_t {
    kNested8ColourAt = 48,
    kNested8WorldAt = 64,
    kNested8PositionAt = 112,
    kNested8FrameStateAt = 128,
    kNested8LifetimeAt = 136,
    kNested8AgeAt = 140,
    kNested8SourceAt = 144,
    kNested8SlotAt = 368,
};
constexpr std::uint32_t kNested3LeastParticleBytes = 332;
constexpr std::uint32_t kNested8LeastParticleBytes = 380;
// The source record: state (i16) at 4, reference count (i32) at 8, matrix at 16, inverse at
// 80, motion matrix at 144.
enum : std::uint32_t {
    kNestedSourceStateAt = 4,
    kNestedSourceRefsAt = 8,
    kNestedSourceMatrixAt = 16,
    kNestedSourceMotionAt = 144,
};
// The nested layout's fields (from the group record).
enum : std::uint32_t {
    kNestedGroupDrawFlagsAt = 524,
    kNestedGroupCountsAt = 536,  // emitters, spawners, children, forces
    kNestedGroupTablesAt = 552,
    kNestedGroupTextureAnimationAt = 580,
};
// Draw flag bit 5: finished particles are killed.
constexpr std::uint8_t kNestedKillFinishedFlag = 1u << 5;

struct NestedSpawnerEntry {
    ParticleSpawnerPlan plan;
    std::size_t child = 0;  // the child group it targets
};

// Where the lists went (offsets in the block), when the plan asks for it.
struct PlacedNestedLists {
    std::size_t record = 0;
    std::vector<std::size_t> children;
    std::vector<PlacedParticleSpawner> spawners;
    std::vector<PlacedNestedEmitter> emitters;
    std::vector<std::size_t> forces;
    std::size_t textureAnimation = 0;  // 0: none
};

struct NestedGroupPlan {
    // The group as any other; the writer sets its kind (3 unless 8 is given here) and its kind
    // records. Its particle size is at least the kind's least (kind 3: 332 and 12 per emitter).
    ParticleGroupPlan group;
    std::uint32_t kind = 3;
    std::vector<ParticleGroupPlan> children;
    std::vector<NestedSpawnerEntry> spawners;
    std::vector<NestedEmitterPlan> emitters;
    // Force records (particle_force_records.h).
    std::vector<std::vector<std::uint8_t>> forces;
    // Kind 8: the texture animation (particle_frame_records.h), linked at 580 when not empty.
    std::vector<std::uint8_t> textureAnimation;
    // The template's rate slots (initial rate and rate): kind 3 one per entry from 332 with
    // their count at 328, kind 8 the first at 368. A particle's slots start from them.
    std::vector<float> slotRates;
    // Filled with the placed offsets when given (it must outlive the block's building).
    PlacedNestedLists* placed = nullptr;

    // Wrong on request: raw counts at 536.. and table links at 552.. (emitters, spawners,
    // children, forces), raw child table entries (by index), and child entries that lead back
    // to the group itself.
    std::optional<std::uint32_t> counts[4];
    std::optional<std::int32_t> tableLinks[4];
    std::vector<std::pair<std::size_t, std::int32_t>> childEntries;
    std::vector<std::size_t> childEntriesToSelf;
    std::optional<std::int32_t> textureAnimationLink;
};

// The group plan that places the nested group and its lists.
ParticleGroupPlan nestedGroupPlan(const NestedGroupPlan& plan);

// The sample effect 004 (nested fireworks), one block: a point launching two rockets a second;
// each rocket is a kind-3 particle that climbs, slows under gravity and burns out after 1.2
// seconds while its emitter sprays 40 kind-0 sparks a second from it. The sparks fall and fade,
// and die with their rocket. The kind-8 variant beside them: one comet at a time, launched by
// the same point, arcs over for two seconds dropping 20 tail links a second, a kind-9 chain
// that its head leads.
std::vector<std::uint8_t> sampleFireworksBlock();

}  // namespace z64test
