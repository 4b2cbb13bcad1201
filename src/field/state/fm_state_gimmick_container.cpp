// The storage container and the discard screen opened over the field.
#include "field/state/fm_state_gimmick_container.h"

#include "app/memory/memory_allocator.h"
#include "app/modes/core/util_mode.h"
#include "field/state/fm_state_gimmick_idioms.h"
#include "field/state/fm_state_steps.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_sound_core.h"
#include "field/world/fm_world.h"

namespace {

// The screen of the type with the field mode as its caller, on layer 0 and carried out at once.
// The discard screen runs and draws the field itself and pops its own group when it ends, so it
// gets a group of its own; the menu joins the field's group.
void openGimmickScreen(std::int32_t type, std::int32_t variant, bool ownGroup) {
    FieldModeRequest request;
    request.type = type;
    request.layer = 0;
    request.ownGroup = ownGroup;
    request.fieldCaller = true;
    request.variant = variant;
    fieldModeLink().requestModeNow(request);
}

void drawGimmickWorld() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
}

// The world's frame, then the sequencer; finished without one.
template <class State>
void runGimmickScreenState(State& state, UtilMode<State>* mode, float dt) {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    if (mode == nullptr) {
        state.finished = true;
        return;
    }
    mode->run(dt);
}

}  // namespace

// ---- The storage container --------------------------------------------------------------------

FMStateGimmickContainer::FMStateGimmickContainer() : FMIState("FMStateGimmickContainer") {
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateGimmickContainer>>(m_heap, this);
    if (m_mode == nullptr) return;
    m_mode->drawHook = &FMStateGimmickContainer::drawWorld;
    m_mode->addStep(&FMStateGimmickContainer::enterOpen, &FMStateGimmickContainer::updateWait,
                    nullptr);
}

FMStateGimmickContainer::~FMStateGimmickContainer() {
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
}

void FMStateGimmickContainer::begin() {
    if (m_mode != nullptr) m_mode->changeStep(0);
    stateType = FMStateCore::kTypeGimmickContainer;
}

bool FMStateGimmickContainer::update(float dt) {
    runGimmickScreenState(*this, m_mode, dt);
    return true;
}

bool FMStateGimmickContainer::draw() { return drawSteps(m_mode); }

void FMStateGimmickContainer::enterOpen() { openGimmickScreen(kMenuMode, kMenuParameter, false); }

std::int32_t FMStateGimmickContainer::updateWait(float /*dt*/) {
    if (!fieldModeLink().hasMode(kMenuMode)) finished = true;
    return 0;
}

void FMStateGimmickContainer::drawWorld() { drawGimmickWorld(); }

// ---- The discard screen -----------------------------------------------------------------------

FMStateThrowContainer::FMStateThrowContainer() : FMIState("FMStateThrowContainer") {
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateThrowContainer>>(m_heap, this);
    if (m_mode == nullptr) return;
    m_mode->drawHook = &FMStateThrowContainer::drawWorld;
    m_mode->addStep(&FMStateThrowContainer::enterOpen, &FMStateThrowContainer::updateWait, nullptr);
    m_mode->changeStep(0);
}

FMStateThrowContainer::~FMStateThrowContainer() {
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
}

void FMStateThrowContainer::begin() {
    stateType = FMStateCore::kTypeContainerOrIdea;
    gimmickPlayerAtRest();
    if (FMWorld* world = FMWorld::instance()) world->flushPendingBgm();
    if (FMSoundCore* sound = FMSoundCore::instance()) sound->setEnabled(true);
}

bool FMStateThrowContainer::update(float dt) {
    runGimmickScreenState(*this, m_mode, dt);
    return true;
}

bool FMStateThrowContainer::draw() { return drawSteps(m_mode); }

void FMStateThrowContainer::enterOpen() { openGimmickScreen(kDiscardMode, 0, true); }

std::int32_t FMStateThrowContainer::updateWait(float /*dt*/) {
    if (!fieldModeLink().hasMode(kDiscardMode)) finished = true;
    return 0;
}

void FMStateThrowContainer::drawWorld() { drawGimmickWorld(); }
