// The graphics library's process-wide system object, its threads and critical sections.
//
// One CDX9System exists at a time, reached through getSystem(). It owns the library's
// allocator, three locks (system: every CSafeResource count; allocator; log), the counter
// calibration and the file system. Threads and critical sections it creates come from its
// allocator and free themselves there on their final release; they must all be released before
// the system's last reference goes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/win32.h"
#include "system/fs/file_system_config.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CFileSystem;
class CDX9System;

// The file-system record followed by an existing system object to adopt (null: none).
struct S_SYSTEM_CONFIG {
    S_FILE_SYSTEM_CONFIG fileSystem;
    CDX9System* existing;
};
// flags 0x20007, 5 handles, 0 mounts, priority 1, no caches, no existing system.
S_SYSTEM_CONFIG defaultSystemConfig();

// A link of the service chain: released front to back at shut-down.
class CSystemService {
public:
    virtual ~CSystemService() = default;
    virtual void release() = 0;
    CSystemService* next = nullptr;
};

class CSystemCallBack {
public:
    virtual ~CSystemCallBack() = default;
    virtual void call() = 0;
};

class IStandardTask {
public:
    virtual ~IStandardTask() = default;
    virtual void run() {}
};

// A queue of tasks that an application runs on threads of its own. begin announces how many
// pushes follow; flush runs every pushed task and returns only when all of them have finished.
// The pusher keeps ownership of its tasks and may destroy them once flush has returned. Every
// slot of the base does nothing.
class IStandardTaskQueue {
public:
    virtual ~IStandardTaskQueue() = default;
    virtual void begin(std::uint32_t /*count*/) {}
    virtual void push(IStandardTask*) {}
    virtual void remove(IStandardTask*) {}
    virtual void flush() {}
};

class CDX9SimpleThread;
class CDX9CriticalSection;

// Thread function: (thread object, user data) -> exit code.
using ThreadFunction = std::uint32_t (*)(CDX9SimpleThread* thread, void* userData);

class CDX9System : public CSafeResource {
public:
    ~CDX9System() override;
    void onFinalRelease() override;

    // Starts the object over the bytes of 'block' (may be null) with the configuration.
    // Answers this, or null after releasing the object and clearing the global pointer.
    CDX9System* start(void* block, std::size_t size, const S_SYSTEM_CONFIG* config);

    // A waiting thread that runs fn(thread, userData) once start() is called. Count 2: the
    // caller's reference and the running thread's, which it drops when fn returns.
    // priorityIndex 0..6 (idle .. time critical); name may be null. Null on failure.
    CDX9SimpleThread* createThread(ThreadFunction fn, void* userData, unsigned stackSize,
                                   int priorityIndex, const char* name);

    void lockSystem();
    void unlockSystem();
    void lockLog();
    void unlockLog();
    void lockAllocator();
    void unlockAllocator();

    // Pushes an object at the front of the service chain; answers the previous front.
    CSystemService* addService(CSystemService* service);

    IMemoryAllocator* getAllocator() const { return m_allocator; }
    CFileSystem* getFileSystem() const { return m_fileSystem; }
    bool hasIdentification() const { return m_hasIdentification; }
    bool hasTimeStampCounter() const { return m_hasTimeStampCounter; }
    bool hasHighResolutionCounter() const { return m_hasHighResolutionCounter; }
    std::int64_t getCounterFrequency() const { return m_counterFrequency; }

private:
    friend CDX9System* createSystem(IMemoryAllocator*, const S_SYSTEM_CONFIG*);
    friend CDX9System* createSystemInBlock(void*, std::size_t, const S_SYSTEM_CONFIG*);
    friend struct CDX9SystemTestAccess;  // tests observe the locks
    CDX9System();

    bool m_hasIdentification = false;
    bool m_hasTimeStampCounter = false;
    bool m_hasHighResolutionCounter = false;
    std::int64_t m_counterFrequency = 1000;
    IMemoryAllocator* m_allocator = nullptr;
    CSafeMemoryAllocator m_embeddedAllocator;
    win32::CRITICAL_SECTION m_systemLock;
    win32::CRITICAL_SECTION m_allocatorLock;
    win32::CRITICAL_SECTION m_logLock;
    CFileSystem* m_fileSystem = nullptr;
    CSystemService* m_services = nullptr;
};

// The global system object, or null.
CDX9System* getSystem();

// Existing system: one more reference. configuration->existing: adopted. Otherwise allocates
// from 'allocator' (tag 2), which must be thread-safe, and starts without a block.
CDX9System* createSystem(IMemoryAllocator* allocator, const S_SYSTEM_CONFIG* config);
// Places the object at the end of 'block' and starts it over the bytes in front of it.
// A block no larger than the object is refused (null).
CDX9System* createSystemInBlock(void* block, std::size_t size, const S_SYSTEM_CONFIG* config);

// 64-bit ticks: the high-resolution counter when the system has one, else clock().
std::int64_t getTimerTicks();

class CDX9SimpleThread : public CSafeResource {
public:
    void onFinalRelease() override;
    // Lets the thread run its function (signals the start event).
    void start();
    // Waits for the thread to end; answers its exit code (STILL_ACTIVE if it can't be read).
    std::uint32_t join();

    win32::HANDLE getStartEvent() const { return m_startEvent; }
    win32::HANDLE getHandle() const { return m_handle; }
    std::uint32_t getThreadId() const { return m_threadId; }
    void* getUserData() const { return m_userData; }
    // The name stored behind the object, or null.
    const char* getName() const;

private:
    friend class CDX9System;
    static unsigned entry(void* self);

    std::uint32_t m_threadId = 0;
    win32::HANDLE m_handle = nullptr;
    win32::HANDLE m_startEvent = nullptr;
    bool m_hasName = false;
    void* m_userData = nullptr;
    ThreadFunction m_function = nullptr;
};

class CDX9CriticalSection : public CSafeResource {
public:
    void onFinalRelease() override;
    void enter() { win32::EnterCriticalSection(&m_section); }
    void leave() { win32::LeaveCriticalSection(&m_section); }
    win32::CRITICAL_SECTION* get() { return &m_section; }

private:
    friend CDX9CriticalSection* createCriticalSection(CDX9System* system);
    win32::CRITICAL_SECTION m_section;
};

// Holds a critical-section object for a scope; a null object locks nothing.
class CScopedLock {
public:
    explicit CScopedLock(CDX9CriticalSection* section) : m_section(section) {
        if (m_section != nullptr) m_section->enter();
    }
    ~CScopedLock() {
        if (m_section != nullptr) m_section->leave();
    }
    CScopedLock(const CScopedLock&) = delete;
    CScopedLock& operator=(const CScopedLock&) = delete;

private:
    CDX9CriticalSection* m_section;
};

// A critical section from the system's allocator (tag 2) with count 1, or null.
CDX9CriticalSection* createCriticalSection(CDX9System* system);

// The process-wide lock hook: leave == 0 enters the log lock, anything else leaves it.
using LockHook = void (*)(std::uint8_t leave);
void lockHook(std::uint8_t leave);
// Replaces the hook (null clears it); answers the previous one.
LockHook setLockHook(LockHook hook);
LockHook getLockHook();

}  // namespace mgfx
