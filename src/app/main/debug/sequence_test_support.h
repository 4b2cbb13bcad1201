// Tests of the developers' sequences: the application object up to its sequence manager (the
// boot sequence at the bottom), the input layer with a pad of the identity layout and a
// keyboard, and frames run the way an embedding with the pre-update walk runs them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/framework/sequence.h"
#include "app/main/sequence_boot.h"
#include "app/main/tolm_app.h"
#include "app/input/input.h"
#include "platform/dinput/dinput.h"
#include "platform/dinput/wmi.h"
#include "platform/win32/win32.h"
#include "scene/task/task.h"
#include "testing/key_log_writer.h"

namespace debug_sequence_test {

constexpr float kFrame = 1.0f / 60.0f;
constexpr std::uint32_t kIdentityPad = 0x333111FF;
// The device scan runs on the 60th poll after initInput.
constexpr int kPollsUntilDevices = 60;

class AppSequences {
public:
    // Needs a graphics system for the input devices.
    void start() {
        vantor::setTaskListAllocator(nullptr);
        ASSERT_TRUE(vantor::createTaskLists());
        app = std::make_unique<TolmApp>();
        app->initializeApplication();
        vantor::processTaskChanges();
        ASSERT_NE(manager(), nullptr);
        ASSERT_NE(dynamic_cast<SequenceBoot*>(manager()->top()), nullptr);
        dinput::Hardware::reset();
        wmi::Host::reset();
        pad = dinput::Hardware::addPad(kIdentityPad, 32);
        dinput::Hardware::addKeyboard();
        vantor::initInput();
        for (int i = 0; i < kPollsUntilDevices; ++i) vantor::pollInput();
        ASSERT_NE(vantor::getInputPad(), nullptr);
        started = true;
    }
    void stop() {
        if (!started) return;
        started = false;
        vantor::shutdownInput();
        dinput::Hardware::reset();
        vantor::destroyAllTasks();
        app->finalizeApplication();
        app.reset();
        vantor::setPadButtonSwap(false);
    }

    vantor::VNSequenceManager* manager() const { return app->getSequenceManager(); }
    vantor::VNSequenceBase* top() const { return manager()->top(); }

    // One frame: labels cleared, input polled, then the manager's three hooks.
    void frame() {
        vantor::clearPadLabels();
        vantor::pollInput();
        manager()->preUpdate(kFrame);
        manager()->update(kFrame);
        manager()->draw();
    }
    // From the next poll on the pad holds these logical buttons (bit n = button n), as the
    // game asks them with the application's confirm/cancel swap.
    void hold(std::uint32_t logical) {
        z64test::KeyLogHardware hw;
        ASSERT_TRUE(
            z64test::keyLogHardwareAt({{0, logical, 1, {}}}, 0, vantor::getPadButtonSwap(), &hw));
        dinput::DIJOYSTATE2& s = dinput::Hardware::padState(pad);
        for (int raw = 0; raw < 32; ++raw)
            s.rgbButtons[raw] = (hw.rawButtons >> raw & 1u) ? 0x80 : 0;
        s.rgdwPOV[0] = hw.hat;
        s.lX = hw.axes[0];
        s.lY = hw.axes[1];
        s.lZ = hw.axes[2];
        s.lRz = hw.axes[3];
    }
    // A press of the buttons: one frame held, one released.
    void press(std::uint32_t logical) {
        hold(logical);
        frame();
        hold(0);
        frame();
    }

    std::unique_ptr<TolmApp> app;
    int pad = -1;
    bool started = false;
};

}  // namespace debug_sequence_test
