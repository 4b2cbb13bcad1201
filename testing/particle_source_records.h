// Writer of vector-source records (the velocities, targets and forces of the particle motions),
// for tests, fuzz corpora and sample data.
//
// A record is size, kind, the row words (zero), a word not read, then the kind's words from byte
// 16: one force reference (kinds 0..3, 7..9), a force list (4..6, 10..12: firstEnd, secondEnd,
// listCount, then the entries) or a slot index (13..20) with an inner source embedded at 32
// (17..20). Force references name the block's forces by index as force links. Kinds, counts,
// entries, sizes and the inner record can be written wrong through the plan. Pure bytes;
// functions keep no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "testing/particle_block_writer.h"

namespace z64test {

constexpr std::uint32_t kVectorSourceWriterKinds = 21;
constexpr std::uint32_t kVectorSourceInnerAt = 32;

struct VectorSourcePlan {
    std::uint32_t kind = 0;
    // Kinds 0..3 and 7..9: the block force the reference at 16 names.
    std::size_t force = 0;
    // Kinds 4..6 and 10..12: the block forces of the list, in order, and its counts (listCount
    // default: the number of forces; a larger one is written as it is, unbacked).
    std::vector<std::size_t> forces;
    std::uint32_t firstEnd = 0;
    std::uint32_t secondEnd = 0;
    std::optional<std::uint32_t> listCount;
    // Kinds 13..20.
    std::uint32_t slot = 0;
    // Kinds 17..20: the inner source at 32; empty: a kind-13 source of slot 0.
    ParticleLinkedRecord inner;

    // Wrong on request.
    std::optional<std::uint32_t> size;      // the size word (the record keeps its own length)
    std::optional<std::int32_t> forceWord;  // raw word at 16 instead of the link
    std::vector<std::pair<std::uint32_t, std::int32_t>> entryWords;  // (entry, raw word)
};

// Bytes of a kind's record with 'entries' list entries (17..20: without the inner source);
// 16 outside 0..20.
std::uint32_t vectorSourceRecordBytes(std::uint32_t kind, std::uint32_t entries = 0);

ParticleLinkedRecord vectorSourceRecord(const VectorSourcePlan& plan);

}  // namespace z64test
