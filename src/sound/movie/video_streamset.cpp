// The video stream set: its header reader and the three ways of giving it its data.
#include "sound/movie/video_streamset.h"

#include <cstring>
#include <new>

#include "platform/win32/win32.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"

namespace mgfx {

namespace {

constexpr std::int32_t kStreamsetAllocationTag = 19;
constexpr std::uint32_t kStreamsetFixedBytes = 24;
constexpr std::uint32_t kStreamsetEntryBytes = 8;
// The header and the data area start on this boundary inside the block.
constexpr std::size_t kStreamsetAlignment = 8;

// Puts the value together from single bytes, low byte first, so neither the alignment of p nor the
// host's byte order matters: 18 00 00 00 in hex reads as 24.
std::uint32_t streamsetLoad32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// Works because the alignment is a power of two: 33 becomes 40 and 32 stays 32.
std::size_t streamsetAlignUp(std::size_t n) {
    return (n + kStreamsetAlignment - 1) & ~(kStreamsetAlignment - 1);
}

}  // namespace

// The set was built in place inside an allocator block, so it is destroyed by hand and then freed.
// The allocator pointer is copied first because the member is gone after the destructor; header
// and data lie in the same block and go with it.
void CVideoStreamset::onFinalRelease() {
    IMemoryAllocator* owner = m_allocator;
    this->~CVideoStreamset();
    owner->free(this);
}

bool CVideoStreamset::isInMemory() const { return m_inMemory != 0; }

const char16_t* CVideoStreamset::getFileName() const {
    if (m_inMemory != 0) return nullptr;
    return static_cast<const char16_t*>(m_data);
}

const void* CVideoStreamset::getData() const { return m_data; }

std::uint32_t CVideoStreamset::getEntryCount() const { return streamsetLoad32(m_header + 20); }

// The table starts at the header size stored at offset 12, so with 24 there, entry 1 is read at
// 32. Either output may be null, and an index out of range leaves both untouched.
bool CVideoStreamset::getEntry(std::uint32_t index, std::uint32_t* base,
                               std::uint32_t* second) const {
    if (index >= getEntryCount()) return false;
    const std::uint8_t* entry =
        m_header + streamsetLoad32(m_header + 12) + kStreamsetEntryBytes * index;
    if (base != nullptr) *base = streamsetLoad32(entry);
    if (second != nullptr) *second = streamsetLoad32(entry + 4);
    return true;
}

// Checks the fixed header, then puts the object, its header and its data in one allocation. The
// result carries one reference for the caller; every failure returns null and leaves no block
// behind.
CVideoStreamset* CVideoStreamset::read(IInputStream* header, Kind kind, const char* path,
                                       const void* data, IMemoryAllocator* allocator) {
    if (header == nullptr) return nullptr;
    std::uint8_t fixed[kStreamsetFixedBytes];
    if (header->read(fixed, 0, kStreamsetFixedBytes) != kStreamsetFixedBytes) return nullptr;
    if (std::memcmp(fixed, "SV9V", 4) != 0 || std::memcmp(fixed + 4, "0000", 4) != 0)
        return nullptr;
    // Held in 64 bits so that 8 * count plus the header size cannot wrap before it is compared
    // with the total size.
    const std::uint64_t totalSize = streamsetLoad32(fixed + 8);
    const std::uint64_t headerSize = streamsetLoad32(fixed + 12);
    const std::uint64_t count = streamsetLoad32(fixed + 20);
    // Sizes and a count that do not fit the set's own header are refused.
    const std::uint64_t headerEnd = headerSize + kStreamsetEntryBytes * count;
    if (headerSize < kStreamsetFixedBytes || totalSize < headerSize || headerEnd > totalSize)
        return nullptr;

    std::uint64_t dataSize = 0;
    if (kind == Kind::File) {
        if (path == nullptr) return nullptr;
        // One UTF-16 unit for each byte of the path plus a terminator: a path of 5 bytes takes 12.
        dataSize = 2 * std::uint64_t{std::strlen(path)} + 2;
        if (dataSize > 0xFFFFFFFFu) return nullptr;
    } else if (kind == Kind::InMemory) {
        // What the total size leaves after the entry table: 48 - 32 gives 16 bytes. Kind::Over
        // keeps 0, as it copies no data.
        dataSize = totalSize - headerEnd;
    }

    if (allocator == nullptr) {
        CDX9System* system = getSystem();
        allocator = system != nullptr ? system->getAllocator() : nullptr;
    }
    if (allocator == nullptr) return nullptr;
    const std::size_t headerAt = streamsetAlignUp(sizeof(CVideoStreamset));
    const std::size_t dataAt = headerAt + streamsetAlignUp(static_cast<std::size_t>(headerEnd));
    const S_ALLOCATION_INFO info{kStreamsetAllocationTag, 0};
    auto* block = static_cast<std::uint8_t*>(
        allocator->allocate(dataAt + static_cast<std::size_t>(dataSize), &info));
    if (block == nullptr) return nullptr;
    auto* set = new (block) CVideoStreamset();
    set->m_allocator = allocator;
    set->m_header = block + headerAt;
    // The allocator and the first reference are set before the next read, so that a short read can
    // free the block through release.
    set->addRef();

    std::uint8_t* head = block + headerAt;
    std::memcpy(head, fixed, kStreamsetFixedBytes);
    // The fixed part was already taken from the stream, so only the entry table is read, behind
    // the copy. The cast loses nothing, because headerEnd is at most the 32-bit total size.
    const auto rest = static_cast<std::uint32_t>(headerEnd - kStreamsetFixedBytes);
    if (header->read(head, kStreamsetFixedBytes, rest) != rest) {
        set->release();
        return nullptr;
    }

    std::uint8_t* area = block + dataAt;
    const auto areaBytes = static_cast<std::uint32_t>(dataSize);
    switch (kind) {
        case Kind::File: {
            std::memset(area, 0, areaBytes);
            // The name as UTF-16 in the system's ANSI code page; one that does not convert
            // stays empty.
            const int units = static_cast<int>(areaBytes / 2);
            win32::MultiByteToWideChar(win32::CP_ACP, path, -1, reinterpret_cast<char16_t*>(area),
                                       units);
            set->m_data = area;
            set->m_dataSize = areaBytes;
            set->m_inMemory = 0;
            break;
        }
        case Kind::InMemory:
            if (header->read(area, 0, areaBytes) != areaBytes) {
                set->release();
                return nullptr;
            }
            set->m_data = area;
            set->m_dataSize = areaBytes;
            set->m_inMemory = 1;
            break;
        case Kind::Over:
            // Only the pointer is kept, so the caller's data has to outlive the set. No length is
            // passed in, and the size is recorded as 0.
            set->m_data = data;
            set->m_dataSize = 0;
            set->m_inMemory = 1;
            break;
    }
    return set;
}

CVideoStreamset* createVideoStreamsetForFile(IInputStream* header, const char* path,
                                             IMemoryAllocator* allocator) {
    return CVideoStreamset::read(header, CVideoStreamset::Kind::File, path, nullptr, allocator);
}

CVideoStreamset* createVideoStreamsetInMemory(IInputStream* header, IMemoryAllocator* allocator) {
    return CVideoStreamset::read(header, CVideoStreamset::Kind::InMemory, nullptr, nullptr,
                                 allocator);
}

CVideoStreamset* createVideoStreamsetOver(IInputStream* header, const void* data,
                                          IMemoryAllocator* allocator) {
    return CVideoStreamset::read(header, CVideoStreamset::Kind::Over, nullptr, data, allocator);
}

}  // namespace mgfx
