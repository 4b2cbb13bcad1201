// Creation checks, the memory figure, shut-down with work queued and the system object's
// default file system.
#include "system/fs/file_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "system/fs/block_cache.h"
#include "system/fs/disc_cache.h"
#include "system/fs/file_system_records.h"
#include "system/fs/file_test_support.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

using fstest::FileSystemInBlock;
using fstest::ScriptedFiles;
using fstest::TempDrive;

TEST(FileSystem, CreateChecksItsArguments) {
    const S_FILE_SYSTEM_CONFIG good{0x20007, 5, 0, 1, 0, 0};
    const std::size_t required = CFileSystem::getRequiredMemory(&good);
    std::vector<unsigned char> block(required + 64);
    CFileSystem* fs = nullptr;
    EXPECT_EQ(CFileSystem::create(nullptr, &good, block.data(), required), -1);
    EXPECT_EQ(CFileSystem::create(&fs, nullptr, block.data(), required), -1);
    EXPECT_EQ(CFileSystem::create(&fs, &good, nullptr, required), -1);
    EXPECT_EQ(CFileSystem::create(&fs, &good, block.data(), required - 1), -1);
    const S_FILE_SYSTEM_CONFIG refused[] = {
        {0x20007, 0, 0, 1, 0, 0},   // no handle
        {0x00007, 5, 0, 1, 0, 0},   // no mount slot
        {0x20000, 5, 0, 1, 0, 0},   // no device
        {0x20007, 5, 0, 3, 0, 0},   // priority above 2
        {0x20007, 5, 0, -3, 0, 0},  // priority below -2
        {0x20007, -5, 0, 1, 0, 0},  // negative handle count
    };
    for (const S_FILE_SYSTEM_CONFIG& config : refused) {
        SCOPED_TRACE(config.flags);
        EXPECT_EQ(CFileSystem::create(&fs, &config, block.data(), block.size()), -1);
    }
    EXPECT_EQ(fs, nullptr);
    // Each device alone, with the object at a 64-byte boundary of an unaligned block.
    for (std::int32_t device : {FS_FLAG_CDROM, FS_FLAG_LOCAL, FS_FLAG_REMOTE}) {
        const S_FILE_SYSTEM_CONFIG one{device, 1, 1, -2, 0, 0};
        const std::size_t size = CFileSystem::getRequiredMemory(&one);
        std::vector<unsigned char> exact(size + 1);
        ASSERT_EQ(CFileSystem::create(&fs, &one, exact.data() + 1, size), 0);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fs) % 64, 0u);
        EXPECT_EQ(fs->getMountCount(), 0);
        EXPECT_EQ(CFileSystem::destroy(fs), exact.data() + 1);
    }
}

TEST(FileSystem, ASecondCreateOverALiveObjectIsRefused) {
    const S_FILE_SYSTEM_CONFIG config{FS_FLAG_LOCAL, 2, 1, 0, 0, 0};
    std::vector<unsigned char> block(CFileSystem::getRequiredMemory(&config));
    CFileSystem* first = nullptr;
    CFileSystem* second = nullptr;
    ASSERT_EQ(CFileSystem::create(&first, &config, block.data(), block.size()), 0);
    EXPECT_EQ(CFileSystem::create(&second, &config, block.data(), block.size()), -3);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(CFileSystem::destroy(first), block.data());
    EXPECT_EQ(CFileSystem::destroy(first), nullptr);  // no longer alive
    ASSERT_EQ(CFileSystem::create(&second, &config, block.data(), block.size()), 0);
    EXPECT_EQ(CFileSystem::destroy(second), block.data());
}

// The memory figure covers every table: a block of exactly that size is carved without a byte
// outside it (AddressSanitizer watches the vector's end), caches included.
TEST(FileSystem, RequiredMemoryCoversEveryTable) {
    const S_FILE_SYSTEM_CONFIG plain{FS_FLAG_LOCAL, 4, 2, 0, 0, 0};
    const S_FILE_SYSTEM_CONFIG more{FS_FLAG_LOCAL | FS_FLAG_CDROM, 8, 2, 0, 0, 0};
    EXPECT_GT(CFileSystem::getRequiredMemory(&more), CFileSystem::getRequiredMemory(&plain));
    const S_FILE_SYSTEM_CONFIG cached{0x1F0007, 6, 3, 0, 1 << 20, 64};
    const std::size_t size = CFileSystem::getRequiredMemory(&cached);
    EXPECT_GE(size, CFileSystem::getRequiredMemory(&plain) + (1 << 20));
    std::vector<unsigned char> exact(size);
    CFileSystem* fs = nullptr;
    ASSERT_EQ(CFileSystem::create(&fs, &cached, exact.data(), exact.size()), 0);
    ASSERT_NE(fs->blockCache(), nullptr);
    EXPECT_TRUE(fs->blockCache()->isActive());
    ASSERT_NE(fs->discCache(), nullptr);
    EXPECT_TRUE(fs->discCache()->isEnabled());
    EXPECT_EQ(CFileSystem::destroy(fs), exact.data());

    // A budget too small for one block: no cache, the rest works.
    const S_FILE_SYSTEM_CONFIG tiny{0x80002, 2, 1, 0, 1024, 0};
    FileSystemInBlock small(tiny);
    ASSERT_EQ(small.result, 0);
    EXPECT_EQ(small->blockCache(), nullptr);
}

// Shut-down with requests queued: the queued read fails without reaching the file, the read
// in progress stops at its chunk, and every caller-implemented file is closed.
TEST(FileSystem, DestroyCancelsQueuedWork) {
    ScriptedFiles files;
    const std::string a = files.add(4 << 20);
    const std::string b = files.add(1 << 20);
    const S_USER_FILE_OPS ops = files.ops(2);
    const S_FILE_SYSTEM_CONFIG config{FS_FLAG_LOCAL, 4, 1, 0, 0, 0};
    std::vector<unsigned char> block(CFileSystem::getRequiredMemory(&config));
    CFileSystem* fs = nullptr;
    ASSERT_EQ(CFileSystem::create(&fs, &config, block.data(), block.size()), 0);
    FileHandle ha = 0, hb = 0;
    ASSERT_EQ(fs->openUser(a.c_str(), FS_OPEN_READ, 2, &ops, files.data(), &ha, false), 0);
    ASSERT_EQ(fs->openUser(b.c_str(), FS_OPEN_READ, 2, &ops, files.data(), &hb, false), 0);
    std::vector<unsigned char> bufferA(4 << 20), bufferB(1 << 20);
    files.holdNext(0);
    ASSERT_EQ(fs->read(ha, bufferA.data(), bufferA.size(), nullptr, true), 0);
    ASSERT_TRUE(files.waitHeld());
    ASSERT_EQ(fs->read(hb, bufferB.data(), bufferB.size(), nullptr, true), 0);
    CFileRequest* recordB = nullptr;
    for (int i = 0; i < FileSystemAccess::requestCount(fs); ++i) {
        if (FileSystemAccess::requests(fs)[i].handle == hb)
            recordB = &FileSystemAccess::requests(fs)[i];
    }
    ASSERT_NE(recordB, nullptr);

    void* returned = nullptr;
    std::thread shutdown([&] { returned = CFileSystem::destroy(fs); });
    while (FileSystemAccess::stateOf(recordB) != FS_STATE_CANCEL_REQUESTED)
        std::this_thread::yield();
    files.release();
    shutdown.join();
    EXPECT_EQ(returned, block.data());
    EXPECT_EQ(files.calls('r').size(), 1u);  // only A's first chunk
    EXPECT_EQ(files.calls('r')[0].file, 0);
    EXPECT_EQ(files.openCount(), 0);
}

// The default configuration of the system object: all three devices, the current drive
// mounted, the process's current directory made current.
TEST(FileSystem, SystemObjectStartsInTheCurrentDirectory) {
    ASSERT_EQ(getSystem(), nullptr);
    std::vector<unsigned char> block(4 << 20);
    const S_SYSTEM_CONFIG config = defaultSystemConfig();
    CDX9System* system = createSystemInBlock(block.data(), block.size(), &config);
    ASSERT_NE(system, nullptr);
    CFileSystem* fs = system->getFileSystem();
    ASSERT_NE(fs, nullptr);
    for (int device = 0; device < DEVICE_COUNT; ++device) {
        EXPECT_NE(FileSystemAccess::device(fs, device), nullptr);
    }

    char cwd[1024];
    ASSERT_GT(win32::GetCurrentDirectoryA(sizeof cwd, cwd), 0u);
    std::string expected = cwd;
    for (char& c : expected) c = c == '\\' ? '/' : c;
    char text[1024];
    EXPECT_EQ(fs->getCurrentDirectory(text, sizeof text), static_cast<int>(expected.size()));
    EXPECT_EQ(std::string(text), expected);
    EXPECT_EQ(fs->getMountCount(), 1);
    ASSERT_EQ(fs->getMountName(0, text, sizeof text), 0);
    EXPECT_EQ(std::string(text), std::string(cwd, 2));  // the drive, "Z:"
    ASSERT_EQ(fs->toNativePath("sub/x.bin", text, sizeof text), 0);
    EXPECT_EQ(std::string(text), std::string(cwd) + "\\sub\\x.bin");
    S_FILE_INFO info;
    ASSERT_EQ(fs->getFileInfo(".", &info), 0);
    EXPECT_EQ(info.kind, 2u);
    EXPECT_EQ(info.driveKind, FS_DRIVE_LOCAL);

    // While the system holds it, no second file system may be created.
    const S_FILE_SYSTEM_CONFIG other{FS_FLAG_LOCAL, 1, 1, 0, 0, 0};
    std::vector<unsigned char> otherBlock(CFileSystem::getRequiredMemory(&other));
    CFileSystem* second = nullptr;
    EXPECT_EQ(CFileSystem::create(&second, &other, otherBlock.data(), otherBlock.size()), -2);
    EXPECT_EQ(system->release(), 0);
    EXPECT_EQ(getSystem(), nullptr);
}

}  // namespace
}  // namespace mgfx
