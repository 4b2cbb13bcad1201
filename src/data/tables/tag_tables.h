// The enumerations whose tags the data files hold: one list per converter, in the order of
// the converters. Each list is one or more tables of rows; a row's value is its table's base
// plus its position. Vocabulary lists are written row by row; content lists are the ids of the
// game's content and come from one module that a content set replaces.
#pragma once

#include <cstdint>

namespace vantor {

// A run of rows whose values start at base.
struct TagTable {
    const char* const* rows;
    std::int32_t count;
    std::int32_t base;
};

// An enumeration: its tables in lookup order (several only for the quest composites).
struct TagEnumeration {
    const TagTable* tables;
    std::int32_t tableCount;
};

enum class TagList : std::int32_t {
    Achievement,
    AchievementWorkCond,
    Act,
    Attribute,
    BalloonMode,
    Bgm,
    Bonus,
    Buc,
    BonusEntry,
    CharaBase,
    Motion,
    Chara,
    DollMakeMessage,
    DollMakeReaction,
    DollKind,
    Element,
    EmEvent,
    EmGroup,
    EncountGroup,
    EventFlag,
    Event,
    FeJudge,
    FieldArea,
    CollectGroup,
    GimmickEffect,
    GimmickEnum,
    GimmickType,
    NpcMessage,
    FieldMap,
    CallMenu,
    Marquee,
    Sky,
    Friend,
    Gift,
    GrowBase,
    GrowData,
    ItemBook,
    ItemCategory,
    ItemEffectGroup,
    ItemEffect,
    ChangeGraphics,
    EspType,
    ItemKind,
    MatColor,
    MixPot,
    NameConvention,
    Trait,
    PropCond,
    PropResult,
    QualityNameType,
    Rarity,
    RevClass,
    ShapeType,
    SizeNameType,
    StackType,
    ItemSub,
    Item,
    ItemUse,
    MixBonus,
    RecipeCategory,
    MixRuleBase,
    MixRule,
    MixSkill,
    MixSkillBaseType,
    Monster,
    Name,
    Param,
    PartyParam,
    Party,
    QuestGroup,
    QuestPropertyTable,
    Quest,
    Race,
    Range,
    RecipeBasisBonus,
    RecipeBonus,
    RecipeConnectState,
    RecipeConnector,
    RecipeIdea,
    RecipeLearnCond,
    RecipeLearnState,
    Reverse,
    Rumor,
    RumorType,
    Se,
    ShopCmd,
    ShopIcon,
    ShopRandomSpace,
    Shop,
    Skill,
    SystemMessage,
    TimeZone,
    TownMap,
    WmGimmickKind,
    WmPointer,
    Count,
};

// What each list is: the prefix text for messages and tests, the number of rows, and whether
// its rows are content (from the content module) or the item store's own.
struct TagListInfo {
    const char* prefix;
    std::int32_t rows;
    bool content;
    bool itemStore;
};
extern const TagListInfo kTagListInfo[static_cast<std::int32_t>(TagList::Count)];

// The first equal row's position in rows[0..count), or -1 (also for a null or empty tag).
std::int32_t findTagRow(const char* const* rows, std::int32_t count, const char* tag);
// The value of the first equal row over the tables in order, or -1.
std::int32_t findTag(const TagEnumeration& enumeration, const char* tag);

// The vocabulary lists written row by row; null for a content or item-store list.
const TagEnumeration* vocabularyTags(TagList list);
// The content lists; null for the others.
const TagEnumeration* contentTags(TagList list);
// The list from whichever module holds it; an empty enumeration when none does.
const TagEnumeration& tagEnumeration(TagList list);

}  // namespace vantor
