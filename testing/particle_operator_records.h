// Writer of particle attribute-operator records as the bytes they have inside a particle-system
// block, for tests, fuzz corpora and sample data.
//
// A record opens with size, kind, out and the begun flag (0 in a file), then its family's words
// from byte 16: curve kinds (0..3, 9..12) in, life, scale and period, then an embedded value
// curve at 32; program kinds (4, 6, 17..20, 26) a program record at 16 whose first program word
// lies at 28; key kinds (5, 14..16) in, scale, period, the key count and {time, value} pairs from
// 32; nested kinds (7, 8, 13, 21..25, 28) a whole nested record at 16; kind 27 its owner word at
// 16. The size word covers the record unless the plan says otherwise; kinds, offsets, counts,
// sizes and the nested record can all be written wrong on request. Pure bytes: nothing here
// includes the graphics library. Functions keep no state.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "testing/particle_curve_records.h"

namespace z64test {

constexpr std::uint32_t kOperatorRecordKinds = 29;
constexpr std::uint32_t kOperatorRecordHeadBytes = 16;

enum class OperatorRecordFamily { Curve, Program, Keys, Nested, Owner };
// The family a kind's words follow (a kind outside 0..28: Nested, written as a bare head).
OperatorRecordFamily operatorRecordFamily(std::uint32_t kind);

struct OperatorKey {
    float time = 0.0f;
    float value = 0.0f;
};

struct OperatorRecord {
    std::uint32_t kind = 0;
    std::int32_t out = 0;
    std::uint32_t begun = 0;
    // Curve kinds: in (source), life and scale (destination), period and the curve. Key kinds:
    // in, scale and period at their own places.
    std::int32_t in = 0;
    std::int32_t life = 0;
    std::int32_t scale = 0;
    float period = 1.0f;
    CurveRecord curve;
    // Program kinds: the program's words (effect_program_writer.h), as a program record.
    std::vector<std::uint32_t> program;
    std::optional<std::uint32_t> programSize;
    // Key kinds.
    std::vector<OperatorKey> keys;
    std::optional<std::uint32_t> keyCount;
    // Nested kinds: the nested record (its first element), or raw bytes in its place.
    std::vector<OperatorRecord> nested;
    std::optional<std::vector<std::uint8_t>> nestedBytes;
    // Kind 27.
    std::uint32_t owner = 0;
    // Wrong on request: the size word, and the record's length in bytes.
    std::optional<std::uint32_t> size;
    std::optional<std::uint32_t> recordBytes;
};
std::vector<std::uint8_t> operatorRecord(const OperatorRecord& record);

// Shorthands of well-formed records.
// Kind 0..3 or 9..12: out = curve(in) with a linear ramp base + amp clamp01(k t + o).
OperatorRecord curveOperator(std::uint32_t kind, std::int32_t out, std::int32_t in, float base,
                             float amplitude, float slope, float offset = 0.0f);
// Kind 5, 14, 15 or 16 over the keys.
OperatorRecord keyOperator(std::uint32_t kind, std::int32_t out, std::int32_t in,
                           std::vector<OperatorKey> keys, float period = 1.0f);
// A program kind with its program words.
OperatorRecord programOperator(std::uint32_t kind, std::int32_t out,
                               std::vector<std::uint32_t> program);
// A nested kind around 'inner'.
OperatorRecord nestedOperator(std::uint32_t kind, std::int32_t out, OperatorRecord inner);

}  // namespace z64test
