// The screen-area mode: its grid, the clamped cursor, the confirm with and without saving, the
// pop of its group, and the depth switch around its draw.
#include "app/main/game_mode_factory_test_support.h"
#include "app/modes/screen_control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/input/input_test_support.h"
#include "app/input/pad_controller.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode_manager.h"
#include "camera/time/time_effect.h"
#include "gfx/device/device_test_support.h"
#include "save/image/save_data_hooks.h"
#include "sound/se/sound_effect_player.h"
#include "testing/engine_heaps.h"
#include "testing/sound/sound_session.h"
#include "widgets/screen/button_help.h"
#include "widgets/screen/ipu.h"

namespace {

// At this step the 0.3 s fade takes 18 frames.
constexpr float kAreaStep = 1.0f / 60.0f;

// Counts the system file writes and answers as told.
class ScreenAreaSaveHooks : public SaveDataHooks {
public:
    // The images are ignored; a test sets the result to choose between a successful write (0) and
    // a failed one (-1).
    std::int32_t writeSystemFile(SaveImagePair&) override {
        ++writes;
        return result;
    }
    int writes = 0;
    std::int32_t result = 0;
};

// The screen area is global, so the fixture stores it before each test and puts it back
// afterwards, which keeps one test's values out of the next.
class ScreenControlTest : public vantor::testing::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        vantor::getScreenArea(savedHorizontal, savedVertical);
        setSaveDataHooks(&hooks);
    }
    void TearDown() override {
        // The manager and its modes go first, while the hooks are installed and the input layer
        // still exists.
        manager.reset();
        setSaveDataHooks(nullptr);
        vantor::setScreenArea(savedHorizontal, savedVertical);
        TimeEffect::destroyChannels();
        delete ButtonHelp::instance();
        InputTest::TearDown();
    }

    // Each call replaces the manager, so a mode pointer from an earlier push is no longer valid.
    // The add is only a request until processRequests runs, and the result is null if the top mode
    // is of another type.
    ScreenControl* push(bool saveOnExit) {
        manager = std::make_unique<GameModeManager>();
        GAMEMODE_CREATE_DATA data(GAME_MODE_TYPE_INFO_SCREEN_CONTROLLER);
        data.screenControlFlag = saveOnExit;
        manager->requestAdd(0, data);
        manager->processRequests();
        return dynamic_cast<ScreenControl*>(manager->topMode(0));
    }
    // The input frame comes first, so a key set before the call is seen by this preUpdate. Tests
    // that wait for the pop call processRequests themselves.
    void step() {
        frame();
        manager->preUpdate(kAreaStep);
        manager->update(kAreaStep);
    }
    // Frames until the frame picture's fade is over and the mode reads input.
    void settle(ScreenControl* mode) {
        // The limit of 60 frames is one second, well over the 0.3 s fade, so a mode that never
        // gets to state 1 fails the check instead of hanging the test.
        for (int n = 0; n < 60 && mode->state() != 1; ++n) step();
        ASSERT_EQ(mode->state(), 1);
    }

    // The system image comes from the engine heaps.
    z64test::ScopedEngineHeaps heaps{8u << 20};
    // TearDown resets this by hand: members are destroyed in reverse order, so the hooks declared
    // below would otherwise go before the manager.
    std::unique_ptr<GameModeManager> manager;
    ScreenAreaSaveHooks hooks;
    std::int16_t savedHorizontal = 100;
    std::int16_t savedVertical = 100;
};

TEST_F(ScreenControlTest, PushingBuildsTheGridAndFadesTheFrameIn) {
    // Two different values within 80..100 show up a swap of column and row.
    vantor::setScreenArea(93, 87);
    ScreenControl* mode = push(false);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->getType(), GAME_MODE_TYPE_INFO_SCREEN_CONTROLLER);
    EXPECT_EQ(mode->state(), 0);
    const vantor::VNPadController* pad = mode->padController();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->m_columns, 102);
    EXPECT_EQ(pad->m_rows, 102);
    EXPECT_EQ(pad->m_cursorColumn, 93);
    EXPECT_EQ(pad->m_cursorRow, 87);
    // The flag numbers are written out, so a change of the constants behind kOffButtons or
    // kOnButton fails here.
    EXPECT_FALSE(pad->isButtonEnabled(16));
    EXPECT_FALSE(pad->isButtonEnabled(17));
    EXPECT_TRUE(pad->isButtonEnabled(27));
    ASSERT_NE(mode->framePicture(), nullptr);
    ASSERT_NE(mode->backgroundPicture(), nullptr);
    EXPECT_EQ(mode->framePicture()->getPicture(), ScreenControl::kFramePicture);
    EXPECT_EQ(mode->framePicture()->shaderKind(), 52);
    EXPECT_TRUE(mode->framePicture()->isFading());
    EXPECT_EQ(mode->backgroundPicture()->getPicture(), ScreenControl::kBackgroundPicture);
    EXPECT_EQ(mode->systemDataSaver(), nullptr);
    // Nothing happens while the frame fades in (0.3 s).
    int fading = 0;
    // State 0 lasts as long as the fade, so counting its frames measures the fade.
    while (mode->state() == 0 && fading < 60) {
        step();
        ++fading;
    }
    // The tolerance of one and a half frames accepts 17 to 19 frames around the expected 18.
    EXPECT_NEAR(fading * kAreaStep, ScreenControl::kFadeSeconds, 1.5f * kAreaStep);
    EXPECT_EQ(mode->state(), 1);
}

TEST_F(ScreenControlTest, CursorMovesClampToEightyAndAHundred) {
    // Each row starts with both values at one limit and taps one key: the outward key leaves 80 or
    // 100 as it is, the inward key moves one value by 1.
    struct Case {
        std::int16_t startH, startV;
        dinput::DWORD key;
        std::int16_t h, v;
    };
    // The vertical keys are inverted: up adds a row.
    const Case cases[] = {
        {100, 100, dinput::DIK_RIGHT, 100, 100}, {100, 100, dinput::DIK_LEFT, 99, 100},
        {80, 80, dinput::DIK_LEFT, 80, 80},      {80, 80, dinput::DIK_RIGHT, 81, 80},
        {100, 100, dinput::DIK_UP, 100, 100},    {100, 100, dinput::DIK_DOWN, 100, 99},
        {80, 80, dinput::DIK_DOWN, 80, 80},      {80, 80, dinput::DIK_UP, 80, 81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.startH) + "," + std::to_string(c.startV) + " key " +
                     std::to_string(c.key));
        // The area must be set before the push, because the new controller takes its cursor from
        // it.
        vantor::setScreenArea(c.startH, c.startV);
        ScreenControl* mode = push(false);
        ASSERT_NE(mode, nullptr);
        settle(mode);
        // The key is down for one frame only, so the cursor moves a single cell; the second step
        // lets the release be seen.
        dinput::Hardware::keyDown(keyboard, c.key);
        step();
        dinput::Hardware::keyUp(keyboard, c.key);
        step();
        std::int16_t h = 0, v = 0;
        vantor::getScreenArea(h, v);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(v, c.v);
        // The clamp has to reach the controller as well as the global values, so both are
        // compared.
        EXPECT_EQ(mode->padController()->m_cursorColumn, c.h);
        EXPECT_EQ(mode->padController()->m_cursorRow, c.v);
    }
}

// The confirm sound plays on the engine's sound-effect player of a sound session, which exists
// before the input layer's system (that then shares the session's) and goes after it.
class ScreenControlSoundTest : public ScreenControlTest {
protected:
    void SetUp() override {
        // The session is a member and so already exists here; if it failed, the input layer is not
        // set up at all.
        ASSERT_TRUE(session.ok());
        ScreenControlTest::SetUp();
    }
    // The voice that was taken last plays the sound: cue id mod 256 of bank id / 128.
    static bool lastVoicePlays(std::int32_t id) {
        SoundEffectPlayer& player = getSoundEffectPlayer();
        for (int v = SoundEffectPlayer::kVoices - 1; v >= 0; --v) {
            const vantor::VNSoundBuffer* voice = player.getVoice(v);
            if (voice->state() == vantor::VNSoundBuffer::STATE_FREE) continue;
            return voice->state() == vantor::VNSoundBuffer::STATE_PLAYING &&
                   voice->bank() == id / 128 && voice->index() == id % 256;
        }
        return false;
    }

    z64test::SoundSession session;
};

TEST_F(ScreenControlSoundTest, ConfirmingKeepsTheAreaSavesWhenAskedAndPopsTheGroup) {
    struct Case {
        const char* what;
        dinput::DWORD key;
        bool save;
        std::int32_t writeResult;
    };
    // The third case shows that a failed write does not stop the mode from closing.
    const Case cases[] = {
        {"button 11, no save", dinput::DIK_0, false, 0},
        {"button 2, saved", dinput::DIK_SEMICOLON, true, 0},
        {"button 11, the write fails", dinput::DIK_0, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hooks.writes = 0;
        hooks.result = c.writeResult;
        vantor::setScreenArea(100, 100);
        ScreenControl* mode = push(c.save);
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->systemDataSaver() != nullptr, c.save);
        settle(mode);
        // One tap left moves 100 to 99, which tells a kept area from the starting one at the end.
        dinput::Hardware::keyDown(keyboard, dinput::DIK_LEFT);
        step();
        dinput::Hardware::keyUp(keyboard, dinput::DIK_LEFT);
        step();
        // With all voices freed, a voice in use after the next step comes from the confirm.
        z64test::SoundSession::freeVoices();
        dinput::Hardware::keyDown(keyboard, c.key);
        step();
        dinput::Hardware::keyUp(keyboard, c.key);
        // Input is read after the state switch, so the confirming frame ends in state 2 and the
        // work of that state waits for the fade-out.
        EXPECT_EQ(mode->state(), 2);
        EXPECT_TRUE(lastVoicePlays(ScreenControl::kConfirmSound));
        EXPECT_TRUE(mode->framePicture()->isFading());
        // The frame fades out in 0.3 s; then the area is kept, the file written when asked, and
        // the mode's group popped.
        int frames = 0;
        // The popped mode must not be touched any more, so the loop watches the manager's top mode
        // instead.
        while (manager->topMode(0) != nullptr && frames < 100) {
            step();
            manager->processRequests();
            ++frames;
        }
        EXPECT_EQ(manager->topMode(0), nullptr);
        // The fade takes about 18 frames and states 2 to 5 about one each, four with a save, which
        // stays below 30.
        EXPECT_LT(frames, 30);
        std::int16_t h = 0, v = 0;
        vantor::getScreenArea(h, v);
        EXPECT_EQ(h, 99);
        EXPECT_EQ(v, 100);
        // A failed write counts once too: it is not tried again.
        EXPECT_EQ(hooks.writes, c.save ? 1 : 0);
    }
}

class ScreenControlDrawTest : public mgfx::testing::DeviceTest {};

TEST_F(ScreenControlDrawTest, DepthGoesOffAroundThePicturesAndOnlyInTheCacheWithoutADepthSurface) {
    GameModeManager manager;
    // The mode is never pushed, so it has no pictures and draw issues only the two depth switches.
    ScreenControl mode(&manager, false);
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    mgfx::CDX9Surface* back = device->getBackBuffer(0);
    ASSERT_TRUE(device->pushRenderTargets(&back, device->getDefaultDepthSurface(), 1, false, 0, 0,
                                          1.0f, 0));
    device->applyRenderTargets();
    // Depth starts on, so switching it off is a real change; the log is cleared next to leave this
    // call out.
    mgfx::setZEnableCached(device, true);
    clearLog();
    mode.draw();
    EXPECT_EQ(calls("SetRenderState(7,"),
              (std::vector<std::string>{"SetRenderState(7,0)", "SetRenderState(7,1)"}));
    EXPECT_EQ(device->getCachedZEnable(), 1);
    device->popRenderTargets();
    device->applyRenderTargets();

    // This target has no depth surface: no depth state reaches the device, yet the cached value
    // still ends at 1.
    ASSERT_TRUE(device->pushColorTarget(&back, 1, false, 0, 0));
    device->applyRenderTargets();
    clearLog();
    mode.draw();
    EXPECT_TRUE(calls("SetRenderState(7,").empty());
    EXPECT_EQ(device->getCachedZEnable(), 1);
    device->popRenderTargets();
    device->applyRenderTargets();
    device->endScene();
}

}  // namespace
