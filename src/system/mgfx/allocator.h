// The graphics library's allocator interface and its boundary-tag allocator over one block.
//
// IMemoryAllocator is the interface behind every heap of the program. CMemoryAllocator manages
// one caller-supplied block with size-segregated free lists (first fit in the top bin, constant
// time free with coalescing); it takes no lock. CSafeMemoryAllocator serialises it with the
// system object's allocator lock, CExclusiveSafeMemoryAllocator with its own critical section.
// Every failing allocation returns null after telling the process-wide callback.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mgfx {

// Passed by address to every allocating operation; the low 16 bits of tag name the component.
struct S_ALLOCATION_INFO {
    std::int32_t tag;
    std::int32_t flags;
};

// Tags used by the program.
enum : std::int32_t {
    ALLOC_TAG_STD_CONTAINER = 1,
    ALLOC_TAG_SYSTEM = 2,
    ALLOC_TAG_CHUNK_STREAM = 3,
    ALLOC_TAG_NEW = 44,
    ALLOC_TAG_OBJECT = 45,
    ALLOC_TAG_LOAD_REQUEST = 53,
    ALLOC_TAG_FRAMEWORK = 54,
};

class CMemoryAllocator;

class IMemoryAllocator {
public:
    virtual ~IMemoryAllocator() = default;
    virtual std::size_t getLargestFreeSize() = 0;
    virtual std::size_t getTagUsedSize(std::int32_t tag) = 0;
    virtual std::size_t getUsedSize() = 0;
    virtual std::size_t getCapacity() = 0;
    virtual void* allocate(std::size_t size, const S_ALLOCATION_INFO* info) = 0;
    virtual void* allocateZeroed(std::size_t size, const S_ALLOCATION_INFO* info);
    virtual void* allocateAligned(std::size_t size, std::size_t alignment,
                                  const S_ALLOCATION_INFO* info) = 0;
    virtual void* allocateAlignedZeroed(std::size_t size, std::size_t alignment,
                                        const S_ALLOCATION_INFO* info);
    virtual void* reallocate(void* p, std::size_t size, const S_ALLOCATION_INFO* info) = 0;
    virtual void* reallocateAligned(void* p, std::size_t size, std::size_t alignment,
                                    const S_ALLOCATION_INFO* info) = 0;
    virtual void free(void* p) = 0;
    virtual std::int32_t getBlockCount() = 0;
    virtual std::size_t getPeakUsedSize() = 0;
    virtual void resetPeakUsedSize() = 0;
    virtual std::size_t getBlockSize(const void* p) = 0;
    virtual bool isThreadSafe() = 0;
    virtual void* getBlockHeader(const void* p) = 0;
    virtual CMemoryAllocator* getBaseAllocator() { return nullptr; }
};

// Told of every failing allocation; the failing call still returns null.
class ICMemoryAllocatorCallBack {
public:
    virtual ~ICMemoryAllocatorCallBack() = default;
    virtual void onAllocateFailed(std::size_t size, const S_ALLOCATION_INFO* info) = 0;
    virtual void onAllocateAlignedFailed(std::size_t size, std::size_t alignment,
                                         const S_ALLOCATION_INFO* info) = 0;
    virtual void onReallocateFailed(void* p, std::size_t size, const S_ALLOCATION_INFO* info) = 0;
    virtual void onReallocateAlignedFailed(void* p, std::size_t size, std::size_t alignment,
                                           const S_ALLOCATION_INFO* info) = 0;
};

// query false installs the callback (null uninstalls); true keeps it. Answers the current one.
ICMemoryAllocatorCallBack* setAllocatorCallBack(ICMemoryAllocatorCallBack* callback, bool query);
// Stores the flags as the values 4, 2 and 1 of a word (query true: only reads); answers the word.
std::uint32_t setAllocatorMode(bool a, bool b, bool c, bool query);
// Stores (query false) or reads the option word; answers it.
std::uint32_t setAllocatorOption(std::uint32_t value, bool query);

// Boundary-tag allocator over one block. Block headers are 16 bytes: the physical
// predecessor and, for free blocks, the bin links are 32-bit offsets from the block start and
// the size is signed 32-bit, so at most the first 2 GiB of a block are managed. Sizes are
// multiples of the granule (at least 4 bytes). A block too small for the bin table, one header
// and one granule leaves the allocator not initialised. An alignment above the granule must be
// a power of two; others fail like any allocation.
class CMemoryAllocator : public IMemoryAllocator {
public:
    CMemoryAllocator() = default;
    ~CMemoryAllocator() override = default;

    void init(void* block, std::size_t size, unsigned granuleShift, unsigned binShift,
              unsigned binCount);
    void reset();
    void detach();
    bool isInitialised() const { return m_base != nullptr; }

    std::size_t getLargestFreeSize() override;
    std::size_t getTagUsedSize(std::int32_t tag) override;
    std::size_t getUsedSize() override;
    std::size_t getCapacity() override;
    void* allocate(std::size_t size, const S_ALLOCATION_INFO* info) override;
    void* allocateAligned(std::size_t size, std::size_t alignment,
                          const S_ALLOCATION_INFO* info) override;
    void* reallocate(void* p, std::size_t size, const S_ALLOCATION_INFO* info) override;
    void* reallocateAligned(void* p, std::size_t size, std::size_t alignment,
                            const S_ALLOCATION_INFO* info) override;
    void free(void* p) override;
    std::int32_t getBlockCount() override;
    std::size_t getPeakUsedSize() override;
    void resetPeakUsedSize() override;
    std::size_t getBlockSize(const void* p) override;
    bool isThreadSafe() override { return false; }
    void* getBlockHeader(const void* p) override;
    CMemoryAllocator* getBaseAllocator() override { return this; }

    std::size_t getHeaderSize() const { return m_headerSize; }
    std::size_t getGranule() const { return m_granule; }
    // Checks every invariant of the block list and the bins (for tests and debug checks).
    bool checkConsistency() const;

private:
    struct Header;
    Header* headerAt(std::uint32_t offset) const;
    std::uint32_t offsetOf(const void* p) const;
    unsigned binOf(std::size_t size) const;
    void unlinkFree(Header* h);
    void linkFree(Header* h);
    void* take(Header* h, std::size_t need, const S_ALLOCATION_INFO* info);
    // Lowers the top bin to the highest non-empty one; false when every bin is empty.
    bool findTopBin();

    std::uint32_t m_granule = 0;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_headerSize = 0;
    std::uint8_t* m_base = nullptr;
    std::uint32_t m_firstBlock = 0;  // offsets from m_base
    std::uint32_t m_end = 0;
    std::uint32_t* m_bins = nullptr;  // heads as offsets, 0 when empty
    std::uint32_t m_binShift = 0;
    std::uint32_t m_binCount = 0;
    std::uint32_t m_topBin = 0;
    std::uint32_t m_peakUsed = 0;
    std::uint32_t m_used = 0;
};

class CDX9CriticalSection;

// CMemoryAllocator with a lock held for the duration of every call. Lock::enter/leave take the
// lock object; the two wrappers below differ only in which lock they take.
template <class Lock>
class CLockedMemoryAllocator : public IMemoryAllocator {
public:
    void init(void* block, std::size_t size, unsigned granuleShift, unsigned binShift,
              unsigned binCount);
    void reset();
    void detach();

    std::size_t getLargestFreeSize() override;
    std::size_t getTagUsedSize(std::int32_t tag) override;
    std::size_t getUsedSize() override;
    std::size_t getCapacity() override;
    void* allocate(std::size_t size, const S_ALLOCATION_INFO* info) override;
    void* allocateZeroed(std::size_t size, const S_ALLOCATION_INFO* info) override;
    void* allocateAligned(std::size_t size, std::size_t alignment,
                          const S_ALLOCATION_INFO* info) override;
    void* allocateAlignedZeroed(std::size_t size, std::size_t alignment,
                                const S_ALLOCATION_INFO* info) override;
    void* reallocate(void* p, std::size_t size, const S_ALLOCATION_INFO* info) override;
    void* reallocateAligned(void* p, std::size_t size, std::size_t alignment,
                            const S_ALLOCATION_INFO* info) override;
    void free(void* p) override;
    std::int32_t getBlockCount() override;
    std::size_t getPeakUsedSize() override;
    void resetPeakUsedSize() override;
    std::size_t getBlockSize(const void* p) override;
    bool isThreadSafe() override { return true; }
    void* getBlockHeader(const void* p) override;
    CMemoryAllocator* getBaseAllocator() override { return &m_allocator; }

protected:
    CMemoryAllocator m_allocator;
    Lock m_lock;
};

// The system object's allocator lock (CDX9System::lockAllocator).
struct SystemAllocatorLock {
    void enter();
    void leave();
};

// A held critical-section object.
struct CriticalSectionObjectLock {
    CDX9CriticalSection* section = nullptr;
    void enter();
    void leave();
};

extern template class CLockedMemoryAllocator<SystemAllocatorLock>;
extern template class CLockedMemoryAllocator<CriticalSectionObjectLock>;

// The library's thread-safe allocator, serialised by the system object's allocator lock.
class CSafeMemoryAllocator : public CLockedMemoryAllocator<SystemAllocatorLock> {};

// Serialised by a critical-section object of its own; holds one reference to it.
class CExclusiveSafeMemoryAllocator : public CLockedMemoryAllocator<CriticalSectionObjectLock> {
public:
    explicit CExclusiveSafeMemoryAllocator(CDX9CriticalSection* lock);
    ~CExclusiveSafeMemoryAllocator() override;
};

}  // namespace mgfx
