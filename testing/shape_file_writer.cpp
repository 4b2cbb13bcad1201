// Writer of "_H9V" shape files: header, offsets, parts with their embedded target models.
#include "testing/shape_file_writer.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "testing/byte_writer.h"
#include "testing/model_file_writer.h"

namespace z64test {
namespace {

// Builds binary shape files from plans and a corpus of them with expected decode results.
// writeShapeFile lays out the header and a zeroed offset table, then appends the parts from
// shapeWritePart, and sizes and offsets are patched in through shapeSet32 once they are known, so
// the patched bytes must already exist. The corpus describes its parts once as ShapeCorpusTarget
// lists: shapeCorpusModel turns them into model files for the plan, and shapeCorpusPayload
// computes the text answer from the same lists. Refused inputs start from a valid plan or file
// with one thing changed.
void shapeSet32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::vector<std::uint8_t> shapeWritePart(const ShapePartPlan& part) {
    std::vector<std::uint8_t> out;
    appendWord(out, shapeTagWord(part.tag));
    appendWord(out, shapeTagWord(part.version));
    appendWord(out, 0);  // size, below
    // The set is widened before the shift so that a high bit can't overflow a signed int. Set 1
    // with a low half of 0 gives 0x00010000.
    appendWord(out, static_cast<std::uint32_t>(part.attributeSet) << 16 | part.lowHalf);
    // An override changes the count word and the number of target words, but not the models that
    // follow. With 65 and two targets, 65 words are written, then two models.
    const std::uint32_t count = part.targetCountOverride >= 0
                                    ? static_cast<std::uint32_t>(part.targetCountOverride)
                                    : static_cast<std::uint32_t>(part.targets.size());
    appendWord(out, count);
    // The whole count goes into the word above, but only its low 16 bits drive this loop, so a
    // huge override can't write more than 65535 words.
    for (std::uint32_t i = 0; i < (count & 0xFFFF); ++i) {
        appendWord(out, i < part.targetWords.size() ? part.targetWords[i] : i);
    }
    for (const std::vector<std::uint8_t>& target : part.targets) {
        out.insert(out.end(), target.begin(), target.end());
    }
    out.resize(out.size() + part.trailingBytes, 0);
    // Patched last, so that the size covers the head, the words, the models and the trailing
    // bytes. Byte 8 is the third word of the head.
    shapeSet32(out, 8,
               part.sizeOverride >= 0 ? static_cast<std::uint32_t>(part.sizeOverride)
                                      : static_cast<std::uint32_t>(out.size()));
    return out;
}

}  // namespace

std::uint32_t shapeTagWord(const std::string& name) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // The cast to an unsigned byte keeps a negative char from setting the higher bits. Short
        // names are padded with spaces: "AB" becomes 0x41422020, and "V9HP" becomes 0x56394850.
        const auto c = static_cast<std::uint8_t>(i < name.size() ? name[i] : ' ');
        v = v << 8 | c;
    }
    return v;
}

std::vector<std::uint8_t> writeShapeFile(const ShapeFilePlan& plan) {
    const std::uint32_t count = plan.partCountOverride >= 0
                                    ? static_cast<std::uint32_t>(plan.partCountOverride)
                                    : static_cast<std::uint32_t>(plan.parts.size());
    std::vector<std::uint8_t> out;
    appendWord(out, shapeTagWord(plan.tag));
    appendWord(out, shapeTagWord(plan.version));
    appendWord(out, 0);  // total size, below
    // Two 16-bit halves, low byte first, complete the 16-byte header. Only the low half of count
    // is stored, and the table below is sized with the same mask so that the two agree.
    out.push_back(static_cast<std::uint8_t>(plan.unusedHalf));
    out.push_back(static_cast<std::uint8_t>(plan.unusedHalf >> 8));
    out.push_back(static_cast<std::uint8_t>(count));
    out.push_back(static_cast<std::uint8_t>(count >> 8));
    const std::size_t table = out.size();
    // Reserved before the parts, because their offsets aren't known yet. Slots without a part keep
    // 0: a count of 65 with one part leaves 64 zero offsets.
    out.resize(out.size() + 4 * std::size_t{count & 0xFFFF}, 0);
    out.resize(out.size() + plan.gapBytes, 0);
    for (std::size_t i = 0; i < plan.parts.size(); ++i) {
        // Offsets count from the start of the file and are taken before the part is appended. With
        // one part and no gap this is 16 + 4 = 20.
        const std::uint32_t at = static_cast<std::uint32_t>(out.size());
        const std::vector<std::uint8_t> part = shapeWritePart(plan.parts[i]);
        out.insert(out.end(), part.begin(), part.end());
        // When the count is overridden below the number of parts, the extra parts are still
        // written but have no slot. Storing their offset would overwrite the gap or the part data
        // after the table.
        if (i >= (count & 0xFFFF)) continue;
        std::uint32_t offset = at;
        if (i < plan.offsetOverrides.size() && plan.offsetOverrides[i] >= 0) {
            offset = static_cast<std::uint32_t>(plan.offsetOverrides[i]);
        }
        shapeSet32(out, table + 4 * i, offset);
    }
    shapeSet32(out, 8,
               plan.totalSizeOverride >= 0 ? static_cast<std::uint32_t>(plan.totalSizeOverride)
                                           : static_cast<std::uint32_t>(out.size()));
    return out;
}

const std::vector<float>& shapeCorpusBasePositions() {
    // Three vertices as x, y, z. The static vector lives until the program ends, so the returned
    // reference stays valid.
    static const std::vector<float> base = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    return base;
}

namespace {

// A corpus target: its positions (none: the position element is not a position).
struct ShapeCorpusTarget {
    // Flat x, y, z triples, so the vertex count is the size divided by 3.
    std::vector<float> positions;
    std::uint32_t stride = 12;
    std::uint32_t offset = 0;
    bool hasPositions = true;
};

std::vector<std::uint8_t> shapeCorpusModel(const ShapeCorpusTarget& target) {
    ModelFilePlan plan = simpleModelPlan(target.positions, target.stride, target.offset);
    if (!target.hasPositions) {
        for (ModelChunkPlan& chunk : plan.chunks) {
            for (ModelSubChunkPlan& sub : chunk.geometry.subChunks) {
                // Changes just the usage of the first element of each set, so the position data
                // stays in the file without being marked as positions.
                for (ModelAttributeSetPlan& set : sub.attributeSets) set.elements[0].usage = 3;
            }
        }
    }
    return writeModelFile(plan);
}

void shapeCorpusBits(std::string& out, float v) {
    std::uint32_t bits;
    // Prints the exact bit pattern, so the comparison doesn't depend on decimal rounding: 1.0f
    // becomes " 3f800000".
    std::memcpy(&bits, &v, sizeof bits);
    char text[16];
    std::snprintf(text, sizeof text, " %08x", bits);
    out += text;
}

std::vector<std::uint8_t> shapeCorpusPayload(
    const std::vector<std::pair<std::uint16_t, std::vector<ShapeCorpusTarget>>>& parts) {
    const std::vector<float>& base = shapeCorpusBasePositions();
    std::string out = "parts " + std::to_string(parts.size()) + "\n";
    for (const auto& [set, targets] : parts) {
        // Only set 0 of the base model has positions. Its "0 4" repeats the offset 4 with which
        // the base is built, so the two must change together.
        const bool prepared = set == 0;
        out += "part " + std::to_string(set) + " " + std::to_string(targets.size()) +
               (prepared ? " 0 4\n" : " -1 -1\n");
        std::size_t vertices = base.size() / 3;
        for (const ShapeCorpusTarget& target : targets) {
            const std::size_t count = target.hasPositions ? target.positions.size() / 3 : 0;
            out += "target " + std::to_string(count);
            for (std::size_t i = 0; i < 3 * count; ++i) shapeCorpusBits(out, target.positions[i]);
            out += "\n";
            // The blend covers the shortest target with vertices. A target without positions
            // counts 0 and is passed over here, or it would cut the blend down to nothing.
            if (count > 0 && count < vertices) vertices = count;
        }
        if (!prepared) continue;
        out += "blend";
        // With the targets up and right, the first base vertex 1, 2, 3 becomes 2, 3, 3 and the
        // last one 7, 8, 9 becomes 10, 9, 9. The corpus values add up exactly in float, so
        // rounding can't alter the expected bits.
        for (std::size_t i = 0; i < 3 * vertices; ++i) {
            float v = base[i];
            for (const ShapeCorpusTarget& target : targets) {
                if (target.hasPositions) v += 1.0f * target.positions[i];
            }
            shapeCorpusBits(out, v);
        }
        out += "\n";
    }
    return std::vector<std::uint8_t>(out.begin(), out.end());
}

}  // namespace

std::vector<ShapeCorpusFile> shapeFileCorpus() {
    const ShapeCorpusTarget up{{0, 1, 0, 0, 1, 0, 0, 1, 0}};
    // A stride of 20 and an offset of 4 differ from the tightly packed default, so the decoder has
    // to honour both.
    const ShapeCorpusTarget right{{1, 0, 0, 2, 0, 0, 3, 0, 0}, 20, 4};
    const ShapeCorpusTarget small{{0, 0, 0.5f, 0, 0, 0.25f}, 16, 0};
    const ShapeCorpusTarget bare{{1, 1, 1, 1, 1, 1, 1, 1, 1}, 12, 0, false};

    std::vector<ShapeCorpusFile> files;
    using Parts = std::vector<std::pair<std::uint16_t, std::vector<ShapeCorpusTarget>>>;
    auto planOf = [](const Parts& parts) {
        ShapeFilePlan plan;
        for (const auto& [set, targets] : parts) {
            ShapePartPlan part;
            part.attributeSet = set;
            for (const ShapeCorpusTarget& target : targets) {
                part.targets.push_back(shapeCorpusModel(target));
            }
            plan.parts.push_back(part);
        }
        return plan;
    };
    // The payload comes from parts alone, so a plan passed here may differ from planOf(parts) only
    // in ways that don't alter the decoded content, such as padding.
    auto addValid = [&files](const std::string& name, const ShapeFilePlan& plan,
                             const Parts& parts) {
        files.push_back({name, true, writeShapeFile(plan), shapeCorpusPayload(parts)});
    };
    auto addRefused = [&files](const std::string& name, const ShapeFilePlan& plan) {
        files.push_back({name, false, writeShapeFile(plan), {}});
    };

    const Parts oneParts = {{0, {up, right}}};
    const ShapeFilePlan one = planOf(oneParts);
    addValid("two_targets.bin", one, oneParts);

    // The two vertices of small limit the first blend to six values: 2, 3, 3.5 and 6, 6, 6.25. The
    // second part, in set 1, answers "part 1 1 -1 -1" and "target 0" with no blend line.
    const Parts twoParts = {{0, {up, right, small}}, {1, {bare}}};
    ShapeFilePlan two = planOf(twoParts);
    // The first part now starts at 16 + 8 + 8 = 32, after two offsets and the gap.
    two.gapBytes = 8;
    two.parts[1].trailingBytes = 12;
    addValid("two_parts_gap.bin", two, twoParts);

    const Parts withBare = {{0, {bare, up}}};
    addValid("target_without_positions.bin", planOf(withBare), withBare);
    addValid("no_parts.bin", ShapeFilePlan{}, {});

    ShapeFilePlan version = one;
    version.version = "0021";
    addRefused("version_0021.bin", version);
    ShapeFilePlan partVersion = one;
    partVersion.parts[0].version = "0011";
    addRefused("part_version.bin", partVersion);
    ShapeFilePlan backwards = two;
    // -1 keeps the first part at 32, while the second offset points back to 20, inside the offset
    // table.
    backwards.offsetOverrides = {-1, 20};
    addRefused("negative_skip.bin", backwards);
    ShapeFilePlan many = one;
    many.partCountOverride = 65;
    addRefused("too_many_parts.bin", many);
    ShapeFilePlan targets = one;
    targets.parts[0].targetCountOverride = 65;
    addRefused("too_many_targets.bin", targets);
    std::vector<std::uint8_t> cut = writeShapeFile(one);
    // The total size word was filled in before the cut, so it now claims 7 bytes more than the
    // file holds.
    cut.resize(cut.size() - 7);
    files.push_back({"short.bin", false, cut, {}});
    return files;
}

}  // namespace z64test
