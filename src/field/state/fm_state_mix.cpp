// The cauldron and synthesis training over the field.
#include "field/state/fm_state_mix.h"

#include "app/memory/memory_allocator.h"
#include "event/chara/chara.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "event/trigger/event_trigger_groups.h"
#include "field/chara/fm_player.h"
#include "field/state/fm_state_handover.h"
#include "field/state/fm_state_steps.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_world.h"
#include "save/state/game_clock.h"

namespace fm_state_mix {
// Passed as the request's type and again to isFieldScreenOpen, so opening and polling must keep
// the same number.
constexpr std::int32_t kMixMode = 21;
constexpr std::int32_t kCauldronVariant = 0;
constexpr std::int32_t kTrainingVariant = 1;
}  // namespace fm_state_mix

FMStateMix::FMStateMix() : FMStateMix("FMStateMix", false) {}

FMStateMix::FMStateMix(const char* className, bool training)
    : FMIState(className), m_training(training) {
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateMix>>(m_modeHeap, this);
    // Without a sequencer the state still stands: begin and update skip it, and step() answers -1.
    if (m_mode == nullptr) return;
    // Steps are numbered by the order they are added, and begin, updateAccess and updateMix jump
    // to 0, 1 and 2 by number, so a step put in between would shift those targets.
    m_mode->addStep(&FMStateMix::enterAccess, &FMStateMix::updateAccess, nullptr);
    m_mode->addStep(&FMStateMix::enterMix, &FMStateMix::updateMix, nullptr);
    m_mode->addStep(nullptr, &FMStateMix::updateDayChanged, nullptr);
    m_mode->drawHook = &FMStateMix::drawWorld;
}

FMStateMix::~FMStateMix() { vantor::defaultHeapDestroy(m_mode, m_modeHeap); }

FMStateTrain::FMStateTrain() : FMStateMix("FMStateTrain", true) {}

void FMStateMix::begin() {
    stateType = m_training ? FMStateCore::kTypeTrain : FMStateCore::kTypeMix;
    // The day is kept before the first step starts, because updateMix compares against it once the
    // screen has closed.
    m_day = getCalendarDay();
    if (m_mode != nullptr) m_mode->changeStep(0);
}

bool FMStateMix::update(float dt) {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    if (m_mode != nullptr) m_mode->run(dt);
    return true;
}

bool FMStateMix::draw() { return drawSteps(m_mode); }

std::int32_t FMStateMix::step() const { return m_mode != nullptr ? m_mode->currentStepId() : -1; }

void FMStateMix::drawWorld() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
}

void FMStateMix::enterAccess() {
    static_cast<void>(runHandOverTrigger(*this, checkEventTriggerMixAccess(false), false));
}

std::int32_t FMStateMix::updateAccess(float) {
    // The trigger was already handed over in enterAccess, so the first update of this step goes
    // straight on to the synthesis.
    m_mode->changeStep(1);
    return 0;
}

void FMStateMix::enterMix() {
    using namespace fm_state_mix;
    FieldModeRequest request;
    request.type = kMixMode;
    request.layer = FieldModeRequest::kOwnLayer;
    request.form = FieldModeRequest::kSetMix;
    request.mixA = m_training ? kTrainingVariant : kCauldronVariant;
    const FMWorld* world = FMWorld::instance();
    // The flag needs the cauldron variant, a world and map 228: training on map 228 gives false,
    // and so does a cauldron on map 20.
    request.mixB = !m_training && world != nullptr && world->getFieldMapId() == kFlagMap;
    openFieldScreen(request);
}

std::int32_t FMStateMix::updateMix(float) {
    if (m_training) {
        // Events the synthesis starts run on the field's runner: the field holds them.
        const EventRunner* runner = fieldEventRunner();
        FMStateCore* states = FMStateCore::instance();
        // The type check keeps the request from being repeated once an event state is on top.
        if (runner != nullptr && runner->currentEvent() != nullptr && states != nullptr &&
            states->getCurrentStateType() != FMStateCore::kTypeEvent) {
            playPlayerStandingMotion();
            states->requestPendingModeEvent();
        }
    }
    if (isFieldScreenOpen(fm_state_mix::kMixMode)) return 0;
    if (!m_training) {
        if (FMPlayer* player = FMPlayer::instance()) {
            if (Chara* model = player->engineChara()) model->setupAttachments();
        }
    }
    // Began on day 12 and still day 12: the state finishes here. Now day 13: step 2 runs first and
    // its update sets finished.
    if (getCalendarDay() == m_day)
        finished = true;
    else
        m_mode->changeStep(2);
    return 0;
}

std::int32_t FMStateMix::updateDayChanged(float) {
    finished = true;
    return 0;
}
