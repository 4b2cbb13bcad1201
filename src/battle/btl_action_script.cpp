// Battle action scripts. (Being built.)
#include "battle/btl_action_script.h"

#include "battle/btl_context.h"

std::string actionScriptPath(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                             const char*) {
    return {};
}
std::string commonScriptPath(std::int32_t) { return {}; }
std::int32_t battleScriptPosition() { return 0; }
bool startActionScript(BtlContext*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                       const char*) {
    return false;
}
void startCommonScript(BtlContext*, std::int32_t, BtlChara*, bool) {}
bool startScriptByPath(BtlContext*, const char*) { return false; }
bool startMonsterScript(BtlContext*, BtlChara&) { return false; }
bool startCommandList(BtlContext*, const std::vector<std::int32_t>&, bool) { return false; }
bool startVictoryScript(BtlContext*, BtlChara&) { return false; }
bool startLevelUpScript(BtlContext*, BtlChara&) { return false; }
bool startEscapeScript(BtlContext*, BtlChara&) { return false; }
bool startEscapeWait(BtlContext*) { return false; }
void BtlEventAnalyzer::onCommand(std::span<const std::int32_t>) {}
void* BtlEventAnalyzer::resolveActor(std::int32_t) { return nullptr; }

bool BtlContext::startSkillScript(std::int32_t kind, std::int32_t kindId, std::int32_t column,
                                  std::int32_t dataRow, const char* name) {
    return startActionScript(this, kind, kindId, column, dataRow, name);
}
