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
// - Windows, message queues, display modes, profile files, message boxes and named mutexes
//   (an advisory file lock per name, seen by other processes of the user): win32_window.h,
//   included at the end.
// - Kernel objects, registries and the lists this stand-in keeps live in C-runtime memory
//   (platform/crt/crt_alloc.h); temporary strings inside a call may use the standard allocator.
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
HANDLE BeginThreadEx(unsigned stackSize, ThreadProc proc, void* arg, DWORD flags, DWORD* threadId);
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
// Releases the waits in progress and leaves the event clear: every one of a manual-reset event,
// one (if any) of an auto-reset event. Nothing is remembered when nobody waits.
BOOL PulseEvent(HANDLE event);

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
// Whether the default clock (real time) is the installed clock: not the manual clock, the
// stepped clock or a clock a test set.
bool isDefaultClockOn();

// The stepped clock, for headless runs that must not depend on wall time: a clock at
// STEPPED_CLOCK_FREQUENCY that starts at 0 and moves only by stepClock, exactly 1/60 s a step,
// and a Sleep that never waits more than 1 ms (polls stay polls; no wait lasts for its time).
// The window stand-in turns it on with Z64_STEPPED_CLOCK=1 and steps it once per pump pass of
// the game window's thread. Turning it off restores the default clock and Sleep.
constexpr LONGLONG STEPPED_CLOCK_FREQUENCY = 6'000'000;
constexpr LONGLONG STEPPED_CLOCK_STEP = STEPPED_CLOCK_FREQUENCY / 60;
void setSteppedClock(bool on);
bool isSteppedClockOn();
// One step of 1/60 s; nothing while the stepped clock is off. After the step it calls the step
// hooks in the order added, on the stepping thread.
void stepClock();
// A function stepClock calls after each step (the clocked audio engine renders the passes the
// step made due). Removing waits for a call in progress on another thread.
using ClockStepHook = void (*)(void* context);
void addClockStepHook(ClockStepHook hook, void* context);
void removeClockStepHook(ClockStepHook hook, void* context);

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
// Our own: a hint that the caller is about to write the whole block at once (a heap filled at
// set-up), so the system may back it with large pages. The block's contents are unchanged.
void adviseWholeBlockWrite(void* block, std::size_t size);

// Processor features, from the processor's identification (platform/cpu). Other numbers answer
// FALSE.
constexpr DWORD PF_MMX_INSTRUCTIONS_AVAILABLE = 3;
constexpr DWORD PF_XMMI_INSTRUCTIONS_AVAILABLE = 6;
constexpr DWORD PF_3DNOW_INSTRUCTIONS_AVAILABLE = 7;
constexpr DWORD PF_XMMI64_INSTRUCTIONS_AVAILABLE = 10;
constexpr DWORD PF_SSE3_INSTRUCTIONS_AVAILABLE = 13;
BOOL IsProcessorFeaturePresent(DWORD feature);
// Test hook: while denied, the feature answers FALSE.
void setProcessorFeatureDenied(DWORD feature, bool denied);

// The memory status of the system and of this process's address space, in bytes.
struct MEMORYSTATUSEX {
    DWORD dwLength;      // sizeof(MEMORYSTATUSEX), set by the caller
    DWORD dwMemoryLoad;  // percent of physical memory in use
    std::uint64_t ullTotalPhys;
    std::uint64_t ullAvailPhys;
    std::uint64_t ullTotalPageFile;
    std::uint64_t ullAvailPageFile;
    std::uint64_t ullTotalVirtual;          // the user address space (or the address-space limit)
    std::uint64_t ullAvailVirtual;          // of that, what the process has not mapped
    std::uint64_t ullAvailExtendedVirtual;  // always 0
};
// Physical figures from the host's memory information (MemTotal, MemAvailable, swap); the
// virtual ones from the address-space limit (RLIMIT_AS) when one is set, else the 47-bit user
// address space, less the process's mapped size (VmSize). FALSE with ERROR_INVALID_PARAMETER
// for a null record or a wrong dwLength.
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);
// Test hook: answers *status (dwLength excepted) from now on; null restores the host's figures.
void setMemoryStatusOverride(const MEMORYSTATUSEX* status);

// This process's memory counters (the psapi call), in bytes.
struct PROCESS_MEMORY_COUNTERS {
    DWORD cb;  // sizeof(PROCESS_MEMORY_COUNTERS)
    DWORD PageFaultCount;
    std::size_t PeakWorkingSetSize;  // VmHWM
    std::size_t WorkingSetSize;      // resident memory now (VmRSS)
    std::size_t QuotaPeakPagedPoolUsage;
    std::size_t QuotaPagedPoolUsage;
    std::size_t QuotaPeakNonPagedPoolUsage;
    std::size_t QuotaNonPagedPoolUsage;
    std::size_t PagefileUsage;      // VmSize
    std::size_t PeakPagefileUsage;  // VmPeak
};
// The pseudo handle of the calling process.
HANDLE GetCurrentProcess();
// Only the calling process (its pseudo handle): the resident and mapped sizes from the host's
// process status; the pool and fault counts are 0. FALSE with ERROR_INVALID_PARAMETER for
// another handle, a null record or a cb below the record's size.
BOOL GetProcessMemoryInfo(HANDLE process, PROCESS_MEMORY_COUNTERS* counters, DWORD cb);

// GetCurrentDirectoryA: the current directory as a native path (Z:\...); copies it with its
// terminator when it fits in bufferLength bytes and answers its length without terminator;
// otherwise answers the size needed (with terminator); 0 on failure.
DWORD GetCurrentDirectoryA(DWORD bufferLength, char* buffer);

// ---------------------------------------------------------------------------------------------
// Shell

constexpr int CSIDL_PERSONAL = 5;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;
constexpr std::size_t MAX_PATH = 260;

// The documents folder (CSIDL_PERSONAL only) in native form into path (MAX_PATH bytes):
// $XDG_DOCUMENTS_DIR when set, else $HOME/Documents; the folder need not exist. 0 on success;
// non-zero for another folder, a null path, a missing or relative variable or a result that
// does not fit. Window, token and flags are not used.
int SHGetFolderPathA(void* window, int csidl, void* token, DWORD flags, char* path);

// ---------------------------------------------------------------------------------------------
// Debugger

// Writes the text to standard error, or to the hook when one is installed. Z64_QUIET=1 (read
// at each call) drops what would go to standard error; a hook still gets everything.
void OutputDebugStringA(const char* text);
using DebugOutputHook = void (*)(const char* text);
void setDebugOutputHook(DebugOutputHook hook);
// True when a tracer is attached to the process, or the hook's answer when one is installed.
BOOL IsDebuggerPresent();
// Stops in the attached debugger (SIGTRAP), or calls the hook instead when one is installed.
void DebugBreak();
// Test hooks; null restores the real behaviour.
using DebuggerPresentHook = bool (*)();
void setDebuggerPresentHook(DebuggerPresentHook hook);
using DebugBreakHook = void (*)();
void setDebugBreakHook(DebugBreakHook hook);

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

// ---------------------------------------------------------------------------------------------
// Files
//
// Native paths keep the Windows form: the Linux root is drive Z: (Z:\home\a is /home/a), either
// slash is accepted, and a name that does not exist exactly is looked up without regard to
// case, component by component. Tests may declare further drive letters over host folders with
// a drive type of their choice. Names are bytes of the ANSI code page (932), kept on the host
// as given; paths are walked by character, so a trail byte 0x5C is never a separator. Sharing
// modes are enforced between handles of this process. Failing calls set the thread's last
// error (kept per thread).

using WORD = std::uint16_t;

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_BAD_ARGUMENTS = 160;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_DIRECTORY = 267;

DWORD GetLastError();
void SetLastError(DWORD error);

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// File and find handles are HANDLEs too; failures answer INVALID_HANDLE_VALUE.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t{0});

// 100-nanosecond intervals since 1601-01-01 UTC.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
struct SYSTEMTIME {
    WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
// The 64-bit offset of a transfer (files are never opened for overlapped I/O here: the call
// completes before it returns).
struct OVERLAPPED {
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    char cFileName[260];
    char cAlternateFileName[14];
};

// Dispositions as on the original platform; CREATE_ALWAYS and OPEN_ALWAYS on an existing file
// succeed with ERROR_ALREADY_EXISTS as last error. An open that the sharing of another handle
// of this process forbids fails with ERROR_SHARING_VIOLATION; a directory, with
// ERROR_ACCESS_DENIED. Access 0 opens for size and time queries only.
HANDLE CreateFileA(const char* fileName, DWORD desiredAccess, DWORD shareMode, void* security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
// Without an OVERLAPPED the transfer starts at the file pointer, with one at its offset; either
// way the file pointer ends after the bytes moved, as on the original platform. Short host
// transfers are continued; reading at or past the end succeeds with fewer (or 0) bytes.
// The handle needs GENERIC_READ / GENERIC_WRITE (else ERROR_ACCESS_DENIED).
BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead,
              OVERLAPPED* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytesToWrite, DWORD* bytesWritten,
               OVERLAPPED* overlapped);
BOOL GetFileSizeEx(HANDLE file, LONGLONG* size);
// The creation time is the host's birth time where the file system keeps one, else the change
// time. SetFileTime needs GENERIC_WRITE and cannot change the creation time.
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess,
                 const FILETIME* lastWrite);
BOOL FlushFileBuffers(HANDLE file);

// The pattern's last component may hold '*' and '?' (matched without regard to case);
// "." and ".." are listed for directories as on the original platform.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data);  // ERROR_NO_MORE_FILES at the end
BOOL FindClose(HANDLE find);

DWORD GetFileAttributesA(const char* fileName);
BOOL CreateDirectoryA(const char* pathName, void* security);
BOOL RemoveDirectoryA(const char* pathName);
// Both fail with ERROR_SHARING_VIOLATION while a handle holds the file without
// FILE_SHARE_DELETE. MoveFileA never replaces a target (ERROR_ALREADY_EXISTS).
BOOL DeleteFileA(const char* fileName);
BOOL MoveFileA(const char* existingName, const char* newName);

// MoveFileExA: MOVEFILE_REPLACE_EXISTING replaces an existing file (never a folder, a read-only
// file or one a handle holds without FILE_SHARE_DELETE) in one step, so a reader sees the old
// file or the new one, never a mix; MOVEFILE_WRITE_THROUGH also makes the new name durable.
// Without flags it is MoveFileA. Other flags fail with ERROR_INVALID_PARAMETER.
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;
BOOL MoveFileExA(const char* existingName, const char* newName, DWORD flags);

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;
// rootPath is "X:\" (or "X:"); Z: is fixed, undeclared letters have no root directory.
UINT GetDriveTypeA(const char* rootPath);
// Test hook: drive letter over an absolute host folder with a drive type; a null folder removes
// it. Z: stays the Linux root.
void setDrive(char letter, const char* hostFolder, UINT driveType);
// The host path of a native path (for tests and diagnostics), names that do not exist taken as
// given; false when it names no drive, holds wildcards or does not fit.
bool toHostPath(const char* nativePath, char* buffer, std::size_t size);

// _fullpath: an absolute native path with '\' separators ("." and ".." applied), relative
// paths taken against the current directory; null when it does not fit in maxLength bytes.
// A null absolutePath answers a buffer of its own that the caller releases with free().
char* FullPath(char* absolutePath, const char* relativePath, std::size_t maxLength);

// Host names: native paths are code page 932, host names UTF-8; every call converts at the
// boundary (paths in; listings, GetCurrentDirectoryA, FullPath and SHGetFolderPathA out).
// A native name that is not valid code page 932 fails its call with ERROR_INVALID_NAME. A host
// name code page 932 cannot hold is left out of listings; as the current directory it makes
// GetCurrentDirectoryA and every relative path fail with ERROR_INVALID_NAME (FullPath: null,
// errno EILSEQ); as the documents folder it makes SHGetFolderPathA fail.

// Local times use the host's time zone with the offset in force at the instant converted.
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, FILETIME* fileTime);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime);

// The local date and time. By default the host's wall clock in the host's time zone; while the
// stepped clock is on, LOCAL_TIME_STEPPED_START advanced by the stepped clock's ticks, so a
// headless run sees the same dates every time. A time set by setLocalTime is answered as set
// (with its day of the week) until it is cleared. A null record is ignored.
void GetLocalTime(SYSTEMTIME* systemTime);
// Test hook: GetLocalTime answers *time from now on; null restores the default. Refuses
// (false, nothing changed) a time SystemTimeToFileTime refuses; wDayOfWeek is not read.
bool setLocalTime(const SYSTEMTIME* time);
inline constexpr SYSTEMTIME LOCAL_TIME_STEPPED_START{2020, 4, 3, 1, 12, 0, 0, 0};

// Walks one character of the ANSI code page (932): a lead byte and its trail byte are one
// character. At the terminator answers the same pointer.
const char* CharNextA(const char* text);
BOOL IsDBCSLeadByte(unsigned char byte);

// Test hook: called before every ReadFile/WriteFile; answering non-zero makes the call fail
// with that error after transferring 'allow' bytes (written by the hook, 0 by default).
using FileFaultHook = DWORD (*)(bool write, HANDLE file, DWORD bytes, DWORD* allow);
void setFileFaultHook(FileFaultHook hook);

// ---------------------------------------------------------------------------------------------
// Power requests

using EXECUTION_STATE = DWORD;
constexpr EXECUTION_STATE ES_SYSTEM_REQUIRED = 0x1;
constexpr EXECUTION_STATE ES_DISPLAY_REQUIRED = 0x2;
constexpr EXECUTION_STATE ES_CONTINUOUS = 0x80000000u;
// Records the request and answers the previous state (ES_CONTINUOUS at start). Nothing else
// happens on this platform.
EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE state);
// Test hooks: the requests made since the last clear, in order; only the last 256 are kept.
std::size_t executionStateCallCount();
EXECUTION_STATE executionStateCall(std::size_t i);
void clearExecutionStateCalls();

}  // namespace win32

#include "platform/win32/win32_window.h"
