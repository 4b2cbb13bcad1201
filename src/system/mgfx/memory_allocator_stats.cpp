// CMemoryAllocator: statistics, block queries and the consistency check.
#include <algorithm>
#include <vector>

#include "system/mgfx/allocator.h"
#include "system/mgfx/memory_allocator_detail.h"

namespace mgfx {

// Answers questions about the heap without changing its blocks or bins. The largest free size
// comes from the bins, tag sums and block counts from a walk over all headers from m_firstBlock to
// m_end, and used, peak and capacity from stored counters. checkConsistency does both walks and
// compares them with each other and with the counters. Without an area, the size queries give 0,
// the block count gives -1 and the check passes.
std::size_t CMemoryAllocator::getLargestFreeSize() {
    if (m_base == nullptr) return 0;
    for (std::uint32_t bin = m_topBin + 1; bin-- > 0;) {
        std::size_t largest = 0;
        for (std::uint32_t offset = m_bins[bin]; offset != 0;) {
            const Header* h = headerAt(offset);
            largest = std::max(largest, static_cast<std::size_t>(h->size));
            offset = h->word1;
        }
        if (m_bins[bin] != 0) return largest;
    }
    return 0;
}

std::size_t CMemoryAllocator::getTagUsedSize(std::int32_t tag) {
    if (m_base == nullptr) return 0;
    const std::uint32_t wanted = static_cast<std::uint32_t>(tag) & 0xFFFFu;
    std::size_t sum = 0;
    for (std::uint32_t offset = m_firstBlock; offset < m_end;) {
        const Header* h = headerAt(offset);
        const std::uint32_t payload = static_cast<std::uint32_t>(h->size < 0 ? -h->size : h->size);
        // word0 holds a tag only while the block is allocated, so the sign is tested first. Just
        // the low 16 bits are compared: 0x50002 counts as tag 2.
        if (h->size < 0 && (h->word0 & 0xFFFFu) == wanted) sum += payload;
        offset += m_headerSize + payload;
    }
    return sum;
}

std::size_t CMemoryAllocator::getUsedSize() { return m_base != nullptr ? m_used : 0; }

std::size_t CMemoryAllocator::getCapacity() { return m_base != nullptr ? m_capacity : 0; }

std::int32_t CMemoryAllocator::getBlockCount() {
    if (m_base == nullptr) return -1;
    std::int32_t count = 0;
    for (std::uint32_t offset = m_firstBlock; offset < m_end;) {
        const Header* h = headerAt(offset);
        if (h->size < 0) ++count;
        offset += m_headerSize + static_cast<std::uint32_t>(h->size < 0 ? -h->size : h->size);
    }
    return count;
}

std::size_t CMemoryAllocator::getPeakUsedSize() { return m_base != nullptr ? m_peakUsed : 0; }

// Restarts the peak from the bytes in use now, not from 0, so it never falls below m_used.
void CMemoryAllocator::resetPeakUsedSize() { m_peakUsed = m_used; }

// Gives the payload size of the block, which can exceed the request: 100 bytes with a granule of
// 16 report 112.
std::size_t CMemoryAllocator::getBlockSize(const void* p) {
    if (p == nullptr || m_base == nullptr) return 0;
    const Header* h = headerAt(offsetOf(p) - m_headerSize);
    return static_cast<std::uint32_t>(h->size < 0 ? -h->size : h->size);
}

// Points at the tag and flags words inside the header. They become bin links once the block is
// freed, so the pointer is good only while p is live.
void* CMemoryAllocator::getBlockHeader(const void* p) {
    if (p == nullptr || m_base == nullptr) return nullptr;
    return &headerAt(offsetOf(p) - m_headerSize)->word0;
}

bool CMemoryAllocator::checkConsistency() const {
    if (m_base == nullptr) return true;
    if (m_binCount == 0 || m_topBin >= m_binCount) return false;

    // Tiling, predecessor links, no adjacent free blocks, used bytes.
    std::vector<std::uint32_t> freeBlocks;  // ascending offsets
    std::uint64_t sizes = 0;
    std::uint64_t headers = 0;
    std::uint64_t used = 0;
    std::uint32_t previous = 0;
    bool previousFree = false;
    std::uint64_t offset = m_firstBlock;
    while (offset < m_end) {
        // Offsets are 64-bit here, so a damaged size cannot wrap the sum round and pass as a valid
        // position.
        if (offset + m_headerSize > m_end || (offset - m_firstBlock) % m_granule != 0) return false;
        const Header* h = headerAt(static_cast<std::uint32_t>(offset));
        if (h->prev != previous) return false;
        const bool isFree = h->size >= 0;
        // Widened before negation, because the lowest 32-bit value has no positive counterpart.
        const std::uint64_t payload = isFree ? static_cast<std::uint64_t>(h->size)
                                             : static_cast<std::uint64_t>(-std::int64_t{h->size});
        if (payload % m_granule != 0) return false;
        if (isFree) {
            if (previousFree) return false;
            freeBlocks.push_back(static_cast<std::uint32_t>(offset));
        } else {
            // An allocated block has at least one granule; only a free block may be empty, as an
            // aligned allocation can leave one.
            if (payload == 0) return false;
            used += payload;
        }
        sizes += payload;
        headers += m_headerSize;
        previous = static_cast<std::uint32_t>(offset);
        previousFree = isFree;
        offset += m_headerSize + payload;
    }
    if (offset != m_end || sizes + headers != m_capacity) return false;
    if (used != m_used || m_peakUsed < m_used) return false;

    // Every free block in the bin its size selects, exactly once; bin links both ways.
    std::vector<bool> seen(freeBlocks.size(), false);
    std::size_t listed = 0;
    for (std::uint32_t bin = 0; bin < m_binCount; ++bin) {
        // m_topBin may lie above the highest filled bin but never below it, or allocate would miss
        // the larger blocks.
        if (m_bins[bin] != 0 && bin > m_topBin) return false;
        std::uint32_t before = 0;
        for (std::uint32_t at = m_bins[bin]; at != 0;) {
            // Confirms that the link names a free block found by the walk before its header is
            // read.
            auto found = std::lower_bound(freeBlocks.begin(), freeBlocks.end(), at);
            if (found == freeBlocks.end() || *found != at) return false;
            const auto index = static_cast<std::size_t>(found - freeBlocks.begin());
            // A second visit means a loop or a block listed twice; stopping here also guarantees
            // that the walk ends.
            if (seen[index]) return false;
            seen[index] = true;
            ++listed;
            const Header* h = headerAt(at);
            if (h->word0 != before || binOf(static_cast<std::size_t>(h->size)) != bin) return false;
            before = at;
            at = h->word1;
        }
    }
    return listed == freeBlocks.size();
}

}  // namespace mgfx
