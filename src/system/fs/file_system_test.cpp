// Tests of the file system's creation checks and current directory.
#include "system/fs/file_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mgfx {
namespace {

TEST(FileSystem, CreateChecksItsArguments) {
    const S_FILE_SYSTEM_CONFIG config{0x20007, 5, 0, 1, 0, 0};
    const S_FILE_SYSTEM_CONFIG noDevice{0x30000, 5, 0, 1, 0, 0};
    const std::size_t required = CFileSystem::getRequiredMemory(&config);
    std::vector<unsigned char> block(required);
    CFileSystem* fs = nullptr;
    EXPECT_EQ(CFileSystem::create(nullptr, &config, block.data(), required), -1);
    EXPECT_EQ(CFileSystem::create(&fs, nullptr, block.data(), required), -1);
    EXPECT_EQ(CFileSystem::create(&fs, &config, nullptr, required), -1);
    EXPECT_EQ(CFileSystem::create(&fs, &config, block.data(), required - 1), -1);
    EXPECT_EQ(CFileSystem::create(&fs, &noDevice, block.data(), required), -1);
    EXPECT_EQ(fs, nullptr);
    for (std::int32_t device : {1, 2, 4}) {
        const S_FILE_SYSTEM_CONFIG one{device, 1, 0, 0, 0, 0};
        ASSERT_EQ(CFileSystem::create(&fs, &one, block.data() + 1, required - 1 + 0), -1);
        ASSERT_EQ(CFileSystem::create(&fs, &one, block.data(), required), 0);
        EXPECT_GE(reinterpret_cast<unsigned char*>(fs), block.data());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fs) % 64, 0u);
        EXPECT_EQ(CFileSystem::destroy(fs), block.data());
    }
}

TEST(FileSystem, ChangeDirectoryStoresSlashForm) {
    const S_FILE_SYSTEM_CONFIG config{0x20007, 5, 0, 1, 0, 0};
    std::vector<unsigned char> block(CFileSystem::getRequiredMemory(&config));
    CFileSystem* fs = nullptr;
    ASSERT_EQ(CFileSystem::create(&fs, &config, block.data(), block.size()), 0);
    EXPECT_STREQ(fs->currentDirectory(), "");
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Games\\Data", "C:/Games/Data"},
        {"C:\\Games\\Data\\", "C:/Games/Data"},
        {"/work/main", "/work/main"},
        {"a//", "a/"},  // only one trailing '/' goes
        {"/", ""},
        {"", ""},
    };
    for (auto [path, stored] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(fs->changeDirectory(path), 0);
        EXPECT_STREQ(fs->currentDirectory(), stored);
    }
    EXPECT_EQ(fs->changeDirectory(nullptr), -1);
    const std::string tooLong(CFileSystem::kPathBytes, 'a');
    EXPECT_EQ(fs->changeDirectory(tooLong.c_str()), -15);
    EXPECT_STREQ(fs->currentDirectory(), "");  // unchanged by the failures
    CFileSystem::destroy(fs);
}

}  // namespace
}  // namespace mgfx
