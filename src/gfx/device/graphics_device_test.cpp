// The device singleton: creation, setup and its normalised settings, frames (with the sound
// device's update before present), loss and reset.
#include "gfx/device/graphics_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gfx/device/debug_text_printer.h"
#include "gfx/device/device_test_support.h"
#include "gfx/device/head_up_display.h"
#include "platform/xaudio2/xaudio2.h"
#include "sound/mgfx/sound_device.h"
#include "sound/msnd/msnd_device_core.h"
#include "testing/failing_allocator.h"
#include "testing/present_watch.h"

namespace mgfx {
namespace {

using testing::DeviceTest;

// Runs the device against a scripted Direct3D factory and reads the outcome from the call log,
// reference counts and the device's own state. Settings travel in two parts: the present block is
// stored first and takes effect at the next setupDevice, which also receives the display setting.
// A loss is scripted on the Direct3D device and handled inside present, which tells the resolvers,
// resets and rebuilds the default targets. The later fixtures skip the setup or choose the
// extended path.
class Device : public DeviceTest {};

// Records what a resolver is told, in order, into a shared list.
class RecordingResolver : public IDX9DeviceLostResolver {
public:
    // Keeps a reference to the caller's list, so the list must outlive the resolver. Sharing one
    // list between two resolvers makes the order between them visible.
    RecordingResolver(std::vector<std::string>& events, std::string name)
        : m_events(events), m_name(std::move(name)) {}
    void onLost(CDX9GraphicsDevice*) override { m_events.push_back("lost:" + m_name); }
    void onReset(CDX9GraphicsDevice*) override { m_events.push_back("reset:" + m_name); }

private:
    std::vector<std::string>& m_events;
    std::string m_name;
};

TEST_F(Device, SetupCreatesTheDeviceAndItsDefaultTargets) {
    const d3d9::D3DPRESENT_PARAMETERS& pp = d3d()->presentParameters();
    EXPECT_EQ(pp.BackBufferWidth, 64u);
    EXPECT_EQ(pp.BackBufferHeight, 32u);
    EXPECT_EQ(pp.BackBufferFormat, d3d9::D3DFMT_A8R8G8B8);
    EXPECT_EQ(pp.EnableAutoDepthStencil, 0);
    EXPECT_EQ(pp.Windowed, 1);
    ASSERT_NE(device->getBackBuffer(0), nullptr);
    // With one back buffer only index 0 exists; an index past the end gives null.
    EXPECT_EQ(device->getBackBuffer(1), nullptr);
    EXPECT_EQ(device->getBackBuffer(0)->m_width, 64);
    ASSERT_NE(device->getDefaultDepthSurface(), nullptr);
    EXPECT_EQ(device->getDefaultDepthSurface()->m_format, 5);
    EXPECT_EQ(device->getDefaultDepthSurface()->m_width, 64);
    EXPECT_EQ(device->getDisplaySetting().modeWord, 9);
    EXPECT_EQ(device->getQuadCount(), 256u);
    EXPECT_EQ(device->getRefreshRate(), 60.0f);
    EXPECT_EQ(device->getSimultaneousTargets(), 4u);
    EXPECT_FALSE(device->isEx());
    EXPECT_EQ(CDX9GraphicsDevice::instance(), device);
}

TEST_F(Device, ANewQuadCountRebuildsTheQuadBuffer) {
    ASSERT_TRUE(device->setupDevice(display, true));
    EXPECT_TRUE(calls("CreateIndexBuffer(36,").empty());  // same count: kept
    param.present.quadCount = 3;
    // Storing the block changes no buffer by itself; the setup that follows compares the count and
    // rebuilds.
    device->setPresentBlock(param.present);
    ASSERT_TRUE(device->setupDevice(display, true));
    // A new buffer of 3 x 12 bytes, managed on the plain path.
    EXPECT_EQ(calls("CreateIndexBuffer(36,"),
              std::vector<std::string>{"CreateIndexBuffer(36,0x0,101,1)"});
    EXPECT_EQ(device->getQuadCount(), 3u);
}

// One row of settings as the caller gives them, followed by what must reach Direct3D after
// normalising.
struct NormaliseCase {
    std::int32_t swapEffect;
    std::int32_t backBuffers;
    std::int32_t colorFormat;
    std::int32_t presentInterval;
    std::uint32_t wantBackBuffers;
    std::uint32_t wantFormat;
    std::uint32_t wantInterval;
};

S_DX9_GD_DISPLAY_SETTING smallDisplayFor(const NormaliseCase& c) {
    S_DX9_GD_DISPLAY_SETTING s = testing::smallDisplay();
    s.backBufferCount = c.backBuffers;
    s.colorFormat = c.colorFormat;
    s.presentInterval = c.presentInterval;
    // Deliberately narrower than the 64-pixel back buffer, so that the setup has to raise it.
    s.depthWidth = 10;
    return s;
}

TEST_F(Device, SettingsAreNormalisedBeforeEachSetup) {
    // A count of 0 becomes 2 with swap effect 1, while swap effect 3 always gets one back buffer,
    // as Direct3D's copy swap allows no more. Colour format 33 gives X8R8G8B8 and the others here
    // A8R8G8B8. Interval 0 means present immediately; n from 1 to 4 becomes the bit 1 << (n - 1),
    // so 3 gives 4 and 4 gives 8.
    const NormaliseCase cases[] = {
        {1, 0, 1, 0, 2, d3d9::D3DFMT_A8R8G8B8, 0x80000000u},
        {1, 1, 33, 1, 1, d3d9::D3DFMT_X8R8G8B8, 1},
        {1, 3, 0, 4, 3, d3d9::D3DFMT_A8R8G8B8, 8},
        {3, 3, 2, 2, 1, d3d9::D3DFMT_A8R8G8B8, 2},
        {3, 0, 6, 3, 1, d3d9::D3DFMT_A8R8G8B8, 4},
    };
    for (const NormaliseCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "swap " << c.swapEffect << " count " << c.backBuffers
                                          << " format " << c.colorFormat);
        S_DX9_GD_PRESENT_BLOCK block = param.present;
        block.swapEffect = c.swapEffect;
        // The swap effect lives in the block and decides the back buffer count, so it has to be
        // stored before the setup.
        device->setPresentBlock(block);
        S_DX9_GD_DISPLAY_SETTING s = smallDisplayFor(c);
        ASSERT_TRUE(device->setupDevice(s, true));
        const d3d9::D3DPRESENT_PARAMETERS& pp = d3d()->presentParameters();
        EXPECT_EQ(pp.BackBufferCount, c.wantBackBuffers);
        EXPECT_EQ(pp.BackBufferFormat, c.wantFormat);
        EXPECT_EQ(pp.PresentationInterval, c.wantInterval);
        EXPECT_EQ(pp.SwapEffect, static_cast<d3d9::D3DSWAPEFFECT>(c.swapEffect));
        EXPECT_EQ(device->getDisplaySetting().depthFormat, 5);
        EXPECT_EQ(device->getDisplaySetting().depthWidth, 64);  // raised to the back buffer
        // The last wanted index exists and the next does not, which pins the count from both
        // sides. Going from three buffers to one in the fourth case also shows that surplus
        // wrappers are dropped.
        EXPECT_NE(device->getBackBuffer(c.wantBackBuffers - 1), nullptr);
        EXPECT_EQ(device->getBackBuffer(c.wantBackBuffers), nullptr);
    }
}

TEST_F(Device, FramesCountDrawsAndRunTheDebugOverlayOnlyWhileInstalled) {
    CDebugTextPrinter printer;
    printer.setup(device, 0, 0, 40, 8, nullptr, 0);
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    EXPECT_TRUE(device->isInScene());
    EXPECT_FALSE(device->beginScene(0, 0, 1.0f, 0));  // already open
    // Unbinding is refused while a scene is open; the same call succeeds further down, after
    // endScene.
    EXPECT_FALSE(device->unbindAll());
    device->endScene();
    EXPECT_TRUE(calls("DrawIndexedPrimitive").empty());  // no overlay installed
    EXPECT_EQ(device->getLastDrawCount2D(), 0u);
    device->setDebugOverlay(&printer, 0);
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    device->endScene();
    device->endScene();                                   // outside a scene: nothing
    EXPECT_EQ(calls("DrawIndexedPrimitive").size(), 1u);  // the banner, one batch
    EXPECT_EQ(device->getLastDrawCount2D(), 1u);
    EXPECT_TRUE(device->unbindAll());
    device->present(nullptr);
    // The log is not cleared between frames, so the totals below cover all three: the draw count
    // staying at 1 means that this last frame drew no overlay, and three BeginScene calls mean
    // that the refused nested begin never reached Direct3D.
    device->setDebugOverlay(nullptr, 0);
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    device->endScene();
    EXPECT_EQ(calls("DrawIndexedPrimitive").size(), 1u);
    EXPECT_EQ(calls("BeginScene").size(), 3u);
    EXPECT_EQ(calls("EndScene").size(), 3u);
    EXPECT_EQ(calls("Present").size(), 1u);
}

// One scripted loss and what a number of presents must make of it. The events are the resolver
// calls in order, and the resets include failed attempts.
struct LossCase {
    const char* name;
    unsigned lostAnswers;  // TestCooperativeLevel says DEVICELOST this many times first
    bool failFirstReset;
    int presents;
    std::vector<std::string> events;
    int resets;  // Reset calls seen
    // The device's own flag, not Direct3D's answer: it stays false while the loss cannot be reset
    // yet, and is set once a reset has been tried and failed.
    bool lostAfter;
};

TEST_F(Device, LossIsResetByPresentWithTheResolversTold) {
    // With one lost answer, the first present sees the loss and does nothing; the second finds it
    // resettable, tells both resolvers, resets and tells them again. When a reset fails, the retry
    // does not repeat the lost calls: two Reset calls, but one lost and one reset event for each
    // resolver.
    const LossCase cases[] = {
        {"resettable at once", 0, false, 1, {"lost:a", "lost:b", "reset:a", "reset:b"}, 1, false},
        {"not yet resettable", 2, false, 1, {}, 0, false},
        {"resettable on the second present",
         1,
         false,
         2,
         {"lost:a", "lost:b", "reset:a", "reset:b"},
         1,
         false},
        {"failed reset retried", 0, true, 1, {"lost:a", "lost:b"}, 1, true},
        {"failed reset, then success",
         0,
         true,
         2,
         {"lost:a", "lost:b", "reset:a", "reset:b"},
         2,
         false},
    };
    for (const LossCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> events;
        RecordingResolver a(events, "a");
        RecordingResolver b(events, "b");
        S_DX9_GD_PRESENT_BLOCK block = param.present;
        // The two resolvers arrive by different routes, the first in the present block and the
        // second through its own setter, and are told in that order.
        block.lostResolver = &a;
        device->setPresentBlock(block);
        device->setSecondaryLostResolver(&b);
        clearLog();
        d3d()->scriptLoss(c.lostAnswers);
        if (c.failFirstReset) factory->script().failNext(d3d9::Op::Reset);
        for (int i = 0; i < c.presents; ++i) device->present(nullptr);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(static_cast<int>(calls("Reset").size()), c.resets);
        EXPECT_EQ(device->isLost(), c.lostAfter);
        // While the byte is set nothing is drawn; otherwise frames go on.
        EXPECT_EQ(device->beginScene(0, 0, 1.0f, 0), !c.lostAfter);
        if (!c.lostAfter) device->endScene();
        // Bring the device back for the next case.
        while (device->isLost() || d3d()->TestCooperativeLevel() != d3d9::D3D_OK) {
            device->present(nullptr);
        }
    }
    device->setSecondaryLostResolver(nullptr);
}

using z64test::PresentWatch;

TEST_F(Device, PresentWithSoundUpdatesTheSoundDeviceFirst) {
    xaudio2::hooks::reset();
    // Supplies the sound device's memory; its live count must be back to zero after the release.
    z64test::FailingAllocator heap;
    const msnd::SDeviceCoreParams stereo{0, 0, 2, 0, 0};
    SSoundDeviceDesc desc;
    desc.params = &stereo;
    CSoundDevice* sound = createSoundDevice(0, &desc, &heap);
    ASSERT_NE(sound, nullptr);
    // Registered as a sound effect manager, it is updated by the sound device and notes whether a
    // Present had already happened. An afterPresent of zero is what proves the order.
    PresentWatch watch(d3d());
    ASSERT_EQ(sound->getCore()->registerSeManager(&watch), 0);
    clearLog();
    device->presentWithSound(sound, 0);
    EXPECT_EQ(watch.updates, 1);
    EXPECT_EQ(watch.afterPresent, 0);
    EXPECT_EQ(calls("Present").size(), 1u);
    device->presentWithSound(nullptr, 0);  // no sound device: presents all the same
    EXPECT_EQ(watch.updates, 1);
    EXPECT_EQ(calls("Present").size(), 2u);
    // The watch is a local object, so it is taken out of the core before the sound device is
    // released.
    EXPECT_EQ(sound->getCore()->unregisterSeManager(&watch), 0);
    EXPECT_EQ(sound->release(), 0);
    EXPECT_EQ(heap.live(), 0);
    xaudio2::hooks::reset();
}

TEST_F(Device, ResetRunsWithoutResolvers) {
    // With no lost answers scripted, the next query already says that the device can be reset, so
    // a single present is enough.
    d3d()->scriptLoss(0);
    device->present(nullptr);
    EXPECT_EQ(calls("Reset").size(), 1u);
    EXPECT_FALSE(device->isLost());
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    device->endScene();
}

TEST_F(Device, AnEmptySourceRectangleSkipsPresentButStillFindsALoss) {
    // Left and right are both 5, so the rectangle has no width even though it is 10 high.
    const S_DX9_GD_BOUNDS empty{5, 0, 5, 10};
    const S_DX9_GD_PRESENT_REGION region{&empty, nullptr, nullptr};
    device->present(&region);
    EXPECT_TRUE(calls("Present").empty());
    d3d()->scriptLoss(0);
    // Direct3D's Present is never called here, so the loss cannot come from its result; the device
    // has to ask for the cooperative level itself.
    device->present(&region);
    EXPECT_TRUE(calls("Present").empty());
    EXPECT_EQ(calls("Reset").size(), 1u);
}

TEST_F(Device, ResetRebuildsTheDefaultTargetsInPlace) {
    // Callers may hold these wrappers across a reset, so the device must keep the objects and
    // replace only the Direct3D surfaces inside them.
    CDX9Surface* backBuffer = device->getBackBuffer(0);
    CDX9Surface* depth = device->getDefaultDepthSurface();
    d3d9::IDirect3DSurface9* oldDepth = depth->m_surface;
    ASSERT_NE(oldDepth, nullptr);
    d3d()->scriptLoss(0);
    device->present(nullptr);
    ASSERT_FALSE(device->isLost());
    EXPECT_EQ(device->getBackBuffer(0), backBuffer);  // the same wrappers
    EXPECT_EQ(device->getDefaultDepthSurface(), depth);
    ASSERT_NE(depth->m_surface, nullptr);
    EXPECT_EQ(calls("CreateDepthStencilSurface").size(), 1u);
    EXPECT_NE(backBuffer->m_surface, nullptr);
}

TEST_F(Device, SetsLeftOnTheStackGiveTheirReferencesBackAtAReset) {
    CDX9Surface* target = device->createSurface(16, 16, 1, 0, 0, true);
    ASSERT_NE(target, nullptr);
    CDX9Surface* backBuffer = device->getBackBuffer(0);
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    // The back buffer's two references are the device's own and that of the default set pushed by
    // beginScene. The target likewise has the creator's and the stack's.
    ASSERT_TRUE(device->pushColorTarget(&target, 1, true, 0, 0));
    EXPECT_EQ(backBuffer->getRefCount(), 2);
    EXPECT_EQ(target->getRefCount(), 2);
    device->endScene();  // pops one set: the default set stays pushed
    EXPECT_EQ(target->getRefCount(), 1);
    EXPECT_EQ(backBuffer->getRefCount(), 2);
    d3d()->scriptLoss(0);
    device->present(nullptr);
    ASSERT_FALSE(device->isLost());
    // The reset emptied the stack, leaving the device's own reference. Direct3D refuses to reset
    // while default-pool surfaces are still held, so references left on the stack would block
    // recovery.
    EXPECT_EQ(backBuffer->getRefCount(), 1);
    EXPECT_EQ(target->release(), 0);
}

TEST_F(Device, AFailingDepthRecreationLeavesTheDeviceLost) {
    d3d()->scriptLoss(0);
    // The next surface created is the depth surface rebuilt after Direct3D's reset, so the failure
    // strikes when the reset itself has already succeeded.
    factory->script().failNext(d3d9::Op::CreateSurface);
    device->present(nullptr);
    EXPECT_TRUE(device->isLost());
    EXPECT_FALSE(device->beginScene(0, 0, 1.0f, 0));
    // Direct3D's reset worked, so it answers OK now: the setup is retried all the same.
    device->present(nullptr);
    EXPECT_FALSE(device->isLost());
    // The retry goes through the whole reset again rather than only creating the missing surface.
    EXPECT_EQ(calls("Reset").size(), 2u);
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    device->endScene();
}

class CountingHud : public CHeadUpDisplay {
public:
    // The displays in the test are local objects, so reaching zero references is only counted and
    // frees nothing.
    void onFinalRelease() override { ++finalReleases; }
    int finalReleases = 0;
};

TEST_F(Device, HeadUpDisplayIsHeldUntilReplacedOrDestroyed) {
    CountingHud first;
    CountingHud second;
    // A new display starts at zero references. This one stands for the test's own hold, so the
    // count is 2 once the device has taken its share.
    first.addRef();
    second.addRef();
    device->setHeadUpDisplay(&first);
    EXPECT_EQ(first.getRefCount(), 2);
    device->setHeadUpDisplay(&second);
    EXPECT_EQ(first.getRefCount(), 1);
    EXPECT_EQ(device->release(), 0);
    // The device was destroyed by the release above, so the fixture's pointer must not be used
    // again.
    device = nullptr;
    EXPECT_EQ(second.getRefCount(), 1);
    EXPECT_EQ(first.release(), 0);
    EXPECT_EQ(second.release(), 0);
}

class Creation : public DeviceTest {
protected:
    // Leaves the device created but not set up, so that each test decides when, and whether, setup
    // runs.
    bool setUpDevice() const override { return false; }
};

TEST_F(Creation, TheSingletonIsSharedAndAnExistingDeviceAdopted) {
    // Asking again returns the same object with one more reference, so every successful create
    // needs its own release.
    CDX9GraphicsDevice* again = createGraphicsDevice(&param, nullptr);
    EXPECT_EQ(again, device);
    EXPECT_EQ(device->getRefCount(), 2);
    EXPECT_EQ(again->release(), 1);

    S_DX9_GD_CREATE_PARAM withExisting;
    // Adopting a device takes a reference too: the count goes from 1 to 2, and the release below
    // leaves the fixture's reference in place.
    withExisting.existingDevice = device;
    EXPECT_EQ(createGraphicsDevice(&withExisting, nullptr), device);
    EXPECT_EQ(device->getRefCount(), 2);
    EXPECT_EQ(device->release(), 1);
    EXPECT_EQ(d3d(), nullptr);  // the Direct3D device comes with the first setup
}

TEST_F(Creation, FailuresLeaveNoDevice) {
    EXPECT_EQ(device->release(), 0);
    device = nullptr;
    ASSERT_EQ(CDX9GraphicsDevice::instance(), nullptr);

    S_DX9_GD_CREATE_PARAM own;  // no factory given: the device makes its own
    d3d9::failNextDirect3DCreate();
    EXPECT_EQ(createGraphicsDevice(&own, nullptr), nullptr);
    // A failed creation must not leave a half-made singleton registered, or the next create would
    // return it instead of starting afresh.
    EXPECT_EQ(CDX9GraphicsDevice::instance(), nullptr);

    CDX9GraphicsDevice* made = createGraphicsDevice(&own, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->release(), 0);
}

TEST_F(Creation, AFailedCreationCanBeRetried) {
    // The failure is used up by the first setup, which leaves no Direct3D device; the second setup
    // on the same object then starts from the beginning.
    factory->script().failNext(d3d9::Op::CreateDevice);
    EXPECT_FALSE(device->setupDevice(display, true));
    EXPECT_EQ(d3d(), nullptr);
    ASSERT_TRUE(device->setupDevice(display, true));
    EXPECT_NE(device->getBackBuffer(0), nullptr);
}

TEST_F(Creation, TheLastAdapterIsChosenForMinusOne) {
    factory->script().adapterCount = 3;
    // The existing singleton has to go first, because a create while it lives would return it and
    // ignore the new adapter.
    EXPECT_EQ(device->release(), 0);
    param.adapter = -1;
    device = createGraphicsDevice(&param, nullptr);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->setupDevice(display, true));
    // Adapters count from zero, so -1 with three adapters gives 3 - 1 = 2.
    EXPECT_EQ(device->getAdapter(), 2u);
}

class ExtendedDevice : public DeviceTest {
protected:
    bool extended() const override { return true; }
};

TEST_F(ExtendedDevice, UsesTheExtendedPathAndKeepsItsQuadsInTheDefaultPool) {
    EXPECT_TRUE(device->isEx());
    param.present.quadCount = 2;
    device->setPresentBlock(param.present);
    ASSERT_TRUE(device->setupDevice(display, true));
    // Two quads of 12 bytes make 24. The usage 0x208 is dynamic plus write-only, and the final 0
    // is the default pool, since extended devices do not support the managed pool used on the
    // plain path.
    EXPECT_EQ(calls("CreateIndexBuffer(24,"),
              std::vector<std::string>{"CreateIndexBuffer(24,0x208,101,0)"});
    d3d()->scriptLoss(0);
    device->present(nullptr);
    // Either reset call is accepted; what matters is that one was made and the device came back.
    EXPECT_EQ(calls("ResetEx").size() + calls("Reset").size() > 0, true);
    EXPECT_FALSE(device->isLost());
}

}  // namespace
}  // namespace mgfx
