// Writer of the sample characters: the party members, a person, a shopkeeper and two enemies,
// each a model package with its texture set and a motion package of the sample motions, at the
// paths their character table rows give. Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

// (path under the data folder, bytes) of every character file.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> charaModelSampleFiles();

// The length in seconds (as written) and the play mode of each of kSampleMotions, in its order:
// looping clips end in the pose they start with.
struct SampleMotionTiming {
    float length;
    bool loops;
};
inline constexpr SampleMotionTiming kSampleMotionTimings[] = {
    {2.0f, true},  {1.0f, true},  {0.6f, true},  {1.0f, false}, {2.0f, true},
    {1.0f, false}, {0.6f, false}, {2.0f, false}, {1.2f, false}};

// The folder under "Data/Win32/" of a sample character's files, as its model row names it
// ("Chara/PC00", "Chara/NPC001"); empty for a model that is no sample character.
inline std::string charaSampleFolder(const std::string& model) {
    static const std::pair<const char*, const char*> kFolders[] = {
        {"pc00a", "Chara/PC00"},         {"pc01a", "Chara/PC01"},
        {"pc02a", "Chara/PC02"},         {"pc03a", "Chara/PC03"},
        {"npc_person", "Chara/NPC001"},  {"npc_shopkeeper", "Chara/NPC002"},
        {"enemy_small", "Chara/MON001"}, {"enemy_large", "Chara/MON002"},
    };
    for (const auto& [name, folder] : kFolders) {
        if (model == name) return folder;
    }
    return {};
}

}  // namespace z64test
