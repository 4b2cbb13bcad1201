// The event mode sets and the parts scripts' names.
#include "event/script/event_mode_sets.h"

namespace {

// Game-mode types: 2 balloon, 4 choice list, 5 money window, 8 caption, 9 skip icon, 10 clear
// save, 11 movie, 13 item-received window, 23 event item selection, 28 calendar, 29 container.
constexpr std::int32_t kMaxTypes = 8;
// Answers two lookups from constant tables: the game-mode types an event mode set opens, and the
// name of a parts script. The sets differ in length, so each row is a fixed array with a count in
// front, and only the counted part is copied out. Both lookups check the range before they index.
struct ModeSet {
    std::int32_t count;
    std::int32_t types[kMaxTypes];
};
// The balloon, type 2, comes first in each row. Places past the count are zero and must not be
// read as types.
constexpr ModeSet kModeSets[kEventModeSetCount] = {
    {7, {2, 4, 5, 8, 9, 13, 10}},
    {1, {2}},
    {2, {2, 4}},
    {2, {2, 5}},
    {2, {2, 8}},
    {2, {2, 9}},
    {2, {2, 13}},
    {2, {2, 10}},
    {2, {2, 28}},
    {2, {2, 23}},
    {2, {2, 11}},
    {2, {2, 29}},
};

constexpr const char* kPartsScripts[kPartsScriptCount] = {
    "BSP_TEST",
    "BSP_TEST2",
    "BSP_TURN_TGT_MONSTER",
    "BSP_TURN_TGT_PARTY",
    "BSP_TURN_DEF_MONSTER",
    "BSP_TURN_DEF_PARTY",
    "BSP_TURN_CHARA_TGT",
    "BSP_POS_SHIFT_TEMP_MONSTER",
    "BSP_POS_SHIFT_TEMP_PARTY",
    "BSP_EFF_C_TEMP_TGT_P",
    "BSP_EFF_C_TEMP_CURRENT_P",
    "BSP_TIME_EFF_TEMP_P",
    "BSP_TIME_PLUS_1S",
    "BSP_EV_ADDTYPE_BUC",
    "BSP_EV_BUCMODE_ON",
    "BSP_EV_BUCMODE_OFF",
    "BSP_EV_BUCMODE_KILL",
    "BSP_EV_BUCMODE_ON_2",
    "BSP_EV_BUCMODE_OFF_2",
    "BSP_EV_SE_KNOCK01S",
    "BSP_EV_SE_DOOROPEN01S",
    "BSP_EV_SE_DOORCLOSE01S",
    "BSP_EV_SE_SARU01S",
    "BSP_EV_SE_SARU02S",
    "BSP_EV_FADE_FLASH",
};

}  // namespace

void getEventModeSet(std::int32_t set, std::vector<std::int32_t>& out) {
    // Emptied before the range check, so an unknown set does not leave the caller with earlier
    // contents.
    out.clear();
    if (set < 0 || set >= kEventModeSetCount) return;
    const ModeSet& row = kModeSets[set];
    out.assign(row.types, row.types + row.count);
}

const char* getPartsScriptName(std::int32_t index) {
    // Never null, so the result can go straight into a std::string.
    return index >= 0 && index < kPartsScriptCount ? kPartsScripts[index] : "";
}
