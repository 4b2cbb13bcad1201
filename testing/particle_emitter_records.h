// Writer of particle-emitter records with their transform nodes, shapes and spawner links, and a
// builder of whole particle-system blocks (groups with command lists, spawners, emitters), for
// tests, fuzz corpora and sample data.
//
// An emitter record is 400 bytes (more on request): size, flags, elapsed time, parameters and
// their initial values, rate, initial rate and carry, link and operator counts, self-relative
// links to its live shape, pristine shape, link table and attachment (the block's start), and
// its 240-byte transform node at byte 160 with zero run-time pointer slots. The shapes and the
// link table are placed behind the record, each at a 4-byte boundary. Every word can be written
// wrong through the plan's overrides. Pure bytes; functions keep no state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "testing/particle_block_writer.h"
#include "testing/particle_frame_records.h"
#include "testing/particle_group_records.h"
#include "testing/particle_shape_records.h"
#include "testing/particle_spawner_records.h"

namespace z64test {

constexpr std::size_t kEmitterRecordBytes = 400;

// Field offsets of the emitter record.
enum : std::uint32_t {
    kEmitterFlagsAt = 4,
    kEmitterElapsedAt = 8,
    kEmitterParamsAt = 12,
    kEmitterInitialParamsAt = 60,
    kEmitterRateAt = 108,
    kEmitterInitialRateAt = 112,
    kEmitterCarryAt = 116,
    kEmitterLinkCountAt = 120,
    kEmitterOperatorCountAt = 124,
    kEmitterShapeAt = 128,
    kEmitterPristineAt = 132,
    kEmitterLinkTableAt = 136,
    kEmitterOperatorTableAt = 144,
    kEmitterAttachmentAt = 148,
    kEmitterNodeAt = 160,
};
// Offsets inside the transform node.
enum : std::uint32_t {
    kNodeUseCountAt = 8,
    kNodeDistanceAt = 12,
    kNodeMatrixAt = 16,
    kNodeInverseAt = 80,
    kNodeVelocityAt = 144,
    kNodeSource1At = 208,
    kNodeSource2At = 216,
    kNodeSource1SlotAt = 224,
};
// Emitter flags.
enum : std::uint32_t {
    kEmitterRatePerUpdate = 0,
    kEmitterRatePerSecond = 1,
    kEmitterRatePerMeasure = 2,
    kEmitterEnabled = 1u << 4,
    kEmitterAttachmentScale = 1u << 5,
    kEmitterSubFrame = 1u << 6,
    kEmitterShapeFrame = 1u << 7,
    kEmitterAddFrameTime = 1u << 8,
};

using NodeMatrix = std::array<float, 16>;

// The emitter's node: the transform node writer's fields, then the matrices it starts with.
struct EmitterNodePlan {
    TransformNodePlan node;
    std::uint32_t useCount = 0;
    NodeMatrix matrix = shapeIdentityMatrix();
    NodeMatrix inverse = shapeIdentityMatrix();
    NodeMatrix velocity{};
    // Wrong on request: the two pointer slots (zero in a valid file).
    std::uint64_t sourceWords[2] = {0, 0};
};
std::vector<std::uint8_t> emitterNodeRecord(const EmitterNodePlan& plan);

struct ParticleEmitterPlan {
    std::uint32_t flags = kEmitterRatePerSecond | kEmitterEnabled;
    float elapsed = 0.0f;
    std::array<float, 12> params = filledParams(1.0f);
    std::array<float, 12> initialParams = filledParams(1.0f);
    float rate = 0.0f;
    float initialRate = 0.0f;
    float carry = 0.0f;
    EmissionShapeRecord shape{.kind = 10};
    std::optional<EmissionShapeRecord> pristine;
    // Indices into the spawner records the placement is given, in link order.
    std::vector<std::size_t> links;
    bool attached = false;
    // Attribute operator records, placed behind the record with their table.
    std::vector<std::vector<std::uint8_t>> operators;
    EmitterNodePlan node;
    std::uint32_t recordBytes = kEmitterRecordBytes;

    // Wrong on request: raw words written over what the writer would write.
    std::optional<std::uint32_t> size;
    std::optional<std::uint32_t> linkCount;
    std::optional<std::uint32_t> operatorCount;
    std::optional<std::int32_t> shapeLink;
    std::optional<std::int32_t> pristineLink;
    std::optional<std::int32_t> linkTableLink;
    std::optional<std::int32_t> attachmentLink;
    // Raw link table entries (by link index), written over the links.
    std::vector<std::pair<std::size_t, std::int32_t>> linkEntries;
    // Written last (offset in the record, word).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> recordWords;

    static std::array<float, 12> filledParams(float v) {
        std::array<float, 12> a{};
        a.fill(v);
        return a;
    }
};

struct PlacedParticleEmitter {
    std::size_t record = 0;
    std::size_t shape = 0;
    std::size_t pristine = 0;   // 0: none
    std::size_t linkTable = 0;  // 0: none
    std::vector<std::size_t> operators;
    std::size_t operatorTable = 0;  // 0: none
};

// Appends the record, then its shapes and link table. spawners are the spawner records' offsets
// the plan's links index; system is the block's start (the attachment).
PlacedParticleEmitter placeParticleEmitter(ParticleBlockWriter& writer,
                                           const ParticleEmitterPlan& plan,
                                           const std::vector<std::size_t>& spawners,
                                           std::size_t system = 0);

// A whole block: forces, groups (each with an optional command list in place of the empty one),
// spawners targeting groups by index, emitters linking spawners by index.
struct ParticleSpawnerEntry {
    ParticleSpawnerPlan plan;
    std::size_t group = 0;
};
struct ParticleBlockPlan {
    ParticleSystemPlan system;
    std::vector<ParticleGroupPlan> groups;
    // Per group index; a group without an entry (or with nullopt) keeps the empty list.
    std::vector<std::optional<std::vector<ParticleCommandPair>>> commands;
    std::vector<ParticleSpawnerEntry> spawners;
    std::vector<ParticleEmitterPlan> emitters;
    // Root force records (particle_force_records.h), placed first when there are any.
    std::vector<std::vector<std::uint8_t>> forces;
};
struct BuiltParticleBlock {
    std::vector<std::uint8_t> bytes;
    std::vector<PlacedParticleGroup> groups;
    std::vector<std::size_t> commandLists;  // per group, 0: the writer's empty list
    std::vector<PlacedParticleSpawner> spawners;
    std::vector<PlacedParticleEmitter> emitters;
    std::vector<std::size_t> forces;
};
BuiltParticleBlock buildParticleBlock(const ParticleBlockPlan& plan);

// The emitting block of the fuzz corpora: a kind-0 sprite group of 'records' particles (age,
// lifetime, position, seed index; it ages them and lets them die) fed by one spawner from one
// emitter of 30 particles a second on a sphere shell, with sub-frame placement and attached to
// the block when asked.
ParticleBlockPlan emittingCorpusPlan(std::uint32_t records, bool attached);

}  // namespace z64test
