// The get-item state: items into the basket (or the workshop container), the basket-full choice
// and the hand-over to the item-get log.
#include "field/state/fm_state_get_item.h"

#include <algorithm>
#include <string>

#include "app/memory/memory_allocator.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/core/util_mode.h"
#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "field/chara/fm_player.h"
#include "field/hud/fm_item_log.h"
#include "field/state/fm_state_steps.h"
#include "field/world/current_field_map.h"
#include "field/world/field_trace.h"
#include "field/world/fm_world.h"
#include "sound/calls/sound_calls.h"
#include "widgets/balloon/talk_message.h"
#include "widgets/items/item_info.h"
#include "widgets/items/item_select.h"

namespace fm_state_get_item_detail {

// Runs the hand-over of found items as five steps of one step machine, which update drives and
// draw goes through as well. m_stored links the steps: storing moves it past each placed item, and
// the choice begins at the item it stopped on. Without a refusal, control goes from storing to the
// log and the end; a refusal leads through the message and the choice first. Placed items pass
// through keep, which fills the caller's vector that the log step reads later. fmGetItemStep
// stands apart: one pass over the basket, with no state and no window.
bool isImportant(const vantor::ItemInstance& item) {
    // One match among category slots 0 to 3 is enough; false needs all four to differ.
    for (std::int32_t slot = 0; slot < 4; ++slot) {
        if (vantor::ItemData::getItemCategory(item.itemId, slot) ==
            FMStateGetItem::kImportantCategory)
            return true;
    }
    return false;
}

// The basket's content for the trace: "field basket <used>: id xcount rrank ...".
void traceBasket() {
    vantor::ItemBasket& basket = vantor::itemBasket();
    std::string line = "field basket " + std::to_string(basket.usedCount()) + ":";
    // The bound is the used count, so an empty basket traces just "field basket 0:".
    for (std::int32_t i = 0; i < basket.usedCount(); ++i) {
        const vantor::ItemInstance& item = basket.slots()[i];
        line += " " + std::to_string(item.itemId) + " x" + std::to_string(item.count) + " r" +
                std::to_string(item.rank());
    }
    fieldTrace(line);
}

}  // namespace fm_state_get_item_detail

namespace fgi = fm_state_get_item_detail;

FMStateGetItem::FMStateGetItem() : FMIState("FMStateGetItem") {
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateGetItem>>(m_heap, this);
    if (m_mode != nullptr) {
        m_mode->drawHook = &FMStateGetItem::drawAll;
        // addStep takes no id, so the order of these five calls must match the Step enum, whose
        // values changeStep is given. With two calls swapped, a change to kStepFull would run
        // another step's functions.
        m_mode->addStep(nullptr, &FMStateGetItem::updateStore, nullptr);
        m_mode->addStep(&FMStateGetItem::enterFull, &FMStateGetItem::updateFull, nullptr);
        m_mode->addStep(&FMStateGetItem::enterChoose, &FMStateGetItem::updateChoose, nullptr);
        m_mode->addStep(&FMStateGetItem::enterLog, &FMStateGetItem::updateLog, nullptr);
        m_mode->addStep(nullptr, &FMStateGetItem::updateEnd, nullptr);
    }
    m_select = vantor::newObject<ItemSelect>(true);
    m_info = vantor::newObject<ItemInfo>(nullptr, 0, true, ItemInfo::kLayoutPath);
    m_talk = vantor::newObject<TalkMessage>();
}

FMStateGetItem::~FMStateGetItem() {
    if (m_talk != nullptr) m_talk->release();
    vantor::deleteObject(m_talk);
    m_talk = nullptr;
    // The selection window goes before the detail window, because enterChoose attached the second
    // to the first.
    vantor::deleteObject(m_select);
    m_select = nullptr;
    vantor::deleteObject(m_info);
    m_info = nullptr;
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
}

void FMStateGetItem::begin() {
    // Anything put into items before begin is lost here, so the caller fills it afterwards. The
    // three out-pointers are not reset.
    items.clear();
    m_stored = 0;
    stateType = FMStateCore::kTypeGetItem;
    if (m_select != nullptr) {
        m_select->setPosition(kListX, kListY);
        m_select->newMarks = true;
    }
    if (m_info != nullptr) m_info->setPosition(kInfoX, kInfoY);
    if (m_mode != nullptr) m_mode->changeStep(kStepStore);
}

bool FMStateGetItem::update(float dt) {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->update(dt));
    // Ends the state when one of the constructor's objects is missing. The step functions run only
    // through m_mode below, so they use these four pointers without checks of their own.
    if (m_mode == nullptr || m_select == nullptr || m_info == nullptr || m_talk == nullptr) {
        finished = true;
        return true;
    }
    m_mode->run(dt);
    return true;
}

bool FMStateGetItem::draw() { return drawSteps(m_mode); }

std::int32_t FMStateGetItem::step() const { return m_mode != nullptr ? m_mode->currentId : -1; }

// Called only after a box has accepted the item, from updateStore and settleChoice, so obtained
// never names a refused item. Either pointer may be null without affecting the other.
void FMStateGetItem::keep(const vantor::ItemInstance& item) {
    if (anyObtained != nullptr) *anyObtained = true;
    if (obtained != nullptr) obtained->push_back(item);
}

// ---- step 0: storing ---------------------------------------------------------------------------

std::int32_t FMStateGetItem::updateStore(float /*dt*/) {
    const bool workshop = isCurrentFieldMapKind19to21();
    // Places as many items as fit in a single frame. With five items and room for three, m_stored
    // ends at 3 and items[3] and items[4] are left for the choice. An empty list goes straight to
    // the log step.
    while (m_stored < static_cast<std::int32_t>(items.size())) {
        const vantor::ItemInstance& item = items[static_cast<std::size_t>(m_stored)];
        // A container that refuses hands the item on to the basket.
        bool placed = workshop && vantor::itemContainer().add(item, 1, true) >= 0;
        if (!placed) placed = vantor::itemBasket().add(item, 1, true) >= 0;
        if (!placed) {
            fieldTrace("field get item full at " + std::to_string(m_stored));
            // m_stored is not advanced, so it still points at the refused item. Items after it are
            // not tried, even if one of them would fit.
            m_mode->changeStep(kStepFull);
            return 0;
        }
        keep(item);
        ++m_stored;
    }
    m_mode->changeStep(kStepLog);
    return 0;
}

// ---- step 1: the basket is full ----------------------------------------------------------------

void FMStateGetItem::enterFull() {
    stopVoice(kVoiceSlot);
    if (FMPlayer* player = FMPlayer::instance())
        static_cast<void>(player->changeMotion(kRestMotion, 0, kRestBlend, true, false));
    m_talk->showSystemMessage(kFullMessage);
}

// Stays in this step until the message reports that it is done; the choice opens only then.
std::int32_t FMStateGetItem::updateFull(float dt) {
    static_cast<void>(m_talk->updateInput(dt));
    if (m_talk->update(dt)) m_mode->changeStep(kStepChoose);
    return 0;
}

// ---- step 2: what to leave behind --------------------------------------------------------------

void FMStateGetItem::enterChoose() {
    // Set here and not in enterFull, so the flag stays false while the message is still showing.
    if (overflowShown != nullptr) *overflowShown = true;
    vantor::ItemBoxGhost& ghost = vantor::itemBoxGhost();
    // The ghost box is shared, so leftovers of an earlier choice would otherwise be listed as new
    // items.
    ghost.clear();
    std::int32_t added = 0;
    for (std::size_t i = static_cast<std::size_t>(m_stored); i < items.size(); ++i) {
        if (ghost.add(items[i], 1, true) >= 0) ++added;
    }
    const std::int32_t marks = std::min(ghost.usedCount(), static_cast<std::int32_t>(items.size()));
    for (std::int32_t i = 0; i < marks; ++i) ghost.slots()[i].newSign = 1;

    m_select->setListKind(kListKind);
    // The number of new items is also the limit on marks: with two new items the player can mark
    // two entries, which leaves as many stacks as there are places.
    m_select->setSelectMode(kMarkMode, added);
    m_select->setShown(true, false);
    m_select->drawn = true;

    std::vector<vantor::ItemRef> found;
    // The ghost is collected first and the basket is appended to the same vector, which puts the
    // new items at the head of the list.
    ghost.collectAll(found);
    vantor::itemBasket().collectAllCount(found);
    std::vector<vantor::ItemRef> list;
    list.reserve(found.size());
    for (const vantor::ItemRef& entry : found) {
        if (entry.item != nullptr && !fgi::isImportant(*entry.item)) list.push_back(entry);
    }
    m_info->enabled = true;
    m_select->setItems(list);
    m_select->attachItemInfo(m_info);
    fieldTrace("field get item choice " + std::to_string(added) + " new of " +
               std::to_string(list.size()));
}

std::int32_t FMStateGetItem::updateChoose(float dt) {
    static_cast<void>(m_select->updateInput(dt));
    static_cast<void>(m_select->update(dt));
    switch (m_select->getResult()) {
        case ItemSelect::RESULT_DECIDED:
            settleChoice();
            m_mode->changeStep(kStepLog);
            break;
        case ItemSelect::RESULT_CANCELLED:
            fieldTrace("field get item choice cancelled");
            // Goes past the log step. Items placed in step 0 stay where they are and remain in
            // obtained, but they are not logged either.
            m_mode->changeStep(kStepEnd);
            break;
        default:
            break;
    }
    return 0;
}

void FMStateGetItem::settleChoice() {
    vantor::ItemBoxGhost& ghost = vantor::itemBoxGhost();
    // Clears the new signs over the whole ghost box, marked items included, before the loop below
    // copies the items to keep.
    for (std::int32_t i = 0; i < ghost.usedCount(); ++i) ghost.slots()[i].newSign = 0;
    std::vector<vantor::ItemInstance> kept;
    std::vector<vantor::ItemRef> leave;
    for (const vantor::ItemRef& entry : m_select->entries()) {
        if (entry.item == nullptr) continue;
        // The mark means "leave behind" for both kinds, so the tests are opposite: an unmarked new
        // item is copied for adding, a marked basket stack is noted for removal. Unmarked basket
        // stacks and marked new items need no action.
        if (entry.boxKind == kGhostBoxKind && !entry.selected) kept.push_back(*entry.item);
        if (entry.boxKind == kBasketBoxKind && entry.selected) leave.push_back(entry);
    }
    vantor::ItemBasket& basket = vantor::itemBasket();
    // Removal has to come before the adds, since it makes the room. A basket of five with two
    // marked stacks drops to three and then takes two new items. The references go in one call,
    // after the walk over the entries is finished.
    basket.removeRefs(leave);
    std::int32_t taken = 0;
    for (const vantor::ItemInstance& item : kept) {
        // What the basket still has no room for is lost, and neither kept nor logged.
        if (basket.add(item, item.count, true) < 0) continue;
        keep(item);
        ++taken;
    }
    fieldTrace("field get item left " + std::to_string(leave.size()) + " kept " +
               std::to_string(taken) + " of " + std::to_string(kept.size()));
}

// ---- steps 3 and 4 -----------------------------------------------------------------------------

void FMStateGetItem::enterLog() {
    fgi::traceBasket();
    FMItemLog* log = FMItemLog::instance();
    // The basket is traced in any case, but a caller that passed no vector gets no log entries.
    if (log == nullptr || obtained == nullptr) return;
    for (const vantor::ItemInstance& item : *obtained) log->add(item);
}

std::int32_t FMStateGetItem::updateLog(float /*dt*/) {
    m_mode->changeStep(kStepEnd);
    return 0;
}

std::int32_t FMStateGetItem::updateEnd(float /*dt*/) {
    // The state only raises this flag; taking it off the stack is left to the owner.
    finished = true;
    return 0;
}

// The world is drawn first so that the windows lie over it. The pointers are checked again because
// draw does not pass the guard in update.
void FMStateGetItem::drawAll() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
    switch (step()) {
        case kStepFull:
            if (m_talk != nullptr) static_cast<void>(m_talk->draw());
            break;
        case kStepChoose:
            if (m_info != nullptr) static_cast<void>(m_info->draw());
            if (m_select != nullptr) m_select->draw();
            break;
        default:
            break;
    }
}

// ---- the provisional least step ----------------------------------------------------------------

bool fmGetItemStep(const std::vector<vantor::ItemInstance>& items,
                   std::vector<vantor::ItemInstance>& obtained) {
    FMStateCore* states = FMStateCore::instance();
    // Emptied even if everything fits, so the list describes this call only. obtained, by
    // contrast, is appended to.
    if (states != nullptr) states->droppedItems.clear();
    bool any = false;
    for (const vantor::ItemInstance& item : items) {
        if (vantor::itemBasket().add(item, 1, true) < 0) {
            if (states != nullptr) states->droppedItems.push_back(item);
            // Unlike updateStore, a refusal does not end the pass; the following items are still
            // tried. Without a state core the refused item is recorded nowhere.
            continue;
        }
        obtained.push_back(item);
        any = true;
    }
    fieldTrace("field basket " + std::to_string(vantor::itemBasket().usedCount()));
    return any;
}
