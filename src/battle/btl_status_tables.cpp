// The status tables and look-ups. (Being built.)
#include "battle/btl_status_list.h"

bool hasStatus(const BtlStatusList&, std::int32_t) { return false; }
std::int32_t statusValue(const BtlStatusList&, std::int32_t, std::int32_t*) { return 0; }
std::int32_t statusCount(const BtlStatusList&, std::int32_t, std::int32_t*) { return 0; }
std::int32_t statusIconOf(std::int32_t) { return -1; }
std::int32_t statusTurnsOf(const BtlChara&, std::int32_t, std::int32_t) { return -1; }
void statusModifiersOf(const BtlChara&, std::int32_t, std::int32_t,
                       std::int32_t[BtlStatus::kModifierCount]) {}
