// The warp gimmick: the before and after triggers around a black fade and the move.
#include "field/state/fm_state_gimmick_warp.h"

#include "app/framework/last_location.h"
#include "app/memory/memory_allocator.h"
#include "app/modes/core/util_mode.h"
#include "event/script/event.h"
#include "field/gimmick/gimmick_core.h"
#include "field/state/fm_state_change_field_map.h"
#include "field/state/fm_state_gimmick_idioms.h"
#include "field/state/fm_state_handover.h"
#include "field/state/fm_state_steps.h"
#include "field/world/current_field_map.h"
#include "field/world/fm_world.h"
#include "save/state/global_state.h"

namespace fm_gimmick_warp {
// First argument of startFade: 2 darkens the picture before the move, 3 clears it afterwards.
constexpr std::int32_t kBlackOut = 2;
constexpr std::int32_t kBlackIn = 3;
}  // namespace fm_gimmick_warp

FMStateGimmickWarp::FMStateGimmickWarp(std::int32_t gimmickId, const FMEntryRecord& target)
    : FMIState("FMStateGimmickWarp"), m_target(target), m_gimmickId(gimmickId) {
    // When the allocation fails the constructor leaves m_mode null. begin then skips its first
    // step and step answers -1.
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateGimmickWarp>>(m_heap, this);
    if (m_mode == nullptr) return;
    m_mode->drawHook = &FMStateGimmickWarp::drawWorld;
    // The order of these five calls has to follow the Step enum, whose values are handed to
    // changeStep: kMove (2) must reach the third pair added.
    m_mode->addStep(&FMStateGimmickWarp::enterBefore, &FMStateGimmickWarp::updateBefore, nullptr);
    m_mode->addStep(&FMStateGimmickWarp::enterFadeOut, &FMStateGimmickWarp::updateFadeOut, nullptr);
    m_mode->addStep(&FMStateGimmickWarp::enterMove, &FMStateGimmickWarp::updateMove, nullptr);
    m_mode->addStep(&FMStateGimmickWarp::enterFadeIn, &FMStateGimmickWarp::updateFadeIn, nullptr);
    m_mode->addStep(&FMStateGimmickWarp::enterAfter, &FMStateGimmickWarp::updateAfter, nullptr);
}

FMStateGimmickWarp::~FMStateGimmickWarp() {
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
}

void FMStateGimmickWarp::begin() {
    if (m_mode != nullptr) m_mode->changeStep(kBefore);
    gimmickPlayerAtRest();
    stateType = FMStateCore::kTypeGimmickWarp;
}

bool FMStateGimmickWarp::update(float dt) { return updateWorldAndSteps(*this, m_mode, dt); }

bool FMStateGimmickWarp::draw() { return drawSteps(m_mode); }

std::int32_t FMStateGimmickWarp::step() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

void FMStateGimmickWarp::drawWorld() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
}

// Asks the before-change trigger with the last location and the target's map. A target map of -1
// is passed on as it is. noEventBefore falls only when the event really started; a chosen event
// that fails to start leaves it true, so the fade-out still plays.
void FMStateGimmickWarp::enterBefore() {
    std::int32_t kind = -1;
    std::int32_t id = 0;
    std::int32_t flag = 0;
    getLastLocation(kind, id, flag);
    const EventStartParam chosen = fmMapChangeLink().checkTrigger(FMMapTrigger::kMapChangeBefore,
                                                                  kind, id, 0, m_target.mapIndex);
    if (runHandOverTrigger(*this, chosen, false)) noEventBefore = false;
}

std::int32_t FMStateGimmickWarp::updateBefore(float) {
    // After a before-change event the party moves without a fade-out.
    m_mode->changeStep(noEventBefore ? kFadeOut : kMove);
    return 0;
}

void FMStateGimmickWarp::enterFadeOut() {
    // A negative map index means no field map is in use. No fade starts then, and updateFadeOut
    // goes on at once unless another fade is running.
    if (getCurrentFieldMapId() >= 0) {
        if (FMWorld* world = FMWorld::instance())
            world->startFade(fm_gimmick_warp::kBlackOut, kFadeSeconds);
    }
    // Outside the map test, so the gimmick gets its state even when no fade was started. The path
    // that skips this step leaves the gimmick's state alone.
    if (FMGimmickCore* gimmicks = FMGimmickCore::instance())
        gimmicks->setGimmickState(m_gimmickId, kWarpedState, true);
}

// Holds the step while the world still fades. A missing world counts as done, so the step cannot
// wait forever.
std::int32_t FMStateGimmickWarp::updateFadeOut(float) {
    FMWorld* world = FMWorld::instance();
    if (world != nullptr && world->isFading()) return 0;
    m_mode->changeStep(kMove);
    return 0;
}

// The whole move happens on entering the step, before the fade-in of step 3 starts. updateMove
// only passes control on.
void FMStateGimmickWarp::enterMove() { fmMapChangeLink().changeMap(m_target); }

std::int32_t FMStateGimmickWarp::updateMove(float) {
    m_mode->changeStep(kFadeIn);
    return 0;
}

void FMStateGimmickWarp::enterFadeIn() {
    if (FMWorld* world = FMWorld::instance())
        world->startFade(fm_gimmick_warp::kBlackIn, kFadeSeconds);
}

// Unlike updateFadeOut this does not look at isFading, which is why the arrival trigger is asked
// while the picture is still clearing.
std::int32_t FMStateGimmickWarp::updateFadeIn(float) {
    m_mode->changeStep(kAfter);
    return 0;
}

void FMStateGimmickWarp::enterAfter() {
    FMMapChangeLink& link = fmMapChangeLink();
    // An eventIndex of -1 means nothing chosen yet. Each later trigger is asked only while it is
    // still -1, so the first answer wins.
    EventStartParam chosen;
    if (isCurrentFieldMapZero()) {
        if (isAwayFromCorvell()) {
            chosen = link.checkTrigger(FMMapTrigger::kCorvellReturn, 0, 0, 0, 0);
            // Without an answer the away flag stays up, and a later arrival on map 0 asks for the
            // return event again.
            if (chosen.eventIndex != -1) setAwayFromCorvell(false);
        }
        if (chosen.eventIndex == -1)
            chosen = link.checkTrigger(FMMapTrigger::kCorvellSleepMix, 0, 0, 0, 0);
    }
    // Reached on other maps, and on map 0 when neither workshop trigger answered. It takes the
    // same location and target map as enterBefore.
    if (chosen.eventIndex == -1) {
        std::int32_t kind = -1;
        std::int32_t id = 0;
        std::int32_t flag = 0;
        getLastLocation(kind, id, flag);
        chosen = link.checkTrigger(FMMapTrigger::kMapChangeAfter, kind, id, 0, m_target.mapIndex);
    }
    // The arrival event never ends the warp.
    static_cast<void>(runHandOverTrigger(*this, chosen, true));
}

std::int32_t FMStateGimmickWarp::updateAfter(float) {
    finished = true;
    return 0;
}
