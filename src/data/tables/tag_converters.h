// The tag converters: each turns an enumeration tag (null-terminated, possibly null) into its
// value, or -1 for a null, empty or unknown tag. Exact byte comparison: no trimming, no case
// folding. No state, no allocation; any thread.
#pragma once

#include <cstdint>

namespace vantor {

// Declares one converter per enumeration list, a generic converter for texts whose list is not
// known beforehand, and two reverse lookups. Code that knows the list calls the named converter,
// which searches that list alone; tagValueFromString instead chooses a converter by the text's
// prefix and also accepts numbers. Values are meaningful only together with their list, since most
// lists start again at 0. The reverse lookups exist for person messages and quest groups and
// replace a miss by a fixed text, where the converters report it as -1.
std::int32_t achievementTagToIndex(const char* tag);
std::int32_t achievementWorkCondTagToIndex(const char* tag);
std::int32_t actTagToIndex(const char* tag);
std::int32_t attributeTagToIndex(const char* tag);
std::int32_t balloonModeTagToIndex(const char* tag);
std::int32_t bgmTagToIndex(const char* tag);
std::int32_t bonusTagToIndex(const char* tag);
std::int32_t bucTagToIndex(const char* tag);
std::int32_t bonusEntryTagToIndex(const char* tag);
std::int32_t charaBaseTagToIndex(const char* tag);
// Motions have no route in tagValueFromString, so this is the function to call for a motion tag.
std::int32_t motionTagToIndex(const char* tag);
std::int32_t charaTagToIndex(const char* tag);
std::int32_t dollMakeMessageTagToIndex(const char* tag);
std::int32_t dollMakeReactionTagToIndex(const char* tag);
std::int32_t dollKindTagToIndex(const char* tag);
std::int32_t elementTagToIndex(const char* tag);
std::int32_t emEventTagToIndex(const char* tag);
std::int32_t emGroupTagToIndex(const char* tag);
std::int32_t encountGroupTagToIndex(const char* tag);
std::int32_t eventFlagTagToIndex(const char* tag);
std::int32_t eventTagToIndex(const char* tag);
std::int32_t feJudgeTagToIndex(const char* tag);
std::int32_t fieldAreaTagToIndex(const char* tag);
std::int32_t collectGroupTagToIndex(const char* tag);
std::int32_t gimmickEffectTagToIndex(const char* tag);
std::int32_t gimmickEnumTagToIndex(const char* tag);
std::int32_t gimmickTypeTagToIndex(const char* tag);
std::int32_t npcMessageTagToIndex(const char* tag);
std::int32_t fieldMapTagToIndex(const char* tag);
std::int32_t callMenuTagToIndex(const char* tag);
std::int32_t marqueeTagToIndex(const char* tag);
std::int32_t skyTagToIndex(const char* tag);
std::int32_t friendTagToIndex(const char* tag);
std::int32_t giftTagToIndex(const char* tag);
std::int32_t growBaseTagToIndex(const char* tag);
std::int32_t growDataTagToIndex(const char* tag);
std::int32_t itemBookTagToIndex(const char* tag);
// Answered by the item store, as are the esp type, rev class, item and item use converters; the
// remaining named converters search the tag tables.
std::int32_t itemCategoryTagToIndex(const char* tag);
std::int32_t itemEffectGroupTagToIndex(const char* tag);
std::int32_t itemEffectTagToIndex(const char* tag);
std::int32_t changeGraphicsTagToIndex(const char* tag);
std::int32_t espTypeTagToIndex(const char* tag);
std::int32_t itemKindTagToIndex(const char* tag);
std::int32_t matColorTagToIndex(const char* tag);
std::int32_t mixPotTagToIndex(const char* tag);
std::int32_t nameConventionTagToIndex(const char* tag);
std::int32_t traitTagToIndex(const char* tag);
std::int32_t propCondTagToIndex(const char* tag);
std::int32_t propResultTagToIndex(const char* tag);
std::int32_t qualityNameTypeTagToIndex(const char* tag);
std::int32_t rarityTagToIndex(const char* tag);
std::int32_t revClassTagToIndex(const char* tag);
std::int32_t shapeTypeTagToIndex(const char* tag);
std::int32_t sizeNameTypeTagToIndex(const char* tag);
std::int32_t stackTypeTagToIndex(const char* tag);
std::int32_t itemSubTagToIndex(const char* tag);
std::int32_t itemTagToIndex(const char* tag);
std::int32_t itemUseTagToIndex(const char* tag);
std::int32_t mixBonusTagToIndex(const char* tag);
std::int32_t recipeCategoryTagToIndex(const char* tag);
std::int32_t mixRuleBaseTagToIndex(const char* tag);
std::int32_t mixRuleTagToIndex(const char* tag);
std::int32_t mixSkillTagToIndex(const char* tag);
std::int32_t mixSkillBaseTypeTagToIndex(const char* tag);
std::int32_t monsterTagToIndex(const char* tag);
std::int32_t nameTagToIndex(const char* tag);
std::int32_t paramTagToIndex(const char* tag);
// Values run from 3 to 13, so subtract 3 before using one as an index into an array of the 11
// rows.
std::int32_t partyParamTagToIndex(const char* tag);
std::int32_t partyTagToIndex(const char* tag);
// Values are not contiguous. They lie in six ranges that start at 0, 200, 500, 700, 900 and 1100,
// so an array indexed by them needs room up to 1127, although the list has only 869 rows.
std::int32_t questGroupTagToIndex(const char* tag);
std::int32_t questPropertyTableTagToIndex(const char* tag);
// Follows the quest groups' ranges up to 700 and then differs: the range at 900 has 71 rows, the
// one at 1100 has 214, and a further one starts at 1400 and ends at 1549.
std::int32_t questTagToIndex(const char* tag);
std::int32_t raceTagToIndex(const char* tag);
std::int32_t rangeTagToIndex(const char* tag);
std::int32_t recipeBasisBonusTagToIndex(const char* tag);
std::int32_t recipeBonusTagToIndex(const char* tag);
std::int32_t recipeConnectStateTagToIndex(const char* tag);
std::int32_t recipeConnectorTagToIndex(const char* tag);
std::int32_t recipeIdeaTagToIndex(const char* tag);
std::int32_t recipeLearnCondTagToIndex(const char* tag);
std::int32_t recipeLearnStateTagToIndex(const char* tag);
std::int32_t reverseTagToIndex(const char* tag);
std::int32_t rumorTagToIndex(const char* tag);
std::int32_t rumorTypeTagToIndex(const char* tag);
std::int32_t seTagToIndex(const char* tag);
std::int32_t shopCmdTagToIndex(const char* tag);
std::int32_t shopIconTagToIndex(const char* tag);
std::int32_t shopRandomSpaceTagToIndex(const char* tag);
// One key ends in a space: "SHOP_GROCER " gives 0 and "SHOP_GROCER" gives -1, so tags have to
// arrive here untrimmed.
std::int32_t shopTagToIndex(const char* tag);
std::int32_t skillTagToIndex(const char* tag);
std::int32_t systemMessageTagToIndex(const char* tag);
std::int32_t timeZoneTagToIndex(const char* tag);
std::int32_t townMapTagToIndex(const char* tag);
std::int32_t wmGimmickKindTagToIndex(const char* tag);
// The value is the row's position and not the number in the tag: "WM_POINTER_P15" gives 11 and
// "WM_POINTER_P01" gives 27.
std::int32_t wmPointerTagToIndex(const char* tag);

// A decimal number (a text starting with a digit or "-", read as atol reads it) or the value of
// a tag of the enumeration its first matching prefix names; -1 otherwise.
std::int32_t tagValueFromString(const char* text);

// The tag of a person-message value, or "FIELDMAP_NPC_MESSAGE_NONE"; never null.
const char* npcMessageTagName(std::int32_t value);
// The tag of a quest-group value, or "QUEST_GROUP_NONE"; never null.
const char* questGroupTagName(std::int32_t value);

}  // namespace vantor
