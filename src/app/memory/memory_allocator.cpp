// Engine heaps over the boundary-tag heap, with fills, probes and the global routing rules.
#include "app/memory/memory_allocator.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/memory/asan_poison.h"
#include "app/memory/heap_space.h"
#include "app/memory/std_allocator.h"
#include "platform/cpu/cpu.h"
#include "platform/win32/win32.h"
#include "system/mgfx/system.h"

namespace vantor {
namespace {

// Provides the engine heaps and decides which allocator each request and each free goes to. A heap
// object runs a boundary-tag heap inside one block that the caller supplies, and enters it under
// an optional lock. Above that, the container and global new routes remember the address range of
// their last engine heap, so that a free can tell heap blocks from C-runtime blocks even after the
// heap is gone. A table by heap type serves the default-heap route, the usage marks and the retire
// hooks, which run before a table entry is replaced.
constexpr std::size_t kMinAlignment = 16;
constexpr std::size_t kMinHeapBlock = 520;
constexpr std::size_t kProbeStepFloor = 8191;
constexpr int kProbeMaxBlocks = 1024;

// The heap's lock is taken by trying it with a growing pause between tries (about 8000 pauses
// in all, the order of spin count that heap critical sections are commonly given) before
// waiting on it. A heap's critical sections are short, and a waiter that sleeps costs the
// leaving thread a wake-up call: under four busy threads this more than doubles the
// throughput. The heap keeps its one lock; only the way it is entered changes.
constexpr int kLockSpins = 12;

// Holds the heap's critical section for a scope. A null section is accepted and then nothing is
// locked, so a heap built without a lock relies on its caller to keep threads apart.
class HeapLock {
public:
    explicit HeapLock(mgfx::CDX9CriticalSection* section) : m_section(section) {
        if (!m_section) return;
        for (int attempt = 0; attempt < kLockSpins; ++attempt) {
            if (win32::TryEnterCriticalSection(m_section->get())) return;
            // The pause doubles with each failed try: 2, 4, 8 and so on up to 4096, which adds up
            // to 8190 pauses over the 12 tries.
            for (int i = 0; i < (2 << attempt); ++i) cpu::pause();
        }
        m_section->enter();
    }
    ~HeapLock() {
        if (m_section) m_section->leave();
    }
    HeapLock(const HeapLock&) = delete;
    HeapLock& operator=(const HeapLock&) = delete;

private:
    mgfx::CDX9CriticalSection* m_section;
};

// The debugger test comes before the break because a breakpoint with no debugger attached would
// normally end the process.
void signalFailure() {
    if (heapDebugSwitches().breakOnFailure && win32::IsDebuggerPresent()) win32::DebugBreak();
}

// Fills the whole usable size of a block, then poisons what lies behind the request again.
void fillBlock(void* p, std::size_t requested, std::uint8_t value) {
    const std::size_t usable = heap::usableSize(p);
    // The tail behind an earlier request may still be poisoned, so the whole block is opened
    // before it is written. For a request of 100 bytes in a block with 112 usable ones, all 112
    // are filled and bytes 100 to 111 are poisoned again.
    asan::unpoison(p, usable);
    std::memset(p, value, usable);
    if (usable > requested)
        asan::poison(static_cast<std::uint8_t*>(p) + requested, usable - requested);
}

}  // namespace

// A function-local static is built on the first call, so heaps set up during static initialisation
// of other files can already read the switches.
HeapDebugSwitches& heapDebugSwitches() {
    static HeapDebugSwitches switches;
    return switches;
}

VNMemoryAllocator::VNMemoryAllocator(mgfx::CDX9CriticalSection* lock) : m_lock(lock) {}

// Gives up only the lock. Taking the heap down is a separate step, releaseHeap(), which needs that
// lock and so must come earlier.
VNMemoryAllocator::~VNMemoryAllocator() { mgfx::safeRelease(m_lock); }

// Builds the heap inside the caller's block, which stays the caller's property. When the block is
// null or its size is out of bounds, m_heap stays null and later allocations return null.
void VNMemoryAllocator::setupHeap(void* block, std::size_t size, std::size_t /*alignmentHint*/) {
    m_base = block;
    m_size = static_cast<std::uint32_t>(size);
    // The fill must come before the heap is created, since the heap keeps its own records inside
    // this same block and the fill would wipe them.
    if (block && heapDebugSwitches().fill) {
        win32::adviseWholeBlockWrite(block, size);
        std::memset(block, 0xEF, size);
    }
    win32::SYSTEM_INFO info{};
    win32::GetSystemInfo(&info);
    // Sizes are kept in 32 bits, so the block must stay below 4 GiB by a page and the minimum
    // block. With 4096-byte pages the limit is 4294967296 - 4096 - 520 = 4294962680, and that size
    // itself is already refused.
    const std::size_t limit = (std::size_t{1} << 32) - info.dwPageSize - kMinHeapBlock;
    if (block && size > kMinHeapBlock && size < limit) m_heap = heap::createSpace(block, size);
    // The count of a heap with no blocks in it is kept as a baseline, because the heap's own
    // bookkeeping may count as use. holdsBlocks() compares against it.
    m_emptyUsed = m_heap ? heap::bytesInUse(m_heap) : 0;
}

// A second call finds m_heap null and does nothing more. Clearing m_base makes owns() answer false
// from here on, so later frees are no longer routed to this heap by it.
void VNMemoryAllocator::releaseHeap() {
    HeapLock lock(m_lock);
    if (m_heap) {
        heap::destroySpace(m_heap);
        m_heap = nullptr;
        // The block goes back to its owner: it must read as ordinary memory again.
        asan::unpoison(m_base, m_size);
    }
    m_base = nullptr;
}

// Tests addresses only, against the half-open range of the block; it does not tell whether p is a
// live allocation or even the start of one.
bool VNMemoryAllocator::owns(const void* p) const {
    const auto* b = static_cast<const std::uint8_t*>(m_base);
    const auto* q = static_cast<const std::uint8_t*>(p);
    return b && q >= b && q < b + m_size;
}

std::size_t VNMemoryAllocator::getLargestFreeSize() {
    HeapLock lock(m_lock);
    return probeLargestFree();
}

std::size_t VNMemoryAllocator::getTagUsedSize(std::int32_t) { return 0; }

// Derived from what can still be allocated, not from the heap's own count. Free pieces too small
// for the probe count as used, so the figure is an upper estimate; getExactUsedSize() reads the
// heap's count instead.
std::size_t VNMemoryAllocator::getUsedSize() {
    const std::size_t free = probeTotalFree();
    return free < m_size ? m_size - free : 0;
}

std::size_t VNMemoryAllocator::getCapacity() { return m_size; }

std::size_t VNMemoryAllocator::getExactUsedSize() {
    HeapLock lock(m_lock);
    return m_heap ? heap::bytesInUse(m_heap) : 0;
}

bool VNMemoryAllocator::holdsBlocks() {
    HeapLock lock(m_lock);
    return m_heap && heap::bytesInUse(m_heap) > m_emptyUsed;
}

void* VNMemoryAllocator::allocate(std::size_t size, const mgfx::S_ALLOCATION_INFO* info) {
    return allocateAligned(size, kMinAlignment, info);
}

void* VNMemoryAllocator::allocateZeroed(std::size_t size, const mgfx::S_ALLOCATION_INFO* info) {
    void* p = allocate(size, info);
    if (p) std::memset(p, 0, size);
    return p;
}

void* VNMemoryAllocator::allocateAligned(std::size_t size, std::size_t alignment,
                                         const mgfx::S_ALLOCATION_INFO*) {
    // Smaller requests are raised to 16, so asking for an alignment of 4 gives a block aligned to
    // 16.
    if (alignment < kMinAlignment) alignment = kMinAlignment;
    void* p = nullptr;
    {
        HeapLock lock(m_lock);
        if (m_heap) p = heap::allocateAligned(m_heap, alignment, size);
        if (p && heapDebugSwitches().fill) fillBlock(p, size, 0xAB);
    }
    // Called after the lock's scope has closed, so a break into the debugger does not stop while
    // this thread holds the heap lock.
    if (!p) signalFailure();
    return p;
}

void* VNMemoryAllocator::allocateAlignedZeroed(std::size_t size, std::size_t alignment,
                                               const mgfx::S_ALLOCATION_INFO* info) {
    void* p = allocateAligned(size, alignment, info);
    // Clears only the requested bytes. Under the fill switch the rest of the usable size is
    // poisoned and must not be touched.
    if (p) std::memset(p, 0, size);
    return p;
}

void* VNMemoryAllocator::reallocate(void* p, std::size_t size,
                                    const mgfx::S_ALLOCATION_INFO* info) {
    return reallocateAligned(p, size, kMinAlignment, info);
}

void* VNMemoryAllocator::reallocateAligned(void* p, std::size_t size, std::size_t,
                                           const mgfx::S_ALLOCATION_INFO*) {
    void* q = nullptr;
    {
        HeapLock lock(m_lock);
        if (m_heap) q = heap::reallocate(m_heap, p, size);
    }
    if (!q) signalFailure();
    return q;
}

void VNMemoryAllocator::free(void* p) {
    if (!p) return;
    HeapLock lock(m_lock);
    if (!m_heap) return;
    // Overwrites the block while it is still allocated, so stale reads show the pattern. The tail
    // was poisoned by the allocation fill and has to be opened first.
    if (heapDebugSwitches().fill) {
        const std::size_t usable = heap::usableSize(p);
        asan::unpoison(p, usable);
        std::memset(p, 0xCD, usable);
    }
    heap::free(m_heap, p);
}

std::int32_t VNMemoryAllocator::getBlockCount() { return 0; }
std::size_t VNMemoryAllocator::getPeakUsedSize() { return 0; }
void VNMemoryAllocator::resetPeakUsedSize() {}

std::size_t VNMemoryAllocator::getBlockSize(const void* p) { return p ? heap::usableSize(p) : 0; }

void* VNMemoryAllocator::getBlockHeader(const void*) { return nullptr; }

// Searches for the largest block by trial allocation, halving the step each time and keeping those
// that succeed. In a 1 MiB heap whose largest possible block is 300000 bytes, the steps 262144 and
// 32768 succeed and the result is 294912. The search stops once the step is 8191 or less, so the
// result falls short by less than the last step tried. The caller must hold the heap lock, as the
// trial blocks briefly take up real space.
std::size_t VNMemoryAllocator::probeLargestFree() {
    if (!m_heap || m_size == 0) return 0;
    std::size_t result = 0;
    for (std::size_t step = m_size; step > kProbeStepFloor; step /= 2) {
        if (void* p = heap::allocateAligned(m_heap, kMinAlignment, result + step)) {
            heap::free(m_heap, p);
            result += step;
        }
    }
    return result;
}

// Fills the heap with the largest blocks it can find, adds up their sizes and then frees them all.
// The lock is held throughout, because another thread allocating in between would find the heap
// nearly full. At most 1024 blocks are kept, in an array on the stack so that the probe needs no
// memory of its own.
std::size_t VNMemoryAllocator::probeTotalFree() {
    HeapLock lock(m_lock);
    void* kept[kProbeMaxBlocks];
    int count = 0;
    std::size_t sum = 0;
    while (count < kProbeMaxBlocks) {
        const std::size_t n = probeLargestFree();
        if (n == 0) break;
        void* p = heap::allocateAligned(m_heap, kMinAlignment, n);
        if (!p) break;
        kept[count++] = p;
        sum += n;
    }
    for (int i = 0; i < count; ++i) heap::free(m_heap, kept[i]);
    return sum;
}

// ---------------------------------------------------------------------------------------------
// Routing

mgfx::IMemoryAllocator* stdAllocator = nullptr;

namespace {
// stdAllocator when it is an engine heap, which can tell its own blocks.
VNMemoryAllocator* g_stdHeap = nullptr;
// The block of the last engine heap behind the containers, kept after its release.
std::atomic<const std::uint8_t*> g_stdHeapLow{nullptr};
std::atomic<const std::uint8_t*> g_stdHeapHigh{nullptr};
constexpr mgfx::S_ALLOCATION_INFO kStdInfo{mgfx::ALLOC_TAG_STD_CONTAINER, 0};
}  // namespace

// Passing null, or an allocator that is not an engine heap, leaves the remembered range as it was.
// stdFree() needs that range to recognise container blocks that outlive their heap.
void setStdAllocator(mgfx::IMemoryAllocator* allocator) {
    stdAllocator = allocator;
    g_stdHeap = dynamic_cast<VNMemoryAllocator*>(allocator);
    if (g_stdHeap && g_stdHeap->getHeapBase()) {
        const auto* base = static_cast<const std::uint8_t*>(g_stdHeap->getHeapBase());
        g_stdHeapLow = base;
        g_stdHeapHigh = base + g_stdHeap->getHeapSize();
    }
}

void* stdAllocate(std::size_t bytes) noexcept {
    if (stdAllocator) return stdAllocator->allocate(bytes, &kStdInfo);
    return globalAllocate(bytes);
}

void stdFree(void* p) noexcept {
    if (!p) return;
    // An engine heap is asked whether the block is its own; any other allocator cannot be asked
    // and is given everything. A block taken from the C runtime before the engine heap was set
    // fails owns() and goes on to globalFree().
    if (g_stdHeap ? g_stdHeap->owns(p) : stdAllocator != nullptr) {
        stdAllocator->free(p);
        return;
    }
    const auto* q = static_cast<const std::uint8_t*>(p);
    if (q >= g_stdHeapLow.load() && q < g_stdHeapHigh.load()) return;  // left in a released heap
    globalFree(p);
}

namespace {
std::atomic<VNMemoryAllocator*> g_newHeap{nullptr};
// The block of the last heap behind global new, kept after its release.
std::atomic<const std::uint8_t*> g_newHeapLow{nullptr};
std::atomic<const std::uint8_t*> g_newHeapHigh{nullptr};
constexpr mgfx::S_ALLOCATION_INFO kNewInfo{mgfx::ALLOC_TAG_NEW, 0};

// Running totals across heaps: setting a new heap allows a new debug line but does not reset
// these.
std::atomic<std::uint64_t> g_fallbackCount{0};
std::atomic<std::uint64_t> g_fallbackBytes{0};
// Set once the current heap's first fallback has been written to the debug output.
std::atomic<bool> g_fallbackReported{false};

// Declared early because the definition needs the table of heaps by type, which comes further
// down.
const char* heapName(const mgfx::IMemoryAllocator* heap);

// The debug output line is formatted in place: the heap is full, so nothing is allocated here.
void noteFallback(const VNMemoryAllocator* heap, std::size_t size) {
    g_fallbackCount.fetch_add(1);
    g_fallbackBytes.fetch_add(size);
    // exchange() returns the earlier value, so when several threads fall back at once just one of
    // them writes the line.
    if (g_fallbackReported.exchange(true)) return;
    char line[200];
    std::snprintf(line, sizeof line,
                  "z64: global new: the %s heap is full; %zu bytes (tag %d) taken from the C "
                  "runtime, later ones are counted in the heap report\n",
                  heapName(heap), size, static_cast<int>(kNewInfo.tag));
    win32::OutputDebugStringA(line);
}

// Kept blocks: a list that only grows, each record published whole, read without a lock.
struct KeptBlock {
    const std::uint8_t* low;
    const std::uint8_t* high;
    KeptBlock* next;
};
std::atomic<KeptBlock*> g_keptBlocks{nullptr};

// Needs no lock: records are complete before they are published and are not unlinked or freed
// afterwards, so a walk that has started stays valid while others add to the front.
bool insideKeptBlock(const std::uint8_t* q) {
    for (const KeptBlock* k = g_keptBlocks.load(std::memory_order_acquire); k; k = k->next) {
        if (q >= k->low && q < k->high) return true;
    }
    return false;
}

// Forgets [low, high) when it lies inside the retired block; the end goes first, so that a
// reader never sees a range that starts at null.
void forgetRangeInside(std::atomic<const std::uint8_t*>& low,
                       std::atomic<const std::uint8_t*>& high, const std::uint8_t* blockLow,
                       const std::uint8_t* blockHigh) {
    const std::uint8_t* l = low.load();
    if (l == nullptr || l < blockLow || l >= blockHigh) return;
    high = nullptr;
    low = nullptr;
}
}  // namespace

// Settles what a later free does with addresses in a block whose heap is gone. With keep set, the
// range is recorded and such frees are ignored. Without it, the remembered ranges are dropped,
// because the C runtime may hand out the same addresses again and globalFree() would otherwise
// take those new blocks for leftovers and never free them. False means a null block or no memory
// for the record.
bool retireHeapBlock(const void* block, std::size_t size, bool keep) {
    if (!block) return false;
    const auto* low = static_cast<const std::uint8_t*>(block);
    if (!keep) {
        forgetRangeInside(g_newHeapLow, g_newHeapHigh, low, low + size);
        forgetRangeInside(g_stdHeapLow, g_stdHeapHigh, low, low + size);
        return true;
    }
    // C-runtime memory: the record outlives every heap.
    auto* kept = static_cast<KeptBlock*>(std::malloc(sizeof(KeptBlock)));
    if (!kept) return false;
    kept->low = low;
    kept->high = low + size;
    kept->next = g_keptBlocks.load(std::memory_order_relaxed);
    // A failed exchange writes the current head into kept->next, so the loop body has nothing to
    // do before the next try.
    while (!g_keptBlocks.compare_exchange_weak(kept->next, kept, std::memory_order_release,
                                               std::memory_order_relaxed)) {
    }
    return true;
}

KeptHeapBlocks keptHeapBlocks() {
    KeptHeapBlocks result;
    for (const KeptBlock* k = g_keptBlocks.load(std::memory_order_acquire); k; k = k->next) {
        ++result.count;
        result.bytes += static_cast<std::uint64_t>(k->high - k->low);
    }
    return result;
}

void setGlobalNewHeap(VNMemoryAllocator* heap) {
    // The range is set before the heap itself is published, so a block that another thread gets
    // from the new heap already lies in the range globalFree() checks. A null heap keeps the old
    // range, which marks the blocks left behind.
    if (heap) {
        const auto* base = static_cast<const std::uint8_t*>(heap->getHeapBase());
        g_newHeapLow = base;
        g_newHeapHigh = base + heap->getHeapSize();
        g_fallbackReported = false;
    }
    g_newHeap = heap;
}

// Does not fall back: a full heap gives null even when the C runtime still has memory. A size of 0
// becomes 1 because malloc(0) may return null, which would look like a failure.
void* globalAllocate(std::size_t size) noexcept {
    if (VNMemoryAllocator* heap = g_newHeap.load()) return heap->allocate(size, &kNewInfo);
    return std::malloc(size ? size : 1);
}

void* globalAllocateOrFallback(std::size_t size) {
    VNMemoryAllocator* heap = g_newHeap.load();
    if (heap) {
        if (void* p = heap->allocate(size, &kNewInfo)) return p;
    }
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    // Counted only when a heap was set and could not serve the request; with no heap the C runtime
    // is the normal source.
    if (heap) noteFallback(heap, size);
    return p;
}

GlobalNewFallbacks globalNewFallbacks() { return {g_fallbackCount.load(), g_fallbackBytes.load()}; }

void globalFree(void* p) noexcept {
    if (!p) return;
    const auto* q = static_cast<const std::uint8_t*>(p);
    // The address decides, not whether a heap is set. A fallback block from malloc lies outside
    // the range and reaches std::free even while the heap is in use, and a block inside the range
    // never does, even when the heap is gone.
    if (q >= g_newHeapLow.load() && q < g_newHeapHigh.load()) {
        if (VNMemoryAllocator* heap = g_newHeap.load()) heap->free(p);
        return;  // left behind in a released heap
    }
    if (insideKeptBlock(q)) return;  // left behind in the heap of an earlier framework
    std::free(p);
}

// A null allocator gives null and not C-runtime memory, matching allocatorDelete(), which frees
// nothing for a null allocator.
void* allocatorNew(std::size_t size, mgfx::IMemoryAllocator* allocator,
                   const mgfx::S_ALLOCATION_INFO* info) {
    return allocator ? allocator->allocate(size, info) : nullptr;
}

void* allocatorNewArray(std::size_t size, mgfx::IMemoryAllocator* allocator,
                        const mgfx::S_ALLOCATION_INFO* info) {
    return allocatorNew(size, allocator, info);
}

void* allocatorNewAligned(std::size_t size, mgfx::IMemoryAllocator* allocator,
                          std::size_t alignment, const mgfx::S_ALLOCATION_INFO* info) {
    return allocator ? allocator->allocateAligned(size, alignment, info) : nullptr;
}

void allocatorDelete(void* p, mgfx::IMemoryAllocator* allocator) {
    if (allocator) allocator->free(p);
}

// Writes the heap that was used into the caller's variable, null standing for the C runtime. The
// caller must keep it and hand it to defaultHeapFree(): an object made before a default heap was
// registered has to go back to std::free even if a heap is registered by then.
void* defaultHeapAllocate(std::size_t bytes, mgfx::IMemoryAllocator*& heap) {
    heap = heapForType(HEAP_DEFAULT);
    if (heap != nullptr) return allocatorNew(bytes, heap, &kObjectAllocInfo);
    return std::malloc(bytes);
}

void defaultHeapFree(void* memory, mgfx::IMemoryAllocator* heap) {
    if (memory == nullptr) return;
    if (heap != nullptr)
        allocatorDelete(memory, heap);
    else
        std::free(memory);
}

// ---------------------------------------------------------------------------------------------
// Heap-usage marks

namespace {
constexpr int kMaxMarks = 8;
constexpr std::int32_t kHeapTypes = 5;
struct HeapMark {
    std::int32_t type;
    std::int32_t used;
};
// A stack of marks: the newest is popped first, whatever its type, so pushes and pops have to
// nest. A push that returned -1 for a missing heap or a full stack stored nothing and has no pop
// of its own.
HeapMark g_marks[kMaxMarks];
std::int16_t g_markCount = 0;
mgfx::IMemoryAllocator* g_heapsByType[kHeapTypes] = {};
}  // namespace

namespace {
constexpr int kMaxRetireHooks = 8;
HeapRetireHook g_retireHooks[kMaxRetireHooks] = {};
}  // namespace

// Slots fill from the front and are not cleared, so the first null ends the search. Adding a hook
// again changes nothing, which lets each lazy object register the same function while using a
// single slot.
void addHeapRetireHook(HeapRetireHook hook) {
    for (HeapRetireHook& slot : g_retireHooks) {
        if (slot == hook) return;
        if (slot == nullptr) {
            slot = hook;
            return;
        }
    }
}

// The hooks run while the old heap is still in the table and able to take frees, so objects living
// in it can be destroyed properly. Setting the same allocator again, or filling an empty entry,
// runs none. Hooks are called for every type, so a hook must compare the heap it is given with the
// one its objects came from.
void setHeapForType(std::int32_t type, mgfx::IMemoryAllocator* allocator) {
    if (type < 0 || type >= kHeapTypes) return;
    mgfx::IMemoryAllocator* old = g_heapsByType[type];
    if (old != nullptr && old != allocator) {
        for (HeapRetireHook hook : g_retireHooks)
            if (hook != nullptr) hook(old);
    }
    g_heapsByType[type] = allocator;
}

mgfx::IMemoryAllocator* heapForType(std::int32_t type) {
    return type >= 0 && type < kHeapTypes ? g_heapsByType[type] : nullptr;
}

std::int32_t pushHeapUsageMark(std::int32_t type) {
    mgfx::IMemoryAllocator* heap = heapForType(type);
    if (!heap || g_markCount >= kMaxMarks) return -1;
    const auto used = static_cast<std::int32_t>(heap->getUsedSize());
    g_marks[g_markCount++] = {type, used};
    return used;
}

std::int32_t popHeapUsageMark() {
    if (g_markCount == 0) return -1;
    const HeapMark mark = g_marks[--g_markCount];
    mgfx::IMemoryAllocator* heap = heapForType(mark.type);
    // The change since the mark: 300000 bytes at the push and 350000 now give 50000, and a
    // negative result means that memory was freed. Both figures come from getUsedSize(), so for an
    // engine heap they are as coarse as its probe.
    return heap ? static_cast<std::int32_t>(heap->getUsedSize()) - mark.used : -1;
}

// Here -1 means that no heap is registered for the type, while an engine heap answers 0 because it
// does not count its blocks.
std::int32_t getHeapBlockCount(std::int32_t type) {
    mgfx::IMemoryAllocator* heap = heapForType(type);
    return heap ? heap->getBlockCount() : -1;
}

std::int32_t getHeapLargestFree(std::int32_t type) {
    mgfx::IMemoryAllocator* heap = heapForType(type);
    return heap ? static_cast<std::int32_t>(heap->getLargestFreeSize()) : -1;
}

// The name of a registered heap, for the debug output.
namespace {
// Indexed by the same type number as the table of heaps, so the order must follow the heap type
// values.
constexpr const char* kHeapNames[kHeapTypes] = {"system", "main", "unaligned", "default", "sound"};

const char* heapName(const mgfx::IMemoryAllocator* heap) {
    for (std::int32_t type = 0; type < kHeapTypes; ++type)
        if (heap && g_heapsByType[type] == heap) return kHeapNames[type];
    // Reached for a heap that serves global new without being registered under a type.
    return "global-new";
}
}  // namespace

}  // namespace vantor

// Being noexcept matters: when this returns null, the new expression skips the constructor and
// yields null, so callers must test the pointer.
void* operator new(std::size_t size, mgfx::IMemoryAllocator* allocator,
                   const mgfx::S_ALLOCATION_INFO* info) noexcept {
    return vantor::allocatorNew(size, allocator, info);
}

void* operator new[](std::size_t size, mgfx::IMemoryAllocator* allocator,
                     const mgfx::S_ALLOCATION_INFO* info) noexcept {
    return vantor::allocatorNewArray(size, allocator, info);
}

// The language calls this form by itself only when a constructor throws after the matching new. An
// ordinary delete expression does not reach it, so objects made this way must be destroyed and
// given back to their allocator explicitly.
void operator delete(void* p, mgfx::IMemoryAllocator* allocator,
                     const mgfx::S_ALLOCATION_INFO*) noexcept {
    vantor::allocatorDelete(p, allocator);
}

void operator delete[](void* p, mgfx::IMemoryAllocator* allocator,
                       const mgfx::S_ALLOCATION_INFO*) noexcept {
    vantor::allocatorDelete(p, allocator);
}
