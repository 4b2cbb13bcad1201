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
#include "save/image/save_data_status.h"
#include "save/image/save_image.h"
#include "testing/engine_heaps.h"
#include "testing/mounted_folder.h"

namespace {

using SystemFileBytes = std::vector<std::uint8_t>;

win32::DWORD systemFileFailWritesHalfWay(bool write, win32::HANDLE, win32::DWORD bytes,
                                         win32::DWORD* allow) {
    // Reads go through without a fault. Only a write is cut to half its bytes and answered with a
    // full disk, so a write of 51,200 bytes is allowed 25,600.
    if (!write) return win32::ERROR_SUCCESS;
    *allow = bytes / 2;
    return win32::ERROR_DISK_FULL;
}

// Counts the file writes that reach the platform, failing none.
int systemFileWrites = 0;
win32::DWORD systemFileCountWrites(bool, win32::HANDLE, win32::DWORD, win32::DWORD*) {
    // The write argument is ignored, so a read that gets to the hook is counted too. A count of 0
    // therefore means that no file data moved in either direction.
    ++systemFileWrites;
    return win32::ERROR_SUCCESS;
}

class SystemFileHooks : public SaveDataHooks {
public:
    // The leading :: is needed. Inside the class the bare name finds this member first, and the
    // call would recurse without end.
    std::int32_t readSystemFile(SaveImagePair& pair) override { return ::readSystemFile(pair); }
    std::int32_t writeSystemFile(SaveImagePair& pair) override { return ::writeSystemFile(pair); }
};

class SystemFileTest : public ::testing::Test {
protected:
    SystemFileTest() {
        // The flags and the hooks are global to the process, so each test starts from cleared
        // values and its destructor clears them again for the next one.
        clearSaveResultFlags();
        systemReady = 0;
        systemFileWrites = 0;
        setSaveDataHooks(&hooks);
    }
    ~SystemFileTest() override {
        // A failed ASSERT leaves a test early, perhaps with a fault hook still installed. Removing
        // it here keeps it from breaking the writes of later tests.
        win32::setFileFaultHook(nullptr);
        // The hooks object is a member of this fixture, so the global pointer to it must be
        // dropped before it is destroyed.
        setSaveDataHooks(nullptr);
        clearSaveResultFlags();
        systemReady = 0;
    }
    void SetUp() override {
        // The mount is made here and not in the constructor because ASSERT_TRUE returns from its
        // function, which a constructor does not allow.
        mounted = std::make_unique<z64test::MountedFolder>("SAVEDATA:", 8);
        ASSERT_TRUE(mounted->ok());
        // Only the path is formed. The folder is not created, and some tests rely on its being
        // absent at first.
        dir = mounted->folder() / "SAVEDATA";
    }
    // TearDown runs before the fixture's destructor, so the folder is unmounted while the heaps
    // are still in place.
    void TearDown() override { mounted.reset(); }

    // A system image: the header and a few marked bytes, zero to the end.
    void fillImage(ByteBuffer& image) {
        // A failed ASSERT in a helper ends only the helper. The test that called it runs on,
        // though it is marked as failed.
        ASSERT_TRUE(beginSaveImage(image, kSystemImageSize));
        finishSaveImage(image);
        // The 200 bytes after the header get i * 7 + 1, cut to a byte: 1, 8, 15 and so on, with i
        // = 37 giving 260, stored as 4. The rest stays zero, so the image has long runs and
        // shrinks when it is coded.
        for (std::uint32_t i = 0; i < 200; ++i)
            image.getData()[kSaveImageHeaderSize + i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    SystemFileBytes hostFile(const char* name) const {
        std::ifstream in(dir / name, std::ios::binary);
        // A missing file gives an empty vector and no error. Tests check the size of the old file
        // first, since two missing files would compare equal.
        return SystemFileBytes(std::istreambuf_iterator<char>(in), {});
    }
    void writeHostFile(const SystemFileBytes& bytes) const {
        std::filesystem::create_directories(dir);
        // Truncating matters when a shorter file follows a longer one, as the old tail would
        // otherwise remain.
        std::ofstream out(dir / "SYSTEM.DAT", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::size_t filesInDir() const {
        std::size_t n = 0;
        // The iterator throws when the folder does not exist, so this may be called only after
        // something was written. A count of 1 means that no temporary file is left beside the
        // system file.
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            (void)e;
            ++n;
        }
        return n;
    }

    // An image of the full size (or more) holding stale bytes from an earlier use.
    static void fillStale(ByteBuffer& image, std::uint32_t size) {
        ASSERT_NE(image.allocate(size), nullptr);
        ASSERT_TRUE(image.setLength(size, 0));
        // The fill is nonzero, so a byte that the read fails to clear shows up in allZero.
        std::memset(image.getData(), 0xEE, size);
    }
    static bool allZero(const ByteBuffer& image) {
        const std::uint8_t* p = image.getData();
        // An empty image passes as all zero, so the tests check the length before they call this.
        for (std::uint32_t i = 0; i < image.getLength(); ++i)
            if (p[i] != 0) return false;
        return true;
    }

    // Declared first, so the heaps are destroyed after the other members.
    z64test::ScopedEngineHeaps heaps{8u << 20};
    SystemFileHooks hooks;
    std::unique_ptr<z64test::MountedFolder> mounted;
    std::filesystem::path dir;
};

TEST_F(SystemFileTest, IsWrittenCodedAndReadBackEqual) {
    ByteBuffer image;
    fillImage(image);
    // The copy has to be taken before the write, because writeSystemFile encodes the image in
    // place and leaves the coded bytes in it.
    const SystemFileBytes plain(image.getData(), image.getData() + kSystemImageSize);
    SaveImagePair pair{nullptr, &image};
    ASSERT_EQ(writeSystemFile(pair), 0);
    const SystemFileBytes onDisk = hostFile("SYSTEM.DAT");
    ASSERT_EQ(onDisk.size(), kSystemImageSize);
    EXPECT_NE(onDisk, plain);
    EXPECT_EQ(filesInDir(), 1u);

    ByteBuffer back;
    ASSERT_NE(back.allocate(kSystemImageSize), nullptr);
    // The length is set to 0 so that the 51,200 found after the read can only come from the read
    // itself.
    back.setLength(0, 0);
    SaveImagePair readPair{nullptr, &back};
    EXPECT_EQ(readSystemFile(readPair), 0);
    EXPECT_EQ(systemLoadedFlag, 1);
    ASSERT_EQ(back.getLength(), kSystemImageSize);
    EXPECT_EQ(SystemFileBytes(back.getData(), back.getData() + kSystemImageSize), plain);
}

TEST_F(SystemFileTest, AWriteFailingPartWayKeepsTheOldFile) {
    {
        // The first manager leaves a good file behind and is gone before the failing save, which
        // is made by a manager with no earlier save of its own.
        SaveDataManager first(nullptr);
        ASSERT_EQ(first.saveSystem(), 0);
        EXPECT_EQ(first.poll(), 2);
    }
    const SystemFileBytes old = hostFile("SYSTEM.DAT");
    ASSERT_EQ(old.size(), kSystemImageSize);

    SaveDataManager manager(nullptr);
    win32::setFileFaultHook(&systemFileFailWritesHalfWay);
    // The failed save answers -10 at once, and the next poll gives 999. The good save above gave 0
    // and 2.
    EXPECT_EQ(manager.saveSystem(), -10);
    win32::setFileFaultHook(nullptr);
    EXPECT_EQ(saveWrittenFlag, 0);
    EXPECT_EQ(manager.poll(), 999);
    EXPECT_EQ(hostFile("SYSTEM.DAT"), old);
    // The half-written temporary file must be gone as well, leaving only the old one.
    EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(SystemFileTest, AnImageTooNoisyToEncodeKeepsTheOldFile) {
    ByteBuffer first;
    fillImage(first);
    SaveImagePair firstPair{nullptr, &first};
    ASSERT_EQ(writeSystemFile(firstPair), 0);
    const SystemFileBytes old = hostFile("SYSTEM.DAT");
    ASSERT_EQ(old.size(), kSystemImageSize);

    // Bytes without pattern do not shrink, so the coded form cannot fit the image.
    ByteBuffer noisy;
    // This call is used only to size the buffer; the loop below overwrites every byte of it.
    fillStale(noisy, kSystemImageSize);
    std::uint32_t state = 12345;
    for (std::uint32_t i = 0; i < kSystemImageSize; ++i) {
        state = state * 1103515245u + 12345u;
        // The byte is taken from bits 16 to 23 because the low bits of such a generator repeat
        // after short periods. The fixed seed gives the same bytes in every run.
        noisy.getData()[i] = static_cast<std::uint8_t>(state >> 16);
    }
    const SystemFileBytes plain(noisy.getData(), noisy.getData() + kSystemImageSize);
    SaveImagePair pair{nullptr, &noisy};
    EXPECT_LT(writeSystemFile(pair), 0);
    // A failed encoding must leave the plain image as it was, so that the caller still has usable
    // data in memory.
    EXPECT_EQ(SystemFileBytes(noisy.getData(), noisy.getData() + kSystemImageSize), plain);
    EXPECT_EQ(hostFile("SYSTEM.DAT"), old);
    EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(SystemFileTest, MissingShortLongOrCorruptFilesLeaveTheDefaults) {
    {
        SaveDataManager manager(nullptr);
        EXPECT_EQ(manager.loadSystem(), 0);
        EXPECT_EQ(manager.systemImage().getLength(), kSystemImageSize);
        // loadSystem answers 0 for a missing file, since that is no error. Only the poll tells
        // that no valid image was found.
        EXPECT_EQ(manager.poll(), -1);
        EXPECT_FALSE(std::filesystem::exists(dir / "SYSTEM.DAT"));
    }
    const SystemFileBytes cases[] = {
        SystemFileBytes(10, 0x41),
        SystemFileBytes(kSystemImageSize + 5000, 0x5A),
        SystemFileBytes(kSystemImageSize, 0x00),
        [] {
            SystemFileBytes b(kSystemImageSize);
            // The term i / 251 shifts the pattern by one after every 251 bytes, so the rows do not
            // repeat exactly. The first bytes are 7, 138 and 13, the last from 2 * 131 + 7 = 269.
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
        // Loading must not repair, shorten or remove a file it cannot use.
        EXPECT_EQ(hostFile("SYSTEM.DAT"), bytes);
        EXPECT_EQ(filesInDir(), 1u);
    }
}

TEST_F(SystemFileTest, WithoutAFileNothingIsWrittenAndOnlyTheReadFlagsAreSet) {
    // Both flags are set beforehand, so the sum of 2 below shows that the read did not touch them.
    saveWrittenFlag = saveCancelledFlag = 1;
    ByteBuffer image;
    // The image starts 100 bytes too long and has to come back cut to exactly 51,200.
    fillStale(image, kSystemImageSize + 100);
    SaveImagePair pair{nullptr, &image};
    win32::setFileFaultHook(&systemFileCountWrites);
    EXPECT_EQ(readSystemFile(pair), 0);
    win32::setFileFaultHook(nullptr);

    EXPECT_EQ(systemLoadedFlag, 1);
    EXPECT_EQ(systemReady, 1);
    EXPECT_EQ(saveWrittenFlag + saveCancelledFlag, 2);
    EXPECT_EQ(imageLoadedFlag + loadCancelledFlag, 0);
    EXPECT_EQ(systemFileWrites, 0);
    EXPECT_FALSE(std::filesystem::exists(dir));
    ASSERT_EQ(image.getLength(), kSystemImageSize);
    EXPECT_TRUE(allZero(image));
}

TEST_F(SystemFileTest, AShortFileLeavesNoStaleBytes) {
    ByteBuffer written;
    fillImage(written);
    SaveImagePair writePair{nullptr, &written};
    ASSERT_EQ(writeSystemFile(writePair), 0);
    const SystemFileBytes whole = hostFile("SYSTEM.DAT");
    ASSERT_EQ(whole.size(), kSystemImageSize);

    // The lengths are 0, 10, 25,600 and 51,199 bytes. Even a file that lacks only its last byte
    // must give a zeroed image and not a partly decoded one.
    for (const std::size_t length :
         {std::size_t{0}, std::size_t{10}, whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(length);
        writeHostFile(SystemFileBytes(whole.begin(), whole.begin() + length));
        ByteBuffer image;
        fillStale(image, kSystemImageSize);
        SaveImagePair pair{nullptr, &image};
        // The round before left both flags at 1, so they are cleared to show that this read sets
        // them.
        systemLoadedFlag = 0;
        systemReady = 0;
        EXPECT_EQ(readSystemFile(pair), 0);
        EXPECT_EQ(systemLoadedFlag, 1);
        EXPECT_EQ(systemReady, 1);
        ASSERT_EQ(image.getLength(), kSystemImageSize);
        EXPECT_TRUE(allZero(image));
    }
}

TEST_F(SystemFileTest, WritingCreatesTheFolderAndReplacesAnOldFileWhole) {
    ASSERT_FALSE(std::filesystem::exists(dir));
    ByteBuffer first;
    fillImage(first);
    SaveImagePair firstPair{nullptr, &first};
    ASSERT_EQ(writeSystemFile(firstPair), 0);
    ASSERT_TRUE(std::filesystem::is_directory(dir));
    const SystemFileBytes firstOnDisk = hostFile("SYSTEM.DAT");
    ASSERT_EQ(firstOnDisk.size(), kSystemImageSize);

    ByteBuffer second;
    fillImage(second);
    // The second image marks 300 bytes, 100 more than the first, with other values: 0xA0, 0xA1 and
    // so on. At i = 256 the cast drops the high bit and gives 0xA0 again.
    for (std::uint32_t i = 0; i < 300; ++i)
        second.getData()[kSaveImageHeaderSize + i] = static_cast<std::uint8_t>(0xA0 ^ i);
    const SystemFileBytes plain(second.getData(), second.getData() + kSystemImageSize);
    SaveImagePair secondPair{nullptr, &second};
    ASSERT_EQ(writeSystemFile(secondPair), 0);
    const SystemFileBytes secondOnDisk = hostFile("SYSTEM.DAT");
    EXPECT_EQ(secondOnDisk.size(), kSystemImageSize);
    EXPECT_NE(secondOnDisk, firstOnDisk);
    EXPECT_EQ(filesInDir(), 1u);

    // This buffer has no storage yet, so the read has to allocate it through setLength.
    ByteBuffer back;
    SaveImagePair readPair{nullptr, &back};
    ASSERT_EQ(readSystemFile(readPair), 0);
    ASSERT_EQ(back.getLength(), kSystemImageSize);
    EXPECT_EQ(SystemFileBytes(back.getData(), back.getData() + kSystemImageSize), plain);
}

}  // namespace
