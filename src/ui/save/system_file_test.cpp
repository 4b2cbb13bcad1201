// The system file: written coded under a temporary name and moved over the old file, read back
// equal, and a failed write or a bad file never costs the old file or crashes.
#include "ui/save/system_file.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "app/memory/byte_buffer.h"
#include "platform/win32/win32.h"
#include "save/image/save_data_hooks.h"
#include "save/image/save_data_manager.h"
#include "save/image/save_image.h"
#include "testing/engine_heaps.h"
#include "testing/mounted_folder.h"

namespace {

using SystemFileBytes = std::vector<std::uint8_t>;

win32::DWORD systemFileFailWritesHalfWay(bool write, win32::HANDLE, win32::DWORD bytes,
                                         win32::DWORD* allow) {
    if (!write) return win32::ERROR_SUCCESS;
    *allow = bytes / 2;
    return win32::ERROR_DISK_FULL;
}

class SystemFileHooks : public SaveDataHooks {
public:
    std::int32_t readSystemFile(SaveImagePair& pair) override { return ::readSystemFile(pair); }
    std::int32_t writeSystemFile(SaveImagePair& pair) override { return ::writeSystemFile(pair); }
};

class SystemFileTest : public ::testing::Test {
protected:
    SystemFileTest() {
        clearSaveResultFlags();
        setSaveDataHooks(&hooks);
    }
    ~SystemFileTest() override {
        win32::setFileFaultHook(nullptr);
        setSaveDataHooks(nullptr);
        clearSaveResultFlags();
    }
    void SetUp() override {
        mounted = std::make_unique<z64test::MountedFolder>("SAVEDATA:", 8);
        ASSERT_TRUE(mounted->ok());
        dir = mounted->folder() / "SAVEDATA";
    }
    void TearDown() override { mounted.reset(); }

    // A system image: the header and a few marked bytes, zero to the end.
    void fillImage(ByteBuffer& image) {
        ASSERT_TRUE(beginSaveImage(image, kSystemImageSize));
        finishSaveImage(image);
        for (std::uint32_t i = 0; i < 200; ++i)
            image.getData()[kSaveImageHeaderSize + i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    SystemFileBytes hostFile(const char* name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return SystemFileBytes(std::istreambuf_iterator<char>(in), {});
    }
    void writeHostFile(const SystemFileBytes& bytes) const {
        std::filesystem::create_directories(dir);
        std::ofstream out(dir / "SYSTEM.DAT", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::size_t filesInDir() const {
        std::size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            (void)e;
            ++n;
        }
        return n;
    }

    z64test::ScopedEngineHeaps heaps{8u << 20};
    SystemFileHooks hooks;
    std::unique_ptr<z64test::MountedFolder> mounted;
    std::filesystem::path dir;
};

TEST_F(SystemFileTest, IsWrittenCodedAndReadBackEqual) {
    ByteBuffer image;
    fillImage(image);
    const SystemFileBytes plain(image.getData(), image.getData() + kSystemImageSize);
    SaveImagePair pair{nullptr, &image};
    ASSERT_EQ(writeSystemFile(pair), 0);
    const SystemFileBytes onDisk = hostFile("SYSTEM.DAT");
    ASSERT_EQ(onDisk.size(), kSystemImageSize);
    EXPECT_NE(onDisk, plain);
    EXPECT_EQ(filesInDir(), 1u);

    ByteBuffer back;
    ASSERT_NE(back.allocate(kSystemImageSize), nullptr);
    back.setLength(0, 0);
    SaveImagePair readPair{nullptr, &back};
    EXPECT_EQ(readSystemFile(readPair), 0);
    EXPECT_EQ(systemLoadedFlag, 1);
    ASSERT_EQ(back.getLength(), kSystemImageSize);
    EXPECT_EQ(SystemFileBytes(back.getData(), back.getData() + kSystemImageSize), plain);
}

TEST_F(SystemFileTest, AWriteFailingPartWayKeepsTheOldFile) {
    {
        SaveDataManager first(nullptr);
        ASSERT_EQ(first.saveSystem(), 0);
        EXPECT_EQ(first.poll(), 2);
    }
    const SystemFileBytes old = hostFile("SYSTEM.DAT");
    ASSERT_EQ(old.size(), kSystemImageSize);

    SaveDataManager manager(nullptr);
    win32::setFileFaultHook(&systemFileFailWritesHalfWay);
    EXPECT_EQ(manager.saveSystem(), -10);
    win32::setFileFaultHook(nullptr);
    EXPECT_EQ(saveWrittenFlag, 0);
    EXPECT_EQ(manager.poll(), 999);
    EXPECT_EQ(hostFile("SYSTEM.DAT"), old);
    EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(SystemFileTest, MissingShortLongOrCorruptFilesLeaveTheDefaults) {
    {
        SaveDataManager manager(nullptr);
        EXPECT_EQ(manager.loadSystem(), 0);
        EXPECT_EQ(manager.systemImage().getLength(), kSystemImageSize);
        EXPECT_EQ(manager.poll(), -1);
        EXPECT_FALSE(std::filesystem::exists(dir / "SYSTEM.DAT"));
    }
    const SystemFileBytes cases[] = {
        SystemFileBytes(10, 0x41),
        SystemFileBytes(kSystemImageSize + 5000, 0x5A),
        SystemFileBytes(kSystemImageSize, 0x00),
        [] {
            SystemFileBytes b(kSystemImageSize);
            for (std::size_t i = 0; i < b.size(); ++i)
                b[i] = static_cast<std::uint8_t>(i * 131 + i / 251 + 7);
            return b;
        }(),
    };
    for (const SystemFileBytes& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        writeHostFile(bytes);
        SaveDataManager manager(nullptr);
        EXPECT_EQ(manager.loadSystem(), 0);
        EXPECT_EQ(manager.systemImage().getLength(), kSystemImageSize);
        EXPECT_EQ(manager.poll(), -1);
        EXPECT_EQ(hostFile("SYSTEM.DAT"), bytes);
        EXPECT_EQ(filesInDir(), 1u);
    }
}

}  // namespace
