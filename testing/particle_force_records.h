// Writer of particle-force records, as little-endian bytes to place with ParticleBlockWriter.
//
// A force record: size, kind (0..19; 10..19 weighted), prepared, a word not read, age, operator
// count and self-relative table, weight field reference, then the kind's values with their
// initial copies (the same values; recordFloats writes different ones). A group (kinds 0 and 10)
// holds its transform and attachment references, the transform-locked word, the child count and
// the children's self-relative entries. Everything a record reaches is written inside its own
// bytes behind its values: the operator table and records, the weight field tree, the transform
// node and (groups) the child records, each at a 4-byte boundary; the size word covers them all.
// An attachment refers to the block's start, so the record is written for the offset it will be
// placed at. Every kind, count, reference and child entry can be written wrong through the plan.
// Pure bytes: nothing here includes the graphics library. Functions keep no state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "testing/particle_block_writer.h"
#include "testing/particle_curve_records.h"
#include "testing/particle_emitter_records.h"

namespace z64test {

enum : std::uint32_t {
    kForceSizeAt = 0,
    kForceKindAt = 4,
    kForcePreparedAt = 8,
    kForceAgeAt = 16,
    kForceOperatorCountAt = 20,
    kForceOperatorTableAt = 24,
    kForceWeightAt = 28,
    kForceValuesAt = 32,
    // Groups.
    kForceTransformAt = 32,
    kForceAttachmentAt = 36,
    kForceLockedAt = 40,
    kForceChildCountAt = 44,
    kForceChildrenAt = 48,
};

// The bytes of a kind's head and values (a group's without its entries); 32 outside the table.
std::uint32_t forceRecordValueBytes(std::uint32_t kind);

struct ParticleForcePlan {
    std::uint32_t kind = 1;
    float age = 0.0f;
    // The values of the kinds that have them; the initial copies get the same.
    std::array<float, 4> vector{};  // constant
    std::array<float, 4> centre{};
    std::array<float, 4> axis{0.0f, 0.0f, 1.0f, 0.0f};
    std::array<float, 4> moment{};
    float radius = 1.0f;    // r (point, dipole) or q (line kinds, vortex, swirl)
    float strength = 1.0f;  // k, or the swirl strength ks
    float radial = 0.0f;    // swirl kr
    float axial = 0.0f;     // swirl ka
    std::array<float, 3> scales{1.0f, 1.0f, 1.0f};
    std::array<float, 4> offsets{};
    float amplitude = 1.0f;
    float timeScale = 1.0f;
    std::uint32_t octaves = 1;
    std::uint32_t mask = 0xF;
    // Attribute operator records, written behind the values with their table.
    std::vector<std::vector<std::uint8_t>> operators;
    std::optional<FieldTree> weight;
    // Groups: a transform node, the attachment to the block, the lock and the children.
    std::optional<EmitterNodePlan> transform;
    bool attached = false;
    std::uint32_t transformLocked = 0;
    std::vector<ParticleForcePlan> children;

    // Wrong on request: raw words written over what the writer would write.
    std::optional<std::uint32_t> kindWord;
    std::optional<std::uint32_t> size;
    std::optional<std::uint32_t> operatorCount;
    std::optional<std::uint32_t> childCount;
    std::optional<std::int32_t> operatorTableLink;
    std::optional<std::int32_t> weightLink;
    std::optional<std::int32_t> transformLink;
    std::optional<std::int32_t> attachmentLink;
    // Raw child entries (by child index, the offset counted from the entry).
    std::vector<std::pair<std::size_t, std::int32_t>> childEntries;
    // Zero bytes at the record's end, inside its size.
    std::size_t tailBytes = 0;
    // Written last (offset in the record, value).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> recordWords;
    std::vector<std::pair<std::uint32_t, float>> recordFloats;
};

// Where the writer put what a record reaches, as offsets in the record (0: none).
struct ParticleForceLayout {
    std::size_t operatorTable = 0;
    std::vector<std::size_t> operators;
    std::size_t weight = 0;
    std::size_t transform = 0;
    std::vector<std::size_t> children;
};
// The record, for placing at byte 'at' of the block (the attachment's target is the block's
// start).
std::vector<std::uint8_t> particleForceRecord(const ParticleForcePlan& plan,
                                              std::size_t at = kParticleSystemHeadBytes,
                                              ParticleForceLayout* layout = nullptr);
// Appends the record at the next 4-byte boundary; answers its offset.
std::size_t placeParticleForce(ParticleBlockWriter& writer, const ParticleForcePlan& plan,
                               ParticleForceLayout* layout = nullptr);

// A group of kind 0 around the children, with no transform.
ParticleForcePlan particleForceGroup(std::vector<ParticleForcePlan> children);

}  // namespace z64test
