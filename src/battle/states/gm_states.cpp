// The battle states' least flow.
#include "battle/states/gm_states.h"

#include "app/framework/battle_return.h"
#include "app/input/input.h"
#include "battle/btl_context.h"
#include "battle/btl_globals.h"
#include "battle/btl_timeline.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/hud/btl_hud_command.h"
#include "battle/hud/btl_hud_mgr.h"
#include "battle/hud/btl_hud_monster.h"
#include "event/script/event_runner.h"
#include "sound/calls/sound_calls.h"

namespace {

// Runs a battle as a chain of states that hand on by request: an enter or update names the next
// state and returns, and the manager makes the switch when it next processes requests. A state
// that asks in its enter is passed through within that call, while one that asks in its update
// stands for at least a frame. The path leads from the opening to select-turn, which stands until
// the context's outcome is no longer -1, and then through the end check and results to the
// after-battle state. In scripted battles the start, turn-event and end waits also exchange phases
// with the script through the shared globals.
template <class State>
std::unique_ptr<GmState> make(BtlContext* owner) {
    return std::make_unique<State>(owner);
}

bool scripted() { return battleScriptVars[kBattleWordScripted] != 0; }

constexpr std::uint32_t kPadDecide = 2;

// Optional: while it is null the opening only asks each frame whether the scene is ready.
BattleLoadWait g_loadWait = nullptr;

}  // namespace

void setBattleLoadWait(BattleLoadWait wait) { g_loadWait = wait; }
BattleLoadWait battleLoadWait() { return g_loadWait; }

// The caller owns the new state. A new id needs its own case here, or it falls through to the
// default and gives null.
std::unique_ptr<GmState> makeBattleState(std::int32_t id, BtlContext* owner) {
    switch (id) {
        case kGmStateEnter: return make<GmStateBtlEnter>(owner);
        case kGmStateChangeActiveChara: return make<GmStateBtlChangeActiveChara>(owner);
        case kGmStateSelectTurn: return make<GmStateBtlSelectTurn>(owner);
        case kGmStateThinkMonsterTurn: return make<GmStateBtlThinkMonsterTurn>(owner);
        case kGmStateSelectCommand: return make<GmStateBtlSelectCommand>(owner);
        case kGmStateSelectSkill: return make<GmStateBtlSelectSkill>(owner);
        case kGmStateSelectItem: return make<GmStateBtlSelectItem>(owner);
        case kGmStateSelectTarget: return make<GmStateBtlSelectTarget>(owner);
        case kGmStateHelpSkillBefore: return make<GmStateBtlHelpSkillBefore>(owner);
        case kGmStateReactionSkillBefore: return make<GmStateBtlReactionSkillBefore>(owner);
        case kGmStateReactionMoveAfter: return make<GmStateBtlReactionMoveAfter>(owner);
        case kGmStateExecCommand: return make<GmStateBtlExecCommand>(owner);
        case kGmStateWaitAction: return make<GmStateBtlWaitAction>(owner);
        case kGmStateHelpSkillAfter: return make<GmStateBtlHelpSkillAfter>(owner);
        case kGmStateReactionSkillAfter: return make<GmStateBtlReactionSkillAfter>(owner);
        case kGmStateSelectComboFinish: return make<GmStateBtlSelectComboFinish>(owner);
        case kGmStateBurstMode: return make<GmStateBtlBurstMode>(owner);
        case kGmStateEndCheck: return make<GmStateBtlEndCheck>(owner);
        case kGmStateChainEncount: return make<GmStateBtlChainEncount>(owner);
        case kGmStateDeadBoss: return make<GmStateBtlDeadBoss>(owner);
        case kGmStateStartWait: return make<GmStateBtlStartWait>(owner);
        case kGmStateTurnEventWait: return make<GmStateBtlTurnEventWait>(owner);
        case kGmStateEndWait: return make<GmStateBtlEndWait>(owner);
        case kGmStateResultStart: return make<GmStateBtlResultStart>(owner);
        case kGmStateResultCountExp: return make<GmStateBtlResultCountExp>(owner);
        case kGmStateResultLevelUp: return make<GmStateBtlResultLevelUp>(owner);
        case kGmStateResultDropItem: return make<GmStateBtlResultDropItem>(owner);
        case kGmStateAfterBattle: return make<GmStateBtlAfterBattle>(owner);
        default: return nullptr;
    }
}

// --- Opening and turn start -----------------------------------------------------------------

void GmStateBtlEnter::enter() {
    // The state object can be entered again, so the flag is cleared here and not only at
    // construction.
    m_openingDone = false;
    // Hidden before the field is set up, and shown again only once the scene is ready.
    owner().setSceneHidden(true);
    owner().setUpField();
}

bool GmStateBtlEnter::update(float) {
    if (!m_openingDone) {
        if (!owner().sceneReady()) {
            if (const BattleLoadWait wait = battleLoadWait()) wait(owner());
            // Asked again after the hook, so a load that finishes inside it starts the battle in
            // this same frame.
            if (!owner().sceneReady()) return true;
        }
        owner().setSceneHidden(false);
        owner().startBattle();
        owner().playBattleMusic();
        // Keeps the start from running a second time while busy() holds the state here for more
        // frames.
        m_openingDone = true;
    }
    if (busy()) return true;
    changeTo(kGmStateStartWait);
    // Still runs in this state, because changeTo only notes the request.
    owner().setFrameTimeLimit(1.0f);
    return true;
}

void GmStateBtlStartWait::enter() {
    if (scripted()) {
        // Phase 1 tells the script that the battle is waiting. No change is requested, so update
        // takes over until the script answers.
        battleScriptPhase = 1;
        return;
    }
    changeTo(owner().fieldActRunning() ? kGmStateWaitAction : kGmStateSelectTurn);
}

bool GmStateBtlStartWait::update(float) {
    // Any phase from 2 up lets the battle go on: 1 waits, 2 passes.
    if (battleScriptPhase < 2) return true;
    changeTo(battleEndRequested ? kGmStateEndCheck : kGmStateSelectTurn);
    return true;
}

bool GmStateBtlSelectTurn::update(float) {
    // m_firstFrame is set on each entry but m_roundStarted is never cleared, so the round starts
    // once per state object, while the run outcome is looked at on every entry.
    if (m_firstFrame) {
        m_firstFrame = false;
        if (!m_roundStarted) {
            m_roundStarted = true;
            startFirstRound();
        }
        // These cases only record how the battle ended. The outcome check at the end of this same
        // update reads it back through the context.
        switch (battleRunOutcome) {
            case 0: battleEndRequested = true; break;
            case 2: owner().knockOutParty(); break;
            case 3: owner().setEscapeFlag(); break;
            default: break;
        }
    }
    if (m_attacking) {
        if (runnerSettled()) {
            m_attacking = false;
            finishAttack();
        }
    } else if (vantor::isPadButton(kPadDecide, 1, nullptr)) {
        m_attacking = startAttack() && !runnerSettled();
    }
    // Not asked while an attack is playing, so a blow that decides the battle is played out and
    // finished before the end check.
    if (!m_attacking && owner().getOutcome() != -1) changeTo(kGmStateEndCheck);
    return true;
}

bool GmStateBtlSelectTurn::startAttack() {
    BtlCharaMgr* charas = owner().parts().charas;
    if (charas == nullptr) return false;
    BtlChara* attacker = charas->findBySlot(0);
    std::vector<BtlChara*> monsters;
    charas->collectTargets(7, kBtlTargetAlive, monsters);
    // Each refusal comes before the turn upkeep, so pressing decide without an attacker or a
    // target changes nothing about the character.
    if (attacker == nullptr || !attacker->alive() || monsters.empty()) return false;
    // The turn start's upkeep, as the turn order will run it.
    attacker->startTurn(0);
    charas->resetForAction();
    attacker->queueAction(0, 0, nullptr, 0, 0);
    // The target belongs to the front action, so the action has to be queued first.
    attacker->setFrontActionTarget(monsters.front()->id);
    // The attack lasts over several frames, so the id is kept and the character looked up again at
    // the end, instead of holding a pointer.
    m_attackerId = attacker->id;
    // Read before the action is run, because finishAttack needs it for the timeline afterwards.
    m_attackWait = static_cast<std::int32_t>(attacker->frontActionWaitTime());
    attacker->execFrontAction();
    return true;
}

void GmStateBtlSelectTurn::startFirstRound() {
    const BtlParts& parts = owner().parts();
    if (parts.timeline != nullptr) {
        parts.timeline->startNewRound(false);
        parts.timeline->layOut(false);
    }
    // The timeline is dealt with first, so a battle without a HUD still gets its round.
    if (parts.hud == nullptr || parts.charas == nullptr) return;
    parts.hud->showAll(0.0f);
    std::vector<BtlChara*> monsters;
    parts.charas->collectTargets(7, kBtlTargetAlive, monsters);
    if (BtlHudParamMonster* panel = parts.hud->monster(); panel != nullptr && !monsters.empty()) {
        panel->open();
        panel->setChara(monsters.front());
    }
    BtlChara* member = parts.charas->findBySlot(0);
    if (BtlHudCommand* command = parts.hud->command(); command != nullptr && member != nullptr) {
        command->setupFor(*member);
        command->select(0);
        command->show(0.0f);
    }
}

void GmStateBtlSelectTurn::finishAttack() {
    const BtlParts& parts = owner().parts();
    BtlCharaMgr* charas = parts.charas;
    BtlChara* attacker = charas != nullptr ? charas->findById(m_attackerId) : nullptr;
    // Cleared before the early return, so no old id stays behind when the attacker is no longer
    // found.
    m_attackerId = -1;
    if (attacker == nullptr) return;
    if (parts.timeline != nullptr) parts.timeline->finishAction(attacker, m_attackWait);
    std::vector<BtlChara*> monsters;
    // Collected afresh, since the attack may have felled the monster on the panel. If the first of
    // two falls, the panel moves to the second; if none stands, it closes.
    charas->collectTargets(7, kBtlTargetAlive, monsters);
    BtlHudParamMonster* panel = parts.hud != nullptr ? parts.hud->monster() : nullptr;
    if (panel == nullptr) return;
    // The panel shows the next target as it stands now.
    if (monsters.empty())
        panel->close();
    else
        panel->setChara(monsters.front());
}

bool GmStateBtlSelectTurn::runnerSettled() {
    const EventRunner* runner = owner().eventRunner();
    // A scripted battle's story event stays at the bottom of the runner.
    const std::size_t allowed = scripted() ? 1 : 0;
    // With no runner there is nothing to wait for, so the attack counts as settled. With one event
    // left a scripted battle is settled and any other still waits.
    return runner == nullptr || runner->eventCount() <= allowed;
}

// Pushed, not changed to, so this state stays below select-turn. The later change to the end check
// clears both from the stack.
void GmStateBtlThinkMonsterTurn::enter() { pushTo(kGmStateSelectTurn); }

void GmStateBtlChangeActiveChara::enter() {
    setBusy(false);
    // No timeline yet: the round is always over.
    changeTo(kGmStateSelectTurn);
}

bool GmStateBtlChangeActiveChara::update(float) {
    if (busy()) return true;
    // A requested end goes before the rest of the turn.
    changeTo(battleEndRequested ? kGmStateEndCheck : kGmStateHelpSkillBefore);
    return true;
}

void GmStateBtlTurnEventWait::enter() {
    // Phase 3 is answered with 4 and the state waits. Any other phase, or an unscripted battle,
    // passes straight on.
    if (scripted() && battleScriptPhase == 3) {
        battleScriptPhase = 4;
        return;
    }
    changeTo(kGmStateChangeActiveChara);
}

bool GmStateBtlTurnEventWait::update(float) {
    // Tested first, so a requested end wins even when the phase would let the turn go on.
    if (battleEndRequested) {
        changeTo(kGmStateEndCheck);
    } else if (battleScriptPhase == 5 || battleScriptPhase == 3) {
        // Enter has already turned 3 into 4, so a 3 seen here has been set again since and also
        // releases the wait.
        changeTo(kGmStateChangeActiveChara);
    }
    return true;
}

// --- Execution --------------------------------------------------------------------------------

void GmStateBtlHelpSkillBefore::enter() { changeTo(kGmStateExecCommand); }
void GmStateBtlReactionSkillBefore::enter() { changeTo(kGmStateExecCommand); }
void GmStateBtlReactionMoveAfter::enter() { changeTo(kGmStateExecCommand); }
// States 8, 9 and 10 all lead here, and each asks in its enter, so entering one of them reaches
// the action wait in a single processing call.
void GmStateBtlExecCommand::enter() { changeTo(kGmStateWaitAction); }

bool GmStateBtlWaitAction::update(float) {
    // Asked in update, so the state stands for at least one frame, and longer while something
    // keeps it busy.
    if (!busy()) changeTo(kGmStateReactionSkillAfter);
    return true;
}

void GmStateBtlHelpSkillAfter::enter() { changeTo(kGmStateReactionSkillAfter); }

void GmStateBtlReactionSkillAfter::enter() {
    // With the outcome decided the end check follows at once. Otherwise the state stands until its
    // update asks for the same step.
    if (owner().getOutcome() != -1) changeTo(kGmStateEndCheck);
}

bool GmStateBtlReactionSkillAfter::update(float) {
    changeTo(kGmStateEndCheck);
    return true;
}

// --- End check and special phases -------------------------------------------------------------

void GmStateBtlSelectComboFinish::enter() { changeTo(kGmStateEndCheck); }
// Closes the loop of an undecided battle: end check, burst, turn-event wait, change of active
// character, select-turn.
void GmStateBtlBurstMode::enter() { changeTo(kGmStateTurnEventWait); }

void GmStateBtlEndCheck::enter() {
    // Read once, so the stored result and the branch below cannot disagree.
    const std::int32_t outcome = owner().getOutcome();
    // Written on every check, so the result holds -1 while the battle is still going on.
    if (BtlReturn* result = owner().battleReturn()) result->result = outcome;
    // -1 goes back into the turn loop by way of the burst state. Any other value, such as 0 or 3,
    // goes on towards the end wait.
    changeTo(outcome == -1 ? kGmStateBurstMode : kGmStateChainEncount);
}

void GmStateBtlChainEncount::enter() { changeTo(kGmStateDeadBoss); }
void GmStateBtlDeadBoss::enter() { changeTo(kGmStateEndWait); }

void GmStateBtlEndWait::enter() {
    if (scripted()) {
        // Phase 7 tells the script that the battle is decided, and update then waits for its
        // answer.
        battleScriptPhase = 7;
        return;
    }
    changeTo(kGmStateResultStart);
}

bool GmStateBtlEndWait::update(float) {
    // Only 8 itself releases this wait, unlike the start wait, which accepts any phase from its
    // threshold up.
    if (battleScriptPhase != 8) return true;
    changeTo(battleScriptVars[kBattleWordShowResults] == 1 ? kGmStateResultStart
                                                          : kGmStateAfterBattle);
    return true;
}

// --- Results ----------------------------------------------------------------------------------

void GmStateBtlResultStart::enter() {
    if (owner().noOpening()) {
        owner().requestPopBattleGroup();
        return;
    }
    setBusy(false);
}

bool GmStateBtlResultStart::update(float) {
    // Anything that sets busy after the entry holds the results here until it is cleared.
    if (!busy()) changeTo(kGmStateResultCountExp);
    return true;
}

void GmStateBtlResultCountExp::enter() {
    // Only outcome 0 stays for the count; a lost or escaped battle, 2 or 3, goes straight to the
    // after-battle state.
    if (owner().getOutcome() != 0) changeTo(kGmStateAfterBattle);
}

bool GmStateBtlResultCountExp::update(float) {
    // Nothing is counted yet: the results pass on to the after-battle step.
    changeTo(kGmStateAfterBattle);
    return true;
}

void GmStateBtlResultLevelUp::enter() { changeTo(kGmStateResultDropItem); }
void GmStateBtlResultDropItem::enter() { changeTo(kGmStateAfterBattle); }

void GmStateBtlAfterBattle::enter() {
    const BtlReturn* result = owner().battleReturn();
    // Reads the result the end check stored. The music is left alone after a defeat, in a scripted
    // battle, or when there is no result object.
    if (!scripted() && result != nullptr && result->result != BtlReturn::kDefeat) {
        stopBgmNow(1);
        const std::int32_t music = owner().fieldMusic();
        // Both ends are included: 0 and 212 pass, -1 and 213 do not. Outside the range the battle
        // music is still stopped, but nothing is faded in.
        if (music >= 0 && music <= 212) {
            // The level is set to zero first, so the fade starts from silence.
            setBgmFadeLevel(0.0f, 0);
            fadeInBgm(3.0f, 0);
        }
    }
    // A scripted battle hands its result over through this global, defeat included.
    if (scripted() && result != nullptr) scriptedBattleResult = result->result;
}

// The only update here that answers false, which is how the battle mode learns that the battle is
// over.
bool GmStateBtlAfterBattle::update(float) { return false; }
