// The status look-ups and the three tables an added status reads: icon groups, turns and
// parameter modifiers.
#include <algorithm>
#include <limits>

#include "battle/btl_status_list.h"
#include "battle/chara/btl_chara.h"

namespace stables {
namespace {

constexpr std::int32_t kEffectDuration = 156;  // the turns of the bad statuses
constexpr std::int32_t kStatusDuration = 45;   // overrides those turns while it lasts

// Modifier entries by parameter number.
constexpr std::int32_t kModLevel = 0;
constexpr std::int32_t kModAttack = 8;
constexpr std::int32_t kModDefence = 9;
constexpr std::int32_t kModSpeed = 10;
constexpr std::int32_t kModRateLow = 11;
constexpr std::int32_t kModRateHigh = 12;
constexpr std::int32_t kModFurther = 14;
constexpr std::int32_t kModEvasion = 19;

// Both ends belong to the range.
bool within(std::int32_t v, std::int32_t low, std::int32_t high) { return v >= low && v <= high; }

// Narrows a 64-bit result without wrapping: 2,000,000,000 * 3 becomes 2,147,483,647, not a
// negative number.
std::int32_t saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Walks from the oldest record and stops at the first match. A given index is written on both
// paths, so a miss leaves -1 and no stale position. The record still belongs to the list, and the
// pointer must not be kept past its removal.
const BtlStatus* firstOf(const BtlStatusList& list, std::int32_t kind, std::int32_t* index) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const BtlStatus* r = list.at(i);
        if (r->kind == kind) {
            if (index != nullptr) *index = static_cast<std::int32_t>(i);
            return r;
        }
    }
    if (index != nullptr) *index = -1;
    return nullptr;
}

}  // namespace
}  // namespace stables

bool hasStatus(const BtlStatusList& list, std::int32_t kind) {
    return stables::firstOf(list, kind, nullptr) != nullptr;
}

// 0 can mean no record or a record whose value truncates to 0; the index or hasStatus() tells them
// apart.
std::int32_t statusValue(const BtlStatusList& list, std::int32_t kind, std::int32_t* index) {
    const BtlStatus* r = stables::firstOf(list, kind, index);
    return r != nullptr ? r->intValue() : 0;
}

std::int32_t statusCount(const BtlStatusList& list, std::int32_t kind, std::int32_t* index) {
    const BtlStatus* r = stables::firstOf(list, kind, index);
    return r != nullptr ? r->step : 0;
}

// The group also decides what a new status replaces, so putting two kinds in one group makes them
// exclude each other.
std::int32_t statusIconOf(std::int32_t kind) {
    if (kind == 0 || kind == 1) return 11;
    if (stables::within(kind, 30, 32)) return 10;
    // The raised and the lowered kind of a parameter share a group; group 4 is nobody's.
    if (stables::within(kind, 33, 41) || stables::within(kind, 65, 73)) {
        // Both ranges hold nine kinds in the same order, so 36 and 68 both give offset 3 and group
        // 3. From offset 4 on the group is one higher: 37 gives 5, and 41 and 73 give 9.
        const std::int32_t offset = kind >= 65 ? kind - 65 : kind - 33;
        return offset < 4 ? offset : offset + 1;
    }
    if (kind == 42) return 13;
    if (kind == 45 || kind == 46) return 12;
    if (kind == 75) return 14;
    return -1;
}

// The first matching range decides. givenTurns counts only for the kinds that return it; the
// others ignore it.
std::int32_t statusTurnsOf(const BtlChara& chara, std::int32_t kind, std::int32_t givenTurns) {
    if (kind > 115) return 0;
    // The gaps between these ranges matter: 84, for one, falls through to the limitless result at
    // the end.
    if (kind == 2 || kind == 16 || stables::within(kind, 33, 41) || kind == 43 ||
        stables::within(kind, 47, 56) || stables::within(kind, 65, 73) ||
        stables::within(kind, 81, 83) || stables::within(kind, 85, 88) ||
        stables::within(kind, 94, 97))
        return 5;
    if (stables::within(kind, 17, 25)) {
        // The status is asked before the effect, so it wins when both are there: with 9 from the
        // status and 3 from the effect the result is 9. With neither it is 5.
        if (chara.hasStatusKind(stables::kStatusDuration))
            return chara.statusValue(stables::kStatusDuration);
        return chara.hasAct(stables::kEffectDuration) ? chara.actValue(stables::kEffectDuration, 0)
                                                      : 5;
    }
    if (kind == 3 || stables::within(kind, 5, 7) || kind == 14 || kind == 15 || kind == 44 ||
        stables::within(kind, 60, 63))
        return givenTurns;
    if (kind == 64) return 0;
    // Any kind not named above lasts until something removes it, so a new limited kind needs its
    // place in a range.
    return -1;
}

// Writes only the entries the kind changes and assigns instead of adding, so the caller passes an
// array already set to 0.
void statusModifiersOf(const BtlChara& chara, std::int32_t kind, std::int32_t value,
                       std::int32_t modifiers[BtlStatus::kModifierCount]) {
    // Multiplies in 64 bits before dividing, and the division drops the fraction towards 0: 7 % of
    // 50 gives 3.
    auto percentOf = [&](std::int32_t param) {
        return std::int64_t{value} * chara.getParam(param) / 100;
    };
    // A buff moves its parameter by its percent, and by at least its value.
    auto scaled = [&](std::int32_t param) {
        // The sign picks the comparison, so the larger move wins in either direction: 10 on
        // defence 200 gives 20, and -50 on speed 30 gives -50 rather than -15.
        const std::int64_t m = percentOf(param);
        return stables::saturate(value >= 0 ? std::max<std::int64_t>(m, value)
                                            : std::min<std::int64_t>(m, value));
    };
    switch (kind) {
        case 25:
            // A positive value lowers the three parameters here, by the bare percent without the
            // minimum that buffs have: 10 on speed 30 gives -3.
            for (std::int32_t p : {stables::kModAttack, stables::kModDefence, stables::kModSpeed})
                modifiers[p] = stables::saturate(-percentOf(p));
            break;
        case 33:
        case 65:
        case 85:
        case 94:
            // The value goes to the level as it is and threefold to attack and speed; defence is
            // left alone. A drain uses the same path with a negative value: -1 gives -3.
            modifiers[stables::kModLevel] = value;
            modifiers[stables::kModAttack] = stables::saturate(std::int64_t{value} * 3);
            modifiers[stables::kModSpeed] = stables::saturate(std::int64_t{value} * 3);
            break;
        case 34:
        case 66:
        case 86:
        case 95:
            modifiers[stables::kModAttack] = scaled(stables::kModAttack);
            break;
        case 35:
        case 67:
        case 87:
        case 96:
            modifiers[stables::kModDefence] = scaled(stables::kModDefence);
            break;
        case 36:
        case 68:
        case 88:
        case 97:
            modifiers[stables::kModSpeed] = scaled(stables::kModSpeed);
            break;
        case 44:
            modifiers[stables::kModEvasion] = value;
            break;
        case 57:
        case 106:
            // A flat amount, the same for all three whatever their size: 4 adds 4 to each.
            for (std::int32_t p : {stables::kModAttack, stables::kModDefence, stables::kModSpeed})
                modifiers[p] = value;
            break;
        case 58:
            modifiers[stables::kModFurther] = value;
            break;
        case 60:
            modifiers[stables::kModRateLow] = value;
            modifiers[stables::kModRateHigh] = value;
            break;
        default:
            break;
    }
}
