// Tests of the input layer: scripted hardware, a graphics system for the device registries, and
// the layer brought up to the point where its devices exist.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/input/input.h"
#include "platform/dinput/dinput.h"
#include "platform/dinput/wmi.h"
#include "platform/win32/win32.h"
#include "testing/fuzz_support.h"
#include "testing/mounted_folder.h"

namespace vantor::testing {

// The device scan runs on the 60th poll after initInput.
constexpr int kPollsUntilScan = 60;

class InputTest : public ::testing::Test {
protected:
    // Override to add hardware before the layer starts; the default adds a keyboard.
    virtual void addHardware() { keyboard = dinput::Hardware::addKeyboard(); }
    // Override to run on a system with a file system and a host folder mounted as "ROOT:".
    virtual bool withRootFolder() const { return false; }

    void SetUp() override {
        if (withRootFolder()) {
            root = std::make_unique<z64test::MountedFolder>("ROOT:", 1);
            ASSERT_TRUE(root->ok());
        } else {
            bare = std::make_unique<z64test::BareSystem>();
        }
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
        bare.reset();
        root.reset();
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

    std::unique_ptr<z64test::BareSystem> bare;
    std::unique_ptr<z64test::MountedFolder> root;
    int keyboard = -1;
    int pad = -1;
};

}  // namespace vantor::testing
