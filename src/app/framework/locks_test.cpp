// The framework locks: life cycle, waiting out a holder, and the guarded unbind.
#include "app/framework/locks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/framework/framework.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "platform/win32/win32.h"

namespace {

// A device set up on the stand-in with a texture bound at stage 0: each unbind of the bindings
// shows as "SetTexture(0,null)" in the call log (turned on here: the stand-in keeps none unless
// asked), and the texture is bound again after it.
class BoundDevice {
public:
    // A failed step leaves the later pointers null, so a test has to check device before relying
    // on it.
    BoundDevice() {
        mgfx::S_DX9_GD_CREATE_PARAM param;
        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        param.direct3D = factory;
        device = mgfx::createGraphicsDevice(&param, nullptr);
        mgfx::S_DX9_GD_DISPLAY_SETTING display;
        display.backBufferCount = 1;
        if (device && device->setupDevice(display, true)) {
            device->getD3DDevice()->enableCallLog();
            device->getD3DDevice()->CreateTexture(4, 4, 1, 0, d3d9::D3DFMT_A8R8G8B8,
                                                  d3d9::D3DPOOL_MANAGED, &texture, nullptr);
            record.texture = texture;
            // Drops the lines logged during set-up, so that the unbind count starts from a known
            // point, before the texture is first bound.
            device->getD3DDevice()->clearCallLog();
            rebind();
        }
    }
    ~BoundDevice() {
        if (device) device->release();
        if (texture) texture->Release();
        if (factory) factory->Release();
    }
    void rebind() { device->setTextureStage(0, &record); }
    // Counts the exact line for a null texture at stage 0, so binding the real texture does not
    // add to the count.
    std::uint32_t unbindCount() const {
        const std::vector<std::string> lines = device->getD3DDevice()->callLog();
        // A full log could have lost unbind lines and made the count too low.
        EXPECT_LT(lines.size(), d3d9::kCallLogLines) << "the call log may have dropped lines";
        std::uint32_t n = 0;
        for (const std::string& line : lines) n += line == "SetTexture(0,null)" ? 1 : 0;
        return n;
    }

    d3d9::IDirect3D9* factory = nullptr;
    d3d9::IDirect3DTexture9* texture = nullptr;
    // A member because setTextureStage is given its address, so it lasts as long as the binding
    // does.
    mgfx::S_DX9_GD_TEXTURE record{};
    mgfx::CDX9GraphicsDevice* device = nullptr;
};

// Sets up the framework's memory before each test and releases the locks before that memory goes.
// The locks are globals, so one left behind would reach the next test; releasing an absent lock
// does nothing, so a test may also release its own.
class FrameworkLocks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(framework.initializeMemory({1 << 20, 1 << 20, 1 << 20, 1 << 20, 1 << 20}));
    }
    void TearDown() override {
        vantor::releaseRenderLock();
        vantor::releaseDeviceLock();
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

    BoundDevice bound;
    // Shows that a device is there to unbind, so the zero count at the end can only come from the
    // missing locks.
    ASSERT_EQ(vantor::getGraphicsDevice(), bound.device);
    vantor::unbindDeviceStateLocked();  // no locks
    ASSERT_TRUE(vantor::createRenderLock());
    vantor::unbindDeviceStateLocked();  // only one
    EXPECT_EQ(bound.unbindCount(), 0u);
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
    // The first release cleared the pointer, so a second one finds nothing to release.
    vantor::releaseDeviceLock();
    EXPECT_TRUE(vantor::createDeviceLock());  // created again after a release
}

TEST_F(FrameworkLocks, WaitDeviceLockReturnsOnlyAfterTheHolderLeft) {
    ASSERT_TRUE(vantor::createDeviceLock());
    // Both events reset themselves and start unsignalled, so each SetEvent lets exactly one wait
    // through.
    win32::HANDLE held = win32::CreateEventA(win32::FALSE, win32::FALSE, nullptr);
    win32::HANDLE letGo = win32::CreateEventA(win32::FALSE, win32::FALSE, nullptr);
    std::atomic<bool> left{false};
    std::thread holder([&] {
        vantor::lockDevice();
        win32::SetEvent(held);
        win32::WaitForSingleObject(letGo, win32::INFINITE);
        // Set while the lock is still held, so a thread that gets the lock afterwards must see
        // true.
        left = true;
        vantor::unlockDevice();
    });
    // The waiter may start only once the lock is really held; otherwise it could pass through
    // before the holder entered and read false.
    win32::WaitForSingleObject(held, win32::INFINITE);
    std::atomic<bool> sawLeft{false};
    std::thread waiter([&] {
        EXPECT_TRUE(vantor::waitDeviceLock());
        sawLeft = left.load();
    });
    // The result does not depend on whether the waiter has reached the lock yet: either way it
    // gets through only after left was set.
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

    BoundDevice bound;
    mgfx::CDX9GraphicsDevice* device = bound.device;
    ASSERT_NE(device, nullptr);
    vantor::unbindDeviceStateLocked();
    EXPECT_EQ(bound.unbindCount(), 1u);
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    // Puts the texture back after the first unbind, so that an unbind inside the scene would have
    // something to clear and would show in the count.
    bound.rebind();
    vantor::unbindDeviceStateLocked();  // the device refuses inside a scene
    EXPECT_EQ(bound.unbindCount(), 1u);
    device->endScene();  // unbinds the stages itself
    bound.rebind();
    // Taken after endScene, whose own unbinding adds to the log, so the checks below compare
    // against this value and not against a fixed number.
    const std::uint32_t beforeLoader = bound.unbindCount();

    // A now-loading thread drawing (holding the device lock) is waited out.
    win32::HANDLE held = win32::CreateEventA(win32::FALSE, win32::FALSE, nullptr);
    win32::HANDLE letGo = win32::CreateEventA(win32::FALSE, win32::FALSE, nullptr);
    std::atomic<std::uint32_t> countWhenLeft{99};
    std::thread loader([&] {
        vantor::lockDevice();
        win32::SetEvent(held);
        win32::WaitForSingleObject(letGo, win32::INFINITE);
        // Read before the device lock is left. A count equal to beforeLoader shows that the
        // unbinder had not touched the bindings while the loader was drawing.
        countWhenLeft = bound.unbindCount();
        vantor::unlockDevice();
    });
    win32::WaitForSingleObject(held, win32::INFINITE);
    // Started only once the loader holds the device lock, so this call has to wait there, with the
    // render lock already taken, until the loader leaves.
    std::thread unbinder([] { vantor::unbindDeviceStateLocked(); });
    win32::SetEvent(letGo);
    unbinder.join();
    loader.join();
    EXPECT_EQ(countWhenLeft, beforeLoader);
    // Both threads have been joined, so the count is final: exactly one unbind, made after the
    // loader left.
    EXPECT_EQ(bound.unbindCount(), beforeLoader + 1);

    win32::CloseHandle(held);
    win32::CloseHandle(letGo);
}

}  // namespace
