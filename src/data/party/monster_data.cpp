// The monster table lookups: index checks over the content rows, the default row and variant,
// skills by difficulty, and the drop and field-appearance rules.
#include "data/party/monster_data.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/memory/random.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_use_effects.h"
#include "data/party/monster_content.h"
#include "data/party/party_roster.h"
#include "data/party/party_services.h"
#include "data/tables/skill_data.h"

namespace vantor {

namespace {

// Both monsterName and monsterTag give this text for an invalid monster: the name comes through
// the default row, the tag directly.
constexpr const char* kMonsterMissingName = "MissingNumber";
constexpr const char* kMonsterHiddenName = "？？？？";
// The threshold is inclusive: knowledge 9 still shows the hidden name, knowledge 10 shows the real
// one.
constexpr std::int32_t kMonsterKnownLevel = 10;
// Compared with ItemData::getItemUseType when a group is expanded. Entries of this use type must
// pass the roster check, while entries of other types skip it.
constexpr std::int32_t kMonsterEquipmentUse = 2;
// Held as 64 bits to match the quality product, which is clamped to it before the conversion to
// float.
constexpr std::int64_t kMonsterQualityMax = 999;

// Enemy placement words.
constexpr std::int32_t kPlacementGroups = 5;
// The group ids sit in consecutive words, here 5 to 8, and a word of -1 is skipped.
constexpr std::int32_t kPlacementGroupCount = 4;
constexpr std::int32_t kPlacementEvent = 12;
constexpr std::int32_t kPlacementCondition1 = 15;
constexpr std::int32_t kPlacementCondition2 = 16;
constexpr std::int32_t kPlacementMap = 18;

// Stands in for a missing skill list, so code that walks the places of the default variant reads
// kMonsterSkillPlaces valid elements and needs no null check.
constexpr std::int32_t kMonsterNoSkills[kMonsterSkillPlaces] = {-1, -1, -1, -1, -1, -1, -1,
                                                                -1, -1, -1, -1, -1, -1, -1};
constexpr std::int32_t kMonsterNoExtraSkills[kMonsterExtraSkills] = {-1, -1, -1};
// A list holding nothing but its end mark. A walk that tests word0 before using an entry stops at
// once.
constexpr MonsterBehaviourEntry kMonsterNoBehaviourEntries[1] = {{-1, 0, 0, 0, 0, 0, nullptr, 0}};
constexpr MonsterBehaviour kMonsterDefaultBehaviour = {
    kMonsterNoBehaviourEntries, 0, {-1, -1, -1, -1, -1, -1, -1, -1, -1}};

// Builds a default variant at compile time. The order matters: the loop fills all the words with
// 1, then the level and the four ids overwrite their own words. Filling last would turn the ids
// into 1, which collectMonsterIds would report as real ids.
constexpr MonsterVariant monsterDefaultVariantOf(std::int32_t level) {
    MonsterVariant v{};
    for (std::int32_t& word : v.words) word = 1;
    v.words[kMonsterLevel] = level;
    for (std::int32_t i = 0; i < 4; ++i) v.words[kMonsterIds + i] = -1;
    v.behaviour = &kMonsterDefaultBehaviour;
    v.skills = kMonsterNoSkills;
    v.extraSkills = kMonsterNoExtraSkills;
    v.extraData = nullptr;
    return v;
}
// The pair forms a complete variant list: element 0 is the usable default at level 1, and element
// 1 has level -1 and ends the list. Code that walks monsterVariants can therefore treat the
// default row like any other row.
constexpr MonsterVariant kMonsterDefaultVariants[2] = {monsterDefaultVariantOf(1),
                                                       monsterDefaultVariantOf(-1)};
constexpr DropEntry kMonsterNoDrop = {-1, 0, 0, 0, 0, 0, 0};
// Experience and money are 1 here and the skill script is an empty string, not null. The accessors
// that answer 0 or null for an invalid monster therefore test monsterRowOrNull themselves and do
// not read this row.
constexpr MonsterRow kMonsterDefaultRow = {
    kMonsterMissingName,    -1, -1, 1, 1, -1, "", {kMonsterNoDrop, kMonsterNoDrop, kMonsterNoDrop},
    kMonsterDefaultVariants};

// One pointer per monster, all null at start. A null entry lets the lookup fall through to the
// content row; the array stores the pointer alone and owns nothing.
std::array<const MonsterRow*, kMonsters> g_monsterRowOverrides{};
std::array<const ItemGroup*, kItemGroups> g_itemGroupOverrides{};

// The row of a valid monster; null otherwise.
const MonsterRow* monsterRowOrNull(std::int32_t m) {
    // The check comes before the cast, so a negative number does not become a huge array index.
    if (!MonsterDataManager::isMonsterIndex(m)) return nullptr;
    const auto index = static_cast<std::size_t>(m);
    if (const MonsterRow* row = g_monsterRowOverrides[index]) return row;
    return &monsterContent().rows[index];
}

// Turns a group id into a table index and finds its group. Id 947 gives index 0 and 1038 gives 91;
// 1039 gives 92 and -1 gives -948, which are both refused. Ordinary item ids below 947 also give a
// negative index, so this lookup doubles as the test for whether a drop names a group.
const ItemGroup* itemGroupOrNull(std::int32_t g) {
    const std::int32_t index = g - kFirstItemGroup;
    if (!MonsterDataManager::isItemGroupIndex(index)) return nullptr;
    const auto i = static_cast<std::size_t>(index);
    if (const ItemGroup* group = g_itemGroupOverrides[i]) return group;
    return &monsterContent().groups[i];
}

// Variant v of a valid monster; null for an invalid monster or a variant past the end.
const MonsterVariant* monsterVariantOrNull(std::int32_t m, std::int32_t v) {
    const MonsterRow* row = monsterRowOrNull(m);
    if (row == nullptr || v < 0) return nullptr;
    const MonsterVariant* variant = row->variants;
    // The list carries no length, so it is walked from the start and the end mark is tested before
    // the position is compared. With levels 5, 12, -1, v = 1 returns the level 12 variant and v =
    // 2 reaches the mark and returns null. A list without a -1 level would be read past its end.
    for (std::int32_t i = 0; variant->words[kMonsterLevel] != -1; ++i, ++variant) {
        if (i == v) return variant;
    }
    return nullptr;
}

// Goes through monsterVariant, so a missing monster or variant reads the default variant and gives
// 1 for the stats, not 0 or -1. The word number is not checked; callers pass the enum constants.
std::int32_t monsterVariantWord(std::int32_t m, std::int32_t v, std::int32_t word) {
    return MonsterDataManager::monsterVariant(m, v).words[word];
}

// The skills of the places and the extra skills in use, for the summing operations.
template <typename Visit>
void forEachMonsterSkill(const MonsterVariant& variant, Visit visit) {
    // Empty places are passed on as -1, unlike the extra skills below, so the visitor and the
    // skill functions it calls receive -1 as well.
    for (std::int32_t c = 0; c < kMonsterSkillPlaces; ++c) visit(variant.skills[c]);
    // The difficulty is read once per walk, so the number of extra skills cannot change while they
    // are visited.
    const std::int32_t extras = MonsterDataManager::extraSkillsInUse();
    for (std::int32_t i = 0; i < extras; ++i) {
        if (variant.extraSkills[i] != -1) visit(variant.extraSkills[i]);
    }
}

bool isItemGroupId(std::int32_t id) { return itemGroupOrNull(id) != nullptr; }

// Whether some roster member may equip the item.
bool rosterCanEquip(std::int32_t item) {
    for (std::int32_t r = 0; r < kRosterSlots; ++r) {
        const std::int32_t member = rosterSlot(r);
        // Negative roster entries are passed over before the item is tested, and the first member
        // who can equip it settles the answer.
        if (member >= 0 && ItemData::canCharaEquip(item, member)) return true;
    }
    return false;
}

// Whether the placement counts for the monster.
bool placementHoldsMonster(const EnemyPlacement& placement, std::int32_t m, bool eventsOnly) {
    const std::int32_t* w = placement.words;
    if (w[kPlacementMap] == -1) return false;
    // The event is consulted only when the caller asks for eventsOnly. Otherwise a placement
    // counts whether or not its event has run.
    if (eventsOnly && !partySaveServices().eventConditionMet(w[kPlacementEvent], -1, false)) {
        return false;
    }
    // A placement with either condition word set is refused whatever those conditions are, and
    // eventsOnly does not change that.
    if (w[kPlacementCondition1] != -1 || w[kPlacementCondition2] != -1) return false;
    PartyWorldServices& world = partyWorldServices();
    for (std::int32_t i = 0; i < kPlacementGroupCount; ++i) {
        const std::int32_t group = w[kPlacementGroups + i];
        if (group != -1 && world.enemyGroupHasMonster(group, m)) return true;
    }
    return false;
}

}  // namespace

// The unsigned comparison checks both ends at once: -1 becomes 4294967295 and fails, as does
// anything at or above the count. The other index checks below work the same way.
bool MonsterDataManager::isDropSlot(std::int32_t s) {
    return static_cast<std::uint32_t>(s) < static_cast<std::uint32_t>(kMonsterDropSlots);
}
bool MonsterDataManager::isMonsterIndex(std::int32_t m) {
    return static_cast<std::uint32_t>(m) < static_cast<std::uint32_t>(kMonsters);
}
bool MonsterDataManager::isPartySlot(std::int32_t i) {
    return static_cast<std::uint32_t>(i) < static_cast<std::uint32_t>(kPartyMembers);
}
bool MonsterDataManager::isMonsterSkillPlace(std::int32_t c) {
    return static_cast<std::uint32_t>(c) < static_cast<std::uint32_t>(kMonsterSkillPlaces);
}
bool MonsterDataManager::isItemGroupIndex(std::int32_t g) {
    return static_cast<std::uint32_t>(g) < static_cast<std::uint32_t>(kItemGroups);
}

// Row accessors.

const char* MonsterDataManager::monsterName(std::int32_t m) { return monsterRow(m).name; }

// The reference is valid for every m, so callers can read fields without a test. A caller that
// must tell an invalid monster from a real one checks isMonsterIndex.
const MonsterRow& MonsterDataManager::monsterRow(std::int32_t m) {
    const MonsterRow* row = monsterRowOrNull(m);
    return row != nullptr ? *row : kMonsterDefaultRow;
}

std::int32_t MonsterDataManager::monsterRace(std::int32_t m) { return monsterRow(m).race; }

const char* MonsterDataManager::monsterRaceName(std::int32_t r) {
    return r >= 0 && r < kMonsterRaces ? monsterContent().raceNames[r] : nullptr;
}

std::int32_t MonsterDataManager::monsterFlag(std::int32_t m) { return monsterRow(m).flag; }

// Reads the row through the null-returning lookup because the default row carries 1 here, and an
// invalid monster has to be worth 0.
std::int32_t MonsterDataManager::monsterExp(std::int32_t m) {
    const MonsterRow* row = monsterRowOrNull(m);
    return row != nullptr ? row->exp : 0;
}

std::int32_t MonsterDataManager::monsterMoney(std::int32_t m) {
    const MonsterRow* row = monsterRowOrNull(m);
    return row != nullptr ? row->money : 0;
}

std::int32_t MonsterDataManager::monsterClass(std::int32_t m) { return monsterRow(m).monsterClass; }

// Null means an invalid monster, while a valid monster without a script can give an empty string.
// Reading through monsterRow would merge the two cases.
const char* MonsterDataManager::monsterSkillScript(std::int32_t m) {
    const MonsterRow* row = monsterRowOrNull(m);
    return row != nullptr ? row->skillScript : nullptr;
}

// Tags are held beside the rows, not in them, so a row replaced by setMonsterRowForTest keeps the
// content tag.
const char* MonsterDataManager::monsterTag(std::int32_t m) {
    return isMonsterIndex(m) ? monsterContent().tags[m] : kMonsterMissingName;
}

// Points into the row itself, so the slot stays valid as long as that row does. The chance, item
// and drop functions all rely on this one check of both indices.
const DropEntry* MonsterDataManager::monsterDropSlot(std::int32_t m, std::int32_t s) {
    const MonsterRow* row = monsterRowOrNull(m);
    return row != nullptr && isDropSlot(s) ? &row->drops[s] : nullptr;
}

std::int32_t MonsterDataManager::monsterDropChance(std::int32_t m, std::int32_t s) {
    const DropEntry* slot = monsterDropSlot(m, s);
    return slot != nullptr ? slot->odds : 0;
}

std::int32_t MonsterDataManager::monsterDropItem(std::int32_t m, std::int32_t s) {
    const DropEntry* slot = monsterDropSlot(m, s);
    return slot != nullptr ? slot->item : -1;
}

// Variants.

const MonsterVariant* MonsterDataManager::monsterVariants(std::int32_t m) {
    return monsterRow(m).variants;
}

// A missing variant looks like a real level 1 variant to the caller. Use hasMonsterVariant where
// the difference matters.
const MonsterVariant& MonsterDataManager::monsterVariant(std::int32_t m, std::int32_t v) {
    const MonsterVariant* variant = monsterVariantOrNull(m, v);
    return variant != nullptr ? *variant : kMonsterDefaultVariants[0];
}

bool MonsterDataManager::hasMonsterVariant(std::int32_t m, std::int32_t v) {
    return monsterVariantOrNull(m, v) != nullptr;
}

std::int32_t MonsterDataManager::monsterStat(std::int32_t m, std::int32_t v) {
    return monsterVariantWord(m, v, kMonsterLevel);
}
std::int32_t MonsterDataManager::monsterHp(std::int32_t m, std::int32_t v) {
    return monsterVariantWord(m, v, kMonsterHp);
}
std::int32_t MonsterDataManager::monsterAtk(std::int32_t m, std::int32_t v) {
    return monsterVariantWord(m, v, kMonsterAtk);
}
std::int32_t MonsterDataManager::monsterDef(std::int32_t m, std::int32_t v) {
    return monsterVariantWord(m, v, kMonsterDef);
}
std::int32_t MonsterDataManager::monsterSpd(std::int32_t m, std::int32_t v) {
    return monsterVariantWord(m, v, kMonsterSpd);
}
std::int32_t MonsterDataManager::monsterDamageMin(std::int32_t m, std::int32_t v) {
    return monsterVariantWord(m, v, kMonsterDamageMin);
}
std::int32_t MonsterDataManager::monsterDamageMax(std::int32_t m, std::int32_t v) {
    return monsterVariantWord(m, v, kMonsterDamageMax);
}
std::int32_t MonsterDataManager::monsterBreak(std::int32_t m, std::int32_t v) {
    return monsterVariantWord(m, v, kMonsterBreak);
}
std::int32_t MonsterDataManager::monsterBreakRecovery(std::int32_t m, std::int32_t v) {
    return monsterVariantWord(m, v, kMonsterBreakRecovery);
}
std::int32_t MonsterDataManager::monsterBreakAutoHeal(std::int32_t m, std::int32_t v) {
    return monsterVariantWord(m, v, kMonsterBreakAutoHeal);
}
std::int32_t MonsterDataManager::monsterActionCount(std::int32_t m, std::int32_t v) {
    return monsterVariantWord(m, v, kMonsterActionCount);
}
std::int32_t MonsterDataManager::monsterGaugeGain(std::int32_t m, std::int32_t v) {
    return monsterVariantWord(m, v, kMonsterGaugeGain);
}
std::int32_t MonsterDataManager::monsterGaugeMax(std::int32_t m, std::int32_t v) {
    return monsterVariantWord(m, v, kMonsterGaugeMax);
}
std::int32_t MonsterDataManager::monsterGrowthHp(std::int32_t m, std::int32_t v) {
    return monsterVariantWord(m, v, kMonsterGrowthHp);
}
std::int32_t MonsterDataManager::monsterGrowthAtk(std::int32_t m, std::int32_t v) {
    return monsterVariantWord(m, v, kMonsterGrowthAtk);
}
std::int32_t MonsterDataManager::monsterGrowthDef(std::int32_t m, std::int32_t v) {
    return monsterVariantWord(m, v, kMonsterGrowthDef);
}
std::int32_t MonsterDataManager::monsterGrowthSpd(std::int32_t m, std::int32_t v) {
    return monsterVariantWord(m, v, kMonsterGrowthSpd);
}
std::int32_t MonsterDataManager::monsterGrowthDamageMin(std::int32_t m, std::int32_t v) {
    return monsterVariantWord(m, v, kMonsterGrowthDamageMin);
}
std::int32_t MonsterDataManager::monsterGrowthDamageMax(std::int32_t m, std::int32_t v) {
    return monsterVariantWord(m, v, kMonsterGrowthDamageMax);
}

// Appends in word order and leaves what the list already holds, so ids from several variants can
// be gathered in one list. A missing variant adds nothing.
void MonsterDataManager::collectMonsterIds(std::int32_t m, std::int32_t v,
                                           std::vector<std::int32_t>& list) {
    const MonsterVariant* variant = monsterVariantOrNull(m, v);
    if (variant == nullptr) return;
    for (std::int32_t i = 0; i < 4; ++i) {
        const std::int32_t id = variant->words[kMonsterIds + i];
        if (id != -1) list.push_back(id);
    }
}

const std::int32_t* MonsterDataManager::monsterExtraData(std::int32_t m, std::int32_t v) {
    const MonsterVariant* variant = monsterVariantOrNull(m, v);
    return variant != nullptr ? variant->extraData : nullptr;
}

// Behaviour data.

const MonsterBehaviour& MonsterDataManager::monsterBehaviour(std::int32_t m, std::int32_t v) {
    // A valid variant may have no behaviour data; it then gets the same default as a missing
    // variant.
    const MonsterVariant* variant = monsterVariantOrNull(m, v);
    return variant != nullptr && variant->behaviour != nullptr ? *variant->behaviour
                                                               : kMonsterDefaultBehaviour;
}

const MonsterBehaviourEntry* MonsterDataManager::monsterBehaviourList(std::int32_t m,
                                                                      std::int32_t v) {
    const MonsterBehaviour& behaviour = monsterBehaviour(m, v);
    // The second fallback covers a behaviour whose entry list is null. With both in place the
    // result can be walked to its end mark without a null check.
    return behaviour.entries != nullptr ? behaviour.entries : kMonsterNoBehaviourEntries;
}

std::int32_t MonsterDataManager::monsterBehaviourValue(std::int32_t m, std::int32_t v,
                                                       std::int32_t c) {
    const std::int32_t* values = monsterBehaviourValues(m, v);
    return values != nullptr && c >= 0 && c < kMonsterBehaviourValues ? values[c] : -1;
}

// Unlike monsterBehaviour, this does not fall back to the default behaviour, so null tells the
// caller that there is no data. The default's values are all -1, which would look like stored
// values.
const std::int32_t* MonsterDataManager::monsterBehaviourValues(std::int32_t m, std::int32_t v) {
    const MonsterVariant* variant = monsterVariantOrNull(m, v);
    return variant != nullptr && variant->behaviour != nullptr ? variant->behaviour->values
                                                               : nullptr;
}

// Entries are found by walking from the start, with the end mark tested first. For a list of two
// entries, n = 0 and n = 1 return them and n = 2 returns null.
const MonsterBehaviourEntry* MonsterDataManager::monsterBehaviourEntry(std::int32_t m,
                                                                       std::int32_t v,
                                                                       std::int32_t n) {
    if (n < 0) return nullptr;
    const MonsterBehaviourEntry* entry = monsterBehaviourList(m, v);
    for (std::int32_t i = 0; entry->word0 != -1; ++i, ++entry) {
        if (i == n) return entry;
    }
    return nullptr;
}

// A result of -1 can mean a missing entry, an unsupported word number or a stored -1. Call
// monsterBehaviourEntry when these have to be told apart.
std::int32_t MonsterDataManager::monsterBehaviourEntryWord(std::int32_t m, std::int32_t v,
                                                           std::int32_t n, std::int32_t word) {
    const MonsterBehaviourEntry* entry = monsterBehaviourEntry(m, v, n);
    if (entry == nullptr) return -1;
    switch (word) {
        case 0:
            return entry->word0;
        case 1:
            return entry->word1;
        case 2:
            return entry->word2;
        case 3:
            return entry->word3;
        case 4:
            return entry->word4;
        case 5:
            return entry->word5;
        case 7:
            return entry->word7;
        // Word 6 also lands here because it is a pointer, not a number; monsterBehaviourEntryList
        // returns it.
        default:
            return -1;
    }
}

const std::int32_t* MonsterDataManager::monsterBehaviourEntryList(std::int32_t m, std::int32_t v,
                                                                  std::int32_t n) {
    const MonsterBehaviourEntry* entry = monsterBehaviourEntry(m, v, n);
    return entry != nullptr ? entry->list6 : nullptr;
}

// Skills.

std::int32_t MonsterDataManager::monsterSkillAt(std::int32_t m, std::int32_t v, std::int32_t c) {
    const MonsterVariant* variant = monsterVariantOrNull(m, v);
    return variant != nullptr && isMonsterSkillPlace(c) ? variant->skills[c] : -1;
}

// Counts up to the first empty place, not all the filled ones. With skills 40, 41, -1, 50 the
// count is 2, although monsterSkillIndexOf still finds 50 at place 3.
std::int32_t MonsterDataManager::monsterSkillCount(std::int32_t m, std::int32_t v) {
    const MonsterVariant* variant = monsterVariantOrNull(m, v);
    if (variant == nullptr) return -1;
    std::int32_t count = 0;
    while (count < kMonsterSkillPlaces && variant->skills[count] != -1) ++count;
    return count;
}

std::int32_t MonsterDataManager::monsterSkillIndexOf(std::int32_t m, std::int32_t v,
                                                     std::int32_t skill) {
    const MonsterVariant* variant = monsterVariantOrNull(m, v);
    if (variant == nullptr) return -1;
    for (std::int32_t c = 0; c < kMonsterSkillPlaces; ++c) {
        // The comparison does not treat -1 specially, so searching for skill -1 returns the first
        // empty place if there is one.
        if (variant->skills[c] == skill) return c;
    }
    return -1;
}

void MonsterDataManager::monsterSkillInfo(std::int32_t m, std::int32_t v, std::int32_t c,
                                          std::int32_t out[3]) {
    skillSummary(monsterSkillAt(m, v, c), out);
}

void MonsterDataManager::monsterSkillEffects(std::int32_t m, std::int32_t v, std::int32_t c,
                                             std::vector<UseEffectRecord>& list) {
    buildSkillEffects(monsterSkillAt(m, v, c), list);
}

const char* MonsterDataManager::monsterSkillScriptAt(std::int32_t m, std::int32_t v,
                                                     std::int32_t c) {
    return skillScript(monsterSkillAt(m, v, c));
}

// Searches the regular places alone, since the answer is a place number and the extra skills have
// none. It can return -1 for a monster whose monsterHasAction is true through an extra skill.
std::int32_t MonsterDataManager::monsterSkillWithAction(std::int32_t m, std::int32_t v,
                                                        std::int32_t kind) {
    const MonsterVariant* variant = monsterVariantOrNull(m, v);
    if (variant == nullptr) return -1;
    for (std::int32_t c = 0; c < kMonsterSkillPlaces; ++c) {
        if (skillHasAction(variant->skills[c], kind)) return c;
    }
    return -1;
}

bool MonsterDataManager::monsterHasAction(std::int32_t m, std::int32_t v, std::int32_t kind) {
    const MonsterVariant* variant = monsterVariantOrNull(m, v);
    if (variant == nullptr) return false;
    // The walk has no early exit, so it visits the remaining skills after a match, but the
    // short-circuit stops further skillHasAction calls.
    bool found = false;
    forEachMonsterSkill(*variant,
                        [&](std::int32_t skill) { found = found || skillHasAction(skill, kind); });
    return found;
}

std::int32_t MonsterDataManager::monsterSumActionValue(std::int32_t m, std::int32_t v,
                                                       std::int32_t kind, std::int32_t k) {
    const MonsterVariant* variant = monsterVariantOrNull(m, v);
    if (variant == nullptr) return 0;
    // Each visited skill adds its value, so a skill held in two places counts twice.
    std::int32_t sum = 0;
    forEachMonsterSkill(*variant,
                        [&](std::int32_t skill) { sum += skillEffectParam(skill, kind, k); });
    return sum;
}

// The maps are not cleared here, so the caller decides whether the result starts fresh or adds to
// what is already there.
void MonsterDataManager::monsterCollectActionMaps(ActionValueMap& maps, std::int32_t m,
                                                  std::int32_t kind, std::int32_t v) {
    const MonsterVariant* variant = monsterVariantOrNull(m, v);
    if (variant == nullptr) return;
    forEachMonsterSkill(*variant,
                        [&](std::int32_t skill) { addSkillEffectToMap(maps, skill, kind); });
}

std::int32_t MonsterDataManager::getDifficulty() { return partyWorldServices().difficulty(); }

std::int32_t MonsterDataManager::extraSkillsInUse() {
    // Difficulty 1 or less gives no extra skills, 2 gives one, 3 gives two, and 4 or more gives
    // all three. The clamp also keeps the index inside the extraSkills array.
    return std::clamp(getDifficulty() - 1, 0, kMonsterExtraSkills);
}

// Drops.

ItemInstance MonsterDataManager::makeDropItem(const DropEntry& entry, std::int32_t level) {
    // The quality is drawn before the traits. Swapping the two would change which items a given
    // random sequence produces.
    const std::int64_t c = randomIntRange(entry.qualityMin, entry.qualityMax);
    // The multiplication comes before the division to keep precision, and it runs in 64 bits so
    // large inputs do not overflow 32. With c = 80 at level 30, 80 * 50 * 5 / 100 is 200; with c =
    // 10 at level 1, 1050 / 100 is cut to 10.
    const std::int64_t quality = c * (std::int64_t{level} + 20) * 5 / 100;
    ItemInstance item;
    // The item has to be chosen before the traits are rolled, because the candidate traits are
    // collected for the item's id.
    item.setItem(entry.item);
    item.quality = static_cast<float>(std::clamp<std::int64_t>(quality, 0, kMonsterQualityMax));
    // The upper trait level follows the drop level: an offset of -5 at level 30 allows traits up
    // to level 25. The lower limit is taken from the entry unchanged.
    rollRandomTraits(item, entry.traitLevelMin, level + entry.traitLevelOffset, entry.traitCount,
                     true);
    // Runs last, once the quality and the traits are in place.
    item.recalcUses();
    return item;
}

// Makes the drop of one slot, without rolling its odds. True means that the slot was handled, not
// that an item was made: a group whose candidates are all filtered out still returns true. An item
// slot leaves countOut unchanged, so the caller should set it beforehand.
bool MonsterDataManager::monsterMakeDrop(std::int32_t m, std::int32_t s,
                                         std::vector<ItemInstance>& items,
                                         std::vector<ItemInstance>& groupItems,
                                         std::int32_t& countOut, std::int32_t level) {
    const DropEntry* slot = monsterDropSlot(m, s);
    if (slot == nullptr) return false;
    // Group ids lie above the item ids, so this test has to come before the item range check,
    // which would turn them away.
    if (isItemGroupId(slot->item)) {
        expandItemGroupDrop(slot->item, groupItems, countOut, level);
        return true;
    }
    // -1 is the empty slot; any other id outside the item range makes nothing either.
    if (slot->item < 0 || slot->item >= ItemData::kItems) return false;
    items.push_back(makeDropItem(*slot, level));
    return true;
}

void MonsterDataManager::expandItemGroupDrop(std::int32_t g, std::vector<ItemInstance>& items,
                                             std::int32_t& countOut, std::int32_t level) {
    const ItemGroup* group = itemGroupOrNull(g);
    if (group == nullptr) return;
    // The count is drawn first and set even when no item can be drawn later. The number of draws
    // below is a separate roll, so countOut need not match how many items are appended.
    countOut = randomIntRange(group->countMin, group->countMax);
    const std::int32_t draws = randomIntRange(group->drawMin, group->drawMax);

    std::vector<const DropEntry*> candidates;
    // Sums the weights of the accepted entries alone, so the share of an entry that was filtered
    // out is spread over the rest in proportion to their weights.
    std::int32_t sum = 0;
    for (const DropEntry& entry : group->entries) {
        // -1 is the empty entry; no other id outside the items is drawn either.
        if (entry.item < 0 || entry.item >= ItemData::kItems) continue;
        if (ItemData::getItemUseType(entry.item) == kMonsterEquipmentUse &&
            !rosterCanEquip(entry.item)) {
            continue;
        }
        candidates.push_back(&entry);
        sum += entry.odds;
    }
    // With no candidates, or with weights that add up to nothing, there is no range to draw from,
    // so the function leaves before calling randomInt.
    if (sum <= 0) return;
    for (std::int32_t d = 0; d < draws; ++d) {
        // Picks by weight: each candidate takes a stretch of the range as long as its odds. With
        // odds 50, 30 and 20, a roll of 65 passes the first, leaves 15, and 15 < 30 picks the
        // second. Candidates stay in the pool, so several draws can pick the same entry.
        std::int32_t r = randomInt(sum);
        for (const DropEntry* entry : candidates) {
            // The comparison is strict, so an entry with odds 0 is not picked even when r is 0.
            if (r < entry->odds) {
                items.push_back(makeDropItem(*entry, level));
                break;
            }
            r -= entry->odds;
        }
    }
}

// Lists what the group contains, not what it can give now: the roster check made in
// expandItemGroupDrop is not applied here.
void MonsterDataManager::groupItemIds(std::int32_t g, std::vector<std::int32_t>& list) {
    const ItemGroup* group = itemGroupOrNull(g);
    if (group == nullptr) return;
    for (const DropEntry& entry : group->entries) list.push_back(entry.item);
}

// Names come from the content, so a group replaced by setItemGroupForTest keeps its content name.
// The fallback is an empty string, so the result can be printed without a null check.
const char* MonsterDataManager::itemGroupName(std::int32_t g) {
    const std::int32_t index = g - kFirstItemGroup;
    return isItemGroupIndex(index) ? monsterContent().groupNames[index] : "";
}

void MonsterDataManager::rollRandomTraits(ItemInstance& item, std::int32_t minLevel,
                                          std::int32_t maxLevel, std::int32_t count, bool fitOnly) {
    std::vector<std::int32_t> candidates;
    ItemData::collectTraitsByLevel(candidates, item.itemId, minLevel, maxLevel, fitOnly);
    if (candidates.empty()) return;
    // Every trait the item holds leaves the candidates, wherever it sits, so none is doubled.
    for (const std::int16_t trait : item.traits) {
        // A negative slot is free and excludes no trait.
        if (trait < 0) continue;
        candidates.erase(std::remove(candidates.begin(), candidates.end(), trait),
                         candidates.end());
    }
    std::int32_t added = 0;
    // Ends when count traits are added, the candidates run out or no slot is free, whichever comes
    // first. A count of 0 or less adds nothing. The loop condition also keeps the range given to
    // randomInt above zero.
    while (added < count && !candidates.empty()) {
        // The search is repeated in each round because the previous round filled the slot it
        // found. Free slots are filled from the front, including gaps between traits already held.
        const auto free = std::find_if(std::begin(item.traits), std::end(item.traits),
                                       [](std::int16_t trait) { return trait < 0; });
        if (free == std::end(item.traits)) break;
        const std::int32_t pick = randomInt(static_cast<std::int32_t>(candidates.size()));
        const auto chosen = candidates.begin() + pick;
        // The trait is stored before the erase, since erasing invalidates the iterator that chosen
        // holds.
        item.setTraitSlot(static_cast<std::int32_t>(free - std::begin(item.traits)), *chosen);
        candidates.erase(chosen);
        ++added;
    }
}

void MonsterDataManager::monstersDroppingItem(std::int32_t item, std::vector<std::int32_t>& list) {
    // Without this check, item -1 would match empty drop slots and empty group entries and so list
    // monsters that do not drop anything of the kind.
    if (item < 0 || item >= ItemData::kItems) return;
    PartySaveServices& save = partySaveServices();
    for (std::int32_t m = 0; m < kMonsters; ++m) {
        if (save.monsterKnowledge(m) <= 0) continue;
        const MonsterRow& row = monsterRow(m);
        const bool drops =
            std::any_of(std::begin(row.drops), std::end(row.drops), [item](const DropEntry& slot) {
                if (slot.item == item) return true;
                // An empty slot or a plain item id gives a null group here, so the entries are
                // searched only for slots that name a group. A group entry matches whatever its
                // odds and whether or not the roster can equip it.
                const ItemGroup* group = itemGroupOrNull(slot.item);
                return group != nullptr &&
                       std::any_of(std::begin(group->entries), std::end(group->entries),
                                   [item](const DropEntry& entry) { return entry.item == item; });
            });
        if (drops) list.push_back(m);
    }
}

const char* MonsterDataManager::monsterNameShown(std::int32_t m) {
    const MonsterRow* row = monsterRowOrNull(m);
    // Returning early keeps an invalid index from reaching the knowledge lookup.
    if (row == nullptr) return "";
    return partySaveServices().monsterKnowledge(m) >= kMonsterKnownLevel ? row->name
                                                                         : kMonsterHiddenName;
}

// Field appearance.

void MonsterDataManager::collectMonsterFieldMaps(std::int32_t m, std::vector<std::int32_t>& list,
                                                 bool eventsOnly) {
    if (!isMonsterIndex(m)) return;
    PartyWorldServices& world = partyWorldServices();
    std::vector<std::int32_t> placements;
    for (std::int32_t map = 0; map < kFieldMaps; ++map) {
        // The vector is reused for all the maps, so it is emptied first; otherwise placements of
        // earlier maps would be tested again for this one.
        placements.clear();
        world.enemyPlacementsOfMap(map, placements);
        for (const std::int32_t id : placements) {
            const EnemyPlacement* placement = world.enemyPlacement(id);
            if (placement != nullptr && placementHoldsMonster(*placement, m, eventsOnly)) {
                list.push_back(map);
                // One matching placement is enough, so each map is appended at most once per call,
                // in ascending order.
                break;
            }
        }
    }
}

// Gives its answer as bits by walking all placements once, where collectMonsterFieldMaps asks for
// the placements of each map. Bits that are already set stay set, so calls for several monsters
// build a union.
void MonsterDataManager::markMonsterFieldMaps(std::int32_t m, std::bitset<kFieldMaps>& maps,
                                              bool eventsOnly) {
    if (!isMonsterIndex(m)) return;
    PartyWorldServices& world = partyWorldServices();
    for (std::int32_t id = 0; id < kEnemyPlacements; ++id) {
        const EnemyPlacement* placement = world.enemyPlacement(id);
        if (placement == nullptr) continue;
        const std::int32_t map = placement->words[kPlacementMap];
        // The range is checked before the bitset is touched, because test and set throw for a
        // position outside it. This also drops placements whose map is -1.
        if (map < 0 || map >= kFieldMaps) continue;
        const auto bit = static_cast<std::size_t>(map);
        // A map already marked needs no further event or group queries.
        if (maps.test(bit)) continue;
        if (placementHoldsMonster(*placement, m, eventsOnly)) maps.set(bit);
    }
}

// Test seams.

void setMonsterRowForTest(std::int32_t m, const MonsterRow* row) {
    // An invalid index is ignored, so the call then has no effect and reports nothing.
    if (MonsterDataManager::isMonsterIndex(m))
        g_monsterRowOverrides[static_cast<std::size_t>(m)] = row;
}

void setItemGroupForTest(std::int32_t g, const ItemGroup* group) {
    // Takes the group id used in drop slots, not the table index: 947 replaces entry 0.
    const std::int32_t index = g - kFirstItemGroup;
    if (MonsterDataManager::isItemGroupIndex(index)) {
        g_itemGroupOverrides[static_cast<std::size_t>(index)] = group;
    }
}

}  // namespace vantor
