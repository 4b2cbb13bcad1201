// The least actions and their factory.
#include "battle/damage/btl_chara_action.h"

#include "battle/btl_action_script.h"
#include "battle/btl_context.h"
#include "battle/btl_globals.h"
#include "battle/btl_least_parts.h"
#include "battle/damage/btl_damage_mgr.h"
#include "battle/chara/btl_chara.h"
#include "field/world/field_trace.h"
#include "event/script/event_runner.h"

namespace btl_chara_action_detail {

constexpr std::int32_t kAttackCommand = 0;

// Provisional: the plain attack. Its script's hit markers, counted while it is started, become
// the hits the record declares; the damage manager then loads the action and checks each
// target's hit and critical.
class BtlLeastAttackAction : public BtlCharaAction {
public:
    using BtlCharaAction::BtlCharaAction;

    void execute() override {
        BtlContext* battle = owner->battle();
        BtlHitRecord& record = owner->hitRecord;
        record.actionKind = 0;
        record.actionId = 0;
        record.attackerId = owner->id;
        record.targetId = targetId;
        record.perTarget = 1;
        record.hitCount = 0;
        EventRunner* runner = battle->eventRunner();
        BtlEventAnalyzer* analyzer = nullptr;
        if (runner != nullptr) {
            analyzer = new BtlEventAnalyzer(battle);
            runner->setAnalyzer(analyzer);  // the runner owns it
        }
        started = owner->startActionScript(command, 0, nullptr);
        if (started) ++battleAttacksPlayed;
        record.hitsDeclared = analyzer != nullptr ? analyzer->hitCount() : 0;
        fieldTrace("battle action " + std::to_string(command) + " of " + std::to_string(owner->id) +
                   " at " + std::to_string(targetId) + " hits " +
                   std::to_string(record.hitsDeclared));
        if (runner != nullptr) runner->clearAnalyzer();
        BtlDamageMgr* damage = battle->parts().damage;
        if (damage == nullptr) return;
        damage->setupAction(record);
        // Each target's hit check and critical, as the actions will make them.
        for (BtlChara* target : damage->targets) {
            target->marks.avoidResult = damage->checkHit(owner, target, record);
            BtlDamageMgr::decideCritical(*owner, *target, record.actionKind, record.actionId);
        }
    }
};

// Provisional: any other command starts its script by the path rules and ends.
class BtlLeastScriptAction : public BtlCharaAction {
public:
    using BtlCharaAction::BtlCharaAction;

    void execute() override {
        started = ::startActionScript(owner->battle(), owner->getKind(), owner->kindId, scriptArg,
                                      owner->getLevelRow(),
                                      scriptName.empty() ? nullptr : scriptName.c_str());
    }
};

}  // namespace btl_chara_action_detail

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
    if (command == btl_chara_action_detail::kAttackCommand)
        return std::make_unique<btl_chara_action_detail::BtlLeastAttackAction>(
            owner, command, argument, scriptName, scriptArg, followUp);
    return std::make_unique<btl_chara_action_detail::BtlLeastScriptAction>(
        owner, command, argument, scriptName, scriptArg, followUp);
}
