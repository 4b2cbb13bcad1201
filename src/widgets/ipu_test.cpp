// The full-screen picture: the picture table, setPicture's loads and hides, the fades and their
// timing, picture 0's screen texture in the screen overlay list, and the draw as one quad of the
// immediate batch (the stand-in's call log, vertex bytes and back buffer).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/framework/screen_overlay_list.h"
#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "system/files/resource_objects.h"
#include "testing/debug_draw_readback.h"
#include "testing/known_answer.h"
#include "testing/v9t_writer.h"
#include "widgets/ipu_manager.h"

namespace {

constexpr float kIpuFrame = 1.0f / 60.0f;

TEST(IpuPictureTable, RowsGiveSizesScalesAndFiles) {
    struct Case {
        std::int32_t number;
        std::int32_t width;
        std::int32_t height;
        float scaleX;
        float scaleY;
        const char* path;
    };
    const Case cases[] = {
        {0, 1280, 720, 1.0f, 1.0f, ""},
        {1, 1280, 720, 1.0f, 1.0f, ""},
        {2, 256, 256, 5.0f, 3.0f, "Ipu/bg_black.v9t"},
        {3, 1280, 720, 1.0f, 1.0f, "Ipu/bg_white.v9t"},
        {4, 1280, 720, 1.0f, 1.0f, "Ipu/logo01.v9t"},
        {5, 1280, 720, 1.0f, 1.0f, "Ipu/logo02.v9t"},
        {8, 1280, 720, 1.0f, 1.0f, "Ipu/frame.v9t"},
        {21, 1280, 1728, 1.0f, 2.4f, "Ipu/still03.v9t"},
        {22, 1280, 2160, 1.0f, 3.0f, "Ipu/still04.v9t"},
        {48, 1280, 2160, 1.0f, 3.0f, "Ipu/still04.v9t"},
        {63, 1280, 2160, 1.0f, 3.0f, "Ipu/still04.v9t"},
        {74, 1280, 720, 1.0f, 1.0f, "Ipu/tu_time_1.v9t"},
        {123, 1280, 720, 1.0f, 1.0f, "Ipu/bg_white.v9t"},
        {100, 1280, 720, 1.0f, 1.0f, "Ipu/pic100.v9t"},
        {196, 1280, 720, 1.0f, 1.0f, "Ipu/pic196.v9t"},
    };
    for (const Case& c : cases) {
        const IpuPictureRecord* record = getIpuPictureRecord(c.number);
        ASSERT_NE(record, nullptr) << c.number;
        EXPECT_EQ(record->width, c.width) << c.number;
        EXPECT_EQ(record->height, c.height) << c.number;
        EXPECT_FLOAT_EQ(record->scaleX, c.scaleX) << c.number;
        EXPECT_FLOAT_EQ(record->scaleY, c.scaleY) << c.number;
        EXPECT_EQ(ipuPicturePath(c.number), c.path) << c.number;
    }
    for (std::int32_t outside : {-1, 197, 100000}) {
        EXPECT_EQ(getIpuPictureRecord(outside), nullptr) << outside;
        EXPECT_EQ(ipuPicturePath(outside), "") << outside;
    }
}

// A 4 x 4 texture of one colour (bytes blue, green, red, alpha).
std::vector<std::uint8_t> ipuSolidTexture(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    std::vector<std::uint8_t> texels;
    for (int i = 0; i < 16; ++i) texels.insert(texels.end(), {blue, green, red, 0xFF});
    return z64test::v9tSingleTexture(2, 2, texels);
}

class IpuTest : public mgfx::testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        if (HasFatalFailure()) return;
        mgfx::registerTextureLoader();
        factory->script().rasterize = true;  // the picture reaches the back buffer
        device->applyDefaultStates();        // as the framework does after creation
        writeResource("Ipu/logo02.v9t", ipuSolidTexture(0xFF, 0, 0));
        writeResource("Ipu/bg_white.v9t", ipuSolidTexture(0xFF, 0xFF, 0xFF));
        ScreenOverlayList::create();
        d3d()->enableCallLog();
    }
    void releaseServices() override {
        ScreenOverlayList::destroy();
        vantor::setTextureLoader(nullptr);
    }
    d3d9::IDirect3DDevice9* d3d() const { return device->getD3DDevice(); }

    // One drawn frame over a black clear: the picture's draw answer, and the log of its calls.
    bool drawFrame(Ipu& picture, std::vector<std::string>* calls = nullptr) {
        // Colour and depth cleared (the device's flags are Direct3D's shifted by three).
        if (!device->beginScene(0x18, 0xFF000000u, 1.0f, 0)) {
            ADD_FAILURE() << "no scene";
            return false;
        }
        d3d()->clearCallLog();
        const bool drew = picture.draw();
        if (calls != nullptr) *calls = d3d()->callLog();
        device->endScene();
        return drew;
    }
    // The red, green and blue bytes of the back buffer's middle pixel.
    std::vector<std::uint8_t> middlePixel() {
        const auto& display = device->getDisplaySetting();
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(display.width) * display.height * 3);
        if (!device->captureBackBuffer(rgb.data())) return {};
        const std::size_t at =
            (static_cast<std::size_t>(display.height / 2) * display.width + display.width / 2) * 3;
        return {rgb[at], rgb[at + 1], rgb[at + 2]};
    }
};

TEST_F(IpuTest, FadesFollowTheTweenRuleWhileShown) {
    Ipu picture;
    EXPECT_EQ(picture.shaderKind(), Ipu::kShaderPlain);
    EXPECT_EQ(picture.getPicture(), -1);
    EXPECT_FALSE(picture.isShown());
    // Hidden: the opacity does not move.
    picture.fadeIn(1.0f);
    picture.update(0.5f);
    EXPECT_FLOAT_EQ(picture.opacity(), 0.0f);
    EXPECT_TRUE(picture.isFading());

    picture.setPicture(5, false);
    ASSERT_TRUE(picture.isShown());
    EXPECT_FLOAT_EQ(picture.opacity(), 1.0f);
    EXPECT_FALSE(picture.isFading());
    picture.fadeIn(1.0f);
    EXPECT_FLOAT_EQ(picture.opacity(), 0.0f);
    picture.update(0.25f);
    picture.update(0.25f);
    EXPECT_FLOAT_EQ(picture.opacity(), 0.5f);
    EXPECT_TRUE(picture.isFading());

    // No time: at once.
    picture.fadeOut(0.0f);
    EXPECT_FLOAT_EQ(picture.opacity(), 0.0f);
    EXPECT_FALSE(picture.isFading());
    picture.fadeIn(-1.0f);
    EXPECT_FLOAT_EQ(picture.opacity(), 1.0f);

    // Frame counts at 1/60 s: the last update of a fade lands on its end value.
    struct Case {
        bool in;
        float seconds;
        int frames;
    };
    const Case cases[] = {{true, 0.5f, 30}, {false, 0.5f, 30}, {false, 0.3f, 18}};
    for (const Case& c : cases) {
        if (c.in)
            picture.fadeIn(c.seconds);
        else
            picture.fadeOut(c.seconds);
        int frames = 0;
        while (picture.isFading() && frames < 1000) {
            picture.update(kIpuFrame);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.seconds << (c.in ? " in" : " out");
        EXPECT_FLOAT_EQ(picture.opacity(), c.in ? 1.0f : 0.0f);
    }
}

TEST_F(IpuTest, SetPictureLoadsHidesAndResetsTheOpacity) {
    Ipu picture;
    picture.setPicture(3, false);
    EXPECT_EQ(picture.getPicture(), 3);
    EXPECT_EQ(picture.textureKind(), 1);
    EXPECT_TRUE(picture.isShown());
    // The same picture again leaves a fade alone; forced, it starts over at full opacity.
    picture.fadeOut(1.0f);
    picture.update(0.5f);
    picture.setPicture(3, false);
    EXPECT_TRUE(picture.isFading());
    EXPECT_FLOAT_EQ(picture.opacity(), 0.5f);
    picture.setPicture(3, true);
    EXPECT_FALSE(picture.isFading());
    EXPECT_FLOAT_EQ(picture.opacity(), 1.0f);

    // Numbers without a file, other than 0, hide the picture.
    for (std::int32_t number : {1, -1, 197}) {
        picture.setPicture(3, true);
        picture.setPicture(number, false);
        EXPECT_FALSE(picture.isShown()) << number;
        EXPECT_EQ(picture.getPicture(), -1) << number;
        EXPECT_EQ(picture.index, -1) << number;
        EXPECT_FALSE(drawFrame(picture)) << number;
    }
    picture.setPicture(3, false);
    picture.hide();
    EXPECT_FALSE(picture.isShown());
    EXPECT_EQ(picture.getPicture(), -1);

    // A file that is not there: shown, with nothing to draw.
    picture.setPicture(8, false);
    EXPECT_TRUE(picture.isShown());
    EXPECT_EQ(picture.getPicture(), 8);
    EXPECT_FALSE(drawFrame(picture));
}

TEST_F(IpuTest, DrawIsOneScreenQuadAtTheOpacity) {
    Ipu picture;
    picture.setPicture(5, false);
    std::vector<std::string> calls;
    ASSERT_TRUE(drawFrame(picture, &calls));
    const z64test::ImmediateDraws draws = z64test::readImmediateDraws(d3d(), calls);
    ASSERT_TRUE(draws.complete);
    ASSERT_EQ(draws.quads.size(), 1u);
    const z64test::ImmediateQuad& quad = draws.quads[0];
    // The whole 64 x 32 back buffer, one texel per picture unit of the 1280 x 720 picture.
    EXPECT_FLOAT_EQ(quad.topLeft.x + 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(quad.topLeft.y + 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(quad.bottomRight.x + 0.5f, 64.0f);
    EXPECT_FLOAT_EQ(quad.bottomRight.y + 0.5f, 32.0f);
    EXPECT_FLOAT_EQ(quad.bottomRight.u, 1280.0f / 4.0f);
    EXPECT_FLOAT_EQ(quad.bottomRight.v, 720.0f / 4.0f);
    EXPECT_EQ(quad.topLeft.color, 0xFFFFFFFFu);
    EXPECT_EQ(middlePixel(), (std::vector<std::uint8_t>{0xFF, 0, 0}));

    picture.fadeIn(1.0f);
    picture.update(0.5f);
    ASSERT_TRUE(drawFrame(picture, &calls));
    const z64test::ImmediateDraws half = z64test::readImmediateDraws(d3d(), calls);
    ASSERT_EQ(half.quads.size(), 1u);
    EXPECT_EQ(half.quads[0].topLeft.color >> 24, 128u);
    const std::vector<std::uint8_t> blended = middlePixel();
    ASSERT_EQ(blended.size(), 3u);
    EXPECT_NEAR(blended[0], 128, 2);
    EXPECT_EQ(blended[1], 0);

    // Faded out: drawn, and nothing shows over the clear.
    picture.fadeOut(0.0f);
    ASSERT_TRUE(drawFrame(picture));
    EXPECT_EQ(middlePixel(), (std::vector<std::uint8_t>{0, 0, 0}));

    // Outside a scene nothing is drawn.
    EXPECT_FALSE(picture.draw());
}

// The boot's logos and the screen-area pictures of sample-data/ load and draw.
TEST_F(IpuTest, TheSamplePicturesLoad) {
    for (std::int32_t number : {5, 4, 8, 2}) {
        const std::string path = ipuPicturePath(number);
        const std::vector<std::uint8_t> bytes =
            z64test::readKnownAnswer("sample-data/Data/Win32/" + path);
        ASSERT_FALSE(bytes.empty()) << path;
        writeResource(path, bytes);
        Ipu picture;
        picture.setPicture(number, false);
        EXPECT_EQ(picture.textureKind(), 1) << path;
        EXPECT_TRUE(drawFrame(picture)) << path;
    }
}

TEST_F(IpuTest, PictureZeroTakesItsScreenTextureThroughTheOverlayList) {
    EXPECT_EQ(ScreenOverlayList::count(), 0u);
    {
        Ipu still(Ipu::kShaderDrive, 32, 16);
        EXPECT_EQ(still.shaderKind(), Ipu::kShaderDrive);
        still.setPicture(0, true);
        EXPECT_TRUE(still.isShown());
        EXPECT_TRUE(still.isScreenTexture());
        EXPECT_EQ(still.textureKind(), 2);
        EXPECT_EQ(still.getPicture(), 0);
        mgfx::CDX9Texture* texture = still.screenTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->m_record.width, 32);
        EXPECT_EQ(texture->m_record.height, 16);
        EXPECT_EQ(ScreenOverlayList::count(), 1u);
        // Made once; every request is listed.
        still.setPicture(0, true);
        EXPECT_EQ(still.screenTexture(), texture);
        EXPECT_EQ(ScreenOverlayList::count(), 2u);

        // It draws its screen texture over the whole target.
        std::vector<std::string> calls;
        ASSERT_TRUE(drawFrame(still, &calls));
        const std::string bound =
            "SetTexture(0,#" + std::to_string(texture->d3dTexture()->id()) + ")";
        EXPECT_NE(std::find(calls.begin(), calls.end(), bound), calls.end());
        const z64test::ImmediateDraws draws = z64test::readImmediateDraws(d3d(), calls);
        ASSERT_EQ(draws.quads.size(), 1u);
        EXPECT_FLOAT_EQ(draws.quads[0].bottomRight.x + 0.5f, 64.0f);
        EXPECT_FLOAT_EQ(draws.quads[0].bottomRight.u, 1.0f);
    }
    // Deleting the picture takes every request of its texture off the list.
    EXPECT_EQ(ScreenOverlayList::count(), 0u);

    // Without a list nothing is listed, and the picture still shows its texture.
    ScreenOverlayList::destroy();
    Ipu unlisted;
    unlisted.setPicture(0, false);
    EXPECT_NE(unlisted.screenTexture(), nullptr);
    EXPECT_EQ(ScreenOverlayList::count(), 0u);
}

}  // namespace
