// Tests of the input layer: scripted hardware, a graphics system for the device registries, and
// the layer brought up to the point where its devices exist.
#pragma once

#include <gtest/gtest.h>

#include "app/input/input.h"
#include "platform/dinput/dinput.h"
#include "platform/dinput/wmi.h"
#include "platform/win32/win32.h"
#include "testing/fuzz_support.h"

namespace vantor::testing {

// The device scan runs on the 60th poll after initInput.
constexpr int kPollsUntilScan = 60;

class InputTest : public ::testing::Test {
protected:
    // Override to add hardware before the layer starts; the default adds a keyboard.
    virtual void addHardware() { keyboard = dinput::Hardware::addKeyboard(); }

    void SetUp() override {
        dinput::Hardware::reset();
        wmi::Host::reset();
        win32::clearExecutionStateCalls();
        addHardware();
        initInput();
        for (int i = 0; i < kPollsUntilScan; ++i) pollInput();
    }
    void TearDown() override {
        shutdownInput();
        setPadButtonSwap(false);
        EXPECT_EQ(dinput::Hardware::openDevices(), 0);
        dinput::Hardware::reset();
    }

    // One frame: the application clears the labels, then the frame polls.
    void frame() {
        clearPadLabels();
        pollInput();
    }
    void press(dinput::DWORD dik) {
        dinput::Hardware::keyDown(keyboard, dik);
        frame();
    }
    void release(dinput::DWORD dik) {
        dinput::Hardware::keyUp(keyboard, dik);
        frame();
    }

    z64test::BareSystem system;
    int keyboard = -1;
    int pad = -1;
};

}  // namespace vantor::testing
