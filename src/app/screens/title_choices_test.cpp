// The title's decided choices: the sub-screens and the way back to the menu, the load flow, the
// new game and its set-up, and the voices and music before and after clear data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/framework/battle_request.h"
#include "app/framework/last_location.h"
#include "app/main/game_mode_factory_test_support.h"
#include "app/memory/random.h"
#include "app/modes/title_load_step.h"
#include "app/screens/title.h"
#include "app/screens/title_test_support.h"
#include "data/party/party_services_test_support.h"
#include "event/chara/chara_services.h"
#include "event/chara/player_chara_list.h"
#include "event/script/event.h"
#include "event/script/event_index_tables.h"
#include "event/script/event_runner.h"
#include "menu/calendar/calendar_hud.h"
#include "quest/quest_board.h"
#include "quest/rumor_manager.h"
#include "save/achievement/achievement_bridge.h"
#include "save/image/save_data_hooks.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/new_game_reset.h"
#include "sound/calls/sound_calls.h"
#include "testing/event_script_writer.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "widgets/screen/advertise_core.h"
#include "widgets/screen/contrast.h"

namespace {

using title_test::kTitleConfirm;

// Drives a title frame by frame with a simulated pad button and checks what each menu decision
// leaves behind. A test brings the title to its menu, decides an entry, and compares the frames
// that follow with the recorded sounds, the trace lines, the mode requests and the layout string
// of layer 0. The logs are emptied shortly before the action under test, so an expected list holds
// the lines of that action and none from earlier. Waiting is done by polling the current step
// under a frame limit, so a title that gets stuck fails a check instead of hanging the run.
class TitleChoiceTest : public title_test::TitleTest {
protected:
    // Frames until the title is in the step; at most about a second.
    bool waitForStep(std::int32_t step) {
        // The step is tested before a frame is run, so a step already reached costs no frame. The
        // live title is looked up anew each time and must exist throughout, so a wait cannot span
        // the frame that replaces the title.
        for (int f = 0; f < 64 && currentTitle()->currentStep() != step; ++f) runFrame();
        return currentTitle()->currentStep() == step;
    }
    // Decides the entry under the cursor and waits for the title to act on it.
    void decide() { press(kTitleConfirm); }
    // The script of an event: sequence 0 waits the hundredths of a second, then ends.
    void writeNewGameEvent(std::int32_t eventIndex, std::int32_t hundredths) {
        z64test::EventScript script;
        z64test::EventScriptSequence sequence;
        sequence.commands = z64test::eventWords(
            {z64test::eventCommand(0x70000001, {hundredths}), z64test::eventEnd()});
        script.sequences.push_back(sequence);
        // The script has to be on disk before the event starts; the new-game test therefore writes
        // both of its scripts before it builds the title.
        writeHost(std::string("Event/") + getEventScriptPath(eventIndex),
                  z64test::eventScriptFile(script));
    }
};

TEST_F(TitleChoiceTest, SubScreensOpenAfterTheFadeAndTheMenuComesBackWhereItWas) {
    struct Case {
        const char* what;
        std::int32_t entry;
        std::int32_t type;
        bool musicPlaying;  // a stream for the title music exists
    };
    // The options entry appears twice because the music decides what the return does: a stream
    // still playing is left alone, a missing one is started again.
    const Case cases[] = {
        {"options", Title::CHOICE_OPTIONS, GAME_MODE_TYPE_INFO_OPTION, false},
        {"options, the music still playing", Title::CHOICE_OPTIONS, GAME_MODE_TYPE_INFO_OPTION,
         true},
        {"costume change", Title::CHOICE_COSTUME, GAME_MODE_TYPE_INFO_COSTUME, false},
        {"extras", Title::CHOICE_EXTRAS, GAME_MODE_TYPE_INFO_EXTRA, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder outlives a pass of the loop, so the stream file is removed first and written
        // only for the case that wants music; otherwise that file would still be there for the
        // cases after it.
        std::filesystem::remove(folder / "Data/Win32/Sound/BGM/title_theme.zvs");
        if (c.musicPlaying) writeHost("Data/Win32/Sound/BGM/title_theme.zvs", {'z'});
        getBgmChannelSet().reset();
        // Both flags are set anew in each pass, as they would carry over from the case before.
        // Extras runs with clear data, which is why its voice may be any of the row's 18 and its
        // music on return is 151 instead of 150.
        setClearDataSaved(false);
        setCostumeOpen(c.entry == Title::CHOICE_COSTUME ? 1 : 0);
        if (c.entry == Title::CHOICE_EXTRAS) setClearDataSaved(true);
        Title* title = startInMenu();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(isBgmPlaying(0), c.musicPlaying);
        cursorTo(c.entry);
        // Kept to show after the return that the line stands at the same height, not just that the
        // cursor row is the same.
        const float lineAt = title->cursorLine()->position.y;
        // Emptied after the cursor has moved, so that the first sound logged from here on is the
        // decision's.
        sounds.clear();
        trace.clear();

        // Decided: sound 256 and a fade to black; the screen comes on layer 0 in a group above
        // the title once its 0.3 s are over.
        const int device = title_test::kTitleDeviceButton[kTitleConfirm];
        // The button is held by hand so that the loop stops in the very frame that reaches the
        // decided step; the frame count below starts from there.
        dinput::Hardware::setButton(pad, device, true);
        for (int f = 0; f < 4 && title->currentStep() != Title::STEP_DECIDED; ++f) runFrame();
        dinput::Hardware::setButton(pad, device, false);
        ASSERT_EQ(title->currentStep(), Title::STEP_DECIDED);
        EXPECT_EQ(sounds.front(), "playSe 256");
        EXPECT_EQ(title->contrast()->mode(), CONTRAST_MODE_BLACK_OUT);
        int frames = 0;
        // The title stays the top mode of layer 0 until the sub-screen's group is pushed, so this
        // counts the frames between the decision and the new screen.
        while (manager->topMode(0) == title && frames < 64) {
            runFrame();
            ++frames;
        }
        // The title, mode 3, keeps its own group below the new one; it is covered, not replaced.
        EXPECT_EQ(layout(0), "[][3][" + std::to_string(c.type) + "]");
        // The fade, then the overlay's one settle poll.
        EXPECT_NEAR(static_cast<float>(frames) * title_test::kTitleFrame,
                    Title::kFadeSeconds + title_test::kTitleFrame, 1.5f * title_test::kTitleFrame);
        ASSERT_EQ(requestsOf(c.type).size(), 1u);
        if (c.type == GAME_MODE_TYPE_INFO_OPTION) {
            EXPECT_EQ(requestsOf(c.type)[0].optionParam, 0);
        }
        const std::vector<std::string> voices = soundsOf("playVoice");
        ASSERT_EQ(voices.size(), 1u);
        if (c.entry == Title::CHOICE_OPTIONS) {
            EXPECT_EQ(voices[0], "playVoice 12438 1");
        }
        if (c.entry == Title::CHOICE_EXTRAS) {
            // The prefix "playVoice " is 10 characters long and stoi stops at the next space, so
            // "playVoice 12405 1" gives 12405.
            const int number = std::stoi(voices[0].substr(10));
            EXPECT_GE(number, 12402);
            EXPECT_LE(number, 12419);
        }
        // Options keeps the title's character; the costume change and the extras release it before
        // their screen opens, and it has to be made again on the return.
        const bool rebuilt = c.entry != Title::CHOICE_OPTIONS;
        if (rebuilt) {
            EXPECT_EQ(title->scene().character(), nullptr);
        }

        // Nothing moves while the screen is up.
        for (int f = 0; f < 5; ++f) runFrame();
        // The step has already moved on to the way back, but a covered title is not updated, so
        // its work waits until the group above is popped.
        EXPECT_EQ(title->currentStep(), Title::STEP_BACK);
        sounds.clear();
        clearCharaRegistryLog();
        // The pop takes effect within the next frame, and the title's return work runs in that
        // same frame. The checks below therefore need a single runFrame.
        manager->requestPopGroup(0);
        runFrame();
        // Back from the costume change or the extras: registries emptied, the character anew.
        const std::vector<std::string>& registries = charaRegistryLog();
        EXPECT_EQ(std::count(registries.begin(), registries.end(), "empty all"), rebuilt ? 1 : 0);
        ASSERT_TRUE(title->scene().isBuilt());
        EXPECT_NE(title->scene().character(), nullptr);
        // A count of one shows that the new character has replaced the old one instead of joining
        // it.
        EXPECT_EQ(liveCharaCount(), 1u);
        EXPECT_EQ(title->contrast()->mode(), CONTRAST_MODE_BLACK_IN);
        // An empty list is the expectation for music that kept playing: the return must neither
        // restart it nor fade it in again.
        const std::vector<std::string> music =
            c.musicPlaying
                ? std::vector<std::string>{}
                : std::vector<std::string>{
                      c.entry == Title::CHOICE_EXTRAS ? "playBgm 151 0" : "playBgm 150 0",
                      "fadeInBgm 1 0"};
        EXPECT_EQ(sounds, music);
        ASSERT_TRUE(waitForStep(Title::STEP_MENU));
        // Pad cursor, highlighted entry and line position are separate state, so each is checked
        // on its own.
        EXPECT_EQ(title->padController().m_cursorRow, c.entry);
        EXPECT_EQ(title->highlighted(), c.entry);
        EXPECT_EQ(title->cursorLine()->position.y, lineAt);
        EXPECT_TRUE(title->menuNode()->isVisible());
    }
}

TEST_F(TitleChoiceTest, LoadRunsTheLoadStepAfterTheFadeAndComesBackWhenItEnds) {
    // The slot is added before the title exists, because the title reads whether there is a save
    // while it starts up.
    addSaveSlot();
    Title* title = start();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(anySaveExists, 1);
    EXPECT_EQ(systemReady, 1);
    // A load report still pending from before is dropped by the title's first poll.
    imageLoadedFlag = 1;
    runFrame();
    EXPECT_EQ(imageLoadedFlag, 0);
    EXPECT_EQ(loadCancelledFlag, 0);
    EXPECT_NE(title->currentStep(), Title::STEP_SETTLE_SAVE);
    EXPECT_TRUE(title->anySaveSlot());
    ASSERT_TRUE(runUntilStep(Title::STEP_PRESS_START));
    press(kTitleConfirm);
    // With a save slot the menu opens on the load entry, so no cursor movement is needed; the
    // new-game test has no slot and finds the cursor on the new game.
    ASSERT_EQ(title->padController().m_cursorRow, Title::CHOICE_LOAD);
    sounds.clear();
    decide();
    EXPECT_EQ(sounds.front(), "playSe 256");
    EXPECT_EQ(title->contrast()->mode(), CONTRAST_MODE_BLACK_OUT);
    ASSERT_TRUE(waitForStep(Title::STEP_LOAD));
    const std::vector<std::string> voices = soundsOf("playVoice");
    ASSERT_EQ(voices.size(), 1u);
    // No seed is fixed here, so the row drawn may be 1 or 3. Without clear data the voice is the
    // first of its row, which leaves just these two numbers.
    EXPECT_TRUE(voices[0] == "playVoice 12384 1" || voices[0] == "playVoice 12420 1") << voices[0];

    // The step comes 0.3 s into the load (frames of 0.25 s), with the title's manager.
    float waited = title->timer();
    // waited holds the timer as it stood before the latest frame. From a timer of 0 the readings
    // are 0, 0.25 and 0.5, so the loader must appear in the third frame, the first that begins
    // with at least 0.3 s on the timer.
    while (title->loader() == nullptr && waited < 1.0f) {
        EXPECT_LT(waited, Title::kLoadDelay);
        waited = title->timer();
        runFrame(0.25f);
    }
    ASSERT_NE(title->loader(), nullptr);
    EXPECT_GE(waited, Title::kLoadDelay);
    EXPECT_EQ(title->loader()->owner(), manager.get());
    for (int f = 0; f < 4 && hooks.opens == 0; ++f) runFrame(0.25f);
    EXPECT_EQ(hooks.opens, 1);
    EXPECT_EQ(hooks.lastOwner, manager.get());

    // Backing out of the slot screen ends the step: the title fades back in to the menu.
    const std::int32_t refreshes = CalendarHud::instance().textRefreshes();
    loadCancelledFlag = 1;
    runFrame();
    EXPECT_EQ(title->loader(), nullptr);
    EXPECT_EQ(title->currentStep(), Title::STEP_BACK);
    EXPECT_EQ(title->contrast()->mode(), CONTRAST_MODE_BLACK_IN);
    EXPECT_EQ(CalendarHud::instance().textRefreshes(), refreshes + 1);
    ASSERT_TRUE(waitForStep(Title::STEP_MENU));
    EXPECT_EQ(title->padController().m_cursorRow, Title::CHOICE_LOAD);
    // Still one open: returning to the menu does not start the load a second time.
    EXPECT_EQ(hooks.opens, 1);
}

TEST_F(TitleChoiceTest, NewGameFadesTheMenuOutAndSetsUpOnceTheEventIsOver) {
    vantor::testing_support::RecordingPartyServices party;
    const vantor::testing_support::ScopedPartyServices installed(party);
    (new AdvertiseCore())->start(0, true, AdvertiseCore::kDefaultInterval);
    // These counters are static, so they are emptied before the run and again at its end; what
    // another test counted stays out of this one and the other way round.
    RumorManager::clearUpdates();
    QuestBoard::clearRefreshes();
    AchievementBridge::resetForTests();
    // Event 1 waits 0.15 s, ten run-downs of 1/64 s: two in its first frame (at the start and in
    // the queue's run), then one a frame. Event 2 waits long.
    writeNewGameEvent(1, 15);
    writeNewGameEvent(2, 100000);
    Title* title = startInMenu();
    ASSERT_NE(title, nullptr);
    EventRunner* runner = manager->getEventRunner();
    ASSERT_NE(runner, nullptr);
    // Kept because a new game, unlike the other choices, leaves the contrast alone; the menu's own
    // animation does the fading.
    const std::int32_t contrastMode = title->contrast()->mode();
    const std::uint16_t executions = eventProgress().eventRecords[1].execCount;
    const int resetsBefore = AchievementBridge::resetReportedCalls();
    // Set so that the check after the set-up proves the flag was cleared, not merely that it had
    // never been set.
    setLastBattleFlagOfIndex(0, true);  // left by a game before
    sounds.clear();
    trace.clear();

    // Held for one frame only. Steps 7 and 11 both fall in that frame, so the title is already in
    // the new-game step when the checks begin.
    dinput::Hardware::setButton(pad, title_test::kTitleDeviceButton[kTitleConfirm], true);
    runFrame();
    dinput::Hardware::setButton(pad, title_test::kTitleDeviceButton[kTitleConfirm], false);
    EXPECT_EQ(title->currentStep(), Title::STEP_NEW_GAME);
    EXPECT_EQ(sounds, std::vector<std::string>{"playSe 256"});
    EXPECT_EQ(title->contrast()->mode(), contrastMode);
    EXPECT_FALSE(title->contrast()->isRunning());
    // Event 1 runs, its execution recorded with variant 0.
    ASSERT_EQ(runner->eventCount(), 1u);
    EXPECT_EQ(runner->currentEventId(), 1);
    EXPECT_EQ(runner->currentEvent()->variant(), 0);
    EXPECT_EQ(eventProgress().eventRecords[1].execCount, executions + 1);
    EXPECT_TRUE(isEventExecuted(1));
    EXPECT_EQ(eventProgress().eventRecords[1].extra, 0);
    // Its wait starts with the next frame's event work.
    EXPECT_FALSE(runner->currentEvent()->data().isWaiting());
    vantor::UIAnimCtrl* fade = title->layout()->findAnimCtrl("fade_anim");
    ASSERT_NE(fade, nullptr);
    // The animation is played in reverse, so the menu's alpha falls; the loop below checks that it
    // never rises from one frame to the next.
    EXPECT_TRUE(fade->reverse);
    EXPECT_TRUE(fade->isPlaying());
    EXPECT_GT(fade->getLength(), 0.0f);

    // The menu fades while the event waits; nothing is set up meanwhile. The frame that ends the
    // event sets the new game up and replaces the title.
    std::uint8_t alpha = 255;
    int frames = 0;
    while (runner->currentEventId() == 1 && frames < 64) {
        EXPECT_EQ(layout(0), "[][3]");
        EXPECT_LE(title->menuNode()->animColor.a, alpha);
        alpha = title->menuNode()->animColor.a;
        // Two lines and no more: a set-up line appearing here would mean the new game was prepared
        // while event 1 was still waiting.
        ASSERT_EQ(trace, (std::vector<std::string>{"step 7", "step 11"}));
        runFrame();
        ++frames;
    }
    // The ten run-downs need one frame for the first two and eight more for the rest: 1 + 8 = 9.
    EXPECT_EQ(frames, 9);
    EXPECT_LT(alpha, 255);
    EXPECT_EQ(layout(0), "[][0]");
    // From here on the title pointer must not be used, as the title has been replaced. The runner
    // was obtained from the manager and is still used below.
    EXPECT_EQ(currentTitle(), nullptr);
    // The first two trace lines are the step changes already checked. What remains is the set-up,
    // and comparing it as a list fixes the order of its calls as well as their presence.
    const std::vector<std::string> setUp(trace.begin() + 2, trace.end());
    EXPECT_EQ(setUp,
              (std::vector<std::string>{
                  "startEventByIndex 2 1", "AchievementBridge::resetReported", "clearAllUserData 1",
                  "requestReplaceGroup 0 FIELDMAP -1", "partyRosterAdd 0", "AdvertiseCore::reset",
                  "setFieldEntryKind 2", "setClockTime 10 1 period 1", "CalendarHud",
                  "RumorManager::updateForNewDay", "QuestBoard::refreshForNewDay"}));
    // Event 2 runs now.
    ASSERT_EQ(runner->eventCount(), 1u);
    EXPECT_EQ(runner->currentEventId(), 2);
    EXPECT_EQ(runner->currentEvent()->variant(), 0);
    EXPECT_FALSE(newGameResetLog().empty());
    EXPECT_EQ(AchievementBridge::resetReportedCalls(), resetsBefore + 1);
    EXPECT_FALSE(getLastBattleFlag(0));
    const auto fields = requestsOf(GAME_MODE_TYPE_INFO_FIELDMAP);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].fieldEntry.mapIndex, -1);
    EXPECT_EQ(party.roster.roster[0], 0);
    // The core was started with group 0 and repeat on, so these values can only come from the
    // reset.
    EXPECT_EQ(AdvertiseCore::instance()->group(), -1);
    EXPECT_FALSE(AdvertiseCore::instance()->repeat());
    EXPECT_EQ(getFieldEntryKind(), 2);
    EXPECT_EQ(getClockTime().hour, 10);
    EXPECT_EQ(getClockTime().minute, 1);
    EXPECT_EQ(getTimeZone(), timeZoneOf(10, 1));
    const CalendarHud& calendar = CalendarHud::instance();
    EXPECT_EQ(calendar.clockSets(), 1);
    EXPECT_EQ(calendar.handDate().day, 0);
    EXPECT_EQ(calendar.handDate().weekday, 0);
    EXPECT_EQ(calendar.day(), 0);
    EXPECT_EQ(calendar.hour(), 10);
    EXPECT_EQ(calendar.minute(), 1);
    EXPECT_EQ(calendar.timeOfDayIcon(), timeZoneOf(10, 1));
    EXPECT_EQ(RumorManager::newDayUpdateCount(), 1);
    EXPECT_EQ(QuestBoard::newDayRefreshCount(), 1);
    // This test created the instance, so it deletes it here.
    delete AdvertiseCore::instance();
    RumorManager::clearUpdates();
    QuestBoard::clearRefreshes();
    AchievementBridge::resetForTests();
}

// With a fixed seed the voice of a choice is the one its draws give.
TEST_F(TitleChoiceTest, VoicesAndMusicFollowTheClearData) {
    struct Case {
        const char* what;
        bool clear;
        std::int32_t entry;
    };
    const Case cases[] = {
        {"options before clear data", false, Title::CHOICE_OPTIONS},
        {"options after clear data", true, Title::CHOICE_OPTIONS},
        {"load before clear data", false, Title::CHOICE_LOAD},
        {"load after clear data", true, Title::CHOICE_LOAD},
        {"costume change before clear data", false, Title::CHOICE_COSTUME},
        {"costume change after clear data", true, Title::CHOICE_COSTUME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        addSaveSlot();
        setClearDataSaved(c.clear);
        setCostumeOpen(1);
        std::set<std::int32_t> heardVoices;
        for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
            sounds.clear();
            Title* title = startInMenu();
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(soundsOf("playBgm"),
                      std::vector<std::string>{c.clear ? "playBgm 151 0" : "playBgm 150 0"});
            const std::vector<std::string> opening = soundsOf("playVoice");
            ASSERT_EQ(opening.size(), 1u);
            const int openingVoice = std::stoi(opening[0].substr(10));
            EXPECT_GE(openingVoice, Title::kVoiceRows[0]);
            // The row's 18 voices run from 12366 to 12383. Before clear data only the first of
            // them is allowed.
            EXPECT_LE(openingVoice, c.clear ? Title::kVoiceRows[0] + 17 : Title::kVoiceRows[0]);
            cursorTo(c.entry);
            decide();
            ASSERT_EQ(title->currentStep(), Title::STEP_DECIDED);
            // The draws of the voice come next.
            win32::srand(seed);
            std::int32_t expected = 0;
            if (c.entry == Title::CHOICE_COSTUME) {
                // The costume change makes one draw among four voices whether or not there is
                // clear data.
                expected = Title::kCostumeVoices[vantor::randomInt(4)];
            } else {
                // Options uses row 4 without a draw, while load spends its first draw on the row.
                // With clear data a second draw picks the column: row 3 and column 5 give 12420 +
                // 5 = 12425.
                const std::int32_t row =
                    c.entry == Title::CHOICE_OPTIONS ? 4 : (vantor::randomInt(2) == 0 ? 1 : 3);
                expected = Title::kVoiceRows[row] + (c.clear ? vantor::randomInt(18) : 0);
            }
            win32::srand(seed);
            sounds.clear();
            for (int f = 0; f < 64 && title->currentStep() == Title::STEP_DECIDED; ++f) runFrame();
            EXPECT_EQ(soundsOf("playVoice"),
                      std::vector<std::string>{"playVoice " + std::to_string(expected) + " 1"});
            heardVoices.insert(expected);
        }
        // Without clear data only the row of the load voice and the costume voice vary.
        const bool varies = c.clear || c.entry != Title::CHOICE_OPTIONS;
        // Six seeds are enough to hear at least two voices wherever a draw is made. Options before
        // clear data makes none and stays at 12438.
        EXPECT_EQ(heardVoices.size() > 1, varies);
    }
}

}  // namespace
