// Whole runs on a copy of sample-data/ with the stepped clock: the boot reads the system data,
// shows both logos and hands over to the title sequence once the loaders are done; quitting during
// the logos ends the load step early and pushes no title.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "app/entry/entry.h"
#include "app/entry/sample_data_run_test_support.h"
#include "app/framework/sequence.h"
#include "app/main/sequence_boot.h"
#include "app/main/sequence_game_mode.h"
#include "app/main/tolm_app.h"
#include "testing/scoped_env.h"

namespace {

using vantor::framework_test::SampleDataRun;

constexpr unsigned long kTitleRunMaxFrames = 100000;

std::atomic<int> g_lastLoadStepRun{0};
std::atomic<bool> g_holdBeforeStep19{false};

// Notes the load steps; optionally holds the load step before step 19 until the game quits.
void titleRunStepHook(TolmApp& app, TolmApp::Phase phase, int step) {
    if (phase != TolmApp::Phase::load) return;
    if (step == 19 && g_holdBeforeStep19.load()) {
        while (app.exitRequested.load() == 0) std::this_thread::yield();
    }
    if (app.exitRequested.load() == 0) g_lastLoadStepRun.store(step);
}

class TitleRunApp : public TolmApp {
public:
    int onLateUpdate(float frameTime) override {
        const int result = TolmApp::onLateUpdate(frameTime);
        ++frames;
        const std::int32_t state = SequenceBoot::publishedState();
        if (state > highestBootState) highestBootState = state;
        const char* screen = currentGameModeTypeName();
        if (screen != nullptr && std::strcmp(screen, "GAME_MODE_TYPE_INFO_TITLE") == 0) {
            if (titleFrame == 0) titleFrame = frames;
            title = dynamic_cast<SequenceTitle*>(getSequenceManager()->top()) != nullptr;
        }
        if (quitDuringLogos && state == 4) vantor::requestExit();
        if ((titleFrame != 0 && frames >= titleFrame + 10) || frames >= kTitleRunMaxFrames)
            vantor::requestExit();
        // The boot rests in its last state until the effects are registered: give the loading
        // thread the processor meanwhile.
        if (state == SequenceBoot::kStateDone) std::this_thread::yield();
        return result;
    }

    bool quitDuringLogos = false;
    unsigned long frames = 0;
    unsigned long titleFrame = 0;
    std::int32_t highestBootState = -1;
    bool title = false;
};

class TolmAppTitleRun : public SampleDataRun {
protected:
    void SetUp() override {
        SampleDataRun::SetUp();
        g_lastLoadStepRun = 0;
        g_holdBeforeStep19 = false;
        TolmApp::setStepHook(&titleRunStepHook);
    }
    void TearDown() override {
        TolmApp::setStepHook(nullptr);
        SampleDataRun::TearDown();
    }

    // The game window's pump steps the clock by 1/60 s a pass.
    z64test::ScopedEnv steppedClock{"Z64_STEPPED_CLOCK", std::string("1")};
};

TEST_F(TolmAppTitleRun, TheBootShowsBothLogosAndHandsOverToTheTitle) {
    TitleRunApp app;
    EXPECT_EQ(run(app), 0);
    EXPECT_NE(app.titleFrame, 0u) << "no title after " << app.frames << " frames";
    EXPECT_TRUE(app.title);
    EXPECT_TRUE(app.isTitleEntered());
    // Both logos ran their course: 6 s of stepped frames at the least.
    EXPECT_EQ(app.highestBootState, SequenceBoot::kStateDone);
    EXPECT_GE(app.titleFrame, 360u);
    EXPECT_EQ(g_lastLoadStepRun.load(), TolmApp::kLoadSteps);
    EXPECT_EQ(SequenceBoot::publishedState(), -1);
}

TEST_F(TolmAppTitleRun, QuittingDuringTheLogosEndsTheLoadStepAndPushesNoTitle) {
    g_holdBeforeStep19 = true;
    TitleRunApp app;
    app.quitDuringLogos = true;
    EXPECT_EQ(run(app), 0);
    EXPECT_EQ(app.highestBootState, 4);
    EXPECT_EQ(app.titleFrame, 0u);
    EXPECT_FALSE(app.isTitleEntered());
    // The load step ended where the quit found it (held before step 19 at the latest): steps 19
    // to 21 never ran; the framework still waited for the step to report loaded.
    EXPECT_GE(g_lastLoadStepRun.load(), 1);
    EXPECT_LE(g_lastLoadStepRun.load(), TolmApp::kBootWaitStep);
    EXPECT_EQ(app.currentLoadStep(), TolmApp::kLoadSteps + 1);
    EXPECT_EQ(processFlags().finished.load(), 1);
}

}  // namespace
