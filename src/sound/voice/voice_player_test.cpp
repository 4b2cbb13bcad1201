// The voice folders switch only when the language option changes between zero and not zero.
#include "sound/voice/voice_player.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(VoicePlayerTest, TheFoldersSwitchOnlyWhenTheLanguageChanges) {
    const std::int32_t before = voiceLanguage();
    setVoiceLanguage(0);
    const std::int32_t switches = voiceFolderSwitchCount();
    EXPECT_EQ(std::string(voiceFolderRoot()), "Sound/Voice");

    setVoiceLanguage(0);
    EXPECT_EQ(voiceFolderSwitchCount(), switches);
    setVoiceLanguage(5);  // any value but 0 is the second language
    EXPECT_EQ(voiceLanguage(), 1);
    EXPECT_EQ(std::string(voiceFolderRoot()), "Sound/EnglishVoice");
    EXPECT_EQ(voiceFolderSwitchCount(), switches + 1);
    setVoiceLanguage(1);
    EXPECT_EQ(voiceFolderSwitchCount(), switches + 1);
    setVoiceLanguage(0);
    EXPECT_EQ(voiceFolderSwitchCount(), switches + 2);

    setVoiceLanguage(before);
}

}  // namespace
