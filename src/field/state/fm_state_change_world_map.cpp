// The world map change: its steps.
#include "field/state/fm_state_change_world_map.h"

#include "app/framework/framework.h"
#include "app/framework/last_location.h"
#include "app/framework/now_loading.h"
#include "app/memory/memory_allocator.h"
#include "app/modes/core/util_mode.h"
#include "field/state/fm_state_change_field_map.h"
#include "field/state/fm_state_handover.h"
#include "field/state/fm_state_steps.h"
#include "field/world/current_field_map.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_world.h"
#include "save/state/game_clock.h"

namespace fm_change_world_map {
constexpr std::int32_t kFadeBlackOut = 2;
constexpr std::int32_t kFadeBlackIn = 3;
constexpr std::int32_t kClockCauseWorldMap = 3;
// The work flag of a town destination.
constexpr std::int32_t kTownDestinationFlag = 4;
}  // namespace fm_change_world_map

FMStateChangeWorldMap::FMStateChangeWorldMap() : FMIState("FMStateChangeWorldMap") {
    // The steps get their numbers from the order in which they are added, which must stay that of
    // enum Step.
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateChangeWorldMap>>(m_heap, this);
    if (m_mode == nullptr) return;
    m_mode->drawHook = &FMStateChangeWorldMap::drawWorld;
    m_mode->addStep(&FMStateChangeWorldMap::enterCheck, &FMStateChangeWorldMap::updateCheck,
                    nullptr);
    m_mode->addStep(&FMStateChangeWorldMap::enterFadeOut, &FMStateChangeWorldMap::updateFadeOut,
                    nullptr);
    m_mode->addStep(&FMStateChangeWorldMap::enterLeave, &FMStateChangeWorldMap::updateLeave,
                    nullptr);
    // kEnd has no enter method, only the update that finishes the state.
    m_mode->addStep(nullptr, &FMStateChangeWorldMap::updateEnd, nullptr);
}

FMStateChangeWorldMap::~FMStateChangeWorldMap() {
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
}

void FMStateChangeWorldMap::begin() {
    if (m_mode != nullptr)
        m_mode->changeStep(beforeChangeCheck ? kCheck : fade ? kFadeOut : kLeave);
    playPlayerStandingMotion();
    stateType = FMStateCore::kTypeChangeWorldMap;
}

bool FMStateChangeWorldMap::update(float dt) {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    if (m_mode != nullptr) m_mode->run(dt);
    return true;
}

bool FMStateChangeWorldMap::draw() { return drawSteps(m_mode); }

std::int32_t FMStateChangeWorldMap::step() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

void FMStateChangeWorldMap::drawWorld() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
}

void FMStateChangeWorldMap::enterCheck() {
    std::int32_t kind = -1;
    std::int32_t id = 0;
    std::int32_t value = 0;
    getLastLocation(kind, id, value);
    // The destination side of the trigger comes from resolving the last location. The check reads
    // the last location again by itself for the origin side.
    const FieldDestination place = fieldModeLink().resolveDestination(kind, id, value);
    runMapChangeBeforeCheck(*this, fade, place.placeKind, place.placeId);
}

std::int32_t FMStateChangeWorldMap::updateCheck(float) {
    m_mode->changeStep(fade ? kFadeOut : kLeave);
    return 0;
}

void FMStateChangeWorldMap::enterFadeOut() {
    // Remembered for enterLeave, which has to lift the black again when no destination resolves.
    m_fadedOut = true;
    if (FMWorld* world = FMWorld::instance())
        world->startFade(fm_change_world_map::kFadeBlackOut, kFadeSeconds);
}

std::int32_t FMStateChangeWorldMap::updateFadeOut(float) {
    FMWorld* world = FMWorld::instance();
    if (world != nullptr && world->isFading()) return 0;
    // Raised only after the fade is over. enterLeave takes it back if no mode is going to be
    // loaded.
    if (vantor::VNNowLoading* indicator = vantor::getNowLoading()) indicator->setRequested(true);
    m_mode->changeStep(kLeave);
    return 0;
}

void FMStateChangeWorldMap::enterLeave() {
    using namespace fm_change_world_map;
    FMMapChangeLink& link = fmMapChangeLink();
    // The day is stored before the clock moves: if the party leaves on day 5 and the travel time
    // carries the clock into day 6, day 5 is kept. Leaving any other map than 0 stores nothing.
    if (isCurrentFieldMapZero()) link.storeDepartureDay(getCalendarDay());
    link.advanceClock(travelHours, travelMinutes, kClockCauseWorldMap);
    // Nothing resolved (type -1): no mode is asked for and the party stays on the field, which
    // fades back in from the fade-out and loads nothing.
    m_destinationType = link.leaveForDestination(0, originMap, linkValue);
    if (m_destinationType == -1) {
        // Only a screen that this state darkened is faded back in. When the fade was skipped,
        // m_fadedOut is false and the screen is left as it is.
        if (FMWorld* world = FMWorld::instance(); world != nullptr && m_fadedOut)
            world->startFade(kFadeBlackIn, kFadeSeconds);
        if (vantor::VNNowLoading* indicator = vantor::getNowLoading())
            indicator->setRequested(false);
    }
    // The flag is cleared only when the state carries no event id, and this is done even if no
    // destination resolved.
    if (eventId == -1) link.clearEventFlag(kTownDestinationFlag);
}

std::int32_t FMStateChangeWorldMap::updateLeave(float) {
    m_mode->changeStep(kEnd);
    return 0;
}

// Both outcomes of the leave, a requested mode or none, end here, so finished is set in one place
// only.
std::int32_t FMStateChangeWorldMap::updateEnd(float) {
    finished = true;
    return 0;
}
