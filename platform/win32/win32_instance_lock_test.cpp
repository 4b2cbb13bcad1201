// Named mutexes: the same name twice in one process, a lock held by another process, release
// on close and on exit, the runtime folder and its fallback, and the security descriptor calls.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/win32.h"
#include "testing/scoped_env.h"

namespace win32 {
namespace {

// Creates named mutexes with CreateMutexA and checks the lock file behind them from outside, by
// having forked children try flock on the same path. The fixture gives each test its own folder,
// points the lock at it and collects debug output in g_debugText through captureDebug. Tests of
// the folder choice clear that setting first, then steer the lock through XDG_RUNTIME_DIR and
// TMPDIR. ChildHolder plays a second copy that keeps the lock, while childTries makes one attempt
// and reports the result. TearDown resets the hook and the folder setting, because both are
// process-wide.
std::string g_debugText;
void captureDebug(const char* text) { g_debugText += text; }

// A child process that holds the lock file until released or destroyed.
class ChildHolder {
public:
    explicit ChildHolder(const std::string& path) {
        int ready[2], release[2];
        if (::pipe(ready) != 0) return;
        if (::pipe(release) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
            const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            if (::write(ready[1], &ok, 1) != 1) ::_exit(2);
            char byte;
            // Blocks until read answers 0 at end of file, which needs each write end closed. The
            // child closed its own copy of release[1] above for that; with it open, the wait would
            // never end.
            while (::read(release[0], &byte, 1) > 0) {
            }
            ::_exit(0);  // the lock goes with the process
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char ok = 0;
        // The parent has closed its copy of the write end, so a child that dies before writing
        // gives end of file here instead of an endless wait. After a failed fork the read is
        // skipped.
        m_holding = m_pid > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 'y';
        ::close(ready[0]);
    }
    ~ChildHolder() { release(); }
    bool holding() const { return m_holding; }
    // Closing the pipe must come before waitpid, since the child exits on that end of file. On
    // return the child is reaped and its lock gone, so the caller can take the lock without
    // polling. Both members go back to -1, so the destructor's second call does nothing.
    void release() {
        if (m_release >= 0) ::close(m_release);
        m_release = -1;
        int status = 0;
        if (m_pid > 0) ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_holding = false;
};

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        folder_ =
            std::filesystem::temp_directory_path() /
            ("z64-lock-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)));
        // create_directories answers false for a folder that already exists, so leftovers of an
        // earlier process with the same id have to go first.
        std::filesystem::remove_all(folder_);
        ASSERT_TRUE(std::filesystem::create_directories(folder_));
        setInstanceLockFolder(folder_.c_str());
        g_debugText.clear();
        setDebugOutputHook(&captureDebug);
    }
    void TearDown() override {
        setDebugOutputHook(nullptr);
        setInstanceLockFolder(nullptr);
        std::error_code ignored;
        std::filesystem::permissions(folder_ / "readonly", std::filesystem::perms::owner_all,
                                     ignored);
        std::filesystem::remove_all(folder_);
    }

    // A fresh folder under ours as the system temporary folder; answers the fallback folder
    // that the lock uses in it.
    std::string useTempFolder(const std::string& name) {
        // The fallback folder itself is not created, so a test can see whether the lock makes it
        // or can put something else in its place. For name tmp and effective user 1000 the answer
        // is tmp/z64-1000 under folder_.
        const std::filesystem::path temp = folder_ / name;
        std::filesystem::create_directories(temp);
        tmpdir_.set(temp.string());
        return (temp / ("z64-" + std::to_string(::geteuid()))).string();
    }
    std::string lockFile(const std::string& fileName) const {
        return (folder_ / fileName).string();
    }

    // A child process that tries the lock file: exit code 0 when it got the lock, 1 when
    // another process holds it, 2 on any other failure. Only system calls run in the child.
    static int childTries(const std::string& path) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // flock belongs to the open file description. A fresh open therefore competes with a
            // lock the test process holds, even though fork copied that descriptor too. O_CREAT
            // lets the try succeed when no lock file exists yet.
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0) ::_exit(2);
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::_exit(0);
            ::_exit(errno == EWOULDBLOCK ? 1 : 2);
        }
        int status = 0;
        // -1 stands apart from the child's three codes: the fork or the wait failed, or a signal
        // ended the child.
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    std::filesystem::path folder_;
    z64test::ScopedEnv tmpdir_{"TMPDIR"};
    z64test::ScopedEnv runtime_{"XDG_RUNTIME_DIR"};
};

TEST_F(InstanceLockTest, SecondMutexOfANameInOneProcessExists) {
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE));
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, TRUE};

    // A stale error is planted so that the check below proves CreateMutexA itself sets
    // ERROR_SUCCESS for a fresh name.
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

    // Success here needs both the name in this process and the lock on the file to be gone.
    HANDLE again = CreateMutexA(nullptr, TRUE, "Z64Steam");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(CloseHandle(again));
}

TEST_F(InstanceLockTest, LockHeldByAnotherProcessUntilItExits) {
    const std::string path = lockFile("Z64Steam.lock");
    ChildHolder other(path);
    ASSERT_TRUE(other.holding());

    // The caller still gets a valid handle; the last error is what tells that another copy holds
    // the lock.
    HANDLE refused = CreateMutexA(nullptr, FALSE, "Z64Steam");
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CloseHandle(refused));

    // Returns after the child is reaped, so the next call cannot race with its exit.
    other.release();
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
    // An escape is a percent sign and two uppercase hex digits: the backslash gives %5C, the space
    // %20 and the slash %2F. An unescaped slash would turn the rest of the name into a file inside
    // a subfolder.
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
    // Events and mutexes share one set of names, so a name taken by the other kind fails outright
    // instead of giving ERROR_ALREADY_EXISTS.
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, "Z64Shared"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(event);

    EXPECT_EQ(CreateMutexA(nullptr, FALSE, std::string(MAX_PATH + 1, 'x').c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);

    // Without a usable folder nothing would stop a second copy: the mutex is refused, every
    // time, and the debug output says why.
    setInstanceLockFolder((folder_ / "missing").c_str());
    // The second attempt shows that a refusal leaves no trace of the name; a leftover entry would
    // turn the result into ERROR_ALREADY_EXISTS.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(CreateMutexA(nullptr, FALSE, "Z64Steam"), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    EXPECT_NE(g_debugText.find("missing/Z64Steam.lock cannot be opened"), std::string::npos)
        << g_debugText;

    EXPECT_FALSE(InitializeSecurityDescriptor(nullptr, SECURITY_DESCRIPTOR_REVISION));
    SECURITY_DESCRIPTOR descriptor;
    EXPECT_FALSE(InitializeSecurityDescriptor(&descriptor, 2));
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_REVISION);
}

TEST_F(InstanceLockTest, RuntimeFolderComesFromTheEnvironment) {
    // Clears the folder from SetUp so that the environment decides.
    setInstanceLockFolder(nullptr);
    const std::string fallback = useTempFolder("tmp");

    runtime_.set(folder_.string());
    HANDLE runtime = CreateMutexA(nullptr, FALSE, "Z64LockTestRuntime");
    ASSERT_NE(runtime, nullptr);
    EXPECT_TRUE(std::filesystem::exists(lockFile("Z64LockTestRuntime.lock")));
    EXPECT_FALSE(std::filesystem::exists(fallback));
    CloseHandle(runtime);

    // Without it: a private folder of our own under the temporary folder, without a word.
    runtime_.unset();
    HANDLE fallbackLock = CreateMutexA(nullptr, FALSE, "Z64LockTest");
    ASSERT_NE(fallbackLock, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    struct stat info {};
    // lstat does not follow links, so a link to a suitable folder would fail the check below.
    ASSERT_EQ(::lstat(fallback.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_TRUE(std::filesystem::exists(fallback + "/Z64LockTest.lock"));
    EXPECT_EQ(g_debugText, "");
    CloseHandle(fallbackLock);
}

TEST_F(InstanceLockTest, UnusableRuntimeFolderFallsBackToAPrivateTempFolder) {
    setInstanceLockFolder(nullptr);
    const bool root = ::geteuid() == 0;
    std::filesystem::create_directories(folder_ / "other");
    std::filesystem::create_directories(folder_ / "readonly");
    ASSERT_EQ(::chmod((folder_ / "readonly").c_str(), 0500), 0);
    { std::ofstream(folder_ / "file") << "x"; }
    struct Case {
        std::string runtime;
        const char* fault;
        bool runs = true;
    };
    // For a plain user / is usually neither owned nor writable, so its expected text also fixes
    // that ownership is judged before write access. The read-only case is skipped for root, whom
    // permission bits do not stop.
    std::vector<Case> cases = {
        {(folder_ / "missing").string(), "missing"},
        {(folder_ / "file").string(), "not a folder"},
        {"relative/run", "not an absolute path"},
        // Root enters any folder: only the owner check can be shown then, by a folder given away.
        {(folder_ / "readonly").string(), "not writable", !root},
        {root ? (folder_ / "other").string() : std::string("/"), "not owned by this user"},
    };
    if (root) {
        ASSERT_EQ(::chown((folder_ / "other").c_str(), 65534, 65534), 0);
    }

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        if (!c.runs) continue;
        SCOPED_TRACE(c.runtime);
        // A new temporary folder for each case makes the lock create its fallback again.
        const std::string fallback = useTempFolder("tmp" + std::to_string(i));
        runtime_.set(c.runtime);
        g_debugText.clear();

        HANDLE first = CreateMutexA(nullptr, FALSE, "Z64Steam");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        // Equality, not a search: exactly one line is written. Case 2 reports that XDG_RUNTIME_DIR
        // (relative/run) is not an absolute path and names the fallback under tmp2.
        EXPECT_EQ(g_debugText, "Instance lock: XDG_RUNTIME_DIR (" + c.runtime + ") is " + c.fault +
                                   "; lock files go to " + fallback + "\n");
        struct stat info {};
        ASSERT_EQ(::lstat(fallback.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, ::geteuid());
        // Another process cannot take the lock while we hold it, and can once we let go.
        EXPECT_EQ(childTries(fallback + "/Z64Steam.lock"), 1);
        CloseHandle(first);
        EXPECT_EQ(childTries(fallback + "/Z64Steam.lock"), 0);
    }

    // A copy that holds the fallback lock keeps a second copy out.
    const std::string fallback = useTempFolder("held");
    runtime_.set((folder_ / "missing").string());
    // ChildHolder's open creates the file but not its folder, so the folder is made here, with the
    // mode 0700 that the lock accepts.
    ASSERT_EQ(::mkdir(fallback.c_str(), 0700), 0);
    ChildHolder other(fallback + "/Z64Steam.lock");
    ASSERT_TRUE(other.holding());
    HANDLE second = CreateMutexA(nullptr, FALSE, "Z64Steam");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(second);
    other.release();
    HANDLE mine = CreateMutexA(nullptr, FALSE, "Z64Steam");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(mine);
}

TEST_F(InstanceLockTest, UnsafeFallbackFolderIsRefused) {
    setInstanceLockFolder(nullptr);
    const bool root = ::geteuid() == 0;
    std::filesystem::create_directories(folder_ / "elsewhere");
    // The target would pass by itself, so the link case can fail only for being a link.
    ASSERT_EQ(::chmod((folder_ / "elsewhere").c_str(), 0700), 0);
    struct Case {
        const char* label;
        std::function<void(const std::string&)> make;  // makes the fallback folder's path
        const char* fault;
        bool runs = true;
    };
    const auto folderOfMode = [](mode_t mode) {
        return [mode](const std::string& path) {
            // The umask cuts the mode given to mkdir, and 022 would turn 0770 into 0750; chmod
            // then sets the exact bits. A failed ASSERT leaves just this lambda, and the lstat
            // after make catches a missing folder.
            ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
            ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        };
    };
    const std::vector<Case> cases = {
        {"readable by all", folderOfMode(0755), "is open to other users"},
        {"open to the group", folderOfMode(0770), "is open to other users"},
        {"enterable by others", folderOfMode(0701), "is open to other users"},
        {"a link to our own folder",
         [this](const std::string& path) {
             ASSERT_EQ(::symlink((folder_ / "elsewhere").c_str(), path.c_str()), 0);
         },
         "is not a folder"},
        {"a file", [](const std::string& path) { std::ofstream(path) << "x"; }, "is not a folder"},
        {"owned by another user",
         [](const std::string& path) {
             ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
             ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
         },
         "is not owned by this user", root},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        if (!c.runs) continue;
        SCOPED_TRACE(c.label);
        const std::string fallback = useTempFolder("tmp" + std::to_string(i));
        c.make(fallback);
        struct stat before {};
        ASSERT_EQ(::lstat(fallback.c_str(), &before), 0);
        for (const bool runtimeSet : {false, true}) {
            if (runtimeSet) {
                runtime_.set((folder_ / "missing").string());
            } else {
                runtime_.unset();
            }
            g_debugText.clear();
            EXPECT_EQ(CreateMutexA(nullptr, FALSE, "Z64Steam"), nullptr);
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
            const std::string expected =
                fallback + " " + c.fault + "; no lock file can be used, the mutex is refused\n";
            // A search, because a line about the runtime variable can stand in the output too; the
            // next check demands that the variable is named exactly when it is set.
            EXPECT_NE(g_debugText.find(expected), std::string::npos) << g_debugText;
            EXPECT_EQ(g_debugText.find("XDG_RUNTIME_DIR") != std::string::npos, runtimeSet);
        }
        // The folder is left as it was: not repaired, nothing put in it.
        struct stat after {};
        ASSERT_EQ(::lstat(fallback.c_str(), &after), 0);
        // st_mode holds the type and the permission bits, so one comparison rules out both a
        // replaced entry and a repaired mode.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_FALSE(std::filesystem::exists(folder_ / "elsewhere" / "Z64Steam.lock"));
        if (S_ISDIR(after.st_mode)) {
            EXPECT_FALSE(std::filesystem::exists(fallback + "/Z64Steam.lock"));
        }
    }

    // No temporary folder at all.
    tmpdir_.set((folder_ / "no-such-folder").string());
    runtime_.unset();
    g_debugText.clear();
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, "Z64Steam"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_NE(g_debugText.find("there is no temporary folder"), std::string::npos) << g_debugText;
}

}  // namespace
}  // namespace win32
