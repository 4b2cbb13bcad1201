// The message gimmicks: the balloon, then the template item's hand-over or the event mark.
#include "field/state/fm_state_gimmick_message.h"

#include "app/framework/item_templates.h"
#include "app/memory/memory_allocator.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/core/util_mode.h"
#include "field/gimmick/gimmick_core.h"
#include "field/state/fm_state_gimmick_idioms.h"
#include "field/state/fm_state_steps.h"
#include "field/world/fm_world.h"
#include "save/state/event_state.h"
#include "widgets/balloon/talk_message.h"

// Drives a two-step state over the running field world: begin makes the balloon, the message step
// feeds it input and time until it reports its end, and the action step then calls the derived
// class's enterAction and updateAction. The item class needs its entries rolled before that step,
// because enterAction only passes them on. Both classes end by setting finished, but they use up
// their gimmick at different moments: the item class after the hand-over, the flag class in its
// destructor.
FMStateGimmickMessage::FMStateGimmickMessage(const char* className) : FMIState(className) {
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateGimmickMessage>>(m_heap, this);
    if (m_mode == nullptr) return;
    m_mode->drawHook = &FMStateGimmickMessage::drawAll;
    m_mode->addStep(&FMStateGimmickMessage::enterMessage, &FMStateGimmickMessage::updateMessage,
                    nullptr);
    m_mode->addStep(&FMStateGimmickMessage::enterActionStep,
                    &FMStateGimmickMessage::updateActionStep, nullptr);
}

FMStateGimmickMessage::~FMStateGimmickMessage() {
    // Only begin pauses the characters, so a state deleted before it has no pause to release.
    if (m_begun) gimmickPauseCharacters(false);
    vantor::deleteObject(m_talk);
    m_talk = nullptr;
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
}

void FMStateGimmickMessage::begin() {
    m_begun = true;
    m_talk = vantor::newObject<TalkMessage>();
    gimmickPlayerAtRest();
    gimmickPauseCharacters(true);
    if (m_mode != nullptr) m_mode->changeStep(kStepMessage);
    stateType = FMStateCore::kTypeGimmickMessage;
}

bool FMStateGimmickMessage::update(float dt) {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    // Without the mode or the talk message no step runs: the state finishes here with nothing
    // handed over and no event marked. The message step relies on this test, as it uses m_talk
    // unchecked.
    if (m_mode == nullptr || m_talk == nullptr) {
        finished = true;
        return true;
    }
    m_mode->run(dt);
    return true;
}

bool FMStateGimmickMessage::draw() { return drawSteps(m_mode); }

std::int32_t FMStateGimmickMessage::step() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

void FMStateGimmickMessage::enterMessage() { m_talk->showSystemMessage2(messageId); }

std::int32_t FMStateGimmickMessage::updateMessage(float dt) {
    static_cast<void>(m_talk->updateInput(dt));
    if (m_talk->update(dt)) m_mode->changeStep(kStepAction);
    return 0;
}

void FMStateGimmickMessage::drawAll() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
    // The talk message lives until the destructor, so the step test is what takes the balloon off
    // the screen during the action.
    if (m_talk != nullptr && step() == kStepMessage) static_cast<void>(m_talk->draw());
}

// ---- The message item ----------------------------------------------------------------------

bool FMStateGimmickMessageItem::rollItem(std::int32_t itemGroup) {
    std::vector<FMCollectEntry> made;
    if (!vantor::giveTemplateItem(itemGroup, made) || made.empty()) return false;
    for (const FMCollectEntry& entry : made) {
        TreasureItem item;
        item.item = entry.item;
        item.count = entry.count;
        item.spare = entry.word;
        item.flag1 = entry.flags[0];
        item.flag2 = entry.flags[1];
        entries.push_back(item);
    }
    return true;
}

void FMStateGimmickMessageItem::enterAction() {
    // The gimmick id passed is -1, so the hand-over knows nothing of this gimmick; updateAction
    // changes its state afterwards.
    if (FMStateCore* states = FMStateCore::instance())
        states->requestGimmickCollectMultiItem(-1, entries, -1, kCollectKind, nullptr);
}

std::int32_t FMStateGimmickMessageItem::updateAction(float) {
    // The hand-over runs above from the frame it is pushed in; the gimmick goes once it is over.
    const FMStateCore* states = FMStateCore::instance();
    if (states != nullptr && states->top() != this) return 0;
    if (FMGimmickCore* gimmicks = FMGimmickCore::instance())
        gimmicks->setGimmickState(gimmickId, kUsedState, true);
    finished = true;
    return 0;
}

// ---- The message flag ----------------------------------------------------------------------

FMStateGimmickMessageFlag::~FMStateGimmickMessageFlag() {
    // Asks for begun() and not for the event mark, so a state that ended before its action step
    // still uses up its gimmick.
    if (begun()) gimmickUsed(gimmickId, false);
}

void FMStateGimmickMessageFlag::enterAction() {
    if (eventIndex != -1) setEventExecuted(eventIndex, true, -1);
}

std::int32_t FMStateGimmickMessageFlag::updateAction(float) {
    finished = true;
    return 0;
}
