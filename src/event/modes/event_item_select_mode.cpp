// The event item selection mode: its registration, commands, windows and grading.
#include "event/modes/event_item_select_mode.h"

#include "app/framework/active_object_registry.h"
#include "app/input/input.h"
#include "app/modes/core/event_query_result.h"
#include "app/modes/core/object_heap.h"
#include "data/items/item_box.h"
#include "event/screen/event_item_request.h"
#include "ui/pointer/ui_screen_pointer.h"
#include "widgets/items/item_info.h"
#include "widgets/items/item_select.h"

namespace event_item_select {

// An empty command reads as opcode 0, which equals none of this mode's command, wait or query
// codes, so it is refused without reading a word that is not there.
std::int32_t opcodeOf(const EventCommand& cmd) { return cmd.empty() ? 0 : cmd[0]; }

// The command's word at index, or the fallback past its end.
std::int32_t wordOf(const EventCommand& cmd, int index, std::int32_t fallback) {
    std::int32_t value = fallback;
    readArgInt(cmd, index, value);
    return value;
}

// The kind decides how a request's value is read when grading: not at all, as the item id a stack
// must have, or as the lowest quality that fits.
constexpr std::int32_t kKindAny = 0;
constexpr std::int32_t kKindItemId = 1;
constexpr std::int32_t kKindQuality = 2;

}  // namespace event_item_select

EventItemSelectGameMode::EventItemSelectGameMode(GameModeManager* manager)
    : EventExecGameModeBase(manager, GAME_MODE_TYPE_INFO_EVENT_ITEM_SELECT) {
    // Other code can find the mode under this slot while it lives; the destructor takes out the
    // same entry.
    activeObjectRegistry().push(kSlotEventItemSelect, this);
    m_select = vantor::newObject<ItemSelect>(true);
    m_info = vantor::newObject<ItemInfo>(nullptr, 0, true, kItemInfoLayout);
}

EventItemSelectGameMode::~EventItemSelectGameMode() {
    vantor::deleteObject(m_select);
    m_select = nullptr;
    vantor::deleteObject(m_info);
    m_info = nullptr;
    activeObjectRegistry().remove(kSlotEventItemSelect, this);
}

// ---- frame ----

bool EventItemSelectGameMode::preUpdate(float) { return true; }

bool EventItemSelectGameMode::update(float dt) {
    // Input reaches the selection window here; its result is read later in evaluateSelection,
    // called from postUpdate.
    if (m_select != nullptr) m_select->updateInput(dt);
    return true;
}

bool EventItemSelectGameMode::postUpdate(float dt) {
    evaluateSelection(dt);
    return true;
}

bool EventItemSelectGameMode::draw() {
    // Hiding stops the drawing and leaves the pointer alone, but update and postUpdate do not test
    // this flag, so both windows still advance.
    if (!m_shown) return true;
    if (m_info != nullptr) m_info->draw();
    if (m_select != nullptr) m_select->draw();
    if (vantor::UIScreenPointer* pointer = vantor::UIScreenPointer::instance()) pointer->hide();
    return true;
}

// ---- event commands ----

bool EventItemSelectGameMode::acceptsEventCommand(const EventCommand& cmd) {
    const std::int32_t opcode = event_item_select::opcodeOf(cmd);
    // The range test relies on the four command codes being consecutive. A code added outside the
    // range would not reach execute.
    return opcode >= kCommandOpen && opcode <= kCommandConsume;
}

bool EventItemSelectGameMode::waitsOnCommand(const EventCommand& cmd) {
    return event_item_select::opcodeOf(cmd) == kWaitIdle;
}

bool EventItemSelectGameMode::answersQuery(const EventCommand& cmd) {
    return event_item_select::opcodeOf(cmd) == kQueryGrade;
}

// Nothing is run ahead of the queue, so a consume command sent after a decision wait cannot
// overtake it.
bool EventItemSelectGameMode::executeNow(const EventCommand&) { return false; }

bool EventItemSelectGameMode::execute(const EventCommand& cmd) {
    switch (event_item_select::opcodeOf(cmd)) {
        case kCommandOpen:
            // A missing index word becomes -1, which has no record, so open then only stores the
            // index.
            open(event_item_select::wordOf(cmd, 1, -1));
            break;
        case kCommandShow:
            // Any non-zero word shows the windows; a missing word counts as 0 and hides them.
            m_shown = event_item_select::wordOf(cmd, 1, 0) != 0;
            break;
        case kCommandConsume:
            consumeSelection();
            break;
        // The decision wait lands here too: it has nothing to start, and its holding is done by
        // isFinished.
        default:
            break;
    }
    return true;
}

bool EventItemSelectGameMode::isFinished(float, const EventCommand& cmd) {
    if (event_item_select::opcodeOf(cmd) != kCommandWaitDecision) return true;
    // The shown flag is read at each check, so hiding the mode during a wait also releases it,
    // without a decision.
    return !m_shown || m_decided;
}

bool EventItemSelectGameMode::answerQuery(const EventCommand& cmd, EventQueryResult* result) {
    if (event_item_select::opcodeOf(cmd) != kQueryGrade) return false;
    if (result != nullptr) {
        result->setAnswered(true);
        // This is the grade of the last decision, or 0 before the first; asking does not reset it.
        result->words[EventQueryResult::kSecondCountWord] = m_grade;
    }
    return true;
}

// ---- selection ----

void EventItemSelectGameMode::open(std::int32_t index) {
    const EventItemRequest* request = getEventItemRequest(index);
    if (request == nullptr) {
        // The list, cursor and decided flag stay as they were. A later decision looks this index
        // up again, finds no record and grades 0.
        m_requestIndex = index;
        return;
    }
    std::vector<std::int32_t> ids;
    for (const std::int32_t id : request->itemIds) {
        // An id of -1 marks an unused place in the request. Repeated ids are kept, and each repeat
        // lists its stacks again.
        if (id != -1) ids.push_back(id);
    }
    if (m_select != nullptr) {
        m_select->setListKind(kListKindPlain);
        m_select->setShown(true);
        // The window draws only while both its flags are set.
        m_select->drawn = true;
        m_select->fillFromBoxes(ids, true, true);
        m_select->setSelectMode(kSelectModeMulti, request->count);
    }
    if (m_info != nullptr) {
        m_info->enabled = true;
        // Read after the list is filled, so the detail window starts on the new list's item and
        // not on one of the old list.
        m_info->setItem(m_select != nullptr ? m_select->cursorItem2() : nullptr);
    }
    // Only the decision is cleared. The grade stays until the next decision, so a script can still
    // ask for it.
    m_decided = false;
    m_requestIndex = index;
}

void EventItemSelectGameMode::evaluateSelection(float dt) {
    if (m_select != nullptr) {
        m_select->update(dt);
        switch (m_select->getResult()) {
            case ItemSelect::RESULT_HANDLED:
                // Unlike open, this passes on only an existing item: with nothing under the cursor
                // the detail window keeps what it showed.
                if (m_info != nullptr) {
                    if (const vantor::ItemInstance* item = m_select->cursorItem2())
                        m_info->setItem(item);
                }
                break;
            case ItemSelect::RESULT_CANCELLED:
                // The selection cannot be cancelled: the press must not act again this frame.
                vantor::refreshPadInput();
                // Showing the window again undoes the cancel, so it goes on taking input and a
                // decision wait stays held.
                m_select->setShown(true);
                break;
            case ItemSelect::RESULT_DECIDED: {
                std::vector<vantor::ItemInstance> picked;
                m_select->collectSelectedItems(picked);
                // The record is looked up by the stored index, since open keeps no pointer to it;
                // a null record grades 0.
                m_grade = gradeSelection(getEventItemRequest(m_requestIndex), picked);
                m_decided = true;
                break;
            }
            default:
                break;
        }
    }
    // Runs after the selection is handled, so the detail window advances with the item set in this
    // same frame.
    if (m_info != nullptr) m_info->update(dt);
}

std::int32_t EventItemSelectGameMode::gradeSelection(
    const EventItemRequest* request, const std::vector<vantor::ItemInstance>& picked) {
    if (request == nullptr) return 0;
    // Here any decision passes, even one with nothing picked.
    if (request->kind == event_item_select::kKindAny) return 1;
    std::int32_t fitting = 0;
    // Counts picked entries, not pieces: a stack adds one whatever its own count is.
    for (const vantor::ItemInstance& item : picked) {
        if (request->kind == event_item_select::kKindItemId && item.itemId == request->value)
            ++fitting;
        // The bound is inclusive: with value 50, quality 50.0 fits and 49.5 does not.
        if (request->kind == event_item_select::kKindQuality &&
            item.quality >= static_cast<float>(request->value))
            ++fitting;
    }
    if (fitting == 0) return 0;
    // Grade 2 needs an exact match of more than one. Two fitting of two asked give 2; one of one,
    // one of two, or two fitting with one asked give 1.
    return fitting == request->count && fitting > 1 ? 2 : 1;
}

void EventItemSelectGameMode::consumeSelection() {
    if (m_select == nullptr) return;
    std::vector<vantor::ItemInstance> picked;
    m_select->collectSelectedItems(picked);
    // The picks are copies, so taking stacks out of the boxes does not disturb the list being
    // walked.
    for (const vantor::ItemInstance& item : picked) vantor::removeFromBasketOrContainer(item);
    // Clears both window flags that open sets. The mode's own shown flag is untouched, so a later
    // open brings the window back without another show command.
    m_select->setShown(false);
    m_select->drawn = false;
}
