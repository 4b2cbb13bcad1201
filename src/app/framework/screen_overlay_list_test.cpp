// The screen overlay list: one copy of render-target texture 2 per request, on the next drawn
// frame of the game thread or of the now-loading thread.
#include "app/framework/screen_overlay_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "app/framework/framework.h"
#include "app/framework/locks.h"
#include "app/framework/now_loading.h"
#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/graphics_device.h"
#include "scene/posteffect/render_targets.h"
#include "testing/platform_hooks.h"

namespace {

// Answers the same size whatever type is asked for, so the render targets do not depend on the
// settings passed in SetUp.
void overlayTestScreenSize(std::int32_t, std::int32_t* width, std::int32_t* height) {
    *width = 64;  // the test device's back buffer
    *height = 32;
}

// Builds the render targets and the list on a test device. The tests tell by pixel bytes whether a
// copy arrived, and by the device's call log how many were made and in which order.
class OverlayListTest : public mgfx::testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        // A fatal failure inside the base's SetUp leaves only that function, so it has to be asked
        // for here; otherwise this one would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        vantor::setRenderTargetSettings(0, 0, &overlayTestScreenSize);
        vantor::createRenderTargets();
        // Target 2 is the source of the copies. Without it a draw keeps its requests, and the
        // tests would fail for a reason of their own.
        ASSERT_NE(vantor::getRenderTargetTexture(2), nullptr);
        ScreenOverlayList::create();
    }
    // The list goes first because it holds bare pointers to the stills' surfaces.
    void releaseServices() override {
        ScreenOverlayList::destroy();
        for (mgfx::CDX9Texture* texture : stills) mgfx::safeRelease(texture);
        vantor::releaseRenderTargets();
    }

    // A half-size render texture like the full-screen picture's still; answers its surface.
    mgfx::CDX9Surface* makeStill() {
        // Format and sRGB flag come from target 2, so the still differs from it in size; the
        // target must exist when this is called. The zero fill lets a test tell an untouched still
        // from a served one. The fixture keeps the texture and releases it at the end, so the
        // caller must not.
        mgfx::CDX9Surface* source = vantor::getRenderTargetTexture(2);
        mgfx::CDX9Texture* texture =
            device->createTexture(32, 16, 1, source->m_format, 0, source->m_srgb);
        EXPECT_NE(texture, nullptr);
        if (texture == nullptr) return nullptr;
        stills.push_back(texture);
        fillSurface(texture->surface(0), 0);
        return texture->surface(0);
    }
    static void fillSurface(mgfx::CDX9Surface* surface, std::uint8_t value) {
        d3d9::IDirect3DSurface9* s = surface->m_surface;
        // Fills the whole pitch of each row, padding included.
        std::memset(s->bytes(), value, static_cast<std::size_t>(s->pitch()) * s->height());
    }
    // Every byte of the surface's pixels equals the value.
    static bool allBytes(mgfx::CDX9Surface* surface, std::uint8_t value) {
        d3d9::IDirect3DSurface9* s = surface->m_surface;
        const std::uint8_t* bytes = s->bytes();
        // Compares four bytes per pixel and leaves out the padding between rows: for a still 32
        // pixels wide that is 128 bytes a row, however large the pitch is.
        const std::size_t row = static_cast<std::size_t>(s->width()) * 4;
        for (unsigned y = 0; y < s->height(); ++y) {
            const std::uint8_t* line = bytes + static_cast<std::size_t>(y) * s->pitch();
            if (!std::all_of(line, line + row, [&](std::uint8_t b) { return b == value; }))
                return false;
        }
        return true;
    }
    // One game-thread frame: render target 2 holds the given bytes, then the list is drawn.
    void drawFrame(std::uint8_t previousPicture) {
        // One test releases target 2 beforehand; the frame then runs with nothing to fill and
        // nothing to copy.
        if (mgfx::CDX9Surface* source = vantor::getRenderTargetTexture(2))
            fillSurface(source, previousPicture);
        ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
        // Cleared after the scene has begun and read right after the draw, so frameCalls holds the
        // calls of the list's draw alone.
        device->getD3DDevice()->clearCallLog();
        ScreenOverlayList::draw(device);
        frameCalls = device->getD3DDevice()->callLog();
        // Slot 0 must show the back buffer again, which proves that the draw popped whatever it
        // pushed.
        EXPECT_EQ(device->getColorTarget(0), device->getBackBuffer(0));
        device->endScene();
    }
    std::vector<std::string> copies() const {
        std::vector<std::string> out;
        for (const std::string& line : frameCalls) {
            // Searching backwards from position 0 can match only at the very start, so this tests
            // for a prefix.
            if (line.rfind("StretchRect", 0) == 0) out.push_back(line);
        }
        return out;
    }

    std::vector<mgfx::CDX9Texture*> stills;
    std::vector<std::string> frameCalls;
};

TEST_F(OverlayListTest, AnAddedSurfaceGetsOneCopyOnTheNextFrameOnly) {
    device->getD3DDevice()->enableCallLog();
    mgfx::CDX9Surface* still = makeStill();
    ASSERT_NE(still, nullptr);
    ScreenOverlayList::add(still);
    EXPECT_EQ(ScreenOverlayList::count(), 1u);

    drawFrame(0x5A);
    EXPECT_TRUE(allBytes(still, 0x5A));
    EXPECT_EQ(copies().size(), 1u);
    EXPECT_EQ(ScreenOverlayList::count(), 0u);

    // The new picture has other bytes, so a second copy would turn the still's 0x5A into 0xC3.
    drawFrame(0xC3);
    EXPECT_TRUE(allBytes(still, 0x5A)) << "a request is served once";
    EXPECT_TRUE(frameCalls.empty());
}

TEST_F(OverlayListTest, AnEmptyListPushesNoTarget) {
    device->getD3DDevice()->enableCallLog();
    drawFrame(0x11);
    EXPECT_TRUE(frameCalls.empty());
    // Nor does a removed request.
    mgfx::CDX9Surface* still = makeStill();
    ScreenOverlayList::add(still);
    ScreenOverlayList::remove(still);
    drawFrame(0x22);
    EXPECT_TRUE(frameCalls.empty());
    // Target 2 held 0x22 in that frame; the still keeps the zeros it was made with.
    EXPECT_TRUE(allBytes(still, 0));
}

// The list is a, b, a, and removing a takes the front one. Taking the last one instead would also
// leave two entries, but as a, b, so the count alone is not enough and the order of the copies is
// checked as well.
TEST_F(OverlayListTest, RemoveTakesTheFirstEqualEntry) {
    device->getD3DDevice()->enableCallLog();
    mgfx::CDX9Surface* a = makeStill();
    mgfx::CDX9Surface* b = makeStill();
    mgfx::CDX9Surface* c = makeStill();
    ScreenOverlayList::add(a);
    ScreenOverlayList::add(b);
    ScreenOverlayList::add(a);
    ScreenOverlayList::remove(a);
    ScreenOverlayList::remove(c);  // not listed: nothing changes
    EXPECT_EQ(ScreenOverlayList::count(), 2u);

    // What is left is b then a: the copies come in that order.
    drawFrame(0x77);
    const std::vector<std::string> lines = copies();
    ASSERT_EQ(lines.size(), 2u);
    // The text before the first comma names the source. It is the same in both lines because the
    // target is pushed once for all copies.
    const std::string source = lines[0].substr(0, lines[0].find(','));
    EXPECT_EQ(lines[1].substr(0, lines[1].find(',')), source);
    // The destinations differ and the first one is b's: b was created after a.
    const auto number = [](const std::string& line) {
        // Adding 2 skips the comma and the hash sign, and stoi stops at the first character that
        // is not a digit: a line with ",#12," gives 12.
        const std::size_t at = line.find(",#") + 2;
        return std::stoi(line.substr(at));
    };
    EXPECT_GT(number(lines[0]), number(lines[1]));
    EXPECT_TRUE(allBytes(a, 0x77));
    EXPECT_TRUE(allBytes(b, 0x77));
    EXPECT_TRUE(allBytes(c, 0));
}

TEST_F(OverlayListTest, OutsideItsLifetimeTheListKeepsNothing) {
    mgfx::CDX9Surface* still = makeStill();
    ScreenOverlayList::add(nullptr);
    EXPECT_EQ(ScreenOverlayList::count(), 0u);
    ScreenOverlayList::destroy();
    EXPECT_FALSE(ScreenOverlayList::exists());
    // A surface offered after destroy is dropped, not saved up: it would otherwise turn up in the
    // count after the next create.
    ScreenOverlayList::add(still);
    EXPECT_EQ(ScreenOverlayList::count(), 0u);
    ScreenOverlayList::create();
    EXPECT_TRUE(ScreenOverlayList::exists());
    // Without render target 2 a request waits for a frame that has it.
    ScreenOverlayList::add(still);
    vantor::releaseRenderTargets();
    drawFrame(0x33);
    // The draw found no source and returned before emptying the list, so the request is still
    // there.
    EXPECT_EQ(ScreenOverlayList::count(), 1u);
}

// An indicator that only counts its draws.
class OverlayTestIndicator : public vantor::VNNowLoading {
public:
    void update(float) override {}
    void draw(mgfx::CDX9GraphicsDevice*) override { draws.fetch_add(1); }
    // Atomic because the drawing thread raises it while the test's thread polls it.
    std::atomic<int> draws{0};
};

TEST_F(OverlayListTest, TheNowLoadingThreadServesTheListWhenItDraws) {
    z64test::ManualClock clock;
    // Both locks are made before the framework and released after its scope has ended, so they
    // outlive it.
    ASSERT_TRUE(vantor::createRenderLock());
    ASSERT_TRUE(vantor::createDeviceLock());
    mgfx::CDX9Surface* still = makeStill();
    // The picture is written before the framework exists, so the loading thread cannot be reading
    // it at the same time.
    fillSurface(vantor::getRenderTargetTexture(2), 0x6C);
    ScreenOverlayList::add(still);
    {
        vantor::VNFramework framework;
        auto* indicator = new OverlayTestIndicator;
        framework.setNowLoadingDrawer(indicator);
        indicator->show();
        EXPECT_TRUE(z64test::eventually([&] { return indicator->draws.load() >= 1; }));
        framework.setNowLoadingDrawer(nullptr);
    }
    // The indicator may count its draw before that frame has finished, so the results are looked
    // at only after the drawer has been taken away and the framework destroyed.
    EXPECT_EQ(ScreenOverlayList::count(), 0u);
    EXPECT_TRUE(allBytes(still, 0x6C));
    vantor::releaseDeviceLock();
    vantor::releaseRenderLock();
}

}  // namespace
