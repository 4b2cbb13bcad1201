// The sound front: the line each call hands to the hook, what reaches the players, and the music
// channels playing, fading and stopping with and without their stream file.
#include "sound/bgm/bgm_front.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/com.h"
#include "sound/bgm/bgm_channel_set.h"
#include "sound/mgfx/sound_device.h"
#include "sound/mgfx/sound_stream_players.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_str_command.h"
#include "sound/msnd/msnd_stream_player.h"
#include "sound/se/sound_effect_player.h"
#include "sound/voice/voice_player.h"
#include "testing/audio_rig.h"
#include "testing/failing_allocator.h"
#include "testing/mounted_folder.h"
#include "testing/platform_hooks.h"
#include "testing/tone_synth.h"
#include "testing/vorbis_writer.h"
#include "testing/zvs_writer.h"

namespace {

constexpr float kBgmFrame = 1.0f / 60.0f;

std::vector<std::string>* g_bgmLines = nullptr;
void keepBgmLine(const char* line) {
    if (g_bgmLines != nullptr) g_bgmLines->emplace_back(line);
}

class SoundFrontTest : public ::testing::Test {
protected:
    void SetUp() override {
        getBgmChannelSet().reset();
        getSoundEffectPlayer().clearRequests();
        clearVoiceSlots();
        g_bgmLines = &lines;
        setSoundCallHook(&keepBgmLine);
    }
    void TearDown() override {
        setSoundCallHook(nullptr);
        setSePitch(0.0f);
        setNextSeVolume(1.0f);
        g_bgmLines = nullptr;
        getBgmChannelSet().reset();
        getSoundEffectPlayer().clearRequests();
        clearVoiceSlots();
    }
    std::vector<std::string> lines;
};

TEST_F(SoundFrontTest, EveryCallIsReportedAsOneLine) {
    struct Case {
        std::function<void()> call;
        const char* line;
    };
    const Case cases[] = {
        {[] { playBgm(150, 0, -1, -1, 0, 0); }, "playBgm 150 0"},
        {[] { playBgm(213, 1); }, "playBgm 213 1"},
        {[] { fadeInBgm(1.0f, 0); }, "fadeInBgm 1 0"},
        {[] { fadeInBgm(0.25f, 2); }, "fadeInBgm 0.25 2"},
        {[] { stopBgm(1.0f, 1); }, "stopBgm 1 1"},
        {[] { stopBgm(0.3f, 0); }, "stopBgm 0.3 0"},
        {[] { stopBgmNow(0); }, "stopBgmNow 0"},
        {[] { stopBgmNow(7); }, "stopBgmNow 7"},
        {[] { EXPECT_EQ(playVoice(12366, 1), 12366); }, "playVoice 12366 1"},
        {[] { EXPECT_EQ(playVoice(16000, 0), 16000); }, "playVoice 16000 0"},
        {[] { stopVoice(0); }, "stopVoice 0"},
        {[] { stopVoice(4); }, "stopVoice 4"},
        {[] { EXPECT_EQ(playSe(271), 271); }, "playSe 271"},
        {[] { EXPECT_EQ(playSe(-1), -1); }, "playSe -1"},
        {[] { setNextSeVolume(0.5f); }, "setNextSeVolume 0.5"},
        {[] { setSePitch(2.0f); }, "setSePitch 2"},
    };
    for (const Case& c : cases) {
        lines.clear();
        c.call();
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
    }
    // Queries and the per-frame step report nothing.
    lines.clear();
    isBgmPlaying(0);
    updateBgm(kBgmFrame);
    isVoicePlaying(12366);
    voiceNumberOnSlot(1);
    voiceLevelOnSlot(1);
    setVoiceSlotPlaying(1, true);
    setVoiceSlotLevel(1, 0.5f);
    EXPECT_TRUE(lines.empty());
    // Without a hook nothing is reported.
    setSoundCallHook(nullptr);
    playSe(3);
    EXPECT_TRUE(lines.empty());
}

TEST_F(SoundFrontTest, VolumeAndPitchGoWithTheNextSoundEffect) {
    // The factor holds for one play only, the pitch until changed; both are clamped or kept as
    // the calls give them.
    struct PitchCase {
        float asked;
        float kept;
    };
    const PitchCase pitches[] = {
        {0.25f, 0.25f}, {-0.5f, -0.5f}, {1.5f, 1.0f}, {-3.0f, -1.0f}, {1.0f, 1.0f}};
    for (const PitchCase& c : pitches) {
        setSePitch(c.asked);
        EXPECT_FLOAT_EQ(sePitch(), c.kept) << c.asked;
    }
    setSePitch(0.3f);
    setNextSeVolume(0.4f);
    playSe(10);
    playSe(11);
    // A row that plays nothing still uses up the factor.
    setNextSeVolume(2.0f);
    playSe(-1);
    EXPECT_FLOAT_EQ(nextSeVolume(), 1.0f);
    playSe(12);
    const auto& requests = getSoundEffectPlayer().requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FLOAT_EQ(requests[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(requests[1].volume, 1.0f);
    EXPECT_FLOAT_EQ(requests[2].volume, 1.0f);
    for (const auto& r : requests) EXPECT_FLOAT_EQ(r.pitch, 0.3f);
}

TEST_F(SoundFrontTest, SoundRowsAndVoicesReachTheirPlayers) {
    // Rows 0..820 are the sound-effect ids, in banks of 128; others play nothing.
    struct SeCase {
        std::int32_t row;
        bool plays;
    };
    const SeCase rows[] = {{0, true},   {127, true},  {128, true}, {383, true},    {384, true},
                           {820, true}, {821, false}, {-1, false}, {100000, false}};
    for (const SeCase& c : rows) {
        getSoundEffectPlayer().clearRequests();
        EXPECT_EQ(playSe(c.row), c.row);
        const auto& requests = getSoundEffectPlayer().requests();
        ASSERT_EQ(requests.size(), c.plays ? 1u : 0u) << c.row;
        if (!c.plays) continue;
        EXPECT_EQ(requests[0].id, c.row);
        EXPECT_EQ(requests[0].bank, c.row / 128);
        EXPECT_EQ(requests[0].channel, -1);
    }

    playVoice(12366, 1);
    playVoice(0, 0);
    playVoice(15999, 2);
    EXPECT_EQ(voiceSlotNumber(0), 0);
    EXPECT_EQ(voiceSlotNumber(1), 12366);
    EXPECT_EQ(voiceSlotNumber(2), 15999);
    // Numbers past 15999, negative numbers and slots outside 0..2 change nothing.
    playVoice(16000, 1);
    playVoice(-5, 1);
    playVoice(7, 3);
    playVoice(7, -1);
    EXPECT_EQ(voiceSlotNumber(0), 0);
    EXPECT_EQ(voiceSlotNumber(1), 12366);
    EXPECT_EQ(voiceSlotNumber(2), 15999);
    EXPECT_EQ(voiceSlotNumber(3), -1);
}

TEST_F(SoundFrontTest, VoiceSlotsHoldTheirVoiceAndPlayOnlyAsScripted) {
    EXPECT_EQ(playVoice(100, 0), 100);
    EXPECT_EQ(playVoice(200, 1), 200);
    EXPECT_EQ(voiceNumberOnSlot(0), 100);
    EXPECT_EQ(voiceNumberOnSlot(1), 200);
    EXPECT_EQ(voiceNumberOnSlot(2), -1);
    // Started is not playing: without a device only a test makes a voice play.
    EXPECT_FALSE(isVoicePlaying(100));
    setVoiceSlotLevel(0, 0.5f);
    EXPECT_EQ(voiceLevelOnSlot(0), 0.0f);
    setVoiceSlotPlaying(0, true);
    EXPECT_TRUE(isVoicePlaying(100));
    EXPECT_FALSE(isVoicePlaying(200));
    EXPECT_EQ(voiceLevelOnSlot(0), 0.5f);
    EXPECT_EQ(voiceLevelOnSlot(1), 0.0f);

    // A refused number leaves the slot's voice as it was.
    EXPECT_EQ(playVoice(16000, 0), 16000);
    EXPECT_EQ(playVoice(-1, 0), -1);
    EXPECT_TRUE(isVoicePlaying(100));

    // The same voice on two slots plays while either slot plays it.
    playVoice(100, 2);
    setVoiceSlotPlaying(2, true);
    stopVoice(0);
    EXPECT_TRUE(isVoicePlaying(100));
    EXPECT_EQ(voiceNumberOnSlot(0), -1);
    EXPECT_EQ(voiceLevelOnSlot(0), 0.0f);
    // A voice that ends by itself stays on its slot but no longer plays.
    setVoiceSlotPlaying(2, false);
    EXPECT_FALSE(isVoicePlaying(100));
    EXPECT_EQ(voiceNumberOnSlot(2), 100);

    // A new voice replaces the slot's: not playing, level 0.
    setVoiceSlotPlaying(1, true);
    setVoiceSlotLevel(1, 0.8f);
    playVoice(300, 1);
    EXPECT_FALSE(isVoicePlaying(200));
    EXPECT_FALSE(isVoicePlaying(300));
    setVoiceSlotPlaying(1, true);
    EXPECT_EQ(voiceLevelOnSlot(1), 0.0f);

    // An empty slot cannot play, and slots outside 0..2 hold nothing.
    setVoiceSlotPlaying(0, true);
    EXPECT_FALSE(isVoicePlaying(-1));
    for (const std::int32_t slot : {-1, 3}) {
        playVoice(5, slot);
        setVoiceSlotPlaying(slot, true);
        setVoiceSlotLevel(slot, 1.0f);
        stopVoice(slot);
        EXPECT_EQ(voiceNumberOnSlot(slot), -1);
        EXPECT_EQ(voiceLevelOnSlot(slot), 0.0f);
    }
    EXPECT_FALSE(isVoicePlaying(5));
}

// Frames of 1/60 s until the channel no longer plays (at most ten seconds' worth).
int bgmFramesUntilStopped(int channel) {
    int frames = 0;
    while (isBgmPlaying(channel) && frames < 600) {
        updateBgm(kBgmFrame);
        ++frames;
    }
    return frames;
}

TEST_F(SoundFrontTest, WithoutADeviceMusicIsRecordedAndPlaysOnlyWithItsStreamFile) {
    EXPECT_EQ(bgmStreamPath(150), "DISC:Sound/BGM/bgm150.zvs");
    EXPECT_EQ(bgmStreamPath(7), "DISC:Sound/BGM/bgm007.zvs");
    EXPECT_EQ(bgmStreamPath(213), "");
    EXPECT_EQ(bgmStreamPath(-1), "");

    // No file system at all: nothing plays, the number is still recorded.
    playBgm(150, 0);
    EXPECT_FALSE(isBgmPlaying(0));
    EXPECT_EQ(getBgmChannelSet().number(0), 150);

    z64test::MountedFolder disc("DISC:", 1);
    ASSERT_TRUE(disc.ok());
    std::filesystem::create_directories(disc.folder() / "Sound" / "BGM");
    std::ofstream(disc.folder() / "Sound" / "BGM" / "bgm150.zvs") << "stream";

    // The file exists for 150 only.
    playBgm(151, 1);
    EXPECT_FALSE(isBgmPlaying(1));
    EXPECT_EQ(getBgmChannelSet().number(1), 151);
    playBgm(213, 1);
    EXPECT_EQ(getBgmChannelSet().number(1), 151);
    playBgm(150, 0);
    ASSERT_TRUE(isBgmPlaying(0));
    EXPECT_FALSE(isBgmPlaying(1));
    EXPECT_FALSE(isBgmPlaying(2));
    EXPECT_FALSE(isBgmPlaying(3));

    // stopBgm (seconds, channel): still playing through its fade-out, stopped at its end.
    const int stops = getBgmChannelSet().stopCount(0);
    stopBgm(0.5f, 0);
    EXPECT_EQ(getBgmChannelSet().stopCount(0), stops + 1);
    EXPECT_EQ(getBgmChannelSet().stopCount(1), 0);
    EXPECT_FLOAT_EQ(getBgmChannelSet().lastStopFade(0), 0.5f);
    EXPECT_EQ(bgmFramesUntilStopped(0), 30);

    // Stopped, the same number starts again; stopBgmNow and a fade of 0 stop at once.
    playBgm(150, 0);
    EXPECT_TRUE(isBgmPlaying(0));
    stopBgmNow(0);
    EXPECT_FALSE(isBgmPlaying(0));
    EXPECT_EQ(getBgmChannelSet().number(0), 150);
    playBgm(150, 0);
    stopBgm(0.0f, 0);
    EXPECT_FALSE(isBgmPlaying(0));

    // A fade-in during a fade-out calls the stop off.
    playBgm(150, 2);
    stopBgm(1.0f, 2);
    updateBgm(0.5f);
    fadeInBgm(0.5f, 2);
    updateBgm(1.0f);
    EXPECT_TRUE(isBgmPlaying(2));
}

TEST_F(SoundFrontTest, WithTheDeviceMusicPlaysThroughTheChannels) {
    const bool com = win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED));
    ASSERT_TRUE(com);
    z64test::MountedFolder disc("DISC:", 1);
    ASSERT_TRUE(disc.ok());
    std::filesystem::create_directories(disc.folder() / "Sound" / "BGM");
    {
        z64test::VorbisTone tone;
        tone.samples = z64test::sineTone(48000 / 2 * 2, 48000, 440.0, 8000);
        z64test::ZvsFile file;
        file.payload = z64test::vorbisStream(tone);
        const z64test::StreamBytes bytes = z64test::zvsFile(file);
        std::ofstream out(disc.folder() / "Sound" / "BGM" / "bgm150.zvs", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // A file that only exists is not music: its channel stops by itself.
    std::ofstream(disc.folder() / "Sound" / "BGM" / "bgm151.zvs") << "stream";

    z64test::FailingAllocator heap;
    {
        z64test::AudioRig rig(msnd::SDeviceCoreParams{0, 0, 2, 0, 0});
        ASSERT_EQ(rig.result(), msnd::MSND_OK);
        mgfx::SSoundDeviceDesc desc;
        desc.externalCore = rig.core();
        mgfx::CSoundDevice* device = mgfx::createSoundDevice(0, &desc, &heap);
        ASSERT_NE(device, nullptr);
        BgmChannelSet& channels = getBgmChannelSet();
        ASSERT_TRUE(channels.initialize(device));
        msnd::CMsndStreamPlayer* player = channels.channel(0)->player->getPlayer();

        playBgm(151, 1);
        playBgm(150, 0);
        EXPECT_TRUE(isBgmPlaying(0));
        fadeInBgm(1.0f, 0);
        device->update(0);
        ASSERT_TRUE(z64test::eventually(
            [&] { return (player->getState() & msnd::STR_STATE_PLAY_PENDING) == 0; }));
        EXPECT_TRUE(z64test::eventually([] { return !isBgmPlaying(1); }));
        EXPECT_TRUE(player->getState() & msnd::STR_STATE_PLAYING);
        // The music playing there goes on.
        playBgm(150, 0);
        EXPECT_EQ(player->getState() & msnd::STR_STATE_PLAY_PENDING, 0u);

        // The save menu's stop: a 1 s fade-out of the channel's stream.
        stopBgm(1.0f, 0);
        EXPECT_FALSE(isBgmPlaying(0));
        device->update(0);
        EXPECT_TRUE(z64test::eventually(
            [&] { return (player->getState() & msnd::STR_STATE_FADING_OUT) != 0; }));
        stopBgmNow(0);
        EXPECT_EQ(lines,
                  (std::vector<std::string>{"playBgm 151 1", "playBgm 150 0", "fadeInBgm 1 0",
                                            "playBgm 150 0", "stopBgm 1 0", "stopBgmNow 0"}));
        channels.reset();
        EXPECT_EQ(device->release(), 0);
    }
    EXPECT_EQ(heap.live(), 0);
    win32::CoUninitialize();
}

}  // namespace
