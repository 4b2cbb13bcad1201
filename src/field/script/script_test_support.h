// Test support for the script engine: the framework's heaps with a fresh temporary folder (holding
// "Script") mounted as "ROOT:", so scripts load through the engine's file layer.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/framework/framework.h"
#include "system/fs/file_system.h"
#include "system/mgfx/system.h"
#include "testing/mounted_folder.h"
#include "testing/script_file_writer.h"

namespace script_test_support {

class ScriptRoot {
public:
    // Gives the framework its heaps (with mount slots) and mounts the folder; test with
    // ASSERT_NO_FATAL_FAILURE.
    void open(vantor::VNFramework& framework, const vantor::HeapSizes& sizes) {
        m_framework = &framework;
        framework.displayParams().system[2] = 4;  // mount slots
        ASSERT_TRUE(framework.initializeMemory(sizes));
        static std::atomic<int> counter{0};
        folder = std::filesystem::temp_directory_path() /
                 ("z64-script-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(folder / "Script");
        fs = framework.getSystem()->getFileSystem();
        ASSERT_NE(fs, nullptr);
        ASSERT_EQ(fs->mount(z64test::MountedFolder::nativeOf(folder).c_str(), "ROOT:"), 0);
    }
    // Unmounts, returns the heaps and removes the folder.
    void close() {
        if (fs != nullptr) fs->unmount("ROOT:");
        fs = nullptr;
        if (m_framework != nullptr) m_framework->finalizeMemory();
        m_framework = nullptr;
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
    // Writes "Script/" + name + ".nut" as plain bytes.
    void writeScript(const std::string& name, const std::string& text) const {
        ASSERT_TRUE(z64test::writeScriptFile(folder / "Script" / (name + ".nut"),
                                             std::vector<std::uint8_t>(text.begin(), text.end())));
    }

    std::filesystem::path folder;
    mgfx::CFileSystem* fs = nullptr;

private:
    vantor::VNFramework* m_framework = nullptr;
};

}  // namespace script_test_support
