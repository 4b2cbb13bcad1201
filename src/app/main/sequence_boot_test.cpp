// The boot sequence at a stepped 1/60 s: the install hand-off, the system data's poll results,
// the two logos' fades and display, skipping, the published state and the 2D shader wait.
#include "app/main/sequence_boot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "app/framework/chara_shader_params.h"
#include "app/framework/framework.h"
#include "app/framework/install_util.h"
#include "app/input/input_test_support.h"
#include "save/image/save_data_hooks.h"
#include "save/image/save_data_manager.h"
#include "scene/shader_list/shader_list.h"
#include "testing/engine_heaps.h"
#include "widgets/screen/ipu.h"

namespace {

constexpr float kBootStep = 1.0f / 60.0f;

// A system file read that is under way: the request succeeds and reports nothing by itself.
class PendingSystemRead : public SaveDataHooks {
public:
    std::int32_t readSystemFile(SaveImagePair&) override { return 0; }
};

class BootSequenceTest : public vantor::testing::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        install = InstallUtil::create();
        ASSERT_NE(install, nullptr);
        // The shader list's step has ended (without files it fails at once) unless a test says
        // otherwise.
        endShaderStep();
        setSaveDataHooks(&hooks);
    }
    void TearDown() override {
        setSaveDataHooks(nullptr);
        vantor::resetCharaShaderParams();
        if (vantor::hasShaderList()) vantor::releaseShaderList();
        InstallUtil::destroy();
        InputTest::TearDown();
    }

    // One frame: the input poll, then the sequence's update; a poll result is scripted while the
    // sequence reads the system data.
    void step(SequenceBoot& boot, std::int32_t pollResult = kSavePollSystemLoaded) {
        frame();
        if (boot.state() == 2 && boot.systemDataLoader() != nullptr)
            boot.systemDataLoader()->scriptNextPoll(pollResult);
        boot.update(kBootStep);
    }

    // Frames spent in each state until the sequence rests in state 9 (at most 2000 frames).
    std::map<std::int32_t, int> framesPerState(SequenceBoot& boot) {
        std::map<std::int32_t, int> frames;
        for (int n = 0; n < 2000 && boot.state() != SequenceBoot::kStateDone; ++n) {
            const std::int32_t state = boot.state();
            ++frames[state];
            step(boot);
        }
        return frames;
    }

    static void endShaderStep() {
        vantor::resetCharaShaderParams();
        EXPECT_FALSE(vantor::loadCharaShaderParams());
        ASSERT_TRUE(vantor::charaShaderParamsEnded());
    }

    // The system image comes from the engine heaps.
    z64test::ScopedEngineHeaps heaps{8u << 20};
    PendingSystemRead hooks;
    vantor::VNFramework framework;
    InstallUtil* install = nullptr;
};

// Within one frame of the nominal time.
void expectSeconds(int frames, float seconds, const char* what) {
    EXPECT_LE(std::fabs(static_cast<float>(frames) * kBootStep - seconds), kBootStep * 1.01f)
        << what << ": " << frames << " frames";
}

TEST_F(BootSequenceTest, StatesRunForTheirTimesAndShowBothLogos) {
    framework.clearColor = 0xFFFFFFFFu;
    EXPECT_EQ(SequenceBoot::publishedState(), -1);
    {
        SequenceBoot boot;
        EXPECT_EQ(framework.clearColor, SequenceBoot::kClearColor);
        EXPECT_EQ(SequenceBoot::publishedState(), 0);

        // State 0 holds until the load step has passed its install wait, then goes at once.
        for (int n = 0; n < 5; ++n) step(boot);
        EXPECT_EQ(boot.state(), 0);
        install->endInstallWait();
        step(boot);
        EXPECT_EQ(boot.state(), 2);
        EXPECT_EQ(SequenceBoot::publishedState(), 2);

        const std::map<std::int32_t, int> frames = framesPerState(boot);
        ASSERT_EQ(boot.state(), SequenceBoot::kStateDone);
        EXPECT_EQ(SequenceBoot::publishedState(), SequenceBoot::kStateDone);
        // The loader is made in the first frame and its next poll answers "applied".
        EXPECT_EQ(frames.at(2), 2);
        EXPECT_FALSE(frames.contains(1));
        expectSeconds(frames.at(3), 0.5f, "first fade-in");
        expectSeconds(frames.at(4), 2.0f, "first display");
        expectSeconds(frames.at(5), 0.5f, "first fade-out");
        expectSeconds(frames.at(6), 0.5f, "second fade-in");
        expectSeconds(frames.at(7), 2.0f, "second display");
        expectSeconds(frames.at(8), 0.5f, "second fade-out");

        ASSERT_NE(boot.picture(1), nullptr);
        ASSERT_NE(boot.picture(2), nullptr);
        EXPECT_EQ(boot.picture(0), nullptr);
        EXPECT_EQ(boot.picture(1)->getPicture(), SequenceBoot::kFirstLogo);
        EXPECT_EQ(boot.picture(2)->getPicture(), SequenceBoot::kSecondLogo);
        for (int slot = 1; slot <= 2; ++slot) {
            EXPECT_EQ(boot.picture(slot)->shaderKind(), 52) << slot;
            EXPECT_EQ(boot.picture(slot)->opacity(), 0.0f) << slot;  // both faded out
        }
        // State 9 stays.
        for (int n = 0; n < 10; ++n) step(boot);
        EXPECT_EQ(boot.state(), SequenceBoot::kStateDone);
    }
    EXPECT_EQ(SequenceBoot::publishedState(), -1);
}

TEST_F(BootSequenceTest, OnlyAppliedCancelledOrFailedSystemDataEndsTheRead) {
    install->endInstallWait();
    struct Case {
        std::int32_t poll;
        bool goesOn;
    };
    const Case cases[] = {
        {kSavePollSystemLoaded, true},   {kSavePollLoadCancelled, true},
        {kSavePollApplyFailed, true},    {kSavePollIdle, false},
        {kSavePollUserLoaded, false},    {kSavePollWritten, false},
        {kSavePollSaveCancelled, false}, {kSaveResultHeaderOrParty, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.poll);
        SequenceBoot boot;
        step(boot);
        step(boot, kSavePollIdle);
        ASSERT_EQ(boot.state(), 2);
        ASSERT_NE(boot.systemDataLoader(), nullptr);
        step(boot, c.poll);
        if (c.goesOn) {
            EXPECT_EQ(boot.state(), 3);
            EXPECT_EQ(boot.systemDataLoader(), nullptr);
            ASSERT_NE(boot.picture(1), nullptr);
            EXPECT_EQ(boot.picture(1)->getPicture(), SequenceBoot::kFirstLogo);
            EXPECT_TRUE(boot.picture(1)->isFading());
        } else {
            EXPECT_EQ(boot.state(), 2);
            EXPECT_NE(boot.systemDataLoader(), nullptr);
            EXPECT_EQ(boot.picture(1), nullptr);
        }
    }
}

TEST_F(BootSequenceTest, ConfirmOrButtonElevenEndsTheDisplayButNotTheFadeIn) {
    install->endInstallWait();
    struct Case {
        const char* what;
        dinput::DWORD key;
    };
    const Case cases[] = {{"confirm", dinput::DIK_SEMICOLON}, {"button 11", dinput::DIK_0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SequenceBoot boot;
        step(boot);
        step(boot, kSavePollIdle);
        step(boot);
        ASSERT_EQ(boot.state(), 3);
        // Pressed during the fade-in: nothing; the display still lasts its 2 s.
        dinput::Hardware::keyDown(keyboard, c.key);
        step(boot);
        dinput::Hardware::keyUp(keyboard, c.key);
        int fadeFrames = 1;
        while (boot.state() == 3 && fadeFrames < 100) {
            step(boot);
            ++fadeFrames;
        }
        ASSERT_EQ(boot.state(), 4);
        int shown = 0;
        while (boot.state() == 4 && shown < 200) {
            step(boot);
            ++shown;
        }
        expectSeconds(shown, 2.0f, "first display after a press during the fade-in");

        // Pressed during the second logo's display: the fade-out starts in that frame.
        while (boot.state() != 7) step(boot);
        for (int n = 0; n < 10; ++n) step(boot);
        ASSERT_EQ(boot.state(), 7);
        dinput::Hardware::keyDown(keyboard, c.key);
        step(boot);
        dinput::Hardware::keyUp(keyboard, c.key);
        EXPECT_EQ(boot.state(), 8);
        EXPECT_TRUE(boot.picture(2)->isFading());
    }
}

TEST_F(BootSequenceTest, TheTwoDShaderWaitEndsWithTheShaderStepOrAnExit) {
    install->endInstallWait();
    vantor::resetCharaShaderParams();
    ASSERT_FALSE(vantor::charaShaderParamsEnded());
    {
        // Asked to exit while the set is not ready: the loader goes, the logos do not come.
        SequenceBoot boot;
        step(boot);
        step(boot, kSavePollIdle);
        framework.exitRequested.store(1);
        step(boot);
        EXPECT_EQ(boot.state(), 2);
        EXPECT_EQ(boot.systemDataLoader(), nullptr);
        EXPECT_EQ(boot.picture(1), nullptr);
        framework.exitRequested.store(0);
    }
    {
        // The shader list's step has ended without the set: the logos show without it.
        SequenceBoot boot;
        step(boot);
        step(boot, kSavePollIdle);
        endShaderStep();
        step(boot);
        EXPECT_EQ(boot.state(), 3);
        EXPECT_NE(boot.picture(1), nullptr);
    }
}

}  // namespace
