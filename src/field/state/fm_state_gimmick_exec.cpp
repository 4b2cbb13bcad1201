// The gimmick-use envelope: the access events around the gimmick's own state, and the remark.
#include "field/state/fm_state_gimmick_exec.h"

#include "app/memory/memory_allocator.h"
#include "app/modes/core/util_mode.h"
#include "event/trigger/event_trigger_groups.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "field/hud/fm_tweet.h"
#include "field/state/fm_state_gimmick_idioms.h"
#include "field/state/fm_state_steps.h"
#include "field/world/fm_world.h"
#include "save/state/party_accessors.h"

// Carries one use of a gimmick through three sequencer steps: an access event before it, the
// activation itself, and an access event after it or else a remark from the party. The steps share
// the gimmick id fixed at construction and the event key, which the first step looks up and the
// last one uses again. begin has to run before update, because it selects the first step. The step
// updates move on without testing a condition, so any waiting comes from the states that events
// and the gimmick put above this one.
FMStateGimmickExec::FMStateGimmickExec(std::int32_t gimmickId)
    : FMIState("FMStateGimmickExec"), m_gimmickId(gimmickId) {
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateGimmickExec>>(m_heap, this);
    if (m_mode == nullptr) return;
    m_mode->drawHook = &FMStateGimmickExec::drawWorld;
    // changeStep selects a step by its position, so these calls must stay in the order of the Step
    // values: before is 0, activate is 1, after is 2.
    m_mode->addStep(&FMStateGimmickExec::enterBefore, &FMStateGimmickExec::updateBefore, nullptr);
    m_mode->addStep(&FMStateGimmickExec::enterActivate, &FMStateGimmickExec::updateActivate,
                    nullptr);
    m_mode->addStep(&FMStateGimmickExec::enterAfter, &FMStateGimmickExec::updateAfter, nullptr);
}

FMStateGimmickExec::~FMStateGimmickExec() {
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
}

void FMStateGimmickExec::begin() {
    stateType = FMStateCore::kTypeGimmickExec;
    // The access is reported once per use and ahead of the steps, so it counts even when there is
    // no sequencer to run them.
    if (FMGimmickCore* gimmicks = FMGimmickCore::instance())
        gimmicks->reportGimmickAccess(m_gimmickId);
    if (m_mode != nullptr) m_mode->changeStep(kStepBefore);
}

bool FMStateGimmickExec::update(float dt) {
    // Without a sequencer the use ends in its first update: the gimmick is never activated and
    // executed() stays false.
    if (m_mode == nullptr) {
        finished = true;
        return true;
    }
    m_mode->run(dt);
    return true;
}

bool FMStateGimmickExec::draw() { return drawSteps(m_mode); }

std::int32_t FMStateGimmickExec::step() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

void FMStateGimmickExec::enterBefore() {
    const FMGimmickCore* gimmicks = FMGimmickCore::instance();
    // Looked up once and kept: activation may take the gimmick away, and the after-access check
    // still needs the key it had.
    m_eventKey = gimmicks != nullptr ? gimmicks->gimmickEventKey(m_gimmickId) : -1;
    // The flag true lets the check start the event itself, so gimmickTriggeredEvent only has to
    // record it and push its state. The answer is dropped because the next step follows either
    // way.
    static_cast<void>(
        gimmickTriggeredEvent(*this, checkEventTriggerGimmickAccessBefore(m_eventKey, true)));
}

std::int32_t FMStateGimmickExec::updateBefore(float /*dt*/) {
    m_mode->changeStep(kStepActivate);
    return 0;
}

void FMStateGimmickExec::enterActivate() {
    // Set on entry, whatever activateGimmick answers.
    m_executed = true;
    if (FMGimmickCore* gimmicks = FMGimmickCore::instance())
        static_cast<void>(gimmicks->activateGimmick(m_gimmickId));
}

std::int32_t FMStateGimmickExec::updateActivate(float dt) {
    // The only step that advances the world itself; update leaves the world alone in the other
    // two.
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    m_mode->changeStep(kStepAfter);
    return 0;
}

void FMStateGimmickExec::enterAfter() {
    const EventStartParam after = checkEventTriggerGimmickAccessAfter(m_eventKey, true);
    static_cast<void>(gimmickTriggeredEvent(*this, after));
    // The test is on the choice, not on whether the event started: an eventIndex of 12 ends the
    // step here without a remark, while -1 goes on to it.
    if (after.eventIndex >= 0) return;
    const FMGimmickCore* gimmicks = FMGimmickCore::instance();
    const FMGimmick* gimmick = gimmicks != nullptr ? gimmicks->findGimmick(m_gimmickId) : nullptr;
    if (gimmick == nullptr) return;
    const FMWorld* world = FMWorld::instance();
    FMTweet* tweet = world != nullptr ? world->tweet() : nullptr;
    if (tweet == nullptr) return;
    std::int32_t members[FMTweet::kFormationSlots];
    getFormationMembers(members);
    static_cast<void>(tweet->tweetGimmickUse(members, gimmick->getActionType()));
}

std::int32_t FMStateGimmickExec::updateAfter(float /*dt*/) {
    finished = true;
    return 0;
}

void FMStateGimmickExec::drawWorld() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
}
