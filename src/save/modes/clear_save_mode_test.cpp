// The clear-data save mode on a game-mode manager: the event words, the questions and answers,
// the save through the save-slot screen (played by hooks), the clear-data byte and work flags,
// the picture layer, the contrast byte, the save counter, the registry list, and a clear-data
// save loaded back.
#include "app/main/game_mode_factory_test_support.h"
#include "save/modes/clear_save_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/framework/active_object_registry.h"
#include "app/memory/byte_buffer.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode_manager.h"
#include "dollmake/costume/yes_no_dialog.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "save/image/save_data_hooks.h"
#include "save/image/save_data_manager.h"
#include "save/image/save_image.h"
#include "save/image/system_data.h"
#include "save/state/event_state.h"
#include "save/state/global_state.h"
#include "testing/engine_heaps.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"
#include "widgets/choice/balloon_select_test_support.h"
#include "widgets/screen/contrast.h"
#include "widgets/screen/ipu.h"
#include "widgets/screen/ipu_manager.h"

namespace {

constexpr float kClearSaveFrame = 1.0f / 60.0f;
constexpr std::int32_t kClearSaveCheckFlag = 2;

// The save-slot screen and the loaded game's start, played in memory.
class ClearSaveHooks : public SaveDataHooks {
public:
    std::int32_t openSaveSlotsForSave(SaveImagePair& pair, bool, GameModeManager* owner) override {
        saveWrittenFlag = 0;
        saveCancelledFlag = 0;
        ++saveScreens;
        lastPair = &pair;
        lastOwner = owner;
        return screenFails ? -1 : 0;
    }
    std::int32_t openSaveSlotsForLoad(SaveImagePair& pair, GameModeManager*) override {
        imageLoadedFlag = 0;
        loadCancelledFlag = 0;
        lastPair = &pair;
        return 0;
    }
    void setFieldEntryKind(std::int32_t kind) override { entryKinds.push_back(kind); }
    void startLoadedGame(GameModeManager*, const LoadedGameStart& start) override {
        starts.push_back(start);
    }

    int saveScreens = 0;
    bool screenFails = false;
    SaveImagePair* lastPair = nullptr;
    GameModeManager* lastOwner = nullptr;
    std::vector<std::int32_t> entryKinds;
    std::vector<LoadedGameStart> starts;
};

EventCommand clearSaveWord(std::int32_t word) {
    EventCommand cmd;
    cmd.push_back(word);
    return cmd;
}

class ClearSaveModeTest : public ::testing::Test {
protected:
    ClearSaveModeTest() {
        // As at boot: the system data has its defaults before any flow runs.
        ensureSystemDataDefaults();
        resetClearSaveWorld();
        setSaveDataHooks(&hooks);
        // The question's choice list loads its menu files and takes a scripted pad.
        system = std::make_unique<z64test::MountedFolder>("TEMP:", 4);
        choiceFiles = std::make_unique<balloon_select_test::ScopedChoiceListFiles>(heaps);
        pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
    }
    ~ClearSaveModeTest() override {
        manager.requestClearLayer(0);
        manager.processRequests();
        setSaveDataHooks(nullptr);
        resetClearSaveWorld();
    }
    static void resetClearSaveWorld() {
        clearSaveResultFlags();
        resetEventProgress();
        resetGlobalBlock();
        setClearDataSaved(false);
        clearSaveStep = 0;
        balloonContrastHidden = 0;
        destroyYesNoDialog();
    }

    // Adds mode 10 to layer 0 through the factory.
    ClearSaveGameMode* addMode() {
        manager.requestAdd(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_CLEAR_SAVE));
        manager.processRequests();
        return dynamic_cast<ClearSaveGameMode*>(
            manager.findMode(GAME_MODE_TYPE_INFO_CLEAR_SAVE, 0));
    }
    // The event script's start and finish words, then one frame.
    ClearSaveGameMode* startFlow() {
        ClearSaveGameMode* mode = addMode();
        if (mode == nullptr) return nullptr;
        manager.dispatchToModes(clearSaveWord(ClearSaveGameMode::kCommandStart));
        manager.dispatchToModes(clearSaveWord(ClearSaveGameMode::kCommandWaitFinished));
        manager.update(kClearSaveFrame);
        return mode;
    }
    // Whether the finish word still holds the event (it stays at the head of the queue).
    static bool finishWaiting(ClearSaveGameMode* mode) {
        return !mode->getEventExec().rootQueue().isEmpty();
    }
    // Runs frames until the flow reaches the step (at most 10).
    void runUntilStep(std::int32_t step) {
        for (int i = 0; i < 10 && clearSaveStep != step; ++i) manager.update(kClearSaveFrame);
        ASSERT_EQ(clearSaveStep, step);
    }
    // Answers the open question and runs frames until the flow has taken the answer.
    void answer(bool yes, bool cancel = false) {
        ASSERT_TRUE(isYesNoDialogOpen());
        BalloonSelect* select = yesNoDialogSelect();
        ASSERT_NE(select, nullptr);
        select->setCursor(yes ? 0 : 1);
        const std::int32_t asked = clearSaveStep;
        pad->poll();
        pad->press(cancel ? scripted_pad::kCancel : scripted_pad::kConfirm);
        manager.update(kClearSaveFrame);
        for (int i = 0; i < 9 && clearSaveStep == asked; ++i) {
            pad->poll();
            manager.update(kClearSaveFrame);
        }
        ASSERT_NE(clearSaveStep, asked);
    }
    // Runs frames until the question is shown and checks what the flow shows with it.
    void expectQuestion(ClearSaveGameMode* mode, const char* text, std::int32_t waitStep) {
        runUntilStep(waitStep);
        EXPECT_TRUE(isYesNoDialogOpen());
        EXPECT_STREQ(yesNoDialogText(), text);
        EXPECT_EQ(balloonContrastHidden, 1);
        ASSERT_NE(mode->pictures()->back(), nullptr);
        EXPECT_EQ(mode->pictures()->back()->getPicture(), ClearSaveGameMode::kPicture);
        EXPECT_EQ(mode->pictures()->front()->getPicture(), ClearSaveGameMode::kPicture);
        EXPECT_TRUE(mode->isBusy());
        EXPECT_TRUE(finishWaiting(mode));
    }
    // Runs frames until the slot screen is open and checks the state of the save.
    void expectSlotScreen(ClearSaveGameMode* mode, int screens) {
        runUntilStep(8);
        EXPECT_EQ(hooks.saveScreens, screens);
        EXPECT_EQ(hooks.lastOwner, &manager);
        ASSERT_NE(hooks.lastPair, nullptr);
        EXPECT_EQ(hooks.lastPair->user, &mode->saveManager()->userImage());
        EXPECT_EQ(hooks.lastPair->user->getLength(), kUserImageSize);
        EXPECT_EQ(balloonContrastHidden, 1);
        // The picture behind the questions is let go while the slot screen shows.
        // (hidden now; the layer's next update deletes it).
        ASSERT_EQ(mode->pictures()->pictureCount(), 1u);
        EXPECT_EQ(mode->pictures()->front()->getPicture(), -1);
        EXPECT_FALSE(mode->pictures()->front()->isShown());
        EXPECT_TRUE(mode->isBusy());
        EXPECT_TRUE(finishWaiting(mode));
    }

    z64test::ScopedEngineHeaps heaps{32u << 20};
    ClearSaveHooks hooks;
    GameModeManager manager;
    std::unique_ptr<z64test::MountedFolder> system;
    std::unique_ptr<balloon_select_test::ScopedChoiceListFiles> choiceFiles;
    std::unique_ptr<scripted_pad::ScopedScriptedPad> pad;
};

// ---- Construction and event words -------------------------------------------------------------

TEST_F(ClearSaveModeTest, TheModeShowsItsPictureAndStaysInListFiveWhileItLives) {
    const ActiveObjectRegistry::Stack& list =
        activeObjectRegistry().stack(ClearSaveGameMode::kRegistryList);
    const std::size_t before = list.size();
    ClearSaveGameMode* mode = addMode();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(activeObjectRegistry().top(ClearSaveGameMode::kRegistryList), mode);
    EXPECT_EQ(list.size(), before + 1);
    EXPECT_EQ(mode->drawPriority(), 1000);
    ASSERT_NE(mode->pictures(), nullptr);
    ASSERT_EQ(mode->pictures()->pictureCount(), 1u);
    EXPECT_EQ(mode->pictures()->back()->getPicture(), ClearSaveGameMode::kPicture);
    EXPECT_FALSE(mode->pictures()->isAnyFading());
    // Nothing runs before the start word.
    EXPECT_FALSE(mode->isBusy());
    EXPECT_EQ(mode->saveManager(), nullptr);
    for (int i = 0; i < 3; ++i) manager.update(kClearSaveFrame);
    EXPECT_EQ(clearSaveStep, 0);
    EXPECT_FALSE(isYesNoDialogOpen());

    const void* gone = mode;
    manager.requestClearLayer(0);
    manager.processRequests();
    EXPECT_EQ(std::find(list.begin(), list.end(), gone), list.end());
    EXPECT_EQ(list.size(), before);
}

TEST_F(ClearSaveModeTest, TheEventWordsItTakesAndTheEmptySavePoint) {
    ClearSaveGameMode* mode = addMode();
    ASSERT_NE(mode, nullptr);
    struct Case {
        std::int32_t word;
        bool offered;
        bool waitQuery;
    };
    const Case cases[] = {
        {ClearSaveGameMode::kCommandStart, true, false},
        {ClearSaveGameMode::kCommandWaitFinished, true, false},
        {ClearSaveGameMode::kCommandWaitAccepted, false, true},
        {0x75000036, false, false},
        {0x75000032, false, false},
    };
    // Asking whether the mode takes a word (twice, as the runner asks on every offer) changes
    // no save point.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        storeFieldSavePoint(SavePointPosition{{12, 0x3f800000, 21, 22, 23, 24, 25}});
        for (int ask = 0; ask < 2; ++ask) {
            EXPECT_EQ(mode->acceptsEventCommand(clearSaveWord(c.word)), c.offered);
            EXPECT_EQ(mode->waitsOnCommand(clearSaveWord(c.word)), c.waitQuery);
        }
        EXPECT_EQ(loadSavePoint().words[1], 12);
    }
    // Only the start word changes anything; the others are handled and finish at once.
    EXPECT_TRUE(mode->execute(clearSaveWord(ClearSaveGameMode::kCommandWaitAccepted)));
    EXPECT_TRUE(mode->isFinished(kClearSaveFrame, clearSaveWord(0x75000036)));
    EXPECT_FALSE(mode->isBusy());
    EXPECT_EQ(mode->saveManager(), nullptr);
    EXPECT_FALSE(isClearDataSaved());
    // The script's wait on the accepted word is over at once.
    EXPECT_TRUE(manager.queryWait(clearSaveWord(ClearSaveGameMode::kCommandWaitAccepted)));
    EXPECT_EQ(loadSavePoint().words[1], 12);

    // Running the start word stores the empty save point: map -1 and every position word 0.
    EXPECT_TRUE(mode->execute(clearSaveWord(ClearSaveGameMode::kCommandStart)));
    const SavePoint point = loadSavePoint();
    const std::int32_t expected[8] = {0, -1, 0, 0, 0, 0, 0, 0};
    for (int w = 0; w < 8; ++w) {
        if (w != 6) {
            EXPECT_EQ(point.words[w], expected[w]) << w;
        }
    }
}

TEST_F(ClearSaveModeTest, TheRunnersOfferClearsTheSavePointOnlyWhenTheStartWordRuns) {
    ClearSaveGameMode* mode = addMode();
    ASSERT_NE(mode, nullptr);
    storeFieldSavePoint(SavePointPosition{{12, 0x3f800000, 21, 22, 23, 24, 25}});
    EventRunner& runner = *manager.getEventRunner();
    Event* event = vantor::newObject<Event>(&runner);
    ASSERT_NE(event, nullptr);
    const std::int32_t words[] = {ClearSaveGameMode::kCommandStart, kEventEndWord};
    event->addSequence(0, words);
    event->findSequence(0);
    ASSERT_TRUE(runner.pushEvent(event, 0));
    // Listed but not run yet: the mode is asked, and nothing changes.
    for (int ask = 0; ask < 2; ++ask)
        EXPECT_TRUE(mode->acceptsEventCommand(clearSaveWord(ClearSaveGameMode::kCommandStart)));
    EXPECT_EQ(loadSavePoint().words[1], 12);
    // The frame fetches the start word; the event leaves it to the modes, and the mode runs it.
    manager.update(kClearSaveFrame);
    EXPECT_EQ(loadSavePoint().words[1], -1);
    EXPECT_TRUE(mode->isBusy());
}

// ---- The flow ---------------------------------------------------------------------------------

TEST_F(ClearSaveModeTest, YesSavesACancelledSlotScreenAsksAgainAndNoOpensItAgain) {
    setGlobalWord(ClearSaveGameMode::kGlobalClearSaveCount, 4);
    ClearSaveGameMode* mode = startFlow();
    ASSERT_NE(mode, nullptr);
    // The start marks the clear data.
    EXPECT_TRUE(isClearDataSaved());
    EXPECT_EQ(getEventFlag(kEventFlagClear), 2);
    EXPECT_EQ(getEventFlag(kClearSaveCheckFlag), 1);
    ASSERT_NE(mode->saveManager(), nullptr);
    expectQuestion(mode, ClearSaveGameMode::kQuestion1, 2);

    ASSERT_NO_FATAL_FAILURE(answer(true));
    expectSlotScreen(mode, 1);
    EXPECT_EQ(getGlobalWord(ClearSaveGameMode::kGlobalClearSaveCount), 5);
    // The slot screen holds the event for as many frames as it stays open.
    for (int i = 0; i < 5; ++i) manager.update(kClearSaveFrame);
    EXPECT_EQ(clearSaveStep, 8);
    EXPECT_TRUE(finishWaiting(mode));

    // Cancelled: the contrast layer comes back, then Q3 hides it again.
    saveCancelledFlag = 1;
    manager.update(kClearSaveFrame);
    EXPECT_EQ(clearSaveStep, 5);
    EXPECT_EQ(balloonContrastHidden, 0);
    expectQuestion(mode, ClearSaveGameMode::kQuestion3, 6);

    ASSERT_NO_FATAL_FAILURE(answer(false));
    expectSlotScreen(mode, 2);
    EXPECT_EQ(getGlobalWord(ClearSaveGameMode::kGlobalClearSaveCount), 6);

    saveWrittenFlag = 1;
    manager.update(kClearSaveFrame);
    EXPECT_EQ(balloonContrastHidden, 0);
    runUntilStep(9);
    // The finish word lets the event go once the flow is over, and the manager goes with it.
    for (int i = 0; i < 3 && finishWaiting(mode); ++i) manager.update(kClearSaveFrame);
    EXPECT_FALSE(mode->isBusy());
    EXPECT_FALSE(finishWaiting(mode));
    EXPECT_EQ(mode->saveManager(), nullptr);
    EXPECT_TRUE(isClearDataSaved());
    EXPECT_EQ(getEventFlag(kEventFlagClear), 2);
    EXPECT_EQ(hooks.saveScreens, 2);
}

TEST_F(ClearSaveModeTest, AnswersToTheQuestions) {
    struct Answer {
        bool yes;
        bool cancel;
    };
    struct Case {
        const char* name;
        bool savedBefore;
        std::vector<Answer> answers;
        bool saves;
    };
    const Case cases[] = {
        {"Q1 no, Q2 no", false, {{false, false}, {false, false}}, true},
        {"Q1 no, Q2 yes", false, {{false, false}, {true, false}}, false},
        {"Q1 no, Q2 yes, saved before", true, {{false, false}, {true, false}}, false},
        // A cancelled question answers "No".
        {"Q1 cancelled, Q2 cancelled", false, {{true, true}, {true, true}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetClearSaveWorld();
        hooks.saveScreens = 0;
        setClearDataSaved(c.savedBefore);
        ClearSaveGameMode* mode = startFlow();
        ASSERT_NE(mode, nullptr);
        expectQuestion(mode, ClearSaveGameMode::kQuestion1, 2);
        ASSERT_NO_FATAL_FAILURE(answer(c.answers[0].yes, c.answers[0].cancel));
        expectQuestion(mode, ClearSaveGameMode::kQuestion2, 4);
        ASSERT_NO_FATAL_FAILURE(answer(c.answers[1].yes, c.answers[1].cancel));
        if (c.saves) {
            expectSlotScreen(mode, 1);
            EXPECT_EQ(getGlobalWord(ClearSaveGameMode::kGlobalClearSaveCount), 1);
            saveWrittenFlag = 1;
            EXPECT_TRUE(isClearDataSaved());
            EXPECT_EQ(getEventFlag(kEventFlagClear), 2);
        } else {
            // Back without saving: the byte as it was, work flag 1 at 1, no slot screen.
            EXPECT_EQ(clearSaveStep, 9);
            EXPECT_EQ(isClearDataSaved(), c.savedBefore);
            EXPECT_EQ(getEventFlag(kEventFlagClear), 1);
            EXPECT_EQ(hooks.saveScreens, 0);
            EXPECT_EQ(getGlobalWord(ClearSaveGameMode::kGlobalClearSaveCount), 0);
            EXPECT_EQ(balloonContrastHidden, 0);
        }
        runUntilStep(9);
        for (int i = 0; i < 3 && finishWaiting(mode); ++i) manager.update(kClearSaveFrame);
        EXPECT_FALSE(finishWaiting(mode));
        EXPECT_FALSE(mode->isBusy());
        manager.requestClearLayer(0);
        manager.processRequests();
    }
}

TEST_F(ClearSaveModeTest, Q3YesAfterACancelledSlotScreenLeavesWithoutSaving) {
    setClearDataSaved(true);
    ClearSaveGameMode* mode = startFlow();
    ASSERT_NE(mode, nullptr);
    ASSERT_NO_FATAL_FAILURE(runUntilStep(2));
    ASSERT_NO_FATAL_FAILURE(answer(true));
    expectSlotScreen(mode, 1);
    saveCancelledFlag = 1;
    expectQuestion(mode, ClearSaveGameMode::kQuestion3, 6);
    ASSERT_NO_FATAL_FAILURE(answer(true));
    EXPECT_EQ(clearSaveStep, 9);
    EXPECT_TRUE(isClearDataSaved());
    EXPECT_EQ(getEventFlag(kEventFlagClear), 1);
    EXPECT_EQ(hooks.saveScreens, 1);
    EXPECT_EQ(balloonContrastHidden, 0);
    for (int i = 0; i < 3 && finishWaiting(mode); ++i) manager.update(kClearSaveFrame);
    EXPECT_FALSE(finishWaiting(mode));
}

TEST_F(ClearSaveModeTest, AModeRemovedDuringAQuestionShowsTheContrastLayerAgain) {
    ClearSaveGameMode* mode = startFlow();
    ASSERT_NE(mode, nullptr);
    expectQuestion(mode, ClearSaveGameMode::kQuestion1, 2);
    manager.requestClearLayer(0);
    manager.processRequests();
    EXPECT_EQ(balloonContrastHidden, 0);
}

TEST_F(ClearSaveModeTest, TheSaveCounterStopsAtItsLargestValue) {
    setGlobalWord(ClearSaveGameMode::kGlobalClearSaveCount,
                  std::numeric_limits<std::int32_t>::max());
    ClearSaveGameMode* mode = startFlow();
    ASSERT_NE(mode, nullptr);
    ASSERT_NO_FATAL_FAILURE(runUntilStep(2));
    ASSERT_NO_FATAL_FAILURE(answer(true));
    expectSlotScreen(mode, 1);
    EXPECT_EQ(getGlobalWord(ClearSaveGameMode::kGlobalClearSaveCount),
              std::numeric_limits<std::int32_t>::max());
}

TEST_F(ClearSaveModeTest, ASlotScreenThatCannotOpenAsksAgainInsteadOfWaitingForever) {
    hooks.screenFails = true;
    ClearSaveGameMode* mode = startFlow();
    ASSERT_NE(mode, nullptr);
    ASSERT_NO_FATAL_FAILURE(runUntilStep(2));
    ASSERT_NO_FATAL_FAILURE(answer(true));
    expectQuestion(mode, ClearSaveGameMode::kQuestion3, 6);
    EXPECT_EQ(hooks.saveScreens, 1);
    // The player gives up: the flow ends and the event goes on.
    ASSERT_NO_FATAL_FAILURE(answer(true));
    runUntilStep(9);
    for (int i = 0; i < 3 && finishWaiting(mode); ++i) manager.update(kClearSaveFrame);
    EXPECT_FALSE(finishWaiting(mode));
    EXPECT_FALSE(isClearDataSaved());
    EXPECT_EQ(getEventFlag(kEventFlagClear), 1);
}

// ---- The saved clear data -----------------------------------------------------------------------

TEST_F(ClearSaveModeTest, AClearDataSaveLoadsAtMapZeroWithEntryKindThree) {
    // The game stood at a field save point before the ending.
    storeFieldSavePoint(SavePointPosition{{12, 0x3f800000, 21, 22, 23, 24, 25}});
    ClearSaveGameMode* mode = startFlow();
    ASSERT_NE(mode, nullptr);
    ASSERT_NO_FATAL_FAILURE(runUntilStep(2));
    ASSERT_NO_FATAL_FAILURE(answer(true));
    expectSlotScreen(mode, 1);
    // The slot screen writes the image it was given.
    const ByteBuffer& written = *hooks.lastPair->user;
    const std::vector<std::uint8_t> slot(written.getData(),
                                         written.getData() + written.getLength());
    saveWrittenFlag = 1;
    runUntilStep(9);
    const std::int32_t savedCount = getGlobalWord(ClearSaveGameMode::kGlobalClearSaveCount);
    EXPECT_EQ(savedCount, 1);

    // Elsewhere in the game: another save point, the work flag and the counter changed.
    resetEventProgress();
    resetGlobalBlock();
    storeFieldSavePoint(SavePointPosition{{7, 0, 1, 2, 3, 4, 5}});
    SaveDataManager loader(&manager);
    ASSERT_EQ(loader.loadUser(), 0);
    ByteBuffer& image = loader.userImage();
    ASSERT_EQ(slot.size(), kUserImageSize);
    ASSERT_TRUE(image.setLength(kUserImageSize, 0));
    std::memcpy(image.getData(), slot.data(), slot.size());
    imageLoadedFlag = 1;
    ASSERT_EQ(loader.poll(), kSavePollUserLoaded);
    EXPECT_EQ(getGlobalWord(ClearSaveGameMode::kGlobalClearSaveCount), savedCount);
    EXPECT_EQ(getEventFlag(kEventFlagClear), 2);
    EXPECT_EQ(loader.ensureModeManager(), 1);

    EXPECT_EQ(hooks.entryKinds, (std::vector<std::int32_t>{kFieldEntryAfterClearData}));
    ASSERT_EQ(hooks.starts.size(), 1u);
    EXPECT_EQ(hooks.starts[0].kind, 0);
    EXPECT_EQ(hooks.starts[0].mapIndex, 0);
    EXPECT_EQ(getEventFlag(kEventFlagClear), 1);
}

}  // namespace
