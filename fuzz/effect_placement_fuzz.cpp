// Fuzz target of a map's effect placement file. The input is the file of map 20, read by the
// placement set: a file that does not load leaves no placement; one that loads saves, and what
// the save reads back has the same effects at the same values to two decimals, and saves to the
// same text again.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "field/data/fm_data_infomation.h"
#include "field/env/effect_placement.h"
#include "fuzz_decode.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_effect_placement {

namespace {

constexpr std::size_t kMaxInput = 1 << 16;
constexpr std::int32_t kMap = 20;
// Values this large are kept whole by the two-decimal text; the tolerance is for the others.
constexpr float kCheckedRange = 1e6f;

using z64test::fuzzCheck;

std::filesystem::path placementFile() {
    static const bool tableMade = [] {
        if (FMDataInfomation::instance() == nullptr) (new FMDataInfomation())->load();
        return true;
    }();
    static_cast<void>(tableMade);
    return z64test::fuzzDataRoot() / EffectPlacementSet::filePath(kMap);
}

void writeInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path path = placementFile();
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string fileText() {
    std::ifstream in(placementFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool sameToTwoDecimals(float read, float saved) {
    if (std::isnan(read) || std::isnan(saved)) return std::isnan(read) && std::isnan(saved);
    if (!(std::fabs(read) < kCheckedRange)) return read == saved;
    return std::fabs(read - saved) <= 0.005f + std::fabs(read) * 1e-6f + 1e-6f;
}

void checkSameVector(const Vector4& read, const Vector4& saved) {
    fuzzCheck(sameToTwoDecimals(read.x, saved.x));
    fuzzCheck(sameToTwoDecimals(read.y, saved.y));
    fuzzCheck(sameToTwoDecimals(read.z, saved.z));
    fuzzCheck(read.w == 0.0f && saved.w == 0.0f);
}

std::string vectorText(const Vector4& v) {
    char text[192];
    std::snprintf(text, sizeof text, "%.9g,%.9g,%.9g", static_cast<double>(v.x),
                  static_cast<double>(v.y), static_cast<double>(v.z));
    return text;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(effect_placement)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    writeInput(data, size);
    EffectPlacementSet first;
    if (!first.load(kMap)) {
        fuzzCheck(first.placements.empty());
        return 0;
    }
    fuzzCheck(first.save(kMap));
    const std::string saved = fileText();
    EffectPlacementSet second;
    fuzzCheck(second.load(kMap));
    fuzzCheck(second.placements.size() == first.placements.size());
    for (std::size_t i = 0; i < first.placements.size(); ++i) {
        const EffectPlacement& a = first.placements[i];
        const EffectPlacement& b = second.placements[i];
        fuzzCheck(a.effectNumber == b.effectNumber);
        checkSameVector(a.position, b.position);
        checkSameVector(a.rotation, b.rotation);
        checkSameVector(a.scale, b.scale);
    }
    fuzzCheck(second.save(kMap));
    fuzzCheck(fileText() == saved);
    return 0;
}

// What an input places: "placements <count>", then per placement its number and vectors.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    writeInput(data, size);
    EffectPlacementSet set;
    if (!set.load(kMap)) return false;
    std::string text = "placements " + std::to_string(set.placements.size()) + "\n";
    for (const EffectPlacement& p : set.placements) {
        text += "effect " + std::to_string(p.effectNumber) + " " + vectorText(p.position) + " " +
                vectorText(p.rotation) + " " + vectorText(p.scale) + "\n";
    }
    out.assign(text.begin(), text.end());
    return true;
}

}  // namespace z64fuzz_effect_placement
