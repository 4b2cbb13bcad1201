// Golden images: screens of our own layouts drawn by a whole run on a copy of sample-data/ (the
// load step's shader list, fonts and common styles, then layouts in the layout registry drawn by
// the UI renderers) with the Direct3D stand-in rasterising, each presented frame compared pixel
// by pixel with a PNG beside this test (golden/). On a mismatch the actual image and a difference
// image go to golden_output/ under the test's working directory. Z64_UPDATE_GOLDEN=1 writes the
// expected images into the source tree instead (golden/README.md).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/entry/golden_frame_test_support.h"
#include "app/entry/golden_screens_test_support.h"
#include "app/entry/sample_data_run_test_support.h"
#include "app/framework/sequence.h"
#include "app/main/tolm_app.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_device.h"
#include "platform/d3d9/png_image.h"
#include "platform/d3d9/snapshots.h"
#include "testing/code_blob_writer.h"
#include "testing/golden_image.h"
#include "testing/known_answer.h"
#include "testing/platform_hooks.h"
#include "testing/v9t_writer.h"
#include "ui/database/ui_database.h"
#include "ui/menu/simple_menu.h"

namespace {

namespace fs = std::filesystem;
using vantor::framework_test::SampleDataRun;
using vantor::golden_test::kGoldenBackground;
using vantor::golden_test::kGoldenFolder;
using vantor::golden_test::kGoldenHeight;
using vantor::golden_test::kGoldenMenuPath;
using vantor::golden_test::kGoldenOutput;
using vantor::golden_test::kGoldenTextLayout;
using vantor::golden_test::kGoldenTextPath;
using vantor::golden_test::kGoldenWidth;
using z64test::goldenCheck;
using z64test::goldenCompare;
using z64test::GoldenFrame;

// A 16 x 16 texture of four coloured quarters with a white cross, and its style, beside the
// sample data's plain white one; the load step reads the style file from the common folders.
constexpr char kGoldenTexture[] = "Data/Win32/ui/golden_quarters.v9t";
constexpr char kGoldenStyleFile[] = "Saves/ui/etc/uis_golden.xml";
constexpr char kGoldenStyles[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
  <image name="golden_quarters" texture="ui/golden_quarters.v9t" uvwh="0,0,16,16"/>
  <image name="golden_quarters_point" texture="ui/golden_quarters.v9t" uvwh="0,0,16,16"
         tex_min_linear="false" tex_mag_linear="false"/>
</root>
)";

std::vector<std::uint8_t> goldenQuartersTexels() {
    std::vector<std::uint8_t> bgra(16 * 16 * 4);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* p = &bgra[(y * 16 + x) * 4];
            const int quarter = (y < 8 ? 0 : 2) + (x < 8 ? 0 : 1);
            static constexpr std::uint8_t kColours[4][3] = {
                {40, 40, 220}, {40, 200, 40}, {220, 120, 20}, {200, 40, 200}};  // B, G, R
            const bool cross = x == 7 || x == 8 || y == 7 || y == 8;
            p[0] = cross ? 255 : kColours[quarter][0];
            p[1] = cross ? 255 : kColours[quarter][1];
            p[2] = cross ? 255 : kColours[quarter][2];
            p[3] = 255;
        }
    }
    return bgra;
}

// Screen 1: the text screen (golden_screens_test_support.h).

// Screen 2: images in the common styles (stretched frame, wrapped tile, additive glow, an image
// list, gauges authored for 1080 lines) and the quarters texture sampled point and linear,
// scaled and rotated.
constexpr char kGoldenImageLayout[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
  <image name="frame" style="white_frame" pos="40,40,0" size_wh="240,160"
         color="80,120,200,255"/>
  <image name="tile" style="white_tile" pos="320,40,0" size_wh="240,160" color="60,60,60,255"/>
  <image name="plain" pos="840,40,0" size_wh="120,120"/>
  <image name="glow" style="glow" pos="900,100,0" size_wh="120,100"/>
  <image name="lamp_off" style="switch_lamp" image_no="0" pos="1040,220,0" size_wh="48,48"/>
  <image name="lamp_on" style="switch_lamp" image_no="1" pos="1100,220,0" size_wh="48,48"/>
  <image name="lamp_blink" style="switch_lamp" image_no="2" pos="1160,220,0" size_wh="48,48"
         color="255,0,0,255"/>
  <image name="gauge_back" style="gauge_back" pos="40,280,0" size_wh="480,48"/>
  <image name="gauge_fill" style="gauge_fill" pos="48,288,0" size_wh="300,32"/>
  <image name="point" style="golden_quarters_point" pos="40,400,0" size_wh="128,128"/>
  <image name="linear" style="golden_quarters" pos="200,400,0" size_wh="128,128"/>
  <image name="turned" style="golden_quarters" pos="400,420,0" size_wh="96,96"
         pivot_enable="true" pivot_pos="48,48,0" rot="0,0,30"/>
  <image name="faded" style="golden_quarters" pos="560,400,0" size_wh="128,128"
         color="255,255,255,128"/>
</root>
)";

// Screen 3: the menu screen (golden_screens_test_support.h).

constexpr char kGoldenImagePath[] = "Saves/ui/golden/uil_golden_images.xml";

// Builds one screen a frame after loading, keeps the frame the device presented with it, and
// ends the run after the last.
class GoldenApp : public TolmApp {
public:
    static constexpr int kScreens = 3;
    static constexpr const char* kNames[kScreens] = {"text", "images", "menu"};

    int onUpdate(float frameTime) override {
        TolmApp::onUpdate(frameTime);
        if (!sawLoaded) {
            if (!vantor::framework_test::loadStepDone(*this, loadWaits)) return 0;
            sawLoaded = true;
            // The screens are drawn alone: the boot sequence and its logos go.
            getSequenceManager()->pop();
            setBackgroundColor(kGoldenBackground);
            build(0);
            return 0;
        }
        keepFrame();
        if (static_cast<int>(frames.size()) < kScreens) {
            build(static_cast<int>(frames.size()));
        } else {
            release();
            vantor::requestExit();
        }
        return 0;
    }

    // Each layout's render sets the world-to-projection matrix from the layout's own camera
    // (1280 x 720 units over the screen), so the test sets no projection of its own.
    void onDraw(mgfx::CDX9GraphicsDevice* device) override {
        TolmApp::onDraw(device);
        if (layout) layout->render(false);
        if (menu) menu->render();
    }

    int onFinalize() override {
        release();
        return TolmApp::onFinalize();
    }

    bool sawLoaded = false;
    int loadWaits = 0;
    std::vector<GoldenFrame> frames;
    std::vector<std::string> problems;

private:
    void build(int screen) {
        release();
        current = screen;
        layout = std::make_unique<vantor::UIDataBase>();
        const char* const paths[kScreens] = {kGoldenTextPath, kGoldenImagePath, kGoldenMenuPath};
        if (!layout->load(paths[screen]))
            problems.push_back(std::string("cannot load ") + paths[screen]);
        if (screen == 2) menu = vantor::golden_test::buildGoldenMenu(problems);
        layout->animate(0.0f);
    }

    void keepFrame() {
        GoldenFrame frame;
        frame.name = kNames[current];
        if (!vantor::golden_test::keepPresentedFrame(getDevice(), frame))
            problems.push_back("no presented frame for " + frame.name);
        frames.push_back(std::move(frame));
    }

    void release() {
        menu.reset();
        layout.reset();
    }

    int current = 0;
    std::unique_ptr<vantor::UIDataBase> layout;
    std::unique_ptr<vantor::SimpleMenu> menu;
};

class GoldenScreens : public SampleDataRun {
protected:
    void SetUp() override {
        SampleDataRun::SetUp();
        if (HasFatalFailure()) return;
        factory->script().rasterize = true;
        outputFolder = fs::path(oldDirectory) / kGoldenOutput;
        std::error_code error;
        fs::create_directories(game / "Saves/ui/golden", error);
        ASSERT_FALSE(error) << error.message();
        std::ofstream(game / kGoldenStyleFile, std::ios::binary) << kGoldenStyles;
        std::ofstream(game / kGoldenTextPath, std::ios::binary) << kGoldenTextLayout;
        std::ofstream(game / kGoldenImagePath, std::ios::binary) << kGoldenImageLayout;
        ASSERT_TRUE(vantor::golden_test::writeGoldenMenuLayout(game));
        const std::vector<std::uint8_t> texture =
            z64test::v9tSingleTexture(4, 4, goldenQuartersTexels());
        std::ofstream(game / kGoldenTexture, std::ios::binary)
            .write(reinterpret_cast<const char*>(texture.data()),
                   static_cast<std::streamsize>(texture.size()));
    }

    // Compares a frame with its expected image, or writes the expected image when updating.
    void check(const GoldenFrame& frame) {
        vantor::golden_test::expectGoldenFrame(frame, outputFolder);
    }

    fs::path outputFolder;
};

TEST_F(GoldenScreens, TextImagesAndMenuMatchTheirExpectedImages) {
    GoldenApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    for (const std::string& problem : app.problems) ADD_FAILURE() << problem;
    EXPECT_EQ(output.find("could not be loaded"), std::string::npos) << output;
    ASSERT_EQ(app.frames.size(), static_cast<std::size_t>(GoldenApp::kScreens));
    for (const GoldenFrame& frame : app.frames) check(frame);
}

}  // namespace

namespace {

// The comparison's failure path on a small image: one changed pixel is counted and located, and
// the actual and difference images are written (the difference red there, dimmed elsewhere).
TEST(GoldenCompare, AMismatchWritesTheActualAndDifferenceImages) {
    const fs::path folder =
        fs::temp_directory_path() / ("z64-golden-compare-" + std::to_string(::getpid()));
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder);
    GoldenFrame frame{"tiny", 4, 2, {}};
    for (std::uint8_t i = 0; i < 8; ++i) {
        frame.bgra.push_back(40);
        frame.bgra.push_back(80);
        frame.bgra.push_back(i);
        frame.bgra.push_back(255);
    }
    const fs::path expectedPath = folder / "tiny.png";
    ASSERT_TRUE(d3d9::writePng(expectedPath.c_str(), 4, 2, frame.bgra.data(), 16, false));
    EXPECT_EQ(goldenCompare(frame, expectedPath, folder / "out"), "");
    frame.bgra[3] = 7;  // alpha is not compared
    EXPECT_EQ(goldenCompare(frame, expectedPath, folder / "out"), "");
    EXPECT_FALSE(fs::exists(folder / "out"));

    frame.bgra[6 * 4 + 1] = 81;  // pixel (2, 1)
    const std::string failure = goldenCompare(frame, expectedPath, folder / "out");
    EXPECT_NE(failure.find("1 pixels differ"), std::string::npos) << failure;
    EXPECT_NE(failure.find("the first at (2, 1)"), std::string::npos) << failure;
    EXPECT_NE(failure.find((folder / "out" / "tiny_diff.png").string()), std::string::npos)
        << failure;
    d3d9::UINT width = 0, height = 0;
    std::vector<std::uint8_t> actual, diff;
    ASSERT_TRUE(d3d9::readPng((folder / "out" / "tiny_actual.png").c_str(), width, height, actual));
    EXPECT_EQ(actual[6 * 4 + 1], 81);
    ASSERT_TRUE(d3d9::readPng((folder / "out" / "tiny_diff.png").c_str(), width, height, diff));
    ASSERT_EQ(diff.size(), 32u);
    for (std::size_t p = 0; p < 8; ++p) {
        const std::uint8_t red = diff[p * 4 + 2], green = diff[p * 4 + 1], blue = diff[p * 4];
        if (p == 6) {
            EXPECT_EQ(red, 255);
            EXPECT_EQ(green, 0);
        } else {
            EXPECT_EQ(red, p / 4);  // a quarter of the actual colour
            EXPECT_EQ(green, 20);
            EXPECT_EQ(blue, 10);
        }
    }

    // A missing expected image is a failure that still leaves the actual image.
    fs::remove(folder / "out" / "tiny_actual.png");
    const std::string missing = goldenCompare(frame, folder / "absent.png", folder / "out");
    EXPECT_NE(missing.find("missing"), std::string::npos) << missing;
    EXPECT_TRUE(fs::exists(folder / "out" / "tiny_actual.png"));
    fs::remove_all(folder, error);
}

}  // namespace
