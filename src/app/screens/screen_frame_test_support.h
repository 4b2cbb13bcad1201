// What the screen tests share: the scripted pad, the sound front's call lines, one frame of a
// game-mode manager as the application runs it, and the layers' group types.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/input/input.h"
#include "app/input/input_test_support.h"
#include "app/modes/game_mode_manager.h"
#include "platform/dinput/dinput.h"
#include "platform/dinput/wmi.h"
#include "platform/win32/win32.h"
#include "sound/bgm/bgm_channel_set.h"
#include "sound/calls/sound_calls.h"

namespace screen_frame {

// Device order is the canonical order (logical confirm 2 is device button 3, cancel 1 is 2).
constexpr std::uint32_t kPad = 0x333111FF;
constexpr int kPadButtons = 32;
constexpr dinput::DWORD kHatUp = 0;
constexpr dinput::DWORD kHatDown = 18000;
constexpr dinput::DWORD kHatCentred = 0xFFFFFFFFu;
// Exact in binary: timers of whole seconds end on known frames.
constexpr float kFrame = 1.0f / 64.0f;

// The sound front's call lines go to the vector while it is set.
inline std::vector<std::string>* g_soundLines = nullptr;
inline void keepSoundLine(const char* line) {
    if (g_soundLines != nullptr) g_soundLines->emplace_back(line);
}
inline void captureSounds(std::vector<std::string>* lines) {
    getBgmChannelSet().reset();
    g_soundLines = lines;
    setSoundCallHook(lines != nullptr ? &keepSoundLine : nullptr);
}

// Scripted devices from scratch; add them, then startInput.
inline void resetDevices() {
    dinput::Hardware::reset();
    wmi::Host::reset();
    win32::clearExecutionStateCalls();
}
inline void startInput() {
    vantor::initInput();
    for (int i = 0; i < vantor::testing::kPollsUntilScan; ++i) vantor::pollInput();
}
inline void stopInput() {
    vantor::shutdownInput();
    dinput::Hardware::reset();
}

// One frame as the application runs it: input, the manager's pre-update, update and draw, then
// the music fades.
template <class Device>
void runFrame(GameModeManager& manager, Device* device, float dt) {
    vantor::clearPadLabels();
    vantor::pollInput();
    manager.preUpdate(dt);
    manager.update(dt);
    if (device->beginScene(0, 0, 1.0f, 0)) {
        manager.draw();
        device->endScene();
    }
    getBgmChannelSet().update(dt);
}

// The types of a layer's groups, bottom first, as "[a b][c]".
inline std::string groupTypes(const GameModeManager& manager, int layer) {
    std::string out;
    for (const auto& group : manager.groups(layer)) {
        out += "[";
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (i) out += " ";
            out += std::to_string(group[i]->getType());
        }
        out += "]";
    }
    return out;
}

}  // namespace screen_frame
