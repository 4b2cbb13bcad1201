// Threads: _beginthreadex on pthreads, suspended start, recorded priorities, ids and names.
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <new>

#include "platform/win32/kernel_object.h"

namespace win32 {
namespace {

// A Windows thread's stack size is what it commits first; its stack grows to the program's
// reserve, 1 MB unless linked otherwise. The OpenGL driver's shader compiler, which runs on the
// drawing thread, needs that much too.
constexpr std::size_t kMinimumStack = 1024 * 1024;
// The sanitizers enlarge every frame (and keep redzones around locals): a stack asked for by
// its uninstrumented size gets this much instead, at least.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kSanitizedMinimumStack = 256 * 1024;
#else
constexpr std::size_t kSanitizedMinimumStack = 0;
#endif

struct Thread final : KernelObject {
    Thread(ThreadProc p, void* a, DWORD i, bool suspended)
        : KernelObject(Kind::Thread, true, false),
          proc(p),
          arg(a),
          id(i),
          suspendCount(suspended ? 1 : 0) {}

    const ThreadProc proc;
    void* const arg;
    const DWORD id;
    std::atomic<int> priority{THREAD_PRIORITY_NORMAL};
    // Object lock.
    DWORD suspendCount;
    DWORD exitCode = STILL_ACTIVE;
};

std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;

DWORD newThreadId() {
    DWORD id = g_nextThreadId.fetch_add(1);
    if (id == 0) id = g_nextThreadId.fetch_add(1);  // 0 is never an id
    return id;
}

void* threadMain(void* raw) {
    auto* self = static_cast<Thread*>(raw);
    t_threadId = self->id;
    {
        std::unique_lock lock(self->mutex);
        self->changed.wait(lock, [self] { return self->suspendCount == 0; });
    }
    DWORD code = self->proc(self->arg);
    // The thread's windows and queue end with it, before a wait on it returns.
    detail::endThreadMessageQueue();
    {
        std::lock_guard lock(self->mutex);
        self->exitCode = code;
        self->signalled = true;
    }
    self->changed.notify_all();
    detail::release(self);  // may free self: touch nothing after
    return nullptr;
}

std::size_t stackSizeFor(unsigned requested) {
    std::size_t size =
        std::max({static_cast<std::size_t>(requested), static_cast<std::size_t>(PTHREAD_STACK_MIN),
                  kMinimumStack, kSanitizedMinimumStack});
    long page = sysconf(_SC_PAGESIZE);
    std::size_t p = page > 0 ? static_cast<std::size_t>(page) : 4096;
    return (size + p - 1) / p * p;
}

bool validPriority(int priority) {
    switch (priority) {
        case THREAD_PRIORITY_IDLE:
        case THREAD_PRIORITY_LOWEST:
        case THREAD_PRIORITY_BELOW_NORMAL:
        case THREAD_PRIORITY_NORMAL:
        case THREAD_PRIORITY_ABOVE_NORMAL:
        case THREAD_PRIORITY_HIGHEST:
        case THREAD_PRIORITY_TIME_CRITICAL:
            return true;
        default:
            return false;
    }
}

}  // namespace

HANDLE BeginThreadEx(unsigned stackSize, ThreadProc proc, void* arg, DWORD flags, DWORD* threadId) {
    if (proc == nullptr) return nullptr;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return nullptr;
    bool ok = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0;
    if (ok && stackSize != 0) ok = pthread_attr_setstacksize(&attr, stackSizeFor(stackSize)) == 0;

    auto* thread =
        new (std::nothrow) Thread(proc, arg, newThreadId(), (flags & CREATE_SUSPENDED) != 0);
    if (thread == nullptr) {
        pthread_attr_destroy(&attr);
        return nullptr;
    }
    // One handle for the creator, one internal reference for the running thread.
    HANDLE handle = detail::registerObject(thread, 1);
    pthread_t native;
    if (ok) ok = pthread_create(&native, &attr, &threadMain, thread) == 0;
    pthread_attr_destroy(&attr);
    if (!ok) {
        detail::release(thread);
        CloseHandle(handle);
        return nullptr;
    }
    if (threadId != nullptr) *threadId = thread->id;
    return handle;
}

DWORD ResumeThread(HANDLE handle) {
    auto* thread = static_cast<Thread*>(detail::acquire(handle, KernelObject::Kind::Thread));
    if (thread == nullptr) return 0xFFFFFFFFu;
    DWORD previous;
    {
        std::lock_guard lock(thread->mutex);
        previous = thread->suspendCount;
        if (thread->suspendCount > 0) --thread->suspendCount;
    }
    thread->changed.notify_all();
    detail::release(thread);
    return previous;
}

BOOL SetThreadPriority(HANDLE handle, int priority) {
    if (!validPriority(priority)) return FALSE;
    auto* thread = static_cast<Thread*>(detail::acquire(handle, KernelObject::Kind::Thread));
    if (thread == nullptr) return FALSE;
    thread->priority.store(priority);
    detail::release(thread);
    return TRUE;
}

int GetThreadPriority(HANDLE handle) {
    auto* thread = static_cast<Thread*>(detail::acquire(handle, KernelObject::Kind::Thread));
    if (thread == nullptr) return THREAD_PRIORITY_ERROR_RETURN;
    int priority = thread->priority.load();
    detail::release(thread);
    return priority;
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exitCode) {
    if (exitCode == nullptr) return FALSE;
    auto* thread = static_cast<Thread*>(detail::acquire(handle, KernelObject::Kind::Thread));
    if (thread == nullptr) return FALSE;
    {
        std::lock_guard lock(thread->mutex);
        *exitCode = thread->exitCode;
    }
    detail::release(thread);
    return TRUE;
}

DWORD GetCurrentThreadId() {
    if (t_threadId == 0) t_threadId = newThreadId();
    return t_threadId;
}

DWORD GetThreadId(HANDLE handle) {
    auto* thread = static_cast<Thread*>(detail::acquire(handle, KernelObject::Kind::Thread));
    if (thread == nullptr) return 0;
    DWORD id = thread->id;
    detail::release(thread);
    return id;
}

void SetCurrentThreadName(const char* name) {
    if (name == nullptr) return;
    char truncated[16];  // the kernel keeps 15 characters and the terminator
    std::strncpy(truncated, name, sizeof truncated - 1);
    truncated[sizeof truncated - 1] = '\0';
    pthread_setname_np(pthread_self(), truncated);
}

}  // namespace win32
