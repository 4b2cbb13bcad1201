// The plain records and sums an item's effects and traits become when it is used or equipped:
// the 68-byte use-effect record, quality scaling, the action lists of the 35 party parameters,
// resistance and turn-effect tables (the ItemInstance members are declared with the record).
// Pure except where values are rolled in their ranges.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace vantor {

// One use effect: words 0..5 from an effect entry, the strength, and the working words the battle
// fills for each hit: the hit result (-1 before any check, 0 hits, 1 avoided, 2 the status-3 roll
// succeeded), the four working bounds, the rate, a reserved byte, the side (-1 any, else the one
// character kind it reaches), the bias and the spread percents.
struct UseEffectRecord {
    std::int32_t action = -1;
    std::int32_t attribute = -1;
    std::int32_t min = 0, max = 0;    // first range
    std::int32_t min2 = 0, max2 = 0;  // second range
    std::int32_t strength = 0;
    std::int32_t hitResult = -1;
    std::int32_t curMin = 0, curMax = 0, curMin2 = 0, curMax2 = 0;
    float rate = 1.0f;
    std::int32_t reserved2 = 0;
    std::int32_t side = -1;
    std::int32_t bias = 0, spread = 0;
};
static_assert(sizeof(UseEffectRecord) == 68);

struct ItemEffectEntry;

// A record with words 0..5 from the entry, the strength, and the battle's words at their
// defaults.
UseEffectRecord useEffectRecordOf(const ItemEffectEntry& entry, std::int32_t strength);

// Keyed sums (ordered map of int32 to int32) that applyEffectsTo and the skill maps fill.
using ActionValueMap = std::map<std::int32_t, std::int32_t>;

// Whether the action's first range scales with the item's quality.
bool isQualityScaledEffectKind(std::int32_t action);
// The effect actions that feed party parameter 0..34 (empty outside).
const std::vector<std::int32_t>& equipParamActions(std::int32_t parameter);
// Appends the action when it is one of the six auto-resist actions and not yet in the list.
void addResistAction(std::int32_t action, std::vector<std::int32_t>& list);
// The auto-resist action's resistance index (18..23); -1 for another action.
std::int32_t autoResistIndex(std::int32_t action);
// The status index 0..14 of turn-effect actions 20..34; -1 for another action.
std::int32_t turnEffectIndex(std::int32_t action);

// Frees the tables built on first use (at the release of the game data); the next use builds
// them again.
void releaseItemUseTables();

}  // namespace vantor
