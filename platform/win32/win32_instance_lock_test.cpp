// Named mutexes: the same name twice in one process, a lock held by another process, release
// on close and on exit, the runtime folder, and the security descriptor calls.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win32/win32.h"

namespace win32 {
namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        folder_ =
            std::filesystem::temp_directory_path() /
            ("z64-lock-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)));
        std::filesystem::remove_all(folder_);
        ASSERT_TRUE(std::filesystem::create_directories(folder_));
        setInstanceLockFolder(folder_.c_str());
    }
    void TearDown() override {
        setInstanceLockFolder(nullptr);
        std::filesystem::remove_all(folder_);
    }
    std::string lockFile(const std::string& fileName) const {
        return (folder_ / fileName).string();
    }

    // A child process that tries the lock file: exit code 0 when it got the lock, 1 when
    // another process holds it, 2 on any other failure. Only system calls run in the child.
    static int childTries(const std::string& path) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0) ::_exit(2);
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::_exit(0);
            ::_exit(errno == EWOULDBLOCK ? 1 : 2);
        }
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    std::filesystem::path folder_;
};

TEST_F(InstanceLockTest, SecondMutexOfANameInOneProcessExists) {
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE));
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, TRUE};

    SetLastError(ERROR_FILE_NOT_FOUND);
    HANDLE first = CreateMutexA(&attributes, FALSE, "Z64Steam");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE second = CreateMutexA(nullptr, FALSE, "Z64Steam");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);

    struct stat info {};
    ASSERT_EQ(::stat(lockFile("Z64Steam.lock").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(childTries(lockFile("Z64Steam.lock")), 1);

    // The lock stays until the last handle goes.
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_EQ(childTries(lockFile("Z64Steam.lock")), 1);
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_FALSE(CloseHandle(second));
    EXPECT_EQ(childTries(lockFile("Z64Steam.lock")), 0);

    HANDLE again = CreateMutexA(nullptr, TRUE, "Z64Steam");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(CloseHandle(again));
}

TEST_F(InstanceLockTest, LockHeldByAnotherProcessUntilItExits) {
    const std::string path = lockFile("Z64Steam.lock");
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
        const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1) ::_exit(2);
        char byte;
        while (::read(release[0], &byte, 1) > 0) {
        }
        ::_exit(0);  // the lock goes with the process
    }
    ::close(ready[1]);
    ::close(release[0]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');

    HANDLE refused = CreateMutexA(nullptr, FALSE, "Z64Steam");
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CloseHandle(refused));

    ::close(release[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(ready[0]);

    HANDLE mine = CreateMutexA(nullptr, FALSE, "Z64Steam");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(childTries(path), 1);
    CloseHandle(mine);
}

TEST_F(InstanceLockTest, NamesKindsAndUnusableFolders) {
    // Unusual bytes of a name are escaped in the file name.
    HANDLE odd = CreateMutexA(nullptr, FALSE, "Local\\a b/c");
    ASSERT_NE(odd, nullptr);
    EXPECT_TRUE(std::filesystem::exists(lockFile("Local%5Ca%20b%2Fc.lock")));
    CloseHandle(odd);

    // Unnamed mutexes are independent.
    HANDLE a = CreateMutexA(nullptr, FALSE, nullptr);
    HANDLE b = CreateMutexA(nullptr, FALSE, "");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(a);
    CloseHandle(b);

    // The name of an event is not a mutex.
    HANDLE event = CreateEventA(TRUE, FALSE, "Z64Shared");
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, "Z64Shared"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(event);

    EXPECT_EQ(CreateMutexA(nullptr, FALSE, std::string(MAX_PATH + 1, 'x').c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);

    // Without a usable folder the name still works inside the process.
    setInstanceLockFolder((folder_ / "missing").c_str());
    HANDLE local = CreateMutexA(nullptr, FALSE, "Z64Steam");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE again = CreateMutexA(nullptr, FALSE, "Z64Steam");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(again);
    CloseHandle(local);

    EXPECT_FALSE(InitializeSecurityDescriptor(nullptr, SECURITY_DESCRIPTOR_REVISION));
    SECURITY_DESCRIPTOR descriptor;
    EXPECT_FALSE(InitializeSecurityDescriptor(&descriptor, 2));
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_REVISION);
}

TEST_F(InstanceLockTest, RuntimeFolderComesFromTheEnvironment) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedValue = saved != nullptr ? saved : "";
    setInstanceLockFolder(nullptr);

    ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    HANDLE runtime = CreateMutexA(nullptr, FALSE, "Z64LockTestRuntime");
    ASSERT_NE(runtime, nullptr);
    EXPECT_TRUE(std::filesystem::exists(lockFile("Z64LockTestRuntime.lock")));
    CloseHandle(runtime);

    // Without it: a private folder of our own under /tmp.
    ::unsetenv("XDG_RUNTIME_DIR");
    const std::string name = "Z64LockTest" + std::to_string(::getpid());
    HANDLE fallback = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(fallback, nullptr);
    const std::string tmpFolder = "/tmp/z64-" + std::to_string(::geteuid());
    struct stat info {};
    ASSERT_EQ(::lstat(tmpFolder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_TRUE(std::filesystem::exists(tmpFolder + "/" + name + ".lock"));
    CloseHandle(fallback);
    std::filesystem::remove(tmpFolder + "/" + name + ".lock");

    if (saved != nullptr) ::setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
}

}  // namespace
}  // namespace win32
