// Message queues: order, the quit flag, filters, dispatch, messages across threads, sending,
// dialog messages, the close-after-passes setting and the window host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/win32.h"
#include "platform/win32/win32_window_test_support.h"

namespace win32 {
namespace {

using test::Recorded;
using test::WindowTest;

// Removes every waiting message (one pump pass); answers their ids.
std::vector<UINT> pumpPass() {
    // Messages are taken without being dispatched, so a WM_CLOSE found here does not reach the
    // window procedure and leaves its window alive. The last PeekMessageA, which finds nothing, is
    // what ends a pass for the close setting and the window host. WM_QUIT appears in the list like
    // other ids.
    std::vector<UINT> seen;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) seen.push_back(msg.message);
    return seen;
}

TEST_F(WindowTest, PostedMessagesKeepTheirOrderAndQuitComesLast) {
    // Quit is a flag looked at after the queue, so although it is set first, the two messages
    // below come out ahead of it.
    PostQuitMessage(3);
    ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 1, 10, 20));
    ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_USER + 2, 0, 0));

    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));  // looking leaves it queued
    EXPECT_EQ(msg.message, WM_USER + 1u);
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_USER + 1u);
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, 10u);
    EXPECT_EQ(msg.lParam, 20);
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_USER + 2u);
    // FALSE marks WM_QUIT, yet the record is still filled: wParam carries the exit code given to
    // PostQuitMessage.
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // the quit flag is taken once
}

TEST_F(WindowTest, FiltersSelectByWindowAndRange) {
    registerRecording("Rec");
    HWND a = create("Rec");
    HWND b = create("Rec");
    PostMessageA(a, WM_USER + 1, 0, 0);
    PostMessageA(b, WM_USER + 2, 0, 0);
    PostMessageA(nullptr, WM_USER + 3, 0, 0);
    PostMessageA(a, WM_USER + 4, 0, 0);
    PostQuitMessage(0);

    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 2u);
    ASSERT_TRUE(PeekMessageA(&msg, HWND_THREAD_MESSAGES, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 3u);
    // The older WM_USER + 1 for the same window lies below the range and is skipped, not removed;
    // it turns up in the full pass further down.
    ASSERT_TRUE(PeekMessageA(&msg, a, WM_USER + 4, WM_USER + 9, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 4u);
    // Nothing else in the range: the quit flag passes every filter.
    ASSERT_TRUE(PeekMessageA(&msg, a, WM_USER + 4, WM_USER + 9, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(pumpPass(), (std::vector<UINT>{WM_USER + 1, WM_QUIT}));

    DestroyWindow(b);
    EXPECT_FALSE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // -1 is neither TRUE nor FALSE, so a loop must test for > 0, as PumpThread does, or it would
    // spin on a dead window.
    EXPECT_EQ(GetMessageA(&msg, b, 0, 0), -1);
    EXPECT_FALSE(PostMessageA(b, WM_USER, 0, 0));
}

// Answers 1000 plus wParam and writes nothing to the log itself, so the result tells which
// procedure ran: 5 gives 1005.
LRESULT otherProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) return 1000 + static_cast<LRESULT>(wParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(WindowTest, DispatchCallsTheProcedureOfTheMessagesWindow) {
    registerRecording("Rec");
    registerRecording("Other", &otherProc);
    HWND rec = create("Rec");
    HWND other = create("Other");
    // Drops the messages recorded during creation, so the counts below cover only what is sent
    // here.
    test::takeLog();

    PostMessageA(other, WM_USER, 5, 0);
    PostMessageA(rec, WM_USER, 6, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(TranslateMessage(&msg));
    EXPECT_EQ(DispatchMessageA(&msg), 1005);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    DispatchMessageA(&msg);
    const std::vector<Recorded> log = test::takeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].window, rec);
    EXPECT_EQ(log[0].wParam, 6u);

    // Same-thread send is a direct call; a dead window answers 0.
    EXPECT_EQ(SendMessageA(other, WM_USER, 7, 0), 1007);
    DestroyWindow(other);
    msg.hwnd = other;
    EXPECT_EQ(DispatchMessageA(&msg), 0);
    EXPECT_EQ(SendMessageA(other, WM_USER, 7, 0), 0);

    // Another thread may not dispatch this thread's window.
    msg.hwnd = rec;
    // The last error belongs to a thread, so it is copied inside the thread and read after the
    // join.
    DWORD error = 0;
    std::thread([&] {
        DispatchMessageA(&msg);
        error = GetLastError();
    }).join();
    EXPECT_EQ(error, ERROR_WINDOW_OF_OTHER_THREAD);
    EXPECT_TRUE(test::takeLog().empty());
}

// A thread that owns one window and pumps with GetMessageA until quit.
class PumpThread {
public:
    // Returns once the new thread has made its window and handed over both ids, so window and
    // threadId can be used right away without a lock. The class Rec must be registered beforehand,
    // or window is null.
    PumpThread() {
        thread_ = std::thread([this] {
            HWND w =
                CreateWindowExA(0, "Rec", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
            ready_.set_value({w, GetCurrentThreadId()});
            MSG msg;
            while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
            exitCode_ = static_cast<int>(msg.wParam);
        });
        auto [w, id] = ready_.get_future().get();
        window = w;
        threadId = id;
    }
    // Blocks until the loop ends, so a test has to make the thread quit before the object goes out
    // of scope.
    ~PumpThread() {
        if (thread_.joinable()) join();
    }
    // exitCode_ is written by the pump thread and read after the join, which orders the two. It
    // holds the wParam of WM_QUIT.
    int join() {
        thread_.join();
        return exitCode_;
    }
    HWND window = nullptr;
    DWORD threadId = 0;

private:
    std::promise<std::pair<HWND, DWORD>> ready_;
    std::thread thread_;
    int exitCode_ = -1;
};

TEST_F(WindowTest, MessagePostedToAnotherThreadsWindowRunsOnThatThread) {
    registerRecording("Rec");
    PumpThread pump;
    ASSERT_NE(pump.window, nullptr);
    ASSERT_NE(pump.threadId, GetCurrentThreadId());
    test::takeLog();

    ASSERT_TRUE(PostMessageA(pump.window, WM_USER + 7, 1, 2));
    ASSERT_TRUE(PostMessageA(pump.window, test::kQuitWith, 9, 0));
    // Joining first makes the log complete before it is read.
    EXPECT_EQ(pump.join(), 9);
    const std::vector<Recorded> log = test::takeLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0].message, WM_USER + 7u);
    EXPECT_EQ(log[0].window, pump.window);
    EXPECT_EQ(log[0].thread, pump.threadId);
    EXPECT_EQ(log[1].message, test::kQuitWith);

    // The thread's window and queue ended with it.
    EXPECT_FALSE(IsWindow(pump.window));
    EXPECT_FALSE(PostThreadMessageA(pump.threadId, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

TEST_F(WindowTest, ThreadMessagesAndSendingAcrossThreads) {
    registerRecording("Rec");
    PumpThread pump;
    test::takeLog();

    // The call returns after the pump thread has run the procedure; 21 comes back doubled.
    EXPECT_EQ(SendMessageA(pump.window, test::kDoubled, 21, 0), 42);
    const std::vector<Recorded> log = test::takeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].thread, pump.threadId);

    // The pump's procedure sends back to our window while we wait: we handle it meanwhile.
    HWND mine = create("Rec");
    test::takeLog();
    // 5 travels to the pump's window, from there to ours, and comes back as 10. Our thread is
    // blocked in this call, so if it did not serve incoming sends while waiting, both threads
    // would wait for each other.
    EXPECT_EQ(SendMessageA(pump.window, test::kRelay, 5, reinterpret_cast<LPARAM>(mine)), 10);
    const std::vector<Recorded> relayed = test::takeLog();
    ASSERT_EQ(relayed.size(), 2u);
    EXPECT_EQ(relayed[0].thread, pump.threadId);
    EXPECT_EQ(relayed[1].window, mine);
    EXPECT_EQ(relayed[1].thread, GetCurrentThreadId());

    // A thread message has no window: the pump's dispatch ignores it, WM_QUIT ends GetMessageA.
    ASSERT_TRUE(PostThreadMessageA(pump.threadId, WM_USER + 5, 0, 0));
    ASSERT_TRUE(PostThreadMessageA(pump.threadId, WM_QUIT, 4, 0));
    EXPECT_EQ(pump.join(), 4);
    EXPECT_TRUE(test::takeLog().empty());

    // A thread that never touched its queue has none.
    DWORD fresh = 0;
    std::thread([&] { fresh = GetCurrentThreadId(); }).join();
    EXPECT_FALSE(PostThreadMessageA(fresh, WM_USER, 0, 0));
}

TEST_F(WindowTest, DialogMessagesAreDispatchedAndConsumed) {
    registerRecording("Rec");
    HWND dialog = create("Rec");
    HWND main = create("Rec");
    test::takeLog();

    MSG msg{dialog, WM_USER + 1, 0, 0, 0, {0, 0}};
    // TRUE means the message has already been dispatched, so a pump must not dispatch it again;
    // FALSE leaves it to the caller.
    EXPECT_TRUE(IsDialogMessageA(dialog, &msg));
    MSG other{main, WM_USER + 2, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(IsDialogMessageA(dialog, &other));
    EXPECT_FALSE(IsDialogMessageA(nullptr, &other));
    const std::vector<Recorded> log = test::takeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].window, dialog);
    EXPECT_EQ(log[0].message, WM_USER + 1u);

    DestroyWindow(dialog);
    EXPECT_FALSE(IsDialogMessageA(dialog, &msg));
}

TEST_F(WindowTest, CloseIsPostedAfterTheSetNumberOfPasses) {
    registerRecording("Rec");
    for (int passes : {0, 1, 3}) {
        // Each setting starts from a fresh window system, since the close is posted once only; the
        // class is registered anew afterwards.
        resetWindowSystem();
        registerRecording("Rec");
        setCloseAfterPasses(passes);
        HWND first = create("Rec");
        HWND second = create("Rec");
        int pass = 0;
        std::vector<UINT> seen;
        // pass counts the empty passes before the close. With 3, passes 0, 1 and 2 find nothing
        // and pass 3 gets WM_CLOSE; with 0 the first pass has it.
        for (; pass < 10; ++pass) {
            seen = pumpPass();
            if (!seen.empty()) break;
        }
        EXPECT_EQ(pass, passes) << "setting " << passes;
        EXPECT_EQ(seen, std::vector<UINT>{WM_CLOSE});
        MSG msg;
        // The close was removed but not dispatched, so the first window still exists and takes
        // messages.
        PostMessageA(first, WM_USER, 0, 0);
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.hwnd, first);
        // Only once, and never to the second window.
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(pumpPass().empty());
        EXPECT_TRUE(IsWindow(second));
    }
}

TEST_F(WindowTest, CloseSettingFromTheEnvironment) {
    struct Case {
        const char* value;
        int passes;  // -1: never
    };
    // A value counts only when it is wholly a number that fits: trailing letters, a minus sign, an
    // empty string and an overflowing number all mean never.
    const Case cases[] = {{"2", 2},   {"0", 0}, {"2x", -1},
                          {"-1", -1}, {"", -1}, {"99999999999", -1}};
    for (const Case& c : cases) {
        ::setenv("Z64_CLOSE_AFTER_FRAMES", c.value, 1);
        // The reset comes after setenv so that the new value is taken up.
        resetWindowSystem();
        registerRecording("Rec");
        HWND w = create("Rec");
        int closedAt = -1;
        // Six passes are more than the largest valid setting, 2, needs, so -1 afterwards stands
        // for never.
        for (int pass = 0; pass < 6 && closedAt < 0; ++pass) {
            if (pumpPass() == std::vector<UINT>{WM_CLOSE}) closedAt = pass;
        }
        EXPECT_EQ(closedAt, c.passes) << "'" << c.value << "'";
        DestroyWindow(w);
    }
    ::unsetenv("Z64_CLOSE_AFTER_FRAMES");
}

TEST_F(WindowTest, CloseAfterPassesCountsOnlyTheWindowsThread) {
    registerRecording("Rec");
    setCloseAfterPasses(2);
    std::promise<HWND> created;
    std::promise<void> go;
    int closedAt = -1;
    std::thread owner([&] {
        created.set_value(create("Rec"));
        // The owner holds back until the main thread has made its four passes. If those counted,
        // the setting of 2 would be used up and the close would come on the owner's first pass
        // instead of pass 2.
        go.get_future().wait();
        for (int pass = 0; pass < 4 && closedAt < 0; ++pass) {
            if (pumpPass() == std::vector<UINT>{WM_CLOSE}) closedAt = pass;
        }
    });
    HWND w = created.get_future().get();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(pumpPass().empty());  // not the window's thread
    go.set_value();
    owner.join();
    EXPECT_EQ(closedAt, 2);
    EXPECT_FALSE(IsWindow(w));  // ended with its thread
}

TEST_F(WindowTest, GetMessageEndsAPassWhenItFindsNothing) {
    registerRecording("Rec");
    setCloseAfterPasses(1);
    HWND w = create("Rec");
    MSG msg;
    // The queue is empty, so this would wait without end if finding nothing did not end the pass
    // and post the close.
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_CLOSE);
    EXPECT_EQ(msg.hwnd, w);
    DispatchMessageA(&msg);  // the default procedure destroys the window
    EXPECT_FALSE(IsWindow(w));
}


// A host that records its calls as text ("shown", "pass", "gone") with the window and thread.
class RecordingHost : public WindowHost {
public:
    void shown(HWND window) override { note("shown", window); }
    void passEnded(HWND window) override { note("pass", window); }
    void gone(HWND window) override { note("gone", window); }
    // The three lists grow together in note, so between clears one index describes one call. They
    // have no lock: the test that uses a second thread joins it before reading.
    std::vector<std::string> calls;
    std::vector<HWND> windows;
    std::vector<DWORD> threads;

private:
    void note(const char* what, HWND window) {
        calls.emplace_back(what);
        windows.push_back(window);
        threads.push_back(GetCurrentThreadId());
    }
};

struct HostInstalled {
    // Declared after the host in each test, so the host is uninstalled before it is destroyed.
    explicit HostInstalled(WindowHost* host) { setWindowHost(host); }
    ~HostInstalled() { setWindowHost(nullptr); }
};

TEST_F(WindowTest, TheHostSeesTheFirstTopLevelWindowShownPumpedAndDestroyed) {
    registerRecording("Rec");
    RecordingHost host;
    const HostInstalled installed(&host);
    HWND w = create("Rec");
    HWND later = create("Rec");
    pumpPass();  // not visible yet: nothing
    EXPECT_TRUE(host.calls.empty());
    // later is shown first, but the host follows the first window created, so this brings no call.
    ShowWindow(later, SW_SHOW);  // not the first window
    ShowWindow(w, SW_SHOW);
    ShowWindow(w, SW_SHOW);  // once only
    pumpPass();
    pumpPass();
    DestroyWindow(later);
    DestroyWindow(w);
    pumpPass();  // the hosted window is gone: no more passes
    EXPECT_EQ(host.calls, (std::vector<std::string>{"shown", "pass", "pass", "gone"}));
    for (HWND seen : host.windows) EXPECT_EQ(seen, w);

    // A window shown from within its creation is announced at its thread's first pass end.
    resetWindowSystem();
    registerRecording("Rec");
    host.calls.clear();
    host.windows.clear();
    HWND visible = CreateWindowExA(0, "Rec", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                   nullptr, nullptr, nullptr);
    ASSERT_NE(visible, nullptr);
    EXPECT_TRUE(host.calls.empty());
    pumpPass();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"shown", "pass"}));
    DestroyWindow(visible);

    // Without a host nothing is called, and a window never shown is never gone to the host.
    resetWindowSystem();
    registerRecording("Rec");
    host.calls.clear();
    HWND hidden = create("Rec");
    pumpPass();
    DestroyWindow(hidden);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(WindowTest, TheHostHearsOnTheWindowsThreadAndWhenThatThreadEnds) {
    registerRecording("Rec");
    RecordingHost host;
    const HostInstalled installed(&host);
    DWORD ownerId = 0;
    HWND w = nullptr;
    std::thread owner([&] {
        ownerId = GetCurrentThreadId();
        w = create("Rec");
        ShowWindow(w, SW_SHOWNORMAL);
        pumpPass();
    });
    // The thread ends without DestroyWindow, so the gone call comes from the thread's own
    // clean-up, before the join returns.
    owner.join();
    pumpPass();  // another thread's passes are not the host's
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"shown", "pass", "gone"}));
    for (DWORD thread : host.threads) EXPECT_EQ(thread, ownerId);
}

}  // namespace
}  // namespace win32
