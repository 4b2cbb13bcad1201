// Use-effect records, attribute and resistance lists, use targets and the equipment parameters
// of an item, and the small fixed tables of effect actions behind them.
#include "data/items/item_use_effects.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "app/memory/random.h"
#include "data/items/item_builtin_tables.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_numbers.h"
#include "data/items/item_queries.h"
#include "data/items/item_records.h"
#include "data/items/item_values.h"
#include "data/kinds/trait_kinds.h"
#include "data/kinds/attack_attributes.h"
#include "data/kinds/effect_kind_table.h"

namespace vantor {

namespace {

// Effect actions (ACT_ tags).

// Trait sub-entry kinds (ITEM_SUB_ tags).
constexpr std::int32_t kUseSubGrantEffect = 7;        // ITEM_SUB_BTL_ADD_USEEFFECT
// The same kind serves attack and defence: collectAttributes passes the entry's maximum to
// addAttackAttribute, while collectItemDefences passes it to mergeResistance.
constexpr std::int32_t kUseSubDefenceAttribute = 17;  // ITEM_SUB_ADD_ATT_D_RESIST
// In equipParam this kind adds a percentage of the caller's percentBase instead of a flat amount.
constexpr std::int32_t kUseSubEvolveStatus = 36;      // ITEM_SUB_EVOLVE_STATUS
// One trait of this kind changes two results: buildUseEffects forces attribute 3 on the item's own
// effects, and collectAttributes reports attribute 3 alone.
constexpr std::int32_t kUseSubBlessing = 39;          // ITEM_SUB_CHANGE_ATT_BLESSING

constexpr std::int32_t kUseBlessingAttribute = 3;
// Only items of this use type start equipParam from their static values; other items start from 0
// but still get bonus, effect and trait amounts.
constexpr std::int32_t kUseEquipmentUseType = 2;
// Must equal the number of rows in makeEquipParamTable: equipParamActions checks the parameter
// against this constant and then indexes the table without another check.
constexpr std::int32_t kUseParameterCount = 35;

// Quality-scaled actions as inclusive ranges.
constexpr std::pair<std::int32_t, std::int32_t> kUseQualityScaledRanges[] = {
    {2, 4},     {6, 6},     {10, 10},   {23, 30},   {33, 42},   {55, 67},   {69, 69},
    {87, 89},   {91, 91},   {95, 95},   {103, 103}, {108, 108}, {128, 129}, {134, 135},
    {137, 140}, {143, 144}, {160, 161}, {171, 174}, {176, 181}, {185, 185}, {196, 197},
    {236, 236}, {241, 241}, {276, 277}, {283, 286}, {309, 310}, {318, 318},
};

// Auto-resist actions and their resistance indices.
constexpr std::pair<std::int32_t, std::int32_t> kUseAutoResists[] = {
    {148, 18}, {149, 19}, {150, 20}, {151, 21}, {152, 22}, {157, 23},
};

// Both ends are inclusive, so actions 20 to 34 give the 15 indices 0 to 14.
constexpr std::int32_t kUseFirstTurnEffect = 20;
constexpr std::int32_t kUseLastTurnEffect = 34;

using EquipParamTable = std::vector<std::vector<std::int32_t>>;

// A row's position is its parameter number, so the empty rows must stay to keep later rows in
// place. An action may sit in several rows: one effect of action 164 or 196 feeds parameters 3, 4
// and 5 alike.
EquipParamTable makeEquipParamTable() {
    return {
        {171},            // 0 HP
        {172},            // 1 MP
        {173},            // 2 LP
        {174, 164, 196},  // 3 ATK
        {175, 164, 196},  // 4 DEF
        {176, 164, 196},  // 5 SPD
        {288},            // 6 damage min
        {288},            // 7 damage max
        {128},            // 8
        {},               // 9
        {129},            // 10
        {139},            // 11
        {},               // 12
        {},               // 13
        {124},            // 14
        {185},            // 15
        {138},            // 16
        {},               // 17
        {},               // 18
        {},               // 19
        {},               // 20
        {144},            // 21
        {140},            // 22
        {33},             // 23..30 bad statuses
        {34},
        {35},
        {36},
        {37},
        {39},
        {40},
        {41},
        {310},       // 31
        {181},       // 32
        {180},       // 33
        {246, 179},  // 34
    };
}

// Serialises building and releasing the table. Readers that find the pointer set never take it.
std::mutex g_equipParamLock;
std::atomic<const EquipParamTable*> g_equipParamTable{nullptr};

// Built on first use; released with the game data.
const EquipParamTable& useEquipParamTable() {
    // Fast path without the lock; the acquire load pairs with the release store below, so a thread
    // that sees the pointer also sees the filled rows.
    if (const EquipParamTable* table = g_equipParamTable.load(std::memory_order_acquire))
        return *table;
    std::lock_guard<std::mutex> guard(g_equipParamLock);
    // Checked again under the lock because another thread may have built the table between the
    // first load and the locking. Relaxed order is enough here, since the mutex already orders the
    // builders.
    const EquipParamTable* table = g_equipParamTable.load(std::memory_order_relaxed);
    if (table == nullptr) {
        table = new EquipParamTable(makeEquipParamTable());
        // Stored only once the table is complete, as readers on the fast path use it at once.
        g_equipParamTable.store(table, std::memory_order_release);
    }
    // The reference holds until releaseItemUseTables runs, so callers should use it straight away
    // and not keep it.
    return *table;
}

// Truncates toward zero; NaN gives 0 and values past the 32-bit range saturate.
std::int32_t useTruncate(float x) {
    // NaN has to be caught first: it fails both comparisons below and would reach the cast, which
    // is undefined for it.
    if (std::isnan(x)) return 0;
    // The bound is written as 2^31 because a float holds that exactly but cannot hold INT_MAX;
    // everything below it fits the cast.
    if (x >= 2147483648.0f) return INT_MAX;
    if (x <= -2147483648.0f) return INT_MIN;
    return static_cast<std::int32_t>(x);
}

// Callers add up in 64 bits and narrow once here, so a large sum ends at the 32-bit limit instead
// of wrapping.
std::int32_t useClamp(std::int64_t x) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(x, INT_MIN, INT_MAX));
}

// Both -1 and -2 mark a slot without a trait. Each loop over traits in this file asks this before
// looking the trait up.
bool useTraitSet(std::int16_t trait) { return trait != -1 && trait != -2; }

// Sub-entry 0..1 of a trait as (kind, min, max); kind -1 for none.
struct UseSubEntry {
    std::int32_t kind = -1;
    std::int32_t min = 0;
    std::int32_t max = 0;
};

// Any n other than 0 reads the second sub-entry; callers loop over 0 and 1.
UseSubEntry useSubEntry(const ItemTraitRecord& trait, std::int32_t n) {
    if (n == 0) return {trait.PotBase, trait.min, trait.max};
    return {trait.PotBase2, trait.min2, trait.max2};
}

// Records of the effect's entries with a non-negative action; a forced attribute of -1 keeps
// the entry's.
void appendEffectRecords(std::int32_t effect, std::int32_t strength, std::int32_t attribute,
                         std::vector<UseEffectRecord>& list) {
    const ItemEffectRecord* record = ItemData::getEffect(effect);
    if (record == nullptr) return;
    for (std::int32_t n = 0; n < 2; ++n) {
        const ItemEffectEntry entry = record->line(n);
        // Lines are skipped one by one, so an effect whose first line is absent still yields its
        // second.
        if (entry.kind < 0) continue;
        list.push_back(useEffectRecordOf(entry, strength));
        // Written after the record is built, so a forced attribute also replaces an entry's own
        // -1.
        if (attribute != -1) list.back().attribute = attribute;
    }
}

// The effect's contribution to the parameter before quality: the mode-0 values of its entries
// in the parameter's action list, mode 1 for the damage bonus of the maximum.
std::int64_t effectParamSum(std::int32_t effect, std::int32_t parameter) {
    const ItemEffectRecord* record = ItemData::getEffect(effect);
    if (record == nullptr) return 0;
    // The list is empty for a parameter that no action feeds, and the sum then stays 0.
    const std::vector<std::int32_t>& actions = equipParamActions(parameter);
    std::int64_t sum = 0;
    for (std::int32_t n = 0; n < 2; ++n) {
        const ItemEffectEntry entry = record->line(n);
        if (entry.kind < 0) continue;
        if (std::find(actions.begin(), actions.end(), entry.kind) == actions.end()) continue;
        // Damage bonus is listed under both parameter 6 and parameter 7, and the mode separates
        // them: with ranges 7..7 and 9..9, parameter 6 gets 7 and parameter 7 gets 9.
        const std::int32_t mode =
            entry.kind == item_numbers::kActDamageBonus && parameter == 7 ? 1 : 0;
        // The value is rolled on each call, so two reads of the same item can differ when the
        // bounds do.
        sum += entry.rollValue(mode);
    }
    return sum;
}

// Appends the entry's attribute while the list holds fewer than two, and an added attack
// attribute.
void collectEffectAttributes(std::int32_t effect, std::vector<std::int32_t>& list) {
    const ItemEffectRecord* record = ItemData::getEffect(effect);
    if (record == nullptr) return;
    for (std::int32_t n = 0; n < 2; ++n) {
        const ItemEffectEntry entry = record->line(n);
        if (entry.kind < 0) continue;
        // The limit looks at the whole list, including what the caller or earlier effects put
        // there. With 9 already held, an effect of attribute 6 fills it to {9, 6} and later entry
        // attributes are dropped. The added attack attribute on the next line is not bound by this
        // limit.
        if (entry.attribute != -1 && list.size() < 2) list.push_back(entry.attribute);
        if (entry.kind == item_numbers::kActAddAttribute) addAttackAttribute(entry.max, list);
    }
}

// Defence attributes of the effect's added-attribute entries; other actions to the resist list
// when one is given.
void collectEffectDefences(std::int32_t effect, std::vector<std::int32_t>& attributes,
                           std::vector<std::int32_t>* resists) {
    const ItemEffectRecord* record = ItemData::getEffect(effect);
    if (record == nullptr) return;
    for (std::int32_t n = 0; n < 2; ++n) {
        const ItemEffectEntry entry = record->line(n);
        // There is no test for an absent line here: its kind of -1 falls through to
        // addResistAction, which ignores any action without a resistance index.
        if (entry.kind == item_numbers::kActAddAttribute) {
            mergeResistance(entry.max, attributes);
        } else if (resists != nullptr) {
            addResistAction(entry.kind, *resists);
        }
    }
}

// Over the item's effects, the effects its kind-7 sub-entries name and its kind-17 sub-entries:
// defence attributes merged into the list, the other actions into the resist list when given.
void collectItemDefences(const ItemInstance& item, std::vector<std::int32_t>& attributes,
                         std::vector<std::int32_t>* resists) {
    // Held effects go first, then traits in slot order. The order matters because mergeResistance
    // works against what the list already holds.
    for (const std::int16_t held : item.effects) {
        if (held >= 0) collectEffectDefences(held, attributes, resists);
    }
    for (const std::int16_t trait : item.traits) {
        if (!useTraitSet(trait)) continue;
        const ItemTraitRecord* record = ItemData::getTrait(trait);
        if (record == nullptr) continue;
        for (std::int32_t n = 0; n < 2; ++n) {
            const UseSubEntry sub = useSubEntry(*record, n);
            if (sub.kind == kUseSubGrantEffect) {
                // The granted effect's number is taken from the sub-entry's maximum here and in
                // collectAttributes, whereas equipParam takes it from the minimum.
                collectEffectDefences(sub.max, attributes, resists);
            } else if (sub.kind == kUseSubDefenceAttribute) {
                mergeResistance(sub.max, attributes);
            }
        }
    }
}

}  // namespace

// Scans the inclusive ranges in turn. Gaps are meaningful: 174 and 176 scale, but 175 lies between
// two ranges and does not.
bool isQualityScaledEffectKind(std::int32_t action) {
    for (const auto& [low, high] : kUseQualityScaledRanges) {
        if (action >= low && action <= high) return true;
    }
    return false;
}

const std::vector<std::int32_t>& equipParamActions(std::int32_t parameter) {
    // A static empty list lets the function return a reference for out-of-range parameters too,
    // and it is not affected by releaseItemUseTables.
    static const std::vector<std::int32_t> none;
    if (parameter < 0 || parameter >= kUseParameterCount) return none;
    return useEquipParamTable()[static_cast<std::size_t>(parameter)];
}

void addResistAction(std::int32_t action, std::vector<std::int32_t>& list) {
    // Filters out everything but the auto-resist actions, so callers can pass any entry's kind, -1
    // included. With the duplicate check below, a list filled only through here keeps each action
    // once, in order of first appearance.
    if (autoResistIndex(action) < 0) return;
    if (std::find(list.begin(), list.end(), action) != list.end()) return;
    list.push_back(action);
}

std::int32_t autoResistIndex(std::int32_t action) {
    for (const auto& [resist, index] : kUseAutoResists) {
        if (resist == action) return index;
    }
    return -1;
}

std::int32_t turnEffectIndex(std::int32_t action) {
    if (action < kUseFirstTurnEffect || action > kUseLastTurnEffect) return -1;
    return action - kUseFirstTurnEffect;
}

// Appends to the list in a fixed order: the item's own effects by slot, then effects granted by
// traits. It then scales the new records by quality and tops up a short list with a default
// record. Existing records are left as they are.
void ItemInstance::buildUseEffects(std::vector<UseEffectRecord>& list, std::int32_t variant) const {
    // Remembers where this call's records begin, which the scaling loop needs to leave the
    // caller's records alone.
    const std::size_t first = list.size();
    const float factor = qualityFactor(quality);
    // The strength is the quality factor in percent: a factor of 1.25 gives 125.
    const std::int32_t strength = useTruncate(factor * 100.0f);

    if (const ItemEffectReplacementRow* row = itemEffectReplacement(itemId, variant)) {
        for (std::int32_t i = 0; i < 4; ++i) {
            const std::int32_t held = effects[i];
            if (held < 0) continue;
            // A row with replaced == -1 swaps whatever the first slot holds; otherwise every slot
            // holding the named effect is swapped. Empty slots were skipped just before, so a row
            // never fills an empty first slot.
            const bool replaced = (i == 0 && row->replaced == -1) || held == row->replaced;
            appendEffectRecords(replaced ? row->effect : held, strength, -1, list);
        }
    } else {
        // The blessing is looked up only when no replacement row applies, so with a row each
        // record keeps its entry's attribute.
        const std::int32_t attribute = hasTraitAction(kUseSubBlessing) ? kUseBlessingAttribute : -1;
        for (const std::int16_t held : effects) {
            if (held >= 0) appendEffectRecords(held, strength, attribute, list);
        }
    }
    for (const std::int16_t trait : traits) {
        if (!useTraitSet(trait)) continue;
        for (std::int32_t n = 0; n < 2; ++n) {
            if (!ItemData::traitHasParam(trait, kUseSubGrantEffect, n)) continue;
            // Granted effects carry the item's strength and are scaled below like its own, but
            // they are never given the blessing attribute.
            appendEffectRecords(traitGrantedEffect(trait, n), strength, -1, list);
        }
    }
    // Only the records this call made: the caller's are scaled already.
    for (std::size_t i = first; i < list.size(); ++i) {
        UseEffectRecord& record = list[i];
        if (!isQualityScaledEffectKind(record.action)) continue;
        // Only the first range is scaled, and truncation is toward zero: at 1.25, 10 becomes 12
        // and -10 becomes -12.
        record.min = useTruncate(static_cast<float>(record.min) * factor);
        record.max = useTruncate(static_cast<float>(record.max) * factor);
        // Keeps min <= max for scaled records. The bounds can arrive reversed (20..10 at 1.25
        // gives 25 and 12, stored as 12..25), and a negative factor reverses an ordered pair.
        if (record.max < record.min) std::swap(record.min, record.max);
    }
    // Adds at most one default record, so an empty list ends with one and a list of one ends with
    // two. Records the caller had count toward the two.
    if (list.size() < 2) list.emplace_back();
}

// Leaves out1 and out2 untouched when no record matches, so the caller must set them beforehand.
// When several records match, the last one in buildUseEffects order wins.
void ItemInstance::readUseParam(std::int32_t action, std::int32_t& out1, std::int32_t& out2) const {
    // The default records carry action -1; asking for it reads nothing.
    if (action < 0) return;
    std::vector<UseEffectRecord> records;
    // Reading through the full record list means granted effects count and the first range is
    // already scaled by quality. Variant 0 is used throughout.
    buildUseEffects(records, 0);
    for (const UseEffectRecord& record : records) {
        if (record.action != action) continue;
        switch (action) {
            case item_numbers::kActParamProportion:
            case item_numbers::kActParamSpecialised:
                out1 = record.min;
                out2 = record.min2;
                break;
            case item_numbers::kActChangeHpMp:
            case item_numbers::kActLevelProportion:
                // These actions write only the first output; out2 keeps the caller's value.
                out1 = record.min;
                break;
            case item_numbers::kActParamBalanced:
                // The record's numbers are ignored for this action; 1 just reports that such a
                // record exists.
                out1 = 1;
                break;
            default:
                // Both ranges are rolled anew for each matching record, so earlier rolls are
                // overwritten but still drawn.
                out1 = randomIntRange(record.min, record.max);
                out2 = randomIntRange(record.min2, record.max2);
                break;
        }
    }
}

// Adds in layers: static value and held effects are scaled by quality, then the strengthening
// bonus and the trait amounts are added unscaled. Returns 0 for a parameter outside 0..34.
std::int32_t ItemInstance::equipParam(std::int32_t parameter, std::int32_t percentBase) const {
    if (parameter < 0 || parameter >= kUseParameterCount) return 0;
    std::int64_t base = 0;
    if (parameter <= 7 && ItemData::getItemUseType(itemId) == kUseEquipmentUseType) {
        base = ItemData::getItemParam(itemId, parameter);
    }
    for (const std::int16_t held : effects) {
        if (held >= 0) base += effectParamSum(held, parameter);
    }
    // The sum is scaled and truncated once, not part by part: 100 static plus 8 from an effect at
    // 1.25 gives 135.
    std::int64_t result = useTruncate(static_cast<float>(useClamp(base)) * qualityFactor(quality));
    // Parameters 6 and 7, the damage bounds, share the bonus at index 6.
    if (parameter <= 7) result += strengthenBonus[std::min(parameter, 6)];

    std::vector<std::int32_t> kinds;
    traitKindsForParam(parameter, kinds);
    for (const std::int16_t trait : traits) {
        if (!useTraitSet(trait)) continue;
        const ItemTraitRecord* record = ItemData::getTrait(trait);
        if (record == nullptr) continue;
        // Each listed kind is compared with both sub-entries, so a trait can add twice when both
        // are of a listed kind.
        for (const std::int32_t kind : kinds) {
            for (std::int32_t n = 0; n < 2; ++n) {
                const UseSubEntry sub = useSubEntry(*record, n);
                if (sub.kind != kind) continue;
                if (kind == kUseSubGrantEffect) {
                    result += effectParamSum(sub.min, parameter);
                } else if (kind == kUseSubEvolveStatus) {
                    // Multiplies in 64 bits before dividing, and each sub-entry truncates by
                    // itself: with a base of 300, entries of 4 and 6 give 12 + 18 = 30.
                    result += static_cast<std::int64_t>(percentBase) *
                              randomIntRange(sub.min, sub.max) / 100;
                } else {
                    result += randomIntRange(sub.min, sub.max);
                }
            }
        }
    }
    return useClamp(result);
}

void ItemInstance::getTargetSpec(std::int32_t out[2], std::int32_t& count,
                                 std::int32_t variant) const {
    out[0] = recipeValue3OfItem(itemId);
    std::int32_t range = itemEffectReplacementRange(itemId, variant);
    // The range comes from the first source that applies: a change-range effect, then the
    // replacement row for this variant, then the recipe. A negative row range means there is none
    // to use.
    if (hasEffectAction(item_numbers::kActItemChangeRange)) {
        range = sumEffectParam(item_numbers::kActItemChangeRange, 0);
    } else if (range < 0) {
        range = recipeValue4OfItem(itemId);
    }
    out[1] = range;
    count = 2;
}

void ItemInstance::applyEffectsTo(ActionValueMap& map, std::int32_t action) const {
    // Absent lines have a negative kind, so a negative action would match them.
    if (action < 0) return;
    const auto applyEffect = [&map, action](std::int32_t effect) {
        const ItemEffectRecord* record = ItemData::getEffect(effect);
        if (record == nullptr) return;
        for (std::int32_t n = 0; n < 2; ++n) {
            const ItemEffectEntry entry = record->line(n);
            if (entry.kind != action) continue;
            const std::int32_t key = entry.rollValue(0);
            // Indexing creates a missing key at 0 before the addition, so a matching entry leaves
            // its key in the map even when it adds 0.
            std::int32_t& value = map[key];
            // The first range picks the key and the second the amount: an entry 2..2, 10..10 adds
            // 10 under key 2. Sums stop at the 32-bit limits.
            value = useClamp(static_cast<std::int64_t>(value) + entry.rollValue(1));
        }
    };
    for (const std::int16_t held : effects) {
        if (held >= 0) applyEffect(held);
    }
    for (const std::int16_t trait : traits) {
        if (!useTraitSet(trait)) continue;
        for (std::int32_t n = 0; n < 2; ++n) {
            if (!ItemData::traitHasParam(trait, kUseSubGrantEffect, n)) continue;
            applyEffect(traitGrantedEffect(trait, n));
        }
    }
}

void ItemInstance::collectAttributes(std::vector<std::int32_t>& list) const {
    if (hasTraitAction(kUseSubBlessing)) {
        // Appended without looking at what the list holds, and the return skips every effect and
        // trait attribute.
        list.push_back(kUseBlessingAttribute);
        return;
    }
    for (const std::int16_t held : effects) {
        if (held >= 0) collectEffectAttributes(held, list);
    }
    for (const std::int16_t trait : traits) {
        if (!useTraitSet(trait)) continue;
        const ItemTraitRecord* record = ItemData::getTrait(trait);
        if (record == nullptr) continue;
        for (std::int32_t n = 0; n < 2; ++n) {
            const UseSubEntry sub = useSubEntry(*record, n);
            if (sub.kind == kUseSubGrantEffect) {
                collectEffectAttributes(sub.max, list);
            } else if (sub.kind == kUseSubDefenceAttribute) {
                // Not subject to the two-attribute limit on entry attributes, so the list can grow
                // past two.
                addAttackAttribute(sub.max, list);
            }
        }
    }
}

void ItemInstance::collectDefenceAttributes(std::vector<std::int32_t>& list) const {
    // Without a resist list, actions other than the added attribute are dropped.
    collectItemDefences(*this, list, nullptr);
}

void ItemInstance::collectAttributesAndResists(std::vector<std::int32_t>& attributes,
                                               std::vector<std::int32_t>& resists) const {
    collectItemDefences(*this, attributes, &resists);
}

void ItemInstance::collectGrantedEffects(std::vector<UseEffectRecord>& list) const {
    for (const std::int16_t trait : traits) {
        if (!useTraitSet(trait)) continue;
        for (std::int32_t n = 0; n < 2; ++n) {
            if (!ItemData::traitHasParam(trait, kUseSubGrantEffect, n)) continue;
            // Strength 0 and no quality scaling: these are the bare entries, and no default record
            // is added when nothing is granted.
            appendEffectRecords(traitGrantedEffect(trait, n), 0, -1, list);
        }
    }
}

UseEffectRecord useEffectRecordOf(const ItemEffectEntry& entry, std::int32_t strength) {
    // Starts from a default record, so the battle's fields keep their initial values, such as
    // hitResult -1 and rate 1.0.
    UseEffectRecord record;
    record.action = entry.kind;
    record.attribute = entry.attribute;
    record.min = entry.min;
    record.max = entry.max;
    record.min2 = entry.min2;
    record.max2 = entry.max2;
    record.strength = strength;
    return record;
}

void releaseItemUseTables() {
    std::lock_guard<std::mutex> guard(g_equipParamLock);
    // The pointer is cleared before the table is deleted, so the next use builds a new one;
    // deleting null when none was built does nothing. No other thread may still be reading a list
    // from equipParamActions, since the lock does not cover such readers.
    delete g_equipParamTable.exchange(nullptr, std::memory_order_acq_rel);
}

}  // namespace vantor
