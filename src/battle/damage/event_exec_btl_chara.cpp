// The least battle-character receiver: the motion command only.
#include "battle/damage/event_exec_btl_chara.h"

#include "battle/chara/btl_chara.h"
#include "battle/chara/btl_chara_mgr.h"

bool EventExecBtlChara::acceptsCommand(const EventCommand& cmd) {
    if (chara == nullptr || cmd.size() < 2 || cmd[0] != kMotionCommand) return false;
    if (cmd[1] == chara->charaNo()) return true;
    const BtlCharaMgr* manager = chara->manager();
    return manager != nullptr && manager->resolveSpecialId(cmd[1]) == chara;
}

bool EventExecBtlChara::execute(const EventCommand& cmd) {
    if (cmd.empty() || cmd[0] != kMotionCommand) return false;
    chara->playMotionCommand(std::vector<std::int32_t>(cmd.begin(), cmd.end()));
    return true;
}
