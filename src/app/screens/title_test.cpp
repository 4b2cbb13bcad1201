// The title: the menu of each save state, the press-start buttons, the cursor line, cancel, the
// idle path back through the demo, step 1, the command forwarding, the scene character's commands,
// a title built or pushed while exiting, and the destructor.
#include "app/main/game_mode_factory_test_support.h"
#include "app/screens/title.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/modes/core/event_exec.h"
#include "app/modes/core/event_query_result.h"
#include "app/modes/core/object_heap.h"
#include "app/screens/title_test_support.h"
#include "event/chara/chara.h"
#include "event/chara/chara_services.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "gfx/device/graphics_device.h"
#include "testing/known_answer.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"

namespace {

using title_test::kTitleCancel;
using title_test::kTitleConfirm;
using title_test::kTitleFrame;
using title_test::kTitleHatCentred;
using title_test::kTitleHatDown;
using title_test::kTitleHatUp;

// Adds nothing to the shared fixture; it gives these tests their own suite name.
class TitleMenuTest : public title_test::TitleTest {};

TEST_F(TitleMenuTest, TheMenuShowsTheEntriesOfTheSaveState) {
    // One save state and what it must give: shown lists the visible item numbers in ascending
    // order, and cursor is the item selected on opening.
    struct Case {
        const char* what;
        bool slot;
        bool clear;
        bool costume;
        std::vector<std::int32_t> shown;
        std::int32_t cursor;
    };
    // Items 0 and 3 appear in each case. A save slot adds 1 and moves the cursor there, an open
    // changing room adds 4 and clear data adds 5. Item 2 is expected in none.
    const Case cases[] = {
        {"nothing saved", false, false, false, {0, 3}, 0},
        {"a save slot", true, false, false, {0, 1, 3}, 1},
        {"clear data", false, true, false, {0, 3, 5}, 0},
        {"changing room open", false, false, true, {0, 3, 4}, 0},
        {"everything", true, true, true, {0, 1, 3, 4, 5}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the slot an earlier case may have added, since the folder is shared by the whole
        // loop. Removing a file that is not there does no harm.
        std::filesystem::remove(folder / "docs/Harbeck/Z64/SAVEDATA/GAMEDATA57");
        if (c.slot) addSaveSlot();
        setClearDataSaved(c.clear);
        setCostumeOpen(c.costume ? 1 : 0);
        // Started after the save state is set, because the title reads it during its first step.
        Title* title = startAtPressStart();
        ASSERT_NE(title, nullptr);
        ASSERT_NE(title->pressStartNode(), nullptr);
        ASSERT_NE(title->menuNode(), nullptr);
        EXPECT_TRUE(title->pressStartNode()->isVisible());
        EXPECT_FALSE(title->menuNode()->isVisible());
        press(kTitleConfirm);
        ASSERT_EQ(title->currentStep(), Title::STEP_MENU);
        EXPECT_FALSE(title->pressStartNode()->isVisible());
        EXPECT_TRUE(title->menuNode()->isVisible());

        const vantor::VNPadController& pad = title->padController();
        std::size_t cursorRank = 0;
        for (std::int32_t i = 0; i < Title::kMenuItems; ++i) {
            SCOPED_TRACE(Title::kMenuItemNames[i]);
            vantor::UIImage* item = title->menuItem(i);
            ASSERT_NE(item, nullptr);
            // The position in the shown list gives the rank on screen, which differs from the item
            // number once entries are hidden. With the changing room open, item 4 has rank 2 and
            // sits two spacings below the top.
            const auto at = std::find(c.shown.begin(), c.shown.end(), i);
            const bool shown = at != c.shown.end();
            EXPECT_EQ(item->isVisible(), shown);
            // Visibility and selectability are checked apart: an invisible entry that the cursor
            // could still land on would pass the first check.
            EXPECT_EQ(pad.isSelectable(0, i), shown);
            if (!shown) continue;
            const auto rank = static_cast<std::size_t>(at - c.shown.begin());
            EXPECT_FLOAT_EQ(item->position.y,
                            Title::kMenuTop + Title::kMenuSpacing * static_cast<float>(rank));
            // Image 1 is the highlighted picture and image 0 the plain one.
            EXPECT_EQ(item->getImageNo(), i == c.cursor ? 1 : 0);
            if (i == c.cursor) cursorRank = rank;
        }
        EXPECT_EQ(pad.m_cursorRow, c.cursor);
        EXPECT_EQ(title->highlighted(), c.cursor);
        ASSERT_NE(title->cursorLine(), nullptr);
        EXPECT_FLOAT_EQ(title->cursorLine()->position.y,
                        Title::kMenuSpacing * static_cast<float>(cursorRank));
        // Opening the menu places the line directly. A running glide would make the menu ignore
        // the first press below.
        EXPECT_FALSE(title->lineTween().isRunning());

        // Down through every entry and round: the hidden ones are never reached.
        std::vector<std::int32_t> visited;
        // As many presses as there are entries brings the cursor back to its start. With {0, 3} it
        // goes from 0 to 3 and then to 0.
        for (std::size_t n = 0; n < c.shown.size(); ++n) {
            pressHat(kTitleHatDown);
            // The menu does not read the pad while the line glides, so each glide must finish
            // before the next press. The limit of 16 frames keeps a stuck glide from hanging the
            // test.
            for (int f = 0; f < 16 && title->lineTween().isRunning(); ++f) runFrame();
            visited.push_back(pad.m_cursorRow);
        }
        // The walk begins below the starting row, so the order is normalised first. A hidden,
        // repeated or skipped entry would still make the lists differ.
        std::sort(visited.begin(), visited.end());
        EXPECT_EQ(visited, c.shown);
    }
}

// The sample data's layout with its texture: every node the title drives, each entry with its
// plain and highlighted image, and a fade of half a second.
TEST_F(TitleMenuTest, TheSampleLayoutHasEveryPartItsImagesAndItsFade) {
    const char* texture = "Data/Win32/ui/z64_title.v9t";
    const auto bytes = z64test::readKnownAnswer(std::filesystem::path("sample-data") / texture);
    // Stops here if the sample cannot be read, before anything that depends on the texture.
    ASSERT_FALSE(bytes.empty());
    writeHost(texture, bytes);
    // The loader is registered and the file written before the title starts, so both are in place
    // when the layout asks for its texture.
    mgfx::registerTextureLoader();
    Title* title = startInMenu();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->layout()->getRoot(), nullptr);
    std::vector<vantor::UIImage*> images;
    for (std::int32_t i = 0; i < Title::kMenuItems; ++i) {
        SCOPED_TRACE(Title::kMenuItemNames[i]);
        vantor::UIImage* item = title->menuItem(i);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->getStyle(), nullptr);
        // A highest image number of 1 means two images, 0 and 1, which is what the highlight
        // switches between.
        EXPECT_EQ(item->getStyle()->getMaxImageNo(), 1);
        images.push_back(item);
    }
    // These two are reached as plain nodes, so the test first makes sure that each is an image
    // with a style.
    for (vantor::UINode* node : {title->pressStartNode(), title->cursorLine()}) {
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->asImage(), nullptr);
        ASSERT_NE(node->asImage()->getStyle(), nullptr);
        images.push_back(node->asImage());
    }
    for (vantor::UIImage* image : images) EXPECT_TRUE(image->getTextureRef().isReady());
    // An entry keeps the style's size in both images.
    vantor::UIImage* newGame = title->menuItem(Title::CHOICE_NEW_GAME);
    // Nothing is saved here, so the cursor opens on New game and its highlighted image is set.
    EXPECT_EQ(newGame->getImageNo(), 1);
    EXPECT_FLOAT_EQ(newGame->getWidth(), 128.0f);
    EXPECT_FLOAT_EQ(newGame->getHeight(), 16.0f);
    vantor::UIAnimCtrl* fade = title->layout()->findAnimCtrl("fade_anim");
    // enterNewGame looks this animation up by name and skips the fade when it is absent, so a
    // renamed one would fail here and not in the title itself.
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getLength(), 0.5f);
    EXPECT_FALSE(fade->isPlaying());
    EXPECT_EQ(title->menuNode()->animColor.a, 255);
    // Runs a few frames with the real texture in place; there is no expectation after them.
    for (int f = 0; f < 3; ++f) runFrame();
}

TEST_F(TitleMenuTest, EachPressStartButtonOpensTheMenuAndNoButtonHelpShows) {
    struct Case {
        int button;
        bool opens;
    };
    // Covers buttons 0 to 11: the eight in the title's press-start table and the four it leaves
    // out.
    const Case cases[] = {{0, true},  {1, true},  {2, true},  {3, true},  {4, true},  {7, true},
                          {10, true}, {11, true}, {5, false}, {6, false}, {8, false}, {9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.button));
        // Each button gets a fresh title, so an earlier case that opened the menu has no effect on
        // it.
        Title* title = startAtPressStart();
        ASSERT_NE(title, nullptr);
        // One frame lets the title ask about its buttons, which is what gives them their labels.
        runFrame();
        // Every button the title asks about carries a label that the help bar skips.
        EXPECT_NE(vantor::getPadButtonLabel(0), nullptr);
        for (std::uint32_t b = 0; b < vantor::kPadButtonCount; ++b)
            EXPECT_FALSE(vantor::isPadLabelShown(vantor::getPadButtonLabel(b))) << b;
        // Drops the opening music and voice, so only sounds caused by the press are compared.
        sounds.clear();
        press(c.button);
        EXPECT_EQ(title->currentStep(), c.opens ? Title::STEP_MENU : Title::STEP_PRESS_START);
        EXPECT_EQ(heard("playSe 271"), c.opens);
        if (!c.opens) continue;
        // Opening the menu plays this one sound and starts no voice or music.
        EXPECT_EQ(sounds, std::vector<std::string>{"playSe 271"});
        // Asked again in the menu, where Cancel has been enabled with a label of its own.
        for (std::uint32_t b = 0; b < vantor::kPadButtonCount; ++b)
            EXPECT_FALSE(vantor::isPadLabelShown(vantor::getPadButtonLabel(b))) << b;
    }
}

TEST_F(TitleMenuTest, TheCursorLineGlidesToTheNewEntryAndHoldsTheCursorMeanwhile) {
    Title* title = startInMenu();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->cursorLine(), nullptr);
    EXPECT_EQ(title->padController().m_cursorRow, Title::CHOICE_NEW_GAME);
    EXPECT_FLOAT_EQ(title->cursorLine()->position.y, 0.0f);

    // Down from New game to Options (Load is hidden): the line heads for Options' place + 43.
    dinput::Hardware::setHat(pad, kTitleHatDown);
    runFrame();
    dinput::Hardware::setHat(pad, kTitleHatCentred);
    EXPECT_EQ(title->padController().m_cursorRow, Title::CHOICE_OPTIONS);
    EXPECT_EQ(title->highlighted(), Title::CHOICE_OPTIONS);
    EXPECT_EQ(title->menuItem(Title::CHOICE_NEW_GAME)->getImageNo(), 0);
    EXPECT_EQ(title->menuItem(Title::CHOICE_OPTIONS)->getImageNo(), 1);
    // Options has rank 1 because the entries between it and New game are hidden, hence one spacing
    // below the top.
    const float target = Title::kMenuTop + Title::kMenuSpacing + Title::kLineBelowItem;
    EXPECT_FLOAT_EQ(title->lineTween().target, target);
    // The full time is still left: the update that moves the cursor starts the glide but does not
    // advance it.
    EXPECT_FLOAT_EQ(title->lineTween().remaining, Title::kLineSeconds);

    // Linear in time over 0.1 s; an up press meanwhile is not read.
    int frames = 0;
    while (title->lineTween().isRunning() && frames < 20) {
        // The up press falls inside the glide. Had it been read, the cursor would have gone back
        // to New game.
        dinput::Hardware::setHat(pad, frames == 2 ? kTitleHatUp : kTitleHatCentred);
        runFrame();
        ++frames;
        const float elapsed = static_cast<float>(frames) * kTitleFrame;
        // The line starts from 0, so the expected place is the target times the share of time
        // gone. After three frames that is 0.046875 s of 0.1 s, or about 47 percent of the way.
        const float expected =
            elapsed >= Title::kLineSeconds ? target : target * elapsed / Title::kLineSeconds;
        // The frame that ends the glide is skipped here; the exact checks after the loop cover it.
        if (title->lineTween().isRunning()) {
            EXPECT_NEAR(title->cursorLine()->position.y, expected, 1e-3f) << frames;
        }
        EXPECT_EQ(title->padController().m_cursorRow, Title::CHOICE_OPTIONS);
    }
    dinput::Hardware::setHat(pad, kTitleHatCentred);
    // 0.1 s at 1/64 s: six frames short of it, the seventh ends exactly on the target.
    EXPECT_EQ(frames, 7);
    // Compared exactly, not within a tolerance: the line must land on the target and not merely
    // near it.
    EXPECT_EQ(title->cursorLine()->position.y, target);
    EXPECT_EQ(title->lineTween().current, target);
}

TEST_F(TitleMenuTest, CancelGoesBackToPressStartWithoutFadeMusicOrVoice) {
    Title* title = startInMenu();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->contrast(), nullptr);
    EXPECT_TRUE(title->padController().isButtonEnabled(vantor::PAD_CANCEL));
    // Remembered so that a fade started by the cancel would show up as a changed mode.
    const std::int32_t mode = title->contrast()->mode();
    sounds.clear();
    press(kTitleCancel);
    EXPECT_EQ(title->currentStep(), Title::STEP_PRESS_START);
    EXPECT_TRUE(title->pressStartNode()->isVisible());
    EXPECT_FALSE(title->menuNode()->isVisible());
    EXPECT_FALSE(title->padController().isButtonEnabled(vantor::PAD_CANCEL));
    EXPECT_EQ(title->contrast()->mode(), mode);
    EXPECT_FALSE(title->contrast()->isRunning());
    // The streamed part is evaluated only when the expectation fails, which means the list has an
    // entry, so front() is valid there.
    EXPECT_TRUE(sounds.empty()) << sounds.front();
}

TEST_F(TitleMenuTest, IdlingAtPressStartFadesToWhiteAndPlaysTheDemoAgain) {
    Title* title = startAtPressStart();
    ASSERT_NE(title, nullptr);
    // The title has already passed through the demo step once on its way to press start.
    EXPECT_EQ(requestsOf(GAME_MODE_TYPE_INFO_MOVIE).size(), 1u);
    sounds.clear();
    trace.clear();
    float before = title->timer();
    int frames = 0;
    // At 0.25 s a frame the limit allows 100 s, so a title that never goes idle ends the loop and
    // fails the next check.
    while (title->currentStep() == Title::STEP_PRESS_START && frames < 400) {
        before = title->timer();
        runFrame(0.25f);
        ++frames;
    }
    ASSERT_EQ(title->currentStep(), Title::STEP_IDLE);
    // Together these pin down the frame of the change: the timer was at or below the limit before
    // it and above the limit after it.
    EXPECT_LE(before, Title::kIdleSeconds);
    EXPECT_GT(before + 0.25f, Title::kIdleSeconds);
    EXPECT_EQ(sounds, (std::vector<std::string>{"stopBgm 1 0", "stopBgmNow 0"}));
    EXPECT_EQ(title->contrast()->mode(), CONTRAST_MODE_WHITE_OUT);
    EXPECT_TRUE(title->contrast()->isRunning());

    sounds.clear();
    ASSERT_TRUE(runUntilStep(Title::STEP_PRESS_START));
    // The trace was cleared before the wait, so it begins with the idle step, followed by the demo
    // and press start.
    EXPECT_EQ(trace, (std::vector<std::string>{"step 10", "step 2", "step 3"}));
    const auto movies = requestsOf(GAME_MODE_TYPE_INFO_MOVIE);
    ASSERT_EQ(movies.size(), 2u);
    // The demo table has one entry, so the index wraps and the second request names movie 0 again.
    EXPECT_EQ(movies[1].movieId, 0);
    EXPECT_TRUE(movies[1].movieFlag);
    EXPECT_FALSE(movies[1].movieView.flag);
    EXPECT_EQ(title->contrast()->mode(), CONTRAST_MODE_BLACK_IN);
    // Coming from the demo and not the menu, press start begins music and voice anew. Without
    // clear data that is track 150 and the first voice of row 0.
    EXPECT_EQ(sounds,
              (std::vector<std::string>{"playBgm 150 0", "fadeInBgm 1 0", "playVoice 12366 1"}));
}

TEST_F(TitleMenuTest, StepOneSavesTheSystemDataRereadsTheFlagsAndPlaysTheDemo) {
    Title* title = startAtPressStart();
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->clearDataSaved());
    EXPECT_EQ(hooks.writes, 0);
    // Changed behind a running title: it keeps its old flags until step 1 reads them again.
    setClearDataSaved(true);
    setCostumeOpen(1);
    trace.clear();
    sounds.clear();
    // Asked for directly, because none of the title's steps leads here by itself.
    title->requestStep(Title::STEP_SAVE_SYSTEM);
    // A single frame covers the write, the poll that sees it end and the release of the manager.
    runFrame();
    EXPECT_EQ(hooks.writes, 1);
    EXPECT_TRUE(title->clearDataSaved());
    EXPECT_TRUE(title->changingRoomOpen());
    EXPECT_EQ(title->saveManager(), nullptr);
    ASSERT_TRUE(runUntilStep(Title::STEP_PRESS_START));
    EXPECT_EQ(trace, (std::vector<std::string>{"step 1", "step 2", "step 3"}));
    EXPECT_EQ(requestsOf(GAME_MODE_TYPE_INFO_MOVIE).size(), 2u);
    // The track for clear data, which shows that the flag was read again before press start chose
    // its music.
    EXPECT_TRUE(heard("playBgm 151 0"));
}

// A receiver that takes the codes it is given and logs what it is asked.
class TitleTestReceiver : public EventExec {
public:
    // The log is shared between receivers and not owned, so its entries show the order across
    // both.
    TitleTestReceiver(std::string name, std::vector<std::string>* log)
        : m_name(std::move(name)), m_log(log) {}
    bool acceptsCommand(const EventCommand& cmd) override { return note("accepts", cmd); }
    bool waitsOnCommand(const EventCommand& cmd) override { return note("waits", cmd); }
    bool answersQuery(const EventCommand& cmd) override { return note("answers", cmd); }
    bool execute(const EventCommand& cmd) override { return note("execute", cmd); }
    // Answers with the length of the receiver's name, so the value tells who replied: 5 for chara,
    // 6 for camera.
    bool answerQuery(const EventCommand&, EventQueryResult* result) override {
        result->setValue(static_cast<std::int32_t>(m_name.size()));
        return true;
    }
    void onReset() override { m_log->push_back(m_name + " begin"); }
    void onDetach() override { m_log->push_back(m_name + " end"); }
    // The codes this receiver takes. It starts out empty, so nothing is accepted until a test
    // fills it.
    std::vector<std::int32_t> codes;

private:
    // Logs each question before deciding, so refused commands show up too. An empty command is
    // logged as code 0 and refused without reading its first word.
    bool note(const char* what, const EventCommand& cmd) {
        // Eight hex digits and the terminator fit with room to spare.
        char code[16];
        std::snprintf(code, sizeof code, "%x", cmd.empty() ? 0u : static_cast<unsigned>(cmd[0]));
        m_log->push_back(m_name + " " + what + " " + code);
        return !cmd.empty() && std::find(codes.begin(), codes.end(), cmd[0]) != codes.end();
    }
    std::string m_name;
    std::vector<std::string>* m_log;
};

// A title whose character and camera receivers are the test's.
class ReceiverTitle : public Title {
public:
    // The receivers are built after the Title base, and a base constructor does not reach
    // overrides of a derived class, so they come into play only once the title is complete.
    ReceiverTitle(GameModeManager* manager, std::vector<std::string>* log)
        : Title(manager), chara("chara", log), camera("camera", log) {}
    TitleTestReceiver chara;
    TitleTestReceiver camera;

protected:
    // Both overrides hand out members of the title, so the pointers are valid as long as the title
    // lives.
    EventExec* characterReceiver() override { return &chara; }
    EventExec* cameraReceiver() override { return &camera; }
};

EventCommand titleCommand(std::int32_t code) {
    EventCommand cmd;
    cmd.push_back(code);
    return cmd;
}

TEST_F(TitleMenuTest, CommandsGoToTheCharacterFirstThenTheCamera) {
    std::vector<std::string> log;
    manager = std::make_unique<GameModeManager>();
    // Swaps in the test's title for that one type and leaves the other modes to the manager's own
    // creation.
    manager->setCreateHook([&log](GameModeManager& m, const GAMEMODE_CREATE_DATA& data) {
        if (data.type != GAME_MODE_TYPE_INFO_TITLE) return m.createMode(data);
        return static_cast<IGameMode*>(vantor::newObject<ReceiverTitle>(&m, &log));
    });
    manager->requestAdd(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_TITLE));
    manager->processRequests();
    auto* title = dynamic_cast<ReceiverTitle*>(manager->topMode(0));
    ASSERT_NE(title, nullptr);
    // One code for each receiver and none in common, so the routing can be read from who takes
    // what.
    title->chara.codes = {0x71000001};
    title->camera.codes = {0x72000001};

    struct Case {
        std::int32_t code;
        bool taken;
        std::vector<std::string> asked;
        std::size_t charaQueued, cameraQueued;
    };
    // The camera is asked only when the character refuses. The third code is refused by both, so
    // it is queued nowhere.
    const Case cases[] = {
        {0x71000001, true, {"chara accepts 71000001"}, 1, 0},
        {0x72000001, true, {"chara accepts 72000001", "camera accepts 72000001"}, 0, 1},
        {0x73000001, false, {"chara accepts 73000001", "camera accepts 73000001"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        log.clear();
        EXPECT_EQ(manager->dispatchToModes(titleCommand(c.code)), c.taken);
        EXPECT_EQ(log, c.asked);
        EXPECT_EQ(title->chara.rootQueue().size(), c.charaQueued);
        EXPECT_EQ(title->camera.rootQueue().size(), c.cameraQueued);
        // Finding an acceptor must agree with dispatching: it names the title exactly when the
        // command was taken.
        EXPECT_EQ(manager->findCommandAcceptor(titleCommand(c.code)) == title, c.taken);
        // The queue runs on both receivers.
        title->runCommandQueue(kTitleFrame);
        EXPECT_TRUE(title->chara.rootQueue().isEmpty());
        EXPECT_TRUE(title->camera.rootQueue().isEmpty());
    }

    // Continued commands run at once on the receiver that takes them.
    log.clear();
    EXPECT_TRUE(manager->continueCommand(kTitleFrame, titleCommand(0x72000001)));
    // Only the last entry matters here: the command reached the camera's execute without a
    // separate queue run.
    EXPECT_EQ(log.back(), "camera execute 72000001");
    // Waits and value queries go the same way.
    log.clear();
    EXPECT_TRUE(manager->queryWait(titleCommand(0x72000001)));
    EXPECT_EQ(log, (std::vector<std::string>{"chara waits 72000001", "camera waits 72000001"}));
    const EventQueryResult answer = manager->queryEvent(titleCommand(0x71000001));
    EXPECT_TRUE(answer.answered());
    // 5 is the length of "chara", so the answer came from the character and not the camera.
    EXPECT_EQ(answer.value(), 5);

    // An event period begins on the character alone and ends on both.
    log.clear();
    manager->notifyEventsBegin();
    EXPECT_EQ(log, std::vector<std::string>{"chara begin"});
    log.clear();
    manager->notifyEventsEnd();
    EXPECT_EQ(log, (std::vector<std::string>{"chara end", "camera end"}));
}

// The scene's own character through the title's receiver path: a command addressed to its id is
// taken and run, one for another id is not; the character answers the query for itself.
TEST_F(TitleMenuTest, TheScenesCharacterTakesTheCommandsAddressedToIt) {
    Title* title = startAtPressStart();
    ASSERT_NE(title, nullptr);
    Chara* chara = title->scene().character();
    ASSERT_NE(chara, nullptr);
    const std::int32_t id = chara->charaId;
    const float yaw = chara->yaw();
    // The same command as below but with the next id, so the address is the only reason to refuse
    // it.
    const EventCommand other{0x73000017, id + 1, 0, 90, 0};
    EXPECT_FALSE(manager->dispatchToModes(other));
    title->runCommandQueue(kTitleFrame);
    // Compared exactly after running the queue: a refused command must leave no trace on the
    // character.
    EXPECT_EQ(chara->yaw(), yaw);

    const EventCommand turn{0x73000017, id, 0, 90, 0};
    EXPECT_EQ(manager->findCommandAcceptor(turn), title);
    EXPECT_TRUE(manager->dispatchToModes(turn));
    title->runCommandQueue(kTitleFrame);
    EXPECT_NEAR(chara->transforms[0].rotation.x, 0.0f, 1e-6f);
    // The 90 in the command is in degrees and the stored yaw in radians, so the expected value is
    // half of pi.
    EXPECT_NEAR(chara->yaw(), 1.5707964f, 1e-5f);
    EXPECT_NEAR(chara->transforms[0].rotation.z, 0.0f, 1e-6f);
    EXPECT_TRUE(chara->currentEventExec()->rootQueue().isEmpty());

    // The same query is asked for the character's id and for the next one. The first must return
    // this very object, and the second must stay unanswered.
    const EventQueryResult found = manager->queryEvent(EventCommand{0x76000002, 1, id});
    EXPECT_TRUE(found.answered());
    EXPECT_EQ(found.object, chara);
    EXPECT_FALSE(manager->queryEvent(EventCommand{0x76000002, 1, id + 1}).answered());
}

TEST_F(TitleMenuTest, ATitleBuiltWhileExitingBuildsNothingAndTouchesNothing) {
    // Set before the title is even created, unlike the next test, where it is set between creation
    // and push.
    framework.exitRequested.store(1);
    // A date that would be noticed if the title's construction reset the calendar; the day is
    // checked below.
    CalendarHud::instance().setDateTime(3, 4, 5);
    manager = std::make_unique<GameModeManager>();
    manager->requestAdd(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_TITLE));
    manager->processRequests();
    // Taken from the manager's stack because an inert title does not register itself as the
    // current one.
    auto* title = dynamic_cast<Title*>(manager->topMode(0));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isInert());
    EXPECT_EQ(currentTitle(), nullptr);
    EXPECT_EQ(title->saveManager(), nullptr);
    EXPECT_EQ(title->contrast(), nullptr);
    // -1 means that no step has been entered.
    EXPECT_EQ(title->currentStep(), -1);
    EXPECT_FALSE(title->scene().isBuilt());
    EXPECT_EQ(systemReady, 0);
    EXPECT_EQ(CalendarHud::instance().day(), 3);

    // A marker value: any write to the clear color by the updates or draws would replace it.
    framework.clearColor = 0x12345678u;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(title->postUpdate(0.25f));
        EXPECT_TRUE(title->draw());
    }
    EXPECT_EQ(framework.clearColor, 0x12345678u);
    // Entering step 0 sets this flag to 1, so 0 shows that the step was never entered.
    EXPECT_EQ(loadCancelledFlag, 0);
    EXPECT_TRUE(sounds.empty());
    EXPECT_TRUE(trace.empty());
    // Destroyed while still exiting, so the destructor must leave the indicator off.
    manager.reset();
    EXPECT_FALSE(indicator->isActive());
}

TEST_F(TitleMenuTest, ATitlePushedWhileExitingStartsNothing) {
    manager = std::make_unique<GameModeManager>();
    manager->setCreateHook([this](GameModeManager& m, const GAMEMODE_CREATE_DATA& data) {
        IGameMode* mode = m.createMode(data);
        // Raised after the title has been built and before the manager pushes it, so construction
        // is normal and only the start is suppressed.
        if (data.type == GAME_MODE_TYPE_INFO_TITLE) framework.exitRequested.store(1);
        return mode;
    });
    manager->requestAdd(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_TITLE));
    manager->processRequests();
    Title* title = currentTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->isInert());
    EXPECT_EQ(title->currentStep(), -1);
    EXPECT_FALSE(title->scene().isBuilt());
    // Lowering the flag again must not start the title late: the frames that follow leave it
    // without a step.
    framework.exitRequested.store(0);
    for (int i = 0; i < 5; ++i) runFrame();
    EXPECT_EQ(title->currentStep(), -1);
    EXPECT_EQ(layout(0), "[][3]");
    EXPECT_TRUE(sounds.empty());
}

TEST_F(TitleMenuTest, TheDestructorClearsThePointerAndRestartsTheIndicatorUnlessExiting) {
    for (const bool exiting : {false, true}) {
        SCOPED_TRACE(exiting ? "exiting" : "running");
        // Put into a known state each round, since the first round ends with the indicator active.
        indicator->setActive(false, true);
        Title* title = startAtPressStart();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(currentTitle(), title);
        EXPECT_FALSE(indicator->isActive());
        ASSERT_TRUE(title->scene().isBuilt());
        EXPECT_EQ(liveCharaCount(), 1u);
        framework.exitRequested.store(exiting ? 1 : 0);
        // A marker again: the destructor must put the clear color back to 0 in both rounds.
        framework.clearColor = 0x12345678u;
        // The pop is only requested here; the title is destroyed when the requests are processed.
        manager->requestPopGroup(0);
        manager->processRequests();
        EXPECT_EQ(layout(0), "[]");
        EXPECT_EQ(currentTitle(), nullptr);
        // The scene went with it: its character is released.
        EXPECT_EQ(liveCharaCount(), 0u);
        EXPECT_EQ(indicator->isActive(), !exiting);
        if (!exiting) {
            // An idle time of 0 shows that the indicator was restarted and not just switched on.
            EXPECT_EQ(indicator->getIdleTime(), 0.0f);
        }
        EXPECT_EQ(framework.clearColor, 0u);
        // Lowered so that the exit state does not carry over past this round.
        framework.exitRequested.store(0);
    }
}

}  // namespace
