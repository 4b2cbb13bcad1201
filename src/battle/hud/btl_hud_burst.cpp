// The burst gauge and the chain counter.
#include "battle/hud/btl_hud_burst.h"

#include <algorithm>

#include "battle/btl_globals.h"

std::int32_t battleMaxChainCount = 0;
std::int32_t battleMaxChainTotal = 0;

BtlHudBurst::BtlHudBurst(vantor::UINode* root, BtlContext* battle) : BtlHud(root), battle(battle) {}
bool BtlHudBurst::update(float) { return root != nullptr; }
void BtlHudBurst::open() { show(0.25f); }
void BtlHudBurst::close() {
    hide(0.25f);
    releaseRequested = false;
}
void BtlHudBurst::add(std::int32_t amount) {
    value = std::clamp(value + amount * (value < 1000 ? 2 : 1), min, max);
}
void BtlHudBurst::subtract(std::int32_t amount) {
    value = std::clamp(value - amount * (value < 1000 ? 2 : 1), min, max);
}
void BtlHudBurst::setValue(std::int32_t v) { value = std::clamp(v, min, max); }
void BtlHudBurst::dropCarry() {}

BtlHudChain::BtlHudChain(vantor::UINode* root) : BtlHud(root) {}
void BtlHudChain::close() {
    hide(0.25f);
    releaseRequested = false;
}
void BtlHudChain::addHit(BtlChara* attacker, BtlChara*, std::int32_t damage) {
    if (attacker == nullptr) return;
    ++count;
    total += damage;
    lastAttacker = attacker;
}
void BtlHudChain::reset() {
    count = 0;
    total = 0;
    lastAttacker = nullptr;
    battleStateBlock[kBattleWordChainBonus] = 0;
}
