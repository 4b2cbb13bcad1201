// The colour filter: each mode's blend over time, immediate starts, the running answer, and the
// full-screen quad it draws (the stand-in's vertex bytes and back buffer).
#include "widgets/screen/contrast.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/graphics_device.h"
#include "testing/debug_draw_readback.h"

namespace {

constexpr float kContrastFrame = 1.0f / 60.0f;

struct ContrastColour {
    float r, g, b, a;
};

void expectContrastColour(const Contrast& filter, const ContrastColour& want, float tolerance) {
    EXPECT_NEAR(filter.colour()[0], want.r, tolerance);
    EXPECT_NEAR(filter.colour()[1], want.g, tolerance);
    EXPECT_NEAR(filter.colour()[2], want.b, tolerance);
    EXPECT_NEAR(filter.colour()[3], want.a, tolerance);
}

TEST(ContrastBlend, EachModeBlendsFromItsStartToItsEndColourOverTheTime) {
    struct Case {
        std::int32_t mode;
        ContrastColour from;
        ContrastColour to;
    };
    const Case cases[] = {
        {CONTRAST_MODE_WHITE_OUT, {1, 1, 1, 0}, {1, 1, 1, 1}},
        {CONTRAST_MODE_WHITE_IN, {1, 1, 1, 1}, {1, 1, 1, 0}},
        {CONTRAST_MODE_BLACK_OUT, {0, 0, 0, 0}, {0, 0, 0, 1}},
        {CONTRAST_MODE_BLACK_IN, {0, 0, 0, 1}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Contrast filter(CONTRAST_TYPE_FIELDMAP);
        filter.start(c.mode, 0.5f);
        EXPECT_EQ(filter.mode(), c.mode);
        EXPECT_FLOAT_EQ(filter.rate(), 0.0f);
        expectContrastColour(filter, c.from, 0.0f);

        EXPECT_TRUE(filter.isRunning());
        for (int i = 0; i < 15; ++i) filter.update(kContrastFrame);
        EXPECT_TRUE(filter.isRunning());
        EXPECT_NEAR(filter.rate(), 0.5f, 1e-4f);
        const ContrastColour half = {(c.from.r + c.to.r) / 2, (c.from.g + c.to.g) / 2,
                                     (c.from.b + c.to.b) / 2, (c.from.a + c.to.a) / 2};
        expectContrastColour(filter, half, 1e-4f);

        // Running until the last frame of the time.
        int frames = 15;
        while (filter.isRunning() && frames < 1000) {
            filter.update(kContrastFrame);
            ++frames;
        }
        EXPECT_EQ(frames, 30);
        EXPECT_FLOAT_EQ(filter.rate(), 1.0f);
        expectContrastColour(filter, c.to, 0.0f);
        EXPECT_FALSE(filter.isRunning());
    }
}

TEST(ContrastBlend, ImmediateStartsAndIgnoredModes) {
    for (const float seconds : {0.0f, -1.0f}) {
        SCOPED_TRACE(seconds);
        Contrast filter(CONTRAST_TYPE_BATTLE);
        EXPECT_EQ(filter.typeId(), CONTRAST_TYPE_BATTLE);
        filter.start(CONTRAST_MODE_BLACK_OUT, seconds);
        // Nothing runs; the end colour shows at once and stays.
        EXPECT_FLOAT_EQ(filter.rate(), 1.0f);
        expectContrastColour(filter, {0, 0, 0, 1}, 0.0f);
        EXPECT_FALSE(filter.isRunning());
        filter.update(kContrastFrame);
        EXPECT_FLOAT_EQ(filter.rate(), 1.0f);
        expectContrastColour(filter, {0, 0, 0, 1}, 0.0f);

        // Modes other than 0..3 change nothing.
        for (const std::int32_t mode : {-1, 4, 20, 21}) {
            filter.start(mode, 1.0f);
            EXPECT_EQ(filter.mode(), CONTRAST_MODE_BLACK_OUT) << mode;
            EXPECT_FLOAT_EQ(filter.rate(), 1.0f) << mode;
            EXPECT_FALSE(filter.isRunning()) << mode;
        }
        // A new start mid-way begins again from the new mode's start colour.
        filter.start(CONTRAST_MODE_WHITE_IN, 1.0f);
        filter.update(0.25f);
        filter.start(CONTRAST_MODE_WHITE_OUT, 1.0f);
        expectContrastColour(filter, {1, 1, 1, 0}, 0.0f);
        EXPECT_TRUE(filter.isRunning());
    }

    // Before any start nothing runs and updates change nothing.
    Contrast fresh(CONTRAST_TYPE_WORLDMAP);
    EXPECT_EQ(fresh.mode(), -1);
    EXPECT_FALSE(fresh.isRunning());
    fresh.update(1.0f);
    EXPECT_FLOAT_EQ(fresh.rate(), 1.0f);
    EXPECT_FALSE(fresh.isRunning());
    // A frame longer than the time left ends the blend on its end colour.
    fresh.start(CONTRAST_MODE_BLACK_IN, 0.1f);
    EXPECT_TRUE(fresh.isRunning());
    fresh.update(0.2f);
    EXPECT_FALSE(fresh.isRunning());
    expectContrastColour(fresh, {0, 0, 0, 0}, 0.0f);
}

class ContrastDrawTest : public mgfx::testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        if (HasFatalFailure()) return;
        factory->script().rasterize = true;  // the quad reaches the back buffer
        device->applyDefaultStates();
        d3d()->enableCallLog();
    }
    d3d9::IDirect3DDevice9* d3d() const { return device->getD3DDevice(); }

    // One frame over a clear of the colour: the filter's draw answer, and its calls.
    bool drawFrame(Contrast& filter, std::uint32_t clear, std::vector<std::string>* calls) {
        if (!device->beginScene(0x18, clear, 1.0f, 0)) {
            ADD_FAILURE() << "no scene";
            return false;
        }
        d3d()->clearCallLog();
        const bool drew = filter.draw();
        if (calls != nullptr) *calls = d3d()->callLog();
        device->endScene();
        return drew;
    }
    // The red, green and blue bytes of the back buffer's pixel at (x, y).
    std::vector<std::uint8_t> pixel(int x, int y) {
        const auto& display = device->getDisplaySetting();
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(display.width) * display.height * 3);
        if (!device->captureBackBuffer(rgb.data())) return {};
        const std::size_t at = (static_cast<std::size_t>(y) * display.width + x) * 3;
        return {rgb[at], rgb[at + 1], rgb[at + 2]};
    }
};

TEST_F(ContrastDrawTest, DrawsOneScreenQuadOfTheCurrentColour) {
    Contrast filter(CONTRAST_TYPE_FIELDMAP);
    std::vector<std::string> calls;
    // Never started: nothing.
    EXPECT_FALSE(drawFrame(filter, 0xFF000000u, &calls));

    // Half-way through a black-out over white: one quad over the whole 64 x 32 target, half
    // transparent black, and the screen half dark.
    filter.start(CONTRAST_MODE_BLACK_OUT, 1.0f);
    filter.update(0.5f);
    ASSERT_TRUE(drawFrame(filter, 0xFFFFFFFFu, &calls));
    const z64test::ImmediateDraws draws = z64test::readImmediateDraws(d3d(), calls);
    ASSERT_TRUE(draws.complete);
    ASSERT_EQ(draws.quads.size(), 1u);
    const z64test::ImmediateQuad& quad = draws.quads[0];
    EXPECT_FLOAT_EQ(quad.topLeft.x + 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(quad.topLeft.y + 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(quad.bottomRight.x + 0.5f, 64.0f);
    EXPECT_FLOAT_EQ(quad.bottomRight.y + 0.5f, 32.0f);
    EXPECT_EQ(quad.topLeft.color, 0x80000000u);
    EXPECT_EQ(quad.bottomRight.color, 0x80000000u);
    for (const auto& [x, y] : {std::pair{32, 16}, std::pair{0, 0}, std::pair{63, 31}}) {
        const std::vector<std::uint8_t> rgb = pixel(x, y);
        ASSERT_EQ(rgb.size(), 3u);
        for (const std::uint8_t byte : rgb) EXPECT_NEAR(byte, 127, 2) << x << "," << y;
    }

    // Each mode's colour at a quarter of its time, over black or white.
    struct Case {
        std::int32_t mode;
        std::uint32_t clear;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {CONTRAST_MODE_WHITE_OUT, 0xFF000000u, 64},   // white at a quarter
        {CONTRAST_MODE_WHITE_IN, 0xFF000000u, 191},   // white at three quarters
        {CONTRAST_MODE_BLACK_OUT, 0xFFFFFFFFu, 191},  // black at a quarter
        {CONTRAST_MODE_BLACK_IN, 0xFFFFFFFFu, 64},    // black at three quarters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        filter.start(c.mode, 1.0f);
        filter.update(0.25f);
        ASSERT_TRUE(drawFrame(filter, c.clear, nullptr));
        const std::vector<std::uint8_t> rgb = pixel(32, 16);
        ASSERT_EQ(rgb.size(), 3u);
        for (const std::uint8_t byte : rgb) EXPECT_NEAR(byte, c.expected, 2);
    }

    // Finished fades: a white-out stays drawn as white; a finished black-in draws nothing and
    // the clear shows.
    filter.start(CONTRAST_MODE_WHITE_OUT, 0.0f);
    filter.update(kContrastFrame);
    ASSERT_TRUE(drawFrame(filter, 0xFF000000u, nullptr));
    EXPECT_EQ(pixel(10, 10), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF}));
    filter.start(CONTRAST_MODE_BLACK_IN, 0.0f);
    filter.update(kContrastFrame);
    EXPECT_FALSE(drawFrame(filter, 0xFF00FF00u, nullptr));
    EXPECT_EQ(pixel(10, 10), (std::vector<std::uint8_t>{0, 0xFF, 0}));

    // Outside a scene nothing is drawn.
    filter.start(CONTRAST_MODE_BLACK_OUT, 0.0f);
    filter.update(kContrastFrame);
    EXPECT_FALSE(filter.draw());
}

}  // namespace
