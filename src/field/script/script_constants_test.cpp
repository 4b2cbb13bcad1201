// The script constant table against the lists it was written from, against the data tables'
// motion enumeration, and as bare names in scripts run by the script engine.
#include "field/script/script_constants.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/framework/framework.h"
#include "data/tables/tag_converters.h"
#include "field/script/script_core.h"
#include "field/script/script_test_support.h"
#include "script/api.h"

namespace script_constants_test {

// Builds an independent list of constant names and values, then holds the registered table to it.
// Motion tags get their numbers from their position, event-command codes are put together from a
// group and a low part, and the rest are written out; expectedConstants() joins the three into one
// flat list. One test compares that list with scriptConstants() in both directions, and a second
// compares the motion tags with the data tables' own numbering. The fixture at the end starts a
// script engine and captures what it prints, to show that scripts can read the names bare and that
// a name left out stops the script.
struct Named {
    const char* name;
    // The whole value in kPlainConstants, but just the low part inside a CodeGroup, where
    // expectedConstants() still has to add the group's top bits.
    std::int32_t value;
};

// The motion tags in order: each is its position, except that MOTION_EV_ACT_31 to _40 are left
// out and the names after them keep their numbers (MOTION_EV_ACT_41 is 125).
constexpr const char* kMotionNames[] = {
    "MOTION_WAIT",       "MOTION_PINCH",         "MOTION_BREAK",     "MOTION_GUARD",
    "MOTION_DAMAGE",     "MOTION_DOWN",          "MOTION_DOWN_LOOP", "MOTION_STANDUP",
    "MOTION_B_RUN",      "MOTION_WIN_ACTION",    "MOTION_LVUP",      "MOTION_B_APPEAR",
    "MOTION_B_DEAD",     "MOTION_ATTACK00",      "MOTION_ATTACK01",  "MOTION_ATTACK02",
    "MOTION_ATTACK03",   "MOTION_ATTACK04",      "MOTION_ATTACK05",  "MOTION_ATTACK06",
    "MOTION_ATTACK07",   "MOTION_S_ATTACK",      "MOTION_S_GUARD_1", "MOTION_S_GUARD_2",
    "MOTION_S_COMBO_IN", "MOTION_S_COMBO_1",     "MOTION_S_COMBO_2", "MOTION_S_COMBO_3",
    "MOTION_S_BURST",    "MOTION_EX1",           "MOTION_EX2",       "MOTION_EX3",
    "MOTION_EX4",        "MOTION_EX5",           "MOTION_EX6",       "MOTION_EX7",
    "MOTION_EX8",        "MOTION_EX9",           "MOTION_EX10",      "MOTION_ITEMUSE00",
    "MOTION_ITEMUSE01",  "MOTION_ITEMUSE02",     "MOTION_ITEMUSE03", "MOTION_ITEMUSE04",
    "MOTION_ITEMUSE05",  "MOTION_ITEMUSE06",     "MOTION_ITEMUSE07", "MOTION_F_WAIT",
    "MOTION_WALK",       "MOTION_RUN",           "MOTION_RUN_APP",   "MOTION_SIT_DOWN",
    "MOTION_TALK",       "MOTION_ACT_00",        "MOTION_ACT_01",    "MOTION_ACT_02",
    "MOTION_TURN_L",     "MOTION_TURN_R",        "MOTION_JUMP",      "MOTION_KNOCK",
    "MOTION_PICK",       "MOTION_BOX",           "MOTION_F_ITEM",    "MOTION_F_BATTLE",
    "MOTION_WAIT_LONG",  "MOTION_READ",          "MOTION_WELL",      "MOTION_CALL",
    "MOTION_EV_NORMAL1", "MOTION_EV_NORMAL2",    "MOTION_EV_HAPPY",  "MOTION_EV_ANGRY",
    "MOTION_EV_SAD",     "MOTION_EV_SHOCK",      "MOTION_EV_THINK",  "MOTION_EV_YES",
    "MOTION_EV_NO",      "MOTION_EV_YES_N1",     "MOTION_EV_NO_N1",  "MOTION_EV_YES_N2",
    "MOTION_EV_NO_N2",   "MOTION_EV_NAME_TELOP", "MOTION_EV_GREET",  "MOTION_EV_MANNER",
    "MOTION_EV_ACT_0",   "MOTION_EV_ACT_1",      "MOTION_EV_ACT_2",  "MOTION_EV_ACT_3",
    "MOTION_EV_ACT_4",   "MOTION_EV_ACT_5",      "MOTION_EV_ACT_6",  "MOTION_EV_ACT_7",
    "MOTION_EV_ACT_8",   "MOTION_EV_ACT_9",      "MOTION_EV_ACT_10", "MOTION_EV_ACT_11",
    "MOTION_EV_ACT_12",  "MOTION_EV_ACT_13",     "MOTION_EV_ACT_14", "MOTION_EV_ACT_15",
    "MOTION_EV_ACT_16",  "MOTION_EV_ACT_17",     "MOTION_EV_ACT_18", "MOTION_EV_ACT_19",
    "MOTION_EV_ACT_20",  "MOTION_EV_ACT_21",     "MOTION_EV_ACT_22", "MOTION_EV_ACT_23",
    "MOTION_EV_ACT_24",  "MOTION_EV_ACT_25",     "MOTION_EV_ACT_26", "MOTION_EV_ACT_27",
    "MOTION_EV_ACT_28",  "MOTION_EV_ACT_29",     "MOTION_EV_ACT_30", "MOTION_EV_ACT_41",
    "MOTION_EV_ACT_42",  "MOTION_EV_ACT_43",     "MOTION_EV_ACT_44", "MOTION_EV_ACT_45",
    "MOTION_EV_ACT_46",  "MOTION_EV_ACT_47",     "MOTION_EV_ACT_48", "MOTION_EV_ACT_49",
    "MOTION_EV_ACT_50",  "MOTION_EV_ACT_51",     "MOTION_EV_ACT_52", "MOTION_EV_ACT_53",
    "MOTION_EV_ACT_54",  "MOTION_EV_ACT_55",     "MOTION_EV_ACT_56", "MOTION_EV_ACT_57",
    "MOTION_EV_ACT_58",  "MOTION_EV_ACT_59",     "MOTION_EV_ACT_60",
};

// Turns an index into kMotionNames into the tag's number. Positions 0 to 114 are the number
// itself; from 115 on, the ten names left out are added back. MOTION_EV_ACT_30 sits at 114 and
// stays 114, MOTION_EV_ACT_41 sits at 115 and becomes 125, and the last name, MOTION_EV_ACT_60,
// sits at 134 and becomes 144.
std::int32_t motionNumber(std::size_t position) {
    // Must stay the index of MOTION_EV_ACT_41 in kMotionNames. A name inserted or removed ahead of
    // it moves the gap, and this number has to move along with it, or the tags next to the gap get
    // numbers that are off by ten.
    constexpr std::size_t kFirstAfterGap = 115;  // MOTION_EV_ACT_41
    // The sum is done in std::size_t and narrowed last; the largest result for this list is 144,
    // so the cast loses nothing.
    return static_cast<std::int32_t>(position < kFirstAfterGap ? position : position + 10);
}

// Event-command codes: the group placed at the top of the word (shifted by 24 for a top byte,
// 20 for top 12 bits) and each command's low part.
struct CodeGroup {
    // Unshifted, and unsigned so that moving it to the top of the word is well defined. The values
    // used here leave bit 31 clear once shifted, so the finished codes stay positive as
    // std::int32_t.
    std::uint32_t top;
    // Has to match the width of top: two hex digits go with 24, three with 20. Shifting 0x741 by
    // 24 would push its leading digit out of the 32-bit word and give 0x41000000 instead of
    // 0x74100000.
    int shift;
    // Each value has to be below 1 << shift, since it is combined with the group by OR and a
    // larger one would run into the group's bits. The largest in use is 139.
    std::vector<Named> commands;
};

// Low parts are written out, not counted, because the numbering has holes: group 0x71 goes from 36
// to 42, and group 0x73 passes over 50 and 84. Groups may share a top byte and still not collide,
// since the next hex digit tells them apart. Low part 18 is 0x74000012 in group 0x74
// (ECT_CAMERA_FOLLOW_LENGTH_SET) but 0x74100012 in group 0x741
// (ECT_FIELDMAP_CAMERA_SET_FOLLOW_CHARA).
const CodeGroup kCodeGroups[] = {
    {0x70,
     24,
     {{"ECT_START", 0},
      {"ECT_MACRO_TIME_WAIT", 1},
      {"ECT_MACRO_FIELDMAP_CAMERA_MOVE_WAIT", 2},
      {"ECT_MACRO_CHARA_WAIT", 3},
      {"ECT_MACRO_CHARA_MARKER_WAIT", 4},
      {"ECT_MACRO_CAMERA_WAIT", 5}}},
    {0x71,
     24,
     {{"ECT_FIELDMAP_EVENT_START_WAIT", 1},
      {"ECT_FIELDMAP_CHANGE", 2},
      {"ECT_FIELDMAP_CHARA_ADDITION", 3},
      {"ECT_FIELDMAP_CHARA_ADDITION_EX", 4},
      {"ECT_FIELDMAP_CHARA_DELETE", 5},
      {"ECT_FIELDMAP_CHARA_DELETE_ALL", 6},
      {"ECT_FIELDMAP_CHARA_SET_EVENT_MODE", 7},
      {"ECT_FIELDMAP_CHARA_COLLISION_FLAG", 8},
      {"ECT_FIELDMAP_CHARA_SET_BRAIN_MODE", 9},
      {"ECT_FIELDMAP_EVENT_OBJECT_VISIBLE_SET", 10},
      {"ECT_FIELDMAP_NPC_ENEMY_RESET", 11},
      {"ECT_FIELDMAP_CHANGE_NOT_BGM", 12},
      {"ECT_FIELDMAP_GIMMICK_RESET", 13},
      {"ECT_FIELDMAP_GIMMICK_RESET_BY_TYPE", 14},
      {"ECT_FIELDMAP_GIMMICK_ICON_DRAW_FLAG", 15},
      {"ECT_FIELDMAP_MAPVISIBLE_SET", 16},
      {"ECT_FIELDMAP_MAPANIMATION_EXEC", 17},
      {"ECT_FIELDMAP_GIMMICK_ALL_NOT_VISIBLE", 18},
      {"ECT_FIELDMAP_GIMMICK_ALL_VISIBLE_RECOVER", 19},
      {"ECT_FIELDMAP_GIMMICK_SET_VISIBLE", 20},
      {"ECT_FIELDMAP_FOG_SET", 21},
      {"ECT_FIELDMAP_FOG_TRANSLATE", 22},
      {"ECT_FIELDMAP_LOAD_ASYNC_CHARA", 23},
      {"ECT_FIELDMAP_KILL_ASYNC_CHARA", 24},
      {"ECT_FIELDMAP_SET_DISP_SHADOW", 25},
      {"ECT_FIELDMAP_ADD_REFRACTION_EFFECT", 26},
      {"ECT_FIELDMAP_DEL_REFRACTION_EFFECT", 27},
      {"ECT_FIELDMAP_KILL_ONE_ASYNC_CHARA", 28},
      {"ECT_FIELDMAP_CHANGE_COLOR_NODE_ONOFF", 29},
      {"ECT_FIELDMAP_NPC_CHARA_RESET", 30},
      {"ECT_FIELDMAP_WINGROUP_PRELOAD", 31},
      {"ECT_FIELDMAP_WINGROUP_PREFREE", 32},
      {"ECT_FIELDMAP_CHARA_TRANSPARENT_FOCUS", 33},
      {"ECT_FIELDMAP_SET_FIELD_COLOR", 34},
      {"ECT_FIELDMAP_SET_FIELD_COLOR_MOVE", 35},
      {"ECT_FIELDMAP_WAIT_FIELD_COLOR_MOVE", 36},
      {"ECT_FIELDMAP_FOG_SCAT_ORG", 42},
      {"ECT_FIELDMAP_LIGHT_PARALLEL_SET", 43},
      {"ECT_FIELDMAP_LIGHT_PARALLEL_ORG", 44},
      {"ECT_FIELDMAP_LIGHT_AMBIENT_SET", 45},
      {"ECT_FIELDMAP_LIGHT_AMBIENT_ORG", 46},
      {"ECT_FIELDMAP_CHARA_LIGHT_DIR_SET", 47},
      {"ECT_FIELDMAP_CHARA_LIGHT_DIR_ORG", 48},
      {"ECT_FIELDMAP_CHARA_LIM_LIGHT_DIR_SET", 49},
      {"ECT_FIELDMAP_CHARA_LIM_LIGHT_DIR_ORG", 50},
      {"ECT_FIELDMAP_CHARA_LIGHT_COLOR_SET", 51},
      {"ECT_FIELDMAP_CHARA_LIGHT_COLOR_ORG", 52},
      {"ECT_FIELDMAP_CHARA_LIM_LIGHT_COLOR_SET", 53},
      {"ECT_FIELDMAP_CHARA_LIM_LIGHT_COLOR_ORG", 54},
      {"ECT_FIELDMAP_STOP_ENEMY_MOVE", 59},
      {"ECT_FIELDMAP_NPC_ENEMY_RESET_SYNC", 60}}},
    {0x72, 24, {{"ECT_BATTLE_ADD_EFFECT_ID", 4}}},
    {0x73,
     24,
     {{"ECT_CHARA_SET_MARKER", 1},
      {"ECT_CHARA_CAMERA_QUAKE_SET", 2},
      {"ECT_CHARA_TIME_WAIT", 3},
      {"ECT_CHARA_POS_SET", 4},
      {"ECT_CHARA_MOTION_SET", 5},
      {"ECT_CHARA_MOTION_WAIT", 6},
      {"ECT_CHARA_MOTION_SET_DIRECT", 7},
      {"ECT_CHARA_MOTION_SET_DIV", 8},
      {"ECT_CHARA_MOTION_SET_SPEED", 9},
      {"ECT_CHARA_MOTION_SET_LOOP", 10},
      {"ECT_CHARA_MOTION_SET_AUTO_LOOP", 11},
      {"ECT_CHARA_MOTION_SPEED_MOVE_SET", 12},
      {"ECT_CHARA_MOTION_SET_OFFSET_ONLY", 13},
      {"ECT_CHARA_MOTION_SET_OFFSET_AUTO_LOOP", 14},
      {"ECT_CHARA_COLOR_SET", 15},
      {"ECT_CHARA_COLOR_MOVE_SET", 16},
      {"ECT_CHARA_COLOR_MOVE_WAIT", 17},
      {"ECT_CHARA_MOVE_SET", 18},
      {"ECT_CHARA_MOVE_WAIT", 19},
      {"ECT_CHARA_MOVE_SET_WAIT", 20},
      {"ECT_CHARA_MOVE_PRE_WAIT", 21},
      {"ECT_CHARA_MOVE_CLEAR", 22},
      {"ECT_CHARA_ROT_SET", 23},
      {"ECT_CHARA_ROT_SET_TARGET", 24},
      {"ECT_CHARA_ROT_SET_TARGET_ALL", 25},
      {"ECT_CHARA_ROT_MOVE_SET", 26},
      {"ECT_CHARA_ROT_MOVE_SET_TARGET", 27},
      {"ECT_CHARA_ROT_MOVE_SET_TARGET_ALL", 28},
      {"ECT_CHARA_ROT_MOVE_WAIT", 29},
      {"ECT_CHARA_ROT_SET_DEFAULT", 30},
      {"ECT_CHARA_ROT_SET_MIX", 31},
      {"ECT_CHARA_ROT_SET_TARGET_MIX", 32},
      {"ECT_CHARA_ROT_STOP", 33},
      {"ECT_CHARA_OFFSET_ROT_MOVE", 34},
      {"ECT_CHARA_SCALE_SET", 35},
      {"ECT_CHARA_SCALE_MOVE_SET", 36},
      {"ECT_CHARA_SCALE_MOVE_WAIT", 37},
      {"ECT_CHARA_EFF_ADD", 38},
      {"ECT_CHARA_EFF_WAIT", 39},
      {"ECT_CHARA_EFF_ADD_WAIT", 40},
      {"ECT_CHARA_EFF_MOVE_SET", 41},
      {"ECT_CHARA_EFF_MOVE_WAIT", 42},
      {"ECT_CHARA_EFF_MOVE_WAIT_STOP", 43},
      {"ECT_CHARA_EFF_PRE_WAIT", 44},
      {"ECT_CHARA_EFF_STOP", 45},
      {"ECT_CHARA_EFF_KILL", 46},
      {"ECT_CHARA_NODEEFF_ADD", 47},
      {"ECT_CHARA_NODEEFF_STOP", 48},
      {"ECT_CHARA_NODEEFF_KILL", 49},
      {"ECT_CHARA_LOOK_SET", 51},
      {"ECT_CHARA_LOOK_SET_TARGET", 52},
      {"ECT_CHARA_LOOK_MOVE_SET", 53},
      {"ECT_CHARA_LOOK_MOVE_SET_TARGET", 54},
      {"ECT_CHARA_LOOK_MOVE_WAIT", 55},
      {"ECT_CHARA_LOOK_FOLLOW_TARGET_SET", 56},
      {"ECT_CHARA_LOOK_CLEAR", 57},
      {"ECT_CHARA_EFFECT_BASE_SET", 58},
      {"ECT_CHARA_EFFECT_BASE_WAIT", 59},
      {"ECT_CHARA_EFFECT_BASE_SET_WAIT", 60},
      {"ECT_CHARA_EFFECT_BASE_UNSET", 61},
      {"ECT_CHARA_SE_PLAY", 62},
      {"ECT_CHARA_SE_STOP", 63},
      {"ECT_CHARA_CHANGE_PARTS", 64},
      {"ECT_CHARA_CHANGE_MODEL", 65},
      {"ECT_CHARA_CHANGE_ADD_OBJ", 66},
      {"ECT_CHARA_SET_ADD_OBJ_DISP", 67},
      {"ECT_CHARA_NODECHARA_ADD", 68},
      {"ECT_CHARA_NODECHARA_DETACHCHILD", 69},
      {"ECT_CHARA_NODECHARA_DETACH", 70},
      {"ECT_CHARA_SET_DISP", 71},
      {"ECT_CHARA_SYNCHRO_INDEX_SET", 72},
      {"ECT_CHARA_SYNCHRO_INDEX_WAIT", 73},
      {"ECT_CHARA_ADD_EFFECT_CHARA", 74},
      {"ECT_CHARA_PURGE_SELF", 75},
      {"ECT_CHARA_RESERVE_DELETE_SELF", 76},
      {"ECT_CHARA_ADD_REMOTE_WEAPON_CHARA", 77},
      {"ECT_CHARA_BACKUP_POS", 78},
      {"ECT_CHARA_RESTORE_POS", 79},
      {"ECT_CHARA_SET_FLAG", 80},
      {"ECT_CHARA_SET_PROGRAM_MOTION_WAIT", 81},
      {"ECT_CHARA_MULTI_MOTION_LOOP_ADD", 82},
      {"ECT_CHARA_MULTI_MOTION_LOOP_CLEAR", 83},
      {"ECT_CHARA_ROT_SET_COPY_TARGET_ALL", 85},
      {"ECT_CHARA_ROT_MOVE_SET_COPY_TARGET", 86},
      {"ECT_CHARA_ROT_MOVE_SET_COPY_TARGET_ALL", 87},
      {"ECT_CHARA_FACIAL_MOTION_SET", 88},
      {"ECT_CHARA_FACIAL_BROW_MOTION_SET_SPEED", 89},
      {"ECT_CHARA_FACIAL_EYE_MOTION_SET_SPEED", 90},
      {"ECT_CHARA_FACIAL_MOUTH_MOTION_SET_SPEED", 91},
      {"ECT_CHARA_FACIAL_BROW_MOTION_SET_LOOP", 92},
      {"ECT_CHARA_FACIAL_EYE_MOTION_SET_LOOP", 93},
      {"ECT_CHARA_FACIAL_MOUTH_MOTION_SET_LOOP", 94},
      {"ECT_CHARA_LOAD_ONE_MOTION", 95},
      {"ECT_CHARA_MULTI_MOTION_LOOP_CHANGE_TYPE", 96},
      {"ECT_CHARA_NODEFOLLOW_ADD", 97},
      {"ECT_CHARA_SE_NON_STREAM_PLAY", 99},
      {"ECT_CHARA_VOICE_PLAY", 102},
      {"ECT_CHARA_NODEFOLLOW_DEL", 104},
      {"ECT_CHARA_SET_PROGRAM_ROT", 105},
      {"ECT_CHARA_EFF_FADEOUT", 113},
      {"ECT_CHARA_NODEEFF_FADEOUT", 114},
      {"ECT_CHARA_OFFSET_ROT_MOVE_WITHOUT_SORTROT", 115}}},
    {0x74,
     24,
     {{"ECT_CAMERA_C_TYPE_SET", 1},
      {"ECT_CAMERA_TIME_WAIT", 2},
      {"ECT_CAMERA_EYE_POS_SET", 3},
      {"ECT_CAMERA_EYE_MOVE_SET", 4},
      {"ECT_CAMERA_EYE_MOVE_WAIT", 5},
      {"ECT_CAMERA_AT_POS_SET", 6},
      {"ECT_CAMERA_AT_MOVE_SET", 7},
      {"ECT_CAMERA_AT_MOVE_WAIT", 8},
      {"ECT_CAMERA_EYEAT_POS_SET", 9},
      {"ECT_CAMERA_ROT_MOVE_SET", 10},
      {"ECT_CAMERA_ROT_MOVE_WAIT", 11},
      {"ECT_CAMERA_LENGTH_MOVE_SET", 12},
      {"ECT_CAMERA_LENGTH_MOVE_WAIT", 13},
      {"ECT_CAMERA_QUAKE_SET", 14},
      {"ECT_CAMERA_QUAKE_WAIT", 15},
      {"ECT_CAMERA_QUAKE_STOP", 16},
      {"ECT_CAMERA_FOLLOW_TARGET_SET", 17},
      {"ECT_CAMERA_FOLLOW_LENGTH_SET", 18},
      {"ECT_CAMERA_FOLLOW_ANG_SET", 19},
      {"ECT_CAMERA_FOLLOW_SPRING_PARAM_SET", 20},
      {"ECT_CAMERA_PRESET_SET", 21},
      {"ECT_CAMERA_PRESET_ANG_SET", 22},
      {"ECT_CAMERA_PRESET_MOVE_TYPE_SET", 23},
      {"ECT_CAMERA_FOV_SET", 24},
      {"ECT_CAMERA_FOV_RESET", 25},
      {"ECT_CAMERA_FOV_MOVE", 26},
      {"ECT_CAMERA_FOV_WAIT", 27},
      {"ECT_CAMERA_FOV_STOP", 28},
      {"ECT_CAMERA_MOVE_KILL", 29},
      {"ECT_CAMERA_EYE_MOVE_PRE_WAIT", 30},
      {"ECT_CAMERA_AT_MOVE_PRE_WAIT", 31}}},
    {0x741,
     20,
     {{"ECT_FIELDMAP_CAMERA_SET_FOLLOW_CHARA", 18},
      {"ECT_FIELDMAP_CAMERA_DATA_EFFECT_SET", 19},
      {"ECT_FIELDMAP_CAMERA_ALL_ABSOLUTE", 20}}},
    {0x743,
     20,
     {{"ECT_VARIINDEX_INDEX_START", 1},
      {"ECT_VARIINDEX_INDEX_SETTING", 2},
      {"ECT_VARIINDEX_INDEX_SET_POS", 3}}},
    {0x75,
     24,
     {{"ECT_EVENT_SET_TIME_EFFECT", 11},
      {"ECT_EVENT_WAIT_TIME_EFFECT", 12},
      {"ECT_EVENT_SET_POST_EFFECT", 13},
      {"ECT_EVENT_WAIT_POST_EFFECT", 14},
      {"ECT_EVENT_CONTRAST_WAIT", 21},
      {"ECT_EVENT_CONTRAST_SET_MIX", 22},
      {"ECT_EVENT_VOICE_PLAY", 31},
      {"ECT_EVENT_VOICE_PLAY_RAND", 32},
      {"ECT_EVENT_VOICE_STOP", 33},
      {"ECT_EVENT_EVENT_FLAG_SET", 34},
      {"ECT_EVENT_EVENT_FLAG_ADD", 35},
      {"ECT_EVENT_EVENT_RISE_SET", 36},
      {"ECT_EVENT_POST_EFFECT_BLUR_SET_TARGET", 103},
      {"ECT_EVENT_DEL_POST_EFFECT_ALL", 139}}},
    {0x751,
     20,
     {{"ECT_SOUND_SE_PLAY", 1},
      {"ECT_SOUND_SE_STOP", 2},
      {"ECT_SOUND_BG_PLAY", 3},
      {"ECT_SOUND_BG_STOP", 4},
      {"ECT_SOUND_BG_FADEOUT", 5},
      {"ECT_SOUND_BG_FADEIN", 6},
      {"ECT_SOUND_BG_FADE", 7}}},
    {0x752,
     20,
     {{"ECT_CONTRAST_SET", 1},
      {"ECT_CONTRAST_UNSET", 2},
      {"ECT_CONTRAST_WAIT", 3},
      {"ECT_CONTRAST_SET_MIX", 4}}},
    {0x78, 24, {{"ECT_SET_DEFCHARA_BCID", 4}}},
    {0x7F, 24, {{"ECT_END", 0}}},
};

// Every other constant with its value.
const std::vector<Named> kPlainConstants = {
    {"CHARA_MASTER", 0},
    {"CHARA_LINETH", 0},
    {"CHARA_VERDINE", 1},
    {"CHARA_VERDINE_RNPC_A", 278},
    {"CHARA_BOOK_00", 24},
    {"CHARA_EX_CUR", 10000},
    {"CHARA_EX_TGT", 10001},
    {"CHARA_EX_DEF", 10002},
    {"CHARA_EX_ID0", 10004},
    {"CHARA_E3D_COMMON_ITEM_DUMMY_01", 593},
    {"CHARA_E3D_COMMON_CHARA_DUMMY_01", 594},
    {"CHARA_BOSS_00", 421},
    {"CHARA_BOSS_01", 422},
    {"CHARA_BOSS_02", 423},
    {"FM_CHARA_TYPE_NORMAL", 0},
    {"FM_CHARA_TYPE_EFFECT", 1},
    {"BRAIN_MODE_USER", 0},
    {"BRAIN_MODE_EVENT", 1},
    {"BRAIN_MODE_NPC", 2},
    {"BRAIN_MODE_ENEMY", 3},
    {"BRAIN_MODE_DEFAULT", 5},
    {"BTL_MARKER_WAIT", 2},
    {"CURVE_LINEAR", 0},
    {"CURVE_SPEED_DOWN", 1},
    {"CURVE_LINEAR_LOOP", 2},
    {"CURVE_SPEED_UP", 3},
    {"CURVE_UPDOWN_LOOP", 4},
    {"CURVE_HEART_SHAME", 5},
    {"CURVE_16", 16},
    {"CURVE_10", 10},
    {"CURVE_13", 13},
    {"CAMERA_C_DEBUG", 0},
    {"CAMERA_C_MANUAL", 1},
    {"CAMERA_C_FOLLOW", 2},
    {"CAMERA_C_FOLLOW_DIR", 3},
    {"CAMERA_C_PRESET", 4},
    {"CAMERA_C_BATTLE_PLAYER", 5},
    {"CAMERA_C_BATTLE_PLAYER2", 6},
    {"CAMERA_C_BATTLE_BOSS", 7},
    {"CAMERA_C_FIELDMAP", 8},
    {"OBJ_TYPE_WORLD", 0},
    {"OBJ_TYPE_CHARA", 1},
    {"OBJ_TYPE_CAMERA", 2},
    {"OBJ_TYPE_FIELDMAP_CHARA", 3},
    {"OBJ_TYPE_FIELDMAP_GIMMICK", 4},
    {"OBJ_TYPE_CHARA_SELF", 5},
    {"MODEL_OFFSET_HOME", 0},
    {"MODEL_OFFSET_FOOT", 1},
    {"MODEL_OFFSET_BODY", 2},
    {"MODEL_OFFSET_HEAD", 4},
    {"MODEL_OFFSET_BOTTOM", 8},
    {"MODEL_OFFSET_ATTACK", 9},
    {"MODEL_OFFSET_ATTACK_B", 11},
    {"MODEL_OFFSET_ATTACK_B_SELF", 12},
    {"MODEL_OFFSET_NODIR_START", 14},
    {"MODEL_OFFSET_CAMP", 14},
    {"MODEL_OFFSET_DEFENCE", 13},
    {"MODEL_OFFSET_X_LINE", 15},
    {"MODEL_OFFSET_Z_LINE", 16},
    {"MODEL_OFFSET_ND_FOOT", 17},
    {"MODEL_OFFSET_ND_BODY", 18},
    {"MODEL_OFFSET_ND_HEAD", 20},
    {"MODEL_OFFSET_ND_BOTTOM", 24},
    {"MODEL_OFFSET_ND_ATTACK", 25},
    {"MODEL_OFFSET_ND_HOME", 26},
    {"MODEL_OFFSET_NODIR_END", 28},
    {"MODEL_OFFSET_ATTACK_SELF", 10},
    {"MODEL_OFFSET_FACE", 3},
    {"MODEL_OFFSET_EX1", 5},
    {"MODEL_OFFSET_EX2", 6},
    {"MODEL_OFFSET_EX3", 7},
    {"MOVE_NORMAL", 0},
    {"MOVE_CIRCLE", 1},
    {"MOVE_ACCEL", 2},
    {"MOVE_ABSH", 3},
    {"MOVE_FIX_ACCEL", 4},
    {"MOVE_LOOK_NONE", 0},
    {"MOVE_LOOK_Y", 1},
    {"MOVE_LOOK_ALL", 2},
    {"EFF_TYPE_GEOMETRY", 0},
    {"POST_EFFECT_FADE", 0},
    {"POST_EFFECT_BLUR", 1},
    {"POST_EFFECT_SEPIA", 13},
    {"POST_EFFECT_CROSS_FADE", 3},
    {"POST_EFFECT_NEGA", 5},
    {"POST_EFFECT_GLOW", 6},
    {"POST_EFFECT_HUE", 9},
    {"POST_EFFECT_GAMMA", 10},
    {"POST_EFFECT_COLOR", 11},
    {"POST_EFFECT_MONOTONE", 14},
    {"POST_EFFECT_WAVE", 16},
    {"POST_EFFECT_SOFT_DOF", 17},
    {"CAMERA_QUAKE_I_Y_NORMAL_SMALL_00", 0},
    {"CAMERA_QUAKE_I_X_ACCEL_U_SMALL_00", 1},
    {"CAMERA_QUAKE_I_XY_NORMAL_SMALL_00", 2},
    {"CAMERA_QUAKE_I_XY_ACCEL_U_SMALL_00", 3},
    {"CAMERA_QUAKE_I_XY_NORMAL_SMALL_01", 4},
    {"CAMERA_QUAKE_Y_Y_NORMAL_MIDDLE00", 30},
    {"CAMERA_QUAKE_Y_XY_NORMAL_SMALL00", 31},
    {"CAMERA_QUAKE_Y_Y_GROUND_BIG00", 32},
    {"CAMERA_QUAKE_Y_XYZ_NORMAL_SMALL00", 33},
    {"CAMERA_QUAKE_Y_XYZ_NORMAL_MIDDLE00", 34},
    {"CAMERA_QUAKE_Y_XYZ_NORMAL_BIG00", 35},
    {"CONTRAST_TYPE_FIELDMAP", 0},
    {"CONTRAST_TYPE_BALLOON_BUC", 1},
    {"CONTRAST_TYPE_BATTLE", 2},
    {"CONTRAST_TYPE_WORLDMAP", 3},
    {"CONTRAST_MODE_WHITE_OUT", 0},
    {"CONTRAST_MODE_WHITE_IN", 1},
    {"CONTRAST_MODE_BLACK_OUT", 2},
    {"CONTRAST_MODE_BLACK_IN", 3},
    {"CONTRAST_MODE_GRAY_OUT", 4},
    {"CONTRAST_MODE_GRAY_IN", 5},
    {"CONTRAST_MODE_EV_BO_0_50", 6},
    {"CONTRAST_MODE_EV_BO_50_100", 7},
    {"CONTRAST_MODE_EV_BO_50_80", 8},
    {"CONTRAST_MODE_EV_BO_80_100", 9},
    {"CONTRAST_MODE_EV_BI_50_0", 10},
    {"CONTRAST_MODE_EV_BI_80_0", 11},
    {"CONTRAST_MODE_EV_TEST_B", 12},
    {"CONTRAST_MODE_EV_TEST_R", 13},
    {"CONTRAST_MODE_SIREN_IN", 14},
    {"CONTRAST_MODE_SIREN_OUT", 15},
    {"CONTRAST_MODE_EV_BI_100_50", 17},
    {"CONTRAST_MODE_EV_BI_100_80", 18},
    {"SE_AURA01", 0},
    {"SE_AURA02", 1},
    {"SE_AURA03", 2},
    {"SE_AURA04", 3},
    {"SE_AURA05", 4},
    {"SE_AURA06", 5},
    {"SE_BELL01", 337},
    {"SE_CLOTH01", 6},
    {"SE_COMICAL05", 51},
    {"SE_DEAD01", 78},
    {"SE_ENCOUNT01", 79},
    {"SE_EXPLOSION01", 10},
    {"SE_EXPLOSION02", 11},
    {"SE_EXPLOSION03", 12},
    {"SE_EXPLOSION04", 13},
    {"SE_EXPLOSION05", 14},
    {"SE_EXPLOSION06", 15},
    {"SE_FIELDHIT01", 290},
    {"SE_FUON01", 17},
    {"SE_FUON02", 18},
    {"SE_FUON03", 19},
    {"SE_FX01", 20},
    {"SE_FX02", 21},
    {"SE_FX03", 22},
    {"SE_FX04", 23},
    {"SE_FX05", 24},
    {"SE_FX06", 25},
    {"SE_HEAL01", 89},
    {"SE_HIT01", 120},
    {"SE_JUMP01", 287},
    {"SE_LAND01", 288},
    {"SE_LASER04", 59},
    {"SE_SWING01", 38},
    {"SE_STEAM01", 37},
    {"SE_WAND01", 289},
    {"SE_WIND01", 42},
    {"SE_SPARK01", 68},
    {"SE_RECIPE02", 334},
    {"BGM_SY_RECIPE01", 144},
    {"EMOTION_ICON_GATHER", 5},
    {"EMOTION_ICON_CONTAINER", 9},
    {"EMOTION_ICON_MIX", 6},
    {"EMOTION_ICON_SAVE", 4},
    {"EMOTION_ICON_MAPCHANGE", 3},
    {"EMOTION_ICON_TALK", 7},
    {"EMOTION_ICON_EXCLAMATION", 0},
    {"EMOTION_ICON_QUESTION", 1},
    {"EMOTION_ICON_ENEMY_QUESTION", 12},
    {"EMOTION_ICON_ENEMY_EX", 13},
    {"EMOTION_ICON_ENEMY_ANGRY", 14},
    {"FACIAL_EYE_TALK", 0},
    {"FACIAL_EYE_FUN", 1},
    {"FACIAL_EYE_ANGRY", 2},
    {"FACIAL_EYE_SAD", 3},
    {"FACIAL_EYE_TALK_SP", 4},
    {"FACIAL_EYE_TALK_SP2", 5},
    {"FACIAL_EYE_TALK_SP3", 6},
    {"FACIAL_MOUTH_TALK", 0},
    {"FACIAL_MOUTH_TALK_STOP", 1},
    {"FACIAL_MOUTH_FUN", 2},
    {"FACIAL_MOUTH_FUN_STOP", 3},
    {"FACIAL_MOUTH_ANGRY", 4},
    {"FACIAL_MOUTH_ANGRY_STOP", 5},
    {"FACIAL_MOUTH_SAD", 6},
    {"FACIAL_MOUTH_SAD_STOP", 7},
    {"FACIAL_MOUTH_TALK_SP", 8},
    {"FACIAL_MOUTH_TALK_STOP_SP", 9},
    {"FACIAL_BROW_DEFAULT", 0},
    {"FACIAL_BROW_FUN", 1},
    {"FACIAL_BROW_ANGRY", 2},
    {"FACIAL_BROW_SAD", 3},
    {"TIME_EFFECT_ALL", 0},
    {"TIME_EFFECT_CHARA_ALL", 1},
    {"TIME_EFFECT_CAMERA_ALL", 2},
    {"TIME_EFFECT_CHARA_SINGLE", 3},
    {"TIME_EFFECT_CHARA_MOTION", 4},
};

// Name and value of every constant, each once.
std::vector<std::pair<std::string, std::int32_t>> expectedConstants() {
    // A vector of pairs, not a map, so that a name entered twice in the lists survives to be
    // noticed: the first test compares this size with that of a map built from it.
    std::vector<std::pair<std::string, std::int32_t>> expected;
    // The index matters as much as the name here, since motionNumber() works from the position
    // alone.
    for (std::size_t i = 0; i < std::size(kMotionNames); ++i) {
        expected.emplace_back(kMotionNames[i], motionNumber(i));
    }
    // Takes the groups one after another, so a command's code depends on its own group and low
    // part and not on where it stands in the list.
    for (const CodeGroup& group : kCodeGroups) {
        for (const Named& command : group.commands) {
            // ECT_FIELDMAP_CHANGE, group 0x71 with shift 24 and low part 2, gives 0x71000000 | 2 =
            // 0x71000002. The OR acts as an addition because the shift leaves the low bits zero.
            const std::uint32_t code =
                (group.top << group.shift) | static_cast<std::uint32_t>(command.value);
            // Back to the signed type that ScriptConstant uses. The highest group, 0x7F, gives
            // 0x7F000000, which still fits as a positive number.
            expected.emplace_back(command.name, static_cast<std::int32_t>(code));
        }
    }
    // These need no rule. Different names may share a value, as CHARA_MASTER and CHARA_LINETH
    // share 0, so uniqueness is asked of names and not of values.
    for (const Named& constant : kPlainConstants) {
        expected.emplace_back(constant.name, constant.value);
    }
    return expected;
}

// Every value the table registers under each name.
std::map<std::string, std::vector<std::int32_t>> registeredValues() {
    // Keeps a vector for each name, so that a repeated registration shows up as a second element
    // instead of overwriting the first.
    std::map<std::string, std::vector<std::int32_t>> values;
    for (const nspSQ::ScriptConstant& constant : nspSQ::scriptConstants()) {
        // operator[] creates the empty vector on a name's first appearance and the value is added
        // at once, so no vector in the result is empty. The first test relies on that when it
        // calls front(). The key is a std::string, so names are grouped by their text and not by
        // their pointer.
        values[constant.name].push_back(constant.value);
    }
    return values;
}

// Runs in stages: first the expected list is checked against itself, then the table's sizes, the
// order of the motion tags, each registered name against the list, each listed name against the
// table, and last the names that must be absent.
TEST(ScriptConstants, EveryRegistrationHasItsListedValue) {
    const auto expected = expectedConstants();
    // A fixed count catches a line lost from or added to the lists above, which a comparison with
    // a table changed in the same way would not. Being fatal, it ends the test before a wrong list
    // can flood the output with failures. The motion tags make up 135 of the 560.
    ASSERT_EQ(expected.size(), 560u);
    // The rule reproduces the numbers the lists state outright.
    const std::map<std::string, std::int32_t> expectedByName(expected.begin(), expected.end());
    // Building a map from the pairs keeps the first of two equal names and drops the second, so a
    // smaller map means a name was listed twice.
    ASSERT_EQ(expectedByName.size(), expected.size());
    // The numbers here are literals, independent of motionNumber() and the shifting, so a mistake
    // in either rule is not simply compared with itself. 114 and 125 stand on the two sides of the
    // gap, and 144 is the end of the tags.
    EXPECT_EQ(expectedByName.at("MOTION_RUN"), 49);
    EXPECT_EQ(expectedByName.at("MOTION_EV_ACT_30"), 114);
    EXPECT_EQ(expectedByName.at("MOTION_EV_ACT_41"), 125);
    EXPECT_EQ(expectedByName.at("MOTION_EV_ACT_60"), 144);
    // One code with a low part and, on the next line, one whose low part is zero, so that the
    // group's bits are checked alone as well.
    EXPECT_EQ(expectedByName.at("ECT_FIELDMAP_CHANGE"), 0x71000002);
    EXPECT_EQ(expectedByName.at("ECT_END"), 0x7F000000);

    const auto table = nspSQ::scriptConstants();
    // Counts registrations, while the map below counts distinct names. The difference, 562 - 560 =
    // 2, is the two names that are registered twice. Adding a constant means changing both numbers
    // and the 560 asked of the expected list.
    EXPECT_EQ(table.size(), 562u);
    const auto registered = registeredValues();
    EXPECT_EQ(registered.size(), 560u);

    // Motion tags come first, in their order.
    ASSERT_GE(table.size(), std::size(kMotionNames));
    // The size check before this loop is fatal because table[i] is not bounds-checked. Names are
    // compared as std::string, since comparing the two const char pointers would compare
    // addresses.
    for (std::size_t i = 0; i < std::size(kMotionNames); ++i) {
        if (std::string(table[i].name) != kMotionNames[i]) {
            ADD_FAILURE() << table[i].name << " at position " << i << ", not " << kMotionNames[i];
            // Stops at the first difference: one missing or extra tag shifts the others behind it,
            // and reporting each of them would hide the place where it started.
            break;
        }
    }

    // Collects the repeated names themselves, so that the final comparison names an unexpected one
    // instead of just reporting a wrong count.
    std::set<std::string> twice;
    for (const auto& [name, values] : registered) {
        // Adds the constant's name to any failure reported in this round of the loop, as the
        // checks below print bare values.
        SCOPED_TRACE(name);
        // No name carries two different values.
        for (const std::int32_t value : values) EXPECT_EQ(value, values.front());
        // A repeat is not a failure here. Which names may repeat is settled after the loop, by
        // comparing the whole set.
        if (values.size() > 1) twice.insert(name);
        EXPECT_LE(values.size(), 2u);
        const auto listed = expectedByName.find(name);
        if (listed == expectedByName.end()) {
            ADD_FAILURE() << "registered but not listed";
            // There is no listed value to compare with, and reading listed->second from the end
            // iterator would be undefined, so the round ends here.
            continue;
        }
        // Comparing the first value is enough, because the loop above has already held the others
        // to it.
        EXPECT_EQ(values.front(), listed->second);
    }
    // The opposite direction: the loop above starts from registered names and so cannot see a
    // listed one that is absent from the table.
    for (const auto& [name, value] : expected) {
        EXPECT_EQ(registered.count(name), 1u) << name << " is listed but not registered";
    }
    // Compares exact sets, so the check fails both when another name becomes repeated and when one
    // of these two stops being so.
    EXPECT_EQ(twice, (std::set<std::string>{"CHARA_LINETH", "ECT_FIELDMAP_FOG_SCAT_ORG"}));

    // Builds MOTION_EV_ACT_31 to MOTION_EV_ACT_40. Their numbers, 115 to 124, stay unused among
    // the motion tags, which is the gap that motionNumber() jumps over.
    for (int missing = 31; missing <= 40; ++missing) {
        EXPECT_EQ(registered.count("MOTION_EV_ACT_" + std::to_string(missing)), 0u) << missing;
    }
}

// Scripts and data tables each number the motions, and a tag has to mean the same motion in both.
// This walks the registered table directly, without the lists above, so it is a second source for
// the numbers.
TEST(ScriptConstants, MotionTagsAgreeWithTheDataTables) {
    int shared = 0;
    for (const nspSQ::ScriptConstant& constant : nspSQ::scriptConstants()) {
        // With a start position of 0, rfind can match at the very beginning and nowhere else,
        // which makes this a prefix test. ECT_CHARA_MOTION_SET contains the text further in and is
        // skipped.
        if (std::string(constant.name).rfind("MOTION_", 0) != 0) continue;
        SCOPED_TRACE(constant.name);
        const std::int32_t data = vantor::motionTagToIndex(constant.name);
        // Fatal, so an unknown tag ends the test with its name in the trace, and -1 is never
        // compared as if it were a motion number.
        ASSERT_NE(data, -1) << "unknown to the data tables";
        EXPECT_EQ(data, constant.value);
        ++shared;
    }
    // Keeps the loop from passing with nothing compared, for instance if the prefix matched no
    // name. 135 is the 115 tags before the gap plus the 20 after it.
    EXPECT_EQ(shared, 135);
}

// The print callback given to the script engine. user has to be the std::string registered along
// with it, as the cast cannot check that. The length is passed on explicitly, so the text need not
// end in a null, and output piles up over several calls until the test clears it.
void appendPrinted(void* user, const char* text, std::size_t length) {
    static_cast<std::string*>(user)->append(text, length);
}

// Gives each test its own framework, script root and engine, so nothing defined or printed by one
// test reaches the next.
class ScriptConstantsInScripts : public ::testing::Test {
protected:
    // The order matters: the root is opened on the framework before the engine is created, and the
    // print function is set once initialize() has succeeded. A fatal failure in here makes
    // GoogleTest skip the test body, so the body can count on a running engine.
    void SetUp() override {
        // system block, main, default, unaligned, sound
        ASSERT_NO_FATAL_FAILURE(
            root.open(framework, {2 << 20, 1 << 20, 4 << 20, 8 << 20, 1 << 20}));
        core = std::make_unique<nspSQ::ScriptCore>();
        ASSERT_TRUE(core->initialize());
        // Hands over the address of the fixture's own string, which therefore has to stay alive
        // and in place for as long as the engine may print.
        sq::setPrintFunction(*core->getVM(), &appendPrinted, &printed);
    }
    // Takes things down in the reverse of SetUp's order, the engine first and then the root it was
    // started on. GoogleTest calls this even after a fatal failure in SetUp, when core may still
    // be null; reset() on a null pointer does nothing.
    void TearDown() override {
        core.reset();
        root.close();
    }

    // Declared before root, so it is destroyed after it; the root was opened with a reference to
    // this object.
    vantor::VNFramework framework;
    script_test_support::ScriptRoot root;
    std::unique_ptr<nspSQ::ScriptCore> core;
    // Declared after core, so on its own it would be destroyed first. The reset in TearDown ends
    // the engine while this string still exists.
    std::string printed;
};

// Covers each way a value comes about: a motion tag from either side of the gap, codes with a 24
// and a 20 bit shift, a code with low part zero, and plain constants, among them CHARA_LINETH, one
// of the names registered twice.
TEST_F(ScriptConstantsInScripts, ScriptsReadThemWithoutAPrefix) {
    ASSERT_NO_FATAL_FAILURE(root.writeScript(
        "bare",
        "print(MOTION_RUN + \",\" + MOTION_EV_ACT_60 + \",\" + ECT_FIELDMAP_CHANGE +\n"
        "      \",\" + ECT_FIELDMAP_CAMERA_SET_FOLLOW_CHARA + \",\" + ECT_END + \",\" +\n"
        "      CHARA_LINETH + \",\" + SE_BELL01 + \",\" + TIME_EFFECT_CHARA_MOTION);"));
    // Zero means the script was loaded and ran to its end; the second script below relies on the
    // opposite.
    EXPECT_EQ(core->importScript("bare"), 0);
    // The codes are expected in decimal because the script turns integers into text that way:
    // 0x71000002 prints as 1895825410 and 0x74100012, which is 0x741 << 20 with low part 18, as
    // 1947205650. The match is exact, so the order and the commas count too.
    EXPECT_EQ(printed, "49,144," + std::to_string(0x71000002) + "," + std::to_string(0x74100012) +
                           "," + std::to_string(0x7F000000) + ",0,337,4");

    // A name the table leaves out is not a constant: the script stops before its second line.
    printed.clear();
    // The name is used in the first statement and the print comes second, so any output would show
    // that the script went on past the unknown name.
    ASSERT_NO_FATAL_FAILURE(
        root.writeScript("gap", "local tag = MOTION_EV_ACT_35;\nprint(\"after\");"));
    EXPECT_NE(core->importScript("gap"), 0);
    // Checked apart from the return value: an error code alone would not tell whether the second
    // line had run before the failure.
    EXPECT_EQ(printed.find("after"), std::string::npos);
}

}  // namespace script_constants_test
