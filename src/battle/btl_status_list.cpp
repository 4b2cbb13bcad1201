// The status list: adding by icon group or kind, removing, clearing, curing and the sums.
#include "battle/btl_status_list.h"

#include <algorithm>
#include <limits>

#include "battle/chara/btl_chara.h"

namespace slist {
namespace {

// The cure effects.
constexpr std::int32_t ACT_CURE_SLEEP = 43;  // 43..50 cure the kinds 17..24 in order
constexpr std::int32_t ACT_CURE_SEAL = 50;
constexpr std::int32_t ACT_CURE_COUNT = 51;
constexpr std::int32_t ACT_CURE_ALL = 52;
constexpr std::int32_t ACT_CANCEL_PLUS = 53;
constexpr std::int32_t ACT_CANCEL_MINUS = 54;
constexpr std::int32_t ACT_AUTOCURE_BAD_STATUS = 212;
constexpr std::int32_t ACT_CURE_CHANGE_IMPOSSIBLE = 250;
constexpr std::int32_t ACT_CURE_SUPPORT_IMPOSSIBLE = 251;
constexpr std::int32_t ACT_CURE_SICKNESS = 311;

constexpr std::int32_t kFirstCuredKind = 17;

bool within(std::int32_t v, std::int32_t low, std::int32_t high) { return v >= low && v <= high; }
// Reaches one kind further than the cure of everything, which stops at 28.
bool countedBad(std::int32_t kind) { return within(kind, 17, 29); }
bool plusBuff(std::int32_t kind) { return within(kind, 0, 16) || within(kind, 33, 64); }
bool minusBuff(std::int32_t kind) { return within(kind, 65, 68) || within(kind, 94, 97); }

// Callers add in 64 bits and clamp here, so a sum past the 32-bit range stays at the limit and
// does not wrap.
std::int32_t saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace
}  // namespace slist

// A float cannot hold 2147483647 and rounds it up to 2^31, which would overflow on the way back;
// the check returns the maximum instead. Above 2^24 values may lose units: 16777217 comes back as
// 16777216.
std::int32_t BtlStatus::intValue() const {
    // 2^31 is the first float past the 32-bit range; NaN cannot come from an int.
    if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Records are held by pointer, so the result stays valid while others are added or removed, until
// this record itself goes.
const BtlStatus* BtlStatusList::at(std::size_t index) const {
    return index < m_records.size() ? m_records[index].get() : nullptr;
}
BtlStatus* BtlStatusList::at(std::size_t index) {
    return index < m_records.size() ? m_records[index].get() : nullptr;
}

// A new status replaces the one with the same icon group, or with the same kind if it has no icon.
// An equal or stronger record of that kind without a turn limit wins instead: with 20 in place,
// adding 10 changes nothing and adding 30 replaces it.
void BtlStatusList::add(std::int32_t kind, std::int32_t value, std::int32_t step,
                        std::int32_t givenTurns) {
    if (kind == -1) return;
    const std::int32_t turns = statusTurnsOf(*m_owner, kind, givenTurns);
    const std::int32_t icon = statusIconOf(kind);
    const float newValue = static_cast<float>(value);
    auto replaced = [&]() -> std::int32_t {
        for (std::size_t i = 0; i < m_records.size(); ++i) {
            const BtlStatus& r = *m_records[i];
            if (icon != -1 ? r.iconGroup == icon : r.kind == kind)
                return static_cast<std::int32_t>(i);
        }
        return -1;
    };
    // Only the same kind can hold its place. Another kind in the icon group is replaced whatever
    // its value, and so is a record with turns left to count.
    auto keeps = [&](std::int32_t index) {
        const BtlStatus& r = *m_records[static_cast<std::size_t>(index)];
        return r.kind == kind && r.turnsLeft == -1 && newValue <= r.value;
    };
    std::int32_t index = replaced();
    if (index != -1) {
        if (keeps(index)) return;
        // Recalculates the owner, which can change the list, so the index found before is stale
        // afterwards.
        removeAt(static_cast<std::size_t>(index));
        // The recalculation after the removal may have given the owner its life-point state
        // already; a second record of it would outlive the state.
        index = replaced();
        if (index != -1 && keeps(index)) return;
    }
    auto record = std::make_unique<BtlStatus>();
    record->kind = kind;
    record->turnsLeft = turns;
    record->value = newValue;
    record->step = step;
    statusModifiersOf(*m_owner, kind, value, record->modifiers.data());
    record->iconGroup = icon;
    record->alive = true;
    m_records.push_back(std::move(record));
    // Only after the record is in the list, so that the owner's parameters include it.
    recalc();
}

// Unlike remove(), this does not tell the owner which kind went, so a replacement sets off no
// removal reaction.
void BtlStatusList::removeAt(std::size_t index) {
    if (index >= m_records.size()) return;
    m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(index));
    recalc();
}

// Takes the first record of the kind. The owner is recalculated before it is told, so its reaction
// already sees the parameters without the status.
bool BtlStatusList::remove(std::int32_t kind) {
    const std::int32_t index = indexOf(kind);
    if (index < 0) return false;
    m_records.erase(m_records.begin() + index);
    recalc();
    m_owner->onStatusRemoved(kind);
    return true;
}

// Kind 1 survives the clearing, and no removal reactions run.
void BtlStatusList::clear() {
    std::erase_if(m_records, [](const std::unique_ptr<BtlStatus>& r) { return r->kind != 1; });
    recalc();
}

bool BtlStatusList::cure(std::int32_t act, std::int32_t count) {
    // Newest first, at most count records (one when count is 1 or less). The removal reactions
    // may add or replace records; the walk only goes down, so it ends.
    auto removeNewest = [&](bool (*matches)(std::int32_t)) {
        const std::size_t limit = static_cast<std::size_t>(std::max(count, 1));
        std::size_t removed = 0;
        for (std::size_t i = m_records.size(); i > 0 && removed < limit;) {
            --i;
            // A reaction may have shortened the list, so the index is checked again before it is
            // used.
            if (i >= m_records.size() || !matches(m_records[i]->kind)) continue;
            if (remove(m_records[i]->kind)) ++removed;
        }
        return removed > 0;
    };
    switch (act) {
        case slist::ACT_CURE_COUNT:
            return removeNewest(slist::countedBad);
        case slist::ACT_CANCEL_PLUS:
            return removeNewest(slist::plusBuff);
        case slist::ACT_CURE_ALL:
        case slist::ACT_AUTOCURE_BAD_STATUS: {
            bool any = false;
            // remove() must stand on the left: with the operands swapped, the first success would
            // short-circuit and leave the later kinds uncured.
            for (std::int32_t kind = 17; kind <= 28; ++kind) any = remove(kind) || any;
            return any;
        }
        case slist::ACT_CANCEL_MINUS: {
            // Oldest first: the record at i is the first of its kind, so removing the kind takes
            // it. Bounded by the records there were.
            bool any = false;
            std::size_t i = 0;
            for (std::size_t steps = m_records.size(); steps > 0 && i < m_records.size(); --steps) {
                const std::int32_t kind = m_records[i]->kind;
                if (slist::minusBuff(kind) && remove(kind)) {
                    any = true;
                } else {
                    // Moves on only when nothing was taken, because after a removal the next
                    // record slides into this place.
                    ++i;
                }
            }
            return any;
        }
        case slist::ACT_CURE_CHANGE_IMPOSSIBLE:
            return remove(27);
        case slist::ACT_CURE_SUPPORT_IMPOSSIBLE:
            return remove(28);
        case slist::ACT_CURE_SICKNESS:
            return remove(25);
        // The position in the range picks the kind: act 46 removes 17 + 46 - 43 = 20. Other acts
        // do nothing and return false.
        default:
            if (slist::within(act, slist::ACT_CURE_SLEEP, slist::ACT_CURE_SEAL))
                return remove(slist::kFirstCuredKind + act - slist::ACT_CURE_SLEEP);
            return false;
    }
}

// Records with negative turns have no limit and are skipped. With 3 turns left, a tick of 2 leaves
// 1; the next gives -1 and erases the record in the same pass, so it cannot pass for one without a
// limit.
void BtlStatusList::tick(std::int32_t elapsed) {
    bool removed = false;
    for (std::size_t i = 0; i < m_records.size();) {
        BtlStatus& r = *m_records[i];
        if (r.turnsLeft < 0) {
            ++i;
            continue;
        }
        r.turnsLeft = slist::saturate(std::int64_t{r.turnsLeft} - elapsed);
        if (r.turnsLeft > 0) {
            ++i;
            continue;
        }
        m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
    }
    // One recalculation after the loop, so the owner cannot change the list while it is being
    // walked.
    if (removed) recalc();
}

bool BtlStatusList::has(std::int32_t kind) const { return indexOf(kind) >= 0; }

// 0 stands both for an absent status and for a value of 0; has() tells them apart.
std::int32_t BtlStatusList::value(std::int32_t kind) const {
    const std::int32_t index = indexOf(kind);
    return index < 0 ? 0 : m_records[static_cast<std::size_t>(index)]->intValue();
}

std::int32_t BtlStatusList::value2(std::int32_t kind) const {
    const std::int32_t index = indexOf(kind);
    return index < 0 ? 0 : m_records[static_cast<std::size_t>(index)]->step;
}

// Clamped once at the end, so large values of opposite sign can cancel out first.
std::int32_t BtlStatusList::sumValue(std::int32_t kind) const {
    std::int64_t sum = 0;
    for (const auto& r : m_records) {
        if (r->kind == kind) sum += r->intValue();
    }
    return slist::saturate(sum);
}

std::int32_t BtlStatusList::sumValue2(std::int32_t kind) const {
    std::int64_t sum = 0;
    for (const auto& r : m_records) {
        if (r->kind == kind) sum += r->step;
    }
    return slist::saturate(sum);
}

// Adds to what the array already holds and needs kModifierCount entries. It clamps after each
// record, so near the limits the order of records can matter.
void BtlStatusList::applyDeltas(std::int32_t parameters[BtlStatus::kModifierCount]) const {
    for (const auto& r : m_records) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(BtlStatus::kModifierCount); ++i)
            parameters[i] = slist::saturate(std::int64_t{parameters[i]} + r->modifiers[i]);
    }
}

// Changes only the first record of the kind. A negative value stops the countdown, and 0 lets the
// next tick erase it.
void BtlStatusList::setRemaining(std::int32_t kind, std::int32_t value) {
    const std::int32_t index = indexOf(kind);
    if (index >= 0) m_records[static_cast<std::size_t>(index)]->turnsLeft = value;
}

void BtlStatusList::recalc() { m_owner->recalcParams(); }

// New records go to the back, so the first match is the oldest of its kind.
std::int32_t BtlStatusList::indexOf(std::int32_t kind) const {
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        if (m_records[i]->kind == kind) return static_cast<std::int32_t>(i);
    }
    return -1;
}
