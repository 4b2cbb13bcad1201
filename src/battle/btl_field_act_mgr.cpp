// The field acts' records and their status bookkeeping.
#include "battle/btl_field_act_mgr.h"

#include <algorithm>
#include <limits>

#include "battle/btl_context.h"
#include "battle/btl_least_parts.h"
#include "battle/damage/btl_damage_mgr.h"
#include "battle/chara/btl_chara.h"
#include "battle/chara/btl_chara_mgr.h"

namespace factmgr {
namespace {

// The target set of both sides.
constexpr std::int32_t kBothSides = 20;
// The status whose act gathers healed amounts.
constexpr std::int32_t kStatusHealGuard = 115;

// A null act holds nothing, which lets addHealed pass a side's empty slot directly.
bool holds(const BtlFieldActRecord* act, std::int32_t kind) {
    return act != nullptr &&
           std::find(act->kinds.begin(), act->kinds.end(), kind) != act->kinds.end();
}

}  // namespace
}  // namespace factmgr

// Replacing an act has a fixed order: its statuses come off while its record still exists, then
// m_last lets go of it, then it is freed.
void BtlFieldActMgr::start(std::int32_t side, std::int32_t number) {
    if (side != kPartySide && side != kOtherSide) return;
    std::unique_ptr<BtlFieldActRecord>& slot = m_acts[side];
    if (slot != nullptr) {
        removeActStatuses(*slot);
        if (m_last == slot.get()) m_last = nullptr;
        slot.reset();
    }
    BtlContext* battle = m_charas != nullptr ? m_charas->battle() : nullptr;
    // Both sides share this one record. Clearing it whole keeps values of the previous act's hits
    // out of the new one, and applyHit always acts for the act started last.
    application = BtlHitRecord{};
    // Null when no characters are bound or they have no battle; applyHit then counts but deals
    // nothing.
    application.manager = battle != nullptr ? battle->parts().damage : nullptr;
    application.actionKind = 2;
    application.actionId = number;
    application.hitsDeclared = 1;
    slot = std::make_unique<BtlFieldActRecord>();
    slot->number = number;
    m_last = slot.get();
}

const BtlFieldActRecord* BtlFieldActMgr::act(std::int32_t side) const {
    // The side is tested before it is used as an index, since m_acts has just two places.
    return side == kPartySide || side == kOtherSide ? m_acts[side].get() : nullptr;
}

void BtlFieldActMgr::recordStatusKind(std::int32_t kind) {
    if (m_last == nullptr || factmgr::holds(m_last, kind)) return;
    m_last->kinds.push_back(kind);
}

void BtlFieldActMgr::removeActStatuses(const BtlFieldActRecord& act) {
    if (m_charas == nullptr) return;
    // A removal's reactions may note further kinds in the list walked here.
    const std::vector<std::int32_t> kinds = act.kinds;
    // Gathered once for all kinds. Each character is asked to drop each kind, whether or not it
    // has it.
    std::vector<BtlChara*> charas;
    m_charas->collectTargets(factmgr::kBothSides, 0, charas);
    for (std::int32_t kind : kinds) {
        for (BtlChara* chara : charas) chara->removeFieldStatus(kind);
    }
}

void BtlFieldActMgr::addHealed(std::int32_t amount) {
    if (!factmgr::holds(m_acts[kPartySide].get(), factmgr::kStatusHealGuard) &&
        !factmgr::holds(m_acts[kOtherSide].get(), factmgr::kStatusHealGuard))
        return;
    // Added in 64 bits and then clamped: 2147483600 plus 100 stays at 2147483647 instead of
    // overflowing.
    const std::int64_t sum = std::int64_t{guardValue} + amount;
    guardValue = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void BtlFieldActMgr::applyHit() {
    if (m_last == nullptr) return;
    // Counted before the manager is tested, so the count rises even where no hit can be run.
    ++hitsApplied;
    BtlDamageMgr* damage = application.manager;
    if (damage == nullptr) return;
    // hit receives the shared record itself, so these three are set anew before every hit.
    application.hitEffect = 0;
    application.hitEffectValue = 0;
    application.share = 1.0f;
    damage->hit(application);
}
