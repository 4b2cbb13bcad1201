// Host folders with non-ASCII names: UTF-8 on the host, code page 932 in every native path.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/win32_files_test_support.h"
#include "testing/scoped_env.h"

namespace win32 {
namespace {

// Japanese names in both codes (the code page 932 bytes as written by hand).
struct HostNamePair {
    const char* host;
    const char* native;
};
constexpr HostNamePair kDocumentsName{"ドキュメント",
                                      "\x83\x68\x83\x4C\x83\x85\x83\x81\x83\x93\x83\x67"};
constexpr HostNamePair kInstallName{"ゲーム", "\x83\x51\x81\x5B\x83\x80"};
constexpr HostNamePair kTrailName{"ソ表", "\x83\x5C\x95\x5C"};  // both trail bytes are '\'
// Characters code page 932 cannot hold: an emoji and a title-case digraph.
constexpr const char* kOutsideNames[] = {"\xF0\x9F\x98\x80", "\xC7\x85"};

// The current directory and one environment variable, restored at the end of the scope.
class HostNamesScope {
public:
    explicit HostNamesScope(const char* variable) : variable_(variable) {}
    ~HostNamesScope() { std::filesystem::current_path(oldDirectory_); }
    HostNamesScope(const HostNamesScope&) = delete;
    HostNamesScope& operator=(const HostNamesScope&) = delete;

private:
    z64test::ScopedEnv variable_;
    std::filesystem::path oldDirectory_ = std::filesystem::current_path();
};

std::string documentsFolder() {
    char path[MAX_PATH] = "untouched";
    if (SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path) != 0) {
        return "<failed>";
    }
    return path;
}

std::string currentDirectory() {
    char buffer[1024];
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
    if (length == 0 || length >= sizeof buffer)
        return "<failed " + std::to_string(GetLastError()) + ">";
    return std::string(buffer, length);
}

bool writeNative(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                              nullptr) != FALSE &&
                    written == bytes.size();
    return CloseHandle(file) != FALSE && ok;
}

std::string readNative(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing " + std::to_string(GetLastError()) + ">";
    char bytes[64];
    DWORD read = 0;
    const BOOL ok = ReadFile(file, bytes, sizeof bytes, &read, nullptr);
    CloseHandle(file);
    return ok ? std::string(bytes, read) : "<unread>";
}

// The names FindFirstFileA/FindNextFileA deliver for a pattern, in order.
std::vector<std::string> listNative(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data{};
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.emplace_back(data.cFileName);
    while (FindNextFileA(find, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    FindClose(find);
    return names;
}

using HostNames = FilesTest;

TEST_F(HostNames, JapaneseDocumentsAndInstallFoldersWorkInNativeForm) {
    const std::string documentsHost = host(kDocumentsName.host);
    const std::string installHost = host(kInstallName.host);
    std::filesystem::create_directories(documentsHost);
    std::filesystem::create_directories(installHost + "/Data");
    HostNamesScope scope("XDG_DOCUMENTS_DIR");
    ::setenv("XDG_DOCUMENTS_DIR", documentsHost.c_str(), 1);
    std::filesystem::current_path(installHost);

    const std::string documents = documentsFolder();
    EXPECT_EQ(documents, native(kDocumentsName.native));
    const std::string install = currentDirectory();
    EXPECT_EQ(install, native(kInstallName.native));
    char full[1024];
    ASSERT_NE(FullPath(full, "Data\\..\\save.bin", sizeof full), nullptr);
    EXPECT_EQ(std::string(full), install + "\\save.bin");

    // A save folder created and written under the documents folder, read back.
    const std::string saves = documents + "\\Harbeck";
    ASSERT_TRUE(CreateDirectoryA(saves.c_str(), nullptr));
    ASSERT_TRUE(writeNative(saves + "\\save.bin", "slot"));
    EXPECT_EQ(readHost(std::string(kDocumentsName.host) + "/Harbeck/save.bin"), "slot");
    EXPECT_EQ(readNative(saves + "\\SAVE.BIN"), "slot");
    EXPECT_EQ(GetFileAttributesA(saves.c_str()), FILE_ATTRIBUTE_DIRECTORY);

    // Relative paths under the install folder, and the listing of the temporary folder.
    ASSERT_TRUE(writeNative("Data\\table.bin", "rows"));
    EXPECT_EQ(readHost(std::string(kInstallName.host) + "/Data/table.bin"), "rows");
    EXPECT_EQ(listNative(native("*")),
              (std::vector<std::string>{".", "..", kInstallName.native, kDocumentsName.native}));
}

TEST_F(HostNames, TrailBytesOfConvertedNamesAreNeverSeparators) {
    const std::string folder = native(kTrailName.native);
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string file = folder + "\\" + kTrailName.native + "Data.bin";
    ASSERT_TRUE(writeNative(file, "trail"));
    const std::string hostFile = std::string(kTrailName.host) + "/" + kTrailName.host + "Data.bin";
    EXPECT_EQ(readHost(hostFile), "trail");

    // Found again through another case of the ASCII part, by listing and by moving.
    EXPECT_EQ(readNative(folder + "\\" + kTrailName.native + "DATA.BIN"), "trail");
    EXPECT_EQ(listNative(folder + "\\*.bin"),
              (std::vector<std::string>{std::string(kTrailName.native) + "Data.bin"}));
    EXPECT_EQ(listNative(folder + "\\" + kTrailName.native + "data.BIN"),
              (std::vector<std::string>{std::string(kTrailName.native) + "Data.bin"}));
    ASSERT_TRUE(MoveFileA(file.c_str(), (folder + "\\" + kTrailName.native + "DATA.bin").c_str()));
    EXPECT_TRUE(hostExists(std::string(kTrailName.host) + "/" + kTrailName.host + "DATA.bin"));
    EXPECT_FALSE(hostExists(hostFile));
    char hostPath[1024];
    ASSERT_TRUE(toHostPath((folder + "\\new.bin").c_str(), hostPath, sizeof hostPath));
    EXPECT_EQ(std::string(hostPath), host(std::string(kTrailName.host) + "/new.bin"));
    EXPECT_TRUE(DeleteFileA((folder + "\\" + kTrailName.native + "DATA.bin").c_str()));
    EXPECT_TRUE(RemoveDirectoryA(folder.c_str()));
    EXPECT_FALSE(hostExists(kTrailName.host));
}

TEST_F(HostNames, NamesOutsideCodePage932FailOnlyTheirOwnCalls) {
    for (const char* outside : kOutsideNames) {
        SCOPED_TRACE(outside);
        const std::string folderHost = host(std::string("x") + outside);
        std::filesystem::create_directories(folderHost);
        writeHost("plain.txt", "p");
        writeHost(std::string(outside) + ".txt", "o");
        HostNamesScope scope("XDG_DOCUMENTS_DIR");

        // Listings leave the name out; the rest of the folder is listed.
        EXPECT_EQ(listNative(native("*.txt")), (std::vector<std::string>{"plain.txt"}));

        // The documents folder cannot be named.
        ::setenv("XDG_DOCUMENTS_DIR", folderHost.c_str(), 1);
        EXPECT_EQ(documentsFolder(), "<failed>");

        // Inside such a folder the current directory cannot be named: relative paths fail with
        // ERROR_INVALID_NAME, absolute ones still work.
        std::filesystem::current_path(folderHost);
        EXPECT_EQ(currentDirectory(), "<failed " + std::to_string(ERROR_INVALID_NAME) + ">");
        char full[1024];
        errno = 0;
        EXPECT_EQ(FullPath(full, "a.txt", sizeof full), nullptr);
        EXPECT_EQ(errno, EILSEQ);
        ASSERT_NE(FullPath(full, native("a.txt").c_str(), sizeof full), nullptr);
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(CreateFileA("a.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
        WIN32_FIND_DATAA data{};
        EXPECT_EQ(FindFirstFileA("*", &data), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
        EXPECT_EQ(readNative(native("plain.txt")), "p");
    }
}

TEST_F(HostNames, NativeNamesThatAreNotCodePage932AreInvalid) {
    // A lead byte with a trail out of range, and a lead byte cut off by the end.
    for (const char* name : {"\x81\x20", "a\x81"}) {
        SCOPED_TRACE(name);
        const std::string path = native(name);
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
        EXPECT_FALSE(CreateDirectoryA(path.c_str(), nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
        EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    }
    EXPECT_TRUE(std::filesystem::is_empty(host()));
}

}  // namespace
}  // namespace win32
