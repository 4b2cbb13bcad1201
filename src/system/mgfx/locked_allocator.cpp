// The locking allocator wrappers, the interface's zeroed forms and the process-wide settings.
#include <atomic>
#include <cstring>
#include <mutex>

#include "system/mgfx/allocator.h"
#include "system/mgfx/memory_allocator_detail.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

// Wraps a lock around an allocator and keeps the process-wide allocator settings. Each
// CLockedMemoryAllocator method defined here builds a Hold on m_lock and forwards to the same
// method of m_allocator, so one call is one locked step. The Lock type decides what is locked: the
// system object's allocator lock, with a shared fallback mutex while there is no system, or a
// critical section given by the caller. The settings are atomics outside these locks; the notify
// functions read the callback from them and pass failed requests on to it.
std::atomic<ICMemoryAllocatorCallBack*> g_callBack{nullptr};
// Three flags packed into one word by setAllocatorMode: a is 4, b is 2 and c is 1.
std::atomic<std::uint32_t> g_mode{0};
std::atomic<std::uint32_t> g_option{0};

// Serialises CSafeMemoryAllocator calls while no system object exists (an allocator the system
// object itself is allocated from). Recursive like the allocator lock it stands in for.
std::recursive_mutex& fallbackAllocatorLock() {
    // Built on first use, so an allocator used during static initialisation finds it ready. All
    // allocators that run without a system share this one mutex.
    static std::recursive_mutex lock;
    return lock;
}

// Scope guard for lock types with enter and leave, which std::lock_guard cannot use. In a return
// statement the result is computed before the destructor leaves the lock, so the getters below
// read under it.
template <class Lock>
class Hold {
public:
    explicit Hold(Lock& lock) : m_lock(lock) { m_lock.enter(); }
    ~Hold() { m_lock.leave(); }
    // A copy would leave the lock a second time.
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    Lock& m_lock;
};

}  // namespace

namespace detail {

void notifyAllocateFailed(std::size_t size, const S_ALLOCATION_INFO* info) {
    // Loaded once, so the null check and the call use the same pointer even if another thread
    // changes the callback in between. Removing a callback does not wait for a call in progress,
    // so the object must outlive any that may still be running.
    if (auto* callBack = g_callBack.load()) callBack->onAllocateFailed(size, info);
}
void notifyAllocateAlignedFailed(std::size_t size, std::size_t alignment,
                                 const S_ALLOCATION_INFO* info) {
    if (auto* callBack = g_callBack.load()) {
        callBack->onAllocateAlignedFailed(size, alignment, info);
    }
}
void notifyReallocateFailed(void* p, std::size_t size, const S_ALLOCATION_INFO* info) {
    if (auto* callBack = g_callBack.load()) callBack->onReallocateFailed(p, size, info);
}
void notifyReallocateAlignedFailed(void* p, std::size_t size, std::size_t alignment,
                                   const S_ALLOCATION_INFO* info) {
    if (auto* callBack = g_callBack.load()) {
        callBack->onReallocateAlignedFailed(p, size, alignment, info);
    }
}

}  // namespace detail

// With query set, callback is ignored and the current one answered. Otherwise the answer is the
// new callback, not the replaced one, so a caller that wants to restore the old one has to query
// it first.
ICMemoryAllocatorCallBack* setAllocatorCallBack(ICMemoryAllocatorCallBack* callback, bool query) {
    if (!query) g_callBack.store(callback);
    return g_callBack.load();
}

std::uint32_t setAllocatorMode(bool a, bool b, bool c, bool query) {
    // For example a and c without b give 4 | 1 = 5. All three flags are replaced together; one
    // cannot be changed alone.
    if (!query) g_mode.store((a ? 4u : 0u) | (b ? 2u : 0u) | (c ? 1u : 0u));
    return g_mode.load();
}

std::uint32_t setAllocatorOption(std::uint32_t value, bool query) {
    if (!query) g_option.store(value);
    return g_option.load();
}

// Calls the virtual allocate, so a derived class gets zeroing without writing its own. Just the
// size bytes asked for are cleared; if the block was rounded up, the rest keeps its old content. A
// failed allocation is answered as null.
void* IMemoryAllocator::allocateZeroed(std::size_t size, const S_ALLOCATION_INFO* info) {
    void* p = allocate(size, info);
    if (p != nullptr) std::memset(p, 0, size);
    return p;
}

void* IMemoryAllocator::allocateAlignedZeroed(std::size_t size, std::size_t alignment,
                                              const S_ALLOCATION_INFO* info) {
    void* p = allocateAligned(size, alignment, info);
    if (p != nullptr) std::memset(p, 0, size);
    return p;
}

// The system lock is chosen per call: a system that appears or goes away while another thread
// is inside the allocator is outside the contract (everything is released before shut-down).
void SystemAllocatorLock::enter() {
    if (CDX9System* system = getSystem()) {
        system->lockAllocator();
    } else {
        fallbackAllocatorLock().lock();
    }
}

// Keeps no record of which lock enter took but repeats the same question, so the two match only
// while the system object neither appears nor goes away in between.
void SystemAllocatorLock::leave() {
    if (CDX9System* system = getSystem()) {
        system->unlockAllocator();
    } else {
        fallbackAllocatorLock().unlock();
    }
}

void CriticalSectionObjectLock::enter() {
    // Without a section there is no locking at all, and calls from several threads are not kept
    // apart.
    if (section != nullptr) section->enter();
}

void CriticalSectionObjectLock::leave() {
    if (section != nullptr) section->leave();
}

// Shares the section by reference count: the reference taken here keeps it alive for the wrapper
// even if the caller releases its own first. Null is accepted.
CExclusiveSafeMemoryAllocator::CExclusiveSafeMemoryAllocator(CDX9CriticalSection* lock) {
    m_lock.section = lock;
    if (lock != nullptr) lock->addRef();
}

// Gives back the constructor's reference; the section lives on while others hold one.
CExclusiveSafeMemoryAllocator::~CExclusiveSafeMemoryAllocator() { safeRelease(m_lock.section); }

// Locked like the other calls, so a thread that calls in meanwhile waits until the set-up is
// complete.
template <class Lock>
void CLockedMemoryAllocator<Lock>::init(void* block, std::size_t size, unsigned granuleShift,
                                        unsigned binShift, unsigned binCount) {
    Hold hold(m_lock);
    m_allocator.init(block, size, granuleShift, binShift, binCount);
}

template <class Lock>
void CLockedMemoryAllocator<Lock>::reset() {
    Hold hold(m_lock);
    m_allocator.reset();
}

template <class Lock>
void CLockedMemoryAllocator<Lock>::detach() {
    Hold hold(m_lock);
    m_allocator.detach();
}

// A snapshot: other threads may allocate as soon as the lock is left, so a request of this size
// can still fail.
template <class Lock>
std::size_t CLockedMemoryAllocator<Lock>::getLargestFreeSize() {
    Hold hold(m_lock);
    return m_allocator.getLargestFreeSize();
}

template <class Lock>
std::size_t CLockedMemoryAllocator<Lock>::getTagUsedSize(std::int32_t tag) {
    Hold hold(m_lock);
    return m_allocator.getTagUsedSize(tag);
}

template <class Lock>
std::size_t CLockedMemoryAllocator<Lock>::getUsedSize() {
    Hold hold(m_lock);
    return m_allocator.getUsedSize();
}

template <class Lock>
std::size_t CLockedMemoryAllocator<Lock>::getCapacity() {
    Hold hold(m_lock);
    return m_allocator.getCapacity();
}

template <class Lock>
void* CLockedMemoryAllocator<Lock>::allocate(std::size_t size, const S_ALLOCATION_INFO* info) {
    Hold hold(m_lock);
    return m_allocator.allocate(size, info);
}

// Forwards to the inner zeroed form instead of inheriting the interface's, so allocating and
// clearing happen within one hold of the lock.
template <class Lock>
void* CLockedMemoryAllocator<Lock>::allocateZeroed(std::size_t size,
                                                   const S_ALLOCATION_INFO* info) {
    Hold hold(m_lock);
    return m_allocator.allocateZeroed(size, info);
}

template <class Lock>
void* CLockedMemoryAllocator<Lock>::allocateAligned(std::size_t size, std::size_t alignment,
                                                    const S_ALLOCATION_INFO* info) {
    Hold hold(m_lock);
    return m_allocator.allocateAligned(size, alignment, info);
}

template <class Lock>
void* CLockedMemoryAllocator<Lock>::allocateAlignedZeroed(std::size_t size, std::size_t alignment,
                                                          const S_ALLOCATION_INFO* info) {
    Hold hold(m_lock);
    return m_allocator.allocateAlignedZeroed(size, alignment, info);
}

// The whole call is one locked step, including any move to a new block. The lock does not cover
// the block's contents, so no other thread may use p meanwhile.
template <class Lock>
void* CLockedMemoryAllocator<Lock>::reallocate(void* p, std::size_t size,
                                               const S_ALLOCATION_INFO* info) {
    Hold hold(m_lock);
    return m_allocator.reallocate(p, size, info);
}

template <class Lock>
void* CLockedMemoryAllocator<Lock>::reallocateAligned(void* p, std::size_t size,
                                                      std::size_t alignment,
                                                      const S_ALLOCATION_INFO* info) {
    Hold hold(m_lock);
    return m_allocator.reallocateAligned(p, size, alignment, info);
}

template <class Lock>
void CLockedMemoryAllocator<Lock>::free(void* p) {
    Hold hold(m_lock);
    m_allocator.free(p);
}

template <class Lock>
std::int32_t CLockedMemoryAllocator<Lock>::getBlockCount() {
    Hold hold(m_lock);
    return m_allocator.getBlockCount();
}

template <class Lock>
std::size_t CLockedMemoryAllocator<Lock>::getPeakUsedSize() {
    Hold hold(m_lock);
    return m_allocator.getPeakUsedSize();
}

// Reading the peak and resetting it are two separate locked calls; a peak another thread reaches
// between them is lost.
template <class Lock>
void CLockedMemoryAllocator<Lock>::resetPeakUsedSize() {
    Hold hold(m_lock);
    m_allocator.resetPeakUsedSize();
}

template <class Lock>
std::size_t CLockedMemoryAllocator<Lock>::getBlockSize(const void* p) {
    Hold hold(m_lock);
    return m_allocator.getBlockSize(p);
}

// The lock is left before the caller sees the pointer, so what it reads through it is not
// protected from other threads.
template <class Lock>
void* CLockedMemoryAllocator<Lock>::getBlockHeader(const void* p) {
    Hold hold(m_lock);
    return m_allocator.getBlockHeader(p);
}

// The method bodies are in this source file, so the lock types used elsewhere have to be
// instantiated here; a further one needs its own line or it will not link.
template class CLockedMemoryAllocator<SystemAllocatorLock>;
template class CLockedMemoryAllocator<CriticalSectionObjectLock>;

}  // namespace mgfx
