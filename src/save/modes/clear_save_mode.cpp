// The clear-data save mode: the questions after the ending and the clear-data save.
#include "save/modes/clear_save_mode.h"

#include "app/framework/active_object_registry.h"
#include "app/modes/core/object_heap.h"
#include "dollmake/costume/yes_no_dialog.h"
#include "save/image/save_data_manager.h"
#include "save/image/system_data.h"
#include "save/state/event_state.h"
#include "save/state/global_state.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"
#include "widgets/screen/contrast.h"
#include "widgets/screen/ipu_manager.h"

std::int32_t clearSaveStep = 0;

namespace {

// The clear-data byte as it was before the start, put back when the player declines.
bool g_clearSaveKeptByte = false;

constexpr std::int32_t kClearSaveFlagValue = 2;  // work flag 1: a game saved as clear data
constexpr std::int32_t kClearSaveFlagDeclined = 1;
constexpr std::int32_t kClearSaveCheckFlag = 2;  // work flag 2

bool isClearSaveWord(const EventCommand& cmd, std::int32_t word) {
    return !cmd.empty() && cmd[0] == word;
}

}  // namespace

const char* const ClearSaveGameMode::kQuestion1 =
    "Saving clear data. Saving clear data will add Extra to the title screen.";
const char* const ClearSaveGameMode::kQuestion2 =
    "If you don't save clear data, Extra will not be added to the title screen. Really return "
    "to the corvell without saving?";
const char* const ClearSaveGameMode::kQuestion3 =
    "Are you sure you want to return to the corvell without saving clear data?";

ClearSaveGameMode::ClearSaveGameMode(GameModeManager* manager)
    : EventExecGameModeBase(manager, GAME_MODE_TYPE_INFO_CLEAR_SAVE) {
    activeObjectRegistry().push(kRegistryList, this);
    m_pictures = vantor::newObject<IpuManager>();
    if (m_pictures != nullptr) m_pictures->crossFade(kPicture, 0.0f);
    g_clearSaveKeptByte = isClearDataSaved();
}

ClearSaveGameMode::~ClearSaveGameMode() {
    // A flow cut short leaves no question or save behind to hide the contrast layer for.
    if (m_busy) balloonContrastHidden = 0;
    vantor::deleteObject(m_saveManager);
    m_saveManager = nullptr;
    vantor::deleteObject(m_pictures);
    m_pictures = nullptr;
    activeObjectRegistry().remove(kRegistryList, this);
}

bool ClearSaveGameMode::preUpdate(float) { return true; }

bool ClearSaveGameMode::update(float) { return true; }

bool ClearSaveGameMode::postUpdate(float dt) {
    if (m_pictures != nullptr) m_pictures->update(dt);
    if (m_saveManager != nullptr) runStep();
    updateYesNoDialog(dt);
    return true;
}

bool ClearSaveGameMode::draw() {
    if (m_pictures != nullptr) m_pictures->draw();
    drawYesNoDialog();
    return true;
}

// ---- Event commands ---------------------------------------------------------------------------

bool ClearSaveGameMode::acceptsEventCommand(const EventCommand& cmd) {
    return isClearSaveWord(cmd, kCommandStart) || isClearSaveWord(cmd, kCommandWaitFinished);
}

bool ClearSaveGameMode::waitsOnCommand(const EventCommand& cmd) {
    return isClearSaveWord(cmd, kCommandWaitAccepted);
}

bool ClearSaveGameMode::execute(const EventCommand& cmd) {
    if (!isClearSaveWord(cmd, kCommandStart)) return true;
    // No save point: a game loaded from the clear data starts at map 0. Stored when the command
    // runs, not when it is offered (the runner asks on every offer and every frame of a wait).
    storeFieldSavePoint(SavePointPosition{{-1, 0, 0, 0, 0, 0, 0}});
    g_clearSaveKeptByte = isClearDataSaved();
    setClearDataSaved(true);
    setEventFlag(kEventFlagClear, kClearSaveFlagValue);
    setEventFlag(kClearSaveCheckFlag, 1);
    if (m_saveManager == nullptr) m_saveManager = vantor::newObject<SaveDataManager>(manager);
    clearSaveStep = 1;
    m_busy = true;
    // Without a save-data manager no step would ever run: end as a decline rather than keep
    // the event waiting for good.
    if (m_saveManager == nullptr) {
        endWithoutSaving();
        m_busy = false;
    }
    return true;
}

bool ClearSaveGameMode::isFinished(float, const EventCommand& cmd) {
    if (!isClearSaveWord(cmd, kCommandWaitFinished)) return true;
    if (m_busy) return false;
    vantor::deleteObject(m_saveManager);
    m_saveManager = nullptr;
    return true;
}

// ---- The flow ---------------------------------------------------------------------------------

void ClearSaveGameMode::runStep() {
    switch (clearSaveStep) {
        case 1:
            showQuestion(kQuestion1, 2);
            break;
        case 2:
            if (isYesNoDialogAnswered()) clearSaveStep = yesNoAnsweredYes() ? 7 : 3;
            break;
        case 3:
            showQuestion(kQuestion2, 4);
            break;
        case 5:
            showQuestion(kQuestion3, 6);
            break;
        case 4:
        case 6:
            answerLeaveQuestion();
            break;
        case 7:
            startSave();
            break;
        case 8: {
            const std::int32_t result = m_saveManager->poll();
            if (result == kSavePollWritten || result == kSavePollSaveCancelled) {
                clearSaveStep = result == kSavePollWritten ? 9 : 5;
                balloonContrastHidden = 0;
            }
            break;
        }
        case 9:
            m_busy = false;
            break;
        default:
            break;
    }
}

void ClearSaveGameMode::showQuestion(const char* text, std::int32_t next) {
    showYesNoDialog(text);
    if (m_pictures != nullptr) m_pictures->crossFade(kPicture, 0.0f);
    balloonContrastHidden = 1;
    clearSaveStep = next;
}

void ClearSaveGameMode::answerLeaveQuestion() {
    if (!isYesNoDialogAnswered()) return;
    if (yesNoAnsweredYes()) {
        endWithoutSaving();
    } else {
        clearSaveStep = 7;
    }
}

void ClearSaveGameMode::startSave() {
    addGlobalTotal(kGlobalClearSaveCount, 1);
    const std::int32_t result = m_saveManager->save(true);
    if (m_pictures != nullptr) m_pictures->hideFront();
    if (result < 0) {
        // No slot screen opened (the image could not be built or the screen not requested):
        // nothing will report, so this counts as a cancelled save and the player is asked again.
        clearSaveStep = 5;
        balloonContrastHidden = 0;
        return;
    }
    clearSaveStep = 8;
    balloonContrastHidden = 1;
}

void ClearSaveGameMode::endWithoutSaving() {
    setClearDataSaved(g_clearSaveKeptByte);
    setEventFlag(kEventFlagClear, kClearSaveFlagDeclined);
    // No question is shown any more: the event balloons draw their contrast layer again.
    balloonContrastHidden = 0;
    clearSaveStep = 9;
}
