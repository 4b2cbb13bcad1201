// The battle's state machine: the base of its 28 states and the manager that keeps one object of
// each and the stack of the active ones. A state never calls another: it files a push, pop or
// change, which the manager carries out at the start of the next update pass. Game thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

class BtlContext;

enum GmStateId : std::int32_t {
    kGmStateEnter = 0,
    kGmStateChangeActiveChara = 1,
    kGmStateSelectTurn = 2,
    kGmStateThinkMonsterTurn = 3,
    kGmStateSelectCommand = 4,
    kGmStateSelectSkill = 5,
    kGmStateSelectItem = 6,
    kGmStateSelectTarget = 7,
    kGmStateHelpSkillBefore = 8,
    kGmStateReactionSkillBefore = 9,
    kGmStateReactionMoveAfter = 10,
    kGmStateExecCommand = 11,
    kGmStateWaitAction = 12,
    kGmStateHelpSkillAfter = 13,
    kGmStateReactionSkillAfter = 14,
    kGmStateSelectComboFinish = 15,
    kGmStateBurstMode = 16,
    kGmStateEndCheck = 17,
    kGmStateChainEncount = 18,
    kGmStateDeadBoss = 19,
    kGmStateStartWait = 20,
    kGmStateTurnEventWait = 21,
    kGmStateEndWait = 22,
    kGmStateResultStart = 23,
    kGmStateResultCountExp = 24,
    kGmStateResultLevelUp = 25,
    kGmStateResultDropItem = 26,
    kGmStateAfterBattle = 27,
};
inline constexpr std::int32_t kGmStateCount = 28;

class GmState {
public:
    static constexpr std::int32_t kRequestNone = -1;
    static constexpr std::int32_t kRequestPush = 0;
    static constexpr std::int32_t kRequestPop = 1;
    static constexpr std::int32_t kRequestChange = 2;

    explicit GmState(BtlContext* owner) : m_owner(owner) {}
    virtual ~GmState() = default;
    GmState(const GmState&) = delete;
    GmState& operator=(const GmState&) = delete;

    virtual void enter() {}
    virtual void leave() {}
    virtual void resume() {}
    virtual bool input(float) { return true; }
    // False ends the battle mode.
    virtual bool update(float) { return true; }
    virtual bool draw() { return true; }
    virtual std::int32_t reportedId() { return -1; }
    virtual bool isActiveState() { return true; }

    // Files a request; any but none also asks for another pass in this frame.
    void request(std::int32_t kind, std::int32_t target);
    std::int32_t requestKind() const { return m_requestKind; }
    std::int32_t requestTarget() const { return m_requestTarget; }
    void clearRequest() { m_requestKind = m_requestTarget = kRequestNone; }
    bool busy() const { return m_busy; }
    void setBusy(bool busy) { m_busy = busy; }
    BtlContext& owner() const { return *m_owner; }

protected:
    void changeTo(std::int32_t id) { request(kRequestChange, id); }
    void pushTo(std::int32_t id) { request(kRequestPush, id); }

private:
    BtlContext* m_owner;
    std::int32_t m_requestKind = kRequestNone;
    std::int32_t m_requestTarget = kRequestNone;
    bool m_busy = false;
};

class GmStateMgr {
public:
    // The 28 states of the battle, made in their member order.
    explicit GmStateMgr(BtlContext* owner);
    // States a test supplies, by id (a null entry answers null).
    GmStateMgr(BtlContext* owner, std::unique_ptr<GmState> (&states)[kGmStateCount]);
    ~GmStateMgr();
    GmStateMgr(const GmStateMgr&) = delete;
    GmStateMgr& operator=(const GmStateMgr&) = delete;

    // Null outside 0..27.
    GmState* getState(std::int32_t id) const;
    // True (and nothing) for an unknown id; else whether the entered state filed a request.
    bool pushState(std::int32_t id);
    void popState();
    bool changeState(std::int32_t id);
    void clearStates();
    void processRequests();
    bool updateTop(float dt);
    bool inputTop(float dt);
    bool drawTop();
    void clearTopBusy();
    bool isTopStartWait() const;

    GmState* top() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    std::size_t depth() const { return m_stack.size(); }
    std::int32_t topId() const { return m_topId; }
    // The id of a state object (-1 for none of the manager's).
    std::int32_t idOf(const GmState* state) const;
    BtlContext* owner() const { return m_owner; }

private:
    BtlContext* m_owner;
    std::deque<GmState*> m_stack;
    std::int32_t m_topId = -1;
    // By id; destroyed in reverse member order.
    std::unique_ptr<GmState> m_states[kGmStateCount];
};

// The member order of the 28 states: ids with end check, burst and combo finish as 17, 16, 15.
extern const std::int32_t kGmStateMemberOrder[kGmStateCount];
