// Writers of the value-curve, falloff and scalar-field records of particle-system blocks, as
// little-endian bytes to place with ParticleBlockWriter.
//
// Every record opens with size, kind and an 8-byte runtime slot (a curve's unread word and begun
// flag; a falloff's or field's bound row), then its kind's words from byte 16. A curve has
// p0..p3 (kinds 0 to 2, 32 bytes) or p0..p6 (44 bytes); a falloff radius and width (24 bytes) or
// (kind 5) a program record at byte 16; a combinator field a child count and self-relative child
// references from byte 20; point, axis, plane and time fields their words and an embedded
// falloff at 64, 128, 128 and 32. Sizes, kinds, counts, references and the nested falloff can
// be written wrong on request. Pure bytes: nothing here includes the graphics library. Functions
// keep no state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "testing/particle_block_writer.h"

namespace z64test {

constexpr std::uint32_t kCurveRecordKinds = 12;
constexpr std::uint32_t kFalloffRecordKinds = 6;
constexpr std::uint32_t kFieldRecordKinds = 8;
constexpr std::size_t kFieldRecordChildrenAt = 20;

// 32 for kinds 0 to 2, 44 otherwise (a kind outside the table included).
std::uint32_t curveRecordSize(std::uint32_t kind);

struct CurveRecord {
    std::uint32_t kind = 0;
    std::array<float, 7> p{};  // kinds 0 to 2 write p0..p3
    std::uint32_t begun = 0;
    std::uint32_t unused = 0;
    std::optional<std::uint32_t> size;         // written instead of the record's length
    std::optional<std::uint32_t> recordBytes;  // the record's length (default the kind's size)
};
std::vector<std::uint8_t> curveRecord(const CurveRecord& record);
std::size_t placeCurve(ParticleBlockWriter& block, const CurveRecord& record);

struct FalloffRecord {
    std::uint32_t kind = 0;
    float radius = 0.0f;
    float width = 0.0f;
    // Kind 5: the scalar program's words, written as a program record at byte 16 (its size word
    // covers its 12-byte head and the words, or programSize when given).
    std::vector<std::uint32_t> program;
    std::optional<std::uint32_t> programSize;
    std::uint64_t operationWord = 0;
    std::optional<std::uint32_t> size;
    std::optional<std::uint32_t> recordBytes;
};
std::vector<std::uint8_t> falloffRecord(const FalloffRecord& record);

using FieldMatrix = std::array<float, 16>;
FieldMatrix fieldIdentityMatrix();

struct FieldRecord {
    std::uint32_t kind = 4;
    std::uint64_t operationWord = 0;
    // Combinators: the child count word (default: the number of references) and the raw
    // references (placeFieldTree writes them for the tree's children).
    std::optional<std::uint32_t> childCount;
    std::vector<std::int32_t> childReferences;
    // Point: the local centre and the owner offset it is attached to.
    std::array<float, 4> localCentre{};
    std::int32_t attachment = 0;
    // Axis and plane: the placement (row vectors: row 1 the direction, row 3 the point) and the
    // owner offsets of the point and the direction.
    FieldMatrix matrix = fieldIdentityMatrix();
    std::int32_t pointAttachment = 0;
    std::int32_t directionAttachment = 0;
    // Time.
    float referenceTime = 0.0f;
    // The runtime words from byte 16 (centre, direction or current value), written as given.
    std::array<float, 8> runtime{};
    FalloffRecord falloff;
    // The falloff's bytes, written instead of falloffRecord(falloff).
    std::optional<std::vector<std::uint8_t>> falloffBytes;
    std::optional<std::uint32_t> size;
    std::optional<std::uint32_t> recordBytes;
};
// Where a kind's falloff starts (64, 128, 128, 32 for kinds 4 to 7), 0 otherwise.
std::uint32_t fieldRecordFalloffAt(std::uint32_t kind);
std::vector<std::uint8_t> fieldRecord(const FieldRecord& record);

// A field and, for a combinator, its children.
struct FieldTree {
    FieldRecord record;
    std::vector<FieldTree> children;
};
// Places the tree depth first at 4-byte boundaries: each node, then its children's subtrees; a
// node with children gets one reference per child (replacing childReferences). Answers the root.
std::size_t placeFieldTree(ParticleBlockWriter& block, const FieldTree& tree);

}  // namespace z64test
