// The barrel state: its system message in a talk message over the paused field.
#include "field/state/fm_state_gimmick_barrels.h"

#include "app/memory/memory_allocator.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/core/util_mode.h"
#include "field/state/fm_state_gimmick_idioms.h"
#include "field/state/fm_state_steps.h"
#include "field/world/fm_world.h"
#include "widgets/balloon/talk_message.h"

// Shows one message as a field state: begin opens it, input feeds it, and each update moves the
// world and then the mode's single step, which sets finished once the message's update returns
// true. The mode and the message are both owned here, and update ends the state if either could
// not be allocated.
FMStateGimmickBarrels::FMStateGimmickBarrels() : FMIState("FMStateGimmickBarrels") {
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateGimmickBarrels>>(m_heap, this);
    if (m_mode == nullptr) return;
    m_mode->drawHook = &FMStateGimmickBarrels::drawAll;
    m_mode->addStep(nullptr, &FMStateGimmickBarrels::updateShow, nullptr);
}

FMStateGimmickBarrels::~FMStateGimmickBarrels() {
    // Only a state that began has paused the characters, so one destroyed before begin must leave
    // the pause alone.
    if (m_begun) gimmickPauseCharacters(false);
    vantor::deleteObject(m_talk);
    m_talk = nullptr;
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
}

void FMStateGimmickBarrels::begin() {
    m_begun = true;
    gimmickPauseCharacters(true);
    m_talk = vantor::newObject<TalkMessage>();
    if (m_talk != nullptr) m_talk->showSystemMessage2(messageId);
    gimmickPlayerAtRest();
    if (m_mode != nullptr) m_mode->changeStep(0);
    stateType = FMStateCore::kTypeGimmickBarrels;
}

bool FMStateGimmickBarrels::input(float dt) {
    if (m_talk != nullptr) static_cast<void>(m_talk->updateInput(dt));
    return true;
}

bool FMStateGimmickBarrels::update(float dt) {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    // Checked before the mode runs because updateShow uses m_talk without a check of its own.
    // Finishing here keeps the state from staying open with no message to close.
    if (m_mode == nullptr || m_talk == nullptr) {
        finished = true;
        return true;
    }
    m_mode->run(dt);
    return true;
}

bool FMStateGimmickBarrels::draw() { return drawSteps(m_mode); }

std::int32_t FMStateGimmickBarrels::updateShow(float dt) {
    if (m_talk->update(dt)) finished = true;
    return 0;
}

void FMStateGimmickBarrels::drawAll() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
    if (m_talk != nullptr) static_cast<void>(m_talk->draw());
}
