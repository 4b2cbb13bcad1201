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

#include "app/input/input.h"
#include "app/input/input_test_support.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "app/screens/demo_ipu.h"
#include "camera/time_effect.h"
#include "platform/dinput/dinput.h"
#include "platform/dinput/wmi.h"
#include "platform/win32/win32.h"
#include "sound/bgm/bgm_channel_set.h"
#include "sound/bgm/bgm_front.h"
#include "ui/database/ui_layout_test_support.h"
#include "widgets/button_help.h"

namespace screens_test {

// Device order is the canonical order: logical confirm (2) is device button 3, cancel (1) is 2.
constexpr std::uint32_t kScreenPad = 0x333111FF;
constexpr int kScreenConfirmButton = 3;
constexpr int kScreenCancelButton = 2;
constexpr int kScreenPadButtons = 32;
constexpr dinput::DWORD kHatUp = 0;
constexpr dinput::DWORD kHatDown = 18000;
constexpr dinput::DWORD kHatCentred = 0xFFFFFFFFu;
// Exact in binary: timers of whole seconds end on known frames.
constexpr float kScreenFrame = 1.0f / 64.0f;
constexpr int kFramesPerSecond = 64;

inline std::vector<std::string>* g_screenSoundLines = nullptr;
inline void keepScreenSoundLine(const char* line) {
    if (g_screenSoundLines != nullptr) g_screenSoundLines->emplace_back(line);
}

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
        getBgmChannelSet().reset();
        g_screenSoundLines = &soundLines;
        setSoundCallHook(&keepScreenSoundLine);
        StandInTitle::built = 0;
        dinput::Hardware::reset();
        wmi::Host::reset();
        win32::clearExecutionStateCalls();
        keyboard = dinput::Hardware::addKeyboard();
        pad = dinput::Hardware::addPad(kScreenPad, kScreenPadButtons);
        vantor::initInput();
        for (int i = 0; i < vantor::testing::kPollsUntilScan; ++i) vantor::pollInput();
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
        if (inputStarted) {
            vantor::shutdownInput();
            dinput::Hardware::reset();
        }
        setSoundCallHook(nullptr);
        g_screenSoundLines = nullptr;
        getBgmChannelSet().reset();
        TimeEffect::release();
        ButtonHelp::release();
        UILayoutTest::TearDown();
    }

    // One frame as the application runs it: input, the manager's pre-update, update and draw,
    // then the sound.
    void runFrame() {
        vantor::clearPadLabels();
        vantor::pollInput();
        manager->preUpdate(kScreenFrame);
        manager->update(kScreenFrame);
        if (device->beginScene(0, 0, 1.0f, 0)) {
            manager->draw();
            device->endScene();
        }
        updateBgm(kScreenFrame);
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
    std::string layout(int layer) const {
        std::string out;
        for (const auto& group : manager->groups(layer)) {
            out += "[";
            for (std::size_t i = 0; i < group.size(); ++i) {
                if (i) out += " ";
                out += std::to_string(group[i]->getType());
            }
            out += "]";
        }
        return out;
    }

    std::unique_ptr<GameModeManager> manager;
    std::vector<std::string> soundLines;
    int keyboard = -1;
    int pad = -1;
    int frames = 0;
    bool inputStarted = false;
};

}  // namespace screens_test
