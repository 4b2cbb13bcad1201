// An allocator that fails one chosen request and counts live blocks.
#include "testing/failing_allocator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace z64test {

// Serves each request from posix_memalign and records the block in m_blocks, so live counts, used
// bytes and tag sums come from that table and its totals. Each allocating call takes the lock,
// passes admit once and then take, which enters the block; free and a successful reallocation take
// entries out again. Blocks still in the table at destruction are released here, so a leak has to
// be read from live() before then.
FailingAllocator::~FailingAllocator() {
    for (auto& [p, block] : m_blocks) std::free(const_cast<void*>(p));
}

long FailingAllocator::requests() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requests;
}

long FailingAllocator::live() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<long>(m_blocks.size());
}

void FailingAllocator::failAt(long n) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_failAt = n;
}

// The count rises even when the request is refused, so only one request fails: with m_failAt 2,
// requests 0 and 1 pass, 2 fails and 3 passes.
bool FailingAllocator::admit() { return m_requests++ != m_failAt; }

void* FailingAllocator::take(std::size_t size, std::size_t alignment,
                             const mgfx::S_ALLOCATION_INFO* info) {
    void* p = nullptr;
    // An alignment of 0, or any small one, rises to that of max_align_t, which meets
    // posix_memalign's minimum.
    alignment = std::max(alignment, alignof(std::max_align_t));
    // A power of two shares no bit with its predecessor; 48 & 47 is 32, so 48 is refused. The size
    // limit holds for each request, not for the sum.
    if ((alignment & (alignment - 1)) != 0 || size > kCapacity) return nullptr;
    // Size 0 still gets a real byte and a pointer of its own, but is recorded as 0.
    if (posix_memalign(&p, alignment, size != 0 ? size : 1) != 0) return nullptr;
    m_blocks[p] = Block{size, info ? info->tag : 0};
    m_used += size;
    m_peak = std::max(m_peak, m_used);
    return p;
}

void* FailingAllocator::allocate(std::size_t size, const mgfx::S_ALLOCATION_INFO* info) {
    std::lock_guard<std::mutex> hold(m_lock);
    return admit() ? take(size, 0, info) : nullptr;
}

void* FailingAllocator::allocateAligned(std::size_t size, std::size_t alignment,
                                        const mgfx::S_ALLOCATION_INFO* info) {
    std::lock_guard<std::mutex> hold(m_lock);
    return admit() ? take(size, alignment, info) : nullptr;
}

void* FailingAllocator::reallocate(void* p, std::size_t size, const mgfx::S_ALLOCATION_INFO* info) {
    // No lock here: m_lock is not recursive, and the callee locks and counts the request.
    return reallocateAligned(p, size, 0, info);
}

void* FailingAllocator::reallocateAligned(void* p, std::size_t size, std::size_t alignment,
                                          const mgfx::S_ALLOCATION_INFO* info) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!admit()) return nullptr;
    // The new block is entered before the old one leaves, so growing 100 bytes to 150 can raise
    // the peak to 250.
    void* moved = take(size, alignment, info);
    if (!moved || !p) return moved;
    auto old = m_blocks.find(p);
    if (old != m_blocks.end()) {
        std::memcpy(moved, p, std::min(old->second.size, size));
        m_used -= old->second.size;
        m_blocks.erase(old);
        std::free(p);
    }
    return moved;
}

void FailingAllocator::free(void* p) {
    if (!p) return;
    std::lock_guard<std::mutex> hold(m_lock);
    auto found = m_blocks.find(p);
    if (found == m_blocks.end()) std::abort();  // not ours: a fault in the code under test
    m_used -= found->second.size;
    m_blocks.erase(found);
    std::free(p);
}

std::size_t FailingAllocator::getTagUsedSize(std::int32_t tag) {
    std::lock_guard<std::mutex> hold(m_lock);
    std::size_t sum = 0;
    // Only the low 16 bits of a tag are compared, so 0x10005 and 5 are summed together.
    for (const auto& [p, block] : m_blocks)
        if ((block.tag & 0xFFFF) == (tag & 0xFFFF)) sum += block.size;
    return sum;
}

std::size_t FailingAllocator::getUsedSize() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_used;
}

std::int32_t FailingAllocator::getBlockCount() {
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<std::int32_t>(m_blocks.size());
}

std::size_t FailingAllocator::getPeakUsedSize() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_peak;
}

void FailingAllocator::resetPeakUsedSize() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_peak = m_used;
}

std::size_t FailingAllocator::getBlockSize(const void* p) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto found = m_blocks.find(p);
    return found == m_blocks.end() ? 0 : found->second.size;
}

}  // namespace z64test
