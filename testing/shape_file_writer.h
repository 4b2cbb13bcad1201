// Writer of "_H9V" shape files for tests and fuzz corpora.
//
// A file is the 16-byte header (tag, version, total size, an unused half, the part count), one
// offset per part, optional gap bytes, then the parts. A part is the 20-byte head "V9HP" (tag,
// version, part size, the attribute set in the high half of a word, the target count), one
// word per target and the target model files as given. Offsets, sizes and counts are computed
// from what is written unless overridden. Functions keep no state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace z64test {

struct ShapePartPlan {
    std::uint16_t attributeSet = 0;
    std::uint16_t lowHalf = 0;                       // bits 0..15 of the attribute-set word
    std::vector<std::vector<std::uint8_t>> targets;  // complete model files
    std::vector<std::uint32_t> targetWords;  // one per target; missing ones are written as i
    std::uint32_t trailingBytes = 0;         // zero bytes after the targets, inside the part
    std::string tag = "V9HP";
    std::string version = "0010";
    std::int64_t sizeOverride = -1;         // part size word
    std::int64_t targetCountOverride = -1;  // target count word (words written follow it)
};

struct ShapeFilePlan {
    std::string tag = "_H9V";
    std::string version = "0020";
    std::uint16_t unusedHalf = 0;
    std::vector<ShapePartPlan> parts;
    std::uint32_t gapBytes = 0;  // zero bytes between the offset table and the first part
    std::int64_t totalSizeOverride = -1;
    std::int64_t partCountOverride = -1;        // offsets written follow it (missing ones are 0)
    std::vector<std::int64_t> offsetOverrides;  // per part; -1 keeps the computed offset
};

// The little-endian word of a four-character name, as written ("V9HP" -> bytes "PH9V").
std::uint32_t shapeTagWord(const std::string& name);
std::vector<std::uint8_t> writeShapeFile(const ShapeFilePlan& plan);

// The base model of the corpus: simpleModelPlan(shapeCorpusBasePositions(), 20, 4).
const std::vector<float>& shapeCorpusBasePositions();

// Inputs of the shape fuzz corpus. A valid one carries the payload the fuzz target's decode must
// answer against the corpus base, as text lines: "parts <n>"; per part "part <attribute set>
// <target count> <animated buffer> <position offset>" (-1 -1 when the base's set has no
// positions); per target "target <vertex count>" and " <bits>" of each x, y, z; then, for a
// prepared part, "blend" and the bits of each blended x, y, z with every weight 1 over the
// vertices the base and every target with positions all have. The others are seeds the reader
// refuses.
struct ShapeCorpusFile {
    std::string name;  // file name under the corpus folder
    bool valid = false;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> payload;
};
std::vector<ShapeCorpusFile> shapeFileCorpus();

}  // namespace z64test
