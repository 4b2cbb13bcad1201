// The battle character's parameters and statuses: the recalculation with its caps and
// life-point states, the status operations over the two lists, and the character's side of a
// hit (evasion, accuracy, critical rate, defence attributes, burst points).
#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>

#include "app/memory/random.h"
#include "battle/btl_context.h"
#include "battle/btl_field_act_mgr.h"
#include "battle/btl_least_parts.h"
#include "battle/btl_timeline.h"
#include "battle/chara/btl_chara.h"
#include "battle/chara/btl_chara_mgr.h"
#include "data/tables/skill_data.h"
#include "save/state/game_clock.h"

namespace cparams {
namespace {

// Acts.
constexpr std::int32_t ACT_BAD_SLEEP = 33;
constexpr std::int32_t ACT_BAD_POISON = 34;
constexpr std::int32_t ACT_BAD_SLOW = 35;
constexpr std::int32_t ACT_BAD_CURSE = 36;
constexpr std::int32_t ACT_BAD_BLIND = 37;
constexpr std::int32_t ACT_BAD_WEAKNESS = 39;
constexpr std::int32_t ACT_BAD_ANTIHEAL = 40;
constexpr std::int32_t ACT_BAD_SEAL = 41;
constexpr std::int32_t ACT_ASSIST_GUARD = 80;
constexpr std::int32_t ACT_PERCENT_DEATH = 100;
constexpr std::int32_t ACT_PASSIVE_BURST_BONUS = 132;
constexpr std::int32_t ACT_PASSIVE_PINCH_HITTER = 133;
constexpr std::int32_t ACT_EQUIP_ADD_CRITICAL = 135;
constexpr std::int32_t ACT_EQUIP_ADD_HITRATE = 143;
constexpr std::int32_t ACT_INSTANT_CRITICAL = 145;
constexpr std::int32_t ACT_AUTO_RESIST_POISON = 148;
constexpr std::int32_t ACT_AUTO_RESIST_SLEEP = 149;
constexpr std::int32_t ACT_AUTO_RESIST_CURSE = 150;
constexpr std::int32_t ACT_AUTO_RESIST_BLIND = 151;
constexpr std::int32_t ACT_AUTO_RESIST_DEATH = 152;
constexpr std::int32_t ACT_AUTO_RESIST_WEAKNESS = 153;
constexpr std::int32_t ACT_AUTO_RESIST_ANTIHEAL = 154;
constexpr std::int32_t ACT_AUTO_RESIST_SEAL = 155;
constexpr std::int32_t ACT_AUTO_RESIST_ALL = 157;
constexpr std::int32_t ACT_PASSIVE_ADD_TURN_PROPOTION_POWER = 160;
constexpr std::int32_t ACT_PASSIVE_ADD_TURN_ANTI_PROPOTION_POWER = 161;
constexpr std::int32_t ACT_PASSIVE_PINCH_HITTER_PARTY = 184;
constexpr std::int32_t ACT_PASSIVE_CRITICAL = 247;
constexpr std::int32_t ACT_PASSIVE_TIME_GROW = 291;
constexpr std::int32_t ACT_RESIST_SICKNESS = 295;
constexpr std::int32_t ACT_BAD_SICKNESS = 310;

// Status kinds the character's rules read.
constexpr std::int32_t kStatusEvade = 3;
constexpr std::int32_t kStatusAttribute = 15;
constexpr std::int32_t kStatusAccuracy = 16;
constexpr std::int32_t kStatusFirstBad = 17;
constexpr std::int32_t kStatusBlind = 21;
constexpr std::int32_t kStatusSeal = 24;
constexpr std::int32_t kStatusLastBad = 28;
constexpr std::int32_t kStatusLpHigh = 30;
constexpr std::int32_t kStatusLpLow = 31;
constexpr std::int32_t kStatusLpCritical = 32;
constexpr std::int32_t kStatusMaxHp = 42;
constexpr std::int32_t kStatusCritical = 43;
constexpr std::int32_t kStatusAttributeShift = 84;

// Commands whose prepared action the seal takes away.
constexpr std::int32_t kCommandItem = 4;
constexpr std::int32_t kCommandSkill = 1;

// Outside monsters this caps the maximum hit, magic and life points. It also caps attack, defence
// and speed for all kinds, monsters included.
constexpr std::int32_t kPartyCap = 999;
constexpr std::int32_t kMonsterCap = 999999;
// Inclusive: 25 of 100 hit points already counts as a pinch, 26 does not.
constexpr std::int32_t kPinchPercent = 25;

// Pairs an act with the act that resists it; resistsStatus walks the table and lets the first
// matching row decide.
struct Resistance {
    std::int32_t act;
    std::int32_t resist;  // -1: only the general resistance
};
// An act without a row here cannot be resisted, not even with the general resistance, so a new
// resistible act needs its own row.
constexpr Resistance kResistances[] = {
    {ACT_BAD_SLEEP, ACT_AUTO_RESIST_SLEEP},
    {ACT_BAD_POISON, ACT_AUTO_RESIST_POISON},
    {ACT_BAD_SLOW, -1},
    {ACT_BAD_CURSE, ACT_AUTO_RESIST_CURSE},
    {ACT_BAD_BLIND, ACT_AUTO_RESIST_BLIND},
    {ACT_BAD_WEAKNESS, ACT_AUTO_RESIST_WEAKNESS},
    {ACT_BAD_ANTIHEAL, ACT_AUTO_RESIST_ANTIHEAL},
    {ACT_BAD_SEAL, ACT_AUTO_RESIST_SEAL},
    {ACT_PERCENT_DEATH, ACT_AUTO_RESIST_DEATH},
    {ACT_BAD_SICKNESS, ACT_RESIST_SICKNESS},
};

// The halving defence attributes; each one's ten-percent attribute is the next number.
constexpr std::int32_t kHalvingAttributes[] = {20, 23, 26, 29, 32};

// Brings a 64-bit result back into 32 bits by holding it at the limits instead of wrapping. It
// helps only if the sum or product was itself formed in 64 bits, which is why callers widen an
// operand first.
std::int32_t saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Drops the fraction toward zero, so 7.5 gives 7. The range is tested first because converting a
// float outside the integer range is undefined; the negated comparison also sends NaN to the
// minimum.
std::int32_t truncate(float v) {
    if (!(v > -2147483648.0f)) return std::numeric_limits<std::int32_t>::min();
    if (v >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

// Upper bound first: a bound below the lower one gives the lower.
std::int32_t clampUpperFirst(std::int32_t v, std::int32_t low, std::int32_t high) {
    // With the value 5, a lower bound of 0 and an upper bound of -3, min gives -3 and max then
    // gives 0. std::clamp is undefined for such crossed bounds, so it cannot replace this.
    return std::max(std::min(v, high), low);
}

// Where a status goes: the field-act list while a field act is active, else the own list.
void placeStatus(BtlChara& chara, std::int32_t kind, std::int32_t value, std::int32_t step,
                 std::int32_t givenTurns) {
    // A kind of -1 means no status and reaches neither list.
    if (kind == -1) return;
    BtlFieldActMgr* acts = chara.battle()->parts().fieldActs;
    // A battle without a field-act manager is treated like one with no active act, so the status
    // goes to the own list.
    if (acts != nullptr && acts->isActive()) {
        chara.fieldStatuses.add(kind, value, step, givenTurns);
        acts->noteStatus(kind);
    } else {
        chara.statuses.add(kind, value, step, givenTurns);
    }
}

// Life-point state of a party member. The additions and removals recalculate at once.
void applyLifePointState(BtlChara& chara) {
    // A member without a record has no maximum yet; the caps raise it to 1 only afterwards.
    const std::int64_t maxLp = std::max(chara.getParam(BtlChara::kMaxLp), 1);
    // The division drops the fraction: 21 of 200 is 10.5 percent and becomes 10, which still
    // counts as critical, while 179 of 200 becomes 89 and misses the high state. The product is
    // 64-bit so that large values do not overflow.
    const std::int64_t ratio = std::int64_t{chara.getParam(BtlChara::kLp)} * 100 / maxLp;
    // The narrower band has to come first, since any ratio up to 10 would also pass the test for
    // 25.
    if (ratio <= 10) {
        placeStatus(chara, kStatusLpCritical, 0, 0, 0);
    } else if (ratio <= 25) {
        placeStatus(chara, kStatusLpLow, 0, 0, 0);
    } else if (ratio >= 90) {
        placeStatus(chara, kStatusLpHigh, 0, 0, 0);
    } else {
        // Only the band from 26 to 89 percent takes states away here; the other branches just
        // place theirs.
        chara.removeStatus(kStatusLpHigh);
        chara.removeStatus(kStatusLpCritical);
        chara.removeStatus(kStatusLpLow);
    }
}

// The act-184 values of the characters (by character number) that are in a pinch.
std::int64_t pinchedPartyValue(const BtlChara& chara) {
    if (!chara.hasAct(ACT_PASSIVE_PINCH_HITTER_PARTY)) return 0;
    const BtlCharaMgr* charas = chara.manager();
    if (charas == nullptr) return 0;
    std::map<std::int32_t, std::int32_t> entries;
    chara.collectActValues(entries, ACT_PASSIVE_PINCH_HITTER_PARTY);
    std::int64_t sum = 0;
    // The map goes from character number to value. A number the manager does not find adds
    // nothing, nor does a character above the pinch limit.
    for (const auto& [charaNo, value] : entries) {
        const BtlChara* other = charas->findByCharaNo(charaNo);
        if (other != nullptr && other->inPinch()) sum += value;
    }
    return sum;
}

}  // namespace
}  // namespace cparams

std::int32_t BtlChara::getParam(std::int32_t index) const {
    // params holds two halves: the current values at 0 to kBase - 1 and the base values kBase
    // further on. An index outside the first half reads as 0.
    return index >= 0 && index < kBase ? params[static_cast<std::size_t>(index)] : 0;
}
std::int32_t BtlChara::getBaseParam(std::int32_t index) const {
    return index >= 0 && index < kBase ? params[static_cast<std::size_t>(index + kBase)] : 0;
}
std::int32_t BtlChara::getParamModifier(std::int32_t index) const {
    // The difference is taken in 64 bits, since a large positive value less a large negative one
    // would not fit in 32.
    return cparams::saturate(std::int64_t{getParam(index)} - getBaseParam(index));
}

// Adds the turn-dependent acts on top of the current parameter at the moment of reading. Nothing
// is stored, so a new turn count takes effect without a recalculation. Entries other than attack,
// defence and speed come back as they are.
std::int32_t BtlChara::getBattleParam(std::int32_t index) const {
    std::int64_t v = getParam(index);
    if (index != kAttack && index != kDefence && index != kSpeed) return cparams::saturate(v);
    const std::int64_t turns = m_battle->values().turnCount;
    if (hasAct(cparams::ACT_PASSIVE_ADD_TURN_PROPOTION_POWER)) {
        // The act's first value is a percentage per turn and its second a limit in points. With
        // attack 100 and values 10 and 50, turn 3 adds 30, while turn 7 would add 70 and is held
        // to 50.
        const std::int64_t b =
            actValue(cparams::ACT_PASSIVE_ADD_TURN_PROPOTION_POWER, 0) * turns * v / 100;
        v += std::min<std::int64_t>(b, actValue(cparams::ACT_PASSIVE_ADD_TURN_PROPOTION_POWER, 1));
        v = cparams::saturate(v);
    }
    if (hasAct(cparams::ACT_PASSIVE_ADD_TURN_ANTI_PROPOTION_POWER)) {
        // The bonus shrinks as turns pass: 30 percent at turn 1, and 30 / 4 = 7 percent at turn 4.
        // Turn 0 is counted as 1 to avoid dividing by zero. v already includes the growing bonus,
        // so the two acts compound.
        const std::int64_t share = actValue(cparams::ACT_PASSIVE_ADD_TURN_ANTI_PROPOTION_POWER, 0) /
                                   std::max<std::int64_t>(1, turns);
        return cparams::saturate(v + v * share / 100);
    }
    return cparams::saturate(v);
}

void BtlChara::setParam(std::int32_t index, std::int32_t value) {
    // An index outside the current half is ignored, so this cannot overwrite a base value by
    // accident.
    if (index >= 0 && index < kBase) params[static_cast<std::size_t>(index)] = value;
}
void BtlChara::setBaseParam(std::int32_t index, std::int32_t value) {
    // The current value stays as it was until the next recalcParams copies the base half over.
    if (index >= 0 && index < kBase) params[static_cast<std::size_t>(index + kBase)] = value;
}

// Rebuilds the current half from the base half, then applies the status deltas, the life-point
// factor, the period growth and finally the limits. Starting from the base keeps a factor from
// piling up over separate calls.
void BtlChara::recalcParams() {
    // The four running values are state, not derived from the base, so they are saved before the
    // copy overwrites them. Their order here must match their order in params, because they are
    // written back as one block from kHp.
    const std::int32_t kept[4] = {params[kHp], params[kMp], params[kLp], params[kStun]};
    std::copy_n(params.begin() + kBase, kBase, params.begin());
    statuses.applyDeltas(params.data());
    fieldStatuses.applyDeltas(params.data());
    // The percentage applies to the maximum after the deltas of both lists: 400 with a status sum
    // of 50 becomes 600. The cap comes later.
    params[kMaxHp] =
        cparams::saturate(std::int64_t{params[kMaxHp]} +
                          std::int64_t{params[kMaxHp]} * statusValue(cparams::kStatusMaxHp) / 100);
    // Written back before the life-point check, which reads kLp. Whatever the deltas did to these
    // four entries is discarded here.
    std::copy_n(kept, 4, params.begin() + kHp);

    // A state status that comes or goes recalculates in full at once; this run then goes on
    // from the values that run left.
    if (getKind() == kBtlCharaParty) cparams::applyLifePointState(*this);

    // The factor depends on the statuses held, not on the kind, so a monster given one of them is
    // scaled too. The high state wins when a low one is present as well.
    float factor = 1.0f;
    if (hasStatusKind(cparams::kStatusLpHigh)) {
        factor = 1.1f;
    } else if (hasStatusKind(cparams::kStatusLpLow) || hasStatusKind(cparams::kStatusLpCritical)) {
        factor = 0.25f;
    }
    // Without a state the entries skip the trip through float, which would round integers above
    // 2^24.
    if (factor != 1.0f) {
        for (std::int32_t i = kAttack; i <= kRangeHigh; ++i)
            params[static_cast<std::size_t>(i)] =
                cparams::truncate(static_cast<float>(params[static_cast<std::size_t>(i)]) * factor);
    }

    // The act's entries go from period to percentage. Only an entry for the current period counts:
    // 50 turns a defence of 80 into 80 * 150 / 100 = 120. The two range entries are not touched.
    if (hasAct(cparams::ACT_PASSIVE_TIME_GROW)) {
        std::map<std::int32_t, std::int32_t> periods;
        collectActValues(periods, cparams::ACT_PASSIVE_TIME_GROW);
        const auto it = periods.find(getTimeZone());
        if (it != periods.end()) {
            for (std::int32_t i : {kAttack, kDefence, kSpeed}) {
                std::int32_t& p = params[static_cast<std::size_t>(i)];
                p = cparams::saturate(std::int64_t{p} * (std::int64_t{it->second} + 100) / 100);
            }
        }
    }

    params[kLevel] = std::max(params[kLevel], 1);
    const std::int32_t cap =
        getKind() == kBtlCharaMonster ? cparams::kMonsterCap : cparams::kPartyCap;
    // The maxima must be settled before the running values below, which use them as upper bounds.
    for (std::int32_t i : {kMaxHp, kMaxMp, kMaxLp})
        params[static_cast<std::size_t>(i)] =
            cparams::clampUpperFirst(params[static_cast<std::size_t>(i)], 1, cap);
    params[kHp] = cparams::clampUpperFirst(params[kHp], 0, params[kMaxHp]);
    params[kMp] = cparams::clampUpperFirst(params[kMp], 0, params[kMaxMp]);
    params[kLp] = cparams::clampUpperFirst(params[kLp], 0, params[kMaxLp]);
    // kMaxStun has no lower limit of its own and may be negative; clamping the upper bound first
    // still leaves the stun at 0.
    params[kStun] = cparams::clampUpperFirst(params[kStun], 0, params[kMaxStun]);
    // The floor of 1 comes after the factor, so an attack of 3 cut to a quarter, which truncates
    // to 0, still ends at 1.
    for (std::int32_t i : {kAttack, kDefence, kSpeed})
        params[static_cast<std::size_t>(i)] =
            cparams::clampUpperFirst(params[static_cast<std::size_t>(i)], 1, cparams::kPartyCap);
}

bool BtlChara::hasStatusKind(std::int32_t kind) const {
    return statuses.has(kind) || fieldStatuses.has(kind);
}
std::int32_t BtlChara::statusValue(std::int32_t kind) const {
    // Values add up over both lists, so a status from a field act stacks with one of the same kind
    // in the own list.
    return cparams::saturate(std::int64_t{statuses.sumValue(kind)} + fieldStatuses.sumValue(kind));
}
std::int32_t BtlChara::statusValue2(std::int32_t kind) const {
    return cparams::saturate(std::int64_t{statuses.sumValue2(kind)} +
                             fieldStatuses.sumValue2(kind));
}

void BtlChara::addStatus(std::int32_t kind, std::int32_t value, std::int32_t value2,
                         std::int32_t source) {
    // This runs before the seal is placed. The front action decides, but the whole queue is
    // cleared with it, and a party member also forgets its choice. Other commands stay queued.
    if (kind == cparams::kStatusSeal) {
        const std::int32_t command = frontActionKind();
        if (command == cparams::kCommandItem || command == cparams::kCommandSkill) {
            if (BtlTimeline* timeline = m_battle->parts().timeline) timeline->dropPendingCard(this);
            clearActionQueue();
            if (getKind() == kBtlCharaParty) forgetChoice();
        }
    }
    cparams::placeStatus(*this, kind, value, value2, source);
}

// Reaches the own list only; a status placed during a field act has to go through
// removeFieldStatus.
bool BtlChara::removeStatus(std::int32_t kind) { return statuses.remove(kind); }
bool BtlChara::removeFieldStatus(std::int32_t kind) { return fieldStatuses.remove(kind); }
bool BtlChara::cureStatuses(std::int32_t act, std::int32_t count) {
    return statuses.cure(act, count);
}
void BtlChara::setStatusRemaining(std::int32_t kind, std::int32_t value) {
    statuses.setRemaining(kind, value);
}

std::int32_t BtlChara::countBadStatuses() const {
    std::int32_t count = 0;
    // Counts kinds, not records: a kind present in both lists counts once.
    for (std::int32_t kind = cparams::kStatusFirstBad; kind <= cparams::kStatusLastBad; ++kind) {
        if (hasStatusKind(kind)) ++count;
    }
    return count;
}

bool BtlChara::resistsStatus(std::int32_t act) const {
    for (const cparams::Resistance& r : cparams::kResistances) {
        // The general resistance is looked at only after a row has matched. A row with -1 has no
        // resistance besides it.
        if (r.act == act)
            return hasAct(cparams::ACT_AUTO_RESIST_ALL) || (r.resist != -1 && hasAct(r.resist));
    }
    return false;
}

// Returns 0 for a hit, 1 for a miss and 2 when the evade status avoids the hit. That status is
// rolled first, and the accuracy roll is drawn only if it fails, so the number of random draws
// varies.
std::int32_t BtlChara::evades(const BtlHitQuery& hit) const {
    if (hasStatusKind(cparams::kStatusEvade) &&
        vantor::chancePercent(statusValue(cparams::kStatusEvade)))
        return 2;
    // Builds the chance to be hit. Blindness on the target raises it, while pinch values, hit
    // penalty and evasion lower it: 100 + 7 - 4 - 30 gives 73.
    std::int64_t d = std::int64_t{hit.accuracy} + statusValue(cparams::kStatusBlind);
    if (inPinch()) d -= actValue(cparams::ACT_PASSIVE_PINCH_HITTER, 0);
    d -= cparams::pinchedPartyValue(*this);
    d -= std::int64_t{counters[kBtlCountHitPenalty]} + getParam(kEvasion);
    // A first effect of the assist guard kind forces 100 whatever the evasion; otherwise a
    // negative sum becomes 0.
    const std::int32_t p = d > 100 || hit.firstEffectKind == cparams::ACT_ASSIST_GUARD
                               ? 100
                               : static_cast<std::int32_t>(std::clamp<std::int64_t>(d, 0, 100));
    return vantor::chancePercent(p) ? 0 : 1;
}

std::int32_t BtlChara::adjustAccuracy(std::int32_t accuracy) const {
    // Here the character is the one attacking, so blindness and the pinch terms have the opposite
    // sign from evades. The result is not held to 0 to 100; evades limits the final chance.
    std::int64_t a = std::int64_t{accuracy} - statusValue(cparams::kStatusBlind);
    if (inPinch()) a += actValue(cparams::ACT_PASSIVE_PINCH_HITTER, 0);
    a += cparams::pinchedPartyValue(*this);
    a += actValue(cparams::ACT_EQUIP_ADD_HITRATE, 0);
    a += statusValue(cparams::kStatusAccuracy);
    return cparams::saturate(a);
}

std::int32_t BtlChara::getCriticalRate(bool baseOnly, std::int32_t col) const {
    // The auxiliary kinds have none.
    const std::int32_t kind = getKind();
    if (kind != kBtlCharaParty && kind != kBtlCharaMonster) return 0;
    std::int64_t r = counters[kBtlCountCriticalBonus];
    // Only party members get the pinch terms in their critical rate; a monster holding the same
    // acts gains nothing from them.
    if (kind == kBtlCharaParty) {
        if (inPinch()) r += actValue(cparams::ACT_PASSIVE_PINCH_HITTER, 0);
        r += cparams::pinchedPartyValue(*this);
    }
    if (baseOnly) return cparams::saturate(r);
    const std::int32_t skill = getSkillId(col);
    // The passive, equipment and status bonuses and the flat 5 need a skill with a flagged action.
    // The skill's own instant critical value below is added either way.
    if (vantor::skillHasFlaggedAction(skill)) {
        r += std::int64_t{actValue(cparams::ACT_PASSIVE_CRITICAL, 0)} +
             actValue(cparams::ACT_EQUIP_ADD_CRITICAL, 0) + statusValue(cparams::kStatusCritical) +
             5;
    }
    return cparams::saturate(r + vantor::skillEffectParam(skill, cparams::ACT_INSTANT_CRITICAL, 0));
}

void BtlChara::collectAttributes(std::vector<std::int32_t>& list) const {
    if (hasStatusKind(cparams::kStatusAttributeShift)) {
        // Only the sign matters: a negative sum turns 20 into 21, a positive one turns 21 into 20,
        // and a sum of 0 changes nothing.
        const std::int32_t v = statusValue(cparams::kStatusAttributeShift);
        for (std::int32_t& a : list) {
            for (std::int32_t halving : cparams::kHalvingAttributes) {
                if (v < 0 && a == halving) {
                    a = halving + 1;
                    break;
                }
                if (v > 0 && a == halving + 1) {
                    a = halving;
                    break;
                }
            }
        }
    }
    if (hasStatusKind(cparams::kStatusAttribute)) {
        const std::int32_t a = statusValue(cparams::kStatusAttribute);
        // Appended after the shift, so the status's own attribute is not shifted, and only when
        // missing, so repeated calls do not add it twice.
        if (std::find(list.begin(), list.end(), a) == list.end()) list.push_back(a);
    }
}

std::int32_t BtlChara::burstPoints(std::int32_t chainValue, std::int32_t attackerKind,
                                   std::int32_t targetKind, float attributeProduct,
                                   std::int32_t targetCount, bool trackerEmpty,
                                   std::int32_t gaugeSum) const {
    // Any target other than a monster gives a flat 50, without the act bonus or the gauge sum.
    if (targetKind != kBtlCharaMonster) return 50;
    float g = attributeProduct == 1.0f ? 1.0f : (attributeProduct > 1.0f ? 1.25f : 0.75f);
    g *= 2.0f;
    const float n = static_cast<float>(targetCount);
    // For two targets this is 1.3 * 0.4 + 0.75 = 1.27. A count below 1 takes 1.0, which also
    // avoids dividing by zero.
    float f = targetCount >= 1 ? (1.5f - n / 10.0f) * 0.4f + 1.5f / n : 1.0f;
    f *= g;
    if (trackerEmpty) f *= 1.25f;
    std::int32_t l = chainValue == 1 ? 25 : 0;
    if (attackerKind != kBtlCharaMonster) l += 25;
    // The product is truncated before the additions: 25 points times 2.54 is 63.5 and counts as
    // 63. When neither 25 applies, just the act value and the gauge sum remain.
    return cparams::saturate(std::int64_t{cparams::truncate(static_cast<float>(l) * f)} +
                             actValue(cparams::ACT_PASSIVE_BURST_BONUS, 0) + gaugeSum);
}

bool BtlChara::inPinch() const {
    const std::int32_t maxHp = getParam(kMaxHp);
    // Without a maximum there is no pinch, which also guards the division. Zero hit points out of
    // a positive maximum do count as one.
    return maxHp > 0 && std::int64_t{getParam(kHp)} * 100 / maxHp <= cparams::kPinchPercent;
}

// The reactions run whatever kind was removed.
void BtlChara::onStatusRemoved(std::int32_t /*kind*/) { runCureReactions(); }
