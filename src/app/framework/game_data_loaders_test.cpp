// The start-up data loaders' runner with scripted step tables: the two halves, a failing step
// ending only its own half, the quit query ending both, and the pause before every step.
#include "app/framework/game_data_loaders.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/framework/framework.h"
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
    return (g_loaderScript.failing & (1u << N)) == 0;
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

TEST_F(GameDataLoadersTest, AFailedStepEndsOnlyItsOwnHalf) {
    struct Case {
        std::uint32_t failing;
        std::vector<int> first;
        std::vector<int> second;
    };
    const Case cases[] = {
        {1u << 0, {0}, loaderRange(12, 25)},
        {1u << 3, loaderRange(0, 4), loaderRange(12, 25)},
        {1u << 11, loaderRange(0, 12), loaderRange(12, 25)},
        {1u << 12, loaderRange(0, 12), {12}},
        {(1u << 5) | (1u << 20), loaderRange(0, 6), loaderRange(12, 21)},
    };
    for (const Case& c : cases) {
        g_loaderScript.failing = c.failing;
        g_loaderRan[0].clear();
        g_loaderRan[1].clear();
        EXPECT_TRUE(vantor::runGameDataSteps(loaderFullTable(), hooks)) << c.failing;
        EXPECT_EQ(g_loaderRan[0], c.first) << c.failing;
        EXPECT_EQ(g_loaderRan[1], c.second) << c.failing;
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
