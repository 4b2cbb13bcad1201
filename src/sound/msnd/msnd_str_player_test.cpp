// The stream player on the manual audio stand-in: commands carried out by its control thread,
// fades on the pass clock (10 ms a rendered pass), the state word, file uses, the gain read back
// from the stand-in's voice and positional streams.
#include "sound/msnd/msnd_str_player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/com.h"
#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_str_file.h"
#include "sound/msnd/msnd_types.h"
#include "testing/audio_rig.h"
#include "testing/held_str_file.h"
#include "testing/platform_hooks.h"
#include "testing/wave_writer.h"

namespace msnd_str_player_test {

using namespace msnd;
using z64test::eventually;
using z64test::StreamBytes;

// Used both as the sample rate and as a frame count: kRate frames last one second, or 100 rendered
// passes, while the 4800-frame waves below last only 100 ms.
constexpr std::uint32_t kRate = 48000;

SDeviceCoreParams stereoParams() {
    SDeviceCoreParams params{};
    params.speakerChannels = 2;
    return params;
}

// A mono 16-bit wave of one constant sample; looping over all of it when asked.
StreamBytes constantWave(std::int16_t level, std::uint32_t frames, bool loop = false) {
    // With loop set, frames must be at least 1: the loop's last frame is frames - 1 in unsigned
    // arithmetic, so 0 would wrap to the largest value. 4800 frames loop from 0 to 4799.
    z64test::WaveFile wave = z64test::pcm16Wave(1, kRate, std::vector<std::int16_t>(frames, level));
    if (loop) wave.loop = z64test::WaveLoop{1, 0, 0, 0, frames - 1, false};
    return z64test::waveFile(wave);
}

// A memory stream file that keeps its bytes and counts its last releases.
class StreamFile : public CMsndStrFile {
public:
    // The bytes are moved into the member first and the file is opened on that copy, because
    // opening passes a raw pointer. The array must then keep its address and size until close.
    explicit StreamFile(StreamBytes bytes) : m_bytes(std::move(bytes)) {
        openFromMemory(m_bytes.data(), static_cast<std::uint32_t>(m_bytes.size()), nullptr);
    }
    // The destructor body runs before any member is destroyed, so the file is closed while m_bytes
    // still exists.
    ~StreamFile() override { close(nullptr); }
    void onLastRelease() override { lastReleases.fetch_add(1); }
    // Atomic because the test thread reads the count while the last use may be dropped on the
    // player's control thread.
    std::atomic<int> lastReleases{0};

private:
    StreamBytes m_bytes;
};

// A held file over memory: the reader's header reads wait until the test lets them through.
class HeldStream {
public:
    explicit HeldStream(StreamBytes bytes) : m_bytes(std::move(bytes)) {
        file.openFromMemory(m_bytes.data(), static_cast<std::uint32_t>(m_bytes.size()), nullptr);
        file.hold();
    }
    // Readers still held are let go before the close, so a test that ends early on a failed check
    // does not leave the control thread waiting.
    ~HeldStream() {
        file.releaseAll();
        file.close(nullptr);
    }
    // Declared before m_bytes, so it is destroyed after them. This relies on the destructor body
    // having closed the file by then, and the constructor opens it only once both members exist.
    z64test::HeldStrFile file;

private:
    StreamBytes m_bytes;
};

// A play command holding one use on its file.
SStrCommand playCommand(CMsndStrFile* file, std::uint32_t options = 0, std::uint32_t fadeIn = 0,
                        std::uint32_t loops = 0) {
    SStrCommand c{};
    c.flags = STR_CMD_PLAY;
    c.file = file;
    // The use travels with the command. Each call takes a new one, so build a command only to post
    // it: the tests expect the use to be gone after a stop, a failed play or a destroy.
    file->addUse();
    c.options = options;
    c.fadeInTime = fadeIn;
    c.fadeInCurve = STR_CURVE_LINEAR;
    c.playLoopCount = loops;
    return c;
}

SStrCommand command(std::uint32_t flags) {
    // Zeroing leaves each fade time at 0, so a command built here acts at once unless the test
    // sets a duration.
    SStrCommand c{};
    c.flags = flags;
    return c;
}

class StrPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(m_rig.result(), MSND_OK);
        // The player gets a raw pointer to this buffer, so it must not be resized while the player
        // exists.
        m_decode.resize(256 * 1024);
        ASSERT_EQ(m_player.create(m_rig.core(), {static_cast<std::uint32_t>(m_decode.size()),
                                                 m_decode.data(), 0}),
                  MSND_OK);
    }
    // Some tests have already destroyed the player themselves, so destroy has to accept a second
    // call.
    void TearDown() override { m_player.destroy(); }

    // Time in milliseconds derived from the rendered passes, not from a wall clock: after 4 passes
    // it reads 40 more than before. Fades therefore advance only when a test renders.
    std::uint32_t now() const { return m_rig.core()->engineCallback().passCount() * 10; }
    // The control thread has taken every command, carried out a play and updated its faders.
    bool settle() {
        // The order of the two waits matters. The update time may already equal now() before a
        // command is taken, so the command must first leave the slot and bit 0x2, set while a play
        // is being carried out, must clear. Only then does a matching time say something about the
        // new state.
        return eventually([&] {
                   return m_player.pendingFlags() == 0 && (m_player.getState() & 0x2) == 0;
               }) &&
               eventually([&] { return m_player.lastUpdateTime() == now(); });
    }
    // Renders passes, each once the control thread has updated its faders at the pass's time
    // (only while something fades: otherwise the thread does not wake).
    bool step(int passes) {
        // The wait comes before each render, so the update for the last pass has not been awaited
        // on return. A test that reads a fader value calls synced() afterwards: step(4) and then
        // synced() gives the value at 40 ms.
        for (int i = 0; i < passes; ++i) {
            if (!eventually([&] { return m_player.lastUpdateTime() == now(); })) return false;
            if (m_rig.render(1) != 1) return false;
        }
        return true;
    }
    bool synced() {
        return eventually([&] { return m_player.lastUpdateTime() == now(); });
    }
    // The player's source voice, or null.
    xaudio2::IXAudio2Voice* sourceVoice() const {
        // Takes the first source voice on the engine, which identifies the player's voice only as
        // long as no test makes another one. A null result is how the tests see that the voice is
        // gone.
        for (xaudio2::IXAudio2Voice* v : xaudio2::hooks::voices(m_rig.engine())) {
            if (xaudio2::hooks::voiceState(v).kind == xaudio2::hooks::VoiceKind::Source) return v;
        }
        return nullptr;
    }
    float voiceGain() const {
        xaudio2::IXAudio2Voice* v = sourceVoice();
        // No fader yields -1, so a missing voice fails a comparison with 0 instead of passing for
        // a silent one.
        return v != nullptr ? xaudio2::hooks::voiceState(v).volume : -1.0f;
    }
    bool voiceStarted() const {
        xaudio2::IXAudio2Voice* v = sourceVoice();
        // False both for a stopped voice and for no voice at all. Tests that need to tell these
        // apart also look at sourceVoice() or the state word.
        return v != nullptr && xaudio2::hooks::voiceState(v).started;
    }
    SStrPlayerStatus status() {
        SStrPlayerStatus s{};
        // EXPECT rather than ASSERT, since a gtest ASSERT returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_EQ(m_player.getStatus(&s, nullptr), MSND_OK);
        return s;
    }
    // The fader value 'elapsed' ms into a linear fade.
    static float linear(float from, float to, std::uint32_t elapsed, std::uint32_t duration) {
        // For example, 40 ms into a 100 ms fade from 1 to 0 gives 0.6. The duration must not be 0.
        // Tests compare the result for exact equality, so regrouping the arithmetic could change
        // the last bit and fail them.
        return from + (to - from) * static_cast<float>(elapsed) / static_cast<float>(duration);
    }

    // Files outlive the player (TearDown destroys it first).
    StreamFile& newFile(StreamBytes bytes) {
        // Held by pointer so that the returned reference, and the address the player keeps,
        // survive the vector growing.
        m_files.push_back(std::make_unique<StreamFile>(std::move(bytes)));
        return *m_files.back();
    }
    HeldStream& newHeld(StreamBytes bytes) {
        m_held.push_back(std::make_unique<HeldStream>(std::move(bytes)));
        return *m_held.back();
    }

    // Members are destroyed in reverse order: the player first, then its decode buffer and the
    // files, and the rig with the device core last. Keep the player at the end and the rig at the
    // front.
    z64test::AudioRig m_rig{stereoParams()};
    std::vector<std::unique_ptr<StreamFile>> m_files;
    std::vector<std::unique_ptr<HeldStream>> m_held;
    std::vector<std::uint8_t> m_decode;
    CMsndStrPlayer m_player;
};

TEST_F(StrPlayerTest, VolumeFadeWaitsWhilePausedButOuterVolumeFades) {
    StreamFile& file = newFile(constantWave(8000, kRate));
    ASSERT_EQ(m_player.postCommand(playCommand(&file, STR_OPT_START_PAUSED), true), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_player.getState(), STR_STATE_PLAYING | STR_STATE_PAUSED);
    EXPECT_FALSE(voiceStarted());

    SStrCommand fades = command(STR_CMD_VOLUME | STR_CMD_OUTER_VOLUME);
    fades.volume = 0.0f;
    fades.volumeFade = 100;
    fades.outerVolume = 0.5f;
    fades.outerVolumeFade = 100;
    ASSERT_EQ(m_player.postCommand(fades, true), 0);
    ASSERT_TRUE(settle());
    // Ten passes cover the full 100 ms of both fades. The outer volume arrives at 0.5, while the
    // paused stream's own volume is still 1 with its fade bit set.
    ASSERT_TRUE(step(10));
    ASSERT_TRUE(synced());
    SStrPlayerStatus s = status();
    EXPECT_EQ(s.outerVolume, 0.5f);
    EXPECT_EQ(s.volume, 1.0f);
    EXPECT_NE(s.state & STR_STATE_VOLUME_FADE, 0u);

    ASSERT_EQ(m_player.postCommand(command(STR_CMD_RESUME), true), 0);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(voiceStarted());
    // The waiting fade counts from the resume, not from its post: 40 ms later the volume is 0.6,
    // and the outer volume of 0.5 brings the voice to 0.3.
    ASSERT_TRUE(step(4));
    ASSERT_TRUE(synced());
    EXPECT_EQ(status().volume, linear(1.0f, 0.0f, 40, 100));
    EXPECT_EQ(voiceGain(), linear(1.0f, 0.0f, 40, 100) * 0.5f);
    ASSERT_TRUE(step(6));
    ASSERT_TRUE(synced());
    s = status();
    EXPECT_EQ(s.volume, 0.0f);
    EXPECT_EQ(s.state & STR_STATE_VOLUME_FADE, 0u);
}

TEST_F(StrPlayerTest, StopFadeOf60000MsRunsFor30000Ms) {
    // The wave lasts 100 ms but the test renders 600 ms, so it loops with an endless count to keep
    // the stream from running out during the fade.
    StreamFile& file = newFile(constantWave(8000, 4800, true));
    ASSERT_EQ(m_player.postCommand(playCommand(&file, 0, 0, 0xFFFFFFFFu), true), 0);
    ASSERT_TRUE(settle());
    SStrCommand stop = command(STR_CMD_STOP);
    stop.stopFade = 60000;
    stop.stopCurve = STR_CURVE_LINEAR;
    ASSERT_EQ(m_player.postCommand(stop, true), 0);
    ASSERT_TRUE(settle());
    EXPECT_NE(m_player.getState() & STR_STATE_FADING_OUT, 0u);
    EXPECT_EQ(voiceGain(), 1.0f);
    // The fade runs at the pace of 30000 ms, not of 60000.
    ASSERT_TRUE(step(30));
    ASSERT_TRUE(synced());
    EXPECT_EQ(voiceGain(), 1.0f - 300.0f / 30000.0f);
    ASSERT_TRUE(step(30));
    ASSERT_TRUE(synced());
    EXPECT_EQ(voiceGain(), 1.0f - 600.0f / 30000.0f);
    EXPECT_NE(m_player.getState() & STR_STATE_FADING_OUT, 0u);
}

TEST_F(StrPlayerTest, FadeEndingAboveStopLevelKeepsPlaying) {
    // A fade-in ends at 1: its bits clear and the stream plays on.
    StreamFile& file = newFile(constantWave(8000, kRate));
    ASSERT_EQ(m_player.postCommand(playCommand(&file, 0, 50), true), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_player.getState(), STR_STATE_PLAYING | STR_STATE_FADING_IN);
    EXPECT_EQ(voiceGain(), 0.0f);
    // Five passes are the whole 50 ms of the fade-in.
    ASSERT_TRUE(step(5));
    ASSERT_TRUE(synced());
    EXPECT_EQ(m_player.getState(), STR_STATE_PLAYING);
    EXPECT_EQ(voiceGain(), 1.0f);
    EXPECT_TRUE(voiceStarted());
}

TEST_F(StrPlayerTest, PostWhilePendingIsBusyOrWaitsUntilTaken) {
    HeldStream& held = newHeld(constantWave(8000, kRate));
    ASSERT_EQ(m_player.postCommand(playCommand(&held.file), false), 0);
    // The control thread now waits inside the play for the file.
    ASSERT_TRUE(held.file.waitUntilWaiting(1));

    SStrCommand volume = command(STR_CMD_VOLUME);
    volume.volume = 0.5f;
    // This post is accepted without waiting because the control thread already took the play out
    // of the slot, although it is still carrying it out. The next one finds the slot full and
    // returns 1.
    ASSERT_EQ(m_player.postCommand(volume, false), 0);
    EXPECT_TRUE(m_player.commandPending());
    EXPECT_EQ(m_player.postCommand(volume, false), 1);
    EXPECT_EQ(m_player.postCommand(command(0), false), 0);  // nothing to post

    std::atomic<bool> returned{false};
    // Starts at -1 so that neither of the two results seen here, 0 for posted and 1 for busy, can
    // be mistaken for a post that never finished.
    std::atomic<std::int32_t> result{-1};
    SStrCommand later = command(STR_CMD_VOLUME);
    later.volume = 0.25f;
    // Up to the join only EXPECT checks may follow: an ASSERT would leave the test with the thread
    // still joinable, and the destructor of std::thread would then terminate the program.
    std::thread poster([&] {
        result.store(m_player.postCommand(later, true));
        returned.store(true);
    });
    // The pending command cannot be taken while the thread is held.
    EXPECT_TRUE(m_player.commandPending());
    EXPECT_FALSE(returned.load());
    held.file.releaseAll();
    poster.join();
    EXPECT_EQ(result.load(), 0);
    ASSERT_TRUE(settle());
    // The 0.5 posted first is taken before the slot frees up for the waiting 0.25, so the later
    // value is the one that remains.
    EXPECT_EQ(status().volume, 0.25f);
    EXPECT_EQ(m_player.getState(), STR_STATE_PLAYING);
}

TEST_F(StrPlayerTest, PlayAndStopInOneCommand) {
    struct Case {
        const char* name;
        std::uint32_t stopFade;
    };
    for (const Case& c : {Case{"at once", 0}, Case{"with a fade", 100}}) {
        SCOPED_TRACE(c.name);
        // A new file for each case, so its release count starts at 0 and must end at exactly 1.
        StreamFile& file = newFile(constantWave(8000, kRate));
        SStrCommand both = playCommand(&file);
        both.flags |= STR_CMD_STOP;
        both.stopFade = c.stopFade;
        ASSERT_EQ(m_player.postCommand(both, true), 0);
        ASSERT_TRUE(settle());
        if (c.stopFade == 0) {
            // Played (no failure), then stopped: nothing left behind.
            EXPECT_TRUE(eventually([&] { return m_player.getState() == 0; }));
            EXPECT_TRUE(eventually([&] { return sourceVoice() == nullptr; }));
            EXPECT_FALSE(file.isInUse());
        } else {
            // The stop came after the play: the new stream fades out.
            EXPECT_EQ(m_player.getState(), STR_STATE_PLAYING | STR_STATE_FADING_OUT);
            EXPECT_TRUE(voiceStarted());
            // Ten passes complete the 100 ms fade. There is no synced() here, as the stream ends
            // with the fade; the checks below poll for the end instead.
            ASSERT_TRUE(step(10));
            EXPECT_TRUE(eventually([&] { return m_player.getState() == 0; }));
            EXPECT_TRUE(eventually([&] { return !file.isInUse(); }));
        }
        EXPECT_EQ(file.lastReleases.load(), 1);
    }
}

TEST_F(StrPlayerTest, DestroyReleasesTheFileOfAnUnconsumedPlay) {
    HeldStream& held = newHeld(constantWave(8000, kRate));
    ASSERT_EQ(m_player.postCommand(playCommand(&held.file), false), 0);
    ASSERT_TRUE(held.file.waitUntilWaiting(1));
    StreamFile& waiting = newFile(constantWave(8000, kRate));
    // The control thread is held inside the first play, so this one stays in the slot with the use
    // it took on its file.
    ASSERT_EQ(m_player.postCommand(playCommand(&waiting), false), 0);
    EXPECT_TRUE(waiting.isInUse());

    // Destroy cannot finish while the control thread is held, so it runs on a thread of its own
    // and leaves this one free to release the file.
    std::thread destroyer([&] { m_player.destroy(); });
    // The quit joins the play that was never carried out; then the thread may go on.
    EXPECT_TRUE(eventually([&] {
        return (m_player.pendingFlags() & (STR_CMD_QUIT | STR_CMD_PLAY)) ==
               (STR_CMD_QUIT | STR_CMD_PLAY);
    }));
    // Released only after both flags were seen together. Any earlier, the control thread could
    // take the second play before the quit arrived, and the test would no longer cover an
    // unconsumed play.
    held.file.releaseAll();
    destroyer.join();
    EXPECT_FALSE(waiting.isInUse());
    EXPECT_EQ(waiting.lastReleases.load(), 1);
    EXPECT_FALSE(held.file.isInUse());
    EXPECT_EQ(m_player.getState(), 0u);
    EXPECT_EQ(sourceVoice(), nullptr);
}

TEST_F(StrPlayerTest, PauseFadeRunsTheVoiceUntilSilentAndResumeCancelsIt) {
    StreamFile& file = newFile(constantWave(8000, 4800, true));
    ASSERT_EQ(m_player.postCommand(playCommand(&file, 0, 0, 0xFFFFFFFFu), true), 0);
    ASSERT_TRUE(settle());
    SStrCommand pause = command(STR_CMD_PAUSE);
    pause.pauseFade = 1000;
    ASSERT_EQ(m_player.postCommand(pause, true), 0);
    ASSERT_TRUE(settle());
    EXPECT_NE(m_player.getState() & STR_STATE_PAUSING, 0u);

    // 99 passes are 990 of the 1000 ms: the gain is down to 0.01 and the voice still runs. The
    // hundredth pass stops it and turns PAUSING into PAUSED.
    ASSERT_TRUE(step(99));
    ASSERT_TRUE(synced());
    EXPECT_TRUE(voiceStarted());
    EXPECT_EQ(voiceGain(), linear(1.0f, 0.0f, 990, 1000));
    EXPECT_EQ(m_player.getState() & (STR_STATE_PAUSING | STR_STATE_PAUSED), STR_STATE_PAUSING);
    ASSERT_TRUE(step(1));
    ASSERT_TRUE(synced());
    EXPECT_FALSE(voiceStarted());
    EXPECT_EQ(m_player.getState() & (STR_STATE_PAUSING | STR_STATE_PAUSED), STR_STATE_PAUSED);

    ASSERT_EQ(m_player.postCommand(command(STR_CMD_RESUME), true), 0);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(voiceStarted());
    // The pause left its fader at 0; a resume sets it back to 1 in one step, without a fade-in.
    EXPECT_EQ(voiceGain(), 1.0f);

    // A resume halfway through the pausing fade: no pause, the gain back at once.
    ASSERT_EQ(m_player.postCommand(pause, true), 0);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(step(30));
    ASSERT_TRUE(synced());
    EXPECT_EQ(voiceGain(), linear(1.0f, 0.0f, 300, 1000));
    ASSERT_EQ(m_player.postCommand(command(STR_CMD_RESUME), true), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(voiceGain(), 1.0f);
    // Rendered directly, since step() waits for updates that do not come when nothing fades. The
    // 80 passes are 800 ms, longer than the 700 ms the cancelled fade had left, so a fade still
    // running would have paused the voice by now.
    EXPECT_EQ(m_rig.render(80), 80);
    EXPECT_TRUE(voiceStarted());
    EXPECT_EQ(m_player.getState() & (STR_STATE_PLAYING | STR_STATE_PAUSING | STR_STATE_PAUSED),
              STR_STATE_PLAYING);
}

TEST_F(StrPlayerTest, StateWordThroughAPlay) {
    HeldStream& held = newHeld(constantWave(8000, 4800, true));
    // Loops are counted as buffers are queued: an endless count keeps some left.
    ASSERT_EQ(m_player.postCommand(playCommand(&held.file, 0, 50, 0xFFFFFFFFu), false), 0);
    ASSERT_TRUE(held.file.waitUntilWaiting(1));
    // While the play waits for its file the word holds just the playing bit and bit 0x2, the one
    // settle() waits on. The loop and fade-in bits appear only once the header has been read.
    EXPECT_EQ(m_player.getState(), 3u);
    held.file.releaseAll();
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_player.getState(), STR_STATE_PLAYING | STR_STATE_LOOPS | STR_STATE_FADING_IN);
    ASSERT_TRUE(step(5));
    ASSERT_TRUE(synced());
    EXPECT_EQ(m_player.getState(), STR_STATE_PLAYING | STR_STATE_LOOPS);

    ASSERT_EQ(m_player.postCommand(command(STR_CMD_PAUSE), true), 0);
    ASSERT_TRUE(settle());
    // Without a fade time the pause goes straight to PAUSED and PAUSING does not show.
    EXPECT_EQ(m_player.getState(), STR_STATE_PLAYING | STR_STATE_LOOPS | STR_STATE_PAUSED);
    ASSERT_EQ(m_player.postCommand(command(STR_CMD_RESUME), true), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_player.getState(), STR_STATE_PLAYING | STR_STATE_LOOPS);

    SStrCommand stop = command(STR_CMD_STOP);
    stop.stopFade = 50;
    ASSERT_EQ(m_player.postCommand(stop, true), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_player.getState(), STR_STATE_PLAYING | STR_STATE_LOOPS | STR_STATE_FADING_OUT);
    ASSERT_TRUE(step(5));
    EXPECT_TRUE(eventually([&] { return m_player.getState() == 0; }));
}

TEST_F(StrPlayerTest, FailedPlaysReportFailure) {
    struct Case {
        const char* name;
        StreamBytes bytes;
        std::uint32_t options;
        std::uint32_t position;
        bool failVoice;
    };
    StreamBytes garbage(4096, 0x5A);
    const Case cases[] = {
        {"not a stream", garbage, 0, 0, false},
        {"start beyond the end", constantWave(8000, 4800), 0, 4800, false},
        {"voice cannot be made", constantWave(8000, 4800), 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failVoice) {
            xaudio2::hooks::failCall(xaudio2::hooks::Call::CreateSourceVoice, win32::E_FAIL);
        }
        StreamFile& file = newFile(c.bytes);
        SStrCommand play = playCommand(&file, c.options);
        // Positions count from 0, so 4800 in a wave of 4800 frames is the first one past the end;
        // 4799 would be the last valid start.
        play.position = c.position;
        // A play that fails is still posted with result 0. The failure comes later, on the control
        // thread, and shows only in the state word.
        ASSERT_EQ(m_player.postCommand(play, true), 0);
        ASSERT_TRUE(settle());
        EXPECT_EQ(m_player.getState(), STR_STATE_FAILED);
        EXPECT_FALSE(file.isInUse());
        EXPECT_EQ(sourceVoice(), nullptr);
        // Takes the injected failure back before the next round; for the cases that did not set
        // one this changes nothing.
        xaudio2::hooks::failCall(xaudio2::hooks::Call::CreateSourceVoice, win32::S_OK, 0);
        // The next post clears the failure.
        ASSERT_EQ(m_player.postCommand(command(STR_CMD_VOLUME), true), 0);
        // Read before settle(), so the bit must already be clear when the post returns.
        EXPECT_EQ(m_player.getState() & STR_STATE_FAILED, 0u);
        ASSERT_TRUE(settle());
    }
}

TEST_F(StrPlayerTest, GainIsZeroWhileMutedAndTheFadersProductOtherwise) {
    StreamFile& file = newFile(constantWave(8000, kRate));
    SStrCommand play = playCommand(&file, STR_OPT_VOLUME);
    // The initial volume comes with STR_OPT_VOLUME in the play's options. The outer volume of 0.8
    // set below then makes the gain 0.4.
    play.initialVolume = 0.5f;
    ASSERT_EQ(m_player.postCommand(play, true), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(voiceGain(), 0.5f);
    SStrCommand outer = command(STR_CMD_OUTER_VOLUME);
    outer.outerVolume = 0.8f;
    ASSERT_EQ(m_player.postCommand(outer, true), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(voiceGain(), 0.5f * 0.8f);

    m_player.setMute(true);
    // Checked without settling: setMute has to reach the voice before it returns, and so does the
    // unmute below.
    EXPECT_EQ(voiceGain(), 0.0f);
    // Fades go on underneath the mute without reaching the voice.
    SStrCommand volume = command(STR_CMD_VOLUME);
    volume.volume = 0.25f;
    volume.volumeFade = 100;
    ASSERT_EQ(m_player.postCommand(volume, true), 0);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(step(4));
    ASSERT_TRUE(synced());
    EXPECT_EQ(voiceGain(), 0.0f);
    m_player.setMute(false);
    // The fade from 0.5 to 0.25 went on for 40 ms under the mute and stands at 0.4; times 0.8 the
    // voice gets 0.32 at once, not the level it had when muted.
    EXPECT_EQ(voiceGain(), linear(0.5f, 0.25f, 40, 100) * 0.8f);
    ASSERT_TRUE(step(6));
    ASSERT_TRUE(synced());
    EXPECT_EQ(voiceGain(), 0.25f * 0.8f);
}

TEST_F(StrPlayerTest, PositionalStreamFollowsUpdate3D) {
    const auto emitterAt = [](float x, float z, float vz) {
        SStrEmitter e{};
        e.position = {x, 0.0f, z, 1.0f};
        e.velocity = {0.0f, 0.0f, vz, 0.0f};
        e.minDistance = 1.0f;
        e.maxDistance = 1000.0f;
        return e;
    };
    // Runs the device core's own calculation on the same emitter, so the tests can demand an exact
    // gain. The separate checks against 0.2 and 0.5 guard against both sides being wrong in the
    // same way.
    const auto expected = [&](const SStrEmitter& e) {
        SEmitter3D out;
        initEmitter(out);
        out.lowPassFactor = 0.0f;
        out.position = e.position;
        out.velocity = e.velocity;
        out.minDistance = e.minDistance;
        out.maxDistance = e.maxDistance;
        m_rig.core()->calculateEmitter(out);
        return out;
    };
    // Front left and front right of the source's main-mix send.
    const auto frontPair = [&] {
        const xaudio2::hooks::VoiceState s = xaudio2::hooks::voiceState(sourceVoice());
        EXPECT_FALSE(s.sends.empty());
        // The source is mono, so the matrix has one entry for each output channel and the first
        // two are front left and front right.
        const std::vector<float>& m = s.sends.front().matrix;
        return std::make_pair(m.at(0), m.at(1));
    };

    StreamFile& file = newFile(constantWave(8000, kRate));
    // The distance is 5 (a 3-4-5 triangle), which with a minimum distance of 1 gives a volume of
    // 1/5. The positive x must make the right side louder.
    const SStrEmitter right = emitterAt(3.0f, -4.0f, 0.0f);
    ASSERT_EQ(m_player.postCommand3D(playCommand(&file), &right, true), 0);
    ASSERT_TRUE(settle());
    const SEmitter3D a = expected(right);
    ASSERT_NEAR(a.attenuatedVolume, 0.2f, 1e-6f);
    EXPECT_EQ(voiceGain(), a.attenuatedVolume);
    EXPECT_FLOAT_EQ(xaudio2::hooks::voiceState(sourceVoice()).frequencyRatio, a.doppler);
    const auto [leftA, rightA] = frontPair();
    EXPECT_GT(rightA, leftA);

    // Straight ahead at distance 2 the volume is 1/2 and both sides are equal. The velocity along
    // +z carries the emitter from z = -2 towards the origin, which raises the pitch.
    const SStrEmitter ahead = emitterAt(0.0f, -2.0f, 20.0f);
    EXPECT_EQ(m_player.update3D(ahead), 0);
    const SEmitter3D b = expected(ahead);
    ASSERT_NEAR(b.attenuatedVolume, 0.5f, 1e-6f);
    ASSERT_GT(b.doppler, 1.0f);
    EXPECT_EQ(voiceGain(), b.attenuatedVolume);
    EXPECT_FLOAT_EQ(xaudio2::hooks::voiceState(sourceVoice()).frequencyRatio, b.doppler);
    const auto [leftB, rightB] = frontPair();
    EXPECT_FLOAT_EQ(leftB, rightB);

    // A plain command makes the stream plain again: update3D then does nothing.
    ASSERT_EQ(m_player.postCommand(command(STR_CMD_VOLUME), true), 0);
    ASSERT_TRUE(settle());
    // The result 1 means nothing was applied; the call above on the positional stream returned 0.
    EXPECT_EQ(m_player.update3D(right), 1);
}

TEST_F(StrPlayerTest, CreatePlayDestroyLeavesNothingBehind) {
    // The player made by SetUp goes first, so the voice count taken next is a baseline without it.
    m_player.destroy();
    const long voices = xaudio2::hooks::liveVoices();
    StreamFile& file = newFile(constantWave(8000, kRate));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(m_player.create(m_rig.core(), {static_cast<std::uint32_t>(m_decode.size()),
                                                 m_decode.data(), 0}),
                  MSND_OK);
        ASSERT_EQ(m_player.postCommand(playCommand(&file), true), 0);
        ASSERT_TRUE(settle());
        EXPECT_EQ(m_player.getState(), STR_STATE_PLAYING);
        EXPECT_EQ(xaudio2::hooks::liveVoices(), voices + 1);
        // Destroyed in the middle of playing, without a stop: the voice and the use on the file
        // must go all the same. The same file serves each round, so a use left behind would show.
        m_player.destroy();
        EXPECT_EQ(xaudio2::hooks::liveVoices(), voices);
        EXPECT_FALSE(file.isInUse());
        EXPECT_EQ(m_player.getState(), 0u);
    }
    EXPECT_EQ(m_player.create(nullptr, {0, nullptr, 0}), MSND_E_PLATFORM);
}

TEST_F(StrPlayerTest, StartPositionInEachModeAndStatus) {
    struct Case {
        const char* name;
        std::uint32_t mode;
        // Its meaning depends on the mode. 500 ms at 48000 Hz is frame 24000; a fraction is passed
        // as the bits of a float, so 0.25 of 48000 frames is 12000; the zero mode ignores the 777.
        std::uint32_t value;
        std::uint32_t frame;
    };
    const Case cases[] = {
        {"frames", STR_OPT_POSITION_FRAMES, 1000, 1000},
        {"milliseconds", STR_OPT_POSITION_MILLISECONDS, 500, 24000},
        {"fraction", STR_OPT_POSITION_FRACTION, std::bit_cast<std::uint32_t>(0.25f), 12000},
        {"zero", STR_OPT_POSITION_ZERO, 777, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamFile& file = newFile(constantWave(8000, kRate));
        // Starting paused keeps the stream at its start position, so the played sample count is
        // reliably 0 when the status is read.
        SStrCommand play = playCommand(&file, c.mode | STR_OPT_START_PAUSED);
        play.position = c.value;
        ASSERT_EQ(m_player.postCommand(play, true), 0);
        ASSERT_TRUE(settle());
        const SStrPlayerStatus s = status();
        EXPECT_EQ(s.state, STR_STATE_PLAYING | STR_STATE_PAUSED);
        EXPECT_EQ(s.startFrame, c.frame);
        EXPECT_EQ(s.info.totalFrames, kRate);
        EXPECT_EQ(s.info.sampleRate, kRate);
        EXPECT_EQ(s.buffered, 1.0f);  // a memory stream
        EXPECT_EQ(s.samplesPlayed, 0u);
    }
    EXPECT_EQ(m_player.getStatus(nullptr, nullptr), MSND_E_INVALID_ARG);
}

TEST_F(StrPlayerTest, PostedTrackVolumesAreTheCommandsOwn) {
    HeldStream& held = newHeld(constantWave(8000, kRate));
    ASSERT_EQ(m_player.postCommand(playCommand(&held.file), false), 0);
    ASSERT_TRUE(held.file.waitUntilWaiting(1));

    StreamFile& file = newFile(constantWave(8000, kRate));
    SStrCommand play = playCommand(&file);
    play.trackRoom[0] = {0, 0.5f};
    play.trackRoom[1] = {7, 0.125f};  // no seventh track: ignored
    play.trackCount = 2;
    // The pointer leads into the caller's own record. A plain copy of the command would still
    // point there, so the posted command needs its own track entries.
    play.tracks = play.trackRoom;
    ASSERT_EQ(m_player.postCommand(play, false), 0);
    // The caller fills its record again while the command waits.
    play.trackRoom[0] = {0, 0.875f};
    held.file.releaseAll();
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_player.getState(), STR_STATE_PLAYING);
    const xaudio2::hooks::VoiceState v = xaudio2::hooks::voiceState(sourceVoice());
    ASSERT_EQ(v.channelVolumes.size(), 1u);
    // 0.5 is the value at the time of the post; 0.875 would mean the player had read the caller's
    // record later. The track volume lands on the voice's single channel and leaves the overall
    // gain at 1.
    EXPECT_EQ(v.channelVolumes[0], 0.5f);
    EXPECT_EQ(v.volume, 1.0f);
}

}  // namespace msnd_str_player_test
