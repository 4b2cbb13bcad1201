// Corpus of the effect pack table's fuzz target: XML texts of "Saves/effect/eff_pack_data.xml".
// A valid input is one the table reads; its payload is "loaded 1 <characters> <events>" and then,
// sorted as text, a line "chara <tag> <pack>" or "event <tag> <pack>" per map entry, the tag of an
// unknown key written "-1".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace z64test {

struct EffectPackTableCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<EffectPackTableCorpusFile> effectPackTableCorpus();

}  // namespace z64test
