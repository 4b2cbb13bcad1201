// The save point over the field.
#include "field/state/fm_state_save_load.h"

#include "app/memory/memory_allocator.h"
#include "event/services/event_area_services.h"
#include "event/trigger/event_trigger_groups.h"
#include "field/gimmick/gimmick_core.h"
#include "field/state/fm_state_handover.h"
#include "field/state/fm_state_steps.h"
#include "field/world/field_trace.h"
#include "field/world/fm_sound_core.h"
#include "field/world/fm_world.h"
#include "save/state/game_clock.h"
#include "sound/calls/sound_calls.h"

namespace fm_state_save_load {
// Holds the field in a two-step sequence while the save screen is up. begin() stores what a load
// needs, notes the day and opens the screen; the first step polls until the screen has gone, and
// the second restores the HUD, reacts to a changed day and finishes the state. The sequencer calls
// the step methods, so update() does no work of its own.
constexpr std::int32_t kSaveLoadMode = 22;
constexpr std::int32_t kOpenSe = 260;
}  // namespace fm_state_save_load

FMStateSaveLoad::FMStateSaveLoad() : FMIState("FMStateSaveLoad") {
    // The sequencer may be null after a failed allocation, so begin(), update() and step() test
    // it, and step() then gives -1.
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateSaveLoad>>(m_modeHeap, this);
    if (m_mode == nullptr) return;
    // Steps are numbered in the order they are added: changeStep(0) means the screen and
    // changeStep(1) what follows it.
    m_mode->addStep(&FMStateSaveLoad::enterScreen, &FMStateSaveLoad::updateScreen, nullptr);
    m_mode->addStep(&FMStateSaveLoad::enterAfter, &FMStateSaveLoad::updateAfter, nullptr);
    m_mode->drawHook = &FMStateSaveLoad::drawWorld;
}

FMStateSaveLoad::~FMStateSaveLoad() { vantor::defaultHeapDestroy(m_mode, m_modeHeap); }

void FMStateSaveLoad::begin() {
    using namespace fm_state_save_load;
    // A load places the party where it stands now.
    if (FMWorld* world = FMWorld::instance()) world->storeSavePoint();
    if (FMGimmickCore* gimmicks = FMGimmickCore::instance()) gimmicks->saveGimmickStates(-1);
    playPlayerStandingMotion();
    if (FMSoundCore* sound = FMSoundCore::instance()) sound->setEnabled(false);
    // Taken before the screen can load another game, so enterAfter() can compare the days.
    m_day = getCalendarDay();
    FieldModeRequest request;
    request.type = kSaveLoadMode;
    request.form = FieldModeRequest::kSetSaveLoad;
    // The save screen leaves by popping its group: the field's must not be that group.
    request.ownGroup = true;
    fieldModeLink().requestModeNow(request);
    if (m_mode != nullptr) m_mode->changeStep(0);
    stateType = FMStateCore::kTypeSaveLoad;
    playSe(kOpenSe);
}

bool FMStateSaveLoad::update(float dt) {
    if (m_mode != nullptr) m_mode->run(dt);
    return true;
}

bool FMStateSaveLoad::draw() { return drawSteps(m_mode); }

std::int32_t FMStateSaveLoad::step() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

void FMStateSaveLoad::drawWorld() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
}

void FMStateSaveLoad::enterScreen() {
    static_cast<void>(eventMenuServices().setCalendarHudShown(false));
    fieldTrace("field calendar hud hidden");
}

// Runs only through m_mode, so it uses the pointer untested.
std::int32_t FMStateSaveLoad::updateScreen(float dt) {
    FMWorld* world = FMWorld::instance();
    // The first frame counts as open in any case. Without that, a screen not yet reported open
    // would end the step at once.
    if (m_firstFrame || isFieldScreenOpen(fm_state_save_load::kSaveLoadMode)) {
        if (world != nullptr) static_cast<void>(world->update(dt));
    } else {
        m_mode->changeStep(1);
        if (world != nullptr) world->selectMapBgm();
    }
    m_firstFrame = false;
    return 0;
}

// The day is tested for a difference, not an advance, so a load that goes back to an earlier day
// counts too.
void FMStateSaveLoad::enterAfter() {
    static_cast<void>(eventMenuServices().setCalendarHudShown(true));
    fieldTrace("field calendar hud shown");
    // The sleep event after a day at the screen never ends the state early.
    if (getCalendarDay() != m_day)
        static_cast<void>(runHandOverTrigger(*this, checkEventTriggerCorvellSleepMix(false), true));
}

// Finishes in its first update, whatever the hand-over trigger returned.
std::int32_t FMStateSaveLoad::updateAfter(float) {
    finished = true;
    return 0;
}
