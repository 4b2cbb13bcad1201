// The event balloon mode: its toggle, update, draw and the event commands it shares out.
#include "widgets/modes/balloon_buc_mode.h"

#include "app/input/input.h"
#include "app/memory/memory_allocator.h"
#include "app/modes/game_mode_manager.h"
#include "app/modes/placeholder_modes.h"
#include "event/modes/event_item_select_mode.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "save/image/system_data.h"
#include "widgets/balloon/b3_balloon.h"
#include "widgets/modes/balloon_select_mode.h"
#include "widgets/screen/button_help.h"
#include "widgets/screen/contrast.h"

namespace {

// The two modes that can block the toggle are looked up in this layer only; the same modes in
// another layer do not block it.
constexpr int kBucModeLayer = 1;

// A missing help bar reads as hidden, and the setter below then does nothing, so the mode runs
// with or without one.
bool bucModeHelpVisible() {
    const ButtonHelp* help = ButtonHelp::instance();
    return help != nullptr && help->isVisible();
}

void bucModeSetHelpVisible(bool visible) {
    if (ButtonHelp* help = ButtonHelp::instance()) help->setVisible(visible);
}

}  // namespace

BalloonBucMode::BalloonBucMode(GameModeManager* owner)
    : EventExecGameModeBase(owner, GAME_MODE_TYPE_INFO_BALLOON_BUC) {
    EventRunner* runner = getEventRunner();
    // The heap member filled in with this object goes back to defaultHeapDestroy in the
    // destructor, so object and heap member must stay paired.
    m_manager = vantor::defaultHeapNew<B3BalloonManager>(m_managerHeap, runner);
    m_contrast = vantor::defaultHeapNew<Contrast>(m_contrastHeap, kContrastId);

    const std::int32_t eventId = runner != nullptr ? runner->currentEventId() : -1;
    // Decided once, so an event that starts after construction does not change it. The balloon
    // check is part of the condition because the next line uses the balloon without testing it
    // again.
    m_skipAllowed = wasEventEverExecuted(eventId) && isClearDataSaved() && m_manager != nullptr &&
                    m_manager->getBalloon() != nullptr;
    if (m_skipAllowed) m_manager->getBalloon()->setSkipIconShown(true);

    m_helpForced = false;
    m_helpWasVisible = bucModeHelpVisible();
}

BalloonBucMode::~BalloonBucMode() {
    vantor::defaultHeapDestroy(m_contrast, m_contrastHeap);
    m_contrast = nullptr;
    vantor::defaultHeapDestroy(m_manager, m_managerHeap);
    m_manager = nullptr;
    // Only a hold still in force is undone here. After isFinished has released the bar, writing
    // the saved value again would overwrite whatever was set since.
    if (m_helpForced) bucModeSetHelpVisible(m_helpWasVisible);
}

B3Balloon* BalloonBucMode::getBalloon() const {
    return m_manager != nullptr ? m_manager->getBalloon() : nullptr;
}

Balloon* BalloonBucMode::getEventBalloon() { return getBalloon(); }

// A mode that is not found gives a null cast result and does not block; nor does a found one that
// has decided or has no open list.
bool BalloonBucMode::toggleBlocked() const {
    const GameModeManager* owner = getManager();
    if (owner == nullptr) return false;
    if (const auto* select = dynamic_cast<const EventItemSelectGameMode*>(
            owner->findMode(GAME_MODE_TYPE_INFO_EVENT_ITEM_SELECT, kBucModeLayer));
        select != nullptr && !select->isDecided())
        return true;
    if (const auto* choice = dynamic_cast<const BalloonSelectMode*>(
            owner->findMode(GAME_MODE_TYPE_INFO_BALLOON_SELECT, kBucModeLayer));
        choice != nullptr && choice->isListOpen())
        return true;
    return false;
}

bool BalloonBucMode::preUpdate(float) {
    if (!m_skipAllowed) return true;
    B3Balloon* balloon = getBalloon();
    if (balloon == nullptr || toggleBlocked()) return true;
    const std::int32_t state = balloon->getState();
    // This test comes before the button query, so outside these states no label is registered
    // either.
    if (state < Balloon::STATE_OPENING || state > Balloon::STATE_WAIT_CLOSE) return true;
    // The label registers the button for the help bar in every frame that gets here.
    if (vantor::isPadButton(kSkipButton, vantor::PAD_QUERY_PRESSED, m_fast ? "Stop" : "Skip")) {
        // The label above was chosen before this flip, so the frame of the press still registers
        // the old word and the next one the new.
        m_fast = !m_fast;
        balloon->setAutoAdvance(m_fast);
    }
    return true;
}

bool BalloonBucMode::postUpdate(float dt) {
    // The overlay gets the plain dt, so its fades keep their normal length while the balloons run
    // fast.
    if (m_contrast != nullptr) m_contrast->update(dt);
    float d = dt;
    const B3Balloon* balloon = getBalloon();
    // With a dt of 0.02 the manager gets 0.06. Holding drops the factor but leaves m_fast set, so
    // the speed returns when the hold ends.
    if (m_fast && (balloon == nullptr || !balloon->isHolding())) d = dt * kFastFactor;
    if (m_manager != nullptr) m_manager->update(d);
    return true;
}

bool BalloonBucMode::draw() {
    if (m_manager != nullptr) m_manager->draw();
    m_contrastSkipped = balloonContrastHidden != 0;
    if (m_contrast != nullptr && !m_contrastSkipped) m_contrast->draw();
    return true;
}

bool BalloonBucMode::acceptsEventCommand(const EventCommand& cmd) {
    const bool byManager = m_manager != nullptr && m_manager->acceptsCommand(cmd);
    const bool byContrast = m_contrast != nullptr && m_contrast->acceptsCommand(cmd);
    return byManager || byContrast;
}

bool BalloonBucMode::waitsOnCommand(const EventCommand& cmd) {
    const bool byManager = m_manager != nullptr && m_manager->waitsOnCommand(cmd);
    const bool byContrast = m_contrast != nullptr && m_contrast->waitsOnCommand(cmd);
    return byManager || byContrast;
}

bool BalloonBucMode::answersQuery(const EventCommand& cmd) {
    return m_contrast != nullptr && m_contrast->answersQuery(cmd);
}

bool BalloonBucMode::answerQuery(const EventCommand& cmd, EventQueryResult* result) {
    return m_contrast != nullptr && m_contrast->answerQuery(cmd, result);
}

// Both parts are called before the results are joined; a short-circuiting call would keep the
// overlay from seeing a command the manager took.
bool BalloonBucMode::execute(const EventCommand& cmd) {
    const bool byManager = m_manager != nullptr && m_manager->execute(cmd);
    const bool byContrast = m_contrast != nullptr && m_contrast->execute(cmd);
    // Only the first command of a hold saves the visibility. Saving again while the bar is forced
    // would record true and lose an earlier hidden state.
    if (!m_helpForced) {
        m_helpForced = true;
        m_helpWasVisible = bucModeHelpVisible();
        bucModeSetHelpVisible(true);
    }
    return byManager || byContrast;
}

bool BalloonBucMode::isFinished(float dt, const EventCommand& cmd) {
    // A part that does not exist counts as finished, so a command cannot wait for it. Both
    // existing parts are polled on each call, and the slower one decides when the help bar is
    // released.
    const bool byManager = m_manager == nullptr || m_manager->isFinished(dt, cmd);
    const bool byContrast = m_contrast == nullptr || m_contrast->isFinished(dt, cmd);
    const bool finished = byManager && byContrast;
    if (finished && m_helpForced) releaseHelp();
    return finished;
}

void BalloonBucMode::releaseHelp() {
    // With the flag cleared, the destructor does not restore a second time, and the next command
    // saves the visibility afresh.
    m_helpForced = false;
    bucModeSetHelpVisible(m_helpWasVisible);
}
