// Writer of particle-motion records and acceleration terms, for tests, fuzz corpora and sample
// data.
//
// A record is size, kind, the row words (zero), a word not read, then the kind's words from byte
// 16. A physics motion (kind 0) holds its term count and entries at 16 and 20 and its terms
// appended behind them inside the record, each entry self-relative; the wrappers embed their
// inner motion at 16 (kind 9: at 32, with its rotation module appended and linked at 16); the
// source and program kinds embed a vector source (particle_source_records.h) or a program record
// (effect_program_writer.h) at 16. Force links of embedded sources are kept, so that placing the
// record links them to the block's forces. The size word covers everything appended. Kinds,
// sizes, counts, entries and links can be written wrong through the plans. Pure bytes;
// functions keep no state.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "testing/particle_block_writer.h"

namespace z64test {

constexpr std::uint32_t kMotionWriterKinds = 11;
constexpr std::uint32_t kAccelerationTermWriterKinds = 17;

struct AccelerationTermPlan {
    std::uint32_t kind = 0;
    // The floats from 16: kinds 0 and 1 the vector; 12 and 13 c; 14 and 16 kx, ky, kz; kind 9
    // the frequency in values[1] and the strength in values[2], behind the octave count.
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::uint32_t octaves = 1;
    // Kinds 3..8 and 11 (at 16), 13 and 16 (at 32); empty: a kind-13 source of slot 0.
    ParticleLinkedRecord source;
    // Kind 15: the program record at 16 (exprProgramRecord); empty: the vector constant zero.
    std::vector<std::uint8_t> program;

    // Wrong on request.
    std::optional<std::uint32_t> size;  // the size word (the record keeps its own length)
};
ParticleLinkedRecord accelerationTermRecord(const AccelerationTermPlan& plan);

struct ParticleMotionPlan {
    std::uint32_t kind = 3;
    // Kind 0: the terms, appended in order behind the entries.
    std::vector<ParticleLinkedRecord> terms;
    // Kind 1: the source at 16 (empty: a kind-13 source of slot 0). Kinds 5..8 and 10: the inner
    // motion at 16; kind 9: at 32 (empty: a static motion).
    ParticleLinkedRecord embedded;
    // Kind 9: the rotation module, appended and linked at 16 (empty: a kind-0 module).
    ParticleLinkedRecord rotation;
    // Kinds 2 and 4: the program record at 16 (empty: the vector constant zero).
    std::vector<std::uint8_t> program;

    // Wrong on request.
    std::optional<std::uint32_t> size;                               // the size word
    std::optional<std::uint32_t> termCount;                          // the word at 16 of kind 0
    std::vector<std::pair<std::uint32_t, std::int32_t>> entryWords;  // (entry, raw word)
    std::optional<std::int32_t> rotationLink;                        // the word at 16 of kind 9
};
ParticleLinkedRecord particleMotionRecord(const ParticleMotionPlan& plan);

// A particle record holding every attribute the motions and terms use, behind the sprite
// layout's fixed fields: the field table entries (omitting the ids in 'omit').
constexpr std::int32_t kMotionAttrAge = 112;          // 3
constexpr std::int32_t kMotionAttrWorld = 128;        // 6
constexpr std::int32_t kMotionAttrOrientation = 144;  // 7
constexpr std::int32_t kMotionAttrInverse = 208;      // 8
constexpr std::int32_t kMotionAttrLocal = 272;        // 9
constexpr std::int32_t kMotionAttrVelocity = 288;     // 10
constexpr std::int32_t kMotionAttrPlacement = 304;    // 12
constexpr std::int32_t kMotionAttrNode = 368;         // 27 (a pointer)
constexpr std::int32_t kMotionAttrMass = 376;         // 28
constexpr std::int32_t kMotionAttrDrag = 380;         // 29
constexpr std::int32_t kMotionAttrStrength = 384;     // 30
constexpr std::int32_t kMotionAttrSizeOut0 = 388;     // 33
constexpr std::int32_t kMotionAttrSizeOut1 = 392;     // 34
constexpr std::int32_t kMotionAttrSizeFactor0 = 396;  // 61
constexpr std::int32_t kMotionAttrSizeFactor1 = 400;  // 62
constexpr std::uint32_t kMotionParticleBytes = 416;
std::vector<std::pair<std::uint32_t, std::int32_t>> motionParticleFields(
    const std::vector<std::uint32_t>& omit = {});

// Shorthands: a motion of kind 'kind' around 'inner' (kinds 5..10), and physics over 'terms'.
ParticleLinkedRecord wrappedMotionRecord(std::uint32_t kind, const ParticleLinkedRecord& inner);
ParticleLinkedRecord physicsMotionRecord(const std::vector<ParticleLinkedRecord>& terms);

}  // namespace z64test
