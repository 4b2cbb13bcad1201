// Tests of the content lists: named rows, counts, uniqueness, prefixes and generic reach.
#include "data/tables/tag_content.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "data/tables/tag_converters.h"
#include "data/tables/tag_tables.h"

namespace vantor {
namespace {

// One expected pair: `value` in `list` must select the row that reads `name`. The value includes
// its table's base, so it need not equal the row's position: Quest 700 is the only row of the
// fourth table, after 177 + 278 + 191 = 646 earlier rows.
struct ContentRowCase {
    TagList list;
    std::int32_t value;
    const char* name;
};

// The row a value names over the list's tables, or null.
const char* contentRowOfValue(TagList list, std::int32_t value) {
    const TagEnumeration* tags = contentTags(list);
    // A list that is not content has no tables at all, so every value in it answers null.
    if (tags == nullptr) return nullptr;
    for (std::int32_t t = 0; t < tags->tableCount; ++t) {
        const TagTable& table = tags->tables[t];
        // The base is compared first, so the difference is never negative when it is tested
        // against the count or used as an index. QuestGroup 592 fails the table at 0 (592 is not
        // below 177) and the one at 200 (392 is not below 278), then matches the one at 500 as row
        // 92.
        if (value >= table.base && value - table.base < table.count)
            return table.rows[value - table.base];
    }
    // Reached for values before the first table, after the last, or in a gap between two:
    // QuestGroup 190 lies past 0..176 and below 200.
    return nullptr;
}

// Picks the lists by their content flag in enum order, so a list newly flagged as content is
// covered without a change here. The cast relies on kTagListInfo being indexed by the TagList
// value.
std::vector<TagList> contentListsUnderTest() {
    std::vector<TagList> lists;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(TagList::Count); ++i)
        if (kTagListInfo[i].content) lists.push_back(static_cast<TagList>(i));
    return lists;
}

TEST(TagContent, NamedRowsSitAtTheirValues) {
    // The cases favour the ends of runs and tables, where a missing or extra row would shift the
    // names. QuestGroup 1093, for example, is row 193, the last of the 194 rows based at 900, and
    // 1100 is the first row of the next table.
    const ContentRowCase cases[] = {
        {TagList::Event, 0, "EVENT_AA01_010"},
        {TagList::Event, 1, "EVENT_MM01_010"},
        {TagList::Event, 1314, "EVENT_ZZ01_240"},
        {TagList::Achievement, 0, "ACHIEVEMENT_MAIN_MM00_OP2A_010"},
        {TagList::Achievement, 1022, "ACHIEVEMENT_FREE_CP02_FREE_A"},
        {TagList::AchievementWorkCond, 0, "ACHIEVEMENT_WORK_COND_ACHIEVEMENT_CLEAR"},
        {TagList::AchievementWorkCond, 99, "ACHIEVEMENT_WORK_COND_LP_ZERO_COUNT"},
        {TagList::Bgm, 212, "BGM_FM_EXDUNGEON02"},
        {TagList::Bonus, 0, "BONUS_XG01_010"},
        {TagList::Bonus, 91, "BONUS_MM04_100_EVENT"},
        {TagList::CharaBase, 0, "CHARA_BASE_PC00A"},
        {TagList::Name, 20, "NAME_MONSTER"},
        {TagList::Name, 21, "NAME_UNKNOWN"},
        {TagList::Name, 32, "NAME_GUEST_A"},
        {TagList::Name, 38, "NAME_SYSTEM"},
        {TagList::GrowData, 479, "GROW_DATA_DLC02_40"},
        {TagList::GrowData, 20, "GROW_DATA_PC01_01"},
        {TagList::GrowData, 240, "GROW_DATA_PC00_21"},
        {TagList::GrowData, 259, "GROW_DATA_PC00_40"},
        {TagList::EmEvent, 0, "EM_EVENT_MAIN_00"},
        {TagList::EmEvent, 136, "EM_EVENT_RECIPE_10"},
        {TagList::EncountGroup, 0, "ENCOUNT_GROUP_DUMMY"},
        {TagList::FieldMap, 0, "FIELDMAP_T01_TOWN_01"},
        {TagList::FieldMap, 335, "FIELDMAP_EX_POINT10"},
        {TagList::CollectGroup, 0, "FIELDMAP_COLLECT_GROUP_IG_T01_04_00"},
        {TagList::CollectGroup, 451, "FIELDMAP_COLLECT_GROUP_TREASURE_DLC_01"},
        {TagList::GimmickEnum, 0, "FIELDMAP_GIMMICK_ENUM_DLC_TREASUE_1"},
        {TagList::GimmickEnum, 80, "FIELDMAP_GIMMICK_ENUM_PIANO"},
        {TagList::NpcMessage, 632, "FIELDMAP_NPC_MESSAGE_S01_DUMMY"},
        {TagList::Gift, 0, "GIFT_DUMMY"},
        {TagList::Gift, 1, "GIFT_START_GIFT1"},
        {TagList::Gift, 5, "GIFT_START_GIFT5"},
        {TagList::Gift, 77, "GIFT_YOBI_030"},
        {TagList::ItemEffect, 0, "ITEM_EFF_DAMAGE_PHY_1"},
        {TagList::ItemEffect, 1480, "ITEM_EFF_NONE_DATA"},
        {TagList::Trait, 0, "ITEM_POTENTIAL_PRICE_DOWN1"},
        {TagList::Trait, 732, "ITEM_POTENTIAL_NONE_POTENTIAL"},
        {TagList::NameConvention, 0, "ITEM_NAME_CONVENTION_MAGIC_GRASS"},
        {TagList::NameConvention, 455, "ITEM_NAME_CONVENTION_POISON"},
        {TagList::Monster, 176, "MONSTER_RESERVE_45"},
        {TagList::RecipeBonus, 0, "RECIPE_BONUS_RED_5_3"},
        {TagList::RecipeBonus, 504, "RECIPE_BONUS_WHITE_73_87"},
        {TagList::RecipeConnector, 0, "RECIPE_CONNECTOR_HORIZON_RED_5_33"},
        {TagList::RecipeConnector, 159, "RECIPE_CONNECTOR_RIGHTUP_UP_BONUS_RIGHTUP"},
        {TagList::RecipeIdea, 0, "RECIPE_IDEA_ITEM_MIX_UNI_BAG"},
        {TagList::RecipeIdea, 555, "RECIPE_IDEA_ITEM_KEY_ITEM_062"},
        {TagList::RecipeLearnCond, 0, "RECIPE_LEARN_COND_JUMP01"},
        {TagList::RecipeLearnCond, 580, "RECIPE_FRAGMENT_NONE"},
        {TagList::Rumor, 0, "RUMOR_MAP_FAIRYWOOD"},
        {TagList::Rumor, 493, "RUMOR_SEQUEL_122"},
        {TagList::Se, 0, "SE_AURA01"},
        {TagList::Se, 383, "SE_MIX_CARD_MOVE01"},
        {TagList::Skill, 0, "SKILL_ATTACK_PT"},
        {TagList::Skill, 1, "SKILL_ATTACK_ENEMY"},
        {TagList::SystemMessage, 913, "SYSTEM_MESSAGE_LOAD_DATA"},
        {TagList::SystemMessage, 914, "SYSTEM_MESSAGE_NO_DATA"},
        {TagList::EventFlag, 0, "EVENT_FLAG_DUMMY_FLAG"},
        {TagList::EventFlag, 1, "EVENT_FLAG_CLEAR_FLAG"},
        {TagList::EventFlag, 14, "EVENT_FLAG_BGM_SINGER"},
        {TagList::EventFlag, 16, "EVENT_FLAG_PRESENT_COUNT"},
        {TagList::EventFlag, 17, "EVENT_FLAG_RECIPE_LOCK_07_COUNT"},
        {TagList::EventFlag, 18, "EVENT_FLAG_EMPTY_18"},
        {TagList::EventFlag, 140, "EVENT_FLAG_EMPTY_140"},
        {TagList::EventFlag, 141, "EVENT_FLAG_PLAYGO_1"},
        {TagList::EventFlag, 149, "EVENT_FLAG_EMPTY_149"},
        {TagList::EventFlag, 150, "EVENT_FLAG_SOUND_QUEST_FLAG"},
        {TagList::QuestGroup, 146, "QUEST_GROUP_MONSTER_UNIQUE_00"},
        {TagList::QuestGroup, 176, "QUEST_GROUP_MONSTER_UNIQUE_30"},
        {TagList::QuestGroup, 321, "QUEST_GROUP_GRADEUP_1"},
        {TagList::QuestGroup, 323, "QUEST_GROUP_GRADEUP_3"},
        {TagList::QuestGroup, 445, "QUEST_GROUP_RANKUP_01"},
        {TagList::QuestGroup, 446, "QUEST_GROUP_RANKUP_02"},
        {TagList::QuestGroup, 447, "QUEST_GROUP_ITEM_MIX_UNIQUE_00"},
        {TagList::QuestGroup, 477, "QUEST_GROUP_ITEM_MIX_UNIQUE_30"},
        {TagList::QuestGroup, 592, "QUEST_GROUP_ITEM_KEY_ITEM_013"},
        {TagList::QuestGroup, 659, "QUEST_GROUP_RANKUP_00"},
        {TagList::QuestGroup, 660, "QUEST_GROUP_ITEM_MAT_UNIQUE_00"},
        {TagList::QuestGroup, 690, "QUEST_GROUP_ITEM_MAT_UNIQUE_30"},
        {TagList::QuestGroup, 700, "QUEST_GROUP_Q_EVENT_S1_000"},
        {TagList::QuestGroup, 989, "QUEST_GROUP_GG_RANKUP_00"},
        {TagList::QuestGroup, 991, "QUEST_GROUP_GG_RANKUP_02"},
        {TagList::QuestGroup, 1064, "QUEST_GROUP_G_UNIQUE_00"},
        {TagList::QuestGroup, 1093, "QUEST_GROUP_G_UNIQUE_29"},
        {TagList::QuestGroup, 1100, "QUEST_GROUP_DUMMY_DELIVERY"},
        {TagList::QuestGroup, 1101, "QUEST_GROUP_MM04_020"},
        {TagList::Quest, 146, "QUEST_MONSTER_UNIQUE_00"},
        {TagList::Quest, 176, "QUEST_MONSTER_UNIQUE_30"},
        {TagList::Quest, 321, "QUEST_GRADEUP_1"},
        {TagList::Quest, 323, "QUEST_GRADEUP_3"},
        {TagList::Quest, 445, "QUEST_RANKUP_01"},
        {TagList::Quest, 446, "QUEST_RANKUP_02"},
        {TagList::Quest, 447, "QUEST_ITEM_MIX_UNIQUE_00"},
        {TagList::Quest, 477, "QUEST_ITEM_MIX_UNIQUE_30"},
        {TagList::Quest, 592, "QUEST_ITEM_KEY_ITEM_013"},
        {TagList::Quest, 659, "QUEST_RANKUP_00"},
        {TagList::Quest, 660, "QUEST_ITEM_MAT_UNIQUE_00"},
        {TagList::Quest, 690, "QUEST_ITEM_MAT_UNIQUE_30"},
        {TagList::Quest, 700, "QUEST_Q_EVENT_S1_000"},
        {TagList::Quest, 962, "QUEST_Q_TOUBATSU_G1_000"},
        {TagList::Quest, 964, "QUEST_Q_TOUBATSU_G1_002"},
        {TagList::Quest, 965, "QUEST_G_RANKUP_MONSTER_00"},
        {TagList::Quest, 967, "QUEST_G_RANKUP_MONSTER_02"},
        {TagList::Quest, 1248, "QUEST_G_RANKUP_ITEM_MIX_00"},
        {TagList::Quest, 1250, "QUEST_G_RANKUP_ITEM_MIX_02"},
        {TagList::Quest, 1520, "QUEST_G_RANKUP_ITEM_MAT_00"},
        {TagList::Quest, 1522, "QUEST_G_RANKUP_ITEM_MAT_02"},
        {TagList::Item, 142, "ITEM_MIX_UNI_BAG"},
        {TagList::Item, 886, "ITEM_KEY_ITEM_062"},
    };
    for (const ContentRowCase& c : cases) {
        // All cases share the same assertions, so the trace is what tells which case failed.
        SCOPED_TRACE(c.name);
        const char* row = contentRowOfValue(c.list, c.value);
        // Fatal on purpose: a null row can also mean the list itself is null, and the reverse
        // lookup below dereferences it. A failure here ends the test and leaves the later cases
        // unchecked.
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row, c.name);
        // The opposite direction must give back the full value, not the position within a table:
        // QUEST_RANKUP_00 is row 159 of the table based at 500, so 659 is expected.
        EXPECT_EQ(findTag(*contentTags(c.list), c.name), c.value);
    }
}

// Walks the whole enum, so the content flag is checked both ways: flagged lists have tables with
// the promised number of rows, the others have neither.
TEST(TagContent, EveryContentListHasItsCountAndOthersHaveNone) {
    std::int32_t contentLists = 0;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(TagList::Count); ++i) {
        const auto list = static_cast<TagList>(i);
        SCOPED_TRACE(kTagListInfo[i].prefix);
        const TagEnumeration* tags = contentTags(list);
        if (!kTagListInfo[i].content) {
            EXPECT_EQ(tags, nullptr);
            EXPECT_EQ(contentTagCount(list), 0);
            continue;
        }
        ++contentLists;
        ASSERT_NE(tags, nullptr);
        std::int32_t rows = 0;
        // Rows are summed because the gaps between tables hold none. QuestGroup has 177 + 278 +
        // 191 + 1 + 194 + 28 = 869 rows, although its highest value is 1127.
        for (std::int32_t t = 0; t < tags->tableCount; ++t) rows += tags->tables[t].count;
        EXPECT_EQ(rows, kTagListInfo[i].rows);
        EXPECT_EQ(contentTagCount(list), kTagListInfo[i].rows);
        // The same store answers every call.
        EXPECT_EQ(contentTags(list), tags);
    }
    // The loop takes each flag as given, so only this fixed number notices a flag that was
    // switched on or off. It has to change whenever a content list is added or removed.
    EXPECT_EQ(contentLists, 35);
    // Count can be passed as a TagList too, but it is one past the last list and the loop stops
    // before it, so its null answer is checked separately.
    EXPECT_EQ(contentTags(TagList::Count), nullptr);
}

TEST(TagContent, NamesAreUniqueAndCarryTheirPrefix) {
    for (const TagList list : contentListsUnderTest()) {
        const TagListInfo& info = kTagListInfo[static_cast<std::int32_t>(list)];
        SCOPED_TRACE(info.prefix);
        const TagEnumeration& tags = *contentTags(list);
        // A fresh set for each list, shared by all of its tables: a name repeated in two tables of
        // one list fails, while the same name in two different lists is not looked for.
        std::set<std::string> seen;
        for (std::int32_t t = 0; t < tags.tableCount; ++t) {
            for (std::int32_t r = 0; r < tags.tables[t].count; ++r) {
                const char* name = tags.tables[t].rows[r];
                // Must come before the insert, which builds a std::string from the pointer and may
                // not be given null.
                ASSERT_NE(name, nullptr);
                EXPECT_TRUE(seen.insert(name).second) << "repeated: " << name;
                // This name is row 580 of RecipeLearnCond, whose rows otherwise start with that
                // list's prefix. It is excused from the prefix check alone; uniqueness and the
                // character set still apply to it.
                const bool fragmentNone = std::strcmp(name, "RECIPE_FRAGMENT_NONE") == 0;
                if (!fragmentNone) {
                    EXPECT_EQ(std::strncmp(name, info.prefix, std::strlen(info.prefix)), 0) << name;
                }
                for (const char* c = name; *c != '\0'; ++c)
                    EXPECT_TRUE((*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_')
                        << name;
            }
        }
    }
    // A sub-list never holds a longer list's names.
    EXPECT_EQ(findTag(*contentTags(TagList::Chara), "CHARA_BASE_PC00A"), -1);
    // The name does exist, as row 0 of CollectGroup, and also starts with FIELDMAP_. The -1 shows
    // that the shared start does not bring it into the map list.
    EXPECT_EQ(findTag(*contentTags(TagList::FieldMap), "FIELDMAP_COLLECT_GROUP_IG_T01_04_00"), -1);
    EXPECT_EQ(npcMessageTagToIndex("FIELDMAP_NPC_MESSAGE_NONE"), -1);
    // This is the text questGroupTagName gives for a value without a row. It is not a row itself,
    // so turning it back gives -1 and not a usable id.
    EXPECT_EQ(questGroupTagToIndex("QUEST_GROUP_NONE"), -1);
}

// The lists the generic converter reaches: every row comes back as its value there.
TEST(TagContent, GenericConverterReachesEveryRow) {
    // tagValueFromString gets only the name, so it has to work out the list from the text, even
    // where one prefix begins another, as QUEST_ does QUEST_GROUP_. The lists are named by hand
    // because this covers only part of the content lists; Bgm and Rumor, for instance, are not in
    // it.
    const TagList generic[] = {
        TagList::Achievement,    TagList::AchievementWorkCond,
        TagList::Bonus,          TagList::Buc,
        TagList::CharaBase,      TagList::Chara,
        TagList::EmEvent,        TagList::EncountGroup,
        TagList::EventFlag,      TagList::Event,
        TagList::GimmickEnum,    TagList::NpcMessage,
        TagList::FieldMap,       TagList::Gift,
        TagList::GrowData,       TagList::ItemEffect,
        TagList::NameConvention, TagList::Trait,
        TagList::Item,           TagList::Monster,
        TagList::Name,           TagList::Party,
        TagList::QuestGroup,     TagList::Quest,
        TagList::RecipeBonus,    TagList::RecipeIdea,
        TagList::Skill,
    };
    for (const TagList list : generic) {
        SCOPED_TRACE(kTagListInfo[static_cast<std::int32_t>(list)].prefix);
        // Dereferenced without a check, so every list named above has to be a content list.
        const TagEnumeration& tags = *contentTags(list);
        std::int32_t mismatches = 0;
        for (std::int32_t t = 0; t < tags.tableCount; ++t) {
            const TagTable& table = tags.tables[t];
            for (std::int32_t r = 0; r < table.count; ++r) {
                const std::int32_t got = tagValueFromString(table.rows[r]);
                // The increment runs only for a wrong row, because && stops at a match. The old
                // count is compared, so the first five wrong rows of a list are printed and later
                // ones are merely counted, which keeps a shifted table from flooding the log.
                if (got != table.base + r && mismatches++ < 5) {
                    ADD_FAILURE() << table.rows[r] << " gave " << got;
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(TagContent, ItemIdsFollowTheirSevenRuns) {
    struct ItemRun {
        std::int32_t first;
        std::int32_t last;
        const char* head;
    };
    // Both ends are inclusive and each run starts one past the previous end, so together they
    // cover ids 0 to 946, all 947 rows.
    const ItemRun runs[] = {
        {0, 141, "ITEM_MAT_"},           {142, 575, "ITEM_MIX_"}, {576, 685, "ITEM_PC_"},
        {686, 759, "ITEM_ARM_"},         {760, 824, "ITEM_ACC_"}, {825, 886, "ITEM_KEY_ITEM_"},
        {887, 946, "ITEM_BOOK_RECIPE_"},
    };
    const TagEnumeration& items = *contentTags(TagList::Item);
    // The ids below index the rows directly, which holds only while the list is a single table
    // based at 0. This check and the count are fatal because they keep rows[id] in bounds up to
    // 946.
    ASSERT_EQ(items.tableCount, 1);
    ASSERT_EQ(items.tables[0].count, 947);
    EXPECT_EQ(items.tables[0].base, 0);
    for (const ItemRun& run : runs) {
        for (std::int32_t id = run.first; id <= run.last; ++id) {
            const std::string name = items.tables[0].rows[id];
            // With a start position of 0, rfind can match only at the very beginning, so this is a
            // prefix test; any other outcome is npos.
            EXPECT_EQ(name.rfind(run.head, 0), 0u) << id << " " << name;
        }
    }
    // Weapons: "ITEM_PC_" + a two-digit party member or "SP", "_WEP_" + two digits.
    for (std::int32_t id = 576; id <= 685; ++id) {
        const std::string name = items.tables[0].rows[id];
        // sizeof counts the closing zero, hence the - 1, which leaves 17 characters. It is fatal
        // because the fixed offsets below, up to name[16], need that length.
        ASSERT_EQ(name.size(), sizeof("ITEM_PC_00_WEP_00") - 1) << name;
        // The head takes offsets 0 to 7, the owner 8 and 9, "_WEP_" 10 to 14, and the number 15
        // and 16.
        const std::string owner = name.substr(8, 2);
        const bool member =
            owner[0] >= '0' && owner[0] <= '9' && owner[1] >= '0' && owner[1] <= '9';
        EXPECT_TRUE(member || owner == "SP") << name;
        EXPECT_EQ(name.substr(10, 5), "_WEP_") << name;
        EXPECT_TRUE(name[15] >= '0' && name[15] <= '9' && name[16] >= '0' && name[16] <= '9');
    }
    // Each idea names an item it makes.
    const TagEnumeration& ideas = *contentTags(TagList::RecipeIdea);
    for (std::int32_t r = 0; r < ideas.tables[0].count; ++r) {
        const char* idea = ideas.tables[0].rows[r];
        // Skipping the 12 characters of the idea prefix leaves the item's own tag:
        // RECIPE_IDEA_ITEM_MIX_UNI_BAG becomes ITEM_MIX_UNI_BAG, which is item 142. A tag that is
        // not found gives -1 and fails.
        EXPECT_GE(itemTagToIndex(idea + sizeof("RECIPE_IDEA_") - 1), 0) << idea;
    }
}

TEST(TagContent, QuestCompositesHaveTheirBasesAndBuilds) {
    struct Shape {
        std::int32_t base;
        std::int32_t count;
    };
    // Each pair is a table's first value and its row count. {200, 278} covers 200 to 477, so 478
    // to 499 stay unused before the table at 500.
    const Shape groupShape[] = {{0, 177}, {200, 278}, {500, 191}, {700, 1}, {900, 194}, {1100, 28}};
    const Shape questShape[] = {{0, 177},  {200, 278},  {500, 191}, {700, 1},
                                {900, 71}, {1100, 214}, {1400, 150}};
    const TagEnumeration& groups = *contentTags(TagList::QuestGroup);
    const TagEnumeration& quests = *contentTags(TagList::Quest);
    // Fatal, since the tables are indexed by fixed numbers from here on.
    ASSERT_EQ(groups.tableCount, 6);
    ASSERT_EQ(quests.tableCount, 7);
    for (std::int32_t t = 0; t < 6; ++t) {
        EXPECT_EQ(groups.tables[t].base, groupShape[t].base);
        EXPECT_EQ(groups.tables[t].count, groupShape[t].count);
    }
    for (std::int32_t t = 0; t < 7; ++t) {
        EXPECT_EQ(quests.tables[t].base, questShape[t].base);
        EXPECT_EQ(quests.tables[t].count, questShape[t].count);
    }
    // The first four quest tables follow the groups row for row.
    for (std::int32_t t = 0; t < 4; ++t) {
        for (std::int32_t r = 0; r < groups.tables[t].count; ++r) {
            const std::string group = groups.tables[t].rows[r];
            // Only the prefix differs: QUEST_GROUP_MONSTER_UNIQUE_00 and QUEST_MONSTER_UNIQUE_00
            // are both value 146. Inserting a row in one of these four tables therefore needs the
            // matching row in the other list.
            EXPECT_EQ("QUEST_" + group.substr(sizeof("QUEST_GROUP_") - 1),
                      quests.tables[t].rows[r]);
        }
    }
    // A name shorter than the head compares unequal at its closing zero, so nothing past its end
    // is read.
    const auto begins = [](const char* name, const char* head) {
        return std::strncmp(name, head, std::strlen(head)) == 0;
    };
    const TagTable& general = groups.tables[4];
    for (std::int32_t r = 0; r < general.count; ++r) {
        // Rows 89 to 91 are values 989 to 991, the QUEST_GROUP_GG_RANKUP_ names; their second G
        // means they do not start with QUEST_GROUP_G_.
        if (r >= 89 && r <= 91) continue;
        EXPECT_TRUE(begins(general.rows[r], "QUEST_GROUP_G_")) << general.rows[r];
    }
    for (std::int32_t r = 0; r < 62; ++r)
        EXPECT_TRUE(begins(quests.tables[4].rows[r], "QUEST_G_MONSTER_"));
    // Rows 62 to 67 are left out because they carry other heads: values 962 to 964 are the
    // Q_TOUBATSU_G1 quests and 965 to 967 the G_RANKUP_MONSTER ones, whose end rows the named
    // cases check.
    for (std::int32_t r = 68; r < 71; ++r)
        EXPECT_TRUE(begins(quests.tables[4].rows[r], "QUEST_GU1_MONSTER_"));
    const TagTable& mixed = quests.tables[5];
    for (std::int32_t r = 0; r < 121; ++r) EXPECT_TRUE(begins(mixed.rows[r], "QUEST_G_ITEM_MIX_"));
    for (std::int32_t r = 121; r < 148; ++r) EXPECT_TRUE(begins(mixed.rows[r], "QUEST_GM_"));
    // The step from 148 to 151 passes over values 1248 to 1250, the G_RANKUP_ITEM_MIX quests.
    for (std::int32_t r = 151; r < 214; ++r)
        EXPECT_TRUE(begins(mixed.rows[r], "QUEST_GU1_") || begins(mixed.rows[r], "QUEST_GU2_") ||
                    begins(mixed.rows[r], "QUEST_GF_"))
            << mixed.rows[r];
    const TagTable& materials = quests.tables[6];
    for (std::int32_t r = 0; r < 93; ++r)
        EXPECT_TRUE(begins(materials.rows[r], "QUEST_G_ITEM_MAT_"));
    for (std::int32_t r = 93; r < 120; ++r) EXPECT_TRUE(begins(materials.rows[r], "QUEST_GG_"));
    // As in the table before, three rank-up rows are passed over: 120 to 122, values 1520 to 1522.
    for (std::int32_t r = 123; r < 150; ++r)
        EXPECT_TRUE(begins(materials.rows[r], "QUEST_GU1_") ||
                    begins(materials.rows[r], "QUEST_GU2_"))
            << materials.rows[r];

    // The reverse lookups give every row back, and nothing between the ranges.
    for (std::int32_t value = -1; value <= 1130; ++value) {
        const char* row = contentRowOfValue(TagList::QuestGroup, value);
        EXPECT_STREQ(questGroupTagName(value), row != nullptr ? row : "QUEST_GROUP_NONE") << value;
    }
    // The message values run from 0 to 632 without a gap, so a row is expected for each and no
    // fallback name is needed.
    for (std::int32_t value = 0; value < 633; ++value)
        EXPECT_STREQ(npcMessageTagName(value), contentRowOfValue(TagList::NpcMessage, value));
}

TEST(TagContent, ReleasedListsAreBuiltAgainOnTheNextUse) {
    // Kept as a number, because a name or list pointer taken here would dangle after the release.
    const std::int32_t before = findTag(*contentTags(TagList::Event), "EVENT_MM01_010");
    releaseContentTags();
    releaseContentTags();  // a second release does nothing
    const TagEnumeration* events = contentTags(TagList::Event);
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(findTag(*events, "EVENT_MM01_010"), before);
    // The release drops every list, not just the events looked up above, so a second list is asked
    // for its full count.
    EXPECT_EQ(contentTagCount(TagList::Item), 947);
}

}  // namespace
}  // namespace vantor
