// A party member's final stats: base and bonus, doll-making values, balance or specialisation,
// equipment, the player character's bonuses, passive skills, converts, proportions, the HP/MP
// exchange and the clamps. Sums are worked in 64 bits and held in the 32-bit range after each
// step, so no input can overflow them.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_numbers.h"
#include "data/items/item_records.h"
#include "data/items/item_use_effects.h"
#include "data/party/party_data.h"
#include "data/party/party_member.h"
#include "data/party/party_services.h"
#include "data/tables/skill_data.h"
#include "data/kinds/effect_kind_table.h"
#include "system/lock/spin_lock.h"

namespace vantor {
namespace {

// Effect actions the recalculation reads.
constexpr std::int32_t kRecalcConvertKinds = 3;  // attack, defence, speed converts

// These are stat numbers, indexes into the working block. The parameter words lie 3, 38 and 73
// higher for base, bonus and final.
constexpr std::int32_t kRecalcHp = 0;
constexpr std::int32_t kRecalcMp = 1;
constexpr std::int32_t kRecalcAtk = 3;
constexpr std::int32_t kRecalcDef = 4;
constexpr std::int32_t kRecalcSpd = 5;
constexpr std::int32_t kRecalcDmgMin = 6;
constexpr std::int32_t kRecalcDmgMax = 7;
// The order counts: balance, specialisation and the HP/MP exchange stop at the first accessory
// that decides, so slot 2 goes before slot 3.
constexpr std::int32_t kRecalcAccessories[] = {2, 3};

// Final-stat bounds (maximum, minimum) of stats 0..34.
constexpr std::int32_t recalcStatMax(std::int32_t p) {
    // Stat 29 has to be tested here, before the p <= 30 line would give it 100. Stats 31..34 have
    // 0 for both bounds and so always end at 0.
    if (p <= 10 || p == 29) return 999;
    if (p <= 30) return 100;
    return 0;
}
constexpr std::int32_t recalcStatMin(std::int32_t p) {
    if (p <= 5) return 1;
    if (p <= 10 || p == 29) return -999;
    if (p <= 30) return -100;
    return 0;
}

std::int64_t recalcHold(std::int64_t v) {
    return std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max());
}

// a% of x, truncated toward zero (both in the 32-bit range, so the product fits).
std::int64_t recalcPercent(std::int64_t x, std::int64_t a) { return recalcHold(x * a / 100); }

bool recalcFilled(const ItemInstance& item) { return item.itemId >= 0; }

bool recalcListHas(const std::vector<std::int32_t>& list, std::int32_t action) {
    return std::find(list.begin(), list.end(), action) != list.end();
}

// The working final block, and parameter words read through it while it is being formed.
struct RecalcWork {
    // Points at the member's live words, while fin gathers results apart from them. The old final
    // block is therefore never read, and the new one is written only once everything is worked
    // out.
    const std::int32_t* params;
    std::array<std::int64_t, kPartyStats> fin{};

    std::int64_t base(std::int32_t p) const { return params[partyBaseParam(p)]; }
    // p must lie in 0..34, as the array access is unchecked.
    void add(std::int32_t p, std::int64_t v) {
        fin[static_cast<std::size_t>(p)] = recalcHold(fin[static_cast<std::size_t>(p)] + v);
    }
    std::int64_t& at(std::int32_t p) { return fin[static_cast<std::size_t>(p)]; }
    // Parameter word n; the final block as formed so far; 0 outside 0..107.
    std::int64_t param(std::int64_t n) const {
        if (n < 0 || n >= kPartyParams) return 0;
        // Word 76, for example, reads working stat 3 with all that earlier steps have added, so
        // the answer depends on when it is asked. Lower words, current HP included, come straight
        // from the member.
        if (n >= partyFinalParam(0)) return fin[static_cast<std::size_t>(n - partyFinalParam(0))];
        return params[n];
    }
};

// The item's two values of the action; both 0 for an empty slot or an absent action.
void recalcRead(const ItemInstance& item, std::int32_t action, std::int32_t& v1, std::int32_t& v2) {
    v1 = 0;
    v2 = 0;
    if (recalcFilled(item)) item.readUseParam(action, v1, v2);
}

// Balance: true when an accessory balances ATK, DEF and SPD.
bool recalcBalance(const ItemInstance* items, RecalcWork& work) {
    for (const std::int32_t s : kRecalcAccessories) {
        std::int32_t first = 0;
        std::int32_t second = 0;
        recalcRead(items[s], item_numbers::kActParamBalanced, first, second);
        if (first == 0 && second == 0) continue;
        // A non-positive first value ends the search without looking at the other accessory, and
        // the false result lets specialisation run.
        if (first <= 0) return false;
        // Integer division drops the remainder: 50, 30 and 41 sum to 121, and all three become 40.
        const std::int64_t mean =
            (work.at(kRecalcAtk) + work.at(kRecalcDef) + work.at(kRecalcSpd)) / 3;
        work.at(kRecalcAtk) = mean;
        work.at(kRecalcDef) = mean;
        work.at(kRecalcSpd) = mean;
        return true;
    }
    return false;
}

// Specialisation: the first qualifying accessory moves shares of two stats into the third.
void recalcSpecialise(const ItemInstance* items, RecalcWork& work) {
    for (const std::int32_t s : kRecalcAccessories) {
        std::int32_t target = 0;
        std::int32_t percent = 0;
        recalcRead(items[s], item_numbers::kActParamSpecialised, target, percent);
        if (target == 0 && percent == 0) continue;
        // Like an unknown target below, this ends the search; the second accessory is not tried.
        if (percent <= 0) return;
        std::int32_t into = -1;
        std::int32_t givers[2] = {};
        switch (target) {
            case 0:
                into = kRecalcAtk;
                givers[0] = kRecalcDef;
                givers[1] = kRecalcSpd;
                break;
            case 1:
                into = kRecalcDef;
                givers[0] = kRecalcAtk;
                givers[1] = kRecalcSpd;
                break;
            case 2:
                into = kRecalcSpd;
                givers[0] = kRecalcAtk;
                givers[1] = kRecalcDef;
                break;
            default:
                return;
        }
        // Whatever a giver loses the target gains. With target 0 and 20 percent, DEF 50 gives 10
        // and SPD 30 gives 6, so ATK rises by 16.
        for (const std::int32_t giver : givers) {
            const std::int64_t share = recalcPercent(work.at(giver), percent);
            work.at(giver) = recalcHold(work.at(giver) - share);
            work.add(into, share);
        }
        return;
    }
}

// Passives: the available passive skills of the member's list.
void recalcPassives(const PartyMember& member, RecalcWork& work) {
    const std::int32_t rows = PartyDataManager::skillRowCount(member.index);
    for (std::int32_t r = 0; r < rows; ++r) {
        if (!member.isSkillAvailable(r)) continue;
        const SkillRecord* skill = skillRecord(PartyDataManager::skillIdAt(member.index, r));
        // Only skills of type 0 count as passives here.
        if (skill == nullptr || skill->type != 0) continue;
        for (const ItemEffectEntry& entry : skill->effects) {
            if (entry.kind < 0) continue;
            for (std::int32_t p = 0; p < kPartyStats; ++p) {
                // The action list of each stat decides whether the entry feeds it, so one entry
                // can raise several stats.
                if (!recalcListHas(equipParamActions(p), entry.kind)) continue;
                switch (entry.kind) {
                    case item_numbers::kActParamProportion: {
                        // The first value names a parameter word and the second a percentage of
                        // it. Final words are read as they stand now, so earlier entries and rows
                        // influence later ones.
                        const std::int64_t n = entry.rollValue(0);
                        work.add(p, recalcPercent(work.param(n), entry.rollValue(1)));
                        break;
                    }
                    case item_numbers::kActLevelProportion:
                        // Base 40 at level 30 with 5 percent gives 1200 * 5 / 100 = 60. The inner
                        // hold keeps base times level in the 32-bit range that recalcPercent needs
                        // to multiply without overflow.
                        work.add(p, recalcPercent(recalcHold(work.base(p) * member.level),
                                                  entry.rollValue(0)));
                        break;
                    case item_numbers::kActDamageBonus:
                        // This action carries two values, one for each end of the damage range, so
                        // the stat decides which is used.
                        if (p == kRecalcDmgMin) work.add(p, entry.rollValue(0));
                        if (p == kRecalcDmgMax) work.add(p, entry.rollValue(1));
                        break;
                    default:
                        work.add(p, entry.rollValue(0));
                        break;
                }
            }
        }
    }
}

// Converts: the items' converts move percentages of ATK, DEF and SPD into stats 0..10.
void recalcConverts(const ItemInstance* items, RecalcWork& work) {
    // Percentages are first summed per source and target over all items and applied afterwards, so
    // the order of the slots does not affect the result.
    std::map<std::int32_t, std::int64_t> tables[kRecalcConvertKinds];
    for (std::int32_t s = 0; s < kPartyItemSlots; ++s) {
        if (!recalcFilled(items[s])) continue;
        for (const std::int16_t effect : items[s].effects) {
            const ItemEffectRecord* record = ItemData::getEffect(effect);
            if (record == nullptr) continue;
            for (std::int32_t line = 0; line < 2; ++line) {
                const ItemEffectEntry entry = record->line(line);
                // The offset from the attack convert picks the table, which needs the attack,
                // defence and speed convert actions to be numbered consecutively in that order.
                const std::int32_t which = entry.kind - item_numbers::kActAttackConvert;
                if (which < 0 || which >= kRecalcConvertKinds) continue;
                const std::int32_t key = entry.rollValue(0);
                std::int64_t& value = tables[which][key];
                value = recalcHold(value + entry.rollValue(1));
            }
        }
    }
    const std::int32_t sources[kRecalcConvertKinds] = {kRecalcAtk, kRecalcDef, kRecalcSpd};
    for (std::int32_t which = 0; which < kRecalcConvertKinds; ++which) {
        const std::int32_t source = sources[which];
        // Keys are base word numbers, so 3..13 mean stats 0..10; other keys are gathered but have
        // no effect.
        for (std::int32_t k = 3; k <= 13; ++k) {
            const auto found = tables[which].find(k);
            if (found == tables[which].end()) continue;
            // Each share is taken from what the source still has. ATK 200 with 50 percent to key 3
            // and 50 percent to key 4 gives HP 100, then MP 50, and keeps 50. Likewise, what ATK
            // passes to DEF is there for the defence converts that follow.
            const std::int64_t amount = recalcPercent(work.at(source), found->second);
            work.add(k - 3, amount);
            work.at(source) = recalcHold(work.at(source) - amount);
        }
    }
}

// Level and parameter proportions of the accessories.
void recalcProportions(const PartyMember& member, RecalcWork& work) {
    std::int64_t sum = 0;
    for (const std::int32_t s : kRecalcAccessories) {
        std::int32_t value = 0;
        std::int32_t unused = 0;
        recalcRead(member.items[s], item_numbers::kActLevelProportion, value, unused);
        sum = recalcHold(sum + value);
    }
    if (sum >= 1) {
        // The accessories' percentages are summed, then multiplied by level: 2 percent at level 30
        // makes 60, so a base ATK of 50 adds 30. Base values are used, so equipment does not
        // enlarge this.
        const std::int64_t a = recalcHold(sum * member.level);
        work.add(kRecalcAtk, recalcPercent(a, work.base(kRecalcAtk)));
        work.add(kRecalcSpd, recalcPercent(a, work.base(kRecalcSpd)));
        work.add(kRecalcDef, recalcPercent(a, work.base(kRecalcDef)));
    }
    for (const std::int32_t s : kRecalcAccessories) {
        if (!recalcFilled(member.items[s])) continue;
        // Starts out of range instead of going through recalcRead, which would set it to 0, a
        // valid word number (current HP).
        std::int32_t n = -1;
        std::int32_t percent = 0;
        member.items[s].readUseParam(item_numbers::kActParamProportion, n, percent);
        if (n < 0 || n >= kPartyParams) continue;
        // Worked out once before the three additions, so all of them get the same amount even when
        // n names one of these stats. The second accessory does see what the first one added.
        const std::int64_t amount = recalcPercent(work.param(n), percent);
        work.add(kRecalcAtk, amount);
        work.add(kRecalcDef, amount);
        work.add(kRecalcSpd, amount);
    }
}

// HP/MP exchange: the first deciding accessory mixes a% of final HP and MP.
void recalcExchange(const ItemInstance* items, RecalcWork& work) {
    for (const std::int32_t s : kRecalcAccessories) {
        std::int32_t a = 0;
        std::int32_t second = 0;
        recalcRead(items[s], item_numbers::kActChangeHpMp, a, second);
        if (a == 0 && second == 0) continue;
        if (a <= 0) return;
        // Both old values are kept because each new one needs the two. With a 30, HP 400 and MP
        // 100 become 310 and 190; a 100 swaps them outright.
        const std::int64_t h = work.at(kRecalcHp);
        const std::int64_t m = work.at(kRecalcMp);
        // |100 - a|, |a| < 2^31 and |h|, |m| <= 2^31: each product and their sum fit.
        work.at(kRecalcHp) = recalcHold(((100 - a) * h + a * m) / 100);
        work.at(kRecalcMp) = recalcHold(((100 - a) * m + a * h) / 100);
        return;
    }
}

}  // namespace

void PartyMember::recalcParams() {
    // Held until return, so two recalculations of the same member cannot mix their writes.
    const SpinLockGuard guard(lock);
    PartySaveServices& save = partySaveServices();
    RecalcWork work{params};

    for (std::int32_t p = 0; p < kPartyStats; ++p) {
        // Every run starts again from base and bonus, so repeated calls do not pile up equipment
        // or skill effects.
        work.at(p) = recalcHold(work.base(p) + params[partyBonusParam(p)]);
    }
    if (index == 1) {
        // The seven selections skip stat 2, so LP gets none.
        constexpr std::int32_t kDollStats[7] = {0, 1, 3, 4, 5, 6, 7};
        for (std::int32_t i = 0; i < 7; ++i) work.add(kDollStats[i], save.dollmakeSelection(i));
    }

    // Done before equipment is added, so only base, bonus and doll-making values are averaged or
    // moved. Specialisation is skipped once an accessory has balanced the stats.
    if (!recalcBalance(items, work)) recalcSpecialise(items, work);

    for (std::int32_t s = 0; s < 4; ++s) {
        if (!recalcFilled(items[s])) continue;
        for (std::int32_t p = 0; p < kPartyStats; ++p) {
            // Each item is given the base value, not the running total, so the pieces do not build
            // on one another.
            work.add(p, items[s].equipParam(p, static_cast<std::int32_t>(work.base(p))));
        }
    }

    if (partyIndexOrNone(index) >= 0 && index == save.playerCharaId()) {
        for (std::int32_t p = 0; p < kPartyStats; ++p) {
            // Stat p takes bonus value p + 4, so stats 0..34 use 4..38. Zero and negative bonuses
            // are ignored.
            const std::int32_t bonus = save.bonusValue(p + 4);
            if (bonus > 0) work.add(p, bonus);
        }
    }

    // The order of these four steps shapes the result, as each works on the totals left by the one
    // before. The exchange comes last and so mixes HP and MP with everything else already in them.
    recalcPassives(*this, work);
    recalcConverts(items, work);
    recalcProportions(*this, work);
    recalcExchange(items, work);

    for (std::int32_t p = 0; p < kPartyStats; ++p) {
        // The stat bounds apply only here, so totals may pass them on the way. An ATK of 1250 ends
        // at 999 and one of -20 at 1.
        const std::int64_t held = std::min<std::int64_t>(work.at(p), recalcStatMax(p));
        params[partyFinalParam(p)] =
            static_cast<std::int32_t>(std::max<std::int64_t>(held, recalcStatMin(p)));
    }
    const std::int32_t finalHp = params[partyFinalParam(0)];
    const std::int32_t finalMp = params[partyFinalParam(1)];
    const std::int32_t finalLp = params[partyFinalParam(2)];
    // A higher maximum does not heal: HP 250 stays 250 when the maximum goes from 300 to 400, but
    // drops to 200 when it falls to 200.
    params[0] = std::max(std::min(params[0], finalHp), 1);
    params[1] = std::max(std::min(params[1], finalMp), 0);
    params[2] = std::max(std::min(params[2], finalLp), 0);
}

}  // namespace vantor
