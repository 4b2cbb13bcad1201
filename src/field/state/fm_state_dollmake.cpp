// Doll making offered by a person.
#include "field/state/fm_state_dollmake.h"

#include <string>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "app/modes/core/object_heap.h"
#include "event/trigger/event_trigger_groups.h"
#include "field/state/fm_state_handover.h"
#include "field/world/fm_world.h"
#include "widgets/choice/balloon_select.h"

namespace fm_state_dollmake {
// Runs the offer as four sequencer steps: the question leads to doll making or to quitting, and
// doll making leads to the after-talk event. Each update runs the world, then the current step,
// then the choice list, so a choice made in one frame is read by the step in the next. The last
// two steps do their work on entry and share finish, which marks the state for removal.
constexpr std::int32_t kDollmakeMode = 38;
// The list beside the message balloon.
constexpr std::int32_t kListStyle = 2;
// The step numbers follow the order of the addStep calls in the constructor; the two have to
// change together.
constexpr std::int32_t kStepQuestion = 0;
constexpr std::int32_t kStepDollmake = 1;
constexpr std::int32_t kStepQuit = 2;
constexpr std::int32_t kStepTalkAfter = 3;
}  // namespace fm_state_dollmake

FMStateDollmake::FMStateDollmake() : FMIState("FMStateDollmake") {
    // The heap is remembered in m_modeHeap because the destructor must give the sequencer back to
    // the same one.
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateDollmake>>(m_modeHeap, this);
    if (m_mode == nullptr) return;
    m_mode->addStep(&FMStateDollmake::enterQuestion, &FMStateDollmake::updateQuestion, nullptr);
    m_mode->addStep(&FMStateDollmake::enterDollmake, &FMStateDollmake::updateDollmake, nullptr);
    m_mode->addStep(&FMStateDollmake::enterQuit, &FMStateDollmake::finish, nullptr);
    m_mode->addStep(&FMStateDollmake::enterTalkAfter, &FMStateDollmake::finish, nullptr);
    m_mode->drawHook = &FMStateDollmake::drawWorld;
}

FMStateDollmake::~FMStateDollmake() {
    vantor::deleteObject(m_select);
    vantor::defaultHeapDestroy(m_mode, m_modeHeap);
}

void FMStateDollmake::begin() {
    stateType = FMStateCore::kTypeDollmake;
    // Made before the step change: enterQuestion fills the list and does nothing when there is
    // none.
    m_select = vantor::newObject<BalloonSelect>(fm_state_dollmake::kListStyle);
    if (m_mode != nullptr) m_mode->changeStep(fm_state_dollmake::kStepQuestion);
    playPlayerStandingMotion();
}

bool FMStateDollmake::update(float dt) {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    if (m_mode != nullptr) m_mode->run(dt);
    if (m_select != nullptr) {
        static_cast<void>(m_select->updateInput(dt));
        static_cast<void>(m_select->update(dt));
    }
    return true;
}

bool FMStateDollmake::draw() {
    if (m_mode != nullptr) m_mode->draw();
    // The list object lives on through the later steps, so drawing it is limited to the question.
    if (m_select != nullptr && step() == fm_state_dollmake::kStepQuestion)
        static_cast<void>(m_select->draw());
    return true;
}

std::int32_t FMStateDollmake::step() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

void FMStateDollmake::drawWorld() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
}

void FMStateDollmake::enterQuestion() {
    if (m_select == nullptr) return;
    m_select->setOptions({"Doll Making", "Quit"}, "", true);
}

std::int32_t FMStateDollmake::updateQuestion(float) {
    using namespace fm_state_dollmake;
    // Without a list there is nothing to ask: the state ends as on cancel.
    const std::int32_t result =
        m_select != nullptr ? m_select->result : BalloonSelect::RESULT_CANCELLED;
    // Row 0 is "Doll Making". Deciding on the other row or cancelling quits, and with any other
    // result the question stays open.
    if (result == BalloonSelect::RESULT_DECIDED && m_select->getCursor() == 0)
        m_mode->changeStep(kStepDollmake);
    else if (result == BalloonSelect::RESULT_DECIDED || result == BalloonSelect::RESULT_CANCELLED)
        m_mode->changeStep(kStepQuit);
    return 0;
}

void FMStateDollmake::enterDollmake() {
    FieldModeRequest request;
    request.type = fm_state_dollmake::kDollmakeMode;
    openFieldScreen(request);
}

std::int32_t FMStateDollmake::updateDollmake(float) {
    // Relies on enterDollmake having opened the screen already, since a screen that is not open
    // counts as closed again.
    if (!isFieldScreenOpen(fm_state_dollmake::kDollmakeMode))
        m_mode->changeStep(fm_state_dollmake::kStepTalkAfter);
    return 0;
}

void FMStateDollmake::enterQuit() {
    if (m_select != nullptr) m_select->setActive(false);
}

void FMStateDollmake::enterTalkAfter() {
    static_cast<void>(
        runHandOverTrigger(*this, checkEventTriggerCharaTalkAfter(kTalkCharacter, false), false));
}

std::int32_t FMStateDollmake::finish(float) {
    // Only a mark: the stack deletes the state after update has returned, so the rest of update
    // may still use the members.
    finished = true;
    return 0;
}
