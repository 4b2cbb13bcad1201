// The message state: balloon pages shown over the field, and its request.
#include "field/state/fm_state_message.h"

#include "app/memory/memory_allocator.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/core/util_mode.h"
#include "field/chara/fm_character_core.h"
#include "field/state/fm_state_steps.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_world.h"
#include "save/state/event_state.h"
#include "widgets/balloon/balloon.h"

namespace {

constexpr std::int32_t kMessageSetEventMode = 0x71000007;  // ECT_FIELDMAP_CHARA_SET_EVENT_MODE
constexpr std::int32_t kMessageSetBrainMode = 0x71000009;  // ECT_FIELDMAP_CHARA_SET_BRAIN_MODE
constexpr std::int32_t kMessageMotionSet = 0x73000005;     // ECT_CHARA_MOTION_SET
constexpr std::int32_t kMessageCommandEnd = 0x7f000000;    // ECT_END
constexpr std::int32_t kMessageWaitMotion = 47;            // MOTION_F_WAIT
constexpr std::int32_t kMessageMotionBlend = 30;           // hundredths of a second
constexpr std::int32_t kMessageDefaultBrain = 5;           // BRAIN_MODE_DEFAULT

void pauseFieldBrains(bool on) {
    if (FMCharacterCore* characters = FMCharacterCore::instance()) characters->setBrainsPaused(on);
}

}  // namespace

// Any non-zero flag pauses the brains, while the record keeps the flag's raw value. The pages are
// copied into m_lastPages and again into the state, so the caller's list need not outlive the
// call.
void FMStateCore::requestMessage(const std::vector<BalloonMessage>& pages, std::int32_t flag) {
    record("requestMessage", {static_cast<std::int32_t>(pages.size()), flag});
    m_lastPages = pages;
    push(new FMStateMessage(pages, flag != 0));
}

FMStateMessage::FMStateMessage(const std::vector<BalloonMessage>& pages, bool pauseBrains)
    : FMIState("FMStateMessage"), m_pages(pages), m_pauseBrains(pauseBrains) {
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateMessage>>(m_heap, this);
    if (m_mode == nullptr) return;
    m_mode->drawHook = &FMStateMessage::drawAll;
    m_mode->addStep(nullptr, &FMStateMessage::stepShow, nullptr);
    // The only step is selected here and not in begin, so the first update already runs stepShow.
    // Without a sequencer, update sets finished itself.
    m_mode->changeStep(0);
}

// Undoes what begin set up, and runs however the state is removed, including by a direct popTop.
// The brains are resumed before the player's brain mode command goes out, and that command is sent
// with or without the flag.
FMStateMessage::~FMStateMessage() {
    // Resuming depends on the flag so that a pause set by someone else survives this state.
    if (m_pauseBrains) pauseFieldBrains(false);
    vantor::deleteObject(m_balloon);
    m_balloon = nullptr;
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
    fieldModeLink().executeCommand(
        {kMessageSetBrainMode, getPlayerCharaId(), kMessageDefaultBrain, kMessageCommandEnd});
}

void FMStateMessage::begin() {
    if (m_pauseBrains) pauseFieldBrains(true);
    m_balloon = vantor::newObject<Balloon>();
    if (m_balloon != nullptr) {
        m_balloon->setMessageList(m_pages);
        // Our balloon shows only the range it is given: the whole list.
        m_balloon->setPageRange(0, m_balloon->pageCount() - 1);
        m_balloon->showPage(0, true);
    }
    const std::int32_t player = getPlayerCharaId();
    FieldModeLink& mode = fieldModeLink();
    // Each command is a flat list of words: the code, the character, its arguments, then the end
    // word. Both are sent even when no balloon could be created.
    mode.executeCommand({kMessageSetEventMode, player, kMessageCommandEnd});
    mode.executeCommand({kMessageMotionSet, player, kMessageWaitMotion, 0, kMessageMotionBlend,
                         kMessageCommandEnd});
    stateType = FMStateCore::kTypeMessage;
}

bool FMStateMessage::input(float /*dt*/) {
    if (m_balloon != nullptr) static_cast<void>(m_balloon->updateInput());
    return true;
}

bool FMStateMessage::update(float dt) {
    // The world keeps running under the balloon and is updated before it.
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    if (m_mode != nullptr) {
        m_mode->run(dt);
    } else {
        finished = true;
    }
    return true;
}

bool FMStateMessage::draw() { return drawSteps(m_mode); }

std::int32_t FMStateMessage::stepShow(float dt) {
    // Without pages the balloon never opens: nothing is left to wait for.
    if (m_balloon == nullptr || m_balloon->pageCount() == 0) {
        finished = true;
        return 0;
    }
    static_cast<void>(m_balloon->update(dt));
    // Tested after the balloon's own update, so a press that starts the closing ends the state in
    // that frame, without waiting for the closing to finish.
    if (m_balloon->getState() == Balloon::STATE_CLOSING) finished = true;
    return 0;
}

void FMStateMessage::drawAll() {
    // The world is drawn first so that the balloon lies on top of it.
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
    if (m_balloon != nullptr) static_cast<void>(m_balloon->draw());
}
