// The key log "ROOT:keylog.dat": pad input recorded through the layer's pad and replayed gives
// the same logical input frame by frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/input/input.h"
#include "app/input/input_test_support.h"
#include "system/input/standard_devices.h"
#include "system/mgfx/streams.h"

namespace vantor {
namespace {

using dinput::Hardware;

constexpr const char* kKeyLog = "ROOT:keylog.dat";

// Everything a game mode can ask of one frame.
struct Answers {
    std::uint32_t held = 0;
    std::uint32_t pressed = 0;
    std::uint32_t commands = 0;
    float sticks[4] = {};
    float camera[3] = {};
    bool operator==(const Answers&) const = default;
};

Answers ask() {
    Answers a;
    for (std::uint32_t b = 0; b < kPadButtonCount; ++b) {
        if (isPadButton(b, PAD_QUERY_HELD, nullptr)) a.held |= 1u << b;
        if (isPadButton(b, PAD_QUERY_PRESSED, nullptr)) a.pressed |= 1u << b;
    }
    for (std::uint32_t c = 0; c < 7; ++c) {
        if (isPadCommand(c, PAD_QUERY_PRESSED, nullptr)) a.commands |= 1u << c;
    }
    getPadStickLeft(&a.sticks[0], &a.sticks[1], nullptr, 0.1f);
    getPadStickRight(&a.sticks[2], &a.sticks[3], nullptr, 0.1f);
    for (std::uint32_t axis = 0; axis < 3; ++axis) a.camera[axis] = getCameraRotationInput(axis);
    return a;
}

class KeyLogTest : public testing::InputTest {
protected:
    bool withRootFolder() const override { return true; }

    // A pad with the combined trigger axis and the right stick on the rotation axes, so that
    // the log must carry the rewritten state.
    void addHardware() override {
        pad = Hardware::addPad(0x028E045E, 32);
        InputTest::addHardware();
    }

    // Frame f of a scripted session: holds of a few frames, hat turns, sticks sweeping.
    void script(int f) {
        dinput::DIJOYSTATE2& s = Hardware::padState(pad);
        for (int raw = 0; raw < 12; ++raw) {
            s.rgbButtons[raw] = ((f + raw * 5) / 4) % 3 == 0 ? 0x80 : 0;
        }
        const dinput::DWORD hats[] = {0xFFFFFFFFu, 0, 4500, 9000, 0xFFFFFFFFu, 27000, 1000, 18000};
        s.rgdwPOV[0] = hats[(f / 3) % 8];
        s.lX = (f * 37) % 256 - 128;
        s.lY = (f * 53) % 256 - 128;
        s.lZ = (f * 29) % 7 - 3;
        s.lRx = (f * 71) % 256 - 128;
        s.lRy = (f * 13) % 256 - 128;
    }
};

TEST_F(KeyLogTest, ReplayGivesTheSameLogicalInputFrameByFrame) {
    constexpr int kFrames = 48;
    mgfx::CDX9StandardPad* layerPad = getInputPad();
    ASSERT_NE(layerPad, nullptr);

    mgfx::CSimpleFileOutputStream sink;
    ASSERT_TRUE(sink.open(kKeyLog, 0, 2, false));
    mgfx::S_LOCKED_STREAM recorder;
    ASSERT_TRUE(recorder.createLock());
    recorder.attach(&sink);
    layerPad->setRecorder(&recorder);
    std::vector<Answers> recorded;
    for (int f = 0; f < kFrames; ++f) {
        script(f);
        frame();
        recorded.push_back(ask());
    }
    layerPad->setRecorder(nullptr);
    recorder.attach(nullptr);
    EXPECT_EQ(sink.closeHandle(), 0);
    std::ifstream file(root->folder() / "keylog.dat", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 16u * kFrames);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bytes[i], static_cast<std::uint8_t>(layerPad->getSlot() >> (8 * i)));
    }
    // The script really exercised the pad.
    std::uint32_t pressedAny = 0;
    for (const Answers& a : recorded) pressedAny |= a.pressed;
    EXPECT_EQ(pressedAny, 0xFFFFu);

    // Start from the same idle state, then hold everything on the device: the player wins.
    Hardware::padState(pad) = dinput::DIJOYSTATE2{};
    Hardware::setHat(pad, 0xFFFFFFFFu);
    frame();
    for (int raw = 0; raw < 16; ++raw) Hardware::setButton(pad, raw, true);
    Hardware::padState(pad).lX = 127;

    mgfx::CSimpleFileInputStream source;
    ASSERT_TRUE(source.open(kKeyLog, 0, 2, false));
    mgfx::S_LOCKED_STREAM player;
    ASSERT_TRUE(player.createLock());
    player.attach(&source);
    layerPad->setPlayer(&player);
    for (int f = 0; f < kFrames; ++f) {
        frame();
        EXPECT_TRUE(ask() == recorded[static_cast<std::size_t>(f)]) << "frame " << f;
    }

    // Past the end of the log the pad reads idle; detached, the device is read again.
    frame();
    EXPECT_TRUE(ask() == Answers{});
    layerPad->setPlayer(nullptr);
    frame();
    EXPECT_NE(ask().held, 0u);

    player.attach(nullptr);
    source.close();
    player.releaseLock();
    recorder.releaseLock();
}

}  // namespace
}  // namespace vantor
