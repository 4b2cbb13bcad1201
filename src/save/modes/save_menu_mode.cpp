// The save point's system menu: the entries, the questions, the fades and the save-data flow.
#include "save/modes/save_menu_mode.h"

#include "app/framework/framework.h"
#include "app/framework/last_location.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode_manager.h"
#include "data/party/party_roster.h"
#include "extra/dlc_bgm.h"
#include "menu/calendar/calendar_hud.h"
#include "save/image/save_data_hooks.h"
#include "save/image/save_data_manager.h"
#include "save/image/system_data.h"
#include "save/state/event_state.h"
#include "save/state/new_game_reset.h"
#include "sound/calls/sound_calls.h"
#include "ui/pointer/ui_screen_pointer.h"
#include "widgets/screen/advertise_core.h"

namespace {

// Seconds fed to the confirm list in one step as soon as a question opens, so its opening is
// already under way before the frame's own update adds its dt.
constexpr float kSaveMenuConfirmLead = 0.32f;
constexpr const char* kSaveMenuTitle = "Select";

// Maps an action number to its label and decides nothing about order or presence, which come from
// entryActions. A number without a case gives an empty text, so a new action needs a label here as
// well as a place in entryActions.
const char* saveMenuEntryText(std::int32_t action) {
    switch (action) {
        case GameModeSaveLoad::kActionSave:
            return "Save";
        case GameModeSaveLoad::kActionLoad:
            return "Load";
        case GameModeSaveLoad::kActionSystemSave:
            return "System Save";
        case GameModeSaveLoad::kActionRest:
            return "Rest";
        case GameModeSaveLoad::kActionChangeBgm:
            return "Change BGM";
        case GameModeSaveLoad::kActionDressingRoom:
            return "Dressing Room";
        case GameModeSaveLoad::kActionTitle:
            return "Return to Title";
        case GameModeSaveLoad::kActionQuit:
            return "Quit";
        default:
            return "";
    }
}

// Called when leaving for the title, when ending the program and just before a load. There may be
// no advertise object at the time, hence the test.
void saveMenuResetAdvertisement() {
    if (AdvertiseCore* advertise = AdvertiseCore::instance()) advertise->reset();
}

}  // namespace

GameModeSaveLoad::GameModeSaveLoad(GameModeManager* manager, GameModeBase* callerMode,
                                   std::int32_t value)
    : GameModeBase(manager, GAME_MODE_TYPE_INFO_SAVELOAD),
      caller(manager, callerMode),
      param(value) {}

// The manager came from vantor::newObject in ensureSaveManager, so it goes back through the
// matching deleteObject and not through a plain delete. The pointer is still null when neither
// Save, Load nor System Save got as far as needing it.
GameModeSaveLoad::~GameModeSaveLoad() { vantor::deleteObject(m_saveManager); }

// The order of the push_back calls is the order on screen. The list is rebuilt from global state
// on every call, and both the display and actionOfEntry use it, so a position keeps its meaning
// only while the conditions stay the same.
std::vector<std::int32_t> GameModeSaveLoad::entryActions() const {
    std::vector<std::int32_t> actions{kActionSave, kActionLoad};
    if (isClearDataSaved()) actions.push_back(kActionSystemSave);
    // A menu made without a manager counts as not being on the world map, which leaves Rest out.
    const bool worldMap =
        manager != nullptr && manager->findModeInAllGroups(GAME_MODE_TYPE_INFO_WORLDMAP, 2);
    if (worldMap && isEventExecuted(kRestEvent)) actions.push_back(kActionRest);
    const DLCBgm* music = DLCBgm::instance();
    if (music != nullptr && music->packCount() > 0) actions.push_back(kActionChangeBgm);
    if (isCostumeOpen() != 0) actions.push_back(kActionDressingRoom);
    actions.push_back(kActionTitle);
    actions.push_back(kActionQuit);
    return actions;
}

std::int32_t GameModeSaveLoad::actionOfEntry(std::int32_t entry) const {
    const std::vector<std::int32_t> actions = entryActions();
    // Positions start at 1. With clear data saved and no other condition met, the list is 1, 2, 5,
    // 9, 10: entry 3 gives 5 (System Save), while entries 0 and 6 give -1.
    if (entry < 1 || entry > static_cast<std::int32_t>(actions.size())) return -1;
    return actions[static_cast<std::size_t>(entry - 1)];
}

void GameModeSaveLoad::onPushed() {
    // The first visit after the ending offers the system save.
    if (!isClearDataSaved() && getEventFlag(kEventFlagClear) != 0) {
        // The flag has to be set before buildMenu runs, because entryActions reads it to add
        // System Save. It also keeps the merge from running again on later visits.
        setClearDataSaved(true);
        mergeUnlocksIntoSystemData();
    }
    buildMenu();
}

void GameModeSaveLoad::buildMenu() {
    const std::vector<std::int32_t> actions = entryActions();
    m_entryTexts.clear();
    m_musicEntry = -1;
    for (const std::int32_t action : actions) {
        m_entryTexts.emplace_back(saveMenuEntryText(action));
        // Taken after the text was appended, so the size is already the 1-based position: Save,
        // Load, Change BGM gives 3.
        if (action == kActionChangeBgm)
            m_musicEntry = static_cast<std::int32_t>(m_entryTexts.size());
    }
    m_menu.setOptions(m_entryTexts, kSaveMenuTitle, true);
    m_menu.setVisibleRows(static_cast<std::int32_t>(m_entryTexts.size()));
    m_menu.open();
    m_menu.setMenuPosition(kMenuX, kMenuY);
}

// Opens a yes/no question on the shared confirm list and message. The caller sets its own question
// flag as well; without it anyQuestion stays false and neither widget is updated, drawn or given
// input.
void GameModeSaveLoad::ask(std::int32_t number) {
    m_confirm.setOptionList(getBalloonSelectGroup(0), "", true);
    m_confirm.setActive(true);
    // Row 1 is "No", so a hasty press of confirm declines.
    m_confirm.setCursor(1);
    m_confirm.update(kSaveMenuConfirmLead);
    m_message.showSystemMessage(number);
    // The confirm list takes the button. The text must not react to the same press, unlike an
    // error text, which is shown with input on.
    m_message.setInputEnabled(false);
}

std::int32_t GameModeSaveLoad::answer() const {
    // Row 0 is "Yes". A cancel counts as "No" whatever row the cursor is on.
    if (m_confirm.result == BalloonSelect::RESULT_DECIDED)
        return m_confirm.getCursor() == 0 ? 1 : 0;
    if (m_confirm.result == BalloonSelect::RESULT_CANCELLED) return 0;
    return -1;
}

void GameModeSaveLoad::ensureSaveManager() {
    // One manager serves all later actions, so its existence says nothing about work in progress;
    // the pending and running flags tell that.
    if (m_saveManager == nullptr) m_saveManager = vantor::newObject<SaveDataManager>(manager);
}

void GameModeSaveLoad::requestClose() {
    // The close can be asked for again before the group is gone, for instance while
    // m_closeRequested is still set. A second pop request could take away the group below.
    if (m_popRequested) return;
    m_popRequested = true;
    requestPopGroup(layer);
}

void GameModeSaveLoad::goToTitle() {
    // The clear is queued before the add, so the title is not swept away with the menu and its
    // caller.
    requestClearLayer(layer);
    requestAdd(layer, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_TITLE));
}

// Begins the way out to the title or the end of the program. m_busy keeps runChosen from reading
// the answer again, and update finishes the job once the fade and the delay are over. The timer
// restarts here, so the delay counts from the answer and not from the choice of the entry.
void GameModeSaveLoad::startLeaving() {
    stopBgm(kMusicFadeSeconds, 0);
    m_pictures.crossFade(kPictureFaded, kFadeSeconds);
    m_timer = 0.0f;
    m_busy = true;
}

// Input is handed out before update, so a press is acted on in the same frame. The confirm list
// gets it only while a question is open.
bool GameModeSaveLoad::preUpdate(float dt) {
    m_menu.updateInput(dt);
    if (anyQuestion()) m_confirm.updateInput(dt);
    return true;
}

bool GameModeSaveLoad::postUpdate(float) { return true; }

bool GameModeSaveLoad::update(float dt) {
    if (!m_callerStopped) {
        if (GameModeBase* below = caller.get()) below->update(dt);
    }
    // Set by declining Return to Title in an earlier frame. It is tested before the menu is
    // updated, so no new decision can slip in.
    if (m_closeRequested) {
        m_menu.setActive(false);
        requestClose();
        return true;
    }

    m_pictures.update(dt);
    m_menu.update(dt);
    m_menuResult = m_menu.result;
    if (m_menuResult == BalloonSelect::RESULT_DECIDED) {
        // A hand-over has queued this group's replacement, so nothing more of the frame may run
        // for the old menu.
        if (!decide()) return true;
    } else if (m_menuResult == BalloonSelect::RESULT_CANCELLED) {
        m_menu.setActive(false);
        requestClose();
        return true;
    }

    // Also runs in the frame of the decision, so that frame's dt already counts towards the delay.
    if (m_chosen != -1) runChosen(dt);

    // The question flag stays set after "Yes" and, together with m_busy, marks which way out is
    // running. runChosen adds dt to the same timer before it returns for busy, so the timer runs
    // at double speed here: with dt 0.25 it reads 0.25 in the frame of the answer, then 0.75, 1.25
    // and 1.75, which passes 1.5.
    if (m_busy && m_titleQuestion) {
        m_timer += dt;
        if (!m_pictures.isAnyFading() && m_timer > kActionDelay) {
            goToTitle();
            m_busy = false;
            saveMenuResetAdvertisement();
        }
    }
    if (m_busy && m_quitQuestion) {
        m_timer += dt;
        if (!m_pictures.isAnyFading() && m_timer > kActionDelay) {
            m_busy = false;
            vantor::requestExit();
            saveMenuResetAdvertisement();
        }
    }
    // Comes after runChosen, so an action started this frame is polled in the same frame. A System
    // Save can therefore write and close within one frame.
    if (m_busy && m_managerActionRunning && m_saveManager != nullptr) pollSaveManager();

    if (anyQuestion()) {
        m_confirm.update(dt);
        m_message.update(dt);
    }
    if (m_errorShown) {
        // preUpdate feeds only the menu and the confirm list, so an error text gets its input
        // here.
        m_message.updateInput(dt);
        m_message.update(dt);
        // The balloon starting to close is the player's acknowledgement. After a reset the way
        // leads to the title, otherwise back to the menu.
        if (m_message.balloon().getState() == Balloon::STATE_CLOSING) {
            m_errorShown = false;
            if (m_backToTitle) {
                m_backToTitle = false;
                goToTitle();
            }
            m_menu.setActive(true);
        }
    }
    return true;
}

bool GameModeSaveLoad::decide() {
    // The cursor counts from 0 and entries from 1. Setting m_chosen is also what makes update call
    // runChosen.
    m_chosen = m_menu.getCursor() + 1;
    m_menu.setActive(false);
    m_timer = 0.0f;
    switch (actionOfEntry(m_chosen)) {
        case kActionSystemSave:
            m_systemSaveQuestion = true;
            ask(kMessageSystemSave);
            return true;
        case kActionRest: {
            GAMEMODE_CREATE_DATA data;
            data.setCalendarMenu(1, 0, 0, 0);
            requestReplaceGroup(0, data);
            return false;
        }
        case kActionChangeBgm: {
            GAMEMODE_CREATE_DATA data(GAME_MODE_TYPE_INFO_DLCBGM);
            // Hands the music menu this mode's type as its parameter.
            data.param = GAME_MODE_TYPE_INFO_SAVELOAD;
            requestReplaceGroup(0, data);
            return false;
        }
        case kActionTitle:
            m_titleQuestion = true;
            ask(kMessageTitle);
            return true;
        case kActionQuit:
            m_quitQuestion = true;
            ask(kMessageQuit);
            return true;
        case kActionDressingRoom: {
            GAMEMODE_CREATE_DATA data(GAME_MODE_TYPE_INFO_COSTUME);
            data.variant = 1;  // opened from the save point
            requestReplaceGroup(0, data);
            return false;
        }
        case kActionSave:
        case kActionLoad:
            m_pictures.crossFade(kPictureFaded, kFadeSeconds);
            ensureSaveManager();
            // From the next frame on the caller gets no update but is still drawn. System Save
            // does not set this, so the caller runs on beneath it.
            m_callerStopped = true;
            m_managerActionPending = true;
            return true;
        default:
            // No such entry: back to the menu.
            m_chosen = -1;
            m_menu.setActive(true);
            return true;
    }
}

// Advances the decided entry by one step per frame: waiting for an answer, then waiting out the
// delay, then starting. While m_busy is set it does nothing but count time.
void GameModeSaveLoad::runChosen(float dt) {
    m_timer += dt;
    if (m_busy) return;
    // The questions come before a manager: one kept after an earlier action has nothing to
    // start unless a Save, Load or System Save asked for it.
    if (m_quitQuestion) {
        const std::int32_t yes = answer();
        if (yes == 1) {
            startLeaving();
        } else if (yes == 0) {
            // m_chosen is left set on purpose of the flow: the next frame finds no question and
            // nothing pending, reaches the last branch and wakes the menu there.
            m_quitQuestion = false;
            m_timer = 0.0f;
            m_menu.setActive(false);
        }
    } else if (m_systemSaveQuestion) {
        const std::int32_t yes = answer();
        if (yes == 1) {
            m_confirm.setActive(false);
            m_systemSaveQuestion = false;
            // The unlocks have to be in the system data before startManagerAction writes it. The
            // timer is not restarted, so time spent on the question counts towards the delay.
            mergeUnlocksIntoSystemData();
            ensureSaveManager();
            m_managerActionPending = true;
        } else if (yes == 0) {
            m_systemSaveQuestion = false;
            m_menu.setActive(false);
        }
    } else if (m_titleQuestion) {
        const std::int32_t yes = answer();
        if (yes == 1) {
            m_confirm.setActive(false);
            startLeaving();
        } else if (yes == 0) {
            // Unlike the other two questions, declining this one closes the menu, in the next
            // frame.
            m_closeRequested = true;
            m_menu.setActive(false);
            m_timer = 0.0f;
        }
    } else if (m_managerActionPending) {
        // The comparison is strict: at 0.25 s a frame, the sixth frame brings the timer to exactly
        // 1.5 and nothing starts; the seventh, at 1.75, does.
        if (m_timer > kActionDelay) startManagerAction();
    } else {
        // A question was declined: back to the menu.
        m_chosen = -1;
        m_timer = 0.0f;
        m_menu.setActive(true);
    }
}

void GameModeSaveLoad::startManagerAction() {
    m_managerActionPending = false;
    m_busy = true;
    const std::int32_t action = actionOfEntry(m_chosen);
    if (m_saveManager == nullptr) {
        finish();
        return;
    }
    std::int32_t started = 0;
    switch (action) {
        case kActionSave:
            started = m_saveManager->save(false);
            break;
        case kActionLoad:
            saveMenuResetAdvertisement();
            started = m_saveManager->loadUser();
            break;
        case kActionSystemSave:
            // A failed write leaves the manager idle, which the poll takes as the end.
            m_saveManager->saveSystem();
            break;
        default:
            break;
    }
    // No slot screen will report on a save or load that could not start (the manager has
    // shown why): back to the menu.
    if (started < 0) {
        finish();
        return;
    }
    m_managerActionRunning = true;
}

void GameModeSaveLoad::pollSaveManager() {
    // Read before the switch because finish clears m_chosen, after which the entry can no longer
    // be looked up.
    const std::int32_t action = actionOfEntry(m_chosen);
    const std::int32_t code = m_saveManager->poll();
    switch (code) {
        case kSavePollUserLoaded:
            if (action == kActionLoad && loadCancelledFlag == 0) {
                m_saveManager->ensureModeManager();
                clearLastLocation();
                CalendarHud::instance().syncClock();
                CalendarHud::instance().syncAll();
            }
            finish();
            break;
        case kSavePollWritten:
        case kSavePollLoadCancelled:
        case kSavePollSaveCancelled:
            // Written, or cancelled on either side, ends the visit. finish still runs, so the busy
            // state and the picture are put right whenever the pop is carried out.
            requestClose();
            finish();
            break;
        case kSavePollIdle:
            // For a System Save, idle means the write is over, well or badly. For Save and Load it
            // means the slot screen has not reported yet, so the menu keeps waiting.
            if (action == kActionSystemSave) {
                requestClose();
                finish();
            }
            break;
        case kSavePollSystemLoaded:
            finish();
            break;
        case kSaveResultHeaderOrParty:
        case kSaveResultPlayGo:
            m_message.showSystemMessage(code == kSaveResultHeaderOrParty ? kMessageReset
                                                                         : kMessagePlayGo);
            m_message.setInputEnabled(true);
            // Must be set before finish, which would otherwise wake the menu underneath the error
            // text.
            m_errorShown = true;
            if (code == kSaveResultHeaderOrParty) {
                // Nothing half-applied stays: a new game with the first member.
                clearAllUserData(true);
                vantor::partyRosterAdd(0);
                m_backToTitle = true;
            }
            finish();
            break;
        default:
            // An image that could not be applied: nothing more will report.
            if (code < 0) finish();
            break;
    }
}

// The common end of every manager action: drops the running state, forgets the entry and takes the
// fade away at once. With an error on screen the menu stays asleep until update sees the balloon
// close.
void GameModeSaveLoad::finish() {
    m_busy = false;
    m_managerActionRunning = false;
    m_chosen = -1;
    m_timer = 0.0f;
    m_pictures.showPicture(kPictureClear, true);
    if (!m_errorShown) m_menu.setActive(true);
}

bool GameModeSaveLoad::draw() {
    // Back to front: caller, menu, question or error text, and the fade picture last so that it
    // covers them all.
    if (GameModeBase* below = caller.get()) below->draw();
    m_menu.draw();
    if (anyQuestion()) {
        m_message.draw();
        m_confirm.draw();
    } else if (m_errorShown) {
        m_message.draw();
    }
    if (vantor::UIScreenPointer* pointer = vantor::UIScreenPointer::instance()) pointer->hide();
    m_pictures.draw();
    return true;
}
