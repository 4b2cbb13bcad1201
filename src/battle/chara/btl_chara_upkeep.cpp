// A battle character's hit points, magic points, stun gauge and turn upkeep.
#include <algorithm>

#include "battle/btl_context.h"
#include "battle/chara/btl_chara.h"

void BtlChara::takeHpDamage(std::int32_t damage, bool, std::int32_t) {
    setParam(kHp, std::max(0, getParam(kHp) - damage));
}
void BtlChara::loseMp(std::int32_t amount) { setParam(kMp, std::max(0, getParam(kMp) - amount)); }
void BtlChara::healHp(std::int32_t amount) {
    setParam(kHp, std::min(getParam(kMaxHp), getParam(kHp) + amount));
}
void BtlChara::addMp(std::int32_t amount) {
    setParam(kMp, std::min(getParam(kMaxMp), getParam(kMp) + amount));
}
void BtlChara::damageStunGauge(std::int32_t) {}
void BtlChara::recoverStunGauge(std::int32_t) {}
void BtlChara::knockOut() { setParam(kHp, 0); }
void BtlChara::updateAliveFlag() {
    stateFlags[kBtlFlagAlive] = getParam(kMaxHp) <= 0 || getParam(kHp) > 0 ? 1 : 0;
}
bool BtlChara::startTurn(std::int32_t) { return false; }
bool BtlChara::tryRevive() { return false; }
bool BtlChara::hpUpkeep() { return false; }
bool BtlChara::mpUpkeep() { return false; }
void BtlChara::runCureReactions() {}
