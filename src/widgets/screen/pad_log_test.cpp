// The pad recorder on the input layer's pad and a "ROOT:" folder: recording, looped playback,
// the start combination, and the two development singletons' registration.
#include "widgets/screen/pad_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "app/input/input.h"
#include "app/input/input_test_support.h"
#include "system/input/standard_devices.h"
#include "testing/key_log_writer.h"
#include "widgets/screen/debug_time_count_hud.h"

namespace pad_log_test {

using dinput::Hardware;
using z64test::KeyLogPadLine;

// Drives PadLog against simulated pad hardware and a temporary root folder, one frame() per poll
// of the pad. Scripts of pad lines serve both ways: drive() turns them into device state to be
// recorded, and writeLog() turns them into a file to be played. Results are read back as file
// bytes or as the logical buttons and sticks the game sees. Each recorded frame takes 16 bytes,
// which is where the expected file sizes come from.
constexpr std::uint32_t kIdentityPad = 0x333111FF;
constexpr std::uint32_t kComboHeld = (1u << 7) | (1u << 8);
constexpr std::uint32_t kComboPress = 1u << 14;

std::uint32_t bit(std::uint32_t logical) { return 1u << logical; }

// Adds a pad with 32 buttons and the folder that holds the log to the input layer's fixture. The
// helpers either set the raw device or read what the game gets from it, so a test can tell the two
// sources apart.
class PadLogTest : public vantor::testing::InputTest {
protected:
    bool withRootFolder() const override { return true; }
    void addHardware() override {
        pad = Hardware::addPad(kIdentityPad, 32);
        InputTest::addHardware();
    }
    void SetUp() override {
        InputTest::SetUp();
        // A fatal failure in the base SetUp() only leaves that function, so it has to be checked
        // before the pad is used.
        if (HasFatalFailure()) return;
        vantor::setPadButtonSwap(true);
        ASSERT_NE(vantor::getInputPad(), nullptr);
    }

    std::filesystem::path logPath() const { return root->folder() / "keylog.dat"; }
    std::vector<std::uint8_t> fileBytes() const {
        std::ifstream in(logPath(), std::ios::binary);
        // A file that cannot be opened gives an empty vector, so a size check also catches a
        // missing file.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void writeLog(const std::vector<KeyLogPadLine>& lines, std::int32_t frames) {
        z64test::KeyLogOptions options;
        options.frames = frames;
        const std::vector<std::uint8_t> bytes = z64test::writeKeyLog(lines, options);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before a playback opens it.
        std::ofstream(logPath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // The device as the lines hold it at frame f.
    void drive(const std::vector<KeyLogPadLine>& lines, std::int32_t f) {
        z64test::KeyLogHardware hw;
        // A failed assertion leaves only drive(); the calling test goes on with the old device
        // state.
        ASSERT_TRUE(z64test::keyLogHardwareAt(lines, f, true, &hw));
        dinput::DIJOYSTATE2& s = Hardware::padState(pad);
        for (int raw = 0; raw < 32; ++raw) {
            // The shift binds tighter than the mask, so this takes bit number raw. DirectInput
            // marks a pressed button with the high bit of its byte.
            s.rgbButtons[raw] = (hw.rawButtons >> raw & 1u) ? 0x80 : 0;
        }
        s.rgdwPOV[0] = hw.hat;
        s.lX = hw.axes[0];
        s.lY = hw.axes[1];
        s.lZ = hw.axes[2];
        s.lRz = hw.axes[3];
    }
    void holdEverything() {
        for (int raw = 0; raw < 16; ++raw) Hardware::setButton(pad, raw, true);
        // Hat angle 0 is up, so the other three directions stay released even with everything
        // held.
        Hardware::setHat(pad, 0);
    }
    // Packs the answers into one word with bit b for logical button b, so a whole frame compares
    // in one step.
    std::uint32_t heldButtons() {
        std::uint32_t held = 0;
        for (std::uint32_t b = 0; b < vantor::kPadButtonCount; ++b) {
            if (vantor::isPadButton(b, vantor::PAD_QUERY_HELD, nullptr)) held |= 1u << b;
        }
        return held;
    }
};

// A script that uses every button and both sticks.
std::vector<KeyLogPadLine> busyScript(std::int32_t frames) {
    std::vector<KeyLogPadLine> lines;
    for (std::int32_t f = 0; f < frames; f += 5) {
        // The button moves on with each line: frame 0 gives button 0, frame 75 button 15, and
        // frame 80 starts again at 0.
        const std::uint32_t b = static_cast<std::uint32_t>(f / 5) % 16;
        // Stays within -127..127, so the negated value below fits as well. Frame 5 gives 35 - 127
        // = -92, and frame 40 wraps to 25 - 127 = -102.
        const auto s = static_cast<std::int16_t>((f * 7) % 255 - 127);
        lines.push_back({f,
                         bit(b) | (f % 3 == 0 ? bit(11) : 0),
                         3,
                         {s, static_cast<std::int16_t>(-s), 0, static_cast<std::int16_t>(f % 50)}});
    }
    return lines;
}

TEST_F(PadLogTest, RecordsOneRecordPerFrameIntoANewFile) {
    PadLog log;
    // Without streams nothing starts.
    log.startRecording();
    EXPECT_EQ(log.getMode(), PadLog::MODE_IDLE);
    log.createStreams();

    const std::vector<KeyLogPadLine> lines = busyScript(600);
    log.startRecording();
    EXPECT_EQ(log.getMode(), PadLog::MODE_RECORDING);
    for (std::int32_t f = 0; f < 600; ++f) {
        // The device has to be set before frame(), which polls it.
        drive(lines, f);
        frame();
        log.update();
    }
    log.stopRecording();
    EXPECT_EQ(log.getMode(), PadLog::MODE_IDLE);
    frame();  // no longer recorded
    const std::vector<std::uint8_t> bytes = fileBytes();
    // 600 frames of 16 bytes. The extra frame after the stop would have made it 9616.
    ASSERT_EQ(bytes.size(), 9600u);
    z64test::KeyLogOptions options;
    options.frames = 600;
    // The expected bytes are built for the slot this pad really got.
    options.slot = static_cast<std::uint32_t>(vantor::getInputPad()->getSlot());
    EXPECT_TRUE(bytes == z64test::writeKeyLog(lines, options));

    // A second recording replaces the file.
    log.startRecording();
    for (int f = 0; f < 10; ++f) frame();
    log.stopRecording();
    // Ten frames of 16 bytes; appending to the first recording would give 9760.
    EXPECT_EQ(fileBytes().size(), 160u);
    log.releaseStreams();
}

TEST_F(PadLogTest, PlaybackRepeatsTheFileFrameByFrameAndCountsTheLoops) {
    constexpr std::int32_t kFrames = 40;
    const std::vector<KeyLogPadLine> lines = busyScript(kFrames);
    writeLog(lines, kFrames);
    holdEverything();  // only the log may drive the pad
    Hardware::padState(pad).lX = 127;

    PadLog log;
    log.createStreams();
    log.startPlayback();
    ASSERT_EQ(log.getMode(), PadLog::MODE_PLAYING);
    // 85 frames: two whole passes and the first five frames of a third, so the seam between passes
    // is crossed twice.
    for (std::int32_t f = 0; f < 2 * kFrames + 5; ++f) {
        frame();
        const std::int32_t r = f % kFrames;
        EXPECT_EQ(heldButtons(), z64test::keyLogButtonsAt(lines, r)) << "frame " << f;
        std::int16_t sticks[4];
        z64test::keyLogSticksAt(lines, r, sticks);
        float got[4];
        vantor::getPadStickLeft(&got[0], &got[1], nullptr, 0.0f);
        vantor::getPadStickRight(&got[2], &got[3], nullptr, 0.0f);
        for (int i = 0; i < 4; ++i) {
            // Dividing these small integers by 128 is exact in a float, so plain equality is
            // enough.
            EXPECT_EQ(got[i], static_cast<float>(sticks[i]) / 128.0f) << "frame " << f;
        }
        log.update();
        // The count rises in the update right after the last record is read: at f = 39 it becomes
        // 1, at f = 79 it becomes 2. The next frame then already reads record 0, with no empty
        // frame between.
        EXPECT_EQ(log.getLoopCount(), (f + 1) / kFrames) << "frame " << f;
        EXPECT_EQ(log.getMode(), PadLog::MODE_PLAYING);
    }

    // Stopped, the device is read again.
    log.stopPlayback();
    frame();
    // All 16 buttons except the three hat directions that are not up, which leaves 0x4FFF.
    EXPECT_EQ(heldButtons(), 0xFFFFu & ~(bit(12) | bit(13) | bit(15)));
    log.releaseStreams();
}

TEST_F(PadLogTest, TheButtonCombinationStartsPlaybackOnlyWhenIdle) {
    // Right shoulder and trigger held from frame 0, up pressed at frame 2.
    const std::vector<KeyLogPadLine> combo = {{0, kComboHeld, 6, {}}, {2, kComboPress, 2, {}}};
    // This three-frame file is overwritten by the recording below, so the later size of 64 bytes
    // must come from the four recorded frames.
    writeLog({{0, bit(0), 1, {}}, {1, 0, 1, {}}, {2, bit(3), 1, {}}}, 3);
    PadLog log;
    log.createStreams();

    // Recording: the combination is recorded, not obeyed.
    log.startRecording();
    for (std::int32_t f = 0; f < 4; ++f) {
        drive(combo, f);
        frame();
        log.update();
        EXPECT_EQ(log.getMode(), PadLog::MODE_RECORDING) << f;
    }
    log.stopRecording();
    ASSERT_EQ(fileBytes().size(), 64u);

    // Playing the recorded combination does not restart the playback: the loops go on counting.
    log.startPlayback();
    for (int f = 0; f < 9; ++f) {
        frame();
        log.update();
    }
    EXPECT_EQ(log.getMode(), PadLog::MODE_PLAYING);
    // The file holds four frames, so the updates at f = 3 and f = 7 end a pass and f = 8 begins
    // the third. Obeying the recorded press would have set the count back to 0.
    EXPECT_EQ(log.getLoopCount(), 2);
    log.stopPlayback();

    // Idle: the combination starts a playback from loop 0, with the internal label.
    std::int32_t startedAt = -1;
    // Stops at the first frame that starts a playback, so startedAt keeps that frame, or -1 if
    // none did.
    for (std::int32_t f = 0; f < 4 && startedAt < 0; ++f) {
        drive(combo, f);
        frame();
        log.update();
        if (log.getMode() == PadLog::MODE_PLAYING) startedAt = f;
    }
    // Buttons 7 and 8 alone, held in frames 0 and 1, are not enough; the press of 14 in frame 2
    // completes the combination.
    EXPECT_EQ(startedAt, 2);
    // The count was still 2 from the playback above, so the combination itself has cleared it.
    EXPECT_EQ(log.getLoopCount(), 0);
    const char* label = vantor::getPadButtonLabel(14);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label, "#_");
    log.releaseStreams();
}

TEST_F(PadLogTest, StartingARecordingEndsThePlaybackFirst) {
    writeLog({{0, bit(4), 5, {}}}, 5);
    Hardware::setButton(pad, 0, true);  // logical 0 on the device
    PadLog log;
    log.createStreams();
    log.startPlayback();
    frame();
    // The file holds button 4 while the device holds button 0, which shows which of them drives
    // the pad.
    EXPECT_EQ(heldButtons(), bit(4));

    log.startRecording();
    EXPECT_EQ(log.getMode(), PadLog::MODE_RECORDING);
    for (int f = 0; f < 3; ++f) {
        frame();
        EXPECT_EQ(heldButtons(), bit(0)) << f;  // the device again, recorded
    }
    log.stopRecording();
    const std::vector<std::uint8_t> bytes = fileBytes();
    ASSERT_EQ(bytes.size(), 48u);
    EXPECT_EQ(bytes[12], 0u);  // logical 0: the left face button, record bit 13
    // Record bit 13 lies in the little-endian word at byte 12: 13 = 8 + 5, hence bit 5 of byte 13.
    EXPECT_EQ(bytes[13], 1u << 5);

    // A playback started while recording ends the recording, which could not be stopped later.
    log.startRecording();
    frame();
    log.startPlayback();
    EXPECT_EQ(log.getMode(), PadLog::MODE_PLAYING);
    // The one recorded frame is already complete on disk, because startPlayback() closes the
    // output before it opens the same file for reading.
    EXPECT_EQ(fileBytes().size(), 16u);
    frame();
    // Another poll adds nothing, so the recorder slot is really empty during playback.
    EXPECT_EQ(fileBytes().size(), 16u);
    log.releaseStreams();
    EXPECT_EQ(log.getMode(), PadLog::MODE_IDLE);
    Hardware::setButton(pad, 1, true);  // logical 3
    frame();
    // Raw buttons 0 and 1 arrive as logical 0 and 3, so the release has given the pad back to the
    // device.
    EXPECT_EQ(heldButtons(), bit(0) | bit(3));
}

TEST_F(PadLogTest, AMissingFileGivesNoInputAndRestartsEveryFrame) {
    // With the device fully pressed, an empty result can only come from the player.
    holdEverything();
    PadLog log;
    log.createStreams();
    log.startPlayback();
    for (int f = 0; f < 3; ++f) {
        frame();
        EXPECT_EQ(heldButtons(), 0u) << f;
        // Starting from 1 shows that the call writes the zeros.
        float x = 1.0f, y = 1.0f;
        vantor::getPadStickLeft(&x, &y, nullptr, 0.0f);
        EXPECT_EQ(x, 0.0f);
        EXPECT_EQ(y, 0.0f);
        log.update();
        // Without a file the end is reached at once, so each update counts a loop and starts
        // again.
        EXPECT_EQ(log.getLoopCount(), f + 1);
        EXPECT_EQ(log.getMode(), PadLog::MODE_PLAYING);
    }
    log.releaseStreams();
}

TEST_F(PadLogTest, TheSingletonsRegisterAndClear) {
    EXPECT_EQ(PadLog::instance(), nullptr);
    EXPECT_EQ(DebugTimeCountHud::instance(), nullptr);
    holdEverything();
    // Four frames without any button, so the held device must not show through during playback.
    writeLog({}, 4);
    {
        DebugTimeCountHud hud;
        EXPECT_EQ(DebugTimeCountHud::instance(), &hud);
        EXPECT_TRUE(hud.entries().empty());
        // On the heap, so that the destructor can run in the middle of the test.
        auto log = std::make_unique<PadLog>();
        EXPECT_EQ(PadLog::instance(), log.get());
        log->createStreams();
        log->startPlayback();
        frame();
        EXPECT_EQ(heldButtons(), 0u);
        // Gone while playing: the pad reads the device again.
        log.reset();
        EXPECT_EQ(PadLog::instance(), nullptr);
        frame();
        EXPECT_NE(heldButtons(), 0u);
    }
    EXPECT_EQ(DebugTimeCountHud::instance(), nullptr);
}

}  // namespace pad_log_test
