// Writer of 2D effect timelines (the files under "Saves/ez_eff_player/"): a root of "grp"
// groups, each of "eff" entries. Every attribute is optional, so a test writes exactly the ones
// it means and the reader's defaults fill the rest; elements of other names can stand between
// groups and between entries. Also the sample data's ten timelines and the fuzz corpus.
// Functions keep no state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

struct EzTimelineEff {
    std::optional<float> timing;
    std::optional<std::int32_t> effNo;
    std::optional<float> posX, posY;
    std::optional<float> moveTime, posEndX, posEndY;
    std::optional<std::int32_t> scaleX, scaleY, scaleZ;
    std::optional<float> rotX, rotY, rotZ;
    std::optional<float> emitLife, pLife;
    std::optional<std::int32_t> r, g, b, a;
    std::optional<std::int32_t> seNo;
    std::optional<float> vol, pitch;
    // Written as they stand after the named attributes (a bad number text, say).
    std::vector<std::pair<std::string, std::string>> rawAttributes;
    std::string element = "eff";  // another name: an odd element among the entries
};

struct EzTimelineGroup {
    std::optional<float> posX, posY;
    std::vector<EzTimelineEff> entries;
    std::string element = "grp";  // another name: an odd element among the groups
};

struct EzTimelineFile {
    std::string root = "EzEffectPlayer";
    std::vector<EzTimelineGroup> groups;
};

// The document. Floats are written in the shortest text that reads back exactly.
std::string ezEffectTimelineXml(const EzTimelineFile& file);

// The sample data's timelines: (path under the data folder, bytes), each with effects 0..2 of
// the sample effect packs.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> ezEffectTimelineSampleFiles();

// Inputs of the timeline fuzz target (no payload of their own).
struct EzTimelineCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};
std::vector<EzTimelineCorpusFile> ezEffectTimelineCorpus();

}  // namespace z64test
