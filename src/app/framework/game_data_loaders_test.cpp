// The start-up data loaders' runner with scripted step tables: the two halves, a failing step
// skipping no other step and named with the file its loaders reported, the quit query ending
// both halves, and the pause before every step.
#include "app/framework/game_data_loaders.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/framework/framework.h"
#include "app/framework/framework_test_support.h"
#include "system/files/file_faults.h"
#include "testing/known_answer.h"
#include "testing/platform_hooks.h"

namespace {

using vantor::GameDataStepTable;
using vantor::kGameDataSecondHalf;
using vantor::kGameDataStepCount;

// The script the steps follow, set before a run and only read during it.
struct LoaderScript {
    std::uint32_t failing = 0;  // bit n: step n answers false
    std::int32_t quitAt = -1;   // this step sets the quit flag
    std::int32_t waitAt = -1;   // this step waits (bounded) until the quit flag is set
};

LoaderScript g_loaderScript;
std::atomic<bool> g_loaderQuit{false};
std::atomic<int> g_loaderPauses{0};
// Steps run, per half (each half is written by its own thread only).
std::vector<int> g_loaderRan[2];
// Steps that ran without a pause since the previous step of their thread.
std::atomic<int> g_loaderUnpaused{0};
thread_local bool t_loaderPaused = false;

void loaderCountPause() {
    ++g_loaderPauses;
    t_loaderPaused = true;
}

bool loaderQuitting() { return g_loaderQuit.load(); }

template <int N>
bool loaderScriptedStep() {
    if (!t_loaderPaused) ++g_loaderUnpaused;
    t_loaderPaused = false;
    g_loaderRan[N < kGameDataSecondHalf ? 0 : 1].push_back(N);
    if (N == g_loaderScript.waitAt) {
        z64test::eventually([] { return g_loaderQuit.load(); });
    }
    if (N == g_loaderScript.quitAt) g_loaderQuit = true;
    // A failing odd step's loaders name a file of their own, a failing even step's none; every
    // step that loads leaves a fault note of an optional file behind.
    const bool fails = (g_loaderScript.failing & (1u << N)) != 0;
    if (!fails) {
        vantor::reportFileFault("data table", "ROOT:Saves/optional.xml.e",
                                vantor::FileFault::missing);
    } else if (N % 2 == 1) {
        const std::string path = "ROOT:Saves/step" + std::to_string(N) + ".xml.e";
        vantor::reportFileFault("data table", path.c_str(), vantor::FileFault::notOfFormat);
    }
    return !fails;
}

template <std::size_t... N>
GameDataStepTable loaderFullTable(std::index_sequence<N...>) {
    return {&loaderScriptedStep<static_cast<int>(N)>...};
}

GameDataStepTable loaderFullTable() {
    return loaderFullTable(std::make_index_sequence<kGameDataStepCount>());
}

std::vector<int> loaderRange(int first, int end) {
    std::vector<int> steps;
    for (int n = first; n < end; ++n) steps.push_back(n);
    return steps;
}

class GameDataLoadersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The memory set-up makes the graphics library's system, whose threads run the halves.
        ASSERT_TRUE(framework.initializeMemory({1 << 20, 1 << 20, 1 << 20, 1 << 20, 1 << 20}));
        g_loaderScript = LoaderScript();
        g_loaderQuit = false;
        g_loaderPauses = 0;
        g_loaderUnpaused = 0;
        g_loaderRan[0].clear();
        g_loaderRan[1].clear();
        hooks.pause = &loaderCountPause;
        hooks.quitting = &loaderQuitting;
    }
    void TearDown() override {
        vantor::setGameDataPause(nullptr);
        framework.finalizeMemory();
    }

    z64test::InstantSleep sleep;
    vantor::VNFramework framework;
    vantor::GameDataRunHooks hooks;
};

TEST_F(GameDataLoadersTest, EachHalfRunsItsStepsInOrderEachAfterAPause) {
    EXPECT_TRUE(vantor::runGameDataSteps(loaderFullTable(), hooks));
    EXPECT_EQ(g_loaderRan[0], loaderRange(0, 12));
    EXPECT_EQ(g_loaderRan[1], loaderRange(12, 25));
    EXPECT_EQ(g_loaderPauses.load(), 25);
    EXPECT_EQ(g_loaderUnpaused.load(), 0);
}

TEST_F(GameDataLoadersTest, AbsentStepsAreSkippedWithoutAPause) {
    GameDataStepTable steps{};
    steps[3] = &loaderScriptedStep<3>;
    steps[20] = &loaderScriptedStep<20>;
    EXPECT_TRUE(vantor::runGameDataSteps(steps, hooks));
    EXPECT_EQ(g_loaderRan[0], std::vector<int>{3});
    EXPECT_EQ(g_loaderRan[1], std::vector<int>{20});
    EXPECT_EQ(g_loaderPauses.load(), 2);
}

TEST_F(GameDataLoadersTest, AFailedStepSkipsNoOtherStepAndIsNamedWithItsFile) {
    struct Case {
        std::uint32_t failing;
        std::vector<std::string> lines;  // the steps' lines, in index order within each half
    };
    const std::string tail = "; its tables are not loaded\n";
    // Odd steps name their file; an even one reported nothing itself (the note the step before
    // it left does not count).
    const Case cases[] = {
        {0, {}},
        {1u << 0, {"z64: start-up data step 0 failed" + tail}},
        {1u << 3, {"z64: start-up data step 3 failed on ROOT:Saves/step3.xml.e" + tail}},
        {1u << 11, {"z64: start-up data step 11 failed on ROOT:Saves/step11.xml.e" + tail}},
        {1u << 12, {"z64: start-up data step 12 failed" + tail}},
        {(1u << 5) | (1u << 6) | (1u << 21),
         {"z64: start-up data step 5 failed on ROOT:Saves/step5.xml.e" + tail,
          "z64: start-up data step 6 failed" + tail,
          "z64: start-up data step 21 failed on ROOT:Saves/step21.xml.e" + tail}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        g_loaderScript.failing = c.failing;
        g_loaderRan[0].clear();
        g_loaderRan[1].clear();
        vantor::framework_test::DebugCapture capture;
        EXPECT_TRUE(vantor::runGameDataSteps(loaderFullTable(), hooks));
        EXPECT_EQ(g_loaderRan[0], loaderRange(0, 12));
        EXPECT_EQ(g_loaderRan[1], loaderRange(12, 25));
        const std::string output = capture.take();
        std::size_t from = 0;
        for (const std::string& line : c.lines) {
            const std::size_t at = output.find(line);
            EXPECT_NE(at, std::string::npos) << line << output;
            if (at != std::string::npos && line.find("step 21") == std::string::npos) {
                EXPECT_GE(at, from) << line << output;
                from = at;
            }
        }
        std::size_t steps = 0;
        for (std::size_t at = output.find("start-up data step"); at != std::string::npos;
             at = output.find("start-up data step", at + 1))
            ++steps;
        EXPECT_EQ(steps, c.lines.size()) << output;
    }
}

TEST_F(GameDataLoadersTest, TheQuitFlagStopsBothHalvesBeforeTheirNextStep) {
    // Step 0 quits while step 12 is under way: neither half runs another step.
    g_loaderScript.quitAt = 0;
    g_loaderScript.waitAt = 12;
    EXPECT_TRUE(vantor::runGameDataSteps(loaderFullTable(), hooks));
    EXPECT_EQ(g_loaderRan[0], std::vector<int>{0});
    EXPECT_LE(g_loaderRan[1].size(), 1u);
    if (!g_loaderRan[1].empty()) {
        EXPECT_EQ(g_loaderRan[1][0], 12);
    }

    // Set before the run: no step and no pause.
    g_loaderRan[0].clear();
    g_loaderRan[1].clear();
    g_loaderPauses = 0;
    g_loaderScript = LoaderScript();
    EXPECT_TRUE(vantor::runGameDataSteps(loaderFullTable(), hooks));
    EXPECT_TRUE(g_loaderRan[0].empty());
    EXPECT_TRUE(g_loaderRan[1].empty());
    EXPECT_EQ(g_loaderPauses.load(), 0);
}

TEST_F(GameDataLoadersTest, WithoutHooksTheFrameworkQuitFlagAndTenMillisecondPausesHold) {
    GameDataStepTable steps{};
    steps[1] = &loaderScriptedStep<1>;
    steps[2] = &loaderScriptedStep<2>;
    steps[14] = &loaderScriptedStep<14>;
    // The step's own pause check does not apply here: the default pause is the sleep.
    EXPECT_TRUE(vantor::runGameDataSteps(steps, vantor::GameDataRunHooks()));
    EXPECT_EQ(g_loaderRan[0], (std::vector<int>{1, 2}));
    EXPECT_EQ(g_loaderRan[1], std::vector<int>{14});
    // Three pauses and the runner's own 10 ms.
    EXPECT_EQ(sleep.totalMilliseconds(), 40u);

    g_loaderRan[0].clear();
    g_loaderRan[1].clear();
    framework.exitRequested = 1;
    EXPECT_TRUE(vantor::gameDataExitRequested());
    EXPECT_TRUE(vantor::runGameDataSteps(steps, vantor::GameDataRunHooks()));
    EXPECT_TRUE(g_loaderRan[0].empty());
    EXPECT_TRUE(g_loaderRan[1].empty());
    framework.exitRequested = 0;
}

}  // namespace
