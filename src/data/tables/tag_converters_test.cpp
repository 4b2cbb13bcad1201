// The tag converters over every list: counts, value maps and composite bases, first and last
// rows, misses; then the fixed cases of the converters, the reverse lookups and the generic
// converter.
#include "data/tables/tag_converters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "data/tables/tag_tables.h"

namespace vantor {
namespace {

using TagConvFunction = std::int32_t (*)(const char*);

// Checks the converters against the tables they search and against fixed values. A parameterised
// test runs once for each pair of list and converter, compares the list's tables with kTagListInfo
// and with the ranges written down here, and converts the first and last row of each table.
// Separate tests then pin down single tags, the gaps seen by the reverse lookups, and the number
// parsing and prefix order of tagValueFromString. The expected ranges are kept apart from the
// tables on purpose of comparison: changing a list's size or split means changing both.
struct TagConvEntry {
    TagList list;
    TagConvFunction convert;
    // The converter's own name, produced by the macro; it labels failures and becomes the name of
    // the test instance.
    const char* name;
};

// One argument yields both the function pointer and its printed name, so the two cannot drift
// apart. The list name is written without its scope, which the macro adds.
#define TAG_CONV_ENTRY(list, function) \
    { TagList::list, &function, #function }

// Every converter beside its list, in the lists' order.
const TagConvEntry kTagConvEntries[] = {
    TAG_CONV_ENTRY(Achievement, achievementTagToIndex),
    TAG_CONV_ENTRY(AchievementWorkCond, achievementWorkCondTagToIndex),
    TAG_CONV_ENTRY(Act, actTagToIndex),
    TAG_CONV_ENTRY(Attribute, attributeTagToIndex),
    TAG_CONV_ENTRY(BalloonMode, balloonModeTagToIndex),
    TAG_CONV_ENTRY(Bgm, bgmTagToIndex),
    TAG_CONV_ENTRY(Bonus, bonusTagToIndex),
    TAG_CONV_ENTRY(Buc, bucTagToIndex),
    TAG_CONV_ENTRY(BonusEntry, bonusEntryTagToIndex),
    TAG_CONV_ENTRY(CharaBase, charaBaseTagToIndex),
    TAG_CONV_ENTRY(Motion, motionTagToIndex),
    TAG_CONV_ENTRY(Chara, charaTagToIndex),
    TAG_CONV_ENTRY(DollMakeMessage, dollMakeMessageTagToIndex),
    TAG_CONV_ENTRY(DollMakeReaction, dollMakeReactionTagToIndex),
    TAG_CONV_ENTRY(DollKind, dollKindTagToIndex),
    TAG_CONV_ENTRY(Element, elementTagToIndex),
    TAG_CONV_ENTRY(EmEvent, emEventTagToIndex),
    TAG_CONV_ENTRY(EmGroup, emGroupTagToIndex),
    TAG_CONV_ENTRY(EncountGroup, encountGroupTagToIndex),
    TAG_CONV_ENTRY(EventFlag, eventFlagTagToIndex),
    TAG_CONV_ENTRY(Event, eventTagToIndex),
    TAG_CONV_ENTRY(FeJudge, feJudgeTagToIndex),
    TAG_CONV_ENTRY(FieldArea, fieldAreaTagToIndex),
    TAG_CONV_ENTRY(CollectGroup, collectGroupTagToIndex),
    TAG_CONV_ENTRY(GimmickEffect, gimmickEffectTagToIndex),
    TAG_CONV_ENTRY(GimmickEnum, gimmickEnumTagToIndex),
    TAG_CONV_ENTRY(GimmickType, gimmickTypeTagToIndex),
    TAG_CONV_ENTRY(NpcMessage, npcMessageTagToIndex),
    TAG_CONV_ENTRY(FieldMap, fieldMapTagToIndex),
    TAG_CONV_ENTRY(CallMenu, callMenuTagToIndex),
    TAG_CONV_ENTRY(Marquee, marqueeTagToIndex),
    TAG_CONV_ENTRY(Sky, skyTagToIndex),
    TAG_CONV_ENTRY(Friend, friendTagToIndex),
    TAG_CONV_ENTRY(Gift, giftTagToIndex),
    TAG_CONV_ENTRY(GrowBase, growBaseTagToIndex),
    TAG_CONV_ENTRY(GrowData, growDataTagToIndex),
    TAG_CONV_ENTRY(ItemBook, itemBookTagToIndex),
    TAG_CONV_ENTRY(ItemCategory, itemCategoryTagToIndex),
    TAG_CONV_ENTRY(ItemEffectGroup, itemEffectGroupTagToIndex),
    TAG_CONV_ENTRY(ItemEffect, itemEffectTagToIndex),
    TAG_CONV_ENTRY(ChangeGraphics, changeGraphicsTagToIndex),
    TAG_CONV_ENTRY(EspType, espTypeTagToIndex),
    TAG_CONV_ENTRY(ItemKind, itemKindTagToIndex),
    TAG_CONV_ENTRY(MatColor, matColorTagToIndex),
    TAG_CONV_ENTRY(MixPot, mixPotTagToIndex),
    TAG_CONV_ENTRY(NameConvention, nameConventionTagToIndex),
    TAG_CONV_ENTRY(Trait, traitTagToIndex),
    TAG_CONV_ENTRY(PropCond, propCondTagToIndex),
    TAG_CONV_ENTRY(PropResult, propResultTagToIndex),
    TAG_CONV_ENTRY(QualityNameType, qualityNameTypeTagToIndex),
    TAG_CONV_ENTRY(Rarity, rarityTagToIndex),
    TAG_CONV_ENTRY(RevClass, revClassTagToIndex),
    TAG_CONV_ENTRY(ShapeType, shapeTypeTagToIndex),
    TAG_CONV_ENTRY(SizeNameType, sizeNameTypeTagToIndex),
    TAG_CONV_ENTRY(StackType, stackTypeTagToIndex),
    TAG_CONV_ENTRY(ItemSub, itemSubTagToIndex),
    TAG_CONV_ENTRY(Item, itemTagToIndex),
    TAG_CONV_ENTRY(ItemUse, itemUseTagToIndex),
    TAG_CONV_ENTRY(MixBonus, mixBonusTagToIndex),
    TAG_CONV_ENTRY(RecipeCategory, recipeCategoryTagToIndex),
    TAG_CONV_ENTRY(MixRuleBase, mixRuleBaseTagToIndex),
    TAG_CONV_ENTRY(MixRule, mixRuleTagToIndex),
    TAG_CONV_ENTRY(MixSkill, mixSkillTagToIndex),
    TAG_CONV_ENTRY(MixSkillBaseType, mixSkillBaseTypeTagToIndex),
    TAG_CONV_ENTRY(Monster, monsterTagToIndex),
    TAG_CONV_ENTRY(Name, nameTagToIndex),
    TAG_CONV_ENTRY(Param, paramTagToIndex),
    TAG_CONV_ENTRY(PartyParam, partyParamTagToIndex),
    TAG_CONV_ENTRY(Party, partyTagToIndex),
    TAG_CONV_ENTRY(QuestGroup, questGroupTagToIndex),
    TAG_CONV_ENTRY(QuestPropertyTable, questPropertyTableTagToIndex),
    TAG_CONV_ENTRY(Quest, questTagToIndex),
    TAG_CONV_ENTRY(Race, raceTagToIndex),
    TAG_CONV_ENTRY(Range, rangeTagToIndex),
    TAG_CONV_ENTRY(RecipeBasisBonus, recipeBasisBonusTagToIndex),
    TAG_CONV_ENTRY(RecipeBonus, recipeBonusTagToIndex),
    TAG_CONV_ENTRY(RecipeConnectState, recipeConnectStateTagToIndex),
    TAG_CONV_ENTRY(RecipeConnector, recipeConnectorTagToIndex),
    TAG_CONV_ENTRY(RecipeIdea, recipeIdeaTagToIndex),
    TAG_CONV_ENTRY(RecipeLearnCond, recipeLearnCondTagToIndex),
    TAG_CONV_ENTRY(RecipeLearnState, recipeLearnStateTagToIndex),
    TAG_CONV_ENTRY(Reverse, reverseTagToIndex),
    TAG_CONV_ENTRY(Rumor, rumorTagToIndex),
    TAG_CONV_ENTRY(RumorType, rumorTypeTagToIndex),
    TAG_CONV_ENTRY(Se, seTagToIndex),
    TAG_CONV_ENTRY(ShopCmd, shopCmdTagToIndex),
    TAG_CONV_ENTRY(ShopIcon, shopIconTagToIndex),
    TAG_CONV_ENTRY(ShopRandomSpace, shopRandomSpaceTagToIndex),
    TAG_CONV_ENTRY(Shop, shopTagToIndex),
    TAG_CONV_ENTRY(Skill, skillTagToIndex),
    TAG_CONV_ENTRY(SystemMessage, systemMessageTagToIndex),
    TAG_CONV_ENTRY(TimeZone, timeZoneTagToIndex),
    TAG_CONV_ENTRY(TownMap, townMapTagToIndex),
    TAG_CONV_ENTRY(WmGimmickKind, wmGimmickKindTagToIndex),
    TAG_CONV_ENTRY(WmPointer, wmPointerTagToIndex),
};
#undef TAG_CONV_ENTRY

// GoogleTest finds this overload through the namespace of its argument and uses it to print a
// parameter; otherwise it would show the raw bytes of the struct.
void PrintTo(const TagConvEntry& entry, std::ostream* os) { *os << entry.name; }
// A list added to TagList without an entry above stops the build here. Only the number is
// compared, so a list entered twice in place of another would pass.
static_assert(std::size(kTagConvEntries) == static_cast<std::size_t>(TagList::Count));

// A run of values: a composite's sub-table, or a whole list.
struct TagConvRange {
    // Value of the range's first row; the range covers base up to, but not including, base +
    // count.
    std::int32_t base;
    std::int32_t count;
};

// The counts add up to 869, the row number in kTagListInfo. The values without a row are 177 to
// 199, 478 to 499, 691 to 699, 701 to 899 and 1094 to 1099, and the reverse lookup test walks
// exactly these gaps.
const TagConvRange kTagConvQuestGroupRanges[] = {
    {0, 177}, {200, 278}, {500, 191}, {700, 1}, {900, 194}, {1100, 28},
};
// The counts add up to 1082. The first four ranges equal those of the quest groups; from 900 on
// the sizes differ, and the range at 1400 has no counterpart there.
const TagConvRange kTagConvQuestRanges[] = {
    {0, 177}, {200, 278}, {500, 191}, {700, 1}, {900, 71}, {1100, 214}, {1400, 150},
};

// The item store's own short lists: their rows are not tables of this module.
struct TagConvStoreList {
    TagList list;
    // Text of the row with value 0.
    const char* first;
    // Text of the row with the highest value, which must be the list's row count minus 1.
    const char* last;
};
// Item is left out although it is also converted by the store: it has a table behind
// tagEnumeration, so it can take the full table check.
const TagConvStoreList kTagConvStoreLists[] = {
    {TagList::ItemCategory, "ITEM_CATEGORY_PLANT", "ITEM_CATEGORY_KEY"},
    {TagList::EspType, "ITEM_ESP_TYPE_ATTLIBUTE", "ITEM_ESP_TYPE_FOOD"},
    {TagList::RevClass, "ITEM_REV_CLASS_MIX", "ITEM_REV_CLASS_ETC"},
    {TagList::ItemUse, "ITEM_USE_BATTLE", "ITEM_USE_CATALYST"},
};

// Finds the end texts of a short store list. Null tells the caller that the list has tables and
// must be checked through them.
const TagConvStoreList* tagConvStoreList(TagList list) {
    for (const TagConvStoreList& entry : kTagConvStoreLists)
        if (entry.list == list) return &entry;
    return nullptr;
}

// The value sub-tables a list must have: the composites' own, a base of 3 for the party
// parameters, else one table from 0.
std::vector<TagConvRange> tagConvExpectedRanges(TagList list, std::int32_t rows) {
    // The composites ignore rows and use their fixed ranges, so a wrong split is noticed even
    // where the total is right.
    if (list == TagList::QuestGroup)
        return {std::begin(kTagConvQuestGroupRanges), std::end(kTagConvQuestGroupRanges)};
    if (list == TagList::Quest)
        return {std::begin(kTagConvQuestRanges), std::end(kTagConvQuestRanges)};
    // With the 11 rows of this list the expected range is 3 to 13.
    if (list == TagList::PartyParam) return {{3, rows}};
    return {{0, rows}};
}

// The value a row text must convert to: the first equal row over the tables in order.
std::int32_t tagConvFirstValueOf(const TagEnumeration& enumeration, const char* text) {
    // A second, plain version of the search in findTag, without its shortcuts, so that the
    // converter is compared with an independent result. It also settles repeated rows: the
    // earliest one gives the expected value.
    for (std::int32_t t = 0; t < enumeration.tableCount; ++t) {
        const TagTable& table = enumeration.tables[t];
        for (std::int32_t i = 0; i < table.count; ++i)
            if (std::string(table.rows[i]) == text) return table.base + i;
    }
    return -1;
}

std::string tagConvListLabel(const TagConvEntry& entry) {
    // Indexing by the list's number relies on kTagListInfo having the order of TagList; an entry
    // out of place shows up as a label or row count that belongs to another list.
    const TagListInfo& info = kTagListInfo[static_cast<std::int32_t>(entry.list)];
    std::string label = std::string(entry.name) + " (\"" + info.prefix + "\", ";
    // The content flag is asked first, so Item, which has both flags set, is labelled as a content
    // module.
    label += info.content ? "content module" : info.itemStore ? "item store" : "vocabulary";
    return label + ")";
}

// One test per list, named after its converter, so that a list whose module has not landed
// fails alone.
class TagConvEveryList : public ::testing::TestWithParam<TagConvEntry> {};

// Runs the misses first, since they hold for any list, and then splits: a short store list is
// checked by its end texts alone, the others table by table. For Item the texts come from the
// table while the converter asks the store, so the test also proves that both agree at the ends.
TEST_P(TagConvEveryList, RowsValuesAndMisses) {
    const TagConvEntry& entry = GetParam();
    SCOPED_TRACE(tagConvListLabel(entry));
    const TagListInfo& info = kTagListInfo[static_cast<std::int32_t>(entry.list)];

    EXPECT_EQ(entry.convert(nullptr), -1);
    EXPECT_EQ(entry.convert(""), -1);
    EXPECT_EQ(entry.convert("NO_SUCH_TAG"), -1);
    // A text with the list's own prefix must miss as well, which shows that the match covers the
    // whole tag and not just its beginning.
    EXPECT_EQ(entry.convert((std::string(info.prefix) + "NO_SUCH_ROW_ZZ").c_str()), -1);

    if (const TagConvStoreList* store = tagConvStoreList(entry.list)) {
        EXPECT_EQ(entry.convert(store->first), 0);
        EXPECT_EQ(entry.convert(store->last), info.rows - 1);
        // A short store list must not have tables in the vocabulary too, or there would be two
        // sources for the same values.
        EXPECT_EQ(vocabularyTags(entry.list), nullptr);
        // The checks below need tables, which these lists do not have in this module.
        return;
    }

    const TagEnumeration& enumeration = tagEnumeration(entry.list);
    if (!info.content) {
        // Compares addresses, not contents: tagEnumeration must hand out the vocabulary's own
        // object and not a copy or the empty fallback.
        EXPECT_EQ(vocabularyTags(entry.list), &enumeration) << "not a vocabulary list";
    } else {
        EXPECT_EQ(vocabularyTags(entry.list), nullptr) << "content list among the vocabulary";
    }
    const std::vector<TagConvRange> ranges = tagConvExpectedRanges(entry.list, info.rows);
    // Has to be fatal, because the loop below indexes ranges by the table number and would read
    // past its end if there were more tables than ranges.
    ASSERT_EQ(enumeration.tableCount, static_cast<std::int32_t>(ranges.size()))
        << "the list's tables are missing or wrongly split (module not landed?)";
    std::int32_t total = 0;
    for (std::int32_t t = 0; t < enumeration.tableCount; ++t) {
        const TagTable& table = enumeration.tables[t];
        SCOPED_TRACE("table " + std::to_string(t));
        EXPECT_EQ(table.base, ranges[t].base);
        // Fatal as well: the expected counts are above zero, so passing this line makes rows[0]
        // and rows[count - 1] valid positions.
        ASSERT_EQ(table.count, ranges[t].count);
        total += table.count;
        ASSERT_NE(table.rows, nullptr);
        // Null rows are ruled out before any row is converted, since tagConvFirstValueOf builds a
        // std::string from each row it visits and that needs a real pointer.
        for (std::int32_t i = 0; i < table.count; ++i) ASSERT_NE(table.rows[i], nullptr) << i;
        const char* first = table.rows[0];
        const char* last = table.rows[table.count - 1];
        // The expectation is the first equal row rather than the base itself, which keeps the
        // check valid for a list with repeated texts.
        EXPECT_EQ(entry.convert(first), tagConvFirstValueOf(enumeration, first)) << first;
        EXPECT_EQ(entry.convert(last), tagConvFirstValueOf(enumeration, last)) << last;
        // Every row but the element table's repeats yields its own value.
        if (entry.list != TagList::Element) {
            // For the other lists the ends must also be unique enough to give their own values; an
            // earlier duplicate of the last row would pass the comparison above and fail here.
            EXPECT_EQ(entry.convert(first), table.base) << first;
            EXPECT_EQ(entry.convert(last), table.base + table.count - 1) << last;
        }
    }
    // A composite's total is not compared here; its size is already fixed by the count of each
    // expected range.
    if (ranges.size() == 1) {
        EXPECT_EQ(total, info.rows);
    }
}

// Creates one test instance for each entry, and the lambda names it after the converter instead of
// a running number.
INSTANTIATE_TEST_SUITE_P(AllLists, TagConvEveryList, ::testing::ValuesIn(kTagConvEntries),
                         [](const ::testing::TestParamInfo<TagConvEntry>& param) {
                             // GoogleTest requires these names to be unique and built from
                             // letters, digits and underscores, which the function names fulfil.
                             return std::string(param.param.name);
                         });

// Looks at the reverse lookup from both sides: each value in a gap must give the fallback, and the
// two ends of each range must give their rows. An error of one in a range's limit therefore fails
// on at least one side.
TEST(TagConverters, QuestGroupValuesBetweenRangesHaveNoRow) {
    const TagEnumeration& groups = tagEnumeration(TagList::QuestGroup);
    ASSERT_EQ(groups.tableCount, static_cast<std::int32_t>(std::size(kTagConvQuestGroupRanges)));
    // End of the preceding range, exclusive. It starts at 0 like the first range, so the first
    // pass has no gap to test.
    std::int32_t previousEnd = 0;
    for (const TagConvRange& range : kTagConvQuestGroupRanges) {
        // The first real gap is the second pass, 177 to 199, with previousEnd = 0 + 177 and
        // range.base = 200.
        for (std::int32_t v = previousEnd; v < range.base; ++v)
            EXPECT_STREQ(questGroupTagName(v), "QUEST_GROUP_NONE") << v;
        previousEnd = range.base + range.count;
    }
    for (std::int32_t t = 0; t < groups.tableCount; ++t) {
        const TagTable& table = groups.tables[t];
        EXPECT_STREQ(questGroupTagName(table.base), table.rows[0]);
        EXPECT_STREQ(questGroupTagName(table.base + table.count - 1), table.rows[table.count - 1]);
    }
    // After the loop previousEnd is 1100 + 28 = 1128, the first value past the last range.
    EXPECT_STREQ(questGroupTagName(previousEnd), "QUEST_GROUP_NONE");
    EXPECT_STREQ(questGroupTagName(-1), "QUEST_GROUP_NONE");
    // The two extreme values exercise the range test of the lookup, where subtracting a base from
    // INT32_MIN without comparing first would overflow.
    EXPECT_STREQ(questGroupTagName(INT32_MIN), "QUEST_GROUP_NONE");
    EXPECT_STREQ(questGroupTagName(INT32_MAX), "QUEST_GROUP_NONE");

    const TagEnumeration& messages = tagEnumeration(TagList::NpcMessage);
    // Must hold before tables[0] is read in the lines below.
    ASSERT_EQ(messages.tableCount, 1);
    EXPECT_STREQ(npcMessageTagName(0), messages.tables[0].rows[0]);
    // 632 is the last position of the 633 rows, and the next check steps just past it.
    EXPECT_STREQ(npcMessageTagName(632), messages.tables[0].rows[632]);
    EXPECT_STREQ(npcMessageTagName(633), "FIELDMAP_NPC_MESSAGE_NONE");
    EXPECT_STREQ(npcMessageTagName(-1), "FIELDMAP_NPC_MESSAGE_NONE");
}

struct TagConvCase {
    TagConvFunction convert;
    const char* text;
    std::int32_t expected;
};

// Pins down tags whose spelling, spaces, letter case or numbering would tempt someone to correct
// them. Many come as a pair, the stored text with its value and the regular-looking variant with
// -1, so a corrected row fails both ways.
TEST(TagConverters, FixedCasesAndSpellingTraps) {
    const TagConvCase cases[] = {
        {&elementTagToIndex, "ELEMENT_VOID", 4},
        {&elementTagToIndex, "element_void", -1},
        {&elementTagToIndex, " ELEMENT_VOID", -1},
        {&elementTagToIndex, "ELEMENT_VOID ", -1},
        {&elementTagToIndex, "ELEMENT_", -1},
        {&partyParamTagToIndex, "PARTY_PARAM_MHP", 3},
        {&partyParamTagToIndex, "PARTY_PARAM_BREAK_AUTOHEAL", 13},
        {&paramTagToIndex, "PARAM_HP", 0},
        {&paramTagToIndex, "PARAM_DMG_MAX", 7},
        {&rarityTagToIndex, "ITEM_RARITY_NORMAl", 0},
        {&rarityTagToIndex, "ITEM_RARITY_NORMAL", -1},
        {&shopTagToIndex, "SHOP_GROCER ", 0},
        {&shopTagToIndex, "SHOP_GROCER", -1},
        {&shopTagToIndex, "SHOP_CHURCH", 6},
        {&mixRuleTagToIndex, "MIX_RULE_ULTIMAITE_KETTLE", 9},
        {&mixRuleTagToIndex, "MIX_RULE_ULTIMATE_KETTLE", -1},
        {&mixRuleBaseTagToIndex, "MIX_RULE_BASE_ULTIMATE_KETTLE", 9},
        {&mixRuleBaseTagToIndex, "MIX_RULE_BASE_ULTIMAITE_KETTLE", -1},
        {&mixSkillBaseTypeTagToIndex, "MIX_SKILL_BASE_TYPE_CHAIN__PLUS", 3},
        {&mixSkillBaseTypeTagToIndex, "MIX_SKILL_BASE_TYPE_CHAIN_PLUS", -1},
        {&attributeTagToIndex, "ATT_D_ATTACK_IMMNUE", 35},
        {&attributeTagToIndex, "ATT_D_MAGIC_IMMNUE", 36},
        {&attributeTagToIndex, "ATT_D_ATTACK_IMMUNE", -1},
        {&bonusEntryTagToIndex, "BonusEntry_Reduce_EIRTH", 28},
        {&bonusEntryTagToIndex, "BonusEntry_Reduce_EARTH", -1},
        {&actTagToIndex, "ACT_WMEV_MANAGE ", 320},
        {&actTagToIndex, "ACT_WMEV_MANAGE", -1},
        {&actTagToIndex, "ACT_INVOLVEMENT_USE_", 253},
        {&wmPointerTagToIndex, "WM_POINTER_P15", 11},
        {&wmPointerTagToIndex, "WM_POINTER_P01", 27},
        {&motionTagToIndex, "MOTION_EV_MANNER", 83},
        {&motionTagToIndex, "MOTION_EV_ACT_0", 84},
        {&motionTagToIndex, "MOTION_EV_ACT_60", 144},
        {&motionTagToIndex, "MOTION_EV_ACT_00", -1},
        {&shopRandomSpaceTagToIndex, "SHOP_WEPON_RANDOM_WEP_01", 14},
        {&shopRandomSpaceTagToIndex, "SHOP_PROTECTION_RANDOM_MIX_03", 23},
        {&shopRandomSpaceTagToIndex, "SHOP_CHURCH_RANDOM_MAT_08", 47},
        {&mixBonusTagToIndex, "MIX_BONUS_GREEN_LEVEL_3", 12},
        {&skyTagToIndex, "FM_SKY_EVENING_RAIN", 14},
        {&shapeTypeTagToIndex, "ITEM_SHAPE_TYPE_3_1", 12},
        {&itemBookTagToIndex, "ITEM_BOOK_ITEM_BOOK_RECIPE_10", 9},
        {&itemBookTagToIndex, "ITEM_BOOK_ITEM_BOOK_RECIPE_1", -1},
        {&dollKindTagToIndex, "DOLL_DUMMY_06", 14},
        {&dollMakeReactionTagToIndex, "DOLLMAKE_REVIEW_GOOD", 4},
        {&questPropertyTableTagToIndex, "QUEST_PROPERTY_TABLE_QUESTPROPERTYTABLE_7", 7},
        {&itemUseTagToIndex, "ITEM_USE_NONE", -1},
        {&itemUseTagToIndex, "ITEM_USE_CATALYST", 10},
    };
    // The text is appended to the message because the cases share one line and could not be told
    // apart in a failure.
    for (const TagConvCase& c : cases) EXPECT_EQ(c.convert(c.text), c.expected) << c.text;
}

// The fixed rows of the content lists and the reverse lookups.
TEST(TagConverters, ContentListCases) {
    // The two quest cases hit a range with a single row, where base and end are 700 and 701. The
    // flag cases sit on a seam: the numbered fillers stop at 140, and value 141 belongs to a
    // differently named tag.
    const TagConvCase cases[] = {
        {&questGroupTagToIndex, "QUEST_GROUP_Q_EVENT_S1_000", 700},
        {&questTagToIndex, "QUEST_Q_EVENT_S1_000", 700},
        {&eventFlagTagToIndex, "EVENT_FLAG_CLEAR_FLAG", 1},
        {&eventFlagTagToIndex, "EVENT_FLAG_EMPTY_140", 140},
        {&eventFlagTagToIndex, "EVENT_FLAG_PLAYGO_1", 141},
        {&eventFlagTagToIndex, "EVENT_FLAG_EMPTY_141", -1},
    };
    for (const TagConvCase& c : cases) EXPECT_EQ(c.convert(c.text), c.expected) << c.text;

    EXPECT_STREQ(questGroupTagName(700), "QUEST_GROUP_Q_EVENT_S1_000");
    // 699 lies in the gap between 691 and 700, directly below the value that was just found.
    EXPECT_STREQ(questGroupTagName(699), "QUEST_GROUP_NONE");
    EXPECT_STREQ(questGroupTagName(177), "QUEST_GROUP_NONE");
    EXPECT_STREQ(questGroupTagName(-1), "QUEST_GROUP_NONE");
    EXPECT_STREQ(npcMessageTagName(633), "FIELDMAP_NPC_MESSAGE_NONE");
    EXPECT_STREQ(npcMessageTagName(-1), "FIELDMAP_NPC_MESSAGE_NONE");
}

// Covers the decisions of tagValueFromString: what counts as a number, how it saturates, which
// prefix wins and which texts have no route. The expected values depend on the order of the prefix
// table, so moving an entry there can fail a case here.
TEST(TagConverters, GenericConverterNumbersPrefixesAndShadowing) {
    struct TextCase {
        const char* text;
        std::int32_t expected;
    };
    const TextCase cases[] = {
        {nullptr, -1},
        {"", -1},
        {"42", 42},
        {"-3", -3},
        {"7abc", 7},
        {"-", 0},
        {"+5", -1},
        {" 5", -1},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
        {"ITEM_KIND_MIX", 1},
        {"ITEM_PROP_RESULT_POT_GET", 4},
        {"ITEM_PROP_COND_ATT_MATCH", 2},
        {"PARTY_PARAM_MHP", 3},
        {"PARTY_PARAM_NO_SUCH_ROW", -1},
        {"ITEM_EQUIP_FRAME", -1},
        {"ITEM_EQUIP_FRAME_1", -1},
        {"NO_PREFIX_AT_ALL", -1},
        {"element_void", -1},
        {"ELEMENT_VOID", 4},
        {"WM_POINTER_P01", 27},
        {"BonusEntry_Reduce_EIRTH", 28},
        {"MIX_RULE_ULTIMAITE_KETTLE", 9},
        {"MIX_SKILL_BASE_TYPE_CHAIN__PLUS", 3},
        {"MIX_SKILL_MIX89", 0},
        {"SHOP_CMD_EXIT", 16},
        {"SHOP_GROCER ", 0},
        {"RUMOR_TYPE_UNLOCK", 3},
        {"REVERSE_BREAK", 2},
        {"ATT_A_PHY", 0},
        {"ACTION", -1},
        {"ITEM_SHAPE_TYPE_DAMMY", 28},
        {"ITEM_BOOK_ITEM_BOOK_RECIPE_99", 98},
        {"FM_SKY_NIGHT_AFTER_RAIN", 23},
        // No route: motions, random spaces, connectors and connect states.
        {"MOTION_WAIT", -1},
        {"SHOP_GROCER_RANDOM_MAT_00", -1},
        {"RECIPE_CONNECT_STATE_CROSS", -1},
        // The five item enumerations reach the store's lookups.
        {"ITEM_USE_CATALYST", 10},
        {"ITEM_USE_NONE", -1},
        {"ITEM_CATEGORY_ORE", 4},
        {"ITEM_ESP_TYPE_FOOD", 5},
        {"ITEM_REV_CLASS_ETC", 9},
    };
    // The first case has a null text, so the failure message substitutes a readable word for it.
    for (const TextCase& c : cases)
        EXPECT_EQ(tagValueFromString(c.text), c.expected) << (c.text ? c.text : "(null)");
}

// The generic converter over the content lists, item ids included (through the store).
TEST(TagConverters, GenericConverterReachesContentLists) {
    EXPECT_EQ(tagValueFromString("EVENT_FLAG_CLEAR_FLAG"), 1);
    EXPECT_EQ(tagValueFromString("EVENT_FLAG_EMPTY_141"), -1);
    EXPECT_EQ(tagValueFromString("QUEST_GROUP_Q_EVENT_S1_000"), 700);
    EXPECT_EQ(tagValueFromString("QUEST_Q_EVENT_S1_000"), 700);

    const TagEnumeration& items = tagEnumeration(TagList::Item);
    // Fatal, since the lines below read tables[0]; without the item list there would be no table
    // to read.
    ASSERT_EQ(items.tableCount, 1) << "item tags not provided";
    ASSERT_EQ(items.tables[0].count, 947);
    EXPECT_EQ(tagValueFromString(items.tables[0].rows[0]), 0) << items.tables[0].rows[0];
    // The last of 947 rows. Its text is taken from the table and its value from the store by way
    // of the "ITEM" route, so a difference in numbering between the two shows here.
    EXPECT_EQ(tagValueFromString(items.tables[0].rows[946]), 946) << items.tables[0].rows[946];
}

}  // namespace
}  // namespace vantor
