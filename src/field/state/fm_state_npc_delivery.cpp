// A person's delivery over the field.
#include "field/state/fm_state_npc_delivery.h"

#include "app/memory/memory_allocator.h"
#include "event/services/event_area_services.h"
#include "field/chara/fm_character_core.h"
#include "field/state/fm_state_handover.h"
#include "field/state/fm_state_steps.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_world.h"

// Runs a delivery screen as a field state with a three-step sequencer: a first step that only
// moves on, the screen, and the finish. update advances the world first and then the current step,
// and the steps move forward by calling changeStep. The entry has to be stored before step 1 is
// entered, because enterScreen puts the pointer into its request there. The destructor resumes the
// brains that begin paused.
FMStateNpcDelivery::FMStateNpcDelivery() : FMIState("FMStateNpcDelivery") {
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateNpcDelivery>>(m_modeHeap, this);
    if (m_mode != nullptr) {
        // Steps get their ids in the order they are added, and the changeStep calls below use the
        // bare numbers 0, 1 and 2, so a step inserted here shifts them.
        m_mode->addStep(nullptr, &FMStateNpcDelivery::updateBefore, nullptr);
        m_mode->addStep(&FMStateNpcDelivery::enterScreen, &FMStateNpcDelivery::updateScreen,
                        nullptr);
        m_mode->addStep(nullptr, &FMStateNpcDelivery::updateAfter, nullptr);
        m_mode->drawHook = &FMStateNpcDelivery::drawWorld;
        m_mode->changeStep(0);
    }
    static_cast<void>(eventMenuServices().setCalendarHudShown(false));
}

FMStateNpcDelivery::~FMStateNpcDelivery() {
    vantor::defaultHeapDestroy(m_mode, m_modeHeap);
    if (FMWorld* world = FMWorld::instance()) world->updateCalendarKind(world->getFieldMapId());
    if (FMCharacterCore* characters = FMCharacterCore::instance()) {
        characters->setBrainsPaused(false);
        // People whose delivery was just made show their new talk-event markers.
        characters->refreshTalkIcons();
    }
}

void FMStateNpcDelivery::begin() {
    stateType = FMStateCore::kTypeNpcDelivery;
    if (FMCharacterCore* characters = FMCharacterCore::instance())
        characters->setBrainsPaused(true);
}

bool FMStateNpcDelivery::update(float dt) {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    if (m_mode != nullptr) m_mode->run(dt);
    // Without its sequencer the state cannot wait for the screen.
    if (m_mode == nullptr) finished = true;
    return true;
}

bool FMStateNpcDelivery::draw() { return drawSteps(m_mode); }

std::int32_t FMStateNpcDelivery::step() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

void FMStateNpcDelivery::drawWorld() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
}

// The screen is asked for one frame after the push.
std::int32_t FMStateNpcDelivery::updateBefore(float) {
    m_mode->changeStep(1);
    return 0;
}

void FMStateNpcDelivery::enterScreen() {
    FieldModeRequest request;
    request.type = kDeliveryMode;
    request.layer = FieldModeRequest::kOwnLayer;
    request.form = FieldModeRequest::kSetDelivery;
    // The entry travels as an integer and the record behind it is not copied here, so it has to
    // stay valid for as long as the receiver uses it.
    request.subject = reinterpret_cast<std::intptr_t>(m_deliveryEntry);
    openFieldScreen(request);
}

std::int32_t FMStateNpcDelivery::updateScreen(float) {
    // The closing is noticed by polling. A screen that did not open counts as closed too, so the
    // state ends instead of waiting.
    if (!isFieldScreenOpen(kDeliveryMode)) m_mode->changeStep(2);
    return 0;
}

std::int32_t FMStateNpcDelivery::updateAfter(float) {
    finished = true;
    return 0;
}
