// Tests of directory listing through the graphics library's file system.
#include "system/fs/file_find.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "system/mgfx/system.h"
#include "system/mgfx/system_test_support.h"
#include "testing/data_folder.h"

namespace mgfx {
namespace {

namespace stdfs = std::filesystem;

// A temporary folder mounted as "data:" on a system with the default file system.
class FileFindTest : public z64test::DataFolderTest {
protected:
    // Writes a file of exactly the given size into the temporary folder, which the tests reach as
    // "data:". The tests list real files through CFileFind, mostly with waiting calls, so that
    // each result is ready when the call returns. They cover a full walk, a refused second start,
    // empty matches, the answers without a listing, and cleanup by the destructor.
    void makeFile(const std::string& name, std::size_t size) {
        std::ofstream(folder / name, std::ios::binary) << std::string(size, 'x');
    }
};

struct Seen {
    std::string name;
    bool directory;
    bool dots;
    std::uint64_t size;
    // The set orders and removes duplicates by name alone, whereas comparing two sets uses all
    // four fields. A wrong size or flag therefore still fails the test.
    bool operator<(const Seen& other) const { return name < other.name; }
    bool operator==(const Seen& other) const = default;
};

TEST_F(FileFindTest, WalksEveryEntryOfAFolder) {
    ASSERT_TRUE(stdfs::create_directories(folder / "Data" / "chara"));
    makeFile("Data/a.xml", 12);
    makeFile("Data/uis_b.xml", 3000);
    CFileFind find;
    std::set<Seen> seen;
    int result = find.findFirst("data:/Data/*", 0, 2, false);
    ASSERT_EQ(result, 0);
    EXPECT_NE(find.getHandle(), 0u);
    while (result == 0) {
        ASSERT_NE(find.getEntry(), nullptr);
        const char* path = find.getPath();
        const char* name = find.getFileName();
        ASSERT_NE(name, nullptr);
        // Compares pointers, not text: the name has to be the tail of the same path buffer.
        EXPECT_EQ(name, std::strrchr(path, '/') + 1);
        if (std::strcmp(name, "a.xml") == 0) {
            EXPECT_STREQ(path, "data:/Data/a.xml");
        }
        EXPECT_FALSE(find.isKindBit2());
        // Directories are recorded with size 0, so the test does not depend on what the system
        // reports for them.
        seen.insert(
            {name, find.isDirectory(), find.isDotEntry(), find.isDirectory() ? 0 : find.getSize()});
        result = find.findNext(false);
    }
    EXPECT_EQ(result, FS_ERR_NO_MORE_ENTRIES);
    // The "*" pattern also matches "." and "..", so these belong to the expected entries.
    const std::set<Seen> expected = {{".", true, true, 0},
                                     {"..", true, true, 0},
                                     {"a.xml", false, false, 12},
                                     {"chara", true, false, 0},
                                     {"uis_b.xml", false, false, 3000}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(find.finish(false), 0);
    EXPECT_EQ(find.getHandle(), 0u);
    // A successful finish has dropped the handle, so both calls answer as if no listing had ever
    // been opened.
    EXPECT_EQ(find.findNext(false), FS_ERR_NOT_OPEN);
    EXPECT_EQ(find.finish(false), FS_ERR_NOT_OPEN);
}

TEST_F(FileFindTest, SecondFindFirstKeepsTheOpenListing) {
    makeFile("one.bin", 1);
    makeFile("two.bin", 2);
    CFileFind find;
    ASSERT_EQ(find.findFirst("data:/*.bin", 0, 2, false), 0);
    const FileHandle handle = find.getHandle();
    // Copied into a string because findNext overwrites the entry the name points into.
    const std::string first = find.getFileName();
    // The refused call must change neither the handle nor the current entry, and the old listing
    // must still be able to move on.
    EXPECT_EQ(find.findFirst("data:/*", 0, 2, false), FS_ERR_ALREADY_OPEN);
    EXPECT_EQ(find.getHandle(), handle);
    EXPECT_EQ(find.getFileName(), first);
    ASSERT_EQ(find.findNext(false), 0);
    // The order of the two files is left open; only a different name is required.
    EXPECT_NE(find.getFileName(), first);
    EXPECT_EQ(find.findNext(false), FS_ERR_NO_MORE_ENTRIES);
    EXPECT_EQ(find.close(), 0);
    EXPECT_EQ(find.getHandle(), 0u);
    EXPECT_EQ(find.findFirst("data:/*.bin", 0, 2, false), 0);  // reusable after close
}

TEST_F(FileFindTest, EmptyMatchFailsWithoutAnEntry) {
    ASSERT_TRUE(stdfs::create_directory(folder / "empty"));
    CFileFind find;
    // The folder exists, but "*.xml" does not match "." or "..", so there is no first entry at
    // all. With "*" the call would have succeeded.
    const int result = find.findFirst("data:/empty/*.xml", 0, 2, false);
    EXPECT_LT(result, 0);
    EXPECT_EQ(find.getHandle(), 0u);
    EXPECT_EQ(find.getEntry(), nullptr);
    EXPECT_EQ(find.getPath(), nullptr);
    EXPECT_EQ(find.getFileName(), nullptr);
    EXPECT_FALSE(find.isDirectory());
    EXPECT_FALSE(find.isDotEntry());
    EXPECT_EQ(find.getSize(), 0u);
    EXPECT_LT(find.findFirst("data:/missing/*", 0, 2, false), 0);
}

TEST_F(FileFindTest, HandleOperationsWithAndWithoutAListing) {
    makeFile("x.bin", 5);
    CFileFind find;
    // The calls run while the array is being initialised, before any listing has been opened.
    const struct {
        const char* name;
        int result;
    } closed[] = {{"findNext", find.findNext(false)},
                  {"finish", find.finish(false)},
                  {"close", find.close()},
                  {"cancel", find.cancel(false)},
                  {"waitForCompletion", find.waitForCompletion(nullptr)},
                  {"setPriority", find.setPriority(3)}};
    for (const auto& c : closed) EXPECT_EQ(c.result, FS_ERR_NOT_OPEN) << c.name;
    // These two are checked apart because their answers without a listing are 0 and 2, not
    // FS_ERR_NOT_OPEN.
    EXPECT_EQ(find.getState(nullptr), 0);
    EXPECT_EQ(find.getPriority(), 2);

    ASSERT_EQ(find.findFirst("data:/*", 0, 2, false), 0);
    int error = 0;
    // The waiting findFirst has already completed, so the state is idle, the wait returns at once
    // and cancel finds nothing to do.
    EXPECT_EQ(find.getState(&error), FS_STATE_IDLE);
    int state = -1;
    EXPECT_EQ(find.waitForCompletion(&state), 0);
    EXPECT_EQ(state, FS_STATE_IDLE);
    EXPECT_EQ(find.setPriority(4), 0);
    EXPECT_EQ(find.getPriority(), 4);
    EXPECT_EQ(find.cancel(false), FS_ERR_NOTHING_TO_CANCEL);
}

TEST_F(FileFindTest, DestructorClosesAnOpenListing) {
    makeFile("x.bin", 5);
    // Each round leaves its listing open at the end of the scope. If the destructor did not
    // release it, the five handles would be used up and the sixth round would fail.
    for (int i = 0; i < 8; ++i) {  // more than the five handles of the configuration
        CFileFind find;
        ASSERT_EQ(find.findFirst("data:/*", 0, 2, false), 0) << i;
    }
}

using FileFindNoFileSystemTest = SystemFixture;

TEST_F(FileFindNoFileSystemTest, AnswersNotInitialised) {
    CFileFind find;
    // The missing file system is noticed before any handle or entry is set, so both stay empty.
    EXPECT_EQ(find.findFirst("data:/*", 0, 2, false), FS_ERR_NOT_INITIALISED);
    EXPECT_EQ(find.getHandle(), 0u);
    EXPECT_EQ(find.getEntry(), nullptr);
}

}  // namespace
}  // namespace mgfx
