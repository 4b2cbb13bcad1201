// The choice-list game mode: one list beside the message balloon, filled by event commands.
#include "widgets/modes/balloon_select_mode.h"

#include <string>
#include <vector>

#include "app/input/pad_controller.h"
#include "app/modes/core/event_query_result.h"
#include "save/state/event_state.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"

namespace {

// The command's word at index, or the fallback past its end.
std::int32_t bsmWord(const EventCommand& cmd, int index, std::int32_t fallback) {
    // Seeded with the fallback because the read leaves it alone when the command is too short:
    // {0x7500001a} has no word 2, so its group reads as -1.
    std::int32_t value = fallback;
    readArgInt(cmd, index, value);
    return value;
}

bool bsmIsListCommand(const EventCommand& cmd) {
    // Word 0 is the command code, so an empty command must be turned away before it is read.
    if (cmd.empty()) return false;
    return cmd[0] == BalloonSelectMode::kCommandShowGroup ||
           cmd[0] == BalloonSelectMode::kCommandShowEventOptions;
}

// Texts 0..4 of a group are the ones the event filter reads.
constexpr int kEventFilteredTexts = 5;

}  // namespace

BalloonSelectMode::BalloonSelectMode(GameModeManager* manager)
    : EventExecGameModeBase(manager, GAME_MODE_TYPE_INFO_BALLOON_SELECT),
      m_list(std::make_unique<BalloonSelect>(BalloonSelect::PLACE_BALLOON)) {
    // Hidden until a command fills it, so isListOpen() is false for a mode that has shown nothing
    // yet.
    m_list->setShown(false);
}

// Defaulted here and not in the header, which only forward-declares BalloonSelect; unique_ptr
// needs the complete type to delete it.
BalloonSelectMode::~BalloonSelectMode() = default;

bool BalloonSelectMode::preUpdate(float dt) {
    m_list->updateInput(dt);
    return true;
}

bool BalloonSelectMode::postUpdate(float dt) {
    m_list->update(dt);
    return true;
}

bool BalloonSelectMode::draw() {
    m_list->draw();
    return true;
}

bool BalloonSelectMode::acceptsEventCommand(const EventCommand& cmd) {
    return bsmIsListCommand(cmd);
}

bool BalloonSelectMode::waitsOnCommand(const EventCommand& cmd) { return bsmIsListCommand(cmd); }

bool BalloonSelectMode::answersQuery(const EventCommand& cmd) {
    return !cmd.empty() && cmd[0] == kQuerySelected;
}

bool BalloonSelectMode::executeNow(const EventCommand&) { return false; }

// Returns true for a foreign or empty command as well, without touching the list. Showing the list
// does not end the command; isFinished() does that later.
bool BalloonSelectMode::execute(const EventCommand& cmd) {
    if (!cmd.empty() && cmd[0] == kCommandShowGroup) showGroup(cmd);
    if (!cmd.empty() && cmd[0] == kCommandShowEventOptions) showEventOptions(cmd);
    return true;
}

// Has a side effect: the first call after the decision hides the list. The list object keeps its
// decision, so answerQuery() still works afterwards. Another command counts as finished at once
// and leaves the list as it is.
bool BalloonSelectMode::isFinished(float, const EventCommand& cmd) {
    if (!bsmIsListCommand(cmd)) return true;
    if (isListOpen()) return false;
    m_list->setShown(false);
    return true;
}

// A null result still returns true for the right query; for another command the result is left
// untouched.
bool BalloonSelectMode::answerQuery(const EventCommand& cmd, EventQueryResult* result) {
    if (cmd.empty() || cmd[0] != kQuerySelected) return false;
    if (result != nullptr) {
        result->setAnswered(true);
        result->words[EventQueryResult::kChosenWord] =
            m_list->wasCancelled() ? m_list->getCancelValue() : m_list->getSelectedValue();
    }
    return true;
}

// Both tests are needed: a hidden list may never have been decided, and a decided list stays shown
// until isFinished() hides it.
bool BalloonSelectMode::isListOpen() const {
    return m_list->isShown() && m_list->getState() != BalloonSelect::STATE_DECIDED;
}

// Word 2 is the group, word 3 the cancel value and word 4 the cancel switch. {0x7500001a, 0, 2, 7,
// 1} shows group 2 and answers 7 when cancelled.
void BalloonSelectMode::showGroup(const EventCommand& cmd) {
    const std::int32_t group = bsmWord(cmd, 2, -1);
    const std::int32_t cancelValue = bsmWord(cmd, 3, 0);
    // A missing word 4 allows cancelling; only an explicit 0 forbids it.
    const bool cancelAllowed = bsmWord(cmd, 4, 1) != 0;
    m_list->setCancelButton(cancelAllowed, "Return");
    m_list->setOptionList(getBalloonSelectGroup(group), "Select", true);
    // After the fill, whose reset clears it.
    m_list->setCancelValue(cancelValue);
    if (vantor::VNPadController* pad = m_list->getPad())
        pad->setButtonEnabled(kStartSelectionButton, true, "Start Selection");
    // Each option's value is its own position, so choosing the third option answers 2.
    std::vector<std::int32_t> values;
    for (std::size_t i = 0; i < m_list->getOptionCount(); ++i)
        values.push_back(static_cast<std::int32_t>(i));
    m_list->setValues(values);
    m_list->setShown(true);
}

// Word 3 + i names the event that unlocks text i. With events 100 and 300 executed, words 3 to 7
// of 5, 100, 200, 300, 400 keep texts 1 and 3.
void BalloonSelectMode::showEventOptions(const EventCommand& cmd) {
    const char* const* texts = getBalloonSelectGroup(bsmWord(cmd, 2, -1));
    std::vector<std::string> options;
    std::vector<std::int32_t> values;
    // The group's list ends at its first null text; an executed event past it shows nothing.
    bool ended = false;
    for (int i = 0; i < kEventFilteredTexts; ++i) {
        // The short circuit matters: once a null text is met, later entries are not read. A group
        // of two texts is read at 0, 1 and 2, never at 3 or 4.
        ended = ended || texts[i] == nullptr;
        if (ended) continue;
        if (isEventExecuted(bsmWord(cmd, 3 + i, -1))) {
            options.emplace_back(texts[i]);
            // The position in the whole group, not in the filtered list, so a script gets the same
            // answer for a text whichever others are hidden.
            values.push_back(i);
        }
    }
    m_list->setCancelButton(false, "Return");
    m_list->setCancelValue(0);
    m_list->setOptions(options, "Select", true);
    m_list->setValues(values);
    m_list->setShown(true);
}
