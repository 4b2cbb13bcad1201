// Writer of the chest objects, the model characters of the treasure boxes that have one
// (characters 615, 616 and 641): one model over the chest prop's shapes with its lid on a bone
// of its own, a texture set per look, and a motion package whose first clip, the object's
// motion 0, swings the lid open and holds it there. Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testing/gen/prop_model_samples.h"

namespace z64test {

// The files under "Data/Win32/" + kChestObjectFolder: the model package kChestObjectModel, one
// texture set per look (the rows' LoadTexture) and the motion package kChestObjectModel +
// "/" + kChestObjectMotions.
inline constexpr const char* kChestObjectModel = "obj_chest";
inline constexpr const char* kChestObjectFolder = "Chara/OBJ_CHEST";
inline constexpr const char* kChestObjectMotions = "obj_chest_field";
// The opening: the lid turns back about its hinge by kChestLidOpenAngle radians over
// kChestLidSwingSeconds, and the clip holds it open to kChestOpenSeconds.
inline constexpr const char* kChestOpenClip = "open";
inline constexpr float kChestLidSwingSeconds = 0.8f;
inline constexpr float kChestOpenSeconds = 1.0f;
inline constexpr float kChestLidOpenAngle = -1.9f;
// The hinge: the lid's bone stands at the back of the body's top.
inline constexpr float kChestHinge[3] = {0.0f, 50.0f, -32.0f};

// The character of each look and the texture set its row loads.
struct ChestObjectRow {
    std::int32_t chara;
    const char* texture;
    ChestLook look;
};
inline constexpr ChestObjectRow kChestObjectRows[] = {
    {615, "obj_chest", ChestLook::Plain},
    {616, "obj_chest_rare", ChestLook::Rare},
    {641, "obj_chest_noble", ChestLook::Noble},
};
// The model row the three characters share: the last of the model table (CHARA_BASE_MON172).
inline constexpr std::int32_t kChestObjectModelRow = 457;

// (path under the data folder, bytes) of the chest objects' files.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> chestObjectSampleFiles();

}  // namespace z64test
