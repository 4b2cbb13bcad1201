// The test key-log writer against the pad device: its bytes played through the pad's player
// slot read as the scripted logical buttons and sticks, and a pad driven live with the same
// lines records the same bytes.
#include "testing/key_log_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/input/input.h"
#include "app/input/input_test_support.h"
#include "system/input/standard_devices.h"
#include "system/mgfx/streams.h"

namespace vantor {
namespace key_log_writer_test {

using dinput::Hardware;
using z64test::KeyLogPadLine;

// Checks the written log from three sides. The plain test compares single bytes and button bits
// with hand-worked values. The parameterised tests run one scripted session in both directions:
// the written bytes go in through the pad's player and must read back as the script, and the
// scripted hardware state goes in through the device and must come out of the recorder as the same
// bytes. Both count frames from the first poll after the stream is hooked up, so one frame() call
// stands for one 16-byte record.
constexpr std::uint32_t kIdentityPad = 0x333111FF;

std::uint32_t bitOf(std::uint32_t logical) { return 1u << logical; }

// Each logical button alone, then a few combinations (two at once, a diagonal, held across
// another line) and the sticks, with gaps so that every press is a fresh one.
std::vector<KeyLogPadLine> session() {
    std::vector<KeyLogPadLine> lines;
    // Button b is down in frames 2 + 3b and 3 + 3b and up in the next, so button 15 takes frames
    // 47 and 48 and no press runs into another.
    for (std::uint32_t b = 0; b < 16; ++b) {
        lines.push_back({static_cast<std::int32_t>(2 + 3 * b), bitOf(b), 2, {}});
    }
    lines.push_back({52, bitOf(1) | bitOf(2), 2, {}});
    lines.push_back({56, bitOf(14) | bitOf(13), 3, {}});
    // Starts while the line above still holds, so frames 57 and 58 carry four buttons and frames
    // 59 and 60 only the last two.
    lines.push_back({57, bitOf(7) | bitOf(8), 4, {}});
    lines.push_back({63, 0, 3, {100, -64, -128, 127}});
    lines.push_back({64, bitOf(11), 1, {0, 30, 0, 0}});
    return lines;
}

// A stream that keeps what it is given.
class VectorOutputStream : public mgfx::IOutputStream {
public:
    std::uint32_t writeByte(std::uint8_t byte) override {
        bytes.push_back(byte);
        return 1;
    }
    std::vector<std::uint8_t> bytes;
};

class KeyLogWriterTest : public testing::InputTest, public ::testing::WithParamInterface<bool> {
protected:
    // Runs inside InputTest::SetUp() before initInput(), so the pad is already present when the
    // device scan comes.
    void addHardware() override {
        pad = Hardware::addPad(kIdentityPad, 32);
        InputTest::addHardware();
    }
    // The swap is set once the layer is up; InputTest::TearDown() turns it off again, so a
    // parameter doesn't leak into the next test.
    void SetUp() override {
        InputTest::SetUp();
        setPadButtonSwap(GetParam());
    }
    // Writes the whole hardware state of frame f, zeros included, so a button held in the frame
    // before is released here. The ASSERT leaves only this function; the calling test goes on to
    // its next statement.
    void drive(const std::vector<KeyLogPadLine>& lines, std::int32_t f) {
        z64test::KeyLogHardware hw;
        ASSERT_TRUE(z64test::keyLogHardwareAt(lines, f, GetParam(), &hw)) << f;
        dinput::DIJOYSTATE2& s = Hardware::padState(pad);
        for (int raw = 0; raw < 32; ++raw)
            s.rgbButtons[raw] = (hw.rawButtons >> raw & 1u) ? 0x80 : 0;
        s.rgdwPOV[0] = hw.hat;
        s.lX = hw.axes[0];
        s.lY = hw.axes[1];
        s.lZ = hw.axes[2];
        s.lRz = hw.axes[3];
    }
};

TEST(KeyLogWriterBytes, RecordsAreLittleEndianWithTheButtonTable) {
    // Logical button -> record bit, with and without the confirm/cancel swap.
    struct Case {
        std::uint32_t logical;
        std::uint32_t bitPlain;
        std::uint32_t bitSwapped;
    };
    // The swap exchanges the record bits of logical buttons 1 and 2 and nothing else. The 16 bits
    // are all different, which is why the full word 0xFFFF maps to itself below.
    const Case cases[] = {{0, 13, 13}, {1, 12, 11}, {2, 11, 12}, {3, 10, 10},
                          {4, 8, 8},   {5, 6, 6},   {6, 14, 14}, {7, 9, 9},
                          {8, 7, 7},   {9, 15, 15}, {10, 0, 0},  {11, 1, 1},
                          {12, 5, 5},  {13, 3, 3},  {14, 2, 2},  {15, 4, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(z64test::keyLogButtonWord(bitOf(c.logical), false), 1u << c.bitPlain)
            << c.logical;
        EXPECT_EQ(z64test::keyLogButtonWord(bitOf(c.logical), true), 1u << c.bitSwapped)
            << c.logical;
    }
    EXPECT_EQ(z64test::keyLogButtonWord(0xFFFF, true), 0xFFFFu);

    z64test::KeyLogOptions options;
    options.slot = 0x01020304;
    options.frames = 3;
    const std::vector<std::uint8_t> bytes =
        z64test::writeKeyLog({{1, bitOf(1) | bitOf(14), 1, {-2, 300, 0, -1}}}, options);
    ASSERT_EQ(bytes.size(), 48u);
    // Record of frame 1, at offset 16: the slot in four bytes, four 16-bit sticks (-2 is FE FF,
    // 300 is 2C 01), then the button word. That word is 0x0804, bits 11 and 2, so the options'
    // default has the swap on: without it button 1 would give bit 12.
    const std::vector<std::uint8_t> second = {0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0x2C, 0x01,
                                              0x00, 0x00, 0xFF, 0xFF, 0x04, 0x08, 0x00, 0x00};
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 16, bytes.begin() + 32), second);
    for (int i = 4; i < 16; ++i) EXPECT_EQ(bytes[static_cast<std::size_t>(i)], 0) << i;
    // Without a frame count the log ends with its last line; bad lines add nothing.
    EXPECT_EQ(z64test::writeKeyLog({{5, 1, 3, {}}, {2, 1, 0, {}}, {-4, 1, 2, {}}}).size(), 128u);
    EXPECT_TRUE(z64test::writeKeyLog({}).empty());
    z64test::KeyLogHardware hw;
    // Buttons 12 and 13 together must be refused, while session() can hold 13 with 14.
    EXPECT_FALSE(z64test::keyLogHardwareAt({{0, bitOf(12) | bitOf(13), 1, {}}}, 0, true, &hw));
}

TEST_P(KeyLogWriterTest, PlayedThroughThePlayerSlotItReadsAsTheScript) {
    const std::vector<KeyLogPadLine> lines = session();
    z64test::KeyLogOptions options;
    options.confirmCancelSwap = GetParam();
    options.slot = static_cast<std::uint32_t>(getInputPad()->getSlot());
    // Two frames past the last line, so the release of the final input is checked too.
    const std::int32_t frames = z64test::keyLogLength(lines) + 2;
    options.frames = frames;
    const std::vector<std::uint8_t> log = z64test::writeKeyLog(lines, options);
    ASSERT_EQ(log.size(), 16u * static_cast<std::size_t>(frames));

    // The device holds everything: only the log may drive the pad.
    for (int raw = 0; raw < 16; ++raw) Hardware::setButton(pad, raw, true);
    mgfx::CByteArrayInputStream source;
    ASSERT_TRUE(source.setBuffer(log.data(), 0, static_cast<std::uint32_t>(log.size())));
    mgfx::S_LOCKED_STREAM player;
    ASSERT_TRUE(player.createLock());
    player.attach(&source);
    getInputPad()->setPlayer(&player);

    std::uint32_t before = 0;
    for (std::int32_t f = 0; f < frames; ++f) {
        frame();
        const std::uint32_t expected = z64test::keyLogButtonsAt(lines, f);
        for (std::uint32_t b = 0; b < kPadButtonCount; ++b) {
            EXPECT_EQ(isPadButton(b, PAD_QUERY_HELD, nullptr), (expected >> b & 1u) != 0)
                << "frame " << f << " button " << b;
            EXPECT_EQ(isPadButton(b, PAD_QUERY_PRESSED, nullptr),
                      (expected >> b & 1u) != 0 && (before >> b & 1u) == 0)
                << "frame " << f << " button " << b;
        }
        std::int16_t sticks[4];
        z64test::keyLogSticksAt(lines, f, sticks);
        float got[4];
        getPadStickLeft(&got[0], &got[1], nullptr, 0.0f);
        getPadStickRight(&got[2], &got[3], nullptr, 0.0f);
        for (int i = 0; i < 4; ++i) {
            // Dividing by 128 is exact in float, so equality is fair: -128 reads as -1.0 and 100
            // as 0.78125.
            EXPECT_EQ(got[i], static_cast<float>(sticks[i]) / 128.0f)
                << "frame " << f << " axis " << i;
        }
        before = expected;
    }
    // The confirm command follows the swap: the bottom face button confirms when it is on.
    EXPECT_EQ(z64test::keyLogDeviceButton(2, true), 2u);
    EXPECT_EQ(z64test::keyLogDeviceButton(2, false), 3u);

    // The pad holds a pointer to this local stream, so it must let go before the function ends and
    // TearDown() shuts the layer down.
    getInputPad()->setPlayer(nullptr);
    player.attach(nullptr);
    player.releaseLock();
}

TEST_P(KeyLogWriterTest, APadDrivenLiveRecordsTheWrittenBytes) {
    const std::vector<KeyLogPadLine> lines = session();
    z64test::KeyLogOptions options;
    options.confirmCancelSwap = GetParam();
    options.slot = static_cast<std::uint32_t>(getInputPad()->getSlot());
    const std::vector<std::uint8_t> expected = z64test::writeKeyLog(lines, options);

    VectorOutputStream sink;
    mgfx::S_LOCKED_STREAM recorder;
    ASSERT_TRUE(recorder.createLock());
    recorder.attach(&sink);
    // Hooked up after the polls of SetUp(), so the first recorded frame is frame 0 of the script.
    getInputPad()->setRecorder(&recorder);
    for (std::int32_t f = 0; f < z64test::keyLogLength(lines); ++f) {
        // The state has to be in place before frame() polls it, or each record would lag by one
        // frame.
        drive(lines, f);
        frame();
    }
    getInputPad()->setRecorder(nullptr);
    recorder.attach(nullptr);
    recorder.releaseLock();
    EXPECT_EQ(sink.bytes, expected);
}

INSTANTIATE_TEST_SUITE_P(Swap, KeyLogWriterTest, ::testing::Bool());

}  // namespace key_log_writer_test
}  // namespace vantor
