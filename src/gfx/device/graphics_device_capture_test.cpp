// The cooperative-level test in the device's own result codes, and the copy of the back buffer
// into memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/device/device_test_support.h"

namespace mgfx {
namespace {

using testing::DeviceTest;

// Drives a scriptable Direct3D device through loss, missing setup and failing calls, and checks
// the result codes and the bytes a capture writes. The fixtures differ in how the device is set
// up: normally, not at all, or multisampled. Pixel tests paint with Clear, capture into a
// prefilled or zeroed vector, then compare single bytes, so they depend on row order and channel
// order.
class DeviceCapture : public DeviceTest {};

TEST_F(DeviceCapture, CooperativeLevelFollowsLossAndReset) {
    EXPECT_EQ(device->testCooperativeLevel(), CDX9GraphicsDevice::LEVEL_OK);
    // Each query uses up one scripted answer: with 2, the first two say lost and the third says
    // the device can be reset. An extra query here would shift the sequence.
    d3d()->scriptLoss(2);
    EXPECT_EQ(device->testCooperativeLevel(), CDX9GraphicsDevice::LEVEL_LOST);
    EXPECT_EQ(device->testCooperativeLevel(), CDX9GraphicsDevice::LEVEL_LOST);
    EXPECT_EQ(device->testCooperativeLevel(), CDX9GraphicsDevice::LEVEL_NOT_RESET);
    device->present(nullptr);  // resets it
    EXPECT_EQ(device->testCooperativeLevel(), CDX9GraphicsDevice::LEVEL_OK);
}

class DeviceNotSetUp : public DeviceTest {
protected:
    // The device object still exists, but its Direct3D device is only made by the first setup, so
    // calls must cope without one.
    bool setUpDevice() const override { return false; }
};

TEST_F(DeviceNotSetUp, NoDirect3DDeviceIsUnavailableAndCapturesNothing) {
    EXPECT_EQ(device->testCooperativeLevel(), CDX9GraphicsDevice::LEVEL_UNAVAILABLE);
    std::vector<std::uint8_t> buffer(16, 0xEE);
    EXPECT_FALSE(device->captureBackBuffer(buffer.data()));
    EXPECT_EQ(buffer[0], 0xEE);
}

TEST_F(DeviceCapture, CopiesBackBufferZeroBottomRowFirst) {
    const std::uint32_t width = 64;
    const std::uint32_t height = 32;
    // Blue everywhere, then the top row 0x112233 and the left column of the bottom row red.
    ASSERT_EQ(d3d()->Clear(0, nullptr, 1, 0xFF0000FFu, 1.0f, 0), d3d9::D3D_OK);
    // Clear is confined to the viewport, so the full blue clear has to come before the viewport is
    // narrowed to one row and then to one pixel.
    d3d9::D3DVIEWPORT9 top{0, 0, width, 1, 0.0f, 1.0f};
    ASSERT_EQ(d3d()->SetViewport(&top), d3d9::D3D_OK);
    ASSERT_EQ(d3d()->Clear(0, nullptr, 1, 0xFF112233u, 1.0f, 0), d3d9::D3D_OK);
    d3d9::D3DVIEWPORT9 corner{0, height - 1, 1, 1, 0.0f, 1.0f};
    ASSERT_EQ(d3d()->SetViewport(&corner), d3d9::D3D_OK);
    ASSERT_EQ(d3d()->Clear(0, nullptr, 1, 0xFFFF0000u, 1.0f, 0), d3d9::D3D_OK);

    // 64 x 32 x 3 is 6144 bytes; the three extra bytes keep 0xEE unless the copy runs over.
    std::vector<std::uint8_t> buffer(width * height * 3 + 3, 0xEE);
    ASSERT_TRUE(device->captureBackBuffer(buffer.data()));
    const std::uint8_t red[3] = {0xFF, 0x00, 0x00};
    const std::uint8_t blue[3] = {0x00, 0x00, 0xFF};
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 3),
              std::vector<std::uint8_t>(red, red + 3));  // the bottom row comes first
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin() + 3, buffer.begin() + 6),
              std::vector<std::uint8_t>(blue, blue + 3));
    // 31 x 64 x 3 = 5952 is where the top row starts, and its last byte is 6143. Bytes are stored
    // red, green, blue.
    const std::size_t last = (height - 1) * width * 3;  // the top row comes last
    EXPECT_EQ(buffer[last + 0], 0x11);
    EXPECT_EQ(buffer[last + 1], 0x22);
    EXPECT_EQ(buffer[last + 2], 0x33);
    EXPECT_EQ(buffer[width * height * 3 - 1], 0x33);
    EXPECT_EQ(buffer[width * height * 3], 0xEE);  // nothing past width x height x 3
}

TEST_F(DeviceCapture, AFailingCallFailsTheCapture) {
    std::vector<std::uint8_t> buffer(64 * 32 * 3);
    const d3d9::Op ops[] = {d3d9::Op::Lock, d3d9::Op::CreateSurface};
    for (d3d9::Op op : ops) {
        // A scripted failure hits one call only, so the successful capture at the end shows that
        // earlier failures leave nothing behind.
        factory->script().failNext(op);
        EXPECT_FALSE(device->captureBackBuffer(buffer.data())) << static_cast<int>(op);
    }
    EXPECT_FALSE(device->captureBackBuffer(nullptr));
    EXPECT_TRUE(device->captureBackBuffer(buffer.data()));
}

// A multisampled back buffer is resolved into a plain target before it is read.
class MultisampledCapture : public DeviceTest {
protected:
    void SetUp() override {
        // Must be set before the base SetUp, which sets the device up from these settings.
        display.multiSample = 2;  // 4 samples
        DeviceTest::SetUp();
    }
};

TEST_F(MultisampledCapture, ResolvesThroughAPlainRenderTarget) {
    ASSERT_EQ(d3d()->Clear(0, nullptr, 1, 0xFF445566u, 1.0f, 0), d3d9::D3D_OK);
    // Drops the earlier calls so that the counts below belong to this one capture.
    clearLog();
    std::vector<std::uint8_t> buffer(64 * 32 * 3, 0);
    ASSERT_TRUE(device->captureBackBuffer(buffer.data()));
    EXPECT_EQ(calls("CreateRenderTarget").size(), 1u);
    EXPECT_EQ(calls("StretchRect").size(), 1u);
    EXPECT_EQ(buffer[0], 0x44);
    EXPECT_EQ(buffer[1], 0x55);
    EXPECT_EQ(buffer[2], 0x66);
    factory->script().failNext(d3d9::Op::CreateSurface);  // the plain target
    EXPECT_FALSE(device->captureBackBuffer(buffer.data()));
}

}  // namespace
}  // namespace mgfx
