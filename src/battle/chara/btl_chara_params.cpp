// The battle character's parameters, statuses and the character side of a hit. (Being built.)
#include "battle/chara/btl_chara.h"

#include "battle/btl_context.h"

std::int32_t BtlChara::getCriticalRate(bool /*baseOnly*/, std::int32_t /*col*/) const { return 0; }

void BtlChara::collectAttributes(std::vector<std::int32_t>& /*list*/) const {}
std::int32_t BtlChara::getParam(std::int32_t index) const {
    return index >= 0 && index < kBase ? params[static_cast<std::size_t>(index)] : 0;
}
std::int32_t BtlChara::getBaseParam(std::int32_t index) const {
    return index >= 0 && index < kBase ? params[static_cast<std::size_t>(index + kBase)] : 0;
}
std::int32_t BtlChara::getParamModifier(std::int32_t index) const {
    return getParam(index) - getBaseParam(index);
}
std::int32_t BtlChara::getBattleParam(std::int32_t index) const { return getParam(index); }
void BtlChara::setParam(std::int32_t index, std::int32_t value) {
    if (index >= 0 && index < kBase) params[static_cast<std::size_t>(index)] = value;
}
void BtlChara::setBaseParam(std::int32_t index, std::int32_t value) {
    if (index >= 0 && index < kBase) params[static_cast<std::size_t>(index + kBase)] = value;
}
void BtlChara::recalcParams() {
    for (std::size_t i = 0; i < kBase; ++i) {
        if (i < 1 || i > 4) params[i] = params[i + kBase];
    }
}
bool BtlChara::hasStatusKind(std::int32_t kind) const {
    return statuses.has(kind) || fieldStatuses.has(kind);
}
std::int32_t BtlChara::statusValue(std::int32_t kind) const {
    return statuses.sumValue(kind) + fieldStatuses.sumValue(kind);
}
std::int32_t BtlChara::statusValue2(std::int32_t kind) const {
    return statuses.sumValue2(kind) + fieldStatuses.sumValue2(kind);
}
void BtlChara::addStatus(std::int32_t kind, std::int32_t value, std::int32_t value2,
                         std::int32_t source) {
    statuses.add(kind, value, value2, source);
}
bool BtlChara::removeStatus(std::int32_t kind) { return statuses.remove(kind); }
bool BtlChara::removeFieldStatus(std::int32_t kind) { return fieldStatuses.remove(kind); }
bool BtlChara::cureStatuses(std::int32_t act, std::int32_t count) {
    return statuses.cure(act, count);
}
void BtlChara::setStatusRemaining(std::int32_t kind, std::int32_t value) {
    statuses.setRemaining(kind, value);
}
std::int32_t BtlChara::countBadStatuses() const { return 0; }
bool BtlChara::resistsStatus(std::int32_t /*act*/) const { return false; }
std::int32_t BtlChara::evades(const BtlHitQuery& /*hit*/) const { return 0; }
std::int32_t BtlChara::adjustAccuracy(std::int32_t accuracy) const { return accuracy; }
std::int32_t BtlChara::burstPoints(std::int32_t, std::int32_t, std::int32_t, float, std::int32_t,
                                   bool, std::int32_t) const {
    return 0;
}
bool BtlChara::inPinch() const {
    const std::int32_t maxHp = getParam(kMaxHp);
    return maxHp > 0 && getParam(kHp) * 100 / maxHp <= 25;
}
void BtlChara::onStatusRemoved(std::int32_t /*kind*/) {}

