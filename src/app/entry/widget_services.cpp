// The widgets' event services over the live game modes and their event runners.
#include "app/entry/widget_services.h"

#include <cstring>

#include "app/framework/active_object_registry.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "app/screens/title.h"
#include "dollmake/costume/costume_wear.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "field/world/current_field_map.h"
#include "menu/calendar/calendar_hud.h"
#include "save/state/event_bridges.h"
#include "widgets/modes/balloon_buc_mode.h"

namespace {

// Passes a missing manager on as a missing runner, so that the lookup in isEventRunning can end
// here without a check of its own.
EventRunner* managerRunner(const GameModeManager* manager) {
    return manager != nullptr ? manager->getEventRunner() : nullptr;
}

// The event-balloon mode of the current game-mode manager, either layer.
BalloonBucMode* eventBalloonMode() {
    // A failed lookup and a mode of another class both come out as null, which the callers treat
    // as no event-balloon mode.
    return dynamic_cast<BalloonBucMode*>(findGameModeViaManager(GAME_MODE_TYPE_INFO_BALLOON_BUC));
}

}  // namespace

// The fallback depends on whether a runner exists, not on whether it is busy. If the field mode
// has an idle runner, the answer is false even while the title's or the current sequence's runner
// has an event.
bool GameWidgetServices::isEventRunning() {
    EventRunner* runner = nullptr;
    // The field mode stands in its slot as its GameModeBase.
    if (const auto* field =
            static_cast<const GameModeBase*>(activeObjectRegistry().top(kSlotFieldMode)))
        runner = field->getEventRunner();
    if (runner == nullptr) {
        if (const Title* title = currentTitle()) runner = title->getEventRunner();
    }
    if (runner == nullptr) runner = managerRunner(currentSequence());
    return runner != nullptr && runner->isRunning();
}

// Walks from mode to runner to current event and stops at the first one missing. A caller cannot
// tell that 0 from the 0 of an event whose variant is 0.
std::int32_t GameWidgetServices::balloonModeSelector() {
    const BalloonBucMode* mode = eventBalloonMode();
    const EventRunner* runner = mode != nullptr ? mode->getEventRunner() : nullptr;
    const Event* event = runner != nullptr ? runner->currentEvent() : nullptr;
    return event != nullptr ? event->variant() : 0;
}

void GameWidgetServices::appendBalloonCoSpeaker(std::int32_t value) {
    if (BalloonBucMode* mode = eventBalloonMode()) mode->addCoSpeaker(value);
}

// Returns the list by value, so later appends or clears do not change what the caller holds.
std::vector<std::int32_t> GameWidgetServices::balloonCoSpeakers() {
    const BalloonBucMode* mode = eventBalloonMode();
    return mode != nullptr ? mode->coSpeakers() : std::vector<std::int32_t>{};
}

void GameWidgetServices::clearBalloonCoSpeakers() {
    if (BalloonBucMode* mode = eventBalloonMode()) mode->clearCoSpeakers();
}

// The leading :: selects the free function; without it the member would call itself without end.
std::int32_t GameWidgetServices::getDefaultPictureForMap() { return ::getDefaultPictureForMap(); }

void GameWidgetServices::setCalendarCaptionFlags(bool set) {
    // Asks for an existing HUD because instance() would create one just to set its flags.
    if (CalendarHud* hud = CalendarHud::existing()) hud->setCaptionFlags(set);
}

bool GameWidgetServices::isWearingDefaultCostume(std::int32_t character) {
    // Qualified for the same reason as the default picture: the bare name would find this member
    // again.
    return ::isWearingDefaultCostume(character);
}

std::unique_ptr<WidgetClipWindow> GameWidgetServices::createItemClipWindow(
    const vantor::ItemInstance& item) {
    return std::make_unique<ItemClipWindow>(item);
}

// The list is filled before it is handed over, so the window gets all its entries. An item with
// one effect and one trait gives three: item, effect and trait.
ItemClipWindow::ItemClipWindow(const vantor::ItemInstance& item) {
    appendItemClipTargets(m_targets, item);
    m_window.setEntries(m_targets);
}

bool ItemClipWindow::handleInput(float frameTime) { return m_window.handleInput(frameTime); }

void ItemClipWindow::update(float frameTime) { m_window.update(frameTime); }

void ItemClipWindow::render() { m_window.render(); }

// The caller's words are written only when a page is chosen; on false they keep their old
// contents.
bool ItemClipWindow::getSelectedEntry(std::int32_t words[4]) {
    const LibraryBookmark* chosen = m_window.getSelectedEntry();
    if (chosen == nullptr) return false;
    // Stops the build if the bookmark's size changes, since the copy below would then overrun the
    // caller's four words or leave some unset.
    static_assert(sizeof(LibraryBookmark) == 4 * sizeof(std::int32_t));
    std::memcpy(words, chosen, sizeof(LibraryBookmark));
    return true;
}

void ItemClipWindow::close() { m_window.close(); }

GameWidgetServices& gameWidgetServices() {
    // Built on the first call and the same object afterwards, so its address can be compared to
    // tell whether these services are the installed ones.
    static GameWidgetServices services;
    return services;
}
