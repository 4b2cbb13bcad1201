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

// Fuzz seeds of the leader: (name, bytes) of its model file ("sample_leader.m9v", for the model
// target) and of its leap ("sample_leader_leap", for the motion target).
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> leaderCorpusSeeds();

// The length in seconds (as written) and the play mode of each of kSampleMotions, in its order:
// looping clips end in the pose they start with.
struct SampleMotionTiming {
    float length;
    bool loops;
};
inline constexpr SampleMotionTiming kSampleMotionTimings[] = {
    {2.0f, true},  {1.0f, true},  {0.6f, true},  {1.0f, false}, {2.0f, true},
    {1.0f, false}, {0.6f, false}, {2.0f, false}, {1.2f, false}};

// The leader (party member 0, model "pc00a") carries the field's motions after kSampleMotions in
// its motion package: the jump in five parts, the long idle, the call, the box opening, the
// pick-up in two parts, the gesture of a loose item's pick-up (ACT_00, motion 53), the find held
// over the head at an item-use spot (F_ITEM, 62) and the draw at a well (WELL, 66), each starting
// and ending in the rest pose, each under the character tables' motion column that plays it.
struct LeaderFieldMotion {
    const char* column;  // motion tag without "MOTION_"
    const char* clip;    // "pc00a_" + clip
    SampleMotionTiming timing;
};
inline constexpr const char* kLeaderModel = "pc00a";
inline constexpr LeaderFieldMotion kLeaderFieldMotions[] = {
    {"JUMP", "leap", {1.6f, false}},     {"WAIT_LONG", "wait_long", {3.0f, false}},
    {"CALL", "call", {1.5f, false}},     {"BOX", "box", {1.5f, false}},
    {"PICK", "pick", {1.1f, false}},     {"ACT_00", "act_00", {1.0f, false}},
    {"F_ITEM", "f_item", {1.2f, false}}, {"WELL", "well", {2.0f, false}},
};
// The person (model "npc_person") carries the leader's call after kSampleMotions: its call-out
// when the leader comes near and in front of it.
inline constexpr const char* kPersonModel = "npc_person";
inline constexpr LeaderFieldMotion kPersonFieldMotions[] = {{"CALL", "call", {1.5f, false}}};

// A part of a clip as a character table's division: start and end frame at 30 a second.
struct SampleMotionDivision {
    int start;
    int end;
    bool loops;
};
// The leap's parts, divisions 0..4 of the leader's jump: crouch, rise, top, the fall (a loop that
// ends in the pose it starts with) and the landing; the last ends with the clip.
inline constexpr SampleMotionDivision kLeaderJumpDivisions[] = {
    {0, 6, false}, {6, 15, false}, {15, 24, false}, {24, 36, true}, {36, 48, false}};
// The pick-up's parts, divisions 0 and 1 of the leader's pick: the crouch and reach to the
// ground (0.6 s), then the rise back (0.5 s), which ends with the clip.
inline constexpr SampleMotionDivision kLeaderPickDivisions[] = {{0, 18, false}, {18, 33, false}};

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
