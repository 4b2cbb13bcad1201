// Test fixture of the curve tests: engine heaps, a graphics system with a fresh host folder
// mounted as "ROOT:", and the curve table released at the end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "scene/curve/curve_file.h"
#include "system/mgfx/system.h"
#include "testing/engine_heaps.h"
#include "testing/mounted_folder.h"

namespace vantor::testing {

class CurveFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mgfx::getSystem(), nullptr);
        mounted = std::make_unique<z64test::MountedFolder>("ROOT:", 8);
        ASSERT_TRUE(mounted->ok());
        folder = mounted->folder();
    }
    void TearDown() override {
        releaseCurveFile();
        mounted.reset();
    }

    void writeText(const std::string& name, const std::string& text) {
        const std::filesystem::path path = folder / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    std::string hostText(const std::string& name) {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Writes the text as "Saves/curve/test.xml" and loads it with easing base 72.
    bool loadText(const std::string& text, std::int32_t easingBase = 72) {
        writeText("Saves/curve/test.xml", text);
        return loadCurveFile("Saves/curve/test.xml", easingBase);
    }

    z64test::ScopedEngineHeaps heaps{8u << 20};
    std::unique_ptr<z64test::MountedFolder> mounted;
    std::filesystem::path folder;
};

}  // namespace vantor::testing
