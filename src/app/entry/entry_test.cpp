// Process entry: exit codes, the single-instance lock, the game thread's message pump and the
// root path prefix.
#include "app/entry/entry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/framework/framework.h"
#include "app/framework/framework_services.h"
#include "app/framework/now_loading.h"
#include "platform/steam/steam.h"
#include "platform/win32/win32.h"
#include "testing/fuzz_support.h"
#include "testing/platform_hooks.h"

namespace {

using z64test::eventually;

// Runs winMain with a framework that only counts its calls, then checks the exit code, the process
// flags, the instance lock and which window messages were dispatched. The fixture gives each test
// its own temporary lock folder and resets the process flags, the steam state and the message
// record. In the close test two threads take part: the one that calls winMain and the one that
// runs the frames. Each owns a window whose procedure appends to the shared record under a mutex,
// and the test reads that record after winMain has returned.
constexpr win32::UINT kBeforeClose = win32::WM_USER + 1;
constexpr win32::UINT kAfterClose = win32::WM_USER + 2;
constexpr win32::UINT kToEntryThread = win32::WM_USER + 3;

// What the test windows' procedure received, and whether the indicator was active then.
std::mutex g_seenLock;
// Parallel to g_indicatorActiveWhenSeen: entry i of both belongs to the same message, so they are
// appended and cleared together under g_seenLock.
std::vector<win32::UINT> g_seen;
std::vector<bool> g_indicatorActiveWhenSeen;
// Atomic so that a frame can poll it without taking g_seenLock.
std::atomic<bool> g_entryMessageSeen{false};

// Records messages from WM_USER upwards and WM_CLOSE, and answers them itself, so a dispatched
// close shows up in the record instead of reaching the default handling, which destroys the
// window. Everything else, creation messages included, goes to DefWindowProcA.
win32::LRESULT testWindowProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam,
                              win32::LPARAM lParam) {
    if (message >= win32::WM_USER || message == win32::WM_CLOSE) {
        std::lock_guard hold(g_seenLock);
        g_seen.push_back(message);
        const vantor::VNNowLoading* indicator = vantor::getNowLoading();
        g_indicatorActiveWhenSeen.push_back(indicator != nullptr && indicator->isActive());
        if (message == kToEntryThread) g_entryMessageSeen = true;
        return 0;
    }
    return win32::DefWindowProcA(window, message, wParam, lParam);
}

// The window belongs to the calling thread and its posted messages wait in that thread's queue, so
// the place of the call decides which pump must deliver them.
win32::HWND createTestWindow() {
    win32::WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &testWindowProc;
    windowClass.lpszClassName = "EntryTestWindow";
    win32::RegisterClassExA(&windowClass);  // already registered on later calls
    return win32::CreateWindowExA(0, "EntryTestWindow", "test", win32::WS_OVERLAPPED, 0, 0, 64, 32,
                                  nullptr, nullptr, nullptr, nullptr);
}

// A framework whose start-up and shut-down only count; its update ends the run.
class EntryFramework : public vantor::VNFramework {
public:
    int initialize(int, int) override {
        ++initializeCalls;
        // Created here, not in the test body, so that the window belongs to the thread on which
        // initialize runs.
        if (withWindow) window = createTestWindow();
        return initializeResult;
    }
    int finalize() override {
        ++finalizeCalls;
        return 0;
    }
    // Frames count from 1, so closeInFrame = 2 acts in the second update, and the default of -1
    // never matches. The return value is 0 in either case; a run ends through requestExit or the
    // close message.
    int onUpdate(float) override {
        ++frames;
        if (closeInFrame == frames) {
            if (entryWindow != nullptr) {
                // The entry thread pumps its own queue while the indicator is active.
                win32::PostMessageA(entryWindow, kToEntryThread, 0, 0);
                // Holds this frame until the entry thread has dispatched its message. That fixes
                // the order of the record: kToEntryThread comes before kBeforeClose, although
                // different threads handle them.
                entryPumped = eventually([] { return g_entryMessageSeen.load(); });
            }
            // All three go to one queue in this order. The first shows that messages ahead of the
            // close are still dispatched, the last that those behind it are not.
            win32::PostMessageA(window, kBeforeClose, 0, 0);
            win32::PostMessageA(window, win32::WM_CLOSE, 0, 0);
            win32::PostMessageA(window, kAfterClose, 0, 0);
        }
        if (exitAfterFrames == frames) vantor::requestExit();
        return 0;
    }

    int initializeResult = 0;
    int exitAfterFrames = -1;
    int closeInFrame = -1;
    bool withWindow = false;
    win32::HWND window = nullptr;
    win32::HWND entryWindow = nullptr;
    bool entryPumped = false;
    // The counters are atomic because the frames may run on a different thread from the test that
    // reads them.
    std::atomic<int> initializeCalls{0};
    std::atomic<int> finalizeCalls{0};
    std::atomic<int> frames{0};
};

class EntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "z64-entry-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs a writable string, and lockFolder can
        // take the name only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        lockFolder = pattern;
        // With a folder of its own, a test does not meet a lock held by another test process.
        win32::setInstanceLockFolder(lockFolder.c_str());
        resetProcessFlags();
        steam::resetSteam();
        steam::setAbsent(false);
        {
            std::lock_guard hold(g_seenLock);
            g_seen.clear();
            g_indicatorActiveWhenSeen.clear();
        }
        g_entryMessageSeen = false;
    }
    void TearDown() override {
        steam::resetSteam();
        win32::resetWindowSystem();
        // The lock folder setting is dropped before the folder itself is deleted.
        win32::setInstanceLockFolder(nullptr);
        std::filesystem::remove_all(lockFolder);
    }

    // The instance lock is free again.
    static bool lockIsFree() {
        // Finds out by taking the lock: creation returns null while another handle holds the name.
        // The handle is closed at once, so the check does not keep the lock itself.
        win32::HANDLE mutex = createInstanceMutex("Z64Steam");
        if (mutex == nullptr) return false;
        win32::CloseHandle(mutex);
        return true;
    }

    z64test::ManualClock clock;
    z64test::InstantSleep sleep;
    std::string lockFolder;
};

// An initialize result of 5 becomes exit code 1, runs no frame and still calls finalize once. An
// absent store ends with code 0 before initialize, so finalize is not called either.
TEST_F(EntryTest, ExitCodes) {
    struct Case {
        const char* name;
        bool storeAbsent;
        int initializeResult;
        int code;
        int initializeCalls;
        int finalizeCalls;
        int frames;
    };
    const Case cases[] = {
        {"normal end", false, 0, 0, 1, 1, 3},
        {"initialisation fails", false, 5, 1, 1, 1, 0},
        {"store platform absent", true, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Without this reset, the finished flag set by the first row would still be 1 in the
        // second, which expects 0.
        resetProcessFlags();
        steam::resetSteam();
        steam::setAbsent(c.storeAbsent);
        EntryFramework framework;
        framework.initializeResult = c.initializeResult;
        // Set for all rows; the rows that expect 0 frames thereby show that the update was not
        // reached.
        framework.exitAfterFrames = 3;
        EXPECT_EQ(winMain(framework), c.code) << c.name;
        EXPECT_EQ(framework.initializeCalls.load(), c.initializeCalls) << c.name;
        EXPECT_EQ(framework.finalizeCalls.load(), c.finalizeCalls) << c.name;
        EXPECT_EQ(framework.frames.load(), c.frames) << c.name;
        // Follows the initialize result, not the early end: the absent store leaves the flag at 0.
        EXPECT_EQ(processFlags().initFailed.load(), c.initializeResult != 0 ? 1 : 0) << c.name;
        EXPECT_EQ(processFlags().finished.load(), c.frames > 0 ? 1 : 0) << c.name;
        EXPECT_TRUE(lockIsFree()) << c.name;
    }
}

// At namespace scope because the hook is a plain function pointer and cannot capture an object.
std::vector<std::string> g_debugLines;
void keepDebugLine(const char* text) { g_debugLines.emplace_back(text); }

// The program's debug lines, kept while it lives.
struct DebugLines {
    DebugLines() {
        g_debugLines.clear();
        wasOn = vantor::isDebugOutputOn();
        vantor::setDebugOutput(true);
        win32::setDebugOutputHook(&keepDebugLine);
    }
    ~DebugLines() {
        win32::setDebugOutputHook(nullptr);
        vantor::setDebugOutput(wasOn);
    }
    int countContaining(const std::string& text) const {
        int n = 0;
        // Adds 0 or 1 per line, so a line counts once however often it contains the text.
        for (const std::string& line : g_debugLines) n += line.find(text) != std::string::npos;
        return n;
    }
    bool wasOn;
};

// The three endings share exit code 0 and an uncalled initialize, so only the debug line tells
// them apart. Each block has its own DebugLines, which clears the list, so a count of 1 refers to
// that block's run.
TEST_F(EntryTest, ASecondCopyAnUnusableLockOrNoStoreEndsAtOnceAndSaysWhy) {
    {
        // The test holds the lock itself and so plays the first copy.
        win32::HANDLE held = createInstanceMutex("Z64Steam");
        ASSERT_NE(held, nullptr);
        const DebugLines lines;
        EntryFramework framework;
        framework.exitAfterFrames = 1;
        EXPECT_EQ(winMain(framework), 0);
        EXPECT_EQ(framework.initializeCalls.load(), 0);
        EXPECT_EQ(lines.countContaining("another copy of the program is running"), 1);
        win32::CloseHandle(held);
    }
    {
        // This folder is never created, so the lock fails for a reason other than a second copy,
        // and the message must say so.
        win32::setInstanceLockFolder((lockFolder + "/missing").c_str());
        const DebugLines lines;
        EntryFramework framework;
        framework.exitAfterFrames = 1;
        EXPECT_EQ(winMain(framework), 0);
        EXPECT_EQ(framework.initializeCalls.load(), 0);
        EXPECT_EQ(lines.countContaining("the single-instance lock Z64Steam could not be taken (its "
                                        "lock folder cannot be used)"),
                  1);
        EXPECT_EQ(lines.countContaining("another copy"), 0);
        // The usable folder is needed again for the next block to get past the lock to the store
        // check.
        win32::setInstanceLockFolder(lockFolder.c_str());
    }
    {
        steam::setAbsent(true);
        const DebugLines lines;
        EntryFramework framework;
        framework.exitAfterFrames = 1;
        EXPECT_EQ(winMain(framework), 0);
        EXPECT_EQ(framework.initializeCalls.load(), 0);
        EXPECT_EQ(lines.countContaining("the store platform is not available"), 1);
        steam::setAbsent(false);
    }
    EXPECT_TRUE(lockIsFree());
}

TEST_F(EntryTest, ASecondCopyEndsAtOnce) {
    win32::HANDLE held = createInstanceMutex("Z64Steam");
    ASSERT_NE(held, nullptr);
    // A second request is refused even within one process, which lockIsFree relies on.
    EXPECT_EQ(createInstanceMutex("Z64Steam"), nullptr);

    EntryFramework framework;
    framework.exitAfterFrames = 1;
    EXPECT_EQ(winMain(framework), 0);
    EXPECT_EQ(framework.initializeCalls.load(), 0);
    EXPECT_EQ(processFlags().started.load(), 0);
    EXPECT_EQ(steam::SteamUserStats(), nullptr);  // the store platform was never started

    win32::CloseHandle(held);
    EXPECT_TRUE(lockIsFree());
}

TEST_F(EntryTest, ACloseMessageEndsTheLoopAndIsNotDispatched) {
    z64test::BareSystem system{4u << 20};  // for the indicator's thread
    EntryFramework framework;
    framework.withWindow = true;
    framework.closeInFrame = 2;
    // Made on the thread that calls winMain, so only that thread can dispatch its messages.
    framework.entryWindow = createTestWindow();
    ASSERT_NE(framework.entryWindow, nullptr);
    struct Idle : vantor::VNNowLoading {
        void update(float) override {}
        void draw(mgfx::CDX9GraphicsDevice*) override {}
    };
    framework.setNowLoadingDrawer(new Idle);

    // exitAfterFrames stays at -1, so nothing but the close message ends this run.
    EXPECT_EQ(winMain(framework), 0);
    // The close is posted during update 2 and must be met before update 3 starts.
    EXPECT_EQ(framework.frames.load(), 2);
    EXPECT_TRUE(framework.entryPumped);
    EXPECT_EQ(processFlags().quitRequested.load(), 1);
    EXPECT_EQ(processFlags().finished.load(), 1);
    EXPECT_EQ(framework.finalizeCalls.load(), 1);
    {
        std::lock_guard hold(g_seenLock);
        // The message before the close is dispatched with the indicator stepped aside; the
        // close and everything behind it are not.
        EXPECT_EQ(g_seen, (std::vector<win32::UINT>{kToEntryThread, kBeforeClose}));
        EXPECT_EQ(g_indicatorActiveWhenSeen, (std::vector<bool>{true, false}));
    }
    // Reactivated after the pump.
    EXPECT_TRUE(framework.getNowLoading()->isActive());
    framework.setNowLoadingDrawer(nullptr);
}

TEST_F(EntryTest, RootPrefixGoesInFrontOfNamesWithoutAnAlias) {
    onProcessStart();
    // "ROOT:" has 5 characters: 5 + 506 = 511, or 512 with the terminator, is the longest accepted
    // result. One character more is refused.
    const std::string longest(506, 'a');
    const std::string tooLong(507, 'a');
    struct Case {
        std::string path;
        const char* expected;  // null: refused
        bool unchanged;
    };
    // Must outlive the table, which keeps only a pointer into this string.
    const std::string longestResult = "ROOT:" + longest;
    // The colon alone marks an alias, so "x:" stays as it is, while an empty name becomes the bare
    // prefix.
    const Case cases[] = {
        {"data/table.xml", "ROOT:data/table.xml", false}, {"", "ROOT:", false},
        {"RES:chara/a.res", "RES:chara/a.res", true},     {"x:", "x:", true},
        {longest, longestResult.c_str(), false},          {tooLong, nullptr, false},
    };
    for (const Case& c : cases) {
        const char* result = withRootPrefix(c.path.c_str());
        if (c.expected == nullptr) {
            EXPECT_EQ(result, nullptr) << c.path.size();
            continue;
        }
        ASSERT_NE(result, nullptr) << c.path;
        EXPECT_STREQ(result, c.expected) << c.path;
        // Compares addresses, not text: a name with an alias comes back as the caller's own
        // pointer, a prefixed one lies elsewhere.
        EXPECT_EQ(result == c.path.c_str(), c.unchanged) << c.path;
    }
}

}  // namespace
