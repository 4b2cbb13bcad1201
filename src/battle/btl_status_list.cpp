// The status list. (Being built.)
#include "battle/btl_status_list.h"

#include "battle/chara/btl_chara.h"

const BtlStatus* BtlStatusList::at(std::size_t index) const {
    return index < m_records.size() ? m_records[index].get() : nullptr;
}
BtlStatus* BtlStatusList::at(std::size_t index) {
    return index < m_records.size() ? m_records[index].get() : nullptr;
}
void BtlStatusList::add(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void BtlStatusList::removeAt(std::size_t) {}
bool BtlStatusList::remove(std::int32_t) { return false; }
void BtlStatusList::clear() {}
bool BtlStatusList::cure(std::int32_t, std::int32_t) { return false; }
bool BtlStatusList::has(std::int32_t) const { return false; }
std::int32_t BtlStatusList::value(std::int32_t) const { return 0; }
std::int32_t BtlStatusList::value2(std::int32_t) const { return 0; }
std::int32_t BtlStatusList::sumValue(std::int32_t) const { return 0; }
std::int32_t BtlStatusList::sumValue2(std::int32_t) const { return 0; }
void BtlStatusList::applyDeltas(std::int32_t[BtlStatus::kModifierCount]) const {}
void BtlStatusList::setRemaining(std::int32_t, std::int32_t) {}
void BtlStatusList::recalc() {}
std::int32_t BtlStatusList::indexOf(std::int32_t) const { return -1; }
