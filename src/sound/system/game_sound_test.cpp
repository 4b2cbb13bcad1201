// The game's sound front: it starts once, and a failing set-up leaves it startable.
#include "sound/system/game_sound.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The set-up numbers in the order the hook received them. This and the value below live at
// namespace scope because the hook is a plain function pointer and cannot carry state of its own.
std::vector<int> g_gameSoundSetups;
// -1 matches neither set-up number, so both succeed.
int g_gameSoundFailing = -1;

// Records before answering, so a refused set-up is listed as well.
bool recordGameSoundSetup(int setup) {
    g_gameSoundSetups.push_back(setup);
    return setup != g_gameSoundFailing;
}

class GameSoundTest : public ::testing::Test {
protected:
    // The started flag and the hook are process-wide and would otherwise carry over from an
    // earlier test.
    void SetUp() override {
        vantor::resetGameSoundForTest();
        g_gameSoundSetups.clear();
        g_gameSoundFailing = -1;
        vantor::setGameSoundSetupHook(&recordGameSoundSetup);
    }
    void TearDown() override {
        vantor::setGameSoundSetupHook(nullptr);
        vantor::resetGameSoundForTest();
    }
};

TEST_F(GameSoundTest, StartsOnceWithBothSetupsInOrder) {
    EXPECT_FALSE(vantor::isGameSoundStarted());
    EXPECT_TRUE(vantor::startGameSound());
    EXPECT_TRUE(vantor::isGameSoundStarted());
    EXPECT_EQ(g_gameSoundSetups, (std::vector<int>{0, 1}));
    // Already started: false, and nothing is set up again.
    EXPECT_FALSE(vantor::startGameSound());
    EXPECT_TRUE(vantor::isGameSoundStarted());
    EXPECT_EQ(g_gameSoundSetups, (std::vector<int>{0, 1}));
}

TEST_F(GameSoundTest, AFailingSetupLeavesItUnstartedAndStartableAgain) {
    struct Case {
        int failing;
        std::vector<int> tried;
    };
    // A failing set-up 0 stops the start before set-up 1 is tried.
    const Case cases[] = {{0, {0}}, {1, {0, 1}}};
    for (const Case& c : cases) {
        vantor::resetGameSoundForTest();
        g_gameSoundSetups.clear();
        g_gameSoundFailing = c.failing;
        EXPECT_FALSE(vantor::startGameSound()) << "set-up " << c.failing << " failing";
        EXPECT_FALSE(vantor::isGameSoundStarted());
        EXPECT_EQ(g_gameSoundSetups, c.tried);
        // No reset before the retry: it succeeds only if the failed start left the flag clear.
        g_gameSoundFailing = -1;
        EXPECT_TRUE(vantor::startGameSound());
        EXPECT_TRUE(vantor::isGameSoundStarted());
    }
}

}  // namespace
