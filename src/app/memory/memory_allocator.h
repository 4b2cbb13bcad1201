// The engine heaps: fixed blocks behind the allocator interface, and the global routing rules.
//
// A VNMemoryAllocator manages one block given once at set-up; it never grows, and a request
// that does not fit answers null. Every block it hands out is 16-aligned. All operations that
// touch the heap hold the heap's own lock, so a heap may be shared by every thread.
// With the fill switch on, set-up fills the block with 0xEF, new blocks read 0xAB over their
// usable size and freed blocks 0xCD. Freeing a foreign or already free block stops the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "system/mgfx/allocator.h"

namespace mgfx {
class CDX9CriticalSection;
}

namespace vantor {

namespace heap {
struct Space;
}

class VNIMemoryAllocator : public mgfx::IMemoryAllocator {
public:
    virtual std::size_t getHeapSize() = 0;
    virtual void* getHeapBase() = 0;
};

class VNMemoryAllocator final : public VNIMemoryAllocator {
public:
    // Holds one reference to 'lock' (taken over from the creator).
    explicit VNMemoryAllocator(mgfx::CDX9CriticalSection* lock);
    ~VNMemoryAllocator() override;

    // Gives the heap its block once. Blocks of 520 bytes or less get no heap: every request
    // then fails. The alignment hint is not used.
    void setupHeap(void* block, std::size_t size, std::size_t alignmentHint);
    // Ends the heap; the block is the caller's to return.
    void releaseHeap();

    std::size_t getLargestFreeSize() override;
    std::size_t getTagUsedSize(std::int32_t tag) override;
    std::size_t getUsedSize() override;
    std::size_t getCapacity() override;
    void* allocate(std::size_t size, const mgfx::S_ALLOCATION_INFO* info) override;
    void* allocateZeroed(std::size_t size, const mgfx::S_ALLOCATION_INFO* info) override;
    void* allocateAligned(std::size_t size, std::size_t alignment,
                          const mgfx::S_ALLOCATION_INFO* info) override;
    void* allocateAlignedZeroed(std::size_t size, std::size_t alignment,
                                const mgfx::S_ALLOCATION_INFO* info) override;
    void* reallocate(void* p, std::size_t size, const mgfx::S_ALLOCATION_INFO* info) override;
    void* reallocateAligned(void* p, std::size_t size, std::size_t alignment,
                            const mgfx::S_ALLOCATION_INFO* info) override;
    void free(void* p) override;
    std::int32_t getBlockCount() override;
    std::size_t getPeakUsedSize() override;
    void resetPeakUsedSize() override;
    std::size_t getBlockSize(const void* p) override;
    bool isThreadSafe() override { return true; }
    void* getBlockHeader(const void* p) override;
    std::size_t getHeapSize() override { return m_size; }
    void* getHeapBase() override { return m_base; }

    // Bytes of the heap's block in use, exactly as the heap accounts them (each block with its
    // header word, plus the heap's own record), under the lock; 0 without a heap. Walks every
    // chunk: for reports, not for every frame.
    std::size_t getExactUsedSize();
    // True while any block handed out is not yet freed.
    bool holdsBlocks();

    // True when p lies inside this heap's block.
    bool owns(const void* p) const;

private:
    // The largest request that succeeds, by trial; the caller holds the lock.
    std::size_t probeLargestFree();
    // Free bytes as the sum of successive largest blocks; takes the lock.
    std::size_t probeTotalFree();

    void* m_base = nullptr;
    std::uint32_t m_size = 0;
    heap::Space* m_heap = nullptr;
    std::size_t m_emptyUsed = 0;  // exact usage of the heap with no block handed out
    mgfx::CDX9CriticalSection* m_lock = nullptr;
};

// Process-wide debug switches (both on at start).
struct HeapDebugSwitches {
    bool fill = true;            // 0xEF / 0xAB / 0xCD fills
    bool breakOnFailure = true;  // failed requests stop in an attached debugger
};
HeapDebugSwitches& heapDebugSwitches();

// Every standard container allocates through this heap (the unaligned heap once the framework
// has set it; null before).
extern mgfx::IMemoryAllocator* stdAllocator;
void setStdAllocator(mgfx::IMemoryAllocator* allocator);

// The heap behind global new and delete (the default heap once the framework has set it up).
// Until then, and after it is released, global new takes memory from the C runtime; a delete
// of a block left in a released heap is ignored (the block was abandoned with its heap).
void setGlobalNewHeap(VNMemoryAllocator* heap);
// The no-throw forms of global new: the heap's allocate with tag 44 (null when it is full),
// else the C runtime.
void* globalAllocate(std::size_t size) noexcept;
// The throwing forms: as globalAllocate, but a request the heap cannot serve is taken from the
// C runtime and counted, the first one of each heap also in the debug output. Never null:
// throws std::bad_alloc when the C runtime fails too.
void* globalAllocateOrFallback(std::size_t size);
// Every delete: a block inside the heap's block goes back to the heap, any other to the C
// runtime.
void globalFree(void* p) noexcept;

// Requests of the throwing global new that the C runtime served because the heap was full,
// since the process started.
struct GlobalNewFallbacks {
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;
};
GlobalNewFallbacks globalNewFallbacks();

// The end of a block whose heaps (behind global new or the containers) have been released.
// keep true: blocks inside it may still be in use, so the block is kept for the process's life
// and a later delete of a block inside it is ignored (false when the record of the block
// cannot be made). keep false: nothing is left in it and it goes back to the C runtime; any
// range of a released heap inside it is forgotten, so that C-runtime blocks later placed at
// those addresses are freed normally.
bool retireHeapBlock(const void* block, std::size_t size, bool keep);
// The blocks kept so far.
struct KeptHeapBlocks {
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;
};
KeptHeapBlocks keptHeapBlocks();

// Engine and game objects name their heap: new (allocator, info) T(...).
void* allocatorNew(std::size_t size, mgfx::IMemoryAllocator* allocator,
                   const mgfx::S_ALLOCATION_INFO* info);
void* allocatorNewArray(std::size_t size, mgfx::IMemoryAllocator* allocator,
                        const mgfx::S_ALLOCATION_INFO* info);
void* allocatorNewAligned(std::size_t size, mgfx::IMemoryAllocator* allocator,
                          std::size_t alignment, const mgfx::S_ALLOCATION_INFO* info);
void allocatorDelete(void* p, mgfx::IMemoryAllocator* allocator);

// Runs the destructor and returns the memory to the heap it came from; null does nothing.
template <class T>
void allocatorDestroy(T* p, mgfx::IMemoryAllocator* allocator) {
    if (p) {
        p->~T();
        allocatorDelete(p, allocator);
    }
}

constexpr mgfx::S_ALLOCATION_INFO kObjectAllocInfo{mgfx::ALLOC_TAG_OBJECT, 0};

// Object memory from the default heap, or from the C runtime when no default heap is
// registered; heap says which, and the memory goes back with defaultHeapFree. Null when out.
void* defaultHeapAllocate(std::size_t bytes, mgfx::IMemoryAllocator*& heap);
void defaultHeapFree(void* memory, mgfx::IMemoryAllocator* heap);

// A T built in defaultHeapAllocate's memory; null when out of memory.
template <class T, class... Args>
T* defaultHeapNew(mgfx::IMemoryAllocator*& heap, Args&&... args) {
    void* memory = defaultHeapAllocate(sizeof(T), heap);
    return memory != nullptr ? new (memory) T(static_cast<Args&&>(args)...) : nullptr;
}

// Destroys a defaultHeapNew object; null does nothing.
template <class T>
void defaultHeapDestroy(T* p, mgfx::IMemoryAllocator* heap) {
    if (p == nullptr) return;
    p->~T();
    defaultHeapFree(p, heap);
}

// Heap-usage marks. Types: 0 graphics-library system allocator, 1 main, 2 unaligned,
// 3 default, 4 sound. At most 8 marks; a push beyond that, a pop with none and an unknown type
// answer -1 and change nothing.
enum HeapType : std::int32_t {
    HEAP_SYSTEM = 0,
    HEAP_MAIN = 1,
    HEAP_UNALIGNED = 2,
    HEAP_DEFAULT = 3,
    HEAP_SOUND = 4,
};
// Who answers a heap type (the framework registers its heaps; tests may register their own).
// Registers the heap of a type; a heap that stops being registered is first told to the retire
// hooks.
void setHeapForType(std::int32_t type, mgfx::IMemoryAllocator* allocator);
// Told of a heap just before it stops being the registered heap of its type (it is still intact),
// so that objects kept from it for the run can be released first. At most 8 hooks; adding one
// twice keeps one.
using HeapRetireHook = void (*)(mgfx::IMemoryAllocator* heap);
void addHeapRetireHook(HeapRetireHook hook);
mgfx::IMemoryAllocator* heapForType(std::int32_t type);
std::int32_t pushHeapUsageMark(std::int32_t type);
std::int32_t popHeapUsageMark();
std::int32_t getHeapBlockCount(std::int32_t type);
std::int32_t getHeapLargestFree(std::int32_t type);

}  // namespace vantor

// new (allocator, info) T(...): the allocatorNew form.
void* operator new(std::size_t size, mgfx::IMemoryAllocator* allocator,
                   const mgfx::S_ALLOCATION_INFO* info) noexcept;
void* operator new[](std::size_t size, mgfx::IMemoryAllocator* allocator,
                     const mgfx::S_ALLOCATION_INFO* info) noexcept;
void operator delete(void* p, mgfx::IMemoryAllocator* allocator,
                     const mgfx::S_ALLOCATION_INFO* info) noexcept;
void operator delete[](void* p, mgfx::IMemoryAllocator* allocator,
                       const mgfx::S_ALLOCATION_INFO* info) noexcept;
