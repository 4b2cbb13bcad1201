// A test fixture: a graphics system in its own block with the default file system, and a fresh
// host folder mounted as "data:".
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testing/mounted_folder.h"

namespace mgfx {
class CDX9System;
class CFileSystem;
}  // namespace mgfx

namespace z64test {

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Host files of the folder.
    void writeHost(const std::string& name, const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> hostBytes(const std::string& name);

    std::unique_ptr<MountedFolder> mounted;
    mgfx::CDX9System* system = nullptr;
    mgfx::CFileSystem* fs = nullptr;
    std::filesystem::path folder;
};

}  // namespace z64test
