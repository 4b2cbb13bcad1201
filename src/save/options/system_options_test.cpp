// The options: the exact "option" block, reading short and missing values, the volumes applied
// by the defaults, the setters and a read, "Default Settings", the input switch byte, and the
// preparation at start-up.
#include "save/options/system_options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "app/memory/byte_buffer.h"
#include "save/image/save_image.h"
#include "save/image/user_data_base.h"
#include "save/image/user_data_kinds.h"
#include "save/options/system_option_holder.h"
#include "sound/bgm/bgm_channel_set.h"
#include "sound/calls/sound_calls.h"
#include "sound/se/sound_effect_player.h"
#include "sound/voice/voice_player_object.h"
#include "testing/engine_heaps.h"

namespace {

// The music channels' master level: the same on channels 0 and 1 (NaN when they differ).
float optTestMusicLevel() {
    const float level = getBgmChannelSet().channel(0)->masterLevel;
    return getBgmChannelSet().channel(1)->masterLevel == level ? level : std::nanf("");
}
float optTestChannel2Level() { return getBgmChannelSet().channel(2)->masterLevel; }

// Every sound object at a volume no option gives.
void optTestSilenceSound() {
    getBgmChannelSet().setMasterLevel(-1.0f);
    getSoundEffectPlayer().setEnvironmentMasterLevel(-1.0f);
    getSoundEffectPlayer().setMasterVolume(-1.0f);
    getVoicePlayer().setMasterVolume(-1.0f);
}

// An "option" block written by hand around the given "saveData" bytes (none: no sub-block).
class OptTestHandBlock : public UserDataBase {
public:
    const char* keyName() const override { return "option"; }
    void write() override {
        if (!hasSaveData) return;
        beginBlock("saveData");
        const auto n = static_cast<std::uint32_t>(stored.size());
        writeRaw(&n, 4, 4);
        writeRaw(stored.data(), n, 1);
        endBlock();
    }
    bool read() override { return true; }
    bool hasSaveData = true;
    std::vector<std::uint8_t> stored;
};

class SystemOptionsTest : public ::testing::Test {
protected:
    SystemOptionsTest() {
        savedLanguage = currentVoiceLanguage();
        ensureSystemOptionDefaults();  // so that no kind built here resets the record
        setSystemOptionDefaults();
    }
    ~SystemOptionsTest() override {
        setSystemOptionDefaults();
        setVoiceLanguage(savedLanguage);
    }

    std::vector<std::uint8_t> writeOptionBlock() {
        SystemDataOption kind;
        EXPECT_TRUE(beginSaveImage(image, kSystemImageSize));
        EXPECT_TRUE(writeKindBlock(kind, image));
        return {image.getData() + 32, image.getData() + image.getLength()};
    }
    void readHandBlock(const OptTestHandBlock& hand) {
        OptTestHandBlock writer = hand;
        ASSERT_TRUE(beginSaveImage(image, kSystemImageSize));
        ASSERT_TRUE(writeKindBlock(writer, image));
        SystemDataOption kind;
        EXPECT_EQ(readKindBlock(kind, image), KindReadResult::read);
    }

    z64test::ScopedEngineHeaps heaps{8u << 20};
    ByteBuffer image;
    std::int32_t savedLanguage = 0;
};

TEST_F(SystemOptionsTest, AFreshRecordWritesTheExact56ByteBlock) {
    const std::vector<std::uint8_t> expected = {
        0x38, 0,    0,    0,    'o', 'p',  't', 'i',  'o', 'n',  0,  // the block
        0x2D, 0,    0,    0,    's', 'a',  'v', 'e',  'D', 'a',  't', 'a',  0, 0,
        0,    0,    0x1C,  // "saveData"
        0,    0x3C, 0,    0x32, 0,   0x32, 0,   0x3C, 0,   0x64, 0,   0x64, 0, 0x01,
        0,    0x01, 0,    0x46, 0,   0x01, 0,   0,    0,   0,    0,   0,    0, 0};
    EXPECT_EQ(writeOptionBlock(), expected);
    // Writing applies the voice language.
    EXPECT_EQ(currentVoiceLanguage(), 1);
}

TEST_F(SystemOptionsTest, CameraDirectionsAreTwoHalvesLowFirst) {
    setCameraVerticalOption(1);
    setCameraHorizontalOption(0x00020003);
    const std::vector<std::uint8_t> block = writeOptionBlock();
    ASSERT_EQ(block.size(), 56u);
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 48, block.begin() + 52),
              (std::vector<std::uint8_t>{0, 1, 0, 0}));
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 52, block.end()),
              (std::vector<std::uint8_t>{0, 3, 0, 2}));
    EXPECT_EQ(getCameraVerticalOption(), 1);
    EXPECT_EQ(getCameraHorizontalOption(), 0x00020003);
}

TEST_F(SystemOptionsTest, AReadTakesTheStoredValuesAndAppliesThem) {
    struct Case {
        const char* name;
        bool hasSaveData;
        std::vector<std::uint8_t> stored;
        std::vector<std::int16_t> want;
    };
    const std::vector<std::uint8_t> values24 = {0, 10, 0, 20, 0, 30, 0, 40, 0, 90, 0, 80,
                                                0, 2,  0, 0,  0, 15, 0, 0,  0, 1,  0, 0};
    std::vector<std::uint8_t> values30 = values24;
    for (std::uint8_t b : {0, 5, 0, 6, 0x7F, 0x7F}) values30.push_back(b);
    const Case cases[] = {
        {"24 bytes: the last two values zeroed",
         true,
         values24,
         {10, 20, 30, 40, 90, 80, 2, 0, 15, 0, 1, 0, 0, 0}},
        {"30 bytes: cut", true, values30, {10, 20, 30, 40, 90, 80, 2, 0, 15, 0, 1, 0, 5, 6}},
        {"no saveData: unchanged", false, {}, {60, 50, 50, 60, 100, 100, 1, 1, 70, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSystemOptionDefaults();
        setVoiceLanguage(1);
        optTestSilenceSound();
        OptTestHandBlock hand;
        hand.hasSaveData = c.hasSaveData;
        hand.stored = c.stored;
        readHandBlock(hand);
        const SystemOptionValues& v = systemOptionValues();
        EXPECT_EQ(std::vector<std::int16_t>(v.values, v.values + kOptionValueCount), c.want);
        EXPECT_FLOAT_EQ(optTestMusicLevel(), c.want[0] * 0.01f);
        EXPECT_FLOAT_EQ(getSoundEffectPlayer().masterVolume(), c.want[1] * 0.01f);
        EXPECT_FLOAT_EQ(optTestChannel2Level(), c.want[2] * 0.01f);
        EXPECT_FLOAT_EQ(getVoicePlayer().getMasterVolume(), c.want[3] * 0.01f);
        EXPECT_EQ(currentVoiceLanguage(), c.want[7]);
        EXPECT_EQ(getSystemOptionSwitch(), c.want[9] != 0 ? 1 : 0);
    }
}

TEST_F(SystemOptionsTest, DefaultsAndSettersApplyTheVolumesAtOnce) {
    optTestSilenceSound();
    setSystemOptionSwitch(0);
    setOptionValue(kOptionInputEffect, 0);
    setSystemOptionDefaults();
    EXPECT_FLOAT_EQ(optTestMusicLevel(), 0.6f);
    EXPECT_FLOAT_EQ(getSoundEffectPlayer().masterVolume(), 0.5f);
    EXPECT_FLOAT_EQ(optTestChannel2Level(), 0.5f);
    EXPECT_FLOAT_EQ(getVoicePlayer().getMasterVolume(), 0.6f);
    EXPECT_EQ(getSystemOptionSwitch(), 1);
    EXPECT_EQ(getOptionValue(kOptionInputEffect), 1);

    // Each setter stores and applies its own volume only.
    optTestSilenceSound();
    setMusicVolumeOption(80);
    EXPECT_FLOAT_EQ(optTestMusicLevel(), 0.8f);
    EXPECT_FLOAT_EQ(getSoundEffectPlayer().masterVolume(), -1.0f);
    setSeVolumeOption(10);
    EXPECT_FLOAT_EQ(getSoundEffectPlayer().masterVolume(), 0.1f);
    EXPECT_FLOAT_EQ(optTestChannel2Level(), -1.0f);
    setChannel2VolumeOption(0);
    EXPECT_FLOAT_EQ(optTestChannel2Level(), 0.0f);
    EXPECT_FLOAT_EQ(getVoicePlayer().getMasterVolume(), -1.0f);
    setVoiceVolumeOption(100);
    EXPECT_FLOAT_EQ(getVoicePlayer().getMasterVolume(), 1.0f);
    EXPECT_EQ(getOptionValue(kOptionMusicVolume), 80);
    EXPECT_EQ(getOptionValue(kOptionVoiceVolume), 100);
    EXPECT_EQ(getOptionValue(14), 0);
    EXPECT_EQ(getOptionValue(-1), 0);
}

TEST_F(SystemOptionsTest, DefaultSettingsKeepTheScreenAdjustment) {
    for (std::int32_t i = 0; i < kOptionValueCount; ++i)
        setOptionValue(i, static_cast<std::int16_t>(90 - i));
    setSystemOptionSwitch(0);
    optTestSilenceSound();
    resetOptionsToDefaults();
    const SystemOptionValues& v = systemOptionValues();
    EXPECT_EQ(std::vector<std::int16_t>(v.values, v.values + kOptionValueCount),
              (std::vector<std::int16_t>{60, 50, 50, 60, 86, 85, 1, 1, 70, 1, 0, 0, 0, 0}));
    EXPECT_FLOAT_EQ(optTestMusicLevel(), 0.6f);
    EXPECT_FLOAT_EQ(getVoicePlayer().getMasterVolume(), 0.6f);
    EXPECT_EQ(getSystemOptionSwitch(), 1);
    // A newly built record holds the defaults.
    const SystemOptionValues fresh;
    EXPECT_EQ(fresh.values[kOptionScreenAdjustX], 100);
    EXPECT_EQ(fresh.values[kOptionMovieVolume], 70);
}

TEST_F(SystemOptionsTest, TheInputEffectOptionSetsTheSwitchByteAndTheValue) {
    setInputEffectOption(0);
    EXPECT_EQ(getSystemOptionSwitch(), 0);
    EXPECT_EQ(getOptionValue(kOptionInputEffect), 0);
    setInputEffectOption(2);
    EXPECT_EQ(getSystemOptionSwitch(), 2);
    EXPECT_EQ(getOptionValue(kOptionInputEffect), 1);
    // The byte alone.
    setSystemOptionSwitch(0);
    EXPECT_EQ(getOptionValue(kOptionInputEffect), 1);
}

TEST_F(SystemOptionsTest, PreparationAtStartUpKeepsTheDefaultsAndMendsAStrayDifficulty) {
    EXPECT_TRUE(loadSystemDataOptionStep());
    EXPECT_TRUE(SystemDataOptionHolder::exists());
    SystemDataOptionHolder::destroy();
    EXPECT_FALSE(SystemDataOptionHolder::exists());

    setSystemOptionsRead(false);
    setOptionValue(kOptionDifficulty, 4);
    loadSystemDataDefaults();
    EXPECT_TRUE(SystemDataOptionHolder::exists());
    EXPECT_TRUE(areSystemOptionsPrepared());
    EXPECT_EQ(getOptionValue(kOptionDifficulty), 1);

    // After a system file was read its difficulty stays.
    setSystemOptionsRead(true);
    setOptionValue(kOptionDifficulty, 4);
    loadSystemDataDefaults();
    EXPECT_EQ(getOptionValue(kOptionDifficulty), 4);
    SystemDataOptionHolder::destroy();
    setSystemOptionsRead(false);
}

TEST_F(SystemOptionsTest, OnlyTheFirstKindInTheRunSetsTheDefaults) {
    { SystemDataOption first; }
    setMusicVolumeOption(5);
    { SystemDataOption second; }
    EXPECT_EQ(getOptionValue(kOptionMusicVolume), 5);
    ensureSystemOptionDefaults();
    EXPECT_EQ(getOptionValue(kOptionMusicVolume), 5);
}

}  // namespace
