// The framework locks: life cycle, waiting out a holder, and the guarded unbind.
#include "app/memory/locks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/framework/framework.h"
#include "gfx/device/graphics_device.h"
#include "platform/win32/win32.h"

namespace {

// Runs the device lock, the render lock and the guarded unbind against a real framework with five
// small heaps. The locks and the graphics device pointer are process-wide, so the fixture takes
// them down after each test and the next one starts with none. The tests go from absent locks,
// through creation and release, to a second thread that holds the device lock while another must
// wait. Two events steer those threads: one says that the lock is held, the other lets the holder
// go on.
class FrameworkLocks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(framework.initializeMemory({1 << 20, 1 << 20, 1 << 20, 1 << 20, 1 << 20}));
    }
    // Runs whichever locks a test created or already released, because releasing an absent lock
    // does nothing. The framework's memory goes last.
    void TearDown() override {
        vantor::releaseRenderLock();
        vantor::releaseDeviceLock();
        vantor::setGraphicsDevice(nullptr);
        framework.finalizeMemory();
    }
    vantor::VNFramework framework;
};

TEST_F(FrameworkLocks, AbsentLocksDoNothing) {
    EXPECT_FALSE(vantor::waitDeviceLock());
    vantor::lockRender();
    vantor::unlockRender();
    vantor::lockDevice();
    vantor::unlockDevice();
    vantor::releaseRenderLock();
    vantor::releaseDeviceLock();

    mgfx::CDX9GraphicsDevice* device = mgfx::CDX9GraphicsDevice::create();
    vantor::setGraphicsDevice(device);
    vantor::unbindDeviceStateLocked();  // no locks
    // With the render lock alone the unbind must still do nothing: it needs both locks, so the
    // count below stays 0.
    ASSERT_TRUE(vantor::createRenderLock());
    vantor::unbindDeviceStateLocked();  // only one
    EXPECT_EQ(device->getUnbindCount(), 0u);
    vantor::setGraphicsDevice(nullptr);
    device->release();
}

TEST_F(FrameworkLocks, CreateUseAndRelease) {
    EXPECT_TRUE(vantor::createDeviceLock());
    EXPECT_TRUE(vantor::createRenderLock());
    EXPECT_TRUE(vantor::waitDeviceLock());
    vantor::lockRender();
    vantor::lockDevice();
    EXPECT_TRUE(vantor::waitDeviceLock());  // recursive on the holder's own thread
    vantor::unlockDevice();
    vantor::unlockRender();

    vantor::releaseDeviceLock();
    EXPECT_FALSE(vantor::waitDeviceLock());
    // A second release in a row finds no lock and must leave things so that the lock can be
    // created again.
    vantor::releaseDeviceLock();
    EXPECT_TRUE(vantor::createDeviceLock());  // created again after a release
}

TEST_F(FrameworkLocks, WaitDeviceLockReturnsOnlyAfterTheHolderLeft) {
    ASSERT_TRUE(vantor::createDeviceLock());
    // Auto-reset events that start unsignalled. A SetEvent that comes before the wait is kept
    // until a wait consumes it, so neither thread can miss the other.
    win32::HANDLE held = win32::CreateEventA(win32::FALSE, win32::FALSE, nullptr);
    win32::HANDLE letGo = win32::CreateEventA(win32::FALSE, win32::FALSE, nullptr);
    std::atomic<bool> left{false};
    std::thread holder([&] {
        vantor::lockDevice();
        win32::SetEvent(held);
        win32::WaitForSingleObject(letGo, win32::INFINITE);
        // Set while the lock is still held. A waiter that gets through only after the unlock must
        // therefore read true; one let through early could read false.
        left = true;
        vantor::unlockDevice();
    });
    // Without this wait the waiter could start before the holder owns the lock, pass at once and
    // see false.
    win32::WaitForSingleObject(held, win32::INFINITE);
    std::atomic<bool> sawLeft{false};
    std::thread waiter([&] {
        EXPECT_TRUE(vantor::waitDeviceLock());
        sawLeft = left.load();
    });
    win32::SetEvent(letGo);
    waiter.join();
    holder.join();
    EXPECT_TRUE(sawLeft);
    win32::CloseHandle(held);
    win32::CloseHandle(letGo);
}

TEST_F(FrameworkLocks, UnbindRunsUnderBothLocksOutsideAScene) {
    ASSERT_TRUE(vantor::createDeviceLock());
    ASSERT_TRUE(vantor::createRenderLock());
    vantor::unbindDeviceStateLocked();  // no device: nothing to unbind

    mgfx::CDX9GraphicsDevice* device = mgfx::CDX9GraphicsDevice::create();
    vantor::setGraphicsDevice(device);
    vantor::unbindDeviceStateLocked();
    EXPECT_EQ(device->getUnbindCount(), 1u);
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    vantor::unbindDeviceStateLocked();  // the device refuses inside a scene
    EXPECT_EQ(device->getUnbindCount(), 1u);
    device->endScene(0);

    // A now-loading thread drawing (holding the device lock) is waited out.
    win32::HANDLE held = win32::CreateEventA(win32::FALSE, win32::FALSE, nullptr);
    win32::HANDLE letGo = win32::CreateEventA(win32::FALSE, win32::FALSE, nullptr);
    // Starts at a value other than the expected 1, so the check at the end cannot pass unless the
    // loader stored its reading.
    std::atomic<std::uint32_t> countWhenLeft{99};
    std::thread loader([&] {
        vantor::lockDevice();
        win32::SetEvent(held);
        win32::WaitForSingleObject(letGo, win32::INFINITE);
        // Read just before the lock is given up. One unbind was counted earlier, so 1 here means
        // that the unbinder had not got past the lock; its own unbind then brings the count to 2.
        countWhenLeft = device->getUnbindCount();
        vantor::unlockDevice();
    });
    win32::WaitForSingleObject(held, win32::INFINITE);
    std::thread unbinder([] { vantor::unbindDeviceStateLocked(); });
    win32::SetEvent(letGo);
    unbinder.join();
    loader.join();
    EXPECT_EQ(countWhenLeft, 1u);
    EXPECT_EQ(device->getUnbindCount(), 2u);

    // The global pointer is cleared before the device is released, so that it does not go on
    // naming a device this test has given up.
    vantor::setGraphicsDevice(nullptr);
    device->release();
    win32::CloseHandle(held);
    win32::CloseHandle(letGo);
}

}  // namespace
