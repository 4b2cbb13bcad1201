// Writer of effect data files ("XF9V", version bytes "5200") for tests, fuzz corpora and sample
// data: the header, the container offset table, container records (matrix, timer, effect
// records) and effect records (kind word, 80-byte head, a kind block given by the caller,
// which starts with its own size word). Containers may stand in any order and with gaps; on
// request the tag, version, total size, count and offsets are written wrong or the file is cut
// short. Functions keep no state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testing/particle_block_writer.h"

namespace z64test {

struct EffectTimerPlan {
    float elapsed = 0.0f;
    float startDelay = 0.0f;
    float duration = -1.0f;
    std::uint32_t flags = 1;
};

inline constexpr std::array<float, 16> kEffectIdentity = {1, 0, 0, 0, 0, 1, 0, 0,
                                                          0, 0, 1, 0, 0, 0, 0, 1};

struct EffectRecordPlan {
    std::uint32_t kind = 1;
    std::array<float, 16> matrix = kEffectIdentity;
    EffectTimerPlan timer;
    // The kind block, its size word first (written as given).
    std::vector<std::uint8_t> block = emptyParticleSystemBlock();
};

struct EffectContainerPlan {
    std::array<float, 16> matrix = kEffectIdentity;
    EffectTimerPlan timer;
    std::vector<EffectRecordPlan> effects = {EffectRecordPlan{}};
    std::optional<std::uint32_t> effectCount;  // written instead of effects.size()
};

struct EffectDataPlan {
    std::vector<EffectContainerPlan> containers = {EffectContainerPlan{}};
    std::uint16_t objectFlags = 0;
    std::uint16_t unusedHalf = 0;
    // Record order in the file (indices into containers); empty: table order.
    std::vector<std::uint32_t> recordOrder;
    // Zero bytes in front of each record in file order (missing entries: none).
    std::vector<std::uint32_t> gaps;
    // Faults.
    std::optional<std::uint32_t> tag;
    std::optional<std::uint32_t> version;
    std::optional<std::uint32_t> totalSize;
    std::optional<std::uint32_t> containerCount;
    std::vector<std::optional<std::uint32_t>> offsets;  // per table entry, written instead
    std::optional<std::size_t> cutAt;                   // the file ends after this many bytes
};

std::vector<std::uint8_t> effectData(const EffectDataPlan& plan);

// A plan of one container with the given timer and n kind-1 effects with empty blocks.
EffectDataPlan effectDataOfTimer(const EffectTimerPlan& timer, std::size_t effects = 1);

// The corpus of the effect data fuzz target. A valid file loads and decodes to its payload: a
// line "containers N", then per container "container i effects M whole delay D duration T"
// (%g numbers); the others are damaged.
struct EffectDataCorpusFile {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::string payload;
};
std::vector<EffectDataCorpusFile> effectDataCorpus();

}  // namespace z64test
