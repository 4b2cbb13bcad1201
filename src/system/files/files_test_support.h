// Test fixture of the engine file layer: a graphics system with room for the aliases, engine
// heaps, a temporary folder as the current directory and documents folder, the layer started
// and the seven aliases registered.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/win32.h"
#include "system/files/engine_files.h"
#include "system/fs/file_system.h"
#include "system/mgfx/system.h"
#include "testing/engine_heaps.h"

namespace vantor::files_test {

using Bytes = std::vector<std::uint8_t>;

// Gives each test a running file layer of its own and takes it down again. SetUp goes from the
// outside in: temporary folder, current directory and documents variable, graphics system, engine
// heaps, then the layer and its aliases. TearDown undoes this starting with the layer, because the
// layer uses the heaps and the file system below it. Tests place files with writeHost and reach
// them through aliases such as ROOT:.
inline Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

class EngineFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mgfx::getSystem(), nullptr);
        // The counter separates tests within a process and the process id separates processes
        // running at once, so no two share a folder.
        static std::atomic<int> counter{0};
        folder = std::filesystem::temp_directory_path() /
                 ("z64-files-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(folder / "Data" / "Win32");
        std::filesystem::create_directories(folder / "DLC");
        std::filesystem::create_directories(folder / "docs" / "Harbeck" / "Z64");
        char previous[4096];
        ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
        // Stays empty if an earlier assertion ended SetUp; TearDown then leaves the current
        // directory alone.
        oldDirectory = previous;
        ASSERT_EQ(::chdir(folder.c_str()), 0);
        // An unset variable leaves oldDocuments without a value, which tells TearDown to remove
        // the variable and not to set it to an empty text.
        if (const char* old = std::getenv("XDG_DOCUMENTS_DIR")) oldDocuments = old;
        ::setenv("XDG_DOCUMENTS_DIR", (folder / "docs").c_str(), 1);

        // The file system takes the current directory for relative names when it starts.
        mgfx::S_SYSTEM_CONFIG config = mgfx::defaultSystemConfig();
        config.fileSystem.mountCount = 10;
        config.fileSystem.handleCount = 24;
        system = mgfx::createSystemInBlock(block.data(), block.size(), &config);
        ASSERT_NE(system, nullptr);
        fs = system->getFileSystem();
        heaps = std::make_unique<z64test::ScopedEngineHeaps>(engineHeapBytes());

        char current[512];
        ASSERT_GT(win32::GetCurrentDirectoryA(sizeof current, current), 0u);
        root = current;
        ASSERT_TRUE(initFileSystem(&heaps->main()));
        setupPathAliases();
    }

    void TearDown() override {
        shutdownFileSystem();
        // The pack slots keep this pointer in a global, so it must be dropped before the heaps it
        // may point to are destroyed.
        setPackMemoryHeap(nullptr);
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the pointers may still
        // be null here.
        if (fs != nullptr) {
            for (const char* alias :
                 {"ROOT:", "RES:", "DISC:", "DLC:", "ROOTDLC:", "RESDLC:", "SAVEDATA:"}) {
                fs->unmount(alias);
            }
        }
        if (!oldDirectory.empty()) {
            EXPECT_EQ(::chdir(oldDirectory.c_str()), 0);
        }
        if (oldDocuments) {
            ::setenv("XDG_DOCUMENTS_DIR", oldDocuments->c_str(), 1);
        } else {
            ::unsetenv("XDG_DOCUMENTS_DIR");
        }
        heaps.reset();
        if (system != nullptr) {
            EXPECT_EQ(system->release(), 0);
        }
        std::error_code ignored;
        // The overload with an error code does not throw, so a failed removal cannot break the
        // tear-down.
        std::filesystem::remove_all(folder, ignored);
    }

    // A host file under the folder ('/'-separated relative name).
    void writeHost(const std::string& name, const Bytes& bytes) {
        const std::filesystem::path path = folder / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    // The graphics system is built inside these 4 MiB, so the block must outlive the release in
    // TearDown.
    std::vector<unsigned char> block = std::vector<unsigned char>(4 << 20);
    mgfx::CDX9System* system = nullptr;
    mgfx::CFileSystem* fs = nullptr;
    // Bytes of each engine heap.
    virtual std::size_t engineHeapBytes() const { return 1u << 20; }
    std::unique_ptr<z64test::ScopedEngineHeaps> heaps;
    std::filesystem::path folder;
    std::string oldDirectory;
    std::optional<std::string> oldDocuments;
    std::string root;  // the current directory in native form
};

}  // namespace vantor::files_test
