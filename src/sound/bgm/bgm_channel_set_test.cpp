// The music and ambience channels on slot 0's device over the manual audio stand-in: the swap
// and the stop's order of arguments, one-shot start settings, replacing a stream, a track played
// once, the volumes sent and what reaches the mix, missing files, quitting and no device at all.
#include "sound/bgm/bgm_channel_set.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/com.h"
#include "platform/xaudio2/xaudio2.h"
#include "sound/mgfx/sound_device.h"
#include "sound/mgfx/sound_stream_players.h"
#include "sound/mgfx/sound_streamset.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_str_command.h"
#include "sound/msnd/msnd_str_player.h"
#include "sound/msnd/msnd_stream_player.h"
#include "sound/system/sound_system.h"
#include "system/files/file_faults.h"
#include "testing/audio_rig.h"
#include "testing/debug_output.h"
#include "testing/failing_allocator.h"
#include "testing/mounted_folder.h"
#include "testing/platform_hooks.h"
#include "testing/tone_synth.h"
#include "testing/vorbis_writer.h"
#include "testing/zvs_writer.h"

namespace bgm_channel_set_test {

using z64test::eventually;
using z64test::StreamBytes;

constexpr std::uint32_t kRate = 48000;
constexpr std::uint32_t kPass = xaudio2::PASS_FRAMES;

msnd::SDeviceCoreParams stereoParams() {
    msnd::SDeviceCoreParams params{};
    params.speakerChannels = 2;
    return params;
}

// A stereo tone as Ogg Vorbis: a sine on each side under seeded noise, so no stretch repeats.
StreamBytes toneStream(std::uint32_t frames, double frequency) {
    const std::vector<std::int16_t> left = z64test::sineTone(frames, kRate, frequency, 9000);
    const std::vector<std::int16_t> noise = z64test::seededNoise(frames, 31, 2000);
    z64test::VorbisTone tone;
    tone.rate = kRate;
    tone.samples.resize(std::size_t{frames} * 2);
    for (std::uint32_t i = 0; i < frames; ++i) {
        tone.samples[std::size_t{i} * 2] = left[i];
        tone.samples[std::size_t{i} * 2 + 1] = static_cast<std::int16_t>(noise[i] + 3000);
    }
    return z64test::vorbisStream(tone);
}

bool bitsSet(std::uint32_t state, std::uint32_t bits) { return (state & bits) == bits; }

class BgmChannels : public ::testing::Test {
protected:
    void SetUp() override {
        m_com = win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED));
        ASSERT_TRUE(m_com);
        ASSERT_TRUE(disc.ok());
        std::filesystem::create_directories(disc.folder() / "Sound" / "BGM");
        rig = std::make_unique<z64test::AudioRig>(stereoParams());
        ASSERT_EQ(rig->result(), msnd::MSND_OK);
        mgfx::SSoundDeviceDesc desc;
        desc.externalCore = rig->core();
        device = mgfx::createSoundDevice(0, &desc, &heap);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(channels.initialize(device));
        // A frame passes: the levels given at initialisation reach the players.
        ASSERT_TRUE(settle());
    }
    void TearDown() override {
        vantor::setSoundQuitQuery(nullptr);
        channels.finalize();
        for (int c = 0; c < BgmChannelSet::kChannels; ++c) {
            EXPECT_EQ(channels.channel(c)->player, nullptr);
            EXPECT_EQ(channels.channel(c)->streamSet, nullptr);
        }
        if (device != nullptr) {
            EXPECT_EQ(device->release(), 0);
        }
        EXPECT_EQ(heap.live(), 0);
        rig.reset();
        if (m_com) win32::CoUninitialize();
    }

    // A ".zvs" music file in the disc's Sound/BGM folder; answers its path.
    std::string writeTrack(const std::string& stem, const StreamBytes& ogg,
                           std::uint32_t loopStart = 0) {
        z64test::ZvsFile file;
        file.payload = ogg;
        file.loopStart = loopStart;
        const StreamBytes bytes = z64test::zvsFile(file);
        std::ofstream out(disc.folder() / "Sound" / "BGM" / (stem + ".zvs"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return "DISC:Sound/BGM/" + stem + ".zvs";
    }
    std::string shortTrack(const std::string& stem, double frequency = 440.0) {
        return writeTrack(stem, toneStream(kRate / 4, frequency));
    }

    // The library player of a physical channel.
    msnd::CMsndStreamPlayer* playerOf(int physical) {
        const int logical = channels.physicalChannel(physical);
        BgmChannel* ch = channels.channel(logical);
        return ch != nullptr && ch->player != nullptr ? ch->player->getPlayer() : nullptr;
    }
    std::uint32_t stateOf(int physical) { return playerOf(physical)->getState(); }
    msnd::SStrPlayerStatus statusOf(int physical) {
        msnd::SStrPlayerStatus status{};
        EXPECT_TRUE(channels.getStatus(channels.physicalChannel(physical), &status));
        return status;
    }

    // The device's update, then every player's command carried out.
    bool settle() {
        device->update(0);
        return eventually([&] {
            for (int p = 0; p < BgmChannelSet::kChannels; ++p) {
                msnd::CMsndStreamPlayer* player = playerOf(p);
                if (player->streamPlayer().commandPending() ||
                    (player->getState() & msnd::STR_STATE_PLAY_PENDING) != 0) {
                    return false;
                }
            }
            return true;
        });
    }

    // One pass once every started source voice has three buffers queued (each buffer holds at
    // least a pass, so no pass runs out of audio).
    bool renderFed() {
        const bool fed = eventually([&] {
            for (xaudio2::IXAudio2Voice* voice : xaudio2::hooks::voices(rig->engine())) {
                const xaudio2::hooks::VoiceState s = xaudio2::hooks::voiceState(voice);
                if (s.kind == xaudio2::hooks::VoiceKind::Source && s.started &&
                    s.buffersQueued < 3) {
                    return false;
                }
            }
            return true;
        });
        return fed && rig->render(1) == 1;
    }

    bool m_com = false;
    z64test::MountedFolder disc{"DISC:", 4};
    z64test::FailingAllocator heap;
    std::unique_ptr<z64test::AudioRig> rig;
    mgfx::CSoundDevice* device = nullptr;
    BgmChannelSet channels;
};

TEST_F(BgmChannels, StopTakesSecondsThenTheLogicalChannel) {
    const std::string a = shortTrack("a", 440.0);
    const std::string b = shortTrack("b", 550.0);
    EXPECT_EQ(channels.playPath(a.c_str(), 0), 0);
    EXPECT_EQ(channels.playPath(b.c_str(), 1), 1);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(channels.isPlaying(0) && channels.isPlaying(1));

    // Swapped, logical 0 is physical 1: its stream fades out over 2 s, physical 0 plays on.
    channels.toggleSwap();
    EXPECT_EQ(channels.physicalChannel(0), 1);
    EXPECT_EQ(channels.physicalChannel(2), 2);
    EXPECT_EQ(channels.stop(2.0f, 0), 0);
    EXPECT_FALSE(channels.isPlaying(0)) << "a stopped channel no longer reports playing";
    EXPECT_TRUE(channels.isPlaying(1));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(bitsSet(stateOf(1), msnd::STR_STATE_PLAYING | msnd::STR_STATE_FADING_OUT));
    EXPECT_EQ(stateOf(0) & msnd::STR_STATE_FADING_OUT, 0u);
    EXPECT_TRUE(stateOf(0) & msnd::STR_STATE_PLAYING);
    // Nothing plays there any more: a second stop does nothing.
    EXPECT_EQ(channels.stop(1.0f, 0), 0);
    EXPECT_EQ(channels.stop(1.0f, 3), 0);
}

TEST_F(BgmChannels, StopTimesAreClampedToWhatTheLibraryTakes) {
    // The library refuses more than 30 s: unclamped, a 40 s stop would leave the music playing
    // on a channel that reports it stopped.
    struct Case {
        float seconds;
        bool fades;
    };
    const Case cases[] = {{40.0f, true}, {30.5f, true},  {0.5f, true},
                          {0.0f, false}, {-3.0f, false}, {std::nanf(""), false}};
    const std::string a = shortTrack("a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        channels.playPath(a.c_str(), 1);
        ASSERT_TRUE(settle());
        ASSERT_TRUE(channels.isPlaying(1));
        EXPECT_EQ(channels.stop(c.seconds, 1), 0);
        ASSERT_TRUE(settle());
        // Two passes later a fade-out still runs (the library took its time); a stop without
        // one ends the stream.
        rig->render(2);
        if (c.fades) {
            EXPECT_TRUE(bitsSet(stateOf(1), msnd::STR_STATE_PLAYING | msnd::STR_STATE_FADING_OUT))
                << std::hex << stateOf(1);
        } else {
            EXPECT_TRUE(eventually([&] { return (stateOf(1) & msnd::STR_STATE_PLAYING) == 0; }))
                << std::hex << stateOf(1);
        }
    }
}

TEST_F(BgmChannels, StartPositionAndVolumeHoldForOneStartOnly) {
    const std::string a = writeTrack("long", toneStream(kRate, 330.0));
    channels.setStartPosition(0.5f, 0);
    channels.setStartVolume(0.5f, 0);
    channels.playPath(a.c_str(), 0);
    ASSERT_TRUE(settle());
    msnd::SStrPlayerStatus status = statusOf(0);
    EXPECT_FLOAT_EQ(status.volume, 0.25f * 0.5f);
    EXPECT_NEAR(status.progress, 0.5f, 0.02f);

    // The next start: from the beginning, at the channel's own volume.
    channels.playPath(a.c_str(), 0);
    ASSERT_TRUE(settle());
    status = statusOf(0);
    EXPECT_FLOAT_EQ(status.volume, 0.25f);
    EXPECT_LT(status.progress, 0.02f);
    EXPECT_LT(channels.getProgress(0), 0.02f);

    // A start position in frames.
    channels.setStartInFrames(true, 0);
    channels.setStartPosition(std::bit_cast<float>(kRate / 4), 0);
    channels.playPath(a.c_str(), 0);
    ASSERT_TRUE(settle());
    EXPECT_NEAR(statusOf(0).progress, 0.25f, 0.02f);
    EXPECT_EQ(channels.channel(0)->startInFrames, 0);
}

TEST_F(BgmChannels, PlayPathReplacesAPlayingStreamWithoutAFade) {
    const std::string a = writeTrack("a", toneStream(kRate / 2, 440.0));
    const std::string b = writeTrack("b", toneStream(kRate / 4, 660.0));
    channels.playPath(a.c_str(), 2);
    ASSERT_TRUE(settle());
    mgfx::CSoundStreamset* first = channels.channel(2)->streamSet;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(statusOf(2).info.totalFrames, kRate / 2);

    channels.playPath(b.c_str(), 2);
    ASSERT_TRUE(settle());
    EXPECT_NE(channels.channel(2)->streamSet, nullptr);
    const msnd::SStrPlayerStatus status = statusOf(2);
    EXPECT_EQ(status.info.totalFrames, kRate / 4);
    EXPECT_TRUE(status.state & msnd::STR_STATE_PLAYING);
    EXPECT_EQ(status.state & msnd::STR_STATE_FADING_OUT, 0u);
    // Channel 2's category volume.
    EXPECT_FLOAT_EQ(status.volume, 0.125f);
    // The first set went with its stream: the device, three players and one set are left.
    EXPECT_TRUE(eventually([&] { return heap.live() == 5; })) << heap.live();
}

TEST_F(BgmChannels, ATrackGivenNoLoopPlaysToItsEndAndTheNextStartLoops) {
    // A tenth of a second: ten passes.
    const std::string a = writeTrack("once", toneStream(kRate / 10, 440.0));
    auto passesUntilStopped = [&](int limit) {
        int passes = 0;
        while (channels.isPlaying(0) && passes < limit) {
            device->update(0);
            rig->render(1);
            ++passes;
            // Give the stream's threads a moment to follow.
            eventually([&] {
                return !channels.isPlaying(0) ||
                       statusOf(0).samplesPlayed >= std::uint64_t{kPass} * passes;
            });
        }
        return passes;
    };
    channels.playPath(a.c_str(), 0);
    channels.setLoop(false, 0);
    ASSERT_TRUE(settle());
    const int passes = passesUntilStopped(200);
    EXPECT_FALSE(channels.isPlaying(0));
    EXPECT_GE(passes, 10);
    EXPECT_LT(passes, 200);

    channels.playPath(a.c_str(), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(passesUntilStopped(60), 60) << "looping past its end";
    EXPECT_TRUE(channels.isPlaying(0));
}

TEST_F(BgmChannels, TheVolumeSentAndTheMix) {
    // Category x track x fade, and the master level as the outer volume of 0 and 1 only.
    channels.setMasterLevel(0.8f);
    channels.setChannel2Volume(0.4f);
    const std::string a = writeTrack("tune", toneStream(kRate, 440.0));
    channels.setTrackVolume(0, 0.5f);
    channels.playPath(a.c_str(), 0);
    ASSERT_TRUE(settle());
    EXPECT_FLOAT_EQ(statusOf(0).outerVolume, 0.8f);
    EXPECT_FLOAT_EQ(statusOf(1).outerVolume, 0.8f);
    EXPECT_FLOAT_EQ(statusOf(2).outerVolume, 0.4f);
    EXPECT_FLOAT_EQ(statusOf(0).volume, 0.25f * 0.5f);

    // The capture: the decoded samples times 0.25 x 0.5 x 0.8, from the stream's first frame.
    rig->clearCapture();
    constexpr int kPasses = 20;
    for (int i = 0; i < kPasses; ++i) ASSERT_TRUE(renderFed()) << i;
    const z64test::VorbisDecode decode = z64test::decodeVorbis(toneStream(kRate, 440.0));
    ASSERT_TRUE(decode.ok);
    const std::vector<std::int16_t> samples = z64test::pcmSamples(decode.pcm);
    const std::vector<float> capture = rig->capture();
    ASSERT_EQ(capture.size(), std::size_t{kPasses} * kPass * 2);
    const float gain = 0.25f * 0.5f * 0.8f;
    int differ = 0;
    for (std::size_t i = 0; i < capture.size(); ++i) {
        const float want = static_cast<float>(samples[i]) / 32768.0f * gain;
        if (std::fabs(capture[i] - want) > 1e-6f && differ++ < 5) {
            ADD_FAILURE() << "sample " << i << ": " << capture[i] << " instead of " << want;
        }
    }
    EXPECT_EQ(differ, 0);

    // A fade level moves the volume; the master level moves 0 and 1 at once.
    channels.fadeTo(0.0f, 0.5f, 0);
    channels.setMasterLevel(0.2f);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(eventually([&] {
        const msnd::SStrPlayerStatus s = statusOf(0);
        return s.volume == 0.25f * 0.5f * 0.5f && s.outerVolume == 0.2f;
    }));
    EXPECT_FLOAT_EQ(statusOf(1).outerVolume, 0.2f);
    EXPECT_FLOAT_EQ(statusOf(2).outerVolume, 0.4f);
    EXPECT_FLOAT_EQ(channels.channel(1)->masterLevel, 0.2f);
}

TEST_F(BgmChannels, AMissingFileLeavesTheChannelSilent) {
    EXPECT_EQ(channels.playPath("DISC:Sound/BGM/none.zvs", 1), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(channels.channel(1)->streamSet, nullptr);
    EXPECT_EQ(channels.channel(1)->loaded, 1);
    EXPECT_EQ(channels.channel(1)->current, -1);
    EXPECT_FALSE(channels.isPlaying(1));
    EXPECT_EQ(stateOf(1), 0u);
    // Loaded already: a second load is refused, and no start can happen.
    const std::string a = shortTrack("a");
    EXPECT_FALSE(channels.load(a.c_str(), 1));
    channels.fadeIn(1.0f, 1);
    channels.setPaused(true, 1);
    EXPECT_EQ(channels.stopNow(1), 0);
    EXPECT_FALSE(channels.isPlaying(1));
    // Released, the channel loads again.
    channels.releaseStreamSet(1);
    EXPECT_TRUE(channels.load(a.c_str(), 1));
    EXPECT_NE(channels.channel(1)->streamSet, nullptr);
    EXPECT_FALSE(channels.isPlaying(1));
}

// The per-frame watch names a file whose stream does not play once per load, and no stream
// that plays, is stopped, or played to its end.
TEST_F(BgmChannels, AStreamThatDoesNotPlayIsNamedOnceAndOneThatPlaysNever) {
    vantor::resetFileReports();
    z64test::DebugOutputCapture capture;
    channels.playPath("DISC:Sound/BGM/none.zvs", 0);
    EXPECT_EQ(capture.take(),
              "z64: the music stream DISC:Sound/BGM/none.zvs could not be read (missing)\n");

    {
        std::ofstream out(disc.folder() / "Sound" / "BGM" / "junk.zvs", std::ios::binary);
        out << std::string(600, 'x');
    }
    channels.playPath("DISC:Sound/BGM/junk.zvs", 1);
    ASSERT_TRUE(settle());
    const std::string line =
        "z64: the music stream DISC:Sound/BGM/junk.zvs could not be read (not of its format)\n";
    std::string named;
    EXPECT_TRUE(eventually([&] {
        channels.reportUnreadableStreams();
        named += capture.take();
        return !named.empty();
    }));
    for (int frame = 0; frame < 50; ++frame) channels.reportUnreadableStreams();
    EXPECT_EQ(named + capture.take(), line);

    // A track played to its end, one playing and one stopped name nothing.
    const std::string once = writeTrack("once", toneStream(kRate / 10, 440.0));
    channels.playPath(once.c_str(), 0);
    channels.setLoop(false, 0);
    ASSERT_TRUE(settle());
    for (int pass = 0; pass < 200 && channels.isPlaying(0); ++pass) {
        device->update(0);
        rig->render(1);
        channels.reportUnreadableStreams();
        eventually([&] { return !channels.isPlaying(0) || statusOf(0).samplesPlayed > 0; });
    }
    EXPECT_FALSE(channels.isPlaying(0));
    const std::string a = shortTrack("a");
    channels.playPath(a.c_str(), 2);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(channels.isPlaying(2));
    for (int frame = 0; frame < 20; ++frame) channels.reportUnreadableStreams();
    channels.stopNow(2);
    ASSERT_TRUE(settle());
    for (int frame = 0; frame < 20; ++frame) channels.reportUnreadableStreams();
    EXPECT_EQ(capture.take(), "");
}

bool g_quitting = false;
bool quitting() { return g_quitting; }

TEST_F(BgmChannels, NothingLoadsOrStartsWhileQuitting) {
    const std::string a = shortTrack("a");
    vantor::setSoundQuitQuery(&quitting);
    g_quitting = true;
    EXPECT_FALSE(channels.load(a.c_str(), 0));
    channels.playPath(a.c_str(), 0);
    EXPECT_EQ(channels.channel(0)->loaded, 0);
    EXPECT_FALSE(channels.isPlaying(0));
    g_quitting = false;
    channels.playPath(a.c_str(), 0);
    EXPECT_TRUE(channels.isPlaying(0));
    // Quitting, a new path releases the set and loads nothing.
    channels.stopNow(0);
    channels.releaseStreamSet(0);
    ASSERT_TRUE(channels.load(a.c_str(), 0));
    g_quitting = true;
    channels.playPath(a.c_str(), 0);
    EXPECT_FALSE(channels.isPlaying(0));
    EXPECT_EQ(channels.channel(0)->streamSet, nullptr);
}

TEST(BgmChannelsWithoutDevice, EveryOperationIsSilent) {
    BgmChannelSet channels;
    EXPECT_FALSE(channels.initialize(nullptr));
    EXPECT_FALSE(channels.hasDevice());
    for (int c : {-1, 0, 1, 2, 3}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(channels.playPath("DISC:Sound/BGM/x.zvs", c), c);
        EXPECT_FALSE(channels.load("DISC:Sound/BGM/x.zvs", c));
        channels.setTrackVolume(c, 0.5f);
        channels.fadeTo(1.0f, 0.5f, c);
        channels.fadeIn(1.0f, c);
        channels.setPaused(true, c);
        channels.setPitchNow(0.5f, c);
        channels.setLoop(false, c);
        EXPECT_EQ(channels.stop(1.0f, c), 0);
        EXPECT_EQ(channels.stopNow(c), 0);
        EXPECT_FALSE(channels.isPlaying(c));
        EXPECT_EQ(channels.getProgress(c), 0.0f);
        channels.releaseStreamSet(c);
    }
    EXPECT_EQ(channels.channel(3), nullptr);
    // The levels are kept for the device to come.
    channels.setMasterLevel(0.6f);
    channels.setChannel2Volume(0.3f);
    EXPECT_EQ(channels.channel(0)->masterLevel, 0.6f);
    EXPECT_EQ(channels.channel(1)->masterLevel, 0.6f);
    EXPECT_EQ(channels.channel(2)->masterLevel, 0.3f);
    EXPECT_EQ(channels.channel(0)->categoryVolume, 1.0f);
    channels.setPitch(5.0f, 0);
    EXPECT_EQ(channels.channel(0)->pitch, 1.0f);
    channels.setPitch(-5.0f, 0);
    EXPECT_EQ(channels.channel(0)->pitch, -2.0f);
    channels.finalize();
}

}  // namespace bgm_channel_set_test
