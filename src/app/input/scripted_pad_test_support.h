// Tests that press buttons as the player does: a scripted pad (device buttons in canonical order)
// and keyboard, with the input layer started on them for the object's lifetime (over a bare
// graphics system when the test has none). A frame's input is poll(); press(b) is one frame with
// logical button b newly down (released for the next poll).
#pragma once

#include <cstdint>
#include <memory>

#include "app/input/input.h"
#include "platform/dinput/dinput.h"
#include "platform/dinput/wmi.h"
#include "platform/win32/win32.h"
#include "system/mgfx/system.h"
#include "testing/fuzz_support.h"

namespace scripted_pad {

// A pad product whose device buttons follow the canonical order.
constexpr std::uint32_t kProduct = 0x333111FF;
constexpr int kDeviceButtons = 32;
// Logical buttons: the confirm command is button 2, the cancel command button 1.
constexpr std::uint32_t kConfirm = 2;
constexpr std::uint32_t kCancel = 1;
// Device button of each logical button.
constexpr int kDeviceButton[16] = {0, 2, 3, 1, 4, 6, 8, 5, 7, 9, 10, 11, 24, 22, 21, 23};
// The layer looks for devices on its 60th poll.
constexpr int kPollsUntilScan = 60;

class ScopedScriptedPad {
public:
    ScopedScriptedPad() {
        if (mgfx::getSystem() == nullptr) bare = std::make_unique<z64test::BareSystem>();
        dinput::Hardware::reset();
        wmi::Host::reset();
        win32::clearExecutionStateCalls();
        keyboard = dinput::Hardware::addKeyboard();
        pad = dinput::Hardware::addPad(kProduct, kDeviceButtons);
        vantor::initInput();
        for (int i = 0; i < kPollsUntilScan; ++i) vantor::pollInput();
    }
    ~ScopedScriptedPad() {
        vantor::shutdownInput();
        dinput::Hardware::reset();
        bare.reset();
    }
    ScopedScriptedPad(const ScopedScriptedPad&) = delete;
    ScopedScriptedPad& operator=(const ScopedScriptedPad&) = delete;

    // One frame's input: the help labels cleared, then the poll.
    void poll() {
        vantor::clearPadLabels();
        vantor::pollInput();
    }
    // A frame in which the button is pressed; it is up again for the next poll.
    void press(std::uint32_t logical = kConfirm) {
        dinput::Hardware::setButton(pad, kDeviceButton[logical & 15u], true);
        poll();
        dinput::Hardware::setButton(pad, kDeviceButton[logical & 15u], false);
    }

    std::unique_ptr<z64test::BareSystem> bare;
    int keyboard = -1;
    int pad = -1;
};

}  // namespace scripted_pad
