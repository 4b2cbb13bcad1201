// The compiled-in monster table: 177 monsters with their names, race, rewards, three drop slots
// and level variants (battle stats, skills, behaviour data), and the 92 item groups a drop slot
// may name instead of an item (ids 947..1038). MonsterDataManager has no state; every accessor is
// static and answers an index outside its range with the neutral value noted beside it (an
// invalid monster reads the default row). The drop rolls draw from the calling thread's random
// sequence; the knowledge, roster, difficulty and field queries go through the party services.
// Game thread only.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "data/items/item_instance.h"

namespace vantor {

struct UseEffectRecord;

constexpr std::int32_t kMonsters = 177;
constexpr std::int32_t kMonsterRaces = 13;
constexpr std::int32_t kMonsterDropSlots = 3;
constexpr std::int32_t kMonsterSkillPlaces = 14;
constexpr std::int32_t kMonsterExtraSkills = 3;
constexpr std::int32_t kMonsterBehaviourValues = 9;
constexpr std::int32_t kMonsterVariantWords = 23;  // words 0..22; 23..26 are the references
constexpr std::int32_t kItemGroups = 92;
constexpr std::int32_t kFirstItemGroup = 947;
constexpr std::int32_t kItemGroupEntries = 10;
constexpr std::int32_t kFieldMaps = 336;

// A drop slot or an item group entry: item id (-1 none; in a slot 947..1038 names a group),
// chance in percent (slot) or weight (group entry), the quality range, the trait level minimum,
// the trait level offset (added to the drop level) and the trait count.
struct DropEntry {
    std::int32_t item;
    std::int32_t odds;
    std::int32_t qualityMin, qualityMax;
    std::int32_t traitLevelMin, traitLevelOffset;
    std::int32_t traitCount;
};

// One entry of a behaviour list (word0 -1 ends the list); word 6 is a list the battle reads
// (ids ended by -1, null for none).
struct MonsterBehaviourEntry {
    std::int32_t word0, word1, word2, word3, word4, word5;
    const std::int32_t* list6;
    std::int32_t word7;
};

struct MonsterBehaviour {
    const MonsterBehaviourEntry* entries;
    std::int32_t word1;
    std::int32_t values[kMonsterBehaviourValues];  // words 2..10
};

// Variant word positions.
enum MonsterVariantWord : std::int32_t {
    kMonsterLevel = 0,  // -1 ends a variant list
    kMonsterHp = 1,
    kMonsterAtk,
    kMonsterDef,
    kMonsterSpd,
    kMonsterDamageMin,
    kMonsterDamageMax,
    kMonsterBreak,
    kMonsterBreakRecovery,
    kMonsterBreakAutoHeal,
    kMonsterActionCount,
    kMonsterGaugeGain,
    kMonsterGaugeMax,
    kMonsterIds = 13,  // four ids, -1 none
    kMonsterGrowthHp = 17,
    kMonsterGrowthAtk,
    kMonsterGrowthDef,
    kMonsterGrowthSpd,
    kMonsterGrowthDamageMin,
    kMonsterGrowthDamageMax,
};

struct MonsterVariant {
    std::int32_t words[kMonsterVariantWords];
    const MonsterBehaviour* behaviour;
    const std::int32_t* skills;       // kMonsterSkillPlaces ids, -1 empty
    const std::int32_t* extraSkills;  // kMonsterExtraSkills ids used by difficulty
    const std::int32_t* extraData;    // word 26 for the battle; null for none
};

struct MonsterRow {
    const char* name;
    std::int32_t race;  // 0..12
    std::int32_t flag;
    std::int32_t exp, money;
    std::int32_t monsterClass;  // 0..4
    const char* skillScript;    // empty for most rows
    DropEntry drops[kMonsterDropSlots];
    const MonsterVariant* variants;  // ended by a variant of level -1
};

struct ItemGroup {
    std::int32_t countMin, countMax;  // the range handed back to the caller
    std::int32_t drawMin, drawMax;    // the number of draws
    DropEntry entries[kItemGroupEntries];
};

class MonsterDataManager {
public:
    virtual ~MonsterDataManager() = default;

    static bool isDropSlot(std::int32_t s);
    static bool isMonsterIndex(std::int32_t m);
    static bool isPartySlot(std::int32_t i);
    static bool isMonsterSkillPlace(std::int32_t c);
    static bool isItemGroupIndex(std::int32_t g);

    // Row accessors.
    static const char* monsterName(std::int32_t m);                           // "MissingNumber"
    static const MonsterRow& monsterRow(std::int32_t m);                      // the default row
    static std::int32_t monsterRace(std::int32_t m);                          // -1
    static const char* monsterRaceName(std::int32_t r);                       // null outside 0..12
    static std::int32_t monsterFlag(std::int32_t m);                          // -1
    static std::int32_t monsterExp(std::int32_t m);                           // 0
    static std::int32_t monsterMoney(std::int32_t m);                         // 0
    static std::int32_t monsterClass(std::int32_t m);                         // -1
    static const char* monsterSkillScript(std::int32_t m);                    // null
    static const char* monsterTag(std::int32_t m);                            // "MissingNumber"
    static const DropEntry* monsterDropSlot(std::int32_t m, std::int32_t s);  // null
    static std::int32_t monsterDropChance(std::int32_t m, std::int32_t s);    // 0
    static std::int32_t monsterDropItem(std::int32_t m, std::int32_t s);      // -1

    // Variants (a variant past the end reads the default variant, whose words are 1).
    static const MonsterVariant* monsterVariants(std::int32_t m);  // the default list
    static const MonsterVariant& monsterVariant(std::int32_t m, std::int32_t v);
    static bool hasMonsterVariant(std::int32_t m, std::int32_t v);
    // The variant's level (word 0).
    static std::int32_t monsterStat(std::int32_t m, std::int32_t v);
    static std::int32_t monsterHp(std::int32_t m, std::int32_t v);
    static std::int32_t monsterAtk(std::int32_t m, std::int32_t v);
    static std::int32_t monsterDef(std::int32_t m, std::int32_t v);
    static std::int32_t monsterSpd(std::int32_t m, std::int32_t v);
    static std::int32_t monsterDamageMin(std::int32_t m, std::int32_t v);
    static std::int32_t monsterDamageMax(std::int32_t m, std::int32_t v);
    static std::int32_t monsterBreak(std::int32_t m, std::int32_t v);
    static std::int32_t monsterBreakRecovery(std::int32_t m, std::int32_t v);
    static std::int32_t monsterBreakAutoHeal(std::int32_t m, std::int32_t v);
    static std::int32_t monsterActionCount(std::int32_t m, std::int32_t v);
    static std::int32_t monsterGaugeGain(std::int32_t m, std::int32_t v);
    static std::int32_t monsterGaugeMax(std::int32_t m, std::int32_t v);
    static std::int32_t monsterGrowthHp(std::int32_t m, std::int32_t v);
    static std::int32_t monsterGrowthAtk(std::int32_t m, std::int32_t v);
    static std::int32_t monsterGrowthDef(std::int32_t m, std::int32_t v);
    static std::int32_t monsterGrowthSpd(std::int32_t m, std::int32_t v);
    static std::int32_t monsterGrowthDamageMin(std::int32_t m, std::int32_t v);
    static std::int32_t monsterGrowthDamageMax(std::int32_t m, std::int32_t v);
    // Appends the variant's ids (words 13..16) that are not -1.
    static void collectMonsterIds(std::int32_t m, std::int32_t v, std::vector<std::int32_t>& list);
    static const std::int32_t* monsterExtraData(std::int32_t m, std::int32_t v);  // null

    // Behaviour data.
    static const MonsterBehaviour& monsterBehaviour(std::int32_t m, std::int32_t v);  // a default
    // The entry list (a default: the end entry alone).
    static const MonsterBehaviourEntry* monsterBehaviourList(std::int32_t m, std::int32_t v);
    static std::int32_t monsterBehaviourValue(std::int32_t m, std::int32_t v,
                                              std::int32_t c);                          // -1
    static const std::int32_t* monsterBehaviourValues(std::int32_t m, std::int32_t v);  // null
    static const MonsterBehaviourEntry* monsterBehaviourEntry(std::int32_t m, std::int32_t v,
                                                              std::int32_t n);  // null
    // Word 0, 1, 2, 3, 4, 5 or 7 of entry n; -1 (also for another word number).
    static std::int32_t monsterBehaviourEntryWord(std::int32_t m, std::int32_t v, std::int32_t n,
                                                  std::int32_t word);
    // Word 6 of entry n; null.
    static const std::int32_t* monsterBehaviourEntryList(std::int32_t m, std::int32_t v,
                                                         std::int32_t n);

    // Skills. The extra skills in use are the first max(0, difficulty - 1) of the three, at most
    // three.
    static std::int32_t monsterSkillAt(std::int32_t m, std::int32_t v, std::int32_t c);  // -1
    static std::int32_t monsterSkillCount(std::int32_t m, std::int32_t v);               // -1
    static std::int32_t monsterSkillIndexOf(std::int32_t m, std::int32_t v,
                                            std::int32_t skill);  // -1
    // skillSummary, buildSkillEffects and skillScript of the skill at place c (skill -1 when out
    // of range; the script is null then).
    static void monsterSkillInfo(std::int32_t m, std::int32_t v, std::int32_t c,
                                 std::int32_t out[3]);
    static void monsterSkillEffects(std::int32_t m, std::int32_t v, std::int32_t c,
                                    std::vector<UseEffectRecord>& list);
    static const char* monsterSkillScriptAt(std::int32_t m, std::int32_t v, std::int32_t c);
    // The first place whose skill has the action kind; -1.
    static std::int32_t monsterSkillWithAction(std::int32_t m, std::int32_t v, std::int32_t kind);
    // A place's skill or an extra skill in use has the action kind.
    static bool monsterHasAction(std::int32_t m, std::int32_t v, std::int32_t kind);
    // Sum of skillEffectParam(skill, kind, k) over the places and the extra skills in use; 0.
    static std::int32_t monsterSumActionValue(std::int32_t m, std::int32_t v, std::int32_t kind,
                                              std::int32_t k);
    // addSkillEffectToMap for the same skills.
    static void monsterCollectActionMaps(ActionValueMap& maps, std::int32_t m, std::int32_t kind,
                                         std::int32_t v);
    // The options' difficulty setting.
    static std::int32_t getDifficulty();
    // How many extra skills the difficulty puts in use (0..3).
    static std::int32_t extraSkillsInUse();

    // Drops. The caller rolls a slot's chance itself.
    // False for an invalid monster or slot and for an empty slot; a group slot expands the group
    // into groupItems (countOut set by the group); an item slot appends one made item to items.
    static bool monsterMakeDrop(std::int32_t m, std::int32_t s, std::vector<ItemInstance>& items,
                                std::vector<ItemInstance>& groupItems, std::int32_t& countOut,
                                std::int32_t level);
    // Draws from group g (947..1038; nothing otherwise) among the entries that are not empty and,
    // for equipment, that some roster member can equip.
    static void expandItemGroupDrop(std::int32_t g, std::vector<ItemInstance>& items,
                                    std::int32_t& countOut, std::int32_t level);
    // Appends the ten entries' item ids, -1 included.
    static void groupItemIds(std::int32_t g, std::vector<std::int32_t>& list);
    static const char* itemGroupName(std::int32_t g);  // empty outside 947..1038
    // Adds up to count traits of level minLevel..maxLevel (fitting the item when fitOnly) into
    // the item's free trait slots, none it already has and no trait twice.
    static void rollRandomTraits(ItemInstance& item, std::int32_t minLevel, std::int32_t maxLevel,
                                 std::int32_t count, bool fitOnly);
    // One item made from a slot or group entry at the drop level (quality c * (level + 20) * 5
    // / 100 held in 0..999, random traits, uses recomputed).
    static ItemInstance makeDropItem(const DropEntry& entry, std::int32_t level);
    // Appends every known monster (knowledge above 0) that drops the item (0..946) from a slot,
    // itself or through a group; one entry per monster, in monster order.
    static void monstersDroppingItem(std::int32_t item, std::vector<std::int32_t>& list);
    // The display name at knowledge 10 or more, else "？？？？"; empty for an invalid m.
    static const char* monsterNameShown(std::int32_t m);

    // Field maps 0..335 where the monster is placed: a placement on a map, with no further
    // conditions, one of whose enemy groups holds the monster; eventsOnly also asks that its
    // required event has run (or that it requires none).
    static void collectMonsterFieldMaps(std::int32_t m, std::vector<std::int32_t>& list,
                                        bool eventsOnly);
    static void markMonsterFieldMaps(std::int32_t m, std::bitset<kFieldMaps>& maps,
                                     bool eventsOnly);
};

// Test seams: replace monster row m (0..176) or item group g (947..1038) by a row or group that
// outlives its use; null restores the content row.
void setMonsterRowForTest(std::int32_t m, const MonsterRow* row);
void setItemGroupForTest(std::int32_t g, const ItemGroup* group);

}  // namespace vantor
