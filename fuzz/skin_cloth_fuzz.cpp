// Fuzz target of the cloth-extension settings: the input is written as a parameter-set file and
// as the "assign.xml" of one character folder, and the folder is loaded; the reset powers stay
// within the cloth-number and particle limits and every motion names one of the sets.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/tables/tag_converters.h"
#include "fuzz_decode.h"
#include "gfx/cloth/chara/skin_cloth_extension_core.h"
#include "testing/coded_file_writer.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_skin_cloth {

namespace {

constexpr std::size_t kMaxInput = 1 << 15;

using z64test::fuzzCheck;

void clothFuzzWrite(const char* name, const std::uint8_t* data, std::size_t size) {
    const std::string path = std::string(SkinClothExtensionCore::kFolder) + "/PC00A/" + name;
    z64test::writeHostFile(z64test::fuzzDataRoot(), path,
                           std::span<const std::uint8_t>(data, size));
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(skin_cloth)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    clothFuzzWrite("set.xml", data, size);
    clothFuzzWrite("assign.xml", data, size);
    SkinClothExtensionCore core;
    core.load();
    const SkinClothCharacter* character =
        core.character(vantor::charaBaseTagToIndex("CHARA_BASE_PC00A"));
    fuzzCheck(character != nullptr && character->paramSets.size() == 1);
    const SkinClothParamSet& set = *character->paramSets[0];
    fuzzCheck(set.name == "set");
    fuzzCheck(set.resetPowers.size() <= static_cast<std::size_t>(kSkinClothMaxClothNumber) + 1);
    for (const std::vector<float>& powers : set.resetPowers)
        fuzzCheck(powers.size() <= static_cast<std::size_t>(kSkinClothMaxParticle) + 1);
    for (const auto& [motion, assigned] : character->motions) {
        fuzzCheck(motion >= -1);
        fuzzCheck(assigned == &set);
    }
    return 0;
}

bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_skin_cloth
