// The least actions and their factory.
#include "battle/damage/btl_chara_action.h"

#include "battle/chara/btl_chara.h"

BtlCharaAction::BtlCharaAction(BtlChara* owner, std::int32_t command, std::int32_t argument,
                               const char* scriptName, std::int32_t scriptArg,
                               std::int32_t followUp)
    : owner(owner),
      command(command),
      argument(argument),
      scriptName(scriptName != nullptr ? scriptName : ""),
      scriptArg(scriptArg),
      followUp(followUp) {}

void BtlCharaAction::execute() {}

std::unique_ptr<BtlCharaAction> createAction(BtlChara* owner, std::int32_t command,
                                             std::int32_t argument, const char* scriptName,
                                             std::int32_t scriptArg, std::int32_t followUp) {
    return std::make_unique<BtlCharaAction>(owner, command, argument, scriptName, scriptArg,
                                            followUp);
}
