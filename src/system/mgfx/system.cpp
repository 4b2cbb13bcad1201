// CDX9System: creation, start-up, shut-down, locks, the service chain, timer and lock hook.
#include "system/mgfx/system.h"

#include <atomic>
#include <cstring>
#include <new>

#include "platform/cpu/cpu.h"
#include "system/fs/file_system.h"

namespace mgfx {
namespace {

// Keeps one reference-counted system object behind an atomic pointer and takes it from creation to
// teardown. The creation functions share or adopt an existing object, or construct one, publish it
// and set its allocator before start(), which draws the file system's memory from it.
// onFinalRelease() undoes the start in dependency order and ends the object's life. The timer and
// the lock hook look the object up on each call and accept its absence.
std::atomic<CDX9System*> g_system{nullptr};
std::atomic<LockHook> g_lockHook{nullptr};

constexpr S_ALLOCATION_INFO kSystemInfo{ALLOC_TAG_SYSTEM, 0};
constexpr win32::DWORD kCurrentDirectoryBytes = 260;

// Answers a reference, so the caller's record must stay alive while it is read.
const S_SYSTEM_CONFIG& configOrDefault(const S_SYSTEM_CONFIG* config) {
    static const S_SYSTEM_CONFIG defaults = defaultSystemConfig();
    return config != nullptr ? *config : defaults;
}

CDX9System* adopt(CDX9System* existing) {
    g_system.store(existing);
    existing->addRef();
    return existing;
}

// "C:\Games" becomes "/C\Games": the drive moves right over the ':' behind a new '/'.
void toSlashDrive(char* path) {
    char* colon = std::strchr(path, ':');
    if (colon == nullptr) return;
    // The character count stays the same, so the buffer needs no spare byte; memmove is needed
    // because the two ranges can overlap.
    std::memmove(path + 1, path, static_cast<std::size_t>(colon - path));
    path[0] = '/';
}

// What clock() answers on the original platform: a 32-bit count of milliseconds, widened with
// its sign. The host's clock() counts processor time in other units, so the platform clock's
// milliseconds stand in for it.
std::int64_t clockMilliseconds() { return static_cast<std::int32_t>(win32::GetTickCount()); }

}  // namespace

S_SYSTEM_CONFIG defaultSystemConfig() { return S_SYSTEM_CONFIG{{0x20007, 5, 0, 1, 0, 0}, nullptr}; }

CDX9System* getSystem() { return g_system.load(); }

CDX9System::CDX9System() = default;

CDX9System::~CDX9System() = default;

CDX9System* createSystem(IMemoryAllocator* allocator, const S_SYSTEM_CONFIG* config) {
    if (CDX9System* system = g_system.load()) {
        system->addRef();
        return system;
    }
    const S_SYSTEM_CONFIG& cfg = configOrDefault(config);
    if (cfg.existing != nullptr) return adopt(cfg.existing);
    if (allocator == nullptr || !allocator->isThreadSafe()) return nullptr;
    void* memory =
        allocator->allocateAligned(sizeof(CDX9System), alignof(CDX9System), &kSystemInfo);
    if (memory == nullptr) return nullptr;
    auto* system = new (memory) CDX9System();
    g_system.store(system);
    system->m_allocator = allocator;
    return system->start(nullptr, 0, &cfg);
}

// A configured existing object wins over the global one here, while createSystem() looks at the
// global one first.
CDX9System* createSystemInBlock(void* block, std::size_t size, const S_SYSTEM_CONFIG* config) {
    const S_SYSTEM_CONFIG& cfg = configOrDefault(config);
    if (cfg.existing != nullptr) return adopt(cfg.existing);
    if (CDX9System* system = g_system.load()) {
        system->addRef();
        return system;
    }
    if (block == nullptr || size <= sizeof(CDX9System)) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    // Rounds down to the alignment: a block at 4096 of 1001 bytes with an object of 400 aligned to
    // 8 gives 4697, then 4696, leaving 600 bytes in front.
    const std::uintptr_t place =
        (start + size - sizeof(CDX9System)) / alignof(CDX9System) * alignof(CDX9System);
    // Rounding can step in front of an unaligned block that is barely larger than the object.
    if (place < start) return nullptr;
    auto* system = new (reinterpret_cast<void*>(place)) CDX9System();
    g_system.store(system);
    system->m_allocator = &system->m_embeddedAllocator;
    return system->start(block, place - start, &cfg);
}

CDX9System* CDX9System::start(void* block, std::size_t size, const S_SYSTEM_CONFIG* config) {
    const S_SYSTEM_CONFIG& cfg = configOrDefault(config);
    // The locks must exist before addRef() below, since reference counts are taken under the
    // system lock.
    win32::InitializeCriticalSection(&m_systemLock);
    win32::InitializeCriticalSection(&m_allocatorLock);
    win32::InitializeCriticalSection(&m_logLock);

    m_hasIdentification = cpu::hasIdentification();
    // Bit 4 of EDX in CPUID leaf 1 reports the time stamp counter; the leaf is read only when
    // identification exists.
    m_hasTimeStampCounter = m_hasIdentification && (cpu::identify(1, 0).edx & (1u << 4)) != 0;
    win32::LONGLONG frequency = 0;
    m_hasHighResolutionCounter =
        m_hasTimeStampCounter && win32::QueryPerformanceFrequency(&frequency) != win32::FALSE;
    m_counterFrequency = m_hasHighResolutionCounter ? frequency : 1000;

    if (block != nullptr && size != 0) m_embeddedAllocator.init(block, size, 4, 4, 16);
    // Drops whichever hook was set before, so a custom one has to be installed after start().
    setLockHook(&lockHook);
    addRef();
    // Zero flags mean a system without a file system: the start succeeds and getFileSystem() stays
    // null.
    if (cfg.fileSystem.flags == 0) return this;

    const std::size_t required = CFileSystem::getRequiredMemory(&cfg.fileSystem);
    void* memory = m_allocator->allocate(required, &kSystemInfo);
    // A non-zero answer from create() is a failure. Clearing both pointers lets the test below
    // cover it together with a failed allocation, and keeps the shut-down from destroying a file
    // system that never started.
    if (memory != nullptr &&
        CFileSystem::create(&m_fileSystem, &cfg.fileSystem, memory, required) != 0) {
        m_fileSystem = nullptr;
        m_allocator->free(memory);
        memory = nullptr;
    }
    if (memory == nullptr) {
        // Drops the reference taken above, which may end this object, so no member may be touched
        // afterwards.
        release();  // shuts the object down
        g_system.store(nullptr);
        return nullptr;
    }

    if ((cfg.fileSystem.flags & FS_FLAG_MOUNT_CURRENT) != 0) {
        char directory[kCurrentDirectoryBytes];
        const win32::DWORD length = win32::GetCurrentDirectoryA(sizeof directory, directory);
        // Zero means failure, and a value of at least the buffer size means the path did not fit.
        // Either way the start still succeeds, with the directory left unchanged.
        if (length != 0 && length < sizeof directory) {
            if ((cfg.fileSystem.flags & FS_FLAG_SLASH_NAMES) != 0) toSlashDrive(directory);
            m_fileSystem->changeDirectory(directory);
        }
    }
    return this;
}

void CDX9System::onFinalRelease() {
    for (CSystemService* service = m_services; service != nullptr;) {
        // Read before the release, because the service may destroy itself there.
        CSystemService* next = service->next;
        service->release();
        service = next;
    }
    m_services = nullptr;

    if (m_fileSystem != nullptr) {
        // Has to come before detach(), as this memory may belong to the embedded allocator.
        m_allocator->free(CFileSystem::destroy(m_fileSystem));
        m_fileSystem = nullptr;
    }

    m_embeddedAllocator.detach();
    setLockHook(nullptr);
    // Cleared before the locks go, so that late counts and the free below take the fallback
    // locks instead of deleted ones.
    CDX9System* self = this;
    // Clears the pointer only if it still names this object; another one adopted meanwhile stays
    // published.
    g_system.compare_exchange_strong(self, nullptr);
    win32::DeleteCriticalSection(&m_systemLock);
    win32::DeleteCriticalSection(&m_allocatorLock);
    win32::DeleteCriticalSection(&m_logLock);

    // Copied out because the member is gone after the destructor. An object placed in a block uses
    // its own embedded allocator, and its memory stays with the block's owner.
    IMemoryAllocator* allocator = m_allocator;
    const bool ownMemory = allocator != &m_embeddedAllocator;
    this->~CDX9System();
    if (ownMemory) allocator->free(this);
}

void CDX9System::lockSystem() { win32::EnterCriticalSection(&m_systemLock); }
void CDX9System::unlockSystem() { win32::LeaveCriticalSection(&m_systemLock); }
void CDX9System::lockLog() { win32::EnterCriticalSection(&m_logLock); }
void CDX9System::unlockLog() { win32::LeaveCriticalSection(&m_logLock); }
void CDX9System::lockAllocator() { win32::EnterCriticalSection(&m_allocatorLock); }
void CDX9System::unlockAllocator() { win32::LeaveCriticalSection(&m_allocatorLock); }

// Null only reads the front. A service already in the chain must not be added again: re-adding the
// front one would link it to itself and the shut-down walk would never end.
CSystemService* CDX9System::addService(CSystemService* service) {
    lockSystem();
    CSystemService* previous = m_services;
    if (service != nullptr) {
        service->next = previous;
        m_services = service;
    }
    unlockSystem();
    return previous;
}

std::int64_t getTimerTicks() {
    CDX9System* system = g_system.load();
    if (system != nullptr && system->hasHighResolutionCounter()) {
        win32::LONGLONG count = 0;
        win32::QueryPerformanceCounter(&count);
        return count;
    }
    // Milliseconds agree with the frequency of 1000 that start() sets when there is no
    // high-resolution counter.
    return clockMilliseconds();
}

void lockHook(std::uint8_t leave) {
    CDX9System* system = g_system.load();
    if (system == nullptr) return;
    if (leave == 0) {
        system->lockLog();
    } else {
        system->unlockLog();
    }
}

LockHook setLockHook(LockHook hook) { return g_lockHook.exchange(hook); }

LockHook getLockHook() { return g_lockHook.load(); }

}  // namespace mgfx
