// The gimmick kind table: the 69 kinds and the five marker effect settings, as constant rows.
#include "field/data/fm_data_gimmick.h"

#include <algorithm>
#include <iterator>

namespace fm_data_gimmick_rows {

// name, action, default size, visual kind, visual id, trigger, icon, alt. icon, solid, icon
// distance.
// clang-format off
constexpr FMDataGimmickKind kKinds[kGimmickKindCount] = {
    {"FIELDMAP_GIMMICK_TYPE_ITEM_BOX", 1, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 11, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_ITEM_D", 20, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 5, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_ITEM_D_MULTIPLE", 21, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 5, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_FIELDMAP_CHANGE", 2, {1.0f, 2.0f, 1.0f}, -1, 0, 2, -1, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_WORLDMAP_CHANGE", 4, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 3, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_MESSAGE", 8, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 1, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_MESSAGE_BOX", 8, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 1, -1, 1, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_EVENT", 9, {1.0f, 1.0f, 1.0f}, -1, 0, 0, 0, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_EXEC_EVENT", 19, {1.0f, 1.0f, 1.0f}, -1, 0, 0, 0, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_MIX", 10, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 6, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_SHOP", 11, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 7, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_SAVE_AND_LOAD", 13, {1.0f, 1.0f, 1.0f}, -1, 0, 0, 4, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_IN_CHANGE", 15, {2.0f, 2.0f, 2.0f}, -1, 0, 2, -1, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_EFF_CIRCLE_A", 0, {2.0f, 2.0f, 2.0f}, -1, 0, -1, -1, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_EFF_CIRCLE_B", 0, {2.0f, 2.0f, 2.0f}, -1, 0, -1, -1, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_SAVE_BASE_H", 0, {2.0f, 2.0f, 2.0f}, -1, 0, -1, -1, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_SAVE_EFF_OFF_H", 0, {2.0f, 2.0f, 2.0f}, -1, 0, -1, -1, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_SAVE_EFF_ON_H", 13, {2.0f, 2.0f, 2.0f}, -1, 0, 0, 0, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_WARP", 16, {2.0f, 2.0f, 2.0f}, -1, 0, 0, 3, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_MAP_CHANGE_INFO", 14, {1.0f, 1.0f, 1.0f}, -1, 0, 2, -1, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_FOOTSTEP_SE", 17, {1.0f, 1.0f, 1.0f}, -1, 0, -1, -1, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_CALENDAR", 22, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 0, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_TARU", 23, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 0, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_MESSAGE_OBJ", 23, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 0, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_ITEM_TRADE", 24, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 0, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_ROCK", 25, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 0, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_WELL_WATER", 26, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 5, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_COLLECT", 21, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 5, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_FIELDMAP_CHANGE_ANIM", 5, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 3, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_FIELDMAP_CHANGE_EX", 2, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 3, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_WORLDMAP_CHANGE_EX", 4, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 3, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_ENEMY_FORCE_ATTACK", 27, {1.0f, 2.0f, 1.0f}, -1, 0, 2, -1, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_MESSAGE_ITEM_GET", 28, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 5, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_CALL", 12, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 7, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_UNI", 29, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 5, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_MESSAGE_ICON", 8, {1.0f, 2.0f, 1.0f}, 3, 0, 0, 1, -1, 0, 25.0f},
    {"FIELDMAP_GIMMICK_TYPE_CONTAINER", 30, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 9, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_BOX_KABE", 0, {1.0f, 2.0f, 1.0f}, -1, 0, -1, -1, -1, 1, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_POSTER", 31, {1.0f, 2.0f, 1.0f}, 3, 0, 0, 1, -1, 0, 10.0f},
    {"FIELDMAP_GIMMICK_TYPE_BREAKABLE_OBJECT", 32, {1.0f, 1.0f, 1.0f}, -1, 0, 3, -1, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_TRAIN", 33, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 1, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_BUDGET", 34, {1.0f, 2.0f, 1.0f}, -1, 0, 0, -1, -1, 0, 10.0f},
    {"FIELDMAP_GIMMICK_TYPE_MENU_EQUIP", 35, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 1, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_LANDMARK", 37, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 1, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_ITEM_BOX_WITH_OBJ", 39, {2.0f, 2.0f, 2.0f}, 4, 615, 0, 11, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_ITEM_BOX_WITH_OBJ_RARE", 39, {2.0f, 2.0f, 2.0f}, 4, 616, 0, 11, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_ITEM_BOX_WITH_OBJ_NOBLE", 39, {2.0f, 2.0f, 2.0f}, 4, 641, 0, 11, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_ITEM_BOX_WITH_OBJ_DROP", 40, {2.0f, 2.0f, 2.0f}, 4, 615, 0, 11, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_ITEM_BOX_WITH_OBJ_DROP_RARE", 40, {2.0f, 2.0f, 2.0f}, 4, 616, 0, 11, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_ITEM_BOX_WITH_OBJ_DROP_NOBLE", 40, {2.0f, 2.0f, 2.0f}, 4, 641, 0, 11, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_FIELDMAP_CHANGE_WITH_FLAG", 41, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 3, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_WORLDMAP_CHANGE_WITH_FLAG", 42, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 3, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_MAP_CHANGE_INFO_WITH_FLAG", 43, {1.0f, 1.0f, 1.0f}, -1, 0, 2, -1, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_BREAKABLE_OBJECT_WITH_OBJ", 32, {1.0f, 1.0f, 1.0f}, 4, 626, 3, -1, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_LANDMARK_WITH_OBJ", 37, {1.0f, 2.0f, 1.0f}, 4, 625, 0, 1, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_EVENT_OPEN_ICON", 8, {1.0f, 2.0f, 1.0f}, 3, 0, 0, 0, -1, 0, 25.0f},
    {"FIELDMAP_GIMMICK_TYPE_MAP_EFFECT", 0, {1.0f, 2.0f, 1.0f}, 2, 2, -1, -1, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_MAP_EFFECT2", 0, {1.0f, 2.0f, 1.0f}, 2, 4, -1, -1, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_MAP_EFFECT_WALL", 0, {1.0f, 2.0f, 1.0f}, 2, 3, -1, -1, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_TIMEZONE_BARRICADE", 44, {1.0f, 2.0f, 1.0f}, -1, -1, -1, -1, -1, 1, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_WEATHER_BARRICADE", 45, {1.0f, 2.0f, 1.0f}, -1, -1, -1, -1, -1, 1, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_SKY_OBJECT_WOOD", 46, {1.0f, 3.0f, 1.0f}, 4, 651, -1, -1, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_SKY_OBJECT_NIGHT_FLOWER", 46, {1.0f, 3.0f, 1.0f}, 4, 655, -1, -1, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_SKY_OBJECT_RAIN_STONE", 46, {1.0f, 3.0f, 1.0f}, 4, 656, -1, -1, -1, 1, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_SKY_OBJECT_THUNDER_STONE", 46, {1.0f, 3.0f, 1.0f}, 4, 657, -1, -1, -1, 1, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_SKY_OBJECT_THUNDER_STONE_B", 46, {1.0f, 3.0f, 1.0f}, 4, 669, -1, -1, -1, 1, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_MESSAGE_OBJ_Q", 23, {1.0f, 2.0f, 1.0f}, -1, 0, 0, 1, -1, 0, -1.0f},
    {"FIELDMAP_GIMMICK_TYPE_ITEM_D_MULTIPLE_PROGRAM", 21, {1.0f, 2.0f, 1.0f}, 2, 0, 0, 5, 0, 0, 15.0f},
    {"FIELDMAP_GIMMICK_TYPE_ITEM_D_MULTIPLE_RARE_PROGRAM", 21, {1.0f, 2.0f, 1.0f}, 2, 0, 0, 5, -1, 0, 15.0f},
};
// clang-format on

// reserved, effect, offset, scale weights, rate, start, colour, pass-on word, group flag.
constexpr FMDataGimmickEffectSettings kEffectSettings[kGimmickEffectSettingsCount] = {
    {0, 0, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, -1.0f, 0, {1.0f, 1.0f, 1.0f, 1.0f}, 0, 1},
    {0, 628, {0.0f, 0.2f, 0.0f}, {0.3f, 0.4f, 0.3f}, -1.0f, 0, {0.2f, 0.0f, 0.7f, 0.0f}, 0, 1},
    {0, 759, {0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, -1.0f, 0, {0.0f, 0.0f, 0.0f, 0.0f}, 0, 1},
    {0, 645, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, -1.0f, 0, {0.0f, 0.0f, 0.0f, 0.0f}, 0, 1},
    {0, 761, {0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, -1.0f, 0, {0.0f, 0.0f, 0.0f, 0.0f}, 0, 1},
};

}  // namespace fm_data_gimmick_rows

// Fills the object's own arrays from the constant rows. The lookups return pointers into these
// arrays, so load() has to run before their rows hold the table's values. Calling it again writes
// every row anew, which also undoes changes made through kindForTest.
void FMDataGimmick::load() {
    // The position of a row is its kind index: FIELDMAP_GIMMICK_TYPE_ITEM_BOX is 0 and
    // FIELDMAP_GIMMICK_TYPE_ITEM_BOX_WITH_OBJ is 44. A row inserted in the middle would shift the
    // index of each one after it. std::copy does not check its target, so m_kinds needs room for
    // kGimmickKindCount rows. Too many rows in the constant table fail to compile, but too few do
    // not: the remaining ones would be filled with zeros.
    std::copy(std::begin(fm_data_gimmick_rows::kKinds), std::end(fm_data_gimmick_rows::kKinds),
              m_kinds);
    // These rows are found by position too, apart from the kinds: index 1 is the row with effect
    // 628 and index 4 the one with effect 761. The target must hold kGimmickEffectSettingsCount
    // rows.
    std::copy(std::begin(fm_data_gimmick_rows::kEffectSettings),
              std::end(fm_data_gimmick_rows::kEffectSettings), m_effectSettings);
}

// Returns a pointer into the table, not a copy, so it is valid for as long as this object lives. A
// later load() writes over the same row in place, and a pointer kept from before then shows the
// new values.
const FMDataGimmickKind* FMDataGimmick::getKind(std::int32_t index) const {
    // The index is signed, so both ends need a test. With 69 kinds, 68 gives the last row, while
    // 69 and -1 give null; a caller has to check for null before reading the row.
    if (index < 0 || index >= kGimmickKindCount) return nullptr;
    return &m_kinds[index];
}

// Gives a test write access to the very row that getKind returns, so a change shows in the next
// lookup and through pointers already handed out. It stays until load() copies the constant rows
// again; the constants themselves are not touched.
FMDataGimmickKind* FMDataGimmick::kindForTest(std::int32_t index) {
    // Keeps to the same range as getKind, so an index that has no row gives null here as well and
    // a test cannot write outside the array.
    return index >= 0 && index < kGimmickKindCount ? &m_kinds[index] : nullptr;
}

// Works like getKind on the second array, and its pointer follows the same rules: it lives as long
// as the table and sees what a later load() writes. The index is the row's position among the
// settings, not the effect number stored in it, so the row of effect 759 is reached with 2.
const FMDataGimmickEffectSettings* FMDataGimmick::getEffectSettings(std::int32_t index) const {
    // Five rows make 0 to 4 the valid range. An effect number passed by mistake, such as 628,
    // falls outside it and gives null rather than a wrong row.
    if (index < 0 || index >= kGimmickEffectSettingsCount) return nullptr;
    return &m_effectSettings[index];
}
