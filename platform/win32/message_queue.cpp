// Per-thread message queues: posting, peeking, getting, dispatching, sending, the
// close-after-N-passes setting and the stepped clock of headless runs.
#include <climits>
#include <cstdlib>

#include "platform/win32/kernel_object.h"
#include "platform/win32/native_path.h"
#include "platform/win32/window_state.h"

namespace win32 {
namespace {

using detail::Queue;
using detail::SentCall;
using detail::WindowSystem;

// Ends the thread's queue and windows when the thread ends; senders waiting on it get 0.
void endQueue(const std::shared_ptr<Queue>& queue) {
    WindowSystem& system = detail::windowSystem();
    platform::CrtDeque<std::shared_ptr<SentCall>> pending;
    WindowHost* host = nullptr;
    HWND hosted = nullptr;
    {
        // Lock order: the system lock first, then a queue's lock. endPass and resetWindowSystem
        // nest them the same way; the reverse order anywhere could deadlock.
        std::lock_guard lock(system.mutex);
        auto it = system.queues.find(queue->threadId);
        // Erases the entry only if it still holds this very queue, so another queue registered
        // under the same thread id survives.
        if (it != system.queues.end() && it->second == queue) system.queues.erase(it);
        for (auto w = system.windows.begin(); w != system.windows.end();) {
            if (w->second->queue == queue) {
                const HWND handle = detail::handleOf(*w->second);
                // Disarms the close setting, as its window is about to disappear.
                if (system.closeWindow == handle) system.closeWindow = nullptr;
                // The host is only noted here and told at the end, when no lock is held, so its
                // code may call back into the window system.
                if (WindowHost* gone = detail::takeHostGone(system, handle)) {
                    host = gone;
                    hosted = handle;
                }
                w = system.windows.erase(w);
            } else {
                ++w;
            }
        }
        std::lock_guard queueLock(queue->mutex);
        // postToQueue and SendMessageA test this flag under the same lock, so nothing can enter
        // the queue once it has been emptied here.
        queue->ended = true;
        queue->posted.clear();
        pending.swap(queue->sent);
    }
    // Answered after both locks are released, because completeSent takes the sender's queue lock.
    // Without an answer the senders would wait forever.
    for (auto& call : pending) detail::completeSent(*call, 0);
    if (host != nullptr) host->gone(hosted);
}

// The thread's own share of its queue. The destructor ends the queue at thread exit unless
// endThreadMessageQueue has already moved it out, so each queue is ended once.
struct ThreadQueue {
    std::shared_ptr<Queue> queue;
    ThreadQueue() = default;
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;
    ~ThreadQueue() {
        if (queue != nullptr) endQueue(queue);
    }
};

thread_local ThreadQueue t_queue;

}  // namespace

void detail::endThreadMessageQueue() {
    if (t_queue.queue == nullptr) return;
    // Moving leaves the thread's pointer null, so the destructor does nothing later. A call to
    // currentQueue after this would make a new queue.
    const std::shared_ptr<Queue> queue = std::move(t_queue.queue);
    endQueue(queue);
}

namespace {

// Z64_CLOSE_AFTER_FRAMES: a decimal count; anything else (or nothing) means never.
int closeSettingFromEnvironment() {
    const char* text = std::getenv("Z64_CLOSE_AFTER_FRAMES");
    if (text == nullptr || *text == '\0') return -1;
    long long value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return -1;
        value = value * 10 + (*p - '0');
        // Tested after each digit, so the value is at most INT_MAX before it is multiplied and
        // cannot overflow however long the text is. "007" gives 7, while "12a" and "-1" give
        // never.
        if (value > INT_MAX) return -1;
    }
    return static_cast<int>(value);
}

// Z64_STEPPED_CLOCK=1: the stepped clock for headless runs; anything else means the real one.
bool steppedSettingFromEnvironment() {
    const char* text = std::getenv("Z64_STEPPED_CLOCK");
    return text != nullptr && text[0] == '1' && text[1] == '\0';
}

bool inRange(UINT message, UINT filterMin, UINT filterMax) {
    // A range of 0 to 0 means no filter, not message 0 alone.
    if (filterMin == 0 && filterMax == 0) return true;
    return message >= filterMin && message <= filterMax;
}

bool matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
    // WM_QUIT passes any message range, but a posted one must still match the window filter below.
    if (!inRange(msg.message, filterMin, filterMax) && msg.message != WM_QUIT) return false;
    if (window == nullptr) return true;
    if (window == HWND_THREAD_MESSAGES) return msg.hwnd == nullptr;
    return msg.hwnd == window;
}

bool validFilter(HWND window) {
    if (window == nullptr || window == HWND_THREAD_MESSAGES) return true;
    WindowSystem& system = detail::windowSystem();
    std::lock_guard lock(system.mutex);
    return detail::findWindow(system, window) != nullptr;
}

// The procedure of a live window of the calling thread, or null (with the last error set).
WNDPROC procedureFor(HWND window) {
    WindowSystem& system = detail::windowSystem();
    std::lock_guard lock(system.mutex);
    auto w = detail::findWindow(system, window);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A window procedure runs only on the thread that owns the window, so a window of another
    // thread is an error here, not a call.
    if (w->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
        return nullptr;
    }
    // Handed back instead of being called here: the procedure must run without the system lock,
    // which is not recursive and which it needs for sending or posting.
    return w->proc;
}

// Handles every message sent to this thread's windows by other threads.
void handleSent(Queue& queue) {
    for (;;) {
        std::shared_ptr<SentCall> call;
        {
            // Takes one call at a time and releases the lock before the procedure runs, so the
            // procedure can itself send, peek or get messages and handle the rest of the list in a
            // nested loop.
            std::lock_guard lock(queue.mutex);
            if (queue.sent.empty()) return;
            call = queue.sent.front();
            queue.sent.pop_front();
        }
        WNDPROC proc = procedureFor(call->window);
        // If the window has gone since the message was sent, the sender is still answered, with 0.
        const LRESULT result =
            proc != nullptr ? proc(call->window, call->message, call->wParam, call->lParam) : 0;
        detail::completeSent(*call, result);
    }
}

// Takes the first matching message (or the quit flag); false when there is none.
// Caller holds the queue lock.
bool take(Queue& queue, MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    // Messages that do not match stay in place, so the order among them is kept for a later call
    // with another filter.
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (!matches(*it, window, filterMin, filterMax)) continue;
        *msg = *it;
        if (remove) queue.posted.erase(it);
        return true;
    }
    // The quit flag is looked at only when no posted message matches, so matching messages are
    // delivered before it. The window and range filters do not apply to it.
    if (!queue.quitPending) return false;
    *msg = MSG{nullptr, WM_QUIT,        static_cast<WPARAM>(static_cast<LPARAM>(queue.quitCode)),
               0,       GetTickCount(), POINT{0, 0}};
    if (remove) queue.quitPending = false;
    return true;
}

// One pump pass of this thread has ended: posts WM_CLOSE when the close setting is due.
// Then the window host has the pass, when its window is this thread's.
void endPass(const std::shared_ptr<Queue>& queue) {
    WindowSystem& system = detail::windowSystem();
    WindowHost* host = nullptr;
    HWND hosted = nullptr;
    bool announce = false;
    {
        std::lock_guard lock(system.mutex);
        ++queue->passes;
        // The stepped clock moves once per pass of the one thread that armed it; passes of other
        // threads leave it alone.
        if (system.steppedThread != 0 && system.steppedThread == queue->threadId) stepClock();
        if (system.closeWindow != nullptr) {
            auto w = detail::findWindow(system, system.closeWindow);
            // The pass was counted above. If the window was armed at pass 3 with a setting of 5,
            // closeAtPass is 8 and the fifth pass after arming posts the message.
            if (w != nullptr && w->queue == queue && queue->passes >= system.closeAtPass) {
                const HWND target = system.closeWindow;
                // Cleared before posting, so WM_CLOSE is posted once and the program may ignore it
                // without getting another.
                system.closeWindow = nullptr;
                detail::postToQueue(*queue, target, WM_CLOSE, 0, 0);
            }
        }
        if (system.host != nullptr && system.hostWindow != nullptr) {
            auto w = detail::findWindow(system, system.hostWindow);
            if (w != nullptr && w->queue == queue) {
                // The host hears nothing until its window is first seen visible at the end of a
                // pass. From then on it gets each pass of this thread, even if the window is
                // hidden again.
                if (!system.hostShown && w->visible) {
                    system.hostShown = true;
                    announce = true;
                }
                if (system.hostShown) {
                    host = system.host;
                    hosted = system.hostWindow;
                }
            }
        }
    }
    // From here no lock is held, so the host may call window functions. It gets shown before its
    // first passEnded.
    if (host == nullptr) return;
    if (announce) host->shown(hosted);
    host->passEnded(hosted);
}

}  // namespace

namespace detail {

std::shared_ptr<Queue> currentQueue() {
    // A queue is made on the thread's first use and entered in the system's table, which is where
    // PostThreadMessageA looks for it.
    if (t_queue.queue == nullptr) {
        auto queue = platform::makeCrtShared<Queue>(GetCurrentThreadId());
        WindowSystem& system = windowSystem();
        std::lock_guard lock(system.mutex);
        system.queues[queue->threadId] = queue;
        t_queue.queue = queue;
    }
    return t_queue.queue;
}

bool postToQueue(Queue& queue, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    {
        std::lock_guard lock(queue.mutex);
        // False tells the caller that the owning thread is gone; the message is dropped.
        if (queue.ended) return false;
        queue.posted.push_back(MSG{window, message, wParam, lParam, GetTickCount(), POINT{0, 0}});
    }
    queue.changed.notify_all();
    return true;
}

// Only the first top-level window has an effect. It becomes the host's window and may start the
// stepped clock and the close count. Returns true only for a setting of 0, where no pass is
// awaited and nothing is armed. It takes no lock itself, so the caller must hold the system lock.
bool armCloseAfter(WindowSystem& system, HWND window, const Queue& queue) {
    if (system.firstTopLevelSeen) return false;
    system.firstTopLevelSeen = true;
    system.hostWindow = window;
    system.hostShown = false;
    if (steppedSettingFromEnvironment()) {
        system.steppedThread = queue.threadId;
        setSteppedClock(true);
    }
    // An override wins over the environment, even when it is negative and so means never.
    const int passes =
        system.closeOverridden ? system.closeOverride : closeSettingFromEnvironment();
    if (passes < 0) return false;
    if (passes == 0) return true;
    system.closeWindow = window;
    system.closeAtPass = queue.passes + static_cast<std::uint64_t>(passes);
    return false;
}

void completeSent(SentCall& call, LRESULT result) {
    {
        // done is written under the lock that the sender waits with. Otherwise the sender could
        // test it, miss the change and then sleep through the notification.
        std::lock_guard lock(call.sender->mutex);
        call.done = true;
        call.result = result;
    }
    call.sender->changed.notify_all();
}

}  // namespace detail

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    const std::shared_ptr<Queue> queue = detail::currentQueue();
    if (msg == nullptr) return detail::fail(ERROR_INVALID_PARAMETER);
    if (!validFilter(window)) return detail::fail(ERROR_INVALID_WINDOW_HANDLE);
    // Sent messages are handled before the queue is searched, so what their procedures post can be
    // found by this same call.
    handleSent(*queue);
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    {
        std::lock_guard lock(queue->mutex);
        if (take(*queue, msg, window, filterMin, filterMax, remove)) return TRUE;
    }
    // A pass ends only when a removing peek finds nothing. Draining three messages takes four
    // peeks and counts as one pass; peeks without PM_REMOVE do not count. A WM_CLOSE posted here
    // is found by the next peek.
    if (remove) endPass(queue);
    return FALSE;
}

BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
    const std::shared_ptr<Queue> queue = detail::currentQueue();
    if (msg == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        // Differs from both 0, which means WM_QUIT, and 1, which means a message. A loop that
        // tests only for nonzero goes on after an error.
        return -1;
    }
    if (!validFilter(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    bool passEnded = false;
    for (;;) {
        handleSent(*queue);
        std::unique_lock lock(queue->mutex);
        if (take(*queue, msg, window, filterMin, filterMax, true)) {
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        // Each call ends at most one pass, just before it would sleep. It then searches again,
        // since endPass may have posted WM_CLOSE or the host may have queued something.
        if (!passEnded) {
            passEnded = true;
            // endPass takes the system lock and may then lock this queue to post; holding it here
            // would deadlock.
            lock.unlock();
            endPass(queue);
            continue;
        }
        // Wait for anything new: a posted or sent message or the quit flag.
        const std::size_t posted = queue->posted.size();
        // Compares against the number of messages already searched under this lock. Waiting merely
        // for a non-empty queue would spin on messages that the filter rejects.
        queue->changed.wait(lock, [&] {
            return queue->posted.size() != posted || !queue->sent.empty() || queue->quitPending;
        });
    }
}

BOOL TranslateMessage(const MSG* /*msg*/) { return FALSE; }

LRESULT DispatchMessageA(const MSG* msg) {
    // A message without a window, such as one from PostThreadMessageA, has no procedure and is
    // dropped.
    if (msg == nullptr || msg->hwnd == nullptr) return 0;
    WNDPROC proc = procedureFor(msg->hwnd);
    return proc != nullptr ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<Queue> queue;
    if (window == nullptr) {
        // Without a window the message goes to the calling thread's own queue.
        queue = detail::currentQueue();
    } else {
        WindowSystem& system = detail::windowSystem();
        std::lock_guard lock(system.mutex);
        auto w = detail::findWindow(system, window);
        if (w == nullptr) return detail::fail(ERROR_INVALID_WINDOW_HANDLE);
        queue = w->queue;
    }
    // The system lock is already released. The shared pointer keeps the queue alive, and its ended
    // flag covers a thread that ends in between.
    if (!detail::postToQueue(*queue, window, message, wParam, lParam)) {
        return detail::fail(ERROR_INVALID_WINDOW_HANDLE);
    }
    return TRUE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<Queue> queue;
    {
        WindowSystem& system = detail::windowSystem();
        std::lock_guard lock(system.mutex);
        auto it = system.queues.find(threadId);
        // A thread that has not used its queue yet is not in the table, so posting to it fails.
        if (it == system.queues.end()) return detail::fail(ERROR_INVALID_THREAD_ID);
        queue = it->second;
    }
    if (!detail::postToQueue(*queue, nullptr, message, wParam, lParam)) {
        return detail::fail(ERROR_INVALID_THREAD_ID);
    }
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    const std::shared_ptr<Queue> queue = detail::currentQueue();
    {
        std::lock_guard lock(queue->mutex);
        // Only a flag is set, so take can deliver matching posted messages first. A second call
        // before delivery replaces the exit code.
        queue->quitPending = true;
        queue->quitCode = exitCode;
    }
    queue->changed.notify_all();
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The sender needs a queue of its own, because the answer arrives through that queue's lock
    // and condition.
    const std::shared_ptr<Queue> self = detail::currentQueue();
    std::shared_ptr<Queue> target;
    WNDPROC proc = nullptr;
    {
        WindowSystem& system = detail::windowSystem();
        std::lock_guard lock(system.mutex);
        auto w = detail::findWindow(system, window);
        if (w == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (w->queue == self) {
            proc = w->proc;
        } else {
            target = w->queue;
        }
    }
    // A window of this thread gets a direct call, ahead of anything posted and with no lock held.
    if (proc != nullptr) return proc(window, message, wParam, lParam);

    auto call = platform::makeCrtShared<SentCall>();
    *call = SentCall{window, message, wParam, lParam, self};
    {
        std::lock_guard lock(target->mutex);
        // The queue may have ended since the window was looked up. Nobody would answer a call
        // added now, so the result is 0.
        if (target->ended) return 0;
        target->sent.push_back(call);
    }
    target->changed.notify_all();
    for (;;) {
        handleSent(*self);  // a message sent to us meanwhile must not deadlock the pair
        std::unique_lock lock(self->mutex);
        // Wakes for the answer or for a message sent to this thread. If A sends to B and B's
        // procedure sends back to A, A handles that call here, which lets B finish and answer.
        // Posted messages do not end the wait.
        self->changed.wait(lock, [&] { return call->done || !self->sent.empty(); });
        if (call->done) return call->result;
    }
}

BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
    // Takes only messages for the dialog itself. TRUE means the message has already been
    // dispatched, so the caller must not dispatch it again.
    if (dialog == nullptr || msg == nullptr || msg->hwnd != dialog || !IsWindow(dialog)) {
        return FALSE;
    }
    DispatchMessageA(msg);
    return TRUE;
}

void resetWindowSystem() {
    WindowSystem& system = detail::windowSystem();
    platform::CrtVector<std::shared_ptr<SentCall>> pending;
    {
        std::lock_guard lock(system.mutex);
        system.windows.clear();
        system.classes.clear();
        system.cursorCount = 0;
        system.screenWidth = 1920;
        system.screenHeight = 1080;
        system.closeOverridden = false;
        system.closeOverride = -1;
        system.firstTopLevelSeen = false;
        system.closeWindow = nullptr;
        system.closeAtPass = 0;
        system.hostWindow = nullptr;
        system.hostShown = false;
        // Turns the stepped clock off only if a window had armed it, so a clock switched on by
        // other means keeps running.
        if (system.steppedThread != 0) {
            system.steppedThread = 0;
            setSteppedClock(false);
        }
        // The queues are emptied but stay in the table, because their threads still hold them and
        // would not register them again.
        for (auto& [id, queue] : system.queues) {
            std::lock_guard queueLock(queue->mutex);
            queue->posted.clear();
            queue->quitPending = false;
            queue->quitCode = 0;
            queue->passes = 0;
            // Collected under the locks and answered with 0 after them, as in endQueue, so no
            // sender is left waiting.
            pending.insert(pending.end(), queue->sent.begin(), queue->sent.end());
            queue->sent.clear();
        }
    }
    for (auto& call : pending) detail::completeSent(*call, 0);
}

}  // namespace win32
