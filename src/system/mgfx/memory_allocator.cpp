// CMemoryAllocator: boundary-tag blocks, size-segregated free lists, first fit in the top bin.
#include <algorithm>
#include <cstring>

#include "system/mgfx/allocator.h"
#include "system/mgfx/memory_allocator_detail.h"

namespace mgfx {

using detail::roundUp;

namespace {

// Hands out pieces of one caller-supplied area, which holds the bin table and then a gapless run
// of blocks, each a header followed by its payload. init lays the area out and reset makes it a
// single free block; both come before any allocation. An allocation unlinks a free block from the
// highest non-empty bin, and take cuts off the unneeded tail and marks the block allocated. free
// merges a block with its free neighbours and links the result again. Negative sizes mark
// allocated blocks, and the last two header words are bin links while free and caller info while
// allocated.
template <class Header>
void storeInfo(Header* h, const S_ALLOCATION_INFO* info) {
    h->word0 = info != nullptr ? static_cast<std::uint32_t>(info->tag) : 0;
    h->word1 = info != nullptr ? static_cast<std::uint32_t>(info->flags) : 0;
}

}  // namespace

// Clears m_base first, so a rejected area leaves the object uninitialised even if it was in use
// before. For 65536 bytes at a 64-byte boundary with granuleShift 4 and 16 bins, the table takes
// 64 bytes, the first header sits at offset 64 and the capacity is 65472, headers included.
void CMemoryAllocator::init(void* block, std::size_t size, unsigned granuleShift, unsigned binShift,
                            unsigned binCount) {
    static_assert(sizeof(Header) == 16);
    m_base = nullptr;
    m_bins = nullptr;
    // Header words need 4-byte alignment; huge granules make no sense for one block.
    granuleShift = std::max(granuleShift, 2u);
    if (block == nullptr || granuleShift > detail::kMaxGranuleShift) return;
    binCount = std::max(binCount, 1u);
    size = std::min(size, detail::kMaxBlockBytes);

    auto* bytes = static_cast<std::uint8_t*>(block);
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(bytes);
    const std::uint64_t granule = std::uint64_t{1} << granuleShift;
    const std::uint64_t headerSize = roundUp(sizeof(Header), granule);
    const std::uint64_t tableOffset = roundUp(start, alignof(std::uint32_t)) - start;
    const std::uint64_t tableEnd = tableOffset + std::uint64_t{binCount} * sizeof(std::uint32_t);
    // Rounds the address, not the offset, so headers and payloads fall on granule multiples
    // whatever the alignment of the caller's block. The table in front keeps this offset above 0,
    // which the links need because 0 means none.
    const std::uint64_t first = roundUp(start + tableEnd, granule) - start;
    // The area must hold at least one header and one granule.
    if (first + headerSize + granule > size) return;

    m_granule = static_cast<std::uint32_t>(granule);
    m_headerSize = static_cast<std::uint32_t>(headerSize);
    m_firstBlock = static_cast<std::uint32_t>(first);
    m_capacity = static_cast<std::uint32_t>((size - first) / granule * granule);
    m_end = m_firstBlock + m_capacity;
    // Payload sizes are granule multiples, so bins narrower than a granule would leave gaps in the
    // table that no size selects.
    m_binShift = std::min(std::max(binShift, granuleShift), 31u);
    m_binCount = binCount;
    m_base = bytes;
    m_bins = reinterpret_cast<std::uint32_t*>(bytes + tableOffset);
    m_used = 0;
    m_peakUsed = 0;
    reset();
}

// Rewrites only the table and the first header, so every pointer handed out before is dead.
// m_topBin must drop to 0 before linkFree raises it.
void CMemoryAllocator::reset() {
    if (m_base == nullptr) return;
    std::fill(m_bins, m_bins + m_binCount, 0u);
    m_topBin = 0;
    m_used = 0;
    m_peakUsed = 0;
    Header* h = headerAt(m_firstBlock);
    h->prev = 0;
    h->size = static_cast<std::int32_t>(m_capacity - m_headerSize);
    linkFree(h);
}

void CMemoryAllocator::detach() {
    m_base = nullptr;
    m_bins = nullptr;
}

CMemoryAllocator::Header* CMemoryAllocator::headerAt(std::uint32_t offset) const {
    return reinterpret_cast<Header*>(m_base + offset);
}

std::uint32_t CMemoryAllocator::offsetOf(const void* p) const {
    return static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(p) - m_base);
}

// The last bin is open-ended: with shift 4 and 16 bins, size 96 selects bin 6 and everything from
// 240 up selects bin 15.
unsigned CMemoryAllocator::binOf(std::size_t size) const {
    return static_cast<unsigned>(std::min<std::size_t>(size >> m_binShift, m_binCount - 1));
}

// Pushes at the head, so the block freed last is tried first. h->size must already be final, since
// it selects the bin.
void CMemoryAllocator::linkFree(Header* h) {
    const unsigned bin = binOf(static_cast<std::size_t>(h->size));
    const std::uint32_t offset = offsetOf(h);
    h->word0 = 0;  // previous in bin
    h->word1 = m_bins[bin];
    if (m_bins[bin] != 0) headerAt(m_bins[bin])->word0 = offset;
    m_bins[bin] = offset;
    m_topBin = std::max<std::uint32_t>(m_topBin, bin);
}

// Must run while h->size is still the value it was linked under, or the wrong bin head could be
// changed. m_topBin may be left on an empty bin; findTopBin lowers it later.
void CMemoryAllocator::unlinkFree(Header* h) {
    const unsigned bin = binOf(static_cast<std::size_t>(h->size));
    if (h->word0 != 0) {
        headerAt(h->word0)->word1 = h->word1;
    } else {
        m_bins[bin] = h->word1;
    }
    if (h->word1 != 0) headerAt(h->word1)->word0 = h->word0;
    h->word0 = 0;
    h->word1 = 0;
}

void* CMemoryAllocator::take(Header* h, std::size_t need, const S_ALLOCATION_INFO* info) {
    // h is free and already out of its bin.
    const std::uint32_t offset = offsetOf(h);
    const std::uint32_t size = static_cast<std::uint32_t>(h->size);
    const std::uint32_t total = m_headerSize + static_cast<std::uint32_t>(need);
    std::uint32_t taken = size;
    // Splits only when at least one granule remains behind the new header. With 16-byte headers
    // and a need of 256, a block of 272 is taken whole, while one of 288 leaves a free block of
    // 16.
    if (total < size) {
        const std::uint32_t restOffset = offset + total;
        Header* rest = headerAt(restOffset);
        rest->prev = offset;
        rest->size = static_cast<std::int32_t>(size - total);
        const std::uint32_t after = restOffset + m_headerSize + (size - total);
        if (after < m_end) headerAt(after)->prev = restOffset;
        linkFree(rest);
        taken = static_cast<std::uint32_t>(need);
    }
    h->size = -static_cast<std::int32_t>(taken);
    m_used += taken;
    m_peakUsed = std::max(m_peakUsed, m_used);
    storeInfo(h, info);
    return reinterpret_cast<std::uint8_t*>(h) + m_headerSize;
}

// Lowers m_topBin to the highest non-empty bin, undoing what unlinkFree left stale; false means
// that no free block exists.
bool CMemoryAllocator::findTopBin() {
    while (m_bins[m_topBin] == 0) {
        if (m_topBin == 0) return false;
        --m_topBin;
    }
    return true;
}

// Searches the top bin only: bins cover rising size ranges, so if nothing there is large enough,
// nothing below is either. Comparing with m_capacity before rounding keeps roundUp from
// overflowing on sizes near SIZE_MAX.
void* CMemoryAllocator::allocate(std::size_t size, const S_ALLOCATION_INFO* info) {
    if (m_base == nullptr || size > m_capacity || !findTopBin()) {
        detail::notifyAllocateFailed(size, info);
        return nullptr;
    }
    const std::size_t need = size == 0 ? m_granule : roundUp(size, m_granule);
    for (std::uint32_t offset = m_bins[m_topBin]; offset != 0;) {
        Header* h = headerAt(offset);
        if (static_cast<std::size_t>(h->size) >= need) {
            unlinkFree(h);
            return take(h, need, info);
        }
        offset = h->word1;
    }
    detail::notifyAllocateFailed(size, info);
    return nullptr;
}

void* CMemoryAllocator::allocateAligned(std::size_t size, std::size_t alignment,
                                        const S_ALLOCATION_INFO* info) {
    if (m_base == nullptr) {
        detail::notifyAllocateAlignedFailed(size, alignment, info);
        return nullptr;
    }
    if (alignment <= m_granule) {
        void* p = allocate(size, info);
        // allocate has already sent its own notice, so the callback hears this failure twice, the
        // plain one first.
        if (p == nullptr) detail::notifyAllocateAlignedFailed(size, alignment, info);
        return p;
    }
    // Gaps must stay multiples of the granule: only powers of two are served above it.
    const bool powerOfTwo = (alignment & (alignment - 1)) == 0;
    if (!powerOfTwo || size > m_capacity || !findTopBin()) {
        detail::notifyAllocateAlignedFailed(size, alignment, info);
        return nullptr;
    }
    const std::size_t need = size == 0 ? m_granule : roundUp(size, m_granule);
    const std::uint64_t total = m_headerSize + need;
    for (std::uint32_t offset = m_bins[m_topBin]; offset != 0;) {
        Header* h = headerAt(offset);
        offset = h->word1;
        const std::uint64_t blockSize = static_cast<std::uint32_t>(h->size);
        if (blockSize < need) continue;
        const std::uintptr_t payload = reinterpret_cast<std::uintptr_t>(h) + m_headerSize;
        std::uint64_t gap = detail::gapTo(payload, alignment);
        // Arises only with granules of 4 or 8, since gaps are granule multiples. With a 16-byte
        // header, alignment 32 and a payload 8 bytes short of a boundary, more is 16 + 16 and the
        // gap grows to 40.
        if (gap > 0 && gap < m_headerSize) {
            // Too small for a free block of its own: move one more header forward.
            const std::uint64_t more =
                m_headerSize + detail::gapTo(payload + gap + m_headerSize, alignment);
            if (more > blockSize) continue;
            gap += more;
        }
        if (gap > blockSize || blockSize - gap < total) continue;

        unlinkFree(h);
        if (gap == 0) return take(h, need, info);
        const std::uint32_t hOffset = offsetOf(h);
        const std::uint32_t gap32 = static_cast<std::uint32_t>(gap);
        const std::uint32_t restOffset = hOffset + gap32;
        Header* rest = headerAt(restOffset);
        rest->prev = hOffset;
        rest->size = static_cast<std::int32_t>(blockSize - gap);
        const std::uint32_t after = hOffset + m_headerSize + static_cast<std::uint32_t>(blockSize);
        if (after < m_end) headerAt(after)->prev = restOffset;
        // A gap of exactly one header leaves a free block with an empty payload. It fits no
        // request, but is merged away once a neighbour is freed. The new size must be stored
        // before linkFree picks the bin.
        h->size = static_cast<std::int32_t>(gap32 - m_headerSize);
        linkFree(h);
        return take(rest, need, info);
    }
    detail::notifyAllocateAlignedFailed(size, alignment, info);
    return nullptr;
}

// p must be a live payload of this heap. Merging on both sides keeps two free blocks from ever
// adjoining: freeing the middle of three 64-byte blocks whose outer two are free gives 3 * 64 + 2
// * 16 = 224 with 16-byte headers.
void CMemoryAllocator::free(void* p) {
    if (p == nullptr || m_base == nullptr) return;
    Header* h = headerAt(offsetOf(p) - m_headerSize);
    const std::uint32_t payload = static_cast<std::uint32_t>(-h->size);
    m_used -= payload;

    std::uint32_t offset = offsetOf(h);
    std::uint32_t size = payload;
    if (h->prev != 0 && headerAt(h->prev)->size >= 0) {
        Header* before = headerAt(h->prev);
        unlinkFree(before);
        size += static_cast<std::uint32_t>(before->size) + m_headerSize;
        offset = h->prev;
        h = before;
    }
    const std::uint32_t next = offsetOf(h) + m_headerSize + size;
    if (next < m_end && headerAt(next)->size >= 0) {
        Header* successor = headerAt(next);
        unlinkFree(successor);
        size += m_headerSize + static_cast<std::uint32_t>(successor->size);
    }
    h->size = static_cast<std::int32_t>(size);
    const std::uint32_t after = offset + m_headerSize + size;
    // The block behind must name the merged block's start, or freeing it later would look for a
    // header that has become payload.
    if (after < m_end) headerAt(after)->prev = offset;
    linkFree(h);
}

// A block that is large enough stays where it is at its full size and only its info changes.
// Otherwise the old block is freed after the copy, so both must fit at once, and a failure leaves
// p untouched.
void* CMemoryAllocator::reallocate(void* p, std::size_t size, const S_ALLOCATION_INFO* info) {
    if (m_base == nullptr) {
        detail::notifyReallocateFailed(p, size, info);
        return nullptr;
    }
    if (p != nullptr && getBlockSize(p) >= size) {
        storeInfo(headerAt(offsetOf(p) - m_headerSize), info);
        return p;
    }
    void* moved = allocate(size, info);
    if (moved == nullptr) {
        detail::notifyReallocateFailed(p, size, info);
        return nullptr;
    }
    if (p != nullptr) {
        std::memcpy(moved, p, std::min(getBlockSize(p), getBlockSize(moved)));
        free(p);
    }
    return moved;
}

void* CMemoryAllocator::reallocateAligned(void* p, std::size_t size, std::size_t alignment,
                                          const S_ALLOCATION_INFO* info) {
    if (m_base == nullptr) {
        detail::notifyReallocateAlignedFailed(p, size, alignment, info);
        return nullptr;
    }
    // Alignment 0 asks for nothing and has to be caught before the modulo.
    const bool aligned = alignment == 0 || reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
    if (p != nullptr && aligned && getBlockSize(p) >= size) {
        storeInfo(headerAt(offsetOf(p) - m_headerSize), info);
        return p;
    }
    void* moved = allocateAligned(size, alignment, info);
    if (moved == nullptr) {
        detail::notifyReallocateAlignedFailed(p, size, alignment, info);
        return nullptr;
    }
    if (p != nullptr) {
        // The new block can be the smaller one when a block moves only for its alignment, so both
        // sizes bound the copy.
        std::memcpy(moved, p, std::min(getBlockSize(p), getBlockSize(moved)));
        free(p);
    }
    return moved;
}

}  // namespace mgfx
