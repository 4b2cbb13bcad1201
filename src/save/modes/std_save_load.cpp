// The save-slot screen: the slot rows, the question, and the move of the image between the
// chosen slot file and the save-data manager.
#include "save/modes/std_save_load.h"

#include <cstdio>
#include <utility>

#include "app/framework/framework.h"
#include "app/framework/now_loading.h"
#include "save/image/save_data_hooks.h"
#include "save/image/save_data_manager.h"
#include "save/image/save_slots.h"
#include "save/modes/slot_files.h"
#include "system/files/engine_files.h"
#include "widgets/balloon/talk_message.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"

namespace {

constexpr std::int32_t kSlotListPlacement = 0;
constexpr std::int32_t kConfirmPlacement = 2;
// Carries no slot number: the slot this row stands for is known only from m_slotNumbers.
constexpr const char* kNewSlotRow = "[NEW] GAMEDATA";

}  // namespace

StdSaveLoad::StdSaveLoad(GameModeManager* manager, bool load, ByteBuffer* image,
                         std::intptr_t requester)
    : GameModeBase(manager, GAME_MODE_TYPE_INFO_STDSAVELOAD),
      m_load(load),
      m_image(image),
      m_requester(requester) {}

// Defined here because the header only forward-declares the widget classes, and unique_ptr needs
// their full types to delete them.
StdSaveLoad::~StdSaveLoad() = default;

bool StdSaveLoad::preUpdate(float) { return true; }

bool StdSaveLoad::update(float dt) {
    if (m_steps) m_steps->run(dt);
    // Checked right after the step has run, so the request to close goes out in the very frame in
    // which the step ends.
    if (currentStep() >= 0) return true;
    // Asked once: the manager removes the screen when it next carries out its requests.
    if (!m_closeRequested) {
        // A second request before the removal would pop the group below this screen as well.
        m_closeRequested = true;
        if (imageLoadedFlag != 0) {
            // There may be no indicator installed; the screen closes all the same.
            if (vantor::VNNowLoading* indicator = vantor::getNowLoading())
                indicator->setWithoutBackground(true);
        }
        requestPopGroup(0);
    }
    return true;
}

bool StdSaveLoad::postUpdate(float) { return true; }

bool StdSaveLoad::draw() {
    // Drawn first, so the question and its choices lie over the list.
    if (m_slotList) m_slotList->draw();
    if (m_confirmOpen) {
        if (m_confirmList) m_confirmList->draw();
        if (m_message) m_message->draw();
    }
    return true;
}

void StdSaveLoad::onPushed() {
    m_steps = std::make_unique<Steps>(this);
    // Steps get their ids in the order they are added, so load must come first to match kStepLoad
    // (0) and save second to match kStepSave (1).
    m_steps->addStep(&StdSaveLoad::listSlotsForLoad, &StdSaveLoad::updateLoadStep, nullptr);
    m_steps->addStep(&StdSaveLoad::listSlotsForSave, &StdSaveLoad::updateSaveStep, nullptr);
    m_steps->changeStep(m_load ? kStepLoad : kStepSave);
    m_confirmList = std::make_unique<BalloonSelect>(kConfirmPlacement);
    m_message = std::make_unique<TalkMessage>();
}

std::int32_t StdSaveLoad::currentStep() const {
    // Steps not yet made and steps all ended both give -1, and update takes -1 as ended. onPushed
    // therefore has to come before the first update.
    if (!m_steps) return -1;
    const Steps::Step* step = m_steps->findCurrentState();
    return step != nullptr ? step->id : -1;
}

// ---- listing ----------------------------------------------------------------------------------

void StdSaveLoad::addUsedSlotRows(std::vector<std::string>& rows) {
    std::int32_t row = 0;
    // The row number counts used slots and is not the slot's number: with slots 3 and 10 used,
    // slot 10 is row "00" and slot 3 is row "01".
    for (std::int32_t slot = kSaveSlotCount - 1; slot >= 0; --slot) {
        char path[kSlotPathBytes];
        // The path is tested for a file only after slotFilePath has accepted the slot and filled
        // it in.
        if (!slotFilePath(slot, path) || !vantor::fileExists(path)) continue;
        const char* summary = formatSlotSummary(path);
        // The first call only measures; the length it returns leaves out the terminator. The
        // second call gets size() + 1, and its final zero lands on the string's own terminator.
        const int length = std::snprintf(nullptr, 0, "%02d : %s", static_cast<int>(row), summary);
        std::string text(static_cast<std::size_t>(length), '\0');
        std::snprintf(text.data(), text.size() + 1, "%02d : %s", static_cast<int>(row), summary);
        rows.push_back(std::move(text));
        // Pushed together with the row, so both lists keep the same index; chosenSlot depends on
        // that.
        m_slotNumbers.push_back(slot);
        ++row;
    }
}

void StdSaveLoad::listSlotsForLoad() {
    m_slotNumbers.clear();
    std::vector<std::string> rows;
    addUsedSlotRows(rows);
    m_slotList = std::make_unique<BalloonSelect>(kSlotListPlacement);
    // With no used slot the list stays without options, and updateLoadStep shows the notice
    // instead of running it.
    if (!rows.empty()) m_slotList->setOptions(rows, std::string(), true);
}

void StdSaveLoad::listSlotsForSave() {
    m_slotNumbers.clear();
    std::vector<std::string> rows;
    for (std::int32_t slot = 0; slot < kSaveSlotCount; ++slot) {
        // Only the lowest free slot is offered. With slots 0 and 2 used this gives slot 1, and
        // m_slotNumbers becomes 1, 2, 0. With all slots used there is no such row.
        if (slotFileExists(slot)) continue;
        rows.emplace_back(kNewSlotRow);
        m_slotNumbers.push_back(slot);
        break;
    }
    addUsedSlotRows(rows);
    m_slotList = std::make_unique<BalloonSelect>(kSlotListPlacement);
    m_slotList->setOptions(rows, std::string(), true);
}

// ---- question ---------------------------------------------------------------------------------

void StdSaveLoad::openSlotConfirm(std::int32_t kind) {
    if (kind == kConfirmLoad || kind == kConfirmSave) {
        // The question takes the pad: the slot list under it no longer moves with it.
        if (m_slotList) m_slotList->setActive(false);
        m_confirmList->setOptionList(getBalloonSelectGroup(0), nullptr, true);
        // Starts on No, so pressing confirm twice in a row neither overwrites a slot nor loads
        // one.
        m_confirmList->setCursor(kChoiceNo);
        // The choice list answers the question, so the balloon must not take the same press. The
        // notice below has no choices, so there the balloon itself takes the press that closes it.
        m_message->setInputEnabled(false);
        m_message->showSystemMessage(kind == kConfirmLoad ? kMessageLoadQuestion
                                                          : kMessageSaveQuestion);
    } else {
        m_message->setInputEnabled(true);
        m_message->showSystemMessage(kMessageNoData);
    }
    m_message->setState(TalkMessage::STATE_SHOWING);
    m_confirmOpen = true;
}

void StdSaveLoad::runConfirmWidgets(float dt) {
    m_confirmList->updateInput(dt);
    m_confirmList->update(dt);
    m_message->updateInput(dt);
    m_message->update(dt);
}

void StdSaveLoad::runSlotList(float dt) {
    m_slotList->updateInput(dt);
    m_slotList->update(dt);
}

std::int32_t StdSaveLoad::chosenSlot() const {
    const std::int32_t row = m_slotList->getCursor();
    // A Yes on a row without a slot gives -1, which both steps treat as a return to the list.
    if (row < 0 || static_cast<std::size_t>(row) >= m_slotNumbers.size()) return -1;
    return m_slotNumbers[static_cast<std::size_t>(row)];
}

void StdSaveLoad::backToList() {
    // Undoes the setActive(false) of openSlotConfirm; without it the list would no longer follow
    // the pad.
    m_slotList->setActive(true);
    m_confirmOpen = false;
}

// ---- steps ------------------------------------------------------------------------------------

std::int32_t StdSaveLoad::updateLoadStep(float dt) {
    if (m_slotNumbers.empty()) {
        if (m_confirmOpen) {
            // Tested before the message is updated, so the close is noticed in the frame after the
            // one that finished it.
            if (m_message->getState() == TalkMessage::STATE_FINISHED) {
                loadCancelledFlag = 1;
                return 2;
            }
            m_message->updateInput(dt);
            m_message->update(dt);
        } else {
            openSlotConfirm(kConfirmNoData);
        }
        return 0;
    }
    if (m_confirmOpen) {
        runConfirmWidgets(dt);
    } else {
        runSlotList(dt);
        if (m_slotList->result == BalloonSelect::RESULT_DECIDED) {
            openSlotConfirm(kConfirmLoad);
        } else if (m_slotList->result == BalloonSelect::RESULT_CANCELLED) {
            loadCancelledFlag = 1;
            return 2;
        }
    }
    // Also reached in the frame that opens the question, before its widgets have run. This relies
    // on the confirm list no longer holding the last question's answer once its options are set.
    if (m_confirmOpen) {
        const std::int32_t answer = m_confirmList->result;
        const std::int32_t slot = chosenSlot();
        if (answer == BalloonSelect::RESULT_DECIDED && m_confirmList->getCursor() == kChoiceYes &&
            slot >= 0) {
            char path[kSlotPathBytes];
            // The result can be ignored: the slot comes from m_slotNumbers, which holds only
            // numbers from 0 to kSaveSlotCount - 1.
            slotFilePath(slot, path);
            // A slot that cannot be read whole leaves a zero image, which the manager refuses.
            readSlotImage(path, m_image);
            // Raised even when the read failed, so that the manager takes up the image and reports
            // the refusal itself instead of seeing a cancel.
            imageLoadedFlag = 1;
            return 1;
        }
        if (answer == BalloonSelect::RESULT_DECIDED || answer == BalloonSelect::RESULT_CANCELLED)
            backToList();
    }
    return 0;
}

std::int32_t StdSaveLoad::updateSaveStep(float dt) {
    if (m_confirmOpen) {
        runConfirmWidgets(dt);
    } else {
        // Unlike loading, saving needs no case for an empty list: either a slot is free and gives
        // the new row, or all are used and give theirs.
        runSlotList(dt);
        if (m_slotList->result == BalloonSelect::RESULT_DECIDED) {
            openSlotConfirm(kConfirmSave);
        } else if (m_slotList->result == BalloonSelect::RESULT_CANCELLED) {
            saveCancelledFlag = 1;
            return 2;
        }
    }
    if (m_confirmOpen) {
        const std::int32_t answer = m_confirmList->result;
        const std::int32_t slot = chosenSlot();
        if (answer == BalloonSelect::RESULT_DECIDED && m_confirmList->getCursor() == kChoiceYes &&
            slot >= 0) {
            char path[kSlotPathBytes];
            slotFilePath(slot, path);
            const std::int32_t written = writeSlotImage(path, m_image);
            // Closed for both outcomes, since the step ends here and does not go back to the list.
            m_confirmOpen = false;
            if (written < 0) {
                // The old slot file stays as it was; the flow ends as not written.
                showUserSaveFailedBox(written);
                saveCancelledFlag = 1;
                // Reported through the same flag as a cancel by the player; the box shown above is
                // what tells the two apart.
                return 2;
            }
            saveWrittenFlag = 1;
            return 1;
        }
        if (answer == BalloonSelect::RESULT_DECIDED || answer == BalloonSelect::RESULT_CANCELLED)
            backToList();
    }
    return 0;
}
