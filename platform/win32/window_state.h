// Window and message-queue records shared by the window and queue calls (private to win32).
//
// One lock (WindowSystem::mutex) guards the window table, the classes, the queue table and the
// close setting; each queue has its own lock for its messages. Order: system lock, then a queue
// lock; procedures are always called with no lock held.
// Everything here lives in C-runtime memory (platform/crt/crt_alloc.h): the system record is a
// CrtObject, windows, queues and sent calls are made with makeCrtShared, and every kept
// container and text uses the C-runtime allocator.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/crt/crt_alloc.h"
#include "platform/win32/win32.h"

namespace win32::detail {

struct Queue;

// A message sent to a window of another thread; the sender waits until 'done'.
struct SentCall {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::shared_ptr<Queue> sender;
    // Guarded by the sender's queue lock.
    bool done = false;
    LRESULT result = 0;
};

struct Queue {
    explicit Queue(DWORD id) : threadId(id) {}
    const DWORD threadId;
    std::mutex mutex;
    std::condition_variable changed;
    platform::CrtDeque<MSG> posted;
    platform::CrtDeque<std::shared_ptr<SentCall>> sent;
    bool quitPending = false;
    int quitCode = 0;
    bool ended = false;        // the thread has ended: nothing more is delivered
    std::uint64_t passes = 0;  // pump passes ended (empty removing peeks)
};

struct Window {
    std::uintptr_t id = 0;
    WNDPROC proc = nullptr;
    DWORD threadId = 0;
    std::shared_ptr<Queue> queue;
    HWND parent = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    bool menu = false;
    RECT rect{};
    bool visible = false;
    LONG_PTR userData = 0;
    platform::CrtString title;
    bool destroying = false;
};

struct WindowClass {
    WNDCLASSEXA info;
    platform::CrtString name;
};

struct WindowSystem : platform::CrtObject {
    std::mutex mutex;
    platform::CrtMap<std::uintptr_t, std::shared_ptr<Window>> windows;
    std::uintptr_t nextId = 1;
    platform::CrtVector<WindowClass> classes;
    platform::CrtUnorderedMap<DWORD, std::shared_ptr<Queue>> queues;
    int cursorCount = 0;
    int screenWidth = 1920;
    int screenHeight = 1080;
    // The close setting: armed on the first top-level window.
    bool closeOverridden = false;
    int closeOverride = -1;
    bool firstTopLevelSeen = false;
    HWND closeWindow = nullptr;
    std::uint64_t closeAtPass = 0;
    // The stepped clock, armed with the close setting: the thread whose passes step it (0: none).
    DWORD steppedThread = 0;
    // The window host and the window it shows (the first top-level window), once announced.
    WindowHost* host = nullptr;
    HWND hostWindow = nullptr;
    bool hostShown = false;
};

WindowSystem& windowSystem();

// The window of a handle, or null. Caller holds the system lock.
std::shared_ptr<Window> findWindow(WindowSystem& system, HWND window);
HWND handleOf(const Window& window);

// The calling thread's queue, created on first use.
std::shared_ptr<Queue> currentQueue();

// Appends a posted message and wakes the queue's thread; false when the thread has ended.
bool postToQueue(Queue& queue, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Arms the close setting and the stepped clock when 'window' is the first top-level window.
// Caller holds the lock. Answers true when WM_CLOSE must be posted at once (a setting of 0
// passes).
bool armCloseAfter(WindowSystem& system, HWND window, const Queue& queue);

// The host to tell that 'window' is gone, or null; forgets the hosted window. Caller holds the
// lock.
WindowHost* takeHostGone(WindowSystem& system, HWND window);

// Completes a sent call with its result and wakes the sender.
void completeSent(SentCall& call, LRESULT result);

}  // namespace win32::detail
