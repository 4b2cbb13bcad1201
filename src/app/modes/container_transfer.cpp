// The container transfer mode: its steps, its frame and its removal.
#include "app/modes/container_transfer.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "app/framework/battle_request.h"
#include "app/framework/locks.h"
#include "app/modes/create_data.h"
#include "camera/effect/effect_manager.h"
#include "camera/effect/ez_effect_player.h"
#include "data/items/item_box.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_money.h"
#include "save/state/user_data_party.h"
#include "ui/pointer/ui_screen_pointer.h"
#include "widgets/balloon/balloon.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"
#include "widgets/items/item_info.h"
#include "widgets/items/item_select.h"
#include "widgets/screen/ipu.h"
#include "widgets/screen/ipu_manager.h"

namespace {

// Bonus value that raises the money paid for discarded items, in percent.
constexpr std::int32_t kThrowDiscardBonus = 40;
constexpr std::int32_t kThrowPictureShader = 53;
// Used when the send notice closes, to fade the front picture out while the list and the detail
// window fade as well.
constexpr float kThrowFrontFade = 0.5f;

}  // namespace

// Only the two options and the caller link are stored here. The steps and widgets are built later
// by initialize, so until then the accessors return null and both step queries give -1.
ThrowContainer::ThrowContainer(GameModeManager* manager, GameModeBase* requester, bool browseSends,
                               bool endByType)
    : GameModeBase(manager, GAME_MODE_TYPE_INFO_THROW_CONTAINER),
      caller(manager, requester),
      m_browseSends(browseSends),
      m_endByType(endByType) {}

ThrowContainer::~ThrowContainer() {
    // Everything held now has been seen.
    setNewItemThreshold(userDataItem().itemSerial);
}

// The caller's list is appended to, not cleared, so it should be passed in empty. The order of the
// two calls fixes the order in which the stacks appear on screen and are offered to the container
// in enterSend.
void ThrowContainer::collectWaiting(std::vector<vantor::ItemRef>& list) {
    vantor::itemBasket().collectAll(list);
    vantor::itemTempContainer().collectAll(list);
}

void ThrowContainer::initialize() {
    // onPushed and a direct call both end up here; a second pass would replace the steps and every
    // widget while the mode is running.
    if (m_initialized) return;
    m_initialized = true;
    using Steps = UtilMode<ThrowContainer>;
    m_steps = std::make_unique<Steps>(this);
    // A step changed or pushed by an update is entered in the same run.
    m_steps->chainSteps = true;
    // addStep is given no id, while changeStep is called with the Step enumerators, so these calls
    // have to stay in the order of that enum. A new step belongs at the same place in both.
    m_steps->addStep(&ThrowContainer::enterIntro, &ThrowContainer::updateIntro, nullptr);
    m_steps->addStep(&ThrowContainer::enterAsk, &ThrowContainer::updateAsk, nullptr);
    m_steps->addStep(&ThrowContainer::enterLook, &ThrowContainer::updateLook, nullptr);
    m_steps->addStep(&ThrowContainer::enterDiscard, &ThrowContainer::updateDiscard, nullptr);
    m_steps->addStep(&ThrowContainer::enterSend, &ThrowContainer::updateSend, nullptr);
    m_steps->addStep(&ThrowContainer::enterPartyWipe, &ThrowContainer::updatePartyWipe, nullptr);
    m_steps->addStep(&ThrowContainer::enterMessage, &ThrowContainer::updateMessage, nullptr);

    std::vector<vantor::ItemRef> list;
    collectWaiting(list);
    // With nothing waiting, no widget and no effect player is built. That is why update and draw
    // test their pointers, and why the first update goes straight to the removal request.
    if (list.empty()) {
        m_finished = true;
        return;
    }

    m_select = std::make_unique<ItemSelect>(false);
    m_select->update(0.0f);
    m_select->setListKind(4);
    m_select->setSelectMode(0, 0);
    m_select->setItems(list);
    m_select->drawn = true;
    m_select->setShown(false, true);
    m_info = std::make_unique<ItemInfo>(nullptr, 0, false, kItemInfoLayout);
    m_info->enabled = true;
    m_select->attachItemInfo(m_info.get());
    m_select->setPosition(kListX, kListY);
    m_effectManager = std::make_unique<EffectManager>();
    m_effects = std::make_unique<EzEffectPlayer>();
    // The player works on an effect manager it does not own. In the class m_effectManager is
    // declared before m_effects, so the player is destroyed first; swapping the two members would
    // reverse that.
    m_effects->attachEffectManager(m_effectManager.get());
    m_effects->load(kEffectTimeline);
    m_effects->clearInstances();
    m_picture = std::make_unique<IpuManager>();

    // Both calls merely choose the starting step, as no step runs before the first update. A
    // pending party wipe therefore replaces the intro here, and the intro follows once its notice
    // is closed.
    m_steps->changeStep(kStepIntro);
    if (getBattleRequestFlag()) m_steps->changeStep(kStepPartyWipe);
}

// ---- frame ----

bool ThrowContainer::preUpdate(float dt) {
    if (m_select) m_select->updateInput(dt);
    return true;
}

bool ThrowContainer::update(float dt) {
    if (m_picture) m_picture->update(dt);
    if (GameModeBase* below = caller.get()) below->update(dt);
    // The steps run before the widgets are updated, and updateDiscard may replace m_select in
    // between, so the pointer is read again for the call after the run.
    if (!m_finished && m_select) {
        m_steps->run(dt);
        m_select->update(dt);
        if (m_balloon) {
            m_balloon->updateInput();
            m_balloon->update(dt);
        }
        m_effects->update(dt);
    }
    // An update that returns 1 ends its step. When no other step lies below it, currentStep gives
    // -1 and the removal is requested in that same frame.
    if (!m_finished && currentStep() >= 0) return true;
    // Asked once: the manager removes the mode when it next carries out its requests.
    if (!m_removeRequested) {
        m_removeRequested = true;
        // Popping the group takes the other modes of the group along, whereas removal by type
        // leaves them in place.
        if (!m_endByType) {
            requestPopGroup(layer);
        } else {
            requestRemoveType(layer, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_THROW_CONTAINER));
        }
    }
    return true;
}

bool ThrowContainer::postUpdate(float) { return true; }

bool ThrowContainer::draw() {
    // The item list covers the screen while it is browsed or discarded from.
    const std::int32_t last = lastStep();
    // The choice follows the step that ran last, not the current one. In the frame where the
    // discard message closes, the current step is already the discard step, but the list is still
    // hidden, so the caller has to be drawn once more. Before any step has run the value is -1 and
    // the caller is drawn too.
    if (last != kStepLook && last != kStepDiscard) {
        if (GameModeBase* below = caller.get()) below->draw();
    }
    if (m_picture) m_picture->draw();
    if (m_select) m_select->drawList();
    if (m_info) m_info->draw();
    if (m_select) m_select->drawOverlays();
    if (m_balloon) m_balloon->draw();
    if (m_choice) m_choice->draw();
    if (m_effects) m_effects->draw(vantor::getGraphicsDevice());
    if (vantor::UIScreenPointer* pointer = vantor::UIScreenPointer::instance()) pointer->hide();
    return true;
}

// Gives -1 both before initialize has made the steps and after the last step has ended; update
// relies on the second case to notice the end.
std::int32_t ThrowContainer::currentStep() {
    if (!m_steps) return -1;
    const auto* step = m_steps->findCurrentState();
    return step ? step->id : -1;
}

std::int32_t ThrowContainer::lastStep() const { return m_steps ? m_steps->currentId : -1; }

// ---- helpers ----

void ThrowContainer::openBalloon(bool inputEnabled) {
    // The text is taken from m_message at this point, so a step has to finish composing it before
    // the call. A balloon that is still open is replaced.
    m_balloon = std::make_unique<Balloon>();
    BalloonMessage page;
    page.text = m_message;
    m_balloon->setMessages(page, true);
    m_balloon->setVoiceBase(-1);
    m_balloon->showPage(0, true);
    m_balloon->setInputEnabled(inputEnabled);
}

// False when no balloon exists, so a step can ask without checking the pointer first.
bool ThrowContainer::balloonClosing() const {
    return m_balloon && m_balloon->getState() == Balloon::STATE_CLOSING;
}

void ThrowContainer::checkCapacity() {
    m_select->unselectCursor();
    const std::int32_t free = vantor::itemContainer().freeSlots();
    // The basket's own slots only: Important items go to the container's own sub-box.
    m_count = vantor::itemBasket().ItemBox::usedCount() + vantor::itemTempContainer().usedCount();
    m_steps->changeStep(free >= m_count ? kStepSend : kStepDiscard);
}

// ---- steps ----

void ThrowContainer::enterIntro() {
    m_skipFrame = true;
    m_timer = 0.0f;
}

std::int32_t ThrowContainer::updateIntro(float dt) {
    // The first update after entering is dropped with its time. At 0.25 s a frame, the first frame
    // is skipped, the second brings the timer to 0.25 and the third to 0.5, which opens the
    // question.
    if (m_skipFrame) {
        m_skipFrame = false;
        return 0;
    }
    m_timer += dt;
    if (m_timer < kIntroSeconds) return 0;
    m_select->drawn = true;
    m_select->fadeIn();
    m_info->fadeIn();
    m_picture->setShaderKind(kThrowPictureShader);
    m_picture->showPicture(0);
    m_lookStep = kStepLook;
    m_message = kAskText;
    // Index 1 is "No", so confirming without moving the cursor skips the browsing.
    m_cursor = 1;
    m_steps->changeStep(kStepAsk);
    return 0;
}

void ThrowContainer::enterAsk() {
    std::vector<vantor::ItemRef> list;
    collectWaiting(list);
    m_select->grid().m_cursorRow = 0;
    m_select->grid().m_scrollTop = 0;
    m_select->setItems(list);
    m_select->setShown(false, true);
    // The balloon takes no input here because the choice beside it does; the answer, not the
    // balloon, ends this step.
    openBalloon(false);
    m_choice = std::make_unique<BalloonSelect>(0);
    m_choice->setOptions({"Yes", "No"}, "Select", true);
    m_choice->setCursor(m_cursor);
}

std::int32_t ThrowContainer::updateAsk(float dt) {
    m_choice->updateInput(dt);
    m_choice->update(dt);
    const std::int32_t result = m_choice->result;
    if (result != BalloonSelect::RESULT_DECIDED && result != BalloonSelect::RESULT_CANCELLED) {
        return 0;
    }
    m_balloon.reset();
    // Only a confirmed "Yes" opens the list. "No" and cancel are treated alike and go on to the
    // capacity check.
    if (result == BalloonSelect::RESULT_DECIDED && m_choice->getCursor() == 0) {
        m_steps->changeStep(m_lookStep);
    } else {
        checkCapacity();
    }
    // Reached for every answer, so the listed items are registered whether or not the player looks
    // at them.
    m_select->registerKnowledge();
    m_choice.reset();
    return 0;
}

void ThrowContainer::enterLook() {
    m_select->setShown(true, true);
    m_select->clearSelection();
    m_info->fadeIn();
    m_select->setSelectMode(0, 0);
    // The list is for looking only, so confirm is locked and cancel is the one result updateLook
    // reacts to.
    m_select->setConfirmButtonDisabled(true);
}

std::int32_t ThrowContainer::updateLook(float) {
    // Without m_browseSends a cancel changes nothing and the mode stays in this step.
    if (m_select->getResult() == ItemSelect::RESULT_CANCELLED && m_browseSends) checkCapacity();
    return 0;
}

void ThrowContainer::enterDiscard() {
    std::vector<vantor::ItemRef> list;
    // The container's own stacks are offered as well, so the player can make room by giving up
    // stored items instead of new ones. With 2 stored, 3 in the basket and 1 in the temporary
    // container the list has 6 entries, of which m_count can be marked.
    vantor::itemContainer().collectAllCount(list);
    vantor::itemBasket().collectAllCount(list);
    vantor::itemTempContainer().collectAll(list);
    m_select->setSelectMode(1, m_count);
    m_select->setItems(list);
    m_select->setShown(true, true);
    m_info->fadeIn();
    char text[96];
    std::snprintf(text, sizeof text, kDiscardText, m_count);
    m_message = text;
    // The discard step resumes, without being entered again, when the message closes.
    m_steps->pushStep({kStepMessage, true});
    m_steps->entering = true;
}

std::int32_t ThrowContainer::updateDiscard(float) {
    // The message step turned the list off. During the first update after it closes the last step
    // is still the message, so this brings the list back once.
    if (lastStep() == kStepMessage) m_select->setShown(true, true);
    if (m_select->getResult() != ItemSelect::RESULT_DECIDED) return 0;

    std::vector<vantor::ItemRef> selected;
    m_select->collectSelected(selected);
    // Summed in 64 bits, since count times price over many stacks could exceed 32 bits; the result
    // is clamped before it is paid. Four ores at 120 make 480, and a bonus of 10 percent gives 480
    // * 110 / 100 = 528. The division drops any fraction.
    std::int64_t money = 0;
    for (const vantor::ItemRef& entry : selected) {
        if (entry.item)
            money += static_cast<std::int64_t>(entry.selectedCount) * entry.item->price();
    }
    const std::int64_t paid = money * (100 + getBonusValue(kThrowDiscardBonus)) / 100;
    addMoney(static_cast<std::int32_t>(std::clamp<std::int64_t>(paid, INT_MIN, INT_MAX)), false);
    // Has to come after the sum, which still reads the price through the entries' item pointers.
    m_select->consumeSelected();

    std::vector<vantor::ItemRef> list;
    collectWaiting(list);
    // A fresh list drops the discard mode and its marks. It holds just the basket and the
    // temporary container, because enterSend adds every entry to the container and must not meet
    // the container's own stacks.
    m_select = std::make_unique<ItemSelect>(false);
    m_select->setListKind(4);
    m_select->setItems(list);
    m_select->attachItemInfo(m_info.get());
    m_select->setShown(true, true);
    if (list.empty()) {
        m_message = kAllDiscardedText;
        // This replaces the discard step instead of being pushed above it, so closing the message
        // leaves no step and the mode ends.
        m_steps->changeStep(kStepMessage);
    } else {
        m_steps->changeStep(kStepSend);
    }
    return 0;
}

void ThrowContainer::enterSend() {
    m_message = kSentText;
    vantor::ItemContainer& container = vantor::itemContainer();
    container.overflow = 0;
    // Every stack goes in whole; what each stored is kept, so only that leaves its box.
    std::vector<vantor::ItemRef>& entries = m_select->entries();
    // Runs parallel to the list's entries and is read again in updateSend, so the entries must not
    // be set anew between the two.
    m_stored.assign(entries.size(), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const vantor::ItemRef& entry = entries[i];
        if (entry.item == nullptr) continue;
        std::int32_t stored = 0;
        // A negative result means the stack was refused; it is recorded as 0 and stays in its box.
        if (container.add(*entry.item, entry.item->count, false, &stored) < 0) stored = 0;
        m_stored[i] = stored;
    }
    // The counter was cleared before the loop, so a value here comes from these additions. The
    // extra sentence must be added before openBalloon reads the message.
    if (container.overflow != 0) {
        m_message += kOverflowText;
        container.overflow = 0;
    }
    openBalloon(true);
    m_select->setShown(false, true);
}

std::int32_t ThrowContainer::updateSend(float) {
    if (m_balloon) {
        if (balloonClosing()) {
            m_balloon.reset();
            m_select->fadeOut();
            m_info->fadeOut();
            if (Ipu* front = m_picture->front()) front->fadeOut(kThrowFrontFade);
        }
        return 0;
    }
    // The stacks leave their boxes only after the list has faded out, since its entries still
    // point at them while it is drawn.
    if (!m_select->isHidden()) return 0;
    // Only what the container took leaves the basket and the temporary container; refused
    // items stay where they were.
    std::vector<vantor::ItemRef>& entries = m_select->entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::int32_t stored = i < m_stored.size() ? m_stored[i] : 0;
        // Marks left from earlier are overwritten, so consumeSelected takes exactly what was
        // stored. For a stack of 3 of which 2 were stored, 2 are taken and 1 remains.
        entries[i].selected = stored > 0 ? 1 : 0;
        if (stored > 0) entries[i].selectedCount = stored;
    }
    m_select->consumeSelected();
    return 1;
}

void ThrowContainer::enterPartyWipe() {
    // Cleared on entering, so the notice is not shown again by the next transfer.
    clearBattleRequestFlag();
    m_message = kPartyWipeText;
    openBalloon(true);
    m_select->setShown(false, true);
}

std::int32_t ThrowContainer::updatePartyWipe(float) {
    if (balloonClosing()) {
        m_balloon.reset();
        m_steps->changeStep(kStepIntro);
    }
    return 0;
}

void ThrowContainer::enterMessage() {
    openBalloon(true);
    m_select->setShown(false, true);
}

std::int32_t ThrowContainer::updateMessage(float) {
    if (!balloonClosing()) return 0;
    m_balloon.reset();
    // Ends this step. If the discard step pushed it, that step resumes; if it was reached by
    // changeStep, nothing is left and the mode closes.
    return 1;
}
