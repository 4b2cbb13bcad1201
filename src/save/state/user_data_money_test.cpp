// The money rules: clamps, the store achievement above 99999, the money sound and the money
// achievement event, and the entry of the current player character.
#include "save/state/user_data_money.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "save/achievement/achievement_bridge.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/event_state.h"
#include "sound/calls/sound_calls.h"
#include "sound/se/sound_effect_player.h"
#include "testing/sound/sound_session.h"

namespace {

// The money sound plays on the engine's sound-effect player over the audio stand-in.
class MoneyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sound.ok());
        clear();
    }
    void TearDown() override {
        clear();
        setEventFlagSilently(kEventFlagCharaMaster, 0);
    }
    static void clear() {
        resetMoney();
        setEventFlagSilently(kEventFlagCharaMaster, 0);
        AchievementBridge::clearUnlocked();
        AchievementManager::instance().clearEvents();
        // Every voice free and a new frame, so that the next play is not refused.
        z64test::SoundSession::freeVoices();
    }
    // A voice plays the money sound's cue (index 81 of the third bank).
    static bool soundPlayed() {
        SoundEffectPlayer& player = getSoundEffectPlayer();
        for (int v = 0; v < SoundEffectPlayer::kVoices; ++v) {
            const vantor::VNSoundBuffer* voice = player.getVoice(v);
            if (voice->state() == vantor::VNSoundBuffer::STATE_PLAYING && voice->bank() == 2 &&
                voice->index() == kMoneySound - 256) {
                return true;
            }
        }
        return false;
    }
    z64test::SoundSession sound{96};
};

TEST_F(MoneyTest, AddMoneyClampsAndUnlocksAboveTheThreshold) {
    struct Case {
        std::int32_t start;
        std::int32_t delta;
        std::int32_t result;
        bool achievement;
    };
    const Case cases[] = {
        {999800, 500, 999999, true},  // past the cap
        {300, -1000, 0, false},       // below zero
        {99990, 50, 100040, true},    // across 99999
        {99000, 999, 99999, false},   // exactly 99999 is not above it
        {500000, -600000, 0, false},
        {999998, 1, 999999, true},        // not below cap - delta: the cap
        {0, 2147483647, 999999, true},    // no overflow on a huge gain
        {10, -2147483647 - 1, 0, false},  // nor on a huge loss
        {200, 0, 200, false},
    };
    for (const Case& c : cases) {
        clear();
        setMoneyBoth(c.start, 0);
        addMoney(c.delta, false);
        EXPECT_EQ(getMoney(), c.result) << c.start << " + " << c.delta;
        EXPECT_EQ(AchievementBridge::isUnlocked(kMoneyAchievement), c.achievement)
            << c.start << " + " << c.delta;
        EXPECT_EQ(AchievementManager::instance().dispatchedCount(), c.delta != 0 ? 1 : 0);
        EXPECT_FALSE(soundPlayed());
    }
}

TEST_F(MoneyTest, TheSoundFlagPlaysTheMoneySoundAndEveryChangeIsReported) {
    setMoneyBoth(99990, 0);
    addMoney(50, true);
    EXPECT_EQ(getMoney(), 100040);
    EXPECT_TRUE(AchievementBridge::isUnlocked(kMoneyAchievement));
    EXPECT_TRUE(soundPlayed());
    EXPECT_EQ(AchievementManager::instance().lastEvent().kind, AchievementEvent::kMoneyChanged);

    // The sound plays even for a zero change, which reports nothing.
    clear();
    addMoney(0, true);
    EXPECT_TRUE(soundPlayed());
    EXPECT_EQ(AchievementManager::instance().dispatchedCount(), 0);
}

TEST_F(MoneyTest, SetMoneyClampsAndReportsOnlyAChange) {
    setMoney(2000000);
    EXPECT_EQ(getMoney(), 999999);
    setMoney(999999);  // equals the old entry: no report
    setMoney(-5);
    EXPECT_EQ(getMoney(), 0);
    setMoney(0);
    EXPECT_EQ(AchievementManager::instance().dispatchedCount(), 2);
    setMoney(1234);
    EXPECT_EQ(getMoney(), 1234);
    EXPECT_EQ(AchievementManager::instance().dispatchedCount(), 3);
    EXPECT_TRUE(AchievementBridge::unlocked().empty());
}

TEST_F(MoneyTest, TheCurrentEntryIsThePlayerCharactersAndANewGameHas200) {
    EXPECT_EQ(getMoney(), 200);
    EXPECT_EQ(getMoneyEntry(1), 0);
    EXPECT_EQ(getMoneyCap(), 999999);
    setEventFlagSilently(kEventFlagCharaMaster, 1);
    addMoney(70, false);
    EXPECT_EQ(getMoneyEntry(1), 70);
    EXPECT_EQ(getMoneyEntry(0), 200);
    // Any other index reads and changes entry 0.
    setEventFlagSilently(kEventFlagCharaMaster, 5);
    addMoney(-50, false);
    EXPECT_EQ(getMoneyEntry(0), 150);
    EXPECT_EQ(getMoneyEntry(2), 0);
    EXPECT_EQ(getMoneyEntry(-1), 0);
}

}  // namespace
