// Tests of the frame's screens: a real game-mode manager with the real factory, driven frame by
// frame over the input layer with a scripted pad and keyboard, on a small device with "ROOT:" at
// a temporary folder. Requests of type 39 build the picture show (the factory builds nothing for
// it) and requests of type 3 a stand-in title that only counts its calls. The music channels
// and the sound front's call lines are reset for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "app/screens/demo_ipu.h"
#include "app/screens/screen_frame_test_support.h"
#include "camera/time/time_effect.h"
#include "platform/dinput/dinput.h"
#include "ui/database/ui_layout_test_support.h"
#include "widgets/screen/button_help.h"

namespace screens_test {

constexpr std::uint32_t kScreenPad = screen_frame::kPad;
constexpr int kScreenConfirmButton = 3;
constexpr int kScreenCancelButton = 2;
constexpr int kScreenPadButtons = screen_frame::kPadButtons;
constexpr dinput::DWORD kHatUp = screen_frame::kHatUp;
constexpr dinput::DWORD kHatDown = screen_frame::kHatDown;
constexpr dinput::DWORD kHatCentred = screen_frame::kHatCentred;
constexpr float kScreenFrame = screen_frame::kFrame;
constexpr int kFramesPerSecond = 64;

// The title the screens hand over to.
class StandInTitle : public GameModeBase {
public:
    explicit StandInTitle(GameModeManager* manager)
        : GameModeBase(manager, GAME_MODE_TYPE_INFO_TITLE) {
        ++built;
    }
    bool preUpdate(float) override {
        ++preUpdates;
        return true;
    }
    bool postUpdate(float) override { return true; }
    bool draw() override { return true; }
    int preUpdates = 0;
    static inline int built = 0;
};

class ScreenModeTest : public vantor::testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        if (HasFatalFailure()) return;
        screen_frame::captureSounds(&soundLines);
        StandInTitle::built = 0;
        screen_frame::resetDevices();
        keyboard = dinput::Hardware::addKeyboard();
        pad = dinput::Hardware::addPad(kScreenPad, kScreenPadButtons);
        screen_frame::startInput();
        inputStarted = true;
        manager = std::make_unique<GameModeManager>();
        manager->setCreateHook([](GameModeManager& m, const GAMEMODE_CREATE_DATA& data) {
            if (data.type == GAME_MODE_TYPE_INFO_DEMO_IPU)
                return static_cast<IGameMode*>(vantor::newObject<GameModeDemoIpu>(&m));
            if (data.type == GAME_MODE_TYPE_INFO_TITLE)
                return static_cast<IGameMode*>(vantor::newObject<StandInTitle>(&m));
            return m.createMode(data);
        });
    }
    void TearDown() override {
        manager.reset();
        if (inputStarted) screen_frame::stopInput();
        screen_frame::captureSounds(nullptr);
        TimeEffect::destroyChannels();
        delete ButtonHelp::instance();
        UILayoutTest::TearDown();
    }

    // One frame as the application runs it: input, the manager's pre-update, update and draw,
    // then the sound.
    void runFrame() {
        screen_frame::runFrame(*manager, device, kScreenFrame);
        ++frames;
    }

    // Adds a mode of the type on layer 0 in a group of its own, at once.
    IGameMode* open(std::int32_t type) {
        manager->requestAdd(0, GAMEMODE_CREATE_DATA(type));
        manager->processRequests();
        return manager->topMode(0);
    }

    // Every device button and the hat.
    void setPad(bool buttonsDown, dinput::DWORD hat = kHatCentred) {
        for (int b = 0; b < kScreenPadButtons; ++b)
            dinput::Hardware::setButton(pad, b, buttonsDown);
        dinput::Hardware::setHat(pad, hat);
    }
    // Frame f of a player pressing everything: buttons down and up, the hat round, the sticks.
    void mashPad(int f) {
        const dinput::DWORD hats[] = {kHatUp, 9000, kHatDown, 27000, kHatCentred};
        setPad(f % 2 == 0, hats[f % 5]);
        dinput::DIJOYSTATE2& state = dinput::Hardware::padState(pad);
        state.lX = f % 3 == 0 ? 127 : -128;
        state.lY = f % 4 == 0 ? -128 : 127;
        state.lZ = f % 2 == 0 ? 127 : 0;
        state.lRz = f % 5 == 0 ? -128 : 0;
    }
    void pressKey(dinput::DWORD dik) { dinput::Hardware::keyDown(keyboard, dik); }
    void releaseKey(dinput::DWORD dik) { dinput::Hardware::keyUp(keyboard, dik); }

    // The types of a layer's groups, bottom first, as "[a b][c]".
    std::string layout(int layer) const { return screen_frame::groupTypes(*manager, layer); }

    std::unique_ptr<GameModeManager> manager;
    std::vector<std::string> soundLines;
    int keyboard = -1;
    int pad = -1;
    int frames = 0;
    bool inputStarted = false;
};

}  // namespace screens_test
