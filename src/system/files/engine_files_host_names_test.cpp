// The aliases over install and documents folders with Japanese names on the host.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "system/files/engine_files.h"
#include "system/files/files_test_support.h"

namespace vantor::files_test {
namespace {

using EngineFilesHostNames = EngineFilesTest;

std::string hostBytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
}

TEST_F(EngineFilesHostNames, SaveDataAndRootWorkUnderJapaneseFolders) {
    // "ソフト表" holds two 0x5C trail bytes in code page 932; "ドキュメント" is the documents
    // folder of a Japanese desktop.
    const std::filesystem::path install = folder / "ソフト表";
    const std::filesystem::path documents = folder / "ドキュメント";
    const std::string installNative = "\x83\x5C\x83\x74\x83\x67\x95\x5C";
    const std::string documentsNative = "\x83\x68\x83\x4C\x83\x85\x83\x81\x83\x93\x83\x67";
    std::filesystem::create_directories(install / "Data" / "Win32");
    std::filesystem::create_directories(documents);
    for (const char* alias :
         {"ROOT:", "RES:", "DISC:", "DLC:", "ROOTDLC:", "RESDLC:", "SAVEDATA:"}) {
        fs->unmount(alias);
    }
    ASSERT_EQ(::chdir(install.c_str()), 0);  // the fixture restores the directory
    ::setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    setupPathAliases();

    std::string base = "Z:" + folder.string();
    for (char& c : base) c = c == '/' ? '\\' : c;
    EXPECT_EQ(resolvePathAlias("ROOT:"), base + "\\" + installNative);
    EXPECT_EQ(resolvePathAlias("SAVEDATA:"), base + "\\" + documentsNative + "\\Harbeck\\Z64");

    writeHost("ソフト表/Data/Win32/res.bin", bytesOf("r"));
    EXPECT_TRUE(fileExists("RES:res.bin"));
    EXPECT_FALSE(fileExists("SAVEDATA:save.bin"));

    // A first save creates its folders and file under the documents folder.
    ASSERT_EQ(fs->createDirectories("SAVEDATA:save.bin"), mgfx::FS_OK);
    mgfx::FileHandle handle = 0;
    ASSERT_EQ(fs->open("SAVEDATA:save.bin", mgfx::FS_OPEN_WRITE | mgfx::FS_OPEN_CREATE, 2, &handle,
                       0, false),
              mgfx::FS_OK);
    std::uint64_t written = 0;
    EXPECT_EQ(fs->write(handle, "slot", 4, &written, false), mgfx::FS_OK);
    EXPECT_EQ(fs->close(&handle, false), mgfx::FS_OK);
    EXPECT_EQ(hostBytesOf(documents / "Harbeck" / "Z64" / "save.bin"), "slot");
    EXPECT_TRUE(fileExists("SAVEDATA:save.bin"));
}

}  // namespace
}  // namespace vantor::files_test
