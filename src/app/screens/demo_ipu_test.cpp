// The picture show through a real manager: picture 2, the cross-fade to 190 held for 5 s and
// while channel 0 plays, back to 2, then its layer cleared for a new title with the options at
// their defaults; the music faded out when it opens; the pad ignored. And the manager's side: a
// mode that clears its own layer and asks for a mode there is not touched after the clear.
#include "app/screens/demo_ipu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/modes/game_mode_test_support.h"
#include "app/screens/screen_mode_test_support.h"
#include "save/options/system_options.h"
#include "widgets/screen/ipu.h"
#include "widgets/screen/ipu_manager.h"

namespace screens_test {
namespace {

// The newest picture on the show's layer; -1 when the layer is empty.
std::int32_t demoIpuPicture(const GameModeDemoIpu* mode) {
    const Ipu* newest = mode->pictures()->back();
    return newest != nullptr ? newest->getPicture() : -1;
}

// Frame 1 shows picture 2 and moves on; frame 2 starts the cross-fade to 190; the hold's timer
// (read before it runs down) is below 0 on its 322nd round, at frame 323; frame 324 fades back
// to 2 over 64 frames, and frame 388 clears the layer for the title.
constexpr int kShowFrom = 2;
constexpr int kBackStep = kShowFrom + 5 * kFramesPerSecond + 1;
constexpr int kTitleFrame = kBackStep + 1 + kFramesPerSecond;

using Changes = std::vector<std::pair<int, int>>;

class DemoIpuTest : public ScreenModeTest {
protected:
    void SetUp() override {
        ScreenModeTest::SetUp();
        savedOptions = systemOptionValues();
    }
    void TearDown() override {
        systemOptionValues() = savedOptions;
        ScreenModeTest::TearDown();
    }

    GameModeDemoIpu* openShow() {
        auto* mode = dynamic_cast<GameModeDemoIpu*>(open(GAME_MODE_TYPE_INFO_DEMO_IPU));
        EXPECT_NE(mode, nullptr);
        return mode;
    }
    bool showRuns() const {
        return manager->findModeInAllGroups(GAME_MODE_TYPE_INFO_DEMO_IPU, 2) != nullptr;
    }

    SystemOptionValues savedOptions;
};

TEST_F(DemoIpuTest, ShowsTwoThen190ThenTwoAndEndsInANewTitleWithDefaultOptions) {
    getBgmChannelSet().play(0, 150, true);
    getBgmChannelSet().play(1, 20, true);
    setOptionValue(kOptionDifficulty, 3);
    setOptionValue(kOptionVoiceLanguage, 0);
    setMusicVolumeOption(10);
    GameModeDemoIpu* mode = openShow();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->getLayer(), 0);
    // Channel 1, then channel 0, each over a second.
    EXPECT_EQ(soundLines, (std::vector<std::string>{"stopBgm 1 1", "stopBgm 1 0"}));
    EXPECT_EQ(mode->step(), GameModeDemoIpu::STEP_FIRST);

    Changes pictures, steps;
    int picture = -1, step = mode->step();
    while (frames < kTitleFrame - 1) {
        runFrame();
        ASSERT_NE(mode->pictures(), nullptr);
        if (demoIpuPicture(mode) != picture)
            pictures.emplace_back(frames, picture = demoIpuPicture(mode));
        if (mode->step() != step) steps.emplace_back(frames, step = mode->step());
        if (frames == kFramesPerSecond) {
            EXPECT_FALSE(isBgmPlaying(0) || isBgmPlaying(1));
        }
        ASSERT_TRUE(showRuns()) << frames;
    }
    EXPECT_EQ(pictures, (Changes{{1, 2}, {kShowFrom, 190}, {kBackStep + 1, 2}}));
    EXPECT_EQ(steps, (Changes{{1, 1}, {kBackStep, 2}}));
    EXPECT_GE(kBackStep + 1 - kShowFrom, 5 * kFramesPerSecond);
    EXPECT_EQ(getOptionValue(kOptionDifficulty), 3);

    // Once the cross-fade back is over: the layer holds the new title alone.
    runFrame();
    EXPECT_FALSE(showRuns());
    EXPECT_EQ(layout(0), "[][3]");
    EXPECT_EQ(StandInTitle::built, 1);
    const SystemOptionValues defaults;
    for (std::int32_t i : {kOptionMusicVolume, kOptionDifficulty, kOptionVoiceLanguage})
        EXPECT_EQ(getOptionValue(i), defaults.values[i]) << i;
    EXPECT_EQ(getBgmChannelSet().stopCount(0), 1);
    EXPECT_EQ(getBgmChannelSet().stopCount(1), 1);
    for (int i = 0; i < 10; ++i) runFrame();
    EXPECT_EQ(layout(0), "[][3]");
    EXPECT_EQ(StandInTitle::built, 1);
}

// Picture 190 stays while channel 0 plays, however long; the 5 s count when it stops earlier.
TEST_F(DemoIpuTest, Picture190IsHeldWhileChannel0Plays) {
    struct Case {
        const char* name;
        int musicAfter;  // channel 0 starts after this frame, 0 never
        int stopAfter;   // and stops after this one
        int backStep;
    };
    const Case cases[] = {
        {"no music", 0, 0, kBackStep},
        {"music ends early", 100, 200, kBackStep},
        {"music ends late", 100, 999, 1000},
        {"music ends just after the hold", 100, kBackStep, kBackStep + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->requestClearLayer(0);
        manager->processRequests();
        getBgmChannelSet().reset();
        frames = 0;
        GameModeDemoIpu* mode = openShow();
        ASSERT_NE(mode, nullptr);
        int backStep = 0;
        while (backStep == 0 && frames < 1500) {
            runFrame();
            if (frames == c.musicAfter) getBgmChannelSet().play(0, 150, true);
            if (frames == c.stopAfter) stopBgmNow(0);
            if (mode->step() == GameModeDemoIpu::STEP_BACK) backStep = frames;
            if (backStep == 0 && frames >= kShowFrom) {
                ASSERT_EQ(demoIpuPicture(mode), 190) << frames;
            }
        }
        EXPECT_EQ(backStep, c.backStep);
        for (int i = 0; i <= kFramesPerSecond; ++i) runFrame();
        EXPECT_FALSE(showRuns());
        EXPECT_EQ(layout(0), "[][3]");
    }
}

// A player pressing every button and stick all along changes nothing, frame for frame.
TEST_F(DemoIpuTest, PadInputChangesNothing) {
    std::vector<std::string> traces[2];
    for (int run = 0; run < 2; ++run) {
        manager->requestClearLayer(0);
        manager->processRequests();
        frames = 0;
        setPad(false);
        GameModeDemoIpu* mode = openShow();
        ASSERT_NE(mode, nullptr);
        while (frames < kTitleFrame + 5) {
            if (run == 1) mashPad(frames);
            runFrame();
            std::string line = layout(0);
            if (showRuns()) {
                line += " " + std::to_string(mode->step()) + " " +
                        std::to_string(demoIpuPicture(mode)) + " " +
                        std::to_string(mode->pictures()->isAnyFading());
            }
            traces[run].push_back(line);
        }
    }
    EXPECT_EQ(traces[0], traces[1]);
    EXPECT_EQ(traces[1].back(), "[][3]");
}

}  // namespace
}  // namespace screens_test

namespace modes_test {
namespace {

// A mode that clears its own layer and asks for a mode there in one postUpdate, asking for a
// repeat as well: after its destructor the manager calls nothing more on it.
class SelfClearingMode : public ManagerTest {};

TEST_F(SelfClearingMode, IsNotTouchedAfterTheClear) {
    add(0, 5, 1);
    add(0, 6, 2, false);
    TestMode* self = mode(2);
    ASSERT_NE(self, nullptr);
    self->onPost = [](TestMode& m) {
        m.requestClearLayer(m.getLayer());
        m.requestAdd(m.getLayer(), request(3, 3));
        m.setRepeat(true);
        m.onPost = nullptr;
    };
    log.take();
    EXPECT_TRUE(manager->update(0.01f));
    const Calls calls = log.take();
    for (const std::string tag : {"m1.", "m2."}) {
        const auto dtor = std::find(calls.begin(), calls.end(), tag + "dtor");
        ASSERT_NE(dtor, calls.end()) << tag;
        for (auto it = dtor + 1; it != calls.end(); ++it) EXPECT_NE(it->rfind(tag, 0), 0u) << *it;
    }
    EXPECT_EQ(layout(0), "[][m3]");
    EXPECT_EQ(mode(1), nullptr);
    manager->draw();
}

}  // namespace
}  // namespace modes_test
