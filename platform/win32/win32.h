// Our stand-in for the parts of the Win32 interface the program calls, on POSIX.
//
// Contract, in brief:
// - Kernel objects (threads, events) are opaque handles; CloseHandle drops one handle reference,
//   and the object lives while a handle or a running thread still needs it.
// - Threads start suspended when asked, run proc(arg), and their exit code is proc's result.
//   Priorities are recorded and answered back; the host scheduler is not changed.
// - Events are auto- or manual-reset; a name makes CreateEventA open the existing event of
//   that name. WaitForSingleObject waits on events and threads (a thread is signalled once ended).
// - Critical sections are recursive locks.
// - The high-resolution counter, GetTickCount and Sleep go through replaceable hooks so that
//   tests run without wall time.
// - rand/srand are the C runtime's generator of the original platform: one state per thread,
//   seed 1 by default, results 0..32767.
// - Code pages: 932 (Shift-JIS), 65001 (UTF-8) and the ANSI code page, which is 932 here.
//   Conversion runs through iconv; invalid input makes the call fail (answer 0).
// Every function may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win32 {

using DWORD = std::uint32_t;
using BOOL = int;
using LONG = std::int32_t;
using LONGLONG = std::int64_t;
using UINT = unsigned int;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// ---------------------------------------------------------------------------------------------
// Handles

struct KernelObject;
using HANDLE = KernelObject*;

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// Drops one reference to the object; false for a null or unknown handle.
BOOL CloseHandle(HANDLE handle);

// Waits until the event or thread is signalled, or the time-out (milliseconds) passes.
// An auto-reset event is reset by the wait that sees it. WAIT_FAILED for a null handle.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// ---------------------------------------------------------------------------------------------
// Threads

constexpr DWORD CREATE_SUSPENDED = 0x4;
constexpr DWORD STILL_ACTIVE = 259;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

using ThreadProc = unsigned (*)(void* arg);

// The C runtime's thread creation (_beginthreadex): stack size 0 takes the default. With
// CREATE_SUSPENDED the thread waits until ResumeThread. Answers null on failure.
HANDLE BeginThreadEx(unsigned stackSize, ThreadProc proc, void* arg, DWORD flags,
                     DWORD* threadId);
// Answers the previous suspend count (0 when it was running), 0xFFFFFFFF for a bad handle.
DWORD ResumeThread(HANDLE thread);
BOOL SetThreadPriority(HANDLE thread, int priority);
// THREAD_PRIORITY_ERROR_RETURN for a bad handle.
int GetThreadPriority(HANDLE thread);
// STILL_ACTIVE while the thread runs, else its exit code.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
DWORD GetCurrentThreadId();
DWORD GetThreadId(HANDLE thread);
// Names the calling thread for debuggers (what the debugger's naming exception does there).
void SetCurrentThreadName(const char* name);

// ---------------------------------------------------------------------------------------------
// Events

// manualReset: stays signalled until ResetEvent. A non-null name opens the event of that name
// when one exists (its reset mode and state are kept), else creates it.
HANDLE CreateEventA(BOOL manualReset, BOOL initialState, const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// ---------------------------------------------------------------------------------------------
// Critical sections (recursive locks)

struct CRITICAL_SECTION {
    alignas(16) unsigned char storage[64];
};

void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);

// ---------------------------------------------------------------------------------------------
// Interlocked operations (full barriers); each answers the new value, except Exchange and
// CompareExchange, which answer the old one.

inline LONG InterlockedIncrement(volatile LONG* value) {
    return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedDecrement(volatile LONG* value) {
    return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchange(volatile LONG* target, LONG value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchangeAdd(volatile LONG* target, LONG value) {
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand) {
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST,
                                __ATOMIC_SEQ_CST);
    return comparand;
}

// ---------------------------------------------------------------------------------------------
// Time

// Sleeps through the sleep hook (default: the real sleep). Sleep(0) yields.
void Sleep(DWORD milliseconds);
using SleepHook = void (*)(DWORD milliseconds);
// Replaces Sleep's body; null restores the real sleep.
void setSleepHook(SleepHook hook);

// The high-resolution counter: ticks of the installed clock at its frequency.
// A clock of frequency 0 stands for a machine without the counter: both Query functions fail
// (FALSE, 0) and GetTickCount reads the clock's ticks as milliseconds.
BOOL QueryPerformanceCounter(LONGLONG* count);
BOOL QueryPerformanceFrequency(LONGLONG* frequency);
// Milliseconds of the same clock, truncated to 32 bits.
DWORD GetTickCount();

// One replaceable clock: now() answers ticks at 'frequency' per second. Installing
// {nullptr, 0} restores the default, a steady clock at 10 MHz.
struct Clock {
    LONGLONG (*now)();
    LONGLONG frequency;
};
void setClock(Clock clock);
// A clock for tests: answers exactly what the test sets, at the given frequency.
void setManualClock(LONGLONG frequency);
void setManualClockTicks(LONGLONG ticks);
void advanceManualClock(LONGLONG ticks);

// ---------------------------------------------------------------------------------------------
// System information

struct SYSTEM_INFO {
    DWORD dwPageSize;
    DWORD dwAllocationGranularity;
    DWORD dwNumberOfProcessors;
};
void GetSystemInfo(SYSTEM_INFO* info);
// Test hook: answers *info from now on; null restores the host's figures.
void setSystemInfoOverride(const SYSTEM_INFO* info);

// GetCurrentDirectoryA: copies the current directory with its terminator when it fits in
// bufferLength bytes and answers its length without terminator; otherwise answers the size
// needed (with terminator); 0 on failure.
DWORD GetCurrentDirectoryA(DWORD bufferLength, char* buffer);

// ---------------------------------------------------------------------------------------------
// Debugger

// Writes the text to standard error, or to the hook when one is installed.
void OutputDebugStringA(const char* text);
using DebugOutputHook = void (*)(const char* text);
void setDebugOutputHook(DebugOutputHook hook);
// True when a tracer is attached to the process.
BOOL IsDebuggerPresent();
// Stops in the attached debugger (SIGTRAP).
void DebugBreak();

// ---------------------------------------------------------------------------------------------
// The C runtime's random generator (one state per thread, default seed 1)

constexpr int CRT_RAND_MAX = 32767;
int rand();
void srand(unsigned seed);

// ---------------------------------------------------------------------------------------------
// Code pages

constexpr UINT CP_ACP = 0;
constexpr UINT CP_SHIFT_JIS = 932;
constexpr UINT CP_UTF8 = 65001;

// The ANSI code page of this system: 932.
UINT GetACP();

// Both conversions follow the Win32 rules: a source length of -1 means zero-terminated and the
// terminator is converted too; a destination length of 0 answers the units needed. Answers
// the units written (or needed), 0 on failure (bad code page, invalid input, small buffer).
int MultiByteToWideChar(UINT codePage, const char* source, int sourceLength, char16_t* dest,
                        int destLength);
int WideCharToMultiByte(UINT codePage, const char16_t* source, int sourceLength, char* dest,
                        int destLength);

}  // namespace win32
