// The 28 battle states in their least forms: the opening waits for the scene and starts the
// battle, the script handshakes keep their phases, select-turn stands until an outcome is decided
// (decide requests the end), and the end check, chain, boss, end-wait and result states follow the
// flow to the after-battle step, which brings the field's music back and ends the battle.
// Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/states/gm_state.h"

// The state object of an id 0..27, null for any other.
std::unique_ptr<GmState> makeBattleState(std::int32_t id, BtlContext* owner);

class GmStateBtlEnter : public GmState {
public:
    using GmState::GmState;
    void enter() override;
    bool update(float dt) override;
    bool openingDone() const { return m_openingDone; }

private:
    bool m_openingDone = false;
};

class GmStateBtlChangeActiveChara : public GmState {
public:
    using GmState::GmState;
    void enter() override;
    bool update(float dt) override;
};

// Provisional: on its first entry it starts the first round on the timeline and shows the HUD
// with the first standing monster's panel and the formation-slot-0 member's command menu on
// "Attack". Decide runs that member's turn upkeep and plays its normal attack on the first
// standing monster, after which its card finishes its action; once the event runner has
// settled, the battle's outcome (every monster fallen, the party down, an escape) ends it.
class GmStateBtlSelectTurn : public GmState {
public:
    using GmState::GmState;
    void enter() override {
        m_firstFrame = true;
        m_attacking = false;
    }
    bool update(float dt) override;

private:
    // False when there is no one to attack with or no one to attack.
    bool startAttack();
    bool runnerSettled();
    void startFirstRound();
    // The attacker's card finishes its action; the monster panel follows the next target.
    void finishAttack();

    bool m_firstFrame = true;
    bool m_attacking = false;
    bool m_roundStarted = false;
    std::int32_t m_attackerId = -1;
    std::int32_t m_attackWait = 0;
};

class GmStateBtlThinkMonsterTurn : public GmState {
public:
    using GmState::GmState;
    void enter() override;
};

// Command input (4 to 7): no command to choose yet.
class GmStateBtlSelectCommand : public GmState {
public:
    using GmState::GmState;
};
class GmStateBtlSelectSkill : public GmState {
public:
    using GmState::GmState;
};
class GmStateBtlSelectItem : public GmState {
public:
    using GmState::GmState;
};
class GmStateBtlSelectTarget : public GmState {
public:
    using GmState::GmState;
};

// Execution (8 to 14): each passes the turn on as the flow does when nothing is performed.
class GmStateBtlHelpSkillBefore : public GmState {
public:
    using GmState::GmState;
    void enter() override;
};
class GmStateBtlReactionSkillBefore : public GmState {
public:
    using GmState::GmState;
    void enter() override;
};
class GmStateBtlReactionMoveAfter : public GmState {
public:
    using GmState::GmState;
    void enter() override;
};
class GmStateBtlExecCommand : public GmState {
public:
    using GmState::GmState;
    void enter() override;
};
class GmStateBtlWaitAction : public GmState {
public:
    using GmState::GmState;
    bool update(float dt) override;
};
class GmStateBtlHelpSkillAfter : public GmState {
public:
    using GmState::GmState;
    void enter() override;
};
class GmStateBtlReactionSkillAfter : public GmState {
public:
    using GmState::GmState;
    void enter() override;
    bool update(float dt) override;
};

class GmStateBtlSelectComboFinish : public GmState {
public:
    using GmState::GmState;
    void enter() override;
};
class GmStateBtlBurstMode : public GmState {
public:
    using GmState::GmState;
    void enter() override;
};
class GmStateBtlEndCheck : public GmState {
public:
    using GmState::GmState;
    void enter() override;
};
class GmStateBtlChainEncount : public GmState {
public:
    using GmState::GmState;
    void enter() override;
};
class GmStateBtlDeadBoss : public GmState {
public:
    using GmState::GmState;
    void enter() override;
};

class GmStateBtlStartWait : public GmState {
public:
    using GmState::GmState;
    void enter() override;
    bool update(float dt) override;
    std::int32_t reportedId() override { return kGmStateStartWait; }
};
class GmStateBtlTurnEventWait : public GmState {
public:
    using GmState::GmState;
    void enter() override;
    bool update(float dt) override;
};
class GmStateBtlEndWait : public GmState {
public:
    using GmState::GmState;
    void enter() override;
    bool update(float dt) override;
};

class GmStateBtlResultStart : public GmState {
public:
    using GmState::GmState;
    void enter() override;
    bool update(float dt) override;
};
class GmStateBtlResultCountExp : public GmState {
public:
    using GmState::GmState;
    void enter() override;
    bool update(float dt) override;
};
class GmStateBtlResultLevelUp : public GmState {
public:
    using GmState::GmState;
    void enter() override;
};
class GmStateBtlResultDropItem : public GmState {
public:
    using GmState::GmState;
    void enter() override;
};
class GmStateBtlAfterBattle : public GmState {
public:
    using GmState::GmState;
    void enter() override;
    bool update(float dt) override;
};
