// The constant descriptor table of the condition and trigger opcodes, and its lookups.
#include "event/trigger/event_condition_descriptors.h"

#include <array>
#include <cstddef>

namespace event_condition_descriptor_table {

// The opcode range includes both ends, so the count is 0xC9 - 0x00 + 1 = 202, and it sets the size
// of the array below. One row too many fails to compile. One row too few does compile: the last
// entry is then zero-filled, with a word count of 0 and a null name, and the consistency check
// below rejects it. Adding an opcode at the end therefore means changing kLastConditionOpcode and
// the rows together.
constexpr std::size_t kDescriptorCount =
    static_cast<std::size_t>(kLastConditionOpcode - kFirstConditionOpcode + 1);

// Indexed by opcode - kFirstConditionOpcode. Opcodes that no condition uses take one word, no
// group and an empty name.
constexpr std::array<EventConditionDescriptor, kDescriptorCount> kDescriptors = {{
    {2, -1, "EVENT_CONDITION_MAP_FIELDMAP_BE"},                 // 0x00
    {8, -1, "EVENT_CONDITION_MAP_FIELDMAP_RECT"},               // 0x01
    {2, -1, "EVENT_CONDITION_MAP_FIELDAREA_BE"},                // 0x02
    {2, -1, "EVENT_CONDITION_MAP_WORLDMAP_POINTER_BE"},         // 0x03
    {2, -1, "EVENT_CONDITION_MAP_COLLECL_NUM"},                 // 0x04
    {5, -1, "EVENT_CONDITION_ITEM_MT"},                         // 0x05
    {5, -1, "EVENT_CONDITION_ITEM_LT"},                         // 0x06
    {5, -1, "EVENT_CONDITION_ITEM_EQ"},                         // 0x07
    {5, -1, "EVENT_CONDITION_ITEM_QUALITY_HAVE_MT"},            // 0x08
    {5, -1, "EVENT_CONDITION_ITEM_QUALITY_HAVE_LT"},            // 0x09
    {5, -1, "EVENT_CONDITION_ITEM_QUALITY_HAVE_EQ"},            // 0x0A
    {2, -1, "EVENT_CONDITION_INVENTORY_MT"},                    // 0x0B
    {2, -1, "EVENT_CONDITION_INVENTORY_LT"},                    // 0x0C
    {2, -1, "EVENT_CONDITION_INVENTORY_EQ"},                    // 0x0D
    {2, -1, "EVENT_CONDITION_CHARA_PARTY_IN"},                  // 0x0E
    {2, -1, "EVENT_CONDITION_CHARA_PARTY_NOT_IN"},              // 0x0F
    {3, -1, "EVENT_CONDITION_CHARA_FRIEND_POINT_MT"},           // 0x10
    {3, -1, "EVENT_CONDITION_CHARA_FRIEND_POINT_LT"},           // 0x11
    {3, -1, "EVENT_CONDITION_CHARA_FRIEND_POINT_EQ"},           // 0x12
    {2, -1, "EVENT_CONDITION_CHARA_FRIEND_POINT_TOP_IS"},       // 0x13
    {3, -1, "EVENT_CONDITION_CHARA_ADVENTURE_COUNT_MT"},        // 0x14
    {3, -1, "EVENT_CONDITION_CHARA_ADVENTURE_COUNT_LT"},        // 0x15
    {3, -1, "EVENT_CONDITION_CHARA_ADVENTURE_COUNT_EQ"},        // 0x16
    {3, -1, "EVENT_CONDITION_CHARA_ADVENTURE_LV_MT"},           // 0x17
    {3, -1, "EVENT_CONDITION_CHARA_ADVENTURE_LV_LT"},           // 0x18
    {3, -1, "EVENT_CONDITION_CHARA_ADVENTURE_LV_EQ"},           // 0x19
    {3, -1, "EVENT_CONDITION_CHARA_ADVENTURE_LV_DIFF_MT"},      // 0x1A
    {3, -1, "EVENT_CONDITION_CHARA_ADVENTURE_LV_DIFF_LT"},      // 0x1B
    {3, -1, "EVENT_CONDITION_CHARA_ADVENTURE_LV_DIFF_EQ"},      // 0x1C
    {2, -1, "EVENT_CONDITION_CHARA_AB_LV_DIFF_MT"},             // 0x1D
    {2, -1, "EVENT_CONDITION_CHARA_AB_LV_DIFF_LT"},             // 0x1E
    {2, -1, "EVENT_CONDITION_CHARA_AB_LV_DIFF_EQ"},             // 0x1F
    {2, -1, "EVENT_CONDITION_EVENT_OCCURRENCE"},                // 0x20
    {2, -1, "EVENT_CONDITION_EVENT_NOT_OCCURRENCE"},            // 0x21
    {3, -1, "EVENT_CONDITION_EVENT_END_AND_BATTLE_MT"},         // 0x22
    {3, -1, "EVENT_CONDITION_EVENT_END_AND_BATTLE_LT"},         // 0x23
    {3, -1, "EVENT_CONDITION_EVENT_END_AND_BATTLE_EQ"},         // 0x24
    {3, -1, "EVENT_CONDITION_EVENT_PASSAGE_MT"},                // 0x25
    {3, -1, "EVENT_CONDITION_EVENT_PASSAGE_LT"},                // 0x26
    {3, -1, "EVENT_CONDITION_EVENT_PASSAGE_EQ"},                // 0x27
    {3, -1, "EVENT_CONDITION_EVENTFLAG_MT"},                    // 0x28
    {3, -1, "EVENT_CONDITION_EVENTFLAG_LT"},                    // 0x29
    {3, -1, "EVENT_CONDITION_EVENTFLAG_EQ"},                    // 0x2A
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_ITEM_MT"},               // 0x2B
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_ITEM_LT"},               // 0x2C
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_ITEM_EQ"},               // 0x2D
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_ITEM_MIX_MT"},           // 0x2E
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_ITEM_MIX_LT"},           // 0x2F
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_ITEM_MIX_EQ"},           // 0x30
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_MAP_MT"},                // 0x31
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_MAP_LT"},                // 0x32
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_MAP_EQ"},                // 0x33
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_AREA_MT"},               // 0x34
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_AREA_LT"},               // 0x35
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_AREA_EQ"},               // 0x36
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_ENEMY_MT"},              // 0x37
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_ENEMY_LT"},              // 0x38
    {3, -1, "EVENT_CONDITION_KNOWLEDGE_ENEMY_EQ"},              // 0x39
    {3, -1, "EVENT_CONDITION_PLAYER_PARAM_MT"},                 // 0x3A
    {3, -1, "EVENT_CONDITION_PLAYER_PARAM_LT"},                 // 0x3B
    {3, -1, "EVENT_CONDITION_PLAYER_PARAM_EQ"},                 // 0x3C
    {4, -1, "EVENT_CONDITION_DATE_IS"},                         // 0x3D
    {7, -1, "EVENT_CONDITION_DATE_BETWEEN"},                    // 0x3E
    {4, -1, "EVENT_CONDITION_DATE_BEFORE"},                     // 0x3F
    {4, -1, "EVENT_CONDITION_DATE_AFTER"},                      // 0x40
    {1, -1, "EVENT_CONDITION_TWEEL_IS_COLLECTTING"},            // 0x41
    {1, -1, "EVENT_CONDITION_TWEEL_IS_NOT_COLLECTTING"},        // 0x42
    {2, -1, "EVENT_CONDITION_MAP_TRAVERSAL_RITU_MT"},           // 0x43
    {2, -1, "EVENT_CONDITION_MAP_TRAVERSAL_RITU_LT"},           // 0x44
    {2, -1, "EVENT_CONDITION_MAP_TRAVERSAL_RITU_EQ"},           // 0x45
    {2, -1, "EVENT_CONDITION_QUEST_EVAL_MT"},                   // 0x46
    {2, -1, "EVENT_CONDITION_QUEST_EVAL_LT"},                   // 0x47
    {2, -1, "EVENT_CONDITION_QUEST_EVAL_EQ"},                   // 0x48
    {2, -1, "EVENT_CONDITION_QUEST_TICKET_NUM_MT"},             // 0x49
    {2, -1, "EVENT_CONDITION_QUEST_TICKET_NUM_LT"},             // 0x4A
    {2, -1, "EVENT_CONDITION_QUEST_TICKET_NUM_EQ"},             // 0x4B
    {1, -1, "EVENT_CONDITION_LICENSE_RANK_UP_OK"},              // 0x4C
    {2, -1, "EVENT_CONDITION_ITEM_SELECT_IS_HAVE"},             // 0x4D
    {3, -1, "EVENT_CONDITION_LAST_BATTLE_RESULT_ALIVE"},        // 0x4E
    {3, -1, "EVENT_CONDITION_RECLAIM_BONUS_ENTRY_MT"},          // 0x4F
    {3, -1, "EVENT_CONDITION_RECLAIM_BONUS_ENTRY_LT"},          // 0x50
    {3, -1, "EVENT_CONDITION_RECLAIM_BONUS_ENTRY_EQ"},          // 0x51
    {2, -1, "EVENT_CONDITION_RECLAIM_TARGET_CLEAR"},            // 0x52
    {2, -1, "EVENT_CONDITION_RECLAIM_TARGET_NOT_CLEAR"},        // 0x53
    {2, -1, "EVENT_CONDITION_RECLAIM_FACILITY_BUILT"},          // 0x54
    {2, -1, "EVENT_CONDITION_RECLAIM_FACILITY_NOT_BUILT"},      // 0x55
    {2, -1, "EVENT_CONDITION_RECLAIM_POPULARITY_MT"},           // 0x56
    {2, -1, "EVENT_CONDITION_RECLAIM_POPULARITY_LT"},           // 0x57
    {2, -1, "EVENT_CONDITION_RECLAIM_POPULARITY_EQ"},           // 0x58
    {2, -1, "EVENT_CONDITION_RECLAIM_KINGDOM_LV_MT"},           // 0x59
    {2, -1, "EVENT_CONDITION_RECLAIM_KINGDOM_LV_LT"},           // 0x5A
    {2, -1, "EVENT_CONDITION_RECLAIM_KINGDOM_LV_EQ"},           // 0x5B
    {1, -1, "EVENT_CONDITION_RECLAIM_KINGDOM_LV_UP_OK"},        // 0x5C
    {2, -1, "EVENT_CONDITION_RECLAIM_SEED_UNKNOWN"},            // 0x5D
    {2, -1, "EVENT_CONDITION_RECLAIM_SEED_FIND"},               // 0x5E
    {2, -1, "EVENT_CONDITION_RECLAIM_SEED_OPEN"},               // 0x5F
    {2, -1, "EVENT_CONDITION_RECLAIM_POPULATION_MT"},           // 0x60
    {2, -1, "EVENT_CONDITION_RECLAIM_POPULATION_LT"},           // 0x61
    {2, -1, "EVENT_CONDITION_RECLAIM_POPULATION_EQ"},           // 0x62
    {2, -1, "EVENT_CONDITION_SPECIAL_EVENT_FILE_EXISTS"},       // 0x63
    {2, -1, "EVENT_CONDITION_SPECIAL_EVENT_FILE_NOT_EXISTS"},   // 0x64
    {2, -1, "EVENT_CONDITION_SPECIAL_ZEBBLE_CLEAR_MT"},         // 0x65
    {2, -1, "EVENT_CONDITION_SPECIAL_ZEBBLE_CLEAR_LT"},         // 0x66
    {2, -1, "EVENT_CONDITION_SPECIAL_ZEBBLE_CLEAR_EQ"},         // 0x67
    {1, -1, "EVENT_CONDITION_SPECIAL_ENDING"},                  // 0x68
    {2, -1, "EVENT_CONDITION_MIX_QUALITY_MT"},                  // 0x69
    {2, -1, "EVENT_CONDITION_MONEY_MT"},                        // 0x6A
    {2, -1, "EVENT_CONDITION_MONEY_LT"},                        // 0x6B
    {3, -1, "EVENT_CONDITION_EQUIPMENT_CHECK"},                 // 0x6C
    {3, -1, "EVENT_CONDITION_TOTAL_BUY"},                       // 0x6D
    {1, -1, ""},                                                // 0x6E
    {1, -1, ""},                                                // 0x6F
    {1, -1, ""},                                                // 0x70
    {1, -1, ""},                                                // 0x71
    {1, -1, ""},                                                // 0x72
    {2, -1, "EVENT_CONDITION_CHARA_FIELDMAP_BE_WITH_PLAYER"},   // 0x73
    {2, -1, "EVENT_CONDITION_CHARA_WMPOINTER_BE_WITH_PLAYER"},  // 0x74
    {2, -1, "EVENT_CONDITION_SUBJECT_CLEAR"},                   // 0x75
    {2, -1, "EVENT_CONDITION_SUBJECT_NOT_CLEAR"},               // 0x76
    {2, -1, "EVENT_CONDITION_QUEST_OCCURRENCE"},                // 0x77
    {2, -1, "EVENT_CONDITION_QUEST_NOT_OCCURRENCE"},            // 0x78
    {3, -1, "EVENT_CONDITION_MEMORIES_BONUS_ENTRY_MT"},         // 0x79
    {3, -1, "EVENT_CONDITION_MEMORIES_BONUS_ENTRY_LT"},         // 0x7A
    {3, -1, "EVENT_CONDITION_MEMORIES_BONUS_ENTRY_EQ"},         // 0x7B
    {2, -1, "EVENT_CONDITION_MEMORIES_RANK_MT"},                // 0x7C
    {2, -1, "EVENT_CONDITION_MEMORIES_RANK_LT"},                // 0x7D
    {2, -1, "EVENT_CONDITION_MEMORIES_RANK_EQ"},                // 0x7E
    {1, -1, ""},                                                // 0x7F
    {2, -1, "EVENT_CONDITION_MANA_CLOCK_MT"},                   // 0x80
    {2, -1, "EVENT_CONDITION_MANA_CLOCK_LT"},                   // 0x81
    {2, -1, "EVENT_CONDITION_MANA_CLOCK_EQ"},                   // 0x82
    {3, -1, "EVENT_CONDITION_MANA_CLOCK_EVENT_PSSAGE_MT"},      // 0x83
    {3, -1, "EVENT_CONDITION_MANA_CLOCK_EVENT_PSSAGE_LT"},      // 0x84
    {3, -1, "EVENT_CONDITION_MANA_CLOCK_EVENT_PSSAGE_EQ"},      // 0x85
    {6, -1, "EVENT_CONDITION_EXPLORE_EQUIP_MT"},                // 0x86
    {6, -1, "EVENT_CONDITION_EXPLORE_EQUIP_LT"},                // 0x87
    {6, -1, "EVENT_CONDITION_EXPLORE_EQUIP_EQ"},                // 0x88
    {2, -1, "EVENT_CONDITION_LIFETASK_CLEAR"},                  // 0x89
    {2, -1, "EVENT_CONDITION_LIFETASK_NOT_CLEAR"},              // 0x8A
    {3, -1, "EVENT_CONDITION_LIFETASK_CHECK_PROGRESS"},         // 0x8B
    {2, -1, "EVENT_CONDITION_LIFE_POINT_MT"},                   // 0x8C
    {2, -1, "EVENT_CONDITION_LIFE_POINT_LT"},                   // 0x8D
    {2, -1, "EVENT_CONDITION_LIFE_POINT_EQ"},                   // 0x8E
    {2, -1, "EVENT_CONDITION_MAP_WORLDMAP_ROUTE_BE"},           // 0x8F
    {2, -1, "EVENT_CONDITION_WEATHER"},                         // 0x90
    {2, -1, "EVENT_CONDITION_NON_WEATHER"},                     // 0x91
    {3, -1, "EVENT_CONDITION_TIMEZONE"},                        // 0x92
    {3, -1, "EVENT_CONDITION_WEEK"},                            // 0x93
    {2, -1, "EVENT_CONDITION_RECIPE_IDEA_LEARN_NUM_MT"},        // 0x94
    {2, -1, "EVENT_CONDITION_MIX_ITEM_NUM_MT"},                 // 0x95
    {1, -1, "EVENT_CONDITION_PLATFORM_CONSOLE_A"},              // 0x96
    {1, -1, "EVENT_CONDITION_PLATFORM_CONSOLE_B"},              // 0x97
    {1, -1, "EVENT_CONDITION_PLATFORM_HANDHELD"},               // 0x98
    {1, -1, "EVENT_CONDITION_PLATFORM_WIN"},                    // 0x99
    {5, 0, "EVENT_TRIGGER_MAP_FROM_TO_BEFORE"},                 // 0x9A
    {5, 1, "EVENT_TRIGGER_MAP_FROM_TO_AFTER"},                  // 0x9B
    {2, 2, "EVENT_TRIGGER_MAP_FIELDMAP_BE"},                    // 0x9C
    {8, 2, "EVENT_TRIGGER_MAP_FIELDMAP_RECT"},                  // 0x9D
    {2, 2, "EVENT_TRIGGER_MAP_FIELDAREA_BE"},                   // 0x9E
    {2, 3, "EVENT_TRIGGER_MAP_WORLDMAP_POINTER_BE"},            // 0x9F
    {2, 4, "EVENT_TRIGGER_MAP_COLLECT"},                        // 0xA0
    {1, 5, "EVENT_TRIGGER_MAP_FIELD_ENEMY_KILL"},               // 0xA1
    {2, 6, "EVENT_TRIGGER_ITEM_GET"},                           // 0xA2
    {2, 7, "EVENT_TRIGGER_MIX_SUCCESS"},                        // 0xA3
    {2, 8, "EVENT_TRIGGER_MIX_FAILED"},                         // 0xA4
    {1, 9, "EVENT_TRIGGER_MIX_HP_EMPTY"},                       // 0xA5
    {1, 10, "EVENT_TRIGGER_MIX_ACCESS"},                        // 0xA6
    {2, 11, "EVENT_TRIGGER_EVENT_END"},                         // 0xA7
    {2, 12, "EVENT_TRIGGER_OTHER_TALK_BEFORE_IS"},              // 0xA8
    {2, 13, "EVENT_TRIGGER_OTHER_TALK_AFTER_IS"},               // 0xA9
    {2, 14, "EVENT_TRIGGER_OTHER_PLAYER_PUSH_BUTTON"},          // 0xAA
    {2, 15, "EVENT_TRIGGER_GIMMICK_ACCESS_BEFORE"},             // 0xAB
    {2, 16, "EVENT_TRIGGER_GIMMICK_ACCESS_AFTER"},              // 0xAC
    {4, 17, "EVENT_TRIGGER_DATE_SLEEP_IS_OVER"},                // 0xAD
    {4, 18, "EVENT_TRIGGER_DATE_MIX_IS_OVER"},                  // 0xAE
    {4, 19, "EVENT_TRIGGER_DATE_WORLDMOVE_IS_OVER"},            // 0xAF
    {3, 17, "EVENT_TRIGGER_DATE_EVENT_SLEEP_IS_OVER"},          // 0xB0
    {3, 18, "EVENT_TRIGGER_DATE_EVENT_MIX_IS_OVER"},            // 0xB1
    {3, 19, "EVENT_TRIGGER_DATE_EVENT_WORLD_IS_OVER"},          // 0xB2
    {1, 20, "EVENT_TRIGGER_BATTLE_ANNIHILATION"},               // 0xB3
    {1, 21, "EVENT_TRIGGER_BATTLE_ANNIHILATION_CORVELL"},       // 0xB4
    {2, 22, "EVENT_TRIGGER_ENEMY_KILL_IS"},                     // 0xB5
    {2, 23, "EVENT_TRIGGER_RECLAIM_TARGET_CLEAR"},              // 0xB6
    {2, 24, "EVENT_TRIGGER_RECLAIM_FACILITY_BUILT"},            // 0xB7
    {1, 25, "EVENT_TRIGGER_RECLAIM_KINGDOM_LV_UP"},             // 0xB8
    {1, 26, "EVENT_TRIGGER_CORVELL_RETURN"},                    // 0xB9
    {1, 27, "EVENT_TRIGGER_CORVELL_ITEM_RETURN"},               // 0xBA
    {1, 28, "EVENT_TRIGGER_CORVELL_SLEEP_MIX"},                 // 0xBB
    {1, 29, "EVENT_TRIGGER_PROGRAM_EXEC"},                      // 0xBC
    {1, 30, "EVENT_TRIGGER_MAP_WORLDMAP_ROUTE_MOVE"},           // 0xBD
    {2, 31, "EVENT_TRIGGER_SUBJECT_CLEAR"},                     // 0xBE
    {1, 32, "EVENT_TRIGGER_MEMORIES_LV_UP"},                    // 0xBF
    {1, 33, "EVENT_TRIGGER_ON_WM_POINTER_ANYWHERE"},            // 0xC0
    {1, 33, "EVENT_TRIGGER_ON_WM_POINTER_NO_TOWN"},             // 0xC1
    {2, 33, "EVENT_TRIGGER_ON_WM_POINTER_AREA"},                // 0xC2
    {3, 34, "EVENT_TRIGGER_MANA_CLOCK_MIX_IS_OVER"},            // 0xC3
    {3, 35, "EVENT_TRIGGER_MANA_CLOCK_WORLD_IS_OVER"},          // 0xC4
    {1, 36, "EVENT_TRIGGER_ENV_CHANGE_REPORT"},                 // 0xC5
    {2, 37, "EVENT_TRIGGER_LIFETASK_CLEAR"},                    // 0xC6
    {2, 38, "EVENT_TRIGGER_BATTLE_LOSE"},                       // 0xC7
    {2, 39, "EVENT_TRIGGER_BATTLE_DRAW"},                       // 0xC8
    {1, 40, "EVENT_TRIGGER_AFTER_RECIPE_IDEA_RESULT"},          // 0xC9
}};

// Walks the table at compile time and tests every row on its own: word count, name pointer and
// trigger group. A row's place decides which group rule holds for it, so a row lost in the middle
// shows up as well. Everything after it moves down by one, the first trigger row lands on index
// 0x99, where a condition must stand, and its group 0 is not the required -1. Two conditions
// swapped with each other still pass, because the opcode comments beside the rows are not checked;
// the unit test compares each name with its opcode.
constexpr bool descriptorsAreConsistent() {
    // The index i is the opcode minus kFirstConditionOpcode, the same mapping the lookup uses, so
    // a row is judged by the opcode under which callers will find it.
    for (std::size_t i = 0; i < kDescriptors.size(); ++i) {
        const EventConditionDescriptor& d = kDescriptors[i];
        // Triggers fill the top of the opcode range without a gap, so one comparison tells the two
        // kinds apart. The boundary is 0x7000009A - 0x70000000 = 0x9A, or 154: rows 0 to 153 are
        // conditions and rows 154 to 201 are triggers. The cast makes the comparison signed on
        // both sides, and an index of at most 201 fits easily.
        const bool trigger =
            static_cast<std::int32_t>(i) >= kFirstTriggerOpcode - kFirstConditionOpcode;
        // The word count includes the opcode word itself, so 1 is the least it can be; a count of
        // 0 would give a reader that steps by it no way forward. The upper limit 8 is the length
        // of the two RECT rows, 0x01 and 0x9D, the longest in the table. A longer opcode needs
        // this limit raised, and the same limit in the unit test. An empty name is accepted here
        // because the unused opcodes have one, while a null name is not.
        if (d.wordCount < 1 || d.wordCount > 8 || d.name == nullptr) return false;
        // A trigger needs a group from 0 to kTriggerGroupCount - 1, which is 40, and a condition
        // needs exactly -1. conditionAppliesToGroup compares the group of a trigger with the group
        // of the caller, so a trigger left at -1 would match no real group. A new group number
        // means raising kTriggerGroupCount, or this test fails.
        if (trigger ? (d.triggerGroup < 0 || d.triggerGroup >= kTriggerGroupCount)
                    : d.triggerGroup != -1)
            return false;
    }
    // Reached when no row broke a rule. Duplicate names, name prefixes and groups without a
    // trigger are not looked at here; the unit test covers those.
    return true;
}
// Turns a bad row into a build error, so no check is needed at run time. The lookups below rely on
// it: a descriptor they hand out has a word count from 1 to 8, a name that is not null and a group
// that fits its kind.
static_assert(descriptorsAreConsistent());

}  // namespace event_condition_descriptor_table

// Finds the row by plain indexing, with no search, since the table has one entry for every opcode
// in the range. The result points into constant data that lasts as long as the program, so callers
// may keep the pointer and must not free it. A result that is not null does not prove that the
// opcode is in use: 0x7000006E gives a row of one word with an empty name, and a caller that cares
// has to look at the name.
const EventConditionDescriptor* getConditionDescriptor(std::int32_t opcode) {
    // Both bounds have to be tested before the subtraction below. A word under the range would
    // give a negative difference, which turns into a huge index when cast to std::size_t, and for
    // a very negative word the signed subtraction itself would overflow. The last opcode is still
    // valid, hence > and not >=.
    if (opcode < kFirstConditionOpcode || opcode > kLastConditionOpcode) return nullptr;
    // For example, 0x700000A2 - 0x70000000 = 0xA2, or 162, which is the row {2, 6,
    // "EVENT_TRIGGER_ITEM_GET"}.
    return &event_condition_descriptor_table::kDescriptors[static_cast<std::size_t>(
        opcode - kFirstConditionOpcode)];
}

// Takes any word, not just opcodes. A false result covers two cases, a condition opcode and a word
// outside the table altogether, so it must not be read as proof that the word is a condition.
// 0x70000099 and 0x700000CA both give false, for these two different reasons.
bool isTriggerCondition(std::int32_t word) {
    // Trigger opcodes run up to the end of the table, so the last opcode of the whole range closes
    // the trigger range too. This also means that a word accepted here is inside the bounds of
    // getConditionDescriptor, which conditionAppliesToGroup depends on. Opcodes added after
    // 0x700000C9 would count as triggers, and the compile-time check would demand a group for
    // them.
    return word >= kFirstTriggerOpcode && word <= kLastConditionOpcode;
}

// Filters triggers by group and lets everything else through. Several opcodes can share one group:
// 0x700000AD and 0x700000B0 both have group 17, so both apply when group is 17, and neither does
// when it is 18. The group argument is not range-checked; a value such as -1 or 41 equals no
// trigger's group, so every trigger opcode then gives false.
bool conditionAppliesToGroup(std::int32_t group, std::int32_t word) {
    // This test has to come first. It answers true for conditions, whose stored group of -1 would
    // otherwise be compared with the caller's group and fail, and it keeps words outside the table
    // away from the lookup below, where they would give a null pointer. So 0x700000CA gives true
    // for any group.
    if (!isTriggerCondition(word)) return true;
    // The lookup cannot return null here, because the trigger range lies wholly inside the table's
    // range. For the word 0x700000A2 the stored group is 6, so the result is true for group 6 and
    // false for group 7.
    return getConditionDescriptor(word)->triggerGroup == group;
}
