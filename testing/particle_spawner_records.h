// Writer of particle-spawner records inside a particle-system block, with their program records
// and emission shapes, for tests, fuzz corpora and sample data.
//
// A spawner record is 160 bytes: flags, the picked-value bases and ranges, a self-relative link
// to its target group, program references (each to a program record: a 12-byte head, size in
// bytes first, then the program's words), shape references (each to an emission shape), the
// link to its block's start and the inheritance factor. Run-time bytes 124..159 are written
// zero. The programs and shapes a plan names are placed behind the record, each at a 4-byte
// boundary. Every word can be written wrong through the plan's overrides. Pure bytes; functions
// keep no state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "testing/particle_block_writer.h"
#include "testing/particle_shape_records.h"

namespace z64test {

constexpr std::size_t kSpawnerRecordBytes = 160;
constexpr std::size_t kProgramRecordHeadBytes = 12;

// Field offsets of the record.
enum : std::uint32_t {
    kSpawnerFlagsAt = 4,
    kSpawnerBaseValueAt = 8,
    kSpawnerValueRangeAt = 12,
    kSpawnerBaseValue2At = 16,
    kSpawnerValueRange2At = 20,
    kSpawnerBaseValue3At = 24,
    kSpawnerValueRange3At = 28,
    kSpawnerTargetAt = 32,
    kSpawnerCountProgramAt = 36,
    kSpawnerMatrixProgramAt = 40,
    kSpawnerVelocityShapeAt = 44,
    kSpawnerRotationAxisShapeAt = 48,
    kSpawnerRotationAngleProgramAt = 52,
    kSpawnerSpinAxisShapeAt = 56,
    kSpawnerSpinSpeedProgramAt = 60,
    kSpawnerValueProgramsAt = 64,  // eleven programs: 64 .. 104
    kSpawnerSystemAt = 108,
    kSpawnerInheritFactorAt = 112,
    kSpawnerContextAt = 144,
};
constexpr std::size_t kSpawnerValueProgramCount = 11;

// Program words: a list of 32-bit words as the program stream holds them.
using ProgramWords = std::vector<std::uint32_t>;

// The words of a scalar program that answers a constant (scalar opcode 0 and the float).
ProgramWords constantScalarProgram(float value);
// A program record: the head (its size in bytes, two zero words), then the words.
std::vector<std::uint8_t> effectProgramRecord(const ProgramWords& words);

struct ParticleSpawnerPlan {
    std::uint32_t flags = 0;  // bits 0..3 orientation mode, bit 4 inherit velocity
    std::int32_t baseValue = 0;
    std::int32_t valueRange = 0;
    std::int32_t baseValue2 = 0;
    std::int32_t valueRange2 = 0;
    std::int32_t baseValue3 = 0;
    std::int32_t valueRange3 = 0;
    float inheritFactor = 0.0f;

    // Programs (empty: the reference is 0). The count program defaults to one particle.
    ProgramWords countProgram = constantScalarProgram(1.0f);
    ProgramWords matrixProgram;
    ProgramWords rotationAngleProgram;
    ProgramWords spinSpeedProgram;
    // The value programs at 64 .. 104: attributes 28, 4, 29, the size scale, 30, 31, 32, 36..39.
    std::array<ProgramWords, kSpawnerValueProgramCount> valuePrograms;

    std::optional<EmissionShapeRecord> velocityShape;
    std::optional<EmissionShapeRecord> rotationAxisShape;
    std::optional<EmissionShapeRecord> spinAxisShape;

    // Wrong on request: raw words written over the record last (offset in the record, word).
    std::optional<std::int32_t> targetLink;
    std::optional<std::int32_t> systemLink;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> recordWords;
};

struct PlacedParticleSpawner {
    std::size_t record = 0;
    // Where each reference field's program record or shape was placed (field, offset).
    std::vector<std::pair<std::uint32_t, std::size_t>> references;

    // The offset placed for a reference field, or 0 when none.
    std::size_t at(std::uint32_t field) const;
};

// Appends the record and then its programs and shapes. targetGroup is the group record's offset
// in the block and system the block's start (0 unless the block is embedded in a larger buffer).
PlacedParticleSpawner placeParticleSpawner(ParticleBlockWriter& writer,
                                           const ParticleSpawnerPlan& plan, std::size_t targetGroup,
                                           std::size_t system = 0);

}  // namespace z64test
