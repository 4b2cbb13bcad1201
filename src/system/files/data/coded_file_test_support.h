// Test fixture of the data readers: engine heaps, a graphics system with a few mount slots and
// a fresh host folder mounted as "ROOT:".
#pragma once

#include <gtest/gtest.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "system/fs/file_system.h"
#include "system/mgfx/system.h"
#include "testing/engine_heaps.h"
#include "testing/mounted_folder.h"

namespace z64test {

class RootFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mgfx::getSystem(), nullptr);
        mounted = std::make_unique<MountedFolder>("ROOT:", 8);
        ASSERT_TRUE(mounted->ok());
        system = mounted->system();
        fs = mounted->fileSystem();
        folder = mounted->folder();
    }

    void TearDown() override { mounted.reset(); }

    static std::string nativeOf(const std::filesystem::path& host) {
        return MountedFolder::nativeOf(host);
    }

    ScopedEngineHeaps heaps{8u << 20};
    std::unique_ptr<MountedFolder> mounted;
    mgfx::CDX9System* system = nullptr;
    mgfx::CFileSystem* fs = nullptr;
    std::filesystem::path folder;
};

}  // namespace z64test
