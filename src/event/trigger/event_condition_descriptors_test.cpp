// The condition descriptor table against an independent listing of every opcode, its invariants,
// and the range and group predicates at their edges.
#include "event/trigger/event_condition_descriptors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>

namespace event_condition_descriptors_test {

// One listed row: a single opcode, or a family of three (_MT, _LT, _EQ) at consecutive opcodes
// whose first name ends in _MT.
struct Row {
    // The full opcode value, not a table index. In a family row it is the opcode of the _MT
    // member, and the other two follow at +1 and +2.
    std::int32_t opcode;
    // In a family row this is the _MT name, from which expandRows builds the _LT and _EQ names.
    const char* name;
    // Length in words with the opcode counted, as in the table. The three members of a family
    // share it, so opcodes of different lengths cannot be listed as one family.
    std::int32_t words;
    // -1 for conditions, the group number for triggers. The family rows below are all conditions.
    std::int32_t group;
    // When true, the row stands for three opcodes: the row at 0x70000005 covers 0x70000005,
    // 0x70000006 and 0x70000007.
    bool family;
};

// An _MT name does not make a family by itself. EVENT_CONDITION_MIX_QUALITY_MT is followed at once
// by EVENT_CONDITION_MONEY_MT, and the money conditions have no _EQ member, so those rows are
// listed one by one with kOne.
constexpr bool kOne = false;
// Used just where _MT, _LT and _EQ all exist at consecutive opcodes in that order.
constexpr bool kFamily = true;

// Grouped by what the conditions ask, not in opcode order.
constexpr Row kRows[] = {
    // Map and place.
    {0x70000000, "EVENT_CONDITION_MAP_FIELDMAP_BE", 2, -1, kOne},
    {0x70000001, "EVENT_CONDITION_MAP_FIELDMAP_RECT", 8, -1, kOne},
    {0x70000002, "EVENT_CONDITION_MAP_FIELDAREA_BE", 2, -1, kOne},
    {0x70000003, "EVENT_CONDITION_MAP_WORLDMAP_POINTER_BE", 2, -1, kOne},
    {0x70000004, "EVENT_CONDITION_MAP_COLLECL_NUM", 2, -1, kOne},
    {0x7000008F, "EVENT_CONDITION_MAP_WORLDMAP_ROUTE_BE", 2, -1, kOne},
    {0x70000073, "EVENT_CONDITION_CHARA_FIELDMAP_BE_WITH_PLAYER", 2, -1, kOne},
    {0x70000090, "EVENT_CONDITION_WEATHER", 2, -1, kOne},
    {0x70000091, "EVENT_CONDITION_NON_WEATHER", 2, -1, kOne},
    // Items.
    {0x70000005, "EVENT_CONDITION_ITEM_MT", 5, -1, kFamily},
    {0x70000008, "EVENT_CONDITION_ITEM_QUALITY_HAVE_MT", 5, -1, kFamily},
    {0x7000000B, "EVENT_CONDITION_INVENTORY_MT", 2, -1, kFamily},
    {0x7000004D, "EVENT_CONDITION_ITEM_SELECT_IS_HAVE", 2, -1, kOne},
    {0x7000006C, "EVENT_CONDITION_EQUIPMENT_CHECK", 3, -1, kOne},
    // Characters and party.
    {0x7000000E, "EVENT_CONDITION_CHARA_PARTY_IN", 2, -1, kOne},
    {0x7000000F, "EVENT_CONDITION_CHARA_PARTY_NOT_IN", 2, -1, kOne},
    {0x70000010, "EVENT_CONDITION_CHARA_FRIEND_POINT_MT", 3, -1, kFamily},
    {0x70000013, "EVENT_CONDITION_CHARA_FRIEND_POINT_TOP_IS", 2, -1, kOne},
    {0x70000014, "EVENT_CONDITION_CHARA_ADVENTURE_COUNT_MT", 3, -1, kFamily},
    {0x70000017, "EVENT_CONDITION_CHARA_ADVENTURE_LV_MT", 3, -1, kFamily},
    {0x7000001A, "EVENT_CONDITION_CHARA_ADVENTURE_LV_DIFF_MT", 3, -1, kFamily},
    {0x7000001D, "EVENT_CONDITION_CHARA_AB_LV_DIFF_MT", 2, -1, kFamily},
    {0x7000004E, "EVENT_CONDITION_LAST_BATTLE_RESULT_ALIVE", 3, -1, kOne},
    // Events and flags.
    {0x70000020, "EVENT_CONDITION_EVENT_OCCURRENCE", 2, -1, kOne},
    {0x70000021, "EVENT_CONDITION_EVENT_NOT_OCCURRENCE", 2, -1, kOne},
    {0x70000022, "EVENT_CONDITION_EVENT_END_AND_BATTLE_MT", 3, -1, kFamily},
    {0x70000025, "EVENT_CONDITION_EVENT_PASSAGE_MT", 3, -1, kFamily},
    {0x70000028, "EVENT_CONDITION_EVENTFLAG_MT", 3, -1, kFamily},
    {0x70000063, "EVENT_CONDITION_SPECIAL_EVENT_FILE_EXISTS", 2, -1, kOne},
    {0x70000064, "EVENT_CONDITION_SPECIAL_EVENT_FILE_NOT_EXISTS", 2, -1, kOne},
    {0x70000068, "EVENT_CONDITION_SPECIAL_ENDING", 1, -1, kOne},
    // Knowledge and progress.
    {0x7000002B, "EVENT_CONDITION_KNOWLEDGE_ITEM_MT", 3, -1, kFamily},
    {0x7000002E, "EVENT_CONDITION_KNOWLEDGE_ITEM_MIX_MT", 3, -1, kFamily},
    {0x70000031, "EVENT_CONDITION_KNOWLEDGE_MAP_MT", 3, -1, kFamily},
    {0x70000034, "EVENT_CONDITION_KNOWLEDGE_AREA_MT", 3, -1, kFamily},
    {0x70000037, "EVENT_CONDITION_KNOWLEDGE_ENEMY_MT", 3, -1, kFamily},
    {0x70000094, "EVENT_CONDITION_RECIPE_IDEA_LEARN_NUM_MT", 2, -1, kOne},
    {0x70000095, "EVENT_CONDITION_MIX_ITEM_NUM_MT", 2, -1, kOne},
    // Player values, money, quests and shops.
    {0x7000003A, "EVENT_CONDITION_PLAYER_PARAM_MT", 3, -1, kFamily},
    {0x7000006A, "EVENT_CONDITION_MONEY_MT", 2, -1, kOne},
    {0x7000006B, "EVENT_CONDITION_MONEY_LT", 2, -1, kOne},
    {0x70000046, "EVENT_CONDITION_QUEST_EVAL_MT", 2, -1, kFamily},
    {0x70000049, "EVENT_CONDITION_QUEST_TICKET_NUM_MT", 2, -1, kFamily},
    {0x7000006D, "EVENT_CONDITION_TOTAL_BUY", 3, -1, kOne},
    {0x70000079, "EVENT_CONDITION_MEMORIES_BONUS_ENTRY_MT", 3, -1, kFamily},
    // Calendar.
    {0x7000003D, "EVENT_CONDITION_DATE_IS", 4, -1, kOne},
    {0x7000003E, "EVENT_CONDITION_DATE_BETWEEN", 7, -1, kOne},
    {0x7000003F, "EVENT_CONDITION_DATE_BEFORE", 4, -1, kOne},
    {0x70000040, "EVENT_CONDITION_DATE_AFTER", 4, -1, kOne},
    {0x70000080, "EVENT_CONDITION_MANA_CLOCK_MT", 2, -1, kFamily},
    {0x70000092, "EVENT_CONDITION_TIMEZONE", 3, -1, kOne},
    {0x70000093, "EVENT_CONDITION_WEEK", 3, -1, kOne},
    // Platform.
    {0x70000096, "EVENT_CONDITION_PLATFORM_CONSOLE_A", 1, -1, kOne},
    {0x70000097, "EVENT_CONDITION_PLATFORM_CONSOLE_B", 1, -1, kOne},
    {0x70000098, "EVENT_CONDITION_PLATFORM_HANDHELD", 1, -1, kOne},
    {0x70000099, "EVENT_CONDITION_PLATFORM_WIN", 1, -1, kOne},
    // Always false.
    {0x70000041, "EVENT_CONDITION_TWEEL_IS_COLLECTTING", 1, -1, kOne},
    {0x70000042, "EVENT_CONDITION_TWEEL_IS_NOT_COLLECTTING", 1, -1, kOne},
    {0x70000043, "EVENT_CONDITION_MAP_TRAVERSAL_RITU_MT", 2, -1, kFamily},
    {0x7000004C, "EVENT_CONDITION_LICENSE_RANK_UP_OK", 1, -1, kOne},
    {0x7000004F, "EVENT_CONDITION_RECLAIM_BONUS_ENTRY_MT", 3, -1, kFamily},
    {0x70000052, "EVENT_CONDITION_RECLAIM_TARGET_CLEAR", 2, -1, kOne},
    {0x70000053, "EVENT_CONDITION_RECLAIM_TARGET_NOT_CLEAR", 2, -1, kOne},
    {0x70000054, "EVENT_CONDITION_RECLAIM_FACILITY_BUILT", 2, -1, kOne},
    {0x70000055, "EVENT_CONDITION_RECLAIM_FACILITY_NOT_BUILT", 2, -1, kOne},
    {0x70000056, "EVENT_CONDITION_RECLAIM_POPULARITY_MT", 2, -1, kFamily},
    {0x70000059, "EVENT_CONDITION_RECLAIM_KINGDOM_LV_MT", 2, -1, kFamily},
    {0x7000005C, "EVENT_CONDITION_RECLAIM_KINGDOM_LV_UP_OK", 1, -1, kOne},
    {0x7000005D, "EVENT_CONDITION_RECLAIM_SEED_UNKNOWN", 2, -1, kOne},
    {0x7000005E, "EVENT_CONDITION_RECLAIM_SEED_FIND", 2, -1, kOne},
    {0x7000005F, "EVENT_CONDITION_RECLAIM_SEED_OPEN", 2, -1, kOne},
    {0x70000060, "EVENT_CONDITION_RECLAIM_POPULATION_MT", 2, -1, kFamily},
    {0x70000065, "EVENT_CONDITION_SPECIAL_ZEBBLE_CLEAR_MT", 2, -1, kFamily},
    {0x70000074, "EVENT_CONDITION_CHARA_WMPOINTER_BE_WITH_PLAYER", 2, -1, kOne},
    {0x70000075, "EVENT_CONDITION_SUBJECT_CLEAR", 2, -1, kOne},
    {0x70000076, "EVENT_CONDITION_SUBJECT_NOT_CLEAR", 2, -1, kOne},
    {0x70000077, "EVENT_CONDITION_QUEST_OCCURRENCE", 2, -1, kOne},
    {0x70000078, "EVENT_CONDITION_QUEST_NOT_OCCURRENCE", 2, -1, kOne},
    {0x7000007C, "EVENT_CONDITION_MEMORIES_RANK_MT", 2, -1, kFamily},
    {0x70000083, "EVENT_CONDITION_MANA_CLOCK_EVENT_PSSAGE_MT", 3, -1, kFamily},
    {0x70000086, "EVENT_CONDITION_EXPLORE_EQUIP_MT", 6, -1, kFamily},
    {0x70000089, "EVENT_CONDITION_LIFETASK_CLEAR", 2, -1, kOne},
    {0x7000008A, "EVENT_CONDITION_LIFETASK_NOT_CLEAR", 2, -1, kOne},
    {0x7000008B, "EVENT_CONDITION_LIFETASK_CHECK_PROGRESS", 3, -1, kOne},
    {0x7000008C, "EVENT_CONDITION_LIFE_POINT_MT", 2, -1, kFamily},
    {0x70000069, "EVENT_CONDITION_MIX_QUALITY_MT", 2, -1, kOne},
    // Triggers.
    {0x7000009A, "EVENT_TRIGGER_MAP_FROM_TO_BEFORE", 5, 0, kOne},
    {0x7000009B, "EVENT_TRIGGER_MAP_FROM_TO_AFTER", 5, 1, kOne},
    {0x7000009C, "EVENT_TRIGGER_MAP_FIELDMAP_BE", 2, 2, kOne},
    {0x7000009D, "EVENT_TRIGGER_MAP_FIELDMAP_RECT", 8, 2, kOne},
    {0x7000009E, "EVENT_TRIGGER_MAP_FIELDAREA_BE", 2, 2, kOne},
    {0x7000009F, "EVENT_TRIGGER_MAP_WORLDMAP_POINTER_BE", 2, 3, kOne},
    {0x700000A0, "EVENT_TRIGGER_MAP_COLLECT", 2, 4, kOne},
    {0x700000A1, "EVENT_TRIGGER_MAP_FIELD_ENEMY_KILL", 1, 5, kOne},
    {0x700000A2, "EVENT_TRIGGER_ITEM_GET", 2, 6, kOne},
    {0x700000A3, "EVENT_TRIGGER_MIX_SUCCESS", 2, 7, kOne},
    {0x700000A4, "EVENT_TRIGGER_MIX_FAILED", 2, 8, kOne},
    {0x700000A5, "EVENT_TRIGGER_MIX_HP_EMPTY", 1, 9, kOne},
    {0x700000A6, "EVENT_TRIGGER_MIX_ACCESS", 1, 10, kOne},
    {0x700000A7, "EVENT_TRIGGER_EVENT_END", 2, 11, kOne},
    {0x700000A8, "EVENT_TRIGGER_OTHER_TALK_BEFORE_IS", 2, 12, kOne},
    {0x700000A9, "EVENT_TRIGGER_OTHER_TALK_AFTER_IS", 2, 13, kOne},
    {0x700000AA, "EVENT_TRIGGER_OTHER_PLAYER_PUSH_BUTTON", 2, 14, kOne},
    {0x700000AB, "EVENT_TRIGGER_GIMMICK_ACCESS_BEFORE", 2, 15, kOne},
    {0x700000AC, "EVENT_TRIGGER_GIMMICK_ACCESS_AFTER", 2, 16, kOne},
    {0x700000AD, "EVENT_TRIGGER_DATE_SLEEP_IS_OVER", 4, 17, kOne},
    {0x700000AE, "EVENT_TRIGGER_DATE_MIX_IS_OVER", 4, 18, kOne},
    {0x700000AF, "EVENT_TRIGGER_DATE_WORLDMOVE_IS_OVER", 4, 19, kOne},
    {0x700000B0, "EVENT_TRIGGER_DATE_EVENT_SLEEP_IS_OVER", 3, 17, kOne},
    {0x700000B1, "EVENT_TRIGGER_DATE_EVENT_MIX_IS_OVER", 3, 18, kOne},
    {0x700000B2, "EVENT_TRIGGER_DATE_EVENT_WORLD_IS_OVER", 3, 19, kOne},
    {0x700000B3, "EVENT_TRIGGER_BATTLE_ANNIHILATION", 1, 20, kOne},
    {0x700000B4, "EVENT_TRIGGER_BATTLE_ANNIHILATION_CORVELL", 1, 21, kOne},
    {0x700000B5, "EVENT_TRIGGER_ENEMY_KILL_IS", 2, 22, kOne},
    {0x700000B6, "EVENT_TRIGGER_RECLAIM_TARGET_CLEAR", 2, 23, kOne},
    {0x700000B7, "EVENT_TRIGGER_RECLAIM_FACILITY_BUILT", 2, 24, kOne},
    {0x700000B8, "EVENT_TRIGGER_RECLAIM_KINGDOM_LV_UP", 1, 25, kOne},
    {0x700000B9, "EVENT_TRIGGER_CORVELL_RETURN", 1, 26, kOne},
    {0x700000BA, "EVENT_TRIGGER_CORVELL_ITEM_RETURN", 1, 27, kOne},
    {0x700000BB, "EVENT_TRIGGER_CORVELL_SLEEP_MIX", 1, 28, kOne},
    {0x700000BC, "EVENT_TRIGGER_PROGRAM_EXEC", 1, 29, kOne},
    {0x700000BD, "EVENT_TRIGGER_MAP_WORLDMAP_ROUTE_MOVE", 1, 30, kOne},
    {0x700000BE, "EVENT_TRIGGER_SUBJECT_CLEAR", 2, 31, kOne},
    {0x700000BF, "EVENT_TRIGGER_MEMORIES_LV_UP", 1, 32, kOne},
    {0x700000C0, "EVENT_TRIGGER_ON_WM_POINTER_ANYWHERE", 1, 33, kOne},
    {0x700000C1, "EVENT_TRIGGER_ON_WM_POINTER_NO_TOWN", 1, 33, kOne},
    {0x700000C2, "EVENT_TRIGGER_ON_WM_POINTER_AREA", 2, 33, kOne},
    {0x700000C3, "EVENT_TRIGGER_MANA_CLOCK_MIX_IS_OVER", 3, 34, kOne},
    {0x700000C4, "EVENT_TRIGGER_MANA_CLOCK_WORLD_IS_OVER", 3, 35, kOne},
    {0x700000C5, "EVENT_TRIGGER_ENV_CHANGE_REPORT", 1, 36, kOne},
    {0x700000C6, "EVENT_TRIGGER_LIFETASK_CLEAR", 2, 37, kOne},
    {0x700000C7, "EVENT_TRIGGER_BATTLE_LOSE", 2, 38, kOne},
    {0x700000C8, "EVENT_TRIGGER_BATTLE_DRAW", 2, 39, kOne},
    {0x700000C9, "EVENT_TRIGGER_AFTER_RECIPE_IDEA_RESULT", 1, 40, kOne},
};

// Opcodes in the range that no condition uses: one word, no group, no name.
constexpr std::int32_t kUnusedOpcodes[] = {0x7000006E, 0x7000006F, 0x70000070,
                                           0x70000071, 0x70000072, 0x7000007F};

// What the listing says about one opcode once families are expanded. The opcode itself is the map
// key and so is not repeated here.
struct Expected {
    std::int32_t words;
    std::int32_t group;
    // An owning string, because the names of family members are put together at run time and have
    // no literal to point to.
    std::string name;
};

// Turns the listing into one entry per opcode: 103 single rows, 31 families of three and 6 unused
// opcodes give 103 + 93 + 6 = 202 entries. It does not read the descriptor table, which keeps the
// comparison independent.
std::map<std::int32_t, Expected> expandRows() {
    std::map<std::int32_t, Expected> expected;
    // All entries go through this helper, so an overlap is reported whether it comes from two
    // rows, from a family running into its neighbour or from an unused opcode that is also listed
    // as a row.
    auto add = [&](std::int32_t opcode, Expected e) {
        // emplace leaves an existing entry as it is and returns false in second, so on a duplicate
        // the first listing stays and the test is marked as failed.
        EXPECT_TRUE(expected.emplace(opcode, std::move(e)).second)
            << "opcode listed twice: " << std::hex << opcode;
    };
    for (const Row& row : kRows) {
        if (!row.family) {
            add(row.opcode, {row.words, row.group, row.name});
            continue;
        }
        const std::string first = row.name;
        // Guards against a row marked kFamily by mistake, whose expansion would yield made-up
        // names. It is an EXPECT because the ASSERT macros return without a value, which does not
        // compile in a function that returns a map.
        EXPECT_EQ(first.substr(first.size() - 3), "_MT") << first;
        // Cuts two characters, not three, so the underscore stays: EVENT_CONDITION_ITEM_MT becomes
        // EVENT_CONDITION_ITEM_.
        const std::string stem = first.substr(0, first.size() - 2);
        // The order matters, since the position of a suffix is also its offset from the first
        // opcode.
        const char* suffixes[] = {"MT", "LT", "EQ"};
        // For the row at 0x70000005, i = 1 adds 0x70000006 with the name EVENT_CONDITION_ITEM_LT,
        // and i = 2 adds 0x70000007 with EVENT_CONDITION_ITEM_EQ.
        for (int i = 0; i < 3; ++i) add(row.opcode + i, {row.words, row.group, stem + suffixes[i]});
    }
    // Unused opcodes are listed too, so the map has no gaps and the test can demand an entry for
    // every opcode in the range.
    for (std::int32_t opcode : kUnusedOpcodes) add(opcode, {1, -1, ""});
    return expected;
}

// Checks the listing for completeness first and then compares it with the table field by field. A
// change to a table row therefore needs the same change in kRows or kUnusedOpcodes.
TEST(EventConditionDescriptors, EveryOpcodeMatchesTheListing) {
    const std::map<std::int32_t, Expected> expected = expandRows();
    // 0x700000C9 - 0x70000000 + 1 = 202. Together with the two checks of the ends below, this
    // proves that the listing has each opcode exactly once: 202 different keys between these ends
    // leave no room for a gap. It also stops the test before begin and rbegin are read from an
    // empty map.
    ASSERT_EQ(expected.size(), 202u);
    // The map is sorted by key, so the first entry has the smallest opcode and the last entry the
    // largest.
    ASSERT_EQ(expected.begin()->first, kFirstConditionOpcode);
    ASSERT_EQ(expected.rbegin()->first, kLastConditionOpcode);

    for (std::int32_t opcode = kFirstConditionOpcode; opcode <= kLastConditionOpcode; ++opcode) {
        // Adds the opcode in hex to any failure in this pass of the loop; the checks below would
        // otherwise print bare numbers with no hint of the row.
        SCOPED_TRACE(testing::Message() << "opcode 0x" << std::hex << opcode);
        const auto it = expected.find(opcode);
        // Fatal, because the iterator is dereferenced below.
        ASSERT_NE(it, expected.end());
        const EventConditionDescriptor* d = getConditionDescriptor(opcode);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->wordCount, it->second.words);
        EXPECT_EQ(d->triggerGroup, it->second.group);
        // Building a std::string from a null pointer is undefined, so the test has to stop before
        // that.
        ASSERT_NE(d->name, nullptr);
        EXPECT_EQ(std::string(d->name), it->second.name);
    }
}

// Checks rules that hold without the listing. The ranges repeat the compile-time check through the
// public lookup; the name prefixes, the unique names and the use of every group are tested here
// alone.
TEST(EventConditionDescriptors, TableInvariants) {
    std::set<std::string> names;
    std::set<std::int32_t> groups;
    for (std::int32_t opcode = kFirstConditionOpcode; opcode <= kLastConditionOpcode; ++opcode) {
        SCOPED_TRACE(testing::Message() << "opcode 0x" << std::hex << opcode);
        const EventConditionDescriptor* d = getConditionDescriptor(opcode);
        ASSERT_NE(d, nullptr);
        EXPECT_GE(d->wordCount, 1);
        EXPECT_LE(d->wordCount, 8);
        ASSERT_NE(d->name, nullptr);
        const std::string name = d->name;
        if (opcode < kFirstTriggerOpcode) {
            EXPECT_EQ(d->triggerGroup, -1);
            // The unused opcodes have empty names and all lie below the first trigger opcode, so
            // the exemption is needed in this branch and not in the trigger branch.
            if (!name.empty()) {
                // rfind with position 0 can match at the very start and nowhere else, so a result
                // of 0 means that the name begins with the prefix.
                EXPECT_EQ(name.rfind("EVENT_CONDITION_", 0), 0u) << name;
            }
        } else {
            EXPECT_GE(d->triggerGroup, 0);
            EXPECT_LT(d->triggerGroup, kTriggerGroupCount);
            EXPECT_EQ(name.rfind("EVENT_TRIGGER_", 0), 0u) << name;
            // Collected to be counted after the loop. With each value already checked to lie in
            // 0..40, 41 different values mean that no group number is skipped.
            groups.insert(d->triggerGroup);
        }
        // Six opcodes share the empty name, which would otherwise be reported as a duplicate.
        if (!name.empty()) {
            EXPECT_TRUE(names.insert(name).second) << "duplicate name " << name;
        }
    }
    // Every trigger group has at least one trigger opcode.
    EXPECT_EQ(groups.size(), static_cast<std::size_t>(kTriggerGroupCount));
}

TEST(EventConditionDescriptors, LookupIsNullOutsideTheRange) {
    // The first two values are the direct neighbours of the range, 0x6FFFFFFF and 0x700000CA. The
    // smallest int32 would overflow if the lookup subtracted before checking its bounds.
    const std::int32_t outside[] = {kFirstConditionOpcode - 1,
                                    kLastConditionOpcode + 1,
                                    0x700000FF,
                                    0x71000000,
                                    0x60000001,
                                    0x60000002,
                                    0,
                                    -1,
                                    std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max()};
    for (std::int32_t word : outside) {
        EXPECT_EQ(getConditionDescriptor(word), nullptr) << std::hex << word;
        EXPECT_FALSE(isTriggerCondition(word)) << std::hex << word;
        // A word that is no trigger opcode applies to every group.
        EXPECT_TRUE(conditionAppliesToGroup(7, word)) << std::hex << word;
        // -1 is also the group stored for conditions, but it gets no special treatment: a word
        // that is no trigger is accepted before any groups are compared.
        EXPECT_TRUE(conditionAppliesToGroup(-1, word)) << std::hex << word;
    }
    // The opposite side of the same edges: both end opcodes are inside. These are fatal checks
    // because the pointer subtraction below needs two real pointers into one array.
    ASSERT_NE(getConditionDescriptor(kFirstConditionOpcode), nullptr);
    ASSERT_NE(getConditionDescriptor(kLastConditionOpcode), nullptr);
    // Consecutive opcodes give consecutive entries of one table.
    EXPECT_EQ(getConditionDescriptor(kLastConditionOpcode) -
                  getConditionDescriptor(kFirstConditionOpcode),
              kLastConditionOpcode - kFirstConditionOpcode);
}

// Tests both predicates on each side of their limits, where a wrong comparison operator would
// show.
TEST(EventConditionDescriptors, TriggerPredicatesAtTheEdges) {
    struct Case {
        std::int32_t word;
        bool trigger;
    };
    // 0x70000099 and 0x7000009A are the last condition and the first trigger; 0x700000C9 and
    // 0x700000CA are the last trigger and the first word past the table.
    const Case triggerCases[] = {
        {0x70000000, false}, {0x70000099, false}, {0x7000009A, true},
        {0x700000B0, true},  {0x700000C9, true},  {0x700000CA, false},
    };
    for (const Case& c : triggerCases)
        EXPECT_EQ(isTriggerCondition(c.word), c.trigger) << std::hex << c.word;

    struct GroupCase {
        std::int32_t group;
        std::int32_t word;
        bool applies;
    };
    // Pairs a trigger with its own group and with a neighbouring one, covers groups shared by
    // several opcodes (17 and 33), and uses -1 and 41 as groups that no trigger has. The word
    // 0x700000CA applies to any group because it is no longer a trigger opcode.
    const GroupCase groupCases[] = {
        {-1, 0x70000000, true},  {40, 0x70000099, true},  // conditions apply to any group
        {0, 0x7000009A, true},   {1, 0x7000009A, false},  {-1, 0x7000009A, false},
        {6, 0x700000A2, true},   {7, 0x700000A2, false},  // an item trigger in a synthesis check
        {17, 0x700000AD, true},  {17, 0x700000B0, true},  {18, 0x700000B0, false},
        {33, 0x700000C0, true},  {33, 0x700000C2, true},  {32, 0x700000C1, false},
        {40, 0x700000C9, true},  {39, 0x700000C9, false}, {-1, 0x700000C9, false},
        {41, 0x700000C9, false}, {40, 0x700000CA, true},  {0, 0x700000CA, true},
    };
    // The group is written before std::hex, which stays in force on the stream, so it prints in
    // decimal and just the word prints in hex.
    for (const GroupCase& c : groupCases)
        EXPECT_EQ(conditionAppliesToGroup(c.group, c.word), c.applies)
            << "group " << c.group << " word " << std::hex << c.word;
}

}  // namespace event_condition_descriptors_test
