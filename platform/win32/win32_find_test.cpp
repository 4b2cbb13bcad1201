// Finding files, attributes, and the folder, delete and move calls with their errors.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/win32/win32_files_test_support.h"

namespace win32 {
namespace {

// Every name the pattern finds, in order; empty with the last error when none.
std::vector<std::string> findAll(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data{};
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileA has already filled in the first entry, so the body runs before the first
    // FindNextFileA.
    do {
        names.push_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    // Tells the normal end of a listing from a failure midway. It has to come before the next
    // call, which sets the last error again.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_FALSE(FindNextFileA(find, &data));  // stays at the end
    EXPECT_TRUE(FindClose(find));
    return names;
}

class Finding : public FilesTest {
protected:
    void SetUp() override {
        // Must come first, since writeHost and host build on the folder made there.
        FilesTest::SetUp();
        writeHost("b.txt", "bb");
        writeHost("A.TXT", "a");
        writeHost("c.bin", "ccc");
        writeHost("noext", "");
        std::filesystem::create_directory(host("Sub"));
        writeHost("Sub/Deep.dat", "deep");
    }
};

using Names = std::vector<std::string>;

// The expected order is by byte value of the stored spelling, after the two dot entries: "A.TXT"
// (0x41) and "Sub" (0x53) come before "b.txt" (0x62).
TEST_F(Finding, PatternsSelectSortedNames) {
    struct Case {
        std::string pattern;
        Names names;
    } const cases[] = {
        {native("*"), {".", "..", "A.TXT", "Sub", "b.txt", "c.bin", "noext"}},
        {native("*.*"), {".", "..", "A.TXT", "Sub", "b.txt", "c.bin", "noext"}},
        {native("*.txt"), {"A.TXT", "b.txt"}},
        {native("?.BIN"), {"c.bin"}},
        {native("??.bin"), {}},
        {native("a.txt"), {"A.TXT"}},  // no wildcard: that one entry
        {native("SUB"), {"Sub"}},
        {native("sub\\*.DAT"), {"Deep.dat"}},  // the folder found without regard to case
        {native("sub/*"), {".", "..", "Deep.dat"}},
        {native("Sub\\..\\c*"), {"c.bin"}},
        {"Q:\\*", {"A.TXT", "Sub", "b.txt", "c.bin", "noext"}},  // a drive's root has no dots
        {"q:\\SUB\\d*", {"Deep.dat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(findAll(c.pattern), c.names);
        // An empty list alone could also come from a bad path; the code shows that the folder was
        // found and nothing in it matched.
        if (c.names.empty()) {
            EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
        }
    }
}

TEST_F(Finding, FailuresAndHandles) {
    // The error depends on which part of the path fails. A folder that is missing, or is really a
    // file, gives ERROR_PATH_NOT_FOUND, as does the unmapped drive R:. A wildcard in the folder
    // part gives ERROR_INVALID_NAME. A good folder with no match gives ERROR_FILE_NOT_FOUND, and
    // so does a path ending in a separator, which leaves no name to look for.
    struct Case {
        std::string pattern;
        DWORD error;
    } const cases[] = {
        {native("missing\\*"), ERROR_PATH_NOT_FOUND},
        {native("b.txt\\*"), ERROR_PATH_NOT_FOUND},
        {native("S*\\*"), ERROR_INVALID_NAME},
        {native("nothing*"), ERROR_FILE_NOT_FOUND},
        {native("Sub\\"), ERROR_FILE_NOT_FOUND},
        {"Z:\\", ERROR_FILE_NOT_FOUND},
        {"R:\\*", ERROR_PATH_NOT_FOUND},
    };
    WIN32_FIND_DATAA data{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FindFirstFileA(c.pattern.c_str(), &data), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }

    HANDLE find = FindFirstFileA(native("*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // A valid handle of another kind, to show that the find calls check what a handle refers to
    // and not just that it is open.
    HANDLE file =
        CreateFileA(native("b.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(FindClose(file));  // not a find handle
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindNextFileA(file, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Succeeds only if the refused FindClose above left the file handle open.
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_TRUE(CloseHandle(find));  // find handles are handles too
    // CloseHandle has already ended the search, so closing it a second time is refused.
    EXPECT_FALSE(FindClose(find));
}

TEST_F(Finding, EntriesCarryAttributesSizesAndTimes) {
    // 70,000 is above 65,535, so a size cut to 16 bits would show up as 4,464.
    const std::string big = std::string(70'000, 'z');
    writeHost("big.bin", big);
    // Mode 0444 has no write permission for anyone, which is what the read-only attribute
    // reflects. TearDown can still delete the file, since that depends on the folder's
    // permissions.
    ASSERT_EQ(::chmod(host("c.bin").c_str(), 0444), 0);
    // FILE_ATTRIBUTE_NORMAL stands alone: the read-only file and the folder do not carry it as
    // well. A folder's size is reported as 0, whatever the host says.
    struct Expect {
        const char* name;
        DWORD attributes;
        DWORD size;
    } const expected[] = {
        {"Sub", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"big.bin", FILE_ATTRIBUTE_NORMAL, 70'000},
        {"c.bin", FILE_ATTRIBUTE_READONLY, 3},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.name);
        WIN32_FIND_DATAA data{};
        // Without a wildcard the search yields the entry itself, so its data can be compared with
        // GetFileAttributesA for the same path.
        HANDLE find = FindFirstFileA(native(e.name).c_str(), &data);
        ASSERT_NE(find, INVALID_HANDLE_VALUE);
        EXPECT_EQ(data.dwFileAttributes, e.attributes);
        EXPECT_EQ(data.nFileSizeLow, e.size);
        EXPECT_EQ(data.nFileSizeHigh, 0u);
        EXPECT_EQ(GetFileAttributesA(native(e.name).c_str()), e.attributes);
        // The same last-write time as the open file reports.
        HANDLE file = CreateFileA(native(e.name).c_str(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        // Win32 opens a folder through CreateFileA only with FILE_FLAG_BACKUP_SEMANTICS, which is
        // not passed, so the times are compared for the two files only.
        if (e.attributes != FILE_ATTRIBUTE_DIRECTORY) {
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            FILETIME written{};
            EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
            EXPECT_EQ(written.dwLowDateTime, data.ftLastWriteTime.dwLowDateTime);
            EXPECT_EQ(written.dwHighDateTime, data.ftLastWriteTime.dwHighDateTime);
            EXPECT_TRUE(CloseHandle(file));
        }
        EXPECT_TRUE(FindClose(find));
    }
}

using Folders = FilesTest;

TEST_F(Folders, AttributesOfPaths) {
    writeHost("f.txt", "x");
    // A missing last name gives ERROR_FILE_NOT_FOUND; a missing folder before it, or a file used
    // as a folder, gives ERROR_PATH_NOT_FOUND. Drive roots count as folders, with or without the
    // backslash.
    struct Case {
        std::string path;
        DWORD attributes;
        DWORD error;
    } const cases[] = {
        {"Z:\\", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"Q:", FILE_ATTRIBUTE_DIRECTORY, 0},
        {native(), FILE_ATTRIBUTE_DIRECTORY, 0},
        {native("F.TXT"), FILE_ATTRIBUTE_NORMAL, 0},
        {native("missing"), INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {native("missing\\f.txt"), INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {native("f.txt\\x"), INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"P:\\", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The rows that succeed expect 0 afterwards, so they also check that a successful call
        // leaves the last error alone.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(GetFileAttributesA(c.path.c_str()), c.attributes);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST_F(Folders, CreateAndRemoveDirectories) {
    writeHost("f.txt", "x");
    EXPECT_TRUE(CreateDirectoryA(native("New").c_str(), nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(host("New")));
    EXPECT_TRUE(CreateDirectoryA(native("NEW\\Inner\\").c_str(), nullptr));  // trailing '\'
    EXPECT_TRUE(std::filesystem::is_directory(host("New/Inner")));
    EXPECT_TRUE(CreateDirectoryA("Q:\\new\\Other", nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(host("New/Other")));

    // Used by both tables below: a path and the error its refusal must set.
    struct Failure {
        std::string path;
        DWORD error;
    };
    // A name is taken whether a folder or a file holds it, and in any case: "new" collides with
    // "New".
    const Failure createFailures[] = {
        {native("new"), ERROR_ALREADY_EXISTS},        {native("f.txt"), ERROR_ALREADY_EXISTS},
        {native("missing\\x"), ERROR_PATH_NOT_FOUND}, {native("f.txt\\x"), ERROR_PATH_NOT_FOUND},
        {native("a?"), ERROR_INVALID_NAME},           {"P:\\x", ERROR_PATH_NOT_FOUND},
    };
    for (const Failure& f : createFailures) {
        SCOPED_TRACE(f.path);
        EXPECT_FALSE(CreateDirectoryA(f.path.c_str(), nullptr));
        EXPECT_EQ(GetLastError(), f.error);
    }
    // "New" still holds "Inner" and "Other" at this point, which is why it cannot be removed yet.
    // A file is refused with ERROR_DIRECTORY, not reported as missing.
    const Failure removeFailures[] = {
        {native("New"), ERROR_DIR_NOT_EMPTY},
        {native("f.txt"), ERROR_DIRECTORY},
        {native("missing"), ERROR_FILE_NOT_FOUND},
        {native("missing\\x"), ERROR_PATH_NOT_FOUND},
    };
    for (const Failure& f : removeFailures) {
        SCOPED_TRACE(f.path);
        EXPECT_FALSE(RemoveDirectoryA(f.path.c_str()));
        EXPECT_EQ(GetLastError(), f.error);
    }
    // The two inner folders have to go before "New" can. The paths also vary case, slashes and a
    // trailing separator, none of which may matter.
    EXPECT_TRUE(RemoveDirectoryA(native("new\\INNER").c_str()));
    EXPECT_TRUE(RemoveDirectoryA("q:/New/other/"));
    EXPECT_TRUE(RemoveDirectoryA(native("New").c_str()));
    EXPECT_FALSE(hostExists("New"));
}

TEST_F(Folders, DeleteFiles) {
    writeHost("Gone.txt", "x");
    std::filesystem::create_directory(host("dir"));
    EXPECT_TRUE(DeleteFileA(native("gone.TXT").c_str()));
    EXPECT_FALSE(hostExists("Gone.txt"));
    // The same name again, now that the file is gone: the folder exists, so only the file is
    // reported missing.
    EXPECT_FALSE(DeleteFileA(native("gone.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(DeleteFileA(native("none\\gone.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // A folder is not deleted by this call even when it is empty, as "dir" is.
    EXPECT_FALSE(DeleteFileA(native("dir").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(hostExists("dir"));
}

TEST_F(Folders, MoveNeverReplaces) {
    writeHost("a.txt", "A");
    writeHost("b.txt", "B");
    std::filesystem::create_directory(host("dir"));
    EXPECT_FALSE(MoveFileA(native("a.txt").c_str(), native("b.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // On a host that tells case apart, "B.TXT" is a free name and a plain rename would succeed,
    // leaving two files that differ only in case. The destination must therefore be looked up
    // without regard to case.
    EXPECT_FALSE(MoveFileA(native("a.txt").c_str(), native("B.TXT").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Neither refused move may have touched the source or the destination.
    EXPECT_EQ(readHost("a.txt"), "A");
    EXPECT_EQ(readHost("b.txt"), "B");

    // A missing source is a file error, while a missing destination folder is a path error.
    EXPECT_FALSE(MoveFileA(native("none.txt").c_str(), native("c.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(MoveFileA(native("a.txt").c_str(), native("none\\c.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    // Into another folder (found without regard to case), and across drive spellings.
    EXPECT_TRUE(MoveFileA(native("A.TXT").c_str(), native("DIR\\moved.txt").c_str()));
    EXPECT_EQ(readHost("dir/moved.txt"), "A");
    EXPECT_FALSE(hostExists("a.txt"));
    // Q: and Z: lead to the same host folder here, so this moves the file back up one level.
    EXPECT_TRUE(MoveFileA("Q:\\dir\\moved.txt", native("back.txt").c_str()));
    EXPECT_EQ(readHost("back.txt"), "A");
    // Another case of its own name renames the file.
    EXPECT_TRUE(MoveFileA(native("back.txt").c_str(), native("BACK.TXT").c_str()));
    // The destination matched an existing entry here too, but that entry is the source itself, so
    // the refusal seen for "B.TXT" does not apply.
    EXPECT_TRUE(hostExists("BACK.TXT"));
    EXPECT_FALSE(hostExists("back.txt"));
    // Folders move too.
    EXPECT_TRUE(MoveFileA(native("dir").c_str(), native("Folder").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(host("Folder")));
}

}  // namespace
}  // namespace win32
