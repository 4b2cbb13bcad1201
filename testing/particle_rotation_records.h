// Writer of particle rotation modules and torque terms, for tests, fuzz corpora and sample data.
//
// Records share the module head: u32 size, u32 kind, eight bytes of bound row (written zero), a
// word not read, then the kind's words from byte 16. A child rotation module sits at byte 16, a
// vector source or an inner torque term at 32, a program record at 16; term tables are
// self-relative entries to records appended behind the record's own words (the size word covers
// the record's words and what is embedded, not what is appended). Every kind, count, size word
// and entry can be written wrong through the plan's overrides; the layout stays the plan kind's.
// Records that reference block forces keep their links (ParticleLinkedRecord). Pure bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "testing/particle_block_writer.h"

namespace z64test {

constexpr std::uint32_t kRotationModuleKinds = 19;
constexpr std::uint32_t kTorqueTermKinds = 12;
constexpr std::uint32_t kRotationHeadBytes = 16;

// Raw words over what the writer writes, for faults.
struct RotationRecordFaults {
    std::optional<std::uint32_t> kindWord;                      // written in place of the kind
    std::optional<std::uint32_t> size;                          // the size word
    std::optional<std::uint32_t> count;                         // a table's count word
    std::vector<std::pair<std::size_t, std::int32_t>> entries;  // (index, raw entry value)
};

struct TorqueTermPlan {
    std::uint32_t kind = 0;
    // At 16: kinds 0, 1 the constant c; 2, 4 the gains g and g_w; 5, 9, 11 the vector k.
    std::array<float, 4> vector{};
    // Kind 7.
    std::uint32_t octaves = 1;
    float frequency = 1.0f;
    float amplitude = 1.0f;
    // Kind 8: a program record (12-byte head) at 16.
    std::vector<std::uint8_t> program;
    // Kinds 3, 4, 5, 6 and 11: the vector source at 32.
    ParticleLinkedRecord source;
    // Kind 9: acceleration terms appended, count at 32, entries from 36.
    std::vector<ParticleLinkedRecord> accelerationTerms;
    // Kind 10: the particle float offset at 16 and the inner term at 32.
    std::int32_t particleFloat = -1;
    ParticleLinkedRecord inner;
    RotationRecordFaults faults;
};
ParticleLinkedRecord torqueTermRecord(const TorqueTermPlan& plan);

struct ParticleRotationPlan {
    std::uint32_t kind = 0;
    // Kinds 1 and 13: torque terms appended, count at 16, entries from 20.
    std::vector<ParticleLinkedRecord> terms;
    // Kinds 2 and 14: the particle float offset at 16.
    std::int32_t particleFloat = -1;
    // Kinds 3 and 15: the axis at 16.
    std::array<float, 3> axis{0.0f, 1.0f, 0.0f};
    // Kinds 2, 3, 14 and 15: the vector source at 32.
    ParticleLinkedRecord source;
    // Kinds 4 (vector) and 5 (matrix): a program record at 16.
    std::vector<std::uint8_t> program;
    // Kinds 6 and 7: the row indices i, j, k at 16, 17, 18.
    std::array<std::uint8_t, 3> rows{0, 1, 2};
    // Kinds 8 to 12 and 16 to 18: the child module at 16.
    ParticleLinkedRecord child;
    RotationRecordFaults faults;
};
ParticleLinkedRecord particleRotationRecord(const ParticleRotationPlan& plan);

}  // namespace z64test
