// The title's twelve steps: the save state, the demo movie, press start, the menu, the load flow,
// the decided choices, the way back from a sub-screen, the idle fade and the new game.
#include <cstdio>

#include "app/framework/battle_request.h"
#include "app/framework/game_data_loaders.h"
#include "app/framework/last_location.h"
#include "app/input/input.h"
#include "app/memory/random.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/title_load_step.h"
#include "app/screens/title.h"
#include "data/party/party_roster.h"
#include "event/chara/chara_services.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "menu/calendar/calendar_hud.h"
#include "quest/quest_board.h"
#include "quest/rumor_manager.h"
#include "save/achievement/achievement_bridge.h"
#include "save/image/save_data_hooks.h"
#include "save/image/save_data_manager.h"
#include "save/image/save_data_status.h"
#include "save/image/system_data.h"
#include "save/state/event_bridges.h"
#include "save/state/game_clock.h"
#include "save/state/new_game_reset.h"
#include "sound/calls/sound_calls.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "widgets/screen/advertise_core.h"
#include "widgets/screen/contrast.h"

namespace {

// The demo movies the idle title plays in turn.
constexpr std::int32_t kTitleDemoMovies[] = {0};
// Derived from the array, so adding a movie needs no other change. With one entry the count is 1,
// and the index step (0 + 1) % 1 in enterDemoMovie stays at 0.
constexpr std::int32_t kTitleDemoCount = sizeof(kTitleDemoMovies) / sizeof(kTitleDemoMovies[0]);

// The buttons that open the menu from press start, in the order they are asked, with their
// labels.
struct TitlePressStartButton {
    // Index passed to isPadButton. The table leaves out 5, 6, 8 and 9, so those buttons do nothing
    // at press start.
    std::uint32_t button;
    const char* label;
};
// Both scans below walk this one table, so a button added here opens the menu and is also waited
// on after a cancel. The labels begin with # like the menu's own "#Cancel"; the help bar does not
// show them.
constexpr TitlePressStartButton kTitlePressStartButtons[] = {
    {0, "#Title PAD_SQUARE"},   {1, "#Title PAD_CROSS"},  {2, "#Title PAD_CIRCLE"},
    {3, "#Title PAD_TRIANGLE"}, {4, "#Title PAD_L1"},     {7, "#Title PAD_R1"},
    {10, "#Title PAD_SELECT"},  {11, "#Title PAD_START"},
};

bool titleStepsExiting() { return vantor::gameDataExitRequested(); }

// Stops at the first button that reads as pressed, so the later ones are not asked on that call.
bool titlePressStartPressed() {
    for (const TitlePressStartButton& b : kTitlePressStartButtons) {
        if (vantor::isPadButton(b.button, vantor::PAD_QUERY_PRESSED, b.label)) return true;
    }
    return false;
}

// Same scan with the held query. It keeps press start waiting until the buttons are up after the
// menu was cancelled.
bool titlePressStartHeld() {
    for (const TitlePressStartButton& b : kTitlePressStartButtons) {
        if (vantor::isPadButton(b.button, vantor::PAD_QUERY_HELD, b.label)) return true;
    }
    return false;
}

}  // namespace

// Runs once the save manager has finished, in steps 0 and 1, so the music and voice chosen at
// press start follow the settled data. It leaves m_anySave alone; enterSettleSave sets that.
void Title::readSaveFlags() {
    m_clearData = isClearDataSaved();
    m_changingRoom = isCostumeOpen() != 0;
}

void Title::playMusic() {
    playBgm(m_clearData ? kMusicAfterClear : kMusic, 0, -1, -1, 0, 0);
    fadeInBgm(kMusicFadeSeconds, 0);
}

// Picks a voice as row start plus column. Without clear data the column is 0, so row 0 gives its
// first voice each time; with clear data the column is drawn at random from kVoiceColumns.
void Title::playRowVoice(std::int32_t row) {
    const std::int32_t column = m_clearData ? vantor::randomInt(kVoiceColumns) : 0;
    playVoice(kVoiceRows[row] + column, kVoiceSlot);
}

// ---- 0: settle the save state -------------------------------------------------------------------

void Title::enterSettleSave() {
    // Events still running from before (a game that ended into the title) are dropped.
    EventRunner* runner = getEventRunner();
    // Finishing one event may leave another running, so this repeats until the runner reports
    // none.
    while (isEventRunningViaGameMode() && runner != nullptr && runner->isRunning())
        runner->finishCurrentEvent();
    // On exit, m_anySave and the cancel flag stay untouched.
    if (titleStepsExiting()) return;
    m_anySave = anySaveExists != 0;
    // The next poll drops any load report still pending.
    loadCancelledFlag = 1;
}

std::int32_t Title::updateSettleSave(float) {
    // Of the step updates here, this is the one that can return 1, and it does so only while the
    // program is exiting.
    if (titleStepsExiting()) return 1;
    if (m_saveManager == nullptr) return 0;
    // Polled once per update. Three results end the step: the system data loaded, the pending load
    // dropped through the flag set on entry, or nothing to do. With any other result the step
    // stays here.
    const std::int32_t result = m_saveManager->poll();
    if (result == kSavePollSystemLoaded || result == kSavePollLoadCancelled ||
        result == kSavePollIdle) {
        // The flags are read before the manager is deleted and the demo requested. Clearing the
        // pointer lets enterSaveSystem see that it has to create a new manager.
        readSaveFlags();
        vantor::deleteObject(m_saveManager);
        m_saveManager = nullptr;
        goStep(STEP_DEMO_MOVIE);
    }
    return 0;
}

// ---- 1: save the system data (not part of the title's own flow) ------------------------------

void Title::enterSaveSystem() {
    // Step 0 deletes its manager when it ends, so one is normally created here; a manager that
    // still exists is reused.
    if (m_saveManager == nullptr) m_saveManager = vantor::newObject<SaveDataManager>(getManager());
    if (m_saveManager != nullptr) m_saveManager->saveSystem();
}

std::int32_t Title::updateSaveSystem(float) {
    if (m_saveManager != nullptr) {
        // Keeps waiting only on a non-negative result that is neither written nor idle. A negative
        // result ends the step as well, so a failed save does not hold up the title.
        const std::int32_t result = m_saveManager->poll();
        // A failed write leaves nothing to report: the poll is idle then.
        if (result != kSavePollWritten && result != kSavePollIdle && result >= 0) return 0;
        vantor::deleteObject(m_saveManager);
        m_saveManager = nullptr;
    }
    // Also reached without a manager, so the flow goes on to the demo in either case.
    readSaveFlags();
    goStep(STEP_DEMO_MOVIE);
    return 0;
}

// ---- 2: the demo movie --------------------------------------------------------------------------

void Title::enterDemoMovie() {
    // Only queues the movie mode. The index moves on after the request is made, so the next visit
    // to this step takes the next table entry and wraps at the end.
    GAMEMODE_CREATE_DATA data;
    data.setMovie(kTitleDemoMovies[m_demoIndex], true);
    data.movieView.flag = false;  // no backdrop picture
    requestAdd(0, data);
    m_demoIndex = (m_demoIndex + 1) % kTitleDemoCount;
}

// Waits for nothing: its first update goes straight to press start.
std::int32_t Title::updateDemoMovie(float) {
    goStep(STEP_PRESS_START);
    return 0;
}

// ---- 3: press start -----------------------------------------------------------------------------

void Title::enterPressStart() {
    showPressStart(true);
    // Restarts the idle count, on the way back from the menu too, so a cancel gives the full idle
    // time again.
    m_timer = 0.0f;
    m_pad.m_cursorColumn = 0;
    // The cursor is set on each entry, so a cancelled menu forgets its last row. The row must be
    // valid here because updatePressStart hands it to buildMenu.
    m_pad.m_cursorRow = m_anySave ? CHOICE_LOAD : CHOICE_NEW_GAME;
    // A cancel key held under a later key reads as pressed at every read of the pad: the press
    // that closed the menu would open it again, and the menu would close again, without end.
    m_pressStartWaits = m_previousStep == STEP_MENU;
    // Back from the menu, the screen, the music and the voice go on as they were.
    if (m_previousStep == STEP_MENU) return;
    if (m_contrast != nullptr) m_contrast->start(CONTRAST_MODE_BLACK_IN, kFadeSeconds);
    playMusic();
    playRowVoice(0);
}

std::int32_t Title::updatePressStart(float dt) {
    m_timer += dt;
    // Back from the menu, a press counts once every press-start button has been up.
    if (m_pressStartWaits) m_pressStartWaits = titlePressStartHeld();
    // The menu is built before the step changes, so enterMenu has finished entries to show.
    if (!m_pressStartWaits && titlePressStartPressed()) {
        buildMenu(m_pad.m_cursorRow);
        playSe(kPressStartSound);
        goStep(STEP_MENU);
    }
    // Strictly greater, so a timer exactly at the limit still waits. The music is stopped here,
    // and enterPressStart starts it again after the demo.
    if (m_timer > kIdleSeconds) {
        stopBgm(kMusicFadeSeconds, 0);
        stopBgmNow(0);
        goStep(STEP_IDLE);
    }
    m_scene.sway();
    return 0;
}

// ---- 4: the menu --------------------------------------------------------------------------------

void Title::enterMenu() {
    showPressStart(false);
    // Cancel is enabled on each entry to the menu, including the return from a sub-screen, and is
    // disabled again only on the way back to press start.
    m_pad.setButtonEnabled(vantor::PAD_CANCEL, true, "#Cancel");
}

std::int32_t Title::updateMenu(float dt) {
    // While the line glides the pad is not updated at all, so confirm, cancel and movement have no
    // effect until it arrives.
    if (m_lineTween.isRunning()) {
        advanceLineTween(dt);
    } else {
        switch (m_pad.update(dt)) {
            case vantor::PAD_RESULT_CONFIRMED:
                goStep(STEP_DECIDED);
                break;
            case vantor::PAD_RESULT_CANCELLED:
                goStep(STEP_PRESS_START);
                m_pad.setButtonEnabled(vantor::PAD_CANCEL, false, nullptr);
                break;
            case vantor::PAD_RESULT_MOVED:
                // The pad has already moved its own cursor; this makes the picture follow the new
                // row.
                moveHighlight(m_pad.m_cursorRow);
                break;
            default:
                break;
        }
    }
    m_scene.sway();
    return 0;
}

// ---- 5 and 6: the load flow ---------------------------------------------------------------------

void Title::runLoader(float dt, std::uint8_t source) {
    // The timer is advanced at the end of the call, so the loader appears on the first update that
    // finds the delay already passed, and gets its first update in that same call.
    if (m_loader == nullptr && m_timer >= kLoadDelay)
        m_loader = vantor::newObject<TitleLoadStep>(getManager(), source);
    // A true result ends the load. The pointer must be cleared with the delete, or the next load
    // would update a freed object. The calendar is then synced, since the load may have changed
    // the clock.
    if (m_loader != nullptr && m_loader->update(dt)) {
        vantor::deleteObject(m_loader);
        m_loader = nullptr;
        goStep(STEP_BACK);
        CalendarHud::instance().syncClock();
        CalendarHud::instance().syncAll();
    }
    m_timer += dt;
}

// m_timer is shared with press start. Without the reset its old value could pass kLoadDelay at
// once.
void Title::enterLoad() { m_timer = 0.0f; }

std::int32_t Title::updateLoad(float dt) {
    runLoader(dt, 0);
    return 0;
}

void Title::enterLoadOther() { m_timer = 0.0f; }

std::int32_t Title::updateLoadOther(float dt) {
    runLoader(dt, 1);
    return 0;
}

// ---- 7: a decided choice ------------------------------------------------------------------------

void Title::enterDecided() {
    // New game is left out because its own step plays the layout's fade instead of the contrast.
    if (m_pad.m_cursorRow != CHOICE_NEW_GAME && m_contrast != nullptr)
        m_contrast->start(CONTRAST_MODE_BLACK_OUT, kFadeSeconds);
    playSe(kDecideSound);
}

std::int32_t Title::updateDecided(float) {
    // The choice is carried out once the screen is dark. New game starts no fade here, so it goes
    // through as soon as no earlier one is running.
    if (m_contrast != nullptr && m_contrast->isRunning()) return 0;
    actOnChoice(m_pad.m_cursorRow);
    return 0;
}

void Title::actOnChoice(std::int32_t choice) {
    switch (choice) {
        case CHOICE_NEW_GAME:
            goStep(STEP_NEW_GAME);
            // updateNewGame waits on this event. Without a runner it goes straight on to the
            // set-up.
            if (EventRunner* runner = getEventRunner()) runner->startEventByIndex(kNewGameEvent, 1);
            break;
        case CHOICE_LOAD:
            goStep(STEP_LOAD);
            // An even draw between voice rows 1 and 3.
            playRowVoice(vantor::randomInt(2) == 0 ? 1 : 3);
            break;
        case CHOICE_LOAD_OTHER:
            goStep(STEP_LOAD_OTHER);
            break;
        case CHOICE_OPTIONS: {
            GAMEMODE_CREATE_DATA data;
            data.setOption(0);
            requestAdd(0, data);
            // The sub-screen is only requested here. STEP_BACK is set at once, so its entry
            // prepares the title's picture and sound for the return.
            goStep(STEP_BACK);
            playRowVoice(4);
            break;
        }
        case CHOICE_COSTUME:
            requestAdd(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_COSTUME));
            goStep(STEP_BACK);
            // The character is given up for the costume and extras screens; enterBack builds it
            // again for exactly these two choices, so both places must change together.
            m_scene.releaseCharacter();
            playVoice(kCostumeVoices[vantor::randomInt(4)], kVoiceSlot);
            break;
        case CHOICE_EXTRAS:
            requestAdd(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_EXTRA));
            goStep(STEP_BACK);
            m_scene.releaseCharacter();
            playRowVoice(2);
            break;
        default:
            break;
    }
}

// ---- 9: back from a sub-screen ------------------------------------------------------------------

void Title::enterBack() {
    // The cursor row still holds the choice that led away, and it decides what has to be restored.
    // A row outside Load to Extras restores nothing.
    const std::int32_t choice = m_pad.m_cursorRow;
    if (choice < CHOICE_LOAD || choice > CHOICE_EXTRAS) return;
    if (m_contrast != nullptr) m_contrast->start(CONTRAST_MODE_BLACK_IN, kFadeSeconds);
    // Music that kept playing is left alone rather than restarted from the beginning.
    if (!isBgmPlaying(0)) playMusic();
    if (choice == CHOICE_COSTUME || choice == CHOICE_EXTRAS) {
        // A changed costume shows at once.
        emptyAllCharaRegistries();
        m_scene.createCharacter();
    }
}

std::int32_t Title::updateBack(float) {
    // The menu takes input only after the fade-in has ended, or at once when there is no contrast.
    if (m_contrast == nullptr || !m_contrast->isRunning()) goStep(STEP_MENU);
    return 0;
}

// ---- 10: idle -----------------------------------------------------------------------------------

void Title::enterIdle() {
    if (m_contrast != nullptr) m_contrast->start(CONTRAST_MODE_WHITE_OUT, kFadeSeconds);
}

std::int32_t Title::updateIdle(float) {
    // The white-out leads to the demo, and the press start after it fades in from black.
    if (m_contrast == nullptr || !m_contrast->isRunning()) goStep(STEP_DEMO_MOVIE);
    return 0;
}

// ---- 11: a new game -----------------------------------------------------------------------------

void Title::enterNewGame() {
    // The fade is optional: without a layout or this animation the step still works, because
    // updateNewGame waits on the event runner alone.
    vantor::UIAnimCtrl* fade = m_layout != nullptr ? m_layout->findAnimCtrl("fade_anim") : nullptr;
    if (fade == nullptr) return;
    fade->reverse = true;
    fade->rewind();
    fade->play(true);
}

std::int32_t Title::updateNewGame(float) {
    const EventRunner* runner = getEventRunner();
    // This also holds while the event started by setUpNewGame runs; m_newGameSetUp then stops a
    // second set-up after it ends.
    if (runner != nullptr && runner->isRunning()) return 0;
    // Once: the request that replaces the title is carried out only at the manager's next pass.
    if (!m_newGameSetUp) {
        m_newGameSetUp = true;
        setUpNewGame();
    }
    return 0;
}

void Title::setUpNewGame() {
    if (EventRunner* runner = getEventRunner()) {
        runner->startEventByIndex(kNewGameSetUpEvent, 1);
        // These trace texts are literals, so changing a constant such as kNewGameSetUpEvent does
        // not change them.
        trace("startEventByIndex 2 1");
    }
    AchievementBridge::resetReported();
    trace("AchievementBridge::resetReported");
    // The wipe comes before the roster, entry kind and clock are written, so the starting values
    // go in after it.
    clearAllUserData(true);
    trace("clearAllUserData 1");
    clearLastBattleFlags();
    GAMEMODE_CREATE_DATA field;
    field.setFieldMap(-1);
    // The replacement is only queued, so the rest of this method still runs before the field takes
    // over.
    requestReplaceGroup(0, field);
    trace("requestReplaceGroup 0 FIELDMAP -1");
    vantor::partyRosterAdd(0);
    trace("partyRosterAdd 0");
    if (AdvertiseCore* overlay = AdvertiseCore::instance()) {
        overlay->reset();
        trace("AdvertiseCore::reset");
    }
    setFieldEntryKind(2);
    trace("setFieldEntryKind 2");
    setClockTime(kNewGameHour, kNewGameMinute);
    // Taken from the same hour and minute as the clock, then used for both the time zone and the
    // calendar icon, so all three agree.
    const std::int32_t period = timeZoneOf(kNewGameHour, kNewGameMinute);
    setTimeZone(period);
    // The fixed text takes 22 characters, which leaves 25 for the three numbers and one for the
    // terminator. snprintf would cut a longer line rather than overrun.
    char line[48];
    std::snprintf(line, sizeof line, "setClockTime %d %d period %d", kNewGameHour, kNewGameMinute,
                  static_cast<int>(period));
    trace(line);
    CalendarHud& calendar = CalendarHud::instance();
    calendar.setClock(0, 0, kNewGameHour, kNewGameMinute);
    calendar.setTimeOfDayIcon(period);
    trace("CalendarHud");
    // The new-day updates for rumors and quests come last, after the user data, roster and clock
    // are in place.
    RumorManager::updateForNewDay();
    trace("RumorManager::updateForNewDay");
    QuestBoard::refreshForNewDay();
    trace("QuestBoard::refreshForNewDay");
}
