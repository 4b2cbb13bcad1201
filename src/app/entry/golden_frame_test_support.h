// The presented frame of a whole-run golden test: kept from the stand-in's last frame and checked
// against its expected image under the golden folder (or rewritten with Z64_UPDATE_GOLDEN=1).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/entry/golden_screens_test_support.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9_device.h"
#include "platform/d3d9/snapshots.h"
#include "testing/golden_image.h"
#include "testing/known_answer.h"

namespace vantor::golden_test {

// The device's last presented frame into frame (its name kept); false without one.
inline bool keepPresentedFrame(mgfx::CDX9GraphicsDevice* device, z64test::GoldenFrame& frame) {
    return device != nullptr && device->getD3DDevice() != nullptr &&
           device->getD3DDevice()->frames().lastFrame(frame.width, frame.height, frame.bgra);
}

// A frame of the golden size against <golden folder>/<name>.png; failure images go to
// outputFolder.
inline void expectGoldenFrame(const z64test::GoldenFrame& frame,
                              const std::filesystem::path& outputFolder) {
    SCOPED_TRACE(frame.name);
    ASSERT_EQ(frame.width, kGoldenWidth);
    ASSERT_EQ(frame.height, kGoldenHeight);
    const std::filesystem::path expectedPath =
        z64test::sourceRoot() / kGoldenFolder / (frame.name + ".png");
    const std::string failure = z64test::goldenCheck(frame, expectedPath, outputFolder);
    if (!failure.empty()) ADD_FAILURE() << failure;
}

}  // namespace vantor::golden_test
