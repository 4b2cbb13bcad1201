// The field acts' status bookkeeping. (Being built.)
#include "battle/btl_field_act_mgr.h"

void BtlFieldActMgr::start(std::int32_t, std::int32_t) {}
const BtlFieldActRecord* BtlFieldActMgr::act(std::int32_t) const { return nullptr; }
void BtlFieldActMgr::recordStatusKind(std::int32_t) {}
void BtlFieldActMgr::removeActStatuses(const BtlFieldActRecord&) {}
void BtlFieldActMgr::addHealed(std::int32_t) {}
