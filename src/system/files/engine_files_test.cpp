// Path aliases, the root prefix, the existence test and the provider hook.
#include "system/files/engine_files.h"

#include <string>

#include "system/files/files_test_support.h"

namespace vantor::files_test {
namespace {

using EngineFiles = EngineFilesTest;

TEST_F(EngineFiles, SevenAliasesResolveFromTheCurrentAndDocumentsFolders) {
    const std::string resources = root + "\\Data\\Win32";
    std::string documents = "Z:" + (folder / "docs").string();
    for (char& c : documents) c = c == '/' ? '\\' : c;
    const struct {
        const char* alias;
        std::string directory;
    } cases[] = {
        {"ROOT:", root},
        {"RES:", resources},
        {"DISC:", resources},
        {"DLC:", root + "\\DLC\\"},
        {"ROOTDLC:", root},
        {"RESDLC:", resources},
        {"SAVEDATA:", documents + "\\Harbeck\\Z64"},
    };
    // The directory must match as text, so the backslash at the end of the "DLC:" entry counts
    // too.
    for (const auto& c : cases) EXPECT_EQ(resolvePathAlias(c.alias), c.directory) << c.alias;

    // Each alias is mounted: files under it are found through it.
    writeHost("top.bin", bytesOf("t"));
    writeHost("Data/Win32/res.bin", bytesOf("r"));
    writeHost("DLC/extra.bin", bytesOf("d"));
    writeHost("docs/Harbeck/Z64/save.bin", bytesOf("s"));
    for (const char* path : {"ROOT:top.bin", "ROOTDLC:top.bin", "RES:res.bin", "DISC:res.bin",
                             "RESDLC:res.bin", "DLC:extra.bin", "SAVEDATA:save.bin"}) {
        EXPECT_TRUE(fileExists(path)) << path;
    }
    // "RES:" starts at Data\Win32 below the root, so a file in the root itself is not reachable
    // through it.
    EXPECT_FALSE(fileExists("RES:top.bin"));
    EXPECT_FALSE(fileExists("ROOT:absent.bin"));

    EXPECT_EQ(resolvePathAlias("NEVER:"), "");
    EXPECT_EQ(findAliasForDirectory(root.c_str()), "ROOT:");  // before "ROOTDLC:" in the table
    EXPECT_EQ(findAliasForDirectory((root + "\\DLC\\").c_str()), "DLC:");
    // The search compares the recorded text, not the folder it names: without its last backslash
    // the same folder finds no alias.
    EXPECT_EQ(findAliasForDirectory((root + "\\DLC").c_str()), "");
}

TEST_F(EngineFiles, RemountMovesAnAliasToAnotherFolder) {
    writeHost("DLC/extra.bin", bytesOf("d"));
    // The file lies in DLC, one level below where "ROOTDLC:" points until the remount.
    EXPECT_FALSE(fileExists("ROOTDLC:extra.bin"));
    remountPathAlias((root + "\\DLC").c_str(), "ROOTDLC:");
    EXPECT_EQ(resolvePathAlias("ROOTDLC:"), root + "\\DLC");
    EXPECT_TRUE(fileExists("ROOTDLC:extra.bin"));

    char native[512];
    ASSERT_TRUE(toNativePath("ROOTDLC:extra.bin", native, sizeof native));
    EXPECT_EQ(std::string(native), root + "\\DLC\\extra.bin");
    // "\DLC\extra.bin" alone takes 14 characters, so 8 bytes cannot hold the path and the call
    // must fail instead of cutting it.
    EXPECT_FALSE(toNativePath("ROOTDLC:extra.bin", native, 8));
}

TEST(EnginePaths, RootPrefixGoesBeforeNamesWithoutAColon) {
    // The longest name that still fits: 5 bytes of "ROOT:", 506 of name and the terminator make
    // exactly 512. One more letter makes 513 and the answer is empty.
    const std::string fits(506, 'a');
    const struct {
        std::string path, expected;
    } cases[] = {
        {"a.txt", "ROOT:a.txt"},
        {"Data/b.bin", "ROOT:Data/b.bin"},
        {"RES:a.txt", "RES:a.txt"},
        {"dir/na:me", "dir/na:me"},  // any colon keeps the path as it is
        {fits, "ROOT:" + fits},
        {fits + "a", ""},  // would not fit in 512 bytes with the prefix
        {"", "ROOT:"},
    };
    for (const auto& c : cases) EXPECT_EQ(withRootPrefix(c.path.c_str()), c.expected) << c.path;
    // Null gives the empty text, unlike the empty name in the table, which gives the bare prefix.
    EXPECT_EQ(withRootPrefix(nullptr), "");
}

TEST(EngineFilesProvider, NullRestoresTheDummy) {
    IVNFileDLC* dummy = getFileDLCProvider();
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->count(), 0);
    EXPECT_EQ(dummy->count(3), 0);
    EXPECT_FALSE(dummy->has(1) || dummy->isInstalled(1) || dummy->has(1, 2) ||
                 dummy->isInstalled(1, 2));
    // The layer keeps only the pointer to this local, so the null call below has to come before
    // the test ends.
    VNFileDummyDLC other;
    setFileDLCProvider(&other);
    EXPECT_EQ(getFileDLCProvider(), &other);
    setFileDLCProvider(nullptr);
    EXPECT_EQ(getFileDLCProvider(), dummy);
}

TEST(EngineFilesLifeCycle, StartNeedsAFileSystem) {
    // This test runs without the fixture, so there is no graphics system and initFileSystem
    // returns before it creates the pack slots.
    ASSERT_EQ(mgfx::getSystem(), nullptr);
    EXPECT_FALSE(initFileSystem(nullptr));
    EXPECT_FALSE(hasPackFiles());
}

}  // namespace
}  // namespace vantor::files_test
