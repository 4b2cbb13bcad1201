// The battle character's action queue, its front action and the hits of its scripts.
#include <algorithm>

#include "battle/btl_context.h"
#include "battle/btl_field_act_mgr.h"
#include "battle/btl_least_parts.h"
#include "battle/btl_timeline.h"
#include "battle/chara/btl_chara.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/damage/btl_chara_action.h"
#include "battle/damage/btl_damage_mgr.h"
#include "battle/damage/event_exec_btl_chara.h"
#include "event/chara/chara.h"

// The new action goes to the front, so the latest one queued is the one the front accessors see
// and execFrontAction() runs first. The queue owns it; the returned pointer is good only until the
// action is popped, cancelled, cleared or finished.
BtlCharaAction* BtlChara::queueAction(std::int32_t command, std::int32_t argument,
                                      const char* scriptName, std::int32_t scriptArg,
                                      std::int32_t followUp) {
    actionQueue.push_front(createAction(this, command, argument, scriptName, scriptArg, followUp));
    return actionQueue.front().get();
}

BtlCharaAction* BtlChara::frontAction() const {
    return actionQueue.empty() ? nullptr : actionQueue.front().get();
}

// An empty queue reads as -1 here, as it does for the target id and the action id; the classes,
// the range and the wait time read as 0 instead.
std::int32_t BtlChara::frontActionKind() const {
    const BtlCharaAction* action = frontAction();
    return action != nullptr ? action->command : -1;
}

// Looks the stored id up afresh on each call, so the answer is null for an empty queue, without a
// manager or when the id finds no one.
BtlChara* BtlChara::frontActionTarget() const {
    const BtlCharaAction* action = frontAction();
    const BtlCharaMgr* charas = manager();
    return action != nullptr && charas != nullptr ? charas->findById(action->targetId) : nullptr;
}

void BtlChara::setFrontActionTarget(std::int32_t id) {
    if (BtlCharaAction* action = frontAction()) action->targetId = id;
}

// Destroys the action, so pointers taken from frontAction() or queueAction() to it must not be
// used afterwards.
void BtlChara::popFrontAction() {
    if (!actionQueue.empty()) actionQueue.pop_front();
}

std::int32_t BtlChara::frontActionTargetId() const {
    const BtlCharaAction* action = frontAction();
    return action != nullptr ? action->targetId : -1;
}

std::int32_t BtlChara::frontActionTargetClass() const {
    const BtlCharaAction* action = frontAction();
    return action != nullptr ? action->targetClass() : 0;
}

std::int32_t BtlChara::frontActionReviveClass() const {
    const BtlCharaAction* action = frontAction();
    return action != nullptr ? action->reviveClass() : 0;
}

std::int32_t BtlChara::frontActionRange() const {
    const BtlCharaAction* action = frontAction();
    return action != nullptr ? action->range() : 0;
}

std::int32_t BtlChara::frontActionId() const {
    const BtlCharaAction* action = frontAction();
    return action != nullptr ? action->actionId() : -1;
}

float BtlChara::frontActionWaitTime() const {
    const BtlCharaAction* action = frontAction();
    return action != nullptr ? action->waitTime() : 0.0f;
}

// With an empty queue the caller's vector is left as it was, not cleared.
void BtlChara::frontActionAttackAttributes(std::vector<std::int32_t>& out) const {
    if (const BtlCharaAction* action = frontAction()) action->attackAttributes(out);
}

void BtlChara::clearActionQueue() { actionQueue.clear(); }

// Searches from the front and removes the first match only: of two queued actions with the same
// script number the later queued one goes, and a second call is needed for the other. The result
// tells whether one was removed.
bool BtlChara::cancelQueued(std::int32_t scriptNo) {
    const auto found = std::find_if(actionQueue.begin(), actionQueue.end(),
                                    [scriptNo](const std::unique_ptr<BtlCharaAction>& action) {
                                        return action != nullptr && action->scriptNo() == scriptNo;
                                    });
    if (found == actionQueue.end()) return false;
    actionQueue.erase(found);
    return true;
}

// Settles the roles and targets first, then runs the action, and removes it last. It stays queued
// while it runs because the queue owns it, and its wait time and attributes are still read
// afterwards.
void BtlChara::execFrontAction() {
    BtlCharaAction* action = frontAction();
    if (action == nullptr) return;
    BtlCharaMgr* charas = manager();
    const BtlParts& parts = m_battle->parts();
    BtlBattleValues& values = m_battle->values();

    BtlChara* target = charas != nullptr ? charas->findById(action->targetId) : nullptr;
    if (charas != nullptr) {
        charas->actor = this;
        charas->target = target;
    }
    if (parts.targets != nullptr)
        parts.targets->setTargeting(action->targetClass(), action->reviveClass());

    // Id 0 is a valid forced target; only a negative value means none. With 3 here, character 3
    // takes both target roles and the action's own id becomes 3, whatever was chosen before.
    if (values.forcedTargetId >= 0) {
        BtlChara* forced = charas != nullptr ? charas->findById(values.forcedTargetId) : nullptr;
        // Read before the role is overwritten below, since this is the character whose place in
        // the selection is given up for the forced one.
        BtlChara* previous = charas != nullptr ? charas->secondaryTarget : nullptr;
        if (charas != nullptr) {
            charas->secondaryTarget = forced;
            charas->target = forced;
        }
        if (parts.targets != nullptr && previous != nullptr) parts.targets->drop(previous);
        if (parts.targets != nullptr && forced != nullptr) parts.targets->take(forced);
        action->targetId = values.forcedTargetId;
        target = forced;
    }
    // Extra targets only join the selection; the manager's roles and the action's target id stay
    // with the main target. Negative or unknown ids are skipped.
    for (const std::int32_t extraId : values.extraTargetIds) {
        BtlChara* extra = extraId >= 0 && charas != nullptr ? charas->findById(extraId) : nullptr;
        if (extra != nullptr && parts.targets != nullptr) parts.targets->take(extra);
    }

    for (EventExecBtlChara* receiver : eventReceivers) {
        if (receiver != nullptr) receiver->onReset();
    }
    // Comes after the forced target is settled, so a monster turns toward the party member it will
    // really act on. Other pairings keep their facing.
    if (getKind() == kBtlCharaMonster && target != nullptr && target->getKind() == kBtlCharaParty &&
        sceneChara != nullptr) {
        sceneChara->setYaw(sceneChara->yawTo(target->getReferencePoint(0)).y);
    }

    action->execute();
    if (parts.timeline != nullptr) parts.timeline->reportAction(this, action->waitTime());

    std::vector<std::int32_t> attributes;
    action->attackAttributes(attributes);
    // An action with a single attribute writes the first counter only; the second keeps its
    // earlier value.
    if (attributes.size() > 0) counters[kBtlCountAttackAttr0] = attributes[0];
    if (attributes.size() > 1) counters[kBtlCountAttackAttr1] = attributes[1];

    // The action's script may have queued another one in front of it meanwhile.
    const auto done = std::find_if(
        actionQueue.begin(), actionQueue.end(),
        [action](const std::unique_ptr<BtlCharaAction>& queued) { return queued.get() == action; });
    // Erased by identity, not with popFrontAction(): if the script pushed B before the running A,
    // popping would drop B unrun.
    if (done != actionQueue.end()) actionQueue.erase(done);
    ++counters[kBtlCountActions];
}

// False means only that there is no action. True also covers the cases without a selector or a
// valid target, so it does not promise that the target changed.
bool BtlChara::retargetFrontAction() {
    BtlCharaAction* action = frontAction();
    if (action == nullptr) return false;
    BtlTargetSelect* targets = m_battle->parts().targets;
    if (targets == nullptr) return true;
    // The selector needs the action's classes and range before choose(), which starts from the
    // target the action already has.
    targets->setTargeting(action->targetClass(), action->reviveClass());
    targets->setRange(action->range());
    BtlChara* chosen = targets->choose(action->targetId, action->range());
    // No valid target leaves the roles and the action as they were.
    if (chosen == nullptr) return true;
    if (BtlCharaMgr* charas = manager()) {
        charas->secondaryTarget = chosen;
        charas->target = chosen;
    }
    if (chosen->id != action->targetId) action->targetId = chosen->id;
    return true;
}

// ---- Hits -----------------------------------------------------------------------------------

void BtlChara::hitCommand(std::int32_t hitEffect, std::int32_t value, std::int32_t sharePercent) {
    // While a field act is running it takes the hit, and the effect, value and share passed here
    // are not used.
    BtlFieldActMgr* fieldActs = m_battle->parts().fieldActs;
    if (fieldActs != nullptr && fieldActs->isRunning()) {
        fieldActs->takeHit();
        return;
    }
    const BtlCharaMgr* charas = manager();
    BtlChara* actor = charas != nullptr ? charas->actor : nullptr;
    // The hit is counted on the acting character's record even when another character plays the
    // script; without an actor this character counts its own.
    BtlChara* hitter = actor != nullptr && actor != this ? actor : this;
    hitter->hit(hitEffect, value, sharePercent);
}

void BtlChara::hit(std::int32_t hitEffect, std::int32_t value, std::int32_t sharePercent) {
    BtlHitRecord& record = hitRecord;
    // Besides skipping undeclared hits, this keeps the division by hitsDeclared below away from
    // zero.
    if (record.hitsDeclared > 0) {
        record.hitEffect = hitEffect;
        record.hitEffectValue = value;
        record.share = static_cast<float>(sharePercent) / 100.0f;
        // A share of exactly 100 percent stands for an even split unless noSplit is set: with 4
        // declared hits and perTarget 1 each hit carries 0.25. Any other percentage is kept, so 30
        // stays 0.3.
        if (!record.noSplit && record.share == 1.0f)
            record.share = 1.0f / static_cast<float>(record.hitsDeclared) *
                           static_cast<float>(record.perTarget);
        if (BtlDamageMgr* damage = m_battle->parts().damage) damage->hit(record);
        // Counted after the damage manager has seen the record, so during its call hitCount is the
        // number of earlier hits, the zero-based form isLastHit() works with.
        ++record.hitCount;
        if (record.hitCount >= record.perTarget * record.hitsDeclared) record.resetAfterAction();
    }
    BtlFieldActMgr* fieldActs = m_battle->parts().fieldActs;
    // In the middle of a series the count is at least 1 here, so a pending field act step is held
    // back until the series is over.
    if (record.hitCount == 0 && fieldActs != nullptr && fieldActs->hasPendingStep())
        fieldActs->continueStep();
}

bool BtlChara::isLastHit() const {
    // More targets than declared hits would make n 0: every hit is then the last one.
    const std::int32_t perTarget = std::max(hitRecord.perTarget, 1);
    const std::int32_t n = std::max(hitRecord.hitsDeclared / perTarget, 1);
    // With 3 declared hits and perTarget 1, n is 3: counts 0 and 1 give 1 and 2, and count 2 gives
    // 3, the last hit.
    return hitRecord.hitCount % n + 1 == n;
}

void BtlChara::runSlotSequence() { m_battle->runSlotSequence(*this); }

// An event script for this character takes precedence; the skill script is started only when there
// is none to run, and it does not receive value.
bool BtlChara::startActionScript(std::int32_t scriptArg, std::int32_t value, const char* name) {
    if (m_battle->tryEventScript(m_charaNo, scriptArg, value, name)) return true;
    return m_battle->startSkillScript(getKind(), kindId, scriptArg, getLevelRow(), name);
}
