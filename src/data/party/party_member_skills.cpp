// A member's skill queries: which rows of its list it may use, their MP cost, and the action sums,
// attributes and turn effects of its available skills together with its equipment.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_use_effects.h"
#include "data/items/item_values.h"
#include "data/party/growth.h"
#include "data/party/party_data.h"
#include "data/party/party_member.h"
#include "data/party/party_services.h"
#include "data/tables/skill_data.h"
#include "data/kinds/attack_attributes.h"
#include "data/kinds/effect_kind_table.h"

namespace vantor {

namespace {

// Answers each query by walking the member's skill rows, its equipment, or both. Rows run from 0
// to skillRowCount(index), and isSkillAvailable decides which of them add to sums, maps and
// attribute lists. Items add to these through slots 0 to 3, the range this constant bounds, while
// the yes-or-no checks look at the whole items array. Sums run in 64 bits and are narrowed once at
// the end.
constexpr std::int32_t kSkillsEquipSlots = 4;
constexpr std::int32_t kSkillsActPassiveAddAttribute = 165;  // ACT_PASSIVE_ADD_ATTLIBUTE
// A trait kind, passed to sumTraitValue; the 16 below is a bonus number, passed to bonusValue. The
// two numberings are separate.
constexpr std::int32_t kSkillsTraitMpReduce = 19;
constexpr std::int32_t kSkillsBonusMpReduce = 16;

// Id 0 counts as a filled slot; a negative id marks an empty one.
bool skillsSlotFilled(const ItemInstance& item) { return item.itemId >= 0; }

// Narrows a finished sum by holding it at the 32-bit bounds, so 2147483647 + 10 stays 2147483647
// instead of wrapping to a negative value.
std::int32_t skillsClamp(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// f x value truncated, held in the 32-bit range.
std::int64_t skillsScaled(float f, std::int32_t value) {
    const float product = f * static_cast<float>(value);
    // NaN has to be caught before the clamp: its comparisons are false, so it would pass through
    // and make the integer cast undefined.
    if (std::isnan(product)) return 0;
    constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
    // The cast cuts toward zero: 12.5 gives 12 and -12.5 gives -12.
    return static_cast<std::int64_t>(std::clamp(product, -kLimit, kLimit));
}

// The item's scale for the action: its quality factor when the action scales with quality.
float skillsItemScale(const ItemInstance& item, std::int32_t kind) {
    return isQualityScaledEffectKind(kind) ? qualityFactor(item.quality) : 1.0f;
}

// The passive skill's record, or null for another kind of skill.
const SkillRecord* skillsPassive(std::int32_t skill) {
    // Type 0 is the passive kind. The null check covers an id without a record, so callers need
    // one test for both cases.
    const SkillRecord* record = skillRecord(skill);
    return record != nullptr && record->type == 0 ? record : nullptr;
}

}  // namespace

// Growth decides before the row rule. State 0 opens the row whatever the level, state 1 closes it,
// and for another state skillRowOpen decides from the member's level.
bool PartyMember::isSkillAvailable(std::int32_t row) const {
    if (!isSkillRowValid(row)) return false;
    const std::int32_t state = growthSkillState(index, skillIdAt(row));
    if (state == 0) return true;
    if (state == 1) return false;
    return PartyDataManager::skillRowOpen(index, row, level);
}

// Appends in row order without clearing the list. A skill held by two available rows is added
// twice.
void PartyMember::collectSkills(std::vector<std::int32_t>& list) const {
    const std::int32_t count = PartyDataManager::skillRowCount(index);
    for (std::int32_t r = 0; r < count; ++r) {
        if (isSkillAvailable(r)) list.push_back(skillIdAt(r));
    }
}

std::int32_t PartyMember::skillIdAt(std::int32_t row) const {
    return PartyDataManager::skillIdAt(index, row);
}

// Gives the lowest row when the list holds a skill more than once, and -1 when it does not hold
// it.
std::int32_t PartyMember::skillRowOf(std::int32_t skill) const {
    const std::int32_t count = PartyDataManager::skillRowCount(index);
    for (std::int32_t r = 0; r < count; ++r) {
        if (PartyDataManager::skillIdAt(index, r) == skill) return r;
    }
    return -1;
}

bool PartyMember::isSkillRowValid(std::int32_t row) const {
    return row >= 0 && row < PartyDataManager::skillRowCount(index);
}

// Tests the number alone, not the list's length: -1 and 46 also give true. Pair it with
// isSkillRowValid when the row may be out of range.
bool PartyMember::isCommandRow(std::int32_t row) { return row != 0 && (row < 14 || row > 29); }

std::int32_t PartyMember::skillMpCost(std::int32_t row) const {
    if (!isSkillRowValid(row)) return 0;
    const std::int64_t cost = PartyDataManager::skillRowMpCost(index, row);
    const std::int64_t reduce = sumTraitValue(kSkillsTraitMpReduce);
    // The percentage is taken in integers and cut: a reduction of 20 on a cost of 7 gives 80 * 7 /
    // 100 = 5.
    std::int64_t c = (100 - reduce) * cost / 100;
    PartySaveServices& save = partySaveServices();
    const std::int32_t player = save.playerCharaId();
    // The player's bonus is a flat amount taken after the percentage. Cost 7 with reduction 20 and
    // bonus 3 gives 5 - 3 = 2; taken first, it would give 80 * 4 / 100 = 3.
    if (PartyDataManager::isPartyIndex(player) && player == index) {
        c -= save.bonusValue(kSkillsBonusMpReduce);
    }
    // A reduction above 100 makes the cost negative: 150 on a cost of 40 gives -20, which ends at
    // 0.
    return skillsClamp(std::max<std::int64_t>(c, 0));
}

std::int32_t PartyMember::rowWaitTime(std::int32_t row) const {
    if (!isSkillRowValid(row)) return 0;
    return skillWaitTime(skillIdAt(row));
}

// A skill of 0 or more replaces the row, which is then not looked up; a negative skill means the
// row decides.
void PartyMember::skillInfo(std::int32_t row, std::int32_t out[3], std::int32_t skill) const {
    skillSummary(skill >= 0 ? skill : skillIdAt(row), out);
}

void PartyMember::skillEffects(std::int32_t row, std::vector<UseEffectRecord>& list,
                               std::int32_t skill) const {
    buildSkillEffects(skill >= 0 ? skill : skillIdAt(row), list);
}

// Does not ask isSkillAvailable, so the skill found may sit in a closed row. Use skillsHaveAction
// to learn whether an available skill has the action.
std::int32_t PartyMember::firstSkillWithAction(std::int32_t kind) const {
    const std::int32_t count = PartyDataManager::skillRowCount(index);
    for (std::int32_t r = 0; r < count; ++r) {
        const std::int32_t skill = skillIdAt(r);
        if (skillHasAction(skill, kind)) return skill;
    }
    return -1;
}

// A result of 0 can mean that no row has the action or that the value itself is 0.
std::int32_t PartyMember::firstSkillActionValue(std::int32_t kind, std::int32_t k) const {
    const std::int32_t skill = firstSkillWithAction(kind);
    return skill >= 0 ? skillEffectParam(skill, kind, k) : 0;
}

std::int32_t PartyMember::sumActionValue(std::int32_t kind, std::int32_t k) const {
    std::int64_t sum = 0;
    const std::int32_t count = PartyDataManager::skillRowCount(index);
    for (std::int32_t r = 0; r < count; ++r) {
        const std::int32_t skill = skillIdAt(r);
        if (skillHasAction(skill, kind) && isSkillAvailable(r)) {
            sum += skillEffectParam(skill, kind, k);
        }
    }
    for (std::int32_t s = 0; s < kSkillsEquipSlots; ++s) {
        const ItemInstance& item = items[s];
        if (!skillsSlotFilled(item)) continue;
        // Each item's share is cut before it is added: two items worth 12.5 each add 24, not 25.
        sum += skillsScaled(skillsItemScale(item, kind), item.sumEffectParam(kind, k));
    }
    return skillsClamp(sum);
}

// Works like sumActionValue, but key selects which entries of the action count, in skills and
// items alike.
std::int32_t PartyMember::sumActionValueKeyed(std::int32_t kind, std::int32_t key) const {
    std::int64_t sum = 0;
    const std::int32_t count = PartyDataManager::skillRowCount(index);
    for (std::int32_t r = 0; r < count; ++r) {
        const std::int32_t skill = skillIdAt(r);
        if (skillHasAction(skill, kind) && isSkillAvailable(r)) {
            sum += skillEffectParamFor(skill, kind, key);
        }
    }
    for (std::int32_t s = 0; s < kSkillsEquipSlots; ++s) {
        const ItemInstance& item = items[s];
        if (!skillsSlotFilled(item)) continue;
        sum += skillsScaled(skillsItemScale(item, kind), effectActionSelectSum(item, kind, key));
    }
    return skillsClamp(sum);
}

// Adds to what maps already holds and does not empty it first.
void PartyMember::collectActionMaps(ActionValueMap& maps, std::int32_t kind) const {
    const std::int32_t count = PartyDataManager::skillRowCount(index);
    for (std::int32_t r = 0; r < count; ++r) {
        const std::int32_t skill = skillIdAt(r);
        if (skillHasAction(skill, kind) && isSkillAvailable(r)) {
            addSkillEffectToMap(maps, skill, kind);
        }
    }
    for (std::int32_t s = 0; s < kSkillsEquipSlots; ++s) {
        if (skillsSlotFilled(items[s])) items[s].applyEffectsTo(maps, kind);
    }
}

std::int32_t PartyMember::sumTraitValue(std::int32_t kind) const {
    std::int64_t sum = 0;
    for (std::int32_t s = 0; s < kSkillsEquipSlots; ++s) {
        if (!skillsSlotFilled(items[s])) continue;
        // A negative trait is an empty entry; 0 is a real trait id. Quality does not scale these
        // values.
        for (const std::int16_t trait : items[s].traits) {
            if (trait >= 0) sum += ItemData::sumTraitParam(trait, kind);
        }
    }
    return skillsClamp(sum);
}

bool PartyMember::hasAction(std::int32_t kind) const {
    // Items are asked first; the skill rows are walked only when no item has the action.
    return itemsHaveAction(kind) || skillsHaveAction(kind);
}

bool PartyMember::itemsHaveAction(std::int32_t kind) const {
    for (const ItemInstance& item : items) {
        if (skillsSlotFilled(item) && item.hasEffectAction(kind)) return true;
    }
    return false;
}

bool PartyMember::skillsHaveAction(std::int32_t kind) const {
    const std::int32_t count = PartyDataManager::skillRowCount(index);
    for (std::int32_t r = 0; r < count; ++r) {
        if (skillHasAction(skillIdAt(r), kind) && isSkillAvailable(r)) return true;
    }
    return false;
}

// Compares trait ids, while itemsHaveTraitKind compares the kind of effect a trait has.
bool PartyMember::hasTrait(std::int32_t trait) const {
    for (const ItemInstance& item : items) {
        if (skillsSlotFilled(item) && item.hasTrait(trait)) return true;
    }
    return false;
}

bool PartyMember::itemsHaveTraitKind(std::int32_t kind) const {
    for (const ItemInstance& item : items) {
        if (skillsSlotFilled(item) && item.hasTraitAction(kind)) return true;
    }
    return false;
}

// Appends to the list, unlike collectDefenceAttributes. The attribute number is read from the
// entry's max, and it is passed on without the above-17 test of the defence list.
void PartyMember::collectAttackAttributes(std::vector<std::int32_t>& list) const {
    const std::int32_t count = PartyDataManager::skillRowCount(index);
    for (std::int32_t r = 0; r < count; ++r) {
        const SkillRecord* record = skillsPassive(skillIdAt(r));
        if (record == nullptr || !isSkillAvailable(r)) continue;
        for (const ItemEffectEntry& entry : record->effects) {
            if (entry.kind == kSkillsActPassiveAddAttribute) addAttackAttribute(entry.max, list);
        }
    }
    for (std::int32_t s = 0; s < kSkillsEquipSlots; ++s) {
        if (skillsSlotFilled(items[s])) items[s].collectAttributes(list);
    }
}

void PartyMember::collectDefenceAttributes(std::vector<std::int32_t>& list) const {
    // The result replaces the caller's list, so earlier contents do not mix with the merged
    // resistances.
    list.clear();
    const std::int32_t count = PartyDataManager::skillRowCount(index);
    for (std::int32_t r = 0; r < count; ++r) {
        const SkillRecord* record = skillsPassive(skillIdAt(r));
        if (record == nullptr || !isSkillAvailable(r)) continue;
        for (const ItemEffectEntry& entry : record->effects) {
            if (entry.kind == kSkillsActPassiveAddAttribute && entry.max > 17) {
                mergeResistance(entry.max, list);
            }
        }
    }
    for (std::int32_t s = 0; s < kSkillsEquipSlots; ++s) {
        if (skillsSlotFilled(items[s])) items[s].collectDefenceAttributes(list);
    }
}

// Equipment alone feeds this list; the skill rows are not consulted, and the list is not cleared.
void PartyMember::collectEquipGrantedEffects(std::vector<UseEffectRecord>& list) const {
    for (std::int32_t s = 0; s < kSkillsEquipSlots; ++s) {
        if (skillsSlotFilled(items[s])) items[s].collectGrantedEffects(list);
    }
}

void PartyMember::collectTurnEffects(std::vector<std::int32_t>& list) const {
    list.clear();
    std::vector<std::int32_t> attributes;
    std::vector<std::int32_t> resists;
    const std::int32_t count = PartyDataManager::skillRowCount(index);
    for (std::int32_t r = 0; r < count; ++r) {
        const SkillRecord* record = skillsPassive(skillIdAt(r));
        if (record == nullptr || !isSkillAvailable(r)) continue;
        for (const ItemEffectEntry& entry : record->effects) {
            if (entry.kind == kSkillsActPassiveAddAttribute && entry.max > 17) {
                mergeResistance(entry.max, attributes);
            } else {
                addResistAction(entry.kind, resists);
            }
        }
    }
    for (std::int32_t s = 0; s < kSkillsEquipSlots; ++s) {
        if (skillsSlotFilled(items[s])) items[s].collectAttributesAndResists(attributes, resists);
    }
    // Converted last, because merging works on attribute numbers. Each merged attribute gives one
    // index, so the same attribute merged from a skill and an item is not converted twice.
    for (const std::int32_t attribute : attributes) list.push_back(turnEffectIndex(attribute));
}

}  // namespace vantor
