// The battle voices' slots.
#include "battle/btl_voice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/calls/sound_calls.h"

namespace btl_voice_test {
namespace {

// Records the sound calls as text through a hook and compares them with the slots worked out from
// the counter's starting value.
std::vector<std::string>& lines() {
    static std::vector<std::string> kept;
    return kept;
}

void keep(const char* line) {
    if (lines().size() < 64) lines().emplace_back(line);
}

TEST(BtlVoice, VoicesTakeTheThreeSlotsInTurnAndANegativeNumberPlaysNothing) {
    lines().clear();
    setSoundCallHook(&keep);
    // The counter lives as long as the process, so its start is read, not taken as 0. From 2 the
    // four voices take slots 2, 0, 1, 2.
    const std::int32_t first = battleVoiceSlot();
    EXPECT_EQ(playBattleVoice(-1), -1);
    EXPECT_EQ(battleVoiceSlot(), first) << "a negative number leaves the slot";
    std::vector<std::string> expected;
    for (std::int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(playBattleVoice(12000 + i), 12000 + i);
        expected.push_back("playVoice " + std::to_string(12000 + i) + " " +
                           std::to_string((first + i) % 3));
    }
    setSoundCallHook(nullptr);
    EXPECT_EQ(lines(), expected);
}

}  // namespace
}  // namespace btl_voice_test
