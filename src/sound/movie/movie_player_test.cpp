// The engine's movie player on the DirectShow and Direct3D stand-ins: restarting with another
// file, what is drawn while playing, paused and stopped, the quad's colour and coverage, a lost
// device at construction and a failed status poll.
#include "sound/movie/movie_player.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "gfx/device/device_test_support.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "platform/dshow/dshow.h"
#include "platform/win32/win32.h"
#include "sound/movie/video_player.h"
#include "system/mgfx/allocator.h"
#include "testing/mounted_folder.h"
#include "testing/movie_writer.h"
#include "testing/platform_hooks.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// 1/30 s in the stand-in's 100 ns units, which the manual clock ticks in.
constexpr std::int64_t kFrameTicks = 333333;
constexpr std::uint32_t kBlack = 0xFF000000u;
// Movie a.wmv: three frames; b.wmv: two of another colour.
constexpr std::uint32_t kColoursA[3] = {0xFF8040C0u, 0xFF20A060u, 0xFFC0C020u};
constexpr std::uint32_t kColourB = 0xFF10E0F0u;

struct Rgb {
    int r, g, b;
};
Rgb rgbOf(std::uint32_t argb) {
    return {static_cast<int>(argb >> 16 & 0xFF), static_cast<int>(argb >> 8 & 0xFF),
            static_cast<int>(argb & 0xFF)};
}

std::string g_debugText;
void collectDebugText(const char* text) { g_debugText += text; }

class MoviePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dshow::dshow_hooks::reset();
        g_debugText.clear();
        ASSERT_TRUE(folder.ok());
        writeMovie("a.wmv", z64test::solidColourMovie(8, 8, 3, kFrameTicks, false,
                                                      {kColoursA[0], kColoursA[1], kColoursA[2]}));
        writeMovie("b.wmv", z64test::solidColourMovie(8, 8, 2, kFrameTicks, false, {kColourB}));
        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        ASSERT_NE(factory, nullptr);
        factory->script().rasterize = true;
        mgfx::S_DX9_GD_CREATE_PARAM param;
        param.direct3D = factory;
        device = mgfx::createGraphicsDevice(&param, nullptr);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->setupDevice(display, true));
    }

    void TearDown() override {
        player.reset();
        vantor::setMovieDeviceLostQuery(nullptr);
        win32::setDebugOutputHook(nullptr);
        if (device != nullptr) {
            EXPECT_EQ(device->release(), 0);
        }
        if (factory != nullptr) {
            EXPECT_EQ(factory->Release(), 0u);
        }
        dshow::dshow_hooks::reset();
        EXPECT_EQ(dshow::dshow_hooks::liveObjects(), 0);
    }

    void writeMovie(const char* name, const z64test::MovieDesc& movie) {
        const Bytes bytes = z64test::movieFile(movie);
        std::FILE* f = std::fopen((folder.folder() / name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    vantor::VNMoviePlayer& make() {
        player = std::make_unique<vantor::VNMoviePlayer>();
        return *player;
    }

    // Lets the movie run for the ticks and the stand-in present what came due.
    void run(std::int64_t ticks) {
        clock.advance(ticks);
        ASSERT_TRUE(dshow::dshow_hooks::waitForPresentations(1000));
    }

    // Polls until the state leaves the passing ones (a state change answers intermediate once).
    std::int32_t settle() {
        for (int i = 0; i < 4; ++i) {
            player->animate();
            const std::int32_t s = player->getState();
            if (s != 1 && s != 3 && s != 5) return s;
        }
        return player->getState();
    }

    // One frame drawn over a black clear; answers the back buffer as bottom-up RGB rows.
    Bytes drawFrame() {
        device->getD3DDevice()->clearCallLog();
        EXPECT_TRUE(device->beginScene(15, kBlack, 1.0f, 0));
        player->draw(device);
        device->endScene();
        Bytes rgb(static_cast<std::size_t>(display.width) * display.height * 3);
        EXPECT_TRUE(device->captureBackBuffer(rgb.data()));
        return rgb;
    }

    // Pixels farther than one step from the colour.
    static int pixelsOff(const Bytes& rgb, Rgb want) {
        int off = 0;
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
            if (std::abs(rgb[i] - want.r) > 1 || std::abs(rgb[i + 1] - want.g) > 1 ||
                std::abs(rgb[i + 2] - want.b) > 1)
                ++off;
        }
        return off;
    }

    int drawCalls() const {
        int n = 0;
        for (const std::string& line : device->getD3DDevice()->callLog())
            if (line.rfind("DrawIndexedPrimitive", 0) == 0) ++n;
        return n;
    }

    z64test::ManualClock clock;
    z64test::InstantSleep sleep;
    z64test::MountedFolder folder{"DISC:", 1, 16u << 20};
    mgfx::S_DX9_GD_DISPLAY_SETTING display = mgfx::testing::smallDisplay();
    d3d9::IDirect3D9* factory = nullptr;
    mgfx::CDX9GraphicsDevice* device = nullptr;
    std::unique_ptr<vantor::VNMoviePlayer> player;
};

TEST_F(MoviePlayerTest, PlayWhilePlayingRestartsWithTheNewFile) {
    vantor::VNMoviePlayer& p = make();
    ASSERT_NE(p.getVideoPlayer(), nullptr);
    p.play("DISC:a.wmv", false);
    EXPECT_TRUE(p.isBusy());
    run(kFrameTicks + kFrameTicks / 2);
    EXPECT_EQ(settle(), 2);
    EXPECT_EQ(pixelsOff(drawFrame(), rgbOf(kColoursA[1])), 0);
    p.animate();
    EXPECT_EQ(p.getPosition(), kFrameTicks / 10);

    p.play("DISC:b.wmv", false);
    EXPECT_TRUE(p.isBusy());
    run(kFrameTicks / 2);
    EXPECT_EQ(settle(), 2);
    EXPECT_EQ(pixelsOff(drawFrame(), rgbOf(kColourB)), 0);
    // From b's start again.
    p.animate();
    EXPECT_EQ(p.getPosition(), 0);
}

TEST_F(MoviePlayerTest, APausedMovieDrawsItsFrameAndAStoppedOneNothing) {
    vantor::VNMoviePlayer& p = make();
    p.play("DISC:a.wmv", false);
    run(kFrameTicks / 2);
    ASSERT_EQ(settle(), 2);
    p.pause();
    EXPECT_EQ(settle(), 4);
    EXPECT_TRUE(p.isBusy());
    run(2 * kFrameTicks);  // a paused graph keeps its frame
    EXPECT_EQ(pixelsOff(drawFrame(), rgbOf(kColoursA[0])), 0);

    p.resume();
    EXPECT_EQ(settle(), 2);
    run(4 * kFrameTicks);  // past the end
    EXPECT_EQ(settle(), 6);
    EXPECT_FALSE(p.isBusy());
    EXPECT_EQ(pixelsOff(drawFrame(), rgbOf(kBlack)), 0);
    EXPECT_EQ(drawCalls(), 0);
}

TEST_F(MoviePlayerTest, TheQuadCoversTheScreenInTheRecordedColourBetweenModes1And4) {
    vantor::VNMoviePlayer& p = make();
    EXPECT_EQ(p.getColor(), 0xFFFFFFFFu);
    p.play("DISC:a.wmv", false);
    run(kFrameTicks / 2);
    ASSERT_EQ(settle(), 2);
    // Red only (red in the low byte): the frame's red stays, green and blue go.
    p.setColor(0xFF0000FFu);
    const Bytes rgb = drawFrame();
    EXPECT_EQ(pixelsOff(rgb, Rgb{rgbOf(kColoursA[0]).r, 0, 0}), 0);

    // The texture is bound, the stage modulates colour with alpha off (mode 1), and the draw
    // comes before mode 4 is set.
    const std::vector<std::string> log = device->getD3DDevice()->callLog();
    int texture = -1, colorOp = -1, alphaOp = -1, draw = -1;
    for (int i = 0; i < static_cast<int>(log.size()); ++i) {
        const std::string& line = log[static_cast<std::size_t>(i)];
        if (line.rfind("SetTexture(0,#", 0) == 0) texture = i;
        if (line == "SetTextureStageState(0,1,4)") colorOp = i;
        if (line == "SetTextureStageState(0,4,1)") alphaOp = i;
        if (line.rfind("DrawIndexedPrimitive", 0) == 0 && draw < 0) draw = i;
    }
    ASSERT_GE(draw, 0);
    EXPECT_EQ(drawCalls(), 1);
    EXPECT_TRUE(texture >= 0 && texture < draw);
    EXPECT_TRUE(colorOp >= 0 && colorOp < draw);
    EXPECT_TRUE(alphaOp >= 0 && alphaOp < draw);
}

TEST_F(MoviePlayerTest, WithTheDeviceLostAtConstructionEveryCallDoesNothing) {
    // A default heap that counts by tag.
    std::vector<std::uint8_t> block(1u << 16);
    mgfx::CMemoryAllocator heap;
    heap.init(block.data(), block.size(), 4, 4, 16);
    mgfx::IMemoryAllocator* previous = vantor::heapForType(vantor::HEAP_DEFAULT);
    vantor::setHeapForType(vantor::HEAP_DEFAULT, &heap);
    vantor::setMovieDeviceLostQuery(+[] { return true; });
    vantor::VNMoviePlayer& p = make();
    EXPECT_GT(heap.getTagUsedSize(45), 0u);
    EXPECT_EQ(p.getVideoPlayer(), nullptr);
    p.play("DISC:a.wmv", true);
    p.animate();
    p.pause();
    p.resume();
    p.setVolume(0.5f);
    run(kFrameTicks);
    EXPECT_FALSE(p.isBusy());
    EXPECT_EQ(p.getState(), 0);
    EXPECT_FALSE(dshow::dshow_hooks::lastGraph().alive);
    EXPECT_EQ(pixelsOff(drawFrame(), rgbOf(kBlack)), 0);
    EXPECT_EQ(drawCalls(), 0);
    p.stop();
    player.reset();
    EXPECT_EQ(heap.getBlockCount(), 0);
    vantor::setHeapForType(vantor::HEAP_DEFAULT, previous);
}

TEST_F(MoviePlayerTest, AFailedStatusPollIsLoggedAndLeavesTheMovieNotBusy) {
    vantor::VNMoviePlayer& p = make();
    p.play("DISC:a.wmv", false);
    run(kFrameTicks / 2);
    ASSERT_EQ(settle(), 2);
    win32::setDebugOutputHook(&collectDebugText);
    dshow::dshow_hooks::failCall("GetState", win32::E_FAIL, 1);
    p.animate();
    EXPECT_EQ(g_debugText, "VNMoviePlayer::animate() : Failed to get status.\n");
    EXPECT_FALSE(p.isBusy());
    // The next poll works again.
    g_debugText.clear();
    p.animate();
    EXPECT_EQ(g_debugText.find("Failed to get status"), std::string::npos);
    EXPECT_EQ(p.getState(), 2);
}

TEST_F(MoviePlayerTest, AFileThatIsNoMovieLeavesThePlayerIdle) {
    vantor::VNMoviePlayer& p = make();
    p.play("DISC:missing.wmv", false);
    EXPECT_FALSE(p.isBusy());
    p.animate();
    EXPECT_FALSE(p.isBusy());
    EXPECT_EQ(pixelsOff(drawFrame(), rgbOf(kBlack)), 0);
    EXPECT_EQ(drawCalls(), 0);
}

}  // namespace
