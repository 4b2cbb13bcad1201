// The living cart: the basket listed, the marked stacks sent to the temporary container.
#include <cstdio>
#include <string>

#include "app/memory/memory_allocator.h"
#include "app/memory/text.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/core/util_mode.h"
#include "data/items/item_box.h"
#include "field/state/fm_state_steps.h"
#include "field/state/fm_state_use_item.h"
#include "field/world/field_trace.h"
#include "sound/calls/sound_calls.h"
#include "widgets/balloon/balloon.h"
#include "widgets/balloon/balloon_message.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/items/item_info.h"
#include "widgets/items/item_select.h"

namespace fm_use_item_cart {
constexpr std::int32_t kPageKind = 3;
constexpr std::int32_t kPageWindowKind = 3;
constexpr std::int32_t kVoiceSlot = 0;
constexpr const char* kChoiceTitle = "Select";
// The array is passed to setOptionList without a count, so the closing nullptr is what ends it.
// The row order is tied to kYesRow: updateQuit compares the cursor with that index, so moving
// "Yes" means changing both.
constexpr const char* const kChoices[] = {"Yes", "No", nullptr};
constexpr std::int32_t kYesRow = 0;
}  // namespace fm_use_item_cart

FMStateUseItemAliveCart::FMStateUseItemAliveCart() : FMIState("FMStateUseItemAliveCart") {
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateUseItemAliveCart>>(m_heap, this);
    if (m_mode != nullptr) {
        using Self = FMStateUseItemAliveCart;
        m_mode->drawHook = &Self::drawWorld;
        // The steps are named by index elsewhere, through kWarning to kQuit, so the order of these
        // addStep calls must match those constants. Inserting a step in the middle shifts every
        // later one.
        m_mode->addStep(&Self::enterWarning, &Self::updateWarning, nullptr);
        m_mode->addStep(&Self::enterChoose, &Self::updateChoose, nullptr);
        m_mode->addStep(&Self::enterSend, &Self::updateSend, nullptr);
        m_mode->addStep(&Self::enterNothing, &Self::updateNothing, nullptr);
        m_mode->addStep(&Self::enterNoRoom, &Self::updateNoRoom, nullptr);
        m_mode->addStep(&Self::enterQuit, &Self::updateQuit, nullptr);
    }
    // Collected once, before begin() runs: the same collection decides whether there is anything
    // to send, supplies the stack count for the limit and becomes the content of the list.
    vantor::itemBasket().collectAll(m_basketItems);
}

FMStateUseItemAliveCart::~FMStateUseItemAliveCart() {
    fm_use_item::restore();
    deleteChoice();
    deleteBalloon();
    vantor::deleteObject(m_select);
    m_select = nullptr;
    vantor::deleteObject(m_info);
    m_info = nullptr;
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
    // Only now: every balloon, the list's own among them, stops voice slot 0 as it goes.
    static_cast<void>(playVoice(fm_use_item::kScriptVoice, fm_use_item_cart::kVoiceSlot));
}

void FMStateUseItemAliveCart::begin() {
    // Runs before any early return, so the restore() in the destructor has its counterpart on each
    // path through begin(), the message-only ones included.
    fm_use_item::start();
    if (m_mode == nullptr) return;
    const std::int32_t power =
        uses.empty() ? 0 : uses.front().item.sumEffectParam(kCapacityAction, 0);
    // The basket and the power are tested before the room, so an empty basket with a full
    // container reports "nothing", not "no room". Neither early end sets finished here; the
    // message step does that once its balloon closes.
    if (m_basketItems.empty() || power <= 0) {
        fieldTrace("field cart nothing to send: " + std::to_string(m_basketItems.size()) +
                   " stacks, power " + std::to_string(power));
        m_mode->changeStep(kNothing);
        return;
    }
    const std::int32_t room = vantor::itemTempContainer().freeSlots();
    if (room <= 0) {
        fieldTrace("field cart no room");
        m_mode->changeStep(kNoRoom);
        return;
    }
    const auto entries = static_cast<std::int32_t>(m_basketItems.size());
    // Room counts pieces, entries count stacks. Room 2, power 10 and 6 stacks give a warning and
    // limit 2. Room 5, power 10 and 3 stacks give none, and the limit stays 10, above the room;
    // send() therefore checks each stack again against the slots really left.
    const bool warn = room < power && room < entries;
    m_limit = warn ? room : power;
    fieldTrace("field cart limit " + std::to_string(m_limit) + " (power " + std::to_string(power) +
               ", room " + std::to_string(room) + ", " + std::to_string(entries) + " stacks)");

    // The list and its panel exist only past the early returns. On the message-only paths both
    // pointers stay null, which is why every later use tests them.
    m_select = vantor::newObject<ItemSelect>(true);
    m_info = vantor::newObject<ItemInfo>(nullptr, 0, true, ItemInfo::kLayoutPath);
    if (m_select != nullptr) {
        m_select->setSource(0);
        m_select->setListKind(kListKind);
        m_select->setSelectMode(kMarkMode, m_limit);
        m_select->setItems(m_basketItems);
        // The list starts hidden, and enterChoose() shows it: in the first frame, or after the
        // warning has been closed.
        m_select->setShown(false, true);
        m_select->attachItemInfo(m_info);
        m_select->setPosition(kListX, kListY);
        m_select->drawn = true;
        m_select->fadeIn();
    }
    if (m_info != nullptr) {
        m_info->enabled = true;
        static_cast<void>(m_info->fadeIn());
    }
    m_mode->changeStep(warn ? kWarning : kChoose);
    // Set only when the list is opened. The two early ends return above and keep the type the
    // state had, which is 0 while their message is shown.
    stateType = FMStateCore::kTypeUseItemAliveCart;
}

bool FMStateUseItemAliveCart::input(float dt) {
    if (m_select != nullptr) static_cast<void>(m_select->updateInput(dt));
    return true;
}

// The world is advanced even in a call that finds the state finished. The step runs before the
// widgets, so it judges the results they reached earlier, and since it may delete the balloon or
// the question, their pointers are tested again after it. The list takes its input in input(), the
// other two here.
bool FMStateUseItemAliveCart::update(float dt) {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    if (finished) return true;
    if (m_mode == nullptr) {
        finished = true;
        return true;
    }
    m_mode->run(dt);
    if (m_select != nullptr) static_cast<void>(m_select->update(dt));
    if (m_balloon != nullptr) {
        static_cast<void>(m_balloon->updateInput());
        static_cast<void>(m_balloon->update(dt));
    }
    if (m_choice != nullptr) {
        static_cast<void>(m_choice->updateInput(dt));
        static_cast<void>(m_choice->update(dt));
    }
    return true;
}

bool FMStateUseItemAliveCart::draw() {
    static_cast<void>(drawSteps(m_mode));
    if (m_info != nullptr) static_cast<void>(m_info->draw());
    if (m_select != nullptr) m_select->draw();
    if (m_balloon != nullptr) static_cast<void>(m_balloon->draw());
    if (m_choice != nullptr) static_cast<void>(m_choice->draw());
    return true;
}

std::int32_t FMStateUseItemAliveCart::step() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

void FMStateUseItemAliveCart::drawWorld() { fm_use_item::drawFieldWorld(); }

// Replaces the current balloon with a single page and hides the list, even if the balloon could
// not be created. A step that returns to marking must therefore go through enterChoose(), which
// shows the list again.
void FMStateUseItemAliveCart::showMessage(const std::string& text) {
    deleteBalloon();
    m_balloon = vantor::newObject<Balloon>();
    if (m_balloon != nullptr) {
        BalloonMessage page;
        page.kind = fm_use_item_cart::kPageKind;
        page.windowKind = fm_use_item_cart::kPageWindowKind;
        page.characterId = -1;
        // No speaker: the balloon names one for 0 and up.
        page.speakerNameId = -1;
        page.voice = -1;
        page.text = text;
        m_balloon->setMessages(page, true);
        m_balloon->setVoiceBase(-1);
        m_balloon->showPage(0, true);
    }
    if (m_select != nullptr) m_select->setShown(false, false);
}

// Closing, or already closed (idle again once shown): the send also waits for the list's fade,
// which may outlast the closing. A missing balloon counts as closed, so no step waits for one.
bool FMStateUseItemAliveCart::balloonClosing() const {
    if (m_balloon == nullptr) return true;
    const std::int32_t state = m_balloon->getState();
    return state == Balloon::STATE_CLOSING || state == Balloon::STATE_IDLE;
}

// The null matters as much as the delete: update() and draw() test this pointer each frame, and
// balloonClosing() reads null as closed.
void FMStateUseItemAliveCart::deleteBalloon() {
    vantor::deleteObject(m_balloon);
    m_balloon = nullptr;
}

void FMStateUseItemAliveCart::deleteChoice() {
    vantor::deleteObject(m_choice);
    m_choice = nullptr;
}

// ---- step 0: the limit's warning ---------------------------------------------------------------

void FMStateUseItemAliveCart::enterWarning() { showMessage(kWarningText); }

// Like the other step updates it returns 0 in every case; moving on is done by changeStep() or
// finished, not through the return value.
std::int32_t FMStateUseItemAliveCart::updateWarning(float) {
    if (!balloonClosing()) return 0;
    deleteBalloon();
    m_mode->changeStep(kChoose);
    return 0;
}

// ---- step 1: marking ---------------------------------------------------------------------------

void FMStateUseItemAliveCart::enterChoose() {
    // Reached from begin(), after the warning or back from the quit question, so it undoes what
    // those leave behind: the hidden list here, and the panel mode that cancelling set to 0 below.
    if (m_select != nullptr) {
        m_select->setShown(true, false);
        m_select->drawn = true;
    }
    if (m_info != nullptr) m_info->setMode(1);
}

std::int32_t FMStateUseItemAliveCart::updateChoose(float) {
    if (m_select == nullptr) {
        finished = true;
        return 0;
    }
    switch (m_select->getResult()) {
        case ItemSelect::RESULT_DECIDED:
            // Faded, not hidden or deleted: updateSend() waits for isHidden(), and send() still
            // reads the marks from this list.
            m_select->fadeOut();
            if (m_info != nullptr) static_cast<void>(m_info->fadeOut());
            m_mode->changeStep(kSend);
            break;
        case ItemSelect::RESULT_CANCELLED:
            // Only hidden, so the marks survive the quit question and are there again after "No".
            m_select->setShown(false, false);
            if (m_info != nullptr) m_info->setMode(0);
            m_mode->changeStep(kQuit);
            break;
        default:
            break;
    }
    return 0;
}

// ---- step 2: sending ---------------------------------------------------------------------------

void FMStateUseItemAliveCart::enterSend() {
    // Counts marked entries, not pieces, and does so before send() has tried the container. A
    // stack refused there is still part of the announced number.
    const std::int32_t marked = m_select != nullptr ? m_select->selectedEntryCount() : 0;
    char text[1024];
    std::snprintf(text, sizeof text, kSentFormat, marked);
    showMessage(vantor::toFullWidthDigits(text));
}

std::int32_t FMStateUseItemAliveCart::updateSend(float) {
    if (m_select != nullptr && !m_select->isHidden()) return 0;
    if (!balloonClosing()) return 0;
    send();
    deleteBalloon();
    finished = true;
    return 0;
}

void FMStateUseItemAliveCart::send() {
    if (m_select == nullptr) return;
    vantor::ItemTempContainer& container = vantor::itemTempContainer();
    std::int32_t sent = 0;
    std::string moved;
    // A refused stack does not end the loop, so a smaller one behind it can still go. With 2 free
    // slots, a marked stack of 3 stays and a following single piece is sent.
    for (vantor::ItemRef& entry : m_select->entries()) {
        if (!entry.selected || entry.item == nullptr) continue;
        const std::int32_t count = entry.item->count;
        // Each piece takes a slot there: a stack that does not fit whole stays, unmarked.
        if (container.freeSlots() < count || container.add(*entry.item, count, false) < 0) {
            // Without this the refused stack would still be marked when consumeSelected() runs
            // below.
            entry.setSelected(false);
            continue;
        }
        // The whole stack leaves the basket, as the whole stack arrived.
        entry.selectedCount = count;
        ++sent;
        moved += " " + std::to_string(entry.item->itemId) + " x" + std::to_string(count);
    }
    // The basket gives up its stacks in one call after the loop, going by the marks and
    // selectedCount values the loop has settled.
    m_select->consumeSelected();
    fieldTrace("field cart sent " + std::to_string(sent) + ":" + moved);
}

// ---- steps 3 and 4: nothing to send, no room ---------------------------------------------------

void FMStateUseItemAliveCart::enterNothing() { showMessage(kNothingText); }

std::int32_t FMStateUseItemAliveCart::updateNothing(float) {
    if (!balloonClosing()) return 0;
    deleteBalloon();
    finished = true;
    return 0;
}

void FMStateUseItemAliveCart::enterNoRoom() { showMessage(kNoRoomText); }

std::int32_t FMStateUseItemAliveCart::updateNoRoom(float) {
    if (!balloonClosing()) return 0;
    deleteBalloon();
    finished = true;
    return 0;
}

// ---- step 5: quit without sending? -------------------------------------------------------------

void FMStateUseItemAliveCart::enterQuit() {
    showMessage(kQuitText);
    // Normally null here, since updateQuit() deletes the question after each answer. If it cannot
    // be created, updateQuit() takes that as "Yes" and the state ends.
    if (m_choice == nullptr) m_choice = vantor::newObject<BalloonSelect>(kChoiceStyle);
    if (m_choice == nullptr) return;
    m_choice->resetState();
    m_choice->setOptionList(fm_use_item_cart::kChoices, fm_use_item_cart::kChoiceTitle, true);
    m_choice->setShown(true);
    m_choice->setActive(true);
}

std::int32_t FMStateUseItemAliveCart::updateQuit(float) {
    // Without the question nothing is sent, as after "Yes".
    const std::int32_t result =
        m_choice != nullptr ? m_choice->result : BalloonSelect::RESULT_DECIDED;
    if (result != BalloonSelect::RESULT_DECIDED && result != BalloonSelect::RESULT_CANCELLED)
        return 0;
    // Both the result and the row count: deciding on "No" and cancelling with the cursor still on
    // "Yes" each lead back to the list.
    const bool quit = result == BalloonSelect::RESULT_DECIDED &&
                      (m_choice == nullptr || m_choice->getCursor() == fm_use_item_cart::kYesRow);
    // Both go before the step changes, so marking resumes with no balloon over the list, and the
    // next cancel starts with a fresh question and no old result.
    deleteBalloon();
    deleteChoice();
    if (quit) {
        fieldTrace("field cart quit without sending");
        finished = true;
    } else {
        m_mode->changeStep(kChoose);
    }
    return 0;
}
