// The movie game mode through the real factory and manager, over the DirectShow and Direct3D
// stand-ins with a movie at "DISC:Movie/opening.wmv": the table and paths, the seen set, skipping,
// the event commands, the post effects, the picture layer, the pacing and the drawn movie.
#include "app/main/game_mode_factory_test_support.h"
#include "sound/modes/movie_mode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/input/input.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/game_mode_manager.h"
#include "camera/posteffect/post_effect_manager.h"
#include "gfx/device/device_test_support.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "platform/dinput/dinput.h"
#include "platform/dinput/wmi.h"
#include "platform/dshow/dshow.h"
#include "save/image/system_data.h"
#include "testing/mounted_folder.h"
#include "testing/movie_writer.h"
#include "testing/platform_hooks.h"
#include "widgets/screen/ipu.h"
#include "widgets/screen/ipu_manager.h"

namespace {

constexpr float kMovieModeFrame = 1.0f / 60.0f;
constexpr std::int64_t kMovieFrameTicks = 333333;
constexpr std::uint32_t kMovieColour = 0xFF30A0D0u;
// START of the pad, and its key on the keyboard.
constexpr dinput::DWORD kStartKey = dinput::DIK_0;

EventCommand movieModeCommand(std::int32_t code) {
    EventCommand cmd;
    cmd.push_back(code);
    return cmd;
}

class MovieModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dshow::dshow_hooks::reset();
        ASSERT_TRUE(folder.ok());
        const std::filesystem::path movies = folder.folder() / "Movie";
        std::filesystem::create_directories(movies);
        const std::vector<std::uint8_t> bytes = z64test::movieFile(
            z64test::solidColourMovie(8, 8, 6, kMovieFrameTicks, false, {kMovieColour}));
        std::FILE* f = std::fopen((movies / "opening.wmv").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);

        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        ASSERT_NE(factory, nullptr);
        factory->script().rasterize = true;
        mgfx::S_DX9_GD_CREATE_PARAM param;
        param.direct3D = factory;
        device = mgfx::createGraphicsDevice(&param, nullptr);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->setupDevice(display, true));

        dinput::Hardware::reset();
        wmi::Host::reset();
        keyboard = dinput::Hardware::addKeyboard();
        vantor::initInput();
        for (int i = 0; i < 60; ++i) vantor::pollInput();  // the device scan

        for (std::int32_t n = 0; n < kMovieCount; ++n) setMovieSeen(n, false);
        manager = std::make_unique<GameModeManager>();
    }

    void TearDown() override {
        manager.reset();
        vantor::shutdownInput();
        dinput::Hardware::reset();
        if (device != nullptr) {
            EXPECT_EQ(device->release(), 0);
        }
        if (factory != nullptr) {
            EXPECT_EQ(factory->Release(), 0u);
        }
        dshow::dshow_hooks::reset();
        EXPECT_EQ(dshow::dshow_hooks::liveObjects(), 0);
    }

    // Requests the movie and lets the manager build and push it.
    Movie* open(std::int32_t number, bool skippable, bool picture = false) {
        GAMEMODE_CREATE_DATA data;
        data.setMovie(number, skippable);
        data.movieView.flag = picture;
        manager->requestAdd(0, data);
        manager->processRequests();
        return movie();
    }
    Movie* movie() const {
        return dynamic_cast<Movie*>(manager->findMode(GAME_MODE_TYPE_INFO_MOVIE, 0));
    }
    // One game frame: input, pre-update, update (requests first).
    void frame(float dt = kMovieModeFrame) {
        vantor::clearPadLabels();
        vantor::pollInput();
        manager->preUpdate(dt);
        manager->update(dt);
    }
    // Lets the movie run and the stand-in present what came due.
    void run(std::int64_t ticks) {
        clock.advance(ticks);
        ASSERT_TRUE(dshow::dshow_hooks::waitForPresentations(1000));
    }

    z64test::ManualClock clock;
    z64test::InstantSleep sleep;
    z64test::MountedFolder folder{"DISC:", 1, 16u << 20};
    mgfx::S_DX9_GD_DISPLAY_SETTING display = mgfx::testing::smallDisplay();
    d3d9::IDirect3D9* factory = nullptr;
    mgfx::CDX9GraphicsDevice* device = nullptr;
    int keyboard = -1;
    std::unique_ptr<GameModeManager> manager;
};

TEST(MovieTable, RowsAndPaths) {
    for (std::int32_t n = 0; n < kMovieCount; ++n) {
        SCOPED_TRACE(n);
        const MovieTableRow* row = movieTableRow(n);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->withVolume, 1);
        EXPECT_EQ(row->noSkip, 0);
        const char* expected = n == 1   ? "DISC:Movie/ending.wmv"
                               : n == 2 ? "DISC:Movie/teaser.wmv"
                                        : "DISC:Movie/opening.wmv";
        EXPECT_EQ(moviePath(n), expected);
    }
    for (std::int32_t n : {-1, kMovieCount, 1000}) {
        EXPECT_EQ(movieTableRow(n), nullptr);
        EXPECT_EQ(moviePath(n), "");
    }
}

TEST(MovieTable, QuadColourPacksAlphaBlueGreenRed) {
    EXPECT_EQ(movieQuadColor(Vector4{1.0f, 1.0f, 1.0f, 1.0f}), 0xFFFFFFFFu);
    EXPECT_EQ(movieQuadColor(Vector4{1.0f, 0.5f, 0.0f, 0.25f}),
              0x3F007FFFu);  // 63.75 truncates to 63
}

TEST(MovieSeenSet, SetsAndClearsBitsOfMovies0To10Only) {
    for (std::int32_t n = 0; n < kMovieCount; ++n) setMovieSeen(n, false);
    setMovieSeen(9, true);
    EXPECT_TRUE(isMovieSeen(9));
    EXPECT_EQ(systemDataRecord().movie[1], 0x02);
    setMovieSeen(11, true);
    setMovieSeen(-1, true);
    EXPECT_EQ(systemDataRecord().movie[1], 0x02);
    EXPECT_FALSE(isMovieSeen(11));
    setMovieSeen(9, false);
    EXPECT_EQ(systemDataRecord().movie[1], 0x00);
}

TEST_F(MovieModeTest, TheFactoryBuildsItFromType11) {
    GAMEMODE_CREATE_DATA data;
    data.setMovie(3, true);
    IGameMode* mode = manager->createMode(data);
    auto* built = dynamic_cast<Movie*>(mode);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->getType(), 11);
    EXPECT_EQ(built->getKind(), 11);
    EXPECT_EQ(built->drawPriority(), 100);
    EXPECT_EQ(built->getMovieNumber(), 3);
    EXPECT_TRUE(built->isSkippable());
    vantor::deleteObject(mode);
}

TEST_F(MovieModeTest, MoviesWithTheOpeningsFilePlayItAndAreMarkedSeen) {
    for (std::int32_t n : {0, 3, 4, 5, 6, 7, 8, 9, 10}) {
        SCOPED_TRACE(n);
        Movie* m = open(n, false);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(isMovieSeen(n));
        ASSERT_NE(m->getHolder(), nullptr);
        EXPECT_TRUE(m->getHolder()->player().isBusy());
        frame();
        EXPECT_EQ(movie(), m);
        manager->requestPopGroup(0);
        manager->processRequests();
        ASSERT_EQ(movie(), nullptr);
    }
}

TEST_F(MovieModeTest, WithoutAPlayableFileTheModeEndsAtItsFirstUpdate) {
    Movie* m = open(1, true);  // its file is not there
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(isMovieSeen(1));
    EXPECT_FALSE(m->getHolder()->player().isBusy());
    frame();
    manager->processRequests();
    EXPECT_EQ(movie(), nullptr);
    EXPECT_TRUE(manager->isLayerEmpty(0));
}

TEST_F(MovieModeTest, StartStopsASkippableMovieAndTheModeEnds) {
    ASSERT_NE(open(0, true), nullptr);
    frame();
    run(kMovieFrameTicks);
    frame();
    ASSERT_NE(movie(), nullptr);
    dinput::Hardware::keyDown(keyboard, kStartKey);
    frame();
    dinput::Hardware::keyUp(keyboard, kStartKey);
    manager->processRequests();
    EXPECT_EQ(movie(), nullptr);
}

TEST_F(MovieModeTest, StartLeavesAMovieThatMayNotBeSkipped) {
    Movie* m = open(0, false);
    ASSERT_NE(m, nullptr);
    frame();
    dinput::Hardware::keyDown(keyboard, kStartKey);
    frame();
    dinput::Hardware::keyUp(keyboard, kStartKey);
    frame();
    manager->processRequests();
    EXPECT_EQ(movie(), m);
    EXPECT_TRUE(m->getHolder()->player().isBusy());
}

TEST_F(MovieModeTest, TheStopCommandEndsTheMovie) {
    Movie* m = open(0, false);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->acceptsCommand(movieModeCommand(Movie::kCommandStop)));
    frame();
    EXPECT_TRUE(manager->continueCommand(kMovieModeFrame, movieModeCommand(Movie::kCommandStop)));
    frame();
    manager->processRequests();
    EXPECT_EQ(movie(), nullptr);
}

TEST_F(MovieModeTest, TheHoldCommandIsNeverFinishedAndTheWaitFollowsIt) {
    Movie* m = open(0, false);
    ASSERT_NE(m, nullptr);
    const EventCommand hold = movieModeCommand(Movie::kCommandHold);
    const EventCommand wait = movieModeCommand(Movie::kWaitNoMovie);
    EXPECT_FALSE(m->acceptsCommand(wait));
    EXPECT_FALSE(m->acceptsCommand(movieModeCommand(0x75000031)));
    // Without a command of its own the mode is idle.
    bool done = false;
    EXPECT_TRUE(m->queryWait(wait, done));
    EXPECT_TRUE(done);

    EXPECT_TRUE(m->acceptsCommand(hold));
    EXPECT_TRUE(m->dispatchCommand(hold));
    for (int i = 0; i < 5; ++i) {
        frame();
        ASSERT_EQ(movie(), m);
        EXPECT_EQ(m->getEventExec().rootQueue().size(), 1u);
    }
    done = false;
    EXPECT_TRUE(m->queryWait(wait, done));
    EXPECT_FALSE(done);
    EXPECT_FALSE(manager->queryWait(wait));
}

TEST_F(MovieModeTest, PostEffectsAreOffWithHdrMinusOneWhileItLives) {
    PostEffectManager* effects = manager->getPostEffectManager();
    ASSERT_NE(effects, nullptr);
    effects->setHdrMode(1);
    ASSERT_TRUE(effects->isEnabled());
    Movie* m = open(0, false);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getSavedHdrMode(), 1);
    EXPECT_EQ(effects->hdrMode(), -1);
    EXPECT_FALSE(effects->isEnabled());
    manager->requestPopGroup(0);
    manager->processRequests();
    EXPECT_EQ(movie(), nullptr);
    EXPECT_EQ(effects->hdrMode(), 1);
    EXPECT_TRUE(effects->isEnabled());
}

TEST_F(MovieModeTest, TheViewsFlagShowsPictureZeroAtOnce) {
    Movie* shown = open(0, false, true);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->getPictureLayer(), nullptr);
    ASSERT_EQ(shown->getPictureLayer()->pictureCount(), 1u);
    EXPECT_EQ(shown->getPictureLayer()->back()->getPicture(), 0);
    EXPECT_EQ(shown->getPictureLayer()->back()->textureKind(), 2);  // the captured frame
    manager->requestPopGroup(0);
    manager->processRequests();

    Movie* plain = open(0, false, false);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->getPictureLayer(), nullptr);
    EXPECT_EQ(plain->getPictureLayer()->pictureCount(), 0u);
}

TEST_F(MovieModeTest, UpdatesArePacedToThirtyFramesASecond) {
    struct Case {
        float dt;
        std::uint64_t sleptMs;
    };
    for (const Case& c : {Case{1.0f / 60.0f, 16}, Case{0.02f, 0}, Case{0.0f, 33}, Case{0.05f, 0}}) {
        SCOPED_TRACE(c.dt);
        const std::uint64_t before = sleep.totalMilliseconds();
        Movie::pace(c.dt);
        EXPECT_EQ(sleep.totalMilliseconds() - before, c.sleptMs);
    }
    // The update paces too.
    Movie* m = open(0, false);
    ASSERT_NE(m, nullptr);
    std::uint64_t before = sleep.totalMilliseconds();
    m->postUpdate(1.0f / 60.0f);
    EXPECT_EQ(sleep.totalMilliseconds() - before, 16u);
    before = sleep.totalMilliseconds();
    m->postUpdate(0.02f);
    EXPECT_EQ(sleep.totalMilliseconds() - before, 0u);
    // The stepped clock gives each frame its time: no frame waits.
    win32::setSteppedClock(true);
    before = sleep.totalMilliseconds();
    Movie::pace(1.0f / 60.0f);
    win32::setSteppedClock(false);
    EXPECT_EQ(sleep.totalMilliseconds() - before, 0u);
}

TEST_F(MovieModeTest, TheManagersDrawShowsTheMovieOverTheScreen) {
    ASSERT_NE(open(0, false), nullptr);
    frame();
    run(kMovieFrameTicks / 2);
    frame();
    ASSERT_TRUE(device->beginScene(15, 0xFF000000u, 1.0f, 0));
    manager->draw();
    device->endScene();
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(display.width) * display.height * 3);
    ASSERT_TRUE(device->captureBackBuffer(rgb.data()));
    int off = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        if (std::abs(rgb[i] - 0x30) > 1 || std::abs(rgb[i + 1] - 0xA0) > 1 ||
            std::abs(rgb[i + 2] - 0xD0) > 1)
            ++off;
    }
    EXPECT_EQ(off, 0);
}

}  // namespace
