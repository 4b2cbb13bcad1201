// The burst gauge and the chain counter.
#include "battle/hud/btl_hud_burst.h"

#include <algorithm>
#include <limits>

#include "battle/btl_globals.h"
#include "battle/chara/btl_chara.h"
#include "save/state/event_state.h"
#include "save/state/global_state.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/text/ui_text.h"

// The chain part's constructor zeroes both values and addHit raises them. BtlHudChain::reset
// leaves them alone, so they cover all chains of a battle.
std::int32_t battleMaxChainCount = 0;
std::int32_t battleMaxChainTotal = 0;

namespace {

// The events that open the second and the third level of the gauge.
constexpr std::int32_t kEventLevel2 = 189;
constexpr std::int32_t kEventLevel3 = 190;
// The battle kind that always starts from an empty gauge.
constexpr std::int32_t kBattleKindEmptyGauge = 4;
// The size of one gauge level, and also the value below which add and subtract count points twice.
constexpr std::int32_t kCharge = 1000;

// The sum is formed in 64 bits and then limited, so 2147483647 plus 1 stays 2147483647 and does
// not overflow.
std::int32_t clampedSum(std::int32_t a, std::int64_t b) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{a} + b, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

BtlHudBurst::BtlHudBurst(vantor::UINode* root, BtlContext* battle) : BtlHud(root), battle(battle) {
    // Event 190 is tested first and is enough by itself: level 3, with bounds 1000 and 3000, does
    // not need event 189.
    level = isEventExecuted(kEventLevel3) ? 3 : isEventExecuted(kEventLevel2) ? 2 : 1;
    max = level * kCharge;
    min = level > 1 ? kCharge : 0;
    if (battleScriptVars[kBattleWordMusicKind] == kBattleKindEmptyGauge) {
        value = 0;
        shown = -1.0f;
    } else {
        value = getGlobalWord(kGlobalBattleValue);
        // One off, so that the first update draws.
        shown = static_cast<float>(value) - 1.0f;
    }
    m_number = btl_hud::findText(root, "text_link");
    m_fill = btl_hud::findAnim(root, "chainlink_up");
}

bool BtlHudBurst::update(float dt) {
    // Once the display has caught up, neither the number nor the fill is written again.
    if (static_cast<std::int32_t>(shown) == value) return root != nullptr;
    const float target = static_cast<float>(value);
    const float step = 500.0f * dt;
    if (target > shown)
        shown = std::min(shown + 3.0f * step, target);
    else
        shown = std::max(shown - 2.0f * step, target);
    if (m_number != nullptr) m_number->setNumber(static_cast<std::int32_t>(shown / 10.0f));
    // The fill covers the range between the bounds: at level 3 a shown 1150 gives 150 / 2000 =
    // 0.075. max is at least 1000 above min at each level, so the divisor is not 0.
    btl_hud::setAnimTime(m_fill, (shown - static_cast<float>(min)) / static_cast<float>(max - min));
    return root != nullptr;
}

void BtlHudBurst::open() { show(0.25f); }

void BtlHudBurst::close() {
    hide(0.25f);
    releaseRequested = false;
}

// Below one charge every point counts twice.
void BtlHudBurst::add(std::int32_t amount) {
    // The factor depends on the value before the change and applies to the whole amount: at level
    // 3, 900 plus 600 becomes 900 + 1200 = 2100.
    value =
        std::clamp(clampedSum(value, std::int64_t{amount} * (value < kCharge ? 2 : 1)), min, max);
}

void BtlHudBurst::subtract(std::int32_t amount) {
    value =
        std::clamp(clampedSum(value, -std::int64_t{amount} * (value < kCharge ? 2 : 1)), min, max);
}

void BtlHudBurst::setValue(std::int32_t v) { value = std::clamp(v, min, max); }

// A gauge that already exists keeps its value; the next one constructed reads the 0.
void BtlHudBurst::dropCarry() { setGlobalWord(kGlobalBattleValue, 0); }

BtlHudChain::BtlHudChain(vantor::UINode* root) : BtlHud(root) {
    // Made once at every battle start: the battle's best starts again.
    battleMaxChainCount = 0;
    battleMaxChainTotal = 0;
    m_count = btl_hud::findText(root, "chain_text");
    m_total = btl_hud::findText(root, "damage_text");
    m_enter = btl_hud::findAnim(root, "enter");
    m_exit = btl_hud::findAnim(root, "exit");
    m_up = btl_hud::findAnim(root, "up");
}

// Closing withdraws a pending release request and keeps the root, so the part stays usable.
void BtlHudChain::close() {
    hide(0.25f);
    releaseRequested = false;
}

void BtlHudChain::addHit(BtlChara* attacker, BtlChara* target, std::int32_t damage) {
    if (attacker == nullptr || attacker->getKind() != kBtlCharaParty) return;
    if (target == nullptr || target->getKind() != kBtlCharaMonster) return;
    // Read before lastAttacker is set below: null means that no chain is running, so this hit
    // plays "enter" and later ones play "up".
    const bool first = lastAttacker == nullptr;
    count = clampedSum(count, 1);
    total = clampedSum(total, damage);
    lastAttacker = attacker;
    battleMaxChainCount = std::max(battleMaxChainCount, count);
    battleMaxChainTotal = std::max(battleMaxChainTotal, total);
    if (m_count != nullptr) m_count->setNumber(count);
    if (m_total != nullptr) m_total->setNumber(total);
    btl_hud::play(first ? m_enter : m_up);
}

// Clearing lastAttacker is what makes the next hit start a new chain. The two texts are not
// rewritten, so they keep the last numbers while "exit" plays.
void BtlHudChain::reset() {
    count = 0;
    total = 0;
    battleStateBlock[kBattleWordChainBonus] = 0;
    lastAttacker = nullptr;
    btl_hud::play(m_exit);
}
