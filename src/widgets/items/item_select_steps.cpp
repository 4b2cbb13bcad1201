// The item selection window: the submenu, discard, move, basket-full, message and bookmark steps.
#include <cstddef>
#include <string>
#include <vector>

#include "app/input/input.h"
#include "app/modes/core/util_mode.h"
#include "data/items/item_box.h"
#include "data/items/item_numbers.h"
#include "save/state/event_bridge_services.h"
#include "sound/calls/sound_calls.h"
#include "widgets/balloon/balloon.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/items/item_select.h"
#include "widgets/widget_event_services.h"

namespace item_select_steps {

// The array is passed on without a count, so the null entry marks its end. "Yes" must stay at the
// index kYesRow names, because answerOf compares the list's cursor with that constant.
const char* const kYesNo[] = {"Yes", "No", nullptr};
constexpr std::int32_t kYesRow = 0;
// The submenu opens at the window's position plus this offset.
constexpr std::int32_t kSubmenuOffsetX = 400;
constexpr std::int32_t kSubmenuOffsetY = 200;
// The move step's question list.
constexpr float kMoveListX = 600.0f;
constexpr float kMoveListY = 455.0f;

// Asks whether the command is held rather than just pressed, which lets updateMove tell a drag
// with the button down from a plain cursor move.
bool decideHeld() { return vantor::isPadCommand(4, vantor::PAD_QUERY_HELD, nullptr); }

// A null item gives false, the same answer as an ordinary item, so a caller that must skip empty
// entries has to test for null itself, as enterSubmenu does.
bool isImportant(const vantor::ItemInstance* item) {
    return item != nullptr && item->isInCategory(vantor::item_numbers::kCategoryImportant);
}

// The balloon has closed its message (closing, or already back to idle).
bool messageClosed(const Balloon& balloon) {
    // Both states count because the callers poll once per update and the balloon may already have
    // gone from closing to idle by then. Waiting for closing alone could miss it and hold the step
    // open.
    return balloon.getState() == Balloon::STATE_CLOSING ||
           balloon.getState() == Balloon::STATE_IDLE;
}

}  // namespace item_select_steps

// ---- step 1: submenu ----

void ItemSelect::enterSubmenu() {
    // Each option pairs its label with the step it opens, and the visible list gets the labels in
    // the same order, so the chosen row is an index into this vector. With Discard Multiple, Sort
    // and Filter on offer, row 1 opens the sort step.
    m_submenuOptions.clear();
    // When nothing is shown, for instance under a filter that matches no item, the options that
    // need a stack are left out. Filter is added outside this block, so the player can still
    // change the filter.
    if (!m_shown.empty()) {
        if (m_sourceKind == 0 && vantor::itemContainer().freeSlots() > 0 && !noTransfers)
            m_submenuOptions.emplace_back("Send to Container", STEP_MOVE);
        // One stack that may be discarded is enough for the option, so the search stops at the
        // first. It runs over the shown entries, not the full list, and skips an index that no
        // longer fits m_entries.
        bool discardable = false;
        for (const std::int32_t index : m_shown) {
            if (index < 0 || index >= static_cast<std::int32_t>(m_entries.size())) continue;
            const vantor::ItemRef& entry = m_entries[static_cast<std::size_t>(index)];
            // The null test has to stand beside isImportant, which answers false for null. Without
            // it an empty entry would pass as discardable.
            if ((entry.boxKind == 0 || entry.boxKind == 1) && entry.item != nullptr &&
                !item_select_steps::isImportant(entry.item)) {
                discardable = true;
                break;
            }
        }
        if (discardable && !m_categoryValueVariant && !noTransfers)
            m_submenuOptions.emplace_back("Discard Multiple", STEP_DISCARD);
        m_submenuOptions.emplace_back("Sort", STEP_SORT);
    }
    m_submenuOptions.emplace_back("Filter", STEP_FILTER);

    std::vector<std::string> labels;
    for (const auto& option : m_submenuOptions) labels.push_back(option.first);
    // A new list is made for each opening, so no answer from an earlier submenu can be read by
    // updateSubmenu.
    m_submenuList = std::make_unique<BalloonSelect>(BalloonSelect::PLACE_KEEP);
    m_submenuList->setOptions(labels, "Select", true);
    m_submenuList->setMenuPosition(static_cast<float>(m_x + item_select_steps::kSubmenuOffsetX),
                                   static_cast<float>(m_y + item_select_steps::kSubmenuOffsetY));
    m_submenuList->setActive(true);
    // The frame's update shows it from the next frame on.
    m_submenuList->setShown(false);
    // The grid's highlight stays off while the submenu has the input. updateSubmenu turns it back
    // on as it leaves, except on the way into Sort or Filter.
    cursorHighlight = false;
    m_dirty = true;
}

// Returning 2 ends the step and goes back to the one below; 0 keeps the step stack as it is,
// including after pushStep has put the chosen step on top.
std::int32_t ItemSelect::updateSubmenu(float) {
    // Choosing an option frees the list but leaves the submenu on the step stack. When it is
    // updated again without a list, it ends as well and restores the highlight that Sort and
    // Filter had kept off.
    if (m_submenuList == nullptr) {
        cursorHighlight = true;
        return 2;
    }
    const std::int32_t answer = m_submenuList->result;
    if (answer == BalloonSelect::RESULT_DECIDED) {
        // The row must be read before the reset, which destroys the list that holds the cursor.
        const std::int32_t row = m_submenuList->getCursor();
        m_submenuList.reset();
        // A row outside the options is treated like a cancel: highlight back on, nothing pushed,
        // step ended.
        if (row < 0 || row >= static_cast<std::int32_t>(m_submenuOptions.size())) {
            cursorHighlight = true;
            m_dirty = true;
            return 2;
        }
        const std::int32_t step = m_submenuOptions[static_cast<std::size_t>(row)].second;
        if (step != STEP_SORT && step != STEP_FILTER) cursorHighlight = true;
        pushStep(step);
        return 0;
    }
    if (answer == BalloonSelect::RESULT_CANCELLED) {
        cursorHighlight = true;
        m_dirty = true;
        m_submenuList.reset();
        return 2;
    }
    return 0;
}

// ---- dialogs ----

void ItemSelect::prepareConfirmList(const char* title, std::int32_t placement, bool placeAt,
                                    float listX, float listY) {
    // The discard and move steps share this list object. The constructor's placement counts just
    // for the first of them, so placement, options and title are set again on each call.
    if (m_confirmList == nullptr) m_confirmList = std::make_unique<BalloonSelect>(placement);
    m_confirmList->setPlacement(placement);
    m_confirmList->setOptionList(item_select_steps::kYesNo, title, true);
    // The discard step passes placeAt as false, so its zero coordinates are ignored; the move step
    // gives a fixed position.
    if (placeAt) m_confirmList->setMenuPosition(listX, listY);
    // The list waits hidden and inactive until openQuestion shows it, so it can't take a press
    // meant for the grid.
    m_confirmList->setShown(false);
    m_confirmList->setActive(false);
}

// Safe to call without a balloon or a confirm list. The list keeps its last result here;
// openQuestion clears that before the next question.
void ItemSelect::closeDialog() {
    m_dialogOpen = false;
    if (m_balloon != nullptr) {
        m_balloon->reset();
        // The question disabled it; later messages close by the player's button.
        m_balloon->setInputEnabled(true);
    }
    if (m_confirmList != nullptr) {
        m_confirmList->setShown(false);
        m_confirmList->setActive(false);
    }
}

namespace item_select_steps {

// Asks the question in the balloon (answered on the confirm list, not the balloon).
void openQuestion(ItemSelect& window, Balloon* balloon, BalloonSelect* list, const char* question) {
    // The caller sets m_dialogOpen after this returns. From the next update on, the step polls
    // answerOf and leaves the grid alone until there is an answer.
    playSe(ItemSelect::kSeDecide);
    window.showMessage(question);
    // With balloon input left on, the press that answers the list could also close the message.
    if (balloon != nullptr) balloon->setInputEnabled(false);
    if (list != nullptr) {
        list->setCursor(0);
        list->setShown(true);
        list->setActive(true);
        // A result left from the previous question would otherwise be read by answerOf on the next
        // update, answering this question before the player does.
        list->clearResult();
    }
}

// The confirm list's answer while a question is open: 1 yes, 0 no or cancelled, -1 none yet.
std::int32_t answerOf(const BalloonSelect* list) {
    // Without a list there is nothing to answer on, so this counts as "no" and the step closes the
    // question instead of waiting forever.
    if (list == nullptr) return 0;
    if (list->result == BalloonSelect::RESULT_DECIDED) return list->getCursor() == kYesRow ? 1 : 0;
    if (list->result == BalloonSelect::RESULT_CANCELLED) return 0;
    return -1;
}

}  // namespace item_select_steps

// ---- step 3: discard several ----

// What every grid step's enter ends with: the step the sort list returns to, a fresh decide
// hold, and the count input for the cursor stack.
void ItemSelect::beginGridStep(std::int32_t step) {
    m_originStep = step;
    m_holdTime = 0.0f;
    m_decideLatch = false;
    updateCountInput();
}

// On a first entry the window's own maximum and selection mode are saved and replaced with mode 2
// and a maximum equal to the shown stacks. updateDiscard puts the saved pair back on "Yes" and on
// cancel.
void ItemSelect::enterDiscard() {
    // Back from the detail step: the set-up and an open question stay.
    const bool back = m_detailReturn == STEP_DISCARD;
    if (back) {
        // The mark serves for one return; if it stayed set, the next real entry would skip the
        // set-up.
        m_detailReturn = -1;
    } else {
        // These saves must not run on the way back from the detail step. With mode 1 and maximum 4
        // before the step, a second save would store the step's own mode 2, and leaving would
        // restore the wrong values.
        m_savedMaximum = m_maximum;
        m_savedSelectMode = m_selectMode;
        // The index is rebuilt before its size is taken, so the maximum below matches the list the
        // player sees: three shown stacks allow three marks.
        rebuildIndex();
        m_capacity = 0;
        m_maximum = static_cast<std::int32_t>(m_shown.size());
        m_selectMode = 2;
        m_dialogOpen = false;
        prepareConfirmList("Select", BalloonSelect::PLACE_BALLOON, false, 0.0f, 0.0f);
    }
    m_dirty = true;
    beginGridStep(STEP_DISCARD);
}

// Handles one thing per update, in this order: a busy detail window, an open question, then the
// grid. It returns 0 on every path and leaves through replaceStep, not by returning 2.
std::int32_t ItemSelect::updateDiscard(float frameTime) {
    if (detailBusy()) {
        enterDetailFrom(STEP_DISCARD);
        return 0;
    }
    if (m_dialogOpen) {
        const std::int32_t answer = item_select_steps::answerOf(m_confirmList.get());
        if (answer == 1) {
            // The marks say what to remove, so they are consumed first and cleared afterwards. The
            // index is rebuilt further down, once the stacks are gone.
            consumeSelected();
            clearSelection();
            setConfirmMode(false);
            m_maximum = m_savedMaximum;
            m_selectMode = m_savedSelectMode;
            m_capacity = 0;
            replaceStep(STEP_BROWSE);
            rebuildIndex();
            m_dirty = true;
            closeDialog();
            m_result = RESULT_HANDLED;
            m_decideLatch = true;
            return 0;
        }
        // An answer of 0 closes the question and keeps marks and confirm mode; -1 leaves it open
        // for the next update.
        if (answer == 0) closeDialog();
        m_result = RESULT_NONE;
        autoConfirm();
        return 0;
    }

    // Taken before the grid moves the cursor, because dragSelect needs the position the move
    // started from.
    const std::int32_t before = cursorPosition();
    // The grid's code goes straight into the window's result. The cancel and confirm cases reset
    // it, so a press handled inside the step isn't reported to the window's user.
    m_result = m_grid.update(frameTime);
    switch (m_result) {
        case vantor::PAD_RESULT_CANCELLED:
            m_result = RESULT_NONE;
            // Cancel works in two stages: the first press drops back from confirm mode to marking,
            // the next one clears the marks and leaves the step.
            if (m_confirmMode) {
                setConfirmMode(false);
                break;
            }
            clearSelection();
            m_maximum = m_savedMaximum;
            m_selectMode = m_savedSelectMode;
            m_capacity = 0;
            setAllSelected(false);
            replaceStep(STEP_BROWSE);
            rebuildIndex();
            return 0;
        case vantor::PAD_RESULT_MOVED:
            // Discarding has no destination to fill, so -1 stands where the move step passes the
            // free slots.
            dragSelect(before, -1);
            break;
        case vantor::PAD_RESULT_CONFIRMED: {
            const vantor::ItemRef* entry = cursorItem();
            // Worked out before toggleAt changes the mark: an unmarked stack, or no stack under
            // the cursor, gives true and a marked one gives false.
            m_toggleValue = !(entry != nullptr && entry->selected);
            m_decideLatch = true;
            m_holdTime = 0.0f;
            m_result = RESULT_NONE;
            if (m_confirmMode) {
                item_select_steps::openQuestion(*this, m_balloon.get(), m_confirmList.get(),
                                                kDiscardQuestion);
                m_dialogOpen = true;
            } else {
                // toggleAt reports whether the mark could be changed; an important item is refused
                // and plays the other sound.
                playSe(toggleAt(cursorPosition()) ? kSeToggle : kSeRefused);
                m_dirty = true;
            }
            break;
        }
        default: {
            bool handled = false;
            // The question is whether the opposite mode can be entered. If not, the button isn't
            // polled and its label isn't passed.
            if (canSetConfirmMode(!m_confirmMode)) {
                if (vantor::isPadButton(kConfirmModeButton, vantor::PAD_QUERY_PRESSED,
                                        m_confirmMode ? "Return" : "OK")) {
                    setConfirmMode(!m_confirmMode);
                    playSe(kSeConfirmMode);
                    handled = true;
                }
            }
            // The handled flag matters when the button has just left confirm mode: m_confirmMode
            // is then already false, and the same frame's input would go on to edit the count.
            if (!handled && !m_confirmMode) editCount(frameTime);
            break;
        }
    }
    autoConfirm();
    return 0;
}

// ---- step 4: move between basket and container ----

std::int32_t ItemSelect::destinationFreeSlots() const {
    // Source 0 is the basket, whose stacks go to the container; any other source is taken to fill
    // the basket.
    return m_sourceKind == 0 ? vantor::itemContainer().freeSlots()
                             : vantor::itemBasket().freeSlots();
}

void ItemSelect::enterMove() {
    const bool back = m_detailReturn == STEP_MOVE;
    if (back) {
        m_detailReturn = -1;
    } else {
        m_savedMaximum = m_maximum;
        m_savedSelectMode = m_selectMode;
        const auto shown = static_cast<std::int32_t>(m_shown.size());
        m_maximum = shown;
        if (m_sourceKind == 1) {
            m_excludeImportant = true;
            m_maximum = shown;
            std::int32_t total = 0;
            for (const vantor::ItemRef& entry : m_entries) {
                if (entry.item != nullptr) total += entry.item->countForCapacity();
            }
            const std::int32_t room = vantor::itemBasket().freeSlots();
            // Moving into the basket is limited by pieces as well as stacks. Stacks that count 4
            // and 2 give a total of 6, and with 5 free slots the capacity becomes 5 while the
            // maximum stays at 2 stacks.
            m_capacity = total < room ? total : room;
        } else {
            const std::int32_t room = vantor::itemContainer().freeSlots();
            // Moving into the container limits the number of stacks: with 3 shown and 2 slots
            // free, the maximum drops to 2. With enough room, maximum and capacity stay as they
            // are.
            if (room < m_maximum) {
                m_maximum = room;
                m_capacity = 0;
            }
        }
        m_selectMode = 2;
        m_dialogOpen = false;
        m_fromNoSpace = false;
        prepareConfirmList("", BalloonSelect::PLACE_KEEP, true, item_select_steps::kMoveListX,
                           item_select_steps::kMoveListY);
    }
    m_dirty = true;
    beginGridStep(STEP_MOVE);
}

std::int32_t ItemSelect::updateMove(float frameTime) {
    if (detailBusy()) {
        enterDetailFrom(STEP_MOVE);
        return 0;
    }
    // The flag is read and cleared at once, so it holds for just the first update after the
    // message that a full destination pushed.
    const bool backFromMessage = m_fromNoSpace;
    m_fromNoSpace = false;
    const std::int32_t destination = m_sourceKind == 0 ? 1 : 0;
    if (m_dialogOpen) {
        const std::int32_t answer = item_select_steps::answerOf(m_confirmList.get());
        if (answer == 1) {
            // The pieces are added to the destination while the marks and counts are still there;
            // consumeSelected then takes them from the source, and the marks are cleared last.
            addSelectedToBox(destination, true);
            consumeSelected();
            clearSelection();
            setConfirmMode(false);
            m_maximum = m_savedMaximum;
            m_selectMode = m_savedSelectMode;
            m_capacity = 0;
            m_excludeImportant = false;
            rebuildIndex();
            m_dirty = true;
            replaceStep(STEP_BROWSE);
            closeDialog();
            m_result = RESULT_HANDLED;
            m_decideLatch = true;
            return 0;
        }
        if (answer == 0) closeDialog();
        m_result = RESULT_NONE;
        autoConfirm();
        return 0;
    }

    const std::int32_t before = cursorPosition();
    // A local copy is kept because a full destination replaces the grid's result below before the
    // switch looks at it.
    std::int32_t result = m_grid.update(frameTime);
    m_result = result;
    const std::int32_t room = destinationFreeSlots();
    // With no free slot left, the first pass pushes the message, and the pass after it turns into
    // a cancel that leaves the step.
    if (room <= 0) {
        if (!backFromMessage) {
            m_fromNoSpace = true;
            m_result = RESULT_NONE;
            pushStep(STEP_NO_SPACE);
            return 0;
        }
        // The message has been read: the step is left.
        setConfirmMode(false);
        // Confirm mode has just been switched off, so the cancel case runs past its confirm-mode
        // break and leaves the step in this same update.
        result = vantor::PAD_RESULT_CANCELLED;
    }

    switch (result) {
        case vantor::PAD_RESULT_CONFIRMED: {
            const vantor::ItemRef* entry = cursorItem();
            m_toggleValue = !(entry != nullptr && entry->selected);
            m_decideLatch = true;
            m_holdTime = 0.0f;
            m_result = RESULT_NONE;
            if (m_confirmMode) {
                item_select_steps::openQuestion(*this, m_balloon.get(), m_confirmList.get(),
                                                kMoveQuestion);
                m_dialogOpen = true;
            } else {
                playSe(kSeToggle);
                toggleAt(cursorPosition());
                m_dirty = true;
            }
            break;
        }
        case vantor::PAD_RESULT_CANCELLED:
            m_result = RESULT_NONE;
            if (m_confirmMode) {
                setConfirmMode(false);
                break;
            }
            m_maximum = m_savedMaximum;
            m_selectMode = m_savedSelectMode;
            m_capacity = 0;
            m_excludeImportant = false;
            m_dirty = true;
            setAllSelected(false);
            replaceStep(STEP_BROWSE);
            return 0;
        case vantor::PAD_RESULT_MOVED: {
            const bool dragging = item_select_steps::decideHeld() && m_selectMode != 0;
            // A failed dragSelect is worth a sound just when the player was dragging; a plain
            // cursor move stays silent.
            if (!dragSelect(before, room) && dragging) playSe(kSeRefused);
            break;
        }
        default: {
            bool handled = false;
            if (canSetConfirmMode(!m_confirmMode)) {
                // The marked total must fit before confirm mode can be switched. With room for 1
                // and 2 marked, the button plays the refused sound and opens the message instead.
                if (room >= selectedTotal()) {
                    if (vantor::isPadButton(kConfirmModeButton, vantor::PAD_QUERY_PRESSED,
                                            m_confirmMode ? "Return" : "OK")) {
                        setConfirmMode(!m_confirmMode);
                        playSe(kSeConfirmMode);
                        handled = true;
                    }
                } else if (vantor::isPadButton(kConfirmModeButton, vantor::PAD_QUERY_PRESSED, "")) {
                    playSe(kSeRefused);
                    // m_fromNoSpace isn't set here, so after this message the step goes on and the
                    // player can unmark something.
                    pushStep(STEP_NO_SPACE);
                    return 0;
                }
            }
            if (!handled && !m_confirmMode) editCount(frameTime);
            break;
        }
    }
    autoConfirm();
    return 0;
}

// ---- step 5: basket full ----

void ItemSelect::enterBasketFull() {
    const bool back = m_detailReturn == STEP_BASKET_FULL;
    if (back) {
        m_detailReturn = -1;
    } else {
        showMessage(kBasketFullText);
        if (m_balloon != nullptr) m_balloon->setInputEnabled(true);
        // Here the flag means an open message, not a question: updateBasketFull watches the
        // balloon and doesn't use the confirm list.
        m_dialogOpen = true;
    }
    beginGridStep(STEP_BASKET_FULL);
}

std::int32_t ItemSelect::updateBasketFull(float frameTime) {
    if (detailBusy()) {
        enterDetailFrom(STEP_BASKET_FULL);
        return 0;
    }
    if (m_dialogOpen) {
        if (m_balloon == nullptr || item_select_steps::messageClosed(*m_balloon)) {
            if (m_balloon != nullptr) m_balloon->reset();
            m_dialogOpen = false;
        }
        // The update that sees the message close ends here too, so the press that closed it
        // doesn't reach the grid in the same call.
        return 0;
    }

    const std::int32_t before = cursorPosition();
    m_result = m_grid.update(frameTime);
    switch (m_result) {
        case vantor::PAD_RESULT_CANCELLED:
            m_result = RESULT_NONE;
            // Cancel leaves confirm mode at most; the player can't back out of this step without
            // settling the overflow.
            if (m_confirmMode) setConfirmMode(false);
            break;
        case vantor::PAD_RESULT_MOVED:
            dragSelect(before, -1);
            break;
        case vantor::PAD_RESULT_CONFIRMED: {
            const vantor::ItemRef* entry = cursorItem();
            m_toggleValue = !(entry != nullptr && entry->selected);
            m_decideLatch = true;
            m_holdTime = 0.0f;
            if (!m_confirmMode) {
                playSe(kSeToggle);
                toggleAt(cursorPosition());
                m_dirty = true;
                m_result = RESULT_NONE;
                break;
            }
            playSe(kSeDecide);
            // The marked counts leave the basket; the new items not left behind go in.
            consumeSelectedInBasket(false);
            // The marked basket pieces had to go first to free their slots. With capacity 3, two
            // stacks held and two new ones, dropping one held stack leaves exactly enough room.
            vantor::ItemBasket& basket = vantor::itemBasket();
            for (const vantor::ItemRef& newEntry : m_entries) {
                if (newEntry.boxKind != 7 || newEntry.item == nullptr) continue;
                // For a new item the marked count is what stays behind: 2 marked out of 5 adds 3,
                // none marked adds 5, and all 5 marked adds nothing.
                const std::int32_t count = newEntry.selected
                                               ? newEntry.item->count - newEntry.selectedCount
                                               : newEntry.item->count;
                if (count > 0) basket.add(*newEntry.item, count, true);
            }
            removeBasketEntries();
            m_dirty = true;
            // The result tells the window's user that the overflow is settled; the step itself
            // stays current.
            m_result = RESULT_DECIDED;
            break;
        }
        default:
            if (sortEnabled) {
                if (!m_confirmMode &&
                    vantor::isPadButton(kSortButton, vantor::PAD_QUERY_PRESSED, "Sort")) {
                    // beginGridStep has stored this step as the origin, which is where the sort
                    // list returns.
                    pushStep(STEP_SORT);
                    return 0;
                }
            }
            if (!m_confirmMode) editCount(frameTime);
            break;
    }
    autoConfirm();
    return 0;
}

// ---- step 6: no space in the destination ----

void ItemSelect::enterNoSpace() {
    showMessage(kNoSpaceText);
    // A question may have left the balloon's input off, and this message can be closed only by the
    // player.
    if (m_balloon != nullptr) m_balloon->setInputEnabled(true);
}

std::int32_t ItemSelect::updateNoSpace(float) {
    m_result = RESULT_NONE;
    if (m_balloon != nullptr && !item_select_steps::messageClosed(*m_balloon)) return 0;
    if (m_balloon != nullptr) m_balloon->reset();
    // Goes back to the move step, where m_fromNoSpace decides whether that step ends or continues.
    return 2;
}

// ---- step 10: bookmark window ----

void ItemSelect::enterBookmark() {
    // With no item under the cursor the pointer stays null, and updateBookmark then ends the step
    // on its first update.
    m_clipWindow.reset();
    if (const vantor::ItemInstance* item = cursorItem2())
        m_clipWindow = widgetEventServices().createItemClipWindow(*item);
    playSe(kSeOpen);
}

std::int32_t ItemSelect::updateBookmark(float frameTime) {
    m_result = RESULT_NONE;
    if (m_clipWindow == nullptr) return 2;
    // The closed answer is kept until after the update and the page check, so a page chosen in the
    // same frame is still requested.
    const bool closed = m_clipWindow->handleInput(frameTime);
    m_clipWindow->update(frameTime);
    std::int32_t words[4] = {0, 0, 0, 0};
    if (m_clipWindow->getSelectedEntry(words)) {
        eventBridgeServices().requestLibraryPage(words);
        // Closing is just asked for here. The step stays until handleInput reports that the window
        // has closed.
        m_clipWindow->close();
        return 0;
    }
    if (closed) {
        m_clipWindow.reset();
        return 2;
    }
    return 0;
}
