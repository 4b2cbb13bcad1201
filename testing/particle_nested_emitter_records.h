// Writer of the emitter records of nested particle groups (kinds 3 and 8), with their emission
// shapes and generator tables, for tests, fuzz corpora and sample data.
//
// A record is 40 bytes: size, flags, generator count, rate slot index, self-relative links to its
// shape (byte 16), its generator table (20: one self-relative entry per generator, each naming a
// spawner of the nested group) and the nested group that holds it (28), and the owner pointer
// slot (32..39, zero in a valid file). The shape and the table are placed behind the record, each
// at a 4-byte boundary. Every word can be written wrong through the plan's overrides. Pure bytes;
// functions keep no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "testing/particle_block_writer.h"
#include "testing/particle_shape_records.h"

namespace z64test {

constexpr std::size_t kNestedEmitterRecordBytes = 40;

// Field offsets of the record.
enum : std::uint32_t {
    kNestedEmitterFlagsAt = 4,
    kNestedEmitterGeneratorCountAt = 8,
    kNestedEmitterRateSlotAt = 12,
    kNestedEmitterShapeAt = 16,
    kNestedEmitterGeneratorTableAt = 20,
    kNestedEmitterGroupAt = 28,
    kNestedEmitterOwnerAt = 32,
};
// Emitter flags.
enum : std::uint32_t {
    kNestedEmitterRatePerStep = 0,
    kNestedEmitterRatePerSecond = 1,
    kNestedEmitterRatePerMeasure = 2,  // rate x dt x the shape's measure
    kNestedEmitterRestarted = 1u << 3,
    kNestedEmitterFade = 1u << 5,        // count x the effect's fade factor
    kNestedEmitterSpread = 1u << 6,      // spread the spawns over the frame interval
    kNestedEmitterShapeFrame = 1u << 7,  // the shape's matrix with unit axes, else identity
    kNestedEmitterFrameTime = 1u << 8,   // pass the frame time on
    kNestedEmitterKind8Owner = 1u << 9,  // the owner is a kind-8 particle
};
// The owner particle's places (kind 3 / kind 8): rate slots of 12 bytes (a word, the rate, the
// carry), the motion matrix (16 floats) and the source record.
enum : std::uint32_t {
    kNestedRateSlotBytes = 12,
    kNestedRateSlots3At = 332,
    kNestedRateSlot8At = 368,
    kNestedMotionMatrix3At = 240,
    kNestedMotionMatrix8At = 288,
    kNestedSourceRecord3At = 96,
    kNestedSourceRecord8At = 144,
};

struct NestedEmitterPlan {
    std::uint32_t flags = kNestedEmitterRatePerSecond;
    std::uint32_t rateSlot = 0;
    EmissionShapeRecord shape{.kind = 10};
    // Indices into the spawner records the placement is given, in table order.
    std::vector<std::size_t> generators;
    // Bytes reserved for the record (at least 40).
    std::uint32_t recordBytes = kNestedEmitterRecordBytes;

    // Wrong on request: raw words written over what the writer would write.
    std::optional<std::uint32_t> size;
    std::optional<std::uint32_t> generatorCount;
    std::optional<std::int32_t> shapeLink;
    std::optional<std::int32_t> generatorTableLink;
    std::optional<std::int32_t> groupLink;
    // Raw generator table entries (by generator index), written over the links.
    std::vector<std::pair<std::size_t, std::int32_t>> generatorEntries;
    // The owner pointer slot at 32..39 (zero in a valid file).
    std::uint64_t ownerWord = 0;
    // Written last (offset in the record, word).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> recordWords;
};

struct PlacedNestedEmitter {
    std::size_t record = 0;
    std::size_t shape = 0;
    std::size_t generatorTable = 0;  // 0: none
};

// Appends the record, then its shape and generator table. spawners are the offsets of the
// spawner records the plan's generators index (an index past them links to the block's start);
// group is the offset of the nested group record that holds the emitter.
PlacedNestedEmitter placeNestedEmitter(ParticleBlockWriter& writer, const NestedEmitterPlan& plan,
                                       const std::vector<std::size_t>& spawners, std::size_t group);

// The emitters of one nested group: each placed as above, then a table of self-relative entries
// locating them, in order (the group's table at its byte 552). Answers the table's offset (0 for
// no emitters) and, in 'placed', each emitter's places.
std::size_t placeNestedEmitterTable(ParticleBlockWriter& writer,
                                    const std::vector<NestedEmitterPlan>& plans,
                                    const std::vector<std::size_t>& spawners, std::size_t group,
                                    std::vector<PlacedNestedEmitter>* placed = nullptr);

}  // namespace z64test
