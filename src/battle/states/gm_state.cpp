// The battle state machine's requests, stack and the manager's passes.
#include "battle/states/gm_state.h"

#include "battle/btl_context.h"
#include "battle/states/gm_states.h"

#include <string>

#include "field/world/field_trace.h"

// Positions 15 and 17 hold ids 17 and 15, so id 17 is built right after 14, and id 15 right before
// 18. Each id must appear exactly once, since a missing one would leave its slot null.
const std::int32_t kGmStateMemberOrder[kGmStateCount] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 16, 15, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};

// There is one request slot, so a second call before the manager consumes the first replaces it.
void GmState::request(std::int32_t kind, std::int32_t target) {
    m_requestKind = kind;
    m_requestTarget = target;
    if (kind != kRequestNone) m_owner->setRepeat(true);
}

GmStateMgr::GmStateMgr(BtlContext* owner) : m_owner(owner) {
    for (const std::int32_t id : kGmStateMemberOrder) m_states[id] = makeBattleState(id, owner);
}

GmStateMgr::GmStateMgr(BtlContext* owner, std::unique_ptr<GmState> (&states)[kGmStateCount])
    : m_owner(owner) {
    for (std::int32_t id = 0; id < kGmStateCount; ++id) m_states[id] = std::move(states[id]);
}

GmStateMgr::~GmStateMgr() {
    // Active states get their leave() while all the state objects still exist; only then are the
    // objects freed.
    clearStates();
    for (int i = kGmStateCount - 1; i >= 0; --i) m_states[kGmStateMemberOrder[i]].reset();
}

GmState* GmStateMgr::getState(std::int32_t id) const {
    if (id < 0 || id >= kGmStateCount) return nullptr;
    return m_states[id].get();
}

std::int32_t GmStateMgr::idOf(const GmState* state) const {
    for (std::int32_t id = 0; id < kGmStateCount; ++id) {
        // The null test keeps a null argument from matching an empty slot.
        if (state != nullptr && m_states[id].get() == state) return id;
    }
    return -1;
}

namespace {

void traceEnter(std::int32_t id) { fieldTrace("battle state " + std::to_string(id)); }

}  // namespace

bool GmStateMgr::pushState(std::int32_t id) {
    GmState* state = getState(id);
    if (state == nullptr) return true;
    traceEnter(id);
    // enter() runs before the push, so top() still gives the previous state during it.
    state->enter();
    m_stack.push_back(state);
    return state->requestKind() != GmState::kRequestNone;
}

void GmStateMgr::popState() {
    if (m_stack.empty()) return;
    m_stack.back()->leave();
    m_stack.pop_back();
    // Only a pop resumes the state below; clearStates() leaves each one without resuming any.
    if (!m_stack.empty()) m_stack.back()->resume();
}

bool GmStateMgr::changeState(std::int32_t id) {
    // This empties the whole stack, not just the top, even when the id turns out to be unknown.
    clearStates();
    return pushState(id);
}

void GmStateMgr::clearStates() {
    while (!m_stack.empty()) {
        GmState* state = m_stack.back();
        state->leave();
        m_stack.pop_back();
    }
}

void GmStateMgr::processRequests() {
    // Each pass either returns or consumes the top's request, and a state files at most one
    // request in its enter, so a chain ends once a state decides nothing at once; the bound only
    // guards a cycle of states that keep deciding in their enter.
    for (int guard = 0; guard < 4 * kGmStateCount * kGmStateCount && !m_stack.empty(); ++guard) {
        GmState* state = m_stack.back();
        // Recorded before the request is carried out: if a state reporting 4 pushes one that files
        // nothing, topId() stays 4 until the next call.
        m_topId = state->reportedId();
        const std::int32_t kind = state->requestKind();
        const std::int32_t target = state->requestTarget();
        if (kind == GmState::kRequestNone) return;
        // Cleared before acting, so a request filed by the same state while it is re-entered
        // survives.
        state->clearRequest();
        switch (kind) {
            case GmState::kRequestPush: {
                GmState* next = getState(target);
                // The request is already consumed, so the next pass finds none on the same top and
                // returns.
                if (next == nullptr) continue;
                traceEnter(target);
                next->enter();
                m_stack.push_back(next);
                if (next->requestKind() == GmState::kRequestNone) return;
                break;
            }
            case GmState::kRequestPop:
                popState();
                // The loop goes on, so a request filed in resume() is handled in this same call.
                break;
            case GmState::kRequestChange:
                if (!changeState(target)) return;
                break;
            default:
                break;
        }
    }
}

// An empty stack answers true, so it doesn't end the battle mode.
bool GmStateMgr::updateTop(float dt) { return m_stack.empty() || m_stack.back()->update(dt); }
bool GmStateMgr::inputTop(float dt) { return m_stack.empty() || m_stack.back()->input(dt); }
bool GmStateMgr::drawTop() { return m_stack.empty() || m_stack.back()->draw(); }

void GmStateMgr::clearTopBusy() {
    if (!m_stack.empty()) m_stack.back()->setBusy(false);
}

bool GmStateMgr::isTopStartWait() const {
    // Asks the top state directly, as m_topId can lag behind a push or change.
    return !m_stack.empty() && m_stack.back()->reportedId() == kGmStateStartWait;
}
