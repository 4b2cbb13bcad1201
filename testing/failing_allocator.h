// An allocator for failure tests: fails exactly one chosen request and counts live blocks.
//
// Every allocate, aligned allocate and reallocate is one request, counted from 0; the failAt-th
// answers null (a failing reallocate leaves its block alone). Memory, and the allocator's own
// book-keeping, come from the C runtime. Thread-safe: loaders may call it from their own threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/crt/crt_alloc.h"
#include "system/mgfx/allocator.h"

namespace z64test {

class FailingAllocator : public mgfx::IMemoryAllocator {
public:
    // -1: no request fails.
    explicit FailingAllocator(long failAt = -1) : m_failAt(failAt) {}
    ~FailingAllocator() override;

    long requests() const;
    // Blocks handed out and not yet freed.
    long live() const;
    // Chooses the failing request (counted from 0 since construction); -1 for none.
    void failAt(long n);

    std::size_t getLargestFreeSize() override { return kCapacity; }
    std::size_t getTagUsedSize(std::int32_t tag) override;
    std::size_t getUsedSize() override;
    std::size_t getCapacity() override { return kCapacity; }
    void* allocate(std::size_t size, const mgfx::S_ALLOCATION_INFO* info) override;
    void* allocateAligned(std::size_t size, std::size_t alignment,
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
    void* getBlockHeader(const void*) override { return nullptr; }

private:
    static constexpr std::size_t kCapacity = std::size_t{1} << 30;
    struct Block {
        std::size_t size;
        std::int32_t tag;
    };
    // Counts a request; false when this one is to fail. Called with the lock held.
    bool admit();
    void* take(std::size_t size, std::size_t alignment, const mgfx::S_ALLOCATION_INFO* info);

    mutable std::mutex m_lock;
    long m_failAt;
    long m_requests = 0;
    std::size_t m_used = 0;
    std::size_t m_peak = 0;
    platform::CrtUnorderedMap<const void*, Block> m_blocks;  // not from global new
};

}  // namespace z64test
