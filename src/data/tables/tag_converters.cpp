// The tag converters over the enumeration lists, the generic converter and the reverse lookups.
#include "data/tables/tag_converters.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "data/items/item_data.h"
#include "data/tables/tag_tables.h"

namespace vantor {

// Maps enumeration tags to integer values by linear search, and maps some values back to tags. A
// named converter asks tagEnumeration for its list's tables and passes them to findTag, which adds
// the base of a table to the matching row; five item lists go to ItemData instead.
// tagValueFromString reads a number directly or lets a text's prefix pick one converter, and the
// two reverse lookups walk the same tables by value. The code here writes no shared state, so
// calls need no order. This table is indexed by the numeric TagList value, so its entries must
// keep that enumeration's order.
const TagListInfo kTagListInfo[static_cast<std::int32_t>(TagList::Count)] = {
    {"ACHIEVEMENT_", 1023, true, false},             // Achievement
    {"ACHIEVEMENT_WORK_COND_", 100, true, false},    // AchievementWorkCond
    {"ACT_", 341, false, false},                     // Act
    {"ATT_", 54, false, false},                      // Attribute
    {"BALLOON_MODE_", 10, false, false},             // BalloonMode
    {"BGM_", 213, true, false},                      // Bgm
    {"BONUS_", 92, true, false},                     // Bonus
    {"BUC_", 1, true, false},                        // Buc
    {"BonusEntry_", 62, false, false},               // BonusEntry
    {"CHARA_BASE_", 458, true, false},               // CharaBase
    {"MOTION_", 145, false, false},                  // Motion
    {"CHARA_", 678, true, false},                    // Chara
    {"DOLLMAKE_MESSAGE_", 9, false, false},          // DollMakeMessage
    {"DOLLMAKE_REACTION_", 7, false, false},         // DollMakeReaction
    {"DOLL_KIND_", 20, false, false},                // DollKind
    {"ELEMENT_", 7, false, false},                   // Element
    {"EM_EVENT_", 137, true, false},                 // EmEvent
    {"EM_GROUP_", 14, false, false},                 // EmGroup
    {"ENCOUNT_GROUP_", 448, true, false},            // EncountGroup
    {"EVENT_FLAG_", 151, true, false},               // EventFlag
    {"EVENT_", 1315, true, false},                   // Event
    {"FE_JUDGE_", 15, false, false},                 // FeJudge
    {"FIELDAREA_", 25, false, false},                // FieldArea
    {"FIELDMAP_COLLECT_GROUP_", 452, true, false},   // CollectGroup
    {"FIELDMAP_GIMMICK_EFFECT_", 47, false, false},  // GimmickEffect
    {"FIELDMAP_GIMMICK_ENUM_", 81, true, false},     // GimmickEnum
    {"FIELDMAP_GIMMICK_TYPE_", 69, false, false},    // GimmickType
    {"FIELDMAP_NPC_MESSAGE_", 633, true, false},     // NpcMessage
    {"FIELDMAP_", 336, true, false},                 // FieldMap
    {"FM_CALLMENU_", 9, false, false},               // CallMenu
    {"FM_MARQUEE_", 5, false, false},                // Marquee
    {"FM_SKY_", 24, false, false},                   // Sky
    {"FRIEND_", 14, true, false},                    // Friend
    {"GIFT_", 78, true, false},                      // Gift
    {"GROW_BASE_", 6, false, false},                 // GrowBase
    {"GROW_DATA_", 480, true, false},                // GrowData
    {"ITEM_BOOK_ITEM_BOOK_", 99, false, false},      // ItemBook
    {"ITEM_CATEGORY_", 30, false, true},             // ItemCategory
    {"ITEM_EFF_GROUP_", 60, false, false},           // ItemEffectGroup
    {"ITEM_EFF_", 1481, true, false},                // ItemEffect
    {"ITEM_CHANGE_GRAPHICS_", 8, false, false},      // ChangeGraphics
    {"ITEM_ESP_TYPE_", 6, false, true},              // EspType
    {"ITEM_KIND_", 14, false, false},                // ItemKind
    {"ITEM_MAT_COLOR_", 5, false, false},            // MatColor
    {"ITEM_MIX_POT_", 90, false, false},             // MixPot
    {"ITEM_NAME_CONVENTION_", 456, true, false},     // NameConvention
    {"ITEM_POTENTIAL_", 733, true, false},           // Trait
    {"ITEM_PROP_COND_", 3, false, false},            // PropCond
    {"ITEM_PROP_RESULT_", 5, false, false},          // PropResult
    {"ITEM_QUALITY_NAME_TYPE_", 18, false, false},   // QualityNameType
    {"ITEM_RARITY_", 4, false, false},               // Rarity
    {"ITEM_REV_CLASS_", 10, false, true},            // RevClass
    {"ITEM_SHAPE_TYPE_", 29, false, false},          // ShapeType
    {"ITEM_SIZE_NAME_TYPE_", 2, false, false},       // SizeNameType
    {"ITEM_STACK_TYPE_", 3, false, false},           // StackType
    {"ITEM_SUB_", 63, false, false},                 // ItemSub
    {"ITEM_", 947, true, true},                      // Item
    {"ITEM_USE_", 11, false, true},                  // ItemUse
    {"MIX_BONUS_", 26, false, false},                // MixBonus
    {"MIX_RECIPE_CATEGORY_", 10, false, false},      // RecipeCategory
    {"MIX_RULE_BASE_", 11, false, false},            // MixRuleBase
    {"MIX_RULE_", 14, false, false},                 // MixRule
    {"MIX_SKILL_", 1, false, false},                 // MixSkill
    {"MIX_SKILL_BASE_TYPE_", 47, false, false},      // MixSkillBaseType
    {"MONSTER_", 177, true, false},                  // Monster
    {"NAME_", 96, true, false},                      // Name
    {"PARAM_", 8, false, false},                     // Param
    {"PARTY_PARAM_", 11, false, false},              // PartyParam
    {"PARTY_", 9, true, false},                      // Party
    {"QUEST_GROUP_", 869, true, false},              // QuestGroup
    {"QUEST_PROPERTY_TABLE_", 23, false, false},     // QuestPropertyTable
    {"QUEST_", 1082, true, false},                   // Quest
    {"RACE_", 13, false, false},                     // Race
    {"RANGE_", 6, false, false},                     // Range
    {"RECIPE_BASIS_BONUS_", 2, false, false},        // RecipeBasisBonus
    {"RECIPE_BONUS_", 505, true, false},             // RecipeBonus
    {"RECIPE_CONNECT_STATE_", 5, false, false},      // RecipeConnectState
    {"RECIPE_CONNECTOR_", 160, true, false},         // RecipeConnector
    {"RECIPE_IDEA_", 556, true, false},              // RecipeIdea
    {"RECIPE_LEARN_COND_", 581, true, false},        // RecipeLearnCond
    {"RECIPE_LEARN_STATE_", 8, false, false},        // RecipeLearnState
    {"REVERSE_", 3, false, false},                   // Reverse
    {"RUMOR_", 494, true, false},                    // Rumor
    {"RUMOR_TYPE_", 4, false, false},                // RumorType
    {"SE_", 384, true, false},                       // Se
    {"SHOP_CMD_", 17, false, false},                 // ShopCmd
    {"SHOP_ICON_", 1, false, false},                 // ShopIcon
    {"SHOP_", 48, false, false},                     // ShopRandomSpace
    {"SHOP_", 7, false, false},                      // Shop
    {"SKILL_", 725, true, false},                    // Skill
    {"SYSTEM_MESSAGE_", 915, true, false},           // SystemMessage
    {"TIME_ZONE_", 4, false, false},                 // TimeZone
    {"TOWN_MAP_", 18, false, false},                 // TownMap
    {"WM_GIMMICK_KIND_", 3, false, false},           // WmGimmickKind
    {"WM_POINTER_", 40, false, false},               // WmPointer
};

// Scans from the front and returns the position of the first equal row, so a text that occurs
// twice always gives the earlier position. A zero or negative count runs no iteration and ends in
// -1. The result is a position within rows, not yet an enumeration value; findTag makes that step.
std::int32_t findTagRow(const char* const* rows, std::int32_t count, const char* tag) {
    // An empty tag is refused before the loop because it would equal an empty row text and come
    // back as a real position.
    if (tag == nullptr || tag[0] == '\0' || rows == nullptr) return -1;
    // Only equality counts here: the first byte rules out most rows before the library compare.
    for (std::int32_t i = 0; i < count; ++i) {
        const char* row = rows[i];
        // A null cell is skipped but still counted, so the rows behind it keep their positions.
        // The null test has to stand first, since the next one reads a byte of the row.
        if (row != nullptr && row[0] == tag[0] && std::strcmp(row, tag) == 0) return i;
    }
    return -1;
}

// Searches the tables in order, and the value is the table's base plus the row. "PARTY_PARAM_MHP"
// is row 0 of a table with base 3 and gives 3; "QUEST_Q_EVENT_S1_000" is row 0 of the table with
// base 700 and gives 700. A tag in an earlier table hides an equal one in a later table.
std::int32_t findTag(const TagEnumeration& enumeration, const char* tag) {
    if (tag == nullptr || tag[0] == '\0') return -1;
    // With a tableCount of 0 the loop body never runs and the answer is -1; that is how the empty
    // enumeration from tagEnumeration turns into a miss.
    for (std::int32_t t = 0; t < enumeration.tableCount; ++t) {
        const TagTable& table = enumeration.tables[t];
        const std::int32_t row = findTagRow(table.rows, table.count, tag);
        // Row 0 is a hit, hence the comparison with 0 inclusive. The base may be added only after
        // this test: a miss in a table with base 200 would otherwise become 199, which looks like
        // a value.
        if (row >= 0) return table.base + row;
    }
    return -1;
}

// Resolves a list to its tables, asking the vocabulary first and the content lists second. A list
// that neither one knows yields an enumeration without tables, so callers can search the result at
// once and need no null check.
const TagEnumeration& tagEnumeration(TagList list) {
    // Static storage is required because a reference to this object leaves the function; an
    // automatic local would be gone by the time the caller reads tableCount.
    static constexpr TagEnumeration kNone{nullptr, 0};
    if (const TagEnumeration* vocabulary = vocabularyTags(list)) return *vocabulary;
    if (const TagEnumeration* content = contentTags(list)) return *content;
    return kNone;
}

namespace {

// The shared path of the converters whose rows are in the tag tables. The list is resolved and
// scanned again on each call and nothing is cached, so the cost grows with the list: Event has
// 1315 rows and ItemEffect 1481. Code that needs a value repeatedly does better to keep it.
std::int32_t tagConvert(TagList list, const char* tag) {
    return findTag(tagEnumeration(list), tag);
}

// Texts of the reverse lookups' misses.
constexpr const char* kNpcMessageNone = "FIELDMAP_NPC_MESSAGE_NONE";
// Like the text above it, this is a string literal: the pointer stays valid for the whole run, and
// a caller must neither free it nor write through it.
constexpr const char* kQuestGroupNone = "QUEST_GROUP_NONE";

// The row whose value is value, or null.
const char* tagNameOfValue(const TagEnumeration& enumeration, std::int32_t value) {
    // A list's value ranges can have gaps between them, so a value above one table's end may still
    // belong to a later table; the walk stops only at a table that holds it.
    for (std::int32_t t = 0; t < enumeration.tableCount; ++t) {
        const TagTable& table = enumeration.tables[t];
        // The base comparison must run first: with bases of 0 or more it keeps the subtraction
        // from overflowing on INT32_MIN and from producing a negative index. For quest group 699
        // the table at 500 has 191 rows, 699 - 500 = 199 is not below 191, and the table at 700
        // starts too late, so the result is null.
        if (value >= table.base && value - table.base < table.count)
            return table.rows[value - table.base];
    }
    return nullptr;
}

using TagConverter = std::int32_t (*)(const char*);

// One route of tagValueFromString: texts that begin with prefix go to converter. The position of
// an entry in the array is part of its meaning, because the search stops at the first match.
struct TagPrefix {
    // Compared over its own length only, so a prefix without a closing underscore also claims
    // longer words. "ACT" takes "ACTION", for which actTagToIndex then finds no row and answers
    // -1.
    const char* prefix;
    // Receives the whole text, prefix included, because the rows hold complete tags.
    TagConverter converter;  // null: the prefix answers -1
};

}  // namespace

// The table-backed converters from here on differ only in the TagList constant they pass. A wrong
// constant still compiles and quietly searches another list, so a new converter also needs its
// pair in the test's kTagConvEntries.
std::int32_t achievementTagToIndex(const char* tag) {
    return tagConvert(TagList::Achievement, tag);
}
std::int32_t achievementWorkCondTagToIndex(const char* tag) {
    return tagConvert(TagList::AchievementWorkCond, tag);
}
// Spaces belong to the key: "ACT_WMEV_MANAGE " with its trailing space gives 320, while the same
// text without it gives -1. Trimming the input or tidying the rows would break such tags.
std::int32_t actTagToIndex(const char* tag) { return tagConvert(TagList::Act, tag); }
std::int32_t attributeTagToIndex(const char* tag) { return tagConvert(TagList::Attribute, tag); }
std::int32_t balloonModeTagToIndex(const char* tag) {
    return tagConvert(TagList::BalloonMode, tag);
}
std::int32_t bgmTagToIndex(const char* tag) { return tagConvert(TagList::Bgm, tag); }
std::int32_t bonusTagToIndex(const char* tag) { return tagConvert(TagList::Bonus, tag); }
std::int32_t bucTagToIndex(const char* tag) { return tagConvert(TagList::Buc, tag); }
// The tags of this list are written in mixed case, and the comparison respects that. The same
// holds for the route "BonusEntry" in the prefix table, which is distinct from "BONUS".
std::int32_t bonusEntryTagToIndex(const char* tag) { return tagConvert(TagList::BonusEntry, tag); }
std::int32_t charaBaseTagToIndex(const char* tag) { return tagConvert(TagList::CharaBase, tag); }
// The prefix table has no entry for motions, so tagValueFromString answers -1 for "MOTION_WAIT"; a
// motion tag has to be converted by calling this function directly.
std::int32_t motionTagToIndex(const char* tag) { return tagConvert(TagList::Motion, tag); }
std::int32_t charaTagToIndex(const char* tag) { return tagConvert(TagList::Chara, tag); }
std::int32_t dollMakeMessageTagToIndex(const char* tag) {
    return tagConvert(TagList::DollMakeMessage, tag);
}
std::int32_t dollMakeReactionTagToIndex(const char* tag) {
    return tagConvert(TagList::DollMakeReaction, tag);
}
// The prefix in kTagListInfo is not shared by every row: "DOLL_DUMMY_06" is a tag of this list
// with value 14 although the listed prefix is "DOLL_KIND_". Rejecting texts by that prefix before
// the search would lose such rows.
std::int32_t dollKindTagToIndex(const char* tag) { return tagConvert(TagList::DollKind, tag); }
// This table contains repeated texts, so the first-match rule of findTagRow decides the result
// here. Searching from the back, or through a map that keeps the last duplicate, would change
// values.
std::int32_t elementTagToIndex(const char* tag) { return tagConvert(TagList::Element, tag); }
std::int32_t emEventTagToIndex(const char* tag) { return tagConvert(TagList::EmEvent, tag); }
std::int32_t emGroupTagToIndex(const char* tag) { return tagConvert(TagList::EmGroup, tag); }
std::int32_t encountGroupTagToIndex(const char* tag) {
    return tagConvert(TagList::EncountGroup, tag);
}
std::int32_t eventFlagTagToIndex(const char* tag) { return tagConvert(TagList::EventFlag, tag); }
std::int32_t eventTagToIndex(const char* tag) { return tagConvert(TagList::Event, tag); }
std::int32_t feJudgeTagToIndex(const char* tag) { return tagConvert(TagList::FeJudge, tag); }
std::int32_t fieldAreaTagToIndex(const char* tag) { return tagConvert(TagList::FieldArea, tag); }
std::int32_t collectGroupTagToIndex(const char* tag) {
    return tagConvert(TagList::CollectGroup, tag);
}
std::int32_t gimmickEffectTagToIndex(const char* tag) {
    return tagConvert(TagList::GimmickEffect, tag);
}
std::int32_t gimmickEnumTagToIndex(const char* tag) {
    return tagConvert(TagList::GimmickEnum, tag);
}
std::int32_t gimmickTypeTagToIndex(const char* tag) {
    return tagConvert(TagList::GimmickType, tag);
}
std::int32_t npcMessageTagToIndex(const char* tag) { return tagConvert(TagList::NpcMessage, tag); }
std::int32_t fieldMapTagToIndex(const char* tag) { return tagConvert(TagList::FieldMap, tag); }
std::int32_t callMenuTagToIndex(const char* tag) { return tagConvert(TagList::CallMenu, tag); }
std::int32_t marqueeTagToIndex(const char* tag) { return tagConvert(TagList::Marquee, tag); }
std::int32_t skyTagToIndex(const char* tag) { return tagConvert(TagList::Sky, tag); }
std::int32_t friendTagToIndex(const char* tag) { return tagConvert(TagList::Friend, tag); }
std::int32_t giftTagToIndex(const char* tag) { return tagConvert(TagList::Gift, tag); }
std::int32_t growBaseTagToIndex(const char* tag) { return tagConvert(TagList::GrowBase, tag); }
std::int32_t growDataTagToIndex(const char* tag) { return tagConvert(TagList::GrowData, tag); }
std::int32_t itemBookTagToIndex(const char* tag) { return tagConvert(TagList::ItemBook, tag); }
// The category rows are looked up in ItemData rather than in the tag tables, so findTag and its
// check are not on this path. The guard is therefore made here, and the store receives neither
// null nor an empty text.
std::int32_t itemCategoryTagToIndex(const char* tag) {
    if (tag == nullptr || tag[0] == '\0') return -1;
    return ItemData::findCategoryTag(tag);
}
std::int32_t itemEffectGroupTagToIndex(const char* tag) {
    return tagConvert(TagList::ItemEffectGroup, tag);
}
std::int32_t itemEffectTagToIndex(const char* tag) { return tagConvert(TagList::ItemEffect, tag); }
std::int32_t changeGraphicsTagToIndex(const char* tag) {
    return tagConvert(TagList::ChangeGraphics, tag);
}
std::int32_t espTypeTagToIndex(const char* tag) {
    if (tag == nullptr || tag[0] == '\0') return -1;
    return ItemData::findEspTypeTag(tag);
}
std::int32_t itemKindTagToIndex(const char* tag) { return tagConvert(TagList::ItemKind, tag); }
std::int32_t matColorTagToIndex(const char* tag) { return tagConvert(TagList::MatColor, tag); }
std::int32_t mixPotTagToIndex(const char* tag) { return tagConvert(TagList::MixPot, tag); }
std::int32_t nameConventionTagToIndex(const char* tag) {
    return tagConvert(TagList::NameConvention, tag);
}
std::int32_t traitTagToIndex(const char* tag) { return tagConvert(TagList::Trait, tag); }
std::int32_t propCondTagToIndex(const char* tag) { return tagConvert(TagList::PropCond, tag); }
std::int32_t propResultTagToIndex(const char* tag) { return tagConvert(TagList::PropResult, tag); }
std::int32_t qualityNameTypeTagToIndex(const char* tag) {
    return tagConvert(TagList::QualityNameType, tag);
}
std::int32_t rarityTagToIndex(const char* tag) { return tagConvert(TagList::Rarity, tag); }
std::int32_t revClassTagToIndex(const char* tag) {
    if (tag == nullptr || tag[0] == '\0') return -1;
    return ItemData::findRevClassTag(tag);
}
std::int32_t shapeTypeTagToIndex(const char* tag) { return tagConvert(TagList::ShapeType, tag); }
std::int32_t sizeNameTypeTagToIndex(const char* tag) {
    return tagConvert(TagList::SizeNameType, tag);
}
std::int32_t stackTypeTagToIndex(const char* tag) { return tagConvert(TagList::StackType, tag); }
std::int32_t itemSubTagToIndex(const char* tag) { return tagConvert(TagList::ItemSub, tag); }
// The item list also has a table of 947 rows behind tagEnumeration, but this conversion asks the
// store. The two must number items alike: the tests take texts from that table and expect the
// store's answer to be their row position.
std::int32_t itemTagToIndex(const char* tag) {
    if (tag == nullptr || tag[0] == '\0') return -1;
    return ItemData::findItemTag(tag);
}
// The list has 11 rows with values 0 to 10. "ITEM_USE_NONE" is not among them, so it gives the
// same -1 as an unknown tag.
std::int32_t itemUseTagToIndex(const char* tag) {
    if (tag == nullptr || tag[0] == '\0') return -1;
    return ItemData::findUseTag(tag);
}
std::int32_t mixBonusTagToIndex(const char* tag) { return tagConvert(TagList::MixBonus, tag); }
std::int32_t recipeCategoryTagToIndex(const char* tag) {
    return tagConvert(TagList::RecipeCategory, tag);
}
std::int32_t mixRuleBaseTagToIndex(const char* tag) {
    return tagConvert(TagList::MixRuleBase, tag);
}
// Spellings differ between this list and MixRuleBase: value 9 is "MIX_RULE_ULTIMAITE_KETTLE" here
// but "MIX_RULE_BASE_ULTIMATE_KETTLE" there. One tag cannot be built from the other by exchanging
// the prefix.
std::int32_t mixRuleTagToIndex(const char* tag) { return tagConvert(TagList::MixRule, tag); }
std::int32_t mixSkillTagToIndex(const char* tag) { return tagConvert(TagList::MixSkill, tag); }
std::int32_t mixSkillBaseTypeTagToIndex(const char* tag) {
    return tagConvert(TagList::MixSkillBaseType, tag);
}
std::int32_t monsterTagToIndex(const char* tag) { return tagConvert(TagList::Monster, tag); }
std::int32_t nameTagToIndex(const char* tag) { return tagConvert(TagList::Name, tag); }
std::int32_t paramTagToIndex(const char* tag) { return tagConvert(TagList::Param, tag); }
// The single table of this list has base 3, so its 11 rows give the values 3 to 13 and a value is
// not a row position.
std::int32_t partyParamTagToIndex(const char* tag) { return tagConvert(TagList::PartyParam, tag); }
std::int32_t partyTagToIndex(const char* tag) { return tagConvert(TagList::Party, tag); }
std::int32_t questGroupTagToIndex(const char* tag) { return tagConvert(TagList::QuestGroup, tag); }
std::int32_t questPropertyTableTagToIndex(const char* tag) {
    return tagConvert(TagList::QuestPropertyTable, tag);
}
std::int32_t questTagToIndex(const char* tag) { return tagConvert(TagList::Quest, tag); }
std::int32_t raceTagToIndex(const char* tag) { return tagConvert(TagList::Race, tag); }
std::int32_t rangeTagToIndex(const char* tag) { return tagConvert(TagList::Range, tag); }
std::int32_t recipeBasisBonusTagToIndex(const char* tag) {
    return tagConvert(TagList::RecipeBasisBonus, tag);
}
std::int32_t recipeBonusTagToIndex(const char* tag) {
    return tagConvert(TagList::RecipeBonus, tag);
}
std::int32_t recipeConnectStateTagToIndex(const char* tag) {
    return tagConvert(TagList::RecipeConnectState, tag);
}
std::int32_t recipeConnectorTagToIndex(const char* tag) {
    return tagConvert(TagList::RecipeConnector, tag);
}
std::int32_t recipeIdeaTagToIndex(const char* tag) { return tagConvert(TagList::RecipeIdea, tag); }
std::int32_t recipeLearnCondTagToIndex(const char* tag) {
    return tagConvert(TagList::RecipeLearnCond, tag);
}
std::int32_t recipeLearnStateTagToIndex(const char* tag) {
    return tagConvert(TagList::RecipeLearnState, tag);
}
std::int32_t reverseTagToIndex(const char* tag) { return tagConvert(TagList::Reverse, tag); }
std::int32_t rumorTagToIndex(const char* tag) { return tagConvert(TagList::Rumor, tag); }
std::int32_t rumorTypeTagToIndex(const char* tag) { return tagConvert(TagList::RumorType, tag); }
std::int32_t seTagToIndex(const char* tag) { return tagConvert(TagList::Se, tag); }
std::int32_t shopCmdTagToIndex(const char* tag) { return tagConvert(TagList::ShopCmd, tag); }
std::int32_t shopIconTagToIndex(const char* tag) { return tagConvert(TagList::ShopIcon, tag); }
// Shop has the same listed prefix, "SHOP_", and the generic route for that prefix leads to
// shopTagToIndex. "SHOP_CHURCH_RANDOM_MAT_08" gives 47 here, but tagValueFromString searches the
// Shop rows for it.
std::int32_t shopRandomSpaceTagToIndex(const char* tag) {
    return tagConvert(TagList::ShopRandomSpace, tag);
}
std::int32_t shopTagToIndex(const char* tag) { return tagConvert(TagList::Shop, tag); }
std::int32_t skillTagToIndex(const char* tag) { return tagConvert(TagList::Skill, tag); }
std::int32_t systemMessageTagToIndex(const char* tag) {
    return tagConvert(TagList::SystemMessage, tag);
}
std::int32_t timeZoneTagToIndex(const char* tag) { return tagConvert(TagList::TimeZone, tag); }
std::int32_t townMapTagToIndex(const char* tag) { return tagConvert(TagList::TownMap, tag); }
std::int32_t wmGimmickKindTagToIndex(const char* tag) {
    return tagConvert(TagList::WmGimmickKind, tag);
}
std::int32_t wmPointerTagToIndex(const char* tag) { return tagConvert(TagList::WmPointer, tag); }

namespace {

// The first prefix that the text begins with decides; the order makes longer prefixes shadow
// the shorter ones they begin with.
const TagPrefix kTagPrefixes[] = {
    {"ITEM_STACK", &stackTypeTagToIndex},
    {"ITEM_PROP_RESULT", &propResultTagToIndex},
    {"ITEM_PROP", &propCondTagToIndex},
    {"MIX_RECIPE", &recipeCategoryTagToIndex},
    {"ITEM_KIND", &itemKindTagToIndex},
    {"ACT", &actTagToIndex},
    {"ATT", &attributeTagToIndex},
    {"ITEM_EFF_GROUP", &itemEffectGroupTagToIndex},
    {"ITEM_EFF", &itemEffectTagToIndex},
    {"ITEM_SUB", &itemSubTagToIndex},
    {"ITEM_POTENTIAL", &traitTagToIndex},
    {"ITEM_MIX_POT", &mixPotTagToIndex},
    {"ITEM_CATEGORY", &itemCategoryTagToIndex},
    {"ITEM_ESP", &espTypeTagToIndex},
    {"ITEM_USE", &itemUseTagToIndex},
    {"ITEM_REV", &revClassTagToIndex},
    {"ITEM_EQUIP_FRAME", nullptr},
    {"ITEM_BOOK_ITEM_BOOK_", &itemBookTagToIndex},
    {"ELEMENT", &elementTagToIndex},
    {"ITEM_RARITY", &rarityTagToIndex},
    {"ITEM_SHAPE", &shapeTypeTagToIndex},
    {"ITEM_QUALITY_NAME_TYPE", &qualityNameTypeTagToIndex},
    {"ITEM_SIZE_NAME_TYPE", &sizeNameTypeTagToIndex},
    {"ITEM_NAME_CONVENTION", &nameConventionTagToIndex},
    {"ITEM_MAT_COLOR", &matColorTagToIndex},
    {"ITEM", &itemTagToIndex},
    {"EVENT_FLAG", &eventFlagTagToIndex},
    {"EVENT", &eventTagToIndex},
    {"BonusEntry", &bonusEntryTagToIndex},
    {"BONUS", &bonusTagToIndex},
    {"ACHIEVEMENT_WORK", &achievementWorkCondTagToIndex},
    {"ACHIEVEMENT_", &achievementTagToIndex},
    {"CHARA_BASE", &charaBaseTagToIndex},
    {"CHARA", &charaTagToIndex},
    {"MONSTER", &monsterTagToIndex},
    {"RACE", &raceTagToIndex},
    {"RANGE", &rangeTagToIndex},
    {"PARTY_PARAM_", &partyParamTagToIndex},
    {"PARTY", &partyTagToIndex},
    {"FIELDMAP_GIMMICK_TYPE", &gimmickTypeTagToIndex},
    {"FIELDMAP_GIMMICK_ENUM", &gimmickEnumTagToIndex},
    {"FIELDMAP_GIMMICK_EFFECT", &gimmickEffectTagToIndex},
    {"FIELDMAP_NPC_MESSAGE_", &npcMessageTagToIndex},
    {"FIELDMAP", &fieldMapTagToIndex},
    {"FIELDAREA", &fieldAreaTagToIndex},
    {"GIFT_", &giftTagToIndex},
    {"FE_JUDGE_", &feJudgeTagToIndex},
    {"QUEST_GROUP_", &questGroupTagToIndex},
    {"QUEST_", &questTagToIndex},
    {"SKILL_", &skillTagToIndex},
    {"WM_POINTER_", &wmPointerTagToIndex},
    {"MIX_SKILL_BASE_TYPE_", &mixSkillBaseTypeTagToIndex},
    {"MIX_SKILL_", &mixSkillTagToIndex},
    {"MIX_RULE_", &mixRuleTagToIndex},
    {"SHOP_ICON_", &shopIconTagToIndex},
    {"SHOP_CMD_", &shopCmdTagToIndex},
    {"SHOP_", &shopTagToIndex},
    {"ENCOUNT_GROUP", &encountGroupTagToIndex},
    {"BUC_", &bucTagToIndex},
    {"NAME_", &nameTagToIndex},
    {"BALLOON_MODE_", &balloonModeTagToIndex},
    {"GROW_BASE_", &growBaseTagToIndex},
    {"GROW_DATA_", &growDataTagToIndex},
    {"FM_SKY", &skyTagToIndex},
    {"EM_GROUP_", &emGroupTagToIndex},
    {"EM_EVENT_", &emEventTagToIndex},
    {"RECIPE_BASIS_BONUS_", &recipeBasisBonusTagToIndex},
    {"RECIPE_BONUS_", &recipeBonusTagToIndex},
    {"RECIPE_IDEA_", &recipeIdeaTagToIndex},
    {"TIME_ZONE_", &timeZoneTagToIndex},
    {"WM_GIMMICK_KIND_", &wmGimmickKindTagToIndex},
    {"RUMOR_TYPE_", &rumorTypeTagToIndex},
    {"REVERSE_", &reverseTagToIndex},
};

}  // namespace

// Handles a text in three steps: null or empty gives -1, a leading digit or minus makes it a
// number, and anything else is routed by prefix to one converter. A result of -1 is ambiguous,
// since the text "-1" yields it as a proper number.
std::int32_t tagValueFromString(const char* text) {
    if (text == nullptr || text[0] == '\0') return -1;
    // Only the first byte decides. "+5" and " 5" would be accepted by strtoll but fail this test
    // and end as -1, while "7abc" is read as 7 and a lone "-" as 0, because strtoll returns 0 when
    // it finds no digits.
    if ((text[0] >= '0' && text[0] <= '9') || text[0] == '-') {
        // Beyond 32 bits the number saturates, as the run-time library's conversion does.
        const long long value = std::strtoll(text, nullptr, 10);
        // The clamp has to happen in the wider type before the cast: 99999999999 fits in long long
        // and becomes INT32_MAX here, whereas casting it first would keep only its low bits.
        if (value > INT32_MAX) return INT32_MAX;
        if (value < INT32_MIN) return INT32_MIN;
        return static_cast<std::int32_t>(value);
    }
    // Entries are tried from the top, so a new prefix must be placed above any shorter one it
    // begins with. If "ITEM" stood before "ITEM_KIND", the tag "ITEM_KIND_MIX" would be searched
    // among the items instead of giving 1.
    for (const TagPrefix& entry : kTagPrefixes) {
        const std::size_t length = std::strlen(entry.prefix);
        // A text shorter than the prefix is handled too: strncmp stops at the text's terminator
        // and reports a difference.
        if (std::strncmp(text, entry.prefix, length) != 0) continue;
        // The first matching prefix is final, and a miss in its converter is not retried further
        // down. "PARTY_PARAM_NO_SUCH_ROW" gives -1 without a search of the Party rows, and the
        // null converter of "ITEM_EQUIP_FRAME" keeps such texts from reaching the later "ITEM"
        // entry.
        return entry.converter != nullptr ? entry.converter(text) : -1;
    }
    return -1;
}

// Undoes npcMessageTagToIndex for values that have a row. The list is one table from 0 with 633
// rows, so 632 is the last value with a tag, and 633 or -1 gives the fallback text.
const char* npcMessageTagName(std::int32_t value) {
    const char* name = tagNameOfValue(tagEnumeration(TagList::NpcMessage), value);
    return name != nullptr ? name : kNpcMessageNone;
}

// Values that fall between the list's ranges, such as 177 to 199, get the fallback text just like
// negative ones, so a caller cannot tell a gap from a value past the end.
const char* questGroupTagName(std::int32_t value) {
    const char* name = tagNameOfValue(tagEnumeration(TagList::QuestGroup), value);
    return name != nullptr ? name : kQuestGroupNone;
}

}  // namespace vantor
