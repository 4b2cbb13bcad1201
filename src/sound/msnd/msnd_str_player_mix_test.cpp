// Stream player fades in the mix: constant-level streams played through stream players on a
// device core with no master effects, read pass by pass from the capture against the levels
// the faders are computed to give here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/xaudio2/xaudio2.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_str_file.h"
#include "sound/msnd/msnd_str_player.h"
#include "sound/msnd/msnd_types.h"
#include "testing/audio_rig.h"
#include "testing/platform_hooks.h"
#include "testing/wave_writer.h"

namespace msnd_str_player_mix_test {

using namespace msnd;
using z64test::eventually;
using z64test::StreamBytes;

constexpr std::uint32_t kRate = 48000;  // the engine's: the stream plays sample for sample
constexpr std::uint32_t kPass = xaudio2::PASS_FRAMES;
constexpr float kTolerance = 2e-6f;

SDeviceCoreParams stereoParams() {
    SDeviceCoreParams params{};
    params.speakerChannels = 2;
    return params;
}

// A memory stream file of a mono 16-bit wave holding one sample value.
class ConstantStream : public CMsndStrFile {
public:
    ConstantStream(std::int16_t level, std::uint32_t frames)
        : m_bytes(z64test::waveFile(
              z64test::pcm16Wave(1, kRate, std::vector<std::int16_t>(frames, level)))) {
        openFromMemory(m_bytes.data(), static_cast<std::uint32_t>(m_bytes.size()), nullptr);
    }
    ~ConstantStream() override { close(nullptr); }

private:
    StreamBytes m_bytes;
};

// The shapes as written, in double.
double shape(std::uint32_t curve, double x) {
    const double pi = 3.14159265358979323846;
    switch (curve) {
        case STR_CURVE_SINE:
            return std::sin(x * pi / 2.0);
        case STR_CURVE_SQUARE:
            return x * x;
        case STR_CURVE_S:
            return (std::sin((x - 0.5) * pi) + 1.0) / 2.0;
        default:
            return x;
    }
}

// A linear fader's value 'elapsed' ms into its fade, as the fader computes it.
float linear(float from, float to, std::uint32_t elapsed, std::uint32_t duration) {
    return from + (to - from) * static_cast<float>(elapsed) / static_cast<float>(duration);
}

// A device core, stream players on it and the streams they play.
class MixRig {
public:
    MixRig() : m_rig(stereoParams()) {}
    ~MixRig() {
        for (std::unique_ptr<Player>& p : m_players) p->player.destroy();
    }
    MixRig(const MixRig&) = delete;
    MixRig& operator=(const MixRig&) = delete;

    bool ok() const { return m_rig.result() == MSND_OK; }
    CMsndStrPlayer& addPlayer() {
        m_players.push_back(std::make_unique<Player>());
        Player& p = *m_players.back();
        EXPECT_EQ(p.player.create(m_rig.core(), {static_cast<std::uint32_t>(p.decode.size()),
                                                 p.decode.data(), 0}),
                  MSND_OK);
        return p.player;
    }
    CMsndStrFile* addStream(std::int16_t level, std::uint32_t frames) {
        m_streams.push_back(std::make_unique<ConstantStream>(level, frames));
        return m_streams.back().get();
    }
    std::uint32_t now() const { return m_rig.core()->engineCallback().passCount() * 10; }

    // Every player has taken its commands and updated its faders at the current time.
    bool settled() {
        for (std::unique_ptr<Player>& p : m_players) {
            CMsndStrPlayer& player = p->player;
            if (!eventually([&] {
                    return player.pendingFlags() == 0 && (player.getState() & 0x2) == 0 &&
                           player.lastUpdateTime() == now();
                })) {
                return false;
            }
        }
        return true;
    }

    // One pass, rendered once every player has run its fader update at the pass's time. Each
    // control thread is woken at once by a command its stream ignores (a loop count for a
    // stream without a loop) rather than by its 5 ms wake-up. The pass's left channel, or
    // nothing when the pass is not one constant level.
    std::vector<float> pass() {
        for (std::unique_ptr<Player>& p : m_players) {
            SStrCommand wake{};
            wake.flags = STR_CMD_LOOP_COUNT;
            p->player.postCommand(wake, true);
        }
        if (!settled()) return {};
        m_rig.clearCapture();
        if (m_rig.render(1) != 1) return {};
        const std::vector<float> capture = m_rig.capture();
        std::vector<float> left;
        for (std::size_t i = 0; i < capture.size(); i += 2) left.push_back(capture[i]);
        return left;
    }
    // The pass's constant level (NaN when it is not constant).
    float level() {
        const std::vector<float> left = pass();
        if (left.size() != kPass) return std::nanf("");
        for (float v : left) {
            if (v != left.front()) return std::nanf("");
        }
        return left.front();
    }

private:
    struct Player {
        std::vector<std::uint8_t> decode = std::vector<std::uint8_t>(64 * 1024);
        CMsndStrPlayer player;
    };
    z64test::AudioRig m_rig;
    std::vector<std::unique_ptr<ConstantStream>> m_streams;
    std::vector<std::unique_ptr<Player>> m_players;
};

SStrCommand playCommand(CMsndStrFile* file, std::uint32_t fadeIn = 0,
                        std::uint32_t curve = STR_CURVE_LINEAR) {
    SStrCommand c{};
    c.flags = STR_CMD_PLAY;
    c.file = file;
    file->addUse();
    c.fadeInTime = fadeIn;
    c.fadeInCurve = curve;
    return c;
}

SStrCommand command(std::uint32_t flags) {
    SStrCommand c{};
    c.flags = flags;
    return c;
}

// The capture of a 0.5 mono stream at gain 1: half of the centre pan's equal-power share.
constexpr float kFullLevel = 0.5f * 0.70710677f;

class StrPlayerFadeInMixTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(StrPlayerFadeInMixTest, FadeInFollowsItsCurvePassByPass) {
    const std::uint32_t curve = GetParam();
    MixRig rig;
    ASSERT_TRUE(rig.ok());
    CMsndStrPlayer& player = rig.addPlayer();
    ASSERT_EQ(player.postCommand(playCommand(rig.addStream(16384, kRate * 2), 1000, curve), true),
              0);
    ASSERT_TRUE(rig.settled());
    std::vector<float> levels;
    for (int j = 0; j < 105; ++j) levels.push_back(rig.level());
    // The end of the fade gives the stream's full level; every pass before it its share.
    const float full = levels.back();
    ASSERT_NEAR(full, kFullLevel, 1e-6f);
    for (int j = 0; j < 105; ++j) {
        SCOPED_TRACE("pass " + std::to_string(j));
        const double x = j < 100 ? static_cast<double>(j) / 100.0 : 1.0;
        EXPECT_NEAR(levels[static_cast<std::size_t>(j)], full * shape(curve, x), kTolerance);
    }
    EXPECT_EQ(player.getState(), STR_STATE_PLAYING);
}

std::string curveName(const ::testing::TestParamInfo<std::uint32_t>& param) {
    switch (param.param) {
        case STR_CURVE_SINE:
            return "Sine";
        case STR_CURVE_SQUARE:
            return "Square";
        case STR_CURVE_S:
            return "SCurve";
        default:
            return "Linear";
    }
}

INSTANTIATE_TEST_SUITE_P(Curves, StrPlayerFadeInMixTest,
                         ::testing::Values(STR_CURVE_LINEAR, STR_CURVE_SINE, STR_CURVE_SQUARE,
                                           STR_CURVE_S),
                         curveName);

TEST(StrPlayerMixTest, PauseFadeReachesSilenceUntilResume) {
    MixRig rig;
    ASSERT_TRUE(rig.ok());
    CMsndStrPlayer& player = rig.addPlayer();
    ASSERT_EQ(player.postCommand(playCommand(rig.addStream(16384, kRate * 2)), true), 0);
    ASSERT_TRUE(rig.settled());
    const float full = rig.level();
    ASSERT_NEAR(full, kFullLevel, 1e-6f);

    SStrCommand pause = command(STR_CMD_PAUSE);
    pause.pauseFade = 1000;
    ASSERT_EQ(player.postCommand(pause, true), 0);
    ASSERT_TRUE(rig.settled());
    for (std::uint32_t j = 0; j < 100; ++j) {
        SCOPED_TRACE("pass " + std::to_string(j));
        EXPECT_NEAR(rig.level(), full * linear(1.0f, 0.0f, j * 10, 1000), kTolerance);
    }
    // The fade has reached 0: the stream pauses and the mix is silent until the resume.
    for (int j = 0; j < 10; ++j) EXPECT_EQ(rig.level(), 0.0f);
    EXPECT_EQ(player.getState(), STR_STATE_PLAYING | STR_STATE_PAUSED);
    ASSERT_EQ(player.postCommand(command(STR_CMD_RESUME), true), 0);
    ASSERT_TRUE(rig.settled());
    EXPECT_EQ(rig.level(), full);
    EXPECT_EQ(player.getState(), STR_STATE_PLAYING);
}

TEST(StrPlayerMixTest, VolumeAndOuterVolumeFadesMultiply) {
    MixRig rig;
    ASSERT_TRUE(rig.ok());
    CMsndStrPlayer& player = rig.addPlayer();
    ASSERT_EQ(player.postCommand(playCommand(rig.addStream(16384, kRate)), true), 0);
    ASSERT_TRUE(rig.settled());
    const float full = rig.level();
    ASSERT_NEAR(full, kFullLevel, 1e-6f);

    SStrCommand fades = command(STR_CMD_VOLUME | STR_CMD_OUTER_VOLUME);
    fades.volume = 0.5f;
    fades.volumeFade = 500;
    fades.outerVolume = 0.25f;
    fades.outerVolumeFade = 300;
    ASSERT_EQ(player.postCommand(fades, true), 0);
    ASSERT_TRUE(rig.settled());
    for (std::uint32_t j = 0; j < 55; ++j) {
        SCOPED_TRACE("pass " + std::to_string(j));
        const float volume = j < 50 ? linear(1.0f, 0.5f, j * 10, 500) : 0.5f;
        const float outer = j < 30 ? linear(1.0f, 0.25f, j * 10, 300) : 0.25f;
        EXPECT_NEAR(rig.level(), full * (volume * outer), kTolerance);
    }
}

TEST(StrPlayerMixTest, CrossFadeSumsBothStreamsAtTheirLevels) {
    MixRig rig;
    ASSERT_TRUE(rig.ok());
    CMsndStrPlayer& outgoing = rig.addPlayer();
    CMsndStrPlayer& incoming = rig.addPlayer();
    ASSERT_EQ(outgoing.postCommand(playCommand(rig.addStream(16384, kRate * 4)), true), 0);
    ASSERT_TRUE(rig.settled());
    const float fullOut = rig.level();
    ASSERT_NEAR(fullOut, kFullLevel, 1e-6f);
    const float fullIn = fullOut / 2.0f;  // the incoming stream holds half the sample value

    SStrCommand stop = command(STR_CMD_STOP);
    stop.stopFade = 3000;
    stop.stopCurve = STR_CURVE_LINEAR;
    ASSERT_EQ(outgoing.postCommand(stop, true), 0);
    ASSERT_EQ(incoming.postCommand(playCommand(rig.addStream(8192, kRate * 4), 3000), true), 0);
    ASSERT_TRUE(rig.settled());
    for (int j = 0; j < 305; ++j) {
        SCOPED_TRACE("pass " + std::to_string(j));
        const double x = j < 300 ? static_cast<double>(j) / 300.0 : 1.0;
        EXPECT_NEAR(rig.level(), fullOut * (1.0 - x) + fullIn * x, kTolerance);
    }
    EXPECT_EQ(outgoing.getState(), 0u);
    EXPECT_EQ(incoming.getState(), STR_STATE_PLAYING);
}

TEST(StrPlayerMixTest, StopFadeEndsInThePassItFallsSilent) {
    MixRig rig;
    ASSERT_TRUE(rig.ok());
    CMsndStrPlayer& player = rig.addPlayer();
    ASSERT_EQ(player.postCommand(playCommand(rig.addStream(16384, kRate)), true), 0);
    ASSERT_TRUE(rig.settled());
    const float full = rig.level();
    ASSERT_NEAR(full, kFullLevel, 1e-6f);

    SStrCommand stop = command(STR_CMD_STOP);
    stop.stopFade = 500;
    stop.stopCurve = STR_CURVE_SQUARE;
    ASSERT_EQ(player.postCommand(stop, true), 0);
    ASSERT_TRUE(rig.settled());
    for (int j = 0; j < 50; ++j) {
        SCOPED_TRACE("pass " + std::to_string(j));
        // Down: the square of the time left; the last pass before the end is still above
        // the stop level.
        const double left = 1.0 - static_cast<double>(j) / 50.0;
        const float level = rig.level();
        EXPECT_NEAR(level, full * left * left, kTolerance);
        EXPECT_GT(level, 0.0f);
        EXPECT_EQ(player.getState(), STR_STATE_PLAYING | STR_STATE_FADING_OUT);
    }
    // 500 ms on: the curve is at 0 and the stream stops in this pass.
    EXPECT_EQ(rig.level(), 0.0f);
    EXPECT_EQ(player.getState(), 0u);
    EXPECT_EQ(rig.level(), 0.0f);
}

}  // namespace msnd_str_player_mix_test
