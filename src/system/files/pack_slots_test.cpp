// The pack slots: asked before the disk, in slot order, in either mode.
#include <string>

#include "system/files/engine_files.h"
#include "system/files/files_test_support.h"
#include "testing/pak_writer.h"

namespace vantor::files_test {
namespace {

using z64test::pakFile;
using z64test::pakKey;

// Writes small paks into the temporary folder, loads them into slots and checks which source
// answers for a path. The helper packed turns an answer into text and frees it when the mode says
// it is a copy, so tests can compare contents without handling ownership.
class PackSlots : public EngineFilesTest {
protected:
    // The data of the path from the slots as text; mode 1 copies are freed here.
    std::string packed(const char* path, int* modeOut = nullptr) {
        std::uint32_t size = 0;
        int mode = -1;
        void* data = getPackedFileData(path, &size, &mode);
        if (data == nullptr) return "(none)";
        std::string text(static_cast<const char*>(data), size);
        if (mode == 1) heaps->main().free(data);
        if (modeOut != nullptr) *modeOut = mode;
        return text;
    }
};

TEST_F(PackSlots, APackedFileExistsWithoutTheDiskAndSlotsAnswerInOrder) {
    EXPECT_TRUE(hasPackFiles());  // the slots exist before anything is loaded
    EXPECT_EQ(packed("ROOT:only.bin"), "(none)");

    writeHost("PACK00.pak", pakFile({{"\\only.bin", bytesOf("packed"), pakKey(1)},
                                     {"\\both.bin", bytesOf("slot0"), pakKey(2)}},
                                    true));
    writeHost("second.pak", pakFile({{"\\both.bin", bytesOf("slot1!"), pakKey(3)},
                                     {"\\Data\\Win32\\res.bin", bytesOf("res"), pakKey(4)}},
                                    false));
    // Each copy of both.bin has its own content, so the text shows which source answered. The
    // sizes differ between the slots too: 5 bytes in slot 0 and 6 in slot 2.
    writeHost("both.bin", bytesOf("disk"));
    EXPECT_FALSE(fileExists("ROOT:only.bin"));

    ASSERT_TRUE(loadPackFile(0, "ROOT:PACK00.pak"));
    ASSERT_TRUE(loadPackFile(2, "ROOT:second.pak"));  // slot 1 stays empty
    EXPECT_FALSE(loadPackFile(1, "ROOT:absent.pak"));
    // Valid slots are 0 to 2; an index on either side is refused although the pak itself exists.
    EXPECT_FALSE(loadPackFile(3, "ROOT:PACK00.pak"));
    EXPECT_FALSE(loadPackFile(-1, "ROOT:PACK00.pak"));

    EXPECT_TRUE(fileExists("ROOT:only.bin"));
    // RES: leads to Data\Win32 under the root, so the entry stored under that path in slot 2 is
    // found by the shorter name.
    EXPECT_TRUE(fileExists("RES:res.bin"));
    EXPECT_EQ(findPackedFileSize("ROOT:only.bin"), 6u);
    EXPECT_EQ(findPackedFileSize("ROOT:both.bin"), 5u);  // slot 0 before slot 2
    EXPECT_EQ(findPackedFileSize("ROOT:absent.bin"), 0u);
    int mode = -1;
    EXPECT_EQ(packed("ROOT:both.bin", &mode), "slot0");
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(packed("RES:res.bin"), "res");

    std::vector<std::string> list;
    listPackedFiles("ROOT:", list);
    // The list follows slot order, then entry order, and keeps duplicates: both.bin appears once
    // for each slot that holds it.
    EXPECT_EQ(list, (std::vector<std::string>{"\\only.bin", "\\both.bin", "\\both.bin",
                                              "\\Data\\Win32\\res.bin"}));

    unloadPackFiles();
    EXPECT_FALSE(hasPackFiles());
    EXPECT_FALSE(fileExists("ROOT:only.bin"));
    EXPECT_EQ(packed("ROOT:both.bin"), "(none)");
    // The file is still on disk, but unloading removed the slots themselves, so a load fails until
    // they are created again.
    EXPECT_FALSE(loadPackFile(0, "ROOT:PACK00.pak"));
    list.clear();
    listPackedFiles("ROOT:", list);
    EXPECT_TRUE(list.empty());
}

TEST_F(PackSlots, AWholePackInMemoryNeedsTheHeapForIt) {
    writeHost("PACK00.pak", pakFile({{"\\a.bin", bytesOf("alpha"), pakKey(5)}}, true));
    ASSERT_TRUE(loadPackFileToMemory(0, "ROOT:PACK00.pak"));  // no pack heap: directory mode
    int mode = -1;
    EXPECT_EQ(packed("ROOT:a.bin", &mode), "alpha");
    // Mode 1 shows that the load succeeded by falling back to reading entries from the file.
    EXPECT_EQ(mode, 1);

    setPackMemoryHeap(&heaps->defaultHeap());
    // Loading into a slot already in use replaces its archive, and with the heap set the pack is
    // now held in memory.
    ASSERT_TRUE(loadPackFileToMemory(0, "ROOT:PACK00.pak"));
    EXPECT_EQ(packed("ROOT:a.bin", &mode), "alpha");
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(packed("ROOT:a.bin", &mode), "alpha");  // restored once, read twice
}

}  // namespace
}  // namespace vantor::files_test
