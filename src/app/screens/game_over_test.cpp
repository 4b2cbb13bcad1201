// The game-over screen through a real manager: white at once and the fade in, the wait for music
// channel 0, the black-out and the title added above it, channel 1's fade-out, the pad ignored,
// its pop request once the title's group is gone, and the sample data's layout.
#include "app/main/game_mode_factory_test_support.h"
#include "app/screens/game_over.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/screens/screen_mode_test_support.h"
#include "testing/known_answer.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/style/ui_style_library.h"
#include "ui/text/jtext.h"
#include "ui/text/ui_text.h"
#include "widgets/screen/contrast.h"

namespace screens_test {
namespace {

// With channel 0 silent: the fade in runs over frames 1..64, its settle poll takes 65, step 1
// comes at 66, step 2 at 67, the black-out over 68..131, its settle poll takes 132, and the title
// is asked for at 133.
constexpr int kWhiteInEnd = kFramesPerSecond;
constexpr int kWaitStep = kWhiteInEnd + 2;
constexpr int kBlackOutStep = kWaitStep + 1;
constexpr int kTitleFrameSilent = kBlackOutStep + 2 + kFramesPerSecond;
// The wait's timer is read before it runs down: 20 s and one more round.
constexpr int kWaitRounds = 20 * kFramesPerSecond + 2;

class GameOverTest : public ScreenModeTest {
protected:
    GameModeGameOver* openGameOver() {
        auto* mode = dynamic_cast<GameModeGameOver*>(open(GAME_MODE_TYPE_INFO_GAMEOVER));
        EXPECT_NE(mode, nullptr);
        return mode;
    }
    // Runs until the title exists (or the limit); answers the frame it came in, 0 for never.
    int runUntilTitle(int limit) {
        while (frames < limit) {
            runFrame();
            if (manager->findMode(GAME_MODE_TYPE_INFO_TITLE, 0) != nullptr) return frames;
        }
        return 0;
    }
};

TEST_F(GameOverTest, WhiteAtOnceThenFadesInAndFadesToBlackRightAfterWithChannel0Silent) {
    getBgmChannelSet().play(1, 20, true);
    GameModeGameOver* mode = openGameOver();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->drawPriority(), 100);
    EXPECT_EQ(mode->getLayer(), 0);
    // White before the first frame draws.
    ASSERT_NE(mode->contrast(), nullptr);
    EXPECT_EQ(mode->contrast()->mode(), CONTRAST_MODE_WHITE_OUT);
    EXPECT_EQ(mode->contrast()->rate(), 1.0f);
    EXPECT_EQ(mode->contrast()->colour()[3], 1.0f);
    EXPECT_EQ(mode->contrast()->colour()[0], 1.0f);
    EXPECT_EQ(mode->step(), GameModeGameOver::STEP_FADE_IN);
    EXPECT_EQ(soundLines, (std::vector<std::string>{"stopBgm 1 1"}));

    // Frame by frame: the step after the frame and the filter's mode.
    std::vector<std::pair<int, int>> changes;  // (frame, step) whenever the step changed
    int lastStep = mode->step();
    float firstAlpha = -1.0f;
    int blackFrom = 0;
    while (frames < kTitleFrameSilent - 1) {
        runFrame();
        if (frames == 1) {
            EXPECT_EQ(mode->contrast()->mode(), CONTRAST_MODE_WHITE_IN);
            firstAlpha = mode->contrast()->colour()[3];
        }
        if (frames == kWhiteInEnd) {
            EXPECT_EQ(mode->contrast()->rate(), 1.0f);
            EXPECT_EQ(mode->contrast()->settleFrames(), 1);
        }
        if (blackFrom == 0 && mode->contrast()->mode() == CONTRAST_MODE_BLACK_OUT)
            blackFrom = frames;
        if (mode->step() != lastStep) changes.emplace_back(frames, lastStep = mode->step());
        ASSERT_EQ(manager->findMode(GAME_MODE_TYPE_INFO_TITLE, 0), nullptr) << frames;
    }
    EXPECT_FLOAT_EQ(firstAlpha, 1.0f - 1.0f / kFramesPerSecond);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{kWaitStep, 1}, {kBlackOutStep, 2}}));
    EXPECT_EQ(blackFrom, kBlackOutStep + 1);

    // The frame the black-out ends asks for the title above the game over.
    runFrame();
    EXPECT_TRUE(mode->titleRequested());
    EXPECT_EQ(mode->contrast()->colour()[3], 1.0f);
    EXPECT_EQ(mode->contrast()->colour()[0], 0.0f);
    EXPECT_EQ(layout(0), "[][14][3]");
    EXPECT_EQ(StandInTitle::built, 1);
    // Channel 1 faded out over the second; channel 0 was never touched.
    EXPECT_EQ(getBgmChannelSet().stopCount(1), 1);
    EXPECT_EQ(getBgmChannelSet().lastStopFade(1), 1.0f);
    EXPECT_FALSE(isBgmPlaying(1));
    EXPECT_EQ(getBgmChannelSet().stopCount(0), 0);
    EXPECT_EQ(soundLines, (std::vector<std::string>{"stopBgm 1 1"}));
    EXPECT_FALSE(mode->dispatchCommand(EventCommand{1}));
    EXPECT_FALSE(mode->acceptsCommand(EventCommand{1}));

    // The title's group runs on top; the game over stays under it, asking for nothing.
    for (int i = 0; i < 30; ++i) runFrame();
    EXPECT_EQ(layout(0), "[][14][3]");
    EXPECT_EQ(StandInTitle::built, 1);
    auto* title = dynamic_cast<StandInTitle*>(manager->topMode(0));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->preUpdates, 30);
}

// The fade to black starts once channel 0 is silent, after 20 s at the latest; channel 0 is left
// as it was.
TEST_F(GameOverTest, TheWaitEndsWhenChannel0StopsOrAfterTwentySeconds) {
    struct Case {
        const char* name;
        bool music;
        int stopAfter;  // the frame after which channel 0 is stopped, 0 never
        int blackOutStep;
    };
    const Case cases[] = {
        {"silent", false, 0, kBlackOutStep},
        {"stops", true, 300, 301},
        {"stopped during the fade in", true, 30, kBlackOutStep},
        {"plays on", true, 0, kWaitStep + kWaitRounds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->requestClearLayer(0);
        manager->processRequests();
        getBgmChannelSet().reset();
        frames = 0;
        if (c.music) getBgmChannelSet().play(0, 150, true);
        GameModeGameOver* mode = openGameOver();
        ASSERT_NE(mode, nullptr);
        int stepFrame = 0;
        while (stepFrame == 0 && frames < 2000) {
            runFrame();
            if (frames == c.stopAfter) stopBgmNow(0);
            if (mode->step() == GameModeGameOver::STEP_FADE_OUT) stepFrame = frames;
            if (c.music && frames < c.stopAfter) {
                ASSERT_TRUE(isBgmPlaying(0)) << frames;
            }
        }
        EXPECT_EQ(stepFrame, c.blackOutStep);
        EXPECT_EQ(getBgmChannelSet().stopCount(0), 0);
        EXPECT_EQ(isBgmPlaying(0), c.music && c.stopAfter == 0);
        EXPECT_EQ(runUntilTitle(frames + 2 * kFramesPerSecond), stepFrame + 2 + kFramesPerSecond);
    }
}

// A player pressing every button and stick all along changes nothing, frame for frame.
TEST_F(GameOverTest, PadInputNeverChangesAnything) {
    std::vector<std::string> traces[2];
    for (int run = 0; run < 2; ++run) {
        manager->requestClearLayer(0);
        manager->processRequests();
        frames = 0;
        setPad(false);
        GameModeGameOver* mode = openGameOver();
        ASSERT_NE(mode, nullptr);
        while (frames < kTitleFrameSilent + 10) {
            if (run == 1) mashPad(frames);
            runFrame();
            float alpha = mode->contrast()->colour()[3];
            std::uint32_t bits = 0;
            std::memcpy(&bits, &alpha, sizeof bits);
            traces[run].push_back(std::to_string(mode->step()) + " " +
                                  std::to_string(mode->contrast()->mode()) + " " +
                                  std::to_string(bits) + " " + layout(0));
        }
    }
    EXPECT_EQ(traces[0], traces[1]);
    EXPECT_EQ(traces[1].back().substr(traces[1].back().find('[')), "[][14][3]");
}

// Once the title is asked for, the game over asks for layer 0's top group to go whenever it runs
// again: with the title's group gone, it pops its own.
TEST_F(GameOverTest, AfterTheTitleRequestItPopsLayerZerosTopGroup) {
    GameModeGameOver* mode = openGameOver();
    ASSERT_NE(mode, nullptr);
    ASSERT_EQ(runUntilTitle(kTitleFrameSilent + 1), kTitleFrameSilent);
    manager->requestPopGroup(0);
    manager->processRequests();
    EXPECT_EQ(layout(0), "[][14]");
    runFrame();
    EXPECT_EQ(layout(0), "[]");
    EXPECT_EQ(StandInTitle::built, 1);
}

// The sample data's layout: it loads over the common styles and runs under the filter.
TEST_F(GameOverTest, TheSampleLayoutLoadsOverTheCommonStyles) {
    for (const char* file : {"Saves/ui/gameover/uil_gameover.xml", "Saves/ui/uis_common.xml",
                             "Data/Win32/ui/sys_white.v9t"}) {
        const vantor::files_test::Bytes bytes =
            z64test::readKnownAnswer(std::filesystem::path("sample-data") / file);
        ASSERT_FALSE(bytes.empty()) << file;
        writeHost(file, bytes);
    }
    vantor::UICommonStyleMgr common;
    ASSERT_TRUE(common.getLibrary()->loadFile("Saves/ui/uis_common.xml"));
    GameModeGameOver* mode = openGameOver();
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(mode->layout(), nullptr);
    vantor::UINode* root = mode->layout()->getRoot();
    ASSERT_NE(root, nullptr);
    // The two images take the common style; the caption is a text of its own size.
    for (const char* path : {"top/base", "top/band"}) {
        vantor::UINode* node = root->findNode(path);
        ASSERT_NE(node, nullptr) << path;
        ASSERT_NE(node->asImage(), nullptr) << path;
        EXPECT_NE(node->asImage()->getStyle(), nullptr) << path;
    }
    vantor::UINode* caption = root->findNode("top/caption");
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(caption->asText(), nullptr);
    ASSERT_NE(caption->asText()->getJText(), nullptr);
    EXPECT_EQ(caption->asText()->getJText()->getFontSize(), 48.0f);
    // It animates and draws under the filter through the manager's frames.
    for (int i = 0; i < kFramesPerSecond; ++i) runFrame();
    EXPECT_EQ(mode->step(), GameModeGameOver::STEP_FADE_IN);
    manager.reset();
}

}  // namespace
}  // namespace screens_test
