// The sample models' names and ids: one table for the writers that make them, the stages and
// tables that place them, and the tests that check them. Names are stable; later maps use them.
#pragma once

#include <cstdint>

namespace z64test {

enum class SampleModelKind : std::uint8_t { Character, Prop, Sky };

struct SampleModelName {
    std::int32_t id;
    const char* name;  // the model's file head
    SampleModelKind kind;
};

// Party members 0..3 take the character tables' model rows "PC00A".."PC03A".
inline constexpr SampleModelName kSampleModels[] = {
    {0, "pc00a", SampleModelKind::Character},
    {1, "pc01a", SampleModelKind::Character},
    {2, "pc02a", SampleModelKind::Character},
    {3, "pc03a", SampleModelKind::Character},
    {10, "npc_person", SampleModelKind::Character},
    {11, "npc_shopkeeper", SampleModelKind::Character},
    {20, "enemy_small", SampleModelKind::Character},
    {21, "enemy_large", SampleModelKind::Character},
    {100, "house_a", SampleModelKind::Prop},
    {101, "house_b", SampleModelKind::Prop},
    {110, "tree", SampleModelKind::Prop},
    {111, "rock", SampleModelKind::Prop},
    {112, "fence", SampleModelKind::Prop},
    {120, "chest", SampleModelKind::Prop},
    {121, "gathering_point", SampleModelKind::Prop},
    {122, "cauldron", SampleModelKind::Prop},
    {200, "sky_dome", SampleModelKind::Sky},
};

// The workshop's props (map 0's stage alone places them; the model previews, which show the
// town stage's props, do not take them yet).
inline constexpr SampleModelName kWorkshopSampleModels[] = {
    {123, "sign", SampleModelKind::Prop},       {124, "barrel", SampleModelKind::Prop},
    {125, "container", SampleModelKind::Prop},  {126, "training_desk", SampleModelKind::Prop},
    {127, "save_point", SampleModelKind::Prop}, {128, "calendar", SampleModelKind::Prop},
};

// The character motions every sample character carries, in this order (clip names are the
// model's file head, '_', then the name: "pc00a_idle").
inline constexpr const char* kSampleMotions[] = {"idle",   "walk",   "run",     "jump", "talk",
                                                 "attack", "damage", "victory", "down"};

}  // namespace z64test
